// The explorer frame's structure, start-up and shut-down, layout, options and looks.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/KvShutters.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Controls/SizingPanels.h"
#include "Engine/ParseMessages.h"
#include "Engine/SourceLanguages.h"
#include "Controls/ActionStates.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/Explorer/ExplorerStates.h"
#include "IDEExplorer/Explorer/VisibilityFilters.h"
#include "IDEExplorer/Doc/Kyx.LiveDoc.Frame.h"
#include "IDEExplorer/Kyx.TipsWindow.Frame.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"
#include "Options/Kyx.Options.Form.h"
#include "World/DebugLog.h"
#include "World/VersRes.h"
#include "World/Kyx.Exceptions.h"
#include "World/Timers.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace kyx {

// Builds and runs the explorer frame: a contents tree, a member list, toolbars, menus and timers,
// all tied together by a table of named actions. The constructor creates the parts, InitSettings
// then sets defaults, applies options and loads saved state, and Destroy saves the state and takes
// things down in a fixed order. Option changes arrive in JarnexOptionsChanged, which turns a set
// of change flags into rebuilds, filter runs and layout steps. FLayout picks which of two
// splitters holds the tree and the list, and FFilterLock holds back the member filter while
// several settings change together.
TKvExplorerForm* KvExplorerForm = nullptr;

namespace {

// The member search edit: on leaving it, it stops being its window's active control.
class TExplorerSearchEditImpl : public TAutoCompleteEdit {
public:
  using TAutoCompleteEdit::TAutoCompleteEdit;

protected:
  void focusOutEvent(QFocusEvent* Event) override {
    // The base class finishes its own focus handling first, so the check below sees the edit after
    // that work.
    TAutoCompleteEdit::focusOutEvent(Event);
    // The edit's own pop-up menu does not leave it.
    if (Event->reason() == Qt::PopupFocusReason) return;
    // When focus has moved to another widget of the same window, focusWidget() already names that
    // widget and nothing more is done. It still names the edit when the whole window loses
    // activation; focus then goes to the window itself, so that coming back does not put the caret
    // into the search box again.
    if (QWidget* W = window(); W && W->focusWidget() == this) W->setFocus();
  }
};

// Makes a named container whose layout has no margins or spacing, so nested panels sit flush. The
// parent owns the panel and the panel owns its layout. Layout may be null when the caller does not
// need it at once; it can still be reached through Panel->layout(), as CreateControls does for the
// explorer panel.
QWidget* NewPanel(QWidget* Parent, const QString& Name, QBoxLayout** Layout, bool Vertical = true) {
  auto* Panel = new QWidget(Parent);
  Panel->setObjectName(Name);
  QBoxLayout* L = Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(Panel)) : new QHBoxLayout(Panel);
  L->setContentsMargins(0, 0, 0, 0);
  L->setSpacing(0);
  if (Layout) *Layout = L;
  return Panel;
}

TToolBar* NewToolBar(QWidget* Parent, const QString& Name) {
  auto* Bar = new TToolBar(Parent);
  Bar->SetName(Name);
  Bar->SetAutoSize(true);
  return Bar;
}

}  // namespace

// --- construction ---------------------------------------------------------------------------

TKvExplorerForm::TKvExplorerForm(QWidget* AParent)
    : TBaseFrame(AParent), TExplorerReferenceHost(FReferenceItemList) {
  setObjectName(QStringLiteral("KvExplorerForm"));
  // The cache behind the member list exists before the controls, and Destroy empties it after the
  // list has lost its rows.
  FDetails = std::make_unique<TDisplayCache>();
  // The order of these calls matters. Menus look up actions by name, toolbars need the actions,
  // the menus and the bars made with the controls, so controls come first, then actions, menus and
  // toolbars. Settings, event wiring and saved state follow later in InitSettings.
  CreateControls();
  CreateActions();
  CreateCommandHandlers();
  CreateMenus();
  CreateToolbars();
  CreateTimers();
  CreateGotoHandlers();
  CreateHintCommandHandlers();
  CreateCustomizePopup();
  InstallUsageLogging();
  CreateRefactorHandlers();
}

TKvExplorerForm::~TKvExplorerForm() {
  // Destroy sets FDestroyed on entry, so an explicit earlier call is not repeated here, not even
  // one that ended in an exception.
  if (!FDestroyed) {
    try {
      Destroy();
    } catch (...) {
      // A destructor lets nothing out.
    }
  }
}

void TKvExplorerForm::Trace(const QString& Line) const { OutputDebugStr(Line, 0); }

