/*
 * Presents the options that decide how far a rename spreads through the code, and moves them to
 * and from the global rename options. The constructor registers the enum types, creates the
 * controls and then lays them out. Loading and applying are one property copy each, in opposite
 * directions, so the published getters and setters are the link between the options and the
 * widgets. The combos stand for enum values by row position, which ties the order of their items
 * to the order of the enums.
 */
#include "IDEExplorer/Options/Kyx.RedivedErivivo.Options.Form.h"

#include "Controls/RichEditEx.h"
#include "Editing/JarnexEditors.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

// Makes the two enums behind the combo properties known to the property system. The once flag lets
// each new page call this freely, while the registration itself runs a single time per process.
void RegisterRedivedErivivoPageTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEnumType<TPascalMemberRenameScope>(&PascalMemberRenameScopeTypeInfo());
    RegisterEnumType<TParamRenameMode>(&ParamRenameModeTypeInfo());
  });
}

// The row number is cast straight to TPascalMemberRenameScope, so these texts must stay in the
// order of the enum. Inserting or moving a row changes the meaning of the rows after it. The
// method and the property combo share the list.
const QStringList& MemberRenameScopeItems() {
  static const QStringList items{QStringLiteral("Disabled"), QStringLiteral("Rename in Class"),
                                 QStringLiteral("Rename in Module")};
  return items;
}

}  // namespace

TKyxRedivedErivivoOptionsForm::TKyxRedivedErivivoOptionsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  // Runs before the controls exist, so the enum types are known by the time LoadSettings or
  // ApplySettings can copy properties of this page.
  RegisterRedivedErivivoPageTypes();
  FIncludeProlog =
      NewOptionCheck(this, "IncludeProlog", QStringLiteral("Include associated Comments and Attributes"));
  FMethodRenameScope = NewOptionCombo(this, "MethodRenameScope", MemberRenameScopeItems());
  FRenameClassInUnit = NewOptionCheck(this, "RenameClassInUnit",
                                      QStringLiteral("Rename &Class propagates to code in same module"));
  FRenameFieldInMethods = NewOptionCheck(this, "RenameFieldInMethods",
                                         QStringLiteral("Rename &Field propagates to all methods in same class"));
  FRenameFieldInPropAccess =
      NewOptionCheck(this, "RenameFieldInPropAccess",
                     QStringLiteral("Rename property &State Field propagates to property access methods"));
  // The order is again that of the enum, and it differs from the scope combos: "Disabled" is row 1
  // here but row 0 there.
  FParamRenameMode = NewOptionCombo(this, "ParamRenameMode",
                                    {QStringLiteral("Ask me"), QStringLiteral("Disabled"), QStringLiteral("Enabled")});
  FPlainText = NewOptionCheck(this, "PlainText", QStringLiteral("Include text in Strings, Comments and Directives."));
  FPropertyRenameScope = NewOptionCombo(this, "PropertyRenameScope", MemberRenameScopeItems());
  // Has to come last, because BuildLayout dereferences the combos and places the check boxes
  // created above.
  BuildLayout();
}

TKyxRedivedErivivoOptionsForm::~TKyxRedivedErivivoOptionsForm() = default;

