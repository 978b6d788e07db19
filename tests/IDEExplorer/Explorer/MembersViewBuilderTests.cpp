// The member rows: dispatch grouping, local routines, module and record rows, search matches,
// the search bar's name match, messages and the two rearrange modes.

#include "ExplorerBuildersTestSupport.h"

#include "Common/Kyx.ImagesConst.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/ParseMessages.h"
#include "OptionsModel/JarnexOpts.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Checks the rows that TMembersViewBuilder produces, mostly by flattening them into marked names
// and comparing lists. SetUp parses one Pascal unit. A typical test picks an item from it as the
// parent, resets the inherited Filter with DefaultFilter, narrows it and calls Names, which
// rebuilds the inherited Details. The rows stay in Details after Names returns, so a test can go
// on to inspect the images or items of single rows. Sort mode, accessor option and dispatch prefix
// live in shared options rather than in Filter, so a changed value outlasts the call that set it.
class MembersViewBuilder : public ExplorerBuilderTest {
protected:
  void SetUp() override {
    ExplorerBuilderTest::SetUp();
    Module = ParseFixture(QStringLiteral("Members.pas"));
  }
  // gtest also runs TearDown after a failed ASSERT, so a prefix set halfway through a test is
  // cleared even when the test's own reset is never reached.
  void TearDown() override {
    if (TPreferences* preferences = Preferences(lanPascal)) preferences->SetEventDispatchPrefix(QString());
    ExplorerBuilderTest::TearDown();
  }

  // Gives nullptr for an unknown name; index is read only after a successful find, as it is
  // uninitialised before.
  TCodeItem* Child(const QString& Name) const {
    int index;
    return Module->FindChildOnName(Name, index) ? Module->Children(index) : nullptr;
  }
  // The rows for Parent at the frame's filter defaults and the given sort mode: nesting marks
  // and names.
  QStringList Names(TCodeItem* Parent, TMemberOrder Mode, const TSearchBarMatchOptions& Search = {}) {
    // Set on every call, so no test depends on the sort mode an earlier one left behind.
    JarnexOptions()->SetDetailsSortMode(Mode);
    // Rows of an earlier call are dropped here, so row indexes found before a second Names call no
    // longer hold.
    Details.Clear();
    TMembersViewBuilder::Execute(Parent, &Details, &Filter, Search);
    QStringList names;
    for (int i = 0; i < Details.Count(); ++i) {
      const TCacheItem* row = Details.Rows(i);
      // The depth wins over the Nested flag: level 2 gives ">>Inner1", a Nested row at level 0
      // gives "+DoChange", and other rows keep the bare name.
      names << (row->NestingLevel > 0 ? QString(row->NestingLevel, u'>') : row->Nested ? QStringLiteral("+") : QString()) +
                   row->Name;
    }
    return names;
  }

  TModuleItem* Module = nullptr;
};

TEST_F(MembersViewBuilder, DispatchMethodsFollowTheirEventsInSortedLists) {
  TCodeItem* control = Child(QStringLiteral("TControlBase"));
  ASSERT_NE(control, nullptr);
  DefaultFilter(control);
  const QStringList names = Names(control, moName);
  // Each event is followed by its nested dispatch method; DoScroll has a parameter and is
  // still a procedure, DoScrollTo is a constructor and no dispatch method.
  for (const auto& [event, dispatch] : {std::pair{"OnChange", "+DoChange"}, {"OnClick", "+DoClick"},
                                         {"OnScroll", "+DoScroll"}}) {
    // indexOf gives -1 for a missing event; without the ASSERT below, at + 1 would be 0 and the
    // first row would be taken for the dispatch method.
    const qsizetype at = names.indexOf(QString::fromLatin1(event));
    ASSERT_GE(at, 0) << event << ": " << names.join(u' ').toStdString();
    EXPECT_EQ(names.value(at + 1), QString::fromLatin1(dispatch)) << names.join(u' ').toStdString();
  }
  EXPECT_TRUE(names.contains(QStringLiteral("DoScrollTo")));
  // Both spellings together must occur once: the method is moved below its event, not repeated
  // there.
  EXPECT_EQ(names.count(QStringLiteral("+DoChange")) + names.count(QStringLiteral("DoChange")), 1);
}

TEST_F(MembersViewBuilder, CodeOrderMovesNothing) {
  TCodeItem* control = Child(QStringLiteral("TControlBase"));
  DefaultFilter(control);
  // In code order the dispatch methods keep their place among the methods and get no "+", while
  // local routines still follow Apply with their depth.
  EXPECT_EQ(Names(control, moCode),
            (QStringList{"FCaption", "FOnChange", "FOnClick", "FOnScroll", "GetCaption", "SetCaption", "DoChange",
                         "DoClick", "HandleClick", "DoScroll", "DoScrollTo", "Apply", ">Outer1", ">>Inner1", ">Outer2",
                         "Caption", "OnChange", "OnClick", "OnScroll"}));
}

