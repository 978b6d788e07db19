/*
 * Implements the code-model items for fields, properties, events, delegates, method resolution
 * clauses and visibility sections, plus helpers that build accessor parameter lists and multicast
 * event code. Declaration text mostly comes from packing an item's state into an info record that
 * the item's language object formats, so syntax differences stay out of the items. Copying runs
 * from the base class down, and renaming goes through CheckNewName, which refuses by exception. A
 * property also owns a lazily built links object, whose class is looked up in a table shared by
 * all properties and indexed by language; SetPropLinksClass must have filled the slot before Links
 * is called.
 */
#include "Engine/MemberItems.h"

#include "Engine/Classifiers.h"
#include "Engine/CodeItemModels.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/CodePreferences.h"
#include "Engine/IdentValidators.h"
#include "Engine/ParamLists.h"
#include "Engine/WordScanners.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

namespace kyx {

namespace {

const QStringView SInvalidFieldName = u"\"%s\" is not a valid field name identifier";
const QStringView SDuplicateIndexer = u"An indexer property named %s already exists. Continue?";
const QStringView SDuplicateIndexerSignature =
    u"An indexer property named %s with identical signature already exists. Continue?";

// Asks a question whose refusal stops the operation silently; without anyone to answer, the
// operation goes on.
void ConfirmOrAbort(QStringView Question, const QString& Name) {
  // Refusal leaves through Abort, so code after a call to this runs only when the user agreed or
  // nobody could answer.
  if (!TConfirmDialogMessage::Execute(nullptr, Format(Question, {Name}), true)) Abort();
}

// The table starts out all null, and null means that no class is registered for that language.
// Being a local static, it is created on first use, so registration works even from another unit's
// static initialisation.
std::array<TPropLinksClass, 2>& LinksClasses() {
  static std::array<TPropLinksClass, 2> classes{};
  return classes;
}

// Guards the index into the two-entry table. A new language kind placed after lanPascal needs a
// larger array and a new bound here.
size_t LanguageSlot(TSourceLanguageKind Language) {
  KYX_ASSERT(Language <= lanPascal, "Language kind out of range");
  return static_cast<size_t>(Language);
}

}  // namespace

// --- TFieldItem ------------------------------------------------------------------------------

TFieldItem::TFieldItem() { SetKind(ckField); }

// The table is built once, on the first call, and chained to the table of the base class, so
// inherited properties are reached through the parent pointer and must not be added again here.
const TPublishedClass& TFieldItem::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TFieldItem;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TFieldItem"), QStringLiteral("MemberItems"),
                                               &TMemberItem::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("Directives"), &T::Directives, &T::SetDirectives,
                             &FieldDirectiveTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("FieldKind"), &T::FieldKind, &T::SetFieldKind, &FieldKindTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("Initializer"), &T::Initializer, &T::SetInitializer));
    return t;
  }();
  return *table;
}

QString TFieldItem::GetDeclaration() const {
  TFieldDeclInfo info;
  info.Name = Name();
  info.DataName = DataName();
  info.Initializer = FInitializer.Text();
  info.HintDirectives = HintDirectives();
  info.DeprecatedInfo = DeprecatedInfo();
  return Language()->FieldDeclaration(info);
}

// The base part is copied for a source of whatever class; the field's own state follows only when
// the source is a field too. Assigning an item to itself stops after the base call.
void TFieldItem::AssignDeclaration(const TCodeItem* Source) {
  TMemberItem::AssignDeclaration(Source);
  const auto* source = dynamic_cast<const TFieldItem*>(Source);
  if (!source || source == this) return;
  SetFieldKind(source->FieldKind());
  FInitializer = source->FInitializer;
  SetDirectives(source->Directives());
}

