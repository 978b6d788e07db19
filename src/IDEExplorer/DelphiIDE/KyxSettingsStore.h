// The settings store of the add-in: loads and saves, in one pass, every persistent setting that
// lives in the registry or in data files read at start-up. The store only decides where each
// object is kept and in which order; every object reads and writes its own values.
//
// The registry layout, in the order of loading (saving uses the same keys; "root" is the
// product's key of the settings version, "BDS 23" the IDE sub-key):
//    1 root\Pascal\Language\BDS 23             module explorer options
//    2 root\Pascal\Editing\BDS 23              module editor options
//    3 root\Pascal\RedivedErivivo\BDS 23       intelli-replace options, when they exist
//    4 root\Pascal\Preferences\BDS 23          code-generation preferences
//    5 root\Pascal\Sorting\BDS 23              sorting options
//    6 root\Options                            general options, then the IDE integration options
//    7 root\Metrics                            live metrics options
//    8 root\Pascal\Win32MethodProperty\BDS 23  method property options, when installed
//    9 root\Documentation                      documentation options
//   10 root\Tips                               tips store
//   11 root\FormStore                          window states
//   12 root\NavigationHistory                  navigation history options
//   13 root\IdentifierSearch                   identifier search options
//   14 root\SearchBar                          search bar options (analysis subsystem)
//   15 root\ResStrWizard                       options of "TModuleResStrWizard", when registered
//   16 root\AccelKeyWizard                     options of "TFormAcceleratorWizard", likewise
//   17 root\ReservedWordsWizard                options of "TFormatReservedWordsWizard", likewise
//   18 root\ExcludedModules                    the module cache's excluded modules (load only)
//   19 root, section "Histories"               named combo-box histories
//   20 root\Toolbars                           toolbar layouts (decoration subsystem)
// Further steps keep their own files: the global delegates (load only), each language's code
// snippets, the type presets, the favorites, the navigation history and the usage log.
//
// Loading never writes; saving writes every row but 18. The command data module loads once at
// start-up and saves only when that load answered True, so a broken start never overwrites
// good settings with defaults.
#pragma once

#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "World/AppExceptions.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

namespace kyx {

class TRegistry;

// One row of the layout. A per-language row's key is root + language sub-key + Area + IDE
// sub-key, a global row's root + Area.
struct TKyxSettingsRow {
  enum TKind : uint8_t {
    // The store opens the key (read-only on load, skipping a missing key; created on save),
    // hands the open registry object to Load or Save and closes the key.
    skOpenKey,
    // The object is given the key's path and opens it itself; the store opens nothing.
    skPath,
  };
  using TOperation = std::function<void(TRegistry& R, const QString& Key, TSourceLanguageKind Language)>;

  QString Area;
  bool PerLanguage = false;
  TKind Kind = skOpenKey;
  // Empty: the row always takes part; otherwise only while it answers True.
  std::function<bool(TSourceLanguageKind Language)> Exists;
  TOperation Load;
  // Empty: the row is never saved.
  TOperation Save;
};

// The objects of the store: the 20 rows in load order and the further steps.
struct TKyxSettingsObjects {
  using TLanguageStep = std::function<void(TSourceLanguageKind Language)>;
  using TStep = std::function<void()>;

  std::vector<TKyxSettingsRow> Rows;
  // The folder whose data files the load copies first: the library's own folder.
  QString LibraryFolder;
  TStep LoadGlobalDelegates;
  TLanguageStep LoadSnippets, SaveSnippets;
  // Marks the language's editor options as coming from an IDE that can supply them.
  TLanguageStep CanSyncOptions;
  TStep SetPersistentModuleInfo;
  TStep LoadTypePresets, SaveTypePresets;
  TStep LoadFavorites, SaveFavorites;
  TStep LoadNavigationHistory, SaveNavigationHistory;
  // The migrations of older histories that follow row 19.
  TStep MigrateHistories;
  TStep LoadUsageLog, SaveUsageLog;
};

// The add-in's own objects.
TKyxSettingsObjects DefaultKyxSettingsObjects();

// Index of the rows that the steps refer to (0-based: row 1 is 0).
inline constexpr int KyxSettingsLanguageRowCount = 5;
inline constexpr int KyxSettingsExcludedModulesRow = 17;
inline constexpr int KyxSettingsHistoriesRow = 18;
inline constexpr int KyxSettingsToolbarsRow = 19;
// The section of the named histories below the registry root.
inline constexpr QStringView KyxSettingsHistoriesSection = u"Histories";

// The migrations of older histories: when the language's history is empty it takes the old
// history's entries; the old history is deleted in any case.
void MigrateKyxHistory(const QString& OldName, TStrings& History);

class TKyxSettingsStore : public TObject {
public:
  TKyxSettingsStore(const QString& RegRootPath, const QString& RegSubKeyIDEName,
                    TKyxSettingsObjects Objects = DefaultKyxSettingsObjects());

  // Creates a store, runs LoadSettings, frees the store and answers its result.
  static bool LoadKyxSettings(const QString& RegRootPath, const QString& RegSubKeyIDEName);
  // Creates a store, runs SaveSettings, frees the store.
  static void SaveKyxSettings(const QString& RegRootPath, const QString& RegSubKeyIDEName,
                              TStepFailures* Failures = nullptr);

  // False when a row or step failed from the registry on (logged and reported); what raises
  // in the data-file copy, the global delegates or the snippets reaches the caller.
  bool LoadSettings();
  // Never raises: each part (the snippets, each option row, the favourites, the histories,
  // the presets, the usage log) is saved on its own; a part that fails is logged and its
  // failure, which names its file, is noted in Failures (reported at the end when none is
  // given, each distinct failure once), and the other parts are still saved.
  void SaveSettings(TStepFailures* Failures = nullptr);

  // Copies the ".usage" and then the ".xml" files of LibraryFolder (without sub-folders) into
  // the user's data folders: "CodeSnippets.xml" into the roaming folder, the others into the
  // local folder.
  void CheckUserAppData(const QString& LibraryFolder);
  void CheckUserAppData();
  // Copies Source to Target only when Source exists and Target does not; the copy goes
  // through a temporary file and a rename, so a target is never overwritten or left half.
  static void CopyFile(const QString& Source, const QString& Target);
  // The target of one data file found by the scan.
  void DirScannerEmitFile(const QString& FileName);

  const QString& RegRootPath() const { return FRegRootPath; }
  const QString& RegSubKeyIDEName() const { return FRegSubKeyIDEName; }
  // The key of a row for a language (lanUndefined for a global row).
  QString RowKey(const TKyxSettingsRow& Row, TSourceLanguageKind Language) const;

  // The languages that have settings, with their sub-keys.
  struct TLanguageKey {
    TSourceLanguageKind Language;
    QStringView SubKey;
  };
  static const std::vector<TLanguageKey>& Languages();

private:
  void LoadRow(TRegistry& R, const TKyxSettingsRow& Row, TSourceLanguageKind Language);
  void SaveRow(TRegistry& R, const TKyxSettingsRow& Row, TSourceLanguageKind Language);
  void LoadRows(TRegistry& R, int First, int Last);

  QString FRegRootPath;
  QString FRegSubKeyIDEName;
  TKyxSettingsObjects FObjects;
};

}  // namespace kyx