TEST_F(MembersViewBuilder, APreferredPrefixIsTriedFirst) {
  Preferences(lanPascal)->SetEventDispatchPrefix(QStringLiteral("Handle"));
  EXPECT_EQ(EventDispatchPrefixes(), (QStringList{"Handle", "", "Do"}));
  TCodeItem* control = Child(QStringLiteral("TControlBase"));
  DefaultFilter(control);
  const QStringList names = Names(control, moName);
  const qsizetype at = names.indexOf(QStringLiteral("OnClick"));
  ASSERT_GE(at, 0);
  // The class has both HandleClick and DoClick, so the order of the prefixes decides: "On" gives
  // way to "Handle" before "Do" gets a turn.
  EXPECT_EQ(names.value(at + 1), QStringLiteral("+HandleClick"));
  // OnChange has no HandleChange and no Change: DoChange.
  EXPECT_EQ(names.value(names.indexOf(QStringLiteral("OnChange")) + 1), QStringLiteral("+DoChange"));

  // A preference equal to a built-in prefix moves to the front and is not tried twice, so two
  // entries remain instead of three.
  Preferences(lanPascal)->SetEventDispatchPrefix(QStringLiteral("Do"));
  EXPECT_EQ(EventDispatchPrefixes(), (QStringList{"Do", ""}));
  Preferences(lanPascal)->SetEventDispatchPrefix(QString());
  EXPECT_EQ(EventDispatchPrefixes(), (QStringList{"", "Do"}));
}

TEST_F(MembersViewBuilder, AnOverridingEventGetsNoDispatchMethod) {
  // The parser makes a redeclared event ("property OnChange;") a property; an event that
  // overrides is marked here.
  TCodeItem* control = Child(QStringLiteral("TControlBase"));
  DefaultFilter(control);
  int index;
  ASSERT_TRUE(control->FindChildOnName(QStringLiteral("OnChange"), index));
  auto* event = dynamic_cast<TPropertyItem*>(control->Children(index));
  ASSERT_NE(event, nullptr);
  ASSERT_EQ(event->Kind(), ckEvent);
  // Must be set before Names, because the grouping is worked out while the rows are built.
  event->SetDirective(prOverride, true);
  const QStringList names = Names(control, moName);
  EXPECT_TRUE(names.contains(QStringLiteral("DoChange"))) << names.join(u' ').toStdString();
  EXPECT_FALSE(names.contains(QStringLiteral("+DoChange")));
  // OnClick keeps its dispatch method, which shows that the override affects one event and not the
  // whole class.
  EXPECT_EQ(names.value(names.indexOf(QStringLiteral("OnClick")) + 1), QStringLiteral("+DoClick"));
}

TEST_F(MembersViewBuilder, WithoutEventsOrMethodsAdmittedNothingIsGrouped) {
  TCodeItem* control = Child(QStringLiteral("TControlBase"));
  DefaultFilter(control);
  // ckEvent is left out, so there is no event row to attach DoChange to and it stays a plain row.
  Filter.SetClassMemFilter(TCodeItems{ckMethod, ckProperty});
  const QStringList names = Names(control, moName);
  EXPECT_FALSE(names.contains(QStringLiteral("OnChange")));
  EXPECT_TRUE(names.contains(QStringLiteral("DoChange")));
}

TEST_F(MembersViewBuilder, LocalRoutinesFollowTheirRoutineDepthFirst) {
  TCodeItem* control = Child(QStringLiteral("TControlBase"));
  DefaultFilter(control);
  const QStringList names = Names(control, moKind);
  const qsizetype at = names.indexOf(QStringLiteral("Apply"));
  ASSERT_GE(at, 0);
  // Depth first means that Inner1, declared inside Outer1, comes before Outer2, the next routine
  // on Outer1's own level.
  EXPECT_EQ(names.mid(at, 4), (QStringList{"Apply", ">Outer1", ">>Inner1", ">Outer2"}));
  int index;
  // The search uses the plain row name; the ">" marks exist only in the strings Names returns.
  ASSERT_TRUE(Details.FindItemOnName(QStringLiteral("Inner1"), index));
  EXPECT_EQ(Details.Rows(index)->KindImage, KYXIMG_NESTED_PROCEDURE);
  EXPECT_EQ(Details.Rows(index)->VisIndex, -1);

  Filter.SetShowLocalProcs(false);
  EXPECT_FALSE(Names(control, moKind).contains(QStringLiteral(">Outer1")));
}

