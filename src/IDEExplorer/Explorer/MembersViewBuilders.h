// The explorer's member list: which rows the display list gets for the selected contents item
// and in which order (TMembersViewBuilder), and the search bar's name match.
//
// By the current content of the members filter: the messages of a messages item, the matches
// of the module search, the routines in rearrange order, or the members of a container with
// the designer filter of form classes, the display list's sort, the dispatch methods below
// their events, the local routines below their routines and the module's sections or a
// record's variant parts at the end.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Editing/DisplCache.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>

namespace kyx {

class TCodeItem;
class TMembersFilter;

// The two options of the member search bar the builder reads.
struct TSearchBarMatchOptions {
  bool CaseSensitive = false;
  bool SubStrings = true;
};

// Whether Name matches SearchText (upper-cased already unless case sensitive): at its start,
// or anywhere with sub-strings.
bool IsSearchBarMatch(const QString& Name, const QString& SearchText, const TSearchBarMatchOptions& Options);

// The order of two routine rows (TCacheItem pointers) by the line of their implementation (the
// routine's own line without one), ascending.
int RearrangeProcImplSort(void* Item1, void* Item2);

// The dispatch method prefixes of the Pascal preferences: the preference, the empty prefix
// when the preference is not empty, and "Do" unless the preference is "Do".
QStringList EventDispatchPrefixes();

class TMembersViewBuilder : public TObject {
public:
  TMembersViewBuilder(TCodeItem* AParentItem, TDisplayCache* ADetails, TMembersFilter* AMembersFilter,
                      const TSearchBarMatchOptions& ASearchOptions);
  ~TMembersViewBuilder() override;

  // Fills Details with the rows of ParentItem under the filter (Details is not emptied first).
  static void Execute(TCodeItem* ParentItem, TDisplayCache* Details, TMembersFilter* MembersFilter,
                      const TSearchBarMatchOptions& SearchOptions = {});

  void RebuildDetails();
  // The member kinds admitted for the parent.
  TCodeItems GetMemberFilter() const;
  bool IsSearchBarMatch(const QString& Name) const;
  // The event's dispatch method among the parent's methods; nil for an override event or none.
  TCodeItem* FindDispatchMethod(TCodeItem* Event);

private:
  void InsertMessages();
  void InsertMembers();
  void InsertSearchMatches();
  void InsertRearrangeInterface();
  void InsertRearrangeImplementation();
  void GroupDispatchMethods();
  void InsertLocalProcs();
  void AppendTrailingRows();
  // A new row of the display list's filling, in no list yet.
  std::unique_ptr<TCacheItem> NewRow(TCodeItem* Item) const;

  TCodeItems FClassMemFilter;
  TDisplayCache* FDetails;
  std::unique_ptr<QStringList> FDispatchPrefixes;
  // The dispatch-kind methods of FDispatchMethodsOf by name key, first of each name.
  TCodeItem* FDispatchMethodsOf = nullptr;
  std::unordered_map<QString, TCodeItem*> FDispatchMethods;
  TMembersFilter* FMembersFilter;
  TCodeItem* FParentItem;
  TSearchBarMatchOptions FSearchOptions;
  QString FSearchMatchText;
  bool FShowAccessors = false;
  TVisibilities FVisibilityFilter;
};

// An implementation of a module routine whose declaration is elsewhere: its declaration's row
// stands for it.
bool IsImplementationTwin(const TCodeItem* Item);

}  // namespace kyx
