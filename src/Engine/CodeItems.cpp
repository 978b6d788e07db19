/*
 * Implements the tree of code items that a parsed module becomes: ownership, names, source
 * positions, documentation and the texts shown for kinds. A parent owns its children through a
 * compact pointer list; AttachChild and RemoveChild are the two gates for moving items, and both
 * tell every ancestor. ParentRef is a separate, non-owning link, and the searches for language,
 * module, class and name path walk it, not the owner chain. To keep items small, rare fields live
 * in an extras block made on first need, and lines are stored as short distances from LineNr, so
 * LineNr has to be set before them.
 */
#include "Engine/CodeItems.h"

#include "Engine/CodeItemModels.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/IdentValidators.h"
#include "Engine/Kyx.StringWrapper.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SafeSort.h"
#include "World/ClassEx.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <numeric>

namespace kyx {

namespace {

// A ParentRef chain longer than this has a cycle (items moved below an item that refers to
// them); walking it would never end.
constexpr int MaxParentRefDepth = 4096;

// The next item of a ParentRef walk; a cycle is a broken invariant.
const TCodeItem* NextParentRef(const TCodeItem* Item, int& Steps) {
  // Steps counts the moves of one walk and starts at 0 in the caller: 4096 moves pass and the next
  // one fails the assertion.
  KYX_ASSERT(++Steps <= MaxParentRefDepth, "The ParentRef chain of a code item has a cycle");
  return Item->ParentRef();
}

// Line arithmetic as the source positions need it: moved without checks, wrapping instead of
// overflowing.
int32_t MoveLine(int32_t Value, int32_t NrLines, bool Down) {
  const uint32_t v = static_cast<uint32_t>(Value);
  const uint32_t n = static_cast<uint32_t>(NrLines);
  return static_cast<int32_t>(Down ? v - n : v + n);
}

}  // namespace

QString QuotedExistsMessage(const QString& Name) { return Format(u"\"%s\" already exists", {Name}); }

// --- enumeration type information ----------------------------------------------------------

namespace {

TEnumInfo MakeEnumInfo(const char* TypeName, std::initializer_list<const char*> Members) {
  QStringList names;
  for (const char* m : Members) names.append(QString::fromLatin1(m));
  return TEnumInfo(QString::fromLatin1(TypeName), names);
}

}  // namespace

const TEnumInfo& DocKindTypeInfo() {
  // Like the tables below, this is built on the first call, even when several threads race for it,
  // and the returned reference stays good until the program ends.
  static const TEnumInfo info = MakeEnumInfo("TDocKind", {"dkDocumentation", "dkOneLiner"});
  return info;
}

const TEnumInfo& DelphiLanguageModeTypeInfo() {
  static const TEnumInfo info = MakeEnumInfo(
      "TDelphiLanguageMode",
      {"dlmDelphi7Win32", "dlmDelphi9Win32", "dlmDelphi10Win32", "dlmD2009Win32", "dlmD2010Win32",
       "dlmDelphiXEWin32", "dlmDelphiXE2Win32", "dlmDelphiXE3Win32", "dlmDelphiXE4Win32", "dlmDelphiXE5Win32",
       "dlmDelphiXE6Win32", "dlmDelphiXE7Win32", "dlmDelphiXE8Win32", "dlmDelphiXE9Win32", "dlmDelphi10_1Win32",
       "dlmDelphi10_2Win32", "dlmDelphi10_3Win32", "dlmDelphi10_4Win32", "dlmDelphi11Win32", "dlmDelphi12Win32"});
  return info;
}

const TEnumInfo& SourceMessageTypeTypeInfo() {
  static const TEnumInfo info = MakeEnumInfo("TSourceMessageType", {"smtError", "smtWarning", "smtInfo"});
  return info;
}

const TEnumInfo& ModuleSectionKindTypeInfo() {
  static const TEnumInfo info = MakeEnumInfo(
      "TModuleSectionKind", {"msInterface", "msImplementation", "msInitialization", "msFinalization", "msIncludeFile"});
  return info;
}

const TEnumInfo& CodeSectionKindTypeInfo() {
  static const TEnumInfo info =
      MakeEnumInfo("TCodeSectionKind", {"cskUndefined", "cskVar", "cskClassVar", "cskConst", "cskResourceString",
                                        "cskType", "cskLabel", "cskThreadVar", "cskClassThreadVar"});
  return info;
}

// --- links ----------------------------------------------------------------------------------

void TLinkTarget::ReleaseLinks() {
  // Empties each link that points at this target. The head is taken off the list before its fields
  // are cleared, and with FTarget gone a later Unlink of that link returns at once instead of
  // touching a target that may no longer exist.
  while (FLinks) {
    TLinkBase* link = FLinks;
    FLinks = link->FNext;
    link->FTarget = nullptr;
    link->FObject = nullptr;
    link->FPrev = nullptr;
    link->FNext = nullptr;
  }
}

void TLinkBase::Link(TLinkTarget* Target, void* Object) {
  // Linking to the target already held is a no-op, so in that case Object is not taken over
  // either.
  if (Target == FTarget) return;
  Unlink();
  if (!Target) return;
  FTarget = Target;
  FObject = Object;
  FPrev = nullptr;
  // The link goes in at the head of the target's list, which needs no search. Unlink ran first
  // because FPrev and FNext still belonged to the list of the old target.
  FNext = Target->FLinks;
  if (FNext) FNext->FPrev = this;
  Target->FLinks = this;
}

void TLinkBase::Unlink() {
  if (!FTarget) return;
  // Without a predecessor this link is the head, so the target's own pointer has to move on to the
  // next link.
  if (FPrev)
    FPrev->FNext = FNext;
  else
    FTarget->FLinks = FNext;
  if (FNext) FNext->FPrev = FPrev;
  FTarget = nullptr;
  FObject = nullptr;
  FPrev = nullptr;
  FNext = nullptr;
}

// --- child lists ----------------------------------------------------------------------------

TChildList::TBlock* TChildList::Resized(uint32_t Capacity) noexcept {
  // The block is a header followed by Capacity pointers. realloc on a null block allocates a new
  // one whose header holds garbage, hence the Count set to 0 below. On failure the old block is
  // left untouched and still owned, and the caller sees nullptr. Capacity must not be below Count.
  void* block = std::realloc(FBlock, sizeof(TBlock) + size_t(Capacity) * sizeof(TCodeItem*));
  if (!block) return nullptr;
  if (!FBlock) static_cast<TBlock*>(block)->Count = 0;
  FBlock = static_cast<TBlock*>(block);
  FBlock->Capacity = Capacity;
  return FBlock;
}

void TChildList::push_back(TCodeItem* Item) {
  // Capacity runs 1, 2, 4, 8, so an item with a single child pays for one pointer only, and a
  // fifth child makes the block grow from 4 to 8. When growing fails, the exception leaves the
  // list as it was.
  if (!FBlock) {
    if (!Resized(1)) throw std::bad_alloc();
  } else if (FBlock->Count == FBlock->Capacity) {
    if (FBlock->Capacity > UINT32_MAX / 2 || !Resized(FBlock->Capacity * 2)) throw std::bad_alloc();
  }
  Items()[FBlock->Count++] = Item;
}

void TChildList::erase(size_t Index) noexcept {
  // Index must be below Count; it is not checked. Erasing index 1 of A, B, C, D moves C and D down
  // one place and keeps the capacity.
  TCodeItem** items = Items();
  std::move(items + Index + 1, items + FBlock->Count, items + Index);
  --FBlock->Count;
}

void TChildList::shrink_to_fit() noexcept {
  if (!FBlock || FBlock->Count == FBlock->Capacity) return;
  // An empty list holds no block at all, so it is freed here and not resized to zero pointers.
  if (FBlock->Count == 0) {
    clear();
    return;
  }
  // A block that cannot shrink stays as it is.
  Resized(FBlock->Count);
}

void TChildList::clear() noexcept {
  // Frees the pointer array only; the items it named belong to the caller's care and are not
  // deleted.
  std::free(FBlock);
  FBlock = nullptr;
}

// --- documentation blocks -------------------------------------------------------------------

TDocItem::TDocItem() : FDocumentation(std::make_unique<TStringList>()) {}

// Code items refer to a documentation block by link, so their references turn null here instead of
// dangling.
TDocItem::~TDocItem() { ReleaseLinks(); }

void TDocItem::SetDocumentation(const TStrings& Value) {
  if (&Value != FDocumentation.get()) FDocumentation->Assign(&Value);
}

// --- code items: construction and published properties ------------------------------------

TCodeItem::TCodeItem() = default;

TCodeItem::~TCodeItem() {
  // Nothing may point at an item that is going away, not even while its children go.
  ReleaseLinks();
  // The whole subtree goes with the item; it is no longer below any ancestor, so nobody is
  // told of the single removals.
  while (!FChildren.empty()) {
    // The child is deleted at the end of each pass, and its own destructor repeats this for the
    // level below. Its FParent is cleared first so that it no longer refers to a parent in
    // destruction.
    const std::unique_ptr<TCodeItem> child(FChildren.pop_back());
    child->FParent = nullptr;
  }
  FChildren.clear();
}

// Maps property names to getters and setters for access by name. ChildCount, Declaration and Kind
// are given no setter and so are read-only; the enumerated properties also carry their type
// information. GetStateAttrs reads an item's state through such published properties.
const TPublishedClass& TCodeItem::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TCodeItem"), QStringLiteral("CodeItems"));
    t->Add(PublishedProperty(QStringLiteral("BadFormat"), &TCodeItem::BadFormat, &TCodeItem::SetBadFormat));
    t->Add(PublishedProperty(QStringLiteral("ChildCount"), &TCodeItem::ChildCount));
    t->Add(PublishedProperty(QStringLiteral("Declaration"), &TCodeItem::Declaration));
    t->Add(PublishedProperty(QStringLiteral("EndLineValue"), &TCodeItem::EndLineValue, &TCodeItem::SetEndLineValue));
    t->Add(PublishedProperty(QStringLiteral("EndPos"), &TCodeItem::EndPos, &TCodeItem::SetEndPos));
    t->Add(PublishedProperty(QStringLiteral("HeaderEndLineValue"), &TCodeItem::HeaderEndLineValue,
                             &TCodeItem::SetHeaderEndLineValue));
    t->Add(PublishedProperty(QStringLiteral("HeaderEndPos"), &TCodeItem::HeaderEndPos, &TCodeItem::SetHeaderEndPos));
    t->Add(PublishedProperty(QStringLiteral("HintDirectives"), &TCodeItem::HintDirectives,
                             &TCodeItem::SetHintDirectives, &HintDirectiveTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("Indention"), &TCodeItem::Indention, &TCodeItem::SetIndention));
    t->Add(PublishedProperty(QStringLiteral("IsPublic"), &TCodeItem::IsPublic, &TCodeItem::SetIsPublic));
    t->Add(PublishedProperty(QStringLiteral("ItemStartPos"), &TCodeItem::ItemStartPos, &TCodeItem::SetItemStartPos));
    t->Add(PublishedProperty(QStringLiteral("Kind"), &TCodeItem::Kind, &CodeItemKindTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("LineNr"), &TCodeItem::LineNr, &TCodeItem::SetLineNr));
    t->Add(PublishedProperty(QStringLiteral("Name"), &TCodeItem::Name, &TCodeItem::SetName));
    t->Add(PublishedProperty(QStringLiteral("PrologLine"), &TCodeItem::PrologLine, &TCodeItem::SetPrologLine));
    t->Add(PublishedProperty(QStringLiteral("TypeConstraints"), &TCodeItem::TypeConstraints,
                             &TCodeItem::SetTypeConstraints));
    t->Add(PublishedProperty(QStringLiteral("Visibility"), &TCodeItem::Visibility, &TCodeItem::SetVisibility,
                             &VisibilityTypeInfo()));
    return t;
  }();
  return *table;
}

