/*
 * Converts text to and from quoted source literals, escaped line breaks and Boolean words, and
 * measures indentation, finds identifiers and steps through UTF-8. The functions keep no state
 * between calls; they share only constant tables and small helpers. Both SourceStrToStr forms rest
 * on DecodeSourceLiteral, and StrToSourceStr writes what it reads. FormatLineBreaks and
 * RestoreLineBreaks form a similar pair, and the tab functions build on ExpandLeadingTabs.
 */
#include "World/KvStrUtils.h"

#include "Platform/Rtl/SysUtils.h"

#include <array>
#include <cstdint>

namespace kyx {

namespace {

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';
constexpr char16_t Quote = u'\'';

// Codes 0 to 32 count as blank, so line breaks and other control characters do too, but a no-break
// space does not.
inline bool IsBlank(QChar C) {
  return C.unicode() < 33;
}

const std::array<QStringView, 6> TrueBoolStrs = {u"1", u"True", u"Yes", u"Ja", u"T", u"-1"};
const std::array<QStringView, 5> FalseBoolStrs = {u"0", u"False", u"No", u"Nee", u"F"};

// The value of a hexadecimal digit, -1 for any other character.
int HexDigitValue(QChar C) {
  if (C >= u'0' && C <= u'9') return C.unicode() - u'0';
  if (C >= u'a' && C <= u'f') return C.unicode() - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C.unicode() - u'A' + 10;
  return -1;
}

// Appends the character of code point Code (a pair of code units above FFFF).
void AppendCodePoint(QString& Out, uint32_t Code) {
  // A code up to FFFF is appended as one code unit, so two codes can build a pair: #55357#56832
  // gives U+1F600.
  if (Code <= 0xFFFF)
    Out.append(QChar(static_cast<char16_t>(Code)));
  else if (Code <= 0x10FFFF) {
    const char32_t c = Code;
    Out.append(QString::fromUcs4(&c, 1));
  } else
    Out.append(QChar(QChar::ReplacementCharacter));
}

}  // namespace

void GetLeadWhiteSpaceInfo(QStringView S, int& Tabs, int& Len) {
  Tabs = 0;
  Len = 0;
  const qsizetype n = S.size();
  while (Len < n && IsBlank(S[Len])) {
    if (S[Len] == u'\t') ++Tabs;
    ++Len;
  }
}

QString BoolToStr(bool Value) {
  return Value ? QStringLiteral("True") : QStringLiteral("False");
}

// The text is compared whole and is not trimmed, so a blank before or after a valid word raises
// EConvertError.
bool StrToBool(QStringView Value) {
  for (QStringView s : TrueBoolStrs)
    if (SameText(Value, s)) return true;
  for (QStringView s : FalseBoolStrs)
    if (SameText(Value, s)) return false;
  throw EConvertError(Format(u"%s is not a valid Boolean value", {Value}));
}

bool SourceStrToStr(QStringView SrcStr, QString& Converted) { return DecodeSourceLiteral(SrcStr, Converted, false); }

// Reads a run of # codes and quoted pieces: 'It''s'#13#10 gives It's and a line break. Text that
// starts with neither is returned unchanged as a success. Outside quotes any other character ends
// the run, also as a success, so 'ab' + 'cd' gives ab.
bool DecodeSourceLiteral(QStringView SrcStr, QString& Converted, bool HexCodes) {
  const qsizetype n = SrcStr.size();
  if (n == 0 || (SrcStr[0] != u'#' && SrcStr[0] != Quote)) {
    Converted = SrcStr.toString();
    return true;
  }
  QString out;
  out.reserve(n);
  bool ok = true;
  qsizetype i = 0;
  while (i < n) {
    const QChar c = SrcStr[i];
    if (c == u'#') {
      ++i;
      uint32_t code = 0;
      // Codes saturate above the Unicode range; such a code gives the replacement character.
      if (HexCodes && i < n && SrcStr[i] == u'$') {
        ++i;
        int digit;
        while (i < n && (digit = HexDigitValue(SrcStr[i])) >= 0) {
          // Further digits are still consumed but no longer added, so the value stays at or below
          // 1FFFFFF and cannot overflow.
          if (code <= 0x10FFFF) code = code * 16 + static_cast<uint32_t>(digit);
          ++i;
        }
      } else {
        while (i < n && SrcStr[i] >= u'0' && SrcStr[i] <= u'9') {
          if (code <= 0x10FFFF) code = code * 10 + (SrcStr[i].unicode() - u'0');
          ++i;
        }
      }
      AppendCodePoint(out, code);
    } else if (c == Quote) {
      ++i;
      bool closed = false;
      while (i < n) {
        const QChar q = SrcStr[i];
        // A literal cannot span lines: the break leaves it unclosed, and the call returns false
        // with the text read so far in Converted.
        if (q == CR || q == LF) break;
        if (q == Quote) {
          if (i + 1 < n && SrcStr[i + 1] == Quote) {
            out.append(q);
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        out.append(q);
        ++i;
      }
      if (!closed) {
        ok = false;
        break;
      }
    } else
      break;
  }
  Converted = out;
  return ok;
}

QString SourceStrToStr(QStringView SrcStr) {
  QString result;
  if (!SourceStrToStr(SrcStr, result)) throw EConvertError(QStringLiteral("Invalid string constant"));
  return result;
}

// Characters below 32 leave the quotes and become # codes, the rest stays quoted: a, tab, b gives
// 'a'#9'b'. The inQuote flag opens and closes quotes only where the kind changes.
QString StrToSourceStr(QStringView Str) {
  if (Str.isEmpty()) return QStringLiteral("''");
  QString out;
  out.reserve(Str.size() + 2);
  bool inQuote = false;
  for (const QChar c : Str) {
    if (c.unicode() >= 32) {
      if (!inQuote) {
        out.append(Quote);
        inQuote = true;
      }
      out.append(c);
      if (c == Quote) out.append(Quote);
    } else {
      if (inQuote) {
        out.append(Quote);
        inQuote = false;
      }
      out.append(u'#');
      out.append(QString::number(c.unicode()));
    }
  }
  if (inQuote) out.append(Quote);
  return out;
}

// The lead byte sets the step, so E2 82 AC moves three bytes. At the terminator the pointer does
// not move, so a calling loop must test for the end itself.
const char* NextUtf8Char(const char* P) {
  if (P == nullptr || *P == 0) return P;
  const auto lead = static_cast<uint8_t>(*P);
  ++P;
  int trailing;
  if (lead < 0xC0)
    trailing = 0;
  else if (lead < 0xE0)
    trailing = 1;
  else if (lead < 0xF0)
    trailing = 2;
  else if (lead < 0xF8)
    trailing = 3;
  else if (lead < 0xFC)
    trailing = 4;
  else
    trailing = 5;
  if (lead >= 0xE0 && lead <= 0xEF && *P != 0 && (static_cast<uint8_t>(*P) & 0xC0) != 0x80)
    return P + 1;
  // Stops at the terminator, so a sequence cut short at the end of the text is not stepped past.
  for (int k = 0; k < trailing && *P != 0; ++k) ++P;
  return P;
}

// CR LF, a lone CR and a lone LF all become \N, so RestoreLineBreaks gives CR LF for each.
// Backslashes are doubled so that a \N already in the text is not taken for a break on the way
// back.
QString FormatLineBreaks(QStringView S) {
  QString out;
  out.reserve(S.size() + 8);
  const qsizetype n = S.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = S[i];
    if (c == CR) {
      if (i + 1 < n && S[i + 1] == LF) ++i;
      out.append(u"\\N");
    } else if (c == LF)
      out.append(u"\\N");
    else if (c == u'\\')
      out.append(u"\\\\");
    else
      out.append(c);
  }
  return out;
}

QString RestoreLineBreaks(QStringView S) {
  QString out;
  out.reserve(S.size());
  const qsizetype n = S.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = S[i];
    if (c == u'\v') continue;
    // A backslash at the very end has no partner and is kept as it is.
    if (c != u'\\' || i + 1 >= n) {
      out.append(c);
      continue;
    }
    // Taking both characters at once keeps escapes apart: in \\N the first two give one backslash
    // and the N stays a plain letter.
    const QChar next = S[++i];
    if (next == u'N')
      out.append(u"\r\n");
    else if (next == u'L')
      ;  // dropped
    else if (next != u'\v')
      out.append(next);
  }
  return out;
}

bool IsLetterOrDigitCharacter(QChar Ch) {
  return (Ch >= u'0' && Ch <= u'9') || Ch == u'_' || Ch.isLetter();
}

// CurPos counts from 1 and is clamped to the line. The search goes left first, even across blanks:
// in "foo  bar" position 5 gives foo and sets CurPos to 1. When nothing is found, CurPos and Ident
// stay untouched.
bool ExtractIdentAtPos(QStringView Line, int& CurPos, QString& Ident) {
  const int len = static_cast<int>(Line.size());
  if (len == 0) return false;
  int pos = CurPos < 1 ? 1 : (CurPos > len ? len : CurPos);
  // 0-based index of an identifier character at or left of pos, else right of it.
  int found = -1;
  for (int i = pos - 1; i >= 0; --i)
    if (IsLetterOrDigitCharacter(Line[i])) {
      found = i;
      break;
    }
  if (found < 0)
    for (int i = pos - 1; i < len; ++i)
      if (IsLetterOrDigitCharacter(Line[i])) {
        found = i;
        break;
      }
  if (found < 0) return false;
  int first = found;
  while (first > 0 && IsLetterOrDigitCharacter(Line[first - 1])) --first;
  int last = found;
  while (last + 1 < len && IsLetterOrDigitCharacter(Line[last + 1])) ++last;
  Ident = Line.mid(first, last - first + 1).toString();
  CurPos = first + 1;
  return true;
}

QString ExpandLeadingTabs(const QString& Line, int TabWidth) {
  KYX_ASSERT(TabWidth >= 1, "TabWidth must be at least 1");
  int tabs, lead;
  GetLeadWhiteSpaceInfo(Line, tabs, lead);
  if (tabs == 0) return Line;
  QString out;
  out.reserve(Line.size() + tabs * TabWidth);
  int col = 0;
  for (int i = 0; i < lead; ++i) {
    if (Line[i] == u'\t') {
      // A tab fills up to the next stop, not by a fixed amount: with width 4, a tab after one
      // space adds 3 columns.
      const int fill = TabWidth - col % TabWidth;
      out.append(QString(fill, QChar(u' ')));
      col += fill;
    } else {
      out.append(QChar(u' '));
      ++col;
    }
  }
  out.append(QStringView(Line).mid(lead));
  return out;
}

QString OptimalFillTabs(const QString& Value, int TabWidth) {
  KYX_ASSERT(TabWidth >= 1, "TabWidth must be at least 1");
  const QString expanded = ExpandLeadingTabs(Value, TabWidth);
  int spaces = 0;
  while (spaces < expanded.size() && expanded[spaces] == u' ') ++spaces;
  if (spaces == 0) return Value;
  // Tabs come first and spaces fill the rest: 10 columns at width 4 become two tabs and two
  // spaces.
  QString out(spaces / TabWidth, QChar(u'\t'));
  out.append(QString(spaces % TabWidth, QChar(u' ')));
  out.append(QStringView(expanded).mid(spaces));
  return out;
}

int ExpandedLeadWhiteSpaceCnt(const QString& Line, int TabWidth) {
  int tabs, lead;
  // After expansion each leading blank is one column wide, so their number is the indentation
  // width.
  GetLeadWhiteSpaceInfo(ExpandLeadingTabs(Line, TabWidth), tabs, lead);
  return lead;
}

// The prefix must end where a new capitalised word starts: dup fits dupIgnore, but neither
// duplicate nor dup itself. The size test also keeps the index below in range.
bool IsIdentPrefix(QStringView Prefix, QStringView Name) {
  return !Prefix.isEmpty() && Prefix.size() < Name.size() && Name.startsWith(Prefix, Qt::CaseSensitive) &&
         Name[Prefix.size()].isUpper();
}

// Positions count from 1, so the -1 for an absent character becomes 0.
int IndexOfChar(QChar C, QStringView S) {
  return static_cast<int>(S.indexOf(C)) + 1;
}

bool TextContainsBadLinebreaks(QStringView Value) {
  const qsizetype n = Value.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = Value[i];
    if (c == LF) return true;  // a LF that is not part of a CR LF pair
    if (c == CR) {
      if (i + 1 >= n || Value[i + 1] != LF) return true;
      // Skips the LF of a proper pair, so the LF test above meets only lone ones.
      ++i;
    }
  }
  return false;
}

}  // namespace kyx
