/*
 * Asks where the declaration for a converted literal, number or expression goes and under which
 * identifier. Execute creates the form, LoadData copies the request into the controls, and after
 * OK StoreData copies identifier, scope and file name back. The chosen scope lives in the radio
 * buttons alone: SetScope checks one, Scope reads them, and UpdateFileBox keeps the file box in
 * step. The scopes on offer must be set before the chosen one, as LoadData does. CheckClose
 * refuses bad input by throwing, and the file history gets a name once it has passed there.
 */
#include "WizardForms/ResStrScopeFrm.h"

#include "Controls/HistoryCombos.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"
#include "Wizards/ResStrWizards.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

namespace {

// The key under which the combo's earlier file names are kept; another value would start with a
// different list.
const QString FileHistoryKey = QStringLiteral("ResStrExternalFile");
// The open dialog's filter, in the "caption|masks|caption|masks" form.
const QString OpenFilter = QStringLiteral("Source Files|*.pas|All Files|*.*");

// Qt makes radio buttons with the same parent exclude each other, so the four scope buttons must
// all get the same Parent for one choice to clear the others.
QRadioButton* NewRadio(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint) {
  auto* radio = new QRadioButton(Caption, Parent);
  radio->setObjectName(QString::fromLatin1(Name));
  radio->setToolTip(Hint);
  return radio;
}

// The name filters of a file dialog: one per caption, its masks after it in parentheses.
QStringList NameFilters(const QString& Filter) {
  // Captions stand at even places and masks at odd ones: "Source Files|*.pas|All Files|*.*" gives
  // four parts and so the two filters "Source Files (*.pas)" and "All Files (*.*)".
  const QStringList parts = Filter.split(QLatin1Char('|'));
  QStringList filters;
  // The bound i + 1 drops a last caption that has no masks. Qt separates masks with blanks, so
  // "*.pas;*.inc" would become "*.pas *.inc".
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' ')));
  return filters;
}

}  // namespace

TKvResStrScopeForm::TKvResStrScopeForm(QWidget* AOwner) : TWizardDialog(AOwner) {
  setWindowTitle(QStringLiteral("Convert"));
  FTokenEdit = new QLineEdit(this);
  FTokenEdit->setObjectName(QStringLiteral("TokenEdit"));
  FTokenEdit->setReadOnly(true);
  FTokenLbl = new QLabel(QStringLiteral("&String"), this);
  FTokenLbl->setObjectName(QStringLiteral("TokenLbl"));
  FTokenLbl->setBuddy(FTokenEdit);
  FIdentEdit = new QLineEdit(this);
  FIdentEdit->setObjectName(QStringLiteral("IdentEdit"));
  auto* identLbl = new QLabel(QStringLiteral("&Identifier"), this);
  identLbl->setObjectName(QStringLiteral("IdentLbl"));
  identLbl->setBuddy(FIdentEdit);

  auto* scopeGroup = new QGroupBox(QStringLiteral("Scope"), this);
  scopeGroup->setObjectName(QStringLiteral("ScopeGroup"));
  FIntfRadio = NewRadio(scopeGroup, "IntfRadio", QStringLiteral("&Module Interface"),
                        QStringLiteral("Place in current module"));
  // Checked before the toggled signals are connected below; UpdateFileBox reads FFileEdit and
  // FFileRadio, which do not exist yet at this point.
  FIntfRadio->setChecked(true);
  FImplRadio = NewRadio(scopeGroup, "ImplRadio", QStringLiteral("Module Im&plementation"), QString());
  FLocalRadio = NewRadio(scopeGroup, "LocalRadio", QStringLiteral("&Local"),
                         QStringLiteral("Place as local resourcestring"));
  FFileRadio = NewRadio(scopeGroup, "FileRadio", QStringLiteral("&External File"),
                        QStringLiteral("Place in other file"));
  FFileEdit = new QComboBox(scopeGroup);
  FFileEdit->setObjectName(QStringLiteral("FileEdit"));
  FFileEdit->setEditable(true);
  // Pressing Enter adds no entry to the list; names reach it through the history object, which
  // takes them in CheckClose.
  FFileEdit->setInsertPolicy(QComboBox::NoInsert);
  FFileEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FBrowseBtn = new QToolButton(scopeGroup);
  FBrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
  FBrowseBtn->setToolTip(QStringLiteral("Browse..."));
  FBrowseBtn->setText(QStringLiteral("..."));
  const int comboHeight = FFileEdit->sizeHint().height();
  FBrowseBtn->setFixedSize(comboHeight, comboHeight);

  auto* scopeLayout = new QGridLayout(scopeGroup);
  scopeLayout->addWidget(FIntfRadio, 0, 0);
  scopeLayout->addWidget(FImplRadio, 0, 1);
  scopeLayout->addWidget(FLocalRadio, 1, 0);
  scopeLayout->addWidget(FFileRadio, 1, 1);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FFileEdit, 1);
  fileRow->addWidget(FBrowseBtn);
  scopeLayout->addLayout(fileRow, 2, 0, 1, 2);

  auto* fields = new QGridLayout;
  fields->addWidget(FTokenLbl, 0, 0);
  fields->addWidget(FTokenEdit, 0, 1);
  fields->addWidget(identLbl, 1, 0);
  fields->addWidget(FIdentEdit, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(scopeGroup);
  AddButtonRow(layout);
  FIdentEdit->setFocus();

  // Moving the choice toggles two buttons, so UpdateFileBox runs twice per change. It works the
  // state out from the buttons afresh, which makes the repeat harmless.
  for (QRadioButton* radio : {FIntfRadio, FImplRadio, FLocalRadio, FFileRadio})
    connect(radio, &QRadioButton::toggled, this, GuardedSlot([this](bool) { UpdateFileBox(); }));
  connect(FBrowseBtn, &QToolButton::clicked, this, GuardedSlot([this] { Browse(); }));

  // The height is fixed at the one the layout gives now.
  setMinimumWidth(301);
  const int height = sizeHint().height();
  setMinimumHeight(height);
  setMaximumHeight(height);
  RestorePlacement(420, height);
  // The history fills the combo box only while it is enabled, so it goes in before the scope
  // decides that.
  FileHistory()->LoadHistory();
  // The interface button is the checked one here, so the UpdateFileBox call inside leaves the file
  // box disabled until the external file is chosen.
  SetEnabledScopes(AllIdentifierScopes);
}

