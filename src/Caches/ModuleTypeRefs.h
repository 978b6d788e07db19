// A flat list of (type name, kind, module name) records: the answer of a type listing over
// the known modules.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/Classes.h"

#include <QString>

namespace kyx {

class TModuleTypeRef : public TObject {
public:
  TModuleTypeRef(const QString& ATypeName, TCodeItemKind AKind, const QString& AModuleName)
      : FKind(AKind), FModuleName(AModuleName), FTypeName(ATypeName) {}

  TCodeItemKind Kind() const { return FKind; }
  void SetKind(TCodeItemKind Value) { FKind = Value; }
  const QString& ModuleName() const { return FModuleName; }
  void SetModuleName(const QString& Value) { FModuleName = Value; }
  const QString& TypeName() const { return FTypeName; }
  void SetTypeName(const QString& Value) { FTypeName = Value; }

private:
  TCodeItemKind FKind;
  QString FModuleName;
  QString FTypeName;
};

// Owns its records, in the order added.
class TModuleTypeRefs : public TObject {
public:
  TModuleTypeRefs();
  ~TModuleTypeRefs() override;

  // Appends a record and returns it.
  TModuleTypeRef* AddType(const QString& ATypeName, TCodeItemKind AKind, const QString& AModuleName);

  int Count() const { return GetCount(); }
  int GetCount() const { return FItems.Count(); }
  // Raises EListError for an index out of range.
  TModuleTypeRef* Items(int Index) const { return GetItems(Index); }
  TModuleTypeRef* GetItems(int Index) const { return static_cast<TModuleTypeRef*>(FItems.Get(Index)); }

private:
  TObjectList FItems;
};

}  // namespace kyx
