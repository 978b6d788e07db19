/*
 * Drives the analyzer window: builds its controls and actions, scans a dependency project and
 * shows its units in a list beside a tree or a cycle grid. After a scan, RebuildModuleList filters
 * and sorts the analyzer's modules into FFilteredModules; a chosen unit then passes through
 * ExploreUnit and the navigation stack to DoExploreUnit, which ends in RebuildDetails. FBusy is
 * above zero while analyzer work runs and makes project changes wait; FModulesLock is above zero
 * while code changes the list and silences its selection events. List and details point to the
 * analyzer's modules, so they are emptied before a new scan's results replace them.
 */
#include "UnitDepsWidgets/Kyx.Depgraf.Frame.h"

#include "Common/Kyx.DelphiVersions.h"
#include "Common/RegUtils.h"
#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Controls/Txtdsfrm.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Platform/Rtl/IniFiles.h"
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"
#include "UnitDeps/DSMConvert.h"
#include "UnitDeps/DepReporters.h"
#include "UnitDepsWidgets/DSMGrids.h"
#include "UnitDepsWidgets/DependencyOptsFrm.h"
#include "UnitDepsWidgets/Kyx.Depgraf.DetailsTree.h"
#include "World/AppExceptions.h"
#include "World/ConfigStore.h"
#include "World/Kyx.InifileHelper.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "World/Timers.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cassert>

namespace kyx {

namespace {

const QString SFrameCaption = QStringLiteral("Unit Dependency Analyzer");
const QString SModified = QStringLiteral("Modified");
const QString SProjectFilter = QStringLiteral("Dependency projects (*.kvdep);;All Files (*)");
const QString SAskSave = QStringLiteral("Dependency project changed, save changes?");
const QString SStateName = QStringLiteral("MainWindow");
const QString SRecentProjects = QStringLiteral("Recent Projects");
constexpr int MaxRecentProjects = 20;
// How long the focus must rest on a unit before its details are built. Moving through the list
// with the arrow keys restarts the delay, so the units passed on the way cost no rebuild.
constexpr int ModulesDelayMS = 500;
constexpr int HintLineLength = 60;

// A file name broken into lines of about HintLineLength characters, at folder delimiters.
QString BreakFileName(const QString& FileName) {
  QString result;
  int lineStart = 0;
  for (int i = 0; i < FileName.size(); ++i) {
    result += FileName[i];
    const bool delimiter = FileName[i] == u'/' || FileName[i] == u'\\';
    // The length is taken from result, since lineStart is a position there and result is longer
    // than the part of FileName read so far by the breaks already added. A delimiter as the 62nd
    // character gives 62 - 0 >= 60, so a break follows it and lineStart becomes 63. A delimiter
    // that ends the name gets no break, and a long part without delimiters stays whole.
    if (delimiter && i + 1 < FileName.size() && result.size() - lineStart >= HintLineLength) {
      result += u'\n';
      lineStart = result.size();
    }
  }
  return result;
}

QString BoolText(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }
// Reads True or False in any letter case, and 1 or 0. Other text, the empty text included, gives
// Default, so a damaged setting leaves the present value in force.
bool TextBool(const QString& Text, bool Default) {
  if (Text.compare(u"True", Qt::CaseInsensitive) == 0 || Text == u"1") return true;
  if (Text.compare(u"False", Qt::CaseInsensitive) == 0 || Text == u"0") return false;
  return Default;
}

// A name's position is the numeric value of its TViewStyle, in both directions: ViewStyleText
// indexes with the style and TextViewStyle casts the index back. The order must therefore follow
// the enumeration.
constexpr QStringView cViewStyleNames[] = {u"vsIcon", u"vsSmallIcon", u"vsList", u"vsReport"};
QString ViewStyleText(TViewStyle Style) { return cViewStyleNames[Style].toString(); }
TViewStyle TextViewStyle(const QString& Text, TViewStyle Default) {
  for (int i = 0; i < 4; ++i)
    if (Text.compare(cViewStyleNames[i], Qt::CaseInsensitive) == 0) return TViewStyle(i);
  return Default;
}

// A name's position is the value of its TModuleFilterItem, from which ModuleFilterBit makes the
// bit. These words are what the stored filter consists of, so a changed name is no longer
// recognised in settings saved before.
constexpr QStringView cFilterNames[] = {u"mfFound", u"mfNotFound", u"mfError"};

// Which tab shows which view: "&Uses", "Used &by", "&Cycles", "Cycles &DSM", "&Errors".
constexpr TDetailsView cTabViews[] = {dvUses, dvUsedBy, dvCycles, dvCycleDSM, dvErrors};
// CreateControls adds the tabs in this order and a tab's index picks the view from cTabViews, so
// the two arrays change together, as does the bound 5 in DetailsView and SetDetailsView. The index
// is also what the settings store: a tab put in the middle makes saved indexes mean another tab.
const char* const cTabCaptions[] = {"&Uses", "Used &by", "&Cycles", "Cycles &DSM", "&Errors"};

// The settings of the frame that the registry and the desktop files keep.
enum TStateValue {
  svActiveDetailsTab, svFoundUsesOnly, svModuleFilter, svModulesViewStyle, svProject, svShowCyclicModules,
  svShowIndirectRelations, svSortDescending, svSortOnPath, StateValueCount
};
// Indexed by TStateValue, so both lists keep the same order. The names are the keys under which
// the values are stored; after a rename the old value is not found and the setting keeps its
// present value.
constexpr QStringView cStateNames[StateValueCount] = {
    u"ActiveDetailsTab", u"FoundUsesOnly",         u"ModuleFilter",   u"ModulesViewStyle", u"Project",
    u"ShowCyclicModules", u"ShowIndirectRelations", u"SortDescending", u"SortOnPath"};

// The status panel of the root file: its text on one line, elided in the middle to the
// panel's width, the whole text in the tool tip. A long name never widens the window.
class TElidedStatusPanel : public QLabel {
public:
  using QLabel::QLabel;

  const QString& FullText() const { return FFullText; }
  // Keeps the whole text apart from the label's own text, which Elide replaces with a shortened
  // line. Code that needs the real name must ask FullText, as StatusText does.
  void SetFullText(const QString& Value) {
    FFullText = Value;
    setToolTip(Value);
    Elide();
  }

  // Both hints give a width of 0, so the layout may shrink the panel at will, and a new text does
  // not change the width asked for. The panel gets its width from the stretch factor it has in the
  // status bar.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
  QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

protected:
  // The shortened line fits one width only, so it is made again from FFullText after a resize;
  // shortening the shown text again could not bring back characters when the panel grows.
  void resizeEvent(QResizeEvent* Event) override {
    QLabel::resizeEvent(Event);
    Elide();
  }

private:
  void Elide() {
    // Line breaks in a file name would make a second line.
    QString line = FFullText;
    for (QChar& c : line)
      if (c == u'\n' || c == u'\r') c = u' ';
    // The width is held at 0 or more, as the frame and margins can be wider than a panel squeezed
    // to almost nothing.
    setText(fontMetrics().elidedText(line, Qt::ElideMiddle, std::max(0, contentsRect().width())));
  }

