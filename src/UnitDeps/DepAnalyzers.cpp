#include "UnitDeps/DepAnalyzers.h"

#include "Engine/WordScanners.h"
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/TypInfo.h"
#include "ToolsApi/DelphiIDESearchPaths.h"
#include "UnitDeps/UnitNameMaps.h"
#include "World/ClassEx.h"
#include "World/AppExceptions.h"
#include "World/ConfigStore.h"
#include "World/DebugLog.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"
#include "World/KvStrUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace kyx {

static_assert(int(CompilerVersionCount) == int(HighBDSIDE) + 1,
              "each compiler version belongs to the IDE version of the same ordinal");

const TEnumInfo& CompilerVersionTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TCompilerVersion"),
                              QStringList{QStringLiteral("dcmpDelphi10Win32"), QStringLiteral("dcmpDelphi10_1Win32"),
                                          QStringLiteral("dcmpDelphi10_2Win32"), QStringLiteral("dcmpDelphi10_3Win32"),
                                          QStringLiteral("dcmpDelphi10_4Win32"), QStringLiteral("dcmpDelphi11Win32"),
                                          QStringLiteral("dcmpDelphi12Win32")});
  return info;
}

namespace {

// --- helpers ---------------------------------------------------------------------------------

// No folder or drive delimiter in Text.
bool HasNoPathDelimiter(QStringView Text) {
  for (const QChar c : Text)
    if (c == u'/' || c == u'\\' || c == u':') return false;
  return true;
}

// A file name without any folder part (and no drive): it can be looked up in a folder listing.
bool IsPlainFileName(QStringView Name) {
  return HasNoPathDelimiter(Name) && !Name.isEmpty() && Name != u"." && Name != u"..";
}

// Reads a text file decoded by its byte-order mark. Only a regular file is read: a name that
// turns out to be a pipe or a device is refused without waiting on it. Raises
// EFileStreamError when the file cannot be opened, EUnsupportedTextEncoding when its encoding
// cannot be read.
QString ReadSourceFile(const QString& FileName) {
  QFile file;
  QString error;
  if (!OpenRegularFile(file, FileName, error))
    throw EFileStreamError(Format(u"Cannot open file \"%s\". %s", {FileName, error}));
  QString text;
  LoadStringFromStream(file, text);
  return text;
}

// Split at ";" (empty pieces kept), duplicates removed (without regard to case), trimmed,
// empty entries dropped.
void AssignSeparatedList(TStrings& List, const QString& Value) {
  TStringList lines;
  SplitSeparatedList(Value, CharSetOf(u";"), lines);
  RemoveDuplicates(lines);
  TrimAndRemoveEmptyLines(lines);
  List.Assign(&lines);
}

QString SeparatedListText(const TStrings& List) { return BuildSeparatedList(List, u';'); }

// The published properties of a compiler context as the project file stores them.
class TCompilerContextProperties : public IPublished {
public:
  explicit TCompilerContextProperties(TCompilerContext* AContext) : FContext(AContext) {}
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }

  static const TPublishedClass& PublishedTable() {
    static const std::unique_ptr<TPublishedClass> table = [] {
      using P = TCompilerContextProperties;
      auto t = std::make_unique<TPublishedClass>(QStringLiteral("TCompilerContext"),
                                                 QStringLiteral("Kyx.PascalPreprocessors"));
      t->Add(PublishedProperty(QStringLiteral("CompilerSwitches"), &P::CompilerSwitches, &P::SetCompilerSwitches));
      t->Add(PublishedProperty(QStringLiteral("CompilerVersion"), &P::CompilerVersion, &P::SetCompilerVersion,
                               &CompilerVersionTypeInfo()));
      t->Add(PublishedProperty(QStringLiteral("Defines"), &P::Defines, &P::SetDefines));
      t->Add(PublishedProperty(QStringLiteral("IfExpressions"), &P::IfExpressions, &P::SetIfExpressions));
      return t;
    }();
    return *table;
  }

  QString CompilerSwitches() const { return FContext->GetCompilerSwitches(); }
  void SetCompilerSwitches(const QString& Value) { FContext->SetCompilerSwitches(Value); }
  TCompilerVersion CompilerVersion() const { return FContext->CompilerVersion(); }
  void SetCompilerVersion(TCompilerVersion Value) {
    if (Value < CompilerVersionCount) FContext->SetCompilerVersion(Value);
  }
  QString Defines() const { return FContext->GetDefines(); }
  void SetDefines(const QString& Value) { FContext->SetDefines(Value); }
  QString IfExpressions() const { return FContext->GetIfExpressions(); }
  void SetIfExpressions(const QString& Value) { FContext->SetIfExpressions(Value); }

private:
  TCompilerContext* FContext;
};

}  // namespace

// --- folder listings -------------------------------------------------------------------------

// The regular files of folders, each folder listed once: a scan looks hundreds of names up in
// the same folders.
class TSourceFolderCache {
public:
  // The regular file Name in Folder ("" for the current folder): the exact name, else the
  // first name (in name order) that equals it without regard to case. Empty when none.
  QString Find(const QString& Folder, const QString& Name) { return Find(Listing(Folder), Name); }
  // Find of the name made of Parts, Hash being its UnitNameHash: a name that no file of the
  // folder hashes to is answered without being made.
  QString Find(const QString& Folder, std::initializer_list<QStringView> Parts, size_t Hash) {
    const TListing& listing = Listing(Folder);
    if (!std::binary_search(listing.Hashes.begin(), listing.Hashes.end(), Hash)) return {};
    QString name;
    for (const QStringView part : Parts) name += part;
    return Find(listing, name);
  }

private:
  struct TListing {
    QString Path;  // absolute, with a trailing delimiter
    QSet<QString> Exact;
    TUnitNameTable<QString> Folded;  // each name without regard to case -> its first spelling
    std::vector<size_t> Hashes;      // UnitNameHash of every name, sorted
  };

  const TListing& Listing(const QString& Folder) {
    // Most look-ups ask the folder of the one before, mostly through the very same text (which
    // FLastFolder keeps alive, so its data cannot be another text's).
    if (FLast && Folder.constData() == FLastFolder.constData() && Folder.size() == FLastFolder.size())
      return *FLast;
    if (!FLast || Folder != FLastFolder) {
      auto it = FFolders.find(Folder);
      if (it == FFolders.end()) it = FFolders.insert(Folder, ReadListing(Folder));
      FLast = &*it;
      FLastFolder = Folder;
    }
    return *FLast;
  }

