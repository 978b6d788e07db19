// The stand-in IDE's edit window and message view.
//
// An edit window ("TEditWindow") holds "EditorPanel", whose children are an optional
// "SyncButton" and, last, the edit control ("Editor", class "TEditControl"); its pop-up menu
// is "EditorLocalMenu". The panel's last child can be switched to a form designer
// ("TEditorFormDesigner"), the welcome page, the file history or the disassembly. The edit
// control paints the top buffer's lines (tabs to the tab stops, every other character in the
// cells its glyph needs), its caret and block, and sends its keys to the host's keyboard.
#pragma once

#include "Platform/ToolsAPI/KeyboardServices.h"

#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class QAbstractButton;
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

class THostEditControl final : public QWidget, public IKyxEditControl {
  Q_OBJECT
  Q_INTERFACES(kyx::ota::IKyxEditControl)

 public:
  THostEditControl(const std::shared_ptr<THostCore>& Core, THostKeyboard& Keyboard, QWidget* Parent);
  QPoint CaretPosition() const override;
  QFont EditorFont() const override { return font(); }
  // Host side: the buffer shown (the top one), or null.
  std::shared_ptr<THostBuffer> Shown() const;

 protected:
  // A key the host's key path takes is no shortcut of the window: a command bound to it runs
  // once, through its binding.
  bool event(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key of the editor

 private:
  std::weak_ptr<THostCore> FCore;
  THostKeyboard& FKeyboard;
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
  bool HostMade(const QObject* Object) const { return FHostMade.contains(Object); }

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