void TKyxRedivedErivivoOptionsForm::BuildLayout() {
  auto* hint = new THintPanel(this);
  hint->setObjectName(QStringLiteral("HintPanel"));
  hint->SetCaption(QStringLiteral("RedivedErivivo silently replaces identifiers in code. These options define "
                                  "triggers and scope for the replace actions."));
  hint->setMinimumHeight(48);
  // The combos as wide as their longest rows, not as the page.
  for (QComboBox* combo : {FMethodRenameScope, FPropertyRenameScope, FParamRenameMode}) {
    // With this policy the width hint follows the minimum contents length set next, 24 characters
    // plus room for an icon, and not the item texts. The longest item, "Rename in Module", has 16
    // characters and fits.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(24);
    // Maximum makes the hinted width an upper limit, so the layout may shrink a combo but does not
    // stretch it; Fixed holds the height.
    combo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(hint);
  layout->addWidget(NewOptionGroup(
      this, QStringLiteral("RedivedErivivo triggers"),
      {NewCaptionedColumn(this, QStringLiteral("Default RedivedErivivo scope for Rename &Method"), FMethodRenameScope),
       NewCaptionedColumn(this, QStringLiteral("Default RedivedErivivo scope for Rename &Property"),
                          FPropertyRenameScope),
       FRenameClassInUnit, FRenameFieldInMethods, FRenameFieldInPropAccess,
       NewCaptionedColumn(this, QStringLiteral("Rename &Parameter propagates in method code"), FParamRenameMode)}));
  layout->addWidget(NewOptionGroup(this, QStringLiteral("Replace Options"), {FIncludeProlog, FPlainText}));
  layout->addStretch(1);
}

TOptionsFrameClass TKyxRedivedErivivoOptionsForm::Class() {
  // A function-local static is built on the first call and lives until the program ends, so the
  // returned pointer stays valid and is the same on later calls.
  static const TOptionsFrameChildClassOf<TKyxRedivedErivivoOptionsForm> instance(
      QStringLiteral("TKyxRedivedErivivoOptionsForm"), QStringLiteral("RedivedErivivo"), QStringLiteral("Pascal"),
      QStringLiteral("RedivedErivivo"));
  return &instance;
}

TKyxRedivedErivivoOptions* TKyxRedivedErivivoOptionsForm::Options() { return KyxRedivedErivivoOptions(); }

// The source is the first argument and the target the second; ApplySettings swaps them. Neither
// method names a value, so an option takes part by being a published property on both sides.
void TKyxRedivedErivivoOptionsForm::LoadSettings() { CopyProperties(Options(), this, StandardPropFilter); }

void TKyxRedivedErivivoOptionsForm::ApplySettings() { CopyProperties(this, Options(), StandardPropFilter); }

// --- published properties ---------------------------------------------------------------------

bool TKyxRedivedErivivoOptionsForm::IncludeProlog() const { return FIncludeProlog->isChecked(); }
// The accessors from here on work directly on the widgets. The page keeps no second copy of a
// value, so what the user sees is what ApplySettings copies.
void TKyxRedivedErivivoOptionsForm::SetIncludeProlog(bool Value) { FIncludeProlog->setChecked(Value); }
TPascalMemberRenameScope TKyxRedivedErivivoOptionsForm::MethodRenameScope() const {
  return static_cast<TPascalMemberRenameScope>(ComboOrdinal(FMethodRenameScope));
}
// The inverse of the getter: ordinal 2 selects row 2, "Rename in Module".
void TKyxRedivedErivivoOptionsForm::SetMethodRenameScope(TPascalMemberRenameScope Value) {
  SetComboOrdinal(FMethodRenameScope, int(Value));
}
bool TKyxRedivedErivivoOptionsForm::RenameClassInUnit() const { return FRenameClassInUnit->isChecked(); }
void TKyxRedivedErivivoOptionsForm::SetRenameClassInUnit(bool Value) { FRenameClassInUnit->setChecked(Value); }
bool TKyxRedivedErivivoOptionsForm::RenameFieldInMethods() const { return FRenameFieldInMethods->isChecked(); }
void TKyxRedivedErivivoOptionsForm::SetRenameFieldInMethods(bool Value) { FRenameFieldInMethods->setChecked(Value); }
bool TKyxRedivedErivivoOptionsForm::RenameFieldInPropAccess() const { return FRenameFieldInPropAccess->isChecked(); }
void TKyxRedivedErivivoOptionsForm::SetRenameFieldInPropAccess(bool Value) {
  FRenameFieldInPropAccess->setChecked(Value);
}
// Row 0, "Ask me", comes back as the mode with ordinal 0, row 2, "Enabled", as the one with
// ordinal 2.
TParamRenameMode TKyxRedivedErivivoOptionsForm::ParamRenameMode() const {
  return static_cast<TParamRenameMode>(ComboOrdinal(FParamRenameMode));
}
void TKyxRedivedErivivoOptionsForm::SetParamRenameMode(TParamRenameMode Value) {
  SetComboOrdinal(FParamRenameMode, int(Value));
}
bool TKyxRedivedErivivoOptionsForm::PlainText() const { return FPlainText->isChecked(); }
void TKyxRedivedErivivoOptionsForm::SetPlainText(bool Value) { FPlainText->setChecked(Value); }
// Uses the same item list as MethodRenameScope but its own combo, so methods and properties can
// have different scopes.
TPascalMemberRenameScope TKyxRedivedErivivoOptionsForm::PropertyRenameScope() const {
  return static_cast<TPascalMemberRenameScope>(ComboOrdinal(FPropertyRenameScope));
}
void TKyxRedivedErivivoOptionsForm::SetPropertyRenameScope(TPascalMemberRenameScope Value) {
  SetComboOrdinal(FPropertyRenameScope, int(Value));
}

}  // namespace kyx
