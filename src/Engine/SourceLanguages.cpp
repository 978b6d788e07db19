/*
 * Defines what a source language supplies to the rest of the program: classifiers for its type
 * kinds, an identifier validator, type aliases, text comparison and, for Pascal, the text of
 * declarations. InitializeSourceLanguages creates the one Pascal language and publishes it through
 * the global pointers, which do not own it. The declaration methods turn plain info records into
 * source text and leave out certain directives that the current DelphiLanguageMode does not
 * support. Changing that mode refreshes the validator and then tells the registered observers,
 * which detach when either side is destroyed.
 */
#include "Engine/SourceLanguages.h"

#include "Engine/CodeItemModels.h"
#include "Engine/CodePreferences.h"
#include "Engine/ParsingLocks.h"

#include <algorithm>

namespace kyx {

// Shared by the whole process rather than held per language object, and atomic so that it can be
// read without a lock.
std::atomic<TDelphiLanguageMode> DelphiLanguageMode{dlmDelphi12Win32};

TPascalLanguage* PascalLanguage = nullptr;
TSourceLanguage* DefaultLanguage = nullptr;

namespace {

// The one Pascal language object, owned here from start-up to shutdown.
std::unique_ptr<TPascalLanguage>& PascalLanguageOwner() {
  static std::unique_ptr<TPascalLanguage> owner;
  return owner;
}

// True for every mode except Delphi 7, whatever its place in the enumeration; the checks written
// with >= depend on the order of the enumerators instead.
bool AfterDelphi7() { return DelphiLanguageMode.load() != dlmDelphi7Win32; }

}  // namespace

// --- parts of declarations ------------------------------------------------------------------

TBindingKind TRoutineDeclInfo::BindingKind() const {
  // The first match wins, so a routine marked both override and virtual counts as bkOverride.
  // Without any of the four directives it is static.
  if (Directives.Contains(pdOverride)) return bkOverride;
  if (Directives.Contains(pdVirtual)) return bkVirtual;
  if (Directives.Contains(pdDynamic)) return bkDynamic;
  if (Directives.Contains(pdMessage)) return bkMessage;
  return bkStatic;
}

// --- TSourceLanguage ------------------------------------------------------------------------

TSourceLanguage::TSourceLanguage()
    : FReservedWords(std::make_unique<TUniqueStringList>(false)), FTypeAliases(std::make_unique<TDictionary>()) {}

// Sets FLanguage directly, because SetLanguage would call RemoveObserver and change FObservers
// while the loop walks it.
TSourceLanguage::~TSourceLanguage() {
  // Observers that outlive the language must not point at it.
  for (TLanguageObserver* observer : FObservers) observer->FLanguage = nullptr;
  FObservers.clear();
  DestroyClassifiers();
}

// Must run after construction: the classifier classes and the default validator come from the
// derived language, which calls made in the base constructor would not reach.
void TSourceLanguage::Initialize() {
  CreateClassifiers();
  FIdentValidator = CreateDefaultIdentValidator();
}

void TSourceLanguage::CreateClassifiers() {
  const TClassifierKindClass classifierClass = ClassifierKindClass();
  KYX_ASSERT(classifierClass != nullptr, "A language needs a classifier class");
  // The kind is also the index into FClassifiers, so the loop has to cover every kind from
  // clUndefined to clModule, both included.
  for (int k = clUndefined; k <= clModule; ++k) {
    FClassifiers[static_cast<size_t>(k)] = classifierClass();
    FClassifiers[static_cast<size_t>(k)]->SetKind(static_cast<TClassKind>(k));
  }
  const TClassifierKindClass nameSpaceClass = NameSpaceClassifierClass();
  KYX_ASSERT(nameSpaceClass != nullptr, "A language needs a namespace classifier class");
  // Namespaces and enumerations get classifiers of their own outside the array, since they are
  // looked up by code item kind or by name and not by class kind.
  FNameSpaceClassifier = nameSpaceClass();
  FEnumClassifier = std::make_unique<TEnumClassifier>();
}

void TSourceLanguage::DestroyClassifiers() {
  for (auto& classifier : FClassifiers) classifier.reset();
  FNameSpaceClassifier.reset();
  FEnumClassifier.reset();
}

TClassifierKind* TSourceLanguage::ClassifierKind(TClassKind Kind) const {
  KYX_ASSERT(Kind <= clModule, "Class kind out of range");
  return FClassifiers[Kind].get();
}

TClassifierKind* TSourceLanguage::ClassifierKind(TCodeItemKind Kind) const {
  // These two kinds have to be caught before the conversion to a class kind, as their classifiers
  // are not in the array.
  if (Kind == ckNameSpace) return FNameSpaceClassifier.get();
  if (Kind == ckEnum) return FEnumClassifier.get();
  return ClassifierKind(CodeItemKindToClassKind(Kind));
}

TClassifierKind* TSourceLanguage::ClassifierKind(const QString& Value) const {
  // The first character may only be read when there is one; an empty name goes on to
  // StrToClassKind.
  if (!Value.isEmpty()) {
    const QChar first = Value[0].toLower();
    // The first letter is a quick filter that ignores case, and SameText decides by the language's
    // own rule. In a case-sensitive language "Enum" passes the filter but fails the comparison.
    if (first == u'e' && SameText(Value, u"enum")) return FEnumClassifier.get();
    if (first == u'n' && SameText(Value, u"namespace")) return FNameSpaceClassifier.get();
  }
  return ClassifierKind(StrToClassKind(Value, FLanguageKind));
}

int TSourceLanguage::CompareText(QStringView S1, QStringView S2) const {
  return FCaseSensitive ? CompareStr(S1, S2) : CompareTextAscii(S1, S2);
}

bool TSourceLanguage::SameText(QStringView S1, QStringView S2) const {
  return FCaseSensitive ? S1 == S2 : SameTextAscii(S1, S2);
}

// Before start-up and after shutdown both pointers are null, so the result can be null.
TSourceLanguage* TSourceLanguage::Instance(TSourceLanguageKind Kind) {
  if (Kind == lanPascal) return PascalLanguage;
  KYX_ASSERT(Kind == lanUndefined, "Instance of an unknown language kind");
  return DefaultLanguage;
}

// Compares identity, not the language kind: it is false while the language is still being created
// and again once shutdown has cleared the pointer.
bool TSourceLanguage::IsPascal() const { return this == PascalLanguage; }

bool TSourceLanguage::IsReservedWord(const QString& Ident) const { return FReservedWords->IndexOf(Ident) >= 0; }

QString TSourceLanguage::ResolveAliasedType(const QString& RefTypeName) const {
  // Searches the names one by one with SameText so that the language's case rule applies. The
  // first match is returned without a second lookup, so an alias of an alias is followed one step
  // only.
  for (int i = 0; i < FTypeAliases->Count(); ++i)
    if (SameText(FTypeAliases->Names(i), RefTypeName)) return FTypeAliases->ValueFromIndex(i);
  return RefTypeName;
}

QString TSourceLanguage::ResolveRefTypeName(const QString& RefTypeName) const {
  // The alias is replaced first, so the validator extracts the name from the type the alias stands
  // for.
  return IdentValidator()->ExtractRefTypeName(ResolveAliasedType(RefTypeName), true);
}

// The pointer is copied under the lock, so the caller's copy keeps the validator alive even if
// SetIdentValidator replaces it meanwhile.
std::shared_ptr<TIdentifierValidator> TSourceLanguage::IdentValidator() const {
  TParsingLockGuard lock;
  return FIdentValidator;
}

void TSourceLanguage::SetIdentValidator(std::unique_ptr<TIdentifierValidator> Value) {
  KYX_ASSERT(Value != nullptr, "A language always has an identifier validator");
  // Declared outside the locked block so that the old validator, if this was its last reference,
  // is destroyed only after the lock is released.
  std::shared_ptr<TIdentifierValidator> replaced;
  {
    TParsingLockGuard lock;
    // Handing in the validator already held would give it two owners; releasing Value keeps the
    // existing one.
    if (Value.get() == FIdentValidator.get()) {
      Value.release();  // already ours
      return;
    }
    replaced = std::move(FIdentValidator);
    FIdentValidator = std::move(Value);
  }
  // The old validator goes when its last user lets go, outside the lock.
}

TLanguageObserver* TSourceLanguage::Observers(int Index) const {
  if (Index < 0 || Index >= ObserverCount()) TList::IndexError(Index);
  return FObservers[static_cast<size_t>(Index)];
}

void TSourceLanguage::AddObserver(TLanguageObserver* Observer) {
  // Null is ignored, and so is an observer already listed, which would otherwise be told twice.
  if (Observer && std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end())
    FObservers.push_back(Observer);
}

void TSourceLanguage::RemoveObserver(TLanguageObserver* Observer) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Observer), FObservers.end());
}

