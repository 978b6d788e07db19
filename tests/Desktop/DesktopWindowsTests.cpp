// Every window of the add-in and of the programs on a desktop of 1366 x 768 and of 1920 x 1080,
// in the light and in the dark style: each lies inside the screen's available geometry, shows
// its texts whole, and its texts and icons read against their background (support/gui/
// WindowRules.h). The program runs itself once per screen size; the cases below run only in
// those runs, and collect the breaches of every window before they fail.
#include "IDEExplorer/ToolWindows/ToolDocksTestSupport.h"

#include "Depgraf.About.Form.h"
#include "Depgraf.Form.h"
#include "Depgraf.Startup.h"
#include "KyxHostWindow.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Common/Kyx.Explorer.Types.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/Explorer/KyxRelatedClassesFrm.h"
#include "IDEExplorer/Search/MemberSearchFrm.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "World/Timers.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostIDEServices.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Themes.h"
#include "KvTarvo/Kyx_Tarvo.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "UnitDepsWidgets/Kyx.Depgraf.Frame.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/WindowRules.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <functional>

namespace kyx::test {
namespace desktopwindows {

using namespace kyx::ota::host;

const QStringList ScreenSizes{QStringLiteral("1366x768"), QStringLiteral("1920x1080")};

// The two styles a window is looked at in: the system's (light) and the IDE's (dark).
struct TStyleCase {
  const char* Name;
  bool Dark;
};
constexpr TStyleCase Styles[] = {{"light", false}, {"dark", true}};

QString ShotName(const QString& Window, const TStyleCase& Style) {
  return QStringLiteral("desktop-%1-%2-%3").arg(TestScreen(), Window, QLatin1String(Style.Name));
}

void Pump(int Times = 5) {
  for (int I = 0; I < Times; ++I) QCoreApplication::processEvents();
}

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Looks at Window as it is on screen now: its breaches go to Breaches, its picture to the
// screenshots, and the name to Covered.
void LookAt(QWidget* Window, const QString& Name, const TStyleCase& Style, QStringList& Breaches, QStringList& Covered) {
  ASSERT_NE(Window, nullptr) << Name.toStdString();
  if (!Window->isVisible()) Window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window)) << Name.toStdString();
  Pump();
  Breaches << WindowBreaches(Window, Name + QLatin1Char('/') + QLatin1String(Style.Name));
  SaveScreenshot(Window, ShotName(Name, Style));
  if (!Covered.contains(Name)) Covered << Name;
}

// The screen runs: each breach a failure line of its own.
void ReportBreaches(const QStringList& Breaches, const QStringList& Covered) {
  std::cout << "windows looked at (" << Covered.size() << "): " << Covered.join(QStringLiteral(", ")).toStdString()
            << std::endl;
  for (const QString& Breach : Breaches) ADD_FAILURE() << Breach.toStdString();
}

TEST(DesktopScreens, EveryWindowKeepsTheRulesOnBothScreens) {
  if (!TestScreen().isEmpty()) GTEST_SKIP() << "runs the screen runs";
  RunAtScreenSizes(QStringLiteral("*DesktopWindows*"), ScreenSizes);
}

// The add-in started in the stand-in IDE: its options dialog with each page, its tool windows
// docked beside the editor and the explorer docked at the side.
class DesktopWindowsAddin : public ToolDocksTest, public ::testing::WithParamInterface<TStyleCase> {
 protected:
  void SetUp() override {
    if (TestScreen().isEmpty()) GTEST_SKIP() << "only in the screen runs";
    ToolDocksTest::SetUp();
    SetTickCountSource([this] { return FTicks; });
  }
  void TearDown() override {
    ToolDocksTest::TearDown();
    SetTickCountSource({});
  }
  // Moves the test clock on and runs the timer pool, so that what waits for a pause (the
  // cursor tracker, the explorer's rebuild) has run.
  void Settle() {
    for (int I = 0; I < 4; ++I) {
      FTicks += 1000;
      if (TimerPool() != nullptr) TimerPool()->Tick();
      Pump();
    }
    if (TopModuleTracker() != nullptr)
      if (TKyxModuleLink* Link = TopModuleTracker()->ModuleLink()) Link->ForceSynchronization();
    Pump();
  }
  uint32_t FTicks = 1000;
  void Start() {
    const TStyleCase& Style = GetParam();
    Host.Ui().IDE().SetThemingEnabled(Style.Dark);
    if (!Style.Dark) {
      TKyxStyle::SetCurrentStyle(StyleServices());
      StopFollowingIDEStyle();
    }
    Enter();
    const QString Unit = WriteFile(QStringLiteral("Shapes.pas"),
                                   "unit Shapes;\ninterface\nuses Classes;\ntype\n  TShape = class(TObject)\n  private\n"
                                   "    FWidth: Integer;\n  public\n    procedure Draw; virtual;\n"
                                   "    property Width: Integer read FWidth write FWidth;\n  end;\n"
                                   "implementation\nprocedure TShape.Draw;\nbegin\nend;\nend.\n");
    Buffer = Host.OpenBuffer(Unit, "unit Shapes;\ninterface\nuses Classes;\ntype\n  TShape = class(TObject)\n  private\n"
                          "    FWidth: Integer;\n  public\n    procedure Draw; virtual;\n"
                          "    property Width: Integer read FWidth write FWidth;\n  end;\n"
                          "implementation\nprocedure TShape.Draw;\nbegin\nend;\nend.\n");
    Host.SwitchTo(Buffer);
    Settle();
  }
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;
  void Stop() {
    Leave();
    TKyxStyle::SetCurrentStyle(StyleServices());
    StopFollowingIDEStyle();
  }
};

