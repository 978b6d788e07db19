/*
 * Shows a dialog of three pages that edits a project's settings for the dependency analysis.
 * Execute runs the whole cycle: it creates the effective form class, LoadFromContext copies the
 * context into the controls, and SaveToContext writes them back only after OK. Text fields go both
 * ways through the table from TextFields, while the switch boxes are found by object names made
 * from their letters. A tree beside the pages takes the place of the hidden tab bar. The start
 * page and the registered form class are static values shared by all forms.
 */
#include "UnitDepsWidgets/DependencyOptsFrm.h"

#include "Controls/KvHintImages.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Platform/Rtl/SysUtils.h"
#include "UnitDeps/DepAnalyzers.h"
#include "UnitDepsWidgets/CommaTextFrm.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/Kyx.Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <iterator>
#include <memory>
#include <vector>

namespace kyx {

namespace {

// The page captions, as the page tree shows them.
constexpr QStringView PageCaptions[TDependencyOptionsForm::PageCount] = {u"Project", u"Directories / Conditionals",
                                                                        u"Compiler switches"};

// The "..." buttons: square, this many pixels, this far right of their field.
constexpr int EditButtonSize = 24;
constexpr int EditButtonGap = 3;

// The doubled backslash puts a backslash and an N into the text, not a line break; LabelWithHint
// hands the string on to the hint image unchanged.
const QString SRootFileHint = QStringLiteral(
    "@Root file|The root file is the file whose unit dependencies are extracted.\\N"
    "Typically this is a program file, though single unit files can be analysed too.");
const QString SLdpFileHint = QStringLiteral(
    "@Lattix LDP export file|The export file is written in the Lattix LDP format.\\N"
    "When left empty, it is derived from the root file with the extension \".ldp\".");
const QString SDefinesHint = QStringLiteral(
    "@Conditional defines|These symbols are defined automatically:\\N"
    "MSWINDOWS, WIN32, CPU386, CONDITIONALEXPRESSIONS, UNICODE, KYX, FrameWorkVCL, FrameWorkFMX\\N"
    "and the VERxxx symbol of the chosen compiler version.");
const QString SIfExpressionsHint = QStringLiteral(
    "@$IF Expressions|The $IF and $ELSEIF expressions entered here count as true.\\N"
    "Defined() is evaluated from the conditional defines, and comparisons of\\N"
    "CompilerVersion with a number are evaluated.\\N"
    "Every other expression must be entered here.");

// Returns a reference so that InitialPage and SetInitialPage work on one variable. It outlives the
// form, which lets the next dialog open on the page where the last accepted one was left.
int& InitialPageValue() {
  static int Value = 0;
  return Value;
}

// Null means that no class is registered; GetEffectiveFormClass then falls back to this form.
TDependencyOptionsFormClass& RegisteredFormClass() {
  static TDependencyOptionsFormClass Value = nullptr;
  return Value;
}

QLabel* HeaderLabel(const QString& Text, QWidget* Parent) {
  auto* Label = new QLabel(Text, Parent);
  QFont Font = Label->font();
  Font.setBold(true);
  Label->setFont(Font);
  return Label;
}

// The label of a field and, when a hint is given, its hint image beside it.
QLayout* LabelWithHint(QLabel* Label, const QString& Hint, QList<TKvHintImage*>& HintImages) {
  auto* Row = new QHBoxLayout;
  Row->setContentsMargins(0, 0, 0, 0);
  Row->setSpacing(TKvHintImage::RefControlMargin + TKvHintImage::OwnLeftMargin);
  Row->addWidget(Label);
  if (!Hint.isEmpty()) {
    // The image becomes a sibling of the label, so the label must already have its page as parent
    // when it is passed in.
    auto* Image = new TKvHintImage(Label->parentWidget());
    Image->setToolTip(Hint);
    Image->SetRefControl(Label);
    Row->addWidget(Image);
    HintImages << Image;
  }
  // Takes up the spare width, which keeps the image close to its label.
  Row->addStretch(1);
  return Row;
}

// The index of Value among Values; -1 when it is not one of them.
template <size_t N>
int ChoiceIndex(const int (&Values)[N], int Value) {
  for (size_t I = 0; I < N; ++I)
    if (Values[I] == Value) return static_cast<int>(I);
  // As a combo box index, -1 means no selection. A stored value that is not offered thus shows as
  // an empty box, which CheckSettings refuses until the user chooses.
  return -1;
}

template <size_t N>
void FillChoices(QComboBox* Combo, const int (&Values)[N]) {
  for (int Value : Values) Combo->addItem(QString::number(Value));
  // Qt selects the first item added to an empty combo box. Clearing that keeps a value nobody
  // chose from passing CheckSettings.
  Combo->setCurrentIndex(-1);
}

// Undoes ChoiceIndex. FillChoices adds the items in array order, so the item index is also the
// array index: with the values 1, 2 and 4, index 2 gives 4. Without a selection the result is 0.
template <size_t N>
int ChosenValue(const QComboBox* Combo, const int (&Values)[N]) {
  const int Index = Combo->currentIndex();
  return Index >= 0 && Index < static_cast<int>(N) ? Values[Index] : 0;
}

}  // namespace

// --- TEditButton -----------------------------------------------------------------------------

TEditButton::TEditButton(QLineEdit* AEdit, const QString& AFormCaption, const QString& APrompt, bool AIsDirList,
                         QWidget* AParent)
    : QPushButton(QStringLiteral("..."), AParent),
      FEdit(AEdit),
      FFormCaption(AFormCaption),
      FIsDirList(AIsDirList),
      FPrompt(APrompt) {
  setFixedSize(EditButtonSize, EditButtonSize);
  // Push buttons in a dialog are auto-default unless told otherwise; this keeps the Enter key for
  // OK.
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, GuardedSlot([this] { EditList(); }));
}

