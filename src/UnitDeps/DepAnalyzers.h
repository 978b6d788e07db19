// Unit dependency analysis: the settings of a dependency project, the analyzer that finds every
// unit a project's root file needs (directly or through other units) with the units each one
// uses in its interface and in its implementation section, and the cycle finders over the
// results.
//
// Paths: search paths, root files and "in" file names may have been written on Windows; both
// "\" and "/" separate folders, and drive-rooted or "\"-rooted names are absolute here. A
// file is looked up under the exact name first and then without regard to case within its
// folder; only regular files count.
#pragma once

#include "Engine/Kyx.PascalPreprocessors.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/TypInfo.h"
#include "UnitDeps/UnitNameMaps.h"
#include "World/Containr.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Messaging.h"
#include "World/Kyx.StringList.Helper.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace kyx {

// The unit aliases of a new project.
inline constexpr QStringView cDefaultUnitAliases = u"WinTypes=Windows;WinProcs=Windows;DbiTypes=BDE;DbiProcs=BDE;DbiErrs=BDE;";
// The sections of a dependency project file.
inline constexpr QStringView SKeyProject = u"Project";
inline constexpr QStringView SKeyCompiler = u"Compiler";

// The members of TCompilerVersion ("dcmpDelphi10Win32" ...), as the project file names them.
const TEnumInfo& CompilerVersionTypeInfo();

class TSourceFolderCache;

// --- the project's settings ------------------------------------------------------------------

