/*
 * Keeps one module editor and its adapters attached to whichever module-cache entry is current.
 * Every switch ends in SetInfoID, which releases the old entry, takes a reference on the new one
 * and reports the change to the owner; SwitchToModule and DropModule only choose the ID. While no
 * entry is linked, the getters answer with shared null objects instead of null pointers. Cache
 * events come back through an observer, which refreshes the owner or drops a removed entry. Init
 * has to run before the link is used for editing.
 */
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"

#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/DsgnInfoExtractors.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"


namespace kyx {

namespace {

// The slot is a function-local static, so it exists from the first call on and can be emptied and
// filled again.
std::unique_ptr<TModuleItem>& NullModuleSlot() {
  static std::unique_ptr<TModuleItem> Slot;
  return Slot;
}
std::unique_ptr<TMessagesItem>& NullErrorsSlot() {
  static std::unique_ptr<TMessagesItem> Slot;
  return Slot;
}

TModLinkEditorFactory DefaultEditorFactory() {
  return [](TKyxModuleLink* Link) { return std::make_unique<TJarnexEditor>(Link->GetModule(), nullptr); };
}

// Cleanup runs while another exception may be unwinding: a silent abort of a link that does
// not own the edit lock is noted and dropped there.
template <class F>
void SwallowSilentAbort(const char* What, F&& Call) {
  try {
    Call();
  } catch (const EAbort&) {
    OutputDebugStrFmt(u"Module link: %s ended silently (the edit lock belongs to another link)",
                      {QString::fromLatin1(What)}, ModuleLinkTrace);
  }
}

}  // namespace

TModuleItem* NullModule() {
  if (!NullModuleSlot()) NullModuleSlot() = std::make_unique<TModuleItem>();
  return NullModuleSlot().get();
}

TMessagesItem* NullErrors() {
  if (!NullErrorsSlot()) NullErrorsSlot() = std::make_unique<TMessagesItem>();
  return NullErrorsSlot().get();
}

// Pointers handed out earlier by NullModule and NullErrors dangle after this; a later call to
// either makes a new object.
void FinalizeKyxModLinks() {
  NullModuleSlot().reset();
  NullErrorsSlot().reset();
}

TModLinkEditorFactory& ModLinkEditorFactory() {
  static TModLinkEditorFactory Factory = DefaultEditorFactory();
  return Factory;
}

void ResetModLinkEditorFactory() { ModLinkEditorFactory() = DefaultEditorFactory(); }

TKyxModuleLink::TKyxModuleLink() = default;

// Separate from the constructor because the factories are virtual, and a base constructor cannot
// reach the derived overrides. The adapters come before the editor, which is given raw pointers to
// them; the observer comes last, so cache events find a complete link.
void TKyxModuleLink::Init() {
  OutputDebugStr(QStringLiteral("Creating Modlink.Designer"), ModuleLinkTrace);
  FDesigner = CreateDesigner();
  OutputDebugStr(QStringLiteral("Creating Modlink.EditorInterface"), ModuleLinkTrace);
  FEditorInterface = CreateEditorInterface();
  OutputDebugStr(QStringLiteral("Creating Modlink.Synchronizer"), ModuleLinkTrace);
  FSynchronizer = CreateSynchronizer();
  FPascalEditor = ModLinkEditorFactory()(this);
  FPascalEditor->OnBeforeEdit = [](TObject*) {};
  FPascalEditor->OnGetModule = [this] { return GetModule(); };
  FPascalEditor->SetSynchronizer(FSynchronizer.get());
  FPascalEditor->SetEditorInterface(FEditorInterface.get());
  FPascalEditor->SetDesigner(FDesigner.get());
  FLastLanguage = DefaultLanguage;
  FObserver = std::make_unique<TModuleObserver>();
  FObserver->OnModuleStateChange = [this](TModuleInfo* Info) { ModuleStateChanged(Info); };
  FObserver->OnModulesChange = [this](TOperation Operation, int ModuleID) { ModulesChanged(Operation, ModuleID); };
}

// The observer goes first, so no cache event arrives during teardown, and OnChange is cleared so
// that DropModule does not notify the owner through it. The editor is freed before the adapters
// because it was given raw pointers to them.
TKyxModuleLink::~TKyxModuleLink() {
  FObserver.reset();
  OnChange = nullptr;
  DropModule();
  if (FPascalEditor) {
    FPascalEditor->OnGetModule = nullptr;
    FPascalEditor->OnBeforeEdit = nullptr;
  }
  FPascalEditor.reset();
  FDesigner.reset();
  FEditorInterface.reset();
  FSynchronizer.reset();
}

std::unique_ptr<TDesignerInterface> TKyxModuleLink::CreateDesigner() {
  auto Designer = std::make_unique<TTextDesignerInterface>();
  Designer->SetOnGetModule([this] { return GetModule(); });
  return Designer;
}

// All unlinked links share the one null module, so its language is set again on every call. Fetch
// it afresh rather than keep the pointer, since another link may have set its own last language
// meanwhile.
TModuleItem* TKyxModuleLink::GetModule() const {
  if (FModuleInfo) return FModuleInfo->Module();
  TModuleItem* Result = NullModule();
  Result->SetLanguage(FLastLanguage);
  return Result;
}

std::shared_ptr<TModuleItem> TKyxModuleLink::GetModulePtr() const {
  if (FModuleInfo && FModuleInfo->ModulePtr()) return FModuleInfo->ModulePtr();
  // The aliasing constructor pairs an empty owner with the raw pointer: the result is non-null but
  // has a use count of 0 and deletes nothing.
  return std::shared_ptr<TModuleItem>(std::shared_ptr<TModuleItem>(), GetModule());
}

TMessagesItem* TKyxModuleLink::GetErrors() const {
  return FModuleInfo && FModuleInfo->Errors() ? FModuleInfo->Errors() : NullErrors();
}

TMessagesItem* TKyxModuleLink::GetMetricsHints() const {
  return FModuleInfo && FModuleInfo->MetricsHints() ? FModuleInfo->MetricsHints() : NullErrors();
}

// ID 0 means no entry, and SetInfoID(0) relies on that to unlink.
int TKyxModuleLink::GetInfoID() const { return FModuleInfo ? FModuleInfo->ID() : 0; }

QString TKyxModuleLink::GetModuleID() const { return FModuleInfo ? FModuleInfo->ModuleName() : QString(); }

TSourceLanguage* TKyxModuleLink::GetLanguage() const { return GetModule()->Language(); }

TModuleEditor* TKyxModuleLink::GetModuleEditor() const { return FPascalEditor.get(); }

namespace {

template <class I>
I* EditorAs(TModuleEditor* Editor, I* Null) {
  // A null Editor also ends at the Null object, because dynamic_cast of a null pointer gives null.
  I* Result = dynamic_cast<I*>(Editor);
  return Result ? Result : Null;
}

}  // namespace

IClassModuleEditor* TKyxModuleLink::AsClassEditor() const { return EditorAs(GetModuleEditor(), NullClassEditor()); }

IPascalModuleEditor* TKyxModuleLink::AsPascalEditor() const { return PascalModuleEditor(GetModuleEditor()); }

IRefactoringModuleEditor* TKyxModuleLink::AsRefactoringEditor() const {
  return EditorAs(GetModuleEditor(), NullRefactoringEditor());
}

IEntityInsightEditor* TKyxModuleLink::AsEntityInsightEditor() const {
  return EditorAs(GetModuleEditor(), NullEntityInsightEditor());
}

bool TKyxModuleLink::IsSynchronized() const { return FModuleInfo && FModuleInfo->State() == msSynchronized; }

// Not the opposite of IsSynchronized: an unlinked link answers false to both.
bool TKyxModuleLink::IsModuleDirty() const {
  TModuleCacheLock Lock(FModuleInfo ? FModuleInfo->Cache() : nullptr);
  return FModuleInfo && FModuleInfo->State() != msSynchronized;
}

void TKyxModuleLink::SwitchToModule(const QString& FileName) {
  // Switching in the middle of a batch would cancel it, as ReleaseEntry calls CancelEdit.
  if (!FSynchronizer || FSynchronizer->GetEditing()) return;
  TModuleInfo* Info = ModuleCache()->ReferToModuleInfo(FileName);
  SetInfoID(Info ? Info->ID() : 0);
}

void TKyxModuleLink::ReleaseEntry() {
  if (FModuleInfo) {
    FModuleInfo->CancelLock(this);
    // The field is cleared before the reference is given up, so anything called during the release
    // already sees an unlinked link.
    std::exchange(FModuleInfo, nullptr)->ReleaseRef();
  }
  if (FDesigner) FDesigner->ReleaseDesigner();
  if (FSynchronizer) FSynchronizer->CancelEdit();
}

void TKyxModuleLink::SetInfoID(int ID) {
  // Selecting the current entry again fires no events; the same holds for 0 on an unlinked link.
  if (ID == GetInfoID()) return;
  // A counter with a guard object, not a flag: a handler may switch again while a switch runs, and
  // the count falls back even when an exception leaves the block.
  struct TDepth {
    int& Value;
    explicit TDepth(int& V) : Value(V) { ++Value; }
    ~TDepth() { --Value; }
  };
  {
    TDepth Depth(FChangingModule);
    if (FSynchronizer) FSynchronizer->ClearUndoState();
    if (OnModuleChanging) OnModuleChanging(this);
    TModuleCache* Cache = ModuleCache();
    TModuleCacheLock Lock(Cache);
    ReleaseEntry();
    if (ID != 0) {
      if (TModuleInfo* Info = Cache->ReferToModuleInfo(ID)) {
        // The link holds one reference for its entry; ReleaseEntry gives it back.
        Info->AddRef();
        FModuleInfo = Info;
        Info->BringToFront();
      }
    }
    Change();
    if (FModuleInfo) {
      FireModuleStateChange(FModuleInfo->State());
      // Remembered so that the null module keeps this language after the entry is gone.
      FLastLanguage = FModuleInfo->Module()->Language();
    } else {
      FireModuleStateChange(msUnavailable);
    }
  }
  // Fired after the inner block, when the cache lock is released and this switch no longer counts
  // in ChangingModule.
  if (OnModuleChanged) OnModuleChanged(this);
}

void TKyxModuleLink::FireModuleStateChange(TModuleInfoState State) {
  if (OnModuleStateChange) OnModuleStateChange(this, State);
}

void TKyxModuleLink::DropModule() {
  SetInfoID(0);
  // Repeats what ReleaseEntry does, because SetInfoID(0) returns early when nothing was linked.
  if (FDesigner) FDesigner->ReleaseDesigner();
  if (FSynchronizer) {
    FSynchronizer->CancelEdit();
    FSynchronizer->ClearUndoState();
  }
}

void TKyxModuleLink::Destroying() {
  OnChange = nullptr;
  DropModule();
}

void TKyxModuleLink::Change() {
  if (OnChange) OnChange(this);
}

bool TKyxModuleLink::ForceSynchronization() { return FModuleInfo && FModuleInfo->ForceSynchronization(); }

void TKyxModuleLink::ManualSynchronize() {
  if (!FModuleInfo) return;
  {
    TModuleCacheLock Lock(FModuleInfo->Cache());
    FModuleInfo->MarkDelayModified();
  }
  // Called after the block above has released the cache lock.
  ForceSynchronization();
}

void TKyxModuleLink::BeginEdit() {
  if (FModuleInfo) FModuleInfo->Lock(this);
  if (FPascalEditor && FPascalEditor->EditResult()) FPascalEditor->EditResult()->Clear();
  if (OnBeginEdit) OnBeginEdit(this);
}

void TKyxModuleLink::EndEdit() {
  // A silent abort from Unlock is dropped here so that the synchronization and OnEndEdit still
  // follow; other exceptions pass through.
  if (FModuleInfo) SwallowSilentAbort("EndEdit", [this] { FModuleInfo->Unlock(this); });
  ForceSynchronization();
  if (OnEndEdit) OnEndEdit(this);
}

void TKyxModuleLink::CancelEdit() {
  if (FModuleInfo) FModuleInfo->CancelLock(this);
  ForceSynchronization();
  if (OnCancelEdit) OnCancelEdit(this);
}

void TKyxModuleLink::ModuleStateChanged(TModuleInfo* Info) {
  if (!Info || Info != FModuleInfo) return;
  const TModuleInfoState State = Info->State();
  // OnChange is raised only once the entry is synchronized; the other states reach the owner
  // through OnModuleStateChange alone.
  if (State == msSynchronized) Change();
  FireModuleStateChange(State);
}

void TKyxModuleLink::ModulesChanged(TOperation Operation, int ModuleID) {
  // Clearing the cache announces one removal with ID 0: an entry that left the list counts too.
  if (Operation != opRemove || !FModuleInfo) return;
  // With entry 7 linked, a removal of 7 matches by ID. A removal announced as 0 does not match, so
  // Alive() decides whether entry 7 went with it.
  if (ModuleID == GetInfoID() || !FModuleInfo->Alive()) DropModule();
}

}  // namespace kyx
