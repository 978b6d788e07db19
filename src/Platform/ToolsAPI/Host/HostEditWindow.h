// The stand-in IDE's edit window and message view.
//
// An edit window ("TEditWindow") holds "EditorPanel", whose children are an optional
// "SyncButton" and, last, the edit control ("Editor", class "TEditControl"); its pop-up menu
// is "EditorLocalMenu". The panel's last child can be switched to a form designer
// ("TEditorFormDesigner"), the welcome page, the file history or the disassembly. The edit
// control is an editor over the top buffer: it paints the visible lines (tabs to the tab stops,
// every other character in the cells its glyph needs) beside a gutter of line numbers, with the
// view's caret and block; it scrolls with the view's top position (scroll bars, the wheel),
// places the cursor and the block with the mouse, and sends its keys to the host's keyboard,
// whose path ends in the editor's own keys (HostEditorKeys.h). Its cost follows the visible
// lines only, and nothing runs while nothing changes.
#pragma once

#include "Platform/ToolsAPI/KeyboardServices.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QPainter;
class QTreeWidget;

namespace kyx::ota::host {

struct THostCore;
class THostBuffer;
class THostKeyboard;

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

class THostEditControl final : public QAbstractScrollArea, public IKyxEditControl {
  Q_OBJECT
  Q_INTERFACES(kyx::ota::IKyxEditControl)

 public:
  THostEditControl(const std::shared_ptr<THostCore>& Core, THostKeyboard& Keyboard, QWidget* Parent);
  ~THostEditControl() override;
  QPoint CaretPosition() const override;
  QFont EditorFont() const override { return font(); }
  // Host side: the buffer shown (the top one), or null.
  std::shared_ptr<THostBuffer> Shown() const;
  // Whether the views' visible rows and columns follow the control's size (a window program);
  // off, they are the host's settings (TToolsAPIHost::SetViewSize).
  void SetViewSizeFollows(bool Value);
  // Brings the scroll bars and the gutter up to date with the top view and repaints; runs
  // after each key and mouse action, and queued after each change of the view or its buffer.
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
  void resizeEvent(QResizeEvent* Event) override;
  void scrollContentsBy(int DX, int DY) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key of the editor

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
  THostEditWindow(const std::shared_ptr<THostCore>& Core, THostKeyboard& Keyboard);
  THostEditControl* EditControl() const { return FEditControl; }
  QWidget* EditorPanel() const { return FPanel; }
  THostPopupMenu* LocalMenu() const { return FLocalMenu; }
  // Adds or removes the "SyncButton"; its clicks are recorded as the host's sync edit.
  void SetSyncButton(bool Present);
  // Switches the panel's last child; the edit control hides while another page shows.
  void ShowPage(TEditorPage Page);
  TEditorPage Page() const { return FPage; }
  // Whether the host made Object (a descendant of the window).
  bool HostMade(const QObject* Object) const;

 private:
  // Remembers Object and its descendants as made by the host.
  void MarkHostMade(const QObject* Object);

  std::weak_ptr<THostCore> FCore;
  QWidget* FPanel = nullptr;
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