// A field item may declare several names at once, such as "FA, FB", so the new text is split and
// each name is checked by itself. Text equal to the old name under the language's comparison is
// accepted at once, without validation.
void TFieldItem::CheckNewName(const QString& OldName, const QString& NewName) const {
  if (Language()->SameText(OldName, NewName)) return;
  TWordScanner scanner;
  scanner.SetSeparators(CharSetOf(u","));
  // With no string delimiter, a quote character is ordinary text and cannot hide a comma from the
  // split.
  scanner.SetStrDelimiter(QChar(0));
  scanner.AnalyzeLine(NewName);
  QStringList names;
  bool anyName = false;
  for (int i = 0; i < scanner.Count(); ++i) {
    // Empty words are kept in the list rather than skipped, so an empty one beside a real name
    // still reaches the validator below. SplitNames, in contrast, drops empty parts.
    names.append(Trim(scanner.Words(i)));
    anyName = anyName || !names.last().isEmpty();
  }
  // Blanks and commas alone hold no field name at all.
  if (!anyName) throw EKvToolsException(Format(SInvalidFieldName, {NewName}));
  const std::shared_ptr<TIdentifierValidator> validator = Language()->IdentValidator();
  // A name the declaration had already is its own, not a duplicate of it.
  const QStringList oldNames = SplitNames(OldName);
  // Looks only at the first Count entries. Passing the current index compares a name with its
  // predecessors and never with itself; passing the full size searches the whole list.
  const auto among = [this](const QStringList& List, const QString& Name, qsizetype Count) {
    for (qsizetype i = 0; i < Count && i < List.size(); ++i)
      if (Language()->SameText(List[i], Name)) return true;
    return false;
  };
  for (qsizetype i = 0; i < names.size(); ++i) {
    const QString& name = names[i];
    validator->CheckValidMemberName(ckField, name);
    // For "FA, FB, FA" the third name finds the first among its two predecessors and is refused.
    // The name space check could not catch this, since the new text is not in the model yet.
    if (among(names, name, i)) throw EKvToolsException(QuotedExistsMessage(name));
    // Renaming "FA, FB" to "FB, FC" checks only FC against the name space. FB is already declared
    // by this item and would otherwise risk being reported as a clash with itself.
    if (!among(oldNames, name, oldNames.size())) CheckDuplicates(OldName, name);
  }
}

// The base test comes first; the split is needed only for a list. With Name "FA, FB", asking for
// "FB" answers true, which lets GetNameStatus see a clash with a name in the middle of a list.
bool TFieldItem::DeclaresName(const QString& AName) const {
  if (TMemberItem::DeclaresName(AName)) return true;
  if (!Name().contains(u',')) return false;
  for (const QString& name : SplitNames(Name()))
    if (Language()->SameText(name, AName)) return true;
  return false;
}

// Trims each part and drops empty ones: "FA, ,FB" gives FA and FB.
QStringList TFieldItem::SplitNames(const QString& Names) {
  QStringList result;
  for (const QString& part : Names.split(u',')) {
    const QString name = part.trimmed();
    if (!name.isEmpty()) result.append(name);
  }
  return result;
}

// Works on a copy and stores it through SetDirectives, so a single flag takes the same path as a
// change of the whole set.
void TFieldItem::SetDirective(TFieldDirective D, bool Value) {
  TFieldDirectives directives = Directives();
  if (Value)
    directives.Include(D);
  else
    directives.Exclude(D);
  SetDirectives(directives);
}

// --- TPropLinksData --------------------------------------------------------------------------

TPropLinksData::TPropLinksData(TPropertyItem* AProperty) : FProp(AProperty) {
  KYX_ASSERT(AProperty != nullptr, "Property links need their property");
}

TPropLinksData::~TPropLinksData() = default;

// The class is looked up through the property's parent on each call and not cached, so it follows
// a property that moves. The property must sit directly in a class item.
TClassItem* TPropLinksData::BaseClass() const {
  auto* classItem = dynamic_cast<TClassItem*>(FProp->ParentRef());
  KYX_ASSERT(classItem != nullptr, "The property of property links is not in a class");
  return classItem;
}

// The flag is only read here; Analyze runs on each call for as long as FAnalyzed is false.
void TPropLinksData::AssureAnalyzed() {
  if (!FAnalyzed) Analyze();
}

TPropLinksClass PropLinksClass(TSourceLanguageKind Language) { return LinksClasses()[LanguageSlot(Language)]; }

