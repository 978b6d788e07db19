/*
 * Moves the general settings between the controls of a page and three objects: the main options,
 * the IDE integration options and the tips store. The property getters and setters work on the
 * controls directly, so the page keeps no second copy of a value. LoadSettings copies the three
 * objects in, and ApplySettings copies the page out in the same order, the main options under
 * their lock, before it passes two settings on to the base form class. ApplySettings checks
 * nothing itself: the menu caption is trimmed and required in Validate, which has to run first.
 * Delays are milliseconds in the sliders and properties and seconds in the labels.
 */
#include "IDEExplorer/Options/Kyx.DelphiGeneral.Options.Form.h"

#include "IDEExplorer/Options/OptionPageControls.h"

#include "Controls/KvTips.h"
#include "Controls/Kyx.Base.Form.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

const QString SSeconds = QStringLiteral("sec.");

// Makes the types of the UnElideMode and DesignerRestrictions properties known before they are
// copied. The once flag allows each new page to call it without registering twice.
void RegisterGeneralPageTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEnumType<TAutoUnElideMode>(&AutoUnElideModeTypeInfo());
    RegisterSetType<TDesignerRestriction, 8>(&DesignerRestrictionTypeInfo());
  });
}

// Range, steps and tick distance are all in milliseconds. A new slider stands at 0, which lies
// below the ranges used here, so setting the range moves it to Min.
QSlider* NewDelayBar(QWidget* Parent, const char* Name, int Min, int Max, int Line, int Page, int Tick) {
  auto* bar = new QSlider(Qt::Horizontal, Parent);
  bar->setObjectName(QString::fromLatin1(Name));
  bar->setRange(Min, Max);
  bar->setSingleStep(Line);
  bar->setPageStep(Page);
  bar->setTickInterval(Tick);
  bar->setTickPosition(QSlider::TicksBelow);
  return bar;
}

// The track bar with its caption above, its range captions and its value label below.
QWidget* DelayRow(QWidget* Parent, const QString& Caption, QSlider* Bar, const QString& Low, const QString& High,
                  QLabel* Value) {
  // Three columns: the caption and the bar span all of them, and the bottom line has the low end
  // at the left, the current value in the middle and the high end at the right. The layout makes
  // Bar and Value children of the row, whatever parent they were created with.
  auto* row = new QWidget(Parent);
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new QLabel(Caption, row), 0, 0, 1, 3);
  grid->addWidget(Bar, 1, 0, 1, 3);
  grid->addWidget(new QLabel(Low, row), 2, 0, Qt::AlignLeft);
  grid->addWidget(Value, 2, 1, Qt::AlignHCenter);
  grid->addWidget(new QLabel(High, row), 2, 2, Qt::AlignRight);
  return row;
}

// Dividing by 1000.0 keeps the fraction that an integer division would drop: 1250 gives 1.25 and
// 20 gives 0.02. With two decimals 1234 shows as 1.23, while the slider keeps the full value.
QString DelayText(int Milliseconds) { return Format(u"%1.2f %s", {Milliseconds / 1000.0, SSeconds}); }

// A caption of a track bar's range ("0.05 sec."): the number as written, the same unit as the
// value label.
QString RangeText(const char* Seconds) { return QString::fromLatin1(Seconds) + u' ' + SSeconds; }

}  // namespace

