// The parentheses selection wizard over fixture statements in a routine body: the selection it
// sets for a cursor ("⎀") is compared with the expected one ("⟦…⟧"); and the parentheses
// command through the headless host.

#include "Editing/EditingHooks.h"
#include "Editing/GoldenTextRunner.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Wizards/KyxParenthesesWizards.h"

#include <gtest/gtest.h>

namespace kyx {
namespace {

using namespace kyx::test;

// A unit whose one routine body holds Statement (its lines split at "\n").
QString UnitWith(const QString& Statement) {
  QString body;
  for (const QString& line : Statement.split(u'\n')) body += QStringLiteral("  ") + line + u'\n';
  return QStringLiteral(
             "unit Sample;\n\ninterface\n\nprocedure Compute(A, B, C: Integer);\n\nimplementation\n\n"
             "procedure Compute(A, B, C: Integer);\nvar\n  X, P, Q: Integer;\n  S: string;\nbegin\n") +
         body + QStringLiteral("end;\n\nend.\n");
}

// The Pascal module editor is the one that runs the wizard before surrounding.
class ParenthesesWizardTest : public PascalEditorTest {
protected:
  // The selection the wizard leaves for the fixture text (none: no selection).
  std::optional<TRect> SelectionAfterWizard(const QString& Text) {
    const TFixture fixture = ParseFixture(Text);
    TTextModuleLink& link = LinkText(fixture.Lines, QStringLiteral("Sample.pas"));
    ApplyMarks(fixture, *link.EditorInterface());
    TPascalParenthesesWizard::AdjustSelection(*link.Editor());
    TRect selection;
    if (!link.EditorInterface()->GetSelRect(selection)) return std::nullopt;
    return selection;
  }
};

TEST_F(ParenthesesWizardTest, SelectsTheOperandChainAroundTheCursor) {
  const struct {
    const char* Statement;
    const char* Expected;  // without "⟦…⟧": the selection stays unchanged (none)
  } cases[] = {
      // The whole chain, brackets included.
      {"X := ⎀A + (B * C);", "X := ⟦A + (B * C)⟧;"},
      // Inside brackets: from the open bracket to the bracket that closes it.
      {"X := A + (⎀B * C);", "X := A + (⟦B * C⟧);"},
      {"X := A + (B * ⎀C);", "X := A + (⟦B * C⟧);"},
      // After the comma of a call, from the first character after it.
      {"Foo(A, ⎀B + 1);", "Foo(A, ⟦B + 1⟧);"},
      {"Foo(A,   ⎀B + 1);", "Foo(A,   ⟦B + 1⟧);"},
      // Before a comma of the same depth: the one argument, not the rest of the list.
      {"Foo(⎀A + 1, B);", "Foo(⟦A + 1⟧, B);"},
      {"Foo(A ⎀+ 1, B, C);", "Foo(⟦A + 1⟧, B, C);"},
      {"Foo(⎀A + Bar(1, 2), B);", "Foo(⟦A + Bar(1, 2)⟧, B);"},
      {"X := [⎀A + 1, B];", "X := [⟦A + 1⟧, B];"},
      // The cursor on the semicolon ends the selection before it.
      {"X := A + B⎀;", "X := ⟦A + B⟧;"},
      // The cursor on an operator.
      {"X := A ⎀+ B;", "X := ⟦A + B⟧;"},
      // "string", "nil" and the operator words do not restart the selection.
      {"S := string(P) + ⎀S;", "S := ⟦string(P) + S⟧;"},
      {"X := Ord(⎀P <> nil);", "X := Ord(⟦P <> nil⟧);"},
      {"X := A and ⎀B;", "X := ⟦A and B⟧;"},
      {"X := A div ⎀B mod C;", "X := ⟦A div B mod C⟧;"},
      // "then" and "do" do.
      {"if ⎀A > B then X := 1;", "if ⟦A > B⟧ then X := 1;"},
      {"while ⎀A < B do Inc(A);", "while ⟦A < B⟧ do Inc(A);"},
      // Over lines.
      {"X := ⎀A +\n  B;", "X := ⟦A +\n  B⟧;"},
      // A single operand.
      {"X := ⎀A;", "X := ⟦A⟧;"},
      // A chain that runs to the end of the body: unchanged.
      {"X := ⎀A +", "X := A +"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Statement);
    const std::optional<TRect> actual = SelectionAfterWizard(UnitWith(QString::fromUtf8(c.Statement)));
    const TFixture expected = ParseFixture(UnitWith(QString::fromUtf8(c.Expected)));
    EXPECT_EQ(actual, expected.Selection);
  }
}

TEST_F(ParenthesesWizardTest, OutsideARoutineBodyTheSelectionStays) {
  const QString cases[] = {
      // In the interface part.
      QStringLiteral("unit Sample;\n\ninterface\n\nconst\n  K = ⎀1 + 2;\n\nimplementation\n\nend.\n"),
      // On a routine's declaration that has a separate implementation.
      QStringLiteral("unit Sample;\n\ninterface\n\nprocedure ⎀Compute(A: Integer);\n\nimplementation\n\n"
                     "procedure Compute(A: Integer);\nbegin\n  A := A + 1;\nend;\n\nend.\n"),
      // In a routine without "begin".
      QStringLiteral("unit Sample;\n\ninterface\n\nimplementation\n\nprocedure Ext(A: ⎀Integer); external 'x';\n\nend.\n"),
  };
  for (const QString& text : cases) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(SelectionAfterWizard(text), std::nullopt);
  }
}

TEST_F(ParenthesesWizardTest, BraceStackPairsOnlyMatchingBrackets) {
  TBraceStack stack;
  EXPECT_EQ(stack.CurrentPosition(), (TPoint{0, 0}));
  stack.PopBrace(u')');  // empty: nothing happens
  stack.PushBrace(u'(', TPoint{3, 1});
  stack.PushBrace(u'[', TPoint{7, 1});
  stack.PopBrace(u')');  // does not close "["
  EXPECT_EQ(stack.Count(), 2);
  EXPECT_EQ(stack.CurrentPosition(), (TPoint{7, 1}));
  stack.PopBrace(u']');
  EXPECT_EQ(stack.CurrentPosition(), (TPoint{3, 1}));
  stack.PopBrace(u')');
  EXPECT_EQ(stack.Count(), 0);
}

TEST_F(ParenthesesWizardTest, SurroundWithParenthesesWrapsTheChainAtTheCursor) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("parens");
  golden.Command = [](TTextModuleLink& L) {
    InitializeKyxParenthesesWizards();
    L.Editor()->SurroundWith(nullptr, QStringLiteral("ParenthesesWizard"));
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("../wizards/surround/parens.pas"), golden));
  FinalizeKyxParenthesesWizards();
}

}  // namespace
}  // namespace kyx
