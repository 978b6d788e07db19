/*
 * Builds a page of check boxes and combos and moves their state to and from the shared general
 * options. Loading copies the options' properties into the page's setters, applying copies the
 * page's getters back, and each getter or setter only translates between a value and its controls,
 * so the controls hold the single pending copy until it is applied. Set-valued properties go
 * through small tables that pair each box with a set member and serve both directions. Rules
 * between dependent boxes hang on toggled signals, and two setters run their rule again themselves
 * because a signal comes only when a box changes. The font name and size are not published
 * properties, so they travel separately through the font controls.
 */
#include "IDEExplorer/Options/Kyx.Display.Options.Form.h"

#include "Engine/CodeModelTypeInfo.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

// Gives the property system the type information for the enum and set types of this page's
// properties. The constructor calls it, so the types are known before a page can copy a property,
// and the once flag keeps a second page from registering them again.
void RegisterDisplayPageTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEnumType<TContentsDisplayMode>(&ContentsDisplayModeTypeInfo());
    RegisterSetType<TContentsDisplayOption, 8>(&ContentsDisplayOptionTypeInfo());
    RegisterSetType<TDetailsDisplayOption, 8>(&DetailsDisplayOptionTypeInfo());
    RegisterEnumType<TMemberOrder>(&MemberOrderTypeInfo());
    RegisterSetType<TDetailsSortOption, 8>(&DetailsSortOptionTypeInfo());
    RegisterSetType<TCodeItemKind, 32>(&CodeItemKindTypeInfo());
    RegisterSetType<TKyxToolbar, 8>(&KyxToolbarTypeInfo());
  });
}

}  // namespace

