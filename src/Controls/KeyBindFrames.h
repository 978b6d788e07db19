// Editing keyboard shortcuts: snapshots of action lists whose edited shortcuts are written
// back, the key-bindings list (rows of commands with their shortcuts, a hot-key box that edits
// the focused row, typing a combination on the list, red marking of colliding shortcuts and an
// optional sort by command) and the frame that edits plain string lists with it.
#pragma once

#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Menus.h"

#include <QLabel>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;

namespace kyx {

class TActionList;
class TStringList;

// The shortcut a string list line carries as its object, and back.
inline TObject* ShortCutAsObject(TShortCut Value) {
  return reinterpret_cast<TObject*>(static_cast<uintptr_t>(Value));
}
inline TShortCut ObjectAsShortCut(const TObject* Object) {
  return static_cast<TShortCut>(reinterpret_cast<uintptr_t>(Object));
}

// The snapshot of an action list: one line per action, its caption with its shortcut as the
// line's object, in list order.
class TActionListData : public TObject {
public:
  // Takes the snapshot when a list is given.
  explicit TActionListData(TActionList* AActions = nullptr);
  ~TActionListData() override;

  TActionList* Actions() const { return FActions; }
  TStringList& Shortcuts() const { return *FShortcuts; }
  // Records caption and shortcut of every action, replacing what was recorded.
  void LoadShortcuts();
  // Pairs the n-th action with the n-th line (stopping at the end of the lines) and gives
  // every action whose shortcut differs from its line the line's; then Modified := True.
  // Modified is never reset here.
  void ApplyShortcuts(bool& Modified);

private:
  QPointer<TActionList> FActions;
  std::unique_ptr<TStringList> FShortcuts;
};

// Snapshots of several action lists, owned.
class TActionListDataList : public TObjectList {
public:
  TActionListDataList() : TObjectList(true) {}
  TActionListData* Items(int Index) const { return static_cast<TActionListData*>(Get(Index)); }
  // False when a snapshot of that list is already held; else one is taken and added.
  bool AddActionList(TActionList* AActions);
  // Modified := False, then every snapshot is applied.
  void ApplyShortcuts(bool& Modified);
};

// How the key-bindings list finds colliding shortcuts: by the rows' shortcut texts without
// regard to case (empty texts never collide), or by the rows' shortcut values (0 never
// collides).
enum TShortCutComparison : uint8_t { scoText, scoValue };

// The list of commands and their shortcuts shared by the key-binding editors. Each row: the
// command as caption, the shortcut text as sub-item 0, the index of the command in its source
// as Data. How a row holds its shortcut is a parameter (ShortCutOfRow / SetRowShortCut); by
// default it is the text of sub-item 0.
class TKeyBindingsListView : public TListViewEx {
  Q_OBJECT
public:
  using TRowShortCutGetter = std::function<TShortCut(const TListItem* Item)>;
  using TRowShortCutSetter = std::function<void(TListItem* Item, TShortCut Value)>;

  explicit TKeyBindingsListView(QWidget* Parent = nullptr);
  ~TKeyBindingsListView() override;

  // The row-to-shortcut mapping; an empty function gives back the default one.
  void SetShortCutMapping(TRowShortCutGetter Getter, TRowShortCutSetter Setter);
  TShortCut ShortCutOfRow(const TListItem* Item) const;
  void SetRowShortCut(TListItem* Item, TShortCut Value);
  TShortCutComparison Comparison() const { return FComparison; }
  void SetComparison(TShortCutComparison Value) { FComparison = Value; }

  // The hot-key box that shows and edits the focused row's shortcut (not owned).
  THotKeyEx* HotKeyEdit() const { return FHotKeyEdit; }
  void SetHotKeyEdit(THotKeyEx* Value);
  // The label enabled while a collision is marked (not owned); shown in red and bold.
  QLabel* DuplicatesLabel() const { return FDuplicatesLbl; }
  void SetDuplicatesLabel(QLabel* Value);
  // Gives the duplicates label its red, bold look again (after a rescale).
  void UpdateDuplicatesLabelFont();
  // The picture of a row with a colliding shortcut (an index of SmallImages).
  int WarningImage() const { return FImgWarning; }
  void SetWarningImage(int Value) { FImgWarning = Value; }

