/*
 * Orders class and module members by the sorting settings, tells whether source text already has
 * that order, and keeps the rows of a member display. One comparer, fed with kind orders, serves
 * both KyxDefaultSortProc, which sorts item lists in place, and the hints extractor, which sorts a
 * copy and compares it with the line order. The display cache has its own comparison over rows
 * that are filled from code items. When access members are grouped, its Sort parks their rows,
 * sorts the rest and puts them back behind their properties. An Exception raised inside a
 * comparison is logged and counts as a tie.
 */
#include "Editing/DisplCache.h"


#include "Common/Kyx.ImagesConst.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SafeSort.h"
#include "World/DebugLog.h"
#include "World/Kyx.Messaging.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kyx {

namespace {

const char16_t SNotSorted[] = u"%s is not sorted";
const char16_t SUnsortedClassesCategory[] = u"Unsorted classes";
const char16_t SAllClassesSorted[] = u"All classes in module are according to sorting scheme";

// A broken invariant of the sorting code: logged, and the caller goes on with its fallback.
// Comparisons must not raise, so this never does.
void BrokenInvariant(const QString& What) {
  OutputDebugStr(QStringLiteral("DisplCache: assertion failed: ") + What, 0);
}

// Null for a null Item as well as for one that is no method; MemberKindOrder relies on this for
// methods without a declaration.
const TMethodItem* AsMethod(const TCodeItem* Item) { return dynamic_cast<const TMethodItem*>(Item); }

// The member sort compares the names alone, by the language's comparison: routines of one
// name (overloads) and indexers compare equal, whatever their signatures and visibilities.
int CompareNames(const TCodeItem* Item1, const TCodeItem* Item2) { return Item1->TCodeItem::CompareName(Item2); }

bool IsMessageBound(const TMethodItem* M) { return M->Directive(pdMessage); }

// A method (not a routine implementation standing for itself) that accesses a property.
bool IsAccessMethod(const TCodeItem* Item) {
  const TMethodItem* method = AsMethod(Item);
  return method && method->IsAccessMember();
}

TPropertyItem* PropertyOf(const TCodeItem* Item) {
  const auto* member = dynamic_cast<const TMemberItem*>(Item);
  return member ? member->PropRef() : nullptr;
}

// The write member of a property, when its links were analysed.
const TMemberItem* WriteMemberOf(const TPropertyItem* P) {
  if (!P) return nullptr;
  const auto* links = dynamic_cast<const TPropertyLinks*>(P->CurrentLinks());
  return links ? links->WriteMember() : nullptr;
}

// The method order without the step from an implementation to its declaration.
TMemberKindOrder OwnMethodKindOrder(const TMethodItem* M, TDetailsSortOptions Options) {
  // The first test that holds wins: with both options set, a message handler that also accesses a
  // property ranks as mkoAccessMethod. dsoGroupClassMembers matters here only for class
  // constructors, destructors and operators, because MethodKindOrder gives other class methods
  // mkoClassMethod anyway.
  if (Options.Contains(dsoAccessLast) && M->IsAccessMember()) return mkoAccessMethod;
  if (Options.Contains(dsoMsgHandlersLast) && IsMessageBound(M)) return mkoMsgHandler;
  if (Options.Contains(dsoGroupClassMembers) && M->IsClassMethod()) return mkoClassMethod;
  return MethodKindOrder(M);
}

// Moves the row at From to To by exchanging neighbours; the rows between shift by one.
void MoveByExchanges(TKyxCollection& Collection, int From, int To) {
  // At most one of the two loops runs. From 5 to 2 exchanges 5 with 4, 4 with 3 and 3 with 2, so
  // the rows once at 2, 3 and 4 end at 3, 4 and 5 in their old order.
  for (; From < To; ++From) Collection.Exchange(From, From + 1);
  for (; From > To; --From) Collection.Exchange(From, From - 1);
}

}  // namespace

// --- kind orders ------------------------------------------------------------------------------

TMemberKindOrder FieldKindOrder(const TFieldItem* F) {
  switch (F->FieldKind()) {
    case fkInstance: return mkoInstanceField;
    case fkStatic: return mkoStaticField;
    case fkConst: return mkoConstant;
    case fkStaticThread: return mkoStaticThreadField;
    // A kind without a case still gets a rank, so the sort can go on after the log entry.
    default:
      BrokenInvariant(QStringLiteral("field kind without a kind order: ") + F->Name());
      return mkoInstanceField;
  }
}

TMemberKindOrder MethodKindOrder(const TMethodItem* M) {
  switch (M->MethodKind()) {
    case mkConstructor: return mkoConstructor;
    case mkDestructor: return mkoDestructor;
    case mkOperator: return mkoOperator;
    // Constructors, destructors and operators keep their own rank even when they are class
    // methods; only the remaining kinds are split by IsClassMethod().
    default: return M->IsClassMethod() ? mkoClassMethod : mkoProcedure;
  }
}

