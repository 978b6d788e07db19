/*
 * Shows the Pascal sorting options as a page of check boxes, combos, radio buttons and one spin
 * edit, and moves values between them and PascalSortingOptions. The controls are the page's only
 * store: each property getter reads them and each setter writes them, so CopyProperties can run
 * the same list of properties in either direction. The constructor registers the property types
 * and creates the controls before BuildLayout places them. LoadSettings fills the page, and
 * ApplySettings writes it back between Lock and Unlock. Set-valued options go through tables that
 * pair a box with a set member, and HintsRule keeps the hint boxes' enabling in step with the
 * "Show sorting hints" box.
 */
#include "IDEExplorer/Options/Kyx.Sort.Options.Frame.h"

#include "Controls/Kyx.Controls.Helper.h"
#include "Controls/Kyx.Spin.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

// Makes the enum and set types of the page's properties known together with their type
// information. The constructor calls it first, so the registration is done before LoadSettings or
// ApplySettings can copy a property. The once flag lets further pages be created, from whatever
// thread, without registering again.
void RegisterSortPageTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEnumType<TMemberOrder>(&MemberOrderTypeInfo());
    RegisterSetType<TDetailsSortOption, 8>(&DetailsSortOptionTypeInfo());
    RegisterEnumType<TRegionSortPosition>(&RegionSortPositionTypeInfo());
    RegisterSetType<TKyxSortingHint, 8>(&SortingHintTypeInfo());
    RegisterEnumType<TLocalVarNormalizeMode>(&LocalVarNormalizeModeTypeInfo());
    RegisterEnumType<TLocalVarSortMode>(&LocalVarSortModeTypeInfo());
  });
}


// The captions stand in the order of TMemberOrder's ordinals, because the getters cast the combo's
// ordinal straight to that type: "Name" is ordinal 1 and "Kind, Name" is ordinal 3. Inserting or
// moving a caption without the same change in the enum would change the meaning of stored options.
const QStringList& MemberOrderItems() {
  static const QStringList items{QStringLiteral("Unsorted"),          QStringLiteral("Name"),
                                 QStringLiteral("Visibility, Name"),  QStringLiteral("Kind, Name"),
                                 QStringLiteral("Visibility, Kind, Name"), QStringLiteral("Kind, Visibility, Name")};
  return items;
}

}  // namespace

