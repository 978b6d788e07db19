// The message server against the stand-in IDE: messages per non-blank line in the group "Kyx",
// showing the message view only once an editor window exists during the first minute, with at
// most one retry timer that dies with the server.
#include "ToolsApi/KyxD7MsgSrv.h"

#include "ToolsApi/OTAUtilsTestSupport.h"
#include "World/Timers.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

using namespace kyx;
using namespace kyx::ota;
using kyx::test::OpenFixture;

// The tests move two separate clocks by hand: FNow, the date and time the server is given, and
// FTicks, the milliseconds the timer pool reads. Moving one leaves the other alone, so a test can
// pass the first minute without firing a timer, or fire a timer within that minute.
class MessageServerTest : public kyx::test::OTAUtilsTest {
 protected:
  // Both clocks are in place before the timers and the server start, so the server's first minute
  // is counted from 10:00:00 on FNow and not from the real time.
  void SetUp() override {
    OTAUtilsTest::SetUp();
    FNow = QDateTime(QDate(2026, 5, 4), QTime(10, 0));
    SetMessageServerClock([this] { return FNow; });
    SetTickCountSource([this] { return FTicks; });
    InitializeTimers();
    KyxD7MsgSrvStartUp();
  }
  // The server goes before the timer pool, because a retry timer of its may still be waiting
  // there. The clock functions capture this fixture, so they are replaced by empty ones before it
  // is destroyed.
  void TearDown() override {
    KyxMsgSrvShutDown();
    FinalizeTimers();
    SetTickCountSource({});
    SetMessageServerClock({});
    OTAUtilsTest::TearDown();
  }

  // The cast is unchecked and holds only between the start-up in SetUp and KyxMsgSrvShutDown.
  // After that KyxMessageServer() still returns an object, but a silent default.
  TKyxD7MessageServer& Server() { return *static_cast<TKyxD7MessageServer*>(KyxMessageServer()); }
  // Moves the pool's clock on by Ms and lets the pool tick.
  void Advance(std::uint32_t Ms) {
    FTicks += Ms;
    TimerPool()->Tick();
  }
  // Joins all six fields so that one comparison checks them together. The three strings go in
  // through a single arg call, which does not look for markers in the text it has just inserted.
  QString Row(const kyx::ota::host::TToolMessage& M) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6").arg(M.FileName, M.Text, M.Prefix).arg(M.Line).arg(M.Column).arg(M.Group);
  }
  std::int32_t GroupCount() { return Supports<IOTAMessageServices>(Host.Services())->GroupCount(); }

  QDateTime FNow;
  std::uint32_t FTicks = 1000;
};

TEST_F(MessageServerTest, EachNonBlankLineIsOneToolMessageOfTheGroupKyx) {
  Server().AddMessage(QStringLiteral("/p/U.pas"), QStringLiteral("a\r\n \r\nb"), 7, 3);
  // A lone \n and a lone \r each end a line as \r\n does, so this call gives three messages. With
  // the two above and none from the blank and null texts below, that makes five.
  Server().AddMessage(QStringLiteral("c\nd\re"));
  Server().AddMessage(QStringLiteral(" \t\r\n"));
  Server().AddMessage(QString());
  const auto Rows = Host.Messages();
  ASSERT_EQ(Rows.size(), 5u);
  EXPECT_EQ(Row(Rows[0]), QStringLiteral("/p/U.pas|a|Kyx|7|3|Kyx"));
  EXPECT_EQ(Row(Rows[1]), QStringLiteral("/p/U.pas|b|Kyx|7|3|Kyx"));
  EXPECT_EQ(Row(Rows[2]), QStringLiteral("|c|Kyx|0|0|Kyx"));
  EXPECT_EQ(Row(Rows[4]), QStringLiteral("|e|Kyx|0|0|Kyx"));
  EXPECT_EQ(GroupCount(), 1);
  EXPECT_TRUE(Host.ShownMessageGroups().isEmpty()) << "adding shows nothing";
}

TEST_F(MessageServerTest, FormattedMessagesFillTheirArgumentsOnce) {
  // The first argument is itself "%d". If the filled text were scanned again, it would be taken
  // for a placeholder; the expected row keeps it as it is.
  Server().AddMessageFmt(u"%s added to %s", {QStringLiteral("%d"), QStringLiteral("uses")});
  Server().AddMessageFmt(u"line %d", {4}, 4, 2, QStringLiteral("/p/A.pas"));
  const auto Rows = Host.Messages();
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(Row(Rows[0]), QStringLiteral("|%d added to uses|Kyx|0|0|Kyx"));
  EXPECT_EQ(Row(Rows[1]), QStringLiteral("/p/A.pas|line 4|Kyx|4|2|Kyx"));
}

