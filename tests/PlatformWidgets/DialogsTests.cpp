/*
 * Builds message dialogs and works them as a user would, by clicking buttons and pressing keys.
 * Child widgets are looked up by object name: buttons under the names MsgDlgButtonName gives, the
 * text as "Message", the icon as "Image". A dialog from CreateMessageDialog belongs to the test
 * and is shown without blocking, so its outcome is read from result(). MessageDlg blocks until it
 * is answered, so RunModal makes the call and hands the open dialog to a second callback that
 * answers it.
 */
#include "Platform/Vcl/Dialogs.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

// Null when no child button has that name. The callers dereference the result at once, so they may
// ask only for buttons the dialog was created with.
QPushButton* Button(QWidget* Dialog, const char* Name) {
  return Dialog->findChild<QPushButton*>(QString::fromLatin1(Name));
}

// The names of the visible buttons from left to right.
QStringList ButtonsLeftToRight(QWidget* Dialog) {
  // x() counts from the parent widget's left edge, so sorting by it gives the order on screen only
  // while the buttons share one parent.
  QList<QPushButton*> buttons = Dialog->findChildren<QPushButton*>();
  std::sort(buttons.begin(), buttons.end(), [](QPushButton* A, QPushButton* B) { return A->x() < B->x(); });
  QStringList names;
  // Children of a dialog that is not shown are not visible either, so the list is empty unless the
  // caller shows the dialog first.
  for (QPushButton* b : buttons)
    if (b->isVisible()) names << b->objectName();
  return names;
}

// Both tables are indexed by the button's enum value, so their order must follow TMsgDlgBtn with
// mbYes at 0. mbHelp, for instance, is 10 and picks "Help" and mrNone.
TEST(MessageDialog, ButtonNamesAndResults) {
  const char* names[] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll",
                         "Help", "Close"};
  // mrNone stands in the place of Help, the one button that does not end the dialog.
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
  // Button positions, visibility and simulated input are all checked on a window that is really on
  // screen. ASSERT stops here because nothing below means much without it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Confirm"));
  EXPECT_EQ(ButtonsLeftToRight(dialog.get()), (QStringList{"Yes", "No", "Cancel", "Help"}));
  // No default button was requested, so this is the dialog's own choice.
  EXPECT_TRUE(Button(dialog.get(), "Yes")->isDefault());
  // The object name is the bare "No", while the caption carries the & of its keyboard shortcut.
  // That is why buttons are found by name and not by text.
  EXPECT_EQ(Button(dialog.get(), "No")->text(), QStringLiteral("&No"));
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("Message"))->text(), QStringLiteral("Save changes?"));

  // Help has to be clicked before No: it leaves the dialog open for the next click, whereas No
  // closes it.
  QTest::mouseClick(Button(dialog.get(), "Help"), Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible()) << "Help does not close the dialog";
  QTest::mouseClick(Button(dialog.get(), "No"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  // Closing only hides the dialog. The unique_ptr still owns it, so the result can be read
  // afterwards.
  EXPECT_EQ(dialog->result(), mrNo);

  // What Escape answers and which button is the default, per button set. Escape gives mrCancel
  // where there is a Cancel button, mrNo for Yes and No, and mrOk for a lone OK. Abort, Retry,
  // Ignore also gives mrCancel, although none of the three has that result. The default is the
  // first button except in that last set, where it is Retry.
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

TEST(MessageDialog, CaptionAndIconPerType) {
  struct Case {
    TMsgDlgType Type;
    const char* Caption;
    QStyle::StandardPixmap Icon;  // ignored for mtCustom, which has none
  };
  const Case cases[] = {{mtWarning, "Warning", QStyle::SP_MessageBoxWarning},
                        {mtError, "Error", QStyle::SP_MessageBoxCritical},
                        {mtInformation, "Information", QStyle::SP_MessageBoxInformation},
                        {mtConfirmation, "Confirm", QStyle::SP_MessageBoxQuestion},
                        {mtCustom, nullptr, QStyle::SP_CustomBase}};
  for (const Case& c : cases) {
    std::unique_ptr<QDialog> d(CreateMessageDialog(QStringLiteral("Text"), c.Type, {mbOK}));
    // mtCustom has no caption of its own, so its title falls back to the application's name.
    EXPECT_EQ(d->windowTitle(), c.Caption ? QString::fromLatin1(c.Caption) : QApplication::applicationName());
    auto* image = d->findChild<QLabel*>(QStringLiteral("Image"));
    // For mtCustom the label must be absent, not merely empty. Leaving the turn here also keeps
    // SP_CustomBase, which only fills the table's column, from being asked of the style.
    if (c.Type == mtCustom) {
      EXPECT_EQ(image, nullptr) << "a custom dialog has no icon";
      continue;
    }
    ASSERT_NE(image, nullptr) << c.Caption;
    // The expected picture comes from the dialog's own style, at that style's icon size and for
    // that widget. The images are compared pixel by pixel, so a difference in any of these would
    // fail the check.
    const int size = d->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, d.get());
    const QImage expected = d->style()->standardIcon(c.Icon, nullptr, d.get()).pixmap(size, size).toImage();
    EXPECT_EQ(image->pixmap().toImage(), expected) << c.Caption << ": the style's standard icon of the type";
  }
}

TEST(MessageDialog, EveryButtonInOrderWithCaptionAndResult) {
  // Range includes both ends, which gives all twelve buttons.
  const TMsgDlgButtons all = TMsgDlgButtons::Range(mbYes, mbClose);
  // Indexed by button value like the names, but these are the texts on screen: "NoToAll" reads
  // "N&o to All", and OK and Cancel have no shortcut letter.
  const char* captions[] = {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "N&o to All",
                            "Yes to &All", "&Help", "&Close"};
  std::unique_ptr<QDialog> dialog(CreateMessageDialog(QStringLiteral("All of them"), mtCustom, all));
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  QStringList expectedOrder;
  for (int b = mbYes; b <= mbClose; ++b) expectedOrder << MsgDlgButtonName(TMsgDlgBtn(b));
  EXPECT_EQ(ButtonsLeftToRight(dialog.get()), expectedOrder);
  // Each turn checks the button's caption and place in the full dialog, then clicks its twin in a
  // fresh dialog holding only that button. Clicking in the full dialog would close it at the first
  // button, Yes.
  for (int b = mbYes; b <= mbClose; ++b) {
    QPushButton* push = dialog->findChild<QPushButton*>(MsgDlgButtonName(TMsgDlgBtn(b)));
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->text(), QString::fromLatin1(captions[b]));
    EXPECT_TRUE(dialog->rect().contains(push->geometry())) << captions[b] << " lies inside the dialog";
    std::unique_ptr<QDialog> one(CreateMessageDialog(QStringLiteral("One"), mtWarning, {TMsgDlgBtn(b)}));
    one->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(one.get()));
    // A marker planted before the click. If it is still there afterwards, as Help requires, the
    // click wrote no result at all.
    one->setResult(-1);
    QTest::mouseClick(one->findChild<QPushButton*>(MsgDlgButtonName(TMsgDlgBtn(b))), Qt::LeftButton);
    if (b == mbHelp) {
      EXPECT_TRUE(one->isVisible()) << "Help has no result";
      EXPECT_EQ(one->result(), -1);
    } else {
      EXPECT_FALSE(one->isVisible()) << captions[b];
      EXPECT_EQ(one->result(), MsgDlgButtonResult(TMsgDlgBtn(b))) << captions[b];
    }
  }
  // None of this dialog's own buttons was clicked, so it is still open for the picture.
  SaveScreenshot(dialog.get(), QStringLiteral("MessageDlg-Custom-AllButtons"));
}

