// The entity insight bar: a tool bar that shows the attributes of the selected code entities
// (the item at the editor cursor, or members selected in the explorer) and changes them in
// place.
//
// TEntityInsightHost owns the attribute objects of one bar and feeds them the selection; each
// attribute (a TKyxEIAttribute) owns one control on the bar: a button, a button with a menu of
// values (TListAttribute), or an edit box in a resizable panel. Changes go to the source through
// the provider's IEntityInsightEditor, always on the validated selection (TEntityInsightHost::
// ValidateSelection); the bar is refilled by the provider's next entity report after the
// re-parse.
//
// The selection is held together with the tree its items belong to (shared with the module
// cache entry): a re-parse that swaps a new tree in never frees the items the bar still shows,
// and validation refuses a selection whose tree is no longer the module's current one, as for
// any selection out of step with the code.
//
// Attribute life cycle: the host makes an attribute (its constructor creates nothing that
// needs a virtual call), then calls CreateControls, the second construction step that builds
// its action and controls; Initialize follows from the host's Initialize.
#pragma once

#include "Common/KvEngineDefs.h"
#include "IDEExplorer/EntityInsight/EntityInsightAPI.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class QComboBox;
class QEvent;

namespace kyx {

class IEntityInsightEditor;
class TClassifierKind;
class TCodeItem;
class TEntityInsightHost;
class TLanguageObserver;
class TModuleItem;
class TPopupActionBar;
class TSizingPanel;
class TSourceLanguage;
class TTypeNameEdit;

// --- attributes ---------------------------------------------------------------------------------

// The base of all attributes.
class TKyxEIAttribute : public TObject {
public:
  explicit TKyxEIAttribute(TEntityInsightHost* AHost);
  // Frees the action and the control (and a drop-down menu) that are still there.
  ~TKyxEIAttribute() override;

  // The second construction step: the action and the control. Base: the action only.
  virtual void CreateControls();

  // --- virtual operations (the base bodies do nothing unless stated) ---
  virtual void ActionExecute(TObject* Sender);
  virtual void ActionUpdate(TObject* Sender);
  // The height the attribute's control needs on the bar; 0 here.
  virtual int GetMinHeight();
  virtual void LanguageChange();
  // The class name without a leading "TKyx" and a trailing "Attribute" (the bar itself does not
  // use it).
  virtual QString TBItemName() const;
  virtual void Cleared();
  // The bar belongs to a window other than the top one.
  virtual void InactiveState();
  virtual void Initialize();
  virtual void ProviderChanged();
  // A new selection: the entities, the kinds among them and the rules of their container.
  virtual void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier);
  // The entity at the cursor cannot be determined at the moment.
  virtual void UndeterminedState();

  TAction* Action() const { return FAction; }
  QWidget* Control() const { return FControl; }
  TEntityInsightHost* Host() const { return FHost; }
  bool AllEqual() const { return FAllEqual; }

  // The provider's editor; the null editor without host.
  IEntityInsightEditor* GetEditor() const;
  // The host's language; the default language without host.
  TSourceLanguage* GetLanguage() const;
  // The host's provider; the null provider without host.
  TEntityInsightProviderPtr GetProvider() const;
  TToolBar* GetToolbar() const;
  // Without host the silent abort; else the host's validated selection.
  TList* ValidateSelection() const;

protected:
  // A tool button owned by the host's owner, appended to the bar and bound to the action; it
  // becomes the control.
  TToolButton* AddButton();
  // The same with a drop-down button whose menu is owned by the host's owner.
  TToolButton* AddDropDown();
  // Appends any control; it becomes the control.
  void AddControl(QWidget* AControl);
  // Does nothing: the bar has no separators between attributes.
  void AddSeparator() {}
  // Setting a different value repaints the bar.
  void SetAllEqual(bool Value);
  // The host's owner (what owns the controls); nullptr without one.
  QObject* ControlOwner() const;

private:
  QPointer<TAction> FAction;
  bool FAllEqual = true;
  QPointer<QWidget> FControl;
  QPointer<QWidget> FMenu;
  TEntityInsightHost* FHost;
};

