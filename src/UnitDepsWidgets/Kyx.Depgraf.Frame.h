// The unit dependency analyzer's user interface: one analyzer with its modules in a filtered,
// sorted list, the details of the focused module in a tree or a dependency structure matrix, a
// back/forward history of explored units, dependency project files, recent projects, the
// reports and the project options. The window program and the IDE's tool window host it;
// what differs between them comes through IDependencyAnalyzerServices.
//
// Scans run on the main thread and let pending events run from their progress handler. While
// the analyzer is busy nothing frees or resets it: a close request aborts the scan and closes
// the window once the scan has returned; a new project, a reopen or InitSettings asked for
// meanwhile abort the scan and run after it.
#pragma once

#include "Controls/Kyx.Base.Frame.h"
#include "UnitDeps/DepAnalyzers.h"
#include "UnitDeps/Kyx.Depgraf.Details.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QSplitter;
class QTabBar;

namespace kyx {

class TAction;
class TActionList;
class TConfigStore;
class TCustomAction;
class TCustomIniFile;
class TDSMGrid;
class TDetailsTreeView;
class TListItem;
class TListViewEx;
class TOneShotTimer;
class TToolBar;
class TToolButton;

// What the host of the frame supplies.
class IDependencyAnalyzerServices {
public:
  virtual ~IDependencyAnalyzerServices() = default;
  // Opens FileName in the host's editor.
  virtual void OpenFile(const QString& FileName) = 0;
  // Fills a new project with the host's defaults.
  virtual void PresetNewProject(TProjectContext* Context) = 0;
};

// The default host services: OpenFile does nothing; a new project gets the compiler version of
// the newest installed IDE (none installed: unchanged).
class TINullAnalyzerServices : public IDependencyAnalyzerServices {
public:
  void OpenFile(const QString& FileName) override;
  void PresetNewProject(TProjectContext* Context) override;
};

enum TModuleFilterItem : uint8_t { mfFound, mfNotFound, mfError };
// A set of TModuleFilterItem (bit 1 << item).
using TModuleFilter = uint8_t;
inline constexpr TModuleFilter ModuleFilterBit(TModuleFilterItem Item) { return TModuleFilter(1u << Item); }
// "[mfFound,mfError]" and back; unknown member names are ignored.
QString ModuleFilterToString(TModuleFilter Filter);
TModuleFilter ModuleFilterFromString(const QString& Text);
// The type of a module: errors first, then not found, else found.
TModuleFilterItem ModuleType(const TDependencyModule* Module);

enum TDetailsView : uint8_t { dvUses, dvUsedBy, dvErrors, dvCycles, dvCycleDSM };

class TDepgrafFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TDepgrafFrame(QWidget* AParent = nullptr);
  ~TDepgrafFrame() override;

  // "Software\Torvel Software\DependencyAnalyzer\1.0" (below HKEY_CURRENT_USER).
  static QString RegistryRootKey();

  // --- what the hosts call
  void InitSettings();
  // The settings from the registry key (Store: tests give their own; default the real key).
  void LoadSettings(TConfigStore* Store = nullptr);
  // The project LoadSettings opens in place of the one stored (a project named on the
  // program's command line); empty: the stored one.
  void SetStartProject(const QString& FileName) { FStartProject = FileName; }
  void SaveSettings(TConfigStore* Store = nullptr);
  bool CanClose();
  bool SaveProject();
  void LoadWindowState(TCustomIniFile& Desktop, const QString& Section);
  void SaveWindowState(TCustomIniFile& Desktop, const QString& Section, bool IsProject);
  void CustomizePopupMenu(QMenu* Menu, bool OverTree, bool OverModules);
  void CustomizeToolBar(TToolBar* ToolBar);

  // --- project files
  void NewProject(bool ShowOptions = true);
  void Reopen(const QString& FileName);
  bool SaveProjectAs();
  // The file the save dialog proposes for a project without a name.
  QString ProposedProjectFile() const;
  // The recent projects that still exist, most recent first.
  QStringList ExistingRecentProjects() const;
  // Rebuilds the recent-projects menu (the drop-down of the Open button).
  void RebuildRecentMenu();

  // --- reports and export
  void UsesReport();
  void CyclesReport();
  // Exports to the project's LDP file (asking for one when it has none); False when cancelled.
  bool LDPExport();

