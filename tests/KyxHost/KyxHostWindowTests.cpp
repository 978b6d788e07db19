// kyx-host's window without an add-in: units as tabs, closing, the editor's keys on the host's
// one key path with its undo and redo, a shortcut shown in a menu run once per key press, and
// add-in load errors; the editor used as a person uses it (clicks, typing, scrolling, saving,
// quitting with unsaved edits).
#include "KyxHostWindow.h"

#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/TestDockableForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QLineEdit>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QStatusBar>
#include <QTabBar>
#include <QPainter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;
using kyx::kyxhost::TKyxHostWindow;
using kyx::ota::host::THostEditControl;

const QByteArray HostUnitText = "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n";

class KyxHostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Window = std::make_unique<TKyxHostWindow>(Host, /*Interactive=*/false);
    Window->MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window->MainWindow()));
  }
  void TearDown() override {
    Window.reset();
    Host.ShutDown();
  }
  std::shared_ptr<IOTAEditBuffer> Top() const { return Supports<IOTAEditorServices>(Host.Services())->TopBuffer(); }
  QWidget* EditControl() const { return Host.Ui().EditWindow()->EditControl(); }
  QString OpenUnit(const QString& Name, const QByteArray& Bytes = HostUnitText) {
    const QString File = Dir.Write(Name, Bytes);
    EXPECT_TRUE(Window->OpenFile(File));
    return File;
  }

  TempDir Dir;
  TToolsAPIHost Host;
  std::unique_ptr<TKyxHostWindow> Window;
};

