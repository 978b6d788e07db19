// The code alignment wizard through the headless host, with the dialog scripted through its
// slot: tokens lined up at their rightmost column, left to right; the last occurrence in a
// line counts; exact spelling; comments and strings read as tokens; the selection rules and
// Cancel.

#include "Editing/GoldenTextRunner.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Wizards/Kyx.CodeAlignment.Wizard.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace kyx {
namespace {

using namespace kyx::test;

// Runs the alignment wizard on short Pascal texts and compares the resulting lines, the refusals
// and the undo step. SetUp registers the wizard and keeps the current dialog procedure; Choose
// then puts a scripted answer in its place, which must happen before the wizard runs. Aligned
// joins these steps: it scripts the answer, links the lines to an editor, selects them and returns
// the buffer after the run. DialogRuns counts how often the wizard asked, so a test can tell a
// refusal before the dialog from a Cancel inside it.
class CodeAlignmentWizardTest : public ModuleEditorTest {
protected:
  void SetUp() override {
    ModuleEditorTest::SetUp();
    InitializeCodeAlignmentWizard();
    FSavedProc = CodeAlignmentDialogProc();
  }
  // The scripted procedure captures this fixture, so the slot must get its old value back before
  // the fixture is destroyed. The stored choice lives outside the fixture as well and is emptied,
  // or the next test would start with these tokens.
  void TearDown() override {
    CodeAlignmentDialogProc() = FSavedProc;
    StoredCodeAlignments() = {};
    FinalizeCodeAlignmentWizard();
    ModuleEditorTest::TearDown();
  }
  // The dialog answers OK with Tokens (or Cancel).
  void Choose(TCodeAlignmentTokens Tokens, bool Ok = true) {
    // Result is filled even when Ok is false, so a Cancel also shows that the wizard ignores
    // tokens that came with a refusal.
    CodeAlignmentDialogProc() = [Tokens, Ok, this](TCodeAlignmentTokens& Result) {
      ++DialogRuns;
      Result = Tokens;
      return Ok;
    };
  }
  // The lines after aligning all of Lines on Tokens.
  QStringList Aligned(const QStringList& Lines, TCodeAlignmentTokens Tokens) {
    Choose(Tokens);
    TTextModuleLink& link = LinkText(Lines);
    // The rectangle is left column, top line, right column, bottom line, all from zero. For "  X
    // := A := B;" and "  LongName := C;" it is 0, 0, 16, 1. Lines must not be empty, and its last
    // line needs text, since a selection that ends at column 0 leaves that line out.
    link.EditorInterface()->SetSelRect(TRect{0, 0, static_cast<int>(Lines.last().size()), static_cast<int>(Lines.size()) - 1});
    link.Editor()->RunWizard(CodeAlignmentWizardName);
    return link.Buffer()->ToStringList();
  }

