/*
 * Builds the options dialog for the module report in code and turns the state of its widgets into
 * one TModuleReportOptions record. The widgets hold the only copy of the options: the setters
 * write into them, the getters read them back, and Options() gathers the getters' results. The
 * constructor creates the controls, lays them out and then sets the defaults through the same
 * setters a caller uses. A caller presets what it wants, runs Execute() and reads Options() when
 * that returns true. Execute() restores nothing on Cancel, so the changed widgets keep their state
 * for the next run.
 */
#include "IDEExplorer/ModuleAnalyzer/Window/ModuleReportFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace kyx {

namespace {

// The position of an item is its TSeparator value: the getters cast the combo's index to the enum
// and the setters pass the enum as index. Reordering or inserting an item here without the same
// change in the enum would silently select another separator.
void FillSeparators(QComboBox* Box) {
  Box->addItems({QStringLiteral("CRLF"), QStringLiteral("TAB"), QStringLiteral(";"), QStringLiteral(","),
                 QStringLiteral(" ")});
}

// The box is created without a parent and gets one from the layout, which is already installed on
// its group box. The object name lets the box be found by findChild.
QCheckBox* AddBox(QVBoxLayout* Layout, const QString& Name, const QString& Caption) {
  auto* box = new QCheckBox(Caption);
  box->setObjectName(Name);
  Layout->addWidget(box);
  return box;
}

}  // namespace

