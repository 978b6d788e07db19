/*
 * Checks and loads dependency project files, and turns a unit analyzer's results into reports of
 * plain lines or XML. A report made from a project file runs through one chain: the project is
 * checked, loaded and analysed, the subclass fills FOutput in InternalCreateReport, and the lines
 * then pass through a text stream to the output file. The steps share FAnalyzer, which is set only
 * while a report runs, and FOutput, which keeps its lines until the next report. Failures leave as
 * exceptions, except that the cycles report shows a failed search and goes on.
 */
#include "UnitDeps/DepReporters.h"

#include "Engine/Kyx.PascalPreprocessors.h"
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/DelphiIDESearchPaths.h"
#include "World/ConfigStore.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "World/TextStrm.h"
#include "XML/KvXMLDOM.h"
#include "XML/XMLFilers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace kyx {

namespace {

// A value that XML 1.0 can carry: characters it does not allow (control characters other
// than tab, line feed and carriage return, unpaired surrogates, U+FFFE and U+FFFF) become
// U+FFFD. The writer escapes the rest.
QString XMLSafeText(const QString& Value) {
  QString result = Value;
  // Both halves of a valid pair pass: the high one looks ahead, the low one looks back. In "high,
  // high, low" the first is replaced and the other two stay.
  for (qsizetype i = 0; i < result.size(); ++i) {
    const char16_t c = result[i].unicode();
    bool allowed;
    if (c < 0x20)
      allowed = c == 0x09 || c == 0x0A || c == 0x0D;
    else if (QChar::isHighSurrogate(c))
      allowed = i + 1 < result.size() && result[i + 1].isLowSurrogate();
    else if (QChar::isLowSurrogate(c))
      allowed = i > 0 && result[i - 1].isHighSurrogate();
    else
      allowed = c != 0xFFFE && c != 0xFFFF;
    if (!allowed) result[i] = QChar(QChar::ReplacementCharacter);
  }
  return result;
}

void AddAttribute(TXMLElement& Element, const QString& Name, const QString& Value) {
  Element.Attributes().AddValue(Name, XMLSafeText(Value));
}

// Whether a form file (".dfm") lies next to FileName; its extension may differ in case.
bool HasFormFile(const QString& FileName) {
  return !FindIncludeFile(ChangeFileExt(FileName, QStringLiteral(".dfm")), QString()).isEmpty();
}

}  // namespace

QString LDPModuleName(const TDependencyModule& Module) {
  if (Module.FileNotFound()) return QStringLiteral("unknown") + PathDelim + Module.ModuleIdent();
  return Module.FileName();
}

// --- TDependencyReport -----------------------------------------------------------------------

TDependencyReport::TDependencyReport() : FOutput(std::make_unique<TStringList>()) {}

TDependencyReport::~TDependencyReport() = default;

// The lines reach Output only after InternalCreateReport has returned, so a failing report writes
// none of them; FOutput then keeps what was gathered so far.
void TDependencyReport::CreateReport(TUnitDependencyAnalyzer* Analyzer, TTextStream& Output) {
  FAnalyzer = Analyzer;
  try {
    FModuleCount = Analyzer->UnitCount();
    FNotFoundCount = Analyzer->NotFound();
    FOutput->Clear();
    InternalCreateReport();
    for (int i = 0; i < FOutput->Count(); ++i) Output.WriteLine(FOutput->Get(i));
  } catch (...) {
    // The analyzer may be a local of the caller, as in the overload that takes a project file, so
    // the pointer must not outlive the call.
    FAnalyzer = nullptr;
    throw;
  }
  FAnalyzer = nullptr;
}

void CheckDependencyProjectFile(const QString& FileName) {
  // A text file has no NUL bytes, but for one in UTF-16 (with its byte-order mark).
  bool isProject = false;
  {
    QFile file(FileName);
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray head = file.peek(2);
      const bool utf16 = head == QByteArray("\xFF\xFE", 2) || head == QByteArray("\xFE\xFF", 2);
      isProject = true;
      // Reads 64 KB pieces until a NUL byte turns up. An empty piece before the end counts as a
      // failed read and refuses the file; an empty file skips the loop and is left to the section
      // check.
      while (isProject && !utf16 && !file.atEnd()) {
        const QByteArray chunk = file.read(64 * 1024);
        isProject = !chunk.isEmpty() && !chunk.contains('\0');
      }
    }
  }
  if (isProject) isProject = TConfigStore::CreateFile(FileName)->Store()->SectionExists(SKeyProject.toString());
  if (!isProject) throw EKvToolsException(Format(u"\"%s\" is not a dependency project file", {FileName}));
  TProjectContext probe;
  // Loaded into a throwaway context, so that a relative root is made absolute before it is
  // searched for. A project without a root file passes.
  LoadProjectFile(probe, FileName);
  const QString root = probe.RootFile();
  if (!root.isEmpty() && FindIncludeFile(root, QString()).isEmpty())
    throw EKvToolsException(
        Format(u"The root file \"%s\" of the dependency project \"%s\" does not exist", {root, FileName}));
}

void LoadProjectFile(TProjectContext& Project, const QString& ProjectFile) {
  Project.LoadFromFile(ProjectFile);
  // A project written by hand names its root file relative to itself.
  const QString root = Project.RootFile();
  if (!root.isEmpty() && !IsAbsoluteSourcePath(root))
    Project.SetRootFile(QFileInfo(ProjectFile).absoluteDir().filePath(root));
}