// --- tree and ownership ---------------------------------------------------------------------

void TCodeItem::CheckParentGiven(const TCodeItem* AParent) {
  KYX_ASSERT(AParent != nullptr, "NewChild needs a parent; an item without parent is made by NewItem");
}

void TCodeItem::CheckRecursion(const TCodeItem* Child) const {
  // Starts at this item, so an item is refused as its own child as well as an ancestor placed
  // below its descendant. Otherwise the owner chain would close into a ring and the walks up
  // FParent would not end.
  for (const TCodeItem* a = this; a; a = a->FParent)
    if (a == Child) throw EKvToolsException(QStringLiteral("Recursion detected"));
}

void TCodeItem::CheckNewChild(const TCodeItem* Child) const {
  KYX_ASSERT(Child != nullptr, "InsertChild of no item");
  KYX_ASSERT(Child->FParent == nullptr, "An item of a tree is moved with InsertChild(item) or SetParent");
  CheckRecursion(Child);
}

void TCodeItem::AttachChild(std::unique_ptr<TCodeItem> Child) {
  // The order matters when memory runs out: push_back may throw, and until it has succeeded the
  // unique_ptr still owns the item. FParent is set before the ancestors are told, so
  // SubtreeInserted finds the item fully in place.
  TCodeItem* item = Child.get();
  FChildren.push_back(item);
  Child.release();
  item->FParent = this;
  for (TCodeItem* a = this; a; a = a->FParent) a->SubtreeInserted(item);
}

void TCodeItem::FitChildLists() {
  // A stack of its own, not recursion: a tree may nest deeper than the call stack.
  std::vector<TCodeItem*> pending{this};
  while (!pending.empty()) {
    TCodeItem* item = pending.back();
    pending.pop_back();
    item->FitOwnLists();
    item->FChildren.shrink_to_fit();
    // Only children with children of their own are visited; for a leaf there is no child list to
    // shrink, and its FitOwnLists is not called.
    for (TCodeItem* child : item->FChildren)
      if (!child->FChildren.empty()) pending.push_back(child);
  }
}

void TCodeItem::InsertChild(TCodeItem* Child) {
  KYX_ASSERT(Child != nullptr, "InsertChild of no item");
  // An item that is already a child keeps its place; it is not moved to the end.
  if (Child->FParent == this) return;
  KYX_ASSERT(Child->FParent != nullptr, "An item without a parent is inserted by its owner (InsertChild of a unique_ptr)");
  // Checked before the item leaves its former parent, so a refused move changes nothing.
  CheckRecursion(Child);
  // RemoveChild hands over ownership and AttachChild takes it, so the ancestors on the old side
  // hear of the removal before those on the new side hear of the insertion. The item becomes the
  // last child.
  AttachChild(Child->FParent->RemoveChild(Child));
}

std::unique_ptr<TCodeItem> TCodeItem::RemoveChild(TCodeItem* Child) {
  KYX_ASSERT(Child != nullptr && Child->FParent == this && !FChildren.empty(), "RemoveChild of an item that is no child");
  // The ancestors are told while the item is still in the tree, so SubtreeRemoving can still
  // follow its parents and children.
  for (TCodeItem* a = this; a; a = a->FParent) a->SubtreeRemoving(Child);
  // From the back: children are mostly taken out last first.
  size_t i = FChildren.size();
  while (i > 0 && FChildren[i - 1] != Child) --i;
  KYX_ASSERT(i > 0, "A child is missing from its parent's list");
  FChildren.erase(i - 1);
  std::unique_ptr<TCodeItem> owned(Child);
  Child->FParent = nullptr;
  // Keeps the rule that an item without children holds no pointer block.
  if (FChildren.empty()) FChildren.clear();
  return owned;
}

// The result is null unless the item ends up without a parent; then it is the owner of the item
// itself. Dropping the result of SetParent(nullptr) therefore deletes this item and its subtree.
// An item that has no parent yet cannot be placed this way, since InsertChild asserts that there
// is one to take it from.
std::unique_ptr<TCodeItem> TCodeItem::SetParent(TCodeItem* Value) {
  if (Value == FParent) return nullptr;
  if (!Value) return FParent->RemoveChild(this);
  Value->InsertChild(this);
  return nullptr;
}

