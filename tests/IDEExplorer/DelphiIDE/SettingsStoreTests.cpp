/*
 * Checks how the add-in's options travel between the live option objects and the registry. The
 * store works through a table of rows, each bound to a registry key, and a set of single steps
 * around them such as snippets, favorites and histories. Some tests run the default table on an
 * emptied registry and read the keys or the options back, while others replace each row and step
 * with a recorder and compare the order of the calls. The fixture starts the modules whose options
 * the table reaches before a store is used and shuts them down afterwards.
 */
#include "SettingsStoreTestSupport.h"

#include "Caches/FileModuleCaches.h"
#include "Caches/KnownModules.h"
#include "Caches/ModuleCaches.h"
#include "Common/JarnexLog.h"
#include "Common/KvEngineDefs.h"
#include "Controls/KvTips.h"
#include "Editing/IdentifierSearcher.h"
#include "Editing/JarnexEditors.h"
#include "Editing/KyxHistories.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Engine/CodePreferences.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/SortingOpts.h"
#include "Engine/SourceLanguages.h"
#include "Engine/TypePresets.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/KyxSettingsStore.h"
#include "OptionsModel/JarnexOpts.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Parser/KyxMetrics.h"
#include "Parser/PascalExplorers.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/UsageLogger.h"
#include "World/DataTyp.h"
#include "World/DebugLog.h"
#include "World/FormStates.h"
#include "World/Kyx.HistoryManager.h"
#include "World/KvPaths.h"
#include "World/Timers.h"
#include "Wizards/SampleWizards.h"
#include "Wizards/ShortcutWizards.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace kyx::test::settings_store_wizards {

// A code wizard whose options are one value "Level" that the test can see.
// Named namespace: the registry finds wizards by their plain class name.
template <int N>
class SsOptionsWizard : public TModuleEditorWizard {
public:
  explicit SsOptionsWizard(TModuleEditor* AEditor) : TModuleEditorWizard(AEditor) {}
  static TSourceLanguages SupportedLanguages() { return {lanPascal}; }
  // Answers -1 when the key was opened but holds no "Level", so 0 keeps the meaning that no load
  // has reached the wizard.
  void LoadOptions(TRegistry& R) override { Loaded = R.ValueExists(QStringLiteral("Level")) ? R.ReadInteger(QStringLiteral("Level")) : -1; }
  // Writes the wizard's own number, so a value read back tells which wizard's key it came from.
  void SaveOptions(TRegistry& R) override { R.WriteInteger(QStringLiteral("Level"), N); }
  static inline int Loaded = 0;
};
// The three names are the ones the store's wizard rows look for, and the different numbers give
// each class its own Loaded.
class TModuleResStrWizard : public SsOptionsWizard<1> { using SsOptionsWizard::SsOptionsWizard; };
class TFormAcceleratorWizard : public SsOptionsWizard<2> { using SsOptionsWizard::SsOptionsWizard; };
class TFormatReservedWordsWizard : public SsOptionsWizard<3> { using SsOptionsWizard::SsOptionsWizard; };

}  // namespace kyx::test::settings_store_wizards

namespace kyx::test {
namespace {

using namespace settings_store_wizards;

const QString SsRoot = JarnexBaseRegistryKey(15);
// Starts with a backslash because it is appended as it stands to the keys that are kept apart for
// each IDE, as in "Pascal\Editing" followed by "\BDS 23".
const QString SsIDE = QStringLiteral("\\BDS 23");

// Every key below Key, as full paths relative to HKEY_CURRENT_USER, sorted.
void SsListKeys(const QString& Key, QStringList& Into) {
  TRegistry reg;
  if (!reg.OpenKeyReadOnly(Key)) return;
  TStringList names;
  reg.GetKeyNames(&names);
  // The names are already copied, so the key is closed before the descent and no chain of open
  // keys builds up.
  reg.CloseKey();
  for (int i = 0; i < names.Count(); ++i) {
    const QString sub = Key + u'\\' + names[i];
    Into.append(sub);
    SsListKeys(sub, Into);
  }
}

QStringList SsKeysBelowRoot() {
  QStringList keys;
  SsListKeys(SsRoot, keys);
  // The real root is replaced with the word "root", so the expected lists do not depend on the
  // product's path.
  for (QString& k : keys) k = QStringLiteral("root") + k.mid(SsRoot.size());
  // The lists are compared item by item, so each expected list has to stand in this same order,
  // without regard to case.
  keys.sort(Qt::CaseInsensitive);
  return keys;
}

// What the first save over an empty root creates (the type presets keep their own key
// "PredefinedTypes" below the same root).
QStringList SsGoldenKeys() {
  // The wizard keys and Win32MethodProperty are absent because nothing that owns them is installed
  // here, and ExcludedModules because its row is never saved. A new saved row with a key of its
  // own has to be added at its sorted place.
  return {"root\\Documentation", "root\\Documentation\\Profiles", "root\\Documentation\\Profiles\\Pascal",
          "root\\FormStore", "root\\Histories", "root\\Histories\\PascalTypeNames",
          "root\\Histories\\PascalVarLookup", "root\\IdentifierSearch", "root\\Metrics",
          "root\\NavigationHistory", "root\\Options", "root\\Pascal", "root\\Pascal\\Editing",
          "root\\Pascal\\Editing\\BDS 23", "root\\Pascal\\Language", "root\\Pascal\\Language\\BDS 23",
          "root\\Pascal\\Preferences", "root\\Pascal\\Preferences\\BDS 23", "root\\Pascal\\RedivedErivivo",
          "root\\Pascal\\RedivedErivivo\\BDS 23", "root\\Pascal\\Sorting", "root\\Pascal\\Sorting\\BDS 23",
          "root\\PredefinedTypes", "root\\SearchBar", "root\\Tips", "root\\Toolbars"};
}

// Brings up the modules whose options the store touches, on top of the clean registry and folders
// of the base fixture. Debug messages of the test body are collected in Log, while errors that
// reach the application's handler are found in HandledErrors.
class SettingsStoreTest : public TSettingsFixture {
protected:
  void SetUp() override {
    TSettingsFixture::SetUp();
    InitializeTimers();
    InitializeSourceLanguages();
    InitializeModuleExplorers();
    InitializeDelphiExplorers();
    InitializePascalExplorers();
    InitModuleEditors();
    InitializePascalEditors();
    InitializeJarnexEditors();
    InitializeSortingOptions();
    InitializeKnownModules();
    InitializeTypePresets();
    InitializeKyxHistories();
    InitializeKyxMetrics();
    UsageLoggerStartUp();
    StartIdentifierSearcher();
    // Both switches have to be off before the module cache is first asked for a few lines below,
    // and TearDown turns them on again for other tests.
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(false);
    InitializeFileModuleCaches();
    // Called for its effect alone: the cache is there before the first load, which sets values on
    // it.
    ModuleCache();
    ResetAddinSubsystems();
    // Set last, so Log starts with the test body and holds nothing from the start-up above.
    SetDebugLogHook([this](const QString& Msg) { Log.append(Msg); });
  }

