// The with-statement converter on Free Pascal and Lazarus units (with {$ifdef} blocks): at every
// line holding "with", the command either refuses and leaves the text as it was, or changes
// only the statement's lines, and there exactly the tokens it names: "with" to "do" and the
// block's "begin" and "end" (with its ";") go, a new "begin" and "end" come around the rest.

#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/Tokenizers.h"
#include "Wizards/WithExtractors.h"
#include "World/Kyx.Messaging.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kyx {
namespace {

using namespace kyx::test;

// Runs the converter on installed sources and judges it by tokens, not by layout. For each line
// with the word "with", the original text is loaded again, the wizard is run at that place, and a
// function in place of its form notes what it found. From those notes and the original statement
// the test builds the tokens that must remain, and compares them with the tokens of the rewritten
// lines. Lines outside the statement must be identical.
const char* const WithRealUnits[] = {
    "/usr/lib/lazarus/2.2.6/lcl/intfgraphics.pas",
    "/usr/lib/lazarus/2.2.6/lcl/themes.pas",
    "/usr/lib/lazarus/2.2.6/lcl/printers.pas",
    "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/contnrs.pp",
    "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/inifiles.pp",
    // An include file: routines without a unit around them, many {$ifdef} blocks.
    "/usr/share/fpcsrc/3.2.2/rtl/objpas/classes/classes.inc",
};

// The text is stored in lower case, so a keyword written as Begin equals the "begin" the test
// expects.
struct TWithToken {
  QString Text;
  TPoint Position;  // 1-based column, 0-based line of the whole text
};

// The tokens of Lines (comments skipped), lines counted from FirstLine.
std::vector<TWithToken> WithTokens(const QStringList& Lines, int FirstLine) {
  TStringList list;
  list.AddStrings(Lines);
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(&list);
  tokenizer->SetFilter(TTokens{tkComment});
  tokenizer->SetUseErrorToken(true);
  std::vector<TWithToken> result;
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone && kind != tkError; kind = tokenizer->ReadToken())
    result.push_back({tokenizer->Token().toLower(), TPoint{tokenizer->TokenStartPos(), tokenizer->TokenStartLine() - 1 + FirstLine}});
  return result;
}

// A strict order by line, then column: equal positions are not before each other. The test uses it
// for a half-open range, where a token at With is inside and one at Do is outside.
bool WithBefore(TPoint A, TPoint B) { return A.Y < B.Y || (A.Y == B.Y && A.X < B.X); }

// Copies of the wizard's findings, since they are needed after the wizard has run. OriginalCount
// is the number of lines the statement took before the change.
struct TWithSeen {
  TWithConversionOptions Options;
  TPoint With, Do, Begin, End, EndSemiColon;
  bool HasBlock = false;
  bool HasEndSemiColon = false;
  bool EndsOnSemiColon = false;
  int OriginalCount = 0;
};

class WithExtractorsRealUnitsTest : public PascalEditorTest {
protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitializeWithExtractors();
  }
  void TearDown() override {
    FinalizeWithExtractors();
    PascalEditorTest::TearDown();
  }
};