TMemberKindOrder MemberKindOrder(const TCodeItem* Item, TDetailsSortOptions Options) {
  const TCodeItemKind kind = Item->Kind();
  switch (kind) {
    case ckUses: return mkoUsing;
    case ckDelegate:
    case ckFunctionPointer:
    case ckMethodReference: return mkoDelegate;
    case ckNameSpace: return mkoNameSpace;
    case ckEnum: return mkoEnum;
    case ckProcedure: return mkoProcedure;
    case ckField:
      // A failed cast leaves the switch by break and ends at the logged fallback below, as does a
      // kind that has no case and is not in ClassKinds.
      if (const auto* field = dynamic_cast<const TFieldItem*>(Item)) return FieldKindOrder(field);
      break;
    case ckMethod:
    case ckMethodImpl:
      if (const TMethodItem* method = AsMethod(Item)) {
        // An implementation is ranked by its declaration, whose directives and kind decide, so
        // both sections of a class come out in the same kind order. A method without a declaration
        // is ranked by itself.
        if (const TMethodItem* decl = AsMethod(method->Decl())) return OwnMethodKindOrder(decl, Options);
        return OwnMethodKindOrder(method, Options);
      }
      break;
    case ckProperty: {
      const auto* property = dynamic_cast<const TPropertyItem*>(Item);
      if (Options.Contains(dsoGroupClassMembers) && property && property->IsStatic()) return mkoClassProperty;
      return mkoProperty;
    }
    case ckEvent: return mkoEvent;
    case ckResClause: return mkoResClause;
    default:
      if (ClassKinds.Contains(kind)) return mkoClassifier;
      break;
  }
  BrokenInvariant(QStringLiteral("item kind without a kind order: ") + Item->Name());
  return mkoInstanceField;
}

// --- the member sort --------------------------------------------------------------------------

int TMemberSortComparer::Compare(const TCodeItem* Item1, const TCodeItem* Item2) const {
  try {
    // Works out both kind orders on each call. SortMemberList comes here only when KeyMembers
    // failed; otherwise it calls CompareKinds with ranks found beforehand.
    return CompareKinds(Item1, MemberKindOrder(Item1, Options), Item2, MemberKindOrder(Item2, Options));
  } catch (const Exception& E) {
    BrokenInvariant(QStringLiteral("member comparison failed: ") + E.Message());
    return 0;
  }
}

int TMemberSortComparer::CompareKinds(const TCodeItem* Item1, TMemberKindOrder Kind1, const TCodeItem* Item2,
                                      TMemberKindOrder Kind2) const {
  try {
    const int V = static_cast<int>(Item1->Visibility()) - static_cast<int>(Item2->Visibility());
    const int K = static_cast<int>(Kind1) - static_cast<int>(Kind2);
    // With DefVisOverride, one item of default visibility is enough to let visibility and then
    // kind decide before the names, whatever the mode. Two default items, a field and a method,
    // are thus ordered by kind even under moName.
    if (DefVisOverride && (Item1->Visibility() == scDefault || Item2->Visibility() == scDefault)) {
      if (V != 0) return V;
      if (K != 0) return K;
    }
    const int N = CompareNames(Item1, Item2);
    // Equal names tie before the mode is looked at, so overloads are not told apart by visibility
    // or kind unless the block above has already done so.
    if (N == 0) return 0;
    int result = N;
    switch (SortMode) {
      case moName: result = N; break;
      case moVisibility: result = V; break;
      case moKind: result = K; break;
      // The second criterion counts only when the first ties: V = -1 and K = 2 give -1, while V =
      // 0 and K = 2 give 2. moKindVisibility does the same with the roles exchanged.
      case moVisibilityKind: result = V != 0 ? V : K; break;
      case moKindVisibility: result = K != 0 ? K : V; break;
      default:
        BrokenInvariant(QStringLiteral("the member sort was handed an unsorted mode"));
        result = N;
        break;
    }
    // Reached with a zero result only when the mode's own criteria tie, which moName cannot give
    // here because N is not 0. Both kinds are mkoAccessMethod only under dsoAccessLast; the
    // methods then order by their properties rather than by their own names.
    if (result == 0 && Kind1 == mkoAccessMethod && Kind2 == mkoAccessMethod) {
      const auto* m1 = dynamic_cast<const TProcItem*>(Item1);
      const auto* m2 = dynamic_cast<const TProcItem*>(Item2);
      if (m1 && m2) result = CompareAccessMethods(m1, m2);
    }
    // N is not 0 at this point, so members that tie on the mode's criteria and on the access order
    // still get a fixed order by name.
    return result != 0 ? result : N;
  } catch (const Exception& E) {
    BrokenInvariant(QStringLiteral("member comparison failed: ") + E.Message());
    return 0;
  }
}

namespace {

// Kind holds for the options it was worked out with, so a keyed list serves one sort or check and
// is then dropped.
struct TKeyedMember {
  const TCodeItem* Item;
  TMemberKindOrder Kind;
};

// The items of List with their kind orders; False when an item's kind order raises (its
// comparisons then log and answer their fallback, which only the comparison itself gives).
bool KeyMembers(const TList& List, TDetailsSortOptions Options, std::vector<TKeyedMember>& Keyed) {
  Keyed.clear();
  Keyed.reserve(static_cast<size_t>(List.Count()));
  for (int i = 0; i < List.Count(); ++i) {
    const auto* item = static_cast<const TCodeItem*>(List.Get(i));
    try {
      Keyed.push_back({item, MemberKindOrder(item, Options)});
    } catch (const Exception&) {
      // Keyed is left partly filled here, so callers may read it only after True.
      return false;
    }
  }
  return true;
}

}  // namespace

void SortMemberList(TList& List, TMemberOrder Mode, TDetailsSortOptions Options, bool DefVisOverride) {
  // The kind order of each item is found once, not in every comparison: the sort compares
  // each item some log2(n) times and the kind order takes a few type tests.
  if (List.Count() < 2) return;
  const TMemberSortComparer comparer(Mode, Options, DefVisOverride);
  std::vector<TKeyedMember> keyed;
  if (!KeyMembers(List, Options, keyed)) {
    // The slower way, with the ranks found inside the comparison, where a raising item is caught
    // and counts as a tie instead of ending the sort.
    List.Sort(comparer);
    return;
  }
  // Stability matters: items that tie, such as overloads, keep the order they had in List, and
  // MemberListInOrder depends on that when it compares positions.
  SafeStableSort(keyed, [&comparer](const TKeyedMember& A, const TKeyedMember& B) {
    return comparer.CompareKinds(A.Item, A.Kind, B.Item, B.Kind) < 0;
  });
  // keyed holds a copy of every pointer, so List can be overwritten in place without losing one.
  // The pointers are the ones read from List; the const_cast only takes back the const that
  // KeyMembers added.
  for (int i = 0; i < List.Count(); ++i) List.Put(i, const_cast<TCodeItem*>(keyed[static_cast<size_t>(i)].Item));
}

