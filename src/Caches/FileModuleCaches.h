// The file module cache: the module cache whose modules are source files named by their paths.
//
// Each file gets an entry with a fresh module ID. A module's text comes from the file (or,
// through the buffer hooks that a subclass fills, from an open editor buffer); a timer walks
// the entries and notices files that changed behind the cache's back; a user-kept list of
// excluded modules lives in the registry; type queries that no cached module answers go on to
// the known-modules cache, which is fed with the parsed modules when the cache shuts down.
//
// Change detection keeps two stamps per entry: the 32-bit file age of the text handed out
// (TModuleInfo::TimeStamp, comparable with an editor buffer's stamp) and the file's full
// signature (modification time in nanoseconds, size, file identity), so that a save within the
// age's two-second resolution is not missed.
//
// Everything here runs on the main thread; the worker only calls CreateExplorer (inside the
// cache lock).
#pragma once

#include "Caches/ModuleCaches.h"

#include <QString>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>

namespace kyx {

class TOneShotTimer;
class TStringList;
class TStrings;

// Pause between two passes of the file check, and step between two entries of one pass (ms).
inline constexpr int IdleFileCheckDelay = 10000;
inline constexpr int LoopFileCheckDelay = 100;

// The most excluded-module values read from the registry, whatever its "Count" value says.
inline constexpr int MaxExcludedModules = 100000;

// A file as seen on disk, for change detection.
struct TFileSignature {
  bool Exists = false;
  int64_t ModifiedNS = 0;  // modification time, nanoseconds since the epoch
  int64_t Size = 0;
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool operator==(const TFileSignature&) const = default;
};

// The file's signature; Exists is False when it cannot be found.
TFileSignature GetFileSignature(const QString& FileName);
// The file age of a signature; -1 when the file does not exist.
int32_t FileAgeOf(const TFileSignature& Signature);
// The file's age; -1 when it does not exist.
int32_t GetFileAge(const QString& FileName);

// An entry of the file module cache: it keeps its module name in a field of its own.
class TKyxModuleInfo : public TModuleInfo {
public:
  TKyxModuleInfo(int32_t AID, const QString& AModuleName);

  QString GetModuleName() const override;
  // Writes the name into the tree's file name, then keeps it (under the cache lock when the
  // entry is in a cache, since the worker reads the name).
  void SetModuleName(const QString& Value) override;

  // The signature of the file whose text was handed out last; Exists is False when the text
  // came from a buffer or no file was read.
  const TFileSignature& FileSignature() const { return FFileSignature; }
  void SetFileSignature(const TFileSignature& Value) { FFileSignature = Value; }

protected:
  ~TKyxModuleInfo() override;

private:
  friend class TFileModuleCache;

  QString FModuleName;
  TFileSignature FFileSignature;
  // The file state whose read failure was reported; a failure of the same state is not
  // reported again.
  bool FReadFailureReported = false;
  TFileSignature FReadFailureSignature;
};

class TFileModuleCache : public TModuleCache {
public:
  TFileModuleCache();
  ~TFileModuleCache() override;
  const char* ClassName() const override { return "TFileModuleCache"; }

  // Second step of construction: the base's, then the first NewModel.
  void Init() override;

  // --- overrides of the module cache ---
  // Under the cache lock, CheckTimeStamp for every entry.
  void ApplicationActivate(TObject* Sender) override;
  // The registry's explorer for the module's file name; the silent abort when no language
  // claims it.
  std::unique_ptr<TModuleExplorer> CreateExplorer(TModuleInfo* Info) override;
  // Not empty, a registered language claims the extension, not excluded, and the file exists
  // or a buffer holds it.
  bool IsCachedModuleFile(const QString& ModuleName) override;
  void LoadClassesInList(TStringList& ClassList, TCodeItems Kinds, TSourceLanguageKind Language) override;
  // Under the cache lock the buffered text when a buffer holds the file; else the file read and
  // decoded after its byte-order mark (EUnsupportedTextEncoding for an encoding that cannot be
  // decoded).
  void GetFileCode(const QString& FileName, QString& Code) override;
  void GetModulesContainingType(TSourceLanguageKind Language, const QString& RefTypeName, TCodeItems Kinds,
                                TClassAspect Aspect, bool JustFileNames, TTypeLocationList& Locations) override;
  bool LocateModuleContainingClass(TSourceLanguageKind Language, const QString& RefTypeName, TCodeItems Kinds,
                                   QString& ModuleName, bool JustFileName) override;
  // The entry's tree, parsed at once when it is not synchronised; nil when there is none.
  TModuleItem* ReferToModule(int AID) override;
  TModuleItem* ReferToModule(const QString& ModuleName) override;
  // The entry of that name, added when the file is cacheable; its time stamp is checked. Nil
  // for a file that is not cacheable.
  TModuleInfo* ReferToModuleInfo(const QString& ModuleName) override;
  using TModuleCache::ReferToModuleInfo;
  // The module's text: the buffer's, else the file's; empty text makes the entry msUnavailable.
  QString GetModuleCode(TModuleInfo* Info) override;
  // Clears the list, restarts the module IDs, inserts the default files and hands out their
  // code at once.
  void NewModel() override;
  // Stops the file check and the worker, then commits the known modules when asked to.
  void Terminate() override;