  void TearDown() override {
    // Taken off first, since the hook points at this fixture and the finalizers below may still
    // write debug messages.
    SetDebugLogHook({});
    ResetAddinSubsystems();
    // The cache goes down before the explorers and languages that its modules rely on. The
    // finalizers then run roughly against the order of SetUp.
    FinalizeModuleCaches();
    TModuleCache::DefineModuleCacheClass(nullptr);
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
    StopIdentifierSearcher();
    UsageLoggerShutDown();
    FinalizeKyxMetrics();
    FinalizeKyxHistories();
    FinalizeTypePresets();
    FinalizeKnownModules();
    FinalizeSortingOptions();
    FinalizeJarnexEditors();
    FinalizePascalEditors();
    FinalizeModuleEditors();
    FinalizePascalExplorers();
    FinalizeDelphiExplorers();
    FinalizeModuleExplorers();
    FinalizeSourceLanguages();
    FreeModuleEditorOptions();
    FreePreferences();
    FinalizeJarnexOpts();
    FinalizeTipsStore();
    FinalizeFormStateStore();
    FinalizeHistoryManager();
    FinalizeTimers();
    TSettingsFixture::TearDown();
  }

  // The collected debug messages that begin with Start, in the order they came. Since Log is not
  // emptied during a test, a caller that wants only the new ones must skip those it has already
  // seen.
  QStringList LogLines(const QString& Start) const {
    QStringList lines;
    for (const QString& l : Log)
      if (l.startsWith(Start)) lines.append(l);
    return lines;
  }

  QStringList Log;
};

TEST_F(SettingsStoreTest, TheRowsNameTheirKeysInLoadOrder) {
  TKyxSettingsStore store(SsRoot, SsIDE);
  const TKyxSettingsObjects objects = DefaultKyxSettingsObjects();
  QStringList keys;
  // Rows kept per language are asked for Pascal and the others for no language. Cutting off the
  // root leaves an empty string for the row whose key is the root itself.
  for (const TKyxSettingsRow& row : objects.Rows)
    keys.append(store.RowKey(row, row.PerLanguage ? lanPascal : lanUndefined).mid(SsRoot.size()));
  // The positions matter as well as the names: tests below break the Documentation row as Rows[8],
  // which is the ninth entry here.
  EXPECT_EQ(keys, (QStringList{"\\Pascal\\Language\\BDS 23", "\\Pascal\\Editing\\BDS 23",
                               "\\Pascal\\RedivedErivivo\\BDS 23", "\\Pascal\\Preferences\\BDS 23",
                               "\\Pascal\\Sorting\\BDS 23", "\\Options", "\\Metrics",
                               "\\Pascal\\Win32MethodProperty\\BDS 23", "\\Documentation", "\\Tips", "\\FormStore",
                               "\\NavigationHistory", "\\IdentifierSearch", "\\SearchBar", "\\ResStrWizard",
                               "\\AccelKeyWizard", "\\ReservedWordsWizard", "\\ExcludedModules", "", "\\Toolbars"}));
  EXPECT_FALSE(objects.Rows[KyxSettingsExcludedModulesRow].Save);  // loaded only
}

TEST_F(SettingsStoreTest, AnEmptyRootLoadsWithDefaultsAndTheFirstSaveCreatesEveryKeyButTheExcludedModules) {
  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(SsRoot, SsIDE));
  // Loaded values are compared with newly made option objects and not with fixed numbers, so a
  // changed default does not break the test.
  EXPECT_EQ(JarnexOptions()->AddMethodBookmark(), TJarnexOptions().AddMethodBookmark());
  EXPECT_EQ(SortingOptions(lanPascal)->AlignVarsInColumns(), TPascalSortingOptions().AlignVarsInColumns());
  EXPECT_EQ(KyxMetricsOptions()->LongLine(), TKyxLiveMetricsOptions().LongLine());
  EXPECT_EQ(IdentifierSearchOptions().ContextSize(), TIdentifierSearchOptions().ContextSize());
  EXPECT_EQ(KyxHistoryOptions().AutoValidate(), TKyxHistoryOptions().AutoValidate());
  EXPECT_TRUE(FileModuleCache()->PersistentModuleInfo());
  // The cache learns the path of the excluded modules even though the key does not exist yet,
  // because this row opens its key itself.
  EXPECT_EQ(FileModuleCache()->ExclModulesRegPath(), SsRoot + QStringLiteral("\\ExcludedModules"));
  EXPECT_TRUE(LogLines(QStringLiteral("Exception")).isEmpty()) << Log.join(u'\n').toStdString();