bool MemberListInOrder(const TList& List, TMemberOrder Mode, TDetailsSortOptions Options, bool DefVisOverride) {
  if (List.Count() < 2) return true;
  const TMemberSortComparer comparer(Mode, Options, DefVisOverride);
  std::vector<TKeyedMember> keyed;
  // Two neighbours of which the later is the lesser: the stable merge sort moves it ahead of
  // the other whatever its other comparisons answer (the runs keep their order as they merge,
  // and the two meet as the last and first of two runs unless one of them moved already), so
  // the list is not in order. Otherwise only the sort itself tells.
  if (KeyMembers(List, Options, keyed))
    for (size_t i = 1; i < keyed.size(); ++i)
      if (comparer.CompareKinds(keyed[i].Item, keyed[i].Kind, keyed[i - 1].Item, keyed[i - 1].Kind) < 0) return false;
  // Sorted as a copy, so the caller's list keeps its order.
  TList sorted = List;
  SortMemberList(sorted, Mode, Options, DefVisOverride);
  // Compares by identity, position by position: for a list A, B, C that sorts to A, C, B the
  // answer is False at index 1. Two overloads in either order pass, since the stable sort leaves a
  // tie alone.
  for (int i = 0; i < List.Count(); ++i)
    if (sorted.Get(i) != List.Get(i)) return false;
  return true;
}

// Changes the implementation items themselves, not copies of them, and the change stays after the
// sort. It is needed because the comparer reads Visibility() from the item it is given, while the
// kind order goes to the declaration on its own. Items without a declaration are left as they are.
void AssignDeclarationVisibilities(TList& List) {
  for (int i = 0; i < List.Count(); ++i) {
    auto* proc = dynamic_cast<TProcItem*>(static_cast<TCodeItem*>(List.Get(i)));
    if (proc && proc->Decl()) proc->SetVisibility(proc->Decl()->Visibility());
  }
}

int CompareAccessMethods(const TProcItem* M1, const TProcItem* M2) {
  if (M1 == M2) return 0;
  // From here on the declarations stand for the methods, so the property, the method kind and the
  // names below are read from them.
  if (M1->Decl()) M1 = M1->Decl();
  if (M2->Decl()) M2 = M2->Decl();
  // An implementation and its own declaration are the same method.
  if (M1 == M2) return 0;
  const TPropertyItem* p1 = M1->PropRef();
  const TPropertyItem* p2 = M2->PropRef();
  if (p1 && p2) {
    if (p1 != p2) return p1->CompareName(p2);
    // Two methods of one property: the function goes first. For GetX and SetX of property X the
    // answer is -1 with GetX as M1 and 1 with SetX as M1.
    return M1->MethodKind() == mkFunction ? -1 : 1;
  }
  // Names the method that lacks a property, M1 when both do. The names then decide, so the sort
  // still gets an answer.
  BrokenInvariant(QStringLiteral("access method without a property: ") + (p1 ? M2 : M1)->Name());
  return CompareText(M1->Name(), M2->Name());
}

int CacheAccessMemberSort(const TCacheItem* Row1, const TCacheItem* Row2) {
  if (Row1 == Row2) return 0;
  if (Row1->KindOrder != Row2->KindOrder) return static_cast<int>(Row1->KindOrder) - static_cast<int>(Row2->KindOrder);
  // The rows of a group that InsertAccessMembers sorts share one property, so it does not matter
  // which of the two rows supplies it.
  TPropertyItem* property = PropertyOf(Row1->Item);
  if (!property) property = PropertyOf(Row2->Item);
  if (const TMemberItem* writer = WriteMemberOf(property)) {
    // The write member goes behind the others of its kind order. Without analysed links there is
    // no writer to find, and the names alone decide.
    if (Row1->Item == writer) return 1;
    if (Row2->Item == writer) return -1;
  }
  return CompareText(Row1->Name, Row2->Name);
}

bool KyxDefaultSortProc(TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
  const TPascalSortingOptions* sorting = SortingOptions(lanPascal);
  KYX_ASSERT(sorting != nullptr, "The sorting options are not initialised");
  // Starts with both sections and takes out the one whose mode is moCode, which means the order of
  // the source is kept. The result is False when neither section was sorted, and the lists are
  // then as the caller gave them.
  Options = TRearrangeOptions{reInterface, reImplementation};
  // A null Parent counts as no module and takes the class settings.
  const bool isModule = Parent && Parent->Kind() == ckModule;
  TMemberOrder intfMode, implMode;
  // The detail options are read for classes only; for a module they stay as constructed.
  TDetailsSortOptions intfOptions, implOptions;
  if (isModule) {
    intfMode = sorting->ModuleIntfSortMode();
    implMode = sorting->ModuleImplSortMode();
  } else {
    intfMode = sorting->ClassIntfSortMode();
    implMode = sorting->ClassImplSortMode();
    intfOptions = sorting->ClassIntfSortOptions();
    implOptions = sorting->ClassImplSortOptions();
    // Must come before the sorts: under dsoAccessLast the ranks and the access order ask the
    // methods about their properties. One analysis serves both lists, so it is made when either
    // section has the option.
    if (intfOptions.Contains(dsoAccessLast) || implOptions.Contains(dsoAccessLast))
      if (auto* classItem = dynamic_cast<TClassItem*>(Parent)) classItem->AnalyzePropLinks();
  }
  if (intfMode != moCode)
    SortMemberList(Intf, intfMode, intfOptions, !isModule);
  else
    Options.Exclude(reInterface);
  if (implMode != moCode) {
    // Must precede the sort, as the modes that use visibility would otherwise compare what the
    // implementations themselves carry.
    AssignDeclarationVisibilities(Impl);
    SortMemberList(Impl, implMode, implOptions, false);
  } else {
    Options.Exclude(reImplementation);
  }
  return !Options.IsEmpty();
}