void TSourceLanguage::Change() {
  // An observer may register or remove observers (itself too) while it is told: each one
  // registered when the change began is told once, unless it was removed before its turn.
  const std::vector<TLanguageObserver*> observers = FObservers;
  // The search compares addresses only, so an observer destroyed during the walk, which has
  // removed itself from the list, is not touched.
  for (TLanguageObserver* observer : observers)
    if (std::find(FObservers.begin(), FObservers.end(), observer) != FObservers.end()) observer->Change();
}

// --- TPascalLanguage ------------------------------------------------------------------------

TPascalLanguage::TPascalLanguage() {
  FLanguageKind = lanPascal;
  TypeAliases().AddNameValue(QStringLiteral("IUnknown"), QStringLiteral("IInterface"));
}

// Pairs construction with Initialize, because until that has run the language has neither
// classifiers nor a validator.
std::unique_ptr<TPascalLanguage> TPascalLanguage::Create() {
  std::unique_ptr<TPascalLanguage> language(new TPascalLanguage());
  language->Initialize();
  return language;
}

std::unique_ptr<TIdentifierValidator> TPascalLanguage::CreateDefaultIdentValidator() const {
  return std::make_unique<TPascalIdentValidator>();
}

TClassifierKindClass TPascalLanguage::ClassifierKindClass() const {
  return ClassifierKindClassOf<TDelphiClassifierKind>();
}

