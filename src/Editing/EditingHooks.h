// The services of the refactoring, wizard and template layers that the editing engine calls,
// one function each, named after the service. Each has a headless default; the real
// implementations install themselves at start-up and tests install their own.
#pragma once

#include "Platform/Rtl/Types.h"
#include "World/DataTyp.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kyx {

class TClassItem;
class TCodeItem;
class TList;
class TModuleEditor;
class TKyxRenameLocalData;
class TStrings;
class TEditorInterface;
class TIntList;
class IKyxDocParser;
class TSurroundTemplateContext;
struct TSurroundTemplateData;

// What the host tells of its active project.
struct TActiveProjectFacts {
  // "VCL", "FMX" or empty.
  QString FrameworkType;
  // The names of the project's modules.
  QStringList ModuleNames;
  // The active build configuration's "DCC_UnitSearchPath", "DCC_UnitAlias" and "DCC_Namespace".
  QString UnitSearchPath;
  QString UnitAliases;
  QString UnitScopeNames;
};

// The settings the uses-clause formatter runs with.
struct TUsesClauseFormatterSetup {
  int MaxLineLength = 80;
  int Indentation = 2;
  bool Compressed = true;
  QStringList ModuleUnits;
  QString SearchPath;
  QString UnitAliases;
  QString UnitScopeNames;
  // Empty: no grouping.
  QString GroupNames;
};

struct TEditingHooks {
  // Shows the templates of the context's store and fills Data from the chosen one; False when
  // nothing was chosen. Default: nothing chosen (the template handler installs itself).
  std::function<bool(TSurroundTemplateContext& Context, TSurroundTemplateData& Data)> SurroundWithHandler;
  // --- Code template import and snippet store ---
  // Load a code template file into Strings with its macros expanded: with the target class
  // name as the class-name macro, or with a macro context. Empty: not available.
  std::function<void(const QString& FileName, const QString& ClassName, TStrings& Strings)> PrepareTemplateImport;
  std::function<void(const QString& FileName, const TStrings& Context, TStrings& Strings)> PrepareTemplateImportEx;
  // The code of a named snippet of the language's store; raises when there is none. Empty:
  // the language's store of CodeSnippetStores().
  std::function<QString(TSourceLanguageKind Language, const QString& SnippetType, const QString& SnippetName)>
      GetSnippetCode;

  // --- text commands and surround templates ---
  // Runs the multi-line surround dialog on Data (prefix, postfix and flags); False when it was
  // cancelled. Default: cancelled.
  std::function<bool(TSurroundTemplateData& Data)> MultiLineSurroundDialog = [](TSurroundTemplateData&) {
    return false;
  };
  // Moves the editor's selection to the next or previous occurrence of the identifier at the
  // cursor; CustomSearch: of an identifier the searcher asks for first. Default: nothing.
  std::function<void(TEditorInterface* Editor, TSourceLanguageKind Language, bool Forward, bool CustomSearch)>
      IdentifierSearcher = [](TEditorInterface*, TSourceLanguageKind, bool, bool) {};

  // --- the host's message view and project facts ---
  // Adds a line to the message view (Line is 1-based). Default: the debug log.
  std::function<void(const QString& FileName, const QString& Text, int Column, int Line)> AddMessage;
  // Brings the message view to the front. Default: nothing.
  std::function<void()> ShowMessages = [] {};
  // The active project; none by default.
  std::function<std::optional<TActiveProjectFacts>()> ActiveProject = [] {
    return std::optional<TActiveProjectFacts>();
  };
  // The host's library path. Default: empty.
  std::function<QString()> LibraryPath = [] { return QString(); };
  // Text with the host's root macros expanded. Default: unchanged.
  std::function<QString(const QString& Text)> ExpandRootMacro = [](const QString& Text) { return Text; };

  // --- uses clauses ---
  // Asks for units to use (comma text) and the target clause; False when cancelled. Default:
  // cancelled.
  std::function<bool(QString& Modules, bool& IsPublic)> UseUnitDialog = [](QString&, bool&) { return false; };
  // Reads the interface uses clause of the pseudo unit in Code and writes the formatted clause
  // lines into Target. Empty: not available.
  std::function<void(const TUsesClauseFormatterSetup& Setup, const TStrings& Code, TStrings& Target)>
      UsesClauseFormatter;

  // --- statement wizards ---
  // The try-finally wizard over the code lines and the selection: fills prefix, postfix and
  // flags of Data; False when it was cancelled. Default: cancelled.
  std::function<bool(const TStrings& Code, const TRect& Selection, TSurroundTemplateData& Data)> TryFinallyWizard =
      [](const TStrings&, const TRect&, TSurroundTemplateData&) { return false; };
  // Selects the expression around the cursor of the module editor's view (reading its module
  // and code lines). Default: the selection stays as it is.
  std::function<void(TModuleEditor& Editor)> ParenthesesSelectionWizard = [](TModuleEditor&) {};

  // --- class-body sorters ---
  // The plain and the reformatting Pascal sorter: Text receives the sorted body of Container
  // (the lines between its heading and its closing line) from Members in their new order.
  // Empty: not available.
  using TClassBodySorter =
      std::function<void(TCodeItem* Container, TList& Members, QString& Text, TModuleEditor* Editor)>;
  TClassBodySorter PascalSorter;
  TClassBodySorter ReformattingPascalSorter;

  // --- documentation ---
  // A new documentation parser for a prolog editor. Empty: a parser that finds no
  // documentation and reports nothing modified (KyxPrologEditors.h).
  std::function<std::unique_ptr<IKyxDocParser>()> CreateDocParser;

  // --- renaming in a scope ---
  // The rename-in-scope dialog: fills the replacement, the chosen scope and the options of
  // Data; False when it was cancelled. Default: cancelled.
  std::function<bool(TKyxRenameLocalData& Data)> RenameLocalForm = [](TKyxRenameLocalData&) { return false; };

  // --- interface wizard ---
  // Runs when an interface's members are pasted into a class (Target), with the pasted
  // interface (Source, a class of the paste buffer) before the members are inserted; it may
  // work on the target class through Editor. Default: does nothing.
  std::function<void(TModuleEditor& Editor, TClassItem* Target, TClassItem* Source)> InterfaceWizard =
      [](TModuleEditor&, TClassItem*, TClassItem*) {};

  // --- class operators ---
  // The "Create Operators" dialog for Target: Operators (empty when it opens) receives the
  // chosen indexes into DelphiOperatorDefinitions(); False when it was cancelled. Default:
  // cancelled.
  std::function<bool(TClassItem* Target, TIntList& Operators)> DelphiOperatorsForm = [](TClassItem*, TIntList&) {
    return false;
  };
};

// The one table of hooks.
TEditingHooks& EditingHooks();
// Puts every hook back to its default.
void ResetEditingHooks();

}  // namespace kyx