// --- display rows -----------------------------------------------------------------------------

void FillCacheItem(TCacheItem& Item, TCodeItem* X, TSourceLanguageKind /*Language*/) { FillPascalCacheItem(Item, X); }

namespace {

// The kinds whose rows differ only in image and order.
struct TKindRow {
  TCodeItemKind Kind;
  int KindImage;
  TMemberKindOrder KindOrder;
};
// Needs a row for each kind of the shared case in FillPascalCacheItem. A kind added there without
// a row here would keep the defaults, image -1 and mkoProcedure.
constexpr TKindRow KindRows[] = {
    {ckUses, KYXIMG_USES, mkoUsing},
    {ckDelegate, KYXIMG_DELEGATE, mkoDelegate},
    {ckFunctionPointer, KYXIMG_FUNCTION_POINTER, mkoDelegate},
    {ckMethodReference, KYXIMG_FUNCTION_POINTER, mkoDelegate},
    {ckUnhandledType, KYXIMG_CUSTOM_TYPE, mkoEnum},
    {ckResClause, KYXIMG_MEMBER_RESOLUTION_CLAUSE, mkoResClause},
};

void FillMethodRow(TCacheItem& Item, const TMethodItem* M) {
  Item.KindImage = KYXIMG_MEMBER_METHOD;
  // The rank without any sort options; TDisplayCache::Sort raises it later for message handlers
  // and access methods.
  Item.KindOrder = MethodKindOrder(M);
  const TBindingKind binding = M->BindingKind();
  const bool isStatic = binding == bkStatic;
  const bool classOrStatic = M->IsClassMethod() || M->Directive(pdStatic);
  if (M->IsAbstract()) {
    Item.InfoIndex = KYXIMG_BINDING_ABSTRACT;
  } else {
    // The enum value is used as an offset, so the binding images must follow KYXIMG_BINDING_STATIC
    // in the order of TBindingKind. A change to either order needs the same change in the other.
    Item.InfoIndex = KYXIMG_BINDING_STATIC + static_cast<int>(binding);
    if (isStatic && classOrStatic) Item.InfoIndex = KYXIMG_MEMBER_STATIC_FIELD;
  }
  // These marks replace the binding mark set above. Constructors and destructors get theirs only
  // when bound statically, so a virtual destructor still shows its binding; operators get theirs
  // with any binding.
  if (M->MethodKind() == mkConstructor && isStatic)
    Item.InfoIndex = classOrStatic ? KYXIMG_MEMBER_STATIC_CONSTRUCTOR : KYXIMG_MEMBER_CONSTRUCTOR;
  else if (M->MethodKind() == mkDestructor && isStatic)
    Item.InfoIndex = KYXIMG_MEMBER_DESTRUCTOR;
  else if (M->MethodKind() == mkOperator)
    Item.InfoIndex = KYXIMG_BINDING_OPERATOR;
}

void FillPropertyRow(TCacheItem& Item, const TPropertyItem* P) {
  const TCodeItem* owner = P->Parent();
  // A property of a dispinterface states its access by the readonly and writeonly directives
  // instead of read and write clauses; with neither directive it counts as readable and writable.
  if (owner && owner->Kind() == ckDispInterface) {
    if (P->Directive(prReadOnly))
      Item.InfoIndex = KYXIMG_PROPERTY_READ_ONLY;
    else if (P->Directive(prWriteOnly))
      Item.InfoIndex = KYXIMG_PROPERTY_WRITE_ONLY;
    else
      Item.InfoIndex = KYXIMG_PROPERTY_READ_WRITE;
  } else {
    const bool reads = !P->ReadSpec().isEmpty();
    const bool writes = !P->WriteSpec().isEmpty();
    if (reads && writes)
      Item.InfoIndex = KYXIMG_PROPERTY_READ_WRITE;
    else if (reads)
      Item.InfoIndex = KYXIMG_PROPERTY_READ_ONLY;
    else if (writes)
      Item.InfoIndex = KYXIMG_PROPERTY_WRITE_ONLY;
    else
      Item.InfoIndex = KYXIMG_PROPERTY_NO_ACCESS;
    // Shifts the index by the distance between the two read-only images, so the override images
    // must lie in the same order as the plain ones. If those two were at 10 and 14, a read-write
    // image at 12 would become 16. The no-access image is shifted as well.
    if (P->Directive(prOverride)) Item.InfoIndex += KYXIMG_PROPERTY_OVERRIDE_READ_ONLY - KYXIMG_PROPERTY_READ_ONLY;
  }
  if (P->Kind() == ckEvent) {
    Item.KindOrder = mkoEvent;
    Item.KindImage = KYXIMG_MEMBER_EVENT;
  } else {
    Item.KindImage = KYXIMG_MEMBER_PROPERTY;
    Item.KindOrder = P->IsStatic() ? mkoClassProperty : mkoProperty;
  }
}

}  // namespace