void TCodeItem::MoveLast() {
  if (!FParent) return;
  // Rotates the tail by one: moving B in A, B, C, D gives A, C, D, B, with the others in their old
  // order. Ownership does not change, so the ancestors are not told.
  TChildList& list = FParent->FChildren;
  TCodeItem** it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) std::rotate(it, it + 1, list.end());
}

void TCodeItem::SortChildren(const TCodeItemCompare& Compare) {
  const int n = ChildCount();
  if (n < 2) return;
  TChildList& list = FChildren;
  // The order is found first, so a compare routine that raises leaves the children as they were.
  std::vector<size_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), size_t(0));
  // Sorts positions and not the items: for the children C, A, B by name, order becomes 1, 2, 0.
  // Equal items keep their order, and the final copy merely writes pointers, so it cannot fail
  // halfway.
  SafeStableSort(order, [&](size_t a, size_t b) { return Compare(list[a], list[b]) < 0; });
  std::vector<TCodeItem*> sorted;
  sorted.reserve(order.size());
  for (size_t i : order) sorted.push_back(list[i]);
  std::copy(sorted.begin(), sorted.end(), list.begin());
}

TCodeItem* TCodeItem::Children(int Index) const {
  if (Index < 0 || Index >= ChildCount()) TList::IndexError(Index);
  return FChildren[static_cast<size_t>(Index)];
}

// Finds its own position by a search from the front, so stepping through a long list with Next
// takes quadratic time; an index loop over Children does not.
TCodeItem* TCodeItem::Next() const {
  if (!FParent) return nullptr;
  const int i = FParent->IndexOfItem(this);
  return i + 1 < FParent->ChildCount() ? FParent->Children(i + 1) : nullptr;
}

TCodeItem* TCodeItem::Previous() const {
  if (!FParent) return nullptr;
  const int i = FParent->IndexOfItem(this);
  return i > 0 ? FParent->Children(i - 1) : nullptr;
}

int TCodeItem::IndexOfItem(const TCodeItem* X) const {
  for (size_t i = 0; i < FChildren.size(); ++i)
    if (FChildren[i] == X) return static_cast<int>(i);
  return -1;
}

// An item contains itself, and a null Item is contained nowhere.
bool TCodeItem::Contains(const TCodeItem* Item) const {
  for (const TCodeItem* a = Item; a; a = a->FParent)
    if (a == this) return true;
  return false;
}

TCodeItem* TCodeItem::ContainingClass() const {
  int steps = 0;
  // The walk starts at the ParentRef, so a class does not find itself but the class around it.
  // GetParentModule, in contrast, starts at the item itself and returns a module for that module.
  for (const TCodeItem* p = NextParentRef(this, steps); p; p = NextParentRef(p, steps))
    if (ClassKinds.Contains(p->Kind())) return const_cast<TCodeItem*>(p);
  return nullptr;
}

TModuleItem* TCodeItem::GetParentModule() const {
  int steps = 0;
  for (const TCodeItem* p = this; p; p = NextParentRef(p, steps))
    if (TModuleItem* module = p->AsModuleItem()) return module;
  return nullptr;
}

QString TCodeItem::ModuleFileName() const {
  int steps = 0;
  for (const TCodeItem* p = this; p; p = NextParentRef(p, steps))
    if (p->AsModuleItem()) return p->ModuleItemFileName();
  return QString();
}

void TCodeItem::SetParentRef(TCodeItem* Value) {
  int steps = 0;
  // Checked before the link is set, so a refused reference leaves the old one in place. Without it
  // the walks over ParentRef would run into the depth limit.
  for (const TCodeItem* p = Value; p; p = NextParentRef(p, steps))
    KYX_ASSERT(p != this, "A ParentRef must not lead back to the item itself");
  // Clearing a reference on an item without extras has nothing to clear, so no block is allocated
  // for it. The setters for the other rare fields follow the same pattern.
  if (Value || FExtras) Extras().ParentRef.Set(Value);
}

QString TCodeItem::ParentRefName() const {
  const TCodeItem* p = ParentRef();
  return p ? p->Name() : QString();
}

QString TCodeItem::GetParentName() const { return FParent ? FParent->Name() : QString(); }

// --- names and lookup -----------------------------------------------------------------------

namespace {

// The languages that items name, by number: items keep one byte instead of a pointer. Languages
// are few and made at start-up, so the table only grows; numbers run from 1, and once all are
// taken further languages are kept in the items' extras. Read without the lock: an entry is
// written once, before the count that shows it.
constexpr int cLanguageNumbers = 255;
std::array<std::atomic<TSourceLanguage*>, cLanguageNumbers> GLanguages{};
std::atomic<int> GLanguageCount{1};
std::mutex GLanguagesLock;

// The number of Language (not nil); 0 when the table is full.
uint8_t LanguageNumber(TSourceLanguage* Language) {
  const auto find = [Language](int Count) -> uint8_t {
    for (int i = 1; i < Count; ++i)
      if (GLanguages[size_t(i)].load(std::memory_order_relaxed) == Language) return uint8_t(i);
    return 0;
  };
  // The fast path takes no lock. The acquire load pairs with the release store of the count below,
  // so each entry under the count read here is already visible.
  if (const uint8_t n = find(GLanguageCount.load(std::memory_order_acquire))) return n;
  const std::lock_guard<std::mutex> guard(GLanguagesLock);
  const int count = GLanguageCount.load(std::memory_order_relaxed);
  // Searched again under the lock, because another thread may have added the same language since
  // the first look; otherwise it would get two numbers.
  if (const uint8_t n = find(count)) return n;
  // Numbers 1 to 254 can be given out. After that the caller gets 0 and has to keep the pointer
  // itself.
  if (count >= cLanguageNumbers) return 0;
  GLanguages[size_t(count)].store(Language, std::memory_order_relaxed);
  GLanguageCount.store(count + 1, std::memory_order_release);
  return uint8_t(count);
}

}  // namespace

TSourceLanguage* TCodeItem::OwnLanguage() const {
  // The number has three meanings: the marker says the pointer is in the extras, 0 says the item
  // names no language, and the rest index the table. The marker is only valid while the extras
  // exist, which is why SetLineNr keeps them as long as a language is stored there.
  if (FLanguageNumber == cOwnLanguageInExtras) return FExtras->Language;
  return FLanguageNumber ? GLanguages[FLanguageNumber].load(std::memory_order_relaxed) : nullptr;
}

void TCodeItem::SetLanguage(TSourceLanguage* Value) {
  const uint8_t number = Value ? LanguageNumber(Value) : 0;
  if (Value && !number) {
    // Stored before the marker is set, so an item with the marker does have its extras.
    Extras().Language = Value;
    FLanguageNumber = cOwnLanguageInExtras;
    return;
  }
  // A pointer left from an earlier overflow is cleared; it would keep the extras block from being
  // dropped in SetLineNr.
  if (FExtras) FExtras->Language = nullptr;
  FLanguageNumber = number;
}

TSourceLanguage* TCodeItem::Language() const {
  int steps = 0;
  // The nearest item that names a language decides, starting with this one, so a module can set
  // the language for everything below it. Only when none does is the default language taken.
  for (const TCodeItem* p = this; p; p = NextParentRef(p, steps))
    if (p->FLanguageNumber) return p->OwnLanguage();
  KYX_ASSERT(DefaultLanguage != nullptr, "The code model is not started: there is no default language");
  return DefaultLanguage;
}

TSourceLanguageKind TCodeItem::LanguageKind() const { return Language()->LanguageKind(); }

bool TCodeItem::SameName(const QString& AName) const { return Language()->SameText(FName.Text(), AName); }

// The language of this item sets the rules, case sensitivity included; that of the other item is
// not asked.
int TCodeItem::CompareName(const TCodeItem* Item) const { return Language()->CompareText(FName.Text(), Item->FName.Text()); }

