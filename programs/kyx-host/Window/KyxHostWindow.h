// kyx-host's window: the stand-in IDE's main window with its named menus, the open units as
// tabs over the edit window, the editor dock panel with the add-in's dock forms, the message
// view, and a File menu to open, save and close units and to load and unload an add-in. Closing
// a modified unit, or quitting with one, asks whether to save it first.
//
// Keys pressed in the editor take the host's one key path (the add-in's key bindings first);
// Ctrl+Z and Shift+Ctrl+Z are the host's undo and redo of the top buffer.
#pragma once

#include "AddinModule.h"

#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMainWindow;
class QSplitter;
class QTabBar;
class QTimer;

namespace kyx::kyxhost {

class TKyxHostWindow final : public QObject {
  Q_OBJECT

 public:
  using TSaveAnswer = ota::host::TToolsAPIHost::TSaveAnswer;

  // Interactive: a person uses the window (the add-in may then ask in dialogs and open
  // documents, and errors are shown in message boxes); tests pass False.
  TKyxHostWindow(ota::host::TToolsAPIHost& Host, bool Interactive);
  // Unloads the add-in.
  ~TKyxHostWindow() override;

  // The add-in kyx-host loads when none is named: Kyx_BDS23.so beside the program.
  static QString DefaultAddinFileName();

  QMainWindow* MainWindow() const;
  QTabBar* Tabs() const { return FTabs; }

  // Opens a unit from disk (or shows it when it is open) and gives the editor the focus; False
  // with an error for a file that cannot be opened.
  bool OpenFile(const QString& FileName);
  // Closes the top unit; a modified one asks AskSave first (Cancel keeps it open). False when
  // nothing was closed.
  bool CloseCurrent();
  // Saves the top unit in its file (its line breaks and encoding kept); False with an error when
  // it cannot be written or nothing is open.
  bool SaveCurrent();
  // Saves the top unit under FileName, which it is named from then on.
  bool SaveCurrentAs(const QString& FileName);
  // Loads an add-in library in place of the loaded one; False with an error when it does not
  // start.
  bool LoadAddin(const QString& FileName);
  // Ends and unloads the loaded add-in. What it left in the host goes to the error output, and
  // then the module stays in memory (what it left may call into it): False then.
  bool UnloadAddin();
  QString AddinFileName() const { return FAddin.FileName(); }
  // Asks AskSave for each modified unit, then unloads the add-in and ends the application's
  // event loop; False (and nothing ends) when an answer was Cancel or a save failed.
  bool Quit();

  // Brings tabs, title, status and message view up to date (also every 250 ms).
  void Refresh();

  // Whether a modified unit is saved when it closes; the default asks in a dialog when the host
  // is interactive and keeps the unit open otherwise.
  std::function<TSaveAnswer(const QString& FileName)> AskSave;
  // The last error reported (also shown in a dialog when the host is interactive).
  QString LastError() const { return FLastError; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildMenus();
  void BuildLayout();
  void BindUndoKeys();
  void TabChosen(int Index);
  void DockForm(QWidget* Form);
  void ShowError(const QString& Text);
  void ChooseAndOpen();
  void ChooseAndSaveAs();
  // Asks AskSave for each modified unit and saves those to be saved; False on Cancel or when a
  // save failed.
  bool SaveOrDiscardAll();
  void ChooseAndLoadAddin();

  ota::host::TToolsAPIHost& FHost;
  bool FInteractive;
  TAddinModule FAddin;
  QTabBar* FTabs = nullptr;
  QSplitter* FEditorSplitter = nullptr;
  QAction* FUnloadAction = nullptr;
  QTimer* FRefreshTimer = nullptr;
  QString FLastError;
  bool FQuitting = false;
  QStringList FTabFiles;
  std::size_t FShownMessages = 0;
};

}  // namespace kyx::kyxhost
