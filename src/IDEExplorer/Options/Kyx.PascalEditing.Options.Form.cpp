/*
 * Extends the shared editing page with the controls that exist for Pascal alone. The base
 * constructor runs first and provides the column and the button row into which this constructor
 * puts its additions. There is no loading or applying here; the accessors at the end just
 * translate between the controls and the values of the published properties.
 */
#include "IDEExplorer/Options/Kyx.PascalEditing.Options.Form.h"

#include "IDEExplorer/Options/KnownModulesFrm.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "World/AppExceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kyx {

namespace {

// Supplies the class name, the parent page and the creation of the Pascal page; everything else
// comes from the shared class reference of the editing pages.
class TPascalEditingOptionsClass : public TEditingOptionsClassRef {
public:
  QString ClassName() const override { return QStringLiteral("TKyxPascalEditingOptionsForm"); }
  QString OptionsParent() const override { return QStringLiteral("Pascal"); }
  TOptionsFrame* Create(QWidget* AOwner) const override {
    return TBaseFrame::Create<TKyxPascalEditingOptionsForm>(AOwner);
  }
};

}  // namespace

TKyxPascalEditingOptionsForm::TKyxPascalEditingOptionsForm(QWidget* AParent) : TKyxEditingOptionsForm(AParent) {
  // The item order is the enum order, since the accessors convert between index and value by a
  // plain cast. New items must be added in both places alike.
  FAccessMethodDelMode = NewOptionCombo(this, "AccessMethodDelMode",
                                        {QStringLiteral("Ask me"), QStringLiteral("Leave (do not Delete)"),
                                         QStringLiteral("Delete")});
  FAutoCompleteUsedUnits = NewOptionCheck(this, "AutoCompleteUsedUnits", QStringLiteral("Auto Complete &Used Units"));
  FPasteClassInsertsType =
      NewOptionCheck(this, "PasteClassInsertsType", QStringLiteral("Insert \"type\" keyword when pasting class"));
  FKnownModulesBtn = new QPushButton(QStringLiteral("Edit modules..."), this);
  FKnownModulesBtn->setObjectName(QStringLiteral("KnownModulesBtn"));
  connect(FKnownModulesBtn, &QPushButton::clicked, this, GuardedSlot([] { TKyxKnownModulesForm::Execute(); }));

  ExtraColumn()->addWidget(NewOptionGroup(
      this, QStringLiteral("Pascal"),
      {NewCaptionedColumn(this,
                          QStringLiteral("What should be done with &property access methods that are no longer needed."),
                          FAccessMethodDelMode),
       FAutoCompleteUsedUnits, FPasteClassInsertsType}));
  // Inserts before the last item of the row: with three items the index is 2, and the former last
  // item stays last. For an empty row the index would be -1, which Qt treats as appending.
  ButtonRow()->insertWidget(ButtonRow()->count() - 1, FKnownModulesBtn);
}

TKyxPascalEditingOptionsForm::~TKyxPascalEditingOptionsForm() = default;

TOptionsFrameClass TKyxPascalEditingOptionsForm::Class() {
  static const TPascalEditingOptionsClass instance;
  return &instance;
}

TAccessMethodDelMode TKyxPascalEditingOptionsForm::AccessMethodDelMode() const {
  // Qt reports index -1 when nothing is selected; the bounds turn that into 0, the "Ask me" item,
  // so the cast yields no value below the first mode or above dmDelete.
  return static_cast<TAccessMethodDelMode>(qBound(0, FAccessMethodDelMode->currentIndex(), int(dmDelete)));
}
void TKyxPascalEditingOptionsForm::SetAccessMethodDelMode(TAccessMethodDelMode Value) {
  FAccessMethodDelMode->setCurrentIndex(int(Value));
}
bool TKyxPascalEditingOptionsForm::AutoCompleteUsedUnits() const { return FAutoCompleteUsedUnits->isChecked(); }
void TKyxPascalEditingOptionsForm::SetAutoCompleteUsedUnits(bool Value) { FAutoCompleteUsedUnits->setChecked(Value); }
bool TKyxPascalEditingOptionsForm::PasteClassInsertsType() const { return FPasteClassInsertsType->isChecked(); }
void TKyxPascalEditingOptionsForm::SetPasteClassInsertsType(bool Value) { FPasteClassInsertsType->setChecked(Value); }

}  // namespace kyx