TEST_P(DesktopWindowsAddin, TheOptionsDialogWithEachPage) {
  QStringList Breaches, Covered;
  const TStyleCase& Style = GetParam();
  {
    Start();
    std::unique_ptr<TOptionsShellForm> Dialog = EnvOptionsRegistry().BuildDialog(QStringLiteral("General"));
    ASSERT_NE(Dialog, nullptr);
    Dialog->BeginExecute();
    Dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    for (int Page = 0; Page < Dialog->PageCount(); ++Page) {
      Dialog->SetPageIndex(Page);
      Pump();
      // Let the window settle where its size change put it.
      QTest::qWait(10);
      LookAt(Dialog.get(), QStringLiteral("Options-") + Dialog->PageCaption(Page).simplified().replace(QLatin1Char(' '), QLatin1Char('_')),
             Style, Breaches, Covered);
    }
    Dialog->reject();
    Dialog.reset();
    Stop();
  }
  ReportBreaches(Breaches, Covered);
}

TEST_P(DesktopWindowsAddin, TheToolWindowsAndTheExplorerDocked) {
  const struct {
    const char* Command;
    const char* Identifier;
  } Windows[] = {
      {"KyxDepgrafAction", "KyxDepgrafAnalyzer"},
      {"KyxShowSourceIndexerAction", "KyxSourceIndexerView"},
      {"KyxLiveDocAction", "KyxLiveDoc"},
      {"KyxMultiFileStringWizardAction", "KyxMultiFileWizardView"},
      {"KyxShowEventHandlersAction", "KyxEventHandlerView"},
      {"KyxModuleAnalyzerAction", "KyxModuleAnalyzerView"},
  };
  QStringList Breaches, Covered;
  const TStyleCase& Style = GetParam();
  {
    Start();
    // The editor's dock areas of an IDE window that fills the screen: the tool windows below
    // the editor across the screen, the explorer at its left edge.
    const QRect Area = Available();
    THostTabDockHost* Bottom = Host.Ui().NewTabDockHost(QStringLiteral("BottomDockHost"));
    Bottom->resize(Area.width() - 8, std::min(340, Area.height() / 2));
    Bottom->move(Area.left(), Area.bottom() - Bottom->height() - 40);
    Bottom->show();
    for (const auto& Window : Windows) {
      SCOPED_TRACE(Window.Command);
      const QString Identifier = QLatin1String(Window.Identifier);
      ASSERT_TRUE(RunCommand(QLatin1String(Window.Command)));
      Pump();
      // A message box the window opens on its first showing is answered.
      if (QWidget* Modal = QApplication::activeModalWidget()) QMetaObject::invokeMethod(Modal, "reject");
      THostDockForm* Form = DockForm(Identifier);
      ASSERT_NE(Form, nullptr);
      if (!Bottom->isAncestorOf(Form)) Bottom->Dock(Form);
      Bottom->ShowDockClient(Form);
      Pump();
      LookAt(Bottom, Identifier, Style, Breaches, Covered);
    }
    THostTabDockHost* Side = Host.Ui().NewTabDockHost(QStringLiteral("SideDockHost"));
    Side->resize(std::min(380, Area.width() / 3), Area.height() - 40);
    Side->move(Area.topLeft() + QPoint(0, 8));
    Side->show();
    ASSERT_TRUE(ShowExplorer);
    ShowExplorer();
    Settle();
    THostDockForm* Explorer = DockForm(QStringLiteral("KyxQuillion"));
    ASSERT_NE(Explorer, nullptr);
    if (!Side->isAncestorOf(Explorer)) Side->Dock(Explorer);
    Side->ShowDockClient(Explorer);
    Settle();

    LookAt(Side, QStringLiteral("KyxQuillion"), Style, Breaches, Covered);
    Side->hide();
    Bottom->hide();
    Stop();
  }
  ReportBreaches(Breaches, Covered);
}


