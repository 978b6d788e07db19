/*
 * Fills a modal dialog from one code snippet and writes the edits back only after OK.
 * TCodeSnippetEditor checks its part and hands the snippet to the form's Execute, which loads it,
 * runs the dialog and stores the result. Meanwhile the form keeps a pointer to the snippet, and
 * the state of the controls follows from that snippet together with the override box. CheckClose
 * compares the box with the still unchanged snippet, so storing has to come after the dialog has
 * closed.
 */
#include "WizardForms/CodeSnippetFrm.h"

#include "Controls/KindBtns.h"
#include "Controls/RichEditEx.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/Kyx.Messaging.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

namespace {

const QString SEmptyCode = QStringLiteral("Empty code fragment defined. Accept anyway?");
const QString SBlankIndent =
    QStringLiteral("Use TABs to indent code. TABs are auto expanded when applying the snippet.\rAccept anyway?");
const QString SRestoreOnRestart = QStringLiteral("Modified predefined code is restored only after restarting.");

// A warning with OK and Cancel on the message bus; whether it was answered OK.
bool WarnOKCancel(TObject* Sender, const QString& Text) {
  TQuestion question;
  question.DlgType = mtWarning;
  question.Buttons = TMsgDlgButtons{mbOK, mbCancel};
  return TQuestionDialogMessage::Execute(Sender, Text, question).ModalResult == mrOk;
}

// Whether any line, after its leading tabs, starts with a blank.
bool HasBlankIndentation(const QString& Code) {
  for (const QString& line : Code.split(u'\n')) {
    qsizetype i = 0;
    while (i < line.size() && line[i] == u'\t') ++i;
    if (i < line.size() && line[i] == u' ') return true;
  }
  return false;
}

// Visible means a code unit above 32, so blanks, tabs and line breaks alone, or no text, give
// false.
bool HasVisibleChar(const QString& Code) {
  for (QChar c : Code)
    if (c.unicode() > 32) return true;
  return false;
}

}  // namespace