int TCodeItem::CompareClassNamePath(const TCodeItem* Item) const {
  return Language()->CompareText(ClassNamePath(), Item->ClassNamePath());
}

// Compares the bare Name, whereas FindChildOnName asks DeclaresName, which here compares NamePath.
// In both, the first match wins and Index is written only on success.
bool TCodeItem::FindChild(const QString& AName, TCodeItems Kinds, int& Index) const {
  for (int i = 0; i < ChildCount(); ++i) {
    const TCodeItem* c = Children(i);
    if (Kinds.Contains(c->Kind()) && c->SameName(AName)) {
      Index = i;
      return true;
    }
  }
  return false;
}

bool TCodeItem::FindChildOnName(const QString& AName, int& Index) const {
  if (ChildCount() == 0) return false;
  for (int i = 0; i < ChildCount(); ++i) {
    if (Children(i)->DeclaresName(AName)) {
      Index = i;
      return true;
    }
  }
  return false;
}

bool TCodeItem::DeclaresName(const QString& AName) const { return Language()->SameText(NamePath(), AName); }

// Appends to List without clearing it, each item ahead of its own descendants. The descent goes
// through container kinds only, but it does not depend on Kinds: a container that is not wanted
// itself is still searched.
void TCodeItem::GetItemsOnKind(TCodeItemList& List, TCodeItems Kinds, bool Recurse) const {
  for (int i = 0; i < ChildCount(); ++i) {
    TCodeItem* c = Children(i);
    if (Kinds.Contains(c->Kind())) List.push_back(c);
    if (Recurse && ContainerKinds.Contains(c->Kind())) c->GetItemsOnKind(List, Kinds, true);
  }
}

void TCodeItem::GetItemsOnName(const QString& AName, TCodeItemList& List, TCodeItems Kinds, bool Recurse) const {
  for (int i = 0; i < ChildCount(); ++i) {
    TCodeItem* c = Children(i);
    if (Kinds.Contains(c->Kind()) && c->SameName(AName)) List.push_back(c);
    if (Recurse && ContainerKinds.Contains(c->Kind())) c->GetItemsOnName(AName, List, Kinds, true);
  }
}

void TCodeItem::GetContainers(TCodeItemList& List, TCodeItems Kinds) const { GetItemsOnKind(List, Kinds, true); }

namespace {

// The name path of Item through the enclosing items of the kinds Through (walking ParentRef),
// built from Name or from the reference type names.
QString JoinedNamePath(const TCodeItem* Item, TCodeItems Through, bool RefTypeNames) {
  // Climbs until the first enclosing item whose kind is not in Through. A method Run in class
  // TInner within class TOuter of a module gives TOuter.TInner.Run, because the module ends the
  // walk.
  QString path = RefTypeNames ? Item->RefTypeName() : Item->Name();
  int steps = 0;
  for (const TCodeItem* p = NextParentRef(Item, steps); p && Through.Contains(p->Kind()); p = NextParentRef(p, steps))
    path = (RefTypeNames ? p->RefTypeName() : p->Name()) + u'.' + path;
  return path;
}

const TCodeItems FullPathKinds = ClassKinds + TCodeItems{ckNameSpace, ckEnum};

}  // namespace

QString TCodeItem::ClassNamePath() const { return JoinedNamePath(this, ClassKinds, false); }

QString TCodeItem::FullNamePath() const { return JoinedNamePath(this, FullPathKinds, false); }

QString TCodeItem::FullRefTypeNamePath() const { return JoinedNamePath(this, FullPathKinds, true); }

QString TCodeItem::BuildRefTypeName(const QString& BaseName, int ParamCount) {
  // The parameters are shown by commas alone: TMap with 2 becomes TMap<,> and TList with 1 becomes
  // TList<>. So types that differ only in the number of parameters get different names, while the
  // parameter names do not matter.
  if (ParamCount == 0) return BaseName;
  return Format(u"%s<%s>", {BaseName, StringOfChar(u',', ParamCount - 1)});
}

void TCodeItem::AssignRefTypeName(const QString& BaseName, int ParamCount) {
  SetRefTypeName(BuildRefTypeName(BaseName, ParamCount));
}

const QString& TCodeItem::StoredRefTypeName() const {
  // Items that offer a slot of their own keep the name there; for the others it is in the extras,
  // or empty when there are none. SetRefTypeName chooses by the same test, so both look in the
  // same place.
  if (const TPooledText* own = const_cast<TCodeItem*>(this)->OwnRefTypeName()) return own->Text();
  return FExtras ? FExtras->RefTypeName.Text() : EmptyText();
}

void TCodeItem::SetRefTypeName(const QString& Value) {
  if (TPooledText* own = OwnRefTypeName())
    *own = Value;
  else if (!Value.isEmpty() || FExtras)
    Extras().RefTypeName = Value;
}

QString TCodeItem::ChildNameOnTemplate(const QString& Template) const {
  int index;
  // A free template is used unchanged; numbering only starts on a clash.
  if (!FindChildOnName(Template, index)) return Template;
  QString base;
  QString genericPart;
  int paramCount = 0;
  Language()->IdentValidator()->SplitGenericTypeParams(Template, base, paramCount, genericPart);
  qsizetype digitsAt = base.size();
  while (digitsAt > 0 && base[digitsAt - 1] >= u'0' && base[digitsAt - 1] <= u'9') --digitsAt;
  // Trailing digits are replaced, not counted up: when Item7 is taken, the candidates are Item1,
  // Item2 and so on. Digits too large for an int are left in the base, and the new number follows
  // them.
  if (digitsAt < base.size()) {
    int number;
    if (TryStrToInt(QStringView(base).mid(digitsAt), number)) base.truncate(digitsAt);
  }
  // Ends because the item has finitely many children, so some number is free. The generic part is
  // put back behind the number to keep it at the end of the name.
  for (int64_t n = 1;; ++n) {
    const QString candidate = base + IntToStr(n) + genericPart;
    if (!FindChildOnName(candidate, index)) return candidate;
  }
}

// --- lines and positions --------------------------------------------------------------------

int TCodeItem::StartLine() const {
  const int prolog = PrologLine();
  return prolog < 0 ? FLineNr : std::min(prolog, FLineNr);
}

int TCodeItem::HeaderEndLine() const {
  // A header end that lies before the item's line is raised to that line. The virtual value is
  // tested first, since max would otherwise hide it.
  const int headerEnd = HeaderEndLineValue();
  if (headerEnd == cVirtualHeaderEndLineValue) return -1;
  return std::max(headerEnd, FLineNr);
}

int TCodeItem::GetEndLine() const { return std::max(EndLineValue(), HeaderEndLine()); }

void TCodeItem::SetPosition(TPositionField Field, int Value) {
  // An unset line is kept as a mark and not as a distance, so it stays unset when LineNr changes.
  if (IsLineField(Field) && Value == UnsetLine(Field)) {
    FPositions[Field] = cUnsetLine;
    return;
  }
  // In 64 bits: a line far from LineNr may lie further from it than an int reaches.
  const int64_t distance = int64_t(Value) - PositionOrigin(Field);
  // A distance is stored in one byte if it fits and does not collide with a mark: cWidePosition
  // for all fields, cUnsetLine for lines as well. With LineNr 100, an end line of 130 is stored as
  // 30, while 1000 gives 900, above 127, and goes to the extras as the absolute value.
  const bool fits = distance > cWidePosition && distance <= INT8_MAX && !(IsLineField(Field) && distance == cUnsetLine);
  if (fits) {
    FPositions[Field] = static_cast<int8_t>(distance);
  } else {
    Extras().WidePositions[Field] = Value;
    FPositions[Field] = cWidePosition;
  }
}