// The list editor works on a copy of the text, and the field changes only when the editor reports
// success.
void TEditButton::EditList() {
  QString Text = FEdit->text();
  if (TKvCommaTextForm::Execute(FFormCaption, FPrompt, Text, FIsDirList)) FEdit->setText(Text);
}

// --- TDependencyOptionsForm ------------------------------------------------------------------

TDependencyOptionsForm::TDependencyOptionsForm(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("DependencyOptionsForm"));
  setWindowTitle(QStringLiteral("Dependency Analyzer"));

  FPageTree = new QTreeWidget(this);
  FPageTree->setHeaderHidden(true);
  FPageTree->setRootIsDecorated(false);
  FPageTree->setFixedWidth(170);
  FPages = new QTabWidget(this);
  // The tabs must be added in the order of the page constants, because those numbers are used as
  // tab indexes and as indexes into PageCaptions.
  FPages->addTab(BuildProjectPage(), PageCaptions[pgProject].toString());
  FPages->addTab(BuildDirectoriesPage(), PageCaptions[pgDirectories].toString());
  FPages->addTab(BuildSwitchesPage(), PageCaptions[pgCompilerSwitches].toString());
  // Pages are chosen in the tree, so the tab widget serves only as a stack of pages.
  FPages->tabBar()->hide();
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* Layout = new QGridLayout(this);
  Layout->addWidget(FPageTree, 0, 0);
  Layout->addWidget(FPages, 0, 1);
  Layout->addWidget(Buttons, 1, 0, 1, 2);
  Layout->setColumnStretch(1, 1);

  // Items are added in the order of the version numbers, which makes an item's index the version
  // itself; loading and saving depend on that. The combo box exists only once BuildDirectoriesPage
  // has run.
  for (int Version = 0; Version < CompilerVersionCount; ++Version)
    FVersionCombo->addItem(cCompilerVersionString[Version].toString());
  BuildPageTree();
  // Needs the fields and the rows recorded in FFieldRows by BuildDirectoriesPage.
  CreateEditButtons();
  connect(FPageTree, &QTreeWidget::currentItemChanged, this,
          GuardedSlot([this](QTreeWidgetItem* Current) { PageTreeChange(Current); }));
  connect(FReferenceInfoBox, &QCheckBox::toggled, this, [this](bool Checked) { ReferenceInfoToggled(Checked); });
  connect(FRootFileButton, &QToolButton::clicked, this, GuardedSlot([this] { BrowseRootFile(); }));
  connect(FLdpFileButton, &QToolButton::clicked, this, GuardedSlot([this] { BrowseLdpFile(); }));
  // The box starts unchecked and toggled is sent only on a change, so the dependent box has to be
  // disabled by hand once.
  ReferenceInfoToggled(false);

  // The default size comes before GetFormState, so it cannot overwrite a size restored there.
  resize(640, 470);
  FormStateStore().GetFormState(this);
  // Comes after the tree is filled and connected, since it selects a tree item as well as a page.
  SetActivePageIndex(InitialPage());
}

