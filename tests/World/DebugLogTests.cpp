/*
 * Checks the path of a debug message from the category mask and the block switch to the installed
 * hook, the helpers that append text to a log file, and the application's exception handler, which
 * logs an exception and reports it through an error dialog message. Hook, mask and block switch
 * are shared by the whole process. The fixture therefore installs a collecting hook before each of
 * its tests and restores all three afterwards. Some tests replace that hook to make it throw, log
 * again or write to a file.
 */
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/Kyx.Messaging.h"
#include "World/LogStrms.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <mutex>
#include <thread>
#include <vector>

using namespace kyx;

namespace {

// Captures what the hook receives and restores the logging switches afterwards.
class DebugLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetDebugLogHook([this](const QString& Msg) { Received << Msg; });
  }
  void TearDown() override {
    // The hook of SetUp holds a pointer to this fixture and must be gone before the object is
    // destroyed.
    SetDebugLogHook({});
    DebugLogCategories = 0xFFFFFFFFu;
    BlockDebugOutput = false;
  }
  QStringList Received;
};

QByteArray Bom() { return QByteArray("\xEF\xBB\xBF"); }

}  // namespace

TEST_F(DebugLogTest, TheCategoryMaskAndTheBlockDecideWhatIsOutput) {
  // 12 is 8 + 4. Category 32 shares no bit with it and is dropped; 36 is 32 + 4, and the one
  // common bit is enough. Category 0 passes any mask but not the block switch. The result is true
  // even for a message that is held back.
  DebugLogCategories = 12;
  EXPECT_TRUE(OutputDebugStr(QStringLiteral("cache"), 32));
  EXPECT_TRUE(OutputDebugStr(QStringLiteral("expert"), 4));
  EXPECT_TRUE(OutputDebugStr(QStringLiteral("always"), 0));
  EXPECT_TRUE(OutputDebugStr(QStringLiteral("both"), 36));
  EXPECT_EQ(Received, (QStringList{"expert", "always", "both"}));
  BlockDebugOutput = true;
  EXPECT_TRUE(OutputDebugStr(QStringLiteral("blocked"), 0));
  EXPECT_TRUE(OutputDebugStr(QStringLiteral("blocked"), 4));
  EXPECT_EQ(Received.size(), 3);
}

TEST_F(DebugLogTest, FormattedMessagesFillInOnePass) {
  // Inserted text is not scanned again: the "%d%s" of the first argument stays as it is, and 3
  // goes to the placeholder of the original format.
  OutputDebugStrFmt(u"%s has %d lines", {QStringLiteral("%d%s"), 3}, 0);
  OutputDebugStrFmt(u"bad %d", {QStringLiteral("text")}, 0);  // no fit: the text as it is
  EXPECT_EQ(Received, (QStringList{"%d%s has 3 lines", "bad %d"}));
}

