// The add-in in the stand-in IDE with its own tool window registrars: a fixture that starts it,
// a folder of unit files on disk, and helpers to show a window by its command.
#pragma once

#include "Kyx_BDS.h"
#include "KyxLibrary.h"

#include "PlatformToolsAPI/HostTestSupport.h"

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/ToolWindows/KyxDecorationSubsystem.h"
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/Windows/Registry.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace kyx::test {

class ToolDocksTest : public THostTest {
 protected:
  void SetUp() override {
    THostTest::SetUp();
    for (const TRegRootKey Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      TRegistry Reg;
      Reg.SetRootKey(Root);
      Reg.DeleteKey(QStringLiteral("\\Software"));
    }
    ResetAddinSubsystems();
    ClearTestDockableFormRegistrars();
    ASSERT_TRUE(Dir.isValid());
  }
  void TearDown() override {
    if (Terminate) Terminate();
    FinalizeWizard();
    ResetAddinSubsystems();
    THostTest::TearDown();
  }
  void Enter() { ASSERT_TRUE(KyxInitWizard(Host.Services(), Terminate, ideBDS23)); }
  void Leave() {
    if (Terminate) Terminate();
    Terminate = nullptr;
  }
  static void Pump(int Times = 3) {
    for (int I = 0; I < Times; ++I) QCoreApplication::processEvents();
  }
  // Writes Text into the file Name of the test's folder; answers the file's full name.
  QString WriteFile(const QString& Name, const std::string& Text) {
    const QString FileName = QDir(Dir.path()).filePath(Name);
    QDir().mkpath(QFileInfo(FileName).path());
    QFile File(FileName);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Text.data(), qint64(Text.size()));
    return FileName;
  }
  QString PathOf(const QString& Name) const { return QDir(Dir.path()).filePath(Name); }
  // Runs the IDE action of the add-in named Name; False when there is none.
  bool RunCommand(const QString& Name) {
    QAction* Action = Host.Ui().FindAction(Name);
    if (Action == nullptr) return false;
    Action->trigger();
    Pump();
    return true;
  }
  ota::host::THostDockForm* DockForm(const QString& Identifier) const { return Host.Ui().DockForm(Identifier); }
  QString LeftoversText() const { return Host.Leftovers().join(QLatin1Char('\n')); }

  QTemporaryDir Dir;
  ota::TWizardTerminateProc Terminate = nullptr;
};

}  // namespace kyx::test
