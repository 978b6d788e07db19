/*
 * Runs the modal dialog in which the user edits the scan options of the source indexer. Execute
 * drives one pass: Setup loads the histories and copies the options into the widgets, the modal
 * loop runs, and on OK Store copies the widgets back and records the histories. In between, the
 * widgets themselves hold the values, so the property getters and setters work directly on them
 * and there is no second copy to keep in step. Choices from a fixed list are mapped by item index,
 * which ties the order of the items to the code that reads them.
 */
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerOptsFrm.h"

#include "Controls/HistoryCombos.h"
#include "UnitDepsWidgets/CommaTextFrm.h"
#include "World/FormStates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>

namespace kyx {

namespace {

// The text stays freely editable, and NoInsert keeps Enter from adding it to the list. Texts are
// recorded through the combo's TComboHistory instead, when Store runs.
QComboBox* NewHistoryCombo(QWidget* Parent, const char* Name) {
  auto* combo = new QComboBox(Parent);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumWidth(320);
  return combo;
}

QCheckBox* NewBox(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* box = new QCheckBox(Caption, Parent);
  box->setObjectName(QString::fromLatin1(Name));
  return box;
}

QPushButton* NewEllipsis(QWidget* Parent, const char* Name) {
  auto* button = new QPushButton(QStringLiteral("..."), Parent);
  button->setObjectName(QString::fromLatin1(Name));
  button->setFixedWidth(28);
  return button;
}

}  // namespace

TSourceIndexerOptionsForm::TSourceIndexerOptionsForm(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("SourceIndexerOptionsForm"));
  setWindowTitle(QStringLiteral("Source Indexer Scan Options"));

  FSearchPathEdit = NewHistoryCombo(this, "SearchPathEdit");
  FSearchPathButton = NewEllipsis(this, "SearchPathButton");
  FExcludedEdit = NewHistoryCombo(this, "ExcludedEdit");
  FExcludedButton = NewEllipsis(this, "ExcludedButton");
  FIncludeSubDirsBox = NewBox(this, "IncludeSubDirsBox", QStringLiteral("&Include subdirectories"));
  FFileTypeEdit = NewHistoryCombo(this, "FileTypeEdit");
  FFileTypeButton = NewEllipsis(this, "FileTypeButton");

  // The project files and the IDE's folder lists: shown only in the IDE.
  FProjectFilesLabel = new QLabel(QStringLiteral("&Project files"), this);
  FProjectFilesCombo = new QComboBox(this);
  FProjectFilesCombo->setObjectName(QStringLiteral("ProjectFilesCombo"));
  // ProjectFiles and SetProjectFiles cast between the item index and TIndexerProjectFiles, so
  // these items must stay in the order of the enum values 0 to 2.
  FProjectFilesCombo->addItems({QStringLiteral("Do not add files from project to scan filter"),
                                QStringLiteral("Also scan files in current project"),
                                QStringLiteral("Also scan files in project group")});
  FProjectFilesLabel->setBuddy(FProjectFilesCombo);
  FIDEPanel = new QGroupBox(QStringLiteral("IDE Paths"), this);
  FIDEPanel->setObjectName(QStringLiteral("IDEPanel"));
  // The four boxes are children of the group, so hiding FIDEPanel in Setup hides them as well.
  FLibPathBox = NewBox(FIDEPanel, "LibPathBox", QStringLiteral("&Library path"));
  FProjectPathBox = NewBox(FIDEPanel, "ProjectPathBox", QStringLiteral("Current &Project Path"));
  FAllProjectPathsBox = NewBox(FIDEPanel, "AllProjectPathsBox", QStringLiteral("Paths from all projects in Project &Group"));
  FBrowsePathBox = NewBox(FIDEPanel, "BrowsePathBox", QStringLiteral("Bro&wsing path"));
  auto* groupLayout = new QGridLayout(FIDEPanel);
  groupLayout->addWidget(FLibPathBox, 0, 0);
  groupLayout->addWidget(FProjectPathBox, 0, 1);
  groupLayout->addWidget(FBrowsePathBox, 1, 0);
  groupLayout->addWidget(FAllProjectPathsBox, 1, 1);

