/*
 * Builds a message dialog with a check box by asking for two buttons more than the caller wants,
 * hiding them, and using the room they create. CreateCondMessageDialog does the layout and hands
 * the dialog over unshown; CondMessageDlg runs it and copies the box's state back. CondMsgDlgFmt
 * only formats the text first.
 */
#include "Controls/CondMsgDlg.h"

#include "World/Kyx.Messaging.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace kyx {

namespace {

constexpr int KEdge = 8;  // the check box's left edge, and the gaps of the right-aligned buttons

}  // namespace

QDialog* CreateCondMessageDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, bool Cond,
                                 const QString& FormCaption, const QString& CheckMsg, QWidget* Parent) {
  // The two spares make room for the check box; they are taken from mbClose down.
  TMsgDlgButtons spares;
  for (int b = mbClose; b >= mbYes && spares.Size() < 2; --b)
    if (!Buttons.Contains(TMsgDlgBtn(b))) spares.Include(TMsgDlgBtn(b));
  KYX_ASSERT(spares.Size() == 2, "CondMessageDlg needs two buttons that are not requested");

  // Held by a smart pointer until release() at the end, so an exception during layout frees the
  // dialog.
  std::unique_ptr<QDialog> dialog(CreateMessageDialog(Msg, DlgType, Buttons + spares, Parent));
  QPushButton* spareRow = nullptr;
  spares.ForEach([&](TMsgDlgBtn B) {
    // A spare loses its default status as well as its visibility, so that Enter cannot trigger a
    // hidden button.
    QPushButton* spare = MessageDialogButton(dialog.get(), B);
    spare->setDefault(false);
    spare->hide();
    spareRow = spare;
  });
  // The first requested button in this order becomes the default: with both mbOK and mbYes, mbOK
  // wins. With none of the three, no default is set here.
  for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
    if (Buttons.Contains(b)) {
      SetMessageDialogDefault(dialog.get(), b);
      break;
    }

  auto* box = new QCheckBox(CheckMsg.isEmpty() ? DontAskAgainCaption() : CheckMsg, dialog.get());
  box->setObjectName(QString::fromLatin1(KCondCheckBoxName));
  box->setChecked(Cond);
  const int boxWidth = QFontMetrics(dialog->font()).horizontalAdvance(box->text()) + 20;

  // The requested buttons stand right-aligned; the dialog widens when they would reach the box.
  int width = dialog->width();
  int buttonsWidth = 0;
  Buttons.ForEach([&](TMsgDlgBtn B) { buttonsWidth += MessageDialogButton(dialog.get(), B)->width() + KEdge; });
  // With a 140-pixel box and two 75-pixel buttons, the buttons need 166 and the total is 322: a
  // 300-pixel dialog grows to 322, a 400-pixel one stays.
  width = std::max(width, KEdge + boxWidth + KEdge + buttonsWidth);
  dialog->setFixedWidth(width);
  int x = width;
  QPushButton* leftmost = nullptr;
  for (int b = mbClose; b >= mbYes; --b) {
    if (!Buttons.Contains(TMsgDlgBtn(b))) continue;
    QPushButton* push = MessageDialogButton(dialog.get(), TMsgDlgBtn(b));
    // Places buttons from the right edge leftwards. At width 322 the two land at x 239 and 156, 8
    // pixels clear of a box ending at 148.
    push->move(x - push->width() - KEdge, push->y());
    x = push->x();
    leftmost = push;
  }

  // The check box at the left, centred on the leftmost button, or on the spares' row.
  const QPushButton* anchor = leftmost ? leftmost : spareRow;
  const int boxHeight = box->sizeHint().height();
  box->setGeometry(KEdge, anchor->y() + (anchor->height() - boxHeight) / 2, boxWidth, boxHeight);

  if (!FormCaption.isEmpty()) dialog->setWindowTitle(FormCaption);
  return dialog.release();
}

TModalResult CondMessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, bool& Cond,
                            const QString& FormCaption, const QString& CheckMsg) {
  std::unique_ptr<QDialog> dialog(
      CreateCondMessageDialog(Msg, DlgType, Buttons, Cond, FormCaption, CheckMsg, QApplication::activeWindow()));
  const TModalResult result = dialog->exec();
  // Read however the dialog was closed, so Cond changes even when the user cancels; a caller that
  // wants otherwise must check the result.
  Cond = dialog->findChild<QCheckBox*>(QString::fromLatin1(KCondCheckBoxName))->isChecked();
  return result;
}

TModalResult CondMsgDlgFmt(const QString& Msg, std::initializer_list<TVarRec> Args, TMsgDlgType DlgType,
                           TMsgDlgButtons Buttons, bool& Cond, const QString& FormCaption, const QString& CheckMsg) {
  // Formatting happens only here, so a percent sign inside an argument reaches the dialog
  // unchanged.
  return CondMessageDlg(Format(Msg, Args), DlgType, Buttons, Cond, FormCaption, CheckMsg);
}

}  // namespace kyx