// Creates the controls, connects the three bars to their labels, and only then lays them out and
// fills the labels.
TKyxDelphiGeneralOptionsForm::TKyxDelphiGeneralOptionsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  // Comes first so that the types are registered before anyone can copy properties to or from the
  // page.
  RegisterGeneralPageTypes();
  FAutoSyncExplorer = NewOptionCheck(this, "AutoSyncExplorer", QStringLiteral("Auto Locate Entity in Explorer"));
  // The row number is cast straight to TAutoUnElideMode, so the rows must keep the order of that
  // type, with aueCursor last.
  FUnElideMode = NewOptionCombo(this, "UnElideMode",
                                {QStringLiteral("Disabled (do not unfold)"), QStringLiteral("Unfold all"),
                                 QStringLiteral("Unfold at cursor")});
  FSelectClass = NewOptionCheck(this, "SelectClass", QStringLiteral("Select Root Component"));
  FSelectComponent = NewOptionCheck(this, "SelectComponent", QStringLiteral("Select &Component"));
  FDeleteComponent = NewOptionCheck(this, "DeleteComponent", QStringLiteral("Block De&lete Component"));
  FDeleteMethod = NewOptionCheck(this, "DeleteMethod", QStringLiteral("&Block Delete && Cut"));
  FEditMethod = NewOptionCheck(this, "EditMethod", QStringLiteral("Block &Edit"));
  // The limits 20 and 2000 appear again as the captions "0.02" and "2" in BuildLayout, where they
  // are typed as text. Whoever changes a range has to change its captions too; the same goes for
  // the other two bars.
  FTrackIntervalBar = NewDelayBar(this, "TrackIntervalBar", 20, 2000, 20, 100, 100);
  FTrackIntervalLabel = new QLabel(this);
  FFormsFollowIDE = NewOptionCheck(this, "FormsFollowIDE", QStringLiteral("Forms follow IDE"));
  FGeneralDelayBar = NewDelayBar(this, "GeneralDelayBar", 50, 2000, 50, 250, 100);
  FGeneralDelayLabel = new QLabel(this);
  FLoadEditorFiles = NewOptionCheck(this, "LoadEditorFiles", QStringLiteral("Pre-parse E&ditor Files"));
  FLoadProjectFiles = NewOptionCheck(this, "LoadProjectFiles", QStringLiteral("Pre-parse &Project Files"));
  FMainMenuRadio = new QRadioButton(QStringLiteral("I&nsert in Main menu as"), this);
  FMainMenuRadio->setObjectName(QStringLiteral("MainMenuRadio"));
  FViewsMenuRadio = new QRadioButton(QStringLiteral("Insert as &Views sub menu"), this);
  FViewsMenuRadio->setObjectName(QStringLiteral("ViewsMenuRadio"));
  FMainMenuCaptionEdit = new QLineEdit(this);
  FMainMenuCaptionEdit->setObjectName(QStringLiteral("MainMenuCaptionEdit"));
  FMessageTip = NewOptionCheck(this, "MessageTip", QStringLiteral("Tip output &Message at startup"));
  // Reaches 10000, five times as far as the other two bars, hence the wider tick distance of 500.
  FModifiedDelayBar = NewDelayBar(this, "ModifiedDelayBar", 50, 10000, 50, 250, 500);
  FModifiedDelayLabel = new QLabel(this);
  FPersistentModuleInfo = NewOptionCheck(this, "PersistentModuleInfo", QStringLiteral("Persistent &Module Information"));
  FPersistentModuleInfo->setToolTip(
      QStringLiteral("Parsed module information is saved and reused when the IDE starts again."));
  FRegisterAsDeskTop = NewOptionCheck(this, "RegisterAsDeskTop", QStringLiteral("Allow registering in &IDE desktop"));
  FRegisterAsDeskTop->setToolTip(QStringLiteral("Takes effect after the IDE restarts."));
  FScrollToDoc = NewOptionCheck(this, "ScrollToDoc", QStringLiteral("Scr&oll to preceeding comment"));
  FScrollViewsToCenter = NewOptionCheck(this, "ScrollViewsToCenter", QStringLiteral("Scroll cursor centered in editor"));
  FSelectDefaultClass = NewOptionCheck(this, "SelectDefaultClass", QStringLiteral("Select default Class"));
  FSnapToDefaultButton = NewOptionCheck(this, "SnapToDefaultButton", QStringLiteral("Snap to default button"));
  FSurroundMRUSize = new QSpinBox(this);
  FSurroundMRUSize->setObjectName(QStringLiteral("SurroundMRUSize"));
  // The spin box itself holds the value between 0 and 9, also when code sets it.
  FSurroundMRUSize->setRange(0, 9);
  FTipsAtStartup = NewOptionCheck(this, "TipsAtStartup", QStringLiteral("Show &Tip window at startup"));
  FUsePackageInfo = NewOptionCheck(this, "UsePackageInfo", QStringLiteral("C&heck Packages (win32)"));

  // The signal comes for a drag by the user as well as for a value set through the property, so
  // the labels need no help from the setters.
  connect(FTrackIntervalBar, &QSlider::valueChanged, this,
          [this](int Value) { FTrackIntervalLabel->setText(DelayText(Value)); });
  connect(FGeneralDelayBar, &QSlider::valueChanged, this,
          [this](int Value) { FGeneralDelayLabel->setText(DelayText(Value)); });
  connect(FModifiedDelayBar, &QSlider::valueChanged, this,
          [this](int Value) { FModifiedDelayLabel->setText(DelayText(Value)); });
  BuildLayout();
  // The bars got their first values before the signals were connected, so the labels would still
  // be empty without this call.
  UpdateDelayLabels();
}

