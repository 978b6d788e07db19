// The tree view: nodes with a text, data, images and children over a tree widget. A node is
// the widget's own item, so the widget owns every node; deleting a node deletes its children.
//
// Descendants change the behaviour through the protected virtual operations, which the
// widget calls itself: CanExpand/CanCollapse (a refused expansion is taken back), CanChange,
// Change, CanEdit, DoEnter/DoExit, KeyDown, MouseDown/MouseUp, DblClick, the label-edit
// notifications, the paint hooks (before an item, after an item, over the whole client area),
// the drag hook and SetRedraw (painting switched off and on by Items().BeginUpdate/EndUpdate).
#pragma once

#include "Platform/Vcl/ComCtrls.h"

#include <QTreeWidget>

class QStyleOptionViewItem;
class QTimer;

namespace kyx {

class TTreeNode;
class TTreeNodes;
class TTreeView;
class TTreeViewDelegate;

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVEditedEvent = std::function<void(TObject* Sender, TTreeNode* Node, QString& S)>;
using TTVEditingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
// The canvas is the one of the list view: font, font and brush colours, painter and rectangle.
using TTVCustomDrawItemEvent = std::function<void(TTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                                  TListItemCanvas& Canvas, bool& DefaultDraw)>;

class TTreeNode : public QTreeWidgetItem {
public:
  TTreeNode() = default;
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  TTreeView* TreeView() const;
  QString Text() const { return text(0); }
  void SetText(const QString& Value) { setText(0, Value); }
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int Value);
  // Entry of the tree's state images drawn before the image; -1 and 0 draw none.
  int StateIndex() const { return FStateIndex; }
  void SetStateIndex(int Value);
  bool Bold() const { return FBold; }
  void SetBold(bool Value);

  // Whether the node shows an expand button: it has children, or HasChildren was set.
  bool HasChildren() const;
  void SetHasChildren(bool Value);
  // A node without children is never expanded.
  bool Expanded() const { return isExpanded() && HasChildren(); }
  // Expanding asks CanExpand (collapsing CanCollapse) of the tree first; a node without
  // children does not expand.
  void SetExpanded(bool Value) {
    if (!Value || HasChildren()) setExpanded(Value);
  }
  void Expand(bool Recurse);
  void Collapse(bool Recurse);

  int Count() const { return childCount(); }
  TTreeNode* Item(int Index) const;
  TTreeNode* Parent() const;
  // The position among the siblings.
  int Index() const;
  // 0 for a top-level node.
  int Level() const;
  // The position in the whole tree, counting every node before it in depth-first order.
  int AbsoluteIndex() const;
  TTreeNode* GetFirstChild() const { return Item(0); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The node shown below (above) this one; nullptr at the end.
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  // Whether every parent is expanded.
  bool IsVisible() const;

  bool Selected() const { return isSelected(); }
  // Selecting makes the node the current one.
  void SetSelected(bool Value);
  bool Focused() const;
  // Expands the parents and scrolls the node into view.
  void MakeVisible();
  // The node's rectangle in the client area (empty when not shown).
  QRect DisplayRect() const;
  // Starts a label edit of the text.
  bool EditText();
  // Removes the node and its children from the tree.
  void Delete();

  QVariant data(int Column, int Role) const override;

private:
  void* FData = nullptr;
  int FImageIndex = -1;
  int FSelectedIndex = -1;
  int FStateIndex = -1;
  bool FBold = false;
};

class TTreeNodes {
public:
  explicit TTreeNodes(TTreeView* Owner) : FOwner(Owner) {}
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;

