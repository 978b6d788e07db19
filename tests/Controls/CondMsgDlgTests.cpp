/*
 * Checks a message dialog that carries a check box, first as a window that is built and measured,
 * then as a modal question that gets an answer. The layout tests create the dialog and compare
 * positions; the answer tests start it through RunModal, whose first function opens the dialog and
 * whose second one clicks and types in it. The condition variable sets the box at the start and
 * takes its state at the end. The last fixture sends questions over the message bus and checks
 * which kind of dialog or menu appears.
 */
#include "Controls/CondMsgDlg.h"
#include "Controls/FormsDialogs.h"
#include "World/Kyx.Messaging.Dialogs.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

// Searches by object name, so hidden buttons are found as well. The result is null when the dialog
// has no such button.
QPushButton* Button(QWidget* Dialog, TMsgDlgBtn B) { return Dialog->findChild<QPushButton*>(MsgDlgButtonName(B)); }
// Null when the dialog has no check box, which one test uses to tell the plain dialog from this
// one.
QCheckBox* Box(QWidget* Dialog) { return Dialog->findChild<QCheckBox*>(QString::fromLatin1(KCondCheckBoxName)); }
QString MessageOf(QWidget* Dialog) { return Dialog->findChild<QLabel*>(QStringLiteral("Message"))->text(); }

// Takes over the dialog and shows it without blocking, so that positions and visibility can be
// read from a real window. The check inside is an EXPECT because an ASSERT can't be used in a
// function that returns a value.
std::unique_ptr<QDialog> Shown(QDialog* Dialog) {
  std::unique_ptr<QDialog> d(Dialog);
  d->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  return d;
}

// The half is cut to a whole pixel, 25 / 2 giving 12, so two centred controls may differ by one;
// the comparison below allows for that.
int CentreY(const QWidget* W) { return W->y() + W->height() / 2; }

TEST(CondMessageDlg, Layout) {
  const QString msg = QStringLiteral("Remove module(s) from implementation uses clause?");
  // Never shown; it only lends its width to the comparison at the end of this test.
  std::unique_ptr<QDialog> fourButtons(CreateMessageDialog(msg, mtConfirmation, {mbYes, mbNo, mbHelp, mbClose}));

  struct Case {
    const char* Name;
    TMsgDlgButtons Buttons;
    // The order matters: the check walks this list backwards from the right edge of the dialog.
    std::vector<TMsgDlgBtn> Visible;  // left to right
    std::vector<TMsgDlgBtn> Spares;
  };
  // Spares are hidden buttons built besides the requested ones. For Yes and No they are Help and
  // Close; when these two are requested themselves, as in "CloseHelp", Yes to All and No to All
  // take their place.
  const Case cases[] = {
      {"YesNo", {mbYes, mbNo}, {mbYes, mbNo}, {mbHelp, mbClose}},
      {"OK", {mbOK}, {mbOK}, {mbHelp, mbClose}},
      {"YesNoCancel", {mbYes, mbNo, mbCancel}, {mbYes, mbNo, mbCancel}, {mbHelp, mbClose}},
      {"CloseHelp", {mbOK, mbHelp, mbClose}, {mbOK, mbHelp, mbClose}, {mbYesToAll, mbNoToAll}},
      {"none", {}, {}, {mbHelp, mbClose}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto dialog = Shown(CreateCondMessageDialog(msg, mtConfirmation, c.Buttons, false, {}, {}));
    for (TMsgDlgBtn spare : c.Spares) {
      ASSERT_NE(Button(dialog.get(), spare), nullptr) << "a spare is built";
      EXPECT_FALSE(Button(dialog.get(), spare)->isVisible()) << "and hidden";
    }
    const QList<QPushButton*> all = dialog->findChildren<QPushButton*>();
    int visible = 0;
    // findChildren returns the hidden spares too, so only the visible buttons are counted.
    for (QPushButton* b : all) visible += b->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, int(c.Visible.size()));
    // Right-aligned with 8-pixel gaps.
    int right = dialog->width() - 8;
    // In a dialog 400 wide with buttons of 75, the last button has to end at 392 and starts at
    // 317, so the one before it has to end at 309.
    for (auto it = c.Visible.rbegin(); it != c.Visible.rend(); ++it) {
      QPushButton* b = Button(dialog.get(), *it);
      EXPECT_EQ(b->x() + b->width(), right) << b->objectName().toStdString();
      right = b->x() - 8;
    }
    QCheckBox* box = Box(dialog.get());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->x(), 8);
    // Measured with the box's own font, so the check holds whatever font the platform gives.
    EXPECT_EQ(box->width(), box->fontMetrics().horizontalAdvance(box->text()) + 20);
    // With no visible button, a hidden spare serves as the mark, as it still has its place in the
    // button row.
    const QPushButton* anchor =
        c.Visible.empty() ? Button(dialog.get(), c.Spares.front()) : Button(dialog.get(), c.Visible.front());
    EXPECT_LE(std::abs(CentreY(box) - CentreY(anchor)), 1) << "centred on the leftmost button or the spares' row";
    if (!c.Visible.empty()) {
      EXPECT_LT(box->geometry().right(), anchor->x()) << "the box does not reach the buttons";
    }
  }

  // A spare that would be the default button leaves that to a requested one.
  auto noOkYes = Shown(CreateCondMessageDialog(msg, mtWarning, TMsgDlgButtons::Range(mbNo, mbClose) - mbOK, false, {}, {}));
  // Only Yes and OK are missing from the requested buttons, so these two are the spares. OK must
  // not be the default while it is hidden, since Return would then press a button nobody sees.
  EXPECT_FALSE(Button(noOkYes.get(), mbOK)->isVisible());
  EXPECT_FALSE(Button(noOkYes.get(), mbOK)->isDefault());
  EXPECT_TRUE(Button(noOkYes.get(), mbRetry)->isDefault());
  QTest::keyClick(noOkYes.get(), Qt::Key_Escape);
  EXPECT_EQ(noOkYes->result(), mrCancel) << "Escape: the visible Cancel";

  auto yesNo = Shown(CreateCondMessageDialog(msg, mtConfirmation, {mbYes, mbNo}, false, {}, {}));
  // Two requested buttons and two hidden spares make four, so the hidden ones count towards the
  // width.
  EXPECT_EQ(yesNo->width(), fourButtons->width()) << "as wide as a message dialog with four buttons";
  EXPECT_EQ(yesNo->windowTitle(), QStringLiteral("Confirm"));
  EXPECT_TRUE(Button(yesNo.get(), mbYes)->isDefault());
  EXPECT_EQ(Box(yesNo.get())->text(), QStringLiteral("Don't ask me again"));
}

