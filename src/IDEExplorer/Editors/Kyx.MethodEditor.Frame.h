// The page of the "Edit Method" dialog: name, result type (or message identifier), visibility,
// parameters, method kind and binding, the body snippet, the extract mode and the insertion
// position, and the directives of a method of a class-like type.
//
// The page works on the module editor's working copy (a TMethodInfoItem). Loading sets every
// control from the copy; the controls' handlers run as for a user's click while it loads (the
// page convention), so FLoading keeps the defaults of a new constructor, destructor or class
// method out of a loaded method, and FLockEnabled holds the enabling rules back until every
// value is in. OK validates the page (Validate) and writes it back (ApplySettings).
//
// The duplicate-name handler of this page (kyx::methodeditor::TEditorMethodDuplicateHandler)
// asks whether existing methods are to be marked overload; the event editor's handler of the
// same name lives in its own unit and does something else.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Editing/EventInfos.h"
#include "Engine/ProcItems.h"
#include "IDEExplorer/Editors/DlgPresetStores.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Frame.h"
#include "World/DataTyp.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace kyx {

class TDictionary;
class THintDirs;
class TParameterFrame;
class TPascalClassifierKind;
class TTypeNameEdit;
class TVisibilityEnhancer;

namespace methodeditor {

// Asks before a new method name hides another method of that name without overload.
class TEditorMethodDuplicateHandler : public TMethodDuplicateHandler {
public:
  explicit TEditorMethodDuplicateHandler(bool AMarkOverload) : FMarkOverload(AMarkOverload) {}
  // A Pascal routine with another of that name that is not overloaded: an operator marks
  // overload for a conversion operator without asking; any other routine asks "A procedure
  // named %s with a different parameter list\r\nalready exists. Mark (existing) methods as
  // overload?": Yes marks, No does not, Cancel aborts silently. Everything else: the
  // inherited handling.
  void HandleDuplicate(const TProcItem* Proc, const QString& OldName, TProcNameStatus Status,
                       const QString& NewName) override;
  bool MarkOverload() const { return FMarkOverload; }

private:
  bool FMarkOverload;
};

}  // namespace methodeditor

class TMethodEditorFrame : public TBaseEditorFrame {
  Q_OBJECT
public:
  explicit TMethodEditorFrame(QWidget* AParent = nullptr);
  ~TMethodEditorFrame() override;

  // --- the page contract ---
  QWidget* GetActiveControl() override;
  // Once: the calling conventions, the type edit in place of its stub, the operator menu and
  // the snippet list.
  void Initialize() override;
  void ApplySettings() override;
  void Validate() override;
  // "classname", "membername", "parameters", "typename", "visibility", "modulename".
  bool ResolveDocMacro(const QString& Macro, QString& Value) override;
  void AfterChangeScale() override;

  // --- the working copy ---
  TMethodInfoItem* Method() const { return FMethod; }
  // Loads the copy into the controls; nullptr only forgets the one before.
  void SetMethod(TMethodInfoItem* Value);
  TMethodEditMode EditMode() const { return FEditMode; }
  // The title ("Add %s method", "Edit %s method", "Extract %s method") and the implementation
  // group's controls for the mode.
  void SetEditMode(TMethodEditMode Value);

  // --- the controls' values ---
  QString GetMethodName() const;
  void SetMethodName(const QString& Value);
  QString DataName() const;
  void SetDataName(const QString& Value);
  TDataType GetDataType() const;
  void SetDataType(TDataType Value);
  // None checked reads mkProcedure; mkMethod is shown as mkFunction.
  TMethodKind MethodKind() const;
  void SetMethodKind(TMethodKind Value);
  TBindingKind BindingKind() const;
  // bkAbstract checks "Abstract" (for a class) and shows bkVirtual.
  void SetBindingKind(TBindingKind Value);
  bool IsAbstract() const;
  bool IsClassMethod() const;
  bool IsStatic() const;
  bool IsOverload() const;
  bool IsReintroduce() const;
  bool IsInline() const;
  bool IsFinal() const;
  TVisibility Visibility() const;
  void SetVisibility(TVisibility Value);
  QString Parameters() const;
  void SetParameters(const QString& Value);
  QString GetDispID() const;
  void SetDispID(const QString& Value);
  TCallConvention CallConvention() const;
  void SetCallConvention(TCallConvention Value);
  THintDirs* HintDirs();
  QString ImplementationSnippet() const;
  void SetImplementationSnippet(const QString& Value);
  // Checked and enabled.
  bool AddTodoItem() const;
  void SetAddTodoItem(bool Value);
  TExtractMethodMode ExtractMethodMode() const;
  void SetExtractMethodMode(TExtractMethodMode Value);
  TMemberInsertionMode InsertionMode() const;
  // A mode without its item selects the first.
  void SetInsertionMode(TMemberInsertionMode Value);
  // "ParamWizard", "ShowOptions" and "Implementation" lines; only "ParamWizard" is read back
  // (missing, empty or unreadable: True).
  QString CustomFormState() const;
  void SetCustomFormState(const QString& Value);

