/*
 * Manages what a parsed module holds beyond its plain item tree: nested source regions, an index
 * of its types, documentation blocks and design information, plus the lookup of items and regions
 * by position. The type index follows the tree through the SubtreeInserted and SubtreeRemoving
 * hooks, which keep an ordered list and a hash set in step. Line edits are passed on to section
 * lines, regions and design information, while the links between items and regions are set by
 * RefreshRegionInfo once both have their lines. TItemPositionIndex stands apart: it is built from
 * a finished tree and answers position queries from sorted copies of the items' line ranges.
 */
#include "Engine/ModuleItems.h"

#include "Engine/ParseMessages.h"
#include "Engine/TextPool.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"

#include <algorithm>
#include <limits>

namespace kyx {

namespace {

// Line arithmetic of source positions: moved without checks, wrapping instead of overflowing.
int32_t MovedLine(int32_t Value, int32_t NrLines, bool Down) {
  // Unsigned arithmetic wraps by definition, where signed overflow would be undefined behaviour.
  const uint32_t v = static_cast<uint32_t>(Value);
  const uint32_t n = static_cast<uint32_t>(NrLines);
  return static_cast<int32_t>(Down ? v - n : v + n);
}

// The list stores untyped pointers. Both directions go through TObject, because a cast back from
// void* is valid only to the type that was put in.
void* AsCollectionItem(TDocItem* Item) { return static_cast<TObject*>(Item); }
TDocItem* AsDocItem(void* Item) { return static_cast<TDocItem*>(static_cast<TObject*>(Item)); }

}  // namespace

QString TCodeSectionKindHelper::GetAsString(TCodeSectionKind Value) {
  return CodeSectionKindTypeInfo().NameOf(Value);
}

// --- TSourceRegion --------------------------------------------------------------------------

TSourceRegion::~TSourceRegion() {
  // Nothing may point at a region that is going away, not even while its children go.
  ReleaseLinks();
  Clear();
}

// The parent owns the new region; the returned pointer is borrowed.
TSourceRegion* TSourceRegion::Create(TSourceRegion* AParent) {
  KYX_ASSERT(AParent != nullptr, "A new region needs its parent; a region without parent is owned by its maker");
  return AParent->InsertChild(std::make_unique<TSourceRegion>());
}

// The walk up the parents rules out a cycle, in which regions would own each other and never be
// freed. If push_back throws, Child still belongs to the caller, and its parent is not yet set.
TSourceRegion* TSourceRegion::InsertChild(std::unique_ptr<TSourceRegion>&& Child) {
  KYX_ASSERT(Child != nullptr, "InsertChild of no region");
  KYX_ASSERT(Child->FParent == nullptr, "A region is inserted only while it has no parent");
  for (const TSourceRegion* a = this; a; a = a->FParent)
    KYX_ASSERT(a != Child.get(), "A region cannot become a child of itself or of a region below it");
  TSourceRegion* child = Child.get();
  // The list is made with the first child, so a region without children carries only a null
  // pointer.
  if (!FChildren) FChildren = std::make_unique<std::vector<std::unique_ptr<TSourceRegion>>>();
  FChildren->push_back(std::move(Child));
  child->FParent = this;
  return child;
}

// Hands ownership back to the caller; dropping the result destroys the region and everything below
// it. The list itself is released with its last child.
std::unique_ptr<TSourceRegion> TSourceRegion::RemoveChild(TSourceRegion* Child) {
  KYX_ASSERT(Child != nullptr && Child->FParent == this && FChildren, "RemoveChild of a region that is no child");
  std::unique_ptr<TSourceRegion> owned = ExtractOwned(*FChildren, Child);
  KYX_ASSERT(owned != nullptr, "A region is missing from its parent's list");
  Child->FParent = nullptr;
  if (FChildren->empty()) FChildren.reset();
  return owned;
}

// Goes from the last child to the first, so no remaining entry has to move up.
void TSourceRegion::Clear() {
  while (Count() > 0) RemoveChild(Children(Count() - 1)).reset();
}

// The tree of regions stays as it is; only the references to items are cut, here and in all
// regions below.
void TSourceRegion::DetachLinks() {
  ReleaseLinks();
  FStartEntity.Clear();
  FEndEntity.Clear();
  for (int i = 0; i < Count(); ++i) Children(i)->DetachLinks();
}

TSourceRegion* TSourceRegion::Children(int Index) const {
  if (Index < 0 || Index >= Count()) TList::IndexError(Index);
  return (*FChildren)[static_cast<size_t>(Index)].get();
}

// Start and end are tested separately, so a region around the position changes its length. With 3
// lines inserted at 15, a region 10..20 becomes 10..23; inserted at 5, it becomes 13..23. Children
// are visited even when this region does not move.
void TSourceRegion::ShiftLines(int Position, int NrLines, bool Down) {
  if (FLineNr >= Position) FLineNr = MovedLine(FLineNr, NrLines, Down);
  if (FEndLine >= Position) FEndLine = MovedLine(FEndLine, NrLines, Down);
  for (int i = 0; i < Count(); ++i) Children(i)->ShiftLines(Position, NrLines, Down);
}

void TSourceRegion::CodeLinesInserted(int InsPos, int NrLines) { ShiftLines(InsPos, NrLines, false); }

void TSourceRegion::CodeLinesDeleted(int StartPos, int NrLines) { ShiftLines(StartPos, NrLines, true); }

// --- TModuleItem: construction --------------------------------------------------------------

TModuleItem::TModuleItem()
    : FAnonymousMethods(std::make_unique<TIntList>()), FRegions(std::make_unique<TSourceRegion>()) {
  SetKind(ckModule);
  SetLineNr(0);
  // The list frees the blocks, which is why AddDocItem gives up its own pointer.
  FDocs.SetOwnesItems(true);
  FDocs.SetDuplicates(dupAccept);
  ResetRegions();
}

// Virtual calls from the base destructor no longer reach this class, so SubtreeRemoving cannot
// take the children's types out of the index. It has to be emptied here.
TModuleItem::~TModuleItem() {
  ReleaseLinks();
  // The children go with the base class, after everything of the module; the index is emptied
  // first, so nothing can read an entry of an item that is going.
  FTypes.clear();
  FTypeSet.Clear();
  FAnonymousMethods.reset();
  FMetaData.reset();
  FDocs.Clear();
  FDesignInfo.reset();
  FRegions.reset();
}

// Resets the module's own fields and the root region's span, but leaves children, file name,
// documentation blocks and design information to other calls. The value -1 marks a line that does
// not exist, as for the interface and implementation lines.
void TModuleItem::RestoreDefaults() {
  SetBadFormat(false);
  ClearDocumentation();
  SetAttributes(QString());
  SetDeprecatedInfo(QString());
  SetName(QString());
  SetOneLiner(QString());
  SetEndLineValue(0);
  SetEndPos(0);
  SetHeaderEndLineValue(0);
  SetHeaderEndPos(0);
  SetHintDirectives(THintDirectives());
  SetItemStartPos(0);
  SetIndention(0);
  SetLineNr(0);
  SetPrologLine(-1);
  SetVisibility(scPublic);
  FModuleType = mtNone;
  FImplLineNr = -1;
  FIntfLineNr = -1;
  FRegions->SetLineNr(0);
  FRegions->SetEndLine(0);
  FRegions->SetName(QString());
}

void TModuleItem::Clear() {
  // The children must go first: while they leave, SubtreeRemoving takes their types out of the
  // index, which the asserts below rely on.
  TCodeItem::Clear();
  FFileName.clear();
  FDesignInfo.reset();
  // The root region object stays and only loses its children; ResetRegions then ties it to the
  // module again. The documentation blocks are left alone, as TModuleExplorer::Clear decides about
  // them.
  FRegions->Clear();
  FAnonymousMethods->Clear();
  ResetRegions();
  FMetaData.reset();
  KYX_ASSERT(FTypes.empty(), "The type index of a cleared module is not empty");
  KYX_ASSERT(ChildCount() == 0, "A cleared module still has children");
  FTypes.clear();
  FTypeSet.Clear();
}

void TModuleItem::CodeLinesDeleted(const TCodeItem* RefItem, int StartPos, int NrLines) {
  TCodeItem::CodeLinesDeleted(RefItem, StartPos, NrLines);
  if (FIntfLineNr != -1 && FIntfLineNr >= StartPos) FIntfLineNr = MovedLine(FIntfLineNr, NrLines, true);
  if (FImplLineNr != -1 && FImplLineNr >= StartPos) FImplLineNr = MovedLine(FImplLineNr, NrLines, true);
  FRegions->CodeLinesDeleted(StartPos, NrLines);
  if (FDesignInfo) FDesignInfo->CodeLinesDeleted(StartPos, NrLines);
}

void TModuleItem::CodeLinesInserted(const TCodeItem* RefItem, int InsPos, int NrLines) {
  TCodeItem::CodeLinesInserted(RefItem, InsPos, NrLines);
  if (FIntfLineNr != -1 && FIntfLineNr >= InsPos) FIntfLineNr = MovedLine(FIntfLineNr, NrLines, false);
  if (FImplLineNr != -1 && FImplLineNr >= InsPos) FImplLineNr = MovedLine(FImplLineNr, NrLines, false);
  FRegions->CodeLinesInserted(InsPos, NrLines);
  if (FDesignInfo) FDesignInfo->CodeLinesInserted(InsPos, NrLines);
}

// SetSection also gives the new child its name and its public flag.
TModuleSectionItem* TModuleItem::AddModuleSection(TModuleSectionKind Section) {
  TModuleSectionItem* section = NewChild<TModuleSectionItem>(this);
  section->SetSection(Section);
  return section;
}

// --- documentation blocks and design information -------------------------------------------

TDocItem* TModuleItem::AddDocItem(std::unique_ptr<TDocItem> DocItem) {
  KYX_ASSERT(DocItem != nullptr, "AddDocItem of no documentation block");
  TDocItem* doc = DocItem.get();
  FDocs.Add(AsCollectionItem(doc));
  // Ownership is given up only after Add has returned, so an exception in Add still frees the
  // block.
  DocItem.release();
  return doc;
}

void TModuleItem::ClearDocs() { FDocs.Clear(); }

// Documentation blocks and regions are not children of the item tree, so the base class does not
// reach them.
void TModuleItem::DetachLinks() {
  TCodeItem::DetachLinks();
  for (int i = 0; i < FDocs.Count(); ++i) Docs(i)->DetachLinks();
  if (FRegions) FRegions->DetachLinks();
}

TDocItem* TModuleItem::Docs(int Index) const { return AsDocItem(FDocs.Items(Index)); }

void TModuleItem::SetDesignInfo(std::unique_ptr<TModuleDesignInfo> Value) {
  if (Value && Value.get() == FDesignInfo.get()) {
    // The current object again: it must not get a second owner.
    Value.release();
    return;
  }
  KYX_ASSERT(!Value || Value->Module() == this, "A design info belongs to the module it was made for");
  // A null Value drops the current design information.
  FDesignInfo = std::move(Value);
}

// --- TItemPointerSet ------------------------------------------------------------------------

size_t TItemPointerSet::Home(const TCodeItem* Item) const {
  // Items lie at least 72 bytes apart: the low bits say nothing, the multiplier mixes the rest
  // into the bits the mask keeps.
  const uint64_t bits = uint64_t(reinterpret_cast<quintptr>(Item) >> 4) * 0x9E3779B97F4A7C15ull;
  // The mask works because the number of slots is a power of two, starting at 16 and doubled by
  // Grow. There must be slots already, or size() - 1 would wrap around.
  return size_t(bits >> 32) & (FSlots.size() - 1);
}

// Each entry has to find its place again, because its home depends on the number of slots. The
// entries are distinct, so probing needs to look only for a free slot.
void TItemPointerSet::Grow() {
  std::vector<const TCodeItem*> old(FSlots.empty() ? 16 : FSlots.size() * 2, nullptr);
  old.swap(FSlots);
  for (const TCodeItem* item : old) {
    if (!item) continue;
    size_t i = Home(item);
    while (FSlots[i]) i = (i + 1) & (FSlots.size() - 1);
    FSlots[i] = item;
  }
}

bool TItemPointerSet::Insert(const TCodeItem* Item) {
  // At most three quarters of the slots are filled: 16 slots take 12 entries, and the 13th makes
  // 32. The empty table grows here too. The free slots that remain are what ends each probe for an
  // absent item.
  if ((FCount + 1) * 4 > FSlots.size() * 3) Grow();
  const size_t mask = FSlots.size() - 1;
  size_t i = Home(Item);
  for (; FSlots[i]; i = (i + 1) & mask)
    if (FSlots[i] == Item) return false;
  FSlots[i] = Item;
  ++FCount;
  return true;
}

// Leaves no deletion marks. An emptied slot would cut the probe path of entries behind it, so
// those are moved up until a free slot is met.
bool TItemPointerSet::Erase(const TCodeItem* Item) {
  if (FSlots.empty()) return false;
  const size_t mask = FSlots.size() - 1;
  size_t i = Home(Item);
  while (FSlots[i] != Item) {
    if (!FSlots[i]) return false;
    i = (i + 1) & mask;
  }
  // Moves back the entries behind the gap that may not stay there (their home lies at or
  // before the gap, cyclically), so that every entry stays reachable from its home.
  for (size_t gap = i, j = (i + 1) & mask;; j = (j + 1) & mask) {
    const TCodeItem* item = FSlots[j];
    if (!item) {
      FSlots[gap] = nullptr;
      break;
    }
    const size_t home = Home(item);
    // item may stay at j when its home lies cyclically in (gap, j].
    const bool stays = gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
    // With the gap at 6 and an entry at 7, home 5 moves it into the gap, while home 7 lets it
    // stay. Across the end, with the gap at 15 and an entry at 1, home 0 stays and home 14 moves.
    // The slot left behind becomes the new gap.
    if (!stays) {
      FSlots[gap] = item;
      gap = j;
    }
  }
  --FCount;
  return true;
}

// --- the type index -------------------------------------------------------------------------

bool TModuleItem::IndexesBelow(const TCodeItem* Subtree) const {
  // A nested module indexes its own types, so a subtree that is a module, or lies below one nested
  // in this module, is left out.
  if (Subtree->AsModuleItem()) return false;
  for (const TCodeItem* p = Subtree->Parent(); p && p != this; p = p->Parent())
    if (p->AsModuleItem()) return false;
  return true;
}

void TModuleItem::IndexTypes(TCodeItem* Item) {
  // The set refuses an item it already holds, so a subtree reported twice gives no duplicates in
  // the list. A parent is listed before the types inside it.
  if (Item->AsTypeItem() && FTypeSet.Insert(Item)) FTypes.push_back(Item);
  for (int i = 0; i < Item->ChildCount(); ++i) {
    TCodeItem* child = Item->Children(i);
    if (!child->AsModuleItem()) IndexTypes(child);
  }
}

void TModuleItem::UnindexTypes(TCodeItem* Item) {
  // The set answers first whether the item is indexed at all, which spares the linear search for
  // items that are no types.
  if (FTypeSet.Erase(Item)) {
    // Items mostly leave in the reverse order of their coming (Clear frees the last child
    // first), so the search starts at the end.
    auto it = std::find(FTypes.rbegin(), FTypes.rend(), Item);
    // base() of a reverse iterator points one element behind the one found, hence the step with
    // next before erasing.
    if (it != FTypes.rend()) FTypes.erase(std::next(it).base());
  }
  for (int i = 0; i < Item->ChildCount(); ++i) {
    TCodeItem* child = Item->Children(i);
    if (!child->AsModuleItem()) UnindexTypes(child);
  }
}

void TModuleItem::FitOwnLists() {
  TCodeItem::FitOwnLists();
  FTypes.shrink_to_fit();
}

void TModuleItem::SubtreeInserted(TCodeItem* Subtree) {
  TCodeItem::SubtreeInserted(Subtree);
  if (IndexesBelow(Subtree)) IndexTypes(Subtree);
}

// Has to run while the subtree still hangs in the tree, because IndexesBelow follows its parents
// upwards.
void TModuleItem::SubtreeRemoving(TCodeItem* Subtree) {
  TCodeItem::SubtreeRemoving(Subtree);
  if (IndexesBelow(Subtree)) UnindexTypes(Subtree);
}

// Indexes follow the order in which types entered the index. Removing one shifts those behind it
// down by one, so an index should not be kept across changes of the tree.
TCodeItem* TModuleItem::TypeItems(int Index) const {
  if (Index < 0 || Index >= TypeCount()) TList::IndexError(Index);
  return FTypes[static_cast<size_t>(Index)];
}

TTypeItem* TModuleItem::Types(int Index) const { return TypeItems(Index)->AsTypeItem(); }

// Appends to List without clearing it first.
void TModuleItem::GetFilteredTypes(TCodeItemList& List, TCodeItems Kinds) const {
  for (TCodeItem* item : FTypes)
    if (Kinds.Contains(item->Kind())) List.push_back(item);
}

// The first match in index order wins. TypeIndex is written only on success and keeps its old
// value otherwise.
bool TModuleItem::FindTypeName(const QString& TypeName, TCodeItems Kinds, int& TypeIndex) const {
  for (size_t i = 0; i < FTypes.size(); ++i) {
    const TCodeItem* item = FTypes[i];
    if (Kinds.Contains(item->Kind()) && item->SameName(TypeName)) {
      TypeIndex = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool TModuleItem::FindRefTypeName(const QString& RefTypeName, TCodeItems Kinds, int& TypeIndex) const {
  // The module's language decides when two names count as equal; it is fetched once for the whole
  // search.
  const TSourceLanguage* language = Language();
  for (size_t i = 0; i < FTypes.size(); ++i) {
    const TCodeItem* item = FTypes[i];
    if (Kinds.Contains(item->Kind()) && language->SameText(item->RefTypeName(), RefTypeName)) {
      TypeIndex = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// --- items at positions ---------------------------------------------------------------------

TCodeItem* TModuleItem::LineNrToItem(int LineNr) const {
  // The module itself as the answer means that no item inside it lies there, which callers see as
  // nullptr.
  TCodeItem* item = ItemAtLine(LineNr);
  return item == this ? nullptr : item;
}

TCodeItem* TModuleItem::LineColumnToItem(int LineNr, int Column) const {
  TCodeItem* item = ItemAtLineColumn(LineNr, Column);
  return item == this ? nullptr : item;
}

void TModuleItem::GetContainerAndItem(int LineNr, int Column, TCodeItem*& Item, TCodeItem*& Container) const {
  Item = LineColumnToItem(LineNr, Column);
  // A position outside all items falls to the module, so the container is always worked out from
  // an existing item.
  if (!Item) Item = const_cast<TModuleItem*>(this);
  GetNormalizedContainerAndItem(Item, Container);
}

// --- regions --------------------------------------------------------------------------------

void TModuleItem::FindRegion(const TSourceRegion* Region, int StartLine, int EndLine, TSourceRegion*& Result) const {
  if (StartLine < Region->LineNr() || Region->EndLine() < EndLine) return;
  Result = const_cast<TSourceRegion*>(Region);
  for (int i = 0; i < Region->Count(); ++i) FindRegion(Region->Children(i), StartLine, EndLine, Result);
}

TSourceRegion* TModuleItem::FindContainingRegion(const TCodeItem* Item) const {
  KYX_ASSERT(Item != nullptr, "FindContainingRegion of no item");
  // Starting with the root means that an item outside the root's lines still gets a region.
  TSourceRegion* result = FRegions.get();
  FindRegion(FRegions.get(), Item->StartLine(), Item->EndLine(), result);
  return result;
}

void TModuleItem::FindLineRegion(TSourceRegion* Region, int LineNumber, TSourceRegion*& Result) const {
  // A region that misses the line ends the descent, so its children are not asked.
  if (LineNumber < Region->LineNr() || LineNumber > Region->EndLine()) return;
  Result = Region;
  for (int i = 0; i < Region->Count(); ++i) FindLineRegion(Region->Children(i), LineNumber, Result);
}

TSourceRegion* TModuleItem::LineNrToRegion(int LineNumber) const {
  // Starts with nothing, unlike FindContainingRegion, so a line outside the root region gives
  // nullptr.
  TSourceRegion* result = nullptr;
  FindLineRegion(FRegions.get(), LineNumber, result);
  return result;
}

// Looks only at the regions directly below the root, and the root itself does not count. Overlap
// is enough: an item 5..12 is in a region 10..20. A negative line means that the item has no
// position.
bool TModuleItem::ItemInRegion(const TCodeItem* X) const {
  KYX_ASSERT(X != nullptr, "ItemInRegion of no item");
  if (X->LineNr() < 0) return false;
  for (int i = 0; i < FRegions->Count(); ++i) {
    const TSourceRegion* region = FRegions->Children(i);
    if (X->EndLine() >= region->LineNr() && region->EndLine() >= X->LineNr()) return true;
  }
  return false;
}

// When the item has a linked implementation, that half alone settles the answer; the declaration
// is asked only if there is none.
bool TModuleItem::IsInRegion(const TCodeItem* X) const {
  KYX_ASSERT(X != nullptr, "IsInRegion of no item");
  if (FRegions->Count() == 0) return false;
  if (ItemInRegion(X)) return true;
  // A routine counts as in a region when its other half is.
  if (const TCodeItem* implementation = X->LinkedImplementation()) return ItemInRegion(implementation);
  if (const TCodeItem* declaration = X->LinkedDeclaration()) return ItemInRegion(declaration);
  return false;
}

// The root region begins and ends with the module itself, and the module in turn lies in the root
// region.
void TModuleItem::ResetRegions() {
  if (!FRegions) return;
  FRegions->SetStartEntity(this);
  FRegions->SetEndEntity(this);
  SetRegion(FRegions.get());
}

// Each item is searched from the root region again, so its result does not depend on the region of
// its parent.
void TModuleItem::AssignContainingRegions(TCodeItem* Item) {
  KYX_ASSERT(Item != nullptr, "AssignContainingRegions of no item");
  Item->SetRegion(FindContainingRegion(Item));
  for (int i = 0; i < Item->ChildCount(); ++i) AssignContainingRegions(Item->Children(i));
}

// The opposite direction: each region gets the items at its first and last line, or the module
// where no item lies.
void TModuleItem::AssignRegionItems(TSourceRegion* Region) {
  KYX_ASSERT(Region != nullptr, "AssignRegionItems of no region");
  TCodeItem* start = LineNrToItem(Region->LineNr());
  Region->SetStartEntity(start ? start : this);
  TCodeItem* end = LineNrToItem(Region->EndLine());
  Region->SetEndEntity(end ? end : this);
  for (int i = 0; i < Region->Count(); ++i) AssignRegionItems(Region->Children(i));
}

// Items and regions must have their final lines by now, since both passes compare nothing else.
void TModuleItem::RefreshRegionInfo() {
  AssignContainingRegions(this);
  AssignRegionItems(FRegions.get());
}

// --- sections and markers -------------------------------------------------------------------

void TModuleSectionItem::SetSection(TModuleSectionKind Value) {
  FSection = Value;
  SetIsPublic(Value == msInterface);
  // ListDescription reads FSection, so the name can be set only after the kind.
  SetName(ListDescription());
}

QString TModuleSectionItem::ListDescription() const { return ModuleSectionStr(FSection); }

void TModuleSectionItem::AssignDeclaration(const TCodeItem* Source) {
  TCodeItem::AssignDeclaration(Source);
  // Goes through SetSection, so that name and public flag fit the copied kind. A source of another
  // class leaves the section as it was.
  if (const auto* source = dynamic_cast<const TModuleSectionItem*>(Source)) SetSection(source->FSection);
}

void TIncludeFileItem::Created() {
  TModuleSectionItem::Created();
  SetSection(msIncludeFile);
}

QString TIncludeFileItem::ListDescription() const {
  // The section's text serves as a format pattern, filled with the file name without its path.
  return Format(ModuleSectionStr(msIncludeFile), {ExtractFileName(FFileName)});
}

// A query with a column does not end at an include marker; only ItemAtLine answers with it.
TCodeItem* TIncludeFileItem::ItemAtLineColumn(int, int) const { return nullptr; }

// The search goes on to the top and overwrites its result, so with nested includes the outermost
// one is returned. Item itself is not tested, and a null Item gives nullptr.
const TIncludeFileItem* IncludeFileOf(const TCodeItem* Item) {
  const TIncludeFileItem* result = nullptr;
  for (const TCodeItem* p = Item ? Item->Parent() : nullptr; p; p = p->Parent())
    if (const auto* include = dynamic_cast<const TIncludeFileItem*>(p)) result = include;
  return result;
}

// Answers with the marker itself for every line of its range and does not look into its children.
TCodeItem* TIncludeFileItem::ItemAtLine(int ALineNr) const {
  return LineNr() >= 0 && ALineNr >= StartLine() && ALineNr <= GetEndLine() ? const_cast<TIncludeFileItem*>(this)
                                                                              : nullptr;
}

void TIncludeFileItem::ShiftOwnLines(int Position, int Delta) {
  const auto moved = [Position, Delta](int Value) { return Value >= Position ? Value + Delta : Value; };
  SetLineNr(moved(LineNr()));
  SetPrologLine(moved(PrologLine()));
  SetHeaderEndLineValue(moved(HeaderEndLineValue()));
  SetEndLineValue(moved(EndLineValue()));
  if (HasBlockInfo()) {
    BlockInfo().StartLine = moved(BlockInfo().StartLine);
    BlockInfo().EndLine = moved(BlockInfo().EndLine);
  }
}

void TIncludeFileItem::CodeLinesInserted(const TCodeItem* RefItem, int InsPos, int NrLines) {
  // The reference item of the edit keeps its lines.
  if (this != RefItem) ShiftOwnLines(InsPos, NrLines);
}

void TIncludeFileItem::CodeLinesDeleted(const TCodeItem* RefItem, int StartPos, int NrLines) {
  if (this != RefItem) ShiftOwnLines(StartPos, -NrLines);
}

// The kind must be a defined one, because the name comes from GetDeclaration, which asserts that.
void TCodeSectionItem::SetSectionKind(TCodeSectionKind Value) {
  FSectionKind = Value;
  SetName(GetDeclaration());
}

QString TCodeSectionItem::GetDeclaration() const {
  KYX_ASSERT(FSectionKind != cskUndefined, "A code section of undefined kind has no text");
  return CodeSectionKindStr(FSectionKind);
}

void TCodeSectionItem::AssignDeclaration(const TCodeItem* Source) {
  TCodeItem::AssignDeclaration(Source);
  if (const auto* source = dynamic_cast<const TCodeSectionItem*>(Source)) SetSectionKind(source->FSectionKind);
}

QString TUnhandledTypeItem::TypeDef() const {
  if (!FTypeDefAfterName) return FTypeDef.Text();
  return Name() + QStringLiteral(" = ") + FTypeDef.Text();
}

// With the name "TFoo", the text "TFoo = set of Byte" is cut at 4 + 3 = 7 and "set of Byte" is
// kept. The name has to be set before this call; without it, with other spacing or with nothing
// behind the sign, the text is stored whole.
void TUnhandledTypeItem::SetTypeDef(const QString& Value) {
  // "<Name> = <rest>" keeps the rest alone, which the pool shares with every type declared the
  // same way.
  const QString& name = Name();
  const qsizetype restStart = name.size() + 3;
  FTypeDefAfterName = !name.isEmpty() && Value.size() > restStart && Value.startsWith(name) &&
                      QStringView(Value).mid(name.size(), 3) == u" = ";
  FTypeDef = FTypeDefAfterName ? Value.mid(restStart) : Value;
}

void TUnhandledTypeItem::NameChanging(const QString& NewName) {
  // The declaration keeps the name it was written with.
  if (FTypeDefAfterName && NewName != Name()) {
    // Must run while Name() is still the old one and the flag still set, since TypeDef() puts the
    // text together from both.
    FTypeDef = TypeDef();
    FTypeDefAfterName = false;
  }
}

void TUnhandledTypeItem::AssignDeclaration(const TCodeItem* Source) {
  TCodeItem::AssignDeclaration(Source);
  if (const auto* source = dynamic_cast<const TUnhandledTypeItem*>(Source)) {
    // Text and flag belong together: the text alone does not tell whether a name has to be put
    // before it.
    FTypeDef = source->FTypeDef;
    FTypeDefAfterName = source->FTypeDefAfterName;
    FUnhandledTypeKind = source->FUnhandledTypeKind;
  }
}

// --- TItemPositionIndex ------------------------------------------------------------------------

TItemPositionIndex::TItemPositionIndex(const TCodeItem* Root) {
  // FRoot stays negative without a usable root, and the queries then answer nullptr. The index
  // copies line ranges, so it has to be built anew once the tree or its lines change.
  if (Root && !dynamic_cast<const TIncludeFileItem*>(Root)) FRoot = AddNode(Root);
}

// Adds the item and everything below it, and returns its place in FNodes. Nodes refer to each
// other by index, because the vector may move its elements as it grows.
int TItemPositionIndex::AddNode(const TCodeItem* Item) {
  const int index = static_cast<int>(FNodes.size());
  FNodes.emplace_back();
  FNodes[index].Item = const_cast<TCodeItem*>(Item);
  Item->ChildrenStart(FNodes[index].HeadLine, FNodes[index].HeadColumn);
  // Only children that can hold a position: a line of their own, not an include file marker.
  std::vector<TEntry> entries;
  for (int i = 0; i < Item->ChildCount(); ++i) {
    const TCodeItem* child = Item->Children(i);
    if (child->LineNr() < 0 || dynamic_cast<const TIncludeFileItem*>(child)) continue;
    entries.push_back({child->StartLine(), child->GetEndLine(), i, -1});
  }
  // Children need not come in line order, so they are sorted by first line for the binary search
  // in Holding. Order remembers the original place, which Find needs later.
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& A, const TEntry& B) { return A.Start < B.Start; });
  // The children are added before this node's own entries, so that those end up in one unbroken
  // block of FEntries. The reference to the node is taken only afterwards, as the recursion may
  // have moved FNodes.
  for (TEntry& entry : entries) entry.Node = AddNode(Item->Children(entry.Order));
  TNode& node = FNodes[index];
  node.FirstEntry = static_cast<int>(FEntries.size());
  node.EntryCount = static_cast<int>(entries.size());
  FEntries.insert(FEntries.end(), entries.begin(), entries.end());
  // A tree over the entries: leaf n + i holds entry i's End, an inner node the greater of its two.
  const int n = node.EntryCount;
  node.FirstMax = static_cast<int>(FMaxEnds.size());
  FMaxEnds.resize(FMaxEnds.size() + 2 * static_cast<size_t>(n), std::numeric_limits<int>::min());
  int* tree = FMaxEnds.data() + node.FirstMax;
  for (int i = 0; i < n; ++i) tree[n + i] = entries[i].End;
  // With ends 5, 9 and 7 the leaves are tree[3] to tree[5]; tree[2] becomes 9 from the last two,
  // and tree[1] becomes 9 from tree[2] and tree[3]. Slot 0 is not used.
  for (int i = n - 1; i >= 1; --i) tree[i] = std::max(tree[2 * i], tree[2 * i + 1]);
  return index;
}

void TItemPositionIndex::Holding(const TNode& Node, int LineNr, std::vector<const TEntry*>& Found) const {
  const TEntry* entries = FEntries.data() + Node.FirstEntry;
  const int n = Node.EntryCount;
  // The entries that start at or before the line: [0, count).
  const int count = static_cast<int>(
      std::upper_bound(entries, entries + n, LineNr, [](int Line, const TEntry& E) { return Line < E.Start; }) - entries);
  if (count == 0) return;
  const int* tree = FMaxEnds.data() + Node.FirstMax;
  // The leaves in [0, count) whose End reaches the line, found through the subtrees that do.
  std::vector<int> pending;
  // The canonical cover of the leaves [n, n + count) of the tree.
  for (int lo = n, hi = n + count; lo < hi; lo /= 2, hi /= 2) {
    if (lo & 1) pending.push_back(lo++);
    if (hi & 1) pending.push_back(--hi);
  }
  while (!pending.empty()) {
    const int t = pending.back();
    pending.pop_back();
    // The greatest end below this node lies before the line, so the whole subtree is skipped.
    if (tree[t] < LineNr) continue;
    if (t >= n) {
      Found.push_back(entries + (t - n));
    } else {
      pending.push_back(2 * t);
      pending.push_back(2 * t + 1);
    }
  }
  // The stack yields the entries in no useful order; Find picks among them by their order as
  // children.
  std::sort(Found.begin(), Found.end(), [](const TEntry* A, const TEntry* B) { return A->Order < B->Order; });
}

// Returns nullptr when the item does not span the line, else the deepest item that does, or the
// item itself when no child answers.
TCodeItem* TItemPositionIndex::Find(int NodeIndex, int LineNr, int Column) const {
  const TNode& node = FNodes[NodeIndex];
  const TCodeItem* item = node.Item;
  if (item->LineNr() < 0 || LineNr < item->StartLine() || LineNr > item->GetEndLine()) return nullptr;
  if (item->ChildCount() == 0) return node.Item;
  // Before the place where the children start, the position belongs to the item's own head, even
  // if a child shares the line.
  if (LineNr < node.HeadLine || (LineNr == node.HeadLine && Column < node.HeadColumn)) return node.Item;
  std::vector<const TEntry*> holding;
  Holding(node, LineNr, holding);
  TCodeItemList answers;
  for (const TEntry* entry : holding)
    if (TCodeItem* found = Find(entry->Node, LineNr, Column)) answers.push_back(found);
  if (answers.empty()) return node.Item;
  if (answers.size() == 1) return answers.front();
  // Several declarations on one line: the last one that starts at or before the column.
  for (size_t i = answers.size(); i-- > 0;)
    if (answers[i]->ItemStartPos() - 1 <= Column) return answers[i];
  // The column lies before all candidates, so the first one answers. With start positions 5 and
  // 12, column 2 ends here, column 6 gives the first, and column 11 the second.
  return answers.front();
}

TCodeItem* TItemPositionIndex::ItemAtLineColumn(int LineNr, int Column) const {
  return FRoot < 0 ? nullptr : Find(FRoot, LineNr, Column);
}

TCodeItem* TItemPositionIndex::LineColumnToItem(int LineNr, int Column) const {
  TCodeItem* item = ItemAtLineColumn(LineNr, Column);
  // The root as the answer counts as no item, as in TModuleItem::LineColumnToItem. FRoot is tested
  // first because there may be no node to compare with.
  return FRoot >= 0 && item == FNodes[FRoot].Item ? nullptr : item;
}

}  // namespace kyx
