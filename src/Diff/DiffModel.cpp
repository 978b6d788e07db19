/*
 * Pairs the classes, members, procedural types and routines of two module texts and gives each
 * pair a status. Analyze parses both sources into item trees, builds the parts while the working
 * texts are still whole, then overwrites some lines with markers, has CleanModuleText strip the
 * compared declarations and compares what is left. AnalyzeEntities parses the same way but
 * compares one bookmarked item of each side. Parts point into the explorers' trees, so the part
 * lists must be emptied before a tree is rebuilt or destroyed, and implementation lines must be
 * copied before the texts are marked.
 */
#include "Diff/DiffModel.h"

#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/MethodMatcher.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "Parser/DelphiExplorers.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/TypInfo.h"
#include "World/AppExceptions.h"
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

namespace kyx {

namespace {

const QString SVisibility = QStringLiteral("visibility");
const QString SOneLiner = QStringLiteral("OneLiner");
const QString SDocumentation = QStringLiteral("Documentation");
const QString SImplementation = QStringLiteral("implementation");
const QString SDeclarationError = QStringLiteral("Error in declaration of entity %s in line %d");
const QString SCannotCompareDifferent = QStringLiteral("Cannot compare different items");
const QString SUnableToCompare = QStringLiteral("Unable to compare these items");

bool IsClassKindItem(const TCodeItem* Item) { return Item && DiffClassKinds.Contains(Item->Kind()); }

// The parent is a structured type: the item is a member or a nested type.
bool HasClassParent(const TCodeItem* Item) { return IsClassKindItem(Item->Parent()); }

// Whether two line lists hold the same Pascal tokens (comments included, white space not).
bool SameCode(const TStrings& Lines1, const TStrings& Lines2) {
  // The same lines read as the same tokens: most implementations compared are unchanged.
  if (Lines1.Count() == Lines2.Count()) {
    int i = 0;
    while (i < Lines1.Count() && Lines1.Get(i) == Lines2.Get(i)) ++i;
    // Two empty lists end here too and count as the same.
    if (i == Lines1.Count()) return true;
  }
  // Lists of different length can still be equal here, for example when a statement was wrapped
  // over two lines.
  return TWhiteSpaceTokenizer::Create(&Lines1)->IsEqualTo(*TWhiteSpaceTokenizer::Create(&Lines2));
}

// Appends the lines of a text.
void AddTextLines(TStrings& Lines, const QString& Text) {
  // Splits first: a text of several lines added directly would become one entry with line breaks
  // inside it.
  TStringList split;
  split.SetText(Text);
  Lines.AddStrings(split);
}

// The implementation item of a method or routine side: its separate implementation, else (for
// a routine, WithSelf) the item itself.
const TCodeItem* ImplementationOf(const TCodeItem* Item, bool WithSelf) {
  const auto* proc = dynamic_cast<const TProcItem*>(Item);
  if (!proc) return WithSelf ? Item : nullptr;
  if (proc->Impl()) return proc->Impl();
  // Without WithSelf, a method that has no separate body, such as an abstract one, yields nullptr
  // and so an empty implementation.
  return WithSelf ? Item : nullptr;
}

// Pairs two lists by name: each left item with the first right item of the same name (the
// right item leaves the list), then the unmatched left items, then the remaining right items.
template <class TAdd>
void PairByName(const TCodeItemList& Left, TCodeItemList Right, const TAdd& Add) {
  // Right is taken by value, so erasing matched items leaves the caller's list alone. Left A, B, A
  // against right A, C gives (A, A), then (B, none) and (A, none), then (none, C): a repeated name
  // uses up one right item per match.
  std::vector<TCodeItem*> leftOnly;
  for (TCodeItem* left : Left) {
    auto it = std::find_if(Right.begin(), Right.end(), [&](TCodeItem* R) { return left->SameName(R->Name()); });
    if (it == Right.end()) {
      leftOnly.push_back(left);
      continue;
    }
    Add(left, *it);
    Right.erase(it);
  }
  for (TCodeItem* left : leftOnly) Add(left, nullptr);
  for (TCodeItem* right : Right) Add(nullptr, right);
}

// A module tree that knows which of its items were read from an include file: those carry the
// include file's line numbers. The grammar hangs some of them outside the include-file marker
// (method implementations go to the module), so the tree alone cannot tell.
class TDiffModuleItem : public TModuleItem {
public:
  // The set holds bare item addresses. Left in place, an old address could match a new item
  // allocated at the same spot and mark it as included.
  void Clear() override {
    TModuleItem::Clear();
    FIncluded.clear();
    FIncludeDepth = 0;
  }
  bool IsIncluded(const TCodeItem* Item) const { return FIncluded.contains(Item); }
  void IncludeEntered() { ++FIncludeDepth; }
  // The depth is a counter because include files nest: after entering two files and leaving one it
  // is 1, and insertions still count as included. The floor of 0 keeps an unmatched leave from
  // making the next enter end at 0, which would leave that file's items unmarked.
  void IncludeLeft() { FIncludeDepth = std::max(FIncludeDepth - 1, 0); }

protected:
  // Marks the whole subtree, since an item may already have children when it is hung into the
  // tree.
  void SubtreeInserted(TCodeItem* Subtree) override {
    TModuleItem::SubtreeInserted(Subtree);
    if (FIncludeDepth > 0) MarkIncluded(Subtree);
  }

private:
  void MarkIncluded(const TCodeItem* Item) {
    FIncluded.insert(Item);
    for (int i = 0; i < Item->ChildCount(); ++i) MarkIncluded(Item->Children(i));
  }

