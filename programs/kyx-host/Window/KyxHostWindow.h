// kyx-host's window: the stand-in IDE's main window with its named menus, the open units as
// tabs over the edit window, the add-in's dock forms as tabs of one tab dock host beside the
// editor, the message view, and a File menu to open units and projects, save and close units
// and load and unload an add-in. Closing a modified unit, or quitting with one, asks whether to
// save it first. Project, Compile tells the add-in that a compile ended (nothing is compiled);
// View, New Edit Window opens another edit window on the top unit; View, Toggle Form/Unit (F12)
// runs the IDE action "ViewToggleFormCommand"; View, Tool Windows opens and closes the add-in's
// tool windows, whose tabs also close with their buttons; Search, Go to Line Number. The desktop (which dock forms are shown, and
// their state) is saved when the add-in is unloaded and loaded after it started.
//
// Keys pressed in the editor take the host's one key path (the add-in's key bindings first);
// Ctrl+Z and Shift+Ctrl+Z are the host's undo and redo of the top buffer. A docked frame's own
// shortcuts act only while the focus is inside its dock form.
//
// Tools, Theme chooses the IDE's theme, light or dark: the host's own windows (editor, menus,
// dialogs) take its palette at once, and the add-in follows it through the IDE's theming
// notifications. The theme and the main window's size, position and maximised state are kept in
// kyx-host's settings (kyx-host.ini beside the desktop file). A file dialog's file name
// completion list closes with the dialog.
#pragma once

#include "AddinModule.h"

#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QFileDialog;
class QMenu;
class QMainWindow;
class QSplitter;
class QTabBar;
class QTimer;

namespace kyx::ota::host {
class THostTabDockHost;
}

namespace kyx::kyxhost {

// The themes Tools, Theme offers, by the names the IDE's theming services answer.
inline constexpr const char* LightThemeName = "Kyx Light";
inline constexpr const char* DarkThemeName = "Kyx Dark";

// Where a main window saved as Saved (its normal geometry) is shown again on screens whose
// available areas are Screens (the primary one first): on the screen it overlaps most, made to
// fit there and moved inside it; when it overlaps none by 200 x 100 pixels (or its whole self
// when smaller), or is empty, at DefaultSize in the middle of the first screen.
QRect SaneWindowGeometry(const QRect& Saved, const QList<QRect>& Screens, const QSize& DefaultSize);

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
  // Opens a project (".dpr", ".dpk" or the ".dproj" beside one) as the active project: its
  // source opens; its modules are the files its uses clause names with "in". False with an
  // error when the source cannot be read or the project is open already.
  bool OpenProject(const QString& FileName);
  // Tells the add-in that the active project compiled with success. False with an error
  // without an active project.
  bool Compile();
  // Opens another edit window on the top unit; null with an error when no unit is open.
  QWidget* NewEditWindow();
  // Runs "ViewToggleFormCommand"; False with an error when the IDE has no such action.
  bool ToggleFormUnit();
  // The desktop file: kyx-host's own, under the XDG configuration folder.
  QString DesktopFileName() const { return FDesktopFile; }
  void SetDesktopFileName(const QString& FileName) { FDesktopFile = FileName; }
  // Saves or loads the desktop; False when the file cannot be written or read.
  bool SaveDesktop();
  bool LoadDesktop();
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

  // Tool windows (the add-in's dockable forms, by identifier): whether one is open (docked as a
  // tab or shown), opening it (made when there is none; brought to the front), closing it as
  // its tab's close button does. The View menu's "Tool Windows" lists them.
  bool ToolWindowOpen(const QString& Identifier) const;
  bool ShowToolWindow(const QString& Identifier);
  bool CloseToolWindow(const QString& Identifier);
  // Search, Go to Line Number (Alt+G) asks for a line; this goes there in the top unit (the line
  // in the middle of the view) and gives the editor the focus. False when no unit is open.
  bool GoToLine(int Line);

  // The IDE's theme (LightThemeName or DarkThemeName, the dark one until another is chosen).
  QString Theme() const;
  // Makes ThemeName the IDE's theme at once: the application (the host's windows) takes its
  // palette, the add-in is told (when it changed) and the choice is stored in the settings.
  void SetTheme(const QString& ThemeName);
  // kyx-host's settings: the theme and the main window's geometry, an ini file beside the
  // desktop file. LoadSettings applies the theme and the geometry read (the defaults for what
  // is missing); SaveSettings writes them, False when the file cannot be written.
  QString SettingsFileName() const { return FSettingsFile; }
  void SetSettingsFileName(const QString& FileName) { FSettingsFile = FileName; }
  void LoadSettings();
  bool SaveSettings();
  // Shows the main window as it was last left: maximised when it was.
  void ShowMainWindow();

  // The host's question on closing a modified unit, as a dialog: "&Save", "&Discard" and
  // "Cancel" (Escape).
  TSaveAnswer AskSaveInDialog(const QString& FileName);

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
  void ChooseAndOpenProject();
  void ShowError(const QString& Text);
  void ChooseAndOpen();
  void ChooseAndSaveAs();
  // Asks AskSave for each modified unit and saves those to be saved; False on Cancel or when a
  // save failed.
  bool SaveOrDiscardAll();
  void ChooseAndLoadAddin();
  void FillToolWindowsMenu();
  void AskAndGoToLine();
  bool RunFileDialog(QFileDialog& Dialog);
  // Ends the file name completions of a file dialog that closed: their lists close with it and
  // stay closed while it is.
  void EndCompletions(QWidget* Dialog);
  // A docked frame's shortcuts of the window's context act only while the focus is inside its
  // dock form.
  static void KeepShortcutInFrame(QWidget* Widget, QAction* Action);

  ota::host::TToolsAPIHost& FHost;
  bool FInteractive;
  TAddinModule FAddin;
  QTabBar* FTabs = nullptr;
  QSplitter* FEditorSplitter = nullptr;
  QPointer<ota::host::THostTabDockHost> FTabHost;  // the host's: gone once the host shuts down
  // The control that has the focus after a dock form was docked, until the window system's
  // activations that were still under way have passed (they hand the focus to the main window
  // itself).
  QPointer<QWidget> FDockFocus;
  QString FDesktopFile;
  QString FSettingsFile;
  QString FTheme;
  bool FMaximized = false;
  QPalette FStartPalette;  // the application's palette before the first theme, given back at the end
  QActionGroup* FThemeItems = nullptr;
  // The completion lists of the file dialogs that were closed, each with its dialog.
  std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> FCompletionLists;
  QAction* FUnloadAction = nullptr;
  QMenu* FToolWindowsMenu = nullptr;
  QTimer* FRefreshTimer = nullptr;
  QString FLastError;
  bool FQuitting = false;
  QStringList FTabFiles;
  std::size_t FShownMessages = 0;
};

}  // namespace kyx::kyxhost
