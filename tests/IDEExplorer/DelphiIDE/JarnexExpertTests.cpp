// The add-in's wizard on the stand-in host: its start-up steps in order with their trace lines,
// the splash-screen and About-box entries, the debugger's ignored exception classes, the
// rollback of a failed start-up step, and its life in the host's wizard list.
#include "TopModuleTrackerTestSupport.h"

#include "Common/JarnexLog.h"
#include "Common/Kyx.DelphiVersions.h"
#include "Controls/Kyx.Base.Form.h"
#include "Controls/Kyx.Base.Frame.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/DelphiIDE/JarnexDM.h"
#include "IDEExplorer/DelphiIDE/JarnexExpert.h"
#include "IDEExplorer/DelphiIDE/KyxBDSExperts.h"
#include "IDEExplorer/DelphiIDE/KyxIDEServices.h"
#include "IDEExplorer/DelphiIDE/KyxStartupSteps.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/Host/HostIDEServices.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/IDEServices.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/DelphiIDESearchPaths.h"
#include "ToolsApi/UsageLogger.h"
#include "World/DebugLog.h"
#include "World/VersRes.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <memory>

namespace kyx::test {
namespace jarnexexpert {

// Puts the add-in's wizard object through creation, failure and destruction, and checks what it
// leaves in the host, in global pointers and in the registry. The fixture collects log lines in
// Trace, and null subsystems record the calls made to them, so a test can check order as well as
// outcome. Baseline is a snapshot of the host's registrations taken once the fixture's own are in
// place; clean-up is proved by comparing Host.Leftovers() with it. The globals are cleared by the
// wizard's destruction, so a test must drop its last reference before it checks them.
const QString KQualityInsight = QStringLiteral("Software\\Embarcadero\\BDS\\23.0\\Quality Insight");
const QString KIgnoreValue = QStringLiteral("Ignore Exception Classes");

// The value "Ignore Exception Classes" under Key: nullopt-like "<none>" when missing.
QString IgnoredClasses(const QString& Key = KQualityInsight) {
  TRegistry Reg;
  // A key that cannot be opened and a value that is missing give the same answer. A value that
  // exists but is empty comes back as an empty string, so the two cases stay distinct for the
  // table in VerifyIgnoredExceptions.
  if (!Reg.OpenKeyReadOnly(Key) || !Reg.ValueExists(KIgnoreValue)) return QStringLiteral("<none>");
  return Reg.ReadString(KIgnoreValue);
}

// Sets the value (or removes it for "<none>").
void SetIgnoredClasses(const QString& Text, const QString& Key = KQualityInsight) {
  TRegistry Reg;
  Reg.OpenKey(Key, true);
  if (Text == QStringLiteral("<none>"))
    Reg.DeleteValue(KIgnoreValue);
  else
    Reg.WriteString(KIgnoreValue, Text);
}

// Fixture that owns one wizard and records what it does. SetUp puts process-wide settings (IDE
// version, trace mask, log hook, wizard index) into a known state, and TearDown removes the wizard
// before it takes down what the wizard works with.
class JarnexExpertTest : public TopModuleTrackerTestBase {
 protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    ResetAddinSubsystems();
    UsageLoggerStartUp();
    CurrentEntityTrackerStartUp();
    // Version 23 matches the "23.0" in KQualityInsight, the default key of both registry helpers.
    // A test that switches the version must pass the other key itself.
    SetLocalDelphiIDEVersion(ideBDS23);
    // The mask is a process-wide setting, so the old one is kept here for TearDown to put back.
    FSavedMask = DebugLogCategories.load();
    DebugLogCategories = ExpertTrace | JarnexDMTrace;
    // The hook captures this fixture, so it must be removed before the fixture is destroyed;
    // TearDown does that.
    SetDebugLogHook([this](const QString& Msg) { Trace << Msg; });
    ClearFailingStartupStep();
    KvOTAExpertIndex = -1;
    // Taken last, so that the registrations made by the start-up calls above are part of the
    // baseline and do not count as leftovers of the wizard.
    Baseline = Host.Leftovers();
  }
  void TearDown() override {
    // The wizard goes first because its destruction still calls the subsystems and writes trace
    // lines. Any later and those would already have been reset or unhooked.
    Expert.reset();
    ClearFailingStartupStep();
    SetDebugLogHook({});
    DebugLogCategories = FSavedMask;
    ReleaseKyxIDEServices();
    // Shut down in the reverse of the order used in SetUp.
    CurrentEntityTrackerShutDown();
    UsageLoggerShutDown();
    ResetAddinSubsystems();
    TopModuleTrackerTestBase::TearDown();
  }

