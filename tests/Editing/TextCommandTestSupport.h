// What the text command and surround tests share: a module editor fixture with short access to
// the current link's editor, view and lines, placing the cursor or a selection, and checks of
// the cursor, of refusals and of silent ends.
#pragma once

#include "GoldenTextRunner.h"

#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {

// An empty rectangle puts the cursor at its Left, Top; any other is selected.
inline void PlaceCursorOrSelection(TTextEditorInterface& View, const TRect& R) {
  if (R.Top == R.Bottom && R.Left == R.Right)
    View.SetCursor(R.Top, R.Left);
  else
    View.SetSelRect(R);
}

class TextCommandTestBase : public ModuleEditorTest {
protected:
  TModuleEditor& Editor() { return *CurrentLink()->Editor(); }
  TTextEditorInterface& View() { return *CurrentLink()->EditorInterface(); }
  QStringList Lines() { return CurrentLink()->Buffer()->ToStringList(); }

  ::testing::AssertionResult CursorAt(int Line, int Column) {
    int line = -1;
    int column = -1;
    if (!View().GetCursorPos(line, column)) return ::testing::AssertionFailure() << "no cursor";
    if (line == Line && column == Column) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the cursor is at " << line << ":" << column;
  }
  // The command ends silently and leaves the text as it was.
  template <class F>
  void ExpectSilentNoChange(F&& Command) {
    const QStringList before = Lines();
    EXPECT_THROW(Command(), EAbort);
    EXPECT_TRUE(SameLines(before, Lines()));
  }
  // The command refuses with Message.
  template <class F>
  void ExpectRefusal(F&& Command, const QString& Message) {
    try {
      Command();
      ADD_FAILURE() << "no refusal, expected: " << Message.toStdString();
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), Message);
    }
  }
};

}  // namespace kyx::test