TKvCodeSnippetForm::TKvCodeSnippetForm(QWidget* AOwner) : TWizardDialog(AOwner) {
  setWindowTitle(QStringLiteral("Edit Code Snippet"));
  FTypeEdit = new QLineEdit(this);
  FTypeEdit->setObjectName(QStringLiteral("TypeEdit"));
  FTypeEdit->setReadOnly(true);
  FNameEdit = new QLineEdit(this);
  FNameEdit->setObjectName(QStringLiteral("NameEdit"));
  FOverrideBox = new QCheckBox(QStringLiteral("Override predefined snippet"), this);
  FOverrideBox->setObjectName(QStringLiteral("OverrideBox"));
  FCodeMemo = new QPlainTextEdit(this);
  FCodeMemo->setObjectName(QStringLiteral("CodeMemo"));
  FCodeMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Twelve dialog units: three average character widths.
  FCodeMemo->setTabStopDistance(3 * QFontMetrics(FCodeMemo->font()).averageCharWidth());
  FMacroLabel = new QLabel(QStringLiteral("Insert available macro: "), this);
  FMacroLabel->setToolTip(QStringLiteral("Click to insert macro tags"));
  FMacroMenu = new QMenu(this);
  FMacroMenu->setObjectName(QStringLiteral("MacroMenu"));
  FMacroButton = new QToolButton(this);
  FMacroButton->setObjectName(QStringLiteral("MacroButton"));
  FMacroButton->setText(QStringLiteral("<! !>"));
  FMacroButton->setToolTip(QStringLiteral("Available Macros"));
  FMacroButton->setMenu(FMacroMenu);
  FMacroButton->setPopupMode(QToolButton::InstantPopup);
  FHintPanel = new THintPanel(this);
  FHintPanel->setObjectName(QStringLiteral("HintPanel"));
  FHintPanel->SetCaption(QStringLiteral("Use TABs to indent code. Tabs are expanded where required."));
  // Ticking the box changes what may be edited, so the controls are set again at each toggle,
  // before anything is stored in the snippet.
  connect(FOverrideBox, &QCheckBox::toggled, this, GuardedSlot([this](bool) { UpdateControls(); }));

  auto* typeLabel = new QLabel(QStringLiteral("Snippet type"), this);
  typeLabel->setBuddy(FTypeEdit);
  auto* nameLabel = new QLabel(QStringLiteral("&Name"), this);
  nameLabel->setBuddy(FNameEdit);
  auto* codeLabel = new QLabel(QStringLiteral("&Code"), this);
  codeLabel->setBuddy(FCodeMemo);
  auto* fields = new QGridLayout;
  fields->addWidget(typeLabel, 0, 0);
  fields->addWidget(FTypeEdit, 0, 1);
  fields->addWidget(nameLabel, 1, 0);
  fields->addWidget(FNameEdit, 1, 1);
  fields->addWidget(FOverrideBox, 2, 1);
  auto* codeRow = new QHBoxLayout;
  codeRow->addWidget(codeLabel);
  codeRow->addStretch(1);
  codeRow->addWidget(FMacroLabel);
  codeRow->addWidget(FMacroButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(codeRow);
  layout->addWidget(FCodeMemo, 1);
  layout->addWidget(FHintPanel);
  AddButtonRow(layout);
  setMinimumSize(420, 320);
  RestorePlacement(480, 360);
}

TKvCodeSnippetForm::~TKvCodeSnippetForm() = default;

// Snippet is touched only after OK; on any other result it keeps its name, code and override flag.
// The form belongs to this call and is deleted on every way out.
bool TKvCodeSnippetForm::Execute(TCodeSnippet& Snippet) {
  std::unique_ptr<TKvCodeSnippetForm> form(TBaseForm::Create<TKvCodeSnippetForm>());
  form->LoadSnippet(Snippet);
  if (form->exec() != mrOk) return false;
  form->StoreSnippet(Snippet);
  return true;
}

// Keeps a pointer to Snippet, which must therefore stay alive while the form uses it. The pointer
// is set first because DialogState and UpdateControls read it.
void TKvCodeSnippetForm::LoadSnippet(TCodeSnippet& Snippet) {
  FSnippet = &Snippet;
  FTypeEdit->setText(Snippet.TypeName());
  FNameEdit->setText(Snippet.Name());
  {
    // Without the block the toggle would run UpdateControls in the middle of loading; it runs once
    // at the end instead, also when the box doesn't change.
    const QSignalBlocker block(FOverrideBox);
    FOverrideBox->setChecked(Snippet.IsOverride());
  }
  QString code = Snippet.Code();
  code.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  FCodeMemo->setPlainText(code);
  // The macro names come as one comma-separated text; "A,,B" gives the two entries A and B.
  BuildMacroMenu(Snippet.Macros().split(u',', Qt::SkipEmptyParts));
  UpdateControls();
}

void TKvCodeSnippetForm::StoreSnippet(TCodeSnippet& Snippet) const {
  Snippet.SetName(FNameEdit->text().trimmed());
  Snippet.SetCode(CodeText());
  Snippet.SetIsOverride(FOverrideBox->isChecked());
}

// The reverse of the line break change in LoadSnippet: "a\nb" in the memo becomes "a\r\nb" for the
// snippet.
QString TKvCodeSnippetForm::CodeText() const {
  QString code = FCodeMemo->toPlainText();
  code.replace(u'\n', QStringLiteral("\r\n"));
  return code;
}

// For a snippet that isn't custom the box decides, not the stored flag, so the answer is the state
// the user is about to accept. Without a snippet the dialog acts as for a custom one.
TCodeSnippetState TKvCodeSnippetForm::DialogState() const {
  if (!FSnippet || FSnippet->State() == cssCustom) return cssCustom;
  return FOverrideBox->isChecked() ? cssOverride : cssPredefined;
}

void TKvCodeSnippetForm::UpdateControls() {
  const bool custom = !FSnippet || FSnippet->State() == cssCustom;
  const TCodeSnippetState state = DialogState();
  FNameEdit->setReadOnly(!custom);
  FOverrideBox->setEnabled(!custom);
  FCodeMemo->setReadOnly(state == cssPredefined);
  // InsertMacro edits through a text cursor, which a read-only memo doesn't stop, so the button
  // has to be disabled along with the memo.
  FMacroButton->setEnabled(state != cssPredefined);
  FMacroLabel->setEnabled(state != cssPredefined);
  // OK is off only when there is nothing to store: a predefined snippet without an override and
  // with the box unticked. Unticking the box of an overridden snippet leaves OK on, so the
  // override can be taken back.
  OKBtn()->setEnabled(!(state == cssPredefined && !(FSnippet && FSnippet->IsOverride())));
}

void TKvCodeSnippetForm::BuildMacroMenu(const QStringList& Names) {
  // Clearing deletes the actions the menu owns, and their connections with them, so loading
  // another snippet leaves no old macros behind.
  FMacroMenu->clear();
  for (const QString& name : Names) {
    QAction* item = FMacroMenu->addAction(name);
    item->setData(name);
    connect(item, &QAction::triggered, this, GuardedSlot([this, name] { InsertMacro(name); }));
  }
  FMacroMenu->addSeparator();
  // This entry has no handler; choosing it just closes the menu.
  FMacroMenu->addAction(QStringLiteral("Cancel"));
}

void TKvCodeSnippetForm::InsertMacro(const QString& Name) {
  FCodeMemo->textCursor().insertText(QStringLiteral("<!%1!>").arg(Name));
  FCodeMemo->setFocus();
}

// The checks run in order, and Abort leaves by an exception, so a Cancel answer skips the ones
// after it. Code of a single blank brings up both warnings: it has no visible character, and its
// line starts with a blank.
void TKvCodeSnippetForm::CheckClose() {
  const QString name = FNameEdit->text().trimmed();
  // The trimmed name is put back into the edit, so the user sees the name that is checked and
  // later stored.
  FNameEdit->setText(name);
  if (FSnippet) FSnippet->CheckNewName(name);
  const QString code = FCodeMemo->toPlainText();
  if (!HasVisibleChar(code) && !WarnOKCancel(nullptr, SEmptyCode)) Abort();
  if (HasBlankIndentation(code) && !WarnOKCancel(nullptr, SBlankIndent)) Abort();
  // The snippet still holds its old flag here, since StoreSnippet runs after the dialog; an
  // unticked box with the flag set means the override is being removed.
  if (DialogState() == cssPredefined && FSnippet && FSnippet->IsOverride())
    TInfoDialogMessage::Execute(nullptr, SRestoreOnRestart);
}

// --- the editor -------------------------------------------------------------------------------

namespace {

// The cast gives null for a null Part as well as for one of another class, so both end in the
// exception and the editor's pointer is never null.
TCodeSnippet* SnippetOf(TEditable* Part) {
  auto* snippet = dynamic_cast<TCodeSnippet*>(Part);
  if (!snippet) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return snippet;
}

}  // namespace

TCodeSnippetEditor::TCodeSnippetEditor(TEditable* Part) : TKvEditor(Part), FSnippet(SnippetOf(Part)) {}

bool TCodeSnippetEditor::Execute() { return TKvCodeSnippetForm::Execute(*FSnippet); }

void InitializeCodeSnippetForm() {
  // Without a factory there is nowhere to register, and the call does nothing; the shutdown call
  // has the same test.
  if (EditorFactory) EditorFactory->RegisterEditor(EditorClassOf<TCodeSnippetEditor>());
}

void FinalizeCodeSnippetForm() {
  if (EditorFactory) EditorFactory->UnregisterEditor(EditorClassOf<TCodeSnippetEditor>());
}

}  // namespace kyx
