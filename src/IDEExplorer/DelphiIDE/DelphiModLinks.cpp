/*
 * Connects a module link to the IDE: its text buffer, its edit view and its form designer. The
 * link creates a synchroniser, an editor interface and a designer, each working through a plain
 * pointer back to the link, so none may be used after it. The buffer is looked up through the link
 * at each request instead of being stored, which lets these helpers follow a module switch. An
 * edit batch is opened in the synchroniser first and then claims the link's edit lock, and Change
 * picks the designer again before the base class handles the switch.
 */
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"

#include "Editing/JarnexEditors.h"
#include "IDEExplorer/DelphiIDE/DsgnInfoExtractors.h"
#include "OptionsModel/JarnexOpts.h"
#include "Parser/CustomPascalExplorers.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/OTAUtils.h"

namespace kyx {

using namespace ota;

// --- the synchroniser ----------------------------------------------------------------------

TModLinkSynchronizer::TModLinkSynchronizer(TDelphiModuleLink* AModLink) : FModLink(AModLink) { SetUndoEnabled(true); }

// Batches nest, but only the outermost call claims the link's edit lock. WasOpen has to be read
// before the base call, which opens the batch: of two nested calls, the first sees false and
// locks, the second sees true and does not.
TStrings* TModLinkSynchronizer::BeginEdit(bool AllowReadOnly, bool Generic) {
  const bool WasOpen = GetEditing();
  TStrings* Result = TIDEEditSynchronizer::BeginEdit(AllowReadOnly, Generic);
  if (!WasOpen) {
    try {
      FModLink->BeginEdit();
    } catch (const EAbort&) {
      // Another link holds the entry's edit lock: close the batch just opened and pass the
      // silent abort on. The other link keeps its lock.
      TIDEEditSynchronizer::CancelEdit();
      // The base CancelEdit is called above instead of this class's override, because the override
      // would also call the link's CancelEdit for a lock that was never obtained.
      throw;
    }
  }
  return Result;
}

void TModLinkSynchronizer::EndEdit() {
  TIDEEditSynchronizer::EndEdit();
  // The lock is given back only once the outermost batch has closed, so an inner EndEdit keeps it.
  // The base call comes first, so the batch is finished while the lock is still held.
  if (!GetEditing()) FModLink->EndEdit();
}

void TModLinkSynchronizer::CancelEdit() {
  // Without an open batch this link has claimed no lock, so there is nothing to cancel on the link
  // either.
  if (!GetEditing()) return;
  TIDEEditSynchronizer::CancelEdit();
  FModLink->CancelEdit();
}

void TModLinkSynchronizer::DoModifyingBuffer() { FModLink->ModifyingBuffer(); }

std::shared_ptr<IOTAEditBuffer> TModLinkSynchronizer::LookupEditor() { return FModLink->LookupEditBuffer(); }

bool TModLinkSynchronizer::IsEditorDirty() { return FModLink->IsModuleDirty(); }

bool TModLinkSynchronizer::ForceSynchronization() { return FModLink->ForceSynchronization(); }

// --- the editor interface --------------------------------------------------------------------

std::shared_ptr<IOTAEditView> TModLinkEditorInterface::GetView() {
  const auto Buffer = FModLink->LookupEditBuffer();
  // Null when the module has no open buffer, so callers must be ready for a missing view.
  return Buffer ? Buffer->TopView() : nullptr;
}

bool TModLinkEditorInterface::OpenModule(const QString& FileName) {
  const bool Result = TIDEEditorInterface::OpenModule(FileName);
  // Runs only after the base class reports success, and before the caller gets its result.
  if (Result && FModLink->OnModuleOpened) FModLink->OnModuleOpened(FModLink, FileName);
  return Result;
}

// This and AutoUnElideCursor test the same option for different values, so at most one of them is
// true for a given setting.
bool TModLinkEditorInterface::AutoUnElideModule() { return IDEIntegrationOptions()->GetUnElideMode() == aueModule; }

bool TModLinkEditorInterface::AutoUnElideCursor() { return IDEIntegrationOptions()->GetUnElideMode() == aueCursor; }

// --- the form designer adapter ---------------------------------------------------------------

std::shared_ptr<IOTAFormEditor> TModLinkDesignerInterface::GetFormEditor() {
  // Goes from the link's buffer to the IDE module of the same file name and from there to its form
  // editor. A missing buffer or missing module services gives null.
  const auto Buffer = FModLink->LookupEditBuffer();
  if (!Buffer) return nullptr;
  const auto Services = ToolsAPIUtils().GetModuleServices();
  return Services ? TToolsAPIUtils::GetModuleFormEditor(Services->FindModule(Buffer->FileName())) : nullptr;
}

// --- the dual designer -----------------------------------------------------------------------

TDualDesignerInterface::TDualDesignerInterface(TDelphiModuleLink* AModLink)
    : FTextDesigner(std::make_unique<TTextDesignerInterface>()),
      FVCLDesigner(std::make_unique<TModLinkDesignerInterface>(AModLink)) {
  // The text designer asks for the module whenever it needs it, so it follows the link when that
  // switches. The callback holds a plain pointer to the link, and the destructor clears it.
  FTextDesigner->SetOnGetModule([AModLink] { return AModLink->GetModule(); });
  // RethinkDesigner starts by releasing the current designer, so FDesigner must point to one
  // before the first call.
  FDesigner = FTextDesigner.get();
  RethinkDesigner();
}

TDualDesignerInterface::~TDualDesignerInterface() { FTextDesigner->SetOnGetModule(nullptr); }

// Chooses between the two designers. The old one is released before the choice, so it holds
// nothing for a module the link has left. The text designer is the fallback, and the form designer
// wins only if it reports a resource module. FDesigner is therefore never null after construction.
void TDualDesignerInterface::RethinkDesigner() {
  FDesigner->ReleaseDesigner();
  FDesigner = FTextDesigner.get();
  if (FVCLDesigner->IsResourceModule()) FDesigner = FVCLDesigner.get();
}

// This and the forwarders below use whichever designer the last RethinkDesigner chose; they do not
// check again. If a form is opened or closed without a Change of the link, calls still go to the
// earlier choice.
TDesignerComponent* TDualDesignerInterface::GetRootComponent() { return FDesigner->GetRootComponent(); }
void TDualDesignerInterface::AquireDesigner() { FDesigner->AquireDesigner(); }
TDesignerCapabilities TDualDesignerInterface::Capabilities() { return FDesigner->Capabilities(); }
TKvComponentType TDualDesignerInterface::DesignerClassType(const QString& Name) {
  return FDesigner->DesignerClassType(Name);
}
void TDualDesignerInterface::GetAvailableEventHandlers(TClassItem* C, TStrings& HandlerNames) {
  FDesigner->GetAvailableEventHandlers(C, HandlerNames);
}
TKvComponentType TDualDesignerInterface::GetComponentType(TCodeItem* X) { return FDesigner->GetComponentType(X); }
QString TDualDesignerInterface::GetDesignerConstructor() { return FDesigner->GetDesignerConstructor(); }
QString TDualDesignerInterface::GetDesignerDestructor() { return FDesigner->GetDesignerDestructor(); }
bool TDualDesignerInterface::GetEventHandlerInfo(const QString& BaseClass, const QString& Name, TEventInfoList& List) {
  return FDesigner->GetEventHandlerInfo(BaseClass, Name, List);
}
void TDualDesignerInterface::GetSelectedComponents(TList& List) { FDesigner->GetSelectedComponents(List); }
bool TDualDesignerInterface::IsComponent(TCodeItem* X) { return FDesigner->IsComponent(X); }
bool TDualDesignerInterface::IsEventHandler(TCodeItem* X) { return FDesigner->IsEventHandler(X); }
// Answers for the active designer. When the text designer is active, the form designer has already
// said no, and the result is the text designer's own view of the module.
bool TDualDesignerInterface::IsResourceModule() { return FDesigner->IsResourceModule(); }
bool TDualDesignerInterface::IsWiredEventHandler(TCodeItem* X) { return FDesigner->IsWiredEventHandler(X); }
// Releases what the active designer holds but leaves the choice of designer as it is.
void TDualDesignerInterface::ReleaseDesigner() { FDesigner->ReleaseDesigner(); }
bool TDualDesignerInterface::RenameClass(const QString& OldName, const QString& NewName) {
  return FDesigner->RenameClass(OldName, NewName);
}
bool TDualDesignerInterface::RenameComponent(const QString& BaseClass, const QString& OldName,
                                             const QString& NewName) {
  return FDesigner->RenameComponent(BaseClass, OldName, NewName);
}
bool TDualDesignerInterface::RenameMethod(const QString& BaseClass, const QString& OldName, const QString& NewName) {
  return FDesigner->RenameMethod(BaseClass, OldName, NewName);
}
QString TDualDesignerInterface::ResourceClassName() { return FDesigner->ResourceClassName(); }
bool TDualDesignerInterface::DeleteComponent(const QString& BaseClass, const QString& Name) {
  return FDesigner->DeleteComponent(BaseClass, Name);
}
bool TDualDesignerInterface::IsDesignerActive() { return FDesigner->IsDesignerActive(); }
bool TDualDesignerInterface::IsVCLComponentBased() { return FDesigner->IsVCLComponentBased(); }
void TDualDesignerInterface::SelectComponent(const QString& BaseClass, const QString& Name) {
  FDesigner->SelectComponent(BaseClass, Name);
}
void TDualDesignerInterface::SelectRoot(const QString& Name) { FDesigner->SelectRoot(Name); }
void TDualDesignerInterface::ShowNonVisualComponents(bool IsVisible) { FDesigner->ShowNonVisualComponents(IsVisible); }
QStringList TDualDesignerInterface::GetOwnedComponents(const QString& Owner) { return FDesigner->GetOwnedComponents(Owner); }
QString TDualDesignerInterface::GetComponentClassName(const QString& Name) { return FDesigner->GetComponentClassName(Name); }
QString TDualDesignerInterface::GetComponentText(const QString& Name) { return FDesigner->GetComponentText(Name); }
bool TDualDesignerInterface::IsWindowedControl(const QString& Name) { return FDesigner->IsWindowedControl(Name); }
QStringList TDualDesignerInterface::GetChildControls(const QString& Name) { return FDesigner->GetChildControls(Name); }
bool TDualDesignerInterface::IsActionList(const QString& Name) { return FDesigner->IsActionList(Name); }
QList<TDesignerAction> TDualDesignerInterface::GetActionListActions(const QString& ActionList) {
  return FDesigner->GetActionListActions(ActionList);
}
bool TDualDesignerInterface::GetControlAction(const QString& Control, TDesignerAction& Action) {
  return FDesigner->GetControlAction(Control, Action);
}
bool TDualDesignerInterface::SetComponentText(const QString& Name, const QString& Text) {
  return FDesigner->SetComponentText(Name, Text);
}
bool TDualDesignerInterface::SetActionShortCut(const QString& Action, uint16_t ShortCut) {
  return FDesigner->SetActionShortCut(Action, ShortCut);
}

// --- the IDE link ----------------------------------------------------------------------------

TDelphiModuleLink::TDelphiModuleLink() { Init(); }

TDelphiModuleLink::~TDelphiModuleLink() = default;

// The designer is chosen again before the base class runs, so whatever it triggers already sees
// the one that fits the new module.
void TDelphiModuleLink::Change() {
  auto* Dual = dynamic_cast<TDualDesignerInterface*>(Designer());
  Q_ASSERT(Dual);
  if (Dual) Dual->RethinkDesigner();
  TKyxModuleLink::Change();
}

// Looks the buffer up at each call and keeps nothing, so a buffer closed in the meantime is not
// held on to. The result can be null, and the callers above check for it.
std::shared_ptr<IOTAEditBuffer> TDelphiModuleLink::LookupEditBuffer() const {
  if (!ModuleInfo()) return ToolsAPIUtils().GetCurEditor();
  return ToolsAPIUtils().GetSourceEditor(GetModuleID());
}

void TDelphiModuleLink::ModifyingBuffer() {
  const int Bookmark = JarnexOptions()->OriginalPositionBookmark();
  // Only bookmarks 0 to 9 are used; a setting of -1 or 10, for example, switches the feature off.
  if (Bookmark < 0 || Bookmark > 9 || !EditorInterface()) return;
  int Line = 0;
  int Column = 0;
  // Without a cursor position no bookmark is dropped, and the edit goes on regardless.
  if (EditorInterface()->GetCursorPos(Line, Column)) EditorInterface()->DropBookmark(Line, Column, Bookmark);
}

// A virtual call made in a base-class constructor would not reach this override or the two below
// it, so Init is called from this class's own constructor. For the same reason a further override
// in a derived class would not be seen by that Init call.
std::unique_ptr<TDesignerInterface> TDelphiModuleLink::CreateDesigner() {
  return std::make_unique<TDualDesignerInterface>(this);
}

std::unique_ptr<TEditorInterface> TDelphiModuleLink::CreateEditorInterface() {
  return std::make_unique<TModLinkEditorInterface>(this);
}

std::unique_ptr<TEditSynchronizer> TDelphiModuleLink::CreateSynchronizer() {
  return std::make_unique<TModLinkSynchronizer>(this);
}

TDelphiBackGroundModuleLink::TDelphiBackGroundModuleLink(const QString& ModuleName) {
  // The cast relies on CreateSynchronizer above making a TModLinkSynchronizer, whose constructor
  // switches undo on. A derived link that creates another type would break it.
  static_cast<TModLinkSynchronizer*>(Synchronizer())->SetUndoEnabled(false);
  SwitchToModule(ModuleName);
  // The switch has to come first, since synchronisation works on the linked module. Abort throws
  // out of the constructor, so the base link is destroyed again and the caller never holds a link
  // that is out of sync.
  if (!ForceSynchronization()) Abort();
}

// --- start-up --------------------------------------------------------------------------------

void InitializeDelphiModLinks() { PascalDesignInfoExtractor = &TPascalDesignInfoExtractor::Create; }

void FinalizeDelphiModLinks() { PascalDesignInfoExtractor = nullptr; }

}  // namespace kyx
