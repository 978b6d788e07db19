// The scan options dialog of the source indexer: root and excluded folders, sub-folders, the
// project's files and the IDE's folder lists, the file masks, the scan mode, case
// sensitivity and the automatic scan with its delay. The three combo boxes keep histories;
// their "..." buttons open the list editor.
#pragma once

#include "Controls/FormEx.h"
#include "IDEExplorer/SourceIndexer/SourceIndexerEngine.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace kyx {

class TComboHistory;

class TSourceIndexerOptionsForm : public TFormEx {
  Q_OBJECT
  Q_PROPERTY(bool AutoScan READ AutoScan WRITE SetAutoScan)
  Q_PROPERTY(bool CaseSensitive READ CaseSensitive WRITE SetCaseSensitive)
  Q_PROPERTY(QString ExcludedPath READ ExcludedPath WRITE SetExcludedPath)
  Q_PROPERTY(QString FileType READ FileType WRITE SetFileType)
  Q_PROPERTY(kyx::TIndexerIDEPaths IDEPaths READ IDEPaths WRITE SetIDEPaths)
  Q_PROPERTY(bool IncludeSubDirs READ IncludeSubDirs WRITE SetIncludeSubDirs)
  Q_PROPERTY(kyx::TSourceLanguageKind LanguageMode READ LanguageMode WRITE SetLanguageMode)
  Q_PROPERTY(kyx::TIndexerProjectFiles ProjectFiles READ ProjectFiles WRITE SetProjectFiles)
  Q_PROPERTY(int ScanDelay READ ScanDelay WRITE SetScanDelay)
  Q_PROPERTY(QString SearchPath READ SearchPath WRITE SetSearchPath)

public:
  explicit TSourceIndexerOptionsForm(QWidget* AOwner = nullptr);
  ~TSourceIndexerOptionsForm() override;

  // The dialog on Options: True on OK, which has copied the dialog back into Options and
  // recorded the three combo boxes' texts in their histories. Without IDEPathsEnabled the
  // project files and IDE paths are hidden.
  static bool Execute(TSourceIndexerScanOptions& Options, bool IDEPathsEnabled);
  // The steps of Execute before and after the modal loop, for the tests.
  void Setup(const TSourceIndexerScanOptions& Options, bool IDEPathsEnabled);
  void Store(TSourceIndexerScanOptions& Options);

  bool AutoScan() const;
  void SetAutoScan(bool Value);
  bool CaseSensitive() const;
  void SetCaseSensitive(bool Value);
  QString ExcludedPath() const;
  void SetExcludedPath(const QString& Value);
  QString FileType() const;
  void SetFileType(const QString& Value);
  TIndexerIDEPaths IDEPaths() const;
  void SetIDEPaths(TIndexerIDEPaths Value);
  bool IncludeSubDirs() const;
  void SetIncludeSubDirs(bool Value);
  TSourceLanguageKind LanguageMode() const;
  void SetLanguageMode(TSourceLanguageKind Value);
  TIndexerProjectFiles ProjectFiles() const;
  void SetProjectFiles(TIndexerProjectFiles Value);
  int ScanDelay() const;
  void SetScanDelay(int Value);
  QString SearchPath() const;
  void SetSearchPath(const QString& Value);

  QComboBox* SearchPathEdit() const { return FSearchPathEdit; }
  QComboBox* ExcludedEdit() const { return FExcludedEdit; }
  QComboBox* FileTypeEdit() const { return FFileTypeEdit; }
  QPushButton* SearchPathButton() const { return FSearchPathButton; }
  QPushButton* ExcludedButton() const { return FExcludedButton; }
  QPushButton* FileTypeButton() const { return FFileTypeButton; }
  QCheckBox* IncludeSubDirsBox() const { return FIncludeSubDirsBox; }
  QComboBox* ProjectFilesCombo() const { return FProjectFilesCombo; }
  // The group of the IDE's folder lists; hidden with the project files outside the IDE.
  QGroupBox* IDEPanel() const { return FIDEPanel; }
  QCheckBox* LibPathBox() const { return FLibPathBox; }
  QCheckBox* ProjectPathBox() const { return FProjectPathBox; }
  QCheckBox* AllProjectPathsBox() const { return FAllProjectPathsBox; }
  QCheckBox* BrowsePathBox() const { return FBrowsePathBox; }
  QComboBox* LanguageModeCombo() const { return FLanguageModeCombo; }
  QCheckBox* CaseSensitiveBox() const { return FCaseSensitiveBox; }
  QCheckBox* AutoScanBox() const { return FAutoScanBox; }
  QSpinBox* ScanDelayEdit() const { return FScanDelayEdit; }
  QPushButton* OKButton() const { return FOKButton; }
  QPushButton* CancelButton() const { return FCancelButton; }

private:
  void EditList(QComboBox* Combo, const QString& Caption, const QString& Prompt, bool IsDirList);
  void UpdateDelayBox();

  QComboBox* FSearchPathEdit;
  QComboBox* FExcludedEdit;
  QComboBox* FFileTypeEdit;
  QPushButton* FSearchPathButton;
  QPushButton* FExcludedButton;
  QPushButton* FFileTypeButton;
  QCheckBox* FIncludeSubDirsBox;
  QLabel* FProjectFilesLabel;
  QComboBox* FProjectFilesCombo;
  QGroupBox* FIDEPanel;
  QCheckBox* FLibPathBox;
  QCheckBox* FProjectPathBox;
  QCheckBox* FAllProjectPathsBox;
  QCheckBox* FBrowsePathBox;
  QComboBox* FLanguageModeCombo;
  QCheckBox* FCaseSensitiveBox;
  QCheckBox* FAutoScanBox;
  QSpinBox* FScanDelayEdit;
  QPushButton* FOKButton;
  QPushButton* FCancelButton;
  TComboHistory* FSearchPathHistory;
  TComboHistory* FFileTypeHistory;
  TComboHistory* FExcludedHistory;
};

}  // namespace kyx