  TKyxSettingsStore::SaveKyxSettings(SsRoot, SsIDE);
  // The comparison covers the whole tree below the root, so a key too many fails as surely as one
  // that is missing.
  EXPECT_EQ(SsKeysBelowRoot(), SsGoldenKeys()) << SsKeysBelowRoot().join(u'\n').toStdString();
  EXPECT_TRUE(LogLines(QStringLiteral("Exception")).isEmpty()) << Log.join(u'\n').toStdString();
}

TEST_F(SettingsStoreTest, RegisteredWizardsAndInstalledMethodPropertyOptionsGetTheirKeys) {
  const TModuleEditorWizardClass wizards[] = {ModuleEditorWizardClassOf<TModuleResStrWizard>(),
                                              ModuleEditorWizardClassOf<TFormAcceleratorWizard>(),
                                              ModuleEditorWizardClassOf<TFormatReservedWordsWizard>()};
  for (auto* w : wizards) RegisterModuleEditorWizard(w);
  TWin32MethodPropertyOptions methodProperty;
  // The store is given a pointer to a local object, so it has to be withdrawn at the end of the
  // test, before the object goes out of scope.
  SetWin32MethodPropertyOptions(&methodProperty);

  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(SsRoot, SsIDE));
  EXPECT_EQ(TModuleResStrWizard::Loaded, 0);  // a missing key is never handed to the wizard
  TKyxSettingsStore::SaveKyxSettings(SsRoot, SsIDE);
  QStringList expected = SsGoldenKeys();
  // The method property options add two keys, because their values lie in a subkey for the IDE and
  // its parent is created on the way. Each wizard adds a single key.
  expected << "root\\AccelKeyWizard" << "root\\Pascal\\Win32MethodProperty" << "root\\Pascal\\Win32MethodProperty\\BDS 23"
           << "root\\ReservedWordsWizard" << "root\\ResStrWizard";
  expected.sort(Qt::CaseInsensitive);
  EXPECT_EQ(SsKeysBelowRoot(), expected) << SsKeysBelowRoot().join(u'\n').toStdString();

  // Each wizard reads its own key back.
  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(SsRoot, SsIDE));
  EXPECT_EQ(TModuleResStrWizard::Loaded, 1);
  EXPECT_EQ(TFormAcceleratorWizard::Loaded, 2);
  EXPECT_EQ(TFormatReservedWordsWizard::Loaded, 3);

  SetWin32MethodPropertyOptions(nullptr);
  // The registration would otherwise outlive this test and add wizard keys to the trees that
  // others expect.
  for (auto* w : wizards) UnregisterModuleEditorWizard(w);
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

