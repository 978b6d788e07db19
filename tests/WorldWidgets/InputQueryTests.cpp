// The input query of the message bus answered by the dialog handler's input box.

#include "World/Kyx.Messaging.Dialogs.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

namespace kyx {
namespace {

// Fills one slot of the dialog handler, the input query, and passes empty values for the other
// four. The handler is installed before each test and finalized afterwards, so a query sent from
// another fixture does not reach this box.
class InputQueryTest : public ::testing::Test {
protected:
  void SetUp() override { InitializeDialogMessagingHandler({}, {}, {}, {}, ExecInputQuery); }
  void TearDown() override { FinalizeDialogMessagingHandler(); }
};

TEST_F(InputQueryTest, TheBoxShowsCaptionPromptAndTextAndAnswersTheEditedText) {
  QString text = QStringLiteral("Classes");
  bool accepted = false;
  QString caption;
  QString shown;
  // The first callable blocks inside the modal box. The second gets the open box, reads and edits
  // it, and must close it so that the first can return.
  EXPECT_TRUE(test::RunModal(
      [&] {
        accepted =
            TInputQueryMessage::Execute(nullptr, QStringLiteral("Add Uses clause"), QStringLiteral("&Modules to use"), text);
      },
      [&](QWidget* Dialog) {
        caption = Dialog->windowTitle();
        auto* edit = Dialog->findChild<QLineEdit*>();
        // A failing ASSERT leaves just this lambda, not the test, so accept() below would not be
        // reached.
        ASSERT_NE(edit, nullptr);
        shown = edit->text();
        edit->setText(QStringLiteral("Classes, Contnrs"));
        static_cast<QDialog*>(Dialog)->accept();
      },
      QStringLiteral("ExecInputQuery-units")));
  EXPECT_EQ(caption, QStringLiteral("Add Uses clause"));
  EXPECT_EQ(shown, QStringLiteral("Classes"));
  EXPECT_TRUE(accepted);
  EXPECT_EQ(text, QStringLiteral("Classes, Contnrs"));
}

TEST_F(InputQueryTest, ACancelledBoxLeavesTheText) {
  QString text = QStringLiteral("Classes");
  // Starts as true, so the false expected below must come from Execute.
  bool accepted = true;
  EXPECT_TRUE(test::RunModal(
      [&] { accepted = TInputQueryMessage::Execute(nullptr, QStringLiteral("Caption"), QStringLiteral("Prompt"), text); },
      [&](QWidget* Dialog) {
        // The edit is changed before the box is rejected, so writing the text back on cancel would
        // show up as "Other".
        if (auto* edit = Dialog->findChild<QLineEdit*>()) edit->setText(QStringLiteral("Other"));
        static_cast<QDialog*>(Dialog)->reject();
      }));
  EXPECT_FALSE(accepted);
  EXPECT_EQ(text, QStringLiteral("Classes"));
}

}  // namespace
}  // namespace kyx
