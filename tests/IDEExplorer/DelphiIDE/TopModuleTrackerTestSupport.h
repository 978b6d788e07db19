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

 private:
  uint32_t FTicks = 1000;
  int FSavedDelay = 200;
};

}  // namespace kyx::test
