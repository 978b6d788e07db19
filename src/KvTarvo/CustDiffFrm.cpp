/*
 * Builds and runs the dialog that picks two files, a mode and the settings for comparing them. A
 * caller presets it through the setters, calls Execute and reads the getters when that returns
 * true. File names arrive by typing, from the histories, through Browse or by dropping files, and
 * all end up as the text of the two combo boxes. On OK, done checks both names before it commits
 * the histories and saves the form state; a failed check throws before the base class can close
 * the dialog. The open dialog's last filter index is kept outside the form, so the next instance
 * starts with it.
 */
#include "KvTarvo/CustDiffFrm.h"

#include "Controls/HistoryCombos.h"
#include "Diff/StrDiff.h"
#include "Engine/ModuleExplorers.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/Kyx.Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>

namespace kyx {

namespace {

// Counted from 1 and shared by all instances. It is not checked when set; SetFilterIndex ignores a
// value that fits no filter.
int GLastFilterIndex = 1;

// A combo box that reports when its list drops down.
class TDropDownCombo : public QComboBox {
public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;
  void showPopup() override {
    // Runs before the base class opens the list, so the handler can still adjust the combo box for
    // this very drop-down.
    if (OnDropDown) GuardedCall(OnDropDown);
    QComboBox::showPopup();
  }
};

// A number box with a large step for Page Up and Page Down besides its small step.
class TStepSpinBox : public QSpinBox {
public:
  using QSpinBox::QSpinBox;
  // 0 leaves Page Up and Page Down to QSpinBox.
  int LargeStep = 0;

protected:
  void keyPressEvent(QKeyEvent* Event) override {
    if (LargeStep > 0 && (Event->key() == Qt::Key_PageUp || Event->key() == Qt::Key_PageDown)) {
      // setValue clamps to the range: with a maximum of 2500, Page Up at 2450 with a step of 100
      // stops at 2500.
      setValue(value() + (Event->key() == Qt::Key_PageUp ? LargeStep : -LargeStep));
      Event->accept();
      return;
    }
    QSpinBox::keyPressEvent(Event);
  }
};

// Setting the range also lifts Qt's initial 0 to Min, so a new box starts at its minimum.
TStepSpinBox* MakeNumberBox(QWidget* Parent, const QString& Name, int Min, int Max, int Step, int LargeStep) {
  auto* box = new TStepSpinBox(Parent);
  box->setObjectName(Name);
  box->setRange(Min, Max);
  box->setSingleStep(Step);
  box->LargeStep = LargeStep;
  return box;
}

QCheckBox* MakeCheckBox(QWidget* Parent, const QString& Name, const QString& Caption, bool Checked) {
  auto* box = new QCheckBox(Caption, Parent);
  box->setObjectName(Name);
  box->setChecked(Checked);
  return box;
}

}  // namespace

QStringList FileDialogNameFilters(const QString& Filter) {
  const QStringList parts = Filter.split(u'|');
  QStringList result;
  // Takes caption and masks in pairs; a last caption without masks is dropped. "Delphi source
  // files|*.pas;*.dpr;*.dpk" becomes "Delphi source files (*.pas *.dpr *.dpk)", with the blanks
  // between masks that Qt expects.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList masks = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& mask : masks) {
      mask = mask.trimmed();
      // Read as a plain wildcard, "*.*" would miss names without a dot, so it becomes "*".
      if (mask == u"*.*") mask = QStringLiteral("*");
    }
    result << parts[i] + QStringLiteral(" (") + masks.join(u' ') + QStringLiteral(")");
  }
  return result;
}

int TCustomDiffForm::LastFilterIndex() { return GLastFilterIndex; }
void TCustomDiffForm::SetLastFilterIndex(int Value) { GLastFilterIndex = Value; }

