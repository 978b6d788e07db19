#include "World/StartupUnits.h"

#include "World/DebugLog.h"

#include <QLatin1String>
#include <QString>

#include <exception>

namespace kyx {

TStartupSequence::~TStartupSequence() { ShutDown(); }

void TStartupSequence::StartUp() {
  if (FStarted) return;
  FUnitsBegun = 0;
  try {
    for (const TStartupUnit& Unit : FUnits) {
      if (FOnStep) FOnStep(FUnitsBegun + 1);
      // A unit counts as begun before its start-up runs: a start-up that raises half-way is
      // undone by its shut-down, which takes back what was done and ignores what was not.
      ++FUnitsBegun;
      if (Unit.StartUp) Unit.StartUp();
    }
  } catch (...) {
    ShutDownUnits(FUnitsBegun);
    throw;
  }
  FStarted = true;
}

void TStartupSequence::ShutDown() noexcept {
  if (!FStarted) return;
  FStarted = false;
  ShutDownUnits(FUnitsBegun);
}

void TStartupSequence::ShutDownUnits(std::size_t Count) noexcept {
  while (Count > 0) {
    const TStartupUnit& Unit = FUnits[--Count];
    FUnitsBegun = Count;
    if (!Unit.ShutDown) continue;
    try {
      Unit.ShutDown();
    } catch (const std::exception& E) {
      OutputDebugStr(QStringLiteral("Shut-down of %1 failed: %2").arg(QLatin1String(Unit.Name), QString::fromUtf8(E.what())),
                     0);
    } catch (...) {
      OutputDebugStr(QStringLiteral("Shut-down of %1 failed").arg(QLatin1String(Unit.Name)), 0);
    }
  }
}

}  // namespace kyx
