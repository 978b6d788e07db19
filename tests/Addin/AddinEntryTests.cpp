// The add-in library's entry against the stand-in IDE, in process: the whole add-in starts and
// registers one wizard; the terminate callback takes everything back out of the host, once;
// every failing step of the start-up (the library's own, the wizard's, the command data
// module's, and the settings store's) rolls the whole start back, with nothing left in the host
// and no setting written; the build's IDE version names the IDE.
#include "Kyx_BDS.h"
#include "KyxLibrary.h"

#include "PlatformToolsAPI/HostTestSupport.h"

#include "Common/KvEngineDefs.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"
#include "IDEExplorer/DelphiIDE/JarnexDM.h"
#include "IDEExplorer/DelphiIDE/JarnexExpert.h"
#include "IDEExplorer/DelphiIDE/KyxStartupSteps.h"
#include "Platform/ToolsAPI/Host/HostIDEServices.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "WizardForms/SpellCheckDM.h"
#include "World/Kyx.Exceptions.h"
#include "support/RegistryDump.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kyx::test {
namespace addinentry {

bool SettingsKeyExists(const QString& Sub) {
  TRegistry Reg;
  return Reg.KeyExists(QStringLiteral("\\") + JarnexBaseRegistryKey(JarnexVersion) + u'\\' + Sub);
}

// A wizard subsystem whose snippets cannot be read: the settings store's load raises, and the
// store lets that reach the command data module's start-up.
class TUnreadableSnippets : public TNullWizardSubsystem {
public:
  void LoadSnippets(TSourceLanguageKind) override { throw EKvToolsException(QStringLiteral("snippets unreadable")); }
};

class AddinEntryTest : public THostTest {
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
  }
  void TearDown() override {
    if (Terminate) Terminate();
    FinalizeWizard();
    ClearFailingStartupStep();
    ResetAddinSubsystems();
    THostTest::TearDown();
  }

  bool Enter(TDelphiIDEVersion Version = ideBDS23) {
    return KyxInitWizard(Host.Services(), Terminate, Version);
  }

  ota::TWizardTerminateProc Terminate = nullptr;
};

TEST_F(AddinEntryTest, TheEntryStartsTheAddInAndRegistersOneWizard) {
  ASSERT_TRUE(Enter());
  EXPECT_EQ(Terminate, &FinalizeWizard);
  EXPECT_TRUE(KyxLibraryStarted());
  ASSERT_EQ(Host.Wizards().size(), 1);
  EXPECT_TRUE(Host.Wizards().front().startsWith(QStringLiteral("0 Torvel Software.Kyx Quillion ")))
      << Host.Wizards().front().toStdString();
  EXPECT_EQ(KvOTAExpertIndex, 0);
  EXPECT_NE(EditorToolsDataModule(), nullptr);
  // One event-property mapper with the designer API.
  EXPECT_EQ(Host.Counter(QStringLiteral("property mapper registrations")), 1);
  EXPECT_EQ(Host.Leftovers().filter(QStringLiteral("property mapper")), QStringList{QStringLiteral("property mapper 0")});
  // The wizard subsystem made the add-in's spell checker, the current instance.
  EXPECT_NE(KyxSpellChecker, nullptr);
  EXPECT_EQ(TKvCustomSpellChecker::Instance(), KyxSpellChecker);
  EXPECT_EQ(Host.Ui().IDE().SplashStatus().front(), QStringLiteral("Kyx loading..."));
  ASSERT_EQ(Host.Ui().IDE().AboutEntries().size(), 1u);
  EXPECT_TRUE(Host.Ui().IDE().AboutEntries().front().Text.startsWith(QStringLiteral("Kyx Quillion for Delphi 12 Athens ")))
      << Host.Ui().IDE().AboutEntries().front().Text.toStdString();
  // A second call while the add-in runs is refused and changes nothing.
  ota::TWizardTerminateProc Second = nullptr;
  EXPECT_FALSE(KyxInitWizard(Host.Services(), Second, ideBDS23));
  EXPECT_EQ(Second, nullptr);
  EXPECT_EQ(Host.Wizards().size(), 1);
  EXPECT_TRUE(KyxLibraryStarted());
}

