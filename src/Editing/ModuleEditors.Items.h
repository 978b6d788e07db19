// The vocabulary of the module editor's item operations: what a copy buffer holds and how its
// first line reads, how event handlers are treated when members are cleaned from a selection,
// the member conversion options and the field-to-property options with their dialog hook.
#pragma once

#include "Common/KvEngineDefs.h"
#include "World/DataTyp.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace kyx {

class TBitArray;
class TCreationalWizardData;
class TDictionary;
class TPastePrototypeSettings;
class TPropertyItem;
class TStrings;
class TTextStream;
// Declared with the module editor's dialog data.
enum TParamWizardOperation : uint8_t;

// --- the copy buffer -------------------------------------------------------------------------

// What a copy buffer holds.
enum TCodeItemMask : uint8_t { cimClass, cimClassMembers, cimNameSpaceMembers, cimNestedProcedures, cimNameSpace, cimEnum };

// The first line's signature of each mask, in the order of the mask values.
inline const std::array<QString, 6> CopyMaskSignatures = {
    QStringLiteral("//KvWIN:CLASSCOPY"),     QStringLiteral("//KvWIN:MEMBERSCOPY"),
    QStringLiteral("//KvWIN:MODULECOPY"),    QStringLiteral("//KvWIN:PROCEDURECOPY"),
    QStringLiteral("//KvWIN:NAMESPACECOPY"), QStringLiteral("//KvWIN:ENUMCOPY")};

// The first line of a copy buffer: the mask's signature; for every language but Pascal
// followed by ";Language=<the language's name>".
QString CopyMaskSignature(TCodeItemMask Mask, TSourceLanguageKind Language);
// Reads the first line of Strings as a copy buffer header (characters up to the blank dropped
// wherever they stand, the signature compared without regard to case, name=value attributes
// after the first ";"). On a match the line is deleted, Mask is set, Language is the
// "Language" attribute's kind when present, else lanPascal for cimNestedProcedures, else what
// VerifyPascalLanguage tells of the rest (lanPascal or lanUndefined); True. Otherwise Strings
// is unchanged and the result False.
bool ExtractItemMask(TStrings& Strings, TCodeItemMask& Mask, TSourceLanguageKind& Language);
// True when the text's first token, comments, compiler directives and tag comments skipped,
// is the word "unit" (any case).
bool VerifyPascalLanguage(const TStrings& Strings);

// --- deleting ---------------------------------------------------------------------------------

// Kinds that are never deleted as items of their own.
inline constexpr TCodeItems NonDeletableItems{ckError, ckCustom, ckModule, ckModuleSection, ckVar, ckCodeSection, ckVisibility};

// How FilterDesignerMembers treats event handlers: every one removed, all kept, those wired to
// a component event removed, wired ones kept only when the user confirms.
enum TEventHandlerFilter : uint8_t { ehfAllowNone, ehfAllowAll, ehfAllowUnwired, ehfConfirmWired };

// --- member entry points ------------------------------------------------------------------------

struct TMemberConversionOptions {
  TCodeItems SupportedSources;  // kinds that can be converted
  TCodeItems SupportedTargets;  // kinds they can become
  bool MultipleSelection = false;
};

struct TFieldToPropertyOptions {
  TSourceLanguageKind Language = lanUndefined;
  TRWAccessEx ReadAccess = rwNone;
  TRWAccessEx WriteAccess = rwNone;
  bool RedivedErivivoRenamedField = false;
  TClassKind BaseClassKind = clUndefined;
  TVisibility FieldVisibility = scDefault;
  TVisibility PropertyVisibility = scDefault;
};

// The field-to-property options dialog: may change the record; False for Cancel.
using TFieldToPropertyOptionsHook = std::function<bool(TFieldToPropertyOptions& Options)>;
// Installed by the field-to-property options dialog; empty when no dialog is available.
extern TFieldToPropertyOptionsHook FieldToPropertyOptionsHook;

}  // namespace kyx
