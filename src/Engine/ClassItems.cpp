/*
 * Keeps the heading, flags and member queries of a structured type in the code model. Rules that
 * depend on the source language are not decided here: the declaration text, the name checks and
 * what a class kind may hold come from the item's language or its classifier. Ancestor and
 * interface lists are stored as one text each and split into names when a query needs them.
 * Property link analysis runs in two parts: the class first publishes a map of its child names for
 * the current thread, then each property's links are analysed and can look names up through
 * FindAccessorChild.
 */
#include "Engine/ClassItems.h"

#include "Engine/Classifiers.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/CodePreferences.h"
#include "Engine/IdentValidators.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/SourceLanguages.h"
#include "World/KvStrUtils.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace kyx {

namespace {

// Builds the stored form of a name list: "IFoo" and "IBar" become "IFoo, IBar". An empty list
// gives an empty text, which HasAncestor and SupportsInterface take as no names at all.
QString JoinedNames(const TStrings& Strings) {
  QString result;
  for (int i = 0; i < Strings.Count(); ++i) {
    if (i > 0) result += QStringLiteral(", ");
    result += Strings.Strings(i);
  }
  return result;
}

// The item kinds of type declarations that a class may nest.

}  // namespace

const TEnumInfo& ClassItemWarningTypeInfo() {
  // The names stand in the order of the TClassItemWarning enumerators, cwRegion first; a new
  // enumerator needs its name at the same position.
  static const TEnumInfo info(QStringLiteral("TClassItemWarning"),
                              QStringList{QStringLiteral("cwRegion"), QStringLiteral("cwDirective"),
                                          QStringLiteral("cwAttribute"), QStringLiteral("cwIrregularMetaData")});
  return info;
}

// --- TClassItem ------------------------------------------------------------------------------

TClassItem::TClassItem() {
  // FClassKind already starts as clClass, but only this call also sets the item kind that goes
  // with it.
  SetClassKind(clClass);
  SetVisibility(scPublic);
}

TClassItem::~TClassItem() = default;

const TPublishedClass& TClassItem::PublishedTable() {
  // Built on the first call and kept for the life of the program. The parent table is TCodeItem's,
  // since TTypeItem declares none of its own.
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TClassItem;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TClassItem"), QStringLiteral("ClassItems"),
                                               &TCodeItem::PublishedTable());
    // The cast picks the QString setter. An overload takes TStrings, so the bare member address
    // would be ambiguous; Interfaces below needs the cast for the same reason.
    t->Add(PublishedProperty(QStringLiteral("AdditionalAncestors"), &T::AdditionalAncestors,
                             static_cast<void (T::*)(const QString&)>(&T::SetAdditionalAncestors)));
    t->Add(PublishedProperty(QStringLiteral("Ancestor"), &T::Ancestor, &T::SetAncestor));
    t->Add(PublishedProperty(QStringLiteral("ClassKind"), &T::ClassKind, &T::SetClassKind, &ClassKindTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("Directives"), &T::Directives, &T::SetDirectives,
                             &ClassDirectiveTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("ForwardDecl"), &T::ForwardDecl, &T::SetForwardDecl));
    // GUID, HelperTarget and IOMetaData are three views of the one field FInfo, so writing any of
    // them changes what the other two read.
    t->Add(PublishedProperty(QStringLiteral("GUID"), &T::GUID, &T::SetGUID));
    t->Add(PublishedProperty(QStringLiteral("HelperTarget"), &T::HelperTarget, &T::SetHelperTarget));
    t->Add(PublishedProperty(QStringLiteral("Interfaces"), &T::Interfaces,
                             static_cast<void (T::*)(const QString&)>(&T::SetInterfaces)));
    t->Add(PublishedProperty(QStringLiteral("IOMetaData"), &T::IOMetaData, &T::SetIOMetaData));
    t->Add(PublishedProperty(QStringLiteral("Normalized"), &T::Normalized, &T::SetNormalized));
    t->Add(PublishedProperty(QStringLiteral("Stub"), &T::Stub, &T::SetStub));
    t->Add(PublishedProperty(QStringLiteral("Warnings"), &T::Warnings, &T::SetWarnings, &ClassItemWarningTypeInfo()));
    return t;
  }();
  return *table;
}

QString TClassItem::GetDeclaration() const {
  TClassDeclInfo info;
  info.Name = Name();
  info.ClassKind = FClassKind;
  info.Directives = FDirectives;
  info.Ancestor = FAncestor.Text();
  info.AdditionalAncestors = FAdditionalAncestors.Text();
  info.Interfaces = FInterfaces.Text();
  // The extra text is handed over without saying what it is; the class kind in the same record has
  // to tell a GUID from a helper target or metadata.
  info.Info = FInfo.Text();
  return Language()->ClassDeclaration(info);
}