// Builds the widget tree from the outside in: the location panel on top, below it a shutter with
// the documentation pane over the explorer panel, and inside that the contents pane and the
// details pane. Everything is parented as it is made, so Qt frees it with the frame.
void TKvExplorerForm::CreateControls() {
  QBoxLayout* Main = nullptr;
  auto* MainLayout = new QVBoxLayout(this);
  MainLayout->setContentsMargins(0, 0, 0, 0);
  MainLayout->setSpacing(0);
  Main = MainLayout;

  QBoxLayout* LocationLayout = nullptr;
  FLocationPnl = NewPanel(this, QStringLiteral("LocationPnl"), &LocationLayout);
  LocationLayout->setContentsMargins(3, 2, 3, 2);
  FModuleLbl = new QLabel(FLocationPnl);
  FModuleLbl->setObjectName(QStringLiteral("ModuleLbl"));
  FLocationLbl = new QLabel(FLocationPnl);
  FLocationLbl->setObjectName(QStringLiteral("LocationLbl"));
  FLocationLbl->setToolTip(QStringLiteral("Click to locate this entity - Double Click to Edit"));
  LocationLayout->addWidget(FModuleLbl);
  LocationLayout->addWidget(FLocationLbl);
  // A plain QWidget does not paint its own background unless told to; with the fill on, the
  // palette colour set in KyxStyleChanged shows.
  FLocationPnl->setAutoFillBackground(true);
  Main->addWidget(FLocationPnl);

  FDocShutter = new TKvShutter(this);
  FDocShutter->setObjectName(QStringLiteral("DocShutter"));
  FDocShutter->SetAlign(alTop);
  FDocPanel = NewPanel(FDocShutter, QStringLiteral("DocPanel"), nullptr);
  FDocPanel->setMinimumHeight(32);
  FDocPanel->setAutoFillBackground(true);
  FDocPanel->setBackgroundRole(QPalette::Base);
  FExplorerPnl = NewPanel(FDocShutter, QStringLiteral("ExplorerPnl"), nullptr);
  FDocShutter->addWidget(FDocPanel);
  FDocShutter->addWidget(FExplorerPnl);
  // The shutter is tied to the pane it opens and closes, here the documentation; the explorer
  // panel beside it takes the stretch and so absorbs height changes.
  FDocShutter->SetRefControl(FDocPanel);
  FDocShutter->SetDescription(QStringLiteral("Documentation"));
  FDocShutter->setStretchFactor(1, 1);
  FDocShutter->setSizes({FDocSplit, 400});
  Main->addWidget(FDocShutter, 1);

  // NewPanel was called without a layout pointer for this panel, so the layout is fetched back
  // here. The cast holds because NewPanel creates box layouts.
  auto* ExplorerLayout = static_cast<QBoxLayout*>(FExplorerPnl->layout());
  FVSplitter = new TKvShutter(FExplorerPnl);
  FVSplitter->setObjectName(QStringLiteral("VSplitter"));
  FVSplitter->SetAlign(alTop);
  FHSplitter = new TKvShutter(FExplorerPnl);
  FHSplitter->setObjectName(QStringLiteral("HSplitter"));
  FHSplitter->SetAlign(alLeft);
  // Both splitters sit in the same layout, but one of them is hidden at a time. The panes start in
  // the vertical one, and ApplyLayoutWidgets moves them across when the layout changes.
  ExplorerLayout->addWidget(FVSplitter, 1);
  ExplorerLayout->addWidget(FHSplitter, 1);

  QBoxLayout* ContentsLayout = nullptr;
  FContentsPnl = NewPanel(FVSplitter, QStringLiteral("ContentsPnl"), &ContentsLayout);
  FContentsToolbar = NewToolBar(FContentsPnl, QStringLiteral("ContentsToolbar"));
  FContentsTree = new TAutoScrollTreeView(FContentsPnl);
  FContentsTree->setObjectName(QStringLiteral("ContentsTree"));
  FContentsTree->SetRowSelect(true);
  FContentsTree->SetHideSelection(false);
  FContentsTree->setIndentation(19);
  FContentsTree->SetDblClickExpand(false);
  FContentsTree->SetReadOnly(false);
  ContentsLayout->addWidget(FContentsToolbar);
  ContentsLayout->addWidget(FContentsTree, 1);

  QBoxLayout* DetailsLayout = nullptr;
  FDetailsPnl = NewPanel(FVSplitter, QStringLiteral("DetailsPnl"), &DetailsLayout);
  FMembersToolBar = NewToolBar(FDetailsPnl, QStringLiteral("MembersToolBar"));
  FMembersFilterBar = NewToolBar(FDetailsPnl, QStringLiteral("MembersFilterBar"));
  FMemberSearchPanel = new TSizingPanel(FMembersFilterBar);
  FMemberSearchPanel->setObjectName(QStringLiteral("MemberSearchPanel"));
  FEntityInsightBar = NewToolBar(FDetailsPnl, QStringLiteral("EntityInsightBar"));
  FEntityInsightBar->hide();
  FTipWindowSplitter = new QSplitter(Qt::Vertical, FDetailsPnl);
  FTipWindowSplitter->setObjectName(QStringLiteral("TipWindowSplitter"));
  FTipWindowSplitter->setChildrenCollapsible(false);
  FDetailsList = new TAutoScrollListView(FTipWindowSplitter);
  FDetailsList->setObjectName(QStringLiteral("DetailsList"));
  FDetailsList->SetViewStyle(vsReport);
  // The list is virtual: it holds a row count, and the content of a row is asked for through
  // OnData when needed. Whatever the rows refer to must therefore outlive the row count, which is
  // why Destroy sets the count to 0 first.
  FDetailsList->SetOwnerData(true);
  FDetailsList->SetShowColumnHeaders(false);
  FDetailsList->SetMultiSelect(true);
  FDetailsList->SetRowSelect(true);
  FDetailsList->SetReadOnly(false);
  FDetailsList->SetHideSelection(false);
  // With the headers hidden, this one column serves as the full row; FitDetailsColumn keeps its
  // width in step with the list.
  FDetailsList->Columns().Add();
  FTipWindow = TBaseFrame::Create<TTipsWindowFrame>(FTipWindowSplitter);
  FTipWindow->setObjectName(QStringLiteral("TipWindow"));
  FTipWindow->setMinimumHeight(60);
  FTipWindowSplitter->addWidget(FDetailsList);
  FTipWindowSplitter->addWidget(FTipWindow);
  FTipWindowSplitter->setSizes({400, 100});
  // The tips keep their height when the frame is resized: the list takes what changes.
  FTipWindowSplitter->setStretchFactor(0, 1);
  FTipWindowSplitter->setStretchFactor(1, 0);
  FTipWindow->hide();
  DetailsLayout->addWidget(FMembersToolBar);
  DetailsLayout->addWidget(FMembersFilterBar);
  DetailsLayout->addWidget(FEntityInsightBar);
  DetailsLayout->addWidget(FTipWindowSplitter, 1);

  FVSplitter->addWidget(FContentsPnl);
  FVSplitter->addWidget(FDetailsPnl);
  FVSplitter->SetRefControl(FContentsPnl);
  FVSplitter->SetDescription(QStringLiteral("Contents"));
  FVSplitter->setStretchFactor(1, 1);
  FHSplitter->hide();
}

