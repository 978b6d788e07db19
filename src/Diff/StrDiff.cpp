#include "Diff/StrDiff.h"

#include "Platform/Rtl/Classes.h"

#include <QChar>
#include <QHashFunctions>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace kyx {

namespace {

// The comparison key of a line under the flags of one Compute: the line without the blanks
// (characters up to #32) that the flags ignore, and case-folded when case is ignored. Folding
// maps each UTF-16 unit as SameText compares them (simple case folding, a low surrogate folded
// with its high surrogate), so two keys are equal exactly when SameText finds the trimmed
// lines the same.
class TLineKeyMaker {
public:
  TLineKeyMaker(bool IgnoreCase, bool IgnoreLeadBlanks, bool IgnoreTrailBlanks)
      : FIgnoreCase(IgnoreCase), FIgnoreLeadBlanks(IgnoreLeadBlanks), FIgnoreTrailBlanks(IgnoreTrailBlanks) {}

  // The key of Line; a view into Line or into this object's buffer, valid until the next call.
  QStringView KeyOf(QStringView Line) {
    if (FIgnoreTrailBlanks)
      while (!Line.isEmpty() && Line.back().unicode() <= 32) Line.chop(1);
    if (FIgnoreLeadBlanks)
      while (!Line.isEmpty() && Line.front().unicode() <= 32) Line = Line.sliced(1);
    if (!FIgnoreCase) return Line;
    FFolded.resize(size_t(Line.size()));
    char16_t last = 0;
    for (qsizetype i = 0; i < Line.size(); ++i) {
      const char16_t c = Line[i].unicode();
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
    return QStringView(FFolded.data(), Line.size());
  }

private:
  bool FIgnoreCase;
  bool FIgnoreLeadBlanks;
  bool FIgnoreTrailBlanks;
  std::vector<char16_t> FFolded;
};

// Numbers the distinct keys of one Compute: two lines compare equal exactly when their keys
// got the same number, so the walk compares integers. Open addressing over a table at most
// half full; every distinct key is copied once into one character buffer.
class TLineKeyTable {
public:
  explicit TLineKeyTable(size_t MaxKeys) {
    size_t size = 16;
    while (size < MaxKeys * 2) size *= 2;
    FSlots.assign(size, 0);
    FMask = size - 1;
    FEntries.reserve(MaxKeys);
  }

  uint32_t Intern(QStringView Key) {
    const size_t hash = qHashBits(Key.utf16(), size_t(Key.size()) * sizeof(char16_t), 0);
    for (size_t slot = hash & FMask;; slot = (slot + 1) & FMask) {
      const uint32_t id = FSlots[slot];
      if (id == 0) {
        FEntries.push_back({hash, FChars.size(), size_t(Key.size())});
        FChars.insert(FChars.end(), Key.utf16(), Key.utf16() + Key.size());
        FSlots[slot] = uint32_t(FEntries.size());
        return uint32_t(FEntries.size());
      }
      const TEntry& e = FEntries[id - 1];
      if (e.Hash == hash && e.Length == size_t(Key.size()) &&
          std::equal(Key.utf16(), Key.utf16() + Key.size(), FChars.begin() + std::ptrdiff_t(e.Offset)))
        return id;
    }
  }

private:
  struct TEntry {
    size_t Hash;
    size_t Offset;
    size_t Length;
  };
  std::vector<char16_t> FChars;
  std::vector<TEntry> FEntries;
  std::vector<uint32_t> FSlots;  // key number, 0 for a free slot
  size_t FMask = 0;
};

void AppendLine(TStringList& Result, const QString& S, TDiffLineKind Kind) {
  Result.AddObject(S, DiffLineKindAsObject(Kind));
}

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

  // Each line is trimmed and folded once; the walk below compares key numbers.
  std::vector<uint32_t> keyL(static_cast<size_t>(nL)), keyR(static_cast<size_t>(nR));
  {
    TLineKeyMaker maker(FIgnoreCase, FIgnoreLeadBlanks, FIgnoreTrailBlanks);
    TLineKeyTable table(size_t(nL) + size_t(nR));
    for (int i = 0; i < nL; ++i) keyL[size_t(i)] = table.Intern(maker.KeyOf(left.Get(i)));
    for (int j = 0; j < nR; ++j) keyR[size_t(j)] = table.Intern(maker.KeyOf(right.Get(j)));
  }

  const int equalWindow = FEqualWindow;
  const int64_t resyncWindow = FResyncWindow;
  int64_t comparisons = 0;
  // True when n lines from Left[i] and n lines from Right[j] are all equal; False when fewer
  // than n lines remain on either side.
  auto runsMatch = [&](int i, int j, int n) {
    if (nL - i < n || nR - j < n) return false;
    for (int k = 0; k < n; ++k) {
      ++comparisons;
      if (keyL[size_t(i + k)] != keyR[size_t(j + k)]) return false;
    }
    return true;
  };
  // The first d in From + 1 .. From + ResyncWindow at which a run of EqualWindow lines matches,
  // or -1. Candidates too near the end of their side cannot match and are not tried (the run
  // check would refuse them without comparing), which also keeps d within int.
  auto lookAhead = [&](int From, int Count, auto&& Matches) {
    const int64_t last = std::min<int64_t>(int64_t(From) + resyncWindow, int64_t(Count) - equalWindow);
    for (int64_t d = int64_t(From) + 1; d <= last; ++d)
      if (Matches(int(d))) return int(d);
    return -1;
  };

  TStringList& leftResult = *FLeftResult;
  TStringList& rightResult = *FRightResult;
  TStringsUpdate leftUpdate(leftResult);
  TStringsUpdate rightUpdate(rightResult);
  leftResult.Clear();
  rightResult.Clear();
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
    int d = nL - i >= equalWindow ? lookAhead(j, nR, [&](int dR) { return runsMatch(i, dR, equalWindow); }) : -1;
    if (d >= 0) {
      for (int k = j; k < d; ++k) {
        AppendLine(leftResult, filler, lkFiller);
        AppendLine(rightResult, right.Get(k), lkInserted);
      }
      j = d;
      continue;
    }
    d = nR - j >= equalWindow ? lookAhead(i, nL, [&](int dL) { return runsMatch(dL, j, equalWindow); }) : -1;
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
