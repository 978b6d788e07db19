/*
 * Maps the add-in's option objects to registry keys and runs their loading and saving in a fixed
 * order. DefaultRows builds a table of rows whose callbacks find the live object when they are
 * called, and DefaultKyxSettingsObjects adds the steps that are not tied to a row. LoadSettings
 * and SaveSettings walk that table by index, so the order of the push_back calls must match the
 * index constants of the header. LoadRow and SaveRow work out the key, open it where the row asks
 * for that and call the row. Loading stops at the first failure, while saving guards each part
 * separately.
 */
#include "IDEExplorer/DelphiIDE/KyxSettingsStore.h"

#include "Caches/FileModuleCaches.h"
#include "Controls/KvTips.h"
#include "Editing/IdentifierSearcher.h"
#include "Editing/KyxHistories.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodePreferences.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/SortingOpts.h"
#include "Engine/TypePresets.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "OptionsModel/JarnexOpts.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Parser/KyxMetrics.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/UsageLogger.h"
#include "World/AppExceptions.h"
#include "World/ConfigStore.h"
#include "World/DataTyp.h"
#include "World/DebugLog.h"
#include "World/FileUtil.h"
#include "World/FormStates.h"
#include "World/Kyx.HistoryManager.h"
#include "World/KvPaths.h"
#include "World/PropInfo.h"

#include <QDir>
#include <memory>

