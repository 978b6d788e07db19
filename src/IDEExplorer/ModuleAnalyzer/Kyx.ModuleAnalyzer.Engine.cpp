/*
 * Builds the list of modules linked into a Delphi program from its map file and finds the source
 * and form file of each. OpenProject records the names and loads the resource list; AnalyseProject
 * then reads the uses clause, the search path and the map, in that order, before it locates the
 * modules. FProjectState tells how far this has come and guards the steps that need a project.
 * Sorting, opening and reporting work on the finished rows in FModules.
 */
#include "IDEExplorer/ModuleAnalyzer/Kyx.ModuleAnalyzer.Engine.h"

#include "Common/KvEngineDefs.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/UsesClauses.h"
#include "IDEExplorer/ModuleAnalyzer/FormFileClasses.h"
#include "IDEExplorer/ModuleAnalyzer/PEResourceNames.h"
#include "Parser/DelphiExplorers.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/DelphiIDESearchPaths.h"
#include "World/BufTextF.h"
#include "World/ClassEx.h"
#include "World/FileUtil.h"
#include "World/Kyx.Messaging.h"
#include "World/TextStrm.h"

#include <QFileInfo>

#include <algorithm>

namespace kyx {

namespace {

// The map file is read in large blocks: it may hold a hundred megabytes.
constexpr int cMapBufferSize = 1 << 20;

// Inner quotes are doubled before the outer pair is added: a"b becomes "a""b".
QString QuotedValue(const QString& Value) {
  QString quoted = Value;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// A column number other than 0, 1 or 2 yields the kind text, so sorting by it groups rows by kind
// name.
QString RowColumnText(const TModuleRow& Row, int Column) {
  switch (Column) {
    case 0:
      return Row.Caption;
    case 1:
      return Row.Path;
    case 2:
      return Row.Resource;
    default:
      return Row.KindText();
  }
}

}  // namespace

// --- TMapModuleList ----------------------------------------------------------------------------

bool TMapModuleList::AddUnit(const QString& UnitName) {
  // Names are compared case-folded: after "SysUtils", adding "SYSUTILS" returns false and the
  // first spelling stays in the list.
  const QString folded = UnitName.toCaseFolded();
  if (FFoldedUnits.contains(folded)) return false;
  FFoldedUnits.insert(folded);
  FItems.push_back({UnitName, false});
  return true;
}

bool TMapModuleList::ContainsUnit(const QString& UnitName) const { return FFoldedUnits.contains(UnitName.toCaseFolded()); }

// Resources bypass the folded set, so repeated files are kept and ContainsUnit does not see them.
void TMapModuleList::AddBoundResource(const QString& FileName) { FItems.push_back({FileName, true}); }

// Both containers must be emptied together; a name left in the folded set would make AddUnit
// refuse a unit that is no longer listed.
void TMapModuleList::Clear() {
  FItems.clear();
  FFoldedUnits.clear();
}

// --- sorting -----------------------------------------------------------------------------------

int ModuleListCompare(const TModuleRow& Row1, const TModuleRow& Row2, int Column, bool Descending) {
  int result = CompareText(RowColumnText(Row1, Column), RowColumnText(Row2, Column));
  // Equal cells are ordered by caption. The negation below covers this too: with equal paths, "A"
  // comes before "B" ascending and after it descending.
  if (result == 0 && Column != 0) result = CompareText(Row1.Caption, Row2.Caption);
  return Descending ? -result : result;
}

// --- TModuleAnalyzerEngine ---------------------------------------------------------------------

TModuleAnalyzerEngine::TModuleAnalyzerEngine() : FProjectUses(std::make_unique<TUsesClause>()) {}

TModuleAnalyzerEngine::~TModuleAnalyzerEngine() = default;

TModuleAnalyzerContext* TModuleAnalyzerEngine::Context() {
  // Made on first use and then kept, so a host must set ModuleAnalyzerContextClass before the
  // first call; a later change does not reach this engine.
  if (!FContext) FContext = ModuleAnalyzerContextClass();
  return FContext.get();
}

void TModuleAnalyzerEngine::DoProgress(const QString& Text) {
  if (OnProgress) OnProgress(Text);
}

void TModuleAnalyzerEngine::UpdateProjectState() {
  if (OnProjectStateChange) OnProjectStateChange(this);
}

QString TModuleAnalyzerEngine::ProjectStateText() const {
  switch (FProjectState) {
    case psNone:
      return QStringLiteral("No project loaded");
    case psLoaded:
      return QStringLiteral("Project: ") + JustFileName(FProject);
    case psAnalyzed:
      return QStringLiteral("Project Analyzed: ") + JustFileName(FProject);
  }
  return {};
}

QString TModuleAnalyzerEngine::MapFileName() const {
  // Without a compiled file the map file is named after the project source: a bare ".map"
  // would name a file in whatever the current directory happens to be.
  const QString base = FProjectTarget.isEmpty() ? FProject : FProjectTarget;
  // With target "App.exe" the result is "App.map"; with neither target nor project it is empty.
  if (base.isEmpty()) return {};
  return ChangeFileExt(base, QStringLiteral(".map"));
}

QString TModuleAnalyzerEngine::MapFolder() const {
  const QString map = MapFileName();
  if (map.isEmpty()) return {};
  return ExtractFileDir(ExpandSourcePath(map, QString()));
}

void TModuleAnalyzerEngine::OpenDefaultProject() {
  // An open project is never replaced from here; the host is asked only while none is loaded.
  if (FProjectState != psNone) return;
  const QString project = Context()->CurrentProject();
  if (project.isEmpty()) return;
  OpenProject(project, Context()->CurrentTarget());
  if (!FindIncludeFile(ChangeFileExt(project, QStringLiteral(".map")), QString()).isEmpty()) AnalyseProject();
}

void TModuleAnalyzerEngine::OpenProject(const QString& ProjectSource, const QString& ProjectTarget) {
  try {
    // Closing first also notifies, so listeners see the empty state before the loaded one.
    CloseProject();
    FProject = ProjectSource;
    FProjectTarget = ProjectTarget;
    // Must be set before LoadProjectResources, which asserts that there is a project.
    FProjectState = psLoaded;
    LoadProjectResources();
    UpdateProjectState();
  } catch (...) {
    // A failure while loading leaves no half-open project; the caller still gets the exception.
    CloseProject();
    throw;
  }
}

void TModuleAnalyzerEngine::CloseProject() {
  FProjectState = psNone;
  FProject.clear();
  FProjectTarget.clear();
  FProjectUses->Clear();
  FUsesPaths.clear();
  FModules.clear();
  FSearchPath.clear();
  UpdateProjectState();
}

void TModuleAnalyzerEngine::LoadProjectResources() {
  KYX_ASSERT(FProjectState != psNone, "The module analyzer has no project");
  const QString target = FindIncludeFile(FProjectTarget, QString());
  QStringList names;
  if (!target.isEmpty()) names = ReadRCDataResourceNames(target);
  // The list never stays empty: a single message line stands in for the names, and readers of
  // FResources get it like any other entry.
  if (names.isEmpty()) {
    if (!target.isEmpty())
      names << QStringLiteral("No resources found in ") + FProjectTarget;
    else
      names << QStringLiteral("No .exe or .dll found to load resources from");
  }
  FResources = names;
}

void TModuleAnalyzerEngine::AnalyseProject() {
  KYX_ASSERT(FProjectState != psNone, "The module analyzer has no project");
  // A repeated analysis falls back to the loaded state, so a run that ends early is not reported
  // as analyzed.
  FProjectState = psLoaded;
  try {
    const QString mapName = MapFileName();
    const QString mapFile = FindIncludeFile(mapName, QString());
    if (mapFile.isEmpty()) {
      // A missing map or project source is told to the user and ends the run without an exception.
      TErrorDialogMessage::Execute(this, Format(u"No map file %s found for project", {mapName}));
      UpdateProjectState();
      return;
    }
    if (FindIncludeFile(FProject, QString()).isEmpty()) {
      TErrorDialogMessage::Execute(this, Format(u"No project source file %s found for project", {FProject}));
      UpdateProjectState();
      return;
    }
    // This call and the next fill FUsesPaths and FSearchPath, which LocateModuleFile reads in the
    // loop below.
    ReadUsesClause();
    ReadPaths(FProject);
    TMapModuleList modules;
    ExtractModules(mapFile, modules);

    std::vector<TModuleRow> rows;
    rows.reserve(static_cast<size_t>(modules.Count()));
    // Indexed by TReportModule, whose values run from 0 to 3; a new kind needs a larger array.
    int counts[4] = {0, 0, 0, 0};
    for (int i = 0; i < modules.Count(); ++i) {
      const TMapModule& module = modules.Items(i);
      // Progress is sent for every fifth module only: i = 0, 5 and 10 report modules 1, 6 and 11.
      if (i % 5 == 0) DoProgress(Format(u"Locating module %d (%s)", {i + 1, module.Name}));
      TModuleRow row;
      // A bound resource was already found while the map was read, so its name serves as its path
      // and no search is needed.
      if (module.BoundResource) {
        row.Caption = ExtractFileName(module.Name);
        row.Path = module.Name;
        row.Resource = QStringLiteral("Custom Resource");
        row.Kind = rmCustomRes;
      } else {
        row.Caption = module.Name;
        // On failure the call leaves row.Path empty, and the row is still listed as not found.
        if (LocateModuleFile(module.Name, row.Path)) {
          const QString formFile = FindIncludeFile(ChangeFileExt(row.Path, QStringLiteral(".dfm")), QString());
          if (!formFile.isEmpty()) {
            row.Kind = rmResource;
            row.Resource = ReadFormClassName(formFile);
          } else
            row.Kind = rmSource;
        } else
          row.Kind = rmNotFound;
      }
      ++counts[row.Kind];
      rows.push_back(std::move(row));
    }
    // The rows are built aside and moved in only after the whole pass, so an exception in the loop
    // leaves the previous FModules in place.
    FModules = std::move(rows);
    FModulesSummary = Format(u"Modules: %d; Not found %d; Source %d; Resource %d; Custom %d",
                             {static_cast<int>(FModules.size()), counts[rmNotFound], counts[rmSource],
                              counts[rmResource], counts[rmCustomRes]});
    FProjectState = psAnalyzed;
  } catch (...) {
    // The state is still psLoaded here; listeners are told before the exception travels on.
    UpdateProjectState();
    throw;
  }
  UpdateProjectState();
}

void TModuleAnalyzerEngine::ReadUsesClause() {
  FProjectUses->Clear();
  FUsesPaths.clear();
  const QString project = FindIncludeFile(FProject, QString());
  if (project.isEmpty()) return;
  const QString code = LoadStringFromFile(project);
  const auto explorer = TDelphiModuleExplorer::Create();
  explorer->Refresh(code);
  for (int i = 0; i < explorer->ItemCount(); ++i) {
    const TCodeItem* item = explorer->Items(i);
    if (item->Kind() != ckUses) continue;
    // Only the first uses clause of the project source is taken.
    FProjectUses->AssignDeclaration(item);
    break;
  }
  for (int i = 0; i < FProjectUses->UnitCount(); ++i) {
    const QString folded = FProjectUses->Units(i).toCaseFolded();
    // Keys are folded as in LocateModuleFile's lookup; if a unit is named twice, its first path
    // counts.
    if (!FUsesPaths.contains(folded)) FUsesPaths.insert(folded, FProjectUses->ModulePaths(i));
  }
}

void TModuleAnalyzerEngine::ReadPaths(const QString& ProjectSource) {
  FSearchPath.clear();
  const QString platform = Context()->PlatformVar();
  // The fallback version serves only to resolve path variables; library paths are read further
  // down only when an IDE version is really known.
  const TDelphiIDEVersion ideVersion = LocalIDEVersion.value_or(HighBDSIDE);
  TDelphiIDEPathBuilder builder(std::make_shared<TRegPathVariableResolver>(ideVersion, platform));
  const QString projectFolder = ExtractFileDir(ExpandSourcePath(ProjectSource, QString()));
  // The project's own folder is added before the configured paths. It is also the base folder
  // passed with every later group.
  builder.AddPaths(projectFolder, projectFolder);
  builder.AddPaths(Context()->GetProjectSearchPath(ProjectSource), projectFolder);
  if (LocalIDEVersion) {
    builder.AddPaths(ReadDelphiIDELibraryPath(*LocalIDEVersion, libSearchPath, platform), projectFolder);
    builder.AddPaths(ReadDelphiIDELibraryPath(*LocalIDEVersion, libBrowsingPath, platform), projectFolder);
  }
  FSearchPath = builder.Directories()->ToStringList();
}

void TModuleAnalyzerEngine::ExtractModules(const QString& MapFile, TMapModuleList& Modules) {
  const QFileInfo info(MapFile);
  if (!info.isFile()) throw EFileStreamError(Format(u"Cannot open file \"%s\". Not a regular file", {MapFile}));
  const QString folder = ExtractFileDir(ExpandSourcePath(MapFile, QString()));
  // A small map needs no large buffer.
  const int bufferSize = static_cast<int>(std::clamp<qint64>(info.size(), cDefaultTextBufferSize, cMapBufferSize)) & ~1;
  TBufTextFile map(MapFile, tmOpenRead, btfDefaultEncoding, bufferSize);
  bool inResources = false;
  while (!map.EndOfFile()) {
    const QString line = map.ReadLine();
    const qsizetype marker = line.indexOf(u" M=");
    if (marker >= 0) {
      // Skips the three characters of the marker. In "S=.text M=Unit1 ACBP=A9" the marker is at 7,
      // the name starts at 10 and the next blank is at 15, which gives "Unit1".
      const qsizetype start = marker + 3;
      const qsizetype blank = line.indexOf(u' ', start);
      if (blank >= 0) {
        // A module line; an empty name names nothing.
        if (blank > start && Modules.AddUnit(line.mid(start, blank - start)) && Modules.Count() % 5 == 1)
          DoProgress(Format(u"Extracting module %d from map file", {Modules.Count()}));
        continue;
      }
    }
    if (!inResources) {
      // Lines before this heading can only add units through the marker; the heading itself is not
      // taken as a file name.
      if (line.contains(u"Bound resource files")) inResources = true;
      continue;
    }
    const QString name = Trim(line);
    if (name.isEmpty()) continue;
    const QString file = FindIncludeFile(name, folder);
    // After the heading, a line counts only if it names a file that can be found, with relative
    // names looked up from the map's folder. Other text is passed over.
    if (file.isEmpty()) continue;
    // A form file is entered as a unit, and AddUnit drops it when that name is already listed.
    // Other files become bound resources under the path found.
    if (SameText(ExtractFileExt(file), u".dfm"))
      Modules.AddUnit(JustFileName(name));
    else
      Modules.AddBoundResource(file);
  }
}

bool TModuleAnalyzerEngine::LocateModuleFile(const QString& UnitName, QString& ModuleFile) const {
  // A path given in the uses clause is tried before the search path and resolved against the map's
  // folder. If it leads to no file, the search goes on below.
  const auto inPath = FUsesPaths.constFind(UnitName.toCaseFolded());
  if (inPath != FUsesPaths.constEnd() && !Trim(*inPath).isEmpty()) {
    const QString folder = MapFolder();
    ModuleFile = ExpandSourcePath(*inPath, folder);
    const QString found = FindIncludeFile(*inPath, folder);
    if (!found.isEmpty()) {
      ModuleFile = found;
      return true;
    }
  }
  for (const QString& folder : FSearchPath) {
    // Both extensions are tried in one folder before the next, so a ".dpr" in an earlier folder
    // wins over a ".pas" in a later one.
    for (const char16_t* extension : {u".pas", u".dpr"}) {
      const QString found = FindIncludeFile(UnitName + QString::fromUtf16(extension), folder);
      if (!found.isEmpty()) {
        ModuleFile = found;
        return true;
      }
    }
  }
  // Removes the path that the uses clause attempt may have left behind, so false always comes with
  // an empty name.
  ModuleFile.clear();
  return false;
}

QString TModuleAnalyzerEngine::ExtractResourceName(const QString& UnitFile) {
  if (UnitFile.isEmpty()) return {};
  // Without a form file the search result is empty, and ReadFormClassName answers that with an
  // empty class.
  return ReadFormClassName(FindIncludeFile(ChangeFileExt(UnitFile, QStringLiteral(".dfm")), QString()));
}

void TModuleAnalyzerEngine::OpenModule(int Row) {
  // Row counts in the current order of FModules, so an index taken before SortByColumn may name
  // another module afterwards.
  if (Row < 0 || Row >= static_cast<int>(FModules.size())) return;
  const TModuleRow& row = FModules[static_cast<size_t>(Row)];
  if (row.Kind == rmCustomRes) return;
  Context()->OpenModule(row.Path);
}

void TModuleAnalyzerEngine::SortByColumn(int Column) {
  // Choosing the same column again reverses the direction; another column starts ascending.
  if (Column == FSortColumn)
    FDescending = !FDescending;
  else {
    FSortColumn = Column;
    FDescending = false;
  }
  // The stable sort keeps the former order of rows that compare equal in both cell and caption.
  std::stable_sort(FModules.begin(), FModules.end(), [this](const TModuleRow& A, const TModuleRow& B) {
    return ModuleListCompare(A, B, FSortColumn, FDescending) < 0;
  });
}

QString TModuleAnalyzerEngine::ModuleReportText(const TModuleReportOptions& Options,
                                                const std::vector<bool>& Selected) const {
  const QString columnSeparator = SeparatorText(Options.ColumnSeparator);
  const QString lineSeparator = SeparatorText(Options.LineSeparator);
  QString text;
  for (size_t i = 0; i < FModules.size(); ++i) {
    // Selected runs parallel to FModules in its current order; rows beyond its end count as not
    // selected.
    if (Options.SelectedOnly && (i >= Selected.size() || !Selected[i])) continue;
    const TModuleRow& row = FModules[i];
    if (!Options.Modules.Contains(row.Kind)) continue;
    QStringList values;
    if (Options.Columns.Contains(rcModule)) values << row.Caption;
    if (Options.Columns.Contains(rcPath)) values << row.Path;
    if (Options.Columns.Contains(rcResource)) values << row.Resource;
    if (Options.UseQuotes)
      for (QString& value : values) value = QuotedValue(value);
    text += values.join(columnSeparator);
    // The line separator follows every row, the last one included. With comma, CR LF and quotes, a
    // row with module and path gives "Unit1","C:\Unit1.pas" and a line end.
    text += lineSeparator;
  }
  return text;
}

void TModuleAnalyzerEngine::SaveReportFile(const QString& FileName, const QString& Text) {
  TBufTextFile file(FileName, tmCreate, btfAnsiEncoding);
  // The text is written as built, so its line ends are those chosen in the report options.
  file.Write(Text);
  file.Close();
}

void TModuleAnalyzerEngine::WriteSearchPathReport(TTextStream& Output) const {
  // Writes nothing until ReadPaths has filled the list, and again nothing after CloseProject.
  for (const QString& folder : FSearchPath) Output.WriteLine(folder);
}

void TModuleAnalyzerEngine::WriteResourcesReport(TTextStream& Output) const {
  // When no resource names were found, the message line from LoadProjectResources is written
  // instead.
  for (const QString& name : FResources) Output.WriteLine(name);
}

}  // namespace kyx