  static QString Find(const TListing& Listing, const QString& Name) {
    if (Listing.Exact.contains(Name)) return Listing.Path + Name;
    const auto found = Listing.Folded.find(Name);
    if (found == Listing.Folded.end()) return {};
    return Listing.Path + found->second;
  }

  static TListing ReadListing(const QString& Folder) {
    TListing listing;
    listing.Path = IncludeTrailingPathDelimiter(ExpandSourcePath(Folder, QString()));
    const QStringList names = QDir(listing.Path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    listing.Exact.reserve(names.size());
    listing.Folded.reserve(names.size());
    listing.Hashes.reserve(size_t(names.size()));
    for (const QString& name : names) {
      listing.Exact.insert(name);
      listing.Folded.emplace(name, name);  // the first in name order stays
      listing.Hashes.push_back(UnitNameHash(name));
    }
    std::sort(listing.Hashes.begin(), listing.Hashes.end());
    return listing;
  }

  QHash<QString, TListing> FFolders;
  const TListing* FLast = nullptr;  // the listing of FLastFolder; a new listing may move it
  QString FLastFolder;
};

// --- TProjectContext -------------------------------------------------------------------------

TProjectContext::TProjectContext()
    : FCompilerContext(std::make_unique<TCompilerContext>()),
      FExcludedDirectories(std::make_unique<TStringList>()),
      FExcludedFiles(std::make_unique<TStringList>()),
      FNamespacePrefixes(std::make_unique<TStringList>()),
      FSearchPath(std::make_unique<TStringList>()),
      FUnitAliases(std::make_unique<TDictionary>()) {
  SetUnitAliases(cDefaultUnitAliases.toString());
}

TProjectContext::~TProjectContext() = default;

const TPublishedClass& TProjectContext::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using P = TProjectContext;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TProjectContext"), QStringLiteral("DepAnalyzers"));
    t->Add(PublishedProperty(QStringLiteral("DefaultNamespace"), &P::DefaultNamespace, &P::SetDefaultNamespace));
    t->Add(PublishedProperty(QStringLiteral("LDPFile"), &P::LDPFile, &P::SetLDPFile));
    t->Add(PublishedProperty(QStringLiteral("NamespacePrefixes"), &P::NamespacePrefixes, &P::SetNamespacePrefixes));
    t->Add(PublishedProperty(QStringLiteral("RootFile"), &P::RootFile, &P::SetRootFile));
    t->Add(PublishedProperty(QStringLiteral("SearchPath"), &P::SearchPath, &P::SetSearchPath));
    t->Add(PublishedProperty(QStringLiteral("UnitAliases"), &P::UnitAliases, &P::SetUnitAliases));
    return t;
  }();
  return *table;
}

void TProjectContext::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TProjectContext*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  if (source == this) return;
  FExcludedDirectories->Assign(source->FExcludedDirectories.get());
  FExcludedFiles->Assign(source->FExcludedFiles.get());
  FNamespacePrefixes->Assign(source->FNamespacePrefixes.get());
  FSearchPath->Assign(source->FSearchPath.get());
  FUnitAliases->Assign(source->FUnitAliases.get());
  FCompilerContext->Assign(source->FCompilerContext.get());
  FDefaultNamespace = source->FDefaultNamespace;
  FRootFile = source->FRootFile;
  FRootPath = source->FRootPath;
}

void TProjectContext::Reset() {
  FCompilerContext->Reset();
  FDefaultNamespace.clear();
  FExcludedDirectories->Clear();
  FExcludedFiles->Clear();
  FLDPFile.clear();
  FNamespacePrefixes->Clear();
  SetRootFile(QString());
  FSearchPath->Clear();
  SetUnitAliases(cDefaultUnitAliases.toString());
}

void TProjectContext::LoadFromFile(const QString& FileName) {
  const std::unique_ptr<TConfigStore> store = TConfigStore::CreateFile(FileName);
  store->ReadObject(static_cast<IPublished*>(this), SKeyProject.toString());
  TCompilerContextProperties compiler(FCompilerContext.get());
  store->ReadObject(&compiler, SKeyCompiler.toString());
}

void TProjectContext::SaveToFile(const QString& FileName) {
  const std::unique_ptr<TConfigStore> store = TConfigStore::CreateFile(FileName);
  store->WriteObject(static_cast<IPublished*>(this), SKeyProject.toString());
  TCompilerContextProperties compiler(FCompilerContext.get());
  store->WriteObject(&compiler, SKeyCompiler.toString());
  store->Flush();
}

void TProjectContext::Normalize() {
  // The path variables are those of the IDE that goes with the compiler version.
  const auto ide = static_cast<TDelphiIDEVersion>(FCompilerContext->CompilerVersion());
  TDelphiIDEPathBuilder builder(std::make_shared<TRegPathVariableResolver>(ide, QStringLiteral("Win32")));
  builder.AddPaths(SearchPath(), FRootPath);
  FSearchPath->Assign(builder.Directories());
  for (int i = 0; i < FNamespacePrefixes->Count(); ++i)
    if (!FNamespacePrefixes->Get(i).endsWith(u'.')) FNamespacePrefixes->Put(i, FNamespacePrefixes->Get(i) + u'.');
  if (!FDefaultNamespace.isEmpty() && !FDefaultNamespace.endsWith(u'.')) FDefaultNamespace += u'.';
}

bool TProjectContext::LocateSourceFile(const QString& FileName, QString& FullName) const {
  if (FileName.isEmpty()) return false;
  QString found;
  if (FFolderCache && IsPlainFileName(FileName)) {
    found = FFolderCache->Find(FRootPath, FileName);
    for (int i = 0; found.isEmpty() && i < FSearchPath->Count(); ++i)
      found = FFolderCache->Find(FSearchPath->Get(i), FileName);
  } else {
    found = FindIncludeFile(FileName, ToLocalPath(FRootPath));
    for (int i = 0; found.isEmpty() && i < FSearchPath->Count(); ++i)
      found = FindIncludeFile(FileName, ToLocalPath(FSearchPath->Get(i)));
  }
  if (found.isEmpty()) return false;
  FullName = found;
  return true;
}

