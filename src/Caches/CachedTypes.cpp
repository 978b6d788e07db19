/*
 * Keeps types by name with their kind, ancestor and interfaces, and the modules where a type is
 * located. A cached type list finds its items through a sorted key, the type name, while a
 * location list is searched from the front by module name. Location items can be built from a
 * cached type or from a parsed type item. Module names may be paths, file names or plain unit
 * names, so normalizing and framework filtering first reduce them to unit names.
 */
#include "Caches/CachedTypes.h"

#include "Engine/ClassItems.h"
#include "World/FileUtil.h"

#include <QSet>
#include <algorithm>

namespace kyx {

bool HasFolder(const QString& Module) { return std::any_of(Module.begin(), Module.end(), IsPathDelimiter); }

namespace {

bool IsPascalSourceExt(const QString& Ext) {
  static const char16_t* const Exts[] = {u".pas", u".pp", u".dpr", u".dpk", u".lpr", u".inc"};
  for (const char16_t* e : Exts)
    if (SameText(Ext, QStringView(e))) return true;
  return false;
}

}  // namespace

// A name without a folder loses its extension only when that is a Pascal source one, because unit
// names may contain dots: "Forms.pas" becomes "Forms", but "Vcl.Forms" stays whole since ".Forms"
// is not in the list.
QString ModuleUnitName(const QString& Module) {
  if (HasFolder(Module)) return JustFileName(Module);
  if (IsPascalSourceExt(ExtractFileExt(Module))) return ChangeFileExt(Module, QString());
  return Module;
}

// --- TCachedTypeItem ----------------------------------------------------------------------------

TCachedTypeItem::TCachedTypeItem(const QString& ARefTypeName, TCodeItemKind AKind)
    : FInterfaces(std::make_unique<TStringList>()), FKind(AKind), FRefTypeName(ARefTypeName) {}

TCachedTypeItem::~TCachedTypeItem() = default;

// --- TTypeLocationItem --------------------------------------------------------------------------

TTypeLocationItem::TTypeLocationItem(const QString& AModule, const QString& RefTypeName, TCodeItemKind AKind)
    : TCachedTypeItem(RefTypeName, AKind), FModule(AModule) {}

TTypeLocationItem::TTypeLocationItem(const TCachedTypeItem& CachedClass, const QString& AModule)
    : TCachedTypeItem(CachedClass.RefTypeName(), CachedClass.Kind()), FModule(AModule) {
  Interfaces().Assign(&CachedClass.Interfaces());
  SetAncestor(CachedClass.Ancestor());
}

TTypeLocationItem::TTypeLocationItem(const TTypeItem& TypeItem, const QString& AModule)
    : TCachedTypeItem(TypeItem.RefTypeName(), TypeItem.Kind()), FModule(AModule) {
  // Only class items supply interfaces and an ancestor; for other type items both stay as the base
  // constructor left them.
  if (const auto* classItem = dynamic_cast<const TClassItem*>(&TypeItem)) {
    classItem->GetInterfaces(Interfaces());
    SetAncestor(classItem->Ancestor());
  }
}

// --- TCachedTypeList ----------------------------------------------------------------------------

TCachedTypeList::TCachedTypeList(bool ACaseSensitive) : FCaseSensitive(ACaseSensitive) {
  SetOwnesItems(true);
  SetCanSort(true);
  SetSorted(true);
  SetDuplicates(dupAccept);
}

int TCachedTypeList::Compare(void* Key1, void* Key2) const {
  const QString& s1 = *static_cast<const QString*>(Key1);
  const QString& s2 = *static_cast<const QString*>(Key2);
  return FCaseSensitive ? CompareStr(s1, s2) : CompareText(s1, s2);
}

// The key points into the item itself, so the name must not change while the item is in the sorted
// list.
void* TCachedTypeList::KeyOf(void* Item) const {
  return const_cast<QString*>(&static_cast<TCachedTypeItem*>(Item)->RefTypeName());
}

// Returns null when the name is already present, whatever its kind. Otherwise the list owns the
// new item and the returned pointer is only borrowed.
TCachedTypeItem* TCachedTypeList::AddClass(const QString& RefTypeName, TCodeItemKind Kind) {
  int index = 0;
  if (FindKey(const_cast<QString*>(&RefTypeName), index)) return nullptr;
  auto item = std::make_unique<TCachedTypeItem>(RefTypeName, Kind);
  Add(item.get());
  return item.release();
}

bool TCachedTypeList::ContainsClass(const QString& RefTypeName, TCodeItems Kinds) const {
  int32_t index = 0;
  return FindClass(RefTypeName, Kinds, index);
}

// The kind is checked only on the item the key search lands on. Index is written even when the
// result is false.
bool TCachedTypeList::FindClass(const QString& RefTypeName, TCodeItems Kinds, int32_t& Index) const {
  int index = 0;
  const bool found = FindKey(const_cast<QString*>(&RefTypeName), index) && Kinds.Contains(GetClasses(index)->Kind());
  Index = index;
  return found;
}

// --- TTypeLocationList --------------------------------------------------------------------------

TTypeLocationList::TTypeLocationList() {
  SetOwnesItems(true);
  SetDuplicates(dupAccept);
}

// Index is left untouched when nothing matches.
bool TTypeLocationList::FindModule(const QString& ModuleName, int& Index) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Types(i)->Module(), ModuleName)) {
      Index = i;
      return true;
    }
  return false;
}

bool TTypeLocationList::ContainsModule(const QString& ModuleName) const {
  int index = 0;
  return FindModule(ModuleName, index);
}

void TTypeLocationList::RemoveModule(const QString& ModuleName) {
  int index = 0;
  if (FindModule(ModuleName, index)) Delete(index);
}

void TTypeLocationList::Normalize(bool JustFileNames) {
  if (JustFileNames)
    for (int i = 0; i < Count(); ++i) {
      TTypeLocationItem* item = Types(i);
      if (item->JustFileName()) continue;
      // Shortening comes before the duplicate pass, so "Forms.pas" and "Forms" end up as one
      // entry; with JustFileNames false they remain two.
      item->SetModule(ModuleUnitName(item->Module()));
      item->SetJustFileName(true);
    }
  // One pass keeps the first item of each module; case folding matches SameText.
  QSet<QString> seen;
  for (int i = 0; i < Count();) {
    const QString key = Types(i)->Module().toCaseFolded();
    if (seen.contains(key)) {
      // The next item moves into position i, so i must not advance here.
      Delete(i);
    } else {
      seen.insert(key);
      ++i;
    }
  }
}

void TTypeLocationList::RemoveUnusedFrameworks(const QStringList& ToRemove) {
  // Runs backwards so that a deletion shifts only items already visited.
  for (int i = Count() - 1; i >= 0; --i) {
    const QString unitName = ModuleUnitName(Types(i)->Module());
    const qsizetype dot = unitName.indexOf(u'.');
    // A unit without a dot has no framework prefix and is kept; "Vcl.Forms" goes when ToRemove
    // holds "vcl".
    if (dot < 0) continue;
    const QStringView prefix = QStringView(unitName).left(dot);
    for (const QString& framework : ToRemove)
      if (SameText(prefix, framework)) {
        Delete(i);
        // After the deletion i no longer denotes this item, so a second match would remove another
        // one.
        break;
      }
  }
}

}  // namespace kyx
