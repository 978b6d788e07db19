#include "KyxHostWindow.h"

#include "Platform/Rtl/IniFiles.h"
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "Platform/Vcl/Themes.h"
#include "Platform/Windows/Registry.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QApplication>
#include <QCompleter>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <cstdio>
#include <memory>

namespace kyx::kyxhost {

using namespace kyx::ota;
using namespace kyx::ota::host;

namespace {

constexpr int RefreshInterval = 250;

// The open buffers, in the order they were opened.
std::vector<std::shared_ptr<IOTAEditBuffer>> OpenBuffers(const TToolsAPIHost& Host) {
  std::vector<std::shared_ptr<IOTAEditBuffer>> Result;
  const auto Editors = Supports<IOTAEditorServices>(Host.Services());
  const auto Iterator = Editors ? Editors->GetEditBufferIterator() : nullptr;
  if (!Iterator) return Result;
  for (std::int32_t I = 0; I < Iterator->Count(); ++I)
    if (auto Buffer = Iterator->EditBuffers(I)) Result.push_back(std::move(Buffer));
  return Result;
}

// The message of a failed save: the host's reason when it has one.
QString SaveFailure(const TToolsAPIHost& Host, const QString& FileName) {
  const QString Why = Host.LastSaveError();
  return Why.isEmpty() ? QStringLiteral("Cannot save %1.").arg(FileName) : Why;
}

std::shared_ptr<IOTAEditBuffer> TopBuffer(const TToolsAPIHost& Host) {
  const auto Editors = Supports<IOTAEditorServices>(Host.Services());
  return Editors ? Editors->TopBuffer() : nullptr;
}

// The compiler switches as a project's build configurations name them, with the values a project
// the IDE makes starts with.
struct TProjectSwitch {
  char Letter;
  const char* Name;
  int Default;
};
constexpr TProjectSwitch ProjectSwitches[] = {
    {'A', "DCC_Alignment", 8},           {'B', "DCC_FullBooleanEvaluations", 0}, {'C', "DCC_AssertionsAtRuntime", 1},
    {'D', "DCC_DebugInformation", 1},    {'G', "DCC_ImportedDataReferences", 1}, {'H', "DCC_LongStrings", 1},
    {'I', "DCC_IOChecking", 1},          {'J', "DCC_WriteableConstants", 0},     {'L', "DCC_LocalDebugSymbols", 1},
    {'M', "DCC_RunTimeTypeInfo", 0},     {'O', "DCC_Optimize", 1},               {'P', "DCC_OpenStringParams", 1},
    {'Q', "DCC_IntegerOverflowCheck", 0}, {'R', "DCC_RangeChecking", 0},         {'T', "DCC_TypedAtParameter", 0},
    {'U', "DCC_PentiumSafeDivide", 0},   {'V', "DCC_StrictVarStrings", 1},       {'W', "DCC_GenerateStackFrames", 0},
    {'X', "DCC_ExtendedSyntax", 1},      {'Y', "DCC_SymbolReferenceInfo", 1},    {'Z', "DCC_MinimumEnumSize", 1},
};

// The base configuration of a project opened from Base (its path without extension), as the IDE
// makes it: the defaults of a new project, then what the project's ".dof" beside it stores (its
// switches, unit aliases, search path and conditional defines). Answers why a ".dof" that exists
// could not be read (the defaults stay then), else "".
QString SetProjectOptions(TToolsAPIHost& Host, const std::shared_ptr<IOTAProject>& Project, const QString& Base) {
  const QString Config = QStringLiteral("Base");
  QString Error;
  std::unique_ptr<TMemIniFile> Dof;
  const QString DofFile = Base + QStringLiteral(".dof");
  // No file of that name reads as an empty one; a folder (or a FIFO, a device) of that name
  // cannot be read.
  if (QFileInfo::exists(DofFile) && !IsRegularFile(DofFile)) {
    Error = QStringLiteral("Unable to read %1. %2").arg(DofFile, NotRegularFileReason(DofFile));
  } else {
    try {
      Dof = std::make_unique<TMemIniFile>(DofFile);
    } catch (const EIniFileException& Failure) {
      Error = Failure.Message();
    }
  }
  if (!Dof) Dof = std::make_unique<TMemIniFile>(QString());
  for (const TProjectSwitch& Switch : ProjectSwitches) {
    bool Ok = false;
    const int Stored = Dof->ReadString(QStringLiteral("Compiler"), QString(QLatin1Char(Switch.Letter)), QString()).trimmed().toInt(&Ok);
    Host.SetConfigurationValue(Project, Config, QLatin1String(Switch.Name), QString::number(Ok ? Stored : Switch.Default));
  }
  const auto Copy = [&](const char* Section, const char* Key, const char* Option) {
    const QString Value = Dof->ReadString(QLatin1String(Section), QLatin1String(Key), QString());
    if (!Value.isEmpty()) Host.SetConfigurationValue(Project, Config, QLatin1String(Option), Value);
  };
  Copy("Compiler", "UnitAliases", "DCC_UnitAlias");
  Copy("Directories", "SearchPath", "DCC_UnitSearchPath");
  Copy("Directories", "Conditionals", "DCC_Define");
  return Error;
}

// The IDE's library settings as an installed IDE keeps them (below its base key; BaseKey), so
// that what reads the library's search path finds it: made once, empty, when missing.
void EnsureLibrarySettings(const QString& BaseKey) {
  try {
    TRegistry Registry;
    const QString Key = QStringLiteral("\\") + BaseKey + QStringLiteral("\\Library\\Win32");
    if (Registry.KeyExists(Key) || !Registry.OpenKey(Key, true)) return;
    for (const char* Name : {"Search Path", "Browsing Path"}) Registry.WriteString(QLatin1String(Name), QString());
  } catch (const Exception& Error) {
    std::fprintf(stderr, "kyx-host: the IDE's library settings cannot be written: %s\n", qPrintable(Error.Message()));
  }
}

// The section and keys of kyx-host's settings.
const QString IDESection = QStringLiteral("IDE");
const QString WindowSection = QStringLiteral("MainWindow");
constexpr QSize DefaultWindowSize(1000, 700);

}  // namespace

QRect SaneWindowGeometry(const QRect& Saved, const QList<QRect>& Screens, const QSize& DefaultSize) {
  if (Screens.isEmpty()) return Saved.isValid() ? Saved : QRect(QPoint(0, 0), DefaultSize);
  // The screen the window overlaps most.
  const QRect* Best = nullptr;
  qint64 BestArea = 0;
  if (Saved.isValid())
    for (const QRect& Screen : Screens) {
      const QRect Common = Screen.intersected(Saved);
      const qint64 Area = qint64(Common.width()) * Common.height();
      if (Area > BestArea) {
        Best = &Screen;
        BestArea = Area;
      }
    }
  // A corner on a screen is not enough to find the window by.
  if (Best == nullptr || BestArea < qint64(std::min(Saved.width(), 200)) * std::min(Saved.height(), 100)) {
    const QRect& First = Screens.front();
    const QSize Size = DefaultSize.boundedTo(First.size());
    return QRect(First.topLeft() + QPoint((First.width() - Size.width()) / 2, (First.height() - Size.height()) / 2), Size);
  }
  QRect Result(Saved.topLeft(), Saved.size().boundedTo(Best->size()));
  Result.moveLeft(std::clamp(Result.left(), Best->left(), Best->right() + 1 - Result.width()));
  Result.moveTop(std::clamp(Result.top(), Best->top(), Best->bottom() + 1 - Result.height()));
  return Result;
}

TKyxHostWindow::TKyxHostWindow(TToolsAPIHost& Host, bool Interactive)
    : FHost(Host),
      FInteractive(Interactive),
      FDesktopFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kyx-host/kyx-host.dst")) {
  FHost.Ui().Keyboard().SetInteractive(Interactive);
  // One command's writes are one undo step, as in the IDE.
  FHost.SetUndoGrouping(true);
  EnsureLibrarySettings(FHost.Ui().Keyboard().BaseRegistryKey());
  FSettingsFile = QFileInfo(FDesktopFile).absolutePath() + QStringLiteral("/kyx-host.ini");
  AskSave = [this](const QString& FileName) { return FInteractive ? AskSaveInDialog(FileName) : TSaveAnswer::Cancel; };
  BuildMenus();
  BuildLayout();
  FStartPalette = QApplication::palette();
  LoadSettings();
  BindUndoKeys();
  // The views show as many rows and columns as the editor has room for.
  FHost.Ui().EditWindow()->EditControl()->SetViewSizeFollows(true);
  // Dock forms the add-in has the host make are docked beside the editor.
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* Now) {
    if (!FDockFocus || Now == nullptr || Now == FDockFocus) return;
    if (Now == MainWindow()) FDockFocus->setFocus(Qt::OtherFocusReason);
    FDockFocus = nullptr;
  });
  FRefreshTimer = new QTimer(this);
  FRefreshTimer->setInterval(RefreshInterval);
  connect(FRefreshTimer, &QTimer::timeout, this, &TKyxHostWindow::Refresh);
  FRefreshTimer->start();
  Refresh();
}

