/*
 * Splits a line into words held as positions into a stored copy of the line, so text is cut out
 * when a word is asked for. AnalyzeLine fills the word table and the accessors read it;
 * separators, delimiter and the empty word setting must be set before it, as changing them does
 * not rescan. The free functions split and join separated lists, the splitting by way of a
 * scanner. TTokenList owns its tokens and searches them for a run of others.
 */
#include "Engine/WordScanners.h"

#include "Platform/Rtl/SysUtils.h"

namespace kyx {

// === TWordScanner ============================================================================

TWordScanner::TWordScanner() {
  // By default the control characters and the space separate words.
  for (int c = 0; c <= 32; ++c) FSeparators.set(c);
}

void TWordScanner::SetCapacity(int Value) {
  KYX_ASSERT(Value >= 0, "Word scanner capacity below 0");
  FLineWords.resize(static_cast<size_t>(Value));
  FCapacity = Value;
  // Shrinking drops the words that no longer fit.
  if (FWordCount > Value) FWordCount = Value;
}

// From empty, the capacity runs 4, 8, 12, 28, 44, 60, 76, 95: small steps first, then a quarter of
// the current size.
void TWordScanner::Grow() {
  int delta;
  if (FCapacity > 64)
    delta = FCapacity / 4;
  else if (FCapacity >= 9)
    delta = 16;
  else
    delta = 4;
  SetCapacity(FCapacity + delta);
}

int TWordScanner::AddWord(int Pos, int Len) {
  if (FWordCount == FCapacity) Grow();
  FLineWords[static_cast<size_t>(FWordCount)] = TWordIndex{Pos, Len};
  return FWordCount++;
}

int TWordScanner::AnalyzeLine(const QString& ALine) {
  FLine = ALine;
  FWordCount = 0;
  const char16_t* d = reinterpret_cast<const char16_t*>(FLine.constData());
  const int n = static_cast<int>(FLine.size());
  const char16_t delim = FStrDelimiter.unicode();
  // After a quoted word the scanner steps over the character behind the closing delimiter,
  // which is normally a separator; any other character there starts the next word.
  auto skipSeparatorAfter = [&](int Close) { return Close + 1 <= n && IsSeparator(d[Close]) ? Close + 2 : Close + 1; };
  // i is 1-based, so its character is d[i - 1]. With the default settings, a "b c" d gives the
  // words (1,1), (4,3) and (9,1) as position and length.
  int i = 1;
  while (i <= n) {
    const char16_t c = d[i - 1];
    if (IsSeparator(c)) {
      // A separator met here opens the line or follows another one, as the one ending a word is
      // stepped over. With comma as separator, "a,,b" gives a, an empty word at 3, and b.
      if (FAllowEmptyWords) AddWord(i, 0);
      ++i;
    } else if (c == delim && delim != 0) {  // delimiter 0: no quoting at all
      if (i < n && d[i] == delim) {
        // An empty quoted string.
        if (FAllowEmptyWords) {
          AddWord(i + 1, 0);
          i = skipSeparatorAfter(i + 1);
        } else {
          i += 2;
        }
      } else {
        const int start = i + 1;
        int j = start;
        while (j <= n && d[j - 1] != delim) ++j;
        // Without a closing delimiter the word runs to the end of the line.
        AddWord(start, j - start);
        i = j <= n ? skipSeparatorAfter(j) : j + 1;
      }
    } else {
      // Only a separator ends a plain word, so a delimiter in its middle is kept as ordinary text.
      int j = i;
      while (j <= n && !IsSeparator(d[j - 1])) ++j;
      AddWord(i, j - i);
      i = j + 1;
    }
  }
  // The loop steps over the separator behind the last word, so the empty field after it is added
  // here: "a," gives two words.
  if (FAllowEmptyWords && n > 0 && IsSeparator(d[n - 1])) AddWord(n, 0);
  return FWordCount;
}

const TWordIndex& TWordScanner::WordIndex(int Index) const {
  KYX_ASSERT_MSG(Index >= 0 && Index < FWordCount,
                 Format(u"Word index out of range (%d)", {Index}));
  return FLineWords[static_cast<size_t>(Index)];
}

QString TWordScanner::Words(int Index) const {
  const TWordIndex& w = WordIndex(Index);
  // Pos counts from 1, mid from 0.
  return FLine.mid(w.Pos - 1, w.Len);
}

QString TWordScanner::First() const { return Words(0); }

// With no words this asks for index -1, which violates the range WordIndex asserts; check Count
// first.
QString TWordScanner::Last() const { return Words(FWordCount - 1); }

QString TWordScanner::BuildWordList(int StartIndex, int EndIndex, const QString& Separator,
                                    bool TrimWords) const {
  QString result;
  for (int i = StartIndex; i <= EndIndex; ++i) {
    if (i > StartIndex) result += Separator;
    result += TrimWords ? Trim(Words(i)) : Words(i);
  }
  return result;
}

// === free routines ===========================================================================

TAnsiCharSet CharSetOf(QStringView Chars) {
  TAnsiCharSet set;
  for (const QChar c : Chars)
    if (c.unicode() <= 255) set.set(c.unicode());
  return set;
}

void SplitSeparatedList(const QString& Input, const TAnsiCharSet& Separators, TStrings& Output) {
  TWordScanner scanner;
  scanner.SetSeparators(Separators);
  // Quotes are plain text here: with comma as separator, "a,b" in double quotes gives two fields,
  // each keeping its quote.
  scanner.SetStrDelimiter(QChar(u'\0'));
  scanner.SetAllowEmptyWords(true);
  Output.BeginUpdate();
  try {
    Output.Clear();
    // An empty Input gives no fields, not one empty field.
    const int n = scanner.AnalyzeLine(Input);
    for (int i = 0; i < n; ++i) Output.Add(scanner.Words(i));
  } catch (...) {
    Output.EndUpdate();
    throw;
  }
  Output.EndUpdate();
}

QString BuildSeparatedList(const TStrings& Strings, QChar Separator) {
  if (Strings.Count() == 1 && Strings.Get(0).isEmpty()) return QStringLiteral("\"\"");
  QString result;
  for (int i = 0; i < Strings.Count(); ++i) {
    if (i > 0) result += Separator;
    result += Strings.Get(i);
  }
  return result;
}

// === TTokenList ==============================================================================

TTokenListEntry* TTokenList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) TList::IndexError(Index);
  return FItems[static_cast<size_t>(Index)].get();
}

