// The order in which class members are shown and rearranged.
//
// - The member sort: a comparison of two code items by visibility, member kind order and name
//   in one of the member orders, used to sort lists of code items (the default sorting scheme
//   of the rearrange commands, and the check whether a class follows that scheme). Its
//   parameters travel in a TMemberSortComparer, so sorts may nest.
// - TDisplayCache: the display rows behind the explorer's members list, the member search and
//   the rearrange dialog, with favorites first, reversed visibility and access members
//   grouped under their property.
// - TSortingHintsExtractor: reports each class of a module that is not in the order of the
//   sorting scheme.
//
// The comparisons are no strict weak orders: in the member sort two items of equal names
// compare equal whatever their visibility (overloads too), in the display order two items the
// model's name comparison calls equal. Lists are sorted with the collection sort and
// TList::Sort, which stay within their ranges on such comparisons; never with std::sort.
#pragma once

#include "Engine/CodeItemSort.h"
#include "Engine/SortingOpts.h"
#include "World/Containr.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace kyx {

class TClassItem;
class TCodeItem;
class TDesignerInterface;
class TFieldItem;
class TMessagesItem;
class TMethodItem;
class TModuleItem;
class TProcItem;

// The kind order of sorting, first to last.
enum TMemberKindOrder : uint8_t {
  mkoUsing,
  mkoNameSpace,
  mkoDelegate,
  mkoClassifier,
  mkoEnum,
  mkoTControl,
  mkoComponent,
  mkoConstant,
  mkoStaticField,
  mkoStaticThreadField,
  mkoInstanceField,
  mkoResClause,
  mkoEventConstructor,
  mkoEventDestructor,
  mkoConstructor,
  mkoDestructor,
  mkoEventhandler,
  mkoClassMethod,
  mkoProcedure,
  mkoOperator,
  mkoAccessMethod,
  mkoMsgHandler,
  mkoClassProperty,
  mkoProperty,
  mkoEvent,
};

// What a rearrangement rewrites: the declarations, the implementations, and whether the
// declarations are generated anew from the code model instead of copied. reUserOrder: the
// declarations come in an order the user chose by hand (the rearrange dialog), which the
// fields of a record or object follow too; without it their fields keep their order.
enum TRearrangeOption : uint8_t { reInterface, reImplementation, reReformatIntf, reUserOrder };
using TRearrangeOptions = TSet<TRearrangeOption, 8>;
// A sort procedure of a rearrangement: may reorder and filter the declarations Intf and the
// implementations Impl in place and sets what is rewritten; False cancels.
using TRearrangeSortProc = std::function<bool(TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options)>;

// One display row.
struct TCacheItem {
  // The member shown (not owned).
  TCodeItem* Item = nullptr;
  TMemberKindOrder KindOrder = mkoProcedure;
  // Image indexes (Kyx.ImagesConst); -1: none.
  int KindImage = -1;
  // 128 + the visibility's ordinal.
  int VisIndex = -1;
  // An extra marker: binding, access, static.
  int InfoIndex = -1;
  // The list description.
  QString Text;
  QString Name;
  // Depth of a nested routine.
  int NestingLevel = 0;
  // A nested routine, or an access member shown under its property.
  bool Nested = false;
  bool IsFavorite = false;
};

// fkInstance, fkStatic, fkConst and fkStaticThread have their orders; any other field kind is
// a broken invariant (logged) and counts as mkoInstanceField.
TMemberKindOrder FieldKindOrder(const TFieldItem* F);
// Constructor, destructor, operator; otherwise class method or procedure.
TMemberKindOrder MethodKindOrder(const TMethodItem* M);
// The kind order of an item under the detail options of a sort. A kind without an order is a
// broken invariant (logged) and counts as mkoInstanceField.
TMemberKindOrder MemberKindOrder(const TCodeItem* Item, TDetailsSortOptions Options);

// The member comparison with its parameters. Compare never raises: a broken invariant is
// logged and the comparison goes on with its fallback.
class TMemberSortComparer {
public:
  TMemberSortComparer(TMemberOrder ASortMode, TDetailsSortOptions AOptions, bool ADefVisOverride)
      : SortMode(ASortMode), Options(AOptions), DefVisOverride(ADefVisOverride) {}

  int Compare(const TCodeItem* Item1, const TCodeItem* Item2) const;
  // Compare with the items' kind orders (MemberKindOrder under Options) found already.
  int CompareKinds(const TCodeItem* Item1, TMemberKindOrder Kind1, const TCodeItem* Item2, TMemberKindOrder Kind2) const;
  int operator()(void* Item1, void* Item2) const {
    return Compare(static_cast<const TCodeItem*>(Item1), static_cast<const TCodeItem*>(Item2));
  }

  TMemberOrder SortMode;
  TDetailsSortOptions Options;
  // Members of the default (unnamed first) section of a class stay first and grouped.
  bool DefVisOverride;
};

// Sorts a list of code items with the member comparison.
void SortMemberList(TList& List, TMemberOrder Mode, TDetailsSortOptions Options, bool DefVisOverride);
// Whether SortMemberList would leave the list as it is.
bool MemberListInOrder(const TList& List, TMemberOrder Mode, TDetailsSortOptions Options, bool DefVisOverride);
// Every routine of the list that has a declaration gets the visibility of its declaration.
void AssignDeclarationVisibilities(TList& List);
// Two access methods: the same item 0; implementations stand for their declarations; of
// different properties by the properties' names; of the same property the reader first.
int CompareAccessMethods(const TProcItem* M1, const TProcItem* M2);
// Two rows of access members of one property: by kind order (the state field first), then
// the property's write member last, then by name without regard to case.
int CacheAccessMemberSort(const TCacheItem* Row1, const TCacheItem* Row2);