void TClassItem::Assign(const TPersistent* Source) {
  TTypeItem::Assign(Source);
  // A Source that is no class gets only the base's treatment. FNormalized and FStub are not taken
  // over here, and the heading fields are copied in AssignDeclaration.
  if (const auto* source = dynamic_cast<const TClassItem*>(Source); source && source != this) {
    FWarnings = source->FWarnings;
    FForwardDecl = source->FForwardDecl;
  }
}

void TClassItem::AssignDeclaration(const TCodeItem* Source) {
  TTypeItem::AssignDeclaration(Source);
  const auto* source = dynamic_cast<const TClassItem*>(Source);
  if (!source || source == this) return;
  // Goes through the setter, unlike the fields below, because the item kind must change along with
  // the class kind.
  SetClassKind(source->FClassKind);
  FAncestor = source->FAncestor;
  FAdditionalAncestors = source->FAdditionalAncestors;
  FInfo = source->FInfo;
  FInterfaces = source->FInterfaces;
  FDirectives = source->FDirectives;
}

void TClassItem::CheckNewName(const QString& OldName, const QString& NewName) const {
  Language()->IdentValidator()->CheckValidTypeName(Kind(), NewName);
  CheckDuplicates(OldName, NewName);
}

void TClassItem::SetClassKind(TClassKind Value) {
  // Both kinds must change together: IsInterface and CheckNewName go by the item kind, while
  // IsVariantRecord, the classifier and the name prefix go by FClassKind.
  FClassKind = Value;
  SetKind(ClassKindToCodeItemKind(Value));
}

// Looked up on each call and not cached, so a changed class kind takes effect at once.
TClassifierKind* TClassItem::GetClassifierKind() const { return Language()->ClassifierKind(FClassKind); }

bool TClassItem::SupportsInterfaces() const { return GetClassifierKind()->SupportsInterfaces(); }

bool TClassItem::IsInterface() const { return InterfaceKinds.Contains(Kind()); }

bool TClassItem::IsVariantRecord() const {
  // Any kind but clRecord answers false without a scan. The scan goes by the item kind that
  // TRecordVariantSection gives itself in its constructor.
  if (FClassKind != clRecord) return false;
  for (int i = 0; i < ChildCount(); ++i)
    if (Children(i)->Kind() == ckVariantSection) return true;
  return false;
}

bool TClassItem::ContainsTypes() const {
  for (int i = 0; i < ChildCount(); ++i) {
    const TCodeItem* child = Children(i);
    if (AllTypeKinds.Contains(child->Kind())) return true;
    // (A declaration section's item is of its own kind: the type test only for those.)
    if (child->Kind() != ckCodeSection) continue;
    // A type section counts by itself, even with no type item beside it; a section of another kind
    // lets the search go on.
    if (const auto* section = dynamic_cast<const TCodeSectionItem*>(child); section && section->SectionKind() == cskType)
      return true;
  }
  return false;
}

// --- heading ---------------------------------------------------------------------------------

void TClassItem::ApplyAncestor(const QString& NewAncestor) {
  // SetAncestor only stores the name; this method also keeps it from being listed twice. With
  // additional ancestors "TBar, TBase", applying "TBase" leaves "TBar" there.
  FAncestor = NewAncestor;
  if (NewAncestor.isEmpty() || !GetClassifierKind()->SupportsMultipleInheritance()) return;
  TStringList ancestors;
  GetAdditionalAncestors(ancestors);
  bool removed = false;
  // Runs backwards so that a deletion does not shift entries still to be visited; repeated entries
  // of the name all go.
  for (int i = ancestors.Count() - 1; i >= 0; --i) {
    if (SameText(ancestors.Strings(i), NewAncestor)) {
      ancestors.Delete(i);
      removed = true;
    }
  }
  // Writing the list back also rewrites its separators as ", ", so a text from which nothing was
  // removed stays exactly as it was.
  if (removed) SetAdditionalAncestors(ancestors);
}

bool TClassItem::HasAncestor(const QString& AAncestor) const {
  // Without this test an empty name would equal the empty ancestor of a class that names none.
  if (AAncestor.isEmpty()) return false;
  const TSourceLanguage* language = Language();
  if (language->SameText(AAncestor, FAncestor.Text())) return true;
  if (FAdditionalAncestors.isEmpty()) return false;
  TStringList ancestors;
  // Reads the stored text directly, so additional ancestors count here even when the classifier
  // has no multiple inheritance and GetAdditionalAncestors would return an empty list.
  language->IdentValidator()->SplitTypeRefNameList(FAdditionalAncestors.Text(), ancestors);
  for (int i = 0; i < ancestors.Count(); ++i)
    if (language->SameText(ancestors.Strings(i), AAncestor)) return true;
  return false;
}

