/*
 * Hosts the property page in the editor dialog and moves one property item between the two. On
 * loading, the frame gets the wizard before the property, because setting the property makes the
 * frame load itself at once and hand the wizard its data. On clearing, the property is taken from
 * the frame first and the wizard data after it. The editor class at the end binds the form to an
 * item, and it is the class registered with the editor factory.
 */
#include "IDEExplorer/Editors/Kyx.PropertyEditor.Form.h"

#include "Controls/KindBtns.h"
#include "Engine/MemberItems.h"
#include "IDEExplorer/Editors/CreationalWizardFrames.h"
#include "IDEExplorer/Editors/Kyx.PropertyEditor.Frame.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QBoxLayout>
#include <QToolButton>

namespace kyx {

TPropertyEditorForm::TPropertyEditorForm(QWidget* AOwner)
    : TBaseEditorForm(AOwner), FPresetsBtn(new QToolButton(PnlBottom())) {
  setObjectName(QStringLiteral("PropertyEditorForm"));
  setWindowTitle(QStringLiteral("Edit Property"));
  FPresetsBtn->setObjectName(QStringLiteral("PresetsBtn"));
  FPresetsBtn->setText(QStringLiteral("&Presets"));
  FPresetsBtn->setFixedWidth(81);
  // The button is placed directly before OK. With a panel layout that is not a QBoxLayout it stays
  // a plain child of the panel.
  if (auto* row = qobject_cast<QBoxLayout*>(PnlBottom()->layout())) row->insertWidget(row->indexOf(OKBtn()), FPresetsBtn);
  // Its click and its arrow both open the presets menu.
  MakeSplitButton(FPresetsBtn, GuardedSlot([this] { PresetsBtnClick(); }));
  resize(525, 557);
}

TPropertyEditorForm::~TPropertyEditorForm() = default;

TPropertyItem* TPropertyEditorForm::Prop() const { return dynamic_cast<TPropertyItem*>(CodeItem()); }

TPropertyEditorFrame* TPropertyEditorForm::Frame() { return static_cast<TPropertyEditorFrame*>(EditorFrame()); }

TBaseEditorFrame* TPropertyEditorForm::CreateEditorFrame(QWidget* Parent) {
  return TBaseFrame::Create<TPropertyEditorFrame>(Parent);
}

void TPropertyEditorForm::PresetsBtnClick() { Frame()->ExecutePreset(FPresetsBtn); }

void TPropertyEditorForm::LoadSettings() {
  Frame()->SetCreationalWizard(dynamic_cast<TCreationalWizardFrame*>(CreationalWizardFrame()));
  Frame()->SetProperty(Prop());
  LoadDocumentation();
  TBaseEditorForm::LoadSettings();
}

void TPropertyEditorForm::ClearSettings() {
  TBaseEditorForm::ClearSettings();
  Frame()->SetProperty(nullptr);
  if (auto* wizard = dynamic_cast<TCreationalWizardFrame*>(ExistingCreationalWizardFrame())) wizard->SetWizardData(nullptr);
}

void TPropertyEditorForm::LoadState() {
  TBaseEditorForm::LoadState();
  // If the store has no state for this form, the setter still runs once, with an empty string.
  if (!FormStateStore().GetCustomFormState(this, StateName())) SetCustomFormState(QString());
}

void TPropertyEditorForm::SaveState() {
  TBaseEditorForm::SaveState();
  FormStateStore().SaveCustomFormState(this, StateName());
}

TPropertyEditor::TPropertyEditor(TEditable* Part) : TBaseEditor(Part) {
  Instance()->SetCodeItem(PartAs<TPropertyItem>(Part));
}

uint16_t TPropertyEditor::EditorType() { return etPropertyItem; }

void InitializePropertyEditorForm() {
  // Without a factory there is nothing to register with, so the call does nothing.
  if (EditorFactory) EditorFactory->RegisterEditors({EditorClassOf<TPropertyEditor>()});
}

void FinalizePropertyEditorForm() {
  if (EditorFactory) EditorFactory->UnregisterEditors({EditorClassOf<TPropertyEditor>()});
}

}  // namespace kyx