TDependencyOptionsForm::~TDependencyOptionsForm() = default;

// The page is created without a parent; addTab in the constructor gives it to the tab widget,
// which then owns it. Each label spans both columns, with its field and button in the row below.
QWidget* TDependencyOptionsForm::BuildProjectPage() {
  auto* Page = new QWidget;
  auto* RootLabel = new QLabel(QStringLiteral("&Root file"), Page);
  FRootFileEdit = new QLineEdit(Page);
  RootLabel->setBuddy(FRootFileEdit);
  FRootFileButton = new QToolButton(Page);
  FRootFileButton->setText(QStringLiteral("..."));
  auto* LdpLabel = new QLabel(QStringLiteral("Lattix LDP file"), Page);
  FLdpFileEdit = new QLineEdit(Page);
  LdpLabel->setBuddy(FLdpFileEdit);
  FLdpFileButton = new QToolButton(Page);
  FLdpFileButton->setText(QStringLiteral("..."));

  auto* Layout = new QGridLayout(Page);
  Layout->addLayout(LabelWithHint(RootLabel, SRootFileHint, FHintImages), 0, 0, 1, 2);
  Layout->addWidget(FRootFileEdit, 1, 0);
  Layout->addWidget(FRootFileButton, 1, 1);
  Layout->addLayout(LabelWithHint(LdpLabel, SLdpFileHint, FHintImages), 2, 0, 1, 2);
  Layout->addWidget(FLdpFileEdit, 3, 0);
  Layout->addWidget(FLdpFileButton, 3, 1);
  // The empty row below the fields takes the spare height, so they stay together at the top.
  Layout->setRowStretch(4, 1);
  return Page;
}

namespace {

// A list field: its edit and the list editor's texts.
struct TListField {
  QLineEdit* Edit;
  QString Caption;
  QString Prompt;
  bool IsDirList;
};

}  // namespace

QWidget* TDependencyOptionsForm::BuildDirectoriesPage() {
  auto* Page = new QWidget;
  auto* Layout = new QGridLayout(Page);
  Layout->setColumnStretch(1, 1);
  // The next free grid row. The helpers capture it by reference, so the order of the calls below
  // is the order on the page.
  int Row = 0;
  FLocatingHeader = HeaderLabel(QStringLiteral("Locating units and include files"), Page);
  FConditionalHeader = HeaderLabel(QStringLiteral("Conditional compilation"), Page);

  // One row: the label (with its hint) and the field in a row of its own, which the "..."
  // button joins later.
  auto AddRow = [&](const QString& Caption, QWidget* Field, const QString& Hint = {}) {
    auto* Label = new QLabel(Caption, Page);
    Label->setBuddy(Field);
    Layout->addLayout(LabelWithHint(Label, Hint, FHintImages), Row, 0);
    auto* FieldRow = new QHBoxLayout;
    FieldRow->setSpacing(EditButtonGap);
    FieldRow->addWidget(Field, 1);
    Layout->addLayout(FieldRow, Row, 1);
    // Lets CreateEditButtons find the row that belongs to a field and append the button there.
    FFieldRows.insert(Field, FieldRow);
    ++Row;
    // The label is returned for callers that want to hide it together with its field.
    return Label;
  };
  auto NewEdit = [&](const char* Name) {
    auto* Edit = new QLineEdit(Page);
    // The name is also the stem of the button's name: "DefinesEdit" leads to "DefinesEditButton".
    Edit->setObjectName(QString::fromLatin1(Name));
    return Edit;
  };

  // Headers do not pass through AddRow, so they advance the row themselves.
  Layout->addWidget(FLocatingHeader, Row++, 0, 1, 2);
  FSearchPathEdit = NewEdit("SearchPathEdit");
  AddRow(QStringLiteral("&Search path"), FSearchPathEdit);
  FUnitAliasesEdit = NewEdit("UnitAliasesEdit");
  AddRow(QStringLiteral("&Unit Aliases"), FUnitAliasesEdit);
  FNamespacePrefixesEdit = NewEdit("NamespacePrefixesEdit");
  AddRow(QStringLiteral("U&nit scope names"), FNamespacePrefixesEdit);
  // The excluded folders and files are kept by the project but not offered.
  FExcludedDirsEdit = NewEdit("ExcludedDirectoriesEdit");
  AddRow(QStringLiteral("E&xcluded directories"), FExcludedDirsEdit)->hide();
  // Hiding the field also tells CreateEditButtons to make no button for it. The field still takes
  // part in TextFields, so its text is loaded and written back unchanged.
  FExcludedDirsEdit->hide();
  FExcludedFilesEdit = NewEdit("ExcludedFilesEdit");
  AddRow(QStringLiteral("Excluded &files"), FExcludedFilesEdit)->hide();
  FExcludedFilesEdit->hide();

  Layout->addWidget(FConditionalHeader, Row++, 0, 1, 2);
  FDefinesEdit = NewEdit("DefinesEdit");
  AddRow(QStringLiteral("&Conditional defines"), FDefinesEdit, SDefinesHint);
  FIfExpressionsEdit = NewEdit("IfExpressionsEdit");
  AddRow(QStringLiteral("$IF &Expressions"), FIfExpressionsEdit, SIfExpressionsHint);
  FVersionCombo = new QComboBox(Page);
  AddRow(QStringLiteral("Compiler &version"), FVersionCombo);
  // Row is now one past the last field, and that empty row absorbs the spare height.
  Layout->setRowStretch(Row, 1);
  return Page;
}