  FLanguageModeCombo = new QComboBox(this);
  FLanguageModeCombo->setObjectName(QStringLiteral("LanguageModeCombo"));
  // LanguageMode reads item 1 as lanPascal and any other index as lanUndefined, so an item
  // inserted before it would shift the meaning.
  FLanguageModeCombo->addItems({QStringLiteral("Plain text (include comments and strings)"),
                                QStringLiteral("Pascal Identifiers (skip comments and strings)")});
  FCaseSensitiveBox = NewBox(this, "CaseSensitiveBox", QStringLiteral("&Case sensitive"));
  FAutoScanBox = NewBox(this, "AutoScanBox", QStringLiteral("Rebuild index &at startup using current options"));
  FScanDelayEdit = new QSpinBox(this);
  FScanDelayEdit->setObjectName(QStringLiteral("ScanDelayEdit"));
  // QSpinBox limits setValue to this range: a delay of 1500 in the options shows as 999 and is
  // written back as 999 on OK.
  FScanDelayEdit->setRange(0, 999);

  auto* grid = new QGridLayout;
  int row = 0;
  // Adds one captioned row and steps row on. The buddy lets the caption's shortcut letter move the
  // focus to the field. Button may be null, which leaves column 2 empty.
  auto addRow = [&](const QString& Caption, QWidget* Field, QWidget* Button) {
    auto* label = new QLabel(Caption, this);
    label->setBuddy(Field);
    grid->addWidget(label, row, 0);
    grid->addWidget(Field, row, 1);
    if (Button) grid->addWidget(Button, row, 2);
    ++row;
  };
  addRow(QStringLiteral("&Root paths"), FSearchPathEdit, FSearchPathButton);
  addRow(QStringLiteral("&Exclude paths"), FExcludedEdit, FExcludedButton);
  grid->addWidget(FIncludeSubDirsBox, row++, 1);
  // Built by hand because Setup has to hide this label too, and the labels made by addRow are not
  // kept.
  grid->addWidget(FProjectFilesLabel, row, 0);
  grid->addWidget(FProjectFilesCombo, row++, 1);
  grid->addWidget(FIDEPanel, row++, 0, 1, 3);
  addRow(QStringLiteral("&File types"), FFileTypeEdit, FFileTypeButton);
  addRow(QStringLiteral("&Scan mode"), FLanguageModeCombo, nullptr);
  grid->addWidget(FCaseSensitiveBox, row++, 1);
  grid->addWidget(FAutoScanBox, row++, 1);
  addRow(QStringLiteral("Auto rebuild &delay (seconds)"), FScanDelayEdit, nullptr);

  auto* buttons = new QDialogButtonBox(this);
  FOKButton = buttons->addButton(QDialogButtonBox::Ok);
  FOKButton->setObjectName(QStringLiteral("OKButton"));
  FCancelButton = buttons->addButton(QDialogButtonBox::Cancel);
  FCancelButton->setObjectName(QStringLiteral("CancelButton"));
  // Ends exec with QDialog::Accepted, the result that Execute tests before it stores anything.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addWidget(buttons);
  // Keeps the dialog from being made smaller than its contents need.
  layout->setSizeConstraint(QLayout::SetMinimumSize);

  // Each combo has its own key, so root paths, file types and excluded paths keep separate
  // histories.
  FSearchPathHistory = new TComboHistory(this, FSearchPathEdit);
  FSearchPathHistory->SetHistoryKey(QStringLiteral("IndexerPath"));
  FFileTypeHistory = new TComboHistory(this, FFileTypeEdit);
  FFileTypeHistory->SetHistoryKey(QStringLiteral("IndexerFileType"));
  FExcludedHistory = new TComboHistory(this, FExcludedEdit);
  FExcludedHistory->SetHistoryKey(QStringLiteral("IndexerExcluded"));