// A bar item: disabled while the window is not the top one.
class TTBXItemAttribute : public TKyxEIAttribute {
public:
  using TKyxEIAttribute::TKyxEIAttribute;
  void InactiveState() override;
};

// A two-state button.
class TKyxToggleAttribute : public TTBXItemAttribute {
public:
  using TTBXItemAttribute::TTBXItemAttribute;
};

// The non-generic half of TListAttribute: the bar button with its menu of value actions.
class TListAttributeBase : public TTBXItemAttribute {
public:
  using TTBXItemAttribute::TTBXItemAttribute;
  // Frees every action of the list, then the list.
  ~TListAttributeBase() override;

  // The base action, a drop-down button that opens its menu when pressed anywhere, the value
  // actions (CreateActions) and the menu: one item per action in order, with a separator
  // wherever an action's Category differs from the one before (starting from the empty one).
  void CreateControls() override;

  TActionList* ActionList() const { return FActionList.get(); }
  TToolButton* ToolButton() const { return FToolButton; }
  // Runs AttributeActionUpdate for every action of the list (before the menu shows).
  void UpdateActions();

protected:
  virtual void AttributeActionExecute(TObject* Sender) = 0;
  virtual void AttributeActionUpdate(TObject* Sender) = 0;
  // Adds the value actions to ActionList (base: none).
  virtual void CreateActions() {}
  // The update of an action that carries no value (base: nothing).
  virtual void UpdateAction(TCustomAction* Action);
  // The execution of an action that carries no value (base: nothing).
  virtual void ExecuteAction(TCustomAction* Action);
  // Hooks a new action of the list to AttributeActionExecute and AttributeActionUpdate.
  void BindAction(TCustomAction* Action);

private:
  std::unique_ptr<TActionList> FActionList;
  QPointer<TToolButton> FToolButton;
};

// An attribute whose button opens a menu with one entry per value of T.
template <typename T>
class TListAttribute : public TListAttributeBase {
public:
  // A menu action that carries one value.
  class TListAction : public TAction {
  public:
    TListAction(TActionList* AList, T AValue) : TAction(AList), FValue(AValue) {}
    const T& Value() const { return FValue; }

  private:
    T FValue;
  };

  using TListAttributeBase::TListAttributeBase;

protected:
  virtual bool GetItemChecked(const T&) { return false; }
  virtual bool GetItemVisible(const T&) { return true; }
  // A value action runs ExecuteValue; any other action ExecuteAction.
  void AttributeActionExecute(TObject* Sender) override {
    if (auto* Value = dynamic_cast<TListAction*>(Sender)) {
      ExecuteValue(Value->Value());
    } else if (auto* Other = dynamic_cast<TCustomAction*>(Sender)) {
      ExecuteAction(Other);
    }
  }
  // A value action takes Checked, Visible, ImageIndex and Caption from its value; any other
  // action goes to UpdateAction.
  void AttributeActionUpdate(TObject* Sender) override {
    if (auto* Value = dynamic_cast<TListAction*>(Sender)) {
      Value->SetChecked(GetItemChecked(Value->Value()));
      Value->SetVisible(GetItemVisible(Value->Value()));
      Value->SetImageIndex(GetItemImageIndex(Value->Value()));
      Value->SetCaption(GetItemCaption(Value->Value()));
    } else if (auto* Other = dynamic_cast<TCustomAction*>(Sender)) {
      UpdateAction(Other);
    }
  }
  virtual void ExecuteValue(const T& Value) = 0;
  virtual QString GetItemCaption(const T&) { return QString(); }
  virtual int GetItemImageIndex(const T&) { return -1; }