// The list takes ownership. Entries are allocated separately, so pointers from Items stay valid
// while the list grows.
int TTokenList::Add(std::unique_ptr<TTokenListEntry> Entry) {
  FItems.push_back(std::move(Entry));
  return Count() - 1;
}

// Destroys the entry, so pointers to it become invalid, and later entries move down by one.
void TTokenList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) TList::IndexError(Index);
  FItems.erase(FItems.begin() + Index);
}

int TTokenList::AddToken(TTokenKind AKind, const QString& AToken, QPoint APosition) {
  // The upper-casing happens here and not in Add. Since IsSameAs compares case-sensitively,
  // entries passed to Add directly must already be upper-cased to match.
  return Add(std::make_unique<TTokenListEntry>(AKind, APosition, AToken.toUpper()));
}

bool TTokenList::FindSubList(const TTokenList& Source, int StartIndex, int& Index) const {
  const int m = Source.Count();
  if (m == 0) return false;
  // Stops where Source no longer fits: with 5 entries here and 2 in Source, the last start tried
  // is 3. A negative StartIndex counts as 0, and Index is left unchanged when nothing matches.
  for (int i = std::max(StartIndex, 0); i + m <= Count(); ++i) {
    int k = 0;
    while (k < m && FItems[static_cast<size_t>(i + k)]->IsSameAs(*Source.FItems[static_cast<size_t>(k)])) ++k;
    if (k == m) {
      Index = i;
      return true;
    }
  }
  return false;
}

bool TTokenList::TryGet(int Index, TTokenListEntry*& Value) const {
  if (Index < 0 || Index >= Count()) return false;
  // The list still owns the entry. On failure Value is not touched.
  Value = FItems[static_cast<size_t>(Index)].get();
  return true;
}

}  // namespace kyx
