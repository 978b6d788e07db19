// The page of the "Edit Procedure" dialog: a routine of a unit that is not a class member
// (name, procedure or function, return type, parameters, calling convention, the directives
// forward, overload, inline, external with its library specification and delayed, hint
// directives, and private or public where the caller offers that choice).
//
// The directive check boxes are bound to checkable actions over the working directive set.
// Toggling "&External" applies the loading rule at once: setting it with an empty text
// proposes "dllname" and enables "Dela&yed" in the modes that allow it; clearing it empties
// the text, clears delayed and disables "Dela&yed".
#pragma once

#include "Common/KvEngineDefs.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Frame.h"
#include "World/DataTyp.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace kyx {

class TAction;
class TActionList;
class TComboHistory;
class THintDirs;
class TParameterFrame;
class TProcData;
class TTypeNameEdit;

class TProcedureEditorFrame : public TBaseEditorFrame {
  Q_OBJECT
public:
  explicit TProcedureEditorFrame(QWidget* AParent = nullptr);
  ~TProcedureEditorFrame() override;

  QWidget* GetActiveControl() override;
  void ApplySettings() override;
  void Initialize() override;
  void Validate() override;
  bool ResolveDocMacro(const QString& Macro, QString& Value) override;

  TProcData* Proc() const { return FProc; }
  void SetProc(TProcData* Value);
  // When the dialog is shown: the parameter group's histories and the "ExternalSpec" history.
  void BeforeShowing();
  void SetMethodKind(TMethodKind Value);
  TMethodKind MethodKind() const { return FMethodKind; }
  bool GetDirective(TMethodDirective Index) const { return FDirectives.Contains(Index); }
  void SetDirective(TMethodDirective Index, bool Value);
  TMethodDirectives Directives() const { return FDirectives; }
  // "Dela&yed" enabled only in the modes after Delphi 2009 for an external routine; disabled
  // it is cleared.
  void UpdateDelayedBox();
  TVisibility Visibility() const { return FVisibility; }

  // "ParamWizard=True" or "ParamWizard=False"; reading takes shown for a missing, empty or
  // unreadable value.
  QString GetCustomFormState() const;
  void SetCustomFormState(const QString& Value);

  QString ProcName() const;
  void SetProcName(const QString& Value);
  QString DataName() const;
  TDataType DataType() const;
  QString Parameters() const;
  void SetParameters(const QString& Value);
  TCallConvention CallConvention() const;
  void SetCallConvention(TCallConvention Value);
  // The edit's text while "&External" is checked, else empty; setting checks the box exactly
  // when the text is not empty.
  QString ExternalSpec() const;
  void SetExternalSpec(const QString& Value);

  QLabel* NameLabel() const { return FNameLabel; }
  QLineEdit* NameEdit() const { return FNameEdit; }
  TTypeNameEdit* TypeSelector() const { return FTypeSelector; }
  QRadioButton* ProcedureButton() const { return FBtnProcedure; }
  QRadioButton* FunctionButton() const { return FBtnFunction; }
  QGroupBox* VisibilityGroup() const { return FVisibilityGroup; }
  QRadioButton* PrivateButton() const { return FBtnPrivate; }
  QRadioButton* PublicButton() const { return FBtnPublic; }
  QComboBox* CallConvBox() const { return FCallConvBox; }
  QCheckBox* ForwardBox() const { return FForwardBox; }
  QCheckBox* OverloadBox() const { return FOverloadBox; }
  QCheckBox* InlineBox() const { return FInlineBox; }
  QCheckBox* ExternalBox() const { return FExternalBox; }
  QComboBox* ExternalEdit() const { return FExternalEdit; }
  QCheckBox* IsDelayedBox() const { return FIsDelayedBox; }
  QToolButton* HintDirsBtn() const { return FHintDirsBtn; }
  THintDirs* HintDirs() const { return FHintDirs; }
  TParameterFrame* ParamWizard() const { return FParamWizard; }
  TAction* DirectiveAction(TMethodDirective Directive) const;

private:
  void LoadSettings();
  void CheckSettings();
  void TypeChanged();
  void UpdateActions();
  void ExternalToggled();

  TProcData* FProc = nullptr;
  TMethodKind FMethodKind = mkProcedure;
  TVisibility FVisibility = scPrivate;
  TMethodDirectives FDirectives;

  QLabel* FNameLabel;
  QLineEdit* FNameEdit;
  QLabel* FTypeLabel;
  TTypeNameEdit* FTypeSelector;
  QRadioButton* FBtnProcedure;
  QRadioButton* FBtnFunction;
  QGroupBox* FVisibilityGroup;
  QRadioButton* FBtnPrivate;
  QRadioButton* FBtnPublic;
  QComboBox* FCallConvBox;
  QCheckBox* FForwardBox;
  QCheckBox* FOverloadBox;
  QCheckBox* FInlineBox;
  QCheckBox* FExternalBox;
  QComboBox* FExternalEdit;
  QCheckBox* FIsDelayedBox;
  QToolButton* FHintDirsBtn;
  THintDirs* FHintDirs;
  TParameterFrame* FParamWizard;
  TComboHistory* FExternalHistory = nullptr;
  TActionList* FActionList;
  TAction* FActProcedure;
  TAction* FActFunction;
  TAction* FActPrivate;
  TAction* FActPublic;
  TAction* FActForward;
  TAction* FActOverload;
  TAction* FActInline;
  TAction* FActExternal;
  TAction* FActDelayed;
};

inline constexpr char SForwardInInterface[] = "Forward declarations in interface not supported";
inline constexpr char SDelayedMustBeExternal[] = "delayed loaded procedure must be external";
inline constexpr char SProcFunctionsCannotBeVoid[] = "Functions cannot be void";
inline constexpr char SDefaultExternalSpec[] = "dllname";

}  // namespace kyx
