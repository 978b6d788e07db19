// The linked-module analyzer's window frame: the modules, search path and resources lists of
// the analyzer engine, the status bar, the actions the host window puts into its menu and
// tool bar, sorting by column, the module report and the two list reports.
//
// Busy guard: the analysis shows its progress and lets pending events run meanwhile. A
// CloseProject, OpenProject or OpenDefaultProject asked for during it waits until it returns
// (only the last one is run), and so does a close of the frame's window. Main thread only.
#pragma once

#include "Controls/Kyx.Base.Frame.h"
#include "IDEExplorer/ModuleAnalyzer/Kyx.ModuleAnalyzer.Engine.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QLabel;
class QStatusBar;
class QTabWidget;

namespace kyx {

class TAction;
class TActionList;
class TKyxModuleAnalyzerReportForm;
class TListViewEx;
class TTextOutDialog;

class TKyxModuleAnalyzerFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TKyxModuleAnalyzerFrame(QWidget* AOwner = nullptr);
  // A busy frame must not be destroyed (an assertion).
  ~TKyxModuleAnalyzerFrame() override;

  // Project state and sort marks shown, the modules tab active, the default project opened.
  void InitSettings();
  // The start message when due; then, without a project, the context's current project (and
  // its analysis when its map file exists).
  void OpenDefaultProject();
  void OpenProject(const QString& ProjectSource, const QString& ProjectTarget);
  void CloseProject();
  // The open dialog; on OK the chosen file as project without a target.
  void ExecuteOpen();
  void AnalyseProject();
  // The report dialog; on OK the report on the clipboard and in its file.
  void ExecuteReport();
  void SearchPathReport();
  void ResourcesReport();
  // The focused module row's file through the context (not for a custom resource).
  void OpenModule();
  // A click on a column header of the module list.
  void ModuleListColumnClick(int Column);
  void UpdateProjectState();
  void UpdateColumnImages();
  void SetProgress(const QString& Text);
  void LoadWindowState() {}
  void SaveWindowState() {}
  void LoadSettings();
  void SaveSettings();
  void ShowStartMessage();

  // Whether an analysis is running.
  bool Busy() const { return FBusy; }
  TModuleAnalyzerEngine& Engine() { return FEngine; }
  TModuleAnalyzerContext* Context() { return FEngine.Context(); }
  bool ShowStartMsg() const { return FShowStartMsg; }
  void SetShowStartMsg(bool Value) { FShowStartMsg = Value; }
  // Where the settings live: the product key's "FormStore\TKyxModuleAnalyzerForm".
  static QString SettingsSection();
  // The image index of each module kind, and of the ascending and descending sort marks.
  int ImgMapping(TReportModule Kind) const { return FImgMapping[Kind]; }
  int ImgSortIndex(bool Descending) const { return FImgSortIndex[Descending ? 1 : 0]; }

  QTabWidget* PageControl() const { return FPageControl; }
  QWidget* ModulesTab() const { return FModulesTab; }
  QWidget* SearchPathTab() const { return FSearchPathTab; }
  QWidget* ResourcesTab() const { return FResourcesTab; }
  TListViewEx* ModuleList() const { return FModuleList; }
  TListViewEx* SearchPathList() const { return FSearchPathList; }
  TListViewEx* ResourcesList() const { return FResourcesList; }
  QStatusBar* StatusBar() const { return FStatusBar; }
  // The text of status panel 0 or 1.
  QString StatusPanelText(int Index) const;
  QFileDialog* OpenDialog() const { return FOpenDialog; }
  TTextOutDialog& TextOutDialog() const { return *FTextOutDialog; }
  TActionList* ActionList1() const { return FActionList; }
  TKyxModuleAnalyzerReportForm* ReportForm() const { return FReportForm; }

  TAction* actOpen;
  TAction* actAnalyze;
  TAction* actSep1;
  TAction* actReport;
  TAction* actSearchPathReport;
  TAction* actResourcesReport;
  TAction* actSep2;
  TAction* actOpenFile;
  TAction* actSep3;

protected:
  void InitImages() override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // A request that waits for the running analysis.
  struct TPendingRequest {
    enum TKind : uint8_t { Close, Open, OpenDefault } Kind = Close;
    QString Source;
    QString Target;
  };
  void DoOpenDefaultProject();
  void DoOpenProject(const QString& ProjectSource, const QString& ProjectTarget);
  void DoCloseProject();
  void RunPendingRequests();
  void FillModuleList();
  void FillSearchPathList();
  void FillResourcesList();
  void UpdateActions();
  void WatchWindow();

  TModuleAnalyzerEngine FEngine;
  QTabWidget* FPageControl;
  QWidget* FModulesTab;
  QWidget* FSearchPathTab;
  QWidget* FResourcesTab;
  TListViewEx* FModuleList;
  TListViewEx* FSearchPathList;
  TListViewEx* FResourcesList;
  QStatusBar* FStatusBar;
  QLabel* FStatusPanels[2];
  QFileDialog* FOpenDialog;
  std::unique_ptr<TTextOutDialog> FTextOutDialog;
  TActionList* FActionList;
  TKyxModuleAnalyzerReportForm* FReportForm = nullptr;
  bool FShowStartMsg = true;
  std::array<int, 4> FImgMapping{-1, -1, -1, -1};
  std::array<int, 2> FImgSortIndex{-1, -1};
  bool FBusy = false;
  std::optional<TPendingRequest> FPending;
  bool FCloseWhenDone = false;
  QObject* FWatchedWindow = nullptr;
};

}  // namespace kyx