TEST_F(AddinEntryTest, TheTerminateCallbackLeavesNothingInTheHostAndRunsOnce) {
  ASSERT_TRUE(Enter());
  ASSERT_FALSE(Host.Leftovers().isEmpty());
  const ota::TWizardTerminateProc Callback = Terminate;
  Terminate = nullptr;
  Callback();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join('\n').toStdString();
  EXPECT_TRUE(Host.Wizards().isEmpty());
  EXPECT_EQ(KvOTAExpertIndex, -1);
  EXPECT_FALSE(KyxLibraryStarted());
  EXPECT_EQ(EditorToolsDataModule(), nullptr);
  EXPECT_EQ(KyxSpellChecker, nullptr);
  EXPECT_EQ(TKvCustomSpellChecker::Instance(), nullptr);
  // The shut-down saved the settings.
  EXPECT_TRUE(SettingsKeyExists(QStringLiteral("KeyBindingsEx\\BDS 23")));
  EXPECT_TRUE(SettingsKeyExists(QStringLiteral("Options")));
  {
    // The event-property mapper's options, one value per published property.
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKeyReadOnly(QStringLiteral("\\") + JarnexBaseRegistryKey(JarnexVersion) +
                                    QStringLiteral("\\Pascal\\Win32MethodProperty\\BDS 23")));
    for (const char* Name : {"ReplaceEnabled", "ConcatStr", "OnCreateAsCtor", "RedivedErivivo", "InterfaceSorted",
                             "ImplementationSorted", "AddToDoItem", "ExcludedClasses"})
      EXPECT_TRUE(Reg.ValueExists(QString::fromLatin1(Name))) << Name;
  }
  // A second call removes nothing (the host would record a removal of no wizard) and writes
  // nothing.
  const QStringList Registry = RegistryDump();
  Callback();
  EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join('\n').toStdString();
  EXPECT_EQ(RegistryDump(), Registry);
  // Nothing of the add-in runs later.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Host.Leftovers().isEmpty());
}

TEST_F(AddinEntryTest, TheTerminateCallbackTakesBackWhatTheAddInPutIntoTheEditWindow) {
  ASSERT_TRUE(Enter());
  // The start-up timer runs first (the new-commands report, the command menu, the keymap's
  // observer).
  for (int I = 0; I < 50 && Host.Messages().empty(); ++I) QTest::qWait(20);
  ASSERT_FALSE(Host.Messages().empty());
  Host.OpenBuffer(QStringLiteral("Unit1.pas"), "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n");
  // Once the unit is the top module, the add-in decorates its edit window: the editor hook's
  // marker and the handler of the context menu.
  const auto AddinChildren = [&] {
    QStringList Names;
    for (const QObject* Child : Host.Ui().EditWindow()->findChildren<QObject*>())
      if (QLatin1String(Child->metaObject()->className()).startsWith(QLatin1String("kyx::T")))
        Names << QLatin1String(Child->metaObject()->className());
    return Names;
  };
  for (int I = 0; I < 50 && AddinChildren().isEmpty(); ++I) QTest::qWait(20);
  ASSERT_FALSE(AddinChildren().isEmpty()) << "the edit window was not decorated";
  ASSERT_FALSE(Host.Leftovers().isEmpty());
  Terminate();
  Terminate = nullptr;
  EXPECT_TRUE(AddinChildren().isEmpty()) << AddinChildren().join(", ").toStdString();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join('\n').toStdString();
  // Nothing of the add-in is left to run later either.
  QTest::qWait(300);
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join('\n').toStdString();
}

TEST_F(AddinEntryTest, AfterTheIDEDestroyedTheWizardFinalizeRemovesNothingMore) {
  ASSERT_TRUE(Enter());
  // The closing IDE tells the wizard (and every notifier) that it is destroyed and lets go.
  Host.ShutDown();
  EXPECT_EQ(KvOTAExpertIndex, -1);
  EXPECT_EQ(EditorToolsDataModule(), nullptr);
  Terminate();
  Terminate = nullptr;
  EXPECT_FALSE(KyxLibraryStarted());
  EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join('\n').toStdString();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join('\n').toStdString();
}

