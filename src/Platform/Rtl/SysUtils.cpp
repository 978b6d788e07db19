#include "Platform/Rtl/SysUtils.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <limits>

namespace kyx {

// --- exceptions -------------------------------------------------------------------

Exception::Exception(QString Msg) : FMessage(std::move(Msg)) {}
Exception::~Exception() = default;

const char* Exception::what() const noexcept {
  try {
    if (FWhat.isEmpty()) FWhat = FMessage.toUtf8();
    return FWhat.constData();
  } catch (...) {
    // what() may not raise: without memory for the text, the class's name stands in.
    return "Exception";
  }
}

static QString AssertText(const QString& Msg, const char* File, int Line) {
  const QString file = QString::fromUtf8(File ? File : "");
  return Format(u"%s (%s, line %d)", {Msg.isEmpty() ? QStringLiteral("Assertion failure") : Msg, file, Line});
}

EAssertionFailed::EAssertionFailed(const QString& Msg, const char* File, int Line)
    : Exception(AssertText(Msg, File, Line)),
      FAssertMessage(Msg),
      FFile(QString::fromUtf8(File ? File : "")),
      FLine(Line) {}

static std::atomic<TAssertErrorProc> GAssertErrorProc{nullptr};

void SetAssertErrorProc(TAssertErrorProc Proc) { GAssertErrorProc.store(Proc); }
TAssertErrorProc AssertErrorProc() { return GAssertErrorProc.load(); }

void AssertFailed(const QString& Msg, const char* File, int Line) {
  if (TAssertErrorProc proc = GAssertErrorProc.load()) {
    try {
      proc(Msg, QString::fromUtf8(File ? File : ""), Line);
    } catch (...) {
      // The assertion itself is raised next, and the run-time layer has no log of its own:
      // a failing hook must not replace it.
    }
  }
  throw EAssertionFailed(Msg, File, Line);
}

void Abort() { throw EAbort(); }

// --- Format -----------------------------------------------------------------------

namespace {

[[noreturn]] void FormatError(QStringView Fmt) {
  throw EConvertError(QStringLiteral("Format '") + Fmt.toString() +
                      QStringLiteral("' invalid or incompatible with argument"));
}

QString GroupThousands(const QString& Digits) {
  // Digits: optional '-', integer digits, optional fraction.
  int start = Digits.startsWith(u'-') ? 1 : 0;
  int dot = Digits.indexOf(u'.');
  if (dot < 0) dot = Digits.size();
  QString out = Digits.left(start);
  const int intLen = dot - start;
  for (int i = 0; i < intLen; ++i) {
    if (i > 0 && (intLen - i) % 3 == 0) out += u',';
    out += Digits[start + i];
  }
  out += QStringView(Digits).mid(dot);
  return out;
}

QString FormatGeneral(double V, int Prec) {
  if (std::isnan(V)) return QStringLiteral("NAN");
  if (std::isinf(V)) return V < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (Prec <= 0 || Prec > 18) Prec = 15;
  if (V == 0) return QStringLiteral("0");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", Prec - 1, V);
  // Exponent of the rounded value.
  const char* e = std::strchr(buf, 'e');
  const int exp = e ? std::atoi(e + 1) : 0;
  QString s;
  if (exp >= -5 && exp < Prec) {
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, Prec - 1 - exp), V);
    s = QString::fromLatin1(buf);
    if (s.contains(u'.')) {
      while (s.endsWith(u'0')) s.chop(1);
      if (s.endsWith(u'.')) s.chop(1);
    }
    return s;
  }
  QString mant = QString::fromLatin1(buf, int(e - buf));
  if (mant.contains(u'.')) {
    while (mant.endsWith(u'0')) mant.chop(1);
    if (mant.endsWith(u'.')) mant.chop(1);
  }
  return mant + u'E' + (exp < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(exp));
}

QString FormatScientific(double V, int Prec) {
  if (Prec <= 0 || Prec > 18) Prec = 15;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", Prec - 1, V);
  // C gives at least two exponent digits; the Delphi form has at least three.
  QString s = QString::fromLatin1(buf);
  const int e = s.indexOf(u'E');
  if (e >= 0 && e + 2 < s.size()) {
    const QChar sign = s[e + 1];
    QString digits = s.mid(e + 2);
    while (digits.size() < 3) digits.prepend(u'0');
    s = s.left(e + 1) + sign + digits;
  }
  return s;
}

}  // namespace