// The store's objects with every row and step replaced by a recorder of its call.
TKyxSettingsObjects SsRecordingObjects(QStringList& Calls, const QString& LibraryFolder) {
  // Starting from the default objects keeps the real order, keys and flags of the rows. Only what
  // a row or step does is replaced, so the recorded calls show the store's own sequence.
  TKyxSettingsObjects o = DefaultKyxSettingsObjects();
  o.LibraryFolder = LibraryFolder;
  for (TKyxSettingsRow& row : o.Rows) {
    // Without this check a row is no longer passed over because its owner is absent, so the wizard
    // and method property rows are recorded too.
    row.Exists = nullptr;
    // The recorders hold Calls by reference, so the list has to outlive each store made from these
    // objects.
    row.Load = [&Calls](TRegistry&, const QString& Key, TSourceLanguageKind) {
      Calls.append(QStringLiteral("load root") + Key.mid(SsRoot.size()));
    };
    // A row without a save function is left without one, which keeps the excluded modules a row
    // that is only loaded.
    if (row.Save)
      row.Save = [&Calls](TRegistry&, const QString& Key, TSourceLanguageKind) {
        Calls.append(QStringLiteral("save root") + Key.mid(SsRoot.size()));
      };
  }
  // Makes a recorder for a step without arguments. The name is kept as a plain pointer, which is
  // enough because each caller passes a string literal.
  auto step = [&Calls](const char* Name) { return [&Calls, Name] { Calls.append(QString::fromLatin1(Name)); }; };
  auto langStep = [&Calls](const char* Name) {
    return [&Calls, Name](TSourceLanguageKind L) {
      // A step called for a language other than Pascal leaves a question mark in the list and so
      // fails the comparison.
      Calls.append(QString::fromLatin1(Name) + (L == lanPascal ? QStringLiteral(" Pascal") : QStringLiteral(" ?")));
    };
  };
  o.LoadGlobalDelegates = step("LoadGlobalDelegates");
  o.LoadSnippets = langStep("LoadSnippets");
  o.SaveSnippets = langStep("SaveSnippets");
  o.CanSyncOptions = langStep("CanSyncOptions");
  o.SetPersistentModuleInfo = step("PersistentModuleInfo");
  o.LoadTypePresets = step("LoadTypePresets");
  o.SaveTypePresets = step("SaveTypePresets");
  o.LoadFavorites = step("LoadFavorites");
  o.SaveFavorites = step("SaveFavorites");
  o.LoadNavigationHistory = step("LoadNavigationHistory");
  o.SaveNavigationHistory = step("SaveNavigationHistory");
  o.MigrateHistories = step("MigrateHistories");
  o.LoadUsageLog = step("LoadUsageLog");
  o.SaveUsageLog = step("SaveUsageLog");
  return o;
}

// These are the first five rows of the table. They stand apart from the global ones because the
// store puts the PersistentModuleInfo step between the two groups on loading.
const QStringList SsLanguageRows{"root\\Pascal\\Language\\BDS 23", "root\\Pascal\\Editing\\BDS 23",
                                 "root\\Pascal\\RedivedErivivo\\BDS 23", "root\\Pascal\\Preferences\\BDS 23",
                                 "root\\Pascal\\Sorting\\BDS 23"};
// Rows 6 to 17 of the table. The last three, for the excluded modules, the root itself and the
// toolbars, are left out because other steps come between them and their places differ between
// loading and saving.
const QStringList SsGlobalRows{"root\\Options",
                               "root\\Metrics",
                               "root\\Pascal\\Win32MethodProperty\\BDS 23",
                               "root\\Documentation",
                               "root\\Tips",
                               "root\\FormStore",
                               "root\\NavigationHistory",
                               "root\\IdentifierSearch",
                               "root\\SearchBar",
                               "root\\ResStrWizard",
                               "root\\AccelKeyWizard",
                               "root\\ReservedWordsWizard"};

QStringList SsPrefixed(const QString& Prefix, const QStringList& Keys) {
  QStringList result;
  for (const QString& k : Keys) result.append(Prefix + k);
  return result;
}

TEST_F(SettingsStoreTest, TheReservedWordWizardSavesItsTwoOptionsAndReadsThemBack) {
  // The wizard has to be registered before the store runs, or its row has no owner and its key is
  // not written.
  InitializeSampleWizards();
  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(SsRoot, SsIDE));
  TKyxSettingsStore::SaveKyxSettings(SsRoot, SsIDE);
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(SsRoot + QStringLiteral("\\ReservedWordsWizard")));
    // The values are stored as words, a boolean as "False" and the style by its enumeration name,
    // so both names belong to the stored format and cannot be changed freely.
    EXPECT_EQ(registry.ReadString(QStringLiteral("DontAskMeAgain")), QStringLiteral("False"));
    EXPECT_EQ(registry.ReadString(QStringLiteral("ReservedWordStyle")), QStringLiteral("rwsLower"));
  }
  ResWordFmtOptions()->SetDontAskMeAgain(true);
  ResWordFmtOptions()->SetReservedWordStyle(rwsUpper);
  TKyxSettingsStore::SaveKyxSettings(SsRoot, SsIDE);
  // Memory is set back to the opposite values after the save, so what the load brings can only
  // come from the registry.
  ResWordFmtOptions()->SetDontAskMeAgain(false);
  ResWordFmtOptions()->SetReservedWordStyle(rwsLower);
  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(SsRoot, SsIDE));
  EXPECT_TRUE(ResWordFmtOptions()->DontAskMeAgain());
  EXPECT_EQ(ResWordFmtOptions()->ReservedWordStyle(), rwsUpper);
  FinalizeSampleWizards();
}