// Builds four groups of check boxes and combo boxes. Each letter in BooleanSwitches must get its
// box through AddSwitch, because LoadFromContext uses the box that SwitchBox finds without testing
// for null.
QWidget* TDependencyOptionsForm::BuildSwitchesPage() {
  auto* Page = new QWidget;
  auto NewGroup = [&](const QString& Title) {
    auto* Group = new QGroupBox(Title, Page);
    // A layout constructed with a widget installs itself there and belongs to it, so the pointer
    // need not be kept; the other helpers get it back through layout().
    new QVBoxLayout(Group);
    return Group;
  };
  auto AddBox = [&](QGroupBox* Group, const QString& Caption, const QString& Name) {
    auto* Box = new QCheckBox(Caption, Group);
    Box->setObjectName(Name);
    Group->layout()->addWidget(Box);
    return Box;
  };
  auto AddSwitch = [&](QGroupBox* Group, const QString& Caption, char Letter) {
    // For the letter O this gives "Switch_O_Box". SwitchBox builds the same name to find the box,
    // so the pattern must change in both places or in neither.
    return AddBox(Group, Caption, QStringLiteral("Switch_%1_Box").arg(QLatin1Char(Letter)));
  };
  auto AddChoice = [&](QGroupBox* Group, const QString& Caption, const char* Name) {
    auto* Row = new QHBoxLayout;
    auto* Label = new QLabel(Caption, Group);
    auto* Combo = new QComboBox(Group);
    Combo->setObjectName(QString::fromLatin1(Name));
    Label->setBuddy(Combo);
    Row->addWidget(Label);
    Row->addWidget(Combo);
    Row->addStretch(1);
    // QLayout itself has no addLayout. The cast holds because NewGroup gives each group a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(Group->layout())->addLayout(Row);
    return Combo;
  };

  QGroupBox* CodeGeneration = NewGroup(QStringLiteral("Code generation"));
  // The ampersand makes the switch letter the keyboard shortcut of its box.
  AddSwitch(CodeGeneration, QStringLiteral("Optimization ($&O)"), 'O');
  AddSwitch(CodeGeneration, QStringLiteral("Stack frames ($&W)"), 'W');
  AddSwitch(CodeGeneration, QStringLiteral("Pentium-safe FDIV ($&U)"), 'U');
  AddSwitch(CodeGeneration, QStringLiteral("Runtime type information RTTI ($&M)"), 'M');
  AddSwitch(CodeGeneration, QStringLiteral("Imported data references ($&G)"), 'G');
  FAlignmentCombo = AddChoice(CodeGeneration, QStringLiteral("Record field alignment ($&A)"), "AlignmentCombo");
  FillChoices(FAlignmentCombo, AlignmentValues);
  FEnumSizeCombo = AddChoice(CodeGeneration, QStringLiteral("Minumum enumeration size ($&Z)"), "EnumSizeCombo");
  FillChoices(FEnumSizeCombo, EnumSizeValues);

  QGroupBox* RuntimeErrors = NewGroup(QStringLiteral("Runtime errors"));
  AddSwitch(RuntimeErrors, QStringLiteral("Range checking ($&R)"), 'R');
  AddSwitch(RuntimeErrors, QStringLiteral("I/O checking ($&I)"), 'I');
  AddSwitch(RuntimeErrors, QStringLiteral("Overflow checking ($&Q)"), 'Q');

  QGroupBox* Debugging = NewGroup(QStringLiteral("Debugging"));
  AddSwitch(Debugging, QStringLiteral("Debug information ($&D)"), 'D');
  AddSwitch(Debugging, QStringLiteral("Local symbols ($&L)"), 'L');
  FReferenceInfoBox = AddSwitch(Debugging, QStringLiteral("Reference info ($&Y)"), 'Y');
  // Its name does not follow the switch pattern because it has no letter of its own: together with
  // the box above it forms the value of switch Y.
  FDefinitionsOnlyBox = AddBox(Debugging, QStringLiteral("Definitions only ($YD)"), QStringLiteral("DefinitionsOnlyBox"));
  AddSwitch(Debugging, QStringLiteral("Assertions ($&C)"), 'C');

  QGroupBox* Syntax = NewGroup(QStringLiteral("Syntax options"));
  AddSwitch(Syntax, QStringLiteral("Strict var-strings ($&V)"), 'V');
  AddSwitch(Syntax, QStringLiteral("Complete boolean evaluation ($&B)"), 'B');
  AddSwitch(Syntax, QStringLiteral("Extended syntax ($&X)"), 'X');
  AddSwitch(Syntax, QStringLiteral("Typed @ operator ($&T)"), 'T');
  AddSwitch(Syntax, QStringLiteral("Open parameters ($&P)"), 'P');
  AddSwitch(Syntax, QStringLiteral("Huge strings ($&H)"), 'H');
  AddSwitch(Syntax, QStringLiteral("Assignable typed constants ($&J)"), 'J');

  // Groups in one grid row share its height; the stretch keeps the boxes of the shorter one at its
  // top.
  for (QGroupBox* Group : {CodeGeneration, RuntimeErrors, Debugging, Syntax})
    static_cast<QVBoxLayout*>(Group->layout())->addStretch(1);
  auto* Layout = new QGridLayout(Page);
  Layout->addWidget(CodeGeneration, 0, 0);
  Layout->addWidget(RuntimeErrors, 1, 0);
  Layout->addWidget(Debugging, 0, 1);
  Layout->addWidget(Syntax, 1, 1);
  return Page;
}

