// The known-modules cache: which classes and interfaces each source module declares,
// remembered from one run to the next in an XML file of the product's local data folder (one
// file per IDE version), so that type lookups also find modules the module cache has not
// loaded. It also keeps the excluded package units that the package-type lookup skips.
//
// File layout (tag and attribute names below; element and attribute names are read without
// regard to case):
//   <?xml version="1.0"?>
//   <!DOCTYPE modulecache>
//   <modules rev="1">
//     <module name="/src/Unit1.pas" language="pascal">
//       <types>
//         <class name="TFoo" interfaces="IA,IB" ancestor="TBase"/>
//         <interface name="IA"/>
//       </types>
//     </module>
//     <module name="/src/Old.pas" language="pascal" disabled="True"/>
//     <pkgmodule name="Vcl.Forms" disabled="True"/>
//   </modules>
//
// Main thread only; the cache has no lock of its own (the module cache calls it under its own
// lock).
#pragma once

#include "Caches/CachedTypes.h"
#include "World/Containr.h"
#include "World/DataTyp.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>

namespace kyx {

class TModuleItem;
class TModuleTypeRefs;
class TStrings;
class TXMLElement;

// The language names of the file, indexed by TSourceLanguageKind.
inline constexpr std::array<QStringView, 2> SLanguageNames = {QStringView(u""), QStringView(u"pascal")};

// Debug-log category of the cache's traces (the add-in sets 32 at start-up).
extern uint32_t KnownModulesTraceCat;

// Tag and attribute names of the file.
inline constexpr QStringView STagModulecache = u"modulecache";
inline constexpr QStringView STagModules = u"modules";
inline constexpr QStringView STagModule = u"module";
inline constexpr QStringView STagPkgModule = u"pkgmodule";
inline constexpr QStringView SPropTypes = u"types";
inline constexpr QStringView SPropName = u"name";
inline constexpr QStringView SPropLanguage = u"language";
inline constexpr QStringView SPropDisabled = u"disabled";
inline constexpr QStringView SPropInterfaces = u"interfaces";
inline constexpr QStringView SPropAncestor = u"ancestor";
inline constexpr QStringView SPropRevision = u"rev";

// One known module: its name (normally a full path) and its cached types.
class TKnownModule : public TObject {
public:
  TKnownModule(TSourceLanguageKind ALanguage, const QString& AName);
  ~TKnownModule() override;

  // Sorted by reference name, one entry per name; case-sensitive exactly when the language is.
  TCachedTypeList& Classes() const { return *FClasses; }
  // A disabled module keeps its place but contributes no types.
  bool Disabled() const { return FDisabled; }
  // Disabling empties the types.
  void SetDisabled(bool Value);
  TSourceLanguageKind Language() const { return FLanguage; }
  const QString& Name() const { return FName; }

private:
  std::unique_ptr<TCachedTypeList> FClasses;
  bool FDisabled = false;
  TSourceLanguageKind FLanguage;
  QString FName;
};

// The known modules of one language, owned, in insertion order.
class TKnownModulesList : public TKyxCollection {
public:
  TKnownModulesList();
  const char* ClassName() const override { return "TKnownModulesList"; }

  TKnownModule* GetModules(int Index) const { return static_cast<TKnownModule*>(Items(Index)); }
  TKnownModule* Modules(int Index) const { return GetModules(Index); }
  // The first module whose name equals Module ignoring case.
  bool FindModule(const QString& Module, int& Index) const;
  // The first module with a type of that reference name and a kind in Kinds.
  bool FindClass(const QString& RefTypeName, TCodeItems Kinds, QString& ModuleName) const;
  // See TKnownModulesCache::GetClassLocations.
  void GetClassLocations(const QString& RefTypeName, TCodeItems Kinds, TClassAspect Aspect,
                         TTypeLocationList& Locations) const;
  void LoadClasses(TCodeItems Kinds, TStrings& Strings) const;
  void LoadTypeRefs(TCodeItems Kinds, TModuleTypeRefs& Refs) const;
};

class TKnownModulesCache : public TObject {
public:
  TKnownModulesCache();
  ~TKnownModulesCache() override;

