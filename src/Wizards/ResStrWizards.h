// The resource-string and constant wizards: module editor wizards that turn hard-coded literals
// of the unit in the editor into declared identifiers.
//
//   TCurTokenResStrWizard   the string at the cursor (or the selected text) becomes a
//                           resourcestring;
//   TCurTokenConstWizard    the string or number at the cursor (or the selected text) becomes a
//                           constant; TConvertConstWizard does the same under its own name;
//   TModuleResStrWizard     the literals of the whole unit, chosen and named in the module
//                           string dialog, become resourcestrings or constants, or their lines
//                           get a mark comment.
//
// A wizard's whole change to the unit in the editor is one edit batch. When the declarations go
// into another unit, that unit is written first: the literal in the editor is replaced only once
// its declaration is saved, and a failed save leaves the editor's text as it was. A wizard that
// cannot place its declarations (no interface part, no code part, no file named) refuses with a
// message before it changes anything.
//
// The two dialogs are reached through seams: the module string dialog is the editor factory's
// editor of type 127 (EditStringIdentTypes), the target-scope dialog is ResStrScopeDialogProc.
#pragma once

#include "Editing/ModuleEditors.h"
#include "Engine/ResStrUtils.h"
#include "Platform/Rtl/Types.h"
#include "World/DataTyp.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

namespace kyx {

class TRegistry;
class TStringList;
class TStrings;

// --- the target-scope dialog ---------------------------------------------------------------

// Shows the literal, number or expression of Data with its proposed identifier and lets the user
// choose where the declaration goes; on OK writes identifier, scope and file name back and
// answers True.
using TResStrScopeDialogFunc = std::function<bool(TResStrScopeData& Data)>;
// The dialog the single-string wizards run; by default AcceptResStrScope.
extern TResStrScopeDialogFunc ResStrScopeDialogProc;
// Accepts the data as proposed.
bool AcceptResStrScope(TResStrScopeData& Data);

// The literal (source text with quotes) split into lines for a declaration: a line breaks
// behind a break character (ASCII 1 to 126 other than "#", "$", the quote, digits, letters and
// "_"), so that no break falls inside a character code or a doubled quote; characters above 126
// never break. Every line but the last ends with "' +", every line from the second on starts
// with WrapIndent blanks and a quote. Lines are joined by CR LF; trailing white space is removed.
QString WrapPascalString(const QString& Literal, int WrapWidth, int WrapIndent);

// --- the single-string wizards -------------------------------------------------------------

// The literal found at the cursor.
struct TCurToken {
  QString Text;
  TTokenKind Kind = tkNone;
  int Line = 0;    // 0-based
  int Column = 0;  // 0-based column just behind the token
};

// What a single-string wizard takes out of the editor.
struct TStringExtraction {
  TRect Rect;  // raw columns; Right is the column just behind the extraction
  QString Token;
  TTokenKind Kind = tkNone;  // tkString, tkNumber, or tkNone for a selection
};

// The base of the wizards that read the literal at the cursor.
class TStringTokenWizard : public TModuleEditorWizard {
public:
  TStringTokenWizard(TModuleEditor* AEditor, TSectionType ATargetSection);

  // The language the wizard reads; SupportedLanguages holds it. None here.
  static TSourceLanguages SupportedLanguages() { return {}; }

  TSectionType TargetSection() const { return FTargetSection; }

  // The first string (and for constants: number) token on the cursor's line that ends at most
  // one column before the cursor's column or later. EKyxNothingSelectedOrFound ("No string
  // found at cursor position"; for constants "No string or number found at cursor position")
  // when the next such token lies on a later line or there is none. Needs FLines.
  TCurToken GetCurToken(int CursorLine, int CursorColumn) const;
  // The selection (its text trimmed, kind none) or the token at the cursor; the silent abort
  // when the cursor position cannot be read.
  TStringExtraction PrepareExtraction() const;

protected:
  // The edit buffer's lines while Run executes, else nil.
  TStrings* FLines = nullptr;
  // The 0-based line where the new identifier is used (-1: not known); the declaration must
  // come before it.
  int FUseLine = -1;
  TSectionType FTargetSection;
};

// The Pascal single-string wizard: declares the literal at the cursor in the chosen scope.
class TPascalStringTokenWizard : public TStringTokenWizard {
public:
  using TStringTokenWizard::TStringTokenWizard;

  static TSourceLanguageKind Language() { return lanPascal; }
  static TSourceLanguages SupportedLanguages() { return {Language()}; }

  void Run() override;

  // The identifier of the extraction: CreateResStr of its text (as a constant for the constant
  // wizards), with the module's name as module prefix while it is made.
  QString CreateIdentifier(const TStringExtraction& Extraction) const;