  // A new value action of the list, bound to the attribute.
  TListAction* AddValueAction(T Value, const QString& Category = QString()) {
    auto* Action = new TListAction(ActionList(), Value);
    Action->SetCategory(Category);
    BindAction(Action);
    return Action;
  }
};

// Where the entities come from: the provider's type as image and hint; pressing it does nothing.
class TKyxProviderTypeAttribute : public TKyxEIAttribute {
public:
  using TKyxEIAttribute::TKyxEIAttribute;
  void CreateControls() override;
  void Initialize() override;
  void ProviderChanged() override;
  // Ignores its arguments: the image and hint of the provider's type.
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;
};

// The kind of the selection as image; the declaration as hint; pressing it scrolls the editor
// to the entity (a routine's implementation when it has one).
class TKyxEntityTypeAttribute : public TKyxEIAttribute {
public:
  // Declarations longer than this many lines are cut in the hint.
  static constexpr int MaxHintLines = 8;

  using TKyxEIAttribute::TKyxEIAttribute;
  void CreateControls() override;
  void ActionExecute(TObject* Sender) override;
  void Initialize() override;
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;

  // The hint text of one entity: its declaration, inside a class followed by a line "in " and
  // the class's dotted name path; wrapped by the language's module editor options, cut after
  // MaxHintLines lines, trailing blanks trimmed and line breaks escaped for hints.
  static QString FormatDeclaration(TCodeItem* Entity);

  int Column() const { return FColumn; }
  int FocusLine() const { return FFocusLine; }
  int TopLine() const { return FTopLine; }

private:
  int32_t FColumn = 0;
  int32_t FFocusLine = -1;
  int32_t FTopLine = -1;
};

// The name box: shows the entity's name (its dotted path while not focused), renames it on
// Enter, and lists where to jump to.
class TKyxNameAttribute : public TKyxEIAttribute {
public:
  using TKyxEIAttribute::TKyxEIAttribute;
  ~TKyxNameAttribute() override;
  void CreateControls() override;
  int GetMinHeight() override;
  void InactiveState() override;
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;
  void UndeterminedState() override;

  QComboBox* Edit() const;
  bool EditEnabled() const { return FEnabled; }
  const QString& EntityName() const { return FName; }
  const QString& FullName() const { return FFullName; }

  // Renames the selected entity to the box's text (when the name is editable).
  void CommitNameChange();
  // Fills the list from the provider's navigation context (see the class comment).
  void FillNavigationList();
  // Scrolls the editor to the row's line.
  void NavigateToRow(int Row);

private:
  class TNameKeyFilter;
  bool FilterEvent(QObject* Watched, QEvent* Event);
  void EditEnter();
  void EditExit();
  void ListClosed();

  QPointer<QComboBox> FEdit;
  bool FEnabled = false;
  QString FFullName;
  QString FName;
  std::unique_ptr<QObject> FKeyFilter;
};

// The (return) type edit: shows the first entity's type and changes the type of the selection.
class TKyxTypeNameAttribute : public TKyxEIAttribute {
public:
  using TKyxEIAttribute::TKyxEIAttribute;
  void CreateControls() override;
  int GetMinHeight() override;
  void InactiveState() override;
  void LanguageChange() override;
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;
  void UndeterminedState() override;

  TTypeNameEdit* TypeSelector() const;
  const QString& TypeName() const { return FTypeName; }

  // Changes the type of the selection to the edit's text.
  void CommitTypeName();
  // The language's name of the void type, then the commit.
  void SetVoid();

private:
  class TTypeKeyFilter;
  bool FilterEvent(QObject* Watched, QEvent* Event);

  QString FTypeName;
  QPointer<TTypeNameEdit> FTypeSelector;
  std::unique_ptr<QObject> FKeyFilter;
};

// --- the modifier attributes ----------------------------------------------------------------------
//
// Each changes one modifier of the selected entities through the provider's editor; a choice
// takes the editor, validates the selection and calls the editor with the validated list.

