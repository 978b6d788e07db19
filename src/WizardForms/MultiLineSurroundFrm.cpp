/*
 * Asks for the two surround texts and the convert option, and returns them as multi-line surround
 * data. Start-up installs a lambda in the editing hooks that leads to the static Execute, which
 * builds a form, runs it and, on OK, copies the fields to the caller's data before committing the
 * histories. Each text combo is paired with a history object, and the two are filled together
 * while the form is being constructed.
 */
#include "WizardForms/MultiLineSurroundFrm.h"

#include "Controls/HistoryCombos.h"
#include "Editing/EditingHooks.h"
#include "Engine/Surrounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

namespace {

QComboBox* NewTextCombo(QWidget* Parent, const char* Name) {
  auto* combo = new QComboBox(Parent);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->setEditable(true);
  // Without NoInsert, Qt would add typed text to the list on Enter; here the entries are left to
  // the history object.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumWidth(320);
  return combo;
}

QLabel* BuddyLabel(const QString& Caption, QWidget* Buddy, QWidget* Parent) {
  auto* label = new QLabel(Caption, Parent);
  label->setBuddy(Buddy);
  return label;
}

}  // namespace

TKvMultiLineSurroundTemplateForm::TKvMultiLineSurroundTemplateForm(QWidget* AOwner) : TWizardDialog(AOwner) {
  setWindowTitle(QStringLiteral("Multi line surround wizard"));
  FPrefixCombo = NewTextCombo(this, "PrefixCombo");
  FSuffixCombo = NewTextCombo(this, "SuffixCombo");
  FConvertBox = new QCheckBox(QStringLiteral("&Convert existing lines to string"), this);
  FConvertBox->setObjectName(QStringLiteral("ConvertBox"));
  FPrefixHistory = new TComboHistory(this, FPrefixCombo);
  FPrefixHistory->SetHistoryKey(QStringLiteral("MultiLinePrefix"));
  FSuffixHistory = new TComboHistory(this, FSuffixCombo);
  FSuffixHistory->SetHistoryKey(QStringLiteral("MultiLineSuffix"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuddyLabel(QStringLiteral("Text to insert &before each line"), FPrefixCombo, this));
  layout->addWidget(FPrefixCombo);
  layout->addWidget(BuddyLabel(QStringLiteral("Text to insert &after each line"), FSuffixCombo, this));
  layout->addWidget(FSuffixCombo);
  layout->addWidget(FConvertBox);
  layout->addStretch(1);
  AddButtonRow(layout);
  RestorePlacement(400, 190);
  // Has to come after the combos, the history objects and their keys are set up, because loading
  // uses all of them.
  LoadHistories();
}

TKvMultiLineSurroundTemplateForm::~TKvMultiLineSurroundTemplateForm() = default;

bool TKvMultiLineSurroundTemplateForm::Execute(TSurroundTemplateData& Data) {
  // The form lives for this one call; the unique_ptr frees it on OK, on Cancel and when an
  // exception passes through.
  std::unique_ptr<TKvMultiLineSurroundTemplateForm> form(TBaseForm::Create<TKvMultiLineSurroundTemplateForm>());
  if (form->exec() != mrOk) return false;
  form->StoreData(Data);
  form->CommitHistories();
  return true;
}

void TKvMultiLineSurroundTemplateForm::LoadHistories() {
  for (auto [history, combo] : {std::pair{FPrefixHistory, FPrefixCombo}, std::pair{FSuffixHistory, FSuffixCombo}}) {
    history->LoadHistory();
    // An empty history gives -1, so the combo starts with no entry chosen.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
  }
}

void TKvMultiLineSurroundTemplateForm::StoreData(TSurroundTemplateData& Data) const {
  Data.Prefix = FPrefixCombo->currentText();
  Data.Postfix = FSuffixCombo->currentText();
  Data.Style = stsMultiLine;
  Data.CorrectQuotes = FConvertBox->isChecked();
}

void TKvMultiLineSurroundTemplateForm::CommitHistories() {
  FPrefixHistory->CommitText();
  FSuffixHistory->CommitText();
}

void InitializeMultiLineSurroundForm() {
  EditingHooks().MultiLineSurroundDialog = [](TSurroundTemplateData& Data) {
    return TKvMultiLineSurroundTemplateForm::Execute(Data);
  };
}

void FinalizeMultiLineSurroundForm() {
  // A newly constructed TEditingHooks supplies the default value, so the lambda no longer answers
  // after this.
  EditingHooks().MultiLineSurroundDialog = TEditingHooks().MultiLineSurroundDialog;
}

}  // namespace kyx
