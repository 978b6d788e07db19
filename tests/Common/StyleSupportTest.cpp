// The style facade: which style is current, the style-change broadcast and its subscriptions,
// the theming messages, colours.
#include "Common/Kyx.StyleSupport.h"

#include <gtest/gtest.h>

#include <QObject>

namespace kyx {
namespace {

// Counts the messages of one class while it lives.
template <typename TMsg>
class TMessageCounter {
public:
  // The callback captures this, so the counter has to stay at its address for as long as it is
  // subscribed. The cast relies on the subscription being made for exactly TMsg. LastValue keeps
  // the payload of the latest message and overwrites earlier ones.
  TMessageCounter() {
    FId = TMessageManager::DefaultManager().SubscribeToMessage(typeid(TMsg), [this](TObject*, TMessageBase& M) {
      ++Count;
      LastValue = static_cast<TMsg&>(M).Value();
    });
  }
  // Without this, the next message would call into a destroyed counter, as the default manager
  // outlives the test.
  ~TMessageCounter() { TMessageManager::DefaultManager().Unsubscribe(typeid(TMsg), FId); }
  int Count = 0;
  typename TMsg::TValueType LastValue{};

private:
  int FId = 0;
};

// The style change is counted without looking at the message, so this version needs neither the
// TValueType nor the Value() that the general template uses.
template <>
class TMessageCounter<TStyleChangeMessage> {
public:
  TMessageCounter() {
    FId = TMessageManager::DefaultManager().SubscribeToMessage(typeid(TStyleChangeMessage),
                                                                [this](TObject*, TMessageBase&) { ++Count; });
  }
  ~TMessageCounter() { TMessageManager::DefaultManager().Unsubscribe(typeid(TStyleChangeMessage), FId); }
  int Count = 0;

private:
  int FId = 0;
};

class StyleSupportTest : public ::testing::Test {
protected:
  // Every test starts and ends with no style set.
  void SetUp() override { TKyxStyle::SetCurrentStyle(nullptr); }
  void TearDown() override { TKyxStyle::SetCurrentStyle(nullptr); }
};

// The first check has to come before GetCurrentStyle, because that query fills in the system style
// and ends the state in which no style is set.
TEST_F(StyleSupportTest, IsIDEStyleOnlyUnderAnOutsideStyle) {
  EXPECT_FALSE(TKyxStyle::IsIDEStyle()) << "no style set yet";
  EXPECT_EQ(TKyxStyle::GetCurrentStyle(), StyleServices()) << "the first query takes the system style";
  EXPECT_FALSE(TKyxStyle::IsIDEStyle()) << "after the first query";
  TKyxStyle::SetCurrentStyle(IDEStyleServices());
  EXPECT_TRUE(TKyxStyle::IsIDEStyle());
  EXPECT_TRUE(TKyxStyle::IsStyled());
  EXPECT_TRUE(TKyxStyle::IsCustomStyleActive());
  TKyxStyle::SetCurrentStyle(StyleServices());
  EXPECT_FALSE(TKyxStyle::IsIDEStyle()) << "the system style set explicitly";
  EXPECT_FALSE(TKyxStyle::IsStyled());
  EXPECT_FALSE(TKyxStyle::IsCustomStyleActive());
}

// The counter subscribes after SetUp has reset the style, so that reset isn't counted. Going from
// no style to the IDE style is the first change, repeating it adds nothing, and the system style
// is the second.
TEST_F(StyleSupportTest, OnlyARealChangeSendsTheStyleChange) {
  TMessageCounter<TStyleChangeMessage> changes;
  TKyxStyle::SetCurrentStyle(IDEStyleServices());
  TKyxStyle::SetCurrentStyle(IDEStyleServices());
  EXPECT_EQ(changes.Count, 1) << "the same style twice";
  TKyxStyle::SetCurrentStyle(StyleServices());
  EXPECT_EQ(changes.Count, 2);
  TKyxStyle::StyleChanged();
  EXPECT_EQ(changes.Count, 3) << "StyleChanged always sends";
}

TEST_F(StyleSupportTest, SubscriptionLastsWhileHeld) {
  int calls = 0;
  // The token is reference counted: dropping one of two references changes nothing, and the
  // listener goes with the last one. The calls run from 1 to 2 while a reference exists and then
  // stay at 2 through two more broadcasts.
  TStyleSubscription token = TKyxStyle::Subscribe([&calls] { ++calls; });
  TStyleSubscription copy = token;
  TKyxStyle::SetCurrentStyle(IDEStyleServices());
  EXPECT_EQ(calls, 1) << "delivered at once, inside the call";
  token.reset();
  TKyxStyle::SetCurrentStyle(StyleServices());
  EXPECT_EQ(calls, 2) << "a second reference keeps the subscription";
  copy.reset();
  TKyxStyle::SetCurrentStyle(IDEStyleServices());
  TKyxStyle::StyleChanged();
  EXPECT_EQ(calls, 2) << "the dropped token hears nothing more";
  // Checks the manager itself, since a listener that stayed registered but did nothing would also
  // leave the count at 2.
  EXPECT_EQ(TMessageManager::DefaultManager().ListenerCount(typeid(TStyleChangeMessage)), 0);
}

TEST_F(StyleSupportTest, SubscribersMayDropTheirTokenWhileCalled) {
  int calls = 0;
  TStyleSubscription token;
  // The token is captured by reference because it is assigned only after Subscribe returns.
  // Resetting it inside the callback removes the listener while the broadcast is still running,
  // which the manager has to bear; the second broadcast then finds no listener.
  token = TKyxStyle::Subscribe([&] {
    ++calls;
    token.reset();
  });
  TKyxStyle::StyleChanged();
  TKyxStyle::StyleChanged();
  EXPECT_EQ(calls, 1);
}

// Each counter hears its own message class, so one call to ApplyTheme and one to RegisterFormClass
// give a count of 1 each, and the payload is the very pointer that was passed in.
TEST_F(StyleSupportTest, ThemingMessagesCarryTheirPayload) {
  TMessageCounter<TApplyThemeMessage> applied;
  TMessageCounter<TRegisterFormMessage> registered;
  QObject component;
  TKyxStyle::ApplyTheme(&component);
  TKyxStyle::RegisterFormClass(&QObject::staticMetaObject);
  EXPECT_EQ(applied.Count, 1);
  EXPECT_EQ(applied.LastValue, &component);
  EXPECT_EQ(registered.Count, 1);
  EXPECT_EQ(registered.LastValue, &QObject::staticMetaObject);
  // Without a receiver nothing happens.
  TKyxStyle::ApplyTheme(nullptr);
}

TEST_F(StyleSupportTest, MapSystemColorFollowsAnEnabledStyleOnly) {
  const struct {
    TColor Color;
  } cases[] = {{clBtnFace}, {clWindow}, {clHighlight}, {RGB(1, 2, 3)}, {clNone}};
  // The table mixes system colours with a plain RGB value and clNone, so that values which are no
  // system colours go through both paths as well.
  for (const auto& c : cases) {
    TKyxStyle::SetCurrentStyle(StyleServices());
    EXPECT_EQ(TKyxStyle::MapSystemColor(c.Color), c.Color) << "unchanged under the system style";
    TKyxStyle::SetCurrentStyle(IDEStyleServices());
    EXPECT_EQ(TKyxStyle::MapSystemColor(c.Color), IDEStyleServices()->GetSystemColor(c.Color));
  }
  TKyxStyle::SetCurrentStyle(IDEStyleServices());
  // Needed beside the loop, whose comparison would also hold if the style returned each colour
  // unchanged.
  EXPECT_NE(TKyxStyle::MapSystemColor(clBtnFace), clBtnFace) << "a system colour becomes the style's value";
  EXPECT_EQ(TKyxStyle::GetStyleColor(scWindow), IDEStyleServices()->GetStyleColor(scWindow));
  EXPECT_EQ(TKyxStyle::GetStyleFontColor(sfWindowTextNormal), IDEStyleServices()->GetStyleFontColor(sfWindowTextNormal));
  EXPECT_EQ(KyxStyleServices(nullptr), IDEStyleServices());
}

}  // namespace
}  // namespace kyx