TKyxModuleAnalyzerReportForm::TKyxModuleAnalyzerReportForm(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("KyxModuleAnalyzerReportForm"));
  setWindowTitle(QStringLiteral("Module Report"));
  setModal(true);

  auto* moduleGroup = new QGroupBox(QStringLiteral("Module type"));
  auto* moduleLayout = new QVBoxLayout(moduleGroup);
  // Both box arrays are indexed by the enum value and have no initializers, so each kind and each
  // column needs its box here. Modules(), SetModules(), Columns() and SetColumns() dereference
  // them without a null check.
  FModuleBoxes[rmNotFound] = AddBox(moduleLayout, QStringLiteral("NotFoundBox"), QStringLiteral("&Modules Not Found"));
  FModuleBoxes[rmSource] = AddBox(moduleLayout, QStringLiteral("SourceBox"), QStringLiteral("&Source Modules"));
  FModuleBoxes[rmResource] = AddBox(moduleLayout, QStringLiteral("ResourceBox"), QStringLiteral("&Resource Modules"));
  FModuleBoxes[rmCustomRes] = AddBox(moduleLayout, QStringLiteral("CustomBox"), QStringLiteral("C&ustom Resources"));

  auto* columnGroup = new QGroupBox(QStringLiteral("Columns"));
  auto* columnLayout = new QVBoxLayout(columnGroup);
  FColumnBoxes[rcModule] = AddBox(columnLayout, QStringLiteral("ModuleNameBox"), QStringLiteral("Module &name"));
  FColumnBoxes[rcPath] = AddBox(columnLayout, QStringLiteral("ModulePathBox"), QStringLiteral("Module &path"));
  FColumnBoxes[rcResource] = AddBox(columnLayout, QStringLiteral("ResourceNameBox"), QStringLiteral("R&esource name"));
  columnLayout->addStretch();

  auto* formatGroup = new QGroupBox(QStringLiteral("Format"));
  auto* formatLayout = new QGridLayout(formatGroup);
  FColumnSepBox = new QComboBox;
  FColumnSepBox->setObjectName(QStringLiteral("ColumnSepBox"));
  // Both combos get the same list, so a line separator can be chosen as column separator and the
  // other way round.
  FillSeparators(FColumnSepBox);
  FLineSepBox = new QComboBox;
  FLineSepBox->setObjectName(QStringLiteral("LineSepBox"));
  FillSeparators(FLineSepBox);
  auto* columnSepLabel = new QLabel(QStringLiteral("&Column separator"));
  // The buddy makes the label's mnemonic, Alt+C here, move the focus to the combo.
  columnSepLabel->setBuddy(FColumnSepBox);
  auto* lineSepLabel = new QLabel(QStringLiteral("&Line separator"));
  lineSepLabel->setBuddy(FLineSepBox);
  FUseQuotesBox = new QCheckBox(QStringLiteral("Use &Quotes"));
  FUseQuotesBox->setObjectName(QStringLiteral("UseQuotesBox"));
  formatLayout->addWidget(columnSepLabel, 0, 0);
  formatLayout->addWidget(FColumnSepBox, 0, 1);
  formatLayout->addWidget(lineSepLabel, 1, 0);
  formatLayout->addWidget(FLineSepBox, 1, 1);
  formatLayout->addWidget(FUseQuotesBox, 2, 0, 1, 2);

  FSelectedBox = new QCheckBox(QStringLiteral("Selection &Only"));
  FSelectedBox->setObjectName(QStringLiteral("SelectedBox"));

  FFileNameEdit = new QLineEdit(DefaultFileName());
  FFileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
  FBrowseButton = new QPushButton(QStringLiteral("Browse"));
  FBrowseButton->setObjectName(QStringLiteral("BrowseButton"));
  // Push buttons in a QDialog are auto-default unless told otherwise. With this off, Enter still
  // triggers OK while Browse has the focus; Cancel is set up the same way.
  FBrowseButton->setAutoDefault(false);
  connect(FBrowseButton, &QPushButton::clicked, this, [this] { BrowseClick(); });

  FOKButton = new QPushButton(QStringLiteral("OK"));
  FOKButton->setObjectName(QStringLiteral("OKButton"));
  FOKButton->setDefault(true);
  // OK closes the dialog without checking the input, so the sets of modules and columns and the
  // file name can all be empty in the result.
  connect(FOKButton, &QPushButton::clicked, this, &QDialog::accept);
  FCancelButton = new QPushButton(QStringLiteral("Cancel"));
  FCancelButton->setObjectName(QStringLiteral("CancelButton"));
  FCancelButton->setAutoDefault(false);
  connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // One save dialog, owned by the form, serves every click on Browse.
  FSaveDialog = new QFileDialog(this, QStringLiteral("Report"));
  FSaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  FSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  // Added only when the typed name has no suffix: "modules" becomes "modules.txt", while
  // "modules.csv" stays as it is.
  FSaveDialog->setDefaultSuffix(QStringLiteral("txt"));
  FSaveDialog->setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All Files (*)")});
  FSaveDialog->setOption(QFileDialog::DontConfirmOverwrite, false);

  auto* groups = new QHBoxLayout;
  groups->addWidget(moduleGroup);
  groups->addWidget(columnGroup);
  groups->addWidget(formatGroup);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FFileNameEdit, 1);
  fileRow->addWidget(FBrowseButton);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FSelectedBox);
  buttons->addStretch();
  buttons->addWidget(FOKButton);
  buttons->addWidget(FCancelButton);
  // Installing the main layout on the form and adding the rows to it makes the form the parent,
  // and so the owner, of the group boxes, edit and buttons created above without one.
  auto* main = new QVBoxLayout(this);
  main->addLayout(groups);
  main->addLayout(fileRow);
  main->addLayout(buttons);

  // The defaults need the filled combos and the boxes, so they come last. Quotes and "Selection
  // Only" are not set here and stay off, the initial state of a QCheckBox.
  SetLineSeparator(seCRLF);
  SetColumnSeparator(seTAB);
  SetModules({rmResource});
  SetColumns({rcPath, rcResource});
}

TKyxModuleAnalyzerReportForm::~TKyxModuleAnalyzerReportForm() = default;

bool TKyxModuleAnalyzerReportForm::Execute() {
  if (parentWidget()) {
    // Centred on the screen.
    if (QScreen* screen = parentWidget()->screen()) {
      // The size must be final before the move, because rect() supplies half the width and height
      // to subtract. On a free area of 1920 x 1040 at the origin, a 400 x 300 dialog goes to (959
      // - 199, 519 - 149) = (760, 370).
      adjustSize();
      move(screen->availableGeometry().center() - rect().center());
    }
  }
  return exec() == QDialog::Accepted;
}

