#include "IDEExplorer/Editors/Kyx.MethodEditor.Form.h"

#include "Controls/KindBtns.h"
#include "IDEExplorer/Editors/Kyx.MethodEditor.Frame.h"
#include "IDEExplorer/Editors/Kyx.Parameter.Frame.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QBoxLayout>
#include <QLayout>
#include <QToolButton>

namespace kyx {

namespace {

const QString SStateName = QStringLiteral("TMethodEditorForm");

}  // namespace

TMethodEditorForm::TMethodEditorForm(QWidget* AOwner) : TBaseEditorForm(AOwner), FPresetsBtn(new QToolButton(PnlBottom())) {
  setObjectName(QStringLiteral("MethodEditorForm"));
  setWindowTitle(QStringLiteral("Edit Method"));
  setProperty("HelpContext", 29);
  FPresetsBtn->setObjectName(QStringLiteral("PresetsBtn"));
  FPresetsBtn->setText(QStringLiteral("&Presets"));
  FPresetsBtn->setFixedWidth(81);
  // Left of OK: the bottom row is a stretch, OK and Cancel.
  if (auto* row = qobject_cast<QBoxLayout*>(PnlBottom()->layout())) row->insertWidget(row->indexOf(OKBtn()), FPresetsBtn);
  // Its click and its arrow both open the presets menu.
  MakeSplitButton(FPresetsBtn, GuardedSlot([this] { PresetsBtnClick(); }));
  resize(538, 623);
}

TMethodEditorForm::~TMethodEditorForm() = default;

TMethodInfoItem* TMethodEditorForm::Method() const { return dynamic_cast<TMethodInfoItem*>(CodeItem()); }

TMethodEditorFrame* TMethodEditorForm::MethodFrame() { return static_cast<TMethodEditorFrame*>(EditorFrame()); }

TBaseEditorFrame* TMethodEditorForm::CreateEditorFrame(QWidget* Parent) {
  auto* frame = TBaseFrame::Create<TMethodEditorFrame>(Parent);
  frame->ParamWizard()->OnShowWizardChange = [this](TObject*) { AdjustFormSize(); };
  return frame;
}

void TMethodEditorForm::PresetsBtnClick() { MethodFrame()->ExecutePreset(FPresetsBtn); }

void TMethodEditorForm::AdjustFormSize() {
  if (auto* frame = static_cast<TMethodEditorFrame*>(ExistingEditorFrame())) {
    // The parameters panel takes the height its group asks for (with or without the
    // wizard), and the page grows to hold it; on a low screen the parameter list gives up
    // height first, so that the dialog fits (the base form keeps it inside the screen).
    frame->PnlParameters()->setMinimumHeight(frame->ParamWizard()->minimumSizeHint().height());
    if (QLayout* layout = frame->layout()) layout->activate();
    frame->resize(frame->size().expandedTo(frame->sizeHint()));
  }
  TBaseEditorForm::AdjustFormSize();
}

void TMethodEditorForm::LoadSettings() {
  MethodFrame()->SetMethod(Method());
  LoadDocumentation();
  TBaseEditorForm::LoadSettings();
}

void TMethodEditorForm::LoadState() {
  TBaseEditorForm::LoadState();
  if (!FormStateStore().GetCustomFormState(this, SStateName)) SetCustomFormState(QString());
}

void TMethodEditorForm::SaveState() {
  TBaseEditorForm::SaveState();
  FormStateStore().SaveCustomFormState(this, SStateName);
}

QString TMethodEditorForm::CustomFormState() { return MethodFrame()->CustomFormState(); }

void TMethodEditorForm::SetCustomFormState(const QString& Value) { MethodFrame()->SetCustomFormState(Value); }

TMethodEditor::TMethodEditor(TEditable* Part) : TBaseEditor(Part) {
  TMethodInfoItem* method = PartAs<TMethodInfoItem>(Part);
  Instance()->SetCodeItem(method);
}

void InitializeMethodEditor() {
  if (EditorFactory) EditorFactory->RegisterEditors({EditorClassOf<TMethodEditor>()});
}

void FinalizeMethodEditor() {
  if (EditorFactory) EditorFactory->UnregisterEditors({EditorClassOf<TMethodEditor>()});
}

}  // namespace kyx