TEST_F(KyxHostWindowTest, UnitsOpenAsTabsAndTheChosenTabIsTheTopBuffer) {
  const QString First = OpenUnit(QStringLiteral("Unit1.pas"));
  const QString Second = OpenUnit(QStringLiteral("Unit2.pas"));
  QTabBar* Tabs = Window->Tabs();
  ASSERT_EQ(Tabs->count(), 2);
  EXPECT_EQ(Tabs->tabText(0), QStringLiteral("Unit1.pas"));
  EXPECT_EQ(Tabs->tabText(1), QStringLiteral("Unit2.pas"));
  EXPECT_EQ(Tabs->currentIndex(), 1);
  EXPECT_EQ(Top()->FileName(), Second);
  EXPECT_EQ(QApplication::focusWidget(), EditControl());
  Tabs->setCurrentIndex(0);
  EXPECT_EQ(Top()->FileName(), First);
  EXPECT_EQ(Window->MainWindow()->windowTitle(), QStringLiteral("Kyx IDE host - Unit1.pas"));
  // Opening an open unit shows it.
  EXPECT_TRUE(Window->OpenFile(Second));
  EXPECT_EQ(Tabs->count(), 2);
  EXPECT_EQ(Tabs->currentIndex(), 1);
  // One window on screen: the main window, with the units inside it.
  EXPECT_EQ(VisibleTopLevelWindows(), QList<QWidget*>{Window->MainWindow()});
  SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-window"));
  // The host program's own menus are no leftovers.
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

TEST_F(KyxHostWindowTest, AMissingFileIsAnErrorAndNothingOpens) {
  EXPECT_FALSE(Window->OpenFile(Dir.File(QStringLiteral("Missing.pas"))));
  EXPECT_TRUE(Window->LastError().contains(QStringLiteral("Missing.pas")));
  EXPECT_EQ(Window->Tabs()->count(), 0);
  EXPECT_FALSE(Top());
}

TEST_F(KyxHostWindowTest, CloseAsksForAModifiedUnitAndCancelKeepsIt) {
  const QString File = OpenUnit(QStringLiteral("Unit1.pas"));
  QTest::keyClick(EditControl(), Qt::Key_X);
  ASSERT_TRUE(Top()->IsModified());
  Window->Refresh();  // as its timer does
  EXPECT_EQ(Window->Tabs()->tabText(0), QStringLiteral("Unit1.pas *"));
  QStringList Asked;
  Window->AskSave = [&](const QString& Name) {
    Asked << Name;
    return TKyxHostWindow::TSaveAnswer::Cancel;
  };
  EXPECT_FALSE(Window->CloseCurrent());
  EXPECT_EQ(Asked, QStringList{File});
  EXPECT_EQ(Window->Tabs()->count(), 1);
  // Save writes the typed text, then the unit closes.
  Window->AskSave = [](const QString&) { return TKyxHostWindow::TSaveAnswer::Save; };
  EXPECT_TRUE(Window->CloseCurrent());
  EXPECT_EQ(Window->Tabs()->count(), 0);
  EXPECT_EQ(Dir.Read(QStringLiteral("Unit1.pas")), QByteArray("x") + HostUnitText);
  EXPECT_FALSE(Window->CloseCurrent());
}

TEST_F(KyxHostWindowTest, DiscardClosesWithoutWriting) {
  OpenUnit(QStringLiteral("Unit1.pas"));
  QTest::keyClick(EditControl(), Qt::Key_Y);
  Window->AskSave = [](const QString&) { return TKyxHostWindow::TSaveAnswer::Discard; };
  EXPECT_TRUE(Window->CloseCurrent());
  EXPECT_EQ(Dir.Read(QStringLiteral("Unit1.pas")), HostUnitText);
}

TEST_F(KyxHostWindowTest, CtrlZAndShiftCtrlZAreTheHostsUndoAndRedoOnce) {
  const QString File = OpenUnit(QStringLiteral("Unit1.pas"));
  QTest::keyClick(EditControl(), Qt::Key_A);
  QTest::keyClick(EditControl(), Qt::Key_B);
  ASSERT_EQ(Host.BufferBytes(Top()), (QByteArray("ab") + HostUnitText).toStdString());
  const auto Undos = Host.Counter(QStringLiteral("undos"));
  QTest::keyClick(EditControl(), Qt::Key_Z, Qt::ControlModifier);
  // One key press, one undo step, though the Edit menu shows the same shortcut; the word typed
  // is one step.
  EXPECT_EQ(Host.Counter(QStringLiteral("undos")), Undos + 1);
  EXPECT_EQ(Host.BufferBytes(Top()), HostUnitText.toStdString());
  QTest::keyClick(EditControl(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Host.BufferBytes(Top()), (QByteArray("ab") + HostUnitText).toStdString());
  EXPECT_EQ(Host.Counter(QStringLiteral("redos")), 1);
  // With the focus elsewhere in the window, the menu's shortcut undoes the top buffer.
  Host.Ui().MessageView()->setFocus();
  ASSERT_NE(QApplication::focusWidget(), EditControl());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Host.Counter(QStringLiteral("undos")), Undos + 2);
  EXPECT_EQ(Host.BufferBytes(Top()), HostUnitText.toStdString());
}

TEST_F(KyxHostWindowTest, AKeyBoundInTheEditorRunsItsCommandOnceThoughAMenuShowsItsShortcut) {
  OpenUnit(QStringLiteral("Unit1.pas"));
  const auto Key = (Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_D).toCombined();
  int Bound = 0;
  Host.Ui().Keyboard().AddHostBinding(QStringLiteral("TestCommand"), {Key},
                                      [&](const std::shared_ptr<IOTAKeyContext>&, TOTAShortCut, TKeyBindingResult& Result) {
                                        ++Bound;
                                        Result = krHandled;
                                      });
  // A menu item with the same shortcut, as an add-in's command menu shows it.
  QMenu* Tools = Host.Ui().MainWindow()->TopMenu(QStringLiteral("ToolsMenu"));
  auto* Item = new QAction(QStringLiteral("Duplicate Lines"), Tools);
  Item->setShortcut(QKeySequence(Key));
  Tools->addAction(Item);
  int Triggered = 0;
  QObject::connect(Item, &QAction::triggered, [&] { ++Triggered; });
  QTest::keyClick(EditControl(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_EQ(Bound, 1);
  EXPECT_EQ(Triggered, 0);
  // A key no binding takes and that types nothing is left to the window's shortcuts.
  auto* Other = new QAction(QStringLiteral("Other"), Tools);
  Other->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F9));
  Tools->addAction(Other);
  int OtherTriggered = 0;
  QObject::connect(Other, &QAction::triggered, [&] { ++OtherTriggered; });
  QTest::keyClick(EditControl(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(OtherTriggered, 1);
  delete Item;
  delete Other;
}

TEST_F(KyxHostWindowTest, AnAddinThatCannotBeLoadedIsAnErrorAndNothingIsLoaded) {
  EXPECT_FALSE(Window->LoadAddin(Dir.File(QStringLiteral("Kyx_BDS99.so"))));
  EXPECT_TRUE(Window->LastError().startsWith(QStringLiteral("Cannot load the add-in"))) << Window->LastError().toStdString();
  EXPECT_TRUE(Window->AddinFileName().isEmpty());
  // Not a library at all.
  EXPECT_FALSE(Window->LoadAddin(Dir.Write(QStringLiteral("Kyx_BDS23.so"), "not a library")));
  EXPECT_TRUE(Window->LastError().startsWith(QStringLiteral("Cannot load the add-in")));
  Window->UnloadAddin();  // nothing loaded: nothing happens
  EXPECT_EQ(Window->MainWindow()->statusBar()->currentMessage(), QStringLiteral("No add-in loaded"));
}

TEST_F(KyxHostWindowTest, AShownDockFormIsDockedBesideTheEditor) {
  OpenUnit(QStringLiteral("Unit1.pas"));
  const auto Dockable = std::make_shared<TTestDockableForm>();
  QWidget* Form = Supports<INTAServices>(Host.Services())->CreateDockableForm(Dockable);
  ASSERT_NE(Form, nullptr);
  QWidget* Panel = Host.Ui().MainWindow()->EditorDockPanel();
  EXPECT_FALSE(Panel->isVisible());
  Form->show();
  // A tab of the one tab dock host in the editor's dock panel.
  ASSERT_TRUE(QTest::qWaitFor([&] { return FindIDEParent(Form, QStringLiteral("TTabDockHostForm")) != nullptr; }, 2000));
  auto* TabHost = qobject_cast<THostTabDockHost*>(FindIDEParent(Form, QStringLiteral("TTabDockHostForm")));
  ASSERT_NE(TabHost, nullptr);
  EXPECT_EQ(TabHost->parentWidget(), Panel);
  EXPECT_EQ(TabHost->CurrentClient(), Form);
  EXPECT_TRUE(Panel->isVisible());
  EXPECT_TRUE(Form->isVisible());
  EXPECT_FALSE(Form->isWindow());
  // The editor keeps most of the width.
  QCoreApplication::processEvents();
  EXPECT_GT(EditControl()->width(), 2 * Panel->width());
  SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-dock-form"));
  Host.Ui().DestroyDockForm(QStringLiteral("KyxHostTestWindow"));
}

// Journals the compile notifications.
class TCompileNotifier final : public IOTAIDENotifier {
 public:
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAIDENotifier::IID) || SameInterfaceId(Id, IInterface::IID) ? this : nullptr;
  }
  void FileNotification(TOTAFileNotification, const QString&, bool&) override {}
  void BeforeCompile(const std::shared_ptr<IOTAProject>& Project, bool&) override {
    Log << QStringLiteral("BeforeCompile %1").arg(QFileInfo(Project->FileName()).fileName());
  }
  void AfterCompile(bool Succeeded) override { Log << QStringLiteral("AfterCompile %1").arg(Succeeded); }
  QStringList Log;
};

// The item named Name of the top-level menu Menu.
QAction* MenuItem(QMainWindow* Main, const QString& Menu, const QString& Name) {
  for (QAction* Item : static_cast<THostMainWindow*>(Main)->TopMenu(Menu)->actions())
    if (Item->objectName() == Name) return Item;
  return nullptr;
}

TEST_F(KyxHostWindowTest, OpenProjectListsItsModulesAndCompileTellsTheNotifiers) {
  OpenUnit(QStringLiteral("Unit1.pas"));
  Dir.Write(QStringLiteral("Sub/Helpers.pas"), "unit Helpers;\nend.\n");
  const QString Source = Dir.Write(QStringLiteral("App.dpr"),
                                   "program App;\n\nuses\n  Forms,\n  Unit1 in 'Unit1.pas' {Form1},\n  Helpers in 'Sub\\Helpers.pas';\n\n"
                                   "begin\nend.\n");
  const auto Notifier = std::make_shared<TCompileNotifier>();
  const auto Services = Supports<IOTAServices>(Host.Services());
  const std::int32_t Index = Services->AddNotifier(Notifier);
  // Compile without a project is an error.
  MenuItem(Window->MainWindow(), QStringLiteral("ProjectMenu"), QStringLiteral("ProjectCompileItem"))->trigger();
  EXPECT_TRUE(Window->LastError().contains(QStringLiteral("No project")));
  EXPECT_TRUE(Notifier->Log.isEmpty());

  ASSERT_TRUE(Window->OpenProject(Source));
  const auto Group = Supports<IOTAModuleServices>(Host.Services())->MainProjectGroup();
  const auto Project = Group->ActiveProject();
  ASSERT_TRUE(Project);
  EXPECT_EQ(Project->FileName(), Dir.File(QStringLiteral("App.dproj")));
  EXPECT_EQ(Project->ApplicationType(), QStringLiteral("Application"));
  EXPECT_EQ(Top()->FileName(), Source);
  QStringList Modules;
  for (std::int32_t I = 0; I < Project->GetModuleCount(); ++I) Modules << Project->GetModule(I)->FileName();
  EXPECT_EQ(Modules, QStringList({Dir.File(QStringLiteral("Unit1.pas")), Dir.File(QStringLiteral("Sub/Helpers.pas"))}));
  EXPECT_EQ(Project->ProjectOptions()->TargetName(), Dir.File(QStringLiteral("App.exe")));

  MenuItem(Window->MainWindow(), QStringLiteral("ProjectMenu"), QStringLiteral("ProjectCompileItem"))->trigger();
  EXPECT_EQ(Notifier->Log, QStringList({"BeforeCompile App.dproj", "AfterCompile 1"}));

  // The same project again, and a file that is no project, are errors.
  EXPECT_FALSE(Window->OpenProject(Dir.File(QStringLiteral("App.dproj"))));
  EXPECT_TRUE(Window->LastError().contains(QStringLiteral("open already")));
  EXPECT_FALSE(Window->OpenProject(Dir.File(QStringLiteral("Unit1.pas"))));
  EXPECT_TRUE(Window->LastError().contains(QStringLiteral("no project")));
  EXPECT_FALSE(Window->OpenProject(Dir.File(QStringLiteral("Missing.dproj"))));
  // A library by its ".dproj": the source beside it.
  Dir.Write(QStringLiteral("Lib.dpr"), "library Lib;\nbegin\nend.\n");
  ASSERT_TRUE(Window->OpenProject(Dir.Write(QStringLiteral("Lib.dproj"), "<Project/>")));
  EXPECT_EQ(Group->ActiveProject()->ProjectOptions()->TargetName(), Dir.File(QStringLiteral("Lib.dll")));
  Services->RemoveNotifier(Index);
}

// A project's base configuration: the IDE's defaults of a new project, or what the ".dof" beside
// it stores; the active configuration inherits it.
TEST_F(KyxHostWindowTest, AProjectsOptionsAreTheDefaultsOrWhatItsDofStores) {
  struct TCase {
    const char* Name;
    const char* Dof;  // nullptr: none
    std::vector<std::pair<const char*, const char*>> Values;
  };
  const TCase Cases[] = {
      {"no .dof", nullptr,
       {{"DCC_Alignment", "8"}, {"DCC_MinimumEnumSize", "1"}, {"DCC_FullBooleanEvaluations", "0"}, {"DCC_ExtendedSyntax", "1"},
        {"DCC_RangeChecking", "0"}, {"DCC_UnitSearchPath", ""}}},
      {"a .dof",
       "[FileVersion]\r\nVersion=7.0\r\n[Compiler]\r\nA=4\r\nB=1\r\nR=1\r\nZ=4\r\nUnitAliases=WinTypes=Windows\r\n"
       "[Directories]\r\nSearchPath=lib;forms\r\nConditionals=DEBUG;TRIAL\r\n",
       {{"DCC_Alignment", "4"}, {"DCC_MinimumEnumSize", "4"}, {"DCC_FullBooleanEvaluations", "1"}, {"DCC_RangeChecking", "1"},
        {"DCC_ExtendedSyntax", "1"}, {"DCC_UnitAlias", "WinTypes=Windows"}, {"DCC_UnitSearchPath", "lib;forms"},
        {"DCC_Define", "DEBUG;TRIAL"}}},
      {"a .dof without switches", "[Directories]\r\nSearchPath=lib\r\n", {{"DCC_Alignment", "8"}, {"DCC_UnitSearchPath", "lib"}}},
  };
  int Index = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const QString Name = QStringLiteral("P%1").arg(++Index);
    const QString Source = Dir.Write(Name + QStringLiteral(".dpr"), "program P;\nbegin\nend.\n");
    if (Case.Dof) Dir.Write(Name + QStringLiteral(".dof"), Case.Dof);
    ASSERT_TRUE(Window->OpenProject(Source)) << Window->LastError().toStdString();
    const auto Project = Supports<IOTAModuleServices>(Host.Services())->MainProjectGroup()->ActiveProject();
    ASSERT_TRUE(Project);
    ASSERT_TRUE(Project->FileName().endsWith(Name + QStringLiteral(".dproj")));
    const auto Configuration = Project->ActiveConfiguration();
    ASSERT_TRUE(Configuration);
    for (const auto& [Key, Value] : Case.Values)
      EXPECT_EQ(Configuration->GetValue(QLatin1String(Key), true), QLatin1String(Value)) << Key;
  }
}