// Every control is created with the page as its parent, so Qt deletes it with the page or with the
// group box that takes it over later. Nothing is read from the options here; the values come with
// LoadSettings.
TKyxSortOptionsFrame::TKyxSortOptionsFrame(QWidget* AParent) : TOptionsFrame(AParent) {
  RegisterSortPageTypes();
  FAlignVars = NewOptionCheck(this, "AlignVarsInColumns", QStringLiteral("Align vars in columns"));
  FClassImplMode = NewOptionCombo(this, "ClassImplSortMode", MemberOrderItems());
  FImplAccessLast = NewOptionCheck(this, "ImplAccessLast", QStringLiteral("Property &access methods last"));
  FImplMsgHandlersLast = NewOptionCheck(this, "ImplMsgHandlersLast", QStringLiteral("Message &handlers last"));
  FImplGroupClass = NewOptionCheck(this, "ImplGroupClass", QStringLiteral("Group \"class\" members"));
  FClassIntfMode = NewOptionCombo(this, "ClassIntfSortMode", MemberOrderItems());
  FIntfAccessLast = NewOptionCheck(this, "IntfAccessLast", QStringLiteral("&Property access methods last"));
  FIntfMsgHandlersLast = NewOptionCheck(this, "IntfMsgHandlersLast", QStringLiteral("Message handlers &last"));
  FIntfGroupClass = NewOptionCheck(this, "IntfGroupClass", QStringLiteral("Group \"class\" members"));
  FCustomWrap = NewOptionCheck(this, "CustomUsesWrapWidth", QStringLiteral("Custom wrap margin"));
  FSingleLineUses = NewOptionRadio(this, "SingleLineUses", QStringLiteral("Each &unit on a new line"));
  FWrapUses = NewOptionRadio(this, "WrapUses", QStringLiteral("Combine and &wrap units"));
  FGroupAndSortUses = NewOptionCheck(this, "GroupAndSortUsesClause", QStringLiteral("Group and sort uses"));
  // The module combos take a leading part of the shared captions, which keeps positions equal to
  // ordinals: three entries here, up to "Visibility, Name", and two for the interface, "Unsorted"
  // and "Name". A slice that did not start at 0 would shift each ordinal.
  FModuleImplMode = NewOptionCombo(this, "ModuleImplSortMode", MemberOrderItems().mid(0, 3));
  FModuleIntfMode = NewOptionCombo(this, "ModuleIntfSortMode", MemberOrderItems().mid(0, 2));
  FRegionPosition = NewOptionCombo(this, "RegionPosition",
                                   {QStringLiteral("Move regions to Top"), QStringLiteral("Move regions to Bottom")});
  FShowHints = NewOptionCheck(this, "ShowHints", QStringLiteral("Show sorting hints"));
  FDesignerClass = NewOptionCheck(this, "DesignerClass", QStringLiteral("Check &Designer classes (forms)"));
  FDirectiveClass = NewOptionCheck(this, "DirectiveClass", QStringLiteral("Check Classes with c&ompiler directives"));
  FRecords = NewOptionCheck(this, "Records", QStringLiteral("Ch&eck Records"));
  FModuleHints = NewOptionCheck(this, "ModuleHints", QStringLiteral("Check &Module procedures"));
  // Disabled, but still listed in HintBoxes: the box carries the stored shModule member from
  // loading to applying although the user cannot change it.
  FModuleHints->setEnabled(false);
  FTypesClass = NewOptionCheck(this, "TypesClass", QStringLiteral("Check Classes containing types"));
  FTypesClass->setEnabled(false);
  FSortInRegions = NewOptionCheck(this, "SortInRegions", QStringLiteral("Sort inside re&gions"));
  FUsesWrapWidth = NewOptionSpin(this, "UsesWrapWidth", 20, 999, 1, 80);
  // These captions and those of the next combo are also matched to their enums by position alone,
  // so their order must follow the enum values.
  FVarNormalizeMode = NewOptionCombo(this, "VarNormalizeMode",
                                     {QStringLiteral("Do not normalize var names"),
                                      QStringLiteral("Split combined var names"),
                                      QStringLiteral("Combine vars with the same type")});
  FVarSortMode = NewOptionCombo(this, "VarSortMode",
                                {QStringLiteral("Source order (do not sort)"), QStringLiteral("Variable name"),
                                 QStringLiteral("Variable type, name")});

  // Follows the user's clicks. Connecting does not run the slot, so HintsRule is also called once
  // at the end of the constructor to set the initial enabling.
  connect(FShowHints, &QCheckBox::toggled, this, [this] { HintsRule(); });
  BuildLayout();
  HintsRule();
}

TKyxSortOptionsFrame::~TKyxSortOptionsFrame() = default;