// Works in three passes: create the action lists, create one action per table entry, then attach
// behaviour by name. The later Create calls of the constructor find the actions through FActions.
void TKvExplorerForm::CreateActions() {
  for (TExplorerActionList List : {xalMain, xalContents, xalDetails, xalMemberFilters, xalMisc}) {
    auto* L = new TActionList(this);
    L->setObjectName(ExplorerActionListName(List));
    // The table may name just the five lists made here. Another list would give a null entry
    // through operator[] below, and UpdateImageLists calls SetImages on the entries without a
    // check.
    FActionLists[List] = L;
  }
  for (const TExplorerActionDef& Def : ExplorerActionTable()) {
    auto* A = new TAction(FActionLists[Def.List]);
    const QString Name = QString::fromLatin1(Def.Name);
    A->setObjectName(Name);
    A->SetCaption(QString::fromLatin1(Def.Caption));
    // An empty hint in the table falls back to the caption. The hint pointer is dereferenced, so
    // an entry without a hint needs an empty string, not a null pointer.
    A->SetHint(*Def.Hint ? QString::fromLatin1(Def.Hint) : QString::fromLatin1(Def.Caption));
    A->SetCategory(Def.List == xalMemberFilters ? QStringLiteral("MembersFilterbar") : QStringLiteral("Kyx"));
    // The name is the key for look-ups throughout the frame, so it must be unique in the table:
    // inserting a second action under the same name replaces the first one in the map.
    FActions.insert(Name, A);
  }
  // The filter actions toggle themselves and re-run the filter; the visibility ones belong to
  // the controller; the contents-order toggles rebuild the tree.
  for (const TExplorerActionDef& Def : ExplorerActionTable()) {
    TCustomAction* A = FActions.value(QString::fromLatin1(Def.Name));
    // The show-all action is left out because it is a command and not a toggle; it gets its own
    // handler below.
    if (Def.List != xalMemberFilters || A->objectName() == QStringLiteral("actFilterAllMembers")) continue;
    A->setCheckable(true);
    // Visibility actions become checkable like the rest but leave the loop without a handler from
    // here.
    if (A->objectName().startsWith(QStringLiteral("actFilterVisibility"))) continue;
    A->OnExecute = [this, A](TObject*) { FilterActionExecute(A); };
  }
  FActions.value(QStringLiteral("actFilterAllMembers"))->OnExecute = [this](TObject*) {
    // The Ctrl key is read at the moment of execution, so the same action has two variants, with
    // and without the key held.
    actFilterAllMembersExecute(QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
  };
  for (const char* Name : {"ShowAncestorRefsAction", "ShowInterfaceRefsAction", "ShowContainedRegionsAction"}) {
    // The result is used without a null check, so these names must stay in the action table.
    // Renaming an entry there means renaming it here too.
    TCustomAction* A = FActions.value(QLatin1StringView(Name));
    A->setCheckable(true);
    A->OnExecute = [this](TObject*) { RebuildContents(); };
  }
  // Refresh goes down the same path as a change reported from elsewhere, by calling ExplorerChange
  // with the frame as sender.
  FActions.value(QStringLiteral("RefreshAction"))->OnExecute = [this](TObject*) { ExplorerChange(this); };
  FActions.value(QStringLiteral("LayoutAction"))->OnExecute = [this](TObject*) { LayoutActionExecute(); };
  FActions.value(QStringLiteral("LocateDeclAction"))->OnExecute = [this](TObject*) { LocateDeclActionExecute(); };
  FActions.value(QStringLiteral("LocateImplAction"))->OnExecute = [this](TObject*) { LocateImplActionExecute(); };
  FActions.value(QStringLiteral("LocateClassAction"))->OnExecute = [this](TObject*) { LocateSelectedContents(); };
  FActions.value(QStringLiteral("SelectAllAction"))->OnExecute = [this](TObject*) { SelectAllActionExecute(); };
  const struct {
    const char* Name;
    TContentsDisplayMode Mode;
  } Orders[] = {{"actOrderByCode", dmCode}, {"actOrderByName", dmSorted}, {"actOrderByHierarchy", dmHierarchy}};
  for (const auto& Order : Orders) {
    TCustomAction* A = FActions.value(QLatin1StringView(Order.Name));
    A->setCheckable(true);
    // The mode is copied so that the handlers own their value; the Orders array and the loop
    // variable are gone by the time an action runs.
    const TContentsDisplayMode Mode = Order.Mode;
    // The action writes the option and does not check itself. The check mark is derived from the
    // option in OnUpdate, so the three orders stay exclusive however the option was changed.
    A->OnExecute = [Mode](TObject*) { JarnexOptions()->SetContentsDisplayMode(Mode); };
    A->OnUpdate = [A, Mode](TObject*) { A->SetChecked(JarnexOptions()->ContentsDisplayMode() == Mode); };
  }
}

TActionList* TKvExplorerForm::ActionListOf(TExplorerActionList List) const {
  // Uses find and not operator[], so asking for a list that was not created returns null and does
  // not add an empty entry.
  const auto It = FActionLists.find(List);
  return It == FActionLists.end() ? nullptr : It->second;
}

// An unknown name gives null, the default of value(). Callers that use the result directly rely on
// the name being in the action table.
TCustomAction* TKvExplorerForm::FindAction(const QString& Name) const { return FActions.value(Name); }

// Creates the menus with their object names and fills those whose content is fixed. This has to
// run before CreateToolbars, where drop-down buttons take both the menu and its name.
void TKvExplorerForm::CreateMenus() {
  const auto NewMenu = [this](const QString& Name) {
    auto* M = new TPopupActionBar(this);
    M->setObjectName(Name);
    // The menus are really TPopupActionBar objects kept as QMenu pointers; UpdateImageLists casts
    // them back to set their images.
    return static_cast<QMenu*>(M);
  };
  FSortPopup = NewMenu(QStringLiteral("SortPopup"));
  FContentsPopup = NewMenu(QStringLiteral("ContentsPopup"));
  FDetailsPopup = NewMenu(QStringLiteral("DetailsPopup"));
  FMainPopup = NewMenu(QStringLiteral("MainPopup"));
  FMembersOrderByPopup = NewMenu(QStringLiteral("MembersOrderByPopup"));
  FHistoryPopup = NewMenu(QStringLiteral("HistoryPopup"));
  FClassHistoryPopup = NewMenu(QStringLiteral("ClassHistoryPopup"));
  FCustomizePopup = NewMenu(QStringLiteral("CustomizePopup"));
  FContentsOrderByPopup = NewMenu(QStringLiteral("mnuContentsOrderBy"));
  for (const char* Name : {"actOrderByCode", "actOrderByName", "actOrderByHierarchy"})
    FContentsOrderByPopup->addAction(FActions.value(QLatin1StringView(Name)));
  // The check marks are brought up to date just before the menu opens, since the display mode can
  // change through the options as well.
  connect(FContentsOrderByPopup, &QMenu::aboutToShow, this, [this] {
    for (const char* Name : {"actOrderByCode", "actOrderByName", "actOrderByHierarchy"})
      FActions.value(QLatin1StringView(Name))->Update();
  });

  // The member type filter: the fourteen filters, in bar order with its separators.
  FMemberTypeFilterMenu = FDetailsPopup->addMenu(QStringLiteral("Member Type Filter"));
  FMemberTypeFilterMenu->setObjectName(QStringLiteral("MemberTypeFilterItem"));
  // A null entry stands for a separator. The same convention is used for the filter bar in
  // CreateToolbars, where the groups are cut differently.
  const char* TypeFilters[] = {"ContainersFilterAction", "TypesFilterAction", "UnhandledTypesFilterAction", nullptr,
                               "FieldFilterAction", "MethodFilterAction", "PropertyFilterAction", "EventFilterAction",
                               "AccessorsFilterAction", "ResClauseFilterAction", nullptr, "LocalProcFilterAction",
                               "RegionFilterAction", "ComponentFilterAction", "ControlFilterAction",
                               "EventHandlerFilterAction", nullptr, "actFilterAllMembers"};
  for (const char* Name : TypeFilters) {
    if (Name)
      FMemberTypeFilterMenu->addAction(FActions.value(QLatin1StringView(Name)));
    else
      FMemberTypeFilterMenu->addSeparator();
  }
  FMemberVisibilityFilterMenu = FDetailsPopup->addMenu(QStringLiteral("Member Visibility Filter"));
  FMemberVisibilityFilterMenu->setObjectName(QStringLiteral("MemberVisibilityFilterItem"));
  FCustomizeTypeFilterMenu = FCustomizePopup->addMenu(QStringLiteral("Member Type Filter"));
  FCustomizeVisibilityFilterMenu = FCustomizePopup->addMenu(QStringLiteral("Member Visibility Filter"));

  // The sort order of the member list: each item carries its order in its data.
  const QString Orders[] = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Visibility, Name"),
                            QStringLiteral("Kind, Name"), QStringLiteral("Visibility, Kind, Name"),
                            QStringLiteral("Kind, Visibility, Name")};
  for (int I = 0; I < 6; ++I) {
    QAction* Item = FMembersOrderByPopup->addAction(Orders[I]);
    // The number stored is the position in Orders, so \"Code\" carries 0 and \"Kind, Visibility,
    // Name\" carries 5. Reordering the captions would therefore change the meaning of the numbers,
    // not just the look of the menu.
    Item->setData(I);
    Item->setCheckable(true);
  }
  connect(FMembersOrderByPopup, &QMenu::triggered, this, [this](QAction* Item) { SortOrderItemClicked(Item); });
  // The check marks of the sort items are refreshed as the menu opens, in the same way as for the
  // contents order.
  connect(FMembersOrderByPopup, &QMenu::aboutToShow, this, [this] { DetailsSortingItemClick(); });
  // With this policy Qt emits customContextMenuRequested in place of its default handling;
  // WireEvents connects to that signal for the member list.
  FDetailsList->setContextMenuPolicy(Qt::CustomContextMenu);
  FContentsTree->setContextMenuPolicy(Qt::CustomContextMenu);
  CreatePopupMenus();
}