TKyxHostWindow::~TKyxHostWindow() {
  qApp->removeEventFilter(this);
  UnloadAddin();
  QApplication::setPalette(FStartPalette);
}

TKyxHostWindow::TSaveAnswer TKyxHostWindow::AskSaveInDialog(const QString& FileName) {
  QMessageBox Box(QMessageBox::Question, QStringLiteral("Close"), QStringLiteral("Save changes to %1?").arg(QFileInfo(FileName).fileName()),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, MainWindow());
  // Each answer with a key of its own (Alt+S, Alt+D; Escape cancels).
  Box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
  Box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
  Box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
  Box.setDefaultButton(QMessageBox::Save);
  Box.setEscapeButton(QMessageBox::Cancel);
  const int Answer = Box.exec();
  return Answer == QMessageBox::Save ? TSaveAnswer::Save : Answer == QMessageBox::Discard ? TSaveAnswer::Discard : TSaveAnswer::Cancel;
}

QString TKyxHostWindow::Theme() const { return FTheme; }

void TKyxHostWindow::SetTheme(const QString& ThemeName) {
  const TCustomStyleServices* Style = IDEStyleServicesOfTheme(ThemeName);
  FTheme = Style->Name();
  // The host's own windows first, so that what the add-in does not theme itself sits on the
  // new colours when it hears of the change.
  QApplication::setPalette(Style->Palette());
  FHost.Ui().IDE().SetActiveTheme(FTheme);
  if (FThemeItems != nullptr)
    for (QAction* Item : FThemeItems->actions()) Item->setChecked(Item->data().toString() == FTheme);
}

void TKyxHostWindow::LoadSettings() {
  QString ThemeName = QLatin1String(DarkThemeName);
  QRect Saved;
  bool Maximized = false;
  if (QFileInfo::exists(FSettingsFile)) {
    try {
      TMemIniFile Settings(FSettingsFile);
      ThemeName = Settings.ReadString(IDESection, QStringLiteral("Theme"), ThemeName);
      Saved = QRect(Settings.ReadInteger(WindowSection, QStringLiteral("Left"), 0), Settings.ReadInteger(WindowSection, QStringLiteral("Top"), 0),
                    Settings.ReadInteger(WindowSection, QStringLiteral("Width"), 0), Settings.ReadInteger(WindowSection, QStringLiteral("Height"), 0));
      Maximized = Settings.ReadBool(WindowSection, QStringLiteral("Maximized"), false);
    } catch (const Exception& Error) {
      std::fprintf(stderr, "kyx-host: the settings cannot be read, the defaults apply: %s\n", qPrintable(Error.Message()));
    }
  }
  SetTheme(ThemeName);
  QList<QRect> Screens;
  if (const QScreen* Primary = QGuiApplication::primaryScreen()) Screens << Primary->availableGeometry();
  for (const QScreen* Screen : QGuiApplication::screens())
    if (Screen != QGuiApplication::primaryScreen()) Screens << Screen->availableGeometry();
  MainWindow()->setGeometry(SaneWindowGeometry(Saved, Screens, DefaultWindowSize));
  FMaximized = Maximized;
}