  // Follows later changes only, since toggled is not emitted for a state that stays the same.
  connect(FAutoScanBox, &QCheckBox::toggled, this, [this] { UpdateDelayBox(); });
  connect(FSearchPathButton, &QPushButton::clicked, this, [this] {
    EditList(FSearchPathEdit, QStringLiteral("Indexer Root search directories"), QStringLiteral("&Directories"), true);
  });
  connect(FExcludedButton, &QPushButton::clicked, this, [this] {
    EditList(FExcludedEdit, QStringLiteral("Indexer Excluded directories"), QStringLiteral("&Directories"), true);
  });
  connect(FFileTypeButton, &QPushButton::clicked, this, [this] {
    EditList(FFileTypeEdit, QStringLiteral("Indexed File types"), QStringLiteral("&Extensions"), false);
  });
  // The box starts unchecked and has emitted nothing yet; without this call the delay field would
  // start enabled.
  UpdateDelayBox();
}

TSourceIndexerOptionsForm::~TSourceIndexerOptionsForm() = default;

// The text goes to the list editor and comes back in the same variable. The combo is changed only
// when the editor returns true; otherwise it keeps its text.
void TSourceIndexerOptionsForm::EditList(QComboBox* Combo, const QString& Caption, const QString& Prompt, bool IsDirList) {
  QString text = Combo->currentText();
  if (TKvCommaTextForm::Execute(Caption, Prompt, text, IsDirList)) Combo->setEditText(text);
}

void TSourceIndexerOptionsForm::UpdateDelayBox() { FScanDelayEdit->setEnabled(FAutoScanBox->isChecked()); }

// Fills the form before it is shown. Each option set here has its matching getter call in Store,
// so a new option must be added to both.
void TSourceIndexerOptionsForm::Setup(const TSourceIndexerScanOptions& Options, bool IDEPathsEnabled) {
  // The lists are loaded before the options are set, so the option texts are the last thing
  // written to the edit fields.
  FSearchPathHistory->LoadHistory();
  FFileTypeHistory->LoadHistory();
  FExcludedHistory->LoadHistory();
  // Hidden controls are still filled below and read again by Store, so the project files and IDE
  // paths keep their values although the user cannot see them.
  if (!IDEPathsEnabled) {
    FProjectFilesLabel->hide();
    FProjectFilesCombo->hide();
    FIDEPanel->hide();
  }
  SetAutoScan(Options.AutoScan());
  SetCaseSensitive(Options.CaseSensitive());
  SetExcludedPath(Options.ExcludedPath());
  SetFileType(Options.FileType());
  SetIDEPaths(Options.IDEPaths());
  SetIncludeSubDirs(Options.IncludeSubDirs());
  SetLanguageMode(Options.LanguageMode());
  SetProjectFiles(Options.ProjectFiles());
  SetScanDelay(Options.ScanDelay());
  SetSearchPath(Options.SearchPath());
  // Fits the dialog to what is still visible, as hidden widgets take no room in the layout.
  adjustSize();
}

void TSourceIndexerOptionsForm::Store(TSourceIndexerScanOptions& Options) {
  Options.SetAutoScan(AutoScan());
  Options.SetCaseSensitive(CaseSensitive());
  Options.SetExcludedPath(ExcludedPath());
  Options.SetFileType(FileType());
  Options.SetIDEPaths(IDEPaths());
  Options.SetIncludeSubDirs(IncludeSubDirs());
  Options.SetLanguageMode(LanguageMode());
  Options.SetProjectFiles(ProjectFiles());
  Options.SetScanDelay(ScanDelay());
  Options.SetSearchPath(SearchPath());
  // Texts are recorded only here, so what was typed into a cancelled dialog does not reach the
  // histories.
  FSearchPathHistory->CommitText();
  FFileTypeHistory->CommitText();
  FExcludedHistory->CommitText();
}

bool TSourceIndexerOptionsForm::Execute(TSourceIndexerScanOptions& Options, bool IDEPathsEnabled) {
  auto form = std::make_unique<TSourceIndexerOptionsForm>();
  form->Setup(Options, IDEPathsEnabled);
  // Comes after Setup, whose closing adjustSize would override a size set earlier.
  FormStateStore().GetFormState(form.get());
  const bool ok = form->exec() == QDialog::Accepted;
  // Saved after Cancel too; only the options and histories depend on OK.
  FormStateStore().SaveFormState(form.get());
  if (ok) form->Store(Options);
  return ok;
}