  // --- list and details
  void RebuildModuleList();
  // Widens the name column to the longest shown unit name, within the list's width, and the
  // path column to the longest path.
  void FitNameColumn();
  void RebuildDetails();
  void ExploreUnit(const QString& UnitName);
  // The file that Open in IDE would open (see FocusedFileName of the focused control).
  QString FocusedFileName() const;
  // Recomputes the enabled and checked states of the actions.
  void UpdateActions();
  // The delay after a row change fires (tests call it instead of waiting).
  void ModulesDelayElapsed();
  // A click on the matrix with the keyboard state Shift.
  void CycleGridClick(Qt::KeyboardModifiers Shift);

  // --- properties
  TUnitDependencyAnalyzer* Analyzer() const { return FAnalyzer.get(); }
  TDependencyModule* CurrentModule() const;
  TDetailsView DetailsView() const;
  void SetDetailsView(TDetailsView Value);
  const QString& ProjectFileName() const { return FProjectFileName; }
  void SetProjectFileName(const QString& Value);
  TModuleFilter ScannedModulesFilter() const;
  void SetScannedModulesFilter(TModuleFilter Value);
  bool FilterCycles() const { return FFilterCycles; }
  void SetFilterCycles(bool Value);
  bool FilterErrors() const { return FFilterErrors; }
  void SetFilterErrors(bool Value);
  bool FilterFound() const { return FFilterFound; }
  void SetFilterFound(bool Value);
  bool FilterNotFound() const { return FFilterNotFound; }
  void SetFilterNotFound(bool Value);
  bool FoundUnitsOnly() const { return FFoundUnitsOnly; }
  void SetFoundUnitsOnly(bool Value);
  bool ShowIndirectRelations() const { return FShowIndirectRelations; }
  void SetShowIndirectRelations(bool Value);
  IDependencyAnalyzerServices* Services();
  void SetServices(std::shared_ptr<IDependencyAnalyzerServices> Value) { FServices = std::move(Value); }
  const QString& FrameCaption() const { return FFrameCaption; }
  // The two action lists as a host builds its tool bar and pop-up menu from them: the main
  // commands for the tool bar, the tree commands for the pop-up.
  TActionList* ToolbarActions() const { return alMain; }
  TActionList* PopupActions() const { return alTree; }
  const TDetailsImageMap& ImgMap() const { return FImgMap; }
  bool ProjectModified() const { return FProjectModified; }
  void SetProjectModified(bool Value);
  bool SortDescending() const { return FSortDescending; }
  void SetSortDescending(bool Value);
  bool SortOnPath() const { return FSortOnPath; }
  void SetSortOnPath(bool Value);
  // Width of the module panel. Narrower than its panels side by side need (the tabs of the
  // details in full beside a usable module list), the frame shows the module list above the
  // details; the width is kept for when it is wide again.
  int SplitterPos() const;
  void SetSplitterPos(int Value);
  bool PanelsStacked() const;
  bool NeedsAnalyze() const { return FNeedsAnalyze; }
  bool SettingsLoaded() const { return FSettingsLoaded; }
  const QString& ReopenName() const { return FReopenName; }
  const TStringList& MRUList() const { return *FMRUList; }
  TNavigationStack& NavigationStack() const { return *FNavigationStack; }
  // The modules shown, in display order.
  const std::vector<TDependencyModule*>& FilteredModules() const { return FFilteredModules; }
  // The text of status panel Index (0 modified, 1 scan status, 2 root file).
  QString StatusText(int Index) const;
  // Whether the analyzer is running (a scan or the cycle extraction is on the stack).
  bool IsBusy() const { return FBusy > 0; }

  // --- controls and actions (named as on the form)
  TListViewEx* lvModules = nullptr;
  TDetailsTreeView* tvDetails = nullptr;
  TDSMGrid* FCycleGrid = nullptr;
  QTabBar* tabDetails = nullptr;
  int FWideSplit = 300;  // the module panel's width side by side
  QLabel* lblCaption = nullptr;
  QSplitter* splMain = nullptr;
  TToolBar* tlbMain = nullptr;
  TToolBar* tlbModules = nullptr;
  TToolBar* tlbTreeMode = nullptr;
  TActionList* alMain = nullptr;
  TActionList* alTree = nullptr;
  QMenu* pmRecent = nullptr;
  QMenu* pmTreeMode = nullptr;
  TToolButton* btnTreeMode = nullptr;
  TOneShotTimer* tmrModules = nullptr;
  TAction *actNew = nullptr, *actOpen = nullptr, *actSave = nullptr, *actSaveAs = nullptr, *actOptions = nullptr,
          *actAnalyze = nullptr, *actAbort = nullptr, *actUsesReport = nullptr, *actCyclesReport = nullptr,
          *actLDPExport = nullptr, *actOpenInIDE = nullptr, *actViewList = nullptr, *actViewDetails = nullptr,
          *actShowUnits = nullptr, *actShowErrors = nullptr, *actShowNotFound = nullptr, *actShowCycles = nullptr,
          *actSortName = nullptr, *actSortPath = nullptr, *actFoundUnitsOnly = nullptr,
          *actShowIndirectRelations = nullptr, *actExplore = nullptr, *actNavigate = nullptr, *actBackward = nullptr,
          *actForward = nullptr, *actFullExpand = nullptr, *actFullCollapse = nullptr;

