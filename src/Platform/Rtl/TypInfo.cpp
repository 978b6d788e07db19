/*
 * Describes the published properties of QObjects and of table-driven objects, and reads and writes
 * them in one common QVariant form. A QObject class is described on first request:
 * PublishedClassOf first describes its parent, turns the properties the class declares itself into
 * property descriptions through MakeMetaProp, and caches the result. Table-driven classes are
 * filled through Add instead. Enumeration and set types that the meta-object does not resolve come
 * from a mutex-guarded registry. It is read only while a class is being described, so a type has
 * to be registered before the first class that uses it is asked for.
 */
#include "Platform/Rtl/TypInfo.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>

#include <algorithm>
#include <dlfcn.h>
#include <link.h>
#include <bit>
#include <cstring>
#include <map>
#include <mutex>

namespace kyx {

// The numeric value of the kind is the index into the table, so the names must stay in the order
// of the enumeration. Values outside 0 to 22 give a null string.
QString TypeKindName(TTypeKind Kind) {
  static const char* const Names[] = {
      "tkUnknown", "tkInteger", "tkChar",      "tkEnumeration", "tkFloat",   "tkString",
      "tkSet",     "tkClass",   "tkMethod",    "tkWChar",       "tkLString", "tkWString",
      "tkVariant", "tkArray",   "tkRecord",    "tkInterface",   "tkInt64",   "tkDynArray",
      "tkUString", "tkClassRef", "tkPointer", "tkProcedure",   "tkMRecord"};
  const int i = static_cast<int>(Kind);
  if (i < 0 || i >= static_cast<int>(std::size(Names))) return QString();
  return QString::fromLatin1(Names[i]);
}

// --- TEnumInfo ------------------------------------------------------------------------

TEnumInfo::TEnumInfo(QString TypeName, const QStringList& Names) : FTypeName(std::move(TypeName)) {
  // The position in the list is the ordinal: the first name gets 0, the next 1.
  FMembers.reserve(Names.size());
  for (int i = 0; i < Names.size(); ++i) FMembers.push_back({i, Names[i]});
}

// For enumerations with gaps or explicit values. Both lists run in parallel, and a difference in
// length raises EAssertionFailed before a member is read.
TEnumInfo::TEnumInfo(QString TypeName, const QList<int>& Ordinals, const QStringList& Names)
    : FTypeName(std::move(TypeName)) {
  KYX_ASSERT(Ordinals.size() == Names.size(), "An ordinal for every member name");
  for (int i = 0; i < Names.size(); ++i) FMembers.push_back({Ordinals[i], Names[i]});
  // Stable, so that names sharing an ordinal keep the order in which they were given; NameOf then
  // answers with the first of them.
  std::stable_sort(FMembers.begin(), FMembers.end(),
                   [](const TMember& A, const TMember& B) { return A.Ordinal < B.Ordinal; });
}

// Converts a Qt enumerator. For a plain enumeration the values are the ordinals. For flags the
// ordinal is the bit number, as a set counts its elements: the values 1, 2, 4 and 6 give the
// ordinals 0, 1 and 2, and 6 is dropped.
TEnumInfo TEnumInfo::FromMetaEnum(const QMetaEnum& Enum) {
  QList<int> ordinals;
  QStringList names;
  for (int i = 0; i < Enum.keyCount(); ++i) {
    const int value = Enum.value(i);
    if (Enum.isFlag()) {
      // Unsigned, so that a flag in bit 31 is a single bit like the others and gets ordinal 31.
      const auto bits = static_cast<uint32_t>(value);
      // Clearing the lowest set bit leaves 0 only for a single bit: 4 & 3 is 0, but 6 & 5 is 4.
      if (bits == 0 || (bits & (bits - 1)) != 0) continue;  // no bit or a combination
      ordinals.append(std::countr_zero(bits));
    } else {
      ordinals.append(value);
    }
    // Reached only by members whose ordinal was appended above, which keeps both lists the same
    // length for the constructor's assertion.
    names.append(QString::fromLatin1(Enum.key(i)));
  }
  return TEnumInfo(QString::fromLatin1(Enum.enumName()), ordinals, names);
}

// One shared instance that lives until the program ends, so property descriptions can keep its
// address. Its ordinals 0 and 1 are the values that TValueMode::Bool reads and writes.
const TEnumInfo& TEnumInfo::Boolean() {
  static const TEnumInfo Info(QStringLiteral("Boolean"), {QStringLiteral("False"), QStringLiteral("True")});
  return Info;
}

// A linear search that returns the first member with this ordinal, or a null string when there is
// none.
QString TEnumInfo::NameOf(int Ordinal) const {
  for (const TMember& m : FMembers)
    if (m.Ordinal == Ordinal) return m.Name;
  return QString();
}

// Compares without regard to case. Ordinal is left untouched when the name is unknown, so the
// caller has to look at the result first.
bool TEnumInfo::FindOrdinal(QStringView Name, int& Ordinal) const {
  for (const TMember& m : FMembers)
    if (SameText(m.Name, Name)) {
      Ordinal = m.Ordinal;
      return true;
    }
  return false;
}

// --- TPublishedRef, TPropInfo, TPublishedClass ------------------------------------------

const TPublishedClass* TPublishedRef::Class() const {
  // A QObject takes precedence over a table. metaObject() is virtual, so the description is that
  // of the object's actual class, whatever type the reference was made from.
  if (FQObject) return &PublishedClassOf(FQObject->metaObject());
  if (FTable) return &FTable->PublishedClass();
  return nullptr;
}

namespace {

// Strips namespaces and enclosing classes: "A::B::C" becomes "C", and a name without "::" comes
// back whole.
QString ShortClassName(const char* Name) {
  const QString s = QString::fromLatin1(Name);
  const qsizetype colons = s.lastIndexOf(QStringLiteral("::"));
  return colons < 0 ? s : s.mid(colons + 2);
}

}  // namespace

QString TPublishedRef::ClassName() const {
  if (FQObject) return ShortClassName(FQObject->metaObject()->className());
  if (FTable) return FTable->PublishedClass().ClassName();
  return QString();
}

TPropInfo::TPropInfo(QString Name, TTypeKind Kind, const TEnumInfo* EnumType)
    : FName(std::move(Name)), FKind(Kind), FEnumType(EnumType) {}

TPropInfo::~TPropInfo() = default;

TPublishedClass::TPublishedClass(QString ClassName, QString UnitName, const TPublishedClass* Parent)
    : FClassName(std::move(ClassName)), FUnitName(std::move(UnitName)), FParent(Parent) {
  // Starts from a copy of the parent's list. The entries are pointers to descriptions that the
  // parent owns, so the parent must outlive this class, and properties added to the parent later
  // do not appear here.
  if (FParent) FProperties = FParent->Properties();
}

TPublishedClass::~TPublishedClass() = default;

// Takes ownership of Prop and returns the class, so calls can be chained. A property with the name
// of an existing one, compared without case, takes its place in the list: adding "width" to Left,
// Width, Top gives Left, width, Top.
TPublishedClass& TPublishedClass::Add(std::unique_ptr<TPropInfo> Prop) {
  KYX_ASSERT(Prop != nullptr, "A property to add");
  const TPropInfo* p = Prop.get();
  // FOwn keeps the description alive while FProperties only points to it. A description replaced
  // in the list stays with its owner, so a parent's own list is not affected.
  FOwn.push_back(std::move(Prop));
  auto same = std::find_if(FProperties.begin(), FProperties.end(),
                           [p](const TPropInfo* Q) { return SameText(Q->Name(), p->Name()); });
  if (same != FProperties.end())
    *same = p;
  else
    FProperties.push_back(p);
  return *this;
}

// --- TTablePropInfo -------------------------------------------------------------------

TTablePropInfo::TTablePropInfo(QString Name, TTypeKind Kind, const TEnumInfo* EnumType, TGetter Getter,
                               TSetter Setter, TStoredRule Stored)
    : TPropInfo(std::move(Name), Kind, EnumType),
      FGetter(std::move(Getter)),
      FSetter(std::move(Setter)),
      FStored(std::move(Stored)) {}

// Gives the object the accessors work on; a reference without a table-driven object raises
// EPropertyError instead of passing a null on to them.
IPublished& TTablePropInfo::Target(const TPublishedRef& Instance) const {
  if (!Instance.AsPublished())
    throw EPropertyError(Format(u"Property %s needs an object of its class", {Name()}));
  return *Instance.AsPublished();
}

bool TTablePropInfo::IsStored(const TPublishedRef& Instance) const {
  // Without a rule the property counts as stored, and the instance is not looked at in that case.
  return !FStored || FStored(Target(Instance));
}

QVariant TTablePropInfo::GetValue(const TPublishedRef& Instance) const {
  // The missing accessor is reported before the instance is checked, so a write-only property
  // gives this message even for an empty reference.
  if (!FGetter) throw EPropertyError(Format(u"Property %s is write-only", {Name()}));
  return FGetter(Target(Instance));
}

void TTablePropInfo::SetValue(const TPublishedRef& Instance, const QVariant& Value) const {
  if (!FSetter) throw EPropertyError(Format(u"Property %s is read-only", {Name()}));
  FSetter(Target(Instance), Value);
}

// --- QObject properties -----------------------------------------------------------------

namespace {

// What the registry holds for a type. An entry without ToBits is an enumeration, one with it is a
// set; MakeMetaProp tells them apart by that.
struct TRegisteredType {
  const TEnumInfo* Info = nullptr;
  TSetToBits ToBits = nullptr;  // sets only
  TBitsToSet FromBits = nullptr;
};

// A static inside a function is created on first use, so types can be registered during static
// initialisation, whatever the order of the source files.
std::mutex& RegistryMutex() {
  static std::mutex M;
  return M;
}

std::map<int, TRegisteredType>& RegisteredTypes() {
  static std::map<int, TRegisteredType> Types;
  return Types;
}

bool FindRegisteredType(QMetaType Type, TRegisteredType& Found) {
  std::lock_guard lock(RegistryMutex());
  auto it = RegisteredTypes().find(Type.id());
  if (it == RegisteredTypes().end()) return false;
  // Copied out under the lock, so the caller can use the entry after the lock is released. Found
  // stays unchanged when the type is not registered.
  Found = it->second;
  return true;
}

// Qt's own classes: at global scope and named Q...
bool IsQtLibraryClass(const QMetaObject* Mo) {
  const char* name = Mo->className();
  // A class in a namespace does not count even if its short name starts with Q. A global class
  // named Q... does count, and PublishedClassOf then lists no properties for it.
  return name[0] == 'Q' && std::strstr(name, "::") == nullptr;
}

// How a QObject property's value maps to the published form.
enum class TValueMode : uint8_t {
  // Chosen once by MakeMetaProp and then followed by both GetValue and SetValue, so a new mode
  // needs a case in each. None passes the value through unchanged.
  Int, UInt, Int64, UInt64, Bool, Double, Float, String, WideChar, Char, Integral, Flags,
  RegisteredSet, QObjectPointer, Variant, None
};

// An enumeration or flags value as an integer, read by the size of its type.
int64_t ReadIntegral(const QVariant& V) {
  // One and two bytes are read unsigned, so a byte 0xFF gives 255; four and eight bytes keep their
  // sign. Other sizes raise EPropertyError.
  const void* p = V.constData();
  switch (V.metaType().sizeOf()) {
    case 1: return *static_cast<const uint8_t*>(p);
    case 2: return *static_cast<const uint16_t*>(p);
    case 4: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case 8: { int64_t v; std::memcpy(&v, p, 8); return v; }
    default: throw EPropertyError(Format(u"Unsupported size of type %s", {QString::fromLatin1(V.metaType().name())}));
  }
}

// The counterpart of ReadIntegral: narrows Value to the size of Type and builds a variant of
// exactly that type from the bytes. Copying an integer of the matching width keeps this
// independent of byte order.
QVariant MakeIntegral(QMetaType Type, int64_t Value) {
  unsigned char buf[8] = {};
  switch (Type.sizeOf()) {
    case 1: { const auto v = static_cast<uint8_t>(Value); std::memcpy(buf, &v, 1); break; }
    case 2: { const auto v = static_cast<uint16_t>(Value); std::memcpy(buf, &v, 2); break; }
    case 4: { const auto v = static_cast<int32_t>(Value); std::memcpy(buf, &v, 4); break; }
    case 8: std::memcpy(buf, &Value, 8); break;
    default: throw EPropertyError(Format(u"Unsupported size of type %s", {QString::fromLatin1(Type.name())}));
  }
  return QVariant(Type, buf);
}

// A property backed by Qt's meta-object. It translates between the property's C++ type and the
// published form, in which enumerations are ordinals, sets are bit masks and objects are
// addresses.
class TMetaPropInfo : public TPropInfo {
public:
  // The base class is initialised first, while OwnEnum still holds the enumeration. Moving the
  // pointer into FOwnEnum afterwards does not move the object, so the address given to the base
  // stays valid as long as this description.
  TMetaPropInfo(const QMetaProperty& Prop, TTypeKind Kind, TValueMode Mode, const TEnumInfo* EnumType,
                std::unique_ptr<TEnumInfo> OwnEnum, TRegisteredType Registered)
      : TPropInfo(QString::fromLatin1(Prop.name()), Kind, OwnEnum ? OwnEnum.get() : EnumType),
        FProp(Prop),
        FMode(Mode),
        FOwnEnum(std::move(OwnEnum)),
        FRegistered(Registered) {}