// A ".dof" that cannot be read: the project opens with the defaults, and the user is told. A
// folder of that name is unreadable for every user (the tests run as root in CI, who reads a
// file without read permission); the file without read permission is a case only where the
// permission holds.
TEST_F(KyxHostWindowTest, AnUnreadableDofLeavesTheDefaultsAndIsReported) {
  struct TCase {
    const char* Name;
    bool Folder;  // else a file without read permission
  };
  const TCase Cases[] = {{"a folder", true}, {"a file without read permission", false}};
  int Index = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const QString Name = QStringLiteral("Locked%1").arg(++Index);
    const QString Source = Dir.Write(Name + QStringLiteral(".dpr"), "program Locked;\nbegin\nend.\n");
    const QString Dof = Dir.Path() + QLatin1Char('/') + Name + QStringLiteral(".dof");
    if (Case.Folder) {
      ASSERT_TRUE(QDir().mkpath(Dof));
    } else {
      Dir.Write(Name + QStringLiteral(".dof"), "[Compiler]\r\nA=4\r\n");
      ASSERT_TRUE(QFile::setPermissions(Dof, QFileDevice::WriteOwner));
    }
    const auto Restore = qScopeGuard([&] {
      if (!Case.Folder) QFile::setPermissions(Dof, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
    if (QFile File(Dof); !Case.Folder && File.open(QIODevice::ReadOnly)) {
      std::printf("The file without read permission stays readable (a super-user runs the tests): only the folder is tried\n");
      continue;
    }
    ASSERT_TRUE(Window->OpenProject(Source)) << Window->LastError().toStdString();
    EXPECT_TRUE(Window->LastError().contains(Name + QStringLiteral(".dproj"))) << Window->LastError().toStdString();
    EXPECT_TRUE(Window->LastError().contains(Name + QStringLiteral(".dof"))) << Window->LastError().toStdString();
    const auto Project = Supports<IOTAModuleServices>(Host.Services())->MainProjectGroup()->ActiveProject();
    ASSERT_TRUE(Project);
    ASSERT_TRUE(Project->FileName().endsWith(Name + QStringLiteral(".dproj")));
    EXPECT_EQ(Project->ActiveConfiguration()->GetValue(QStringLiteral("DCC_Alignment"), true), QStringLiteral("8"));
  }
}

TEST_F(KyxHostWindowTest, NewEditWindowAndToggleFormUnitByF12) {
  OpenUnit(QStringLiteral("Unit1.pas"));
  const auto Unit = Top();
  THostFormModel Form;
  Form.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QString()};
  Host.Ui().AttachForm(Unit, Form);
  // F12 in the editor switches to the designer and back.
  QTest::keyClick(EditControl(), Qt::Key_F12);
  EXPECT_EQ(Host.Ui().EditWindow()->Page(), TEditorPage::FormDesigner);
  Host.Ui().FocusEditor(Host.Ui().EditWindow());
  QTest::keyClick(Window->MainWindow(), Qt::Key_F12);
  EXPECT_EQ(Host.Ui().EditWindow()->Page(), TEditorPage::Editor);
  EXPECT_EQ(Host.Ui().ActionExecutions(QStringLiteral("ViewToggleFormCommand")), 2);

  // View, New Edit Window: a second edit window on the top unit, the current one.
  MenuItem(Window->MainWindow(), QStringLiteral("ViewsMenu"), QStringLiteral("ViewNewEditorItem"))->trigger();
  const QList<THostEditWindow*> Windows = Host.Ui().EditWindows();
  ASSERT_EQ(Windows.size(), 2);
  THostEditWindow* Second = Windows[1];
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Second));
  EXPECT_TRUE(Second->isWindow());
  EXPECT_EQ(Host.Ui().CurrentEditWindow(), Second);
  EXPECT_EQ(Supports<INTAEditWindowServices>(Host.Services())->EditWindowOf(Unit->TopView()), Second);
  // Toggle Form/Unit works on the current window only.
  QTest::keyClick(Second->EditControl(), Qt::Key_F12);
  EXPECT_EQ(Second->Page(), TEditorPage::FormDesigner);
  EXPECT_EQ(Host.Ui().EditWindow()->Page(), TEditorPage::Editor);
  QTest::keyClick(Second, Qt::Key_F12);
  EXPECT_EQ(Second->Page(), TEditorPage::Editor);
  // Both windows side by side.
  Second->resize(480, 300);
  const QPixmap Main = Window->MainWindow()->grab();
  const QPixmap Other = Second->grab();
  QPixmap Both(Main.width() + Other.width() + 8, std::max(Main.height(), Other.height()));
  Both.fill(Qt::darkGray);
  {
    QPainter Painter(&Both);
    Painter.drawPixmap(0, 0, Main);
    Painter.drawPixmap(Main.width() + 8, 0, Other);
  }
  SaveScreenshot(Both, QStringLiteral("kyx-host-two-windows"));
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();

  // Without an open unit there is no new window.
  Host.Ui().CloseEditWindow(Second);
  Window->CloseCurrent();
  EXPECT_EQ(Window->NewEditWindow(), nullptr);
  EXPECT_TRUE(Window->LastError().contains(QStringLiteral("No unit")));
}

