// The classes and interfaces that the packages loaded in the IDE export, per unit: the module
// cache's last resort when neither the source modules nor the known modules know a type.
//
// The IDE is reached through its package services: the installed packages (their symbol file
// names, whether they are IDE packages, how many components they register) and the type tables
// of the packages loaded in the process.
//
// Everything runs on the main thread except the building of records in a delayed load, which
// works on data taken on the main thread and writes only into a set of its own; the merge runs
// on the main thread again, with the store's merge context, so cancelling the load (which also
// waits for the task) drops a merge not yet run.
#pragma once

#include "Engine/CodeItems.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/ToolsAPI/IDEServices.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace kyx {

class TStrings;
class TStringList;

// One exported type.
class TTypeInfoRec {
public:
  TTypeInfoRec() = default;
  TTypeInfoRec(TTypeKind AKind, const QString& AName, const QString& AModuleIdent, const QString& APackageName)
      : FKind(AKind), FModuleIdent(AModuleIdent), FName(AName), FPackageName(APackageName) {}

  TTypeKind Kind() const { return FKind; }
  const QString& ModuleIdent() const { return FModuleIdent; }
  const QString& Name() const { return FName; }
  const QString& PackageName() const { return FPackageName; }
  // ckEnum, ckClass, ckRecord, ckInterface; ckNone for any other kind.
  TCodeItemKind CodeItemKind() const;

  // By Name, then by ModuleIdent, both ordinal and case-sensitive: true when A comes first.
  static bool Comparer(const TTypeInfoRec& A, const TTypeInfoRec& B);

private:
  TTypeKind FKind = TTypeKind::tkUnknown;
  QString FModuleIdent;
  QString FName;
  QString FPackageName;
};

using TTypeInfoRecArray = std::vector<TTypeInfoRec>;

// The types of one unit by name, the names compared ignoring case.
class TTypeInfoRecDict {
public:
  // Adds the record when its name is not present yet; tells whether it did.
  bool Add(const TTypeInfoRec& Value);
  // The record of that name; nil when there is none.
  const TTypeInfoRec* Find(const QString& Name) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  const std::map<QString, TTypeInfoRec>& Items() const { return FItems; }
  // Removes the records of a package (compared ignoring case).
  void RemovePackage(const QString& PackageName);

private:
  std::map<QString, TTypeInfoRec> FItems;  // by case-folded name
};

// All types by unit name, the names compared ignoring case.
class TTypeInfoRecModules {
public:
  // Finds or makes the unit's dictionary and adds the record there.
  bool Add(const TTypeInfoRec& Value);
  // The unit's dictionary; nil when the unit has none.
  const TTypeInfoRecDict* Find(const QString& ModuleIdent) const;
  TTypeInfoRecArray TypeInfoRecs() const;
  // Every record of the type name in any unit (the kinds are checked by the caller).
  TTypeInfoRecArray FindTypes(const QString& TypeName, TCodeItems Kinds) const;
  // Removes every record from the package; units left empty go.
  void RemovePackage(const QString& PackageName);
  int Count() const { return static_cast<int>(FModules.size()); }

private:
  std::map<QString, TTypeInfoRecDict> FModules;  // by case-folded unit name
};

class ILoadedPackagesTypeInfo {
public:
  virtual ~ILoadedPackagesTypeInfo() = default;
  virtual void CancelDelayLoad() = 0;
  virtual void DelayLoadPackageInfo() = 0;
  virtual TTypeInfoRecArray GetTypeInfoRecs() const = 0;
  TTypeInfoRecArray TypeInfoRecs() const { return GetTypeInfoRecs(); }
  // All packages.
  virtual void LoadPackageInfo() = 0;
  virtual void LoadClassesInList(TCodeItems AllowedKinds, TStrings& Target) = 0;
  // One package.
  virtual void LoadPackageInfo(const QString& AFileName) = 0;
  virtual void RemovePackageInfo(const QString& AFileName) = 0;
  virtual bool LocateModuleContainingType(const QString& TypeName, TCodeItems Kinds, QString& ModuleName,
                                          TCodeItemKind& Kind, bool JustFileName) = 0;
};