TToolButton* TKvExplorerForm::AddActionButton(TToolBar* Bar, const char* ActionName, bool Hidden) {
  TKyxToolButton* Button = TToolBarHelper::AddButton(Bar, this);
  // The name joins the bar, the action and \"Btn\", for example ContentsToolbarLayoutActionBtn.
  // The bar has to be part of it because LayoutAction has a button on both the contents bar and
  // the member bar.
  Button->SetName(Bar->objectName() + QLatin1StringView(ActionName) + QStringLiteral("Btn"));
  Button->SetAction(FActions.value(QLatin1StringView(ActionName)));
  // Hidden is the starting state of a button that exists but is not shown by default. It goes
  // through the custom visibility of the helper, apart from the visibility of the action.
  if (Hidden) TToolButtonHelper::SetCustomVisible(Button, false);
  return Button;
}

void TKvExplorerForm::AddSeparatorButton(TToolBar* Bar) { TToolBarHelper::AddSeparator(Bar, this); }

TToolButton* TKvExplorerForm::AddDropDownButton(TToolBar* Bar, const QString& Caption, QMenu* Menu, int ImageIndex) {
  TKyxToolButton* Button = TToolBarHelper::AddButton(Bar, this);
  // There is no action to name the button after, so the menu supplies that part: SortPopup on the
  // contents bar gives ContentsToolbarSortPopupBtn. The menu must have its object name by now. The
  // two History buttons stay distinct because they use different menus.
  Button->SetName(Bar->objectName() + Menu->objectName() + QStringLiteral("Btn"));
  Button->SetStyle(tbsDropDown);
  Button->SetCaption(Caption);
  Button->SetHint(Caption);
  Button->SetDropdownMenu(Menu);
  Button->SetImageIndex(ImageIndex);
  return Button;
}

// The order of the calls is the order of the buttons on the bars. A true argument adds the button
// hidden, so it has its place on the bar without being shown at first.
void TKvExplorerForm::CreateToolbars() {
  TToolBar* C = FContentsToolbar;
  AddActionButton(C, "AddClassAction");
  AddActionButton(C, "AddInterfaceAction");
  AddActionButton(C, "AddRecordAction");
  AddSeparatorButton(C);
  AddActionButton(C, "DeleteClassAction");
  AddActionButton(C, "EditClassAction");
  AddSeparatorButton(C);
  AddActionButton(C, "CutClassAction", true);
  AddActionButton(C, "CopyClassAction", true);
  AddActionButton(C, "PasteClassAction", true);
  AddDropDownButton(C, QStringLiteral("Sorting"), FSortPopup, 71);
  AddActionButton(C, "LayoutAction", true);
  AddActionButton(C, "ShowAncestorRefsAction", true);
  AddActionButton(C, "ShowInterfaceRefsAction", true);
  AddActionButton(C, "ShowContainedRegionsAction", true);
  AddDropDownButton(C, QStringLiteral("Order by"), FContentsOrderByPopup, 83);
  AddSeparatorButton(C);
  AddActionButton(C, "RelatedClassesAction", true);
  AddDropDownButton(C, QStringLiteral("History"), FHistoryPopup, 62);
  AddActionButton(C, "LastEditPositionAction");
  AddActionButton(C, "UndoLastAction");

  TToolBar* M = FMembersToolBar;
  for (const char* Name : {"AddFieldAction", "AddMethodAction", "AddPropertyAction", "AddIndexerAction", "AddEventAction"})
    AddActionButton(M, Name);
  AddActionButton(M, "AddResClauseAction", true);
  AddActionButton(M, "AddProcAction");
  AddActionButton(M, "AddLocalProcAction");
  AddSeparatorButton(M);
  AddActionButton(M, "EditMemberAction");
  AddActionButton(M, "RenameMemberAction", true);
  AddActionButton(M, "DeleteMembersAction");
  for (const char* Name : {"CopyMembersAction", "CutMembersAction", "PasteMembersAction"}) AddActionButton(M, Name, true);
  AddSeparatorButton(M);
  AddDropDownButton(M, QStringLiteral("Order Members View By"), FMembersOrderByPopup, 83);
  AddActionButton(M, "MoveUpAction", true);
  AddActionButton(M, "MoveDownAction", true);
  AddSeparatorButton(M);
  AddActionButton(M, "LocateEditorPosAction");
  AddActionButton(M, "RefreshAction");
  AddSeparatorButton(M);
  for (const char* Name : {"ShowEventInfoAction", "ModuleResStrWizardAction", "MultiFileStringWizardAction",
                           "AddDelegateAction", "AddDelegateFromMethodAction", "AttributeWizardAction"})
    AddActionButton(M, Name, true);
  AddActionButton(M, "ToggleFavoriteAction");
  AddDropDownButton(M, QStringLiteral("History"), FClassHistoryPopup, 62);
  AddActionButton(M, "AddToHistoryAction", true);
  AddActionButton(M, "LayoutAction", true);

  // The filter bar: the search panel, then the filters in groups, then the visibilities.
  TToolBar* F = FMembersFilterBar;
  TToolBarHelper::AddControl(F, FMemberSearchPanel);
  AddSeparatorButton(F);
  const char* Groups[] = {"ContainersFilterAction", "TypesFilterAction", "UnhandledTypesFilterAction", nullptr,
                          "FieldFilterAction", "MethodFilterAction", "PropertyFilterAction", "EventFilterAction",
                          "AccessorsFilterAction", "ResClauseFilterAction", "actFilterAllMembers", nullptr,
                          "LocalProcFilterAction", "RegionFilterAction", "ComponentFilterAction", "ControlFilterAction",
                          "EventHandlerFilterAction", nullptr, "actFilterVisibilityDefault", "actFilterVisibilityPrivate",
                          "actFilterVisibilityProtected", "actFilterVisibilityPublic", "actFilterVisibilityPublished"};
  // Must exist before the loop, which adds the filter buttons to it as they are made.
  FPropertyFilter = std::make_unique<TToolButtonFilter>();
  for (const char* Name : Groups) {
    if (!Name) {
      AddSeparatorButton(F);
      continue;
    }
    TToolButton* Button = AddActionButton(F, Name);
    const QString N = QString::fromLatin1(Name);
    // Of the twenty buttons in Groups, fourteen filter by type and go into both collections. The
    // show-all button and the five visibility buttons are left out, because they do not stand for
    // a member type.
    if (N != QStringLiteral("actFilterAllMembers") && !N.startsWith(QStringLiteral("actFilterVisibility"))) {
      FPropertyFilter->Add(Button);
      FFilterButtons.push_back(Button);
    }
  }
  for (TToolBar* Bar : {FContentsToolbar, FMembersToolBar, FMembersFilterBar}) {
    // Lets a right click on one of these three bars open the customize menu. The position arrives
    // in the coordinates of the bar and is mapped to the screen, and the bar is passed along so
    // the menu knows which one was clicked.
    Bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Bar, &QWidget::customContextMenuRequested, this,
            [this, Bar](const QPoint& P) { PopupCustomizeMenu(Bar, Bar->mapToGlobal(P)); });
  }
}

