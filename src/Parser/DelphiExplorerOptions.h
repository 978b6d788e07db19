// The Delphi explorer's companions: the parser options of the Pascal language, the identifier
// validator that understands generic type names, the observer that keeps the tokenizer
// switches and the language's validator in step with the language mode, the user's list of
// global delegates (procedural types whose properties are events everywhere), and the start-up
// and shutdown of the Delphi explorer unit.
//
// Threads: the options' FixEvents is written by one atomic exchange and read by the background
// parser; the language mode is the atomic DelphiLanguageMode. The synchronizer swaps the
// tokenizer switches and the validator under the parsing lock. The validator serialises its
// own checks, because the language hands the one validator to every thread. The global
// delegate names are replaced and looked up under the parsing lock.
#pragma once

#include "Engine/ModuleExplorers.h"
#include "Engine/PascalTokenizerHelpers.h"
#include "Engine/SourceLanguages.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kyx {

// --- options ----------------------------------------------------------------------------------

// The options of the Pascal parsers; the parser core derives its explorers' options from it.
class TCustomPascalExplorerOptions : public TModuleExplorerOptions {
public:
  const char* ClassName() const override { return "TCustomPascalExplorerOptions"; }
  static TSourceLanguageKind LanguageKind() { return lanPascal; }
  static std::unique_ptr<TCustomPascalExplorerOptions> Create() {
    return std::make_unique<TCustomPascalExplorerOptions>();
  }

  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();
};

// The parser options of the Pascal language as the options page shows and the settings store
// keeps them. Both published properties are always stored.
class TDelphiExplorerOptions : public TCustomPascalExplorerOptions {
public:
  // File extensions "pas;dpr;dpk;inc", FixEvents on.
  TDelphiExplorerOptions();
  const char* ClassName() const override { return "TDelphiExplorerOptions"; }
  static std::unique_ptr<TDelphiExplorerOptions> Create() { return std::make_unique<TDelphiExplorerOptions>(); }

  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // Also treat properties named "On" followed by a capital letter as events.
  bool GetFixEvents() const { return FFixEvents.load(std::memory_order_relaxed) != 0; }
  void SetFixEvents(bool Value) { FFixEvents.exchange(Value ? 1 : 0); }
  bool FixEvents() const { return GetFixEvents(); }
  // The Pascal language's mode (the global mode while no language exists). Setting it tells
  // the language's observers, so the synchronizer brings the tokenizers in step.
  TDelphiLanguageMode GetLanguageMode() const;
  void SetLanguageMode(TDelphiLanguageMode Value);
  TDelphiLanguageMode LanguageMode() const { return GetLanguageMode(); }

private:
  std::atomic<int32_t> FFixEvents{1};
};

// --- the generics-aware identifier validator ----------------------------------------------------

// Checks and splits names by reading them with a tokenizer helper, so generic parameter and
// argument lists ("TPair<K, V>", "A.B<T>.C") are understood. It is the helper's tokenizer
// context: malformed text ends the read through BadFormat, and the check answers False (or
// leaves its input unchanged); no check raises for malformed text.
class TPascalGenericsIdentValidator : public TPascalIdentValidator, public ITokenizerContext {
public:
  TPascalGenericsIdentValidator();
  ~TPascalGenericsIdentValidator() override;
  TPascalGenericsIdentValidator(const TPascalGenericsIdentValidator&) = delete;
  TPascalGenericsIdentValidator& operator=(const TPascalGenericsIdentValidator&) = delete;

  // The reference type name of the last part of a type path ("TPair<,>" for "A.TPair<K, V>");
  // TypeName itself when it is empty or cannot be read.
  QString ExtractRefTypeName(const QString& TypeName, bool IsTypeRef) override;
  // Methods may carry generic parameters ("Foo<T>"); resolution clauses are paths of two or
  // more parts ("IFoo<T>.Bar"), later parts may be reserved words.
  bool IsValidMemberName(TCodeItemKind MemberKind, const QString& Name) override;
  // Delegates, classes, interfaces and records: exactly one path part, generic parameters
  // allowed.
  bool IsValidTypeName(TCodeItemKind TypeKind, const QString& Name) override;
  // One type reference, with dots and generic arguments.
  bool IsValidTypeRefName(const QString& Name) override;
  // "A.TPair<K, V>" gives BaseName "A.TPair", ParamCount 2, TypeParams "<K, V>"; text that is
  // not a type path gives the input, 0 and an empty text.
  void SplitGenericTypeParams(const QString& Value, QString& BaseName, int& ParamCount,
                              QString& TypeParams) override;
  // "A.B<T>.C" gives Qualifier "A.B<T>" and Name "C" (True, also without a qualifier); text
  // that is not a type path gives Name the input, an empty Qualifier and False.
  bool SplitQualifierAndName(const QString& Value, bool IsTypeRef, QString& Name, QString& Qualifier) override;
  // Adds the comma-separated type references of Value; blank text adds nothing (True). Any
  // other separator or a malformed name clears TypeNames and gives False.
  bool SplitTypeRefNameList(const QString& Value, TStrings& TypeNames) override;