void TDependencyOptionsForm::BuildPageTree() {
  // While this is set, PageTreeChange ignores changes of the current item, so filling the tree
  // cannot switch pages.
  FTreelocked = true;
  for (int Page = 0; Page < PageCount; ++Page) {
    auto* Item = new QTreeWidgetItem(FPageTree, {PageCaptions[Page].toString()});
    // The page number travels with the item, and PageTreeChange reads it from there instead of
    // relying on the item's position.
    Item->setData(0, Qt::UserRole, Page);
  }
  FTreelocked = false;
}

void TDependencyOptionsForm::CreateEditButtons() {
  // The list fields, with the caption and prompt of their editor.
  const TListField Fields[] = {
      {FSearchPathEdit, QStringLiteral("Directories"), QStringLiteral("Ordered list of search paths"), true},
      {FExcludedDirsEdit, QStringLiteral("Excluded Directories"), QStringLiteral("List of excluded directories"),
       true},
      {FExcludedFilesEdit, QStringLiteral("Excluded Files"), QStringLiteral("List of excluded files"), false},
      {FUnitAliasesEdit, QStringLiteral("Unit Aliases"), QStringLiteral("Aliases for units"), false},
      {FNamespacePrefixesEdit, QStringLiteral("Namespace Prefixes"), QStringLiteral("Namespace prefixes"),
       false},
      {FDefinesEdit, QStringLiteral("Conditions"), QStringLiteral("Compiler conditionals"), false},
      {FIfExpressionsEdit, QStringLiteral("IF Expressions"),
       QStringLiteral("$IF Expressions that evaluate to True"), false},
  };
  for (const TListField& Field : Fields) {
    // isHidden() is true only for a widget that was hidden explicitly or is a window not yet
    // shown. isVisible() would not do here: the dialog is not on screen yet, so it would be false
    // for all fields.
    if (Field.Edit->isHidden()) continue;
    QHBoxLayout* Row = FFieldRows.value(Field.Edit);
    if (!Row) continue;
    auto* Button = new TEditButton(Field.Edit, Field.Caption, Field.Prompt, Field.IsDirList, Field.Edit->parentWidget());
    Button->setObjectName(Field.Edit->objectName() + QStringLiteral("Button"));
    Row->addWidget(Button);
    // The buttons are created after all the fields, so without this the Tab key would reach them
    // only after the last field.
    setTabOrder(Field.Edit, Button);
    FEditButtons << Button;
  }
}

