// The method resolution clause editor: one shared dialog, made on first use and owned by this
// unit, edits a clause such as "IFoo.Bar = DoBar;": the interface and its method, the class's
// implementing method, the method kind and the visibility the clause is placed under. The
// editor factory runs it for resolution clause items (editor type 25).
#pragma once

#include "Common/KvEngineDefs.h"
#include "World/Editable.h"
#include "WizardForms/WizardDialogs.h"

#include <QComboBox>
#include <functional>

class QRadioButton;

namespace kyx {

class TClassItem;
class TResClauseItem;
class TVisibilityEnhancer;

// A combo box that tells before its list drops down.
class TDropDownFillCombo : public QComboBox {
  Q_OBJECT
public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;
  void showPopup() override;
};

class TKvResClauseEditorForm : public TWizardDialog {
  Q_OBJECT
public:
  explicit TKvResClauseEditorForm(QWidget* AOwner = nullptr);
  ~TKvResClauseEditorForm() override;

  // The clause to edit, whose logical parent is its class: the caption names the class, the
  // interfaces and the class's methods are loaded, and the clause is shown.
  void SetResClause(TResClauseItem* Value);
  TResClauseItem* ResClause() const { return FResClause; }
  TClassItem* BaseClassRef() const { return FBaseClassRef; }
  // Without a clause: false. Otherwise the modal run; on OK the clause gets the interface
  // name and method as its name, the method kind, the implementing method and the
  // visibility. The clause and the class are forgotten in every case. True on OK.
  bool Execute();

  TDropDownFillCombo* InterfaceCombo() const { return FInterfaceCombo; }
  TDropDownFillCombo* IntfMethodCombo() const { return FIntfMethodCombo; }
  QComboBox* ImplMethodCombo() const { return FImplMethodCombo; }
  QRadioButton* ProcedureRadio() const { return FProcedureRadio; }
  QRadioButton* FunctionRadio() const { return FFunctionRadio; }
  QComboBox* VisibilityCombo() const { return FVisibilityCombo; }
  TVisibilityEnhancer* VisibilityPicker() const { return FVisibilityPicker; }
  TMethodKind MethodKind() const { return FMethodKind; }
  // Fills "&Method" with the methods of the interface named in "&Name".
  void LoadIntfMethods();

protected:
  // The blanks and control characters are removed from the three names (and the cleaned
  // texts shown); the implementing method must be a valid method name and the new clause
  // name acceptable to the clause.
  void CheckClose() override;
  void DoShow() override;

private:
  void LoadInterfaces();
  void LoadImplMethods();
  void SetMethodKind(TMethodKind Value);
  void IntfMethodChosen(const QString& Name);
  void ImplMethodChanged(const QString& Name);
  void Clear();

  TResClauseItem* FResClause = nullptr;
  TClassItem* FBaseClassRef = nullptr;
  TMethodKind FMethodKind = mkProcedure;
  bool FMoveLock = false;
  TDropDownFillCombo* FInterfaceCombo;
  TDropDownFillCombo* FIntfMethodCombo;
  QComboBox* FImplMethodCombo;
  QRadioButton* FProcedureRadio;
  QRadioButton* FFunctionRadio;
  QComboBox* FVisibilityCombo;
  TVisibilityEnhancer* FVisibilityPicker;
};

// The editor of resolution clause items: hands the clause to the shared form.
class TResClauseEditor : public TKvEditor {
public:
  // Part must be a resolution clause item (EInvalidCast otherwise).
  explicit TResClauseEditor(TEditable* Part);
  static uint16_t EditorType();
  bool Execute() override;
};

// The shared form, made on first use.
TKvResClauseEditorForm* ResClauseEditorForm();
// Whether the shared form exists.
bool ResClauseEditorFormMade();

// Start-up: the editor is registered for its type. Shutdown: unregistered, and the shared form
// is freed.
void InitializeResClauseEditor();
void FinalizeResClauseEditor();

}  // namespace kyx
