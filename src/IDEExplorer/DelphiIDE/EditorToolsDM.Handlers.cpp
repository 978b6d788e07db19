// The command handlers of the editor tool commands: each passes the common frame (apart from
// the explorer's show command, Open Unit and Locate Type) and runs the one operation of its
// command.
#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"

#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/KyxHistories.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Options/Kyx.Options.Form.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/EditorToolbarBuilders.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/SourceIndexerServices.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QCursor>
#include <QWidget>

namespace kyx {

namespace {

// Takes in every kind declared from ckClass up to ckRecordHelper, so the order of that enumeration
// decides what counts as a class for these commands.
constexpr TCodeItems EditorToolClassKinds = TCodeItems::Range(ckClass, ckRecordHelper);

// The link's module editor; an internal error when no module is linked.
TKyxModuleLink& RequireLink(TKyxModuleLink* Link) {
  // Thrown rather than returned as null, so the macros below can chain calls on the result without
  // a test at each use.
  if (!Link) throw EKyxException(QStringLiteral("No module is active in the editor"));
  return *Link;
}

TSourceLanguageKind TrackerLanguage() {
  const TTopModuleTracker* Tracker = TopModuleTracker();
  // Without a tracker Pascal is assumed, so the unframed Locate Type command still has a language
  // to pass on.
  return Tracker ? Tracker->ResolvedLanguage() : lanPascal;
}

}  // namespace

// Must be the first statement of a handler: it uses the handler's Sender and returns from the
// handler itself when the command may not run. The caller supplies the closing semicolon.
#define KYX_FRAME(Action) \
  if (!CanExecuteCommand(Sender, Action)) return
// Each use asks for the current link again, so no handler holds on to an editor from an earlier
// command. The three macros after this one differ only in which view of the editor they request
// from the link.
#define KYX_EDITOR RequireLink(GetModuleLink()).ModuleEditor()
#define KYX_CLASS_EDITOR RequireLink(GetModuleLink()).AsClassEditor()
#define KYX_REFACTORING_EDITOR RequireLink(GetModuleLink()).AsRefactoringEditor()
#define KYX_PASCAL_EDITOR RequireLink(GetModuleLink()).AsPascalEditor()

// Explorer commands.
void TEditorToolsDataModule::ShowJarnexExplorerActionExecute(TObject*) {
  // Runs without the frame, so this command works even when CanExecuteCommand would refuse. The
  // sync command below does the same work behind the check.
  AddinSubsystems().Explorer()->ShowAndLocateEditorPosition();
}
void TEditorToolsDataModule::SyncJarnexExplorerActionExecute(TObject* Sender) {
  KYX_FRAME(SyncJarnexExplorerAction);
  AddinSubsystems().Explorer()->ShowAndLocateEditorPosition();
}
void TEditorToolsDataModule::KyxMemberSearchBarActionExecute(TObject* Sender) {
  KYX_FRAME(KyxMemberSearchBarAction);
  AddinSubsystems().Explorer()->FocusMemberSearchBar();
}
void TEditorToolsDataModule::KyxModuleSearchActionExecute(TObject* Sender) {
  KYX_FRAME(KyxModuleSearchAction);
  AddinSubsystems().Explorer()->StartModuleSearch();
}

// Source indexer commands.
void TEditorToolsDataModule::KyxSourceIndexerActionExecute(TObject* Sender) {
  KYX_FRAME(KyxSourceIndexerAction);
  // This command and the next call the same function and differ only in the flag: true here, false
  // there.
  SourceIndexerInterface()->ShowIndexer(true);
}
void TEditorToolsDataModule::KyxShowSourceIndexerActionExecute(TObject* Sender) {
  KYX_FRAME(KyxShowSourceIndexerAction);
  SourceIndexerInterface()->ShowIndexer(false);
}
void TEditorToolsDataModule::KyxFindInFileActionExecute(TObject* Sender) {
  KYX_FRAME(KyxFindInFileAction);
  SourceIndexerInterface()->SearchCurTokenInCurFile();
}
void TEditorToolsDataModule::KyxNextIndexerMatchActionExecute(TObject* Sender) {
  KYX_FRAME(KyxNextIndexerMatchAction);
  // True goes to the next match and false, in the handler below, to the previous one.
  SourceIndexerInterface()->LocateNextMatch(true);
}
void TEditorToolsDataModule::KyxPrevIndexerMatchActionExecute(TObject* Sender) {
  KYX_FRAME(KyxPrevIndexerMatchAction);
  SourceIndexerInterface()->LocateNextMatch(false);
}

// Adding types and members.
void TEditorToolsDataModule::KyxAddClassActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddClassAction);
  // Class, interface and record share one operation; the argument alone selects what is added.
  KYX_CLASS_EDITOR->AddClassAtCurLine(clClass);
}
void TEditorToolsDataModule::KyxAddInterfaceActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddInterfaceAction);
  KYX_CLASS_EDITOR->AddClassAtCurLine(clInterface);
}
void TEditorToolsDataModule::KyxAddStructActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddStructAction);
  KYX_CLASS_EDITOR->AddClassAtCurLine(clRecord);
}
void TEditorToolsDataModule::KyxAddDescendantActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddDescendantAction);
  KYX_CLASS_EDITOR->AddDescendantAtCurLine();
}
void TEditorToolsDataModule::KyxAddFieldActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddFieldAction);
  // Fields, methods, properties and events all go through AddMemberAtCurLine with their item kind.
  // Indexers have a separate operation on the class editor.
  KYX_EDITOR->AddMemberAtCurLine(ckField);
}
void TEditorToolsDataModule::KyxAddMethodActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddMethodAction);
  KYX_EDITOR->AddMemberAtCurLine(ckMethod);
}
void TEditorToolsDataModule::KyxAddPropertyActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddPropertyAction);
  KYX_EDITOR->AddMemberAtCurLine(ckProperty);
}
void TEditorToolsDataModule::KyxAddIndexerActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddIndexerAction);
  KYX_CLASS_EDITOR->AddIndexerAtCurLine();
}
void TEditorToolsDataModule::KyxAddEventActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddEventAction);
  KYX_EDITOR->AddMemberAtCurLine(ckEvent);
}
void TEditorToolsDataModule::KyxAddOperatorsActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddOperatorsAction);
  KYX_EDITOR->AddOperatorsAtCurLine();
}
void TEditorToolsDataModule::KyxAddProcedureActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddProcedureAction);
  // Asks for the Pascal editor, as a free procedure is not offered through the general module
  // editor used for members.
  KYX_PASCAL_EDITOR->AddProcedureAtCurLine();
}
void TEditorToolsDataModule::KyxAddDelegateActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddDelegateAction);
  KYX_CLASS_EDITOR->AddDelegateAtCurLine();
}
void TEditorToolsDataModule::KyxDelegateFromMethodActionExecute(TObject* Sender) {
  KYX_FRAME(KyxDelegateFromMethodAction);
  // Reached through the class editor like the plain delegate command, but it starts from the
  // procedure at the current line.
  KYX_CLASS_EDITOR->AddDelegateFromProcAtCurLine();
}
void TEditorToolsDataModule::KyxAddLocalVarActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddLocalVarAction);
  // Local variables go through the refactoring editor, whereas the explaining variable and the
  // parameter below use the general one.
  KYX_REFACTORING_EDITOR->AddLocalVar();
}
void TEditorToolsDataModule::KyxAddExplainingVarActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddExplainingVarAction);
  KYX_EDITOR->AddExplainingVar();
}
void TEditorToolsDataModule::KyxAddParamActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddParamAction);
  KYX_EDITOR->AddParameter();
}