void TCodeItem::SetLineNr(int Value) {
  if (Value == FLineNr) return;
  // Read as absolute lines before FLineNr changes and written back afterwards. The stored
  // distances alone would make these lines move along with the item.
  const int endLine = EndLineValue(), headerEndLine = HeaderEndLineValue(), prologLine = PrologLine();
  const auto anyWide = [this] {
    return std::any_of(FPositions.begin(), FPositions.end(), [](int8_t P) { return P == cWidePosition; });
  };
  const bool wasWide = anyWide();
  FLineNr = Value;
  SetPosition(pfEndLine, endLine);
  SetPosition(pfHeaderEndLine, headerEndLine);
  SetPosition(pfPrologLine, prologLine);
  // A line set before the item was placed (a prolog read ahead of its routine) lay far from
  // LineNr and went to the extras; when nothing else is kept there, they go again.
  if (wasWide && !anyWide()) {
    const TExtras& e = *FExtras;
    // The list has to name each field of the extras other than the wide positions, which are known
    // to be unused here. A field added to TExtras and forgotten in this test would lose its value
    // when the block is dropped.
    const bool empty = e.Attributes.isEmpty() && !e.BlockInfo && !e.COMWrapper && e.DeprecatedInfo.isEmpty() &&
                       !e.DocRefs[dkDocumentation] && !e.DocRefs[dkOneLiner] && !e.Documentation && e.ModelTag == 0 &&
                       e.HighUserOptions == 0 && e.OneLiner.isEmpty() && !e.ParentRef && !e.Region &&
                       e.TypeConstraints.isEmpty() && !e.Language && e.RefTypeName.Text().isEmpty() &&
                       !e.ClassRare;
    if (empty) FExtras.reset();
  }
}

// Columns count from 1 and indention from 0, so an item that starts in column 5 has an indention
// of 4.
void TCodeItem::SetItemStartPos(int Value) {
  // Indention is kept from ItemStartPos: it goes second.
  SetPosition(pfItemStartPos, Value);
  SetPosition(pfIndention, Value - 1);
}

// Ends the header and the whole item at the same point, which is right for a declaration without a
// body; a later end position can still be set on its own.
void TCodeItem::SetDeclEndPos(int ALineNr, int APos) {
  SetPosition(pfHeaderEndLine, ALineNr);
  SetPosition(pfHeaderEndPos, APos);
  SetPosition(pfEndLine, ALineNr);
  SetPosition(pfEndPos, APos);
}

bool TCodeItem::ValidPositions() const { return ItemStartPos() >= 1 && HeaderEndPos() >= 1 && EndPos() >= 1; }

// Creates the block information when there is none, so a caller that only wants to look asks
// HasBlockInfo first.
TCodeBlockInfo& TCodeItem::BlockInfo() {
  std::unique_ptr<TCodeBlockInfo>& info = Extras().BlockInfo;
  if (!info) info = std::make_unique<TCodeBlockInfo>();
  return *info;
}

void TCodeItem::ShiftLines(int Position, int NrLines, bool Down) {
  auto shift = [&](int32_t& Value) {
    if (Value >= Position) Value = MoveLine(Value, NrLines, Down);
  };
  int32_t lineNr = FLineNr, prologLine = PrologLine(), headerEndLine = HeaderEndLineValue(), endLine = EndLineValue();
  shift(lineNr);
  shift(prologLine);
  shift(headerEndLine);
  shift(endLine);
  // The other lines are kept from LineNr: it goes first.
  FLineNr = lineNr;
  SetPosition(pfPrologLine, prologLine);
  SetPosition(pfHeaderEndLine, headerEndLine);
  SetPosition(pfEndLine, endLine);
  if (HasBlockInfo()) {
    shift(FExtras->BlockInfo->StartLine);
    shift(FExtras->BlockInfo->EndLine);
  }
}

void TCodeItem::CodeLinesInserted(const TCodeItem* RefItem, int InsPos, int NrLines) {
  // RefItem keeps its own lines, but its children are still visited and shifted.
  if (this != RefItem) ShiftLines(InsPos, NrLines, false);
  for (int i = 0; i < ChildCount(); ++i) Children(i)->CodeLinesInserted(RefItem, InsPos, NrLines);
}

void TCodeItem::CodeLinesDeleted(const TCodeItem* RefItem, int StartPos, int NrLines) {
  if (this != RefItem) ShiftLines(StartPos, NrLines, true);
  for (int i = 0; i < ChildCount(); ++i) Children(i)->CodeLinesDeleted(RefItem, StartPos, NrLines);
}

TCodeItem* TCodeItem::ItemAtLine(int ALineNr) const {
  // An item that was not placed, or whose range misses the line, hides its whole subtree from the
  // search. Among the children the first that covers the line wins, and the deepest match is
  // returned.
  if (FLineNr < 0 || ALineNr < StartLine() || ALineNr > GetEndLine()) return nullptr;
  for (int i = 0; i < ChildCount(); ++i)
    if (TCodeItem* found = Children(i)->ItemAtLine(ALineNr)) return found;
  return const_cast<TCodeItem*>(this);
}

TCodeItem* TCodeItem::ItemAtLineColumn(int ALineNr, int AColumn) const {
  if (FLineNr < 0 || ALineNr < StartLine() || ALineNr > GetEndLine()) return nullptr;
  TCodeItem* self = const_cast<TCodeItem*>(this);
  if (ChildCount() == 0) return self;
  int headLine, headColumn;
  ChildrenStart(headLine, headColumn);
  // Positions ahead of the point where the children begin belong to the item's own header, even if
  // a child's line range covers them.
  if (ALineNr < headLine || (ALineNr == headLine && AColumn < headColumn)) return self;
  TCodeItemList answers;
  for (int i = 0; i < ChildCount(); ++i)
    if (TCodeItem* found = Children(i)->ItemAtLineColumn(ALineNr, AColumn)) answers.push_back(found);
  if (answers.empty()) return self;
  if (answers.size() == 1) return answers.front();
  // Several declarations on one line: the last one that starts at or before the column.
  for (size_t i = answers.size(); i-- > 0;)
    if (answers[i]->ItemStartPos() - 1 <= AColumn) return answers[i];
  // The start positions count from 1 and AColumn from 0. With two fields starting at 3 and 10 on
  // one line, column 5 gives the first; a column before both also ends here with the first.
  return answers.front();
}

// --- letting go of a tree -------------------------------------------------------------------

void TCodeItem::DetachLinks() {
  // Cuts both directions: the links others hold to this item, then the links it holds to
  // documentation, parent reference and region.
  ReleaseLinks();
  if (!FExtras) return;
  for (TItemLink<TDocItem>& doc : FExtras->DocRefs) doc.Clear();
  FExtras->ParentRef.Clear();
  FExtras->Region.Clear();
}

void DetachTreeLinks(TCodeItem* Root) {
  if (!Root) return;
  // Depth first without recursion: a tree may be deep.
  std::vector<TCodeItem*> pending{Root};
  while (!pending.empty()) {
    TCodeItem* item = pending.back();
    pending.pop_back();
    item->DetachLinks();
    // Pushed last to first so that the first child is taken off the stack next and the tree is
    // handled in source order.
    for (int i = item->ChildCount(); i-- > 0;) pending.push_back(item->Children(i));
  }
}

void TCodeItem::ChildrenStart(int& Line, int& Column) const {
  const TCodeBlockInfo* info = HasBlockInfo() ? FExtras->BlockInfo.get() : nullptr;
  Line = info ? info->StartLine : HeaderEndLine();
  Column = info ? info->StartPos : HeaderEndPos();
}

// --- declarations ---------------------------------------------------------------------------

void TCodeItem::WrapDeclaration(TStrings& AStrings, int AIndention, int ATabWidth, int AWrapWidth) const {
  // The target list may already hold lines; remembering the count keeps those from being indented
  // with the new ones.
  const int first = AStrings.Count();
  TStringWrapper wrapper(&AStrings, AIndention, AWrapWidth, ATabWidth);
  wrapper.SetLanguage(LanguageKind());
  TStringList lines;
  lines.SetText(GetDeclaration());
  wrapper.WrapStrings(lines);
  // An item placed at column 1 or before has nothing to indent.
  if (const int indention = Indention(); indention > 0 && AStrings.Count() > first)
    IndentStrings(AStrings, first, AStrings.Count() - 1, indention);
}