  // The classifier of the holding type's class kind.
  TPascalClassifierKind* Classifier() const;
  TClassKind ClassKind() const { return FClassKind; }
  // The holding type's name; "Integer" without one.
  QString MethodClassType() const;

  // The presets menu under Button.
  void ExecutePreset(QWidget* Button);
  // The operator of the table index as a click in the operator menu chooses it.
  void OperatorPresetClick(int Index);
  // The enabling rules and the implementation rules.
  void UpdateEnabled();
  void UpdateImplementation();

  // --- controls ---
  QLabel* NameLabel() const { return FNameLabel; }
  QLineEdit* NameEdit() const { return FNameEdit; }
  QLabel* TypeLabel() const { return FTypeLabel; }
  TTypeNameEdit* TypeSelector() const { return FTypeSelector; }
  QLineEdit* MsgIdentifier() const { return FMsgIdentifier; }
  QGroupBox* VisibilitySelector() const { return FVisibilitySelector; }
  TVisibilityEnhancer* VisibilityEnhancer();
  TParameterFrame* ParamWizard() const { return FParamWizard; }
  QWidget* PnlParameters() const { return FPnlParameters; }
  QRadioButton* ConstructorRadio() const { return FConstructorRadio; }
  QRadioButton* DestructorRadio() const { return FDestructorRadio; }
  QRadioButton* OperatorRadio() const { return FOperatorRadio; }
  QRadioButton* ProcedureRadio() const { return FProcedureRadio; }
  QRadioButton* FunctionRadio() const { return FFunctionRadio; }
  QRadioButton* MethodRadio() const { return FMethodRadio; }
  QCheckBox* ClassMethodBox() const { return FClassMethodBox; }
  QCheckBox* StaticBox() const { return FStaticBox; }
  QToolButton* OperatorPresetsBtn() const { return FOperatorPresetsBtn; }
  QMenu* OperatorPresetsPopup() const { return FOperatorPresetsPopup; }
  QRadioButton* BindStatic() const { return FBindStatic; }
  QRadioButton* BindVirtual() const { return FBindVirtual; }
  QRadioButton* BindDynamic() const { return FBindDynamic; }
  QRadioButton* BindOverride() const { return FBindOverride; }
  QRadioButton* BindMessage() const { return FBindMessage; }
  QCheckBox* AbstractBox() const { return FAbstractBox; }
  QGroupBox* ImplementationGroup() const { return FImplementationGroup; }
  QLabel* AddCodeLbl() const { return FAddCodeLbl; }
  QComboBox* ImplementationCombo() const { return FImplementationCombo; }
  QCheckBox* AddTodoItemBox() const { return FAddTodoItemBox; }
  QLabel* ExtractMethodLbl() const { return FExtractMethodLbl; }
  QComboBox* ExtractMethodCombo() const { return FExtractMethodCombo; }
  QComboBox* InsertionModeCombo() const { return FInsertionModeCombo; }
  QGroupBox* DirectivesGroup() const { return FDirectivesGroup; }
  QCheckBox* ReintroduceBox() const { return FReintroduceBox; }
  QCheckBox* InlineBox() const { return FInlineBox; }
  QCheckBox* OverloadBox() const { return FOverloadBox; }
  QCheckBox* FinalBox() const { return FFinalBox; }
  QLineEdit* DispIDEdit() const { return FDispIDEdit; }
  QComboBox* CallConvBox() const { return FCallConvBox; }
  QToolButton* HintDirsBtn() const { return FHintDirsBtn; }

private:
  void BuildControls();
  QRadioButton* BindingRadio(TBindingKind Value) const;
  QRadioButton* KindRadio(TMethodKind Value) const;
  bool IsParamLessOperator() const;
  bool TypeIsVoid() const;
  void UpdateInsertionModes(TCodeItem* MemberAtCurLine);
  void UpdateDispIDEnabled();

