/*
 * Asks where a text report should go and opens the stream that writes it there. TTextOutDialog
 * copies its fields into a TTextDestinationForm, runs it, and takes the values back only on OK;
 * CreateTextStream then works from those fields, so it belongs after a successful Execute.
 * Pressing OK first leads through FormCloseQuery, which asks for the file or the print options and
 * can keep the form open. InitTextOutput makes this whole sequence the way TTextStream creates its
 * streams, and FinalizeTextOutput undoes that.
 */
#include "Controls/Txtdsfrm.h"

#include "Controls/TxtPrnFm.h"
#include "Platform/Vcl/Forms.h"
#include "World/BufTextF.h"
#include "World/ClipBrdText.h"
#include "World/FormStates.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/LinePrn.h"
#include "World/Txprvfrm.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kyx {

namespace {

const QString SReportDestination = QStringLiteral("Report destination");
// Both the key that CustomFormState writes and the one SetCustomFormState looks up; changing it
// would orphan settings already saved.
const QString SUtf8Encoding = QStringLiteral("Utf8Encoding");

}  // namespace

// --- TTextDestinationForm -----------------------------------------------------------------

TTextDestinationForm::TTextDestinationForm(QWidget* AOwner) : QDialog(AOwner), FFontName(QStringLiteral("Tahoma")) {
  setWindowTitle(SReportDestination);
  auto* Group = new QGroupBox(QStringLiteral("Destination"), this);
  auto* GroupLayout = new QVBoxLayout(Group);
  // The order of names and captions must match the values of TTextDestination, because the
  // position of a radio button is cast to and from that type.
  const char* Names[] = {"PrinterRadio", "FileRadio", "ClipboardRadio", "PreviewRadio"};
  const QString Captions[] = {QStringLiteral("&Printer"), QStringLiteral("&File"), QStringLiteral("Clip&board"),
                              QStringLiteral("Pre&view")};
  for (int I = 0; I < 4; ++I) {
    FRadios[I] = new QRadioButton(Captions[I], Group);
    FRadios[I]->setObjectName(QString::fromLatin1(Names[I]));
    GroupLayout->addWidget(FRadios[I]);
    // A switch signals twice, once for the button going off and once for the one going on; the
    // second call sees the final choice.
    connect(FRadios[I], &QRadioButton::toggled, this, [this] { DestinationChange(); });
  }
  FEncodingCombo = new QComboBox(this);
  FEncodingCombo->setObjectName(QStringLiteral("EncodingCombo"));
  FEncodingCombo->addItems({QStringLiteral("ANSI"), QStringLiteral("Utf-8")});
  auto* EncodingLabel = new QLabel(QStringLiteral("&Encoding"), this);
  EncodingLabel->setBuddy(FEncodingCombo);
  FOKBtn = new QPushButton(QStringLiteral("OK"), this);
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->setDefault(true);
  FCancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  auto* Encoding = new QHBoxLayout;
  Encoding->addWidget(EncodingLabel);
  Encoding->addWidget(FEncodingCombo, 1);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(FOKBtn);
  Buttons->addWidget(FCancelBtn);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Group);
  Layout->addLayout(Encoding);
  Layout->addLayout(Buttons);
  setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
  connect(FOKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  // The defaults come before the stored state, since SetCustomFormState leaves the encoding as it
  // is when the text holds no boolean for it.
  PrinterRadio()->setChecked(true);
  SetUtf8Encoding(true);
  DestinationChange();
  FormStateStore().GetCustomFormState(this);
}

bool TTextDestinationForm::Execute() {
  return exec() == QDialog::Accepted;
}

TTextDestination TTextDestinationForm::Destination() const {
  for (int I = 0; I < 4; ++I)
    if (FRadios[I]->isChecked())
      return static_cast<TTextDestination>(I);
  return tdPrinter;
}

void TTextDestinationForm::SetDestination(TTextDestination Value) {
  FRadios[Value]->setChecked(true);
}

bool TTextDestinationForm::Utf8Encoding() const {
  return FEncodingCombo->currentIndex() == 1;
}

void TTextDestinationForm::SetUtf8Encoding(bool Value) {
  FEncodingCombo->setCurrentIndex(Value ? 1 : 0);
}