bool TSourceIndexerOptionsForm::AutoScan() const { return FAutoScanBox->isChecked(); }
// setChecked emits toggled only on a change. The direct call sets the delay field even when Value
// equals the present state.
void TSourceIndexerOptionsForm::SetAutoScan(bool Value) {
  FAutoScanBox->setChecked(Value);
  UpdateDelayBox();
}
bool TSourceIndexerOptionsForm::CaseSensitive() const { return FCaseSensitiveBox->isChecked(); }
void TSourceIndexerOptionsForm::SetCaseSensitive(bool Value) { FCaseSensitiveBox->setChecked(Value); }
QString TSourceIndexerOptionsForm::ExcludedPath() const { return FExcludedEdit->currentText(); }
// setEditText replaces the shown text without needing a matching list item, so a path that is not
// in the history appears as it is.
void TSourceIndexerOptionsForm::SetExcludedPath(const QString& Value) { FExcludedEdit->setEditText(Value); }
QString TSourceIndexerOptionsForm::FileType() const { return FFileTypeEdit->currentText(); }
void TSourceIndexerOptionsForm::SetFileType(const QString& Value) { FFileTypeEdit->setEditText(Value); }

// Starts from an empty set, so an unticked box is simply absent. With the library and browsing
// boxes ticked, the result holds iipLibrary and iipBrowsingPath and nothing else.
TIndexerIDEPaths TSourceIndexerOptionsForm::IDEPaths() const {
  TIndexerIDEPaths paths;
  if (FLibPathBox->isChecked()) paths.Include(iipLibrary);
  if (FProjectPathBox->isChecked()) paths.Include(iipProject);
  if (FAllProjectPathsBox->isChecked()) paths.Include(iipAllProjects);
  if (FBrowsePathBox->isChecked()) paths.Include(iipBrowsingPath);
  return paths;
}

// Writes all four boxes, so a tick left from an earlier value is cleared when its member is
// missing from Value.
void TSourceIndexerOptionsForm::SetIDEPaths(TIndexerIDEPaths Value) {
  FLibPathBox->setChecked(Value.Contains(iipLibrary));
  FProjectPathBox->setChecked(Value.Contains(iipProject));
  FAllProjectPathsBox->setChecked(Value.Contains(iipAllProjects));
  FBrowsePathBox->setChecked(Value.Contains(iipBrowsingPath));
}

bool TSourceIndexerOptionsForm::IncludeSubDirs() const { return FIncludeSubDirsBox->isChecked(); }
void TSourceIndexerOptionsForm::SetIncludeSubDirs(bool Value) { FIncludeSubDirsBox->setChecked(Value); }
TSourceLanguageKind TSourceIndexerOptionsForm::LanguageMode() const {
  return FLanguageModeCombo->currentIndex() == 1 ? lanPascal : lanUndefined;
}
// A kind other than lanPascal is shown as plain text and therefore comes back from LanguageMode as
// lanUndefined.
void TSourceIndexerOptionsForm::SetLanguageMode(TSourceLanguageKind Value) {
  FLanguageModeCombo->setCurrentIndex(Value == lanPascal ? 1 : 0);
}
TIndexerProjectFiles TSourceIndexerOptionsForm::ProjectFiles() const {
  // currentIndex is -1 when nothing is selected; the clamp turns that into 0, the choice that adds
  // no project files.
  return TIndexerProjectFiles(std::clamp(FProjectFilesCombo->currentIndex(), 0, 2));
}
void TSourceIndexerOptionsForm::SetProjectFiles(TIndexerProjectFiles Value) {
  // A value past the list, say 5, selects the last item, index 2, where an unclamped index would
  // clear the selection.
  FProjectFilesCombo->setCurrentIndex(std::clamp(int(Value), 0, 2));
}
int TSourceIndexerOptionsForm::ScanDelay() const { return FScanDelayEdit->value(); }
void TSourceIndexerOptionsForm::SetScanDelay(int Value) { FScanDelayEdit->setValue(Value); }
QString TSourceIndexerOptionsForm::SearchPath() const { return FSearchPathEdit->currentText(); }
void TSourceIndexerOptionsForm::SetSearchPath(const QString& Value) { FSearchPathEdit->setEditText(Value); }

}  // namespace kyx
