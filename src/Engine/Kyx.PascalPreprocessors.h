// Conditional compilation: the compiler context (defines, $IF expressions declared true,
// compiler switches, compiler version), the preprocessing Pascal tokenizer that hands its
// caller only the tokens of active code and follows include files, and a small facade over it.
#pragma once

#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

// --- compiler versions -------------------------------------------------------------------

enum TCompilerVersion : uint8_t {
  dcmpDelphi10Win32,
  dcmpDelphi10_1Win32,
  dcmpDelphi10_2Win32,
  dcmpDelphi10_3Win32,
  dcmpDelphi10_4Win32,
  dcmpDelphi11Win32,
  dcmpDelphi12Win32
};
inline constexpr int CompilerVersionCount = dcmpDelphi12Win32 + 1;

// Display names.
inline constexpr QStringView cCompilerVersionString[CompilerVersionCount] = {
    u"Delphi 10 Seattle", u"Delphi 10.1 Berlin",   u"Delphi 10.2 Tokyo", u"Delphi 10.3 Rio",
    u"Delphi 10.4 Sydney", u"Delphi 11 Alexandria", u"Delphi 12 Athens"};
// CompilerVersion and RTLVersion of each version.
inline constexpr double cCompilerVersionValues[CompilerVersionCount] = {30.0, 31.0, 32.0, 33.0,
                                                                         34.0, 35.0, 36.0};
// The VERxxx symbol each version defines.
inline constexpr QStringView cCompilerVersionsVER[CompilerVersionCount] = {
    u"VER300", u"VER310", u"VER320", u"VER330", u"VER340", u"VER350", u"VER360"};

// The names an $IF comparison may test.
inline constexpr QStringView cKnownVars[] = {u"CompilerVersion", u"RTLVersion"};
// The comparison operators of an $IF comparison.
inline constexpr QStringView Operators[] = {u"<", u"<=", u"=", u"<>", u">", u">="};
// The text of a switch that is off or on.
inline constexpr QStringView SwitchState[] = {u"-", u"+"};

// The compiler version that contexts start with (DetectCompilerVersion): the version of the
// IDE the deliverable is built for. Delphi 12 Athens unless the deliverable's start-up sets
// its own entry.
TCompilerVersion BuildCompilerVersion();
void SetBuildCompilerVersion(TCompilerVersion Value);

// --- compiler switches -------------------------------------------------------------------

// A switch letter, "A" to "Z".
using TCompilerSwitch = QChar;
// One byte per switch, "A" first. Most switches hold 0 (off) or 1 (on); "A" (alignment)
// holds 1, 2, 4, 8 or 16, "Z" (minimum enumeration size) 1, 2 or 4, "Y" 0, 1 or the
// character code of "D".
using TCompilerSwitches = std::array<uint8_t, 26>;

// --- the compiler context ----------------------------------------------------------------

// What conditional compilation knows about the build of the code being read.
class TCompilerContext : public TPersistent {
public:
  TCompilerContext();
  ~TCompilerContext() override;
  const char* ClassName() const override { return "TCompilerContext"; }

  // From another context: defines, switches, $IF expressions and compiler version.
  void Assign(const TPersistent* Source) override;

  // Sets the version the deliverable is built for (BuildCompilerVersion).
  void DetectCompilerVersion();
  // Empties the defines and $IF expressions and restores the default switches; the
  // compiler version stays.
  void Reset();

  TCompilerVersion CompilerVersion() const { return FCompilerVersion; }
  void SetCompilerVersion(TCompilerVersion Value);

  // The lists as ";"-separated texts; setting replaces the whole list. Items are trimmed and
  // empty ones dropped.
  QString GetDefines() const;
  void SetDefines(const QString& Value);
  QString GetIfExpressions() const;
  void SetIfExpressions(const QString& Value);
  QString Defines() const { return GetDefines(); }
  QString IfExpressions() const { return GetIfExpressions(); }
  const TStringList& DefineList() const { return *FDefines; }
  const TStringList& IfExpressionList() const { return *FIfExpressions; }

