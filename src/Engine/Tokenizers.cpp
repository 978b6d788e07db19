#include "Engine/Tokenizers.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <climits>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kyx {

std::atomic<bool> DefaultUseIdentEscape{false};
std::atomic<bool> DelphiLanguageSupportsGenerics{false};

namespace {

// --- character classes ------------------------------------------------------------------

enum : uint8_t { ccIdentStart = 1, ccIdentPart = 2, ccDigit = 4, ccHexDigit = 8 };

constexpr std::array<uint8_t, 128> MakeCharTable() {
  std::array<uint8_t, 128> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = ccIdentStart | ccIdentPart;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = ccIdentStart | ccIdentPart;
  t['_'] = ccIdentStart | ccIdentPart;
  for (int c = '0'; c <= '9'; ++c) t[c] = ccIdentPart | ccDigit | ccHexDigit;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= ccHexDigit;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= ccHexDigit;
  return t;
}
constexpr std::array<uint8_t, 128> CharTable = MakeCharTable();

// Letters and digits of any script; a single 16-bit character (a surrogate is neither).
inline bool IsUnicodeLetter(char16_t C) { return QChar::isLetter(char32_t(C)); }
inline bool IsUnicodeLetterOrDigit(char16_t C) {
  return QChar::isLetter(char32_t(C)) || QChar::isDigit(char32_t(C));
}
inline bool IsIdentStart(char16_t C) {
  return C < 128 ? (CharTable[C] & ccIdentStart) != 0 : IsUnicodeLetter(C);
}
inline bool IsIdentPart(char16_t C) {
  return C < 128 ? (CharTable[C] & ccIdentPart) != 0 : IsUnicodeLetterOrDigit(C);
}
inline bool IsAsciiDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
inline bool IsHexDigit(char16_t C) { return C < 128 && (CharTable[C] & ccHexDigit) != 0; }

// The end of the run of ASCII identifier characters (letters, digits, "_") that starts at I,
// read eight units at a time while eight remain; the caller's loop goes on from there (the
// last units of the text, and letters beyond ASCII, which continue an identifier too).
inline int SkipAsciiIdentPart(const char16_t* D, int I, int N) {
#if defined(__SSE2__)
  const __m128i belowLower = _mm_set1_epi16(u'a' - 1);
  const __m128i aboveLower = _mm_set1_epi16(u'z' + 1);
  const __m128i belowDigit = _mm_set1_epi16(u'0' - 1);
  const __m128i aboveDigit = _mm_set1_epi16(u'9' + 1);
  const __m128i underscore = _mm_set1_epi16(u'_');
  const __m128i caseBit = _mm_set1_epi16(0x20);
  for (; I + 8 <= N; I += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D + I));
    // Units from 0x8000 on compare as negative: none of them is taken.
    const __m128i lower = _mm_or_si128(v, caseBit);
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi16(lower, belowLower), _mm_cmplt_epi16(lower, aboveLower));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi16(v, belowDigit), _mm_cmplt_epi16(v, aboveDigit));
    const __m128i part = _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi16(v, underscore));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(part));
    if (mask != 0xFFFF) return I + (__builtin_ctz(~mask) >> 1);
  }
#else
  (void)D;
  (void)N;
#endif
  return I;
}

const QString CrLf = QStringLiteral("\r\n");

inline const char16_t* Chars(const QString& S) { return reinterpret_cast<const char16_t*>(S.constData()); }

int ClampToInt(int64_t Value, int Low, int High) {
  return static_cast<int>(std::clamp<int64_t>(Value, Low, High));
}

}  // namespace

QString ToString(TTokenKind Kind) {
  static const char* const Names[] = {"tkNone",   "tkIdent",  "tkComment", "tkDirective", "tkString",
                                      "tkSymbol", "tkNumber", "tkKvTag",   "tkError"};
  const unsigned i = Kind;
  return i < std::size(Names) ? QString::fromLatin1(Names[i]) : QString::number(i);
}

// === TTokenizerLines =========================================================================

TTokenizerLines::~TTokenizerLines() = default;

void TTokenizerLines::CheckLineIndex(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
}

void TTokenizerLines::CheckSize(qsizetype Size) {
  // Columns and offsets are 32-bit: a text beyond that cannot be addressed.
  if (Size > INT_MAX - 16) throw EKvToolsException(QStringLiteral("Text too large for the tokenizer"));
}

QString TTokenizerLines::Get(int Index) const {
  CheckLineIndex(Index);
  const TLineRef& r = FRefs[Index];
  if (r.Start < 0) return FOwned[r.Length];
  if (r.Start == 0 && r.Length == FText.size()) return FText;
  return FText.mid(r.Start, r.Length);
}

int TTokenizerLines::LineLength(int Index) const {
  const TLineRef& r = FRefs[Index];
  return r.Start < 0 ? static_cast<int>(FOwned[r.Length].size()) : r.Length;
}

void TTokenizerLines::Put(int Index, const QString& S) {
  CheckLineIndex(Index);
  CheckSize(S.size());
  TLineRef& r = FRefs[Index];
  if (r.Start < 0) {
    FOwned[r.Length] = S;
  } else {
    FOwned.push_back(S);
    r = TLineRef{-1, static_cast<int>(FOwned.size() - 1)};
  }
}

void TTokenizerLines::Insert(int Index, const QString& S) {
  if (Index < 0 || Index > Count()) IndexError(Index);
  CheckSize(S.size());
  FOwned.push_back(S);
  FRefs.insert(FRefs.begin() + Index, TLineRef{-1, static_cast<int>(FOwned.size() - 1)});
}

void TTokenizerLines::Delete(int Index) {
  CheckLineIndex(Index);
  const TLineRef r = FRefs[Index];
  if (r.Start < 0) FOwned[r.Length] = QString();  // the slot stays; its text is released
  FRefs.erase(FRefs.begin() + Index);
}

void TTokenizerLines::Clear() {
  FText = QString();
  FRefs.clear();
  FOwned.clear();
}

