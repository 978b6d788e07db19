// The add-in's module cache: the file module cache inside the IDE.
//
// A module's text comes from its open edit buffer when there is one (unsaved edits included);
// editor changes mark entries modified and bring them to the front; files opened in the IDE
// join the cache; renamed modules keep their entries; the editor and project files are loaded
// at construction or after a delay; type lookups that neither the source modules nor the known
// modules answer fall back to the type information of the packages loaded in the IDE.
//
// Everything here runs on the main thread: the buffer hooks are called from GetModuleCode only,
// and they assert it.
#pragma once

#include "Caches/FileModuleCaches.h"
#include "IDEExplorer/DelphiIDE/LoadedPackagesTypeInfo.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QString>

#include <memory>

namespace kyx {

class TOTANotifications;
class TOneShotTimer;
class TStrings;
class TTimerPoolComponent;

class TKyxModuleCache : public TFileModuleCache, public IPublished {
public:
  TKyxModuleCache();
  ~TKyxModuleCache() override;
  const char* ClassName() const override { return "TKyxModuleCache"; }

  // Creates the notifier hub and the packages' type information, connects the hub's events,
  // then the file cache's second step (which inserts the default files).
  void Init() override;
  void Terminate() override;

  // --- type queries with the package fallback ---
  void LoadClassesInList(TStringList& ClassList, TCodeItems Kinds, TSourceLanguageKind Language) override;
  void GetModulesContainingType(TSourceLanguageKind Language, const QString& RefTypeName, TCodeItems Kinds,
                                TClassAspect Aspect, bool JustFileNames, TTypeLocationList& Locations) override;
  bool LocateModuleContainingClass(TSourceLanguageKind Language, const QString& RefTypeName, TCodeItems Kinds,
                                   QString& ModuleName, bool JustFileName) override;

  // --- editor buffers ---
  bool GetBufferedModuleCode(TModuleInfo* Info, QString& Code) override;
  bool GetBufferedTimeStamp(TModuleInfo* Info, int32_t& Age) override;
  void InsertDefaultFiles() override;
  bool IsBufferedFile(const QString& FileName) override;
  bool SaveBufferedModuleCode(TModuleInfo* Info, const QString& Code) override;

  // --- IDE events ---
  void IDEEditorModified(const std::shared_ptr<ota::IOTAEditor>& Editor);
  void DoModuleModified(const QString& FileName);
  void IDEEditorDestroyed(const std::shared_ptr<ota::IOTAEditor>& Editor);
  void IDEFileNotification(ota::TOTAFileNotification NotifyCode, const QString& FileName, bool& Cancel);
  void IDEModuleRenamed(const std::shared_ptr<ota::IOTAModule>& Module, const QString& PrevName, const QString& NewName);

  // --- loading files ---
  void ProjectDelayTimerTick(TTimerPoolComponent* Sender);
  void InsertEditorFiles();
  void InsertProjectFiles();
  void GetEditorModules(TStrings& Files);
  void GetProjectModules(TStrings& Files);

  // --- package type information ---
  void LoadPackagesInfo(const QString& AFileName);
  void RemovePackagesInfo(const QString& AFileName);

  // --- published properties ---
  bool LoadEditorFiles() const { return FLoadEditorFiles; }
  void SetLoadEditorFiles(bool Value) { FLoadEditorFiles = Value; }
  bool LoadProjectFiles() const { return FLoadProjectFiles; }
  void SetLoadProjectFiles(bool Value) { FLoadProjectFiles = Value; }
  // Milliseconds; 0 without the timer.
  int ProjectOpenDelay() const;
  // 0 or less frees the timer; a positive value makes it when missing and sets its interval.
  void SetProjectOpenDelay(int Value);
  bool UsePackageInfo() const { return FUsePackageInfo; }
  // A change marks the Pascal type names for rebuilding.
  void SetUsePackageInfo(bool Value);
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  const std::shared_ptr<ILoadedPackagesTypeInfo>& PackagesInfo() const { return FPackagesInfo; }
  TOTANotifications* OTANotifications() const { return FOTANotifications.get(); }
  TOneShotTimer* ProjectDelayTimer() const { return FProjectDelayTimer.get(); }

private:
  void ConnectEvents();
  void DisconnectEvents();
  // The IDE's open buffer of the entry's file; null when it is not open.
  std::shared_ptr<ota::IOTAEditBuffer> BufferOf(TModuleInfo* Info) const;
  // Raises "Trapped illegal module name" when ModuleName is not a qualified identifier.
  static void CheckPackageModuleName(TSourceLanguageKind Language, const QString& ModuleName, const QString& TypeName);

  bool FLoadEditorFiles = true;
  bool FLoadProjectFiles = false;
  std::unique_ptr<TOTANotifications> FOTANotifications;
  std::shared_ptr<ILoadedPackagesTypeInfo> FPackagesInfo;
  std::unique_ptr<TOneShotTimer> FProjectDelayTimer;
  bool FUsePackageInfo = true;
};

// The module cache as the add-in's cache; nil when the cache is of another class or missing.
TKyxModuleCache* KyxModuleCache();

// The unit's start-up: registers TKyxModuleCache as the class that ModuleCache() creates.
void InitializeKyxModuleCaches();

}  // namespace kyx
