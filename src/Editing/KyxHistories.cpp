/*
 * Remembers visited code positions and a set of favorite items per source file, both as bookmarks
 * that can find their item again after the text has changed. A bookmark captures names, kind,
 * signature and line; LocateCodeItem searches a module tree for the best match and captures that
 * afresh. The history list keeps its newest entry at the end, drops equal older ones and passes a
 * chosen entry to OnNavigate. The favorites store copies favorite flags out of a tree and sets
 * them again in a later one. Both lists persist as XML. InitializeKyxHistories must run before the
 * accessor functions are used.
 */
#include "Editing/KyxHistories.h"

#include "Caches/ModuleCaches.h"
#include "Common/Kyx.ImagesConst.h"
#include "Engine/CodeItems.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Forms.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"
#include "World/LogStrms.h"
#include "XML/KvXMLDOM.h"
#include "XML/XMLFilers.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <algorithm>

namespace kyx {

// Passed along with each trace text. It is atomic so that it can change while other threads trace;
// relaxed loads suffice because no other data is published through it.
std::atomic<uint32_t> KyxHistoryTrace{32};

namespace {

void Trace(const QString& Msg) { OutputDebugStr(Msg, KyxHistoryTrace.load(std::memory_order_relaxed)); }
void TraceFmt(QStringView Msg, std::initializer_list<TVarRec> Args) {
  OutputDebugStrFmt(Msg, Args, KyxHistoryTrace.load(std::memory_order_relaxed));
}

// Falls back to DefaultLanguage when the kind has no language instance, as may happen for a
// bookmark whose language was not stored or not recognized.
TSourceLanguage* LanguageOf(TSourceLanguageKind Kind) {
  TSourceLanguage* language = TSourceLanguage::Instance(Kind);
  return language ? language : DefaultLanguage;
}

// Identifiers compare by the rules of the language, so case counts only where the language says
// so. Without a language the comparison ignores case.
bool SameIdent(TSourceLanguage* Language, const QString& S1, const QString& S2) {
  return Language ? Language->SameText(S1, S2) : SameText(S1, S2);
}

// The parameter list that a routine or array property shows; nil for other items and for a
// text that does not parse. Overloaded: the routine carries the overload directive.
std::unique_ptr<TParamList> ItemParamList(TCodeItem* Item, bool& Overloaded, bool& IsArrayProperty) {
  Overloaded = false;
  IsArrayProperty = false;
  try {
    if (auto* proc = dynamic_cast<TProcItem*>(Item)) {
      // A Pascal implementation may leave out the overload directive and even the parameters, so
      // the declaration is read when there is one. This also gives both halves of a routine the
      // same signature.
      TProcItem* source = proc->Decl() ? proc->Decl() : proc;
      // Set before the list is parsed: if CreateParamList throws, the caller still learns that the
      // routine is overloaded and gets nullptr for the list.
      Overloaded = source->IsOverload();
      return source->CreateParamList();
    }
    if (auto* prop = dynamic_cast<TPropertyItem*>(Item); prop && !prop->ArrayStr().isEmpty()) {
      IsArrayProperty = true;
      return CreateParamListL(prop->ArrayStr(), Item->LanguageKind());
    }
  } catch (const Exception& E) {
    Trace(QStringLiteral("Parameter list not read: ") + E.Message());
  }
  return nullptr;
}

// The parser keeps implementations whose class it does not know below stub classes and stub
// methods without a place in the source; a bookmark never stands for such an item.
bool InSource(const TCodeItem* Item) { return Item->LineNr() >= 0; }

// Yields an empty text both for items that take no parameters and for lists that do not parse, so
// two such items count as equal in signature.
QString ItemParamSignature(TCodeItem* Item) {
  bool overloaded = false;
  bool arrayProperty = false;
  std::unique_ptr<TParamList> list = ItemParamList(Item, overloaded, arrayProperty);
  return list ? list->Signature() : QString();
}

// The kind of an enumeration name; ckNone for an unknown name.
TCodeItemKind KindOfName(const QString& Name) {
  int ordinal = 0;
  if (!Name.isEmpty() && CodeItemKindTypeInfo().FindOrdinal(Name, ordinal)) return static_cast<TCodeItemKind>(ordinal);
  return ckNone;
}

// The files store kinds by name and not by number, so KindOfName still reads them correctly if the
// order of the enumeration changes.
QString KindName(TCodeItemKind Kind) { return CodeItemKindTypeInfo().NameOf(Kind); }

// The attributes "name", "container", "signature" and "params" that both files give a
// bookmark (an empty value is not written, a missing one reads as empty).
void WriteBookmarkNames(TDictionary& Attributes, const TKyxCodeItemBookMark& Bookmark) {
  Attributes.AddValue(QStringLiteral("name"), Bookmark.Name());
  Attributes.AddValue(QStringLiteral("container"), Bookmark.Container());
  Attributes.AddValue(QStringLiteral("signature"), Bookmark.ParamSignature());
  Attributes.AddValue(QStringLiteral("params"), Bookmark.CallParams());
}

// Counterpart of WriteBookmarkNames: the attribute names must stay the same in both, or stored
// bookmarks lose the field.
void ReadBookmarkNames(const TDictionary& Attributes, TKyxCodeItemBookMark& Bookmark) {
  Bookmark.SetName(Attributes.Values(QStringLiteral("name")));
  Bookmark.SetContainer(Attributes.Values(QStringLiteral("container")));
  Bookmark.SetParamSignature(Attributes.Values(QStringLiteral("signature")));
  Bookmark.SetCallParams(Attributes.Values(QStringLiteral("params")));
}

// The declaration order matters at program end: static objects are destroyed in reverse, so the
// options are still there when the destructor of the logger asks whether logging is on.
std::unique_ptr<TKyxHistoryOptions> GHistoryOptions;
std::unique_ptr<TNavigationLogger> GNavigationLogger;
std::unique_ptr<TKyxHistoryManager> GHistoryManager;
std::unique_ptr<TKyxFavoritesStore> GFavoritesStore;

}  // namespace

// --- TKyxCodeItemBookMark ---------------------------------------------------------------------

TKyxCodeItemBookMark::~TKyxCodeItemBookMark() = default;

// The container path uses single colons and the item itself is set off by two. With container
// "TOuter:TInner", name "Run" and call parameters "( )" the result is "TOuter:TInner::Run( )".
QString TKyxCodeItemBookMark::Caption() const {
  const QString result = FName + FCallParams;
  return FContainer.isEmpty() ? result : FContainer + QStringLiteral("::") + result;
}

QString TKyxCodeItemBookMark::GetItemName(TCodeItem* Item) {
  if (!Item) return QString();
  TSourceLanguage* language = Item->Language();
  std::shared_ptr<TIdentifierValidator> validator = language ? language->IdentValidator() : nullptr;
  const QString name = Item->RefTypeName();
  return validator ? validator->ExtractRefTypeName(name, false) : name;
}

// Builds the path of enclosing items from the outside in, leaving out the module. LocateContainer
// later walks the same path downwards, so the separator and the way names are extracted must match
// there.
QString TKyxCodeItemBookMark::GetContainerName(TCodeItem* Item) {
  if (!Item) return QString();
  if (Item->Kind() == ckMethodImpl) {
    auto* impl = dynamic_cast<TMethodImplItem*>(Item);
    // An implementation without a known declaration has no class item to climb from. Its container
    // is then taken from the class name in its own heading.
    if (impl && !impl->Decl()) {
      TSourceLanguage* language = Item->Language();
      std::shared_ptr<TIdentifierValidator> validator = language ? language->IdentValidator() : nullptr;
      const QString base = impl->RefBaseClass().isEmpty() ? impl->BaseClass() : impl->RefBaseClass();
      return validator ? validator->ExtractRefTypeName(base, true) : base;
    }
    // From here on the climb starts at the declaration, whose parents are the real enclosing
    // classes; the implementation itself stands outside of them.
    if (impl) Item = impl->Decl();
  }
  QString result;
  for (TCodeItem* parent = Item->Parent(); parent && parent->Kind() != ckModule;) {
    // A parent that is itself linked to a declaration is replaced by it before its name is taken,
    // so the path follows the declared nesting.
    if (parent->LinkedDeclaration()) {
      parent = parent->LinkedDeclaration();
      continue;
    }
    const QString name = GetItemName(parent);
    // Each outer name goes in front: starting at an item inside TInner, the result is first
    // "TInner" and then "TOuter:TInner". Parents without a name are skipped and leave no empty
    // part.
    if (!name.isEmpty()) result = result.isEmpty() ? name : name + u':' + result;
    parent = parent->Parent();
  }
  return result;
}

// Fills the bookmark from the item and returns the item actually captured, which may differ from
// the one passed in because it is normalized first. When normalizing yields nothing, the result is
// nullptr and the earlier contents of the bookmark stay untouched. A null argument is a caller
// error and asserts.
TCodeItem* TKyxCodeItemBookMark::CaptureCodeItem(TCodeItem* Item) {
  KYX_ASSERT(Item != nullptr, "CaptureCodeItem: no item");
  Trace(QStringLiteral("Capturing CodeItem: ") + Item->Declaration());
  TCodeItem* item = NormalizeBookmarkableItem(Item);
  if (!item) return nullptr;
  FLineNumber = item->LineNr();
  FName = GetItemName(item);
  FContainer = GetContainerName(item);
  FKind = item->Kind();
  FLanguage = item->LanguageKind();
  FCallParams.clear();
  FParamSignature.clear();
  FIsProcDeclaration = false;
  bool overloaded = false;
  bool arrayProperty = false;
  std::unique_ptr<TParamList> list = ItemParamList(item, overloaded, arrayProperty);
  if (auto* proc = dynamic_cast<TProcItem*>(item)) {
    // Marks the declaration half of a routine that also has an implementation. LocateCodeItem
    // needs this to choose between the two, since they share name, kind and container.
    FIsProcDeclaration = item->IsProcDataItem() && proc->Impl() != nullptr;
    // Only overloaded routines show their parameters, because the name alone would not tell them
    // apart. Others get "(...)" if they take parameters and "( )" if they take none or the list
    // could not be read.
    if (overloaded)
      FCallParams = QStringLiteral("(%s)");
    else if (list && list->Count() > 0)
      FCallParams = QStringLiteral("(...)");
    else
      FCallParams = QStringLiteral("( )");
  } else if (arrayProperty) {
    FCallParams = QStringLiteral("[%s]");
  }
  if (list) {
    FParamSignature = list->Signature();
    // Only "(%s)" and "[%s]" take the call list; the list's text is never read as a format.
    if (FCallParams.contains(QStringLiteral("%s"))) FCallParams.replace(QStringLiteral("%s"), list->BuildCallList());
  } else {
    // Without a parsed list the placeholder is removed, so an overloaded routine shows "()" and an
    // array property "[]".
    FCallParams.remove(QStringLiteral("%s"));
  }
  return item;
}

// Follows the stored path from the root, taking the first matching child at each step. An empty
// path yields the root itself, which is right for items at module level. One part that is not
// found makes the whole search fail; the caller then falls back to the line number and the bare
// name.
TCodeItem* TKyxCodeItemBookMark::LocateContainer(TCodeItem* Root) const {
  if (!Root) return nullptr;
  TCodeItem* current = Root;
  TSourceLanguage* language = LanguageOf(FLanguage);
  const QStringList parts = FContainer.split(u':', Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    TCodeItem* found = nullptr;
    for (int i = 0; i < current->ChildCount() && !found; ++i) {
      TCodeItem* child = current->Children(i);
      if (ContainerKinds.Contains(child->Kind()) && InSource(child) && SameIdent(language, GetItemName(child), part))
        found = child;
    }
    if (!found) return nullptr;
    current = found;
  }
  return current;
}

// Finds the item in stages: by container and name, then by declaration or implementation half,
// then by signature. If the name is missing, the remembered line helps out; if the container is
// missing, line and name must agree or the name must be unique in the module. A hit is captured
// again, so this call changes the bookmark; a miss returns nullptr and leaves it as it was.
TCodeItem* TKyxCodeItemBookMark::LocateCodeItem(TModuleItem* Module) {
  Trace(QStringLiteral("Locating Code Item ") + Caption());
  if (!Module) return nullptr;
  TSourceLanguage* language = LanguageOf(FLanguage);
  TCodeItems kinds{FKind};
  // The container is a class, whose children are the declared methods and not their
  // implementations. The search therefore accepts declarations too, and a hit is turned back into
  // its implementation at the end.
  if (FKind == ckMethodImpl) kinds.Include(ckMethod);
  TCodeItem* result = nullptr;
  TCodeItem* container = LocateContainer(Module);
  if (container) {
    QString searchName = FName;
    // A destructor named with a leading tilde is looked up without it: "~TFoo" becomes "TFoo".
    // Since a constructor could bear that same name, the method kind is checked as well.
    const bool destructorSearch = searchName.startsWith(u'~') && kinds.Contains(ckMethod);
    if (destructorSearch) searchName.remove(0, 1);
    auto collect = [&] {
      std::vector<TCodeItem*> found;
      for (int i = 0; i < container->ChildCount(); ++i) {
        TCodeItem* child = container->Children(i);
        if (!kinds.Contains(child->Kind()) || !InSource(child) || !SameIdent(language, GetItemName(child), searchName))
          continue;
        if (destructorSearch) {
          auto* proc = dynamic_cast<TProcItem*>(child);
          if (!proc || proc->MethodKind() != mkDestructor) continue;
        }
        found.push_back(child);
      }
      return found;
    };
    std::vector<TCodeItem*> matches = collect();
    TraceFmt(u"Container %s found.MatchCount = %d", {FContainer, static_cast<int>(matches.size())});
    // A procedure can appear twice at module level, as declaration and as implementation. The half
    // that the bookmark does not mean is dropped: a declaration bookmark drops items that have a
    // declaration elsewhere, other bookmarks drop those that have an implementation.
    if (FKind == ckProcedure && matches.size() > 1) {
      std::erase_if(matches, [&](TCodeItem* Match) {
        auto* proc = dynamic_cast<TProcItem*>(Match);
        if (!proc) return false;
        return FIsProcDeclaration ? proc->Decl() != nullptr : proc->Impl() != nullptr;
      });
      // If that removed all candidates, the unfiltered list is better than none, for example when
      // the wanted half has been deleted from the source.
      if (matches.empty()) matches = collect();
      TraceFmt(u"After correcting %s proc decl/impls MatchCount = %d", {FName, static_cast<int>(matches.size())});
    }
    TraceFmt(u"Final proc %s MatchCount = %d", {FName, static_cast<int>(matches.size())});
    if (matches.empty()) {
      // The container is there but the name is not, so the item may have been renamed. An item of
      // a fitting kind at the old line is accepted whatever its name, and the new name is captured
      // below.
      TCodeItem* atLine = Module->LineNrToItem(FLineNumber);
      if (atLine && kinds.Contains(atLine->Kind())) result = atLine;
    } else if (matches.size() == 1) {
      result = matches.front();
    } else {
      // For these kinds several matches are probably overloads, so the parameter signature
      // decides. For other kinds, or when no signature fits, the first match in tree order is
      // taken.
      static constexpr TCodeItems signatureKinds{ckProperty, ckProcedure, ckMethod, ckMethodImpl};
      if (signatureKinds.Contains(FKind))
        for (TCodeItem* match : matches)
          if (SameIdent(language, ItemParamSignature(match), FParamSignature)) {
            result = match;
            break;
          }
      if (!result) result = matches.front();
    }
  } else {
    TCodeItem* atLine = Module->LineNrToItem(FLineNumber);
    // With the container gone, the line alone would prove too little, so the name must agree here
    // as well.
    if (atLine && kinds.Contains(atLine->Kind()) && SameIdent(language, GetItemName(atLine), FName)) {
      result = atLine;
    } else {
      TCodeItemList named;
      Module->GetItemsOnName(FName, named, kinds, true);
      std::erase_if(named, [](TCodeItem* Item) { return !InSource(Item); });
      // Several items of that name in different containers give no hint which one was meant; the
      // bookmark then counts as not found.
      if (named.size() == 1) result = named.front();
    }
  }
  if (result && FKind == ckMethodImpl && result->Kind() == ckMethod && result->LinkedImplementation())
    result = result->LinkedImplementation();
  // Renews line, name, container and signature from the hit, so that the next search starts from
  // the current state of the source.
  if (result) CaptureCodeItem(result);
  return result;
}

// The line -1 lies before any start line, so CaptureHistoryItem uses an offset of 0 unless someone
// fills in a real cursor position.
TCurrentItemCaptureData InitCurrentItemCaptureData(const QString& ModuleName, TCodeItem* CodeItem) {
  TCurrentItemCaptureData data;
  data.CodeItem = CodeItem;
  data.ModuleName = ModuleName;
  data.LineNumber = -1;
  data.Column = 0;
  return data;
}

std::unique_ptr<TKyxHistoryItem> CreateEditResultBookmark(const QString& FileName, TCodeItem* Item) {
  if (!Item) return nullptr;
  return std::make_unique<TKyxHistoryItem>(FileName, Item);
}

// --- TKyxHistoryOptions -----------------------------------------------------------------------

const TPublishedClass& TKyxHistoryOptions::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TKyxHistoryOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TKyxHistoryOptions"), QStringLiteral("KyxHistories"));
    t->Add(PublishedProperty(QStringLiteral("AddSampledMethods"), &T::AddSampledMethods, &T::SetAddSampledMethods));
    t->Add(PublishedProperty(QStringLiteral("AutoValidate"), &T::AutoValidate, &T::SetAutoValidate));
    t->Add(PublishedProperty(QStringLiteral("DropDownCount"), &T::DropDownCount, &T::SetDropDownCount));
    t->Add(PublishedProperty(QStringLiteral("ExpirationDays"), &T::ExpirationDays, &T::SetExpirationDays));
    t->Add(PublishedProperty(QStringLiteral("Filter"), &T::Filter, &T::SetFilter, &CodeItemKindTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("HistoryLimit"), &T::HistoryLimit, &T::SetHistoryLimit));
    t->Add(PublishedProperty(QStringLiteral("LogNavigation"), &T::LogNavigation, &T::SetLogNavigation));
    t->Add(PublishedProperty(QStringLiteral("SamplingThreshold"), &T::SamplingThreshold, &T::SetSamplingThreshold));
    return t;
  }();
  return *table;
}