TEST_F(MembersViewBuilder, ModuleRoutinesAreListedOnceThenSectionsAndUses) {
  DefaultFilter(Module);
  // Without containers and types the exact list below covers just routines and sections.
  Filter.SetShowContainers(false);
  Filter.SetShowTypes(false);
  EXPECT_EQ(Names(Module, moCode),
            (QStringList{"GlobalProc", ">LocalOfGlobal", "GlobalFunc", "Helper", "interface", "implementation"}));
  EXPECT_TRUE(Details.ReversedVisibility());
}

TEST_F(MembersViewBuilder, RecordRowsAreFollowedByTheirVariantSections) {
  TCodeItem* record = Child(QStringLiteral("TVariantRec"));
  DefaultFilter(record);
  const QStringList names = Names(record, moName);
  // Guards the next line, where an empty list would ask for row -1.
  ASSERT_FALSE(names.isEmpty());
  // The variant section stays last although the rows are sorted by name, so it is recognised by
  // its kind.
  EXPECT_EQ(Details.Rows(Details.Count() - 1)->Item->Kind(), ckVariantSection) << names.join(u' ').toStdString();
  EXPECT_EQ(names.mid(0, 2), (QStringList{"Name", "Tag"}));
}

TEST_F(MembersViewBuilder, AccessorsFollowTheAccessorFilter) {
  TCodeItem* control = Child(QStringLiteral("TControlBase"));
  DefaultFilter(control);
  Filter.SetShowAccessors(false);
  const QStringList hidden = Names(control, moCode);
  // Accessors are not only methods: the field FCaption disappears together with GetCaption.
  EXPECT_FALSE(hidden.contains(QStringLiteral("GetCaption")));
  EXPECT_FALSE(hidden.contains(QStringLiteral("FCaption")));
  EXPECT_TRUE(hidden.contains(QStringLiteral("DoChange")));
  // An exclusive accessor filter shows accessors whose kind is not admitted.
  Filter.SetShowAccessors(true);
  // Only properties are admitted now, so GetCaption can appear solely through the exclusive
  // accessor option; DoChange, an ordinary method, stays out.
  Filter.SetClassMemFilter(TCodeItems{ckProperty});
  JarnexOptions()->SetExclusiveAccessFilter(true);
  const QStringList exclusive = Names(control, moCode);
  EXPECT_TRUE(exclusive.contains(QStringLiteral("GetCaption")));
  EXPECT_FALSE(exclusive.contains(QStringLiteral("DoChange")));
  // Puts the shared option back and, with the same Filter, shows that GetCaption disappears again.
  JarnexOptions()->SetExclusiveAccessFilter(false);
  EXPECT_FALSE(Names(control, moCode).contains(QStringLiteral("GetCaption")));
}

TEST_F(MembersViewBuilder, MemberSearchTextKeepsMatchingMembers) {
  TCodeItem* control = Child(QStringLiteral("TControlBase"));
  DefaultFilter(control);
  Filter.SetMemberSearchText(QStringLiteral("click"));
  EXPECT_EQ(Names(control, moCode), (QStringList{"FOnClick", "DoClick", "HandleClick", "OnClick"}));
  // The options are case sensitivity, then substrings. With both off the text must begin the name,
  // and no member begins with "click".
  EXPECT_EQ(Names(control, moCode, {false, false}), QStringList{});
  Filter.SetMemberSearchText(QStringLiteral("Do"));
  EXPECT_EQ(Names(control, moCode, {true, false}), (QStringList{"DoChange", "DoClick", "DoScroll", "DoScrollTo"}));
}

struct TSearchCase {
  const char* Text;
  bool Containers;
  QStringList Rows;
};

TEST_F(MembersViewBuilder, ModuleSearchListsMatchesBelowTheirContainers) {
  // "DoCh" matches methods only, yet their classes are listed above them even with containers
  // switched off. "Variant" matches just a container, which needs the switch on. "global" finds
  // module routines, so the module's own row heads them.
  const TSearchCase cases[] = {
      {"DoCh", false, {"TControlBase", "+DoChange", "TDerivedControl", "+DoChange"}},
      {"DoCh", true, {"TControlBase", "+DoChange", "TDerivedControl", "+DoChange"}},
      {"Variant", true, {"TVariantRec"}},
      {"Variant", false, {}},
      {"global", false, {"Members", "+GlobalFunc", "+GlobalProc"}},
  };
  for (const TSearchCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Comes first in each round, as it resets the Filter that the following lines fill. The parent
    // is nullptr, so the module to search is given through the Filter.
    DefaultFilter(nullptr);
    Filter.SetModule(Module);
    Filter.SetCurContent(ckCustom);
    Filter.SetCurCustomKind(xckSearchResults);
    Filter.SetShowContainers(c.Containers);
    Filter.SetMemberSearchText(QString::fromLatin1(c.Text));
    EXPECT_EQ(Names(nullptr, moName), c.Rows);
  }
  int index;
  // Reads the rows left by the last case, so "global" has to stay at the end of the table.
  ASSERT_TRUE(Details.FindItemOnName(QStringLiteral("GlobalFunc"), index));
  EXPECT_EQ(Details.Rows(index)->KindImage, KYXIMG_PROCEDURE);
}