void SetPropLinksClass(TSourceLanguageKind Language, TPropLinksClass Value) {
  LinksClasses()[LanguageSlot(Language)] = Value;
}

// --- TPropertyItem ---------------------------------------------------------------------------

TPropertyItem::TPropertyItem() { SetKind(ckProperty); }

TPropertyItem::~TPropertyItem() = default;

// Drops the links object, which refers back to this property. A later call of Links builds a new
// one that has to be analysed again.
void TPropertyItem::DetachLinks() {
  TMemberItem::DetachLinks();
  FLinks.reset();
}

const TPublishedClass& TPropertyItem::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TPropertyItem;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TPropertyItem"), QStringLiteral("MemberItems"),
                                               &TMemberItem::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("ArrayStr"), &T::ArrayStr, &T::SetArrayStr));
    t->Add(PublishedProperty(QStringLiteral("DefaultSpec"), &T::DefaultSpec, &T::SetDefaultSpec,
                             &DefaultSpecifierTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("DefaultStr"), &T::DefaultStr, &T::SetDefaultStr));
    t->Add(PublishedProperty(QStringLiteral("Directives"), &T::Directives, &T::SetDirectives,
                             &PropertyDirectiveTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("ImplementsStr"), &T::ImplementsStr, &T::SetImplementsStr));
    t->Add(PublishedProperty(QStringLiteral("IndexStr"), &T::IndexStr, &T::SetIndexStr));
    t->Add(PublishedProperty(QStringLiteral("NotifyStr"), &T::NotifyStr, &T::SetNotifyStr));
    t->Add(PublishedProperty(QStringLiteral("ReadSpec"), &T::ReadSpec, &T::SetReadSpec));
    t->Add(PublishedProperty(QStringLiteral("StorageStr"), &T::StorageStr, &T::SetStorageStr));
    t->Add(PublishedProperty(QStringLiteral("WriteSpec"), &T::WriteSpec, &T::SetWriteSpec));
    return t;
  }();
  return *table;
}

// Gathers the state for both property and event declarations, so a new declaration part added here
// reaches GetDeclaration of TPropertyItem and of TEventItem alike.
TPropertyDeclInfo TPropertyItem::DeclInfo() const {
  TPropertyDeclInfo info;
  info.Name = Name();
  info.Directives = FDirectives;
  info.IsMulticastEvent = FIsMulticastEvent;
  info.ArrayStr = FArrayStr;
  info.DataName = DataName();
  info.IndexStr = FIndexStr;
  info.ReadSpec = FReadSpec;
  info.WriteSpec = FWriteSpec;
  info.StorageStr = FStorageStr;
  info.DefaultSpec = FDefaultSpec;
  info.DefaultStr = FDefaultStr;
  info.DispID = DispID();
  info.ImplementsStr = FImplementsStr;
  return info;
}

QString TPropertyItem::GetDeclaration() const { return Language()->PropertyDeclaration(DeclInfo()); }

// Copies the fields directly, without going through the setters. FLinks is left out on purpose of
// ownership: a links object is bound to the one property it was created for, so the target keeps
// or builds its own.
void TPropertyItem::AssignDeclaration(const TCodeItem* Source) {
  TMemberItem::AssignDeclaration(Source);
  const auto* source = dynamic_cast<const TPropertyItem*>(Source);
  if (!source || source == this) return;
  FArrayStr = source->FArrayStr;
  FDefaultSpec = source->FDefaultSpec;
  FDefaultStr = source->FDefaultStr;
  FImplementsStr = source->FImplementsStr;
  FIndexStr = source->FIndexStr;
  FIsMulticastEvent = source->FIsMulticastEvent;
  FDirectives = source->FDirectives;
  FReadSpec = source->FReadSpec;
  FStorageStr = source->FStorageStr;
  FWriteSpec = source->FWriteSpec;
  FNotifyStr = source->FNotifyStr;
}

// Validity is judged by the Pascal rules whatever the property's own language, hence the assertion
// that the Pascal language object exists. The duplicate check that follows does use the property's
// own language.
void TPropertyItem::CheckNewName(const QString& OldName, const QString& NewName) const {
  KYX_ASSERT(PascalLanguage != nullptr, "The code model is not started: there is no Pascal language");
  PascalLanguage->IdentValidator()->CheckValidMemberName(Kind(), NewName);
  CheckDuplicates(OldName, NewName);
}

