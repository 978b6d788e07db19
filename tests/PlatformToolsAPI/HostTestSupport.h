// A stand-in IDE host per test; the test fails when the host recorded failures it did not
// expect (ExpectFailure takes the ones it did).
#pragma once

#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "Platform/Vcl/Clipbrd.h"
#include "support/FixtureMarks.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kyx::test {

// Opens a fixture with cursor and selection marks in a host buffer named FileName: its lines
// joined with CR LF, the view's cursor at the cursor mark, the selection a visible stream
// block. Answers the buffer.
inline std::shared_ptr<kyx::ota::IOTAEditBuffer> OpenFixture(kyx::ota::host::TToolsAPIHost& Host, const QString& FileName,
                                                             const QString& Text) {
  using namespace kyx::ota;
  const TFixture Fixture = ParseFixture(Text);
  const auto Buffer = Host.OpenBuffer(FileName, Fixture.Lines.join(QStringLiteral("\r\n")).toStdString());
  const auto View = Buffer->TopView();
  // A raw position (0-based line, UTF-16 column) as the view's edit position.
  const auto Edit = [&](const TPoint& Raw) {
    TOTAEditPos Pos;
    View->ConvertCharToEdit({Raw.X, Raw.Y + 1}, Pos);
    return Pos;
  };
  if (Fixture.Selection) {
    const auto Block = View->Block();
    Block->SetStyle(btNonInclusive);
    View->SetCursorPos(Edit({Fixture.Selection->Left, Fixture.Selection->Top}));
    Block->BeginBlock();
    View->SetCursorPos(Edit({Fixture.Selection->Right, Fixture.Selection->Bottom}));
    Block->EndBlock();
    Block->SetVisible(true);
  }
  if (Fixture.Cursor) View->SetCursorPos(Edit(*Fixture.Cursor));
  return Buffer;
}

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