  std::unordered_set<const TCodeItem*> FIncluded;
  int FIncludeDepth = 0;
};

// The Delphi module explorer on a TDiffModuleItem, telling it when an include file is read.
class TDiffModuleExplorer : public TDelphiModuleExplorer {
public:
  static std::unique_ptr<TDelphiModuleExplorer> Create() {
    std::unique_ptr<TDiffModuleExplorer> explorer = CreateExplorer(std::unique_ptr<TDiffModuleExplorer>(new TDiffModuleExplorer()));
    // The module must be in place before parsing. With another module class the casts in
    // IncludeEnter and IncludeLeave give nullptr, nothing is marked, and IsIncludedItem has just
    // the include-file parents to go by.
    explorer->SetModule(new TDiffModuleItem());
    return explorer;
  }
  void IncludeEnter(const QString& FileName) override {
    TDelphiModuleExplorer::IncludeEnter(FileName);
    if (auto* module = dynamic_cast<TDiffModuleItem*>(Module())) module->IncludeEntered();
  }
  // Mirrors IncludeEnter: the count rises after the inherited enter and falls before the inherited
  // leave, so what the inherited calls themselves insert does not count as part of this file.
  void IncludeLeave(const QString& FileName) override {
    if (auto* module = dynamic_cast<TDiffModuleItem*>(Module())) module->IncludeLeft();
    TDelphiModuleExplorer::IncludeLeave(FileName);
  }

private:
  TDiffModuleExplorer() = default;
};

// Pairs the routines of kind Kind among the direct children of two items by name and
// parameter signature (the implementations of earlier declarations left out); Add gets each
// pair, either side possibly nil.
void MatchRoutines(const TCodeItem* LeftParent, const TCodeItem* RightParent, TCodeItemKind Kind,
                   TSourceLanguageKind Language, const TMethodMatchErrorEvent& OnError,
                   const std::function<void(TCodeItem* Left, TCodeItem* Right)>& Add) {
  // Both parents must be non-null, and just their direct children are looked at.
  TMethodMatcher matcher;
  matcher.SetLanguage(Language);
  for (const TCodeItem* parent : {LeftParent, RightParent}) {
    for (int i = 0; i < parent->ChildCount(); ++i) {
      auto* routine = dynamic_cast<TProcItem*>(parent->Children(i));
      // A routine with Decl() set is the body of a declaration that has its own key; adding it too
      // would put the same routine on one side twice.
      if (!routine || routine->Kind() != Kind || routine->Decl()) continue;
      if (parent == LeftParent)
        matcher.AddKeyLeft(CreateProcKey(routine));
      else
        matcher.AddKeyRight(CreateProcKey(routine));
    }
  }
  // Set before MatchMethods, which is the call that can report through it.
  matcher.OnError = OnError;
  TMethodMatchList matches;
  matcher.MatchMethods(matches);
  for (int i = 0; i < matches.Count(); ++i) {
    const TMethodMatch& match = matches.Matches(i);
    KYX_ASSERT(match.Left || match.Right, "A routine pair without a routine");
    Add(match.Left, match.Right);
  }
}

}  // namespace

const TEnumInfo& DiffStatusTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TDiffStatus"),
                              QStringList{QStringLiteral("dsIdentical"), QStringLiteral("dsChanged"),
                                          QStringLiteral("dsRightOnly"), QStringLiteral("dsLeftOnly")});
  return info;
}

bool IsIncludedItem(const TCodeItem* Item) {
  // Starts at the parent, so an include-file marker does not count as included by itself; nullptr
  // gives false. The first include-file parent or TDiffModuleItem met on the way up decides, and
  // the module is asked about Item, not about the parent reached.
  for (const TCodeItem* p = Item ? Item->Parent() : nullptr; p; p = p->Parent()) {
    if (dynamic_cast<const TIncludeFileItem*>(p)) return true;
    if (const auto* module = dynamic_cast<const TDiffModuleItem*>(p)) return module->IsIncluded(Item);
  }
  return false;
}

int LineMark(const TStrings& Text, int Index) {
  // The object slot of a line holds a plain number, not an object: a line without an object reads
  // as 0. The pointer must not be dereferenced, and a list holding marks must not own its objects,
  // or it would try to free an address such as 1.
  return static_cast<int>(reinterpret_cast<intptr_t>(Text.Objects(Index)));
}

void SetLineMark(TStrings& Text, int Index, int Mark) {
  Text.SetObjects(Index, reinterpret_cast<TObject*>(static_cast<intptr_t>(Mark)));
}

QString DiffDisplayName(const TCodeItem* Item) {
  if (!Item) return QString();
  // Class kinds show their path, so that two nested types of the same name in different classes
  // stay apart; other items show the bare name.
  return IsClassKindItem(Item) ? Item->ClassNamePath() : Item->Name();
}

// === TDiffPart ===============================================================================

TDiffPart::TDiffPart(TCodeItem* ALeft, TCodeItem* ARight) : FLeft(ALeft), FRight(ARight) {
  // The left side decides the kind when both are there. Names that differ for the language give
  // "Foo | Bar", which happens when two bookmarks of different names are compared. The caption is
  // also the sort key of TDiffPartList.
  FKind = FLeft ? FLeft->Kind() : FRight ? FRight->Kind() : ckNone;
  if (FLeft) {
    FCaption = DiffDisplayName(FLeft);
    if (FRight) {
      const QString rightName = DiffDisplayName(FRight);
      if (!Language()->SameText(FCaption, rightName)) FCaption = Format(u"%s | %s", {FCaption, rightName});
    }
  } else if (FRight) {
    FCaption = DiffDisplayName(FRight);
  }
}

TDiffPart::~TDiffPart() = default;

