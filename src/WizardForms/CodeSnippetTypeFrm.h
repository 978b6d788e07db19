// The snippet tree: every snippet type of a language's code snippet store (or one type) with
// its snippets, and the actions that add, edit, rename, duplicate, delete and reorder them.
// Changes go to the store at once. TKvCodeSnippetsFrame is embeddable (the code snippets
// option page hosts it); TKvCodeSnippetTypeForm, "Edit Code Snippets", shows it for one type
// and is what the snippet type editor (editor type 328) opens.
#pragma once

#include "Controls/ActionStates.h"
#include "Controls/FormEx.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Engine/CodeSnippets.h"

#include <QString>

class QLabel;
class QMenu;
class QPushButton;
class QToolBar;

namespace kyx {

class TActionList;
class TCustomAction;
class THintPanel;
class TKvHintImage;
class TTreeNode;
class TTreeViewEx;

class TKvCodeSnippetsFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TKvCodeSnippetsFrame(QWidget* AParent = nullptr);
  ~TKvCodeSnippetsFrame() override;

  // Shows every type of the language's store, in store order, each with its snippets.
  void SetStoreLanguage(TSourceLanguageKind Language);
  TSourceLanguageKind StoreLanguage() const { return FLanguage; }
  void LoadSnippetStore(TCodeSnippetStore& Store);
  // Shows only the named type of the language's store; nothing when there is none.
  void LoadSnippetType(const QString& TypeName, TSourceLanguageKind Language);
  // The same for the named type of Store.
  void LoadSnippetType(TCodeSnippetStore& Store, const QString& TypeName);
  // Changes are immediate: nothing to save.
  void Save() {}

  // The selected type: the selected type node's, or the type of the selected snippet.
  TCodeSnippetType* SelectedType() const;
  // The selected snippet; nullptr when a type node or nothing is selected.
  TCodeSnippet* SelectedSnippet() const;
  // The node of a type, and of a snippet of it; nullptr when not shown.
  TTreeNode* TypeNode(const TCodeSnippetType* Type) const;
  TTreeNode* SnippetNode(const TCodeSnippet* Snippet) const;
  // Replaces the children of Type's node by one node per snippet, selects and focuses the
  // snippet's node (the type's node without one) and expands the type's node.
  void RebuildTypeNode(TCodeSnippetType* Type, TCodeSnippet* Selected);
  // The action states for the selection.
  void UpdateActions();

  void AddSnippet();
  void EditSnippet();
  void RenameSnippet();
  void DuplicateSnippet();
  void DeleteSnippet();
  void MoveSnippet(int Delta);

  bool InplaceEditing() const { return FInplaceEditing; }

  TTreeViewEx* Tree() const { return FTree; }
  QToolBar* ToolBar() const { return FToolBar; }
  QMenu* Popup() const { return FPopup; }
  TActionList* ActionList() const { return FActionList; }
  TCustomAction* AddAction() const { return FAddAction; }
  TCustomAction* EditAction() const { return FEditAction; }
  TCustomAction* RenameAction() const { return FRenameAction; }
  TCustomAction* DuplicateAction() const { return FDuplicateAction; }
  TCustomAction* DeleteAction() const { return FDeleteAction; }
  TCustomAction* MoveUpAction() const { return FMoveUpAction; }
  TCustomAction* MoveDownAction() const { return FMoveDownAction; }
  THintPanel* HintPanel() const { return FHintPanel; }
  TKvHintImage* HintImage() const { return FHintImage; }
  // The tree's images: types, and snippets by state.
  int TypeImage() const { return FImgType; }
  int SnippetImage(TCodeSnippetState State) const;

protected:
  void InitImages() override;

private:
  void AddTypeNode(TCodeSnippetType* Type);
  void FillTypeNode(TTreeNode* Node, TCodeSnippetType* Type);
  void SetInplaceEditing(bool Value);
  void UpdateNodeImages();

  TTreeViewEx* FTree;
  QToolBar* FToolBar;
  QMenu* FPopup;
  TActionList* FActionList;
  TCustomAction* FAddAction;
  TCustomAction* FEditAction;
  TCustomAction* FRenameAction;
  TCustomAction* FDuplicateAction;
  TCustomAction* FDeleteAction;
  TCustomAction* FMoveUpAction;
  TCustomAction* FMoveDownAction;
  THintPanel* FHintPanel;
  TKvHintImage* FHintImage;
  TSourceLanguageKind FLanguage = lanPascal;
  bool FInplaceEditing = false;
  TActionListStatus FActionState;
  TModalFormState FModalState;
  int FImgType = -1;
  int FImgCustom = -1;
  int FImgOverride = -1;
  int FImgPredefined = -1;
};

class TKvCodeSnippetTypeForm : public TFormEx {
  Q_OBJECT
public:
  explicit TKvCodeSnippetTypeForm(QWidget* AOwner = nullptr);
  ~TKvCodeSnippetTypeForm() override;

  // Shows the snippets of the one type of the language's store, modally.
  static void Execute(TSourceLanguageKind Language, const QString& TypeName);
  // The same for the named type of Store.
  static void Execute(TCodeSnippetStore& Store, const QString& TypeName);

  TKvCodeSnippetsFrame* Frame() const { return FFrame; }
  QPushButton* CloseBtn() const { return FCloseBtn; }

  void done(int Result) override;

private:
  QLabel* FNoteLabel;
  TKvCodeSnippetsFrame* FFrame;
  QPushButton* FCloseBtn;
};

// The editor of snippet types: runs "Edit Code Snippets" for the type; always accepted.
class TCodeSnippetTypeEditor : public TKvEditor {
public:
  // Part must be a snippet type (EInvalidCast otherwise).
  explicit TCodeSnippetTypeEditor(TEditable* Part);
  static uint16_t EditorType() { return etCodeSnippetType; }
  bool Execute() override;

private:
  TCodeSnippetType* FSnippetType;
};

// Start-up: the editor is registered for its type. Shutdown: unregistered.
void InitializeCodeSnippetTypeForm();
void FinalizeCodeSnippetTypeForm();

}  // namespace kyx
