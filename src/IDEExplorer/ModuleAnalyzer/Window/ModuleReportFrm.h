// The module report's options dialog: which kinds of modules and which columns, the
// separators, quotes, the selected rows only, and the report file.
#pragma once

#include "Controls/FormEx.h"
#include "IDEExplorer/ModuleAnalyzer/Kyx.ModuleAnalyzer.Engine.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLineEdit;
class QPushButton;

namespace kyx {

class TKyxModuleAnalyzerReportForm : public TFormEx {
  Q_OBJECT
public:
  explicit TKyxModuleAnalyzerReportForm(QWidget* AOwner = nullptr);
  ~TKyxModuleAnalyzerReportForm() override;

  // Modal; True on OK.
  bool Execute();

  TReportModules Modules() const;
  void SetModules(const TReportModules& Value);
  TReportColumns Columns() const;
  void SetColumns(const TReportColumns& Value);
  TSeparator LineSeparator() const;
  void SetLineSeparator(TSeparator Value);
  TSeparator ColumnSeparator() const;
  void SetColumnSeparator(TSeparator Value);
  bool UseQuotes() const;
  void SetUseQuotes(bool Value);
  bool SelectedOnly() const;
  void SetSelectedOnly(bool Value);
  QString FileName() const;
  void SetFileName(const QString& Value);
  // All of the above in one record.
  TModuleReportOptions Options() const;

  // "report1.txt" in the user's documents folder.
  static QString DefaultFileName();

  // Runs the save dialog and puts the chosen name into the file name edit.
  void BrowseClick();

  QCheckBox* ModuleBox(TReportModule Kind) const { return FModuleBoxes[Kind]; }
  QCheckBox* ColumnBox(TReportColumn Column) const { return FColumnBoxes[Column]; }
  QComboBox* ColumnSepBox() const { return FColumnSepBox; }
  QComboBox* LineSepBox() const { return FLineSepBox; }
  QCheckBox* UseQuotesBox() const { return FUseQuotesBox; }
  QCheckBox* SelectedBox() const { return FSelectedBox; }
  QLineEdit* FileNameEdit() const { return FFileNameEdit; }
  QPushButton* BrowseButton() const { return FBrowseButton; }
  QPushButton* OKButton() const { return FOKButton; }
  QPushButton* CancelButton() const { return FCancelButton; }
  QFileDialog* SaveDialog() const { return FSaveDialog; }

private:
  QCheckBox* FModuleBoxes[4];
  QCheckBox* FColumnBoxes[3];
  QComboBox* FColumnSepBox;
  QComboBox* FLineSepBox;
  QCheckBox* FUseQuotesBox;
  QCheckBox* FSelectedBox;
  QLineEdit* FFileNameEdit;
  QPushButton* FBrowseButton;
  QPushButton* FOKButton;
  QPushButton* FCancelButton;
  QFileDialog* FSaveDialog;
};

}  // namespace kyx