TEST_F(SettingsStoreTest, TheAcceleratorWizardSavesItsParentFilterAndReadsItBack) {
  InitializeShortcutWizards();
  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(SsRoot, SsIDE));
  TKyxSettingsStore::SaveKyxSettings(SsRoot, SsIDE);
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(SsRoot + QStringLiteral("\\AccelKeyWizard")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("ParentControls")), QStringLiteral("TTabSheet;TNoteBook"));
  }
  // The list is entered with a comma and a blank but comes back joined by a semicolon, so the
  // expected text differs from the one set here.
  SetShortCutParents(QStringLiteral("TPanel, TGroupBox"));
  TKyxSettingsStore::SaveKyxSettings(SsRoot, SsIDE);
  // Emptied so that the old value cannot pass for a loaded one.
  SetShortCutParents(QString());
  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(SsRoot, SsIDE));
  EXPECT_EQ(ShortCutParents(), QStringLiteral("TPanel;TGroupBox"));
  FinalizeShortcutWizards();
}

TEST_F(SettingsStoreTest, RowsAndStepsAreSavedAndLoadedInTheirOrder) {
  TempDir library;
  QStringList calls;
  // The save goes first because it also prepares the load below: the store creates the keys of the
  // rows even though the recorders write nothing into them. On an empty root most rows would be
  // skipped.
  TKyxSettingsStore(SsRoot, SsIDE, SsRecordingObjects(calls, library.Path())).SaveSettings();
  QStringList expected{"SaveSnippets Pascal"};
  // Snippets come before all rows, while favorites, navigation history and type presets come
  // between the global rows and the last two rows.
  expected << SsPrefixed("save ", SsLanguageRows) << SsPrefixed("save ", SsGlobalRows)
           << "SaveFavorites" << "SaveNavigationHistory" << "SaveTypePresets" << "save root"
           << "save root\\Toolbars" << "SaveUsageLog";
  EXPECT_EQ(calls, expected);

  calls.clear();
  EXPECT_TRUE(TKyxSettingsStore(SsRoot, SsIDE, SsRecordingObjects(calls, library.Path())).LoadSettings());
  expected = QStringList{"LoadGlobalDelegates", "LoadSnippets Pascal", "CanSyncOptions Pascal"};
  // Loading is not the save order turned round. The excluded modules have a place only here, and
  // the histories are migrated after the root's own row and before the toolbars.
  expected << SsPrefixed("load ", SsLanguageRows) << "PersistentModuleInfo" << SsPrefixed("load ", SsGlobalRows)
           << "load root\\ExcludedModules" << "LoadTypePresets" << "LoadFavorites" << "LoadNavigationHistory"
           << "load root" << "MigrateHistories" << "load root\\Toolbars" << "LoadUsageLog";
  EXPECT_EQ(calls, expected);
}

TEST_F(SettingsStoreTest, MissingKeysAreSkippedOnLoad) {
  TempDir library;
  QStringList calls;
  // Missing keys are no failure, so the load still answers true.
  EXPECT_TRUE(TKyxSettingsStore(SsRoot, SsIDE, SsRecordingObjects(calls, library.Path())).LoadSettings());
  // Only the rows that open their keys themselves are reached.
  EXPECT_EQ(calls.filter(QStringLiteral("load ")), (QStringList{"load root\\ExcludedModules", "load root"}));
}

TEST_F(SettingsStoreTest, TheEditorOptionsMayFollowTheIDEBeforeTheirStoredValueIsRead) {
  // A stored False counts only when the IDE synchronisation was switched on before the read.
  TModuleEditorOptions::Instance(lanPascal)->ThisIDECanSyncOptions();
  TModuleEditorOptions::Instance(lanPascal)->SetAutoIDESync(false);
  TKyxSettingsStore::SaveKyxSettings(SsRoot, SsIDE);
  // Throws the option object away, so the next Instance() makes a new one and the False below must
  // come from the registry.
  FreeModuleEditorOptions();

  // Works because the CanSyncOptions step runs before the Editing row is read, as the recorded
  // load order shows.
  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(SsRoot, SsIDE));
  EXPECT_TRUE(TModuleEditorOptions::Instance(lanPascal)->CanAutoIDESync());
  EXPECT_FALSE(TModuleEditorOptions::Instance(lanPascal)->AutoIDESync());

  FreeModuleEditorOptions();
  TRegistry reg;
  // Removes the stored False together with its key. As the object was freed as well, neither the
  // registry nor memory holds the old choice.
  reg.DeleteKey(SsRoot + QStringLiteral("\\Pascal\\Editing"));
  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(SsRoot, SsIDE));
  EXPECT_TRUE(TModuleEditorOptions::Instance(lanPascal)->AutoIDESync());  // nothing stored: on
}

