// Every whole-file writer against a full file system: kyx-host's Save, the registry store,
// Qvt_UDA's report, KyxStrScan's output and a settings file. Each keeps the old file whole,
// says which file it could not save and why, and a console program ends with its failure
// code. The disk is a full 64 KiB tmpfs when the tests run as the super-user (as CI does),
// else the shared writer's faults are injected; the writes go through the shared writer.
#include "KyxHostWindow.h"

#include "Platform/Rtl/IniFiles.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "Platform/Windows/Registry.h"
#include "support/FullDisk.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"

#include <QDir>
#include <QMainWindow>
#include <QTest>

#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;
using kyx::kyxhost::TKyxHostWindow;

const QByteArray OldUnit = QByteArray("unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n") + QByteArray(2000, ' ') + "\r\nend.\r\n";

struct TWriterRun {
  QString Message;     // what the user is told
  int ExitCode = -1;   // of a console program; -1 for the others
};

struct TWriterCase {
  const char* Writer;
  QString File;        // on the full disk
  QByteArray Old;      // what it holds before
  std::function<TWriterRun()> Run;
  int FailureCode;     // a console program's failure exit code; -1 for the others
  QString Prefix;      // before the message ("Error: " of Qvt_UDA)
};

TEST(FullDiskWritersTest, EveryWriterKeepsTheOldFileAndTellsTheFileAndTheReason) {
  TFullDisk Disk;
  SCOPED_TRACE(Disk.Kind().toStdString());
  TempDir Home;  // the programs' registry and folders, off the full disk

  // kyx-host with a modified unit of the full disk open.
  TToolsAPIHost Host;
  auto Window = std::make_unique<TKyxHostWindow>(Host, /*Interactive=*/false);
  Window->MainWindow()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window->MainWindow()));
  const QString Unit = Disk.Write(QStringLiteral("Unit1.pas"), OldUnit);
  ASSERT_TRUE(Window->OpenFile(Unit)) << Window->LastError().toStdString();
  QTest::keyClicks(Host.Ui().EditWindow()->EditControl(), QStringLiteral("abc"));

  // The registry stand-in's file, with a key written while there was room.
  const QString RegistryFile = Disk.Write(QStringLiteral("registry.kvreg"), QByteArray());
  QFile::remove(RegistryFile);
  {
    TRegistry Registry(CreateRegistryStore(RegistryFile));
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Kyx"), true));
    Registry.WriteString(QStringLiteral("Kept"), QStringLiteral("yes"));
  }
  const QByteArray OldRegistry = Disk.Read(QStringLiteral("registry.kvreg"));
  ASSERT_FALSE(OldRegistry.isEmpty());

  // The string scanner's settings, and a unit to scan.
  {
    TRegistry Registry(CreateRegistryStore(Home.File(QStringLiteral("config/registry.kvreg"))));
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Torvel Software\\Kyx\\15.0\\ResStrWizard"), true));
    Registry.WriteString(QStringLiteral("MinStringLength"), QStringLiteral("2"));
  }
  Home.Write(QStringLiteral("Scanned.pas"), "begin\r\n  X('one');\r\nend.\r\n");

  const QString Full = QStringLiteral("Cannot save %1: No space left on device");
  const std::vector<TWriterCase> Cases = {
      {"kyx-host's Save", Unit, OldUnit,
       [&] {
         EXPECT_FALSE(Window->SaveCurrent());
         const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
         EXPECT_TRUE(Buffer && Buffer->IsModified()) << "the unit shows as saved";
         return TWriterRun{Window->LastError()};
       },
       -1, QString()},
      {"the registry store", RegistryFile, OldRegistry,
       [&] {
         TRegistry Registry(CreateRegistryStore(RegistryFile));
         EXPECT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Kyx"), false));
         try {
           Registry.WriteString(QStringLiteral("New"), QStringLiteral("value"));
         } catch (const Exception& E) {
           EXPECT_EQ(Registry.ReadString(QStringLiteral("Kept")), QStringLiteral("yes"));
           return TWriterRun{E.Message()};
         }
         return TWriterRun{};
       },
       -1, QString()},
      {"Qvt_UDA's report", Disk.Write(QStringLiteral("uses.txt"), "old report\r\n"), "old report\r\n",
       [&] {
         const TProgramOutput Out = RunProgramIn(
             Home, QStringLiteral(KYX_QVT_UDA_EXE),
             {QStringLiteral(KYX_SAMPLES_DIR "/deps/SampleApp.kvdep"), QStringLiteral("-uses"), Disk.File(QStringLiteral("uses.txt"))});
         return TWriterRun{Out.Lines.mid(2).join(u'\n'), Out.ExitCode};
       },
       2, QStringLiteral("Error: ")},
      {"KyxStrScan's output", Disk.Write(QStringLiteral("strings.txt"), "old output\r\n"), "old output\r\n",
       [&] {
         const TProgramOutput Out =
             RunProgramIn(Home, QStringLiteral(KYX_STRSCAN_EXE),
                          {QStringLiteral("Scanned.pas"), QStringLiteral("-output") + Disk.File(QStringLiteral("strings.txt"))});
         return TWriterRun{Out.Lines.mid(3).join(u'\n'), Out.ExitCode};
       },
       255, QString()},
      {"a settings file", Disk.Write(QStringLiteral("SharedSettings.ini"), "; mine\r\n[Map]\r\nA=1\r\n"),
       "; mine\r\n[Map]\r\nA=1\r\n",
       [&] {
         TMemIniFile Ini(Disk.File(QStringLiteral("SharedSettings.ini")));
         Ini.WriteString(QStringLiteral("Map"), QStringLiteral("B"), QStringLiteral("2"));
         try {
           Ini.UpdateFile();
         } catch (const Exception& E) {
           return TWriterRun{E.Message()};
         }
         return TWriterRun{};
       },
       -1, QString()},
  };
  Disk.Fill();
  for (const TWriterCase& Case : Cases) {
    SCOPED_TRACE(Case.Writer);
    const TWriterRun Run = Case.Run();
    EXPECT_EQ(Run.Message, Case.Prefix + Full.arg(Case.File));
    if (Case.FailureCode >= 0) {
      EXPECT_EQ(Run.ExitCode, Case.FailureCode);
    }
    EXPECT_EQ(Disk.Read(QFileInfo(Case.File).fileName()), Case.Old) << "the old file is not whole";
    // Nothing is left beside the files.
    QStringList Left = QDir(Disk.Path()).entryList(QDir::Files | QDir::Hidden);
    Left.removeAll(QStringLiteral("filler"));
    Left.removeAll(QStringLiteral("registry.kvreg.lock"));
    Left.sort();
    EXPECT_EQ(Left, (QStringList{QStringLiteral("SharedSettings.ini"), QStringLiteral("Unit1.pas"), QStringLiteral("registry.kvreg"),
                                 QStringLiteral("strings.txt"), QStringLiteral("uses.txt")}));
  }
  Window.reset();
  Host.ShutDown();
}

