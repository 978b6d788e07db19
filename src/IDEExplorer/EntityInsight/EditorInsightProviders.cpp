/*
 * Feeds the entity insight bars with the item at the editor cursor. Two observers drive it: a
 * change of the options switches focus tracking on or off, and a report of the current entity
 * becomes a selection for the controller. Both paths lead to CheckEditorFocused, which makes this
 * provider the current one where the rules allow it. The link of the top module is not kept but
 * asked for again in each call, so a call has to cope with there being none.
 */
#include "IDEExplorer/EntityInsight/EditorInsightProviders.h"

#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "Platform/Rtl/Classes.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace kyx {

namespace {

// What the name box offers at module level: routines and types, not recursively.
constexpr TCodeItems ModuleNavigationKinds{ckDelegate,  ckFunctionPointer, ckMethodReference, ckProcedure,
                                           ckClass,     ckInterface,       ckRecord,          ckObject,
                                           ckDispInterface, ckHelper,      ckRecordHelper};

// Appends to List without clearing it, in child order. The pointers are borrowed from Parent's
// tree and are good only as long as that tree is.
void AddChildrenOfKinds(const TCodeItem* Parent, TCodeItems Kinds, TList* List) {
  for (int i = 0; i < Parent->ChildCount(); ++i) {
    TCodeItem* Child = Parent->Children(i);
    if (Kinds.Contains(Child->Kind())) List->Add(Child);
  }
}

}  // namespace

void InvalidEntityInsightSelection() {
  throw EKvToolsException(QStringLiteral("Entities to be modified out of sync with current selection"));
}

// Init has to wait until a shared_ptr owns the object: ApplyTracking may run CheckEditorFocused at
// once, and shared_from_this throws std::bad_weak_ptr on an object without an owner. The same
// set-up inside the constructor would be too early.
std::shared_ptr<TEditorInsightProvider> TEditorInsightProvider::Create() {
  std::shared_ptr<TEditorInsightProvider> Result(new TEditorInsightProvider());
  Result->Init();
  return Result;
}

TEditorInsightProvider::TEditorInsightProvider() = default;

void TEditorInsightProvider::Init() {
  FEntityObserver = std::make_unique<TCurrentEntityObserver>();
  FEntityObserver->OnChange = [this](TObject*, const TCurrentEntityInfo& Info) { CurrentEntityChange(Info); };
  FOptionsObserver = std::make_unique<TJarnexOptionsObserver>();
  FOptionsObserver->OnChange = [this](TJarnexOptChanges Changes) { JarnexOptionsChange(Changes); };
  // The options decide from the start: switching off at creation checks once as well.
  ApplyTracking(JarnexOptions()->IsExplorerInsightLinked());
}

// The idle hook and both observers hold lambdas that capture this, so they are dropped while the
// rest of the object is still whole.
TEditorInsightProvider::~TEditorInsightProvider() {
  FAppEvents.reset();
  FEntityObserver.reset();
  FOptionsObserver.reset();
}

void TEditorInsightProvider::JarnexOptionsChange(TJarnexOptChanges Changes) {
  if (Changes.Contains(mcToolbars)) SetTrackEditorFocus(JarnexOptions()->IsExplorerInsightLinked());
}

void TEditorInsightProvider::SetTrackEditorFocus(bool Value) {
  if (Value == FTrackEditorFocus) return;
  ApplyTracking(Value);
}

// Does not compare Value with the present state, unlike SetTrackEditorFocus. Init depends on that:
// FTrackEditorFocus already starts as false, and the call must still take effect for false.
void TEditorInsightProvider::ApplyTracking(bool Value) {
  FTrackEditorFocus = Value;
  if (Value) {
    // The object serves as the context of the connection below. Resetting or replacing it makes Qt
    // drop the connection, so no disconnect call is needed.
    FAppEvents = std::make_unique<QObject>();
    QCoreApplication* App = QCoreApplication::instance();
    if (auto* Dispatcher = App ? QAbstractEventDispatcher::instance(App->thread()) : nullptr)
      QObject::connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, FAppEvents.get(),
                       GuardedSlot([this] { CheckEditorFocused(); }));
  } else {
    FAppEvents.reset();
    CheckEditorFocused();
  }
}

TKyxModuleLink* TEditorInsightProvider::GetModuleLink() {
  TTopModuleTracker* Tracker = TopModuleTracker();
  return Tracker ? Tracker->ModuleLink() : nullptr;
}

void TEditorInsightProvider::BeforeEdit() {
  TKyxModuleLink* Link = GetModuleLink();
  if (Link && Link->Synchronizer()) Link->Synchronizer()->ForceSynchronization();
}

