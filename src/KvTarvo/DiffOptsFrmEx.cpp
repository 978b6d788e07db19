/*
 * Keeps the viewer's own settings in one global object and edits them on an options page that
 * extends the basic "Difference" page. Start-up creates the object and registers the page.
 * LoadSettings then fills the page from the viewer's properties and from the global object, the
 * user edits the controls and font fields, and ApplySettings writes them back the same way. The
 * settings shared with TDiffOptions travel through the published properties both classes declare,
 * while the pane font, tabs and spaces are passed by hand to the viewer's properties. Setters on
 * either side skip unchanged values, except for the language mode.
 */
#include "KvTarvo/DiffOptsFrmEx.h"

#include "Controls/KvHintImages.h"
#include "Engine/CodeItems.h"
#include "Controls/RichEditEx.h"
#include "Engine/SourceLanguages.h"
#include "KvTarvo/AboutFrm.h"
#include "KvTarvo/ColorBtns.h"
#include "KvTarvo/KvDiffViewers.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/TypInfo.h"
#include "World/AppExceptions.h"
#include "World/PropInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>
#include <mutex>

namespace kyx {

namespace {

// Owns the global options object. The pointer is empty until InitializeDiffOptionPages fills it
// and again after FinalizeDiffOptionPages, so users of DiffOptions() have to test for nullptr.
std::unique_ptr<TDiffOptions>& DiffOptionsRef() {
  static std::unique_ptr<TDiffOptions> options;
  return options;
}

// The language mode's type is listed with its member names by the published-property access.
void RegisterLanguageModeType() {
  // The start-up and the constructors of both classes ask for this registration, so it is in place
  // whichever runs first; the flag makes the later calls do nothing.
  static std::once_flag registered;
  std::call_once(registered, [] { RegisterEnumType<TDelphiLanguageMode>(&DelphiLanguageModeTypeInfo()); });
}


// Opens Dialog modally with Font; true with the chosen font on OK.
bool ExecuteFontDialog(QFontDialog& Dialog, const QFont& Font, QFont& Chosen) {
  // On Cancel, Chosen is left as it was, so callers return without reading it.
  Dialog.setCurrentFont(Font);
  if (Dialog.exec() != QDialog::Accepted) return false;
  Chosen = Dialog.selectedFont();
  return true;
}

// The font of a name and size in points; an empty name or a size of 0 takes the application's.
QFont SampleFont(const QString& Name, int Size) {
  QFont font = QApplication::font();
  if (!Name.isEmpty()) font.setFamily(Name);
  if (Size > 0) font.setPointSize(Size);
  return font;
}

// The panel is drawn in the resolved font, but the tooltip shows the stored values. "Courier" and
// 10 give " Courier 10 ", whereas an empty name and size 0 show the application's family on the
// panel and a 0 in the tooltip.
void ShowFontSample(THintPanel* Panel, QPushButton* Button, const QString& Name, int Size) {
  const QFont font = SampleFont(Name, Size);
  Panel->setFont(font);
  Panel->SetCaption(font.family());
  Button->setToolTip(Format(u" %s %d ", {Name, Size}));
}

}  // namespace

// --- TDiffOptions -----------------------------------------------------------------------------

TDiffOptions::TDiffOptions() { RegisterLanguageModeType(); }

TDiffOptions::~TDiffOptions() = default;

// Updates nest by counting: after two BeginUpdate calls the first EndUpdate only lowers the count
// to 1, and the second brings it to 0 and notifies.
void TDiffOptions::BeginUpdate() { ++FUpdateCount; }

void TDiffOptions::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go negative and
  // hold back later notifications.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) Changed();
}

void TDiffOptions::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange(this);
}

void TDiffOptions::SetMainFontName(const QString& Value) {
  if (Value == FMainFontName) return;
  FMainFontName = Value;
  Changed();
}

void TDiffOptions::SetMainFontSize(int Value) {
  if (Value == FMainFontSize) return;
  FMainFontSize = Value;
  Changed();
}