  // The scope and file the wizard proposes (InitializeScopes) and takes as its last ones
  // (FinalizeScopes); nothing here.
  virtual void FinalizeScopes(const TResStrScopeData& Data);
  // Inserts the declaration into the interface or implementation part of the unit in the
  // editor, below the section of the wizard's kind (a new section with a blank line and its
  // keyword when there is none).
  virtual void HandleModuleScope(const TResStrScopeData& Data, const QString& Declaration);
  virtual void InitializeScopes(TResStrScopeData& Data);
};

// A string at the cursor becomes a resourcestring.
class TCurTokenResStrWizard : public TPascalStringTokenWizard {
public:
  explicit TCurTokenResStrWizard(TModuleEditor* AEditor);
  // The last scope becomes the options' default string scope (limited to the string scopes),
  // the last file their default string file.
  static void InitializeSettings();
  void FinalizeScopes(const TResStrScopeData& Data) override;
  void InitializeScopes(TResStrScopeData& Data) override;

  static TIdentifierScope LastScope() { return FLastScope; }
  static const QString& LastFileName() { return FLastFileName; }

private:
  static inline TIdentifierScope FLastScope = risModuleImplementation;
  static inline QString FLastFileName;
};

// A string or number at the cursor becomes a constant.
class TCurTokenConstWizard : public TPascalStringTokenWizard {
public:
  explicit TCurTokenConstWizard(TModuleEditor* AEditor);
  static void InitializeSettings();
  void FinalizeScopes(const TResStrScopeData& Data) override;
  void InitializeScopes(TResStrScopeData& Data) override;

  static TIdentifierScope LastScope() { return FLastScope; }
  static const QString& LastFileName() { return FLastFileName; }

private:
  static inline TIdentifierScope FLastScope = risModuleImplementation;
  static inline QString FLastFileName;
};

// TCurTokenConstWizard under its own class name.
class TConvertConstWizard : public TModuleEditorWizard {
public:
  explicit TConvertConstWizard(TModuleEditor* AEditor);
  ~TConvertConstWizard() override;
  static TSourceLanguages SupportedLanguages() { return TCurTokenConstWizard::SupportedLanguages(); }
  void Run() override;

private:
  std::unique_ptr<TCurTokenConstWizard> FWizard;
};

// --- the module wizard -----------------------------------------------------------------------

// The lines that enclose a block of declarations the module wizard wrote (MarkSection).
inline constexpr QStringView ResStrSectionStartMarker = u"// START resource string wizard section";
inline constexpr QStringView ResStrSectionEndMarker = u"// END resource string wizard section";

class TModuleResStrWizard : public TModuleEditorWizard {
public:
  explicit TModuleResStrWizard(TModuleEditor* AEditor);
  ~TModuleResStrWizard() override;
  static TSourceLanguages SupportedLanguages() { return {lanPascal}; }

  // The options from (into) the open key, then InitializeSettings of both single-string
  // wizards.
  void LoadOptions(TRegistry& R) override;
  void SaveOptions(TRegistry& R) override;
  // Collects the unit's literals, lets the module string dialog choose and name them (again
  // after a rescan request), converts the unit's text, inserts the declarations and reports
  // "%d strings were converted\r\n%d lines were marked (custom or not localized)". Nothing found:
  // ends without a message.
  void Run() override;

  // Writes the converted text and the declarations: into the unit in the editor, or, with the
  // external file as default scope, the declarations into that file (saved first) and the
  // converted text into the editor with the file's unit added to the implementation uses clause.
  void InsertStringSections();
  // Inserts the resourcestring and const declarations of the list into Code's interface
  // (Interface) or implementation part. UnitName names the text in a refusal (empty: the unit in
  // the editor).
  void InsertStringSectionsInCode(QString& Code, bool Interface, const QString& UnitName = QString());

  TStringTokenList& Items() { return *FItems; }
  const QString& UnitCode() const { return FUnitCode; }
  void SetUnitCode(const QString& Value) { FUnitCode = Value; }

private:
  std::unique_ptr<TStringList> FIdentSection;
  std::unique_ptr<TStringTokenList> FItems;
  QString FUnitCode;
};

// Sets both single-string wizards' last scope and file to the options' defaults (the state at
// start-up; tests call it between cases).
void ResetResStrWizardScopes();

// Start-up: registers TConvertConstWizard, TCurTokenResStrWizard, TCurTokenConstWizard and
// TModuleResStrWizard with the module editor wizards and resets the last scopes. Shutdown:
// unregisters them and puts the target-scope dialog back to its default.
void InitializeResStrWizards();
void FinalizeResStrWizards();

}  // namespace kyx