  bool HasReader() const override { return FProp.isReadable(); }
  bool HasWriter() const override { return FProp.isWritable(); }

  bool IsStored(const TPublishedRef& Instance) const override {
    // The STORED attribute has the first word. Only when it says yes is an object that implements
    // IStoredProperties asked as well, so the hook can suppress a property but not bring one back.
    if (!FProp.isStored()) return false;
    const auto* hook = dynamic_cast<const IStoredProperties*>(Object(Instance));
    return !hook || hook->IsStoredProperty(Name());
  }

  QVariant GetValue(const TPublishedRef& Instance) const override {
    if (!FProp.isReadable()) throw EPropertyError(Format(u"Property %s is write-only", {Name()}));
    const QVariant v = FProp.read(Object(Instance));
    switch (FMode) {
      case TValueMode::Int: return v.toInt();
      // The published form is a signed 32-bit integer, so 4294967295 appears as -1. SetValue casts
      // back and restores the same bits.
      case TValueMode::UInt: return static_cast<int>(v.toUInt());
      case TValueMode::Int64: return QVariant::fromValue(v.toLongLong());
      case TValueMode::UInt64: return QVariant::fromValue(static_cast<qint64>(v.toULongLong()));
      case TValueMode::Bool: return v.toBool() ? 1 : 0;
      case TValueMode::Double:
      case TValueMode::Float: return v.toDouble();
      case TValueMode::String: return v.toString();
      case TValueMode::WideChar: return QVariant::fromValue(v.value<QChar>());
      // Goes through unsigned char so that a byte above 127 maps to the character of the same
      // number: 0xE9 becomes U+00E9.
      case TValueMode::Char: return QVariant::fromValue(QChar(static_cast<unsigned char>(v.value<char>())));
      case TValueMode::Integral: return static_cast<int>(ReadIntegral(v));
      case TValueMode::Flags:
        // The step through uint32_t prevents sign extension: with bit 31 set the mask is
        // 0x80000000 and not 0xFFFFFFFF80000000.
        return QVariant::fromValue(static_cast<quint64>(static_cast<uint32_t>(ReadIntegral(v))));
      case TValueMode::RegisteredSet: return QVariant::fromValue(static_cast<quint64>(FRegistered.ToBits(v)));
      case TValueMode::QObjectPointer:
        // The object travels as a plain number, 0 for none. Ownership does not change, and the
        // number is only good while the object lives.
        return QVariant::fromValue(reinterpret_cast<quintptr>(v.value<QObject*>()));
      case TValueMode::Variant:
      case TValueMode::None: return v;
    }
    return v;
  }