// This and the next three setters pull a value outside the range to the nearest limit instead of
// rejecting it: a drop-down count of 100 becomes 40, and 0 becomes 1.
void TKyxHistoryOptions::SetDropDownCount(int Value) { FDropDownCount = std::clamp(Value, 1, 40); }
void TKyxHistoryOptions::SetExpirationDays(int Value) { FExpirationDays = std::clamp(Value, 0, 180); }
void TKyxHistoryOptions::SetHistoryLimit(int Value) { FHistoryLimit = std::clamp(Value, 10, 1000); }
void TKyxHistoryOptions::SetSamplingThreshold(int Value) { FSamplingThreshold = std::clamp(Value, 0, 180); }

// Method declarations and implementations go in and out of the filter together: if either one is
// given, both are set. AddAutoItem thus need not care which half of a method it is offered.
void TKyxHistoryOptions::SetFilter(TCodeItems Value) {
  if (Value.Contains(ckMethod) || Value.Contains(ckMethodImpl)) Value += TCodeItems{ckMethod, ckMethodImpl};
  FFilter = Value;
}

// --- TKyxHistoryItem --------------------------------------------------------------------------

TKyxHistoryItem::TKyxHistoryItem(const QString& AFileName, TCodeItem* AItem) : FFileName(AFileName) {
  if (AItem) CaptureCodeItem(AItem);
}