TClassifierKindClass TPascalLanguage::NameSpaceClassifierClass() const {
  return ClassifierKindClassOf<TPascalNameSpaceClassifier>();
}

// The unchecked cast relies on ClassifierKindClass naming a class derived from
// TPascalClassifierKind; changing the class there means checking this cast.
TPascalClassifierKind* TPascalLanguage::PascalClassifier(TClassKind Kind) const {
  return static_cast<TPascalClassifierKind*>(ClassifierKind(Kind));
}

void TPascalLanguage::SetLanguageMode(TDelphiLanguageMode Value) {
  if (Value == DelphiLanguageMode.load()) return;
  // The validator is checked first, so a refused change changes nothing.
  const std::shared_ptr<TIdentifierValidator> validator = IdentValidator();
  auto* pascalValidator = dynamic_cast<TPascalIdentValidator*>(validator.get());
  if (!pascalValidator)
    throw EInvalidCast(QStringLiteral("Invalid class typecast: the identifier validator is no TPascalIdentValidator"));
  // The mode is stored before the validator is refreshed and the observers are told, so code that
  // reads it in either step sees the new value.
  DelphiLanguageMode.exchange(Value);
  pascalValidator->UpdateVisibilityIdents();
  Change();
}

THintDirectives TPascalLanguage::SupportedHintDirectives() const {
  return AfterDelphi7() ? AllHintDirectives : AllHintDirectives - hdExperimental;
}

// The comparison relies on later Delphi versions having greater enumerator values.
bool TPascalLanguage::SupportsAnonymousMethods() const { return DelphiLanguageMode.load() >= dlmD2009Win32; }

