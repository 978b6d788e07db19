/*
 * Checks string lists with extra rules: unique lists that skip names they already hold, a
 * case-sensitive list that keeps order and duplicates, and helper functions that work on a plain
 * TStringList. The lists are filled through Add or AddStrings and compared through ToStringList.
 */
#include "World/Kyx.StringList.Helper.h"

#include <gtest/gtest.h>

using namespace kyx;

TEST(StringListHelper, UniqueListsIgnoreNamesTheyHold) {
  TUniqueStringList caseless(false);
  caseless.Add(QStringLiteral("Beta"));
  caseless.Add(QStringLiteral("alpha"));
  caseless.Add(QStringLiteral("BETA"));
  // The result is sorted, and the first spelling wins: BETA is skipped and Beta stays as it was
  // added.
  EXPECT_EQ(caseless.ToStringList(), (QStringList{"alpha", "Beta"}));
  EXPECT_TRUE(caseless.Contains(QStringLiteral("ALPHA")));

  TUniqueStringList exact(true);
  exact.Add(QStringLiteral("Beta"));
  exact.Add(QStringLiteral("beta"));
  exact.Add(QStringLiteral("Beta"));
  EXPECT_EQ(exact.Count(), 2);
  EXPECT_FALSE(exact.Contains(QStringLiteral("BETA")));
}

TEST(StringListHelper, CaseSensitiveListKeepsOrderAndDuplicates) {
  TCaseSensitiveStrList l;
  l.Add(QStringLiteral("b"));
  l.Add(QStringLiteral("a"));
  l.Add(QStringLiteral("b"));
  l.Add(QStringLiteral("B"));
  EXPECT_EQ(l.ToStringList(), (QStringList{"b", "a", "b", "B"}));
  l.Remove(QStringLiteral("B"));
  EXPECT_EQ(l.ToStringList(), (QStringList{"b", "a", "b"}));
  l.Remove(QStringLiteral("b"));  // the first one only
  EXPECT_EQ(l.ToStringList(), (QStringList{"a", "b"}));
  l.Remove(QStringLiteral("zzz"));
  EXPECT_EQ(l.Count(), 2);
}

TEST(StringListHelper, RemoveListsOnAnyStringList) {
  TStringList l;
  l.AddStrings(QStringList{"x", "Y", "z", "y"});
  TStringList remove;
  remove.AddStrings(QStringList{"y", "nothing", "X"});
  TStringListHelper::Remove(l, remove);
  // Matching ignores case, and each name removes one entry: y takes out Y, the first match, so the
  // later y stays. X removes x, and a name that is not in the list has no effect.
  EXPECT_EQ(l.ToStringList(), (QStringList{"z", "y"}));
  EXPECT_TRUE(TStringListHelper::Contains(l, QStringLiteral("Z")));
  TStringListHelper::Remove(l, l);  // a list can empty itself
  EXPECT_EQ(l.Count(), 0);
}
