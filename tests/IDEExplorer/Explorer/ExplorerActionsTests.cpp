// The explorer's action table and its enabling rules, proven by tables: each row is a small
// selection and the states the rules must answer for it.
#include "IDEExplorer/Explorer/ExplorerActions.h"

#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "Platform/Vcl/ActnList.h"
#include "World/Kyx.Exceptions.h"

#include <QSet>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace {

using namespace kyx;

// name -> expected enabled (or visible) state.
using TExpectations = std::vector<std::pair<const char*, bool>>;

// Checks only the names listed, so a table row may state just the answers it is about. The fatal
// assertions return from this helper alone: the remaining names of the row are skipped, while the
// caller goes on with its next row.
void ExpectEnabled(const TActionRuleResults& Results, const TExpectations& Expected, const QString& Row) {
  for (const auto& [Name, State] : Expected) {
    // The result is a pointer, null when the rules hold no entry of that name. That is a different
    // outcome from an entry whose answer is false, so it gets a message of its own.
    const TActionRuleResult* R = FindRuleResult(Results, QLatin1StringView(Name));
    ASSERT_NE(R, nullptr) << Row.toStdString() << ": no rule for " << Name;
    // An entry may leave Enabled empty, meaning the rules say nothing about that state. Reading an
    // empty optional is undefined, so this has to stop before the comparison.
    ASSERT_TRUE(R->Enabled.has_value()) << Row.toStdString() << ": " << Name << " has no enabled answer";
    EXPECT_EQ(*R->Enabled, State) << Row.toStdString() << ": " << Name;
  }
}

// Twin of ExpectEnabled for the other optional of an entry. Expecting false needs an explicit
// answer of false; an entry without a Visible answer fails.
void ExpectVisible(const TActionRuleResults& Results, const TExpectations& Expected, const QString& Row) {
  for (const auto& [Name, State] : Expected) {
    const TActionRuleResult* R = FindRuleResult(Results, QLatin1StringView(Name));
    ASSERT_NE(R, nullptr) << Row.toStdString() << ": no rule for " << Name;
    ASSERT_TRUE(R->Visible.has_value()) << Row.toStdString() << ": " << Name << " has no visible answer";
    EXPECT_EQ(*R->Visible, State) << Row.toStdString() << ": " << Name;
  }
}

// Walks the table once for unique names, captions and block order, then again to count. An action
// added to one of the four lists compared at the end needs its number changed here too.
TEST(ExplorerActionTable, NamesAreUniqueAndListsInOrder) {
  QSet<QString> Names;
  // Starts below the enumerators used as indexes further down, so the first action passes whatever
  // its list is.
  int LastList = -1;
  for (const TExplorerActionDef& Def : ExplorerActionTable()) {
    EXPECT_FALSE(Names.contains(QLatin1StringView(Def.Name))) << Def.Name;
    Names.insert(QLatin1StringView(Def.Name));
    // List numbers may repeat or rise but not fall: 0, 0, 1 passes, while 1 followed by 0 means
    // that an action sits outside its block.
    EXPECT_GE(int(Def.List), LastList) << Def.Name << " is out of its list's block";
    LastList = int(Def.List);
    EXPECT_STRNE(Def.Caption, "") << Def.Name;
  }
  // The three counted lists hold the operations table's 13, 34 and 71 actions.
  int Counts[5] = {};
  // The list enumerator is used directly as the index, so its values must stay within 0 to 4. A
  // sixth list would need a larger array.
  for (const TExplorerActionDef& Def : ExplorerActionTable()) ++Counts[Def.List];
  EXPECT_EQ(Counts[xalMain], 13);
  EXPECT_EQ(Counts[xalContents], 34);
  EXPECT_EQ(Counts[xalDetails], 71);
  // This list is not among the three named above but is pinned as well. The number of xalMisc
  // actions is left open.
  EXPECT_EQ(Counts[xalMemberFilters], 20);
}

