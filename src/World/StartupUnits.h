// A program's start-up as a table: each unit's start-up (what its initialisation does) run in
// dependency order, and each unit's shut-down in reverse. Main thread only.
#pragma once

#include <cstddef>
#include <vector>

namespace kyx {

// One unit of a start-up: its name, what its initialisation does and what undoes it. Either may
// be missing: a singleton made on first use needs no start-up, only a shut-down.
struct TStartupUnit {
  const char* Name;
  void (*StartUp)();
  void (*ShutDown)();
};

// Runs a table of units. The table must outlive the sequence.
class TStartupSequence {
public:
  // Called with the step's number (from 1) before each unit's start-up runs.
  using TStepHook = void (*)(std::size_t Step);

  explicit TStartupSequence(const std::vector<TStartupUnit>& Units, TStepHook OnStep = nullptr)
      : FUnits(Units), FOnStep(OnStep) {}
  // Shuts down what is still started.
  ~TStartupSequence();
  TStartupSequence(const TStartupSequence&) = delete;
  TStartupSequence& operator=(const TStartupSequence&) = delete;

  // Runs every unit's start-up in table order. A start-up that raises is undone by the
  // shut-downs of the units begun so far (its own included), in reverse, and the exception goes
  // on. A second call while started does nothing.
  void StartUp();
  // Runs the shut-downs of the units started, in reverse. A shut-down that raises is logged and
  // the others still run. Nothing when not started.
  void ShutDown() noexcept;
  bool Started() const { return FStarted; }
  const std::vector<TStartupUnit>& Units() const { return FUnits; }

private:
  void ShutDownUnits(std::size_t Count) noexcept;

  const std::vector<TStartupUnit>& FUnits;
  TStepHook FOnStep;
  std::size_t FUnitsBegun = 0;
  bool FStarted = false;
};

}  // namespace kyx