TEST_P(DesktopWindowsAddin, TheRelatedClassesPopup) {
  QStringList Breaches, Covered;
  const TStyleCase& Style = GetParam();
  {
    Start();
    ASSERT_NE(TopModuleTracker(), nullptr);
    TKyxModuleLink* Link = TopModuleTracker()->ModuleLink();
    ASSERT_NE(Link, nullptr);
    TModuleItem* Module = Link->GetModule();
    ASSERT_NE(Module, nullptr);
    int Index = -1;
    ASSERT_TRUE(Module->FindRefTypeName(QStringLiteral("TShape"), ClassKinds, Index));
    auto* Shape = dynamic_cast<TClassItem*>(Module->TypeItems(Index));
    ASSERT_NE(Shape, nullptr);
    QPointer<TKyxRelatedClassesForm> Popup = KyxShowRelatedClassesAtPoint(Shape, Module, Available().center(), {});
    ASSERT_FALSE(Popup.isNull());
    LookAt(Popup, QStringLiteral("RelatedClasses"), Style, Breaches, Covered);
    if (Popup) Popup->close();
    Pump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Stop();
  }
  ReportBreaches(Breaches, Covered);
}

TEST_P(DesktopWindowsAddin, TheMemberSearchDropDown) {
  QStringList Breaches, Covered;
  const TStyleCase& Style = GetParam();
  {
    Start();
    // The editor tool bar's member search with a name typed: the drop-down lists the matches.
    TMemberSearchEdit* Search = nullptr;
    for (QWidget* Widget : QApplication::allWidgets())
      if (auto* Edit = qobject_cast<TMemberSearchEdit*>(Widget); Edit && Edit->isVisible()) Search = Edit;
    ASSERT_NE(Search, nullptr);
    Search->window()->activateWindow();
    Search->setFocus(Qt::TabFocusReason);
    Pump();
    QTest::keyClicks(Search, QStringLiteral("W"));
    Settle();
    QWidget* DropDown = Search->SearchForm();
    ASSERT_NE(DropDown, nullptr);
    ASSERT_TRUE(DropDown->isVisible());
    LookAt(DropDown, QStringLiteral("MemberSearch"), Style, Breaches, Covered);
    DropDown->hide();
    Stop();
  }
  ReportBreaches(Breaches, Covered);
}

INSTANTIATE_TEST_SUITE_P(Styles, DesktopWindowsAddin, ::testing::ValuesIn(Styles),
                         [](const ::testing::TestParamInfo<TStyleCase>& Info) { return std::string(Info.param.Name); });

// The Depgraf program: its main window with the sample project, its options dialog and its
// about box.
TEST(DesktopWindowsDepgraf, TheMainWindowAndItsDialogs) {
  if (TestScreen().isEmpty()) GTEST_SKIP() << "only in the screen runs";
  QStringList Breaches, Covered;
  const QPalette SystemPalette = QApplication::palette();
  for (const TStyleCase& Style : Styles) {
    SCOPED_TRACE(Style.Name);
    // A program follows the desktop's palette: the dark one is the IDE style's.
    if (Style.Dark) {
      QApplication::setPalette(IDEStyleServices()->Palette());
      FollowIDEStyleInApplication(true);
    }
    {
      TRegistry Reg;
      Reg.DeleteKey(TDepgrafFrame::RegistryRootKey());
    }
    auto App = std::make_unique<TDepgrafApplication>();
    TDepgrafForm* Form = App->MainForm();
    Form->Frame()->OnSaveDialog = [](const QString&, const QString&) { return QString(); };
    RunModal(
        [&] {
          Form->show();
          for (int I = 0; I < 50 && !QApplication::activeModalWidget(); ++I) QTest::qWait(20);
        },
        [&](QWidget* Dialog) {
          // The options dialog a new project opens.
          LookAt(Dialog, QStringLiteral("Depgraf-options"), Style, Breaches, Covered);
          QMetaObject::invokeMethod(Dialog, "reject");
        });
    Pump();
    LookAt(Form, QStringLiteral("Depgraf"), Style, Breaches, Covered);
    // The sample project analysed, a unit explored, each detail tab.
    Form->Frame()->Reopen(QDir(TestDataDir()).absoluteFilePath(QStringLiteral("../../samples/deps/SampleApp.kvdep")));
    Pump();
    EXPECT_GT(Form->Frame()->Analyzer()->UnitCount(), 0);
    Form->Frame()->ExploreUnit(QStringLiteral("Customers"));
    Pump();
    for (int Tab = 0; Tab < Form->Frame()->tabDetails->count(); ++Tab) {
      Form->Frame()->tabDetails->setCurrentIndex(Tab);
      Pump();
      LookAt(Form, QStringLiteral("Depgraf-sample-tab%1").arg(Tab), Style, Breaches, Covered);
    }
    {
      std::unique_ptr<TVornAboutForm> About(TBaseForm::Create<TVornAboutForm>(Form));
      About->show();
      LookAt(About.get(), QStringLiteral("Depgraf-about"), Style, Breaches, Covered);
    }
    Form->Frame()->SetProjectModified(false);
    App.reset();
    if (Style.Dark) {
      StopFollowingIDEStyle();
      QApplication::setPalette(SystemPalette);
    }
  }
  ReportBreaches(Breaches, Covered);
}


