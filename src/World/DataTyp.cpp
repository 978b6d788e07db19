/*
 * Translates between data type values, their Pascal names and short signature codes, checks types
 * for publishing and automation, and guesses a variable's type from its name prefix. The name and
 * signature tables are indexed by the data type value, and CheckDataTypes verifies them at
 * start-up. The prefix rules live in a text file: loading fills one lookup object per language in
 * GLookups, and HungarianTypeLookupEx scans these. InitializeDataTyp has to run before a prefix
 * lookup, and FinalizeDataTyp destroys the lookup objects.
 */
#include "World/DataTyp.h"

#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Windows/ShellApi.h"
#include "World/ClassEx.h"
#include "World/ConfigStore.h"
#include "World/KvPaths.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.HistoryManager.h"
#include "World/Kyx.Messaging.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace kyx {

// Indexed by TDataType, so the order must follow that enumeration and that of DataTypeSigns. Each
// name needs at least four characters, because PascalStrToDataType takes anything shorter for a
// user type without searching here.
const QStringView PascalDataTypeStrs[DataTypeCount] = {
    u"Integer",   u"ShortInt",  u"SmallInt",    u"LongInt",      u"Byte",       u"Int64",
    u"Word",      u"LongWord",  u"Cardinal",    u"Boolean",      u"ByteBool",   u"WordBool",
    u"LongBool",  u"Extended",  u"Single",      u"Double",       u"Comp",       u"Currency",
    u"Real",      u"Real48",    u"string",      u"ShortString",  u"AnsiString", u"Char",
    u"AnsiChar",  u"WideChar",  u"PChar",       u"PAnsiChar",    u"PWideChar",  u"PString",
    u"Pointer",   u"Class",     u"Variant",     u"OLEVariant",   u"User defined", u"Void"};

// Signs must differ even when case is ignored, or CheckDataTypes throws. The exception is the pair
// _dtClass and dtUser, which share "U".
const QStringView DataTypeSigns[DataTypeCount] = {
    u"I",  u"I16", u"I8", u"I32", u"B8", u"I64", u"W",  u"LW", u"CA", u"B",  u"BB", u"WB",
    u"LB", u"E",   u"SF", u"D",   u"CO", u"CU",  u"R",  u"R48", u"S", u"SS", u"AS", u"C",
    u"AC", u"WC",  u"PC", u"PA",  u"PW", u"PS",  u"P",  u"U",  u"V",  u"OV", u"U",  u""};

// May stay unset. When set, it receives the type and its table name, and its result replaces that
// name; dtUser and dtVoid never reach it.
TTypeNameCheckHook PascalTypeCheckHook;

const QStringView TypeNameHistoryNames[2] = {u"DefaultTypes", u"PascalTypeNames"};
const QStringView VarLookupHistoryNames[2] = {u"DefaultVarLookup", u"PascalVarLookup"};

namespace {

const QStringView SLanguageNames[2] = {u"Default language", u"Object Pascal"};
constexpr QStringView SUserDefined = u"User defined";
constexpr QStringView SFields = u"fields";
constexpr QStringView SParamsSuffix = u".Params";
constexpr QStringView SReplacePrefix = u"ReplacePrefix";
constexpr QStringView SReplaceWith = u"ReplaceWith";
constexpr QStringView SHungarianFile = u"HungarianTypeLookup.txt";
constexpr QStringView SEditHungarian =
    u"Hungarian Type Prefixes should be defined like:\r\n\r\n\t[Object Pascal]\r\n\tsz=PChar\r\n\ts=String\r\n"
    u"\ti=Integer\r\n\r\nClick OK after saving changes to reload type prefixes.";

// Empty until InitHungarianLooksups runs and again after FreeHungarianLooksups. Indexed by
// language, so lanUndefined must be resolved or excluded first.
std::unique_ptr<THungarianLookup> GLookups[2];

}  // namespace

// --- languages and type names --------------------------------------------------------------

TSourceLanguageKind ResolveUndefinedLanguage(TSourceLanguageKind Language) {
  // Keeps lanUndefined from being used as an index into the two-element tables.
  return Language == lanUndefined ? lanPascal : Language;
}

QString SourceLanguageName(TSourceLanguageKind Value) {
  return Value <= lanPascal ? SLanguageNames[Value].toString() : QString();
}

TSourceLanguageKind StrToSourceLanguage(QStringView Value) {
  // Only the Pascal name is recognized. "Default language" therefore gives lanUndefined, as does
  // an unknown name.
  for (int l = lanPascal; l <= lanPascal; ++l)
    if (SameText(SLanguageNames[l], Value)) return static_cast<TSourceLanguageKind>(l);
  return lanUndefined;
}

QString PascalDataTypeStr(TDataType Value) {
  if (Value == dtUser) return SUserDefined.toString();
  // The empty name mirrors PascalStrToDataType, which reads an empty string back as dtVoid.
  if (Value == dtVoid) return QString();
  const QString name = PascalDataTypeStrs[Value].toString();
  return PascalTypeCheckHook ? PascalTypeCheckHook(Value, name) : name;
}