// A sample from each of the four counted lists and xalMisc, checked through the lookup by name.
// Image indexes can be negative, as the rows with -1 and -2 show, so they must be kept as signed
// numbers.
TEST(ExplorerActionTable, RowsCarryCaptionsAndImages) {
  struct TRow {
    const char* Name;
    TExplorerActionList List;
    const char* Caption;
    int Image;
  };
  const TRow Rows[] = {
      {"FieldFilterAction", xalMemberFilters, "Show Fields", 136},
      {"EventHandlerFilterAction", xalMemberFilters, "Show Event Handlers", 164},
      {"actFilterVisibilityPublished", xalMemberFilters, "Show Published visibility", 134},
      {"actFilterAllMembers", xalMemberFilters, "Show All Members", 161},
      {"AddClassAction", xalContents, "Add Class", 2},
      {"ShowAncestorRefsAction", xalContents, "Show Immediate Ancestors", 187},
      {"LocateClassAction", xalContents, "Locate declaration", -1},
      {"AddIndexerAction", xalDetails, "Add Indexer", 10},
      {"ImplementationLikeInterfaceAction", xalDetails, "Order implementations like interface", -2},
      {"LocateEditorPosAction", xalDetails, "Locate Editor Position", 1},
      {"LayoutAction", xalMain, "Toggle Layout", 81},
      {"actOrderByHierarchy", xalMisc, "Hierarchy", -1},
  };
  for (const TRow& Row : Rows) {
    const TExplorerActionDef* Def = FindExplorerAction(QLatin1StringView(Row.Name));
    // Fatal because Def is read right after. Here it ends the whole test, so rows after a missing
    // name are not checked.
    ASSERT_NE(Def, nullptr) << Row.Name;
    EXPECT_EQ(Def->List, Row.List) << Row.Name;
    EXPECT_STREQ(Def->Caption, Row.Caption) << Row.Name;
    EXPECT_EQ(Def->ImageIndex, Row.Image) << Row.Name;
  }
  EXPECT_EQ(FindExplorerAction(QStringLiteral("NoSuchAction")), nullptr);
  // Differs from the first row of the table in case only, which pins the lookup as case sensitive.
  EXPECT_EQ(FindExplorerAction(QStringLiteral("fieldfilteraction")), nullptr);
}

// In these rows the groups nest: each class kind is also a type container, and each type container
// is also a container. ckModule is a container only, and editing in place is separate, since
// ckField and ckMethod allow it without containing anything.
TEST(ExplorerKindGroups, Table) {
  struct TRow {
    TCodeItemKind Kind;
    bool Container, ClassKind, TypeContainer, Editable;
  };
  const TRow Rows[] = {
      {ckNone, false, false, false, false},          {ckError, false, false, false, false},
      {ckCustom, false, false, false, false},        {ckModule, true, false, false, false},
      {ckModuleSection, false, false, false, false}, {ckNameSpace, true, false, true, true},
      {ckEnum, true, false, true, true},             {ckClass, true, true, true, true},
      {ckRecordHelper, true, true, true, true},      {ckField, false, false, false, true},
      {ckVariantSection, false, false, false, false}, {ckMethod, false, false, false, true},
  };
  // The kind is printed as its number, because the rows have no title to name a failing one.
  for (const TRow& Row : Rows) {
    EXPECT_EQ(IsContainerKind(Row.Kind), Row.Container) << int(Row.Kind);
    EXPECT_EQ(IsClassKindKind(Row.Kind), Row.ClassKind) << int(Row.Kind);
    EXPECT_EQ(IsTypeContainerKind(Row.Kind), Row.TypeContainer) << int(Row.Kind);
    EXPECT_EQ(IsInplaceEditableKind(Row.Kind), Row.Editable) << int(Row.Kind);
  }
}

// --- contents rules -----------------------------------------------------------------------

TContentsRuleInput Selected(TCodeItemKind Kind, TKyxCustomItemKind Custom = xckNone) {
  // Baseline for the contents rules: a node selected in a present module whose language has
  // attributes. Tests change single facts from here, so a new default would shift many rows at
  // once.
  TContentsRuleInput In;
  In.Kind = Kind;
  In.CustomKind = Custom;
  In.ContentKind = Kind;
  In.ModulePresent = true;
  // Derived from the kind alone, so it is false for all ckCustom nodes. The ancestor reference can
  // still add a descendant and the interface reference cannot, and CustomKind is the only input in
  // which the two differ.
  In.KindSupportsInheritance = Kind == ckClass || Kind == ckInterface;
  In.LanguageSupportsAttributes = true;
  return In;
}

