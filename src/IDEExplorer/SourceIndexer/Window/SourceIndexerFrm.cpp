/*
 * Runs the indexer window: a search box, a match mode box, result trees in tabs and a status bar
 * around one engine the frame owns. Input arrives through the data module's actions, the key
 * filter and the tree callbacks; searches pass through RefreshViewer, which refuses them while the
 * engine is refreshing. The engine answers through callbacks: StatusChanged updates the display,
 * and ScanEnded repeats the searches of the tabs on the new index. Settings are loaded once and
 * are saved only after that load, so defaults cannot replace stored values.
 */
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerFrm.h"

#include "Controls/HistoryCombos.h"
#include "Controls/StdPopups.h"
#include "Controls/Txtdsfrm.h"
#include "IDEExplorer/SourceIndexer/SourceIndex.h"
#include "IDEExplorer/SourceIndexer/Window/AutoCompleteHelper.h"
#include "IDEExplorer/SourceIndexer/Window/IndexViewers.h"
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerDM.h"
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerOptsFrm.h"
#include "Options/Kyx.Options.Form.h"
#include "Options/Kyx.Options.Frame.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Windows/Registry.h"
#include "World/ConfigStore.h"
#include "World/FormStates.h"
#include "World/Kyx.HistoryManager.h"
#include "World/PropInfo.h"
#include "World/TextStrm.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <mutex>

namespace kyx {

namespace {

// MatchMode casts the combo's index straight to the enum, so these names, the combo's items and
// the enum values share one order: index 2 is iimContains and "Contains". A new mode has to be
// added at the same place in all of them.
const TEnumInfo& MatchModeInfo() {
  static const TEnumInfo info(QStringLiteral("TIdentifierMatchMode"),
                              {QStringLiteral("iimExact"), QStringLiteral("iimStartsWidth"),
                               QStringLiteral("iimContains"), QStringLiteral("iimEndsWith")});
  return info;
}

// Same order as the Position menu, whose item numbers are cast to TTabPosition: number 2 is "Left"
// and tpLeft.
const TEnumInfo& TabPositionInfo() {
  static const TEnumInfo info(QStringLiteral("TTabPosition"),
                              {QStringLiteral("tpTop"), QStringLiteral("tpBottom"), QStringLiteral("tpLeft"),
                               QStringLiteral("tpRight")});
  return info;
}

// Both the settings object and the frame call this; call_once keeps the registration to a single
// run. The infos are function statics, so the registered pointers stay valid.
void RegisterIndexerWindowTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEnumType<TIdentifierMatchMode>(&MatchModeInfo());
    RegisterEnumType<TTabPosition>(&TabPositionInfo());
  });
}

QTabWidget::TabPosition QtTabPosition(TTabPosition Value) {
  switch (Value) {
    case tpBottom:
      return QTabWidget::South;
    case tpLeft:
      return QTabWidget::West;
    case tpRight:
      return QTabWidget::East;
    // tpTop comes here, and so does a value outside the enum.
    default:
      return QTabWidget::North;
  }
}

bool IsIdentChar(QChar C) { return C.isLetterOrNumber() || C == u'_'; }

}  // namespace

// --- the search box -------------------------------------------------------------------------

TIndexerSearchCombo::TIndexerSearchCombo(QWidget* Parent) : QComboBox(Parent) {}

void TIndexerSearchCombo::showPopup() {
  // The callback fills the list, so it must run before the popup is opened. The box still counts
  // as closed while it runs.
  if (OnDropDown) OnDropDown();
  FDroppedDown = true;
  QComboBox::showPopup();
}

void TIndexerSearchCombo::hidePopup() {
  // The key handler asks this flag to tell an open list from a closed one, so it has to be cleared
  // on each way of closing.
  FDroppedDown = false;
  QComboBox::hidePopup();
}

// --- a tab ----------------------------------------------------------------------------------