// The default sorting scheme of the rearrange commands: sorts the declarations Intf and the
// implementations Impl of a class or module after the sorting options and tells in Options
// which of the two it sorted; False when it sorted neither.
bool KyxDefaultSortProc(TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options);

// Fills a row from a code item; every language uses the Pascal rules.
void FillCacheItem(TCacheItem& Item, TCodeItem* X, TSourceLanguageKind Language);
void FillPascalCacheItem(TCacheItem& Item, TCodeItem* X);

// The sorted display rows of a class's members: an owning collection of TCacheItem records,
// sortable, not sorted at creation, duplicates accepted.
class TDisplayCache : public TKyxCollection {
public:
  TDisplayCache();
  ~TDisplayCache() override;
  const char* ClassName() const override { return "TDisplayCache"; }

  // The display order of two rows (TCacheItem pointers).
  int Compare(void* Key1, void* Key2) const override;
  void FreeItem(void* Item) override;
  // Nothing for fewer than two rows. Applies the detail options to the kind orders, parks the
  // access members of listed properties, sorts and puts the parked rows under their
  // properties.
  void Sort() override;

  // A new row filled from a code item, appended (in a sorted cache: in its place).
  TCacheItem* AddItem(TCodeItem* Item);
  TCacheItem* InsertItem(int Index, TCodeItem* Item);
  // The position of the row of a code item (linear search); False for nil.
  bool FindItem(const TCodeItem* Item, int& Index) const;
  // The first row whose Name equals Name under the identifier comparison of the language of
  // the first row's item; False for an empty name or an empty cache.
  bool FindItemOnName(const QString& Name, int& Index) const;
  TCacheItem* Rows(int Index) const { return static_cast<TCacheItem*>(Get(Index)); }
  TCodeItem* CodeItems(int Index) const { return Rows(Index)->Item; }

  bool FavoritesToTop() const { return FFavoritesToTop; }
  void SetFavoritesToTop(bool Value) { FFavoritesToTop = Value; }
  TSourceLanguageKind Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguageKind Value) { FLanguage = Value; }
  bool ReversedVisibility() const { return FReversedVisibility; }
  void SetReversedVisibility(bool Value) { FReversedVisibility = Value; }
  TMemberOrder SortMode() const { return FSortMode; }
  // A change re-sorts a sorted cache (sorting switched off and on).
  void SetSortMode(TMemberOrder Value);
  TDetailsSortOptions SortOptions() const { return FSortOptions; }
  void SetSortOptions(TDetailsSortOptions Value) { FSortOptions = Value; }

private:
  // Moves the rows of access members whose property has a row of its own to the parked list.
  void RemoveAccessMembers();
  // Puts the parked rows directly after their property rows.
  void InsertAccessMembers();
  // Puts a row that is in no list at Index, also in a sorted cache.
  void PlaceRow(int Index, TCacheItem* Row);
  // Brings the rows into Order by exchanges (Order holds every row once).
  void ArrangeRows(const std::vector<TCacheItem*>& Order);

  // Access-member rows taken out during a sort; not owned while parked.
  TList FAccessMembers;
  bool FFavoritesToTop = true;
  TSourceLanguageKind FLanguage = lanPascal;
  bool FReversedVisibility = false;
  TMemberOrder FSortMode = moCode;
  TDetailsSortOptions FSortOptions;
};

// The check that reports classes not in the order of the sorting scheme.
class TSortingHintsExtractor : public TObject {
public:
  // Hints: receives the hints (not owned). Designer may be nil.
  TSortingHintsExtractor(TModuleItem* AModule, TDesignerInterface* ADesigner, TMessagesItem* AHints)
      : FDesigner(ADesigner), FHints(AHints), FModule(AModule) {}

  // Appends the hints of the module's classes; nothing here.
  virtual void Refresh(bool Force);

  // Runs the Pascal check without Force, appending to Hints (the explorer's contents).
  static void AppendSortingHints(TModuleItem* Module, TDesignerInterface* Designer, TMessagesItem* Hints);
  // Runs the Pascal check with Force and shows the hints, or "All classes in module are
  // according to sorting scheme", as information.
  static void ShowSortedStatus(TModuleItem* Module, TDesignerInterface* Designer);

protected:
  TDesignerInterface* FDesigner;
  TMessagesItem* FHints;
  TModuleItem* FModule;
};

class TPascalSortingHintsExtractor : public TSortingHintsExtractor {
public:
  using TSortingHintsExtractor::TSortingHintsExtractor;

  // Adds "<class> is not sorted" (information, category "Unsorted classes") for each class of
  // the module whose interface or implementation is not in the order of the sorting scheme.
  // Without Force nothing happens unless the options show sorting hints.
  void Refresh(bool Force) override;

private:
  bool IsInterfaceSorted(TClassItem* C, const TPascalSortingOptions& Options) const;
  bool IsImplementationSorted(TClassItem* C, const TPascalSortingOptions& Options) const;
};

// The first position where A and B hold different items gives A's item there; nil when
// they agree. Lists of different length are a broken invariant (logged) and are compared over
// the shorter length.
TCodeItem* FirstDifferentItem(const TList& A, const TList& B);

}  // namespace kyx
