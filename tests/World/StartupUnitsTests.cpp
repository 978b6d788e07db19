// A start-up table run in order and shut down in reverse: a unit that raises undoes the units
// begun before it, a shut-down that raises does not stop the others.
#include "World/StartupUnits.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kyx {
namespace {

std::vector<std::string> Calls;
std::string FailingStartUp;
std::string FailingShutDown;

void Step(const std::string& What) {
  Calls.push_back(What);
  if (What == FailingStartUp || What == FailingShutDown) throw std::runtime_error(What);
}

const std::vector<TStartupUnit>& Units() {
  static const std::vector<TStartupUnit> List = {
      {"A", [] { Step("+A"); }, [] { Step("-A"); }},
      // Made on first use: only a shut-down.
      {"B", nullptr, [] { Step("-B"); }},
      {"C", [] { Step("+C"); }, [] { Step("-C"); }},
      // Nothing to undo.
      {"D", [] { Step("+D"); }, nullptr},
  };
  return List;
}

class StartupSequenceTest : public ::testing::Test {
protected:
  void SetUp() override {
    Calls.clear();
    FailingStartUp.clear();
    FailingShutDown.clear();
  }
};

TEST_F(StartupSequenceTest, StartsInOrderAndShutsDownInReverseOnce) {
  TStartupSequence sequence(Units());
  sequence.StartUp();
  EXPECT_TRUE(sequence.Started());
  sequence.StartUp();
  EXPECT_EQ(Calls, (std::vector<std::string>{"+A", "+C", "+D"}));
  Calls.clear();
  sequence.ShutDown();
  EXPECT_FALSE(sequence.Started());
  sequence.ShutDown();
  EXPECT_EQ(Calls, (std::vector<std::string>{"-C", "-B", "-A"}));
  // Started again after a shut-down.
  Calls.clear();
  sequence.StartUp();
  EXPECT_EQ(Calls, (std::vector<std::string>{"+A", "+C", "+D"}));
}

TEST_F(StartupSequenceTest, TheDestructorShutsDownWhatIsStarted) {
  {
    TStartupSequence sequence(Units());
    sequence.StartUp();
    Calls.clear();
  }
  EXPECT_EQ(Calls, (std::vector<std::string>{"-C", "-B", "-A"}));
  Calls.clear();
  { TStartupSequence never(Units()); }
  EXPECT_TRUE(Calls.empty());
}

TEST_F(StartupSequenceTest, AFailingStartUpUndoesTheUnitsBegunAndRaises) {
  const struct {
    const char* Failing;
    std::vector<std::string> Expected;
  } cases[] = {
      {"+A", {"+A", "-A"}},
      {"+C", {"+A", "+C", "-C", "-B", "-A"}},
      {"+D", {"+A", "+C", "+D", "-C", "-B", "-A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Failing);
    Calls.clear();
    FailingStartUp = c.Failing;
    TStartupSequence sequence(Units());
    EXPECT_THROW(sequence.StartUp(), std::runtime_error);
    EXPECT_FALSE(sequence.Started());
    EXPECT_EQ(Calls, c.Expected);
    // Nothing is left to shut down.
    Calls.clear();
    sequence.ShutDown();
    EXPECT_TRUE(Calls.empty());
  }
}

TEST_F(StartupSequenceTest, AFailingShutDownDoesNotStopTheOthers) {
  TStartupSequence sequence(Units());
  sequence.StartUp();
  Calls.clear();
  FailingShutDown = "-C";
  EXPECT_NO_THROW(sequence.ShutDown());
  EXPECT_EQ(Calls, (std::vector<std::string>{"-C", "-B", "-A"}));
  EXPECT_FALSE(sequence.Started());
}

// The step hook numbers each unit's start-up from 1 before it runs, units without a start-up
// included, and a failing start-up has been numbered.
TEST_F(StartupSequenceTest, TheStepHookNumbersEachUnitBeforeItsStartUp) {
  static const auto Hook = [](std::size_t N) { Step("step " + std::to_string(N)); };
  {
    TStartupSequence sequence(Units(), Hook);
    sequence.StartUp();
    EXPECT_EQ(Calls, (std::vector<std::string>{"step 1", "+A", "step 2", "step 3", "+C", "step 4", "+D"}));
  }
  Calls.clear();
  FailingStartUp = "+C";
  TStartupSequence failing(Units(), Hook);
  EXPECT_THROW(failing.StartUp(), std::runtime_error);
  EXPECT_EQ(Calls, (std::vector<std::string>{"step 1", "+A", "step 2", "step 3", "+C", "-C", "-B", "-A"}));
}

}  // namespace
}  // namespace kyx