TKyxDelphiGeneralOptionsForm::~TKyxDelphiGeneralOptionsForm() = default;

// Builds two columns of groups side by side. The small lambdas only supply the page as the parent.
void TKyxDelphiGeneralOptionsForm::BuildLayout() {
  auto group = [this](const QString& Title, std::initializer_list<QWidget*> Items) {
    return NewOptionGroup(this, Title, Items);
  };
  auto labelled = [this](const QString& Caption, QWidget* Control) { return NewCaptionedRow(this, Caption, Control); };
  // The radio button and its caption edit share one line, with the spare width going to the edit.
  // The line then enters its group as a single widget.
  auto* menuRow = new QWidget(this);
  auto* menuLine = new QHBoxLayout(menuRow);
  menuLine->setContentsMargins(0, 0, 0, 0);
  menuLine->addWidget(FMainMenuRadio);
  menuLine->addWidget(FMainMenuCaptionEdit, 1);

  // Created with the page as parent, so it is the page's layout; the two columns are attached to
  // it at the end.
  auto* grid = new QGridLayout(this);
  QVBoxLayout* left = new QVBoxLayout;
  left->addWidget(group(QStringLiteral("Synchronization (Reparsing)"),
                        {DelayRow(this, QStringLiteral("Modified Refresh Delay:"), FModifiedDelayBar,
                                  RangeText("0.05"), RangeText("10"), FModifiedDelayLabel),
                         DelayRow(this, QStringLiteral("General Refresh Delay:"), FGeneralDelayBar,
                                  RangeText("0.05"), RangeText("2"), FGeneralDelayLabel)}));
  left->addWidget(group(QStringLiteral("Track entity at cursor position"),
                        {FAutoSyncExplorer,
                         DelayRow(this, QStringLiteral("Track Interval:"), FTrackIntervalBar,
                                  RangeText("0.02"), RangeText("2"), FTrackIntervalLabel),
                         labelled(QStringLiteral("Auto unfold mode"), FUnElideMode)}));
  left->addWidget(group(QStringLiteral("Miscellaneous"),
                        {FTipsAtStartup, FMessageTip, FScrollToDoc, FScrollViewsToCenter, FFormsFollowIDE,
                         FSnapToDefaultButton}));
  // Takes the spare height, so that the groups of the shorter column are not pulled apart.
  left->addStretch(1);
  QVBoxLayout* right = new QVBoxLayout;
  right->addWidget(group(QStringLiteral("Win32 Designer (Form) Classes"),
                         {new QLabel(QStringLiteral("Designer Classes:"), this), FSelectClass, FSelectDefaultClass,
                          new QLabel(QStringLiteral("Component fields:"), this), FSelectComponent, FDeleteComponent,
                          new QLabel(QStringLiteral("Unwired Event Handler methods:"), this), FDeleteMethod,
                          FEditMethod}));
  right->addWidget(group(QStringLiteral("IDE Integration"),
                         {new QLabel(QStringLiteral("Kyx Actions Menu Position"), this), menuRow, FViewsMenuRadio,
                          FRegisterAsDeskTop}));
  right->addWidget(group(QStringLiteral("Surround templates"),
                         {labelled(QStringLiteral("Show &recently used templates"), FSurroundMRUSize)}));
  right->addWidget(group(QStringLiteral("Parsing"),
                         {FLoadEditorFiles, FLoadProjectFiles, FUsePackageInfo, FPersistentModuleInfo}));
  right->addStretch(1);
  // From here on the grid owns both columns, which were created without a parent.
  grid->addLayout(left, 0, 0);
  grid->addLayout(right, 0, 1);
}