bool TProjectContext::LocateUnitSource(QStringView Prefix, const QString& UnitName, size_t FileHash,
                                       QString& FullName) const {
  // What is left is a plain file name: it ends in ".pas".
  if (!FFolderCache || !HasNoPathDelimiter(Prefix) || !HasNoPathDelimiter(UnitName))
    return LocateSourceFile(Prefix.toString() + UnitName + QStringLiteral(".pas"), FullName);
  QString found = FFolderCache->Find(FRootPath, {Prefix, UnitName, u".pas"}, FileHash);
  for (int i = 0; found.isEmpty() && i < FSearchPath->Count(); ++i)
    found = FFolderCache->Find(FSearchPath->Get(i), {Prefix, UnitName, u".pas"}, FileHash);
  if (found.isEmpty()) return false;
  FullName = found;
  return true;
}

bool TProjectContext::ResolveUnitName(const QString& UnitName, size_t Hash, QString& FullName, QString& Prefix) const {
  if (LocateUnitSource({}, UnitName, UnitNameHashMore(Hash, u".pas"), FullName)) {
    Prefix.clear();
    return true;
  }
  for (int i = 0; i < FNamespacePrefixes->Count(); ++i) {
    const QString prefix = FNamespacePrefixes->Get(i);
    // A name that begins with a low surrogate could make a pair with the prefix's last unit.
    const size_t hash = !UnitName.isEmpty() && UnitName[0].isLowSurrogate()
                            ? UnitNameHash(prefix + UnitName + QStringLiteral(".pas"))
                            : UnitNameHashMore(UnitNameHashMore(UnitNameHash(prefix), UnitName), u".pas");
    if (LocateUnitSource(prefix, UnitName, hash, FullName)) {
      Prefix = prefix;
      return true;
    }
  }
  return false;
}

bool TProjectContext::ResolveFileName(const QString& FileName, QString& FullName, QString& Prefix) const {
  if (LocateSourceFile(FileName, FullName)) {
    Prefix.clear();
    return true;
  }
  for (int i = 0; i < FNamespacePrefixes->Count(); ++i) {
    const QString prefix = FNamespacePrefixes->Get(i);
    if (LocateSourceFile(prefix + FileName, FullName)) {
      Prefix = prefix;
      return true;
    }
  }
  return false;
}

QString TProjectContext::NamespacePrefixes() const { return SeparatedListText(*FNamespacePrefixes); }
void TProjectContext::SetNamespacePrefixes(const QString& Value) { AssignSeparatedList(*FNamespacePrefixes, Value); }

void TProjectContext::SetRootFile(const QString& Value) {
  FRootFile = Value;
  FRootPath = ToLocalPath(ExtractFilePath(Value));
}

QString TProjectContext::SearchPath() const { return SeparatedListText(*FSearchPath); }
void TProjectContext::SetSearchPath(const QString& Value) { AssignSeparatedList(*FSearchPath, Value); }

QString TProjectContext::UnitAliases() const { return SeparatedListText(*FUnitAliases); }

void TProjectContext::SetUnitAliases(const QString& Value) {
  TStringList lines;
  SplitSeparatedList(Value, CharSetOf(u";"), lines);
  TrimAndRemoveEmptyLines(lines);
  RemoveDuplicates(lines);
  FUnitAliases->Assign(&lines);
}

QString TProjectContext::ExcludedDirectories() const { return SeparatedListText(*FExcludedDirectories); }
void TProjectContext::SetExcludedDirectories(const QString& Value) { AssignSeparatedList(*FExcludedDirectories, Value); }
QString TProjectContext::ExcludedFiles() const { return SeparatedListText(*FExcludedFiles); }
void TProjectContext::SetExcludedFiles(const QString& Value) { AssignSeparatedList(*FExcludedFiles, Value); }

QString TProjectContext::AliasOf(const QString& UnitName) const {
  const QString name = Trim(UnitName);
  for (int i = 0; i < FUnitAliases->Count(); ++i) {
    const QString line = FUnitAliases->Get(i);
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    if (SameText(Trim(QStringView(line).left(eq)), name)) return Trim(QStringView(line).mid(eq + 1));
  }
  return {};
}

void TProjectContext::SetFolderCache(std::unique_ptr<TSourceFolderCache> Value) { FFolderCache = std::move(Value); }

// --- TDependencyModule -----------------------------------------------------------------------

TDependencyModule::TDependencyModule(QString AUnitName, QString AFileName)
    : FUnitName(std::move(AUnitName)), FFileName(std::move(AFileName)) {}

TDependencyModule::~TDependencyModule() = default;

const TUniqueStringList& TDependencyModule::NoUses() {
  static const TUniqueStringList none(false);
  return none;
}

// --- TUnitDependencyList ---------------------------------------------------------------------

TUnitDependencyList::TUnitDependencyList() {
  SetOwnesItems(true);
  SetDuplicates(dupError);
  SetCanSort(true);
  SetSorted(true);
}

TUnitDependencyList::~TUnitDependencyList() = default;

int TUnitDependencyList::Compare(void* Key1, void* Key2) const {
  return CompareText(*static_cast<const QString*>(Key1), *static_cast<const QString*>(Key2));
}

void* TUnitDependencyList::KeyOf(void* Item) const {
  return const_cast<QString*>(&static_cast<TDependencyModule*>(Item)->ModuleIdent());
}

bool TUnitDependencyList::FindUnit(const QString& UnitName, int& Index) const {
  return FindKey(const_cast<QString*>(&UnitName), Index);
}

// --- TUnitDependencyAnalyzer -----------------------------------------------------------------

TUnitDependencyAnalyzer::TUnitDependencyAnalyzer()
    : FProjectContext(std::make_unique<TProjectContext>()),
      FUnits(std::make_unique<TUnitDependencyList>()),
      FWorkContext(std::make_unique<TProjectContext>()) {}

TUnitDependencyAnalyzer::~TUnitDependencyAnalyzer() = default;

void TUnitDependencyAnalyzer::ClearResults() {
  FAborted = false;
  FCurModule = nullptr;
  FNotFound = 0;
  FErrors = 0;
  FRoot = nullptr;
  FUnscanned.clear();
  FCollectingNewModules = false;
  FModuleIndex.Clear();
  FNewModules.clear();
  FUnits->Clear();
  FPrefixedUnits.Clear();
  FAliases.Clear();
  FCyclesAnalyzed = false;
}

void TUnitDependencyAnalyzer::DoScannedChange() {
  if (OnScannedChange) OnScannedChange(this);
}

void TUnitDependencyAnalyzer::SetCycleProgress(int Value) {
  FCycleProgress = Value;
  DoScannedChange();
}

int TUnitDependencyAnalyzer::ScannedCount() const {
  if (FState == asCycleExtracting) return FCycleProgress;
  return UnitCount() - static_cast<int>(FUnscanned.size());
}