  QString FFullText;
};

}  // namespace

// --- module filter -----------------------------------------------------------------------------

QString ModuleFilterToString(TModuleFilter Filter) {
  // Writes the set as a bracketed list in enumeration order: found and error together give
  // "[mfFound,mfError]", an empty set gives "[]". ModuleFilterFromString reads this form back.
  QStringList names;
  for (int i = 0; i < 3; ++i)
    if (Filter & ModuleFilterBit(TModuleFilterItem(i))) names << cFilterNames[i].toString();
  return u'[' + names.join(u',') + u']';
}

// Brackets, blanks around the names, letter case and repeated names make no difference, and
// unknown names are skipped: " [mfFound, MFERROR] " gives the found and error bits. Both "[]" and
// an empty text give 0, a filter that lets no unit through.
TModuleFilter ModuleFilterFromString(const QString& Text) {
  QString body = Text.trimmed();
  if (body.startsWith(u'[')) body.remove(0, 1);
  if (body.endsWith(u']')) body.chop(1);
  TModuleFilter result = 0;
  for (const QString& part : body.split(u',', Qt::SkipEmptyParts))
    for (int i = 0; i < 3; ++i)
      if (part.trimmed().compare(cFilterNames[i], Qt::CaseInsensitive) == 0)
        result |= ModuleFilterBit(TModuleFilterItem(i));
  return result;
}

// Sorts a module into exactly one kind, with errors first: a module that has errors and whose file
// is not found counts as mfError, so it is governed by the error filter and shows the error image.
TModuleFilterItem ModuleType(const TDependencyModule* Module) {
  if (Module->HasErrors()) return mfError;
  if (Module->FileNotFound()) return mfNotFound;
  return mfFound;
}

// --- host services -----------------------------------------------------------------------------

void TINullAnalyzerServices::OpenFile(const QString& FileName) { Q_UNUSED(FileName); }

// Searches from the highest IDE value down and stops at the first one installed, so the highest
// wins. The distance from LowBDSIDE is the compiler version: an IDE two above LowBDSIDE selects
// version value 2. With none installed the context keeps the version it has.
void TINullAnalyzerServices::PresetNewProject(TProjectContext* Context) {
  // The seven known IDEs line up with the compiler versions, index for index.
  for (int i = HighBDSIDE; i >= LowBDSIDE; --i) {
    if (IsDelphiIDEInstalled(TDelphiIDEVersion(i))) {
      Context->CompilerContext()->SetCompilerVersion(TCompilerVersion(i - LowBDSIDE));
      return;
    }
  }
}

// --- the frame ---------------------------------------------------------------------------------

QString TDepgrafFrame::RegistryRootKey() {
  // Relative to HKEY_CURRENT_USER, where LoadSettings and SaveSettings open it when no store is
  // handed to them.
  return QStringLiteral("Software\\Torvel Software\\DependencyAnalyzer\\1.0");
}

TDepgrafFrame::TDepgrafFrame(QWidget* AParent)
    : TBaseFrame(AParent),
      FAnalyzer(std::make_unique<TUnitDependencyAnalyzer>()),
      FFrameCaption(SFrameCaption),
      FMRUList(std::make_unique<TStringList>()),
      FNavigationStack(std::make_unique<TNavigationStack>()) {
  setObjectName(QStringLiteral("DepgrafFrame"));
  FAnalyzer->OnChanging = [this](TObject*) { AnalyzerChanging(); };
  FAnalyzer->OnChanged = [this](TObject*) { AnalyzerChanged(); };
  FAnalyzer->OnScannedChange = [this](TObject*) { AnalyzerScannedChange(); };
  FNavigationStack->OnNavigate = [this](const QString& UnitName) { DoExploreUnit(UnitName); };
  // The order matters. The handlers installed above touch the list, the tree and the grid, so
  // nothing that fires them may run before CreateControls. BuildToolBars needs the actions as well
  // as the bars and the recent-files menu, and UpdateActions reads the list and the tree.
  CreateActions();
  CreateControls();
  BuildToolBars();
  FAnalyzer->Reset();
  UpdateStatus();
  UpdateRootFilePanel();
  UpdateActions();
}

TDepgrafFrame::~TDepgrafFrame() {
  // Freeing the analyzer under a running scan would pull it from under the scan's stack.
  assert(FBusy == 0 && "a dependency analyzer frame is destroyed while its analyzer is busy");
  // The handlers capture this frame. The analyzer and the navigation stack are members, destroyed
  // after this body has run, so an event raised while they go would otherwise reach a frame that
  // is already half gone.
  FAnalyzer->OnChanging = nullptr;
  FAnalyzer->OnChanged = nullptr;
  FAnalyzer->OnScannedChange = nullptr;
  FNavigationStack->OnNavigate = nullptr;
  // The builder is a member and is freed before Qt deletes the child widgets, so the tree must let
  // go of its bare pointer while both still exist.
  if (tvDetails) tvDetails->SetBuilder(nullptr);
}

TAction* TDepgrafFrame::AddAction(TActionList* List, const QString& Name, const QString& Caption,
                                  void (TDepgrafFrame::*Handler)()) {
  auto* action = new TAction(List);
  action->setObjectName(Name);
  action->SetCaption(Caption);
  // Makes the frame the Qt parent, so the action is deleted with the frame although it was created
  // on the list.
  action->setParent(this);
  // An error of the command (a project or report file that cannot be read or written) is
  // shown, and the frame goes on.
  connect(action, &QAction::triggered, this, [this, Handler] {
    GuardedCall([this, Handler] { (this->*Handler)(); });
    // Runs after success and after a reported error alike. It also puts check marks right: a
    // checkable action flips its own mark when triggered, so choosing "List" while the list view
    // is already shown would clear the mark. UpdateActions sets the marks from the real state, and
    // setChecked does not trigger the action again.
    UpdateActions();
  });
  return action;
}

void TDepgrafFrame::CreateActions() {
  alMain = new TActionList(this);
  alTree = new TActionList(this);
  actNew = AddAction(alMain, "actNew", "New", &TDepgrafFrame::DoNew);
  actOpen = AddAction(alMain, "actOpen", "Open", &TDepgrafFrame::DoOpen);
  actSave = AddAction(alMain, "actSave", "Save", &TDepgrafFrame::DoSave);
  actSaveAs = AddAction(alMain, "actSaveAs", "Save as..", &TDepgrafFrame::DoSaveAs);
  actOptions = AddAction(alMain, "actOptions", "Project Options...", &TDepgrafFrame::DoOptions);
  actAnalyze = AddAction(alMain, "actAnalyze", "Analyze", &TDepgrafFrame::DoAnalyze);
  actAbort = AddAction(alMain, "actAbort", "Abort", &TDepgrafFrame::DoAbort);
  actUsesReport = AddAction(alMain, "actUsesReport", "Uses Report", &TDepgrafFrame::DoUsesReportAction);
  actCyclesReport = AddAction(alMain, "actCyclesReport", "Cycles Report", &TDepgrafFrame::DoCyclesReportAction);
  actLDPExport = AddAction(alMain, "actLDPExport", "Lattix LDP Export", &TDepgrafFrame::DoLDPExportAction);
  actOpenInIDE = AddAction(alMain, "actOpenInIDE", "Open in IDE", &TDepgrafFrame::DoOpenInIDE);
  actViewList = AddAction(alMain, "actViewList", "List", &TDepgrafFrame::DoViewList);
  actViewDetails = AddAction(alMain, "actViewDetails", "Details", &TDepgrafFrame::DoViewDetails);
  actShowUnits = AddAction(alMain, "actShowUnits", "Show found units", &TDepgrafFrame::DoShowUnits);
  actShowErrors = AddAction(alMain, "actShowErrors", "Show units with errors", &TDepgrafFrame::DoShowErrors);
  actShowNotFound = AddAction(alMain, "actShowNotFound", "Show units not found", &TDepgrafFrame::DoShowNotFound);
  actShowCycles = AddAction(alMain, "actShowCycles", "Show cyclic uses", &TDepgrafFrame::DoShowCycles);
  actSortName = AddAction(alMain, "actSortName", "Sort on Name", &TDepgrafFrame::DoSortName);
  actSortPath = AddAction(alMain, "actSortPath", "Sort on Path", &TDepgrafFrame::DoSortPath);
  actFoundUnitsOnly = AddAction(alTree, "actFoundUnitsOnly", "Found units only", &TDepgrafFrame::DoFoundUnitsOnly);
  actShowIndirectRelations = AddAction(alTree, "actShowIndirectRelations", "Show indirect relations",
                                       &TDepgrafFrame::DoShowIndirectRelations);
  actExplore = AddAction(alTree, "actExplore", "Explore", &TDepgrafFrame::DoExplore);
  actNavigate = AddAction(alTree, "actNavigate", "Navigate", &TDepgrafFrame::DoNavigate);
  actBackward = AddAction(alTree, "actBackward", "Back", &TDepgrafFrame::DoBackward);
  actForward = AddAction(alTree, "actForward", "Forward", &TDepgrafFrame::DoForward);
  actFullExpand = AddAction(alTree, "actFullExpand", "Full expand", &TDepgrafFrame::DoFullExpand);
  actFullCollapse = AddAction(alTree, "actFullCollapse", "Full collapse", &TDepgrafFrame::DoFullCollapse);
  for (TAction* a : {actViewList, actViewDetails, actShowUnits, actShowErrors, actShowNotFound, actShowCycles,
                     actSortName, actSortPath, actFoundUnitsOnly, actShowIndirectRelations})
    a->setCheckable(true);
  for (TAction* a : {actSortName, actSortPath}) a->SetCategory(QStringLiteral("Sort"));
  for (TAction* a : {actShowUnits, actShowErrors, actShowNotFound, actShowCycles})
    a->SetCategory(QStringLiteral("Show"));
  for (TAction* a : {actViewList, actViewDetails}) a->SetCategory(QStringLiteral("View"));
  actOpenInIDE->SetHint(QStringLiteral("@Open in IDE|No file selected"));
}

void TDepgrafFrame::CreateControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tlbMain = new TToolBar(this);
  tlbMain->SetName(QStringLiteral("tlbMain"));
  layout->addWidget(tlbMain);

  splMain = new QSplitter(Qt::Horizontal, this);
  splMain->setObjectName(QStringLiteral("splMain"));
  layout->addWidget(splMain, 1);