// Turns the name status into an outcome: a unique name passes, a clash between indexers asks the
// user, and other clashes raise an exception. Returning normally means the name may be used.
void TPropertyItem::CheckDuplicates(const QString& OldName, const QString& NewName) const {
  if (Language()->SameText(OldName, NewName)) return;
  switch (GetNameStatus(ParentRef(), NewName)) {
    case pnsUnique: break;
    case pnsDuplicateIndexer: ConfirmOrAbort(SDuplicateIndexer, NewName); break;
    case pnsDuplicateSignature: ConfirmOrAbort(SDuplicateIndexerSignature, NewName); break;
    case pnsDuplicate: throw EKvToolsException(QuotedExistsMessage(NewName));
  }
}

// Indexers of equal name are ordered by their parameter signatures, so two overloads do not
// compare as the same item. Other pairs keep the result of the base comparison.
int TPropertyItem::CompareName(const TCodeItem* Item) const {
  if (Item == this) return 0;
  const int result = TMemberItem::CompareName(Item);
  if (result != 0) return result;
  const auto* property = dynamic_cast<const TPropertyItem*>(Item);
  if (property && IsIndexer() && property->IsIndexer())
    return Language()->CompareText(ParamSignature(), property->ParamSignature());
  return result;
}

// Compares the name with each child of the name space. An ordinary clash ends the search at once,
// since nothing outranks it; clashes between indexers are collected, because a later child may
// have the same signature or be no indexer at all. Without a name space the name counts as unique.
TPropNameStatus TPropertyItem::GetNameStatus(const TCodeItem* NameSpace, const QString& AName) const {
  if (!NameSpace) return pnsUnique;
  const bool indexer = IsIndexer();
  const QString signature = indexer ? ParamSignature() : QString();
  const TSourceLanguage* language = Language();
  TPropNameStatuses found;
  for (int i = 0; i < NameSpace->ChildCount(); ++i) {
    // DeclaresName is asked as well as SameName so that a property named FB clashes with a field
    // item declaring "FA, FB".
    const TCodeItem* child = NameSpace->Children(i);
    // The property itself, when it is in the name space already, is no duplicate of itself.
    if (child == this || !(child->SameName(AName) || child->DeclaresName(AName))) continue;
    const auto* property = dynamic_cast<const TPropertyItem*>(child);
    if (!indexer || !property || !property->IsIndexer()) return pnsDuplicate;
    found += pnsDuplicateIndexer;
    // A matching signature adds a second state to the first; PropNameStatesToStatus then picks the
    // graver one.
    if (language->SameText(property->ParamSignature(), signature)) found += pnsDuplicateSignature;
  }
  return PropNameStatesToStatus(found);
}

// The silent counterpart of CheckDuplicates: no question and no exception. An indexer overload
// with a different signature is accepted, while one with an identical signature is refused here,
// though CheckDuplicates would let the user decide.
bool TPropertyItem::IsNameAcceptedInNameSpace(const TCodeItem* NameSpace) const {
  const TPropNameStatus status = GetNameStatus(NameSpace, Name());
  return status == pnsUnique || status == pnsDuplicateIndexer;
}

// A Pascal override is listed by name alone. Otherwise an array property Items with ArrayStr "I:
// Integer" and type string reads "Items[I: Integer] : string", and an index specifier adds " index
// " and its text.
QString TPropertyItem::ListDescription() const {
  if (Directive(prOverride) && LanguageKind() == lanPascal) return Name() + QStringLiteral(" override");
  QString s = Name();
  if (Directive(prArray)) s += u'[' + FArrayStr + QStringLiteral("] ");
  s += QStringLiteral(": ") + DataName();
  if (Directive(prIndex)) s += QStringLiteral(" index ") + FIndexStr;
  return s;
}