void TCodeItem::AssignDeclaration(const TCodeItem* Source) {
  KYX_ASSERT(Source != nullptr, "AssignDeclaration from no item");
  if (Source == this) return;
  // Announced while FName still holds the old name, so NameChanging can see both.
  NameChanging(Source->FName.Text());
  FName = Source->FName;
  FVisibility = Source->FVisibility;
  SetHintDirectives(Source->GetHintDirectives());
  SetDeprecatedInfo(Source->DeprecatedInfo());
  CopyOwnLanguage(Source);
  SetAttributes(Source->Attributes());
  SetTypeConstraints(Source->TypeConstraints());
  SetRefTypeName(Source->StoredRefTypeName());
}

// Copies the declaration, positions, texts and options, but not the children, the ParentRef or the
// documentation links: the target keeps its own place in the tree.
void TCodeItem::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TCodeItem*>(Source);
  if (!source) {
    TEditable::Assign(Source);
    return;
  }
  if (source == this) return;
  AssignDeclaration(source);
  if (source->HasBlockInfo())
    BlockInfo() = *source->FExtras->BlockInfo;
  else
    ClearBlockInfo();
  SetDocumentation(source->FExtras ? source->FExtras->Documentation.get() : nullptr);
  // The lines are kept from LineNr and Indention from ItemStartPos: those go first.
  FLineNr = source->FLineNr;
  SetPosition(pfEndLine, source->EndLine());
  SetPosition(pfHeaderEndLine, source->HeaderEndLine());
  for (const TPositionField field : {pfEndPos, pfHeaderEndPos, pfItemStartPos, pfIndention})
    SetPosition(field, source->Position(field));
  SetOneLiner(source->GetOneLiner());
  SetPosition(pfPrologLine, source->PrologLine());
  FUserOptions = source->FUserOptions;
  // When only this item has extras, 0 is written so that old high options do not survive the copy.
  if (source->FExtras || FExtras) Extras().HighUserOptions = source->FExtras ? source->FExtras->HighUserOptions : 0u;
  SetModelTag(source->ModelTag());
}

// --- documentation --------------------------------------------------------------------------

TStringList& TCodeItem::Documentation() {
  // Creates an empty list on demand. HasDocumentation therefore looks at the line count, not only
  // at whether a list exists.
  std::unique_ptr<TStringList>& lines = Extras().Documentation;
  if (!lines) lines = std::make_unique<TStringList>();
  return *lines;
}

bool TCodeItem::HasDocumentation() const {
  return FExtras && FExtras->Documentation && FExtras->Documentation->Count() > 0;
}

void TCodeItem::SetDocumentation(const TStrings* Value) {
  if (!Value || Value->Count() == 0) {
    ClearDocumentation();
    return;
  }
  // The item's own list may be passed back in; assigning it to itself is skipped.
  if (FExtras && Value == FExtras->Documentation.get()) return;
  Documentation().Assign(Value);
}

void TCodeItem::AssignDocToStrings(TStrings& Strings) const {
  TStringsUpdate update(Strings);
  Strings.Clear();
  if (HasDocumentation()) Strings.SetText(FExtras->Documentation->Text());
}

void TCodeItem::ClearDocRefs() {
  if (!FExtras) return;
  FExtras->DocRefs[dkDocumentation].Clear();
  FExtras->DocRefs[dkOneLiner].Clear();
}

void TCodeItem::SetDocRefs(TDocKind Kind, TDocItem* Value) {
  if (Value || FExtras) Extras().DocRefs[Kind].Set(Value);
}

// --- fields kept apart ----------------------------------------------------------------------

TCodeItem::TExtras& TCodeItem::Extras() {
  // Writing goes through here and makes the block if needed; reading tests FExtras first, so just
  // looking at an item does not make it grow.
  if (!FExtras) FExtras = std::make_unique<TExtras>();
  return *FExtras;
}

const QString& TCodeItem::EmptyText() {
  // Gives getters that return a reference something lasting to refer to when there are no extras.
  static const QString empty;
  return empty;
}

void TCodeItem::SetOneLiner(const QString& Value) {
  if (!Value.isEmpty() || FExtras) Extras().OneLiner = Value;
}

void TCodeItem::SetAttributes(const QString& Value) {
  if (!Value.isEmpty() || FExtras) Extras().Attributes = Value;
}

void TCodeItem::SetCOMWrapper(TObject* Value) {
  if (Value || FExtras) Extras().COMWrapper = Value;
}

void TCodeItem::SetDeprecatedInfo(const QString& Value) {
  if (!Value.isEmpty() || FExtras) Extras().DeprecatedInfo = Value;
}

void TCodeItem::SetModelTag(int Value) {
  if (Value != 0 || FExtras) Extras().ModelTag = Value;
}

void TCodeItem::SetTypeConstraints(const QString& Value) {
  if (!Value.isEmpty() || FExtras) Extras().TypeConstraints = Value;
}

// --- state, options and checks --------------------------------------------------------------

void TCodeItem::GetStateAttrs(TDictionary& State) const {
  // The published properties are collected by name, skipping those that cannot be read. The two
  // end lines are then added under the plain names EndLine and HeaderEndLine, but with the stored
  // values, not the computed maximum.
  TObjectAccess access(TPublishedRef(static_cast<IPublished*>(const_cast<TCodeItem*>(this))));
  for (int i = 0; i < access.Count(); ++i)
    if (access.IsReadProp(i)) State.AddNameValue(access.Names(i), access.Values(i));
  State.AddInteger(QStringLiteral("EndLine"), EndLineValue());
  State.AddInteger(QStringLiteral("HeaderEndLine"), HeaderEndLineValue());
}

void TCodeItem::SetUserOptions(uint32_t Index, bool Value) {
  // Index is a bit mask, not a position. Setting 0x104 puts 0x04 into the item's own byte and
  // 0x100 into the extras; clearing high bits on an item without extras does nothing.
  const auto low = static_cast<uint8_t>(Index);
  if (Value)
    FUserOptions |= low;
  else
    FUserOptions &= static_cast<uint8_t>(~low);
  // The bits above the item's own byte; the constants of the model all lie in it.
  if (const uint32_t high = Index & ~uint32_t(0xFF); high != 0 && (Value || FExtras)) {
    if (Value)
      Extras().HighUserOptions |= high;
    else
      Extras().HighUserOptions &= ~high;
  }
}

// Wider than the name suggests: strict protected and everything ranked above it count, as does
// scDefault.
bool TCodeItem::IsPublic() const { return FVisibility == scDefault || FVisibility >= scStrictProtected; }

// Loses the finer value: setting True on a protected item makes it scPublic, although IsPublic was
// already True.
void TCodeItem::SetIsPublic(bool Value) { FVisibility = Value ? scPublic : Language()->PrivateVisibility(); }

void TCodeItem::CheckNewName(const QString& OldName, const QString& NewName) const {
  // The form of the name is checked first, so an invalid name is reported as invalid and not
  // searched for among the siblings.
  Language()->IdentValidator()->CheckValidSimpleIdent(NewName);
  CheckDuplicates(OldName, NewName);
}

void TCodeItem::CheckDuplicates(const QString& OldName, const QString& NewName) const {
  // A name the language considers equal passes at once. In a language that ignores case, changing
  // count to Count would otherwise find the item itself and be refused as a duplicate.
  if (Language()->SameText(OldName, NewName)) return;
  const TCodeItem* nameSpace = ParentRef();
  if (!nameSpace) return;
  int index;
  if (nameSpace->FindChildOnName(NewName, index)) throw EKvToolsException(QuotedExistsMessage(NewName));
}

bool TCodeItem::IsNameAcceptedInNameSpace(const TCodeItem* NameSpace) const {
  int index;
  return !(NameSpace && NameSpace->FindChildOnName(FName.Text(), index));
}

// Takes the last child each time, so no remaining entry has to move up.
void TCodeItem::Clear() {
  while (ChildCount() > 0) DeleteChild(Last());
  KYX_ASSERT(FChildren.empty(), "A child list is left after Clear");
}

