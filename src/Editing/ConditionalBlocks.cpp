#include "Editing/ConditionalBlocks.h"

#include "Engine/CodeItems.h"
#include "Platform/Rtl/Classes.h"

#include <QRegularExpression>

#include <algorithm>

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

// What a compiler directive does to the conditional blocks.
enum class TDirective { None, Open, Branch, Close, Other, Undecided };

// The first word of a directive's text (without its brackets, blanks collapsed).
QStringView DirectiveWord(QStringView Text) {
  const qsizetype blank = Text.indexOf(u' ');
  return blank < 0 ? Text : Text.left(blank);
}

TDirective DirectiveKind(QStringView Word) {
  QString upper;
  const bool ascii = std::all_of(Word.begin(), Word.end(), [](QChar C) { return C.unicode() < 128; });
  // Upper case as QString::toUpper makes it: a few letters outside ASCII give ASCII ones.
  if (!ascii) {
    upper = Word.toString().toUpper();
    Word = upper;
  }
  if (Word.size() < 2 || Word.size() > 6) return TDirective::Other;
  const auto is = [Word](const char* Key) { return Word.compare(QLatin1String(Key), Qt::CaseInsensitive) == 0; };
  if (is("IFDEF") || is("IFNDEF") || is("IF") || is("IFOPT")) return TDirective::Open;
  if (is("ELSE") || is("ELSEIF")) return TDirective::Branch;
  if (is("ENDIF") || is("IFEND")) return TDirective::Close;
  return TDirective::Other;
}

// Whether the N characters at D hold "{" or "(*".
bool HoldsCommentOpener(const char16_t* D, qsizetype N) {
  for (qsizetype i = 0; i < N; ++i)
    if (D[i] == u'{' || (D[i] == u'(' && i + 1 < N && D[i + 1] == u'*')) return true;
  return false;
}

// The index after the first "}" of D from index I (of N characters), -1 when there is none.
qsizetype BraceCommentEnd(const char16_t* D, qsizetype I, qsizetype N) {
  for (; I < N; ++I)
    if (D[I] == u'}') return I + 1;
  return -1;
}

// The index after the first "*)" of D from index I (of N characters), -1 when there is none.
qsizetype ParenCommentEnd(const char16_t* D, qsizetype I, qsizetype N) {
  for (; I + 1 < N; ++I)
    if (D[I] == u'*' && D[I + 1] == u')') return I + 2;
  return -1;
}

}  // namespace

TConditionalBlocks::TConditionalBlocks(const TStrings& Code) { Read(Code, 0, 1, Code.Count() - 1); }

TConditionalBlocks::TConditionalBlocks(const TStrings& Code, int FirstLine, int FirstColumn, int LastLine) {
  const int count = Code.Count();
  FirstLine = std::clamp(FirstLine, 0, count);
  LastLine = std::clamp(LastLine, FirstLine - 1, count - 1);
  Read(Code, FirstLine, FirstColumn, LastLine);
  std::erase_if(FBlocks, [LastLine](const TBlock& Block) { return Block.Open > LastLine; });
}