TViewerTab::TViewerTab(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("ViewerTab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FPanel = new QWidget(this);
  FPanel->setObjectName(QStringLiteral("Panel"));
  layout->addWidget(FPanel);
  auto* panelLayout = new QVBoxLayout(FPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  FViewer = new TSourceIndexerViewer(FPanel);
  panelLayout->addWidget(FViewer);
}

TViewerTab::~TViewerTab() = default;

QString TViewerTab::Caption() const {
  // Blank counts as empty, which matters because ClearTab stores a single blank. A module search
  // for Foo shows as "Foo *".
  QString caption = Trim(FSearchText).isEmpty() ? QStringLiteral("<empty>") : FSearchText;
  if (FModuleSearch) caption += QStringLiteral(" *");
  return caption;
}

// --- settings -------------------------------------------------------------------------------

TIndexerSettings::TIndexerSettings(TSourceIndexerFrame* Form) : FForm(Form) { RegisterIndexerWindowTypes(); }

// The settings object keeps no values of its own. Its properties pass straight through to the
// frame or to the process-wide viewer variables, so loading it from the registry changes the
// window at once and saving it reads the current state.
bool TIndexerSettings::AutoExpand() const { return FForm->AutoExpand(); }
void TIndexerSettings::SetAutoExpand(bool Value) { FForm->SetAutoExpand(Value); }
bool TIndexerSettings::AutoHideStatusBar() const { return FForm->AutoHideStatusbar(); }
void TIndexerSettings::SetAutoHideStatusBar(bool Value) { FForm->SetAutoHideStatusbar(Value); }
int TIndexerSettings::FileColor() const { return IndexViewerFileColor; }
void TIndexerSettings::SetFileColor(int Value) { IndexViewerFileColor = Value; }
int TIndexerSettings::LineSpace() const { return IndexViewerLineSpace; }
// A negative space would make the rows lower than their text; -3 becomes 0.
void TIndexerSettings::SetLineSpace(int Value) { IndexViewerLineSpace = std::max(0, Value); }
int TIndexerSettings::MatchHighlightColor() const { return IndexViewerMatchHighlightColor; }
void TIndexerSettings::SetMatchHighlightColor(int Value) { IndexViewerMatchHighlightColor = Value; }
int TIndexerSettings::MatchHighlightPenColor() const { return IndexViewerMatchHighlightPenColor; }
void TIndexerSettings::SetMatchHighlightPenColor(int Value) { IndexViewerMatchHighlightPenColor = Value; }
int TIndexerSettings::MatchLineColor() const { return IndexViewerMatchLineColor; }
void TIndexerSettings::SetMatchLineColor(int Value) { IndexViewerMatchLineColor = Value; }
TIdentifierMatchMode TIndexerSettings::MatchMode() const { return FForm->MatchMode(); }
void TIndexerSettings::SetMatchMode(TIdentifierMatchMode Value) { FForm->SetMatchMode(Value); }
int TIndexerSettings::SelMatchHighlightColor() const { return IndexViewerSelMatchHighlightColor; }
void TIndexerSettings::SetSelMatchHighlightColor(int Value) { IndexViewerSelMatchHighlightColor = Value; }
TTabPosition TIndexerSettings::TabPosition() const { return FForm->TabPosition(); }
void TIndexerSettings::SetTabPosition(TTabPosition Value) { FForm->SetTabPosition(Value); }

int TStandAloneIndexerSettings::Height() const { return FForm->height(); }
void TStandAloneIndexerSettings::SetHeight(int Value) {
  // Zero and negative sizes are ignored, so a useless stored value leaves the window as it is.
  if (Value > 0) FForm->resize(FForm->width(), Value);
}
int TStandAloneIndexerSettings::SearchWidth() const { return FForm->SearchEdit()->width(); }
void TStandAloneIndexerSettings::SetSearchWidth(int Value) {
  // What is saved is the box's actual width, but it comes back as a minimum: the layout may still
  // stretch the box beyond it.
  if (Value > 0) FForm->SearchEdit()->setMinimumWidth(Value);
}
int TStandAloneIndexerSettings::Width() const { return FForm->width(); }
void TStandAloneIndexerSettings::SetWidth(int Value) {
  if (Value > 0) FForm->resize(Value, FForm->height());
}

// --- the frame ------------------------------------------------------------------------------

TSourceIndexerFrame::TSourceIndexerFrame(QWidget* AOwner, TdmSourceIndexer* DataModule)
    : TBaseFrame(AOwner), FEngine(std::make_unique<TSourceIndexerEngine>()) {
  setObjectName(QStringLiteral("SourceIndexerFrame"));
  RegisterIndexerWindowTypes();
  // A module passed in comes first, then the process-wide one. Failing both, the frame makes its
  // own as a child; the destructor tells the cases apart by the parent.
  FDataModule = DataModule ? DataModule : dmSourceIndexer();
  if (!FDataModule) FDataModule = new TdmSourceIndexer(this);

  auto* search = new QWidget(this);
  search->setObjectName(QStringLiteral("pnlSearch"));
  auto* searchLayout = new QHBoxLayout(search);
  searchLayout->setContentsMargins(2, 2, 2, 2);
  searchLayout->setSpacing(4);
  FSearchEdit = new TIndexerSearchCombo(search);
  FSearchEdit->setObjectName(QStringLiteral("SearchEdit"));
  FSearchEdit->setEditable(true);
  // Qt's own completion is switched off because FCompleter completes from the index; both together
  // would edit the same text.
  FSearchEdit->setCompleter(nullptr);
  FSearchEdit->setInsertPolicy(QComboBox::NoInsert);
  FSearchEdit->setToolTip(QStringLiteral("Search identifier (Enter)"));
  FSearchEdit->setMinimumWidth(160);
  FSearchEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FSearchHistory = new TComboHistory(this, FSearchEdit);
  FSearchHistory->SetHistoryKey(QStringLiteral("IndexerSearchText"));
  FSearchEdit->setMaxVisibleItems(24);
  new TDefaultComboBoxPopupMenu(FSearchEdit);
  FMatchModeCombo = new QComboBox(search);
  FMatchModeCombo->setObjectName(QStringLiteral("MatchModeCombo"));
  FMatchModeCombo->addItems({QStringLiteral("Exact"), QStringLiteral("Starts with"), QStringLiteral("Contains"),
                             QStringLiteral("Ends with")});
  FSearchButton = new QPushButton(QStringLiteral("Search"), search);
  FSearchButton->setObjectName(QStringLiteral("btnSearch"));
  // A click on the button leaves the focus where it was, for instance in the search box.
  FSearchButton->setFocusPolicy(Qt::NoFocus);
  searchLayout->addWidget(FSearchEdit, 1);
  searchLayout->addWidget(FMatchModeCombo);
  searchLayout->addWidget(FSearchButton);

  FPageControl = new QTabWidget(this);
  FPageControl->setObjectName(QStringLiteral("PageControl"));
  FPageControl->setMovable(true);
  FPageControl->setDocumentMode(true);
  FPageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);

  FStatusBar = new QStatusBar(this);
  FStatusBar->setObjectName(QStringLiteral("StatusBar"));
  FStatusBar->setSizeGripEnabled(false);
  FStatePanel = new QLabel(FStatusBar);
  FStatePanel->setObjectName(QStringLiteral("StatePanel"));
  FStatePanel->setFixedWidth(60);
  FStatePanel->setAlignment(Qt::AlignCenter);
  FStatePanel->setFrameShape(QFrame::Panel);
  FErrorPanel = new QLabel(FStatusBar);
  FErrorPanel->setObjectName(QStringLiteral("ErrorPanel"));
  FErrorPanel->setFixedWidth(21);
  FErrorPanel->setAlignment(Qt::AlignCenter);
  FErrorPanel->setFrameShape(QFrame::Panel);
  FMessagePanel = new QLabel(FStatusBar);
  FMessagePanel->setObjectName(QStringLiteral("MessagePanel"));
  FStatusBar->addWidget(FStatePanel);
  FStatusBar->addWidget(FErrorPanel);
  FStatusBar->addWidget(FMessagePanel, 1);
  // A QLabel has no click signal, so the two panels get their clicks from eventFilter.
  FStatePanel->installEventFilter(this);
  FErrorPanel->installEventFilter(this);

  auto* main = new QWidget(this);
  main->setObjectName(QStringLiteral("pnlMain"));
  auto* mainLayout = new QVBoxLayout(main);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->addWidget(FPageControl);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(search);
  layout->addWidget(main, 1);
  layout->addWidget(FStatusBar);

  FTreePopup = new QMenu(this);
  FTreePopup->setObjectName(QStringLiteral("TreePopup"));
  FTabsPopup = new QMenu(this);
  FTabsPopup->setObjectName(QStringLiteral("TabsPopup"));
  FTextOutDialog = std::make_unique<TTextOutDialog>();
  FCompleter = std::make_unique<TAutoCompleteHelper>(FSearchEdit);

  // The keys reach the box (the focus widget), which hands on what it does not take to its
  // edit without event filters; tests and input methods may also send them to the edit.
  FSearchEdit->installEventFilter(this);
  FSearchEdit->lineEdit()->installEventFilter(this);
  FSearchEdit->OnDropDown = [this] { SearchDropDown(); };
  connect(FSearchEdit, qOverload<int>(&QComboBox::activated), this, [this](int Index) { SearchItemChosen(Index); });
  connect(FSearchEdit, &QComboBox::editTextChanged, this, [this] { UpdateActions(); });
  FMatchModeCombo->installEventFilter(this);
  // Changing the mode repeats the searches of the tabs at once, with no need to press Search
  // again.
  connect(FMatchModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { RefreshAllTabs(); });
  connect(FSearchButton, &QPushButton::clicked, this, [this] { ExecuteSearch(); });
  connect(FPageControl, &QTabWidget::currentChanged, this, [this] { UpdateTabs(); });
  connect(FPageControl, &QTabWidget::tabBarDoubleClicked, this, [this] { CloseTab(); });
  connect(FPageControl->tabBar(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { ShowTabsPopup(FPageControl->tabBar()->mapToGlobal(Pos)); });

  // Set after the widgets were made, since the handlers write to the status panels, the tabs and
  // the search box.
  FEngine->OnMessage = [this](const QString& Text) { FMessagePanel->setText(Text); };
  FEngine->OnStatusChange = [this](TScanStatus Status) { StatusChanged(Status); };
  FEngine->OnScanEnd = [this] { ScanEnded(); };

  FOptionsObserver = std::make_unique<TJarnexOptionsObserver>();
  FOptionsObserver->OnChange = [this](TJarnexOptChanges Changes) {
    if (Changes.Contains(mcFont)) ApplyOptionsFont();
  };

  // Needs both popup menus, which it fills, and must come before AddTab, whose update of the
  // actions sets their states.
  BindActions();
  // Adding the first page already fires currentChanged and with it UpdateTabs and UpdateActions,
  // so the engine, the search box and the data module have to be in place by now.
  AddTab();
  EnsureFileTypeHistory();
  UpdateStatus();
}

TSourceIndexerFrame::~TSourceIndexerFrame() {
  // The sources of callbacks are cut off first: neither a font change nor the end of a scan may
  // call into a frame that is being taken apart.
  FOptionsObserver.reset();
  FEngine->OnMessage = nullptr;
  FEngine->OnStatusChange = nullptr;
  FEngine->OnScanEnd = nullptr;
  // Settings that were never loaded are not written, otherwise a window closed early would replace
  // the stored values with defaults.
  if (FSettingsLoaded) {
    try {
      SaveSettings();
    } catch (const std::exception&) {
      // A settings store that cannot be written loses the settings, not the window.
    }
  }
  // The engine interrupts and joins a running scan.
  FEngine.reset();
  // A shared data module outlives this frame, and its actions hold handlers that capture this.
  // They are emptied here so that a later command cannot reach the destroyed frame; a module of
  // the frame's own goes away as its child.
  if (FDataModule && FDataModule->parent() != this) {
    for (TActionList* list : {FDataModule->ToolbarActions(), FDataModule->ControlActions(), FDataModule->VisibleActions()})
      for (int i = 0; i < list->ActionCount(); ++i) {
        TCustomAction* action = list->Actions(i);
        action->OnExecute = nullptr;
        removeAction(action);
      }
  }
}

void TSourceIndexerFrame::ApplyOptionsFont() {
  TJarnexOptions* options = JarnexOptionsIfExists();
  // Without an options object the current font stays.
  if (!options) return;
  if (options->DefaultFont()) {
    // The default means the font of the surrounding window, or the application's font when the
    // frame has no parent.
    setFont(parentWidget() ? parentWidget()->font() : QFont());
    return;
  }
  QFont font = this->font();
  // Name and size are taken one by one: an empty name or a size of 0 keeps that part of the
  // current font.
  if (!options->FontName().isEmpty()) font.setFamily(options->FontName());
  if (options->FontSize() > 0) font.setPointSize(options->FontSize());
  setFont(font);
}

void TSourceIndexerFrame::BindActions() {
  TdmSourceIndexer* dm = FDataModule;
  // Connects an action with a method of the frame. The shortcut context limits the key to times
  // when the focus is inside the frame, so Ctrl+F or F5 stay free for the host elsewhere; it takes
  // effect only because the action is also added to this widget.
  auto bind = [this](TAction* Action, std::function<void()> Handler) {
    Action->OnExecute = [Handler = std::move(Handler)](TObject*) { Handler(); };
    Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Action);
  };
  bind(dm->WordAtCursorAction, [this] { SearchWordAtCursor(); });
  bind(dm->CollapseAllAction, [this] { CollapseAll(); });
  bind(dm->ExpandAllAction, [this] { ExpandAll(); });
  bind(dm->OptionsAction, [this] { ExecuteOptions(); });
  bind(dm->RefreshAction, [this] { RefreshIndex(); });
  bind(dm->RefreshViewsAction, [this] { RefreshAllTabs(); });
  bind(dm->ClearAction, [this] { ClearTab(); });
  bind(dm->OpenAction, [this] { LocateMatch(); });
  bind(dm->ReportAction, [this] { MatchReport(); });
  bind(dm->ShowErrorsAction, [this] { ScanErrorReport(); });
  bind(dm->NewTabAction, [this] { NewTab(); });
  bind(dm->CloseTabAction, [this] { CloseTab(); });
  bind(dm->CloseOtherTabsAction, [this] { CloseOtherTabs(); });
  bind(dm->AutoExpandAction, [this] { ToggleAutoExpand(); });
  bind(dm->AbortAction, [this] { AbortScan(); });
  bind(dm->AutoHideStatusbarAction, [this] { ToggleAutoHideStatusbar(); });
  bind(dm->SearchAction, [this] { ExecuteSearch(); });
  bind(dm->CloseAllAction, [this] { CloseAllTabs(); });
  bind(dm->FocusEditorAction, [this] { FocusEditor(); });
  bind(dm->FocusSearchEditAction, [this] { FocusSearchEdit(); });
  bind(dm->PropertiesAction, [] {
    // The options dialog at the shortcuts page, once the add-in has registered it.
    TOptionsRegistry& registry = EnvOptionsRegistry();
    // The page is looked up first, so that Execute is not called for an ID that nobody has
    // registered; in that case the command does nothing.
    for (int i = 0; i < registry.Count(); ++i)
      if (registry.Forms(i)->OptionsID() == QStringLiteral("IndexerShortcuts")) {
        registry.Execute(QStringLiteral("IndexerShortcuts"));
        return;
      }
  });
  bind(dm->SingleOccurenceAction, [this] { SingleOccurrenceReport(); });

  // The menus hold the same action objects as the shortcuts, so the enabling, visibility and check
  // marks set in UpdateActions show here without further work.
  FTreePopup->addAction(dm->OpenAction);
  FTreePopup->addSeparator();
  FTreePopup->addAction(dm->SearchAction);
  FTreePopup->addAction(dm->WordAtCursorAction);
  FTreePopup->addAction(dm->RefreshViewsAction);
  FTreePopup->addAction(dm->ClearAction);
  FTreePopup->addSeparator();
  FTreePopup->addAction(dm->CollapseAllAction);
  FTreePopup->addAction(dm->ExpandAllAction);
  FTreePopup->addAction(dm->AutoExpandAction);
  FTreePopup->addSeparator();
  QMenu* tabs = FTreePopup->addMenu(QStringLiteral("Tabs"));
  tabs->setObjectName(QStringLiteral("TabsMenu"));
  tabs->addAction(dm->NewTabAction);
  tabs->addAction(dm->CloseTabAction);
  tabs->addAction(dm->CloseOtherTabsAction);
  tabs->addAction(dm->CloseAllAction);
  FTreePopup->addSeparator();
  FTreePopup->addAction(dm->ReportAction);
  FTreePopup->addAction(dm->SingleOccurenceAction);
  FTreePopup->addAction(dm->ShowErrorsAction);
  FTreePopup->addSeparator();
  FTreePopup->addAction(dm->RefreshAction);
  FTreePopup->addAction(dm->AbortAction);
  FTreePopup->addAction(dm->OptionsAction);
  FTreePopup->addAction(dm->PropertiesAction);
  FTreePopup->addSeparator();
  FTreePopup->addAction(dm->AutoHideStatusbarAction);

  FTabsPopup->addAction(dm->NewTabAction);
  FTabsPopup->addAction(dm->CloseTabAction);
  FTabsPopup->addAction(dm->CloseOtherTabsAction);
  FTabsPopup->addAction(dm->CloseAllAction);
  FTabsPopup->addSeparator();
  QMenu* position = FTabsPopup->addMenu(QStringLiteral("Position"));
  position->setObjectName(QStringLiteral("PositionMenu"));
  const QString names[] = {QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Left"),
                           QStringLiteral("Right")};
  // The tag is the numeric TTabPosition, and names must keep that order: tag 1 is "Bottom" and
  // tpBottom.
  for (int tag = 0; tag < 4; ++tag) {
    QAction* item = position->addAction(names[tag]);
    item->setCheckable(true);
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, tag] { SetTabPosition(TTabPosition(tag)); });
  }
  // The marks are set afresh on opening. Clicking a checkable item toggles only that item, so
  // without this two positions could appear checked.
  connect(position, &QMenu::aboutToShow, this, [this, position] {
    for (QAction* item : position->actions()) item->setChecked(item->data().toInt() == int(FTabPosition));
  });
}