QString DataTypeStrL(TSourceLanguageKind, TDataType Value) { return PascalDataTypeStr(Value); }

TDataType PascalStrToDataType(QStringView Value) {
  if (Value.isEmpty()) return dtVoid;
  // No built-in name is this short, so "Int" is a user type without a table search.
  if (Value.size() <= 3) return dtUser;
  if (SameText(Value, u"void")) return dtVoid;
  for (int t = 0; t < DataTypeCount; ++t) {
    // The skipped entries are labels rather than names to match: the text "Class" falls through to
    // dtUser.
    if (t == _dtClass || t == dtUser || t == dtVoid) continue;
    if (SameText(Value, PascalDataTypeStrs[t])) return static_cast<TDataType>(t);
  }
  return dtUser;
}

TDataType StrToDataTypeL(TSourceLanguageKind, QStringView Value) { return PascalStrToDataType(Value); }

QString DataTypeSign(TSourceLanguageKind Language, const QString& Value) {
  const TDataType type = StrToDataTypeL(Language, Value);
  // The name is part of a user type's sign, which keeps different user types apart: "TFoo" gives
  // "UTFoo", while "Integer" gives just "I".
  if (type == dtUser) return u'U' + Value;
  return DataTypeSigns[type].toString();
}

void CheckPublishedType(bool IsField, TDataType DataType) {
  const TDataTypes allowed = IsField ? PublishedFieldTypes : PublishedTypes;
  if (allowed.Contains(DataType)) return;
  const QString what = IsField ? SFields.toString() + u' ' : QString();
  throw EKvToolsException(Format(u"Publishing %s of type %s is not allowed", {what, PascalDataTypeStr(DataType)}));
}

void CheckAutomatedType(TDataType DataType) {
  if (AutomatedTypes.Contains(DataType)) return;
  throw EKvToolsException(Format(u"Automation of type %s is not allowed", {PascalDataTypeStr(DataType)}));
}

// --- histories ---------------------------------------------------------------------------------

TStrings& TypeNameHistory(TSourceLanguageKind Language) {
  return HistoryManager().GetHistory(TypeNameHistoryNames[ResolveUndefinedLanguage(Language)].toString());
}

TStrings& LocalVarLookUp(TSourceLanguageKind Language) {
  return HistoryManager().GetHistory(VarLookupHistoryNames[ResolveUndefinedLanguage(Language)].toString());
}

void AddToTypeNameHistory(const QString& TypeName, TSourceLanguageKind Language) {
  AddToHistory(TypeName, TypeNameHistory(Language), 128);
}

void AddToLocalVarLookup(const QString& VarName, const QString& TypeName, TSourceLanguageKind Language) {
  AddNameValueToHistory(VarName, TypeName, LocalVarLookUp(Language), 200);
}

// --- Hungarian prefixes ------------------------------------------------------------------------

QString HungarianTypesFileName() {
  return IncludeTrailingPathDelimiter(GetCorvaneSharedDir(15)) + SHungarianFile.toString();
}

THungarianLookup& HungarianLookups(TSourceLanguageKind Language) {
  const TSourceLanguageKind l = ResolveUndefinedLanguage(Language);
  // Fails when called before InitHungarianLooksups or after FreeHungarianLooksups. The returned
  // reference lasts only until either of them runs again.
  KYX_ASSERT(l <= lanPascal && GLookups[l] != nullptr, "The Hungarian lookups exist");
  return *GLookups[l];
}

bool HungarianTypeLookup(TSourceLanguageKind Language, const QString& VarName, QString& TypeName) {
  // The extended lookup takes the name by non-const reference, so it gets a copy.
  QString name = VarName;
  return HungarianTypeLookupEx(Language, name, TypeName, false);
}

bool HungarianTypeLookupEx(TSourceLanguageKind Language, QString& VarName, QString& TypeName, bool ReplacePrefix) {
  const THungarianLookup& lookup = HungarianLookups(Language);
  // The first matching line wins, so longer prefixes must come first in the file. With sz=PChar
  // above s=String, "szName" yields PChar; in the reverse order it would yield String. The
  // comparison is case-sensitive, and TypeName is left untouched when nothing matches.
  for (int i = 0; i < lookup.Count(); ++i) {
    const QString line = lookup[i];
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    const QStringView prefix = QStringView(line).left(eq);
    if (!QStringView(VarName).startsWith(prefix)) continue;
    TypeName = line.mid(eq + 1);
    // Both the caller and the language's own setting must ask for the replacement. With
    // ReplaceWith "A", "szName" matched by "sz" becomes "AName".
    if (ReplacePrefix && lookup.ReplacePrefix) VarName = lookup.ReplaceWith + VarName.mid(prefix.size());
    return true;
  }
  return false;
}

void EditHungarianTypeLookup() {
  const QString fileName = HungarianTypesFileName();
  ShellOpen(fileName);  // the question below says what to do when it does not open
  if (TConfirmDialogMessage::Execute(nullptr, SEditHungarian.toString(), true)) LoadHungarianLooksups(fileName);
}