  // The two columns "Command" (CommandWidth wide) and "Short cut".
  void AddColumns(int CommandWidth);
  // Takes the 16-pixel image list of Frame as the small images, with its "Warnings" picture
  // as the warning picture.
  void InitImages(TBaseFrame& Frame);
  // Selects and focuses the first row, when there is one.
  void FocusFirstRow();

  // The index of the row's command in its source (its Data); and setting it.
  static int SourceIndex(const TListItem* Item);
  static void SetSourceIndex(TListItem* Item, int Value);

  // Sorted by caption (without regard to case) when set, else by source index; changing it
  // sorts again at once.
  bool SortOnCommand() const { return FSortOnCommand; }
  void SetSortOnCommand(bool Value);
  void Sort();
  // Clears every row's picture, then marks each pair of rows whose shortcuts collide with the
  // warning picture and enables the duplicates label when there is any.
  void MarkDuplicates();
  // Whether the duplicates label is on (a collision is marked).
  bool HasDuplicates() const { return FHasDuplicates; }
  // Gives the command column the client width left by the other columns and a vertical
  // scroll bar, when that is positive.
  void FitCommandColumn();

  // The keys that keep their effect in the list instead of being assigned: Page Up, Page
  // Down, End, Home, Up and Down (with any modifiers), Shift, Ctrl and Alt alone, the letters
  // A to Z without a modifier; and the dialog keys Enter and Tab without a modifier (Escape is
  // the list's own key, as in every extended list view, so it is assigned).
  static bool IsListKey(uint16_t Key, TShiftState Shift);

  // Called after the focused row's shortcut changed through the hot-key box or typing.
  TNotifyEvent OnShortCutChange;

  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  bool IsControlKey(const QKeyEvent& Key, bool Editing) const override;

protected:
  void Resize() override;

private:
  void RowSelected(TListItem* Item, bool Selected);
  void HotKeyChanged();
  bool RowsCollide(const TListItem* A, const TListItem* B) const;

  TRowShortCutGetter FGetter;
  TRowShortCutSetter FSetter;
  TShortCutComparison FComparison = scoText;
  QPointer<THotKeyEx> FHotKeyEdit;
  QPointer<QLabel> FDuplicatesLbl;
  int FImgWarning = -1;
  bool FSortOnCommand = false;
  bool FHasDuplicates = false;
};

// A frame that edits the shortcuts of commands given as strings whose objects are shortcuts.
class TKvKeyBindingsFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TKvKeyBindingsFrame(QWidget* AParent = nullptr);
  ~TKvKeyBindingsFrame() override;

  TKeyBindingsListView* ListView() const { return FListView; }
  QCheckBox* SortedBox() const { return FSortedBox; }
  QLabel* DuplicatesLbl() const { return FDuplicatesLbl; }
  QLabel* Label1() const { return FLabel1; }
  THotKeyEx* HotKeyEdit() const { return FHotKeyEdit; }

  // One row per string: the caption without "&" markers, the shortcut's text, the string's
  // index; then the first row is selected and focused, the rows sorted and collisions marked.
  void LoadFromStrings(const TStrings& Strings);
  // Writes the edited shortcuts back into the objects of the same strings (as many rows as
  // strings, asserted).
  void ApplyToStrings(TStrings& Strings) const;

  bool SortOnCommand() const;
  void SetSortOnCommand(bool Value);

protected:
  void InitImages() override;
  void AfterChangeScale() override;

private:
  TKeyBindingsListView* FListView = nullptr;
  QCheckBox* FSortedBox = nullptr;
  QLabel* FDuplicatesLbl = nullptr;
  QLabel* FLabel1 = nullptr;
  THotKeyEx* FHotKeyEdit = nullptr;
};

// The caption of an action or menu item without its "&" accelerator markers ("&&" stays one
// "&").
QString StripAccelerators(const QString& Caption);

}  // namespace kyx
