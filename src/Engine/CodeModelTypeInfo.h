// Type information of the code model's shared enumerations (engine definitions and source
// language kinds): the names of their members, in ordinal order, as the published-property
// access writes and reads them ("scPublic", "[hdDeprecated,hdLibrary]").
//
// Each function returns the same object on every call; it is made on first use.
#pragma once

#include "Platform/Rtl/TypInfo.h"

namespace kyx {

const TEnumInfo& CodeItemKindTypeInfo();
const TEnumInfo& ClassKindTypeInfo();
const TEnumInfo& VisibilityTypeInfo();
const TEnumInfo& HintDirectiveTypeInfo();
const TEnumInfo& MethodKindTypeInfo();
const TEnumInfo& BindingKindTypeInfo();
const TEnumInfo& CallConventionTypeInfo();
const TEnumInfo& FieldKindTypeInfo();
const TEnumInfo& ClassDirectiveTypeInfo();
const TEnumInfo& MethodDirectiveTypeInfo();
const TEnumInfo& FieldDirectiveTypeInfo();
const TEnumInfo& PropertyDirectiveTypeInfo();
const TEnumInfo& DelegateDirectiveTypeInfo();
const TEnumInfo& CSMethodBindingTypeInfo();
const TEnumInfo& DefaultSpecifierTypeInfo();
// All four members of TRWAccessEx.
const TEnumInfo& RWAccessExTypeInfo();
// The subrange TRWAccess: rwNone, rwField and rwMethod only.
const TEnumInfo& RWAccessTypeInfo();
const TEnumInfo& InterfaceRootTypeInfo();
const TEnumInfo& SourceLanguageKindTypeInfo();

}  // namespace kyx