// The plain template is enough here, as no parent page has to be named. The object is made at the
// first call and lives until the program ends, so the pointer may be kept but not deleted.
TOptionsFrameClass TKyxDelphiGeneralOptionsForm::Class() {
  static const TOptionsFrameClassOf<TKyxDelphiGeneralOptionsForm> instance(
      QStringLiteral("TKyxDelphiGeneralOptionsForm"), QStringLiteral("General"), QStringLiteral("General"));
  return &instance;
}

// Reads the bars directly and does not depend on a change signal, which makes it fit for the first
// display.
void TKyxDelphiGeneralOptionsForm::UpdateDelayLabels() {
  FTrackIntervalLabel->setText(DelayText(FTrackIntervalBar->value()));
  FGeneralDelayLabel->setText(DelayText(FGeneralDelayBar->value()));
  FModifiedDelayLabel->setText(DelayText(FModifiedDelayBar->value()));
}

// The setters do the work: each copied property lands in its control, and values outside a
// slider's range are brought to the nearest end on the way.
void TKyxDelphiGeneralOptionsForm::LoadSettings() {
  CopyProperties(JarnexOptions(), this, StandardPropFilter);
  CopyProperties(IDEIntegrationOptions(), this, StandardPropFilter);
  CopyProperties(&TipsStore(), this, StandardPropFilter);
  UpdateDelayLabels();
}

// The caption matters only when the main menu is chosen; otherwise it is neither trimmed nor
// checked. A caption of three blanks becomes empty and raises the exception, while one with blanks
// around it is accepted without them. Refusal comes as an exception, as the only value returned is
// true.
bool TKyxDelphiGeneralOptionsForm::Validate() {
  if (FMainMenuRadio->isChecked()) {
    // Written back to the edit, so that ApplySettings later copies the trimmed text.
    FMainMenuCaptionEdit->setText(FMainMenuCaptionEdit->text().trimmed());
    if (FMainMenuCaptionEdit->text().isEmpty()) throw EKvToolsException(QStringLiteral("Menu caption is required"));
  }
  return true;
}

// The main options are dereferenced at once, so they must exist when the page is applied.
void TKyxDelphiGeneralOptionsForm::ApplySettings() {
  TJarnexOptions* options = JarnexOptions();
  options->Lock();
  // The lock is released on both ways out. If the copying fails, the handler unlocks and throws
  // again, so the options do not stay locked and the steps below are skipped.
  try {
    CopyProperties(this, options, StandardPropFilter);
  } catch (...) {
    options->UnLock();
    throw;
  }
  options->UnLock();
  CopyProperties(this, IDEIntegrationOptions(), StandardPropFilter);
  CopyProperties(this, &TipsStore(), StandardPropFilter);
  // Both values are read from the options and not from the boxes, so the forms get what the
  // options hold after the copy. These calls therefore have to follow it.
  TBaseForm::SetFormsFollowIDE(options->FormsFollowIDE());
  TBaseForm::SetSnapToDefaultButton(options->SnapToDefaultButton());
}

