// A uses clause of a module: the used unit names in source order, each with the path written
// after "in" (empty when none). The two lists always have the same count; entry i of one
// belongs to entry i of the other.
#pragma once

#include "Engine/CodeItems.h"

#include <QString>

namespace kyx {

class TDictionary;

class TUsesClause : public TCodeItem {
public:
  // Public: the parser gives an implementation clause the visibility of its section.
  TUsesClause();
  ~TUsesClause() override;
  const char* ClassName() const override { return "TUsesClause"; }

  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // Appends the unit with its path (possibly empty), keeping both lists in step.
  void AddUnit(const QString& ModuleName, const QString& ModulePath);
  // The first unit, in order, whose name is the same text as UnitName in the item's language.
  // Index is -1 when there is none.
  bool FindUnit(const QString& UnitName, int& Index) const;
  bool ContainsUnit(const QString& UnitName) const;
  // Deletes the first unit of that name with its path; nothing when there is none.
  void RemoveUnit(const QString& UnitName);

  // Raise EStringListError for an index outside 0 .. UnitCount - 1.
  QString Units(int Index) const;
  QString ModulePaths(int Index) const;
  int UnitCount() const { return FUnits.Count(); }
  // The clause's unit list as text.
  const QString& UsesList() const { return FUsesList; }
  void SetUsesList(const QString& Value) { FUsesList = Value; }
  // The clause text holds a compiler directive (conditional units).
  bool HasDirective() const { return FHasDirective; }
  void SetHasDirective(bool Value) { FHasDirective = Value; }
  // Copied with the declaration; no reader of the source sets it.
  bool ExternAlias() const { return FExternAlias; }
  void SetExternAlias(bool Value) { FExternAlias = Value; }

  // The language's uses declaration of the unit list.
  QString GetDeclaration() const override;
  // The code item's declaration, then both lists, the unit list text and both flags.
  void AssignDeclaration(const TCodeItem* Source) override;
  // The code item's Clear, then both lists, the unit list text and HasDirective; ExternAlias
  // stays.
  void Clear() override;
  // The code item's entries, then "Units", "UsesList" and "ModulePaths", each on one line.
  void GetStateAttrs(TDictionary& State) const override;
  // "interface uses clause" for a public clause, else "implementation uses clause".
  QString ListDescription() const override;

private:
  bool FExternAlias = false;
  bool FHasDirective = false;
  TStringList FModulePaths;
  TStringList FUnits;
  QString FUsesList;
};

}  // namespace kyx