TEST_F(KyxHostWindowTest, ADockFormShownAtQuitIsShownAgainAfterRestart) {
  // kyx-host's own file in the user's configuration folder, kept here in the test's folder.
  EXPECT_EQ(Window->DesktopFileName(),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kyx-host/kyx-host.dst"));
  const QString Desktop = Dir.File(QStringLiteral("config/kyx-host.dst"));
  Window->SetDesktopFileName(Desktop);
  // No desktop yet: nothing to restore, no error.
  EXPECT_TRUE(Window->LoadDesktop());
  const auto Services = Supports<INTAServices>(Host.Services());
  const auto Dockable = std::make_shared<TTestDockableForm>();
  Services->RegisterDockableForm(Dockable);
  qobject_cast<IKyxDockForm*>(Services->CreateDockableForm(Dockable))->ShowForm();
  ASSERT_TRUE(Window->SaveDesktop());
  Services->UnregisterDockableForm(Dockable);
  Window.reset();
  Host.ShutDown();

  // A new start: the add-in registers its form again and the desktop is loaded.
  TToolsAPIHost Restarted;
  TKyxHostWindow Again(Restarted, /*Interactive=*/false);
  Again.SetDesktopFileName(Desktop);
  Again.MainWindow()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Again.MainWindow()));
  const auto Registered = std::make_shared<TTestDockableForm>();
  Supports<INTAServices>(Restarted.Services())->RegisterDockableForm(Registered);
  ASSERT_TRUE(Again.LoadDesktop());
  THostDockForm* Form = Restarted.Ui().DockForm(QStringLiteral("KyxHostTestWindow"));
  ASSERT_NE(Form, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FindIDEParent(Form, QStringLiteral("TTabDockHostForm")) != nullptr; }, 2000));
  EXPECT_TRUE(Form->isVisible());
  SaveScreenshot(Again.MainWindow(), QStringLiteral("kyx-host-restored-desktop"));
  Supports<INTAServices>(Restarted.Services())->UnregisterDockableForm(Registered);
  Restarted.ShutDown();
}

// A long unit with LF line ends: line N (from 1) is "  Line N;" with N in four digits.
QByteArray LongUnit(int Lines) {
  QByteArray Text;
  for (int N = 1; N <= Lines; ++N) Text += QStringLiteral("  Line %1;\n").arg(N, 4, 10, QLatin1Char('0')).toLatin1();
  return Text;
}

// The lines of Bytes split at LF (the fixture's line ends).
QList<QByteArray> LfLines(const QByteArray& Bytes) { return Bytes.split('\n'); }

class KyxHostEditorTest : public KyxHostWindowTest {
 protected:
  THostEditControl* Control() const { return Host.Ui().EditWindow()->EditControl(); }
  TOTAEditPos Cursor() const { return Top()->TopView()->CursorPos(); }
  // A click just right of the boundary before edit position Pos.
  void ClickAt(const TOTAEditPos& Pos, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    const QFontMetrics Metrics(Control()->EditorFont());
    const QPoint Point = Control()->PointOf(Pos) - QPoint(Metrics.horizontalAdvance(QLatin1Char('M')) / 2 - 1, 0);
    QTest::mouseClick(Control()->viewport(), Qt::LeftButton, Modifiers, Point);
  }
  std::string Line(int LineNo) const {
    const auto Lines = LfLines(QByteArray::fromStdString(Host.BufferBytes(Top())));
    return LineNo >= 1 && LineNo <= Lines.size() ? Lines[LineNo - 1].toStdString() : std::string("<none>");
  }
};