// --- published properties ---------------------------------------------------------------------

bool TKyxDelphiGeneralOptionsForm::AutoSyncExplorer() const { return FAutoSyncExplorer->isChecked(); }
void TKyxDelphiGeneralOptionsForm::SetAutoSyncExplorer(bool Value) { FAutoSyncExplorer->setChecked(Value); }

// A combo without a selection has index -1, which is raised to 0, the "Disabled" row; an index
// beyond aueCursor would be lowered to it. The cast thus gets no value outside the listed modes.
TAutoUnElideMode TKyxDelphiGeneralOptionsForm::UnElideMode() const {
  return static_cast<TAutoUnElideMode>(qBound(0, FUnElideMode->currentIndex(), int(aueCursor)));
}
void TKyxDelphiGeneralOptionsForm::SetUnElideMode(TAutoUnElideMode Value) { FUnElideMode->setCurrentIndex(int(Value)); }

// The one table that pairs boxes with set members. Reading and writing both use it, so a new
// restriction needs just one more entry to work in both directions. FSelectDefaultClass is left
// out because it has a property of its own.
std::vector<TSetMemberBox<TDesignerRestriction>> TKyxDelphiGeneralOptionsForm::RestrictionBoxes() const {
  return {{FSelectClass, drSelectClass},
          {FSelectComponent, drSelectComponent},
          {FDeleteComponent, drDeleteComponent},
          {FDeleteMethod, drDeleteMethod},
          {FEditMethod, drEditMethod}};
}
// The set is put together afresh from the boxes at each call; nothing is cached.
TDesignerRestrictions TKyxDelphiGeneralOptionsForm::DesignerRestrictions() const {
  return SetFromBoxes<TDesignerRestrictions>(RestrictionBoxes());
}
void TKyxDelphiGeneralOptionsForm::SetDesignerRestrictions(TDesignerRestrictions Value) {
  SetToBoxes(Value, RestrictionBoxes());
}