// Adds to the plain capture that the remembered position must stay inside the item. Only a
// successful capture sets the item valid; a failed one does not reset the flag, which is left to
// Update.
TCodeItem* TKyxHistoryItem::CaptureCodeItem(TCodeItem* Item) {
  TCodeItem* result = TKyxCodeItemBookMark::CaptureCodeItem(Item);
  if (result) {
    FValid = true;
    const int endLine = result->EndLine();
    if (LineNumber() + FLineOffset > endLine) {
      FLineOffset = endLine - LineNumber();
      FColumn = 0;
    }
  }
  return result;
}

// Two entries are equal if they name the same item in the same file. Lines, offsets and columns do
// not count, so visiting one routine at two places leaves a single entry once duplicates are
// removed. The signature keeps overloads apart.
bool TKyxHistoryItem::Equals(const TKyxHistoryItem* Item) const {
  return Item && SameText(FFileName, Item->FFileName) && Kind() == Item->Kind() &&
         SameText(Container(), Item->Container()) && SameText(Name(), Item->Name()) &&
         SameText(ParamSignature(), Item->ParamSignature());
}

// Looks the item up in the current module tree and refreshes its position. It stays invalid if
// there is no cache, no module info, no tree or no match; in these cases the old line number is
// kept.
void TKyxHistoryItem::Update() {
  FValid = false;
  TModuleCache* cache = ModuleCacheIfExists();
  if (!cache) return;
  TModuleCacheLock lock(cache);
  TModuleInfo* info = cache->GetModuleInfoOnName(FFileName);
  if (!info) return;
  // The tree stays alive while the bookmark is located in it, whatever the cache swaps in.
  const std::shared_ptr<TModuleItem> module = info->ModulePtr();
  if (!module) return;
  // Must be read before LocateCodeItem, which overwrites the line number on a hit.
  const int oldLine = LineNumber();
  FValid = LocateCodeItem(module.get()) != nullptr;
  if (FTopLine != -1 && LineNumber() != oldLine) FTopLine += LineNumber() - oldLine;
  // A top line below the item would leave the item outside of the view, so it is given up.
  if (FTopLine < 0 || FTopLine > LineNumber()) FTopLine = -1;
}

