// The module analyzer's types and its host context: what the analyzer needs from the program
// it runs in. The base context answers without a host (no current project, the ".dof" search
// path, no platform); the IDE replaces the class the analyzer creates its context from.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace kyx {

enum TProjectState : uint8_t {
  psNone,      // no project
  psLoaded,    // project and target known, resources listed
  psAnalyzed,  // module list built
};

// The kind of a listed module.
enum TReportModule : uint8_t {
  rmNotFound,   // a unit whose source was not found
  rmSource,     // a unit with its source
  rmResource,   // a unit with a form file
  rmCustomRes,  // a resource file bound into the program
};
using TReportModules = TSet<TReportModule, 4>;

enum TReportColumn : uint8_t { rcModule, rcPath, rcResource };
using TReportColumns = TSet<TReportColumn, 3>;

// CR LF, a tab, ";", "," and one blank.
enum TSeparator : uint8_t { seCRLF, seTAB, seSemiCol, seComma, seSpace };

// "Not found", "Source", "Resource" or "Custom".
QString ReportModuleText(TReportModule Kind);
// The text a separator stands for.
QString SeparatorText(TSeparator Separator);

class TModuleAnalyzerContext : public TObject {
public:
  TModuleAnalyzerContext();
  ~TModuleAnalyzerContext() override;
  // The class's own factory (the "virtual constructor" of ModuleAnalyzerContextClass).
  static std::unique_ptr<TModuleAnalyzerContext> Create();

  // The project source file; empty here.
  virtual QString CurrentProject();
  // The compiled file; empty here.
  virtual QString CurrentTarget();
  // The value "SearchPath" of the section "Directories" of the UTF-8 ini file named like
  // ProjectFile with the extension ".dof" (found without regard to case); empty when the
  // file or the value is missing.
  virtual QString GetProjectSearchPath(const QString& ProjectFile);
  // Shows the file to the user; raises EKvToolsException "NotImplemented:Open Module" here.
  virtual void OpenModule(const QString& FileName);
  // The platform of the project's paths; empty here.
  virtual QString PlatformVar();
};

// Makes the context an analyzer works with.
using TModuleAnalyzerContextClass = std::unique_ptr<TModuleAnalyzerContext> (*)();
// Starts as TModuleAnalyzerContext::Create; the IDE host puts its own context's factory here.
// Main thread only.
extern TModuleAnalyzerContextClass ModuleAnalyzerContextClass;

}  // namespace kyx