// Clipboard.
void TEditorToolsDataModule::KyxCutEntityActionExecute(TObject* Sender) {
  KYX_FRAME(KyxCutEntityAction);
  // Cut, copy and paste of an entity work on the code item at the current line. The three Select
  // commands further down call separate operations and do not share this path.
  KYX_EDITOR->CutItemAtCurLine();
}
void TEditorToolsDataModule::KyxCopyEntityActionExecute(TObject* Sender) {
  KYX_FRAME(KyxCopyEntityAction);
  KYX_EDITOR->CopyItemAtCurLine();
}
void TEditorToolsDataModule::KyxPasteEntityActionExecute(TObject* Sender) {
  KYX_FRAME(KyxPasteEntityAction);
  KYX_EDITOR->PasteItemAtCurLine();
}
void TEditorToolsDataModule::KyxPastePrototypeActionExecute(TObject* Sender) {
  KYX_FRAME(KyxPastePrototypeAction);
  KYX_EDITOR->PastePrototypeAtCurLine();
}
void TEditorToolsDataModule::KyxSelectCutActionExecute(TObject* Sender) {
  KYX_FRAME(KyxSelectCutAction);
  KYX_EDITOR->SelectCut();
}
void TEditorToolsDataModule::KyxSelectCopyActionExecute(TObject* Sender) {
  KYX_FRAME(KyxSelectCopyAction);
  KYX_EDITOR->SelectCopy();
}
void TEditorToolsDataModule::KyxSelectPasteActionExecute(TObject* Sender) {
  KYX_FRAME(KyxSelectPasteAction);
  KYX_EDITOR->SelectPaste();
}

