// The stand-in IDE with the add-in's module cache, the histories and the top-module tracker
// started, and a test clock that drives the timer pool: Advance moves the clock and runs one
// tick of the pool, so that delays and samples run without waiting.
#pragma once

#include "KyxModuleCacheTestSupport.h"

#include "Editing/KyxHistories.h"
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/Timers.h"

#include <QFile>

namespace kyx::test {

class TopModuleTrackerTestBase : public KyxModuleCacheTest {
 protected:
  void SetUp() override {
    KyxModuleCacheTest::SetUp();
    SetTickCountSource([this] { return FTicks; });
    InitializeKyxHistories();
    InitializeDelphiModLinks();
    FSavedDelay = JarnexOptions()->GeneralSyncDelay();
    JarnexOptions()->SetGeneralSyncDelay(200);
    Cache();
    TopModuleTrackerStartUp();
  }
  void TearDown() override {
    TopModuleTrackerShutDown();
    SetIDEIntegrationOptions(nullptr);
    JarnexOptions()->SetGeneralSyncDelay(FSavedDelay);
    FinalizeDelphiModLinks();
    FinalizeKyxModLinks();
    FinalizeKyxHistories();
    SetTickCountSource({});
    KyxModuleCacheTest::TearDown();
  }

  // Moves the test clock by Ms and runs one tick of the timer pool.
  void Advance(uint32_t Ms) {
    FTicks += Ms;
    TimerPool()->Tick();
  }

  // tests/data/delphiide/EntitySignatures.pas in a buffer named Name, parsed and synchronised
  // in the cache.
  std::shared_ptr<ota::IOTAEditBuffer> OpenFixture(const QString& Name = QStringLiteral("EntitySignatures")) {
    QFile File(TestDataDir() + QStringLiteral("/delphiide/EntitySignatures.pas"));
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    const auto Buffer = Host.OpenBuffer(Dir.File(Name + QStringLiteral(".pas")), File.readAll().toStdString());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    EXPECT_TRUE(Info && Info->ForceSynchronization());
    return Buffer;
  }
  // The fixture unit, with the top-module tracker settled on it.
  std::shared_ptr<ota::IOTAEditBuffer> OpenSettled(const QString& Name = QStringLiteral("EntitySignatures")) {
    const auto Buffer = OpenFixture(Name);
    Host.SwitchTo(Buffer);
    Advance(1000);
    EXPECT_TRUE(TopModuleTracker()->ModuleLink()->IsSynchronized());
    return Buffer;
  }

 private:
  uint32_t FTicks = 1000;
  int FSavedDelay = 200;
};

}  // namespace kyx::test
