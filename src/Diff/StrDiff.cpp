#include "Diff/StrDiff.h"

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"

#include <QChar>
#include <QHashFunctions>
#include <QStringView>

#include <algorithm>
#include <climits>
#include <vector>

namespace kyx {

namespace {

// Numbers the lines of one Compute so that two lines get the same number exactly when they
// compare equal: the walk then compares integers. A line's key is the line without the blanks
// (characters up to #32) that the flags ignore, compared with SameText when case is ignored,
// else exactly. Keys are hashed once per line, with case folded unit by unit as SameText folds
// (simple case folding, a low surrogate folded together with its high surrogate), so lines
// that SameText finds the same always hash alike; lines with equal hashes are then compared
// for real. Keys are numbered 0, 1, 2 ... in the order of their first lines (left lines before
// right ones). Nothing is copied but the folded line being hashed.
class TLineNumbering {
public:
  TLineNumbering(const TStringList& Left, const TStringList& Right, bool IgnoreCase, bool IgnoreLeadBlanks,
                 bool IgnoreTrailBlanks)
      : FLeft(Left), FRight(Right), FIgnoreCase(IgnoreCase), FIgnoreLeadBlanks(IgnoreLeadBlanks),
        FIgnoreTrailBlanks(IgnoreTrailBlanks) {}

  // Numbers the lines of both sides; returns how many different keys there are.
  uint32_t Number(std::vector<uint32_t>& LeftKeys, std::vector<uint32_t>& RightKeys) {
    const size_t nL = size_t(FLeft.Count()), nR = size_t(FRight.Count());
    size_t size = 1024;
    while (size < 2 * (nL + nR) && size < 65536) size *= 2;
    Resize(size);
    LeftKeys.resize(nL);
    RightKeys.resize(nR);
    for (size_t i = 0; i < nL; ++i) LeftKeys[i] = NumberOf(FLeft.Get(int(i)), uint32_t(i));
    for (size_t j = 0; j < nR; ++j) RightKeys[j] = NumberOf(FRight.Get(int(j)), uint32_t(nL + j));
    return FKeys;
  }

private:
  struct TSlot {
    uint32_t Hash;
    uint32_t Line;  // the first line with this key, plus 1; 0 for a free slot
    uint32_t Key;   // the key's number
  };

  QStringView Trimmed(QStringView Line) const {
    if (FIgnoreTrailBlanks)
      while (!Line.isEmpty() && Line.back().unicode() <= 32) Line.chop(1);
    if (FIgnoreLeadBlanks)
      while (!Line.isEmpty() && Line.front().unicode() <= 32) Line = Line.sliced(1);
    return Line;
  }

  uint32_t HashOf(QStringView Key) {
    if (FIgnoreCase) {
      FFolded.resize(size_t(Key.size()));
      char16_t last = 0;
      for (qsizetype i = 0; i < Key.size(); ++i) {
        const char16_t c = Key[i].unicode();
        char16_t f;
        if (c < 0x80)
          f = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        else if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(last))
          f = QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(last, c)));
        else if (QChar::isSurrogate(c))
          f = c;
        else
          f = char16_t(QChar::toCaseFolded(char32_t(c)));
        FFolded[size_t(i)] = f;
        last = c;
      }
      Key = QStringView(FFolded.data(), Key.size());
    }
    const size_t h = qHashBits(Key.utf16(), size_t(Key.size()) * sizeof(char16_t), FSeed);
    return uint32_t(uint64_t(h) ^ (uint64_t(h) >> 32));
  }

  size_t SlotOf(uint32_t Hash) const { return size_t((Hash * 0x9E3779B9u) >> FShift); }

  QString LineAt(uint32_t Line) const {
    const uint32_t nL = uint32_t(FLeft.Count());
    return Line < nL ? FLeft.Get(int(Line)) : FRight.Get(int(Line - nL));
  }

  uint32_t NumberOf(const QString& Line, uint32_t LineIndex) {
    const QStringView key = Trimmed(Line);
    const uint32_t hash = HashOf(key);
    size_t slot = SlotOf(hash);
    for (;; slot = (slot + 1) & FMask) {
      const TSlot s = FSlots[slot];
      if (s.Line == 0) break;
      if (s.Hash != hash) continue;
      const QString first = LineAt(s.Line - 1);
      const QStringView firstKey = Trimmed(first);
      if (key == firstKey || (FIgnoreCase && SameText(key, firstKey))) return s.Key;
    }
    const uint32_t number = FKeys++;
    FSlots[slot] = {hash, LineIndex + 1, number};
    if (size_t(FKeys) * 2 > FSlots.size()) Resize(FSlots.size() * 2);
    return number;
  }

  // A table of Size slots (a power of two) with the keys found so far.
  void Resize(size_t Size) {
    std::vector<TSlot> old(Size);
    old.swap(FSlots);
    FMask = Size - 1;
    FShift = 32;
    for (size_t n = Size; n > 1; n /= 2) --FShift;
    for (const TSlot& s : old)
      if (s.Line != 0) {
        size_t slot = SlotOf(s.Hash);
        while (FSlots[slot].Line != 0) slot = (slot + 1) & FMask;
        FSlots[slot] = s;
      }
  }

  const TStringList& FLeft;
  const TStringList& FRight;
  bool FIgnoreCase;
  bool FIgnoreLeadBlanks;
  bool FIgnoreTrailBlanks;
  // Per process, so that no text can be made to collide on purpose.
  const size_t FSeed = QHashSeed::globalSeed();
  std::vector<char16_t> FFolded;
  std::vector<TSlot> FSlots;
  uint32_t FKeys = 0;
  size_t FMask = 0;
  int FShift = 32;
};