QString TSourceIndexerFrame::RegistryPath() const { return FDataModule->RegistryPath(); }

TActionList* TSourceIndexerFrame::GetToolBarActionList() const { return FDataModule->ToolbarActions(); }

int TSourceIndexerFrame::TabCount() const { return FPageControl->count(); }

// An index out of range gives nullptr, as QTabWidget::widget returns null for it and the cast
// passes null on.
TViewerTab* TSourceIndexerFrame::Tab(int Index) const { return qobject_cast<TViewerTab*>(FPageControl->widget(Index)); }

TViewerTab* TSourceIndexerFrame::CurrentTab() const {
  return qobject_cast<TViewerTab*>(FPageControl->currentWidget());
}

TSourceIndexerViewer* TSourceIndexerFrame::CurrentViewer() const {
  TViewerTab* tab = CurrentTab();
  return tab ? tab->Viewer() : nullptr;
}

TViewerTab* TSourceIndexerFrame::AddTab() {
  auto* tab = new TViewerTab(FPageControl);
  TSourceIndexerViewer* viewer = tab->Viewer();
  viewer->SetAutoExpand(FAutoExpand);
  // The tree is still empty, so it needs the text for the present scan status right away; later
  // changes come through UpdateStatus.
  viewer->SetEmptyText(StatusText(ScanStatus()));
  viewer->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(viewer, &QWidget::customContextMenuRequested, this,
          [this, viewer](const QPoint& Pos) { ShowTreePopup(viewer->viewport()->mapToGlobal(Pos)); });
  // The handlers take no viewer. They work on the current tab, which is the one the user can click
  // or type in.
  viewer->OnNodeClick = [this](const QModelIndex& Index) { NodeClicked(Index); };
  viewer->OnNodeDblClick = [this](const QModelIndex& Index, Qt::KeyboardModifiers Modifiers) {
    NodeDblClicked(Index, Modifiers);
  };
  viewer->OnKey = [this](QKeyEvent* Event) { return TreeKey(Event); };
  FPageControl->addTab(tab, tab->Caption());
  FPageControl->setCurrentWidget(tab);
  UpdateTabs();
  return tab;
}