TEST_F(DebugLogTest, AFormattedMessageReachesTheHookInstalledWhenItIsSent) {
  // Each step installs or removes the hook, or changes a switch, then sends "step %d".
  enum TStep { Remove, Install, Mask, Block };
  struct TCase {
    TStep Step;
    uint32_t Category;
    bool Received;
  };
  // The rows build on each other, as hook, mask and block keep their state from row to row, so
  // their order matters. After Mask sets 8, category 4 is held back (4 & 8 is 0) while category 0
  // still passes, until Block stops that too.
  const TCase cases[] = {
      {Install, 0, true},  {Remove, 0, false}, {Remove, 4, false}, {Install, 4, true},
      {Mask, 4, false},    {Mask, 0, true},    {Block, 0, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    if (c.Step == Remove) SetDebugLogHook({});
    if (c.Step == Install) SetDebugLogHook([this](const QString& Msg) { Received << Msg; });
    if (c.Step == Mask) DebugLogCategories = 8;
    if (c.Step == Block) BlockDebugOutput = true;
    Received.clear();
    OutputDebugStrFmt(u"step %d", {static_cast<int>(i)}, c.Category);
    EXPECT_EQ(Received, c.Received ? QStringList{QStringLiteral("step %1").arg(i)} : QStringList()) << "step " << i;
  }
}

TEST_F(DebugLogTest, AFailingHookNeverReachesTheCaller) {
  int calls = 0;
  // One hook throws a library exception and the next a plain int, so catching only std::exception
  // would not be enough. The counter proves that both hooks really ran.
  SetDebugLogHook([&calls](const QString&) {
    ++calls;
    throw EFileStreamError(QStringLiteral("Cannot open file"));
  });
  EXPECT_NO_THROW(OutputDebugStr(QStringLiteral("one"), 0));
  SetDebugLogHook([&calls](const QString&) {
    ++calls;
    throw 42;
  });
  EXPECT_NO_THROW(OutputDebugStr(QStringLiteral("two"), 0));
  EXPECT_EQ(calls, 2);
}

TEST_F(DebugLogTest, AHookThatLogsDoesNotCallItself) {
  // Without a guard this hook would call itself endlessly. The inner message is dropped, not
  // delivered later, so only "outer" arrives.
  SetDebugLogHook([this](const QString& Msg) {
    Received << Msg;
    OutputDebugStr(QStringLiteral("from the hook"), 0);
  });
  OutputDebugStr(QStringLiteral("outer"), 0);
  EXPECT_EQ(Received, (QStringList{"outer"}));
  // An empty hook is the hook that does nothing.
  SetDebugLogHook({});
  EXPECT_TRUE(OutputDebugStr(QStringLiteral("nobody hears"), 0));
  EXPECT_EQ(Received.size(), 1);
}

TEST(LogStreamTest, TheFirstLineBringsTheMarkTheNextAreAppended) {
  kyx::test::TempDir dir;
  const QString file = dir.File(QStringLiteral("log.txt"));
  LogLineInFile(file, QStringLiteral("first \u00e9"));
  EXPECT_EQ(dir.Read(QStringLiteral("log.txt")), Bom() + QByteArray("first \xC3\xA9\r\n"));
  LogLineInFile(file, QStringLiteral("second"));
  LogInFile(file, QStringLiteral("no break"));
  EXPECT_EQ(dir.Read(QStringLiteral("log.txt")), Bom() + QByteArray("first \xC3\xA9\r\nsecond\r\nno break"));
  // An existing empty file gets the mark too.
  const QString empty = dir.Write(QStringLiteral("empty.txt"), QByteArray());
  LogInFile(empty, QStringLiteral("x"));
  EXPECT_EQ(dir.Read(QStringLiteral("empty.txt")), Bom() + "x");
}

TEST(LogStreamTest, AFileThatCannotBeOpenedRaisesNamingIt) {
  kyx::test::TempDir dir;
  // A file stands where the folder should be.
  const QString bad = dir.Write(QStringLiteral("blocker"), "x") + QStringLiteral("/log.txt");
  try {
    LogLineInFile(bad, QStringLiteral("x"));
    FAIL() << "no exception";
  } catch (const EFileStreamError& e) {
    EXPECT_TRUE(e.Message().contains(bad));
  }
}

TEST_F(DebugLogTest, LinesFromManyThreadsNeverMix) {
  kyx::test::TempDir dir;
  const QString file = dir.File(QStringLiteral("threads.txt"));
  // The hook is set before the threads start and stays until all have been joined, so the file
  // name it refers to outlives every call.
  SetDebugLogHook([&file](const QString& Msg) { LogLineInFile(file, Msg); });
  constexpr int threads = 8, perThread = 200;
  const QString filler(200, u'x');  // long lines make torn writes likely if they can happen
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([t, &filler] {
      for (int i = 0; i < perThread; ++i)
        OutputDebugStr(QStringLiteral("thread %1 message %2 %3").arg(t).arg(i).arg(filler), 0);
    });
  for (std::thread& w : workers) w.join();
  QByteArray bytes = dir.Read(QStringLiteral("threads.txt"));
  ASSERT_TRUE(bytes.startsWith(Bom()));
  // With the leading mark removed, any other mark in the file would mean that two threads both
  // took the file for empty.
  bytes.remove(0, 3);
  EXPECT_FALSE(bytes.contains(Bom()));
  const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), threads * perThread);
  // Holds the number expected next from each thread. Threads may interleave freely, but the
  // messages of a single thread must count up from 0 without a gap.
  std::vector<int> next(threads, 0);
  for (const QString& line : lines) {
    // A line such as "thread 3 message 17 xxx" gives five parts, with the thread at index 1, the
    // number at 3 and the filler at 4. This works because the filler has no blanks.
    const QStringList parts = line.split(u' ');
    ASSERT_EQ(parts.size(), 5) << line.toStdString();
    const int t = parts[1].toInt(), i = parts[3].toInt();
    ASSERT_TRUE(t >= 0 && t < threads);
    EXPECT_EQ(i, next[t]++);  // each thread's lines in its own order
    EXPECT_EQ(parts[4], filler);
  }
}

// --- the application's exception handler ---------------------------------------------

TEST_F(DebugLogTest, UnhandledExceptionsAreLoggedAndReportedExceptTheSilentAbort) {
  QStringList reported;
  const int id = TErrorDialogMessage::Subscribe([&reported](TObject*, TMessageBase& M) {
    reported << static_cast<TErrorDialogMessage&>(M).MessageText();
  });
  // A library exception is logged under its own class name, another standard exception as
  // "std::exception", and a thrown int as an unknown exception. EAbort leaves neither a log line
  // nor a dialog message.
  ApplicationHandleException(EConvertError(QStringLiteral("bad value")));
  ApplicationHandleException(EAbort());
  ApplicationHandleException(std::runtime_error("std"));
  try {
    throw 42;
  } catch (...) {
    // It takes the exception being handled at that moment, so it has to be called inside the catch
    // block.
    HandleCurrentException();
  }
  TErrorDialogMessage::Unsubscribe(id, true);
  EXPECT_EQ(Received, (QStringList{"Exception EConvertError: bad value", "Exception std::exception: std",
                                   "Exception Exception: Unknown exception"}));
  EXPECT_EQ(reported, (QStringList{"bad value", "std", "Unknown exception"}));
}

TEST_F(DebugLogTest, AnInstalledHandlerTakesOverAndNeverLetsAnythingThrough) {
  QStringList seen;
  // The installed handler replaces the usual logging and reporting, so "x" is not logged; only the
  // handler's own failure is. The previous handler is put back at the end because this one refers
  // to a local list and TearDown does not reset it.
  TExceptionEvent previous = SetApplicationExceptionHandler([&seen](const std::exception& E) {
    seen << ExceptionMessage(E);
    throw std::runtime_error("handler broke");
  });
  EXPECT_NO_THROW(ApplicationHandleException(EConvertError(QStringLiteral("x"))));
  EXPECT_EQ(seen, QStringList{"x"});
  EXPECT_EQ(Received, QStringList{"The exception handler raised std::exception: handler broke"});
  SetApplicationExceptionHandler(previous);
}