void TUnitDependencyAnalyzer::Refresh() {
  if (IsBusy()) return;
  FState = asAnalyzing;
  try {
    if (OnChanging) OnChanging(this);
    ClearResults();
    FWorkContext->Assign(FProjectContext.get());
    FWorkContext->Normalize();
    // One listing per folder for this scan; the next scan sees the folders anew.
    FWorkContext->SetFolderCache(std::make_unique<TSourceFolderCache>());
    const TDictionary& aliases = FWorkContext->UnitAliasList();
    for (int i = 0; i < aliases.Count(); ++i) {
      const QString line = aliases.Get(i);
      const qsizetype eq = line.indexOf(u'=');
      if (eq < 0) continue;
      const QString name = Trim(QStringView(line).left(eq));
      const QString value = Trim(QStringView(line).mid(eq + 1));
      FAliases.Add(name, value);  // the first line of a name counts
    }
    DoScannedChange();

    const QString rootFile = FWorkContext->RootFile();
    const QString rootName = JustFileName(rootFile);
    FRoot = AddModule(rootName, rootFile.isEmpty() ? QString() : FindIncludeFile(rootFile, QString()));

    while (!FUnscanned.empty() && !FAborted) {
      TDependencyModule* module = FUnscanned.front();
      FUnscanned.pop_front();
      ScanDependencies(module);
    }
  } catch (const EAbort&) {
    // The silent abort: the results gathered so far stay.
  } catch (...) {
    // The analysis ends early and the results gathered so far stay; the cause is logged.
    OutputDebugStr(QStringLiteral("The unit dependency analysis ended early: ") + CurrentExceptionText(), 0);
  }
  FWorkContext->SetFolderCache(nullptr);
  FCurModule = nullptr;
  FErrors = 0;
  for (int i = 0; i < UnitCount(); ++i)
    if (Units(i)->HasErrors()) ++FErrors;
  try {
    DoScannedChange();
  } catch (...) {
    FState = asIdle;
    throw;
  }
  FState = asIdle;
  if (OnChanged) OnChanged(this);
}

void TUnitDependencyAnalyzer::Reset() {
  if (IsBusy()) return;
  if (OnChanging) OnChanging(this);
  FProjectContext->Reset();
  ClearResults();
  DoScannedChange();
  if (OnChanged) OnChanged(this);
}

bool TUnitDependencyAnalyzer::FindUnit(const QString& UnitName, int& Index) const {
  return FUnits->FindUnit(UnitName, Index);
}

void TUnitDependencyAnalyzer::GetDependencies(const QString& UnitName, TStrings& IntfUses, TStrings& ImpUses) const {
  IntfUses.BeginUpdate();
  ImpUses.BeginUpdate();
  try {
    IntfUses.Clear();
    ImpUses.Clear();
    int index;
    for (int i = 0; i < UnitCount(); ++i) {
      const TDependencyModule* module = Units(i);
      if (module->IntfUses().Find(UnitName, index)) IntfUses.Add(module->ModuleIdent());
      if (module->ImpUses().Find(UnitName, index)) ImpUses.Add(module->ModuleIdent());
    }
  } catch (...) {
    ImpUses.EndUpdate();
    IntfUses.EndUpdate();
    throw;
  }
  ImpUses.EndUpdate();
  IntfUses.EndUpdate();
}

void TUnitDependencyAnalyzer::MarkModules(uint32_t Bits, bool Value) {
  for (int i = 0; i < UnitCount(); ++i) Units(i)->SetUserMarked(Bits, Value);
}

void TUnitDependencyAnalyzer::AnalyzeCycleInformation() {
  if (!IsIdle()) return;
  FCyclesAnalyzed = true;
  FState = asCycleExtracting;
  FCycleProgress = 0;
  try {
    DoScannedChange();
    TGlobalCycleFinder finder(this);
    finder.FindCycles();
    FCycleProgress = UnitCount();
  } catch (...) {
    FState = asIdle;
    DoScannedChange();
    throw;
  }
  FState = asIdle;
  DoScannedChange();
}

void TUnitDependencyAnalyzer::CycleInfoNeeded() {
  if (!FCyclesAnalyzed && IsIdle()) AnalyzeCycleInformation();
}

void TUnitDependencyAnalyzer::CheckFileNameCapitalization() {
  for (int i = 0; i < UnitCount(); ++i) {
    TDependencyModule* module = Units(i);
    if (!module->FileNotFound()) module->SetFileName(GetFilePathCapitalization(module->FileName()));
  }
}

const TUnitDependencyAnalyzer::TModuleRef* TUnitDependencyAnalyzer::FindModule(const QString& UnitName,
                                                                             size_t Hash) const {
  return FModuleIndex.Find(UnitName, Hash);
}

void TUnitDependencyAnalyzer::RebuildModuleIndex() {
  FModuleIndex.Clear();
  FModuleIndex.Reserve(size_t(UnitCount()) + FNewModules.size());
  for (int i = 0; i < UnitCount(); ++i) FModuleIndex.Add(Units(i)->ModuleIdent(), TModuleRef{Units(i), -1});
  for (size_t i = 0; i < FNewModules.size(); ++i) {
    TNewModule& added = FNewModules[i];
    added.Entry = FModuleIndex.Size();
    if (added.Made)
      FModuleIndex.Add(added.Made->ModuleIdent(), TModuleRef{added.Made.get(), -1});
    else
      FModuleIndex.Add(added.Name, TModuleRef{nullptr, int(i)});
  }
}

TDependencyModule* TUnitDependencyAnalyzer::MakeNewModule(int Index) {
  TNewModule& added = FNewModules[size_t(Index)];
  if (added.Made) return added.Made.get();
  // The name in memory of its own, beside the module (the clause's text held it before).
  auto module = std::make_unique<TDependencyModule>(QString(added.Name.constData(), added.Name.size()), added.FileName);
  if (added.Errors)
    for (const QString& error : *added.Errors) module->Errors()->Add(error);
  TUnitNameIndex<TModuleRef>::TEntry& entry = FModuleIndex.EntryAt(added.Entry);
  entry.Name = module->ModuleIdent();
  entry.Value = TModuleRef{module.get(), -1};
  added.Made = std::move(module);
  return added.Made.get();
}