TEST_F(WithExtractorsRealUnitsTest, EachCommandRefusesOrMakesExactlyItsChange) {
  int units = 0;
  const QRegularExpression withWord(QStringLiteral("\\bwith\\b"), QRegularExpression::CaseInsensitiveOption);
  for (const char* path : WithRealUnits) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    ++units;
    SCOPED_TRACE(path);
    QStringList text;
    // Splits at line feeds and cuts a trailing carriage return, so files with either kind of line
    // end give the same lines.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\n")))
      text << (line.endsWith(u'\r') ? line.chopped(1) : line);
    const QString name = QFileInfo(file.fileName()).fileName();
    TTextModuleLink& link = LinkText(text, name);
    int converted = 0;
    int refused = 0;
    for (int lineNr = 0; lineNr < text.size(); ++lineNr) {
      // A plain text search for the first match in the line; it can also hit a comment or a
      // string, where the wizard has to refuse.
      const qsizetype column = text[lineNr].indexOf(withWord);
      if (column < 0) continue;
      SCOPED_TRACE(lineNr);
      // The run before may have changed the buffer, while line numbers and columns come from the
      // original text.
      link.LoadLines(text);
      link.EditorInterface()->SetCursor(lineNr, static_cast<int>(column));
      std::optional<TWithSeen> seen;
      // Takes the place of the form and accepts at once. It is set anew for each line because it
      // refers to this round's variable; if the wizard refuses before asking, that variable stays
      // empty, which is how a refusal is recognized.
      TWithStatementConverterWizard::ExecuteFormProc() = [&seen](TWithStatementConverterWizard& W) {
        W.SetConversionOptions(W.ConversionOptions() + wcoSurroundWithBlock);
        seen = TWithSeen{W.ConversionOptions(), W.WithPosition(), W.DoPosition(), W.BeginPosition(), W.EndPosition(),
                     W.EndSemiColonPos(), W.HasBlock(), W.HasEndSemiColon(), W.StatementEndsOnSemiColon(),
                     W.OriginalCode()->Count()};
        return true;
      };
      link.Editor()->RunWizard(WithStatementConverterWizardName);
      const QStringList after = link.Buffer()->ToStringList();
      if (!seen) {
        ++refused;
        EXPECT_EQ(after, text);
        continue;
      }
      ++converted;
      const int first = seen->With.Y;
      // The lines outside the statement keep their number, so the rest is the new statement. With
      // 100 lines before, a statement of 6 and 98 lines after, it takes 98 - (100 - 6) = 4.
      const int newCount = static_cast<int>(after.size() - (text.size() - seen->OriginalCount));
      ASSERT_GE(newCount, 0);
      EXPECT_EQ(after.mid(0, first), text.mid(0, first));
      EXPECT_EQ(after.mid(first + newCount), text.mid(first + seen->OriginalCount));
      // The tokens the options name go; the new block's come.
      std::vector<QString> expected;
      if (seen->Options.Contains(wcoSurroundWithBlock)) expected.push_back(QStringLiteral("begin"));
      for (const TWithToken& t : WithTokens(text.mid(first, seen->OriginalCount), first)) {
        const bool inClause = !WithBefore(t.Position, seen->With) && WithBefore(t.Position, seen->Do);
        if (inClause && seen->Options.Contains(wcoRemoveWith)) continue;
        if (seen->HasBlock && seen->Options.Contains(wcoRemoveBlock)) {
          if (t.Position == seen->Begin || t.Position == seen->End) continue;
          // The wizard's semicolon position lies one column past the start of the token, hence the
          // 1 taken off.
          if (seen->HasEndSemiColon && t.Position == TPoint{seen->EndSemiColon.X - 1, seen->EndSemiColon.Y}) continue;
        }
        expected.push_back(t.Text);
      }
      if (seen->Options.Contains(wcoSurroundWithBlock)) {
        expected.push_back(QStringLiteral("end"));
        // The new "end" gets a semicolon only if the statement had one: before an else, Pascal
        // does not allow it.
        if (seen->EndsOnSemiColon) expected.push_back(QStringLiteral(";"));
      }
      std::vector<QString> actual;
      for (const TWithToken& t : WithTokens(after.mid(first, newCount), first)) actual.push_back(t.Text);
      EXPECT_EQ(actual, expected);
    }
    // A wizard that refused everything would pass all the checks above, so each unit must give at
    // least one conversion.
    EXPECT_GT(converted, 0);
    std::cout << name.toStdString() << ": " << converted << " converted, " << refused << " refused\n";
  }
  if (units == 0) GTEST_SKIP() << "no Free Pascal or Lazarus sources installed";
}

}  // namespace
}  // namespace kyx