TSourceLanguage* TDiffPart::Language() const {
  // The left item's language wins over the right one's; the global languages serve just a part
  // with no item.
  if (FLeft) return FLeft->Language();
  if (FRight) return FRight->Language();
  return PascalLanguage ? static_cast<TSourceLanguage*>(PascalLanguage) : DefaultLanguage;
}

TDiffStatus TDiffPart::GetStatus() const {
  // IsIdentical of a method or routine also reads the copied implementation lines, so the status
  // must be refreshed once these are loaded. A part without either side counts as identical.
  if (FLeft && FRight) return IsIdentical() ? dsIdentical : dsChanged;
  if (FLeft) return dsLeftOnly;
  if (FRight) return dsRightOnly;
  return dsIdentical;
}

// A missing side or a different kind ends the comparison before texts are tokenized. Differences
// in white space within declarations, attributes and constraints do not count, while a changed
// visibility does.
bool TDiffPart::ItemsIdentical() const {
  if (!FLeft || !FRight || FLeft->Kind() != FRight->Kind()) return false;
  if (!Language()->SameText(DiffDisplayName(FLeft), DiffDisplayName(FRight))) return false;
  if (FLeft->Visibility() != FRight->Visibility()) return false;
  if (!TWhiteSpaceTokenizer::IsEqual(FLeft->GetDeclaration(), FRight->GetDeclaration())) return false;
  if (!TWhiteSpaceTokenizer::IsEqual(FLeft->Attributes(), FRight->Attributes())) return false;
  if (!TWhiteSpaceTokenizer::IsEqual(FLeft->TypeConstraints(), FRight->TypeConstraints())) return false;
  // One-liners are compared without regard to letter case.
  if (!SameText(FLeft->OneLiner(), FRight->OneLiner())) return false;
  if (FLeft->HasDocumentation() || FRight->HasDocumentation()) {
    // Stands in for a missing documentation, so a comment present on one side and absent on the
    // other makes the items differ.
    const TStringList none;
    const TStrings& left = FLeft->HasDocumentation() ? FLeft->Documentation() : none;
    const TStrings& right = FRight->HasDocumentation() ? FRight->Documentation() : none;
    if (!SameCode(left, right)) return false;
  }
  return true;
}

bool TDiffPart::IsIdentical() const { return ItemsIdentical(); }

// Writes the visibility, attributes, declaration, constraints, one-liner and documentation that
// ItemsIdentical compares, so that a difference found there shows in the text. Keep the two in
// step when adding a property. A missing item writes nothing, which leaves that side empty.
void TDiffPart::WriteItem(const TCodeItem* Item, TStrings& Lines) {
  if (!Item) return;
  Lines.Add(Format(u"%s: %s", {SVisibility, Item->Language()->VisibilityStr(Item->Visibility())}));
  if (!Item->Attributes().isEmpty()) AddTextLines(Lines, Item->Attributes());
  Lines.Add(Item->GetDeclaration());
  if (!Item->TypeConstraints().isEmpty()) AddTextLines(Lines, Item->TypeConstraints());
  const QString oneLiner = Item->OneLiner();
  if (!oneLiner.isEmpty()) Lines.Add(Format(u"//%s: %s", {SOneLiner, oneLiner}));
  if (Item->HasDocumentation()) {
    Lines.Add(Format(u"{ %s:", {SDocumentation}));
    Lines.AddStrings(const_cast<TCodeItem*>(Item)->Documentation());
    Lines.Add(QStringLiteral("}"));
  }
}

void TDiffPart::WriteLeft(TStrings& Lines) const { WriteItem(FLeft, Lines); }
void TDiffPart::WriteRight(TStrings& Lines) const { WriteItem(FRight, Lines); }

// === TDiffImplLines ==========================================================================

void TDiffImplLines::CopyItemLines(const TStrings& Text, const TCodeItem* Item, TStrings& Lines) {
  // Cleared first, so that an item skipped below leaves an empty list and not the lines of an
  // earlier call.
  Lines.Clear();
  // The line numbers of an included item count the lines of its include file; used on Text they
  // would pick unrelated lines.
  if (!Item || Item->LineNr() < 0 || IsIncludedItem(Item)) return;
  const int last = std::min(Item->GetEndLine(), Text.Count() - 1);
  for (int i = Item->LineNr(); i <= last; ++i) Lines.Add(Text.Get(i));
}

// Two empty lists are the same, so for methods without bodies the declarations alone decide.
bool TDiffImplLines::Same() const { return SameCode(FLeftImpl, FRightImpl); }

// === TDiffMethod =============================================================================

bool TDiffMethod::IsIdentical() const { return ItemsIdentical() && FImpl.Same(); }

// Needs the working texts as parsed, before markers overwrite lines or the cleaning deletes them,
// because the items' line numbers are used as indexes. UpdateStatus comes last since IsIdentical
// reads both copies.
void TDiffMethod::LoadImplementations(const TStrings& LeftText, const TStrings& RightText) {
  TDiffImplLines::CopyItemLines(LeftText, ImplementationOf(Left(), false), FImpl.FLeftImpl);
  TDiffImplLines::CopyItemLines(RightText, ImplementationOf(Right(), false), FImpl.FRightImpl);
  UpdateStatus();
}

void TDiffMethod::WriteImpl(const TStrings& Impl, TStrings& Lines) const {
  // A method without copied lines gets no heading. TDiffProc differs here: it writes its heading
  // whenever the side has an item.
  if (Impl.Count() == 0) return;
  Lines.Add(QStringLiteral("{ ") + SImplementation + QStringLiteral(" }"));
  Lines.AddStrings(Impl);
}

void TDiffMethod::WriteLeft(TStrings& Lines) const {
  TDiffMember::WriteLeft(Lines);
  WriteImpl(FImpl.FLeftImpl, Lines);
}

