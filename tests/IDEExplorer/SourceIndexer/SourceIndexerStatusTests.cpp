// The scan status: every transition, the automatic start with its countdown, and the worker
// thread's hand-over, abort, failure and destruction.
#include "IndexerTestSupport.h"
#include "support/TempDir.h"

#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "World/Timers.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <stdexcept>

namespace kyx {
namespace {

using test::TempDir;
using test::TInstalledServices;
using test::TScriptedIndexerServices;
using test::WaitForScanEnd;

class SourceIndexerStatus : public ::testing::Test {
protected:
  void SetUp() override {
    Host = std::make_shared<TScriptedIndexerServices>();
    Install = std::make_unique<TInstalledServices>(Host);
    Dir.Write("a.pas", "Alpha Beta\n");
    Dir.Write("b.pas", "Beta Gamma\n");
    Engine = std::make_unique<TSourceIndexerEngine>();
    Engine->ScanOptions().SetSearchPath(Dir.Path());
    Engine->DebuggerPresent = [this] { return Debugger; };
    Engine->OnStatusChange = [this](TScanStatus Status) { Statuses.push_back(Status); };
    Engine->OnMessage = [this](const QString& Text) { Messages.append(Text); };
    // The timer pool ticks on a clock of the test's own.
    SetTickCountSource([this] { return Now; });
  }
  void TearDown() override {
    Engine.reset();
    Install.reset();
    SetTickCountSource({});
  }

  // One pass of the timer pool after a second has gone by.
  void Second() {
    Now += 1001;
    TimerPool()->Tick();
  }
  void StartCountdown(int Delay) {
    Engine->ScanOptions().SetAutoScan(true);
    Engine->ScanOptions().SetScanDelay(Delay);
    Engine->WakeUp();
    ASSERT_EQ(Engine->ScanStatus(), ssAutoScanCountdown);
  }

