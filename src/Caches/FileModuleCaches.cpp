/*
 * Serves source text and entries for files on disk and keeps them in step with it. A lookup finds
 * or adds an entry and checks its stamps; GetModuleCode records the stamps when it hands out text,
 * and CheckTimeStamp later compares them with the buffer or disk and marks the entry msModified.
 * Lookups, activation and the timer walk share the cache lock, which must be re-entrant because
 * locked methods call each other. Init must follow construction, and Terminate stops the timer and
 * worker before parsed modules go to the known-modules cache.
 */
#include "Caches/FileModuleCaches.h"

#include "Caches/CachedTypes.h"
#include "Caches/KnownModules.h"
#include "Common/JarnexLog.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "World/AppExceptions.h"
#include "World/ClassEx.h"
#include "World/DebugLog.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "World/Timers.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <algorithm>

#include <sys/stat.h>

namespace kyx {

namespace {

const QString SBadExcludedModules = QStringLiteral("Kyx Quillion: Bad formatted ExcludedModules string value in registry");
const QString SCountValue = QStringLiteral("Count");

// Releases the one reference on an entry that nobody else took (a temporary entry).
struct TReleaseInfo {
  // The entry's destructor is protected, so a smart pointer can't delete it; giving back the
  // reference is the way to let it go.
  void operator()(TModuleInfo* Info) const {
    if (Info) Info->ReleaseRef();
  }
};
using TTempInfo = std::unique_ptr<TKyxModuleInfo, TReleaseInfo>;

// Paths compare with either delimiter and without regard to case.
QString PathKey(const QString& Path) {
  QString key = Path;
  key.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return key;
}

bool SamePath(const QString& P1, const QString& P2) { return SameText(PathKey(P1), PathKey(P2)); }

// Whether an excluded-modules entry stands for the module.
bool ExcludedEntryMatches(const QString& Entry, const QString& ModuleID) {
  // An entry with a folder must equal the whole path, so "src/A.pas" does not match
  // "C:\src\A.pas". An entry without one also matches by bare file name, in whatever folder the
  // module lies.
  if (HasFolder(Entry)) return SamePath(Entry, ModuleID);
  return SameText(Entry, ModuleID) || SameText(Entry, JustFileName(ModuleID));
}

bool SameExcludedEntry(const QString& E1, const QString& E2) {
  // One folder on either side is enough to compare both as paths. A bare name and a full path to
  // the same file therefore count as two different entries.
  return HasFolder(E1) || HasFolder(E2) ? SamePath(E1, E2) : SameText(E1, E2);
}

// A value name that is a decimal index ("0", "17"), as SaveExcludedModules writes them.
bool IsIndexName(const QString& Name, int& Index) {
  // Nine digits give at most 999999999, which fits an int, so the toInt below cannot overflow.
  if (Name.isEmpty() || Name.size() > 9) return false;
  for (QChar c : Name)
    if (c < u'0' || c > u'9') return false;
  Index = Name.toInt();
  return true;
}

TModuleCacheClass FileModuleCacheClass() {
  return []() -> std::unique_ptr<TModuleCache> { return std::make_unique<TFileModuleCache>(); };
}

}  // namespace

// --- file stamps -----------------------------------------------------------------------------

TFileSignature GetFileSignature(const QString& FileName) {
  TFileSignature sig;
  if (FileName.isEmpty()) return sig;
  struct stat st {};
  // On failure the signature stays at its defaults with Exists false, whatever the cause: a
  // missing file and an unreachable folder look the same to callers.
  if (::stat(QFile::encodeName(FileName).constData(), &st) != 0) return sig;
  sig.Exists = true;
  sig.ModifiedNS = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  sig.Size = static_cast<int64_t>(st.st_size);
  sig.Device = static_cast<uint64_t>(st.st_dev);
  sig.Inode = static_cast<uint64_t>(st.st_ino);
  return sig;
}

int32_t FileAgeOf(const TFileSignature& Signature) {
  if (!Signature.Exists) return -1;
  // Times before the epoch round towards minus infinity.
  int64_t secs = Signature.ModifiedNS / 1000000000;
  // Integer division truncates towards zero, so -1500000000 ns gives -1 with a remainder; the
  // decrement makes it -2. An exact -2000000000 has no remainder and stays -2.
  if (Signature.ModifiedNS < 0 && Signature.ModifiedNS % 1000000000 != 0) --secs;
  return DateTimeToFileDate(secs);
}

int32_t GetFileAge(const QString& FileName) { return FileAgeOf(GetFileSignature(FileName)); }

// --- TKyxModuleInfo --------------------------------------------------------------------------

TKyxModuleInfo::TKyxModuleInfo(int32_t AID, const QString& AModuleName) : TModuleInfo(AID) {
  // The base setter is called directly because a new entry is not in a cache yet and needs no
  // lock. The name is then held twice, in the base's tree and in FModuleName, and the two must
  // stay equal.
  TModuleInfo::SetModuleName(AModuleName);
  FModuleName = AModuleName;
}

TKyxModuleInfo::~TKyxModuleInfo() = default;

QString TKyxModuleInfo::GetModuleName() const { return FModuleName; }

void TKyxModuleInfo::SetModuleName(const QString& Value) {
  TModuleCache* cache = Cache();
  // Both copies of the name change under one lock, so the worker cannot see one renamed and the
  // other not. An entry outside a cache has no lock to take.
  if (cache) cache->Lock();
  TModuleInfo::SetModuleName(Value);
  FModuleName = Value;
  if (cache) cache->Unlock();
}

// --- TFileModuleCache ------------------------------------------------------------------------

TFileModuleCache::TFileModuleCache() : FExcludedModules(std::make_unique<TStringList>()) {
  FFileCheckTimer = std::make_unique<TOneShotTimer>();
  FFileCheckTimer->SetInterval(IdleFileCheckDelay);
  FFileCheckTimer->SetRetriggerable(true);
  FFileCheckTimer->OnTimer = [this](TTimerPoolComponent*) { FileCheckTimerTick(); };
  // INT_MAX stands for "start at the last entry"; the tick clamps it to the list's real end, so
  // the count need not be known here.
  FFileCheckIndex = INT_MAX;
  FFileCheckTimer->SetEnabled(true);
  FPersistentModuleInfo = false;
}

TFileModuleCache::~TFileModuleCache() {
  // The stop sequence runs while this object is whole: the worker calls CreateExplorer of
  // this class, so it is joined before the object is taken apart.
  try {
    // Terminate may have run before. A second run finds the timer gone and the known modules
    // already committed. Exceptions are caught because one leaving a destructor would end the
    // program.
    TFileModuleCache::Terminate();
  } catch (...) {
    HandleCurrentException();
  }
  if (TModuleRefreshThread* thread = Thread()) thread->Join();
  StopFileCheck();
  FExcludedModules.reset();
}

void TFileModuleCache::Init() {
  // NewModel calls the virtual InsertDefaultFiles, which would not reach a subclass's override
  // from the base constructor. That is why this step is separate from construction.
  TModuleCache::Init();
  NewModel();
}

void TFileModuleCache::StopFileCheck() {
  // The timer belongs to the main thread's timer pool; it goes there.
  FFileCheckTimer.reset();
}

void TFileModuleCache::Terminate() {
  // The timer goes first so that no tick touches entries during shutdown, and the worker is told
  // to stop before the commit walks the trees.
  StopFileCheck();
  FTerminated = true;
  TModuleCache::Terminate();
  if (FPersistentModuleInfo) CommitKnownModules();
}

void TFileModuleCache::NewModel() {
  TModuleCacheLock lock(this);
  TModuleCache::NewModel();
  // IDs may restart only after the base has cleared the list, or new entries would share IDs with
  // old ones. NewModuleInfo increments first, so the first entry gets ID 1.
  FCurModuleID = 0;
  InsertDefaultFiles();
  if (Count() > 0) ProvideCode();
}

// --- hooks ---

bool TFileModuleCache::GetBufferedModuleCode(TModuleInfo*, QString&) { return false; }

// Answering false sends CheckTimeStamp on to the file on disk. The other buffer hooks work alike:
// false makes their callers fall back to reading or writing the file.
bool TFileModuleCache::GetBufferedTimeStamp(TModuleInfo*, int32_t&) { return false; }

void TFileModuleCache::InsertDefaultFiles() {}

bool TFileModuleCache::IsBufferedFile(const QString&) { return false; }

bool TFileModuleCache::SaveBufferedModuleCode(TModuleInfo*, const QString&) { return false; }

// --- entries ---

TKyxModuleInfo* TFileModuleCache::NewModuleInfo(const QString& AModuleName) {
  // Tested before the increment, because overflowing a signed integer is undefined behaviour. IDs
  // are not reused until NewModel resets the counter.
  if (FCurModuleID == INT32_MAX) throw EKvToolsException(QStringLiteral("No module ID left"));
  ++FCurModuleID;
  auto* info = new TKyxModuleInfo(FCurModuleID, AModuleName);
  const TSourceLanguageKind language =
      ExplorerRegistry && !AModuleName.isEmpty() ? ExplorerRegistry->ModuleLanguage(AModuleName) : lanUndefined;
  info->Module()->SetLanguage(TSourceLanguage::Instance(language));
  return info;
}

TModuleInfo* TFileModuleCache::ReferToModuleInfo(const QString& ModuleName) {
  TModuleCacheLock lock(this);
  // An entry already in the list is returned without asking IsCachedModuleFile again, so excluding
  // a module later does not by itself make this lookup fail.
  TModuleInfo* info = GetModuleInfoOnName(ModuleName);
  if (!info && IsCachedModuleFile(ModuleName)) info = AddModuleInfo(NewModuleInfo(ModuleName));
  if (info) CheckTimeStamp(info);
  return info;
}

TModuleItem* TFileModuleCache::ReferToModule(const QString& ModuleName) {
  TModuleCacheLock lock(this);
  TModuleInfo* info = ReferToModuleInfo(ModuleName);
  return info ? RefreshedModuleFromInfo(info) : nullptr;
}

TModuleItem* TFileModuleCache::ReferToModule(int AID) {
  TModuleCacheLock lock(this);
  TModuleInfo* info = GetModuleInfo(AID);
  return info ? RefreshedModuleFromInfo(info) : nullptr;
}

void TFileModuleCache::FilesToModuleInfos(const TStrings& Files) {
  TModuleCacheLock lock(this);
  for (int i = 0; i < Files.Count(); ++i) ReferToModuleInfo(Files.Get(i));
}

void TFileModuleCache::AddModuleToFiles(const QString& ModuleName, TStrings& Files) {
  if (IsCachedModuleFile(ModuleName) && Files.IndexOf(ModuleName) < 0) Files.Add(ModuleName);
}

bool TFileModuleCache::IsCachedModuleFile(const QString& ModuleName) {
  // The tests on the name and the exclusion list come before the one that touches the disk. A
  // buffer counts as well as a file, so a module not yet saved can be cached.
  if (ModuleName.isEmpty() || !ExplorerRegistry) return false;
  if (!ExplorerRegistry->IsSourceModule(ModuleName)) return false;
  if (IsExcludedModule(ModuleName)) return false;
  return FileExistsEx(ModuleName) || IsBufferedFile(ModuleName);
}

std::unique_ptr<TModuleExplorer> TFileModuleCache::CreateExplorer(TModuleInfo* Info) {
  if (!ExplorerRegistry || !Info) Abort();
  const QString fileName = UnsharedCopy(Info->ModuleName());  // the worker's tree gets its own
  std::unique_ptr<TModuleExplorer> explorer = ExplorerRegistry->CreateExplorer(fileName);
  if (!explorer) Abort();
  if (explorer->Module()) explorer->Module()->SetFileName(fileName);
  return explorer;
}

// --- code ---

QString TFileModuleCache::GetModuleCode(TModuleInfo* Info) {
  if (!Info) return QString();
  auto* kyxInfo = dynamic_cast<TKyxModuleInfo*>(Info);
  // Old stamps are wiped before the buffer is asked. If a buffer supplies the text, the signature
  // stays empty, and CheckTimeStamp then skips comparing signatures for this entry.
  Info->SetTimeStamp(-1);
  Info->SetUnsupportedEncoding(false);
  if (kyxInfo) kyxInfo->FFileSignature = TFileSignature{};
  QString code;
  if (GetBufferedModuleCode(Info, code)) return code;

  code.clear();
  const QString fileName = Info->ModuleName();
  // The stamp is taken before the read: a save during the read shows as a change next time.
  const TFileSignature signature = GetFileSignature(fileName);
  Info->SetTimeStamp(FileAgeOf(signature));
  if (kyxInfo) kyxInfo->FFileSignature = signature;
  if (signature.Exists) {
    try {
      TTextEncoding encoding{};
      QString text;
      if (!LoadStringFromFile(fileName, text, encoding)) {
        Info->SetUnsupportedEncoding(true);
        return QString();
      }
      code = text;
      if (kyxInfo) kyxInfo->FReadFailureReported = false;
    } catch (...) {
      // The entry keeps the stamp of the file it could not read, so the file check does not
      // fetch it again until the file changes; the failure is reported once per file state.
      code.clear();
      // The same signature means the same unreadable file, so the error is shown once. After a
      // save the signature differs and a new failure is reported; a successful read clears the
      // flag.
      const bool reported =
          kyxInfo && kyxInfo->FReadFailureReported && kyxInfo->FReadFailureSignature == signature;
      if (!reported) {
        if (kyxInfo) {
          kyxInfo->FReadFailureReported = true;
          kyxInfo->FReadFailureSignature = signature;
        }
        HandleCurrentException();
      }
    }
  }
  // Reached with no text when the file is missing, is empty or could not be read.
  if (code.isEmpty()) Info->SetState(msUnavailable);
  return code;
}

bool TFileModuleCache::WithModuleInfo(const QString& FileName, const std::function<bool(TModuleInfo*)>& Action) {
  // The lock is declared before the temporary entry, so the entry is released while the lock is
  // still held. Action must not keep the pointer, since a passing entry ends with this call. Each
  // passing entry also uses up a module ID.
  TModuleCacheLock lock(this);
  TModuleInfo* info = GetModuleInfoOnName(FileName);
  TTempInfo temp;  // a file the cache does not hold: a passing entry for the buffer hooks
  if (!info) {
    temp.reset(NewModuleInfo(FileName));
    info = temp.get();
  }
  return Action(info);
}

void TFileModuleCache::GetFileCode(const QString& FileName, QString& Code) {
  QString buffered;
  // The lock covers only the buffer query. Reading from disk happens after it is released, so a
  // slow file does not hold up the worker.
  if (WithModuleInfo(FileName, [&](TModuleInfo* Info) { return GetBufferedModuleCode(Info, buffered); }))
    Code = buffered;
  else
    LoadStringFromFile(FileName, Code);
}

void TFileModuleCache::SaveFileCode(const QString& FileName, const QString& Code) {
  if (!WithModuleInfo(FileName, [&](TModuleInfo* Info) { return SaveBufferedModuleCode(Info, Code); }))
    SaveStringToFile(FileName, Code);
}

// --- time stamps ---

void TFileModuleCache::CheckTimeStamp(TModuleInfo* Info) {
  if (!Info || !DebugOptions().CheckTimeStamps()) return;
  const TModuleInfoState state = Info->State();
  // Relies on the order of the state values: those up to msDelayModified need no check, and a
  // destroyed entry must not be brought back to msModified.
  if (state <= msDelayModified || state == msDestroyed) return;
  bool changed = false;
  int32_t age = -1;
  if (GetBufferedTimeStamp(Info, age)) {
    // A buffer's stamp decides alone; the file is not looked at while a buffer holds the module.
    changed = age != Info->TimeStamp();
  } else {
    const TFileSignature signature = GetFileSignature(Info->ModuleName());
    changed = FileAgeOf(signature) != Info->TimeStamp();
    // The age has a two-second resolution; the full signature catches a save within it. It
    // is compared only when the entry's text came from this file.
    auto* kyxInfo = dynamic_cast<TKyxModuleInfo*>(Info);
    if (!changed && kyxInfo && kyxInfo->FFileSignature.Exists) changed = !(signature == kyxInfo->FFileSignature);
  }
  if (changed) Info->SetState(msModified);
}

void TFileModuleCache::ApplicationActivate(TObject*) {
  TModuleCacheLock lock(this);
  for (int i = 0; i < Count(); ++i) CheckTimeStamp(Modules(i));
}

void TFileModuleCache::FileCheckTimerTick() {
  if (FTerminated || !FFileCheckTimer || !DebugOptions().FileSyncCheck()) return;
  int index = FFileCheckIndex;
  {
    TModuleCacheLock lock(this);
    // Entries may have gone since the last tick, so the index is clamped again. With three
    // entries, INT_MAX becomes 2, and the next ticks check 1 and 0. An empty list gives -1 and
    // checks nothing.
    index = std::min(index, Count() - 1);
    if (index >= 0) CheckTimeStamp(Modules(index));
  }
  // After entry 0, or with an empty list, the pass is over: the long pause follows and the next
  // pass starts at the end. Otherwise the next lower entry follows after the short step.
  if (index - 1 < 0) {
    FFileCheckTimer->SetInterval(IdleFileCheckDelay);
    FFileCheckIndex = INT_MAX;
  } else {
    FFileCheckTimer->SetInterval(LoopFileCheckDelay);
    FFileCheckIndex = index - 1;
  }
  // The timer fires once per start, so each tick has to arm it again after setting the interval.
  FFileCheckTimer->SetEnabled(true);
}

// --- excluded modules ---

bool TFileModuleCache::IsExcludedModule(const QString& ModuleID) const {
  for (int i = 0; i < FExcludedModules->Count(); ++i)
    if (ExcludedEntryMatches(FExcludedModules->Get(i), ModuleID)) return true;
  return false;
}

void TFileModuleCache::LoadExcludedModules() {
  // Without a registry path the list in memory is left as it is. With one, it is cleared first, so
  // a key that cannot be opened leaves an empty list.
  if (FExclModulesRegPath.isEmpty()) return;
  FExcludedModules->Clear();
  try {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(FExclModulesRegPath)) return;
    int count = 0;
    if (reg.ValueExists(SCountValue)) count = StrToIntDef(reg.ReadString(SCountValue), 0);
    // The stored count is not trusted: no index beyond the highest value the key holds is
    // asked for.
    TStringList names;
    reg.GetValueNames(&names);
    int last = -1;
    for (int i = 0; i < names.Count(); ++i) {
      int index = -1;
      if (IsIndexName(names.Get(i), index)) last = std::max(last, index);
    }
    // If Count says 500 but the highest value name is "2", three values are read. With no index
    // names the upper bound is 0, which keeps the clamp's bounds in order. A missing Count reads
    // as 0 and loads nothing.
    count = std::clamp(count, 0, std::min(last + 1, MaxExcludedModules));
    for (int i = 0; i < count; ++i) {
      const QString name = QString::number(i);
      // Gaps in the numbering are skipped, so list positions can differ from value names until the
      // next save renumbers them.
      if (reg.ValueExists(name)) FExcludedModules->Add(reg.ReadString(name));
    }
  } catch (const std::exception&) {
    TMessageDlg::Error(this, SBadExcludedModules);
  }
}

