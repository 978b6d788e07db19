/*
 * Collects the classes and interfaces of installed packages into a map of units, each holding a
 * map of types, and finds the unit that declares a given type. Package data is first copied from
 * the IDE by TakePackages, then turned into records by LoadTypesFromPackage, either straight into
 * the store or, for a delayed load, into a private set on a worker thread that a queued call
 * merges later. The maps carry no lock: the hand-over rests on that private set and on
 * CancelDelayLoad joining the task before another one starts.
 */
#include "IDEExplorer/DelphiIDE/LoadedPackagesTypeInfo.h"

#include "Caches/KnownModules.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "ToolsApi/DelphiIDESearchPaths.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/OTAUtils.h"
#include "World/DebugLog.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "World/KvPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace kyx {

namespace {

void TracePackages(const QString& Msg, uint32_t Category = 1) { OutputDebugStr(Msg, Category); }

// Makes the key for both maps. Inserts and lookups must fold the same way, or a stored name could
// no longer be found.
QString Fold(const QString& S) { return S.toCaseFolded(); }

// Kinds other than class and interface become tkUnknown, which LoadTypesFromPackage leaves out.
TTypeKind TypeKindOf(ota::TOTAPackageTypeKind Kind) {
  switch (Kind) {
    case ota::ptkClass: return TTypeKind::tkClass;
    case ota::ptkInterface: return TTypeKind::tkInterface;
    default: return TTypeKind::tkUnknown;
  }
}

// The folder of the IDE's executable, from the host's platform interface; empty without one.
QString IDEExecutableFolder() {
  const auto Platform = IDEService<ota::IKyxHostPlatform>();
  return Platform ? Platform->ExecutableFolder() : QString();
}

// An unknown folder matches nothing, so without a host platform no package is skipped because of
// where it lies.
bool SameFolder(const QString& A, const QString& B) {
  if (A.isEmpty() || B.isEmpty()) return false;
  return QDir::cleanPath(A).compare(QDir::cleanPath(B), Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- records ---------------------------------------------------------------------------------

TCodeItemKind TTypeInfoRec::CodeItemKind() const {
  switch (FKind) {
    case TTypeKind::tkEnumeration: return ckEnum;
    case TTypeKind::tkClass: return ckClass;
    case TTypeKind::tkRecord: return ckRecord;
    case TTypeKind::tkInterface: return ckInterface;
    default: return ckNone;
  }
}

bool TTypeInfoRec::Comparer(const TTypeInfoRec& A, const TTypeInfoRec& B) {
  if (const int c = A.FName.compare(B.FName); c != 0) return c < 0;
  return A.FModuleIdent.compare(B.FModuleIdent) < 0;
}

// The first record wins: with "TFoo" stored, a later "TFOO" folds to the same key, is rejected and
// leaves the stored spelling and package as they were.
bool TTypeInfoRecDict::Add(const TTypeInfoRec& Value) { return FItems.emplace(Fold(Value.Name()), Value).second; }

const TTypeInfoRec* TTypeInfoRecDict::Find(const QString& Name) const {
  const auto It = FItems.find(Fold(Name));
  return It == FItems.end() ? nullptr : &It->second;
}

void TTypeInfoRecDict::RemovePackage(const QString& PackageName) {
  std::erase_if(FItems, [&](const auto& Item) { return Item.second.PackageName().compare(PackageName, Qt::CaseInsensitive) == 0; });
}

bool TTypeInfoRecModules::Add(const TTypeInfoRec& Value) { return FModules[Fold(Value.ModuleIdent())].Add(Value); }

const TTypeInfoRecDict* TTypeInfoRecModules::Find(const QString& ModuleIdent) const {
  const auto It = FModules.find(Fold(ModuleIdent));
  return It == FModules.end() ? nullptr : &It->second;
}

// Returns copies, ordered by folded unit name and then by folded type name, so the result stays
// valid when the store changes.
TTypeInfoRecArray TTypeInfoRecModules::TypeInfoRecs() const {
  TTypeInfoRecArray Result;
  for (const auto& [Unit, Dict] : FModules)
    for (const auto& [Name, Rec] : Dict.Items()) Result.push_back(Rec);
  return Result;
}

// A unit contributes at most one record, because its dictionary holds one entry per folded name.
// The kinds argument is ignored here.
TTypeInfoRecArray TTypeInfoRecModules::FindTypes(const QString& TypeName, TCodeItems) const {
  TTypeInfoRecArray Result;
  for (const auto& [Unit, Dict] : FModules)
    if (const TTypeInfoRec* Rec = Dict.Find(TypeName)) Result.push_back(*Rec);
  return Result;
}

// Runs in two passes: the records go first, then the units that ended up empty, so that Count and
// Find no longer report units without types.
void TTypeInfoRecModules::RemovePackage(const QString& PackageName) {
  for (auto& [Unit, Dict] : FModules) Dict.RemovePackage(PackageName);
  std::erase_if(FModules, [](const auto& Item) { return Item.second.Count() == 0; });
}

// --- the store -------------------------------------------------------------------------------

TLoadedPackagesTypeInfo::TLoadedPackagesTypeInfo()
    : FModules(std::make_unique<TTypeInfoRecModules>()), FMergeContext(std::make_unique<QObject>()) {}

// The flag makes a running task stop before its next package, which keeps the wait short. If the
// last reference is dropped on the task's own thread, a join would be a thread waiting for itself,
// so the thread is detached instead.
TLoadedPackagesTypeInfo::~TLoadedPackagesTypeInfo() {
  FCancelled = true;
  if (FTask.joinable()) {
    if (FTask.get_id() == std::this_thread::get_id()) FTask.detach();
    else FTask.join();
  }
}

// The service is asked for anew on each call, so callers get the exception instead of a null
// pointer.
std::shared_ptr<ota::IOTAPackageServices> TLoadedPackagesTypeInfo::GetOTAPackageServices() {
  auto Services = IDEService<ota::IOTAPackageServices>();
  if (!Services) throw EKyxException(QStringLiteral("IOTAPAckageServices not available"));
  return Services;
}

bool TLoadedPackagesTypeInfo::FindPackageInfo(const QString& AFileName, int& AIndex) {
  const auto Services = GetOTAPackageServices();
  const int Count = Services->PackageCount();
  for (int i = 0; i < Count; ++i)
    if (Services->PackageFileName(i).compare(AFileName, Qt::CaseInsensitive) == 0) {
      AIndex = i;
      return true;
    }
  AIndex = -1;
  return false;
}

bool TLoadedPackagesTypeInfo::FindRTTIPackageInfo(const QString& AFileName) {
  int Index = -1;
  return FindPackageInfo(AFileName, Index);
}

bool TLoadedPackagesTypeInfo::HasPackageComponents(const QString& AFileName) {
  int Index = -1;
  if (!FindPackageInfo(AFileName, Index)) return false;
  const auto Services = GetOTAPackageServices();
  return !Services->IsIDEPackage(Index) && Services->ComponentCount(Index) > 0;
}

// Decides which packages count. The vcl and rtl packages are taken unconditionally; others must
// not be IDE packages, must lie outside the IDE's own folder and must register at least one
// component. The type tables are copied into the result, so later steps need no IDE calls.
std::vector<TPackageTypeData> TLoadedPackagesTypeInfo::TakePackages() {
  const auto Services = GetOTAPackageServices();
  const QString IDEFolder = IDEExecutableFolder();
  std::vector<TPackageTypeData> Result;
  const int Count = Services->PackageCount();
  for (int i = 0; i < Count; ++i) {
    const QString FileName = Services->PackageFileName(i);
    // The first installed package of that name answers for it.
    int Index = -1;
    // A file name listed twice gives two entries with the data of the first index. The second adds
    // nothing, since its types are already present by then.
    if (!FindPackageInfo(FileName, Index)) continue;
    // The symbol file name is a path ("/ide/lib/vcl.dcp"): its bare name counts.
    const QString Symbol = QFileInfo(Services->SymbolFileName(Index)).completeBaseName();
    bool Take = false;
    // Tested before the IDE package and folder checks, because either of those could otherwise
    // drop these two.
    if (Symbol.compare(u"vcl", Qt::CaseInsensitive) == 0 || Symbol.compare(u"rtl", Qt::CaseInsensitive) == 0) {
      TracePackages(QStringLiteral("Adding hard coded package: %1").arg(FileName));
      Take = true;
    } else if (Services->IsIDEPackage(Index)) {
      Take = false;
    } else if (SameFolder(QFileInfo(FileName).path(), IDEFolder)) {
      TracePackages(QStringLiteral("Skipping IDE package: %1").arg(FileName));
    } else {
      Take = Services->ComponentCount(Index) > 0;
    }
    if (Take) Result.push_back({FileName, Services->PackageTypes(Index)});
  }
  return Result;
}

// Touches only Target and Package, which lets the delayed load call it on the worker thread with a
// set of its own.
void TLoadedPackagesTypeInfo::LoadTypesFromPackage(TTypeInfoRecModules& Target, const TPackageTypeData& Package) {
  for (const ota::TOTAPackageType& T : Package.Types) {
    const TTypeKind Kind = TypeKindOf(T.Kind);
    if (Kind != TTypeKind::tkClass && Kind != TTypeKind::tkInterface) continue;
    const TTypeInfoRecDict* Dict = Target.Find(T.UnitName);
    // Looks before adding so that the trace can name both the kept record and the rejected one.
    // Only the same name in the same unit is a duplicate; a type "TFoo" in units "A" and "B" gives
    // two records.
    if (const TTypeInfoRec* Kept = Dict ? Dict->Find(T.Name) : nullptr) {
      TracePackages(QStringLiteral("*****************************"), 0);
      TracePackages(QStringLiteral("Duplicate type found: %1").arg(T.Name));
      TracePackages(QStringLiteral("%1 in %2 : %3").arg(Kept->Name(), Kept->ModuleIdent(), Kept->PackageName()));
      TracePackages(QStringLiteral("Duplicate %1 in %2 : %3").arg(T.Name, T.UnitName, Package.FileName));
      continue;
    }
    Target.Add(TTypeInfoRec(Kind, T.Name, T.UnitName, Package.FileName));
  }
}

// Adds to what the store already holds. Nothing is cleared first, so types loaded earlier keep
// their records.
void TLoadedPackagesTypeInfo::LoadPackageInfo() {
  for (const TPackageTypeData& Package : TakePackages()) LoadTypesFromPackage(*FModules, Package);
}

// Goes by HasPackageComponents alone; the vcl and rtl exception and the folder test of
// TakePackages do not apply here. A package that is not installed or has no components is ignored
// without an error.
void TLoadedPackagesTypeInfo::LoadPackageInfo(const QString& AFileName) {
  if (!FindRTTIPackageInfo(AFileName) || !HasPackageComponents(AFileName)) return;
  int Index = -1;
  FindPackageInfo(AFileName, Index);
  const auto Services = GetOTAPackageServices();
  // The records carry the package's own file name, whatever case the notification used.
  LoadTypesFromPackage(*FModules, {Services->PackageFileName(Index), Services->PackageTypes(Index)});
}

void TLoadedPackagesTypeInfo::RemovePackageInfo(const QString& AFileName) { FModules->RemovePackage(AFileName); }

// A type name found in several units is passed to Target once for each of them.
void TLoadedPackagesTypeInfo::LoadClassesInList(TCodeItems AllowedKinds, TStrings& Target) {
  for (const TTypeInfoRec& Rec : FModules->TypeInfoRecs())
    if (AllowedKinds.Contains(Rec.CodeItemKind())) Target.Add(Rec.Name());
}

// Tries the candidates until one is acceptable. With JustFileName the bare unit name is enough;
// otherwise the unit's source must be found in the library folders and ModuleName becomes its full
// path. On false, ModuleName and Kind can still hold the last candidate that matched, so callers
// must go by the result.
bool TLoadedPackagesTypeInfo::LocateModuleContainingType(const QString& TypeName, TCodeItems Kinds, QString& ModuleName,
                                                         TCodeItemKind& Kind, bool JustFileName) {
  ModuleName.clear();
  Kind = ckNone;
  // Local to the call, so the library paths are read afresh for each lookup, and only when a
  // candidate gets as far as needing a file.
  TIDELibPathResolver Resolver;
  TTypeInfoRecArray Candidates = FModules->FindTypes(TypeName, Kinds);
  std::sort(Candidates.begin(), Candidates.end(), &TTypeInfoRec::Comparer);
  // Walks the sorted list from its end, so the highest unit name is tried first: for the same type
  // in "UnitA" and "UnitB", "UnitB" comes before "UnitA".
  for (auto It = Candidates.rbegin(); It != Candidates.rend(); ++It) {
    const TCodeItemKind ItemKind = It->CodeItemKind();
    // FindTypes matched by folded name only, so the kind and the language's own comparison are
    // checked here. Without a Pascal language every candidate fails.
    if (!Kinds.Contains(ItemKind) || PascalLanguage == nullptr || PascalLanguage->CompareText(It->Name(), TypeName) != 0)
      continue;
    ModuleName = It->ModuleIdent();
    Kind = ItemKind;
    if (KnownModulesCache && KnownModulesCache->IsPackageModuleExcluded(ModuleName)) continue;
    if (JustFileName) {
      TracePackages(QStringLiteral("PackageInfo Resolved type %1 in %2").arg(TypeName, ModuleName));
      return true;
    }
    // A separate variable keeps the bare unit name in ModuleName when no folder has the file.
    QString Path;
    if (Resolver.ResolveModuleName(ModuleName, Path)) {
      ModuleName = Path;
      return true;
    }
  }
  return false;
}

// Records already in the store win over the incoming ones, so a package loaded while the task was
// running is not overwritten by the merge.
void TLoadedPackagesTypeInfo::AddTypes(const TTypeInfoRecArray& ATypes) {
  for (const TTypeInfoRec& Rec : ATypes) FModules->Add(Rec);
}

QString TLoadedPackagesTypeInfo::TypeInfoLogFileName() {
  return IncludeTrailingPathDelimiter(KvProductLocalAppDataPath()) + QStringLiteral("PackageTypeInfo.txt");
}

// Replaces the whole file with the given records, for example a line "UnitA - TFoo". A failed
// write is only traced, so logging cannot stop a load.
void TLoadedPackagesTypeInfo::LogTypes(const TTypeInfoRecArray& ATypes) {
  const QString FileName = TypeInfoLogFileName();
  QDir().mkpath(QFileInfo(FileName).path());
  QByteArray Bytes;
  for (const TTypeInfoRec& Rec : ATypes) Bytes += (Rec.ModuleIdent() + QStringLiteral(" - ") + Rec.Name() + u'\n').toUtf8();
  QString Why;
  if (!WriteFileReplacement(FileName, Bytes, Why)) TracePackages(Why, 0);
}

// Needs the store to be owned by a shared_ptr, since shared_from_this throws otherwise. The
// earlier load is cancelled first because assigning to a std::thread that is still joinable ends
// the program.
void TLoadedPackagesTypeInfo::DelayLoadPackageInfo() {
  CancelDelayLoad();
  // The IDE answers on the main thread only: its data is taken here.
  std::vector<TPackageTypeData> Packages = TakePackages();
  // May be reset only now that the old task has been joined; any earlier and that task would miss
  // its cancellation. TakePackages comes before both flags, so an exception there does not leave
  // the load marked as pending.
  FCancelled = false;
  FDelayPending = true;
  QPointer<QObject> Context(FMergeContext.get());
  FTask = std::thread([Self = shared_from_this(), Packages = std::move(Packages), Context]() mutable {
    auto Fresh = std::make_unique<TTypeInfoRecModules>();
    for (const TPackageTypeData& Package : Packages) {
      // Cancelling takes effect between packages; one already begun is finished.
      if (Self->FCancelled) break;
      LoadTypesFromPackage(*Fresh, Package);
    }
    if (Self->FCancelled) {
      Self->FDelayPending = false;
      return;  // CancelDelayLoad holds a reference while it waits: this is never the last one
    }
    TTypeInfoRecArray Types = Fresh->TypeInfoRecs();
    // Taken before Self is moved into the functor. The pointer stays valid because Keep lives as
    // long as the functor that uses it.
    TLoadedPackagesTypeInfo* Store = Self.get();
    // The merge's functor holds the store until it has run (or is dropped with the context on
    // the main thread).
    QMetaObject::invokeMethod(
        Context.data(),
        [Store, Keep = std::move(Self), Types = std::move(Types)] {
          // The types go in before the notification, so listeners that look something up in
          // response already find them.
          Store->AddTypes(Types);
          Store->FDelayPending = false;
          TClassListChanged::Notify();
          LogTypes(Types);
        },
        Qt::QueuedConnection);
  });
}

void TLoadedPackagesTypeInfo::CancelDelayLoad() {
  // A finished thread stays joinable until it is joined, so a task that has ended but whose merge
  // still waits in the queue does not return here.
  if (!FTask.joinable()) return;
  FCancelled = true;
  if (FTask.get_id() == std::this_thread::get_id()) {
    FTask.detach();
    return;
  }
  // The join must come before the context is replaced: once the task has ended it can post no
  // further merge, so deleting the old context catches the last one.
  FTask.join();
  // A merge posted before the cancel goes with its context.
  FMergeContext = std::make_unique<QObject>();
  FDelayPending = false;
}

// --- library paths ---------------------------------------------------------------------------

TIDELibPathResolver::TIDELibPathResolver() : FSearchPath(std::make_unique<TStringList>()) {}
TIDELibPathResolver::~TIDELibPathResolver() = default;

// Library folders go in before browsing folders, so a unit present in both is found in the library
// path.
void TIDELibPathResolver::ReadLibraryPaths() {
  FSearchPath->Clear();
  TToolsAPIUtils& Utils = ToolsAPIUtils();
  auto Resolver = std::make_shared<TRegPathVariableResolver>(LocalIDEVersion.value_or(ideBDS23), Utils.CurrentPlatform());
  TDelphiIDEPathBuilder Builder(Resolver);
  Builder.AddPaths(Utils.GetLibraryPath(), QString());
  Builder.AddPaths(Utils.GetBrowsingPath(), QString());
  for (int i = 0; i < Builder.Directories()->Count(); ++i) FSearchPath->Add(Builder.Directories()->Get(i));
}

// Stops at the first hit. On false, ModulePath may hold the last name tried. A list still empty
// after reading is read again on the next call.
bool TIDELibPathResolver::ResolveModuleName(const QString& ModuleName, QString& ModulePath) {
  if (FSearchPath->Count() == 0) ReadLibraryPaths();
  for (int i = 0; i < FSearchPath->Count(); ++i) {
    // Folder and unit name are joined without a separator, so the entries have to end in one:
    // "C:\Lib\" and "UnitA" give "C:\Lib\UnitA.pas".
    ModulePath = FSearchPath->Get(i) + ModuleName + QStringLiteral(".pas");
    if (FileExistsEx(ModulePath)) return true;
  }
  return false;
}

}  // namespace kyx
