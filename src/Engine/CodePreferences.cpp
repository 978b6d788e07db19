/*
 * Keeps one set of code-generation settings per source language and describes those settings by
 * name for saving, loading and copying. Preferences makes an object on first request, gives it its
 * language and parks it in an atomic slot until FreePreferences deletes it. One static property
 * table serves all the objects; its stored rules are member functions, so the answer can differ
 * between objects with different modes or languages. Add-in mode is switched through SetIsJarnex,
 * which also overwrites three settings. The three type-name prefixes pass through the parsing lock
 * on both read and write.
 */
#include "Engine/CodePreferences.h"

#include "Engine/CodeModelTypeInfo.h"
#include "Engine/ParsingLocks.h"
#include "World/KvStrUtils.h"

#include <array>
#include <atomic>
#include <mutex>

namespace kyx {

namespace {

// The two spellings of the same placeholder: this one is for the user to edit, the next one is
// what FAutoModuleNameFormat holds.
const QString ClassPlaceholder = QStringLiteral("[Class]");
const QString FormatPlaceholder = QStringLiteral("%s");

// Replaces the first occurrence of From in Value by To, as plain text.
QString ReplaceFirst(const QString& Value, const QString& From, const QString& To) {
  // A Value without From, an empty one included, comes back unchanged.
  const qsizetype at = Value.indexOf(From);
  if (at < 0) return Value;
  QString result = Value;
  // Replacing by position and length touches one occurrence; the overload taking two strings would
  // replace them all.
  result.replace(at, From.size(), To);
  return result;
}

}  // namespace

// The names follow the declaration order of TStateFieldCase, from sfcUnchanged at 0 to
// sfcUpperCase at 3, and must change together with it.
const TEnumInfo& StateFieldCaseTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TStateFieldCase"),
                              QStringList{QStringLiteral("sfcUnchanged"), QStringLiteral("sfcCamelCase"),
                                          QStringLiteral("sfcLowerCase"), QStringLiteral("sfcUpperCase")});
  return info;
}

// Sets the strings that start non-empty; the event dispatch prefix, modifiers order and new-method
// snippet start empty, and the other fields take their defaults in the class. The format "%ss" is
// the placeholder "%s" followed by a literal s, so a class name Order stands for the module name
// Orders.
TPreferences::TPreferences()
    : FAutoModuleNameFormat(QStringLiteral("%ss")),
      FClassPrefix(QStringLiteral("T")),
      FFieldParamPrefix(QStringLiteral("A")),
      FInterfacePrefix(QStringLiteral("I")),
      FMulticastAddPrefix(QStringLiteral("add_")),
      FMulticastRemovePrefix(QStringLiteral("remove_")),
      FPropReadSnippet(QStringLiteral("Read Code")),
      FPropWriteParam(QStringLiteral("Value")),
      FPropWriteSnippet(QStringLiteral("Write Code")),
      FReadMethodPrefix(QStringLiteral("Get")),
      FStateFieldPrefix(QStringLiteral("F")),
      FStructPrefix(QStringLiteral("T")),
      FUsesClauseGroupsDefault(QStringLiteral("Winapi;System.Win;System;Data;REST;Xml;Vcl;FMX")),
      FWriteMethodPrefix(QStringLiteral("Set")) {}