void TDependencyReport::CreateReport(const QString& ProjectFile, const QString& OutputFile) {
  TUnitDependencyAnalyzer analyzer;
  TProjectContext* project = analyzer.ProjectContext();
  // The check throws before anything is analysed, and the output file is touched last, so a
  // refused project leaves an existing report alone.
  CheckDependencyProjectFile(ProjectFile);
  LoadProjectFile(*project, ProjectFile);
  analyzer.Refresh();
  CreateReportFile(&analyzer, OutputFile);
}

void TDependencyReport::CreateReportFile(TUnitDependencyAnalyzer* Analyzer, const QString& OutputFile) {
  TStringList lines;
  TStringsText text(&lines, false);
  CreateReport(Analyzer, text);
  text.SetStrings(nullptr);

  QByteArray bytes;
  // Every line gets its CR LF, the last one too, so an empty report makes an empty file. The bytes
  // are complete before the file is touched.
  for (int i = 0; i < lines.Count(); ++i) bytes += (lines[i] + QStringLiteral("\r\n")).toUtf8();
  ReplaceFileBytes(OutputFile, bytes);
}

// --- TUsesReport -----------------------------------------------------------------------------

void TUsesReport::InternalCreateReport() {
  TStringList found;
  TStringList notFound;
  for (TStringList* list : {&found, &notFound}) {
    // Equal names are kept rather than dropped, so the report has one line per unit. Case is
    // ignored in sorting: "b.pas" comes after "A.pas".
    list->SetCaseSensitive(false);
    list->SetDuplicates(TDuplicates::dupAccept);
    list->SetSorted(true);
  }
  for (int i = 0; i < FAnalyzer->UnitCount(); ++i) {
    const TDependencyModule* module = FAnalyzer->Units(i);
    if (module->FileNotFound())
      notFound.Add(module->ModuleIdent());
    else
      found.Add(module->FileName());
  }
  FOutput->AddStrings(found);
  FOutput->AddStrings(notFound);
}

// --- TCyclesReport ---------------------------------------------------------------------------

void TCyclesReport::InternalCreateReport() {
  for (int i = 0; i < FAnalyzer->UnitCount(); ++i) {
    TDependencyModule* module = FAnalyzer->Units(i);
    if (module->FileNotFound()) continue;
    // A fresh finder per unit starts with an empty list. A cycle of two found units A and B is
    // therefore reported twice, as "A,B,A" under A and as "B,A,B" under B.
    TReportCycleFinder finder(FAnalyzer, FOutput.get());
    try {
      FAnalyzer->MarkModules(markLocalCyclic, false);
      finder.FindCycles(module);
    } catch (const Exception& E) {
      // The error ends only this unit's search; paths found before it are still reported below.
      TMessageDlg::Error(this, E.Message());
    } catch (const std::exception& E) {
      TMessageDlg::Error(this, QString::fromLocal8Bit(E.what()));
    }
    const TStringList& cycles = finder.Cycles();
    if (cycles.Count() == 0) continue;
    FOutput->Add(Format(u"Cycles for %s (%d)", {module->ModuleIdent(), cycles.Count()}));
    FOutput->AddStrings(cycles);
    FOutput->Add(QString());
  }
}

// --- TReportCycleFinder ----------------------------------------------------------------------

TReportCycleFinder::TReportCycleFinder(TUnitDependencyAnalyzer* AAnalyzer, TStringList* AOutput)
    : TModuleCycleFinder2(AAnalyzer), FCycles(std::make_unique<TStringList>()), FOutput(AOutput) {}

TReportCycleFinder::~TReportCycleFinder() = default;

void TReportCycleFinder::EmitCycle() {
  QStringList names;
  for (int i = 0; i < ScanCount(); ++i) names << ScanPath(i).Module->ModuleIdent();
  FCycles->Add(names.join(u','));
}

// --- TLDPReport ------------------------------------------------------------------------------

void TLDPReport::InternalCreateReport() {
  FAnalyzer->CheckFileNameCapitalization();
  TXMLDocument doc;
  doc.SetName(QString());
  doc.Version = QStringLiteral("1.0");
  auto* root = new TXMLElement(&doc, QStringLiteral("ldi"));
  AddAttribute(*root, QStringLiteral("delimiter"), QString(PathDelim));
  AddAttribute(*root, QStringLiteral("system"), QStringLiteral("kyx-delphi"));
  for (int i = 0; i < FAnalyzer->UnitCount(); ++i) {
    const TDependencyModule* module = FAnalyzer->Units(i);
    auto* element = new TXMLElement(root, QStringLiteral("element"));
    AddAttribute(*element, QStringLiteral("name"), LDPModuleName(*module));
    // A missing unit has no file to search beside, so it is written as "source".
    const bool isForm = !module->FileNotFound() && HasFormFile(module->FileName());
    AddAttribute(*element, QStringLiteral("type"), isForm ? QStringLiteral("form") : QStringLiteral("source"));
    const auto addUses = [&](const TStrings& Names, const QString& Kind) {
      for (int n = 0; n < Names.Count(); ++n) {
        int index;
        // A used name the analyzer does not know gets no child. A known one is named by
        // LDPModuleName, as its own element is, so the provider matches an element name.
        if (!FAnalyzer->FindUnit(Names[n], index)) continue;
        auto* uses = new TXMLElement(element, QStringLiteral("uses"));
        AddAttribute(*uses, QStringLiteral("provider"), LDPModuleName(*FAnalyzer->Units(index)));
        AddAttribute(*uses, QStringLiteral("kind"), Kind);
      }
    };
    addUses(module->IntfUses(), QStringLiteral("public-uses"));
    addUses(module->ImpUses(), QStringLiteral("private-uses"));
  }
  TStringsText text(FOutput.get(), false);
  TXMLFiler::WriteDocument(text, doc);
  text.SetStrings(nullptr);
}

}  // namespace kyx