void FillPascalCacheItem(TCacheItem& Item, TCodeItem* X) {
  KYX_ASSERT(X != nullptr, "A display row needs a code item");
  // The row of an implementation with a declaration shows the declaration.
  if (X->Kind() == ckMethod || X->Kind() == ckMethodImpl)
    if (auto* proc = dynamic_cast<TProcItem*>(X); proc && proc->Decl()) X = proc->Decl();

  // X may be the declaration by now, so a row made for an implementation is found by FindItem
  // under its declaration, not under the item passed in.
  Item.Item = X;
  Item.Text = X->ListDescription();
  Item.Name = X->Name();
  // Defaults for what the cases below leave alone. A variant section, for one, sets neither
  // KindOrder nor InfoIndex, so it sorts as mkoProcedure and keeps InfoIndex at -1.
  Item.KindOrder = mkoProcedure;
  Item.KindImage = -1;
  Item.InfoIndex = -1;
  Item.Nested = false;
  Item.NestingLevel = 0;
  Item.IsFavorite = X->IsFavorite();
  // The visibility images must follow KYXIMG_VISIBILITY_DEFAULT in the order of the visibility
  // values. TDisplayCache::Compare subtracts these indexes, so the image numbers also fix the
  // order in which visibilities are shown.
  Item.VisIndex = KYXIMG_VISIBILITY_DEFAULT + static_cast<int>(X->Visibility());

  const TCodeItemKind kind = X->Kind();
  switch (kind) {
    case ckModule:
      Item.KindImage = KYXIMG_UNIT_FOLDER;
      Item.KindOrder = mkoClassifier;
      if (Item.Text.isEmpty()) Item.Text = QStringLiteral("module");
      break;
    case ckModuleSection: {
      const auto* section = dynamic_cast<const TModuleSectionItem*>(X);
      // Anything but an interface section, including an item that is no TModuleSectionItem, shows
      // as private.
      Item.VisIndex = section && section->Section() == msInterface ? KYXIMG_VISIBILITY_PUBLIC : KYXIMG_VISIBILITY_PRIVATE;
      Item.KindOrder = mkoUsing;
      if (dynamic_cast<const TIncludeFileItem*>(X)) Item.KindImage = KYXIMG_BUG_VIEW;
      break;
    }
    case ckUses:
    case ckDelegate:
    case ckFunctionPointer:
    case ckMethodReference:
    case ckUnhandledType:
    case ckResClause:
      for (const TKindRow& row : KindRows)
        if (row.Kind == kind) {
          Item.KindImage = row.KindImage;
          Item.KindOrder = row.KindOrder;
        }
      break;
    case ckProcedure: {
      const auto* proc = dynamic_cast<const TProcData*>(X);
      // A nested routine carries its level for the display and has -1 in place of a visibility
      // image, since no visibility applies to it.
      if (proc && proc->IsNested()) {
        Item.KindImage = KYXIMG_NESTED_PROCEDURE;
        Item.VisIndex = -1;
        Item.Nested = true;
        Item.NestingLevel = proc->NestingLevel();
      } else {
        const auto* routine = dynamic_cast<const TProcItem*>(X);
        Item.KindImage = routine && routine->MethodKind() == mkFunction ? KYXIMG_FUNCTION : KYXIMG_PROCEDURE;
      }
      Item.InfoIndex = Item.KindImage;
      break;
    }
    case ckField:
      Item.KindImage = KYXIMG_MEMBER_FIELD;
      if (const auto* field = dynamic_cast<const TFieldItem*>(X)) {
        Item.KindOrder = FieldKindOrder(field);
        const TFieldKind fieldKind = field->FieldKind();
        if (fieldKind == fkStatic || fieldKind == fkStaticThread) Item.InfoIndex = KYXIMG_MEMBER_STATIC_FIELD;
        if (fieldKind == fkConst || fieldKind == fkResourceString) Item.KindImage = KYXIMG_MEMBER_CONSTANT;
      }
      break;
    case ckMethod:
    case ckMethodImpl:
      if (const TMethodItem* method = AsMethod(X)) FillMethodRow(Item, method);
      break;
    case ckProperty:
    case ckEvent:
      if (const auto* property = dynamic_cast<const TPropertyItem*>(X)) FillPropertyRow(Item, property);
      break;
    case ckVariantSection:
      Item.VisIndex = KYXIMG_VISIBILITY_DEFAULT;
      Item.KindImage = KYXIMG_VARIANT_SECTION;
      break;
    default:
      if (ClassKinds.Contains(kind)) {
        // The distance from ckClass picks the image: ckClass itself gives KYXIMG_CLASS, the next
        // kind the image after it. The class kinds and their images must therefore stay in the
        // same order.
        Item.KindImage = KYXIMG_CLASS + (static_cast<int>(kind) - static_cast<int>(ckClass));
        Item.KindOrder = mkoClassifier;
      } else {
        Item.VisIndex = -1;
      }
      break;
  }
}

// --- the display cache ------------------------------------------------------------------------

TDisplayCache::TDisplayCache() {
  SetOwnesItems(true);
  // Rows whose comparison gives 0 must all be held, for example when one item is shown twice.
  SetDuplicates(dupAccept);
  SetCanSort(true);
}

TDisplayCache::~TDisplayCache() {
  // Rows parked by a sort that did not finish are freed with the others.
  for (int i = 0; i < FAccessMembers.Count(); ++i) delete static_cast<TCacheItem*>(FAccessMembers.Get(i));
  FAccessMembers.Clear();
  // Called while the object is still a TDisplayCache, so its own FreeItem deletes the rows.
  Clear();
}

void TDisplayCache::FreeItem(void* Item) { delete static_cast<TCacheItem*>(Item); }