// The settings of a dependency project. Its published properties (all strings) are what the
// project file stores; lists read as their entries joined by ";" and are split, cleaned of
// duplicates (without regard to case) and trimmed, with empty entries dropped, when set.
class TProjectContext : public TPersistent, public IPublished {
public:
  TProjectContext();
  ~TProjectContext() override;
  const char* ClassName() const override { return "TProjectContext"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // From another project context: excluded folders and files, namespace prefixes, search
  // path, unit aliases, compiler context, default namespace, root file and root path.
  void Assign(const TPersistent* Source) override;
  // Back to the defaults: the default unit aliases, every other list and text empty, the
  // compiler context reset.
  void Reset();

  // Reads (or writes) the published properties as the section "Project" and those of the
  // compiler context as "Compiler" of a UTF-8 ini file. Reading keeps the current value of
  // every key the file lacks; a missing file changes nothing. Saving writes the file whole.
  void LoadFromFile(const QString& FileName);
  void SaveToFile(const QString& FileName);

  // Prepares a copy for scanning: the search path becomes absolute folders (path variables
  // of the IDE of the compiler version expanded, relative entries taken from the root path,
  // each folder once), and namespace prefixes and a non-empty default namespace end with ".".
  void Normalize();
  // The file FileName (relative) in the root folder, else in the first search-path folder
  // that has it. False, with FullName unchanged, when there is none.
  bool LocateSourceFile(const QString& FileName, QString& FullName) const;
  // LocateSourceFile of FileName, else of each namespace prefix + FileName in order; Prefix
  // is the prefix that found it (empty for the bare name).
  bool ResolveFileName(const QString& FileName, QString& FullName, QString& Prefix) const;
  // ResolveFileName of UnitName + ".pas", Hash being UnitNameHash(UnitName).
  bool ResolveUnitName(const QString& UnitName, size_t Hash, QString& FullName, QString& Prefix) const;

  // --- published
  const QString& DefaultNamespace() const { return FDefaultNamespace; }
  void SetDefaultNamespace(const QString& Value) { FDefaultNamespace = Trim(Value); }
  const QString& LDPFile() const { return FLDPFile; }
  void SetLDPFile(const QString& Value) { FLDPFile = Value; }
  QString NamespacePrefixes() const;
  void SetNamespacePrefixes(const QString& Value);
  const QString& RootFile() const { return FRootFile; }
  // Also sets RootPath.
  void SetRootFile(const QString& Value);
  QString SearchPath() const;
  void SetSearchPath(const QString& Value);
  // name=value pairs joined by ";".
  QString UnitAliases() const;
  void SetUnitAliases(const QString& Value);

  // --- public
  TCompilerContext* CompilerContext() const { return FCompilerContext.get(); }
  // Kept in memory only: never stored and not consulted by the analysis.
  QString ExcludedDirectories() const;
  void SetExcludedDirectories(const QString& Value);
  QString ExcludedFiles() const;
  void SetExcludedFiles(const QString& Value);
  // The folder of the root file in this platform's form, with a trailing delimiter; empty
  // when the root file names no folder.
  const QString& RootPath() const { return FRootPath; }

  // The lists themselves.
  const TStringList& NamespacePrefixList() const { return *FNamespacePrefixes; }
  const TStringList& SearchPathList() const { return *FSearchPath; }
  const TDictionary& UnitAliasList() const { return *FUnitAliases; }
  const TStringList& ExcludedDirectoryList() const { return *FExcludedDirectories; }
  const TStringList& ExcludedFileList() const { return *FExcludedFiles; }

  // The alias value of UnitName (names and values compared trimmed, names without regard to
  // case); empty when it has none.
  QString AliasOf(const QString& UnitName) const;

private:
  friend class TUnitDependencyAnalyzer;

  // LocateSourceFile of Prefix + UnitName + ".pas", FileHash being the UnitNameHash of that name.
  bool LocateUnitSource(QStringView Prefix, const QString& UnitName, size_t FileHash, QString& FullName) const;
  // While set, folder listings are read once and kept (the analyzer sets it for one scan).
  void SetFolderCache(std::unique_ptr<TSourceFolderCache> Value);

  std::unique_ptr<TCompilerContext> FCompilerContext;
  QString FDefaultNamespace;
  std::unique_ptr<TStringList> FExcludedDirectories;
  std::unique_ptr<TStringList> FExcludedFiles;
  QString FLDPFile;
  std::unique_ptr<TStringList> FNamespacePrefixes;
  QString FRootFile;
  QString FRootPath;
  std::unique_ptr<TStringList> FSearchPath;
  std::unique_ptr<TDictionary> FUnitAliases;
  std::unique_ptr<TSourceFolderCache> FFolderCache;
};

// --- one analysed unit -----------------------------------------------------------------------

// The mark bits of a module.
inline constexpr uint32_t markHandled = 1;       // visited (scratch of the cycle finders)
inline constexpr uint32_t markGlobalCyclic = 2;  // lies on some dependency cycle
inline constexpr uint32_t markLocalCyclic = 4;   // lies on a cycle through the finder's root

class TDependencyModule : public TObject {
public:
  TDependencyModule(QString AUnitName, QString AFileName);
  ~TDependencyModule() override;

  // Messages about this unit: include files not found or unreadable, condition errors,
  // redefinitions, scan errors.
  TStringList* Errors() const {
    if (!FErrors) FErrors = std::make_unique<TStringList>();
    return FErrors.get();
  }
  // The source file; empty when it was not found.
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  bool FileNotFound() const { return FFileName.isEmpty(); }
  bool HasErrors() const { return FErrors && FErrors->Count() > 0; }
  // The units used in the implementation section, and in the interface section (or the
  // whole of a program or package file): sorted, each once, without regard to case. Each list
  // is made when it is first asked for; ImpUses and IntfUses read a list without making it.
  TUniqueStringList* ImpDep() const { return Made(FImpDep); }
  TUniqueStringList* IntfDep() const { return Made(FIntfDep); }
  const TUniqueStringList& ImpUses() const { return FImpDep ? *FImpDep : NoUses(); }
  const TUniqueStringList& IntfUses() const { return FIntfDep ? *FIntfDep : NoUses(); }
  bool IsCyclic() const { return (FUserMarked & markGlobalCyclic) != 0; }
  const QString& ModuleIdent() const { return FUnitName; }
  // True when any of Bits is set; setting True sets all of them, False clears them.
  bool UserMarked(uint32_t Bits) const { return (FUserMarked & Bits) != 0; }
  void SetUserMarked(uint32_t Bits, bool Value) {
    if (Value)
      FUserMarked |= Bits;
    else
      FUserMarked &= ~Bits;
  }

private:
  // The name first: the sorted unit list reads it the most.
  QString FUnitName;
  QString FFileName;
  uint32_t FUserMarked = 0;
  static TUniqueStringList* Made(std::unique_ptr<TUniqueStringList>& List) {
    if (!List) List = std::make_unique<TUniqueStringList>(false);
    return List.get();
  }
  // The empty list that stands for a list not made.
  static const TUniqueStringList& NoUses();