struct TMatchCase {
  const char* Name;
  const char* Text;
  bool CaseSensitive;
  bool SubStrings;
  bool Match;
};

TEST(SearchBarMatch, FollowsCaseAndSubStringOptions) {
  // Without substrings the text must start the name: "CHANGE" fails on "DoChange" but passes once
  // substrings are allowed. Empty text matches.
  const TMatchCase cases[] = {
      {"DoChange", "DO", false, false, true},   {"DoChange", "CHANGE", false, false, false},
      {"DoChange", "CHANGE", false, true, true}, {"DoChange", "Do", true, false, true},
      {"DoChange", "do", true, true, false},     {"DoChange", "Change", true, true, true},
      {"DoChange", "", false, false, true},      {"doChange", "Do", true, false, false},
  };
  for (const TMatchCase& c : cases)
    EXPECT_EQ(IsSearchBarMatch(QString::fromLatin1(c.Name), QString::fromLatin1(c.Text), {c.CaseSensitive, c.SubStrings}),
              c.Match)
        << c.Name << " " << c.Text << " case " << c.CaseSensitive << " sub " << c.SubStrings;
}

TEST_F(MembersViewBuilder, MessagesGiveOneRowEach) {
  auto messages = TCodeItem::NewItem<TMessagesItem>();
  messages->AddMessage(QStringLiteral("broken"), 7, 2, smtError);
  messages->AddMessage(QStringLiteral("odd"), 9, 1, smtWarning);
  messages->AddMessage(QStringLiteral("note"), 12, 3, smtInfo);
  DefaultFilter(messages.get());
  TMembersViewBuilder::Execute(messages.get(), &Details, &Filter);
  // Rows keep the order in which the messages were added, and the second argument of AddMessage
  // (7, 9, 12) comes back as the i value.
  EXPECT_EQ(RowTable(Details), (QStringList{"broken k117 v117 i7", "odd k118 v118 i9", "note k119 v119 i12"}));
  // Message rows have no code item behind them, so code that reads Item from a row must expect
  // nullptr.
  for (int i = 0; i < Details.Count(); ++i) EXPECT_EQ(Details.Rows(i)->Item, nullptr);
}

TEST_F(MembersViewBuilder, OtherReferenceContentGivesNoRows) {
  DefaultFilter(nullptr);
  Filter.SetModule(Module);
  Filter.SetCurContent(ckCustom);
  for (TKyxCustomItemKind kind : {xckAncestorRef, xckInterfaceRef, xckRegionRef}) {
    Filter.SetCurCustomKind(kind);
    // The parent is a class that has members, so the empty result comes from the custom kind and
    // not from an empty parent.
    EXPECT_EQ(Names(Child(QStringLiteral("TControlBase")), moName), QStringList{});
  }
}

TEST_F(MembersViewBuilder, RearrangeModesListDeclarationsOrImplementations) {
  TCodeItem* control = Child(QStringLiteral("TControlBase"));
  DefaultFilter(control);
  Filter.SetRearrangeMode(xrmInterface);
  // Declaration order wins over the requested moName. The list equals the moCode one without the
  // local routines, and no dispatch method is nested.
  EXPECT_EQ(Names(control, moName),
            (QStringList{"FCaption", "FOnChange", "FOnClick", "FOnScroll", "GetCaption", "SetCaption", "DoChange",
                         "DoClick", "HandleClick", "DoScroll", "DoScrollTo", "Apply", "Caption", "OnChange", "OnClick",
                         "OnScroll"}));
  Filter.SetRearrangeMode(xrmImplementation);
  // Only routines with a body are left: the four fields, the property and the three events drop
  // out, which takes 16 rows down to 8.
  EXPECT_EQ(Names(control, moName), (QStringList{"Apply", "DoScroll", "DoClick", "DoChange", "GetCaption", "SetCaption",
                                                 "HandleClick", "DoScrollTo"}));
  DefaultFilter(Module);
  // The mode is set again after DefaultFilter has prepared the Filter for the new parent.
  Filter.SetRearrangeMode(xrmInterface);
  const QStringList interfaceRows = Names(Module, moName);
  EXPECT_EQ(interfaceRows.count(QStringLiteral("GlobalProc")), 1) << interfaceRows.join(u' ').toStdString();
  Filter.SetRearrangeMode(xrmImplementation);
  EXPECT_EQ(Names(Module, moName), (QStringList{"Helper", "GlobalFunc", "GlobalProc"}));
}

}  // namespace
}  // namespace kyx::test
