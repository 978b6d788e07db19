/*
 * Checks how TEntityPathSplitter cuts a path at "::" and how a second split replaces the parts of
 * the first.
 */
#include "World/PathSplitters.h"

#include <gtest/gtest.h>

namespace kyx {
namespace {

QStringList Parts(const TEntityPathSplitter& S) {
  QStringList r;
  for (int i = 0; i < S.Count(); ++i) r << S.Path(i);
  return r;
}

TEST(PathSplitters, Split) {
  struct Case {
    const char* Path;
    QStringList Expected;
  };
  // An empty part is kept at the start and in the middle but dropped at the end. A single colon is
  // text, so "A:::B" is cut at its first two colons and leaves ":B".
  const Case cases[] = {
      {"TFoo::Bar::X", {"TFoo", "Bar", "X"}},
      {"TFoo", {"TFoo"}},
      {"A::::B", {"A", "", "B"}},
      {"A::B::", {"A", "B"}},
      {"::A", {"", "A"}},
      {"", {}},
      {"::", {""}},
      {"A:B", {"A:B"}},
      {"A:::B", {"A", ":B"}},
  };
  for (const Case& c : cases) {
    TEntityPathSplitter s(QString::fromLatin1(c.Path));
    EXPECT_EQ(Parts(s), c.Expected) << c.Path;
  }
}

TEST(PathSplitters, SplitAgainReplacesParts) {
  TEntityPathSplitter s(QStringLiteral("A::B::C"));
  s.SplitPath(QStringLiteral("X"));
  EXPECT_EQ(Parts(s), QStringList{"X"});
  // Index 1 held "B" before the second split.
  EXPECT_THROW(s.Path(1), EStringListError);
}

}  // namespace
}  // namespace kyx
