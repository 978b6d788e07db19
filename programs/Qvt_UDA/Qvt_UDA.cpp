// Qvt_UDA: writes one report of a saved dependency project (".kvdep") for build scripts.
//
//   Qvt_UDA dependency_project_file -uses|-cycles|-ldp [output_file]
//
// The output file is required for -uses and -cycles; -ldp without it writes to the project's
// LDI export file. Scan errors of single source files go to the error output and the analysis
// goes on. Exit codes: 0 when the report was written, 1 for a command-line error or a missing
// project file, 2 when loading, analysing or writing failed.

#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/DelphiIDESearchPaths.h"
#include "UnitDeps/DepAnalyzers.h"
#include "UnitDeps/DepReporters.h"
#include "World/ClassEx.h"
#include "World/FileUtil.h"
#include "World/Kyx.Messaging.h"
#include "World/VersRes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>

namespace kyx::uda {

namespace {

const QString SFileDescription = QStringLiteral("Kyx Unit Dependency Analyzer");
const QString SProductName = QStringLiteral("Kyx Quillion");
const QString SCopyright = QStringLiteral("Copyright (c) Torvel Software. All rights reserved.");

const QString SInvalidCommandLine =
    QStringLiteral("Invalid command line parameters. Format: dependency_project_file report_type [output_file]");
const QString SInvalidCommandLine3 =
    QStringLiteral("Invalid command line parameters. Format: dependency_project_file report_type output_file");
const QString SProjectNotFound = QStringLiteral("Dependency Project file not found: ");
const QString SProjectNotRegular = QStringLiteral("Dependency Project file is not a regular file: ");
const QString SInvalidReportType = QStringLiteral("Invalid report type: -ldp or -uses or -cycles");
const QString SNoLDPFile =
    QStringLiteral("No LDP output file defined in project %s\r\nDefine output file at command line");
const QString SReported = QStringLiteral("Reported: %d modules - Not found: %d modules");
const QString SError = QStringLiteral("Error: ");

constexpr int ExitOk = 0;
constexpr int ExitCommandLine = 1;
constexpr int ExitFailed = 2;

// Console text is UTF-8 here, and line breaks are the platform's.
void WriteTo(std::FILE* Stream, QString Text) {
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Text.replace(u'\r', u'\n');
  const QByteArray bytes = (Text + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), Stream);
  std::fflush(Stream);
}

void WriteLine(const QString& Line) { WriteTo(stdout, Line); }

// A source file that cannot be scanned: there is no message box here, the message goes to the
// error output.
void ReportEngineMessage(TObject*, TMessageBase& M) {
  WriteTo(stderr, static_cast<TBaseDialogMessage&>(M).MessageText());
}

// The program's version record: the module's record with the program's own description,
// product name and copyright.
void InstallVersionResource() { InstallProgramVersionRecord(SFileDescription, SProductName, SCopyright); }

std::unique_ptr<TDependencyReport> CreateReportOfType(const QString& ReportType) {
  if (SameText(ReportType, u"-uses")) return std::make_unique<TUsesReport>();
  if (SameText(ReportType, u"-cycles")) return std::make_unique<TCyclesReport>();
  if (SameText(ReportType, u"-ldp")) return std::make_unique<TLDPReport>();
  return nullptr;
}

// The project's LDI export file; a relative name is taken from the project file's folder.
QString ProjectLDPFile(const QString& ProjectFile) {
  TProjectContext project;
  project.LoadFromFile(ProjectFile);
  const QString name = project.LDPFile();
  if (Trim(name).isEmpty()) throw EKvToolsException(Format(SNoLDPFile, {ProjectFile}));
  if (IsAbsoluteSourcePath(name)) return name;
  return QFileInfo(ProjectFile).absoluteDir().filePath(name);
}

int Run(const QStringList& Args) {
  TVersionRes& version = VersionResource();
  WriteLine(version.FileDescription() + u' ' + version.VersionAsStr());
  WriteLine(version.VersionInfo(QStringLiteral("LegalCopyright")));

  if (Args.size() < 2) {
    WriteLine(SInvalidCommandLine);
    return ExitCommandLine;
  }
  const QString& projectFile = Args[0];
  if (!IsRegularFile(projectFile)) {
    // A folder exists too: it is no regular file rather than missing.
    WriteLine((QFileInfo::exists(projectFile) ? SProjectNotRegular : SProjectNotFound) + projectFile);
    return ExitCommandLine;
  }
  std::unique_ptr<TDependencyReport> report = CreateReportOfType(Args[1]);
  if (!report) {
    WriteLine(SInvalidReportType);
    return ExitCommandLine;
  }
  const bool isLDP = dynamic_cast<TLDPReport*>(report.get()) != nullptr;
  if (!isLDP && Args.size() != 3) {
    WriteLine(SInvalidCommandLine3);
    return ExitCommandLine;
  }
  try {
    // What is no dependency project, or names a root file that does not exist, is not loaded.
    CheckDependencyProjectFile(projectFile);
    const QString outputFile = Args.size() >= 3 ? Args[2] : ProjectLDPFile(projectFile);
    report->CreateReport(projectFile, outputFile);
    WriteLine(Format(SReported, {report->ModuleCount(), report->NotFoundCount()}));
    return ExitOk;
  } catch (const Exception& E) {
    WriteLine(SError + E.Message());
  } catch (const std::exception& E) {
    WriteLine(SError + QString::fromLocal8Bit(E.what()));
  }
  return ExitFailed;
}

}  // namespace

int Main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  InstallVersionResource();
  // New project contexts start with the compiler version this program is built for.
  SetBuildCompilerVersion(dcmpDelphi10_2Win32);
  const int errorListener = TErrorDialogMessage::Subscribe(ReportEngineMessage);
  int exitCode = ExitFailed;
  try {
    exitCode = Run(QCoreApplication::arguments().mid(1));
  } catch (const std::exception& E) {
    WriteLine(SError + QString::fromLocal8Bit(E.what()));
  }
  TErrorDialogMessage::Unsubscribe(errorListener, true);
  FinalizeVersionResource();
  return exitCode;
}

}  // namespace kyx::uda

int main(int argc, char** argv) { return kyx::uda::Main(argc, argv); }
