// What the module caches remember of a module's types without keeping its code-model tree:
// the cached type records, the sorted type list of one module, and the lists of type
// locations (a type together with the module that declares it) that type searches return.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/Classes.h"
#include "World/Containr.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace kyx {

class TTypeItem;

// Which relation a type search follows.
enum TClassAspect : uint8_t {
  caTypeName,    // the type of a given name
  caAncestor,    // the types whose ancestor has a given name
  caInterfaces,  // the types that implement an interface of a given name
};

// A code item kind carried as the object of a string list line, and back.
inline TObject* CodeItemKindAsObject(TCodeItemKind Kind) {
  return reinterpret_cast<TObject*>(static_cast<uintptr_t>(Kind));
}
inline TCodeItemKind ObjectAsCodeItemKind(const TObject* Object) {
  return static_cast<TCodeItemKind>(reinterpret_cast<uintptr_t>(Object));
}

// The unit name behind a module's name: a name with a folder is a file path and loses folder
// and extension; a bare name loses only a Pascal source file extension (".pas", ".pp",
// ".dpr", ".dpk", ".lpr", ".inc"), so that a dotted unit name such as "Vcl.Forms" stays whole.
QString ModuleUnitName(const QString& Module);
// Whether a module's name holds a folder (a path delimiter): it is a file path then.
bool HasFolder(const QString& Module);

// One type of a module.
class TCachedTypeItem : public TObject {
public:
  TCachedTypeItem(const QString& ARefTypeName, TCodeItemKind AKind);
  ~TCachedTypeItem() override;

  // The first ancestor name; empty for none.
  const QString& Ancestor() const { return FAncestor; }
  void SetAncestor(const QString& Value) { FAncestor = Value; }
  // The names of the interfaces the type implements.
  TStringList& Interfaces() const { return *FInterfaces; }
  TCodeItemKind Kind() const { return FKind; }
  void SetKind(TCodeItemKind Value) { FKind = Value; }
  // The type name in arity form (TList<>).
  const QString& RefTypeName() const { return FRefTypeName; }
  void SetRefTypeName(const QString& Value) { FRefTypeName = Value; }

private:
  QString FAncestor;
  std::unique_ptr<TStringList> FInterfaces;
  TCodeItemKind FKind;
  QString FRefTypeName;
};

// A type together with the module that declares it.
class TTypeLocationItem : public TCachedTypeItem {
public:
  TTypeLocationItem(const QString& AModule, const QString& RefTypeName, TCodeItemKind AKind);
  // Copies the cached type's reference name, kind, interfaces and ancestor.
  TTypeLocationItem(const TCachedTypeItem& CachedClass, const QString& AModule);
  // Takes the parsed type's reference type name and kind and, for a class item, its
  // interface names and its ancestor.
  TTypeLocationItem(const TTypeItem& TypeItem, const QString& AModule);

  // The module has been reduced to its unit name already.
  bool JustFileName() const { return FJustFileName; }
  void SetJustFileName(bool Value) { FJustFileName = Value; }
  // Module name or path.
  const QString& Module() const { return FModule; }
  void SetModule(const QString& Value) { FModule = Value; }

private:
  bool FJustFileName = false;
  QString FModule;
};

// The types of one module: owned, sorted by reference type name, duplicates accepted.
class TCachedTypeList : public TKyxCollection {
public:
  explicit TCachedTypeList(bool ACaseSensitive);
  const char* ClassName() const override { return "TCachedTypeList"; }

  // Keys are reference type names (QString*): ordinal when case-sensitive, else ignoring case.
  int Compare(void* Key1, void* Key2) const override;
  void* KeyOf(void* Item) const override;

  // A new item, or nullptr (and nothing added) when an item with that key exists already.
  TCachedTypeItem* AddClass(const QString& RefTypeName, TCodeItemKind Kind);
  // The sorted search finds the (leftmost) item of that key and its kind is in Kinds.
  bool ContainsClass(const QString& RefTypeName, TCodeItems Kinds) const;
  // The same, also giving the item's index.
  bool FindClass(const QString& RefTypeName, TCodeItems Kinds, int32_t& Index) const;

  TCachedTypeItem* Classes(int Index) const { return GetClasses(Index); }
  TCachedTypeItem* GetClasses(int Index) const { return static_cast<TCachedTypeItem*>(Items(Index)); }
  bool CaseSensitive() const { return FCaseSensitive; }

private:
  bool FCaseSensitive;
};

// Type locations in the order found: owned, unsorted, duplicates accepted.
class TTypeLocationList : public TKyxCollection {
public:
  TTypeLocationList();
  const char* ClassName() const override { return "TTypeLocationList"; }

  // The first item whose module equals ModuleName ignoring case.
  bool FindModule(const QString& ModuleName, int& Index) const;
  bool ContainsModule(const QString& ModuleName) const;
  // Removes (and frees) the first such item.
  void RemoveModule(const QString& ModuleName);
  // With JustFileNames every module is reduced to its unit name (ModuleUnitName, once per
  // item); then each module is kept only at its first position (ignoring case).
  void Normalize(bool JustFileNames);
  // Removes every location whose module is a dotted unit name whose first part is one of
  // ToRemove (ignoring case); a path is judged by its unit name.
  void RemoveUnusedFrameworks(const QStringList& ToRemove);

  TTypeLocationItem* Types(int Index) const { return static_cast<TTypeLocationItem*>(Items(Index)); }
};

}  // namespace kyx