// The mode is not stored in this object. It lives in the Pascal language object when there is one,
// otherwise in the engine's global mode; the setter chooses by the same test, so the two must be
// changed together.
TDelphiLanguageMode TDiffOptions::LanguageMode() const {
  return PascalLanguage ? PascalLanguage->LanguageMode() : DelphiLanguageMode.load();
}

void TDiffOptions::SetLanguageMode(TDelphiLanguageMode Value) {
  if (PascalLanguage)
    PascalLanguage->SetLanguageMode(Value);
  else
    DelphiLanguageMode.exchange(Value);
  Changed();
}

void TDiffOptions::SetShowIdenticalMembers(bool Value) {
  if (Value == FShowIdenticalMembers) return;
  FShowIdenticalMembers = Value;
  Changed();
}

void TDiffOptions::SetShowIdenticalClasses(bool Value) {
  if (Value == FShowIdenticalClasses) return;
  FShowIdenticalClasses = Value;
  Changed();
}

void TDiffOptions::SetSortMembersOnType(bool Value) {
  if (Value == FSortMembersOnType) return;
  FSortMembersOnType = Value;
  Changed();
}

// The caller gets a borrowed pointer that is valid only until FinalizeDiffOptionPages, or until
// another start-up replaces the object.
TDiffOptions* DiffOptions() { return DiffOptionsRef().get(); }

// --- TDiffOptionsFormEx -----------------------------------------------------------------------