void TTextDestinationForm::SetEnabledDestinations(const TTextDestinations& Value) {
  // An unchanged set returns before the test for emptiness, and an empty one throws before any
  // button is touched, so the previous set stays in force.
  if (Value == FEnabledDestinations)
    return;
  if (Value.Empty())
    throw EKyxException(QStringLiteral("No destination left to select from"));
  FEnabledDestinations = Value;
  for (int I = 0; I < 4; ++I)
    FRadios[I]->setEnabled(Value.Contains(static_cast<TTextDestination>(I)));
  // Qt leaves a disabled radio button checked, so a choice that is no longer allowed has to be
  // moved.
  if (!Value.Contains(Destination()))
    CheckLastEnabled();
}

void TTextDestinationForm::CheckLastEnabled() {
  // Searches from the bottom button up: with only printer and file enabled, file is chosen.
  for (int I = 3; I >= 0; --I)
    if (FEnabledDestinations.Contains(static_cast<TTextDestination>(I))) {
      FRadios[I]->setChecked(true);
      return;
    }
}

QString TTextDestinationForm::CustomFormState() const {
  // The encoding is the only setting saved with the form; the destination and print options travel
  // through TTextOutDialog's fields.
  return QStringLiteral("%1=%2").arg(SUtf8Encoding, BoolToStr(Utf8Encoding()));
}

void TTextDestinationForm::SetCustomFormState(const QString& Value) {
  TStringList Lines;
  Lines.SetText(Value);
  try {
    SetUtf8Encoding(StrToBool(Lines.Values(SUtf8Encoding)));
  } catch (const EConvertError&) {
    // Not a boolean: the current setting stays.
  }
}

void TTextDestinationForm::DestinationChange() {
  // A disabled box keeps its selection, so Utf8Encoding still returns the last choice for the
  // other destinations.
  FEncodingCombo->setEnabled(Destination() == tdFile);
}

// Asks what the chosen destination still needs to know. False means the user backed out of that
// second dialog, and done then keeps this form open for another choice.
bool TTextDestinationForm::FormCloseQuery() {
  switch (Destination()) {
    case tdFile: {
      const QFileInfo Info(FFileName);
      // A bare name such as "report.txt" would resolve against the current directory, so it is
      // dropped, as is a path whose folder no longer exists. The file dialog then opens without a
      // preset.
      const bool HasFolder = FFileName.contains(QLatin1Char('/')) || FFileName.contains(QDir::separator());
      if (!HasFolder || !Info.absoluteDir().exists())
        FFileName.clear();
      QFileDialog Dialog(this, QStringLiteral("Select output file"));
      Dialog.setOption(QFileDialog::DontUseNativeDialog);
      Dialog.setAcceptMode(QFileDialog::AcceptSave);
      Dialog.setFileMode(QFileDialog::AnyFile);
      // Applies to names typed without an extension: "report" becomes "report.txt", while
      // "report.log" stays.
      Dialog.setDefaultSuffix(QStringLiteral("txt"));
      Dialog.setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*.*)")});
      if (!FFileName.isEmpty()) {
        Dialog.setDirectory(Info.absolutePath());
        Dialog.selectFile(Info.fileName());
      }
      if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return false;
      FFileName = Dialog.selectedFiles().constFirst();
      return true;
    }
    case tdPrinter: {
      // Without permission to edit the options, the printer is accepted with the values already
      // set.
      if (!FEditPrintOptions)
        return true;
      TPrintSettingsForm Settings(this);
      Settings.SetHeader(FHeader);
      Settings.SetFontName(FFontName);
      Settings.SetFontSize(FFontSize);
      Settings.SetMargin(FMargin);
      Settings.SetPageNumbers(FPageNumbers);
      Settings.SetPrintHeaders(FPrintHeaders);
      // The fields are written only after OK, so cancelling leaves every print option as it was.
      if (!Settings.Execute())
        return false;
      FHeader = Settings.Header();
      FFontName = Settings.FontName();
      FFontSize = Settings.FontSize();
      FMargin = Settings.Margin();
      FPageNumbers = Settings.PageNumbers();
      FPrintHeaders = Settings.PrintHeaders();
      return true;
    }
    case tdClipboard:
    case tdWindow:
      break;
  }
  return true;
}

// Both accept and reject of QDialog end here, which makes it the one place that can hold the form
// open. Only acceptance is questioned; a cancel always goes through.
void TTextDestinationForm::done(int Result) {
  if (Result == QDialog::Accepted) {
    // Starts as false so that a query ended by an exception does not count as consent to close.
    bool CanClose = false;
    CallGuarded([&] { CanClose = FormCloseQuery(); });
    if (!CanClose)
      return;
  }
  // Reached on Cancel too, so an encoding changed before cancelling is also handed to the store.
  FormStateStore().SaveCustomFormState(this);
  QDialog::done(Result);
}

