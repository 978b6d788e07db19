// The string scan engine: the settings of the string wizards with their scan filter and
// identifier character map, the scan that collects the hard-coded string literals of a unit,
// the identifiers made for them, the rewriting of a unit that replaces literals by their
// identifiers or marks their lines, and the places where resourcestring and const sections
// go. The resource-string wizards, their dialogs, the multi-file wizard, the live metrics and
// the console string scanner all work through it.
//
// Literals are handled in their source form (quotes included, as the tokenizer returns
// them); their value decodes quoted parts, doubled quotes and character codes written as "#"
// with a decimal or "$" and a hexadecimal number.
//
// Start-up: InitializeResStrUtils creates the global options (ResStrOptions); the Pascal
// language of the code model (InitializeSourceLanguages) must exist by then, because the
// options' setters check identifiers with it.
#pragma once

#include "Engine/CodeItems.h"
#include "Engine/Kyx.ReservedWords.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/RegularExpressions.h"
#include "Platform/Rtl/Sets.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/Windows/Registry.h"
#include "World/Editable.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kyx {

// --- vocabulary ------------------------------------------------------------------------
// The names of the values are part of the registry format: enumerated settings are stored by
// name.

// What is done with one literal.
enum TSectionType : uint8_t {
  stResourceString,  // declared as a resourcestring
  stConst,           // declared as a constant
  stUnlocalized,     // its line marked as not to be localized
  stCustomMark       // its line marked with the custom comment
};

// The case of made identifiers.
enum TResStrIdentifierCase : uint8_t { icMixedcase, icUppercase, icLowercase };

// Where a converted string is declared.
enum TIdentifierScope : uint8_t {
  risModuleInterface,       // the interface part of the unit
  risModuleImplementation,  // the implementation part
  risLocal,                 // a local section of the enclosing routine
  risFile                   // another unit
};
using TIdentifierScopes = TSet<TIdentifierScope, 8>;
inline constexpr TIdentifierScopes AllIdentifierScopes{risModuleInterface, risModuleImplementation, risLocal,
                                                       risFile};

// The section keyword of each section type ("resourcestring", "const", empty, empty).
inline constexpr std::array<QStringView, 4> StrSectionTypes = {u"resourcestring", u"const", u"", u""};
// The reserved word of each section type; the last two never match a section.
inline constexpr std::array<TReservedWord, 4> SectionResWords = {rwResourceString, rwConst, rwBegin, rwBegin};

// The member names of the enumerations (the type information of their properties).
const TEnumInfo& SectionTypeInfo();
const TEnumInfo& ResStrIdentifierCaseInfo();
const TEnumInfo& IdentifierScopeInfo();

// One entry of the identifier character map: the text that replaces C in identifiers.
struct TCharMapping {
  QChar C;
  QString Value;
};

// --- the scan filter ---------------------------------------------------------------------

// Which literals and lines a scan skips. The two filters are regular expressions; a new
// expression is tried first, and one that does not compile is reported (through the message
// bus, TErrorDialogMessage) and not taken. A blank expression is ignored: the filters are
// switched off with UseLineFilter and UseStringFilter instead. Every effective change fires
// OnScanFilterChange; a refused expression fires it too.
class TStringScanFilter : public QObject, public TPersistent {
  Q_OBJECT
  Q_CLASSINFO("Unit", "ResStrUtils")
  Q_PROPERTY(bool CaseSensitive READ CaseSensitive WRITE SetCaseSensitive)
  Q_PROPERTY(QString LineFilter READ LineFilter WRITE SetLineFilter)
  Q_PROPERTY(int MinStringLength READ MinStringLength WRITE SetMinStringLength)
  Q_PROPERTY(QString StringFilter READ StringFilter WRITE SetStringFilter)
  Q_PROPERTY(bool UseLineFilter READ UseLineFilter WRITE SetUseLineFilter)
  Q_PROPERTY(bool UseStringFilter READ UseStringFilter WRITE SetUseStringFilter)

public:
  // The defaults: case-insensitive, multi-line, pattern white space ignored, no empty
  // matches; minimum length 2; the line filter (used) skips assertions and lines tagged
  // "do not localize"; the string filter (not used) matches a GUID in braces.
  TStringScanFilter();
  ~TStringScanFilter() override;
  const char* ClassName() const override { return "TStringScanFilter"; }