void TKvExplorerForm::CreateTimers() {
  // A separate owner object holds the timers and is itself a child of the frame, so they are freed
  // with it.
  FTimerOwner = new QObject(this);
  FPopupTimer = new TIntervalTimer(FTimerOwner);
  FPopupTimer->SetInterval(10000);
  FNavigateTimer = new TOneShotTimer(FTimerOwner);
  FNavigateTimer->SetInterval(50);
  FClearMemberSearchTimer = new TIntervalTimer(FTimerOwner);
  FClearMemberSearchTimer->SetInterval(100);
  FEntityInsightTimer = new TOneShotTimer(FTimerOwner);
  FEntityInsightTimer->SetInterval(50);
  // Setting the handlers does not start the timers. The pop-up timer is enabled as the last part
  // of InitSettings, when what its handler may touch is ready.
  FEntityInsightTimer->OnTimer = [this](TTimerPoolComponent*) { EntityInsightTimerTick(); };
  FPopupTimer->OnTimer = [this](TTimerPoolComponent*) { PopupTimerTimer(); };
}

void TKvExplorerForm::CreateSearchEdit() {
  // The edit is parented to the sizing panel that CreateToolbars already placed on the filter bar,
  // so this must run after the constructor has finished the bars.
  FMemberSearchEdit = new TExplorerSearchEditImpl(FMemberSearchPanel);
  FMemberSearchEdit->setObjectName(QStringLiteral("MemberSearchEdit"));
  FMemberSearchEdit->setPlaceholderText(QStringLiteral("Search..."));
  FMemberSearchEdit->setToolTip(
      QStringLiteral("@Member Search bar|Enter (partial) name to search entity in module.\\NNote: member filters are active."));
  FMemberSearchPanel->SetWidth(129);
  // The edit is 5 narrower than its panel, so a panel width of 129 leaves 124. The height comes
  // from the size hint and must be set before the centring below can use it.
  FMemberSearchEdit->setGeometry(0, 0, FMemberSearchPanel->width() - 5, FMemberSearchEdit->sizeHint().height());
  FMemberSearchPanel->Loaded();
  // Centres the edit vertically once the panel has been through Loaded: a panel height of 26 and
  // an edit height of 20 give a top of 3.
  FMemberSearchEdit->move(0, (FMemberSearchPanel->height() - FMemberSearchEdit->height()) / 2);
  FMemberSearchEdit->show();
  WireSearchBar();
}

// Connects the tree and the list to the frame. Double clicks go through the edit actions and not
// straight to the editing code, so they follow the same route as the toolbar buttons.
void TKvExplorerForm::WireEvents() {
  FContentsTree->OnChange = [this](TObject*, TTreeNode* Node) { ContentsTreeChange(Node); };
  FContentsTree->OnDblClick = [this](TObject*) {
    if (TCustomAction* A = FindAction(QStringLiteral("EditClassAction"))) A->Execute();
  };
  FDetailsList->OnData = [this](TObject*, TListItem* Item) { DetailsListData(Item); };
  FDetailsList->OnChange = [this](TObject*, TListItem* Item, TItemChange Change) {
    // The list reports several kinds of change; just state changes, such as selection and focus,
    // are passed on.
    if (Change == ctState) DetailsListChange(Item);
  };
  FDetailsList->OnDblClick = [this](TObject*) {
    if (TCustomAction* A = FindAction(QStringLiteral("EditMemberAction"))) A->Execute();
  };
  FDetailsList->OnInfoTip = [this](TObject*, TListItem* Item, QString& Tip) {
    // The tip is left as it came when there is no item under the pointer.
    if (Item) Tip = DetailsListInfoTip(Item->Index(), false);
  };
  FDetailsList->OnCustomDrawItem = [this](TListView*, TListItem* Item, TCustomDrawState State, TListItemCanvas& Canvas,
                                          bool& DefaultDraw) {
    // Switches off the built-in painting, so DrawDetailsItem has to draw the whole row, including
    // its selected and focused looks.
    DefaultDraw = false;
    DrawDetailsItem(Item, State.Contains(cdsSelected), State.Contains(cdsFocused), Canvas);
  };
  connect(FDetailsList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& P) {
            // A null menu means there is nothing to offer for the current state, and the click is
            // then ignored.
            if (QMenu* Popup = DetailsListPopup()) Popup->popup(FDetailsList->mapToGlobal(P));
          });
}

// --- start-up and shut-down -----------------------------------------------------------------