bool TKyxHostWindow::SaveSettings() {
  QMainWindow* Main = MainWindow();
  const bool Maximized = Main->isVisible() ? Main->isMaximized() : FMaximized;
  const QRect Normal = Maximized || Main->isMinimized() ? Main->normalGeometry() : Main->geometry();
  try {
    const auto Settings = std::make_unique<TMemIniFile>(FSettingsFile);
    Settings->WriteString(IDESection, QStringLiteral("Theme"), FTheme);
    if (Normal.isValid()) {
      Settings->WriteInteger(WindowSection, QStringLiteral("Left"), Normal.left());
      Settings->WriteInteger(WindowSection, QStringLiteral("Top"), Normal.top());
      Settings->WriteInteger(WindowSection, QStringLiteral("Width"), Normal.width());
      Settings->WriteInteger(WindowSection, QStringLiteral("Height"), Normal.height());
    }
    Settings->WriteBool(WindowSection, QStringLiteral("Maximized"), Maximized);
    Settings->UpdateFile();
    return true;
  } catch (const Exception& Error) {
    ShowError(QStringLiteral("Cannot write the settings %1: %2").arg(FSettingsFile, Error.Message()));
    return false;
  }
}

void TKyxHostWindow::ShowMainWindow() {
  if (FMaximized) MainWindow()->showMaximized();
  else MainWindow()->show();
}

bool TKyxHostWindow::RunFileDialog(QFileDialog& Dialog) { return Dialog.exec() == QDialog::Accepted; }

void TKyxHostWindow::EndCompletions(QWidget* Dialog) {
  // The list is a window of its own, and the completer shows it again when the folder it was
  // reading comes in: it is hidden now and whenever it shows while the dialog is closed.
  FCompletionLists.erase(std::remove_if(FCompletionLists.begin(), FCompletionLists.end(),
                                        [](const auto& Each) { return Each.first.isNull() || Each.second.isNull(); }),
                         FCompletionLists.end());
  for (QCompleter* Completer : Dialog->findChildren<QCompleter*>()) {
    QWidget* List = Completer->widget() != nullptr ? Completer->popup() : nullptr;
    if (List == nullptr) continue;
    List->hide();
    if (std::none_of(FCompletionLists.begin(), FCompletionLists.end(), [&](const auto& Each) { return Each.first == List; }))
      FCompletionLists.push_back({List, Dialog});
  }
}

void TKyxHostWindow::KeepShortcutInFrame(QWidget* Widget, QAction* Action) {
  if (Widget == nullptr || Action == nullptr || Action->shortcutContext() != Qt::WindowShortcut) return;
  for (QWidget* Parent = Widget; Parent != nullptr; Parent = Parent->parentWidget())
    if (InheritsIDEClass(Parent, QStringLiteral("TDockableForm"))) {
      Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      return;
    }
}

QString TKyxHostWindow::DefaultAddinFileName() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/Kyx_BDS23.so");
}

QMainWindow* TKyxHostWindow::MainWindow() const { return FHost.Ui().MainWindow(); }

void TKyxHostWindow::BuildMenus() {
  THostMainWindow* Main = FHost.Ui().MainWindow();
  QMenu* File = Main->TopMenu(QStringLiteral("FileMenu"));
  File->clear();
  QAction* Open = File->addAction(QStringLiteral("&Open..."), this, &TKyxHostWindow::ChooseAndOpen);
  Open->setObjectName(QStringLiteral("FileOpenItem"));
  Open->setShortcut(QKeySequence::Open);
  QAction* OpenProjectItem = File->addAction(QStringLiteral("Open &Project..."), this, &TKyxHostWindow::ChooseAndOpenProject);
  OpenProjectItem->setObjectName(QStringLiteral("FileOpenProjectItem"));
  QAction* Save = File->addAction(QStringLiteral("&Save"), this, [this] { SaveCurrent(); });
  Save->setObjectName(QStringLiteral("FileSaveItem"));
  Save->setShortcut(QKeySequence::Save);
  QAction* SaveAs = File->addAction(QStringLiteral("Save &As..."), this, &TKyxHostWindow::ChooseAndSaveAs);
  SaveAs->setObjectName(QStringLiteral("FileSaveAsItem"));
  SaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  QAction* Close = File->addAction(QStringLiteral("&Close"), this, [this] { CloseCurrent(); });
  Close->setObjectName(QStringLiteral("FileCloseItem"));
  Close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
  File->addSeparator();
  QAction* Load = File->addAction(QStringLiteral("&Load add-in..."), this, &TKyxHostWindow::ChooseAndLoadAddin);
  Load->setObjectName(QStringLiteral("FileLoadAddinItem"));
  FUnloadAction = File->addAction(QStringLiteral("&Unload add-in"), this, [this] { UnloadAddin(); });
  FUnloadAction->setObjectName(QStringLiteral("FileUnloadAddinItem"));
  File->addSeparator();
  QAction* Quit = File->addAction(QStringLiteral("&Quit"), this, &TKyxHostWindow::Quit);
  Quit->setObjectName(QStringLiteral("FileExitItem"));
  Quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  FHost.Ui().MarkHostMenu(File);

  // Undo and redo of the top buffer. In the editor their keys take the host's key path, so the
  // shortcuts here act only while another part of the window has the focus.
  QMenu* Edit = Main->TopMenu(QStringLiteral("EditMenu"));
  const QList<QAction*> Items = Edit->actions();
  QAction* Undo = Items.isEmpty() ? Edit->addAction(QStringLiteral("&Undo")) : Items.front();
  Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  connect(Undo, &QAction::triggered, this, [this] {
    if (const auto Buffer = TopBuffer(FHost)) Buffer->Undo();
  });
  auto* Redo = new QAction(QStringLiteral("&Redo"), Edit);
  Redo->setObjectName(QStringLiteral("EditRedoItem"));
  Redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  Edit->insertAction(Items.size() > 1 ? Items[1] : nullptr, Redo);
  connect(Redo, &QAction::triggered, this, [this] {
    if (const auto Buffer = TopBuffer(FHost)) Buffer->Redo();
  });
  FHost.Ui().MarkHostMenu(Edit);

  // Project, Compile: the compile notifications, with success; nothing is compiled.
  QMenu* Project = Main->TopMenu(QStringLiteral("ProjectMenu"));
  for (QAction* Item : Project->actions())
    if (Item->objectName() == QLatin1String("ProjectCompileItem")) connect(Item, &QAction::triggered, this, [this] { Compile(); });
  FHost.Ui().MarkHostMenu(Project);

  QMenu* View = Main->TopMenu(QStringLiteral("ViewsMenu"));
  View->addSeparator();
  QAction* NewWindow = View->addAction(QStringLiteral("New &Edit Window"), this, [this] { NewEditWindow(); });
  NewWindow->setObjectName(QStringLiteral("ViewNewEditorItem"));
  QAction* Toggle = View->addAction(QStringLiteral("&Toggle Form/Unit"), this, [this] { ToggleFormUnit(); });
  Toggle->setObjectName(QStringLiteral("ViewToggleFormItem"));
  Toggle->setShortcut(QKeySequence(Qt::Key_F12));
  Toggle->setShortcutContext(Qt::ApplicationShortcut);  // also in the designer and in other edit windows
  // One entry per tool window the add-in registered, checked while it is open: choosing it opens
  // the window or brings it forward, choosing a checked one closes it.
  FToolWindowsMenu = View->addMenu(QStringLiteral("Tool &Windows"));
  FToolWindowsMenu->setObjectName(QStringLiteral("ViewToolWindowsMenu"));
  FToolWindowsMenu->menuAction()->setObjectName(QStringLiteral("ViewToolWindowsMenu"));
  connect(FToolWindowsMenu, &QMenu::aboutToShow, this, &TKyxHostWindow::FillToolWindowsMenu);
  FHost.Ui().MarkHostMenu(View);

  // Tools, Theme: the IDE's theme.
  QMenu* Tools = Main->TopMenu(QStringLiteral("ToolsMenu"));
  QMenu* ThemeMenu = Tools->addMenu(QStringLiteral("T&heme"));
  ThemeMenu->setObjectName(QStringLiteral("ToolsThemeMenu"));
  ThemeMenu->menuAction()->setObjectName(QStringLiteral("ToolsThemeMenu"));
  FThemeItems = new QActionGroup(ThemeMenu);
  FThemeItems->setExclusive(true);
  for (const auto& [Caption, Name, Theme] : {std::tuple{"&Light", "ToolsThemeLightItem", LightThemeName},
                                             std::tuple{"&Dark", "ToolsThemeDarkItem", DarkThemeName}}) {
    QAction* Item = ThemeMenu->addAction(QLatin1String(Caption));
    Item->setObjectName(QLatin1String(Name));
    Item->setCheckable(true);
    Item->setData(QLatin1String(Theme));
    FThemeItems->addAction(Item);
    connect(Item, &QAction::triggered, this, [this, Item] {
      SetTheme(Item->data().toString());
      SaveSettings();
    });
  }
  FHost.Ui().MarkHostMenu(Tools);

  QMenu* Search = Main->TopMenu(QStringLiteral("SearchMenu"));
  QAction* GoTo = Search->addAction(QStringLiteral("&Go to Line Number..."), this, &TKyxHostWindow::AskAndGoToLine);
  GoTo->setObjectName(QStringLiteral("SearchGotoItem"));
  GoTo->setShortcut(QKeySequence(Qt::ALT | Qt::Key_G));
  FHost.Ui().MarkHostMenu(Search);
}

