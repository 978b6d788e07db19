// The "Code Template Parameters" dialog: one row per template macro the user has to give, the
// proposed value in the editable "Parameter" column and the macro's description beside it.
// The surround handler and the class-template import ask through it.
#pragma once

#include "Controls/ActionStates.h"
#include "WizardForms/WizardDialogs.h"

#include <QString>

class QAction;
class QMenu;
class QTableWidget;

namespace kyx {

class TStrings;

class TKvTemplateMacroForm : public TWizardDialog {
  Q_OBJECT
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  explicit TKvTemplateMacroForm(QWidget* AOwner = nullptr);
  ~TKvTemplateMacroForm() override;

  // Asks for the values of Macros (name=description entries); on OK each entry becomes
  // name=value. False (Macros untouched) when cancelled.
  static bool AskMacros(TStrings& Macros);

  // One row per name=text entry: the name is the value to edit, the text after the first "="
  // its description.
  void SetMacros(const TStrings& Macros);
  // Replaces every entry of Macros by name=value from the row of the same index; the number
  // of entries must match the rows.
  void GetValues(TStrings& Macros) const;
  // Shows the dialog modally; True on OK.
  bool Execute();

  // Starts editing the value of the focused row (nothing without one).
  void EditFocusedRow();
  bool Editing() const { return FEditing; }

  // "Column0=<width of the first column>".
  QString CustomFormState() const;
  void SetCustomFormState(const QString& Value);

  QTableWidget* List() const { return FList; }
  QAction* EditItemAction() const { return FEditItem; }
  QMenu* Popup() const { return FPopup; }

  void done(int Result) override;

protected:
  void DoShow() override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void EditingStarted();
  void EditingEnded(bool Finished);
  void UpdateActions();

  QTableWidget* FList;
  QMenu* FPopup;
  QAction* FEditItem;
  TModalFormState FModalState;
  bool FEditing = false;
  bool FFirstEditQueued = false;
};

// Start-up: the dialog answers the surround handler's parameters question. Shutdown: the
// default answer again.
void InitializeTemplateMacroForm();
void FinalizeTemplateMacroForm();

}  // namespace kyx
