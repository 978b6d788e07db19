// The source indexer window: the search box with completion from the index, the match mode,
// the result tabs (a tree of files and their matching lines each), the status bar with the
// scan's state, errors and progress, the reports, and the settings kept under the indexer's
// registry key. The frame owns the engine (index, scan, countdown, queries) and binds the
// data module's actions to its operations. It embeds in any host window (a dock, a form).
//
// Main thread only. While a scan runs the frame neither queries nor completes from the index.
#pragma once

#include "Controls/Kyx.Base.Frame.h"
#include "IDEExplorer/SourceIndexer/SourceIndexerEngine.h"
#include "Platform/Rtl/Classes.h"

#include <QComboBox>
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QEvent;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace kyx {

class TActionList;
class TAutoCompleteHelper;
class TJarnexOptionsObserver;
class TComboHistory;
class TSourceIndexerFrame;
class TSourceIndexerViewer;
class TTextOutDialog;
class TdmSourceIndexer;

enum TTabPosition : uint8_t { tpTop, tpBottom, tpLeft, tpRight };

// The search box: tells when its list drops down and closes up.
class TIndexerSearchCombo : public QComboBox {
  Q_OBJECT
public:
  explicit TIndexerSearchCombo(QWidget* Parent = nullptr);
  void showPopup() override;
  void hidePopup() override;
  bool DroppedDown() const { return FDroppedDown; }
  std::function<void()> OnDropDown;

private:
  bool FDroppedDown = false;
};

// One result tab: a borderless panel with the tree.
class TViewerTab : public QWidget {
  Q_OBJECT
public:
  explicit TViewerTab(QWidget* Parent = nullptr);
  ~TViewerTab() override;

  TSourceIndexerViewer* Viewer() const { return FViewer; }
  QWidget* Panel() const { return FPanel; }
  // A single-file tab (SearchIdentInFile).
  bool ModuleSearch() const { return FModuleSearch; }
  void SetModuleSearch(bool Value) { FModuleSearch = Value; }
  // One blank until the tab searched.
  const QString& SearchText() const { return FSearchText; }
  void SetSearchText(const QString& Value) { FSearchText = Value; }
  // The search text, or "<empty>" when it is blank, and " *" for a single-file tab.
  QString Caption() const;

private:
  QWidget* FPanel;
  bool FModuleSearch = false;
  QString FSearchText = QStringLiteral(" ");
  TSourceIndexerViewer* FViewer;
};

// The view settings of the window, published for the registry.
class TIndexerSettings : public QObject, public TPersistent {
  Q_OBJECT
  Q_CLASSINFO("Unit", "SourceIndexerFrm")
  Q_PROPERTY(bool AutoExpand READ AutoExpand WRITE SetAutoExpand)
  Q_PROPERTY(bool AutoHideStatusBar READ AutoHideStatusBar WRITE SetAutoHideStatusBar)
  Q_PROPERTY(int FileColor READ FileColor WRITE SetFileColor)
  Q_PROPERTY(int LineSpace READ LineSpace WRITE SetLineSpace)
  Q_PROPERTY(int MatchHighlightColor READ MatchHighlightColor WRITE SetMatchHighlightColor)
  Q_PROPERTY(int MatchHighlightPenColor READ MatchHighlightPenColor WRITE SetMatchHighlightPenColor)
  Q_PROPERTY(int MatchLineColor READ MatchLineColor WRITE SetMatchLineColor)
  Q_PROPERTY(kyx::TIdentifierMatchMode MatchMode READ MatchMode WRITE SetMatchMode)
  Q_PROPERTY(int SelMatchHighlightColor READ SelMatchHighlightColor WRITE SetSelMatchHighlightColor)
  Q_PROPERTY(kyx::TTabPosition TabPosition READ TabPosition WRITE SetTabPosition)

public:
  explicit TIndexerSettings(TSourceIndexerFrame* Form);
  const char* ClassName() const override { return "TIndexerSettings"; }

  bool AutoExpand() const;
  void SetAutoExpand(bool Value);
  bool AutoHideStatusBar() const;
  void SetAutoHideStatusBar(bool Value);
  int FileColor() const;
  void SetFileColor(int Value);
  int LineSpace() const;
  void SetLineSpace(int Value);
  int MatchHighlightColor() const;
  void SetMatchHighlightColor(int Value);
  int MatchHighlightPenColor() const;
  void SetMatchHighlightPenColor(int Value);
  int MatchLineColor() const;
  void SetMatchLineColor(int Value);
  TIdentifierMatchMode MatchMode() const;
  void SetMatchMode(TIdentifierMatchMode Value);
  int SelMatchHighlightColor() const;
  void SetSelMatchHighlightColor(int Value);
  TTabPosition TabPosition() const;
  void SetTabPosition(TTabPosition Value);

protected:
  TSourceIndexerFrame* FForm;
};

// For a stand-alone host also the frame's size and the search box's width.
class TStandAloneIndexerSettings : public TIndexerSettings {
  Q_OBJECT
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
  Q_PROPERTY(int SearchWidth READ SearchWidth WRITE SetSearchWidth)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)

public:
  using TIndexerSettings::TIndexerSettings;
  const char* ClassName() const override { return "TStandAloneIndexerSettings"; }
  int Height() const;
  void SetHeight(int Value);
  int SearchWidth() const;
  void SetSearchWidth(int Value);
  int Width() const;
  void SetWidth(int Value);
};