bool TKyxHistoryItem::UpdateState() {
  Update();
  return FValid;
}

// The position is refreshed first, so that the handler gets the current line. The call goes on
// even if the item was not found; the handler can see this from the valid flag.
void TKyxHistoryItem::Navigate() {
  Update();
  if (GHistoryManager) GHistoryManager->DoNavigate(this);
}

void TKyxHistoryItem::BringToFront() {
  if (GHistoryManager) GHistoryManager->BringToFront(this);
}

// Stores a bare position without a code item. Names and kind from an earlier capture must be
// cleared, otherwise the update before navigating could find that old item and move the position
// to it.
void TKyxLastEditingPosition::CaptureFilePos(const QString& AFileName, int ATopLine, int ALineNumber) {
  SetFileName(AFileName);
  SetTopLine(ATopLine);
  SetLineNumber(ALineNumber);
  SetContainer(QString());
  SetName(QString());
  SetParamSignature(QString());
  SetCallParams(QString());
  SetKind(ckNone);
}

bool TKyxLastEditingPosition::ValidFileRef() const { return !FileName().isEmpty() && LineNumber() >= 0; }

// --- TKyxHistoryManager -----------------------------------------------------------------------

TKyxHistoryManager::TKyxHistoryManager() : FLastEditPosition(std::make_unique<TKyxLastEditingPosition>()) {
  // Makes ValidFileRef fail until a first edit position has been captured, so GotoLastEditPosition
  // does nothing before that.
  FLastEditPosition->SetLineNumber(-1);
}

TKyxHistoryManager::~TKyxHistoryManager() = default;

// The list keeps ownership. The pointer becomes invalid when the entry is deleted, removed as a
// duplicate or cut off by the history limit.
TKyxHistoryItem* TKyxHistoryManager::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FItems[static_cast<size_t>(Index)].get();
}

// Searches for this very object and not for an equal entry; an item that the list does not own,
// such as the last edit position, gives -1.
int TKyxHistoryManager::IndexOf(const TKyxHistoryItem* Item) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)].get() == Item) return i;
  return -1;
}

void TKyxHistoryManager::Delete(int Index) {
  Items(Index);  // checks the index
  FItems.erase(FItems.begin() + Index);
}

void TKyxHistoryManager::Clear() { FItems.clear(); }

// Unlike AddManualItem, this entry point obeys the filter from the options. The kind is tested
// after normalizing, so the filter sees the kind that will be stored.
void TKyxHistoryManager::AddAutoItem(TCodeItem* Item, const QString& ModuleName) {
  TCodeItem* item = NormalizeBookmarkableItem(Item);
  if (item && KyxHistoryOptions().Filter().Contains(item->Kind()))
    AddManualItem(InitCurrentItemCaptureData(ModuleName, item));
}

bool TKyxHistoryManager::AddManualItem(const TCurrentItemCaptureData& CaptureData) {
  std::unique_ptr<TKyxHistoryItem> item = CaptureHistoryItem(CaptureData);
  if (!item) return false;
  AddHistoryItem(std::move(item));
  return true;
}

// Asks the callback where the user is now. Returns false without a callback or when the captured
// data holds no item that can be bookmarked, and then the list is unchanged.
bool TKyxHistoryManager::AddCurrentItem() {
  if (!OnCaptureCurrentItem) return false;
  TCurrentItemCaptureData data = InitCurrentItemCaptureData(QString(), nullptr);
  OnCaptureCurrentItem(data);
  return AddManualItem(data);
}

// Takes ownership and puts the item at the end, which is the newest place. Duplicates go before
// the limit is applied; otherwise an old entry could be pushed out although removing the duplicate
// already made room.
void TKyxHistoryManager::AddHistoryItem(std::unique_ptr<TKyxHistoryItem> Item) {
  if (!Item) return;
  TKyxHistoryItem* item = Item.get();
  FItems.push_back(std::move(Item));
  RemoveDuplicates(item);
  LimitHistorySize();
}

std::unique_ptr<TKyxHistoryItem> TKyxHistoryManager::CaptureHistoryItem(const TCurrentItemCaptureData& CaptureData) const {
  TCodeItem* item = NormalizeBookmarkableItem(CaptureData.CodeItem);
  if (!item) return nullptr;
  auto result = std::make_unique<TKyxHistoryItem>(CaptureData.ModuleName, item);
  const int startLine = item->StartLine();
  result->SetTopLine(startLine);
  // The offset is the distance of the cursor from the line of the item: with the item at 200 and
  // the cursor at 207 it is 7, shown in the menu as "[+7]". A cursor before the start of the item,
  // or none at all, gives 0.
  result->SetLineOffset(CaptureData.LineNumber >= startLine ? CaptureData.LineNumber - item->LineNr() : 0);
  result->SetColumn(CaptureData.Column);
  return result;
}

// Keeps the last entry equal to Item and erases the equal ones before it. Both callers have just
// put Item at the end, so Item itself is the survivor and their pointer stays usable.
void TKyxHistoryManager::RemoveDuplicates(const TKyxHistoryItem* Item) {
  int last = -1;
  for (int i = Count() - 1; i >= 0; --i)
    if (FItems[static_cast<size_t>(i)]->Equals(Item)) {
      last = i;
      break;
    }
  // Going downwards, an erase shifts only entries that were already compared.
  for (int i = last - 1; i >= 0; --i)
    if (FItems[static_cast<size_t>(i)]->Equals(Item)) FItems.erase(FItems.begin() + i);
}

void TKyxHistoryManager::LimitHistorySize() {
  const int limit = KyxHistoryOptions().HistoryLimit();
  // The oldest entries are at the front: with a limit of 10 and 12 entries, the first two go.
  if (Count() > limit) FItems.erase(FItems.begin(), FItems.begin() + (Count() - limit));
}

void TKyxHistoryManager::BringToFront(TKyxHistoryItem* Item) {
  const int index = IndexOf(Item);
  if (index < 0) return;
  // Ownership is taken out before the slot is erased, which would otherwise destroy the item. The
  // emptied slot must be gone before RemoveDuplicates runs, because that dereferences the entries.
  std::unique_ptr<TKyxHistoryItem> owned = std::move(FItems[static_cast<size_t>(index)]);
  FItems.erase(FItems.begin() + index);
  FItems.push_back(std::move(owned));
  RemoveDuplicates(Item);
}

