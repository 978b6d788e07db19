// The page of the property dialog: a property of a class-like type, how it is read and
// written (none, the state field, an accessor method or a custom specifier), the accessors and
// state field the module editor is to create with their bindings, visibilities and body
// snippets, and the options (array, index, stored, default, implements, DispID, override,
// class property). It is the member host of the dialog's creational wizard page, and the
// preset target "property-dialog" reads and sets it.
//
// Loading and every click run the page's rules in a fixed order; combo boxes set from code run
// no handler, so the steps call the combo handlers themselves.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Engine/PropLinks.h"
#include "IDEExplorer/Editors/CreationalWizardFrames.h"
#include "IDEExplorer/Editors/DlgPresetStores.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Frame.h"
#include "World/DataTyp.h"

#include <QComboBox>
#include <QString>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kyx {

class TClassItem;
class TClassifierKind;
class TComboHistory;
class TPascalClassifierKind;
class TTypeNameEdit;
class TVisibilityEnhancer;

// A combo box that rebuilds its list each time it drops down.
class TRefillComboBox : public QComboBox {
  Q_OBJECT
public:
  using QComboBox::QComboBox;
  void showPopup() override;
  std::function<void()> OnDropDown;
};

class TPropertyEditorFrame : public TBaseEditorFrame, public IMemberCreationalWizardHost {
  Q_OBJECT
public:
  explicit TPropertyEditorFrame(QWidget* AParent = nullptr);
  ~TPropertyEditorFrame() override;

  QWidget* GetActiveControl() override;
  void Initialize() override;
  void ApplySettings() override;
  void Validate() override;
  bool ResolveDocMacro(const QString& Macro, QString& Value) override;

  // Loads the working copy; nullptr drops it and its holding type.
  TPropertyItem* Property() const { return FProperty; }
  void SetProperty(TPropertyItem* Value);
  void SetCreationalWizard(TCreationalWizardFrame* Value);
  TCreationalWizardFrame* CreationalWizard() const { return FCreationalWizard; }
  // Runs the presets menu below AControl.
  void ExecutePreset(QWidget* AControl);

  // --- IMemberCreationalWizardHost ---
  QString GetDefaultValue() override;
  QString GetMemberName() override;
  TCodeItemKind GetMemberType() override { return ckProperty; }
  QString GetTypeName() override;
  bool GetMemberIsStatic() override;

  // Field access is possible in the group: no interface, the group enabled, no array.
  bool IsFieldAccessEnabled(QGroupBox* Group) const;
  bool MaintainsStateField() const;
  TClassItem* BaseClassRef() const { return FBaseClassRef; }
  bool IsInterface() const { return FIsInterface; }
  TPascalClassifierKind* Classifier() const;

  // --- the readings and settings of the controls ---
  QString PropName() const;
  QString DataName() const;
  TDataType DataType() const;
  TVisibility Visibility() const;
  void SetVisibility(TVisibility Value);
  bool IsArray() const;
  QString ArrayStr() const;
  bool IsIndexed() const;
  QString IndexStr() const;
  bool IsStored() const;
  QString StorageStr() const;
  TDefaultSpecifier DefaultSpec() const;
  QString DefaultStr() const;
  QString ImplementsStr() const;
  QString DispID() const;
  bool IsOverride() const;
  bool IsStaticProperty() const;
  bool IsMulticastEvent() const;
  bool HasStateField() const;
  QString ReadSpec() const;
  QString WriteSpec() const;
  QString WritePar() const;
  TRWAccessEx ReadAccess() const;
  void SetReadAccess(TRWAccessEx Value);
  TRWAccessEx WriteAccess() const;
  void SetWriteAccess(TRWAccessEx Value);
  TBindingKind ReadBinding() const;
  void SetReadBinding(TBindingKind Value);
  TBindingKind WriteBinding() const;
  void SetWriteBinding(TBindingKind Value);
  TVisibility ReadMethodVisibility() const;
  void SetReadMethodVisibility(TVisibility Value);
  TVisibility WriteMethodVisibility() const;
  void SetWriteMethodVisibility(TVisibility Value);
  TPropertyEditMode EditMode() const { return FEditMode; }
  void SetEditMode(TPropertyEditMode Value);
  QString GetterSnippet() const;
  QString SetterSnippet() const;
  void SetGetterSnippet(const QString& Name);
  void SetSetterSnippet(const QString& Name);

