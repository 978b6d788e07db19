// Run-time type information of published properties: the list of an object's published
// properties with their kinds, and access to their values, for the persistence of settings
// objects and the state of code items.
//
// Two kinds of objects publish properties:
// - QObjects: their Q_PROPERTY declarations, read from the meta-object. Properties declared by
//   Qt's own classes (QObject's objectName, QWidget's geometry, ...) are not published; the
//   properties of the application's classes are, the base class's first, each class's in
//   declaration order. Kinds: bool is an enumeration (False, True); int and uint integer;
//   qint64 and quint64 64-bit integer; double and float float; QString string; QChar wide
//   char; char char; a Q_ENUM enumeration (or one registered with RegisterEnumType) an
//   enumeration; a Q_FLAG flags type a set whose members are the single-bit keys (the member
//   with the value 1 << n has the ordinal n); a TSet registered with RegisterSetType a set; a
//   pointer to a QObject a class; QVariant a variant; every other type a record (which the
//   persistence leaves out). A class that decides per object whether a property is stored
//   implements IStoredProperties beside QObject.
// - Objects that are not QObjects implement IPublished and describe their class with a
//   TPublishedClass: a static table of TPropInfo objects (TTablePropInfo, or PublishedProperty
//   for getter and setter methods).
//
// Property values travel as QVariant: integer int, char and wide char QChar, enumeration int
// (the ordinal), float double, the string kinds QString, set quint64 (bit n for the member of
// ordinal n), 64-bit integer qint64, class quintptr (the object's address).
#pragma once

#include "Platform/Rtl/Sets.h"
#include "Platform/Rtl/SysUtils.h"

#include <QList>
#include <QMetaEnum>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class QMetaObject;
class QObject;

namespace kyx {

// The kinds of property types, in the platform's order.
enum class TTypeKind : uint8_t {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64,
  tkDynArray, tkUString, tkClassRef, tkPointer, tkProcedure, tkMRecord
};
using TTypeKinds = TSet<TTypeKind, 32>;

// A property that cannot be read or written as asked (no reader, no writer, a value of the
// wrong type).
KYX_EXCEPTION_CLASS(EPropertyError, Exception)

// The identifier of a kind ("tkInteger").
QString TypeKindName(TTypeKind Kind);

// The members of an enumeration type, in ordinal order. Ordinals need not be contiguous.
class TEnumInfo {
public:
  TEnumInfo() = default;
  // Names[i] has the ordinal i.
  TEnumInfo(QString TypeName, const QStringList& Names);
  // Names[i] has the ordinal Ordinals[i]; both lists have the same length.
  TEnumInfo(QString TypeName, const QList<int>& Ordinals, const QStringList& Names);
  // A Q_ENUM enumeration: the keys with their values as ordinals. A Q_FLAG flags type: the
  // keys of a single bit, the bit's number as ordinal.
  static TEnumInfo FromMetaEnum(const QMetaEnum& Enum);
  // The Boolean type: False (0) and True (1).
  static const TEnumInfo& Boolean();

  const QString& TypeName() const { return FTypeName; }
  int Count() const { return static_cast<int>(FMembers.size()); }
  // The Index-th member in ordinal order.
  int MemberOrdinal(int Index) const { return FMembers[Index].Ordinal; }
  const QString& MemberName(int Index) const { return FMembers[Index].Name; }
  // The name of the member of that ordinal; empty when there is none.
  QString NameOf(int Ordinal) const;
  // The ordinal of the member of that name, compared without regard to case.
  bool FindOrdinal(QStringView Name, int& Ordinal) const;

private:
  struct TMember {
    int Ordinal;
    QString Name;
  };
  QString FTypeName;
  std::vector<TMember> FMembers;
};

class TPublishedClass;

// An object that is not a QObject and publishes properties through a table of its class.
class IPublished {
public:
  virtual const TPublishedClass& PublishedClass() const = 0;

protected:
  ~IPublished() = default;
};

// A QObject class that decides per object whether a property declared STORED true is to be
// stored (Qt's STORED takes only a constant).
class IStoredProperties {
public:
  virtual bool IsStoredProperty(QStringView PropName) const = 0;

protected:
  ~IStoredProperties() = default;
};

// A reference to an object with published properties; never owns it.
class TPublishedRef {
public:
  TPublishedRef() = default;
  TPublishedRef(std::nullptr_t) {}
  TPublishedRef(QObject* Obj) : FQObject(Obj) {}
  TPublishedRef(IPublished* Obj) : FTable(Obj) {}
  // A QObject that also implements IPublished is taken as a QObject.
  template <typename T>
    requires(std::is_base_of_v<QObject, T> && std::is_base_of_v<IPublished, T>)
  TPublishedRef(T* Obj) : FQObject(Obj) {}