int TDependencyOptionsForm::InitialPage() { return InitialPageValue(); }
void TDependencyOptionsForm::SetInitialPage(int Value) { InitialPageValue() = Value; }

// Asked anew for each dialog, so a registration applies from the next Execute on. Registering null
// brings back the form defined here.
TDependencyOptionsFormClass TDependencyOptionsForm::GetEffectiveFormClass() {
  return RegisteredFormClass() ? RegisteredFormClass() : DependencyOptionsFormClassOf<TDependencyOptionsForm>();
}

void TDependencyOptionsForm::RegisterFormClass(TDependencyOptionsFormClass Value) { RegisteredFormClass() = Value; }

int TDependencyOptionsForm::ActivePageIndex() const { return FPages->currentIndex(); }

void TDependencyOptionsForm::SetActivePageIndex(int Value) {
  // An index out of range, for example from SetInitialPage, which stores its value unchecked,
  // leads to the project page.
  if (Value < 0 || Value >= PageCount) Value = pgProject;
  FPageTree->setCurrentItem(FPageTree->topLevelItem(Value));
  // Selecting the tree item usually switches the page already, but no signal comes when that item
  // was current before. Setting the page directly covers that case.
  FPages->setCurrentIndex(Value);
}

void TDependencyOptionsForm::PageTreeChange(QTreeWidgetItem* Current) {
  // Current is null when the tree loses its current item; the page shown then stays.
  if (FTreelocked || !Current) return;
  FPages->setCurrentIndex(Current->data(0, Qt::UserRole).toInt());
}

// Keeps the rule that "definitions only" is not left checked when reference info is switched off.
// It runs for changes made by LoadFromContext as well as for clicks.
void TDependencyOptionsForm::ReferenceInfoToggled(bool Checked) {
  if (!Checked) FDefinitionsOnlyBox->setChecked(false);
  FDefinitionsOnlyBox->setEnabled(Checked);
}

// The search goes through all levels of children, since the boxes sit inside groups on a page. It
// succeeds only once the page belongs to the form, and gives null for a letter without a box.
QCheckBox* TDependencyOptionsForm::SwitchBox(QChar Letter) const {
  return findChild<QCheckBox*>(QStringLiteral("Switch_%1_Box").arg(Letter));
}

void TDependencyOptionsForm::LoadFromContext(const TProjectContext* Context) {
  const TCompilerContext& Compiler = *Context->CompilerContext();
  // Any value above 0 counts as on. Saving writes 1 for a checked box.
  for (const QChar Letter : BooleanSwitches) SwitchBox(Letter)->setChecked(Compiler.GetSwitches(Letter) > 0);
  FAlignmentCombo->setCurrentIndex(ChoiceIndex(AlignmentValues, Compiler.GetSwitches(u'A')));
  FEnumSizeCombo->setCurrentIndex(ChoiceIndex(EnumSizeValues, Compiler.GetSwitches(u'Z')));
  // Switch Y has three states: 0 is off, 1 is on, and anything higher also checks "definitions
  // only". SwitchValue writes the code of 'D', which is 68, for the third state, so 68 loads with
  // both boxes checked and is saved as 68 again.
  const int Y = Compiler.GetSwitches(u'Y');
  FReferenceInfoBox->setChecked(Y > 0);
  FDefinitionsOnlyBox->setChecked(Y > 1);

  // The version number is the item index, as the constructor filled the list in that order.
  FVersionCombo->setCurrentIndex(Compiler.CompilerVersion());
  for (const TTextField& Field : TextFields()) Field.Edit->setText(Field.Get(*Context));
}

