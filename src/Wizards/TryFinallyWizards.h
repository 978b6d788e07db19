// The try-finally wizard: a surround wizard that puts "try" before the selected statements and
// a "finally" part after them whose statement undoes what the line above the selection did.
// A line that assigns a newly created object to a local variable of the routine is undone by
// freeing the variable, and GetMem on a local pointer by FreeMem; a line holding a word of a
// word pair (BeginUpdate, Inc, Lock, crHourGlass, ...) is undone by the same line with the
// partner word. Nothing the routine does not own is released: a field or property the object
// keeps, the result, a parameter, a variable of a record type or a name the routine does not
// declare leave the finally part empty, with the caret in it.
//
// Rules: "TryFinallyWizard.txt" in the shared data folder, a UTF-8 ini file with two sections
// per language, named by the language's display name: "<name>.TryWizard" with one line
// word=partner per pair (tried in file order), and "<name>.TryWizard.Destruction" whose value
// "Code" frees an instance ("__instance__" stands for it, in any letter case). A missing or
// empty word-pair section, and a missing or empty "Code", are written with the built-in lines
// on first use; a section holding any line is used as it stands.
//
// Texts: the predefined snippets "try" and "finally" (macro "FinallyCode") of the Pascal snippet
// type "try-finally-wizard", which the user may override; a leading tab in them stands for one
// block indent.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Types.h"
#include "World/DataTyp.h"

#include <QString>

namespace kyx {

struct TSurroundTemplateData;
class TModuleEditorOptions;

// The name of the rules file in the shared data folder.
inline constexpr char16_t TryFinallyWizardFileName[] = u"TryFinallyWizard.txt";
// The snippet type of the wizard's texts, its macro and its two snippets.
inline QString TryFinallySnippetType() { return QStringLiteral("try-finally-wizard"); }
inline QString TryFinallyCodeMacro() { return QStringLiteral("FinallyCode"); }
inline QString TrySnippetName() { return QStringLiteral("try"); }
inline QString FinallySnippetName() { return QStringLiteral("finally"); }
// The built-in texts of the two snippets.
QString DefaultTrySnippetCode();
QString DefaultFinallySnippetCode();

// The wizard of one language over the code lines of a module and the selection in them.
class TTryFinallyWizard : public TObject {
public:
  ~TTryFinallyWizard() override;

  // Fills Data: Prefix (the "try" part), Postfix (the "finally" part with the statement that
  // undoes the line above the selection), IndentLevel 1 and CursorInSelection; when the
  // statement is the caret marker alone, the cursor goes to that marker instead (the user
  // types the statement there). Raises the rules file's error when defaults cannot be written.
  void Run(TSurroundTemplateData& Data);

  // The full name of the rules file; empty when the shared data folder is unknown.
  static QString IniFileName();
  // Makes sure the Pascal word-pair section exists, then opens the rules file with the
  // desktop's handler; raises EKvToolsException when nothing opens it.
  static void EditWizardWordList();

  // List receives the word=partner lines of the language's word-pair section; a missing or
  // empty section is filled with the built-in pairs and the file written first. Raises
  // EIniFileException when the file cannot be read or written.
  void LoadTryWizardWordList(TStrings& List) const;
  // The destruction statement of the rules file ("Code" of the destruction section), written
  // with its default first when it is missing or empty.
  QString DestructionCode() const;

  // Whether Line holds Word as a whole word: an occurrence counts when the characters on both
  // sides of it are of another class (identifier characters: digits, "_" and letters; all
  // others) than its own first and last character, or the line ends there. Letters compare as
  // the language says. Index receives the 1-based index of the first occurrence that counts.
  // An empty word is never found.
  bool ContainsWord(const QString& Word, const QString& Line, int& Index) const;
  // Whether the characters at the 1-based indexes are of different classes; an index outside
  // the line counts as a boundary.
  static bool IsWordBoundery(const QString& Line, int Index1, int Index2);
  // When Line holds Word as a whole word, that occurrence is replaced by Partner and True
  // returned; otherwise Line stays as it is.
  bool ReplaceWord(const QString& Word, const QString& Partner, QString& Line) const;
  // The code line at a 0-based index; empty outside the code lines.
  QString GetCodeLine(int Index) const;
  // The module editor options of the wizard's language (block indent, tabs).
  TModuleEditorOptions* Options() const;