  // Made on first use: an analysis makes a module for every unit it meets, and most of them
  // (the units not found) never get an error nor a uses list.
  mutable std::unique_ptr<TStringList> FErrors;
  mutable std::unique_ptr<TUniqueStringList> FImpDep;
  mutable std::unique_ptr<TUniqueStringList> FIntfDep;
};

// The modules of an analysis, owned, sorted by unit name without regard to case; a second
// module of the same name is refused with EContainerError.
class TUnitDependencyList : public TKyxCollection {
public:
  TUnitDependencyList();
  ~TUnitDependencyList() override;
  const char* ClassName() const override { return "TUnitDependencyList"; }
  int Compare(void* Key1, void* Key2) const override;
  void* KeyOf(void* Item) const override;
  TDependencyModule* Modules(int Index) const { return static_cast<TDependencyModule*>(Get(Index)); }
  // Binary search by unit name.
  bool FindUnit(const QString& UnitName, int& Index) const;
};

// --- the analyzer ----------------------------------------------------------------------------

enum TAnalyzerState : uint8_t { asIdle, asAnalyzing, asCycleExtracting };

// Asks for the text of a file: sent synchronously with the file name and the text read from
// disk in Code; whoever listens may put newer text (an editor's unsaved text) into Code.
class TProvideCodeMessage : public TKyxMessageClass<TProvideCodeMessage, TKyxMessage<QString>> {
public:
  using TKyxMessageClass::TKyxMessageClass;
  const QString& FileName() const { return Value(); }
  QString Code;
};

class TUnitDependencyAnalyzer : public TObject {
public:
  TUnitDependencyAnalyzer();
  ~TUnitDependencyAnalyzer() override;

  // The whole analysis of the current project; does nothing while busy. Errors while a unit
  // is scanned are recorded on its module, reported through TErrorDialogMessage (message, a
  // line break and the file name) and the next unit follows.
  void Refresh();
  // Resets the project context and clears the results; does nothing while busy.
  void Reset();
  // Whether a module of that name exists, and its index.
  bool FindUnit(const QString& UnitName, int& Index) const;
  // The units whose interface (IntfUses) or implementation (ImpUses) uses list holds
  // UnitName, in unit-list order. Both lists are cleared first.
  void GetDependencies(const QString& UnitName, TStrings& IntfUses, TStrings& ImpUses) const;
  // Sets or clears Bits on every module.
  void MarkModules(uint32_t Bits, bool Value);
  // Marks every module that lies on a dependency cycle (markGlobalCyclic); only when idle.
  void AnalyzeCycleInformation();
  // AnalyzeCycleInformation unless the marks are current.
  void CycleInfoNeeded();
  // Gives every module's file name the spelling the file system uses.
  void CheckFileNameCapitalization();

  bool Aborted() const { return FAborted; }
  void SetAborted(bool Value) { FAborted = Value; }
  TDependencyModule* CurModule() const { return FCurModule; }
  bool CyclesAnalyzed() const { return FCyclesAnalyzed; }
  int CycleProgress() const { return FCycleProgress; }
  // Sets the progress of the cycle analysis and tells OnScannedChange.
  void SetCycleProgress(int Value);
  int Errors() const { return FErrors; }
  bool IsBusy() const { return FState != asIdle; }
  bool IsIdle() const { return FState == asIdle; }
  int NotFound() const { return FNotFound; }
  TProjectContext* ProjectContext() const { return FProjectContext.get(); }
  TDependencyModule* Root() const { return FRoot; }
  // Modules taken off the scan queue or never queued; the cycle progress while cycles are
  // analysed.
  int ScannedCount() const;
  TAnalyzerState State() const { return FState; }
  int UnitCount() const { return FUnits->Count(); }
  TDependencyModule* Units(int Index) const { return FUnits->Modules(Index); }
  TProjectContext* WorkContext() const { return FWorkContext.get(); }