void TDiffMethod::WriteRight(TStrings& Lines) const {
  TDiffMember::WriteRight(Lines);
  WriteImpl(FImpl.FRightImpl, Lines);
}

// === TDiffProc ===============================================================================

bool TDiffProc::IsIdentical() const { return ItemsIdentical() && FImpl.Same(); }

void TDiffProc::LoadImplementations(const TStrings& LeftText, const TStrings& RightText) {
  // A routine without a separate implementation stands for itself, so its own lines are compared
  // as its body.
  TDiffImplLines::CopyItemLines(LeftText, ImplementationOf(Left(), true), FImpl.FLeftImpl);
  TDiffImplLines::CopyItemLines(RightText, ImplementationOf(Right(), true), FImpl.FRightImpl);
  UpdateStatus();
}

void TDiffProc::WriteImpl(const TCodeItem* Item, const TStrings& Impl, TStrings& Lines) const {
  if (!Item) return;
  Lines.Add(SImplementation);
  Lines.AddStrings(Impl);
}

void TDiffProc::WriteLeft(TStrings& Lines) const {
  TDiffPart::WriteLeft(Lines);
  WriteImpl(Left(), FImpl.FLeftImpl, Lines);
}

void TDiffProc::WriteRight(TStrings& Lines) const {
  TDiffPart::WriteRight(Lines);
  WriteImpl(Right(), FImpl.FRightImpl, Lines);
}

// === TDiffPartList ===========================================================================

TDiffPartList::TDiffPartList() {
  // Owns its parts and keeps them sorted. Duplicates must be accepted because overloaded methods
  // share one caption, and a sorted list would otherwise not take the second of them.
  SetOwnesItems(true);
  SetCanSort(true);
  SetSorted(true);
  SetDuplicates(dupAccept);
}

// Clears while this object is still a TDiffPartList; in a base destructor virtual calls no longer
// reach its overrides.
TDiffPartList::~TDiffPartList() { Clear(); }

int TDiffPartList::Compare(void* Key1, void* Key2) const {
  // The casts from void* are valid because AddPart stores TDiffPart pointers. A pointer added as a
  // derived type could carry another address if that type had several bases.
  const auto* part1 = static_cast<const TDiffPart*>(Key1);
  const auto* part2 = static_cast<const TDiffPart*>(Key2);
  // With FSortOnKind the kind's ordinal ranks first and the caption orders parts of the same kind.
  if (FSortOnKind) {
    const int byKind = static_cast<int>(part1->Kind()) - static_cast<int>(part2->Kind());
    if (byKind != 0) return byKind;
  }
  return part1->Language()->CompareText(part1->Caption(), part2->Caption());
}

int TDiffPartList::AddPart(std::unique_ptr<TDiffPart> Part) {
  // The pointer is released after Add has returned, so the part is still freed if Add throws. The
  // index is the sorted position and holds until the next part is added.
  const int index = Add(Part.get());
  Part.release();
  return index;
}

void TDiffPartList::SetSortOnKind(bool Value) {
  if (Value == FSortOnKind) return;
  // The flag changes first because Compare reads it; switching the sorting off and on again then
  // puts the parts already held in the new order.
  FSortOnKind = Value;
  SetSorted(false);
  SetSorted(true);
}

// === TDiffClass ==============================================================================

TDiffClass::TDiffClass(TCodeItem* ALeft, TCodeItem* ARight)
    : TDiffPart(ALeft, ARight), FMembers(std::make_unique<TDiffPartList>()) {}

TDiffClass::~TDiffClass() = default;

void TDiffClass::AddMember(std::unique_ptr<TDiffPart> Part) { FMembers->AddPart(std::move(Part)); }

// === TDiffBookMark ===========================================================================

TDiffBookMark::TDiffBookMark(TCodeItem* Item) {
  Clear();
  SetItem(Item);
}

void TDiffBookMark::Clear() {
  FSuffix.clear();
  FKind = ckNone;
  FLanguage = PascalLanguage;
  FName.clear();
  FParams.clear();
  FClassPath.clear();
}

// Stores names and parameters instead of the item, so a mark outlives the tree it was taken from
// and Find can look the item up in a newly parsed module.
void TDiffBookMark::SetItem(TCodeItem* Item) {
  Clear();
  if (!Item) return;
  FKind = Item->Kind();
  FName = Item->Name();
  if (FKind == ckProcedure || FKind == ckMethod) {
    if (const auto* proc = dynamic_cast<const TProcItem*>(Item)) {
      FParams = proc->Parameters();
      // The suffix serves DisplayName, while Find uses FParams. Method Bar of TFoo with the
      // parameters "A: Integer" shows as TFoo.Bar(A: Integer); without parameters it shows as
      // TFoo.Bar().
      FSuffix = QStringLiteral("(") + FParams + QStringLiteral(")");
    }
  } else if (FKind == ckProperty) {
    if (const auto* prop = dynamic_cast<const TPropertyItem*>(Item); prop && prop->IsIndexer()) {
      FParams = prop->ArrayStr();
      FSuffix = QStringLiteral("[") + FParams + QStringLiteral("]");
    }
  }
  // Filled for nested types as well as members, which sends Find through the enclosing class.
  if (HasClassParent(Item)) FClassPath = Item->Parent()->ClassNamePath();
  FLanguage = Item->Language();
}

void TDiffBookMark::Assign(const TDiffBookMark& Source) {
  FKind = Source.FKind;
  FLanguage = Source.FLanguage;
  FName = Source.FName;
  FClassPath = Source.FClassPath;
  FParams = Source.FParams;
  FSuffix = Source.FSuffix;
}