TEST(CondMessageDlg, LongCheckCaptionWidensTheDialogInsteadOfCoveringTheButtons) {
  const QString caption = QStringLiteral("Never ask again before removing units from the implementation uses clause");
  auto dialog = Shown(CreateCondMessageDialog(QStringLiteral("Remove?"), mtConfirmation, {mbYes, mbNo}, false, {}, caption));
  QCheckBox* box = Box(dialog.get());
  EXPECT_EQ(box->width(), box->fontMetrics().horizontalAdvance(caption) + 20);
  EXPECT_LT(box->geometry().right(), Button(dialog.get(), mbYes)->x());
  // In Qt, right() of a rectangle is x + width - 1, hence the + 1. The buttons keep their 8 pixels
  // to the edge in the widened dialog as well.
  EXPECT_EQ(Button(dialog.get(), mbNo)->geometry().right() + 1, dialog->width() - 8);
}

TEST(CondMessageDlg, TooFewSparesRaiseAndOpenNoWindow) {
  // Leaves Yes as the only unused button where two spares are needed; the full range further down
  // leaves none.
  const TMsgDlgButtons allButYes = TMsgDlgButtons::Range(mbNo, mbClose);
  bool cond = true;
  // Taken before the calls, so an equal count afterwards shows that the buttons are checked before
  // any window is made.
  const int before = int(QApplication::topLevelWidgets().size());
  EXPECT_THROW(CondMessageDlg(QStringLiteral("x"), mtWarning, allButYes, cond), EAssertionFailed);
  EXPECT_THROW(CreateCondMessageDialog(QStringLiteral("x"), mtWarning, TMsgDlgButtons::Range(mbYes, mbClose), false,
                                       {}, {}),
               EAssertionFailed);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(int(QApplication::topLevelWidgets().size()), before) << "no window was created";
  EXPECT_TRUE(cond) << "Cond is left alone";
}