int TDisplayCache::Compare(void* Key1, void* Key2) const {
  const auto* row1 = static_cast<const TCacheItem*>(Key1);
  const auto* row2 = static_cast<const TCacheItem*>(Key2);
  try {
    // Favourites come first in every sort mode; the other criteria apply among favourites and
    // among the rest.
    if (FFavoritesToTop && row1->IsFavorite != row2->IsFavorite) return row1->IsFavorite ? -1 : 1;
    // The items' own name comparison: routines of one name order by their signatures, so
    // overloads in different sections show in their sections.
    const int N = row1->Item->CompareName(row2->Item);
    if (N == 0) return 0;
    if (FSortMode == moName) return N;
    int V = row1->VisIndex - row2->VisIndex;
    // Turns only the visibility order round; kinds and names keep theirs. VisIndex 3 against 5
    // gives -2, which becomes 2, so the second row goes first.
    if (FReversedVisibility) V = -V;
    const int K = static_cast<int>(row1->KindOrder) - static_cast<int>(row2->KindOrder);
    int result;
    switch (FSortMode) {
      case moVisibility: result = V; break;
      case moKind: result = K; break;
      case moVisibilityKind: result = V != 0 ? V : K; break;
      case moKindVisibility: result = K != 0 ? K : V; break;
      default: result = N; break;
    }
    // A tie on the mode's criteria falls back to the names, where N is not 0.
    return result != 0 ? result : N;
  } catch (const Exception& E) {
    BrokenInvariant(QStringLiteral("row comparison failed: ") + E.Message());
    return 0;
  }
}

void TDisplayCache::Sort() {
  if (Count() < 2) return;
  if (FSortOptions.Contains(dsoMsgHandlersLast)) {
    for (int i = 0; i < Count(); ++i) {
      const TMethodItem* method = AsMethod(Rows(i)->Item);
      // Overwrites the rank in the row itself, where Compare reads it, so this has to happen
      // before Resort(). The rank stays until the row is filled again or ranked anew.
      if (method && IsMessageBound(method)) Rows(i)->KindOrder = mkoMsgHandler;
    }
  }
  const bool groupAccess = FSortOptions.Contains(dsoGroupAccess);
  if (groupAccess) {
    // Grouping takes precedence: with dsoGroupAccess set, dsoAccessLast has no effect on the rows.
    RemoveAccessMembers();
  } else if (FSortOptions.Contains(dsoAccessLast)) {
    for (int i = 0; i < Count(); ++i)
      if (IsAccessMethod(Rows(i)->Item)) Rows(i)->KindOrder = mkoAccessMethod;
  }
  // Parked rows go back also when the sort raises, so no row is lost.
  struct TParkedRowsGuard {
    TDisplayCache* Cache;
    bool Active;
    // Does the second half of a grouped sort on the normal way out too: the access rows go back
    // when Sort returns. The catch is needed because an exception that leaves a destructor ends
    // the program.
    ~TParkedRowsGuard() {
      if (!Active) return;
      try {
        Cache->InsertAccessMembers();
      } catch (const Exception& E) {
        BrokenInvariant(QStringLiteral("access rows not restored: ") + E.Message());
      }
    }
  } guard{this, groupAccess};
  Resort();
}

void TDisplayCache::RemoveAccessMembers() {
  // FAccessMembers should be empty between sorts; rows still in it are logged and kept, and go
  // back together with the new ones.
  if (FAccessMembers.Count() != 0) BrokenInvariant(QStringLiteral("access rows are still parked from an earlier sort"));
  // How many rows show each item; a parked row no longer counts.
  std::unordered_map<const TCodeItem*, int> shown;
  shown.reserve(size_t(Count()));
  for (int i = 0; i < Count(); ++i) ++shown[Rows(i)->Item];
  // Parked from the last row up; the rows that stay are moved together by exchanges in their
  // order, and the parked ones then taken off the end.
  int kept = Count();
  for (int i = Count() - 1; i >= 0; --i) {
    TCacheItem* row = Rows(i);
    TPropertyItem* property = PropertyOf(row->Item);
    if (!property) continue;
    row->Nested = true;
    // Only a row whose property is still shown is parked, since it needs a property row to return
    // to. An access member whose property is not in the list stays and is sorted like the others.
    if (const auto found = shown.find(property); found != shown.end() && found->second > 0) {
      // A row that is parked can no longer serve as the place another row returns to, so its item
      // is counted down at once.
      --shown[row->Item];
      FAccessMembers.Add(row);
      --kept;
    }
  }
  if (kept == Count()) return;
  std::unordered_set<const TCacheItem*> parked;
  parked.reserve(size_t(FAccessMembers.Count()));
  for (int k = 0; k < FAccessMembers.Count(); ++k) parked.insert(static_cast<const TCacheItem*>(FAccessMembers.Get(k)));
  // Everything from target up to i is a parked row, so each exchange keeps the staying rows in
  // order. With a, P, b, c and P parked, the steps give a, b, P, c and then a, b, c, P; one row is
  // then taken off the end.
  int target = 0;
  for (int i = 0; i < Count(); ++i) {
    if (parked.count(Rows(i)) != 0) continue;
    if (i != target) Exchange(i, target);
    ++target;
  }
  while (Count() > kept) Remove(Count() - 1);
}