// The item at the editor line.
void TEditorToolsDataModule::KyxEditEntityActionExecute(TObject* Sender) {
  KYX_FRAME(KyxEditEntityAction);
  KYX_EDITOR->EditItemAtCurLine();
}
void TEditorToolsDataModule::KyxDeleteEntityActionExecute(TObject* Sender) {
  KYX_FRAME(KyxDeleteEntityAction);
  KYX_EDITOR->DeleteItemAtCurLine();
}
void TEditorToolsDataModule::KyxUndoLastActionExecute(TObject* Sender) {
  KYX_FRAME(KyxUndoLastAction);
  KYX_EDITOR->UndoLastOperation();
  // Refreshes the undo state once the operation is done. If the undo throws, this line is skipped
  // and the state stays as it was.
  UpdateUndoState();
}

// Navigation and moving.
void TEditorToolsDataModule::KyxNavigateUpActionExecute(TObject* Sender) {
  KYX_FRAME(KyxNavigateUpAction);
  // The flag is the direction: false moves up, true moves down.
  KYX_EDITOR->NavigateItem(false);
}
void TEditorToolsDataModule::KyxNavigateDownActionExecute(TObject* Sender) {
  KYX_FRAME(KyxNavigateDownAction);
  KYX_EDITOR->NavigateItem(true);
}
void TEditorToolsDataModule::KyxPreviousEntityActionExecute(TObject* Sender) {
  KYX_FRAME(KyxPreviousEntityAction);
  KYX_EDITOR->PreviousEntity();
}
void TEditorToolsDataModule::KyxNextEntityActionExecute(TObject* Sender) {
  KYX_FRAME(KyxNextEntityAction);
  KYX_EDITOR->NextEntity();
}
void TEditorToolsDataModule::KyxMoveUpActionExecute(TObject* Sender) {
  KYX_FRAME(KyxMoveUpAction);
  KYX_EDITOR->MoveItemUpAtCurLine();
}
void TEditorToolsDataModule::KyxMoveDownActionExecute(TObject* Sender) {
  KYX_FRAME(KyxMoveDownAction);
  KYX_EDITOR->MoveItemDownAtCurLine();
}
void TEditorToolsDataModule::KyxMoveSelectionUpActionExecute(TObject* Sender) {
  KYX_FRAME(KyxMoveSelectionUpAction);
  KYX_EDITOR->MoveSelectionUp();
}
void TEditorToolsDataModule::KyxMoveSelectionDownActionExecute(TObject* Sender) {
  KYX_FRAME(KyxMoveSelectionDownAction);
  KYX_EDITOR->MoveSelectionDown();
}
void TEditorToolsDataModule::KyxFindIdentNextActionExecute(TObject* Sender) {
  KYX_FRAME(KyxFindIdentNextAction);
  // The flag is the direction here as well: true for the next occurrence, false for the previous
  // one.
  KYX_EDITOR->FindIdentifier(true);
}
void TEditorToolsDataModule::KyxFindIdentPrevActionExecute(TObject* Sender) {
  KYX_FRAME(KyxFindIdentPrevAction);
  KYX_EDITOR->FindIdentifier(false);
}
void TEditorToolsDataModule::KyxCustomIdentSearchActionExecute(TObject* Sender) {
  KYX_FRAME(KyxCustomIdentSearchAction);
  KYX_EDITOR->CustomFindIdentifier();
}
void TEditorToolsDataModule::KyxRelatedClassesActionExecute(TObject* Sender) {
  KYX_FRAME(KyxRelatedClassesAction);
  // The link is fetched once and kept for the whole handler, so the class, the module and the file
  // name all come from the same link.
  TKyxModuleLink& Link = RequireLink(GetModuleLink());
  // Looked up before anything is shown, so an error raised here leaves no window behind.
  TClassItem* Class = Link.ModuleEditor()->GetClassAtCursor(EditorToolClassKinds);
  TModuleItem* Module = Link.GetModule();
  // Gives the model the file name the editor currently uses before the module is handed on.
  // Without a module or an editor interface the name is left alone.
  if (Module && Link.EditorInterface()) Module->SetFileName(Link.EditorInterface()->ModuleName());
  // The callback captures only this data module and receives names and a kind, not the class or
  // module pointers, so it does not depend on the parsed model staying alive.
  AddinSubsystems().Explorer()->ShowRelatedClasses(
      Class, Module, QCursor::pos(),
      [this](const QString& ModuleName, const QString& RefTypeName, TCodeItemKind Kind) {
        NavigateToRelatedClass(ModuleName, RefTypeName, Kind);
      });
}
void TEditorToolsDataModule::KyxToggleFavoriteActionExecute(TObject* Sender) {
  KYX_FRAME(KyxToggleFavoriteAction);
  KYX_EDITOR->ToggleFavoriteAtCurLine();
}

