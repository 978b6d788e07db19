// The page of the "Edit Delegate" dialog: a procedural type's name, procedure or function,
// return type, parameters, calling convention and declaration kind (method pointer, plain
// function pointer or method reference).
//
// The kind list offers "Method reference" only in language modes with anonymous methods; a
// loaded item of a kind the list does not offer (a method reference read in an older mode)
// gets its own entry, so that OK keeps its kind.
#pragma once

#include "Common/KvEngineDefs.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Frame.h"
#include "World/DataTyp.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kyx {

class TAction;
class TActionList;
class TDelegateItem;
class TKvHintImage;
class TParameterFrame;
class TTypeNameEdit;

class TDelegateEditorFrame : public TBaseEditorFrame {
  Q_OBJECT
public:
  explicit TDelegateEditorFrame(QWidget* AParent = nullptr);
  ~TDelegateEditorFrame() override;

  QWidget* GetActiveControl() override;
  void ApplySettings() override;
  void Initialize() override;
  void Validate() override;
  bool ResolveDocMacro(const QString& Macro, QString& Value) override;

  TDelegateItem* Delegate() const { return FDelegate; }
  // Loads Value (nothing for nullptr).
  void SetDelegate(TDelegateItem* Value);
  void CheckSettings();
  // Procedure empties the type, function on a void type fills in Integer; mkMethod changes
  // nothing else. Nothing when unchanged.
  void SetMethodKind(TMethodKind Value);
  TMethodKind MethodKind() const { return FMethodKind; }
  // Rebuilds the kind list for the language mode (and the loaded item's own kind).
  void UpdateSupportedDelegateKinds();

  // "Parameters=-1" (wizard shown) or "Parameters=0"; reading takes shown for a missing or
  // unreadable value.
  QString GetCustomFormState() const;
  void SetCustomFormState(const QString& Value);

  QString EventName() const;
  void SetEventName(const QString& Value);
  QString DataName() const;
  void SetDataName(const QString& Value);
  TDataType DataType() const;
  QString Parameters() const;
  void SetParameters(const QString& Value);
  TCallConvention CallConvention() const;
  void SetCallConvention(TCallConvention Value);
  // The selected kind; no selection is the first entry.
  TCodeItemKind DelegateKind() const;
  void SetDelegateKind(TCodeItemKind Value);

  QGroupBox* SignatureGroup() const { return FSignatureGroup; }
  QLabel* NameLabel() const { return FNameLabel; }
  QLineEdit* EventNameEdit() const { return FEventNameEdit; }
  QLabel* TypeLabel() const { return FTypeLabel; }
  TTypeNameEdit* TypeSelector() const { return FTypeSelector; }
  QGroupBox* MethodKindGroup() const { return FMethodKindGroup; }
  QRadioButton* ProcedureButton() const { return FBtnProcedure; }
  QRadioButton* FunctionButton() const { return FBtnFunction; }
  TAction* ProcedureAction() const { return FActProcedure; }
  TAction* FunctionAction() const { return FActFunction; }
  QComboBox* CallConventionSelector() const { return FCallConventionSelector; }
  QComboBox* DelegateKindCombo() const { return FDelegateKindCombo; }
  TKvHintImage* HintImage() const { return FHintImage; }
  TParameterFrame* ParamWizard() const { return FParamWizard; }

private:
  void LoadSettings();
  void TypeChanged();
  void UpdateKindActions();

  TDelegateItem* FDelegate = nullptr;
  TMethodKind FMethodKind = mkProcedure;

  QGroupBox* FSignatureGroup;
  QLabel* FNameLabel;
  QLineEdit* FEventNameEdit;
  QLabel* FTypeLabel;
  TTypeNameEdit* FTypeSelector;
  QGroupBox* FMethodKindGroup;
  QRadioButton* FBtnProcedure;
  QRadioButton* FBtnFunction;
  QLabel* FCallConvLbl;
  QComboBox* FCallConventionSelector;
  QLabel* FVisibilityLbl;
  QComboBox* FDelegateKindCombo;
  TKvHintImage* FHintImage;
  TParameterFrame* FParamWizard;
  TActionList* FActionList;
  TAction* FActProcedure;
  TAction* FActFunction;
};

// The texts of the kind list.
inline constexpr char SDelegateKindMethodPointer[] = "Delegate (method pointer)";
inline constexpr char SDelegateKindFunctionPointer[] = "Plain function pointer";
inline constexpr char SDelegateKindMethodReference[] = "Method reference";
inline constexpr char SFunctionsCannotBeVoid[] = "Functions cannot be void";

}  // namespace kyx