bool TPascalLanguage::SupportsAttributes() const { return DelphiLanguageMode.load() >= dlmD2010Win32; }

bool TPascalLanguage::SupportsNestedTypes() const { return AfterDelphi7(); }

QString TPascalLanguage::VisibilityStr(TVisibility Visibility) const { return kyx::VisibilityStr(Visibility); }

TVisibility TPascalLanguage::NearestVisibility(TVisibility Value, TVisibilities Filter) const {
  if (Filter.Contains(Value)) return Value;
  // Below public the search drops the strict part first and then tries private in place of
  // protected. With only scPrivate in the filter, scStrictProtected becomes scProtected, then
  // scPrivate. It does not widen: scPrivate with only scProtected in the filter gives scDefault.
  if (Value < scPublic) {
    TVisibility v = Value;
    if (v == scStrictPrivate) v = scPrivate;
    if (v == scStrictProtected) v = scProtected;
    if (Filter.Contains(v)) return v;
    if (v == scProtected) v = scPrivate;
    if (Filter.Contains(v)) return v;
    return scDefault;
  }
  if (Value == scPublic) return scDefault;
  // Steps down one enumerator at a time and stops before scProtected, so a member more visible
  // than public does not end up under a protected or private heading.
  for (int v = Value; v > scProtected; --v)
    if (Filter.Contains(static_cast<TVisibility>(v))) return static_cast<TVisibility>(v);
  return scDefault;
}

QString TPascalLanguage::HintText(THintDirectives Dirs, const QString& DeprecatedInfo, const QString& Separator) const {
  // The set product keeps only directives the current mode knows, so hdExperimental drops out in
  // Delphi 7 mode.
  return HintDirectivesToString(Dirs * SupportedHintDirectives(), DeprecatedInfo, Separator);
}

// Parameters come without their parentheses. For an empty list the preference decides between "()"
// and nothing; AppendParamsText follows the same rule and must be changed along with this method.
QString TPascalLanguage::ParamsText(const QString& Parameters) const {
  if (!Parameters.isEmpty()) return Format(u"(%s)", {Parameters});
  return Preferences(lanPascal)->ShowEmptyParamLists() ? QStringLiteral("()") : QString();
}

void TPascalLanguage::AppendParamsText(QString& S, const QString& Parameters) const {
  if (!Parameters.isEmpty()) {
    S += u'(';
    S += Parameters;
    S += u')';
  } else if (Preferences(lanPascal)->ShowEmptyParamLists()) {
    S += QStringLiteral("()");
  }
}

void TPascalLanguage::AppendHeadingEnd(QString& S, const QString& Parameters, bool HasReturnType,
                                       const QString& ReturnType) const {
  // With parameters "A: Integer" and return type "Boolean" this appends "(A: Integer): Boolean;"
  // to the name already in S.
  AppendParamsText(S, Parameters);
  if (HasReturnType) {
    S += QStringLiteral(": ");
    S += ReturnType;
  }
  S += u';';
}

QString TPascalLanguage::ClassDeclaration(const TClassDeclInfo& Item) const {
  const TPascalClassifierKind* classifier = PascalClassifier(Item.ClassKind);
  QString s = Item.Name + QStringLiteral(" = ");
  if (Item.Directives.Contains(cldPacked) && classifier->AllowsPackedDirective()) s += QStringLiteral("packed ");
  s += ClassKindStr(Item.ClassKind, FLanguageKind);
  if (classifier->AllowsDirective() && !Item.Directives.IsEmpty()) s += u' ' + PascalClassDirectiveStr(Item.Directives);
  QString heritage = Item.Ancestor;
  // Further ancestors count only when there is a first one and the classifier allows several.
  if (!Item.Ancestor.isEmpty() && !Item.AdditionalAncestors.isEmpty() && classifier->SupportsMultipleInheritance())
    heritage += QStringLiteral(", ") + Item.AdditionalAncestors;
  if (classifier->SupportsInterfaces() && !Item.Interfaces.isEmpty()) {
    // The first place in the list belongs to the ancestor, so the classifier's default fills it
    // when none is given. If that default is empty too, the interfaces stand alone without a
    // leading comma.
    if (Item.Ancestor.isEmpty()) heritage = classifier->DefaultAncestor();
    if (!heritage.isEmpty()) heritage += QStringLiteral(", ");
    heritage += Item.Interfaces;
  }
  if (!heritage.isEmpty()) s = Format(u"%s(%s)", {s, heritage});
  // Info has two uses: for interfaces it is the bracketed text on the line below, for helpers the
  // type named after "for". Other kinds ignore it.
  if ((Item.ClassKind == clInterface || Item.ClassKind == clDispInterface) && !Item.Info.isEmpty())
    s = Format(u"%s\r\n[%s]", {s, Item.Info});
  else if (Item.ClassKind == clHelper || Item.ClassKind == clRecordHelper)
    s = Format(u"%s for %s", {s, Item.Info});
  return s;
}

