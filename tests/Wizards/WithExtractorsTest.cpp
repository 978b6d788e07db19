// The with-statement converter through the headless host, the dialog scripted through its slot:
// the statement's extent (nested blocks, if/else, repeat/until), the converted lines for each
// option set, the clipboard, the variable, and the refusals that change nothing.

#include "Editing/GoldenTextRunner.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Wizards/WithExtractors.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace kyx {
namespace {

using namespace kyx::test;

using TOptions = TWithConversionOptions;

// Holds what the converter tests share: the scripted dialog, the count of its runs and an empty
// clipboard. The dialog slot and the clipboard live outside the fixture object, so a test that
// opens the dialog calls Dialog first and does not rely on what an earlier test installed.
class WithExtractorsTest : public PascalTypeLookupTest {
protected:
  void SetUp() override {
    // The base comes up first and goes down last, so the wizards are initialised and finalised
    // while the editors' support is there.
    PascalTypeLookupTest::SetUp();
    InitializeWithExtractors();
    // Several tests prove that nothing was copied by finding the clipboard empty, which text left
    // by an earlier test would spoil.
    Clipboard().Clear();
  }
  void TearDown() override {
    FinalizeWithExtractors();
    Clipboard().Clear();
    PascalTypeLookupTest::TearDown();
  }
  // The dialog answers with the proposed settings changed by Change (nothing: as proposed).
  void Dialog(std::function<void(TWithStatementConverterWizard&)> Change = {}, bool Ok = true) {
    // Change and Ok are captured by value because the slot keeps the closure after Dialog has
    // returned. The captured this serves the counter, so the closure is meant for the test that
    // installed it. Returning false stands for Cancel.
    TWithStatementConverterWizard::ExecuteFormProc() = [Change, Ok, this](TWithStatementConverterWizard& W) {
      ++DialogRuns;
      if (Change) Change(W);
      return Ok;
    };
  }
  // Goes through the editor by the wizard's name, the same way as the command in WithCase, so
  // registration is exercised along with the conversion.
  static void RunConverter(TTextModuleLink& L) { L.Editor()->RunWizard(WithStatementConverterWizardName); }

  // A wizard over the link that has read the statement at the cursor (inside a batch).
  struct TReader {
    // The member order matters: Batch is declared before Wizard, so the edit batch is open before
    // the wizard is built on the editor and closes after the wizard is gone. The statement is read
    // at once, so set the cursor before making a TReader.
    explicit TReader(TTextModuleLink& L) : Batch(*L.Editor()), Wizard(L.Editor()) { Wizard.ExtractWithStatement(); }
    TModuleEditBatch Batch;
    TWithStatementConverterWizard Wizard;
  };

