/*
 * Holds the tables that turn values of the code model's enumerations into text and back. A single
 * macro stamps out the accessor functions, and each of them owns one name table built through the
 * Names helper. The accessors share no state and may be called in any order. A table's address
 * stays the same once it is made, so the property table of TPreferences can keep plain pointers to
 * several of them.
 */
#include "Engine/CodeModelTypeInfo.h"

#include <QStringList>

namespace kyx {

namespace {

// Turns the literals into a QStringList in the order given, so a name's index in the list is its
// position in the macro call. The conversion reads Latin-1, which is enough for plain identifier
// names.
QStringList Names(std::initializer_list<const char*> Members) {
  QStringList names;
  for (const char* m : Members) names.append(QString::fromLatin1(m));
  return names;
}

}  // namespace

// The variadic arguments become the braced list passed to Names, so an accessor needs just its
// function name, the type name and the member names. The table is a function-local static: C++
// constructs it once, even when two threads make the first call together, and the returned
// reference stays valid until static objects are destroyed at exit.
#define KYX_ENUM_INFO(Function, TypeName, ...)                                          \
  const TEnumInfo& Function() {                                                         \
    static const TEnumInfo info(QStringLiteral(TypeName), Names({__VA_ARGS__}));        \
    return info;                                                                        \
  }

// Position stands for ordinal in these lists: in TVisibility, scDefault is 0 and scPublic is 5. A
// member added to or moved in an enumeration must be added or moved here at the same place, or the
// names after it shift to wrong values. RWAccess repeats the first three names of RWAccessEx, so
// rwNone, rwField and rwMethod have the same index in both.
KYX_ENUM_INFO(CodeItemKindTypeInfo, "TCodeItemKind", "ckNone", "ckError", "ckCustom", "ckModule",
              "ckModuleSection", "ckUses", "ckDelegate", "ckFunctionPointer", "ckMethodReference",
              "ckKvTag", "ckVar", "ckNameSpace", "ckEnum", "ckEnumValue", "ckUnhandledType",
              "ckCodeSection", "ckVisibility", "ckProcedure", "ckClass", "ckInterface", "ckRecord",
              "ckObject", "ckDispInterface", "ckHelper", "ckRecordHelper", "ckField", "ckMethod",
              "ckProperty", "ckEvent", "ckResClause", "ckVariantSection", "ckMethodImpl")
KYX_ENUM_INFO(ClassKindTypeInfo, "TClassKind", "clUndefined", "clClass", "clInterface", "clRecord",
              "clObject", "clDispInterface", "clHelper", "clRecordHelper", "clModule")
KYX_ENUM_INFO(VisibilityTypeInfo, "TVisibility", "scDefault", "scStrictPrivate", "scPrivate",
              "scStrictProtected", "scProtected", "scPublic", "scPublished", "scAutomated")
KYX_ENUM_INFO(HintDirectiveTypeInfo, "THintDirective", "hdDeprecated", "hdPlatform", "hdLibrary",
              "hdExperimental", "hdAlign")
KYX_ENUM_INFO(MethodKindTypeInfo, "TMethodKind", "mkConstructor", "mkDestructor", "mkProcedure",
              "mkFunction", "mkOperator", "mkMethod")
KYX_ENUM_INFO(BindingKindTypeInfo, "TBindingKind", "bkStatic", "bkVirtual", "bkAbstract", "bkOverride",
              "bkDynamic", "bkMessage")
KYX_ENUM_INFO(CallConventionTypeInfo, "TCallConvention", "ccDefault", "ccRegister", "ccPascal", "ccCDecl",
              "ccStdCall", "ccExport", "ccSafeCall", "ccFar", "ccVarArgs")
KYX_ENUM_INFO(FieldKindTypeInfo, "TFieldKind", "fkInstance", "fkStatic", "fkConst", "fkResourceString",
              "fkStaticThread")
KYX_ENUM_INFO(ClassDirectiveTypeInfo, "TClassDirective", "cldAbstract", "cldPureAbstract", "cldSealed",
              "cldReintroduce", "cldUnsafe", "cldPacked", "cldStatic", "cldPartial", "cldForward")
KYX_ENUM_INFO(MethodDirectiveTypeInfo, "TMethodDirective", "pdForward", "pdExternal", "pdOverload",
              "pdUnsafe", "pdInline", "pdDelayed", "pdVirtual", "pdDynamic", "pdAbstract", "pdMessage",
              "pdOverride", "pdStatic", "pdReintroduce", "pdSealed", "pdPartial", "pdClassMethod",
              "pdAsync", "pdLocked", "pdEmpty")
KYX_ENUM_INFO(FieldDirectiveTypeInfo, "TFieldDirective", "foReintroduce", "foReadOnly", "foVolatile",
              "foUnsafe")
KYX_ENUM_INFO(PropertyDirectiveTypeInfo, "TPropertyDirective", "prArray", "prDefaultArray", "prIndex",
              "prStored", "prReadOnly", "prWriteOnly", "prStatic", "prVirtual", "prOverride",
              "prAbstract", "prExternal", "prReintroduce", "prSealed", "prUnsafe",
              "prAutoImplemented", "prNotify")
KYX_ENUM_INFO(DelegateDirectiveTypeInfo, "TDelegateDirective", "doReintroduce", "doUnsafe")
KYX_ENUM_INFO(CSMethodBindingTypeInfo, "TCSMethodBinding", "csmbUndefined", "csmbNonVirtual",
              "csmbVirtual", "csmbOverride", "csmbStatic", "csmbAbstract", "csmbOverrideAbstract",
              "csmbOverrideSealed")
KYX_ENUM_INFO(DefaultSpecifierTypeInfo, "TDefaultSpecifier", "dsUnspecified", "dsDefault", "dsNoDefault")
KYX_ENUM_INFO(RWAccessExTypeInfo, "TRWAccessEx", "rwNone", "rwField", "rwMethod", "rwCustom")
KYX_ENUM_INFO(RWAccessTypeInfo, "TRWAccess", "rwNone", "rwField", "rwMethod")
KYX_ENUM_INFO(InterfaceRootTypeInfo, "TInterfaceRoot", "irIInterface", "irIUnknown", "irUnspecified")
KYX_ENUM_INFO(SourceLanguageKindTypeInfo, "TSourceLanguageKind", "lanUndefined", "lanPascal")

#undef KYX_ENUM_INFO

}  // namespace kyx