// An entry joins a published name to a getter and setter, with enumeration names where the value
// is an enumeration and a stored rule where saving is conditional. Settings are found by these
// names, so renaming one cuts it off from values saved earlier.
const TPublishedClass& TPreferences::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using P = TPreferences;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TPreferences"), QStringLiteral("CodePreferences"));
    auto add = [&](std::unique_ptr<TPropInfo> Prop) { t->Add(std::move(Prop)); };
    // The table keeps pointers to the enumeration tables. Those are statics finished while this
    // lambda runs, before the property table itself, so they are destroyed after it.
    const TEnumInfo* visibility = &VisibilityTypeInfo();
    // This rule returns false for any object; it is shared by the properties that are published
    // for access by name but not stored.
    bool (P::*const never)() const = &P::IsUsingInModuleStored;
    add(PublishedProperty(QStringLiteral("AccessVisibility"), &P::AccessVisibility, &P::SetAccessVisibility, visibility));
    // IsCorvane is the negation of IsJarnex, so the properties with this rule are stored outside
    // add-in mode.
    add(PublishedProperty(QStringLiteral("ApplyPropCats"), &P::ApplyPropCats, &P::SetApplyPropCats, nullptr,
                          &P::IsCorvane));
    add(PublishedProperty(QStringLiteral("AutoDeriveModuleName"), &P::AutoDeriveModuleName,
                          &P::SetAutoDeriveModuleName, nullptr, &P::IsCorvane));
    add(PublishedProperty(QStringLiteral("AutoModuleNameFormat"), &P::AutoModuleNameFormat,
                          &P::SetAutoModuleNameFormat, nullptr, &P::IsCorvane));
    // A second view of the field behind AutoModuleNameFormat. It is not stored, so the format is
    // saved in its "%s" form alone.
    add(PublishedProperty(QStringLiteral("_AutoModuleNameFmt"), &P::AutoModuleNameFmt, &P::SetAutoModuleNameFmt,
                          nullptr, never));
    add(PublishedProperty(QStringLiteral("ClassPrefix"), &P::ClassPrefix, &P::SetClassPrefix));
    // The three-name table fits TRWAccess; rwCustom belongs to TRWAccessEx and is not a value
    // here.
    add(PublishedProperty(QStringLiteral("DefaultReadAccess"), &P::DefaultReadAccess, &P::SetDefaultReadAccess,
                          &RWAccessTypeInfo()));
    add(PublishedProperty(QStringLiteral("DefaultWriteAccess"), &P::DefaultWriteAccess, &P::SetDefaultWriteAccess,
                          &RWAccessTypeInfo()));
    // Shares its field with InterfaceRoot below, so whichever of the two is written last decides
    // the result.
    add(PublishedProperty(QStringLiteral("EmptyInterfaceRoot"), &P::EmptyInterfaceRoot, &P::SetEmptyInterfaceRoot));
    add(PublishedProperty(QStringLiteral("EventDispatchBinding"), &P::EventDispatchBinding,
                          &P::SetEventDispatchBinding, &BindingKindTypeInfo()));
    add(PublishedProperty(QStringLiteral("EventDispatchPrefix"), &P::EventDispatchPrefix, &P::SetEventDispatchPrefix));
    add(PublishedProperty(QStringLiteral("EventDispatchVisibility"), &P::EventDispatchVisibility,
                          &P::SetEventDispatchVisibility, visibility));
    // The reverse of the IsCorvane rule: stored in add-in mode only.
    add(PublishedProperty(QStringLiteral("EventhandlerVisibility"), &P::EventhandlerVisibility,
                          &P::SetEventhandlerVisibility, visibility, &P::IsJarnex));
    add(PublishedProperty(QStringLiteral("FieldParamPrefix"), &P::FieldParamPrefix, &P::SetFieldParamPrefix));
    add(PublishedProperty(QStringLiteral("InstrumentedMethods"), &P::InstrumentedMethods, &P::SetInstrumentedMethods,
                          nullptr, &P::IsCorvane));
    add(PublishedProperty(QStringLiteral("InterfacePrefix"), &P::InterfacePrefix, &P::SetInterfacePrefix));
    add(PublishedProperty(QStringLiteral("InterfaceRoot"), &P::InterfaceRoot, &P::SetInterfaceRoot,
                          &InterfaceRootTypeInfo()));
    add(PublishedProperty(QStringLiteral("IntfCallConvention"), &P::IntfCallConvention, &P::SetIntfCallConvention,
                          &CallConventionTypeInfo()));
    add(PublishedProperty(QStringLiteral("ModifiersOrder"), &P::ModifiersOrder, &P::SetModifiersOrder, nullptr, never));
    add(PublishedProperty(QStringLiteral("MulticastAddPrefix"), &P::MulticastAddPrefix, &P::SetMulticastAddPrefix));
    add(PublishedProperty(QStringLiteral("MulticastMethodVisibility"), &P::MulticastMethodVisibility,
                          &P::SetMulticastMethodVisibility, visibility));
    add(PublishedProperty(QStringLiteral("MulticastRemovePrefix"), &P::MulticastRemovePrefix,
                          &P::SetMulticastRemovePrefix));
    add(PublishedProperty(QStringLiteral("MulticastUsesEventVisibility"), &P::MulticastUsesEventVisibility,
                          &P::SetMulticastUsesEventVisibility));
    add(PublishedProperty(QStringLiteral("NewMethodSnippet"), &P::NewMethodSnippet, &P::SetNewMethodSnippet, nullptr,
                          never));
    add(PublishedProperty(QStringLiteral("PropBinding"), &P::PropBinding, &P::SetPropBinding,
                          &CSMethodBindingTypeInfo(), never));
    add(PublishedProperty(QStringLiteral("PropConstWriteParam"), &P::PropConstWriteParam, &P::SetPropConstWriteParam));
    add(PublishedProperty(QStringLiteral("PropExtWriteCode"), &P::PropExtWriteCode, &P::SetPropExtWriteCode));
    add(PublishedProperty(QStringLiteral("PropReadCode"), &P::PropReadCode, &P::SetPropReadCode));
    add(PublishedProperty(QStringLiteral("PropReadSnippet"), &P::PropReadSnippet, &P::SetPropReadSnippet));
    add(PublishedProperty(QStringLiteral("PropStateField"), &P::PropStateField, &P::SetPropStateField));
    add(PublishedProperty(QStringLiteral("PropWriteCode"), &P::PropWriteCode, &P::SetPropWriteCode));
    add(PublishedProperty(QStringLiteral("PropWriteParam"), &P::PropWriteParam, &P::SetPropWriteParam));
    add(PublishedProperty(QStringLiteral("PropWriteSnippet"), &P::PropWriteSnippet, &P::SetPropWriteSnippet));
    add(PublishedProperty(QStringLiteral("ReadMethodPrefix"), &P::ReadMethodPrefix, &P::SetReadMethodPrefix));
    // Depends on the language given by SetLanguage; the lanUndefined object does not store it.
    add(PublishedProperty(QStringLiteral("ShowEmptyParamLists"), &P::ShowEmptyParamLists, &P::SetShowEmptyParamLists,
                          nullptr, &P::IsPascal));
    add(PublishedProperty(QStringLiteral("StateFieldCase"), &P::StateFieldCase, &P::SetStateFieldCase,
                          &StateFieldCaseTypeInfo(), never));
    add(PublishedProperty(QStringLiteral("StateFieldPrefix"), &P::StateFieldPrefix, &P::SetStateFieldPrefix));
    add(PublishedProperty(QStringLiteral("StateFieldVisibility"), &P::StateFieldVisibility,
                          &P::SetStateFieldVisibility, visibility));
    add(PublishedProperty(QStringLiteral("StructPrefix"), &P::StructPrefix, &P::SetStructPrefix));
    add(PublishedProperty(QStringLiteral("UseGenericInherited"), &P::UseGenericInherited, &P::SetUseGenericInherited));
    add(PublishedProperty(QStringLiteral("UsesClauseGroupsDefault"), &P::UsesClauseGroupsDefault,
                          &P::SetUsesClauseGroupsDefault));
    add(PublishedProperty(QStringLiteral("UsingInModule"), &P::UsingInModule, &P::SetUsingInModule, nullptr, never));
    add(PublishedProperty(QStringLiteral("WriteMethodPrefix"), &P::WriteMethodPrefix, &P::SetWriteMethodPrefix));
    return t;
  }();
  return *table;
}