// The positions of each key's lines on one side, in order: the candidates of a lookahead over
// a large window, without visiting the lines whose first line cannot match.
class TKeyPositions {
public:
  TKeyPositions(const std::vector<uint32_t>& Keys, uint32_t KeyCount) : FStart(size_t(KeyCount) + 1, 0) {
    for (uint32_t key : Keys) ++FStart[key + 1];
    for (size_t k = 1; k < FStart.size(); ++k) FStart[k] += FStart[k - 1];
    FPositions.resize(Keys.size());
    for (size_t p = 0; p < Keys.size(); ++p) FPositions[FStart[Keys[p]]++] = uint32_t(p);
    // Each start has moved to the next key's start: move them back.
    for (size_t k = FStart.size() - 1; k > 0; --k) FStart[k] = FStart[k - 1];
    FStart[0] = 0;
  }

  // The positions of Key's lines after From, in order.
  std::pair<const uint32_t*, const uint32_t*> After(uint32_t Key, int From) const {
    const uint32_t* first = FPositions.data() + FStart[Key];
    const uint32_t* last = FPositions.data() + FStart[Key + 1];
    return {std::upper_bound(first, last, uint32_t(From)), last};
  }

private:
  std::vector<uint32_t> FStart;  // by key: the index of its first position
  std::vector<uint32_t> FPositions;
};

void AppendLine(TStringList& Result, const QString& S, TDiffLineKind Kind) {
  Result.AddObject(S, DiffLineKindAsObject(Kind));
}

// Lookaheads over windows up to this size try every candidate: indexing the lines by key costs
// more than it saves there.
constexpr int64_t IndexedResyncWindow = 100;

}  // namespace

TStringsDifference::TStringsDifference(QObject* AOwner)
    : QObject(AOwner),
      FLeftResult(std::make_unique<TStringList>()),
      FRightResult(std::make_unique<TStringList>()),
      FLeft(std::make_unique<TStringList>()),
      FRight(std::make_unique<TStringList>()) {}

TStringsDifference::~TStringsDifference() = default;

void TStringsDifference::Clear() {
  FLeft->Clear();
  FRight->Clear();
  FLeftResult->Clear();
  FRightResult->Clear();
}

void TStringsDifference::SetLeft(const TStrings& Lines) { FLeft->Assign(&Lines); }

void TStringsDifference::SetRight(const TStrings& Lines) { FRight->Assign(&Lines); }

void TStringsDifference::SetEqualWindow(int Value) { FEqualWindow = std::max(Value, 1); }

void TStringsDifference::SetResyncWindow(int Value) { FResyncWindow = std::max(Value, 2); }

void TStringsDifference::GetSettings(TStringsDifferenceSettings& Settings) const {
  Settings.EqualWindow = FEqualWindow;
  Settings.ResyncWindow = FResyncWindow;
  Settings.IgnoreCase = FIgnoreCase;
  Settings.IgnoreLeadBlanks = FIgnoreLeadBlanks;
  Settings.IgnoreTrailBlanks = FIgnoreTrailBlanks;
}

void TStringsDifference::SetSettings(const TStringsDifferenceSettings& Settings) {
  SetEqualWindow(Settings.EqualWindow);
  SetResyncWindow(Settings.ResyncWindow);
  FIgnoreCase = Settings.IgnoreCase;
  FIgnoreLeadBlanks = Settings.IgnoreLeadBlanks;
  FIgnoreTrailBlanks = Settings.IgnoreTrailBlanks;
}

