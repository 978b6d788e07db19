// The conditional blocks read from one declaration on (a class's name to its end) give the same
// answers about that declaration as the blocks of the whole text: the blocks that open inside
// it, however far after it they close, and none of the blocks around it.
#include "Editing/ConditionalBlocks.h"

#include "Platform/Rtl/Classes.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace kyx {
namespace {

TEST(ConditionalBlocksRange, AnswersAsTheWholeTextForTheLinesOfTheDeclaration) {
  struct TCase {
    const char* Name;
    const char* Text;
    int First;   // the declaration's first line (0-based)
    int Column;  // its name's column (1-based)
    int Last;    // its last line
    bool ClosesOuter;  // an $ENDIF in it closes a block that opens before it
  };
  const TCase cases[] = {
      {"a block inside the class",
       "type\n  TFoo = class\n  {$IFDEF A}\n    F: Integer;\n  {$ENDIF}\n    G: Integer;\n  end;\nimplementation\nend.\n", 1, 3,
       6, false},
      {"the class inside a block that closes after it",
       "{$IFDEF OUTER}\ntype\n  TFoo = class\n  {$IFDEF A}\n    F: Integer;\n  {$ELSE}\n    H: Integer;\n  {$ENDIF}\n  "
       "end;\n{$ENDIF}\nend.\n",
       2, 3, 8, false},
      {"a block that opens in the class and closes far after it",
       "type\n  TFoo = class\n    F: Integer;\n  {$IFDEF A}\n    G: Integer;\n  end;\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
       "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
       "\n\n\n\n\n\n{$ENDIF}\nend.\n",
       1, 3, 5, false},
      {"a block that never closes", "type\n  TFoo = class\n  {$IFDEF A}\n    F: Integer;\n  end;\nend.\n", 1, 3, 4, false},
      {"an end of an outer block inside the class, nested blocks",
       "{$IFDEF A}\ntype\n  TFoo = class\n  {$IFDEF B}{$IFDEF C}\n    F: Integer;\n  {$ENDIF}{$ENDIF}\n{$ENDIF}\n    G: "
       "Integer;\n  end;\nend.\n",
       2, 3, 8, true},
      {"a comment that closes before the name on its line",
       "type\n  (* a comment { with a brace\n  *) TFoo = class\n  {$IFDEF A}\n    F: Integer;\n  {$ENDIF}\n  end;\nend.\n", 2, 6,
       6, false},
      {"a heading chosen by a condition",
       "type\n{$IFDEF A}\n  TFoo = record\n{$ELSE}\n  TFoo = object\n{$ENDIF}\n    F: Integer;\n  {$IFDEF B}\n    G: "
       "Integer;\n  {$ENDIF}\n  end;\nend.\n",
       4, 3, 10, true},
      {"an else of an outer block inside the class",
       "{$IFDEF A}\ntype\n  TFoo = class\n    F: Integer;\n{$ELSE}\n    G: Integer;\n  end;\n{$ENDIF}\nend.\n", 2, 3, 6,
       false},
      {"a directive in a comment is no directive",
       "type\n  TFoo = class\n  { {$IFDEF A} }\n    F: Integer;\n  // {$ENDIF}\n  {$IF X > 1}\n    G: Integer;\n  {$IFEND}\n  "
       "end;\nend.\n",
       1, 3, 8, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList code;
    code.SetText(QString::fromLatin1(c.Text));
    const TConditionalBlocks whole(code);
    const TConditionalBlocks range(code, c.First, c.Column, c.Last);
    int inside = 0;
    for (const TConditionalBlocks::TBlock& block : whole.Blocks())
      if (block.Open > c.First && block.Open <= c.Last) ++inside;
    EXPECT_EQ(static_cast<int>(range.Blocks().size()), inside);
    EXPECT_EQ(range.ClosesOuterBlock(), c.ClosesOuter);
    for (int pos = c.First; pos <= c.Last + 1; ++pos) {
      SCOPED_TRACE(pos);
      EXPECT_EQ(range.Outside(c.First, pos), whole.Outside(c.First, pos));
      // Without an end of a block from before it, the blocks that close inside the declaration
      // are its own as well.
      if (!range.ClosesOuterBlock() && pos > c.First) {
        EXPECT_EQ(range.OutsideBefore(c.Last, pos), whole.OutsideBefore(c.Last, pos));
      }
    }
  }
}

// Directives are read where the tokenizer sees them: not inside comments or strings, whether
// those span lines or not, and lines without a comment bracket are passed over.
TEST(ConditionalBlocksRange, ReadsDirectivesOnlyOutsideCommentsAndStrings) {
  const char* text =
      "unit U;\n"                           // 0
      "(* a comment\n"                      // 1
      "   {$IFDEF NotADirective}\n"         // 2
      "   still the comment *)\n"           // 3
      "{$IFDEF A}\n"                        // 4
      "  S := '{$ENDIF}';\n"                // 5
      "{ a comment\n"                       // 6
      "  over lines, $ENDIF\n"              // 7
      "}\n"                                 // 8
      "  // {$ELSE}\n"                      // 9
      "{$ELSE} X := 1; (*$IFDEF B*) Y;\n"   // 10
      "(*$ENDIF*)\n"                        // 11
      "{$ENDIF}\n"                          // 12
      "end.\n";
  TStringList code;
  code.SetText(QString::fromLatin1(text));
  const TConditionalBlocks blocks(code);
  ASSERT_EQ(blocks.Blocks().size(), 2u);
  const TConditionalBlocks::TBlock& a = blocks.Blocks()[0];
  EXPECT_EQ(a.Open, 4);
  EXPECT_EQ(a.Branches, std::vector<int>{10});
  EXPECT_EQ(a.Close, 12);
  EXPECT_EQ(a.Condition, QStringLiteral("{$IFDEF A}"));
  const TConditionalBlocks::TBlock& b = blocks.Blocks()[1];
  EXPECT_EQ(b.Open, 10);
  EXPECT_EQ(b.Close, 11);
  EXPECT_EQ(b.CloseText, QStringLiteral("(*$ENDIF*)"));
}

}  // namespace
}  // namespace kyx