TEST_F(KyxHostEditorTest, AUserEditsScrollsAndSavesAndTheFileKeepsItsLineEnds) {
  const QByteArray Original = LongUnit(500);
  OpenUnit(QStringLiteral("Long.pas"), Original);
  ASSERT_EQ(QApplication::focusWidget(), Control());
  // The views show what the editor has room for.
  EXPECT_EQ(Top()->TopView()->VisibleRows(), Control()->viewport()->height() / QFontMetrics(Control()->EditorFont()).height());

  // A click places the cursor; typing goes there.
  ClickAt({3, 12});
  EXPECT_EQ(Cursor().Line, 12);
  EXPECT_EQ(Cursor().Col, 3);
  QTest::keyClicks(Control(), QStringLiteral("Word "));
  EXPECT_EQ(Line(12), "  Word Line 0012;");
  // Enter breaks the line with the file's LF and keeps the indentation; Backspace joins again.
  QTest::keyClick(Control(), Qt::Key_Return);
  EXPECT_EQ(Line(12), "  Word ");
  EXPECT_EQ(Line(13), "  Line 0012;");
  EXPECT_EQ(Cursor().Line, 13);
  EXPECT_EQ(Cursor().Col, 3);
  QTest::keyClick(Control(), Qt::Key_Backspace);
  QTest::keyClick(Control(), Qt::Key_Backspace);
  QTest::keyClick(Control(), Qt::Key_Backspace);
  EXPECT_EQ(Line(12), "  Word Line 0012;");
  EXPECT_EQ(Line(13), "  Line 0013;");
  // Delete takes the character at the cursor: "L".
  QTest::keyClick(Control(), Qt::Key_Delete);
  EXPECT_EQ(Line(12), "  Word ine 0012;");
  // Arrows and End move the cursor; Shift extends the block, and typing replaces it.
  QTest::keyClick(Control(), Qt::Key_End);
  QTest::keyClick(Control(), Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(Top()->TopView()->Block()->Text(), QStringLiteral(";"));
  QTest::keyClicks(Control(), QStringLiteral("!"));
  EXPECT_EQ(Line(12), "  Word ine 0012!");

  // The wheel scrolls; the scroll bar scrolls to line 400; a click there places the cursor.
  const QPoint Middle = Control()->viewport()->rect().center();
  QWheelEvent Wheel(Middle, Control()->viewport()->mapToGlobal(Middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(Control()->viewport(), &Wheel);
  EXPECT_GT(Top()->TopView()->TopPos().Line, 1);
  Control()->verticalScrollBar()->setValue(395);
  EXPECT_EQ(Top()->TopView()->TopPos().Line, 396);
  ClickAt({7, 400});
  EXPECT_EQ(Cursor().Line, 400);
  QTest::keyClicks(Control(), QStringLiteral("X"));
  EXPECT_EQ(Line(400), "  LineX 0400;");
  EXPECT_EQ(Top()->TopView()->TopPos().Line, 396) << "the view stayed where the user scrolled";
  // Page Down and Ctrl+End reach the end; the view follows the cursor.
  QTest::keyClick(Control(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Cursor().Line, 501);
  EXPECT_GE(Top()->TopView()->TopPos().Line + Top()->TopView()->VisibleRows() - 1, 501);
  EXPECT_EQ(Control()->verticalScrollBar()->value(), Top()->TopView()->TopPos().Line - 1);

  // Ctrl+S in the editor saves: the file has the edits and keeps its LF line ends.
  Window->Refresh();
  EXPECT_EQ(Window->Tabs()->tabText(0), QStringLiteral("Long.pas *"));
  QTest::keyClick(Control(), Qt::Key_S, Qt::ControlModifier);
  QByteArray Expected = Original;
  Expected.replace("  Line 0012;\n", "  Word ine 0012!\n");
  Expected.replace("  Line 0400;\n", "  LineX 0400;\n");
  EXPECT_EQ(Dir.Read(QStringLiteral("Long.pas")), Expected);
  EXPECT_FALSE(Dir.Read(QStringLiteral("Long.pas")).contains('\r'));
  EXPECT_FALSE(Top()->IsModified());
  EXPECT_EQ(Window->Tabs()->tabText(0), QStringLiteral("Long.pas"));

  // Undo takes the last typing back and puts the cursor there.
  QTest::keyClick(Control(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Line(400), "  Line 0400;");
  EXPECT_EQ(Cursor().Line, 400);
  EXPECT_TRUE(Top()->IsModified());
  SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-editor-scrolled"));
  EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(KyxHostEditorTest, TheEditorShowsTheCaretTheBlockAndTheLineNumbers) {
  OpenUnit(QStringLiteral("Unit1.pas"), LongUnit(60));
  ClickAt({3, 4});
  for (int I = 0; I < 3; ++I) QTest::keyClick(Control(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(Control(), Qt::Key_End, Qt::ShiftModifier);
  const auto Block = Top()->TopView()->Block();
  ASSERT_TRUE(Block->IsValid());
  EXPECT_EQ(Block->StartingRow(), 4);
  EXPECT_EQ(Block->StartingColumn(), 3);
  EXPECT_EQ(Block->EndingRow(), 7);
  EXPECT_EQ(Block->Text(), QStringLiteral("Line 0004;\n  Line 0005;\n  Line 0006;\n  Line 0007;"));
  // The gutter shows the numbers of the visible lines.
  ASSERT_NE(Control()->Gutter(), nullptr);
  EXPECT_TRUE(Control()->Gutter()->isVisible());
  EXPECT_GT(Control()->Gutter()->width(), 2 * QFontMetrics(Control()->EditorFont()).horizontalAdvance(QLatin1Char('9')));
  // The block is drawn in the highlight colour, the text before it is not.
  const QImage Image = Control()->viewport()->grab().toImage();
  // Corners of cells, off the glyphs.
  const QFontMetrics Metrics(Control()->EditorFont());
  const QPoint Corner(Metrics.horizontalAdvance(QLatin1Char('M')) / 2 - 1, Metrics.height() / 2 - 1);
  const QPoint InBlock = Control()->PointOf({4, 5}) - Corner;
  const QPoint BeforeBlock = Control()->PointOf({1, 4}) - Corner;
  EXPECT_EQ(Image.pixelColor(InBlock), Control()->palette().color(QPalette::Highlight));
  EXPECT_NE(Image.pixelColor(BeforeBlock), Control()->palette().color(QPalette::Highlight));
  // A full line of the block is highlighted from the text column on, as its first line is,
  // also when the lines' starts are scrolled away.
  const auto HighlightStartsAtTheTextColumn = [&](const QImage& Shot, std::int32_t TopCol) {
    const QPoint First = Control()->PointOf({TopCol, 5}) - Corner;  // the first cell shown
    const QColor Highlight = Control()->palette().color(QPalette::Highlight);
    EXPECT_NE(Shot.pixelColor(0, First.y()), Highlight) << "the margin beside the gutter";
    EXPECT_EQ(Shot.pixelColor(First), Highlight);
  };
  HighlightStartsAtTheTextColumn(Image, 1);
  Top()->TopView()->SetTopPos({2, 1});
  Control()->SyncFromView();
  HighlightStartsAtTheTextColumn(Control()->viewport()->grab().toImage(), 2);
  Top()->TopView()->SetTopPos({1, 1});
  Control()->SyncFromView();
  SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-editor"));
  // A plain move drops the block.
  QTest::keyClick(Control(), Qt::Key_Up);
  EXPECT_FALSE(Block->IsValid());
}

TEST_F(KyxHostEditorTest, QuittingWithAModifiedUnitAsksAndCancelKeepsTheWindow) {
  OpenUnit(QStringLiteral("Unit1.pas"));
  QTest::keyClicks(Control(), QStringLiteral("abc"));
  QStringList Asked;
  Window->AskSave = [&](const QString& Name) {
    Asked << QFileInfo(Name).fileName();
    return TKyxHostWindow::TSaveAnswer::Cancel;
  };
  // Closing the main window asks, and Cancel keeps it open with the edits.
  Window->MainWindow()->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Asked.isEmpty(); }, 2000));
  EXPECT_EQ(Asked, QStringList{QStringLiteral("Unit1.pas")});
  EXPECT_TRUE(Window->MainWindow()->isVisible());
  EXPECT_FALSE(Window->Quit());
  EXPECT_EQ(Asked.size(), 2);
  EXPECT_TRUE(Top()->IsModified());
  EXPECT_EQ(Dir.Read(QStringLiteral("Unit1.pas")), HostUnitText);
  // Discard quits and writes nothing.
  Window->AskSave = [&](const QString&) { return TKyxHostWindow::TSaveAnswer::Discard; };
  EXPECT_TRUE(Window->Quit());
  EXPECT_EQ(Dir.Read(QStringLiteral("Unit1.pas")), HostUnitText);
}

// The question as a person answers it: the real message box of an interactive window, its
// "Discard" button clicked, while the application's own event loop runs, and another top-level
// window refuses to close (as a window an add-in keeps open may).
TEST(KyxHostQuitTest, DiscardClickedInTheQuestionEndsTheApplication) {
  TempDir Dir;
  TToolsAPIHost Host;
  int Result = -1;
  QStringList Asked;
  QList<int> Answers;
  {
    TKyxHostWindow Window(Host, /*Interactive=*/true);
    Window.MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.MainWindow()));
    const QString File = Dir.Write(QStringLiteral("Unit1.pas"), HostUnitText);
    ASSERT_TRUE(Window.OpenFile(File));
    QTest::keyClicks(Host.Ui().EditWindow()->EditControl(), QStringLiteral("abc"));
    class TStubbornWindow final : public QWidget {
     protected:
      void closeEvent(QCloseEvent* Event) override { Event->ignore(); }
    } Stubborn;
    Stubborn.show();
    const auto AnswerWith = [&](QMessageBox::StandardButton Button) {
      auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (Box == nullptr || Box->button(Button) == nullptr || Box->windowHandle() == nullptr || !Box->windowHandle()->isExposed())
        return false;
      Asked << Box->text();
      QTest::mouseClick(Box->button(Button), Qt::LeftButton);
      return true;
    };
    // The answer comes once the question shows; a watchdog ends a loop that would not end.
    QTimer Answerer;
    QObject::connect(&Answerer, &QTimer::timeout, [&] {
      if (AnswerWith(QMessageBox::Discard)) Answerer.stop();
    });
    Answerer.start(20);
    QTimer::singleShot(10000, [] { QCoreApplication::exit(7); });
    // The window's own question, its answer noted.
    const auto Ask = Window.AskSave;
    Window.AskSave = [&](const QString& Name) {
      const auto Answer = Ask(Name);
      Answers << static_cast<int>(Answer);
      return Answer;
    };
    QTimer::singleShot(0, [&] { Window.MainWindow()->close(); });
    Result = QApplication::exec();
    Stubborn.hide();
  }
  Host.ShutDown();
  EXPECT_EQ(Asked, QStringList{QStringLiteral("Save changes to Unit1.pas?")});
  EXPECT_EQ(Answers, QList<int>{static_cast<int>(TKyxHostWindow::TSaveAnswer::Discard)});
  EXPECT_EQ(Result, 0) << "the application's loop ended by the watchdog";
  EXPECT_EQ(Dir.Read(QStringLiteral("Unit1.pas")), HostUnitText) << "Discard writes nothing";
}

TEST_F(KyxHostEditorTest, SaveAsWritesTheNewFileInTheOldEncodingAndRenamesTheTab) {
  // Latin-1 (not valid UTF-8), CR LF line ends.
  const QByteArray Latin1("unit Caf\xE9;\r\n\r\nend.\r\n");
  OpenUnit(QStringLiteral("Cafe.pas"), Latin1);
  EXPECT_EQ(Line(1), "unit Caf\xC3\xA9;\r") << "the buffer holds UTF-8";
  QTest::keyClick(Control(), Qt::Key_End);
  QTest::keyClick(Control(), Qt::Key_Return);
  QTest::keyClicks(Control(), QStringLiteral("uses"));
  EXPECT_TRUE(Window->SaveCurrentAs(Dir.File(QStringLiteral("Cafe2.pas"))));
  EXPECT_EQ(Dir.Read(QStringLiteral("Cafe2.pas")), QByteArray("unit Caf\xE9;\r\nuses\r\n\r\nend.\r\n"));
  EXPECT_EQ(Dir.Read(QStringLiteral("Cafe.pas")), Latin1);
  EXPECT_EQ(Top()->FileName(), Dir.File(QStringLiteral("Cafe2.pas")));
  EXPECT_EQ(Window->Tabs()->tabText(0), QStringLiteral("Cafe2.pas"));
  // Saving onto another open unit's file is refused.
  const QString Other = OpenUnit(QStringLiteral("Other.pas"));
  Window->Tabs()->setCurrentIndex(0);
  EXPECT_FALSE(Window->SaveCurrentAs(Other));
  EXPECT_EQ(Dir.Read(QStringLiteral("Other.pas")), HostUnitText);
}

// An earlier test's Quit asked the application to end while no loop ran: the next event loop
// (a modal dialog's) would end at once. A run of the application's loop answers that request.
void AnswerPendingQuit() {
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

TEST_F(KyxHostEditorTest, AClickedTabStaysWhereItIs) {
  OpenUnit(QStringLiteral("Unit1.pas"));
  OpenUnit(QStringLiteral("Unit2.pas"));
  OpenUnit(QStringLiteral("Unit3.pas"));
  QTabBar* Tabs = Window->Tabs();
  const QStringList Order{QStringLiteral("Unit1.pas"), QStringLiteral("Unit2.pas"), QStringLiteral("Unit3.pas")};
  const auto Texts = [&] {
    QStringList Result;
    for (int I = 0; I < Tabs->count(); ++I) Result << Tabs->tabText(I);
    return Result;
  };
  ASSERT_EQ(Texts(), Order);
  for (const int Clicked : {0, 1, 0, 2}) {
    QTest::mouseClick(Tabs, Qt::LeftButton, Qt::NoModifier, Tabs->tabRect(Clicked).center());
    Window->Refresh();  // as its timer does
    EXPECT_EQ(Texts(), Order) << "after a click on tab " << Clicked;
    EXPECT_EQ(Tabs->currentIndex(), Clicked);
    EXPECT_EQ(QFileInfo(Top()->FileName()).fileName(), Order[Clicked]);
  }
  // A unit closed leaves the others in their places; one opened goes last.
  QTest::mouseClick(Tabs, Qt::LeftButton, Qt::NoModifier, Tabs->tabRect(1).center());
  ASSERT_TRUE(Window->CloseCurrent());
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("Unit1.pas"), QStringLiteral("Unit3.pas")}));
  OpenUnit(QStringLiteral("Unit4.pas"));
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("Unit1.pas"), QStringLiteral("Unit3.pas"), QStringLiteral("Unit4.pas")}));
}

