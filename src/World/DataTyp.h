// Data type names, source language kinds and Hungarian prefixes.
//
// The closed vocabulary of built-in data types with their Pascal spellings and signature
// codes, the rules for which types may be published or automated, the per-language histories
// of type names and local variable names, and the Hungarian prefix lookup that proposes a
// type for a new variable name (sz gives PChar) and can turn a prefixed name into a parameter
// name. The lookup lives in "HungarianTypeLookup.txt" in the shared folder:
//   [Object Pascal]           a section named after a language's display name: every line
//   sz=PChar                  with "=" is a prefix=type line, in file order (the first
//   s=string                  matching prefix wins, so sz must stand before s)
//   [Object Pascal.Params]    ReplacePrefix (a Boolean text) and ReplaceWith (default "A"),
//   ReplacePrefix=False       read through the UTF-8 ini file; the file is written back in
//   ReplaceWith=A             that class's format on every load
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

namespace kyx {

// The source languages the code model knows.
enum TSourceLanguageKind : uint8_t { lanUndefined, lanPascal };
using TSourceLanguages = TSet<TSourceLanguageKind, 2>;
inline constexpr TSourceLanguages AllSourceLanguages{lanUndefined, lanPascal};
inline constexpr TSourceLanguageKind DefaultLanguageKind = lanPascal;
inline constexpr bool DefaultLanguageIsPascal = true;

// The built-in data types.
enum TDataType : uint8_t {
  dtInteger, dtShortInt, dtSmallInt, dtLongInt, dtByte, dtInt64, dtWord, dtLongWord, dtCardinal,
  dtBoolean, dtByteBool, dtWordBool, dtLongBool, dtExtended, dtSingle, dtDouble, dtComp,
  dtCurrency, dtReal, dtReal48, dtString, dtShortString, dtAnsiString, dtChar, dtAnsiChar,
  dtWideChar, dtPChar, dtPAnsiChar, dtPWideChar, dtPString, dtPointer, _dtClass, dtVariant,
  dtOLEVariant, dtUser, dtVoid
};
inline constexpr TDataType dtDecimal = dtComp;
inline constexpr int DataTypeCount = dtVoid + 1;
using TDataTypes = TSet<TDataType, 64>;

// The Pascal name and the signature code of each type, indexed by the type.
extern const QStringView PascalDataTypeStrs[DataTypeCount];
extern const QStringView DataTypeSigns[DataTypeCount];

inline constexpr TDataTypes AllDataTypes = TDataTypes::Range(dtInteger, dtVoid);
inline constexpr TDataTypes OrdinalTypes = TDataTypes::Range(dtInteger, dtLongBool);
inline constexpr TDataTypes BoolTypes = TDataTypes::Range(dtBoolean, dtLongBool);
inline constexpr TDataTypes FloatTypes = TDataTypes::Range(dtExtended, dtReal48);
inline constexpr TDataTypes StringTypes = TDataTypes::Range(dtString, dtPString);
inline constexpr TDataTypes CharTypes = TDataTypes::Range(dtChar, dtWideChar);
inline constexpr TDataTypes DefaultAllowedTypes = TDataTypes::Range(dtInteger, dtLongBool) + CharTypes + dtUser;
inline constexpr TDataTypes PublishedTypes = AllDataTypes - TDataTypes{dtReal48, dtPointer, _dtClass};
inline constexpr TDataTypes PublishedFieldTypes{dtUser};
inline constexpr TDataTypes AutomatedTypes{dtInteger, dtSmallInt,   dtLongInt, dtByte,    dtWordBool,
                                           dtSingle,  dtDouble,     dtCurrency, dtReal,   dtAnsiString,
                                           dtVariant, dtOLEVariant, dtUser,    dtVoid};

// Maps a data type and its default Pascal name to the name to show.
using TTypeNameCheckHook = std::function<QString(TDataType DataType, const QString& DefaultName)>;
// Installed by the type-name presets, removed at their shutdown; empty otherwise.
extern TTypeNameCheckHook PascalTypeCheckHook;

// History names (named histories of the history manager), by language kind.
extern const QStringView TypeNameHistoryNames[2];
extern const QStringView VarLookupHistoryNames[2];

// One language's prefix lines ("prefix=type", in file order) and its prefix replacement.
class THungarianLookup : public TStringList {
public:
  const char* ClassName() const override { return "THungarianLookup"; }
  bool ReplacePrefix = false;
  QString ReplaceWith;
};

// lanUndefined becomes lanPascal; other kinds stay.
TSourceLanguageKind ResolveUndefinedLanguage(TSourceLanguageKind Language);
// "Default language", "Object Pascal".
QString SourceLanguageName(TSourceLanguageKind Value);
// The kind from lanPascal on whose display name equals Value without regard to case, else
// lanUndefined.
TSourceLanguageKind StrToSourceLanguage(QStringView Value);

// dtUser gives "User defined", dtVoid the empty text, every other type its Pascal name
// passed through PascalTypeCheckHook when one is installed.
QString PascalDataTypeStr(TDataType Value);
QString DataTypeStrL(TSourceLanguageKind Language, TDataType Value);
// Empty gives dtVoid; three characters or fewer dtUser; otherwise the type whose Pascal name
// (or "void") equals Value without regard to case, else dtUser ("Class" and "User defined"
// give dtUser).
TDataType PascalStrToDataType(QStringView Value);
TDataType StrToDataTypeL(TSourceLanguageKind Language, QStringView Value);
// The signature code of the type named Value; for a user type "U" followed by Value.
QString DataTypeSign(TSourceLanguageKind Language, const QString& Value);

// Raise EKvToolsException "Publishing %s of type %s is not allowed" (fields: "fields ") and
// "Automation of type %s is not allowed" for types that cannot be published or automated.
void CheckPublishedType(bool IsField, TDataType DataType);
void CheckAutomatedType(TDataType DataType);

// The per-language histories of type names and of variable name=type lines.
TStrings& TypeNameHistory(TSourceLanguageKind Language);
TStrings& LocalVarLookUp(TSourceLanguageKind Language);
// At most 128 type names; at most 200 variable look-ups.
void AddToTypeNameHistory(const QString& TypeName, TSourceLanguageKind Language);
void AddToLocalVarLookup(const QString& VarName, const QString& TypeName, TSourceLanguageKind Language);

// The shared folder followed by "HungarianTypeLookup.txt".
QString HungarianTypesFileName();
// The lookup of a language (resolved); the lookups exist between InitHungarianLooksups and
// FreeHungarianLooksups.
THungarianLookup& HungarianLookups(TSourceLanguageKind Language);
// HungarianTypeLookupEx on a copy of VarName, without prefix replacement.
bool HungarianTypeLookup(TSourceLanguageKind Language, const QString& VarName, QString& TypeName);
// The first lookup line whose prefix (case-sensitive; empty matches every name) begins
// VarName gives TypeName; with ReplacePrefix asked for and the lookup's ReplacePrefix set,
// VarName's prefix is replaced by ReplaceWith. False (both unchanged) when no line matches.
bool HungarianTypeLookupEx(TSourceLanguageKind Language, QString& VarName, QString& TypeName, bool ReplacePrefix);
// Opens the lookup file with the desktop's default application (in a GUI application),
// then asks through the message bus whether to reload it (without an answerer: yes); yes
// reloads.
void EditHungarianTypeLookup();

// Creates both lookups, writes the default file when it is missing, and loads it.
void InitHungarianLooksups();
// Clears both lookups and, when FileName exists, reads them from it (EUnsupportedTextEncoding
// for a file that cannot be decoded) and writes the file back through the UTF-8 ini file.
void LoadHungarianLooksups(const QString& FileName);
// Writes the default file anew: per language from lanPascal on, "[<name>]",
// "[<name>.Params]", "ReplacePrefix=False", "ReplaceWith=A" and an empty line.
void CreateDefaultHungarianLookup(const QString& FileName);
void FreeHungarianLooksups();

// The start-up check of the tables: signature codes differ without regard to case (except
// _dtClass and dtUser; EKvToolsException "Duplicate Signature at %d"), and every Pascal name
// reads back as its type (EAssertionFailed).
void CheckDataTypes();

// Unit start-up (CheckDataTypes, InitHungarianLooksups) and shutdown (FreeHungarianLooksups).
void InitializeDataTyp();
void FinalizeDataTyp();

}  // namespace kyx
