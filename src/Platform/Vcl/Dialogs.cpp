#include "Platform/Vcl/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace kyx {

namespace {

// Msg with a break opportunity (a zero-width space) after each path separator, dot, underscore
// and hyphen of every word wider than Width, and every 24 characters where a word has none, so
// that a long file name wraps inside the dialog instead of running off the screen. Shorter
// words stay as they are, and so does every message without such a word.
QString BreakableText(const QString& Msg, const QFontMetrics& Metrics, int Width) {
  static const QChar KBreak(0x200B);
  QString result;
  result.reserve(Msg.size());
  qsizetype start = 0;
  while (start < Msg.size()) {
    qsizetype end = start;
    while (end < Msg.size() && !Msg.at(end).isSpace()) ++end;
    const QString word = Msg.mid(start, end - start);
    if (Metrics.horizontalAdvance(word) <= Width) {
      result += word;
    } else {
      int run = 0;
      for (const QChar c : word) {
        result += c;
        ++run;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('.') || c == QLatin1Char('_') ||
            c == QLatin1Char('-') || run >= 24) {
          result += KBreak;
          run = 0;
        }
      }
    }
    while (end < Msg.size() && Msg.at(end).isSpace()) result += Msg.at(end++);
    start = end;
  }
  return result;
}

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

// Distances of the dialog's parts, in pixels.
constexpr int KMargin = 12;         // client edge to icon, text and buttons
constexpr int KIconSpacing = 12;    // icon to text
constexpr int KButtonsSpacing = 16; // text to the button row
constexpr int KButtonGap = 8;       // between buttons
constexpr int KMinButtonWidth = 75;
constexpr int KMinButtonHeight = 25;

// The message form has no layout: its parts are placed once when it is built, so a caller may
// move or hide buttons afterwards. Escape and the close box answer the result of the visible
// Cancel, else No, else OK button (mrCancel without any of them).
class TMessageForm final : public QDialog {
public:
  using QDialog::QDialog;
  void reject() override {
    for (TMsgDlgBtn button : {mbCancel, mbNo, mbOK}) {
      QPushButton* push = MessageDialogButton(this, button);
      if (push && !push->isHidden()) {
        done(MsgDlgButtonResult(button));
        return;
      }
    }
    done(mrCancel);
  }
};

}  // namespace

QString MsgDlgButtonName(TMsgDlgBtn Button) { return QString::fromUtf16(KButtons[Button].Name); }

TModalResult MsgDlgButtonResult(TMsgDlgBtn Button) { return KButtons[Button].Result; }

QDialog* CreateMessageDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, QWidget* Parent) {
  auto dialog = std::make_unique<TMessageForm>(Parent);
  TMessageForm* form = dialog.get();
  static const char16_t* const captions[] = {u"Warning", u"Error", u"Information", u"Confirm"};
  form->setWindowTitle(DlgType == mtCustom ? QApplication::applicationName() : QString::fromUtf16(captions[DlgType]));
  form->setObjectName(QStringLiteral("MessageDialog"));

  // The icon at the top left, the text beside it, wrapped at half the screen's width.
  int textLeft = KMargin;
  int iconSize = 0;
  static constexpr QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                                     QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion};
  if (DlgType != mtCustom) {
    iconSize = form->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, form);
    auto* icon = new QLabel(form);
    icon->setObjectName(QStringLiteral("Image"));
    icon->setPixmap(form->style()->standardIcon(icons[DlgType], nullptr, form).pixmap(iconSize, iconSize));
    icon->setGeometry(KMargin, KMargin, iconSize, iconSize);
    textLeft += iconSize + KIconSpacing;
  }
  auto* message = new QLabel(form);
  message->setObjectName(QStringLiteral("Message"));
  message->setTextFormat(Qt::PlainText);
  message->setWordWrap(true);
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int wrapWidth = screen ? std::max(screen->availableGeometry().width() / 2, 200) : 400;
  const QFontMetrics metrics(message->font());
  const QString shown = BreakableText(Msg, metrics, wrapWidth);
  message->setText(shown);
  const int textWidth = std::min(
      metrics.boundingRect(QRect(0, 0, wrapWidth, 0), Qt::TextWordWrap | Qt::TextExpandTabs, shown).width() + 2,
      wrapWidth + 2);
  const int textHeight = std::max(message->heightForWidth(textWidth), metrics.height());
  // A short text stands centred beside the icon, a long one starts at its top.
  const int textTop = KMargin + std::max(0, (iconSize - textHeight) / 2);
  message->setGeometry(textLeft, textTop, textWidth, textHeight);

  // The buttons, all of one size, centred in a row below.
  QList<QPushButton*> row;
  QSize buttonSize(KMinButtonWidth, KMinButtonHeight);
  const TMsgDlgBtn defaultButton = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbRetry;
  for (int b = mbYes; b <= mbClose; ++b) {
    const auto button = static_cast<TMsgDlgBtn>(b);
    if (!Buttons.Contains(button)) continue;
    auto* push = new QPushButton(QString::fromUtf16(KButtons[b].Caption), form);
    push->setObjectName(MsgDlgButtonName(button));
    push->setAutoDefault(false);
    push->setDefault(button == defaultButton);
    const TModalResult result = KButtons[b].Result;
    if (result != mrNone) QObject::connect(push, &QPushButton::clicked, form, [form, result] { form->done(result); });
    buttonSize = buttonSize.expandedTo(push->sizeHint());
    row << push;
  }
  const int rowWidth = row.isEmpty() ? 0 : int(row.size()) * (buttonSize.width() + KButtonGap) - KButtonGap;
  const int clientWidth = std::max(textLeft + textWidth, KMargin + rowWidth) + KMargin;
  const int rowTop = std::max(KMargin + iconSize, textTop + textHeight) + KButtonsSpacing;
  int x = (clientWidth - rowWidth) / 2;
  for (QPushButton* push : row) {
    push->setGeometry(QRect(QPoint(x, rowTop), buttonSize));
    x += buttonSize.width() + KButtonGap;
  }
  form->setFixedSize(clientWidth, rowTop + buttonSize.height() + KMargin);
  if (QPushButton* chosen = MessageDialogButton(form, defaultButton)) chosen->setFocus();
  return dialog.release();
}

QPushButton* MessageDialogButton(const QDialog* Dialog, TMsgDlgBtn Button) {
  return Dialog->findChild<QPushButton*>(MsgDlgButtonName(Button), Qt::FindDirectChildrenOnly);
}

void SetMessageDialogDefault(QDialog* Dialog, TMsgDlgBtn DefaultButton) {
  QPushButton* chosen = MessageDialogButton(Dialog, DefaultButton);
  if (!chosen) return;
  const auto buttons = Dialog->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
  for (QPushButton* push : buttons) push->setDefault(push == chosen);
  chosen->setFocus();
}

TModalResult MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int, TMsgDlgBtn DefaultButton) {
  std::unique_ptr<QDialog> dialog(CreateMessageDialog(Msg, DlgType, Buttons, QApplication::activeWindow()));
  if (Buttons.Contains(DefaultButton)) SetMessageDialogDefault(dialog.get(), DefaultButton);
  return dialog->exec();
}

}  // namespace kyx
