// What the "Use units" and "Open Unit" dialog shows and does, without its widgets: the list of
// units found in the projects, the search folders and the history of used units; the filter
// and the completion of the typed text; the moves of the navigation keys; the checks that OK
// and "Open &File" make; the dialog's custom form state.
#pragma once

#include "Common/Kyx.Common.Types.h"
#include "Platform/Rtl/Classes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace kyx {

// The most-recently-used list of the units added through the dialog.
inline constexpr QStringView UsedUnitsHistoryName = u"UsedUnits";
inline constexpr int UsedUnitsHistorySize = 30;

// One unit of the list: the name shown and its file (empty for a unit known only from the
// history).
struct TUseUnit {
  QString Name;
  QString FileName;
  // The name folded for comparisons without regard to case.
  QString Key;
};

// The outcome of a change of the edit's text.
struct TUseUnitsFilter {
  // Indices into the model's units of the names shown, in list order.
  std::vector<int> Matches;
  // Index into Matches of the item to make current and selected; -1 for none.
  int Selected = -1;
  // The edit takes the selected name, with the part after the typed text selected.
  bool Complete = false;
  int SelStart = 0;
  int SelLength = 0;
};

// The keys that move from the edit into the list.
enum class TUseUnitsKey { Up, Down, F4, CtrlEnd };

// The dialog's custom form state. Columns is the list's column count (1 to 5).
struct TUseUnitsState {
  int Columns = 1;
  bool ShowPaths = true;
  TUseUnitSearchPaths SearchPaths{uuspProjectPath, uuspLibraryPath, uuspBrowsingPath};
  TUseUnitProjectFiles ProjectFiles = uupfActiveProject;

  // "Columns" (0 for one column), "ShowPaths" ("True" or "False"), "SearchPaths" (the set as
  // "[uuspProjectPath,...]") and "ProjectFiles" (the name of the choice), one line each.
  QString ToText() const;
  // Reads the lines of ToText; an entry that is missing or unreadable keeps its value.
  void FromText(const QString& Text);
};

class TUseUnitsModel : public TObject {
public:
  // Use-unit mode lists unit names (".pas" and ".dcu" files of the folders, the history);
  // open-unit mode lists file names with their extension (".pas" and ".inc" files).
  explicit TUseUnitsModel(bool OpenUnitMode = false);
  ~TUseUnitsModel() override;

  bool OpenUnitMode() const { return FOpenUnitMode; }
  // The file of the module being edited; in use-unit mode its own name is never listed.
  const QString& CurrentModuleName() const { return FCurrentModuleName; }
  void SetCurrentModuleName(const QString& Value);

  // Builds the list afresh: the ".pas" files of the chosen projects, then the files of every
  // folder of the chosen search paths (not their sub-folders), then, in use-unit mode, the
  // units of History that are not yet listed; sorted by name without regard to case. Without
  // Services only the history is listed.
  void Build(IKyxUseUnitsServices* Services, TUseUnitProjectFiles ProjectFiles, TUseUnitSearchPaths SearchPaths,
             const TStrings* History);

  // The steps of Build, for callers that gather the files themselves; Sort ends them.
  void Clear();
  // Each ".pas" file of Files.
  void AddProjectFiles(const TStrings& Files);
  // The files of the folder (not of its sub-folders) with one of the mode's extensions.
  void ScanFolder(const QString& Folder);
  // Adds FileName under its name unless the name is listed; in use-unit mode a ".pas" file
  // takes the place of a listed ".dcu" file of the same name.
  void AddFile(const QString& FileName);
  // In use-unit mode: each entry not yet listed, without a file.
  void AddHistory(const TStrings& History);
  void Sort();

  int Count() const { return static_cast<int>(FUnits.size()); }
  const TUseUnit& Unit(int Index) const { return FUnits.at(Index); }
  // The index of the unit of that name (without regard to case), or -1.
  int IndexOf(const QString& Name) const;

  // The names shown and the item to select for the edit's new Text. LastKey is the code of
  // the character typed last (0 when the text changed otherwise, 8 for Backspace, 127 for
  // Delete). A text without a character above code 32 shows every name and selects none.
  // Otherwise the names containing the text (without regard to case) are shown in list
  // order; the first that starts with it is selected, or else the first shown. The edit is
  // completed when the last key typed was a blank or a character from 48 to 255 and a name
  // starts with the text, or when exactly one name is shown; a deletion never completes.
  TUseUnitsFilter Filter(const QString& Text, int LastKey) const;

  // The current item after Key with Count items: with none current, the first (the last for
  // Ctrl+End); when the edit's text differs from the current name, the item stays (the edit
  // takes its name); otherwise Up and Down move by one within the list, F4 stays and
  // Ctrl+End goes to the last. -1 for an empty list.
  static int MoveCurrent(TUseUnitsKey Key, int Current, int Count, bool EditDiffers);

  // The units of a comma list, trimmed, empty ones left out.
  static QStringList SplitUnits(const QString& Text);
  // Current's units followed by Added's, without empty ones and duplicates (compared without
  // regard to case), joined with ", ".
  static QString AppendUnits(const QString& Current, const QString& Added);
  // The names of the units at Indices joined with ", ".
  QString JoinNames(const std::vector<int>& Indices) const;

  // The check of OK: the units of Text, or EKvToolsException "No modules to add" when there
  // are none.
  static QStringList CheckUnits(const QString& Text);
  // Puts each unit at the top of History, which keeps UsedUnitsHistorySize entries.
  static void AddToUsedUnits(const QStringList& Units, TStrings& History);
  // The check of "Open &File": the files of the units at Indices, without ".dcu" files and
  // units without a file, or EKvToolsException "No source file(s) selected to open." (in
  // use-unit mode with a note on ".dcu" files) when there are none.
  QStringList CheckSourceFiles(const std::vector<int>& Indices) const;

private:
  bool HasExtension(const QString& FileName) const;

  bool FOpenUnitMode;
  QString FCurrentModuleName;
  QString FCurrentModuleKey;
  std::vector<TUseUnit> FUnits;
  // The position of each unit by its folded name.
  QHash<QString, int> FPositions;
};

}  // namespace kyx