void TUnitDependencyAnalyzer::FileNewModules(bool Notify, std::vector<void*>* Sorted) {
  FCollectingNewModules = false;
  if (FNewModules.empty()) return;
  // In the unit list's order (it compares names with CompareText); the modules are queued in
  // the order they came.
  std::vector<void*> items;
  if (Sorted && Sorted->size() == FNewModules.size()) {
    items = std::move(*Sorted);
  } else {
    std::vector<QStringView> names;
    names.reserve(FNewModules.size());
    for (size_t i = 0; i < FNewModules.size(); ++i) names.push_back(MakeNewModule(int(i))->ModuleIdent());
    items.reserve(FNewModules.size());
    for (const int index : CompareTextOrder(names)) items.push_back(FNewModules[size_t(index)].Made.get());
  }
  std::vector<TNewModule> added;
  added.swap(FNewModules);
  const int before = UnitCount();
  try {
    FUnits->AddNewSorted(std::move(items), true);  // the list owns them from here
  } catch (...) {
    // The modules are freed: the index forgets them.
    added.clear();
    RebuildModuleIndex();
    throw;
  }
  for (TNewModule& module : added) {
    TDependencyModule* result = module.Made.release();
    if (module.FileName.isEmpty())
      ++FNotFound;
    else
      FUnscanned.push_back(result);
  }
  // As often as adding the modules one by one would have told it.
  if (Notify && before / 4 != UnitCount() / 4) DoScannedChange();
}

TDependencyModule* TUnitDependencyAnalyzer::AddModule(const QString& UnitName, const QString& FileName) {
  const size_t hash = UnitNameHash(UnitName);
  // A second module of a name is refused as the unit list refuses it.
  if (const TModuleRef* found = FindModule(UnitName, hash); found && found->New >= 0)
    KYX_ASSERT(false, "a module of this name was added already");
  auto module = std::make_unique<TDependencyModule>(UnitName, FileName);
  FUnits->Add(module.get());  // raises for a second module of the name; it is freed then
  TDependencyModule* result = module.release();
  FModuleIndex.Add(result->ModuleIdent(), hash, TModuleRef{result, -1});
  if (result->FileNotFound())
    ++FNotFound;
  else
    FUnscanned.push_back(result);
  if (UnitCount() % 4 == 0) DoScannedChange();
  return result;
}

void TUnitDependencyAnalyzer::AddFoundModule(const QString& UnitName, const QString& FileName, size_t Hash) {
  if (!FCollectingNewModules) {
    AddModule(UnitName, FileName);
    return;
  }
  const int index = int(FNewModules.size());
  FNewModules.push_back(TNewModule{UnitName, FileName, nullptr, nullptr, FModuleIndex.Size()});
  FModuleIndex.AddAbsent(FNewModules.back().Name, Hash, TModuleRef{nullptr, index});
}

QString TUnitDependencyAnalyzer::ReadModuleCode(const QString& FileName) {
  TProvideCodeMessage message(FileName);
  if (IsRegularFile(FileName)) message.Code = ReadSourceFile(FileName);
  TProvideCodeMessage::SendMessage(this, message);
  return message.Code;
}

void TUnitDependencyAnalyzer::ModuleError(const QString& Msg) {
  if (FCurModule) FCurModule->Errors()->Add(Msg);
}

void TUnitDependencyAnalyzer::ReportScanError(TDependencyModule* Module, const QString& Msg) {
  Module->Errors()->Add(Msg);
  TErrorDialogMessage::Execute(this, Msg + u'\n' + Module->FileName());
}

bool TUnitDependencyAnalyzer::ResolveIncludeFile(QString& FileName, QString& IncludeCode) {
  const QString written = FileName;
  QString name = Trim(FileName);
  if (ExtractFileExt(name).isEmpty()) name += QStringLiteral(".pas");
  // Relative to the module's folder; a "\"-rooted or drive-rooted name is absolute here.
  const QString folder = FCurModule ? ExtractFilePath(FCurModule->FileName()) : QString();
  QString file = FindIncludeFile(name, folder);
  if (file.isEmpty() && !FWorkContext->LocateSourceFile(name, file)) {
    ModuleError(Format(u"Include file \"%s\" not found.", {written}));
    return false;
  }
  try {
    IncludeCode = ReadModuleCode(file);
  } catch (const Exception& E) {
    ModuleError(Format(u"Error reading include file %s: \"%s\"", {file, E.Message()}));
    return false;
  }
  FileName = file;
  return true;
}

QString TUnitDependencyAnalyzer::ResolveUsedUnit(const QString& UnitName, const QString& InPath) {
  if (!InPath.isEmpty()) {
    // The path as a program or package writes it, taken from the root folder. A file that
    // does not exist leaves the unit without source.
    const QString file = FindIncludeFile(InPath, FWorkContext->RootPath());
    const size_t hash = UnitNameHash(UnitName);
    if (const TModuleRef* existing = FindModule(UnitName, hash)) {
      TNewModule* added = existing->Module ? nullptr : &FNewModules[size_t(existing->New)];
      if (!SameText(added ? added->FileName : existing->Module->FileName(), file)) {
        const QString error =
            Format(u"Attempt to redefine with unit \"%s in %s\" from project uses clause", {UnitName, InPath});
        if (added) {
          if (!added->Errors) added->Errors = std::make_unique<QStringList>();
          *added->Errors << error;
        } else {
          existing->Module->Errors()->Add(error);
        }
      }
    } else {
      AddFoundModule(UnitName, file, hash);
    }
    return UnitName;
  }

  // The name is hashed once for all the look-ups, and again only when it changes.
  QString name = UnitName;
  size_t hash = UnitNameHash(name);
  if (const QString* alias = FAliases.Find(name, hash); alias && !alias->isEmpty()) {
    name = *alias;
    hash = UnitNameHash(name);
  }
  if (const QString* prefixed = FPrefixedUnits.Find(name, hash)) {
    name = *prefixed;
    hash = UnitNameHash(name);
  }
  if (FindModule(name, hash)) return name;

  QString file;
  QString prefix;
  if (FWorkContext->ResolveUnitName(name, hash, file, prefix)) {
    if (!prefix.isEmpty()) {
      FPrefixedUnits.Add(name, hash, prefix + name);
      name = prefix + name;
      hash = UnitNameHash(name);
      if (FindModule(name, hash)) return name;
    }
  } else {
    file.clear();
  }
  AddFoundModule(name, file, hash);
  return name;
}

namespace {

// Reads the tokens of one module for the uses clauses. Directives that the preprocessor passes
// on (those it does not handle itself) are skipped like comments.
class TUsesScanner {
public:
  explicit TUsesScanner(TPascalPreprocessor& APreprocessor) : FPreprocessor(APreprocessor) {}