QString Format(QStringView Fmt, std::initializer_list<TVarRec> Args) {
  return Format(Fmt, Args.begin(), static_cast<int>(Args.size()));
}

QString Format(QStringView Fmt, const TVarRec* Args, int ArgCount) {
  QString out;
  out.reserve(Fmt.size() + 16 * ArgCount);
  int argIndex = 0;
  const qsizetype n = Fmt.size();
  qsizetype i = 0;
  auto readNumber = [&](int& Value) -> bool {
    // A "*" takes the number from the next (integer) argument.
    if (i < n && Fmt[i] == u'*') {
      ++i;
      if (argIndex >= ArgCount || Args[argIndex].VKind() != TVarRec::vtInteger) FormatError(Fmt);
      Value = static_cast<int>(Args[argIndex++].AsInt());
      return true;
    }
    if (i >= n || !Fmt[i].isDigit()) return false;
    int64_t v = 0;
    while (i < n && Fmt[i] >= u'0' && Fmt[i] <= u'9') {
      v = v * 10 + (Fmt[i].unicode() - u'0');
      if (v > 1000000) FormatError(Fmt);
      ++i;
    }
    Value = static_cast<int>(v);
    return true;
  };
  while (i < n) {
    const qsizetype pct = Fmt.indexOf(u'%', i);
    if (pct < 0) {
      out += Fmt.mid(i);
      break;
    }
    out += Fmt.mid(i, pct - i);
    i = pct + 1;
    if (i >= n) FormatError(Fmt);
    if (Fmt[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // [index ":"] ["-"] [width] ["." prec] type
    int num = -1;
    bool haveNum = readNumber(num);
    if (haveNum && i < n && Fmt[i] == u':') {
      argIndex = num;
      ++i;
      haveNum = false;
      num = -1;
    }
    bool left = false;
    if (!haveNum && i < n && Fmt[i] == u'-') {
      left = true;
      ++i;
    }
    int width = -1;
    if (haveNum)
      width = num;
    else
      readNumber(width);
    int prec = -1;
    if (i < n && Fmt[i] == u'.') {
      ++i;
      if (!readNumber(prec)) prec = 0;
    }
    if (i >= n) FormatError(Fmt);
    const QChar type = Fmt[i].toLower();
    ++i;
    if (argIndex < 0 || argIndex >= ArgCount) FormatError(Fmt);
    const TVarRec& arg = Args[argIndex++];
    QString s;
    switch (type.unicode()) {
      case u'd':
      case u'u':
      case u'x': {
        uint64_t mag;
        bool neg = false;
        if (arg.VKind() == TVarRec::vtInteger) {
          const int64_t v = arg.AsInt();
          if (type == u'd') {
            neg = v < 0;
            mag = neg ? uint64_t(0) - uint64_t(v) : uint64_t(v);
          } else {
            // Negative 32-bit values print as their unsigned 32-bit form, as Delphi does.
            mag = (v < 0 && v >= std::numeric_limits<int32_t>::min()) ? uint64_t(uint32_t(int32_t(v))) : uint64_t(v);
          }
        } else if (arg.VKind() == TVarRec::vtUnsigned) {
          mag = arg.AsUInt();
        } else {
          FormatError(Fmt);
        }
        s = type == u'x' ? QString::number(mag, 16).toUpper() : QString::number(mag);
        if (prec > 0 && s.size() < prec) s = QString(prec - s.size(), u'0') + s;
        if (neg) s.prepend(u'-');
        break;
      }
      case u'e':
      case u'f':
      case u'g':
      case u'n': {
        double v;
        if (arg.VKind() == TVarRec::vtFloat)
          v = arg.AsFloat();
        else
          FormatError(Fmt);
        if (type == u'f' || type == u'n') {
          const int p = prec < 0 ? 2 : std::min(prec, 18);
          s = QString::number(v, 'f', p);
          if (type == u'n') s = GroupThousands(s);
        } else if (type == u'e') {
          s = FormatScientific(v, prec);
        } else {
          s = FormatGeneral(v, prec);
        }
        break;
      }
      case u's': {
        if (arg.VKind() != TVarRec::vtString) FormatError(Fmt);
        s = arg.AsString();
        if (prec >= 0 && s.size() > prec) s.truncate(prec);
        break;
      }
      case u'p': {
        if (arg.VKind() != TVarRec::vtPointer) FormatError(Fmt);
        s = QString::number(reinterpret_cast<quintptr>(arg.AsPointer()), 16).toUpper();
        const int digits = int(sizeof(void*) * 2);
        if (s.size() < digits) s = QString(digits - s.size(), u'0') + s;
        break;
      }
      default:
        FormatError(Fmt);
    }
    if (width > s.size()) {
      const QString pad(width - s.size(), u' ');
      s = left ? s + pad : pad + s;
    }
    out += s;
  }
  // Formatted texts are often kept (messages by the thousand): no room to spare.
  if (out.capacity() - out.size() > 16) out.squeeze();
  return out;
}

// --- strings ------------------------------------------------------------------------

static inline char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Names are mostly ASCII: their units are folded and compared here. From the first unit
// outside ASCII on (the start of a code point in both, as all before it are ASCII), Qt's
// comparison, which folds every code point, takes over.
int CompareText(QStringView S1, QStringView S2) {
  const qsizetype n = std::min(S1.size(), S2.size());
  const char16_t* a = S1.utf16();
  const char16_t* b = S2.utf16();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = a[i], y = b[i];
    if ((x | y) >= 0x80) return S1.sliced(i).compare(S2.sliced(i), Qt::CaseInsensitive);
    if (x != y) {
      const char16_t fx = FoldAscii(x), fy = FoldAscii(y);
      if (fx != fy) return fx < fy ? -1 : 1;
    }
  }
  return S1.size() == S2.size() ? 0 : (S1.size() < S2.size() ? -1 : 1);
}
bool SameText(QStringView S1, QStringView S2) { return S1.size() == S2.size() && CompareText(S1, S2) == 0; }
int CompareStr(QStringView S1, QStringView S2) { return S1.compare(S2, Qt::CaseSensitive); }

int CompareTextAscii(QStringView S1, QStringView S2) {
  const qsizetype n = std::min(S1.size(), S2.size());
  const char16_t* a = S1.utf16();
  const char16_t* b = S2.utf16();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = FoldAscii(a[i]), y = FoldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return S1.size() == S2.size() ? 0 : (S1.size() < S2.size() ? -1 : 1);
}

bool SameTextAscii(QStringView S1, QStringView S2) {
  return S1.size() == S2.size() && CompareTextAscii(S1, S2) == 0;
}

namespace {

// The first 16 units of a text as CompareText sees them while both texts are ASCII: folded,
// one byte each, the first in the highest byte of High (unused bytes are 0, below every unit
// but U+0000). Ascii counts the leading ASCII units taken; Whole says that they are the text.
// Index is the text's place among the texts being sorted; it fills what would be padding.
struct TTextKey {
  uint64_t High = 0;
  uint64_t Low = 0;
  uint8_t Ascii = 0;
  bool Whole = false;
  int32_t Index = 0;
};

TTextKey MakeTextKey(QStringView Text, int32_t Index) {
  TTextKey key;
  key.Index = Index;
  const qsizetype n = std::min<qsizetype>(Text.size(), 16);
  const char16_t* units = Text.utf16();
  qsizetype i = 0;
  for (; i < n; ++i) {
    const char16_t c = units[i];
    if (c >= 0x80) break;
    const uint64_t folded = FoldAscii(c);
    if (i < 8)
      key.High |= folded << (8 * (7 - i));
    else
      key.Low |= folded << (8 * (15 - i));
  }
  key.Ascii = uint8_t(i);
  key.Whole = i == Text.size();
  return key;
}

// CompareText of two texts as far as their keys tell it: Decided is False when the texts
// themselves must be compared.
int CompareKeys(const TTextKey& A, const TTextKey& B, bool& Decided) {
  Decided = true;
  const int common = std::min(A.Ascii, B.Ascii);
  if (A.High != B.High || A.Low != B.Low) {
    // The first byte that differs, counted from the start of the text.
    const int first = A.High != B.High ? __builtin_clzll(A.High ^ B.High) / 8
                                       : 8 + __builtin_clzll(A.Low ^ B.Low) / 8;
    if (first < common) {
      const bool less = A.High != B.High ? A.High < B.High : A.Low < B.Low;
      return less ? -1 : 1;
    }
  }
  // The first Common units are equal. A text that ends there is the shorter one.
  if (A.Whole && A.Ascii == common) return B.Whole && B.Ascii == common ? 0 : -1;
  if (B.Whole && B.Ascii == common) return 1;
  Decided = false;
  return 0;
}

// CompareText of the texts of two keys; a text is read only when the keys do not tell.
int CompareKeyed(const TTextKey& A, const TTextKey& B, const std::vector<QStringView>& Texts) {
  bool decided;
  const int order = CompareKeys(A, B, decided);
  return decided ? order : CompareText(Texts[size_t(A.Index)], Texts[size_t(B.Index)]);
}

// Sorts keys by one of their words (High or Low) alone and keeps the order of equal ones: one
// pass per byte, the lowest first; a pass whose byte is the same in every key is left out.
// Scratch is as long as Keys.
void SortByWord(std::vector<TTextKey>& Keys, uint64_t TTextKey::*Word, std::vector<TTextKey>& Scratch) {
  for (int shift = 0; shift < 64; shift += 8) {
    size_t places[256] = {};
    for (const TTextKey& key : Keys) ++places[(key.*Word >> shift) & 0xFF];
    if (places[(Keys.front().*Word >> shift) & 0xFF] == Keys.size()) continue;
    size_t place = 0;
    for (size_t& count : places) {
      const size_t keys = count;
      count = place;
      place += keys;
    }
    for (const TTextKey& key : Keys) Scratch[places[(key.*Word >> shift) & 0xFF]++] = key;
    Keys.swap(Scratch);
  }
}

}  // namespace

std::vector<int> CompareTextOrder(const std::vector<QStringView>& Texts, std::vector<char>* SameAsPrevious) {
  std::vector<TTextKey> entries(Texts.size());
  bool highsTell = true;  // every High holds its text's first 8 units, or the whole text
  bool lowsTell = true;   // and every Low the next 8 units, or the rest of the whole text
  for (size_t i = 0; i < Texts.size(); ++i) {
    entries[i] = MakeTextKey(Texts[i], int32_t(i));
    highsTell = highsTell && (entries[i].Whole || entries[i].Ascii >= 8);
    lowsTell = lowsTell && (entries[i].Whole || entries[i].Ascii >= 16);
  }
  const auto less = [&Texts](const TTextKey& A, const TTextKey& B) {
    const int c = CompareKeyed(A, B, Texts);
    return c != 0 ? c < 0 : A.Index < B.Index;
  };
  if (highsTell && entries.size() >= 64) {
    // Where the Highs tell, their order is that of CompareText, and where the Lows tell too,
    // that of both (the Lows sorted first); a comparison sort is left only for each run of
    // keys that are equal as far as they tell, and many texts are not compared one by one.
    std::vector<TTextKey> scratch(entries.size());
    if (lowsTell) SortByWord(entries, &TTextKey::Low, scratch);
    SortByWord(entries, &TTextKey::High, scratch);
    const auto sameRun = [lowsTell](const TTextKey& A, const TTextKey& B) {
      return A.High == B.High && (!lowsTell || A.Low == B.Low);
    };
    for (size_t first = 0; first < entries.size();) {
      size_t end = first + 1;
      while (end < entries.size() && sameRun(entries[end], entries[first])) ++end;
      if (end - first > 1) std::sort(entries.begin() + ptrdiff_t(first), entries.begin() + ptrdiff_t(end), less);
      first = end;
    }
  } else {
    std::sort(entries.begin(), entries.end(), less);
  }
  std::vector<int> order(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].Index;
  if (SameAsPrevious) {
    SameAsPrevious->assign(entries.size(), 0);
    for (size_t i = 1; i < entries.size(); ++i)
      (*SameAsPrevious)[i] = CompareKeyed(entries[i - 1], entries[i], Texts) == 0;
  }
  return order;
}

std::vector<int> CompareTextOrder(const std::vector<QStringView>& Texts) { return CompareTextOrder(Texts, nullptr); }

QString Trim(QStringView S) {
  qsizetype b = 0, e = S.size();
  while (b < e && S[b].unicode() <= 32) ++b;
  while (e > b && S[e - 1].unicode() <= 32) --e;
  return S.mid(b, e - b).toString();
}

QString TrimLeft(QStringView S) {
  qsizetype b = 0;
  while (b < S.size() && S[b].unicode() <= 32) ++b;
  return S.mid(b).toString();
}

QString TrimRight(QStringView S) {
  qsizetype e = S.size();
  while (e > 0 && S[e - 1].unicode() <= 32) --e;
  return S.left(e).toString();
}

QString UpperCase(QStringView S) {
  QString r = S.toString();
  for (QChar& c : r)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return r;
}

QString LowerCase(QStringView S) {
  QString r = S.toString();
  for (QChar& c : r)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return r;
}

QString StringOfChar(QChar C, int Count) { return Count > 0 ? QString(Count, C) : QString(); }

int Pos(QStringView Sub, QStringView S, int Offset) {
  if (Sub.isEmpty() || Offset < 1 || Offset > S.size()) return 0;
  const qsizetype p = S.indexOf(Sub, Offset - 1);
  return p < 0 ? 0 : int(p + 1);
}

QString UnsharedCopy(const QString& Text) {
  return Text.isNull() ? QString() : QString(Text.constData(), Text.size());
}

QString Copy(QStringView S, int Index, int Count) {
  if (Index < 1) Index = 1;
  if (Count <= 0 || Index > S.size()) return {};
  const qsizetype avail = S.size() - (Index - 1);
  return S.mid(Index - 1, std::min<qsizetype>(Count, avail)).toString();
}

// --- numbers ------------------------------------------------------------------------

QString IntToStr(int64_t Value) { return QString::number(Value); }

QString IntToHex(uint64_t Value, int Digits) {
  QString s = QString::number(Value, 16).toUpper();
  if (s.size() < Digits) s.prepend(QString(Digits - s.size(), u'0'));
  return s;
}

bool TryStrToInt64(QStringView S, int64_t& Value) {
  qsizetype i = 0;
  const qsizetype n = S.size();
  while (i < n && S[i] == u' ') ++i;
  bool neg = false;
  if (i < n && (S[i] == u'-' || S[i] == u'+')) {
    neg = S[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < n && S[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && S[i] == u'0' && (S[i + 1] == u'x' || S[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= n) return false;
  uint64_t v = 0;
  const uint64_t limit = neg ? uint64_t(std::numeric_limits<int64_t>::max()) + 1 : uint64_t(std::numeric_limits<int64_t>::max());
  for (; i < n; ++i) {
    const char16_t c = S[i].unicode();
    int d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else
      return false;
    if (v > (limit - d) / base) {
      // Hexadecimal literals may use the full unsigned range, as Delphi allows for $FFFFFFFF...
      if (base == 16 && !neg && v <= (std::numeric_limits<uint64_t>::max() - d) / 16) {
        v = v * 16 + d;
        continue;
      }
      return false;
    }
    v = v * base + d;
  }
  Value = neg ? int64_t(uint64_t(0) - v) : int64_t(v);
  return true;
}

bool TryStrToInt(QStringView S, int& Value) {
  int64_t v;
  if (!TryStrToInt64(S, v)) return false;
  // Hexadecimal forms up to $FFFFFFFF wrap into the 32-bit range, as Delphi's Val does.
  const bool hex = S.trimmed().contains(u'$') || S.trimmed().contains(u'x') || S.trimmed().contains(u'X');
  if (hex && v >= 0 && v <= int64_t(std::numeric_limits<uint32_t>::max())) {
    Value = int32_t(uint32_t(v));
    return true;
  }
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  Value = int(v);
  return true;
}

int StrToInt(QStringView S) {
  int v;
  if (!TryStrToInt(S, v))
    throw EConvertError(Format(u"'%s' is not a valid integer value", {S.toString()}));
  return v;
}

int StrToIntDef(QStringView S, int Default) {
  int v;
  return TryStrToInt(S, v) ? v : Default;
}

int64_t StrToInt64(QStringView S) {
  int64_t v;
  if (!TryStrToInt64(S, v))
    throw EConvertError(Format(u"'%s' is not a valid integer value", {S.toString()}));
  return v;
}

// --- text bytes -------------------------------------------------------------------

static const char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString Windows1252ToString(const char* Data, qsizetype Size) {
  QString out(Size, Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  for (qsizetype i = 0; i < Size; ++i) {
    const unsigned char c = static_cast<unsigned char>(Data[i]);
    d[i] = (c >= 0x80 && c < 0xA0) ? Cp1252High[c - 0x80] : char16_t(c);
  }
  return out;
}

QString AnsiBytesToString(const char* Data, qsizetype Size) {
  qsizetype i = 0;
  // Pure ASCII is the common case: widen directly.
  while (i < Size && static_cast<unsigned char>(Data[i]) < 0x80) ++i;
  if (i == Size) return QString::fromLatin1(Data, Size);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = decoder.decode(QByteArrayView(Data, Size));
  if (!decoder.hasError()) return s;
  return Windows1252ToString(Data, Size);
}

QString AnsiBytesToString(const QByteArray& Data) { return AnsiBytesToString(Data.constData(), Data.size()); }

// --- file names -------------------------------------------------------------------

QString IncludeTrailingPathDelimiter(const QString& S) {
  if (!S.isEmpty() && IsPathDelimiter(S.back())) return S;
  return S + PathDelim;
}

QString ExcludeTrailingPathDelimiter(const QString& S) {
  QString r = S;
  while (r.size() > 1 && IsPathDelimiter(r.back())) r.chop(1);
  return r;
}

static qsizetype LastDelimiter(const QString& FileName) {
  for (qsizetype i = FileName.size() - 1; i >= 0; --i)
    if (IsPathDelimiter(FileName[i])) return i;
  return -1;
}

QString ExtractFileName(const QString& FileName) { return FileName.mid(LastDelimiter(FileName) + 1); }

QString ExtractFilePath(const QString& FileName) { return FileName.left(LastDelimiter(FileName) + 1); }

QString ExtractFileDir(const QString& FileName) {
  const qsizetype p = LastDelimiter(FileName);
  if (p < 0) return {};
  return p == 0 ? FileName.left(1) : FileName.left(p);
}

QString ExtractFileExt(const QString& FileName) {
  const qsizetype slash = LastDelimiter(FileName);
  const qsizetype dot = FileName.lastIndexOf(u'.');
  if (dot <= slash) return {};
  return FileName.mid(dot);
}

QString ChangeFileExt(const QString& FileName, const QString& Extension) {
  const qsizetype slash = LastDelimiter(FileName);
  const qsizetype dot = FileName.lastIndexOf(u'.');
  if (dot <= slash) return FileName + Extension;
  return FileName.left(dot) + Extension;
}

bool FileExists(const QString& FileName) {
  const QFileInfo fi(FileName);
  return !FileName.isEmpty() && fi.exists() && !fi.isDir();
}

bool DirectoryExists(const QString& Dir) { return !Dir.isEmpty() && QFileInfo(Dir).isDir(); }

int32_t DateTimeToFileDate(int64_t SecsSinceEpoch) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(SecsSinceEpoch).toLocalTime();
  const QDate d = local.date();
  const QTime t = local.time();
  if (!d.isValid() || d.year() < 1980 || d.year() > 2107) return 0;
  const uint32_t date = (static_cast<uint32_t>(d.year() - 1980) << 9) | (static_cast<uint32_t>(d.month()) << 5) |
                        static_cast<uint32_t>(d.day());
  const uint32_t time = (static_cast<uint32_t>(t.hour()) << 11) | (static_cast<uint32_t>(t.minute()) << 5) |
                        static_cast<uint32_t>(t.second() / 2);
  return static_cast<int32_t>((date << 16) | time);
}

}  // namespace kyx