// A routine is a declaration when it is public or marked forward, and an implementation otherwise.
// For a routine exactly one of this and IsProcImpl holds; for null and other items both are False.
bool TCodeItem::IsProcDecl(const TCodeItem* Item) {
  return Item && Item->IsProcDataItem() && (Item->IsPublic() || Item->HasForwardDirective());
}

bool TCodeItem::IsProcImpl(const TCodeItem* Item) {
  return Item && Item->IsProcDataItem() && !(Item->IsPublic() || Item->HasForwardDirective());
}

void TCodeItem::LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind Language) {
  if (TCodeItemModel* model = CodeItemModel()) model->LoadClasses(Strings, Kinds, Language);
}

void TCodeItem::LoadClassesBuffered(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind Language) {
  // Loaded into a list of its own first, so if loading throws, Strings still has its old content.
  // Unlike LoadClasses, which appends, this replaces what was there, even with nothing.
  TStringList buffer;
  LoadClasses(buffer, Kinds, Language);
  TStringsUpdate update(Strings);
  Strings.Clear();
  Strings.AddStrings(buffer);
}

// Hooks that do nothing here. AttachChild calls this one on each ancestor after the item is in
// place, and RemoveChild calls the next before the item leaves.
void TCodeItem::SubtreeInserted(TCodeItem*) {}

void TCodeItem::SubtreeRemoving(TCodeItem*) {}

// --- tag comment items ----------------------------------------------------------------------

TKvTagData::TKvTagData() { SetKind(ckKvTag); }

// --- free routines --------------------------------------------------------------------------