  // Name is a user define, a built-in symbol or the VERxxx symbol of the compiler version.
  bool GetIsDefined(QStringView Name) const;
  // Adds or removes a user define; built-in symbols and VERxxx stay defined.
  void SetIsDefined(const QString& Name, bool Value);
  bool IsDefined(QStringView Name) const { return GetIsDefined(Name); }

  // The byte of a switch. A letter outside "A".."Z" (lower case letters count as upper case)
  // names no switch: it reads as 0 and is not written.
  uint8_t GetSwitches(TCompilerSwitch Switch) const;
  void SetSwitches(TCompilerSwitch Switch, uint8_t Value);
  uint8_t Switches(TCompilerSwitch Switch) const { return GetSwitches(Switch); }
  // "A8", "Z1", "YD", "R-", "C+"; empty for no switch.
  QString GetSwitchAsStr(TCompilerSwitch Switch) const;
  QString SwitchAsStr(TCompilerSwitch Switch) const { return GetSwitchAsStr(Switch); }
  // The whole switch set as one directive: "{$A8,B-,...,Z1}".
  QString GetCompilerSwitches() const;
  QString CompilerSwitches() const { return GetCompilerSwitches(); }
  // The default switches changed by the switch list of the directive Value. Raises
  // EAssertionFailed, and changes nothing, when Value does not begin with such a directive.
  void SetCompilerSwitches(const QString& Value);

  // Whether an $IF factor (without white space) holds: it is one of the $IF expressions, or a
  // comparison of CompilerVersion or RTLVersion with a number other than zero that holds.
  bool IsIfExpression(const QString& Expression) const;

  // All switches off, then C D G H I L N O P V X Z on, A 8 and Y "D".
  static TCompilerSwitches DefaultSwitches();

private:
  void SetDefaultSwitches() { FSwitches = DefaultSwitches(); }

  TCompilerVersion FCompilerVersion = dcmpDelphi12Win32;
  std::unique_ptr<TStringList> FDefines;
  std::unique_ptr<TStringList> FIfExpressions;
  TCompilerSwitches FSwitches{};
};

// --- the preprocessing tokenizer ---------------------------------------------------------

enum TCompilationConditionKind : uint8_t { cckIfDef, cckIfNDef, cckIfOpt, cckIf };

// One open condition.
struct TCompilationCondition {
  bool Value = false;        // this level's branch is active
  bool BranchFound = false;  // some branch of this level has been taken
  TCompilationConditionKind Kind = cckIfDef;
};
// The open conditions, innermost last.
using TConditionStack = std::vector<TCompilationCondition>;

KYX_EXCEPTION_CLASS(ECompilationConditionError, Exception)

using TConditionErrorEvent = std::function<void(const QString& Msg)>;
using TIncludeEvent = std::function<void(const QString& FileName)>;
// Finds an include file: its text into IncludeCode; FileName may become the full name.
using TResolveIncludeEvent = std::function<bool(QString& FileName, QString& IncludeCode)>;

// The long names of the switches ("ALIGN" for "A"), empty where a switch has none.
inline constexpr QStringView SwitchAliases[26] = {
    u"ALIGN",       u"BOOLEVAL",       u"ASSERTIONS",   u"DEBUGINFO",      u"",
    u"",            u"IMPORTEDDATA",   u"LONGSTRINGS",  u"IOCHECKS",       u"WRITEABLECONST",
    u"",            u"LOCALSYMBOLS",   u"TYPEINFO",     u"",               u"OPTIMIZATION",
    u"OPENSTRINGS", u"OVERFLOWCHECKS", u"RANGECHECKS",  u"",               u"TYPEDADDRESS",
    u"SAFEDIVIDE",  u"VARSTRINGCHECKS", u"STACKFRAMES", u"EXTENDEDSYNTAX", u"REFERENCEINFO",
    u"MINENUMSIZE"};