  int DialogRuns = 0;

private:
  TCodeAlignmentDialogProc FSavedProc;
};

TEST_F(CodeAlignmentWizardTest, FieldColonsGoToTheRightmostColon) {
  Choose({catColon});
  TGoldenCase golden;
  golden.Name = QStringLiteral("colon");
  golden.Command = [](TTextModuleLink& L) { L.Editor()->RunWizard(CodeAlignmentWizardName); };
  EXPECT_TRUE(RunGolden(QStringLiteral("../wizards/align/fields.pas"), golden));
  EXPECT_EQ(DialogRuns, 1);
  EXPECT_EQ(StoredCodeAlignments(), TCodeAlignmentTokens{catColon}) << "the choice is kept";
}

// Each token is aligned on the text the previous one left behind. In the first case the colons
// move to column 9; only then do the equal signs stand at 19, 16 and 15, and they all go to 19. A
// line without the token keeps its text and does not count for the rightmost column.
TEST_F(CodeAlignmentWizardTest, AlignsTheChosenTokensFromLeftToRight) {
  const struct {
    const char* Name;
    QStringList Lines;
    TCodeAlignmentTokens Tokens;
    QStringList Expected;
  } cases[] = {
      {"colons first, then equal signs",
       {"  A: Integer = 1;", "  Longer: Byte = 2;", "  B: Word= 3;"},
       {catColon, catEquals},
       {"  A     : Integer = 1;", "  Longer: Byte    = 2;", "  B     : Word    = 3;"}},
      {"the last occurrence in a line wins, the text before it stays",
       {"  X := A := B;", "  LongName := C;"},
       {catAssignment},
       {"  X := A   := B;", "  LongName := C;"}},
      {"read is not Read",
       {"  property A: Integer Read FA write SetA;", "  property Bb: Integer read FBb write SetBb;"},
       {catRead},
       {"  property A: Integer Read FA write SetA;", "  property Bb: Integer read FBb write SetBb;"}},
      {"read and write",
       {"  property A: Integer read FA write SetA;", "  property Bbb: Integer read FBbb write SetBbb;"},
       {catRead, catWrite},
       {"  property A: Integer   read FA   write SetA;", "  property Bbb: Integer read FBbb write SetBbb;"}},
      {"a // inside a string is not a token",
       {"  S := 'a//b'; // one", "  T := 1; // two"},
       {catSlashComment},
       {"  S := 'a//b'; // one", "  T := 1;      // two"}},
      {"brace and star comments by their opening",
       {"  A; { a }", "  Bbb; { b }", "  C; (* c *)", "  Dddd; (* d *)"},
       {catBraceComment, catStarComment},
       {"  A;   { a }", "  Bbb; { b }", "  C;    (* c *)", "  Dddd; (* d *)"}},
      {"a token in no line changes nothing",
       {"  A := 1;", "  Bb := 2;"},
       {catComma},
       {"  A := 1;", "  Bb := 2;"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Aligned(c.Lines, c.Tokens), c.Expected);
  }
}

// Whole tokens are matched, so the colon inside an assignment sign is no colon, a compiler
// directive is no brace comment, and a second // belongs to the comment that the first one opened.
// In "A: B; C: D;" the colons stand at 2 and 8, and 8 is returned.
TEST_F(CodeAlignmentWizardTest, LastTokenPositionIsOneBasedAndZeroWhenMissing) {
  const struct {
    const char* Line;
    TCodeAlignmentToken Token;
    int Expected;
  } cases[] = {
      {"A: B; C: D;", catColon, 8},
      {"A := B;", catColon, 0},
      {"A := B;", catAssignment, 3},
      {"x := 1; // a // b", catSlashComment, 9},
      {"x := 'it''s // no';", catSlashComment, 0},
      {"{$IFDEF X} A;", catBraceComment, 0},
      {"A, B, C", catComma, 5},
      // Reading stops at an error token.
      {"A: 'open, B: C", catColon, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(TCodeAlignmentWizard::LastTokenPositionInLine(QString::fromUtf8(c.Line), c.Token), c.Expected);
  }
}

TEST_F(CodeAlignmentWizardTest, TheSelectionMustSpanTwoLines) {
  const QStringList lines = {"  A: Integer;", "  Bbb: Integer;", "  C: Integer;"};
  const struct {
    const char* Name;
    std::optional<TRect> Selection;
    bool Refused;
    QStringList Expected;
  } cases[] = {
      {"none", std::nullopt, true, lines},
      {"within one line", TRect{2, 1, 6, 1}, true, lines},
      {"two lines, the second ending at column 0", TRect{0, 0, 0, 1}, true, lines},
      // The last line (ended at column 0) is left out: C keeps its place.
      {"three lines ending at column 0", TRect{0, 0, 0, 2}, false, {"  A  : Integer;", "  Bbb: Integer;", "  C: Integer;"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Choose({catColon});
    // The counter belongs to the fixture and would otherwise carry the runs of earlier cases into
    // this one.
    DialogRuns = 0;
    TTextModuleLink& link = LinkText(lines);
    if (c.Selection) link.EditorInterface()->SetSelRect(*c.Selection);
    if (c.Refused) {
      try {
        link.Editor()->RunWizard(CodeAlignmentWizardName);
        ADD_FAILURE() << "not refused";
      } catch (const EKvToolsException& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Please, select multiple lines of text to align"));
      }
      // The refusal comes before the dialog, so the user is not asked for tokens that could not be
      // used.
      EXPECT_EQ(DialogRuns, 0);
    } else {
      link.Editor()->RunWizard(CodeAlignmentWizardName);
    }
    EXPECT_EQ(link.Buffer()->ToStringList(), c.Expected);
  }
}

TEST_F(CodeAlignmentWizardTest, CancelChangesNothingAndOneUndoTakesTheAlignmentBack) {
  const QStringList lines = {"  A: Integer;", "  Bbb: Integer;"};
  {
    Choose({catColon}, false);
    TTextModuleLink& link = LinkText(lines);
    // The selection ends at column 5 of the second line; any column above 0 makes that line take
    // part.
    link.EditorInterface()->SetSelRect(TRect{0, 0, 5, 1});
    link.Editor()->RunWizard(CodeAlignmentWizardName);
    EXPECT_EQ(DialogRuns, 1);
    EXPECT_EQ(link.Buffer()->ToStringList(), lines);
  }
  Choose({catColon});
  TTextModuleLink& link = LinkText(lines);
  link.EditorInterface()->SetSelRect(TRect{0, 0, 5, 1});
  link.Editor()->RunWizard(CodeAlignmentWizardName);
  EXPECT_EQ(link.Buffer()->ToStringList(), (QStringList{"  A  : Integer;", "  Bbb: Integer;"}));
  // Both lines belong to one operation, so a single undo must restore the whole text.
  ASSERT_TRUE(link.Synchronizer()->CanUndoLastOperation());
  link.Synchronizer()->UndoLastOperation();
  EXPECT_EQ(link.Buffer()->ToStringList(), lines);
}

}  // namespace
}  // namespace kyx
