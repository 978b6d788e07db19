/*
 * Fills a display cache with rows for the children of a code item, as a members filter asks.
 * RebuildDetails picks one of several paths: parser messages, search results over a whole module,
 * the two lists for rearranging code, or the ordinary member list. The member list is filtered,
 * sorted and then regrouped; the regrouping must follow the sort, which would scatter the groups
 * again. The cache owns its rows, so steps that reorder them detach them all and add the same
 * pointers back.
 */
#include "IDEExplorer/Explorer/MembersViewBuilders.h"

#include "Common/Kyx.ImagesConst.h"
#include "Editing/Kyx.Explorer.Filter.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Explorer/ClassTreeBuilders.h"
#include "IDEExplorer/Explorer/DesignerFilters.h"
#include "OptionsModel/JarnexOpts.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace kyx {

namespace {

constexpr TCodeItems TypeMemberKinds{ckDelegate, ckFunctionPointer, ckMethodReference, ckEnum};
constexpr TCodeItems RoutineKinds{ckMethod, ckProcedure};

// The line of a routine's implementation; its own line without one or for another item.
int ImplementationLine(const TCodeItem* Item) {
  if (const auto* proc = dynamic_cast<const TProcItem*>(Item); proc && proc->Impl()) return proc->Impl()->LineNr();
  return Item ? Item->LineNr() : -1;
}

// Only plain procedures, functions and methods qualify; any other method kind is never taken for
// the dispatcher of an event.
bool IsDispatchMethodKind(const TCodeItem* Item) {
  const auto* method = dynamic_cast<const TMethodItem*>(Item);
  if (!method) return false;
  const TMethodKind kind = method->MethodKind();
  return kind == mkProcedure || kind == mkFunction || kind == mkMethod;
}

// The routine whose local routines follow the row of Item: a routine's implementation when it
// has one; a method without implementation has none.
TCodeItem* LocalProcHost(TCodeItem* Item) {
  auto* proc = dynamic_cast<TProcItem*>(Item);
  if (!proc) return nullptr;
  // Local routines hang below the implementation. Without an Impl() the item itself is the host,
  // unless it is a method that has no Decl() either, which is a bare declaration.
  if (proc->Impl()) return proc->Impl();
  if (Item->Kind() == ckMethod && !proc->Decl()) return nullptr;
  return proc;
}

}  // namespace

// Such an item is the implementation side of a routine whose declaration is an item of its own;
// listing both would show the routine twice.
bool IsImplementationTwin(const TCodeItem* Item) {
  return Item && Item->IsProcDataItem() && Item->LinkedDeclaration() != nullptr;
}

// Without case sensitivity only Name is converted here: SearchText must already be in upper case.
// "GetItem" matches "ITEM" with SubStrings set, but not as a prefix, and "item" would match
// neither way. An empty SearchText matches every name.
bool IsSearchBarMatch(const QString& Name, const QString& SearchText, const TSearchBarMatchOptions& Options) {
  const QString name = Options.CaseSensitive ? Name : Name.toUpper();
  return Options.SubStrings ? name.contains(SearchText) : name.startsWith(SearchText);
}

// Orders rows by where the routine bodies stand in the source, not by their declarations. A row
// without an item counts as line -1 and comes first.
int RearrangeProcImplSort(void* Item1, void* Item2) {
  const int line1 = ImplementationLine(static_cast<TCacheItem*>(Item1)->Item);
  const int line2 = ImplementationLine(static_cast<TCacheItem*>(Item2)->Item);
  return line1 < line2 ? -1 : line1 > line2 ? 1 : 0;
}

QStringList EventDispatchPrefixes() {
  const TPreferences* preferences = Preferences(lanPascal);
  const QString preference = preferences ? preferences->EventDispatchPrefix() : QString();
  // The order is the order of preference in FindDispatchMethod, and no prefix occurs twice. A
  // preference of "Do" gives "Do" and the empty prefix; "Fire" gives "Fire", the empty prefix and
  // "Do"; an empty preference gives the empty prefix and "Do".
  QStringList prefixes{preference};
  if (!preference.isEmpty()) prefixes << QString();
  if (preference != QLatin1String("Do")) prefixes << QStringLiteral("Do");
  return prefixes;
}

// --- the builder -----------------------------------------------------------------------------