bool TPropertyItem::HasImplementation() const {
  // The product of the two sets is their intersection, so one of these directives is enough to
  // rule out an implementation.
  if (!(FDirectives * TPropertyDirectives{prAbstract, prExternal, prAutoImplemented}).IsEmpty()) return false;
  // Within a class item the kind of classifier decides; a property whose parent is no class item
  // counts as implemented.
  if (const auto* classItem = dynamic_cast<const TClassItem*>(ParentRef()))
    return classItem->GetClassifierKind()->HasImplementation();
  return true;
}

void TPropertyItem::SetDirective(TPropertyDirective D, bool Value) {
  if (Value)
    FDirectives.Include(D);
  else
    FDirectives.Exclude(D);
}

// Both directives are required, and the language mode must be dlmDelphi9Win32 or later. In an
// earlier mode no property is an indexer, so two default array properties of one name are plain
// duplicates in GetNameStatus.
bool TPropertyItem::IsIndexer() const {
  return DelphiLanguageMode.load() >= dlmDelphi9Win32 && Directive(prArray) && Directive(prDefaultArray);
}

QString TPropertyItem::ParamSignature() const { return ParamSignatureL(FArrayStr, LanguageKind()); }

QString TPropertyItem::ParamTypeList() const { return ParamTypeListL(FArrayStr, LanguageKind()); }

// Joins prefix and name: with the read prefix "Get", Color gives "GetColor". A multicast event
// takes its add prefix instead. The Pascal preferences apply whatever the language of the
// property, unlike in DefaultStateFieldName.
QString TPropertyItem::DefaultReadMethodName(bool IsMulticastEvent, const QString& AName) {
  const TPreferences* preferences = Preferences(lanPascal);
  return (IsMulticastEvent ? preferences->MulticastAddPrefix() : preferences->ReadMethodPrefix()) + AName;
}

QString TPropertyItem::DefaultWriteMethodName(bool IsMulticastEvent, const QString& AName) {
  const TPreferences* preferences = Preferences(lanPascal);
  return (IsMulticastEvent ? preferences->MulticastRemovePrefix() : preferences->WriteMethodPrefix()) + AName;
}

QString TPropertyItem::DefaultStateFieldName() const { return Preferences(LanguageKind())->DefaultFieldName(Name()); }

// Builds the links on first use and again whenever the property's language no longer matches
// theirs. The returned pointer stays owned by the property and dies with such a rebuild, so
// callers must not keep it across a language change or DetachLinks.
TPropLinksData* TPropertyItem::Links() {
  const TSourceLanguageKind language = LanguageKind();
  if (FLinks && FLinks->Language() == language) return FLinks.get();
  const TPropLinksClass linksClass = PropLinksClass(language);
  KYX_ASSERT(linksClass != nullptr, "No property links class is registered for the property's language");
  // The old object is destroyed before the new one is created, so two links objects of this
  // property never exist side by side.
  FLinks.reset();
  FLinks = linksClass->Create(this);
  return FLinks.get();
}

// Keeps the present links if they already are of the wanted class; otherwise replaces them, which
// invalidates pointers obtained earlier.
TPropLinksData* TPropertyItem::ForceLinksClass(TPropLinksClass LinksClass) {
  KYX_ASSERT(LinksClass != nullptr, "ForceLinksClass of no class");
  if (FLinks && LinksClass->IsClassOf(FLinks.get())) return FLinks.get();
  FLinks.reset();
  // Held in a local until the language is checked, because Links discards an object whose language
  // differs from the property's and would undo the forced choice on its next call.
  std::unique_ptr<TPropLinksData> links = LinksClass->Create(this);
  KYX_ASSERT(links->Language() == LanguageKind(), "The forced property links are of another language");
  FLinks = std::move(links);
  return FLinks.get();
}

// --- TEventItem ------------------------------------------------------------------------------

TEventItem::TEventItem() { SetKind(ckEvent); }

// Chained to the property table, so an event publishes the property entries plus its initializer.
// That table is finished while this one is being built and is therefore destroyed after it.
const TPublishedClass& TEventItem::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TEventItem"), QStringLiteral("MemberItems"),
                                               &TPropertyItem::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("Initializer"), &TEventItem::Initializer, &TEventItem::SetInitializer));
    return t;
  }();
  return *table;
}

