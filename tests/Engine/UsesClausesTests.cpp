/*
 * Exercises a uses clause, which keeps unit names and module paths in parallel lists beside a
 * separate uses text and a few flags. The fixture creates a module and hangs an empty clause under
 * it. The tests fill that clause and then check lookup, removal, clearing, copying, and the
 * declaration and state texts made from it. Names and paths share an index, so a removal has to
 * take an entry from both lists.
 */
#include "Engine/UsesClauses.h"

#include "CodeModelTestSupport.h"
#include "Engine/ModuleItems.h"
#include "World/Dictionaries.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kyx;
using kyx::test::CodeModelTest;

namespace {

using kyx::test::Q;

QStringList Units(const TUsesClause& Clause) {
  QStringList units;
  for (int i = 0; i < Clause.UnitCount(); ++i) {
    const QString path = Clause.ModulePaths(i);
    units.append(path.isEmpty() ? Clause.Units(i) : Clause.Units(i) + u'@' + path);
  }
  return units;
}

class UsesClauseTest : public CodeModelTest {
protected:
  void SetUp() override {
    CodeModelTest::SetUp();
    Module = TCodeItem::NewItem<TModuleItem>();
    Clause = TCodeItem::NewChild<TUsesClause>(Module.get());
  }
  // The module goes before the base fixture is taken down, the reverse of SetUp. Clause must not
  // be used after the reset.
  void TearDown() override {
    Module.reset();
    CodeModelTest::TearDown();
  }
  std::unique_ptr<TModuleItem> Module;
  TUsesClause* Clause = nullptr;
};

TEST_F(UsesClauseTest, AClauseIsPublicUntilItsSectionSaysOtherwise) {
  EXPECT_EQ(Clause->Kind(), ckUses);
  EXPECT_EQ(Clause->Visibility(), scPublic);
  EXPECT_EQ(Clause->UnitCount(), 0);
  EXPECT_EQ(Clause->ListDescription(), "interface uses clause");
  // The public flag alone decides whether the clause describes itself as interface or
  // implementation.
  Clause->SetIsPublic(false);
  EXPECT_EQ(Clause->ListDescription(), "implementation uses clause");
}

TEST_F(UsesClauseTest, UnitsAndPathsStayInStep) {
  Clause->AddUnit(Q("A"), QString());
  Clause->AddUnit(Q("B"), Q("b.pas"));
  EXPECT_EQ(Units(*Clause), (QStringList{"A", "B@b.pas"}));

  // Removal ignores case, so "a" takes out "A". B moves to index 0 and its path has to move with
  // it.
  Clause->RemoveUnit(Q("a"));
  EXPECT_EQ(Units(*Clause), QStringList{"B@b.pas"});
  EXPECT_EQ(Clause->ModulePaths(0), "b.pas");
  // Removing an unknown unit does nothing, while reading outside the range throws, as the next
  // lines show.
  Clause->RemoveUnit(Q("Missing"));
  EXPECT_EQ(Clause->UnitCount(), 1);
  EXPECT_THROW(Clause->Units(1), EStringListError);
  EXPECT_THROW(Clause->ModulePaths(-1), EStringListError);
}

TEST_F(UsesClauseTest, FindUnitGivesTheFirstMatchOrMinusOne) {
  Clause->AddUnit(Q("System.SysUtils"), QString());
  Clause->AddUnit(Q("Classes"), Q("..\\rtl\\Classes.pas"));
  Clause->AddUnit(Q("classes"), QString());
  struct TCase {
    const char* Name;
    int Index;
  };
  // Only the whole unit name matches, in any case: neither the last part of a dotted name nor the
  // file name in a path is enough. "Classes" gives 1 although index 2 also fits.
  const TCase cases[] = {{"System.SysUtils", 0}, {"SYSTEM.SYSUTILS", 0}, {"Classes", 1}, {"CLASSES", 1},
                         {"SysUtils", -1},       {"", -1},               {"Classes.pas", -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // 99 is no expected result, so the check below proves that a failed search writes -1 and does
    // not leave the variable as it was.
    int index = 99;
    EXPECT_EQ(Clause->FindUnit(Q(c.Name), index), c.Index >= 0);
    EXPECT_EQ(index, c.Index);
    EXPECT_EQ(Clause->ContainsUnit(Q(c.Name)), c.Index >= 0);
  }
  // Of two units of one name, the first goes.
  Clause->RemoveUnit(Q("classes"));
  EXPECT_EQ(Units(*Clause), (QStringList{"System.SysUtils", "classes"}));
}

TEST_F(UsesClauseTest, TheDeclarationIsTheLanguagesUsesText) {
  // No unit is added here: the declaration is made from the uses text and not from the unit list.
  Clause->SetUsesList(Q("SysUtils, Classes"));
  EXPECT_EQ(Clause->Declaration(), "uses\r  SysUtils, Classes;");
}

TEST_F(UsesClauseTest, ClearEmptiesTheListsButKeepsTheItemAndItsExternAlias) {
  Clause->AddUnit(Q("A"), Q("a.pas"));
  Clause->SetUsesList(Q("A in 'a.pas'"));
  Clause->SetHasDirective(true);
  Clause->SetExternAlias(true);
  // Gives the clause a child, so that the child count of 0 after Clear means something.
  TCodeItem::NewChild<kyx::test::TTestItem>(Clause);
  Clause->Clear();
  EXPECT_EQ(Clause->Parent(), Module.get());
  EXPECT_EQ(Clause->ChildCount(), 0);
  EXPECT_EQ(Clause->UnitCount(), 0);
  EXPECT_EQ(Clause->UsesList(), QString());
  EXPECT_FALSE(Clause->HasDirective());
  EXPECT_TRUE(Clause->ExternAlias());
}

TEST_F(UsesClauseTest, TheDeclarationCopiesBothListsTheTextAndTheFlags) {
  Clause->SetName(Q("uses"));
  Clause->AddUnit(Q("A"), QString());
  Clause->AddUnit(Q("B"), Q("b.pas"));
  Clause->SetUsesList(Q("A, B in 'b.pas'"));
  Clause->SetHasDirective(true);
  Clause->SetExternAlias(true);
  Clause->SetIsPublic(false);
  // Set to a value other than the default, so that the -1 expected in the copy shows the line
  // number was left out.
  Clause->SetLineNr(4);

  auto copy = TCodeItem::NewItem<TUsesClause>();
  // An entry already there shows that the lists are replaced and not appended to.
  copy->AddUnit(Q("Old"), QString());
  copy->AssignDeclaration(Clause);
  EXPECT_EQ(Units(*copy), (QStringList{"A", "B@b.pas"}));
  EXPECT_EQ(copy->UsesList(), "A, B in 'b.pas'");
  EXPECT_TRUE(copy->HasDirective());
  EXPECT_TRUE(copy->ExternAlias());
  EXPECT_FALSE(copy->IsPublic());
  EXPECT_EQ(copy->LineNr(), -1);  // positions are Assign's

  // The copy is independent of its source.
  Clause->RemoveUnit(Q("A"));
  EXPECT_EQ(copy->UnitCount(), 2);
}

TEST_F(UsesClauseTest, TheStateHoldsTheFlagsAndTheListsOnOneLineEach) {
  Clause->AddUnit(Q("A"), QString());
  Clause->AddUnit(Q("B"), Q("sub\\b.pas"));
  // Holds a line break and a backslash, the two things the state text has to escape. The break
  // becomes \N and the backslash is doubled, so each list fits on one line.
  Clause->SetUsesList(Q("A,\r\n  B in 'sub\\b.pas'"));
  Clause->SetHasDirective(true);
  TDictionary state;
  Clause->GetStateAttrs(state);
  const QStringList entries = state.ToStringList();
  EXPECT_TRUE(entries.contains(Q("ExternAlias=False")));
  EXPECT_TRUE(entries.contains(Q("HasDirective=True")));
  ASSERT_GE(entries.size(), 5);
  // Looks at the last five entries only and leaves open what precedes them. Every list item ends
  // in \N, so the empty path of A appears as a \N right after the equals sign, ahead of B's path.
  EXPECT_EQ(entries.mid(entries.size() - 5),
            (QStringList{"EndLine=0", "HeaderEndLine=0", "Units=A\\NB\\N", "UsesList=A,\\N  B in 'sub\\\\b.pas'",
                         "ModulePaths=\\Nsub\\\\b.pas\\N"}));
}

}  // namespace