// These dialogs are measured without being shown, so CreateMessageDialog must have finished the
// layout by the time it returns.
TEST(MessageDialog, WidthGrowsWithTheButtonsAndLongTextWraps) {
  std::unique_ptr<QDialog> one(CreateMessageDialog(QStringLiteral("Go?"), mtConfirmation, {mbOK}));
  std::unique_ptr<QDialog> four(CreateMessageDialog(QStringLiteral("Go?"), mtConfirmation, {mbYes, mbNo, mbCancel, mbHelp}));
  std::unique_ptr<QDialog> six(
      CreateMessageDialog(QStringLiteral("Go?"), mtConfirmation, {mbYes, mbNo, mbCancel, mbAll, mbHelp, mbClose}));
  EXPECT_LT(one->width(), four->width());
  EXPECT_LT(four->width(), six->width());

  QString longText;
  // "word0 " to "word39 " make 270 characters, with a space after each word where a line may
  // break.
  for (int i = 0; i < 40; ++i) longText += QStringLiteral("word%1 ").arg(i);
  std::unique_ptr<QDialog> wrapped(CreateMessageDialog(longText, mtWarning, {mbOK}));
  const auto* message = wrapped->findChild<QLabel*>(QStringLiteral("Message"));
  // The limit has two pixels of tolerance: with 800 pixels available, half is 400 and the label
  // may be up to 402 wide.
  const int screenHalf = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
  EXPECT_LE(message->width(), screenHalf + 2) << "the text wraps at half the screen's width";
  EXPECT_GT(message->height(), 2 * message->fontMetrics().height()) << "into several lines";
  // Both positions are compared directly, which holds as long as the label and the button lie in
  // the same parent.
  EXPECT_GE(wrapped->findChild<QPushButton*>(QStringLiteral("OK"))->y(), message->geometry().bottom())
      << "the buttons stand below the text";
  SaveScreenshot(wrapped.get(), QStringLiteral("MessageDlg-Warning-LongText"));
}