  auto* modulesPanel = new QWidget(splMain);
  auto* modulesLayout = new QVBoxLayout(modulesPanel);
  modulesLayout->setContentsMargins(0, 0, 0, 0);
  modulesLayout->setSpacing(0);
  tlbModules = new TToolBar(modulesPanel);
  tlbModules->SetName(QStringLiteral("tlbModules"));
  modulesLayout->addWidget(tlbModules);
  lvModules = new TListViewEx(modulesPanel);
  lvModules->setObjectName(QStringLiteral("lvModules"));
  // The list stores no rows of its own: it is given a count and asks ModuleData for the content of
  // a row. Row numbers are thus indexes into FFilteredModules, and the count must be set again
  // whenever that vector changes.
  lvModules->SetOwnerData(true);
  lvModules->SetReadOnly(true);
  lvModules->SetRowSelect(true);
  lvModules->SetHideSelection(false);
  lvModules->SetViewStyle(vsReport);
  lvModules->SetEmptyListText(QStringLiteral("No units analyzed or all filtered"));
  TListColumn* nameColumn = lvModules->Columns().Add();
  nameColumn->SetCaption(QStringLiteral("Unit name"));
  nameColumn->SetWidth(140);
  TListColumn* pathColumn = lvModules->Columns().Add();
  pathColumn->SetCaption(QStringLiteral("Path"));
  pathColumn->SetWidth(260);
  lvModules->OnData = [this](TObject*, TListItem* Item) { ModuleData(Item); };
  lvModules->OnColumnClick = [this](TObject*, int Column) { ModulesColumnClick(Column); };
  // A click shows the unit at once. It stops the countdown that the change of the current row has
  // started, so the details are not built a second time when the delay would have ended.
  lvModules->OnClick = [this](TObject*) {
    if (FModulesLock > 0) return;
    tmrModules->SetEnabled(false);
    ModulesDelayElapsed();
  };
  // Ctrl+Enter opens the focused unit's file. Clearing Key marks the key as handled, so the list
  // does not act on it as well.
  lvModules->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) {
    if (Key == VK_RETURN && Shift.Contains(ssCtrl)) {
      DoOpenInIDE();
      Key = 0;
    }
  };
  connect(lvModules->SelectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { ModulesSelectionChanged(); });
  lvModules->Init();
  modulesLayout->addWidget(lvModules, 1);

  auto* detailsPanel = new QWidget(splMain);
  auto* detailsLayout = new QVBoxLayout(detailsPanel);
  detailsLayout->setContentsMargins(0, 0, 0, 0);
  detailsLayout->setSpacing(0);
  tlbTreeMode = new TToolBar(detailsPanel);
  tlbTreeMode->SetName(QStringLiteral("tlbTreeMode"));
  detailsLayout->addWidget(tlbTreeMode);
  tabDetails = new QTabBar(detailsPanel);
  tabDetails->setObjectName(QStringLiteral("tabDetails"));
  tabDetails->setExpanding(false);
  for (const char* caption : cTabCaptions) tabDetails->addTab(QString::fromLatin1(caption));
  // Connected after the tabs are added, because QTabBar makes the first added tab current and
  // reports that. TabChanged would then run RebuildDetails before the tree and the grid below
  // exist.
  connect(tabDetails, &QTabBar::currentChanged, this, [this] { TabChanged(); });
  detailsLayout->addWidget(tabDetails);
  lblCaption = new QLabel(detailsPanel);
  lblCaption->setObjectName(QStringLiteral("lblCaption"));
  detailsLayout->addWidget(lblCaption);
  tvDetails = new TDetailsTreeView(detailsPanel);
  tvDetails->setObjectName(QStringLiteral("tvDetails"));
  tvDetails->OnExploreUnit = [this](const QString& UnitName) { ExploreUnit(UnitName); };
  tvDetails->OnOpenUnit = [this](const QString& UnitName) {
    // FindUnit sets the index and says whether the name is known to the analyzer; for an unknown
    // name the request is dropped, and OpenFileInHost drops a unit without a file name.
    int index = -1;
    if (FAnalyzer->FindUnit(UnitName, index)) OpenFileInHost(FAnalyzer->Units(index)->FileName());
  };
  connect(tvDetails, &QTreeView::clicked, this, [this] { UpdateActions(); });
  detailsLayout->addWidget(tvDetails, 1);
  FCycleGrid = new TDSMGrid(detailsPanel);
  FCycleGrid->setObjectName(QStringLiteral("FCycleGrid"));
  FCycleGrid->setFrameShape(QFrame::NoFrame);
  // Grid and tree share one place in the layout, and RebuildDetails shows one of them according to
  // the tab. The grid starts hidden because the first tab shows the tree.
  FCycleGrid->hide();
  FCycleGrid->OnClick = [this](TDSMGrid*) { CycleGridClick(QGuiApplication::keyboardModifiers()); };
  detailsLayout->addWidget(FCycleGrid, 1);
  // The details panel takes the extra width when the window grows, while the module list keeps its
  // own.
  splMain->setStretchFactor(1, 1);
  splMain->setSizes({300, 500});

  auto* statusBar = new QWidget(this);
  statusBar->setObjectName(QStringLiteral("sbMain"));
  auto* statusLayout = new QHBoxLayout(statusBar);
  statusLayout->setContentsMargins(2, 1, 2, 1);
  for (size_t i = 0; i < FStatusPanels.size(); ++i) {
    // The panels hold the modified mark, the counters and the root file, in this order. The third
    // must stay a TElidedStatusPanel, as UpdateRootFilePanel casts it without a check, and it
    // takes the width the others leave.
    FStatusPanels[i] = i == 2 ? new TElidedStatusPanel(statusBar) : new QLabel(statusBar);
    FStatusPanels[i]->setFrameShape(QFrame::StyledPanel);
    statusLayout->addWidget(FStatusPanels[i], i == 2 ? 1 : 0);
  }
  FStatusPanels[0]->setMinimumWidth(70);
  FStatusPanels[1]->setMinimumWidth(260);
  layout->addWidget(statusBar);

  tmrModules = new TOneShotTimer(this);
  tmrModules->SetInterval(ModulesDelayMS);
  tmrModules->OnTimer = [this](TTimerPoolComponent*) { ModulesDelayElapsed(); };

  pmRecent = new QMenu(this);
  pmRecent->setObjectName(QStringLiteral("pmRecent"));
  // The menu is filled anew just before it opens, so a project file deleted or restored since the
  // last time is left out or listed accordingly.
  connect(pmRecent, &QMenu::aboutToShow, this, [this] { RebuildRecentMenu(); });
}

void TDepgrafFrame::BuildToolBars() {
  const auto addButtons = [this](TToolBar* Bar, std::initializer_list<TAction*> Actions) {
    for (TAction* action : Actions) {
      // A null action in the list stands for a separator at that place.
      if (!action) {
        TToolBarHelper::AddSeparator(Bar, this);
        continue;
      }
      TKyxToolButton* button = TToolBarHelper::AddButton(Bar, this);
      // The button takes the action's name with its first three letters exchanged: actSave becomes
      // btnSave. An action name therefore has to begin with "act" for this to work out.
      button->SetName(QStringLiteral("btn") + action->objectName().mid(3));
      button->SetAction(action);
    }
  };
  addButtons(tlbMain, {actNew, actOpen, actSave, actSaveAs, nullptr, actOptions, actAnalyze, actAbort, nullptr,
                       actUsesReport, actCyclesReport, actLDPExport, nullptr, actOpenInIDE, nullptr, actBackward,
                       actForward});
  addButtons(tlbModules, {actViewList, actViewDetails, nullptr, actShowUnits, actShowErrors, actShowNotFound,
                          actShowCycles});
  // The tree options sit in the drop-down of one button.
  pmTreeMode = new QMenu(this);
  pmTreeMode->setObjectName(QStringLiteral("pmTreeMode"));
  pmTreeMode->addActions({actFoundUnitsOnly, actShowIndirectRelations});
  pmTreeMode->addSeparator();
  pmTreeMode->addActions({actExplore, actNavigate, actFullExpand, actFullCollapse});
  btnTreeMode = TToolBarHelper::AddDropDown(tlbTreeMode, this);
  btnTreeMode->SetName(QStringLiteral("btnTreeMode"));
  btnTreeMode->SetHint(QStringLiteral("Tree View Options"));
  btnTreeMode->SetDropdownMenu(pmTreeMode);
  btnTreeMode->setPopupMode(QToolButton::InstantPopup);
  // Comes after the bar is filled, since it looks through the existing buttons for the one of
  // actOpen.
  CustomizeToolBar(tlbMain);
}

// --- images and style -------------------------------------------------------------------------

void TDepgrafFrame::InitImages() {
  // The list the frame was given (the window program's), else one of the image provider.
  TCustomImageList* images = ImageList() ? ImageList() : GetImageList(16, this);
  // Without an image list the actions stay usable with their captions, and FImgMap keeps the
  // values it had.
  if (!images) return;
  // FImgMap is read with TDetailsImage values such as diUnitFound, so these names must stand in
  // the order of that enumeration, with at least as many names as FImgMap has places.
  const char* const mapNames[] = {"Unit Found",   "Unit Not Found",   "Public Used",
                                  "Private Used", "Unit with Errors", "Errors"};
  for (size_t i = 0; i < FImgMap.size(); ++i) FImgMap[i] = LoadImage(images, QString::fromLatin1(mapNames[i]));
  const std::pair<TAction*, const char*> actionImages[] = {
      {actNew, "New"},
      {actOpen, "Open"},
      {actSave, "Save"},
      {actSaveAs, "Save As"},
      {actOptions, "Options"},
      {actAnalyze, "Analyze"},
      {actAbort, "Abort-Stop Scanning"},
      {actUsesReport, "Report"},
      {actCyclesReport, "Cycles Report"},
      {actLDPExport, "Lattix LDM Export"},
      {actBackward, "Navigate Backwards"},
      {actForward, "Navigate Forward"},
      {actShowUnits, "Unit Found"},
      {actShowErrors, "Unit with Errors"},
      {actShowNotFound, "Unit Not Found"},
      {actShowCycles, "Cyclic Dependent Unit"},
      {actViewList, "List View"},
      {actViewDetails, "Details View"},
      {actOpenInIDE, "Open-View Unit"},
  };
  for (const auto& [action, name] : actionImages) action->SetImageIndex(LoadImage(images, QString::fromLatin1(name)));
  btnTreeMode->SetImageIndex(LoadImage(images, QStringLiteral("Tree View Options")));
  alMain->SetImages(images);
  alTree->SetImages(images);
  // The bars are measured again after they got the images, as the size of their buttons depends on
  // them.
  for (TToolBar* bar : {tlbMain, tlbModules, tlbTreeMode}) {
    bar->SetImages(images);
    TToolBarHelper::RecalcSize(bar);
  }
  lvModules->SetSmallImages(images);
  tvDetails->SetImages(images);
  // Found and missing units read apart in the details' trees, whatever their use.
  tvDetails->SetStateImages(images);
  // The state images are taken from the same list as the normal ones, so the indexes in FImgMap
  // hold for both. They take effect with the next nodes shown.
  tvDetails->SetUnitStateImages(FImgMap[diUnitFound], FImgMap[diUnitNotFound]);
  FCycleGrid->SetImages(images);
  FCycleGrid->SetPublicImageIndex(FImgMap[diPublicUse]);
  FCycleGrid->SetPrivateImageIndex(FImgMap[diPrivateUse]);
}

void TDepgrafFrame::KyxStyleChanged() {
  if (!IsIDEStyle()) return;
  const QColor face = ColorToQColor(GetStyleColor(scButtonNormal));
  // Colours the splitter and its two panels. A child widget does not paint its window colour by
  // itself, hence autoFillBackground; without it the new palette would have no visible effect on
  // the panels' background.
  for (QWidget* w : {static_cast<QWidget*>(splMain), splMain->widget(0), splMain->widget(1)}) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, face);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
  }
  FCycleGrid->UpdateMatrix();
}

void TDepgrafFrame::AfterChangeScale() {
  for (TToolBar* bar : {tlbMain, tlbModules, tlbTreeMode}) TToolBarHelper::RecalcSize(bar);
}

void TDepgrafFrame::showEvent(QShowEvent* Event) {
  TBaseFrame::showEvent(Event);
  // While the frame is hidden ArrangePanels keeps the panels side by side, so the choice is made
  // here, once the frame counts as visible and its size is a real measure.
  ArrangePanels();
  // Set by InitSettings when the frame was not visible yet. It is cleared before the scan is
  // posted, so hiding and showing the frame later does not scan again.
  if (FNeedsAnalyze) {
    FNeedsAnalyze = false;
    PostAutoAnalyze();
  }
}

// --- properties -------------------------------------------------------------------------------

TDependencyModule* TDepgrafFrame::CurrentModule() const {
  TListItem* item = lvModules->ItemFocused();
  if (!item) return nullptr;
  const int index = item->Index();
  // The focused row is an index into FFilteredModules. The bounds are checked because the list and
  // the vector are changed one after the other, and a call in between must get nullptr rather than
  // a wrong element.
  return index >= 0 && index < int(FFilteredModules.size()) ? FFilteredModules[size_t(index)] : nullptr;
}