  // Copies the published properties of another filter; anything else goes to the inherited
  // Assign.
  void Assign(const TPersistent* Source) override;

  // True when the options lack case-insensitive matching.
  bool CaseSensitive() const { return !FRegExOptions.Contains(roIgnoreCase); }
  void SetCaseSensitive(bool Value);
  const QString& LineFilter() const { return FLineFilter; }
  void SetLineFilter(const QString& Value);
  int MinStringLength() const { return FMinStringLength; }
  // Clamped to 1..9.
  void SetMinStringLength(int Value);
  const QString& StringFilter() const { return FStringFilter; }
  void SetStringFilter(const QString& Value);
  bool UseLineFilter() const { return FUseLineFilter; }
  void SetUseLineFilter(bool Value);
  bool UseStringFilter() const { return FUseStringFilter; }
  void SetUseStringFilter(bool Value);
  TRegExOptions RegExOptions() const { return FRegExOptions; }

  // The line filter is used and matches the source line.
  bool IsLineExcluded(QStringView Line) const;
  // The literal (source text) has fewer identifier characters than MinStringLength, or the
  // string filter is used and matches it.
  bool IsStringExcluded(QStringView Literal) const;
  // The characters of the literal's value that count for an identifier: letters, digits,
  // "_" and characters of the character map, without format specifiers ("%" up to one of
  // the upper-case letters D E F G M N P S U X).
  int StringIdentLength(QStringView Literal) const;

  // Enter and leave the process-wide parsing lock, under which the filter is changed and
  // copied.
  static void Lock();
  static void Unlock();

  TNotifyEvent OnScanFilterChange;

private:
  // Compiles Pattern into Target; reports and answers False when it does not compile.
  bool TryCompile(const QString& PropName, const QString& Pattern, TRegEx& Target);
  void Changed();

  TRegExOptions FRegExOptions;
  QString FLineFilter;
  int FMinStringLength = 2;
  QString FStringFilter;
  bool FUseLineFilter = true;
  bool FUseStringFilter = false;
  TRegEx FLineRegEx;
  TRegEx FStringRegEx;
};

// --- the options ---------------------------------------------------------------------

// The settings of the string wizards. Setters keep the values valid: invalid prefixes and
// separators are ignored, numbers are clamped.
class TResStrOptions : public QObject, public TPersistent {
  Q_OBJECT
  Q_CLASSINFO("Unit", "ResStrUtils")
  Q_PROPERTY(kyx::TSectionType DefaultConversion READ DefaultConversion WRITE SetDefaultConversion)
  Q_PROPERTY(QString IdentPrefix READ IdentPrefix WRITE SetIdentPrefix)
  Q_PROPERTY(QString ModuleConcatStr READ ModuleConcatStr WRITE SetModuleConcatStr)
  Q_PROPERTY(bool PrefixModuleName READ PrefixModuleName WRITE SetPrefixModuleName)
  Q_PROPERTY(int MaxIdentLength READ MaxIdentLength WRITE SetMaxIdentLength)
  Q_PROPERTY(QString ConstPrefix READ ConstPrefix WRITE SetConstPrefix)
  Q_PROPERTY(bool MarkSection READ MarkSection WRITE SetMarkSection)
  Q_PROPERTY(QString UnlocalizedComment READ UnlocalizedComment WRITE SetUnlocalizedComment)
  Q_PROPERTY(QString CustomMarkComment READ CustomMarkComment WRITE SetCustomMarkComment)
  Q_PROPERTY(QString DefaultStringFile READ DefaultStringFile WRITE SetDefaultStringFile)
  Q_PROPERTY(kyx::TIdentifierScope DefaultStringScope READ DefaultStringScope WRITE SetDefaultStringScope)
  Q_PROPERTY(int ScrollOffset READ ScrollOffset WRITE SetScrollOffset)
  Q_PROPERTY(kyx::TResStrIdentifierCase IdentCase READ IdentCase WRITE SetIdentCase)
  Q_PROPERTY(QString WordConcatStr READ WordConcatStr WRITE SetWordConcatStr)
  Q_PROPERTY(int WrapWidth READ WrapWidth WRITE SetWrapWidth)

public:
  // The defaults, then the character map: the file's section is filled with the default
  // pairs when it holds no key, and the map is loaded from it.
  TResStrOptions();
  ~TResStrOptions() override;
  const char* ClassName() const override { return "TResStrOptions"; }