// The font controls are created in the initializer list because the body connects to their check
// box. The other controls must all exist before the connections and BuildLayout, which use the
// pointers unchecked.
TKyxDisplayOptionsForm::TKyxDisplayOptionsForm(QWidget* AParent)
    : TOptionsFrame(AParent), FFont(std::make_unique<TOptionFontControls>(this, QStringLiteral("Use Custom Font"))) {
  RegisterDisplayPageTypes();
  // The position of an entry is the enum value: the getter casts the index, so picking "Name" at
  // index 1 yields value 1 of TContentsDisplayMode. Reordering the texts without the enum would
  // change what a choice means.
  FContentsMode = NewOptionCombo(this, "ContentsMode",
                                 {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Hierarchy")});
  FShowModuleName = NewOptionCheck(this, "ShowModuleName", QStringLiteral("S&how Module Name"));
  FShowLocation = NewOptionCheck(this, "ShowLocation", QStringLiteral("Show Current Location"));
  FBoldFont = NewOptionCheck(this, "BoldFont", QStringLiteral("Use &Bold Font"));
  FQualifyNested = NewOptionCheck(this, "QualifyNested", QStringLiteral("&Qualify nested classes in hierarchy"));
  FShowType = NewOptionCheck(this, "ShowType", QStringLiteral("Show member ty&pe"));
  FShowVisibility = NewOptionCheck(this, "ShowVisibility", QStringLiteral("Show member visibility"));
  FShowInfo = NewOptionCheck(this, "ShowInfo", QStringLiteral("Show member &additional information"));
  FShowProcVisibility = NewOptionCheck(this, "ShowProcVisibility", QStringLiteral("Show module &visibility (pascal)"));
  FShowParams = NewOptionCheck(this, "ShowParams", QStringLiteral("Show parameter &lists"));
  // Entries follow the numeric order of TMemberOrder, as the index is cast directly; "Visibility,
  // Kind" is index 4 and therefore value 4.
  FDetailsMode = NewOptionCombo(this, "DetailsMode",
                                {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Visibility"),
                                 QStringLiteral("Kind"), QStringLiteral("Visibility, Kind"),
                                 QStringLiteral("Kind, Visibility")});
  FGroupAccess = NewOptionCheck(this, "GroupAccess", QStringLiteral("Combin&e property access members"));
  FAccessLast = NewOptionCheck(this, "AccessLast", QStringLiteral("Property access methods last"));
  FMsgHandlersLast = NewOptionCheck(this, "MsgHandlersLast", QStringLiteral("Message handlers last"));
  FGroupDispatch = NewOptionCheck(this, "GroupDispatch", QStringLiteral("Combine events and &dispatch methods"));
  // Index 0 stands for false and index 1 for true in ExclusiveAccessFilter.
  FAccessFilter = NewOptionCombo(this, "AccessFilter",
                                 {QStringLiteral("Acts as Filter Override"), QStringLiteral("Acts as Exclusive Filter")});
  FFavoritesToTop = NewOptionCheck(this, "FavoritesToTop", QStringLiteral("Move Favorite Members to top."));
  FLayout = NewOptionCombo(this, "Layout",
                           {QStringLiteral("Contents above details"), QStringLiteral("Contents left of details")});
  FShowSections = NewOptionCheck(this, "ShowSections", QStringLiteral("Show &Module Sections (pascal)"));
  FShowUses = NewOptionCheck(this, "ShowUses", QStringLiteral("Show &Uses Clauses (pascal)"));
  FSplitControls = NewOptionCheck(this, "SplitControls", QStringLiteral("&Split controls and components"));
  FSplitEventhandlers =
      NewOptionCheck(this, "SplitEventhandlers", QStringLiteral("Split win32 &wired/unwired event handlers"));
  FSplitOnCreate = NewOptionCheck(this, "SplitOnCreate", QStringLiteral("Show OnCreate/OnDestroy first (win32)"));
  FContentsTools = NewOptionCheck(this, "ContentsTools", QStringLiteral("Show Contents Tool bar"));
  FMemberTools = NewOptionCheck(this, "MemberTools", QStringLiteral("Show Members &Tool bar"));
  FMemberFilters = NewOptionCheck(this, "MemberFilters", QStringLiteral("Show Members &Filter bar"));
  FEntityInsight = NewOptionCheck(this, "EntityInsight", QStringLiteral("Show Vadudo Zadiruv bar"));
  FShowNestingLevel = NewOptionCheck(this, "ShowNestingLevel", QStringLiteral("Show procedure nesting level"));

  // Rules bound to state changes hold for clicks and for values set from code alike.
  connect(FFont->CustomFont, &QCheckBox::toggled, this, [this] { CustomFontRule(); });
  connect(FGroupAccess, &QCheckBox::toggled, this, [this] { AccessRule(); });
  // This handler and the next keep one invariant: OnCreate/OnDestroy first implies split event
  // handlers. Checking the dependent box checks the other one, and unchecking the other clears the
  // dependent one. They cannot loop, since each reacts to one direction only and toggled is not
  // emitted when the state stays the same.
  connect(FSplitOnCreate, &QCheckBox::toggled, this, [this](bool Checked) {
    if (Checked) FSplitEventhandlers->setChecked(true);
  });
  connect(FSplitEventhandlers, &QCheckBox::toggled, this, [this](bool Checked) {
    if (!Checked) FSplitOnCreate->setChecked(false);
  });
  BuildLayout();
}

// Defined here because the header only forward-declares TOptionFontControls, and the unique_ptr
// needs the complete type to delete it.
TKyxDisplayOptionsForm::~TKyxDisplayOptionsForm() = default;

void TKyxDisplayOptionsForm::BuildLayout() {
  auto group = [this](const QString& Title, std::initializer_list<QWidget*> Items) {
    return NewOptionGroup(this, Title, Items);
  };
  auto row = [this](const QString& Caption, QWidget* Control) { return NewCaptionedRow(this, Caption, Control); };
  // Constructing the grid with the page as parent installs it as the page's layout. The two
  // columns start without a parent and are handed over to the grid by addLayout at the end.
  auto* grid = new QGridLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(group(QStringLiteral("Contents appearance"),
                        {row(QStringLiteral("&Order by"), FContentsMode), FShowModuleName, FBoldFont, FQualifyNested,
                         FShowSections, FShowUses, FSplitControls, FSplitEventhandlers, FSplitOnCreate}));
  left->addWidget(group(QStringLiteral("Location Pane"), {FShowLocation, FShowNestingLevel,
                                                          row(QStringLiteral("Layout"), FLayout)}));
  left->addWidget(group(QStringLiteral("Font"), {FFont->CustomFont, FFont->Name, FFont->Size}));
  // The stretch takes the spare height, so the groups stay at the top when the other column is
  // taller.
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(group(QStringLiteral("Member appearance"),
                         {row(QStringLiteral("O&rder by"), FDetailsMode), FShowType, FShowVisibility, FShowInfo,
                          FShowProcVisibility, FShowParams, FGroupAccess, FAccessLast, FMsgHandlersLast,
                          FGroupDispatch, FFavoritesToTop, row(QStringLiteral("Property Accessors F&ilter"),
                                                               FAccessFilter)}));
  right->addWidget(group(QStringLiteral("Tool bars"), {FContentsTools, FMemberTools, FMemberFilters, FEntityInsight}));
  right->addStretch(1);
  grid->addLayout(left, 0, 0);
  grid->addLayout(right, 0, 1);
}

namespace {

// Places the page below "General" in the options tree; the parent is found by that text, so it has
// to match the other page's name.
class TDisplayOptionsClass : public TOptionsFrameClassOf<TKyxDisplayOptionsForm> {
public:
  TDisplayOptionsClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxDisplayOptionsForm"), QStringLiteral("Display"),
                             QStringLiteral("Display")) {}
  QString OptionsParent() const override { return QStringLiteral("General"); }
};

}  // namespace

// The static is built on the first call and lives until the program ends, so every call returns
// the same pointer and callers must not delete it.
TOptionsFrameClass TKyxDisplayOptionsForm::Class() {
  static const TDisplayOptionsClass instance;
  return &instance;
}

void TKyxDisplayOptionsForm::Initialize() { FFont->LoadFontNames(); }

// Values arrive through the setters, so the box rules run during loading as well. The stored font
// reaches the combos through SetDefaultFont, as no property here carries it.
void TKyxDisplayOptionsForm::LoadSettings() { CopyProperties(JarnexOptions(), this, StandardPropFilter); }

// Reads the font from the options and not from the combos, so switching the custom font off and on
// again brings back the stored font instead of an edit that was not applied.
void TKyxDisplayOptionsForm::CustomFontRule() {
  FFont->ShowFont(JarnexOptions()->FontName(), JarnexOptions()->FontSize());
}

// Combining the access members leaves nothing to put last, so the second box is cleared and
// disabled. Turning the combination off only enables it again; its earlier check mark is not
// restored.
void TKyxDisplayOptionsForm::AccessRule() {
  if (FGroupAccess->isChecked()) {
    FAccessLast->setChecked(false);
    FAccessLast->setEnabled(false);
  } else {
    FAccessLast->setEnabled(true);
  }
}

// The result is true whenever the function returns, so a rejected size can reach the caller only
// as an exception from ValidateSize.
bool TKyxDisplayOptionsForm::Validate() {
  FFont->ValidateSize();
  return true;
}

// The lock spans the property copy and the two font values, so they belong to one change.
void TKyxDisplayOptionsForm::ApplySettings() {
  TJarnexOptions* options = JarnexOptions();
  options->Lock();
  try {
    CopyProperties(this, options, StandardPropFilter);
    options->SetFontName(FFont->FontName());
    options->SetFontSize(FFont->FontSize());
  } catch (...) {
    // The lock must be released on this path too, or the options would stay locked after a
    // failure. Values copied before the exception are not rolled back.
    options->UnLock();
    throw;
  }
  options->UnLock();
}

QCheckBox* TKyxDisplayOptionsForm::CustomFontBox() const { return FFont->CustomFont; }
QComboBox* TKyxDisplayOptionsForm::FontNameCombo() const { return FFont->Name; }
QComboBox* TKyxDisplayOptionsForm::FontSizeCombo() const { return FFont->Size; }

// --- published properties ---------------------------------------------------------------------

TContentsDisplayMode TKyxDisplayOptionsForm::ContentsDisplayMode() const {
  // A combo without a selection reports -1, which becomes 0, the first mode; the upper bound keeps
  // the cast within the enum.
  return static_cast<TContentsDisplayMode>(qBound(0, FContentsMode->currentIndex(), int(dmHierarchy)));
}
void TKyxDisplayOptionsForm::SetContentsDisplayMode(TContentsDisplayMode Value) {
  FContentsMode->setCurrentIndex(int(Value));
}

// The third field marks an inverted pair: cdDefaultFont is in the set when the bold box is
// unchecked. Checking "Use Bold Font" therefore removes the member.
std::vector<TSetMemberBox<TContentsDisplayOption>> TKyxDisplayOptionsForm::ClassesBoxes() const {
  return {{FShowModuleName, cdShowModuleName},
          {FShowLocation, cdShowLocation},
          {FBoldFont, cdDefaultFont, true},
          {FQualifyNested, cdQualifyNestedClasses}};
}
TContentsDisplayOptions TKyxDisplayOptionsForm::ClassesDisplayOptions() const {
  return SetFromBoxes<TContentsDisplayOptions>(ClassesBoxes());
}
void TKyxDisplayOptionsForm::SetClassesDisplayOptions(TContentsDisplayOptions Value) { SetToBoxes(Value, ClassesBoxes()); }

bool TKyxDisplayOptionsForm::DefaultFont() const { return !FFont->CustomFont->isChecked(); }
// The rule is called explicitly because setChecked emits nothing when the state is unchanged.
// Reloading with the custom font already on would otherwise leave edited combos in place of the
// stored font.
void TKyxDisplayOptionsForm::SetDefaultFont(bool Value) {
  FFont->CustomFont->setChecked(!Value);
  CustomFontRule();
}

std::vector<TSetMemberBox<TDetailsDisplayOption>> TKyxDisplayOptionsForm::DetailsBoxes() const {
  return {{FShowType, ddShowType},
          {FShowVisibility, ddShowVisibility},
          {FShowInfo, ddShowInfo},
          {FShowProcVisibility, ddShowProcVisibility},
          {FShowParams, ddShowParams}};
}
TDetailsDisplayOptions TKyxDisplayOptionsForm::DetailsDisplayOptions() const {
  return SetFromBoxes<TDetailsDisplayOptions>(DetailsBoxes());
}
void TKyxDisplayOptionsForm::SetDetailsDisplayOptions(TDetailsDisplayOptions Value) { SetToBoxes(Value, DetailsBoxes()); }

TMemberOrder TKyxDisplayOptionsForm::DetailsSortMode() const {
  // No selection (-1) reads as the first order.
  return static_cast<TMemberOrder>(qMax(0, FDetailsMode->currentIndex()));
}
void TKyxDisplayOptionsForm::SetDetailsSortMode(TMemberOrder Value) { FDetailsMode->setCurrentIndex(int(Value)); }

std::vector<TSetMemberBox<TDetailsSortOption>> TKyxDisplayOptionsForm::MemberSortBoxes() const {
  return {{FGroupAccess, dsoGroupAccess},
          {FAccessLast, dsoAccessLast},
          {FMsgHandlersLast, dsoMsgHandlersLast},
          {FGroupDispatch, dsoGroupDispatchMethods}};
}
TDetailsSortOptions TKyxDisplayOptionsForm::MemberSortOptions() const {
  return SetFromBoxes<TDetailsSortOptions>(MemberSortBoxes());
}
// The closing AccessRule settles conflicting input. With both dsoGroupAccess and dsoAccessLast in
// Value, the first check clears the second box through its signal, but the table can then check it
// again, since setChecked also works on a disabled box. The last call clears it, leaving only
// dsoGroupAccess.
void TKyxDisplayOptionsForm::SetMemberSortOptions(TDetailsSortOptions Value) {
  SetToBoxes(Value, MemberSortBoxes());
  AccessRule();
}

bool TKyxDisplayOptionsForm::ExclusiveAccessFilter() const { return FAccessFilter->currentIndex() > 0; }
void TKyxDisplayOptionsForm::SetExclusiveAccessFilter(bool Value) { FAccessFilter->setCurrentIndex(Value ? 1 : 0); }
bool TKyxDisplayOptionsForm::FavoritesToTop() const { return FFavoritesToTop->isChecked(); }
void TKyxDisplayOptionsForm::SetFavoritesToTop(bool Value) { FFavoritesToTop->setChecked(Value); }
int TKyxDisplayOptionsForm::Layout() const { return qMax(0, FLayout->currentIndex()); }
void TKyxDisplayOptionsForm::SetLayout(int Value) { FLayout->setCurrentIndex(Value); }

// Only these two kinds have a box, so the value read back is made from them alone, although
// TCodeItemKind is used for more than module sub-items.
std::vector<TSetMemberBox<TCodeItemKind>> TKyxDisplayOptionsForm::ModuleSubItemBoxes() const {
  return {{FShowSections, ckModuleSection}, {FShowUses, ckUses}};
}
TCodeItems TKyxDisplayOptionsForm::ModuleSubItems() const { return SetFromBoxes<TCodeItems>(ModuleSubItemBoxes()); }
void TKyxDisplayOptionsForm::SetModuleSubItems(TCodeItems Value) { SetToBoxes(Value, ModuleSubItemBoxes()); }

bool TKyxDisplayOptionsForm::SplitControls() const { return FSplitControls->isChecked(); }
void TKyxDisplayOptionsForm::SetSplitControls(bool Value) { FSplitControls->setChecked(Value); }
bool TKyxDisplayOptionsForm::SplitEventhandlers() const { return FSplitEventhandlers->isChecked(); }
void TKyxDisplayOptionsForm::SetSplitEventhandlers(bool Value) { FSplitEventhandlers->setChecked(Value); }
bool TKyxDisplayOptionsForm::SplitOnCreateHandler() const { return FSplitOnCreate->isChecked(); }
// Setting true also checks the event handler box. When loaded options hold true here and false for
// SplitEventhandlers, the later setter decides: this one last leaves both checked, the other one
// last leaves both unchecked.
void TKyxDisplayOptionsForm::SetSplitOnCreateHandler(bool Value) { FSplitOnCreate->setChecked(Value); }

// A tool bar is hidden when its box is unchecked.
std::vector<TSetMemberBox<TKyxToolbar>> TKyxDisplayOptionsForm::ToolbarBoxes() const {
  // All four pairs are inverted. A value of {mtMemberFilters} unchecks the filter bar's box and
  // checks the other three, and four checked boxes read back as the empty set.
  return {{FContentsTools, mtContentsTools, true},
          {FMemberTools, mtMemberTools, true},
          {FMemberFilters, mtMemberFilters, true},
          {FEntityInsight, mtEntityInsight, true}};
}
TKyxToolbars TKyxDisplayOptionsForm::HiddenToolBars() const { return SetFromBoxes<TKyxToolbars>(ToolbarBoxes()); }
void TKyxDisplayOptionsForm::SetHiddenToolBars(TKyxToolbars Value) { SetToBoxes(Value, ToolbarBoxes()); }

bool TKyxDisplayOptionsForm::ShowNestingLevel() const { return FShowNestingLevel->isChecked(); }
void TKyxDisplayOptionsForm::SetShowNestingLevel(bool Value) { FShowNestingLevel->setChecked(Value); }

}  // namespace kyx