// A Pascal method's binding as the bar offers it.
enum TPascalBinding : uint8_t {
  pbNonVirtual,
  pbVirtual,
  pbDynamic,
  pbOverride,
  pbVirtualAbstract,
  pbDynamicAbstract,
  pbOverrideAbstract,
  pbMessage,
};
using TPascalBindings = TSet<TPascalBinding, 8>;

// An instance method, a class method or a static class method.
enum TPascalMethodType : uint8_t { pmtInstance, pmtClassMethod, pmtStaticClassMethod };
using TPascalMethodTypes = TSet<TPascalMethodType, 8>;

// The visibility menu: one entry per visibility the container and the language support.
class TKyxVisibilityAttribute : public TListAttribute<TVisibility> {
public:
  using TListAttribute<TVisibility>::TListAttribute;
  void CreateControls() override;
  void LanguageChange() override;
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;

  TVisibility CurrentValue() const { return FCurrentValue; }
  TVisibilities SupportedValues() const { return FSupportedValues; }

protected:
  void CreateActions() override;
  void ExecuteValue(const TVisibility& Value) override;
  QString GetItemCaption(const TVisibility& Value) override;
  bool GetItemChecked(const TVisibility& Value) override { return Value == FCurrentValue; }
  int GetItemImageIndex(const TVisibility& Value) override;
  bool GetItemVisible(const TVisibility& Value) override { return FSupportedValues.Contains(Value); }

private:
  TVisibilities FSupportedValues;
  TVisibility FCurrentValue = scDefault;
};

// The parameter wizard for the selected routines.
class TKyxParamsAttribute : public TTBXItemAttribute {
public:
  using TTBXItemAttribute::TTBXItemAttribute;
  void CreateControls() override;
  // Runs the parameter wizard on the first entity's parameters; when it is confirmed, the
  // selection gets the new list.
  void ActionExecute(TObject* Sender) override;
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;

  const QString& Parameters() const { return FParameters; }

private:
  QString FParameters;
};

// The binding menu of Pascal methods.
class TKyxBindingAttribute : public TListAttribute<TPascalBinding> {
public:
  using TListAttribute<TPascalBinding>::TListAttribute;
  void CreateControls() override;
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;

  // A method's binding: its binding kind, abstract methods as the abstract variants.
  static TPascalBinding MethodBinding(const TCodeItem* Method);
  // The directives that give the binding (within BindingDirectiveMask); the message binding
  // is an internal error.
  static TMethodDirectives BindingDirectives(TPascalBinding Value);
  static const TMethodDirectives BindingDirectiveMask;
  static QString BindingCaption(TPascalBinding Value);
  static int BindingImageIndex(TPascalBinding Value);

  TPascalBinding CurrentValue() const { return FCurrentValue; }
  TPascalBindings SupportedValues() const { return FSupportedValues; }

protected:
  void CreateActions() override;
  void ExecuteValue(const TPascalBinding& Value) override;
  QString GetItemCaption(const TPascalBinding& Value) override { return BindingCaption(Value); }
  bool GetItemChecked(const TPascalBinding& Value) override { return Value == FCurrentValue; }
  int GetItemImageIndex(const TPascalBinding& Value) override { return BindingImageIndex(Value); }
  bool GetItemVisible(const TPascalBinding& Value) override { return FSupportedValues.Contains(Value); }

private:
  TPascalBinding FCurrentValue = pbNonVirtual;
  TPascalBindings FSupportedValues;
};

// Instance, class or static class method.
class TKyxMethodTypeAttribute : public TListAttribute<TPascalMethodType> {
public:
  using TListAttribute<TPascalMethodType>::TListAttribute;
  void CreateControls() override;
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;

  static TPascalMethodType MethodType(const TCodeItem* Method);
  static const TMethodDirectives MethodTypeDirectiveMask;

