// The linked-module analyzer without its window: opens a project (its source and its
// compiled file), lists the RCDATA resources of the compiled file and, from the detailed
// linker map file beside the compiled file, every unit and bound resource file the linker put
// into the program, with the source found for each unit, the class of its form and the
// module reports.
//
// Files: the map file is the compiled file with the extension ".map" (the project source with
// that extension when no compiled file is named). Relative names in the map file and the "in"
// paths of the project's uses clause are taken from the map file's folder; the current
// directory of the process is never changed. Names written on Windows may use "\" or "/";
// a file is found under its exact name, else without regard to case within its folder.
//
// Messages to the user go through the message bus (TErrorDialogMessage); progress texts go to
// OnProgress. The engine never processes pending events. Main thread only. The analysis
// parses the project source: the program starts the parser first (InitializeParser).
#pragma once

#include "IDEExplorer/ModuleAnalyzer/Kyx.ModuleAnalyzer.Context.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TTextStream;
class TUsesClause;

// One name of a map file: a unit, or the full name of a bound resource file.
struct TMapModule {
  QString Name;
  bool BoundResource = false;
};

// The names read from a map file, in the order found; unit names once each, without regard
// to case.
class TMapModuleList {
public:
  // Appends a unit name unless one equal to it without regard to case is listed; true when
  // appended.
  bool AddUnit(const QString& UnitName);
  bool ContainsUnit(const QString& UnitName) const;
  // Appends a bound resource file (full name); not checked for repeats.
  void AddBoundResource(const QString& FileName);
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  const TMapModule& Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }

private:
  std::vector<TMapModule> FItems;
  QSet<QString> FFoldedUnits;
};

// One row of the module list.
struct TModuleRow {
  QString Caption;   // the unit name, or the resource file's name without folder
  QString Path;      // the file found (empty when none), or the resource file's full name
  QString Resource;  // the form class, "Custom Resource", or empty
  TReportModule Kind = rmNotFound;
  // The row's last column: ReportModuleText of its kind.
  QString KindText() const { return ReportModuleText(Kind); }
};

// The module list's order of two rows for a column (0 caption, 1 path, 2 resource, 3 kind
// text): the column's texts without regard to case, equal texts of columns 1 to 3 by caption;
// negated when Descending.
int ModuleListCompare(const TModuleRow& Row1, const TModuleRow& Row2, int Column, bool Descending);

// What the module report holds; the defaults are those of the report dialog.
struct TModuleReportOptions {
  TReportModules Modules{rmResource};
  TReportColumns Columns{rcPath, rcResource};
  TSeparator LineSeparator = seCRLF;
  TSeparator ColumnSeparator = seTAB;
  // Each value in double quotes, quotes inside it doubled.
  bool UseQuotes = false;
  // Only the rows the caller marks as selected.
  bool SelectedOnly = false;
  QString FileName;
};

class TModuleAnalyzerEngine : public TObject {
public:
  TModuleAnalyzerEngine();
  ~TModuleAnalyzerEngine() override;

  // The host context, made on first use from ModuleAnalyzerContextClass.
  TModuleAnalyzerContext* Context();

  // In state psNone: opens the context's current project (when it names one) with its
  // current target, and analyses it at once when the file named like the project with the
  // extension ".map" exists.
  void OpenDefaultProject();
  // Closes the open project, takes both names, lists the resources of the target and enters
  // psLoaded. Any error closes the project again and reaches the caller.
  void OpenProject(const QString& ProjectSource, const QString& ProjectTarget);
  // Back to psNone: names, uses clause, module rows and search path cleared; the resources
  // list stays until the next project is opened.
  void CloseProject();
  // Refills the resources list from the compiled file (requires a project).
  void LoadProjectResources();
  // Builds the module rows from the map file (requires a project). A missing map file or
  // project source is reported through the message bus and leaves psLoaded; so does any
  // error, which reaches the caller. Success enters psAnalyzed.
  void AnalyseProject();
  // The first uses clause of the project source, with its "in" paths.
  void ReadUsesClause();
  // The search path for the project source: its folder, the context's project search path
  // (relative entries from the project's folder), then the IDE library "Search Path" and
  // "Browsing Path" of the running IDE (none while the IDE host has not set the IDE version).
  void ReadPaths(const QString& ProjectSource);
  // Appends the units and bound resource files of the map file to Modules. Raises
  // EFileStreamError when the map file cannot be read.
  void ExtractModules(const QString& MapFile, TMapModuleList& Modules);
  // The source of a unit: its existing "in" path, else the first folder of the search path
  // holding the unit name with ".pas", then ".dpr". False with ModuleFile empty when none.
  bool LocateModuleFile(const QString& UnitName, QString& ModuleFile) const;
  // The form class of the form file beside UnitFile (same name, extension ".dfm"); empty when
  // there is none.
  static QString ExtractResourceName(const QString& UnitFile);
  // Shows the row's file through the context, unless the row is a bound resource file.
  void OpenModule(int Row);

  // Sorts the module rows: by Column ascending, or the other way when Column is already the
  // sort column.
  void SortByColumn(int Column);
  int SortColumn() const { return FSortColumn; }
  bool Descending() const { return FDescending; }

  // The module report of the rows in list order: the rows whose kind is in Options.Modules
  // (with SelectedOnly only those whose entry in Selected is true), each a line of the chosen
  // columns (module name, path, resource name) joined by the column separator and ended by
  // the line separator.
  QString ModuleReportText(const TModuleReportOptions& Options, const std::vector<bool>& Selected = {}) const;
  // Creates or overwrites FileName with Text (UTF-8 without byte-order mark). Raises
  // EFileStreamError when it cannot be written; an old file then stays as it was.
  static void SaveReportFile(const QString& FileName, const QString& Text);
  // The captions of the search path and the resources list, one line each.
  void WriteSearchPathReport(TTextStream& Output) const;
  void WriteResourcesReport(TTextStream& Output) const;

  // "No project loaded", "Project: " or "Project Analyzed: " with the project's name.
  QString ProjectStateText() const;
  // "Modules: %d; Not found %d; Source %d; Resource %d; Custom %d" of the last analysis.
  const QString& ModulesSummaryText() const { return FModulesSummary; }

  const QString& Project() const { return FProject; }
  const QString& ProjectTarget() const { return FProjectTarget; }
  TProjectState ProjectState() const { return FProjectState; }
  TUsesClause* ProjectUses() const { return FProjectUses.get(); }
  const QStringList& SearchPath() const { return FSearchPath; }
  const QStringList& Resources() const { return FResources; }
  const std::vector<TModuleRow>& Modules() const { return FModules; }
  // The map file of the open project.
  QString MapFileName() const;

  // Progress texts of long work.
  std::function<void(const QString& Text)> OnProgress;
  // The project state or the project changed (where the window shows them again).
  TNotifyEvent OnProjectStateChange;

private:
  void DoProgress(const QString& Text);
  void UpdateProjectState();
  QString MapFolder() const;

  std::unique_ptr<TModuleAnalyzerContext> FContext;
  QStringList FSearchPath;
  std::unique_ptr<TUsesClause> FProjectUses;
  // The "in" path of each unit of FProjectUses (case-folded name; the first entry counts).
  QHash<QString, QString> FUsesPaths;
  int FSortColumn = 0;
  bool FDescending = false;
  QString FProject;
  TProjectState FProjectState = psNone;
  QString FProjectTarget;
  QStringList FResources;
  std::vector<TModuleRow> FModules;
  QString FModulesSummary;
};

}  // namespace kyx
