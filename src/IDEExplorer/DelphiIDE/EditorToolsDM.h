// The editor tool commands: one action list with the add-in's 98 editor commands, their
// handlers, the common frame every handler passes through (a check that may refuse the command
// and the count in the usage log), and the rules that enable the commands from the code item
// under the editor cursor. Keys, menus and tool bars all share these actions and key on their
// names, captions, tags and images.
//
// Each handler reaches the unit of the active editor through the top-module tracker's module
// link and runs one operation of its module editor (or of the editor seen as class,
// refactoring or Pascal editor), of the source indexer, or of a later subsystem.
#pragma once

#include "Engine/Classifiers.h"
#include "World/DataTyp.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TCurrentEntityObserver;
class TEditorInterface;
class TKyxModuleLink;
class TTopModuleObserver;
struct TCurrentEntityInfo;

// The editor commands in the order of the action list.
#define KYX_EDITOR_TOOL_ACTIONS(X) \
  X(ShowJarnexExplorerAction) \
  X(SyncJarnexExplorerAction) \
  X(KyxMemberSearchBarAction) \
  X(KyxModuleSearchAction) \
  X(KyxSourceIndexerAction) \
  X(KyxShowSourceIndexerAction) \
  X(KyxFindInFileAction) \
  X(KyxNextIndexerMatchAction) \
  X(KyxPrevIndexerMatchAction) \
  X(KyxAddClassAction) \
  X(KyxAddInterfaceAction) \
  X(KyxAddStructAction) \
  X(KyxAddDescendantAction) \
  X(KyxAddFieldAction) \
  X(KyxAddMethodAction) \
  X(KyxAddPropertyAction) \
  X(KyxAddIndexerAction) \
  X(KyxAddEventAction) \
  X(KyxAddOperatorsAction) \
  X(KyxAddProcedureAction) \
  X(KyxAddDelegateAction) \
  X(KyxDelegateFromMethodAction) \
  X(KyxAddLocalVarAction) \
  X(KyxAddExplainingVarAction) \
  X(KyxAddParamAction) \
  X(KyxCutEntityAction) \
  X(KyxCopyEntityAction) \
  X(KyxPasteEntityAction) \
  X(KyxPastePrototypeAction) \
  X(KyxSelectCutAction) \
  X(KyxSelectCopyAction) \
  X(KyxSelectPasteAction) \
  X(KyxEditEntityAction) \
  X(KyxDeleteEntityAction) \
  X(KyxUndoLastAction) \
  X(KyxNavigateUpAction) \
  X(KyxNavigateDownAction) \
  X(KyxPreviousEntityAction) \
  X(KyxNextEntityAction) \
  X(KyxMoveUpAction) \
  X(KyxMoveDownAction) \
  X(KyxMoveSelectionUpAction) \
  X(KyxMoveSelectionDownAction) \
  X(KyxFindIdentNextAction) \
  X(KyxFindIdentPrevAction) \
  X(KyxCustomIdentSearchAction) \
  X(KyxRelatedClassesAction) \
  X(KyxToggleFavoriteAction) \
  X(KyxAddToHistoryAction) \
  X(KyxGlobalHistoryAction) \
  X(KyxHistoryBackAction) \
  X(KyxBackToEditPositionAction) \
  X(KyxEmbraceWithTemplateAction) \
  X(KyxTryFinallyWizardAction) \
  X(KyxDefaultBlockWizardAction) \
  X(KyxMultiLineSurroundAction) \
  X(KyxSurroundWidthParenthesesAction) \
  X(KyxSyncDeclImplAction) \
  X(KyxExtractMethodAction) \
  X(KyxExtractPropertyAction) \
  X(KyxApplyClassTemplateAction) \
  X(KyxRenameLocalAction) \
  X(KyxRenameParamAction) \
  X(KyxConvertToFieldAction) \
  X(KyxConvertToMethodAction) \
  X(KyxConvertToPropertyAction) \
  X(KyxConvertConstAction) \
  X(KyxDefaultSortClassAction) \
  X(KyxDefaultSortMembersAction) \
  X(KyxDefaultSortAllClassesAction) \
  X(KyxRearrangeMembersAction) \
  X(KyxSortImplementationLikeInterfaceAction) \
  X(KyxNormalizeLocalsAction) \
  X(KyxNormalizeLocalsModuleAction) \
  X(KyxNormalizeUsesAction) \
  X(KyxNormalizeUsesAlternateAction) \
  X(KyxSortTextAction) \
  X(KyxUseUnitAction) \
  X(KyxOpenUnitAction) \
  X(KyxLocateTypeAction) \
  X(KyxAttributesWizardAction) \
  X(KyxCreationalWizardAction) \
  X(KyxShowEventHandlersAction) \
  X(KyxImportAssemblyAction) \
  X(KyxCommentEntityAction) \
  X(KyxCommentSelectionAction) \
  X(KyxSelectMethodBodyAction) \
  X(KyxReverseAssignmentAction) \
  X(KyxDuplicateLinesAction) \
  X(KyxReverseLinesAction) \
  X(KyxCodeAlignmentAction) \
  X(KyxFmtResWordsAction) \
  X(KyxExpandTabsAction) \
  X(KyxOptimalFillTabsAction) \
  X(KyxWhiteSpaceWizardAction) \
  X(KyxCodeToStringWizardAction) \
  X(KyxPopupmenuAction) \
  X(KyxPropertiesAction)