namespace {

bool IsAsciiLetter(QChar C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
bool IsAsciiDigit(QChar C) { return C >= u'0' && C <= u'9'; }

bool IsValidIdent(QStringView Ident, bool Extended) {
  if (Ident.isEmpty()) return false;
  // Extended admits letters beyond ASCII, but digits stay ASCII in both forms and may not come
  // first: Größe is valid only when extended, and 1a is refused in either.
  auto isLetter = [Extended](QChar C) { return C == u'_' || IsAsciiLetter(C) || (Extended && C.isLetter()); };
  if (!isLetter(Ident[0])) return false;
  for (qsizetype i = 1; i < Ident.size(); ++i)
    if (!isLetter(Ident[i]) && !IsAsciiDigit(Ident[i])) return false;
  return true;
}

// Indexed by the ordinal of TClassKind, so the order has to match the enumeration; the empty first
// entry stands for clUndefined.
const QStringView ClassKindKeywords[] = {u"",       u"class",         u"interface",     u"record", u"object",
                                         u"dispinterface", u"class helper", u"record helper", u"module"};

// Indexed by the language mode ordinal. With its fixed size, a mode added without a name would
// compile and show as empty text.
const QStringView LanguageModeNames[DelphiLanguageModeCount] = {
    u"Delphi 7 win32",       u"Delphi 2005 win32",    u"Delphi 2006 win32",    u"Delphi 2009 win32",
    u"Delphi 2010 win32",    u"Delphi XE win32",      u"Delphi XE2 win32/64",  u"Delphi XE3 win32/64",
    u"Delphi XE4 win32/64",  u"Delphi XE5 win32/64",  u"Delphi XE6 win32/64",  u"Delphi XE7 win32/64",
    u"Delphi XE8 win32/64",  u"Delphi 10 Seattle",    u"Delphi 10.1 Berlin",   u"Delphi 10.2 Tokyo",
    u"Delphi 10.3 Rio",      u"Delphi 10.4 Sydney",   u"Delphi 11 Alexandria", u"Delphi 12 Athens"};

struct TDisplayNames {
  QStringView Singular;
  QStringView Plural;
};

// Display names of the item kinds; the class kinds take their keywords as singular.
TDisplayNames KindDisplayNames(TCodeItemKind Kind) {
  // Kinds without a name of their own, ckKvTag for one, fall to the default and are shown as Item.
  switch (Kind) {
    case ckNone: return {u"none", u"none"};
    case ckError: return {u"Error", u"Errors"};
    case ckModule: return {u"Module", u"Modules"};
    case ckUses: return {u"Uses clause", u"Uses clauses"};
    case ckDelegate: return {u"Delegate", u"Delegates"};
    case ckFunctionPointer: return {u"Function pointer", u"Function pointers"};
    case ckMethodReference: return {u"Method reference", u"Method references"};
    case ckNameSpace: return {u"Namespace", u"Namespaces"};
    case ckEnum: return {u"Enumerate", u"Enumerates"};
    case ckEnumValue: return {u"Enumerate value", u"Enumerate values"};
    case ckUnhandledType: return {u"Other Type", u"Other Types"};
    case ckProcedure: return {u"Procedure", u"Procedures"};
    case ckClass: return {ClassKindKeywords[clClass], u"Classes"};
    case ckInterface: return {ClassKindKeywords[clInterface], u"Interfaces"};
    case ckRecord: return {ClassKindKeywords[clRecord], u"Records"};
    case ckObject: return {ClassKindKeywords[clObject], u"Objects"};
    case ckDispInterface: return {ClassKindKeywords[clDispInterface], u"dispinterfaces"};
    case ckHelper: return {ClassKindKeywords[clHelper], u"Class Helpers"};
    case ckRecordHelper: return {ClassKindKeywords[clRecordHelper], u"Record Helpers"};
    case ckField: return {u"Field", u"Fields"};
    case ckMethod:
    case ckMethodImpl: return {u"Method", u"Methods"};
    case ckProperty: return {u"Property", u"Properties"};
    case ckEvent: return {u"Event", u"Events"};
    case ckResClause: return {u"Method Resolution Clause", u"Method Resolution Clauses"};
    case ckVariantSection: return {u"Record Variant Section", u"Record Variant Sections"};
    default: return {u"Item", u"Items"};
  }
}

void CheckDisplayLanguage(TSourceLanguageKind Language) {
  KYX_ASSERT(Language == lanUndefined || Language == lanPascal, "Display names exist for the Pascal language only");
}

}  // namespace

bool IsValidBasicIdent(QStringView Ident) { return IsValidIdent(Ident, false); }

bool IsValidExtendedIdent(QStringView Ident) { return IsValidIdent(Ident, true); }

QString SpaceHintDirsStr(THintDirectives Dirs, const QString& DeprecatedInfo, const QString& Separator) {
  // The leading blank is added only when there is text, so the result can be appended to a
  // declaration without leaving a trailing space.
  const QString text = HintDirectivesToString(Dirs, DeprecatedInfo, Separator);
  return text.isEmpty() ? text : u' ' + text;
}

TClassKind CodeItemKindToClassKind(TCodeItemKind Kind) {
  // Converts by the offset from ckClass, and ClassKindToCodeItemKind does the reverse. Both rely
  // on the two enumerations listing the class kinds in the same unbroken order; modules lie
  // outside that run and are handled separately.
  if (ClassKinds.Contains(Kind)) return static_cast<TClassKind>(clClass + (Kind - ckClass));
  return Kind == ckModule ? clModule : clUndefined;
}

TCodeItemKind ClassKindToCodeItemKind(TClassKind Kind) {
  if (Kind == clUndefined) return ckNone;
  if (Kind == clModule) return ckModule;
  KYX_ASSERT(Kind >= clClass && Kind <= clRecordHelper, "Class kind out of range");
  return static_cast<TCodeItemKind>(ckClass + (Kind - clClass));
}

QString ClassKindStr(TClassKind Kind, TSourceLanguageKind) {
  KYX_ASSERT(Kind <= clModule, "Class kind out of range");
  return ClassKindKeywords[Kind].toString();
}

TClassKind StrToClassKind(const QString& Value, TSourceLanguageKind) {
  // Starts behind clUndefined, whose keyword is empty. Case is ignored, and unknown text gives
  // clUndefined.
  for (int k = clClass; k <= clModule; ++k)
    if (SameText(ClassKindKeywords[k], Value)) return static_cast<TClassKind>(k);
  return clUndefined;
}

QString ModuleSectionStr(TModuleSectionKind Kind) {
  switch (Kind) {
    case msInterface: return QStringLiteral("interface");
    case msImplementation: return QStringLiteral("implementation");
    case msInitialization: return QStringLiteral("initialization");
    case msFinalization: return QStringLiteral("finalization");
    // A format pattern and not a finished text: the caller has to fill in the file name.
    case msIncludeFile: return QStringLiteral("{$I %s}");
  }
  AssertFailed(QStringLiteral("Module section out of range"), __FILE__, __LINE__);
}

QString ClassDirectiveStr(TClassDirective Directive) {
  switch (Directive) {
    case cldAbstract: return QStringLiteral("abstract");
    case cldPureAbstract: return QStringLiteral("pureabstract");
    case cldSealed: return QStringLiteral("sealed");
    case cldReintroduce: return QStringLiteral("new");
    case cldUnsafe: return QStringLiteral("unsafe");
    case cldPacked: return QStringLiteral("packed");
    case cldStatic: return QStringLiteral("static");
    case cldPartial: return QStringLiteral("partial");
    case cldForward: return QStringLiteral("forward");
  }
  AssertFailed(QStringLiteral("Class directive out of range"), __FILE__, __LINE__);
}

QString PascalClassDirectiveStr(TClassDirectives Directives) {
  // Only these two directives yield text here; abstract wins when both are set, and the others are
  // ignored.
  if (Directives.Contains(cldAbstract)) return QStringLiteral("abstract");
  if (Directives.Contains(cldSealed)) return QStringLiteral("sealed");
  return QString();
}

QString FieldKindStr(TFieldKind Kind) {
  switch (Kind) {
    case fkInstance: return QStringLiteral("Instance Field");
    case fkStatic: return QStringLiteral("Static Field");
    case fkConst: return QStringLiteral("Constant");
    case fkResourceString: return QStringLiteral("resourcestring");
    case fkStaticThread: return QStringLiteral("Static Thread Field");
  }
  AssertFailed(QStringLiteral("Field kind out of range"), __FILE__, __LINE__);
}

TCodeSectionKind FieldKindToSectionKind(TFieldKind Kind) {
  switch (Kind) {
    case fkInstance: return cskVar;
    case fkStatic: return cskClassVar;
    case fkConst: return cskConst;
    case fkResourceString: return cskResourceString;
    case fkStaticThread: return cskClassThreadVar;
  }
  AssertFailed(QStringLiteral("Field kind out of range"), __FILE__, __LINE__);
}

QString CodeSectionKindStr(TCodeSectionKind Kind) {
  switch (Kind) {
    case cskUndefined: return QString();
    case cskVar: return QStringLiteral("var");
    case cskClassVar: return QStringLiteral("class var");
    case cskConst: return QStringLiteral("const");
    case cskResourceString: return QStringLiteral("resourcestring");
    case cskType: return QStringLiteral("type");
    case cskLabel: return QStringLiteral("label");
    case cskThreadVar: return QStringLiteral("threadvar");
    case cskClassThreadVar: return QStringLiteral("class threadvar");
  }
  AssertFailed(QStringLiteral("Code section kind out of range"), __FILE__, __LINE__);
}

QString ErrorTypeStr(TSourceMessageType Value) {
  switch (Value) {
    case smtError: return QStringLiteral("Error");
    case smtWarning: return QStringLiteral("Warning");
    case smtInfo: return QStringLiteral("Information");
  }
  AssertFailed(QStringLiteral("Message type out of range"), __FILE__, __LINE__);
}

QString DelphiLanguageModeAsStr(TDelphiLanguageMode Mode) {
  KYX_ASSERT(Mode < DelphiLanguageModeCount, "Language mode out of range");
  return LanguageModeNames[Mode].toString();
}

void LoadDelphiLanguageModes(TStrings& Strings) {
  TStringsUpdate update(Strings);
  Strings.Clear();
  // Offers only the modes from dlmDelphiXE9Win32 on, so a list index is not a mode ordinal: index
  // 0 stands for dlmDelphiXE9Win32, and that value has to be added to get the mode back.
  for (int m = dlmDelphiXE9Win32; m <= dlmDelphi12Win32; ++m)
    Strings.Add(DelphiLanguageModeAsStr(static_cast<TDelphiLanguageMode>(m)));
}

QString CodeItemDisplayName(const TCodeItem* Item) {
  KYX_ASSERT(Item != nullptr, "CodeItemDisplayName of no item");
  return CodeItemDisplayName(Item->Kind(), Item->LanguageKind());
}

QString CodeItemDisplayName(TCodeItemKind Kind, TSourceLanguageKind Language) {
  CheckDisplayLanguage(Language);
  return KindDisplayNames(Kind).Singular.toString();
}

QString CodeItemDisplayNamePlural(TCodeItemKind Kind, TSourceLanguageKind Language) {
  CheckDisplayLanguage(Language);
  return KindDisplayNames(Kind).Plural.toString();
}

bool StrToPascalMethodKind(QStringView S, TMethodKind& MethodKind) {
  // The length test also makes reading the first character valid for empty text. That character
  // picks the one keyword that can match, and the full comparison follows below.
  if (S.size() < 6) return false;
  QStringView keyword;
  TMethodKind kind;
  switch (S[0].toUpper().unicode()) {
    case u'C': keyword = u"CONSTRUCTOR"; kind = mkConstructor; break;
    case u'D': keyword = u"DESTRUCTOR"; kind = mkDestructor; break;
    case u'F': keyword = u"FUNCTION"; kind = mkFunction; break;
    case u'O': keyword = u"OPERATOR"; kind = mkOperator; break;
    case u'P': keyword = u"PROCEDURE"; kind = mkProcedure; break;
    default: return false;
  }
  // MethodKind is written only after a full match, so a caller's value survives a failed call.
  if (!SameText(S, keyword)) return false;
  MethodKind = kind;
  return true;
}

void CheckMethodKinds() {
  // Runs each kind through both conversions, which catches a keyword changed in MethodKindStr but
  // not in StrToPascalMethodKind.
  for (int k = mkConstructor; k <= mkOperator; ++k) {
    const auto mk = static_cast<TMethodKind>(k);
    TMethodKind back = mkMethod;
    KYX_ASSERT_MSG(StrToPascalMethodKind(MethodKindStr(mk), back) && back == mk,
                   Format(u"Method kind keyword \"%s\" does not convert back", {MethodKindStr(mk)}));
  }
}

int MethodKindOrderValue(TMethodKind MK) {
  // Functions and plain methods share the rank of procedures, so sorting by kind mixes them and
  // lets the name decide.
  if (MK == mkFunction || MK == mkMethod) return mkProcedure;
  return MK;
}

TCodeItem* NormalizeBookmarkableItem(TCodeItem* Item) {
  // Null and unplaced items have no line to mark. From the others the loop below climbs until the
  // parent is a container, so a routine nested in a method ends up as that method; what is found
  // counts only if its kind is in the set.
  if (!Item || Item->LineNr() < 0) return nullptr;
  while (Item->Parent() && !ContainerKinds.Contains(Item->Parent()->Kind())) Item = Item->Parent();
  static const TCodeItems bookmarkable =
      DelegateKinds + ClassKinds +
      TCodeItems{ckEnum, ckProcedure, ckField, ckMethod, ckProperty, ckEvent, ckResClause, ckMethodImpl};
  return bookmarkable.Contains(Item->Kind()) ? Item : nullptr;
}

void GetNormalizedContainerAndItem(TCodeItem*& Item, TCodeItem*& Container) {
  // An Item that is a container itself comes back unchanged as both results.
  Container = Item;
  while (Container && !ContainerKinds.Contains(Container->Kind())) {
    // Goes to the linked declaration before climbing. For a method implementation, Item becomes
    // the declaration and Container the class around it, not the place where the body stands. If
    // no container is found on the way up, Container ends as null and Item as the topmost item
    // reached.
    if (TCodeItem* declaration = Container->LinkedDeclaration()) Container = declaration;
    Item = Container;
    Container = Container->Parent();
  }
}

}  // namespace kyx