TEST_F(KyxHostEditorTest, TypingIsUndoneAWordAtATimeAndAPauseStartsAStep) {
  OpenUnit(QStringLiteral("Unit1.pas"));
  QTest::keyClicks(Control(), QStringLiteral("alpha beta, gamma"));
  ASSERT_EQ(Line(1), "alpha beta, gammaunit Unit1;\r");
  const auto Undo = [&] { QTest::keyClick(Control(), Qt::Key_Z, Qt::ControlModifier); };
  Undo();
  EXPECT_EQ(Line(1), "alpha beta, unit Unit1;\r");
  Undo();
  EXPECT_EQ(Line(1), "alpha unit Unit1;\r");
  Undo();
  EXPECT_EQ(Line(1), "unit Unit1;\r");
  // Redo brings the words back one at a time.
  QTest::keyClick(Control(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Line(1), "alpha unit Unit1;\r");
  // A pause inside a word ends its step; so does a move of the cursor.
  QTest::keyClick(Control(), Qt::Key_Home);
  QTest::keyClick(Control(), Qt::Key_End);
  QTest::keyClicks(Control(), QStringLiteral("ab"));
  QTest::qWait(1200);
  QTest::keyClicks(Control(), QStringLiteral("cd"));
  EXPECT_EQ(Line(1), "alpha unit Unit1;abcd\r");
  Undo();
  EXPECT_EQ(Line(1), "alpha unit Unit1;ab\r");
  Undo();
  EXPECT_EQ(Line(1), "alpha unit Unit1;\r");
  // A line break is a step of its own.
  QTest::keyClicks(Control(), QStringLiteral("x"));
  QTest::keyClick(Control(), Qt::Key_Return);
  QTest::keyClicks(Control(), QStringLiteral("y"));
  Undo();
  EXPECT_EQ(Line(2), "\r");
  Undo();
  EXPECT_EQ(Line(1), "alpha unit Unit1;x\r");
}

TEST_F(KyxHostEditorTest, ADoubleClickSelectsTheWordUnderTheMouse) {
  OpenUnit(QStringLiteral("Unit1.pas"), QByteArray("unit Unit1;\r\n\r\nuses Sys_Utils, Classes;\r\n"));
  const QFontMetrics Metrics(Control()->EditorFont());
  const QPoint Point = Control()->PointOf({8, 3});  // inside "Sys_Utils"
  QTest::mouseDClick(Control()->viewport(), Qt::LeftButton, Qt::NoModifier, Point);
  const auto View = Top()->TopView();
  EXPECT_EQ(View->Block()->Text(), QStringLiteral("Sys_Utils"));
  EXPECT_EQ(Cursor().Line, 3);
  EXPECT_EQ(Cursor().Col, 15);  // at the word's end
  // Typing replaces the word.
  QTest::keyClicks(Control(), QStringLiteral("SysUtils"));
  EXPECT_EQ(Line(3), "uses SysUtils, Classes;\r");
  // A double click on a blank selects nothing.
  QTest::mouseDClick(Control()->viewport(), Qt::LeftButton, Qt::NoModifier, Control()->PointOf({1, 2}));
  EXPECT_TRUE(View->Block()->Text().isEmpty());
}

TEST_F(KyxHostEditorTest, EnterInTheSearchBoxFindsAndAMatchOutOfSightIsCentred) {
  OpenUnit(QStringLiteral("Long.pas"), LongUnit(400));
  THostEditWindow* Edit = Host.Ui().EditWindow();
  const std::int32_t Rows = Top()->TopView()->VisibleRows();
  ASSERT_GT(Rows, 6);
  QTest::mouseClick(Edit->SearchBox(), Qt::LeftButton);
  Edit->SearchBox()->setFocus();
  QTest::keyClicks(Edit->SearchBox(), QStringLiteral("Line 0300"));
  QTest::keyClick(Edit->SearchBox(), Qt::Key_Return);
  EXPECT_EQ(Cursor().Line, 300);
  EXPECT_EQ(Top()->TopView()->Block()->Text(), QStringLiteral("Line 0300"));
  // The match stands in the middle of the view, not on its last line.
  const std::int32_t Top1 = Top()->TopView()->TopPos().Line;
  EXPECT_GE(300 - Top1, Rows / 3);
  EXPECT_LE(300 - Top1, 2 * Rows / 3);
  // Find Next once more: a match still in sight does not scroll the view.
  Edit->SearchBox()->setEditText(QStringLiteral("Line 030"));
  QTest::mouseClick(Edit->SearchButton(), Qt::LeftButton);
  EXPECT_EQ(Cursor().Line, 301);
  EXPECT_EQ(Top()->TopView()->TopPos().Line, Top1);
}

TEST_F(KyxHostEditorTest, AltGGoesToTheLineTyped) {
  OpenUnit(QStringLiteral("Long.pas"), LongUnit(400));
  AnswerPendingQuit();
  // The window's shortcuts act in the active window.
  Window->MainWindow()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window->MainWindow()));
  ASSERT_EQ(QApplication::focusWidget(), Control());
  const bool Asked = RunModal([&] { QTest::keyClick(Control(), Qt::Key_G, Qt::AltModifier); },
                              [&](QWidget* Dialog) {
                                EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Go to Line Number"));
                                auto* Edit = Dialog->findChild<QLineEdit*>();
                                ASSERT_NE(Edit, nullptr);
                                Edit->selectAll();
                                QTest::keyClicks(Edit, QStringLiteral("250"));
                                QTest::keyClick(Edit, Qt::Key_Return);
                              });
  EXPECT_TRUE(Asked);
  EXPECT_EQ(Cursor().Line, 250);
  EXPECT_EQ(Cursor().Col, 1);
  const std::int32_t Rows = Top()->TopView()->VisibleRows();
  const std::int32_t TopLine = Top()->TopView()->TopPos().Line;
  EXPECT_GE(250 - TopLine, Rows / 3);
  EXPECT_LE(250 - TopLine, 2 * Rows / 3);
  EXPECT_EQ(QApplication::focusWidget(), Control());
  // A line past the end goes to the last line; without a unit there is nothing to go to.
  EXPECT_TRUE(Window->GoToLine(9999));
  EXPECT_EQ(Cursor().Line, Top()->GetLinesInBuffer());
  ASSERT_TRUE(Window->CloseCurrent());
  EXPECT_FALSE(Window->GoToLine(1));
}