  // The handlers.
  void BindingChanged(TBindingKind Value);
  void AbstractClicked();
  void ClassMethodClicked();
  void StaticClicked();
  void TypeChanged();
  void KindChanged();

  TMethodInfoItem* FMethod = nullptr;
  TClassKind FClassKind = clClass;
  QString FParentName;
  TMethodEditMode FEditMode = memAddMethod;
  bool FLoading = false;
  bool FLockEnabled = false;
  QString FOrgTypeLblCaption;
  TVisibilityEnhancer* FVisibilityEnhancer = nullptr;
  THintDirs* FHintDirs = nullptr;

  QWidget* FPnlTop = nullptr;
  QGroupBox* FSignatureGroup = nullptr;
  QLabel* FNameLabel = nullptr;
  QLineEdit* FNameEdit = nullptr;
  QLabel* FTypeLabel = nullptr;
  QLineEdit* FTypeSelectorStub = nullptr;
  TTypeNameEdit* FTypeSelector = nullptr;
  QLineEdit* FMsgIdentifier = nullptr;
  QGroupBox* FVisibilitySelector = nullptr;
  QWidget* FPnlParameters = nullptr;
  TParameterFrame* FParamWizard = nullptr;
  QWidget* FPnlKindBinding = nullptr;
  QGroupBox* FMethodKindGroup = nullptr;
  QRadioButton* FConstructorRadio = nullptr;
  QRadioButton* FDestructorRadio = nullptr;
  QRadioButton* FOperatorRadio = nullptr;
  QRadioButton* FProcedureRadio = nullptr;
  QRadioButton* FFunctionRadio = nullptr;
  QRadioButton* FMethodRadio = nullptr;
  QCheckBox* FClassMethodBox = nullptr;
  QCheckBox* FStaticBox = nullptr;
  QToolButton* FOperatorPresetsBtn = nullptr;
  QMenu* FOperatorPresetsPopup = nullptr;
  QGroupBox* FBindingGroup = nullptr;
  QRadioButton* FBindStatic = nullptr;
  QRadioButton* FBindVirtual = nullptr;
  QRadioButton* FBindDynamic = nullptr;
  QRadioButton* FBindOverride = nullptr;
  QRadioButton* FBindMessage = nullptr;
  QCheckBox* FAbstractBox = nullptr;
  QGroupBox* FImplementationGroup = nullptr;
  QLabel* FAddCodeLbl = nullptr;
  QComboBox* FImplementationCombo = nullptr;
  QCheckBox* FAddTodoItemBox = nullptr;
  QLabel* FExtractMethodLbl = nullptr;
  QComboBox* FExtractMethodCombo = nullptr;
  QLabel* FLabel1 = nullptr;
  QComboBox* FInsertionModeCombo = nullptr;
  QGroupBox* FDirectivesGroup = nullptr;
  QCheckBox* FReintroduceBox = nullptr;
  QCheckBox* FInlineBox = nullptr;
  QCheckBox* FOverloadBox = nullptr;
  QCheckBox* FFinalBox = nullptr;
  QLabel* FDispIDLbl = nullptr;
  QLineEdit* FDispIDEdit = nullptr;
  QLabel* FCallConventionLbl = nullptr;
  QComboBox* FCallConvBox = nullptr;
  QToolButton* FHintDirsBtn = nullptr;
};

// The presets of the method dialog ("method-dialog", Pascal), for one press of its presets
// button.
class TMethodEditorPresetTarget : public IDialogPresetTarget {
public:
  TMethodEditorPresetTarget(TMethodEditorFrame* AForm, QWidget* APopupControl);
  // "name", "parameters", "methodkind", "binding", "returntype", "visibility", "abstract" and
  // "class-method", each only when present, as far as the classifier and the controls allow.
  void ApplyPresets(const TDictionary& Attributes) override;
  // "parameters", "methodkind", "returntype", "visibility", "binding", "abstract",
  // "class-method", in that order.
  void GetAvailableAttributes(TDictionary& Attributes) override;
  TSourceLanguageKind Language() override { return lanPascal; }
  QWidget* PopupControl() override { return FPopupControl; }
  QString PresetType() override { return QStringLiteral("method-dialog"); }

private:
  TMethodEditorFrame* FForm;
  TPascalClassifierKind* FClassifier;
  QWidget* FPopupControl;
};

}  // namespace kyx