// The early return matters: setting True again must not reset defaults that were changed since.
// Switching off and on again does apply them anew.
void TPreferences::SetIsJarnex(bool Value) {
  if (Value == FIsJarnex) return;
  FIsJarnex = Value;
  if (Value) ApplyKyxDefaults();
}

// On a new object this changes the write access from rwField to rwMethod and turns
// PropExtWriteCode on; PropWriteCode is already true and is merely restored if it was switched
// off.
void TPreferences::ApplyKyxDefaults() {
  FDefaultWriteAccess = rwMethod;
  FPropWriteCode = true;
  FPropExtWriteCode = true;
}

// Does not look for an existing prefix: with "F", Name gives FName, but FName gives FFName.
QString TPreferences::DefaultFieldName(const QString& Base) const { return FStateFieldPrefix + Base; }

QString TPreferences::NormalizeFieldName(const QString& FieldName) const {
  QString name = FieldName;
  // The prefix goes first, so that the case rule below sees the first letter of the bare name.
  if (IsIdentPrefix(FStateFieldPrefix, name)) name.remove(0, FStateFieldPrefix.size());
  // The name may be empty once the prefix is removed, hence the check before name[0]. Just a to z
  // are raised: count becomes Count, while a leading underscore or accented letter stays.
  if (FStateFieldCase == sfcCamelCase && !name.isEmpty() && name[0] >= u'a' && name[0] <= u'z')
    name[0] = name[0].toUpper();
  return name;
}