// Navigation history.
void TEditorToolsDataModule::KyxAddToHistoryActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAddToHistoryAction);
  // Only records the current item; the back command below records and then moves.
  KyxHistoryManager().AddCurrentItem();
}
void TEditorToolsDataModule::KyxGlobalHistoryActionExecute(TObject* Sender) {
  KYX_FRAME(KyxGlobalHistoryAction);
  QMenu* Menu = GetGlobalHistoryPopup();
  // May be null. The menu is then built with an empty file name, and the position falls through to
  // the sender or the mouse.
  TEditorInterface* Editor = GetEditorInterface();
  // The whole history, newest first; entries of other files carry their file name.
  TKyxHistoryManagerHelper::RebuildMenu(Menu, nullptr, Editor ? Editor->ModuleName() : QString(), false);
  bool Found = false;
  QPoint Pos;
  // The text cursor is used only when the editor has the focus. Otherwise the command probably
  // came from a button, and the menu should open there.
  if (Editor && Editor->IsEditorFocused()) Pos = EditorCursorScreenPos(Found);
  if (!Found) {
    // A sender that is a widget gets the menu at its lower left corner: for a button 24 high, at
    // local point (0, 24). An action is no widget, so the cast gives null and the mouse position
    // is used.
    if (auto* Control = dynamic_cast<QWidget*>(Sender)) {
      Pos = Control->mapToGlobal(QPoint(0, Control->height()));
      Found = true;
    }
  }
  if (!Found) Pos = QCursor::pos();
  ShowPopup(Menu, Pos);
}
void TEditorToolsDataModule::KyxHistoryBackActionExecute(TObject* Sender) {
  KYX_FRAME(KyxHistoryBackAction);
  // The current place is added before stepping back, so it is in the history when the previous
  // item is looked for. In the other order the starting place would not be recorded.
  KyxHistoryManager().AddCurrentItem();
  KyxHistoryManager().GotoPreviousItem();
}
void TEditorToolsDataModule::KyxBackToEditPositionActionExecute(TObject* Sender) {
  KYX_FRAME(KyxBackToEditPositionAction);
  KyxHistoryManager().GotoLastEditPosition();
  // The focus is given to the editor after the jump, and the interface is fetched only then, so it
  // is the one active at the new position.
  if (TEditorInterface* Editor = GetEditorInterface()) Editor->FocusEditor();
}