QString TEventItem::GetDeclaration() const { return Language()->EventDeclaration(DeclInfo()); }

void TEventItem::AssignDeclaration(const TCodeItem* Source) {
  TPropertyItem::AssignDeclaration(Source);
  if (const auto* source = dynamic_cast<const TEventItem*>(Source); source && source != this)
    FInitializer = source->FInitializer;
}

// --- TDelegateItem ---------------------------------------------------------------------------

TDelegateItem::TDelegateItem() {
  // ckDelegate is only the initial kind; SetDelegateKind can turn the item into a function pointer
  // or a method reference.
  SetKind(ckDelegate);
  SetVisibility(scPublic);
}

const TPublishedClass& TDelegateItem::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TDelegateItem;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TDelegateItem"), QStringLiteral("MemberItems"),
                                               &TCodeItem::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("CallConvention"), &T::CallConvention, &T::SetCallConvention,
                             &CallConventionTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("DataName"), &T::DataName, &T::SetDataName));
    t->Add(PublishedProperty(QStringLiteral("Directives"), &T::Directives, &T::SetDirectives,
                             &DelegateDirectiveTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("MethodKind"), &T::MethodKind, &T::SetMethodKind, &MethodKindTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("Parameters"), &T::Parameters, &T::SetParameters));
    return t;
  }();
  return *table;
}

QString TDelegateItem::GetDeclaration() const {
  TDelegateDeclInfo info;
  info.Name = Name();
  info.DelegateKind = DelegateKind();
  info.MethodKind = FMethodKind;
  info.Parameters = FParameters.Text();
  info.DataName = FDataName.Text();
  info.CallConvention = FCallConvention;
  return Language()->DelegateDeclaration(info);
}

// The delegate kind is copied last and through its checked setter, since it lives in the item's
// general kind and not in a field of its own.
void TDelegateItem::AssignDeclaration(const TCodeItem* Source) {
  TTypeItem::AssignDeclaration(Source);
  const auto* source = dynamic_cast<const TDelegateItem*>(Source);
  if (!source || source == this) return;
  FDataName = source->FDataName;
  FCallConvention = source->FCallConvention;
  FMethodKind = source->FMethodKind;
  FParameters = source->FParameters;
  FDirectives = source->FDirectives;
  SetDelegateKind(source->DelegateKind());
}

// A delegate is a type, so the rules for type names apply and not those for members. The validator
// is given ckDelegate even when the item is a function pointer or a method reference.
void TDelegateItem::CheckNewName(const QString& OldName, const QString& NewName) const {
  Language()->IdentValidator()->CheckValidTypeName(ckDelegate, NewName);
  CheckDuplicates(OldName, NewName);
}

// The result type shows only when there is one and the method is no procedure: "TTest (A:
// Integer): Boolean;" against "TNotify (Sender: TObject);".
QString TDelegateItem::ListDescription() const {
  const QString suffix = FMethodKind == mkProcedure || FDataName.isEmpty() ? QStringLiteral(";")
                                                                           : Format(u": %s;", {FDataName.Text()});
  return Format(u"%s (%s)%s", {Name(), FParameters.Text(), suffix});
}

// Reads the kind straight from the item, so the assertion catches a SetKind call that bypassed
// SetDelegateKind.
TCodeItemKind TDelegateItem::DelegateKind() const {
  KYX_ASSERT(DelegateKinds.Contains(Kind()), "A delegate item of a kind that is no delegate kind");
  return Kind();
}

void TDelegateItem::SetDelegateKind(TCodeItemKind Value) {
  KYX_ASSERT(DelegateKinds.Contains(Value), "A delegate kind must be ckDelegate, ckFunctionPointer or ckMethodReference");
  SetKind(Value);
}

bool TDelegateItem::HasReturnType() const { return ReturnTypeMethodKinds.Contains(FMethodKind); }