namespace {

// Calls Line(Start, Length) for every line of the N characters at D as the tokenizer splits
// them: a line ends at LF, at CR LF and at a lone CR; text after the last break is a line too.
template <typename F>
void ForEachLine(const char16_t* D, int N, F&& Line) {
  int start = 0;  // where the next line begins
  // A line break at K ends the line from start; the LF of a CR LF is passed with its CR.
  const auto lineBreak = [&](int K) {
    if (K < start) return;  // the LF of a CR LF
    Line(start, K - start);
    start = D[K] == u'\r' && K + 1 < N && D[K + 1] == u'\n' ? K + 2 : K + 1;
  };
  int i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i lf = _mm_set1_epi16(u'\n');
  for (; i + 8 <= N; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D + i));
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(breaks));
    while (mask != 0) {
      lineBreak(i + (__builtin_ctz(mask) >> 1));
      mask &= mask - 1;  // each character sets two bits
      mask &= mask - 1;
    }
  }
#endif
  for (; i < N; ++i)
    if (D[i] == u'\n' || D[i] == u'\r') lineBreak(i);
  if (start < N) Line(start, N - start);
}

}  // namespace

void TTokenizerLines::SetTextShared(const QString& Value) {
  CheckSize(Value.size());
  Clear();
  FText = Value;
  const int n = static_cast<int>(Value.size());
  FRefs.reserve(static_cast<size_t>(n / 32 + 1));
  ForEachLine(Chars(Value), n, [this](int Start, int Length) { FRefs.push_back(TLineRef{Start, Length}); });
}

int TTokenizerLines::CountLines(QStringView Text) {
  int count = 0;
  ForEachLine(reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<int>(Text.size()),
              [&count](int, int) { ++count; });
  return count;
}

void TTokenizerLines::SetText(QStringView Value) { SetTextShared(Value.toString()); }

QString TTokenizerLines::Text() const {
  const QString lb = LineBreak();
  qsizetype total = 0;
  for (int i = 0; i < Count(); ++i) total += LineLength(i) + lb.size();
  QString result;
  result.reserve(total);
  QString owner;
  for (int i = 0; i < Count(); ++i) {
    result.append(Line(i, owner));
    result.append(lb);
  }
  return result;
}

void TTokenizerLines::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TStrings*>(Source);
  if (!src) {
    TStrings::Assign(Source);
    return;
  }
  if (src == this) return;
  SetLineBreak(src->LineBreak());
  SetDelimiter(src->Delimiter());
  SetQuoteChar(src->QuoteChar());
  SetNameValueSeparator(src->NameValueSeparator());
  SetStrictDelimiter(src->StrictDelimiter());
  if (const auto* lines = dynamic_cast<const TTokenizerLines*>(src)) {
    FText = lines->FText;
    FRefs = lines->FRefs;
    FOwned = lines->FOwned;
    return;
  }
  // The lines are laid end to end in one text: no line is split again, whatever it holds.
  const int n = src->Count();
  std::vector<QString> copies;
  copies.reserve(static_cast<size_t>(n));
  qsizetype total = 0;
  for (int i = 0; i < n; ++i) {
    copies.push_back(src->Get(i));
    total += copies.back().size();
  }
  CheckSize(total);
  Clear();
  QString text;
  text.reserve(total);
  FRefs.reserve(static_cast<size_t>(n));
  for (const QString& line : copies) {
    FRefs.push_back(TLineRef{static_cast<int>(text.size()), static_cast<int>(line.size())});
    text.append(line);
  }
  FText = text;
}

// === TKvBaseTokenizer ========================================================================

TKvBaseTokenizer::TKvBaseTokenizer() : FLines(std::make_unique<TTokenizerLines>()) {}

TKvBaseTokenizer::~TKvBaseTokenizer() = default;

QString TKvBaseTokenizer::ViewToString(QStringView View, const QString& Owner) {
  if (View.utf16() == Chars(Owner) && View.size() == Owner.size()) return Owner;
  return View.toString();
}

// Runs for every line read: inlined into ReadNextLine.
[[gnu::always_inline]] inline void TKvBaseTokenizer::SetCurLineView(QStringView Line) {
  FLineData = Line.utf16();
  FLineLen = static_cast<int>(Line.size());
  int p = 0;
  while (p < FLineLen && FLineData[p] <= 32) ++p;
  FCurPos = p + 1;
}

void TKvBaseTokenizer::Clear() {
  FLines->Clear();
  FLineNr = 0;
  FCurLineOwner = QString();
  SetCurLineView(QStringView());
  FToken = QStringView();
  FTokenKind = tkNone;
  FTokenStartLine = 0;
  FTokenStartPos = 1;
  FTokenMarkPos = -1;
}

void TKvBaseTokenizer::LoadCode(const QString& Code) {
  Clear();
  FLines->SetTextShared(Code);
}

void TKvBaseTokenizer::LoadCode(const TStrings* Code) {
  if (Code == FLines.get()) {
    // Reloading its own lines keeps them.
    TTokenizerLines copy;
    copy.Assign(Code);
    Clear();
    FLines->Assign(&copy);
    return;
  }
  Clear();
  if (Code) FLines->Assign(Code);
}

void TKvBaseTokenizer::SetFilter(TTokens Value) {
  FFilter = Value;
  FLoopFilter = Value - tkNone - tkError;
}

QString TKvBaseTokenizer::CurLine() const { return ViewToString(CurLineView(), FCurLineOwner); }

void TKvBaseTokenizer::SetCurLine(const QString& Value) {
  FCurLineOwner = Value;
  SetCurLineView(QStringView(FCurLineOwner));
}

void TKvBaseTokenizer::SetCurPos(int Value) { FCurPos = std::clamp(Value, 1, FLineLen + 1); }

void TKvBaseTokenizer::SetTokenString(const QString& Value, TTokenKind Kind) {
  FTokenOwner = Value;
  FToken = QStringView(FTokenOwner);
  FTokenKind = Kind;
}