// Places the controls that the constructor has created, so it must run after all of them exist.
// The class group spans the full width on top; below it two columns hold the remaining groups,
// each ended by a stretch that keeps the groups at the top.
void TKyxSortOptionsFrame::BuildLayout() {
  auto group = [this](const QString& Title, std::initializer_list<QWidget*> Items) {
    return NewOptionGroup(this, Title, Items);
  };
  auto row = [this](const QString& Caption, QWidget* Control) { return NewCaptionedRow(this, Caption, Control); };

  auto* classGroup = new QGroupBox(QStringLiteral("Default Class sorting"), this);
  auto* classColumns = new QHBoxLayout(classGroup);
  auto* intfColumn = new QVBoxLayout;
  intfColumn->addWidget(row(QStringLiteral("Sort Class Inter&face by"), FClassIntfMode));
  for (QWidget* box : {FIntfAccessLast, FIntfMsgHandlersLast, FIntfGroupClass}) intfColumn->addWidget(box);
  intfColumn->addStretch(1);
  auto* implColumn = new QVBoxLayout;
  implColumn->addWidget(row(QStringLiteral("Sort Class &Implementation by"), FClassImplMode));
  for (QWidget* box : {FImplAccessLast, FImplMsgHandlersLast, FImplGroupClass}) implColumn->addWidget(box);
  implColumn->addStretch(1);
  classColumns->addLayout(intfColumn);
  classColumns->addLayout(implColumn);

  // A lambda called on the spot, which yields a plain container whose left margin of 20 pixels
  // sets the detail boxes in below "Show sorting hints". It must be built before the "Sorting
  // hints" group that receives it as an item.
  QWidget* indented = [this] {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 0, 0, 0);
    for (QWidget* item : {FDesignerClass, FDirectiveClass, FRecords, FModuleHints, FTypesClass}) column->addWidget(item);
    return box;
  }();

  auto* grid = new QGridLayout(this);
  grid->addWidget(classGroup, 0, 0, 1, 2);
  auto* left = new QVBoxLayout;
  left->addWidget(group(QStringLiteral("Default Module procedure sorting"),
                        {row(QStringLiteral("&Sort Interface by"), FModuleIntfMode),
                         row(QStringLiteral("Sort Implementation &by"), FModuleImplMode)}));
  left->addWidget(group(QStringLiteral("Sorting hints"), {FShowHints, indented}));
  left->addWidget(group(QStringLiteral("Source Regions"),
                        {row(QStringLiteral("How should &regions be treated"), FRegionPosition), FSortInRegions}));
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(group(QStringLiteral("Normalize and Sort local var options"),
                         {row(QStringLiteral("Sort local &vars by"), FVarSortMode),
                          row(QStringLiteral("&Normalize var names"), FVarNormalizeMode), FAlignVars}));
  right->addWidget(group(QStringLiteral("Format unit uses clauses"),
                         {FGroupAndSortUses, FSingleLineUses, FWrapUses, FCustomWrap,
                          row(QStringLiteral("&Columns"), FUsesWrapWidth)}));
  right->addStretch(1);
  grid->addLayout(left, 1, 0);
  grid->addLayout(right, 1, 1);
  // Extra height goes to the row with the two columns, so the class group above keeps its natural
  // height.
  grid->setRowStretch(1, 1);
}

// The class object is built on the first call and lives until the program ends. Every call returns
// the same address, so callers may keep the pointer and must not delete it.
TOptionsFrameClass TKyxSortOptionsFrame::Class() {
  static const TOptionsFrameChildClassOf<TKyxSortOptionsFrame> instance(
      QStringLiteral("TKyxSortOptionsFrame"), QStringLiteral("Sorting"), QStringLiteral("Pascal"), QStringLiteral("Sorting"));
  return &instance;
}

// Passes the combo's own present state, so the call asks for no change in whether the combo is
// enabled.
void TKyxSortOptionsFrame::Initialize() { EnableWinControl(FRegionPosition, FRegionPosition->isEnabled()); }

// The source comes first and the target second. Each value arrives through the page's setter, and
// as each setter touches only its own controls, the order in which the properties are copied does
// not matter.
void TKyxSortOptionsFrame::LoadSettings() { CopyProperties(PascalSortingOptions, this, StandardPropFilter); }

void TKyxSortOptionsFrame::ApplySettings() {
  // The pointer is held in a local variable, so Lock and Unlock reach the same object.
  TPascalSortingOptions* options = PascalSortingOptions;
  options->Lock();
  try {
    // A failure while copying must still release the lock, hence the catch of everything, which
    // unlocks and passes the exception on. Properties copied before the failure stay changed, as
    // nothing is rolled back here.
    CopyProperties(this, options, StandardPropFilter);
  } catch (...) {
    options->Unlock();
    throw;
  }
  options->Unlock();
}