  TNotifyEvent OnChanging;
  TNotifyEvent OnChanged;
  // Progress: while scanning every 4th unit found, while cycles are analysed every 10th root.
  TNotifyEvent OnScannedChange;

protected:
  // Puts a new module into the unit list at once; one with a file joins the scan queue, one
  // without counts as not found.
  TDependencyModule* AddModule(const QString& UnitName, const QString& FileName);
  // Reads the uses clauses of one module.
  void ScanDependencies(TDependencyModule* Module);
  // The text of a file: from disk (decoded by its byte-order mark) when it is a regular
  // file, then through TProvideCodeMessage. Raises when the file cannot be read or decoded.
  QString ReadModuleCode(const QString& FileName);
  // The include resolver of the preprocessor.
  bool ResolveIncludeFile(QString& FileName, QString& IncludeCode);
  // The condition-error handler of the preprocessor: the message goes to the current module.
  void ModuleError(const QString& Msg);
  // The name recorded in the uses list for UnitName (as written) with its "in" path (may be
  // empty); adds the module when it is new.
  QString ResolveUsedUnit(const QString& UnitName, const QString& InPath);

private:
  // A unit that the clause being read has found. Its module is made when the clause ends,
  // those of one clause in the order of their names: the lists sorted by name then visit the
  // modules and their names in the order they lie in memory.
  struct TNewModule {
    // What making the module reads comes first.
    QString Name;
    QString FileName;
    std::unique_ptr<TDependencyModule> Made;
    std::unique_ptr<QStringList> Errors;  // the module's first errors; most have none
    size_t Entry;                         // its entry in FModuleIndex
  };
  // A module by name: one of the unit list, or one of FNewModules.
  struct TModuleRef {
    TDependencyModule* Module;  // null until it is made
    int New;                    // its place in FNewModules while it is new; -1 after
  };

  void ClearResults();
  void DoScannedChange();
  // The module named UnitName (as FindUnit compares; Hash is UnitNameHash(UnitName)), among
  // the unit list and the units that the clause being read has found; null when there is
  // none.
  const TModuleRef* FindModule(const QString& UnitName, size_t Hash) const;
  // The new module of a unit the clause being read has found (CollectNewModules), or else a
  // module put into the unit list at once. No module of the name exists (FindModule says so).
  void AddFoundModule(const QString& UnitName, const QString& FileName, size_t Hash);
  // Makes the module of FNewModules[Index] unless it is made.
  TDependencyModule* MakeNewModule(int Index);
  // While a uses clause is read, the units it finds are kept aside; FileNewModules makes
  // their modules and puts them into the unit list together, then queues them in the order
  // they came. Adding each to the sorted list in turn would move the list's tail for every
  // name of a long clause. Sorted, when given, holds the modules made for all of them, in
  // the unit list's order (taken from it).
  void CollectNewModules() { FCollectingNewModules = true; }
  void FileNewModules(bool Notify, std::vector<void*>* Sorted = nullptr);
  // The index of every module by name, made anew from the unit list and the new modules.
  void RebuildModuleIndex();
  void ReportScanError(TDependencyModule* Module, const QString& Msg);

