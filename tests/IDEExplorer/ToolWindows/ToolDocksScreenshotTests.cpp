// Each tool window shown by its command with a fixture project and a unit with a form open in
// the stand-in IDE, docked as the IDE stand-in docks them (tabs beside the editor), and saved
// as a screenshot.
#include "IDEExplorer/ToolWindows/ToolDocksTestSupport.h"

#include "IDEExplorer/ModuleAnalyzer/ModuleAnalyzerTestSupport.h"
#include "IDEExplorer/SourceIndexer/SourceIndexerEngine.h"
#include "IDEExplorer/ToolWindows/Kyx.ModuleAnalyzer.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.SourceIndexer.IDE.h"
#include "Common/KvEngineDefs.h"
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/Windows/Registry.h"
#include "Platform/Windows/RegistryIniFile.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QThread>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;

class ToolDocksScreenshotTest : public ToolDocksTest {
 protected:
  // Keeps each file's path relative to From: "Sub/A.pas" under From is written as
  // "Project1/Sub/A.pas" when To is "Project1/". To is put in front as plain text, so it has to
  // end in a slash. A failed ASSERT leaves only this function; the calling test goes on.
  void CopyFixture(const QString& From, const QString& To) {
    QDirIterator Files(From, QDir::Files, QDirIterator::Subdirectories);
    while (Files.hasNext()) {
      const QString File = Files.next();
      QFile In(File);
      ASSERT_TRUE(In.open(QIODevice::ReadOnly)) << File.toStdString();
      WriteFile(To + QDir(From).relativeFilePath(File), In.readAll().toStdString());
    }
  }
};

TEST_F(ToolDocksScreenshotTest, EachWindowShownByItsCommandWithAFixtureProjectOpen) {
  {
    // The settings are written before Enter, so they are in place when the add-in makes its
    // frames. The block closes both registry objects first.
    TRegistryIniFile Ini(JarnexBaseRegistryKey(JarnexVersion));
    Ini.WriteString(TKyxModuleAnalyzerFrame::SettingsSection(), QStringLiteral("ShowStartMsg"), QStringLiteral("False"));
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("Software\\Embarcadero\\BDS\\23.0\\Library\\Win32"), true));
    Reg.WriteString(QStringLiteral("Search Path"), PathOf(QStringLiteral("rtl")));
  }
  CopyFixture(TestDataDir() + QStringLiteral("/moduleanalyzer/Project1"), QStringLiteral("Project1/"));
  // The executable lies beside the project file under the same name, where the analyzer context of
  // a Win32 project looks for its target.
  WriteFile(QStringLiteral("Project1/Project1.exe"),
            BuildTestExecutable({QStringLiteral("DESCRIPTION"), QStringLiteral("PACKAGEINFO")}, {1}).Bytes.toStdString());
  // These two come from another fixture folder but must lie in the project's, since the steps
  // below add and open them by that path.
  for (const char* Name : {"MainFrm.pas", "MainFrm.dfm"}) {
    QFile In(TestDataDir() + QStringLiteral("/eventinfo/") + QLatin1String(Name));
    ASSERT_TRUE(In.open(QIODevice::ReadOnly));
    WriteFile(QStringLiteral("Project1/") + QLatin1String(Name), In.readAll().toStdString());
  }
  Enter();
  QFile Dpr(PathOf(QStringLiteral("Project1/Project1.dpr")));
  ASSERT_TRUE(Dpr.open(QIODevice::ReadOnly));
  const QString ProjectFile = PathOf(QStringLiteral("Project1/Project1.dproj"));
  // The project is opened under its ".dproj" name with the text of its ".dpr".
  const auto Project = Host.OpenProject(ProjectFile, Dpr.readAll().toStdString());
  Host.AddProjectModule(Project, PathOf(QStringLiteral("Project1/MainFrm.pas")));
  ASSERT_TRUE(Supports<IOTAActionServices>(Host.Services())->OpenFile(PathOf(QStringLiteral("Project1/MainFrm.pas"))));
  Pump(10);

  // One host takes all the windows, so a later screenshot also shows the tabs of the windows
  // docked before it.
  THostTabDockHost* Tabs = Host.Ui().NewTabDockHost(QStringLiteral("TabDockHost"));
  Tabs->resize(960, 520);
  Tabs->show();
  const struct {
    const char* Command;
    const char* Identifier;
  } Cases[] = {
      {"KyxDepgrafAction", "KyxDepgrafAnalyzer"},
      {"KyxShowSourceIndexerAction", "KyxSourceIndexerView"},
      {"KyxModuleAnalyzerAction", "KyxModuleAnalyzerView"},
      {"KyxLiveDocAction", "KyxLiveDoc"},
      {"KyxMultiFileStringWizardAction", "KyxMultiFileWizardView"},
      {"KyxShowEventHandlersAction", "KyxEventHandlerView"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Command);
    const QString Identifier = QLatin1String(Case.Identifier);
    ASSERT_TRUE(RunCommand(QLatin1String(Case.Command)));
    THostDockForm* Form = DockForm(Identifier);
    ASSERT_NE(Form, nullptr);
    // A window that is already somewhere inside the host is not docked a second time.
    if (!Tabs->isAncestorOf(Form)) Tabs->Dock(Form);
    // The screenshot takes the whole host, so this window's tab has to be the one in front.
    Tabs->ShowDockClient(Form);
    Pump(5);
    if (Identifier == u"KyxSourceIndexerView") {
      // A search done: the project's folder indexed, then an identifier searched.
      TSourceIndexerFrame* Frame = TKyxSourceIndexerIDE::Window()->Frame();
      ASSERT_NE(Frame, nullptr);
      // The path must be set before Refresh, which starts the scan and returns while it is still
      // running.
      Frame->Engine().ScanOptions().SetSearchPath(PathOf(QStringLiteral("Project1")));
      Frame->Engine().Refresh();
      QDeadlineTimer Deadline(30000);
      // Events are processed while waiting; after 30 seconds the loop gives up and the ASSERT
      // below reports it.
      while (Frame->Engine().Refreshing() && !Deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
      }
      ASSERT_FALSE(Frame->Engine().Refreshing());
      // Searching before the scan has ended could miss the fixture's files.
      Frame->SearchIdentifer(QStringLiteral("TForm1"));
      Pump(5);
    }
    if (Identifier == u"KyxModuleAnalyzerView") {
      EXPECT_EQ(TKyxModuleAnalyzerIDE::Window()->Frame()->Engine().ProjectState(), psAnalyzed);
    }
    SaveScreenshot(Tabs, QStringLiteral("kyx-host-") + Identifier);
  }
  Leave();
  // Asked after Leave, because the notifiers of a running add-in count as leftovers too.
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << LeftoversText().toStdString();
}

}  // namespace
}  // namespace kyx::test
