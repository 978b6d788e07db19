// The uses-clause formatter behind the module editor's "Format Uses Clause": the clause at the
// cursor of a fixture unit is rewritten in place, and a clause it would damage is refused with
// the text unchanged.

#include "Editing/EditingHooks.h"
#include "Editing/GoldenTextRunner.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Wizards/Kyx.UsesClauseFormatter.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx {
namespace {

using namespace kyx::test;

// Drives the formatter through a real module editor: each test puts the cursor into a uses clause,
// calls NormalizeUsesClauseAtCursor and looks at the buffer afterwards. The golden test compares
// the rewritten text; the other two expect an EKvToolsException and compare the buffer with a copy
// taken before the call. The formatter is installed after the base fixture is set up and removed
// before that fixture is torn down.
class UsesClauseFormatterEditingTest : public PascalEditorTest {
protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitializeUsesClauseFormatter();
  }
  void TearDown() override {
    FinalizeUsesClauseFormatter();
    PascalEditorTest::TearDown();
  }
};

TEST_F(UsesClauseFormatterEditingTest, FormatUsesClauseRewritesTheClauseAtTheCursor) {
  TGoldenCase format;
  format.Name = QStringLiteral("format");
  format.Options = [](TModuleEditorOptions& Options) {
    Options.SetWrapMargin(40);
    Options.SetBlockIndention(2);
  };
  format.Command = [](TTextModuleLink& Link) {
    // The case starts with the hooks at their defaults.
    InitializeUsesClauseFormatter();
    // Helpers is both a module of the project and the source of an alias, while Windows is only an
    // alias. The formatter leaves the names of project modules alone, so of these two only Windows
    // may be replaced by its alias target.
    EditingHooks().ActiveProject = [] {
      TActiveProjectFacts facts;
      facts.ModuleNames = {QStringLiteral("Helpers")};
      facts.UnitAliases = QStringLiteral("Windows=Winapi.Windows;Helpers=Other.Helpers");
      return std::optional<TActiveProjectFacts>(facts);
    };
    // The line comes first and counts from 0, so this is the seventh line of the fixture.
    Link.EditorInterface()->SetCursor(6, 4);
    dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).NormalizeUsesClauseAtCursor(false);
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("usesformat/clause.pas"), format));
}

TEST_F(UsesClauseFormatterEditingTest, AClauseWithALineCommentIsRefusedAndLeftAsItIs) {
  TTextModuleLink& link = Link(QStringLiteral("usesformat/comment.pas"));
  const QString before = link.Buffer()->Text();
  link.EditorInterface()->SetCursor(5, 4);
  try {
    Editor().NormalizeUsesClauseAtCursor(false);
    // Without this line a formatter that silently did nothing would pass. It records the failure
    // and lets the test go on to the text comparison.
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Uses clause holds comments or directives that formatting would remove"));
  }
  EXPECT_EQ(link.Buffer()->Text(), before);
}

TEST_F(UsesClauseFormatterEditingTest, AClauseSharingItsLinesWithOtherCodeIsRefused) {
  const struct {
    const char* Name;
    QStringList Lines;
  } cases[] = {
      {"code after the semicolon",
       {"unit shared;", "", "interface", "", "uses", "  Classes, SysUtils; const Limit = 1;", "", "implementation",
        "", "end."}},
      {"a comment after the semicolon",
       {"unit shared;", "", "interface", "", "uses Classes; { keep me }", "", "implementation", "", "end."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextModuleLink& link = LinkText(c.Lines, QStringLiteral("shared.pas"));
    const QString before = link.Buffer()->Text();
    link.EditorInterface()->SetCursor(4, 2);
    try {
      Editor().NormalizeUsesClauseAtCursor(false);
      ADD_FAILURE() << "no refusal";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Uses clause shares its lines with other code; formatting would remove it"));
    }
    EXPECT_EQ(link.Buffer()->Text(), before);
  }
}

}  // namespace
}  // namespace kyx
