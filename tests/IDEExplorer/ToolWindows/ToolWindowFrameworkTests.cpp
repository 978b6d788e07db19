// The tool window framework against the stand-in IDE: the seven windows' table, a registrar's
// window object from registration to its end, and the decoration subsystem that reaches the
// registrars by name (a name without a row doing nothing, as the null subsystem did).
#include "IDEExplorer/ToolWindows/KyxDecorationSubsystem.h"
#include "IDEExplorer/ToolWindows/StubToolWindows.h"

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/JarnexExpert.h"
#include "IDEExplorer/ToolWindows/KyxToolWindows.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "ToolsApi/OTAUtilsTestSupport.h"

#include <QCoreApplication>
#include <QSet>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;

using TExplorerStub = TStubRegistrar<0>;

// Registrars are called through static functions, so a window object they hold outlives the
// fixture. The tests compare GStubWindowsAlive with absolute counts such as 1 and 0, so a window
// object left by one test would break the next; that is why TearDown unregisters rows even when a
// test has already done so.
class ToolWindowFrameworkTest : public OTAUtilsTest {
 protected:
  void SetUp() override {
    OTAUtilsTest::SetUp();
    // The subsystems are reached through the free function AddinSubsystems() and not through the
    // fixture, so each test begins by putting them back to their defaults.
    ResetAddinSubsystems();
  }
  void TearDown() override {
    // Whatever a failed check left registered goes before the host.
    for (const TDockableFormRegistrar& Row : StubRegistrars()) Row.UnregisterDockableForm();
    // Rows set by SetTestDockableFormRegistrars are what KyxDecorationSubsystemStartUp picks up,
    // so they must not stay behind for a later test that expects the add-in's own rows.
    ClearTestDockableFormRegistrars();
    ResetAddinSubsystems();
    OTAUtilsTest::TearDown();
  }
  static void Pump() { QCoreApplication::processEvents(); }
  // What the host holds as registered at this moment, in order of registration; a window appears
  // here before it has a dock form.
  QStringList Identifiers() const { return Host.Ui().DockableFormIdentifiers(); }
  // The journal lines of dockable forms taken back, in order.
  QStringList Unregistered() const {
    QStringList Result;
    // The prefix is 18 characters long, trailing space included, so "Dock unregistered KyxLiveDoc"
    // yields "KyxLiveDoc". The two numbers must change together if the journal's wording does.
    for (const QString& Line : Host.Journal())
      if (Line.startsWith(QStringLiteral("Dock unregistered "))) Result << Line.mid(18);
    return Result;
  }
};

// A plain TEST without the fixture, since it only reads the tables and needs no host.
TEST(ToolWindowTable, TheWizardRegistersTheRegistrarsOfTheTableInItsOrder) {
  // An assertion that stops the test, because the loop uses one index for both tables.
  ASSERT_EQ(KyxDockableFormRegistrars.size(), KyxToolWindows.size());
  QSet<QString> Identifiers;
  for (std::size_t I = 0; I < KyxToolWindows.size(); ++I) {
    const TKyxToolWindow& Window = KyxToolWindows[I];
    SCOPED_TRACE(Window.Registrar.toString().toStdString());
    EXPECT_EQ(KyxDockableFormRegistrars[I], Window.Registrar);
    // Comparing addresses demands the table's own element, not an equal copy. It also shows that
    // registrar names are distinct: with two rows of one name the lookup could return only one of
    // them, and the other row's turn would fail.
    EXPECT_EQ(FindKyxToolWindow(Window.Registrar), &Window);
    Identifiers.insert(Window.Identifier.toString());
  }
  // The set drops duplicates, so it has as many entries as the table only when no identifier
  // occurs twice.
  EXPECT_EQ(Identifiers.size(), qsizetype(KyxToolWindows.size())) << "identifiers are distinct";
  EXPECT_EQ(FindKyxToolWindow(u"TKyxNoSuchWindow"), nullptr);
  EXPECT_EQ(FindKyxToolWindow(u"tkyxexplorer"), nullptr) << "registrars are class names, compared exactly";
}

