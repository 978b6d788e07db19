/*
 * Lets the user edit a language's type presets as plain text, one per line. Execute fills the memo
 * from the caller's list, runs the dialog and copies the lines back on OK only. On the way, done
 * has the preset store check the lines and puts the result into the memo, so Execute reads the
 * checked text. A change of the memo's text updates the count label.
 */
#include "IDEExplorer/Options/KvTypePresetsFrm.h"

#include "Controls/KindBtns.h"
#include "Engine/TypePresets.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Dialogs.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

TKvTypePresetsForm::TKvTypePresetsForm(QWidget* AOwner) : TFormEx(AOwner) {
  setWindowTitle(QStringLiteral("Types Presets"));
  FLanguageLabel = new QLabel(this);
  FLanguageLabel->setObjectName(QStringLiteral("LanguageLabel"));
  FCountLabel = new QLabel(this);
  FCountLabel->setObjectName(QStringLiteral("CountLabel"));
  FMemo = new QPlainTextEdit(this);
  FMemo->setObjectName(QStringLiteral("Memo"));
  FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  FOKBtn = new TKindButton(this);
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->SetKind(bkOK);
  FCancelBtn = new TKindButton(this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  FCancelBtn->SetKind(bkCancel);
  FDefaultsBtn = new QPushButton(QStringLiteral("Defaults"), this);
  FDefaultsBtn->setObjectName(QStringLiteral("DefaultsBtn"));
  FDefaultsBtn->setAutoDefault(false);
  connect(FMemo, &QPlainTextEdit::textChanged, this, [this] { UpdateCount(); });
  connect(FDefaultsBtn, &QPushButton::clicked, this, GuardedSlot([this] { LoadDefaults(); }));

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(FOKBtn);
  buttons->addWidget(FCancelBtn);
  buttons->addSpacing(12);
  buttons->addWidget(FDefaultsBtn);
  buttons->addStretch(1);
  auto* left = new QVBoxLayout;
  left->addWidget(FLanguageLabel);
  left->addWidget(FMemo, 1);
  left->addWidget(FCountLabel);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);

  // Starting value; Execute replaces it with the caller's language before the dialog is shown.
  SetLanguage(lanPascal);
  UpdateCount();
  if (!FormStateStore().GetFormState(this)) resize(320, 380);
}

TKvTypePresetsForm::~TKvTypePresetsForm() = default;

bool TKvTypePresetsForm::Execute(TStrings& Presets, TSourceLanguageKind Language) {
  std::unique_ptr<TKvTypePresetsForm> form(TBaseForm::Create<TKvTypePresetsForm>());
  form->SetLines(Presets);
  form->SetLanguage(Language);
  // Needed for an empty list, where setting the text need not raise textChanged.
  form->UpdateCount();
  if (form->exec() != mrOk) return false;
  // The lines are collected first, so the caller's list is cleared only once its new content is at
  // hand.
  TStringList lines;
  form->GetLines(lines);
  Presets.BeginUpdate();
  try {
    Presets.Clear();
    Presets.AddStrings(lines);
  } catch (...) {
    // The update must be closed on this path too, or the caller's list would stay in its update
    // state.
    Presets.EndUpdate();
    throw;
  }
  Presets.EndUpdate();
  return true;
}

// FLanguage keeps the value as given, even an undefined one, and goes to the preset store like
// that; just the label shows the resolved language.
void TKvTypePresetsForm::SetLanguage(TSourceLanguageKind Value) {
  FLanguage = Value;
  FLanguageLabel->setText(QStringLiteral("Language: %1").arg(SourceLanguageName(ResolveUndefinedLanguage(Value))));
}

void TKvTypePresetsForm::GetLines(TStrings& Strings) const { Strings.SetText(FMemo->toPlainText()); }

void TKvTypePresetsForm::SetLines(const TStrings& Strings) { FMemo->setPlainText(Strings.Text()); }

void TKvTypePresetsForm::UpdateCount() {
  const QTextDocument* document = FMemo->document();
  int count = document->blockCount();
  // A text document has at least one block, so an empty memo counts 1 - 1 = 0. "A", "B" and a
  // final line break make three blocks and count as 2. Blank lines further up are counted.
  if (document->lastBlock().text().isEmpty()) --count;
  FCountLabel->setText(QStringLiteral("%1 types").arg(count));
}

// Replaces the whole memo text, but the caller's list is untouched until OK. Does nothing without
// a preset store.
void TKvTypePresetsForm::LoadDefaults() {
  if (!TypePresetStore) return;
  TStringList defaults;
  TypePresetStore->GetDefaultPresets(FLanguage, defaults);
  SetLines(defaults);
  UpdateCount();
}

void TKvTypePresetsForm::done(int Result) {
  // Cancel skips the check, so unfinished text cannot keep the dialog from closing.
  if (Result == mrOk && TypePresetStore) {
    TStringList lines;
    GetLines(lines);
    // Must run before TFormEx::done: if the check throws, that call is not reached and the dialog
    // is not closed.
    TypePresetStore->CheckPresets(lines, FLanguage);
    SetLines(lines);
  }
  FormStateStore().SaveFormState(this);
  TFormEx::done(Result);
}

}  // namespace kyx