class TSourceIndexerFrame : public TBaseFrame {
  Q_OBJECT
public:
  // The frame binds the actions of DataModule (nullptr: the add-in's data module, else one of
  // its own).
  explicit TSourceIndexerFrame(QWidget* AOwner = nullptr, TdmSourceIndexer* DataModule = nullptr);
  // A running scan is stopped and waited for; the settings are saved when they were loaded.
  ~TSourceIndexerFrame() override;

  // --- what the host calls ---
  void InitSettings();
  // The window is shown: settings, the general options' font, the automatic-start check.
  void WakeUp();
  // The window is hidden: the settings are saved.
  void Hibernate();
  // The desktop value "SearchWidth"; written only for a desktop that is not a project's.
  void LoadWindowState(const QString& SearchWidth);
  QString SaveWindowState(bool IsProjectDesktop, bool& Write) const;
  void SearchIdentifer(const QString& Identifier);
  void SearchWordAtCursor();
  void SearchIdentInFile(const QString& FileName, const QString& Ident);
  void LocateNextMatch(bool Forward);
  void SetDefaultFocus();
  TActionList* GetToolBarActionList() const;

  // --- commands ---
  void ExecuteSearch();
  void RefreshIndex();
  void AbortScan();
  void ExecuteOptions();
  void RefreshAllTabs();
  void NewTab();
  void CloseTab();
  void CloseOtherTabs();
  void CloseAllTabs();
  void ClearTab();
  void CollapseAll();
  void ExpandAll();
  void ToggleAutoExpand();
  void ToggleAutoHideStatusbar();
  void FocusEditor();
  void FocusSearchEdit();
  // Reports through the text output dialog.
  void MatchReport();
  void ScanErrorReport();
  void SingleOccurrenceReport();
  // The lines of the match report of the current tab (every file searched).
  QStringList MatchReportLines();
  // Shows the selected node in the editor; whether something was shown.
  bool LocateMatch();
  // Locate, then keep the window visible and give the focus back to the tree.
  bool NavigateMatch();
  // The enabling and visibility of the actions.
  void UpdateActions();