TDiffOptionsFormEx::TDiffOptionsFormEx(QWidget* AOwner) : TDiffOptionsForm(AOwner), FLanguageMode(dlmDelphi12Win32) {
  RegisterLanguageModeType();
  setObjectName(QStringLiteral("DiffOptionsFormEx"));

  // What the structure tree shows and how the Pascal sources are read.
  auto* viewGroup = new QGroupBox(QStringLiteral("Structure"), this);
  viewGroup->setObjectName(QStringLiteral("StructureGroup"));
  FPascalLanguageModeCombo = new QComboBox(viewGroup);
  FPascalLanguageModeCombo->setObjectName(QStringLiteral("PascalLanguageModeCombo"));
  auto* modeLabel = new QLabel(QStringLiteral("&Language mode:"), viewGroup);
  modeLabel->setBuddy(FPascalLanguageModeCombo);
  FKvHintImage5 = MakeHintImage(
      QStringLiteral("@Language mode|The Delphi version whose syntax the Pascal sources are read "
                     "with.\\NChoose the version the compared sources are written for."));
  FKvHintImage5->setObjectName(QStringLiteral("KvHintImage5"));
  FKvHintImage5->setParent(viewGroup);
  FShowIdenticalClasses = new QCheckBox(QStringLiteral("Show identical &classes"), viewGroup);
  FShowIdenticalClasses->setObjectName(QStringLiteral("ShowIdenticalClasses"));
  FShowIdenticalMembers = new QCheckBox(QStringLiteral("Show identical &members"), viewGroup);
  FShowIdenticalMembers->setObjectName(QStringLiteral("ShowIdenticalMembers"));
  // The two radio buttons share viewGroup as parent, which makes Qt treat them as mutually
  // exclusive; SetSortMembersOnType relies on this.
  FSortOnTypeRadio = new QRadioButton(QStringLiteral("Sort members on &type"), viewGroup);
  FSortOnTypeRadio->setObjectName(QStringLiteral("SortOnTypeRadio"));
  FSortOnNameRadio = new QRadioButton(QStringLiteral("Sort members on &name"), viewGroup);
  FSortOnNameRadio->setObjectName(QStringLiteral("SortOnNameRadio"));
  auto* modeRow = new QHBoxLayout;
  modeRow->setSpacing(TKvHintImage::RefControlMargin + TKvHintImage::OwnLeftMargin);
  modeRow->addWidget(modeLabel);
  modeRow->addWidget(FKvHintImage5);
  modeRow->addWidget(FPascalLanguageModeCombo, 1);
  auto* viewLayout = new QVBoxLayout(viewGroup);
  viewLayout->addLayout(modeRow);
  for (QWidget* control : std::initializer_list<QWidget*>{FShowIdenticalClasses, FShowIdenticalMembers,
                                                          FSortOnTypeRadio, FSortOnNameRadio})
    viewLayout->addWidget(control);
  viewLayout->addStretch(1);

  // The fonts of the panes and of the main window, with their samples.
  auto* fontGroup = new QGroupBox(QStringLiteral("Fonts"), this);
  fontGroup->setObjectName(QStringLiteral("FontGroup"));
  FShowTabs = new QCheckBox(QStringLiteral("Show t&abs"), fontGroup);
  FShowTabs->setObjectName(QStringLiteral("ShowTabs"));
  FShowSpaces = new QCheckBox(QStringLiteral("Show &spaces"), fontGroup);
  FShowSpaces->setObjectName(QStringLiteral("ShowSpaces"));
  auto makeSample = [fontGroup](const QString& Name) {
    auto* panel = new THintPanel(fontGroup);
    panel->setObjectName(Name);
    panel->SetColor(clWindow);
    panel->setMinimumSize(150, 36);
    return panel;
  };
  FDiffFontPanel = makeSample(QStringLiteral("DiffFontPanel"));
  FMainFontPanel = makeSample(QStringLiteral("MainFontPanel"));
  FDiffFontBtn = new QPushButton(QStringLiteral("Difference Font..."), fontGroup);
  FDiffFontBtn->setObjectName(QStringLiteral("DiffFontBtn"));
  // Push buttons in a dialog are auto-default in Qt, so without this the Enter key could open the
  // font dialog instead of accepting the options.
  FDiffFontBtn->setAutoDefault(false);
  FFontBtn = new QPushButton(QStringLiteral("&Main Font..."), fontGroup);
  FFontBtn->setObjectName(QStringLiteral("FontBtn"));
  FFontBtn->setAutoDefault(false);
  auto* fontLayout = new QGridLayout(fontGroup);
  fontLayout->addWidget(FDiffFontPanel, 0, 0);
  fontLayout->addWidget(FDiffFontBtn, 0, 1);
  fontLayout->addWidget(FMainFontPanel, 1, 0);
  fontLayout->addWidget(FFontBtn, 1, 1);
  fontLayout->addWidget(FShowTabs, 2, 0, 1, 2);
  fontLayout->addWidget(FShowSpaces, 3, 0, 1, 2);
  fontLayout->setColumnStretch(0, 1);
  // Row 4 is empty, below the last used row 3, and takes the spare height so that the controls
  // stay together at the top.
  fontLayout->setRowStretch(4, 1);

  auto* bottomRow = new QHBoxLayout;
  bottomRow->addWidget(viewGroup, 3);
  bottomRow->addWidget(fontGroup, 2);
  PageLayout()->addLayout(bottomRow);
  PageLayout()->addStretch(1);

  connect(FDiffFontBtn, &QPushButton::clicked, this, GuardedSlot([this] { DiffFontBtnClick(); }));
  connect(FFontBtn, &QPushButton::clicked, this, GuardedSlot([this] { FontBtnClick(); }));
}

TDiffOptionsFormEx::~TDiffOptionsFormEx() = default;

// The class reference is a function-local static, so each call returns the same address, and
// registering and unregistering name the same object.
TOptionsFrameClass TDiffOptionsFormEx::ClassRef() {
  // The basic page's caption and identifier: the extended page takes its place.
  static const TOptionsFrameClassOf<TDiffOptionsFormEx> classRef(
      QStringLiteral("TDiffOptionsFormEx"), TDiffOptionsForm::ClassRef()->Description(), TDiffOptionsForm::ClassRef()->OptionsID());
  return &classRef;
}

// The box is cleared first, so a repeated call does not double the entries. Entry i must stand for
// the mode dlmDelphiXE9Win32 + i, because LanguageMode and SetLanguageMode convert by that offset
// alone. The samples are drawn here explicitly: the font setters return early when the value
// equals the initial empty name or 0, and would then never draw them.
void TDiffOptionsFormEx::Initialize() {
  TDiffOptionsForm::Initialize();
  TStringList names;
  LoadDelphiLanguageModes(names);
  FPascalLanguageModeCombo->clear();
  for (int i = 0; i < names.Count(); ++i) FPascalLanguageModeCombo->addItem(names.Get(i));
  DiffFontChanged();
  MainFontChanged();
}