// Surrounding.
void TEditorToolsDataModule::KyxEmbraceWithTemplateActionExecute(TObject* Sender) {
  KYX_FRAME(KyxEmbraceWithTemplateAction);
  // No wizard is named here, whereas the four commands below each pass the name of a fixed one to
  // the same operation. Those names are lookup keys and must match the wizard names exactly.
  KYX_EDITOR->SurroundWith(nullptr, QString());
}
void TEditorToolsDataModule::KyxTryFinallyWizardActionExecute(TObject* Sender) {
  KYX_FRAME(KyxTryFinallyWizardAction);
  KYX_EDITOR->SurroundWith(nullptr, QStringLiteral("TryFinallyWizard"));
}
void TEditorToolsDataModule::KyxDefaultBlockWizardActionExecute(TObject* Sender) {
  KYX_FRAME(KyxDefaultBlockWizardAction);
  KYX_EDITOR->SurroundWith(nullptr, QStringLiteral("BlockWizard"));
}
void TEditorToolsDataModule::KyxMultiLineSurroundActionExecute(TObject* Sender) {
  KYX_FRAME(KyxMultiLineSurroundAction);
  KYX_EDITOR->SurroundWith(nullptr, QStringLiteral("MultiLineWizard"));
}
void TEditorToolsDataModule::KyxSurroundWidthParenthesesActionExecute(TObject* Sender) {
  KYX_FRAME(KyxSurroundWidthParenthesesAction);
  KYX_EDITOR->SurroundWith(nullptr, QStringLiteral("ParenthesesWizard"));
}