// Takes one registrar through its whole life: no window object, registered without a form,
// registered again, shown, unregistered, and then called once more with nothing to act on.
TEST_F(ToolWindowFrameworkTest, ARegistrarMakesRegistersShowsAndFreesItsWindowObject) {
  ASSERT_EQ(TExplorerStub::Window(), nullptr);
  TExplorerStub::RegisterDockableForm();
  ASSERT_NE(TExplorerStub::Window(), nullptr);
  EXPECT_EQ(GStubWindowsAlive, 1);
  EXPECT_EQ(Identifiers(), QStringList{QStringLiteral("KyxQuillion")});
  // Registered before any frame exists.
  EXPECT_EQ(Host.Ui().DockForm(QStringLiteral("KyxQuillion")), nullptr);
  // A second registration keeps the first (the host would record a second one).
  TExplorerStub::RegisterDockableForm();
  EXPECT_EQ(GStubWindowsAlive, 1);
  EXPECT_EQ(Identifiers(), QStringList{QStringLiteral("KyxQuillion")});

  TExplorerStub::ShowDockableForm();
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxQuillion"));
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kyx      "));
  EXPECT_EQ(TExplorerStub::Window()->Form(), Form);
  // The handlers are checked only after the event loop has run, since showing the form does not by
  // itself promise that the frame's set-up is done.
  Pump();
  EXPECT_TRUE(Form->OnShow()) << "the frame's set-up hooked the dock form";

  TExplorerStub::UnregisterDockableForm();
  EXPECT_EQ(TExplorerStub::Window(), nullptr);
  EXPECT_EQ(GStubWindowsAlive, 0);
  EXPECT_TRUE(Identifiers().isEmpty());
  EXPECT_EQ(Host.Ui().DockForm(QStringLiteral("KyxQuillion")), nullptr) << "the dock form went with the registration";
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
  // Without a window object, showing and unregistering do nothing.
  const auto Made = Host.Counter(QStringLiteral("dock forms made"));
  // The counter already includes the form made earlier in this test, so it is compared with the
  // value taken just before and not with zero.
  TExplorerStub::ShowDockableForm();
  TExplorerStub::UnregisterDockableForm();
  EXPECT_EQ(Host.Counter(QStringLiteral("dock forms made")), Made);
}

// With the INTAServices service switched off, registration throws after the window object exists.
// The registrar must then hold nothing, so that the same call succeeds once the service is back.
TEST_F(ToolWindowFrameworkTest, AFailedRegistrationFreesTheMadeWindowObject) {
  Host.SetServiceEnabled(INTAServices::IID, false);
  EXPECT_THROW(TExplorerStub::RegisterDockableForm(), EIntfCastError);
  EXPECT_EQ(TExplorerStub::Window(), nullptr);
  EXPECT_EQ(GStubWindowsAlive, 0);
  // The object's theming registration went with it.
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
  Host.SetServiceEnabled(INTAServices::IID, true);
  TExplorerStub::RegisterDockableForm();
  EXPECT_EQ(Identifiers(), QStringList{QStringLiteral("KyxQuillion")});
}

