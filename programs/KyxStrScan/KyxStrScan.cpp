// KyxStrScan: counts the hard-coded string literals of Pascal source files with the rules and
// the settings of the resource-string wizard, for build scripts.
//
//   KyxStrScan [-files<list file>] [-output<output file>] [-x] [source file ...]
//
// The wizard's settings are read from the registry key "<product key>\ResStrWizard"; without
// them the program refuses to run. Exit codes are 8 bits on this platform: with -x the number
// of unique strings found (at most 254), 255 after a fatal error, else 0.

#include "Common/RegUtils.h"
#include "Engine/ResStrUtils.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "World/ClassEx.h"
#include "World/FileUtil.h"
#include "World/Kyx.Messaging.h"
#include "World/VersRes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace kyx::strscan {

namespace {

const QString SFileDescription = QStringLiteral("Kyx String Scanner");
const QString SProductName = QStringLiteral("Kyx Quillion");
const QString SCopyright = QStringLiteral("Copyright (c) Torvel Software. All rights reserved.");

const QString SNoSettings = QStringLiteral("No Kyx Quillion string conversion settings found in registry");
const QString SFileListNotFound = QStringLiteral("File list \"%s\" not found");
const QString SEmptyOutput = QStringLiteral("Empty output file definition");
const QString SUnrecognizedOption = QStringLiteral("unrecognized option: ");
const QString SNoFiles = QStringLiteral("No files defined");
const QString SFileNotFound = QStringLiteral("File \"%s\" not found");
const QString SFileNotRegular = QStringLiteral("File \"%s\" is not a regular file");
const QString SFileListNotRegular = QStringLiteral("File list \"%s\" is not a regular file");
const QString SFileResult = QStringLiteral("%s  contains %d hard coded strings (%d unique strings)");
const QString SFileNotScanned = QStringLiteral("File \"%s\" could not be scanned: %s");
const QString SNoStrings = QStringLiteral("No strings found");
const QString SFatalError = QStringLiteral(": Fatal Error");

// Exit codes are 8 bits here: the count stays below the code of a fatal error.
constexpr int MaxCountExitCode = 254;
constexpr int FatalExitCode = 255;

// An error that ends the program.
KYX_EXCEPTION_CLASS(EStrScanFatal, Exception)

void WriteTo(std::FILE* Stream, const QString& Line) {
  const QByteArray bytes = (Line + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), Stream);
}

void WriteLine(const QString& Line) { WriteTo(stdout, Line); }

// Messages of the engine (a filter expression that does not compile, a setting that cannot be
// read) have no dialog here: they go to the error output, one line per line of text.
void ReportEngineMessage(TObject*, TMessageBase& M) {
  QString text = static_cast<TBaseDialogMessage&>(M).MessageText();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  WriteTo(stderr, text);
  std::fflush(stderr);
}

// The program's version record: the module's record with the program's own description and
// product name.
void InstallVersionResource() {
  SetVersionInfoSource([](const QString& FileName, TVersionInfoBlock& Block) {
    const QFileInfo file(FileName);
    const QFileInfo module(GetModuleFileNameStr());
    if (!file.exists() || file.canonicalFilePath() != module.canonicalFilePath()) return false;
    Block = ModuleVersionInfoBlock();
    for (auto it = Block.Strings.begin(); it != Block.Strings.end(); ++it) {
      if (it.key().endsWith(QStringLiteral("\\FileDescription"), Qt::CaseInsensitive))
        it.value() = SFileDescription;
      else if (it.key().endsWith(QStringLiteral("\\ProductName"), Qt::CaseInsensitive))
        it.value() = SProductName;
    }
    return true;
  });
}

// The name under which a file given on the command line or in a list file is found: as
// written, else with "\" taken as the folder separator (lists written on Windows). Whatever
// exists there counts as found; only a regular file is read (TFoundFile::Regular).
struct TFoundFile {
  QString Name;
  bool Regular = false;
};

bool FindSourceFile(const QString& Name, TFoundFile& Found) {
  QStringList candidates{Name};
  if (Name.contains(u'\\')) candidates.append(QString(Name).replace(u'\\', PathDelim));
  for (const QString& candidate : candidates) {
    // A folder is found too: it is reported as no regular file, not as missing.
    if (!candidate.isEmpty() && QFileInfo::exists(candidate)) {
      Found = {candidate, IsRegularFile(candidate)};
      return true;
    }
  }
  return false;
}

struct TCommandLine {
  QStringList Files;
  QString OutputFile;
  bool HasOutput = false;
  bool ExitWithCount = false;
};