  // The expert's trace lines.
  QStringList ExpertLines() const { return Trace.filter(QStringLiteral("TJarnexExpert.")); }
  // The calls that reached the null subsystems the expert uses, in order per subsystem.
  static QStringList WizardCalls() {
    // The cast is unchecked, here and in the helpers below. It holds only while the null
    // subsystems are the installed ones, so a test that installs another implementation cannot use
    // these helpers.
    return static_cast<TNullWizardSubsystem*>(AddinSubsystems().Wizards())->Calls();
  }
  static QStringList AnalysisCalls() {
    return static_cast<TNullAnalysisSubsystem*>(AddinSubsystems().Analysis())->Calls();
  }
  static QStringList DecorationCalls() {
    return static_cast<TNullDecorationSubsystem*>(AddinSubsystems().Decorations())->Calls();
  }
  static void ClearSubsystemCalls() {
    static_cast<TNullWizardSubsystem*>(AddinSubsystems().Wizards())->ClearCalls();
    static_cast<TNullAnalysisSubsystem*>(AddinSubsystems().Analysis())->ClearCalls();
    static_cast<TNullDecorationSubsystem*>(AddinSubsystems().Decorations())->ClearCalls();
  }
  // True when the IDE services object is of the base class (nothing available).
  static bool ServicesAreTheBase() {
    // The answer is read before the services object is released. The release means that a check
    // made here leaves no services object behind for the next start-up, which the rollback loop
    // relies on.
    const bool Base = !KyxIDEServices().Available();
    ReleaseKyxIDEServices();
    return Base;
  }
  const ota::host::THostIDEState& IDE() const { return Host.Ui().IDE(); }

  // Shared ownership, because the host's wizard list can hold the same object. Resetting this
  // pointer destroys the wizard only when no one else has a reference.
  std::shared_ptr<TKyxBDSExpert> Expert;
  QStringList Trace;
  // What the fixture itself holds in the host (the module cache's and the utilities'
  // registrations).
  QStringList Baseline;