  // Tests: the project dialogs (default: non-native QFileDialogs). Empty answer: cancelled.
  std::function<QString(const QString& Title, const QString& ProposedFile)> OnSaveDialog;
  std::function<QString()> OnOpenDialog;
  // Tests: counts of details rebuilds.
  int DetailsRebuildCount() const { return FDetailsRebuildCount; }

protected:
  void InitImages() override;
  void KyxStyleChanged() override;
  void AfterChangeScale() override;
  void showEvent(QShowEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  // Side by side or stacked, as the width allows.
  void ArrangePanels();
  void CreateActions();
  void CreateControls();
  TAction* AddAction(TActionList* List, const QString& Name, const QString& Caption, void (TDepgrafFrame::*Handler)());
  void BuildToolBars();

  // Action handlers.
  void DoNew();
  void DoOpen();
  void DoSave();
  void DoSaveAs();
  void DoOptions();
  void DoAnalyze();
  void DoAbort();
  void DoOpenInIDE();
  void DoViewList();
  void DoViewDetails();
  void DoShowUnits();
  void DoShowErrors();
  void DoShowNotFound();
  void DoShowCycles();
  void DoSortName();
  void DoSortPath();
  void DoFoundUnitsOnly();
  void DoShowIndirectRelations();
  void DoExplore();
  void DoNavigate();
  void DoBackward();
  void DoForward();
  void DoFullExpand();
  void DoFullCollapse();
  void DoUsesReportAction();
  void DoCyclesReportAction();
  void DoLDPExportAction();

  // The posted messages (queued calls with the frame as context).
  void PostAutoAnalyze();
  void PostShowOptions();

  // Runs Work with the analyzer marked busy; afterwards the requests deferred meanwhile.
  void RunBusy(const std::function<void()>& Work);
  // While busy: aborts the scan and runs Request after it; else runs it at once.
  void RunWhenIdle(std::function<void()> Request);

  void AnalyzerChanging();
  void AnalyzerChanged();
  void AnalyzerScannedChange();
  void DoExploreUnit(const QString& UnitName);
  void SortModules();
  void ModuleData(TListItem* Item);
  void ModulesSelectionChanged();
  void ModulesColumnClick(int Column);
  void UpdateStatus();
  void UpdateRootFilePanel();
  void UpdateOpenInIDEHint();
  void TabChanged();
  void OpenFileInHost(const QString& FileName);
  bool AskSaveModified();
  void RunTextReport(class TDependencyReport& Report, const QString& Title);
  void ApplyFilterChange(bool& Field, bool Value);
  // The state values (registry and desktop files alike) through a reader or a writer of
  // key and text.
  void ApplyStoredState(const std::function<QString(const QString& Key, const QString& Default)>& Read);
  void WriteStoredState(const std::function<void(const QString& Key, const QString& Value)>& Write) const;
  void ApplyDetailsOption(bool& Field, bool Value);

  std::unique_ptr<TUnitDependencyAnalyzer> FAnalyzer;
  bool FFilterCycles = false;
  bool FFilterErrors = true;
  bool FFilterFound = true;
  bool FFilterNotFound = false;
  std::vector<TDependencyModule*> FFilteredModules;
  bool FFoundUnitsOnly = false;
  QString FFrameCaption;
  TDetailsImageMap FImgMap{{-1, -1, -1, -1, -1, -1}};
  int FModulesLock = 0;
  std::unique_ptr<TStringList> FMRUList;
  std::unique_ptr<TNavigationStack> FNavigationStack;
  bool FNeedsAnalyze = false;
  QString FProjectFileName;
  bool FProjectModified = false;
  QString FReopenName;
  QString FStartProject;
  std::shared_ptr<IDependencyAnalyzerServices> FServices;
  bool FSettingsLoaded = false;
  bool FShowIndirectRelations = false;
  bool FSortDescending = false;
  bool FSortOnPath = false;
  std::unique_ptr<TDetailsBuilder> FBuilder;
  int FDetailsRebuildCount = 0;
  std::array<QLabel*, 3> FStatusPanels{};

  // The busy guard.
  int FBusy = 0;
  bool FCloseAfterScan = false;
  std::vector<std::function<void()>> FAfterScan;
};

}  // namespace kyx