TEST_F(KyxHostEditorTest, TheOpenDialogsPascalFilterListsPpUnits) {
  const QString File = Dir.Write(QStringLiteral("FpcUnit.pp"), HostUnitText);
  AnswerPendingQuit();
  Window->MainWindow()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window->MainWindow()));
  const bool Asked = RunModal([&] { QTest::keyClick(Window->MainWindow(), Qt::Key_O, Qt::ControlModifier); }, [&](QWidget* Modal) {
    auto* Dialog = qobject_cast<QFileDialog*>(Modal);
    ASSERT_NE(Dialog, nullptr);
    ASSERT_FALSE(Dialog->nameFilters().isEmpty());
    EXPECT_TRUE(Dialog->nameFilters().front().contains(QStringLiteral("*.pp"))) << Dialog->nameFilters().front().toStdString();
    EXPECT_TRUE(Dialog->selectedNameFilter().contains(QStringLiteral("*.pp")));
    auto* Name = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(Name, nullptr);
    QTest::keyClicks(Name, File);
    QTest::keyClick(Name, Qt::Key_Return);
  });
  EXPECT_TRUE(Asked);
  ASSERT_TRUE(Top());
  EXPECT_EQ(Top()->FileName(), File);
}

TEST_F(KyxHostWindowTest, AToolWindowClosesWithItsTabAndTheViewMenuOpensIt) {
  OpenUnit(QStringLiteral("Unit1.pas"));
  const QString Desktop = Dir.File(QStringLiteral("config/kyx-host.dst"));
  Window->SetDesktopFileName(Desktop);
  const auto Services = Supports<INTAServices>(Host.Services());
  const auto Dockable = std::make_shared<TTestDockableForm>();
  Services->RegisterDockableForm(Dockable);
  const auto Cleanup = qScopeGuard([&] { Services->UnregisterDockableForm(Dockable); });
  const QString Id = QStringLiteral("KyxHostTestWindow");
  QMenu* View = static_cast<THostMainWindow*>(Window->MainWindow())->TopMenu(QStringLiteral("ViewsMenu"));
  auto* ToolWindows = View->findChild<QMenu*>(QStringLiteral("ViewToolWindowsMenu"));
  ASSERT_NE(ToolWindows, nullptr);
  // The View menu lists the registered window, not open: choosing it opens it as a tab.
  const auto Entry = [&]() -> QAction* {
    Q_EMIT ToolWindows->aboutToShow();
    for (QAction* Item : ToolWindows->actions())
      if (Item->objectName() == QStringLiteral("ViewToolWindow_") + Id) return Item;
    return nullptr;
  };
  ASSERT_NE(Entry(), nullptr);
  EXPECT_EQ(Entry()->text(), QStringLiteral("Test Tool Window"));
  EXPECT_FALSE(Entry()->isChecked());
  Entry()->trigger();
  THostDockForm* Form = Host.Ui().DockForm(Id);
  ASSERT_NE(Form, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FindIDEParent(Form, QStringLiteral("TTabDockHostForm")) != nullptr; }, 2000));
  auto* TabHost = qobject_cast<THostTabDockHost*>(FindIDEParent(Form, QStringLiteral("TTabDockHostForm")));
  ASSERT_NE(TabHost, nullptr);
  EXPECT_TRUE(Window->ToolWindowOpen(Id));
  EXPECT_TRUE(Entry()->isChecked());
  QWidget* Panel = Host.Ui().MainWindow()->EditorDockPanel();
  EXPECT_TRUE(Panel->isVisible());
  // The tab's close button closes it: the window is hidden, the panel gives the editor its width.
  QTabBar* Bar = TabHost->Tabs()->tabBar();
  const int Index = TabHost->Tabs()->indexOf(Form);
  QWidget* Close = Bar->tabButton(Index, QTabBar::RightSide);
  if (Close == nullptr) Close = Bar->tabButton(Index, QTabBar::LeftSide);
  ASSERT_NE(Close, nullptr) << "the tab has a close button";
  QTest::mouseClick(Close, Qt::LeftButton);
  EXPECT_FALSE(Window->ToolWindowOpen(Id));
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(TabHost->Tabs()->indexOf(Form), -1);
  EXPECT_FALSE(Panel->isVisible());
  EXPECT_FALSE(Entry()->isChecked());
  // The desktop keeps it closed.
  ASSERT_TRUE(Window->SaveDesktop());
  EXPECT_TRUE(Dir.Read(QStringLiteral("config/kyx-host.dst")).contains("Visible=0") ||
              Dir.Read(QStringLiteral("config/kyx-host.dst")).contains("Visible=False"))
      << Dir.Read(QStringLiteral("config/kyx-host.dst")).toStdString();
  ASSERT_TRUE(Window->LoadDesktop());
  QCoreApplication::processEvents();
  EXPECT_FALSE(Window->ToolWindowOpen(Id));
  // Opened again from the View menu, it is a tab again, the current one; a checked entry closes it.
  Entry()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return TabHost->Tabs()->indexOf(Host.Ui().DockForm(Id)) >= 0; }, 2000));
  EXPECT_EQ(TabHost->CurrentClient(), Host.Ui().DockForm(Id));
  EXPECT_TRUE(Panel->isVisible());
  ASSERT_TRUE(Window->SaveDesktop());
  EXPECT_TRUE(Dir.Read(QStringLiteral("config/kyx-host.dst")).contains("Visible=1") ||
              Dir.Read(QStringLiteral("config/kyx-host.dst")).contains("Visible=True"));
  Entry()->trigger();
  EXPECT_FALSE(Window->ToolWindowOpen(Id));
  EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(KyxHostWindowTest, ADockFormIsActivatedWhenItsTabBecomesTheCurrentOne) {
  const auto Services = Supports<INTAServices>(Host.Services());
  const auto First = std::make_shared<TTestDockableForm>();
  auto* FirstForm = qobject_cast<THostDockForm*>(Services->CreateDockableForm(First));
  ASSERT_NE(FirstForm, nullptr);
  FirstForm->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FindIDEParent(FirstForm, QStringLiteral("TTabDockHostForm")) != nullptr; }, 2000));
  auto* TabHost = qobject_cast<THostTabDockHost*>(FindIDEParent(FirstForm, QStringLiteral("TTabDockHostForm")));
  ASSERT_NE(TabHost, nullptr);
  // A second form in the same host (docked as the host program docks one).
  auto* SecondForm = new THostDockForm(nullptr, QStringLiteral("Second"), QStringLiteral("Second"));
  const auto Cleanup = qScopeGuard([&] { delete SecondForm; });
  TabHost->Dock(SecondForm);
  int Activations = 0;
  FirstForm->SetOnActivate([&](QObject* Sender) {
    EXPECT_EQ(Sender, FirstForm);
    ++Activations;
  });
  ASSERT_EQ(TabHost->CurrentClient(), FirstForm);
  QTabBar* Bar = TabHost->Tabs()->tabBar();
  QTest::mouseClick(Bar, Qt::LeftButton, Qt::NoModifier, Bar->tabRect(TabHost->Tabs()->indexOf(SecondForm)).center());
  EXPECT_EQ(Activations, 0);
  QTest::mouseClick(Bar, Qt::LeftButton, Qt::NoModifier, Bar->tabRect(TabHost->Tabs()->indexOf(FirstForm)).center());
  EXPECT_EQ(Activations, 1);
  // Brought forward while its tab is the current one, it is activated again.
  TabHost->ShowDockClient(FirstForm);
  EXPECT_EQ(Activations, 2);
  FirstForm->SetOnActivate(nullptr);
  Host.Ui().DestroyDockForm(QStringLiteral("KyxHostTestWindow"));
}

TEST(KyxHostDefaultAddinTest, TheDefaultAddinIsKyxBDS23BesideTheProgram) {
  EXPECT_EQ(TKyxHostWindow::DefaultAddinFileName(), QCoreApplication::applicationDirPath() + QStringLiteral("/Kyx_BDS23.so"));
}

}  // namespace
}  // namespace kyx::test
