// The report destination dialog (printer, file, clipboard or preview) and the component that
// runs it and makes the text stream for the chosen destination.
#pragma once

#include "World/TextStrm.h"

#include <QDialog>
#include <QString>
#include <bitset>
#include <memory>

class QComboBox;
class QFileDialog;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace kyx {

enum TTextDestination : uint8_t { tdPrinter, tdFile, tdClipboard, tdWindow };

// A set of destinations.
class TTextDestinations {
public:
  TTextDestinations() = default;
  TTextDestinations(std::initializer_list<TTextDestination> Items) {
    for (TTextDestination D : Items)
      FBits.set(D);
  }
  static TTextDestinations All() { return {tdPrinter, tdFile, tdClipboard, tdWindow}; }
  bool Contains(TTextDestination D) const { return FBits.test(D); }
  bool Empty() const { return FBits.none(); }
  bool operator==(const TTextDestinations& Other) const { return FBits == Other.FBits; }

private:
  std::bitset<4> FBits;
};

class TTextDestinationForm : public QDialog {
  Q_OBJECT
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  explicit TTextDestinationForm(QWidget* AOwner = nullptr);

  // Modal; True on OK.
  bool Execute();

  TTextDestination Destination() const;
  void SetDestination(TTextDestination Value);
  bool Utf8Encoding() const;
  void SetUtf8Encoding(bool Value);
  bool EditPrintOptions() const { return FEditPrintOptions; }
  void SetEditPrintOptions(bool Value) { FEditPrintOptions = Value; }
  const TTextDestinations& EnabledDestinations() const { return FEnabledDestinations; }
  // An empty set raises EKyxException "No destination left to select from"; a checked
  // destination that is not enabled gives way to the last enabled one.
  void SetEnabledDestinations(const TTextDestinations& Value);
  // Checks the enabled destination last in the order printer, file, clipboard, preview.
  void CheckLastEnabled();
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  const QString& FontName() const { return FFontName; }
  void SetFontName(const QString& Value) { FFontName = Value; }
  int FontSize() const { return FFontSize; }
  void SetFontSize(int Value) { FFontSize = Value; }
  const QString& Header() const { return FHeader; }
  void SetHeader(const QString& Value) { FHeader = Value; }
  int Margin() const { return FMargin; }
  void SetMargin(int Value) { FMargin = Value; }
  bool PageNumbers() const { return FPageNumbers; }
  void SetPageNumbers(bool Value) { FPageNumbers = Value; }
  bool PrintHeaders() const { return FPrintHeaders; }
  void SetPrintHeaders(bool Value) { FPrintHeaders = Value; }

  // "Utf8Encoding=True" or "...=False"; a stored value that is no boolean keeps the setting.
  QString CustomFormState() const;
  void SetCustomFormState(const QString& Value);

  QRadioButton* PrinterRadio() const { return FRadios[tdPrinter]; }
  QRadioButton* FileRadio() const { return FRadios[tdFile]; }
  QRadioButton* ClipboardRadio() const { return FRadios[tdClipboard]; }
  QRadioButton* PreviewRadio() const { return FRadios[tdWindow]; }
  QComboBox* EncodingCombo() const { return FEncodingCombo; }
  QPushButton* OKBtn() const { return FOKBtn; }
  QPushButton* CancelBtn() const { return FCancelBtn; }

  // Whether OK may close the form: File asks for the output file, Printer (with print options
  // editable) runs the print options.
  bool FormCloseQuery();

protected:
  void done(int Result) override;

private:
  void DestinationChange();

  QRadioButton* FRadios[4];
  QComboBox* FEncodingCombo;
  QPushButton* FOKBtn;
  QPushButton* FCancelBtn;
  bool FEditPrintOptions = true;
  TTextDestinations FEnabledDestinations = TTextDestinations::All();
  QString FFileName;
  QString FFontName;
  int FFontSize = 10;
  QString FHeader;
  int FMargin = 0;
  bool FPageNumbers = true;
  bool FPrintHeaders = true;
};

// Runs the destination dialog and makes the stream of the choice.
class TTextOutDialog {
public:
  // True when the user chose OK; the properties then hold the choice.
  bool Execute(QWidget* Parent = nullptr);
  // A new stream for Destination; the caller frees it, which completes the output.
  std::unique_ptr<TTextStream> CreateTextStream() const;

  TTextDestination Destination = tdWindow;
  bool EditPrintOptions = true;
  TTextDestinations EnabledDestinations = TTextDestinations::All();
  QString FileName;
  QString FontName = QStringLiteral("Tahoma");
  int FontSize = 10;
  QString Header;
  int Margin = 0;
  bool PageNumbers = true;
  QString PrinterTitle;
  bool PrintHeaders = true;
  // The dialog's caption; empty: "Report destination".
  QString Title;
  bool Utf8Encoding = true;
};

// Runs a destination dialog with its defaults and the given header and job title; the stream
// of the choice, or nullptr when cancelled.
std::unique_ptr<TTextStream> CreateUnivTextOutStrm(const QString& PrnHeader, const QString& PrnTitle);

// Start-up: installs CreateUnivTextOutStrm as the text streams' stream factory.
void InitTextOutput();
// Shutdown: the text streams have no stream factory again, and the preview windows still open
// are freed (a library that is unloaded leaves no window of its own behind).
void FinalizeTextOutput();

}  // namespace kyx