  // Reverses the mapping of GetValue, mode by mode, so a value read from a property can be written
  // back to it.
  void SetValue(const TPublishedRef& Instance, const QVariant& Value) const override {
    if (!FProp.isWritable()) throw EPropertyError(Format(u"Property %s is read-only", {Name()}));
    QObject* obj = Object(Instance);
    const QMetaType type = FProp.metaType();
    QVariant v;
    switch (FMode) {
      case TValueMode::Int: v = Value.toInt(); break;
      case TValueMode::UInt: v = static_cast<uint>(Value.toInt()); break;
      case TValueMode::Int64: v = QVariant::fromValue(Value.toLongLong()); break;
      case TValueMode::UInt64: v = QVariant::fromValue(static_cast<quint64>(Value.toLongLong())); break;
      case TValueMode::Bool: v = Value.toInt() != 0; break;
      case TValueMode::Double: v = Value.toDouble(); break;
      case TValueMode::Float: v = static_cast<float>(Value.toDouble()); break;
      case TValueMode::String: v = Value.toString(); break;
      case TValueMode::WideChar: v = QVariant::fromValue(Value.value<QChar>()); break;
      // Keeps the low eight bits of the character; U+00E9 is written as the byte 0xE9.
      case TValueMode::Char: v = QVariant::fromValue(static_cast<char>(Value.value<QChar>().unicode())); break;
      case TValueMode::Integral: v = MakeIntegral(type, Value.toInt()); break;
      case TValueMode::Flags: v = MakeIntegral(type, static_cast<int32_t>(Value.toULongLong())); break;
      case TValueMode::RegisteredSet: v = FRegistered.FromBits(Value.toULongLong()); break;
      case TValueMode::QObjectPointer: {
        auto* target = reinterpret_cast<QObject*>(Value.value<quintptr>());
        const QMetaObject* wanted = type.metaObject();
        // Null is accepted as "no object". Otherwise the address must belong to a living QObject,
        // because its meta-object is asked whether it is of the class the property wants.
        if (target && wanted && !target->metaObject()->inherits(wanted))
          throw EPropertyError(Format(u"Invalid object for property %s", {Name()}));
        // The variant gets the property's own pointer type, not QObject*, and copies the pointer
        // found at the given address.
        v = QVariant(type, &target);
        break;
      }
      case TValueMode::Variant:
      case TValueMode::None: v = Value; break;
    }
    // Qt converts the value to the property's type where it can, such as int to short, and returns
    // false when that fails.
    if (!FProp.write(obj, v))
      throw EPropertyError(Format(u"Property %s cannot take this value", {Name()}));
  }

private:
  QObject* Object(const TPublishedRef& Instance) const {
    if (!Instance.AsQObject())
      throw EPropertyError(Format(u"Property %s needs an object of its class", {Name()}));
    return Instance.AsQObject();
  }

