// The stand-in IDE's edit window and message view.
//
// An edit window ("TEditWindow") holds the search box "SearchTextBox" with its button
// "SearchDnButton" above "CodePanel", which holds "EditorPanel" in a vertical layout (a strip
// inserted at the top of that layout sits above the editor panel). "EditorPanel"'s children are
// an optional "SyncButton" and, last, the edit control ("Editor", class "TEditControl"); the
// window's pop-up menu is "EditorLocalMenu". The panel's last child can be switched to a form
// designer ("TEditorFormDesigner"), the welcome page, the file history or the disassembly.
//
// Each view belongs to one edit window; a window shows the view of the most recently activated
// buffer among its views. The edit control is an editor over that view: it paints the visible
// lines (tabs to the tab stops, every other character in the cells its glyph needs) right of a
// gutter of line numbers (shown while the environment option "VisibleGutter" is on, as wide as
// "GutterWidth"), with the view's caret and block; it scrolls with the view's top position
// (scroll bars, the wheel), places the cursor and the block with the mouse, and sends its keys
// to the host's keyboard, whose path ends in the editor's own keys (HostEditorKeys.h), after
// making its view the top one. Its cost follows the visible lines only, and nothing runs while
// nothing changes.
#pragma once

#include "Platform/ToolsAPI/KeyboardServices.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;
class QPainter;
class QToolButton;
class QTreeWidget;

namespace kyx::ota::host {

struct THostCore;
class THostBuffer;
class THostKeyboard;
class THostView;

// The pop-up menu "EditorLocalMenu": OnPopup runs each time it is about to show.
class THostPopupMenu final : public QMenu, public IKyxPopupMenu {
  Q_OBJECT
  Q_INTERFACES(kyx::ota::IKyxPopupMenu)

 public:
  THostPopupMenu(const std::shared_ptr<THostCore>& Core, QWidget* Parent);
  TOTANotifyEvent OnPopup() const override { return FOnPopup; }
  void SetOnPopup(TOTANotifyEvent Handler) override { FOnPopup = std::move(Handler); }

 private:
  std::weak_ptr<THostCore> FCore;
  TOTANotifyEvent FOnPopup;
};

// The search box "SearchTextBox": an editable combo box of the search history with the
// single-handler events the add-in may replace (none by default). Its drop-down count is the
// combo box's maxVisibleItems (8 by default).
class THostSearchBox final : public QComboBox, public IKyxSearchBox {
  Q_OBJECT
  Q_INTERFACES(kyx::ota::IKyxSearchBox)

 public:
  THostSearchBox(const std::shared_ptr<THostCore>& Core, QWidget* Parent);
  TOTANotifyEvent OnDropDown() const override { return FOnDropDown; }
  void SetOnDropDown(TOTANotifyEvent Handler) override { FOnDropDown = std::move(Handler); }
  TOTANotifyEvent OnCloseUp() const override { return FOnCloseUp; }
  void SetOnCloseUp(TOTANotifyEvent Handler) override { FOnCloseUp = std::move(Handler); }
  TOTANotifyEvent OnEnter() const override { return FOnEnter; }
  void SetOnEnter(TOTANotifyEvent Handler) override { FOnEnter = std::move(Handler); }
  void showPopup() override;
  void hidePopup() override;
  // Host side: Text goes to the top of the history (once).
  void Remember(const QString& Text);

 Q_SIGNALS:
  // Enter in the box (its list closed): the edit window searches.
  void SearchRequested();

 protected:
  void focusInEvent(QFocusEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  void Fire(const TOTANotifyEvent& Handler, const char* What);

  std::weak_ptr<THostCore> FCore;
  TOTANotifyEvent FOnDropDown;
  TOTANotifyEvent FOnCloseUp;
  TOTANotifyEvent FOnEnter;
};

class THostEditControl final : public QAbstractScrollArea, public IKyxEditControl {
  Q_OBJECT
  Q_INTERFACES(kyx::ota::IKyxEditControl)

 public:
  THostEditControl(const std::shared_ptr<THostCore>& Core, THostKeyboard& Keyboard, QWidget* Parent, std::int32_t Window = 0);
  ~THostEditControl() override;
  QPoint CaretPosition() const override;
  QFont EditorFont() const override { return font(); }
  // Host side: the view shown (that of the most recently activated buffer with a view in this
  // control's window) and its buffer, or null.
  std::shared_ptr<THostView> ShownView() const;
  std::shared_ptr<THostBuffer> Shown() const;
  // Makes the shown view the top view (ViewActivated) when it is not.
  void MakeTop();
  // The gutter's width in pixels: "GutterWidth" while "VisibleGutter" is on, else 0.
  int GutterWidth() const;
  // Whether the views' visible rows and columns follow the control's size (a window program);
  // off, they are the host's settings (TToolsAPIHost::SetViewSize).
  void SetViewSizeFollows(bool Value);
  // Brings the scroll bars and the gutter up to date with the shown view and repaints; runs
  // after each key and mouse action, and queued after each change of a view or its buffer.
  void SyncFromView();
  // The edit position shown at Point of the viewport (the nearest character boundary; past a
  // line's end one column per cell; below the last line the last line).
  TOTAEditPos PositionAt(const QPoint& Point) const;
  // The viewport point of the middle of the cell at edit position Pos (for drivers).
  QPoint PointOf(const TOTAEditPos& Pos) const;
  QWidget* Gutter() const { return FGutter; }
  // Paints the gutter: the visible lines' numbers.
  void PaintGutter(QPainter& Painter) const;

