/*
 * Runs a modal dialog that edits the reserved-word formatting options and writes them back after
 * OK. The chosen style lives in one field; clicking a radio button changes that field, and the
 * buttons are then set from it, so the two agree. Values travel between the options object and the
 * dialog by property name, in both directions. An editor class opens the dialog for an options
 * object, and the start-up and shut-down functions add that class to the editor factory and remove
 * it.
 */
#include "IDEExplorer/Options/ResWordStyleFrm.h"

#include "Controls/KindBtns.h"
#include "World/AppExceptions.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>
#include <mutex>

namespace kyx {

TReservedWordStyleForm::TReservedWordStyleForm(QWidget* AOwner)
    : TWizardDialog(AOwner),
      FStyleGroup(new QGroupBox(QStringLiteral("Reserved Word Style"), this)),
      FSample(new QLineEdit(this)),
      FDontAskMeAgain(new QCheckBox(QStringLiteral("&Don't ask me again"), this)) {
  static std::once_flag once;
  // Runs once per process however many dialogs are made, and before Execute copies any property,
  // since the copy needs a constructed form.
  std::call_once(once, [] { RegisterEnumType<TReservedWordStyle>(&ReservedWordStyleInfo()); });
  setWindowTitle(QStringLiteral("Format Reserved Words"));
  setObjectName(QStringLiteral("ReservedWordStyleForm"));
  const struct {
    TReservedWordStyle Style;
    const char* Name;
    const char* Caption;
  } radios[] = {{rwsLower, "rbLower", "&Lower case"},
                {rwsUpper, "rbUpper", "&Upper case"},
                {rwsFirstCapital, "rbFirstCapital", "&First letter upper case"}};
  auto* groupLayout = new QVBoxLayout(FStyleGroup);
  for (const auto& r : radios) {
    auto* radio = new QRadioButton(QString::fromUtf8(r.Caption), FStyleGroup);
    radio->setObjectName(QString::fromLatin1(r.Name));
    // Choosing a radio sets the style; the radios then show the field.
    connect(radio, &QRadioButton::clicked, this, [this, style = r.Style] { SetReservedWordStyle(style); });
    groupLayout->addWidget(radio);
    // The enum value is the index, so the three styles must stay within the three slots of the
    // array.
    FStyleRadios[r.Style] = radio;
  }
  FStyleGroup->installEventFilter(this);
  FSample->setObjectName(QStringLiteral("SampleEdit"));
  FSample->setReadOnly(true);
  FSample->setText(QString::fromLatin1(SampleText));
  FDontAskMeAgain->setObjectName(QStringLiteral("DontAskMeAgain"));
  OKBtn()->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FStyleGroup);
  layout->addWidget(FSample);
  layout->addWidget(FDontAskMeAgain);
  AddButtonRow(layout);
  UpdateRadios();
  RestorePlacement(320, 220);
}

TReservedWordStyleForm::~TReservedWordStyleForm() = default;

bool TReservedWordStyleForm::Execute(TResWordFmtOptions& Options) {
  std::unique_ptr<TReservedWordStyleForm> form(TBaseForm::Create<TReservedWordStyleForm>());
  CopyProperties(&Options, form.get(), StandardPropFilter);
  if (form->exec() != mrOk) return false;
  // Reached on OK alone; any other result leaves Options as the caller passed it.
  CopyProperties(form.get(), &Options, StandardPropFilter);
  return true;
}

bool TReservedWordStyleForm::DontAskMeAgain() const { return FDontAskMeAgain->isChecked(); }
void TReservedWordStyleForm::SetDontAskMeAgain(bool Value) { FDontAskMeAgain->setChecked(Value); }

void TReservedWordStyleForm::SetReservedWordStyle(TReservedWordStyle Value) {
  FReservedWordStyle = Value;
  UpdateRadios();
}

// setChecked does not emit clicked, so this cannot lead back into SetReservedWordStyle. Going from
// rwsLower to rwsUpper, the first pass cannot uncheck the lower-case button, because Qt keeps one
// button of an exclusive group checked; the second pass checks upper case and thereby clears lower
// case.
void TReservedWordStyleForm::UpdateRadios() {
  for (int style = rwsLower; style <= rwsFirstCapital; ++style)
    FStyleRadios[style]->setChecked(style == FReservedWordStyle);
}

void TReservedWordStyleForm::StyleGroupClick() {
  FSample->setText(TFormatReservedWordsWizard::FormatReservedWords(FSample->text(), FReservedWordStyle));
}

bool TReservedWordStyleForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FStyleGroup && Event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
    GuardedCall([this] { StyleGroupClick(); });
  return TWizardDialog::eventFilter(Watched, Event);
}

// The cast gives null when Part is no TResWordFmtOptions; Execute then returns false without
// opening a dialog.
TResWordOptionsEditor::TResWordOptionsEditor(TEditable* Part)
    : TKvEditor(Part), FInstance(dynamic_cast<TResWordFmtOptions*>(Part)) {}

bool TResWordOptionsEditor::Execute() { return FInstance && TReservedWordStyleForm::Execute(*FInstance); }

void InitializeResWordStyleFrm() {
  if (EditorFactory) EditorFactory->RegisterEditor(EditorClassOf<TResWordOptionsEditor>());
}

void FinalizeResWordStyleFrm() {
  if (EditorFactory) EditorFactory->UnregisterEditor(EditorClassOf<TResWordOptionsEditor>());
}

}  // namespace kyx
