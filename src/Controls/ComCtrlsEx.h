// The add-in's list view: a grey text while it is empty, a label edit that never starts on the
// click that merely focuses it, the keys of a running label edit kept from form shortcuts and
// dialog keys, events the plain list view lacks (double-click processed, label edit started
// and cancelled, scroll, kill focus, window created and destroyed, item hints), the IDE
// theme, header sort arrows, a highlighted column, a last column that fills the width, a kept
// selection and moving a row. And the image-list routine ImgListAddImage.
#pragma once

#include "Platform/Vcl/ComCtrls.h"

#include <QByteArray>
#include <memory>

namespace kyx {

class TStrings;
class TStyleMessageListener;

// The label-edit guard.
enum TItemEditState : uint8_t {
  ieOK,       // label editing allowed
  ieEntered,  // the control has just received the focus
  ieIgnore    // the next label edit request is refused
};

// The keys a running label edit keeps from form shortcuts and dialog keys: Escape, Backspace,
// Return, Insert, Delete and exactly Ctrl with C, V or X. Without an edit the control keeps
// none, so that Escape reaches the dialog's cancel button.
bool IsLabelEditKey(const QKeyEvent& Key, bool Editing);

using TChangeEditTextEvent = std::function<void(TListView* Sender, TListItem* Item, QString& Text)>;
using TScrollEvent = std::function<void(QWidget* Sender, TWMScroll& Msg)>;

class TListViewEx : public TListView {
  Q_OBJECT
public:
  explicit TListViewEx(QWidget* Parent = nullptr);
  ~TListViewEx() override;

  // The window exists from here on: restores a saved selection, shows the highlighted column
  // and the sort arrow, then fires OnCreateWnd. Called by the building code once the
  // properties are set; the control calls it itself when first shown otherwise.
  void Init();
  bool HasWindow() const { return FHasWindow; }

  // The next label edit is allowed.
  void ForceAllowEdit() { FItemEditState = ieOK; }
  TItemEditState ItemEditState() const { return FItemEditState; }
  // Replaces the items by one per string: Caption the string, Data the string's object.
  void LoadFromStrings(const TStrings& Strings);
  // Inserts a copy of item SrcIndex at DestIndex (before the item there), deletes the
  // source, then selects and focuses the copy. Raises EListError for an index out of range.
  void MoveItem(int SrcIndex, int DestIndex);
  // Keeps the selected state of every item and the focused item's index.
  void SaveSelection();
  // Puts back the selection kept by SaveSelection when the item count is unchanged, and
  // focuses the kept item when it exists; the kept selection is dropped either way.
  void RestoreSelection();
  bool HasSavedSelection() const { return FSelectionStream != nullptr; }
  void SelectAll() override;

  void SetSortColumn(int Index, bool Descending);
  int SortColumn() const { return FSortColumn; }
  bool SortDecending() const { return FSortDecending; }
  // Puts arrow 0 (none), 1 (up, ascending) or 2 (down, descending) on the header of column
  // Index; nothing for an index outside the columns.
  void SetColumnArrow(int Index, int Arrow);
  // 0 unless Index is the sort column; then 1 ascending, 2 descending.
  int GetColumnSortArrow(int Index) const;
  // The arrow the header shows on column Index (0, 1 or 2).
  int ColumnArrow(int Index) const;
  // Puts the sort arrows on the header (only with a window and when not styled).
  void UpdateSortColumn();
  // Gives the last column the client width left by the others; Async: as a queued call.
  void UpdateColumnWidth(bool Async);
  int GetHeaderHeight() const;

  bool AutoUpdateColumns() const { return FAutoUpdateColumns; }
  void SetAutoUpdateColumns(bool Value) { FAutoUpdateColumns = Value; }
  bool ControlEditState() const { return FControlEditState; }
  void SetControlEditState(bool Value) { FControlEditState = Value; }
  QString EmptyListText() const { return FEmptyListText; }
  void SetEmptyListText(const QString& Value);
  int SelectedColumn() const { return FSelectedColumn; }
  void SetSelectedColumn(int Value);
  bool ShowDragImages() const { return FShowDragImages; }
  void SetShowDragImages(bool Value) { FShowDragImages = Value; }
  bool InfoTipNeedsMouseInControl() const { return FInfoTipNeedsMouseInControl; }
  void SetInfoTipNeedsMouseInControl(bool Value) { FInfoTipNeedsMouseInControl = Value; }
  // The images a drag shows: none while ShowDragImages is off.
  TCustomImageList* GetDragImages() const;

  // Whether the empty-list text is painted now.
  bool NeedsEmptyListDrawn() const;
  // Where the empty-list text goes: the paint rectangle below the header, half a text line
  // lower when one and a half lines fit.
  static QRect EmptyListTextRect(const QRect& PaintRect, int HeaderHeight, int TextHeight);

  TNotifyEvent OnCancelEdit;
  TChangeEditTextEvent OnChangeEditText;
  TNotifyEvent OnCreateWnd;
  TNotifyEvent OnDblClicked;
  TNotifyEvent OnDestroyWnd;
  TScrollEvent OnHScroll;
  TNotifyEvent OnKillFocus;
  TShowHintEvent OnShowHint;
  TNotifyEvent OnStartLabelEdit;
  TScrollEvent OnVScroll;

  // --- overrides of the list view's hooks ----------------------------------------------------
  void DoEnter() override;
  void DoExit() override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool CanEdit(TListItem* Item) override;
  void EditLabelRequested() override { ForceAllowEdit(); }
  void DblClick() override;
  bool IsControlKey(const QKeyEvent& Key, bool Editing) const override;
  void DoBeginLabelEdit(TListItem* Item, QLineEdit* Editor) override;
  void DoEndLabelEdit(TListItem* Item, bool Cancelled, QString& Text) override;
  bool IsCustomDrawn() const override { return NeedsEmptyListDrawn(); }
  void CustomDraw(QPainter& Painter, const QRect& Rect) override;
  bool GetInfoTip(TListItem* Item, QString& Text, const QPoint& GlobalMousePos) override;
  bool DoShowHint(QString& HintStr, THintInfo& HintInfo) override;
  void DoHScroll(TWMScroll& Msg) override;
  void DoVScroll(TWMScroll& Msg) override;
  void DoKillFocus() override;
  void ColumnResized(int Column) override;
  void ColumnClick(int Column) override;
  bool IsColumnHighlighted(int Column) const override { return Column >= 0 && Column == FSelectedColumn; }

protected:
  void Resize() override;
  void ItemCountChanged() override;
  void UpdatesResumed() override;
  void showEvent(QShowEvent* Event) override;

private:
  void StyleChanged();
  void LabelEditStarted();
  void ApplyColumnWidth();

  bool FAutoUpdateColumns = false;
  bool FControlEditState = true;
  QString FEmptyListText;
  TItemEditState FItemEditState = ieOK;
  int FSaveSelected = -1;
  std::unique_ptr<QByteArray> FSelectionStream;
  bool FShowDragImages = true;
  bool FSortDecending = false;
  int FSortColumn = -1;
  bool FInfoTipNeedsMouseInControl = false;
  int FSelectedColumn = -1;
  std::shared_ptr<TStyleMessageListener> FStyleIntf;
  bool FHasWindow = false;
  bool FEmptyTextShown = false;
};

// Appends image Index of Src to Dest; its index in Dest (Dest's count before the call).
// Raises EListError when Index is not an image of Src.
int ImgListAddImage(const TCustomImageList& Src, TCustomImageList& Dest, int Index);

}  // namespace kyx
