/*
 * Puts the running IDE in front of the file-based module cache. Init creates the notifier hub and
 * the package type information, then lets the base class load the default files. From then on, hub
 * callbacks turn IDE events into state changes, renames and loads of cache entries, while the
 * buffer hooks supply text and time stamps from open editors. Type lookups ask the base class
 * first and turn to the loaded packages only when it finds nothing. The hub's callbacks hold a raw
 * pointer to the cache, so they are disconnected in Terminate and again in the destructor.
 */
#include "IDEExplorer/DelphiIDE/KyxModuleCaches.h"

#include "Caches/CachedTypes.h"
#include "Engine/SourceLanguages.h"
#include "Engine/TypePresets.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/OTANotifiers.h"
#include "ToolsApi/OTAUtils.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"
#include "World/Timers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace kyx {

namespace {

QString BoolText(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

// The buffer hooks reach the IDE, which answers on the main thread only.
void AssertMainThread() {
  const QCoreApplication* App = QCoreApplication::instance();
  // Without an application object there is no main thread to compare with, and the check passes.
  KYX_ASSERT(App == nullptr || QThread::currentThread() == App->thread(), "An editor buffer was reached outside the main thread");
}

void MarkPascalTypesDirty() {
  if (TypeNamesStore) TypeNamesStore->MarkTypesDirty(lanPascal);
}

// Cleaning the path makes folders comparable as text: "C:/Ide/bin/../bin/a.bpl" gives
// "C:/Ide/bin".
QString FolderOf(const QString& FileName) { return QDir::cleanPath(QFileInfo(FileName).path()); }

}  // namespace

TKyxModuleCache::TKyxModuleCache() { TraceModuleCache(QStringLiteral("Created KyxModuleCache")); }

// The timer and the event handlers capture this, so they go before anything they could reach. The
// package information is shared and may outlive the reset through another holder, hence the
// explicit cancelling of its delayed load.
TKyxModuleCache::~TKyxModuleCache() {
  FProjectDelayTimer.reset();
  DisconnectEvents();
  FOTANotifications.reset();
  if (FPackagesInfo) {
    FPackagesInfo->CancelDelayLoad();
    FPackagesInfo.reset();
  }
}

void TKyxModuleCache::Init() {
  FOTANotifications = TOTANotifications::Create();
  auto Packages = std::make_shared<TLoadedPackagesTypeInfo>();
  // Stored before loading, so the object is there for later package loads even when this first
  // load fails.
  FPackagesInfo = Packages;
  try {
    Packages->LoadPackageInfo();
  } catch (const EKyxException& E) {
    // Without the IDE's package services the lookups answer from the sources only.
    TraceModuleCache(QStringLiteral("Package type information not loaded: %1").arg(E.Message()));
  }
  ConnectEvents();
  // These assignments must precede the base Init, which inserts the default files and so reads the
  // switches. They also overwrite whatever was set between construction and Init.
  FLoadEditorFiles = true;
  FLoadProjectFiles = false;
  FUsePackageInfo = true;
  TFileModuleCache::Init();
}

// Each handler captures this without owning it; DisconnectEvents must run before the cache dies.
void TKyxModuleCache::ConnectEvents() {
  if (!FOTANotifications) return;
  FOTANotifications->OnFileNotification = [this](ota::TOTAFileNotification Code, const QString& FileName, bool& Cancel) {
    IDEFileNotification(Code, FileName, Cancel);
  };
  FOTANotifications->OnModuleRenamed = [this](const std::shared_ptr<ota::IOTAModule>& Module, const QString& PrevName,
                                              const QString& NewName) { IDEModuleRenamed(Module, PrevName, NewName); };
  FOTANotifications->OnEditorDestroyed = [this](const std::shared_ptr<ota::IOTAEditor>& Editor) { IDEEditorDestroyed(Editor); };
  FOTANotifications->OnEditorModified = [this](const std::shared_ptr<ota::IOTAEditor>& Editor) { IDEEditorModified(Editor); };
}

void TKyxModuleCache::DisconnectEvents() {
  if (!FOTANotifications) return;
  FOTANotifications->OnFileNotification = nullptr;
  FOTANotifications->OnModuleRenamed = nullptr;
  FOTANotifications->OnEditorDestroyed = nullptr;
  FOTANotifications->OnEditorModified = nullptr;
  FOTANotifications->OnModuleModified = nullptr;
}

// The timer is stopped but kept, so ProjectOpenDelay still reports its interval afterwards.
void TKyxModuleCache::Terminate() {
  if (FProjectDelayTimer) {
    FProjectDelayTimer->SetEnabled(false);
    FProjectDelayTimer->OnTimer = nullptr;
  }
  DisconnectEvents();
  TFileModuleCache::Terminate();
}

// --- published properties --------------------------------------------------------------------

int TKyxModuleCache::ProjectOpenDelay() const { return FProjectDelayTimer ? FProjectDelayTimer->Interval() : 0; }

void TKyxModuleCache::SetProjectOpenDelay(int Value) {
  if (Value <= 0) {
    FProjectDelayTimer.reset();
    return;
  }
  if (!FProjectDelayTimer) {
    FProjectDelayTimer = std::make_unique<TOneShotTimer>();
    // A new timer stays disabled; InsertDefaultFiles is what starts it.
    FProjectDelayTimer->SetEnabled(false);
    FProjectDelayTimer->OnTimer = [this](TTimerPoolComponent* Sender) { ProjectDelayTimerTick(Sender); };
  }
  FProjectDelayTimer->SetInterval(Value);
}

void TKyxModuleCache::SetUsePackageInfo(bool Value) {
  // Setting the same value again must not cost a rebuild of the type names.
  if (Value == FUsePackageInfo) return;
  FUsePackageInfo = Value;
  MarkPascalTypesDirty();
}

const TPublishedClass& TKyxModuleCache::PublishedTable() {
  // Built once, on the first call, and shared afterwards. A new property needs an Add here besides
  // its getter and setter to appear in the table.
  static const std::unique_ptr<TPublishedClass> Table = [] {
    using T = TKyxModuleCache;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TKyxModuleCache"), QStringLiteral("KyxModuleCaches"));
    t->Add(PublishedProperty(QStringLiteral("LoadEditorFiles"), &T::LoadEditorFiles, &T::SetLoadEditorFiles));
    t->Add(PublishedProperty(QStringLiteral("LoadProjectFiles"), &T::LoadProjectFiles, &T::SetLoadProjectFiles));
    t->Add(PublishedProperty(QStringLiteral("ProjectOpenDelay"), &T::ProjectOpenDelay, &T::SetProjectOpenDelay));
    t->Add(PublishedProperty(QStringLiteral("UsePackageInfo"), &T::UsePackageInfo, &T::SetUsePackageInfo));
    return t;
  }();
  return *Table;
}

// --- editor buffers --------------------------------------------------------------------------

std::shared_ptr<ota::IOTAEditBuffer> TKyxModuleCache::BufferOf(TModuleInfo* Info) const {
  AssertMainThread();
  // A null Info gives a null buffer, so the callers' test of the buffer also covers their later
  // use of Info.
  return Info ? ToolsAPIUtils().GetSourceEditor(Info->ModuleName()) : nullptr;
}

// False means that no buffer is open, and Code is left as it was. On success the entry takes the
// stamp of the same buffer as the text, so that stamp and text belong together.
bool TKyxModuleCache::GetBufferedModuleCode(TModuleInfo* Info, QString& Code) {
  const auto Buffer = BufferOf(Info);
  if (!Buffer) return false;
  Code = TToolsAPIUtils::EditorBufAsString(Buffer);
  Info->SetTimeStamp(TToolsAPIUtils::GetEditorTimeStamp(Buffer));
  return true;
}

// Only reports the buffer's stamp; unlike the two code hooks it leaves the entry's own stamp
// alone.
bool TKyxModuleCache::GetBufferedTimeStamp(TModuleInfo* Info, int32_t& Age) {
  const auto Buffer = BufferOf(Info);
  if (!Buffer) return false;
  Age = TToolsAPIUtils::GetEditorTimeStamp(Buffer);
  return true;
}

bool TKyxModuleCache::IsBufferedFile(const QString& FileName) {
  AssertMainThread();
  return ToolsAPIUtils().GetSourceEditor(FileName) != nullptr;
}

bool TKyxModuleCache::SaveBufferedModuleCode(TModuleInfo* Info, const QString& Code) {
  const auto Buffer = BufferOf(Info);
  if (!Buffer) return false;
  TToolsAPIUtils::StringToEditor(Buffer, Code);
  // Read after the write, so the entry carries the stamp of the new text and not of the one it
  // replaced.
  Info->SetTimeStamp(TToolsAPIUtils::GetEditorTimeStamp(Buffer));
  return true;
}

// --- IDE events ------------------------------------------------------------------------------

void TKyxModuleCache::IDEEditorModified(const std::shared_ptr<ota::IOTAEditor>& Editor) {
  if (Editor) DoModuleModified(Editor->FileName());
}

void TKyxModuleCache::DoModuleModified(const QString& FileName) {
  // The lock spans the lookup and both changes, so the entry found stays the one being marked. A
  // file without an entry is ignored, not added.
  TModuleCacheLock Lock(this);
  if (TModuleInfo* Info = GetModuleInfoOnName(FileName)) {
    Info->MarkModified();
    Info->BringToFront();
  }
}

void TKyxModuleCache::IDEEditorDestroyed(const std::shared_ptr<ota::IOTAEditor>& Editor) {
  // Only an editor closed with unsaved edits matters: its text is lost, so a tree built from that
  // text no longer fits the file. Setting msModified makes the entry count as out of date.
  if (!Editor || !Editor->IsModified()) return;
  const QString FileName = Editor->FileName();
  if (FileName.isEmpty()) return;
  TModuleCacheLock Lock(this);
  if (TModuleInfo* Info = GetModuleInfoOnName(FileName)) Info->SetState(msModified);
}

// The last parameter is unnamed because this handler never cancels an IDE operation.
void TKyxModuleCache::IDEFileNotification(ota::TOTAFileNotification NotifyCode, const QString& FileName, bool&) {
  switch (NotifyCode) {
    case ota::ofnFileOpened:
      if (FLoadEditorFiles) ReferToModuleInfo(FileName);
      break;
    case ota::ofnPackageInstalled:
    case ota::ofnPackageUninstalled: {
      const auto Platform = IDEService<ota::IKyxHostPlatform>();
      const QString IDEFolder = Platform ? QDir::cleanPath(Platform->ExecutableFolder()) : QString();
      // Packages in the IDE's own folder are skipped, whatever the case of the path: with
      // "C:/Ide/bin" as the folder, "c:/ide/BIN/x.bpl" is passed over. Without the platform
      // service no folder is known, and a package named with its folder is processed.
      if (FolderOf(FileName).compare(IDEFolder, Qt::CaseInsensitive) == 0) break;
      if (NotifyCode == ota::ofnPackageInstalled) LoadPackagesInfo(FileName);
      else RemovePackagesInfo(FileName);
      break;
    }
    case ota::ofnActiveProjectChanged:
      InsertProjectFiles();
      break;
    default:
      break;
  }
}

void TKyxModuleCache::IDEModuleRenamed(const std::shared_ptr<ota::IOTAModule>& Module, const QString& PrevName,
                                       const QString& NewName) {
  QString Prev = PrevName;
  QString New = NewName;
  // Entries are kept under source file names, so a project rename is translated first: App.dproj
  // => App2.dproj becomes App.dpr => App2.dpr.
  if (ExtractFileExt(Prev).compare(u".dproj", Qt::CaseInsensitive) == 0) {
    Prev = ChangeFileExt(Prev, QStringLiteral(".dpr"));
    New = ChangeFileExt(New, QStringLiteral(".dpr"));
  } else if (Module) {
    const QString SourceExt = ExtractFileExt(TToolsAPIUtils::ModuleSourceName(Module));
    // The IDE may announce a module under a companion file. If the source is a .pas file,
    // Unit1.dfm => Unit2.dfm is turned into Unit1.pas => Unit2.pas; when the extensions already
    // agree, the names stay as they are.
    if (SourceExt.compare(ExtractFileExt(Prev), Qt::CaseInsensitive) != 0) {
      Prev = ChangeFileExt(Prev, SourceExt);
      New = ChangeFileExt(New, SourceExt);
    }
  }
  TraceModuleCache(QStringLiteral("ModuleRenamed: %1 => %2").arg(Prev, New));
  TModuleCacheLock Lock(this);
  // The entry itself is renamed, not replaced, so a module link that points to it stays attached.
  if (TModuleInfo* Info = GetModuleInfoOnName(Prev)) Info->SetModuleName(New);
}

// --- loading files ---------------------------------------------------------------------------

void TKyxModuleCache::InsertDefaultFiles() {
  // ProjectOpenDelay gives 0 when there is no timer, so the else branch can use the timer without
  // testing it.
  if (ProjectOpenDelay() <= 0) ProjectDelayTimerTick(nullptr);
  else FProjectDelayTimer->SetEnabled(true);
}

// The sender is not used, which lets InsertDefaultFiles call this directly with null. Each step
// checks its own switch: with the values from Init, editor files are loaded and project files are
// not.
void TKyxModuleCache::ProjectDelayTimerTick(TTimerPoolComponent*) {
  InsertEditorFiles();
  InsertProjectFiles();
}

void TKyxModuleCache::InsertEditorFiles() {
  if (!FLoadEditorFiles) return;
  TStringList Files;
  GetEditorModules(Files);
  FilesToModuleInfos(Files);
}

// Also runs when the active project changes. It only adds files; entries of the previous project
// are not removed here.
void TKyxModuleCache::InsertProjectFiles() {
  if (!FLoadProjectFiles) return;
  TStringList Files;
  GetProjectModules(Files);
  FilesToModuleInfos(Files);
}

void TKyxModuleCache::GetEditorModules(TStrings& Files) {
  const auto EditorServices = ToolsAPIUtils().GetEditorServices();
  const auto Iterator = EditorServices ? EditorServices->GetEditBufferIterator() : nullptr;
  // Missing editor services also end here, since the iterator is then null, and Files stays
  // unchanged.
  if (!Iterator) return;
  const int Count = Iterator->Count();
  for (int i = 0; i < Count; ++i)
    if (const auto Buffer = Iterator->EditBuffers(i)) AddModuleToFiles(Buffer->FileName(), Files);
}

void TKyxModuleCache::GetProjectModules(TStrings& Files) {
  const auto Group = ToolsAPIUtils().GetProjectGroup();
  if (!Group) return;
  const int ProjectCount = Group->ProjectCount();
  for (int p = 0; p < ProjectCount; ++p) {
    const auto Project = Group->Projects(p);
    if (!Project) continue;
    // The project's own source file goes in ahead of its modules.
    AddModuleToFiles(TToolsAPIUtils::ProjectSourceName(Project), Files);
    const int ModuleCount = Project->GetModuleCount();
    for (int m = 0; m < ModuleCount; ++m)
      if (const auto Info = Project->GetModule(m)) AddModuleToFiles(Info->FileName(), Files);
  }
}

// --- package type information ----------------------------------------------------------------

void TKyxModuleCache::LoadPackagesInfo(const QString& AFileName) {
  if (!FPackagesInfo) return;
  TraceModuleCache(QStringLiteral("Load Package Type Information for ") + AFileName);
  // Marked before the load, so the names are rebuilt even if loading fails. With package
  // information switched off nothing is marked; SetUsePackageInfo does that when it is switched on
  // again.
  if (FUsePackageInfo) MarkPascalTypesDirty();
  try {
    FPackagesInfo->LoadPackageInfo(AFileName);
  } catch (const EKyxException& E) {
    TraceModuleCache(E.Message());
  }
}

void TKyxModuleCache::RemovePackagesInfo(const QString& AFileName) {
  if (!FPackagesInfo) return;
  TraceModuleCache(QStringLiteral("Remove Package Type Information for ") + AFileName);
  if (FUsePackageInfo) MarkPascalTypesDirty();
  FPackagesInfo->RemovePackageInfo(AFileName);
}

// --- type queries ----------------------------------------------------------------------------

void TKyxModuleCache::CheckPackageModuleName(TSourceLanguageKind Language, const QString& ModuleName,
                                             const QString& TypeName) {
  TSourceLanguage* Lang = TSourceLanguage::Instance(Language);
  const auto Validator = Lang ? Lang->IdentValidator() : nullptr;
  // Only a positive answer from the validator lets the name through; a language without a
  // validator raises as well.
  if (Validator && Validator->IsValidSimpleQualifiedIdent(ModuleName)) return;
  throw EKvToolsException(
      QStringLiteral("Trapped illegal module name %1 in package module for type %2").arg(ModuleName, TypeName));
}

void TKyxModuleCache::LoadClassesInList(TStringList& ClassList, TCodeItems Kinds, TSourceLanguageKind Language) {
  TFileModuleCache::LoadClassesInList(ClassList, Kinds, Language);
  // Here the packages add to the list in every case, not just when the base class finds nothing as
  // in the two lookups below.
  if (Language == lanPascal && FUsePackageInfo && FPackagesInfo) FPackagesInfo->LoadClassesInList(Kinds, ClassList);
}

void TKyxModuleCache::GetModulesContainingType(TSourceLanguageKind Language, const QString& RefTypeName, TCodeItems Kinds,
                                               TClassAspect Aspect, bool JustFileNames, TTypeLocationList& Locations) {
  TraceModuleCache(QStringLiteral("Kyx ModCache: Locatating %1 - JustUnit = %2").arg(RefTypeName, BoolText(JustFileNames)));
  TFileModuleCache::GetModulesContainingType(Language, RefTypeName, Kinds, Aspect, JustFileNames, Locations);
  // The count includes locations the caller had already put in the list, so a list that arrives
  // filled also keeps the packages from being asked.
  if (!FUsePackageInfo || Language != lanPascal || Locations.Count() > 0 || !FPackagesInfo) return;
  TraceModuleCache(QStringLiteral("Kyx ModCache: Accessing PackagesInfo"));
  QElapsedTimer Elapsed;
  Elapsed.start();
  QString ModuleName;
  TCodeItemKind Kind = ckNone;
  // The packages are asked for the type itself, whatever the aspect.
  if (FPackagesInfo->LocateModuleContainingType(RefTypeName, Kinds, ModuleName, Kind, JustFileNames)) {
    // In this mode the name stands for a unit, so it has to be a valid identifier. The check comes
    // before Add, so a bad name raises without leaving an item in Locations.
    if (JustFileNames) CheckPackageModuleName(Language, ModuleName, RefTypeName);
    auto Location = std::make_unique<TTypeLocationItem>(ModuleName, RefTypeName, Kind);
    Location->SetJustFileName(JustFileNames);
    // The list owns the item only when Add accepts it. Index 0 or higher releases the pointer to
    // the list; a negative result leaves it with Location, which frees it.
    if (Locations.Add(Location.get()) >= 0) Location.release();
  }
  TraceModuleCache(QStringLiteral("Kyx ModCache: Time Elapsed (ms): %1").arg(Elapsed.elapsed()));
}

bool TKyxModuleCache::LocateModuleContainingClass(TSourceLanguageKind Language, const QString& RefTypeName, TCodeItems Kinds,
                                                  QString& ModuleName, bool JustFileName) {
  TraceModuleCache(QStringLiteral("Kyx ModCache: Locatating %1 - JustUnit = %2").arg(RefTypeName, BoolText(JustFileName)));
  if (TFileModuleCache::LocateModuleContainingClass(Language, RefTypeName, Kinds, ModuleName, JustFileName)) return true;
  if (!FUsePackageInfo || Language != lanPascal || !FPackagesInfo) return false;
  TraceModuleCache(QStringLiteral("Kyx ModCache: Accessing PackagesInfo"));
  QElapsedTimer Elapsed;
  Elapsed.start();
  // Clears anything the failed base lookup may have left, so the package lookup starts from an
  // empty name.
  ModuleName.clear();
  TCodeItemKind Kind = ckNone;
  const bool Result = FPackagesInfo->LocateModuleContainingType(RefTypeName, Kinds, ModuleName, Kind, JustFileName);
  // Raises on an invalid unit name, so the caller gets an exception here and not a false result.
  if (Result && JustFileName) CheckPackageModuleName(Language, ModuleName, RefTypeName);
  TraceModuleCache(QStringLiteral("Kyx ModCache: PackagesInfo returned: %1 (%2)").arg(BoolText(Result), ModuleName));
  TraceModuleCache(QStringLiteral("Kyx ModCache: Time Elapsed (ms): %1").arg(Elapsed.elapsed()));
  return Result;
}

// --- start-up --------------------------------------------------------------------------------

TKyxModuleCache* KyxModuleCache() { return dynamic_cast<TKyxModuleCache*>(ModuleCacheIfExists()); }

void InitializeKyxModuleCaches() {
  // Only hands over a maker; no cache is created here. The maker just constructs the object, and
  // Init remains a separate step.
  TModuleCache::DefineModuleCacheClass([]() -> std::unique_ptr<TModuleCache> { return std::make_unique<TKyxModuleCache>(); });
}

}  // namespace kyx
