// Named histories: most-recently-used lists of the user's entries (type names, unit names,
// search texts), most recent first, kept by name in one process-wide manager and stored
// through the config store. Histories whose names begin with "#" are project histories.
//
// A history name becomes part of a section (registry key) name when stored: names that could
// reach other keys or sections, or that no key can be named (IsStorableHistoryName), are kept
// in memory but never stored, and stored ones of such names are not loaded.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "World/ConfigStore.h"

#include <QString>
#include <QStringView>
#include <memory>

namespace kyx {

inline constexpr int defHistorySize = 30;
inline constexpr int GlobalMaxHistory = 60;
inline constexpr QStringView PrjPrefix = u"#";

// An empty Entry does nothing. An Entry already first (compared as History compares) leaves
// the order; further down it moves to the top; otherwise it is inserted at the top. Then
// LimitHistoryEntries.
void AddToHistory(const QString& Entry, TStrings& History, int MaxEntries);
// Removes the first line named Name, inserts "Name=Value" at the top, then limits.
void AddNameValueToHistory(const QString& Name, const QString& Value, TStrings& History, int MaxEntries);
// Deletes entries from the end down to the limit: 60 for -1, 30 for 0, else MaxEntries. Any
// other negative value is a broken invariant (EAssertionFailed).
void LimitHistoryEntries(TStrings& History, int MaxEntries);

// Whether a history of that name can be stored: not blank, no "\", no control character and
// no half of a surrogate pair.
bool IsStorableHistoryName(QStringView Name);

class THistoryManager : public TObject {
public:
  THistoryManager();
  ~THistoryManager() override;

  int Count() const { return FHistories->Count(); }
  QString Name(int Index) const { return FHistories->Get(Index); }
  // The history of that name (trimmed; must not be blank); a missing one is created empty.
  // The manager owns it.
  TStrings& GetHistory(const QString& Name);
  TStrings& History(const QString& Name) { return GetHistory(Name); }
  // Replaces the contents of the named history by Value's.
  void SetHistory(const QString& Name, const TStrings& Value);
  // Frees the named history (trimmed; must not be blank) if it exists.
  void DeleteHistory(const QString& Name);
  void Delete(int Index);
  // Frees every history, last to first.
  void Clear();
  bool IsPrjHistory(int Index) const;
  void ClearPrjHistories();

  // The store must be a registry store. Frees all histories, then reads one history per
  // subkey of Section below the store's key (Section\Name), each cut to 60 entries.
  void LoadFromConfig(TConfigStore& Store, const QString& Section);
  // The store must be a registry store. Writes every history as Section\Name.
  void SaveToConfig(TConfigStore& Store, const QString& Section);
  // The store must be an ini store. Frees the project histories, then reads every section
  // named Section\Name as the history Name (trimmed; blank names skipped).
  void LoadPrjHistories(TConfigStore& Store, const QString& Section);
  // Writes every project history as Section\Name.
  void SavePrjHistories(TConfigStore& Store, const QString& Section);

private:
  TStrings* Find(const QString& Name) const;
  std::unique_ptr<TStringList> FHistories;
};

// The one history manager, created on first use.
THistoryManager& HistoryManager();
// Unit shutdown: frees the manager.
void FinalizeHistoryManager();

}  // namespace kyx
