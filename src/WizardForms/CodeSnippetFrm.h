// The "Edit Code Snippet" dialog for one code snippet: its name (custom snippets only), its
// code, and for a predefined snippet whether the user's code overrides the built-in one. The
// snippet editor (editor type 327) opens it for TCodeSnippet::Edit.
#pragma once

#include "Engine/CodeSnippets.h"
#include "WizardForms/WizardDialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace kyx {

class THintPanel;

class TKvCodeSnippetForm : public TWizardDialog {
  Q_OBJECT
public:
  explicit TKvCodeSnippetForm(QWidget* AOwner = nullptr);
  ~TKvCodeSnippetForm() override;

  // Shows the dialog for Snippet; on OK sets its name, its code (lines ended by CR LF) and
  // IsOverride from the check box. Whether OK was chosen.
  static bool Execute(TCodeSnippet& Snippet);

  void LoadSnippet(TCodeSnippet& Snippet);
  void StoreSnippet(TCodeSnippet& Snippet) const;
  // cssCustom for a custom snippet, else cssOverride while the box is ticked.
  TCodeSnippetState DialogState() const;
  // Read-only, enabled and visible states of the controls for the dialog state.
  void UpdateControls();
  // Inserts "<!Name!>" at the memo's caret, replacing the selection.
  void InsertMacro(const QString& Name);
  // The memo's text with CR LF line breaks.
  QString CodeText() const;

  QLineEdit* TypeEdit() const { return FTypeEdit; }
  QLineEdit* NameEdit() const { return FNameEdit; }
  QCheckBox* OverrideBox() const { return FOverrideBox; }
  QPlainTextEdit* CodeMemo() const { return FCodeMemo; }
  QToolButton* MacroButton() const { return FMacroButton; }
  QMenu* MacroMenu() const { return FMacroMenu; }
  THintPanel* HintPanel() const { return FHintPanel; }

protected:
  // The four checks of OK: name, empty code, blank indentation, the restart note.
  void CheckClose() override;

private:
  void BuildMacroMenu(const QStringList& Names);

  TCodeSnippet* FSnippet = nullptr;
  QLineEdit* FTypeEdit;
  QLineEdit* FNameEdit;
  QCheckBox* FOverrideBox;
  QPlainTextEdit* FCodeMemo;
  QLabel* FMacroLabel;
  QToolButton* FMacroButton;
  QMenu* FMacroMenu;
  THintPanel* FHintPanel;
};

// The editor of code snippets: runs the snippet dialog.
class TCodeSnippetEditor : public TKvEditor {
public:
  // Part must be a code snippet (EInvalidCast otherwise).
  explicit TCodeSnippetEditor(TEditable* Part);
  static uint16_t EditorType() { return etCodeSnippet; }
  bool Execute() override;

private:
  TCodeSnippet* FSnippet;
};

// Start-up: the editor is registered for its type. Shutdown: unregistered.
void InitializeCodeSnippetForm();
void FinalizeCodeSnippetForm();

}  // namespace kyx
