// The list view: items with a caption, sub-items, images, check marks, indent and data, shown
// as a report (a flat tree view with a header and uniform rows) or as a list (a column flow
// over the same items).
//
// The items live in a table model of our own. In owner-data mode the list holds no items:
// Items().Count() is set by the owner and every item is filled on demand by OnData, only for
// the rows the views ask for. Selection and focus are the view's own state, so they cost
// nothing per item.
//
// The control is a frame holding both views over one model and one selection model; only the
// view of the current ViewStyle is shown. Descendants change its behaviour through the
// protected virtual operations, which the inner views call: CanEdit, DoEnter/DoExit, KeyDown,
// MouseDown, DblClick, the label-edit notifications, the custom-draw hook and the key
// question IsControlKey (a key that must reach the control or its editor instead of a form
// shortcut or the dialog).
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Controls.h"
#include "Platform/Vcl/Graphics.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QHeaderView;
class QHelpEvent;
class QItemSelection;
class QItemSelectionModel;
class QKeyEvent;
class QLineEdit;
class QListView;
class QPainter;
class QStackedLayout;
class QTreeView;

namespace kyx {

class TListItem;
class TListItems;
class TListView;
class TListViewModel;
class TListViewDelegate;

enum TViewStyle : uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
enum TItemChange : uint8_t { ctText, ctImage, ctState };
enum TCustomDrawStateItem : uint8_t {
  cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot, cdsMarked,
  cdsIndeterminate
};
using TCustomDrawState = TSet<TCustomDrawStateItem, 16>;
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// A scroll notification: the scroll bar's new position (pixels).
struct TWMScroll {
  int ScrollCode = 0;  // SB_THUMBPOSITION (4) for a position set from outside, else 0
  int Pos = 0;
};
inline constexpr int SB_THUMBPOSITION = 4;

// What an OnCustomDrawItem handler may change before the item is drawn: the canvas's font and
// its font and brush colours (invalid: the view's own). With DefaultDraw set to False the
// handler has painted the item itself on Painter within Rect.
struct TListItemCanvas {
  QFont Font;
  QColor FontColor;
  QColor BrushColor;
  QPainter* Painter = nullptr;
  QRect Rect;
};

using TLVChangeEvent = std::function<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVColumnClickEvent = std::function<void(TObject* Sender, int Column)>;
using TLVEditedEvent = std::function<void(TObject* Sender, TListItem* Item, QString& S)>;
using TLVEditingEvent = std::function<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVOwnerDataEvent = std::function<void(TObject* Sender, TListItem* Item)>;
using TLVInfoTipEvent = std::function<void(TObject* Sender, TListItem* Item, QString& InfoTip)>;
using TLVCustomDrawItemEvent = std::function<void(TListView* Sender, TListItem* Item, TCustomDrawState State,
                                                  TListItemCanvas& Canvas, bool& DefaultDraw)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// The sub-item texts of an item (columns 1 onwards); every change repaints the item.
class TListSubItems {
public:
  int Count() const { return FStrings.size(); }
  QString operator[](int Index) const { return Strings(Index); }
  // "" for an index out of range.
  QString Strings(int Index) const { return FStrings.value(Index); }
  // Sets sub-item Index; the list grows with empty texts when Index is beyond its end.
  void SetStrings(int Index, const QString& S);
  int Add(const QString& S);
  void Clear();
  void Assign(const QStringList& Strings);
  const QStringList& List() const { return FStrings; }

private:
  friend class TListItem;
  friend class TListItems;
  explicit TListSubItems(TListItem* Owner) : FOwner(Owner) {}
  TListItem* FOwner;
  QStringList FStrings;
};

class TListItem {
public:
  TListItem(const TListItem&) = delete;
  TListItem& operator=(const TListItem&) = delete;