TCustomDiffForm::TCustomDiffForm(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("CustomDiffForm"));
  setWindowTitle(QStringLiteral("Custom Difference"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  SetAcceptFiles(true);

  auto* compareLabel = new QLabel(QStringLiteral("&Compare"), this);
  FFileLeftEdit = new QComboBox(this);
  FFileLeftEdit->setObjectName(QStringLiteral("FileLeftEdit"));
  auto* right = new TDropDownCombo(this);
  // Reads FFileRightEdit through this when the list drops, by which time the member is set.
  // RightHistory is made here if nothing has asked for it yet.
  right->OnDropDown = [this] { RightHistory()->AdjustAutoComplete(FFileRightEdit->currentText()); };
  FFileRightEdit = right;
  FFileRightEdit->setObjectName(QStringLiteral("FileRightEdit"));
  auto* toLabel = new QLabel(QStringLiteral("&To"), this);
  for (QComboBox* combo : {FFileLeftEdit, FFileRightEdit}) {
    combo->setEditable(true);
    // Qt must not add typed text to the list on Enter; names enter the histories through
    // CommitText in done, after they have been checked.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(360);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  compareLabel->setBuddy(FFileLeftEdit);
  toLabel->setBuddy(FFileRightEdit);
  FBrowseLeftBtn = new QPushButton(QStringLiteral("&Browse"), this);
  FBrowseLeftBtn->setObjectName(QStringLiteral("BrowseLeftBtn"));
  FBrowseRightBtn = new QPushButton(QStringLiteral("B&rowse"), this);
  FBrowseRightBtn->setObjectName(QStringLiteral("BrowseRightBtn"));

  auto* group = new QGroupBox(QStringLiteral("Difference"), this);
  FIgnoreCaseBox = MakeCheckBox(group, QStringLiteral("IgnoreCaseBox"), QStringLiteral("Ignore &case"), true);
  FIgnoreLeadingBlanksBox = MakeCheckBox(group, QStringLiteral("IgnoreLeadingBlanksBox"),
                                         QStringLiteral("Ignore &leading white space"), false);
  FIgnoreTrailingBlanksBox = MakeCheckBox(group, QStringLiteral("IgnoreTrailingBlanksBox"),
                                          QStringLiteral("Ignore &trailing white space"), true);
  FEqualWindowEdit = MakeNumberBox(group, QStringLiteral("EqualWindowEdit"), 1, 1000, 1, 0);
  // The arrows move by 25 and the page keys by 100, within 50 to 2500.
  FResyncWindowEdit = MakeNumberBox(group, QStringLiteral("ResyncWindowEdit"), 50, 2500, 25, 100);
  auto* equalLabel = new QLabel(QStringLiteral("&Match window"), group);
  equalLabel->setBuddy(FEqualWindowEdit);
  auto* resyncLabel = new QLabel(QStringLiteral("&Synchronization window"), group);
  resyncLabel->setBuddy(FResyncWindowEdit);
  auto* groupLayout = new QGridLayout(group);
  groupLayout->addWidget(FIgnoreCaseBox, 0, 0);
  groupLayout->addWidget(FIgnoreLeadingBlanksBox, 1, 0);
  groupLayout->addWidget(FIgnoreTrailingBlanksBox, 2, 0);
  groupLayout->addWidget(equalLabel, 0, 1);
  groupLayout->addWidget(FEqualWindowEdit, 0, 2);
  groupLayout->addWidget(resyncLabel, 1, 1);
  groupLayout->addWidget(FResyncWindowEdit, 1, 2);
  groupLayout->setColumnStretch(0, 1);

  auto* modeLabel = new QLabel(QStringLiteral("&Mode"), this);
  FModeCombo = new QComboBox(this);
  FModeCombo->setObjectName(QStringLiteral("ModeCombo"));
  // Mode() returns the position in this list, so the order matters to callers: 0 is structured, 1
  // is by file, and entries from AddMode follow from 2.
  FModeCombo->addItems({QStringLiteral("Structured Difference"), QStringLiteral("File Difference")});
  FModeCombo->setCurrentIndex(0);
  modeLabel->setBuddy(FModeCombo);

  FOKBtn = new QPushButton(QStringLiteral("OK"), this);
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->setDefault(true);
  FCancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  // Keeps OK as the default button even while one of these has the focus.
  for (QPushButton* button : {FBrowseLeftBtn, FBrowseRightBtn, FCancelBtn}) button->setAutoDefault(false);

  // One open dialog serves both Browse buttons, so the folder and filter of one call carry over to
  // the next.
  FOpenDialog = new QFileDialog(this, QStringLiteral("Compare with"));
  FOpenDialog->setObjectName(QStringLiteral("OpenDialog"));
  FOpenDialog->setOption(QFileDialog::DontUseNativeDialog, true);
  FOpenDialog->setOption(QFileDialog::ReadOnly, false);
  FOpenDialog->setFileMode(QFileDialog::ExistingFile);
  FOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  FOpenDialog->setNameFilters(FileDialogNameFilters(QString::fromLatin1(SDiffOpenFilter)));
  FOpenDialog->setDefaultSuffix(QString());
  // Must come after setNameFilters, because the index is looked up in that list.
  SetFilterIndex(GLastFilterIndex);

  auto* layout = new QGridLayout(this);
  layout->addWidget(compareLabel, 0, 0);
  layout->addWidget(FFileLeftEdit, 0, 1);
  layout->addWidget(FBrowseLeftBtn, 0, 2);
  layout->addWidget(toLabel, 1, 0);
  layout->addWidget(FFileRightEdit, 1, 1);
  layout->addWidget(FBrowseRightBtn, 1, 2);
  layout->addWidget(group, 2, 0, 1, 3);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(modeLabel);
  bottom->addWidget(FModeCombo);
  bottom->addStretch(1);
  bottom->addWidget(FOKBtn);
  bottom->addWidget(FCancelBtn);
  layout->addLayout(bottom, 3, 0, 1, 3);
  // Ties the window to the size its layout asks for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(FBrowseLeftBtn, &QPushButton::clicked, this, GuardedSlot([this] { Browse(FFileLeftEdit); }));
  connect(FBrowseRightBtn, &QPushButton::clicked, this, GuardedSlot([this] { Browse(FFileRightEdit); }));
  connect(FOKBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
  connect(FCancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
  SetCancelButton(FCancelBtn);

  // Comes last, when the controls exist; done is the counterpart that saves the state.
  FormStateStore().GetFormState(this);
}

TCustomDiffForm::~TCustomDiffForm() = default;

// Made on first use. The key is set before the history is handed out, so the loading in DoShow and
// the commit in done both work under "DiffFileLeft".
TComboHistory* TCustomDiffForm::LeftHistory() {
  if (!FLeftHistory) {
    FLeftHistory = new TComboHistory(this, FFileLeftEdit);
    FLeftHistory->SetHistoryKey(QStringLiteral("DiffFileLeft"));
  }
  return FLeftHistory;
}

// Has a key of its own, which keeps the names of the two sides apart.
TComboHistory* TCustomDiffForm::RightHistory() {
  if (!FRightHistory) {
    FRightHistory = new TComboHistory(this, FFileRightEdit);
    FRightHistory->SetHistoryKey(QStringLiteral("DiffFileRight"));
  }
  return FRightHistory;
}

void TCustomDiffForm::AddMode(const QString& Caption) { FModeCombo->addItem(Caption); }
QString TCustomDiffForm::FileLeft() const { return FFileLeftEdit->currentText(); }
void TCustomDiffForm::SetFileLeft(const QString& Value) { FFileLeftEdit->setEditText(Value); }
QString TCustomDiffForm::FileRight() const { return FFileRightEdit->currentText(); }
void TCustomDiffForm::SetFileRight(const QString& Value) { FFileRightEdit->setEditText(Value); }
int TCustomDiffForm::Mode() const { return FModeCombo->currentIndex(); }
void TCustomDiffForm::SetMode(int Value) { FModeCombo->setCurrentIndex(Value); }

void TCustomDiffForm::GetSettings(TStringsDifferenceSettings& Settings) const {
  Settings.EqualWindow = FEqualWindowEdit->value();
  Settings.ResyncWindow = FResyncWindowEdit->value();
  Settings.IgnoreCase = FIgnoreCaseBox->isChecked();
  Settings.IgnoreLeadBlanks = FIgnoreLeadingBlanksBox->isChecked();
  Settings.IgnoreTrailBlanks = FIgnoreTrailingBlanksBox->isChecked();
}

// The number boxes clamp what they are given, so GetSettings may return other values than were
// set: an EqualWindow of 0 comes back as 1, a ResyncWindow of 3000 as 2500.
void TCustomDiffForm::SetSettings(const TStringsDifferenceSettings& Settings) {
  FEqualWindowEdit->setValue(Settings.EqualWindow);
  FResyncWindowEdit->setValue(Settings.ResyncWindow);
  FIgnoreCaseBox->setChecked(Settings.IgnoreCase);
  FIgnoreLeadingBlanksBox->setChecked(Settings.IgnoreLeadBlanks);
  FIgnoreTrailingBlanksBox->setChecked(Settings.IgnoreTrailBlanks);
}

// indexOf counts from 0 and gives -1 for no match, so the result is 0 when the selected filter is
// not in the list. "All files", the fifth caption of SDiffOpenFilter, gives 5.
int TCustomDiffForm::FilterIndex() const {
  return FOpenDialog->nameFilters().indexOf(FOpenDialog->selectedNameFilter()) + 1;
}

void TCustomDiffForm::SetFilterIndex(int Value) {
  const QStringList filters = FOpenDialog->nameFilters();
  // Any other value leaves the current filter selected.
  if (Value >= 1 && Value <= filters.size()) FOpenDialog->selectNameFilter(filters[Value - 1]);
}

bool TCustomDiffForm::Execute() {
  if (exec() != mrOk) return false;
  // Only an OK is remembered; after Cancel the next dialog starts with the earlier filter.
  GLastFilterIndex = FilterIndex();
  return true;
}

void TCustomDiffForm::DoShow() {
  TFormEx::DoShow();
  // Loaded at each show, so the lists are read from the store then and not at construction.
  LeftHistory()->LoadHistory();
  RightHistory()->LoadHistory();
}

void TCustomDiffForm::Browse(QComboBox* Edit) {
  QString value = Edit->currentText();
  const QString prefix = QStringLiteral("$") + QString::fromLatin1(SModel) + QStringLiteral(">");
  // "$Model>Unit1.pas" is looked up as "Unit1.pas". Only this copy is shortened; the combo box
  // keeps its text unless a file is chosen.
  if (value.startsWith(prefix, Qt::CaseInsensitive)) value.remove(0, prefix.size());
  if (!value.isEmpty()) {
    // Without a registry the language counts as undefined. Languages other than the two tested
    // below leave the filter as it was.
    const TSourceLanguageKind language = ExplorerRegistry ? ExplorerRegistry->ModuleLanguage(value) : lanUndefined;
    if (language == lanPascal)
      SetFilterIndex(1);
    else if (language == lanUndefined)
      SetFilterIndex(2);
    const QString folder = ExtractFilePath(value);
    // A folder that is missing or not given leaves the dialog where it last was. The folder is set
    // before selectFile, which gets a bare name that belongs in it.
    if (!folder.isEmpty() && DirectoryExists(folder)) FOpenDialog->setDirectory(folder);
    FOpenDialog->selectFile(ExtractFileName(value));
  }
  // Cancel or an empty selection leaves the combo box untouched.
  if (FOpenDialog->exec() != QDialog::Accepted || FOpenDialog->selectedFiles().isEmpty()) return;
  Edit->setEditText(FOpenDialog->selectedFiles().constFirst());
}

void TCustomDiffForm::FilesDropped(TStrings* Files, int X, int Y, bool& Handled) {
  // Leaves Handled as the caller set it, since nothing was taken.
  if (!Files || Files->Count() == 0) return;
  if (Files->Count() == 1) {
    // The right combo box's area in the form's coordinates, to compare with X and Y. A single file
    // dropped anywhere else goes to the left side.
    const QRect rightArea(FFileRightEdit->mapTo(this, QPoint(0, 0)), FFileRightEdit->size());
    (rightArea.contains(X, Y) ? FFileRightEdit : FFileLeftEdit)->setEditText(Files->Get(0));
  } else {
    // With several files the drop position does not matter: the first goes left, the second right,
    // and further ones are ignored.
    FFileLeftEdit->setEditText(Files->Get(0));
    FFileRightEdit->setEditText(Files->Get(1));
  }
  Handled = true;
}

void TCustomDiffForm::done(int Result) {
  GuardedCall([&] {
    if (Result == mrOk) {
      // The left name is checked first, and only the first bad one is reported. Both must pass
      // before either history is touched, so a refused name is never committed.
      for (const QString& name : {FileLeft(), FileRight()}) {
        if (name.isEmpty() || !FileExists(name)) {
          // Takes back the OK before throwing. The exception skips TFormEx::done, so the dialog
          // stays open for the name to be corrected.
          SetModalResult(mrNone);
          throw EKvToolsException(Format(QString::fromLatin1(SFileNotFoundOnDisk), {name}));
        }
        if (!IsRegularFile(name)) {
          SetModalResult(mrNone);
          throw EKvToolsException(Format(QString::fromLatin1(SFileNotRegular), {name}));
        }
      }
      LeftHistory()->CommitText();
      RightHistory()->CommitText();
    }
    // Reached on Cancel as well, so the form state is saved either way; only the histories depend
    // on OK.
    FormStateStore().SaveFormState(this);
    TFormEx::done(Result);
  });
}

}  // namespace kyx