// One command as designed: name, caption, tag, image number and design-time hint.
struct TKyxActionDef {
  QStringView Name;
  QStringView Caption;
  int Tag;
  int ImageIndex;
  QStringView Hint;
};

// A new action of category "Kyx" in List as designed. An action whose hint is only "@" gets
// caption, image and hint from the shared command table later (InitializeKyxActionDef).
TAction* CreateKyxActionFromDef(TActionList* List, const TKyxActionDef& Def);
// Applies the shared command table to Action when its design-time hint is "@".
void InitializeKyxActionDef(TAction* Action, const TKyxActionDef& Def);

class TEditorToolsDataModule : public QObject, public TObject {
  Q_OBJECT
public:
  // Constructs without side effects; Init does the start-up.
  explicit TEditorToolsDataModule(QObject* AOwner = nullptr);
  ~TEditorToolsDataModule() override;

  // Constructs and initialises; when the start-up raises, the module is freed and the
  // exception goes on.
  static std::unique_ptr<TEditorToolsDataModule> Create(QObject* AOwner = nullptr);

  // The start-up: sets the global, registers the menu caption service, initialises the
  // actions, defines their usage operations and creates both observers.
  void Init();

  TActionList* KyxActions = nullptr;
#define KYX_DECLARE_ACTION(Name) TAction* Name = nullptr;
  KYX_EDITOR_TOOL_ACTIONS(KYX_DECLARE_ACTION)
#undef KYX_DECLARE_ACTION

  // The action of that name; nullptr when the list has none.
  TAction* FindAction(const QString& Name) const;

  // The common frame: False when the command must not run; otherwise counts one use of
  // Action (when given) under the current language.
  bool CanExecuteCommand(TObject* Sender, TCustomAction* Action);

  TKyxModuleLink* GetModuleLink() const;
  TEditorInterface* GetEditorInterface() const;

  void DefinePascalAction(TCustomAction* Action);
  bool IsPascalAction(const TCustomAction* Action) const;
  const std::vector<TCustomAction*>& PascalActions() const { return FPascalActions; }

  TClassifierKind* CurrentClassifier() const { return FCurrentClassifier; }
  bool DefaultClassifier() const { return FDefaultClassifier; }

  // Applies the enabling rules for the entity at the cursor.
  void CurrentEntityChange(TObject* Sender, const TCurrentEntityInfo& Info);
  // Shows the Pascal-only actions exactly for Pascal; renames the record command.
  virtual void TopModuleObserverLanguageChanged(TObject* Sender);
  // Enables the undo command while the link's synchroniser can undo.
  void UpdateUndoState();
  // The action list's update: the undo state.
  void KyxActionsUpdate();

  QMenu* GetGlobalHistoryPopup();
  QMenu* GetKyxPopupMenu();

  // The callback of the related-classes pop-up: opens the module when it is another one and
  // scrolls the editor to the type.
  void NavigateToRelatedClass(const QString& ModuleName, const QString& RefTypeName, TCodeItemKind Kind);

  TCurrentEntityObserver* EntityObserver() const { return FEntityObserver.get(); }
  TTopModuleObserver* TopModuleObserver() const { return FTopModuleObserver.get(); }

  // Shows a pop-up menu at a screen point; tests replace it to see the menu and the point.
  using TPopupShowProc = std::function<void(QMenu* Menu, const QPoint& ScreenPos)>;
  static TPopupShowProc& PopupShowProc();

#define KYX_DECLARE_HANDLER(Name) void Name##Execute(TObject* Sender);
  KYX_EDITOR_TOOL_ACTIONS(KYX_DECLARE_HANDLER)
#undef KYX_DECLARE_HANDLER

protected:
  virtual QMenu* CreateGlobalHistoryPopup();
  virtual QMenu* CreateKyxPopupMenu();
  virtual void DoImportAssembly();
  // The base answers True.
  virtual bool IsCommandExecutable(TObject* Sender);
  virtual void WireTopModuleObserver();
  virtual void InitializeActions();

private:
  void CreateActions();
  void WireHandlers();
  void ApplyClassifier(TClassifierKind* Classifier, TSourceLanguageKind Language);
  void ApplyItemKind(TCodeItemKind K, TSourceLanguageKind Language);
  void ShowPopup(QMenu* Menu, const QPoint& ScreenPos);
  QPoint EditorCursorScreenPos(bool& Found) const;
  void RunRearrange(bool Dialog);
  void RunExtract(bool Method);

  TClassifierKind* FCurrentClassifier = nullptr;
  bool FDefaultClassifier = true;
  bool FDestroying = false;
  std::vector<TCustomAction*> FPascalActions;
  std::unique_ptr<TCurrentEntityObserver> FEntityObserver;
  std::unique_ptr<TTopModuleObserver> FTopModuleObserver;
  QPointer<QMenu> FGlobalHistoryPopup;
  QPointer<QMenu> FKyxPopupMenu;
  bool FMenuCaptionServiceRegistered = false;
  int FMenuCaptionServiceIndex = -1;
};

// The live instance; nullptr when there is none.
TEditorToolsDataModule* EditorToolsDataModule();

}  // namespace kyx