void TConditionalBlocks::Read(const TStrings& Code, int FirstLine, int FirstColumn, int LastLine) {
  // The directives are found as the Pascal tokenizer finds them, in one pass over the
  // characters: a quoted string ends at its closing quote or with its line (a doubled quote
  // closes one string and opens the next), "//" comments out the rest of the line, and a
  // comment in braces or "(* *)" runs to its first closing bracket, over lines if need be; a
  // comment that opens with "$" is a directive. A directive the text ends in is none.
  enum class TState { Code, Brace, Paren };
  TState state = TState::Code;
  // The directive being read (one of the conditional ones, or one whose word is on a later
  // line), its line, and its text as far as it is read, its lines joined by CrLf.
  TDirective kind = TDirective::None;
  int directiveLine = -1;
  QString directive;
  std::vector<size_t> open;
  const auto handle = [&] {
    if (kind == TDirective::Undecided) kind = DirectiveKind(DirectiveWord(DirectiveText(directive)));
    if (kind == TDirective::Open) {
      TBlock block;
      block.Open = directiveLine;
      block.Condition = QStringLiteral("{$") + DirectiveText(directive).toUpper() + u'}';
      block.OpenText = directive;
      open.push_back(FBlocks.size());
      FBlocks.push_back(std::move(block));
    } else if (kind == TDirective::Branch && !open.empty()) {
      FBlocks[open.back()].Branches.push_back(directiveLine);
      FBlocks[open.back()].BranchTexts << directive;
    } else if (kind == TDirective::Close && !open.empty()) {
      FBlocks[open.back()].Close = directiveLine;
      FBlocks[open.back()].CloseText = directive;
      open.pop_back();
    } else if (kind == TDirective::Close && directiveLine <= LastLine) {
      FClosesOuterBlock = true;
    }
    kind = TDirective::None;
    directive.clear();
  };
  const int count = Code.Count();
  for (int l = FirstLine; l < count; ++l) {
    // Past the last line asked for, only as far as the blocks opened up to it close.
    if (l > LastLine && open.empty() && state == TState::Code) break;
    const QString line = Code.Strings(l);
    const char16_t* d = reinterpret_cast<const char16_t*>(line.utf16());
    const qsizetype n = line.size();
    qsizetype i = l == FirstLine ? std::clamp<qsizetype>(FirstColumn - 1, 0, n) : 0;
    if (kind != TDirective::None) directive += QLatin1String("\r\n");
    // Outside comments, a line without an opening comment bracket holds no directive and
    // leaves no comment open (strings end with their line): most lines are passed over here.
    if (state == TState::Code && !HoldsCommentOpener(d + i, n - i)) continue;
    while (i < n) {
      if (state != TState::Code) {
        // The rest of a comment: up to and with its closing bracket.
        const qsizetype end = state == TState::Brace ? BraceCommentEnd(d, i, n) : ParenCommentEnd(d, i, n);
        if (kind != TDirective::None) directive += QStringView(d + i, (end < 0 ? n : end) - i);
        if (end < 0) break;
        i = end;
        state = TState::Code;
        if (kind != TDirective::None) handle();
        continue;
      }
      const char16_t c = d[i];
      if (c == u'\'') {
        ++i;
        while (i < n && d[i] != u'\'') ++i;
        if (i < n) ++i;
      } else if (c == u'/' && i + 1 < n && d[i + 1] == u'/') {
        break;
      } else if (c == u'{' || (c == u'(' && i + 1 < n && d[i + 1] == u'*')) {
        const qsizetype start = i;
        state = c == u'{' ? TState::Brace : TState::Paren;
        i += c == u'{' ? 1 : 2;
        if (i < n && d[i] == u'$') {
          ++i;
          // The word that names the directive, as far as it stands on this line: the other
          // directives ({$MODE}, {$I file}, ...) are read as comments.
          qsizetype w = i;
          while (w < n && QChar(d[w]).isSpace()) ++w;
          const auto closes = [&](qsizetype K) {
            return state == TState::Brace ? d[K] == u'}' : d[K] == u'*' && K + 1 < n && d[K + 1] == u')';
          };
          qsizetype e = w;
          while (e < n && !QChar(d[e]).isSpace() && !closes(e)) ++e;
          kind = w == e && e == n ? TDirective::Undecided : DirectiveKind(QStringView(d + w, e - w));
          if (kind == TDirective::Other) kind = TDirective::None;
          if (kind != TDirective::None) {
            directiveLine = l;
            directive = QStringView(d + start, i - start).toString();
          }
        }
      } else {
        ++i;
      }
    }
  }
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

int EndLineWithConditionalBodies(const TStrings& Code, const TCodeItem* X) {
  const int last = X->EndLine();
  if (X->LineNr() < 0 || (X->Kind() != ckMethodImpl && !TCodeItem::IsProcImpl(X)) || X->HeaderEndLine() >= last ||
      last >= Code.Count())
    return last;
  const int first = std::max(X->StartLine(), 0);
  const TConditionalBlocks blocks(Code);
  if (blocks.Balanced(first, last)) return last;
  int limit = Code.Count();
  if (const TCodeItem* parent = X->Parent())
    for (int i = 0; i < parent->ChildCount(); ++i) {
      const TCodeItem* other = parent->Children(i);
      if (other != X && other->LineNr() > last) limit = std::min(limit, std::max(other->StartLine(), last + 1));
    }
  for (int line = last + 1; line < limit; ++line)
    if (blocks.Balanced(first, line)) return line;
  return last;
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