TDetailsView TDepgrafFrame::DetailsView() const {
  const int tab = tabDetails->currentIndex();
  // QTabBar answers -1 without a current tab; the uses view then stands in.
  return tab >= 0 && tab < 5 ? cTabViews[tab] : dvUses;
}

void TDepgrafFrame::SetDetailsView(TDetailsView Value) {
  // A change of the tab reports back through TabChanged, which rebuilds the details. When the
  // view's tab is already current no signal comes and nothing is rebuilt.
  for (int tab = 0; tab < 5; ++tab)
    if (cTabViews[tab] == Value) tabDetails->setCurrentIndex(tab);
}

void TDepgrafFrame::SetProjectFileName(const QString& Value) {
  FProjectFileName = Value;
  FFrameCaption = Value.isEmpty() ? SFrameCaption : Format(u"%s - %s", {SFrameCaption, Value});
  if (!Value.isEmpty()) {
    // Moves the name to the front of the history without a duplicate: opening B with the history
    // A, B, C gives B, A, C. The loop runs from the end so that a deletion does not shift the
    // entries still to be looked at. The oldest entries beyond MaxRecentProjects drop out, and an
    // empty name leaves the history alone.
    for (int i = FMRUList->Count() - 1; i >= 0; --i)
      if (FMRUList->Get(i) == Value) FMRUList->Delete(i);
    FMRUList->Insert(0, Value);
    while (FMRUList->Count() > MaxRecentProjects) FMRUList->Delete(FMRUList->Count() - 1);
  }
}

TModuleFilter TDepgrafFrame::ScannedModulesFilter() const {
  TModuleFilter result = 0;
  if (FFilterFound) result |= ModuleFilterBit(mfFound);
  if (FFilterNotFound) result |= ModuleFilterBit(mfNotFound);
  if (FFilterErrors) result |= ModuleFilterBit(mfError);
  return result;
}

void TDepgrafFrame::SetScannedModulesFilter(TModuleFilter Value) {
  // Sets the three flags before the single rebuild; the separate setters would rebuild the list
  // after each change. The cycle filter is not part of this set and stays as it is.
  FFilterFound = Value & ModuleFilterBit(mfFound);
  FFilterNotFound = Value & ModuleFilterBit(mfNotFound);
  FFilterErrors = Value & ModuleFilterBit(mfError);
  RebuildModuleList();
  UpdateActions();
}

void TDepgrafFrame::ApplyFilterChange(bool& Field, bool Value) {
  // An unchanged value returns early, which saves a rebuild of the list and, for the cycle filter,
  // possibly a cycle analysis.
  if (Field == Value) return;
  Field = Value;
  RebuildModuleList();
  UpdateActions();
}

void TDepgrafFrame::ApplyDetailsOption(bool& Field, bool Value) {
  if (Field == Value) return;
  Field = Value;
  // These options affect the details alone, so the module list, its selection and the navigation
  // history stay untouched.
  RebuildDetails();
  UpdateActions();
}

void TDepgrafFrame::SetFilterCycles(bool Value) { ApplyFilterChange(FFilterCycles, Value); }
void TDepgrafFrame::SetFilterErrors(bool Value) { ApplyFilterChange(FFilterErrors, Value); }
void TDepgrafFrame::SetFilterFound(bool Value) { ApplyFilterChange(FFilterFound, Value); }
void TDepgrafFrame::SetFilterNotFound(bool Value) { ApplyFilterChange(FFilterNotFound, Value); }
void TDepgrafFrame::SetFoundUnitsOnly(bool Value) { ApplyDetailsOption(FFoundUnitsOnly, Value); }
void TDepgrafFrame::SetShowIndirectRelations(bool Value) { ApplyDetailsOption(FShowIndirectRelations, Value); }

IDependencyAnalyzerServices* TDepgrafFrame::Services() {
  // Creates a do-nothing service on first use when the host has set none, so callers can use the
  // answer without a null check.
  if (!FServices) FServices = std::make_shared<TINullAnalyzerServices>();
  return FServices.get();
}

void TDepgrafFrame::SetProjectModified(bool Value) {
  FProjectModified = Value;
  UpdateStatus();
}

void TDepgrafFrame::SetSortDescending(bool Value) {
  FSortDescending = Value;
  SortModules();
}

void TDepgrafFrame::SetSortOnPath(bool Value) {
  FSortOnPath = Value;
  // A new sort key starts in ascending order. Whoever wants both set calls SetSortDescending
  // afterwards; in the other order the direction would be lost.
  FSortDescending = false;
  SortModules();
}

// In the stacked layout the splitter's sizes are heights, so the width kept from the last
// side-by-side layout is answered instead. Settings saved while stacked thus still hold a width.
int TDepgrafFrame::SplitterPos() const { return PanelsStacked() ? FWideSplit : splMain->sizes().value(0); }

void TDepgrafFrame::SetSplitterPos(int Value) {
  // Remembered even while stacked, where it has no visible effect; ArrangePanels applies it when
  // the panels go back side by side.
  FWideSplit = Value;
  if (PanelsStacked()) return;
  // Before the first layout the splitter may be narrower than Value. The total is then raised so
  // that the details keep at least 1: Value 300 in a splitter 100 wide gives the sizes 300 and 1,
  // which QSplitter scales to the room it has.
  const int total = std::max(splMain->width(), Value + 1);
  splMain->setSizes({Value, std::max(0, total - Value)});
}

bool TDepgrafFrame::PanelsStacked() const { return splMain->orientation() == Qt::Vertical; }

void TDepgrafFrame::resizeEvent(QResizeEvent* Event) {
  TBaseFrame::resizeEvent(Event);
  ArrangePanels();
}

void TDepgrafFrame::ArrangePanels() {
  // Side by side the details need their tabs' width and the module list some 200 pixels.
  const int Needed = tabDetails->sizeHint().width() + 200 + splMain->handleWidth();
  // Stacked, the panels need the height of both: a frame not that high (or not on screen, whose
  // size is no measure) keeps them side by side rather than make its window grow.
  const int StackedHeight = splMain->widget(0)->minimumSizeHint().height() + splMain->widget(1)->minimumSizeHint().height() +
                            splMain->handleWidth();
  // If the tabs ask for 380 and the handle for 5, Needed is 585: a visible frame 500 wide stacks
  // its panels, provided the splitter is high enough for both minimum heights.
  const bool Stack = isVisible() && width() > 0 && width() < Needed && splMain->height() >= StackedHeight;
  // Leaving early when nothing changes keeps the user's split on ordinary resizes. It also
  // protects FWideSplit, which would otherwise be overwritten with a height when a stacked frame
  // is resized.
  if (Stack == PanelsStacked()) return;
  if (!Stack) {
    // The orientation is set first, because SetSplitterPos applies the width only when the panels
    // are no longer stacked.
    splMain->setOrientation(Qt::Horizontal);
    SetSplitterPos(FWideSplit);
    return;
  }
  // Read before the orientation changes, as the sizes are widths only until then.
  FWideSplit = splMain->sizes().value(0);
  splMain->setOrientation(Qt::Vertical);
  const int total = std::max(splMain->height(), 2);
  // The list gets two fifths of the height: 500 is split into 200 and 300. Subtracting for the
  // second part keeps the sum exact when the division rounds.
  splMain->setSizes({total * 2 / 5, total - total * 2 / 5});
}

QString TDepgrafFrame::StatusText(int Index) const {
  if (Index < 0 || Index >= int(FStatusPanels.size())) return QString();
  // The root file panel shows a shortened line, so its full text is asked for; the other panels
  // answer what they show. An index out of range gives an empty text.
  if (const auto* elided = dynamic_cast<const TElidedStatusPanel*>(FStatusPanels[size_t(Index)]))
    return elided->FullText();
  return FStatusPanels[size_t(Index)]->text();
}

// --- busy guard -------------------------------------------------------------------------------

void TDepgrafFrame::RunBusy(const std::function<void()>& Work) {
  // A counter rather than a flag, because busy work can be nested; the work after the scan waits
  // until the outermost call has finished. An exception lowers the counter again before it goes on
  // to the caller.
  ++FBusy;
  UpdateActions();
  try {
    Work();
  } catch (...) {
    --FBusy;
    UpdateActions();
    throw;
  }
  --FBusy;
  if (FBusy > 0) return;
  // An abort asked for during this work has done its duty; left set, it would carry over to the
  // next scan.
  FAnalyzer->SetAborted(false);
  UpdateActions();
  // What was asked for meanwhile runs now, in order; a close request last, as a fresh request.
  std::vector<std::function<void()>> pending;
  // Taken out of the member first, because a request may run busy work itself: new requests can
  // then be queued without changing the vector being walked, and none runs twice.
  pending.swap(FAfterScan);
  for (const auto& request : pending) request();
  if (FCloseAfterScan) {
    FCloseAfterScan = false;
    // Closing is queued so that the calls still on the stack return before the window goes.
    // CanClose is then asked afresh, with the frame idle.
    QMetaObject::invokeMethod(this, [this] { window()->close(); }, Qt::QueuedConnection);
  }
}

void TDepgrafFrame::RunWhenIdle(std::function<void()> Request) {
  if (FBusy > 0) {
    // While the analyzer is busy its scan is told to stop and the request is kept for RunBusy, so
    // this method can return before the request has run. Code that depends on its effect belongs
    // inside the request.
    FAnalyzer->SetAborted(true);
    FAfterScan.push_back(std::move(Request));
    return;
  }
  Request();
}

// --- analyzer events --------------------------------------------------------------------------

void TDepgrafFrame::AnalyzerChanging() {
  // The lock keeps the emptied list from starting the countdown or a navigation through its
  // selection events. The vector is cleared first, so a row asked for meanwhile finds no module.
  ++FModulesLock;
  FFilteredModules.clear();
  lvModules->Items().SetCount(0);
  --FModulesLock;
  FBuilder.reset();
  // The tree holds a bare pointer to the builder and uses it in NamedUnit and when showing nodes.
  // The pointer must be dropped before Clear, which makes the tree show itself anew.
  tvDetails->SetBuilder(nullptr);
  tvDetails->Nodes().Clear();
  FCycleGrid->ClearStructure();
}

void TDepgrafFrame::AnalyzerChanged() {
  // The list follows once the scan has returned (the analyzer is busy until then).
  QMetaObject::invokeMethod(this, [this] { RebuildModuleList(); }, Qt::QueuedConnection);
}