void TKvExplorerForm::InitSettings() {
  Trace(QStringLiteral("ExplorerFrm.Create Pos 1"));
  // Publishes the frame through the global pointer before set-up continues, so code called from
  // here on can already find it. Destroy takes the pointer back.
  KvExplorerForm = this;
  FContentsTree->SetEmptyTreeText(QStringLiteral("no source file"));
  FDetailsList->SetEmptyListText(QStringLiteral("members (none or all filtered)"));
  Trace(QStringLiteral("ExplorerFrm.Create Pos 2"));
  // The tree state helper must exist before JarnexOptionsChanged runs below, which adjusts its
  // restore mask for the display mode.
  FTreeState = std::make_unique<TExplorerTreeState>();
  FTreeState->SetTreeview(FContentsTree);
  // While this is set, FormResize leaves the splitters alone, so resizes during start-up do not
  // disturb the pane sizes.
  FBlockSplitterChecks = true;
  FWarnExcludeModule = true;
  HookModuleLink();
  FLanguage = DefaultLanguage;
  FDisplayErrors = TCodeItem::NewItem<TMessagesItem>();
  FLiveMetrics = TCodeItem::NewItem<TMessagesItem>();
  CreateDocEditor();
  // The hint and the location tool tip are kept as they are at start, so the plain texts remain at
  // hand if the shown ones are changed later.
  FLastEditPosHint = FindAction(QStringLiteral("LastEditPositionAction"))->Hint();
  FLocationHint = FLocationLbl->toolTip();
  FModuleLbl->clear();
  FLocationLbl->clear();
  Trace(QStringLiteral("ExplorerFrm.Create Pos 3"));
  CreateEntityInsightHost();
  Trace(QStringLiteral("ExplorerFrm.Create Pos 4"));
  SetCurContent(ckNone, xckNone);
  FContentsTree->SetShowDragImages(false);
  WireEvents();
  WireNavigationEvents();
  WireDragDropEvents();
  UpdateImageLists();
  Trace(QStringLiteral("ExplorerFrm.Create Pos 5"));
  // Checking the filter actions below would otherwise run the filter again and again on a
  // half-configured frame. The lock is held until the defaults are in place, and one release
  // follows.
  LockFilter();
  try {
    // An image index of -1 in the table means the action has no image of its own.
    for (const TExplorerActionDef& Def : ExplorerActionTable())
      if (TCustomAction* A = FindAction(QString::fromLatin1(Def.Name)); A && Def.ImageIndex != -1)
        A->SetImageIndex(Def.ImageIndex);
    CreateVisibilityFilter();
    ReplicateMemberTypeFilter();
    FindAction(QStringLiteral("LocateClassAction"))->SetShortCut(ShortCut(VK_RETURN, {}));
    Trace(QStringLiteral("ExplorerFrm.Create Pos 6"));
    // The filters must start unchecked, because the defaults are set from a clean state right
    // after this. Moving the check below SetVisibilities or SetClassMemFilter would make it fail
    // on the defaults themselves.
    for (const TExplorerActionDef& Def : ExplorerActionTable()) {
      if (Def.List != xalMemberFilters) continue;
      const TCustomAction* A = FindAction(QString::fromLatin1(Def.Name));
      KYX_ASSERT_MSG(!A->Checked(), A->objectName() + QStringLiteral(" is checked"));
    }
    // The defaults show everything: all visibilities, the five kinds handed to SetClassMemFilter,
    // and the nine remaining type filters checked in the loop below, which make up the fourteen
    // type filters. The loop also turns on the two reference toggles of the contents tree.
    FVisibilityController->SetVisibilities(AllVisibilities);
    SetClassMemFilter(TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause});
    for (const char* Name : {"ContainersFilterAction", "TypesFilterAction", "UnhandledTypesFilterAction",
                             "AccessorsFilterAction", "ComponentFilterAction", "ControlFilterAction",
                             "EventHandlerFilterAction", "RegionFilterAction", "LocalProcFilterAction",
                             "ShowAncestorRefsAction", "ShowInterfaceRefsAction"})
      FindAction(QLatin1StringView(Name))->SetChecked(true);
    Trace(QStringLiteral("ExplorerFrm.Create Pos 7"));
    RegisterToolbars();
    Trace(QStringLiteral("ExplorerFrm.Create Pos 8"));
  } catch (...) {
    // The lock goes with the failed start-up; the caller frees the frame.
    FFilterLock = 0;
    throw;
  }
  UnLockFilter();
  // FLanguage held the default during the steps above. It is cleared so that SetLanguage starts
  // from no language, whether the module link supplies one or the default is used again.
  FLanguage = nullptr;
  SetLanguage(FModuleLink ? FModuleLink->GetLanguage() : DefaultLanguage);
  CreateSearchEdit();
  // The observer is created after the defaults, so option changes do not reach the frame while
  // those are still being set.
  FOptionsObserver = std::make_unique<TJarnexOptionsObserver>();
  FOptionsObserver->OnChange = [this](TJarnexOptChanges Changes) { JarnexOptionsChanged(Changes); };
  // Applies the options as they stand now by treating a whole range of change flags as changed,
  // less mcRefreshGUI. Later changes come through the observer and take the same path.
  JarnexOptionsChanged(TJarnexOptChanges::Range(mcContDispMode, mcSynchronization) - mcRefreshGUI);
  Trace(QStringLiteral("ExplorerFrm.Create Pos 9"));
  SetDesignerClassType(mctNonVisual);
  SetDesignerClassType(mctNoComponent);
  // Going through ckError first means the second call moves from a different content, and so does
  // not ask for the content that is already set.
  SetCurContent(ckError, xckNone);
  SetCurContent(ckNone, xckNone);
  Trace(QStringLiteral("ExplorerFrm.Create Pos 10"));
  // Saved state comes after the defaults and the options, so that it has the last word over them.
  LoadState();
  InitializeIDEServicesActions();
  InitializeSourceIndexerActions();
  CreateEntityObserver();
  CreateSortOptionsObserver();
  // The search-bar observer comes with its own part.
  InitializeTips();
  // Started near the end, so that the first tick finds a frame that is fully set up.
  FPopupTimer->SetEnabled(true);
  Trace(QStringLiteral("ExplorerFrm.Create Pos 11"));
  FInitialized = true;
}

// Takes the frame down in stages: announce, lock, stop what can call back, save the state, then
// empty the data. The flag makes a second call, such as the one from the destructor, return at
// once.
void TKvExplorerForm::Destroy() {
  if (FDestroyed) return;
  FDestroyed = true;
  Trace(QStringLiteral("ExplorerForm.FormDestroy: pos 0"));
  FPropertyFilter.reset();
  FCurrentFilter.reset();
  Trace(QStringLiteral("ExplorerForm.FormDestroy: pos 1"));
  FDestroying = true;
  // Listeners are told while the tree, the list and their data still exist, so they can let go of
  // them in good order.
  if (OnDestroying) OnDestroying(this);
  Trace(QStringLiteral("ExplorerForm.FormDestroy: pos 2"));
  // The two locks are not released in this method, so the clearing further down does not set off
  // new refreshes.
  LockDetails();
  LockContents();
  // The cast gives null both when there is no documentation editor and when it is of another type,
  // and tracking is then left as it is.
  if (auto* Doc = qobject_cast<TLiveDocFrame*>(FDocEditor.data())) Doc->SetTrackingEntity(false);
  Trace(QStringLiteral("ExplorerForm.FormDestroy: pos 3"));
  // Timers stop before the search bar and the insight provider are released, so that no tick
  // reaches something already gone.
  StopTimers();
  Trace(QStringLiteral("ExplorerForm.FormDestroy: pos 4"));
  ReleaseSearchBar();
  Trace(QStringLiteral("ExplorerForm.FormDestroy: pos 5"));
  ReleaseEntityInsightProvider();
  Trace(QStringLiteral("ExplorerForm.FormDestroy: pos 6"));
  // Cleared just when it still points to this frame; if another frame has taken over the global
  // pointer, that one stays.
  if (KvExplorerForm == this) KvExplorerForm = nullptr;
  Trace(QStringLiteral("ExplorerForm.FormDestroy: pos 7"));
  UnhookModuleLink();
  Trace(QStringLiteral("ExplorerForm.FormDestroy: pos 8"));
  FEntityObserver.reset();
  FSortOptionsObserver.reset();
  // The hooks are shared with the wizards, so they are emptied only if this frame set them.
  if (FTemplateHooksSet) AddinSubsystems().Wizards()->SetClassTemplateHooks({}, {});
  FTemplateHooksSet = false;
  Trace(QStringLiteral("ExplorerForm.FormDestroy: pos 9"));
  try {
    // Saving has to come before the clearing below, while the panes, the tree and the list still
    // hold what they showed.
    SaveState();
  } catch (const std::exception& E) {
    // A registry that cannot be written loses the settings, not the shut-down.
    Trace(QStringLiteral("Explorer.SaveState failed: ") + QString::fromUtf8(E.what()));
  }
  // Turned off before the data is emptied, so that a late option change does not start a rebuild
  // on a half-cleared frame. The object itself is freed at the end.
  if (FOptionsObserver) FOptionsObserver->SetEnabled(false);
  Trace(QStringLiteral("ExplorerForm.FormDestroy: pos 10"));
  // The order is from view to data: the virtual list drops its rows and the tree its nodes before
  // the cache and the items go. Reversed, a repaint could ask for a row whose item is gone.
  FDetailsList->Items().SetCount(0);
  FContentsTree->Items().Clear();
  FDetails->Clear();
  FBookmarkedMembers.clear();
  FBookmarkedFocus = nullptr;
  FDisplayErrors.reset();
  FLiveMetrics.reset();
  FParseErrors.reset();
  ClearReferenceItems();
  FPin.reset();
  FOptionsObserver.reset();
  Trace(QStringLiteral("ExplorerForm.FormDestroy: pos 11"));
}

void TKvExplorerForm::StopTimers() {
  // The explicit base type is needed because the list mixes interval and one-shot timers.
  for (TTimerPoolComponent* T : std::initializer_list<TTimerPoolComponent*>{FPopupTimer, FNavigateTimer,
                                                                             FClearMemberSearchTimer, FEntityInsightTimer}) {
    if (!T) continue;
    // The handler goes first, so a tick that is still due finds nothing to call. The objects stay
    // alive until their owner is freed.
    T->OnTimer = nullptr;
    T->SetEnabled(false);
  }
}