// "-files" and "-output" are recognised on their first 6 and 7 characters, "-x" as the whole
// argument, all without regard to case.
TCommandLine ParseArguments(const QStringList& Args) {
  TCommandLine result;
  for (const QString& arg : Args) {
    if (SameText(QStringView(arg).left(6), u"-files")) {
      const QString listName = arg.mid(6);
      TFoundFile found;
      if (!FindSourceFile(listName, found)) throw EStrScanFatal(Format(SFileListNotFound, {listName}));
      if (!found.Regular) throw EStrScanFatal(Format(SFileListNotRegular, {listName}));
      TStringList lines;
      LoadStringsFromFile(lines, found.Name);
      result.Files.clear();
      for (int i = 0; i < lines.Count(); ++i)
        if (!Trim(lines[i]).isEmpty()) result.Files.append(lines[i]);
    } else if (SameText(QStringView(arg).left(7), u"-output")) {
      result.OutputFile = arg.mid(7);
      if (result.OutputFile.isEmpty()) throw EStrScanFatal(SEmptyOutput);
      result.HasOutput = true;
    } else if (SameText(arg, u"-x")) {
      result.ExitWithCount = true;
    } else if (arg.startsWith(u'-')) {
      throw EStrScanFatal(SUnrecognizedOption + arg);
    } else {
      result.Files.append(arg);
    }
  }
  return result;
}

// Scans the files, the last given first, into result lines; Total receives the sum of the
// unique strings per file.
QStringList ScanFiles(const QStringList& Files, int64_t& Total) {
  QStringList lines;
  Total = 0;
  if (Files.isEmpty()) {
    lines.append(SNoFiles);
    return lines;
  }
  for (qsizetype i = Files.size() - 1; i >= 0; --i) {
    const QString& name = Files[i];
    TFoundFile found;
    if (!FindSourceFile(name, found)) {
      lines.append(Format(SFileNotFound, {name}));
      continue;
    }
    // A FIFO or a device is never read: it might never end.
    if (!found.Regular) {
      lines.append(Format(SFileNotRegular, {name}));
      continue;
    }
    // A file that cannot be read or decoded ends the program.
    const QString code = LoadStringFromFile(found.Name);
    TStringTokenList list;
    try {
      CollectResStrings(list, code);
    } catch (const Exception& E) {
      // One file that cannot be scanned (a malformed literal) leaves the others' results.
      lines.append(Format(SFileNotScanned, {name, E.Message()}));
      continue;
    }
    Total += list.Count();
    if (list.Count() > 0) lines.append(Format(SFileResult, {name, list.TotalStringCount(), list.Count()}));
  }
  if (lines.isEmpty()) lines.append(SNoStrings);
  return lines;
}

void WriteOutputFile(const QString& FileName, const QString& Description, const QStringList& Lines) {
  QString text = Description + QStringLiteral("\r\n\r\n");
  for (const QString& line : Lines) text += line + QStringLiteral("\r\n");
  SaveStringToFile(FileName, text);
}

int Run(const QStringList& Args) {
  TVersionRes& version = VersionResource();
  const QString description = version.FileDescription();
  WriteLine(description + QStringLiteral(". ") + version.VersionAsStr());
  WriteLine(SCopyright);
  try {
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(KyxProductRegistryKey() + QStringLiteral("\\ResStrWizard")))
      throw EStrScanFatal(SNoSettings);
    ResStrOptions().LoadFromRegistry(registry);

    const TCommandLine commandLine = ParseArguments(Args);
    int64_t total = 0;
    const QStringList lines = ScanFiles(commandLine.Files, total);
    if (commandLine.HasOutput) {
      WriteOutputFile(commandLine.OutputFile, description, lines);
    } else {
      for (const QString& line : lines) WriteLine(line);
    }
    std::fflush(stdout);
    if (commandLine.ExitWithCount && total > 0) return static_cast<int>(std::min<int64_t>(total, MaxCountExitCode));
    return 0;
  } catch (const Exception& E) {
    WriteLine(description + SFatalError);
    WriteLine(E.Message());
  } catch (const std::exception& E) {
    WriteLine(description + SFatalError);
    WriteLine(QString::fromLocal8Bit(E.what()));
  }
  std::fflush(stdout);
  return FatalExitCode;
}

}  // namespace

int Main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  InstallVersionResource();
  const int errorListener = TErrorDialogMessage::Subscribe(ReportEngineMessage);
  int exitCode = FatalExitCode;
  try {
    InitializeSourceLanguages();
    InitializeResStrUtils();
    exitCode = Run(QCoreApplication::arguments().mid(1));
  } catch (const std::exception& E) {
    WriteLine(SFileDescription + SFatalError);
    WriteLine(QString::fromLocal8Bit(E.what()));
  }
  FinalizeResStrUtils();
  FinalizeSourceLanguages();
  TErrorDialogMessage::Unsubscribe(errorListener, true);
  FinalizeVersionResource();
  std::fflush(stdout);
  return exitCode;
}

}  // namespace kyx::strscan

int main(int argc, char** argv) { return kyx::strscan::Main(argc, argv); }
