/*
 * Defines the explorer's commands and works out when each is enabled or visible.
 * ContentsActionRules and DetailsActionRules take a snapshot of the selection and return a list of
 * named results without touching the user interface; FocusedMemberFacts prepares the part of the
 * details snapshot that describes the focused row. ApplyActionRules then carries the results over
 * to real actions through a lookup the caller supplies. Some commands get their visibility from
 * one rule set and their enabled state from the other, so both have to be applied for a complete
 * state.
 */
#include "IDEExplorer/Explorer/ExplorerActions.h"

#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "Platform/Vcl/ActnList.h"

#include <QLatin1StringView>
#include <algorithm>

namespace kyx {

namespace {

// clang-format off
const std::vector<TExplorerActionDef> Table = {
    {"SelectModuleAction", xalMain, "Goto module", -1, ""},
    {"PropertiesAction", xalMain, "Properties", 23, ""},
    {"CloseModuleAction", xalMain, "Close Module", -1, ""},
    {"LayoutAction", xalMain, "Toggle Layout", 81, ""},
    {"FocusSearchBarAction", xalMain, "Focus Member Search Bar", 58, ""},
    {"IDEFindAction", xalMain, "IDE Find", 86, ""},
    {"IDEFindInFilesAction", xalMain, "IDE Find In Files...", 87, ""},
    {"IDEFindReferencesAction", xalMain, "IDE Find References", -1, ""},
    {"IDEFindLocalRefsAction", xalMain, "IDE Find Local References", -1, ""},
    {"IDERenameAction", xalMain, "IDE Rename...", -1, ""},
    {"IndexerSearchAction", xalMain, "Search Identifier", 59, ""},
    {"IndexerSearchInFileAction", xalMain, "Search in File", 60, ""},
    {"TipWindowAction", xalMain, "Tip of the day", 95, ""},
    {"AddDescendantAction", xalContents, "Add Descendant", 5, ""},
    {"AddClassAction", xalContents, "Add Class", 2, ""},
    {"AddInterfaceAction", xalContents, "Add Interface", 3, ""},
    {"AddRecordAction", xalContents, "Add Record", 4, ""},
    {"AddObjectAction", xalContents, "Add Object", -1, ""},
    {"RenameClassAction", xalContents, "Rename", 24, ""},
    {"EditClassAction", xalContents, "Edit", 21, ""},
    {"DeleteClassAction", xalContents, "Delete", 22, ""},
    {"LocateClassAction", xalContents, "Locate declaration", -1, ""},
    {"SelectClassCodeAction", xalContents, "Select Declaration Code", -1, ""},
    {"CutClassAction", xalContents, "Cut", 29, ""},
    {"CopyClassAction", xalContents, "Copy", 30, ""},
    {"PasteClassAction", xalContents, "Paste", 31, ""},
    {"CopyClassNameAction", xalContents, "Copy Name", -1, ""},
    {"ExcludeModuleAction", xalContents, "Exclude Module", -1, ""},
    {"SortCurrentAction", xalContents, "Default sort class", 71, ""},
    {"SortAllClassesAction", xalContents, "Default sort all Classes", -1, ""},
    {"CheckSortingAction", xalContents, "Check Sorted status for all classes", -1, ""},
    {"SortClassesAndModuleAction", xalContents, "Default sort all Classes and Module", -1, ""},
    {"SortUnsortedClassesAction", xalContents, "Default Sort unsorted classes", 71, ""},
    {"CreationalWizardAction", xalContents, "Creational Wizard...", 74, ""},
    {"ClassAttributeWizardAction", xalContents, "Insert Attributes...", 75, ""},
    {"DepgrafAction", xalContents, "Unit Dependencies...", 42, ""},
    {"ModuleAnalyzerAction", xalContents, "Linked Module Analyzer...", 43, ""},
    {"AddClassToHistoryAction", xalContents, "Add to History", 63, ""},
    {"GlobalHistoryAction", xalContents, "History", 62, ""},
    {"LastEditPositionAction", xalContents, "Back to Editing Position", 67, ""},
    {"UndoLastAction", xalContents, "Undo last operation", 66, ""},
    {"RelatedClassesAction", xalContents, "Show Related Classes", 109, ""},
    {"ClassSortingAction", xalContents, "Sorting", -1, ""},
    {"ClassOrderByAction", xalContents, "Order by", -1, ""},
    {"ShowAncestorRefsAction", xalContents, "Show Immediate Ancestors", 187, ""},
    {"ShowInterfaceRefsAction", xalContents, "Show supported interfaces", 180, ""},
    {"ShowContainedRegionsAction", xalContents, "Show contained regions", 165, ""},
    {"AddProcAction", xalDetails, "Add Procedure", 16, ""},
    {"AddFieldAction", xalDetails, "Add Field", 7, ""},
    {"AddMethodAction", xalDetails, "Add Method", 8, ""},
    {"AddPropertyAction", xalDetails, "Add Property", 9, ""},
    {"AddIndexerAction", xalDetails, "Add Indexer", 10, ""},
    {"AddEventAction", xalDetails, "Add Event", 11, ""},
    {"AddResClauseAction", xalDetails, "Add Method Res. clause", 13, ""},
    {"AddLocalProcAction", xalDetails, "Add Local Procedure", 17, ""},
    {"AddOperatorsAction", xalDetails, "Add Operators", 12, ""},
    {"AddDelegateAction", xalDetails, "Add Delegate", 14, ""},
    {"AddDelegateFromMethodAction", xalDetails, "Delegate from Method", 15, ""},
    {"EditMemberAction", xalDetails, "Edit", 21, ""},
    {"RenameMemberAction", xalDetails, "Rename", 24, ""},
    {"DeleteMembersAction", xalDetails, "Delete", 22, ""},
    {"LocateImplAction", xalDetails, "Locate implementation", -1, ""},
    {"LocateDeclAction", xalDetails, "Locate declaration", -1, ""},
    {"CutMembersAction", xalDetails, "Cut", 29, ""},
    {"CopyMembersAction", xalDetails, "Copy", 30, ""},
    {"PasteMembersAction", xalDetails, "Paste", 31, ""},
    {"PastePrototypeAction", xalDetails, "Paste Prototype", 32, ""},
    {"CopyMemberNameAction", xalDetails, "Copy Name", -1, ""},
    {"CopyFullMemberNameAction", xalDetails, "Copy Full Name", -1, ""},
    {"CreateClassTemplateAction", xalDetails, "Create Class Template...", -1, ""},
    {"RegisterClassTemplateAction", xalDetails, "Register Class Template...", -1, ""},
    {"SelectAllAction", xalDetails, "Select All", -1, ""},
    {"RearrangeAction", xalDetails, "Rearrange Members...", 72, ""},
    {"NormalizeLocalsAction", xalDetails, "Normalize local vars", 103, ""},
    {"NormalizeUsesClauseAction", xalDetails, "Format Uses Clause", 107, ""},
    {"ImplementationLikeInterfaceAction", xalDetails, "Order implementations like interface", -2, ""},
    {"GotoAncestorAction", xalDetails, "Goto Ancestor", -1, ""},
    {"GotoInheritedMethodAction", xalDetails, "Go to inherited method", -1, ""},
    {"GotoReadMemberAction", xalDetails, "Goto Read member", -1, ""},
    {"GotoWriteMemberAction", xalDetails, "Goto Write member", -1, ""},
    {"CopyMembersToAction", xalDetails, "Copy To...", -1, ""},
    {"MoveMembersToAction", xalDetails, "Move To...", -1, ""},
    {"ExtractClassAction", xalDetails, "Extract Class...", 2, ""},
    {"ExtractInterfaceAction", xalDetails, "Extract Interface...", 3, ""},
    {"ExtractRecordAction", xalDetails, "Extract Record", 4, ""},
    {"FactoryMethodAction", xalDetails, "Add Factory Method", -1, ""},
    {"ParamObjectAction", xalDetails, "Introduce Parameter Object...", -1, ""},
    {"MethodObjectAction", xalDetails, "Replace Method with Method Object", -1, ""},
    {"RenameParamAction", xalDetails, "Parameter Wizard...", 36, ""},
    {"SelectCodeAction", xalDetails, "Select Code", -1, ""},
    {"AttributeWizardAction", xalDetails, "Insert Attributes...", 75, ""},
    {"ExploreContainerAction", xalDetails, "Explore", -1, ""},
    {"RearrangeModeAction", xalDetails, "Rearrange Mode", -1, ""},
    {"RearrangeImplModeAction", xalDetails, "Rearrange Implementation Mode", -1, ""},
    {"MoveUpAction", xalDetails, "Move Entity Up", 53, ""},
    {"MoveDownAction", xalDetails, "Move Entity Down", 54, ""},
    {"CommentMembersAction", xalDetails, "Comment Member(s)", 76, ""},
    {"ClassHistoryAction", xalDetails, "Class History", 62, ""},
    {"AddToHistoryAction", xalDetails, "Add to History", 63, ""},
    {"ToggleFavoriteAction", xalDetails, "Toggle Favorite", 65, ""},
    {"UnwrapDeclarationAction", xalDetails, "Unwrap Declaration", 85, ""},
    {"SortingHintsAction", xalDetails, "Default Sort Selected Classes", 71, ""},
    {"ClassInterfaceHintsAction", xalDetails, "Remove selected sections", -1, ""},
    {"EraseModuleFavoritesAction", xalDetails, "Clear current module favorites", -1, ""},
    {"EraseAllFavoritesAction", xalDetails, "Clear all favorites", -1, ""},
    {"ResourceStringAction", xalDetails, "String to resourcestring", 39, ""},
    {"StringToConstAction", xalDetails, "Convert to const", 45, ""},
    {"MarkUnlocalizedAction", xalDetails, "Mark as Unlocalized", -1, ""},
    {"UnwiredEventhandlersAction", xalDetails, "Change visibility to private", 130, ""},
    {"RepairLineBreaksAction", xalDetails, "Repair Line breaks", -1, ""},
    {"ApplyClassTemplateAction", xalDetails, "Apply Class Template", 49, ""},
    {"ConvertWithAction", xalDetails, "Convert with statement", 111, ""},
    {"MembersOrderByAction", xalDetails, "Order by", -1, ""},
    {"ShowEventInfoAction", xalDetails, "Event handler view", 61, ""},
    {"ModuleResStrWizardAction", xalDetails, "Module String Wizard...", 40, ""},
    {"MultiFileStringWizardAction", xalDetails, "Multi File String Wizard...", 41, ""},
    {"RefreshAction", xalDetails, "Refresh", 26, ""},
    {"LocateEditorPosAction", xalDetails, "Locate Editor Position", 1, ""},
    {"ContainersFilterAction", xalMemberFilters, "Show container types", 121, ""},
    {"TypesFilterAction", xalMemberFilters, "Show types", 166, ""},
    {"UnhandledTypesFilterAction", xalMemberFilters, "Show unhandled Types", 167, ""},
    {"FieldFilterAction", xalMemberFilters, "Show Fields", 136, ""},
    {"MethodFilterAction", xalMemberFilters, "Show Methods", 137, ""},
    {"PropertyFilterAction", xalMemberFilters, "Show Properties", 139, ""},
    {"EventFilterAction", xalMemberFilters, "Show Events", 140, ""},
    {"ResClauseFilterAction", xalMemberFilters, "Show Method Resolution Clauses", 141, ""},
    {"AccessorsFilterAction", xalMemberFilters, "Show Property Accessors", 155, ""},
    {"LocalProcFilterAction", xalMemberFilters, "Show Local Procedures", 144, ""},
    {"RegionFilterAction", xalMemberFilters, "Show Members in Regions", 165, ""},
    {"ComponentFilterAction", xalMemberFilters, "Show Components", 162, ""},
    {"ControlFilterAction", xalMemberFilters, "Show Controls", 163, ""},
    {"EventHandlerFilterAction", xalMemberFilters, "Show Event Handlers", 164, ""},
    {"actFilterVisibilityDefault", xalMemberFilters, "Show Default visibility", 128, ""},
    {"actFilterVisibilityPrivate", xalMemberFilters, "Show Private visibility", 130, ""},
    {"actFilterVisibilityProtected", xalMemberFilters, "Show Protected visibility", 132, ""},
    {"actFilterVisibilityPublic", xalMemberFilters, "Show Public visibility", 133, ""},
    {"actFilterVisibilityPublished", xalMemberFilters, "Show Published visibility", 134, ""},
    {"actFilterAllMembers", xalMemberFilters, "Show All Members", 161, ""},
    {"actOrderByCode", xalMisc, "Code", -1, ""},
    {"actOrderByName", xalMisc, "Name", -1, ""},
    {"actOrderByHierarchy", xalMisc, "Hierarchy", -1, ""},
};
// clang-format on

}  // namespace

// The table is built during static initialization, so initializers of globals in other source
// files must not rely on it. Afterwards it does not change, which keeps references and pointers
// into it valid.
const std::vector<TExplorerActionDef>& ExplorerActionTable() { return Table; }

// A linear, case-sensitive search; an unknown name gives null, so callers have to check the
// result.
const TExplorerActionDef* FindExplorerAction(const QString& Name) {
  for (const TExplorerActionDef& Def : Table)
    if (Name == QLatin1StringView(Def.Name)) return &Def;
  return nullptr;
}

QString ExplorerActionListName(TExplorerActionList List) {
  // Leaving out a default lets compilers that check enum switches report a newly added list. A
  // value outside the enum falls through to the empty string.
  switch (List) {
    case xalMain: return QStringLiteral("MainActions");
    case xalContents: return QStringLiteral("ContentsActions");
    case xalDetails: return QStringLiteral("DetailsActions");
    case xalMemberFilters: return QStringLiteral("MemberFilterActions");
    case xalMisc: return QStringLiteral("MiscActions");
  }
  return QString();
}

// The pointer refers into Results and is valid only as long as that container lives unchanged. If
// a name occurred twice, this would return the first entry, whereas ApplyActionRules would let the
// last one win.
const TActionRuleResult* FindRuleResult(const TActionRuleResults& Results, const QString& Name) {
  for (const TActionRuleResult& R : Results)
    if (R.Name == Name) return &R;
  return nullptr;
}

void ApplyActionRules(const TActionRuleResults& Results, const std::function<TCustomAction*(const QString&)>& FindAction) {
  for (const TActionRuleResult& R : Results) {
    TCustomAction* Action = FindAction(R.Name);
    // A rule may name an action the caller does not have; it is skipped and the remaining rules
    // still apply.
    if (!Action) continue;
    // The condition tests whether the optional holds a value, not what the value is: a stored
    // false still enters and disables the action. An empty optional leaves the action's present
    // state alone.
    if (R.Enabled) Action->SetEnabled(*R.Enabled);
    if (R.Visible) Action->SetVisible(*R.Visible);
  }
}

bool IsContainerKind(TCodeItemKind Kind) { return ContainerKinds.Contains(Kind); }
bool IsClassKindKind(TCodeItemKind Kind) { return ClassKinds.Contains(Kind); }
// Wider than IsClassKindKind by namespaces and enums, which can be edited, cut or pasted into like
// classes but do not get the commands limited to class kinds.
bool IsTypeContainerKind(TCodeItemKind Kind) { return Kind == ckNameSpace || Kind == ckEnum || ClassKinds.Contains(Kind); }

bool IsInplaceEditableKind(TCodeItemKind Kind) {
  // This is a list of exclusions, so a kind added to the enum later counts as editable until it is
  // entered here.
  static constexpr TCodeItems NotEditable{ckNone,      ckError, ckCustom,     ckModule,     ckModuleSection,
                                          ckUses,      ckKvTag, ckVar,        ckVisibility, ckVariantSection};
  return !NotEditable.Contains(Kind);
}

namespace {

// Collects results in call order. Enable and Show each leave the other property empty, which tells
// ApplyActionRules not to touch it.
class TRuleWriter {
public:
  void Enable(const char* Name, bool Value) { FResults.push_back({QLatin1StringView(Name), Value, std::nullopt}); }
  void Show(const char* Name, bool Value) { FResults.push_back({QLatin1StringView(Name), std::nullopt, Value}); }
  void EnableAndShow(const char* Name, bool Value) { FResults.push_back({QLatin1StringView(Name), Value, Value}); }
  // Moves the list out, so it has to be the last call on a writer.
  TActionRuleResults Take() { return std::move(FResults); }

private:
  TActionRuleResults FResults;
};

bool SameCategory(const QString& Category, const char* Name) {
  return Category.compare(QLatin1StringView(Name), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Works from In alone, so the same input gives the same results. Enabling rules are written for
// false as well as true, which means a new selection also switches off what the previous one had
// switched on.
TActionRuleResults ContentsActionRules(const TContentsRuleInput& In) {
  TRuleWriter W;
  const TCodeItemKind K = In.Kind;
  const TKyxCustomItemKind C = In.CustomKind;
  const bool TypeContainer = IsTypeContainerKind(K);
  const bool ClassKind = IsClassKindKind(K);
  // Depends on the declaration order of TCodeItemKind: moving a kind across ckCustom changes which
  // nodes can be located or have their code selected.
  const bool CustomOrHigher = K >= ckCustom;
  // An ancestor reference node is a custom item rather than a class, so it needs its own clause to
  // offer a descendant.
  W.Enable("AddDescendantAction", In.KindSupportsInheritance || C == xckAncestorRef);
  for (const char* Name : {"AddClassAction", "AddInterfaceAction", "AddObjectAction", "AddRecordAction", "ExcludeModuleAction",
                           "SortAllClassesAction", "SortClassesAndModuleAction", "CheckSortingAction"})
    W.Enable(Name, In.ModulePresent);
  // A designer class can be renamed only if the designer reports dsgnRenameClass. For a ckClass
  // node, DesignerClass without that capability gives false, while an ordinary class passes on the
  // second half of the condition.
  W.Enable("RenameClassAction",
           IsInplaceEditableKind(K) && (In.Capabilities.Contains(dsgnRenameClass) || !In.DesignerClass));
  W.Enable("EditClassAction", TypeContainer && !In.DesignerClass && C != xckSearchResults);
  // Deleting and cutting would remove a declaration the designer depends on, so designer classes
  // are left out. Copying below has no such condition because it leaves the source in place.
  W.Enable("DeleteClassAction", TypeContainer && !In.DesignerClass);
  W.Enable("CutClassAction", TypeContainer && !In.DesignerClass);
  // Listed among the details actions, but decided here because it depends on the class selected in
  // the contents.
  W.Enable("ShowEventInfoAction", K == ckClass && In.DesignerClass);
  W.Enable("LocateClassAction", CustomOrHigher && C != xckSearchResults);
  // Includes member kinds as well as types, so a member shown as a node of its own can also go
  // into the history.
  static constexpr TCodeItems HistoryKinds =
      DelegateKinds + ClassKinds + TCodeItems{ckEnum, ckProcedure, ckField, ckMethod, ckProperty, ckEvent, ckResClause, ckMethodImpl};
  W.Enable("AddClassToHistoryAction", HistoryKinds.Contains(K));
  W.Enable("LastEditPositionAction", In.LastEditPositionValid);
  W.Enable("SelectClassCodeAction", CustomOrHigher && K != ckModule && C != xckAncestorRef && C != xckInterfaceRef &&
                                        C != xckSearchResults);
  // Message nodes have kind ckError and can be copied, although they are not type containers and
  // so cannot be cut.
  W.Enable("CopyClassAction", K == ckError || TypeContainer);
  W.Enable("CopyClassNameAction", K == ckCustom || TypeContainer);
  // A module accepts pasted types although it is no type container; the same holds for sorting.
  W.Enable("PasteClassAction", K == ckModule || TypeContainer);
  W.Enable("SortCurrentAction", K == ckModule || TypeContainer);
  W.Enable("ClassAttributeWizardAction", ClassKind && In.LanguageSupportsAttributes);
  W.Enable("CreationalWizardAction", ClassKind);
  W.Enable("RelatedClassesAction", ClassKind);
  // Without the registered wizard the command is hidden, not just disabled. The same goes for a
  // missing module.
  W.EnableAndShow("ModuleResStrWizardAction",
                  In.ModulePresent && In.RegisteredWizards.contains(QStringLiteral("TModuleResStrWizard")));
  W.EnableAndShow("MultiFileStringWizardAction",
                  In.ModulePresent && In.RegisteredWizards.contains(QStringLiteral("TMultiFileStringWizard")));
  // The commands of the messages categories, visible only while such a node is selected.
  const bool Messages = In.ContentKind == ckError;
  // Yields false whenever the content is not a message node, so the calls below also hide these
  // commands again once the selection moves elsewhere.
  const auto Category = [&](const char* Name) { return Messages && SameCategory(In.MessagesCategory, Name); };
  // These texts have to agree with the category names in the input, apart from case. A reworded
  // category raises no error; its commands simply stay hidden.
  W.Show("UnwrapDeclarationAction", Category("Wrapped declarations"));
  W.Show("SortingHintsAction", Category("Unsorted classes"));
  W.Show("SortUnsortedClassesAction", Category("Unsorted classes"));
  W.Show("ClassInterfaceHintsAction", Category("Void class sections"));
  // Offered in two categories: "Magic numbers" shows this command but not ResourceStringAction,
  // while "Hard coded strings" shows both.
  W.Show("StringToConstAction", Category("Hard coded strings") || Category("Magic numbers"));
  W.Show("ResourceStringAction", Category("Hard coded strings"));
  W.Show("MarkUnlocalizedAction", Category("Hard coded strings"));
  W.Show("ModuleStringWizardItem", Category("Hard coded strings"));
  W.Show("UnwiredEventhandlersAction", Category("Unused event handlers"));
  W.Show("RepairLineBreaksAction", Category("Irregular line breaks"));
  W.Show("ConvertWithAction", Category("with statements"));
  return W.Take();
}

// A null item gives false, since dynamic_cast passes null through.
bool IsRoutineItem(const TCodeItem* Item) { return dynamic_cast<const TProcItem*>(Item) != nullptr; }

// Facts that do not apply keep their defaults, and a null item returns nothing but defaults. The
// routine test comes from the caller, so its answer need not agree with the item's C++ type.
TFocusedMemberFacts FocusedMemberFacts(const TCodeItem* Item, const TRoutineTest& IsRoutine) {
  TFocusedMemberFacts Facts;
  if (!Item) return Facts;
  // Only the caller's test is guarded; an exception from the item's own getters further down still
  // reaches the caller.
  try {
    Facts.IsRoutine = IsRoutine(Item);
  } catch (...) {
    // A row whose item cannot be tested counts as no focused member.
    return TFocusedMemberFacts{};
  }
  // Set only once the test has succeeded, because the details rules take Present as permission to
  // use the other facts.
  Facts.Present = true;
  Facts.Kind = Item->Kind();
  Facts.HasLine = Item->LineNr() >= 0;
  Facts.BadlyFormatted = Item->BadFormat();
  if (Facts.IsRoutine) {
    // The cast is still needed after IsRoutine: a caller's test may accept an item that is no
    // TProcItem, and HeaderBeforeBegin then keeps its default.
    if (const auto* Proc = dynamic_cast<const TProcItem*>(Item)) {
      // A declaration is measured by its implementation where there is one, since that is where
      // the body stands; otherwise the item itself is used.
      const TProcItem* Impl = Proc->Impl() ? Proc->Impl() : Proc;
      Facts.HeaderBeforeBegin = Impl->HeaderEndLine() < Impl->BeginLine();
    }
  }
  // Asked independently of the routine test. A property with an empty write specifier later
  // disables GotoWriteMemberAction but not GotoReadMemberAction.
  if (const auto* Prop = dynamic_cast<const TPropertyItem*>(Item)) {
    Facts.HasReadSpecifier = !Prop->ReadSpec().isEmpty();
    Facts.HasWriteSpecifier = !Prop->WriteSpec().isEmpty();
  }
  return Facts;
}

// Three sources feed these rules: Accepted for what can be added or filtered, Content for what the
// list shows, and the selection with its focused member for commands acting on rows.
TActionRuleResults DetailsActionRules(const TDetailsRuleInput& In) {
  TRuleWriter W;
  const TCodeItems& A = In.Accepted;
  const TCodeItemKind Content = In.ContentKind;
  const bool Search = Content == ckCustom && In.CustomKind == xckSearchResults;
  const bool ContainerContent = IsContainerKind(Content);
  const bool ClassContent = IsClassKindKind(Content);
  const bool Messages = Content == ckError;
  // Selected message rows are not members, so Selection is false for them. Rules that should work
  // on messages too use AnySelected instead.
  const bool Selection = In.SelectedCount > 0 && !Messages;
  const bool AnySelected = In.SelectedCount > 0;
  const TFocusedMemberFacts& F = In.Focused;
  // Includes Present, so the rules built on Routine need not test it again.
  const bool Routine = F.Present && F.IsRoutine;
  W.Enable("AddProcAction", A.Contains(ckProcedure));
  W.Enable("AddFieldAction", A.Contains(ckField));
  W.Enable("AddMethodAction", A.Contains(ckMethod));
  W.Enable("AddEventAction", A.Contains(ckEvent));
  W.Enable("AddResClauseAction", A.Contains(ckResClause));
  W.Enable("AddPropertyAction", A.Contains(ckProperty));
  // Indexers have no kind of their own here and follow properties.
  W.Enable("AddIndexerAction", A.Contains(ckProperty));
  W.Enable("AddDelegateAction", ContainerContent || Content == ckCustom);
  // These three filters disappear when they do not apply, while the ones after them stay visible
  // and are only disabled. A search result list turns them on whatever Accepted holds.
  W.EnableAndShow("ContainersFilterAction", Search || A.Contains(ckClass));
  W.EnableAndShow("TypesFilterAction", Search || A.Contains(ckDelegate));
  W.EnableAndShow("UnhandledTypesFilterAction", Search || A.Contains(ckUnhandledType));
  W.Enable("FieldFilterAction", Search || A.Contains(ckField));
  W.Enable("MethodFilterAction", Search || A.Contains(ckMethod));
  W.Enable("PropertyFilterAction", Search || A.Contains(ckProperty));
  W.Enable("EventFilterAction", Search || A.Contains(ckEvent));
  W.Enable("ResClauseFilterAction", Search || A.Contains(ckResClause));
  // Unlike its neighbours this filter ignores Search and depends on properties or events being
  // accepted.
  W.Enable("AccessorsFilterAction", A.Contains(ckProperty) || A.Contains(ckEvent));
  W.Enable("LocalProcFilterAction", In.HasImplementation && (A.Contains(ckMethod) || A.Contains(ckProcedure)));
  W.Enable("FactoryMethodAction", Content == ckClass && In.RefactoringEditorAvailable);
  W.Enable("AttributeWizardAction", Selection && In.LanguageSupportsAttributes && Content != ckCustom);
  // A message can be located from a selected row even when no member is focused.
  const bool Locate = F.Present || (Messages && AnySelected);
  W.Enable("LocateDeclAction", Locate);
  W.Enable("LocateImplAction", Locate);
  // Only the visibility is set. Visible means the focused row is something that can be opened in
  // turn: a module, a namespace or a class kind.
  W.Show("ExploreContainerAction", F.Present && (F.Kind == ckModule || F.Kind == ckNameSpace || IsClassKindKind(F.Kind)));
  W.Enable("AddLocalProcAction", Routine && F.HeaderBeforeBegin);
  W.Enable("RenameParamAction", Routine);
  W.Enable("GotoInheritedMethodAction", Routine);
  W.Enable("AddDelegateFromMethodAction", Routine && (ContainerContent || Content == ckCustom));
  // Needs a source line and an implementation part in addition to a routine; ParamObjectAction
  // below asks for the refactoring editor instead of the implementation.
  W.Enable("MethodObjectAction", Routine && F.HasLine && In.HasImplementation);
  W.Enable("RenameMemberAction", F.Present && !F.BadlyFormatted);
  W.Enable("EditMemberAction", F.Present);
  W.Enable("DeleteMembersAction", F.Present);
  W.Enable("SelectCodeAction", F.Present);
  // Search results have content kind ckCustom, so they need the first clause to escape the
  // exclusion of custom content.
  const bool CopyableContent = Search || (Content != ckCustom && Content != ckEnum);
  // Cutting uses Selection and copying AnySelected. With two messages selected, ckError passes
  // CopyableContent, so copying is enabled and cutting is not.
  W.Enable("CutMembersAction", Selection && CopyableContent);
  W.Enable("CopyMembersAction", AnySelected && CopyableContent);
  for (const char* Name : {"CopyMemberNameAction", "CopyFullMemberNameAction", "CopyMembersToAction", "MoveMembersToAction",
                           "CommentMembersAction", "AddToHistoryAction", "ToggleFavoriteAction"})
    W.Enable(Name, Selection);
  for (const char* Name : {"ExtractClassAction", "ExtractInterfaceAction", "ExtractRecordAction", "CreateClassTemplateAction"})
    W.Enable(Name, Selection && (ClassContent || Search));
  // Content that accepts no member kind cannot take a paste. Whether the clipboard holds anything
  // suitable is not considered here.
  const bool Paste = !A.IsEmpty();
  W.Enable("PasteMembersAction", Paste);
  W.Enable("PastePrototypeAction", Paste && ClassContent);
  W.Enable("SelectAllAction", In.RowCount > 0);
  // Moving needs rearrange mode as well as a focused member, whereas RearrangeAction needs only
  // container content.
  W.Enable("MoveUpAction", ContainerContent && F.Present && In.RearrangeOn);
  W.Enable("MoveDownAction", ContainerContent && F.Present && In.RearrangeOn);
  W.Enable("RearrangeAction", ContainerContent);
  W.Enable("ImplementationLikeInterfaceAction", ClassContent);
  // Works on selected rows of a module or class, while the uses clause command that follows is
  // limited to modules.
  W.Enable("NormalizeLocalsAction", Selection && (Content == ckModule || ClassContent));
  W.Enable("NormalizeUsesClauseAction", Selection && Content == ckModule);
  W.Enable("GotoAncestorAction", In.SupportsInheritance);
  W.Enable("GotoReadMemberAction", F.Present && F.Kind == ckProperty && F.HasReadSpecifier);
  W.Enable("GotoWriteMemberAction", F.Present && F.Kind == ckProperty && F.HasWriteSpecifier);
  W.Enable("ParamObjectAction", Routine && F.HasLine && In.RefactoringEditorAvailable);
  // Outside messages no result is written for these three, so their enabled state stays as it was;
  // their visibility comes from ContentsActionRules. They handle one message at a time: a count of
  // 1 enables them, 0 or 3 disables them.
  if (Messages)
    for (const char* Name : {"ResourceStringAction", "StringToConstAction", "ConvertWithAction"})
      W.Enable(Name, In.SelectedCount == 1);
  return W.Take();
}

}  // namespace kyx
