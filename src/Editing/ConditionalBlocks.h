// The conditional-compilation blocks of a unit's text ({$IFDEF X} ... {$ELSE} ... {$ENDIF}),
// read from its directives as they stand, whatever is defined. The editing commands use them
// to keep new text under the conditions it belongs to and to leave every block whole.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kyx {

class TCodeItem;
class TStrings;

class TConditionalBlocks {
public:
  struct TBlock {
    // The line of the opening directive ($IFDEF, $IFNDEF, $IF, $IFOPT).
    int Open = -1;
    // The line of its $ENDIF or $IFEND; -1 when the text ends first.
    int Close = -1;
    // The lines of its $ELSE and $ELSEIF directives, in order.
    std::vector<int> Branches;
    // The opening directive's text in upper case, blanks collapsed.
    QString Condition;
    // The directives as written: the opening one, those of the branches, the closing one.
    QString OpenText;
    QStringList BranchTexts;
    QString CloseText;
  };

  // Reads the directives of Code (0-based lines); comments and strings are passed over.
  explicit TConditionalBlocks(const TStrings& Code);
  // Only the blocks that open in the text from line FirstLine, column FirstColumn (1-based; the
  // start of a token), to line LastLine: the text after LastLine is read only as far as their
  // closing directives. Lines are those of Code. For a question about one declaration of a
  // large unit, which would otherwise read the whole unit.
  TConditionalBlocks(const TStrings& Code, int FirstLine, int FirstColumn, int LastLine);

  const std::vector<TBlock>& Blocks() const { return FBlocks; }
  // Whether the text read closes a block that opens before it: an $ENDIF (or $IFEND) up to
  // LastLine without its opening directive there. Read from a declaration on, the answers
  // about blocks that enclose it and close inside it are then those of the whole text only
  // with the whole text read.
  bool ClosesOuterBlock() const { return FClosesOuterBlock; }
  // The conditions under which lines inserted before line Pos stand, outermost first: each
  // enclosing block's condition with the branch ("{$IFDEF X}#1" for its first else part).
  QStringList ConditionsAt(int Pos) const;
  // The directive lines that put text under the conditions of line Pos: for each enclosing
  // block, outermost first, its opening directive and those of the branches before Pos; the
  // closing directives, innermost first, go to Closers. Blocks that enclose line Inside as
  // well (and in the same branch) are left out: text at Inside stands under them already.
  QStringList OpeningLinesAt(int Pos, QStringList& Closers, int Inside = -1) const;
  // Pos moved below the end of every block around it that closes before line Limit (the
  // blocks around Limit stay around Pos).
  int OutsideBefore(int Limit, int Pos) const;
  // Pos moved below the end of every block that opens after line After and encloses Pos: lines
  // inserted there stand under no condition that begins after After.
  int Outside(int After, int Pos) const;
  // Whether lines First..Last hold either all directives of a block or none of them.
  bool Balanced(int First, int Last) const;

private:
  static bool Encloses(const TBlock& Block, int Pos) { return Block.Open < Pos && (Block.Close < 0 || Pos <= Block.Close); }

  // Reads the directives of Code from line FirstLine, column FirstColumn (1-based) on; past
  // line LastLine only as long as a block is open.
  void Read(const TStrings& Code, int FirstLine, int FirstColumn, int LastLine);

  std::vector<TBlock> FBlocks;
  bool FClosesOuterBlock = false;
};

// Whether Line holds nothing but whole conditional blocks of routine directives, as a heading
// puts them on the line below it ("{$ifdef HASINLINE}inline;{$endif}"). Such a line belongs
// to the heading above it, whether its condition holds or not: it goes where the heading goes,
// and nothing is put between the two.
bool IsHeadingDirectiveLine(QStringView Line);
// Pos moved below the heading directive lines that stand at it (Pos itself when none does).
int PastHeadingDirectiveLines(const TStrings& Code, int Pos);
// The last line of X with the heading directive lines below it, for a routine heading without
// body; X's end line otherwise.
int EndLineWithHeadingDirectives(const TStrings& Code, const TCodeItem* X);
// The last line of the routine body X with the directives that close the conditional blocks
// its lines open: a body written twice, under {$ifdef} and {$else}, ends at the {$endif}
// behind the body that is read, and the other body belongs to it too. Only lines that no
// other item of X's parent holds count; X's end line when its lines are balanced already or
// nothing closes them before the next item.
int EndLineWithConditionalBodies(const TStrings& Code, const TCodeItem* X);
// Whether Text holds only directives, comments and blanks (no code).
bool HoldsOnlyDirectives(QStringView Text);

}  // namespace kyx
