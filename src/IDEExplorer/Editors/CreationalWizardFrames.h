// The creational wizard page of the field and property dialogs: for the one member being
// edited it picks a target constructor and destructor of the class and the code to put there
// (construction code, optionally from a new constructor parameter, and finalization code). It
// fills the single member of the working item's creational wizard data; the module editor
// writes the code when the item is applied.
//
// The member itself (its name, type, kind, static flag and default value) is answered by the
// dialog's editor page through IMemberCreationalWizardHost; without a host a null host
// answers empty values.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Engine/ParamLists.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"
#include "World/DataTyp.h"

#include <QString>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace kyx {

class TClassItem;
class TCreationalWizardData;
class TCreationalWizardMember;
class TExtButtonedEdit;
class TMethodItem;

// The member the creational wizard page works on.
class IMemberCreationalWizardHost {
public:
  virtual ~IMemberCreationalWizardHost() = default;
  virtual QString GetDefaultValue() = 0;
  virtual QString GetMemberName() = 0;
  virtual TCodeItemKind GetMemberType() = 0;
  virtual QString GetTypeName() = 0;
  virtual bool GetMemberIsStatic() = 0;
};

// Empty texts, ckNone, not static.
class TNullHost : public IMemberCreationalWizardHost {
public:
  QString GetDefaultValue() override { return {}; }
  QString GetMemberName() override { return {}; }
  TCodeItemKind GetMemberType() override { return ckNone; }
  QString GetTypeName() override { return {}; }
  bool GetMemberIsStatic() override { return false; }
};

class TCreationalWizardFrame : public TEditorCreationalFrame {
  Q_OBJECT
public:
  explicit TCreationalWizardFrame(QWidget* AParent = nullptr);
  ~TCreationalWizardFrame() override;

  // --- the page contract of the dialog shell ---
  // A base class that accepts methods, has an implementation and supports constructors or
  // destructors.
  bool Available() override;
  void SignatureChanged(bool Changed) override { FSignatureChanged = Changed; }
  QWidget* ConstructorCombo() override;
  // Only when available: the targets and the member's codes, parameter, name and type.
  void SaveWizardData() override;

  // Loads the page (nullptr: empty combos).
  TCreationalWizardData* WizardData() const { return FWizardData; }
  void SetWizardData(TCreationalWizardData* Value);
  // The host answering for the member (not owned; the host writes nullptr when it goes).
  IMemberCreationalWizardHost* MemberHost();
  void SetMemberHost(IMemberCreationalWizardHost* Value) { FMemberHost = Value; }
  bool SignatureChangedFlag() const { return FSignatureChanged; }

  // The checks of OK: raises EKvToolsException, or aborts silently to keep the dialog open.
  void CloseQuery();

  TClassItem* BaseClass() const;
  TSourceLanguageKind LanguageKind() const;
  TMethodItem* TargetConstructor() const;
  TMethodItem* TargetDestructor() const;
  bool ConstructorParam() const;
  QString ParamName() const;
  TParamSpecifier ParamSpec() const;
  QString ConstructorCode() const;
  QString DestructorCode() const;

  // The presets.
  void Composition();
  void Aggregate();
  void Owned();
  void AssignDefaultValue();
  void Reset();
  // Makes sure the rules file exists and opens it.
  void Customize();

  // The right buttons of the code edits.
  void SuggestConstructorCode();
  void SuggestDestructorCode();

  QComboBox* ConstructorBox() const { return FConstructorCombo; }
  QCheckBox* ConstructorParamBox() const { return FConstructorParamBox; }
  QLineEdit* ParamNameEdit() const { return FParamNameEdit; }
  QComboBox* ParamSpecCombo() const { return FParamSpecCombo; }
  TExtButtonedEdit* ConstructorCodeEdit() const { return FConstructorCodeEdit; }
  QComboBox* DestructorCombo() const { return FDestructorCombo; }
  TExtButtonedEdit* DestructorCodeEdit() const { return FDestructorCodeEdit; }
  QAction* CompositionItem() const { return FCompositionItem; }
  QAction* AggregateItem() const { return FAggregateItem; }
  QAction* OwnedItem() const { return FOwnedItem; }
  QAction* DefaultValueItem() const { return FDefaultValueItem; }
  QAction* ResetItem() const { return FResetItem; }
  QPushButton* CustomizeBtn() const { return FCustomizeBtn; }

protected:
  void InitImages() override;

private:
  void ConstructorComboChange();
  void DestructorComboChange();
  void ParamBoxClick();
  void EnsureConstructor();
  void SetConstructorCodeText(const QString& Value);

  TCreationalWizardData* FWizardData = nullptr;
  IMemberCreationalWizardHost* FMemberHost = nullptr;
  std::unique_ptr<TNullHost> FNullHost;
  bool FSignatureChanged = false;

  QGroupBox* FConstructorGroup;
  QComboBox* FConstructorCombo;
  QCheckBox* FConstructorParamBox;
  QLineEdit* FParamNameEdit;
  QComboBox* FParamSpecCombo;
  TExtButtonedEdit* FConstructorCodeEdit;
  QGroupBox* FDestructorGroup;
  QComboBox* FDestructorCombo;
  TExtButtonedEdit* FDestructorCodeEdit;
  QToolBar* FToolbar;
  QAction* FCompositionItem;
  QAction* FAggregateItem;
  QAction* FOwnedItem;
  QAction* FDefaultValueItem;
  QAction* FResetItem;
  QPushButton* FCustomizeBtn;
};

inline constexpr char SDesignerMethodsNoParams[] = "Designer methods cannot have additonal parameters";
inline constexpr char SVirtualConstructorsNoParams[] = "Virtual constructors cannot have additonal parameters";

// Start-up: the page becomes the creational page of every entity editor dialog. Shutdown: the
// factory that was there before is put back.
void InitializeCreationalWizardFrames();
void FinalizeCreationalWizardFrames();

}  // namespace kyx