// A program follows the desktop's palette: in the dark case the IDE style's, for as long as it
// lives.
class TProgramPalette {
 public:
  explicit TProgramPalette(bool Dark) : FDark(Dark), FSystem(QApplication::palette()) {
    if (!FDark) return;
    QApplication::setPalette(IDEStyleServices()->Palette());
    FollowIDEStyleInApplication(true);
  }
  ~TProgramPalette() {
    if (!FDark) return;
    StopFollowingIDEStyle();
    QApplication::setPalette(FSystem);
  }
  TProgramPalette(const TProgramPalette&) = delete;
  TProgramPalette& operator=(const TProgramPalette&) = delete;

 private:
  bool FDark;
  QPalette FSystem;
};

// The difference viewer: its main window comparing two units, and the dialogs of its Open
// files and About commands (its options page is a row of the dialog table).
TEST(DesktopWindowsTarvo, TheMainWindowAndItsDialogs) {
  if (TestScreen().isEmpty()) GTEST_SKIP() << "only in the screen runs";
  QStringList Breaches, Covered;
  const QString Diff = TestDataDir() + QStringLiteral("/diff/");
  for (const TStyleCase& Style : Styles) {
    SCOPED_TRACE(Style.Name);
    TProgramPalette Palette(Style.Dark);
    {
      TRegistry Reg;
      Reg.DeleteKey(ViewerRegistryRoot());
    }
    auto App = std::make_unique<TKvTarvoApplication>(QStringList{Diff + QStringLiteral("Base.pas"), Diff + QStringLiteral("DrawEdited.pas")});
    TKvTarvoForm* Form = App->MainForm();
    Form->show();
    QTest::qWait(50);
    Pump();
    ASSERT_EQ(Form->TreeView()->topLevelItemCount(), 1);
    Form->TreeView()->expandAll();
    Pump();
    LookAt(Form->MainWindow(), QStringLiteral("Tarvo"), Style, Breaches, Covered);
    for (const char* Command : {"actOpen", "actAbout"}) {
      SCOPED_TRACE(Command);
      auto* Action = Form->findChild<QAction*>(QLatin1String(Command));
      ASSERT_NE(Action, nullptr);
      EXPECT_TRUE(RunModal([&] { Action->trigger(); },
                           [&](QWidget* Dialog) {
                             QTest::qWait(10);
                             LookAt(Dialog, QStringLiteral("Tarvo-") + QLatin1String(Command).mid(3), Style, Breaches, Covered);
                             QMetaObject::invokeMethod(Dialog, "reject");
                           }));
    }
    App.reset();
  }
  ReportBreaches(Breaches, Covered);
}

// kyx-host's main window with a unit open, as the program starts it.
TEST(DesktopWindowsKyxHost, TheMainWindow) {
  if (TestScreen().isEmpty()) GTEST_SKIP() << "only in the screen runs";
  QStringList Breaches, Covered;
  for (const TStyleCase& Style : Styles) {
    SCOPED_TRACE(Style.Name);
    TProgramPalette Palette(Style.Dark);
    TempDir Dir;
    TToolsAPIHost Host;
    {
      kyx::kyxhost::TKyxHostWindow Window(Host, /*Interactive=*/false);
      // kyx-host in the theme of the style looked at (its settings the test's own).
      Window.SetSettingsFileName(Dir.File(QStringLiteral("kyx-host.ini")));
      Window.SetTheme(QLatin1String(Style.Dark ? kyx::kyxhost::DarkThemeName : kyx::kyxhost::LightThemeName));
      Window.MainWindow()->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.MainWindow()));
      EXPECT_TRUE(Window.OpenFile(Dir.Write(QStringLiteral("Unit1.pas"),
                                            "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n")));
      Pump();
      LookAt(Window.MainWindow(), QStringLiteral("kyx-host"), Style, Breaches, Covered);
    }
    Host.ShutDown();
  }
  ReportBreaches(Breaches, Covered);
}

}  // namespace desktopwindows
}  // namespace kyx::test