  TTreeView* Owner() const { return FOwner; }
  // Every node of the tree.
  int Count() const;
  TTreeNode* GetFirstNode() const;
  // The node of AbsoluteIndex Index; raises EListError out of range.
  TTreeNode* Item(int Index) const;
  // A new last sibling of Sibling (a top-level node when Sibling is nullptr).
  TTreeNode* Add(TTreeNode* Sibling, const QString& S);
  TTreeNode* AddObject(TTreeNode* Sibling, const QString& S, void* Data);
  // A new last child of Parent (a top-level node when Parent is nullptr).
  TTreeNode* AddChild(TTreeNode* Parent, const QString& S);
  TTreeNode* AddChildObject(TTreeNode* Parent, const QString& S, void* Data);
  // A new node before Sibling (the last top-level node when Sibling is nullptr).
  TTreeNode* Insert(TTreeNode* Sibling, const QString& S);
  void Delete(TTreeNode* Node);
  void Clear();
  // Nested; the tree is frozen (SetRedraw(False)) from the outermost BeginUpdate to its EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }

private:
  TTreeView* FOwner;
  int FUpdateCount = 0;
};

class TTreeView : public QTreeWidget, public TObject {
  Q_OBJECT
public:
  explicit TTreeView(QWidget* Parent = nullptr);
  ~TTreeView() override;

  TTreeNodes& Items() { return *FItems; }
  const TTreeNodes& Items() const { return *FItems; }

  // The current node when it is selected; nullptr none.
  TTreeNode* Selected() const;
  // Makes Node the current, selected node (nullptr clears the selection).
  void SetSelected(TTreeNode* Node);
  int SelectionCount() const { return int(selectedItems().size()); }
  TTreeNode* Selections(int Index) const;
  // The first node wholly or partly shown; nullptr in an empty tree.
  TTreeNode* TopItem() const;
  // Scrolls so that Node is the first node shown.
  void SetTopItem(TTreeNode* Node);
  // How many rows fit wholly into the client area.
  int VisibleCount() const;
  TTreeNode* GetNodeAt(int X, int Y) const;
  // The node a drag would drop on, drawn as selected (nullptr: none).
  TTreeNode* DropTarget() const;
  void SetDropTarget(TTreeNode* Node);
  // Whether the client point lies on the expand button of a node.
  bool IsOnItemButton(int X, int Y) const;
  virtual void FullExpand();
  virtual void FullCollapse();
  // Ends a running label edit, and stops one a click is about to start; Cancel drops the text.
  void EndEditLabel(bool Cancel);
  bool IsEditing() const;
  // A click on the selected node is to start a label edit.
  bool EditPending() const;
  // The open label editor; nullptr when none.
  QLineEdit* EditorWidget() const;

  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool Value);
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool Value) { FShowLines = Value; }
  bool ShowRoot() const { return rootIsDecorated(); }
  void SetShowRoot(bool Value) { setRootIsDecorated(Value); }
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  bool HideSelection() const { return FHideSelection; }
  // With HideSelection the selection is not drawn while the focus is outside the control.
  void SetHideSelection(bool Value);
  bool SelectionShown() const;
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  // Images shown by the nodes' state indexes (nullptr: none).
  TCustomImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TCustomImageList* Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  QString Hint() const { return FHint; }
  void SetHint(const QString& Value) { FHint = Value; }
  bool Destroying() const { return FDestroying; }
  bool HasFocusWithin() const;

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVCollapsingEvent OnCollapsing;
  TTVChangedEvent OnExpanded;
  TTVChangedEvent OnCollapsed;
  TTVEditingEvent OnEditing;
  TTVEditedEvent OnEdited;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TTVCustomDrawItemEvent OnCustomDrawItem;
  TKeyEvent OnKeyDown;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TDragOverEvent OnDragOver;

  // --- hooks (called by the widget and its delegate) -----------------------------------------
  virtual bool CanExpand(TTreeNode* Node);
  virtual bool CanCollapse(TTreeNode* Node);
  virtual bool CanChange(TTreeNode* Node);
  virtual void Change(TTreeNode* Node);
  virtual bool CanEdit(TTreeNode* Node);
  virtual void DoEnter();
  virtual void DoExit();
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void Click();
  virtual void DblClick();
  // Key is a key the control (or its label editor, while Editing) handles itself.
  virtual bool IsControlKey(const QKeyEvent& Key, bool Editing) const;
  virtual void DoBeginLabelEdit(TTreeNode* Node, QLineEdit* Editor);
  // Cancelled: no new text; otherwise Text (which OnEdited may change) becomes the node's.
  virtual void DoEndLabelEdit(TTreeNode* Node, bool Cancelled, QString& Text);
  // Before an item is painted: may change the canvas (font, colours); False: the caller
  // painted the item itself. Fires OnCustomDrawItem.
  virtual bool PrePaintItem(TTreeNode* Node, TCustomDrawState State, TListItemCanvas& Canvas);
  // Whether PostPaintItemDraw is to be called for every item.
  virtual bool HasPostPaint() const { return false; }
  // After the item's background and image: Canvas.Painter draws over the item; the font and
  // colours of the canvas are those of the text; False: the default text is not drawn.
  virtual bool PostPaintItemDraw(TTreeNode* Node, TCustomDrawState State, TListItemCanvas& Canvas);
  virtual bool IsCustomDrawn() const { return false; }
  virtual void CustomDraw(QPainter& Painter, const QRect& Rect);
  virtual bool ShowToolTip(QHelpEvent& Event);
  virtual bool DoShowHint(QString& HintStr, THintInfo& HintInfo);
  virtual void DoHScroll(TWMScroll& Msg) { Q_UNUSED(Msg); }
  virtual void DoVScroll(TWMScroll& Msg) { Q_UNUSED(Msg); }
  virtual void DoKillFocus() {}
  // A drag over the client area, after the widget's own handling gave Accept; fires OnDragOver.
  virtual void DragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept);
  // Painting switched off (False) or on again.
  virtual void SetRedraw(bool Value);
  bool RedrawEnabled() const { return viewport()->updatesEnabled(); }