TKvResStrScopeForm::~TKvResStrScopeForm() = default;

// The button keeps its "..." text unless an icon was really loaded: without an image list, or with
// a negative index, it would otherwise be blank.
void TKvResStrScopeForm::InitImages() {
  TCustomImageList* images = GetImageList(16);
  if (!images) return;
  const int index = LoadImage(images, QStringLiteral("Open File"));
  if (index >= 0) {
    FBrowseBtn->setIcon(images->Icon(index));
    FBrowseBtn->setText(QString());
  }
}

// Makes the history object on the first call and gives it its key at once. Go through this method
// instead of FFileHistory, which is null until then.
TComboHistory* TKvResStrScopeForm::FileHistory() {
  if (!FFileHistory) {
    FFileHistory = new TComboHistory(this, FFileEdit);
    FFileHistory->SetHistoryKey(FileHistoryKey);
  }
  return FFileHistory;
}

// Data is written after OK alone; on any other result the caller's record stays as it was. The
// form is freed on return in both cases.
bool TKvResStrScopeForm::Execute(TResStrScopeData& Data) {
  std::unique_ptr<TKvResStrScopeForm> form(TBaseForm::Create<TKvResStrScopeForm>());
  form->LoadData(Data);
  if (form->exec() != mrOk) return false;
  form->StoreData(Data);
  return true;
}

void TKvResStrScopeForm::LoadData(const TResStrScopeData& Data) {
  setWindowTitle(Data.Target == stConst ? QStringLiteral("Convert to const")
                                        : QStringLiteral("Convert to resourcestring"));
  // Any kind other than string or number is labelled as an expression.
  FTokenLbl->setText(Data.TokenKind == tkString   ? QStringLiteral("&String")
                     : Data.TokenKind == tkNumber ? QStringLiteral("&Number")
                                                  : QStringLiteral("E&xpression"));
  // The order matters: enabling does not move the check mark, so the scope is chosen afterwards
  // and first limited to the same set. Otherwise a disabled button could stay checked.
  SetEnabledScopes(Data.EnabledScopes);
  SetScope(LimitToAvailableScopes(Data.Scope, Data.EnabledScopes));
  FTokenEdit->setText(Data.Token);
  FIdentEdit->setText(Data.Identifier);
  FFileEdit->setCurrentText(Data.FileName);
  FIdentEdit->setFocus();
}

// The file name is copied whatever the scope is, so a caller has to look at Scope before using it.
// The token and the enabled scopes are left alone.
void TKvResStrScopeForm::StoreData(TResStrScopeData& Data) const {
  Data.Identifier = FIdentEdit->text();
  Data.Scope = Scope();
  Data.FileName = FFileEdit->currentText();
}