  TPascalMethodType CurrentValue() const { return FCurrentValue; }
  TPascalMethodTypes SupportedValues() const { return FSupportedValues; }

protected:
  void CreateActions() override;
  void ExecuteValue(const TPascalMethodType& Value) override;
  QString GetItemCaption(const TPascalMethodType& Value) override;
  bool GetItemChecked(const TPascalMethodType& Value) override { return Value == FCurrentValue; }
  int GetItemImageIndex(const TPascalMethodType& Value) override;
  bool GetItemVisible(const TPascalMethodType& Value) override { return FSupportedValues.Contains(Value); }

private:
  TPascalMethodType FCurrentValue = pmtInstance;
  TPascalMethodTypes FSupportedValues;
};

// Toggles the overload directive; a mixed selection becomes like its first routine.
class TKyxOverloadAttribute : public TKyxToggleAttribute {
public:
  using TKyxToggleAttribute::TKyxToggleAttribute;
  void CreateControls() override;
  void ActionExecute(TObject* Sender) override;
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;

  bool IsOverload() const { return FIsOverload; }

private:
  bool FIsOverload = false;
};

// The calling convention menu.
class TKyxCallConventionAttribute : public TListAttribute<TCallConvention> {
public:
  using TListAttribute<TCallConvention>::TListAttribute;
  void CreateControls() override;
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;

  TCallConvention CurrentValue() const { return FCurrentValue; }

protected:
  void CreateActions() override;
  void ExecuteValue(const TCallConvention& Value) override;
  QString GetItemCaption(const TCallConvention& Value) override;
  bool GetItemChecked(const TCallConvention& Value) override { return Value == FCurrentValue; }

private:
  TCallConvention FCurrentValue = ccDefault;
};

// Instance or static field.
class TKyxFieldKindAttribute : public TListAttribute<TFieldKind> {
public:
  using TListAttribute<TFieldKind>::TListAttribute;
  void CreateControls() override;
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;

  // The image of a field kind; a kind without one is an internal error.
  static int FieldKindImageIndex(TFieldKind Kind);

  TFieldKind CurrentValue() const { return FCurrentValue; }
  TFieldKinds SupportedValues() const { return FSupportedValues; }

protected:
  void CreateActions() override;
  void ExecuteValue(const TFieldKind& Value) override;
  QString GetItemCaption(const TFieldKind& Value) override;
  bool GetItemChecked(const TFieldKind& Value) override { return Value == FCurrentValue; }
  bool GetItemVisible(const TFieldKind& Value) override { return FSupportedValues.Contains(Value); }

private:
  TFieldKind FCurrentValue = fkInstance;
  TFieldKinds FSupportedValues;
};

// Adds a "method-implementation" snippet to the implementations of the selected methods. The
// menu holds the snippets there were when the attribute was made.
class TKyxAddCodeSnippetAttribute : public TListAttribute<QString> {
public:
  using TListAttribute<QString>::TListAttribute;
  void CreateControls() override;
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;

protected:
  void CreateActions() override;
  // "Edit implementation snippets...": the snippet type's dialog.
  void ExecuteAction(TCustomAction* Action) override;
  void ExecuteValue(const QString& Value) override;
  QString GetItemCaption(const QString& Value) override { return Value; }

private:
  TAction* FEditAction = nullptr;
};

// Toggles one hint directive; every selected entity gets the first one's directives with that
// one toggled.
class TKyxHintDirectivesAttribute : public TListAttribute<THintDirective> {
public:
  using TListAttribute<THintDirective>::TListAttribute;
  void CreateControls() override;
  void SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) override;

  THintDirectives CurrentValues() const { return FCurrentValues; }
  THintDirectives SupportedValues() const { return FSupportedValues; }

protected:
  void CreateActions() override;
  void ExecuteValue(const THintDirective& Value) override;
  QString GetItemCaption(const THintDirective& Value) override;
  bool GetItemChecked(const THintDirective& Value) override { return FCurrentValues.Contains(Value); }
  bool GetItemVisible(const THintDirective& Value) override { return FSupportedValues.Contains(Value); }