  TTokenKind Next() {
    TTokenKind kind;
    do kind = FPreprocessor.ReadToken();
    while (kind == tkDirective);
    return kind;
  }
  bool IsIdent(QStringView Word) const { return FPreprocessor.Tokenizer()->IsIdentToken(Word); }
  bool IsSymbol(QStringView Symbol) const { return FPreprocessor.Tokenizer()->IsSymbolToken(Symbol); }
  QString Token() const { return FPreprocessor.Token(); }

private:
  TPascalPreprocessor& FPreprocessor;
};

// The names that one uses clause adds to a uses list, kept aside until the clause ends.
// Adding each name to the sorted list in turn moves the list's tail every time, which takes
// quadratic time in a clause of many names; sorted once and merged, the names give the very
// list that adding them in turn gives: each name once (compared as the list compares), spelled
// as it came first, the names already in the list winning over new ones. The one sort also
// gives the order in which the modules of the clause are made.
class TUsesClauseNames {
public:
  struct TName {
    QString Name;
    int New;  // the place of the unit among the analyzer's new ones when the name found one, else -1
    bool Same = false;  // once sorted: equal to the name before it
  };

  void Add(QString Name, int New) { FNames.push_back(TName{std::move(Name), New}); }

  // The names in the list's order (stable); sorted once, and kept until MoveInto. No name is
  // added between the two: a second call (after an error) gives the names of the first.
  std::vector<TName>& Sorted(const TStringList& List) {
    if (FNames.empty()) return FSorted;
    std::vector<int> order;
    std::vector<char> same;
    if (List.CaseSensitive()) {
      order.resize(FNames.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
      std::stable_sort(order.begin(), order.end(), [&](int A, int B) {
        return List.CompareStrings(FNames[size_t(A)].Name, FNames[size_t(B)].Name) < 0;
      });
      same.assign(order.size(), 0);
      for (size_t i = 1; i < order.size(); ++i)
        same[i] = List.CompareStrings(FNames[size_t(order[i - 1])].Name, FNames[size_t(order[i])].Name) == 0;
    } else {
      // The list compares with CompareText: sorted through the keys of the names.
      std::vector<QStringView> views;
      views.reserve(FNames.size());
      for (const TName& name : FNames) views.push_back(name.Name);
      order = CompareTextOrder(views, &same);
    }
    // The names themselves in order, so that what follows reads them one after the other.
    std::vector<TName> sorted;
    sorted.reserve(FSorted.size() + FNames.size());
    for (size_t i = 0; i < order.size(); ++i) {
      TName& name = FNames[size_t(order[i])];
      sorted.push_back(TName{std::move(name.Name), name.New, same[i] != 0});
    }
    FNames.clear();
    FSorted.swap(sorted);
    return FSorted;
  }

  // Moves the names into List and forgets them.
  void MoveInto(TStringList& List) {
    std::vector<TName>& names = Sorted(List);
    if (names.empty()) return;
    std::vector<QString> merged;
    merged.reserve(size_t(List.Count()) + names.size());
    const auto compare = [&List](const QString& A, const QString& B) { return List.CompareStrings(A, B); };
    // The names in order, each run of equal ones as its first.
    size_t next = 0;
    const auto skipRun = [&] {
      ++next;
      while (next < names.size() && names[next].Same) ++next;
    };
    for (int i = 0; i < List.Count(); ++i) {
      const QString existing = List[i];
      int order = 0;
      while (next < names.size() && (order = compare(names[next].Name, existing)) < 0) {
        merged.push_back(std::move(names[next].Name));
        skipRun();
      }
      if (next < names.size() && order == 0) skipRun();  // the name the list holds wins
      merged.push_back(existing);
    }
    while (next < names.size()) {
      merged.push_back(std::move(names[next].Name));
      skipRun();
    }
    names.clear();
    if (merged.size() == size_t(List.Count())) return;  // nothing new
    const TStringsUpdate update(List);
    List.Clear();
    List.AddInOrder(std::move(merged));
  }

private:
  std::vector<TName> FNames;   // in the order they came
  std::vector<TName> FSorted;  // in the list's order
};

}  // namespace

void TUnitDependencyAnalyzer::ScanDependencies(TDependencyModule* Module) {
  const QString fileName = Module->FileName();
  if (!IsRegularFile(fileName)) return;
  const QStringView clauseWord = SameText(ExtractFileExt(fileName), u".dpk") ? u"CONTAINS" : u"USES";
  FCurModule = Module;
  // The names of the clause being read; what was read before an error stays in the list.
  TUsesClauseNames names;
  TUniqueStringList* target = Module->IntfDep();
  // The names go into the uses list, the modules they made into the unit list.
  const auto fileClause = [&](bool Notify) {
    std::vector<TUsesClauseNames::TName>& sorted = names.Sorted(*target);
    // The modules of the new units are made in the order of their names, when the names
    // compare as the unit list does; each name then is its module's.
    std::vector<void*> made;
    if (!target->CaseSensitive()) {
      made.reserve(FNewModules.size());
      const size_t count = sorted.size();
      for (size_t i = 0; i < count; ++i) {
        // What the next ones read lies all over memory: asked for ahead, it comes together.
        if (i + 16 < count && sorted[i + 16].New >= 0) {
          const TNewModule* ahead = &FNewModules[size_t(sorted[i + 16].New)];
          __builtin_prefetch(ahead);
          __builtin_prefetch(reinterpret_cast<const char*>(ahead + 1) - 1, 1);  // its last line
        }
        if (i + 8 < count && sorted[i + 8].New >= 0) {
          const TNewModule& ahead = FNewModules[size_t(sorted[i + 8].New)];
          // The text.
          __builtin_prefetch(ahead.Name.constData());
          __builtin_prefetch(&FModuleIndex.EntryAt(ahead.Entry), 1);
        }
        TUsesClauseNames::TName& name = sorted[i];
        if (name.New < 0) continue;
        TDependencyModule* module = MakeNewModule(name.New);
        name.Name = module->ModuleIdent();
        made.push_back(module);
      }
    }
    names.MoveInto(*target);
    FileNewModules(Notify, &made);
  };
  try {
    const QString code = ReadModuleCode(fileName);
    TPascalPreprocessor preprocessor;
    TPreprocessedPascalTokenizer* tokenizer = preprocessor.Tokenizer();
    tokenizer->SetFilter(TTokens{tkComment});
    // Characters the tokenizer cannot read are tokens of their own, which the scan passes.
    tokenizer->SetUseErrorToken(true);
    preprocessor.SetContext(FWorkContext->CompilerContext());
    preprocessor.SetOnResolveInclude([this](QString& FileName, QString& IncludeCode) {
      return ResolveIncludeFile(FileName, IncludeCode);
    });
    preprocessor.SetOnConditionError([this](const QString& Msg) { ModuleError(Msg); });
    preprocessor.LoadCode(code);
    tokenizer->SetCurrentFileName(fileName);  // so that the module cannot include itself

    TUsesScanner scanner(preprocessor);
    bool inInterface = true;
    TTokenKind kind = scanner.Next();
    while (kind != tkNone) {
      if (kind != tkIdent) {
        kind = scanner.Next();
        continue;
      }
      if (inInterface && scanner.IsIdent(u"IMPLEMENTATION")) {
        target = Module->ImpDep();
        inInterface = false;
        kind = scanner.Next();
        // The implementation section's uses clause can only come first: without one, the
        // rest of the unit names no unit.
        if (!(kind == tkIdent && scanner.IsIdent(clauseWord))) break;
        continue;
      }
      if (!scanner.IsIdent(clauseWord)) {
        kind = scanner.Next();
        continue;
      }
      // A clause: entries until ";", or until something that does not fit ends it quietly.
      CollectNewModules();
      for (;;) {
        kind = scanner.Next();
        while (kind != tkIdent && kind != tkNone) kind = scanner.Next();
        if (kind == tkNone) break;
        QString unitName = scanner.Token();
        kind = scanner.Next();
        bool complete = true;
        while (kind == tkSymbol && scanner.IsSymbol(u".")) {
          kind = scanner.Next();
          if (kind != tkIdent) {
            complete = false;
            break;
          }
          unitName += u'.' + scanner.Token();
          kind = scanner.Next();
        }
        if (!complete) {
          // An unfinished dotted name: look for the next name from here.
          if (kind == tkNone) break;
          continue;
        }
        QString inPath;
        if (kind == tkIdent && scanner.IsIdent(u"IN")) {
          kind = scanner.Next();
          if (kind != tkString || !SourceStrToStr(scanner.Token(), inPath)) break;
          kind = scanner.Next();
        }
        if (kind == tkIdent && scanner.IsIdent(u"AS")) {
          if (scanner.Next() != tkIdent) break;
          kind = scanner.Next();
        }
        const size_t made = FNewModules.size();
        QString recorded = ResolveUsedUnit(unitName, inPath);
        names.Add(std::move(recorded), FNewModules.size() > made ? int(FNewModules.size() - 1) : -1);
        if (kind != tkSymbol || !scanner.IsSymbol(u",")) break;
      }
      fileClause(true);
      if (!inInterface) break;  // the implementation's clause was the last one
      kind = scanner.Next();
    }
  } catch (const Exception& E) {
    fileClause(false);
    ReportScanError(Module, E.Message());
  } catch (const std::exception& E) {
    fileClause(false);
    ReportScanError(Module, QString::fromLocal8Bit(E.what()));
  } catch (...) {
    FileNewModules(false);  // the modules found so far stay, and are freed with the list
    throw;
  }
  FCurModule = nullptr;
}

// --- cycle finders ---------------------------------------------------------------------------

// The modules of an analyzer by index, each with the edges of its uses lists resolved.
class TModuleGraph {
public:
  struct TEdge {
    int Target;
    bool IsPublic;
  };