  // The product's local data folder, the IDE identifier and "_known_modules.xml". Characters
  // of the identifier that do not belong in a file name (folder delimiters, blanks, control
  // characters and the like) are left out, so the file always lies in that folder.
  QString CacheFileName() const;
  // LoadFromFile with CacheFileName when that file exists.
  void Load();
  // SaveToFile with CacheFileName when any language has a known module.
  void Save();
  // Replaces the content with the file's; a file of the wrong kind or one that does not parse
  // leaves the content as it was. Errors go to the application's exception handler.
  void LoadFromFile(const QString& FileName);
  // Writes the content, replacing the file in one step. Errors go to the application's
  // exception handler.
  void SaveToFile(const QString& FileName);
  // Empties both language lists and the excluded package units.
  void Clear();

  // Finds or appends the known module of that name in the tree's language and replaces its
  // types with those of the tree.
  void AddModule(const QString& ModuleName, const TModuleItem& M);
  // The known module of that name in the language's list, appended when missing.
  TKnownModule& AssureKnownModule(TSourceLanguageKind Language, const QString& ModuleName);
  // Replaces the module's types with the top-level classes and interfaces of the tree (none for
  // a disabled module).
  void RefreshContainedClasses(TKnownModule& Module, const TModuleItem& M);

  int GetModuleCount(TSourceLanguageKind L) const { return ModuleList(L).Count(); }
  int ModuleCount(TSourceLanguageKind L) const { return GetModuleCount(L); }
  TKnownModule* GetModules(TSourceLanguageKind L, int Index) const { return ModuleList(L).GetModules(Index); }
  TKnownModule* Modules(TSourceLanguageKind L, int Index) const { return GetModules(L, Index); }
  bool HasModules() const;

  // Every cached type of a kind in Kinds, module by module: the reference name, with the kind
  // as the line's object (CodeItemKindAsObject).
  void LoadClasses(TSourceLanguageKind Language, TCodeItems Kinds, TStrings& Strings) const;
  // The same types as (reference name, kind, module name) records.
  void LoadTypeRefs(TSourceLanguageKind Language, TCodeItems Kinds, TModuleTypeRefs& Refs) const;
  // The first known module of the language with a type of that name and a kind in Kinds.
  bool LocateModuleContainingClass(TSourceLanguageKind Language, const QString& RefTypeName, TCodeItems Kinds,
                                   QString& ModuleName) const;
  // Appends a location for every match in each known module of the language that Locations
  // does not hold yet: caTypeName the type of that name (kind in Kinds), caAncestor every type
  // whose ancestor has that name, caInterfaces every interface entry of that name (Kinds is
  // not used for these two).
  void GetClassLocations(TSourceLanguageKind Language, const QString& RefTypeName, TCodeItems Kinds,
                         TClassAspect Aspect, TTypeLocationList& Locations) const;

  bool IsPackageModuleExcluded(const QString& ModuleName) const;
  // Sorted, no duplicates, ignoring case.
  TStrings& ExcludedPackageModules() const;
  // Copies the strings (nothing when Value is the list itself).
  void SetExcludedPackageModules(const TStrings& Value);

  const QString& IDE_ID() const { return FIDE_ID; }
  void SetIDE_ID(const QString& Value) { FIDE_ID = Value; }

private:
  TKnownModulesList& ModuleList(TSourceLanguageKind L) const;
  void ReadModules(const TXMLElement& Modules, int Revision);

  std::unique_ptr<TStrings> FExcludedPackageModules;
  QString FIDE_ID;
  std::array<std::unique_ptr<TKnownModulesList>, 2> FModules;
};

// The first language from lanPascal on whose name equals Value ignoring case; lanUndefined
// when none does.
TSourceLanguageKind StrToLanguage(const QString& Value);

// The one cache of the process; nullptr outside InitializeKnownModules and
// FinalizeKnownModules.
extern TKnownModulesCache* KnownModulesCache;

// Unit start-up (creates the empty cache) and shutdown (frees it).
void InitializeKnownModules();
void FinalizeKnownModules();

}  // namespace kyx