// An index out of range is ignored instead of raising an error as Items does. GotoPreviousItem and
// menu entries with an outdated index rely on this.
void TKyxHistoryManager::Navigate(int Index) {
  if (Index >= 0 && Index < Count() && CanNavigate()) FItems[static_cast<size_t>(Index)]->Navigate();
}

// Can record the place the user is leaving before the jump to the new one. Item need not belong to
// the list; the last edit position also arrives here.
void TKyxHistoryManager::DoNavigate(TKyxHistoryItem* Item) {
  if (KyxHistoryOptions().AddSampledMethods() && OnCaptureCurrentItem) {
    TCurrentItemCaptureData data = InitCurrentItemCaptureData(QString(), nullptr);
    OnCaptureCurrentItem(data);
    // If the cursor is on the declaration of a routine, its implementation is recorded instead.
    if (auto* proc = dynamic_cast<TProcItem*>(data.CodeItem)) data.CodeItem = proc->GetProcImpl();
    std::unique_ptr<TKyxHistoryItem> from = CaptureHistoryItem(data);
    // Leaving and arriving at the same item adds nothing. Otherwise the vector may reallocate
    // here, but Item stays valid because the vector holds only pointers to the items.
    if (from && !from->Equals(Item)) FItems.push_back(std::move(from));
  }
  if (OnNavigate) OnNavigate(Item);
  // The limit is applied only after the callback: Item may be the oldest entry, and trimming
  // earlier could free it while it is still needed.
  LimitHistorySize();
}

// If the current place could be added, it is now the last entry and the previous one is at Count()
// - 2; with a single entry this is -1 and Navigate does nothing. If it could not be added, the
// last entry is itself the place to return to.
void TKyxHistoryManager::GotoPreviousItem() {
  if (AddCurrentItem())
    Navigate(Count() - 2);
  else
    Navigate(Count() - 1);
}

void TKyxHistoryManager::GotoLastEditPosition() {
  if (FLastEditPosition->ValidFileRef()) FLastEditPosition->Navigate();
}

// The container must match as a whole path, so clearing "TOuter" leaves the entries of
// "TOuter:TInner" in place. Entries of a class with the same name in another file stay as well.
void TKyxHistoryManager::ClearClassHistory(const QString& ContainerName, const QString& FileName,
                                           TSourceLanguage* Language) {
  std::erase_if(FItems, [&](const std::unique_ptr<TKyxHistoryItem>& Item) {
    return SameIdent(Language, Item->Container(), ContainerName) && SameText(Item->FileName(), FileName);
  });
}

void TKyxHistoryManager::ClearHistoryClick(TObject*) { Clear(); }

void TKyxHistoryManager::HistoryItemClick(TObject* Sender) {
  // The tag holds the list index from the time the menu was built; Navigate checks it against the
  // current size.
  if (auto* entry = dynamic_cast<THistoryMenuEntry*>(Sender)) Navigate(entry->Tag);
}

// Runs in two passes. The first refreshes the entries and drops those not found; the second
// removes duplicates, which can arise because the refresh may give two entries the same item. Of
// equal entries the newest is kept.
void TKyxHistoryManager::ValidateHistory(TObject*) {
  TWaitCursorGuard hourglass;
  for (int i = Count() - 1; i >= 0; --i) {
    TKyxHistoryItem* item = FItems[static_cast<size_t>(i)].get();
    item->Update();
    if (!item->Valid()) FItems.erase(FItems.begin() + i);
  }
  for (int i = Count() - 1; i >= 1; --i) {
    if (i >= Count()) continue;
    const TKyxHistoryItem* item = FItems[static_cast<size_t>(i)].get();
    for (int j = i - 1; j >= 0; --j)
      if (FItems[static_cast<size_t>(j)]->Equals(item)) {
        FItems.erase(FItems.begin() + j);
        // With the entries A, B, A the outer loop starts at 2 and erases index 0, so the kept A
        // now stands at 1 and the loop goes on with B at 0. The item pointer remains valid, as
        // only the owning pointers move.
        --i;  // the item moved down by one
      }
  }
}

namespace {

// Menu handlers reach the manager that lives when the entry is clicked, so a menu kept
// beyond a reset of the history never calls into a freed manager.
void OnHistoryItemClick(TObject* Sender) {
  if (GHistoryManager) GHistoryManager->HistoryItemClick(Sender);
}
void OnClearHistoryClick(TObject* Sender) {
  if (GHistoryManager) GHistoryManager->ClearHistoryClick(Sender);
}
void OnValidateHistoryClick(TObject* Sender) {
  if (GHistoryManager) GHistoryManager->ValidateHistory(Sender);
}

}  // namespace

// Fills the menu with the newest entries first, up to the drop-down count. With the container
// filter on, only entries of that class path and file are listed.
void TKyxHistoryManager::RebuildMenu(THistoryBuilder& Builder, TCodeItem* Container, const QString& FileName,
                                     bool ContainerFilter) {
  const TKyxHistoryOptions& options = KyxHistoryOptions();
  // Has to come before the loop, because it can remove entries and the menu stores list indexes.
  if (options.AutoValidate()) ValidateHistory();
  TSourceLanguage* language = LanguageOf(lanPascal);
  QString filterName;
  if (ContainerFilter) {
    if (Container) {
      language = Container->Language() ? Container->Language() : language;
      // For the module itself the filter name stays empty, which matches the items at module
      // level, whose container is empty too.
      if (Container->Kind() != ckModule) {
        const QString outer = TKyxCodeItemBookMark::GetContainerName(Container);
        const QString own = TKyxCodeItemBookMark::GetItemName(Container);
        // The path is joined with a colon just as in GetContainerName, so that it can be compared
        // with the stored containers.
        filterName = outer.isEmpty() ? own : outer + u':' + own;
      }
    } else {
      filterName = QString(3, QChar(1));  // a name no item has
    }
  }
  TraceFmt(u"Rebuilding navigation history from %d items", {Count()});
  Builder.Clear();
  int listed = 0;
  for (int i = Count() - 1; i >= 0 && listed < options.DropDownCount(); --i) {
    const TKyxHistoryItem* item = FItems[static_cast<size_t>(i)].get();
    if (ContainerFilter &&
        (!SameIdent(language, item->Container(), filterName) || !SameText(item->FileName(), FileName)))
      continue;
    QString caption = item->Caption();
    if (!SameText(item->FileName(), FileName))
      caption = Format(u"%s  (%s)", {caption, ExtractFileName(item->FileName())});
    // Shows how far below the line of the item the cursor was, for example "[+7]".
    if (item->LineOffset() > 0) caption = Format(u"%s [+%d]", {caption, item->LineOffset()});
    if (listed < 36) {
      // Access keys run from 0 to 9 and then from A to Z: the entry at position 10 gets A and the
      // one at 35 gets Z. The drop-down count can reach 40, so entries from position 36 on have no
      // key.
      const QChar prefix = listed < 10 ? QChar(u'0' + listed) : QChar(u'A' + (listed - 10));
      caption = Format(u"&%s %s", {QString(prefix), caption});
    }
    // The index i and not the running number goes into the entry, since filtered entries make the
    // two differ.
    Builder.AddItem(caption, i, CodeItemModelImageIndex(item->Kind()),
                    OnHistoryItemClick);
    ++listed;
  }
  if (listed > 0) {
    Builder.AddSeparator();
    if (!ContainerFilter)
      Builder.AddItem(QStringLiteral("Clear history"), 0, -1,
                      OnClearHistoryClick);
    else
      Builder.AddItem(QStringLiteral("Clear class history"), filterName, language, FileName);
    // With automatic validation the list has already been checked above, so the command would have
    // nothing left to do.
    if (!options.AutoValidate())
      Builder.AddItem(QStringLiteral("Validate history"), 0, -1,
                      OnValidateHistoryClick);
  } else {
    Builder.AddItem(QStringLiteral("no history available yet"), 0, -1, TNotifyEvent());
  }
}