QString TDiffBookMark::DisplayName() const {
  const QString name = FClassPath.isEmpty() ? FName : FClassPath + QStringLiteral(".") + FName;
  return name + FSuffix;
}

// Two empty marks are not of the same kind.
bool TDiffBookMark::SameKind(const TDiffBookMark& Other) const { return FKind != ckNone && FKind == Other.FKind; }

TCodeItem* TDiffBookMark::FindType(TModuleItem* Module, const QString& Path) const {
  KYX_ASSERT(Module, "TDiffBookMark.FindType needs a module");
  const TSourceLanguage* language = FLanguage ? FLanguage : Module->Language();
  for (int i = 0; i < Module->TypeCount(); ++i) {
    TCodeItem* item = Module->TypeItems(i);
    if (!IsClassKindItem(item) || !language->SameText(item->ClassNamePath(), Path)) continue;
    // Variant records take no part in the pairing of classes, so a mark on one, or on a member of
    // one, finds nothing.
    if (const auto* cls = dynamic_cast<const TClassItem*>(item); cls && cls->IsVariantRecord()) continue;
    return item;
  }
  return nullptr;
}

TCodeItem* TDiffBookMark::Find(TModuleItem* Module) const {
  if (!Module || FKind == ckNone) return nullptr;
  if (!FClassPath.isEmpty()) {
    TCodeItem* owner = FindType(Module, FClassPath);
    if (!owner) return nullptr;
    if (FKind == ckMethod) {
      const auto* cls = dynamic_cast<const TClassItem*>(owner);
      bool exact = false;
      // The exact flag is not looked at, so whatever method GetMethod returns is accepted, and a
      // method whose parameters changed may still be compared.
      return cls ? cls->GetMethod(FName, FParams, exact) : nullptr;
    }
    int index = -1;
    // Members other than methods and nested types are found by name and kind alone.
    return owner->FindChild(FName, TCodeItems{FKind}, index) ? owner->Children(index) : nullptr;
  }
  if (FKind == ckProcedure) {
    const TSourceLanguage* language = FLanguage ? FLanguage : Module->Language();
    // An equal signature wins at once; otherwise the first routine of that name is returned. If
    // the marked Foo(A: Integer) has become Foo(S: string) on the other side, that Foo is still
    // found and shown as changed.
    const QString signature = ParamSignatureL(FParams, language->LanguageKind());
    TCodeItem* first = nullptr;
    for (int i = 0; i < Module->ChildCount(); ++i) {
      TCodeItem* child = Module->Children(i);
      const auto* proc = dynamic_cast<const TProcItem*>(child);
      if (child->Kind() != ckProcedure || !proc || proc->Decl() || !child->SameName(FName)) continue;
      if (language->SameText(proc->ParamSignature(), signature)) return child;
      if (!first) first = child;
    }
    return first;
  }
  if (DiffClassKinds.Contains(FKind)) return FindType(Module, FName);
  // A mark of another kind outside a class, such as a procedural type, finds nothing.
  return nullptr;
}

// === TCustomDiffAnalyzer =====================================================================

void ForEachDiffPart(const TCustomDiffAnalyzer& Analyzer, const std::function<void(const TDiffPart* Part)>& Visit) {
  // A class is visited just before its own members. Visit must not add or remove parts, since the
  // loops go by index.
  for (int i = 0; i < Analyzer.ClassCount(); ++i) {
    const TDiffClass* cls = Analyzer.Classes(i);
    Visit(cls);
    for (int m = 0; m < cls->Members().Count(); ++m) Visit(cls->Members().Parts(m));
  }
  for (int i = 0; i < Analyzer.DelegateCount(); ++i) Visit(Analyzer.Delegates(i));
  for (int i = 0; i < Analyzer.ProcCount(); ++i) Visit(Analyzer.Procs(i));
}

TCustomDiffAnalyzer::TCustomDiffAnalyzer()
    : FLeftMark(std::make_unique<TDiffBookMark>()),
      FRightMark(std::make_unique<TDiffBookMark>()),
      FClasses(std::make_unique<TDiffPartList>()),
      FDelegates(std::make_unique<TDiffPartList>()),
      FLeftMessages(std::make_unique<TStringList>()),
      FRightMessages(std::make_unique<TStringList>()),
      FLeftExplorer(TDiffModuleExplorer::Create()),
      FRightExplorer(TDiffModuleExplorer::Create()),
      FLeftText(std::make_unique<TStringList>()),
      FRightText(std::make_unique<TStringList>()),
      FProcs(std::make_unique<TDiffPartList>()),
      FLeftSource(std::make_unique<TStringList>()),
      FRightSource(std::make_unique<TStringList>()) {
  FLeftExplorer->SetExtDocControl(true);
  FRightExplorer->SetExtDocControl(true);
}

TCustomDiffAnalyzer::~TCustomDiffAnalyzer() {
  // The parts point into the explorers' trees: they go first.
  FClasses->Clear();
  FDelegates->Clear();
  FProcs->Clear();
}

TModuleItem* TCustomDiffAnalyzer::LeftModule() const { return FLeftExplorer->Module(); }
TModuleItem* TCustomDiffAnalyzer::RightModule() const { return FRightExplorer->Module(); }

void TCustomDiffAnalyzer::Clear() {
  // The parts go before the explorers drop the trees they point into.
  FClasses->Clear();
  FDelegates->Clear();
  FProcs->Clear();
  FRestIdentical = true;
  FLeftSource->Clear();
  FRightSource->Clear();
  FLeftExplorer->Clear();
  FRightExplorer->Clear();
  LeftModule()->ClearDocs();
  RightModule()->ClearDocs();
  FMessageLevel = 2;
}