void InitHungarianLooksups() {
  // The objects must exist before loading, which skips languages whose lookup is null.
  for (auto& lookup : GLookups) lookup = std::make_unique<THungarianLookup>();
  const QString fileName = HungarianTypesFileName();
  // Loading returns early when there is no file, so a default one is written first.
  if (!FileExists(fileName)) CreateDefaultHungarianLookup(fileName);
  LoadHungarianLooksups(fileName);
}

void LoadHungarianLooksups(const QString& FileName) {
  // Old prefixes are dropped before the file is checked, so a missing file leaves the lookups
  // empty.
  for (auto& lookup : GLookups)
    if (lookup) lookup->Clear();
  if (!FileExists(FileName)) return;

  TStringList lines;
  LoadStringsFromFile(lines, FileName);
  TSourceLanguageKind current = lanUndefined;
  for (int i = 0; i < lines.Count(); ++i) {
    const QString line = Trim(lines[i]);
    if (line.isEmpty()) continue;
    const qsizetype open = line.indexOf(u'[');
    if (open >= 0) {
      const qsizetype close = line.indexOf(u']', open + 1);
      // A heading without its closing bracket is accepted, and the rest of the line is its name.
      const QStringView name =
          close < 0 ? QStringView(line).mid(open + 1) : QStringView(line).mid(open + 1, close - open - 1);
      // "[Object Pascal.Params]" matches no language and resets current to lanUndefined. That
      // keeps its ReplacePrefix= and ReplaceWith= lines from being added as type prefixes.
      current = StrToSourceLanguage(Trim(name));
      continue;
    }
    if (current != lanUndefined && line.contains(u'=') && GLookups[current]) GLookups[current]->Add(line);
  }

  // The settings are read in a second pass over the same file. Loading can also write: a setting
  // that is absent gets a value in the file.
  TUtf8IniFile ini(FileName);
  for (int l = lanPascal; l <= lanPascal; ++l) {
    if (!GLookups[l]) continue;
    THungarianLookup& lookup = *GLookups[l];
    const QString section = SLanguageNames[l].toString() + SParamsSuffix.toString();
    const QString replacePrefix = ini.ReadString(section, SReplacePrefix.toString(), QString());
    if (!replacePrefix.isEmpty()) {
      try {
        lookup.ReplacePrefix = StrToBool(replacePrefix);
      } catch (EConvertError&) {
        // not a Boolean: the flag stays
      }
    } else {
      ini.WriteString(section, SReplacePrefix.toString(), BoolToStr(lookup.ReplacePrefix));
    }
    // Serves as the default that reveals a missing key, so that a value found in the file need not
    // be non-empty to count.
    const QString sentinel = QStringLiteral("123");
    const QString replaceWith = ini.ReadString(section, SReplaceWith.toString(), sentinel);
    if (replaceWith != sentinel)
      lookup.ReplaceWith = replaceWith;
    else
      ini.WriteString(section, SReplaceWith.toString(), QStringLiteral("A"));
  }
  ini.UpdateFile();
}

void CreateDefaultHungarianLookup(const QString& FileName) {
  QString text;
  for (int l = lanPascal; l <= lanPascal; ++l) {
    const QString name = SLanguageNames[l].toString();
    text += u'[' + name + QStringLiteral("]\r\n");
    text += u'[' + name + SParamsSuffix.toString() + QStringLiteral("]\r\n");
    text += SReplacePrefix.toString() + QStringLiteral("=False\r\n");
    text += SReplaceWith.toString() + QStringLiteral("=A\r\n");
    text += QStringLiteral("\r\n");
  }
  // The folder may not exist yet, and it has to before the file can be written.
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  ReplaceFileBytes(FileName, text.toUtf8());
}

void FreeHungarianLooksups() {
  for (auto& lookup : GLookups) lookup.reset();
}

// --- start-up ----------------------------------------------------------------------------------

void CheckDataTypes() {
  for (int i = 0; i < DataTypeCount; ++i)
    for (int j = i + 1; j < DataTypeCount; ++j) {
      // These two share a sign on purpose, so the pair is exempt from the uniqueness test.
      const bool bothUser = (i == _dtClass || i == dtUser) && (j == _dtClass || j == dtUser);
      if (!bothUser && SameText(DataTypeSigns[i], DataTypeSigns[j]))
        throw EKvToolsException(Format(u"Duplicate Signature at %d", {i}));
    }
  for (int t = 0; t < DataTypeCount; ++t) {
    // Neither label reads back through its own table entry, since PascalStrToDataType skips both.
    // "Void" does pass, through the separate comparison with "void".
    if (t == _dtClass || t == dtUser) continue;
    KYX_ASSERT_MSG(PascalStrToDataType(PascalDataTypeStrs[t]) == t,
                   Format(u"Data type %s does not read back", {PascalDataTypeStrs[t]}));
  }
}

void InitializeDataTyp() {
  // Runs first so that a table error throws before any lookup is created or the prefix file is
  // touched.
  CheckDataTypes();
  InitHungarianLooksups();
}

void FinalizeDataTyp() { FreeHungarianLooksups(); }

}  // namespace kyx