QString TKyxHistoryManager::HistoryFileName() {
  return KvProductLocalAppDataPath() + QStringLiteral("Kyx-History.xml");
}

void TKyxHistoryManager::SaveHistory() {
  const QString fileName = HistoryFileName();
  if (FItems.empty()) {
    // An empty history removes the file; an old one left behind would bring the cleared entries
    // back at the next load.
    if (QFile::exists(fileName)) QFile::remove(fileName);
    return;
  }
  TXMLDocument doc;
  doc.SetName(QStringLiteral("kyx.history"));
  auto* root = new TXMLElement(&doc, QStringLiteral("history"));
  for (const std::unique_ptr<TKyxHistoryItem>& item : FItems) {
    auto* element = new TXMLElement(root, QStringLiteral("item"));
    TDictionary& attributes = element->Attributes();
    attributes.AddValue(QStringLiteral("filename"), item->FileName());
    attributes.AddValue(QStringLiteral("language"), SourceLanguageName(item->Language()));
    WriteBookmarkNames(attributes, *item);
    attributes.AddInteger(QStringLiteral("line"), item->LineNumber());
    attributes.AddInteger(QStringLiteral("column"), item->Column());
    attributes.AddInteger(QStringLiteral("topline"), item->TopLine());
    attributes.AddInteger(QStringLiteral("lineoffset"), item->LineOffset());
    attributes.AddValue(QStringLiteral("type"), KindName(item->Kind()));
    // Written only when true; LoadHistory reads a missing attribute as false.
    if (item->IsProcDeclaration()) attributes.AddValue(QStringLiteral("isprocdecl"), QStringLiteral("True"));
  }
  TXMLFiler::SaveToFile(fileName, doc);
}

// Replaces the list with the stored one, or leaves it as it is when there is no file. A failure is
// reported and not passed on; entries read before it stay in the list. Loaded items hold only
// stored data until Update looks them up in a module tree.
void TKyxHistoryManager::LoadHistory() {
  const QString fileName = HistoryFileName();
  if (!FileExists(fileName)) return;
  FItems.clear();
  try {
    TXMLDocument doc;
    TXMLFiler::LoadFromFile(fileName, doc);
    TXMLElement* root = doc.GetRootElement();
    // Both the document name and the root element must fit, so another XML file under this name is
    // refused instead of read as an empty history.
    if (!SameText(doc.Name(), QStringLiteral("kyx.history")) || !root || !root->IsNamedElement(QStringLiteral("history")))
      throw EKvXMLException(Format(u"%s is not a valid history document", {fileName}));
    for (int i = 0; i < root->ChildCount(); ++i) {
      TXMLElement* element = root->Children(i);
      if (!element->IsNamedElement(QStringLiteral("item"))) continue;
      const TDictionary& attributes = element->Attributes();
      auto item = std::make_unique<TKyxHistoryItem>();
      item->SetFileName(attributes.Values(QStringLiteral("filename")));
      // Only this one name is recognized; others give lanUndefined, and the search then uses
      // whatever language LanguageOf returns. The next successful capture sets the language from
      // the item itself.
      item->SetLanguage(SameText(attributes.Values(QStringLiteral("language")), QStringLiteral("Object Pascal"))
                            ? lanPascal
                            : lanUndefined);
      ReadBookmarkNames(attributes, *item);
      item->SetLineNumber(attributes.GetAsInteger(QStringLiteral("line")));
      item->SetColumn(attributes.GetAsInteger(QStringLiteral("column")));
      item->SetTopLine(attributes.GetAsInteger(QStringLiteral("topline")));
      item->SetLineOffset(attributes.GetAsInteger(QStringLiteral("lineoffset")));
      item->SetIsProcDeclaration(attributes.AsBooleanDef(QStringLiteral("isprocdecl"), false));
      item->SetKind(KindOfName(attributes.Values(QStringLiteral("type"))));
      FItems.push_back(std::move(item));
    }
  } catch (const Exception& E) {
    ApplicationHandleException(E);
  }
}

// --- favorites --------------------------------------------------------------------------------

TModuleFavorites::TModuleFavorites(const QString& AFileName) : FFileName(AFileName) {}

TModuleFavorites::~TModuleFavorites() = default;

TKyxFavoriteItem* TModuleFavorites::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FItems[static_cast<size_t>(Index)].get();
}

void TModuleFavorites::Add(std::unique_ptr<TKyxFavoriteItem> Item) {
  if (Item) FItems.push_back(std::move(Item));
}

void TModuleFavorites::Delete(int Index) {
  Items(Index);  // checks the index
  FItems.erase(FItems.begin() + Index);
}

// Entries of kind ckNone come from a stored type name that is no longer known. They could not be
// located by kind, so they are dropped.
void TModuleFavorites::Compact() {
  for (int i = Count() - 1; i >= 0; --i)
    if (FItems[static_cast<size_t>(i)]->Kind() == ckNone) {
      TraceFmt(u"Compacting invalid favorite %s", {FItems[static_cast<size_t>(i)]->Caption()});
      FItems.erase(FItems.begin() + i);
    }
}

// The list frees its entries, so the places that add one release their own pointer. It is sorted
// by file name through KeyOf and Compare, which is what FindKey searches by.
TModuleFavoritesList::TModuleFavoritesList() {
  SetOwnesItems(true);
  SetDuplicates(dupAccept);
  SetCanSort(true);
  SetSorted(true);
}

// Ignores case, so two spellings of a path that differ only in case lead to the same entry.
int TModuleFavoritesList::Compare(void* Key1, void* Key2) const {
  return CompareText(*static_cast<const QString*>(Key1), *static_cast<const QString*>(Key2));
}

// Returns a pointer into the entry and not a copy, so the key is usable only as long as the entry
// lives.
void* TModuleFavoritesList::KeyOf(void* Item) const {
  return const_cast<QString*>(&static_cast<TModuleFavorites*>(Item)->FileName());
}

TKyxFavoritesStore::TKyxFavoritesStore() : FModuleFavorites(std::make_unique<TModuleFavoritesList>()) {}

TKyxFavoritesStore::~TKyxFavoritesStore() = default;