void TSourceIndexerFrame::UpdateTabs() {
  for (int i = 0; i < TabCount(); ++i) FPageControl->setTabText(i, Tab(i)->Caption());
  // A single tab needs no bar; it appears with the second one.
  FPageControl->tabBar()->setVisible(TabCount() > 1);
  if (TabCount() > 0 && FPageControl->currentIndex() < 0) FPageControl->setCurrentIndex(TabCount() - 1);
  // With one tab the box follows the text searched there. With several it is left alone, and the
  // blank left by ClearTab is not copied into it. The blocker holds back editTextChanged, since
  // UpdateActions runs below anyway.
  if (TabCount() == 1 && !Trim(Tab(0)->SearchText()).isEmpty()) {
    const QSignalBlocker block(FSearchEdit);
    FSearchEdit->setEditText(Tab(0)->SearchText());
  }
  UpdateActions();
}

// --- status ---------------------------------------------------------------------------------

QString TSourceIndexerFrame::StatusWord(TScanStatus Status) {
  switch (Status) {
    case ssEmpty:
      return QStringLiteral("No index");
    case ssAutoScanCountdown:
    case ssScanning:
      // The panel doubles as a button: during the countdown and the scan its text names what a
      // click on it does.
      return QStringLiteral("Cancel");
    case ssAborting:
      return QStringLiteral("Aborting");
    case ssAborted:
      return QStringLiteral("Aborted");
    case ssReady:
      return QStringLiteral("Ready");
  }
  // Reached only for a value outside the enum.
  return {};
}

QString TSourceIndexerFrame::StatusText(TScanStatus Status) {
  // These are the texts the trees show while they have no rows; the one for an aborted scan has
  // two lines.
  switch (Status) {
    case ssEmpty:
      return QStringLiteral("No index available. Click \"Options\" to build index");
    case ssAutoScanCountdown:
      return QStringLiteral("Counting down for auto scan...");
    case ssScanning:
      return QStringLiteral("Scanning...");
    case ssAborting:
      return QStringLiteral("Aborting...");
    case ssAborted:
      return QStringLiteral("Partial index available\nEnter search string...");
    case ssReady:
      return QStringLiteral("Enter search string...");
  }
  return {};
}

void TSourceIndexerFrame::StatusChanged(TScanStatus Status) {
  FPageControl->setCursor(Status == ssScanning || Status == ssAborting ? Qt::WaitCursor : Qt::ArrowCursor);
  // The hint is made again only when the engine has come to rest, and before UpdateStatus, which
  // puts it on the error panel.
  if (Status == ssEmpty || Status == ssAborted || Status == ssReady) RebuildErrorHint();
  UpdateStatus();
}

void TSourceIndexerFrame::RebuildErrorHint() {
  const QStringList& errors = FEngine->ScanErrors();
  FErrorHint.clear();
  if (!errors.isEmpty()) {
    // At most ten errors are listed, to keep the hint readable: 14 errors give the first ten lines
    // and then "More errors... total 14."
    FErrorHint = QStringLiteral("@Scan errors|") + errors.mid(0, 10).join(u'\n');
    if (errors.size() > 10) FErrorHint += u'\n' + QString::asprintf("More errors... total %d.", int(errors.size()));
  }
  FDataModule->ShowErrorsAction->SetHint(FErrorHint.isEmpty() ? QStringLiteral("@Scan errors|Lists the files that could not be indexed.")
                                                              : FErrorHint);
}