// The inherited call comes first because it fills the image list that Images() hands to the hint
// image here.
void TDiffOptionsFormEx::SetupImages() {
  TDiffOptionsForm::SetupImages();
  if (!FKvHintImage5) return;
  FKvHintImage5->SetImages(Images());
  FKvHintImage5->SetImageName(QStringLiteral("Hint"));
}

// Sets the sample fonts again after the inherited scaling, so the panels show the chosen names and
// sizes.
void TDiffOptionsFormEx::AfterChangeScale() {
  TDiffOptionsForm::AfterChangeScale();
  DiffFontChanged();
  MainFontChanged();
}

// Picking an entry does not update FLanguageMode, so the box decides whenever it has a current
// entry. Index 2, for example, gives the mode two places after dlmDelphiXE9Win32.
TDelphiLanguageMode TDiffOptionsFormEx::LanguageMode() const {
  const int index = FPascalLanguageModeCombo->currentIndex();
  return index < 0 ? FLanguageMode : static_cast<TDelphiLanguageMode>(dlmDelphiXE9Win32 + index);
}

// A mode outside the list selects nothing: one three places before dlmDelphiXE9Win32 gives -3, the
// box's index becomes -1, and LanguageMode falls back to the value kept here.
void TDiffOptionsFormEx::SetLanguageMode(TDelphiLanguageMode Value) {
  FLanguageMode = Value;
  FPascalLanguageModeCombo->setCurrentIndex(int(Value) - int(dlmDelphiXE9Win32));
}

void TDiffOptionsFormEx::SetMainFontName(const QString& Value) {
  if (Value == FMainFontName) return;
  FMainFontName = Value;
  MainFontChanged();
}

void TDiffOptionsFormEx::SetMainFontSize(int Value) {
  if (Value == FMainFontSize) return;
  FMainFontSize = Value;
  MainFontChanged();
}

// For these switches the controls themselves are the page's copy; no separate field has to be kept
// in step.
bool TDiffOptionsFormEx::ShowIdenticalClasses() const { return FShowIdenticalClasses->isChecked(); }
void TDiffOptionsFormEx::SetShowIdenticalClasses(bool Value) { FShowIdenticalClasses->setChecked(Value); }
bool TDiffOptionsFormEx::ShowIdenticalMembers() const { return FShowIdenticalMembers->isChecked(); }
void TDiffOptionsFormEx::SetShowIdenticalMembers(bool Value) { FShowIdenticalMembers->setChecked(Value); }
bool TDiffOptionsFormEx::ShowSpaces() const { return FShowSpaces->isChecked(); }
void TDiffOptionsFormEx::SetShowSpaces(bool Value) { FShowSpaces->setChecked(Value); }
bool TDiffOptionsFormEx::ShowTabs() const { return FShowTabs->isChecked(); }
void TDiffOptionsFormEx::SetShowTabs(bool Value) { FShowTabs->setChecked(Value); }
bool TDiffOptionsFormEx::SortMembersOnType() const { return FSortOnTypeRadio->isChecked(); }

// Both calls are needed. Qt ignores unchecking the checked button of an exclusive pair, so for
// false the first call may do nothing, and it is checking the name button that clears the type
// button.
void TDiffOptionsFormEx::SetSortMembersOnType(bool Value) {
  FSortOnTypeRadio->setChecked(Value);
  FSortOnNameRadio->setChecked(!Value);
}

void TDiffOptionsFormEx::SetDiffFontName(const QString& Value) {
  if (Value == FDiffFontName) return;
  FDiffFontName = Value;
  DiffFontChanged();
}

void TDiffOptionsFormEx::SetDiffFontSize(int Value) {
  if (Value == FDiffFontSize) return;
  FDiffFontSize = Value;
  DiffFontChanged();
}

// The sample uses only name and size. The character set is merely carried from LoadSettings to
// ApplySettings, and the font dialog does not change it.
void TDiffOptionsFormEx::SetDiffFontCharSet(uint8_t Value) {
  if (Value == FDiffFontCharSet) return;
  FDiffFontCharSet = Value;
  DiffFontChanged();
}