void TDepgrafFrame::AnalyzerScannedChange() {
  // User input is delivered from within this event, so a command can start in the middle of a
  // scan. That is why the commands test FBusy or go through RunWhenIdle.
  UpdateStatus();
  // Lets Abort and repainting through while the scan runs.
  QApplication::processEvents();
}

void TDepgrafFrame::UpdateStatus() {
  FStatusPanels[0]->setText(FProjectModified ? SModified : QString());
  // Cycle extraction has a progress of its own, counted in units; in the other states the panel
  // shows the scan's totals.
  if (FAnalyzer->State() == asCycleExtracting)
    FStatusPanels[1]->setText(
        Format(u"Extracting cycles for unit: %d of %d", {FAnalyzer->CycleProgress(), FAnalyzer->UnitCount()}));
  else
    FStatusPanels[1]->setText(Format(u"Units: %d - Not found: %d - Errors: %d",
                                     {FAnalyzer->ScannedCount(), FAnalyzer->NotFound(), FAnalyzer->Errors()}));
}

void TDepgrafFrame::UpdateRootFilePanel() {
  const QString root = FAnalyzer->ProjectContext()->RootFile();
  static_cast<TElidedStatusPanel*>(FStatusPanels[2])
      ->SetFullText(root.isEmpty() ? QStringLiteral("No root source file defined")
                                   : Format(u"Analyzed file: %s", {root}));
}

// --- module list ------------------------------------------------------------------------------

void TDepgrafFrame::RebuildModuleList() {
  // Can be called while a scan runs, for instance by the queued call of AnalyzerChanged, and then
  // does nothing; DoAnalyze calls it again after the scan.
  if (FBusy > 0 || FAnalyzer->IsBusy()) return;
  TListItem* focused = lvModules->ItemFocused();
  // The unit's name is copied before the list is emptied, as neither the item nor the row number
  // would find the unit again after filtering and sorting.
  const QString remembered = focused ? focused->Caption() : QString();
  ++FModulesLock;
  try {
    tmrModules->SetEnabled(false);
    FFilteredModules.clear();
    lvModules->Items().SetCount(0);
    FBuilder.reset();
    tvDetails->SetBuilder(nullptr);
    tvDetails->Nodes().Clear();
    FCycleGrid->ClearStructure();
    // Cycles are computed when the filter first needs them. RunBusy guards this step, because it
    // can let user input through, and the busy count makes a nested call of this method return at
    // once.
    if (FFilterCycles && !FAnalyzer->CyclesAnalyzed())
      RunBusy([this] { FAnalyzer->CycleInfoNeeded(); });
    const TModuleFilter filter = ScannedModulesFilter();
    for (int i = 0; i < FAnalyzer->UnitCount(); ++i) {
      TDependencyModule* module = FAnalyzer->Units(i);
      // Two tests must both hold: the unit's kind is among the chosen ones, and, with the cycle
      // filter on, the unit is cyclic. With the cycle filter and errors alone, a cyclic unit
      // without errors is left out.
      if ((!FFilterCycles || module->IsCyclic()) && (filter & ModuleFilterBit(ModuleType(module))))
        FFilteredModules.push_back(module);
    }
    SortModules();
  } catch (...) {
    --FModulesLock;
    throw;
  }
  --FModulesLock;
  FitNameColumn();
  UpdateStatus();
  // Comes after the lock is released, since ExploreUnit does nothing under it. The unit selected
  // before is selected again and its details rebuilt; if the filter now hides it, the selection is
  // cleared.
  ExploreUnit(remembered);
}

void TDepgrafFrame::FitNameColumn() {
  QWidget* view = lvModules->View();
  if (!view || FFilteredModules.empty()) return;
  const QFontMetrics metrics(view->font());
  int widest = 0, widestPath = 0;
  for (const TDependencyModule* module : FFilteredModules) {
    widest = std::max(widest, metrics.horizontalAdvance(module->ModuleIdent()));
    widestPath = std::max(widestPath, metrics.horizontalAdvance(module->FileName()));
  }
  // The path column scrolls into view: it holds the longest path whole.
  TListColumn* paths = lvModules->Columns().Count() > 1 ? lvModules->Columns()[1] : nullptr;
  // Widened when needed but not narrowed, so a width set by the user that is large enough survives
  // the rebuild.
  if (paths && paths->Width() < widestPath + 24) paths->SetWidth(widestPath + 24);
  // The unit's image, the item's margins and the column's separator.
  const int image = lvModules->SmallImages() ? lvModules->SmallImages()->Width() : 0;
  // A widest name of 150 with images 16 wide asks for 190. In a view 180 wide the room is 172, so
  // the column is set to 172, unless it is that wide already.
  const int wanted = widest + image + 24;
  // Within the list's width (the path column follows, scrolled to when it is out of view).
  const int room = std::max(0, view->width() - 8);
  TListColumn* column = lvModules->Columns()[0];
  const int width = std::min(wanted, room);
  if (column->Width() < width) column->SetWidth(width);
}

void TDepgrafFrame::SortModules() {
  const bool onPath = FSortOnPath;
  const auto key = [onPath](const TDependencyModule* M) { return onPath ? M->FileName() : M->ModuleIdent(); };
  // Compares in lower case and by the rules of the user's locale, so names that differ only in
  // case count as equal.
  const auto less = [&key](const TDependencyModule* A, const TDependencyModule* B) {
    return QString::localeAwareCompare(key(A).toLower(), key(B).toLower()) < 0;
  };
  // Stable over the unit-name order: units with equal keys (every unit not found has an empty
  // path) keep one order, in either direction.
  std::stable_sort(FFilteredModules.begin(), FFilteredModules.end(),
                   [&](const TDependencyModule* A, const TDependencyModule* B) {
                     // Descending swaps the two operands instead of negating the answer. Negation
                     // would call equal units "less" than each other, which breaks the ordering
                     // std::stable_sort requires and the kept order of equal keys.
                     return FSortDescending ? less(B, A) : less(A, B);
                   });
  // Telling the list its count can move its current row, which must not start a navigation.
  // UpdateItems is needed as well: after a pure change of order the count is the same, but the
  // rows show other units.
  ++FModulesLock;
  lvModules->Items().SetCount(int(FFilteredModules.size()));
  lvModules->UpdateItems();
  --FModulesLock;
  lvModules->SetSortColumn(FSortOnPath ? 1 : 0, FSortDescending);
  lvModules->SetSelectedColumn(FSortOnPath ? 1 : 0);
  UpdateActions();
}

void TDepgrafFrame::ModuleData(TListItem* Item) {
  const int index = Item->Index();
  // A row can still be asked for after the vector was cleared; it is then left unfilled.
  if (index < 0 || index >= int(FFilteredModules.size())) return;
  const TDependencyModule* module = FFilteredModules[size_t(index)];
  Item->SetCaption(module->ModuleIdent());
  // Indexed by the kind ModuleType answers, so the order must be that of TModuleFilterItem: found,
  // not found, error.
  static constexpr TDetailsImage typeImages[] = {diUnitFound, diUnitNotFound, diUnitWithErrors};
  Item->SetImageIndex(FImgMap[typeImages[ModuleType(module)]]);
  // Emptied first, so that filling an item a second time replaces its path instead of adding
  // another one.
  Item->SubItems().Clear();
  Item->SubItems().Add(module->FileName());
}

void TDepgrafFrame::ModulesSelectionChanged() {
  UpdateActions();
  // A change made by code needs no countdown: DoExploreUnit, which moves the selection under the
  // lock, builds the details itself.
  if (FModulesLock > 0) {
    tmrModules->SetEnabled(false);
    return;
  }
  if (lvModules->ItemFocused()) {
    // Restarts the countdown.
    tmrModules->SetEnabled(false);
    tmrModules->SetEnabled(true);
  } else {
    tmrModules->SetEnabled(false);
  }
}

void TDepgrafFrame::ModulesDelayElapsed() {
  tmrModules->SetEnabled(false);
  const TDependencyModule* module = CurrentModule();
  // Runs when the delay is over and also directly from a click. Without a current unit the empty
  // name is explored, which clears the details along with the selection.
  ExploreUnit(module ? module->ModuleIdent() : QString());
}

void TDepgrafFrame::ModulesColumnClick(int Column) {
  const bool onPath = Column == 1;
  // A click on the column sorted by now turns the direction round; a click on the other column
  // sorts by it in ascending order. From names ascending, two clicks on the path column give paths
  // ascending, then descending.
  if (onPath == FSortOnPath)
    SetSortDescending(!FSortDescending);
  else
    SetSortOnPath(onPath);
}

// --- details ----------------------------------------------------------------------------------

void TDepgrafFrame::ExploreUnit(const QString& UnitName) {
  if (FModulesLock > 0) return;
  // The name goes through the navigation stack rather than straight to DoExploreUnit, so that Back
  // and Forward can return to it. The stack's OnNavigate then does the showing.
  FNavigationStack->Navigate(UnitName);
  UpdateActions();
}