  // The handlers the preset target and the tests run as the controls would.
  void ReadAccessChange();
  void WriteAccessChange();
  void ArrayClick();
  void StateFieldClick();
  void ReadBindingClick();
  void WriteBindingClick();
  void DefaultClick();
  // The custom specifier lists as they drop down.
  void FillReadSpecList();
  void FillWriteSpecList();
  // The storage list: the Boolean fields, properties and functions of the holding type.
  QStringList StorageList() const;

  QLabel* NameLabel() const { return FNameLabel; }
  QLineEdit* NameEdit() const { return FNameEdit; }
  TTypeNameEdit* TypeSelector() const { return FTypeSelector; }
  QCheckBox* ArrayBox() const { return FArrayBox; }
  QComboBox* ArrayEdit() const { return FArrayEdit; }
  QCheckBox* DefaultArrayBox() const { return FDefaultArrayBox; }
  QGroupBox* VisibilitySelector() const { return FVisibilitySelector; }
  QGroupBox* ReadAccessGroup() const { return FReadAccessGroup; }
  QGroupBox* WriteAccessGroup() const { return FWriteAccessGroup; }
  QRadioButton* ReadRadio(TRWAccessEx Access) const { return FReadRadios[Access]; }
  QRadioButton* WriteRadio(TRWAccessEx Access) const { return FWriteRadios[Access]; }
  TRefillComboBox* ReadSpecEdit() const { return FReadSpecEdit; }
  TRefillComboBox* WriteSpecEdit() const { return FWriteSpecEdit; }
  QComboBox* ReadBindingCombo() const { return FReadBindingCombo; }
  QComboBox* WriteBindingCombo() const { return FWriteBindingCombo; }
  QComboBox* ReadVisibilityCombo() const { return FReadVisibilityCombo; }
  QComboBox* WriteVisibilityCombo() const { return FWriteVisibilityCombo; }
  QLabel* ReadCodeLbl() const { return FReadCodeLbl; }
  QLabel* WriteCodeLbl() const { return FWriteCodeLbl; }
  QComboBox* GetterCombo() const { return FGetterCombo; }
  QComboBox* SetterCombo() const { return FSetterCombo; }
  QComboBox* WriteParEdit() const { return FWriteParEdit; }
  QCheckBox* ConstParBox() const { return FConstParBox; }
  QCheckBox* StateFieldBox() const { return FStateFieldBox; }
  QCheckBox* IndexedBox() const { return FIndexedBox; }
  QLineEdit* IndexEdit() const { return FIndexEdit; }
  QLineEdit* DispIDEdit() const { return FDispIDEdit; }
  QCheckBox* StoredBox() const { return FStoredBox; }
  QComboBox* StorageEdit() const { return FStorageEdit; }
  QComboBox* DefaultSpecGroup() const { return FDefaultSpecGroup; }
  QComboBox* DefaultStrEdit() const { return FDefaultStrEdit; }
  QComboBox* ImplementsEdit() const { return FImplementsEdit; }
  QCheckBox* OverrideBox() const { return FOverrideBox; }
  QCheckBox* StaticBox() const { return FStaticBox; }
  QCheckBox* MulticastBox() const { return FMulticastBox; }
  TVisibilityEnhancer* VisibilityEnhancer() const { return FVisibilityEnhancer; }

private:
  void LoadSettings();
  TPascalPropertyLinks* Links() const;
  TPascalPropertyEditLinks* EditLinks() const;
  void Changed();
  void UpdateReadSpec();
  void UpdateWriteSpec();
  void IndexRule();
  void IndexClick();
  void StateFieldRule();
  void FieldAccessRule(QGroupBox* Group);
  void DefaultArrayClick();
  void OverrideClick();
  void MulticastClick();
  void TypeChange();
  void NameChange();
  void StaticClick();
  void StoredRule();
  void StoredClick();
  void DefaultRule();
  void DispIDRule();
  void ConstParamRule();
  void WriteParamRule();
  void ReadBindingRule();
  void WriteBindingRule();
  void ReadVisibilityRule();
  void WriteVisibilityRule();
  void BindingClick(QComboBox* Binding, TVisibilityEnhancer* Accessor);
  void ReadCodeRule();
  void WriteCodeRule();
  bool SnippetUsesStateField(const QString& TypeName, const QString& Snippet) const;
  void ReflectAccessCodePreferences();
  void LoadImplementsList();
  QString DefaultGetterName() const;
  QString DefaultSetterName() const;
  QString DefaultStateFieldName() const;
  QStringList SpecList(bool Write) const;