void TSourceIndexerFrame::UpdateStatus() {
  const TScanStatus status = ScanStatus();
  FStatePanel->setText(u' ' + StatusWord(status));
  // A raised frame marks the state panel as clickable, which it is during the countdown and the
  // scan.
  const bool active = status == ssAutoScanCountdown || status == ssScanning;
  FStatePanel->setFrameShadow(active ? QFrame::Raised : QFrame::Sunken);
  const bool hasErrors = !FEngine->ScanErrors().isEmpty();
  if (hasErrors)
    FErrorPanel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  else
    FErrorPanel->clear();
  // The error panel looks raised only at rest with errors present, since a click opens the error
  // report just when nothing is being refreshed.
  FErrorPanel->setFrameShadow(hasErrors && (status == ssAborted || status == ssReady) ? QFrame::Raised : QFrame::Sunken);
  FErrorPanel->setToolTip(!FEngine->Refreshing() && hasErrors ? FErrorHint : QString());
  FMessagePanel->setText(FEngine->MessageText());
  for (int i = 0; i < TabCount(); ++i) Tab(i)->Viewer()->SetEmptyText(StatusText(status));
  // With auto-hide on, the bar still shows during the countdown, the scan and the aborting, so
  // that the Cancel panel can be reached.
  FStatusBar->setVisible(!FAutoHideStatusbar || status == ssAutoScanCountdown || status == ssScanning ||
                         status == ssAborting);
  UpdateActions();
}

// Brings the actions in line with the engine, the tabs and the selection. It only sets states, so
// it may be called at any time and as often as needed.
void TSourceIndexerFrame::UpdateActions() {
  TdmSourceIndexer* dm = FDataModule;
  // An open options dialog counts like a scan, because the scan options are being edited then.
  const bool scanning = FEngine->Refreshing() || FOptionsRunning;
  const TScanStatus status = ScanStatus();
  TSourceIndexerViewer* viewer = CurrentViewer();
  const TSourceIndexerHostType host = IndexerServices()->HostType();
  dm->WordAtCursorAction->SetVisible(host == siBorlandIDE || host == siVisualStudioIDE);
  dm->WordAtCursorAction->SetEnabled(!scanning);
  dm->RefreshAction->SetEnabled(!scanning);
  dm->OptionsAction->SetEnabled(!scanning);
  dm->RefreshViewsAction->SetEnabled(!scanning);
  dm->ShowErrorsAction->SetEnabled(!scanning);
  dm->ShowErrorsAction->SetVisible(!FEngine->ScanErrors().isEmpty());
  // Opening needs a host that is available and a selected row in the current tree; a file row will
  // do.
  dm->OpenAction->SetEnabled(IndexerServices()->Available() && viewer && viewer->SelectedNode().isValid());
  dm->CloseOtherTabsAction->SetEnabled(TabCount() > 1);
  dm->AbortAction->SetEnabled(status == ssAutoScanCountdown || status == ssScanning);
  dm->AutoHideStatusbarAction->SetChecked(FAutoHideStatusbar);
  dm->AutoExpandAction->SetChecked(FAutoExpand);
  // The order of the tests matters: while a scan runs the condition ends at the first one, and the
  // index being rebuilt is not asked for its word count.
  dm->SearchAction->SetEnabled(!scanning && !FSearchEdit->currentText().isEmpty() &&
                               FEngine->Index().WordCount() > 0);
}

// --- scans ----------------------------------------------------------------------------------

void TSourceIndexerFrame::RefreshIndex() {
  FEngine->Refresh();
  UpdateStatus();
}

void TSourceIndexerFrame::AbortScan() {
  FEngine->Abort();
  UpdateStatus();
}

void TSourceIndexerFrame::ScanEnded() {
  {
    // clear() empties the list and the typed text, so the text is put back; the list is filled
    // again on the next drop-down. The blocker keeps this from looking like typing, and its scope
    // ends before the tabs are searched again.
    const QSignalBlocker block(FSearchEdit);
    const QString text = FSearchEdit->currentText();
    FSearchEdit->clear();
    FSearchEdit->setEditText(text);
  }
  // The shown results come from the index before the scan, so the tabs are searched again.
  RefreshAllTabs();
  UpdateStatus();
}

void TSourceIndexerFrame::EnsureFileTypeHistory() {
  TStrings& history = HistoryManager().GetHistory(QStringLiteral("IndexerFileType"));
  // Only an empty history gets the defaults, so the user's own file types are not disturbed.
  // ExecuteOptions calls this again, as the history may have been loaded since the constructor
  // ran.
  if (history.Count() == 0) {
    history.Add(QStringLiteral("*.pas;*.inc;*.int"));
    history.Add(QStringLiteral("*.cs"));
  }
}

void TSourceIndexerFrame::ExecuteOptions() {
  // The flag blocks a second dialog, which could otherwise be asked for while the first one is
  // open.
  if (FEngine->Refreshing() || FOptionsRunning) return;
  FOptionsRunning = true;
  // Stops the countdown so that no automatic scan starts on options that are still being edited.
  if (ScanStatus() == ssAutoScanCountdown) FEngine->Abort();
  UpdateActions();
  bool ok = false;
  try {
    EnsureFileTypeHistory();
    ok = TSourceIndexerOptionsForm::Execute(FEngine->ScanOptions(), IndexerServices()->HostType() == siBorlandIDE);
  } catch (...) {
    // The flag must be reset on an exception too, or searching and scanning would stay disabled
    // for the rest of the session.
    FOptionsRunning = false;
    UpdateActions();
    throw;
  }
  FOptionsRunning = false;
  UpdateActions();
  // A cancelled dialog ends the call with EAbort, the VCL's silent exception, before anything is
  // saved or rescanned. Callers have to expect it.
  if (!ok) throw EAbort();
  // Without a registry path the new options are not stored, but the rebuild below still uses them.
  if (!RegistryPath().isEmpty()) {
    TRegistry registry;
    if (registry.OpenKey(RegistryPath(), true)) SaveInstanceToRegistry(&FEngine->ScanOptions(), registry);
  }
  RefreshIndex();
}

// --- searching ------------------------------------------------------------------------------

void TSourceIndexerFrame::ExecuteSearch() {
  TViewerTab* tab = CurrentTab();
  if (!tab) tab = AddTab();
  // Must be reset before RefreshViewer, which branches on it: a search from the box covers the
  // whole index even in a tab that showed a single file until now.
  tab->SetModuleSearch(false);
  FSearchHistory->CommitText();
  RefreshViewer(tab, FSearchEdit->currentText(), true);
}

void TSourceIndexerFrame::RefreshViewer(TViewerTab* Tab, const QString& S, bool CaptureFocus) {
  // During a scan the old result simply stays; ScanEnded repeats the search afterwards.
  if (FEngine->Refreshing() || !Tab || S.isEmpty()) return;
  TSourceIndexerViewer* viewer = Tab->Viewer();
  if (Tab->ModuleSearch()) {
    // A module tab keeps its one file entry and only gives it the new settings. Asking the engine
    // here would replace it with results from all indexed files.
    viewer->RefreshMatches(S, MatchMode(), FEngine->Index().CaseSensitive(), FEngine->ScanOptions().LanguageMode());
  } else {
    Tab->SetSearchText(S);
    viewer->ClearMatches();
    // The outer bracket makes the tree once, after the old entries are gone and the new ones are
    // in, and lets CaptureFocus decide about the focus at its end.
    viewer->BeginMatchUpdate();
    viewer->AddMatches(FEngine->Search(S, MatchMode()));
    viewer->EndMatchUpdate(CaptureFocus);
  }
  UpdateTabs();
}

