// "Surround With Template" on the stand-in host with the real template menu: the QMenu opens,
// is written to the screenshots, and its choice wraps the cursor line in one undo step of the
// host; the add-in's undo and the host's own undo each take it back at once.
#include "CommandModuleTestSupport.h"
#include "TopModuleTrackerTestSupport.h"

#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"
#include "Wizards/SurroundHandler.h"
#include "Wizards/TryFinallyWizards.h"
#include "World/Kyx.Messaging.Dialogs.h"
#include "support/gui/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

namespace kyx::test {
namespace {

// Line (1-based) of a statement in a method body of tests/data/delphiide/EntitySignatures.pas.
constexpr int BodyLine = 49;

using TFramedToolsModule = TFramedCommandModule<TEditorToolsDataModule>;

class SurroundMenuTest : public CommandModuleTestBase<TFramedToolsModule> {
protected:
  void SetUp() override {
    CommandModuleTestBase::SetUp();
    InitializeSurroundHandler();
    InitializeDialogMessagingHandler(nullptr, {}, {}, ExecMenuChoice);
  }
  void TearDown() override {
    FinalizeDialogMessagingHandler();
    FinalizeSurroundHandler();
    CommandModuleTestBase::TearDown();
  }

  // The action of Menu captioned Caption; nullptr when none.
  static QAction* ActionOf(QMenu* Menu, const QString& Caption) {
    for (QAction* action : Menu->actions())
      if (action->text() == Caption) return action;
    return nullptr;
  }

  // Runs "Surround With Template" and, once its menu shows, chooses "blocks" > "begin end"
  // with the keys (Screenshot: the menu is written to the screenshots first). True when the
  // menu was driven.
  bool ChooseBeginEnd(bool Screenshot) {
    bool driven = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) {
        if (clock.elapsed() > 5000) {
          poll.stop();
          ADD_FAILURE() << "no menu appeared";
        }
        return;
      }
      poll.stop();
      driven = true;
      EXPECT_EQ(menu->objectName(), QStringLiteral("MenuChoice"));
      EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
      if (Screenshot) SaveScreenshot(menu, QStringLiteral("TSurroundWithHandler-menu"));
      QAction* blocks = ActionOf(menu, QStringLiteral("blocks"));
      ASSERT_NE(blocks, nullptr);
      ASSERT_NE(blocks->menu(), nullptr);
      QPointer<QMenu> sub = blocks->menu();
      menu->setActiveAction(blocks);
      QTest::keyClick(menu, Qt::Key_Right);
      QAction* beginEnd = ActionOf(sub, QStringLiteral("begin end"));
      ASSERT_NE(beginEnd, nullptr);
      sub->setActiveAction(beginEnd);
      QTest::keyClick(sub, Qt::Key_Return);
      // Whatever the keys left open is closed, so that the command goes on.
      if (QWidget* open = QApplication::activePopupWidget()) open->close();
    });
    poll.start();
    Module->KyxEmbraceWithTemplateActionExecute(nullptr);
    poll.stop();
    return driven;
  }

  // Before with the body line "  Other;" of TOuter.DoIt wrapped in begin and end.
  static std::string Wrapped(std::string Before) {
    const std::string Line = "  Other;\r\n";
    const std::size_t At = Before.find(Line, Before.find("procedure TOuter.DoIt"));
    EXPECT_NE(At, std::string::npos);
    if (At != std::string::npos) Before.replace(At, Line.size(), "  begin\r\n    Other;\r\n  end;\r\n");
    return Before;
  }
};

TEST_F(SurroundMenuTest, TheMenuOpensAndItsChoiceWrapsTheLineWhichUndoTakesBack) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, BodyLine);
  const std::string Before = Host.BufferBytes(Buffer);
  const int Steps = Host.Counter(QStringLiteral("undo steps"));
  ASSERT_TRUE(ChooseBeginEnd(true));
  EXPECT_EQ(Host.BufferBytes(Buffer), Wrapped(Before));
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  // The add-in's undo takes the whole change back at once.
  Module->UpdateUndoState();
  ASSERT_TRUE(Module->KyxUndoLastAction->Enabled());
  Module->KyxUndoLastActionExecute(nullptr);
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
}

TEST_F(SurroundMenuTest, TheChoiceIsOneHostUndoStepAndOneHostUndoRestoresTheText) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, BodyLine);
  const std::string Before = Host.BufferBytes(Buffer);
  const int Steps = Host.Counter(QStringLiteral("undo steps"));
  const int Undos = Host.Counter(QStringLiteral("undos"));
  ASSERT_TRUE(ChooseBeginEnd(false));
  ASSERT_EQ(Host.BufferBytes(Buffer), Wrapped(Before));
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  // The host's own undo, once: the text is back byte for byte.
  EXPECT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.Counter(QStringLiteral("undos")), Undos + 1);
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
  // And a redo brings the whole wrap back in one step.
  EXPECT_TRUE(Buffer->Redo());
  EXPECT_EQ(Host.BufferBytes(Buffer), Wrapped(Before));
}

TEST_F(SurroundMenuTest, TheTryFinallyWizardSurroundsTheSelectionInOneHostUndoStep) {
  InitializeTryFinallyWizards();
  const auto Buffer = OpenSettled();
  // The second "Other;" of TOuter.DoIt, as whole lines; the line above gives no statement.
  const auto View = Buffer->TopView();
  const auto Block = View->Block();
  Block->SetStyle(ota::btNonInclusive);
  MoveCursor(Buffer, BodyLine + 1, 1);
  Block->BeginBlock();
  MoveCursor(Buffer, BodyLine + 2, 1);
  Block->EndBlock();
  Block->SetVisible(true);
  const std::string Before = Host.BufferBytes(Buffer);
  const int Steps = Host.Counter(QStringLiteral("undo steps"));
  Module->KyxTryFinallyWizardActionExecute(nullptr);
  FinalizeTryFinallyWizards();

  std::string Expected = Before;
  const std::string Lines = "  Other;\r\n  Other;\r\n";
  const std::size_t At = Expected.find(Lines, Expected.find("procedure TOuter.DoIt"));
  ASSERT_NE(At, std::string::npos);
  Expected.replace(At, Lines.size(), "  Other;\r\n  try\r\n    Other;\r\n  finally\r\n    \r\n  end;\r\n");
  EXPECT_EQ(Host.BufferBytes(Buffer), Expected);
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  // The statement is the user's to type: the cursor waits in the finally part.
  EXPECT_EQ(View->CursorPos(), (ota::TOTAEditPos{5, BodyLine + 4}));
  EXPECT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
}

}  // namespace
}  // namespace kyx::test
