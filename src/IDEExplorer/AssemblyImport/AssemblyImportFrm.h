// The import of a .NET assembly: its options, the dialog that collects them, and the run of
// the outside importer program that writes the Pascal unit.
#pragma once

#include "Controls/FormEx.h"
#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLineEdit;
class QPushButton;

namespace kyx {

// The longest wait for the importer to end.
inline constexpr int ImporterTimeoutMs = 60000;

class TAssemblyImportOptions : public QObject, public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool AsPascal READ AsPascal WRITE SetAsPascal)
  Q_PROPERTY(QString AssemblyName READ AssemblyName WRITE SetAssemblyName)
  Q_PROPERTY(int FrameworkVersion READ FrameworkVersion WRITE SetFrameworkVersion)
  Q_PROPERTY(bool PublicClassesOnly READ PublicClassesOnly WRITE SetPublicClassesOnly)
  Q_PROPERTY(bool PublicMembersOnly READ PublicMembersOnly WRITE SetPublicMembersOnly)
  Q_PROPERTY(bool SkipImplementation READ SkipImplementation WRITE SetSkipImplementation)
  Q_PROPERTY(bool SkipLog READ SkipLog WRITE SetSkipLog)
  Q_PROPERTY(QString SourceFile READ SourceFile WRITE SetSourceFile)
public:
  TAssemblyImportOptions() = default;
  const char* ClassName() const override { return "TAssemblyImportOptions"; }

  bool AsPascal() const { return FAsPascal; }
  void SetAsPascal(bool Value) { FAsPascal = Value; }
  const QString& AssemblyName() const { return FAssemblyName; }
  void SetAssemblyName(const QString& Value) { FAssemblyName = Value; }
  // 1: .NET Framework 1.1, 2: .NET Framework 2.0.
  int FrameworkVersion() const { return FFrameworkVersion; }
  void SetFrameworkVersion(int Value) { FFrameworkVersion = Value; }
  bool PublicClassesOnly() const { return FPublicClassesOnly; }
  void SetPublicClassesOnly(bool Value) { FPublicClassesOnly = Value; }
  bool PublicMembersOnly() const { return FPublicMembersOnly; }
  void SetPublicMembersOnly(bool Value) { FPublicMembersOnly = Value; }
  bool SkipImplementation() const { return FSkipImplementation; }
  void SetSkipImplementation(bool Value) { FSkipImplementation = Value; }
  bool SkipLog() const { return FSkipLog; }
  void SetSkipLog(bool Value) { FSkipLog = Value; }
  const QString& SourceFile() const { return FSourceFile; }
  void SetSourceFile(const QString& Value) { FSourceFile = Value; }

  // The importer's switches of the options that are on, in the importer's order.
  QStringList Switches() const;

private:
  bool FAsPascal = false;
  QString FAssemblyName;
  int FFrameworkVersion = 1;
  bool FPublicClassesOnly = true;
  bool FPublicMembersOnly = false;
  bool FSkipImplementation = false;
  bool FSkipLog = false;
  QString FSourceFile;
};

// The options shared by every import of this session; never stored.
TAssemblyImportOptions* DefAssemblyImportOptions();

// The dialog "Extract Class definitions from Assembly".
class TAssemblyImportForm : public TFormEx {
  Q_OBJECT
  Q_PROPERTY(QString AssemblyName READ AssemblyName WRITE SetAssemblyName)
  Q_PROPERTY(int FrameworkVersion READ FrameworkVersion WRITE SetFrameworkVersion)
  Q_PROPERTY(kyx::TSourceLanguageKind Language READ Language WRITE SetLanguage)
  Q_PROPERTY(bool PublicClassesOnly READ PublicClassesOnly WRITE SetPublicClassesOnly)
  Q_PROPERTY(QString SourceFile READ SourceFile WRITE SetSourceFile)
public:
  explicit TAssemblyImportForm(QWidget* AOwner = nullptr);
  ~TAssemblyImportForm() override;

  // Runs the dialog on ImportOptions; on OK copies the settings back, imports and returns
  // True. Errors of the import reach the caller after the dialog is gone.
  static bool Execute(TAssemblyImportOptions* ImportOptions, int TimeoutMs = ImporterTimeoutMs);

  QString AssemblyName() const;
  // Also selects the framework whose folder holds the assembly.
  void SetAssemblyName(const QString& Value);
  int FrameworkVersion() const;
  // Values below 1 select the first item, values above the item count the last.
  void SetFrameworkVersion(int Value);
  TSourceLanguageKind Language() const;
  void SetLanguage(TSourceLanguageKind Value);
  bool PublicClassesOnly() const;
  void SetPublicClassesOnly(bool Value);
  QString SourceFile() const;
  // Also sets the language to Pascal.
  void SetSourceFile(const QString& Value);

  // The checks of OK: raises EKvToolsException when the assembly does not exist or the
  // target is empty.
  void FormCloseQuery();
  // Where browsing for the assembly starts: the assembly's folder, else the folder of the
  // newest installed framework of the selected version; empty when neither exists.
  QString AssemblyBrowseFolder() const;

  void BrowseAssembly();
  void BrowseSource();

  QLineEdit* AssemblyEdit() const { return FAssemblyEdit; }
  QLineEdit* SourceEdit() const { return FSourceEdit; }
  QCheckBox* PublicClassesBox() const { return FPublicClassesBox; }
  QComboBox* FrameworkCombo() const { return FFrameworkCombo; }
  QComboBox* LanguageCombo() const { return FLanguageCombo; }
  QPushButton* AssemblyBrowseButton() const { return FAssemblyBrowse; }
  QPushButton* SourceBrowseButton() const { return FSourceBrowse; }
  QFileDialog* AssemblyDialog() const { return FAssemblyDialog; }
  QFileDialog* SourceDialog() const { return FSourceDialog; }

  void accept() override;

private:
  void CreateControls();
  void BuildLayout();
  void DetectFramework(const QString& FileName);

  QLineEdit* FAssemblyEdit = nullptr;
  QPushButton* FAssemblyBrowse = nullptr;
  QLineEdit* FSourceEdit = nullptr;
  QPushButton* FSourceBrowse = nullptr;
  QCheckBox* FPublicClassesBox = nullptr;
  QComboBox* FFrameworkCombo = nullptr;
  QComboBox* FLanguageCombo = nullptr;
  QFileDialog* FAssemblyDialog = nullptr;
  QFileDialog* FSourceDialog = nullptr;
};

// The folder the importer programs are looked for in: KYX_ASSEMBLY_IMPORTER_DIR when set,
// else the add-in's folder; with a trailing delimiter.
QString AssemblyImporterFolder();
// Runs the importer of the options' framework version on the assembly and the target and
// waits for it. Raises EKyxException or EKvToolsException on every failure.
void ImportDotNetAssembly(const TAssemblyImportOptions* ImportOptions, int TimeoutMs = ImporterTimeoutMs);
// Starts FileName with Parameters, each one argument (no shell), and waits at most TimeoutMs
// for it to end with exit code 0; raises EKyxException otherwise. A program still running
// after the wait keeps running.
void ExecuteAndWait(const QString& FileName, const QStringList& Parameters, int TimeoutMs = ImporterTimeoutMs);

}  // namespace kyx