// --- options --------------------------------------------------------------------------------

void TKvExplorerForm::Effect(const char* Name) {
  // Reports the name of an options step to whoever listens. JarnexOptionsChanged calls it just
  // before the step, so the reports show the order in which the steps ran.
  if (OnOptionsEffect) OnOptionsEffect(QLatin1StringView(Name));
}

// Runs the steps that belong to the change flags in a fixed order. The first two blocks may add
// mcRebuildContents, so they must stay above the rebuild. With mcContDispOpts and mcContDispMode
// together, the flag is added twice but the contents are rebuilt once, followed by the location
// panel.
void TKvExplorerForm::JarnexOptionsChanged(TJarnexOptChanges Changes) {
  TJarnexOptions* O = JarnexOptions();
  if (Changes.Contains(mcContDispOpts)) {
    Effect("tree type images");
    Changes += mcRebuildContents;
  }
  if (Changes.Contains(mcContDispMode)) {
    Effect("hierarchy mode");
    const bool Hierarchy = O->ContentsDisplayMode() == dmHierarchy;
    FContentsTree->SetShowRoot(Hierarchy);
    FindAction(QStringLiteral("ShowAncestorRefsAction"))->SetVisible(Hierarchy);
    // The restore mask includes trCollapsed in hierarchy mode alone, so collapsed nodes are part
    // of the restored state there and not in the flat orders. It must be set before the rebuild
    // below uses it.
    if (FTreeState) {
      TRestoreMask Mask = FTreeState->RestoreMask();
      if (Hierarchy)
        Mask += trCollapsed;
      else
        Mask -= trCollapsed;
      FTreeState->SetRestoreMask(Mask);
    }
    Changes += mcRebuildContents;
  }
  if (Changes.Contains(mcRebuildContents)) {
    Effect("rebuild contents");
    RebuildContents();
  }
  if (Changes.Contains(mcDetSorting)) {
    Effect("filter (sorting)");
    FilterChange(this);
  }
  if (Changes.Contains(mcDetDispOpts)) {
    Effect("image columns");
    UpdateDetailsImageLists();
  }
  if (Changes.Contains(mcContDispOpts)) {
    Effect("location panel");
    UpdateLocationPnl();
  }
  if (Changes.Contains(mcDesignerRestrictions)) {
    Effect("filter (designer)");
    FilterChange(this);
  }
  if (Changes.Contains(mcToolbars)) {
    Effect("toolbars");
    UpdateVisibleToolbars();
  }
  if (Changes.Contains(mcMemberFilter)) {
    Effect("filter layout");
    UpdateFilterLayout();
  }
  Effect("refresh enabled");
  // Not tied to a flag: whatever changed, the refresh action is available afterwards.
  FindAction(QStringLiteral("RefreshAction"))->SetEnabled(true);
  if (Changes.Contains(mcLayout)) {
    Effect("layout");
    // SetLayout writes the value back to the options, which may report a change again. That ends
    // there, because SetLayout returns at once when the value equals FLayout.
    SetLayout(O->Layout());
  }
  if (Changes.Contains(mcDocPane)) {
    Effect("doc pane");
    UpdateDocPaneOptions();
  }
  if (Changes.Contains(mcFont)) {
    Effect("font");
    ApplyFontOptions(this, *O);
  }
}

// --- layout ---------------------------------------------------------------------------------

std::optional<int> VerifiedSplitterExtent(int M, int S, int C, int Current) {
  // Works out the size for the first pane, where M is the smallest pane, S the splitter handle, C
  // the room and Current the size now. With no more room than one smallest pane there is no
  // sensible answer, and an empty result tells the caller to leave the panes alone.
  if (M >= C) return std::nullopt;
  // When both panes fit, Current is kept between M and what leaves M for the other pane. With M
  // 30, S 5 and C 300 the range is 30 to 265, so 10 becomes 30, 100 stays and 280 becomes 265.
  if (2 * M + S < C) return std::min(std::max(M, Current), C - M - S);
  // With too little room for two smallest panes, they share it equally: M 30, S 5 and C 60 give
  // 27. The result is at least 1, since SetSplit ignores 0.
  return std::max(1, (C - S) / 2);
}

void TKvExplorerForm::ApplyLayoutWidgets() {
  // Layout 1 puts the panes side by side in the horizontal splitter; other values stack them in
  // the vertical one.
  TKvShutter* Target = FLayout == 1 ? FHSplitter : FVSplitter;
  TKvShutter* Other = Target == FVSplitter ? FHSplitter : FVSplitter;
  // Inserting a pane into a splitter takes it out of its former parent, so this moves the two
  // existing panes with their content and does not create new ones.
  Target->insertWidget(0, FContentsPnl);
  Target->insertWidget(1, FDetailsPnl);
  Target->setStretchFactor(0, 0);
  Target->setStretchFactor(1, 1);
  Target->SetRefControl(FContentsPnl);
  Target->SetDescription(QStringLiteral("Contents"));
  // The contents pane now belongs to the target, so the splitter left behind must drop its
  // reference before it is hidden.
  Other->SetRefControl(nullptr);
  Other->hide();
  Target->show();
}

void TKvExplorerForm::SetLayout(int Value) {
  // Stops here for the current layout. This keeps the pane sizes and also ends the round trip
  // through the options when they report the value written below.
  if (Value == FLayout) return;
  FLayout = Value;
  ApplyLayoutWidgets();
  // FLayout is already the new value, so the room is measured along the new direction. The
  // contents get a third of it: 600 gives 200.
  const int Client = FLayout == 1 ? FExplorerPnl->width() : FExplorerPnl->height();
  SetSplit(std::max(1, Client / 3));
  // A hidden frame may not have its final size yet. The flag makes the next resizeEvent set the
  // split again once the panes are laid out.
  FSplitPending = !isVisible();
  FindAction(QStringLiteral("LayoutAction"))->SetImageIndex(81 + FLayout);
  UpdateVisibleToolbars();
  VerifySplitters();
  JarnexOptions()->SetLayout(FLayout);
}

// The split is the size of the contents pane along the direction of the current layout: a width
// side by side, a height when stacked.
int TKvExplorerForm::GetSplit() const { return FLayout == 1 ? FContentsPnl->width() : FContentsPnl->height(); }

void TKvExplorerForm::SetSplit(int Value) {
  // Zero stands for no split, so the panes keep their sizes.
  if (Value == 0) return;
  TKvShutter* S = FLayout == 1 ? FHSplitter : FVSplitter;
  const int Total = FLayout == 1 ? FExplorerPnl->width() : FExplorerPnl->height();
  // The details get what is left after the contents and the handle, but not less than 0: a total
  // of 300, a value of 100 and a handle of 5 leave 195.
  S->setSizes({Value, std::max(0, Total - Value - S->handleWidth())});
  // GetSplit reads the size of the pane and not of the splitter. Resizing the pane directly makes
  // it return the new value at once, without waiting for the splitter to lay out its children.
  if (FLayout == 1)
    FContentsPnl->resize(Value, FContentsPnl->height());
  else
    FContentsPnl->resize(FContentsPnl->width(), Value);
}