void TCustomDiffAnalyzer::ParseModule(TDelphiModuleExplorer& Explorer, const TStrings& Source, TStrings& Text) {
  // Only the lines: the objects of the working copy carry the line marks of the reduction.
  Text.Clear();
  // Source itself stays whole: the documentation is read from it after parsing, and the next
  // Prepare copies it again. At this point both lists have the same lines, so the items' line
  // numbers fit either.
  Text.SetStringList(Source.ToStringList());
  Explorer.Refresh(&Text);
  if (Explorer.Module()->Language()->IsPascal()) AssignDocumentation(Explorer.Module(), Source);
}

void TCustomDiffAnalyzer::AssignDocumentation(TCodeItem* Item, const TStrings& Source) {
  const int start = Item->StartLine();
  const int decl = Item->LineNr();
  if (start != -1 && start < decl && !IsIncludedItem(Item)) {
    const int last = std::min(decl - 1, Source.Count() - 1);
    if (std::max(start, 0) <= last) {
      TStringList& doc = Item->Documentation();
      // Lines are appended, so documentation an item still held would be doubled; Prepare calls
      // ClearDocs before parsing.
      for (int i = std::max(start, 0); i <= last; ++i) doc.Add(Source.Get(i));
      MaxUnindentStrings(doc, 2);
    }
  }
  for (int i = 0; i < Item->ChildCount(); ++i) AssignDocumentation(Item->Children(i), Source);
}

QString TCustomDiffAnalyzer::ClassInterfaceMarker(const TCodeItem* Item) const {
  // Holds the class path and nothing of the body, so a class changed on one side leaves the same
  // line in both texts and does not make the rest differ.
  return FMarkerPrefix + QStringLiteral("CLASS INTERFACE ") + Item->ClassNamePath();
}

uint8_t TCustomDiffAnalyzer::CollectMessages(TDelphiModuleExplorer& Explorer, TStrings& Messages) {
  uint8_t level = smtInfo;
  const TMessagesItem* errors = Explorer.Errors();
  for (int i = 0; i < errors->MsgCount(); ++i) {
    const TMessageDetails* message = errors->Messages(i);
    Messages.Add(Format(u"%s : %s", {ErrorTypeStr(message->MessageType()), message->Message()}));
    // A lower message type counts as more severe: min keeps the worst one, starting from smtInfo.
    level = std::min<uint8_t>(level, message->MessageType());
  }
  bool badFormat = false;
  // Walks the tree with its own stack, so deep nesting does not use up the call stack.
  std::vector<const TCodeItem*> stack{Explorer.Module()};
  while (!stack.empty()) {
    const TCodeItem* item = stack.back();
    stack.pop_back();
    if (item->BadFormat()) {
      Messages.Add(Format(SDeclarationError, {item->ClassNamePath(), item->LineNr() + 1}));
      badFormat = true;
    }
    // Pushed in reverse, so that children a, b, c are popped as a, b, c and the messages follow
    // the order of the tree.
    for (int i = item->ChildCount() - 1; i >= 0; --i) stack.push_back(item->Children(i));
  }
  return badFormat ? uint8_t(smtError) : level;
}

void TCustomDiffAnalyzer::Prepare() {
  // The part lists are emptied before ParseModule rebuilds the trees that their parts point into.
  FClasses->Clear();
  FDelegates->Clear();
  FProcs->Clear();
  FLeftText->Clear();
  FRightText->Clear();
  FLeftMessages->Clear();
  FRightMessages->Clear();
  LeftModule()->ClearDocs();
  RightModule()->ClearDocs();
  ParseModule(*FLeftExplorer, *FLeftSource, *FLeftText);
  ParseModule(*FRightExplorer, *FRightSource, *FRightText);
  const uint8_t left = CollectMessages(*FLeftExplorer, *FLeftMessages);
  const uint8_t right = CollectMessages(*FRightExplorer, *FRightMessages);
  // The worse of the two sides decides.
  FMessageLevel = std::min(left, right);
}

// The order matters. Pairing copies implementation lines out of the whole texts; marking then
// overwrites lines in place; cleaning deletes lines, after which the items' line numbers no longer
// fit. CompareRest needs both texts cleaned.
void TCustomDiffAnalyzer::Analyze() {
  FMode = 0;
  Prepare();
  PairClasses();
  for (int i = 0; i < ClassCount(); ++i) PairMembers(*Classes(i));
  PairDelegates();
  PairProcs();
  MarkDelegates();
  MarkClasses();
  CleanModuleText(*FLeftText, *FLeftExplorer);
  CleanModuleText(*FRightText, *FRightExplorer);
  CompareRest();
}