// Returns the entry for the file and creates an empty one if needed, so the result is not null.
// The time stamp is renewed on each call, which restarts the expiration period for files still in
// use. The list owns the entry.
TModuleFavorites* TKyxFavoritesStore::AssureModuleFavorites(const QString& FileName) {
  QString key = FileName;
  int index = 0;
  TModuleFavorites* entry = nullptr;
  if (FModuleFavorites->FindKey(&key, index)) {
    entry = FModuleFavorites->Entries(index);
    Trace(QStringLiteral("AssureFavorites found ") + FileName);
  } else {
    Trace(QStringLiteral("AssureFavorites not found ") + FileName);
    auto created = std::make_unique<TModuleFavorites>(FileName);
    entry = created.get();
    FModuleFavorites->Add(created.release());
  }
  entry->SetTimeStamp(QDateTime::currentDateTime());
  return entry;
}

namespace {

bool IsFavoriteKind(TCodeItemKind Kind) {
  static constexpr TCodeItems kinds = DelegateKinds + ClassKinds +
                                      TCodeItems{ckEnum, ckProcedure, ckField, ckMethod, ckProperty, ckEvent,
                                                 ckResClause, ckMethodImpl};
  return kinds.Contains(Kind);
}

// Collects the flagged items of the tree in source order. It descends only into containers, and
// does so whether or not the container itself is a favorite, so a flagged method in an unflagged
// class is found.
void CollectFavorites(TCodeItem* Item, TModuleFavorites& Entry) {
  for (int i = 0; i < Item->ChildCount(); ++i) {
    TCodeItem* child = Item->Children(i);
    if (child->IsFavorite() && IsFavoriteKind(child->Kind())) {
      auto favorite = std::make_unique<TKyxFavoriteItem>();
      if (favorite->CaptureCodeItem(child)) Entry.Add(std::move(favorite));
    }
    if (ContainerKinds.Contains(child->Kind())) CollectFavorites(child, Entry);
  }
}

}  // namespace

// Replaces the stored favorites of the file with those flagged in the tree. Without a module the
// entry ends up empty and is removed at the next Compact.
void TKyxFavoritesStore::CaptureModuleFavorites(const QString& FileName, TModuleItem* Module) {
  if (FileName.isEmpty()) return;
  Trace(QStringLiteral("Capturing Module Favorites: ") + FileName);
  TModuleFavorites* entry = AssureModuleFavorites(FileName);
  entry->Clear();
  if (Module) CollectFavorites(Module, *entry);
  entry->SetTimeStamp(QDateTime::currentDateTime());
}

// Sets the favorite flags in a newly built tree from the stored bookmarks, each of which is
// brought up to date by being located. Bookmarks that find no item are deleted for good.
void TKyxFavoritesStore::RestoreModuleFavorites(const QString& FileName, TModuleItem* Module) {
  if (FileName.isEmpty()) return;
  Trace(QStringLiteral("RestoreModuleFavorties: ") + FileName);
  TModuleFavorites* entry = AssureModuleFavorites(FileName);
  TraceFmt(u"  ModuleFavorties.Count = %d", {entry->Count()});
  // A missing or empty tree must not reach the loop below: no bookmark would be found there and
  // all favorites of the file would be lost.
  if (entry->Count() == 0 || !Module || Module->ChildCount() == 0) return;
  // Runs backwards so that deleting an entry does not move those still to be visited.
  for (int i = entry->Count() - 1; i >= 0; --i) {
    TKyxFavoriteItem* favorite = entry->Items(i);
    if (TCodeItem* item = favorite->LocateCodeItem(Module)) {
      MakeItemFavorite(item, true);
    } else {
      TraceFmt(u"DELETING invalid Favorite: %s", {favorite->Caption()});
      entry->Delete(i);
    }
  }
}

bool TKyxFavoritesStore::MakeItemFavorite(TCodeItem* Item, bool Favorite) {
  if (!Item) return false;
  Item->SetIsFavorite(Favorite);
  return true;
}

void TKyxFavoritesStore::ClearModuleFavorites(const QString& FileName) {
  if (FileName.isEmpty()) return;
  QString key = FileName;
  int index = 0;
  if (FModuleFavorites->FindKey(&key, index)) FModuleFavorites->Delete(index);
}

void TKyxFavoritesStore::ClearAllFavorites() { FModuleFavorites->Clear(); }

// Removes unusable favorites first and then the modules left without any, together with modules
// whose file no longer exists.
void TKyxFavoritesStore::Compact() {
  for (int i = Count() - 1; i >= 0; --i) {
    TModuleFavorites* entry = ModuleFavorites(i);
    entry->Compact();
    if (!FileExists(entry->FileName()) || entry->Count() == 0) {
      TraceFmt(u"Removing compacted module favorites for: %s", {entry->FileName()});
      FModuleFavorites->Delete(i);
    }
  }
}

QString TKyxFavoritesStore::FavoritesFileName() {
  return KvProductLocalAppDataPath() + QStringLiteral("Kyx-Favorites.xml");
}

void TKyxFavoritesStore::SaveFavorites() {
  const QString fileName = FavoritesFileName();
  // Done before counting, so that a store holding only unusable entries counts as empty and the
  // file is removed.
  Compact();
  if (Count() == 0) {
    if (QFile::exists(fileName)) QFile::remove(fileName);
    return;
  }
  TXMLDocument doc;
  doc.SetName(QStringLiteral("kyx.favorties"));  // the name stored files carry
  auto* root = new TXMLElement(&doc, QStringLiteral("favorites"));
  for (int i = 0; i < Count(); ++i) {
    TModuleFavorites* entry = ModuleFavorites(i);
    entry->Compact();
    if (entry->Count() == 0) continue;
    auto* module = new TXMLElement(root, QStringLiteral("module"));
    module->Attributes().AddValue(QStringLiteral("name"), entry->FileName());
    // Only the day is stored. StrToTimeStamp depends on this order and on the colons.
    module->Attributes().AddValue(QStringLiteral("date"), entry->TimeStamp().toString(QStringLiteral("dd:MM:yyyy")));
    for (int j = 0; j < entry->Count(); ++j) {
      const TKyxFavoriteItem* favorite = entry->Items(j);
      auto* element = new TXMLElement(module, QStringLiteral("favorite"));
      TDictionary& attributes = element->Attributes();
      WriteBookmarkNames(attributes, *favorite);
      attributes.AddInteger(QStringLiteral("line"), favorite->LineNumber());
      attributes.AddValue(QStringLiteral("type"), KindName(favorite->Kind()));
    }
  }
  TXMLFiler::SaveToFile(fileName, doc);
}

// Reads day, month and year separated by colons and returns midnight of that day. Text that does
// not parse or names an impossible day, such as the 31st of February, gives the current time, so
// the entry counts as fresh and does not expire at this load.
QDateTime StrToTimeStamp(const QString& Value) {
  const QStringList parts = Value.split(u':', Qt::SkipEmptyParts);
  if (parts.size() == 3) {
    int day = 0;
    int month = 0;
    int year = 0;
    if (TryStrToInt(parts[0], day) && TryStrToInt(parts[1], month) && TryStrToInt(parts[2], year)) {
      const QDate date(year, month, day);
      if (date.isValid()) return QDateTime(date, QTime(0, 0));
    }
  }
  return QDateTime::currentDateTime();
}

