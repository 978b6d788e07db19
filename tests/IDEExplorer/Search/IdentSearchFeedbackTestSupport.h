// The identifier search's feedback windows over a searcher on a fixture buffer: a headless
// editor that can tell a screen point for its cursor, a context that records the jumps, the
// beeps silenced, and the searcher's process-wide state fresh for every test.
#pragma once

#include "Editing/IdentifierSearcher.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Forms.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kyx::test {

// The headless editor with a screen point below its cursor, when one is given.
class TScreenTextEditor : public TTextEditorInterface {
public:
  using TTextEditorInterface::TTextEditorInterface;
  bool GetCursorScreenPos(TPoint& P) override {
    if (!ScreenPos) return false;
    P = TPoint{ScreenPos->x(), ScreenPos->y()};
    return true;
  }
  std::optional<QPoint> ScreenPos;
};

// Records the jumps of the context window.
class TJumpRecordingContext : public TNullIdentifierSearchContext {
public:
  void ShowSearchMatch(const QString& FileName, int Line, int Column, int Length) override {
    Jumps << QStringLiteral("ShowSearchMatch(\"%1\", %2, %3, %4)").arg(FileName).arg(Line).arg(Column).arg(Length);
  }
  QStringList Jumps;
};

class IdentSearchFeedbackTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetIdentifierSearcher();
    FBeepBefore = SetMessageBeepProc([](unsigned) {});
    FToneBefore = SetToneBeepProc([](unsigned, unsigned) {});
    Context = std::make_shared<TJumpRecordingContext>();
    SetIdentifierSearchContext(Context);
    FErrorsBefore = SetApplicationExceptionHandler([this](const std::exception& E) {
      const auto* e = dynamic_cast<const Exception*>(&E);
      Errors << (e ? e->Message() : QString::fromLocal8Bit(E.what()));
    });
    Images = std::make_unique<TJarnexImagesDM>();
  }
  void TearDown() override {
    Images.reset();
    SetApplicationExceptionHandler(FErrorsBefore);
    SetMessageBeepProc(FBeepBefore);
    SetToneBeepProc(FToneBefore);
    StopIdentifierSearcher();
  }

  // Count lines "  BarN := Foo + N;": Foo at column 10 of every line.
  void LoadFooLines(int Count) {
    Buffer.Clear();
    for (int i = 0; i < Count; ++i) Buffer.Add(QStringLiteral("  Bar%1 := Foo + %1;").arg(i));
  }
  static constexpr int FooColumn = 10;

  // A searcher whose current match is Current (0 .. count - 1), reached by one forward step
  // from the match before it (a backward one from the second for the first match).
  std::unique_ptr<TIdentifierSearcher> SearcherAt(int Current) {
    auto searcher = std::make_unique<TIdentifierSearcher>(&Editor, lanPascal);
    const bool forward = Current > 0;
    Editor.SetCursorPos(forward ? Current - 1 : 1, FooColumn);
    searcher->FindIdentifier(forward, false);
    EXPECT_EQ(searcher->CurrentMatch(), Current);
    return searcher;
  }
  // One more press on the same searcher's editor: a new searcher, as the module editor makes.
  std::unique_ptr<TIdentifierSearcher> Press(bool Forward) {
    auto searcher = std::make_unique<TIdentifierSearcher>(&Editor, lanPascal);
    searcher->FindIdentifier(Forward, false);
    return searcher;
  }

  TStringList Buffer;
  TScreenTextEditor Editor{&Buffer};
  std::shared_ptr<TJumpRecordingContext> Context;
  std::unique_ptr<TJarnexImagesDM> Images;
  QStringList Errors;

private:
  TMessageBeepProc FBeepBefore;
  TToneBeepProc FToneBefore;
  TExceptionEvent FErrorsBefore;
};

}  // namespace kyx::test