// The Pascal tokenizer with conditional compilation. While ParserEvaluatesConditions is on it
// evaluates $IFDEF, $IFNDEF, $IF, $IFOPT, $ELSE, $ELSEIF, $ENDIF and $IFEND against its
// compiler context, returns only the tokens of active code, records $DEFINE, $UNDEF and the
// compiler switches, and reads include files ($I, $INCLUDE) that OnResolveInclude finds in
// place of their directive. Switch lists and the directives it does not handle reach the
// caller when they stand in active code; at the very end comes one tkNone.
//
// Include files nest at most MaxIncludeDepth deep, and a file that is already being read is
// not read again inside itself. Include files cost what is read and copied for them (the
// characters of their text, the lines of the includer, a fixed amount each); one text, from
// loading to its end (or ClearConditionState), may spend at most MaxIncludeCost on them.
// Each of these limits ends the include with a condition error, and the directive is passed
// on.
//
// Error tokens in inactive code are passed over; in active code they behave as in the base
// tokenizer (UseErrorToken). UseENoMoreTokens applies at the end of the whole text only.
class TPreprocessedPascalTokenizer : public TPascalTokenizer {
public:
  static constexpr int MaxIncludeDepth = 32;
  static constexpr qsizetype IncludeFixedCost = 4096;
  static constexpr qsizetype MaxIncludeCost = qsizetype(256) * 1024 * 1024;

  static std::unique_ptr<TPreprocessedPascalTokenizer> Create();
  ~TPreprocessedPascalTokenizer() override;

  TTokenKind ReadToken() override;

  TCompilerContext* Context() const { return FContext.get(); }
  // Copies Value into the own context.
  void SetContext(const TCompilerContext* Value) { FContext->Assign(Value); }

  bool ParserEvaluatesConditions() const { return FParserEvaluatesConditions; }
  void SetParserEvaluatesConditions(bool Value) { FParserEvaluatesConditions = Value; }

  // Whether the current code is active: every open condition's branch is taken.
  bool CurCondition() const { return FCurCondition; }
  // Whether the last ReadToken passed over a directive it handled itself or over inactive
  // code on its way to the token it returned.
  bool PassedDirective() const { return FPassedDirective; }
  const TConditionStack& Conditions() const { return FConditions; }
  // How many includers are suspended: the nesting of the include file being read.
  int IncludeDepth() const { return static_cast<int>(FStateStack.size()); }

  // Forgets the open conditions and the suspended includers, so that the next text starts
  // with active code. LoadCode itself keeps them (include files are loaded with it).
  void ClearConditionState();

  TConditionErrorEvent OnConditionError;
  TIncludeEvent OnIncludeEnter;
  TIncludeEvent OnIncludeLeave;
  TResolveIncludeEvent OnResolveInclude;

protected:
  TPreprocessedPascalTokenizer();
  void Initialize() override;

  // Handles the current directive token; True when it was consumed (not for the caller).
  bool HandleDirective();
  // Text is the directive text without delimiters, in upper case. True when its first item
  // is a switch; the switches are applied while the code is active.
  bool HandleSwitchList(QStringView Text);
  bool HandleSwitch(QStringView Item);
  // Directive is the directive text without delimiters, as written.
  bool HandleDirectiveTokens(const QString& Directive);
  bool HandleIfDef();
  bool HandleIfNDef();
  bool HandleIfOpt();
  bool HandleIf();
  bool HandleElse();
  bool HandleElseIf();
  bool HandleEndIf();
  bool HandleIfEnd();
  // Word: the first word of the directive; the directive tokenizer stands on it.
  void HandleSwitchAlias(QStringView Word);
  void HandleSwitchAliasState(QChar Switch);
  static bool IsSwitchAlias(QStringView Word, QChar& Switch);
  bool IncludeFile(const QString& FileName);
  bool ResolveInclude(QString& FileName, QString& IncludeCode);
  void PushState(const QString& Code);
  bool PopState();
  void PushCondition(bool Condition, TCompilationConditionKind Kind);
  void PopCondition(TCompilationConditionKind Kind);
  void UpdateCurCondition();
  // Evaluates the rest of the directive after IF or ELSEIF.
  bool EvaluateIfExpression();
  bool EvaluateBooleanFactor(const QString& Factor);
  // Reports "Msg at line L; column C" with the current line's text: to OnConditionError when
  // assigned, else raised as ECompilationConditionError. Of a line longer than
  // MaxMessageLineLength only that many characters around the directive are quoted, cut ends
  // marked "...": a long line with many bad directives must not make every message carry all
  // of it.
  void ConditionError(const QString& Msg);
  static constexpr qsizetype MaxMessageLineLength = 256;
  void DoIncludeEnter(const QString& FileName);
  void DoIncludeLeave(const QString& FileName);

private:
  // The directives of the plainest form (a word, and for some a name), handled straight from
  // Text (the directive without delimiters, as written) as HandleDirectiveTokens would
  // handle them; False, with nothing done, for a directive that needs the general way.
  // Consumed is HandleDirectiveTokens's result.
  bool HandlePlainDirective(QStringView Text, bool& Consumed);

