/*
 * Gathers report lines in a stream's buffer and moves them into a dialog's memo when the stream is
 * freed; the Print button then passes the memo's lines to a stream from the text stream factory. A
 * form and its stream point at each other, and whichever is destroyed first clears the other's
 * pointer, so either may go first. Forms enter a shared list at the end of their construction and
 * leave it in their destructor.
 */
#include "World/Txprvfrm.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace kyx {

namespace {

// Created on the first call, so the list exists before the first form registers itself.
std::vector<TTextPreviewForm*>& PreviewFormList() {
  static std::vector<TTextPreviewForm*> List;
  return List;
}

}  // namespace

const std::vector<TTextPreviewForm*>& PreviewForms() {
  return PreviewFormList();
}

// --- TPreviewStream -----------------------------------------------------------------------

TPreviewStream::TPreviewStream(TTextPreviewForm* AForm) : TPreviewStream(AForm, std::make_unique<TStringList>()) {}

// The base class is initialized before the members, so it gets the raw pointer while ABuffer still
// owns the list; moving the owner into FBuffer leaves the list at the same address.
TPreviewStream::TPreviewStream(TTextPreviewForm* AForm, std::unique_ptr<TStringList> ABuffer)
    : TStringsText(ABuffer.get(), false), FBuffer(std::move(ABuffer)), FForm(AForm),
      FSaveCursor(Screen().Cursor()) {
  Screen().SetCursor(crHourGlass);
}

TPreviewStream::~TPreviewStream() {
  // The buffer goes before the base class lets go of it.
  SetStrings(nullptr);
  // When the form has gone first, the collected lines are dropped and just the cursor is restored.
  if (FForm) {
    QStringList Lines;
    Lines.reserve(FBuffer->Count());
    for (int I = 0; I < FBuffer->Count(); ++I)
      Lines << FBuffer->Strings(I);
    // Replaces whatever an earlier stream left in the memo; the lines "a" and "b" become "a\nb",
    // with no break at the end.
    FForm->FMemo->setPlainText(Lines.join(QLatin1Char('\n')));
    // Lets the next PreviewStream() call start a new stream instead of returning this freed one.
    FForm->FPreviewStream = nullptr;
  }
  Screen().SetCursor(FSaveCursor);
}

// --- TTextPreviewForm ---------------------------------------------------------------------

TTextPreviewForm::TTextPreviewForm(QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Print preview"));
  setFont(QFont(QStringLiteral("Segoe UI"), 9));
  FMemo = new QPlainTextEdit(this);
  FMemo->setObjectName(QStringLiteral("Memo"));
  FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FMemo->setTabChangesFocus(false);
  FPanel1 = new QWidget(this);
  FPanel1->setObjectName(QStringLiteral("Panel1"));
  FPanel1->setFixedHeight(41);
  FPrintBtn = new QPushButton(QStringLiteral("&Print"), FPanel1);
  FPrintBtn->setObjectName(QStringLiteral("PrintBtn"));
  FExitBtn = new QPushButton(QStringLiteral("&Close"), FPanel1);
  FExitBtn->setObjectName(QStringLiteral("ExitBtn"));
  FPrintBtn->setAutoDefault(false);
  FExitBtn->setAutoDefault(false);
  // The Close button 7 pixels from the right edge, the Print button 7 pixels left of it.
  auto* Buttons = new QHBoxLayout(FPanel1);
  Buttons->setContentsMargins(7, 0, 7, 0);
  Buttons->setSpacing(7);
  Buttons->addStretch();
  Buttons->addWidget(FPrintBtn);
  Buttons->addWidget(FExitBtn);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(FMemo);
  Layout->addWidget(FPanel1);
  // Must come before the centring, which subtracts the middle of rect(): (340, 227) at this size.
  resize(682, 456);
  // The first preview is centred; later ones take the system's default position.
  if (PreviewFormList().empty())
    if (QScreen* S = QGuiApplication::primaryScreen())
      move(S->availableGeometry().center() - rect().center());
  connect(FPrintBtn, &QPushButton::clicked, this, [this] { CallGuarded([this] { PrintBtnClick(); }); });
  // Closing hides the form without destroying it, so it stays in PreviewForms().
  connect(FExitBtn, &QPushButton::clicked, this, &QWidget::hide);
  // Comes after the test for an empty list above; registered earlier, the first form would not be
  // centred.
  PreviewFormList().push_back(this);
}

TTextPreviewForm::~TTextPreviewForm() {
  if (FPreviewStream)
    FPreviewStream->FForm = nullptr;
  auto& List = PreviewFormList();
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

TPreviewStream* TTextPreviewForm::PreviewStream() {
  // Calls made before the stream is freed share one stream, so their lines collect in the same
  // buffer.
  if (!FPreviewStream)
    FPreviewStream = new TPreviewStream(this);
  return FPreviewStream;
}

void TTextPreviewForm::PrintBtnClick() {
  const auto& Factory = TTextStream::CreateStreamFunc();
  if (!Factory)
    return;
  std::unique_ptr<TTextStream> Stream = Factory(FPrnHeader, FPrnTitle);
  if (!Stream)
    return;
  const QString Text = FMemo->toPlainText();
  // Splitting an empty text gives one empty string, so without this test an empty memo would write
  // one blank line.
  if (!Text.isEmpty()) {
    const QStringList Lines = Text.split(QLatin1Char('\n'));
    for (const QString& Line : Lines)
      Stream->WriteLine(Line);
  }
  Stream->Close();
}

}  // namespace kyx