// Each row lists only the actions it is about; the plain class row is the fullest and serves as
// the reference for the variants built from ckClass.
TEST(ExplorerContentsRules, Table) {
  struct TRow {
    const char* Title;
    TContentsRuleInput In;
    TExpectations Enabled;
  };
  TContentsRuleInput FormClass = Selected(ckClass);
  // The one fact that differs from the plain class. It turns edit, delete, cut and rename off and
  // the event info on, while copying stays allowed.
  FormClass.DesignerClass = true;
  // A copy of FormClass, so DesignerClass must be set before this point. The added capability
  // brings back renaming only; editing stays off.
  TContentsRuleInput RenamingForm = FormClass;
  RenamingForm.Capabilities = TDesignerCapabilities{dsgnRenameClass};
  // Two facts change together here, the kind to ckNone and the module to absent, as nothing can be
  // selected without a module.
  TContentsRuleInput NoModule = Selected(ckNone);
  NoModule.ModulePresent = false;
  TContentsRuleInput LastEdit = Selected(ckModule);
  LastEdit.LastEditPositionValid = true;
  // Separates the two wizards: the attribute wizard needs language support, the creational wizard
  // stays enabled for a class without it.
  TContentsRuleInput NoAttributes = Selected(ckClass);
  NoAttributes.LanguageSupportsAttributes = false;
  const TRow Rows[] = {
      {"plain class", Selected(ckClass),
       {{"AddDescendantAction", true}, {"RenameClassAction", true}, {"EditClassAction", true}, {"DeleteClassAction", true},
        {"CutClassAction", true}, {"ShowEventInfoAction", false}, {"LocateClassAction", true}, {"SelectClassCodeAction", true},
        {"CopyClassAction", true}, {"CopyClassNameAction", true}, {"PasteClassAction", true}, {"SortCurrentAction", true},
        {"ClassAttributeWizardAction", true}, {"CreationalWizardAction", true}, {"RelatedClassesAction", true},
        {"AddClassToHistoryAction", true}, {"AddClassAction", true}, {"LastEditPositionAction", false}}},
      {"form class", FormClass,
       {{"EditClassAction", false}, {"DeleteClassAction", false}, {"CutClassAction", false}, {"RenameClassAction", false},
        {"ShowEventInfoAction", true}, {"CopyClassAction", true}}},
      {"form class, designer renames", RenamingForm, {{"RenameClassAction", true}, {"EditClassAction", false}}},
      {"ancestor reference", Selected(ckCustom, xckAncestorRef),
       {{"AddDescendantAction", true}, {"CopyClassNameAction", true}, {"LocateClassAction", true},
        {"SelectClassCodeAction", false}, {"RenameClassAction", false}, {"EditClassAction", false}}},
      {"interface reference", Selected(ckCustom, xckInterfaceRef),
       {{"AddDescendantAction", false}, {"LocateClassAction", true}, {"SelectClassCodeAction", false}}},
      {"region reference", Selected(ckCustom, xckRegionRef), {{"SelectClassCodeAction", true}, {"LocateClassAction", true}}},
      {"module search", Selected(ckCustom, xckSearchResults),
       {{"LocateClassAction", false}, {"EditClassAction", false}, {"SelectClassCodeAction", false},
        {"CopyClassNameAction", true}}},
      {"messages node", Selected(ckError),
       {{"CopyClassAction", true}, {"CopyClassNameAction", false}, {"LocateClassAction", false},
        {"AddClassToHistoryAction", false}}},
      {"module node", Selected(ckModule),
       {{"SelectClassCodeAction", false}, {"LocateClassAction", true}, {"PasteClassAction", true},
        {"CopyClassAction", false}, {"RenameClassAction", false}}},
      {"module section", Selected(ckModuleSection), {{"PasteClassAction", false}, {"SelectClassCodeAction", true}}},
      {"no module", NoModule,
       {{"AddClassAction", false}, {"AddInterfaceAction", false}, {"AddObjectAction", false}, {"AddRecordAction", false},
        {"ExcludeModuleAction", false}, {"SortAllClassesAction", false}, {"SortClassesAndModuleAction", false},
        {"CheckSortingAction", false}, {"LocateClassAction", false}, {"AddDescendantAction", false}}},
      {"last edit position valid", LastEdit, {{"LastEditPositionAction", true}}},
      {"language without attributes", NoAttributes, {{"ClassAttributeWizardAction", false}, {"CreationalWizardAction", true}}},
      {"enumeration", Selected(ckEnum),
       {{"EditClassAction", true}, {"CreationalWizardAction", false}, {"AddClassToHistoryAction", true}}},
      {"method implementation", Selected(ckMethodImpl), {{"AddClassToHistoryAction", true}, {"EditClassAction", false}}},
      {"variant section", Selected(ckVariantSection), {{"RenameClassAction", false}, {"AddClassToHistoryAction", false}}},
  };
  // The results are a temporary that lives until the call ends, which covers the pointers the
  // helper takes into it.
  for (const TRow& Row : Rows) ExpectEnabled(ContentsActionRules(Row.In), Row.Enabled, QString::fromLatin1(Row.Title));
}