 protected:
  // A key the host's key path takes is no shortcut of the window: a command bound to it runs
  // once, through its binding.
  bool event(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  // A double click selects the word under the mouse.
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void scrollContentsBy(int DX, int DY) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key of the editor
  // Focusing the control makes its view the top one.
  void focusInEvent(QFocusEvent* Event) override;

 private:
  // The line height and cell width of the editor's font.
  int LineHeight() const;
  int CellWidth() const;
  // The rows and columns the viewport shows (whole ones, at least one).
  std::int32_t Rows() const;
  std::int32_t Columns() const;
  void LayoutGutter();
  void ScheduleSync();

  std::weak_ptr<THostCore> FCore;
  THostKeyboard& FKeyboard;
  std::int32_t FWindow = 0;
  QWidget* FGutter = nullptr;
  bool FFollows = false;
  bool FSyncing = false;
  bool FSyncPending = false;
  bool FDragging = false;
};

// What the edit window's panel shows last.
enum class TEditorPage { Editor, FormDesigner, WelcomePage, FileHistory, Disassembly };

class THostEditWindow final : public QWidget {
  Q_OBJECT

 public:
  // Window is the window's number (0 for the main edit window).
  THostEditWindow(const std::shared_ptr<THostCore>& Core, THostKeyboard& Keyboard, std::int32_t Window = 0);
  std::int32_t Number() const { return FNumber; }
  THostEditControl* EditControl() const { return FEditControl; }
  QWidget* EditorPanel() const { return FPanel; }
  QWidget* CodePanel() const { return FCodePanel; }
  THostSearchBox* SearchBox() const { return FSearchBox; }
  QToolButton* SearchButton() const { return FSearchButton; }
  // The IDE's search: the box's text searched forward from the cursor of the shown view (ASCII
  // letters without regard to case); a match is selected and the cursor goes to its end. Counted
  // ("searches"; "search misses" when nothing is found). A match out of sight is scrolled to the
  // middle of the view. With no match below the cursor the search goes on from the buffer's
  // start ("search wraps"). The label "SearchMessage" beside the button says that the search
  // went on from the top, or that nothing was found. False when nothing was found.
  bool SearchForward();
  QLabel* SearchMessage() const { return FSearchMessage; }
  // Puts the shown view's cursor at the start of line Line (clamped to the buffer's lines), the
  // line in the middle of the view when it was out of sight; False without a shown view.
  bool GoToLine(std::int32_t Line);
  THostPopupMenu* LocalMenu() const { return FLocalMenu; }
  // Adds or removes the "SyncButton"; its clicks are recorded as the host's sync edit.
  void SetSyncButton(bool Present);
  // Switches the panel's last child; the edit control hides while another page shows.
  void ShowPage(TEditorPage Page);
  TEditorPage Page() const { return FPage; }
  // Whether the host made Object (a descendant of the window); the search box's inner parts
  // (its list, made when it first drops down) are the host's too.
  bool HostMade(const QObject* Object) const;

 private:
  // Remembers Object and its descendants as made by the host.
  void MarkHostMade(const QObject* Object);

  std::weak_ptr<THostCore> FCore;
  std::int32_t FNumber = 0;
  QWidget* FCodePanel = nullptr;
  QWidget* FPanel = nullptr;
  THostSearchBox* FSearchBox = nullptr;
  QToolButton* FSearchButton = nullptr;
  QLabel* FSearchMessage = nullptr;
  THostEditControl* FEditControl = nullptr;
  THostPopupMenu* FLocalMenu = nullptr;
  QPointer<QAbstractButton> FSyncButton;
  QPointer<QWidget> FPageWidget;
  TEditorPage FPage = TEditorPage::Editor;
  QSet<const QObject*> FHostMade;
  // The edit control's own parts (viewport, scroll bars, gutter): all below them is the host's.
  QSet<const QObject*> FControlParts;
};

// The message view: the message groups and their messages (a tool window).
class THostMessageView final : public QWidget {
  Q_OBJECT

 public:
  explicit THostMessageView(const std::shared_ptr<THostCore>& Core);
  // Shows the groups and messages as they are now.
  void Refresh();
  QTreeWidget* Tree() const { return FTree; }

 private:
  std::weak_ptr<THostCore> FCore;
  QTreeWidget* FTree = nullptr;
};

}  // namespace kyx::ota::host