QString TPascalLanguage::DelegateDeclaration(const TDelegateDeclInfo& Item) const {
  QString s = Format(u"%s = %s%s", {Item.Name, Item.DelegateKind == ckMethodReference ? u"reference to " : u"",
                                    MethodKindStr(Item.MethodKind)});
  s += ParamsText(Item.Parameters);
  // DataName is the return type here, written only for the method kinds that return a value.
  if (ReturnTypeMethodKinds.Contains(Item.MethodKind)) s += QStringLiteral(": ") + Item.DataName;
  if (Item.CallConvention != ccDefault) s += u' ' + CallConventionStr(Item.CallConvention);
  s += Item.DelegateKind == ckDelegate ? QStringLiteral(" of object;") : QStringLiteral(";");
  return s;
}

QString TPascalLanguage::EnumDeclaration(const TCodeItem& Item) const { return Item.Name(); }

// The comma follows the last value too, since the method does not know the value's position.
QString TPascalLanguage::EnumValueDeclaration(const TCodeItem& Item) const { return Item.Name() + u','; }

QString TPascalLanguage::FieldDeclaration(const TFieldDeclInfo& Item) const {
  QString s = Item.Name;
  // Each part is added only when present: name "Count", type "Integer" and initializer "5" give
  // "Count: Integer = 5;".
  if (!Item.DataName.isEmpty()) s = Format(u"%s: %s", {s, Item.DataName});
  if (!Item.Initializer.isEmpty()) s = Format(u"%s = %s", {s, Item.Initializer});
  const QString hints = HintText(Item.HintDirectives, Item.DeprecatedInfo, QStringLiteral(" "));
  if (!hints.isEmpty()) s += u' ' + hints;
  return s + u';';
}