// Enabled and visible must agree for both wizards. Registration alone is not enough: the last row
// has both wizards registered but no module, and both answers are false.
TEST(ExplorerContentsRules, WizardsAreVisibleExactlyWhenEnabled) {
  struct TRow {
    bool Module;
    QStringList Wizards;
    bool ResStr, MultiFile;
  };
  const TRow Rows[] = {
      {true, {}, false, false},
      {true, {QStringLiteral("TModuleResStrWizard")}, true, false},
      {true, {QStringLiteral("TMultiFileStringWizard"), QStringLiteral("TModuleResStrWizard")}, true, true},
      {false, {QStringLiteral("TMultiFileStringWizard"), QStringLiteral("TModuleResStrWizard")}, false, false},
  };
  for (const TRow& Row : Rows) {
    TContentsRuleInput In = Selected(ckClass);
    In.ModulePresent = Row.Module;
    In.RegisteredWizards = Row.Wizards;
    // One result set serves both checks, so the two states are compared for the same evaluation of
    // the rules.
    const TActionRuleResults R = ContentsActionRules(In);
    const QString Title = Row.Wizards.join(u',');
    ExpectEnabled(R, {{"ModuleResStrWizardAction", Row.ResStr}, {"MultiFileStringWizardAction", Row.MultiFile}}, Title);
    ExpectVisible(R, {{"ModuleResStrWizardAction", Row.ResStr}, {"MultiFileStringWizardAction", Row.MultiFile}}, Title);
  }
}

// The category text picks the commands, and its case does not matter, as "hard CODED strings"
// shows. Commands may belong to several categories: StringToConstAction shows for hard coded
// strings and magic numbers, ResourceStringAction only for the former.
TEST(ExplorerContentsRules, MessageCategoriesShowTheirCommands) {
  struct TRow {
    const char* Category;
    TExpectations Visible;
  };
  const TRow Rows[] = {
      {"Hard coded strings",
       {{"StringToConstAction", true}, {"ResourceStringAction", true}, {"MarkUnlocalizedAction", true},
        {"ModuleStringWizardItem", true}, {"UnwrapDeclarationAction", false}, {"ConvertWithAction", false}}},
      {"hard CODED strings", {{"ResourceStringAction", true}}},
      {"Magic numbers", {{"StringToConstAction", true}, {"ResourceStringAction", false}, {"MarkUnlocalizedAction", false}}},
      {"Unsorted classes", {{"SortingHintsAction", true}, {"SortUnsortedClassesAction", true}, {"StringToConstAction", false}}},
      {"Wrapped declarations", {{"UnwrapDeclarationAction", true}, {"SortingHintsAction", false}}},
      {"Void class sections", {{"ClassInterfaceHintsAction", true}}},
      {"Unused event handlers", {{"UnwiredEventhandlersAction", true}}},
      {"Irregular line breaks", {{"RepairLineBreaksAction", true}}},
      {"with statements", {{"ConvertWithAction", true}, {"RepairLineBreaksAction", false}}},
      {"Parsing Errors", {{"ConvertWithAction", false}, {"ResourceStringAction", false}, {"SortingHintsAction", false}}},
  };
  for (const TRow& Row : Rows) {
    // The category counts only while the messages node is shown, so each row starts from ckError.
    TContentsRuleInput In = Selected(ckError);
    In.MessagesCategory = QString::fromLatin1(Row.Category);
    ExpectVisible(ContentsActionRules(In), Row.Visible, In.MessagesCategory);
  }
  // The same category while a class is shown hides them.
  TContentsRuleInput Class = Selected(ckClass);
  // Same text as in the first row but with ckClass selected, so the kind is what turns the answers
  // to false.
  Class.MessagesCategory = QStringLiteral("Hard coded strings");
  ExpectVisible(ContentsActionRules(Class), {{"ResourceStringAction", false}, {"StringToConstAction", false}}, "class");
}