  bool IsNull() const { return !FQObject && !FTable; }
  QObject* AsQObject() const { return FQObject; }
  IPublished* AsPublished() const { return FTable; }
  // The class of the object; nullptr for a null reference.
  const TPublishedClass* Class() const;
  // The class name without namespace ("TFoo"); empty for a null reference.
  QString ClassName() const;
  bool operator==(const TPublishedRef& O) const { return FQObject == O.FQObject && FTable == O.FTable; }

private:
  QObject* FQObject = nullptr;
  IPublished* FTable = nullptr;
};

// One published property of a class.
class TPropInfo {
public:
  TPropInfo(QString Name, TTypeKind Kind, const TEnumInfo* EnumType = nullptr);
  TPropInfo(const TPropInfo&) = delete;
  TPropInfo& operator=(const TPropInfo&) = delete;
  virtual ~TPropInfo();

  const QString& Name() const { return FName; }
  TTypeKind Kind() const { return FKind; }
  // The members of an enumeration, or of a set's element type; nullptr for other kinds.
  const TEnumInfo* EnumType() const { return FEnumType; }

  virtual bool HasReader() const = 0;
  virtual bool HasWriter() const = 0;
  // Whether the property is to be stored for Instance.
  virtual bool IsStored(const TPublishedRef& Instance) const = 0;
  // The value in the form the header describes. Raises when there is no reader.
  virtual QVariant GetValue(const TPublishedRef& Instance) const = 0;
  // Sets the value; Value is in the form the header describes. Raises when there is no writer
  // or the value does not suit the property.
  virtual void SetValue(const TPublishedRef& Instance, const QVariant& Value) const = 0;

private:
  QString FName;
  TTypeKind FKind;
  const TEnumInfo* FEnumType;
};

// The published properties of a class (and its ancestors).
class TPublishedClass {
public:
  // Parent, when given, must outlive this class.
  TPublishedClass(QString ClassName, QString UnitName, const TPublishedClass* Parent = nullptr);
  TPublishedClass(const TPublishedClass&) = delete;
  TPublishedClass& operator=(const TPublishedClass&) = delete;
  ~TPublishedClass();

  // Adds a property declared by this class. A property of an ancestor with the same name
  // (compared without regard to case) is replaced in its place.
  TPublishedClass& Add(std::unique_ptr<TPropInfo> Prop);

  const QString& ClassName() const { return FClassName; }
  const QString& UnitName() const { return FUnitName; }
  const TPublishedClass* Parent() const { return FParent; }
  // The properties of the ancestors first, each class's in declaration order.
  const std::vector<const TPropInfo*>& Properties() const { return FProperties; }

private:
  QString FClassName;
  QString FUnitName;
  const TPublishedClass* FParent;
  std::vector<std::unique_ptr<TPropInfo>> FOwn;
  std::vector<const TPropInfo*> FProperties;
};

// The published properties of a QObject class, built once per meta-object. The unit name is
// the class info "Unit" (Q_CLASSINFO("Unit", "...")) when the class gives one.
const TPublishedClass& PublishedClassOf(const QMetaObject* MetaObject);

// Makes a property type that Qt's meta-object does not describe known to the QObject side:
// an enumeration without Q_ENUM, or a TSet. Info must live as long as the process. Register
// at start-up, before the first class using the type is listed.
void RegisterEnumType(QMetaType Type, const TEnumInfo* Info);
template <typename E>
void RegisterEnumType(const TEnumInfo* Info) {
  static_assert(std::is_enum_v<E>);
  RegisterEnumType(QMetaType::fromType<E>(), Info);
}
using TSetToBits = uint64_t (*)(const QVariant& Value);
using TBitsToSet = QVariant (*)(uint64_t Bits);
void RegisterSetType(QMetaType Type, const TEnumInfo* Element, TSetToBits ToBits, TBitsToSet FromBits);

// Unregisters from Qt the custom meta-types whose type information lives in the shared library
// that holds AddressInModule. Qt keeps them process-wide; once that library is unmapped, the
// next registration of the same name (the library loaded again) would read unmapped memory.
// Nothing when AddressInModule lies in the main program. Answers how many were unregistered.
int UnregisterModuleMetaTypes(const void* AddressInModule);
template <typename E, int N>
void RegisterSetType(const TEnumInfo* Element) {
  RegisterSetType(
      QMetaType::fromType<TSet<E, N>>(), Element,
      [](const QVariant& V) -> uint64_t { return V.value<TSet<E, N>>().ToBits(); },
      [](uint64_t Bits) -> QVariant { return QVariant::fromValue(TSet<E, N>::FromBits(Bits)); });
}

// A property of a table: getter, setter and stored rule as functions of the object.
class TTablePropInfo : public TPropInfo {
public:
  using TGetter = std::function<QVariant(IPublished& Obj)>;
  using TSetter = std::function<void(IPublished& Obj, const QVariant& Value)>;
  using TStoredRule = std::function<bool(IPublished& Obj)>;

  // An empty Getter or Setter means no reader or no writer; an empty Stored means always.
  TTablePropInfo(QString Name, TTypeKind Kind, const TEnumInfo* EnumType, TGetter Getter,
                 TSetter Setter, TStoredRule Stored = {});