TEST(CondMessageDlg, Answers) {
  // Cond comes in ticked; unticking it and clicking No.
  bool cond = true;
  // A start value that no check below expects, so the answer must have come from the dialog.
  TModalResult answer = -1;
  EXPECT_TRUE(RunModal(
      [&] {
        answer = CondMessageDlg(QStringLiteral("Rename Parameters:\nAValue => ANewValue"), mtConfirmation,
                                {mbYes, mbNo}, cond);
      },
      [](QWidget* D) {
        ASSERT_TRUE(Box(D)->isChecked());
        QTest::mouseClick(Box(D), Qt::LeftButton);
        QTest::mouseClick(Button(D, mbNo), Qt::LeftButton);
      },
      QStringLiteral("CondMessageDlg-YesNo")));
  EXPECT_EQ(answer, mrNo);
  EXPECT_FALSE(cond);

  // Ticking it and answering Yes.
  EXPECT_TRUE(RunModal([&] { answer = CondMessageDlg(QStringLiteral("Go?"), mtConfirmation, {mbYes, mbNo}, cond); },
                       [](QWidget* D) {
                         // The first dialog left the condition at false, so this one has to open
                         // with the box unticked.
                         EXPECT_FALSE(Box(D)->isChecked());
                         QTest::mouseClick(Box(D), Qt::LeftButton);
                         QTest::keyClick(D, Qt::Key_Return);  // the default button
                       }));
  EXPECT_EQ(answer, mrYes);
  EXPECT_TRUE(cond);

  // Escape answers the cancel button's result and keeps the box's state.
  struct EscapeCase {
    TMsgDlgButtons Buttons;
    TModalResult Result;
  };
  // Shows which button Escape stands for: Cancel if it is there, No beside Yes, OK when it is
  // alone. With no button at all the answer is still Cancel.
  for (const EscapeCase& c : {EscapeCase{{mbYes, mbNo, mbCancel}, mrCancel}, EscapeCase{{mbYes, mbNo}, mrNo},
                              EscapeCase{{mbOK}, mrOk}, EscapeCase{{}, mrCancel}}) {
    // Set anew in each pass, and to true, so that a kept state can be told from a box that is
    // simply unticked.
    cond = true;
    EXPECT_TRUE(RunModal([&] { answer = CondMessageDlg(QStringLiteral("?"), mtWarning, c.Buttons, cond); },
                         [](QWidget* D) { QTest::keyClick(D, Qt::Key_Escape); }));
    EXPECT_EQ(answer, c.Result);
    EXPECT_TRUE(cond);
  }

  // A custom check caption and a form caption; an information with OK.
  cond = false;
  EXPECT_TRUE(RunModal(
      [&] {
        answer = CondMessageDlg(QStringLiteral("The IDE does not support deleting Event Handlers.\r\n"
                                               "Kyx cleared TMainForm.ButtonClick implementation instead.\r\n"
                                               "Save will let the IDE remove it."),
                                mtInformation, {mbOK}, cond, QStringLiteral("Kyx"), QStringLiteral("Don't show again"));
      },
      [](QWidget* D) {
        EXPECT_EQ(D->windowTitle(), QStringLiteral("Kyx"));
        EXPECT_EQ(Box(D)->text(), QStringLiteral("Don't show again"));
        // The condition went in as false, so the true checked below can only come from this click.
        QTest::mouseClick(Box(D), Qt::LeftButton);
        QTest::mouseClick(Button(D, mbOK), Qt::LeftButton);
      },
      QStringLiteral("CondMessageDlg-OK")));
  EXPECT_EQ(answer, mrOk);
  EXPECT_TRUE(cond);
}

TEST(CondMessageDlg, FmtFillsPlaceholdersOnce) {
  bool cond = false;
  TModalResult answer = -1;
  QString shown;
  EXPECT_TRUE(RunModal(
      [&] {
        // The first argument holds a placeholder itself. %s becomes "Get%d" and the later %d
        // becomes 2, while the inserted %d has to stay as it is; filling the text a second time
        // would damage it.
        answer = CondMsgDlgFmt(QStringLiteral("Property access method %s still contains code.\rDelete method %d?"),
                               {QStringLiteral("Get%d"), 2}, mtConfirmation, {mbYes, mbNo}, cond);
      },
      [&](QWidget* D) {
        // Copied while the dialog is open, as the label is out of reach once the call has
        // returned.
        shown = MessageOf(D);
        QTest::mouseClick(Button(D, mbYes), Qt::LeftButton);
      },
      QStringLiteral("CondMessageDlg-Fmt")));
  EXPECT_EQ(shown, QStringLiteral("Property access method Get%d still contains code.\rDelete method 2?"));
  EXPECT_EQ(answer, mrYes);
  EXPECT_FALSE(cond);
}