// --- member rules -------------------------------------------------------------------------

TDetailsRuleInput Content(TCodeItemKind Kind, TCodeItems Accepted, TKyxCustomItemKind Custom = xckNone) {
  // Baseline for the member rules. Focus, selection count and row count stay as constructed, for
  // each test to set. Accepted is passed in rather than derived from Kind, so a caller can
  // describe a container that takes few member kinds or none.
  TDetailsRuleInput In;
  In.ContentKind = Kind;
  In.CustomKind = Custom;
  In.Accepted = Accepted;
  In.HasImplementation = true;
  // Narrower than in Selected: only ckClass counts here, not ckInterface.
  In.SupportsInheritance = Kind == ckClass;
  In.LanguageSupportsAttributes = true;
  return In;
}

// Routine is given by hand and not worked out from Kind, so callers must keep the two in step, as
// with ckMethod and true or ckField and false. The specifier, header and format facts are left for
// the caller.
TFocusedMemberFacts FocusedOf(TCodeItemKind Kind, bool Routine) {
  TFocusedMemberFacts F;
  F.Present = true;
  F.Kind = Kind;
  F.IsRoutine = Routine;
  F.HasLine = true;
  return F;
}

// Holds no ckProcedure, in line with AddProcAction being disabled for a class while the field,
// method, property and event actions are enabled.
const TCodeItems ClassAccepts{ckField, ckMethod, ckProperty, ckEvent, ckClass, ckDelegate};