// Enables the detail boxes only while hints are shown. Their ticks are left alone, so switching
// the hints off and on again brings back the same choice. The module box stays disabled in both
// cases.
void TKyxSortOptionsFrame::HintsRule() {
  const bool shown = FShowHints->isChecked();
  for (QCheckBox* box : {FDesignerClass, FDirectiveClass, FRecords}) box->setEnabled(shown);
  FModuleHints->setEnabled(false);
}

// --- published properties ---------------------------------------------------------------------

std::vector<TSetMemberBox<TDetailsSortOption>> TKyxSortOptionsFrame::ImplBoxes() const {
  // The one place where these boxes are tied to set members; getter and setter both use it, so a
  // new box needs only an entry here. With the first and third box ticked the set is dsoAccessLast
  // and dsoGroupClassMembers.
  return {{FImplAccessLast, dsoAccessLast}, {FImplMsgHandlersLast, dsoMsgHandlersLast}, {FImplGroupClass, dsoGroupClassMembers}};
}
std::vector<TSetMemberBox<TDetailsSortOption>> TKyxSortOptionsFrame::IntfBoxes() const {
  // The same three members as in ImplBoxes, but on the interface boxes. The two sets are stored as
  // separate options, so a box placed in the wrong table would change the other option.
  return {{FIntfAccessLast, dsoAccessLast}, {FIntfMsgHandlersLast, dsoMsgHandlersLast}, {FIntfGroupClass, dsoGroupClassMembers}};
}
std::vector<TSetMemberBox<TKyxSortingHint>> TKyxSortOptionsFrame::HintBoxes() const {
  // Shown hints and the kinds of hint share one set, so the master switch is saved as a member
  // beside the details. A detail member can therefore be in the set while shShowHints is not.
  return {{FShowHints, shShowHints},
          {FDesignerClass, shDesignerClass},
          {FDirectiveClass, shDirectiveClass},
          {FRecords, shRecords},
          {FModuleHints, shModule}};
}