// With the default prefixes, FName loses its F and becomes AName.
QString TPreferences::FieldParamName(const QString& FieldName) const {
  return FFieldParamPrefix + NormalizeFieldName(FieldName);
}

// The default "%ss" is shown as "[Class]s".
QString TPreferences::AutoModuleNameFmt() const {
  return ReplaceFirst(FAutoModuleNameFormat, FormatPlaceholder, ClassPlaceholder);
}

// "[Class]Unit" is kept as "%sUnit". Text without "[Class]" is kept as typed, so a "%s" entered
// directly works as the placeholder too.
void TPreferences::SetAutoModuleNameFmt(const QString& Value) {
  FAutoModuleNameFormat = ReplaceFirst(Value, ClassPlaceholder, FormatPlaceholder);
}

void TPreferences::SetEmptyInterfaceRoot(bool Value) {
  // Compares the derived flag, not the field: writing False while the root is irIUnknown leaves
  // irIUnknown in place instead of forcing irIInterface.
  if (Value == EmptyInterfaceRoot()) return;
  FInterfaceRoot = Value ? irUnspecified : irIInterface;
}

// Returns by value because the copy has to be made while the lock is held; a reference would be
// read after its release.
QString TPreferences::ClassPrefix() const {
  TParsingLockGuard lock;
  return FClassPrefix;
}

void TPreferences::SetClassPrefix(const QString& Value) {
  TParsingLockGuard lock;
  FClassPrefix = Value;
}

QString TPreferences::InterfacePrefix() const {
  TParsingLockGuard lock;
  return FInterfacePrefix;
}

void TPreferences::SetInterfacePrefix(const QString& Value) {
  TParsingLockGuard lock;
  if (Value != FInterfacePrefix) FInterfacePrefix = Value;
}

QString TPreferences::StructPrefix() const {
  TParsingLockGuard lock;
  return FStructPrefix;
}

void TPreferences::SetStructPrefix(const QString& Value) {
  TParsingLockGuard lock;
  FStructPrefix = Value;
}

// --- the slots ------------------------------------------------------------------------------

namespace {

// One slot per language kind. The objects are made on first use from any thread; the mutex
// makes sure only one is made per slot.
std::array<std::atomic<TPreferences*>, 2> Slots{};
// Guards filling and emptying the slots; reading a filled slot goes without it.
std::mutex SlotsLock;

}  // namespace

// L is used directly as the array index, so a further language needs a larger Slots array as well
// as a wider assertion.
TPreferences* Preferences(TSourceLanguageKind L) {
  KYX_ASSERT(L == lanUndefined || L == lanPascal, "Preferences of an unknown language");
  std::atomic<TPreferences*>& slot = Slots[L];
  if (TPreferences* existing = slot.load()) return existing;
  std::lock_guard<std::mutex> guard(SlotsLock);
  // Another thread may have filled the slot between the first check and getting the mutex; without
  // this second look its object would be replaced and leaked.
  if (TPreferences* existing = slot.load()) return existing;
  auto made = std::make_unique<TPreferences>();
  // The language is set before the pointer is stored, since other threads can use the object from
  // that moment on without taking the mutex.
  made->SetLanguage(L);
  slot.store(made.get());
  // From here the slot owns the object, and FreePreferences deletes it.
  return made.release();
}

// The next call of Preferences then makes an object with default settings.
void InitPreferences() { FreePreferences(); }

void FreePreferences() {
  std::lock_guard<std::mutex> guard(SlotsLock);
  // The slot is cleared as its pointer is taken, and deleting null from an unused slot does
  // nothing. Pointers returned earlier by Preferences are invalid afterwards, so their users must
  // be finished by now.
  for (auto& slot : Slots) delete slot.exchange(nullptr);
}

// Repeating the call keeps later changes, because SetIsJarnex ignores an unchanged value. After
// FreePreferences it has to be called again, as new objects start outside add-in mode.
void DefinePrefsAsKyxPreferences() {
  Preferences(lanUndefined)->SetIsJarnex(true);
  Preferences(lanPascal)->SetIsJarnex(true);
}

}  // namespace kyx