TEST_F(MessageServerTest, AnExistingGroupOfAnotherCaseIsReused) {
  // The group is made on the host directly, before the server has needed one, so the server has to
  // find it by a comparison that ignores case. The message then carries the existing spelling.
  Supports<IOTAMessageServices>(Host.Services())->AddMessageGroup(QStringLiteral("kyx"));
  Server().AddMessage(QStringLiteral("x"));
  EXPECT_EQ(GroupCount(), 1);
  ASSERT_EQ(Host.Messages().size(), 1u);
  EXPECT_EQ(Host.Messages()[0].Group, QStringLiteral("kyx"));
  EXPECT_EQ(TKyxD7MessageServer::GetMsgGroup()->Name(), QStringLiteral("kyx"));
}

TEST_F(MessageServerTest, WithoutMessageServicesNothingIsAddedOrShown) {
  Host.SetServiceEnabled(IOTAMessageServices::IID, false);
  // Two minutes on, the time rule no longer holds the view back, so the missing services are the
  // only reason that nothing is shown.
  FNow = FNow.addSecs(120);
  Server().AddMessage(QStringLiteral("x"));
  Server().ShowMessages();
  EXPECT_EQ(TKyxD7MessageServer::GetMsgGroup(), nullptr);
  Host.SetServiceEnabled(IOTAMessageServices::IID, true);
  EXPECT_TRUE(Host.Messages().empty());
  EXPECT_TRUE(Host.ShownMessageGroups().isEmpty());
}

TEST_F(MessageServerTest, WithoutAGroupNothingIsShown) {
  // With an editor window open, only the missing group stops the view. No retry is set up for that
  // case either.
  OpenFixture(Host, QStringLiteral("/p/U.pas"), QStringLiteral("unit U;"));
  Server().ShowMessages();
  EXPECT_TRUE(Host.ShownMessageGroups().isEmpty());
  EXPECT_EQ(Server().RetryTimer(), nullptr);
}

TEST_F(MessageServerTest, AnEditorWindowShowsTheViewAtOnce) {
  OpenFixture(Host, QStringLiteral("/p/U.pas"), QStringLiteral("unit U;"));
  Server().AddMessage(QStringLiteral("x"));
  Server().ShowMessages();
  EXPECT_EQ(Host.ShownMessageGroups(), QStringList({QStringLiteral("Kyx")}));
  EXPECT_EQ(Server().RetryTimer(), nullptr);
}

TEST_F(MessageServerTest, DuringTheFirstMinuteWithoutAnEditorWindowOneRetryTimerWaits) {
  Server().AddMessage(QStringLiteral("x"));
  Server().ShowMessages();
  EXPECT_TRUE(Host.ShownMessageGroups().isEmpty());
  ASSERT_NE(Server().RetryTimer(), nullptr);
  EXPECT_TRUE(Server().RetryWaiting());
  EXPECT_EQ(Server().RetryTimer()->Interval(), 2500);
  EXPECT_EQ(TimerPool()->Count(), 1);

  // Three more calls while it waits: still one timer.
  const TOneShotTimer* Timer = Server().RetryTimer();
  for (int I = 0; I < 3; ++I) Server().ShowMessages();
  // Comparing the pointer shows that the waiting timer is kept; the count alone would also be 1 if
  // each call replaced it.
  EXPECT_EQ(Server().RetryTimer(), Timer);
  EXPECT_EQ(TimerPool()->Count(), 1);
  EXPECT_TRUE(Host.ShownMessageGroups().isEmpty());

  // A tick without an editor window waits again; a tick with one shows the view once.
  Server().CheckMsgWindowTimerTick();
  EXPECT_TRUE(Host.ShownMessageGroups().isEmpty());
  EXPECT_TRUE(Server().RetryWaiting());
  OpenFixture(Host, QStringLiteral("/p/U.pas"), QStringLiteral("unit U;"));
  Server().CheckMsgWindowTimerTick();
  EXPECT_EQ(Host.ShownMessageGroups(), QStringList({QStringLiteral("Kyx")}));
  EXPECT_FALSE(Server().RetryWaiting());
  Server().CheckMsgWindowTimerTick();
  // The host's list gets one entry for each showing, even of the same group, so its size counts
  // the showings.
  EXPECT_EQ(Host.ShownMessageGroups().size(), 2) << "each tick shows when it can; nothing waits after it";
  EXPECT_FALSE(Server().RetryWaiting());
}