// The forms' handler on the message bus.
class FormsDialogsTest : public ::testing::Test {
protected:
  // Puts the handler in place that answers the messages below; TearDown removes it, so it does not
  // stay on for other tests.
  void SetUp() override { InitializeFormsDialogs(); }
  void TearDown() override { FinalizeFormsDialogs(); }
};

TEST_F(FormsDialogsTest, QuestionWithCheckBoxShowsCondMessageDlg) {
  TQuestionAnswer answer;
  TQuestion question;
  question.Buttons = {mbYes, mbNo, mbCancel};
  // The caption is what asks for the check box: the plain question below sets none and gets a
  // dialog without a box.
  question.CheckCaption = DontAskAgainCaption();
  EXPECT_TRUE(RunModal(
      [&] { answer = TQuestionDialogMessage::Execute(nullptr, QStringLiteral("Rename Parameters:"), question); },
      [](QWidget* D) {
        ASSERT_NE(Box(D), nullptr);
        EXPECT_EQ(Box(D)->text(), QStringLiteral("Don't ask me again"));
        QTest::mouseClick(Box(D), Qt::LeftButton);
        QTest::mouseClick(Button(D, mbNo), Qt::LeftButton);
      }));
  EXPECT_EQ(answer.ModalResult, mrNo);
  // The tick is reported along with a No, so the caller gets it whatever button was clicked.
  EXPECT_TRUE(answer.Checked);
}

TEST_F(FormsDialogsTest, PlainQuestionShowsMessageDlgWithItsDefaultButton) {
  TQuestionAnswer answer;
  TQuestion question;
  question.DlgType = mtWarning;
  question.Buttons = {mbOK, mbCancel};
  // The default is Cancel but the test clicks OK, so the result shows the click and not the
  // default button.
  question.DefaultButton = mbCancel;
  EXPECT_TRUE(RunModal(
      [&] { answer = TQuestionDialogMessage::Execute(nullptr, QStringLiteral("Continue anyway?"), question); },
      [](QWidget* D) {
        EXPECT_EQ(Box(D), nullptr) << "no check box";
        EXPECT_EQ(D->windowTitle(), QStringLiteral("Warning"));
        EXPECT_TRUE(Button(D, mbCancel)->isDefault());
        QTest::mouseClick(Button(D, mbOK), Qt::LeftButton);
      }));
  EXPECT_EQ(answer.ModalResult, mrOk);
  EXPECT_FALSE(answer.Checked);
}

TEST_F(FormsDialogsTest, OptionChoiceShowsAMenu) {
  const TDialogChoices choices = {{0, QStringLiteral("Create function from function pointer"), true},
                                  {1, QStringLiteral("Insert function pointer type"), true},
                                  {2, QStringLiteral("Disabled"), false}};
  struct Case {
    std::vector<Qt::Key> Keys;
    TChoiceAnswer Expected;
  };
  // The first Down goes to the first entry, the second to the one with option 1, and Return picks
  // it. Escape gives no choice, and the option is then 0.
  const Case cases[] = {{{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {true, 1}},
                        {{Qt::Key_Escape}, {false, 0}}};
  for (const Case& c : cases) {
    bool seen = false;
    // Execute returns only after the menu has closed, so the keys have to come from a timer
    // started before it. The locals captured by reference are still alive then, because the same
    // pass of the loop is waiting in Execute.
    QTimer::singleShot(50, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      seen = true;
      EXPECT_EQ(menu->actions().size(), 3);
      EXPECT_FALSE(menu->actions().at(2)->isEnabled());
      // Only the first case sends more than one key, so the picture is saved once.
      if (c.Keys.size() > 1) SaveScreenshot(menu, QStringLiteral("PopupChoiceMenu-open"));
      for (Qt::Key key : c.Keys) QTest::keyClick(menu, key);
      // If the keys did not close the menu, this does; otherwise Execute would go on waiting and
      // the test would hang.
      if (menu->isVisible()) menu->close();
    });
    const TChoiceAnswer answer = TOptionChoiceDialogMessage::Execute(nullptr, choices);
    // Without this check a menu that never opened would pass the Escape case, whose expected
    // answer is an empty one.
    EXPECT_TRUE(seen);
    EXPECT_EQ(answer.Chosen, c.Expected.Chosen);
    EXPECT_EQ(answer.Option, c.Expected.Option);
  }
}

}  // namespace