TEST_F(ToolWindowFrameworkTest, WithTheIDEClosedFirstUnregisteringOnlyFreesTheWindowObject) {
  TExplorerStub::RegisterDockableForm();
  TExplorerStub::ShowDockableForm();
  Pump();
  // The closing IDE destroys the dock forms and lets go of the registrations.
  Host.ShutDown();
  // The window object belongs to the registrar, so it survives the host's shut-down; only its
  // pointer to the destroyed form is cleared. Unregistering afterwards must free the object
  // without relying on the host.
  ASSERT_NE(TExplorerStub::Window(), nullptr);
  EXPECT_EQ(TExplorerStub::Window()->Form(), nullptr);
  TExplorerStub::UnregisterDockableForm();
  EXPECT_EQ(TExplorerStub::Window(), nullptr);
  EXPECT_EQ(GStubWindowsAlive, 0);
  // The host notes misuse as failures, so an empty list shows that the late unregistering made no
  // bad call to a host already closed.
  EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ToolWindowFrameworkTest, ARegistrarNameWithoutARowIsRecordedAndDoesNothing) {
  // The subsystem gets a single row, so each operation below can be tried with one name that has a
  // row and one that has none.
  TKyxDecorationSubsystem Subsystem({DockableFormRegistrar<TExplorerStub>(u"TKyxExplorer")});
  ASSERT_NE(Subsystem.FindRegistrar(QStringLiteral("TKyxExplorer")), nullptr);
  EXPECT_EQ(Subsystem.FindRegistrar(QStringLiteral("TKyxLiveDocIDE")), nullptr);
  for (const char* Name : {"TKyxExplorer", "TKyxLiveDocIDE"}) Subsystem.RegisterDockableForm(QLatin1String(Name));
  EXPECT_EQ(Identifiers(), QStringList{QStringLiteral("KyxQuillion")});
  // Only names that were really registered are listed; the name without a row shows up in Calls()
  // instead.
  EXPECT_EQ(Subsystem.Registered(), QStringList{QStringLiteral("TKyxExplorer")});
  for (const char* Name : {"TKyxExplorer", "TKyxLiveDocIDE"}) Subsystem.ShowDockableForm(QLatin1String(Name));
  EXPECT_NE(Host.Ui().DockForm(QStringLiteral("KyxQuillion")), nullptr);
  EXPECT_EQ(Host.Ui().DockForm(QStringLiteral("KyxLiveDoc")), nullptr);
  for (const char* Name : {"TKyxExplorer", "TKyxLiveDocIDE"}) Subsystem.UnregisterDockableForm(QLatin1String(Name));
  EXPECT_TRUE(Identifiers().isEmpty());
  EXPECT_TRUE(Subsystem.Registered().isEmpty());
  EXPECT_EQ(GStubWindowsAlive, 0);
  // Only the calls without a row were recorded; the other operations still answer as the null.
  Subsystem.CheckEditorWindow(nullptr);
  Subsystem.FocusMemberSearch();
  EXPECT_EQ(Subsystem.Calls(), (QStringList{QStringLiteral("RegisterDockableForm TKyxLiveDocIDE"),
                                            QStringLiteral("ShowDockableForm TKyxLiveDocIDE"),
                                            QStringLiteral("UnregisterDockableForm TKyxLiveDocIDE"),
                                            QStringLiteral("CheckEditorWindow"), QStringLiteral("FocusMemberSearch")}));
  // Compared with a fresh null subsystem instead of a literal, so the check holds whatever path
  // the null one answers.
  EXPECT_EQ(Subsystem.SourceIndexerRegistryPath(), TNullDecorationSubsystem().SourceIndexerRegistryPath());
}