  // ExtraRoot joins the graph when the analyzer does not hold it.
  TModuleGraph(const TUnitDependencyAnalyzer& Analyzer, TDependencyModule* ExtraRoot) {
    const int count = Analyzer.UnitCount();
    FModules.reserve(count + 1);
    for (int i = 0; i < count; ++i) FModules.push_back(Analyzer.Units(i));
    FExtraIndex = -1;
    if (ExtraRoot) {
      int index;
      if (!Analyzer.FindUnit(ExtraRoot->ModuleIdent(), index) || Analyzer.Units(index) != ExtraRoot) {
        FExtraIndex = static_cast<int>(FModules.size());
        FModules.push_back(ExtraRoot);
      }
    }
    // The analyzer's modules by name, as FindUnit finds them, without a search per use.
    TUnitNameMap<int> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) names.emplace(FModules[i]->ModuleIdent(), i);
    FEdges.resize(FModules.size());
    for (size_t i = 0; i < FModules.size(); ++i) {
      const TDependencyModule* module = FModules[i];
      std::vector<TEdge>& edges = FEdges[i];
      edges.reserve(module->IntfUses().Count() + module->ImpUses().Count());
      AddEdges(names, module->IntfUses(), true, edges);
      AddEdges(names, module->ImpUses(), false, edges);
    }
  }

  int Count() const { return static_cast<int>(FModules.size()); }
  TDependencyModule* Module(int Index) const { return FModules[Index]; }
  const std::vector<TEdge>& Edges(int Index) const { return FEdges[Index]; }
  // The index of a module of the analyzer or of the extra root; -1 for any other.
  int IndexOf(const TUnitDependencyAnalyzer& Analyzer, TDependencyModule* Module) const {
    if (FExtraIndex >= 0 && FModules[FExtraIndex] == Module) return FExtraIndex;
    int index;
    if (Analyzer.FindUnit(Module->ModuleIdent(), index) && FModules[index] == Module) return index;
    return -1;
  }

private:
  static void AddEdges(const TUnitNameMap<int>& Modules, const TStrings& Names, bool IsPublic, std::vector<TEdge>& Edges) {
    for (int i = 0; i < Names.Count(); ++i) {
      const auto it = Modules.find(Names.Get(i));
      if (it != Modules.end()) Edges.push_back(TEdge{it->second, IsPublic});
    }
  }

  std::vector<TDependencyModule*> FModules;
  std::vector<std::vector<TEdge>> FEdges;
  int FExtraIndex = -1;
};

TBaseCycleFinder::TBaseCycleFinder(TUnitDependencyAnalyzer* AAnalyzer, uint32_t ACycleMask)
    : FAnalyzer(AAnalyzer), FCycleMask(ACycleMask) {}

TBaseCycleFinder::~TBaseCycleFinder() = default;

void TBaseCycleFinder::BuildGraph() { FGraph = std::make_unique<TModuleGraph>(*FAnalyzer, FRoot); }