// --- TTextOutDialog -----------------------------------------------------------------------

bool TTextOutDialog::Execute(QWidget* Parent) {
  TTextDestinationForm Form(Parent);
  // The allowed set goes first: it may move the selection, and SetDestination itself does not
  // check whether its button is enabled.
  Form.SetEnabledDestinations(EnabledDestinations);
  // A destination that may not be chosen gives way to the last one that may.
  if (EnabledDestinations.Contains(Destination))
    Form.SetDestination(Destination);
  else
    Form.CheckLastEnabled();
  Form.SetUtf8Encoding(Utf8Encoding);
  Form.SetFileName(FileName);
  Form.SetFontName(FontName);
  Form.SetFontSize(FontSize);
  Form.SetHeader(Header);
  Form.SetMargin(Margin);
  Form.SetPageNumbers(PageNumbers);
  Form.SetPrintHeaders(PrintHeaders);
  Form.SetEditPrintOptions(EditPrintOptions);
  Form.setWindowTitle(Title.isEmpty() ? SReportDestination : Title);
  if (!Form.Execute())
    return false;
  // Nothing is copied back before this point, so a cancelled dialog leaves the caller's fields
  // unchanged.
  Destination = Form.Destination();
  FileName = Form.FileName();
  FontName = Form.FontName();
  FontSize = Form.FontSize();
  Header = Form.Header();
  Margin = Form.Margin();
  PageNumbers = Form.PageNumbers();
  PrintHeaders = Form.PrintHeaders();
  Utf8Encoding = Form.Utf8Encoding();
  return true;
}

// The caller owns the returned stream. The fields are used as they stand, so they can also be
// filled in without showing the dialog.
std::unique_ptr<TTextStream> TTextOutDialog::CreateTextStream() const {
  switch (Destination) {
    case tdPrinter: {
      auto P = std::make_unique<TLinePrinter>();
      P->SetTitle(PrinterTitle);
      P->SetFontName(FontName);
      P->SetFontSize(FontSize);
      // Switching headers off passes an empty header to the printer but keeps the text in Header
      // for the next time.
      P->SetHeader(PrintHeaders ? Header : QString());
      P->SetWritePage(PageNumbers);
      P->SetMargin(Margin);
      return P;
    }
    case tdFile:
      return std::make_unique<TBufTextFile>(FileName, tmCreate, Utf8Encoding ? btfUtf8Encoding : btfAnsiEncoding,
                                            cDefaultTextBufferSize);
    case tdClipboard:
      return std::make_unique<TClipbrdTextStream>(tmCreate);
    case tdWindow: {
      // The preview window is not owned by the returned pointer: the caller gets only its stream,
      // and the window stays open after this function ends.
      auto* Form = new TTextPreviewForm(Application().MainForm());
      try {
        Form->SetPrnHeader(Header);
        Form->SetPrnTitle(PrinterTitle);
        Form->show();
        return std::unique_ptr<TTextStream>(Form->PreviewStream());
      } catch (...) {
        // If setup fails, no caller ever learns of the window, so it is removed here before the
        // exception goes on.
        delete Form;
        throw;
      }
    }
  }
  return nullptr;
}

// The creation function handed to TTextStream. Each call starts from a fresh dialog with only
// header and title filled in, and a cancel gives nullptr, which callers must expect.
std::unique_ptr<TTextStream> CreateUnivTextOutStrm(const QString& PrnHeader, const QString& PrnTitle) {
  TTextOutDialog Dialog;
  Dialog.Header = PrnHeader;
  Dialog.PrinterTitle = PrnTitle;
  if (!Dialog.Execute())
    return nullptr;
  return Dialog.CreateTextStream();
}

void InitTextOutput() {
  TTextStream::SetCreateStreamFunc(&CreateUnivTextOutStrm);
}

void FinalizeTextOutput() {
  // The function is withdrawn before the windows are destroyed, so TTextStream no longer leads
  // back to this dialog during the clean-up.
  TTextStream::SetCreateStreamFunc({});
  // Each form takes itself out of the list.
  while (!PreviewForms().empty()) delete PreviewForms().back();
}

}  // namespace kyx