// The inputs are built as small variations of one another, so that a changed answer points to the
// one fact that was changed. Copies are taken along the way, which makes the order of the
// assignments matter.
TEST(ExplorerDetailsRules, Table) {
  struct TRow {
    const char* Title;
    TDetailsRuleInput In;
    TExpectations Enabled;
  };
  TDetailsRuleInput Empty = Content(ckClass, ClassAccepts);
  // Base for Rearranging, Bad and NoLine below. All its facts must be set before those copies are
  // made, or the variants would differ in more than their own fact.
  TDetailsRuleInput Method = Content(ckClass, ClassAccepts);
  Method.Focused = FocusedOf(ckMethod, true);
  Method.Focused.HeaderBeforeBegin = true;
  Method.SelectedCount = 1;
  Method.RowCount = 3;
  Method.RefactoringEditorAvailable = true;
  TDetailsRuleInput Field = Content(ckClass, ClassAccepts);
  Field.Focused = FocusedOf(ckField, false);
  // Two members are selected, and editing is still expected to be enabled for the focused one.
  Field.SelectedCount = 2;
  Field.RowCount = 2;
  TDetailsRuleInput Rearranging = Method;
  // Moving up and down is disabled for the plain focused method and enabled with only this flag
  // added.
  Rearranging.RearrangeOn = true;
  TDetailsRuleInput Bad = Method;
  // Blocks renaming but not editing, so the two actions cannot share one condition.
  Bad.Focused.BadlyFormatted = true;
  TDetailsRuleInput NoLine = Method;
  // Takes away the method and parameter object commands, while renaming a parameter does not need
  // the line.
  NoLine.Focused.HasLine = false;
  TDetailsRuleInput Prop = Content(ckClass, ClassAccepts);
  Prop.Focused = FocusedOf(ckProperty, false);
  // Only the read side is set, which must enable going to the read member and leave the write
  // member disabled.
  Prop.Focused.HasReadSpecifier = true;
  Prop.SelectedCount = 1;
  TDetailsRuleInput Module = Content(ckModule, TCodeItems{ckProcedure, ckDelegate});
  Module.SelectedCount = 1;
  Module.HasImplementation = false;
  // With nothing accepted, cutting, copying and pasting are off, yet AddDelegateAction stays
  // enabled, so that action does not rest on the accepted set alone.
  TDetailsRuleInput Enum = Content(ckEnum, {});
  Enum.SelectedCount = 1;
  // Search and Region have equal inputs except for the custom kind. Search results get the
  // filters, cut and copy; a region reference gets none of these, though both accept nothing.
  TDetailsRuleInput Search = Content(ckCustom, {}, xckSearchResults);
  Search.SelectedCount = 1;
  TDetailsRuleInput Region = Content(ckCustom, {}, xckRegionRef);
  Region.SelectedCount = 1;
  // No member is focused in the three message inputs, so their answers follow from the number
  // selected. One message enables locating and the string commands, two leave only locating, and
  // none disables both.
  TDetailsRuleInput Messages = Content(ckError, {});
  Messages.SelectedCount = 1;
  TDetailsRuleInput TwoMessages = Messages;
  TwoMessages.SelectedCount = 2;
  TDetailsRuleInput NoMessage = Messages;
  NoMessage.SelectedCount = 0;
  // Leaves ckEvent out of the accepted kinds, and AddEventAction is expected to be disabled
  // accordingly.
  TDetailsRuleInput Record = Content(ckRecord, TCodeItems{ckField, ckMethod, ckProperty});
  Record.SelectedCount = 1;
  const TRow Rows[] = {
      {"class, nothing focused", Empty,
       {{"AddFieldAction", true}, {"AddMethodAction", true}, {"AddPropertyAction", true}, {"AddIndexerAction", true},
        {"AddEventAction", true}, {"AddResClauseAction", false}, {"AddProcAction", false}, {"AddDelegateAction", true},
        {"ContainersFilterAction", true}, {"TypesFilterAction", true}, {"UnhandledTypesFilterAction", false},
        {"AccessorsFilterAction", true}, {"LocalProcFilterAction", true}, {"EditMemberAction", false},
        {"DeleteMembersAction", false}, {"LocateDeclAction", false}, {"LocateImplAction", false},
        {"SelectAllAction", false}, {"PasteMembersAction", true}, {"PastePrototypeAction", true},
        {"RearrangeAction", true}, {"ImplementationLikeInterfaceAction", true}, {"GotoAncestorAction", true},
        {"CopyMembersAction", false}, {"FactoryMethodAction", false}}},
      {"focused method", Method,
       {{"EditMemberAction", true}, {"RenameMemberAction", true}, {"DeleteMembersAction", true}, {"SelectCodeAction", true},
        {"LocateDeclAction", true}, {"LocateImplAction", true}, {"AddLocalProcAction", true}, {"RenameParamAction", true},
        {"GotoInheritedMethodAction", true}, {"AddDelegateFromMethodAction", true}, {"MethodObjectAction", true},
        {"ParamObjectAction", true}, {"FactoryMethodAction", true}, {"SelectAllAction", true}, {"CutMembersAction", true},
        {"CopyMembersAction", true}, {"ToggleFavoriteAction", true}, {"ExtractClassAction", true},
        {"AttributeWizardAction", true}, {"NormalizeLocalsAction", true}, {"NormalizeUsesClauseAction", false},
        {"MoveUpAction", false}, {"MoveDownAction", false}, {"GotoReadMemberAction", false}}},
      {"rearrange on", Rearranging, {{"MoveUpAction", true}, {"MoveDownAction", true}}},
      {"badly formatted", Bad, {{"RenameMemberAction", false}, {"EditMemberAction", true}}},
      {"routine without line", NoLine,
       {{"MethodObjectAction", false}, {"ParamObjectAction", false}, {"RenameParamAction", true}}},
      {"focused field", Field,
       {{"AddLocalProcAction", false}, {"RenameParamAction", false}, {"GotoInheritedMethodAction", false},
        {"MethodObjectAction", false}, {"EditMemberAction", true}, {"CopyMemberNameAction", true}}},
      {"property with read", Prop, {{"GotoReadMemberAction", true}, {"GotoWriteMemberAction", false}}},
      {"module", Module,
       {{"AddProcAction", true}, {"AddFieldAction", false}, {"NormalizeUsesClauseAction", true},
        {"NormalizeLocalsAction", true}, {"LocalProcFilterAction", false}, {"ContainersFilterAction", false},
        {"TypesFilterAction", true}, {"ImplementationLikeInterfaceAction", false}, {"ExtractClassAction", false},
        {"GotoAncestorAction", false}, {"PastePrototypeAction", false}}},
      {"enumeration", Enum,
       {{"CutMembersAction", false}, {"CopyMembersAction", false}, {"PasteMembersAction", false},
        {"AddDelegateAction", true}, {"CopyMemberNameAction", true}}},
      {"module search", Search,
       {{"FieldFilterAction", true}, {"MethodFilterAction", true}, {"ResClauseFilterAction", true},
        {"ContainersFilterAction", true}, {"UnhandledTypesFilterAction", true}, {"CutMembersAction", true},
        {"CopyMembersAction", true}, {"ExtractInterfaceAction", true}, {"AttributeWizardAction", false},
        {"AddDelegateAction", true}, {"RearrangeAction", false}}},
      {"region reference", Region,
       {{"CutMembersAction", false}, {"CopyMembersAction", false}, {"FieldFilterAction", false}}},
      {"one message", Messages,
       {{"LocateDeclAction", true}, {"LocateImplAction", true}, {"ResourceStringAction", true},
        {"StringToConstAction", true}, {"ConvertWithAction", true}, {"CutMembersAction", false},
        {"CopyMembersAction", true}, {"CopyMemberNameAction", false}}},
      {"two messages", TwoMessages,
       {{"ResourceStringAction", false}, {"StringToConstAction", false}, {"ConvertWithAction", false},
        {"LocateDeclAction", true}}},
      {"no message selected", NoMessage, {{"LocateDeclAction", false}, {"ResourceStringAction", false}}},
      {"record", Record, {{"ExtractRecordAction", true}, {"AddEventAction", false}, {"AccessorsFilterAction", true}}},
  };
  for (const TRow& Row : Rows) ExpectEnabled(DetailsActionRules(Row.In), Row.Enabled, QString::fromLatin1(Row.Title));
}