void TFileModuleCache::SaveExcludedModules() {
  if (FExclModulesRegPath.isEmpty()) return;
  TRegistry reg;
  if (!reg.OpenKey(FExclModulesRegPath, true)) return;
  TStringList names;
  reg.GetValueNames(&names);
  // Deleting every value first keeps entries of a longer old list from surviving. It also means
  // the key must hold nothing but this list.
  for (int i = 0; i < names.Count(); ++i) reg.DeleteValue(names.Get(i));
  const int n = FExcludedModules->Count();
  for (int i = 0; i < n; ++i) reg.WriteString(QString::number(i), FExcludedModules->Get(i));
  reg.WriteString(SCountValue, QString::number(n));
}

bool TFileModuleCache::ExcludeModule(const QString& ModuleID) {
  // Reloading replaces what is in memory, so changes not yet saved are lost here. Without a
  // registry path, both the reload and the save do nothing, and the new entry lasts only as long
  // as this object.
  LoadExcludedModules();
  if (ModuleID.isEmpty()) return false;
  for (int i = 0; i < FExcludedModules->Count(); ++i)
    if (SameExcludedEntry(FExcludedModules->Get(i), ModuleID)) return false;
  FExcludedModules->Add(ModuleID);
  SaveExcludedModules();
  return true;
}

