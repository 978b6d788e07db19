/*
 * Stores the units of a uses clause as two parallel string lists, names and paths, next to the
 * clause's text. Adding and removing change both lists together, and lookups go through FindUnit,
 * which compares names by the rules of the item's language. The declaration is built from the text
 * and not from the lists, so the two have to be kept in agreement by the caller.
 */
#include "Engine/UsesClauses.h"

#include "Engine/SourceLanguages.h"
#include "World/Dictionaries.h"
#include "World/KvStrUtils.h"
#include "World/PropInfo.h"

namespace kyx {

TUsesClause::TUsesClause() {
  SetKind(ckUses);
  SetVisibility(scPublic);
}

TUsesClause::~TUsesClause() = default;

const TPublishedClass& TUsesClause::PublishedTable() {
  // Built once, on first use, and linked to the table of TCodeItem as its parent.
  static const std::unique_ptr<TPublishedClass> table = [] {
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TUsesClause"), QStringLiteral("UsesClauses"),
                                               &TCodeItem::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("ExternAlias"), &TUsesClause::ExternAlias, &TUsesClause::SetExternAlias));
    t->Add(PublishedProperty(QStringLiteral("HasDirective"), &TUsesClause::HasDirective,
                             &TUsesClause::SetHasDirective));
    return t;
  }();
  return *table;
}

void TUsesClause::AddUnit(const QString& ModuleName, const QString& ModulePath) {
  FUnits.Add(ModuleName);
  try {
    FModulePaths.Add(ModulePath);
  } catch (...) {
    // If the path cannot be added, the name is taken out again; otherwise every later name would
    // be paired with the wrong path.
    FUnits.Delete(FUnits.Count() - 1);
    throw;
  }
}

bool TUsesClause::FindUnit(const QString& UnitName, int& Index) const {
  const TSourceLanguage* language = Language();
  for (int i = 0; i < FUnits.Count(); ++i) {
    if (language->SameText(FUnits.Strings(i), UnitName)) {
      Index = i;
      return true;
    }
  }
  Index = -1;
  return false;
}

bool TUsesClause::ContainsUnit(const QString& UnitName) const {
  int index;
  return FindUnit(UnitName, index);
}

void TUsesClause::RemoveUnit(const QString& UnitName) {
  int index;
  if (!FindUnit(UnitName, index)) return;
  FUnits.Delete(index);
  FModulePaths.Delete(index);
}

QString TUsesClause::Units(int Index) const { return FUnits.Strings(Index); }

QString TUsesClause::ModulePaths(int Index) const { return FModulePaths.Strings(Index); }

QString TUsesClause::GetDeclaration() const {
  // AddUnit and RemoveUnit do not touch FUsesList, so their effect shows here after SetUsesList
  // has been called with the new text.
  TUsesDeclInfo info;
  info.UsesList = FUsesList;
  return Language()->UsesDeclaration(info);
}

void TUsesClause::AssignDeclaration(const TCodeItem* Source) {
  TCodeItem::AssignDeclaration(Source);
  const auto* source = dynamic_cast<const TUsesClause*>(Source);
  // A source of another class contributes just the TCodeItem part copied above. Assigning an item
  // to itself stops here.
  if (!source || source == this) return;
  FUnits.Assign(&source->FUnits);
  FModulePaths.Assign(&source->FModulePaths);
  FUsesList = source->FUsesList;
  FHasDirective = source->FHasDirective;
  FExternAlias = source->FExternAlias;
}

void TUsesClause::Clear() {
  TCodeItem::Clear();
  FUnits.Clear();
  FModulePaths.Clear();
  FUsesList.clear();
  FHasDirective = false;
}

void TUsesClause::GetStateAttrs(TDictionary& State) const {
  TCodeItem::GetStateAttrs(State);
  // The list text has one unit per line, so its line breaks are converted to keep the state entry
  // on one line.
  State.AddNameValue(QStringLiteral("Units"), FormatLineBreaks(FUnits.Text()));
  State.AddNameValue(QStringLiteral("UsesList"), FormatLineBreaks(FUsesList));
  State.AddNameValue(QStringLiteral("ModulePaths"), FormatLineBreaks(FModulePaths.Text()));
}

QString TUsesClause::ListDescription() const {
  return IsPublic() ? QStringLiteral("interface uses clause") : QStringLiteral("implementation uses clause");
}

}  // namespace kyx