void TClassItem::GetAdditionalAncestors(TStrings& Strings) const {
  TStringsUpdate update(Strings);
  Strings.Clear();
  // Only the answer depends on the classifier. The stored text is left alone, so the names show up
  // again if the class kind changes to one that allows them.
  if (GetClassifierKind()->SupportsMultipleInheritance())
    Language()->IdentValidator()->SplitTypeRefNameList(FAdditionalAncestors.Text(), Strings);
}

void TClassItem::SetAdditionalAncestors(const TStrings& Strings) { FAdditionalAncestors = JoinedNames(Strings); }

void TClassItem::GetInterfaces(TStrings& Strings) const {
  TStringsUpdate update(Strings);
  Strings.Clear();
  if (SupportsInterfaces()) Language()->IdentValidator()->SplitTypeRefNameList(FInterfaces.Text(), Strings);
}

void TClassItem::SetInterfaces(const TStrings& Strings) { FInterfaces = JoinedNames(Strings); }

bool TClassItem::SupportsInterface(const QString& AInterface) const {
  // Stored text is not enough: if the class kind allows no interfaces, the answer is false even
  // for a name listed in FInterfaces.
  if (!SupportsInterfaces() || FInterfaces.isEmpty()) return false;
  const TSourceLanguage* language = Language();
  TStringList interfaces;
  language->IdentValidator()->SplitTypeRefNameList(FInterfaces.Text(), interfaces);
  for (int i = 0; i < interfaces.Count(); ++i)
    if (language->SameText(interfaces.Strings(i), AInterface)) return true;
  return false;
}

void TClassItem::SetDirective(TClassDirective D, bool Value) {
  if (Value)
    FDirectives.Include(D);
  else
    FDirectives.Exclude(D);
}

// --- state of the last parse -----------------------------------------------------------------

void TClassItem::SetStub(bool Value) {
  FStub = Value;
  // Clearing the flag does not bring the earlier line number back; it stays -1 until someone sets
  // it.
  if (Value) SetLineNr(-1);
}

void TClassItem::SetWarning(TClassItemWarning W, bool Value) {
  if (Value)
    FWarnings.Include(W);
  else
    FWarnings.Exclude(W);
}

// --- members ---------------------------------------------------------------------------------

TMethodItem* TClassItem::GetMethod(const QString& MethodName, const QString& Params, bool& ExactMatch) const {
  const TSourceLanguage* language = Language();
  std::vector<TMethodItem*> methods;
  for (int i = 0; i < ChildCount(); ++i) {
    TCodeItem* child = Children(i);
    if (child->Kind() != ckMethod || !language->SameText(child->Name(), MethodName)) continue;
    if (auto* method = dynamic_cast<TMethodItem*>(child)) methods.push_back(method);
  }
  // The signature is computed once and compared with that of each overload gathered above, which
  // stand in child order.
  const QString signature = ParamSignatureL(Params, LanguageKind());
  int matches = 0;
  TMethodItem* firstMatch = nullptr;
  for (TMethodItem* method : methods) {
    if (language->SameText(method->ParamSignature(), signature)) {
      if (!firstMatch) firstMatch = method;
      ++matches;
    }
  }
  // ExactMatch is read as input here and overwritten below, so set it before each call: a variable
  // left True by an earlier lenient call makes the next one strict. With two overloads matching,
  // True gives nil, while False gives the first match and stays False. With none matching, False
  // gives the first overload of the name.
  if (ExactMatch) return matches == 1 ? firstMatch : nullptr;
  ExactMatch = matches == 1;
  if (firstMatch) return firstMatch;
  return methods.empty() ? nullptr : methods.front();
}

void TClassItem::CollectMethodImplementations(TCodeItemList& List) const {
  for (int i = 0; i < ChildCount(); ++i) {
    TCodeItem* child = Children(i);
    if (child->Kind() == ckMethod) {
      if (const auto* method = dynamic_cast<const TProcItem*>(child); method && method->Impl())
        List.push_back(method->Impl());
    } else if (const auto* nested = dynamic_cast<const TClassItem*>(child)) {
      // The list is only appended to, in child order: method A, a nested class with method B, then
      // method C give the implementations of A, B, C.
      nested->CollectMethodImplementations(List);
    }
  }
}