void TDisplayCache::InsertAccessMembers() {
  if (FAccessMembers.Count() == 0) return;
  // The parked rows of each property, in parking order.
  std::unordered_map<const TCodeItem*, std::vector<TCacheItem*>> byProperty;
  for (int k = 0; k < FAccessMembers.Count(); ++k) {
    auto* parked = static_cast<TCacheItem*>(FAccessMembers.Get(k));
    byProperty[PropertyOf(parked->Item)].push_back(parked);
  }
  // The rows in their final order: each property row followed by its sorted access rows. A
  // property shown twice takes them after its last row.
  std::vector<TCacheItem*> order;
  order.reserve(size_t(Count() + FAccessMembers.Count()));
  // One group for each row index, filled before any row is added, while the indexes still fit the
  // rows.
  std::vector<std::vector<TCacheItem*>> groups(static_cast<size_t>(Count()));
  int placed = 0;
  for (int i = Count() - 1; i >= 0 && placed < FAccessMembers.Count(); --i) {
    const TCodeItem* property = Rows(i)->Item;
    if (!dynamic_cast<const TPropertyItem*>(property)) continue;
    const auto found = byProperty.find(property);
    if (found == byProperty.end()) continue;
    TList group;
    for (TCacheItem* row : found->second) group.Add(row);
    // Once a property's rows are taken, the entry goes, so an earlier row of the same property
    // finds nothing. The iterator is not used after this.
    byProperty.erase(found);
    if (group.Count() >= 2)
      group.Sort([](void* Row1, void* Row2) {
        return CacheAccessMemberSort(static_cast<const TCacheItem*>(Row1), static_cast<const TCacheItem*>(Row2));
      });
    for (int k = 0; k < group.Count(); ++k) groups[size_t(i)].push_back(static_cast<TCacheItem*>(group.Get(k)));
    placed += group.Count();
  }
  // Writes down the final sequence before the cache changes: each present row, then the group that
  // belongs behind it.
  for (int i = 0; i < Count(); ++i) {
    order.push_back(Rows(i));
    for (TCacheItem* row : groups[size_t(i)]) order.push_back(row);
  }
  std::unordered_set<const TCacheItem*> grouped;
  for (int i = 0; i < Count(); ++i) grouped.insert(groups[size_t(i)].begin(), groups[size_t(i)].end());
  // The grouped rows are added (taken out of the parking one by one, so a row is either parked
  // or held, never both), then brought into place by exchanges.
  for (int k = FAccessMembers.Count() - 1; k >= 0; --k) {
    auto* row = static_cast<TCacheItem*>(FAccessMembers.Get(k));
    if (grouped.count(row) == 0) continue;
    FAccessMembers.Delete(k);
    // Where the row lands depends on whether the cache is sorted, which is why the final order was
    // recorded first and ArrangeRows sets it afterwards.
    Add(row);
  }
  ArrangeRows(order);
  if (FAccessMembers.Count() > 0) {
    // These are rows whose property row was not found among those shown. They are put at the end
    // of the list rather than lost.
    BrokenInvariant(QStringLiteral("access rows left parked after a sort"));
    // Taken out one by one, so a row is either parked or placed, never both.
    while (FAccessMembers.Count() > 0) {
      auto* row = static_cast<TCacheItem*>(FAccessMembers.Get(0));
      FAccessMembers.Delete(0);
      // Count() is read before the row is added, so it is the index of the last place afterwards:
      // with 4 rows held, the new one goes to index 4 of 5.
      PlaceRow(Count(), row);
    }
  }
}

// Needs an Order made of rows the cache holds, each once; position.at() raises for a row it does
// not know. Each exchange settles one index for good, so there are fewer exchanges than rows.
void TDisplayCache::ArrangeRows(const std::vector<TCacheItem*>& Order) {
  std::unordered_map<const TCacheItem*, int> position;
  position.reserve(Order.size());
  for (int i = 0; i < Count(); ++i) position[Rows(i)] = i;
  for (int i = 0; i < int(Order.size()) && i < Count(); ++i) {
    TCacheItem* current = Rows(i);
    if (current == Order[size_t(i)]) continue;
    const int from = position.at(Order[size_t(i)]);
    // With rows a, b, c and Order c, a, b, the first exchange gives c, b, a and the second c, a,
    // b. The map is updated for both rows moved, so later lookups find them at their new places.
    Exchange(i, from);
    position[Order[size_t(i)]] = i;
    position[current] = from;
  }
}

void TDisplayCache::PlaceRow(int Index, TCacheItem* Row) {
  // Add keeps a sorted cache's key order; the row is then moved where it belongs, which is
  // what a plain insertion does in an unsorted one.
  const int position = Add(Row);
  MoveByExchanges(*this, position, Index);
}

TCacheItem* TDisplayCache::AddItem(TCodeItem* Item) {
  auto row = std::make_unique<TCacheItem>();
  FillCacheItem(*row, Item, FLanguage);
  // The row is released only after Add, so it is freed when filling or adding it raises.
  // Afterwards the cache owns it and the caller gets a pointer to look at, not to delete.
  Add(row.get());
  return row.release();
}

TCacheItem* TDisplayCache::InsertItem(int Index, TCodeItem* Item) {
  auto row = std::make_unique<TCacheItem>();
  FillCacheItem(*row, Item, FLanguage);
  // As in AddItem, the cache must hold the row before the unique_ptr lets go of it.
  Insert(Index, row.get());
  return row.release();
}

bool TDisplayCache::FindItem(const TCodeItem* Item, int& Index) const {
  if (!Item) return false;
  for (int i = 0; i < Count(); ++i) {
    // Compares by identity and answers the first match; Index is left unchanged when there is
    // none.
    if (Rows(i)->Item == Item) {
      Index = i;
      return true;
    }
  }
  return false;
}

bool TDisplayCache::FindItemOnName(const QString& Name, int& Index) const {
  if (Name.isEmpty() || Count() == 0) return false;
  // The first row's language compares the names of all rows, so the rows should be of one
  // language. The test above makes sure that there is a first row.
  const TSourceLanguage* language = CodeItems(0)->Language();
  for (int i = 0; i < Count(); ++i) {
    if (language->SameText(Rows(i)->Name, Name)) {
      Index = i;
      return true;
    }
  }
  return false;
}

void TDisplayCache::SetSortMode(TMemberOrder Value) {
  if (Value == FSortMode) return;
  FSortMode = Value;
  // Rows already sorted are in the order of the old mode, so Sorted is switched off and on to
  // order them anew. An unsorted cache just notes the mode.
  if (Sorted()) {
    SetSorted(false);
    SetSorted(true);
  }
}

// --- the sorting check ------------------------------------------------------------------------

