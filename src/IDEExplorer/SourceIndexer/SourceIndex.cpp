#include "IDEExplorer/SourceIndexer/SourceIndex.h"

#include "Platform/Rtl/SysUtils.h"

#include <QChar>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kyx {

namespace {

// --- varints -------------------------------------------------------------------------------

int VarIntSize(uint32_t Value) {
  int n = 1;
  while (Value >= 0x80) {
    Value >>= 7;
    ++n;
  }
  return n;
}

uint8_t* PutVarInt(uint8_t* P, uint32_t Value) {
  while (Value >= 0x80) {
    *P++ = static_cast<uint8_t>(Value | 0x80);
    Value >>= 7;
  }
  *P++ = static_cast<uint8_t>(Value);
  return P;
}

const uint8_t* GetVarInt(const uint8_t* P, uint32_t& Value) {
  uint32_t result = 0;
  int shift = 0;
  while (*P & 0x80) {
    result |= uint32_t(*P++ & 0x7F) << shift;
    shift += 7;
  }
  Value = result | (uint32_t(*P++) << shift);
  return P;
}

// --- case folding --------------------------------------------------------------------------

char16_t* WriteCodePoint(char16_t* O, char32_t C) {
  if (QChar::requiresSurrogates(C)) {
    *O++ = QChar::highSurrogate(C);
    *O++ = QChar::lowSurrogate(C);
  } else {
    *O++ = static_cast<char16_t>(C);
  }
  return O;
}

// Writes Word with every code point simply case-folded to Out (room for 2 units per unit of
// Word) and returns the units written: the form in which two words are the same under
// CompareText and by whose code units CompareText orders them.
size_t FoldInto(QStringView Word, char16_t* Out) {
  const char16_t* p = Word.utf16();
  const qsizetype n = Word.size();
  char16_t* o = Out;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i];
    if (c < 0x80) {
      *o++ = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
      const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, p[i + 1]));
      o = WriteCodePoint(o, folded);
      ++i;
    } else {
      o = WriteCodePoint(o, QChar::toCaseFolded(char32_t(c)));
    }
  }
  return static_cast<size_t>(o - Out);
}

// The 128-bit product of A and B folded to 64 bits.
inline uint64_t MultiplyFold(uint64_t A, uint64_t B) {
  const unsigned __int128 product = static_cast<unsigned __int128>(A) * B;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

inline uint64_t Load4(const char16_t* P) {
  uint64_t units;
  std::memcpy(&units, P, sizeof units);
  return units;
}

// A hash of N code units, taken four units at a time: words are short, so this costs a few
// multiplications a word. The last four units are read in one load, overlapping the ones
// before where N is no multiple of four; shorter words are read unit by unit.
inline uint32_t HashChars(const char16_t* P, size_t N) {
  constexpr uint64_t Seed = 0x9E3779B97F4A7C15ull;
  constexpr uint64_t Factor = 0xD6E8FEB86659FD93ull;
  uint64_t h = Seed ^ N;
  if (N >= 4) {
    for (size_t i = 0; i + 4 < N; i += 4) h = MultiplyFold(h ^ Load4(P + i), Factor);
    h = MultiplyFold(h ^ Load4(P + N - 4), Factor);
  } else if (N > 0) {
    uint64_t chunk = P[0];
    if (N > 1) chunk |= uint64_t(P[1]) << 16;
    if (N > 2) chunk |= uint64_t(P[2]) << 32;
    h = MultiplyFold(h ^ chunk, Factor);
  }
  h = MultiplyFold(h, Seed);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// Whether N units at A and B are equal. Words are short: they are compared four units at a
// time, inline, the last four overlapping the ones before where N is no multiple of four.
inline bool SameUnits(const char16_t* A, const char16_t* B, size_t N) {
  if (N < 4) {
    for (size_t i = 0; i < N; ++i)
      if (A[i] != B[i]) return false;
    return true;
  }
  for (size_t i = 0; i + 4 < N; i += 4)
    if (Load4(A + i) != Load4(B + i)) return false;
  return Load4(A + N - 4) == Load4(B + N - 4);
}

char16_t FoldAscii(char16_t C) { return (C >= u'A' && C <= u'Z') ? char16_t(C + (u'a' - u'A')) : C; }

// The first position from From on where P holds A or B; N when there is none.
size_t FindEither(const char16_t* P, size_t From, size_t N, char16_t A, char16_t B) {
  size_t i = From;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(static_cast<short>(A));
  const __m128i vb = _mm_set1_epi16(static_cast<short>(B));
  for (; i + 8 <= N; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
  }
#endif
  for (; i < N; ++i)
    if (P[i] == A || P[i] == B) return i;
  return N;
}

// The first position I from From on where P[I] is A1 or B1 and P[I + 1] is A2 or B2 (I + 1
// below N); N when there is none.
size_t FindEitherPair(const char16_t* P, size_t From, size_t N, char16_t A1, char16_t B1, char16_t A2, char16_t B2) {
  size_t i = From;
#if defined(__SSE2__)
  const __m128i va1 = _mm_set1_epi16(static_cast<short>(A1));
  const __m128i vb1 = _mm_set1_epi16(static_cast<short>(B1));
  const __m128i va2 = _mm_set1_epi16(static_cast<short>(A2));
  const __m128i vb2 = _mm_set1_epi16(static_cast<short>(B2));
  for (; i + 9 <= N; i += 8) {
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i + 1));
    const __m128i first = _mm_or_si128(_mm_cmpeq_epi16(v1, va1), _mm_cmpeq_epi16(v1, vb1));
    const __m128i second = _mm_or_si128(_mm_cmpeq_epi16(v2, va2), _mm_cmpeq_epi16(v2, vb2));
    const int mask = _mm_movemask_epi8(_mm_and_si128(first, second));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
  }
#endif
  for (; i + 1 < N; ++i)
    if ((P[i] == A1 || P[i] == B1) && (P[i + 1] == A2 || P[i + 1] == B2)) return i;
  return N;
}