// The caller owns the returned copy. The result is null when there is no code item model or when
// the model finds no delegate of that name.
std::unique_ptr<TDelegateItem> TDelegateItem::FindDelegateCopy(const QString& AName, TSourceLanguageKind Language) {
  TCodeItemModel* model = CodeItemModel();
  if (!model) return nullptr;
  std::unique_ptr<TCodeItem> copy = model->FindDelegateCopy(AName, Language);
  if (!copy) return nullptr;
  KYX_ASSERT(dynamic_cast<TDelegateItem*>(copy.get()) != nullptr, "The code item model answered no delegate item");
  // Ownership is released only after the type has been asserted, so until then the copy still
  // belongs to a smart pointer.
  return std::unique_ptr<TDelegateItem>(static_cast<TDelegateItem*>(copy.release()));
}

// Without a code item model the list is left untouched, not cleared.
void TDelegateItem::LoadDelegates(TStrings& Strings, TSourceLanguageKind Language) {
  if (TCodeItemModel* model = CodeItemModel()) model->LoadDelegates(Strings, Language);
}

// --- TResClauseItem --------------------------------------------------------------------------

TResClauseItem::TResClauseItem() { SetKind(ckResClause); }

const TPublishedClass& TResClauseItem::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TResClauseItem;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TResClauseItem"), QStringLiteral("MemberItems"),
                                               &TMemberItem::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("ImplMethod"), &T::ImplMethod, &T::SetImplMethod));
    t->Add(PublishedProperty(QStringLiteral("MethodKind"), &T::MethodKind, &T::SetMethodKind, &MethodKindTypeInfo()));
    return t;
  }();
  return *table;
}

// Gives text such as "procedure IFoo.Bar = DoBar;", built here directly and not by the language
// object. Name holds the part before the equals sign, including the interface.
QString TResClauseItem::GetDeclaration() const {
  return MethodKindStr(FMethodKind) + u' ' + Name() + QStringLiteral(" = ") + FImplMethod + u';';
}

QString TResClauseItem::ListDescription() const { return Name() + u'=' + FImplMethod + u';'; }

void TResClauseItem::AssignDeclaration(const TCodeItem* Source) {
  TMemberItem::AssignDeclaration(Source);
  if (const auto* source = dynamic_cast<const TResClauseItem*>(Source); source && source != this) {
    FImplMethod = source->FImplMethod;
    FMethodKind = source->FMethodKind;
  }
}

void TResClauseItem::CheckNewName(const QString& OldName, const QString& NewName) const {
  Language()->IdentValidator()->CheckValidMemberName(ckResClause, NewName);
  CheckDuplicates(OldName, NewName);
}

// The whole clause name is stored as one string and split on demand. "IFoo.Bar" gives the
// interface IFoo and the method Bar. An unqualified "IFoo" comes back as the name part, so it is
// moved to the interface and the method is left empty.
void TResClauseItem::SplitName(QString& Intf, QString& Method) const {
  QString name;
  QString qualifier;
  Language()->IdentValidator()->SplitQualifierAndName(Name(), false, name, qualifier);
  if (qualifier.isEmpty()) {
    Intf = name;
    Method.clear();
  } else {
    Intf = qualifier;
    Method = name;
  }
}

QString TResClauseItem::InterfaceName() const {
  QString intf, method;
  SplitName(intf, method);
  return intf;
}

// Splits the name, replaces one half and joins it again through SetName: "IFoo.Bar" with the value
// "IBaz" becomes "IBaz.Bar".
void TResClauseItem::SetInterfaceName(const QString& Value) {
  QString intf, method;
  SplitName(intf, method);
  SetName(Value + u'.' + method);
}

QString TResClauseItem::IntfMethod() const {
  QString intf, method;
  SplitName(intf, method);
  return method;
}

// Keeps the interface half and replaces the method: "IFoo.Bar" with the value "Run" becomes
// "IFoo.Run".
void TResClauseItem::SetIntfMethod(const QString& Value) {
  QString intf, method;
  SplitName(intf, method);
  SetName(intf + u'.' + Value);
}

