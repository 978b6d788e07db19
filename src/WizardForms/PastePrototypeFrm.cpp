/*
 * Lets the user edit the settings for pasting prototypes: a visibility, or none, and four options.
 * The registered editor casts its part to the settings type and passes it to the form's static
 * Execute, which loads the settings into the controls, runs the dialog and writes them back on OK.
 * The visibility combo keeps one extra row ahead of the real entries and shifts its indexes by
 * one, so the picker that works through the items interface counts real entries from 0. Two of the
 * check boxes are tied together by signal handlers, which also act while settings are being
 * loaded.
 */
#include "WizardForms/PastePrototypeFrm.h"

#include "Editing/ModuleEditors.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/RtlExceptions.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

namespace {

const QString UnchangedCaption = QStringLiteral("<unchanged>");

QCheckBox* NewCheck(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* box = new QCheckBox(Caption, Parent);
  box->setObjectName(QString::fromLatin1(Name));
  return box;
}

}  // namespace

// --- the visibility combo ----------------------------------------------------------------------

TUnchangedVisibilityCombo::TUnchangedVisibilityCombo(QWidget* Parent) : QComboBox(Parent) {
  // This row is the reason for the shift by one: SetItemIndex(2) selects row 3, and GetItemIndex
  // turns row 3 back into 2.
  addItem(UnchangedCaption, -1);
}

TPickerItems TUnchangedVisibilityCombo::GetItems() const {
  TPickerItems items;
  // Starts at row 1 so that the extra row isn't reported as an item; otherwise passing the result
  // back to SetItems would add it twice.
  for (int i = 1; i < count(); ++i) items.append({itemText(i), itemData(i).toInt()});
  return items;
}

void TUnchangedVisibilityCombo::SetItems(const TPickerItems& Items) {
  clear();
  addItem(UnchangedCaption, -1);
  for (const TPickerItem& item : Items) addItem(item.Text, item.Value);
  // Leaves no row selected, not even the first one, and GetItemIndex then gives -2. Whoever
  // refills the list has to select a row afterwards.
  setCurrentIndex(-1);
}

// --- the dialog --------------------------------------------------------------------------------

TKyxPastePrototypeForm::TKyxPastePrototypeForm(QWidget* AOwner) : TWizardDialog(AOwner) {
  setWindowTitle(QStringLiteral("Paste Prototype"));
  FVisibilityCombo = new TUnchangedVisibilityCombo(this);
  FVisibilityCombo->setObjectName(QStringLiteral("VisibilityCombo"));
  FVisibilityPicker = new TVisibilityEnhancer(FVisibilityCombo);
  FClearBody = NewCheck(this, "ClearBody", QStringLiteral("&Clear method implementation"));
  FCallInherited = NewCheck(this, "CallInherited", QStringLiteral("&Add inherited / base call"));
  FOverrideVirtuals = NewCheck(this, "OverrideVirtuals", QStringLiteral("&Make virtual methods override"));
  FOverrideProperties = NewCheck(this, "OverrideProperties", QStringLiteral("Make &properties override"));
  // A base call needs a cleared body.
  connect(FClearBody, &QCheckBox::toggled, this, [this](bool Checked) {
    if (!Checked) FCallInherited->setChecked(false);
  });
  // The two handlers can't trigger each other endlessly: this one acts on ticking only, the other
  // on unticking only.
  connect(FCallInherited, &QCheckBox::toggled, this, [this](bool Checked) {
    if (Checked) FClearBody->setChecked(true);
  });

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("&Visibility"), FVisibilityCombo);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  for (QCheckBox* box : {FClearBody, FCallInherited, FOverrideVirtuals, FOverrideProperties}) layout->addWidget(box);
  layout->addStretch(1);
  AddButtonRow(layout);
  RestorePlacement(320, 220);
}

TKyxPastePrototypeForm::~TKyxPastePrototypeForm() = default;

bool TKyxPastePrototypeForm::Execute(TPastePrototypeSettings& Settings) {
  std::unique_ptr<TKyxPastePrototypeForm> form(TBaseForm::Create<TKyxPastePrototypeForm>());
  form->LoadSettings(Settings);
  if (form->exec() != mrOk) return false;
  form->StoreSettings(Settings);
  return true;
}

void TKyxPastePrototypeForm::LoadSettings(const TPastePrototypeSettings& Settings) {
  FVisibilityPicker->SetLanguage(TSourceLanguage::Instance(Settings.Language()));
  // Comes after the language is set, because any refill of the combo through SetItems drops the
  // selection. Index -1 becomes row 0.
  FVisibilityCombo->SetItemIndex(-1);
  const TPastePrototypeOptions options = Settings.Options();
  // The toggle handlers run during these calls. On a new form, settings with ppoCallInherited but
  // without ppoClearBody first leave the clear box unticked, then the next line ticks both, and OK
  // would store both options.
  FClearBody->setChecked(options.Contains(ppoClearBody));
  FCallInherited->setChecked(options.Contains(ppoCallInherited));
  FOverrideVirtuals->setChecked(options.Contains(ppoOverrideVirtuals));
  FOverrideProperties->setChecked(options.Contains(ppoOverrideProperties));
}

void TKyxPastePrototypeForm::StoreSettings(TPastePrototypeSettings& Settings) const {
  // The options are gathered from scratch rather than merged, so the set handed over holds just
  // the flags decided here.
  TPastePrototypeOptions options;
  // Any negative index means that no real visibility is chosen; the first real entry has index 0
  // and already forces its visibility.
  const bool force = FVisibilityPicker->ItemIndex() >= 0;
  if (force) options.Include(ppoForceVisibility);
  if (FClearBody->isChecked()) options.Include(ppoClearBody);
  if (FCallInherited->isChecked()) options.Include(ppoCallInherited);
  if (FOverrideVirtuals->isChecked()) options.Include(ppoOverrideVirtuals);
  if (FOverrideProperties->isChecked()) options.Include(ppoOverrideProperties);
  Settings.SetOptions(options);
  Settings.SetVisibility(force ? FVisibilityPicker->Visibility() : scDefault);
}

// --- the editor --------------------------------------------------------------------------------

namespace {

TPastePrototypeSettings* SettingsOf(TEditable* Part) {
  auto* settings = dynamic_cast<TPastePrototypeSettings*>(Part);
  // A null part ends here as well, since dynamic_cast of null yields null.
  if (!settings) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return settings;
}

}  // namespace

// The cast runs in the initialiser list, so a part of another type stops the construction and
// FSettings is never null in a finished editor. The settings must outlive the editor, which keeps
// a plain pointer to them.
TPastePrototypeEditor::TPastePrototypeEditor(TEditable* Part) : TKvEditor(Part), FSettings(SettingsOf(Part)) {}

uint16_t TPastePrototypeEditor::EditorType() { return etPastePrototypeSettings; }

bool TPastePrototypeEditor::Execute() { return TKyxPastePrototypeForm::Execute(*FSettings); }

void InitializePastePrototypeForm() {
  // Without a factory the registration is skipped, and the shutdown function makes the same test.
  if (EditorFactory) EditorFactory->RegisterEditor(EditorClassOf<TPastePrototypeEditor>());
}

void FinalizePastePrototypeForm() {
  if (EditorFactory) EditorFactory->UnregisterEditor(EditorClassOf<TPastePrototypeEditor>());
}

}  // namespace kyx
