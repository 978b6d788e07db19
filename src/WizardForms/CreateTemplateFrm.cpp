/*
 * Gathers what is needed to register a class template and hands it over through plain member
 * values. Execute copies those values into the widgets, runs the dialog and copies the widgets
 * back only after acceptance, so a cancelled run leaves the values as they were. The setters
 * called beforehand touch no widget; LoadFrame does that in one go. While the dialog is open, the
 * file line is the working copy: browsing fills it, CheckClose completes and tests it, and
 * ReadBack takes it over at the end. Paths are kept with forward slashes and shown with the
 * platform's separators.
 */
#include "WizardForms/CreateTemplateFrm.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace kyx {

namespace {

const QString SClassTemplateTitle = QStringLiteral("Class Template");
const QString SDefaultPalettePage = QStringLiteral("Templates");

// The name filters of a file dialog: the captions of a "caption|masks|..." filter (each caption
// names its masks in parentheses).
QStringList NameFilters(const QString& Filter) {
  // PascalFilter splits into six parts, with the captions at 0, 2 and 4 and their masks at 1, 3
  // and 5.
  const QStringList parts = Filter.split(QLatin1Char('|'));
  QStringList filters;
  // Testing i + 1 drops a last caption that has no masks after it. An empty filter splits into one
  // empty part and so gives no name filter.
  for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
  return filters;
}

// The dot is put in front because the extension is compared together with its dot. Case does not
// count, so "Stack.PAS" has the default extension "pas".
bool HasDefaultExt(const QString& FileName, const QString& DefaultExt) {
  return ExtractFileExt(FileName).compare(u'.' + DefaultExt, Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- TCreateTemplateForm -----------------------------------------------------------------------

TCreateTemplateForm::TCreateTemplateForm(QWidget* AParent) : TBaseFrame(AParent) {
  setObjectName(QStringLiteral("CreateTemplateForm"));
  FPageCombo = new QComboBox(this);
  FPageCombo->setObjectName(QStringLiteral("PageCombo"));
  FPageCombo->setEditable(true);
  // A page typed by the user stays in the edit line only; pressing Return does not add it to the
  // list.
  FPageCombo->setInsertPolicy(QComboBox::NoInsert);
  FPageCombo->setEditText(SDefaultPalettePage);
  FPageLbl = new QLabel(QStringLiteral("&Palette page"), this);
  FPageLbl->setObjectName(QStringLiteral("PageLbl"));
  FPageLbl->setBuddy(FPageCombo);
  FNameEdit = new QLineEdit(this);
  FNameEdit->setObjectName(QStringLiteral("NameEdit"));
  FNameLbl = new QLabel(QStringLiteral("&Template name"), this);
  FNameLbl->setObjectName(QStringLiteral("NameLbl"));
  FNameLbl->setBuddy(FNameEdit);
  FInstallCheck = new QCheckBox(QStringLiteral("&Add to Palette"), this);
  FInstallCheck->setObjectName(QStringLiteral("InstallCheck"));
  FInstallCheck->setChecked(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FPageLbl);
  layout->addWidget(FPageCombo);
  layout->addWidget(FNameLbl);
  layout->addWidget(FNameEdit);
  layout->addWidget(FInstallCheck);
  layout->addStretch(1);
}

TCreateTemplateForm::~TCreateTemplateForm() = default;

bool TCreateTemplateForm::Install() const { return FInstallCheck->isChecked(); }
void TCreateTemplateForm::SetInstall(bool Value) { FInstallCheck->setChecked(Value); }
// Trimmed, so blanks around a typed page name do not make another page of it; TemplateName returns
// its text as typed.
QString TCreateTemplateForm::PalettePage() const { return FPageCombo->currentText().trimmed(); }
void TCreateTemplateForm::SetPalettePage(const QString& Value) { FPageCombo->setEditText(Value); }
QString TCreateTemplateForm::TemplateName() const { return FNameEdit->text(); }
void TCreateTemplateForm::SetTemplateName(const QString& Value) { FNameEdit->setText(Value); }

QStringList TCreateTemplateForm::Pages() const {
  QStringList pages;
  for (int i = 0; i < FPageCombo->count(); ++i) pages << FPageCombo->itemText(i);
  return pages;
}

// Filling an empty combo box selects its first item, which overwrites the edit line. The text is
// therefore saved first and put back last: with "Templates" in the line and a list that starts
// with "Standard", the line still reads "Templates". The text need not be one of the items.
void TCreateTemplateForm::SetPages(const QStringList& Value) {
  const QString text = FPageCombo->currentText();
  FPageCombo->clear();
  FPageCombo->addItems(Value);
  FPageCombo->setEditText(text);
}

// --- TCreateTemplateDialog ---------------------------------------------------------------------

const QString TCreateTemplateDialog::PascalFilter =
    QStringLiteral("Pascal Source files (*.pas)|*.pas|Interface files (*.int)|*.int|All files (*.*)|*.*");

TCreateTemplateDialog::TCreateTemplateDialog(QWidget* AOwner)
    : TWizardDialog(AOwner), FPages(std::make_unique<TStringList>()), FPalettePage(SDefaultPalettePage) {
  setWindowTitle(SClassTemplateTitle);
  FFileEdit = new QLineEdit(this);
  FFileEdit->setObjectName(QStringLiteral("FileEdit"));
  auto* fileLbl = new QLabel(QStringLiteral("&File name"), this);
  fileLbl->setObjectName(QStringLiteral("FileLbl"));
  fileLbl->setBuddy(FFileEdit);
  FBrowseBtn = new QToolButton(this);
  FBrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
  FBrowseBtn->setToolTip(QStringLiteral("Browse..."));
  FBrowseBtn->setText(QStringLiteral("..."));
  const int lineHeight = FFileEdit->sizeHint().height();
  FBrowseBtn->setFixedSize(lineHeight, lineHeight);

  FTemplatePanel = new QFrame(this);
  FTemplatePanel->setObjectName(QStringLiteral("TemplatePanel"));
  FTemplatePanel->setFrameShape(QFrame::NoFrame);
  FTemplatePanel->setMinimumWidth(200);
  FTemplateForm = TBaseFrame::Create<TCreateTemplateForm>(FTemplatePanel);
  auto* panelLayout = new QVBoxLayout(FTemplatePanel);
  panelLayout->setContentsMargins(2, 2, 2, 2);
  panelLayout->addWidget(FTemplateForm);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FFileEdit, 1);
  fileRow->addWidget(FBrowseBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileLbl);
  layout->addLayout(fileRow);
  layout->addWidget(FTemplatePanel, 1);
  AddButtonRow(layout);
  connect(FBrowseBtn, &QToolButton::clicked, this, GuardedSlot([this] { Browse(); }));
  FFileEdit->setFocus();

  setMinimumWidth(301);
  // The height comes from the size hint, so this has to follow the building of the whole layout,
  // button row included.
  RestorePlacement(420, sizeHint().height());
}

TCreateTemplateDialog::~TCreateTemplateDialog() = default;

void TCreateTemplateDialog::SetLanguage(TSourceLanguageKind Value) {
  KYX_ASSERT(Value == lanPascal, "class templates exist for Object Pascal only");
  FLanguage = Value;
}

// "Stack.PAS" is kept, while "Stack.int" and a name without extension become empty. The test
// applies to preset names only; ReadBack takes a typed name with whatever extension it has.
void TCreateTemplateDialog::SetFileName(const QString& Value) {
  FFileName = Value.isEmpty() || HasDefaultExt(Value, DefaultExt()) ? Value : QString();
}

void TCreateTemplateDialog::LoadFrame() {
  FFileEdit->setText(QDir::toNativeSeparators(FFileName));
  FTemplateForm->SetPages(FPages->ToStringList());
  FTemplateForm->SetInstall(FInstall);
  FTemplateForm->SetPalettePage(FPalettePage);
  FTemplateForm->SetTemplateName(FTemplateName);
}

void TCreateTemplateDialog::ReadBack() {
  FFileName = QDir::fromNativeSeparators(FFileEdit->text().trimmed());
  FInstall = FTemplateForm->Install();
  FPalettePage = FTemplateForm->PalettePage();
  FTemplateName = FTemplateForm->TemplateName();
}

bool TCreateTemplateDialog::Execute() {
  LoadFrame();
  const bool accepted = exec() == QDialog::Accepted;
  if (accepted) ReadBack();
  // Runs after both outcomes, so that no tool tip of the dialog stays on the screen.
  QToolTip::hideText();
  return accepted;
}

void TCreateTemplateDialog::PrepareFileDialog(QFileDialog& Dialog) const {
  // Qt's own file dialog is used, whatever the platform offers.
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setOption(QFileDialog::DontConfirmOverwrite);
  Dialog.setOption(QFileDialog::ReadOnly, false);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile together with AcceptOpen lets the user name a file that does not exist yet.
  Dialog.setFileMode(QFileDialog::AnyFile);
  Dialog.setNameFilters(NameFilters(PascalFilter));
  Dialog.setDefaultSuffix(DefaultExt());
  const QString current = QDir::fromNativeSeparators(FFileEdit->text().trimmed());
  const QFileInfo info(current);
  // An empty line has to be excluded first, because its absolute folder would be the current
  // directory, which exists. The initial folder serves both for an empty line and for one whose
  // folder is missing; without either, the dialog keeps its own start folder.
  if (!current.isEmpty() && info.absoluteDir().exists()) {
    Dialog.setDirectory(info.absolutePath());
    Dialog.selectFile(info.fileName());
  } else if (!FInitialDir.isEmpty()) {
    Dialog.setDirectory(FInitialDir);
  }
}

void TCreateTemplateDialog::FileChosen(const QString& FileName) {
  FFileEdit->setText(QDir::toNativeSeparators(FileName));
  // Only a blank name is filled in, so a name the user has typed survives the choice of another
  // file.
  if (FTemplateForm->TemplateName().trimmed().isEmpty()) FTemplateForm->SetTemplateName(JustFileName(FileName));
}

void TCreateTemplateDialog::Browse() {
  QFileDialog dialog(this, SClassTemplateTitle);
  PrepareFileDialog(dialog);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) FileChosen(dialog.selectedFiles().first());
}

// Throws on an empty line or a missing folder; the file itself need not exist. A relative name is
// judged against the current directory.
void TCreateTemplateDialog::CheckClose() {
  QString fileName = QDir::fromNativeSeparators(FFileEdit->text().trimmed());
  if (fileName.isEmpty()) throw EKyxException(QStringLiteral("Enter the file of the template"));
  const QFileInfo info(fileName);
  // "src/Stack" becomes "src/Stack.pas". "Stack." also has an empty suffix, but its closing dot
  // marks the extension as left out on purpose, so it stays.
  if (info.suffix().isEmpty() && !fileName.endsWith(u'.')) {
    fileName += u'.' + DefaultExt();
    // The completed name must go back into the line, since ReadBack reads the line and not this
    // local copy.
    FFileEdit->setText(QDir::toNativeSeparators(fileName));
  }
  if (!QFileInfo(fileName).absoluteDir().exists())
    throw EKyxException(Format(u"The folder of %s does not exist", {fileName}));
}

}  // namespace kyx