  // --- state ---
  TSourceIndexerEngine& Engine() { return *FEngine; }
  TScanStatus ScanStatus() const { return FEngine->ScanStatus(); }
  TdmSourceIndexer* DataModule() const { return FDataModule; }
  QString RegistryPath() const;
  bool AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(bool Value);
  bool AutoHideStatusbar() const { return FAutoHideStatusbar; }
  void SetAutoHideStatusbar(bool Value);
  TIdentifierMatchMode MatchMode() const;
  void SetMatchMode(TIdentifierMatchMode Value);
  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition Value);
  TComboHistory* SearchHistory() const { return FSearchHistory; }
  bool SettingsLoaded() const { return FSettingsLoaded; }
  // The text output dialog of the reports (tests set its destination).
  TTextOutDialog& TextOutDialog() const { return *FTextOutDialog; }
  // Whether the reports ask for a destination first (tests switch it off).
  bool AskReportDestination = true;

  // --- controls ---
  TIndexerSearchCombo* SearchEdit() const { return FSearchEdit; }
  QComboBox* MatchModeCombo() const { return FMatchModeCombo; }
  QPushButton* SearchButton() const { return FSearchButton; }
  QTabWidget* PageControl() const { return FPageControl; }
  QStatusBar* StatusBar() const { return FStatusBar; }
  QLabel* StatePanel() const { return FStatePanel; }
  QLabel* ErrorPanel() const { return FErrorPanel; }
  QLabel* MessagePanel() const { return FMessagePanel; }
  QMenu* TreePopup() const { return FTreePopup; }
  QMenu* TabsPopup() const { return FTabsPopup; }
  int TabCount() const;
  TViewerTab* Tab(int Index) const;
  TViewerTab* CurrentTab() const;
  TSourceIndexerViewer* CurrentViewer() const;
  // The hint of the error panel and of the show-errors command.
  QString ErrorHint() const { return FErrorHint; }
  // The status word and empty-tree text of a status.
  static QString StatusWord(TScanStatus Status);
  static QString StatusText(TScanStatus Status);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BindActions();
  TViewerTab* AddTab();
  void RefreshViewer(TViewerTab* Tab, const QString& S, bool CaptureFocus);
  void UpdateTabs();
  void UpdateStatus();
  void StatusChanged(TScanStatus Status);
  void ScanEnded();
  void RebuildErrorHint();
  bool SearchEditKeyDown(QKeyEvent* Event);
  bool SearchEditKeyPress(QKeyEvent* Event);
  bool TreeKey(QKeyEvent* Event);
  void NodeClicked(const QModelIndex& Index);
  void NodeDblClicked(const QModelIndex& Index, Qt::KeyboardModifiers Modifiers);
  void SearchDropDown();
  void SearchItemChosen(int Index);
  void ShowTreePopup(const QPoint& Pos);
  void ShowTabsPopup(const QPoint& Pos);
  void WriteReport(const QString& Title, const QStringList& Lines);
  void LoadSettings();
  void SaveSettings();
  void EnsureFileTypeHistory();
  // The general options' font: the host's default, or their font name and a size above 0.
  void ApplyOptionsFont();

  std::unique_ptr<TSourceIndexerEngine> FEngine;
  std::unique_ptr<TJarnexOptionsObserver> FOptionsObserver;
  TdmSourceIndexer* FDataModule;
  TIndexerSearchCombo* FSearchEdit;
  QComboBox* FMatchModeCombo;
  QPushButton* FSearchButton;
  QTabWidget* FPageControl;
  QStatusBar* FStatusBar;
  QLabel* FStatePanel;
  QLabel* FErrorPanel;
  QLabel* FMessagePanel;
  QMenu* FTreePopup;
  QMenu* FTabsPopup;
  TComboHistory* FSearchHistory;
  std::unique_ptr<TAutoCompleteHelper> FCompleter;
  std::unique_ptr<TTextOutDialog> FTextOutDialog;
  bool FAutoExpand = false;
  bool FAutoHideStatusbar = true;
  bool FSettingsLoaded = false;
  bool FOptionsRunning = false;
  TTabPosition FTabPosition = tpTop;
  QString FSearchTextOnDropDown;
  QString FErrorHint;
};

}  // namespace kyx
