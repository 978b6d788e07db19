// The class member editor on declarations the parser could not read whole: a command that would
// write such a heading from the model refuses with the text untouched, instead of losing the
// part of the heading the model lacks.
#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/PropLinks.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace jarnex_bad_format {

// A Free Pascal heritage ("specialize") the Delphi grammar cannot read: the class is marked
// bad-format and the rest of its heading is read as a member on the heading's line.
const QStringList BadHeritageUnit = {
    QStringLiteral("unit integerlist;"),
    QStringLiteral("{$mode objfpc}"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TByteList = class(specialize TFPGList<Byte>)"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure Sort; overload;"),
    QStringLiteral("  end;"),
    QStringLiteral("implementation"),
    QStringLiteral("procedure TByteList.Sort;"),
    QStringLiteral("begin"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

class JarnexBadFormatTest : public PascalEditorTest {
protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitializeJarnexEditors();
    InitializePropLinks();
    ResetEditingOptions();
    ModuleEditorFactory() = [](TModuleItem* Module, TEditSynchronizer* Synchronizer) -> std::unique_ptr<TModuleEditor> {
      return std::make_unique<TJarnexEditor>(Module, Synchronizer);
    };
  }
  void TearDown() override {
    PascalEditorTest::TearDown();
    FinalizePropLinks();
    FinalizeJarnexEditors();
  }

  // The child of Class on the class's own heading line, if the parser made one.
  static TCodeItem* MemberOnHeading(TCodeItem* Class) {
    for (int i = 0; i < Class->ChildCount(); ++i)
      if (Class->Children(i)->LineNr() == Class->LineNr()) return Class->Children(i);
    return nullptr;
  }
};

TEST_F(JarnexBadFormatTest, RenamingABadFormatClassRefusesAndKeepsItsHeritage) {
  LinkText(BadHeritageUnit);
  TCodeItem* c = FindItem(QStringLiteral("TByteList"));
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->BadFormat());
  EXPECT_THROW(CurrentLink()->Editor()->RenameItem(c, c->Name(), QStringLiteral("TBytes")), EKvToolsException);
  EXPECT_TRUE(SameLines(BadHeritageUnit, *CurrentLink()->Buffer()));
}

TEST_F(JarnexBadFormatTest, RenamingWhatTheParserReadFromABadHeadingRefusesAndKeepsTheHeading) {
  LinkText(BadHeritageUnit);
  TCodeItem* c = FindItem(QStringLiteral("TByteList"));
  ASSERT_NE(c, nullptr);
  TCodeItem* member = MemberOnHeading(c);
  ASSERT_NE(member, nullptr) << "the grammar reads the rest of the heading as a member";
  EXPECT_THROW(CurrentLink()->Editor()->RenameItem(member, member->Name(), member->Name() + QStringLiteral("X")),
               EKvToolsException);
  EXPECT_TRUE(SameLines(BadHeritageUnit, *CurrentLink()->Buffer()));
}

TEST_F(JarnexBadFormatTest, ReadableMembersOfABadFormatClassStillRename) {
  LinkText(BadHeritageUnit);
  TCodeItem* sort = FindItem(QStringLiteral("Sort"));
  ASSERT_NE(sort, nullptr);
  ASSERT_FALSE(sort->BadFormat());
  CurrentLink()->Editor()->RenameItem(sort, sort->Name(), QStringLiteral("SortUp"));
  QStringList expected = BadHeritageUnit;
  expected[6] = QStringLiteral("    procedure SortUp; overload;");
  expected[9] = QStringLiteral("procedure TByteList.SortUp;");
  EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
}

}  // namespace jarnex_bad_format
}  // namespace kyx::test