  bool FAborted = false;
  TDependencyModule* FCurModule = nullptr;
  int FCycleProgress = 0;
  bool FCyclesAnalyzed = false;
  int FErrors = 0;
  int FNotFound = 0;
  // Bare unit names found through a namespace prefix -> the prefixed name.
  TUnitNameIndex<QString, QString> FPrefixedUnits;
  std::unique_ptr<TProjectContext> FProjectContext;
  TDependencyModule* FRoot = nullptr;
  TAnalyzerState FState = asIdle;
  std::unique_ptr<TUnitDependencyList> FUnits;
  std::deque<TDependencyModule*> FUnscanned;
  bool FCollectingNewModules = false;
  std::vector<TNewModule> FNewModules;
  // Every module, those of the unit list and the new ones; keys: the modules' own names.
  TUnitNameIndex<TModuleRef> FModuleIndex;
  std::unique_ptr<TProjectContext> FWorkContext;
  // Unit aliases of the work context (name -> unit name), for one scan.
  TUnitNameIndex<QString, QString> FAliases;
};

// --- cycle finders ---------------------------------------------------------------------------
//
// Depth-first searches over an analyzer's results. The edges of a module are the entries of
// its interface and then its implementation uses list for which a module of that name
// exists. The searches keep their own stack, so a long dependency chain cannot exhaust the
// call stack.

// The modules of an analyzer with their edges resolved (internal to the finders).
class TModuleGraph;

class TBaseCycleFinder : public TObject {
public:
  TBaseCycleFinder(TUnitDependencyAnalyzer* AAnalyzer, uint32_t ACycleMask);
  ~TBaseCycleFinder() override;
  TUnitDependencyAnalyzer* Analyzer() const { return FAnalyzer; }

protected:
  // Whether Module leads back to the root (RootCounts: reaching the root counts for Module
  // itself). Visited modules (markHandled) answer only whether they are the root; a module
  // that leads back gets the finder's mask. Works on the graph of the last BuildGraph.
  bool CheckModule(TDependencyModule* Module, bool RootCounts);
  // Resolves the edges of the analyzer's modules (and of FRoot when the analyzer does not
  // hold it); a search does this once before it checks modules.
  void BuildGraph();
  // The graph of the last BuildGraph.
  const TModuleGraph* Graph() const { return FGraph.get(); }

  TUnitDependencyAnalyzer* FAnalyzer;
  uint32_t FCycleMask;
  TDependencyModule* FRoot = nullptr;

private:
  std::unique_ptr<TModuleGraph> FGraph;
};

// Marks every module that lies on some cycle with markGlobalCyclic.
class TGlobalCycleFinder : public TBaseCycleFinder {
public:
  explicit TGlobalCycleFinder(TUnitDependencyAnalyzer* AAnalyzer);
  void FindCycles();
};

// Marks the modules that share a cycle with one root (its strongly connected component) with
// markLocalCyclic, and the modules the root reaches with markHandled; the root itself is always
// marked. Linear in the modules and uses reached.
class TModuleCycleFinder : public TBaseCycleFinder {
public:
  explicit TModuleCycleFinder(TUnitDependencyAnalyzer* AAnalyzer);
  void FindCycles(TDependencyModule* ARoot);
};

// One entry of the scan path: the module and whether it was reached through an interface use.
struct TModuleUsesItem {
  TDependencyModule* Module = nullptr;
  bool IsPublic = false;
};
using TModuleUsesList = std::vector<TModuleUsesItem>;

// Enumerates the cycle paths through one root: EmitCycle is called once for each path found,
// with the scan path (root, ..., root) in entries 0 to ScanCount() - 1.
class TModuleCycleFinder2 : public TObject {
public:
  explicit TModuleCycleFinder2(TUnitDependencyAnalyzer* AAnalyzer);
  ~TModuleCycleFinder2() override;

  void FindCycles(TDependencyModule* ARoot);

  TUnitDependencyAnalyzer* Analyzer() const { return FAnalyzer; }
  TDependencyModule* Root() const { return FRoot; }

protected:
  // Does nothing here.
  virtual void EmitCycle();
  int ScanCount() const { return FScanCount; }
  const TModuleUsesItem& ScanPath(int Index) const { return FScanPath[Index]; }

  TUnitDependencyAnalyzer* FAnalyzer;
  TDependencyModule* FRoot = nullptr;
  int FScanCount = 0;
  TModuleUsesList FScanPath;

private:
  std::unique_ptr<TModuleGraph> FGraph;
};

}  // namespace kyx