// Expects no entry at all rather than an answer of false. Applying false would disable the
// actions, while a missing entry leaves their state as it is.
TEST(ExplorerDetailsRules, StringCommandsOutsideMessagesAreLeftAlone) {
  TDetailsRuleInput In = Content(ckClass, ClassAccepts);
  In.SelectedCount = 1;
  const TActionRuleResults R = DetailsActionRules(In);
  for (const char* Name : {"ResourceStringAction", "StringToConstAction", "ConvertWithAction"})
    EXPECT_EQ(FindRuleResult(R, QLatin1StringView(Name)), nullptr) << Name;
}

// Accepts fields only, so the container and type filters have nothing to show and must be hidden,
// not just disabled.
TEST(ExplorerDetailsRules, FilterVisibilityFollowsEnabling) {
  TDetailsRuleInput In = Content(ckRecord, TCodeItems{ckField});
  const TActionRuleResults R = DetailsActionRules(In);
  ExpectVisible(R, {{"ContainersFilterAction", false}, {"TypesFilterAction", false}, {"UnhandledTypesFilterAction", false}},
                "record");
  ExpectVisible(R, {{"ExploreContainerAction", false}}, "record");
  // R was computed before this change and does not follow it, so the rules are run again for the
  // nested class.
  In.Focused = FocusedOf(ckClass, false);
  ExpectVisible(DetailsActionRules(In), {{"ExploreContainerAction", true}}, "nested class");
}