void TKyxFavoritesStore::LoadFavorites() {
  const QString fileName = FavoritesFileName();
  TraceFmt(u"LOADING MOD FAVORITES %s", {fileName});
  // Happens before the file is looked for, so a missing file leaves the store empty, whereas
  // LoadHistory keeps its list in that case.
  ClearAllFavorites();
  if (!FileExists(fileName)) return;
  try {
    TXMLDocument doc;
    TXMLFiler::LoadFromFile(fileName, doc);
    TXMLElement* root = doc.GetRootElement();
    if (!SameText(doc.Name(), QStringLiteral("kyx.favorties")) || !root ||
        !root->IsNamedElement(QStringLiteral("favorites")))
      throw EKvXMLException(Format(u"%s is not a valid favorites document", {fileName}));
    // The limit includes the time of day while stored stamps lie at midnight. With 30 days, an
    // entry stamped 30 days ago is thus normally too old already, and one from 29 days ago is
    // kept.
    const QDateTime oldest = QDateTime::currentDateTime().addDays(-KyxHistoryOptions().ExpirationDays());
    for (int i = 0; i < root->ChildCount(); ++i) {
      TXMLElement* element = root->Children(i);
      if (!element->IsNamedElement(QStringLiteral("module"))) continue;
      const QString moduleName = element->Attributes().Values(QStringLiteral("name"));
      const QDateTime timeStamp = StrToTimeStamp(element->Attributes().Values(QStringLiteral("date")));
      // Modules whose file is gone, that have no favorites or that have expired are skipped, and
      // so vanish from the file at the next save.
      if (!FileExists(moduleName) || element->ChildCount() == 0 || timeStamp < oldest) continue;
      auto entry = std::make_unique<TModuleFavorites>(moduleName);
      entry->SetTimeStamp(timeStamp);
      // The list takes ownership on the next line and the unique pointer becomes empty, so this
      // plain pointer is kept for adding the favorites.
      TModuleFavorites* kept = entry.get();
      FModuleFavorites->Add(entry.release());
      TraceFmt(u"Favorites for module %s", {moduleName});
      for (int j = 0; j < element->ChildCount(); ++j) {
        TXMLElement* child = element->Children(j);
        if (!child->IsNamedElement(QStringLiteral("favorite"))) continue;
        const TDictionary& attributes = child->Attributes();
        auto favorite = std::make_unique<TKyxFavoriteItem>();
        ReadBookmarkNames(attributes, *favorite);
        favorite->SetLineNumber(attributes.GetAsInteger(QStringLiteral("line")));
        favorite->SetKind(KindOfName(attributes.Values(QStringLiteral("type"))));
        TraceFmt(u"Favorite %s", {favorite->Caption()});
        kept->Add(std::move(favorite));
      }
    }
  } catch (const Exception& E) {
    ApplicationHandleException(E);
  }
}

// --- TNavigationLogger ------------------------------------------------------------------------

TNavigationLogger::TNavigationLogger()
    : FBuffer(std::make_unique<TStringList>()),
      FLogFileName(KvProductLocalAppDataPath() + ExtractFileName(GetModuleFileNameStr()) + QStringLiteral(".log")) {
  // Goes through LogLine, which reads the options; they must therefore exist before the logger is
  // created, or this line is dropped.
  LogLine(QStringLiteral("##########Kyx::NavigationLogger started"));
}

// An exception must not leave a destructor, as that would end the program; a failed write is only
// traced.
TNavigationLogger::~TNavigationLogger() {
  try {
    LogLine(QStringLiteral("##########Kyx::NavigationLogger stopped"));
    FlushBuffer();
  } catch (const Exception& E) {
    Trace(QStringLiteral("Navigation log not written: ") + E.Message());
  }
}

int TNavigationLogger::BufferedLineCount() const { return FBuffer->Count(); }

// Buffers a line with its time and folds repetitions. The lines A, A, A, B become A, "repeated 2
// x", B: the count is written only when a different line arrives. With logging off nothing is
// stored or counted.
void TNavigationLogger::LogLine(const QString& Line) {
  if (!GHistoryOptions || !GHistoryOptions->LogNavigation()) return;
  // Compares the text without the time, which would differ between otherwise equal lines.
  if (Line == FLastLine) {
    ++FRepeatCount;
    return;
  }
  if (FRepeatCount > 0) FBuffer->Add(Format(u"repeated %d x", {FRepeatCount}));
  FRepeatCount = 0;
  FBuffer->Add(QTime::currentTime().toString(QStringLiteral("hh:mm:ss ")) + Line);
  // Limits what can be lost at a crash and how often the file is opened: the buffer is written
  // once it holds 60 lines.
  if (FBuffer->Count() >= 60) FlushBuffer();
  FLastLine = Line;
}

void TNavigationLogger::LogLineFmt(const QString& Line, std::initializer_list<TVarRec> Args) {
  LogLine(Format(Line, Args));
}

// Empties the buffer in any case. If logging was switched off in the meantime, the waiting lines
// are dropped instead of written.
void TNavigationLogger::FlushBuffer() {
  const QString text = FBuffer->Text();
  FBuffer->Clear();
  if (GHistoryOptions && GHistoryOptions->LogNavigation() && !text.isEmpty()) LogInFile(FLogFileName, text);
}

// --- singletons -------------------------------------------------------------------------------

namespace {

// The accessors below do not create anything; use before InitializeKyxHistories or after
// FinalizeKyxHistories asserts. Code that may run outside that span tests KyxHistoryManagerExists
// or the pointer itself.
template <class T>
T& Existing(const std::unique_ptr<T>& Instance, const char* What) {
  KYX_ASSERT_MSG(Instance != nullptr, QString::fromLatin1(What));
  return *Instance;
}

}  // namespace

TKyxHistoryOptions& KyxHistoryOptions() { return Existing(GHistoryOptions, "The history options are not created"); }
TNavigationLogger& NavigationLogger() { return Existing(GNavigationLogger, "The navigation logger is not created"); }
TKyxHistoryManager& KyxHistoryManager() { return Existing(GHistoryManager, "The history manager is not created"); }
TKyxFavoritesStore& KyxFavoritesStore() { return Existing(GFavoritesStore, "The favorites store is not created"); }
bool KyxHistoryManagerExists() { return GHistoryManager != nullptr; }

// Options come first because the logger reads them while it is being constructed. Calling this
// again keeps the existing instances and creates only missing ones.
void InitializeKyxHistories() {
  if (!GHistoryOptions) GHistoryOptions = std::make_unique<TKyxHistoryOptions>();
  if (!GNavigationLogger) GNavigationLogger = std::make_unique<TNavigationLogger>();
  if (!GHistoryManager) GHistoryManager = std::make_unique<TKyxHistoryManager>();
  if (!GFavoritesStore) GFavoritesStore = std::make_unique<TKyxFavoritesStore>();
}

// The options go last, since the logger still asks them when it writes its closing line. Nothing
// is saved here; SaveHistory and SaveFavorites have to be called before.
void FinalizeKyxHistories() {
  GHistoryManager.reset();
  GFavoritesStore.reset();
  GNavigationLogger.reset();
  GHistoryOptions.reset();
}

// Starts over with empty lists and default options. References obtained earlier from the accessors
// are dangling afterwards.
void ResetKyxHistories() {
  FinalizeKyxHistories();
  InitializeKyxHistories();
}

}  // namespace kyx