// Refactoring.
void TEditorToolsDataModule::KyxSyncDeclImplActionExecute(TObject* Sender) {
  KYX_FRAME(KyxSyncDeclImplAction);
  KYX_PASCAL_EDITOR->SyncImplDecl();
}
void TEditorToolsDataModule::RunExtract(bool Method) {
  // The try block covers the link lookup as well, but only the nothing-selected error is turned
  // into a message box. Any other exception, such as the one for a missing link, passes through to
  // the caller.
  try {
    if (Method)
      KYX_REFACTORING_EDITOR->ExtractMethod();
    else
      KYX_REFACTORING_EDITOR->ExtractProperty();
  } catch (const EKyxNothingSelectedOrFound& E) {
    TMessageDlg::Error(this, E.Message());
  }
}
void TEditorToolsDataModule::KyxExtractMethodActionExecute(TObject* Sender) {
  KYX_FRAME(KyxExtractMethodAction);
  RunExtract(true);
}
void TEditorToolsDataModule::KyxExtractPropertyActionExecute(TObject* Sender) {
  KYX_FRAME(KyxExtractPropertyAction);
  RunExtract(false);
}
void TEditorToolsDataModule::KyxApplyClassTemplateActionExecute(TObject* Sender) {
  KYX_FRAME(KyxApplyClassTemplateAction);
  TKyxModuleLink& Link = RequireLink(GetModuleLink());
  // Synchronized first, so the class lookup below works on a model that matches the text.
  Link.ForceSynchronization();
  // Called for its error alone: outside a class it raises, and the popup is not shown.
  Link.ModuleEditor()->GetClassAtCursor(EditorToolClassKinds);
  // The same steps as the toolbar button's handler, but the popup opens at the mouse and the
  // wizards subsystem fills it.
  AddinSubsystems().Wizards()->ShowClassTemplatePopup(TrackerLanguage(), QCursor::pos(), [this](const QString& FileName) {
    // The link is fetched anew when a template is chosen, since the active module may have changed
    // while the popup was open. With no link by then, the choice does nothing.
    if (TKyxModuleLink* L = GetModuleLink()) L->ModuleEditor()->ApplyCodeTemplateAtCurLine(FileName);
  });
}
void TEditorToolsDataModule::KyxRenameLocalActionExecute(TObject* Sender) {
  KYX_FRAME(KyxRenameLocalAction);
  KYX_EDITOR->RenameLocalAtCurLine();
}
void TEditorToolsDataModule::KyxRenameParamActionExecute(TObject* Sender) {
  KYX_FRAME(KyxRenameParamAction);
  // Parameters are renamed through the refactoring editor, unlike locals, which the general editor
  // handles.
  KYX_REFACTORING_EDITOR->RenameParamAtCurLine();
}
void TEditorToolsDataModule::KyxConvertToFieldActionExecute(TObject* Sender) {
  KYX_FRAME(KyxConvertToFieldAction);
  // The argument is the target kind. The three convert commands share one operation, which works
  // on the member at the current line.
  KYX_REFACTORING_EDITOR->ConvertMemberAtCurLine(ckField);
}
void TEditorToolsDataModule::KyxConvertToMethodActionExecute(TObject* Sender) {
  KYX_FRAME(KyxConvertToMethodAction);
  KYX_REFACTORING_EDITOR->ConvertMemberAtCurLine(ckMethod);
}
void TEditorToolsDataModule::KyxConvertToPropertyActionExecute(TObject* Sender) {
  KYX_FRAME(KyxConvertToPropertyAction);
  KYX_REFACTORING_EDITOR->ConvertMemberAtCurLine(ckProperty);
}
void TEditorToolsDataModule::KyxConvertConstActionExecute(TObject* Sender) {
  KYX_FRAME(KyxConvertConstAction);
  // Wizards run through RunWizard are found by this text, so the string has to stay equal to the
  // name the wizard is known by. The formatting commands further down depend on the same rule.
  KYX_EDITOR->RunWizard(QStringLiteral("TConvertConstWizard"));
}

