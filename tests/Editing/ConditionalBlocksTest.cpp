// The conditional blocks are read from the directives that the Pascal tokenizer finds: the
// reading gives the blocks (lines, branches, conditions and the directives' texts) that a walk
// over the tokenizer's directive tokens gives, on texts made to trip a reader up and on real
// units.
#include "Editing/ConditionalBlocks.h"

#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"
#include "World/ClassEx.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kyx {
namespace {

using test::TestDataDir;

// The blocks as the directive tokens of the whole text give them.
std::vector<TConditionalBlocks::TBlock> TokenizerBlocks(const TStrings& Code) {
  // Blocks stand in the order of their openings, so an outer block comes before the blocks nested
  // in it, though it closes after them.
  std::vector<TConditionalBlocks::TBlock> blocks;
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(&Code);
  tokenizer->SetFilter(TTokens{});
  tokenizer->SetUseErrorToken(true);
  // The blocks still waiting for their end, innermost last. They are held as indices because a
  // later push_back may move the elements of the vector and would leave pointers to them dangling.
  std::vector<size_t> open;
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    if (kind != tkDirective) continue;
    const QString token = tokenizer->Token();
    // Cuts the opening bracket with its dollar sign, two characters for the brace and three for
    // the parenthesis form: "(*$IFDEF A*)" becomes "IFDEF A*)", and the lines below take the
    // closing bracket off.
    QString text = token.startsWith(u'{') ? token.mid(2) : token.mid(3);
    // The closing bracket is cut only where there is one, as a text may end inside a directive:
    // "{$ENDIF" still gives the word ENDIF.
    if (token.startsWith(u'{') && text.endsWith(u'}')) text.chop(1);
    if (token.startsWith(u'(') && text.endsWith(QStringLiteral("*)"))) text.chop(2);
    // Trims the ends and turns each run of blanks, tabs and line breaks into one blank. Without it
    // a directive such as "{$", line break, "  IFDEF A}" would have an empty first word.
    text = text.simplified();
    // The whole first word is compared, so IFDEFX and ENDIFS match nothing below. Upper case
    // follows Unicode: a dotless i (U+0131) becomes a plain I, so that spelling of IFDEF opens a
    // block too.
    const QString word = text.section(u' ', 0, 0).toUpper();
    // The tokenizer counts lines from 1, the blocks from 0. A directive over several lines counts
    // for the line it starts in.
    const int line = tokenizer->TokenStartLine() - 1;
    if (word == u"IFDEF" || word == u"IFNDEF" || word == u"IF" || word == u"IFOPT") {
      TConditionalBlocks::TBlock block;
      block.Open = line;
      // The condition is brought to one form, with braces, upper case and single blanks, whatever
      // the source has: "(*$ifdef  A*)" gives "{$IFDEF A}". OpenText keeps the directive as
      // written.
      block.Condition = QStringLiteral("{$") + text.toUpper() + u'}';
      block.OpenText = token;
      // Taken before the push_back below, the size is the index the new block will get.
      open.push_back(blocks.size());
      blocks.push_back(block);
    } else if ((word == u"ELSE" || word == u"ELSEIF") && !open.empty()) {
      blocks[open.back()].Branches.push_back(line);
      blocks[open.back()].BranchTexts << token;
    } else if ((word == u"ENDIF" || word == u"IFEND") && !open.empty()) {
      // ENDIF and IFEND both close the innermost open block, whichever word opened it. With
      // nothing open they are passed over, as a stray ELSE is.
      blocks[open.back()].Close = line;
      blocks[open.back()].CloseText = token;
      open.pop_back();
    }
  }
  // Blocks still open here are returned as well, with the Close and CloseText that a new TBlock
  // starts with.
  return blocks;
}

// Every field of every block of the reading against the tokenizer's.
void ExpectTheTokenizersBlocks(const TStrings& Code) {
  const std::vector<TConditionalBlocks::TBlock> expected = TokenizerBlocks(Code);
  const TConditionalBlocks read(Code);
  const std::vector<TConditionalBlocks::TBlock>& actual = read.Blocks();
  // Must be an ASSERT, since the loop indexes both vectors by the expected size. It leaves only
  // this function, so the caller goes on with its next text.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "block " << i << " opened in line " << expected[i].Open);
    EXPECT_EQ(actual[i].Open, expected[i].Open);
    EXPECT_EQ(actual[i].Close, expected[i].Close);
    EXPECT_EQ(actual[i].Branches, expected[i].Branches);
    EXPECT_EQ(actual[i].Condition, expected[i].Condition);
    EXPECT_EQ(actual[i].OpenText, expected[i].OpenText);
    EXPECT_EQ(actual[i].BranchTexts, expected[i].BranchTexts);
    EXPECT_EQ(actual[i].CloseText, expected[i].CloseText);
  }
}

