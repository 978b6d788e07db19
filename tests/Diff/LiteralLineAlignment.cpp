/*
 * Walks two line lists forward in one pass and builds both outputs row by row, so they end with
 * equal length. Each turn of the loop takes the first rule that fits: equal pair, insertion,
 * deletion or changed pair. Each rule moves at least one index forward, which ends the walk. The
 * walk compares lines through RunsMatch, which keeps the count handed back with the outputs.
 */
#include "Diff/LiteralLineAlignment.h"

#include "Platform/Rtl/SysUtils.h"

namespace kyx::test {

bool LinesCompareEqual(const TStringsDifferenceSettings& Settings, QString A, QString B) {
  if (Settings.IgnoreTrailBlanks) {
    A = TrimRight(A);
    B = TrimRight(B);
  }
  if (Settings.IgnoreLeadBlanks) {
    A = TrimLeft(A);
    B = TrimLeft(B);
  }
  return Settings.IgnoreCase ? SameText(A, B) : A == B;
}

namespace {

struct TWalk {
  const TStringsDifferenceSettings& S;
  const QStringList& L;
  const QStringList& R;
  TAlignment Out;

  bool RunsMatch(int i, int j, int n) {
    // A run that would pass either end fails before a comparison is counted. The subtraction keeps
    // an n of INT_MAX from overflowing, as i + n could.
    if (L.size() - i < n || R.size() - j < n) return false;
    for (int k = 0; k < n; ++k) {
      ++Out.Comparisons;
      if (!LinesCompareEqual(S, L[i + k], R[j + k])) return false;
    }
    return true;
  }

  void Emit(const QString& LeftText, TDiffLineKind LeftKind, const QString& RightText, TDiffLineKind RightKind) {
    Out.Left.push_back({LeftText, LeftKind});
    Out.Right.push_back({RightText, RightKind});
  }

  void Run() {
    int i = 0, j = 0;
    while (i < L.size() && j < R.size()) {
      // 1. the current lines are equal
      if (RunsMatch(i, j, 1)) {
        Emit(L[i], lkEqual, R[j], lkEqual);
        ++i;
        ++j;
        continue;
      }
      // 2. looking ahead on the right
      int found = -1;
      for (int d = j + 1; d <= j + S.ResyncWindow; ++d)
        if (RunsMatch(i, d, S.EqualWindow)) {
          found = d;
          break;
        }
      if (found >= 0) {
        for (int k = j; k < found; ++k) Emit(QString(), lkFiller, R[k], lkInserted);
        // The run at i and found has just matched, so the next turn takes that pair as equal and
        // counts its comparison again.
        j = found;
        continue;
      }
      // 3. looking ahead on the left
      for (int d = i + 1; d <= i + S.ResyncWindow; ++d)
        if (RunsMatch(d, j, S.EqualWindow)) {
          found = d;
          break;
        }
      if (found >= 0) {
        for (int k = i; k < found; ++k) Emit(L[k], lkDeleted, QString(), lkFiller);
        i = found;
        continue;
      }
      // 4. a changed pair
      Emit(L[i], lkChanged, R[j], lkChanged);
      ++i;
      ++j;
    }
    // At least one side is used up here, so at most one tail remains; with both used up the else
    // loop does nothing.
    if (i < L.size())
      for (; i < L.size(); ++i) Emit(L[i], lkDeleted, QString(), lkFiller);
    else
      for (; j < R.size(); ++j) Emit(QString(), lkFiller, R[j], lkInserted);
  }
};

}  // namespace

TAlignment AlignLiterally(const TStringsDifferenceSettings& Settings, const QStringList& Left,
                                 const QStringList& Right) {
  TWalk walk{Settings, Left, Right, {}};
  walk.Run();
  return walk.Out;
}

}  // namespace kyx::test