  // --- the tokenizer context of the own helper
  void BadFormat() override;
  void CheckAttributeIdent() override {}
  // Inside "<" lists a reserved word is invalid unless it is a constraint or type keyword;
  // in other lists as CheckReservedWord.
  void CheckParamListIdent(QChar StartChar) override;
  void CheckReservedWord() override;
  QString CompressParams(const QString& Value) override { return Value; }
  void EmitWarning(const QString&) override {}
  TTokens GetTokenFilter() override;
  void IncludeEnter(const QString&) override {}
  void IncludeLeave(const QString&) override {}
  bool IsReservedWord() override { return false; }
  TTokenKind ReadToken() override;
  bool ResolveInclude(QString& FileName, QString& IncludeCode) override;
  void SetTokenFilter(TTokens Value) override;

private:
  // Loads Text, runs Read with the reserved-word checks as given and answers whether the read
  // got through; only the silent abort of BadFormat is caught.
  template <class TRead>
  bool RunCheck(const QString& Text, bool CheckReservedWords, TRead Read);
  // The tokenizer has no token left.
  bool AtEnd() const;
  TPreprocessedPascalTokenizer* Tokenizer() const { return FTokenizerHelper->Tokenizer(); }

  bool FCheckReservedWords = true;
  std::unique_ptr<TPascalTokenizerHelper> FTokenizerHelper;
  bool FValid = true;
  // One check at a time: the helper and its tokenizer are the validator's state.
  std::recursive_mutex FCheckLock;
};

// --- the tokenizer synchronizer ------------------------------------------------------------------

// Keeps the tokenizer switches and the language's identifier validator in step with the
// language mode: "&" escapes after Delphi 7, generics from Delphi 2009 on.
class TTokenizerSynchronizer : public TLanguageObserver {
public:
  TTokenizerSynchronizer(QObject* AOwner, TSourceLanguage* ALanguage) : TLanguageObserver(AOwner, ALanguage) {}
  void Change() override;
};

// The synchronizer of the Pascal language; nullptr outside start-up and shutdown.
extern TTokenizerSynchronizer* TokenizerSynchronizer;

// --- global delegates --------------------------------------------------------------------------

// "GlobalDelegates.txt" in the shared data folder.
QString GlobalDelegatesFileName();
// Writes the built-in file (the resource "GLOBAL_DELEGATES") in place of any existing one.
// Failures go to the application's exception handler.
void InitGlobalDelegates();
// Reads the file (made first when missing) into the global delegate names: the text before
// the first "=" of each line, trimmed, kept when it is a valid delegate type name. Failures go
// to the application's exception handler and leave the names empty.
void LoadGlobalDelegates();
// Opens the file with the desktop's default application (ShellOpen). Raises
// EKvToolsException "Global Delegate Definition file not found:\r\n<file>" when it is missing,
// and the shell's message (ShellExecuteErrorMsg) when it could not be opened.
void EditGlobalDelegates();
// Whether TypeName is one of the global delegate names, without regard to case.
bool IsGlobalDelegate(const QString& TypeName);
// A copy of the global delegate names, in file order.
QStringList GlobalDelegateNames();

// --- start-up and shutdown ---------------------------------------------------------------------

// Adds the Pascal reserved words (69 words from "and" to "xor") to the Pascal language.
void InitLanguageReservedWords();

// Start-up of the Delphi explorer unit, after InitializeSourceLanguages: the reserved words,
// the synchronizer (told once), the empty global delegate list. Shutdown in reverse order.
// Calling the start-up twice does nothing the second time.
void InitializeDelphiExplorers();
void FinalizeDelphiExplorers();

}  // namespace kyx
