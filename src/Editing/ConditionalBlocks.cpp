#include "Editing/ConditionalBlocks.h"

#include "Engine/CodeItems.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace kyx {

namespace {

// The directive's text without its brackets, or empty for a token that is no directive.
QString DirectiveText(QStringView Token) {
  if (Token.startsWith(u"{$")) {
    Token = Token.mid(2);
    if (Token.endsWith(u'}')) Token.chop(1);
  } else if (Token.startsWith(u"(*$")) {
    Token = Token.mid(3);
    if (Token.endsWith(u"*)")) Token.chop(2);
  } else {
    return QString();
  }
  return Token.toString().simplified();
}

bool HoldsCommentBracket(QStringView Line) {
  const char16_t* c = Line.utf16();
  const qsizetype n = Line.size();
  for (qsizetype i = 0; i < n; ++i) {
    switch (c[i]) {
      case u'{':
      case u'}':
        return true;
      case u'(':
        if (i + 1 < n && c[i + 1] == u'*') return true;
        break;
      case u'*':
        if (i + 1 < n && c[i + 1] == u')') return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

TConditionalBlocks::TConditionalBlocks(const TStrings& Code) { Read(Code, 0); }

TConditionalBlocks::TConditionalBlocks(const TStrings& Code, int FirstLine, int FirstColumn, int LastLine) {
  const int count = Code.Count();
  FirstLine = std::clamp(FirstLine, 0, count);
  LastLine = std::clamp(LastLine, FirstLine - 1, count - 1);
  // The lines up to LastLine first; while a block that opened there is still open at the end,
  // twice as many lines, up to the end of the text.
  for (int end = LastLine + 1;;) {
    TStringList part;
    for (int l = FirstLine; l < end; ++l)
      part.Add(l == FirstLine ? Code.Strings(l).mid(std::max(FirstColumn - 1, 0)) : Code.Strings(l));
    FBlocks.clear();
    if (Read(part, FirstLine) || end >= count) break;
    end = static_cast<int>(std::min<qint64>(count, FirstLine + 2 * qint64(end - FirstLine) + 64));
  }
  std::erase_if(FBlocks, [LastLine](const TBlock& Block) { return Block.Open > LastLine; });
}

bool TConditionalBlocks::Read(const TStrings& Code, int Offset) {
  // A line without a comment bracket ({, }, (*, *)) holds no directive and cannot change
  // whether the next line starts inside a comment (strings end with their line): it is read
  // as an empty line, which spares the tokenizer most of the unit.
  TStringList text;
  text.SetCapacity(Code.Count());
  for (int l = 0; l < Code.Count(); ++l) {
    const QString line = Code.Strings(l);
    text.Add(HoldsCommentBracket(line) ? line : QString());
  }
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(&text);
  tokenizer->SetFilter(TTokens{});
  tokenizer->SetUseErrorToken(true);
  std::vector<size_t> open;
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    if (kind != tkDirective) continue;
    const QString text = DirectiveText(tokenizer->TokenView());
    const QString word = text.section(u' ', 0, 0).toUpper();
    const int line = tokenizer->TokenStartLine() - 1 + Offset;
    if (word == u"IFDEF" || word == u"IFNDEF" || word == u"IF" || word == u"IFOPT") {
      TBlock block;
      block.Open = line;
      block.Condition = QStringLiteral("{$") + text.toUpper() + u'}';
      block.OpenText = tokenizer->Token();
      open.push_back(FBlocks.size());
      FBlocks.push_back(block);
    } else if ((word == u"ELSE" || word == u"ELSEIF") && !open.empty()) {
      FBlocks[open.back()].Branches.push_back(line);
      FBlocks[open.back()].BranchTexts << tokenizer->Token();
    } else if ((word == u"ENDIF" || word == u"IFEND") && !open.empty()) {
      FBlocks[open.back()].Close = line;
      FBlocks[open.back()].CloseText = tokenizer->Token();
      open.pop_back();
    }
  }
  return open.empty();
}

QStringList TConditionalBlocks::ConditionsAt(int Pos) const {
  QStringList result;
  for (const TBlock& block : FBlocks) {
    if (!Encloses(block, Pos)) continue;
    const auto branch = std::count_if(block.Branches.begin(), block.Branches.end(), [Pos](int B) { return B < Pos; });
    result << block.Condition + u'#' + QString::number(branch);
  }
  return result;
}

QStringList TConditionalBlocks::OpeningLinesAt(int Pos, QStringList& Closers, int Inside) const {
  QStringList result;
  Closers.clear();
  const auto branchAt = [](const TBlock& Block, int Line) {
    return std::count_if(Block.Branches.begin(), Block.Branches.end(), [Line](int B) { return B < Line; });
  };
  for (const TBlock& block : FBlocks) {
    if (!Encloses(block, Pos)) continue;
    if (Inside >= 0 && Encloses(block, Inside) && branchAt(block, Inside) == branchAt(block, Pos)) continue;
    result << block.OpenText;
    for (size_t i = 0; i < block.Branches.size() && block.Branches[i] < Pos; ++i)
      result << block.BranchTexts[static_cast<qsizetype>(i)];
    Closers.prepend(block.CloseText.isEmpty() ? QStringLiteral("{$ENDIF}") : block.CloseText);
  }
  return result;
}

int TConditionalBlocks::Outside(int After, int Pos) const {
  // Blocks are listed by their opening line, outer ones first: the first enclosing block that
  // opens after After is the outermost to leave.
  for (const TBlock& block : FBlocks)
    if (block.Open > After && Encloses(block, Pos)) return block.Close < 0 ? Pos : block.Close + 1;
  return Pos;
}

int TConditionalBlocks::OutsideBefore(int Limit, int Pos) const {
  for (int round = 0; round < 64; ++round) {
    int next = Pos;
    // Outer blocks first: the outermost one to leave takes the inner ones with it.
    for (const TBlock& block : FBlocks)
      if (Encloses(block, Pos) && block.Close >= 0 && block.Close < Limit) {
        next = block.Close + 1;
        break;
      }
    if (next == Pos) break;
    Pos = next;
  }
  return Pos;
}

bool TConditionalBlocks::Balanced(int First, int Last) const {
  const auto in = [First, Last](int Line) { return Line >= First && Line <= Last; };
  for (const TBlock& block : FBlocks) {
    int inside = in(block.Open) ? 1 : 0;
    int total = 1;
    for (int branch : block.Branches) {
      inside += in(branch) ? 1 : 0;
      ++total;
    }
    if (block.Close >= 0) {
      inside += in(block.Close) ? 1 : 0;
      ++total;
    } else if (inside > 0) {
      return false;
    }
    if (inside > 0 && inside < total) return false;
  }
  return true;
}

bool IsHeadingDirectiveLine(QStringView Line) {
  // The directives a routine heading may carry, each ended by ";".
  static const QString words = QStringLiteral(
      "inline|noinline|cdecl|stdcall|register|pascal|safecall|winapi|overload|virtual|dynamic|override|abstract|"
      "reintroduce|static|final|deprecated|platform|experimental|library|assembler|export|varargs|nostackframe|"
      "far|near|local");
  static const QString directives = QStringLiteral(R"((?:\s*(?:%1)\s*;)+)").arg(words);
  static const QRegularExpression block(
      QStringLiteral(R"(^(?:\s*\{\$IF(?:N?DEF)?\s[^}]*\}%1(?:\s*\{\$ELSE\}(?:%1)?)?\s*\{\$(?:ENDIF|IFEND)\b[^}]*\})+\s*(?://.*)?$)")
          .arg(directives),
      QRegularExpression::CaseInsensitiveOption);
  return block.match(Line).hasMatch();
}

int PastHeadingDirectiveLines(const TStrings& Code, int Pos) {
  while (Pos >= 0 && Pos < Code.Count() && IsHeadingDirectiveLine(Code.Strings(Pos))) ++Pos;
  return Pos;
}

int EndLineWithHeadingDirectives(const TStrings& Code, const TCodeItem* X) {
  const int last = X->EndLine();
  if ((X->Kind() != ckMethod && X->Kind() != ckProcedure) || last != X->HeaderEndLine() || X->LineNr() < 0) return last;
  return PastHeadingDirectiveLines(Code, last + 1) - 1;
}

bool HoldsOnlyDirectives(QStringView Text) {
  qsizetype i = 0;
  for (;;) {
    while (i < Text.size() && Text[i].isSpace()) ++i;
    if (i >= Text.size() || Text.mid(i).startsWith(u"//")) return true;
    qsizetype close = -1;
    if (Text[i] == u'{')
      close = Text.indexOf(u'}', i);
    else if (Text.mid(i).startsWith(u"(*"))
      close = Text.indexOf(u"*)", i + 2);
    else
      return false;
    if (close < 0) return false;
    i = close + (Text[close] == u'}' ? 1 : 2);
  }
}

}  // namespace kyx