TMembersViewBuilder::TMembersViewBuilder(TCodeItem* AParentItem, TDisplayCache* ADetails,
                                         TMembersFilter* AMembersFilter, const TSearchBarMatchOptions& ASearchOptions)
    : FDetails(ADetails), FMembersFilter(AMembersFilter), FParentItem(AParentItem), FSearchOptions(ASearchOptions) {}

TMembersViewBuilder::~TMembersViewBuilder() = default;

void TMembersViewBuilder::Execute(TCodeItem* ParentItem, TDisplayCache* Details, TMembersFilter* MembersFilter,
                                  const TSearchBarMatchOptions& SearchOptions) {
  TMembersViewBuilder builder(ParentItem, Details, MembersFilter, SearchOptions);
  builder.RebuildDetails();
}

bool TMembersViewBuilder::IsSearchBarMatch(const QString& Name) const {
  return kyx::IsSearchBarMatch(Name, FSearchMatchText, FSearchOptions);
}

// Makes a row without adding it to the cache, so that the caller decides on its place and owns it
// until then.
std::unique_ptr<TCacheItem> TMembersViewBuilder::NewRow(TCodeItem* Item) const {
  auto row = std::make_unique<TCacheItem>();
  FillCacheItem(*row, Item, FDetails->Language());
  return row;
}

// The message and search paths are decided before the parent is checked, since the search works
// from the filter's module and needs no parent. Nothing here empties FDetails; the rows are added
// to what it holds.
void TMembersViewBuilder::RebuildDetails() {
  if (!FDetails || !FMembersFilter) return;
  switch (FMembersFilter->CurContent()) {
    case ckError:
      InsertMessages();
      return;
    case ckCustom:
      if (FMembersFilter->CurCustomKind() == xckSearchResults) InsertSearchMatches();
      return;
    default:
      break;
  }
  if (!FParentItem) return;
  // Twice the number of children leaves room for rows beyond them, such as local routines: 300
  // children reserve 600, and 100 still get the minimum of 256.
  FDetails->SetCapacity(std::max(256, 2 * FParentItem->ChildCount()));
  switch (FMembersFilter->RearrangeMode()) {
    case xrmInterface:
      InsertRearrangeInterface();
      break;
    case xrmImplementation:
      InsertRearrangeImplementation();
      break;
    default:
      InsertMembers();
      break;
  }
}

void TMembersViewBuilder::InsertMessages() {
  const auto* messages = dynamic_cast<const TMessagesItem*>(FParentItem);
  if (!messages) return;
  for (int i = 0; i < messages->MsgCount(); ++i) {
    const TMessageDetails* message = messages->Messages(i);
    // A message row has no code item behind it. Its text also serves as its name, and InfoIndex
    // carries the line number of the message.
    auto row = std::make_unique<TCacheItem>();
    row->KindImage = MessageTypeImage(message->MessageType());
    row->VisIndex = row->KindImage;
    row->Text = message->Message();
    row->Name = message->Message();
    row->InfoIndex = message->LineNumber();
    FDetails->Add(row.release());
  }
}

void TMembersViewBuilder::InsertRearrangeInterface() {
  const TCodeItems unmovable = FMembersFilter->UnmovableItems();
  for (int i = 0; i < FParentItem->ChildCount(); ++i) {
    TCodeItem* child = FParentItem->Children(i);
    if (unmovable.Contains(child->Kind()) || IsImplementationTwin(child)) continue;
    FDetails->AddItem(child);
  }
}

void TMembersViewBuilder::InsertRearrangeImplementation() {
  for (int i = 0; i < FParentItem->ChildCount(); ++i) {
    TCodeItem* child = FParentItem->Children(i);
    const auto* proc = dynamic_cast<const TProcItem*>(child);
    if (!proc) continue;
    if (child->Kind() == ckProcedure) {
      // A procedure with a separate declaration is left out here. Of the others, a public one also
      // needs an implementation, because a mere declaration has no body to move.
      if (!proc->Decl() && (!proc->IsPublic() || proc->Impl())) FDetails->AddItem(child);
    } else if (child->Kind() == ckMethod && proc->Impl()) {
      FDetails->AddItem(child);
    }
  }
  // The children were visited in the order they have under the parent, which need not be the order
  // of their bodies.
  FDetails->CustomSort(RearrangeProcImplSort);
}

