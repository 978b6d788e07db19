// The options page "Explorer Shortcuts" below "Key bindings": the shortcuts of the explorer's
// contents, member, general and documentation commands, one list at a time in the bindings
// list, chosen in a drop-down. The page edits snapshots of the four action lists; applying it
// writes the changed shortcuts into the actions and the explorer stores all four lists.
// Without an explorer window the page offers nothing to edit.
//
// The page holds the explorer it took the snapshots of by a guarded pointer: when that
// explorer is gone before the page is applied, nothing is written into actions.
#pragma once

#include "Options/Kyx.Options.Frame.h"

#include <QPointer>
#include <memory>

class QComboBox;

namespace kyx {

class TActionListDataList;
class TKvExplorerForm;
class TKvKeyBindingsFrame;

class TKyxExplorerShortcutsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(bool SortOnCommand READ SortOnCommand WRITE SetSortOnCommand)
public:
  explicit TKyxExplorerShortcutsForm(QWidget* AParent = nullptr);
  ~TKyxExplorerShortcutsForm() override;

  // The class object of the page ("Explorer Shortcuts", "ExplorerShortcuts", below
  // "KeyBindings").
  static TOptionsFrameClass Class();

  // The bindings list in the frame panel (shown only while the explorer exists), no list
  // current, SortOnCommand from the form state store.
  void Initialize() override;
  // Snapshots of the contents, member, main and documentation lists (the combo's order), or
  // the single item "Explorer must be visible to modify shortcuts."; then the first list.
  void LoadSettings() override;
  // The current list committed, the changed shortcuts into their actions (while the explorer
  // of the snapshots lives), SortOnCommand stored, and the explorer's shortcuts saved.
  void ApplySettings() override;

  // Shows snapshot Value in the bindings list (after committing the one shown).
  void SetCurActions(int Value);
  int CurActions() const { return FCurActions; }
  // The bindings list's edits into the current snapshot.
  void CommitCurrent();
  TActionListDataList& GetActionListData();
  // The combo's choice (its activated signal).
  void ActionsComboChange();

  bool SortOnCommand() const;
  void SetSortOnCommand(bool Value);

  TKvKeyBindingsFrame* KeyBindingsFrame() const { return FKeyBindingsFrame; }
  QComboBox* ActionsCombo() const { return FActionsCombo; }
  QWidget* FramePnl() const { return FFramePnl; }

private:
  void SetComboItems(const QStringList& Items);

  QComboBox* FActionsCombo = nullptr;
  QWidget* FFramePnl = nullptr;
  TKvKeyBindingsFrame* FKeyBindingsFrame = nullptr;
  std::unique_ptr<TActionListDataList> FActionListData;
  QPointer<TKvExplorerForm> FExplorer;
  int FCurActions = -1;
  bool FSortOnCommand = false;
};

}  // namespace kyx