void TStringsDifference::Compute() {
  const TStringList& left = *FLeft;
  const TStringList& right = *FRight;
  const int nL = left.Count();
  const int nR = right.Count();

  // Each line is trimmed and hashed once; the walk below compares key numbers.
  std::vector<uint32_t> keyL, keyR;
  const uint32_t keyCount =
      TLineNumbering(left, right, FIgnoreCase, FIgnoreLeadBlanks, FIgnoreTrailBlanks).Number(keyL, keyR);

  const int equalWindow = FEqualWindow;
  const int64_t resyncWindow = FResyncWindow;
  // Over large windows the lookaheads visit only the candidates whose first line matches.
  std::unique_ptr<TKeyPositions> positionsL, positionsR;
  if (resyncWindow > IndexedResyncWindow) {
    positionsL = std::make_unique<TKeyPositions>(keyL, keyCount);
    positionsR = std::make_unique<TKeyPositions>(keyR, keyCount);
  }
  int64_t comparisons = 0;
  // True when n lines from Left[i] and n lines from Right[j] are all equal; False when fewer
  // than n lines remain on either side. Counts the comparisons of the lines checked.
  auto runsMatch = [&](int i, int j, int n) {
    if (nL - i < n || nR - j < n) return false;
    for (int k = 0; k < n; ++k) {
      ++comparisons;
      if (keyL[size_t(i + k)] != keyR[size_t(j + k)]) return false;
    }
    return true;
  };
  // The first d in From + 1 .. From + ResyncWindow at which a run of EqualWindow lines matches
  // (Matches(d)), or -1; the first line of a candidate must have the key First. Candidates too
  // near the end of their side cannot match and are not tried (the run check would refuse them
  // without comparing), which also keeps d within int. With Positions, only the candidates
  // whose first line has the key are checked; each of the others is counted as the one
  // comparison that would have found its first line different.
  auto lookAhead = [&](int From, int Count, const TKeyPositions* Positions, uint32_t First, auto&& Matches) {
    const int64_t last = std::min<int64_t>(int64_t(From) + resyncWindow, int64_t(Count) - equalWindow);
    if (!Positions) {
      for (int64_t d = int64_t(From) + 1; d <= last; ++d)
        if (Matches(int(d))) return int(d);
      return -1;
    }
    int64_t unchecked = int64_t(From) + 1;  // the first candidate not yet counted
    const auto [begin, end] = Positions->After(First, From);
    for (const uint32_t* p = begin; p != end && int64_t(*p) <= last; ++p) {
      comparisons += int64_t(*p) - unchecked;
      unchecked = int64_t(*p) + 1;
      if (Matches(int(*p))) return int(*p);
    }
    if (last >= unchecked) comparisons += last - unchecked + 1;
    return -1;
  };

  TStringList& leftResult = *FLeftResult;
  TStringList& rightResult = *FRightResult;
  TStringsUpdate leftUpdate(leftResult);
  TStringsUpdate rightUpdate(rightResult);
  leftResult.Clear();
  rightResult.Clear();
  // The outputs are at most as long as both inputs together.
  const int capacity = int(std::min<int64_t>(int64_t(nL) + nR, INT_MAX));
  leftResult.SetCapacity(capacity);
  rightResult.SetCapacity(capacity);
  const QString filler;
  int i = 0, j = 0;
  while (i < nL && j < nR) {
    if (runsMatch(i, j, 1)) {
      AppendLine(leftResult, left.Get(i), lkEqual);
      AppendLine(rightResult, right.Get(j), lkEqual);
      ++i;
      ++j;
      continue;
    }
    int d = nL - i >= equalWindow ? lookAhead(j, nR, positionsR.get(), keyL[size_t(i)],
                                              [&](int dR) { return runsMatch(i, dR, equalWindow); })
                                  : -1;
    if (d >= 0) {
      for (int k = j; k < d; ++k) {
        AppendLine(leftResult, filler, lkFiller);
        AppendLine(rightResult, right.Get(k), lkInserted);
      }
      j = d;
      continue;
    }
    d = nR - j >= equalWindow ? lookAhead(i, nL, positionsL.get(), keyR[size_t(j)],
                                          [&](int dL) { return runsMatch(dL, j, equalWindow); })
                              : -1;
    if (d >= 0) {
      for (int k = i; k < d; ++k) {
        AppendLine(leftResult, left.Get(k), lkDeleted);
        AppendLine(rightResult, filler, lkFiller);
      }
      i = d;
      continue;
    }
    AppendLine(leftResult, left.Get(i), lkChanged);
    AppendLine(rightResult, right.Get(j), lkChanged);
    ++i;
    ++j;
  }
  if (i < nL) {
    for (; i < nL; ++i) {
      AppendLine(leftResult, left.Get(i), lkDeleted);
      AppendLine(rightResult, filler, lkFiller);
    }
  } else {
    for (; j < nR; ++j) {
      AppendLine(leftResult, filler, lkFiller);
      AppendLine(rightResult, right.Get(j), lkInserted);
    }
  }
  FLineComparisons = comparisons;
}

}  // namespace kyx