void TKyxHostWindow::FillToolWindowsMenu() {
  FToolWindowsMenu->clear();
  const QStringList Identifiers = FHost.Ui().DockableFormIdentifiers();
  if (Identifiers.isEmpty()) FToolWindowsMenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
  for (const QString& Identifier : Identifiers) {
    QAction* Item = FToolWindowsMenu->addAction(FHost.Ui().DockableFormCaption(Identifier).trimmed());
    Item->setObjectName(QStringLiteral("ViewToolWindow_") + Identifier);
    Item->setCheckable(true);
    Item->setChecked(ToolWindowOpen(Identifier));
    connect(Item, &QAction::triggered, this, [this, Identifier](bool Checked) {
      if (Checked) ShowToolWindow(Identifier);
      else CloseToolWindow(Identifier);
    });
  }
  FHost.Ui().MarkHostMenu(FToolWindowsMenu);
}

bool TKyxHostWindow::ToolWindowOpen(const QString& Identifier) const {
  const THostDockForm* Dock = FHost.Ui().DockForm(Identifier);
  if (Dock == nullptr) return false;
  if (FTabHost && FTabHost->Tabs()->indexOf(const_cast<THostDockForm*>(Dock)) >= 0) return true;
  return Dock->isVisible();
}

bool TKyxHostWindow::ShowToolWindow(const QString& Identifier) {
  if (!FHost.Ui().ShowDockableForm(Identifier)) return false;
  // A form docked already comes to the front; one closed before is docked on the next turn.
  if (THostDockForm* Dock = FHost.Ui().DockForm(Identifier); Dock != nullptr && FTabHost) FTabHost->ShowDockClient(Dock);
  return true;
}

bool TKyxHostWindow::CloseToolWindow(const QString& Identifier) {
  THostDockForm* Dock = FHost.Ui().DockForm(Identifier);
  if (Dock == nullptr) return false;
  if (FTabHost && FTabHost->CloseClient(Dock)) return true;
  if (!Dock->isVisible()) return false;
  Dock->hide();
  return true;
}

bool TKyxHostWindow::GoToLine(int Line) {
  if (!TopBuffer(FHost)) return false;
  THostEditWindow* Edit = FHost.Ui().CurrentEditWindow();
  if (!Edit->GoToLine(Line)) return false;
  FHost.Ui().FocusEditor(Edit);
  return true;
}

void TKyxHostWindow::AskAndGoToLine() {
  const auto Buffer = TopBuffer(FHost);
  if (!Buffer) {
    ShowError(QStringLiteral("No unit is open."));
    return;
  }
  const auto View = Buffer->TopView();
  QInputDialog Dialog(MainWindow());
  Dialog.setWindowTitle(QStringLiteral("Go to Line Number"));
  Dialog.setLabelText(QStringLiteral("Enter new line number:"));
  Dialog.setInputMode(QInputDialog::IntInput);
  Dialog.setIntRange(1, std::max(Buffer->GetLinesInBuffer(), 1));
  Dialog.setIntValue(View ? View->CursorPos().Line : 1);
  // Wide enough that a window manager's title bar shows the whole caption (in a bold face)
  // beside its icon and buttons, about a line's height each.
  QFont TitleFont = Dialog.font();
  TitleFont.setBold(true);
  // The dialog's layout fixes its size to its contents, so the label carries the width.
  if (auto* Label = Dialog.findChild<QLabel*>())
    Label->setMinimumWidth(QFontMetrics(TitleFont).horizontalAdvance(Dialog.windowTitle()) +
                           6 * Dialog.fontMetrics().height());
  if (Dialog.exec() == QDialog::Accepted) GoToLine(Dialog.intValue());
}

