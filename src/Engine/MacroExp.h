// The text-substitution engine behind every template feature: template lines carry macro
// references (with the usual tags: "<!Name!>", "<! name !>", "<!m(a, 'b,c', [d,e])!>") that
// are replaced, line by line, by the text of named macros, with nested expansion, macro
// parameters, a depth limit, cycle detection and indentation of multi-line values.
//
// A reference lies wholly on one line. A name is one or more of 0-9, A-Z, a-z and "_" and is
// compared without regard to case. Every other mark a template holds is plain text here.
#pragma once

#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kyx {

class TDictionary;
class TStringList;
class TStrings;

// A fatal expansion error.
KYX_EXCEPTION_CLASS(EMacroExpansionError, EKvToolsException)

// One named macro: its text (one entry a line) and its formal parameters.
class TMacro : public TListable {
public:
  KYX_LISTABLE_CLASS(TMacro)
  using TValidateRenameEvent = std::function<void(TMacro* Macro, const QString& NewName)>;

  // Both lists are created and wired to OnChange; then the name is set (an empty name is
  // kept silently).
  explicit TMacro(const QString& AName);
  ~TMacro() override;

  // Class operations: keys are the names, compared without regard to case.
  static int Compare(void* Key1, void* Key2);
  static bool IsSortable() { return true; }
  static void* KeyOf(TListable* Item);

  QString ItemDescription() const override { return FName; }

  TStringList* Lines() const { return FLines.get(); }
  TStringList* Parameters() const { return FParameters.get(); }
  const QString& Name() const { return FName; }
  // Trims the value; an unchanged name does nothing; an empty one raises EKvToolsException
  // "Empty macro identifiers not allowed"; then OnValidateRename (which may raise to refuse),
  // the new name, OnNameChange.
  void SetName(const QString& Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnNameChange;
  TValidateRenameEvent OnValidateRename;

private:
  void WireStrings(TStringList& Strings);

  std::unique_ptr<TStringList> FLines;
  QString FName;
  std::unique_ptr<TStringList> FParameters;
};

// One expansion context. A root has no parent; each macro reference is expanded in a child
// context whose parent is the context that met the reference.
class TMacroExpander : public TObject {
public:
  using TErrorEvent = std::function<void(TMacroExpander* Sender, const QString& Msg)>;

  // Sets the tags through their setters; Expanding and IgnoreUndefinedMacros True. The macro
  // list refuses duplicate names (dupDestroy) and owns its macros only in a child context:
  // the macros of a root belong to the caller.
  TMacroExpander(TMacroExpander* AParent, const QString& AStartTag, const QString& AEndTag);
  ~TMacroExpander() override;

  // Appends the macro and returns it. A name already defined in this context (ignoring case):
  // the macro is destroyed and EContainerError is raised.
  TMacro* AddMacro(TMacro* AMacro);
  // A macro of that name whose lines are Text split into lines (an empty text gives one empty
  // line), added with AddMacro.
  TMacro* AddPhrase(const QString& AName, const QString& Text);

  // FindUnaliasedMacro, then FindAliasedMacro; sets CurMacro to the result (nullptr when none).
  bool FindMacro(const QString& AName, TMacro*& AMacro);
  // This context's macros in order, then the parent's, up to the root.
  bool FindUnaliasedMacro(const QString& AName, TMacro*& AMacro) const;
  // The first non-empty alias of the name from this context up to the root, looked up with
  // FindUnaliasedMacro from this context.
  bool FindAliasedMacro(const QString& AName, TMacro*& AMacro) const;

  // 1-based position of the start tag in Line (case-sensitive), 0 when absent.
  int StartTagPos(const QString& Line) const;
  bool NeedsExpanding(const QString& Line) const { return StartTagPos(Line) > 0; }
  // The number of ancestors; EKvToolsException "Cycle error in CheckExpansionDepth" when the
  // context is among its own ancestors.
  int ExpansionDepth() const;

  TDictionary* Aliases() const { return FAliases.get(); }
  TMacro* CurMacro() const { return FCurMacro; }
  const QString& EndTag() const { return FEndTag; }
  // Empty, or beginning with "(": EKvToolsException "Illegal EndTag %s".
  void SetEndTag(const QString& Value);
  bool Expanding() const { return FExpanding; }
  void SetExpanding(bool Value) { FExpanding = Value; }
  bool IgnoreUndefinedMacros() const { return FIgnoreUndefinedMacros; }
  void SetIgnoreUndefinedMacros(bool Value) { FIgnoreUndefinedMacros = Value; }
  const QString& Input() const { return FInput; }
  // Stores the line and expands it at once; the produced lines are appended to Output.
  void SetInput(const QString& Value);
  TMacro* Macros(int Index) const;
  int MacroCount() const;
  TStringList* Output() const { return FOutput.get(); }
  TMacroExpander* Parent() const { return FParent; }
  const QString& StartTag() const { return FStartTag; }
  // Empty: EKvToolsException "Empty StartTag".
  void SetStartTag(const QString& Value);
  // Only the root's value counts: a child answers its root's.
  bool ThroughputUndefined() const;
  void SetThroughputUndefined(bool Value) { FThroughputUndefined = Value; }

  TErrorEvent OnError;

private:
  void Expand(const QString& Line);
  // Reads the argument list at the start of Rest (when it begins with "(") into Args and
  // removes it from Rest. MacroName names the macro in the syntax error.
  void ExtractParameters(QString& Rest, QStringList& Args, const QString& MacroName);
  void RemoveEndTag(QString& Rest);
  // The lines a child context makes of AMacro with the given argument texts.
  QStringList ExpandReference(TMacro* AMacro, const QStringList& Args);
  void UndefinedMacro(const QString& AName);
  // Adds the size of an expanded reference (its lines, each with Indent) to the root's count;
  // past the budget of one root expansion: the fatal error "Expansion too large in macro %s".
  void ChargeExpansion(const QStringList& Lines, qsizetype Indent, const QString& MacroName);
  // Reports a message; a fatal one raises EMacroExpansionError.
  void Error(const QString& Msg, bool Fatal);

  std::unique_ptr<TDictionary> FAliases;
  TMacro* FCurMacro = nullptr;
  QString FEndTag;
  bool FExpanding = true;
  bool FIgnoreUndefinedMacros = true;
  QString FInput;
  std::unique_ptr<TEditableList> FMacros;
  std::unique_ptr<TStringList> FOutput;
  TMacroExpander* FParent = nullptr;
  QString FStartTag;
  bool FThroughputUndefined = false;
  // Counted at the root only: the characters inserted by every reference of its expansion.
  qint64 FExpansionSize = 0;
};

// Expands a whole template with the name=value entries of Macros (tags "<!" and "!>";
// undefined references stay as written). Every output line ends with CR LF; an empty text,
// or one whose lines were all dropped, gives an empty result. Fatal errors raise
// EMacroExpansionError.
QString ExpandMacros(const QString& Text, const TStrings& Macros);

// True when AName is not empty and holds only 0-9, A-Z, a-z and "_".
bool IsValidMacroIdent(const QString& AName);

}  // namespace kyx
