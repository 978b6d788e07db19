// The use-units service of the IDE: the active unit and platform, the files of the projects,
// the folders of the search paths (also for the parser's worker thread) and opening files.
#include "IDEExplorer/DelphiIDE/JarnexDM.h"

#include "Common/JarnexLog.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/DelphiIDESearchPaths.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/OTANotifiers.h"
#include "ToolsApi/OTAUtils.h"
#include "World/ClassEx.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"

#include <utility>

namespace kyx {

namespace {

void TraceUseUnits(const QString& Msg) { OutputDebugStr(Msg, JarnexDMTrace); }

// The folders of Builder, as a plain list.
QStringList BuilderFolders(const TDelphiIDEPathBuilder& Builder) { return Builder.Directories()->ToStringList(); }

// The service InstallKyxUseUnitsServices installed; empty when none is.
std::weak_ptr<TKyxUseUnitsServices>& InstalledUseUnitsServices() {
  static std::weak_ptr<TKyxUseUnitsServices> Installed;
  return Installed;
}

}  // namespace

std::shared_ptr<TKyxUseUnitsServices> TKyxUseUnitsServices::Create() {
  auto Result = std::make_shared<TKyxUseUnitsServices>();
  try {
    Result->Init();
  } catch (...) {
    Result->Done();
    throw;
  }
  return Result;
}

TKyxUseUnitsServices::TKyxUseUnitsServices()
    : FMainThread(std::this_thread::get_id()), FSearchFolders(std::make_shared<const TSearchFolders>()) {}

TKyxUseUnitsServices::~TKyxUseUnitsServices() {
  // The IDE is reached on the main thread only. Elsewhere (a worker let go of the last reference
  // of a service that was not released) the notifier stays with the IDE, and its callbacks find
  // this object gone.
  if (OnMainThread()) Done();
}

void TKyxUseUnitsServices::Init() {
  auto Notifier = std::make_shared<TOTAIDENotifier>();
  const std::weak_ptr<TKyxUseUnitsServices> Weak = weak_from_this();
  Notifier->OnFileNotification = [Weak](ota::TOTAFileNotification Code, const QString& FileName, bool&) {
    if (const auto Self = Weak.lock()) Self->IDEFileNotification(Code, FileName);
  };
  Notifier->OnDestroyed = [Weak](TObject*) {
    if (const auto Self = Weak.lock()) Self->FIDENotifier = nullptr;
  };
  Notifier->SetIndex(IDEServiceCast<ota::IOTAServices>()->AddNotifier(Notifier));
  if (Notifier->Index() >= 0) FIDENotifier = Notifier.get();
  else Notifier->UnwireEvents();
  UpdateSearchFolders();
}

void TKyxUseUnitsServices::Done() {
  TOTAIDENotifier* Notifier = std::exchange(FIDENotifier, nullptr);
  if (Notifier == nullptr) return;
  // Unwired first: should the IDE keep it, it calls nothing of this object.
  Notifier->UnwireEvents();
  if (Notifier->Index() < 0) return;
  if (const auto Services = IDEService<ota::IOTAServices>()) Services->RemoveNotifier(Notifier->Index());
}

bool TKyxUseUnitsServices::OnMainThread() const { return std::this_thread::get_id() == FMainThread; }

// ---- the interface ------------------------------------------------------------------------------

QString TKyxUseUnitsServices::GetCurrentModuleName() { return ToolsAPIUtils().GetCurUnitName(); }

QString TKyxUseUnitsServices::GetPlatform() { return ToolsAPIUtils().CurrentPlatform(); }

void TKyxUseUnitsServices::GetProjectFiles(TStrings* List, TUseUnitProjectFiles ProjectFiles) {
  if (List == nullptr || ProjectFiles == uupfNone) return;
  const auto Group = ToolsAPIUtils().GetProjectGroup();
  if (!Group) return;
  const auto Active = Group->ActiveProject();
  TStringsUpdate Update(*List);
  const std::int32_t ProjectCount = Group->ProjectCount();
  for (std::int32_t P = 0; P < ProjectCount; ++P) {
    const auto Project = Group->Projects(P);
    if (!Project) continue;
    if (ProjectFiles == uupfActiveProject && Project != Active) continue;
    const std::int32_t ModuleCount = Project->GetModuleCount();
    for (std::int32_t M = 0; M < ModuleCount; ++M)
      if (const auto Module = Project->GetModule(M)) List->Add(Module->FileName());
  }
  RemoveDuplicates(*List);
}

void TKyxUseUnitsServices::GetProjectSearchPaths(TStrings* Directories, TUseUnitSearchPaths SearchPaths) {
  if (Directories == nullptr || SearchPaths.IsEmpty()) return;
  if (OnMainThread()) UpdateSearchFolders();
  const std::shared_ptr<const TSearchFolders> Folders = SearchFolders();
  TStringsUpdate Update(*Directories);
  Directories->Clear();
  if (SearchPaths.Contains(uuspProjectPath)) Directories->AddStrings(Folders->ProjectPath);
  if (SearchPaths.Contains(uuspLibraryPath)) Directories->AddStrings(Folders->LibraryPath);
  if (SearchPaths.Contains(uuspBrowsingPath)) Directories->AddStrings(Folders->BrowsingPath);
  // A folder of two kinds is listed once, where it came first.
  RemoveDuplicates(*Directories);
}

void TKyxUseUnitsServices::OpenFile(const QString& FileName) { ToolsAPIUtils().OpenSourceEditor(FileName); }

// ---- the folders ---------------------------------------------------------------------------------

void TKyxUseUnitsServices::UpdateSearchFolders() {
  if (!OnMainThread()) return;
  SetSearchFolders(ComputeSearchFolders(true));
}

std::shared_ptr<const TKyxUseUnitsServices::TSearchFolders> TKyxUseUnitsServices::SearchFolders() const {
  const std::lock_guard<std::mutex> Guard(FSearchFoldersLock);
  return FSearchFolders;
}

void TKyxUseUnitsServices::SetSearchFolders(TSearchFolders Folders) {
  auto Copy = std::make_shared<const TSearchFolders>(std::move(Folders));
  const std::lock_guard<std::mutex> Guard(FSearchFoldersLock);
  FSearchFolders = std::move(Copy);
}

TKyxUseUnitsServices::TSearchFolders TKyxUseUnitsServices::ComputeSearchFolders(bool WithProject) {
  TToolsAPIUtils& Utils = ToolsAPIUtils();
  const auto Project = WithProject ? Utils.GetActiveProject() : nullptr;
  // Without an active project the platform is the default one.
  const QString Platform = Project ? Project->CurrentPlatform() : QStringLiteral("Win32");
  const TDelphiIDEVersion IDEVersion = LocalIDEVersion.value_or(ideBDS23);
  const auto Resolver = std::make_shared<TRegPathVariableResolver>(IDEVersion, Platform);
  // The IDE's registry may lack the library key of this IDE or platform: that kind then
  // offers no folders, the others still do.
  const auto LibraryFolders = [&](TDelphiIDELibPathType Kind) {
    TDelphiIDEPathBuilder Builder(Resolver);
    try {
      Builder.AddPaths(ReadDelphiIDELibraryPath(IDEVersion, Kind, Platform), QString());
    } catch (const Exception& E) {
      TraceUseUnits(QStringLiteral("Use units: no library folders: %1").arg(E.Message()));
    }
    return BuilderFolders(Builder);
  };

  TSearchFolders Result;
  if (Project) {
    TDelphiIDEPathBuilder Builder(Resolver);
    const QString ProjectFolder = IncludeTrailingPathDelimiter(ExpandSourcePath(ExtractFileDir(ToLocalPath(Project->FileName())), QString()));
    Builder.Directories()->Add(ProjectFolder);
    Builder.AddPaths(TToolsAPIUtils::GetProjectSearchPath(Project), ProjectFolder);
    Result.ProjectPath = BuilderFolders(Builder);
  }
  Result.LibraryPath = LibraryFolders(libSearchPath);
  Result.BrowsingPath = LibraryFolders(libBrowsingPath);
  return Result;
}

void TKyxUseUnitsServices::IDEFileNotification(ota::TOTAFileNotification Code, const QString& FileName) {
  const auto IsActiveProject = [&] {
    const auto Project = ToolsAPIUtils().GetActiveProject();
    return Project && SameText(Project->FileName(), FileName);
  };
  switch (Code) {
    case ota::ofnActiveProjectChanged:
      UpdateSearchFolders();
      break;
    case ota::ofnFileOpened:
      // A project that opens becomes the active one.
      if (IsActiveProject()) UpdateSearchFolders();
      break;
    case ota::ofnFileClosing:
      // The active project goes; when another takes its place, its change follows.
      if (IsActiveProject() && OnMainThread()) SetSearchFolders(ComputeSearchFolders(false));
      break;
    default:
      break;
  }
}

// ---- the global ------------------------------------------------------------------------------------

void InstallKyxUseUnitsServices() {
  ReleaseKyxUseUnitsServices();
  auto Services = TKyxUseUnitsServices::Create();
  InstalledUseUnitsServices() = Services;
  SetUseUnitsServices(std::move(Services));
}

void ReleaseKyxUseUnitsServices() {
  const std::shared_ptr<TKyxUseUnitsServices> Installed = InstalledUseUnitsServices().lock();
  InstalledUseUnitsServices().reset();
  if (!Installed) return;
  Installed->Done();
  if (UseUnitsServices() == Installed) SetUseUnitsServices(nullptr);
}

}  // namespace kyx
