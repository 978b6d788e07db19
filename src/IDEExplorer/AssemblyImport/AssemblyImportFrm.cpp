/*
 * Collects the settings for importing a .NET assembly in a dialog and then runs a separate
 * importer program with them. Execute copies the options into the dialog by property, shows it
 * modally and, on OK, copies them back and hands them to ImportDotNetAssembly. That function picks
 * the program by framework version, builds the argument list and passes both to ExecuteAndWait,
 * which reports failure by exception. The list of installed frameworks presets the dialog's
 * version and browse folder.
 */
#include "IDEExplorer/AssemblyImport/AssemblyImportFrm.h"

#include "Engine/CodeModelTypeInfo.h"
#include "IDEExplorer/AssemblyImport/DotNetVersions.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Forms.h"
#include "World/AppExceptions.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <mutex>

namespace kyx {

namespace {

// BrowseSource compares the dialog's selected filter with this text to decide on the extension, so
// the filter list, SetLanguage and that test must share the one constant.
const QString PascalFilter = QStringLiteral("Pascal Source Files (*.pas)");
const QString AllFilesFilter = QStringLiteral("All Files (*)");

QString CrLf() { return QStringLiteral("\r\n"); }

}  // namespace

// --- options -----------------------------------------------------------------------------

QStringList TAssemblyImportOptions::Switches() const {
  // Each option that is on becomes a separate argument. Options left at their defaults give just
  // -publicclasses, since FPublicClassesOnly alone starts as true.
  QStringList Result;
  if (FPublicClassesOnly)
    Result << QStringLiteral("-publicclasses");
  if (FAsPascal)
    Result << QStringLiteral("-pascal");
  if (FPublicMembersOnly)
    Result << QStringLiteral("-publicmembers");
  if (FSkipLog)
    Result << QStringLiteral("-skiplog");
  if (FSkipImplementation)
    Result << QStringLiteral("-skipimplementation");
  return Result;
}

// The object is created on the first call and lives until the program ends, so callers must not
// delete the pointer.
TAssemblyImportOptions* DefAssemblyImportOptions() {
  static TAssemblyImportOptions Options;
  return &Options;
}

// --- dialog ------------------------------------------------------------------------------

TAssemblyImportForm::TAssemblyImportForm(QWidget* AOwner) : TFormEx(AOwner) {
  // The published Language property needs the member names of its type.
  static std::once_flag Registered;
  std::call_once(Registered, [] { RegisterEnumType<TSourceLanguageKind>(&SourceLanguageKindTypeInfo()); });
  setWindowTitle(QStringLiteral("Extract Class definitions from Assembly"));
  CreateControls();
  BuildLayout();
  // The languages the importer writes: Pascal only.
  FLanguageCombo->addItem(SourceLanguageName(lanPascal));
  // Needs the combo item added just above and the source dialog from CreateControls, because it
  // selects in both.
  SetLanguage(lanPascal);
}

TAssemblyImportForm::~TAssemblyImportForm() = default;

void TAssemblyImportForm::CreateControls() {
  FAssemblyEdit = new QLineEdit(this);
  FAssemblyEdit->setReadOnly(true);
  FAssemblyBrowse = new QPushButton(QStringLiteral("&Browse ..."), this);
  FSourceEdit = new QLineEdit(this);
  FSourceEdit->setReadOnly(true);
  FSourceBrowse = new QPushButton(QStringLiteral("B&rowse"), this);
  FPublicClassesBox = new QCheckBox(QStringLiteral("&Public Classes Only"), this);
  FFrameworkCombo = new QComboBox(this);
  FFrameworkCombo->addItems({QStringLiteral(".NET Framework version 1.1"), QStringLiteral(".NET Framework version 2.0")});
  FFrameworkCombo->setCurrentIndex(0);
  FLanguageCombo = new QComboBox(this);

  FAssemblyDialog = new QFileDialog(this, QStringLiteral("Assembly File to Import"));
  FAssemblyDialog->setOption(QFileDialog::DontUseNativeDialog);
  FAssemblyDialog->setFileMode(QFileDialog::ExistingFile);
  FAssemblyDialog->setAcceptMode(QFileDialog::AcceptOpen);
  FAssemblyDialog->setNameFilters({QStringLiteral("Assemblies (*.dll *.exe)"), AllFilesFilter});

  FSourceDialog = new QFileDialog(this, QStringLiteral("Select Source File Name"));
  FSourceDialog->setOption(QFileDialog::DontUseNativeDialog);
  FSourceDialog->setAcceptMode(QFileDialog::AcceptSave);
  FSourceDialog->setFileMode(QFileDialog::AnyFile);
  FSourceDialog->setNameFilters({PascalFilter, AllFilesFilter});

  connect(FAssemblyBrowse, &QPushButton::clicked, this, TGuardedSlot([this] { BrowseAssembly(); }));
  connect(FSourceBrowse, &QPushButton::clicked, this, TGuardedSlot([this] { BrowseSource(); }));
}

void TAssemblyImportForm::BuildLayout() {
  auto* Main = new QVBoxLayout(this);
  Main->setContentsMargins(8, 8, 8, 8);

  auto* Files = new QGridLayout;
  auto AddFileRow = [&](int Row, const QString& Caption, QLineEdit* Edit, QPushButton* Button) {
    auto* Label = new QLabel(Caption, this);
    Label->setBuddy(Edit);
    Files->addWidget(Label, Row * 2, 0, 1, 2);
    Files->addWidget(Edit, Row * 2 + 1, 0);
    Files->addWidget(Button, Row * 2 + 1, 1);
  };
  AddFileRow(0, QStringLiteral("&Assembly File"), FAssemblyEdit, FAssemblyBrowse);
  AddFileRow(1, QStringLiteral("&Target Source File"), FSourceEdit, FSourceBrowse);
  Files->setColumnStretch(0, 1);
  Main->addLayout(Files);

  auto* Options = new QGroupBox(QStringLiteral("Options"), this);
  auto* OptionsGrid = new QGridLayout(Options);
  OptionsGrid->addWidget(FPublicClassesBox, 0, 0, 1, 2);
  auto AddComboRow = [&](int Row, const QString& Caption, QComboBox* Combo) {
    auto* Label = new QLabel(Caption, Options);
    Label->setBuddy(Combo);
    OptionsGrid->addWidget(Label, Row, 0);
    OptionsGrid->addWidget(Combo, Row, 1);
  };
  AddComboRow(1, QStringLiteral("&Framework"), FFrameworkCombo);
  AddComboRow(2, QStringLiteral("&Language"), FLanguageCombo);
  OptionsGrid->setColumnStretch(1, 1);
  Main->addWidget(Options);

  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK goes through the accept override, so the checks of FormCloseQuery run before the dialog can
  // close.
  connect(Buttons, &QDialogButtonBox::accepted, this, &TAssemblyImportForm::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &TAssemblyImportForm::reject);
  Main->addWidget(Buttons);

  // Room for a path of some length; the dialog keeps its size.
  FAssemblyEdit->setMinimumWidth(340);
  FSourceEdit->setMinimumWidth(340);
  Main->setSizeConstraint(QLayout::SetFixedSize);
}

// The copies go by property, and options with no counterpart on the form, such as SkipLog, have no
// control in the dialog. After Cancel nothing is copied back, so ImportOptions stays as it was.
bool TAssemblyImportForm::Execute(TAssemblyImportOptions* ImportOptions, int TimeoutMs) {
  bool Accepted = false;
  {
    std::unique_ptr<TAssemblyImportForm> Form(TBaseForm::Create<TAssemblyImportForm>());
    // SetAssemblyName can itself move the framework combo, so the order in which the properties
    // are copied matters: a FrameworkVersion written after AssemblyName overrides the detected
    // one.
    CopyProperties(ImportOptions, Form.get(), StandardPropFilter);
    Accepted = Form->exec() == QDialog::Accepted;
    if (Accepted)
      CopyProperties(Form.get(), ImportOptions, StandardPropFilter);
  }
  if (!Accepted)
    return false;
  // The inner block has already destroyed the form here. An exception from the importer run leaves
  // Execute, so True also means that the importer ended with exit code 0.
  ImportDotNetAssembly(ImportOptions, TimeoutMs);
  return true;
}

QString TAssemblyImportForm::AssemblyName() const { return FAssemblyEdit->text(); }

void TAssemblyImportForm::SetAssemblyName(const QString& Value) {
  FAssemblyEdit->setText(Value);
  DetectFramework(Value);
}

void TAssemblyImportForm::DetectFramework(const QString& FileName) {
  if (FileName.isEmpty())
    return;
  const QString Folder = IncludeTrailingPathDelimiter(QFileInfo(ExtractFilePath(FileName)).absoluteFilePath());
  const TDotNetFrameworkVersions* Versions = DotNetFrameworkVersions();
  for (int I = 0; I < Versions->Count(); ++I) {
    const TDotNetVersion* Version = Versions->Versions(I);
    const QString VersionFolder =
        IncludeTrailingPathDelimiter(QFileInfo(Versions->FullVersionPath(Version)).absoluteFilePath());
    if (SameText(Folder, VersionFolder)) {
      SetFrameworkVersion(Version->Major());
      return;
    }
  }
}

// A combo without a selection has index -1, which is raised to 0 and so reads as version 1.
int TAssemblyImportForm::FrameworkVersion() const { return std::max(FFrameworkCombo->currentIndex(), 0) + 1; }

// Versions count from 1 and combo indexes from 0: 1 gives index 0, 2 gives 1, and 4 is clamped
// from 3 to 1. The combo must hold an item, as std::clamp needs an upper bound that is not below
// the lower one.
void TAssemblyImportForm::SetFrameworkVersion(int Value) {
  FFrameworkCombo->setCurrentIndex(std::clamp(Value - 1, 0, FFrameworkCombo->count() - 1));
}

// The combo index plus 1 is the enum value, so items have to be added in enum order; no selection
// gives 0.
TSourceLanguageKind TAssemblyImportForm::Language() const {
  return static_cast<TSourceLanguageKind>(FLanguageCombo->currentIndex() + 1);
}

void TAssemblyImportForm::SetLanguage(TSourceLanguageKind Value) {
  FLanguageCombo->setCurrentIndex(static_cast<int>(Value) - 1);
  if (Value == lanPascal)
    FSourceDialog->selectNameFilter(PascalFilter);
  else if (Value == lanUndefined)
    FSourceDialog->selectNameFilter(AllFilesFilter);
}

bool TAssemblyImportForm::PublicClassesOnly() const { return FPublicClassesBox->isChecked(); }

void TAssemblyImportForm::SetPublicClassesOnly(bool Value) { FPublicClassesBox->setChecked(Value); }

QString TAssemblyImportForm::SourceFile() const { return FSourceEdit->text(); }

void TAssemblyImportForm::SetSourceFile(const QString& Value) {
  FSourceEdit->setText(Value);
  // This also switches the source dialog back to the Pascal filter, so a file picked under All
  // Files does not keep that filter for the next browse.
  SetLanguage(lanPascal);
}

void TAssemblyImportForm::FormCloseQuery() {
  if (AssemblyName().isEmpty() || !FileExists(AssemblyName()))
    throw EKvToolsException(QStringLiteral("No assembly file selected"));
  if (SourceFile().isEmpty())
    throw EKvToolsException(QStringLiteral("No target source file selected"));
}

// An exception from the checks skips TFormEx::accept, which leaves the dialog open with its
// entries.
void TAssemblyImportForm::accept() {
  GuardedCall([this] {
    FormCloseQuery();
    TFormEx::accept();
  });
}

QString TAssemblyImportForm::AssemblyBrowseFolder() const {
  QString Folder = AssemblyName().isEmpty() ? QString() : ExtractFilePath(AssemblyName());
  if (Folder.isEmpty() || !DirectoryExists(Folder))
    Folder = DotNetFrameworkVersions()->DefaultFrameworkPath(FrameworkVersion());
  // The fallback folder comes from a list that is read once, so it can be empty or name a folder
  // removed since; hence the second test.
  return !Folder.isEmpty() && DirectoryExists(Folder) ? Folder : QString();
}

void TAssemblyImportForm::BrowseAssembly() {
  const QString Folder = AssemblyBrowseFolder();
  if (!Folder.isEmpty())
    FAssemblyDialog->setDirectory(Folder);
  if (FAssemblyDialog->exec() != QDialog::Accepted || FAssemblyDialog->selectedFiles().isEmpty())
    return;
  SetAssemblyName(FAssemblyDialog->selectedFiles().constFirst());
}

void TAssemblyImportForm::BrowseSource() {
  const QString Folder = SourceFile().isEmpty() ? QString() : ExtractFilePath(SourceFile());
  if (!Folder.isEmpty() && DirectoryExists(Folder))
    FSourceDialog->setDirectory(Folder);
  if (FSourceDialog->exec() != QDialog::Accepted || FSourceDialog->selectedFiles().isEmpty())
    return;
  QString FileName = FSourceDialog->selectedFiles().constFirst();
  // The extension is added to a bare name under the Pascal filter: Unit1 becomes Unit1.pas, while
  // Unit1.inc, or Unit1 under All Files, stays as chosen.
  if (ExtractFileExt(FileName).isEmpty() && FSourceDialog->selectedNameFilter() == PascalFilter)
    FileName += QStringLiteral(".pas");
  SetSourceFile(FileName);
}

// --- the importer run --------------------------------------------------------------------

QString AssemblyImporterFolder() {
  const QString Folder = qEnvironmentVariable("KYX_ASSEMBLY_IMPORTER_DIR");
  return Folder.isEmpty() ? GetModulePath() : IncludeTrailingPathDelimiter(Folder);
}

void ImportDotNetAssembly(const TAssemblyImportOptions* ImportOptions, int TimeoutMs) {
  QString Importer;
  switch (ImportOptions->FrameworkVersion()) {
    case 1:
      Importer = AssemblyImporterFolder() + QStringLiteral("KvAssemblyImporter1.exe");
      break;
    case 2:
      Importer = AssemblyImporterFolder() + QStringLiteral("KvAssemblyImporter2.exe");
      break;
    // Reachable because the options store any number they are given; the dialog itself yields 1 or
    // 2.
    default:
      throw EKvToolsException(Format(u".NET Assembly importer: Unsupported framework version (%d)",
                                     {ImportOptions->FrameworkVersion()}));
  }
  if (!FileExists(Importer))
    throw EKyxException(QStringLiteral("Unable to locate .NET Assembly importer:") + CrLf() + Importer);
  // The two file names come first and the switches follow. Default switches give: assembly,
  // target, -publicclasses.
  QStringList Parameters{ImportOptions->AssemblyName(), ImportOptions->SourceFile()};
  Parameters << ImportOptions->Switches();
  TWaitCursorGuard WaitCursor;
  ExecuteAndWait(Importer, Parameters, TimeoutMs);
}

void ExecuteAndWait(const QString& FileName, const QStringList& Parameters, int TimeoutMs) {
  // Held on the heap because the timeout path below must let the object outlive this function.
  auto Process = std::make_unique<QProcess>();
  Process->setProgram(FileName);
  Process->setArguments(Parameters);
  // With all three streams on the null device, a read by the importer ends at once and its output
  // is discarded instead of being buffered here.
  Process->setStandardInputFile(QProcess::nullDevice());
  Process->setStandardOutputFile(QProcess::nullDevice());
  Process->setStandardErrorFile(QProcess::nullDevice());
  Process->start();
  // Waits with Qt's own default limit, so the start is not counted against TimeoutMs.
  if (!Process->waitForStarted())
    throw EKyxException(Format(u"Error running importer utility: %s", {FileName}));
  // waitForFinished also returns false for a process that has already ended, so the state tells a
  // timeout from a quick exit. The call blocks this thread without handling its events; a
  // TimeoutMs of -1 waits without limit.
  if (!Process->waitForFinished(TimeoutMs) && Process->state() != QProcess::NotRunning) {
    // Destroying a running QProcess kills it: the process frees itself once it has ended
    // (and goes with the application at the latest).
    QProcess* Running = Process.release();
    if (QCoreApplication::instance())
      Running->setParent(QCoreApplication::instance());
    // Both the finished signal and deleteLater depend on this thread's event loop, which gets to
    // them after the exception has been handled.
    QObject::connect(Running, &QProcess::finished, Running, &QObject::deleteLater);
    throw EKyxException(QStringLiteral("Error waiting for importer utility to terminate") + CrLf() + FileName);
  }
  // Tested before the exit code, which means nothing after a crash.
  if (Process->exitStatus() != QProcess::NormalExit)
    throw EKyxException(QStringLiteral("Error executing importer utility") + CrLf() + FileName);
  if (Process->exitCode() != 0)
    throw EKyxException(Format(u"Importer utility process returned error exit code (%d)", {Process->exitCode()}));
}

}  // namespace kyx