bool TKyxSortOptionsFrame::AlignVarsInColumns() const { return FAlignVars->isChecked(); }
void TKyxSortOptionsFrame::SetAlignVarsInColumns(bool Value) { FAlignVars->setChecked(Value); }
TMemberOrder TKyxSortOptionsFrame::ClassImplSortMode() const {
  return static_cast<TMemberOrder>(ComboOrdinal(FClassImplMode));
}
void TKyxSortOptionsFrame::SetClassImplSortMode(TMemberOrder Value) { SetComboOrdinal(FClassImplMode, int(Value)); }
TDetailsSortOptions TKyxSortOptionsFrame::ClassImplSortOptions() const {
  return SetFromBoxes<TDetailsSortOptions>(ImplBoxes());
}
void TKyxSortOptionsFrame::SetClassImplSortOptions(TDetailsSortOptions Value) { SetToBoxes(Value, ImplBoxes()); }
TMemberOrder TKyxSortOptionsFrame::ClassIntfSortMode() const {
  return static_cast<TMemberOrder>(ComboOrdinal(FClassIntfMode));
}
void TKyxSortOptionsFrame::SetClassIntfSortMode(TMemberOrder Value) { SetComboOrdinal(FClassIntfMode, int(Value)); }
TDetailsSortOptions TKyxSortOptionsFrame::ClassIntfSortOptions() const {
  return SetFromBoxes<TDetailsSortOptions>(IntfBoxes());
}
void TKyxSortOptionsFrame::SetClassIntfSortOptions(TDetailsSortOptions Value) { SetToBoxes(Value, IntfBoxes()); }
bool TKyxSortOptionsFrame::CustomUsesWrapWidth() const { return FCustomWrap->isChecked(); }
void TKyxSortOptionsFrame::SetCustomUsesWrapWidth(bool Value) { FCustomWrap->setChecked(Value); }
bool TKyxSortOptionsFrame::ForceSingleLineUses() const { return FSingleLineUses->isChecked(); }
// Ticks the button that shall be on instead of unticking the other: Qt does not let the checked
// button of an exclusive group be switched off by setChecked(false), so passing Value on to one
// button would have no effect for false.
void TKyxSortOptionsFrame::SetForceSingleLineUses(bool Value) { (Value ? FSingleLineUses : FWrapUses)->setChecked(true); }
bool TKyxSortOptionsFrame::GroupAndSortUsesClause() const { return FGroupAndSortUses->isChecked(); }
void TKyxSortOptionsFrame::SetGroupAndSortUsesClause(bool Value) { FGroupAndSortUses->setChecked(Value); }
TMemberOrder TKyxSortOptionsFrame::ModuleImplSortMode() const {
  return static_cast<TMemberOrder>(ComboOrdinal(FModuleImplMode));
}
void TKyxSortOptionsFrame::SetModuleImplSortMode(TMemberOrder Value) { SetComboOrdinal(FModuleImplMode, int(Value)); }
TMemberOrder TKyxSortOptionsFrame::ModuleIntfSortMode() const {
  return static_cast<TMemberOrder>(ComboOrdinal(FModuleIntfMode));
}
// The stored order can lie beyond the captions, such as ordinal 3, "Kind, Name", with only two
// entries here, which is why the value goes through SetComboOrdinal and not to the combo's index
// directly.
void TKyxSortOptionsFrame::SetModuleIntfSortMode(TMemberOrder Value) { SetComboOrdinal(FModuleIntfMode, int(Value)); }
TRegionSortPosition TKyxSortOptionsFrame::RegionPosition() const {
  return static_cast<TRegionSortPosition>(ComboOrdinal(FRegionPosition));
}
void TKyxSortOptionsFrame::SetRegionPosition(TRegionSortPosition Value) { SetComboOrdinal(FRegionPosition, int(Value)); }
TKyxSortingHints TKyxSortOptionsFrame::SortingHints() const { return SetFromBoxes<TKyxSortingHints>(HintBoxes()); }
void TKyxSortOptionsFrame::SetSortingHints(TKyxSortingHints Value) {
  SetToBoxes(Value, HintBoxes());
  // Needed although the toggled signal runs the same rule: Qt sends that signal only on a change,
  // and the enabling must be right after each load, even when "Show sorting hints" keeps its
  // state.
  HintsRule();
}
bool TKyxSortOptionsFrame::SortInRegions() const { return FSortInRegions->isChecked(); }
void TKyxSortOptionsFrame::SetSortInRegions(bool Value) { FSortInRegions->setChecked(Value); }

// Reads the text of the edit and not its value, so what is typed counts as it stands: " 100 "
// gives 100. Empty text or "12a" fails to convert and leaves ok false.
int TKyxSortOptionsFrame::UsesWrapWidth() const {
  bool ok = false;
  const int value = FUsesWrapWidth->text().trimmed().toInt(&ok);
  if (ok) return value;
  // Returning the options' own width makes ApplySettings write back the number already stored, so
  // unreadable text changes nothing. Without an options object the edit's minimum is used.
  return PascalSortingOptions ? PascalSortingOptions->UsesWrapWidth() : FUsesWrapWidth->MinValue();
}
void TKyxSortOptionsFrame::SetUsesWrapWidth(int Value) { FUsesWrapWidth->SetValue(Value); }
TLocalVarNormalizeMode TKyxSortOptionsFrame::VarNormalizeMode() const {
  return static_cast<TLocalVarNormalizeMode>(ComboOrdinal(FVarNormalizeMode));
}
void TKyxSortOptionsFrame::SetVarNormalizeMode(TLocalVarNormalizeMode Value) {
  SetComboOrdinal(FVarNormalizeMode, int(Value));
}
TLocalVarSortMode TKyxSortOptionsFrame::VarSortMode() const {
  return static_cast<TLocalVarSortMode>(ComboOrdinal(FVarSortMode));
}
void TKyxSortOptionsFrame::SetVarSortMode(TLocalVarSortMode Value) { SetComboOrdinal(FVarSortMode, int(Value)); }

}  // namespace kyx
