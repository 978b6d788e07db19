/*
 * Finds the code item under the cursor of the top module and passes it on to registered observers.
 * Module switches, editor activation and the sample timer all lead to UpdateCurrentEntity, which
 * determines the entity afresh, relays OnChange if something differs or the update was forced, and
 * then relays OnEntitySampled. The method sampler lives on those samples and turns a long enough
 * stay in one routine into a history entry. The history navigator works the other way: it hooks
 * into the history manager, captures the cursor position for it, and after showing an entry forces
 * an update here. The tracker must be started before an observer is constructed, and it needs the
 * top-module tracker's link.
 */
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"

#include "Caches/ModuleCaches.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/KyxHistories.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"
#include "World/KvStrUtils.h"
#include "World/Timers.h"

namespace kyx {

namespace {

TCurrentEntityTracker*& EntityTrackerSlot() {
  static TCurrentEntityTracker* Slot = nullptr;
  return Slot;
}

constexpr int EditorActivatedDelay = 20;

// The text an item adds to the path and the signature; empty adds nothing.
QString EntityText(const TCodeItem* X) {
  switch (X->Kind()) {
    case ckUses:
      return CodeItemDisplayName(ckUses, X->LanguageKind());
    case ckVisibility:
      return X->GetDeclaration();
    case ckVariantSection:
      return QStringLiteral("variant section");
    default:
      return X->Name();
  }
}

// Kinds whose items are not qualified by the module when they sit directly in it.
bool IsTopLevelContainerKind(TCodeItemKind Kind) {
  // The range test relies on the declaration order of TCodeItemKind: a kind inserted between
  // ckClass and ckRecordHelper counts as a container here without further change.
  return Kind == ckModule || Kind == ckNameSpace || Kind == ckEnum || (Kind >= ckClass && Kind <= ckRecordHelper);
}

}  // namespace

// Walks from the item outwards, appending each text to the path and prepending it to the
// signature. A field Count in a class TFoo that sits directly in a module gives the path
// "Count>>TFoo" and the signature "TFoo.Count"; the walk stops at TFoo, so the module name is left
// out. An item Count directly in module Unit1 gives "Count>>Unit1" and "Unit1.Count".
void DescribeCurrentEntity(TCodeItem* Item, TCurrentEntityInfo& Info) {
  Info.ItemPath.clear();
  Info.Signature.clear();
  bool First = true;
  for (TCodeItem* X = Item; X != nullptr; X = X->Parent()) {
    const QString Text = EntityText(X);
    if (!Text.isEmpty()) {
      if (First) {
        Info.ItemPath = Text;
        Info.Signature = Text;
        First = false;
      } else {
        Info.ItemPath += QStringLiteral(">>") + Text;
        Info.Signature = Text + QLatin1Char('.') + Info.Signature;
      }
      if (const auto* Routine = dynamic_cast<const TProcItem*>(X))
        Info.Signature += Routine->ParamSignature();
      else if (const auto* Property = dynamic_cast<const TPropertyItem*>(X))
        Info.Signature += Property->ParamSignature();
    }
    if (X->Kind() == ckModule) break;
    // An implementation goes on from its declaration: its signature is the declaration's
    // followed by "|".
    if (const auto* Routine = dynamic_cast<const TProcItem*>(X); Routine && Routine->Decl()) {
      // The loop step then takes the declaration's parent, so the declaration itself adds no text
      // and the path continues through the class that declares the routine. For Bar of TFoo,
      // without parameters, "Bar" becomes "Bar|" and then "TFoo.Bar|", which keeps it distinct
      // from the declaration's "TFoo.Bar".
      Info.Signature += QLatin1Char('|');
      X = Routine->Decl();
    }
    if (IsTopLevelContainerKind(X->Kind()) && X->Parent() && X->Parent()->Kind() == ckModule) break;
  }
}

// --- the tracker ------------------------------------------------------------------------------

TCurrentEntityTracker* CurrentEntityTracker() { return EntityTrackerSlot(); }

TCurrentEntityTracker::TCurrentEntityTracker() = default;

// Wires up the sources of updates. The slot is taken first, so from here on the destructor must
// run to empty it again. Each handler captures this, so the timers and observers holding them must
// not outlive the tracker.
void TCurrentEntityTracker::Init() {
  KYX_ASSERT(EntityTrackerSlot() == nullptr, "A current-entity tracker exists already");
  EntityTrackerSlot() = this;
  FEditorActivatedTimer = std::make_unique<TOneShotTimer>();
  FEditorActivatedTimer->SetInterval(EditorActivatedDelay);
  FEditorActivatedTimer->OnTimer = [this](TTimerPoolComponent*) { TopModuleChange(); };
  FEntityInfo = TCurrentEntityInfo();
  FTopModuleObserver = std::make_unique<TTopModuleObserver>();
  FTopModuleObserver->OnChange = [this](TObject*) { TopModuleChange(); };
  // Activation only arms the one-shot timer. The update follows when it fires, unless another
  // update gets there first and disarms it.
  FTopModuleObserver->OnEditorActivated = [this](TObject*) { FEditorActivatedTimer->SetEnabled(true); };
  FTopModuleObserver->OnModuleChanged = [this](TObject*) {
    // With the old signature gone, the first entity found in the new module counts as changed even
    // if the forced update only reaches cesUndetermined.
    FCurrentSignature.clear();
    ForceUpdateEntity();
  };
  FModuleLink = TopModuleTracker()->ModuleLink();
  FSampleTimer = std::make_unique<TIntervalTimer>();
  FSampleTimer->OnTimer = [this](TTimerPoolComponent*) { UpdateCurrentEntity(); };
  FOptionsObserver = std::make_unique<TJarnexOptionsObserver>();
  FOptionsObserver->OnChange = [this](TJarnexOptChanges Changes) {
    if (Changes.Contains(mcSynchronization)) OptionsChanged();
  };
  // The observer reports later changes only, so the initial interval is set here. FSampleTimer
  // must exist by now.
  OptionsChanged();
}

TCurrentEntityTracker::~TCurrentEntityTracker() {
  FEditorActivatedTimer.reset();
  // A tracker whose Init failed because another one holds the slot must leave that entry alone.
  // Once the slot is empty, an observer that outlives the tracker finds null in its destructor and
  // skips unregistering.
  if (EntityTrackerSlot() == this) EntityTrackerSlot() = nullptr;
  FObservers.Clear();
  FOptionsObserver.reset();
  FSampleTimer.reset();
  FTopModuleObserver.reset();
}

void TCurrentEntityTracker::RegisterObserver(TCurrentEntityObserver* Observer) { FObservers.Register(Observer); }

void TCurrentEntityTracker::UnregisterObserver(TCurrentEntityObserver* Observer) { FObservers.Unregister(Observer); }

void TCurrentEntityTracker::TopModuleChange() {
  // No entity is determined while the link is in the middle of a switch. The OnModuleChanged
  // handler bypasses this check and forces its update directly.
  if (!FModuleLink->ChangingModule()) ForceUpdateEntity();
}

void TCurrentEntityTracker::OptionsChanged() {
  const int Interval = JarnexOptions()->EntityTrackInterval();
  if (FSampleTimer->Interval() != Interval) FSampleTimer->SetInterval(Interval);
}

void TCurrentEntityTracker::ForceUpdateEntity() {
  // If UpdateCurrentEntity returns early for lack of an editor or synchronizer, the flag stays set
  // and the next complete update reports the change.
  FForceUpdateEntity = true;
  UpdateCurrentEntity();
}

// Starts from an empty record, so an early return leaves cesNull in place. That state has two
// forms: without a module everything is empty, while a cursor on no item still leaves the module
// name, line and column filled in.
void TCurrentEntityTracker::DetermineEntity() {
  FEntityInfo = TCurrentEntityInfo();
  FEntityInfo.ModuleName = FModuleLink->GetModuleID();
  if (FEntityInfo.ModuleName.isEmpty()) return;
  TEditorInterface* Editor = FModuleLink->EditorInterface();
  int Line = 0;
  int Column = 0;
  // Out of sync, the parsed items no longer match the buffer's lines, so a lookup could name the
  // wrong item. The position fields stay 0 in this case.
  if (!FModuleLink->IsSynchronized() || !Editor || !Editor->GetRawCursorPos(Line, Column)) {
    FEntityInfo.State = cesUndetermined;
    return;
  }
  FEntityInfo.LineNumber = Line;
  FEntityInfo.Column = Column;
  TModuleInfo* Info = FModuleLink->ModuleInfo();
  TCodeItem* Item = Info ? Info->LineColumnToItem(Line, Column) : FModuleLink->GetModule()->LineColumnToItem(Line, Column);
  if (!Item) return;
  FEntityInfo.State = cesEntity;
  FEntityInfo.Item = Item;
  DescribeCurrentEntity(Item, FEntityInfo);
}

void TCurrentEntityTracker::UpdateCurrentEntity() {
  TModuleEditor* Editor = FModuleLink->GetModuleEditor();
  if (!Editor || !Editor->Synchronizer()) return;
  // This update does the work the pending activation timer was armed for, so the timer is stopped
  // to avoid a second forced round.
  FEditorActivatedTimer->SetEnabled(false);
  // Must be read before DetermineEntity overwrites FEntityInfo.
  const TCurrentEntityState OldState = FEntityInfo.State;
  DetermineEntity();
  bool Changed = OldState != FEntityInfo.State || FForceUpdateEntity;
  FForceUpdateEntity = false;
  // cesUndetermined leaves the signature alone. Going from entity A to undetermined and back to A
  // is reported twice through the state, while the signature is kept throughout; after cesNull it
  // has to be set anew.
  if (FEntityInfo.State == cesNull) {
    FCurrentSignature.clear();
  } else if (FEntityInfo.State == cesEntity && FEntityInfo.Signature != FCurrentSignature) {
    FCurrentSignature = FEntityInfo.Signature;
    Changed = true;
  }
  // Observers get a copy: a handler that updates the entity again does not change what the
  // others of this round hear.
  const TCurrentEntityInfo Info = FEntityInfo;
  if (Changed) FObservers.Relay([&Info](TCurrentEntityObserver* O) { if (O->OnChange) O->OnChange(O, Info); });
  FObservers.Relay([&Info](TCurrentEntityObserver* O) { if (O->OnEntitySampled) O->OnEntitySampled(O, Info); });
  // Sampling goes on while a module is linked, even if the state is null or undetermined, since
  // the cursor may reach an item later. The timer can be missing here: Init creates the top-module
  // observer before it, and the destructor frees that observer after it.
  const bool Sampling = !Info.ModuleName.isEmpty();
  if (FSampleTimer && FSampleTimer->Enabled() != Sampling) FSampleTimer->SetEnabled(Sampling);
}

void CurrentEntityTrackerStartUp() {
  KYX_ASSERT(CurrentEntityTracker() == nullptr, "A current-entity tracker exists already");
  auto Tracker = std::make_unique<TCurrentEntityTracker>();
  Tracker->Init();  // on failure the destructor undoes what Init did
  // From here on the slot holds the pointer, and CurrentEntityTrackerShutDown deletes the tracker
  // through it; with an empty slot that delete does nothing.
  Tracker.release();
}

void CurrentEntityTrackerShutDown() { delete CurrentEntityTracker(); }

// --- the observer -----------------------------------------------------------------------------

TCurrentEntityObserver::TCurrentEntityObserver() {
  KYX_ASSERT(CurrentEntityTracker() != nullptr, "No current-entity tracker");
  CurrentEntityTracker()->RegisterObserver(this);
}

TCurrentEntityObserver::~TCurrentEntityObserver() {
  FEnabled = false;
  if (TCurrentEntityTracker* Tracker = CurrentEntityTracker()) Tracker->UnregisterObserver(this);
}

// --- the method sampler -----------------------------------------------------------------------

TMethodSampler::TMethodSampler() : FEntityObserver(std::make_unique<TCurrentEntityObserver>()) {
  // Capturing this is sound because the sampler owns the observer, whose destructor takes it off
  // the tracker's list.
  FEntityObserver->OnEntitySampled = [this](TObject*, const TCurrentEntityInfo& Info) { EntitySampled(Info); };
}

TMethodSampler::~TMethodSampler() = default;

// Measures how long the samples keep naming the same routine. An undetermined sample is ignored,
// so a short loss of synchronisation does not restart the clock, whereas any other place outside a
// routine ends the stay.
void TMethodSampler::EntitySampled(const TCurrentEntityInfo& Info) {
  if (Info.State == cesUndetermined) return;
  auto* Routine = Info.State == cesEntity ? dynamic_cast<TProcItem*>(Info.Item) : nullptr;
  if (!Routine) {
    FCurrentSignature.clear();
    return;
  }
  // Declaration and implementation differ by the "|" in their signatures, so moving between them
  // starts a new stay.
  if (Info.Signature != FCurrentSignature) {
    FCurrentSignature = Info.Signature;
    FMethodSampleStartTime = AccurateTimeMS();
    FMethodSampled = false;
    return;
  }
  // With the option off the clock keeps running and the stay remains unsampled. Switching it on
  // later can add the routine at the next sample.
  if (FMethodSampled || !KyxHistoryOptions().AddSampledMethods()) return;
  // The option is in seconds, the clock in milliseconds. A threshold of 3 gives 3000: for a stay
  // begun at 1000, a sample at 3900 is too early and one at 4000 adds the entry.
  const double Threshold = KyxHistoryOptions().SamplingThreshold() * 1000.0;
  if (ElapsedTimeMS(FMethodSampleStartTime, AccurateTimeMS()) < Threshold) return;
  // Set before the entry is added, so a sample arriving during the call cannot add it again.
  FMethodSampled = true;
  TCurrentItemCaptureData Data = InitCurrentItemCaptureData(Info.ModuleName, Routine->GetProcImpl());
  Data.LineNumber = Info.LineNumber;
  Data.Column = Info.Column;
  KyxHistoryManager().AddSampledItem(Data);
}

// --- the history navigator --------------------------------------------------------------------

THistoryNavigator::THistoryNavigator() {
  TKyxHistoryManager& Manager = KyxHistoryManager();
  Manager.OnNavigate = [this](TKyxHistoryItem* Item) { Navigate(Item); };
  Manager.OnCaptureCurrentItem = [this](TCurrentItemCaptureData& CaptureData) { CaptureCurrentItem(CaptureData); };
}

THistoryNavigator::~THistoryNavigator() {
  // The handlers point to this object and must be removed, but only if the manager still exists at
  // this point.
  if (!KyxHistoryManagerExists()) return;
  KyxHistoryManager().OnNavigate = nullptr;
  KyxHistoryManager().OnCaptureCurrentItem = nullptr;
}

void THistoryNavigator::CaptureCurrentItem(TCurrentItemCaptureData& CaptureData) {
  TTopModuleTracker* Tracker = TopModuleTracker();
  if (!Tracker) return;
  TKyxModuleLink* Link = Tracker->ModuleLink();
  // Brings the parsed module up to date with the buffer before the item at the cursor is looked
  // up.
  if (Link->Synchronizer()) Link->Synchronizer()->ForceSynchronization();
  TEditorInterface* Editor = Link->EditorInterface();
  CaptureData.ModuleName = Editor->ModuleName();
  // Without a cursor (no editor open) there is nothing more to capture; asking the module
  // editor would end the whole request silently, the navigation that asked included.
  int Line = 0;
  int Column = 0;
  if (!Editor->GetCursorPos(Line, Column)) return;
  CaptureData.LineNumber = Line;
  CaptureData.Column = Column;
  CaptureData.CodeItem = Link->GetModuleEditor()->GetItemAtCursor(false);
}

void THistoryNavigator::Navigate(TKyxHistoryItem* Item) {
  TTopModuleTracker* Tracker = TopModuleTracker();
  if (!Tracker || !Item) return;
  TEditorInterface* Editor = Tracker->ModuleLink()->EditorInterface();
  // Switching modules and updating the entity run observers; the method sampler among them may
  // add an entry equal to Item, which frees Item (it is the older one). What is needed of Item
  // is read first, and Item is touched afterwards only while it is still listed.
  const QString FileName = Item->FileName();
  const int LineNumber = Item->LineNumber();
  const int ItemTopLine = Item->TopLine();
  const int FocusLine = LineNumber + Item->LineOffset();
  const int Column = Item->Column();
  const bool IsLastEditPosition = Item == KyxHistoryManager().LastEditPosition();
  OutputDebugStrFmt(u"BOOKMARK.NAVIGATE:: valid=%s line=%d %s", {BoolToStr(Item->Valid()), LineNumber, FileName},
                    TopModuleTrackerTrace);
  // Opening the file makes the top-module tracker switch to it at once.
  if (!SameText(Editor->ModuleName(), FileName)) Editor->OpenModule(FileName);
  // A line of -1 means the entry has no position, so the file is opened without scrolling.
  if (LineNumber != -1) {
    int TopLine = ItemTopLine >= 0 ? ItemTopLine : LineNumber;
    if (LineNumber > TopLine + 40) TopLine = LineNumber - 40;
    OutputDebugStrFmt(u"SCROLLING:: Item.TopLine = %d, ActualTopLine = %d", {ItemTopLine, TopLine},
                      TopModuleTrackerTrace);
    Editor->SetScrollPos(TopLine, FocusLine, Column);
  } else {
    OutputDebugStr(QStringLiteral("NO SCROLLING"), TopModuleTrackerTrace);
  }
  // Going to the last edit position leaves the history order as it is and forces no entity update.
  if (IsLastEditPosition) {
    Editor->FocusEditor();
    return;
  }
  // The entry moves first: the forced update may let the method sampler add an equal entry,
  // which frees this older one.
  if (KyxHistoryManager().IndexOf(Item) >= 0) Item->BringToFront();
  if (TCurrentEntityTracker* EntityTracker = CurrentEntityTracker()) EntityTracker->ForceUpdateEntity();
}

}  // namespace kyx