  bool HasReader() const override { return bool(FGetter); }
  bool HasWriter() const override { return bool(FSetter); }
  bool IsStored(const TPublishedRef& Instance) const override;
  QVariant GetValue(const TPublishedRef& Instance) const override;
  void SetValue(const TPublishedRef& Instance, const QVariant& Value) const override;

private:
  IPublished& Target(const TPublishedRef& Instance) const;
  TGetter FGetter;
  TSetter FSetter;
  TStoredRule FStored;
};

// How a C++ type maps to a property kind and its QVariant form (see the header comment).
template <typename V, typename = void>
struct TPublishedValue;
template <>
struct TPublishedValue<int> {
  static constexpr TTypeKind Kind = TTypeKind::tkInteger;
  static QVariant To(int V) { return V; }
  static int From(const QVariant& V) { return V.toInt(); }
};
template <>
struct TPublishedValue<bool> {
  static constexpr TTypeKind Kind = TTypeKind::tkEnumeration;
  static QVariant To(bool V) { return int(V); }
  static bool From(const QVariant& V) { return V.toInt() != 0; }
};
template <>
struct TPublishedValue<double> {
  static constexpr TTypeKind Kind = TTypeKind::tkFloat;
  static QVariant To(double V) { return V; }
  static double From(const QVariant& V) { return V.toDouble(); }
};
template <>
struct TPublishedValue<QString> {
  static constexpr TTypeKind Kind = TTypeKind::tkUString;
  static QVariant To(const QString& V) { return V; }
  static QString From(const QVariant& V) { return V.toString(); }
};
template <>
struct TPublishedValue<QChar> {
  static constexpr TTypeKind Kind = TTypeKind::tkWChar;
  static QVariant To(QChar V) { return QVariant::fromValue(V); }
  static QChar From(const QVariant& V) { return V.value<QChar>(); }
};
template <typename I>
struct TPublishedValue<I, std::enable_if_t<std::is_integral_v<I> && std::is_signed_v<I> && sizeof(I) == 8>> {
  static constexpr TTypeKind Kind = TTypeKind::tkInt64;
  static QVariant To(I V) { return QVariant::fromValue(qint64(V)); }
  static I From(const QVariant& V) { return static_cast<I>(V.toLongLong()); }
};
template <typename E>
struct TPublishedValue<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr TTypeKind Kind = TTypeKind::tkEnumeration;
  static QVariant To(E V) { return int(V); }
  static E From(const QVariant& V) { return static_cast<E>(V.toInt()); }
};
template <typename E, int N>
struct TPublishedValue<TSet<E, N>> {
  static constexpr TTypeKind Kind = TTypeKind::tkSet;
  static QVariant To(const TSet<E, N>& V) { return QVariant::fromValue(quint64(V.ToBits())); }
  static TSet<E, N> From(const QVariant& V) { return TSet<E, N>::FromBits(V.toULongLong()); }
};

// A table property over a getter and a setter method of T (Setter may be nullptr: no
// writer), with an optional stored rule method. EnumType names the members of an enumeration
// or set type; booleans take TEnumInfo::Boolean() by themselves.
template <typename T, typename G, typename S>
std::unique_ptr<TPropInfo> PublishedProperty(const QString& Name, G (T::*Getter)() const,
                                             void (T::*Setter)(S), const TEnumInfo* EnumType = nullptr,
                                             bool (T::*Stored)() const = nullptr) {
  using V = std::remove_cvref_t<G>;
  static_assert(std::is_same_v<V, std::remove_cvref_t<S>>, "getter and setter of one type");
  static_assert(std::is_base_of_v<IPublished, T>, "T publishes through IPublished");
  if constexpr (std::is_same_v<V, bool>)
    if (!EnumType) EnumType = &TEnumInfo::Boolean();
  TTablePropInfo::TSetter setter;
  if (Setter)
    setter = [Setter](IPublished& Obj, const QVariant& Value) {
      (static_cast<T&>(Obj).*Setter)(TPublishedValue<V>::From(Value));
    };
  TTablePropInfo::TStoredRule stored;
  if (Stored) stored = [Stored](IPublished& Obj) { return (static_cast<T&>(Obj).*Stored)(); };
  return std::make_unique<TTablePropInfo>(
      Name, TPublishedValue<V>::Kind, EnumType,
      [Getter](IPublished& Obj) { return TPublishedValue<V>::To((static_cast<T&>(Obj).*Getter)()); },
      std::move(setter), std::move(stored));
}
// A read-only table property.
template <typename T, typename G>
std::unique_ptr<TPropInfo> PublishedProperty(const QString& Name, G (T::*Getter)() const,
                                             const TEnumInfo* EnumType = nullptr) {
  return PublishedProperty<T, G, G>(Name, Getter, static_cast<void (T::*)(G)>(nullptr), EnumType);
}

}  // namespace kyx