// Sorting and formatting.
void TEditorToolsDataModule::KyxDefaultSortClassActionExecute(TObject* Sender) {
  KYX_FRAME(KyxDefaultSortClassAction);
  KYX_EDITOR->DefaultSortSelectedClass();
}
void TEditorToolsDataModule::KyxDefaultSortMembersActionExecute(TObject* Sender) {
  KYX_FRAME(KyxDefaultSortMembersAction);
  KYX_EDITOR->DefaultSortSelectedMembers();
}
void TEditorToolsDataModule::KyxDefaultSortAllClassesActionExecute(TObject* Sender) {
  KYX_FRAME(KyxDefaultSortAllClassesAction);
  KYX_EDITOR->DefaultSortAllClasses(false);
}
void TEditorToolsDataModule::RunRearrange(bool Dialog) {
  TKyxModuleLink& Link = RequireLink(GetModuleLink());
  TEditSynchronizer* Sync = Link.Synchronizer();
  // Without a synchronizer no batch can be opened, so the command ends quietly.
  if (!Sync) return;
  // The batch refuses a unit the code model is not in sync with: re-parse first, as the
  // module editor's own operations do before they edit.
  Link.ForceSynchronization();
  // A local object whose scope is the rest of the method: the class lookup and the rearranging
  // both happen while it exists, and it ends on an exception too.
  const TEditBatch Batch(*Sync, false, false);
  // Looked up only after the synchronization, because a pointer taken earlier could belong to the
  // model that the parse replaced.
  TClassItem* Class = Link.ModuleEditor()->GetClassAtCursor(EditorToolClassKinds);
  // With the dialog the explorer supplies the order; without it the implementation follows the
  // interface. The explicit TRearrangeSortProc gives both branches of the conditional one type.
  const TRearrangeSortProc SortProc =
      Dialog ? AddinSubsystems().Explorer()->RearrangeSortProc() : TRearrangeSortProc(SortImplementationLikeInterfaceProc);
  Link.AsPascalEditor()->Rearrange(Class, SortProc);
}
void TEditorToolsDataModule::KyxRearrangeMembersActionExecute(TObject* Sender) {
  KYX_FRAME(KyxRearrangeMembersAction);
  RunRearrange(true);
}
void TEditorToolsDataModule::KyxSortImplementationLikeInterfaceActionExecute(TObject* Sender) {
  KYX_FRAME(KyxSortImplementationLikeInterfaceAction);
  RunRearrange(false);
}
void TEditorToolsDataModule::KyxNormalizeLocalsActionExecute(TObject* Sender) {
  KYX_FRAME(KyxNormalizeLocalsAction);
  // Works at the cursor, while the module command below covers the whole unit.
  KYX_PASCAL_EDITOR->NormalizeLocalVarsAtCursor();
}
void TEditorToolsDataModule::KyxNormalizeLocalsModuleActionExecute(TObject* Sender) {
  KYX_FRAME(KyxNormalizeLocalsModuleAction);
  KYX_PASCAL_EDITOR->NormalizeLocalVarsInModule();
}
void TEditorToolsDataModule::KyxNormalizeUsesActionExecute(TObject* Sender) {
  KYX_FRAME(KyxNormalizeUsesAction);
  // The alternate command below calls the same operation with true, so a change to one affects
  // both.
  KYX_PASCAL_EDITOR->NormalizeUsesClauseAtCursor(false);
}
void TEditorToolsDataModule::KyxNormalizeUsesAlternateActionExecute(TObject* Sender) {
  KYX_FRAME(KyxNormalizeUsesAlternateAction);
  KYX_PASCAL_EDITOR->NormalizeUsesClauseAtCursor(true);
}
void TEditorToolsDataModule::KyxSortTextActionExecute(TObject* Sender) {
  KYX_FRAME(KyxSortTextAction);
  KYX_EDITOR->SortSelection();
}

// Units, wizards and windows.
void TEditorToolsDataModule::KyxUseUnitActionExecute(TObject* Sender) {
  KYX_FRAME(KyxUseUnitAction);
  KYX_EDITOR->UseModule(nullptr);
}
// Neither this command nor the next passes the frame or needs a link, so both can be used with no
// module open.
void TEditorToolsDataModule::KyxOpenUnitActionExecute(TObject*) { AddinSubsystems().Wizards()->OpenUnitDialog(); }
void TEditorToolsDataModule::KyxLocateTypeActionExecute(TObject*) {
  // The language comes from the tracker and falls back to Pascal when there is none.
  AddinSubsystems().Analysis()->LocateTypeDialog(TrackerLanguage());
}
void TEditorToolsDataModule::KyxAttributesWizardActionExecute(TObject* Sender) {
  KYX_FRAME(KyxAttributesWizardAction);
  KYX_EDITOR->AddAttributeAtCurLine();
}
void TEditorToolsDataModule::KyxCreationalWizardActionExecute(TObject* Sender) {
  KYX_FRAME(KyxCreationalWizardAction);
  KYX_EDITOR->InvokeCreationalWizardAtCurLine();
}
void TEditorToolsDataModule::KyxShowEventHandlersActionExecute(TObject* Sender) {
  KYX_FRAME(KyxShowEventHandlersAction);
  // Needs no module link of its own; apart from the frame, the decorations subsystem does all the
  // work.
  AddinSubsystems().Decorations()->ShowEventHandlerWindow();
}
void TEditorToolsDataModule::KyxImportAssemblyActionExecute(TObject* Sender) {
  KYX_FRAME(KyxImportAssemblyAction);
  DoImportAssembly();
}

