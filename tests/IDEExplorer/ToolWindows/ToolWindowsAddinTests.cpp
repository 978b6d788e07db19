// The seven tool windows with the whole add-in in the stand-in IDE: its start-up registers them
// through the decoration subsystem in the wizard's order, each shows its dock form with the
// table's caption, and the terminate callback, a failed start-up and a closing IDE leave no
// registration and no window object behind. Stub registrars stand in for the windows.
#include "IDEExplorer/ToolWindows/StubToolWindows.h"

#include "Kyx_BDS.h"
#include "KyxLibrary.h"

#include "PlatformToolsAPI/HostTestSupport.h"

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/JarnexExpert.h"
#include "IDEExplorer/DelphiIDE/KyxStartupSteps.h"
#include "IDEExplorer/ToolWindows/KyxDecorationSubsystem.h"
#include "IDEExplorer/ToolWindows/KyxToolWindows.h"
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/Windows/Registry.h"
#include "support/gui/GuiTestSupport.h"

#include <QCoreApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace kyx::test {
namespace {

class ToolWindowsAddinTest : public THostTest {
 protected:
  void SetUp() override {
    THostTest::SetUp();
    for (const TRegRootKey Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      TRegistry Reg;
      Reg.SetRootKey(Root);
      Reg.DeleteKey(QStringLiteral("\\Software"));
    }
    ClearFailingStartupStep();
    ResetAddinSubsystems();
    SetTestDockableFormRegistrars(StubRegistrars());
  }
  void TearDown() override {
    if (Terminate) Terminate();
    FinalizeWizard();
    ClearFailingStartupStep();
    ClearTestDockableFormRegistrars();
    ResetAddinSubsystems();
    THostTest::TearDown();
  }

  bool Enter() { return KyxInitWizard(Host.Services(), Terminate, ideBDS23); }
  static void Pump() { QCoreApplication::processEvents(); }
  QStringList Unregistered() const {
    QStringList Result;
    for (const QString& Line : Host.Journal())
      if (Line.startsWith(QStringLiteral("Dock unregistered "))) Result << Line.mid(18);
    return Result;
  }

  ota::TWizardTerminateProc Terminate = nullptr;
};

TEST_F(ToolWindowsAddinTest, TheStartUpRegistersTheSevenInOrderEachShowsItsCaptionAndTheEndTakesThemBack) {
  ASSERT_TRUE(Enter());
  EXPECT_EQ(Host.Ui().DockableFormIdentifiers(), ToolWindowIdentifiers());
  EXPECT_EQ(GStubWindowsAlive, 7);
  // No dock form before a window is shown.
  for (const TKyxToolWindow& Window : KyxToolWindows)
    EXPECT_EQ(Host.Ui().DockForm(Window.Identifier.toString()), nullptr);

  ota::host::THostTabDockHost* Tabs = Host.Ui().NewTabDockHost(QStringLiteral("TabDockHost"));
  for (const TKyxToolWindow& Window : KyxToolWindows) {
    SCOPED_TRACE(Window.Registrar.toString().toStdString());
    AddinSubsystems().Decorations()->ShowDockableForm(Window.Registrar.toString());
    ota::host::THostDockForm* Form = Host.Ui().DockForm(Window.Identifier.toString());
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->windowTitle(), Window.Caption.toString());
    ASSERT_NE(Form->Frame(), nullptr);
    Tabs->Dock(Form);
  }
  Pump();
  EXPECT_EQ(Host.Counter(QStringLiteral("dock forms made")), 7);
  // Showing a window again brings its tab forward instead of making another form.
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxLiveDocIDE"));
  EXPECT_EQ(Tabs->CurrentClient(), Host.Ui().DockForm(QStringLiteral("KyxLiveDoc")));
  EXPECT_EQ(Host.Counter(QStringLiteral("dock forms made")), 7);
  Tabs->resize(1000, 260);
  Tabs->show();
  SaveScreenshot(Tabs, QStringLiteral("kyx-tool-windows-tabs"));

  Terminate();
  Terminate = nullptr;
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(Host.Ui().DockableFormIdentifiers().isEmpty());
  QStringList NewestFirst = ToolWindowIdentifiers();
  std::reverse(NewestFirst.begin(), NewestFirst.end());
  EXPECT_EQ(Unregistered(), NewestFirst);
  EXPECT_EQ(StubWindowsHeld(), 0);
  EXPECT_EQ(GStubWindowsAlive, 0);
  EXPECT_EQ(Tabs->Tabs()->count(), 0) << "the dock forms went with their registrations";
  // Nothing of the windows runs later.
  Pump();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ToolWindowsAddinTest, AStartUpFailingAfterTheRegistrationsTakesTheWindowsBackNewestFirst) {
  // The wizard's step after the seven registrations.
  SetFailingStartupStep(QLatin1String(ExpertStartupSequence), 7);
  EXPECT_FALSE(Enter());
  EXPECT_FALSE(KyxLibraryStarted());
  QStringList NewestFirst = ToolWindowIdentifiers();
  std::reverse(NewestFirst.begin(), NewestFirst.end());
  EXPECT_EQ(Unregistered(), NewestFirst);
  EXPECT_EQ(StubWindowsHeld(), 0);
  EXPECT_EQ(GStubWindowsAlive, 0);
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ToolWindowsAddinTest, AfterTheIDEClosedTheWindowObjectsAreFreedWithoutCallsIntoIt) {
  ASSERT_TRUE(Enter());
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxExplorer"));
  Pump();
  Host.ShutDown();
  EXPECT_EQ(GStubWindowsAlive, 0);
  Terminate();
  Terminate = nullptr;
  EXPECT_EQ(StubWindowsHeld(), 0);
  EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join(QLatin1Char('\n')).toStdString();
}

// With the add-in's own registrars, a window whose registrar has not come yet is only recorded,
// as the null subsystem did.
TEST_F(ToolWindowsAddinTest, AWindowWithoutItsRegistrarIsRecordedAndRegistersNothing) {
  ClearTestDockableFormRegistrars();
  ASSERT_TRUE(Enter());
  auto* Subsystem = dynamic_cast<TKyxDecorationSubsystem*>(AddinSubsystems().Decorations());
  ASSERT_NE(Subsystem, nullptr);
  QStringList Registered;
  QStringList Recorded;
  for (const TKyxToolWindow& Window : KyxToolWindows) {
    if (Subsystem->FindRegistrar(Window.Registrar.toString()) != nullptr) Registered << Window.Identifier.toString();
    else Recorded << QStringLiteral("RegisterDockableForm ") + Window.Registrar.toString();
  }
  EXPECT_EQ(Host.Ui().DockableFormIdentifiers(), Registered);
  QStringList Calls = Subsystem->Calls();
  Calls.erase(std::remove_if(Calls.begin(), Calls.end(),
                             [](const QString& Call) { return !Call.startsWith(QStringLiteral("RegisterDockableForm ")); }),
              Calls.end());
  EXPECT_EQ(Calls, Recorded);
  Terminate();
  Terminate = nullptr;
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace kyx::test
