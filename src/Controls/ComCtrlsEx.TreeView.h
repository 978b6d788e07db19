// The add-in's tree view: a grey text while it is empty, the label-edit guard of the list view,
// keyboard expand and collapse commands, a double-click that need not expand, a post-paint
// hook per item, the IDE theme's selection colours, change events swallowed while the tree is
// frozen, and the events the plain tree lacks. And the node routines SetNodeBoldState and
// SetNodeImageIndex.
#pragma once

#include "Controls/ComCtrlsEx.h"
#include "Platform/Vcl/ComCtrls.TreeView.h"

#include <cstdint>

namespace kyx {

using TChangeTreeEditTextEvent = std::function<void(TTreeView* Sender, TTreeNode* Node, QString& Text)>;
using TTVInfoTipEvent = std::function<void(TTreeView* Sender, TTreeNode* Node, QString& Text)>;
// After the window was destroyed: how many milliseconds the destruction took.
using TAfterDestroyWndEvent = std::function<void(int64_t ElapsedMs)>;

class TTreeViewEx : public TTreeView {
  Q_OBJECT
public:
  explicit TTreeViewEx(QWidget* Parent = nullptr);
  ~TTreeViewEx() override;

  // The window exists from here on: change events pass, OnCreateWnd fires. Called by the
  // building code once the properties are set; the control calls it itself when first shown.
  void Init();
  bool HasHandle() const { return FHasHandle; }

  // Ends a running label edit and drops its text.
  void CancelEdit();
  void ForceAllowEdit() { FItemEditState = ieOK; }
  TItemEditState ItemEditState() const { return FItemEditState; }
  // Collapses every node; a selection inside a closed branch moves to its visible ancestor.
  void FullCollapse() override;
  // Expands every node and keeps the selection in view.
  void FullExpand() override;
  // Expands (DoExpand) or collapses the selected node and its siblings, without recursion.
  void ExpandSiblings(bool DoExpand);
  // The node at the client point; nullptr on its expand button when OnItem.
  TTreeNode* GetNodeAtEx(int X, int Y, bool OnItem) const;
  // Fires OnSelectAll; the tree selects nothing itself.
  void SelectAll();
  // Sets the horizontal scroll position as if the scroll box had been dragged there.
  void SetHScrollPos(int Value);

  bool ControlEditState() const { return FControlEditState; }
  void SetControlEditState(bool Value) { FControlEditState = Value; }
  bool DblClickExpand() const { return FDblClickExpand; }
  void SetDblClickExpand(bool Value) { FDblClickExpand = Value; }
  QString EmptyTreeText() const { return FEmptyTreeText; }
  void SetEmptyTreeText(const QString& Value);
  bool HandleSelectAll() const { return FHandleSelectAll; }
  void SetHandleSelectAll(bool Value) { FHandleSelectAll = Value; }
  bool ShowDragImages() const { return FShowDragImages; }
  void SetShowDragImages(bool Value) { FShowDragImages = Value; }
  bool SuppressChangeWhenUpdating() const { return FSuppressChangeWhenUpdating; }
  void SetSuppressChangeWhenUpdating(bool Value) { FSuppressChangeWhenUpdating = Value; }
  bool ChangeSuppressed() const { return FSuppressChange; }
  bool DblClickRunning() const { return FDblClick; }
  // The images a drag shows: none while ShowDragImages is off.
  TCustomImageList* GetDragImages() const { return FShowDragImages ? Images() : nullptr; }

  bool NeedsEmptyTreeDrawn() const;

  // True when OnPostPaintItem is assigned.
  virtual bool CustomDrawItemPostPaint() const { return bool(OnPostPaintItem); }
  // Calls OnPostPaintItem; its DefaultDraw (True without a handler).
  virtual bool PostPaintItem(TTreeNode* Node, TCustomDrawState State, TListItemCanvas& Canvas);

  TNotifyEvent OnCancelEdit;
  TChangeTreeEditTextEvent OnChangeEditText;
  TNotifyEvent OnCreateWnd;
  TNotifyEvent OnDblClicked;
  TNotifyEvent OnDestroyWnd;
  TAfterDestroyWndEvent OnAfterDestroyWnd;
  TScrollEvent OnHScroll;
  TTVInfoTipEvent OnInfoTip;
  TNotifyEvent OnKillFocus;
  TTVCustomDrawItemEvent OnPostPaintItem;
  TNotifyEvent OnSelectAll;
  TShowHintEvent OnShowHint;
  TScrollEvent OnVScroll;

  // --- overrides of the tree's hooks ---------------------------------------------------------
  bool CanExpand(TTreeNode* Node) override;
  bool CanCollapse(TTreeNode* Node) override;
  void Change(TTreeNode* Node) override;
  bool CanEdit(TTreeNode* Node) override;
  void DoEnter() override;
  void DoExit() override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  bool IsControlKey(const QKeyEvent& Key, bool Editing) const override { return IsLabelEditKey(Key, Editing); }
  void DoBeginLabelEdit(TTreeNode* Node, QLineEdit* Editor) override;
  void DoEndLabelEdit(TTreeNode* Node, bool Cancelled, QString& Text) override;
  bool PrePaintItem(TTreeNode* Node, TCustomDrawState State, TListItemCanvas& Canvas) override;
  bool HasPostPaint() const override { return CustomDrawItemPostPaint(); }
  bool PostPaintItemDraw(TTreeNode* Node, TCustomDrawState State, TListItemCanvas& Canvas) override {
    return PostPaintItem(Node, State, Canvas);
  }
  bool IsCustomDrawn() const override { return NeedsEmptyTreeDrawn(); }
  void CustomDraw(QPainter& Painter, const QRect& Rect) override;
  bool ShowToolTip(QHelpEvent& Event) override;
  bool DoShowHint(QString& HintStr, THintInfo& HintInfo) override;
  void DoHScroll(TWMScroll& Msg) override;
  void DoVScroll(TWMScroll& Msg) override;
  void DoKillFocus() override;
  void SetRedraw(bool Value) override;

protected:
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  void StyleChanged();
  void LabelEditStarted();
  // Whether a key of the tree's own commands may act: not while a label is edited.
  bool CommandKeysActive() const { return !IsEditing(); }

  bool FControlEditState = true;
  bool FDblClick = false;
  bool FDblClickExpand = true;
  QString FEmptyTreeText;
  bool FHandleSelectAll = false;
  bool FHasHandle = false;
  TItemEditState FItemEditState = ieOK;
  bool FShowDragImages = true;
  std::shared_ptr<TStyleMessageListener> FStyleIntf;
  bool FSuppressChange = false;
  bool FSuppressChangeWhenUpdating = false;
};

// Shows Node's text bold or not; a nil node is ignored.
void SetNodeBoldState(TTreeNode* Node, bool Value);
// Sets Node's ImageIndex and SelectedIndex to the same value.
void SetNodeImageIndex(TTreeNode* Node, int ImageIndex);

}  // namespace kyx