// Runs for every token: inlined into the reading loop.
[[gnu::always_inline]] inline void TKvBaseTokenizer::SkipBlanksOnLine() {
  const char16_t* d = FLineData;
  const int n = FLineLen;
  int p = FCurPos;
  if (p > n || d[p - 1] > 32) return;
  const int start = p;
  do {
    ++p;
  } while (p <= n && d[p - 1] <= 32);
  if (FMarking) [[unlikely]]
    FMarkBuffer.append(QStringView(d + (start - 1), p - start));
  FCurPos = p;
}

bool TKvBaseTokenizer::ReadNextLine(bool EmitEmptyLines) {
  for (;;) {
    if (FLineNr < 0 || FLineNr >= FLines->Count()) return false;
    const QStringView line = FLines->Line(FLineNr, FCurLineOwner);
    SetCurLineView(line);
    ++FLineNr;
    if (FMarking) FMarkBuffer.append(CrLf);
    if (FCurPos <= FLineLen) return true;
    if (EmitEmptyLines && OnEmptyLine) OnEmptyLine(this);
  }
}

template <class TRead>
[[gnu::always_inline]] inline TTokenKind TKvBaseTokenizer::ReadTokenLoop(TRead Read) {
  // The token's two halves were stored one by one (SetTokenFromLine): copy them one by one.
  // Copied as one 16-byte value they would be read with one wide load, which has to wait
  // until both stores are done instead of taking their values on the way.
  const char16_t* prevData = FToken.utf16();
#if defined(__GNUC__)
  asm("" : "+r"(prevData));  // keeps the compiler from joining the two loads
#endif
  FPrevToken = QStringView(prevData, FToken.size());
  FPrevTokenKind = FTokenKind;
  ShareOwner(FPrevTokenOwner, FTokenOwner);
  for (;;) {
    FToken = QStringView();
    FTokenKind = tkNone;
    SkipBlanksOnLine();
    if (FCurPos > FLineLen && !ReadNextLine(true)) {
      FTokenStartLine = FLineNr;
      FTokenStartPos = std::min(FCurPos, FLineLen + 1);
      FTokenMarkPos = -1;
      break;
    }
    FTokenStartLine = FLineNr;
    FTokenStartPos = FCurPos;
    FTokenMarkPos = FMarking ? FMarkBuffer.size() : -1;
    Read();
    if (!FLoopFilter.Contains(FTokenKind)) break;
  }
  if (FTokenKind == tkError && !FUseErrorToken) throw ETokenError(QStringLiteral("Invalid token"));
  if (FTokenKind == tkNone && FUseENoMoreTokens)
    throw ENoMoreTokens(QStringLiteral("Tokenizer: No more tokens"));
  return FTokenKind;
}

TTokenKind TKvBaseTokenizer::ReadToken() {
  return ReadTokenLoop([this] { InternalReadToken(); });
}

bool TKvBaseTokenizer::ReadSymbol(QStringView Symbol) {
  return ReadToken() == tkSymbol && FToken == Symbol;
}

bool TKvBaseTokenizer::ReadIdentPath(QString& IdentPath) {
  IdentPath.clear();
  if (!ReadIdent()) return false;
  IdentPath = Token();
  while (ReadSymbol(u".")) {
    IdentPath += QLatin1Char('.');
    if (!ReadIdent()) return false;
    IdentPath += FToken;
  }
  return true;
}

bool TKvBaseTokenizer::IsIdentToken(QStringView Ident) const {
  return FTokenKind == tkIdent && SameTextAscii(FToken, Ident);
}

bool TKvBaseTokenizer::IsSymbolToken(QStringView Symbol) const {
  // Symbols are one to three characters: compared inline, without a library call.
  if (FTokenKind != tkSymbol || FToken.size() != Symbol.size()) return false;
  for (qsizetype i = 0; i < Symbol.size(); ++i)
    if (FToken[i] != Symbol[i]) return false;
  return true;
}

void TKvBaseTokenizer::SkipWhitespace() {
  SkipBlanksOnLine();
  if (FCurPos > FLineLen) ReadNextLine(true);
}

void TKvBaseTokenizer::ReplaceToken(const QString& AValue) {
  // The token is replaced where it was read; one that began on another line cannot be.
  if (FTokenStartLine != FLineNr)
    throw EKvToolsException(QStringLiteral("Cannot replace a token that does not lie on the current line"));
  QString line = CurLine();
  const int tokenLen = static_cast<int>(FToken.size());
  const int start = std::clamp(FTokenStartPos - 1, 0, static_cast<int>(line.size()));
  const int count = std::clamp(tokenLen, 0, static_cast<int>(line.size()) - start);
  line.replace(start, count, AValue);
  // A line set through SetCurLine (LineNr 0) is not one of the list.
  if (FLineNr >= 1 && FLineNr <= FLines->Count()) FLines->Put(FLineNr - 1, line);
  const int pos = FCurPos;
  FCurLineOwner = line;
  FLineData = Chars(FCurLineOwner);
  FLineLen = static_cast<int>(FCurLineOwner.size());
  FCurPos = ClampToInt(int64_t(pos) + AValue.size() - tokenLen, 1, INT_MAX);
  SetTokenString(AValue, FTokenKind);
}

void TKvBaseTokenizer::SetLinePos(int ALineNr, int APos, bool ASkipwhiteSpace) {
  if (ALineNr < 0) throw EKvToolsException(QStringLiteral("Illegal Line number"));
  FLineNr = 0;
  // Reading starts over: nothing of the line that was current goes on being read.
  FCurLineOwner = QString();
  SetCurLineView(QStringView());
  if (ALineNr > 0) {
    // The lines before ALineNr are passed without being looked at.
    if (ALineNr - 1 <= FLines->Count()) {
      FLineNr = ALineNr - 1;
      if (FMarking)
        for (int i = 0; i < FLineNr; ++i) FMarkBuffer.append(CrLf);
    } else {
      FLineNr = FLines->Count();
    }
    if (!ReadNextLine(false)) {
      FCurLineOwner = QString();
      SetCurLineView(QStringView());
      throw ENoMoreTokens(Format(u"Tokenizer: Unable to locate line %d", {ALineNr}));
    }
  }
  SetCurPos(APos);
  if (ASkipwhiteSpace) SkipWhitespace();
}