TEST_F(SettingsStoreTest, NonDefaultValuesSurviveASaveAndALoad) {
  TModuleExplorerOptions* explorer = ExplorerRegistry->Options(lanPascal);
  TModuleEditorOptions* editor = TModuleEditorOptions::Instance(lanPascal);
  // Each new value is worked out from the current one, by turning it round or shifting it, so it
  // differs from the default whatever that is.
  const bool compress = !explorer->CompressParams();
  const int indention = editor->BlockIndention() + 1;
  const bool derive = !Preferences(lanPascal)->AutoDeriveModuleName();
  const bool align = !SortingOptions(lanPascal)->AlignVarsInColumns();
  // A current value of 3 becomes 4 and any other becomes 3, so the test value always differs from
  // the one in force.
  const int bookmark = JarnexOptions()->AddMethodBookmark() == 3 ? 4 : 3;
  const int longLine = KyxMetricsOptions()->LongLine() + 7;
  const bool wrapped = !KyxDocOptions()->ApplyWrapped();
  const bool validate = !KyxHistoryOptions().AutoValidate();
  const int context = IdentifierSearchOptions().ContextSize() + 1;
  explorer->SetCompressParams(compress);
  editor->SetBlockIndention(indention);
  Preferences(lanPascal)->SetAutoDeriveModuleName(derive);
  SortingOptions(lanPascal)->SetAlignVarsInColumns(align);
  JarnexOptions()->SetAddMethodBookmark(bookmark);
  KyxMetricsOptions()->SetLongLine(longLine);
  KyxDocOptions()->SetApplyWrapped(wrapped);
  KyxHistoryOptions().SetAutoValidate(validate);
  IdentifierSearchOptions().SetContextSize(context);
  TKyxSettingsStore::SaveKyxSettings(SsRoot, SsIDE);

  // From here the old values are put back in memory. Without that, the checks at the end would
  // pass even if the load did nothing.
  explorer->SetCompressParams(!compress);
  editor->SetBlockIndention(indention - 1);
  Preferences(lanPascal)->SetAutoDeriveModuleName(!derive);
  SortingOptions(lanPascal)->SetAlignVarsInColumns(!align);
  // These options are fetched anew on each use and no pointer to them is kept, so they may be
  // freed here, unlike the explorer and editor options held in local variables.
  FinalizeJarnexOpts();  // fresh general and documentation options
  KyxMetricsOptions()->SetLongLine(longLine - 7);
  KyxHistoryOptions().SetAutoValidate(!validate);
  IdentifierSearchOptions().SetContextSize(context - 1);
  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(SsRoot, SsIDE));

  EXPECT_EQ(explorer->CompressParams(), compress);
  EXPECT_EQ(editor->BlockIndention(), indention);
  EXPECT_EQ(Preferences(lanPascal)->AutoDeriveModuleName(), derive);
  EXPECT_EQ(SortingOptions(lanPascal)->AlignVarsInColumns(), align);
  EXPECT_EQ(JarnexOptions()->AddMethodBookmark(), bookmark);
  EXPECT_EQ(KyxMetricsOptions()->LongLine(), longLine);
  EXPECT_EQ(KyxDocOptions()->ApplyWrapped(), wrapped);
  EXPECT_EQ(KyxHistoryOptions().AutoValidate(), validate);
  EXPECT_EQ(IdentifierSearchOptions().ContextSize(), context);
}

// One case of the migration: what the present history and the old one hold when saved, and what
// the present one must hold after the next load.
struct SsMigrationCase {
  const char* Name;
  bool TypeNames;  // else the local-variable lookup
  QStringList Current, Old, Expected;
};

TEST_F(SettingsStoreTest, OldHistoriesMigrateIntoEmptyOnesAndAreDeleted) {
  const SsMigrationCase cases[] = {
      {"empty type names take the old ones", true, {}, {"TFoo", "TBar"}, {"TFoo", "TBar"}},
      {"type names are kept", true, {"TKeep"}, {"TFoo"}, {"TKeep"}},
      {"no old type names", true, {"TKeep"}, {}, {"TKeep"}},
      {"empty look-up takes the old one", false, {}, {"i=Integer"}, {"i=Integer"}},
      {"look-up is kept", false, {"s=string"}, {"i=Integer"}, {"s=string"}},
  };
  for (const SsMigrationCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Type names used to lie under "DataName" and the variable look-up under "LocalVarLookup". The
    // load moves their entries only into a present history that is empty.
    const QString oldName = c.TypeNames ? QStringLiteral("DataName") : QStringLiteral("LocalVarLookup");
    HistoryManager().Clear();
    TStrings& current = c.TypeNames ? TypeNameHistory(lanPascal) : LocalVarLookUp(lanPascal);
    current.AddStrings(c.Current);
    // In the case without old entries the old history is not even asked for, so nothing is stored
    // under its name.
    if (!c.Old.isEmpty()) HistoryManager().GetHistory(oldName).AddStrings(c.Old);
    TKyxSettingsStore::SaveKyxSettings(SsRoot, SsIDE);
    // Both histories are in the registry by now. Emptying memory makes the load and the migration
    // work from the stored ones alone.
    HistoryManager().Clear();

    ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(SsRoot, SsIDE));
    TStrings& loaded = c.TypeNames ? TypeNameHistory(lanPascal) : LocalVarLookUp(lanPascal);
    QStringList entries;
    for (int i = 0; i < loaded.Count(); ++i) entries.append(loaded[i]);
    EXPECT_EQ(entries, c.Expected);
    // The old history has to be gone in each case, also where its entries were not wanted because
    // the present one was kept.
    for (int i = 0; i < HistoryManager().Count(); ++i) EXPECT_NE(HistoryManager().Name(i), oldName);
    TRegistry reg;
    // The stored histories are removed so that one case cannot feed the next.
    reg.DeleteKey(SsRoot + QStringLiteral("\\Histories"));
  }
}

