// The member sort finds each item's kind order once: it must put a list in the order that the
// member comparison, asked for every pair, gives it; and whether a list is in that order is
// what a sort of a copy would say.
#include "EditingTestSupport.h"

#include "Editing/DisplCache.h"
#include "Engine/PropLinks.h"
#include "Engine/SortingOpts.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

namespace kyx::test {
namespace {

QStringList SortedOrder(const TList& List) {
  QStringList result;
  for (int i = 0; i < List.Count(); ++i) {
    const auto* item = static_cast<TCodeItem*>(List.Get(i));
    result << QStringLiteral("%1@%2").arg(item->Name()).arg(item->LineNr());
  }
  return result;
}

class MemberSortKeysTest : public DelphiExplorerTest {
protected:
  void SetUp() override {
    DelphiExplorerTest::SetUp();
    InitializePropLinks();
    InitializeSortingOptions();
    Parse(ReadFixture(u"sorting/members.pas"_qs).Lines.join(u'\n'));
    Members = Find<TClassItem>(u"TMembers"_qs);
    ASSERT_NE(Members, nullptr);
    Members->AnalyzePropLinks();
  }
  void TearDown() override {
    FinalizeSortingOptions();
    FinalizePropLinks();
    DelphiExplorerTest::TearDown();
  }
  TClassItem* Members = nullptr;
};

TEST_F(MemberSortKeysTest, SortsAsTheComparisonOfEveryPairDoes) {
  std::vector<TCodeItem*> items;
  for (int i = 0; i < Members->ChildCount(); ++i)
    if (MemberKinds.Contains(Members->Children(i)->Kind())) items.push_back(Members->Children(i));
  // The implementations too: their kind order comes from their declarations.
  TCodeItemList impls;
  Members->CollectMethodImplementations(impls);
  for (TCodeItem* impl : impls) items.push_back(impl);
  ASSERT_GT(items.size(), 8u);
  const TDetailsSortOptions optionSets[] = {
      {}, {dsoAccessLast}, {dsoMsgHandlersLast, dsoGroupClassMembers}, {dsoAccessLast, dsoMsgHandlersLast, dsoGroupClassMembers}};
  QRandomGenerator random(20261226);
  for (int round = 0; round < 6; ++round) {
    // In line order, reversed, then shuffled.
    std::vector<TCodeItem*> start = items;
    if (round == 1) std::reverse(start.begin(), start.end());
    if (round > 1)
      for (size_t i = start.size(); i > 1; --i) std::swap(start[i - 1], start[random.bounded(static_cast<quint32>(i))]);
    for (TMemberOrder mode : {moName, moVisibility, moKind, moVisibilityKind, moKindVisibility})
      for (const TDetailsSortOptions& options : optionSets)
        for (bool defVisOverride : {false, true}) {
          TList sorted, expected;
          for (TCodeItem* item : start) {
            sorted.Add(item);
            expected.Add(item);
          }
          SortMemberList(sorted, mode, options, defVisOverride);
          expected.Sort(TMemberSortComparer(mode, options, defVisOverride));
          EXPECT_EQ(SortedOrder(sorted), SortedOrder(expected))
              << "round " << round << " mode " << int(mode) << " override " << defVisOverride;
          // Whether a list is in order: as the sort of a copy says, for the list as it came and
          // for the sorted one, and for the sorted one with two neighbours exchanged.
          TList exchanged = sorted;
          exchanged.Exchange(round % (exchanged.Count() - 1), round % (exchanged.Count() - 1) + 1);
          for (const TList* list : {&expected, &sorted, &exchanged}) {
            TList copy = *list;
            copy.Sort(TMemberSortComparer(mode, options, defVisOverride));
            bool same = true;
            for (int i = 0; i < copy.Count(); ++i) same = same && copy.Get(i) == list->Get(i);
            EXPECT_EQ(MemberListInOrder(*list, mode, options, defVisOverride), same)
                << "round " << round << " mode " << int(mode) << " override " << defVisOverride;
          }
          TList unsorted;
          for (TCodeItem* item : start) unsorted.Add(item);
          TList copy = unsorted;
          copy.Sort(TMemberSortComparer(mode, options, defVisOverride));
          bool same = true;
          for (int i = 0; i < copy.Count(); ++i) same = same && copy.Get(i) == unsorted.Get(i);
          EXPECT_EQ(MemberListInOrder(unsorted, mode, options, defVisOverride), same);
        }
  }
}

}  // namespace
}  // namespace kyx::test