// Pairs each edit with a getter and a setter, so that loading and saving cannot cover different
// fields; a new text field needs just one entry here. SaveToContext applies the setters in this
// order, the root file first.
std::vector<TDependencyOptionsForm::TTextField> TDependencyOptionsForm::TextFields() const {
  using C = TProjectContext;
  return {
      {FRootFileEdit, [](const C& X) { return X.RootFile(); }, [](C& X, const QString& V) { X.SetRootFile(V); }},
      {FLdpFileEdit, [](const C& X) { return X.LDPFile(); }, [](C& X, const QString& V) { X.SetLDPFile(V); }},
      {FSearchPathEdit, [](const C& X) { return X.SearchPath(); }, [](C& X, const QString& V) { X.SetSearchPath(V); }},
      {FExcludedDirsEdit, [](const C& X) { return X.ExcludedDirectories(); },
       [](C& X, const QString& V) { X.SetExcludedDirectories(V); }},
      {FExcludedFilesEdit, [](const C& X) { return X.ExcludedFiles(); },
       [](C& X, const QString& V) { X.SetExcludedFiles(V); }},
      {FUnitAliasesEdit, [](const C& X) { return X.UnitAliases(); }, [](C& X, const QString& V) { X.SetUnitAliases(V); }},
      {FNamespacePrefixesEdit, [](const C& X) { return X.NamespacePrefixes(); },
       [](C& X, const QString& V) { X.SetNamespacePrefixes(V); }},
      {FDefinesEdit, [](const C& X) { return X.CompilerContext()->GetDefines(); },
       [](C& X, const QString& V) { X.CompilerContext()->SetDefines(V); }},
      {FIfExpressionsEdit, [](const C& X) { return X.CompilerContext()->GetIfExpressions(); },
       [](C& X, const QString& V) { X.CompilerContext()->SetIfExpressions(V); }},
  };
}

// Gives the number to store for a switch: the chosen number itself for A and Z, the combined state
// of two boxes for Y, and 0 or 1 for the rest.
int TDependencyOptionsForm::SwitchValue(QChar Letter) const {
  switch (Letter.unicode()) {
    case u'A':
      return ChosenValue(FAlignmentCombo, AlignmentValues);
    case u'Z':
      return ChosenValue(FEnumSizeCombo, EnumSizeValues);
    case u'Y':
      if (!FReferenceInfoBox->isChecked()) return 0;
      return FDefinitionsOnlyBox->isChecked() ? u'D' : 1;
    default:
      // Only letters listed in BooleanSwitches are looked up; any other letter gives 0.
      if (QCheckBox* Box = BooleanSwitches.contains(Letter) ? SwitchBox(Letter) : nullptr)
        return Box->isChecked() ? 1 : 0;
      return 0;
  }
}

// Reports the first missing choice by throwing. It runs when OK is pressed, where it keeps the
// dialog open, and again before saving.
void TDependencyOptionsForm::CheckSettings() const {
  if (FAlignmentCombo->currentIndex() < 0) throw EKvToolsException(QStringLiteral("No record field alignment selected"));
  if (FEnumSizeCombo->currentIndex() < 0) throw EKvToolsException(QStringLiteral("No minimum enumeration size selected"));
}

void TDependencyOptionsForm::SaveToContext(TProjectContext* Context) const {
  // Comes before the first write, so a missing choice leaves the context as it was.
  CheckSettings();
  TCompilerContext& Compiler = *Context->CompilerContext();
  for (char Letter = 'A'; Letter <= 'Z'; ++Letter) {
    const QChar L = QLatin1Char(Letter);
    // Letters without a control on the page are passed over, so their values in the context stay
    // untouched instead of becoming 0.
    if (BooleanSwitches.contains(L) || L == u'A' || L == u'Y' || L == u'Z')
      Compiler.SetSwitches(L, static_cast<uint8_t>(SwitchValue(L)));
  }
  // Without a selected version the context keeps the one it has.
  if (FVersionCombo->currentIndex() >= 0)
    Compiler.SetCompilerVersion(static_cast<TCompilerVersion>(FVersionCombo->currentIndex()));
  // The root file also sets the root folder.
  for (const TTextField& Field : TextFields()) Field.Set(*Context, Field.Edit->text());
}

