// Rewriting a routine heading from the model keeps the text around it: a tab-indented line, code
// and directives behind the heading on its last line, comments inside it; an implementation
// heading gets no default values and keeps its own "inline". Deleting a field declared behind a
// section keyword keeps the keyword for the fields that follow.
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "World/Editable.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace heading_rewrite {

const QString RoutinesFixture = QStringLiteral("headings/routines.pas");
const QString ClassVarFixture = QStringLiteral("headings/class_var.pas");

class HeadingRewriteTest : public JarnexMemberEditorTest {};

// --- synchronising one part of a pair from the other ------------------------------------------

struct THeadingSyncCase {
  const char* Name;
  // The cursor goes on the first line holding this text.
  const char* CursorText;
};

class HeadingSyncTest : public HeadingRewriteTest, public ::testing::WithParamInterface<THeadingSyncCase> {};

TEST_P(HeadingSyncTest, RewritesTheCounterpartAndKeepsWhatSurroundsItsHeading) {
  const THeadingSyncCase& c = GetParam();
  TGoldenCase golden;
  golden.Name = QString::fromUtf8(c.Name);
  golden.Command = [&c](TTextModuleLink& L) {
    PutCursor(L, QString::fromUtf8(c.CursorText));
    dynamic_cast<TPascalModuleEditor&>(*L.Editor()).SyncImplDecl();
  };
  EXPECT_TRUE(RunGolden(RoutinesFixture, golden));
}

INSTANTIATE_TEST_SUITE_P(
    Headings, HeadingSyncTest,
    ::testing::Values(
        // The body of a routine written on one line stays behind its new heading.
        THeadingSyncCase{"oneline", "function GetSize"},
        // A comment inside the parameter list moves behind the heading.
        THeadingSyncCase{"comment", "procedure TBox.Fill"},
        // Default values belong to the declaration only.
        THeadingSyncCase{"defaults", "procedure Put"},
        // A conditional directive behind the declaration stays.
        THeadingSyncCase{"directive", "procedure TBox.Fast"},
        // "inline" written on the implementation stays there.
        THeadingSyncCase{"inline", "procedure Quick"},
        THeadingSyncCase{"globalinline", "procedure Twice(A, B"},
        // A line comment inside a heading of two lines goes behind the kept body.
        THeadingSyncCase{"multiline", "function Area"}),
    [](const ::testing::TestParamInfo<THeadingSyncCase>& Info) { return std::string(Info.param.Name); });

TEST_F(HeadingRewriteTest, ARewrittenHeadingKnowsWhereItEndsForTheNextRewrite) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("twice");
  golden.Command = [this](TTextModuleLink& L) {
    auto* decl = dynamic_cast<TProcItem*>(FindItem(QStringLiteral("GetSize")));
    ASSERT_NE(decl, nullptr);
    TProcItem* impl = decl->Impl() ? decl->Impl() : decl;
    auto& editor = dynamic_cast<TPascalModuleEditor&>(*L.Editor());
    TModuleEditBatch batch(editor);
    impl->SetParameters(QStringLiteral("A: Integer"));
    editor.ReplaceHeader(impl);
    impl->SetName(QStringLiteral("Size"));
    editor.ReplaceHeader(impl);
  };
  EXPECT_TRUE(RunGolden(RoutinesFixture, golden));
}

TEST_F(HeadingRewriteTest, ATabIndentedRoutineKeepsItsKeywordWhenEdited) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("tab");
  golden.Script = [](TScriptedAnswerer&) {
    TEditorScripts::Add(etProcData, [](TEditable& P) {
      dynamic_cast<TProcData&>(P).SetParameters(QStringLiteral("A, B, C: Integer"));
      return true;
    });
  };
  golden.Command = [this](TTextModuleLink& L) {
    auto* sum = dynamic_cast<TProcData*>(FindItem(QStringLiteral("Sum")));
    ASSERT_NE(sum, nullptr);
    dynamic_cast<TPascalModuleEditor&>(*L.Editor()).EditProc(sum);
  };
  EXPECT_TRUE(RunGolden(RoutinesFixture, golden));
}

TEST_F(HeadingRewriteTest, AFieldBehindItsSectionKeywordKeepsTheKeywordWhenItsHeadingIsRewritten) {
  // The start position counts the leading tab expanded once IndentionAsSpaces ran.
  TGoldenCase golden;
  golden.Name = QStringLiteral("renamed");
  golden.Command = [this](TTextModuleLink& L) {
    auto* field = dynamic_cast<TFieldItem*>(FindItem(QStringLiteral("Total")));
    ASSERT_NE(field, nullptr);
    TJarnexEditor& editor = Jarnex(L);
    TModuleEditBatch batch(editor);
    editor.IndentionAsSpaces(field);
    field->SetName(QStringLiteral("FTotal"));
    editor.ReplaceHeader(field);
  };
  EXPECT_TRUE(RunGolden(ClassVarFixture, golden));
}

// --- deleting a field behind a section keyword -------------------------------------------------

TEST_F(HeadingRewriteTest, DeletingTheFirstClassVariableKeepsTheKeywordForTheOthers) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("first");
  golden.Command = [this](TTextModuleLink& L) {
    auto* field = dynamic_cast<TFieldItem*>(FindItem(QStringLiteral("FA")));
    ASSERT_NE(field, nullptr);
    Jarnex(L).DeleteField(field);
  };
  golden.Verify = [this](TTextModuleLink&) {
    auto* field = dynamic_cast<TFieldItem*>(FindItem(QStringLiteral("FB")));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->FieldKind(), fkStatic) << "FB stays a class variable";
  };
  EXPECT_TRUE(RunGolden(ClassVarFixture, golden));
}

TEST_F(HeadingRewriteTest, DeletingTheSecondFieldOfALineKeepsTheFirst) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("second");
  golden.Command = [this](TTextModuleLink& L) {
    auto* field = dynamic_cast<TFieldItem*>(FindItem(QStringLiteral("FD")));
    ASSERT_NE(field, nullptr);
    Jarnex(L).DeleteField(field);
  };
  EXPECT_TRUE(RunGolden(ClassVarFixture, golden));
}

TEST_F(HeadingRewriteTest, DeletingTheFirstTypeBehindTheTypeKeywordKeepsTheKeywordForTheNext) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("first");
  golden.Command = [this](TTextModuleLink& L) {
    TCodeItem* first = FindItem(QStringLiteral("TFirst"));
    ASSERT_NE(first, nullptr);
    Jarnex(L).DeleteTypeText(first);
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("headings/types.pas"), golden));
}

}  // namespace heading_rewrite
}  // namespace kyx::test