// A file name longer than the screen is wide wraps at its separators: the box stays inside the
// screen and shows the whole name.
TEST(MessageDialog, AVeryLongFileNameWrapsInsideTheScreen) {
  QString path = QStringLiteral("/home/user");
  // The thirty folders add 860 characters without a single space, and the file name that follows
  // has 74 more with no separator inside.
  for (int i = 0; i < 30; ++i) path += QStringLiteral("/a_rather_long_folder_name_%1").arg(i);
  path += QStringLiteral("/WithoutAnyBreakAtAllInItsOwnNameBecauseSomeoneTypedItLikeThisOnPurpose.dpr");
  const QString text = QStringLiteral("Cannot open \"%1\": no such file.").arg(path);
  std::unique_ptr<QDialog> box(CreateMessageDialog(text, mtError, {mbOK}));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(box->width(), screen.width());
  const auto* message = box->findChild<QLabel*>(QStringLiteral("Message"));
  // heightForWidth is the height the wrapped text needs at the label's actual width. A lower label
  // would cut off its last lines.
  EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "every line shows";
  QString shown = message->text();
  // U+200B is the zero-width space, which permits a line break without being seen. With those
  // removed, the label's text must match the original character for character.
  shown.remove(QChar(0x200B));
  EXPECT_EQ(shown, text) << "nothing of the name is lost";
  SaveScreenshot(box.get(), QStringLiteral("MessageDlg-Error-LongFileName"));
}

TEST(MessageDialog, MessageDlgAnswersTheButtonsResult) {
  TModalResult answer = -1;
  EXPECT_TRUE(RunModal(
      [&] {
        // The assignment happens only after the dialog has closed. The second callback runs while
        // this call is still blocked.
        answer = MessageDlg(QStringLiteral("The unit \"Shapes\" has unsaved changes.\nSave them now?"),
                            mtConfirmation, {mbYes, mbNo, mbCancel}, 0, mbNo);
      },
      [](QWidget* Dialog) {
        // The last argument of MessageDlg overrides the dialog's own choice, which for these
        // buttons would be Yes.
        EXPECT_TRUE(Button(Dialog, "No")->isDefault()) << "the requested default button";
        EXPECT_FALSE(Button(Dialog, "Yes")->isDefault());
        QTest::mouseClick(Button(Dialog, "Cancel"), Qt::LeftButton);
      },
      QStringLiteral("MessageDlg-Confirmation-YesNoCancel")));
  EXPECT_EQ(answer, mrCancel);

  // Enter answers the requested default button, which has the focus.
  EXPECT_TRUE(RunModal(
      [&] { answer = MessageDlg(QStringLiteral("Delete?"), mtConfirmation, {mbYes, mbNo, mbCancel}, 0, mbNo); },
      [](QWidget* Dialog) {
        EXPECT_EQ(QApplication::focusWidget(), Button(Dialog, "No"));
        // The key goes to whatever has the focus, as a real keystroke would, not to a button
        // picked by the test.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      }));
  EXPECT_EQ(answer, mrNo);

  EXPECT_TRUE(RunModal(
      [&] {
        // Yes is the requested default here, yet Escape must still answer Cancel.
        answer = MessageDlg(QStringLiteral("The file \"Shapes.pas\" was changed on disk.\nReload it and lose your edits?"),
                            mtWarning, {mbYes, mbNo, mbCancel}, 0, mbYes);
      },
      [](QWidget* Dialog) { QTest::keyClick(Dialog, Qt::Key_Escape); }, QStringLiteral("MessageDlg-Warning-YesNoCancel")));
  EXPECT_EQ(answer, mrCancel);

  for (TMsgDlgType type : {mtWarning, mtError, mtInformation}) {
    // Indexed by the dialog type, so the order must stay that of mtWarning, mtError and
    // mtInformation, counted from 0.
    static const char* const names[] = {"MessageDlg-Warning-OK", "MessageDlg-Error-OK", "MessageDlg-Information-OK"};
    EXPECT_TRUE(RunModal(
        [&] { answer = MessageDlg(QStringLiteral("Nothing to rename."), type, {mbOK}, 0, mbOK); },
        [](QWidget* Dialog) { QTest::keyClick(Dialog, Qt::Key_Return); }, QString::fromLatin1(names[type])));
    EXPECT_EQ(answer, mrOk);
  }
}

}  // namespace
