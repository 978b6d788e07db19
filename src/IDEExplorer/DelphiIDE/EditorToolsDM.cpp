/*
 * Builds the editor command set from a constant table and keeps its enabled and visible states in
 * step with the editor. Init creates one action per table row, wires it to its Execute method,
 * publishes the module through a global pointer and attaches two observers. The entity observer
 * leads to CurrentEntityChange, which sets enabled states first from the surrounding classifier
 * and then from the item kind. The top module observer controls the visibility of Pascal commands.
 * The rest supplies command logging, two lazily made pop-up menus, cursor positioning and
 * navigation to related types.
 */
#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"

#include "Common/Kyx.ImagesConst.h"
#include "Editing/DisplCache.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/KyxHistories.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/EditorToolbarBuilders.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Menus.h"
#include "ToolsApi/KyxMenuServices.h"
#include "ToolsApi/KyxServices.h"
#include "ToolsApi/SourceIndexerServices.h"
#include "ToolsApi/UsageLogger.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QCursor>
#include <QWidget>

namespace kyx {

namespace {

// Set in Init rather than in the constructor, so EditorToolsDataModule() returns null until Init
// has reached that step, and null again after the registered module is destroyed.
TEditorToolsDataModule* GEditorToolsDataModule = nullptr;

// Rows must stand in the same order as the names in KYX_EDITOR_TOOL_ACTIONS, because CreateActions
// pairs them purely by position. A new command therefore needs a row and a macro entry at the same
// place, plus a method named after it with Execute appended. The first column becomes the object
// name that FindAction searches for. A hint consisting of "@" alone is a marker that sends the
// image index through InitializeKyxAction; a longer hint that merely starts with "@" does not
// match it.
constexpr TKyxActionDef EditorToolActionDefs[] = {
    {u"ShowJarnexExplorerAction", u"Corvane Quillion", 100, 0, u"Show Corvane Quillion"},
    {u"SyncJarnexExplorerAction", u"Locate Editor Position", 100, 1, u"@"},
    {u"KyxMemberSearchBarAction", u"Member Search Bar", 150, 58, u"@Member Search Bar|Focus Explorer Member Search bar \\N\\Lwitthout starting Module Search Mode."},
    {u"KyxModuleSearchAction", u"Module Search", 150, 58, u"@Module Search|Focus Explorer Member Search bar and start Module Search Mode."},
    {u"KyxSourceIndexerAction", u"Search Identifier", 200, 59, u"@"},
    {u"KyxShowSourceIndexerAction", u"Show Source Indexer", 200, 59, u"@Show Source Indexer|Show the Source Indexer window without\\N\\Lsearching for the current identifier"},
    {u"KyxFindInFileAction", u"Search in File", 200, 60, u"@"},
    {u"KyxNextIndexerMatchAction", u"Next Indexer Match", 210, -1, u"@Next Indexer Match|Scrolls the editor to the next Source Indexer search match"},
    {u"KyxPrevIndexerMatchAction", u"Previous Indexer Match", 200, -1, u"@Previous Indexer Match|Scrolls the editor to the previous Source Indexer search match"},
    {u"KyxAddClassAction", u"Add Class", 300, 2, u"@Add Class|Add Class to module"},
    {u"KyxAddInterfaceAction", u"Add Interface", 300, 3, u"@Add Interface|Add Interface to module"},
    {u"KyxAddStructAction", u"Add Record", 300, 4, u"@Add Record|Add Record to module"},
    {u"KyxAddDescendantAction", u"Add Descendant", 300, 5, u"@Add Descendant|Add Descendant to module"},
    {u"KyxAddFieldAction", u"Add Field", 310, 7, u"@Add Field|Add Field to class at editor position"},
    {u"KyxAddMethodAction", u"Add Method", 300, 8, u"@Add Method|Add Method to class at editor position"},
    {u"KyxAddPropertyAction", u"Add Property", 300, 9, u"@"},
    {u"KyxAddIndexerAction", u"Add Indexer", 300, 10, u"@"},
    {u"KyxAddEventAction", u"Add Event", 300, 11, u"@"},
    {u"KyxAddOperatorsAction", u"Add Operators", 300, 12, u"@"},
    {u"KyxAddProcedureAction", u"Add Procedure", 300, 16, u"@Add Procedure|Add Procedure to module."},
    {u"KyxAddDelegateAction", u"Add Delegate", 350, 14, u"@"},
    {u"KyxDelegateFromMethodAction", u"Delegate from Method", 300, 15, u"@"},
    {u"KyxAddLocalVarAction", u"Add Local Var...", 360, 18, u"@Add Local Var...|Add a local variable using the current identifier and line as context."},
    {u"KyxAddExplainingVarAction", u"Add Explaining Var...", 300, 19, u"@Add Explaining Var...|Add a local variable and replaces the selected text with the variable.\\N\\L\\N\\LUsed to make complex expressions more readable."},
    {u"KyxAddParamAction", u"Add Parameter", 300, 20, u"@Add Parameter|Add a parameter using the current identifier and line as context"},
    {u"KyxCutEntityAction", u"Cut Entity", 400, 29, u"@Cut Entity|Cut Entity at editor position"},
    {u"KyxCopyEntityAction", u"Copy Entity", 400, 30, u"@Copy Entity|Copy Entity at editor position"},
    {u"KyxPasteEntityAction", u"Paste Entity", 400, 31, u"@Paste Entity|Paste Entity to class at editor position"},
    {u"KyxPastePrototypeAction", u"Paste Prototype", 400, 32, u"@"},
    {u"KyxSelectCutAction", u"Select Token and Cut", 410, -1, u"@Select Token and Cut|Selects the word at cursor if nothing is selected."},
    {u"KyxSelectCopyAction", u"Select Token and Copy", 400, -1, u"@Select Token and Copy|Selects the word at cursor if nothing is selected."},
    {u"KyxSelectPasteAction", u"Select Token and Paste", 400, -1, u"@Select Token and Paste|Selects the word at cursor if nothing is selected."},
    {u"KyxEditEntityAction", u"Edit Entity...", 0, 21, u"@Edit Entity|Edit Entity at editor position.\\N\\LInvokes Property and Method completion\\N\\Lfor incomplete properties and methods."},
    {u"KyxDeleteEntityAction", u"Delete Entity...", 0, 22, u"@Delete|Delete Entity at editor position"},
    {u"KyxUndoLastAction", u"Undo last operation", 0, 66, u"@"},
    {u"KyxNavigateUpAction", u"Navigate Up", 500, -1, u"@Navigate Up|Extended navigation includes:\\N\\L+ property navigation: cycle through accessors\\N\\L+ constructor/destructor navigation\\N\\L+ overloaded method navigation\\N\\L+ uses clause navigation\\N\\L+ module section navigation"},
    {u"KyxNavigateDownAction", u"Navigate Down", 500, -1, u"@Navigate Down|Extended navigation includes:\\N\\L+ property navigation: cycle through accessors\\N\\L+ constructor/destructor navigation\\N\\L+ overloaded method navigation\\N\\L+ uses clause navigation\\N\\L+ module section navigation"},
    {u"KyxPreviousEntityAction", u"Previous Entity", 510, 50, u"@Previous Entity|Scrolls to entity before this entity"},
    {u"KyxNextEntityAction", u"Next Entity", 500, 51, u"@Next Entity|Scrolls to entity after this entity"},
    {u"KyxMoveUpAction", u"Move Entity Up", 520, 53, u"@"},
    {u"KyxMoveDownAction", u"Move Entity Down", 500, 54, u"@"},
    {u"KyxMoveSelectionUpAction", u"Move selection up", 530, -1, u"@Move selection up|Moves the selected lines up one line."},
    {u"KyxMoveSelectionDownAction", u"Move selection down", 500, -1, u"@Move selection down|Moves the selected lines down one line."},
    {u"KyxFindIdentNextAction", u"Find next occurence", 540, 56, u"@Find next occurence|Scrolls the editor to the next occurence of the identifier at cursor position.\\N\\L\\N\\LCheck Properties | Searching for search and feedback style options."},
    {u"KyxFindIdentPrevAction", u"Find previous occurence", 500, 55, u"@Find previous occurence|Scrolls the editor to the previous occurence of the identifier at cursor position.\\N\\L\\N\\LCheck Properties | Searching for search and feedback style options."},
    {u"KyxCustomIdentSearchAction", u"Custom identifier search", 500, 57, u"@Custom identifier search|Invokes Find next / previous, with a custom search string\\N\\Lrather than picking up the word at cursor position."},
    {u"KyxRelatedClassesAction", u"Show Related Classes", 550, 109, u"@"},
    {u"KyxToggleFavoriteAction", u"Toggle Favorite", 570, 65, u"@"},
    {u"KyxAddToHistoryAction", u"Add to History", 500, 63, u"@"},
    {u"KyxGlobalHistoryAction", u"History", 500, 62, u"@"},
    {u"KyxHistoryBackAction", u"Go to previous History Entry", 500, 64, u"@Go to previous History Entry|Adds current entity to the history and then navigates to the previous entry. \\N\\LThis can for example be used to toggle between two methods."},
    {u"KyxBackToEditPositionAction", u"Back to Editing Position", 500, 67, u"@"},
    {u"KyxEmbraceWithTemplateAction", u"Surround With Template", 600, 68, u"@Surround With Template|Surround text or lines with dual template.\\N\\L\\N\\LTo create / edit templates, use the \\N\\LEdit Templates from the template popup menu."},
    {u"KyxTryFinallyWizardAction", u"try..finally Wizard", 600, 69, u"@try..finally Wizard|The try..finally wizard inserts a try .. finally\" statement plus the \\N\\Lcode for the finally block, based on preceding code.\\N\\L\\N\\LCheck Properties | [Language] | Editing to configure this wizard."},
    {u"KyxDefaultBlockWizardAction", u"Surround with Default Block", 600, 70, u"@Surround with Default Block|Encloses the selection or line with a begin/end or { } block. \\N\\LIndention and ; usage is smart and derived from the code \\N\\Lpreceding the selection."},
    {u"KyxMultiLineSurroundAction", u"Multi line surround wizard...", 600, 105, u"@Multi Line surround wizard|Lets you enter prefix and suffix texts that will be\\N\\Linserted at the beginning and end of each selected line.\\N\\L\\N\\LCommonly used when working with SQL or XML\\N\\Lformatted text."},
    {u"KyxSurroundWidthParenthesesAction", u"Surround with Parentheses", 600, 80, u"@Surround with Parentheses|Inserts the selection with ( ). \\N\\LIf nothing is selected, it tries to be smart."},
    {u"KyxSyncDeclImplAction", u"Sync Declaration/Implementation", 0, 33, u"@Sync Declaration/Implementation|Updates the \"other\" method and procedure header based on \\N\\Lchanges made to the header on current position.\\N\\L\\N\\LSynchronizes method type (procedure | function), return type,\\N\\Land parameter list."},
    {u"KyxExtractMethodAction", u"Extract Method...", 0, 34, u"@Extract Method|Creates a new method based on the selected text."},
    {u"KyxExtractPropertyAction", u"Extract Property", 0, 35, u"@Extract Property|Creates a new Property with a read / getter method based on the selected text."},
    {u"KyxApplyClassTemplateAction", u"Apply Class Template", 0, 49, u"@"},
    {u"KyxRenameLocalAction", u"Rename in Scope...", 0, 25, u"@Rename in Scope|Rename Identifier at cursor within a definable scope\\N\\Lsuch as: method, class, module. Also handles \\N\\Lrenaming local variables and parameters."},
    {u"KyxRenameParamAction", u"Parameter Wizard...", 0, 36, u"@"},
    {u"KyxConvertToFieldAction", u"Convert to Field", 700, 46, u"@Convert to Field|Convert method or property to field.\\N\\L\\N\\LNote: should be invoked on declaration of entity."},
    {u"KyxConvertToMethodAction", u"Convert to Method", 700, 47, u"@Convert to Method|Convert field or property to method.\\N\\L\\N\\LNote: should be invoked on declaration of entity."},
    {u"KyxConvertToPropertyAction", u"Convert to Property", 700, 48, u"@Convert to Property|Convert field or method to property.\\N\\L\\N\\LNote: should be invoked on declaration of entity.\\N\\L\\N\\LConvert Field to Property offeres additonal options such as\\N\\Lcreating a read-write or read-only property."},
    {u"KyxConvertConstAction", u"Convert to const", 720, 45, u"@"},
    {u"KyxDefaultSortClassAction", u"Default sort class", 800, 71, u"@"},
    {u"KyxDefaultSortMembersAction", u"Default Sort selected Members", 800, 71, u"@Default Sort selected Members|Sorts selected Members (in code) according\\N\\Lto the default scheme. C# only."},
    {u"KyxDefaultSortAllClassesAction", u"Default Sort All Classes", 800, -1, u"@Default Sort All Classes|Sorts all classes (and interfaces) in the module\\N\\Laccording to the default sorting scheme."},
    {u"KyxRearrangeMembersAction", u"Rearrange Members...", 800, 72, u"@"},
    {u"KyxSortImplementationLikeInterfaceAction", u"Order implementations like interface", 800, -2, u"@"},
    {u"KyxNormalizeLocalsAction", u"Normalize local vars", 810, 103, u"@"},
    {u"KyxNormalizeLocalsModuleAction", u"Normalize local vars in module", 800, 104, u"@"},
    {u"KyxNormalizeUsesAction", u"Format Uses Clause", 820, 107, u"@"},
    {u"KyxNormalizeUsesAlternateAction", u"Format Uses - Alternate", 800, -3, u"@"},
    {u"KyxSortTextAction", u"Sort text", 830, 73, u"@Sort text|Sort the selected lines as plain text"},
    {u"KyxUseUnitAction", u"Use...", 900, 37, u"@Use unit...|Adds (multiple) units to an uses clause.\\N\\LThe cursor position presets the default clause\\N\\L(interface | implementation)"},
    {u"KyxOpenUnitAction", u"Open Unit...", 900, 38, u"@Open Unit...|Opens unit(s) or include file(s)"},
    {u"KyxLocateTypeAction", u"Locate Type", 900, 112, u"@Locate type|Open unit containg type"},
    {u"KyxAttributesWizardAction", u"Insert Attributes...", 920, 75, u"@"},
    {u"KyxCreationalWizardAction", u"Creational Wizard...", 900, 74, u"@"},
    {u"KyxShowEventHandlersAction", u"Event handler view", 900, 61, u"@"},
    {u"KyxImportAssemblyAction", u"Extract Class definitions from Assembly", 900, 91, u"@Extract Classes from Assembly|Extracts Class definitions from a .NET Assembly\\N\\Land creates a source file."},
    {u"KyxCommentEntityAction", u"Comment Member(s)", 1000, 76, u"@"},
    {u"KyxCommentSelectionAction", u"Toggle Comment Selection", 1000, 77, u"@Toggle Comment Selection|Toggles the selection or current line.\\N\\LCode is commented with //-style comments.\\N\\LOptionally a marker text is inserted before the first commented line.\\N\\LCheck Properties | [Language] | Editing"},
    {u"KyxSelectMethodBodyAction", u"Select Method Body", 1020, -1, u"@Select method body|Selects the method implementation block."},
    {u"KyxReverseAssignmentAction", u"Reverse Assignment", 1000, 79, u"@Reverse Assignment|Reverses an assignment statement. \\N\\LMultiple statements may be selected and reversed at once."},
    {u"KyxDuplicateLinesAction", u"Duplicate Lines", 1000, 78, u"@Duplicate Lines|Duplicates the selected lines or current line if nothing is selected."},
    {u"KyxReverseLinesAction", u"Reverse Lines", 1000, -1, u"@Reverse Lines|Reverses the selected lines (first becomes last etc)."},
    {u"KyxCodeAlignmentAction", u"Align Code", 1000, 108, u"@Align Code|Align multiple selected lines on tokens like\\N\\L: = + - read write\\N\\LCommonly used to align fields and constants on colon or equals,\\N\\Lproperties on read write etc."},
    {u"KyxFmtResWordsAction", u"Format Reserved Words", 1040, -1, u"@Format Reserved Words|Formats all reserved words in the current \\N\\Lsource file. Key word case styles is optional.\\N\\LUsed to clean up 3rd party source files."},
    {u"KyxExpandTabsAction", u"Untabify", 1000, -1, u"@Untabify|Expands all leading tabs with spaces\\N\\Laccording to [Language] | Editing\\N\\L\\N\\LImplicitly normalizes CR LF sequences."},
    {u"KyxOptimalFillTabsAction", u"Tabify", 1000, -1, u"@Tabify|Converts all leading spaces and tabs into \\N\\Lleading tabs according to [Language] | Editing\\N\\L\\N\\LImplicitly normalizes CR LF sequences."},
    {u"KyxWhiteSpaceWizardAction", u"Trim white space", 1000, -1, u"@Trim white space|Right trims all lines and removes all trailing \\N\\Lempty lines.\\N\\L\\N\\LImplicitly normalizes CR LF sequences."},
    {u"KyxCodeToStringWizardAction", u"Convert Code To String", 1000, -1, u"@Convert Code To String|Converts the selection to \\N\\La source string literal."},
    {u"KyxPopupmenuAction", u"Kyx Popup Menu", 95, -1, u"@Kyx Popup Menu|Invokes a popup menu with all Kyx commands."},
    {u"KyxPropertiesAction", u"Properties...", 0, 23, u"@Properties...|Here you find the 100ths of options that let you\\N\\Ladjust Kyx to your preferences and working style."},
};

// Group name under which Init registers the whole action list with the usage logger.
constexpr QStringView UsageGroupEditor = u"Editor";

// Covers a method both as declaration (ckMethod) and as implementation (ckMethodImpl), so routine
// commands work from either place. ApplyItemKind uses a narrower test for commands that need a
// body.
bool IsRoutineKind(TCodeItemKind K) { return K == ckProcedure || K == ckMethod || K == ckMethodImpl; }

}  // namespace

// Callers must allow for null, since the pointer is valid just between Init and the destructor of
// the registered module.
TEditorToolsDataModule* EditorToolsDataModule() { return GEditorToolsDataModule; }

// First half of setting up an action; InitializeKyxActionDef does the second half once the menu
// caption service is registered. The object name set here is the lookup key that links the two
// passes.
TAction* CreateKyxActionFromDef(TActionList* List, const TKyxActionDef& Def) {
  auto* Action = new TAction(List);
  Action->setObjectName(Def.Name.toString());
  Action->SetCategory(QStringLiteral("Kyx"));
  Action->SetCaption(Def.Caption.toString());
  Action->SetTag(Def.Tag);
  Action->SetHint(Def.Hint.toString());
  // Rows with the bare "@" hint get their image later. For example, KyxCutEntityAction receives
  // image 29 here, while KyxAddPropertyAction is skipped and has its 9 passed to
  // InitializeKyxAction.
  if (Def.Hint != u"@") Action->SetImageIndex(Def.ImageIndex);
  return Action;
}

// Complements the image test in CreateKyxActionFromDef: a row is handled by exactly one of the
// two, so an explicit hint and image set at creation are left alone here.
void InitializeKyxActionDef(TAction* Action, const TKyxActionDef& Def) {
  if (Def.Hint == u"@") InitializeKyxAction(Action, Def.ImageIndex);
}

// Leaves the actions and observers uncreated. Use Create, or call Init afterwards, before relying
// on any command.
TEditorToolsDataModule::TEditorToolsDataModule(QObject* AOwner) : QObject(AOwner) {}

// Takes things down in dependency order: callbacks first, then the list of borrowed action
// pointers, then the global, and finally the menus. The action list itself is not deleted here, as
// it was constructed with this module as its owner.
TEditorToolsDataModule::~TEditorToolsDataModule() {
  // Must come before the observers are released, so that a language change reported during
  // teardown returns at once instead of touching actions.
  FDestroying = true;
  // Both observers hold lambdas that capture this module, so they have to go while its members
  // still exist.
  FEntityObserver.reset();
  FTopModuleObserver.reset();
  FPascalActions.clear();
  // The comparison protects a module that was initialised later and took over the global:
  // destroying the older one then leaves the newer registration in place.
  if (GEditorToolsDataModule == this) GEditorToolsDataModule = nullptr;
  // The history entries belong to the pop-up's parent (the edit window it was made for): they
  // go with the pop-up, not with the edit window.
  if (FGlobalHistoryPopup) TMenuHistoryBuilder(FGlobalHistoryPopup).Clear();
  // Both menus are created without a Qt parent, so no parent would free them. If a menu was never
  // requested the pointer is null and delete does nothing.
  delete FGlobalHistoryPopup.data();
  delete FKyxPopupMenu.data();
}

// Two-step construction: the object is complete before Init hands out pointers to it through the
// global, the handlers and the observers. The caller receives the owning pointer.
std::unique_ptr<TEditorToolsDataModule> TEditorToolsDataModule::Create(QObject* AOwner) {
  auto Module = std::make_unique<TEditorToolsDataModule>(AOwner);
  Module->Init();
  return Module;
}

// Fills the action fields by expanding the macro into one assignment per command, each taking the
// next table row.
void TEditorToolsDataModule::CreateActions() {
  KyxActions = new TActionList(this);
  KyxActions->setObjectName(QStringLiteral("KyxActions"));
  std::size_t Index = 0;
  // Index is captured by reference and advances with each call, so the first macro name gets row
  // 0, the second row 1, and so on. The assertion below compares the totals, not the names, so two
  // swapped rows would pass it and leave two fields holding each other's action.
  auto Make = [this, &Index]() { return CreateKyxActionFromDef(KyxActions, EditorToolActionDefs[Index++]); };
#define KYX_MAKE_ACTION(Name) Name = Make();
  KYX_EDITOR_TOOL_ACTIONS(KYX_MAKE_ACTION)
#undef KYX_MAKE_ACTION
  KYX_ASSERT(Index == std::size(EditorToolActionDefs), "editor tool action table");
  // Function key codes are consecutive, so VK_F1 + 7 is F8 and the shortcut is Ctrl+Alt+F8. It is
  // set in code because the table has no shortcut column.
  KyxNextIndexerMatchAction->SetShortCut(ShortCut(VK_F1 + 7, TShiftState{ssCtrl, ssAlt}));
}

// Needs the fields filled by CreateActions, since it dereferences each of them. The macro pastes
// the names together, so KyxCutEntityAction calls KyxCutEntityActionExecute; a missing method
// shows up as a compile error.
void TEditorToolsDataModule::WireHandlers() {
#define KYX_WIRE_HANDLER(Name) Name->OnExecute = [this](TObject* Sender) { Name##Execute(Sender); };
  KYX_EDITOR_TOOL_ACTIONS(KYX_WIRE_HANDLER)
#undef KYX_WIRE_HANDLER
}

// The sequence matters. Actions must exist before they are wired, looked up by name or registered
// for logging, and the observers come last so that their callbacks find finished actions and a
// valid classifier state.
void TEditorToolsDataModule::Init() {
  CreateActions();
  WireHandlers();
  // The update event arrives with the action being refreshed. Undo availability can change without
  // the current entity changing, so it is polled here; the other actions are filtered out and keep
  // the state set by the observers. The bool argument is left as received.
  KyxActions->OnUpdate = [this](TCustomAction* Action, bool&) {
    if (Action == KyxUndoLastAction) KyxActionsUpdate();
  };
  // 1. the global, the initial classifier, the Pascal action list
  GEditorToolsDataModule = this;
  // Starts from the default language's classifier for "no item", or null when there is no default
  // language. ApplyItemKind treats null as accepting no children.
  FCurrentClassifier = DefaultLanguage ? DefaultLanguage->ClassifierKind(ckNone) : nullptr;
  // Marks the starting classifier as not yet applied to the actions. Without it, a first
  // notification carrying that same classifier would compare equal in CurrentEntityChange and
  // ApplyClassifier would be skipped.
  FDefaultClassifier = true;
  FPascalActions.clear();
  // 2. the menu captions for the command menus
  if (TKyxToolServices* Services = KyxToolServices())
    Services->AddService(std::make_shared<TKyxMenuCaptionServices>());
  // 3. captions, images and hints; the Pascal-only commands
  InitializeActions();
  // 4. one usage operation per command
  if (TUsageLogger* Logger = UsageLogger()) Logger->DefineActions(UsageGroupEditor.toString(), KyxActions);
  // 5. the observers
  FTopModuleObserver = std::make_unique<TTopModuleObserver>();
  // Requires the observer created on the line before, as it assigns a callback through that
  // pointer.
  WireTopModuleObserver();
  FEntityObserver = std::make_unique<TCurrentEntityObserver>();
  FEntityObserver->OnChange = [this](TObject* Sender, const TCurrentEntityInfo& Info) {
    CurrentEntityChange(Sender, Info);
  };
}

// Second pass over the table, matching rows to actions by object name rather than by position. It
// then registers the commands whose visibility follows the top module's language; their visibility
// changes when the observer next reports a language, not here.
void TEditorToolsDataModule::InitializeActions() {
  for (const TKyxActionDef& Def : EditorToolActionDefs) InitializeKyxActionDef(FindAction(Def.Name.toString()), Def);
  for (TCustomAction* Action :
       {KyxSyncDeclImplAction, KyxPastePrototypeAction, KyxAddOperatorsAction, KyxAddProcedureAction,
        KyxNormalizeLocalsAction, KyxNormalizeLocalsModuleAction, KyxNormalizeUsesAction,
        KyxNormalizeUsesAlternateAction})
    DefinePascalAction(Action);
}

// Linear search with an exact, case-sensitive name match. Returns null before the list exists, for
// an unknown name, and when the match is not a TAction, because the cast then fails.
TAction* TEditorToolsDataModule::FindAction(const QString& Name) const {
  if (!KyxActions) return nullptr;
  for (int I = 0; I < KyxActions->ActionCount(); ++I) {
    TCustomAction* Action = KyxActions->Actions(I);
    if (Action->objectName() == Name) return qobject_cast<TAction*>(Action);
  }
  // Reached when the list holds no action of that name.
  return nullptr;
}

// Kept apart from the creation of the observer, which must already exist when this runs.
void TEditorToolsDataModule::WireTopModuleObserver() {
  FTopModuleObserver->OnLanguageChange = [this](TObject* Sender) { TopModuleObserverLanguageChanged(Sender); };
}

// Gate consulted by CanExecuteCommand before anything is logged. This implementation accepts every
// sender.
bool TEditorToolsDataModule::IsCommandExecutable(TObject*) { return true; }

// Combines the permission check with usage logging, so call it once per actual execution: calling
// it merely to query availability would add a usage entry. A null action is allowed and skips the
// logging, and a missing logger does not block the command.
bool TEditorToolsDataModule::CanExecuteCommand(TObject* Sender, TCustomAction* Action) {
  if (!IsCommandExecutable(Sender)) return false;
  if (Action) {
    if (TUsageLogger* Logger = UsageLogger()) {
      const TTopModuleTracker* Tracker = TopModuleTracker();
      // The language is recorded with the command, and lanUndefined stands in when no module is
      // being tracked.
      Logger->LogAction(Action, Tracker ? int(Tracker->CurLanguage()) : int(lanUndefined));
    }
  }
  return true;
}

// Asks the tracker afresh on each call instead of caching, so the result follows the top module.
// Null means there is no tracker or the tracker has no link; callers have to check.
TKyxModuleLink* TEditorToolsDataModule::GetModuleLink() const {
  TTopModuleTracker* Tracker = TopModuleTracker();
  return Tracker ? Tracker->ModuleLink() : nullptr;
}

// Passes on the null from GetModuleLink, so one check by the caller covers a missing tracker, link
// or editor.
TEditorInterface* TEditorToolsDataModule::GetEditorInterface() const {
  TKyxModuleLink* Link = GetModuleLink();
  return Link ? Link->EditorInterface() : nullptr;
}

// Ignores an action that is already registered, so repeated calls leave a single entry. The list
// borrows the pointers and does not own the actions.
void TEditorToolsDataModule::DefinePascalAction(TCustomAction* Action) {
  if (!IsPascalAction(Action)) FPascalActions.push_back(Action);
}

// Compares by pointer identity, not by name.
bool TEditorToolsDataModule::IsPascalAction(const TCustomAction* Action) const {
  return std::find(FPascalActions.begin(), FPascalActions.end(), Action) != FPascalActions.end();
}

// Controls visibility, while ApplyClassifier and ApplyItemKind control the enabled state. A Pascal
// command is thus hidden for other languages whatever its enabled state is. With no tracker, the
// language counts as not Pascal and the commands are hidden.
void TEditorToolsDataModule::TopModuleObserverLanguageChanged(TObject*) {
  // Stops callbacks that arrive after the destructor has begun.
  if (FDestroying) return;
  KyxAddStructAction->SetCaption(QStringLiteral("Add Record"));
  const TTopModuleTracker* Tracker = TopModuleTracker();
  const bool Pascal = Tracker && Tracker->ResolvedLanguage() == lanPascal;
  for (TCustomAction* Action : FPascalActions) Action->SetVisible(Pascal);
}

// Enables undo when there is a module link with a synchronizer that reports an operation to undo.
// A break anywhere in that chain disables the command.
void TEditorToolsDataModule::UpdateUndoState() {
  TKyxModuleLink* Link = GetModuleLink();
  TEditSynchronizer* Sync = Link ? Link->Synchronizer() : nullptr;
  KyxUndoLastAction->SetEnabled(Sync && Sync->CanUndoLastOperation());
}

void TEditorToolsDataModule::KyxActionsUpdate() { UpdateUndoState(); }

// Turns an entity notification into two updates. The classifier, meaning what the surrounding
// container accepts, is applied when it changes; the item kind is applied on each notification
// that gets past the early returns.
void TEditorToolsDataModule::CurrentEntityChange(TObject*, const TCurrentEntityInfo& Info) {
  TCodeItemKind K = ckNone;
  TSourceLanguageKind Language = lanUndefined;
  TClassifierKind* Classifier = nullptr;
  switch (Info.State) {
    case cesUndetermined:
      // Nothing is known yet, so the actions keep their previous states instead of flickering to
      // disabled.
      return;
    case cesEntity: {
      TCodeItem* Item = Info.Item;
      // An entity state without an item is treated like the undetermined one: existing states
      // stay.
      if (!Item) return;
      // Read before the normalizing call below, so ApplyItemKind gets the kind of the reported
      // item even if that call changes which item is used.
      K = Item->Kind();
      TCodeItem* Container = nullptr;
      GetNormalizedContainerAndItem(Item, Container);
      TSourceLanguage* Lang = Item->Language();
      Language = Lang ? Lang->LanguageKind() : lanUndefined;
      // Without a language or a container the classifier stays null. The previous classifier then
      // remains in force, though ApplyItemKind still runs with the new kind.
      if (Lang && Container) Classifier = Lang->ClassifierKind(Container->Kind());
      break;
    }
    // No entity at the cursor: the item kind stays ckNone and the default language supplies the
    // classifier, so module-level commands can still be offered. Without a default language, the
    // stored classifier is kept.
    case cesNull:
      if (DefaultLanguage) {
        Language = DefaultLanguage->LanguageKind();
        Classifier = DefaultLanguage->ClassifierKind(ckNone);
      }
      break;
  }
  // Skips the work while the cursor moves between items that yield the same classifier pointer,
  // such as two methods of one class kind. The flag forces the very first application.
  if (Classifier && (Classifier != FCurrentClassifier || FDefaultClassifier)) {
    FDefaultClassifier = false;
    // Must be stored before ApplyItemKind runs, which reads the accepted children from this field
    // and not from a parameter.
    FCurrentClassifier = Classifier;
    ApplyClassifier(Classifier, Language);
  }
  ApplyItemKind(K, Language);
}

// Sets the commands that depend on the container. For example, a classifier accepting fields and
// methods but no properties enables Add Field and Add Method, and disables Add Property, Add
// Indexer and Extract Property together.
void TEditorToolsDataModule::ApplyClassifier(TClassifierKind* Classifier, TSourceLanguageKind Language) {
  const TCodeItems A = Classifier->AcceptedChildren();
  const bool Pascal = Language == lanPascal;
  const TClassKind ClassKind = Classifier->Kind();
  // A range test, so it relies on the declaration order of TClassKind: a kind inserted between
  // clClass and clRecordHelper becomes class-like automatically.
  const bool ClassLike = ClassKind >= clClass && ClassKind <= clRecordHelper;
  KyxAddFieldAction->SetEnabled(A.Contains(ckField));
  KyxAddMethodAction->SetEnabled(A.Contains(ckMethod));
  // Accepting methods is not enough; the classifier must also list operators among its method
  // kinds.
  KyxAddOperatorsAction->SetEnabled(A.Contains(ckMethod) && Classifier->SupportedMethodKinds().Contains(mkOperator));
  KyxAddPropertyAction->SetEnabled(A.Contains(ckProperty));
  KyxAddIndexerAction->SetEnabled(A.Contains(ckProperty));
  KyxExtractPropertyAction->SetEnabled(A.Contains(ckProperty));
  KyxAddEventAction->SetEnabled(A.Contains(ckEvent));
  KyxAddProcedureAction->SetEnabled(Pascal);
  KyxApplyClassTemplateAction->SetEnabled(ClassLike);
  KyxRelatedClassesAction->SetEnabled(ClassLike);
  KyxDefaultSortClassAction->SetEnabled(ClassLike);
  KyxRearrangeMembersAction->SetEnabled(ClassLike);
  KyxExtractMethodAction->SetEnabled(ClassKind != clUndefined);
  KyxCreationalWizardAction->SetEnabled(ClassKind != clUndefined);
  KyxAddDescendantAction->SetEnabled(Classifier->SupportsMethodOverriding());
  KyxSortImplementationLikeInterfaceAction->SetEnabled(Classifier->HasImplementation() && Pascal);
  KyxDefaultSortMembersAction->SetEnabled(false);
}

// Sets the commands that depend on the item itself. It relies on FCurrentClassifier being up to
// date, so CurrentEntityChange calls it last.
void TEditorToolsDataModule::ApplyItemKind(TCodeItemKind K, TSourceLanguageKind Language) {
  // With no classifier the set is empty, which disables all three conversions below regardless of
  // the item kind.
  const TCodeItems A = FCurrentClassifier ? FCurrentClassifier->AcceptedChildren() : TCodeItems{};
  const bool Pascal = Language == lanPascal;
  // Depends on the order of TCodeItemKind: kinds placed after ckModule count as entities that can
  // be cut, moved or edited, and the module itself does not.
  const bool AboveModule = K > ckModule;
  for (TCustomAction* Action :
       {KyxCutEntityAction, KyxCopyEntityAction, KyxEditEntityAction, KyxDeleteEntityAction, KyxMoveDownAction,
        KyxMoveUpAction, KyxNextEntityAction, KyxPreviousEntityAction, KyxAttributesWizardAction,
        KyxCommentEntityAction})
    Action->SetEnabled(AboveModule);
  // Kinds that can be favourites or history entries: the whole span from ckProcedure to
  // ckResClause, plus kinds named singly. Reordering the enumeration would change this set.
  const bool Historic = K == ckDelegate || K == ckFunctionPointer || K == ckMethodReference || K == ckEnum ||
                        (K >= ckProcedure && K <= ckResClause) || K == ckMethodImpl;
  KyxToggleFavoriteAction->SetEnabled(Historic);
  KyxAddToHistoryAction->SetEnabled(Historic);
  const bool Routine = IsRoutineKind(K);
  KyxSyncDeclImplAction->SetEnabled(Routine && Pascal);
  KyxDelegateFromMethodAction->SetEnabled(Routine);
  KyxAddParamAction->SetEnabled(Routine);
  KyxRenameParamAction->SetEnabled(Routine);
  // A conversion needs a suitable source kind and a container that accepts the target. With a
  // field in a class accepting fields, methods and properties, To Method and To Property are
  // enabled and To Field is not. An event can become a field or method but not a property, and
  // ckMethodImpl qualifies for none, so these work from the declaration.
  KyxConvertToFieldAction->SetEnabled((K == ckMethod || K == ckProperty || K == ckEvent) && A.Contains(ckField));
  KyxConvertToMethodAction->SetEnabled((K == ckField || K == ckProperty || K == ckEvent) && A.Contains(ckMethod));
  KyxConvertToPropertyAction->SetEnabled((K == ckField || K == ckMethod) && A.Contains(ckProperty));
  // Leaves out ckMethod, the declaration, where there is no body to receive a local variable.
  const bool InBody = K == ckProcedure || K == ckMethodImpl;
  KyxAddLocalVarAction->SetEnabled(InBody);
  KyxAddExplainingVarAction->SetEnabled(InBody);
  KyxNormalizeLocalsAction->SetEnabled(Pascal && Routine);
  KyxNormalizeLocalsModuleAction->SetEnabled(Pascal);
}

// The menu has no parent, which is why the destructor deletes it.
QMenu* TEditorToolsDataModule::CreateGlobalHistoryPopup() { return new QMenu(); }

QMenu* TEditorToolsDataModule::CreateKyxPopupMenu() { return new QMenu(); }

// Creates the menu on first request and returns the same one afterwards. The module keeps
// ownership, so callers must not delete it.
QMenu* TEditorToolsDataModule::GetGlobalHistoryPopup() {
  if (!FGlobalHistoryPopup) {
    FGlobalHistoryPopup = CreateGlobalHistoryPopup();
    FGlobalHistoryPopup->setObjectName(QStringLiteral("GlobalHistoryPopup"));
  }
  return FGlobalHistoryPopup;
}

// Same lazy scheme and ownership as GetGlobalHistoryPopup.
QMenu* TEditorToolsDataModule::GetKyxPopupMenu() {
  if (!FKyxPopupMenu) {
    FKyxPopupMenu = CreateKyxPopupMenu();
    FKyxPopupMenu->setObjectName(QStringLiteral("KyxPopupMenu"));
  }
  return FKyxPopupMenu;
}

// Performs no import itself; reaching this version raises the assertion.
void TEditorToolsDataModule::DoImportAssembly() {
  KYX_ASSERT(false, "DoImportAssembly needs the command data module");
}

// Returns a reference to a function-local static, so assigning to the result replaces how menus
// are shown for all modules at once. The default uses QMenu::popup, which returns immediately
// instead of waiting for a choice.
TEditorToolsDataModule::TPopupShowProc& TEditorToolsDataModule::PopupShowProc() {
  static TPopupShowProc Proc = [](QMenu* Menu, const QPoint& ScreenPos) { Menu->popup(ScreenPos); };
  return Proc;
}

void TEditorToolsDataModule::ShowPopup(QMenu* Menu, const QPoint& ScreenPos) {
  // A null menu or an emptied show procedure makes the call a no-op.
  if (Menu && PopupShowProc()) PopupShowProc()(Menu, ScreenPos);
}

// Found is needed because the fallback result is the point (0, 0), which could also be a real
// screen position. Test it before using the returned point.
QPoint TEditorToolsDataModule::EditorCursorScreenPos(bool& Found) const {
  Found = false;
  TEditorInterface* Editor = GetEditorInterface();
  TPoint P{};
  if (Editor && Editor->GetCursorScreenPos(P)) {
    Found = true;
    return QPoint(P.X, P.Y);
  }
  return {};
}

// Scrolls the editor to a type, opening its module first if it is not the current one. It gives up
// silently when the link, editor, module or type cannot be obtained, possibly after the other
// module has already been opened.
void TEditorToolsDataModule::NavigateToRelatedClass(const QString& ModuleName, const QString& RefTypeName,
                                                    TCodeItemKind Kind) {
  TKyxModuleLink* Link = GetModuleLink();
  if (!Link) return;
  TEditorInterface* Editor = Link->EditorInterface();
  // Module names are compared without regard to case, so a different spelling of the current
  // module does not trigger a reopen.
  if (ModuleName.compare(Link->GetModuleID(), Qt::CaseInsensitive) != 0) {
    if (Editor) Editor->OpenModule(ModuleName);
    // Opening a module can change the top module, so the link and editor fetched earlier may refer
    // to the old one and both are fetched again.
    Link = GetModuleLink();
    if (!Link) return;
    // Brings the newly opened module's items up to date before they are searched; otherwise the
    // lookup and the line numbers could rest on an outdated parse.
    Link->ForceSynchronization();
    Editor = Link->EditorInterface();
  }
  TModuleItem* Module = Link->GetModule();
  if (!Module || !Editor) return;
  int TypeIndex = -1;
  // The search is limited to the one requested kind, so a type of the same name but another kind
  // is not accepted. TypeIndex is used only after success.
  if (!Module->FindRefTypeName(RefTypeName, TCodeItems{Kind}, TypeIndex)) return;
  TCodeItem* Type = Module->TypeItems(TypeIndex);
  Editor->SetScrollPos(Type->StartLine(), Type->LineNr(), Type->Indention());
  // Refreshes the tracked entity right after the jump, so that the command states follow the new
  // position.
  if (TCurrentEntityTracker* Tracker = CurrentEntityTracker()) Tracker->ForceUpdateEntity();
}
}  // namespace kyx
