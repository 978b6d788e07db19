/*
 * Supplies the module analyzer's fixed display texts and the context it uses when no host has
 * installed its own. The engine calls the factory held in ModuleAnalyzerContextClass and then asks
 * the resulting object for project, search path and platform.
 */
#include "IDEExplorer/ModuleAnalyzer/Kyx.ModuleAnalyzer.Context.h"

#include "Engine/Kyx.PascalPreprocessors.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ConfigStore.h"
#include "World/Kyx.Exceptions.h"

namespace kyx {

TModuleAnalyzerContextClass ModuleAnalyzerContextClass = &TModuleAnalyzerContext::Create;

QString ReportModuleText(TReportModule Kind) {
  switch (Kind) {
    case rmNotFound:
      return QStringLiteral("Not found");
    case rmSource:
      return QStringLiteral("Source");
    case rmResource:
      return QStringLiteral("Resource");
    case rmCustomRes:
      return QStringLiteral("Custom");
  }
  // Reached only by a value outside the enumeration, which gives an empty text.
  return {};
}

QString SeparatorText(TSeparator Separator) {
  switch (Separator) {
    case seCRLF:
      return QStringLiteral("\r\n");
    case seTAB:
      return QStringLiteral("\t");
    case seSemiCol:
      return QStringLiteral(";");
    case seComma:
      return QStringLiteral(",");
    case seSpace:
      return QStringLiteral(" ");
  }
  return {};
}

TModuleAnalyzerContext::TModuleAnalyzerContext() = default;
TModuleAnalyzerContext::~TModuleAnalyzerContext() = default;

std::unique_ptr<TModuleAnalyzerContext> TModuleAnalyzerContext::Create() {
  return std::make_unique<TModuleAnalyzerContext>();
}

QString TModuleAnalyzerContext::CurrentProject() { return {}; }

QString TModuleAnalyzerContext::CurrentTarget() { return {}; }

QString TModuleAnalyzerContext::GetProjectSearchPath(const QString& ProjectFile) {
  if (ProjectFile.isEmpty()) return {};
  // For "App.dpr" this looks for "App.dof"; an empty result ends the lookup before an ini file is
  // opened.
  const QString dofFile = FindIncludeFile(ChangeFileExt(ProjectFile, QStringLiteral(".dof")), QString());
  if (dofFile.isEmpty()) return {};
  TUtf8IniFile ini(dofFile);
  return ini.ReadString(QStringLiteral("Directories"), QStringLiteral("SearchPath"), QString());
}

// A host that lets the user open modules must override this, since the engine's OpenModule passes
// the row's path here.
void TModuleAnalyzerContext::OpenModule(const QString& /*FileName*/) { NotImplemented(QStringLiteral("Open Module")); }

QString TModuleAnalyzerContext::PlatformVar() { return {}; }

}  // namespace kyx
