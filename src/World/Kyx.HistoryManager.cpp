/*
 * Keeps recently used entries newest first and stores such lists by name. The list helpers reorder
 * a caller's list and then trim its tail, while the manager holds one sorted list of names whose
 * objects are the histories it owns. Loading and saving map a history to the section name formed
 * from the given section, a backslash and the history's name. Load the registry histories before
 * the project ones, because LoadFromConfig frees everything, project histories included.
 */
#include "World/Kyx.HistoryManager.h"

namespace kyx {

void LimitHistoryEntries(TStrings& History, int MaxEntries) {
  int limit = MaxEntries;
  if (MaxEntries == -1)
    limit = GlobalMaxHistory;
  else if (MaxEntries == 0)
    limit = defHistorySize;
  else
    KYX_ASSERT(MaxEntries > 0, "A history limit of -1, 0 or above");
  while (History.Count() > limit) History.Delete(History.Count() - 1);
}

void AddToHistory(const QString& Entry, TStrings& History, int MaxEntries) {
  if (Entry.isEmpty()) return;
  // Index 0 needs no move; a higher index moves up, so the entry is not listed twice.
  const int index = History.IndexOf(Entry);
  if (index > 0)
    History.Move(index, 0);
  else if (index < 0)
    History.Insert(0, Entry);
  LimitHistoryEntries(History, MaxEntries);
}

void AddNameValueToHistory(const QString& Name, const QString& Value, TStrings& History, int MaxEntries) {
  // The match is on the name alone, so a new value replaces the old one: with "A=1" in the list,
  // adding A and 2 leaves "A=2" at the top.
  const int index = History.IndexOfName(Name);
  if (index >= 0) History.Delete(index);
  History.Insert(0, Name + u'=' + Value);
  LimitHistoryEntries(History, MaxEntries);
}

// The backslash is refused because it separates key levels: a history named "A\B" would be stored
// as key B below key A.
bool IsStorableHistoryName(QStringView Name) {
  if (Trim(Name).isEmpty()) return false;
  for (qsizetype i = 0; i < Name.size(); ++i) {
    const QChar c = Name[i];
    if (c == u'\\' || c.unicode() < 32 || c.unicode() == 0x7F) return false;
    // A high surrogate followed by a low one is one whole character, so both halves are stepped
    // over; any surrogate reaching the check below is unpaired.
    if (c.isHighSurrogate() && i + 1 < Name.size() && Name[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    if (c.isSurrogate()) return false;  // half a character: no key name
  }
  return true;
}

// --- THistoryManager ---------------------------------------------------------------------------

THistoryManager::THistoryManager() : FHistories(std::make_unique<TStringList>(true)) {
  // Find looks names up in sorted order, so the list must be sorted before the first lookup.
  FHistories->SetSorted(true);
}

THistoryManager::~THistoryManager() { Clear(); }

TStrings* THistoryManager::Find(const QString& Name) const {
  int index;
  if (!FHistories->Find(Name, index)) return nullptr;
  return static_cast<TStrings*>(FHistories->Objects(index));
}

TStrings& THistoryManager::GetHistory(const QString& Name) {
  const QString name = Trim(Name);
  KYX_ASSERT(!name.isEmpty(), "A history needs a name");
  if (TStrings* h = Find(name)) return *h;
  auto* history = new TStringList();
  // From here the list owns the history, and deleting its entry frees it. References handed out by
  // GetHistory end with that entry.
  FHistories->AddObject(name, history);
  return *history;
}

void THistoryManager::SetHistory(const QString& Name, const TStrings& Value) { GetHistory(Name).Assign(&Value); }

void THistoryManager::DeleteHistory(const QString& Name) {
  const QString name = Trim(Name);
  KYX_ASSERT(!name.isEmpty(), "A history needs a name");
  int index;
  if (FHistories->Find(name, index)) FHistories->Delete(index);
}

void THistoryManager::Delete(int Index) { FHistories->Delete(Index); }

void THistoryManager::Clear() {
  for (int i = FHistories->Count() - 1; i >= 0; --i) FHistories->Delete(i);
}

bool THistoryManager::IsPrjHistory(int Index) const { return Name(Index).startsWith(PrjPrefix); }

void THistoryManager::ClearPrjHistories() {
  // Runs backwards because a deletion shifts later indexes down; going forwards would skip the
  // entry after each deleted one.
  for (int i = FHistories->Count() - 1; i >= 0; --i)
    if (IsPrjHistory(i)) FHistories->Delete(i);
}

void THistoryManager::LoadFromConfig(TConfigStore& Store, const QString& Section) {
  auto* store = dynamic_cast<TRegistryStore*>(Store.Store());
  KYX_ASSERT(store != nullptr, "Histories load from a registry store");
  // The store is checked before this, so a wrong kind of store leaves the histories as they were.
  // A section key that cannot be opened leaves the manager empty.
  Clear();
  TRegistry& reg = store->RegIni().RegIniFile();
  reg.CloseKey();
  if (!reg.OpenKeyReadOnly(store->RegIni().SectionPath(Section))) return;
  TStringList names;
  reg.GetKeyNames(&names);
  // The names are copied out and the key is closed before the store reads the histories one by
  // one.
  reg.CloseKey();
  for (int i = 0; i < names.Count(); ++i) {
    const QString name = names[i];
    if (!IsStorableHistoryName(name)) continue;
    TStrings& history = GetHistory(name);
    Store.ReadNamedHistory(Section + u'\\' + name, history, GlobalMaxHistory);
    LimitHistoryEntries(history, GlobalMaxHistory);
  }
}

void THistoryManager::SaveToConfig(TConfigStore& Store, const QString& Section) {
  KYX_ASSERT(dynamic_cast<TRegistryStore*>(Store.Store()) != nullptr, "Histories save to a registry store");
  for (int i = 0; i < Count(); ++i) {
    const QString name = Name(i);
    if (!IsStorableHistoryName(name)) continue;
    Store.WriteNamedHistory(Section + u'\\' + name, *static_cast<TStrings*>(FHistories->Objects(i)));
  }
}

void THistoryManager::LoadPrjHistories(TConfigStore& Store, const QString& Section) {
  KYX_ASSERT(dynamic_cast<TIniStore*>(Store.Store()) != nullptr, "Project histories load from an ini store");
  ClearPrjHistories();
  const QString prefix = Section + u'\\';
  TStringList sections;
  Store.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const QString section = sections[i];
    // Section names are compared ignoring case and must be longer than the prefix. With Section
    // "Hist", the prefix "Hist\" has 5 characters and "Hist\#Units" gives the name "#Units".
    if (section.size() <= prefix.size() || !SameText(QStringView(section).left(prefix.size()), prefix)) continue;
    const QString name = Trim(QStringView(section).mid(prefix.size()));
    if (!IsStorableHistoryName(name)) continue;
    Store.ReadNamedHistory(section, GetHistory(name));
  }
}

void THistoryManager::SavePrjHistories(TConfigStore& Store, const QString& Section) {
  for (int i = 0; i < Count(); ++i) {
    const QString name = Name(i);
    if (!IsPrjHistory(i) || !IsStorableHistoryName(name)) continue;
    Store.WriteNamedHistory(Section + u'\\' + name, *static_cast<TStrings*>(FHistories->Objects(i)));
  }
}

// --- the one manager -------------------------------------------------------------------------

namespace {
std::unique_ptr<THistoryManager> GHistoryManager;
}

THistoryManager& HistoryManager() {
  if (!GHistoryManager) GHistoryManager = std::make_unique<THistoryManager>();
  return *GHistoryManager;
}

// A later call of HistoryManager creates a new, empty manager; references into the old one are no
// longer valid.
void FinalizeHistoryManager() { GHistoryManager.reset(); }

}  // namespace kyx
