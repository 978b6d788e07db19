// The reserved words that structure Pascal declarations, recognised among identifier tokens.
#pragma once

#include "Platform/Rtl/Sets.h"

#include <QString>
#include <QStringView>
#include <cstdint>

namespace kyx {

// The word of a value is its name without "rw", in upper case (rwDispID: DISPID).
enum TReservedWord : uint8_t {
  rwBegin, rwAsm, rwEnd, rwImplementation, rwInitialization, rwFinalization, rwVar, rwConst,
  rwResourceString, rwType, rwLabel, rwThreadVar, rwCase, rwTry, rwPacked, rwClass, rwInterface,
  rwRecord, rwObject, rwDispInterface, rwConstructor, rwDestructor, rwProcedure, rwFunction,
  rwOperator, rwProperty, rwUses, rwPrivate, rwProtected, rwPublic, rwPublished, rwAutomated,
  rwStrict, rwForward, rwExternal, rwOverload, rwUnsafe, rwInline, rwDelayed, rwRegister,
  rwPascal, rwCdecl, rwVarArgs, rwStdcall, rwExport, rwSafecall, rwFar, rwVirtual, rwDynamic,
  rwAbstract, rwMessage, rwOverride, rwStatic, rwReintroduce, rwFinal, rwRead, rwWrite, rwAdd,
  rwRemove, rwIndex, rwImplements, rwStored, rwDefault, rwNodefault, rwReadOnly, rwWriteOnly,
  rwDispID, rwDeprecated, rwPlatform, rwLibrary, rwExperimental, rwAlign
};
inline constexpr int ReservedWordCount = rwAlign + 1;
using TReservedWords = TSet<TReservedWord, ReservedWordCount>;

// The main words, rwBegin to rwUses: they open a new section or declaration.
using TMainResWord = TReservedWord;
inline constexpr TMainResWord LowMainResWord = rwBegin;
inline constexpr TMainResWord HighMainResWord = rwUses;
using TMainResWords = TSet<TReservedWord, HighMainResWord + 1>;

// Kept in the enumeration but never recognised as reserved words.
inline constexpr TReservedWords DotNetReservedWords{rwUnsafe, rwAdd, rwRemove};

// The word of a value in upper case ("RESOURCESTRING" for rwResourceString).
QString ReservedWordText(TReservedWord Word);

// Whether Ident is one of the reserved words, compared without regard to the case of ASCII
// letters; an identifier holding any other character is never one.
bool IsReservedWord(QStringView Ident, TReservedWord& ResWord);
// True only for the main words; ResWord is set only then.
bool IsMainResWord(QStringView Ident, TReservedWord& ResWord);

}  // namespace kyx