  // The published properties of the options and then of the scan filter, one string value
  // each in R's open key. The filter is loaded under the parsing lock.
  void LoadFromRegistry(TRegistry& R);
  void SaveToRegistry(TRegistry& R);

  // "SharedSettings.ini" in the product's shared data folder.
  static QString SharedSettingsFileName();
  // Rebuilds the map from the file: every entry of the section "ResStrWizardCharMap" whose
  // key is one character and whose value is not empty, in file order. No file: no map.
  void ReloadCharMap();
  // Asks whether to edit the map's file (through the message bus) and opens it with the
  // desktop's default application on Yes.
  void EditResStrCharMap();
  // True, with the replacement, when C is mapped to a non-empty text (the first entry).
  bool CheckCharMap(QChar C, QString& Replacement) const;
  // The map as it is now. A reload replaces the map as a whole, so a background scan that
  // holds it keeps a consistent map.
  std::shared_ptr<const std::vector<TCharMapping>> CharMap() const;
  static bool CheckCharMap(const std::vector<TCharMapping>& Map, QChar C, QString& Replacement);

  TSectionType DefaultConversion() const { return FDefaultConversion; }
  void SetDefaultConversion(TSectionType Value) { FDefaultConversion = Value; }
  const QString& IdentPrefix() const { return FIdentPrefix; }
  // Empty, or a valid simple identifier; anything else is ignored.
  void SetIdentPrefix(const QString& Value);
  const QString& ModuleConcatStr() const { return FModuleConcatStr; }
  // Empty, or a text that gives a valid identifier behind "a"; anything else is ignored.
  void SetModuleConcatStr(const QString& Value);
  bool PrefixModuleName() const { return FPrefixModuleName; }
  void SetPrefixModuleName(bool Value) { FPrefixModuleName = Value; }
  int MaxIdentLength() const { return FMaxIdentLength; }
  // Clamped to 12..512.
  void SetMaxIdentLength(int Value);
  const QString& ConstPrefix() const { return FConstPrefix; }
  // As SetIdentPrefix.
  void SetConstPrefix(const QString& Value);
  bool MarkSection() const { return FMarkSection; }
  void SetMarkSection(bool Value) { FMarkSection = Value; }
  const QString& UnlocalizedComment() const { return FUnlocalizedComment; }
  void SetUnlocalizedComment(const QString& Value) { FUnlocalizedComment = Value; }
  const QString& CustomMarkComment() const { return FCustomMarkComment; }
  void SetCustomMarkComment(const QString& Value) { FCustomMarkComment = Value; }
  const QString& DefaultStringFile() const { return FDefaultStringFile; }
  void SetDefaultStringFile(const QString& Value) { FDefaultStringFile = Value; }
  // Limited to the string scopes (LimitToAvailableStringScopes), reading and writing.
  TIdentifierScope DefaultStringScope() const;
  void SetDefaultStringScope(TIdentifierScope Value);
  int ScrollOffset() const { return FScrollOffset; }
  // Clamped to 0..20.
  void SetScrollOffset(int Value);
  TResStrIdentifierCase IdentCase() const { return FIdentCase; }
  void SetIdentCase(TResStrIdentifierCase Value) { FIdentCase = Value; }
  const QString& WordConcatStr() const { return FWordConcatStr; }
  // As SetModuleConcatStr.
  void SetWordConcatStr(const QString& Value);
  int WrapWidth() const { return FWrapWidth; }
  // A value below 25 becomes 24.
  void SetWrapWidth(int Value);