  TPropertyItem* FProperty = nullptr;
  TClassItem* FBaseClassRef = nullptr;
  TPropertyEditMode FEditMode = pemEditProperty;
  bool FIsInterface = false;
  bool FHadRMethod = false;
  bool FHadWMethod = false;
  int FClassListChangedId = -1;
  TCreationalWizardFrame* FCreationalWizard = nullptr;

  QGroupBox* FSignatureGroup;
  QLabel* FNameLabel;
  QLineEdit* FNameEdit;
  QLabel* FTypeLabel;
  TTypeNameEdit* FTypeSelector;
  QCheckBox* FArrayBox;
  QComboBox* FArrayEdit;
  QCheckBox* FDefaultArrayBox;
  QGroupBox* FVisibilitySelector;
  QGroupBox* FReadAccessGroup;
  QGroupBox* FWriteAccessGroup;
  QRadioButton* FReadRadios[4];
  QRadioButton* FWriteRadios[4];
  TRefillComboBox* FReadSpecEdit;
  TRefillComboBox* FWriteSpecEdit;
  QGroupBox* FReadMethodGroup;
  QGroupBox* FWriteMethodGroup;
  QComboBox* FReadBindingCombo;
  QComboBox* FWriteBindingCombo;
  QComboBox* FReadVisibilityCombo;
  QComboBox* FWriteVisibilityCombo;
  QLabel* FReadCodeLbl;
  QLabel* FWriteCodeLbl;
  QComboBox* FGetterCombo;
  QComboBox* FSetterCombo;
  QComboBox* FWriteParEdit;
  QCheckBox* FConstParBox;
  QGroupBox* FStateFieldGroup;
  QCheckBox* FStateFieldBox;
  QGroupBox* FOptionsGroup;
  QCheckBox* FIndexedBox;
  QLineEdit* FIndexEdit;
  QLineEdit* FDispIDEdit;
  QCheckBox* FStoredBox;
  QComboBox* FStorageEdit;
  QComboBox* FDefaultSpecGroup;
  QComboBox* FDefaultStrEdit;
  QComboBox* FImplementsEdit;
  QCheckBox* FOverrideBox;
  QCheckBox* FStaticBox;
  QCheckBox* FMulticastBox;
  TVisibilityEnhancer* FVisibilityEnhancer = nullptr;
  TVisibilityEnhancer* FReadVisibilityEnhancer = nullptr;
  TVisibilityEnhancer* FWriteVisibilityEnhancer = nullptr;
  TComboHistory* FArrayHistory = nullptr;
  TComboHistory* FDefaultStrHistory = nullptr;
  TComboHistory* FWriteParHistory = nullptr;
};

// The preset target "property-dialog" over a property page.
class TPropertyEditorPresetTarget : public IDialogPresetTarget {
public:
  TPropertyEditorPresetTarget(TPropertyEditorFrame* AForm, QWidget* APopupControl);

  void ApplyPresets(const TDictionary& Presets) override;
  void GetAvailableAttributes(TDictionary& Attributes) override;
  TSourceLanguageKind Language() override { return lanPascal; }
  QWidget* PopupControl() override { return FPopupControl; }
  QString PresetType() override { return QStringLiteral("property-dialog"); }

  // A blank value gives scDefault; else the first visibility whose Pascal text equals the
  // value without regard to case, accepted only when the classifier supports it.
  bool StrToVisibility(const QString& Value, TVisibility& Visibility) const;

private:
  TPropertyEditorFrame* FForm;
  TClassifierKind* FClassifier;
  QWidget* FPopupControl;
};

// The access names of the presets, indexed by TRWAccessEx.
QString PropertyAccessName(TRWAccessEx Access);

inline constexpr char SPropNoReadWrite[] = "Property without read or write specifier is not allowed";
inline constexpr char SMulticastNoAddRemove[] = "Multicast Event without add or remove specifier is not allowed";
inline constexpr char SVoidPropertiesNotAllowed[] = "Void properties are not allowed";
inline constexpr char SUndefinedDefaultSpec[] = "undefined default specifier";
inline constexpr char SInvalidWriteParam[] = "%s is not a valid write method parameter";
inline constexpr char SInvalidIndexSpec[] = "%s is not a valid index specifier";
inline constexpr char SInvalidStorageSpec[] = "%s is not a valid storage specifier";

}  // namespace kyx