void TDepgrafFrame::DoExploreUnit(const QString& UnitName) {
  ++FModulesLock;
  tmrModules->SetEnabled(false);
  // The wait cursor is set, and later restored, only when no other one is in force; Qt stacks
  // these cursors, so the one of an outer operation must be left to that operation.
  const bool setCursor = !QApplication::overrideCursor();
  if (setCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  int found = -1;
  // The names are compared without regard to case, and an empty name matches nothing. The search
  // covers the filtered units alone, so a unit the filter hides is not found and the selection is
  // cleared.
  for (size_t i = 0; i < FFilteredModules.size() && !UnitName.isEmpty(); ++i)
    if (FFilteredModules[i]->ModuleIdent().compare(UnitName, Qt::CaseInsensitive) == 0) {
      found = int(i);
      break;
    }
  if (found >= 0) {
    TListItem* item = lvModules->Items().Item(found);
    lvModules->SetItemFocused(item);
    // The item is asked for again after each step, so that no step relies on the item object
    // outliving the change made before it.
    item = lvModules->Items().Item(found);
    item->SetSelected(true);
    item = lvModules->Items().Item(found);
    item->MakeVisible(false);
  } else {
    lvModules->ClearSelection();
  }
  // Released before the details are rebuilt, since the list needs no further change and
  // RebuildDetails reads the unit from the list's focused row.
  --FModulesLock;
  RebuildDetails();
  if (setCursor) QApplication::restoreOverrideCursor();
}

void TDepgrafFrame::RebuildDetails() {
  ++FDetailsRebuildCount;
  TDependencyModule* module = CurrentModule();
  const TDetailsView view = DetailsView();
  FCycleGrid->setVisible(view == dvCycleDSM);
  tvDetails->setVisible(view != dvCycleDSM);
  // Both the owner and the tree let go of the old builder before any branch changes the nodes; the
  // tree would otherwise still point to a freed one.
  FBuilder.reset();
  tvDetails->SetBuilder(nullptr);
  if (view == dvCycleDSM) {
    // The hidden tree is emptied, so that it keeps no nodes of the unit shown before. The matrix
    // is filled for the current unit, or cleared when there is none.
    tvDetails->Nodes().Clear();
    if (module)
      CreateCycleMatrix(FAnalyzer.get(), module, FCycleGrid->Matrix());
    else
      FCycleGrid->ClearStructure();
    FCycleGrid->UpdateMatrix();
    lblCaption->setText(module ? QStringLiteral("  ") + module->ModuleIdent() : QString());
    UpdateActions();
    return;
  }
  TDetailsOptions options;
  options.FoundUnitsOnly = FFoundUnitsOnly;
  options.ShowIndirectRelations = FShowIndirectRelations;
  options.ImgMap = FImgMap;
  TDetailsTree* nodes = &tvDetails->Nodes();
  switch (view) {
    case dvUses: FBuilder = std::make_unique<TUsesBuilder>(FAnalyzer.get(), nodes, options); break;
    case dvUsedBy: FBuilder = std::make_unique<TDependenciesBuilder>(FAnalyzer.get(), nodes, options); break;
    case dvCycles: FBuilder = std::make_unique<TCycleBuilder>(FAnalyzer.get(), nodes, options); break;
    default: FBuilder = std::make_unique<TErrorsBuilder>(FAnalyzer.get(), nodes, options); break;
  }
  // The tree must know the new builder before the nodes are filled: filling them makes the tree
  // show itself, and it then asks the builder whether the root is expanded fully.
  tvDetails->SetBuilder(FBuilder.get());
  FBuilder->RebuildDetails(module);
  lblCaption->setText(QStringLiteral("  ") + FBuilder->Caption());
  UpdateActions();
}

void TDepgrafFrame::TabChanged() {
  RebuildDetails();
}

void TDepgrafFrame::CycleGridClick(Qt::KeyboardModifiers Shift) {
  // A plain click just selects a cell. Ctrl explores the unit of the selected row and Ctrl+Shift
  // opens its file, the same keys as in the details tree.
  if (!(Shift & Qt::ControlModifier)) return;
  // Row 0 counts as no unit. A Ctrl+click there explores the empty name and so clears the
  // selection, while Ctrl+Shift does nothing.
  const TNode* node = FCycleGrid->Row() > 0 ? FCycleGrid->SelectedNode() : nullptr;
  const QString unitName = node ? node->Name() : QString();
  if (Shift & Qt::ShiftModifier) {
    int index = -1;
    if (!unitName.isEmpty() && FAnalyzer->FindUnit(unitName, index)) OpenFileInHost(FAnalyzer->Units(index)->FileName());
  } else {
    ExploreUnit(unitName);
  }
}

QString TDepgrafFrame::FocusedFileName() const {
  QWidget* focus = QApplication::focusWidget();
  // The focus usually sits in a widget inside the control, so children count too; without a focus
  // widget the answer is false throughout.
  const auto within = [focus](const QWidget* W) { return focus && (focus == W || W->isAncestorOf(focus)); };
  QString unitName;
  if (within(lvModules)) {
    // The list knows the module itself. Tree and grid give a unit name, which is looked up in the
    // analyzer below; an unknown name, or a focus elsewhere in the window, gives an empty file
    // name.
    const TDependencyModule* module = CurrentModule();
    return module ? module->FileName() : QString();
  }
  if (within(tvDetails)) {
    unitName = tvDetails->NamedUnit();
  } else if (within(FCycleGrid)) {
    const TNode* node = FCycleGrid->Row() > 0 ? FCycleGrid->SelectedNode() : nullptr;
    if (node) unitName = node->Name();
  }
  int index = -1;
  if (!unitName.isEmpty() && FAnalyzer->FindUnit(unitName, index)) return FAnalyzer->Units(index)->FileName();
  return QString();
}

void TDepgrafFrame::UpdateOpenInIDEHint() {
  const QString file = FocusedFileName();
  actOpenInIDE->SetHint(file.isEmpty() ? QStringLiteral("@Open in IDE|No file selected")
                                       : QStringLiteral("@Open in IDE|File to open:\n") + BreakFileName(file));
}

void TDepgrafFrame::OpenFileInHost(const QString& FileName) {
  // Units whose source was not found have no file name; such a request ends here and does not
  // reach the host.
  if (!FileName.isEmpty()) Services()->OpenFile(FileName);
}

void TDepgrafFrame::UpdateActions() {
  // The frame's own counter and the analyzer's state must both say idle. Abort is enabled in
  // exactly the opposite case, the commands that change or report on the project in this one.
  const bool idle = FBusy == 0 && FAnalyzer->IsIdle();
  for (TAction* a : {actNew, actOpen, actSave, actSaveAs, actOptions, actUsesReport, actCyclesReport, actLDPExport})
    a->setEnabled(idle);
  actAnalyze->setEnabled(idle && !FAnalyzer->ProjectContext()->RootFile().isEmpty());
  actAbort->setEnabled(!idle);
  UpdateOpenInIDEHint();
  actOpenInIDE->setEnabled(idle && !FocusedFileName().isEmpty());
  actNavigate->setEnabled(tvDetails->CanNavigate());
  actBackward->setEnabled(idle && FNavigationStack->CanGoBackward());
  actForward->setEnabled(idle && FNavigationStack->CanGoForward());
  actViewList->setChecked(lvModules->ViewStyle() == vsList);
  actViewDetails->setChecked(lvModules->ViewStyle() == vsReport);
  actShowUnits->setChecked(FFilterFound);
  actShowErrors->setChecked(FFilterErrors);
  actShowNotFound->setChecked(FFilterNotFound);
  actShowCycles->setChecked(FFilterCycles);
  actSortName->setChecked(!FSortOnPath);
  actSortPath->setChecked(FSortOnPath);
  actFoundUnitsOnly->setChecked(FFoundUnitsOnly);
  actShowIndirectRelations->setChecked(FShowIndirectRelations);
}

// --- actions ----------------------------------------------------------------------------------

void TDepgrafFrame::DoNew() {
  // AskSaveModified must come first: NewProject discards the open project without asking.
  if (AskSaveModified()) NewProject(true);
}

void TDepgrafFrame::DoOpen() {
  if (!AskSaveModified()) return;
  QString fileName;
  // A host can supply the file name through this callback, and no dialog is shown then. An empty
  // name means cancelled in both cases.
  if (OnOpenDialog) {
    fileName = OnOpenDialog();
  } else {
    QFileDialog dialog(this, QStringLiteral("Open Dependency Project"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(SProjectFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() == QDialog::Accepted) fileName = dialog.selectedFiles().value(0);
  }
  if (fileName.isEmpty()) return;
  // What is no regular file (a FIFO, a device) is never read.
  if (FileExists(fileName) && !IsRegularFile(fileName))
    throw EFileStreamError(Format(u"Cannot open file \"%s\". %s", {fileName, NotRegularFileReason(fileName)}));
  // A name for which no file exists passes the test above; Reopen answers it with a new project.
  Reopen(fileName);
}

void TDepgrafFrame::DoSave() { SaveProject(); }
void TDepgrafFrame::DoSaveAs() { SaveProjectAs(); }

void TDepgrafFrame::DoOptions() {
  if (FBusy > 0) return;
  if (TDependencyOptionsForm::Execute(FAnalyzer->ProjectContext(), this)) {
    // OK counts as a change even if no setting differs, so the project is marked and scanned again
    // in that case too.
    SetProjectModified(true);
    UpdateRootFilePanel();
    PostAutoAnalyze();
  }
}

void TDepgrafFrame::DoAnalyze() {
  if (FBusy > 0 || !FAnalyzer->IsIdle() || FAnalyzer->ProjectContext()->RootFile().isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // The wait cursor is taken back on both ways out, as an override cursor left behind would stay
    // for the whole application.
    RunBusy([this] { FAnalyzer->Refresh(); });
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  UpdateStatus();
  // Needed here although AnalyzerChanged has queued a rebuild: that call can arrive while the scan
  // still handles events, and then returns at once because the frame is busy.
  RebuildModuleList();
}

// Only raises a flag for the running work to notice; RunBusy lowers it once the work has returned.
void TDepgrafFrame::DoAbort() { FAnalyzer->SetAborted(true); }

void TDepgrafFrame::DoOpenInIDE() {
  if (FBusy > 0) return;
  OpenFileInHost(FocusedFileName());
}

void TDepgrafFrame::DoViewList() { lvModules->SetViewStyle(vsList); }
void TDepgrafFrame::DoViewDetails() { lvModules->SetViewStyle(vsReport); }
// These handlers flip the frame's own flag, not the mark of the action. UpdateActions then sets
// the mark from the flag, so the two cannot drift apart.
void TDepgrafFrame::DoShowUnits() { SetFilterFound(!FFilterFound); }
void TDepgrafFrame::DoShowErrors() { SetFilterErrors(!FFilterErrors); }
void TDepgrafFrame::DoShowNotFound() { SetFilterNotFound(!FFilterNotFound); }
void TDepgrafFrame::DoShowCycles() { SetFilterCycles(!FFilterCycles); }
void TDepgrafFrame::DoSortName() { SetSortOnPath(false); }
void TDepgrafFrame::DoSortPath() { SetSortOnPath(true); }
void TDepgrafFrame::DoFoundUnitsOnly() { SetFoundUnitsOnly(!FFoundUnitsOnly); }
void TDepgrafFrame::DoShowIndirectRelations() { SetShowIndirectRelations(!FShowIndirectRelations); }

void TDepgrafFrame::DoExplore() {
  const QString unitName = tvDetails->NamedUnit();
  // Without a named unit nothing happens; exploring an empty name would clear the selection
  // instead.
  if (!unitName.isEmpty()) ExploreUnit(unitName);
}

void TDepgrafFrame::DoNavigate() { tvDetails->Navigate(); }

void TDepgrafFrame::DoBackward() {
  if (FBusy == 0 && FNavigationStack->CanGoBackward()) FNavigationStack->Back();
}

void TDepgrafFrame::DoForward() {
  if (FBusy == 0 && FNavigationStack->CanGoForward()) FNavigationStack->Forward();
}

void TDepgrafFrame::DoFullExpand() { tvDetails->FullExpand(); }

void TDepgrafFrame::DoFullCollapse() {
  tvDetails->FullCollapse();
  // Opens the first root by one level again, so that its direct children stay in sight, as they
  // are when the nodes are first shown.
  if (tvDetails->Items().Count() > 0) tvDetails->Items().Item(0)->Expand(false);
}

void TDepgrafFrame::DoUsesReportAction() { UsesReport(); }
void TDepgrafFrame::DoCyclesReportAction() { CyclesReport(); }
void TDepgrafFrame::DoLDPExportAction() { LDPExport(); }

// --- posted messages --------------------------------------------------------------------------

void TDepgrafFrame::PostAutoAnalyze() {
  // Queued, so the caller finishes first. Triggering the action instead of calling DoAnalyze
  // brings the action's error handling and the update of the actions along.
  QMetaObject::invokeMethod(this, [this] { actAnalyze->trigger(); }, Qt::QueuedConnection);
}

void TDepgrafFrame::PostShowOptions() {
  QMetaObject::invokeMethod(this, [this] { actOptions->trigger(); }, Qt::QueuedConnection);
}

// --- project files ----------------------------------------------------------------------------

void TDepgrafFrame::NewProject(bool ShowOptions) {
  RunWhenIdle([this, ShowOptions] {
    FAnalyzer->Reset();
    FNavigationStack->Clear();
    SetProjectFileName(QString());
    SetProjectModified(false);
    // Before the settings are loaded neither a preset nor the options dialog is wanted.
    // InitSettings relies on this: it calls here first, then sets the flag and applies the preset
    // itself.
    if (FSettingsLoaded) {
      Services()->PresetNewProject(FAnalyzer->ProjectContext());
      if (ShowOptions) PostShowOptions();
    }
    UpdateRootFilePanel();
    RebuildModuleList();
    UpdateActions();
  });
}

void TDepgrafFrame::Reopen(const QString& FileName) {
  RunWhenIdle([this, FileName] {
    // An empty name or a missing file leads to a new project with its options dialog, not to an
    // error. LoadSettings depends on this when no project was stored.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) {
      NewProject(true);
      return;
    }
    // Stands before Reset, so that if the check raises an exception the project open now is still
    // complete.
    CheckDependencyProjectFile(FileName);
    FAnalyzer->Reset();
    LoadProjectFile(*FAnalyzer->ProjectContext(), FileName);
    FNavigationStack->Clear();
    // Set after the file was read: a load that fails leaves neither a wrong name in the caption
    // nor a new entry in the recent projects.
    SetProjectFileName(FileName);
    SetProjectModified(false);
    UpdateRootFilePanel();
    RebuildModuleList();
    UpdateActions();
    PostAutoAnalyze();
  });
}

bool TDepgrafFrame::SaveProject() {
  // A project without a name takes the way through SaveProjectAs, which sets the name and calls
  // back here; the second call finds a name and writes.
  if (FProjectFileName.isEmpty()) return SaveProjectAs();
  FAnalyzer->ProjectContext()->SaveToFile(FProjectFileName);
  // Reached only when the file was written. If SaveToFile raises, the project stays marked as
  // modified.
  SetProjectModified(false);
  return true;
}

QString TDepgrafFrame::ProposedProjectFile() const {
  if (!FProjectFileName.isEmpty()) return FProjectFileName;
  const QString root = FAnalyzer->ProjectContext()->RootFile();
  if (root.isEmpty()) return QString();
  QString name = root;
  // Root files may be written with backslashes, which QFileInfo does not take as delimiters on
  // every platform. "src\App.Main.dpr" gives the folder "src" and the base name "App.Main", so
  // "src/App.Main.kvdep" is proposed.
  name.replace(u'\\', u'/');
  const QFileInfo info(name);
  return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".kvdep"));
}

bool TDepgrafFrame::SaveProjectAs() {
  const QString proposed = ProposedProjectFile();
  QString fileName;
  if (OnSaveDialog) {
    fileName = OnSaveDialog(QStringLiteral("Save Dependency Project"), proposed);
  } else {
    QFileDialog dialog(this, QStringLiteral("Save Dependency Project"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(SProjectFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("kvdep"));
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    if (dialog.exec() == QDialog::Accepted) fileName = dialog.selectedFiles().value(0);
  }
  // False tells AskSaveModified that nothing was saved, so a cancelled dialog also stops the
  // command that wanted to discard the project.
  if (fileName.isEmpty()) return false;
  SetProjectFileName(fileName);
  return SaveProject();
}

QStringList TDepgrafFrame::ExistingRecentProjects() const {
  QStringList result;
  for (int i = 0; i < FMRUList->Count(); ++i)
    if (QFileInfo(FMRUList->Get(i)).isFile()) result << FMRUList->Get(i);
  return result;
}

void TDepgrafFrame::RebuildRecentMenu() {
  pmRecent->clear();
  for (const QString& file : ExistingRecentProjects()) {
    QAction* item = pmRecent->addAction(file);
    // The name is captured by value, because the loop variable is gone by the time the entry is
    // chosen.
    connect(item, &QAction::triggered, this, [this, file] {
      if (AskSaveModified()) Reopen(file);
    });
  }
}

bool TDepgrafFrame::AskSaveModified() {
  // True means the caller may discard the project: it was unmodified, it has been saved, or the
  // user chose No. Cancel, a failed save and a cancelled save dialog give false.
  if (!FProjectModified) return true;
  const TYesNoCancel answer = TMessageDlg::ConfirmCancel(FAnalyzer.get(), SAskSave);
  if (answer == TYesNoCancel::Yes) {
    // A project that cannot be saved keeps the window open with its changes.
    bool saved = false;
    GuardedCall([&] { saved = SaveProject(); });
    return saved;
  }
  return answer == TYesNoCancel::No;
}

bool TDepgrafFrame::CanClose() {
  if (FBusy > 0) {
    // Asked again once the scan has returned.
    FAnalyzer->SetAborted(true);
    // False refuses this attempt to close. RunBusy sees the flag when the work has ended and
    // closes the window again, which brings the question about unsaved changes at a time when the
    // frame is idle.
    FCloseAfterScan = true;
    return false;
  }
  return AskSaveModified();
}

// --- reports ----------------------------------------------------------------------------------

void TDepgrafFrame::RunTextReport(TDependencyReport& Report, const QString& Title) {
  if (FBusy > 0) return;
  TTextOutDialog dialog;
  dialog.FontName = QStringLiteral("Arial");
  dialog.Header = Title;
  dialog.PrinterTitle = Title;
  if (!dialog.Execute(this)) return;
  std::unique_ptr<TTextStream> stream = dialog.CreateTextStream();
  // Cancelling the dialog or getting no stream ends the report quietly. Close comes after the
  // report is written, and is skipped if CreateReport raises.
  if (!stream) return;
  Report.CreateReport(FAnalyzer.get(), *stream);
  stream->Close();
}

void TDepgrafFrame::UsesReport() {
  TUsesReport report;
  RunTextReport(report, QStringLiteral("Uses Report"));
}

void TDepgrafFrame::CyclesReport() {
  TCyclesReport report;
  RunTextReport(report, QStringLiteral("Cycles Report"));
}

bool TDepgrafFrame::LDPExport() {
  if (FBusy > 0) return false;
  TProjectContext* project = FAnalyzer->ProjectContext();
  // A file set in the project is used without a question. The dialog appears for a project without
  // one, and its answer is kept in the project, so the next export goes straight to the same file.
  QString fileName = project->LDPFile();
  if (fileName.isEmpty()) {
    QString root = project->RootFile();
    root.replace(u'\\', u'/');
    const QFileInfo info(root);
    QString proposed;
    if (!root.isEmpty()) {
      const QString name = info.completeBaseName() + QStringLiteral(".ldp");
      // "src\Main.dpr" proposes "src/Main.ldp" when the folder exists, and plain "Main.ldp" when
      // it does not, so the dialog is not sent to a missing folder.
      proposed = QDir(info.path()).exists() ? QDir(info.path()).filePath(name) : name;
    }
    if (OnSaveDialog) {
      fileName = OnSaveDialog(QStringLiteral("LDP Export file"), proposed);
    } else {
      QFileDialog dialog(this, QStringLiteral("LDP Export file"));
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setDefaultSuffix(QStringLiteral("ldp"));
      if (!proposed.isEmpty()) dialog.selectFile(proposed);
      if (dialog.exec() == QDialog::Accepted) fileName = dialog.selectedFiles().value(0);
    }
    if (fileName.isEmpty()) return false;
    project->SetLDPFile(fileName);
    // The chosen name belongs to the project's settings, so the project now has something to save.
    // False is answered when the frame is busy or the dialog was cancelled.
    SetProjectModified(true);
  }
  TLDPReport report;
  report.CreateReportFile(FAnalyzer.get(), fileName);
  return true;
}

// --- settings ---------------------------------------------------------------------------------

void TDepgrafFrame::InitSettings() {
  RunWhenIdle([this] {
    NewProject(false);
    // Set after NewProject, which skips its own preset while the flag is off, and before anything
    // is saved, since SaveSettings writes nothing without it.
    FSettingsLoaded = true;
    Services()->PresetNewProject(FAnalyzer->ProjectContext());
    UpdateRootFilePanel();
    if (isVisible())
      DoAnalyze();
    else
      FNeedsAnalyze = true;
    UpdateActions();
  });
}

static QString StateValueText(const TDepgrafFrame& Frame, TStateValue Value, const QString& ProjectName) {
  // Gives a setting's present value in its stored form. It serves for writing and also as the
  // default for reading, so both directions agree on the format.
  switch (Value) {
    case svActiveDetailsTab: return QString::number(Frame.tabDetails->currentIndex());
    case svFoundUsesOnly: return BoolText(Frame.FoundUnitsOnly());
    case svModuleFilter: return ModuleFilterToString(Frame.ScannedModulesFilter());
    case svModulesViewStyle: return ViewStyleText(Frame.lvModules->ViewStyle());
    case svProject: return ProjectName;
    case svShowCyclicModules: return BoolText(Frame.FilterCycles());
    case svShowIndirectRelations: return BoolText(Frame.ShowIndirectRelations());
    case svSortDescending: return BoolText(Frame.SortDescending());
    case svSortOnPath: return BoolText(Frame.SortOnPath());
    default: return QString();
  }
}

void TDepgrafFrame::WriteStoredState(const std::function<void(const QString&, const QString&)>& Write) const {
  for (int v = 0; v < StateValueCount; ++v)
    Write(cStateNames[v].toString(), StateValueText(*this, TStateValue(v), FProjectFileName));
}

void TDepgrafFrame::ApplyStoredState(const std::function<QString(const QString&, const QString&)>& Read) {
  const auto read = [&](TStateValue V) {
    // The present value is handed over as the default, so a key missing from the store changes
    // nothing.
    return Read(cStateNames[V].toString(), StateValueText(*this, V, FProjectFileName));
  };
  bool ok = false;
  const int tab = read(svActiveDetailsTab).toInt(&ok);
  // An index out of range, perhaps stored with another set of tabs, is ignored. A real change of
  // the tab runs RebuildDetails through TabChanged.
  if (ok && tab >= 0 && tab < tabDetails->count()) tabDetails->setCurrentIndex(tab);
  FFoundUnitsOnly = TextBool(read(svFoundUsesOnly), FFoundUnitsOnly);
  // The stored set replaces the filter in force (adding to it would bring back "found" units
  // that were filtered out when the state was saved).
  const TModuleFilter filter = ModuleFilterFromString(read(svModuleFilter));
  // The fields are set directly, without the setters, so the list is not rebuilt after each value.
  // The caller has to bring the list up to date afterwards.
  FFilterFound = filter & ModuleFilterBit(mfFound);
  FFilterNotFound = filter & ModuleFilterBit(mfNotFound);
  FFilterErrors = filter & ModuleFilterBit(mfError);
  lvModules->SetViewStyle(TextViewStyle(read(svModulesViewStyle), lvModules->ViewStyle()));
  // The project is only noted here; LoadSettings opens it, unless a start project was given.
  FReopenName = read(svProject);
  FFilterCycles = TextBool(read(svShowCyclicModules), FFilterCycles);
  FShowIndirectRelations = TextBool(read(svShowIndirectRelations), FShowIndirectRelations);
  // Written straight to the field as well, since SetSortOnPath would reset the stored direction.
  FSortOnPath = TextBool(read(svSortOnPath), FSortOnPath);
  FSortDescending = TextBool(read(svSortDescending), FSortDescending);
}

void TDepgrafFrame::LoadSettings(TConfigStore* Store) {
  std::unique_ptr<TConfigStore> owned;
  if (!Store) {
    owned = TConfigStore::CreateRegistry(HKEY_CURRENT_USER, RegistryRootKey());
    Store = owned.get();
  }
  ApplyStoredState([Store](const QString& Key, const QString& Default) {
    return Store->ReadString(SStateName, Key, Default);
  });
  // Hundredths of a percent of the frame's width.
  const int split = Store->ReadInteger(SStateName, QStringLiteral("SplitterPos"), -1);
  // A stored 3750 in a frame 800 wide gives 3750 * 800 / 10000 = 300. The product is formed in 64
  // bits so that it cannot overflow, and values outside 1 to 9999, among them the default -1, are
  // ignored.
  if (split > 0 && split < 10000) SetSplitterPos(int(qint64(split) * width() / 10000));
  for (int column = 0; column < 2; ++column) {
    const int columnWidth = Store->ReadInteger(SStateName, QStringLiteral("Modules_Column_%1").arg(column), -1);
    // Widths are stored for 96 dots per inch and scaled to the screen: a stored 140 becomes 210 at
    // 144.
    if (columnWidth > 0) lvModules->Columns()[column]->SetWidth(columnWidth * logicalDpiX() / 96);
  }
  Store->ReadNamedHistory(SRecentProjects, *FMRUList, MaxRecentProjects);
  // Set before the project is opened, so that a new project started by Reopen gets its preset and
  // its options dialog.
  FSettingsLoaded = true;
  UpdateActions();
  // A stored project that can no longer be opened is reported, and a new project takes its place.
  bool opened = false;
  GuardedCall([&] {
    Reopen(FStartProject.isEmpty() ? FReopenName : FStartProject);
    // Not reached when Reopen raises: GuardedCall reports the error, opened stays false, and the
    // new project below replaces whatever was loaded in part.
    opened = true;
  });
  if (!opened) NewProject(true);
}

void TDepgrafFrame::SaveSettings(TConfigStore* Store) {
  // A frame that has not loaded its settings holds mere defaults; writing them would replace what
  // the user has stored.
  if (!FSettingsLoaded) return;
  std::unique_ptr<TConfigStore> owned;
  if (!Store) {
    owned = TConfigStore::CreateRegistry(HKEY_CURRENT_USER, RegistryRootKey());
    Store = owned.get();
  }
  WriteStoredState([Store](const QString& Key, const QString& Value) { Store->WriteString(SStateName, Key, Value); });
  const int dpi = std::max(1, logicalDpiX());
  // The reverse of LoadSettings: a list 300 wide in a frame of 800 is stored as 3750. A frame
  // without width stores 0, which loading ignores.
  Store->WriteInteger(SStateName, QStringLiteral("SplitterPos"),
                      width() > 0 ? int(qint64(SplitterPos()) * 10000 / width()) : 0);
  Store->WriteInteger(SStateName, QStringLiteral("ModulesSplit"), SplitterPos() * 96 / dpi);
  for (int column = 0; column < 2; ++column)
    Store->WriteInteger(SStateName, QStringLiteral("Modules_Column_%1").arg(column),
                        lvModules->Columns()[column]->Width() * 96 / dpi);
  Store->WriteNamedHistory(SRecentProjects, *FMRUList);
  Store->Flush();
}

void TDepgrafFrame::SaveWindowState(TCustomIniFile& Desktop, const QString& Section, bool IsProject) {
  WritePercent(Desktop, Section, QStringLiteral("ModulesSplit"), width(), SplitterPos());
  const int listWidth = lvModules->View()->viewport()->width();
  for (int column = 0; column < 2; ++column)
    WritePercent(Desktop, Section, QStringLiteral("Modules_Column_%1").arg(column), listWidth,
                 lvModules->Columns()[column]->Width());
  // The splitter and column positions go into each desktop file, the remaining state and the
  // project name only into that of a project.
  if (!IsProject) return;
  WriteStoredState([&](const QString& Key, const QString& Value) { Desktop.WriteString(Section, Key, Value); });
}

void TDepgrafFrame::LoadWindowState(TCustomIniFile& Desktop, const QString& Section) {
  // The present position is the default, so a desktop without this value leaves the splitter where
  // it is.
  const int split = ReadPercent(Desktop, Section, QStringLiteral("ModulesSplit"), width(), SplitterPos());
  if (split > 0) SetSplitterPos(split);
  const int listWidth = lvModules->View()->viewport()->width();
  for (int column = 0; column < 2; ++column) {
    TListColumn* col = lvModules->Columns()[column];
    const int w = ReadPercent(Desktop, Section, QStringLiteral("Modules_Column_%1").arg(column), listWidth, col->Width());
    if (w > 0) col->SetWidth(w);
  }
  ApplyStoredState([&](const QString& Key, const QString& Default) { return Desktop.ReadString(Section, Key, Default); });
  FSettingsLoaded = true;
  // ApplyStoredState has only set the fields, so the list is filtered, sorted and shown here. The
  // stored project name is noted in FReopenName but not opened by this method.
  RebuildModuleList();
  UpdateActions();
}

// --- customisation ----------------------------------------------------------------------------

void TDepgrafFrame::CustomizePopupMenu(QMenu* Menu, bool OverTree, bool OverModules) {
  const QList<QAction*> treeActions = {actBackward, actForward, actExplore, actNavigate,
                                       actFullExpand, actFullCollapse, actFoundUnitsOnly, actShowIndirectRelations};
  const QList<QAction*> listActions = {actSortName,  actSortPath,   actViewList,     actViewDetails,
                                       actShowUnits, actShowErrors, actShowNotFound, actShowCycles};
  // A std::function, because the lambda calls itself for submenus, which a plain lambda cannot do
  // by name.
  std::function<void(QMenu*)> apply = [&](QMenu* M) {
    for (QAction* item : M->actions()) {
      QString caption = item->text();
      // The mnemonic mark is removed so that "&Sort" is recognised as the Sort submenu. Items that
      // match none of the groups stay visible.
      caption.remove(u'&');
      bool visible = true;
      if (treeActions.contains(item))
        visible = OverTree;
      else if (listActions.contains(item) || caption == u"Sort" || caption == u"Show")
        visible = OverModules;
      else if (caption == u"View")
        visible = OverTree || OverModules;
      item->setVisible(visible);
      // A hidden submenu hides its content anyway, so only visible ones are entered.
      if (visible && item->menu()) apply(item->menu());
    }
  };
  apply(Menu);
}

void TDepgrafFrame::CustomizeToolBar(TToolBar* ToolBar) {
  bool separatorShown = false;
  for (int i = 0; i < ToolBar->ButtonCount(); ++i) {
    auto* button = qobject_cast<TToolButton*>(ToolBar->Buttons(i));
    if (!button) continue;
    // The Open button gets an arrow that drops down the recent projects, while the button itself
    // keeps its action.
    if (button->Action() == actOpen) {
      button->SetStyle(tbsDropDown);
      button->SetDropdownMenu(pmRecent);
    } else if (!separatorShown && TToolButtonHelper::IsSeparator(button)) {
      // Applies to the first separator found; the flag leaves the later ones as they are.
      button->setVisible(true);
      separatorShown = true;
    }
  }
}

}  // namespace kyx