  // The current module's name with every "." replaced by "_", set by a wizard only while it
  // makes identifiers. Not persisted.
  const QString& ModulePrefix() const { return FModulePrefix; }
  void SetModulePrefix(const QString& Value) { FModulePrefix = Value; }
  TStringScanFilter& ScanFilter() const { return *FScanFilter; }

private:
  // Writes the default pairs when the file's section holds no key.
  void InitializeSharedSettings();

  std::shared_ptr<const std::vector<TCharMapping>> FCharMap;
  mutable std::mutex FCharMapLock;
  QString FIdentPrefix;
  QString FModuleConcatStr;
  QString FModulePrefix;
  bool FPrefixModuleName = false;
  int FMaxIdentLength = 32;
  QString FConstPrefix;
  QString FDefaultStringFile;
  TIdentifierScope FDefaultStringScope = risModuleImplementation;
  bool FMarkSection = true;
  QString FUnlocalizedComment;
  QString FCustomMarkComment;
  TSectionType FDefaultConversion = stResourceString;
  TResStrIdentifierCase FIdentCase = icMixedcase;
  int FScrollOffset = 2;
  std::unique_ptr<TStringScanFilter> FScanFilter;
  QString FWordConcatStr;
  int FWrapWidth = 256;
};

// The global options while the unit runs (between InitializeResStrUtils and
// FinalizeResStrUtils); an assertion fails outside that time.
TResStrOptions& ResStrOptions();
// The same, or nullptr outside that time (for code that also runs without the options).
TResStrOptions* ResStrOptionsOrNil();

// --- collected literals ---------------------------------------------------------------

// One distinct literal of a scan.
class TStringTokenData : public TObject, public IPublished {
public:
  TStringTokenData(const QString& AStringValue, int ALine, TSectionType AConversion);
  ~TStringTokenData() override;
  const TPublishedClass& PublishedClass() const override;

  TSectionType Conversion() const { return FConversion; }
  void SetConversion(TSectionType Value) { FConversion = Value; }
  const QString& Identifier() const { return FIdentifier; }
  void SetIdentifier(const QString& Value) { FIdentifier = Value; }
  // The 0-based line of the first occurrence.
  int Line() const { return FLine; }
  void SetLine(int Value) { FLine = Value; }
  // The number of occurrences.
  int Multiplicity() const { return FMultiplicity; }
  void SetMultiplicity(int Value) { FMultiplicity = Value; }
  // The literal's source text with its quotes.
  const QString& StringValue() const { return FStringValue; }
  void SetStringValue(const QString& Value) { FStringValue = Value; }

private:
  TSectionType FConversion;
  QString FIdentifier;
  int FLine;
  QString FStringValue;
  int FMultiplicity = 1;
};

// The distinct literals of one scan in the order of their first occurrence; owns them.
class TStringTokenList : public TObjectList {
public:
  TStringTokenList() : TObjectList(true) {}

  TStringTokenData* Items(int Index) const { return static_cast<TStringTokenData*>(Get(Index)); }

  // An entry of exactly that text counts one more occurrence; otherwise a new entry is
  // appended with the default conversion of the options and the 0-based line.
  void AddStringToken(const QString& Literal, int Line);
  // Makes every entry's identifier (as a constant for stConst, else as a resourcestring),
  // unique within the list without regard to case: a taken identifier gets "_1", "_2" ...
  // appended. Identifiers of the unit itself are not considered.
  void AssignIdentifiers();
  // The entry with exactly that text (case-sensitive).
  bool FindStringToken(QStringView Literal, int& Index) const;
  // The entry with that identifier, compared without regard to case.
  bool FindIdentifier(QStringView Identifier, int& Index) const;
  // The sum of the multiplicities.
  int TotalStringCount() const;
};

// --- the target-scope exchange ---------------------------------------------------------

struct TResStrScopeData {
  TSectionType Target = stResourceString;
  TTokenKind TokenKind = tkNone;  // string, number, or none for a selected expression
  QString Token;
  QString Identifier;
  QString FileName;
  TIdentifierScope Scope = risModuleInterface;
  TIdentifierScopes EnabledScopes;
};