  TListItems* Owner() const { return FOwner; }
  TListView* ListView() const;
  int Index() const { return FIndex; }

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  TListSubItems& SubItems() { return FSubItems; }
  const TListSubItems& SubItems() const { return FSubItems; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int StateIndex() const { return FStateIndex; }
  void SetStateIndex(int Value);
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  int Indent() const { return FIndent; }
  void SetIndent(int Value);

  // Selection and focus are the view's state.
  bool Selected() const;
  void SetSelected(bool Value);
  bool Focused() const;
  void SetFocused(bool Value);

  // Scrolls the item into view.
  void MakeVisible(bool PartialOK = false);
  // Starts a label edit of the caption (an edit asked for by code).
  bool EditCaption();
  // The item's rectangle in the client coordinates of the current view.
  QRect DisplayRect() const;
  // Removes the item from its list (not in owner-data mode).
  void Delete();

  // Repaints the item (a change from outside the list's setters).
  void Update();

private:
  friend class TListItems;
  friend class TListSubItems;
  friend class TListView;
  explicit TListItem(TListItems* Owner) : FOwner(Owner), FSubItems(this) {}
  void Changed(TItemChange Change);

  TListItems* FOwner;
  int FIndex = -1;
  QString FCaption;
  TListSubItems FSubItems;
  int FImageIndex = -1;
  int FStateIndex = -1;
  void* FData = nullptr;
  bool FChecked = false;
  int FIndent = 0;
  bool FFilling = false;  // an owner-data item being filled: no change notifications
};

class TListItems {
public:
  explicit TListItems(TListView* Owner);
  ~TListItems();
  TListItems(const TListItems&) = delete;
  TListItems& operator=(const TListItems&) = delete;

  TListView* Owner() const { return FOwner; }
  int Count() const;
  // The number of rows of an owner-data list; ignored otherwise.
  void SetCount(int Value);
  // Item Index; in owner-data mode one shared item filled by OnData for that index (valid
  // until the next call). Raises EListError for an index out of range.
  TListItem* Item(int Index) const;
  TListItem* operator[](int Index) const { return Item(Index); }
  TListItem* Add();
  // A new item at Index (0..Count); the items from Index on move one down.
  TListItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  // Puts the items in the order of Compare (negative: the first goes before the second); items
  // that compare equal keep their order. Selection and focus stay with their items. Not in
  // owner-data mode.
  void CustomSort(const std::function<int(TListItem* Item1, TListItem* Item2)>& Compare);
  // Nested; painting resumes at the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();

private:
  friend class TListView;
  friend class TListViewModel;
  void Renumber(int From);
  void CheckOwnerData(const char* Operation) const;

  TListView* FOwner;
  std::vector<std::unique_ptr<TListItem>> FItems;
  int FOwnerDataCount = 0;
  std::unique_ptr<TListItem> FOwnerDataItem;
  mutable int FOwnerDataRow = -1;  // the row FOwnerDataItem holds; -1 none
};

class TListColumn {
public:
  int Index() const { return FIndex; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  int Width() const;
  void SetWidth(int Value);
  Qt::Alignment Alignment() const { return FAlignment; }
  void SetAlignment(Qt::Alignment Value);
  // The header's picture: an image of the list's SmallImages; -1 none.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);

private:
  friend class TListColumns;
  friend class TListView;
  TListColumn(TListView* Owner, int Index) : FOwner(Owner), FIndex(Index) {}
  TListView* FOwner;
  int FIndex;
  QString FCaption;
  int FWidth = 50;
  Qt::Alignment FAlignment = Qt::AlignLeft;
  int FImageIndex = -1;
};

class TListColumns {
public:
  explicit TListColumns(TListView* Owner) : FOwner(Owner) {}
  int Count() const { return int(FColumns.size()); }
  TListColumn* Items(int Index) const;
  TListColumn* operator[](int Index) const { return Items(Index); }
  TListColumn* Add();
  void Clear();

private:
  friend class TListColumn;
  friend class TListView;
  TListView* FOwner;
  std::vector<std::unique_ptr<TListColumn>> FColumns;
};

class TListView : public QFrame, public TObject {
  Q_OBJECT
public:
  explicit TListView(QWidget* Parent = nullptr);
  ~TListView() override;

