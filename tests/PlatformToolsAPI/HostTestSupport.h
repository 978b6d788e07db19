// A stand-in IDE host per test; the test fails when the host recorded failures it did not
// expect (ExpectFailure takes the ones it did).
#pragma once

#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "Platform/Vcl/Clipbrd.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable strings in the failure messages.
inline void PrintTo(const QString& Value, std::ostream* Out) { *Out << '"' << Value.toStdString() << '"'; }

namespace kyx::test {

class THostTest : public ::testing::Test {
 protected:
  // Each test copies, cuts and pastes through a clipboard of its own, empty at the start.
  void SetUp() override { FClipboard = kyx::SetClipboardService(std::make_unique<kyx::TMemoryClipboard>()); }
  // Takes the recorded failures; expects exactly one, containing Part.
  void ExpectFailure(const QString& Part) {
    const QStringList Taken = Host.TakeFailures();
    ASSERT_EQ(Taken.size(), 1) << Taken.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Taken.front().contains(Part)) << Taken.front().toStdString();
  }
  void TearDown() override {
    const QStringList Left = Host.Failures();
    EXPECT_TRUE(Left.isEmpty()) << "unexpected host failures:\n" << Left.join(QLatin1Char('\n')).toStdString();
    kyx::SetClipboardService(std::move(FClipboard));
  }

  kyx::ota::host::TToolsAPIHost Host;

 private:
  std::unique_ptr<kyx::TClipboardService> FClipboard;
};

}  // namespace kyx::test