void TSourceIndexerFrame::RefreshAllTabs() {
  for (int i = 0; i < TabCount(); ++i) {
    TViewerTab* tab = Tab(i);
    // RefreshViewer rejects only an empty text, so the single blank of a cleared tab has to be
    // stopped here. The focus is not taken, as this also runs when a scan ends while the user is
    // typing.
    if (!Trim(tab->SearchText()).isEmpty()) RefreshViewer(tab, tab->SearchText(), false);
  }
}

void TSourceIndexerFrame::SearchIdentifer(const QString& Identifier) {
  // No word at the cursor leaves the box and the current result as they are.
  if (Identifier.isEmpty()) return;
  FSearchEdit->setEditText(Identifier);
  ExecuteSearch();
}

void TSourceIndexerFrame::SearchWordAtCursor() { SearchIdentifer(IndexerServices()->WordAtCursor()); }

void TSourceIndexerFrame::SearchIdentInFile(const QString& FileName, const QString& Ident) {
  const QString ident = Trim(Ident);
  if (ident.isEmpty() || !IndexerServices()->FileExists(FileName)) return;
  // Opens a tab of its own with one entry for the file, bypassing the index, so it works for a
  // file that was never scanned. The flag set next makes later refreshes keep this entry.
  TViewerTab* tab = AddTab();
  tab->SetModuleSearch(true);
  tab->SetSearchText(ident);
  auto entry = std::make_unique<TIndexerSearchMatches>(FileName);
  // The entry searches by itself, so it needs the full search settings before AddMatch: the viewer
  // expands a tree of at most two files at once, which starts the search.
  entry->SetSearchText(ident);
  entry->SetMatchMode(MatchMode());
  entry->SetCaseSensitive(FEngine->ScanOptions().CaseSensitive());
  entry->SetLanguage(FEngine->ScanOptions().LanguageMode());
  tab->Viewer()->AddMatch(std::move(entry));
  UpdateTabs();
}

TIdentifierMatchMode TSourceIndexerFrame::MatchMode() const {
  // With nothing selected the index is -1, which becomes 0, the exact mode.
  return TIdentifierMatchMode(std::clamp(FMatchModeCombo->currentIndex(), 0, 3));
}

void TSourceIndexerFrame::SetMatchMode(TIdentifierMatchMode Value) {
  // A change of the index fires the combo's signal, so setting the mode from code also repeats the
  // searches.
  FMatchModeCombo->setCurrentIndex(std::clamp(int(Value), 0, 3));
}

void TSourceIndexerFrame::SetAutoExpand(bool Value) {
  // The field serves tabs added later, the loop the ones already there.
  FAutoExpand = Value;
  for (int i = 0; i < TabCount(); ++i) Tab(i)->Viewer()->SetAutoExpand(Value);
  UpdateActions();
}

void TSourceIndexerFrame::SetAutoHideStatusbar(bool Value) {
  FAutoHideStatusbar = Value;
  UpdateStatus();
}

void TSourceIndexerFrame::SetTabPosition(TTabPosition Value) {
  FTabPosition = Value;
  FPageControl->setTabPosition(QtTabPosition(Value));
}

void TSourceIndexerFrame::ToggleAutoExpand() { SetAutoExpand(!FAutoExpand); }

void TSourceIndexerFrame::ToggleAutoHideStatusbar() { SetAutoHideStatusbar(!FAutoHideStatusbar); }

// --- tabs -----------------------------------------------------------------------------------

void TSourceIndexerFrame::NewTab() {
  AddTab();
  FocusSearchEdit();
}

void TSourceIndexerFrame::ClearTab() {
  FSearchEdit->setEditText(QString());
  if (TViewerTab* tab = CurrentTab()) {
    tab->Viewer()->ClearMatches();
    // A blank rather than an empty text: Caption, UpdateTabs and RefreshAllTabs trim it and treat
    // the tab as unused.
    tab->SetSearchText(QStringLiteral(" "));
    tab->SetModuleSearch(false);
  }
  UpdateTabs();
}

void TSourceIndexerFrame::CloseTab() {
  // The last tab is cleared and not removed, so the window keeps at least one tab.
  if (TabCount() <= 1) {
    ClearTab();
    return;
  }
  const int index = FPageControl->currentIndex();
  QWidget* tab = FPageControl->widget(index);
  FPageControl->removeTab(index);
  // removeTab only takes the page out of the widget and does not delete it.
  delete tab;
  // The tab that moves into the gap becomes current, or the new last one: closing index 2 of three
  // tabs gives min(2, 1) = 1, closing index 0 stays at 0.
  FPageControl->setCurrentIndex(std::min(index, TabCount() - 1));
  UpdateTabs();
}

void TSourceIndexerFrame::CloseOtherTabs() {
  TViewerTab* keep = CurrentTab();
  // Runs backwards because each removal moves the tabs behind it down by one.
  for (int i = TabCount() - 1; i >= 0; --i) {
    QWidget* tab = FPageControl->widget(i);
    if (tab == keep) continue;
    FPageControl->removeTab(i);
    delete tab;
  }
  UpdateTabs();
}

void TSourceIndexerFrame::CloseAllTabs() {
  // Leaves one tab, which ClearTab then empties.
  CloseOtherTabs();
  ClearTab();
}

void TSourceIndexerFrame::CollapseAll() {
  if (TSourceIndexerViewer* viewer = CurrentViewer()) viewer->CollapseAllNodes();
}

void TSourceIndexerFrame::ExpandAll() {
  if (TSourceIndexerViewer* viewer = CurrentViewer()) viewer->ExpandAllNodes();
}

// --- going to matches -----------------------------------------------------------------------

bool TSourceIndexerFrame::LocateMatch() {
  TSourceIndexerViewer* viewer = CurrentViewer();
  if (!viewer) return false;
  const QModelIndex node = viewer->SelectedNode();
  // EntryOf answers for a file row and MatchOf for a line row; with no selection both give nullptr
  // and the result is false.
  if (TIndexerSearchMatches* entry = viewer->EntryOf(node)) {
    IndexerServices()->ShowFile(entry->FileName());
    return true;
  }
  if (TIdentifierSearchMatch* match = viewer->MatchOf(node)) {
    // A match does not name its file, so that comes from the parent row.
    IndexerServices()->ShowFilePos(viewer->EntryOf(node.parent())->FileName(), match->LineNumber(), match->Column());
    return true;
  }
  return false;
}

bool TSourceIndexerFrame::NavigateMatch() {
  const bool shown = LocateMatch();
  IndexerServices()->ForceVisible();
  // Showing the match may move the focus to the editor. It is brought back to the tree so that the
  // user can go on through the matches with the keys; LocateMatch alone does not do this.
  if (TSourceIndexerViewer* viewer = CurrentViewer()) viewer->setFocus(Qt::OtherFocusReason);
  return shown;
}