  const TStrings* Code() const { return FCode; }
  TSourceLanguageKind Language() const { return FLanguage; }
  const TRect& Selection() const { return FSelection; }

  // Appends the built-in word pairs (word=partner lines) to List.
  virtual void AssignDefaultTryWizardList(TStrings& List) const = 0;
  // Fills Prefix and Postfix of Data from the language's snippets and the finally statement.
  virtual void AssignSnippets(TSurroundTemplateData& Data, const QString& FinallyCode) const = 0;
  // The statement before the word pairs are tried. Base: the caret marker ">|<".
  virtual QString DefaultFinallyCode(const QString& Line) const;
  // Whether Line constructs an object. Base: False.
  virtual bool IsInstanceConstruction(const QString& Line) const;
  // The variable whose memory Line allocates (Pascal: the first argument of a GetMem call that
  // starts the line); empty for none. Base: empty.
  virtual QString AllocatedMemory(const QString& Line) const;
  // The statement that frees the memory of the variable. Base: the caret marker.
  virtual QString MemoryRelease(const QString& Variable) const;
  // Whether Name is a local variable that the routine around the 0-based line LineIndex
  // declares, of a type that is freed (no record). ConstructedType is the type named in the
  // construction (empty when none), Declared whether the line itself declares the name
  // (an inline declaration). Base: False.
  virtual bool IsOwnLocal(const QString& Name, int LineIndex, const QString& ConstructedType, bool Declared) const;

protected:
  // ACode is not owned; nullptr reads as no code lines.
  TTryFinallyWizard(const TStrings* ACode, TSourceLanguageKind ALanguage, const TRect& ASelection);

  // True while Run works on a line whose leading "var " or "const " it took away (an inline
  // declaration): the instance then ends before the declaration's type.
  bool FInlineDeclaration = false;

private:
  QString WordPairSection() const;
  QString DestructionSection() const;

  const TStrings* FCode;
  TSourceLanguageKind FLanguage;
  TRect FSelection;
};

// The Pascal rules.
class TPascalTryFinallyWizard : public TTryFinallyWizard {
public:
  TPascalTryFinallyWizard(const TStrings* ACode, const TRect& ASelection);

  void AssignDefaultTryWizardList(TStrings& List) const override;
  // Prefix: the "try" snippet; Postfix: the "finally" snippet with FinallyCode expanded, its
  // leading white space re-filled at the block indent (tabs or spaces as the options say),
  // trailing white space removed.
  void AssignSnippets(TSurroundTemplateData& Data, const QString& FinallyCode) const override;
  // With ":=" in Line: the destruction statement for the text before the first ":=" (for an
  // inline declaration only its name, before the type); otherwise the caret marker.
  QString DefaultFinallyCode(const QString& Line) const override;
  // True when, after the first ":=", an identifier "Create" follows a ".".
  bool IsInstanceConstruction(const QString& Line) const override;
  // "GetMem(P, ...)": P.
  QString AllocatedMemory(const QString& Line) const override;
  // "FreeMem(P);".
  QString MemoryRelease(const QString& Variable) const override;
  // Reads the routine from a parse of the code lines: its var sections and the inline
  // declarations of its body above the line. A routine whose text does not parse owns nothing.
  bool IsOwnLocal(const QString& Name, int LineIndex, const QString& ConstructedType, bool Declared) const override;
};

// Unit start-up: defines the snippet type in the Pascal snippet store (when the stores exist
// and it is not there yet) and installs EditingHooks().TryFinallyWizard. The shut-down puts
// the hook's default back.
void InitializeTryFinallyWizards();
void FinalizeTryFinallyWizards();

}  // namespace kyx