TEST(ExplorerFocusedMember, FactsOfItems) {
  auto Proc = TCodeItem::NewItem<TProcItem>();
  Proc->SetLineNr(4);
  Proc->SetHeaderEndLine(4);
  Proc->SetBeginLine(6);
  TFocusedMemberFacts F = FocusedMemberFacts(Proc.get());
  EXPECT_TRUE(F.Present);
  EXPECT_TRUE(F.IsRoutine);
  EXPECT_TRUE(F.HasLine);
  EXPECT_TRUE(F.HeaderBeforeBegin);
  Proc->SetLineNr(-1);
  Proc->SetBeginLine(4);
  // The facts are a snapshot of the item, so they have to be taken again after the setters.
  F = FocusedMemberFacts(Proc.get());
  EXPECT_FALSE(F.HasLine);
  EXPECT_FALSE(F.HeaderBeforeBegin);

  auto Prop = TCodeItem::NewItem<TPropertyItem>();
  // Only the write specifier is set; the untouched read specifier must be reported as missing.
  Prop->SetWriteSpec(QStringLiteral("SetValue"));
  F = FocusedMemberFacts(Prop.get());
  EXPECT_FALSE(F.IsRoutine);
  EXPECT_FALSE(F.HasReadSpecifier);
  EXPECT_TRUE(F.HasWriteSpecifier);
  // A null item is valid input and gives facts with Present false, so callers need no check of
  // their own.
  EXPECT_FALSE(FocusedMemberFacts(nullptr).Present);
}

// The routine test is passed in as a function, which lets the test make it throw. The exception
// must be caught inside and turned into an absent member; the second half shows that the rules
// then treat the item as not focused.
TEST(ExplorerFocusedMember, RoutineTestThatRaisesCountsAsNoMember) {
  auto Proc = TCodeItem::NewItem<TProcItem>();
  const TFocusedMemberFacts F =
      FocusedMemberFacts(Proc.get(), [](const TCodeItem*) -> bool { throw EKvToolsException(QStringLiteral("bad cast")); });
  EXPECT_FALSE(F.Present);
  TDetailsRuleInput In = Content(ckClass, ClassAccepts);
  In.Focused = F;
  // One member counts as selected, so the disabled answers come from the missing focus and not
  // from an empty selection.
  In.SelectedCount = 1;
  ExpectEnabled(DetailsActionRules(In),
                {{"EditMemberAction", false}, {"DeleteMembersAction", false}, {"RenameParamAction", false},
                 {"LocateDeclAction", false}},
                "raising test");
}

// Each entry can answer for Enabled, Visible, both or neither, and an empty answer must leave the
// action's state alone.
TEST(ExplorerActionRules, ApplyingSetsOnlyTheAnsweredStates) {
  TCustomAction Edit;
  TCustomAction Explore;
  // Hidden beforehand, because a new action is already visible and the answer of true would
  // otherwise prove nothing.
  Explore.SetVisible(false);
  const TActionRuleResults Results = {{QStringLiteral("EditMemberAction"), false, std::nullopt},
                                      {QStringLiteral("ExploreContainerAction"), std::nullopt, true},
                                      {QStringLiteral("Unknown"), true, true}};
  // The callback maps names to actions and may return null. The entry for Unknown answers both
  // states, so applying it without a null check would dereference a null pointer.
  ApplyActionRules(Results, [&](const QString& Name) -> TCustomAction* {
    if (Name == QStringLiteral("EditMemberAction")) return &Edit;
    if (Name == QStringLiteral("ExploreContainerAction")) return &Explore;
    return nullptr;
  });
  EXPECT_FALSE(Edit.Enabled());
  // The entry gave no visible answer, so the state the action was created with must survive. The
  // same holds for the enabled state of Explore below.
  EXPECT_TRUE(Edit.isVisible());
  EXPECT_TRUE(Explore.isVisible());
  EXPECT_TRUE(Explore.Enabled());
}

}  // namespace