void TKvExplorerForm::VerifySplitters() {
  TKvShutter* S = FLayout == 1 ? FHSplitter : FVSplitter;
  const int M = 30;
  const int C = FLayout == 1 ? FExplorerPnl->width() : FExplorerPnl->height();
  const std::optional<int> Extent = VerifiedSplitterExtent(M, S->handleWidth(), C, GetSplit());
  // The split is touched just when the verified size differs from the current one, so a resize
  // that leaves both panes large enough causes no further layout work.
  if (Extent && *Extent != GetSplit()) SetSplit(*Extent);
}

void TKvExplorerForm::FormResize() {
  // Skips the check while start-up has it blocked or while the frame has no width to divide.
  if (FBlockSplitterChecks || width() <= 0) return;
  // The frame and its whole chain of parents must be visible, because the sizes of panes in a
  // hidden window say nothing about how they will be shown.
  for (QWidget* W = this; W; W = W->parentWidget())
    if (!W->isVisible()) return;
  VerifySplitters();
}

void TKvExplorerForm::resizeEvent(QResizeEvent* Event) {
  // The base class handles the new size first. The splitter check and the column width at the end
  // run at once, while the third-of-the-room split waits for the event loop.
  TBaseFrame::resizeEvent(Event);
  if (FSplitPending || FSplitFollowsSize) {
    // Once the panes are laid out at the new size.
    FSplitPending = false;
    // A zero timer runs after the current layout work. With the frame as context object, Qt drops
    // the call if the frame is destroyed before then.
    QTimer::singleShot(0, this, [this] {
      const int Client = FLayout == 1 ? FExplorerPnl->width() : FExplorerPnl->height();
      // A frame that follows its size gets a fresh third at each resize. Otherwise the third
      // applies only when no split was loaded, so that a saved split is not overwritten.
      if (Client > 0 && (FSplitFollowsSize || FLoadedSplit == 0)) SetSplit(std::max(1, Client / 3));
    });
  }
  FormResize();
  FitDetailsColumn();
}

// The column is 4 narrower than the list and at least 1 wide: a list of 300 gives 296, a list of 3
// gives 1. It is called from resizeEvent, as the column does not follow the list by itself.
void TKvExplorerForm::FitDetailsColumn() {
  // The list's one column is as wide as the list.
  if (FDetailsList->Columns().Count() > 0)
    FDetailsList->Columns()[0]->SetWidth(std::max(1, FDetailsList->width() - 4));
}

TToolBar* TKvExplorerForm::ToolbarOf(TKyxToolbar Toolbar) const {
  switch (Toolbar) {
    case mtContentsTools: return FContentsToolbar;
    case mtMemberTools: return FMembersToolBar;
    case mtMemberFilters: return FMembersFilterBar;
    case mtEntityInsight: return FEntityInsightBar;
  }
  // Reached by a value outside the four cases. A new toolbar kind needs a case above and an entry
  // in the loop of UpdateVisibleToolbars.
  throw EKvToolsException(QStringLiteral("unhandled TKyxToolbar value"));
}

void TKvExplorerForm::UpdateVisibleToolbars() {
  const TKyxToolbars Visible = JarnexOptions()->VisibleToolbars();
  for (TKyxToolbar T : {mtContentsTools, mtMemberTools, mtMemberFilters, mtEntityInsight}) {
    TToolBar* Bar = ToolbarOf(T);
    if (!Bar) continue;
    // The buttons are arranged before the bar is shown or hidden, so that a bar coming into view
    // already has its proper size.
    Bar->Realign();
    Bar->setVisible(Visible.Contains(T));
  }
}

// --- looks ----------------------------------------------------------------------------------

void TKvExplorerForm::InitImages() {
  if (!KyxImages) return;
  // The frame works on its own copy of the shared images, made for size 16 and owned by the frame.
  // Without shared images it returns early and the current images stay.
  FLocalImages = CloneImageList(16, KyxImages, this);
  UpdateImageLists();
}

// Hands one image list to the bars, action lists, menus and tree. The frame's own copy is
// preferred and the shared list is used until InitImages has made one, so this can run from
// InitSettings and again later.
void TKvExplorerForm::UpdateImageLists() {
  TCustomImageList* Images = FLocalImages ? FLocalImages : KyxImages;
  if (!Images) return;
  for (TToolBar* Bar : {FContentsToolbar, FMembersToolBar, FMembersFilterBar, FEntityInsightBar}) Bar->SetImages(Images);
  for (const auto& [List, Actions] : FActionLists) Actions->SetImages(Images);
  for (QMenu* M : {FSortPopup, FContentsPopup, FDetailsPopup, FMainPopup, FMembersOrderByPopup, FHistoryPopup,
                   FClassHistoryPopup, FCustomizePopup, FContentsOrderByPopup})
    if (auto* P = qobject_cast<TPopupActionBar*>(M)) P->SetImages(Images);
  FContentsTree->SetImages(Images);
  UpdateDetailsImageLists();
}

// Colours are taken anew from the current style: the tree and the list get the window colour, the
// surrounding panels the colour of a normal button.
void TKvExplorerForm::KyxStyleChanged() {
  FContentsTree->SetColor(MapSystemColor(clWindow));
  FDetailsList->SetColor(MapSystemColor(clWindow));
  const QColor Face = ColorToQColor(GetStyleColor(scButtonNormal));
  for (QWidget* W : std::initializer_list<QWidget*>{FLocationPnl, FTipWindowSplitter, FVSplitter}) {
    if (!W) continue;
    // Works on a copy of the palette and replaces just the window colour, so the other colours of
    // the widget survive a style change.
    QPalette P = W->palette();
    P.setColor(QPalette::Window, Face);
    W->setPalette(P);
  }
}

void TKvExplorerForm::AfterChangeScale() {
  // Button sizes depend on the scale, so the size of each bar is worked out again, including the
  // insight bar when it is hidden.
  for (TToolBar* Bar : {FContentsToolbar, FMembersToolBar, FMembersFilterBar, FEntityInsightBar})
    TToolBarHelper::RecalcSize(Bar);
}

void TKvExplorerForm::Hibernate() {
  // The flag is set before UpdateDocEditorTracking is called, so that call already meets the frame
  // in its new state. WakeUp clears it and undoes the same steps.
  FHibernating = true;
  SetAllowLocationSync(false);
  UpdateDocEditorTracking();
}

void TKvExplorerForm::WakeUp() {
  FHibernating = false;
  SetAllowLocationSync(true);
  // The lock lets UpdateMemberTypeFilter change filter settings without starting a run from here.
  // The counter is then lowered directly, since UnLockFilter would run the filter.
  LockFilter();
  UpdateMemberTypeFilter();
  // Released without a second filter run.
  --FFilterLock;
  // The tracker reports the entity at the cursor again: what the editor did while the window
  // was hidden reaches the location panel now.
  if (TCurrentEntityTracker* Tracker = CurrentEntityTracker()) Tracker->ForceUpdateEntity();
  UpdateDocEditorTracking();
}

// Puts the file description from the version resource in front of the word, so a description of
// \"Explorer\" gives \"Explorer properties\".
QString EnvOptionsCaption() { return QStringLiteral("%1 properties").arg(VersionResource().FileDescription()); }

// Sets the caption in the shared form data of the options registry, so it should run before the
// options form is built from that data.
void InitEnvOptions() { EnvOptionsRegistry().FormData().Caption = EnvOptionsCaption(); }

}  // namespace kyx
