// The template editor: one template store (surround templates, documentation templates or
// attribute presets) as a list of its folders and templates, the fields of the current
// template, and the actions that add, rename, delete and reorder nodes or move them by drag
// and drop. The dialog works on its own store: OK writes the whole tree to the store's file
// and the recently used count to the options, Cancel drops every change.
#pragma once

#include "Controls/ActionStates.h"
#include "Engine/Surrounds.h"
#include "WizardForms/WizardDialogs.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace kyx {

class TActionList;
class TAutoScrollListView;
class TCustomAction;
class TListItem;

class TKvSnippetEditorForm : public TWizardDialog {
  Q_OBJECT
public:
  explicit TKvSnippetEditorForm(QWidget* AOwner = nullptr);
  ~TKvSnippetEditorForm() override;

  // Runs the dialog for the store of Kind; on OK commits. Whether OK was chosen.
  static bool Execute(TSurroundStoreKind Kind);

  // Once per dialog: reads the store, sets the caption, clears the editor, reloads the list
  // and builds the macro menu; for attribute presets only the prefix, "Attribute code", shows.
  void SetStoreKind(TSurroundStoreKind Kind);
  // Writes the store's file and sets the recently used count from the spin edit (0 to 9).
  void Commit();

  TEmbraceSnippetsStore* Store() const { return FStore.get(); }
  TEmbraceSnippetNode* CurrentNode() const { return FCurrent; }
  // Saves the edited template first; raises (keeping the current node) when its check fails.
  void SetCurrentNode(TEmbraceSnippetNode* Node);
  bool Modified() const { return FModified; }

  // Refills the list from the tree (not while the list lock is held) and selects the current node.
  void ReloadList();
  // The node of a list row.
  TEmbraceSnippetNode* RowNode(int Row) const;
  int NodeRow(const TEmbraceSnippetNode* Node) const;
  // Raises EKvToolsException for a modified current template that may not be stored.
  void VerifySnippet() const;
  // Checks and stores the modified current template; the modified flag is cleared after.
  void SaveSnippet();
  // Recomputes what is enabled and visible for the current node and style.
  void UpdateControlStates();
  void UpdateActions();

  void AddTemplate();
  void AddFolder();
  void RenameNode();
  void DeleteNode();
  void MoveNode(int Delta);
  // Whether Source may be dropped on Target, and the drop itself (refused drops do nothing).
  bool CanDrop(const TEmbraceSnippetNode* Source, const TEmbraceSnippetNode* Target) const;
  void DropNode(TEmbraceSnippetNode* Source, TEmbraceSnippetNode* Target);

  // Replaces the selection of the focused memo with Text; raises EKvToolsException "No memo
  // focused to insert text into" without a focused, enabled memo.
  void InsertText(const QString& Text);
  // Asks for a macro name until it is a valid one that is not predefined, or the user stops;
  // inserts "<!name!>" then.
  void InsertCustomMacro();
  // The memo that has (or last had) the focus; nullptr when the focus went elsewhere.
  QPlainTextEdit* FocusedMemo() const { return FFocusedMemo; }

  TAutoScrollListView* List() const { return FList; }
  TCustomAction* AddAction() const { return FAddAction; }
  TCustomAction* AddFolderAction() const { return FAddFolderAction; }
  TCustomAction* RenameAction() const { return FRenameAction; }
  TCustomAction* DeleteAction() const { return FDeleteAction; }
  TCustomAction* MoveUpAction() const { return FMoveUpAction; }
  TCustomAction* MoveDownAction() const { return FMoveDownAction; }
  QPlainTextEdit* PrefixMemo() const { return FPrefixMemo; }
  QPlainTextEdit* SuffixMemo() const { return FSuffixMemo; }
  QLabel* PrefixLabel() const { return FPrefixLabel; }
  QComboBox* IndentCombo() const { return FIndentCombo; }
  QComboBox* LanguageCombo() const { return FLanguageCombo; }
  QComboBox* StyleCombo() const { return FStyleCombo; }
  QCheckBox* WordSelectBox() const { return FWordSelectBox; }
  QCheckBox* CorrectQuotesBox() const { return FCorrectQuotesBox; }
  QCheckBox* SelectEntityBox() const { return FSelectEntityBox; }
  QLabel* MacroLink() const { return FMacroLink; }
  QLabel* CursorLink() const { return FCursorLink; }
  QToolButton* MacroButton() const { return FMacroButton; }
  QToolButton* CursorButton() const { return FCursorButton; }
  QMenu* MacroMenu() const { return FMacroMenu; }
  QSpinBox* RecentSpin() const { return FRecentSpin; }
  bool InplaceEditing() const { return FInplaceEditing; }

  // The language a combo entry stores: "All languages" and "C#" give lanUndefined.
  static TSourceLanguageKind LanguageOfEntry(int Index);

protected:
  // OK stores the edited template first; its check error keeps the dialog open.
  void CheckClose() override;
  void InitImages() override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildControls();
  void BuildMacroMenu();
  void ShowNode();
  void ClearEditor();
  void ControlChanged();
  void RowChanged();
  void SelectRow(int Row);
  void SetInplaceEditing(bool Value);
  void FocusChanged(QWidget* Now);
  void UpdateInsertStates();
  void StartRename(TEmbraceSnippetNode* Node);
  void AddNode(bool Folder);
  TEmbraceSnippetNode* TargetFolder() const;

  std::unique_ptr<TEmbraceSnippetsStore> FStore;
  TEmbraceSnippetNode* FCurrent = nullptr;
  bool FModified = false;
  int FListLock = 0;
  int FFillLock = 0;
  bool FInplaceEditing = false;
  TActionListStatus FActionState;
  TModalFormState FModalState;
  int FImgFolder = -1;
  int FImgTemplate = -1;
  QPoint FDragStart;
  int FDragRow = -1;

  TAutoScrollListView* FList;
  TActionList* FActionList;
  TCustomAction* FAddAction;
  TCustomAction* FAddFolderAction;
  TCustomAction* FRenameAction;
  TCustomAction* FDeleteAction;
  TCustomAction* FMoveUpAction;
  TCustomAction* FMoveDownAction;
  QLabel* FPrefixLabel;
  QPlainTextEdit* FPrefixMemo;
  QLabel* FSuffixLabel;
  QPlainTextEdit* FSuffixMemo;
  QComboBox* FIndentCombo;
  QComboBox* FLanguageCombo;
  QComboBox* FStyleCombo;
  QCheckBox* FWordSelectBox;
  QCheckBox* FCorrectQuotesBox;
  QCheckBox* FSelectEntityBox;
  QLabel* FMacroLink;
  QLabel* FCursorLink;
  QToolButton* FMacroButton;
  QToolButton* FCursorButton;
  QMenu* FMacroMenu;
  QSpinBox* FRecentSpin;
  QPointer<QPlainTextEdit> FFocusedMemo;
};

// Start-up: the template menu's "Edit ..." runs the dialog. Shutdown: it does nothing again.
void InitializeSnippetEditorForm();
void FinalizeSnippetEditorForm();

}  // namespace kyx