void TKyxHostWindow::BuildLayout() {
  THostMainWindow* Main = FHost.Ui().MainWindow();
  Main->setWindowTitle(QStringLiteral("Kyx IDE host"));
  Main->resize(DefaultWindowSize);
  // The editor dock panel stays the window's own; the editor and the message view join it.
  QWidget* DockPanel = Main->takeCentralWidget();
  auto* Vertical = new QSplitter(Qt::Vertical);
  FEditorSplitter = new QSplitter(Qt::Horizontal, Vertical);
  auto* EditorColumn = new QWidget(FEditorSplitter);
  auto* Column = new QVBoxLayout(EditorColumn);
  Column->setContentsMargins(0, 0, 0, 0);
  Column->setSpacing(0);
  FTabs = new QTabBar(EditorColumn);
  FTabs->setObjectName(QStringLiteral("KyxHostTabs"));
  FTabs->setExpanding(false);
  FTabs->setDocumentMode(true);
  FTabs->setFocusPolicy(Qt::NoFocus);
  Column->addWidget(FTabs);
  THostEditWindow* Edit = FHost.Ui().EditWindow();
  Edit->setParent(EditorColumn);
  Column->addWidget(Edit, 1);
  Edit->show();
  FEditorSplitter->addWidget(EditorColumn);
  DockPanel->setParent(FEditorSplitter);
  FEditorSplitter->addWidget(DockPanel);
  // The add-in's dock forms: tabs of one tab dock host in the editor's dock panel.
  FTabHost = FHost.Ui().NewTabDockHost(QStringLiteral("KyxHostDockHost"));
  FHost.Ui().MainWindow()->EditorDockPanel()->Dock(FTabHost);
  DockPanel->hide();  // until a dock form arrives
  // The last tool window closed: the editor takes the width again.
  connect(FTabHost, &THostTabDockHost::Emptied, this, [DockPanel] { DockPanel->hide(); });
  FEditorSplitter->setStretchFactor(0, 3);
  FEditorSplitter->setStretchFactor(1, 1);
  THostMessageView* Messages = FHost.Ui().MessageView();
  Messages->setParent(Vertical);
  Vertical->addWidget(Messages);
  Messages->show();
  Vertical->setStretchFactor(0, 4);
  Vertical->setStretchFactor(1, 1);
  Vertical->setChildrenCollapsible(false);
  Vertical->setSizes({500, 140});
  FEditorSplitter->setChildrenCollapsible(false);
  Main->setCentralWidget(Vertical);
  connect(FTabs, &QTabBar::currentChanged, this, &TKyxHostWindow::TabChosen);
}

void TKyxHostWindow::BindUndoKeys() {
  const auto Step = [](bool Undo) {
    return [Undo](const std::shared_ptr<IOTAKeyContext>& Context, TOTAShortCut, TKeyBindingResult& Result) {
      const auto Buffer = Context ? Context->EditBuffer() : nullptr;
      if (!Buffer) return;
      if (Undo) Buffer->Undo();
      else Buffer->Redo();
      Result = krHandled;
    };
  };
  THostKeyboard& Keyboard = FHost.Ui().Keyboard();
  Keyboard.AddHostBinding(QStringLiteral("HostUndo"), {(Qt::CTRL | Qt::Key_Z).toCombined()}, Step(true));
  Keyboard.AddHostBinding(QStringLiteral("HostRedo"), {(Qt::CTRL | Qt::SHIFT | Qt::Key_Z).toCombined()}, Step(false));
}

bool TKyxHostWindow::OpenFile(const QString& FileName) {
  const auto Actions = Supports<IOTAActionServices>(FHost.Services());
  const QString Path = QFileInfo(FileName).absoluteFilePath();
  if (!Actions || !QFileInfo(Path).isFile() || !Actions->OpenFile(Path)) {
    ShowError(QStringLiteral("Cannot open %1.").arg(FileName));
    return false;
  }
  Refresh();
  FHost.Ui().FocusEditor(FHost.Ui().EditWindow());
  return true;
}

