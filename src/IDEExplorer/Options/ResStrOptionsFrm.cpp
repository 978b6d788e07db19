/*
 * Options page for turning string literals into named declarations: how identifiers are formed,
 * where declarations go and how Pascal strings are wrapped. The controls themselves hold the
 * page's state; the property accessors at the end read and write them directly. LoadSettings
 * copies the properties from the shared options object into the page, and ApplySettings copies
 * them back. Validate belongs before ApplySettings: it raises an exception on unusable input and
 * may create the external unit. Changes to the naming controls, whether typed or loaded, flow
 * through signals into UpdatePreview.
 */
#include "IDEExplorer/Options/ResStrOptionsFrm.h"

#include "Controls/HistoryCombos.h"
#include "Controls/Kyx.Spin.h"
#include "Engine/IdentValidators.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

// Called from both the constructor and Class(), whichever comes first; the once flag lets the
// registration run a single time even with several threads.
void RegisterResStrPageTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEnumType<TIdentifierScope>(&IdentifierScopeInfo());
    RegisterEnumType<TResStrIdentifierCase>(&ResStrIdentifierCaseInfo());
  });
}

// Judges by the rules of the default language, or of Pascal when none is set. Without any language
// object the answer is false, so callers then refuse whatever text they pass.
bool IsIdentifier(const QString& Text) {
  TSourceLanguage* language = DefaultLanguage ? DefaultLanguage : TSourceLanguage::Instance(lanPascal);
  return language && language->IdentValidator()->IsValidSimpleIdent(Text);
}

// Blanks and control characters only.
bool IsBlankName(const QString& Name) {
  // The blank is character 32, so it and the control characters below it are skipped. An empty
  // name never enters the loop and counts as blank too.
  for (QChar c : Name)
    if (c.unicode() >= 33) return false;
  return true;
}

}  // namespace