// Starts from an empty set and adds the checked kinds, so no checked box gives an empty set.
TReportModules TKyxModuleAnalyzerReportForm::Modules() const {
  TReportModules result;
  for (TReportModule kind : {rmNotFound, rmSource, rmResource, rmCustomRes})
    if (FModuleBoxes[kind]->isChecked()) result.Include(kind);
  return result;
}

// Replaces the whole selection: a kind missing from Value is unchecked, not left as it was.
void TKyxModuleAnalyzerReportForm::SetModules(const TReportModules& Value) {
  for (TReportModule kind : {rmNotFound, rmSource, rmResource, rmCustomRes})
    FModuleBoxes[kind]->setChecked(Value.Contains(kind));
}

TReportColumns TKyxModuleAnalyzerReportForm::Columns() const {
  TReportColumns result;
  for (TReportColumn column : {rcModule, rcPath, rcResource})
    if (FColumnBoxes[column]->isChecked()) result.Include(column);
  return result;
}

void TKyxModuleAnalyzerReportForm::SetColumns(const TReportColumns& Value) {
  for (TReportColumn column : {rcModule, rcPath, rcResource}) FColumnBoxes[column]->setChecked(Value.Contains(column));
}

// A combo without a current item reports index -1; qMax turns that into 0, the first entry (CRLF),
// so the cast never sees a negative number.
TSeparator TKyxModuleAnalyzerReportForm::LineSeparator() const {
  return static_cast<TSeparator>(qMax(0, FLineSepBox->currentIndex()));
}
void TKyxModuleAnalyzerReportForm::SetLineSeparator(TSeparator Value) { FLineSepBox->setCurrentIndex(Value); }
TSeparator TKyxModuleAnalyzerReportForm::ColumnSeparator() const {
  return static_cast<TSeparator>(qMax(0, FColumnSepBox->currentIndex()));
}
void TKyxModuleAnalyzerReportForm::SetColumnSeparator(TSeparator Value) { FColumnSepBox->setCurrentIndex(Value); }
bool TKyxModuleAnalyzerReportForm::UseQuotes() const { return FUseQuotesBox->isChecked(); }
void TKyxModuleAnalyzerReportForm::SetUseQuotes(bool Value) { FUseQuotesBox->setChecked(Value); }
bool TKyxModuleAnalyzerReportForm::SelectedOnly() const { return FSelectedBox->isChecked(); }
void TKyxModuleAnalyzerReportForm::SetSelectedOnly(bool Value) { FSelectedBox->setChecked(Value); }
QString TKyxModuleAnalyzerReportForm::FileName() const { return FFileNameEdit->text(); }
void TKyxModuleAnalyzerReportForm::SetFileName(const QString& Value) { FFileNameEdit->setText(Value); }

// The record is a snapshot; later changes in the dialog do not reach it.
TModuleReportOptions TKyxModuleAnalyzerReportForm::Options() const {
  TModuleReportOptions options;
  options.Modules = Modules();
  options.Columns = Columns();
  options.LineSeparator = LineSeparator();
  options.ColumnSeparator = ColumnSeparator();
  options.UseQuotes = UseQuotes();
  options.SelectedOnly = SelectedOnly();
  options.FileName = FileName();
  return options;
}

QString TKyxModuleAnalyzerReportForm::DefaultFileName() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
      .filePath(QStringLiteral("report1.txt"));
}

// The dialog starts from the name now in the edit. Cancel or an empty selection leaves that name
// untouched, and nothing is written to disk here.
void TKyxModuleAnalyzerReportForm::BrowseClick() {
  FSaveDialog->selectFile(FileName());
  if (FSaveDialog->exec() != QDialog::Accepted) return;
  const QStringList files = FSaveDialog->selectedFiles();
  if (!files.isEmpty()) SetFileName(files.first());
}

}  // namespace kyx
