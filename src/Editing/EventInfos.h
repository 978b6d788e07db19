// The working items of the member editors. A dialog that adds or edits an event, a method, a
// routine, a field, a property or an indexer works on a free-standing item of one of these
// classes: a normal code item with the extra settings the dialog needs. An editor makes the
// item (usually without a parent, with ParentRef set to the target), lets the user edit it and
// frees it; the editing engine then writes what the user chose through the item's declaration.
//
// Each item owns what it adds (the rename dictionary, the creational-wizard data, the indexer
// template) and frees it with itself. Items are made through TCodeItem::NewItem / NewChild.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace kyx {

class TClassItem;
class TCreationalWizardData;
class TDesignerInterface;
class TDictionary;
class TIndexerImplementation;

// The values are those of the module editor (ModuleEditors.h); the items only keep them for
// their dialogs.
enum TMemberInsertionMode : uint8_t;
enum TExtractMethodMode : uint8_t;

// Editor-type numbers of the working items that have dialogs of their own.
inline constexpr uint16_t etEventInfoItem = 33;
inline constexpr uint16_t etIndexerTemplateInfo = 35;
inline constexpr uint16_t etPascalEventhandlerInfo = 36;

// What the method dialog is opened for.
enum TMethodEditMode : uint8_t { memAddMethod, memEditMethod, memExtractMethod };

// An event with the settings of the dispatch method that may be generated for it.
class TEventInfoItem : public TEventItem {
public:
  TEventInfoItem();
  const char* ClassName() const override { return "TEventInfoItem"; }
  uint16_t EditorType() const override { return etEventInfoItem; }

  // The binding of the dispatch method.
  TBindingKind DispatchBinding() const { return FDispatchBinding; }
  void SetDispatchBinding(TBindingKind Value) { FDispatchBinding = Value; }
  // The name of the dispatch method.
  const QString& DispatchName() const { return FDispatchName; }
  void SetDispatchName(const QString& Value) { FDispatchName = Value; }
  TVisibility DispatchVisibility() const { return FDispatchVisibility; }
  void SetDispatchVisibility(TVisibility Value) { FDispatchVisibility = Value; }
  // True when a dispatch method is to be generated.
  bool HasDispatch() const { return FHasDispatch; }
  void SetHasDispatch(bool Value) { FHasDispatch = Value; }

private:
  TBindingKind FDispatchBinding = bkStatic;
  QString FDispatchName;
  TVisibility FDispatchVisibility = scDefault;
  bool FHasDispatch = false;
};

// The method dialog's working item.
class TMethodInfoItem : public TMethodItem {
public:
  // Starts with an empty rename dictionary.
  TMethodInfoItem(TMethodEditMode AEditMode, TMemberInsertionMode AInsertionMode);
  ~TMethodInfoItem() override;
  const char* ClassName() const override { return "TMethodInfoItem"; }

  // Whether the generated body starts with a to-do line.
  bool AddToDoItem() const { return FAddToDoItem; }
  void SetAddToDoItem(bool Value) { FAddToDoItem = Value; }
  TMethodEditMode EditMode() const { return FEditMode; }
  void SetEditMode(TMethodEditMode Value) { FEditMode = Value; }
  // What happens to the extracted text (extract mode only).
  TExtractMethodMode ExtractMethodMode() const { return FExtractMethodMode; }
  void SetExtractMethodMode(TExtractMethodMode Value) { FExtractMethodMode = Value; }
  // The name of the code snippet that becomes the method body.
  const QString& ImplementationSnippet() const { return FImplementationSnippet; }
  void SetImplementationSnippet(const QString& Value) { FImplementationSnippet = Value; }
  // Where the implementation goes among the class's implementations.
  TMemberInsertionMode InsertionMode() const { return FInsertionMode; }
  void SetInsertionMode(TMemberInsertionMode Value) { FInsertionMode = Value; }
  // Whether the existing methods of the same name are to be marked overload.
  bool MarkOverload() const { return FMarkOverload; }
  void SetMarkOverload(bool Value) { FMarkOverload = Value; }
  // The member at the editor's current line, not owned; nil once that item is freed.
  TCodeItem* MemberAtCurLine() const { return FMemberAtCurLine.Get(); }
  void SetMemberAtCurLine(TCodeItem* Value) { FMemberAtCurLine.Set(Value); }
  // The parameters renamed in the dialog, as old name = new name.
  TDictionary* RenamedParams() const { return FRenamedParams.get(); }

private:
  bool FAddToDoItem = false;
  TMethodEditMode FEditMode;
  TExtractMethodMode FExtractMethodMode{};
  QString FImplementationSnippet;
  TMemberInsertionMode FInsertionMode;
  bool FMarkOverload = false;
  TItemLink<TCodeItem> FMemberAtCurLine;
  std::unique_ptr<TDictionary> FRenamedParams;
};

// The procedure dialog's working item: a global routine that also collects the parameters
// renamed in the dialog.
class TProcedureInfoItem : public TProcData {
public:
  // Starts with an empty rename dictionary.
  TProcedureInfoItem();
  ~TProcedureInfoItem() override;
  const char* ClassName() const override { return "TProcedureInfoItem"; }

  // The parameters renamed in the dialog, as old name = new name.
  TDictionary* RenamedParams() const { return FRenamedParams.get(); }

private:
  std::unique_ptr<TDictionary> FRenamedParams;
};

// The field dialog's working item, with the creational-wizard data for the new field.
class TFieldEditInfo : public TFieldItem {
public:
  // ADesigner (may be nil) is the form designer of the module; it is not owned.
  explicit TFieldEditInfo(TDesignerInterface* ADesigner);
  ~TFieldEditInfo() override;
  const char* ClassName() const override { return "TFieldEditInfo"; }

  // Made for no base class, with this item as its one member; its base-class query answers
  // GetWizardBaseClass.
  TCreationalWizardData* WizardData() const { return FWizardData.get(); }
  // ParentRef when that is a class item, else nil: the class the item is added to.
  TClassItem* GetWizardBaseClass() const;

private:
  std::unique_ptr<TCreationalWizardData> FWizardData;
};

// The property dialog's working item, with the creational-wizard data for the new property.
class TPropertyEditInfo : public TPropertyItem {
public:
  // ADesigner (may be nil) is the form designer of the module; it is not owned.
  explicit TPropertyEditInfo(TDesignerInterface* ADesigner);
  ~TPropertyEditInfo() override;
  const char* ClassName() const override { return "TPropertyEditInfo"; }

  // As TFieldEditInfo::WizardData.
  TCreationalWizardData* WizardData() const { return FWizardData.get(); }
  // ParentRef when that is a class item, else nil.
  TClassItem* GetWizardBaseClass() const;

private:
  std::unique_ptr<TCreationalWizardData> FWizardData;
};

// The indexer dialog's working item: a property edit item with the indexer template chosen.
class TIndexerTemplateInfo : public TPropertyEditInfo {
public:
  // Starts with an empty template.
  explicit TIndexerTemplateInfo(TDesignerInterface* ADesigner);
  ~TIndexerTemplateInfo() override;
  const char* ClassName() const override { return "TIndexerTemplateInfo"; }
  uint16_t EditorType() const override { return etIndexerTemplateInfo; }

  TIndexerImplementation* Template() const { return FTemplate.get(); }

private:
  std::unique_ptr<TIndexerImplementation> FTemplate;
};

}  // namespace kyx