// --- type queries ---

void TFileModuleCache::LoadClassesInList(TStringList& ClassList, TCodeItems Kinds, TSourceLanguageKind Language) {
  TModuleCacheLock lock(this);
  // The base goes first, so the known modules are added to a list that already holds the types of
  // the cached modules.
  TModuleCache::LoadClassesInList(ClassList, Kinds, Language);
  if (KnownModulesCache) KnownModulesCache->LoadClasses(Language, Kinds, ClassList);
}

void TFileModuleCache::GetModulesContainingType(TSourceLanguageKind Language, const QString& RefTypeName,
                                                TCodeItems Kinds, TClassAspect Aspect, bool JustFileNames,
                                                TTypeLocationList& Locations) {
  TModuleCacheLock lock(this);
  TModuleCache::GetModulesContainingType(Language, RefTypeName, Kinds, Aspect, JustFileNames, Locations);
  if (KnownModulesCache) KnownModulesCache->GetClassLocations(Language, RefTypeName, Kinds, Aspect, Locations);
}

bool TFileModuleCache::LocateModuleContainingClass(TSourceLanguageKind Language, const QString& RefTypeName,
                                                   TCodeItems Kinds, QString& ModuleName, bool JustFileName) {
  TSourceLanguage* language = TSourceLanguage::Instance(Language);
  // Both searches below use the resolved name; without a language object the name is used as
  // given.
  const QString resolved = language ? language->ResolveRefTypeName(RefTypeName) : RefTypeName;
  TModuleCacheLock lock(this);
  // A cached module wins over a known one. The known-modules cache writes to a local variable, so
  // its failed search does not alter ModuleName.
  if (TModuleCache::LocateModuleContainingClass(Language, resolved, Kinds, ModuleName, JustFileName)) return true;
  if (!KnownModulesCache) return false;
  QString known;
  if (!KnownModulesCache->LocateModuleContainingClass(Language, resolved, Kinds, known)) return false;
  // The parameter JustFileName hides the function of that name, hence the namespace prefix.
  ModuleName = JustFileName ? kyx::JustFileName(known) : known;
  return true;
}