TEST_F(AddinEntryTest, EveryFailingStepRollsTheWholeStartBack) {
  struct TRow {
    const char* Sequence;  // nullptr: the settings store's own load raises
    int Step;
  };
  std::vector<TRow> Rows;
  for (int K = 1; K <= int(KyxLibraryUnits().size()); ++K) Rows.push_back({LibraryStartupSequence, K});
  for (int K = 1; K <= 7; ++K) Rows.push_back({ExpertStartupSequence, K});
  for (int K = 1; K <= 32; ++K) Rows.push_back({DataModuleStartupSequence, K});
  Rows.push_back({nullptr, 21});
  // The first library start-up of a user copies the shared data and registers the default class
  // templates (the settings copier, before the wizard is made): that run is over here, so that
  // each row must leave the registry exactly as it found it.
  BorlandIDEServices = Host.Services();
  KyxLibraryStartUp(ideBDS23);
  KyxLibraryShutDown();
  BorlandIDEServices.reset();
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(testing::Message() << (Row.Sequence ? Row.Sequence : "settings store") << " step " << Row.Step);
    const QStringList Before = RegistryDump();
    if (Row.Sequence) {
      SetFailingStartupStep(QString::fromLatin1(Row.Sequence), Row.Step);
    } else {
      // The library's start-up installs the wizard subsystem: the unreadable one replaces it
      // after that, and the entry then finds the library started.
      BorlandIDEServices = Host.Services();
      KyxLibraryStartUp(ideBDS23);
      AddinSubsystems().SetWizards(std::make_unique<TUnreadableSnippets>());
    }
    EXPECT_FALSE(Enter());
    // The library this row started itself is this row's to shut down.
    if (!Row.Sequence) {
      KyxLibraryShutDown();
      BorlandIDEServices.reset();
    }
    EXPECT_EQ(Terminate, nullptr);
    EXPECT_FALSE(KyxLibraryStarted());
    EXPECT_EQ(KvOTAExpertIndex, -1);
    EXPECT_EQ(KyxSpellChecker, nullptr);
    EXPECT_TRUE(Host.Wizards().isEmpty());
    EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join('\n').toStdString();
    EXPECT_EQ(RegistryDump(), Before);
    ClearFailingStartupStep();
    ResetAddinSubsystems();
    // Nothing of the failed start is left to run later.
    QCoreApplication::processEvents();
  }
  // After all those failures the add-in starts.
  EXPECT_TRUE(Enter());
  EXPECT_EQ(Host.Wizards().size(), 1);
}

TEST_F(AddinEntryTest, WithoutWizardServicesTheMadeWizardIsTakenBack) {
  Host.SetServiceEnabled(ota::IOTAWizardServices::IID, false);
  EXPECT_FALSE(Enter());
  EXPECT_EQ(Terminate, nullptr);
  EXPECT_FALSE(KyxLibraryStarted());
  EXPECT_EQ(EditorToolsDataModule(), nullptr);
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join('\n').toStdString();
}

TEST_F(AddinEntryTest, ALibraryForAnotherIDEVersionNamesThatIDE) {
  ASSERT_TRUE(Enter(ideBDS17));
  ASSERT_EQ(Host.Ui().IDE().AboutEntries().size(), 1u);
  EXPECT_TRUE(Host.Ui().IDE().AboutEntries().front().Text.startsWith(QStringLiteral("Kyx Quillion for Delphi 10 Seattle ")))
      << Host.Ui().IDE().AboutEntries().front().Text.toStdString();
  TRegistry Reg;
  EXPECT_TRUE(Reg.KeyExists(QStringLiteral("\\Software\\Embarcadero\\BDS\\17.0\\Quality Insight")));
  EXPECT_FALSE(Reg.KeyExists(QStringLiteral("\\Software\\Embarcadero\\BDS\\23.0\\Quality Insight")));
  Terminate();
  Terminate = nullptr;
  EXPECT_TRUE(SettingsKeyExists(QStringLiteral("KeyBindingsEx\\BDS 17")));
  EXPECT_FALSE(SettingsKeyExists(QStringLiteral("KeyBindingsEx\\BDS 23")));
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join('\n').toStdString();
}

}  // namespace addinentry
}  // namespace kyx::test
