// The shipped tip about the splitter's button says what a click does now: only a click on the
// button's arrow closes the pane (a click on its grips drags the splitter).
#include "Controls/KvTips.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

TEST(ShutterTip, ShippedTipSaysThatTheArrowClosesThePane) {
  TTipsStore Store;
  Store.LoadFromResource(TTipsStore::KTipsResource);
  QStringList About;
  for (int I = 0; I < Store.Count(); ++I)
    if (Store.Tips(I)->Tip().contains(QStringLiteral("splitter"), Qt::CaseInsensitive)) About << Store.Tips(I)->Tip();
  ASSERT_EQ(About.size(), 1) << About.join(u'\n').toStdString();
  EXPECT_TRUE(About.front().contains(QStringLiteral("Click the arrow"))) << About.front().toStdString();
  EXPECT_FALSE(About.front().contains(QStringLiteral("Click the button"))) << About.front().toStdString();
}

}  // namespace
}  // namespace kyx::test