  TListItems& Items() { return *FItems; }
  const TListItems& Items() const { return *FItems; }
  TListColumns& Columns() { return *FColumns; }
  const TListColumns& Columns() const { return *FColumns; }

  TViewStyle ViewStyle() const { return FViewStyle; }
  // vsReport shows the report view, every other style the list flow.
  void SetViewStyle(TViewStyle Value);
  bool OwnerData() const { return FOwnerData; }
  // Switching the mode drops every item.
  void SetOwnerData(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool Checkboxes() const { return FCheckboxes; }
  void SetCheckboxes(bool Value);
  bool ShowColumnHeaders() const { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool Value);
  bool HideSelection() const { return FHideSelection; }
  // With HideSelection the selection is not drawn while the focus is outside the control.
  void SetHideSelection(bool Value);
  bool SelectionShown() const;
  TCustomImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TCustomImageList* Value);
  TColor Color() const { return FColor; }
  // The background of the items (a VCL colour; clWindow follows the palette).
  void SetColor(TColor Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  QString Hint() const { return FHint; }
  void SetHint(const QString& Value) { FHint = Value; }

  // The first item wholly or partly shown; nullptr in an empty list.
  TListItem* TopItem() const;
  // How many rows fit into the client area.
  int VisibleRowCount() const;
  // Scrolls by DX, DY pixels.
  void Scroll(int DX, int DY);
  // The first selected item's index (-1 none); setting it selects and focuses that item
  // alone (-1 clears the selection).
  int ItemIndex() const;
  void SetItemIndex(int Value);
  // The first selected item; nullptr none.
  TListItem* Selected() const;
  int SelCount() const;
  TListItem* ItemFocused() const;
  void SetItemFocused(TListItem* Item);
  TListItem* GetItemAt(int X, int Y) const;
  // The item a drag would drop on, drawn as selected: its index (-1 none); nullptr clears it.
  int DropTargetIndex() const { return FDropTarget; }
  void SetDropTarget(TListItem* Item);
  void ClearSelection();
  virtual void SelectAll();
  // Nested; the view does not repaint until the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }
  // Repaints every row (owner data: asks OnData again).
  void UpdateItems();
  bool IsEditing() const;
  // The open label editor; nullptr when none.
  QLineEdit* EditorWidget() const;

  // The views and the header (for layout and tests).
  QAbstractItemView* View() const;
  QTreeView* ReportView() const { return FReportView; }
  QListView* ListFlowView() const { return FListFlowView; }
  QHeaderView* Header() const;
  QItemSelectionModel* SelectionModel() const { return FSelection; }

  TLVChangeEvent OnChange;
  TLVSelectItemEvent OnSelectItem;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TLVColumnClickEvent OnColumnClick;
  TLVEditingEvent OnEditing;
  TLVEditedEvent OnEdited;
  TLVOwnerDataEvent OnData;
  TLVInfoTipEvent OnInfoTip;
  TLVCustomDrawItemEvent OnCustomDrawItem;
  TKeyEvent OnKeyDown;
  TMouseEvent OnMouseDown;
  TDragOverEvent OnDragOver;

  // --- called by the inner views and the delegate ------------------------------------------
  // Whether a label edit of Item may start. ByCode: asked for by code (EditCaption).
  bool EditRequested(TListItem* Item, bool ByCode);
  virtual void DoEnter();
  virtual void DoExit();
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void Click();
  virtual void DblClick();
  // Key is a key the control (or its label editor, while Editing) handles itself: no form
  // shortcut and no dialog key may take it.
  virtual bool IsControlKey(const QKeyEvent& Key, bool Editing) const;
  // The label editor of Item was created.
  virtual void DoBeginLabelEdit(TListItem* Item, QLineEdit* Editor);
  // The label editor closed: Cancelled without a new text, else with Text (which the
  // handler may change; the item's caption becomes it).
  virtual void DoEndLabelEdit(TListItem* Item, bool Cancelled, QString& Text);
  // Whether the control paints something of its own over the items; CustomDraw paints it on
  // Painter in the client area Rect of the view (below the header).
  virtual bool IsCustomDrawn() const { return false; }
  virtual void CustomDraw(QPainter& Painter, const QRect& Rect);
  // A tool tip is asked for at Event's position of the current view's client area; whether
  // the control answered it.
  virtual bool ShowToolTip(QHelpEvent& Event);
  // Item tips: Text starts as the caption; whether a tip is shown.
  virtual bool GetInfoTip(TListItem* Item, QString& Text, const QPoint& GlobalMousePos);
  // The control's hint about to show: whether it may.
  virtual bool DoShowHint(QString& HintStr, THintInfo& HintInfo);
  virtual void DoHScroll(TWMScroll& Msg) { Q_UNUSED(Msg); }
  virtual void DoVScroll(TWMScroll& Msg) { Q_UNUSED(Msg); }
  virtual void DoKillFocus() {}
  // A drag over the current view, after the view's own handling gave Accept; X, Y in the
  // control's coordinates. Fires OnDragOver.
  virtual void DragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void ColumnResized(int Column) { Q_UNUSED(Column); }
  virtual void ColumnClick(int Column);
  // Whether a label edit may start (the OnEditing answer; True without a handler).
  virtual bool CanEdit(TListItem* Item);
  // Code asked for a label edit of an item (EditCaption).
  virtual void EditLabelRequested() {}
  // The item of a model row (owner data: filled by OnData).
  TListItem* ItemOfRow(int Row) const;
  // Paint hook of the delegate: what OnCustomDrawItem asks for.
  bool CustomDrawItem(TListItem* Item, TCustomDrawState State, TListItemCanvas& Canvas);
  // Called at the start of every paint of a view: owner-data items are asked for again.
  void PaintStarted();
  // Whether Row is drawn with the column-highlight background in Column.
  virtual bool IsColumnHighlighted(int Column) const { Q_UNUSED(Column); return false; }

protected:
  void resizeEvent(QResizeEvent* Event) override;
  virtual void Resize() {}
  // The model: rows changed (for descendants that follow the item count).
  virtual void ItemCountChanged() {}
  // The outermost EndUpdate switched painting back on.
  virtual void UpdatesResumed() {}
  TListViewModel* Model() const { return FModel; }
  bool Destroying() const { return FDestroying; }
  // Marks the control as going away: no events from now on.
  void BeginDestroy() { FDestroying = true; }

private:
  friend class TListItems;
  friend class TListItem;
  friend class TListColumn;
  friend class TListColumns;
  void ColumnsChanged();
  void ItemChanged(TListItem* Item, TItemChange Change);
  void SelectionChanged(const QItemSelection& Selected, const QItemSelection& Deselected);
  void FocusChanged(QWidget* Old, QWidget* Now);
  void UpdatePalette();
  void UpdateEditTriggers();
  bool Contains(const QWidget* Widget) const;
  TListViewDelegate* CurrentDelegate() const;

  std::unique_ptr<TListItems> FItems;
  std::unique_ptr<TListColumns> FColumns;
  TListViewModel* FModel = nullptr;
  TListViewDelegate* FReportDelegate = nullptr;
  TListViewDelegate* FFlowDelegate = nullptr;
  QItemSelectionModel* FSelection = nullptr;
  QStackedLayout* FStack = nullptr;
  QTreeView* FReportView = nullptr;
  QListView* FListFlowView = nullptr;
  TViewStyle FViewStyle = vsIcon;
  bool FOwnerData = false;
  bool FReadOnly = false;
  bool FRowSelect = false;
  bool FMultiSelect = false;
  bool FCheckboxes = false;
  bool FShowColumnHeaders = true;
  bool FHideSelection = true;
  bool FShowHint = false;
  bool FDestroying = false;
  QString FHint;
  int FDropTarget = -1;
  QPointer<TCustomImageList> FSmallImages;
  TColor FColor = clWindow;
  int FUpdateCount = 0;
  bool FInSelectionChange = false;
};

}  // namespace kyx
