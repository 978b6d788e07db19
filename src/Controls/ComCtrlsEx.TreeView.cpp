/*
 * Extends the base tree with gates on its change, label-edit and expand events, extra commands and
 * its own painting. Init opens the gate for change events, SetRedraw may close it while the tree
 * is frozen, and the destructor closes it for good. Focus, mouse and key events move
 * FItemEditState, which CanEdit reads to refuse one edit. A double-click raises a flag that
 * CanExpand and CanCollapse consult. Work that must wait until the current event has been handled
 * is queued, and queued code checks Destroying before it acts.
 */
#include "Controls/ComCtrlsEx.TreeView.h"

#include "Common/Kyx.StyleSupport.h"
#include "World/AppExceptions.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace kyx {

TTreeViewEx::TTreeViewEx(QWidget* Parent) : TTreeView(Parent) {
  FStyleIntf = TKyxStyle::Subscribe([this] { StyleChanged(); });
  StyleChanged();
}

TTreeViewEx::~TTreeViewEx() {
  // Destruction begins: change events stop here, whatever clearing the nodes selects.
  const bool hadHandle = FHasHandle;
  FHasHandle = false;
  // The style callback captures this, so it is dropped before the teardown goes on.
  FStyleIntf.reset();
  // Fires only when Init has run, so it pairs with OnCreateWnd.
  if (hadHandle && OnDestroyWnd) GuardedCall([this] { OnDestroyWnd(this); });
  // Started after OnDestroyWnd, so the reported time covers BeginDestroy and clear but not that
  // handler.
  QElapsedTimer elapsed;
  elapsed.start();
  BeginDestroy();
  clear();
  if (hadHandle && OnAfterDestroyWnd) {
    const int64_t ms = elapsed.elapsed();
    GuardedCall([&] { OnAfterDestroyWnd(ms); });
  }
}

void TTreeViewEx::StyleChanged() {
  // The selection colours and the empty-tree text follow the style when painted; the
  // selection stays visible without the focus under every style of this build.
  if (!Destroying()) viewport()->update();
}

void TTreeViewEx::Init() {
  // Init may be called by the building code and again by each showEvent; this check keeps
  // OnCreateWnd to a single call. The flag is set before the handler runs, so changes the handler
  // makes to the selection are already reported.
  if (FHasHandle || Destroying()) return;
  FHasHandle = true;
  if (OnCreateWnd) OnCreateWnd(this);
}

void TTreeViewEx::showEvent(QShowEvent* Event) {
  TTreeView::showEvent(Event);
  GuardedCall([this] { Init(); });
}

// --- label-edit guard --------------------------------------------------------------------------

void TTreeViewEx::DoEnter() {
  FItemEditState = ieEntered;
  TTreeView::DoEnter();
}

void TTreeViewEx::DoExit() {
  FItemEditState = ieOK;
  TTreeView::DoExit();
}

void TTreeViewEx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // When a click brings the focus, the state goes from ieEntered to ieIgnore, and CanEdit then
  // refuses the edit. A second click finds no ieEntered and sets ieOK, so editing is possible
  // again.
  FItemEditState = FItemEditState == ieEntered ? ieIgnore : ieOK;
  TTreeView::MouseDown(Button, Shift, X, Y);
  // A selection click with modifiers never leaves a label edit running.
  if (Shift.Contains(ssShift) || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl)) CancelEdit();
}

void TTreeViewEx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FDblClick = false;
  TTreeView::MouseUp(Button, Shift, X, Y);
  if (Shift.Contains(ssShift) || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl)) CancelEdit();
}

bool TTreeViewEx::CanEdit(TTreeNode* Node) {
  // The refusal works once: it resets the state, and the next request goes to the base class. With
  // ControlEditState off, the state is not consulted.
  if (FControlEditState && FItemEditState == ieIgnore) {
    FItemEditState = ieOK;
    return false;
  }
  return TTreeView::CanEdit(Node);
}

void TTreeViewEx::CancelEdit() { EndEditLabel(true); }

void TTreeViewEx::DoBeginLabelEdit(TTreeNode* Node, QLineEdit* Editor) {
  TTreeView::DoBeginLabelEdit(Node, Editor);
  // Queued so that it runs after this call has returned. The editor or the selection may be gone
  // by then, which is why LabelEditStarted checks both.
  QueueGuardedCall(this, [this] { LabelEditStarted(); });
}

void TTreeViewEx::LabelEditStarted() {
  if (Destroying()) return;
  QLineEdit* editor = EditorWidget();
  TTreeNode* node = Selected();
  if (OnChangeEditText && editor && node) {
    // The handler works on a copy: its result goes into the editor, and the node's own text is not
    // touched here.
    QString text = node->Text();
    OnChangeEditText(this, node, text);
    editor->setText(text);
    editor->selectAll();
  }
}

void TTreeViewEx::DoEndLabelEdit(TTreeNode* Node, bool Cancelled, QString& Text) {
  if (Destroying()) return;
  // A cancelled edit ends here with OnCancelEdit and is not passed to the base class.
  if (Cancelled) {
    if (OnCancelEdit) OnCancelEdit(this);
    return;
  }
  TTreeView::DoEndLabelEdit(Node, Cancelled, Text);
}

