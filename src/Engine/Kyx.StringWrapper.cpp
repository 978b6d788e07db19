/*
 * Cuts overlong source lines at token borders and appends the pieces to a caller-owned list.
 * WrapString prepares the text and loops, asking FindBreakPos where to cut while the remainder is
 * wider than the wrap width, then puts the indentation in front of what is left. The setters clamp
 * their values, so the loop works with a width of at least 8.
 */
#include "Engine/Kyx.StringWrapper.h"

#include "World/KvStrUtils.h"

#include <algorithm>

namespace kyx {

TStringWrapper::TStringWrapper(TStrings* AStrings, int AIndention, int AWrapWidth, int ATabWidth)
    : FStrings(AStrings) {
  KYX_ASSERT(AStrings != nullptr, "TStringWrapper needs an output list");
  // The width goes first because SetIndention caps its value at half of it: width 80 allows at
  // most 40.
  SetWrapWidth(AWrapWidth);
  SetIndention(AIndention);
  SetTabWidth(ATabWidth);
  for (int c = 1; c <= 32; ++c) FDelimiters.set(c);
  FDelimiters.set('(');
  FDelimiters.set(',');
  FDelimiters.set(';');
  FDelimiters.set('{');
  FLanguage = lanPascal;
}

void TStringWrapper::SetWrapWidth(int Value) { FWrapWidth = std::max(Value, 8); }

void TStringWrapper::SetTabWidth(int Value) { FTabWidth = std::max(Value, 1); }

void TStringWrapper::SetIndention(int Value) {
  FIndention = Value <= 0 ? 0 : std::min(Value, FWrapWidth / 2);
}

int TStringWrapper::FindBreakPos(const QString& Line) {
  int result = static_cast<int>(Line.size());
  auto tokenizer = TPascalTokenizer::Create(Line);
  tokenizer->SetCommentMode(cmCopy);
  tokenizer->SetExtractCommentData(true);
  tokenizer->SetUseErrorToken(true);
  tokenizer->SetExtractNumbers(true);
  TTokenKind kind = tokenizer->ReadToken();
  // The first token is consumed before the loop, so a break is never placed in front of it.
  if (kind == tkNone || kind == tkError) return result;
  const int firstLine = tokenizer->TokenStartLine();
  bool found = false;
  for (;;) {
    kind = tokenizer->ReadToken();
    if (kind == tkNone || kind == tkError) break;
    // A // comment ends the search before its own start is considered, so it stays with the text
    // before it.
    if (kind == tkComment && tokenizer->CommentData().CommentKind == ckSlash) break;
    // Positions are columns of the one line; a text with line breaks is only broken on
    // its first line.
    if (tokenizer->TokenStartLine() != firstLine) break;
    const int start = tokenizer->TokenStartPos();
    const int before = start - 1;
    if (before >= 1 && before <= Line.size()) {
      const QChar c = Line[before - 1];
      if (!c.isSurrogate() && c.unicode() <= 255 && FDelimiters.test(c.unicode())) {
        result = before;
        found = true;
      }
    }
    // The token's last column: stop once a token reaches beyond the wrap width.
    if (found && tokenizer->CurPos() - 1 >= FWrapWidth + 1) break;
  }
  // Without a delimiter this is the full length, and the line stays whole.
  return result;
}

void TStringWrapper::WrapString(const QString& Line) {
  QString rest = TrimRight(ExpandLeadingTabs(Line, FTabWidth));
  int lead = 0;
  while (lead < rest.size() && rest[lead] == u' ') ++lead;
  const QString indentStr(lead + FIndention, QLatin1Char(' '));
  bool first = true;
  for (;;) {
    const int length = static_cast<int>(rest.size());
    int breakPos = length;
    if (breakPos > FWrapWidth) {
      // The clamp is needed because FindBreakPos is virtual and an override may return any number.
      breakPos = std::clamp(FindBreakPos(rest), 0, length);
      // A cut inside the indentation would rebuild the same remainder forever, so the rest is
      // written whole.
      if (!first && indentStr.size() >= breakPos) breakPos = length;
    }
    QString head = TrimRight(QStringView(rest).left(breakPos));
    if (FUseTabs) head = OptimalFillTabs(head, FTabWidth);
    FStrings->Add(head);
    if (breakPos >= length) break;
    // With width 8 and indention 2, "Foo(Alpha, Beta)" becomes "Foo(", "  Alpha," and "  Beta)".
    rest = indentStr + TrimLeft(QStringView(rest).mid(breakPos));
    first = false;
  }
}

void TStringWrapper::WrapStrings(const TStrings& Lines) {
  const QStringList lines = Lines.ToStringList();  // Lines may be the output list itself
  for (const QString& line : lines) WrapString(line);
}

}  // namespace kyx