// The editor view of the buffer whose strings are edited (owned by the source editing
// engine).
class TEditorInterface;

// What the module string dialog edits.
class TStringIdentTypesWrapper : public TEditable {
public:
  // The editor-type number of the module string dialog.
  static constexpr uint16_t StringIdentTypesEditorType = 127;

  TStringIdentTypesWrapper(TStringTokenList* AItems, TEditorInterface* AEditorInterface)
      : Items(AItems), EditorInterface(AEditorInterface) {}
  const char* ClassName() const override { return "TStringIdentTypesWrapper"; }
  uint16_t EditorType() const override { return StringIdentTypesEditorType; }

  TStringTokenList* Items;
  TEditorInterface* EditorInterface;  // may be absent
  uint8_t Result = 0;                 // 0: convert, 1: the user asked for a rescan
};

// --- scan and conversion ------------------------------------------------------------

// Appends the literals of a unit's text that are worth converting. Literals of resourcestring
// and const sections, and everything from a "const" up to the next "begin", are left out. A
// malformed literal raises EConvertError "Invalid string constant" and ends the scan.
void CollectResStrings(TStringTokenList& List, const QString& Code);
// The identifier for one literal (source text with quotes), with the constant prefix when
// AsConst, else the identifier prefix.
QString CreateResStr(QStringView Literal, bool AsConst);
// Assigns identifiers, then edits the list in the module string dialog. A cancelled dialog
// raises the silent abort; otherwise the result is the wrapper's Result.
uint8_t EditStringIdentTypes(TStringTokenList& List, TEditorInterface* EditorInterface);
// Rewrites Code: literals of the list whose conversion is stResourceString or stConst are
// replaced by their identifiers (counted in NrConverted); lines of literals to be marked get
// the custom mark or the "do not localize" comment at their end (counted in NrMarked). The
// line ends of Code are kept. True when anything was replaced or marked.
bool ConvertToResStrings(TStringTokenList& List, QString& Code, int& NrConverted, int& NrMarked);

// --- sections and scopes ---------------------------------------------------------------
// Positions: with AsLineNumber a 1-based line number (new lines are inserted in front of the
// 0-based index of that number, so just below that line); otherwise the 1-based position in
// Code of the character just behind the found token (where text is inserted behind it). Line
// ends may be CR LF, CR or LF. Only stResourceString and stConst are accepted (assertion).

// The place for a section of SectionType in the interface part: an existing section before
// the first other declaration block (SectionFound), else the ";" of the interface uses
// clause, else the word "interface". False, with Position untouched, when the text is no
// unit or has no interface part.
bool LocateIntfSectionPos(const QString& Code, bool& SectionFound, TSectionType SectionType, bool AsLineNumber,
                          int& Position);
// The place for a section of SectionType in the code part (after "implementation", "program"
// or "library"): an existing section before the first routine (SectionFound), else the ";" of
// a uses clause of the code part, else the start of the code part; without a code part the
// ";" of the last uses clause, else 0.
int LocateSectionPos(const QString& Code, bool& SectionFound, TSectionType SectionType, bool AsLineNumber);

// Scope when available; else the next higher available scope up to risFile; else Scope.
TIdentifierScope LimitToAvailableScopes(TIdentifierScope Scope, TIdentifierScopes Available);
TIdentifierScope LimitToAvailableStringScopes(TIdentifierScope Scope);
// Clears the record and sets the token kind, token and identifier, the file from the
// options' DefaultStringFile and the scope from their default string scope.
void InitResStrScopeData(TResStrScopeData& Data, TTokenKind TokenKind, const QString& Token,
                         const QString& Identifier);
// stConst gives cskConst, stResourceString cskResourceString; others fail an assertion.
TCodeSectionKind SectionTypeToCodeSectionKind(TSectionType Value);

// Unit start-up: registers the enumerations with the type information and creates the global
// options. Shutdown: frees them.
void InitializeResStrUtils();
void FinalizeResStrUtils();

}  // namespace kyx