void TKvResStrScopeForm::SetEnabledScopes(TIdentifierScopes Value) {
  FEnabledScopes = Value;
  FIntfRadio->setEnabled(Value.Contains(risModuleInterface));
  FImplRadio->setEnabled(Value.Contains(risModuleImplementation));
  FLocalRadio->setEnabled(Value.Contains(risLocal));
  FFileRadio->setEnabled(Value.Contains(risFile));
  FBrowseBtn->setEnabled(Value.Contains(risFile));
  // Enabling or disabling a button emits no toggled signal, so the file box has to be brought up
  // to date here.
  UpdateFileBox();
}

// Implementation is the fallback and is not tested itself, so the answer is a valid scope even if
// no button is checked.
TIdentifierScope TKvResStrScopeForm::Scope() const {
  if (FFileRadio->isChecked()) return risFile;
  if (FLocalRadio->isChecked()) return risLocal;
  if (FIntfRadio->isChecked()) return risModuleInterface;
  return risModuleImplementation;
}

void TKvResStrScopeForm::SetScope(TIdentifierScope Value) {
  switch (Value) {
    case risModuleInterface: FIntfRadio->setChecked(true); break;
    case risModuleImplementation: FImplRadio->setChecked(true); break;
    case risLocal: FLocalRadio->setChecked(true); break;
    case risFile: FFileRadio->setChecked(true); break;
  }
  // If the button was already checked, setChecked emits nothing and the connected slot does not
  // run; this call covers that case.
  UpdateFileBox();
}

// Both conditions count, since a checked button may have been disabled by SetEnabledScopes. The
// browse button does not follow the choice: it works while another scope is checked, and
// FileChosen then moves the choice to the external file.
void TKvResStrScopeForm::UpdateFileBox() { FFileEdit->setEnabled(FFileRadio->isChecked() && FFileRadio->isEnabled()); }

void TKvResStrScopeForm::PrepareOpenDialog(QFileDialog& Dialog) const {
  // Qt wants this option set before the other properties of the dialog, so it stays first.
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setFileMode(QFileDialog::ExistingFile);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setDefaultSuffix(QStringLiteral("pas"));
  Dialog.setNameFilters(NameFilters(OpenFilter));
  const QString current = FFileEdit->currentText().trimmed();
  if (current.isEmpty()) return;
  const QFileInfo info(current);
  // For a bare name such as "Unit1.pas" QFileInfo gives the path ".", so the current folder is
  // shown. When the folder does not exist the dialog keeps its own, but the name is still entered.
  if (!info.path().isEmpty() && QDir(info.path()).exists()) Dialog.setDirectory(info.absolutePath());
  Dialog.selectFile(info.fileName());
}

// Checks the external file button as well, because the browse button can be used under another
// scope. Qt returns paths with forward slashes; they are turned into the platform's form for
// display.
void TKvResStrScopeForm::FileChosen(const QString& FileName) {
  FFileRadio->setChecked(true);
  FFileEdit->setCurrentText(QDir::toNativeSeparators(FileName));
  UpdateFileBox();
}

void TKvResStrScopeForm::Browse() {
  QFileDialog dialog(this, QStringLiteral("Open"));
  PrepareOpenDialog(dialog);
  // Cancelling leaves both the scope and the file name as they were.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) FileChosen(dialog.selectedFiles().first());
}

// Each failed check leaves by an exception. The identifier is checked for every scope, the file
// for the external scope alone. An empty name or a folder fails isFile too, and since CommitText
// comes last, a name that was refused does not enter the history.
void TKvResStrScopeForm::CheckClose() {
  TSourceLanguage::Instance(lanPascal)->IdentValidator()->CheckValidMemberName(ckVar, FIdentEdit->text());
  if (Scope() != risFile) return;
  const QString fileName = FFileEdit->currentText();
  if (!QFileInfo(fileName).isFile()) throw EKvToolsException(Format(u"File \"%s\" not found", {fileName}));
  FileHistory()->CommitText();
}

void InitializeResStrScopeForm() {
  ResStrScopeDialogProc = [](TResStrScopeData& Data) { return TKvResStrScopeForm::Execute(Data); };
}

// Puts the default handler AcceptResStrScope back instead of null, so the slot can still be called
// afterwards.
void FinalizeResStrScopeForm() { ResStrScopeDialogProc = AcceptResStrScope; }

}  // namespace kyx
