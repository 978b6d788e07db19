/*
 * Builds the print options dialog in code and keeps its settings in the controls themselves: the
 * getters read the widgets, so they still answer after the dialog has closed. A change of font or
 * size redraws the sample text. The printer button works on the shared printer directly, apart
 * from the values that a caller reads after OK.
 */
#include "Controls/TxtPrnFm.h"

#include "Controls/Kyx.Spin.h"
#include "Platform/Vcl/Forms.h"
#include "World/LinePrn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace kyx {

TPrintSettingsForm::TPrintSettingsForm(QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Print options"));
  // The dialog is the parent of its controls and frees them, so the pointers stay valid as long as
  // it lives.
  FFontNameEdit = new QComboBox(this);
  FFontNameEdit->setObjectName(QStringLiteral("FontNameEdit"));
  FFontNameEdit->addItems(QFontDatabase::families());
  FFontSizeEdit = new QComboBox(this);
  FFontSizeEdit->setObjectName(QStringLiteral("FontSizeEdit"));
  for (int Size = 6; Size <= 24; ++Size)
    FFontSizeEdit->addItem(QString::number(Size));
  FHeaderEdit = new QLineEdit(this);
  FHeaderEdit->setObjectName(QStringLiteral("HeaderEdit"));
  FHeaderEdit->setMaxLength(255);
  FMarginEdit = new TKyxSpinEdit(this);
  FMarginEdit->setObjectName(QStringLiteral("MarginEdit"));
  FMarginEdit->SetMinValue(0);
  // The length limit below fits this range: two digits are enough for 0 to 40.
  FMarginEdit->SetMaxValue(40);
  FMarginEdit->setMaxLength(2);
  FMarginEdit->SetValue(0);
  FPageNumbersBox = new QCheckBox(QStringLiteral("Page &Numbers"), this);
  FPageNumbersBox->setObjectName(QStringLiteral("PageNumbersBox"));
  FPageNumbersBox->setChecked(true);
  FPrintHeadersBox = new QCheckBox(QStringLiteral("Page &Headers"), this);
  FPrintHeadersBox->setObjectName(QStringLiteral("PrintHeadersBox"));
  FPrintHeadersBox->setChecked(true);
  FSamplePanel = new QLabel(QStringLiteral("Sample text"), this);
  FSamplePanel->setObjectName(QStringLiteral("SamplePanel"));
  FSamplePanel->setAlignment(Qt::AlignCenter);
  FSamplePanel->setFrameShape(QFrame::StyledPanel);
  FSamplePanel->setAutoFillBackground(true);
  FSamplePanel->setMinimumHeight(48);
  // Fixed black on white makes the sample look like paper whatever colours the application uses.
  QPalette Pal = FSamplePanel->palette();
  Pal.setColor(QPalette::Window, Qt::white);
  Pal.setColor(QPalette::WindowText, Qt::black);
  FSamplePanel->setPalette(Pal);
  FOKBtn = new QPushButton(QStringLiteral("OK"), this);
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->setDefault(true);
  FCancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  FPrinterBtn = new QPushButton(QStringLiteral("&Printer..."), this);
  FPrinterBtn->setObjectName(QStringLiteral("PrinterBtn"));
  // Without this, Enter would press the printer button while it has the focus; now it goes to OK.
  FPrinterBtn->setAutoDefault(false);

  // A row given a caption and a control makes that control the label's buddy, so the caption's Alt
  // key moves the focus to it.
  auto* Fields = new QFormLayout;
  Fields->addRow(QStringLiteral("&Font"), FFontNameEdit);
  Fields->addRow(QStringLiteral("&Size"), FFontSizeEdit);
  Fields->addRow(QStringLiteral("H&eader"), FHeaderEdit);
  Fields->addRow(QStringLiteral("&Margin"), FMarginEdit);
  Fields->addRow(FPageNumbersBox);
  Fields->addRow(FPrintHeadersBox);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(FPrinterBtn);
  Buttons->addStretch();
  Buttons->addWidget(FOKBtn);
  Buttons->addWidget(FCancelBtn);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Fields);
  Layout->addWidget(FSamplePanel);
  Layout->addLayout(Buttons);
  setFixedSize(sizeHint().expandedTo(QSize(380, 0)));

  // Both lists lead to the same update, which reads font and size together, so the order in which
  // a caller sets them does not matter.
  connect(FFontNameEdit, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
  connect(FFontSizeEdit, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
  connect(FOKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(FPrinterBtn, &QPushButton::clicked, this, [this] { CallGuarded([this] { PrinterBtnClick(); }); });
  // The list starts at 6, so 10 is its fifth entry; setting it after the connections are made also
  // refreshes the sample.
  SetFontSize(10);
  UpdateSample();
}

bool TPrintSettingsForm::Execute() {
  return exec() == QDialog::Accepted;
}

QString TPrintSettingsForm::FontName() const {
  return FFontNameEdit->currentText();
}

void TPrintSettingsForm::SetFontName(const QString& Value) {
  // The match ignores case, so "tahoma" finds "Tahoma". A name that is not listed gives index -1,
  // which clears the selection, and FontName then returns an empty string.
  FFontNameEdit->setCurrentIndex(FFontNameEdit->findText(Value, Qt::MatchFixedString));
}

int TPrintSettingsForm::FontSize() const {
  bool Ok = false;
  const int Size = FFontSizeEdit->currentText().toInt(&Ok);
  // A cleared selection has no number to read: after SetFontSize(30), which is not in the list,
  // this returns 10.
  return Ok ? Size : 10;
}

void TPrintSettingsForm::SetFontSize(int Value) {
  FFontSizeEdit->setCurrentIndex(FFontSizeEdit->findText(QString::number(Value)));
}

QString TPrintSettingsForm::Header() const {
  return FHeaderEdit->text();
}

void TPrintSettingsForm::SetHeader(const QString& Value) {
  // The edit cuts a text longer than its 255 characters, so Header can return less than was set
  // here.
  FHeaderEdit->setText(Value);
}

int TPrintSettingsForm::Margin() const {
  return FMarginEdit->Value();
}

void TPrintSettingsForm::SetMargin(int Value) {
  FMarginEdit->SetValue(Value);
}

bool TPrintSettingsForm::PageNumbers() const {
  return FPageNumbersBox->isChecked();
}

void TPrintSettingsForm::SetPageNumbers(bool Value) {
  FPageNumbersBox->setChecked(Value);
}

bool TPrintSettingsForm::PrintHeaders() const {
  return FPrintHeadersBox->isChecked();
}

void TPrintSettingsForm::SetPrintHeaders(bool Value) {
  FPrintHeadersBox->setChecked(Value);
}

void TPrintSettingsForm::UpdateSample() {
  FSamplePanel->setFont(PrinterFont(FontName(), FontSize()));
}

void TPrintSettingsForm::PrinterBtnClick() {
  // The print dialog writes its choice into the shared printer itself. Cancelling the options
  // dialog afterwards does not take that choice back.
  QPrintDialog Dialog(&Printer().QtPrinter(), this);
  Dialog.exec();
}

}  // namespace kyx