// One package's data as taken from the IDE on the main thread.
struct TPackageTypeData {
  QString FileName;
  QList<ota::TOTAPackageType> Types;
};

class TLoadedPackagesTypeInfo : public ILoadedPackagesTypeInfo,
                                public std::enable_shared_from_this<TLoadedPackagesTypeInfo> {
public:
  TLoadedPackagesTypeInfo();
  // Waits for a delayed load still running.
  ~TLoadedPackagesTypeInfo() override;
  TLoadedPackagesTypeInfo(const TLoadedPackagesTypeInfo&) = delete;
  TLoadedPackagesTypeInfo& operator=(const TLoadedPackagesTypeInfo&) = delete;

  // Drops a merge not yet run and waits for the task of a delayed load.
  void CancelDelayLoad() override;
  void DelayLoadPackageInfo() override;
  TTypeInfoRecArray GetTypeInfoRecs() const override { return FModules->TypeInfoRecs(); }
  void LoadPackageInfo() override;
  void LoadClassesInList(TCodeItems AllowedKinds, TStrings& Target) override;
  void LoadPackageInfo(const QString& AFileName) override;
  void RemovePackageInfo(const QString& AFileName) override;
  bool LocateModuleContainingType(const QString& TypeName, TCodeItems Kinds, QString& ModuleName, TCodeItemKind& Kind,
                                  bool JustFileName) override;

  // The IDE's package services; EKyxException "IOTAPAckageServices not available" when the IDE
  // does not offer them.
  static std::shared_ptr<ota::IOTAPackageServices> GetOTAPackageServices();
  std::shared_ptr<ota::IOTAPackageServices> OTAPackageServices() const { return GetOTAPackageServices(); }
  // Whether a package of that file name (ignoring case) is installed, and the index of the
  // first one in the IDE's package list (-1 when none).
  static bool FindPackageInfo(const QString& AFileName, int& AIndex);
  // Whether the type tables hold a package of that file name. The stand-in IDE keeps one table
  // per installed package, so this is the installed package's test.
  static bool FindRTTIPackageInfo(const QString& AFileName);
  // For the first installed package of that name: not an IDE package and at least one
  // component. False when none has that name.
  static bool HasPackageComponents(const QString& AFileName);

  // The packages to load, in order, with their type tables (main thread).
  static std::vector<TPackageTypeData> TakePackages();
  // Loads the types of one package into Target, with the duplicate traces.
  static void LoadTypesFromPackage(TTypeInfoRecModules& Target, const TPackageTypeData& Package);

  void AddTypes(const TTypeInfoRecArray& ATypes);
  // "PackageTypeInfo.txt" in the local data folder: "<unit> - <type>" per record, UTF-8.
  static void LogTypes(const TTypeInfoRecArray& ATypes);

  TTypeInfoRecModules& Modules() const { return *FModules; }
  // The file "PackageTypeInfo.txt" is written to.
  static QString TypeInfoLogFileName();

  // For tests: whether a delayed load's task is running or its merge is pending.
  bool DelayLoadPending() const { return FDelayPending.load(); }

private:
  std::unique_ptr<TTypeInfoRecModules> FModules;
  // The context of the delayed load's merge; deleting it drops a merge not yet run.
  std::unique_ptr<QObject> FMergeContext;
  std::thread FTask;
  std::atomic<bool> FCancelled{false};
  std::atomic<bool> FDelayPending{false};
};

// The folders of the IDE's library "Search Path" and "Browsing Path", expanded, in order,
// without duplicates.
class TIDELibPathResolver {
public:
  TIDELibPathResolver();
  ~TIDELibPathResolver();

  void ReadLibraryPaths();
  // The first folder holding "<ModuleName>.pas" gives its full name; the search path is read on
  // first use.
  bool ResolveModuleName(const QString& ModuleName, QString& ModulePath);
  TStringList& SearchPath() const { return *FSearchPath; }

private:
  std::unique_ptr<TStringList> FSearchPath;
};

}  // namespace kyx