  TempDir Dir;
  std::shared_ptr<TScriptedIndexerServices> Host;
  std::unique_ptr<TInstalledServices> Install;
  std::unique_ptr<TSourceIndexerEngine> Engine;
  std::vector<TScanStatus> Statuses;
  QStringList Messages;
  bool Debugger = false;
  uint32_t Now = 5000;
};

TEST_F(SourceIndexerStatus, RefreshScanReadyRefreshAgain) {
  EXPECT_EQ(Engine->ScanStatus(), ssEmpty);
  Engine->Refresh();
  EXPECT_EQ(Engine->ScanStatus(), ssScanning);
  EXPECT_TRUE(Engine->Refreshing());
  // A second refresh while a scan runs does nothing.
  Engine->Refresh();
  ASSERT_TRUE(WaitForScanEnd(*Engine));
  EXPECT_EQ(Engine->ScanStatus(), ssReady);
  EXPECT_EQ(Engine->Index().FileCount(), 2);
  Engine->Refresh();
  ASSERT_TRUE(WaitForScanEnd(*Engine));
  EXPECT_EQ(Statuses, (std::vector<TScanStatus>{ssScanning, ssReady, ssScanning, ssReady}));
}

TEST_F(SourceIndexerStatus, AbortDuringScanThenRefreshFromAborted) {
  std::atomic<bool> release{false};
  std::atomic<bool> entered{false};
  Host->BeforeRead = [&](const QString&) {
    entered = true;
    while (!release) QThread::msleep(1);
  };
  Engine->Refresh();
  while (!entered) QThread::msleep(1);
  // The index belongs to the worker: a query during the scan answers at once with nothing.
  EXPECT_TRUE(Engine->Search("Beta", iimExact).empty());
  EXPECT_EQ(Engine->Index().FileCount(), 0);
  Engine->Abort();
  EXPECT_EQ(Engine->ScanStatus(), ssAborting);
  release = true;
  ASSERT_TRUE(WaitForScanEnd(*Engine));
  EXPECT_EQ(Engine->ScanStatus(), ssAborted);
  // The partial index: the file being read when the abort came is complete, no other began.
  EXPECT_EQ(Engine->Index().FileCount(), 1);
  Host->BeforeRead = nullptr;
  Engine->Refresh();
  ASSERT_TRUE(WaitForScanEnd(*Engine));
  EXPECT_EQ(Statuses, (std::vector<TScanStatus>{ssScanning, ssAborting, ssAborted, ssScanning, ssReady}));
  EXPECT_EQ(Engine->Search("Beta", iimExact).size(), 2u);
}

TEST_F(SourceIndexerStatus, AbortedScanKeepsTheFilesReadAndAnswersQueries) {
  // The abort comes while the second file is read: the first one's words make the index.
  std::atomic<int> reads{0};
  std::atomic<bool> release{false};
  Host->BeforeRead = [&](const QString&) {
    if (++reads == 2)
      while (!release) QThread::msleep(1);
  };
  Engine->Refresh();
  while (reads < 2) QThread::msleep(1);
  Engine->Abort();
  release = true;
  ASSERT_TRUE(WaitForScanEnd(*Engine));
  EXPECT_EQ(Engine->ScanStatus(), ssAborted);
  // Both files hold Beta; one of them has its words in the index.
  for (const auto& [text, mode] : std::vector<std::pair<QString, TIdentifierMatchMode>>{
           {"b", iimStartsWidth}, {"Beta", iimExact}, {"et", iimContains}, {"TA", iimEndsWith}})
    EXPECT_EQ(Engine->Search(text, mode).size(), 1u) << text.toStdString();
}

TEST_F(SourceIndexerStatus, AbortDuringCountingIndexesNothing) {
  // Enough folders that the counting pass is still running when the abort comes at once.
  for (int i = 0; i < 300; ++i)
    for (int j = 0; j < 10; ++j) Dir.Write(QStringLiteral("d%1/f%2.pas").arg(i).arg(j), "x\n");
  std::atomic<int> reads{0};
  Host->BeforeRead = [&](const QString&) { ++reads; };
  Engine->Refresh();
  Engine->Abort();
  ASSERT_TRUE(WaitForScanEnd(*Engine));
  EXPECT_EQ(Engine->ScanStatus(), ssAborted);
  EXPECT_EQ(Engine->Index().FileCount(), 0);
  EXPECT_EQ(reads.load(), 0);
}

TEST_F(SourceIndexerStatus, AbortInsideALargeFileStopsItsIndexing) {
  // A file of 200,000 distinct words; the abort comes while the host reads it. The worker must
  // notice it inside the file: at most a tenth of the file's words may be indexed.
  constexpr int BigWords = 200000;
  QByteArray big;
  for (int i = 0; i < BigWords; ++i) big += QStringLiteral("w%1;\n").arg(i, 6, 10, QChar(u'0')).toLatin1();
  Dir.Write("big.pas", big);
  for (const TSourceLanguageKind language : {lanUndefined, lanPascal}) {
    SCOPED_TRACE(language == lanPascal ? "Pascal" : "plain text");
    Engine->ScanOptions().SetLanguageMode(language);
    std::atomic<bool> entered{false};
    Host->BeforeRead = [&](const QString& FileName) {
      if (!FileName.endsWith("big.pas")) return;
      entered = true;
      while (!QThread::currentThread()->isInterruptionRequested()) QThread::msleep(1);
    };
    Engine->Refresh();
    while (!entered) QThread::msleep(1);
    Engine->Abort();
    ASSERT_TRUE(WaitForScanEnd(*Engine));
    EXPECT_EQ(Engine->ScanStatus(), ssAborted);
    int at = -1;
    EXPECT_FALSE(Engine->Index().Find(u"w199999", at));
    EXPECT_LT(Engine->Index().MatchingWords(u"w", iimStartsWidth).size(), size_t(BigWords / 10));
  }
}

TEST_F(SourceIndexerStatus, AbortWithoutScanStopsCountdownOnly) {
  Engine->Abort();
  EXPECT_EQ(Engine->ScanStatus(), ssEmpty);
  StartCountdown(3);
  Second();
  EXPECT_EQ(Engine->MessageText(), "Starting auto scan in 2 seconds");
  Engine->Abort();
  EXPECT_EQ(Engine->ScanStatus(), ssEmpty);
  EXPECT_EQ(Engine->MessageText(), "");
  EXPECT_EQ(Engine->AutoStartCountDown(), 0);
  // The timer is stopped: more seconds start nothing.
  Second();
  Second();
  Second();
  EXPECT_EQ(Engine->ScanStatus(), ssEmpty);
  EXPECT_FALSE(Engine->Refreshing());
}

TEST_F(SourceIndexerStatus, CountdownOfThreeSecondsThenScan) {
  StartCountdown(3);
  EXPECT_EQ(Engine->AutoStartCountDown(), 3000);
  Second();
  EXPECT_EQ(Engine->MessageText(), "Starting auto scan in 2 seconds");
  EXPECT_EQ(Engine->ScanStatus(), ssAutoScanCountdown);
  Second();
  EXPECT_EQ(Engine->MessageText(), "Starting auto scan in 1 seconds");
  Second();
  EXPECT_EQ(Engine->ScanStatus(), ssScanning);
  ASSERT_TRUE(WaitForScanEnd(*Engine));
  EXPECT_EQ(Engine->ScanStatus(), ssReady);
  EXPECT_EQ(Messages.mid(0, 3), (QStringList{"Starting auto scan in 2 seconds", "Starting auto scan in 1 seconds", ""}));
  EXPECT_EQ(Statuses, (std::vector<TScanStatus>{ssAutoScanCountdown, ssScanning, ssReady}));
}

TEST_F(SourceIndexerStatus, FailedStartByCountdownIsDroppedByCommandRaised) {
  Engine->ScanOptions().SetFileType("*.*");
  StartCountdown(1);
  EXPECT_NO_THROW(Second());
  EXPECT_EQ(Engine->ScanStatus(), ssEmpty);
  EXPECT_FALSE(Engine->Refreshing());
  EXPECT_THROW(Engine->Refresh(), EKvToolsException);
  EXPECT_EQ(Engine->ScanStatus(), ssEmpty);
  EXPECT_EQ(Statuses, (std::vector<TScanStatus>{ssAutoScanCountdown, ssEmpty}));
}

TEST_F(SourceIndexerStatus, CountdownOfZeroStartsAtTheFirstTick) {
  StartCountdown(0);
  Second();
  EXPECT_EQ(Engine->ScanStatus(), ssScanning);
  ASSERT_TRUE(WaitForScanEnd(*Engine));
}

TEST_F(SourceIndexerStatus, RefreshDuringCountdownStartsAtOnce) {
  StartCountdown(5);
  Engine->Refresh();
  EXPECT_EQ(Engine->ScanStatus(), ssScanning);
  EXPECT_EQ(Engine->AutoStartCountDown(), 0);
  ASSERT_TRUE(WaitForScanEnd(*Engine));
  Second();
  EXPECT_EQ(Engine->ScanStatus(), ssReady);
}

TEST_F(SourceIndexerStatus, AutomaticStartConditions) {
  struct Case {
    const char* Name;
    TSourceIndexerHostType Host;
    bool AutoScan;
    bool Debugger;
    bool WithDebugger;
    bool Starts;
  };
  const Case cases[] = {
      {"real host", siStandAlone, true, false, false, true},
      {"IDE host", siBorlandIDE, true, false, false, true},
      {"null host", siNullHost, true, false, false, false},
      {"auto scan off", siStandAlone, false, false, false, false},
      {"debugger attached", siStandAlone, true, true, false, false},
      {"debugger allowed", siStandAlone, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSourceIndexerEngine engine;
    Host->Type = c.Host;
    engine.DebuggerPresent = [&] { return c.Debugger; };
    engine.ScanOptions().SetAutoScan(c.AutoScan);
    engine.ScanOptions().SetAutoScanWithDebugger(c.WithDebugger);
    engine.WakeUp();
    EXPECT_EQ(engine.ScanStatus(), c.Starts ? ssAutoScanCountdown : ssEmpty);
  }
}

TEST_F(SourceIndexerStatus, AutomaticStartOnlyAtTheFirstWakeUpWithARealHost) {
  Engine->ScanOptions().SetAutoScan(true);
  Host->Type = siNullHost;
  Engine->WakeUp();
  EXPECT_EQ(Engine->ScanStatus(), ssEmpty);
  // The host became real: the first wake-up with it counts.
  Host->Type = siStandAlone;
  Engine->WakeUp();
  EXPECT_EQ(Engine->ScanStatus(), ssAutoScanCountdown);
  Engine->Abort();
  Engine->WakeUp();
  EXPECT_EQ(Engine->ScanStatus(), ssEmpty);
}

TEST_F(SourceIndexerStatus, NoAutomaticStartUnlessEmpty) {
  Engine->Refresh();
  ASSERT_TRUE(WaitForScanEnd(*Engine));
  Engine->ScanOptions().SetAutoScan(true);
  Engine->WakeUp();
  EXPECT_EQ(Engine->ScanStatus(), ssReady);
}

TEST_F(SourceIndexerStatus, FailureOnTheWorkerReachesTheBusOnTheMainThread) {
  QStringList reported;
  std::vector<bool> onMainThread;
  const int id = TErrorDialogMessage::Subscribe([&](TObject*, TMessageBase& M) {
    reported.append(static_cast<TErrorDialogMessage&>(M).MessageText());
    onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
  });
  Host->BeforeRead = [](const QString& FileName) {
    if (FileName.endsWith("b.pas")) throw std::runtime_error("host broke down");
  };
  Engine->Refresh();
  ASSERT_TRUE(WaitForScanEnd(*Engine));
  TErrorDialogMessage::Unsubscribe(id, true);
  ASSERT_EQ(reported.size(), 1);
  EXPECT_EQ(reported[0], "Fatal Source Indexer error\nhost broke down");
  EXPECT_EQ(onMainThread, std::vector<bool>{true});
  // The index holds what was built before the failure.
  EXPECT_EQ(Engine->ScanStatus(), ssReady);
  EXPECT_EQ(Engine->Index().FileCount(), 2);
  EXPECT_EQ(Engine->Search("Alpha", iimExact).size(), 1u);
}

TEST_F(SourceIndexerStatus, DestroyWhileTheWorkerWaitsInsideTheHost) {
  std::atomic<bool> entered{false};
  std::atomic<bool> sawInterruption{false};
  // A host that waits for the editor, and gives up when the scan is being stopped.
  Host->BeforeRead = [&](const QString&) {
    entered = true;
    while (!QThread::currentThread()->isInterruptionRequested()) QThread::msleep(1);
    sawInterruption = true;
  };
  Engine->Refresh();
  while (!entered) QThread::msleep(1);
  Engine.reset();
  EXPECT_TRUE(sawInterruption.load());
  // Notifications queued by the worker for the destroyed engine are dropped.
  QCoreApplication::processEvents();
}

TEST_F(SourceIndexerStatus, DestroyWithProgressPending) {
  for (int i = 0; i < 200; ++i) Dir.Write(QStringLiteral("f%1.pas").arg(i), "w\n");
  Engine->Refresh();
  QThread::msleep(20);
  const qsizetype before = Messages.size();
  Engine.reset();
  // Progress notifications still queued for the destroyed engine are never delivered.
  QCoreApplication::processEvents();
  EXPECT_EQ(Messages.size(), before);
}

}  // namespace
}  // namespace kyx