// --- keys ----------------------------------------------------------------------------------------

void TTreeViewEx::KeyDown(uint16_t& Key, TShiftState Shift) {
  // A key press lifts the pending refusal, so an edit started from the keyboard is not ignored.
  FItemEditState = ieOK;
  if (CommandKeysActive()) {
    // The whole shift set is compared, so Ctrl+Shift+Left is not taken as Ctrl+Left. A handled
    // command sets Key to 0, which keeps it from the base class below.
    if (Shift == TShiftState{ssCtrl}) {
      if (Key == VK_LEFT) {
        FullCollapse();
        Key = 0;
      } else if (Key == VK_RIGHT) {
        FullExpand();
        Key = 0;
      } else if (Key == 'A' && MultiSelect() && FHandleSelectAll) {
        SelectAll();
        Key = 0;
      }
    } else if (Shift == TShiftState{ssShift} && (Key == VK_LEFT || Key == VK_RIGHT)) {
      ExpandSiblings(Key == VK_RIGHT);
      Key = 0;
    }
  }
  if (Key != 0) TTreeView::KeyDown(Key, Shift);
}

void TTreeViewEx::SelectAll() {
  if (OnSelectAll) OnSelectAll(this);
}

// --- expand and collapse commands ----------------------------------------------------------------

void TTreeViewEx::FullCollapse() {
  CancelEdit();
  // EndUpdate runs on both the normal and the throwing path; a missed call would leave the update
  // count unbalanced.
  Items().BeginUpdate();
  try {
    TTreeNode* before = Selected();
    TTreeView::FullCollapse();
    // The selection moves out of the closed branches to its visible ancestor.
    TTreeNode* now = before;
    while (now && !now->IsVisible()) now = now->Parent();
    // With root A, its child B and B's selected child C, the walk goes C, B, A and selects A. When
    // the selected node is still visible, or nothing was selected, no change is raised.
    if (now != before) {
      SelectQuietly(now);
      Change(Selected());
    }
  } catch (...) {
    Items().EndUpdate();
    throw;
  }
  Items().EndUpdate();
}

void TTreeViewEx::FullExpand() {
  CancelEdit();
  Items().BeginUpdate();
  try {
    TTreeView::FullExpand();
    if (TTreeNode* node = Selected()) node->MakeVisible();
  } catch (...) {
    Items().EndUpdate();
    throw;
  }
  Items().EndUpdate();
}

void TTreeViewEx::ExpandSiblings(bool DoExpand) {
  CancelEdit();
  TTreeNode* selected = Selected();
  if (!selected) return;
  Items().BeginUpdate();
  try {
    TTreeNode* node = selected;
    while (TTreeNode* prev = node->GetPrevSibling()) node = prev;
    // The loop above went back to the first sibling, so this one covers the whole level from top
    // to bottom, the selected node included.
    for (; node; node = node->GetNextSibling()) node->SetExpanded(DoExpand);
    // Branches opening or closing above the selected node can move it out of view.
    selected->MakeVisible();
    if (Selected() != selected) Change(Selected());
  } catch (...) {
    Items().EndUpdate();
    throw;
  }
  Items().EndUpdate();
}

// --- double-click --------------------------------------------------------------------------------

void TTreeViewEx::mouseDoubleClickEvent(QMouseEvent* Event) {
  // Raised before the base class handles the event, so that any expand or collapse it asks for
  // meets the check in CanExpand or CanCollapse. DblClick and MouseUp lower the flag too.
  FDblClick = true;
  TTreeView::mouseDoubleClickEvent(Event);
  FDblClick = false;
}

void TTreeViewEx::DblClick() {
  TTreeView::DblClick();
  // Queued so that the handler runs after the double-click has been processed; the tree may be
  // going away by then.
  QueueGuardedCall(this, [this] {
    if (!Destroying() && OnDblClicked) OnDblClicked(this);
  });
  FDblClick = false;
}

bool TTreeViewEx::CanExpand(TTreeNode* Node) {
  // Expansion outside a double-click, such as by the keyboard commands, is not affected by
  // DblClickExpand.
  if (FDblClick && !FDblClickExpand) return false;
  return TTreeView::CanExpand(Node);
}

bool TTreeViewEx::CanCollapse(TTreeNode* Node) {
  if (FDblClick && !FDblClickExpand) return false;
  return TTreeView::CanCollapse(Node);
}

// --- change suppression ---------------------------------------------------------------------------

void TTreeViewEx::SetRedraw(bool Value) {
  // The option is read only here, so changing it while the tree is frozen has no effect until the
  // next call. Passing true clears the suppression whatever the option says.
  FSuppressChange = !Value && FSuppressChangeWhenUpdating;
  TTreeView::SetRedraw(Value);
}