TCodeItems TMembersViewBuilder::GetMemberFilter() const {
  const TCodeItem* module = FMembersFilter->Module();
  // An include file's declarations belong to the module.
  const bool moduleContent = FParentItem && (FParentItem == module || dynamic_cast<const TIncludeFileItem*>(FParentItem));
  // For a module or include file the class member filter is ignored and routines are the base; the
  // switches below add to either base. A module with only ShowTypes on thus lists procedures,
  // delegates, function pointers, method references and enums.
  TCodeItems result = moduleContent ? TCodeItems{ckProcedure} : FMembersFilter->ClassMemFilter();
  if (FMembersFilter->ShowTypes()) result += TypeMemberKinds;
  if (FMembersFilter->ShowUnhandledTypes()) result.Include(ckUnhandledType);
  if (FMembersFilter->ShowContainers()) result += TCodeItems{ckModule, ckNameSpace, ckEnum} + ClassKinds;
  return result;
}

void TMembersViewBuilder::InsertMembers() {
  const bool hideRegions = FMembersFilter->HideRegions();
  FShowAccessors = FMembersFilter->ShowAccessors();
  FVisibilityFilter = FMembersFilter->Visiblities();
  FClassMemFilter = GetMemberFilter();
  const bool designerClass = FMembersFilter->IsDesignerClass();
  std::unique_ptr<TDesignerFilter> designerFilter = TDesignerFilter::CreateFilter(FParentItem, FDetails, FMembersFilter);
  // The designer filter may change both sets, so this has to happen before the loop tests children
  // against them.
  if (designerClass) designerFilter->AdjustMemberFilter(FClassMemFilter, FVisibilityFilter);
  auto* parentClass = dynamic_cast<TClassItem*>(FParentItem);
  if (parentClass) parentClass->AnalyzePropLinks();
  const QString searchText = FMembersFilter->MemberSearchText();
  // Converted once for the whole loop, in the form that IsSearchBarMatch expects.
  FSearchMatchText = FSearchOptions.CaseSensitive ? searchText : searchText.toUpper();

  const bool exclusiveAccess = JarnexOptions()->ExclusiveAccessFilter();
  const TModuleItem* module = FParentItem->GetParentModule();
  for (int i = 0; i < FParentItem->ChildCount(); ++i) {
    TCodeItem* child = FParentItem->Children(i);
    if (!FSearchMatchText.isEmpty() && !IsSearchBarMatch(child->Name())) continue;
    const TCodeItemKind kind = child->Kind();
    const auto* member = dynamic_cast<const TMemberItem*>(child);
    // Accessors are the fields and methods that report themselves as access members. With the
    // exclusive option and ShowAccessors on, they are listed even if their kind is filtered out:
    // with ckField off, an accessor field appears and an ordinary one does not. With ShowAccessors
    // off they are dropped although their kind is wanted.
    const bool accessor = (kind == ckField || kind == ckMethod) && member && member->IsAccessMember();
    if (!FClassMemFilter.Contains(kind) && !(accessor && exclusiveAccess && FShowAccessors)) continue;
    if (!FVisibilityFilter.Contains(child->Visibility()) || IsImplementationTwin(child)) continue;
    if (hideRegions && module && module->IsInRegion(child)) continue;
    if (accessor && !FShowAccessors) continue;
    FDetails->AddItem(child);
  }

  // Runs while the rows are still in source order, and before sorting, so that whatever it changes
  // is sorted with the rest.
  if (designerClass) designerFilter->ApplyFilter(parentClass);

  const TJarnexOptions* options = JarnexOptions();
  FDetails->SetSortOptions(options->DetailsSortOptions());
  FDetails->SetFavoritesToTop(options->FavoritesToTop());
  FDetails->SetReversedVisibility(FMembersFilter->CurContent() == ckModule);
  FDetails->SetSortMode(options->DetailsSortMode());
  // In moCode the rows keep source order, and dispatch methods are then not moved to their events
  // either.
  const bool sorted = options->DetailsSortMode() != moCode;
  if (sorted) FDetails->Sort();

  if (sorted && options->DetailsSortOptions().Contains(dsoGroupDispatchMethods) && FClassMemFilter.Contains(ckEvent) &&
      FClassMemFilter.Contains(ckMethod))
    GroupDispatchMethods();
  // Comes after sorting and grouping, because local routines must stay directly below their host's
  // row. The set product is empty when neither methods nor procedures are listed, and then no row
  // could be a host.
  if (FMembersFilter->ShowLocalProcs() && !(FClassMemFilter * RoutineKinds).IsEmpty()) InsertLocalProcs();
  AppendTrailingRows();
}