// Four code units loaded as one number (the first in the low bits) with the units' order
// reversed: the first unit in the top bits, so that numbers compare like the units.
inline uint64_t ReverseUnits(uint64_t X) {
  X = (X >> 32) | (X << 32);
  return ((X & 0xFFFF0000FFFF0000ull) >> 16) | ((X & 0x0000FFFF0000FFFFull) << 16);
}

// Units From .. From + 7 of a key of Length units, packed so that (High, Low) compare like
// those units: the first in the top bits of High. Units past the key's end count as 0, which
// sorts a key before the longer keys it starts (no word holds the unit 0).
inline void PackUnits(const char16_t* Key, size_t Length, size_t From, uint64_t& High, uint64_t& Low) {
  if (From + 8 <= Length) {
    High = ReverseUnits(Load4(Key + From));
    Low = ReverseUnits(Load4(Key + From + 4));
    return;
  }
  uint64_t part[2] = {0, 0};
  for (size_t i = From; i < Length; ++i) part[(i - From) / 4] |= uint64_t(Key[i]) << (48 - 16 * ((i - From) % 4));
  High = part[0];
  Low = part[1];
}

int CompareUnits(const char16_t* A, size_t NA, const char16_t* B, size_t NB) {
  const size_t n = std::min(NA, NB);
  for (size_t i = 0; i < n; ++i)
    if (A[i] != B[i]) return A[i] < B[i] ? -1 : 1;
  return NA == NB ? 0 : (NA < NB ? -1 : 1);
}

}  // namespace

// === TSourceIndex ===========================================================================

TSourceIndex::TSourceIndex(bool CaseSensitive) : FCaseSensitive(CaseSensitive) {}

TSourceIndex::~TSourceIndex() = default;

QStringView TSourceIndex::Word(int Index) const {
  const uint32_t start = FWordStarts[static_cast<size_t>(Index)];
  const uint32_t stop = FWordStarts[static_cast<size_t>(Index) + 1];
  return QStringView(FChars.data() + start, static_cast<qsizetype>(stop - start));
}

template <typename F>
void TSourceIndex::ForEachFile(int Index, F&& Visit) const {
  const uint8_t* p = FPostings.data() + FPostingStarts[static_cast<size_t>(Index)];
  const uint8_t* e = FPostings.data() + FPostingStarts[static_cast<size_t>(Index) + 1];
  int32_t file = -1;
  while (p < e) {
    uint32_t delta = 0;
    p = GetVarInt(p, delta);
    file += static_cast<int32_t>(delta) + 1;
    Visit(file);
  }
}

std::vector<int32_t> TSourceIndex::WordFiles(int Index) const {
  std::vector<int32_t> result;
  ForEachFile(Index, [&](int32_t File) { result.push_back(File); });
  return result;
}

int TSourceIndex::WordFileCount(int Index) const {
  const uint8_t* p = FPostings.data() + FPostingStarts[static_cast<size_t>(Index)];
  const uint8_t* e = FPostings.data() + FPostingStarts[static_cast<size_t>(Index) + 1];
  int count = 0;
  for (; p < e; ++p)
    if ((*p & 0x80) == 0) ++count;
  return count;
}

size_t TSourceIndex::ByteSize() const {
  size_t files = FFiles.capacity() * sizeof(QString);
  for (const QString& name : FFiles) files += static_cast<size_t>(name.capacity()) * sizeof(char16_t);
  size_t ready = FRunStarts.capacity() * sizeof(int32_t);
  if (FReadyMade.load(std::memory_order_acquire))
    ready += FReadyRuns.capacity() * sizeof(TReadyRun) + FReadyFiles.capacity() * sizeof(int32_t);
  return FChars.capacity() * sizeof(char16_t) + FWordStarts.capacity() * sizeof(uint32_t) +
         FPostings.capacity() + FPostingStarts.capacity() * sizeof(uint32_t) + files + ready;
}

