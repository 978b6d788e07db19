/*
 * Searches one source text for identifier and number tokens that match a search text and collects
 * the hits. The first read through Count or Items runs Initialize, which loads the text, builds a
 * comparer and a tokenizer from the current settings, and turns each matching token into a
 * zero-based line and column. The comparer picks its match rule once, at construction, and reaches
 * it through a member pointer. Settings changed after a search has run show up only after Clear
 * and another read.
 */
#include "Engine/IdentifierSearchMatches.h"

#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Forms.h"
#include "World/IntLists32.h"

namespace kyx {

namespace {

char16_t FoldAscii(char16_t C) { return (C >= u'A' && C <= u'Z') ? char16_t(C + (u'a' - u'A')) : C; }

// The first position of S in Token with ASCII letters folded, -1 when absent.
// Searches find every word that contains a short text this way, so it compares the raw code
// units and skips a position at once when its first unit differs.
int IndexOfAsciiFolded(QStringView Token, QStringView S) {
  const qsizetype n = Token.size();
  const qsizetype m = S.size();
  // Must stay ahead of the read of s[0] below: an empty text counts as found at 0.
  if (m == 0) return 0;
  const char16_t* token = Token.utf16();
  const char16_t* s = S.utf16();
  const char16_t first = FoldAscii(s[0]);
  // The bound also covers a token shorter than S: the body never runs and -1 results. For
  // "GetItem" and "item", positions 0 to 2 fail on the first unit and i = 3 matches.
  for (qsizetype i = 0; i + m <= n; ++i) {
    if (FoldAscii(token[i]) != first) continue;
    // Unit 0 has just been compared, so a text of one character is found without entering the
    // inner loop.
    qsizetype j = 1;
    while (j < m && FoldAscii(token[i + j]) == FoldAscii(s[j])) ++j;
    if (j == m) return static_cast<int>(i);
  }
  return -1;
}

bool SameByCase(QStringView A, QStringView B, bool CaseSensitive) {
  return CaseSensitive ? A == B : SameText(A, B);
}

}  // namespace

// === the match rules ==========================================================================

bool IdentMatchesExact(QStringView Token, QStringView S, bool CaseSensitive) {
  return SameByCase(Token, S, CaseSensitive);
}

bool IdentMatchesStart(QStringView Token, QStringView S, bool CaseSensitive) {
  if (S.isEmpty()) return true;
  // Token.first below requires at least S.size() characters.
  if (Token.size() < S.size()) return false;
  return SameByCase(Token.first(S.size()), S, CaseSensitive);
}

bool IdentMatchesContains(QStringView Token, QStringView S, bool CaseSensitive, int& Offset) {
  const int at = CaseSensitive ? static_cast<int>(Token.indexOf(S)) : IndexOfAsciiFolded(Token, S);
  if (at < 0) return false;
  // Written only on a hit; after a miss the caller's Offset keeps its old value.
  Offset = at;
  return true;
}

bool IdentMatchesEnd(QStringView Token, QStringView S, bool CaseSensitive) {
  if (Token.size() < S.size()) return false;
  const qsizetype start = Token.size() - S.size();
  // A token made of "a" and one surrogate pair has size 3. A tail of size 1 starts at 2, between
  // the halves of the pair, and is refused. The test against Token.size() keeps an empty S, whose
  // start is the size itself, from reading past the end.
  if (start > 0 && start < Token.size() && Token[start].isLowSurrogate() && Token[start - 1].isHighSurrogate())
    return false;
  return SameByCase(Token.sliced(start), S, CaseSensitive);
}

// === the tokenizer ============================================================================

std::unique_ptr<TKvBaseTokenizer> CreateIdentifierSearchTokenizer(TSourceLanguageKind Language, const QString& Code) {
  std::unique_ptr<TKvBaseTokenizer> result;
  if (Language == lanPascal)
    result = TPascalTokenizer::Create(Code);
  else
    result = TPlainTextTokenizer::Create(Code);
  result->SetExtractNumbers(true);
  result->SetUseErrorToken(true);
  return result;
}

// === TIdentifierSearchMatch ===================================================================

TIdentifierSearchMatch::TIdentifierSearchMatch(int32_t LineNumber, const QString& SourceLine, int32_t Column)
    : FColumn(Column), FLineNumber(LineNumber), FSourceLine(TrimRight(SourceLine)) {}

TIdentifierSearchMatch::~TIdentifierSearchMatch() = default;

void TIdentifierSearchMatch::AddColumn(int32_t Column) {
  if (!FColumns) FColumns = std::make_unique<TIntList>();
  FColumns->Add(Column);
}

// The first column lives in FColumn and not in FColumns, hence the 1: after two calls of AddColumn
// the count is 3.
int TIdentifierSearchMatch::ColumnCount() const { return FColumns ? 1 + FColumns->Count() : 1; }

int32_t TIdentifierSearchMatch::Columns(int Index) const {
  KYX_ASSERT_MSG(Index >= 0 && Index < ColumnCount(),
                 QStringLiteral("Match column index %1 out of range (%2 columns)").arg(Index).arg(ColumnCount()));
  // Index 2 reads entry 1 of FColumns. An index above 0 passes the assertion only when FColumns
  // exists.
  return Index == 0 ? FColumn : FColumns->Values(Index - 1);
}

// Columns refer to SourceLine, not to this text: in a line indented by two blanks, column 2 is
// position 0 here.
QString TIdentifierSearchMatch::Source() const { return TrimLeft(FSourceLine); }

// === TIdentifierSearchComparer ================================================================

TIdentifierSearchComparer::TIdentifierSearchComparer(const QString& SearchText, TIdentifierMatchMode MatchMode,
                                                     bool CaseSensitive)
    : FCaseSensitive(CaseSensitive), FMatchMode(MatchMode), FSearchText(SearchText) {
  switch (MatchMode) {
    case iimExact:
      FMatchHook = &TIdentifierSearchComparer::MatchExact;
      break;
    case iimStartsWidth:
      FMatchHook = &TIdentifierSearchComparer::MatchStart;
      break;
    case iimContains:
      FMatchHook = &TIdentifierSearchComparer::MatchContains;
      // Folded once here, so that each token needs only its own folding.
      FFoldedText = CaseSensitive ? SearchText : LowerCase(SearchText);
      break;
    case iimEndsWith:
      FMatchHook = &TIdentifierSearchComparer::MatchEnd;
      break;
    default:
      FMatchHook = &TIdentifierSearchComparer::MatchExact;
      FCaseSensitive = true;
      AssertFailed(QStringLiteral("Unknown identifier match mode %1").arg(int(MatchMode)), __FILE__, __LINE__);
  }
}

TIdentifierSearchComparer::~TIdentifierSearchComparer() = default;

bool TIdentifierSearchComparer::MatchExact(QStringView Token, int& Offset) const {
  Offset = 0;
  return IdentMatchesExact(Token, FSearchText, FCaseSensitive);
}

bool TIdentifierSearchComparer::MatchStart(QStringView Token, int& Offset) const {
  Offset = 0;
  return IdentMatchesStart(Token, FSearchText, FCaseSensitive);
}

bool TIdentifierSearchComparer::MatchContains(QStringView Token, int& Offset) const {
  // FFoldedText holds the search text unchanged when case counts, so the one field serves both
  // kinds of comparison.
  return IdentMatchesContains(Token, FFoldedText, FCaseSensitive, Offset);
}

bool TIdentifierSearchComparer::MatchEnd(QStringView Token, int& Offset) const {
  // Negative for a token shorter than the search text, such as 3 - 5 = -2. The rule then returns
  // false, and Offset means something only after a match.
  Offset = static_cast<int>(Token.size() - FSearchText.size());
  return IdentMatchesEnd(Token, FSearchText, FCaseSensitive);
}

// === TIdentifierSearchMatches =================================================================

TIdentifierSearchMatches::TIdentifierSearchMatches() = default;

TIdentifierSearchMatches::~TIdentifierSearchMatches() = default;

// Destroys the matches, so pointers got from Items or AddMatch end here. The search settings stay
// as they are.
void TIdentifierSearchMatches::Clear() {
  FItems.clear();
  FInitialized = false;
}

void TIdentifierSearchMatches::CheckInitialized() {
  if (!FInitialized) Initialize();
}

TIdentifierSearchMatch* TIdentifierSearchMatches::AddMatch(int32_t LineNumber, int32_t Column, const QString& Source) {
  FItems.push_back(std::make_unique<TIdentifierSearchMatch>(LineNumber, Source, Column));
  // The pointer stays good while the list grows, because the vector moves only the owning pointers
  // and not the matches.
  return FItems.back().get();
}

int TIdentifierSearchMatches::Count() {
  CheckInitialized();
  return static_cast<int>(FItems.size());
}

TIdentifierSearchMatch* TIdentifierSearchMatches::Items(int Index) {
  CheckInitialized();
  // Checked after CheckInitialized, since the valid range is known only once the search has run.
  if (Index < 0 || Index >= static_cast<int>(FItems.size())) TList::IndexError(Index);
  return FItems[Index].get();
}

void TIdentifierSearchMatches::Initialize() {
  // Marked first: a failure below leaves the lines found so far, and no second search runs
  // until Clear.
  FInitialized = true;
  TWaitCursorGuard waitCursor;
  const QString code = LoadFileSource();
  const TIdentifierSearchComparer comparer(FSearchText, FMatchMode, FCaseSensitive);
  const std::unique_ptr<TKvBaseTokenizer> tokenizer = CreateIdentifierSearchTokenizer(FLanguage, code);
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    // Error tokens from bad input are passed over here as well, so they do not end the search.
    if (kind != tkIdent && kind != tkNumber) continue;
    int offset = 0;
    if (!comparer.IsMatch(tokenizer->TokenView(), offset)) continue;
    // TokenStartPos counts from 1: a token at position 5 with the match at offset 3 gives column 5
    // + 3 - 1 = 7.
    const int32_t column = tokenizer->TokenStartPos() + offset - 1;
    const int32_t line = tokenizer->LineNr() - 1;
    // Looking at the last entry is enough because tokens arrive in text order. With combining off,
    // two hits on one line make two entries.
    if (FCombineMatchesOnSameLine && !FItems.empty() && FItems.back()->LineNumber() == line)
      FItems.back()->AddColumn(column);
    else
      AddMatch(line, column, tokenizer->CurLine());
  }
}

}  // namespace kyx