namespace {

using TChildNames = std::unordered_map<QString, int>;

// The classes whose property links this thread analyses, innermost first, each with the first
// child of each name key (an analysis may start another one inside it). Each scope below links
// itself in; the thread's variable is a plain pointer, since a thread variable with a destructor
// would keep a library that holds this code (the add-in) loaded after it is unloaded.
struct TChildNamesLink {
  const TClassItem* Class = nullptr;
  const TChildNames* Names = nullptr;
  const TChildNamesLink* Outer = nullptr;
};
thread_local const TChildNamesLink* GChildNames = nullptr;

const TChildNames* ChildNamesOf(const TClassItem* Class) {
  // Walks outwards, so a class whose analysis was interrupted by that of another class still finds
  // its own map.
  for (const TChildNamesLink* link = GChildNames; link; link = link->Outer)
    if (link->Class == Class) return link->Names;
  return nullptr;
}

// Keeps a class's child name map for the lifetime of one accessor analysis of its properties.
class TChildNamesScope {
public:
  explicit TChildNamesScope(const TClassItem* Class) {
    if (Class->ChildCount() == 0 || ChildNamesOf(Class)) return;  // nested analysis: the outer map serves
    const TSourceLanguage* language = Class->Language();
    FNames.reserve(size_t(Class->ChildCount()));
    for (int i = 0; i < Class->ChildCount(); ++i) {
      const TCodeItem* child = Class->Children(i);
      // try_emplace keeps the first entry of a key: children 2 and 5 with equal keys leave 2. A
      // field "X, Y" at index 3 is entered under its whole name and under X and Y, each with 3.
      FNames.try_emplace(LanguageNameKey(language, child->NamePath()), i);
      // Each name of a field declaring several.
      if (const auto* field = dynamic_cast<const TFieldItem*>(child); field && field->Name().contains(u','))
        for (const QString& name : TFieldItem::SplitNames(field->Name())) FNames.try_emplace(LanguageNameKey(language, name), i);
    }
    FLink = {Class, &FNames, GChildNames};
    // Published only once the map is complete. The thread's pointer now refers into this object,
    // which is why the scope cannot be copied and must stay a local variable.
    GChildNames = &FLink;
    FOwner = true;
  }
  ~TChildNamesScope() {
    // Restoring the outer link is right only if scopes end in the reverse order of their creation,
    // as nested locals do. A scope that linked nothing must leave the pointer alone.
    if (FOwner) GChildNames = FLink.Outer;
  }
  TChildNamesScope(const TChildNamesScope&) = delete;
  TChildNamesScope& operator=(const TChildNamesScope&) = delete;

private:
  TChildNames FNames;
  TChildNamesLink FLink;
  bool FOwner = false;
};

}  // namespace

void TClassItem::AnalyzePropLinks() {
  // Must be a named local: a temporary would unlink the map before the loop starts. The map holds
  // child indexes, so children must not be added, removed or renamed while the loop runs.
  const TChildNamesScope names(this);
  for (int i = 0; i < ChildCount(); ++i)
    if (auto* property = dynamic_cast<TPropertyItem*>(Children(i))) property->Links()->Analyze();
}

void TClassItem::AssurePropLinksAnalyzed() {
  // Made before it is known whether any link still needs work, so the pass over the child names is
  // paid even when all are analysed.
  const TChildNamesScope names(this);
  for (int i = 0; i < ChildCount(); ++i)
    if (auto* property = dynamic_cast<TPropertyItem*>(Children(i))) property->Links()->AssureAnalyzed();
}

bool TClassItem::FindAccessorChild(const QString& AName, int& Index) const {
  const TChildNames* names = ChildNamesOf(this);
  if (!names) return FindChildOnName(AName, Index);
  const auto found = names->find(LanguageNameKey(Language(), AName));
  // A miss in the map is final, with no scan to follow, and Index keeps the caller's value.
  if (found == names->end()) return false;
  Index = found->second;
  return true;
}

// --- names -----------------------------------------------------------------------------------

QString TClassItem::DefaultClassifierPrefix() const {
  const TPreferences* preferences = Preferences(LanguageKind());
  // Any other kind takes the class prefix, including a dispinterface, although IsInterface accepts
  // it.
  switch (FClassKind) {
    case clInterface: return preferences->InterfacePrefix();
    case clRecord: return preferences->StructPrefix();
    default: return preferences->ClassPrefix();
  }
}

QString TClassItem::UnprefixedName(TUnprefixedClassNameMode Mode) const {
  QString name = Name();
  // With class prefix "T", the name "TList<T>" gives "List<T>" when the parameters are kept and
  // "List" when they are stripped.
  if (Mode == ucnmStripGenericTypeParams) name = Language()->IdentValidator()->StripGenericTypeParams(name);
  const QString prefix = DefaultClassifierPrefix();
  if (IsIdentPrefix(prefix, name)) name.remove(0, prefix.size());
  return name;
}

QString TClassItem::ExtractInstanceName() const {
  const QString name = UnprefixedName(ucnmStripGenericTypeParams);
  // An unchanged name would give the variable the same name as its type, so an "A" goes in front.
  return DefaultLanguage->SameText(name, Name()) ? u'A' + name : name;
}

// --- TRecordVariantSection -------------------------------------------------------------------

TRecordVariantSection::TRecordVariantSection() { SetKind(ckVariantSection); }

}  // namespace kyx
