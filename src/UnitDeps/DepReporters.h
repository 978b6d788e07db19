// Reports over the results of a unit dependency analysis: the uses report (the files and the
// missing units a project needs), the cycles report (the cycle paths through every unit) and
// the export of all dependencies in the Lattix LDI XML format.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "UnitDeps/DepAnalyzers.h"

#include <QString>
#include <memory>

namespace kyx {

class TTextStream;

// Loads a dependency project file into Project; a relative root file is taken from the
// project file's folder.
void LoadProjectFile(TProjectContext& Project, const QString& ProjectFile);
// Refuses what cannot be loaded as a dependency project, the one check of every program that
// loads one: a file that is no project (binary bytes, or text without the project section) or
// a project whose root file does not exist. Raises EKvToolsException naming the file.
void CheckDependencyProjectFile(const QString& FileName);

class TDependencyReport : public TObject {
public:
  TDependencyReport();
  ~TDependencyReport() override;

  // Reports the analyzer's current results into Output: every line of the report followed
  // by a line break. The analyzer is used only during the call.
  void CreateReport(TUnitDependencyAnalyzer* Analyzer, TTextStream& Output);
  // The report of Analyzer's results written to OutputFile as UTF-8 with CR LF line ends; the
  // file is replaced only once the whole report is written.
  void CreateReportFile(TUnitDependencyAnalyzer* Analyzer, const QString& OutputFile);
  // Loads the dependency project ProjectFile into a new analyzer, analyses it and writes the
  // report to OutputFile (UTF-8 without byte order mark, lines ending in CR LF). The file is
  // replaced only when the whole report was written; on any failure an existing file stays
  // as it was and the error propagates. A relative root file of the project is taken from
  // the project file's folder.
  void CreateReport(const QString& ProjectFile, const QString& OutputFile);

  // The lines of the last report.
  TStringList& Output() const { return *FOutput; }
  // The analyzer's unit count and not-found count when the last report started.
  int ModuleCount() const { return FModuleCount; }
  int NotFoundCount() const { return FNotFoundCount; }

protected:
  // Fills FOutput from FAnalyzer.
  virtual void InternalCreateReport() = 0;

  TUnitDependencyAnalyzer* FAnalyzer = nullptr;
  int FModuleCount = 0;
  int FNotFoundCount = 0;
  std::unique_ptr<TStringList> FOutput;
};

// The full file names of the units found, then the names of the units not found, each part
// sorted without regard to case; no header.
class TUsesReport : public TDependencyReport {
protected:
  void InternalCreateReport() override;
};

// For every unit with a file, in unit-list order, that lies on cycles: a header line
// "Cycles for <unit> (<paths>)", one line per cycle path ("A,B,A") and an empty line.
class TCyclesReport : public TDependencyReport {
protected:
  void InternalCreateReport() override;
};

// The dependencies as a Lattix LDI document: one "element" per unit (named by its file, or
// "unknown" and the unit name when it has none) with a "uses" child per interface
// ("public-uses") and implementation ("private-uses") dependency on a known unit.
class TLDPReport : public TDependencyReport {
protected:
  void InternalCreateReport() override;
};

// Collects the cycle paths through one root as "A,B,A" lines.
class TReportCycleFinder : public TModuleCycleFinder2 {
public:
  TReportCycleFinder(TUnitDependencyAnalyzer* AAnalyzer, TStringList* AOutput);
  ~TReportCycleFinder() override;

  TStringList& Cycles() const { return *FCycles; }

protected:
  void EmitCycle() override;

private:
  std::unique_ptr<TStringList> FCycles;
  TStringList* FOutput;
};

// A name as an LDI export writes it: the file name of a found unit, else "unknown" and the
// delimiter followed by the unit name.
QString LDPModuleName(const TDependencyModule& Module);

}  // namespace kyx