void TCustomDiffAnalyzer::PairClasses() {
  const auto collect = [this](TModuleItem* Module, TCodeItemList& List) {
    Module->GetFilteredTypes(List, FClassKinds);
    // Variant records are left to the comparison of the remaining text, where CleanModuleText
    // keeps them.
    std::erase_if(List, [](TCodeItem* Item) {
      const auto* cls = dynamic_cast<const TClassItem*>(Item);
      return cls && cls->IsVariantRecord();
    });
  };
  TCodeItemList left, right;
  collect(LeftModule(), left);
  collect(RightModule(), right);
  // The paths are worked out once per right class instead of once per comparison. This list runs
  // parallel to right, so both must lose the same index when a class is matched.
  std::vector<QString> rightPaths;
  rightPaths.reserve(right.size());
  for (const TCodeItem* item : right) rightPaths.push_back(item->ClassNamePath());
  for (TCodeItem* item : left) {
    TCodeItem* found = nullptr;
    if (!right.empty()) {
      const TSourceLanguage* language = right.front()->Language();
      const QString path = item->ClassNamePath();
      for (size_t i = 0; i < right.size(); ++i) {
        if (!language->SameText(rightPaths[i], path)) continue;
        found = right[i];
        right.erase(right.begin() + static_cast<std::ptrdiff_t>(i));
        rightPaths.erase(rightPaths.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    FClasses->AddPart(TDiffPart::Make<TDiffClass>(item, found));
  }
  // What is still in the list found no left class.
  for (TCodeItem* item : right) FClasses->AddPart(TDiffPart::Make<TDiffClass>(nullptr, item));
}

void TCustomDiffAnalyzer::AddMemberPart(TDiffClass& Part, TCodeItem* Left, TCodeItem* Right) {
  // Either side may be nullptr, but at least one must be there.
  if ((Left && Left->Kind() == ckMethod) || (Right && Right->Kind() == ckMethod)) {
    // Its status is worked out once, with the implementations.
    auto method = std::make_unique<TDiffMethod>(Left, Right);
    method->LoadImplementations(*FLeftText, *FRightText);
    Part.AddMember(std::move(method));
  } else {
    Part.AddMember(TDiffPart::Make<TDiffMember>(Left, Right));
  }
}

void TCustomDiffAnalyzer::PairMembers(TDiffClass& Part) {
  // A class present on one side needs no matching: its children of the wanted kinds become parts
  // with the same side empty.
  if (Part.Status() == dsLeftOnly || Part.Status() == dsRightOnly) {
    TCodeItem* item = Part.Left() ? Part.Left() : Part.Right();
    for (int i = 0; i < item->ChildCount(); ++i) {
      TCodeItem* child = item->Children(i);
      if (!DiffOneSidedMemberKinds.Contains(child->Kind())) continue;
      if (Part.Left())
        AddMemberPart(Part, child, nullptr);
      else
        AddMemberPart(Part, nullptr, child);
    }
    return;
  }
  const auto children = [](const TCodeItem* Item) {
    TCodeItemList list;
    for (int i = 0; i < Item->ChildCount(); ++i)
      if (DiffPairedMemberKinds.Contains(Item->Children(i)->Kind())) list.push_back(Item->Children(i));
    return list;
  };
  // Other members pair by name, but overloaded methods share a name and need their signatures, so
  // PairMethods matches them separately.
  PairByName(children(Part.Left()), children(Part.Right()),
             [&](TCodeItem* Left, TCodeItem* Right) { AddMemberPart(Part, Left, Right); });
  PairMethods(Part);
}

void TCustomDiffAnalyzer::PairMethods(TDiffClass& Part) {
  // Read by MethodMatchError, which gets just the method's name; it must be set before the
  // matching starts.
  FCurClassName = Part.Caption();
  MatchRoutines(Part.Left(), Part.Right(), ckMethod, Part.Language()->LanguageKind(),
                [this](const QString& Msg, const QString& Name) { MethodMatchError(Msg, Name); },
                [this, &Part](TCodeItem* Left, TCodeItem* Right) { AddMemberPart(Part, Left, Right); });
}

void TCustomDiffAnalyzer::PairDelegates() {
  const auto collect = [](TModuleItem* Module) {
    TCodeItemList list;
    Module->GetFilteredTypes(list, DiffDelegateKinds);
    // Procedural types declared inside a class are left out here and stay with their class.
    std::erase_if(list, [](TCodeItem* Item) { return HasClassParent(Item); });
    return list;
  };
  PairByName(collect(LeftModule()), collect(RightModule()), [this](TCodeItem* Left, TCodeItem* Right) {
    FDelegates->AddPart(TDiffPart::Make<TDiffDelegate>(Left, Right));
  });
}

void TCustomDiffAnalyzer::AddProcPart(TCodeItem* Left, TCodeItem* Right) {
  auto proc = std::make_unique<TDiffProc>(Left, Right);
  // Loaded before the part enters the list, so its status is known from then on.
  proc->LoadImplementations(*FLeftText, *FRightText);
  FProcs->AddPart(std::move(proc));
}

void TCustomDiffAnalyzer::PairProcs() {
  FCurClassName.clear();
  // The left module's language sets the matching rules for both sides.
  MatchRoutines(LeftModule(), RightModule(), ckProcedure, LeftModule()->LanguageKind(),
                [this](const QString& Msg, const QString& Name) { ProcMatchError(Msg, Name); },
                [this](TCodeItem* Left, TCodeItem* Right) { AddProcPart(Left, Right); });
}

void TCustomDiffAnalyzer::SetMarkerLine(TStrings& Text, int Line, const QString& Marker) {
  // A line outside the text is ignored. The marker replaces a line and does not insert one, so the
  // line numbers of the other items stay valid. The mark of 1 tells it from source text.
  if (Line < 0 || Line >= Text.Count()) return;
  Text.Put(Line, Marker);
  SetLineMark(Text, Line, 1);
}

void TCustomDiffAnalyzer::MarkDelegates() {
  for (int i = 0; i < DelegateCount(); ++i) {
    const TDiffPart* part = Delegates(i);
    for (auto [item, text] : {std::pair{part->Left(), FLeftText.get()}, std::pair{part->Right(), FRightText.get()}}) {
      // A one-sided part lacks one item, and the line number of an included item belongs to
      // another text.
      if (!item || item->LineNr() < 0 || IsIncludedItem(item)) continue;
      SetMarkerLine(*text, item->LineNr(), FMarkerPrefix + QStringLiteral("DELEGATE TYPE DEFINITION ") + item->Name());
    }
  }
}

void TCustomDiffAnalyzer::MarkClasses() {
  for (int i = 0; i < ClassCount(); ++i) {
    const TDiffClass* part = Classes(i);
    for (auto [item, text] : {std::pair{part->Left(), FLeftText.get()}, std::pair{part->Right(), FRightText.get()}}) {
      if (!item) continue;
      const auto* cls = dynamic_cast<const TClassItem*>(item);
      const bool stub = cls && cls->Stub();
      // A nested class gets no interface marker because its declaration lies within the outer one.
      // It can still get an implementation marker below, as its method bodies stand on their own.
      if (!stub && item->LineNr() >= 0 && !HasClassParent(item) && !IsIncludedItem(item))
        SetMarkerLine(*text, item->LineNr(), ClassInterfaceMarker(item));
      int first = -1;
      for (int c = 0; c < item->ChildCount(); ++c) {
        const auto* method = dynamic_cast<const TProcItem*>(item->Children(c));
        if (!method || method->Kind() != ckMethod || !method->Impl()) continue;
        const TProcItem* impl = method->Impl();
        if (impl->LineNr() < 0 || IsIncludedItem(impl)) continue;
        if (first < 0 || impl->LineNr() < first) first = impl->LineNr();
      }
      if (first >= 0)
        SetMarkerLine(*text, first, FMarkerPrefix + QStringLiteral("CLASS IMPLEMENTATION ") + item->ClassNamePath());
    }
  }
}

void TCustomDiffAnalyzer::CompareRest() {
  const TStrings& left = *FLeftText;
  const TStrings& right = *FRightText;
  // The lines without their trailing blanks and control characters, compared in place.
  const auto trimmedRight = [](QStringView S) {
    // Cuts characters with codes up to 32 from the end, so tabs and blanks there do not count;
    // indentation does.
    qsizetype e = S.size();
    while (e > 0 && S[e - 1].unicode() <= 32) --e;
    return S.left(e);
  };
  // A different number of lines settles it without comparing any. Otherwise the loop stops at the
  // first unequal pair; letter case is ignored.
  bool same = left.Count() == right.Count();
  for (int i = 0; same && i < left.Count(); ++i) {
    // Held in locals because the trimmed views point into them.
    const QString l = left.Get(i);
    const QString r = right.Get(i);
    same = SameText(trimmedRight(l), trimmedRight(r));
  }
  FRestIdentical = same;
}

void TCustomDiffAnalyzer::MethodMatchError(const QString& Msg, const QString& Name) {
  const QString line = Format(u"%s %s.%s", {Msg, FCurClassName, Name});
  // Goes to both lists, since the message does not say which side it concerns.
  FLeftMessages->Add(line);
  FRightMessages->Add(line);
}

void TCustomDiffAnalyzer::ProcMatchError(const QString& Msg, const QString& Name) {
  const QString line = Format(u"%s %s", {Msg, Name});
  FLeftMessages->Add(line);
  FRightMessages->Add(line);
}

void TCustomDiffAnalyzer::AnalyzeEntities(const TDiffBookMark& LeftMark, const TDiffBookMark& RightMark) {
  FMode = 1;
  FCompareKind = 0;
  FLeftMark->Assign(LeftMark);
  FRightMark->Assign(RightMark);
  // Runs outside the try block, so an exception from parsing reaches the caller, while one from
  // the comparison goes to HandleCurrentException.
  Prepare();
  try {
    RunEntityAnalysis();
  } catch (...) {
    HandleCurrentException();
  }
  // The parts hold copies of their implementation lines and no longer need the texts. The rest is
  // not compared in this mode and counts as identical.
  FLeftText->Clear();
  FRightText->Clear();
  FRestIdentical = true;
}

void TCustomDiffAnalyzer::RunEntityAnalysis() {
  TCodeItem* left = FLeftMark->Find(LeftModule());
  TCodeItem* right = FRightMark->Find(RightModule());
  // If either mark finds nothing, the analysis ends without parts and without an error.
  if (!left || !right) return;
  if (!FLeftMark->SameKind(*FRightMark)) throw EKvToolsException(SCannotCompareDifferent);
  // 1 class, 2 member, 3 routine, 0 anything else; Owner: the class of a class or member.
  const auto classify = [](TCodeItem* Item, TCodeItem*& Owner) -> uint8_t {
    Owner = nullptr;
    if (Item->Kind() == ckProcedure) return 3;
    // Tested before the members, so a nested class is compared as a class of its own.
    if (IsClassKindItem(Item)) {
      Owner = Item;
      return 1;
    }
    if (MemberKinds.Contains(Item->Kind())) {
      Owner = Item->Parent();
      return 2;
    }
    return 0;
  };
  TCodeItem* leftOwner = nullptr;
  TCodeItem* rightOwner = nullptr;
  const uint8_t leftClass = classify(left, leftOwner);
  const uint8_t rightClass = classify(right, rightOwner);
  // Set before the check, so it keeps the left item's class even when the exception follows.
  FCompareKind = leftClass;
  if (leftClass == 0 || leftClass != rightClass) throw EKvToolsException(SUnableToCompare);
  switch (leftClass) {
    case 1: {
      // The index is used at once, before another part could shift the position.
      const int index = FClasses->AddPart(TDiffPart::Make<TDiffClass>(leftOwner, rightOwner));
      PairMembers(*Classes(index));
      break;
    }
    case 2: {
      // The owning classes form a part that carries just this one member pair; their other members
      // are not paired. Owners of different names show as "TFoo | TBar".
      const int index = FClasses->AddPart(TDiffPart::Make<TDiffClass>(leftOwner, rightOwner));
      AddMemberPart(*Classes(index), left, right);
      break;
    }
    default:
      AddProcPart(left, right);
      break;
  }
}

}  // namespace kyx