// The cases name no expected blocks, as the tokenizer supplies them, so a new case needs only a
// name and a text.
TEST(ConditionalBlocks, ReadsTheBlocksOfTheTokenizersDirectives) {
  struct TCase {
    const char* Name;
    const char* Text;
  };
  const TCase cases[] = {
      {"plain blocks with branches", "{$IFDEF A}\nX;\n{$ELSE}\nY;\n{$ENDIF}\n{$IF B}{$ELSEIF C}{$ELSE}{$IFEND}\n"},
      {"lower case, blanks and tabs", "{$ifdef  A }\n{$  Else   this }\n{$endif\tA}\n{$IFNDEF\tB}{$EndIf}\n"},
      {"parenthesis directives", "(*$IFDEF A*)\n(*$ELSE*) X (*$IFOPT R+*)(*$ENDIF*)\n(*$ENDIF A*)\n"},
      {"a directive over lines", "{$IF defined(A)\n  and\n\n  defined(B)}\nX;\n{$ELSE\n}\n{$IFEND}\n"},
      {"the word on a later line", "{$\n  IFDEF A}\nX;\n(*$\n\nENDIF*)\n"},
      {"the text ends inside a directive", "{$IFDEF A}\nX;\n{$ENDIF"},
      {"other directives", "{$MODE objfpc}{$H+}{$I inc.inc}\n{$IFDEFX A}{$IFDEF}{$}{$ENDIF}\n{$DEFINE Y}{$ENDIFS}\n"},
      {"an end without its opening", "{$ENDIF}\n{$ELSE}\n{$IFDEF A}\n{$ENDIF}\n{$IFEND}\n"},
      {"a block left open", "{$IFDEF A}\n{$IFDEF B}\n{$ENDIF}\nX;\n"},
      {"directives in comments", "{ {$IFDEF A} }\n(* {$IFDEF B}\n *) {$IFDEF C}\n// {$ENDIF}\n{ (*$ENDIF*) }\n{$ENDIF}\n"},
      {"comments that close at their first bracket",
       "(*) {$IFDEF A} *) {$IFDEF B}\n{ (* } {$ELSE} *)\n(* { *) {$ENDIF}\n{$ENDIF}\n"},
      {"a comment over lines with brackets of the other kind",
       "{ a comment (* over\n  lines *) still\n {$IFDEF A} }\n{$IFDEF B}(* a } and\n { *){$ENDIF}\n"},
      {"directives in strings", "S := '{$IFDEF A}'; T := 'it''s {$ENDIF}'; {$IFDEF B}\nU := ''{$ENDIF}\n"},
      {"a string the line ends in", "S := 'open {$IFDEF A}\n{$IFDEF B} T := '' '; {$ENDIF}\n"},
      {"slashes", "S := '//'; {$IFDEF A}\nX := 1 / 2; {$ENDIF} // {$IFDEF B}\n/ / {$IFDEF C}{$ENDIF}\n"},
      {"character codes and names before a brace", "S := #39{$IFDEF A}'x'#13;\nX := $FF{$ELSE}A{$ENDIF}\n"},
      {"a parenthesis that opens no comment", "F(X, ( *P));\nG(*$IFDEF A*)();\n( {$ENDIF}\n"},
      {"letters outside ASCII", "{$\u0131fdef A}\nX;\n{$endif}\n{$\u00ccFDEF B}{$ENDIF}\n\u00e9 := 1; {$IFDEF C}\u00e9{$ENDIF}\n"},
      {"nested blocks", "{$IFDEF A}\n {$IFDEF B}\n  {$IF C}\n  {$ELSEIF D}\n  {$IFEND}\n {$ELSE}\n {$ENDIF}\n{$ENDIF}\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList code;
    // UTF-8 and not Latin-1, because one case has letters outside ASCII.
    code.SetText(QString::fromUtf8(c.Text));
    ExpectTheTokenizersBlocks(code);
  }
}

// The units of the editing sweep that are installed, and the units and include files of the
// test data.
QStringList UnitsToRead() {
  QStringList files;
  for (const QString& line : LoadStringFromFile(TestDataDir() + QStringLiteral("/editing-sweep/units.txt")).split(u'\n')) {
    // Blank lines and lines that start with # are skipped, and so are entries that are no file on
    // this machine, so the number of units read differs between machines.
    const QString entry = line.trimmed();
    if (!entry.isEmpty() && !entry.startsWith(u'#') && QFileInfo(entry).isFile()) files << entry;
  }
  for (QDirIterator it(TestDataDir(), {QStringLiteral("*.pas"), QStringLiteral("*.pp"), QStringLiteral("*.inc")},
                       QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    files << it.next();
  return files;
}

TEST(ConditionalBlocksCorpus, ReadsTheBlocksOfTheTokenizersDirectivesInRealUnits) {
  const QStringList files = UnitsToRead();
  // With an empty list the loop would check nothing and the test would still pass.
  ASSERT_FALSE(files.isEmpty());
  for (const QString& file : files) {
    SCOPED_TRACE(qUtf8Printable(file));
    TStringList code;
    code.SetText(LoadStringFromFile(file));
    ExpectTheTokenizersBlocks(code);
  }
}

}  // namespace
}  // namespace kyx