IEntityInsightEditor* TEditorInsightProvider::GetEditor() {
  TKyxModuleLink* Link = GetModuleLink();
  return Link ? Link->AsEntityInsightEditor() : NullEntityInsightEditor();
}

void TEditorInsightProvider::CheckEditorFocused() {
  // A forced update reports back through CurrentEntityChange, which checks again.
  if (FCheckingFocus) return;
  // While tracking, a missing link or a missing editor counts as not focused. Without tracking the
  // focus is not looked at.
  if (FTrackEditorFocus) {
    TKyxModuleLink* Link = GetModuleLink();
    TEditorInterface* Editor = Link ? Link->EditorInterface() : nullptr;
    if (!Editor || !Editor->IsEditorFocused()) return;
  }
  const TEntityInsightControllerPtr Controller = EntityInsightController();
  // Leaving here when the provider is already current keeps ForceUpdateEntity from running on each
  // idle turn.
  if (Controller->GetInsightProvider().get() == this) return;
  FCheckingFocus = true;
  try {
    Controller->SetInsightProvider(shared_from_this());
    // A controller that did not take the provider (the null one) gets no update: it would ask
    // again on every idle turn.
    if (Controller->GetInsightProvider().get() == this)
      if (TCurrentEntityTracker* Tracker = CurrentEntityTracker()) Tracker->ForceUpdateEntity();
  } catch (...) {
    // The flag must be cleared on failure too, or the test at the top would turn away all later
    // checks.
    FCheckingFocus = false;
    throw;
  }
  FCheckingFocus = false;
}

// The check may leave another provider in charge. The report is sent all the same, with Self as
// its sender, so the controller can tell whose entities these are.
void TEditorInsightProvider::CurrentEntityChange(const TCurrentEntityInfo& Info) {
  CheckEditorFocused();
  const TEntityInsightControllerPtr Controller = EntityInsightController();
  const TEntityInsightProviderPtr Self = shared_from_this();
  switch (Info.State) {
    case cesNull:
      Controller->UpdateEntityInsight(Self, nullptr, false);
      break;
    case cesUndetermined:
      Controller->UpdateEntityInsight(Self, nullptr, true);
      break;
    case cesEntity: {
      // The list lives only in this block, so the controller has to copy the item during the call.
      TList Selection;
      Selection.Add(Info.Item);
      Controller->UpdateEntityInsight(Self, &Selection, false);
      break;
    }
  }
}

void TEditorInsightProvider::GetNavigationContext(TList* List) {
  TKyxModuleLink* Link = GetModuleLink();
  TModuleEditor* Editor = Link ? Link->GetModuleEditor() : nullptr;
  if (!List || !Editor) return;
  TCodeItem* Item = nullptr;
  try {
    Item = Editor->GetItemAtCursor(true);
  } catch (const EAbort&) {
    // No cursor: the module level is offered.
  }
  TCodeItem* Class = Item ? Item->ContainingClass() : nullptr;
  // The containing class is asked for first. A class that itself has a containing class therefore
  // gives the methods of the outer one.
  if (!Class && Item && ClassKinds.Contains(Item->Kind())) Class = Item;
  if (Class) {
    AddChildrenOfKinds(Class, TCodeItems{ckMethod}, List);
    return;
  }
  // Link needs no test here, as Editor was read through it and found above.
  if (TModuleItem* Module = Link->GetModule()) AddChildrenOfKinds(Module, ModuleNavigationKinds, List);
}

void TEditorInsightProvider::ValidateSelection(TList* Selection) {
  if (!Selection || Selection->Count() == 0) throw EAbort();
  if (Selection->Count() > 1) InvalidEntityInsightSelection();
  TKyxModuleLink* Link = GetModuleLink();
  TEditorInterface* Editor = Link ? Link->EditorInterface() : nullptr;
  int Line = 0;
  int Column = 0;
  if (!Editor || !Editor->GetRawCursorPos(Line, Column)) throw EAbort();
  // The cast is unchecked: the list must hold TCodeItem pointers.
  auto* Selected = static_cast<TCodeItem*>(Selection->Get(0));
  TModuleItem* Module = Link->GetModule();
  TCodeItem* AtCursor = Module ? Module->LineColumnToItem(Line, Column) : nullptr;
  // With the declaration of a method selected and the cursor in its body, AtCursor is the
  // implementation and its LinkedDeclaration is Selected, so the edit may go ahead.
  if (AtCursor && (AtCursor == Selected || AtCursor->LinkedDeclaration() == Selected)) return;
  InvalidEntityInsightSelection();
}

}  // namespace kyx