int TKyxDelphiGeneralOptionsForm::EntityTrackInterval() const { return FTrackIntervalBar->value(); }
// The slider limits the value to 20 to 2000: a stored 5 becomes 20, and 20 is what the next
// ApplySettings writes back.
void TKyxDelphiGeneralOptionsForm::SetEntityTrackInterval(int Value) { FTrackIntervalBar->setValue(Value); }
bool TKyxDelphiGeneralOptionsForm::FormsFollowIDE() const { return FFormsFollowIDE->isChecked(); }
// Changes the box only. Open forms learn of it in ApplySettings, through the base form class.
void TKyxDelphiGeneralOptionsForm::SetFormsFollowIDE(bool Value) { FFormsFollowIDE->setChecked(Value); }
int TKyxDelphiGeneralOptionsForm::GeneralSyncDelay() const { return FGeneralDelayBar->value(); }
// Limited by the slider to 50 to 2000 milliseconds.
void TKyxDelphiGeneralOptionsForm::SetGeneralSyncDelay(int Value) { FGeneralDelayBar->setValue(Value); }
bool TKyxDelphiGeneralOptionsForm::LoadEditorFiles() const { return FLoadEditorFiles->isChecked(); }
void TKyxDelphiGeneralOptionsForm::SetLoadEditorFiles(bool Value) { FLoadEditorFiles->setChecked(Value); }
bool TKyxDelphiGeneralOptionsForm::LoadProjectFiles() const { return FLoadProjectFiles->isChecked(); }
void TKyxDelphiGeneralOptionsForm::SetLoadProjectFiles(bool Value) { FLoadProjectFiles->setChecked(Value); }
// Gives the text as it stands in the edit, which may have blanks around it until Validate has
// trimmed it.
QString TKyxDelphiGeneralOptionsForm::MainMenuCaption() const { return FMainMenuCaptionEdit->text(); }
void TKyxDelphiGeneralOptionsForm::SetMainMenuCaption(const QString& Value) { FMainMenuCaptionEdit->setText(Value); }
bool TKyxDelphiGeneralOptionsForm::MessageTip() const { return FMessageTip->isChecked(); }
void TKyxDelphiGeneralOptionsForm::SetMessageTip(bool Value) { FMessageTip->setChecked(Value); }
int TKyxDelphiGeneralOptionsForm::ModifiedSyncDelay() const { return FModifiedDelayBar->value(); }
// Limited by the slider to 50 to 10000 milliseconds, so a stored 12000 comes back as 10000.
void TKyxDelphiGeneralOptionsForm::SetModifiedSyncDelay(int Value) { FModifiedDelayBar->setValue(Value); }
bool TKyxDelphiGeneralOptionsForm::PersistentModuleInfo() const { return FPersistentModuleInfo->isChecked(); }
void TKyxDelphiGeneralOptionsForm::SetPersistentModuleInfo(bool Value) { FPersistentModuleInfo->setChecked(Value); }
bool TKyxDelphiGeneralOptionsForm::RegisterAsDeskTop() const { return FRegisterAsDeskTop->isChecked(); }
void TKyxDelphiGeneralOptionsForm::SetRegisterAsDeskTop(bool Value) { FRegisterAsDeskTop->setChecked(Value); }
bool TKyxDelphiGeneralOptionsForm::ScrollToDoc() const { return FScrollToDoc->isChecked(); }
void TKyxDelphiGeneralOptionsForm::SetScrollToDoc(bool Value) { FScrollToDoc->setChecked(Value); }
bool TKyxDelphiGeneralOptionsForm::ScrollViewsToCenter() const { return FScrollViewsToCenter->isChecked(); }
void TKyxDelphiGeneralOptionsForm::SetScrollViewsToCenter(bool Value) { FScrollViewsToCenter->setChecked(Value); }
bool TKyxDelphiGeneralOptionsForm::SelectDefaultClass() const { return FSelectDefaultClass->isChecked(); }
void TKyxDelphiGeneralOptionsForm::SetSelectDefaultClass(bool Value) { FSelectDefaultClass->setChecked(Value); }
bool TKyxDelphiGeneralOptionsForm::SnapToDefaultButton() const { return FSnapToDefaultButton->isChecked(); }
// Like FormsFollowIDE, it reaches the base form class only when the page is applied.
void TKyxDelphiGeneralOptionsForm::SetSnapToDefaultButton(bool Value) { FSnapToDefaultButton->setChecked(Value); }
int TKyxDelphiGeneralOptionsForm::SurroundMRUSize() const { return FSurroundMRUSize->value(); }
// A value above 9 is stored as 9 and a negative one as 0.
void TKyxDelphiGeneralOptionsForm::SetSurroundMRUSize(int Value) { FSurroundMRUSize->setValue(Value); }
bool TKyxDelphiGeneralOptionsForm::TipsAtStartup() const { return FTipsAtStartup->isChecked(); }
void TKyxDelphiGeneralOptionsForm::SetTipsAtStartup(bool Value) { FTipsAtStartup->setChecked(Value); }
bool TKyxDelphiGeneralOptionsForm::UseMainMenu() const { return FMainMenuRadio->isChecked(); }
void TKyxDelphiGeneralOptionsForm::SetUseMainMenu(bool Value) {
  if (Value)
    FMainMenuRadio->setChecked(true);
  else
    FViewsMenuRadio->setChecked(true);
}
bool TKyxDelphiGeneralOptionsForm::UsePackageInfo() const { return FUsePackageInfo->isChecked(); }
void TKyxDelphiGeneralOptionsForm::SetUsePackageInfo(bool Value) { FUsePackageInfo->setChecked(Value); }

}  // namespace kyx