int TKvBaseTokenizer::GlobalStrPosition() const {
  if (FLineNr < 2) return FCurPos;
  const int64_t lb = FLines->LineBreak().size();
  int64_t pos = FCurPos;
  const int last = std::min(FLineNr - 1, FLines->Count());
  for (int i = 0; i < last; ++i) pos += FLines->LineLength(i) + lb;
  return ClampToInt(pos, INT_MIN, INT_MAX);
}

int TKvBaseTokenizer::FindLineEnd(int /*Start*/) const { return FLineLen + 1; }

void TKvBaseTokenizer::Mark() {
  // An unshared buffer keeps its storage, so that a mark after the first one seldom has to
  // grow it again.
  if (FMarkBuffer.isDetached())
    FMarkBuffer.resize(0);
  else
    FMarkBuffer.clear();
  FMarking = true;
  FTokenMarkPos = -1;
}

QString TKvBaseTokenizer::EndMark() {
  if (!FMarking) throw EKvToolsException(QStringLiteral("Illegal use of Mark"));
  FMarking = false;
  QString result = std::move(FMarkBuffer);
  FMarkBuffer = QString();
  return result;
}

QString TKvBaseTokenizer::FormatEndMark(bool InclCurToken) {
  if (!FMarking) throw EKvToolsException(QStringLiteral("Illegal use of Mark"));
  FMarking = false;
  const qsizetype tokenPos = FTokenMarkPos;
  if (FMarkBuffer.isEmpty()) return QString();
  // Read in place: the buffer keeps its storage for the next mark.
  QStringView all(FMarkBuffer);
  // The current token is cut off where it began in the buffer: its source text, whatever
  // its token text holds (a comment read in cmIgnore mode holds only its delimiter).
  if (!InclCurToken && tokenPos >= 0 && tokenPos <= all.size()) all = all.left(tokenPos);
  // The trimmed lines joined by single blanks are never longer than the marked text.
  QString result(all.size(), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(result.data());
  qsizetype length = 0;
  qsizetype i = 0;
  const qsizetype n = all.size();
  while (i <= n) {
    qsizetype j = i;
    while (j < n && all[j] != u'\r' && all[j] != u'\n') ++j;
    qsizetype a = i, b = j;
    while (a < b && all[a].unicode() <= 32) ++a;
    while (b > a && all[b - 1].unicode() <= 32) --b;
    if (b > a) {
      if (length > 0) out[length++] = u' ';
      std::copy(all.utf16() + a, all.utf16() + b, out + length);
      length += b - a;
    }
    i = j + 1;
  }
  if (FMarkBuffer.isDetached())
    FMarkBuffer.resize(0);
  else
    FMarkBuffer.clear();
  if (length == 0) return QString();
  result.truncate(length);
  return result;
}

void TKvBaseTokenizer::ReadDigits(const TAnsiCharSet& DigitChars) {
  if (FCurPos <= FLineLen) ++FCurPos;
  while (FCurPos <= FLineLen) {
    const char16_t c = FLineData[FCurPos - 1];
    if (c > 255 || !DigitChars.test(c)) break;
    ++FCurPos;
  }
}

void TKvBaseTokenizer::GetCommentData(TCommentKind CommentKind, int StartPos) {
  FCommentData.CommentKind = CommentKind;
  FCommentData.StartLine = FLineNr;
  FCommentData.StartPos = StartPos;
  bool lineComment = true;
  const int before = std::min(StartPos - 1, FLineLen);
  for (int i = 0; i < before; ++i) {
    if (FLineData[i] > 32) {
      lineComment = false;
      break;
    }
  }
  FCommentData.LineComment = lineComment;
}

// === TPascalTokenizer ========================================================================

std::unique_ptr<TPascalTokenizer> TPascalTokenizer::Create(const QString& Code) {
  return CreateTokenizer(std::unique_ptr<TPascalTokenizer>(new TPascalTokenizer()), Code);
}

std::unique_ptr<TPascalTokenizer> TPascalTokenizer::Create(const TStrings* ALines) {
  return CreateTokenizer(std::unique_ptr<TPascalTokenizer>(new TPascalTokenizer()), ALines);
}

// The identifier from column Start; inlined where most identifiers are read.
[[gnu::always_inline]] inline void TPascalTokenizer::ReadIdentInline(int Start, int From) {
  const char16_t* d = FLineData;
  const int n = FLineLen;
  int i = From;  // 0-based index of the first character that may end the identifier
  while (i < n) {
    const char16_t c = d[i];
    if (c < 128) {
      if (!(CharTable[c] & ccIdentPart)) break;
    } else if (!IsUnicodeLetterOrDigit(c)) {
      break;
    }
    ++i;
  }
  FCurPos = i + 1;
  SetTokenFromLine(Start, i + 1, tkIdent);
  AppendMark(FToken);
}

// InternalReadToken, inlined into the reading loop of ReadToken.
[[gnu::always_inline]] inline void TPascalTokenizer::ReadPascalToken() {
  const int start = FCurPos;
  const char16_t c = FLineData[start - 1];
  if (c >= 128) {
    if (IsUnicodeLetter(c)) {
      ReadIdentToken(start, start);
    } else {
      FCurPos = start + 1;
      SetTokenFromLine(start, start + 1, tkSymbol);
      AppendMark(FToken);
    }
    return;
  }
  const uint8_t cls = CharTable[c];
  if (cls & ccIdentStart) {
    ReadIdentInline(start, start);
    return;
  }
  if (cls & ccDigit) {
    ReadNumberToken(start);
    return;
  }
  const char16_t next = start < FLineLen ? FLineData[start] : u'\0';
  int end = start + 1;
  switch (c) {
    case u'$':
      ReadNumberToken(start);
      return;
    case u'#':
    case u'\'':
      ReadStrToken(start);
      return;
    case u'"':
      if (FInAsmBlock) {
        ReadAsmStrToken(start);
        return;
      }
      break;
    case u'{':
      ReadCommentToken(start, ckBrace);
      return;
    case u'&':
      if (FUseIdentEscape) {
        // "&&op_Equality" escapes a name that itself begins with "&".
        const int name = next == u'&' ? start + 1 : start;
        if (name < FLineLen && IsIdentStart(FLineData[name])) {
          ReadIdentToken(start, name + 1);
          return;
        }
      }
      break;
    case u':':
    case u'>':
      if (next == u'=') ++end;
      break;
    case u'<':
      if (next == u'=' || next == u'>') ++end;
      break;
    case u'.':
      if (next == u'.') ++end;
      break;
    case u'(':
      if (next == u'*') {
        ReadCommentToken(start, ckParenthesis);
        return;
      }
      break;
    case u'/':
      if (next == u'/') {
        ReadLineCommentToken(start);
        return;
      }
      break;
    default:
      break;
  }
  FCurPos = end;
  SetTokenFromLine(start, end, tkSymbol);
  AppendMark(FToken);
}

void TPascalTokenizer::Initialize() {
  TKvBaseTokenizer::Initialize();
  FUseIdentEscape = DefaultUseIdentEscape.load(std::memory_order_relaxed);
  InlineRulesFor(typeid(TPascalTokenizer));
}

void TPascalTokenizer::InlineRulesFor(const std::type_info& Class) {
  if (typeid(*this) == Class) FInlineRules = true;
}

TTokenKind TPascalTokenizer::ReadToken() {
  // The same loop as the inherited one; with these rules it needs no call per token.
  if (FInlineRules) return ReadTokenLoop([this] { ReadPascalToken(); });
  return TKvBaseTokenizer::ReadToken();
}

void TPascalTokenizer::InternalReadToken() { ReadPascalToken(); }

void TPascalTokenizer::ReadIdentToken(int Start, int From) { ReadIdentInline(Start, From); }

void TPascalTokenizer::ReadNumberToken(int Start) {
  const char16_t* d = FLineData;
  const int n = FLineLen;
  int i = Start - 1;
  if (d[i] == u'$') {
    ++i;
    while (i < n && IsHexDigit(d[i])) ++i;
    FNumberKind = nkHexInteger;
  } else {
    while (i < n && IsAsciiDigit(d[i])) ++i;
    FNumberKind = nkInteger;
    if (i + 1 < n && d[i] == u'.' && IsAsciiDigit(d[i + 1])) {
      i += 2;
      while (i < n && IsAsciiDigit(d[i])) ++i;
      FNumberKind = nkReal;
    }
    if (i < n && (d[i] == u'E' || d[i] == u'e')) {
      FNumberKind = nkReal;
      ++i;
      if (i < n && (d[i] == u'+' || d[i] == u'-')) ++i;
      while (i < n && IsAsciiDigit(d[i])) ++i;
    }
  }
  FCurPos = i + 1;
  SetTokenFromLine(Start, i + 1, FExtractNumbers ? tkNumber : tkIdent);
  AppendMark(FToken);
}

void TPascalTokenizer::ReadStrToken(int Start) {
  const char16_t* d = FLineData;
  const int n = FLineLen;
  int i = Start - 1;
  TTokenKind kind = tkString;
  if (FMultiLineStrings && d[i] == u'\'' && i + 2 < n && d[i + 1] == u'\'' && d[i + 2] == u'\'') {
    int q = i;
    while (q < n && d[q] == u'\'') ++q;
    const int quotes = q - i;
    if (q == n && (quotes & 1) != 0) {
      ReadMultiLineStrToken(Start, quotes);
      return;
    }
  }
  while (i < n) {
    const char16_t c = d[i];
    if (c == u'#') {
      ++i;
      if (i < n && d[i] == u'$') {
        ++i;
        while (i < n && IsHexDigit(d[i])) ++i;
      } else {
        while (i < n && IsAsciiDigit(d[i])) ++i;
      }
    } else if (c == u'\'') {
      ++i;
      for (;;) {
        while (i < n && d[i] != u'\'') ++i;
        if (i >= n) {
          kind = tkError;  // the line ends inside the quoted part
          break;
        }
        if (i + 1 < n && d[i + 1] == u'\'') {
          i += 2;  // a doubled quote stands for one quote
          continue;
        }
        ++i;
        break;
      }
      if (kind == tkError) break;
    } else {
      break;
    }
  }
  FCurPos = i + 1;
  SetTokenFromLine(Start, i + 1, kind);
  AppendMark(FToken);
}

void TPascalTokenizer::ReadMultiLineStrToken(int Start, int Quotes) {
  // The opening run ends the line: the token so far is the run itself.
  AppendMark(QStringView(FLineData + (Start - 1), FLineLen - Start + 1));
  QString text = QStringView(FLineData + (Start - 1), FLineLen - Start + 1).toString();
  TTokenKind kind = tkString;
  for (;;) {
    const int before = LineNr();
    if (!ReadNextLine(false)) {
      FCurPos = INT_MAX;  // the text ends inside the string
      kind = tkError;
      break;
    }
    for (int i = before; i < LineNr(); ++i) text += CrLf;
    const char16_t* d = FLineData;
    const int n = FLineLen;
    // The first run of exactly Quotes quotes on the line closes the string; only blanks and
    // tabs may stand before it, anything else makes the string an error token.
    int runEnd = -1;
    bool blanksBefore = true;
    for (int i = 0; i < n;) {
      if (d[i] != u'\'') {
        if (d[i] != u' ' && d[i] != u'\t') blanksBefore = false;
        ++i;
        continue;
      }
      int q = i;
      while (q < n && d[q] == u'\'') ++q;
      if (q - i == Quotes) {
        runEnd = q;
        break;
      }
      blanksBefore = false;
      i = q;
    }
    if (runEnd >= 0) {
      // The rest of the line is read on.
      AppendMark(QStringView(d, runEnd));
      text += QStringView(d, runEnd);
      FCurPos = runEnd + 1;
      if (!blanksBefore) kind = tkError;
      break;
    }
    AppendMark(QStringView(d, n));
    text += QStringView(d, n);
    FCurPos = n + 1;
  }
  SetTokenString(text, kind);
}

void TPascalTokenizer::ReadAsmStrToken(int Start) {
  const char16_t* d = FLineData;
  const int n = FLineLen;
  int i = Start;  // after the opening quote
  while (i < n && d[i] != u'"') ++i;
  TTokenKind kind = tkString;
  if (i < n) {
    ++i;
  } else {
    kind = tkError;
  }
  FCurPos = i + 1;
  SetTokenFromLine(Start, i + 1, kind);
  AppendMark(FToken);
}

namespace {

// Finds the end of a comment on a line from column From: the column after the closing
// delimiter, or Len + 1 when the line holds none.
bool FindCommentEnd(const char16_t* Data, int Len, int From, TCommentKind Kind, int& End) {
  if (From > Len) {
    End = Len + 1;
    return false;
  }
  const QStringView rest(Data + (From - 1), Len - From + 1);
  if (Kind == ckBrace) {
    const qsizetype k = rest.indexOf(QChar(u'}'));
    if (k >= 0) {
      End = From + static_cast<int>(k) + 1;
      return true;
    }
  } else {
    qsizetype k = 0;
    for (;;) {
      k = rest.indexOf(QChar(u'*'), k);
      if (k < 0) break;
      if (k + 1 < rest.size() && rest[k + 1] == u')') {
        End = From + static_cast<int>(k) + 2;
        return true;
      }
      ++k;
    }
  }
  End = Len + 1;
  return false;
}

}  // namespace

void TPascalTokenizer::ReadCommentToken(int Start, TCommentKind Kind) {
  const int openLen = Kind == ckBrace ? 1 : 2;
  TTokenKind kind = tkComment;
  if (FExtractCommentData) GetCommentData(Kind, Start);
  int pos = Start + openLen;
  if (pos <= FLineLen && FLineData[pos - 1] == u'$') {
    ++pos;
    kind = tkDirective;
  }
  const bool copyAll = kind == tkDirective || FCommentMode == cmCopy;
  const bool copyFirstLine = copyAll || FCommentMode == cmSignature;
  AppendMark(QStringView(FLineData + (Start - 1), pos - Start));

  int end = 0;
  const bool closedOnFirstLine = FindCommentEnd(FLineData, FLineLen, pos, Kind, end);
  AppendMark(QStringView(FLineData + (pos - 1), end - pos));
  // The token as far as it lies on this line; a view as long as the comment ends here or
  // no further lines are copied.
  SetTokenFromLine(Start, copyFirstLine ? end : Start + openLen, kind);
  if (closedOnFirstLine) {
    FCurPos = end;
    return;
  }

  QString text;
  if (copyAll) text = FToken.toString();
  for (;;) {
    const int before = LineNr();
    if (!ReadNextLine(false)) {
      FCurPos = INT_MAX;  // the text ends inside the comment
      kind = tkError;
      break;
    }
    FCurPos = 1;  // the whole line, its indentation included, belongs to the comment
    const bool closed = FindCommentEnd(FLineData, FLineLen, 1, Kind, end);
    AppendMark(QStringView(FLineData, end - 1));
    if (copyAll) {
      for (int i = before; i < LineNr(); ++i) text += CrLf;
      text += QStringView(FLineData, end - 1);
    }
    if (closed) {
      FCurPos = end;
      break;
    }
  }
  if (copyAll)
    SetTokenString(text, kind);
  else
    SetTokenKind(kind);
}

void TPascalTokenizer::ReadLineCommentToken(int Start) {
  if (FExtractCommentData) GetCommentData(ckSlash, Start);
  AppendMark(QStringView(FLineData + (Start - 1), FLineLen - Start + 1));
  SetTokenFromLine(Start, FCommentMode != cmIgnore ? FLineLen + 1 : Start + 2, tkComment);
  FCurPos = FLineLen + 1;
}

// === TWhiteSpaceTokenizer ====================================================================

std::unique_ptr<TWhiteSpaceTokenizer> TWhiteSpaceTokenizer::Create(const QString& Code) {
  return CreateTokenizer(std::unique_ptr<TWhiteSpaceTokenizer>(new TWhiteSpaceTokenizer()), Code);
}

std::unique_ptr<TWhiteSpaceTokenizer> TWhiteSpaceTokenizer::Create(const TStrings* ALines) {
  return CreateTokenizer(std::unique_ptr<TWhiteSpaceTokenizer>(new TWhiteSpaceTokenizer()), ALines);
}

void TWhiteSpaceTokenizer::Initialize() {
  TPascalTokenizer::Initialize();
  InlineRulesFor(typeid(TWhiteSpaceTokenizer));
  SetExtractNumbers(true);
  SetUseErrorToken(true);
  SetCommentMode(cmCopy);
}

namespace {

// Two characters that read as one symbol or open a comment when they stand together.
bool FormsPair(char16_t First, char16_t Second) {
  switch (First) {
    case u':': return Second == u'=';
    case u'<': return Second == u'=' || Second == u'>';
    case u'>': return Second == u'=';
    case u'.': return Second == u'.';
    case u'(': return Second == u'*';
    case u'/': return Second == u'/';
    default: return false;
  }
}

bool IsWordKind(TTokenKind Kind) { return Kind == tkIdent || Kind == tkNumber; }

// Whether two tokens written without a blank between them would read differently.
bool NeedsBlank(TTokenKind PrevKind, QStringView Prev, TTokenKind Kind, QStringView Tok) {
  if (Prev.isEmpty() || Tok.isEmpty()) return false;
  if (IsWordKind(PrevKind) && IsWordKind(Kind)) return true;
  if (PrevKind == tkString && Kind == tkString) return true;
  if (PrevKind == tkComment || PrevKind == tkDirective) return false;
  const char16_t last = Prev.back().unicode();
  const char16_t first = Tok.front().unicode();
  if (FormsPair(last, first)) return true;
  const bool prevNumeric = IsWordKind(PrevKind) && IsAsciiDigit(Prev.front().unicode());
  // 1 .5 must not become the number 1.5, nor 1E -3 the number 1E-3.
  if (prevNumeric && Kind == tkSymbol && first == u'.') return true;
  if (prevNumeric && (last == u'E' || last == u'e') && Kind == tkSymbol && (first == u'+' || first == u'-'))
    return true;
  // & begin must not become the escaped identifier &begin.
  if (PrevKind == tkSymbol && Prev == u"&" && IsWordKind(Kind)) return true;
  // #13 10 must not become the string #1310, nor #$D A the string #$DA.
  if (PrevKind == tkString && last != u'\'' && IsWordKind(Kind)) return true;
  return false;
}

}  // namespace

QString TWhiteSpaceTokenizer::CompressWhiteSpace() {
  QString result;
  QString prevOwner;
  QStringView prev;
  TTokenKind prevKind = tkNone;
  for (;;) {
    const TTokenKind kind = ReadToken();
    if (kind == tkNone || kind == tkError) break;
    if (prevKind != tkNone) {
      // A line comment ends only with its line: what follows goes onto a line of its own.
      if (prevKind == tkComment && prev.startsWith(u"//"))
        result += CrLf;
      else if (NeedsBlank(prevKind, prev, kind, FToken))
        result += QLatin1Char(' ');
    }
    result += FToken;
    prev = FToken;
    ShareOwner(prevOwner, FTokenOwner);
    prevKind = kind;
  }
  return result;
}

QString TWhiteSpaceTokenizer::CompressWhiteSpace(const QString& Code) {
  if (!ContainsWhiteSpace(Code)) return Code;
  return Create(Code)->CompressWhiteSpace();
}

bool TWhiteSpaceTokenizer::ContainsWhiteSpace(QStringView Line) {
  for (const QChar c : Line)
    if (c.isSpace()) return true;
  return false;
}

bool TWhiteSpaceTokenizer::IsEqualTo(TWhiteSpaceTokenizer& Target) {
  bool same = false;
  for (;;) {
    const TTokenKind k1 = ReadToken();
    const TTokenKind k2 = Target.ReadToken();
    same = k1 == k2 && SameTextAscii(TokenView(), Target.TokenView());
    if (!same || (k1 == tkNone && k2 == tkNone)) break;
  }
  return same;
}

bool TWhiteSpaceTokenizer::IsEqualTo(const QString& Code) { return IsEqualTo(*Create(Code)); }

bool TWhiteSpaceTokenizer::IsEqual(const QString& Code1, const QString& Code2) {
  // The same text reads as the same tokens: most declarations compared are unchanged, and
  // most of their attributes and constraints are empty.
  if (Code1 == Code2) return true;
  return Create(Code1)->IsEqualTo(Code2);
}

// === TPlainTextTokenizer =====================================================================

std::unique_ptr<TPlainTextTokenizer> TPlainTextTokenizer::Create(const QString& Code) {
  return CreateTokenizer(std::unique_ptr<TPlainTextTokenizer>(new TPlainTextTokenizer()), Code);
}

std::unique_ptr<TPlainTextTokenizer> TPlainTextTokenizer::Create(const TStrings* ALines) {
  return CreateTokenizer(std::unique_ptr<TPlainTextTokenizer>(new TPlainTextTokenizer()), ALines);
}

void TPlainTextTokenizer::ScanWords(QStringView Text, std::vector<TTextSpan>& Words) {
  // The rules of InternalReadToken and ReadPlainNumber. No word holds a line break or a blank,
  // so the text is read whole: the line a word ends at is where its characters end anyway.
  TTokenizerLines::CheckSize(Text.size());
  Words.clear();
  const char16_t* d = Text.utf16();
  const int n = static_cast<int>(Text.size());
  const auto digitAt = [&](int I) { return I < n && IsAsciiDigit(d[I]); };
  int i = 0;
  while (i < n) {
    const char16_t c = d[i];
    const int start = i;
    if (c < 128) {
      const uint8_t cls = CharTable[c];
      if ((cls & ccDigit) != 0) {
        // A number: digits, then a dot with at least one digit after it. A dot without one
        // makes an error token of the whole, which is no word; reading goes on after the dot.
        do ++i; while (digitAt(i));
        if (i < n && d[i] == u'.') {
          ++i;
          if (!digitAt(i)) continue;
          do ++i; while (digitAt(i));
        }
      } else if ((cls & ccIdentStart) != 0) {
        i = SkipAsciiIdentPart(d, i + 1, n);
        while (i < n && IsIdentPart(d[i])) ++i;
      } else if (c == u'.' && digitAt(i + 1)) {
        ++i;  // a number from its dot on
        do ++i; while (digitAt(i));
      } else {
        ++i;
        continue;
      }
    } else if (IsUnicodeLetterOrDigit(c)) {
      i = SkipAsciiIdentPart(d, i + 1, n);
      while (i < n && IsIdentPart(d[i])) ++i;
    } else {
      ++i;
      continue;
    }
    Words.push_back(TTextSpan{start, i - start});
  }
}

bool TPlainTextTokenizer::ReadPlainNumber(int Start) {
  const char16_t* d = FLineData;
  const int n = FLineLen;
  int i = Start - 1;
  const bool startsWithDot = d[i] == u'.';
  if (startsWithDot) {
    if (!(i + 1 < n && IsAsciiDigit(d[i + 1]))) return false;
    ++i;
    FNumberKind = nkReal;
    FNumberBase = nbDouble;
  } else {
    FNumberKind = nkInteger;
    FNumberBase = nbInteger;
  }
  TTokenKind kind = tkNumber;
  while (i < n && IsAsciiDigit(d[i])) ++i;
  if (!startsWithDot && i < n && d[i] == u'.') {
    FNumberKind = nkReal;
    FNumberBase = nbDouble;
    ++i;
    if (i < n && IsAsciiDigit(d[i])) {
      while (i < n && IsAsciiDigit(d[i])) ++i;
    } else {
      kind = tkError;
    }
  }
  FCurPos = i + 1;
  SetTokenFromLine(Start, i + 1, kind);
  return true;
}

void TPlainTextTokenizer::InternalReadToken() {
  const int start = FCurPos;
  const char16_t c = FLineData[start - 1];
  if (FExtractNumbers && (c == u'.' || IsAsciiDigit(c)) && ReadPlainNumber(start)) {
    AppendMark(FToken);
    return;
  }
  if (c == u'_' || IsUnicodeLetterOrDigit(c)) {
    int i = start;
    while (i < FLineLen && IsIdentPart(FLineData[i])) ++i;
    FCurPos = i + 1;
    SetTokenFromLine(start, i + 1, tkIdent);
  } else {
    FCurPos = start + 1;
    SetTokenFromLine(start, start + 1, tkSymbol);
  }
  AppendMark(FToken);
}

// === TTokenizerState =========================================================================

TTokenizerState TTokenizerState::Create(const TPascalTokenizer& Source) {
  TTokenizerState state;
  state.Load(Source);
  return state;
}

void TTokenizerState::Load(const TPascalTokenizer& Source) {
  FCommentData = Source.FCommentData;
  FCurLine = Source.CurLine();
  FCurPos = Source.FCurPos;
  FCurrentFileName = Source.FCurrentFileName;
  FFilter = Source.FFilter;
  FInAsmBlock = Source.FInAsmBlock;
  FLineNr = Source.FLineNr;
  FLoopFilter = Source.FLoopFilter;
  FMarkBuffer = Source.FMarkBuffer;
  FMarking = Source.FMarking;
  FNumberBase = Source.FNumberBase;
  FNumberKind = Source.FNumberKind;
  FLines = Source.FLines->Text();
  FPrevToken = Source.PrevToken();
  FPrevTokenKind = Source.FPrevTokenKind;
  FToken = Source.Token();
  FTokenKind = Source.FTokenKind;
  FTokenStartLine = Source.FTokenStartLine;
  FTokenStartPos = Source.FTokenStartPos;
  FTokenMarkPos = Source.FTokenMarkPos;
}

void TTokenizerState::Save(TPascalTokenizer& Target) const {
  Target.FLines->SetTextShared(FLines);
  Target.FCommentData = FCommentData;
  Target.FCurLineOwner = FCurLine;
  Target.FLineData = Chars(Target.FCurLineOwner);
  Target.FLineLen = static_cast<int>(Target.FCurLineOwner.size());
  Target.FCurPos = FCurPos;
  Target.FCurrentFileName = FCurrentFileName;
  Target.FFilter = FFilter;
  Target.FInAsmBlock = FInAsmBlock;
  Target.FLineNr = FLineNr;
  Target.FLoopFilter = FLoopFilter;
  Target.FMarkBuffer = FMarkBuffer;
  Target.FMarking = FMarking;
  Target.FNumberBase = FNumberBase;
  Target.FNumberKind = FNumberKind;
  Target.FPrevTokenOwner = FPrevToken;
  Target.FPrevToken = QStringView(Target.FPrevTokenOwner);
  Target.FPrevTokenKind = FPrevTokenKind;
  Target.FTokenOwner = FToken;
  Target.FToken = QStringView(Target.FTokenOwner);
  Target.FTokenKind = FTokenKind;
  Target.FTokenStartLine = FTokenStartLine;
  Target.FTokenStartPos = FTokenStartPos;
  Target.FTokenMarkPos = FTokenMarkPos;
}

// === free routines ===========================================================================

bool StripPascalComment(QString& Comment) {
  Comment = Trim(Comment);
  if (Comment.startsWith(QLatin1Char('{'))) {
    Comment.remove(0, 1);
    if (Comment.isEmpty()) return false;
    if (Comment.endsWith(QLatin1Char('}'))) Comment.chop(1);
    return true;
  }
  if (Comment.startsWith(QLatin1String("(*"))) {
    Comment.remove(0, 2);
    if (Comment.size() < 2) return false;
    if (Comment.endsWith(QLatin1String("*)"))) Comment.chop(2);
    return true;
  }
  if (Comment.startsWith(QLatin1String("//"))) {
    Comment.remove(0, 2);
    return true;
  }
  return false;
}

// === TDefaultTokenizerContext ================================================================

void TDefaultTokenizerContext::BadFormat() { Abort(); }

bool TDefaultTokenizerContext::ResolveInclude(QString& /*FileName*/, QString& IncludeCode) {
  IncludeCode.clear();
  return false;
}

// --- TMarkGuard ---------------------------------------------------------------------------------

TMarkGuard::TMarkGuard(TKvBaseTokenizer* ATokenizer, bool Start) : FTokenizer(ATokenizer) {
  if (Start) FTokenizer->Mark();
}

TMarkGuard::~TMarkGuard() {
  if (!FActive || !FTokenizer->Marking()) return;
  try {
    FTokenizer->EndMark();
  } catch (...) {
    // Nothing may leave a destructor, and the exception that ends the scope is the one that
    // is reported: this clean-up stays silent.
  }
}

QString TMarkGuard::Finish() {
  FActive = false;
  return FTokenizer->FormatEndMark(false);
}

}  // namespace kyx
