// The page of the indexer dialog: an array property of a class (name, index parameters, type,
// visibility, default array property) with the implementation template it is written from:
// getter and setter with their binding and visibility as the template has code for them, and
// where the template's constructor and destructor code goes.
//
// The templates come from the indexer store of the class's language (the "Indexers" folder of
// the shared data folder); the first entry of the template list is a placeholder that carries
// no template ("«do not apply indexer implementation»", or "«no indexer implementations
// found»" when the folder holds none), and OK is refused while it is selected.
#pragma once

#include "Common/KvEngineDefs.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Frame.h"
#include "World/DataTyp.h"

#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace kyx {

class TClassItem;
class TComboHistory;
class TIndexerImplementation;
class TIndexerStore;
class TIndexerTemplateInfo;
class TMethodItem;
class TPascalPropertyEditLinks;
class TTypeNameEdit;
class TVisibilityEnhancer;

class TIndexerEditorFrame : public TBaseEditorFrame {
  Q_OBJECT
public:
  explicit TIndexerEditorFrame(QWidget* AParent = nullptr);
  ~TIndexerEditorFrame() override;

  QWidget* GetActiveControl() override;
  void ApplySettings() override;
  void Initialize() override;
  void Validate() override;
  bool ResolveDocMacro(const QString& Macro, QString& Value) override;

  TIndexerTemplateInfo* Indexer() const { return FIndexer; }
  // Loads the item (nullptr forgets it). The item's logical parent must be a class and the
  // item must have property links (EInvalidOperation otherwise).
  void SetIndexer(TIndexerTemplateInfo* Value);
  // The templates of the language; a change of language reloads them.
  void SetLanguage(TSourceLanguageKind Value);
  // The getter and setter boxes and the target combos follow the selected template.
  void ImplementationComboChange();
  // With a template selected: the item's wizard data gets the target methods, its member the
  // template's constructor and destructor code and no parameter.
  void CommitCreationalWizard();
  TMethodItem* TargetConstructor() const;
  TMethodItem* TargetDestructor() const;

  QString PropName() const;
  void SetPropName(const QString& Value);
  // The trimmed text.
  QString ArrayStr() const;
  void SetArrayStr(const QString& Value);
  QString DataName() const;
  TDataType DataType() const;
  TVisibility Visibility() const;
  TRWAccessEx ReadAccess() const;
  TRWAccessEx WriteAccess() const;
  TBindingKind ReadBinding() const;
  void SetReadBinding(TBindingKind Value);
  TBindingKind WriteBinding() const;
  void SetWriteBinding(TBindingKind Value);
  // The selected template; nullptr for a placeholder entry.
  TIndexerImplementation* CurImplementation() const;

  QLabel* NameLabel() const { return FNameLabel; }
  QLineEdit* NameEdit() const { return FNameEdit; }
  QComboBox* ArrayEdit() const { return FArrayEdit; }
  TTypeNameEdit* TypeSelector() const { return FTypeSelector; }
  QComboBox* VisibilityCombo() const { return FVisibilityCombo; }
  QCheckBox* DefaultArrayBox() const { return FDefaultArrayBox; }
  QComboBox* ImplementationCombo() const { return FImplementationCombo; }
  QCheckBox* GetterBox() const { return FGetterBox; }
  QComboBox* ReadBindingCombo() const { return FReadBindingCombo; }
  QComboBox* ReadVisibilityCombo() const { return FReadVisibilityCombo; }
  QCheckBox* SetterBox() const { return FSetterBox; }
  QComboBox* WriteBindingCombo() const { return FWriteBindingCombo; }
  QComboBox* WriteVisibilityCombo() const { return FWriteVisibilityCombo; }
  QComboBox* ConstructorCombo() const { return FConstructorCombo; }
  QComboBox* DestructorCombo() const { return FDestructorCombo; }
  TIndexerStore* IndexerStore() const { return FIndexerStore.get(); }

private:
  void LoadSettings();
  TPascalPropertyEditLinks* PascalLinks() const;

  TIndexerTemplateInfo* FIndexer = nullptr;
  TClassItem* FBaseClassRef = nullptr;
  bool FLanguageSet = false;
  // Whether the class kind has constructors and destructors (the target combos' own enabling).
  bool FConstructorsSupported = false;
  bool FDestructorsSupported = false;
  TSourceLanguageKind FLanguage = lanPascal;
  std::unique_ptr<TIndexerStore> FIndexerStore;
  TComboHistory* FArrayHistory = nullptr;
  TVisibilityEnhancer* FVisibilityEnhancer = nullptr;
  TVisibilityEnhancer* FReadVisibilityEnhancer = nullptr;
  TVisibilityEnhancer* FWriteVisibilityEnhancer = nullptr;

  QGroupBox* FSignatureGroup;
  QLabel* FNameLabel;
  QLineEdit* FNameEdit;
  QComboBox* FArrayEdit;
  TTypeNameEdit* FTypeSelector;
  QComboBox* FVisibilityCombo;
  QCheckBox* FDefaultArrayBox;
  QComboBox* FImplementationCombo;
  QCheckBox* FGetterBox;
  QComboBox* FReadBindingCombo;
  QComboBox* FReadVisibilityCombo;
  QCheckBox* FSetterBox;
  QComboBox* FWriteBindingCombo;
  QComboBox* FWriteVisibilityCombo;
  QComboBox* FConstructorCombo;
  QComboBox* FDestructorCombo;
};

inline constexpr char16_t SDoNotApplyIndexer[] = u"\u00abdo not apply indexer implementation\u00bb";
inline constexpr char16_t SNoIndexersFound[] = u"\u00abno indexer implementations found\u00bb";
inline constexpr char SIndexerRequiresParameters[] = "Indexer requires array parameters.";
inline constexpr char SNoIndexerSelected[] = "No indexer implementation selected.";
inline constexpr char SIndexerWithoutAccessors[] = "Indexer property without accessors is not supported.";
inline constexpr char SVoidPropertiesNotAllowed[] = "Void properties are not allowed";
inline constexpr char SIndexerArrayHistory[] = "PropArray";

}  // namespace kyx
