// The "String conversion" page: how the resource-string wizard names the strings it converts
// (prefixes, concatenation strings, case, the module name in front, with a live preview of
// 'Hello world'), where the declarations go (the module's interface or implementation, the
// method, or an external unit that the page can create), the maximum identifier length, the
// wrap length of long strings and the character map of the shared settings. Its published
// properties carry the names of the resource-string options and are copied by name.
#pragma once

#include "Engine/ResStrUtils.h"
#include "Options/Kyx.Options.Frame.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kyx {

class TComboHistory;
class TKyxSpinEdit;

class TResStrOptionsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(QString ConstPrefix READ ConstPrefix WRITE SetConstPrefix)
  Q_PROPERTY(QString DefaultStringFile READ DefaultStringFile WRITE SetDefaultStringFile)
  Q_PROPERTY(kyx::TIdentifierScope DefaultStringScope READ DefaultStringScope WRITE SetDefaultStringScope)
  Q_PROPERTY(kyx::TResStrIdentifierCase IdentCase READ IdentCase WRITE SetIdentCase)
  Q_PROPERTY(QString IdentPrefix READ IdentPrefix WRITE SetIdentPrefix)
  Q_PROPERTY(bool MarkSection READ MarkSection WRITE SetMarkSection)
  Q_PROPERTY(int MaxIdentLength READ MaxIdentLength WRITE SetMaxIdentLength)
  Q_PROPERTY(QString ModuleConcatStr READ ModuleConcatStr WRITE SetModuleConcatStr)
  Q_PROPERTY(bool PrefixModuleName READ PrefixModuleName WRITE SetPrefixModuleName)
  Q_PROPERTY(QString WordConcatStr READ WordConcatStr WRITE SetWordConcatStr)
  Q_PROPERTY(int WrapWidth READ WrapWidth WRITE SetWrapWidth)

public:
  // The history key of the external file combo.
  static constexpr const char* FileHistoryKey = "ResStrExternalFile";

  explicit TResStrOptionsForm(QWidget* AParent = nullptr);
  ~TResStrOptionsForm() override;

  // The class object of the page ("String conversion", "ResourceStringWizard").
  static TOptionsFrameClass Class();

  // The lines of a new external unit named UnitName.
  static QStringList ExternalUnitLines(const QString& UnitName);

  // The browse button as high as the file combo; "MixedCase" selected.
  void Initialize() override;
  // The options into the page, the preview, the file combo's history.
  void LoadSettings() override;
  // In order, each failure raising EKvToolsException: the identifier prefix, the module and the
  // word concatenation strings; then, for the external module only, the file name ("No external
  // file defined"), and a missing file is created after the user's OK (Cancel: a silent abort).
  bool Validate() override;
  // The page into the options; with the external module, the file into the combo's history.
  void ApplySettings() override;

  // The open dialog on the file (its folder when it exists); a chosen file selects the
  // external module.
  void BrowseFile();
  // A file chosen there: the external module with that file.
  void FileChosen(const QString& FileName);
  // Writes the new external unit to FileName through a save file; EKvToolsException when it
  // cannot be written.
  static void CreateExternalUnit(const QString& FileName);

  QString ConstPrefix() const;
  void SetConstPrefix(const QString& Value);
  QString DefaultStringFile() const;
  void SetDefaultStringFile(const QString& Value);
  // The external module when checked, else local, else implementation, else interface.
  TIdentifierScope DefaultStringScope() const;
  void SetDefaultStringScope(TIdentifierScope Value);
  TResStrIdentifierCase IdentCase() const;
  void SetIdentCase(TResStrIdentifierCase Value);
  QString IdentPrefix() const;
  void SetIdentPrefix(const QString& Value);
  bool MarkSection() const;
  void SetMarkSection(bool Value);
  int MaxIdentLength() const;
  void SetMaxIdentLength(int Value);
  QString ModuleConcatStr() const;
  void SetModuleConcatStr(const QString& Value);
  bool PrefixModuleName() const;
  void SetPrefixModuleName(bool Value);
  QString WordConcatStr() const;
  void SetWordConcatStr(const QString& Value);
  int WrapWidth() const;
  void SetWrapWidth(int Value);

  QLineEdit* IdentPrefixEdit() const { return FIdentPrefix; }
  QLineEdit* ModuleConcatEdit() const { return FModuleConcatStr; }
  QLineEdit* WordConcatEdit() const { return FWordConcatStr; }
  QCheckBox* PrefixModuleNameBox() const { return FPrefixModuleName; }
  QComboBox* IdentCaseCombo() const { return FIdentCase; }
  QLineEdit* PreviewEdit() const { return FPreview; }
  QComboBox* FileCombo() const { return FDefaultStringFile; }
  QToolButton* BrowseButton() const { return FBrowseBtn; }
  QRadioButton* ScopeRadio(TIdentifierScope Scope) const { return FScopeRadios[Scope]; }
  QPushButton* EditCharMapButton() const { return FEditCharMapBtn; }
  QPushButton* ReloadCharMapButton() const { return FReloadCharMapBtn; }
  TComboHistory* FileHistory();

protected:
  void InitImages() override;

private:
  void BuildLayout();
  void UpdatePreview();

  QLineEdit* FConstPrefix = nullptr;
  QComboBox* FDefaultStringFile = nullptr;
  QToolButton* FBrowseBtn = nullptr;
  QRadioButton* FScopeRadios[4] = {};
  QComboBox* FIdentCase = nullptr;
  QLineEdit* FIdentPrefix = nullptr;
  QCheckBox* FMarkSection = nullptr;
  TKyxSpinEdit* FMaxIdentLength = nullptr;
  QLineEdit* FModuleConcatStr = nullptr;
  QCheckBox* FPrefixModuleName = nullptr;
  QLineEdit* FWordConcatStr = nullptr;
  TKyxSpinEdit* FWrapWidth = nullptr;
  QLineEdit* FSample = nullptr;
  QLineEdit* FPreview = nullptr;
  QPushButton* FEditCharMapBtn = nullptr;
  QPushButton* FReloadCharMapBtn = nullptr;
  TComboHistory* FFileHistory = nullptr;
};

}  // namespace kyx