void TSourceIndexerFrame::NodeClicked(const QModelIndex& Index) {
  // A click on a file row only selects it; just line rows lead to the source.
  if (TSourceIndexerViewer::IsLineNode(Index)) NavigateMatch();
}

void TSourceIndexerFrame::NodeDblClicked(const QModelIndex& Index, Qt::KeyboardModifiers Modifiers) {
  if (!TSourceIndexerViewer::IsLineNode(Index)) return;
  // With Ctrl held the focus is not fetched back to the tree.
  if (Modifiers.testFlag(Qt::ControlModifier))
    LocateMatch();
  else
    NavigateMatch();
}

void TSourceIndexerFrame::LocateNextMatch(bool Forward) {
  TSourceIndexerViewer* viewer = CurrentViewer();
  if (!viewer || viewer->Model()->RootCount() == 0) return;
  QModelIndex node = viewer->SelectedNode();
  // Without a selection the walk starts at the first file: forward reaches its first line, while
  // backward finds nothing before it and ends.
  if (!node.isValid()) node = viewer->Model()->index(0, 0);
  do {
    // Steps over file rows. From the last line of one file, forward passes the next file's row and
    // stops at its first line; files without lines are passed the same way.
    node = Forward ? viewer->NextNode(node) : viewer->PreviousNode(node);
  } while (node.isValid() && !TSourceIndexerViewer::IsLineNode(node));
  // At either end of the tree the selection stays where it was.
  if (!node.isValid()) return;
  // The walk also enters collapsed files, so the file is opened before its line is selected and
  // scrolled to.
  viewer->expand(node.parent());
  viewer->SelectNode(node);
  viewer->scrollTo(node);
  LocateMatch();
}

bool TSourceIndexerFrame::TreeKey(QKeyEvent* Event) {
  TSourceIndexerViewer* viewer = CurrentViewer();
  // Masking drops the keypad flag, so Enter on the number pad counts as a key without modifiers.
  const Qt::KeyboardModifiers mods = Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (mods == Qt::NoModifier) {
    if (Event->key() == Qt::Key_Space) {
      NavigateMatch();
      return true;
    }
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
      LocateMatch();
      return true;
    }
  }
  const QString text = Event->text();
  // Typing a letter, digit or underscore in the tree starts a new search text: the character
  // replaces the box's content and the cursor goes behind it. Shift is allowed for capitals.
  // During a scan or with an empty index the key is left to the tree.
  if ((mods & ~Qt::ShiftModifier) == Qt::NoModifier && text.size() == 1 && IsIdentChar(text[0]) &&
      !FEngine->Refreshing() && FEngine->Index().WordCount() > 0 && viewer) {
    FSearchEdit->setFocus(Qt::OtherFocusReason);
    FSearchEdit->setEditText(text);
    FSearchEdit->lineEdit()->setCursorPosition(1);
    return true;
  }
  return false;
}

void TSourceIndexerFrame::FocusEditor() { IndexerServices()->FocusEditor(); }

void TSourceIndexerFrame::FocusSearchEdit() {
  FSearchEdit->setFocus(Qt::OtherFocusReason);
  FSearchEdit->lineEdit()->selectAll();
}

void TSourceIndexerFrame::SetDefaultFocus() { FocusSearchEdit(); }

// --- the search box -------------------------------------------------------------------------

bool TSourceIndexerFrame::SearchEditKeyDown(QKeyEvent* Event) {
  // The completer is asked first, so a key it handles does not also start a search or move the
  // focus.
  if (FCompleter->HandleKeyDown(Event->key(), Event->modifiers())) return true;
  const Qt::KeyboardModifiers mods = Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // Combinations with Shift, Ctrl or Alt are left to the shortcuts and to the edit.
  if (mods != Qt::NoModifier) return false;
  switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // With the list open these keys only close it; a search takes another press. Space acts like
      // Enter, so it does not put a blank into the text.
      if (FSearchEdit->DroppedDown())
        FSearchEdit->hidePopup();
      else
        ExecuteSearch();
      return true;
    case Qt::Key_Escape:
    case Qt::Key_Up:
      // An open list needs these keys for itself. Otherwise the host's answer is returned, and on
      // false the key goes on to the box.
      if (FSearchEdit->DroppedDown()) return false;
      return IndexerServices()->FocusEditor();
    case Qt::Key_Down:
      if (FSearchEdit->DroppedDown()) return false;
      // Moves into the result instead of stepping through the history, which the combo would do by
      // default.
      if (TSourceIndexerViewer* viewer = CurrentViewer()) viewer->setFocus(Qt::OtherFocusReason);
      return true;
    default:
      return false;
  }
}

bool TSourceIndexerFrame::SearchEditKeyPress(QKeyEvent* Event) {
  QString text = Event->text();
  // Gives the completer one fixed character for Backspace, whatever text the key event carries.
  if (Event->key() == Qt::Key_Backspace) text = QStringLiteral("\b");
  // Keys without a character, such as the arrows, are left to the box.
  if (text.isEmpty()) return false;
  if (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  // Plain Enter was already handled as a key down. This swallows the rest, such as Shift+Enter,
  // which would otherwise reach the combo.
  if (text[0] == u'\r' || text[0] == u'\n') return true;
  std::unique_ptr<TIndexWordLookup> lookup;
  // During a scan no lookup is made, because the index is being rebuilt; the completer then gets
  // nullptr.
  if (!FEngine->Refreshing()) lookup = std::make_unique<TIndexWordLookup>(FEngine->Index());
  return FCompleter->HandleKeyPress(text, lookup.get());
}

void TSourceIndexerFrame::SearchDropDown() {
  // Kept for SearchItemChosen, which compares the chosen item with it.
  FSearchTextOnDropDown = FSearchEdit->currentText();
  const QSignalBlocker block(FSearchEdit);
  const QString text = FSearchEdit->currentText();
  // Filling the list anew would lose the typed text, so it is saved before and set again after;
  // the blocker hides the steps between from the listeners.
  FSearchEdit->clear();
  FSearchEdit->addItems(HistoryManager().GetHistory(QStringLiteral("IndexerSearchText")).ToStringList());
  FSearchEdit->setEditText(text);
}

void TSourceIndexerFrame::SearchItemChosen(int Index) {
  const QString chosen = FSearchEdit->itemText(Index);
  FSearchEdit->setEditText(chosen);
  // Choosing the text that was there before the list opened starts no search. Opened with Foo in
  // the box, choosing Bar searches and choosing Foo does not.
  if (chosen != FSearchTextOnDropDown) ExecuteSearch();
}

bool TSourceIndexerFrame::eventFilter(QObject* Watched, QEvent* Event) {
  if ((Watched == FSearchEdit || Watched == FSearchEdit->lineEdit()) && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    // One Qt key event goes through two stages, first as a key and then as a character, like the
    // VCL's OnKeyDown and OnKeyPress. False from both lets the box handle it as usual.
    if (SearchEditKeyDown(key)) return true;
    return SearchEditKeyPress(key);
  }
  if (Watched == FMatchModeCombo && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    // Enter or Space leaves the mode box for the tree; the new mode has already been applied by
    // the index change.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) &&
        (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::NoModifier) {
      if (TSourceIndexerViewer* viewer = CurrentViewer()) viewer->setFocus(Qt::OtherFocusReason);
      return true;
    }
  }
  if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    if (Watched == FStatePanel) {
      AbortScan();
      return true;
    }
    if (Watched == FErrorPanel) {
      // The click counts as handled even when there is no report to show.
      if (!FEngine->ScanErrors().isEmpty() && !FEngine->Refreshing()) ScanErrorReport();
      return true;
    }
  }
  return TBaseFrame::eventFilter(Watched, Event);
}