TCodeItem* TMembersViewBuilder::FindDispatchMethod(TCodeItem* Event) {
  const auto* property = dynamic_cast<const TPropertyItem*>(Event);
  // An overriding event is left without a dispatch method.
  if (!property || property->Directive(prOverride) || !Event->Parent()) return nullptr;
  if (!FDispatchPrefixes) FDispatchPrefixes = std::make_unique<QStringList>(EventDispatchPrefixes());
  // The name map is built once per parent and reused for its other events, which saves a scan of
  // all children for each event.
  TCodeItem* parent = Event->Parent();
  // The first dispatch-kind method of each name among the parent's children, by name key.
  if (FDispatchMethodsOf != parent) {
    FDispatchMethods.clear();
    const TSourceLanguage* language = parent->Language();
    for (int i = 0; i < parent->ChildCount(); ++i) {
      TCodeItem* child = parent->Children(i);
      if (child->Kind() == ckMethod && IsDispatchMethodKind(child))
        FDispatchMethods.emplace(LanguageNameKey(language, child->Name()), child);
    }
    FDispatchMethodsOf = parent;
  }
  // OnClick is looked up as "Click" behind each prefix in turn: with "Do" and the empty prefix,
  // DoClick wins over Click. A name without "On" is used whole.
  QString base = Event->Name();
  if (base.startsWith(QLatin1String("On"))) base.remove(0, 2);
  const TSourceLanguage* language = parent->Language();
  for (const QString& prefix : *FDispatchPrefixes)
    if (const auto found = FDispatchMethods.find(LanguageNameKey(language, prefix + base)); found != FDispatchMethods.end())
      return found->second;
  return nullptr;
}

void TMembersViewBuilder::GroupDispatchMethods() {
  // Each event row gets the row of its dispatch method right after it; a method claimed by
  // two events follows the later one. Built as a new row order instead of moves.
  std::unordered_map<const TCodeItem*, TCacheItem*> rowOf;
  for (int i = 0; i < FDetails->Count(); ++i)
    if (TCacheItem* row = FDetails->Rows(i); row->Item) rowOf.emplace(row->Item, row);
  std::unordered_map<const TCacheItem*, TCacheItem*> dispatchOf;  // event row -> method row
  std::unordered_map<const TCacheItem*, const TCacheItem*> claimedBy;  // method row -> event row
  for (int i = 0; i < FDetails->Count(); ++i) {
    TCacheItem* row = FDetails->Rows(i);
    TCodeItem* event = row->Item;
    // Only events declared directly in the shown parent are grouped. A method that has no row,
    // perhaps because it was filtered out, is not brought in by its event.
    if (!event || event->Kind() != ckEvent || event->Parent() != FParentItem) continue;
    TCodeItem* method = FindDispatchMethod(event);
    const auto methodRow = method ? rowOf.find(method) : rowOf.end();
    if (methodRow == rowOf.end() || methodRow->second == row) continue;
    dispatchOf[row] = methodRow->second;
    // A later event overwrites the claim, while the earlier event keeps its entry in dispatchOf.
    // If events A and B both claim M, the claim ends up with B.
    claimedBy[methodRow->second] = row;
  }
  if (dispatchOf.empty()) return;
  std::vector<TCacheItem*> rows;
  rows.reserve(static_cast<size_t>(FDetails->Count()));
  for (int i = 0; i < FDetails->Count(); ++i) {
    TCacheItem* row = FDetails->Rows(i);
    // A claimed method is skipped at its old place and added after its event. The check against
    // claimedBy lets just one event do so: A, M, B becomes A, B, M, with each row present exactly
    // once.
    if (claimedBy.count(row) == 0) rows.push_back(row);
    const auto dispatch = dispatchOf.find(row);
    if (dispatch != dispatchOf.end() && claimedBy[dispatch->second] == row) {
      dispatch->second->Nested = true;
      rows.push_back(dispatch->second);
    }
  }
  // Has to detach the rows without freeing them, since the same pointers are added back below.
  FDetails->RemoveAll();
  for (TCacheItem* row : rows) FDetails->Add(row);
}

