// "Surround With Template" on the stand-in host with the real template menu: the QMenu opens,
// is written to the screenshots, and its choice wraps the cursor line; the add-in's undo takes it
// back at once.
#include "CommandModuleTestSupport.h"
#include "TopModuleTrackerTestSupport.h"

#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"
#include "Wizards/SurroundHandler.h"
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
};

TEST_F(SurroundMenuTest, TheMenuOpensAndItsChoiceWrapsTheLineWhichUndoTakesBack) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, BodyLine);
  const std::string Before = Host.BufferBytes(Buffer);
  const int Steps = Host.Counter(QStringLiteral("undo steps"));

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
    SaveScreenshot(menu, QStringLiteral("TSurroundWithHandler-menu"));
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
  ASSERT_TRUE(driven);

  std::string Expected = Before;
  const std::string Line = "  Other;\r\n";
  const std::size_t At = Expected.find(Line, Expected.find("procedure TOuter.DoIt"));
  ASSERT_NE(At, std::string::npos);
  Expected.replace(At, Line.size(), "  begin\r\n    Other;\r\n  end;\r\n");
  EXPECT_EQ(Host.BufferBytes(Buffer), Expected);
  EXPECT_GT(Host.Counter(QStringLiteral("undo steps")), Steps);
  // The add-in's undo takes the whole change back at once.
  Module->UpdateUndoState();
  ASSERT_TRUE(Module->KyxUndoLastAction->Enabled());
  Module->KyxUndoLastActionExecute(nullptr);
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
}

}  // namespace
}  // namespace kyx::test
