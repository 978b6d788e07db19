#include "Platform/Vcl/Dialogs.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

QPushButton* Button(QWidget* Dialog, const char* Name) {
  return Dialog->findChild<QPushButton*>(QString::fromLatin1(Name));
}

// The names of the visible buttons from left to right.
QStringList ButtonsLeftToRight(QWidget* Dialog) {
  QList<QPushButton*> buttons = Dialog->findChildren<QPushButton*>();
  std::sort(buttons.begin(), buttons.end(), [](QPushButton* A, QPushButton* B) { return A->x() < B->x(); });
  QStringList names;
  for (QPushButton* b : buttons)
    if (b->isVisible()) names << b->objectName();
  return names;
}

TEST(MessageDialog, ButtonNamesAndResults) {
  const char* names[] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll",
                         "Help", "Close"};
  const TModalResult results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll,
                                  mrYesToAll, mrNone, mrClose};
  for (int b = mbYes; b <= mbClose; ++b) {
    EXPECT_EQ(MsgDlgButtonName(TMsgDlgBtn(b)), QString::fromLatin1(names[b]));
    EXPECT_EQ(MsgDlgButtonResult(TMsgDlgBtn(b)), results[b]);
  }
}

TEST(MessageDialog, LayoutDefaultAndCancel) {
  std::unique_ptr<QDialog> dialog(
      CreateMessageDialog(QStringLiteral("Save changes?"), mtConfirmation, {mbYes, mbNo, mbCancel, mbHelp}));
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Confirmation"));
  EXPECT_EQ(ButtonsLeftToRight(dialog.get()), (QStringList{"Yes", "No", "Cancel", "Help"}));
  EXPECT_TRUE(Button(dialog.get(), "Yes")->isDefault());
  EXPECT_EQ(Button(dialog.get(), "No")->text(), QStringLiteral("&No"));
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("Message"))->text(), QStringLiteral("Save changes?"));

  QTest::mouseClick(Button(dialog.get(), "Help"), Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible()) << "Help does not close the dialog";
  QTest::mouseClick(Button(dialog.get(), "No"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), mrNo);

  struct Case {
    TMsgDlgButtons Buttons;
    TModalResult Escape;
    const char* Default;
  };
  const Case cases[] = {{{mbYes, mbNo, mbCancel}, mrCancel, "Yes"},
                        {{mbYes, mbNo}, mrNo, "Yes"},
                        {{mbOK}, mrOk, "OK"},
                        {{mbOK, mbCancel}, mrCancel, "OK"},
                        {{mbAbort, mbRetry, mbIgnore}, mrCancel, "Retry"}};
  for (const Case& c : cases) {
    std::unique_ptr<QDialog> d(CreateMessageDialog(QStringLiteral("?"), mtWarning, c.Buttons));
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    EXPECT_TRUE(Button(d.get(), c.Default)->isDefault()) << c.Default;
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_EQ(d->result(), c.Escape) << c.Default;
  }
}

TEST(MessageDialog, MessageDlgAnswersTheButtonsResult) {
  TModalResult answer = -1;
  EXPECT_TRUE(RunModal(
      [&] {
        answer = MessageDlg(QStringLiteral("The unit \"Shapes\" has unsaved changes.\nSave them now?"),
                            mtConfirmation, {mbYes, mbNo, mbCancel}, 0, mbNo);
      },
      [](QWidget* Dialog) {
        EXPECT_TRUE(Button(Dialog, "No")->isDefault()) << "the requested default button";
        EXPECT_FALSE(Button(Dialog, "Yes")->isDefault());
        QTest::mouseClick(Button(Dialog, "Cancel"), Qt::LeftButton);
      },
      QStringLiteral("MessageDlg-Confirmation-YesNoCancel")));
  EXPECT_EQ(answer, mrCancel);

  for (TMsgDlgType type : {mtWarning, mtError, mtInformation}) {
    static const char* const names[] = {"MessageDlg-Warning-OK", "MessageDlg-Error-OK", "MessageDlg-Information-OK"};
    EXPECT_TRUE(RunModal(
        [&] { answer = MessageDlg(QStringLiteral("Nothing to rename."), type, {mbOK}, 0, mbOK); },
        [](QWidget* Dialog) { QTest::keyClick(Dialog, Qt::Key_Return); }, QString::fromLatin1(names[type])));
    EXPECT_EQ(answer, mrOk);
  }
}

}  // namespace