// A save that fails for another reason tells it too, not only "Cannot save <file>.".
TEST(KyxHostSaveMessageTest, AFailedSaveTellsTheSystemsReason) {
  TempDir Dir;
  TToolsAPIHost Host;
  {
    TKyxHostWindow Window(Host, /*Interactive=*/false);
    Window.MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.MainWindow()));
    ASSERT_TRUE(Window.OpenFile(Dir.Write(QStringLiteral("Unit1.pas"), OldUnit)));
    QTest::keyClicks(Host.Ui().EditWindow()->EditControl(), QStringLiteral("abc"));
    const QString Missing = Dir.Path() + QStringLiteral("/no-folder/Unit1.pas");
    EXPECT_FALSE(Window.SaveCurrentAs(Missing));
    EXPECT_EQ(Window.LastError(), QStringLiteral("Cannot save %1: No such file or directory").arg(Missing));
    if (::geteuid() != 0) {
      const QString Unit = Dir.File(QStringLiteral("Unit1.pas"));
      ASSERT_TRUE(QFile::setPermissions(Unit, QFileDevice::ReadOwner));
      EXPECT_FALSE(Window.SaveCurrent());
      EXPECT_EQ(Window.LastError(), QStringLiteral("Cannot save %1: Permission denied").arg(Unit));
    }
    EXPECT_EQ(Dir.Read(QStringLiteral("Unit1.pas")), OldUnit);
    Window.AskSave = [](const QString&) { return TKyxHostWindow::TSaveAnswer::Discard; };
  }
  Host.ShutDown();
}

}  // namespace
}  // namespace kyx::test
