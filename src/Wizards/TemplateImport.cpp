/*
 * Builds a module's text from a class template file in one pass: declarations are collected from
 * the lines, the user's answers and the caller's context entries are merged into one name=value
 * list, and each line then runs through a macro expander loaded with that list. Answers enter the
 * list before context entries, so they win when names clash. The editing hooks are the route by
 * which the editor reaches this code.
 */
#include "Wizards/TemplateImport.h"

#include "Editing/EditingHooks.h"
#include "Engine/MacroExp.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Wizards/SurroundHandler.h"
#include "World/ClassEx.h"

namespace kyx {

namespace {

const QString SDefineMacro = QStringLiteral("DEFINEMACRO:");

// The name=description declarations of the lines, in order of first declaration.
void CollectDeclarations(const TStrings& Code, TStrings& Declarations) {
  for (int i = 0; i < Code.Count(); ++i) {
    const QString line = Code.Get(i);
    // The marker is matched case-sensitively anywhere in the line, and what precedes it is
    // ignored: "// DEFINEMACRO:Author=Your name" yields the name "Author" and the description
    // "Your name".
    const qsizetype at = line.indexOf(SDefineMacro);
    if (at < 0) continue;
    const QString declaration = line.mid(at + SDefineMacro.size());
    const qsizetype eq = declaration.indexOf(u'=');
    const QString name = eq < 0 ? declaration : declaration.left(eq);
    const QString description = eq < 0 ? QString() : declaration.mid(eq + 1);
    if (name.isEmpty()) continue;
    Declarations.SetValues(name, description);
  }
}

bool IsDeclared(const TStrings& Declarations, const QString& Name) {
  for (int i = 0; i < Declarations.Count(); ++i)
    if (Declarations.Names(i).compare(Name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

void PrepareTemplateImportEx(const QString& FileName, TStrings& Code, const TStrings& Context) {
  TStringList lines;
  LoadStringsFromFile(lines, FileName);

  TStringList declared;
  CollectDeclarations(lines, declared);
  TStringList macros;
  if (declared.Count() > 0) {
    // The parameters procedure overwrites descriptions with values, so it works on a copy; the
    // untouched list still tells below which names were declared. An empty slot counts as a
    // cancel.
    macros.Assign(&declared);
    if (!TemplateParametersProc || !TemplateParametersProc(macros)) Abort();
  }
  for (int i = 0; i < Context.Count(); ++i) {
    const QString entry = Context.Get(i);
    const qsizetype eq = entry.indexOf(u'=');
    // Skips entries without "=", with an empty name or with an empty value: "ClassName=" has eq 9
    // and size 10, so 10 >= 10 drops it.
    if (eq <= 0 || eq + 1 >= entry.size()) continue;
    if (!IsDeclared(declared, entry.left(eq))) macros.Add(entry);
  }

  // Declared before the expander so that it is destroyed after it: the phrases outlive the
  // expander that refers to them.
  TObjectList owned(true);
  TMacroExpander root(nullptr, QStringLiteral("<!"), QStringLiteral("!>"));
  TMacro* found = nullptr;
  for (int i = 0; i < macros.Count(); ++i) {
    const QString entry = macros.Get(i);
    const qsizetype eq = entry.indexOf(u'=');
    const QString name = eq < 0 ? entry : entry.left(eq);
    // A name given twice (a context entry in another case) keeps its first value.
    if (!IsValidMacroIdent(name.trimmed()) || root.FindUnaliasedMacro(name.trimmed(), found)) continue;
    owned.Add(root.AddPhrase(name, eq < 0 ? QString() : entry.mid(eq + 1)));
  }
  for (int i = 0; i < lines.Count(); ++i) root.SetInput(lines.Get(i));
  Code.Assign(root.Output());
}

void PrepareTemplateImport(const QString& FileName, TStrings& Code, const QString& ClassName) {
  TStringList context;
  context.Add(QStringLiteral("ClassName=") + ClassName);
  PrepareTemplateImportEx(FileName, Code, context);
}

void InitializeTemplateImport() {
  TEditingHooks& hooks = EditingHooks();
  // The hook passes the class name before the strings, the function takes them the other way
  // round.
  hooks.PrepareTemplateImport = [](const QString& FileName, const QString& ClassName, TStrings& Strings) {
    PrepareTemplateImport(FileName, Strings, ClassName);
  };
  hooks.PrepareTemplateImportEx = [](const QString& FileName, const TStrings& Context, TStrings& Strings) {
    PrepareTemplateImportEx(FileName, Strings, Context);
  };
}

void FinalizeTemplateImport() {
  TEditingHooks& hooks = EditingHooks();
  hooks.PrepareTemplateImport = nullptr;
  hooks.PrepareTemplateImportEx = nullptr;
}

}  // namespace kyx