void TDiffOptionsFormEx::DiffFontChanged() { ShowFontSample(FDiffFontPanel, FDiffFontBtn, FDiffFontName, FDiffFontSize); }

void TDiffOptionsFormEx::MainFontChanged() { ShowFontSample(FMainFontPanel, FFontBtn, FMainFontName, FMainFontSize); }

void TDiffOptionsFormEx::DiffFontBtnClick() {
  QFontDialog dialog(this);
  dialog.setObjectName(QStringLiteral("DiffFontDialog"));
  dialog.setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::MonospacedFonts);
  QFont font = SampleFont(FDiffFontName, FDiffFontSize);
  // SampleFont starts from the application's font, whose styles could carry over. They are cleared
  // because the page stores only family and size for the panes.
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  QFont chosen;
  if (!ExecuteFontDialog(dialog, font, chosen)) return;
  // Only the page's copies and the sample change here; the viewer gets the font in ApplySettings.
  SetDiffFontName(chosen.family());
  SetDiffFontSize(chosen.pointSize());
}

void TDiffOptionsFormEx::FontBtnClick() {
  QFontDialog dialog(this);
  dialog.setObjectName(QStringLiteral("FontDialog"));
  dialog.setOptions(QFontDialog::DontUseNativeDialog);
  QFont chosen;
  if (!ExecuteFontDialog(dialog, SampleFont(FMainFontName, FMainFontSize), chosen)) return;
  SetMainFontName(chosen.family());
  SetMainFontSize(chosen.pointSize());
}

void TDiffOptionsFormEx::LoadSettings() {
  TDiffOptionsForm::LoadSettings();
  const TDifferenceViewerProperties* properties = DiffViewerProperties();
  SetDiffFontName(properties->FontName());
  SetDiffFontSize(properties->FontSize());
  SetDiffFontCharSet(uint8_t(properties->FontCharSet()));
  SetShowTabs(properties->ShowTabs());
  SetShowSpaces(properties->ShowSpaces());
  // Copies the main font, language mode, identical-item switches and sort order through the
  // property names both classes declare. A property renamed in one class has to be renamed in the
  // other.
  if (TDiffOptions* options = DiffOptions()) CopyProperties(options, this, StandardPropFilter);
}

// The outer update encloses the inherited ApplySettings too, so line attributes, font, tabs and
// spaces reach the panes as one change. If that block raises, the update is still closed and the
// global options stay untouched.
void TDiffOptionsFormEx::ApplySettings() {
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  WithinUpdate(*properties, [&] {
    TDiffOptionsForm::ApplySettings();
    properties->SetFontName(FDiffFontName);
    properties->SetFontCharSet(FDiffFontCharSet);
    properties->SetFontSize(FDiffFontSize);
    properties->SetShowTabs(ShowTabs());
    properties->SetShowSpaces(ShowSpaces());
  });
  // The language mode setter notifies even for an equal value; the update folds that and the other
  // changes into a single OnChange.
  if (TDiffOptions* options = DiffOptions())
    WithinUpdate(*options, [&] { CopyProperties(this, options, StandardPropFilter); });
}

// --- start-up ---------------------------------------------------------------------------------

void InitializeDiffOptionPages() {
  RegisterLanguageModeType();
  RegisterAboutFrm();
  RegisterDiffOpFrm();
  DiffOptionsRef() = std::make_unique<TDiffOptions>();
  TOptionsRegistry& registry = EnvOptionsRegistry();
  registry.RegisterFrame(TDiffOptionsFormEx::ClassRef());
  registry.UnregisterFrame(TDiffOptionsForm::ClassRef());
}

// The pages leave the registry before the options object is freed, so no new page can be offered
// without its settings. The basic page needs no removal here because the start-up already took it
// out.
void FinalizeDiffOptionPages() {
  TOptionsRegistry& registry = EnvOptionsRegistry();
  registry.UnregisterFrame(TDiffOptionsFormEx::ClassRef());
  registry.UnregisterFrame(TAboutForm::ClassRef());
  DiffOptionsRef().reset();
  FinalizeColorBtns();
}

}  // namespace kyx