  QMetaProperty FProp;
  TValueMode FMode;
  std::unique_ptr<TEnumInfo> FOwnEnum;
  TRegisteredType FRegistered;
};

// The enumerator of an enumeration type that the property itself does not resolve: a Q_ENUM
// of the type's scope.
QMetaEnum ScopeEnumerator(QMetaType Type) {
  const QMetaObject* scope = Type.metaObject();
  // There is a scope only when the enumeration was declared to the meta-object system; otherwise
  // the result is an invalid enumerator, which the caller tests with isValid().
  if (!scope) return QMetaEnum();
  // Enumerators are looked up by unqualified name, while the type name may carry its scope:
  // "Panel::Mode" is searched as "Mode".
  const QString name = ShortClassName(Type.name());
  const int index = scope->indexOfEnumerator(name.toLatin1().constData());
  return index < 0 ? QMetaEnum() : scope->enumerator(index);
}

// Picks the kind and value mode for a property. The order matters: first enumerations that Qt
// resolves itself, then built-in types, QObject pointers, registered types and finally enumerators
// found through the type's scope. A registered entry therefore wins over the scope, but not over
// what the property resolves itself.
std::unique_ptr<TPropInfo> MakeMetaProp(const QMetaProperty& Prop) {
  const QMetaType type = Prop.metaType();
  TRegisteredType registered;
  // Captures by reference, so a call made after FindRegisteredType passes on the entry found
  // there; earlier calls pass an empty one.
  auto make = [&](TTypeKind Kind, TValueMode Mode, const TEnumInfo* Info = nullptr,
                  std::unique_ptr<TEnumInfo> Own = nullptr) {
    return std::make_unique<TMetaPropInfo>(Prop, Kind, Mode, Info, std::move(Own), registered);
  };
  if (Prop.isEnumType()) {
    auto info = std::make_unique<TEnumInfo>(TEnumInfo::FromMetaEnum(Prop.enumerator()));
    // The element names are owned by the property description itself, since they were built just
    // for it.
    if (Prop.isFlagType()) return make(TTypeKind::tkSet, TValueMode::Flags, nullptr, std::move(info));
    return make(TTypeKind::tkEnumeration, TValueMode::Integral, nullptr, std::move(info));
  }
  switch (type.id()) {
    case QMetaType::Bool: return make(TTypeKind::tkEnumeration, TValueMode::Bool, &TEnumInfo::Boolean());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort: return make(TTypeKind::tkInteger, TValueMode::Int);
    case QMetaType::UInt: return make(TTypeKind::tkInteger, TValueMode::UInt);
    case QMetaType::Long:
    case QMetaType::LongLong: return make(TTypeKind::tkInt64, TValueMode::Int64);
    case QMetaType::ULong:
    case QMetaType::ULongLong: return make(TTypeKind::tkInt64, TValueMode::UInt64);
    case QMetaType::Double: return make(TTypeKind::tkFloat, TValueMode::Double);
    case QMetaType::Float: return make(TTypeKind::tkFloat, TValueMode::Float);
    case QMetaType::QString: return make(TTypeKind::tkUString, TValueMode::String);
    case QMetaType::QChar: return make(TTypeKind::tkWChar, TValueMode::WideChar);
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return make(TTypeKind::tkChar, TValueMode::Char);
    case QMetaType::QVariant: return make(TTypeKind::tkVariant, TValueMode::Variant);
    case QMetaType::QStringList:
    case QMetaType::QByteArray: return make(TTypeKind::tkDynArray, TValueMode::None);
    default: break;
  }
  if (type.flags() & QMetaType::PointerToQObject) return make(TTypeKind::tkClass, TValueMode::QObjectPointer);
  if (FindRegisteredType(type, registered)) {
    if (registered.ToBits) return make(TTypeKind::tkSet, TValueMode::RegisteredSet, registered.Info);
    return make(TTypeKind::tkEnumeration, TValueMode::Integral, registered.Info);
  }
  if (type.flags() & QMetaType::IsEnumeration) {
    const QMetaEnum scoped = ScopeEnumerator(type);
    if (scoped.isValid()) {
      auto info = std::make_unique<TEnumInfo>(TEnumInfo::FromMetaEnum(scoped));
      if (scoped.isFlag()) return make(TTypeKind::tkSet, TValueMode::Flags, nullptr, std::move(info));
      return make(TTypeKind::tkEnumeration, TValueMode::Integral, nullptr, std::move(info));
    }
    // An enumeration without known member names: its value is still passed through, but it is not
    // offered as an enumeration.
    return make(TTypeKind::tkUnknown, TValueMode::None);
  }
  return make(TTypeKind::tkRecord, TValueMode::None);
}

// Recursive because PublishedClassOf calls itself for the parent class while holding the lock; a
// plain mutex would deadlock there. The registry mutex is taken inside this one, so code holding
// the registry mutex must not ask for a class description.
std::recursive_mutex& ClassesMutex() {
  static std::recursive_mutex M;
  return M;
}

}  // namespace

// Stores only the pointer, so Info must outlive its use by property descriptions. Registering a
// type again replaces its entry, but classes already described keep what they were built with.
void RegisterEnumType(QMetaType Type, const TEnumInfo* Info) {
  KYX_ASSERT(Info != nullptr, "Member names of the enumeration");
  std::lock_guard lock(RegistryMutex());
  RegisteredTypes()[Type.id()] = TRegisteredType{Info, nullptr, nullptr};
}

void RegisterSetType(QMetaType Type, const TEnumInfo* Element, TSetToBits ToBits, TBitsToSet FromBits) {
  // Both conversions are required: GetValue calls one and SetValue the other without checking, and
  // a missing ToBits would turn the entry into an enumeration.
  KYX_ASSERT(Element != nullptr && ToBits && FromBits, "Member names and conversions of the set");
  std::lock_guard lock(RegistryMutex());
  RegisteredTypes()[Type.id()] = TRegisteredType{Element, ToBits, FromBits};
}

// Removes the custom Qt meta-types whose descriptions lie in the module containing the address,
// and returns how many. The module must still be loaded, because ownership is found by address.
// Null, an address in no module and an address in the main program all give 0.
int UnregisterModuleMetaTypes(const void* AddressInModule) {
  Dl_info Module{};
  if (AddressInModule == nullptr || dladdr(AddressInModule, &Module) == 0 || Module.dli_fbase == nullptr) return 0;
  // The main program is listed first; its types stay. Its load bias is 0 when it is not position
  // independent, so the address is looked up in its loaded segments, not compared with a base.
  struct TMainLookup {
    uintptr_t Address;
    bool InMain = false;
  } Lookup{reinterpret_cast<uintptr_t>(AddressInModule)};
  dl_iterate_phdr(
      [](dl_phdr_info* Info, size_t, void* Data) {
        auto* lookup = static_cast<TMainLookup*>(Data);
        for (int i = 0; i < Info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = Info->dlpi_phdr[i];
          const uintptr_t start = Info->dlpi_addr + segment.p_vaddr;
          // Subtracting start instead of adding the size avoids overflow. A segment at 0x1000 with
          // size 0x200 covers 0x1000 to 0x11FF.
          if (segment.p_type == PT_LOAD && lookup->Address >= start && lookup->Address - start < segment.p_memsz)
            lookup->InMain = true;
        }
        // A nonzero result ends the iteration, so only the first object, the main program, is
        // examined.
        return 1;
      },
      &Lookup);
  if (Lookup.InMain) return 0;
  // Custom types are numbered from QMetaType::User on; unregistered ones leave gaps.
  constexpr int MaxGap = 1024;
  int Count = 0;
  // Gap counts consecutive unregistered ids and restarts at each registered one, so the scan
  // crosses gaps of up to 1023 ids and stops at 1024 in a row.
  for (int Id = QMetaType::User, Gap = 0; Gap < MaxGap; ++Id) {
    if (!QMetaType::isRegistered(Id)) {
      ++Gap;
      continue;
    }
    Gap = 0;
    QMetaType Type(Id);
    Dl_info Owner{};
    // The interface record of a type lies in the module that instantiated it, so an equal load
    // base means the type belongs to the module in question.
    if (dladdr(static_cast<const void*>(Type.iface()), &Owner) != 0 && Owner.dli_fbase == Module.dli_fbase) {
      QMetaType::unregisterMetaType(Type);
      ++Count;
    }
  }
  return Count;
}

// Builds the description once per meta-object and returns the same one afterwards. The map owns it
// through a pointer and erases nothing, so the reference stays valid as later classes are added.
const TPublishedClass& PublishedClassOf(const QMetaObject* MetaObject) {
  KYX_ASSERT(MetaObject != nullptr, "A meta-object");
  std::lock_guard lock(ClassesMutex());
  static std::map<const QMetaObject*, std::unique_ptr<TPublishedClass>> Classes;
  auto it = Classes.find(MetaObject);
  if (it != Classes.end()) return *it->second;

  const QMetaObject* super = MetaObject->superClass();
  const TPublishedClass* parent = nullptr;
  // The chain ends below Qt's own classes, so their properties, such as objectName, are not
  // inherited into the published list.
  if (super && !IsQtLibraryClass(super)) parent = &PublishedClassOf(super);
  QString unit;
  const int unitInfo = MetaObject->indexOfClassInfo("Unit");
  // The lookup also finds a "Unit" entry of a base class. Only an index from the class's own range
  // counts: with an offset of 1, an inherited entry at 0 is ignored, as is -1 for none.
  if (unitInfo >= MetaObject->classInfoOffset())
    unit = QString::fromUtf8(MetaObject->classInfo(unitInfo).value());
  auto cls = std::make_unique<TPublishedClass>(ShortClassName(MetaObject->className()), unit, parent);
  // Starts at the class's own first property; the inherited ones came with the parent's list, and
  // a redeclared one replaces its predecessor in Add.
  if (!IsQtLibraryClass(MetaObject))
    for (int i = MetaObject->propertyOffset(); i < MetaObject->propertyCount(); ++i)
      cls->Add(MakeMetaProp(MetaObject->property(i)));
  // Entered only when complete, so an exception while building leaves no half-filled class in the
  // cache.
  return *Classes.emplace(MetaObject, std::move(cls)).first->second;
}

}  // namespace kyx
