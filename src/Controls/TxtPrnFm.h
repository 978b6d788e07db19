// The "Print options" dialog: font, size, header, margin, page numbers and headers of the
// line printer, and the button that chooses the printer.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kyx {

class TKyxSpinEdit;

class TPrintSettingsForm : public QDialog {
public:
  explicit TPrintSettingsForm(QWidget* AOwner = nullptr);

  // Modal; True on OK.
  bool Execute();

  // A name or size not in its list leaves nothing selected.
  QString FontName() const;
  void SetFontName(const QString& Value);
  // The selected size; one that cannot be read counts as 10.
  int FontSize() const;
  void SetFontSize(int Value);
  QString Header() const;
  void SetHeader(const QString& Value);
  int Margin() const;
  void SetMargin(int Value);
  bool PageNumbers() const;
  void SetPageNumbers(bool Value);
  bool PrintHeaders() const;
  void SetPrintHeaders(bool Value);

  QComboBox* FontNameEdit() const { return FFontNameEdit; }
  QComboBox* FontSizeEdit() const { return FFontSizeEdit; }
  QLineEdit* HeaderEdit() const { return FHeaderEdit; }
  TKyxSpinEdit* MarginEdit() const { return FMarginEdit; }
  QCheckBox* PageNumbersBox() const { return FPageNumbersBox; }
  QCheckBox* PrintHeadersBox() const { return FPrintHeadersBox; }
  QLabel* SamplePanel() const { return FSamplePanel; }
  QPushButton* OKBtn() const { return FOKBtn; }
  QPushButton* CancelBtn() const { return FCancelBtn; }
  QPushButton* PrinterBtn() const { return FPrinterBtn; }

  // Runs the printer dialog, which chooses the printer the line printer prints on.
  void PrinterBtnClick();

private:
  void UpdateSample();

  QComboBox* FFontNameEdit;
  QComboBox* FFontSizeEdit;
  QLineEdit* FHeaderEdit;
  TKyxSpinEdit* FMarginEdit;
  QCheckBox* FPageNumbersBox;
  QCheckBox* FPrintHeadersBox;
  QLabel* FSamplePanel;
  QPushButton* FOKBtn;
  QPushButton* FCancelBtn;
  QPushButton* FPrinterBtn;
};

}  // namespace kyx
