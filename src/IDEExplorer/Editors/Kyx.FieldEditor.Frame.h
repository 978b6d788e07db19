// The page of the field dialog: a field of a class, record or other class-like type (name,
// type, kind, a constant's initializer, visibility and hint directives). It is also the member
// host of the dialog's creational wizard page.
#pragma once

#include "Common/KvEngineDefs.h"
#include "IDEExplorer/Editors/CreationalWizardFrames.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Frame.h"
#include "World/DataTyp.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace kyx {

class TAction;
class TActionList;
class TCodeItem;
class TFieldItem;
class THintDirs;
class TTypeNameEdit;
class TVisibilityEnhancer;

class TFieldEditorFrame : public TBaseEditorFrame, public IMemberCreationalWizardHost {
  Q_OBJECT
public:
  explicit TFieldEditorFrame(QWidget* AParent = nullptr);
  ~TFieldEditorFrame() override;

  QWidget* GetActiveControl() override;
  void Initialize() override;
  // Trims the name; the item's name check; a constant's initializer; void and published
  // types; the creational wizard page's own check.
  void Validate() override;
  void ApplySettings() override;
  bool ResolveDocMacro(const QString& Macro, QString& Value) override;

  TFieldItem* Field() const { return FField; }
  // Loads the field; nullptr forgets the one loaded.
  void SetField(TFieldItem* Value);
  // Becomes the member host of Value (and leaves the previous page).
  void SetCreationalWizard(TCreationalWizardFrame* Value);
  TCreationalWizardFrame* CreationalWizard() const { return FCreationalWizard; }

  // The type the wizard button proposes for the name.
  QString SuggestedTypeName() const;

  // --- IMemberCreationalWizardHost ---
  QString GetDefaultValue() override { return {}; }
  QString GetMemberName() override;
  TCodeItemKind GetMemberType() override { return ckField; }
  QString GetTypeName() override;
  bool GetMemberIsStatic() override { return FFieldKind == fkStatic; }

  QString FieldName() const;
  QString DataName() const;
  TDataType DataType() const;
  QString Initializer() const;
  TVisibility Visibility() const;
  THintDirectives HintDirs() const;
  TFieldKind FieldKind() const { return FFieldKind; }
  TFieldKinds SupportedFieldKinds() const { return FSupportedFieldKinds; }
  void SetFieldKind(TFieldKind Value);

  QLabel* NameLabel() const { return FNameLabel; }
  QLineEdit* NameEdit() const { return FNameEdit; }
  TTypeNameEdit* TypeSelector() const { return FTypeSelector; }
  QLineEdit* InitializerEdit() const { return FInitializerEdit; }
  QRadioButton* KindButton(TFieldKind Kind) const;
  TAction* KindAction(TFieldKind Kind) const;
  QGroupBox* VisibilitySelector() const { return FVisibilitySelector; }
  TVisibilityEnhancer* VisibilityEnhancer() const { return FVisibilityEnhancer; }
  QToolButton* HintDirsBtn() const { return FHintDirsBtn; }

private:
  void FieldKindChange();
  void UpdateActions();
  void NameEditChange();
  void TypeChanged();
  TSourceLanguageKind LanguageKind() const;

  TFieldItem* FField = nullptr;
  TCodeItem* FParent = nullptr;
  TFieldKind FFieldKind = fkInstance;
  TFieldKinds FSupportedFieldKinds;
  TCreationalWizardFrame* FCreationalWizard = nullptr;

  TActionList* FActionList;
  TAction* FActInstance;
  TAction* FActStatic;
  TAction* FActConstant;
  TAction* FActStaticThread;
  QGroupBox* FSignatureGroup;
  QLabel* FNameLabel;
  QLineEdit* FNameEdit;
  QLabel* FTypeLabel;
  TTypeNameEdit* FTypeSelector;
  QLineEdit* FInitializerEdit;
  QGroupBox* FFieldKindGroup;
  QRadioButton* FSelInstanceField;
  QRadioButton* FSelStaticField;
  QRadioButton* FSelConstant;
  QRadioButton* FSelStaticThread;
  QGroupBox* FVisibilitySelector;
  QToolButton* FHintDirsBtn;
  TVisibilityEnhancer* FVisibilityEnhancer = nullptr;
  THintDirs* FHintDirs = nullptr;
};

inline constexpr char SConstInitializerEmpty[] = "Constant initializer cannot be empty";
inline constexpr char SVoidFieldsNotAllowed[] = "Void fields are not allowed";

}  // namespace kyx
