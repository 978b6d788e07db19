// The vocabulary of the code model: kinds of code items, class kinds, visibilities,
// directives, method kinds, bindings, calling conventions, field kinds, their named sets and
// keyword texts, and the product's registry roots.
//
// Every enumeration is one byte and keeps its ordinals: the code model, the entity editors
// and the settings refer to members by ordinal and by name. Sets are bit sets with bit n for
// the member of ordinal n.
//
// The keyword helpers of the original type helpers are free functions here:
//   VisibilityAsString(v)                       (the visibility helper's GetAsString)
//   HintDirectiveToString(d)                    (the hint directive helper's ToString)
//   HintDirectivesToString(set, info, sep)      (the hint directives helper's ToString)
#pragma once

#include "Platform/Rtl/Sets.h"

#include <QString>
#include <QStringView>
#include <cstdint>

namespace kyx {

// --- code item kinds ------------------------------------------------------------------

enum TCodeItemKind : uint8_t {
  ckNone,             // no item
  ckError,            // container of parse errors, warnings and hints
  ckCustom,           // item of another subsystem
  ckModule,           // the module (unit, program, package), root of the tree
  ckModuleSection,    // interface, implementation, initialization, finalization, include file
  ckUses,             // uses clause
  ckDelegate,         // procedural type
  ckFunctionPointer,  // function pointer type
  ckMethodReference,  // method reference type
  ckKvTag,            // tag comment kept in the tree
  ckVar,              // variable
  ckNameSpace,        // namespace
  ckEnum,             // enumeration type
  ckEnumValue,        // member of an enumeration type
  ckUnhandledType,    // type declaration kept as text
  ckCodeSection,      // declaration section (var, const, type and the like)
  ckVisibility,       // visibility section of a class-kind type
  ckProcedure,        // global routine
  ckClass,
  ckInterface,
  ckRecord,
  ckObject,           // old-style object
  ckDispInterface,
  ckHelper,           // class helper
  ckRecordHelper,
  ckField,
  ckMethod,
  ckProperty,
  ckEvent,
  ckResClause,        // method resolution clause
  ckVariantSection,   // variant part of a record
  ckMethodImpl,       // method implementation
};

inline constexpr TCodeItemKind ckStruct = ckRecord;
inline constexpr TCodeItemKind ckKvNestedType = ckUnhandledType;
inline constexpr TCodeItemKind FirstMemberKind = ckField;
inline constexpr TCodeItemKind LastMemberKind = ckResClause;
inline constexpr TCodeItemKind FirstClassKind = ckClass;
inline constexpr TCodeItemKind LastClassKind = ckRecordHelper;
inline constexpr TCodeItemKind FirstKvClassKind = ckClass;
inline constexpr TCodeItemKind LastKvClassKind = ckRecord;

using TCodeItems = TSet<TCodeItemKind, 32>;

inline constexpr TCodeItems AllCodeItems = TCodeItems::Range(ckNone, ckMethodImpl);
inline constexpr TCodeItems MemberKinds = TCodeItems::Range(FirstMemberKind, LastMemberKind);
inline constexpr TCodeItems ClassKinds = TCodeItems::Range(FirstClassKind, LastClassKind);
inline constexpr TCodeItems KvClassKinds = TCodeItems::Range(FirstKvClassKind, LastKvClassKind);
inline constexpr TCodeItems PascalSpecificClassKinds{ckObject, ckDispInterface, ckHelper, ckRecordHelper};
inline constexpr TCodeItems InterfaceKinds{ckInterface, ckDispInterface};
inline constexpr TCodeItems DelegateKinds{ckDelegate, ckFunctionPointer, ckMethodReference};
inline constexpr TCodeItems AllTypeKinds = DelegateKinds + TCodeItems{ckEnum, ckUnhandledType} + ClassKinds;
inline constexpr TCodeItems AllCSTypeKinds =
    DelegateKinds + TCodeItems{ckEnum, ckUnhandledType, ckClass, ckInterface, ckRecord};
inline constexpr TCodeItems ContainerKinds = TCodeItems{ckModule, ckNameSpace, ckEnum} + ClassKinds;
inline constexpr TCodeItems NonContainerTypes = DelegateKinds + ckUnhandledType;
inline constexpr TCodeItems SupportedKvEntities =
    TCodeItems{ckDelegate, ckUnhandledType, ckClass, ckInterface, ckRecord} + MemberKinds;

// --- class kinds ----------------------------------------------------------------------

// The kind of a type declaration that has members.
enum TClassKind : uint8_t {
  clUndefined,
  clClass,
  clInterface,
  clRecord,
  clObject,
  clDispInterface,
  clHelper,
  clRecordHelper,
  clModule,
};

inline constexpr TClassKind clStruct = clRecord;
inline constexpr TClassKind FirstKvClassifierKind = clClass;
inline constexpr TClassKind LastKvClassifierKind = clRecord;

using TClassKinds = TSet<TClassKind, 16>;

inline constexpr TClassKinds AllClassifierKinds = TClassKinds::Range(clClass, clRecordHelper);
inline constexpr TClassKinds AllKvClassifierKinds = TClassKinds::Range(FirstKvClassifierKind, LastKvClassifierKind);
inline constexpr TClassKinds HelperClassKinds{clHelper, clRecordHelper};

// --- visibilities ---------------------------------------------------------------------

enum TVisibility : uint8_t {
  scDefault,
  scStrictPrivate,
  scPrivate,
  scStrictProtected,
  scProtected,
  scPublic,
  scPublished,
  scAutomated,
};

using TVisibilities = TSet<TVisibility, 8>;

inline constexpr TVisibilities AllVisibilities = TVisibilities::Range(scDefault, scAutomated);
inline constexpr TVisibilities PrivateVisibilities{scStrictPrivate, scPrivate};
inline constexpr TVisibilities ProtectedVisibilities{scStrictProtected, scProtected};
inline constexpr TVisibilities PublicVisibilities{scDefault, scPublic, scPublished, scAutomated};
inline constexpr TVisibilities FamilyVisibilities = AllVisibilities - PrivateVisibilities;

// --- hint directives ------------------------------------------------------------------

enum THintDirective : uint8_t { hdDeprecated, hdPlatform, hdLibrary, hdExperimental, hdAlign };

using THintDirectives = TSet<THintDirective, 8>;

inline constexpr THintDirectives AllHintDirectives = THintDirectives::Range(hdDeprecated, hdAlign);

// --- methods, bindings, calling conventions ---------------------------------------

enum TMethodKind : uint8_t { mkConstructor, mkDestructor, mkProcedure, mkFunction, mkOperator, mkMethod };

using TMethodKinds = TSet<TMethodKind, 8>;

inline constexpr TMethodKinds AllMethodKinds = TMethodKinds::Range(mkConstructor, mkMethod);
// The kinds that have a result type.
inline constexpr TMethodKinds ReturnTypeMethodKinds{mkFunction, mkOperator, mkMethod};

enum TBindingKind : uint8_t { bkStatic, bkVirtual, bkAbstract, bkOverride, bkDynamic, bkMessage };

using TBindingKinds = TSet<TBindingKind, 8>;

inline constexpr TBindingKinds AllBindings = TBindingKinds::Range(bkStatic, bkMessage);

enum TCallConvention : uint8_t {
  ccDefault,
  ccRegister,
  ccPascal,
  ccCDecl,
  ccStdCall,
  ccExport,
  ccSafeCall,
  ccFar,
  ccVarArgs,
};

// --- fields ---------------------------------------------------------------------------

enum TFieldKind : uint8_t { fkInstance, fkStatic, fkConst, fkResourceString, fkStaticThread };

using TFieldKinds = TSet<TFieldKind, 8>;

inline constexpr TFieldKinds AllFieldKinds = TFieldKinds::Range(fkInstance, fkStaticThread);
inline constexpr TFieldKinds AllClassFieldKinds{fkInstance, fkStatic, fkConst, fkStaticThread};
inline constexpr TFieldKinds InstanceFieldKinds{fkInstance};

// --- directives -----------------------------------------------------------------------

enum TClassDirective : uint8_t {
  cldAbstract,
  cldPureAbstract,
  cldSealed,
  cldReintroduce,
  cldUnsafe,
  cldPacked,
  cldStatic,
  cldPartial,
  cldForward,
};

using TClassDirectives = TSet<TClassDirective, 16>;

inline constexpr TClassDirectives AllClassDirectives = TClassDirectives::Range(cldAbstract, cldForward);

enum TDelegateDirective : uint8_t { doReintroduce, doUnsafe };

using TDelegateDirectives = TSet<TDelegateDirective, 8>;

enum TMethodDirective : uint8_t {
  pdForward,
  pdExternal,
  pdOverload,
  pdUnsafe,
  pdInline,
  pdDelayed,
  pdVirtual,
  pdDynamic,
  pdAbstract,
  pdMessage,
  pdOverride,
  pdStatic,
  pdReintroduce,
  pdSealed,
  pdPartial,
  pdClassMethod,
  pdAsync,
  pdLocked,
  pdEmpty,
};

using TMethodDirectives = TSet<TMethodDirective, 32>;

inline constexpr TMethodDirectives AllMethodDirectives = TMethodDirectives::Range(pdForward, pdEmpty);

enum TFieldDirective : uint8_t { foReintroduce, foReadOnly, foVolatile, foUnsafe };

using TFieldDirectives = TSet<TFieldDirective, 8>;

enum TPropertyDirective : uint8_t {
  prArray,
  prDefaultArray,
  prIndex,
  prStored,
  prReadOnly,
  prWriteOnly,
  prStatic,
  prVirtual,
  prOverride,
  prAbstract,
  prExternal,
  prReintroduce,
  prSealed,
  prUnsafe,
  prAutoImplemented,
  prNotify,
};

using TPropertyDirectives = TSet<TPropertyDirective, 16>;

inline constexpr TPropertyDirectives AllPropertyDirectives = TPropertyDirectives::Range(prArray, prNotify);

// --- further enumerations -------------------------------------------------------------

enum TCSMethodBinding : uint8_t {
  csmbUndefined,
  csmbNonVirtual,
  csmbVirtual,
  csmbOverride,
  csmbStatic,
  csmbAbstract,
  csmbOverrideAbstract,
  csmbOverrideSealed,
};

// The default clause of a property.
enum TDefaultSpecifier : uint8_t { dsUnspecified, dsDefault, dsNoDefault };

// How a property is read or written.
enum TRWAccessEx : uint8_t { rwNone, rwField, rwMethod, rwCustom };

// The subrange rwNone .. rwMethod of TRWAccessEx: a TRWAccess never holds rwCustom.
using TRWAccess = TRWAccessEx;
inline constexpr TRWAccess LowRWAccess = rwNone;
inline constexpr TRWAccess HighRWAccess = rwMethod;

// The root interface that new interfaces descend from (a code-generation preference).
enum TInterfaceRoot : uint8_t { irIInterface, irIUnknown, irUnspecified };

inline constexpr QStringView InterfaceRootNames[] = {u"IInterface", u"IUnknown", u""};

// --- keyword texts --------------------------------------------------------------------

QString VisibilityStr(TVisibility Visibility);
inline QString VisibilityAsString(TVisibility Visibility) { return VisibilityStr(Visibility); }
QString MethodKindStr(TMethodKind MethodKind);
// bkAbstract gives "virtual", as bkVirtual does.
QString BindingKindStr(TBindingKind BindingKind);
QString CallConventionStr(TCallConvention CallConv);
QString HintDirectiveToString(THintDirective Directive);

// The member whose BindingKindStr equals S without regard to case, the first in ordinal
// order: "virtual" gives bkVirtual, and bkAbstract never comes out. Without a match the
// result is False and BindingKind is left as it was.
bool StrToBindingKind(QStringView S, TBindingKind& BindingKind);

// The keywords of the members present, in ordinal order, joined with Separator; the keyword
// "deprecated" is followed by a blank and DeprecatedInfo when DeprecatedInfo is not empty.
// An empty set gives the empty text. Separator must not be empty (assertion).
QString HintDirectivesToString(THintDirectives Directives, const QString& DeprecatedInfo, const QString& Separator);

// Completes the strict and non-strict pairs: private with strict private, protected with
// strict protected, whichever of the two is present.
TVisibilities ExpandStrictVisibilities(TVisibilities Value);

// --- registry roots -------------------------------------------------------------------

// The settings version of this release.
inline constexpr int JarnexVersion = 15;

// The product's registry root of a settings version ("<root>\<Version>.0").
QString JarnexBaseRegistryKey(int Version);
// The key of the settings shared between the maker's products.
QString KyxRegSharedKey(int Version);
// The key of the class templates.
QString CodeTemplateRegPath(int Version);

}  // namespace kyx