// Returns true only when the settings were accepted and written. The form is deleted on each way
// out, including when saving throws.
bool TDependencyOptionsForm::Execute(TProjectContext* Context, QWidget* AOwner) {
  std::unique_ptr<TDependencyOptionsForm> Form(GetEffectiveFormClass()->Create(AOwner));
  Form->LoadFromContext(Context);
  // After Cancel neither the context nor the remembered start page changes.
  if (Form->exec() != QDialog::Accepted) return false;
  Form->SaveToContext(Context);
  SetInitialPage(Form->ActivePageIndex());
  return true;
}

// QDialog sends both accept() and reject() through here, which makes it the one place to refuse an
// OK. Cancel skips the check, so a dialog with an empty choice can still be left.
void TDependencyOptionsForm::done(int Result) {
  if (Result == QDialog::Accepted) {
    // The close check: a refused OK reports why and keeps the dialog open.
    bool Checked = false;
    GuardedCall([&] {
      // When this throws, the next line is not reached and Checked stays false, which is how the
      // code after the guarded call learns of the failure.
      CheckSettings();
      Checked = true;
    });
    if (!Checked) return;
  }
  // The form's state is saved after Cancel as well, but not after a refused OK, since the dialog
  // then stays open.
  FormStateStore().SaveFormState(this);
  TFormEx::done(Result);
}

// --- browsing --------------------------------------------------------------------------------

QString TDependencyOptionsForm::RootFileBrowseFolder() const {
  // Offers the root file's folder only if it exists. An empty result tells BrowseRootFile to leave
  // the file dialog's own starting folder alone.
  const QString Folder = ExtractFilePath(FRootFileEdit->text());
  return !Folder.isEmpty() && DirectoryExists(Folder) ? Folder : QString();
}

// Finds a starting point for the save dialog. An LDP file in an existing folder gives that folder
// and no name. Otherwise the root file decides: "src/Main.dpr" gives the folder of that file and
// the name "Main.ldp". With neither, both results are empty.
void TDependencyOptionsForm::LdpFileProposal(QString& Folder, QString& FileName) const {
  // Cleared first because the early returns below leave one or both results unset.
  Folder.clear();
  FileName.clear();
  const QString LdpFile = FLdpFileEdit->text();
  const QString LdpFolder = ExtractFilePath(LdpFile);
  if (!LdpFile.isEmpty() && !LdpFolder.isEmpty() && DirectoryExists(LdpFolder)) {
    Folder = LdpFolder;
    return;
  }
  const QString RootFile = FRootFileEdit->text();
  if (RootFile.isEmpty()) return;
  Folder = ExtractFilePath(RootFile);
  FileName = ChangeFileExt(ExtractFileName(RootFile), QStringLiteral(".ldp"));
}

void TDependencyOptionsForm::BrowseRootFile() {
  QFileDialog Dialog(this, QStringLiteral("Root source file"));
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Accepts only a file that exists, as the root file is there to be read.
  Dialog.setFileMode(QFileDialog::ExistingFile);
  Dialog.setNameFilters({QStringLiteral("Source files (*.dpr *.pas *.dpk)"), QStringLiteral("All files (*)")});
  if (const QString Folder = RootFileBrowseFolder(); !Folder.isEmpty()) Dialog.setDirectory(Folder);
  if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty())
    FRootFileEdit->setText(Dialog.selectedFiles().constFirst());
}

void TDependencyOptionsForm::BrowseLdpFile() {
  QFileDialog Dialog(this, QStringLiteral("Output file"));
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The export file may not exist yet, so a new name must be allowed, unlike in BrowseRootFile.
  Dialog.setFileMode(QFileDialog::AnyFile);
  Dialog.setNameFilters(
      {QStringLiteral("Lattix Pascal Dependency files (*.ldp)"), QStringLiteral("All files (*)")});
  QString Folder;
  QString FileName;
  LdpFileProposal(Folder, FileName);
  // The folder taken from the root file has not been checked by LdpFileProposal, so the test is
  // made here.
  if (!Folder.isEmpty() && DirectoryExists(Folder)) Dialog.setDirectory(Folder);
  // Follows setDirectory so that the bare file name is taken within the folder just set.
  if (!FileName.isEmpty()) Dialog.selectFile(FileName);
  if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty())
    FLdpFileEdit->setText(Dialog.selectedFiles().constFirst());
}

}  // namespace kyx