bool TKyxHostWindow::OpenProject(const QString& FileName) {
  const QFileInfo Info(FileName);
  const QString Base = Info.absolutePath() + QLatin1Char('/') + Info.completeBaseName();
  const QString Suffix = Info.suffix().toLower();
  QString Source;
  if (Suffix == QLatin1String("dpr") || Suffix == QLatin1String("dpk")) {
    Source = Info.absoluteFilePath();
  } else if (Suffix == QLatin1String("dproj")) {
    for (const char* Candidate : {".dpr", ".dpk"})
      if (QFileInfo(Base + QLatin1String(Candidate)).isFile()) {
        Source = Base + QLatin1String(Candidate);
        break;
      }
  } else {
    ShowError(QStringLiteral("%1 is no project: open a .dpr, .dpk or .dproj file.").arg(FileName));
    return false;
  }
  QFile File(Source);
  if (Source.isEmpty() || !File.open(QIODevice::ReadOnly)) {
    ShowError(QStringLiteral("Cannot open the project source of %1.").arg(FileName));
    return false;
  }
  const QByteArray Bytes = File.readAll();
  const QString ProjectFile = Base + QStringLiteral(".dproj");
  const auto Modules = Supports<IOTAModuleServices>(FHost.Services());
  if (!Modules) return false;
  if (Modules->FindModule(ProjectFile) || Modules->FindModule(Source)) {
    ShowError(QStringLiteral("%1 is open already.").arg(QFileInfo(ProjectFile).fileName()));
    return false;
  }
  // The kind of project by its heading; the modules by the "in" clauses of its uses (or
  // contains) clauses, relative to the source's folder.
  const QString Text = QString::fromUtf8(Bytes);
  const QRegularExpression Heading(QStringLiteral("^\\s*(program|library|package)\\b"),
                                   QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
  const QString Kind = Heading.match(Text).captured(1).toLower();
  const QString Type = Kind == QLatin1String("library")   ? QStringLiteral("Library")
                       : Kind == QLatin1String("package") ? QStringLiteral("Package")
                                                          : QStringLiteral("Application");
  const auto Project = FHost.OpenProject(ProjectFile, Bytes.toStdString(), Type);
  if (const QString Error = SetProjectOptions(FHost, Project, Base); !Error.isEmpty())
    ShowError(QStringLiteral("The options of %1 are the defaults of a new project: %2").arg(QFileInfo(ProjectFile).fileName(), Error));
  const QRegularExpression Clause(QStringLiteral("\\b(?:uses|contains)\\b([^;]*);"),
                                  QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpression InFile(QStringLiteral("[A-Za-z_][\\w.]*\\s+in\\s+'([^']+)'"), QRegularExpression::CaseInsensitiveOption);
  for (auto Clauses = Clause.globalMatch(Text); Clauses.hasNext();) {
    const QString Items = Clauses.next().captured(1);
    for (auto Entries = InFile.globalMatch(Items); Entries.hasNext();) {
      QString Module = Entries.next().captured(1);
      Module.replace(QLatin1Char('\\'), QLatin1Char('/'));
      if (QFileInfo(Module).isRelative()) Module = QFileInfo(Info.absolutePath() + QLatin1Char('/') + Module).absoluteFilePath();
      FHost.AddProjectModule(Project, QDir::cleanPath(Module));
    }
  }
  Refresh();
  FHost.Ui().FocusEditor(FHost.Ui().EditWindow());
  return true;
}

bool TKyxHostWindow::Compile() {
  const auto Modules = Supports<IOTAModuleServices>(FHost.Services());
  const auto Group = Modules ? Modules->MainProjectGroup() : nullptr;
  const auto Project = Group ? Group->ActiveProject() : nullptr;
  if (!Project) {
    ShowError(QStringLiteral("No project is open: open one with File, Open Project."));
    return false;
  }
  FHost.Compile(Project, true);
  return true;
}

QWidget* TKyxHostWindow::NewEditWindow() {
  const auto Buffer = TopBuffer(FHost);
  if (!Buffer) {
    ShowError(QStringLiteral("No unit is open."));
    return nullptr;
  }
  THostEditWindow* Window = FHost.Ui().OpenEditWindow(Buffer);
  if (Window == nullptr) return nullptr;
  Window->setWindowTitle(QStringLiteral("%1 - Kyx IDE host").arg(QFileInfo(Buffer->FileName()).fileName()));
  Window->EditControl()->SetViewSizeFollows(true);
  Window->resize(640, 480);
  Window->show();
  FHost.Ui().FocusEditor(Window);
  return Window;
}

bool TKyxHostWindow::ToggleFormUnit() {
  QAction* Action = FHost.Ui().FindAction(QStringLiteral("ViewToggleFormCommand"));
  if (Action == nullptr) {
    ShowError(QStringLiteral("The IDE has no Toggle Form/Unit action."));
    return false;
  }
  Action->trigger();
  return true;
}

bool TKyxHostWindow::SaveDesktop() {
  QDir().mkpath(QFileInfo(FDesktopFile).absolutePath());
  if (FHost.Ui().SaveDesktop(FDesktopFile)) return true;
  ShowError(QStringLiteral("Cannot write the desktop %1.").arg(FDesktopFile));
  return false;
}

bool TKyxHostWindow::LoadDesktop() {
  if (!QFileInfo(FDesktopFile).isFile()) return true;  // the first start: nothing to restore
  if (FHost.Ui().LoadDesktop(FDesktopFile)) return true;
  ShowError(QStringLiteral("Cannot read the desktop %1.").arg(FDesktopFile));
  return false;
}

bool TKyxHostWindow::CloseCurrent() {
  const auto Buffer = TopBuffer(FHost);
  if (!Buffer) return false;
  const auto Modules = Supports<IOTAModuleServices>(FHost.Services());
  const auto Module = Modules ? Modules->FindModule(Buffer->FileName()) : nullptr;
  if (!Module) return false;
  bool Closed = false;
  if (Module->IsModified()) {
    const TSaveAnswer Answer = AskSave ? AskSave(Buffer->FileName()) : TSaveAnswer::Cancel;
    if (Answer == TSaveAnswer::Cancel) return false;
    if (Answer == TSaveAnswer::Save && !Module->Save()) {
      ShowError(SaveFailure(FHost, Buffer->FileName()));
      return false;
    }
    Closed = Module->Close(true);
  } else {
    Closed = Module->Close(false);
  }
  Refresh();
  if (TopBuffer(FHost)) FHost.Ui().FocusEditor();
  return Closed;
}

bool TKyxHostWindow::SaveCurrent() {
  const auto Buffer = TopBuffer(FHost);
  const auto Modules = Supports<IOTAModuleServices>(FHost.Services());
  const auto Module = Buffer && Modules ? Modules->FindModule(Buffer->FileName()) : nullptr;
  if (!Module) return false;
  const bool Saved = Module->Save();
  if (!Saved) ShowError(SaveFailure(FHost, Buffer->FileName()));
  Refresh();
  return Saved;
}

bool TKyxHostWindow::SaveCurrentAs(const QString& FileName) {
  const auto Buffer = TopBuffer(FHost);
  if (!Buffer) return false;
  const QString Path = QFileInfo(FileName).absoluteFilePath();
  // Another open unit's file is not overwritten from here.
  if (Path.compare(Buffer->FileName(), Qt::CaseInsensitive) != 0)
    for (const auto& Other : OpenBuffers(FHost))
      if (Other->FileName().compare(Path, Qt::CaseInsensitive) == 0) {
        ShowError(QStringLiteral("%1 is open; close it first.").arg(QFileInfo(Path).fileName()));
        return false;
      }
  const QString Old = Buffer->FileName();
  const bool Saved = FHost.SaveAs(Buffer, Path);
  if (!Saved) ShowError(SaveFailure(FHost, Path));
  // The tab keeps its place and shows the new name.
  if (const auto Place = FTabFiles.indexOf(Old); Place >= 0) FTabFiles[Place] = Buffer->FileName();
  Refresh();
  return Saved;
}

void TKyxHostWindow::ChooseAndSaveAs() {
  const auto Buffer = TopBuffer(FHost);
  if (!Buffer) return;
  QFileDialog Dialog(MainWindow(), QStringLiteral("Save As"), Buffer->FileName(),
                     QStringLiteral("Pascal units (*.pas *.pp *.dpr *.dpk *.inc);;All files (*)"));
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.selectFile(Buffer->FileName());
  if (RunFileDialog(Dialog) && !Dialog.selectedFiles().isEmpty()) SaveCurrentAs(Dialog.selectedFiles().front());
}

bool TKyxHostWindow::SaveOrDiscardAll() {
  const auto Modules = Supports<IOTAModuleServices>(FHost.Services());
  for (const auto& Buffer : OpenBuffers(FHost)) {
    const auto Module = Modules ? Modules->FindModule(Buffer->FileName()) : nullptr;
    if (!Module || !Module->IsModified()) continue;
    FHost.SwitchTo(Buffer);  // the user sees the unit asked about
    Refresh();
    const TSaveAnswer Answer = AskSave ? AskSave(Buffer->FileName()) : TSaveAnswer::Cancel;
    if (Answer == TSaveAnswer::Cancel) return false;
    if (Answer == TSaveAnswer::Save && !Module->Save()) {
      ShowError(SaveFailure(FHost, Buffer->FileName()));
      return false;
    }
  }
  Refresh();
  return true;
}

bool TKyxHostWindow::LoadAddin(const QString& FileName) {
  UnloadAddin();
  QString Error;
  const bool Loaded = FAddin.Load(FileName, FHost.Services(), Error);
  if (!Loaded) ShowError(Error);
  else LoadDesktop();
  Refresh();
  return Loaded;
}

bool TKyxHostWindow::UnloadAddin() {
  if (!FAddin.Loaded()) return true;
  const QString Name = QFileInfo(FAddin.FileName()).fileName();
  SaveDesktop();
  FAddin.Terminate();
  const QStringList Left = FHost.Leftovers();
  for (const QString& Line : Left) std::fprintf(stderr, "kyx-host: %s left %s\n", qPrintable(Name), qPrintable(Line));
  // What the add-in left in the host may still call into it: then it stays mapped.
  if (Left.isEmpty()) {
    FAddin.Unmap();
  } else {
    FAddin.Abandon();
    ShowError(QStringLiteral("%1 left %2 objects in the host; it stays in memory.").arg(Name).arg(Left.size()));
  }
  Refresh();
  return Left.isEmpty();
}

bool TKyxHostWindow::Quit() {
  if (!SaveOrDiscardAll()) return false;
  FQuitting = true;
  SaveSettings();
  UnloadAddin();
  // Every unit is answered for: the program ends. QCoreApplication::quit() would first ask each
  // top-level window to close and stay when one refuses (a window the add-in keeps open).
  QCoreApplication::exit(0);
  return true;
}

void TKyxHostWindow::Refresh() {
  // The tabs: one per open buffer, the top one current. A tab keeps its place while its unit is
  // open (the host lists the buffers most recently activated last); a unit opened since goes
  // last.
  std::vector<std::shared_ptr<IOTAEditBuffer>> Buffers;
  QStringList Files;
  {
    const auto Open = OpenBuffers(FHost);
    const auto Find = [&](const QString& File) -> std::shared_ptr<IOTAEditBuffer> {
      for (const auto& Buffer : Open)
        if (Buffer->FileName() == File) return Buffer;
      return nullptr;
    };
    for (const QString& File : FTabFiles)
      if (auto Buffer = Find(File)) {
        Files << File;
        Buffers.push_back(std::move(Buffer));
      }
    for (const auto& Buffer : Open)
      if (!Files.contains(Buffer->FileName())) {
        Files << Buffer->FileName();
        Buffers.push_back(Buffer);
      }
  }
  const auto Top = TopBuffer(FHost);
  {
    const QSignalBlocker Blocker(FTabs);
    if (Files != FTabFiles) {
      while (FTabs->count() > 0) FTabs->removeTab(0);
      for (const QString& File : Files) FTabs->addTab(QFileInfo(File).fileName());
      FTabFiles = Files;
    }
    for (int I = 0; I < FTabs->count(); ++I) {
      const bool Modified = Buffers[static_cast<std::size_t>(I)]->IsModified();
      const QString Text = QFileInfo(Files[I]).fileName() + (Modified ? QStringLiteral(" *") : QString());
      if (FTabs->tabText(I) != Text) FTabs->setTabText(I, Text);
      FTabs->setTabToolTip(I, Files[I]);
    }
    const int Current = Top ? static_cast<int>(Files.indexOf(Top->FileName())) : -1;
    if (Current >= 0 && FTabs->currentIndex() != Current) FTabs->setCurrentIndex(Current);
  }
  FTabs->setVisible(!Files.isEmpty());
  // The message view, when the add-in added messages.
  const std::size_t Messages = FHost.Messages().size();
  if (Messages != FShownMessages) {
    FShownMessages = Messages;
    FHost.Ui().MessageView();  // shows the messages as they are now
  }
  QMainWindow* Main = MainWindow();
  const QString Addin = FAddin.Loaded() ? QFileInfo(FAddin.FileName()).fileName() : QString();
  Main->setWindowTitle(Top ? QStringLiteral("Kyx IDE host - %1").arg(QFileInfo(Top->FileName()).fileName()) : QStringLiteral("Kyx IDE host"));
  FUnloadAction->setEnabled(FAddin.Loaded());
  const QString Status = Addin.isEmpty() ? QStringLiteral("No add-in loaded") : QStringLiteral("Add-in: %1").arg(Addin);
  if (Main->statusBar()->currentMessage() != Status) Main->statusBar()->showMessage(Status);
}

void TKyxHostWindow::TabChosen(int Index) {
  if (Index < 0 || Index >= FTabFiles.size()) return;
  for (const auto& Buffer : OpenBuffers(FHost))
    if (Buffer->FileName() == FTabFiles[Index]) {
      const auto Top = TopBuffer(FHost);
      if (Top != Buffer) FHost.SwitchTo(Buffer);
      break;
    }
  Refresh();
  FHost.Ui().FocusEditor(FHost.Ui().EditWindow());
}

namespace {

// The enabled action bound to Key on Focus or one of its parents up to the dock form around it
// (a docked frame's own shortcuts), or null; null also outside a dock form.
QAction* DockFormShortcut(QWidget* Focus, const QKeyEvent& Key) {
  if (Focus == nullptr || Key.key() == 0 || Key.key() == Qt::Key_unknown) return nullptr;
  QWidget* Form = Focus;
  while (Form != nullptr && !InheritsIDEClass(Form, QStringLiteral("TDockableForm"))) Form = Form->parentWidget();
  if (Form == nullptr) return nullptr;
  const QKeySequence Pressed(Key.keyCombination());
  for (QWidget* Widget = Focus; Widget != nullptr; Widget = Widget->parentWidget()) {
    for (QAction* Action : Widget->actions())
      if (Action->isEnabled() && Action->shortcutContext() != Qt::ApplicationShortcut && Action->shortcuts().contains(Pressed))
        return Action;
    if (Widget == Form) break;
  }
  return nullptr;
}

}  // namespace

bool TKyxHostWindow::eventFilter(QObject* Watched, QEvent* Event) {
  // A file dialog's completion list goes with the dialog (the add-in's dialogs too).
  if (Event->type() == QEvent::Hide) {
    if (auto* Dialog = qobject_cast<QFileDialog*>(Watched)) EndCompletions(Dialog);
  } else if (Event->type() == QEvent::Show && !FCompletionLists.empty()) {
    for (const auto& [List, Dialog] : FCompletionLists)
      if (List == Watched && Dialog && !Dialog->isVisible()) {
        QTimer::singleShot(0, List, [List = List] {
          if (List) List->hide();
        });
        break;
      }
  }
  if (Event->type() == QEvent::ActionAdded || Event->type() == QEvent::ActionChanged)
    if (auto* Widget = qobject_cast<QWidget*>(Watched)) KeepShortcutInFrame(Widget, static_cast<QActionEvent*>(Event)->action());
  // A docked frame's shortcuts act while the frame has the focus, before the window's own (File,
  // Save and Ctrl+S in the live documentation): the key goes to the focused control as a key
  // press, which runs the frame's action.
  if ((Event->type() == QEvent::ShortcutOverride || Event->type() == QEvent::KeyPress) && Watched == QApplication::focusWidget()) {
    const auto* Key = static_cast<QKeyEvent*>(Event);
    if (QAction* Action = DockFormShortcut(QApplication::focusWidget(), *Key)) {
      Event->accept();
      if (Event->type() == QEvent::KeyPress) Action->trigger();
      return true;
    }
  }
  if (Event->type() == QEvent::Show) {
    auto* Widget = qobject_cast<QWidget*>(Watched);
    // A dock form the host made as a window of its own: docked beside the editor on the next turn.
    if (Widget != nullptr && Widget->isWindow() && InheritsIDEClass(Widget, QStringLiteral("TDockableForm"))) {
      const QPointer<QWidget> Form = Widget;
      QTimer::singleShot(0, this, [this, Form] {
        if (Form && Form->isWindow()) DockForm(Form);
      });
    }
  } else if (Event->type() == QEvent::Close && Watched == MainWindow() && !FQuitting) {
    // Closing the main window ends the program, also while dock forms float; a modified unit
    // is asked about first, and Cancel keeps the window open.
    Event->ignore();
    QTimer::singleShot(0, this, &TKyxHostWindow::Quit);
    return true;
  }
  return QObject::eventFilter(Watched, Event);
}

void TKyxHostWindow::DockForm(QWidget* Form) {
  THostEditorDockPanel* Panel = FHost.Ui().MainWindow()->EditorDockPanel();
  for (QAction* Action : Form->actions()) KeepShortcutInFrame(Form, Action);
  for (QWidget* Child : Form->findChildren<QWidget*>())
    for (QAction* Action : Child->actions()) KeepShortcutInFrame(Child, Action);
  const bool First = Panel->isHidden();
  // Taken out of its own window the form loses the focus a command gave one of its controls
  // (a search edit) and the application its active window: both come back once it is docked.
  const QPointer<QWidget> FormFocus = Form->focusWidget();
  const QPointer<QWidget> Focus = QApplication::focusWidget();
  if (auto* Dock = qobject_cast<THostDockForm*>(Form); Dock != nullptr && FTabHost) {
    FTabHost->Dock(Dock);
    FTabHost->ShowDockClient(Dock);
  } else {
    Panel->Dock(Form);
  }
  Panel->show();
  // The first tool window takes a quarter of the width; the editor keeps the rest.
  if (First) {
    const int Width = FEditorSplitter->width();
    FEditorSplitter->setSizes({Width - Width / 4, Width / 4});
  }
  MainWindow()->activateWindow();
  if (FormFocus && Form->isAncestorOf(FormFocus))
    FDockFocus = FormFocus;
  else if (Focus && !Form->isAncestorOf(Focus) && Focus != Form)
    FDockFocus = Focus;
  if (FDockFocus) FDockFocus->setFocus(Qt::OtherFocusReason);
}

void TKyxHostWindow::ShowError(const QString& Text) {
  FLastError = Text;
  std::fprintf(stderr, "kyx-host: %s\n", qPrintable(Text));
  if (FInteractive) QMessageBox::warning(MainWindow(), QStringLiteral("Kyx IDE host"), Text);
}

void TKyxHostWindow::ChooseAndOpen() {
  QFileDialog Dialog(MainWindow(), QStringLiteral("Open"), QString(), QStringLiteral("Pascal units (*.pas *.pp *.dpr *.dpk *.inc);;All files (*)"));
  Dialog.setFileMode(QFileDialog::ExistingFiles);
  if (!RunFileDialog(Dialog)) return;
  for (const QString& File : Dialog.selectedFiles()) OpenFile(File);
}

void TKyxHostWindow::ChooseAndOpenProject() {
  QFileDialog Dialog(MainWindow(), QStringLiteral("Open Project"), QString(), QStringLiteral("Projects (*.dpr *.dpk *.dproj);;All files (*)"));
  Dialog.setFileMode(QFileDialog::ExistingFile);
  if (RunFileDialog(Dialog) && !Dialog.selectedFiles().isEmpty()) OpenProject(Dialog.selectedFiles().front());
}

void TKyxHostWindow::ChooseAndLoadAddin() {
  QFileDialog Dialog(MainWindow(), QStringLiteral("Load add-in"), QFileInfo(DefaultAddinFileName()).path(),
                     QStringLiteral("Add-in libraries (*.so);;All files (*)"));
  Dialog.setFileMode(QFileDialog::ExistingFile);
  if (RunFileDialog(Dialog) && !Dialog.selectedFiles().isEmpty()) LoadAddin(Dialog.selectedFiles().front());
}

}  // namespace kyx::kyxhost