QString TPascalLanguage::MethodDeclaration(const TRoutineDeclInfo& Item) const {
  const bool implementation = Item.Kind == ckMethodImpl;
  QString s;
  // Room for the heading; the directives seldom need more.
  s.reserve(Item.ParentName.size() + Item.Name.size() + Item.Parameters.size() + Item.DataName.size() + 48);
  if (Item.Directives.Contains(pdClassMethod)) s += QStringLiteral("class ");
  s += MethodKindStr(Item.MethodKind);
  s += u' ';
  // An implementation heading needs the class in front of the name, as in "TFoo.Bar".
  if (implementation) {
    s += Item.ParentName;
    s += u'.';
  }
  s += Item.Name;
  AppendHeadingEnd(s, Item.Parameters, Item.HasReturnType(), Item.DataName);
  // "inline" is the one directive an implementation heading may repeat.
  if (implementation) return Item.Directives.Contains(pdInline) && AfterDelphi7() ? s + QStringLiteral(" inline;") : s;

  const bool afterDelphi7 = AfterDelphi7();
  if (Item.Directives.Contains(pdReintroduce)) s += QStringLiteral(" reintroduce;");
  if (Item.Directives.Contains(pdOverload)) s += QStringLiteral(" overload;");
  // DataName has a second use here: for a message handler it is the text after the binding word,
  // not a return type. Static binding writes no word at all.
  const TBindingKind binding = Item.BindingKind();
  if (binding == bkMessage)
    s += Format(u" %s %s;", {BindingKindStr(binding), Item.DataName});
  else if (binding != bkStatic)
    s += Format(u" %s;", {BindingKindStr(binding)});
  if (Item.Directives.Contains(pdStatic) && afterDelphi7) s += QStringLiteral(" static;");
  if (Item.CallConvention != ccDefault) s += u' ' + CallConventionStr(Item.CallConvention) + u';';
  if (Item.Directives.Contains(pdExternal)) s += QStringLiteral(" external ") + Item.ExternalSpec + u';';
  if (!Item.DispID.isEmpty()) s += Format(u" dispid %s;", {Item.DispID});
  if (afterDelphi7) {
    if (Item.Directives.Contains(pdSealed)) s += QStringLiteral(" final;");
    if (Item.Directives.Contains(pdInline)) s += QStringLiteral(" inline;");
  }
  // Each hint is a directive of its own after a method heading, hence the "; " between them;
  // FieldDeclaration separates them with spaces instead.
  const QString hints = HintText(Item.HintDirectives, Item.DeprecatedInfo, QStringLiteral("; "));
  if (!hints.isEmpty()) s = Format(u"%s %s;", {s, hints});
  // Object Pascal expects abstract after the virtual or dynamic directive, so it must not move
  // above the binding.
  if (Item.Directives.Contains(pdAbstract)) s += QStringLiteral(" abstract;");
  return s;
}

QString TPascalLanguage::ProcDeclaration(const TRoutineDeclInfo& Item) const {
  QString s;
  s.reserve(Item.Name.size() + Item.Parameters.size() + Item.DataName.size() + 40);
  s += MethodKindStr(Item.MethodKind);
  s += u' ';
  s += Item.Name;
  AppendHeadingEnd(s, Item.Parameters, Item.HasReturnType(), Item.DataName);
  if (Item.Directives.Contains(pdOverload)) s += QStringLiteral(" overload;");
  if (Item.CallConvention != ccDefault) s += u' ' + CallConventionStr(Item.CallConvention) + u';';
  if (Item.Directives.Contains(pdInline) && AfterDelphi7()) s += QStringLiteral(" inline;");
  if (Item.Directives.Contains(pdForward)) s += QStringLiteral(" forward;");
  if (Item.Directives.Contains(pdExternal)) {
    s += QStringLiteral(" external ") + Item.ExternalSpec;
    // "delayed" belongs to the external clause and must come before its semicolon, as in "external
    // 'user32.dll' delayed;".
    if (Item.Directives.Contains(pdDelayed) && DelphiLanguageMode.load() >= dlmD2010Win32) s += QStringLiteral(" delayed");
    s += u';';
  }
  const QString hints = HintText(Item.HintDirectives, Item.DeprecatedInfo, QStringLiteral("; "));
  if (!hints.isEmpty()) s = Format(u"%s %s;", {s, hints});
  return s;
}

