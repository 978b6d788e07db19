#include "Platform/Vcl/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

namespace {

struct TButtonInfo {
  const char16_t* Name;
  const char16_t* Caption;
  TModalResult Result;
};

constexpr TButtonInfo KButtons[] = {
    {u"Yes", u"&Yes", mrYes},          {u"No", u"&No", mrNo},
    {u"OK", u"OK", mrOk},              {u"Cancel", u"Cancel", mrCancel},
    {u"Abort", u"&Abort", mrAbort},    {u"Retry", u"&Retry", mrRetry},
    {u"Ignore", u"&Ignore", mrIgnore}, {u"All", u"&All", mrAll},
    {u"NoToAll", u"N&o to All", mrNoToAll}, {u"YesToAll", u"Yes to &All", mrYesToAll},
    {u"Help", u"&Help", mrNone},       {u"Close", u"&Close", mrClose}};

// Escape and the close box answer the cancel result instead of QDialog's "rejected".
class TMessageForm final : public QDialog {
public:
  using QDialog::QDialog;
  TModalResult FCancelResult = mrCancel;
  void reject() override { done(FCancelResult); }
};

}  // namespace

QString MsgDlgButtonName(TMsgDlgBtn Button) { return QString::fromUtf16(KButtons[Button].Name); }

TModalResult MsgDlgButtonResult(TMsgDlgBtn Button) { return KButtons[Button].Result; }

QDialog* CreateMessageDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, QWidget* Parent) {
  auto dialog = std::make_unique<TMessageForm>(Parent);
  static const char16_t* const captions[] = {u"Warning", u"Error", u"Information", u"Confirmation"};
  dialog->setWindowTitle(DlgType == mtCustom ? QApplication::applicationName()
                                             : QString::fromUtf16(captions[DlgType]));
  dialog->setObjectName(QStringLiteral("MessageDialog"));

  auto* layout = new QVBoxLayout(dialog.get());
  layout->setContentsMargins(16, 16, 16, 12);
  layout->setSpacing(16);
  auto* top = new QHBoxLayout;
  top->setSpacing(14);
  static constexpr QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                                     QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion};
  if (DlgType != mtCustom) {
    auto* icon = new QLabel(dialog.get());
    icon->setObjectName(QStringLiteral("Image"));
    const int size = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog.get());
    icon->setPixmap(dialog->style()->standardIcon(icons[DlgType], nullptr, dialog.get()).pixmap(size, size));
    top->addWidget(icon, 0, Qt::AlignTop);
  }
  auto* message = new QLabel(Msg, dialog.get());
  message->setObjectName(QStringLiteral("Message"));
  message->setTextFormat(Qt::PlainText);
  message->setWordWrap(false);
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  top->addWidget(message, 1);
  layout->addLayout(top);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch();
  const TMsgDlgBtn defaultButton = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbRetry;
  TMessageForm* form = dialog.get();
  form->FCancelResult = Buttons.Contains(mbCancel) ? mrCancel
                        : Buttons.Contains(mbNo)   ? mrNo
                        : Buttons.Contains(mbOK)   ? mrOk
                                                   : mrCancel;
  for (int b = mbYes; b <= mbClose; ++b) {
    const auto button = static_cast<TMsgDlgBtn>(b);
    if (!Buttons.Contains(button)) continue;
    auto* push = new QPushButton(QString::fromUtf16(KButtons[b].Caption), form);
    push->setObjectName(MsgDlgButtonName(button));
    push->setMinimumWidth(75);
    push->setAutoDefault(false);
    push->setDefault(button == defaultButton);
    const TModalResult result = KButtons[b].Result;
    if (result != mrNone) QObject::connect(push, &QPushButton::clicked, form, [form, result] { form->done(result); });
    row->addWidget(push);
  }
  row->addStretch();
  layout->addLayout(row);
  layout->addStrut(260);  // a short message still gets a dialog of a usual width
  layout->setSizeConstraint(QLayout::SetFixedSize);
  return dialog.release();
}

TModalResult MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int, TMsgDlgBtn DefaultButton) {
  std::unique_ptr<QDialog> dialog(CreateMessageDialog(Msg, DlgType, Buttons, QApplication::activeWindow()));
  if (Buttons.Contains(DefaultButton)) {
    const auto buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* push : buttons) push->setDefault(push->objectName() == MsgDlgButtonName(DefaultButton));
    if (auto* chosen = dialog->findChild<QPushButton*>(MsgDlgButtonName(DefaultButton))) chosen->setFocus();
  }
  return dialog->exec();
}

}  // namespace kyx