 private:
  uint32_t FSavedMask = 0;
};

TEST_F(JarnexExpertTest, StartUpRunsTheStepsInOrderAndDestructionUndoesThem) {
  SetIgnoredClasses(QStringLiteral("<none>"));
  Expert = TKyxBDSExpert::Create();
  ASSERT_TRUE(Expert);
  EXPECT_EQ(ExpertLines(), QStringList({"TJarnexExpert.Create: pos 1", "TJarnexExpert.Create: pos 2",
                                        "TJarnexExpert.Create: pos 3", "TJarnexExpert.Create: pos 4",
                                        "TJarnexExpert.Create: pos 5", "TJarnexExpert.Create: pos 6",
                                        "TJarnexExpert.Create: pos 7"}));
  // The modules of the steps.
  ASSERT_NE(Expert->ImagesDataModule(), nullptr);
  // The global pointer, the form class's image provider and the wizard's own accessor must all
  // give the same module, not merely some module.
  EXPECT_EQ(JarnexImagesDM, Expert->ImagesDataModule());
  EXPECT_EQ(TBaseForm::ImageProvider(), Expert->ImagesDataModule());
  ASSERT_NE(Expert->DataModule(), nullptr);
  EXPECT_EQ(EditorToolsDataModule(), Expert->DataModule());
  EXPECT_EQ(WizardCalls(), QStringList({"CreateSpellChecker"}));
  // The last part, "BDS 23", follows the IDE version set in SetUp; with ideBDS17 the same path
  // ends in "BDS 17".
  const QString IndexerKey = QStringLiteral("Software\\Torvel Software\\Kyx\\15.0\\SourceIndexer\\BDS 23");
  EXPECT_EQ(AnalysisCalls(), QStringList({"CreateSourceIndexer", "LoadSourceIndexerSettings " + IndexerKey}));
  // The whole list is compared, so an added, missing or reordered form fails here. The order
  // matters because destruction is expected to unregister the forms in exactly the reverse order.
  EXPECT_EQ(DecorationCalls(),
            QStringList({"SourceIndexerRegistryPath", "RegisterDockableForm TKyxExplorer",
                         "RegisterDockableForm TKyxSourceIndexerIDE", "RegisterDockableForm TKyxEventInfoIDE",
                         "RegisterDockableForm TKyxLiveDocIDE", "RegisterDockableForm TKyxUnitDeps",
                         "RegisterDockableForm TKyxModuleAnalyzerIDE", "RegisterDockableForm TKyxMultiFileWizardIDE"}));
  // The outer parentheses are needed: the preprocessor does not treat braces as grouping and would
  // take each comma as the start of another macro argument.
  EXPECT_EQ(KyxIDEServices().AvailableServices(),
            (TIDEEditorServices{iesFind, iesFindInFiles, iesFindReferences, iesFindLocalRefs}))
      << "the IDE services class with reference search";
  ReleaseKyxIDEServices();
  Expert.reset();

  // A second start-up on the same host shows that the first destruction left nothing in its way.
  // Clearing the recorded calls after creation leaves only those of the destruction to compare.
  Expert = TKyxBDSExpert::Create();
  ClearSubsystemCalls();
  Expert.reset();
  EXPECT_EQ(JarnexImagesDM, nullptr);
  EXPECT_EQ(TBaseForm::ImageProvider(), nullptr);
  EXPECT_EQ(TBaseFrame::ImageProvider(), nullptr);
  EXPECT_EQ(KyxImages, nullptr);
  EXPECT_EQ(EditorToolsDataModule(), nullptr);
  EXPECT_EQ(KvOTAExpertIndex, -1);
  EXPECT_EQ(WizardCalls(), QStringList({"FreeSpellChecker"}));
  EXPECT_EQ(AnalysisCalls(), QStringList({"FreeSourceIndexer"}));
  EXPECT_EQ(DecorationCalls(),
            QStringList({"UnregisterDockableForm TKyxMultiFileWizardIDE", "UnregisterDockableForm TKyxModuleAnalyzerIDE",
                         "UnregisterDockableForm TKyxUnitDeps", "UnregisterDockableForm TKyxLiveDocIDE",
                         "UnregisterDockableForm TKyxEventInfoIDE", "UnregisterDockableForm TKyxSourceIndexerIDE",
                         "UnregisterDockableForm TKyxExplorer"}));
  EXPECT_TRUE(ServicesAreTheBase());
  EXPECT_EQ(Host.Leftovers(), Baseline);
}

TEST_F(JarnexExpertTest, SplashAndAboutEntries) {
  SetIgnoredClasses(QStringLiteral("<none>"));
  Expert = TKyxBDSExpert::Create();
  const QStringList Status = IDE().SplashStatus();
  ASSERT_EQ(Status.size(), 2);
  EXPECT_EQ(Status[0], QStringLiteral("Kyx loading..."));
  // The load time differs from run to run, so only its form is checked: digits between literal
  // brackets, with the pattern anchored at both ends.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Kyx successfully loaded \\(\\d+ ms\\)$")).match(Status[1]).hasMatch())
      << qPrintable(Status[1]);
  const QString Version = VersionResource().VersionAsStr();
  ASSERT_EQ(IDE().SplashEntries().size(), 1u);
  EXPECT_EQ(IDE().SplashEntries()[0].Caption, QStringLiteral("Kyx Quillion"));
  EXPECT_EQ(IDE().SplashEntries()[0].Text, Version);
  EXPECT_EQ(IDE().SplashEntries()[0].Images.size(), 8u) << "the application icon in its eight sizes";
  ASSERT_EQ(IDE().AboutEntries().size(), 1u);
  EXPECT_EQ(IDE().AboutEntries()[0].Caption, QStringLiteral("Kyx Quillion"));
  // The About text is the edition name, a blank and the version, while the splash entry above
  // shows the version alone.
  EXPECT_EQ(IDE().AboutEntries()[0].Text, QStringLiteral("Kyx Quillion for Delphi 12 Athens ") + Version);
  EXPECT_EQ(IDE().AboutEntries()[0].Images.size(), 8u);
}

TEST_F(JarnexExpertTest, WithoutAboutBoxTheStartUpGoesOn) {
  Host.SetServiceEnabled(ota::IOTAAboutBoxServices::IID, false);
  Expert = TKyxBDSExpert::Create();
  EXPECT_TRUE(IDE().AboutEntries().empty());
  EXPECT_EQ(IDE().SplashEntries().size(), 1u);
  // Seven lines is the count of a complete start-up, so no step was skipped or cut short by the
  // absent service.
  EXPECT_EQ(ExpertLines().size(), 7);
  EXPECT_NE(Expert->DataModule(), nullptr);
}

TEST_F(JarnexExpertTest, WithoutSplashScreenTheStartUpGoesOn) {
  Host.SetServiceEnabled(ota::IOTASplashScreenServices::IID, false);
  Expert = TKyxBDSExpert::Create();
  EXPECT_TRUE(IDE().SplashStatus().isEmpty());
  EXPECT_TRUE(IDE().SplashEntries().empty());
  EXPECT_EQ(IDE().AboutEntries().size(), 1u);
}

// The build's IDE version gives the edition text and the IDE's registry key.
TEST_F(JarnexExpertTest, TheIDEVersionDrivesTheSKUAndTheIgnoredExceptionsKey) {
  // Both keys start without the value, so whichever one the start-up writes to shows up.
  const QString SeattleKey = QStringLiteral("Software\\Embarcadero\\BDS\\17.0\\Quality Insight");
  SetIgnoredClasses(QStringLiteral("<none>"), SeattleKey);
  SetIgnoredClasses(QStringLiteral("<none>"));
  SetLocalDelphiIDEVersion(ideBDS17);
  EXPECT_EQ(TKyxBDSExpert::GetSKUName(), QStringLiteral("Kyx Quillion for Delphi 10 Seattle"));
  Expert = TKyxBDSExpert::Create();
  // A missing value is filled with all three classes, not just the add-in's own.
  EXPECT_EQ(IgnoredClasses(SeattleKey), QStringLiteral("EFOpenError;EFilerError;EKvToolsException"));
  EXPECT_EQ(IgnoredClasses(), QStringLiteral("<none>")) << "another IDE's key stays";
  ASSERT_EQ(IDE().AboutEntries().size(), 1u);
  // Only the start is compared, up to the blank, because the version text follows it.
  EXPECT_TRUE(IDE().AboutEntries()[0].Text.startsWith(QStringLiteral("Kyx Quillion for Delphi 10 Seattle ")));
  EXPECT_TRUE(AnalysisCalls().contains(
      QStringLiteral("LoadSourceIndexerSettings Software\\Torvel Software\\Kyx\\15.0\\SourceIndexer\\BDS 17")));
  SetLocalDelphiIDEVersion(ideBDS23);
  // The name follows the version set now, although the wizard still alive was created under
  // version 17.
  EXPECT_EQ(TKyxBDSExpert::GetSKUName(), QStringLiteral("Kyx Quillion for Delphi 12 Athens"));
}

TEST_F(JarnexExpertTest, VerifyIgnoredExceptions) {
  // The class is searched for as a whole word, ignoring case and outer blanks, and a list that has
  // it is left as it stands. Otherwise it is appended, and the words, split at commas and
  // semicolons, are trimmed and joined with semicolons: " A , B " gives A and B, then
  // "A;B;EKvToolsException". An empty value counts as one empty word, which explains the leading
  // semicolon in ";EKvToolsException".
  const struct {
    const char* Before;
    const char* After;
  } Cases[] = {
      {"<none>", "EFOpenError;EFilerError;EKvToolsException"},
      {" ekvtoolsexception ", " ekvtoolsexception "},  // already there in another case: untouched
      {"EFOpenError; EKvToolsException ;X", "EFOpenError; EKvToolsException ;X"},
      {"A,B", "A;B;EKvToolsException"},
      {"A;;B", "A;;B;EKvToolsException"},  // the empty word is kept
      {" A , B ", "A;B;EKvToolsException"},
      {"", ";EKvToolsException"},
      {"EKvToolsExceptionX", "EKvToolsExceptionX;EKvToolsException"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Before);
    SetIgnoredClasses(QString::fromUtf8(Case.Before));
    TKyxBDSExpert::VerifyIgnoredExceptions();
    EXPECT_EQ(IgnoredClasses(), QString::fromUtf8(Case.After));
    TKyxBDSExpert::VerifyIgnoredExceptions();
    EXPECT_EQ(IgnoredClasses(), QString::fromUtf8(Case.After)) << "a second run changes nothing";
  }
}

TEST_F(JarnexExpertTest, VerifyIgnoredExceptionsSwallowsAValueOfAnotherKind) {
  {
    // The block ends the life of Reg, and with it the open key, before the code under test opens
    // the same key. The value is an integer where a list in text form is expected.
    TRegistry Reg;
    Reg.OpenKey(KQualityInsight, true);
    Reg.WriteInteger(KIgnoreValue, 5);
  }
  EXPECT_NO_THROW(TKyxBDSExpert::VerifyIgnoredExceptions());
  Expert = TKyxBDSExpert::Create();
  // The second status line is the one written when loading has finished, so a count of two means
  // the start-up ran to its end.
  EXPECT_EQ(IDE().SplashStatus().size(), 2) << "the start-up ends";
}

// Each of the seven steps raising in turn: the exception reaches the caller, and the host,
// the globals and the subsystems are as before the start-up.
TEST_F(JarnexExpertTest, AFailingStepRollsTheStartUpBack) {
  for (int Step = 1; Step <= 7; ++Step) {
    SCOPED_TRACE(Step);
    // Gives each pass empty call records; without it the counts below would add up over the
    // passes.
    ResetAddinSubsystems();
    Trace.clear();
    SetFailingStartupStep(QString::fromLatin1(ExpertStartupSequence), Step);
    try {
      Expert = TKyxBDSExpert::Create();
      // Records the failure without leaving the loop, so the remaining steps are still tried.
      ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Start-up step %1 of TJarnexExpert.Create failed").arg(Step));
    }
    ClearFailingStartupStep();
    // Create threw before the assignment took place, so the pointer keeps the null it had.
    EXPECT_EQ(Expert, nullptr);
    // A step writes its line before it raises: with Step = 3 the trace ends at "pos 3" and has
    // three lines.
    EXPECT_EQ(ExpertLines().size(), Step) << "traced up to the failing step";
    EXPECT_EQ(Host.Leftovers(), Baseline);
    EXPECT_EQ(KvOTAExpertIndex, -1);
    EXPECT_EQ(JarnexImagesDM, nullptr);
    EXPECT_EQ(TBaseForm::ImageProvider(), nullptr);
    EXPECT_EQ(TBaseFrame::ImageProvider(), nullptr);
    EXPECT_EQ(KyxImages, nullptr);
    EXPECT_EQ(IDEImageList, nullptr);
    EXPECT_EQ(EditorToolsDataModule(), nullptr);
    EXPECT_TRUE(ServicesAreTheBase());
    // What was made was freed, in reverse order.
    const QStringList Wizard = WizardCalls();
    // The spell checker is made after the failure point of step 3. So Step = 3 expects no call at
    // all, while Step = 4 expects it to be made and freed again.
    EXPECT_EQ(Wizard, Step > 3 ? QStringList({"CreateSpellChecker", "FreeSpellChecker"}) : QStringList());
    const QStringList Analysis = AnalysisCalls();
    EXPECT_EQ(Analysis.count(QStringLiteral("CreateSourceIndexer")), Step > 5 ? 1 : 0);
    EXPECT_EQ(Analysis.count(QStringLiteral("FreeSourceIndexer")), Step > 5 ? 1 : 0);
    const QStringList Decorations = DecorationCalls();
    // The forms are counted through a pattern because this record also holds other calls, such as
    // SourceIndexerRegistryPath. Seven is the number of forms listed in the first test.
    EXPECT_EQ(Decorations.filter(QRegularExpression(QStringLiteral("^RegisterDockableForm "))).size(), Step > 6 ? 7 : 0);
    EXPECT_EQ(Decorations.filter(QRegularExpression(QStringLiteral("^UnregisterDockableForm "))).size(), Step > 6 ? 7 : 0);
  }
  // After all that a start-up still works.
  Expert = TKyxBDSExpert::Create();
  EXPECT_NE(Expert->DataModule(), nullptr);
}

// In the host's wizard list: removing the wizard destroys it, after Destroyed reset the index.
TEST_F(JarnexExpertTest, TheHostOwnsTheRegisteredWizard) {
  Expert = TKyxBDSExpert::Create();
  const auto Wizards = ota::Supports<ota::IOTAWizardServices>(Host.Services());
  ASSERT_TRUE(Wizards);
  auto Wizard = ota::Supports<ota::IOTAWizard>(std::shared_ptr<ota::IOTAWizard>(Expert));
  ASSERT_TRUE(Wizard);
  EXPECT_EQ(Wizard->GetIDString(), QStringLiteral("Torvel Software.Kyx Quillion"));
  EXPECT_EQ(Wizard->GetState(), 0);
  // The index is kept in the global because the host needs it for the removal, and Destroyed is
  // expected to set this same variable back to -1.
  KvOTAExpertIndex = Wizards->AddWizard(Wizard);
  ASSERT_GE(KvOTAExpertIndex, 0);
  // A weak pointer watches the object without keeping it alive. Expert and Wizard are both dropped
  // next, since either one would keep the object from being destroyed at the removal.
  std::weak_ptr<TKyxBDSExpert> Weak = Expert;
  Expert.reset();
  Wizard.reset();
  EXPECT_FALSE(Weak.expired()) << "the host holds it";
  Trace.clear();
  Wizards->RemoveWizard(KvOTAExpertIndex);
  EXPECT_TRUE(Weak.expired());
  EXPECT_EQ(KvOTAExpertIndex, -1);
  EXPECT_EQ(ExpertLines(), QStringList({"TJarnexExpert.Destroyed: pos 1"}));
  EXPECT_EQ(JarnexImagesDM, nullptr);
  EXPECT_EQ(Host.Leftovers(), Baseline);
}

TEST_F(JarnexExpertTest, DestroyedResetsTheIndex) {
  Expert = TKyxBDSExpert::Create();
  // No wizard is registered here; 3 is just an index other than -1, so that the reset can be seen.
  KvOTAExpertIndex = 3;
  Expert->Destroyed();
  EXPECT_EQ(KvOTAExpertIndex, -1);
  Expert->Destroyed();
  EXPECT_EQ(KvOTAExpertIndex, -1);
  // The second call finds the index already at -1 and changes nothing, but it is traced like the
  // first.
  EXPECT_EQ(ExpertLines().filter(QStringLiteral("Destroyed")).size(), 2);
}

TEST_F(JarnexExpertTest, TheNameComesFromTheVersionInformation) {
  Expert = TKyxBDSExpert::Create();
  TVersionInfoBlock Block;
  // The language and code page numbers form the name of the string block: 0x0409 and 0x04B0
  // written as hexadecimal digits give the "040904B0" in the path below.
  Block.Translations.push_back({0x0409, 0x04B0});
  Block.Strings.insert(QStringLiteral("\\StringFileInfo\\040904B0\\FileDescription"), QStringLiteral("Kyx for the IDE"));
  // Block is captured by reference, so the later change to its strings reaches the source without
  // installing it again. For the same reason the source must be removed before Block goes out of
  // scope.
  SetVersionInfoSource([&Block](const QString&, TVersionInfoBlock& Out) {
    Out = Block;
    return true;
  });
  // Drops the version data read so far, so that the next GetName reads from the new source.
  FinalizeVersionResource();
  EXPECT_EQ(Expert->GetName(), QStringLiteral("Kyx for the IDE"));
  Block.Strings.clear();
  FinalizeVersionResource();
  Trace.clear();
  // The translation is still there but its description is gone, so the name falls back to the
  // fixed product text and one error line is logged.
  EXPECT_EQ(Expert->GetName(), QStringLiteral("Kyx Quillion"));
  EXPECT_EQ(Trace.filter(QStringLiteral("Internal error")).size(), 1);
  // Source first, then the data read from it, so that later tests see neither.
  SetVersionInfoSource({});
  FinalizeVersionResource();
}

}  // namespace jarnexexpert
}  // namespace kyx::test