TEST_F(MessageServerTest, ThePoolFiresTheRetryAfterTwoAndAHalfSeconds) {
  Server().AddMessage(QStringLiteral("x"));
  Server().ShowMessages();
  // The window opens only after ShowMessages has found none, so the view has to come from the
  // retry. At 2400 ms it is not yet due; at 2600 ms the 2500 ms interval has passed.
  OpenFixture(Host, QStringLiteral("/p/U.pas"), QStringLiteral("unit U;"));
  Advance(2400);
  EXPECT_TRUE(Host.ShownMessageGroups().isEmpty());
  Advance(200);
  EXPECT_EQ(Host.ShownMessageGroups(), QStringList({QStringLiteral("Kyx")}));
  // Long enough for two more intervals, so a repeating timer would show the view again.
  Advance(5000);
  EXPECT_EQ(Host.ShownMessageGroups().size(), 1) << "the retry fired once";
}

TEST_F(MessageServerTest, AfterTheFirstMinuteTheViewIsShownWithoutAWindow) {
  Server().AddMessage(QStringLiteral("x"));
  FNow = FNow.addSecs(60);
  Server().ShowMessages();
  EXPECT_TRUE(Host.ShownMessageGroups().isEmpty()) << "exactly one minute is not more than one";
  // At 60.000 seconds the server still waits; at 60.001 it shows the view with no window open. The
  // tick is called directly because moving FNow does not move the pool's clock.
  FNow = FNow.addMSecs(1);
  Server().CheckMsgWindowTimerTick();
  EXPECT_EQ(Host.ShownMessageGroups(), QStringList({QStringLiteral("Kyx")}));
  EXPECT_FALSE(Server().RetryWaiting());
}

TEST_F(MessageServerTest, DestroyingTheServerWithAWaitingTimerLeavesNothingToRun) {
  Server().AddMessage(QStringLiteral("x"));
  Server().ShowMessages();
  ASSERT_TRUE(Server().RetryWaiting());
  KyxMsgSrvShutDown();
  // Opened after the shutdown, so that a retry which outlived the server would find a window, show
  // the view and be noticed. Each advance of 3000 ms is longer than the retry interval.
  OpenFixture(Host, QStringLiteral("/p/U.pas"), QStringLiteral("unit U;"));
  Advance(3000);
  Advance(3000);
  QElapsedTimer Pump;
  // Runs the Qt event loop for a tenth of a second, so that anything queued there gets its chance
  // to run before the checks.
  Pump.start();
  while (Pump.elapsed() < 100) QCoreApplication::processEvents();
  EXPECT_TRUE(Host.ShownMessageGroups().isEmpty());
  EXPECT_EQ(TimerPool()->Count(), 0);
}

TEST_F(MessageServerTest, TestMessagesNameTheActiveUnit) {
  OpenFixture(Host, QStringLiteral("/p/Active.pas"), QStringLiteral("unit Active;"));
  Server().EmitTestMessages();
  const auto Rows = Host.Messages();
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(Row(Rows[0]), QStringLiteral("|Simple message|Kyx|0|0|Kyx"));
  // The position 500, 1 is fixed and does not depend on the unit, which here has a single line.
  EXPECT_EQ(Row(Rows[1]), QStringLiteral("/p/Active.pas|Line message|Kyx|500|1|Kyx"));
  EXPECT_EQ(Host.ShownMessageGroups(), QStringList({QStringLiteral("Kyx")}));
}

// Runs without the fixture, so no test host is set up. The shutdown at the start makes sure no
// server from elsewhere is in place, and callers still get an object they can use without a null
// check.
TEST(MessageServerBaseTest, TheBaseServerAndTheSilentDefaultDoNothing) {
  KyxMsgSrvShutDown();
  TKyxMessageServer* Silent = KyxMessageServer();
  ASSERT_NE(Silent, nullptr);
  Silent->AddMessage(QStringLiteral("nothing"));
  Silent->ShowMessages();
  Silent->EmitTestMessages();
  EXPECT_EQ(KyxMessageServer(), Silent);
}

}  // namespace