// Line and text commands.
void TEditorToolsDataModule::KyxCommentEntityActionExecute(TObject* Sender) {
  KYX_FRAME(KyxCommentEntityAction);
  // Works on the entity at the current line, while the next command toggles comments on the
  // selection.
  KYX_EDITOR->CommentEntityAtCurLine();
}
void TEditorToolsDataModule::KyxCommentSelectionActionExecute(TObject* Sender) {
  KYX_FRAME(KyxCommentSelectionAction);
  KYX_EDITOR->ToggleCommentSelection();
}
void TEditorToolsDataModule::KyxSelectMethodBodyActionExecute(TObject* Sender) {
  KYX_FRAME(KyxSelectMethodBodyAction);
  KYX_EDITOR->SelectMethodBody();
}
void TEditorToolsDataModule::KyxReverseAssignmentActionExecute(TObject* Sender) {
  KYX_FRAME(KyxReverseAssignmentAction);
  KYX_EDITOR->ReverseAssignment();
}
void TEditorToolsDataModule::KyxDuplicateLinesActionExecute(TObject* Sender) {
  KYX_FRAME(KyxDuplicateLinesAction);
  KYX_EDITOR->DuplicateLines();
}
void TEditorToolsDataModule::KyxReverseLinesActionExecute(TObject* Sender) {
  KYX_FRAME(KyxReverseLinesAction);
  KYX_EDITOR->ReverseLines();
}
void TEditorToolsDataModule::KyxCodeAlignmentActionExecute(TObject* Sender) {
  KYX_FRAME(KyxCodeAlignmentAction);
  // This and the five commands after it differ only in the wizard name they pass.
  KYX_EDITOR->RunWizard(QStringLiteral("TCodeAlignmentWizard"));
}
void TEditorToolsDataModule::KyxFmtResWordsActionExecute(TObject* Sender) {
  KYX_FRAME(KyxFmtResWordsAction);
  KYX_EDITOR->RunWizard(QStringLiteral("TFormatReservedWordsWizard"));
}
void TEditorToolsDataModule::KyxExpandTabsActionExecute(TObject* Sender) {
  KYX_FRAME(KyxExpandTabsAction);
  KYX_EDITOR->RunWizard(QStringLiteral("TExpandTabsWizard"));
}
void TEditorToolsDataModule::KyxOptimalFillTabsActionExecute(TObject* Sender) {
  KYX_FRAME(KyxOptimalFillTabsAction);
  KYX_EDITOR->RunWizard(QStringLiteral("TOptimalFillTabsWizard"));
}
void TEditorToolsDataModule::KyxWhiteSpaceWizardActionExecute(TObject* Sender) {
  KYX_FRAME(KyxWhiteSpaceWizardAction);
  KYX_EDITOR->RunWizard(QStringLiteral("TTrimWhiteSpaceWizard"));
}
void TEditorToolsDataModule::KyxCodeToStringWizardActionExecute(TObject* Sender) {
  KYX_FRAME(KyxCodeToStringWizardAction);
  KYX_EDITOR->RunWizard(QStringLiteral("TCodeToStringWizard"));
}
void TEditorToolsDataModule::KyxPopupmenuActionExecute(TObject* Sender) {
  KYX_FRAME(KyxPopupmenuAction);
  bool Found = false;
  // Does not ask whether the editor has the focus and ignores the sender, unlike the global
  // history menu: it is the text cursor if it can be found, else the mouse.
  QPoint Pos = EditorCursorScreenPos(Found);
  if (!Found) Pos = QCursor::pos();
  ShowPopup(GetKyxPopupMenu(), Pos);
}
void TEditorToolsDataModule::KyxPropertiesActionExecute(TObject* Sender) {
  KYX_FRAME(KyxPropertiesAction);
  // Goes through the options registry and not a module editor, so it raises no error for a missing
  // link.
  EnvOptionsRegistry().Execute(QString());
}

#undef KYX_FRAME
#undef KYX_EDITOR
#undef KYX_CLASS_EDITOR
#undef KYX_REFACTORING_EDITOR
#undef KYX_PASCAL_EDITOR

}  // namespace kyx