  // Starts at 0 in each test because gtest builds a new fixture object for it; a loop over cases
  // inside one test has to reset it by hand.
  int DialogRuns = 0;
};

// Builds a golden case whose command runs the converter. Name tells apart runs over the same
// fixture: block.pas is run as "proposed" and as "obj". Verify stays empty for the caller to fill.
TGoldenCase WithCase(const char* Name) {
  TGoldenCase golden;
  golden.Name = QString::fromUtf8(Name);
  golden.Command = [](TTextModuleLink& L) { L.Editor()->RunWizard(WithStatementConverterWizardName); };
  return golden;
}

TEST_F(WithExtractorsTest, ABlockLosesWithBeginAndEndAndIsUnindented) {
  // These expectations run inside the dialog slot, so they would pass unnoticed if the dialog did
  // not open; the check that DialogRuns is 1 closes that gap.
  Dialog([](TWithStatementConverterWizard& W) {
    EXPECT_EQ(W.ConversionOptions(), (TOptions{wcoRemoveWith, wcoRemoveBlock, wcoUnindentBlock}));
    // The range spans the whole option set, markers and the local variable included, so a plain
    // block statement may use each option while just three are proposed.
    EXPECT_EQ(W.AvailableOptions(), TOptions::Range(wcoRemoveWith, wcoSurroundWithBlock));
    EXPECT_EQ(W.WithIdent(), QStringLiteral("Foo"));
    EXPECT_EQ(W.VarType(), QStringLiteral("TFoo")) << "the parameter's type";
    // The proposed variable is called Value, and its initializer assigns the with expression to
    // it.
    EXPECT_EQ(W.VarInitializer(), QStringLiteral("Value := Foo;"));
  });
  TGoldenCase golden = WithCase("proposed");
  // The clipboard gets the expression with a dot, ready to be pasted in front of the members that
  // the with used to qualify.
  golden.Verify = [](TTextModuleLink&) { EXPECT_EQ(Clipboard().GetText(), QStringLiteral("Foo.")); };
  EXPECT_TRUE(RunGolden(QStringLiteral("../wizards/with/block.pas"), golden));
  EXPECT_EQ(DialogRuns, 1);
  EXPECT_TRUE(Answerer().Messages().isEmpty()) << Answerer().Messages().join(u'\n').toStdString();
}

TEST_F(WithExtractorsTest, CreateVariableRenamedDeclaresAndInitialisesIt) {
  Dialog([](TWithStatementConverterWizard& W) {
    W.SetConversionOptions(W.ConversionOptions() + wcoAddLocalVar);
    // The name is set before the default initializer is asked for, so that the initializer can
    // follow the new name instead of the proposed Value. The clipboard text is set separately, as
    // the dialog's user could do.
    W.SetVarName(QStringLiteral("Obj"));
    W.SetDefaultVarInitializer();
    W.SetClipboardText(QStringLiteral("Obj."));
  });
  TGoldenCase golden = WithCase("obj");
  golden.Verify = [](TTextModuleLink&) { EXPECT_EQ(Clipboard().GetText(), QStringLiteral("Obj.")); };
  EXPECT_TRUE(RunGolden(QStringLiteral("../wizards/with/block.pas"), golden));
}

TEST_F(WithExtractorsTest, OneLineStatementsStayOnTheirLine) {
  const struct {
    const char* Fixture;
    const char* Clipboard;
  } cases[] = {
      {"../wizards/with/oneline.pas", "P."},
      // The with statement is the then branch: it ends before the outer "else".
      {"../wizards/with/ifelse.pas", "P."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture);
    Dialog([](TWithStatementConverterWizard& W) {
      // Without a begin and end there is no block to remove, so the proposal shrinks from three
      // options to one.
      EXPECT_EQ(W.ConversionOptions(), TOptions{wcoRemoveWith}) << "no unindent proposed";
    });
    TGoldenCase golden = WithCase("proposed");
    golden.Verify = [&c](TTextModuleLink&) { EXPECT_EQ(Clipboard().GetText(), QString::fromUtf8(c.Clipboard)); };
    EXPECT_TRUE(RunGolden(QString::fromUtf8(c.Fixture), golden));
  }
}

TEST_F(WithExtractorsTest, SurroundAndMarkersSitOneBlockIndentOut) {
  // Replaces the proposal by the full range instead of adding to it, so markers, variable and
  // surrounding block are combined in one golden result.
  Dialog([](TWithStatementConverterWizard& W) { W.SetConversionOptions(TOptions::Range(wcoRemoveWith, wcoSurroundWithBlock)); });
  EXPECT_TRUE(RunGolden(QStringLiteral("../wizards/with/surround.pas"), WithCase("all")));
}

TEST_F(WithExtractorsTest, InnerIfElseAndRepeatComeOutWholeInsideTheNewBlock) {
  // In these fixtures the with statement holds an inner statement with its own else or until.
  // Taking that word for the end of the with would cut the statement short and leave a part
  // outside the new block.
  for (const char* fixture : {"innerelse", "innerelseblock", "repeat"}) {
    SCOPED_TRACE(fixture);
    Dialog([](TWithStatementConverterWizard& W) { W.SetConversionOptions(W.ConversionOptions() + wcoSurroundWithBlock); });
    EXPECT_TRUE(RunGolden(QStringLiteral("../wizards/with/%1.pas").arg(QString::fromUtf8(fixture)), WithCase("surround")));
  }
}

// Each row breaks one condition for reading a with statement. The bracket row has its comma inside
// F(A, B), so it does not count as two expressions and the row fails for the lack of do; the first
// row fails on A, B itself.
TEST_F(WithExtractorsTest, RefusalsReportTheMessageAndChangeNothing) {
  const struct {
    const char* Name;
    // Source text with the ⎀ sign at the cursor. ParseFixture takes the sign out, so Lines of the
    // parsed fixture is plain code, and ApplyMarks then places the cursor in the editor.
    QStringList Lines;
  } cases[] = {
      {"several with expressions", {"unit U;", "implementation", "procedure P;", "begin", "  ⎀with A, B do Show;", "end;", "end."}},
      {"a comma inside brackets is one expression, but no do",
       {"unit U;", "implementation", "procedure P;", "begin", "  ⎀with F(A, B) Show;", "end;", "end."}},
      {"a with without do", {"unit U;", "implementation", "procedure P;", "begin", "  ⎀with A;", "  Show;", "end;", "end."}},
      {"no with on the cursor's line", {"unit U;", "implementation", "procedure P;", "begin", "  ⎀Show;", "  with A do Show;", "end;", "end."}},
      {"the block runs past the body",
       {"unit U;", "implementation", "procedure P;", "begin", "  ⎀with A do", "  begin", "    Show;", "end;", "", "procedure Q;", "begin", "end;", "end."}},
      {"a conditional directive inside the statement",
       {"unit U;", "implementation", "procedure P;", "begin", "  ⎀with A do", "  {$ifdef X}begin{$else}begin{$endif}", "    Show;", "  end;", "end;", "end."}},
      {"the cursor outside any routine", {"unit U;", "⎀implementation", "procedure P;", "begin", "  with A do Show;", "end;", "end."}},
      {"until without repeat", {"unit U;", "implementation", "procedure P;", "begin", "  ⎀with A do until B;", "end;", "end."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialog();
    // Reset for each row, so that a dialog opened wrongly in one row is not reported again in the
    // rows after it.
    DialogRuns = 0;
    const TFixture fixture = ParseFixture(c.Lines.join(u'\n'));
    TTextModuleLink& link = LinkText(fixture.Lines);
    ApplyMarks(fixture, *link.EditorInterface());
    // The answerer collects messages over the whole loop, so a row is judged by the increase:
    // exactly one more than before.
    const int before = static_cast<int>(Answerer().Messages().size());
    RunConverter(link);
    EXPECT_TRUE(SameLines(fixture.Lines, *link.Buffer()));
    // The refusal comes before the dialog: the user is not asked for settings when there is no
    // statement to convert.
    EXPECT_EQ(DialogRuns, 0);
    // An ASSERT, because last() on an empty list is not allowed.
    ASSERT_EQ(Answerer().Messages().size(), before + 1);
    EXPECT_EQ(Answerer().Messages().last(), QStringLiteral("Info: ") + NoWithStatementMessage());
    EXPECT_FALSE(Clipboard().HasText());
  }
}

// Here the statement is fine and the dialog is confirmed, but the chosen name is refused. "foo"
// clashes with the parameter Foo because Pascal ignores letter case, "1x" starts with a digit, and
// the empty name is no identifier.
TEST_F(WithExtractorsTest, AVariableNamedLikeALocalOrNoIdentifierIsRefused) {
  for (const char* name : {"foo", "1x", ""}) {
    SCOPED_TRACE(name);
    Dialog([name](TWithStatementConverterWizard& W) {
      W.SetConversionOptions(W.ConversionOptions() + wcoAddLocalVar);
      W.SetVarName(QString::fromUtf8(name));
    });
    const TFixture fixture = ReadFixture(QStringLiteral("../wizards/with/block.pas"));
    TTextModuleLink& link = Link(QStringLiteral("../wizards/with/block.pas"));
    const int before = static_cast<int>(Answerer().Messages().size());
    RunConverter(link);
    EXPECT_TRUE(SameLines(fixture.Lines, *link.Buffer()));
    EXPECT_FALSE(Clipboard().HasText());
    ASSERT_EQ(Answerer().Messages().size(), before + 1);
    // The first character selects the message: "foo" gives the clash, while "1x" and the empty
    // string, whose first character is the terminating zero, give the identifier message.
    EXPECT_EQ(Answerer().Messages().last(), *name == 'f' ? QStringLiteral("Info: foo is declared in the routine already")
                                                         : QStringLiteral("Info: The variable name is not a valid identifier"));
  }
}

TEST_F(WithExtractorsTest, CancelChangesNothing) {
  Dialog({}, false);
  const TFixture fixture = ReadFixture(QStringLiteral("../wizards/with/block.pas"));
  TTextModuleLink& link = Link(QStringLiteral("../wizards/with/block.pas"));
  RunConverter(link);
  // Tells a cancel from a refusal: the dialog did open, and yet neither a message nor a change
  // follows.
  EXPECT_EQ(DialogRuns, 1);
  EXPECT_TRUE(SameLines(fixture.Lines, *link.Buffer()));
  EXPECT_FALSE(Clipboard().HasText());
  EXPECT_TRUE(Answerer().Messages().isEmpty());
}

TEST_F(WithExtractorsTest, TheStatementExtent) {
  TTextModuleLink& link = Link(QStringLiteral("../wizards/with/block.pas"));
  TReader r(link);
  const TWithStatementConverterWizard& w = r.Wizard;
  ASSERT_TRUE(w.Valid());
  EXPECT_TRUE(w.HasBlock());
  EXPECT_TRUE(w.HasEndSemiColon());
  // Points are column first, then line, with columns counted from 1: a with behind two blanks
  // stands at column 3.
  EXPECT_EQ(w.WithPosition(), (TPoint{3, 19}));
  EXPECT_EQ(w.DoPosition(), (TPoint{14, 19}));
  EXPECT_EQ(w.BeginPosition(), (TPoint{3, 20}));
  EXPECT_EQ(w.StatementsStart(), (TPoint{5, 21}));
  EXPECT_EQ(w.EndPosition(), (TPoint{3, 39}));
  // The word end fills columns 3 to 5 and its semicolon stands at column 7, so the semicolon is
  // found although it does not follow directly.
  EXPECT_EQ(w.EndSemiColonPos(), (TPoint{7, 39}));
  // The position lies just behind the last statement: "end;" from column 5 fills columns 5 to 8,
  // which gives 9.
  EXPECT_EQ(w.StatementsEnd(), (TPoint{9, 38})) << "after the asm block's end;";
  // Whole lines from the with to the end, both included: 39 - 19 + 1 = 21.
  EXPECT_EQ(w.OriginalCode()->Count(), 21);
  // The context before starts at the routine's header, not at the top of the unit, and stops on
  // the line above the with.
  EXPECT_EQ(w.PreContext()->ToStringList(), (QStringList{"procedure Test(Foo: TFoo);", "begin", "  Foo.A := 0;"}));
  EXPECT_EQ(w.PostContext()->ToStringList(), (QStringList{"  Foo.B := 6;", "end;", ""}));
}

TEST_F(WithExtractorsTest, BuildConvertedCodeOverOptionSets) {
  // One fixture: "begin" shares its line with a statement, "end" has no semicolon and ends the
  // then branch of an if.
  const QStringList source = {"unit U;",
                              "implementation",
                              "procedure P;",
                              "begin",
                              "  ⎀with Foo.Bar(1,",
                              "    2) do",
                              "  begin A;",
                              "    B;",
                              "  end",
                              "end;",
                              "end."};
  const TFixture fixture = ParseFixture(source.join(u'\n'));
  TTextModuleLink& link = LinkText(fixture.Lines);
  ApplyMarks(fixture, *link.EditorInterface());
  TReader r(link);
  TWithStatementConverterWizard& w = r.Wizard;
  ASSERT_TRUE(w.Valid());
  // The expression spans two lines; the line break and the indent after it are reduced to one
  // blank.
  EXPECT_EQ(w.WithIdent(), QStringLiteral("Foo.Bar(1, 2)"));
  EXPECT_FALSE(w.HasEndSemiColon());
  EXPECT_FALSE(w.StatementEndsOnSemiColon());
  EXPECT_EQ(w.ConversionOptions(), (TOptions{wcoRemoveWith, wcoRemoveBlock})) << "A shares the with's indent";
  const struct {
    const char* Name;
    TOptions Options;
    QStringList Expected;
    // Zero-based numbers of the first and last statement line, both included. In the first row
    // they are 2 and 3, the lines of A and B. In the last row the statements end up at 3 and 4,
    // yet 0 and 1 are expected: the numbers do not count the marker, begin and initializer put in
    // front.
    int First, Last;
  } cases[] = {
      {"nothing", {}, {"  with Foo.Bar(1,", "    2) do", "  begin A;", "    B;", "  end"}, 2, 3},
      {"remove with: the two lines join, then drop as blank",
       {wcoRemoveWith},
       {"  begin A;", "    B;", "  end"},
       0,
       1},
      {"remove block: exactly five letters, end without semicolon",
       {wcoRemoveBlock},
       {"  with Foo.Bar(1,", "    2) do", "   A;", "    B;"},
       2,
       3},
      {"remove with and block, unindent the tracked lines",
       {wcoRemoveWith, wcoRemoveBlock, wcoUnindentBlock},
       {" A;", "  B;"},
       0,
       1},
      {"variable, block without semicolon, markers",
       {wcoRemoveWith, wcoRemoveBlock, wcoAddLocalVar, wcoSurroundWithBlock, wcoInsertMarkers},
       {"//TODO: with start", "begin", "  Value := Foo.Bar(1, 2);", "   A;", "    B;", "end", "// TODO: with end"},
       0,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // One wizard serves all rows, and the build starts again from the statement as read: the third
    // row shows the with again after the second removed it. The options must be set before the
    // build, which takes them from the wizard.
    w.SetConversionOptions(c.Options);
    w.BuildConvertedCode();
    EXPECT_EQ(w.ConvertedCode()->ToStringList(), c.Expected);
    EXPECT_EQ(w.TrackedFirstLine(), c.First);
    EXPECT_EQ(w.TrackedLastLine(), c.Last);
  }
  EXPECT_TRUE(SameLines(fixture.Lines, *link.Buffer())) << "previews change nothing";
}

// "end" with its semicolon, on a line that keeps a comment; the statements keep their indent
// without the unindent.
TEST_F(WithExtractorsTest, BuildConvertedCodeTakesTheEndWithItsSemicolon) {
  const TFixture semi = ParseFixture(
      QStringList{"unit U;", "implementation", "procedure P;", "begin", "  ⎀with Foo do", "  begin", "    A;", "  end; // done", "end;", "end."}
          .join(u'\n'));
  TTextModuleLink& semiLink = LinkText(semi.Lines);
  ApplyMarks(semi, *semiLink.EditorInterface());
  TReader s(semiLink);
  ASSERT_TRUE(s.Wizard.Valid());
  EXPECT_TRUE(s.Wizard.HasEndSemiColon());
  s.Wizard.SetConversionOptions({wcoRemoveBlock});
  s.Wizard.BuildConvertedCode();
  // The begin line becomes blank and is dropped. From "  end; // done" just the four characters of
  // "end;" go, so two blanks, one blank and the comment remain, and the line stays.
  EXPECT_EQ(s.Wizard.ConvertedCode()->ToStringList(), (QStringList{"  with Foo do", "    A;", "   // done"}));
  EXPECT_EQ(s.Wizard.TrackedFirstLine(), 1);
  // The kept comment line is not tracked as a statement; A alone is.
  EXPECT_EQ(s.Wizard.TrackedLastLine(), 1);
  s.Wizard.SetConversionOptions({wcoRemoveWith, wcoRemoveBlock, wcoSurroundWithBlock});
  s.Wizard.BuildConvertedCode();
  // The new block ends in "end;" because the original end had its semicolon; a statement without
  // one gets a plain "end".
  EXPECT_EQ(s.Wizard.ConvertedCode()->ToStringList(), (QStringList{"begin", "    A;", "   // done", "end;"}))
      << "a comment after the statement may share its last line";
}

TEST_F(WithExtractorsTest, SetConversionOptionsKeepsTheAvailableOnes) {
  const TFixture fixture = ParseFixture(
      QStringList{"unit U;", "implementation", "procedure P;", "begin", "  if C then ⎀with A do begin B; end else D;", "end;", "end."}
          .join(u'\n'));
  TTextModuleLink& link = LinkText(fixture.Lines);
  ApplyMarks(fixture, *link.EditorInterface());
  TReader r(link);
  ASSERT_TRUE(r.Wizard.Valid());
  // A branch keeps its block, and code shares the statement's line: no new block around it.
  EXPECT_EQ(r.Wizard.AvailableOptions(), (TOptions{wcoRemoveWith, wcoUnindentBlock, wcoAddLocalVar, wcoInsertMarkers}));
  // Asks for the full range although two options are not available here; the setter drops those
  // two instead of refusing the call.
  r.Wizard.SetConversionOptions(TOptions::Range(wcoRemoveWith, wcoSurroundWithBlock));
  EXPECT_EQ(r.Wizard.ConversionOptions(), r.Wizard.AvailableOptions());
  r.Wizard.BuildConvertedCode();
  // Whole lines are converted, so the if and the else branch around the statement come along.
  // Cutting "with A do" leaves the blank on either side of it, hence two blanks before begin, and
  // the unindent takes the two leading blanks off.
  EXPECT_EQ(r.Wizard.ConvertedCode()->ToStringList(),
            (QStringList{"//TODO: with start", "  Value := A;", "if C then  begin B; end else D;", "// TODO: with end"}))
      << "the unindent the user chose covers the with line";
}

}  // namespace
}  // namespace kyx