protected:
  bool event(QEvent* Event) override;
  bool viewportEvent(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dragLeaveEvent(QDragLeaveEvent* Event) override;
  bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
  void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;
  void drawBranches(QPainter* Painter, const QRect& Rect, const QModelIndex& Index) const override;
  // Makes Node the selected node without OnChanging or OnChange.
  void SelectQuietly(TTreeNode* Node);
  // Marks the tree as going away: no events from now on.
  void BeginDestroy();
  // A scroll position set from outside: the next horizontal scroll event carries SB_THUMBPOSITION.
  void SetHScrollCode(int Code) { FHScrollCode = Code; }

private:
  friend class TTreeNode;
  void CurrentChanged(QTreeWidgetItem* Now, QTreeWidgetItem* Previous);
  void ItemExpansion(QTreeWidgetItem* Item, bool Expanded);
  void FocusChanged(QWidget* Old, QWidget* Now);
  void UpdateEditTriggers();
  void UpdatePalette();
  void Dragged(QEvent& Event, const QPoint& Pos, TDragState State);

  std::unique_ptr<TTreeNodes> FItems;
  TTreeViewDelegate* FDelegate = nullptr;
  // The label edit that a click on the selected node starts after the double-click time,
  // unless a double-click, another click or EndEditLabel comes first.
  QTimer* FDelayedEdit = nullptr;
  QPersistentModelIndex FDelayedIndex;
  QPersistentModelIndex FDropTarget;
  QPointer<TCustomImageList> FImages;
  QPointer<TCustomImageList> FStateImages;
  TColor FColor = clWindow;
  bool FMultiSelect = false;
  bool FReadOnly = false;
  bool FShowButtons = true;
  bool FShowLines = true;
  bool FRowSelect = false;
  bool FHideSelection = true;
  bool FShowHint = false;
  bool FDestroying = false;
  bool FReverting = false;  // an expansion or a selection change is being taken back
  int FHScrollCode = 0;
  QString FHint;
};

}  // namespace kyx