int TSourceIndex::CompareWord(int Index, QStringView S) const {
  return FCaseSensitive ? CompareStr(Word(Index), S) : CompareText(Word(Index), S);
}

bool TSourceIndex::Find(QStringView S, int& Index) const {
  int lo = 0;
  int hi = WordCount();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (CompareWord(mid, S) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  Index = lo;
  return lo < WordCount() && CompareWord(lo, S) == 0;
}

std::vector<int> TSourceIndex::MatchingWords(QStringView S, TIdentifierMatchMode Mode) const {
  std::vector<int> result;
  if (S.isEmpty()) return result;
  const int count = WordCount();
  int index = 0;
  switch (Mode) {
    case iimExact:
      if (Find(S, index)) result.push_back(index);
      break;
    case iimStartsWidth: {
      // The words starting with S form one run from where S is or would be. Its end is found by
      // galloping, then halving, so a short S with thousands of words costs a few comparisons.
      Find(S, index);
      const auto starts = [&](int I) { return IdentMatchesStart(Word(I), S, FCaseSensitive); };
      if (index >= count || !starts(index)) break;
      int inside = index;  // known to start with S
      int step = 1;
      int outside = count;  // known not to (or the end)
      while (inside + step < count) {
        if (!starts(inside + step)) {
          outside = inside + step;
          break;
        }
        inside += step;
        step *= 2;
      }
      while (outside - inside > 1) {
        const int mid = inside + (outside - inside) / 2;
        (starts(mid) ? inside : outside) = mid;
      }
      result.resize(static_cast<size_t>(outside - index));
      std::iota(result.begin(), result.end(), index);
      break;
    }
    case iimContains:
      ContainsWords(S, result);
      break;
    case iimEndsWith: {
      // Most words are passed over by their last unit alone: where S and the word end in
      // different units (case-sensitive), or in ASCII units that differ after folding ASCII
      // letters, the tails never compare equal.
      const char16_t last = S.back().unicode();
      const char16_t lastFolded = FoldAscii(last);
      for (int i = 0; i < count; ++i) {
        const uint32_t stop = FWordStarts[static_cast<size_t>(i) + 1];
        if (stop - FWordStarts[static_cast<size_t>(i)] < static_cast<uint32_t>(S.size())) continue;
        const char16_t unit = FChars[stop - 1];
        if (FCaseSensitive ? unit != last : (unit < 0x80 && last < 0x80 && FoldAscii(unit) != lastFolded)) continue;
        if (IdentMatchesEnd(Word(i), S, FCaseSensitive)) result.push_back(i);
      }
      break;
    }
  }
  return result;
}

void TSourceIndex::ContainsWords(QStringView S, std::vector<int>& Result) const {
  // The rule of IdentMatchesContains (ASCII letters folded unless case-sensitive), applied in
  // one pass over the pool of all words: find S's first unit (and its second, with it), then
  // check the rest of S inside the word that unit belongs to. Words follow each other in the
  // pool in list order.
  const char16_t* pool = FChars.data();
  const size_t total = FChars.size();
  const char16_t* s = S.utf16();
  const auto m = static_cast<size_t>(S.size());
  // A unit of S and its other spelling (the same unit where there is none).
  const auto spellings = [&](char16_t C) {
    const char16_t folded = FCaseSensitive ? C : FoldAscii(C);
    const char16_t other =
        (!FCaseSensitive && folded >= u'a' && folded <= u'z') ? char16_t(folded - (u'a' - u'A')) : folded;
    return std::pair<char16_t, char16_t>(folded, other);
  };
  const auto [first, other] = spellings(s[0]);
  const auto [second, secondOther] = m > 1 ? spellings(s[1]) : std::pair<char16_t, char16_t>(0, 0);
  const auto next = [&](size_t From) {
    return m > 1 ? FindEitherPair(pool, From, total, first, other, second, secondOther)
                 : FindEither(pool, From, total, first, other);
  };
  size_t word = 0;
  size_t p = 0;
  while ((p = next(p)) < total) {
    while (FWordStarts[word + 1] <= p) ++word;
    const size_t end = FWordStarts[word + 1];
    bool match = p + m <= end;
    for (size_t j = 1; match && j < m; ++j)
      match = FCaseSensitive ? pool[p + j] == s[j] : FoldAscii(pool[p + j]) == FoldAscii(s[j]);
    if (match) {
      Result.push_back(static_cast<int>(word));
      p = end;  // the word is listed once
    } else {
      ++p;
    }
  }
}

std::vector<int32_t> TSourceIndex::QueryFiles(QStringView S, TIdentifierMatchMode Mode) const {
  const std::vector<int> words = MatchingWords(S, Mode);
  if (words.size() == 1) return WordFiles(words.front());
  // A ready run holds the result of exactly these words.
  if (words.size() > 1 && static_cast<size_t>(words.back() - words.front()) + 1 == words.size()) {
    if (!FReadyMade.load(std::memory_order_acquire)) {
      // Left to the queries: made by the first one whose words could be a ready run.
      if (!IsKeyRun(words.front(), words.back())) return UnionFiles(words);
      std::call_once(FReadyOnce, [this] { PrepareReadyRuns(); });
    }
    const auto run = std::lower_bound(FReadyRuns.begin(), FReadyRuns.end(), words.front(),
                                      [](const TReadyRun& R, int First) { return R.First < First; });
    if (run != FReadyRuns.end() && run->First == words.front() && run->Last == words.back()) {
      const size_t stop = run + 1 == FReadyRuns.end() ? FReadyFiles.size() : (run + 1)->FilesStart;
      return std::vector<int32_t>(FReadyFiles.begin() + run->FilesStart,
                                  FReadyFiles.begin() + static_cast<ptrdiff_t>(stop));
    }
  }
  return UnionFiles(words);
}

std::vector<int32_t> TSourceIndex::UnionFiles(const std::vector<int>& Words) const {
  std::vector<int32_t> result;
  std::vector<uint8_t> seen(FFiles.size(), 0);
  size_t left = FFiles.size();  // files not listed yet: none left ends the walk
  for (const int word : Words) {
    ForEachFile(word, [&](int32_t File) {
      uint8_t& s = seen[static_cast<size_t>(File)];
      if (s != 0) return;
      s = 1;
      result.push_back(File);
      --left;
    });
    if (left == 0) break;
  }
  return result;
}

bool TSourceIndex::IsKeyRun(int First, int Last) const {
  const auto run = std::lower_bound(FRunStarts.begin(), FRunStarts.end(), First);
  if (run == FRunStarts.end() || *run != First) return false;
  return (run + 1 == FRunStarts.end() ? WordCount() : *(run + 1)) - 1 == Last;
}

void TSourceIndex::PrepareReadyRuns() const {
  FReadyRuns.clear();
  FReadyFiles.clear();
  std::vector<int> words;
  for (size_t i = 0; i < FRunStarts.size(); ++i) {
    const int32_t first = FRunStarts[i];
    const int32_t last = (i + 1 < FRunStarts.size() ? FRunStarts[i + 1] : WordCount()) - 1;
    if (last <= first) continue;  // a single word's list is its result
    // Pairs: the bytes of the file lists that end a number.
    size_t postings = 0;
    for (int32_t w = first; w <= last; ++w) postings += static_cast<size_t>(WordFileCount(w));
    if (postings < FReadyRunPostings) continue;
    words.resize(static_cast<size_t>(last - first) + 1);
    std::iota(words.begin(), words.end(), first);
    const std::vector<int32_t> files = UnionFiles(words);
    FReadyRuns.push_back(TReadyRun{first, last, static_cast<uint32_t>(FReadyFiles.size())});
    FReadyFiles.insert(FReadyFiles.end(), files.begin(), files.end());
  }
  FReadyRuns.shrink_to_fit();
  FReadyFiles.shrink_to_fit();
  FReadyMade.store(true, std::memory_order_release);
}

std::vector<QString> TSourceIndex::SingleOccurrenceLines(const QString& FileName) const {
  std::vector<QString> result;
  for (int i = WordCount() - 1; i >= 0; --i) {
    if (WordFileCount(i) != 1) continue;
    const QString& file = FFiles[static_cast<size_t>(WordFiles(i).front())];
    if (SameText(file, FileName)) result.push_back(Word(i).toString() + QStringLiteral("  in  ") + file);
  }
  return result;
}

// === TSourceIndexBuilder ====================================================================

namespace {
// Spellings new to a file that are looked up in the word table together.
constexpr size_t PendingBatch = 64;

// Frees the memory of a table (assigning {} would keep it: that clears through the
// initializer-list assignment).
template <typename V>
void Release(V& Table) {
  V().swap(Table);
}
}  // namespace

TSourceIndexBuilder::TSourceIndexBuilder(bool CaseSensitive) : FCaseSensitive(CaseSensitive) {
  FSlots.assign(1u << 16, 0);
  ResetFileSlots();
}

TSourceIndexBuilder::~TSourceIndexBuilder() = default;

void TSourceIndexBuilder::Reserve(int Files) {
  // Per file of a large Pascal tree: about 330 (word, file) pairs and 90 new words of some
  // 16 units; reserved with room to spare.
  const auto files = static_cast<size_t>(std::max(Files, 0));
  FFiles.reserve(files);
  FFileStarts.reserve(files + 1);
  FOccurrences.reserve(files * 512);
  const size_t words = files * 128;
  FChars.reserve(words * 20);
  FStarts.reserve(words + 1);
  if (!FCaseSensitive) {
    FKeyChars.reserve(words * 20);
    FKeyStarts.reserve(words + 1);
  }
  FHashes.reserve(words);
  FWordStates.reserve(words);
  size_t slots = FSlots.size();
  while (slots < files * 96 * 2) slots *= 2;
  if (slots > FSlots.size() && FHashes.empty()) FSlots.assign(slots, 0);
}

int TSourceIndexBuilder::AddFile(const QString& FileName) {
  FlushPending();
  // The words so far are sorted now and then while the scan runs, so that finishing the index
  // (when the scan ends, or when it is stopped) sorts only the latest words.
  if (FHashes.size() - FSortedWords >= FSortBatch) SortNewWords();
  FFormerLastFiles.clear();
  FFiles.push_back(FileName);
  FFileStarts.push_back(static_cast<uint32_t>(FOccurrences.size()));
  ResetFileSlots();
  return static_cast<int>(FFiles.size()) - 1;
}

void TSourceIndexBuilder::DropCurrentFileWords() {
  // Flushed first: a spelling met in the dropped part is still the first one met, as when the
  // words went to the word table one by one.
  FlushPending();
  if (FFiles.empty()) return;
  // The dropped words count as not met in this file, should it record words again: each gets
  // back the last file and the list size it had before.
  const auto file = static_cast<int32_t>(FFiles.size()) - 1;
  for (size_t i = FFileStarts[FFiles.size() - 1], k = 0; i < FOccurrences.size(); ++i, ++k) {
    TWordState& state = FWordStates[FOccurrences[i]];
    const int32_t former = FFormerLastFiles[k];
    state.Bytes -= static_cast<uint32_t>(VarIntSize(static_cast<uint32_t>(file - former - 1)));
    state.LastFile = former;
  }
  FFormerLastFiles.clear();
  FOccurrences.resize(FFileStarts[FFiles.size() - 1]);
  FFileStarts.back() = static_cast<uint32_t>(FOccurrences.size());
  ResetFileSlots();
}

void TSourceIndexBuilder::ResetFileSlots() {
  constexpr size_t MinFileSlots = 512;
  FFileCharsUsed = 0;
  // Sized for a file like the last one; a table that a large file left behind is given back.
  size_t wanted = MinFileSlots;
  while (wanted < FFileSlotsUsed * 2) wanted *= 2;
  if (FFileSlots.size() < MinFileSlots || FFileSlots.size() > wanted * 2)
    FFileSlots.assign(wanted, TFileSlot{0, 0, 0});
  else if (FFileSlotsUsed > 0)
    std::fill(FFileSlots.begin(), FFileSlots.end(), TFileSlot{0, 0, 0});
  FFileSlotsUsed = 0;
}

void TSourceIndexBuilder::GrowFileSlots() {
  std::vector<TFileSlot> old(FFileSlots.size() * 2, TFileSlot{0, 0, 0});
  old.swap(FFileSlots);
  const size_t mask = FFileSlots.size() - 1;
  for (const TFileSlot& entry : old) {
    if (entry.Length == 0) continue;
    size_t slot = entry.Hash & mask;
    while (FFileSlots[slot].Length != 0) slot = (slot + 1) & mask;
    FFileSlots[slot] = entry;
  }
}

void TSourceIndexBuilder::AddWord(QStringView Word) {
  if (Word.isEmpty() || FFiles.empty()) return;
  const char16_t* w = Word.utf16();
  const auto length = static_cast<uint32_t>(Word.size());
  const uint32_t hash = HashChars(w, length);
  // A spelling met before in this file is recorded already.
  const size_t mask = FFileSlots.size() - 1;
  size_t slot = hash & mask;
  for (;; slot = (slot + 1) & mask) {
    const TFileSlot& entry = FFileSlots[slot];
    if (entry.Length == 0) break;
    if (entry.Hash == hash && entry.Length == length && SameUnits(w, FFileChars.data() + entry.Start, length))
      return;
  }
  const auto start = static_cast<uint32_t>(FFileCharsUsed);
  FFileSlots[slot] = TFileSlot{hash, start, length};
  // Copied by a plain loop: a library call costs more than the few units of a word.
  if (FFileCharsUsed + length > FFileChars.size())
    FFileChars.resize(std::max<size_t>(FFileChars.size() * 2, FFileCharsUsed + length));
  char16_t* out = FFileChars.data() + FFileCharsUsed;
  for (uint32_t i = 0; i < length; ++i) out[i] = w[i];
  FFileCharsUsed += length;
  if (++FFileSlotsUsed * 2 > FFileSlots.size()) GrowFileSlots();
  FPending.push_back(TPendingWord{start, length, hash, 0, 0});
  if (FPending.size() >= PendingBatch) FlushPending();
}

void TSourceIndexBuilder::FlushPending() {
  if (FPending.empty()) return;
  // The keys.
  if (!FCaseSensitive) {
    // Room for the longest keys (folding at most doubles a word) made once for the batch.
    size_t room = 0;
    for (const TPendingWord& p : FPending) room += static_cast<size_t>(p.Length) * 2;
    if (FPendingKeys.size() < room) FPendingKeys.resize(room);
    size_t at = 0;
    for (TPendingWord& p : FPending) {
      const QStringView word(FFileChars.data() + p.Start, static_cast<qsizetype>(p.Length));
      const size_t length = FoldInto(word, FPendingKeys.data() + at);
      p.KeyStart = static_cast<uint32_t>(at);
      p.KeyLength = static_cast<uint32_t>(length);
      if (length != p.Length || !SameUnits(word.utf16(), FPendingKeys.data() + at, length))
        p.Hash = HashChars(FPendingKeys.data() + at, length);
      at += length;
    }
  }
  // In order: the first spelling of a word is the one kept.
  const int32_t file = static_cast<int32_t>(FFiles.size()) - 1;
  for (const TPendingWord& p : FPending) {
    const QStringView word(FFileChars.data() + p.Start, static_cast<qsizetype>(p.Length));
    const QStringView key =
        FCaseSensitive ? word : QStringView(FPendingKeys.data() + p.KeyStart, static_cast<qsizetype>(p.KeyLength));
    const int32_t id = FindOrAddWord(key, word, p.Hash);
    // Another spelling of the word (without case sensitivity) may have recorded it already.
    TWordState& state = FWordStates[static_cast<size_t>(id)];
    if (state.LastFile == file) continue;
    state.Bytes += static_cast<uint32_t>(VarIntSize(static_cast<uint32_t>(file - state.LastFile - 1)));
    FFormerLastFiles.push_back(state.LastFile);
    state.LastFile = file;
    FOccurrences.push_back(static_cast<uint32_t>(id));
  }
  FFileStarts.back() = static_cast<uint32_t>(FOccurrences.size());
  FPending.clear();
}

int32_t TSourceIndexBuilder::FindOrAddWord(QStringView Key, QStringView Word, uint32_t Hash) {
  const TLargeVector<char16_t>& keyChars = FCaseSensitive ? FChars : FKeyChars;
  const TLargeVector<uint32_t>& keyStarts = FCaseSensitive ? FStarts : FKeyStarts;
  const size_t mask = FSlots.size() - 1;
  size_t slot = Hash & mask;
  // The slot holds the hash too, so that other words are passed without touching their text.
  for (;; slot = (slot + 1) & mask) {
    const uint64_t entry = FSlots[slot];
    if (entry == 0) break;
    if (static_cast<uint32_t>(entry >> 32) != Hash) continue;
    const auto id = static_cast<int32_t>(static_cast<uint32_t>(entry) - 1);
    const uint32_t start = keyStarts[static_cast<size_t>(id)];
    const uint32_t length = keyStarts[static_cast<size_t>(id) + 1] - start;
    if (length == static_cast<uint32_t>(Key.size()) &&
        SameUnits(keyChars.data() + start, Key.utf16(), length))
      return id;
  }
  const auto id = static_cast<int32_t>(FHashes.size());
  FChars.insert(FChars.end(), Word.utf16(), Word.utf16() + Word.size());
  FStarts.push_back(static_cast<uint32_t>(FChars.size()));
  if (!FCaseSensitive) {
    FKeyChars.insert(FKeyChars.end(), Key.utf16(), Key.utf16() + Key.size());
    FKeyStarts.push_back(static_cast<uint32_t>(FKeyChars.size()));
  }
  FHashes.push_back(Hash);
  FWordStates.push_back(TWordState{-1, 0});
  FSlots[slot] = (uint64_t(Hash) << 32) | (static_cast<uint32_t>(id) + 1);
  if (FHashes.size() * 2 > FSlots.size()) Grow();
  return id;
}

void TSourceIndexBuilder::Grow() {
  TLargeVector<uint64_t> old(FSlots.size() * 2, 0);
  old.swap(FSlots);
  const size_t mask = FSlots.size() - 1;
  for (const uint64_t entry : old) {
    if (entry == 0) continue;
    size_t slot = static_cast<uint32_t>(entry >> 32) & mask;
    while (FSlots[slot] != 0) slot = (slot + 1) & mask;
    FSlots[slot] = entry;
  }
}

bool TSourceIndexBuilder::KeyBefore(uint32_t A, uint32_t B) const {
  const TLargeVector<char16_t>& keyChars = FCaseSensitive ? FChars : FKeyChars;
  const TLargeVector<uint32_t>& keyStarts = FCaseSensitive ? FStarts : FKeyStarts;
  return CompareUnits(keyChars.data() + keyStarts[A], keyStarts[A + 1] - keyStarts[A], keyChars.data() + keyStarts[B],
                      keyStarts[B + 1] - keyStarts[B]) < 0;
}

void TSourceIndexBuilder::SortEntries(std::vector<TSortEntry>& Entries) const {
  // First by the first four units, with a radix pass per unit; then each run of entries with
  // equal units so far by their next eight units, the runs of equal entries again by the eight
  // after those, until every key stands apart. No comparison reads key text.
  const TLargeVector<char16_t>& keyChars = FCaseSensitive ? FChars : FKeyChars;
  const TLargeVector<uint32_t>& keyStarts = FCaseSensitive ? FStarts : FKeyStarts;
  {
    std::vector<TSortEntry> sorted(Entries.size());
    std::vector<uint32_t> starts(size_t(1) << 16);
    for (int shift = 0; shift < 64; shift += 16) {
      std::fill(starts.begin(), starts.end(), 0);
      for (const TSortEntry& entry : Entries) ++starts[(entry.High >> shift) & 0xFFFF];
      // A pass in which every entry has the same unit changes nothing.
      if (!Entries.empty() && starts[(Entries.front().High >> shift) & 0xFFFF] == Entries.size()) continue;
      uint32_t total = 0;
      for (uint32_t& start : starts) total += std::exchange(start, total);
      for (const TSortEntry& entry : Entries) sorted[starts[(entry.High >> shift) & 0xFFFF]++] = entry;
      Entries.swap(sorted);
    }
  }
  // The runs of entries that are equal so far, [first, last), to be sorted in the next round.
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  for (size_t first = 0; first < Entries.size();) {
    size_t last = first + 1;
    while (last < Entries.size() && Entries[last].High == Entries[first].High) ++last;
    if (last - first > 1) runs.emplace_back(static_cast<uint32_t>(first), static_cast<uint32_t>(last));
    first = last;
  }
  const auto byUnits = [](const TSortEntry& A, const TSortEntry& B) {
    return A.High != B.High ? A.High < B.High : A.Low < B.Low;
  };
  const auto byKeys = [this](const TSortEntry& A, const TSortEntry& B) { return KeyBefore(A.Id, B.Id); };
  // Round 0 sorts by units 4-7, held already; each later round first packs its eight units.
  for (size_t depth = 0; !runs.empty(); depth += 8) {
    if (depth > 0) {
      std::vector<uint32_t> ids;
      for (const auto& [first, last] : runs)
        for (uint32_t i = first; i < last; ++i) ids.push_back(i);
      for (size_t k = 0; k < ids.size(); ++k) {
        TSortEntry& entry = Entries[ids[k]];
        const uint32_t start = keyStarts[entry.Id];
        PackUnits(keyChars.data() + start, keyStarts[entry.Id + 1] - start, depth, entry.High, entry.Low);
      }
    }
    std::vector<std::pair<uint32_t, uint32_t>> next;
    for (const auto& [first, last] : runs) {
      const auto begin = Entries.begin() + first;
      const auto end = Entries.begin() + last;
      // Far into the keys they are compared whole: keys that differ only by trailing units 0
      // would never stand apart by packed units.
      if (depth > 4096) {
        std::sort(begin, end, byKeys);
        continue;
      }
      if (depth == 0)
        std::sort(begin, end, [](const TSortEntry& A, const TSortEntry& B) { return A.Low < B.Low; });
      else
        std::sort(begin, end, byUnits);
      for (uint32_t i = first; i < last;) {
        uint32_t j = i + 1;
        while (j < last && Entries[j].High == Entries[i].High && Entries[j].Low == Entries[i].Low) ++j;
        if (j - i > 1) next.emplace_back(i, j);
        i = j;
      }
    }
    runs.swap(next);
  }
}

bool TSourceIndexBuilder::EntryBefore(const TSortEntry& A, const TSortEntry& B) const {
  if (A.High != B.High) return A.High < B.High;
  if (A.Low != B.Low) return A.Low < B.Low;
  return KeyBefore(A.Id, B.Id);
}

std::vector<TSourceIndexBuilder::TSortEntry> TSourceIndexBuilder::SortedNewWords() const {
  const TLargeVector<char16_t>& keyChars = FCaseSensitive ? FChars : FKeyChars;
  const TLargeVector<uint32_t>& keyStarts = FCaseSensitive ? FStarts : FKeyStarts;
  const size_t words = FHashes.size();
  // The list order: by the folded keys (the order of CompareText) or by the words themselves.
  std::vector<TSortEntry> batch;
  batch.reserve(words - FSortedWords);
  for (size_t id = FSortedWords; id < words; ++id) {
    TSortEntry entry{0, 0, static_cast<uint32_t>(id), FStarts[id]};
    PackUnits(keyChars.data() + keyStarts[id], keyStarts[id + 1] - keyStarts[id], 0, entry.High, entry.Low);
    batch.push_back(entry);
  }
  SortEntries(batch);
  // The sort left later units in some entries; merging wants the first eight of each.
  for (TSortEntry& entry : batch)
    PackUnits(keyChars.data() + keyStarts[entry.Id], keyStarts[entry.Id + 1] - keyStarts[entry.Id], 0, entry.High,
              entry.Low);
  return batch;
}

void TSourceIndexBuilder::SortNewWords() {
  const size_t words = FHashes.size();
  if (words == FSortedWords) return;
  const std::vector<TSortEntry> batch = SortedNewWords();
  const auto before = [this](const TSortEntry& A, const TSortEntry& B) { return EntryBefore(A, B); };
  FMerged.resize(FSorted.size() + batch.size());
  std::merge(FSorted.begin(), FSorted.end(), batch.begin(), batch.end(), FMerged.begin(), before);
  FSorted.swap(FMerged);
  FSortedWords = words;
}

std::unique_ptr<TSourceIndex> TSourceIndexBuilder::Finish(bool Stopped) {
  // The index's tables take the places of the builder's tables freed before them.
  TLargeBlockRecycler recycler;
  FlushPending();
  // The latest words are sorted but not merged into the others: the walk below takes each
  // word from whichever of the two comes first. Where each latest word goes among the sorted
  // ones is found now, while the keys are there to compare: a pass that only reads, where a
  // merge would write out every word.
  const std::vector<TSortEntry> latest = SortedNewWords();
  std::vector<uint32_t> latestPlaces(latest.size());
  for (size_t i = 0, place = 0; i < latest.size(); ++i) {
    while (place < FSorted.size() && !EntryBefore(latest[i], FSorted[place])) ++place;
    latestPlaces[i] = static_cast<uint32_t>(place);
  }
  auto index = std::make_unique<TSourceIndex>(FCaseSensitive);
  Release(FSlots);
  Release(FHashes);
  Release(FMerged);
  Release(FKeyChars);
  Release(FKeyStarts);

  // Words and file list offsets in list order, leaving out the words no file holds (those of
  // dropped files). Each word's state holds the length of its spelling meanwhile, so that the
  // words in list order are found by two reads in no order of memory (the state, the
  // characters) besides the sorted entries; then it becomes the cursor of the word's list.
  const size_t sorted = FSorted.size();
  const size_t words = sorted + latest.size();
  for (size_t id = 0; id < words; ++id) FWordStates[id].LastFile = static_cast<int32_t>(FStarts[id + 1] - FStarts[id]);
  Release(FStarts);
  // Where the keys' first unit changes: the runs of the one-letter starts-with queries.
  std::vector<int32_t> runStarts;
  index->FChars.resize(FChars.size());
  index->FWordStarts.resize(words + 1);
  index->FPostingStarts.resize(words + 1);
  char16_t* chars = index->FChars.data();
  size_t kept = 0;
  uint32_t charCount = 0;
  uint32_t offset = 0;
  uint64_t runUnit = 0;
  uint32_t* wordStarts = index->FWordStarts.data();
  uint32_t* postingStarts = index->FPostingStarts.data();
  const auto gather = [&](const TSortEntry& Entry) {
    TWordState& state = FWordStates[Entry.Id];
    if (state.Bytes == 0) return;
    const uint64_t unit = Entry.High >> 48;
    if (kept == 0 || unit != runUnit) runStarts.push_back(static_cast<int32_t>(kept));
    runUnit = unit;
    // Copied by a plain loop: a library call costs more than the few units of a word.
    const auto length = static_cast<uint32_t>(state.LastFile);
    const char16_t* from = FChars.data() + Entry.Start;
    for (uint32_t i = 0; i < length; ++i) chars[charCount + i] = from[i];
    charCount += length;
    ++kept;
    wordStarts[kept] = charCount;
    const uint32_t listBytes = state.Bytes;
    state = TWordState{-1, offset};
    offset += listBytes;
    postingStarts[kept] = offset;
  };
  // The sorted words up to the place of each latest word, then that word.
  size_t next = 0;
  for (size_t i = 0; i <= latest.size(); ++i) {
    const size_t stop = i < latest.size() ? latestPlaces[i] : sorted;
    for (; next < stop; ++next) gather(FSorted[next]);
    if (i == latest.size()) break;
    gather(latest[i]);
  }
  index->FChars.resize(charCount);
  index->FWordStarts.resize(kept + 1);
  index->FPostingStarts.resize(kept + 1);
  Release(FSorted);
  FSortedWords = 0;
  Release(FChars);

  // The file lists, written in file order.
  index->FPostings.resize(offset);
  for (size_t file = 0; file < FFiles.size(); ++file)
    for (uint32_t i = FFileStarts[file]; i < FFileStarts[file + 1]; ++i) {
      TWordState& state = FWordStates[FOccurrences[i]];
      uint8_t* p = index->FPostings.data() + state.Bytes;
      const uint8_t* e = PutVarInt(p, static_cast<uint32_t>(static_cast<int32_t>(file) - state.LastFile - 1));
      state.Bytes += static_cast<uint32_t>(e - p);
      state.LastFile = static_cast<int32_t>(file);
    }
  index->FPostingCount = FOccurrences.size();
  index->FFiles = std::move(FFiles);
  index->FRunStarts = std::move(runStarts);
  index->FReadyRunPostings = FReadyRunPostings;
  if (!Stopped) {
    index->PrepareReadyRuns();
    Release(index->FRunStarts);
  }

  Release(FOccurrences);
  Release(FWordStates);
  Release(FFormerLastFiles);
  FFileStarts = {0};
  Release(FFiles);
  FSlots.assign(1u << 16, 0);
  FFileSlotsUsed = 0;
  Release(FFileSlots);
  Release(FFileChars);
  FFileCharsUsed = 0;
  Release(FPendingKeys);
  ResetFileSlots();
  return index;
}

}  // namespace kyx