// --- the known modules ---

bool TFileModuleCache::IsTrivialModuleName(const QString& ModuleName) {
  static const QString unitWord = QStringLiteral("unit");
  if (!ModuleName.startsWith(unitWord, Qt::CaseInsensitive)) return false;
  int number = 0;
  // "Unit12" leaves "12" and is trivial; "UnitTests" leaves "Tests" and is not. An extension would
  // spoil the number, so callers pass the bare name.
  return TryStrToInt(QStringView(ModuleName).mid(unitWord.size()), number);
}

void TFileModuleCache::CommitKnownModules() {
  if (FKnownModulesCommitted) return;
  // Set before the work starts, so a commit that fails halfway is not tried again when the
  // destructor calls Terminate once more.
  FKnownModulesCommitted = true;
  TraceModuleCache(QStringLiteral("Saving Known Modules"));
  if (!KnownModulesCache) return;
  {
    // The worker has been asked to stop; should it still run, the lock keeps it off the trees.
    TModuleCacheLock lock(this);
    for (int i = 0; i < Count(); ++i) {
      TModuleInfo* info = Modules(i);
      const QString name = info->ModuleName();
      if (IsTrivialModuleName(kyx::JustFileName(name))) continue;
      // Only entries whose tree matches their text are stored; one that is modified, unavailable
      // or not yet parsed is passed over.
      if (info->State() != msSynchronized || !info->Module()) continue;
      KnownModulesCache->AddModule(name, *info->Module());
    }
  }
  // Saving happens after the lock is released, since it no longer needs the entries or their
  // trees.
  KnownModulesCache->Save();
  TraceModuleCache(QStringLiteral("Known Modules Saved"));
}

// --- the singleton ---

TFileModuleCache* FileModuleCache() {
  // The cast gives null when another kind of cache was registered, which the assertion reports.
  // Callers get a borrowed pointer and must not delete it.
  auto* cache = dynamic_cast<TFileModuleCache*>(ModuleCache());
  KYX_ASSERT(cache != nullptr, "The module cache is not a file module cache");
  return cache;
}

// Only the factory is registered here; no cache object is built by this call. It has to run before
// the cache is first created to have an effect on it.
void InitializeFileModuleCaches() { TModuleCache::DefineModuleCacheClass(FileModuleCacheClass()); }

}  // namespace kyx