TEST_F(ToolWindowFrameworkTest, UnregisteringAllTakesTheWindowsBackNewestFirst) {
  TKyxDecorationSubsystem Subsystem(StubRegistrars());
  for (const char* Name : {"TKyxExplorer", "TKyxEventInfoIDE", "TKyxSourceIndexerIDE"})
    Subsystem.RegisterDockableForm(QLatin1String(Name));
  EXPECT_EQ(Identifiers(), (QStringList{QStringLiteral("KyxQuillion"), QStringLiteral("KyxEventHandlerView"),
                                        QStringLiteral("KyxSourceIndexerView")}));
  // Only the middle window is shown, so the sweep has to deal with registrations both with and
  // without a dock form.
  Subsystem.ShowDockableForm(QStringLiteral("TKyxEventInfoIDE"));
  Pump();
  Subsystem.UnregisterAllDockableForms();
  EXPECT_EQ(Unregistered(), (QStringList{QStringLiteral("KyxSourceIndexerView"), QStringLiteral("KyxEventHandlerView"),
                                         QStringLiteral("KyxQuillion")}));
  EXPECT_TRUE(Subsystem.Registered().isEmpty());
  EXPECT_EQ(StubWindowsHeld(), 0);
  EXPECT_EQ(GStubWindowsAlive, 0);
  // Every name used here has a row, so nothing was recorded as a call without one.
  EXPECT_TRUE(Subsystem.Calls().isEmpty());
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

// The add-in's rows and the stubs alike: each row names a window of the table, in the table's
// order, and its window registers the table's identifier and shows the table's caption.
TEST_F(ToolWindowFrameworkTest, EveryRegistrarRowAnswersTheIdentifierAndCaptionOfItsTableRow) {
  // Equal sizes together with the strictly rising order checked below mean that each window of the
  // table has exactly one row: as many rows as windows, none repeated, leaves none out.
  ASSERT_EQ(StubRegistrars().size(), KyxToolWindows.size());
  const struct {
    const char* Name;
    std::vector<TDockableFormRegistrar> Rows;
  // The add-in's own windows need the running add-in (trackers, data modules): their rows are
  // checked the same way with the add-in started (ToolDocksAddinTest).
  } Sets[] = {{"the stub registrars", StubRegistrars()}};
  for (const auto& Set : Sets) {
    SCOPED_TRACE(Set.Name);
    TKyxDecorationSubsystem Subsystem(Set.Rows);
    const TKyxToolWindow* Previous = nullptr;
    for (const TDockableFormRegistrar& Row : Set.Rows) {
      SCOPED_TRACE(Row.Name.toString().toStdString());
      const TKyxToolWindow* Window = FindKyxToolWindow(Row.Name);
      ASSERT_NE(Window, nullptr) << "a row of no window of the table";
      // Both pointers point into the one table, so comparing them compares positions. Strictly
      // less also rejects the same window twice in a row.
      EXPECT_TRUE(Previous == nullptr || Previous < Window) << "rows follow the table's order";
      Previous = Window;
      Subsystem.RegisterDockableForm(Row.Name.toString());
      // Stops the test here because last() must not be called on an empty list.
      ASSERT_FALSE(Identifiers().isEmpty());
      // Earlier windows of the set stay registered until the loop ends, so the newest one is the
      // last identifier.
      EXPECT_EQ(Identifiers().last(), Window->Identifier.toString());
      Subsystem.ShowDockableForm(Row.Name.toString());
      const THostDockForm* Form = Host.Ui().DockForm(Window->Identifier.toString());
      ASSERT_NE(Form, nullptr);
      EXPECT_EQ(Form->windowTitle(), Window->Caption.toString());
    }
    Pump();
    Subsystem.UnregisterAllDockableForms();
    EXPECT_TRUE(Identifiers().isEmpty());
    EXPECT_TRUE(Subsystem.Calls().isEmpty());
  }
}

TEST_F(ToolWindowFrameworkTest, TheStartUpInstallsTheSubsystemAndTheShutDownOrAResetPutsTheNullBack) {
  // Must come before the start-up, which chooses the subsystem's rows when it runs.
  SetTestDockableFormRegistrars(StubRegistrars());
  KyxDecorationSubsystemStartUp();
  auto* Installed = dynamic_cast<TKyxDecorationSubsystem*>(AddinSubsystems().Decorations());
  ASSERT_NE(Installed, nullptr);
  EXPECT_NE(Installed->FindRegistrar(QStringLiteral("TKyxMultiFileWizardIDE")), nullptr);
  AddinSubsystems().Decorations()->RegisterDockableForm(QStringLiteral("TKyxExplorer"));
  AddinSubsystems().Decorations()->RegisterDockableForm(QStringLiteral("TKyxLiveDocIDE"));
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxLiveDocIDE"));
  Pump();
  // A window left registered is taken back by the shut-down.
  KyxDecorationSubsystemShutDown();
  // TKyxLiveDocIDE was registered second, so it is taken back first: the shut-down follows the
  // same newest-first order as UnregisterAllDockableForms.
  EXPECT_EQ(Unregistered(), (QStringList{QStringLiteral("KyxLiveDoc"), QStringLiteral("KyxQuillion")}));
  EXPECT_EQ(GStubWindowsAlive, 0);
  EXPECT_EQ(dynamic_cast<TKyxDecorationSubsystem*>(AddinSubsystems().Decorations()), nullptr);
  EXPECT_NE(dynamic_cast<TNullDecorationSubsystem*>(AddinSubsystems().Decorations()), nullptr);
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();

  // Without the test's rows the start-up gives the subsystem the add-in's own.
  ClearTestDockableFormRegistrars();
  KyxDecorationSubsystemStartUp();
  // Fetched again because the earlier pointer belongs to the subsystem that the shut-down
  // replaced.
  Installed = dynamic_cast<TKyxDecorationSubsystem*>(AddinSubsystems().Decorations());
  ASSERT_NE(Installed, nullptr);
  for (const TKyxToolWindow& Window : KyxToolWindows) {
    bool HasRow = false;
    // True once any of the add-in's rows carries this window's name. The check below then works
    // both ways: a window with a row must be found, and one without a row must not be.
    for (const TDockableFormRegistrar& Row : KyxToolWindowRegistrars()) HasRow = HasRow || Row.Name == Window.Registrar;
    EXPECT_EQ(Installed->FindRegistrar(Window.Registrar.toString()) != nullptr, HasRow);
  }
  ResetAddinSubsystems();
  EXPECT_EQ(dynamic_cast<TKyxDecorationSubsystem*>(AddinSubsystems().Decorations()), nullptr);
  EXPECT_NE(dynamic_cast<TNullDecorationSubsystem*>(AddinSubsystems().Decorations()), nullptr);
  // Here the null subsystem is already back through the reset, so this runs the shut-down with no
  // installed subsystem to take down.
  KyxDecorationSubsystemShutDown();
}

}  // namespace
}  // namespace kyx::test
