// The page of the class dialog: the heading of a class-like type (class, interface, record,
// object, dispinterface, class or record helper): its name, ancestors, implemented interfaces
// (or, by kind, the GUID or the helper's target type), the visibility of a top-level type,
// the style (normal, abstract, sealed), packed, hint directives, and whether a new forward
// declaration is added.
#pragma once

#include "Common/KvEngineDefs.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Frame.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kyx {

class TClassItem;
class THintDirs;
class TPascalClassifierKind;
class TSimpleDropDownEdit;
class TVisibilityEnhancer;

class TClassEditorFrame : public TBaseEditorFrame {
  Q_OBJECT
public:
  // The index of the "GUID" picture among the add-in's images.
  static constexpr int KGUIDImage = 89;

  explicit TClassEditorFrame(QWidget* AParent = nullptr);
  ~TClassEditorFrame() override;

  QWidget* GetActiveControl() override;
  void ApplySettings() override;
  void Initialize() override;
  void Validate() override;
  bool ResolveDocMacro(const QString& Macro, QString& Value) override;

  TClassItem* ClassItem() const { return FClassItem; }
  void SetClassItem(TClassItem* Value);
  // The style's directive and packed.
  TClassDirectives GetDirectives() const;
  void SetDirectives(TClassDirectives Value);
  // After every close: a text of interfaces goes to the top of "InterfaceSupport" (30).
  void SaveState();
  // An item is loaded, its kind supports interfaces and is no helper.
  bool InfoRepresentsInterfaces() const;
  // A new GUID as a Pascal string literal replaces the info text.
  void AssignGUID();
  // The subscription to the class list changes: reloads the lists while an item is loaded.
  void ClassListChanged();

  QLabel* NameLabel() const { return FNameLabel; }
  QLineEdit* NameEdit() const { return FNameEdit; }
  QLabel* AncestorLbl() const { return FAncestorLbl; }
  TSimpleDropDownEdit* AncestorBox() const { return FAncestorBox; }
  QLabel* InfoLabel() const { return FInfoLabel; }
  TSimpleDropDownEdit* InfoEdit() const { return FInfoEdit; }
  QToolButton* GUIDBtn() const { return FGUIDBtn; }
  QComboBox* VisibilityCombo() const { return FVisibilityCombo; }
  TVisibilityEnhancer* VisibilityEnhancer() const { return FVisibilityEnhancer; }
  QComboBox* DirectiveCombo() const { return FDirectiveCombo; }
  QCheckBox* PackedBox() const { return FPackedBox; }
  QCheckBox* ForwardBox() const { return FForwardBox; }
  QToolButton* HintDirsBtn() const { return FHintDirsBtn; }
  THintDirs* HintDirs() const { return FHintDirs; }

protected:
  void InitImages() override;

private:
  void LoadSettings();
  void SetItemClassType(TClassKind Kind);
  void LoadAncestorList();
  void LoadInterfaceList();
  TPascalClassifierKind* Classifier() const;
  bool IsTopLevel() const;
  bool IsInterfaceKind() const { return FClassKind == clInterface || FClassKind == clDispInterface; }
  bool IsHelperKind() const { return FClassKind == clHelper || FClassKind == clRecordHelper; }
  QStringList SplitTypeNames(const QString& Text, bool& Ok) const;

  TClassItem* FClassItem = nullptr;
  TClassKind FClassKind = clClass;
  int FClassListChangedId = -1;

  QLabel* FNameLabel;
  QLineEdit* FNameEdit;
  QLabel* FAncestorLbl;
  TSimpleDropDownEdit* FAncestorBox;
  QLabel* FInfoLabel;
  TSimpleDropDownEdit* FInfoEdit;
  QToolButton* FGUIDBtn;
  QLabel* FLblVisibility;
  QComboBox* FVisibilityCombo;
  QLabel* FLblStyle;
  QComboBox* FDirectiveCombo;
  QCheckBox* FPackedBox;
  QCheckBox* FForwardBox;
  QToolButton* FHintDirsBtn;
  TVisibilityEnhancer* FVisibilityEnhancer = nullptr;
  THintDirs* FHintDirs = nullptr;
};

inline constexpr char SInvalidAncestorSpec[] = "Invalid ancestor specification";
inline constexpr char SInvalidInterfaceSpec[] = "Invalid interface specification";
inline constexpr char SDuplicateAncestor[] = "Duplicate ancestor defined";
inline constexpr char SDuplicateInterface[] = "Duplicate interface defined";
inline constexpr char SAncestorForInterfaces[] = "Ancestor must be defined to support interfaces.";
inline constexpr char SAncestorForHelperInterfaces[] = "Ancestor must be defined for supported interfaces.";
inline constexpr char SHelperInterfacesInfo[] =
    "This dialog cannot be used to edit interface support for helpers.\r\n"
    "Using this dialog is safe and does not modify existing interface support.\r\n"
    "To change interface support, please, use the IDE code editor.";

}  // namespace kyx