bool TBaseCycleFinder::CheckModule(TDependencyModule* Module, bool RootCounts) {
  const bool answer = RootCounts && Module == FRoot;
  if (Module->UserMarked(markHandled)) return answer;
  Module->SetUserMarked(markHandled, true);
  const int start = FGraph ? FGraph->IndexOf(*FAnalyzer, Module) : -1;
  if (start < 0) {
    // Outside the graph: no edges to follow.
    if (answer) Module->SetUserMarked(FCycleMask, true);
    return answer;
  }

  // The recursion of the search, kept on a stack of our own.
  struct TFrame {
    int Index;
    size_t Next;
    bool Answer;
  };
  std::vector<TFrame> stack;
  stack.push_back(TFrame{start, 0, answer});
  for (;;) {
    TFrame& top = stack.back();
    const std::vector<TModuleGraph::TEdge>& edges = FGraph->Edges(top.Index);
    if (top.Next < edges.size()) {
      const int child = edges[top.Next++].Target;
      TDependencyModule* module = FGraph->Module(child);
      const bool isRoot = module == FRoot;  // reaching the root always counts for a child
      if (module->UserMarked(markHandled)) {
        if (isRoot) top.Answer = true;
        continue;
      }
      module->SetUserMarked(markHandled, true);
      stack.push_back(TFrame{child, 0, isRoot});
      continue;
    }
    const bool result = top.Answer;
    if (result) FGraph->Module(top.Index)->SetUserMarked(FCycleMask, true);
    stack.pop_back();
    if (stack.empty()) return result;
    if (result) stack.back().Answer = true;
  }
}

TGlobalCycleFinder::TGlobalCycleFinder(TUnitDependencyAnalyzer* AAnalyzer)
    : TBaseCycleFinder(AAnalyzer, markGlobalCyclic) {}

void TGlobalCycleFinder::FindCycles() {
  FRoot = nullptr;
  BuildGraph();
  FAnalyzer->MarkModules(FCycleMask, false);
  for (int i = 0; i < FAnalyzer->UnitCount(); ++i) {
    TDependencyModule* module = FAnalyzer->Units(i);
    if (module->UserMarked(FCycleMask)) continue;
    if (i % 10 == 0) FAnalyzer->SetCycleProgress(i);
    FAnalyzer->MarkModules(markHandled, false);
    FRoot = module;
    CheckModule(module, false);
  }
}

TModuleCycleFinder::TModuleCycleFinder(TUnitDependencyAnalyzer* AAnalyzer)
    : TBaseCycleFinder(AAnalyzer, markLocalCyclic) {}

void TModuleCycleFinder::FindCycles(TDependencyModule* ARoot) {
  FRoot = ARoot;
  FAnalyzer->MarkModules(markHandled | FCycleMask, false);
  if (!FRoot) return;
  FRoot->SetUserMarked(markHandled | FCycleMask, false);  // also when the analyzer does not hold it
  BuildGraph();
  // A module shares a cycle with the root when the root reaches it and it reaches the root: the
  // modules reached forward from the root, then, over the reversed uses among them, those that
  // lead back to it. (Following uses only until a module is met a second time, as CheckModule
  // does, would miss a module whose way back runs through one explored from another branch.)
  const TModuleGraph& graph = *Graph();
  const int root = graph.IndexOf(*FAnalyzer, FRoot);
  const int count = graph.Count();
  std::vector<char> reached(count, 0);
  std::vector<int> order;  // the modules reached, root first
  reached[root] = 1;
  order.push_back(root);
  for (size_t i = 0; i < order.size(); ++i)
    for (const TModuleGraph::TEdge& edge : graph.Edges(order[i]))
      if (!reached[edge.Target]) {
        reached[edge.Target] = 1;
        order.push_back(edge.Target);
      }
  // The reversed uses among the reached modules, as one array per module (counting sort).
  std::vector<int> start(count + 1, 0);
  for (const int user : order)
    for (const TModuleGraph::TEdge& edge : graph.Edges(user)) ++start[edge.Target + 1];
  for (int i = 0; i < count; ++i) start[i + 1] += start[i];
  std::vector<int> users(start[count]);
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (const int user : order)
    for (const TModuleGraph::TEdge& edge : graph.Edges(user)) users[fill[edge.Target]++] = user;
  std::vector<char> back(count, 0);
  std::vector<int> pending{root};
  back[root] = 1;
  while (!pending.empty()) {
    const int used = pending.back();
    pending.pop_back();
    for (int k = start[used]; k < start[used + 1]; ++k) {
      const int user = users[k];
      if (!back[user]) {
        back[user] = 1;
        pending.push_back(user);
      }
    }
  }
  for (const int index : order) {
    TDependencyModule* module = graph.Module(index);
    module->SetUserMarked(markHandled, true);
    if (back[index]) module->SetUserMarked(FCycleMask, true);
  }
}

TModuleCycleFinder2::TModuleCycleFinder2(TUnitDependencyAnalyzer* AAnalyzer) : FAnalyzer(AAnalyzer) {}

TModuleCycleFinder2::~TModuleCycleFinder2() = default;

void TModuleCycleFinder2::EmitCycle() {}

void TModuleCycleFinder2::FindCycles(TDependencyModule* ARoot) {
  FRoot = ARoot;
  FScanCount = 0;
  FAnalyzer->MarkModules(markHandled, false);
  if (!FRoot) return;
  FRoot->SetUserMarked(markHandled, false);
  FGraph = std::make_unique<TModuleGraph>(*FAnalyzer, FRoot);
  const int rootIndex = FGraph->IndexOf(*FAnalyzer, FRoot);
  // The root twice and every other module at most once.
  FScanPath.assign(static_cast<size_t>(FGraph->Count()) + 1, TModuleUsesItem{});
  FScanPath[0] = TModuleUsesItem{FRoot, true};
  FScanCount = 1;

  struct TFrame {
    int Index;
    size_t Next;
  };
  std::vector<TFrame> stack;
  stack.push_back(TFrame{rootIndex, 0});
  while (!stack.empty()) {
    TFrame& top = stack.back();
    const std::vector<TModuleGraph::TEdge>& edges = FGraph->Edges(top.Index);
    if (top.Next >= edges.size()) {
      stack.pop_back();
      if (!stack.empty()) --FScanCount;  // the module leaves the path; the root stays
      continue;
    }
    const TModuleGraph::TEdge edge = edges[top.Next++];
    TDependencyModule* module = FGraph->Module(edge.Target);
    if (module->UserMarked(markHandled)) continue;
    FScanPath[FScanCount++] = TModuleUsesItem{module, edge.IsPublic};
    if (module == FRoot) {
      EmitCycle();
      --FScanCount;
      continue;
    }
    module->SetUserMarked(markHandled, true);
    stack.push_back(TFrame{edge.Target, 0});
  }
  FScanCount = 0;
}

}  // namespace kyx