void TTreeViewEx::Change(TTreeNode* Node) {
  // A change that arrives before Init, during suppression or in the destructor is dropped, not
  // kept for later.
  if (FHasHandle && !FSuppressChange) TTreeView::Change(Node);
}

// --- nodes, scrolling, hints ----------------------------------------------------------------------

TTreeNode* TTreeViewEx::GetNodeAtEx(int X, int Y, bool OnItem) const {
  if (OnItem && IsOnItemButton(X, Y)) return nullptr;
  return GetNodeAt(X, Y);
}

void TTreeViewEx::SetHScrollPos(int Value) {
  // Set before setValue because the scroll bar reports its new value during that call; the code is
  // reset once it returns.
  SetHScrollCode(SB_THUMBPOSITION);
  horizontalScrollBar()->setValue(Value);
  SetHScrollCode(0);
}

void TTreeViewEx::DoHScroll(TWMScroll& Msg) {
  if (OnHScroll) OnHScroll(this, Msg);
}

void TTreeViewEx::DoVScroll(TWMScroll& Msg) {
  if (OnVScroll) OnVScroll(this, Msg);
}

void TTreeViewEx::DoKillFocus() {
  if (OnKillFocus) OnKillFocus(this);
}

bool TTreeViewEx::ShowToolTip(QHelpEvent& Event) {
  // The handler is asked only while ShowHint is off; otherwise the base class shows its own tip.
  if (ShowHint() || !OnInfoTip || Destroying()) return TTreeView::ShowToolTip(Event);
  TTreeNode* node = GetNodeAt(Event.pos().x(), Event.pos().y());
  if (!node) return TTreeView::ShowToolTip(Event);
  QString text = node->Text();
  OnInfoTip(this, node, text);
  // The text starts as the node's own, so a handler that leaves it alone shows that, and one that
  // empties it hides the tip. The event counts as handled either way.
  if (!text.isEmpty())
    QToolTip::showText(Event.globalPos(), text, viewport(), node->DisplayRect());
  else
    QToolTip::hideText();
  return true;
}

bool TTreeViewEx::DoShowHint(QString& HintStr, THintInfo& HintInfo) {
  if (!OnShowHint) return TTreeView::DoShowHint(HintStr, HintInfo);
  // Starts as true, so a handler has to clear it to stop the hint.
  bool canShow = true;
  OnShowHint(HintStr, canShow, HintInfo);
  return canShow;
}

// --- painting ------------------------------------------------------------------------------------

bool TTreeViewEx::NeedsEmptyTreeDrawn() const { return !FEmptyTreeText.isEmpty() && topLevelItemCount() == 0; }

void TTreeViewEx::SetEmptyTreeText(const QString& Value) {
  if (FEmptyTreeText == Value) return;
  FEmptyTreeText = Value;
  viewport()->update();
}

void TTreeViewEx::CustomDraw(QPainter& Painter, const QRect& Rect) {
  TTreeView::CustomDraw(Painter, Rect);
  // The text is drawn after the base class has painted, so it lies on top.
  if (!NeedsEmptyTreeDrawn()) return;
  const QRect r = TListViewEx::EmptyListTextRect(Rect, 0, Painter.fontMetrics().height());
  Painter.save();
  Painter.setPen(ColorToQColor(TKyxStyle::MapSystemColor(clGrayText)));
  Painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FEmptyTreeText);
  Painter.restore();
}

void TTreeViewEx::resizeEvent(QResizeEvent* Event) {
  TTreeView::resizeEvent(Event);
  // The centred text must move.
  if (NeedsEmptyTreeDrawn()) viewport()->update();
}

bool TTreeViewEx::PrePaintItem(TTreeNode* Node, TCustomDrawState State, TListItemCanvas& Canvas) {
  // When the base class declines the item, its colours are left alone.
  if (!TTreeView::PrePaintItem(Node, State, Canvas)) return false;
  if (State.Contains(cdsSelected)) {
    // Text and background are replaced as a pair so that they stay readable together: highlight
    // colours with the focus, button colours without it.
    const bool focused = HasFocusWithin();
    Canvas.FontColor = ColorToQColor(TKyxStyle::MapSystemColor(focused ? clHighlightText : clBtnText));
    Canvas.BrushColor = ColorToQColor(TKyxStyle::MapSystemColor(focused ? clHighlight : clBtnFace));
  }
  return true;
}

bool TTreeViewEx::PostPaintItem(TTreeNode* Node, TCustomDrawState State, TListItemCanvas& Canvas) {
  bool defaultDraw = true;
  if (OnPostPaintItem) OnPostPaintItem(this, Node, State, Canvas, defaultDraw);
  return defaultDraw;
}

// --- node routines -------------------------------------------------------------------------------

void SetNodeBoldState(TTreeNode* Node, bool Value) {
  if (Node) Node->SetBold(Value);
}

void SetNodeImageIndex(TTreeNode* Node, int ImageIndex) {
  if (!Node) return;
  Node->SetImageIndex(ImageIndex);
  // Both indexes are set so that the picture stays the same when the node is selected.
  Node->SetSelectedIndex(ImageIndex);
}

}  // namespace kyx