  // --- hooks for editor buffers (nothing here) ---
  // The buffer's text of the entry's file; sets the entry's TimeStamp.
  virtual bool GetBufferedModuleCode(TModuleInfo* Info, QString& Code);
  virtual bool GetBufferedTimeStamp(TModuleInfo* Info, int32_t& Age);
  virtual void InsertDefaultFiles();
  virtual bool IsBufferedFile(const QString& FileName);
  virtual bool SaveBufferedModuleCode(TModuleInfo* Info, const QString& Code);

  // --- entries by file name ---
  // A new entry (not in the list) with the next module ID; the caller holds its reference.
  TKyxModuleInfo* NewModuleInfo(const QString& AModuleName);
  // ReferToModuleInfo for every name.
  void FilesToModuleInfos(const TStrings& Files);
  // Appends the name when it is cacheable and not yet listed.
  void AddModuleToFiles(const QString& ModuleName, TStrings& Files);
  // Offers the text to the buffer hook; when no buffer takes it, writes the file as UTF-8 with
  // a byte-order mark.
  void SaveFileCode(const QString& FileName, const QString& Code);

  // --- time stamps ---
  // When the debug option CheckTimeStamps is on and the entry is past msDelayModified: a
  // changed buffer stamp, file age or file signature sets the entry to msModified.
  void CheckTimeStamp(TModuleInfo* Info);
  // One step of the background file check.
  void FileCheckTimerTick();
  // The index of the entry the next step checks (INT_MAX: start from the end).
  int FileCheckIndex() const { return FFileCheckIndex; }
  TOneShotTimer* FileCheckTimer() const { return FFileCheckTimer.get(); }

  // --- excluded modules ---
  // Entries with a folder are paths and match the module's full path; entries without one
  // are names and match the module's name itself or its bare file name. Case is ignored, and
  // "\" and "/" both separate folders.
  bool IsExcludedModule(const QString& ModuleID) const;
  void LoadExcludedModules();
  void SaveExcludedModules();
  // Reloads the list; appends ModuleID and saves when it is not empty and not listed.
  bool ExcludeModule(const QString& ModuleID);

  // --- the known modules ---
  // "unit" (any case) followed by an integer: Unit1, UNIT12. A name, not a path.
  static bool IsTrivialModuleName(const QString& ModuleName);
  // Adds every synchronised module whose bare file name is not trivial to the known-modules
  // cache and saves it; once per cache.
  void CommitKnownModules();

  // --- properties ---
  int32_t CurModuleID() const { return FCurModuleID; }
  const QString& ExclModulesRegPath() const { return FExclModulesRegPath; }
  void SetExclModulesRegPath(const QString& Value) { FExclModulesRegPath = Value; }
  TStringList& ExcludedModules() const { return *FExcludedModules; }
  bool PersistentModuleInfo() const { return FPersistentModuleInfo; }
  void SetPersistentModuleInfo(bool Value) { FPersistentModuleInfo = Value; }
  bool Terminated() const { return FTerminated; }

private:
  // Runs Action under the cache lock with the file's entry, or with a passing entry made for
  // a file the cache does not hold; answers what Action answers.
  bool WithModuleInfo(const QString& FileName, const std::function<bool(TModuleInfo*)>& Action);

  void StopFileCheck();

  int32_t FCurModuleID = 0;
  QString FExclModulesRegPath;
  std::unique_ptr<TStringList> FExcludedModules;
  std::unique_ptr<TOneShotTimer> FFileCheckTimer;
  int FFileCheckIndex = INT_MAX;
  bool FPersistentModuleInfo = false;
  bool FTerminated = false;
  bool FKnownModulesCommitted = false;
};

// The module cache as file module cache (asserted).
TFileModuleCache* FileModuleCache();

// The unit's start-up: registers TFileModuleCache as the class that ModuleCache() creates (a
// later registration, such as the add-in's own cache, wins).
void InitializeFileModuleCaches();

}  // namespace kyx