TResStrOptionsForm::TResStrOptionsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  RegisterResStrPageTypes();
  FConstPrefix = NewOptionEdit(this, "ConstPrefix");
  FDefaultStringFile = NewOptionCombo(this, "DefaultStringFile", {});
  FDefaultStringFile->setEditable(true);
  // Pressing Enter in the edit must not add a row, because the rows are left to the history object
  // from FileHistory().
  FDefaultStringFile->setInsertPolicy(QComboBox::NoInsert);
  FBrowseBtn = new QToolButton(this);
  FBrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
  FBrowseBtn->setToolTip(QStringLiteral("Select the external module"));
  const struct {
    TIdentifierScope Scope;
    const char* Name;
    const char* Caption;
  } scopes[] = {{risModuleInterface, "ScopeInterface", "Mo&dule Interface"},
                {risModuleImplementation, "ScopeImplementation", "Module Impleme&ntation"},
                {risLocal, "ScopeLocal", "&Local / Method Implementation"},
                {risFile, "ScopeFile", "&External Module"}};
  // Each radio button is stored under its scope value and not its place in the table, so the table
  // may be reordered but needs an entry for each scope that is used as an index.
  for (const auto& s : scopes) FScopeRadios[s.Scope] = NewOptionRadio(this, s.Name, QString::fromLatin1(s.Caption));
  // The rows must keep the order of TResStrIdentifierCase, because the row index is converted
  // directly to that type and back.
  FIdentCase = NewOptionCombo(this, "IdentCase",
                              {QStringLiteral("MixedCase"), QStringLiteral("UPPERCASE"), QStringLiteral("lowercase")});
  FIdentPrefix = NewOptionEdit(this, "IdentPrefix");
  FMarkSection = NewOptionCheck(this, "MarkSection", QStringLiteral("&Mark declarations with comments"));
  // Runs from 12 to 512 in steps of 1, starts at 32 and takes at most four characters.
  FMaxIdentLength = NewOptionSpin(this, "MaxIdentLength", 12, 512, 1, 32, 4);
  FModuleConcatStr = NewOptionEdit(this, "ModuleConcatStr");
  FPrefixModuleName = NewOptionCheck(this, "PrefixModuleName", QStringLiteral("&Prefix Module Name"));
  FWordConcatStr = NewOptionEdit(this, "WordConcatStr");
  FWrapWidth = NewOptionSpin(this, "WrapWidth", 24, 32766, 2, 256);
  FSample = NewOptionEdit(this, "Sample");
  // For display only: UpdatePreview works with fixed words and does not read this text.
  FSample->setText(QStringLiteral("'Hello world'"));
  FSample->setReadOnly(true);
  FPreview = NewOptionEdit(this, "Preview");
  FPreview->setReadOnly(true);
  FEditCharMapBtn = new QPushButton(QStringLiteral("Edit Character Map..."), this);
  FEditCharMapBtn->setObjectName(QStringLiteral("EditCharMapBtn"));
  FReloadCharMapBtn = new QPushButton(QStringLiteral("Reload Character Map..."), this);
  FReloadCharMapBtn->setObjectName(QStringLiteral("ReloadCharMapBtn"));

  // Only controls that shape the preview are connected. The constant prefix and the maximum length
  // are left out, since UpdatePreview uses neither.
  for (QLineEdit* edit : {FIdentPrefix, FModuleConcatStr, FWordConcatStr})
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
  connect(FIdentCase, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
  connect(FPrefixModuleName, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  connect(FBrowseBtn, &QToolButton::clicked, this, GuardedSlot([this] { BrowseFile(); }));
  // The character map buttons act on the options object at once, independent of ApplySettings. The
  // object is looked up at the click, and without one the click does nothing.
  connect(FEditCharMapBtn, &QPushButton::clicked, this, GuardedSlot([] {
            if (TResStrOptions* options = ResStrOptionsOrNil()) options->EditResStrCharMap();
          }));
  connect(FReloadCharMapBtn, &QPushButton::clicked, this, GuardedSlot([] {
            if (TResStrOptions* options = ResStrOptionsOrNil()) options->ReloadCharMap();
          }));
  BuildLayout();
  // The controls were filled before the signals were connected, so the first preview has to be
  // requested here.
  UpdatePreview();
}

TResStrOptionsForm::~TResStrOptionsForm() = default;

// Runs after the constructor has created the controls, which start as children of the page and are
// moved into rows and groups here.
void TResStrOptionsForm::BuildLayout() {
  auto row = [this](const QString& Caption, QWidget* Control) { return NewCaptionedRow(this, Caption, Control); };
  auto* fileRow = new QWidget(this);
  auto* fileLayout = new QHBoxLayout(fileRow);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  fileLayout->addWidget(FDefaultStringFile, 1);
  fileLayout->addWidget(FBrowseBtn);
  auto* sampleRow = new QWidget(this);
  auto* sampleLayout = new QHBoxLayout(sampleRow);
  sampleLayout->setContentsMargins(0, 0, 0, 0);
  sampleLayout->addWidget(new QLabel(QStringLiteral("Sample"), sampleRow));
  sampleLayout->addWidget(FSample, 1);
  sampleLayout->addWidget(new QLabel(QStringLiteral("Preview"), sampleRow));
  sampleLayout->addWidget(FPreview, 1);
  auto* charMapRow = new QWidget(this);
  auto* charMapLayout = new QHBoxLayout(charMapRow);
  charMapLayout->setContentsMargins(0, 0, 0, 0);
  charMapLayout->addWidget(FEditCharMapBtn);
  charMapLayout->addWidget(FReloadCharMapBtn);
  charMapLayout->addStretch(1);

  QGroupBox* rules = NewOptionGroup(
      this, QStringLiteral("Identifier rules"),
      {row(QStringLiteral("&String identifier Prefix"), FIdentPrefix),
       row(QStringLiteral("&Const identifier Prefix"), FConstPrefix), FPrefixModuleName,
       row(QStringLiteral("M&odule concatenation string"), FModuleConcatStr),
       row(QStringLiteral("&Word concatenation string"), FWordConcatStr),
       row(QStringLiteral("&Identifer case"), FIdentCase), row(QStringLiteral("Maximum identifer length"), FMaxIdentLength),
       sampleRow, charMapRow});
  // The four radio buttons must share one direct parent, because Qt makes radio buttons exclusive
  // among siblings. Wrapping one of them in a row of its own would let two be checked together.
  QGroupBox* location = NewOptionGroup(
      this, QStringLiteral("Default location for declarations"),
      {FScopeRadios[risModuleInterface], FScopeRadios[risModuleImplementation], FScopeRadios[risLocal],
       FScopeRadios[risFile], fileRow});
  QGroupBox* extraction = NewOptionGroup(this, QStringLiteral("Pascal Extraction Options"),
                                         {FMarkSection, row(QStringLiteral("String Wrap &Length (Pascal)"), FWrapWidth)});
  auto* layout = new QGridLayout(this);
  // The rules take both rows of the left column, with the other two groups stacked on the right.
  // The empty third row absorbs spare height, which keeps the groups at the top.
  layout->addWidget(rules, 0, 0, 2, 1);
  layout->addWidget(location, 0, 1);
  layout->addWidget(extraction, 1, 1);
  layout->setRowStretch(2, 1);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
}

TOptionsFrameClass TResStrOptionsForm::Class() {
  // The page's published properties are listed with their types known.
  RegisterResStrPageTypes();
  static const TOptionsFrameClassOf<TResStrOptionsForm> instance(
      QStringLiteral("TResStrOptionsForm"), QStringLiteral("String conversion"), QStringLiteral("ResourceStringWizard"));
  return &instance;
}

// For "Strings" the first of the ten lines is "unit Strings;". The result is an empty unit that
// uses SysUtils and Classes and is ready to take declarations.
QStringList TResStrOptionsForm::ExternalUnitLines(const QString& UnitName) {
  return {QStringLiteral("unit %1;").arg(UnitName), QString(), QStringLiteral("interface"), QString(),
          QStringLiteral("uses"), QStringLiteral("  SysUtils, Classes;"), QString(), QStringLiteral("implementation"),
          QString(), QStringLiteral("end.")};
}

TComboHistory* TResStrOptionsForm::FileHistory() {
  // Created on first use and bound to the file combo; later calls return the same object, so
  // loading and committing work on one history.
  if (!FFileHistory) {
    FFileHistory = new TComboHistory(this, FDefaultStringFile);
    FFileHistory->SetHistoryKey(QString::fromLatin1(FileHistoryKey));
  }
  return FFileHistory;
}

void TResStrOptionsForm::InitImages() {
  TCustomImageList* images = GetImageList(16);
  if (!images) return;
  const int index = LoadImage(images, QStringLiteral("Open File"));
  // With no image list or no such image the button simply stays without an icon.
  if (index >= 0) FBrowseBtn->setIcon(images->Icon(index));
}

void TResStrOptionsForm::Initialize() {
  FBrowseBtn->setFixedHeight(FDefaultStringFile->sizeHint().height());
  // A starting value only; LoadSettings replaces it when an options object exists.
  FIdentCase->setCurrentIndex(icMixedcase);
}

// Without an options object the controls keep what they show, and the preview and the history are
// still brought up to date.
void TResStrOptionsForm::LoadSettings() {
  if (TResStrOptions* options = ResStrOptionsOrNil()) CopyProperties(options, this, StandardPropFilter);
  UpdatePreview();
  // Refilling the combo's rows can change its text, so the file taken from the options is saved
  // before the history is loaded and put back afterwards.
  const QString file = FDefaultStringFile->currentText();
  FileHistory()->LoadHistory();
  FDefaultStringFile->setCurrentText(file);
}

// Returns true or leaves by an exception; false does not occur. Empty prefixes and concatenation
// strings are allowed, and the checks stop at the first bad entry.
bool TResStrOptionsForm::Validate() {
  const QString prefix = FIdentPrefix->text();
  if (!prefix.isEmpty() && !IsIdentifier(prefix))
    throw EKvToolsException(Format(QStringLiteral("%s is not a valid identifier prefix"), {prefix}));
  const QString moduleConcat = FModuleConcatStr->text();
  // The string stands inside an identifier, not at its start, so it is tested behind a letter: "1"
  // becomes "a1" and passes although "1" alone is no identifier, while "-" becomes "a-" and fails.
  if (!moduleConcat.isEmpty() && !IsIdentifier(QStringLiteral("a") + moduleConcat))
    throw EKvToolsException(Format(QStringLiteral("%s is not a valid module concatenation string"), {moduleConcat}));
  const QString wordConcat = FWordConcatStr->text();
  if (!wordConcat.isEmpty() && !IsIdentifier(QStringLiteral("a") + wordConcat))
    throw EKvToolsException(Format(QStringLiteral("\"%s\" is not a valid word concatenation string"), {wordConcat}));
  // The file name matters only for the external module scope; with another scope even an empty one
  // is accepted.
  if (DefaultStringScope() != risFile) return true;
  const QString file = FDefaultStringFile->currentText();
  if (IsBlankName(file)) throw EKvToolsException(QStringLiteral("No external file defined"));
  if (!QFileInfo::exists(file)) {
    // Any answer but OK ends in Abort, which leaves by an exception as in the Delphi run-time
    // library, so the creation below is not reached.
    if (MessageDlg(Format(QStringLiteral("External string File %s not found\r\nCreate now?"), {file}), mtConfirmation,
                   TMsgDlgButtons{mbOK, mbCancel}, 0, mbOK) != mrOk)
      Abort();
    CreateExternalUnit(file);
  }
  return true;
}

void TResStrOptionsForm::CreateExternalUnit(const QString& FileName) {
  QByteArray text;
  // The unit is named after the file without its folder and last suffix: "My.Strings.pas" gives
  // "My.Strings". Lines end in CR LF and the text is UTF-8 without a byte order mark.
  for (const QString& line : ExternalUnitLines(QFileInfo(FileName).completeBaseName()))
    text += line.toUtf8() + "\r\n";
  QString error;
  if (!WriteFileReplacement(FileName, text, error)) throw EKvToolsException(error);
}

void TResStrOptionsForm::ApplySettings() {
  if (TResStrOptions* options = ResStrOptionsOrNil()) CopyProperties(this, options, StandardPropFilter);
  // The file name joins the history only when it is really in use, so a name left over under
  // another scope is not recorded.
  if (DefaultStringScope() == risFile) FileHistory()->CommitText();
}

void TResStrOptionsForm::BrowseFile() {
  QFileDialog dialog(this, QStringLiteral("External Module"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ReadOnly);
  // Only a file that exists can be picked here; a new one is named by typing it into the combo,
  // and Validate then offers to create it.
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("pas"));
  dialog.setNameFilters({QStringLiteral("Source Files (*.pas)"), QStringLiteral("All Files (*)")});
  dialog.setSizeGripEnabled(true);
  const QString current = FDefaultStringFile->currentText().trimmed();
  if (!current.isEmpty()) {
    const QFileInfo info(current);
    // A folder that no longer exists is skipped and the dialog opens at its default place, with
    // the bare file name still preselected.
    if (info.dir().exists()) dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  FileChosen(dialog.selectedFiles().constFirst());
}

void TResStrOptionsForm::FileChosen(const QString& FileName) {
  // Picking a file implies the external module scope, so the matching radio button is checked
  // along with it.
  FScopeRadios[risFile]->setChecked(true);
  FDefaultStringFile->setCurrentText(QDir::toNativeSeparators(FileName));
}

// The identifier prefix is added after the case conversion and so keeps its own spelling. With "_"
// for both concatenation strings, the module name switched on, uppercase and the prefix "rs", the
// steps are "Hello_World", "ModuleName_Hello_World", "MODULENAME_HELLO_WORLD" and
// "rsMODULENAME_HELLO_WORLD".
void TResStrOptionsForm::UpdatePreview() {
  QString text = QStringLiteral("Hello") + FWordConcatStr->text() + QStringLiteral("World");
  if (FPrefixModuleName->isChecked()) text = QStringLiteral("ModuleName") + FModuleConcatStr->text() + text;
  switch (FIdentCase->currentIndex()) {
    case icUppercase: text = text.toUpper(); break;
    case icLowercase: text = text.toLower(); break;
    default: break;
  }
  FPreview->setText(FIdentPrefix->text() + text);
}

// --- published properties ---------------------------------------------------------------------

QString TResStrOptionsForm::ConstPrefix() const { return FConstPrefix->text(); }
void TResStrOptionsForm::SetConstPrefix(const QString& Value) { FConstPrefix->setText(Value); }
QString TResStrOptionsForm::DefaultStringFile() const { return FDefaultStringFile->currentText(); }
void TResStrOptionsForm::SetDefaultStringFile(const QString& Value) { FDefaultStringFile->setCurrentText(Value); }

// When no radio button is checked, the result is the module interface.
TIdentifierScope TResStrOptionsForm::DefaultStringScope() const {
  if (FScopeRadios[risFile]->isChecked()) return risFile;
  if (FScopeRadios[risLocal]->isChecked()) return risLocal;
  if (FScopeRadios[risModuleImplementation]->isChecked()) return risModuleImplementation;
  return risModuleInterface;
}

void TResStrOptionsForm::SetDefaultStringScope(TIdentifierScope Value) {
  // The range check keeps a stray value from indexing outside the radio buttons; such a value
  // leaves the present choice as it is.
  if (Value >= risModuleInterface && Value <= risFile) FScopeRadios[Value]->setChecked(true);
}

TResStrIdentifierCase TResStrOptionsForm::IdentCase() const {
  const int index = FIdentCase->currentIndex();
  // An index of -1, meaning no row selected, reads as mixed case, so the cast only ever sees a
  // valid value.
  return index >= icMixedcase && index <= icLowercase ? static_cast<TResStrIdentifierCase>(index) : icMixedcase;
}
void TResStrOptionsForm::SetIdentCase(TResStrIdentifierCase Value) { FIdentCase->setCurrentIndex(Value); }
QString TResStrOptionsForm::IdentPrefix() const { return FIdentPrefix->text(); }
void TResStrOptionsForm::SetIdentPrefix(const QString& Value) { FIdentPrefix->setText(Value); }
bool TResStrOptionsForm::MarkSection() const { return FMarkSection->isChecked(); }
void TResStrOptionsForm::SetMarkSection(bool Value) { FMarkSection->setChecked(Value); }
int TResStrOptionsForm::MaxIdentLength() const { return FMaxIdentLength->Value(); }
void TResStrOptionsForm::SetMaxIdentLength(int Value) { FMaxIdentLength->SetValue(Value); }
QString TResStrOptionsForm::ModuleConcatStr() const { return FModuleConcatStr->text(); }
// A changed text emits textChanged, so the preview follows while LoadSettings is still copying
// property by property.
void TResStrOptionsForm::SetModuleConcatStr(const QString& Value) { FModuleConcatStr->setText(Value); }
bool TResStrOptionsForm::PrefixModuleName() const { return FPrefixModuleName->isChecked(); }
void TResStrOptionsForm::SetPrefixModuleName(bool Value) { FPrefixModuleName->setChecked(Value); }
QString TResStrOptionsForm::WordConcatStr() const { return FWordConcatStr->text(); }
void TResStrOptionsForm::SetWordConcatStr(const QString& Value) { FWordConcatStr->setText(Value); }
int TResStrOptionsForm::WrapWidth() const { return FWrapWidth->Value(); }
void TResStrOptionsForm::SetWrapWidth(int Value) { FWrapWidth->SetValue(Value); }

}  // namespace kyx