QString TPascalLanguage::PropertyDeclaration(const TPropertyDeclInfo& Item) const {
  const bool isStatic = Item.Directives.Contains(prStatic);
  QString s = QStringLiteral("property ") + Item.Name;
  if (isStatic && AfterDelphi7()) s = QStringLiteral("class ") + s;
  // An overriding property takes its type, array parameters and index from the inherited one, so
  // none of them is repeated.
  if (!Item.Directives.Contains(prOverride)) {
    if (Item.Directives.Contains(prArray)) s += u'[' + Item.ArrayStr + u']';
    s += QStringLiteral(": ") + Item.DataName;
    if (Item.Directives.Contains(prIndex)) s += QStringLiteral(" index ") + Item.IndexStr;
  }
  if (!Item.ReadSpec.isEmpty())
    s += (Item.IsMulticastEvent ? QStringLiteral(" add ") : QStringLiteral(" read ")) + Item.ReadSpec;
  if (!Item.WriteSpec.isEmpty())
    s += (Item.IsMulticastEvent ? QStringLiteral(" remove ") : QStringLiteral(" write ")) + Item.WriteSpec;
  if (Item.Directives.Contains(prReadOnly)) s += QStringLiteral(" readonly");
  if (Item.Directives.Contains(prWriteOnly)) s += QStringLiteral(" writeonly");
  // Class properties get no stored, default or dispid part. This holds in Delphi 7 mode too, where
  // the "class" prefix itself is left out.
  if (!isStatic) {
    if (Item.Directives.Contains(prStored)) s += QStringLiteral(" stored ") + Item.StorageStr;
    if (Item.DefaultSpec == dsDefault)
      s += QStringLiteral(" default ") + Item.DefaultStr;
    else if (Item.DefaultSpec == dsNoDefault)
      s += QStringLiteral(" nodefault");
    if (!Item.DispID.isEmpty()) s += QStringLiteral(" dispid ") + Item.DispID;
  }
  if (!Item.ImplementsStr.isEmpty()) s += QStringLiteral(" implements ") + Item.ImplementsStr;
  // The semicolon sets this directive apart from a default value. An array property Items can read
  // "property Items[I: Integer]: TItem read GetItem; default;".
  if (Item.Directives.Contains(prDefaultArray)) s += QStringLiteral("; default");
  return s + u';';
}

QString TPascalLanguage::UsesDeclaration(const TUsesDeclInfo& Item) const {
  return QStringLiteral("uses\r  ") + Item.UsesList + u';';
}

// --- TLanguageObserver ----------------------------------------------------------------------

TLanguageObserver::TLanguageObserver(QObject* AOwner, TSourceLanguage* ALanguage) : QObject(AOwner) {
  SetLanguage(ALanguage);
}

// Leaves the language's list before the object goes. If the language went first, it has already
// set FLanguage to null and this does nothing.
TLanguageObserver::~TLanguageObserver() { SetLanguage(nullptr); }

void TLanguageObserver::SetLanguage(TSourceLanguage* Value) {
  if (Value == FLanguage) return;
  // Leaves the old language before joining the new one, so an observer is listed with one language
  // at a time.
  if (FLanguage) FLanguage->RemoveObserver(this);
  FLanguage = Value;
  if (FLanguage) FLanguage->AddObserver(this);
}

void TLanguageObserver::Change() {
  if (OnChange) OnChange(this);
}

// --- start-up and shutdown ------------------------------------------------------------------

void InitializeSourceLanguages() {
  if (PascalLanguageOwner()) return;
  PascalLanguageOwner() = TPascalLanguage::Create();
  // The global pointers are set only when Create has finished, so other code does not find a
  // half-built language through them.
  PascalLanguage = PascalLanguageOwner().get();
  DefaultLanguage = PascalLanguage;
  CheckMethodKinds();
}

void FinalizeSourceLanguages() {
  // The pointers are cleared before the language is destroyed, so code that runs during its
  // destruction finds null instead of an object being taken apart.
  PascalLanguage = nullptr;
  DefaultLanguage = nullptr;
  PascalLanguageOwner().reset();
  FreeCodeItemModel();
}

QString LanguageNameKey(const TSourceLanguage* Language, const QString& Name) {
  // Only a case-sensitive language keeps the name as it is; a null language is treated as ignoring
  // case.
  if (Language && Language->CaseSensitive()) return Name;
  QString key = Name;
  // Folds A to Z only, by adding 32 to the code: 'T' (84) becomes 't' (116), so "TFoo" gives
  // "tfoo". Letters outside ASCII keep their case.
  for (QChar& c : key)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return key;
}

TSourceLanguageKind LanguageKindOf(const TCodeItem* Item) {
  // A null item, or one without a language, counts as Pascal.
  return Item && Item->Language() ? Item->Language()->LanguageKind() : lanPascal;
}

}  // namespace kyx
