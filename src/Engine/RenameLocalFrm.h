// The data of the rename-in-scope dialog: the item the scope list starts from, the identifier
// to replace, the scopes preselected and chosen, the replacement and its options, and the
// selected text offered as a scope of its own.
#pragma once

#include "Engine/ParseMessages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Types.h"

#include <QString>
#include <memory>

namespace kyx {


// The selected text as a rename scope (kind ckCustom): the selected area and the identifiers
// found in it.
class TSelectionScopeItem : public TCustomCodeItem {
public:
  TSelectionScopeItem();
  ~TSelectionScopeItem() override;
  const char* ClassName() const override { return "TSelectionScopeItem"; }

  TStrings* Identifiers() const;
  // Lines in Top and Bottom, raw columns in Left and Right.
  const TRect& Selection() const { return FSelection; }
  void SetSelection(const TRect& Value) { FSelection = Value; }

private:
  std::unique_ptr<TStringList> FIdentifiers;
  TRect FSelection;
};

// Input and result of the rename-in-scope dialog. The items it names belong to the caller's
// tree; only the selection scope item is its own.
class TKyxRenameLocalData : public TObject {
public:
  TKyxRenameLocalData(TCodeItem* ARefItem, const QString& AInput, TCodeItem* ADefaultScope);
  ~TKyxRenameLocalData() override;

  // The scope preselected when there is no selection.
  TCodeItem* DefaultScope() const { return FDefaultScope; }
  // Also replace in the comments and attributes that belong to the scope.
  bool IncludeProlog() const { return FIncludeProlog; }
  void SetIncludeProlog(bool Value) { FIncludeProlog = Value; }
  // The identifier to replace.
  const QString& Input() const { return FInput; }
  void SetInput(const QString& Value) { FInput = Value; }
  // Also replace inside strings, comments and directives.
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value) { FPlainText = Value; }
  // Whether the include-prolog choice is offered.
  bool PrologEnabled() const { return FPrologEnabled; }
  void SetPrologEnabled(bool Value) { FPrologEnabled = Value; }
  // The item the scope list is built from.
  TCodeItem* RefItem() const { return FRefItem; }
  // The replacement (result).
  const QString& Replace() const { return FReplace; }
  void SetReplace(const QString& Value) { FReplace = Value; }
  // The chosen scope (result): an item of the scope list or the selection scope item.
  TCodeItem* SelectedScope() const { return FSelectedScope; }
  void SetSelectedScope(TCodeItem* Value) { FSelectedScope = Value; }
  // The selection scope item; nil without a selection scope.
  TSelectionScopeItem* Selection() const { return FSelection.get(); }
  bool HasSelection() const { return FSelection != nullptr; }
  // Creates the selection scope item, or frees it (a chosen scope that was it is cleared).
  void SetHasSelection(bool Value);

private:
  TCodeItem* FDefaultScope;
  bool FIncludeProlog = false;
  QString FInput;
  bool FPlainText = false;
  bool FPrologEnabled = true;
  TCodeItem* FRefItem;
  QString FReplace;
  TCodeItem* FSelectedScope = nullptr;
  std::unique_ptr<TSelectionScopeItem> FSelection;
};

}  // namespace kyx