void TMembersViewBuilder::InsertLocalProcs() {
  std::vector<void*> rows;
  rows.reserve(static_cast<size_t>(FDetails->Count()));
  // Owns the new rows until the cache has taken them, so they are freed if something throws before
  // that.
  std::vector<std::unique_ptr<TCacheItem>> made;
  // Works depth first: a routine A with the locals B and D, where B contains C, gives the rows A,
  // B, C, D.
  std::function<void(TCodeItem*)> appendLocals = [&](TCodeItem* Routine) {
    for (int i = 0; i < Routine->ChildCount(); ++i) {
      TCodeItem* local = Routine->Children(i);
      if (local->Kind() != ckProcedure) continue;
      made.push_back(NewRow(local));
      rows.push_back(made.back().get());
      appendLocals(local);
    }
  };
  bool any = false;
  for (int i = 0; i < FDetails->Count(); ++i) {
    TCacheItem* row = FDetails->Rows(i);
    rows.push_back(row);
    const size_t before = rows.size();
    if (row->Item && RoutineKinds.Contains(row->Item->Kind()))
      if (TCodeItem* host = LocalProcHost(row->Item)) appendLocals(host);
    any = any || rows.size() != before;
  }
  // Nothing was made in this case, so the cache can stay untouched.
  if (!any) return;
  FDetails->RemoveAll();
  for (void* row : rows) FDetails->Add(row);
  // Ownership is given up only once all rows are in the cache, which frees them from then on.
  for (auto& row : made) row.release();
}

// Added after all sorting, so these rows stay at the end in source order. The member, visibility
// and search filters do not apply to them.
void TMembersViewBuilder::AppendTrailingRows() {
  TCodeItems kinds;
  if (FParentItem->Kind() == ckModule)
    kinds = TCodeItems{ckModuleSection, ckUses};
  else if (FParentItem->Kind() == ckRecord)
    kinds = TCodeItems{ckVariantSection};
  if (kinds.IsEmpty()) return;
  for (int i = 0; i < FParentItem->ChildCount(); ++i) {
    TCodeItem* child = FParentItem->Children(i);
    if (kinds.Contains(child->Kind())) FDetails->Add(NewRow(child).release());
  }
}

void TMembersViewBuilder::InsertSearchMatches() {
  TModuleItem* module = FMembersFilter->Module();
  if (!module) return;
  const QString searchText = FMembersFilter->MemberSearchText();
  FSearchMatchText = FSearchOptions.CaseSensitive ? searchText : searchText.toUpper();
  TCodeItemList candidates;
  module->GetFilteredTypes(candidates, ClassKinds);
  // The module itself goes last, so the hits among its own routines follow those in its types.
  if (module->Language() && module->Language()->IsPascal()) candidates.push_back(module);

  TCodeItems kinds = FMembersFilter->ClassMemFilter();
  // Routines at module level are of kind ckProcedure, not ckMethod, so a wish for methods has to
  // include them.
  if (kinds.Contains(ckMethod)) kinds.Include(ckProcedure);
  if (FMembersFilter->ShowTypes()) kinds += TypeMemberKinds;
  if (FMembersFilter->ShowUnhandledTypes()) kinds.Include(ckUnhandledType);
  const TVisibilities visibilities = FMembersFilter->Visiblities();
  const bool showContainers = FMembersFilter->ShowContainers();

  for (TCodeItem* candidate : candidates) {
    TCodeItemList children;
    for (int i = 0; i < candidate->ChildCount(); ++i)
      if (kinds.Contains(candidate->Children(i)->Kind())) children.push_back(candidate->Children(i));
    // The sort is stable, so overloads, which compare equal by name, keep their source order.
    std::stable_sort(children.begin(), children.end(),
                     [](const TCodeItem* A, const TCodeItem* B) { return A->CompareName(B) < 0; });
    bool headerAdded = false;
    // With containers shown, one that matches by its own name gets its row even if no child
    // matches. Otherwise its row is added just before the first matching child. A search for
    // "item" thus lists TList only if a child such as AddItem matches, and headerAdded keeps it to
    // one row.
    if (showContainers && (FSearchMatchText.isEmpty() || IsSearchBarMatch(candidate->Name()))) {
      FDetails->AddItem(candidate);
      headerAdded = true;
    }
    for (TCodeItem* child : children) {
      if (!visibilities.Contains(child->Visibility())) continue;
      if (!FSearchMatchText.isEmpty() && !IsSearchBarMatch(child->Name())) continue;
      if (IsImplementationTwin(child)) continue;
      if (!headerAdded) {
        FDetails->AddItem(candidate);
        headerAdded = true;
      }
      TCacheItem* row = FDetails->AddItem(child);
      row->Nested = true;
      if (child->Kind() == ckProcedure) row->KindImage = KYXIMG_PROCEDURE;
    }
  }
}

}  // namespace kyx