  // A suspended includer: its reading state, and its lines kept apart from the snapshot so
  // that they are shared rather than copied and split again.
  struct TSuspendedState {
    TTokenizerState State;
    std::unique_ptr<TTokenizerLines> Lines;
  };

  TConditionStack FConditions;
  std::unique_ptr<TCompilerContext> FContext;
  bool FCurCondition = true;
  bool FPassedDirective = false;
  std::vector<TSuspendedState> FStateStack;
  bool FParserEvaluatesConditions = false;
  // Reads the text of a directive; reused for every directive.
  std::unique_ptr<TPascalTokenizer> FDirectiveTokenizer;
  // What include files have cost since the text was loaded.
  qsizetype FIncludeCost = 0;
};

// --- the facade --------------------------------------------------------------------------

// A preprocessing tokenizer with ParserEvaluatesConditions on.
class TPascalPreprocessor : public TObject {
public:
  TPascalPreprocessor();
  ~TPascalPreprocessor() override;

  // Takes a new text; it starts with no open condition and no suspended include file.
  void LoadCode(const QString& ACode);
  TTokenKind ReadToken() { return FTokenizer->ReadToken(); }
  bool ReadIdent() { return FTokenizer->ReadIdent(); }
  bool ReadSymbol(QStringView Symbol) { return FTokenizer->ReadSymbol(Symbol); }
  bool ReadIdentPath(QString& IdentPath) { return FTokenizer->ReadIdentPath(IdentPath); }

  QString Token() const { return FTokenizer->Token(); }
  TTokenKind TokenKind() const { return FTokenizer->TokenKind(); }
  TPreprocessedPascalTokenizer* Tokenizer() const { return FTokenizer.get(); }
  TCompilerContext* Context() const { return FTokenizer->Context(); }
  void SetContext(const TCompilerContext* Value) { FTokenizer->SetContext(Value); }
  void SetOnConditionError(TConditionErrorEvent Value) { FTokenizer->OnConditionError = std::move(Value); }
  void SetOnResolveInclude(TResolveIncludeEvent Value) { FTokenizer->OnResolveInclude = std::move(Value); }

private:
  std::unique_ptr<TPreprocessedPascalTokenizer> FTokenizer;
};

// --- include files on disk ---------------------------------------------------------------

// The include file that Name, as written in a directive, names: a relative name is taken from
// Folder; "\" and "/" both separate folders, and a drive-rooted or "\"-rooted name is
// absolute. Tries the exact name, then each part of it without regard to case. Only a
// regular file counts. Empty when there is none.
QString FindIncludeFile(const QString& Name, const QString& Folder);
// Finds FileName as FindIncludeFile does and reads it with byte-order-mark detection: True
// with its text in IncludeCode and FileName replaced by the full name. False, with both
// unchanged, when there is no such regular file or it cannot be read.
bool LoadIncludeFile(QString& FileName, QString& IncludeCode, const QString& Folder);

// The two look-ups above keep the folder listings and the include texts they read, one set for
// the process that every thread shares, while the folders and files stay unchanged.
// ReleasePreprocessorCaches frees them (the next look-up starts afresh). The add-in's
// shut-down, the parser's (FinalizeParser) and the module cache's (FinalizeModuleCaches) call
// it, so that nothing of them outlives an unloaded add-in.
void ReleasePreprocessorCaches();
// How many folder listings and include texts the caches hold now.
int IncludeFileCacheEntries();

}  // namespace kyx
