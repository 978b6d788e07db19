/*
 * Gathers unit names from project files, folders and a history list, sorts them, and works out
 * matches and selections while the user types. Build runs the gathering steps and ends with Sort;
 * a name already listed is not added again, so the order of the sources decides which path a unit
 * keeps. FUnits holds the entries and FPositions maps each folded name to its index, so both must
 * change together. Filter returns indices into the sorted list, the kind JoinNames and
 * CheckSourceFiles take; they go stale with the next Clear or Sort.
 */
#include "Wizards/UseUnitsModel.h"

#include "Engine/DirectoryScanner.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.HistoryManager.h"

#include <algorithm>
#include <array>

namespace kyx {

namespace {

// In both arrays the index of a name is the numeric value of its enumerator: ToText looks names up
// by it and the readers cast the index back. A new enumerator needs its name at the same position.
constexpr std::array<QStringView, 3> SearchPathNames{u"uuspProjectPath", u"uuspLibraryPath", u"uuspBrowsingPath"};
constexpr std::array<QStringView, 3> ProjectFilesNames{u"uupfNone", u"uupfActiveProject", u"uupfProjectGroup"};
constexpr int MaxColumns = 5;

bool HasExt(const QString& FileName, QStringView Ext) {
  return FileName.endsWith(Ext, Qt::CaseInsensitive);
}

// The file name without its folder and extension.
QString BareName(const QString& FileName) { return ChangeFileExt(ExtractFileName(FileName), QString()); }

// Value is written only for a recognised text, so the empty text of a missing line returns False
// and leaves the caller's setting alone.
bool ReadBool(const QString& Text, bool& Value) {
  if (Text.compare(u"True", Qt::CaseInsensitive) == 0 || Text == u"1" || Text == u"-1") {
    Value = true;
    return true;
  }
  if (Text.compare(u"False", Qt::CaseInsensitive) == 0 || Text == u"0") {
    Value = false;
    return true;
  }
  return false;
}

// Collects into a local set and hands it over at the end, so one unknown name rejects the whole
// text. "[]" is accepted as the empty set, while an empty text fails the bracket test.
bool ReadSearchPaths(const QString& Text, TUseUnitSearchPaths& Value) {
  const QString text = Text.trimmed();
  if (!text.startsWith(u'[') || !text.endsWith(u']')) return false;
  TUseUnitSearchPaths paths;
  for (const QString& part : text.mid(1, text.size() - 2).split(u',', Qt::SkipEmptyParts)) {
    const QString name = part.trimmed();
    if (name.isEmpty()) continue;
    const auto it = std::find_if(SearchPathNames.begin(), SearchPathNames.end(),
                                 [&](QStringView Known) { return Known.compare(name, Qt::CaseInsensitive) == 0; });
    if (it == SearchPathNames.end()) return false;
    paths.Include(static_cast<TUseUnitSearchPath>(it - SearchPathNames.begin()));
  }
  Value = paths;
  return true;
}

bool ReadProjectFiles(const QString& Text, TUseUnitProjectFiles& Value) {
  const QString name = Text.trimmed();
  for (std::size_t i = 0; i < ProjectFilesNames.size(); ++i) {
    if (ProjectFilesNames[i].compare(name, Qt::CaseInsensitive) == 0) {
      Value = static_cast<TUseUnitProjectFiles>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

// --- the custom form state -------------------------------------------------------------------

QString TUseUnitsState::ToText() const {
  QStringList paths;
  for (std::size_t i = 0; i < SearchPathNames.size(); ++i)
    if (SearchPaths.Contains(static_cast<TUseUnitSearchPath>(i))) paths << SearchPathNames[i].toString();
  QStringList lines;
  lines << QStringLiteral("Columns=%1").arg(Columns <= 1 ? 0 : Columns);
  lines << QStringLiteral("ShowPaths=%1").arg(ShowPaths ? QStringLiteral("True") : QStringLiteral("False"));
  lines << QStringLiteral("SearchPaths=[%1]").arg(paths.join(u','));
  lines << QStringLiteral("ProjectFiles=%1").arg(ProjectFilesNames[ProjectFiles].toString());
  return lines.join(QStringLiteral("\r\n"));
}

void TUseUnitsState::FromText(const QString& Text) {
  TStringList lines;
  lines.SetText(Text);
  int columns = 0;
  // Accepts 0 to 5 and raises 0 to 1, undoing what ToText writes for one column; 6, or a text that
  // is no number, leaves Columns as it was.
  if (lines.IndexOfName(QStringLiteral("Columns")) >= 0 && TryStrToInt(lines.Values(QStringLiteral("Columns")).trimmed(), columns) &&
      columns >= 0 && columns <= MaxColumns)
    Columns = std::max(columns, 1);
  bool showPaths = ShowPaths;
  if (ReadBool(lines.Values(QStringLiteral("ShowPaths")).trimmed(), showPaths)) ShowPaths = showPaths;
  TUseUnitSearchPaths searchPaths;
  if (ReadSearchPaths(lines.Values(QStringLiteral("SearchPaths")), searchPaths)) SearchPaths = searchPaths;
  TUseUnitProjectFiles projectFiles = ProjectFiles;
  if (ReadProjectFiles(lines.Values(QStringLiteral("ProjectFiles")), projectFiles)) ProjectFiles = projectFiles;
}

// --- the model -------------------------------------------------------------------------------

TUseUnitsModel::TUseUnitsModel(bool OpenUnitMode) : FOpenUnitMode(OpenUnitMode) {}

TUseUnitsModel::~TUseUnitsModel() = default;

void TUseUnitsModel::SetCurrentModuleName(const QString& Value) {
  FCurrentModuleName = Value;
  FCurrentModuleKey = Value.isEmpty() ? QString() : BareName(Value).toCaseFolded();
}

void TUseUnitsModel::Clear() {
  FUnits.clear();
  FUnits.reserve(4000);
  FPositions.clear();
  FPositions.reserve(4000);
}

bool TUseUnitsModel::HasExtension(const QString& FileName) const {
  return HasExt(FileName, u".pas") || HasExt(FileName, FOpenUnitMode ? u".inc" : u".dcu");
}

// In open-unit mode the key keeps the extension, so Foo.pas and Foo.inc are two entries; in
// use-unit mode Foo.dcu and Foo.pas both fold to foo and share one.
void TUseUnitsModel::AddFile(const QString& FileName) {
  const QString name = FOpenUnitMode ? ExtractFileName(FileName) : BareName(FileName);
  if (name.isEmpty()) return;
  QString key = name.toCaseFolded();
  if (!FOpenUnitMode && key == FCurrentModuleKey) return;
  const auto it = FPositions.constFind(key);
  if (it == FPositions.constEnd()) {
    // Count() is the index the unit is about to get, so the position is stored before the
    // push_back.
    FPositions.insert(key, Count());
    FUnits.push_back(TUseUnit{name, FileName, std::move(key)});
    return;
  }
  TUseUnit& unit = FUnits[it.value()];
  if (!FOpenUnitMode && HasExt(unit.FileName, u".dcu") && HasExt(FileName, u".pas")) unit.FileName = FileName;
}

void TUseUnitsModel::AddProjectFiles(const TStrings& Files) {
  for (int i = 0; i < Files.Count(); ++i)
    if (HasExt(Files[i], u".pas")) AddFile(Files[i]);
}

void TUseUnitsModel::ScanFolder(const QString& Folder) {
  TDirectoryScanner scanner;
  scanner.SetIncludeSubDirs(false);
  // The scanner reports files through this callback, so the mode's extension test is applied here,
  // and AddFile settles duplicates.
  scanner.OnEmitFile = [this](const QString& Path, int, bool&) {
    if (HasExtension(Path)) AddFile(Path);
  };
  scanner.ScanDirectory(Folder);
}

void TUseUnitsModel::AddHistory(const TStrings& History) {
  if (FOpenUnitMode) return;
  for (int i = 0; i < History.Count(); ++i) {
    const QString name = History[i].trimmed();
    if (name.isEmpty()) continue;
    QString key = name.toCaseFolded();
    // A unit already found as a file keeps its path, and a name repeated in the history is listed
    // once because its key is inserted below.
    if (FPositions.contains(key)) continue;
    FPositions.insert(key, Count());
    FUnits.push_back(TUseUnit{name, QString(), std::move(key)});
  }
}

void TUseUnitsModel::Sort() {
  std::vector<QStringView> names;
  names.reserve(FUnits.size());
  for (const TUseUnit& unit : FUnits) names.emplace_back(unit.Name);
  // The views in names point into FUnits, so the order must be complete before the loop below
  // moves the units out. The positions are rebuilt afterwards because the indices have shifted.
  const std::vector<int> order = CompareTextOrder(names);
  std::vector<TUseUnit> sorted;
  sorted.reserve(std::max<std::size_t>(FUnits.size(), 4000));
  for (int index : order) sorted.push_back(std::move(FUnits[index]));
  FUnits = std::move(sorted);
  FPositions.clear();
  for (int i = 0; i < Count(); ++i) FPositions.insert(FUnits[i].Key, i);
}

void TUseUnitsModel::Build(IKyxUseUnitsServices* Services, TUseUnitProjectFiles ProjectFiles,
                           TUseUnitSearchPaths SearchPaths, const TStrings* History) {
  Clear();
  if (Services) {
    // The module name must be set before files come in, because AddFile is where the module's own
    // file is dropped. Projects go before folders, so a unit found in both keeps the project's
    // path.
    SetCurrentModuleName(Services->GetCurrentModuleName());
    if (ProjectFiles != uupfNone) {
      TStringList files;
      Services->GetProjectFiles(&files, ProjectFiles);
      AddProjectFiles(files);
    }
    if (!SearchPaths.IsEmpty()) {
      TStringList folders;
      Services->GetProjectSearchPaths(&folders, SearchPaths);
      for (int i = 0; i < folders.Count(); ++i) ScanFolder(folders[i]);
    }
  }
  if (History) AddHistory(*History);
  Sort();
}

int TUseUnitsModel::IndexOf(const QString& Name) const { return FPositions.value(Name.toCaseFolded(), -1); }

// Example with the units BaseForms and Forms: typing o to make "fo" matches both, and prefix is 1
// because Forms starts with the text. Selected becomes 1, Complete is True since code 111 lies in
// the typed range, SelStart is 2 and SelLength 5 - 2 = 3, which selects "rms".
TUseUnitsFilter TUseUnitsModel::Filter(const QString& Text, int LastKey) const {
  TUseUnitsFilter result;
  const QString text = Text.toCaseFolded();
  const bool blank = std::all_of(text.begin(), text.end(), [](QChar C) { return C.unicode() <= 32; });
  if (blank) {
    result.Matches.resize(FUnits.size());
    for (int i = 0; i < Count(); ++i) result.Matches[i] = i;
    return result;
  }
  result.Matches.reserve(FUnits.size());
  int prefix = -1;
  for (int i = 0; i < Count(); ++i) {
    const QString& key = FUnits[i].Key;
    const qsizetype at = key.indexOf(text);
    if (at < 0) continue;
    // prefix is a position in Matches, not in FUnits, hence the size taken before the push_back.
    if (at == 0 && prefix < 0) prefix = static_cast<int>(result.Matches.size());
    result.Matches.push_back(i);
  }
  if (result.Matches.empty()) return result;
  result.Selected = prefix >= 0 ? prefix : 0;
  const bool deletion = LastKey == 8 || LastKey == 127;
  const bool typed = LastKey == 32 || (LastKey >= 48 && LastKey <= 255);
  // A lone match completes even when the text sits inside the name or LastKey is 0. Deletions are
  // ruled out first, or the tail just removed would come straight back.
  result.Complete = !deletion && ((prefix >= 0 && typed) || result.Matches.size() == 1);
  if (result.Complete) {
    const QString& name = FUnits[result.Matches[result.Selected]].Name;
    result.SelStart = static_cast<int>(std::min(Text.size(), name.size()));
    result.SelLength = static_cast<int>(name.size()) - result.SelStart;
  }
  return result;
}

int TUseUnitsModel::MoveCurrent(TUseUnitsKey Key, int Current, int Count, bool EditDiffers) {
  if (Count <= 0) return -1;
  // This test precedes EditDiffers, so with no valid current item the move starts at an end of the
  // list even when the text differs.
  if (Current < 0 || Current >= Count) return Key == TUseUnitsKey::CtrlEnd ? Count - 1 : 0;
  if (EditDiffers) return Current;
  switch (Key) {
    case TUseUnitsKey::Up: return std::max(Current - 1, 0);
    case TUseUnitsKey::Down: return std::min(Current + 1, Count - 1);
    case TUseUnitsKey::F4: return Current;
    case TUseUnitsKey::CtrlEnd: return Count - 1;
  }
  return Current;
}

QStringList TUseUnitsModel::SplitUnits(const QString& Text) {
  QStringList units;
  for (const QString& part : Text.split(u',')) {
    const QString unit = Trim(part);
    if (!unit.isEmpty()) units << unit;
  }
  return units;
}

QString TUseUnitsModel::AppendUnits(const QString& Current, const QString& Added) {
  QStringList units;
  // The comma keeps the last unit of Current apart from the first of Added; if either is empty,
  // SplitUnits drops the blank part. "Classes, Forms" and "forms,Menus" give "Classes, Forms,
  // Menus": the first spelling stays.
  for (const QString& unit : SplitUnits(Current + u',' + Added))
    if (!units.contains(unit, Qt::CaseInsensitive)) units << unit;
  return units.join(QStringLiteral(", "));
}

QString TUseUnitsModel::JoinNames(const std::vector<int>& Indices) const {
  QStringList names;
  for (int index : Indices) names << Unit(index).Name;
  return names.join(QStringLiteral(", "));
}

QStringList TUseUnitsModel::CheckUnits(const QString& Text) {
  const QStringList units = SplitUnits(Text);
  if (units.isEmpty()) throw EKvToolsException(QStringLiteral("No modules to add"));
  return units;
}

void TUseUnitsModel::AddToUsedUnits(const QStringList& Units, TStrings& History) {
  for (const QString& unit : Units) AddToHistory(unit, History, UsedUnitsHistorySize);
}

QStringList TUseUnitsModel::CheckSourceFiles(const std::vector<int>& Indices) const {
  QStringList files;
  for (int index : Indices) {
    // Entries that cannot be opened are passed over silently; the exception comes only when no
    // file remains.
    const QString& file = Unit(index).FileName;
    if (!file.isEmpty() && !HasExt(file, u".dcu")) files << file;
  }
  if (files.isEmpty()) {
    QString message = QStringLiteral("No source file(s) selected to open.");
    if (!FOpenUnitMode) message += QStringLiteral("\r\nNote: .dcu file cannot be opened.");
    throw EKvToolsException(message);
  }
  return files;
}

}  // namespace kyx