void TSourceIndexerFrame::ShowTreePopup(const QPoint& Pos) {
  // The state of OpenAction depends on the selected row, so the actions are brought up to date
  // just before the menu opens.
  UpdateActions();
  FTreePopup->popup(Pos);
}

void TSourceIndexerFrame::ShowTabsPopup(const QPoint& Pos) {
  UpdateActions();
  FTabsPopup->popup(Pos);
}

// --- reports --------------------------------------------------------------------------------

QStringList TSourceIndexerFrame::MatchReportLines() {
  QStringList lines;
  TSourceIndexerViewer* viewer = CurrentViewer();
  if (!viewer) return lines;
  for (int i = 0; i < viewer->MatchCount(); ++i) {
    TIndexerSearchMatches* entry = viewer->Matches(i);
    int count = 0;
    try {
      // An entry that fails with an exception counts as having no matches and is left out, so that
      // one file cannot stop the whole report.
      count = entry->Count();
    } catch (const std::exception&) {
      count = 0;
    }
    if (count == 0) continue;
    lines.append(entry->FileName());
    for (int j = 0; j < count; ++j) {
      TIdentifierSearchMatch* match = entry->Items(j);
      // LineNumber counts from 0 and is printed from 1: 41 appears as 42, left-aligned in five
      // places so that the source texts line up.
      lines.append(QString::asprintf("\t%-5d  ", match->LineNumber() + 1) + IndexViewerShownLine(match->SourceLine()));
    }
  }
  return lines;
}

void TSourceIndexerFrame::WriteReport(const QString& Title, const QStringList& Lines) {
  FTextOutDialog->Title = Title;
  // With AskReportDestination off the dialog is skipped and the report goes where its present
  // settings point.
  if (AskReportDestination && !FTextOutDialog->Execute(this)) return;
  std::unique_ptr<TTextStream> output = FTextOutDialog->CreateTextStream();
  // Without a stream there is nowhere to write, and the report is dropped.
  if (!output) return;
  for (const QString& line : Lines) output->WriteLine(line);
  output->Close();
}

void TSourceIndexerFrame::MatchReport() { WriteReport(QStringLiteral("Source Indexer matches"), MatchReportLines()); }

void TSourceIndexerFrame::ScanErrorReport() {
  WriteReport(QStringLiteral("Source Indexer scan errors"), FEngine->ScanErrors());
}

void TSourceIndexerFrame::SingleOccurrenceReport() {
  // The report is about the module open in the host, so without one there is nothing to list.
  if (IndexerServices()->GetCurModuleName().isEmpty()) return;
  QStringList lines;
  for (const QString& line : FEngine->SingleOccurrenceReport()) lines.append(line);
  WriteReport(QStringLiteral("Single occurence report"), lines);
}

// --- settings -------------------------------------------------------------------------------

void TSourceIndexerFrame::InitSettings() { LoadSettings(); }

void TSourceIndexerFrame::LoadSettings() {
  // Leaving here does not set the flag, so a later WakeUp tries again once a host and a registry
  // path exist.
  if (FSettingsLoaded || IndexerServices()->HostType() == siNullHost || RegistryPath().isEmpty()) return;
  // Set before reading, so that SaveSettings may write even when the key does not exist yet, as on
  // a first start.
  FSettingsLoaded = true;
  const bool standAlone = IndexerServices()->HostType() == siStandAlone;
  // Only the stand-alone program reads the history and the form states from below this key.
  if (standAlone) {
    std::unique_ptr<TConfigStore> store = TConfigStore::CreateRegistry(HKEY_CURRENT_USER, RegistryPath());
    HistoryManager().LoadFromConfig(*store, QStringLiteral("History"));
    FormStateStore().LoadFromRegPath(RegistryPath() + QStringLiteral("\\FormStates"));
  }
  TRegistry registry;
  if (!registry.OpenKeyReadOnly(RegistryPath())) return;
  std::unique_ptr<TIndexerSettings> settings =
      standAlone ? std::make_unique<TStandAloneIndexerSettings>(this) : std::make_unique<TIndexerSettings>(this);
  LoadInstanceFromRegistry(settings.get(), registry);
  LoadInstanceFromRegistry(&FEngine->ScanOptions(), registry);
  // Colours may have changed behind the trees' backs, as they are process-wide variables without a
  // notification.
  for (int i = 0; i < TabCount(); ++i) Tab(i)->Viewer()->update();
}

void TSourceIndexerFrame::SaveSettings() {
  // Mirrors LoadSettings: the same objects go to the same key, but only after a load has taken
  // place.
  if (!FSettingsLoaded || RegistryPath().isEmpty()) return;
  const bool standAlone = IndexerServices()->HostType() == siStandAlone;
  TRegistry registry;
  if (registry.OpenKey(RegistryPath(), true)) {
    std::unique_ptr<TIndexerSettings> settings =
        standAlone ? std::make_unique<TStandAloneIndexerSettings>(this) : std::make_unique<TIndexerSettings>(this);
    SaveInstanceToRegistry(settings.get(), registry);
    SaveInstanceToRegistry(&FEngine->ScanOptions(), registry);
  }
  if (standAlone) {
    std::unique_ptr<TConfigStore> store = TConfigStore::CreateRegistry(HKEY_CURRENT_USER, RegistryPath());
    HistoryManager().SaveToConfig(*store, QStringLiteral("History"));
    FormStateStore().SaveToRegPath(RegistryPath() + QStringLiteral("\\FormStates"));
  }
}

void TSourceIndexerFrame::WakeUp() {
  // Loaded before the engine wakes up, so that it starts with the stored scan options and not with
  // the defaults.
  LoadSettings();
  ApplyOptionsFont();
  FEngine->WakeUp();
  UpdateStatus();
  update();
}

void TSourceIndexerFrame::Hibernate() { SaveSettings(); }

void TSourceIndexerFrame::LoadWindowState(const QString& SearchWidth) {
  bool ok = false;
  const int width = SearchWidth.toInt(&ok);
  // Text that is no number, or a width of 0 or less, keeps the present minimum.
  if (ok && width > 0) FSearchEdit->setMinimumWidth(width);
}

QString TSourceIndexerFrame::SaveWindowState(bool IsProjectDesktop, bool& Write) const {
  // The caller is told not to store the width in a project's desktop, though it is returned in
  // either case.
  Write = !IsProjectDesktop;
  return QString::number(FSearchEdit->width());
}

}  // namespace kyx