private:
  THintDirectives FCurrentValues;
  THintDirectives FSupportedValues;
};

// --- the host -------------------------------------------------------------------------------------

class TEntityInsightHost : public QObject, public TObject {
  Q_OBJECT
public:
  // The selection list, the default language with its classifier of ckNone, the language
  // observer and the attribute list. AOwner owns the host and the attributes' controls.
  explicit TEntityInsightHost(QObject* AOwner);
  ~TEntityInsightHost() override;

  // The attributes in creation order (the bar's left-to-right order).
  int Count() const { return FAttributes.Count(); }
  TKyxEIAttribute* Attributes(int Index) const { return static_cast<TKyxEIAttribute*>(FAttributes.Get(Index)); }
  // The first attribute of class A; nullptr when there is none.
  template <class A>
  A* FindAttribute() const {
    for (int i = 0; i < Count(); ++i)
      if (auto* Result = dynamic_cast<A*>(Attributes(i))) return Result;
    return nullptr;
  }

  // In compact mode the provider type, entity type and name attributes are left out. A change
  // frees the attributes and, with a bar, creates them again.
  bool CompactMode() const { return FCompactMode; }
  void SetCompactMode(bool Value);
  TSourceLanguage* Language() const { return FLanguage; }
  // The provider; the null provider (then stored) when none is set. Setting a different one
  // clears the selection and tells every attribute.
  TEntityInsightProviderPtr Provider();
  void SetProvider(const TEntityInsightProviderPtr& Value);
  TToolBar* Toolbar() const { return FToolbar; }
  // Detaches from the old bar (its attributes go), then attaches to Value (nil: none) and
  // creates the attributes on it.
  void SetToolbar(TToolBar* Value);

  // Every attribute's Initialize, then the bar's ButtonHeight becomes the largest
  // GetMinHeight.
  void Initialize();
  // The selection becomes List's items (nil: none), each routine with a declaration replaced by
  // that declaration; then the attributes get it.
  void SelectEntities(TList* List);
  void InactiveState();
  void UndeterminedState();
  // The provider's BeforeEdit.
  void BeforeEdit();
  // The selection, once the provider validated it and its tree is still the module's current
  // one (else "Entities to be modified out of sync with current selection").
  TList* ValidateSelection();
  void BeginUpdate() {}
  void EndUpdate() {}

  // The current selection (not validated), the kinds in it and the container's rules.
  TList* Selection() { return &FSelection; }
  // The list of the attributes' actions (the host's own), with the bar's images.
  TActionList* Actions() const { return FActions; }
  TCodeItems EntityKinds() const { return FEntityKinds; }
  TClassifierKind* Classifier() const { return FClassifier; }
  // The kind of the container of the selection: each item's nearest module, namespace, enum or
  // class-kind ancestor; ckCustom when an item has none or when the items disagree.
  static TCodeItemKind ContainerKind(TList* Selection);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void CreateAttributes();
  void FreeAttributes();
  template <class A>
  A* AddAttribute();
  void LoadSelection();
  void LayoutControls();
  // What a window's cancel-mode message does: closes an open menu or drop-down of the bar.
  void CancelMode();
  void ToolBarMouseDown();
  void ToolbarDestroyed();
  void LanguageChanged();

  TObjectList FAttributes;
  TActionList* FActions = nullptr;
  TClassifierKind* FClassifier = nullptr;
  bool FCompactMode = false;
  TCodeItems FEntityKinds;
  TSourceLanguage* FLanguage = nullptr;
  TLanguageObserver* FLanguageObserver = nullptr;
  TEntityInsightProviderPtr FProvider;
  TList FSelection;
  // The tree the selection's items belong to, kept alive while the bar shows them; nil when the
  // items were not of the provider's current tree already when they came.
  std::shared_ptr<TModuleItem> FSelectionTree;
  QPointer<TToolBar> FToolbar;
  QMetaObject::Connection FToolbarDestroyed;
};

}  // namespace kyx