TEST_F(SettingsStoreTest, AFailingRowEndsTheLoadWithFalseAndTheLogLine) {
  // One value from a row before the failing one and one from a row after it are changed and saved,
  // then reset in memory, to show how far the load gets.
  JarnexOptions()->SetAddMethodBookmark(5);
  IdentifierSearchOptions().SetContextSize(IdentifierSearchOptions().ContextSize() + 1);
  const int defaultContext = TIdentifierSearchOptions().ContextSize();
  TKyxSettingsStore::SaveKyxSettings(SsRoot, SsIDE);
  FinalizeJarnexOpts();
  IdentifierSearchOptions().SetContextSize(defaultContext);

  TKyxSettingsObjects objects = DefaultKyxSettingsObjects();
  objects.Rows[8].Load = [](TRegistry&, const QString&, TSourceLanguageKind) {  // row 9
    throw Exception(QStringLiteral("broken documentation"));
  };
  // The error stays inside the store: the caller gets false, and the message goes both to the log
  // and to the application's handler.
  EXPECT_FALSE(TKyxSettingsStore(SsRoot, SsIDE, std::move(objects)).LoadSettings());
  EXPECT_EQ(LogLines(QStringLiteral("Exception in")),
            QStringList{"Exception in TKyxSettingsStore.LoadSettings: broken documentation"});
  EXPECT_EQ(HandledErrors, QStringList{"broken documentation"});
  // The load is not rolled back. Row 6 has already taken its stored 5 when row 9 fails, while row
  // 13 is not reached and keeps its default.
  EXPECT_EQ(JarnexOptions()->AddMethodBookmark(), 5);                      // row 6, before
  EXPECT_EQ(IdentifierSearchOptions().ContextSize(), defaultContext);     // row 13, after
}

// At shut-down each part is saved on its own: one that fails is logged and reported with its
// file, and every other part is still saved.
TEST_F(SettingsStoreTest, AFailingPartIsReportedWithItsFileAndTheOthersAreStillSaved) {
  TempDir library;
  // The two file names serve only to make the messages differ. Nothing is written to them, since
  // the recorders stand in for the real steps.
  const QString snippets = library.File(QStringLiteral("Snippets.xml"));
  const QString favourites = library.File(QStringLiteral("Favorites.xml"));
  const QString full = QStringLiteral("Cannot save %1: No space left on device");
  const struct {
    const char* Part;
    // Replaces a single part with one that throws. As this takes the place of the recorder, the
    // broken part leaves no entry of its own in the list of calls.
    std::function<void(TKyxSettingsObjects&)> Break;
    QString Message;
  } cases[] = {
      {"SaveSnippets Pascal",
       [&](TKyxSettingsObjects& O) {
         O.SaveSnippets = [&](TSourceLanguageKind) { throw EFileStreamError(full.arg(snippets)); };
       },
       full.arg(snippets)},
      {"save root\\Documentation",
       [](TKyxSettingsObjects& O) {
         O.Rows[8].Save = [](TRegistry&, const QString&, TSourceLanguageKind) {
           throw ERegistryException(QStringLiteral("The registry file \"r.kvreg\" is not changed: line 1"));
         };
       },
       QStringLiteral("The registry file \"r.kvreg\" is not changed: line 1")},
      {"SaveFavorites",
       [&](TKyxSettingsObjects& O) { O.SaveFavorites = [&] { throw EFileStreamError(full.arg(favourites)); }; },
       full.arg(favourites)},
  };
  QStringList all;
  // An undisturbed run gives the full list of calls, and each case then expects this list without
  // the broken part.
  TKyxSettingsStore(SsRoot, SsIDE, SsRecordingObjects(all, library.Path())).SaveSettings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Part);
    QStringList calls;
    TKyxSettingsObjects objects = SsRecordingObjects(calls, library.Path());
    c.Break(objects);
    HandledErrors.clear();
    // The log keeps growing over the cases, so the count before the run marks where the new lines
    // begin.
    const int logged = static_cast<int>(LogLines(QStringLiteral("Exception in")).size());
    TKyxSettingsStore(SsRoot, SsIDE, std::move(objects)).SaveSettings();
    QStringList expected = all;
    expected.removeAll(QString::fromLatin1(c.Part));
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(HandledErrors, QStringList{c.Message});
    EXPECT_EQ(LogLines(QStringLiteral("Exception in")).mid(logged),
              QStringList{QStringLiteral("Exception in TKyxSettingsStore.SaveSettings: ") + c.Message});
  }
  // The failures of many parts alike (the one registry file) are reported once.
  TKyxSettingsObjects objects = SsRecordingObjects(all, library.Path());
  // This time each row that can be saved fails with the same text. The single message expected
  // below shows that equal failures reach the handler once and not once per row.
  for (TKyxSettingsRow& row : objects.Rows)
    if (row.Save)
      row.Save = [](TRegistry&, const QString&, TSourceLanguageKind) { throw ERegistryException(QStringLiteral("damaged")); };
  HandledErrors.clear();
  TKyxSettingsStore(SsRoot, SsIDE, std::move(objects)).SaveSettings();
  EXPECT_EQ(HandledErrors, QStringList{QStringLiteral("damaged")});
}