namespace kyx {

namespace {

using TRow = TKyxSettingsRow;

// A row of the object Get answers for a language (nothing happens when there is none), read
// and written by LoadObject and SaveObject.
template <typename F, typename L, typename S>
TRow ObjectRow(const char* Area, bool PerLanguage, F Get, L LoadObject, S SaveObject) {
  // Get is captured and called at every load and save, not while the table is built, so an object
  // created or freed later is still handled correctly. The key path is ignored because the store
  // has already opened R at that key. When Get answers null during a save, the key has been
  // created but stays without new values.
  TRow row;
  row.Area = QString::fromLatin1(Area);
  row.PerLanguage = PerLanguage;
  row.Load = [Get, LoadObject](TRegistry& R, const QString&, TSourceLanguageKind Language) {
    if (auto* obj = Get(Language)) LoadObject(obj, R);
  };
  row.Save = [Get, SaveObject](TRegistry& R, const QString&, TSourceLanguageKind Language) {
    if (auto* obj = Get(Language)) SaveObject(obj, R);
  };
  return row;
}

// A row persisted by the object's published properties.
template <typename F>
TRow PublishedRow(const char* Area, bool PerLanguage, F Get) {
  // Obj has the static type that Get returns. That is why the Get lambdas below spell out
  // IPublished* or QObject* as their return type.
  return ObjectRow(
      Area, PerLanguage, Get, [](auto* Obj, TRegistry& R) { LoadInstanceFromRegistry(Obj, R); },
      [](auto* Obj, TRegistry& R) { SaveInstanceToRegistry(Obj, R); });
}

// A row persisted by the object's own LoadFromRegistry and SaveToRegistry.
template <typename F>
TRow OwnRow(const char* Area, bool PerLanguage, F Get) {
  return ObjectRow(
      Area, PerLanguage, Get, [](auto* Obj, TRegistry& R) { Obj->LoadFromRegistry(R); },
      [](auto* Obj, TRegistry& R) { Obj->SaveToRegistry(R); });
}

// A row of the options of a code wizard class, only while the class is registered.
TRow WizardRow(const char* Area, const QString& WizardClassName) {
  TRow row;
  row.Area = QString::fromLatin1(Area);
  // The class is looked up by name at each call. A False here stops SaveRow before it creates a
  // key for a wizard that is not registered.
  row.Exists = [WizardClassName](TSourceLanguageKind) {
    int index = -1;
    return FindModuleEditorWizard(WizardClassName, index);
  };
  // Builds a wizard without an owner just for one load or save; the unique_ptr destroys it when
  // the callback ends. Options therefore outlast the call only if LoadOptions puts them somewhere
  // outside the instance.
  auto wizard = [WizardClassName]() -> std::unique_ptr<TModuleEditorWizard> {
    int index = -1;
    if (!FindModuleEditorWizard(WizardClassName, index)) return nullptr;
    return ModuleEditorWizards(index)->Create(nullptr);
  };
  row.Load = [wizard](TRegistry& R, const QString&, TSourceLanguageKind) {
    if (auto w = wizard()) w->LoadOptions(R);
  };
  row.Save = [wizard](TRegistry& R, const QString&, TSourceLanguageKind) {
    if (auto w = wizard()) w->SaveOptions(R);
  };
  return row;
}

TModuleEditorOptions* EditorOptions(TSourceLanguageKind L) { return TModuleEditorOptions::Instance(L); }

// The position in this vector is the row's index: the first five are the per-language rows, then
// come the global ones up to the toolbars at 19. Inserting or moving a row shifts the excluded
// modules (17), histories (18) and toolbars (19), so the constants must change with it.
std::vector<TRow> DefaultRows() {
  std::vector<TRow> rows;
  rows.push_back(PublishedRow("\\Language", true, [](TSourceLanguageKind L) -> IPublished* {
    return ExplorerRegistry ? ExplorerRegistry->Options(L) : nullptr;
  }));
  rows.push_back(PublishedRow("\\Editing", true, [](TSourceLanguageKind L) -> IPublished* { return EditorOptions(L); }));
  TRow intelliReplace = PublishedRow("\\RedivedErivivo", true, [](TSourceLanguageKind L) -> IPublished* {
    auto* options = EditorOptions(L);
    return options ? options->GetRedivedErivivoOptions() : nullptr;
  });
  // Without this test a save would create the key even for a language that has no such options.
  intelliReplace.Exists = [](TSourceLanguageKind L) {
    auto* options = EditorOptions(L);
    return options && options->GetRedivedErivivoOptions();
  };
  rows.push_back(std::move(intelliReplace));
  rows.push_back(PublishedRow("\\Preferences", true, [](TSourceLanguageKind L) -> IPublished* { return Preferences(L); }));
  rows.push_back(OwnRow("\\Sorting", true, [](TSourceLanguageKind L) { return SortingOptions(L); }));

  TRow general = OwnRow("\\Options", false, [](TSourceLanguageKind) { return JarnexOptions(); });
  // The init-capture copies the old callback before general.Load is replaced. Capturing general by
  // reference instead would make the new callback call itself without end. Both objects read from
  // the same open key, so their value names share one space.
  general.Load = [load = general.Load](TRegistry& R, const QString& Key, TSourceLanguageKind L) {
    load(R, Key, L);
    if (auto* ide = IDEIntegrationOptionsIfExists()) LoadInstanceFromRegistry(ide, R);
  };
  general.Save = [save = general.Save](TRegistry& R, const QString& Key, TSourceLanguageKind L) {
    save(R, Key, L);
    if (auto* ide = IDEIntegrationOptionsIfExists()) SaveInstanceToRegistry(ide, R);
  };
  rows.push_back(std::move(general));
  rows.push_back(OwnRow("\\Metrics", false, [](TSourceLanguageKind) { return KyxMetricsOptions(); }));
  // Marked per-language for the sake of its key, but it stands at index 7, outside the first five.
  // LoadRows and saveRows therefore handle it once, with Pascal as the language.
  TRow methodProperty = PublishedRow("\\Win32MethodProperty", true,
                                     [](TSourceLanguageKind) -> IPublished* { return Win32MethodPropertyOptions(); });
  methodProperty.Exists = [](TSourceLanguageKind) { return Win32MethodPropertyOptions() != nullptr; };
  rows.push_back(std::move(methodProperty));
  rows.push_back(OwnRow("\\Documentation", false, [](TSourceLanguageKind) { return KyxDocOptions(); }));
  rows.push_back(PublishedRow("\\Tips", false, [](TSourceLanguageKind) -> QObject* { return &TipsStore(); }));
  rows.push_back(OwnRow("\\FormStore", false, [](TSourceLanguageKind) { return &FormStateStore(); }));
  rows.push_back(PublishedRow("\\NavigationHistory", false,
                              [](TSourceLanguageKind) -> IPublished* { return &KyxHistoryOptions(); }));
  rows.push_back(OwnRow("\\IdentifierSearch", false, [](TSourceLanguageKind) {
    return IdentifierSearcherStarted() ? &IdentifierSearchOptions() : nullptr;
  }));

  TRow searchBar;
  searchBar.Area = QStringLiteral("\\SearchBar");
  searchBar.Load = [](TRegistry& R, const QString&, TSourceLanguageKind) {
    AddinSubsystems().Analysis()->LoadSearchBarOptions(R);
  };
  searchBar.Save = [](TRegistry& R, const QString&, TSourceLanguageKind) {
    AddinSubsystems().Analysis()->SaveSearchBarOptions(R);
  };
  rows.push_back(std::move(searchBar));

  rows.push_back(WizardRow("\\ResStrWizard", ModuleResStrWizardName));
  rows.push_back(WizardRow("\\AccelKeyWizard", AcceleratorWizardName));
  rows.push_back(WizardRow("\\ReservedWordsWizard", FormatResWordsWizardName));

  // Save is left empty, so SaveRow returns before it touches the key.
  TRow excluded;
  excluded.Area = QStringLiteral("\\ExcludedModules");
  excluded.Kind = TRow::skPath;
  excluded.Load = [](TRegistry&, const QString& Key, TSourceLanguageKind) {
    // The cast gives null both when there is no cache and when the cache is of another class; the
    // row then does nothing. The path has to be set before the modules are loaded.
    if (auto* cache = dynamic_cast<TFileModuleCache*>(ModuleCacheIfExists())) {
      cache->SetExclModulesRegPath(Key);
      cache->LoadExcludedModules();
    }
  };
  rows.push_back(std::move(excluded));

  // Area stays empty, so RowKey answers the registry root itself, and the section name is added
  // below it. For a root "R" the histories live in "R\Histories".
  TRow histories;
  histories.Kind = TRow::skPath;
  histories.Load = [](TRegistry&, const QString& Key, TSourceLanguageKind) {
    auto store = TConfigStore::CreateRegistry(HKEY_CURRENT_USER, Key);
    HistoryManager().LoadFromConfig(*store, KyxSettingsHistoriesSection.toString());
  };
  histories.Save = [](TRegistry& R, const QString& Key, TSourceLanguageKind) {
    // The section exists even while there is no history.
    const QString section = Key + u'\\' + KyxSettingsHistoriesSection.toString();
    // The throw turns a key that cannot be created into a noted failure of this row only; the rows
    // and steps after it are still saved.
    if (!R.OpenKey(section, true)) throw ERegistryException(QStringLiteral("Failed to create key ") + section);
    R.CloseKey();
    auto store = TConfigStore::CreateRegistry(HKEY_CURRENT_USER, Key);
    HistoryManager().SaveToConfig(*store, KyxSettingsHistoriesSection.toString());
  };
  rows.push_back(std::move(histories));

  // Kind keeps its default skOpenKey although the callbacks use only the path. On load a missing
  // key thus skips LoadToolbars altogether, and on save the key exists before SaveToolbars runs.
  TRow toolbars;
  toolbars.Area = QStringLiteral("\\Toolbars");
  toolbars.Load = [](TRegistry&, const QString& Key, TSourceLanguageKind) {
    AddinSubsystems().Decorations()->LoadToolbars(Key);
  };
  toolbars.Save = [](TRegistry&, const QString& Key, TSourceLanguageKind) {
    AddinSubsystems().Decorations()->SaveToolbars(Key);
  };
  rows.push_back(std::move(toolbars));
  return rows;
}

}  // namespace

// Names are compared without regard to case. If the old history has three entries and History
// already has one, History keeps its one entry and the old three are dropped. An unknown OldName
// changes nothing, so running the migration again is harmless.
void MigrateKyxHistory(const QString& OldName, TStrings& History) {
  THistoryManager& manager = HistoryManager();
  bool oldExists = false;
  for (int i = 0; i < manager.Count() && !oldExists; ++i)
    oldExists = SameText(manager.Name(i), OldName);
  if (!oldExists) return;
  // The entries have to be taken over before the old history is deleted in the next step.
  if (History.Count() == 0) History.AddStrings(manager.GetHistory(OldName));
  manager.DeleteHistory(OldName);
}

// The steps are lambdas that look up subsystems and stores when run, so building this structure
// does not need them to exist yet. Only LibraryFolder and the rows are worked out at once. Stores
// that may be absent are tested for null inside their step.
TKyxSettingsObjects DefaultKyxSettingsObjects() {
  TKyxSettingsObjects o;
  o.Rows = DefaultRows();
  o.LibraryFolder = GetModulePath();
  o.LoadGlobalDelegates = [] { LoadGlobalDelegates(); };
  o.LoadSnippets = [](TSourceLanguageKind L) { AddinSubsystems().Wizards()->LoadSnippets(L); };
  o.SaveSnippets = [](TSourceLanguageKind L) { AddinSubsystems().Wizards()->SaveSnippets(L); };
  o.CanSyncOptions = [](TSourceLanguageKind L) {
    if (auto* options = EditorOptions(L)) options->ThisIDECanSyncOptions();
  };
  o.SetPersistentModuleInfo = [] {
    if (auto* cache = dynamic_cast<TFileModuleCache*>(ModuleCacheIfExists())) cache->SetPersistentModuleInfo(true);
  };
  o.LoadTypePresets = [] {
    if (TypePresetStore) TypePresetStore->LoadPresets();
  };
  o.SaveTypePresets = [] {
    if (TypePresetStore) TypePresetStore->SavePresets();
  };
  o.LoadFavorites = [] { KyxFavoritesStore().LoadFavorites(); };
  o.SaveFavorites = [] { KyxFavoritesStore().SaveFavorites(); };
  o.LoadNavigationHistory = [] { KyxHistoryManager().LoadHistory(); };
  o.SaveNavigationHistory = [] { KyxHistoryManager().SaveHistory(); };
  // Both old names move into Pascal histories. This has to follow the loading of the histories
  // row, since the migration searches the names the history manager holds by then.
  o.MigrateHistories = [] {
    MigrateKyxHistory(QStringLiteral("DataName"), TypeNameHistory(lanPascal));
    MigrateKyxHistory(QStringLiteral("LocalVarLookup"), LocalVarLookUp(lanPascal));
  };
  o.LoadUsageLog = [] {
    if (auto* logger = UsageLogger()) logger->Load();
  };
  o.SaveUsageLog = [] {
    if (auto* logger = UsageLogger()) logger->Save();
  };
  return o;
}

TKyxSettingsStore::TKyxSettingsStore(const QString& RegRootPath, const QString& RegSubKeyIDEName,
                                     TKyxSettingsObjects Objects)
    : FRegRootPath(RegRootPath), FRegSubKeyIDEName(RegSubKeyIDEName), FObjects(std::move(Objects)) {}

// The store lives only for this call. Load and save share no store object; what lasts between them
// is held by the option objects themselves.
bool TKyxSettingsStore::LoadKyxSettings(const QString& RegRootPath, const QString& RegSubKeyIDEName) {
  TKyxSettingsStore store(RegRootPath, RegSubKeyIDEName);
  return store.LoadSettings();
}

void TKyxSettingsStore::SaveKyxSettings(const QString& RegRootPath, const QString& RegSubKeyIDEName,
                                        TStepFailures* Failures) {
  TKyxSettingsStore store(RegRootPath, RegSubKeyIDEName);
  store.SaveSettings(Failures);
}

// The list is built once and handed out by reference. LoadRows and saveRows take its front entry
// as the language of late per-language rows, so it must not be empty and Pascal must stay first.
const std::vector<TKyxSettingsStore::TLanguageKey>& TKyxSettingsStore::Languages() {
  static const std::vector<TLanguageKey> languages{{lanPascal, u"\\Pascal"}};
  return languages;
}

// The pieces are joined without adding separators, so Area and the IDE sub-key must bring their
// own leading backslash. With root "R" and IDE sub-key "\BDS 23", the sorting row for Pascal gives
// "R\Pascal\Sorting\BDS 23" and the metrics row gives "R\Metrics". A per-language row with a
// language not in the list loses only the language part.
QString TKyxSettingsStore::RowKey(const TKyxSettingsRow& Row, TSourceLanguageKind Language) const {
  if (!Row.PerLanguage) return FRegRootPath + Row.Area;
  for (const TLanguageKey& l : Languages())
    if (l.Language == Language) return FRegRootPath + l.SubKey.toString() + Row.Area + FRegSubKeyIDEName;
  return FRegRootPath + Row.Area + FRegSubKeyIDEName;
}

namespace {

// The message of the exception being handled.
QString CurrentExceptionMessage() {
  // A bare throw raises the current exception again to find its type. Call this only from inside a
  // catch block; elsewhere it would end the program.
  try {
    throw;
  } catch (const std::exception& E) {
    return ExceptionMessage(E);
  } catch (...) {
    return QStringLiteral("Unknown exception");
  }
}

// Steps may be left empty, for instance by a caller that supplies its own objects. Calling an
// empty std::function would throw, so it is skipped.
void Run(const std::function<void()>& Step) {
  if (Step) Step();
}

void Run(const std::function<void(TSourceLanguageKind)>& Step, TSourceLanguageKind L) {
  if (Step) Step(L);
}

}  // namespace

void TKyxSettingsStore::LoadRow(TRegistry& R, const TKyxSettingsRow& Row, TSourceLanguageKind Language) {
  if (!Row.Load || (Row.Exists && !Row.Exists(Language))) return;
  const QString key = RowKey(Row, Language);
  if (Row.Kind == TKyxSettingsRow::skPath) {
    // No key is opened here, so a skPath row runs even if its key is missing and must cope with
    // that itself.
    Row.Load(R, key, Language);
    return;
  }
  if (!R.OpenKeyReadOnly(key)) return;  // first run: the object keeps its defaults
  // An exception here leaves the key open, which is acceptable on load because LoadSettings gives
  // up and does not use this registry object again.
  Row.Load(R, key, Language);
  R.CloseKey();
}

void TKyxSettingsStore::SaveRow(TRegistry& R, const TKyxSettingsRow& Row, TSourceLanguageKind Language) {
  if (!Row.Save || (Row.Exists && !Row.Exists(Language))) return;
  const QString key = RowKey(Row, Language);
  if (Row.Kind == TKyxSettingsRow::skPath) {
    Row.Save(R, key, Language);
    return;
  }
  if (!R.OpenKey(key, true)) throw ERegistryException(QStringLiteral("Failed to create key ") + key);
  // Unlike on load, the same registry object goes on to the next row after a failure, so the key
  // must be closed on both ways out.
  try {
    Row.Save(R, key, Language);
  } catch (...) {
    R.CloseKey();  // the next part starts from the root
    throw;
  }
  R.CloseKey();
}

// The rows after the per-language ones are loaded once; a language row among them (the
// method property options) belongs to the first language, Pascal.
void TKyxSettingsStore::LoadRows(TRegistry& R, int First, int Last) {
  // Last is included. The size test lets a store with fewer rows work: with five rows, a call for
  // 5 to 16 does nothing.
  for (int i = First; i <= Last && i < static_cast<int>(FObjects.Rows.size()); ++i) {
    const TKyxSettingsRow& row = FObjects.Rows[i];
    LoadRow(R, row, row.PerLanguage ? Languages().front().Language : lanUndefined);
  }
}

bool TKyxSettingsStore::LoadSettings() {
  // Outside the handler: what fails here reaches the caller.
  CheckUserAppData(FObjects.LibraryFolder);
  // The data files are copied before this and the snippets step, so a new user's first load
  // already finds them in place.
  Run(FObjects.LoadGlobalDelegates);
  for (const TLanguageKey& l : Languages()) Run(FObjects.LoadSnippets, l.Language);

  try {
    {
      // This registry object serves rows 0 to 16 and is destroyed at the end of the inner block,
      // before the excluded modules and the steps with their own files run.
      TRegistry reg;
      for (const TLanguageKey& l : Languages()) {
        Run(FObjects.CanSyncOptions, l.Language);
        for (int i = 0; i < KyxSettingsLanguageRowCount && i < static_cast<int>(FObjects.Rows.size()); ++i)
          LoadRow(reg, FObjects.Rows[i], l.Language);
      }
      // Comes after the language options and before the excluded modules are loaded into the same
      // cache.
      Run(FObjects.SetPersistentModuleInfo);
      LoadRows(reg, KyxSettingsLanguageRowCount, KyxSettingsExcludedModulesRow - 1);
    }
    TRegistry reg;
    LoadRows(reg, KyxSettingsExcludedModulesRow, KyxSettingsExcludedModulesRow);
    Run(FObjects.LoadTypePresets);
    Run(FObjects.LoadFavorites);
    Run(FObjects.LoadNavigationHistory);
    LoadRows(reg, KyxSettingsHistoriesRow, KyxSettingsHistoriesRow);
    Run(FObjects.MigrateHistories);
    LoadRows(reg, KyxSettingsToolbarsRow, KyxSettingsToolbarsRow);
    Run(FObjects.LoadUsageLog);
    return true;
  } catch (...) {
    // What was loaded before the failure stays in the objects, and the remaining rows and steps
    // are not run. The message is read first, while the exception is still the current one.
    OutputDebugStrFmt(u"Exception in TKyxSettingsStore.LoadSettings: %s", {CurrentExceptionMessage()}, 0);
    HandleCurrentException();
    return false;
  }
}

void TKyxSettingsStore::SaveSettings(TStepFailures* Failures) {
  // Each part is saved on its own: a part that cannot be written (a full disk, a damaged
  // registry file) is reported with its file and the other parts are still saved. The parts
  // that fail alike (the one registry file) are reported once.
  TStepFailures own;
  // Without a list from the caller, failures are collected in the local one, which lives until the
  // whole save is over.
  TStepFailures& failures = Failures ? *Failures : own;
  // Wraps one part. The exception is logged here and thrown on so that the failure list can note
  // it; swallowing it here would hide the failure from the caller.
  const auto guarded = [&failures](const auto& Step) {
    failures.Run([&] {
      try {
        Step();
      } catch (...) {
        OutputDebugStr(QStringLiteral("Exception in TKyxSettingsStore.SaveSettings: ") + CurrentExceptionMessage(), 0);
        throw;
      }
    });
  };
  for (const TLanguageKey& l : Languages()) guarded([&] { Run(FObjects.SaveSnippets, l.Language); });
  std::unique_ptr<TRegistry> reg;
  // If creating the registry object fails, reg stays null and all rows are skipped, but the
  // favorites, presets and other file-based steps still run.
  guarded([&] { reg = std::make_unique<TRegistry>(); });
  const auto saveRows = [&](int First, int Last) {
    if (!reg) return;
    for (int i = First; i <= Last && i < static_cast<int>(FObjects.Rows.size()); ++i) {
      const TKyxSettingsRow& row = FObjects.Rows[i];
      // The guard sits inside the loop, so one row that cannot be written costs only that row.
      guarded([&] { SaveRow(*reg, row, row.PerLanguage ? Languages().front().Language : lanUndefined); });
    }
  };
  if (reg)
    for (const TLanguageKey& l : Languages())
      for (int i = 0; i < KyxSettingsLanguageRowCount && i < static_cast<int>(FObjects.Rows.size()); ++i)
        guarded([&] { SaveRow(*reg, FObjects.Rows[i], l.Language); });
  // Covers 5 to 16. Index 17, the excluded modules, is left out, and the histories and toolbars
  // follow further down as 18 to 19.
  saveRows(KyxSettingsLanguageRowCount, KyxSettingsExcludedModulesRow - 1);
  guarded([&] { Run(FObjects.SaveFavorites); });
  guarded([&] { Run(FObjects.SaveNavigationHistory); });
  guarded([&] { Run(FObjects.SaveTypePresets); });
  saveRows(KyxSettingsHistoriesRow, KyxSettingsToolbarsRow);
  guarded([&] { Run(FObjects.SaveUsageLog); });
}

void TKyxSettingsStore::CheckUserAppData() { CheckUserAppData(GetModulePath()); }

void TKyxSettingsStore::CheckUserAppData(const QString& LibraryFolder) {
  // Only the folder itself is listed, sorted by name within each pattern, and hidden files are
  // included.
  const QDir folder(LibraryFolder);
  for (const char* pattern : {"*.usage", "*.xml"})
    for (const QString& name : folder.entryList({QString::fromLatin1(pattern)}, QDir::Files | QDir::Hidden, QDir::Name))
      DirScannerEmitFile(folder.filePath(name));
}

void TKyxSettingsStore::DirScannerEmitFile(const QString& FileName) {
  const QString name = ExtractFileName(FileName);
  // The test is "contains" on the upper-cased name, so "MyCodeSnippets.xml" would also go to the
  // product's application data folder, while "Notes.xml" goes to the local one.
  const QString target = name.toUpper().contains(QStringLiteral("CODESNIPPETS.XML")) ? KvProductAppDataPath()
                                                                                    : KvProductLocalAppDataPath();
  CopyFile(FileName, IncludeTrailingPathDelimiter(target) + name);
}

void TKyxSettingsStore::CopyFile(const QString& Source, const QString& Target) {
  // A file the user already has is kept, so repeating the copy at every load does not undo the
  // user's changes.
  if (!FileExists(Source) || FileExists(Target)) return;
  // The kyx:: prefix is required: inside the class a plain CopyFile names this method, which would
  // then call itself.
  kyx::CopyFile(Source, Target);
}

}  // namespace kyx