TCodeItem* FirstDifferentItem(const TList& A, const TList& B) {
  if (A.Count() != B.Count()) BrokenInvariant(QStringLiteral("compared lists differ in length"));
  // Only the common length is compared. For A, B against A, B, C the difference in length is
  // logged and the answer is null.
  const int count = std::min(A.Count(), B.Count());
  for (int i = 0; i < count; ++i)
    if (A.Get(i) != B.Get(i)) return static_cast<TCodeItem*>(A.Get(i));
  return nullptr;
}

void TSortingHintsExtractor::Refresh(bool /*Force*/) {}

void TSortingHintsExtractor::AppendSortingHints(TModuleItem* Module, TDesignerInterface* Designer, TMessagesItem* Hints) {
  TPascalSortingHintsExtractor extractor(Module, Designer, Hints);
  // Without force, so nothing is added when the user has sorting hints switched off.
  extractor.Refresh(false);
}

void TSortingHintsExtractor::ShowSortedStatus(TModuleItem* Module, TDesignerInterface* Designer) {
  std::unique_ptr<TMessagesItem> hints = TCodeItem::NewItem<TMessagesItem>();
  TPascalSortingHintsExtractor extractor(Module, Designer, hints.get());
  // Forced, since the user asked: the check runs even with sorting hints switched off, and classes
  // that contain types are included. The other class filters still apply.
  extractor.Refresh(true);
  const QString text = hints->MsgCount() > 0 ? hints->AsText() : QString::fromUtf16(SAllClassesSorted);
  TInfoDialogMessage::Execute(nullptr, text);
}

void TPascalSortingHintsExtractor::Refresh(bool Force) {
  const TPascalSortingOptions* options = SortingOptions(lanPascal);
  if (!options || !FModule || !FHints) return;
  if (!Force && !options->ShowSortingHints()) return;
  // With both class modes at moCode no order is prescribed, so there is nothing to check against.
  if (options->ClassIntfSortMode() == moCode && options->ClassImplSortMode() == moCode) return;
  for (int i = 0; i < FModule->TypeCount(); ++i) {
    auto* classItem = dynamic_cast<TClassItem*>(FModule->TypeItems(i));
    // Line -1 means the class has no place in the text a message could point to.
    if (!classItem || classItem->LineNr() == -1) continue;
    if (classItem->Kind() == ckRecord && !options->ShowRecordHints()) continue;
    if (classItem->IsVariantRecord()) continue;
    if (classItem->ContainsRegionsOrDirectives() && !options->ShowDirectiveClassHints()) continue;
    if (FDesigner && !options->ShowDesignerClassHints() && FDesigner->IsDesignerClass(classItem->Name())) continue;
    if (!Force && classItem->ContainsTypes()) continue;

    bool sorted = true;
    if (options->ClassIntfSortMode() != moCode) sorted = IsInterfaceSorted(classItem, *options);
    // The implementation is checked only when the interface passed, so a class gets at most one
    // message however much of it is out of order.
    if (sorted && options->ClassImplSortMode() != moCode) sorted = IsImplementationSorted(classItem, *options);
    if (!sorted) {
      TMessageDetails* message = FHints->AddMessage(Format(SNotSorted, {classItem->Name()}), classItem->LineNr() + 1,
                                                    classItem->Indention(), smtInfo);
      message->SetCategory(QString::fromUtf16(SUnsortedClassesCategory));
    }
  }
}

namespace {

void AnalyzeLinksFor(TClassItem* C, TDetailsSortOptions Options) {
  // Both options depend on which methods belong to which property, so the links must be there
  // before the members are compared.
  if (Options.Contains(dsoGroupAccess) || Options.Contains(dsoAccessLast)) C->AssurePropLinksAnalyzed();
}

// Whether the items, put in line order, are in the order the member sort gives them.
// Implementations sort by the visibilities of their declarations.
bool InSchemeOrder(TList& Items, TMemberOrder Mode, TDetailsSortOptions Options, bool Implementations) {
  // The order in the text is the one to be judged, so the items are brought into line order first.
  // Both this sort and the visibilities set next change what the caller passed in.
  Items.Sort(CodeItemLineNrSort);
  if (Implementations) AssignDeclarationVisibilities(Items);
  return MemberListInOrder(Items, Mode, Options, false);
}

}  // namespace

bool TPascalSortingHintsExtractor::IsInterfaceSorted(TClassItem* C, const TPascalSortingOptions& Options) const {
  const TDetailsSortOptions sortOptions = Options.ClassIntfSortOptions();
  AnalyzeLinksFor(C, sortOptions);
  TList inLines;
  for (int i = 0; i < C->ChildCount(); ++i) {
    TCodeItem* child = C->Children(i);
    // Leaves out children that are no members and those without a line above 0, which have no
    // usable place in the order of the text.
    if (MemberKinds.Contains(child->Kind()) && child->LineNr() > 0) inLines.Add(child);
  }
  return InSchemeOrder(inLines, Options.ClassIntfSortMode(), sortOptions, false);
}

bool TPascalSortingHintsExtractor::IsImplementationSorted(TClassItem* C, const TPascalSortingOptions& Options) const {
  const TDetailsSortOptions sortOptions = Options.ClassImplSortOptions();
  AnalyzeLinksFor(C, sortOptions);
  TList inLines;
  for (int i = 0; i < C->ChildCount(); ++i) {
    const auto* method = dynamic_cast<const TMethodItem*>(C->Children(i));
    // Collects the implementations, not the declarations, so the line sort goes by where the
    // bodies stand. Methods without a body, abstract ones for example, do not count.
    if (method && method->Kind() == ckMethod && method->Impl() && method->Impl()->LineNr() != -1)
      inLines.Add(method->Impl());
  }
  return InSchemeOrder(inLines, Options.ClassImplSortMode(), sortOptions, true);
}

}  // namespace kyx