TEST_F(SettingsStoreTest, FailuresBeforeTheRegistryReachTheCallerWithoutALogLine) {
  TempDir library;
  QStringList calls;
  TKyxSettingsObjects objects = SsRecordingObjects(calls, library.Path());
  objects.LoadSnippets = [](TSourceLanguageKind) { throw Exception(QStringLiteral("bad snippets")); };
  // Unlike a failing row, which ends the load with false, a failure in the steps before the
  // registry rows is passed on to the caller. Only the one step that ran earlier is recorded.
  EXPECT_THROW(TKyxSettingsStore(SsRoot, SsIDE, std::move(objects)).LoadSettings(), Exception);
  EXPECT_EQ(calls, QStringList{"LoadGlobalDelegates"});

  // A data file that cannot be copied: its target's name is taken by a folder.
  library.Write(QStringLiteral("Blocked.xml"), "<x/>");
  // The target name becomes a folder with another folder in it, so no file can be put in its
  // place.
  QDir().mkpath(KvProductLocalAppDataPath() + QStringLiteral("Blocked.xml/inner"));
  calls.clear();
  EXPECT_THROW(TKyxSettingsStore(SsRoot, SsIDE, SsRecordingObjects(calls, library.Path())).LoadSettings(),
               std::exception);
  // The data files are copied before the first step of the load, so not even LoadGlobalDelegates
  // has been called.
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_TRUE(LogLines(QStringLiteral("Exception in")).isEmpty());
  EXPECT_TRUE(HandledErrors.isEmpty());
}

TEST_F(SettingsStoreTest, DataFilesBesideTheLibraryGoToTheUsersFoldersWithoutOverwriting) {
  TempDir library;
  library.Write(QStringLiteral("CodeSnippets.xml"), "<snippets/>");
  library.Write(QStringLiteral("Other.xml"), "<other/>");
  library.Write(QStringLiteral("Counts.usage"), "1");
  library.Write(QStringLiteral("Readme.txt"), "text");
  library.Write(QStringLiteral("sub/Deep.xml"), "<deep/>");
  const QString roaming = KvProductAppDataPath();
  const QString local = KvProductLocalAppDataPath();
  // The user already has a file of this name, and its content must survive the copy.
  WriteFile(local + QStringLiteral("Other.xml"), "mine");

  // CodeSnippets.xml goes to the roaming folder, while the other .xml files and the .usage file go
  // to the local one. Readme.txt and the file in the subfolder stay behind, as only files of these
  // types directly beside the library are taken.
  TKyxSettingsStore(SsRoot, SsIDE).CheckUserAppData(library.Path());
  EXPECT_EQ(ReadFile(roaming + QStringLiteral("CodeSnippets.xml")), "<snippets/>");
  EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("CodeSnippets.xml")));
  EXPECT_EQ(ReadFile(local + QStringLiteral("Other.xml")), "mine");
  EXPECT_EQ(ReadFile(local + QStringLiteral("Counts.usage")), "1");
  EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("Readme.txt")));
  EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("Deep.xml")));
  EXPECT_FALSE(QFileInfo::exists(roaming + QStringLiteral("Deep.xml")));
  // A finished copy must leave no temporary or hidden file beside the real ones.
  EXPECT_TRUE(QDir(local).entryList({QStringLiteral("*.tmp"), QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());

  // A missing source copies nothing.
  TKyxSettingsStore::CopyFile(library.File(QStringLiteral("Missing.xml")), local + QStringLiteral("Missing.xml"));
  EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("Missing.xml")));
}

TEST_F(SettingsStoreTest, TheNullSubsystemsAreCalledForSearchBarToolbarsAndSnippets) {
  // The subsystems were reset in SetUp and their null versions note each call, so the lists start
  // empty. The casts fail the test at once if another implementation is installed.
  auto* analysis = dynamic_cast<TNullAnalysisSubsystem*>(AddinSubsystems().Analysis());
  auto* decorations = dynamic_cast<TNullDecorationSubsystem*>(AddinSubsystems().Decorations());
  auto* wizards = dynamic_cast<TNullWizardSubsystem*>(AddinSubsystems().Wizards());
  ASSERT_TRUE(analysis && decorations && wizards);
  // The save has to come first, because it creates the keys for the search bar and the toolbars.
  // On an empty root the load would skip both rows and the lists would lack their load calls.
  TKyxSettingsStore::SaveKyxSettings(SsRoot, SsIDE);
  ASSERT_TRUE(TKyxSettingsStore::LoadKyxSettings(SsRoot, SsIDE));
  EXPECT_EQ(analysis->Calls(), (QStringList{"SaveSearchBarOptions", "LoadSearchBarOptions"}));
  EXPECT_EQ(decorations->Calls(), (QStringList{"SaveToolbars", "LoadToolbars"}));
  EXPECT_EQ(wizards->Calls(), (QStringList{"SaveSnippets", "LoadSnippets"}));
}

}  // namespace
}  // namespace kyx::test