// Climbs the parents to the nearest module and searches there for an item of an interface kind.
// The result is null when the clause is in no module or the module has no match; otherwise it
// still belongs to the model.
TClassItem* TResClauseItem::FindInterface(const QString& IntfName) const {
  const TCodeItem* module = ParentRef();
  while (module && !module->AsModuleItem()) module = module->ParentRef();
  if (!module) return nullptr;
  // Left unset on purpose of FindChild, which fills it in; it is read only after a successful
  // search.
  int index;
  if (!module->FindChild(IntfName, InterfaceKinds, index)) return nullptr;
  return dynamic_cast<TClassItem*>(module->Children(index));
}

// An unknown interface and an unknown method both give null, so a caller cannot tell the two apart
// from the result.
TMethodItem* TResClauseItem::FindIntfMethod(const QString& IntfName, const QString& IntfMethodName) const {
  const TClassItem* intf = FindInterface(IntfName);
  int index;
  if (!intf || !intf->FindChild(IntfMethodName, TCodeItems{ckMethod}, index)) return nullptr;
  return dynamic_cast<TMethodItem*>(intf->Children(index));
}

// --- TVisibilityItem -------------------------------------------------------------------------

TVisibilityItem::TVisibilityItem() { SetKind(ckVisibility); }

// Default visibility has no keyword to declare, hence the empty text; ListDescription still asks
// the language for a label in that case.
QString TVisibilityItem::GetDeclaration() const {
  return Visibility() == scDefault ? QString() : Language()->VisibilityStr(Visibility());
}

QString TVisibilityItem::ListDescription() const { return Language()->VisibilityStr(Visibility()); }

// --- free routines ---------------------------------------------------------------------------

QString PropReadAccessParams(const TPropertyItem* P) {
  // An array property "I: Integer" with an index specifier gives "I: Integer; Index: Integer". The
  // index follows the array parameters, the same order as in PropWriteAccessParams, and a property
  // with neither gives an empty text.
  if (P->Directive(prArray)) {
    QString params = P->ArrayStr();
    if (P->Directive(prIndex)) params += QStringLiteral("; Index: Integer");
    return params;
  }
  return P->Directive(prIndex) ? QStringLiteral("Index: Integer") : QString();
}

// Each optional part brings its own trailing separator, which works because the written value
// always follows. With all parts present the result is like "I: Integer; Index: Integer; const
// Value: string".
QString PropWriteAccessParams(const TPropertyItem* P, bool ConstWriteParam, const QString& WriteParam) {
  QString params;
  if (P->Directive(prArray)) params += P->ArrayStr() + QStringLiteral("; ");
  if (P->Directive(prIndex)) params += QStringLiteral("Index: Integer; ");
  if (ConstWriteParam) params += QStringLiteral("const ");
  return params + WriteParam + QStringLiteral(": ") + P->DataName();
}

// Combine returns a new delegate and leaves its operands unchanged, so the generated statement
// assigns the result back to the field, cast to the event type. The field name is passed twice, as
// target and as first operand.
QString MulticastEventAddCode(const QString& FieldName, const QString& EventType, const QString& WriteParam) {
  return Format(u"%s := %s(System.Delegate.Combine(System.Delegate(@%s), System.Delegate(@%s)));",
                {FieldName, EventType, FieldName, WriteParam});
}

// The same pattern with Remove, which yields nil once the last handler is gone, so the field then
// becomes unassigned.
QString MulticastEventRemoveCode(const QString& FieldName, const QString& EventType, const QString& WriteParam) {
  return Format(u"%s := %s(System.Delegate.Remove(System.Delegate(@%s), System.Delegate(@%s)));",
                {FieldName, EventType, FieldName, WriteParam});
}

// Searches from pnsDuplicate downwards, so the gravest state in the set wins and an empty set
// gives pnsUnique. This relies on the enumerators being declared in rising order of gravity. An
// indexer clash with equal signatures holds two states and is reported as pnsDuplicateSignature.
TPropNameStatus PropNameStatesToStatus(TPropNameStatuses States) {
  for (int s = pnsDuplicate; s >= pnsDuplicateIndexer; --s)
    if (States.Contains(static_cast<TPropNameStatus>(s))) return static_cast<TPropNameStatus>(s);
  return pnsUnique;
}

}  // namespace kyx
