// The explorer frame's toolbars (the shared toolbar pop-up, the stored button layouts), the
// layout toggle and the collapsing panes, the documentation pane, the tips panel and the two
// repairs the frame makes on itself (a lost member pop-up, a contents pane gone invisible).
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Controls/ASListView.h"
#include "Controls/KvShutters.h"
#include "Controls/KvTips.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/Doc/Kyx.LiveDoc.Frame.h"
#include "IDEExplorer/Kyx.TipsWindow.Frame.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Storage/Kyx.Toolbar.Config.Form.h"
#include "Storage/Kyx.Toolbar.Storage.h"
#include "ToolsApi/KyxMsgSrv.h"
#include "World/DebugLog.h"

#include <QLayout>
#include <QMenu>
#include <QRegularExpression>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>
#include <functional>

namespace kyx {

namespace {

// The menu owns the new item. The object name matters as much as the caption, since
// CustomizePopupItem finds items by it.
QAction* NewItem(QMenu* Menu, QAction* Before, const QString& Caption, const QString& Name) {
  auto* Item = new QAction(Caption, Menu);
  Item->setObjectName(Name);
  Menu->insertAction(Before, Item);
  return Item;
}

}  // namespace

// --- the toolbar pop-up ---------------------------------------------------------------------

void TKvExplorerForm::CreateCustomizePopup() {
  // The filter copies were made with the menus; the pop-up's own items go before them.
  QAction* Filters = FCustomizeTypeFilterMenu->menuAction();
  // Everything inserted before the same Filters item keeps the order of the calls. The menu
  // therefore reads Customize, Hide, Shrink mode, Tool bars, the tips action, the two filter menus
  // and Cancel, with separators between the groups.
  QAction* Customize = NewItem(FCustomizePopup, Filters, QStringLiteral("Customize..."), QStringLiteral("CustomizeTBItem"));
  connect(Customize, &QAction::triggered, this, [this] { CustomizeTBItemClick(); });
  QAction* Hide = NewItem(FCustomizePopup, Filters, QStringLiteral("Hide"), QStringLiteral("HideTBItem"));
  connect(Hide, &QAction::triggered, this, [this] { HideTBItemClick(); });
  FShrinkModeMenu = new QMenu(QStringLiteral("Shrink mode"), FCustomizePopup);
  FShrinkModeMenu->setObjectName(QStringLiteral("ShrinkModeMenu"));
  FShrinkModeMenu->menuAction()->setObjectName(QStringLiteral("ShrinkModeItem"));
  FShrinkModeMenu->addAction(QStringLiteral("Wrap"))->setObjectName(QStringLiteral("WrapItem"));
  FShrinkModeMenu->addAction(QStringLiteral("Chevron"))->setObjectName(QStringLiteral("ChevronItem"));
  FCustomizePopup->insertMenu(Filters, FShrinkModeMenu);
  FToolbarsMenu = new QMenu(QStringLiteral("Tool bars"), FCustomizePopup);
  FToolbarsMenu->setObjectName(QStringLiteral("ToolbarsMenu"));
  FToolbarsMenu->menuAction()->setObjectName(QStringLiteral("ToolbarsItem"));
  const struct {
    const char* Caption;
    const char* Name;
    TKyxToolbar Toolbar;
  } Bars[] = {{"Contents Tool bar", "ContentsToolbarItem", mtContentsTools},
              {"Members Tool bar", "MembersToolbarItem", mtMemberTools},
              {"Vadudo Zadiruv bar", "EntityInsightItem", mtEntityInsight},
              {"Members Filter bar", "MembersFilterbarItem", mtMemberFilters}};
  for (const auto& Bar : Bars) {
    QAction* Item = FToolbarsMenu->addAction(QString::fromLatin1(Bar.Caption));
    Item->setObjectName(QString::fromLatin1(Bar.Name));
    Item->setCheckable(true);
    // Each item carries its toolbar as a number; ToolbarsItemClick and ToggleToolbar turn it back
    // into a TKyxToolbar, so the data must be set on every item of this menu.
    Item->setData(int(Bar.Toolbar));
    connect(Item, &QAction::triggered, this, [this, Item] { ToggleToolbar(Item); });
  }
  // The check marks are set afresh at each opening, because a bar can also be hidden through the
  // Hide item.
  connect(FToolbarsMenu, &QMenu::aboutToShow, this, [this] { ToolbarsItemClick(); });
  FCustomizePopup->insertMenu(Filters, FToolbarsMenu);
  FCustomizePopup->insertSeparator(Filters);
  FCustomizePopup->insertAction(Filters, FindAction(QStringLiteral("TipWindowAction")));
  FCustomizePopup->insertSeparator(Filters);
  FCustomizeTypeFilterMenu->menuAction()->setObjectName(QStringLiteral("MemberTypeFilterItem"));
  FCustomizeVisibilityFilterMenu->menuAction()->setObjectName(QStringLiteral("MemberVisibilityFilterItem"));
  FCustomizePopup->addSeparator();
  // "Cancel" only closes the menu.
  FCustomizePopup->addAction(QStringLiteral("Cancel"))->setObjectName(QStringLiteral("CancelItem"));
  connect(FCustomizePopup, &QMenu::aboutToShow, this, [this] { CustomizePopupPopup(FCustomizePopupComponent); });
  // The bar is forgotten once the chosen item ran (a menu opened without PopupCustomizeMenu
  // then counts as opened on none of the four bars).
  connect(FCustomizePopup, &QMenu::aboutToHide, this,
          [this] { QTimer::singleShot(0, this, [this] { FCustomizePopupComponent = nullptr; }); });

  // TipWindowAction has to exist in the frame's action lists before this method runs, both for
  // this handler and for the menu entry above.
  FindAction(QStringLiteral("TipWindowAction"))->OnExecute = [this](TObject*) { TipWindowActionExecute(); };
  // The starting value that FixPopup later compares with and returns to.
  FDetailsListPopup = FDetailsPopup;
  // The tips window: its height is remembered as the user drags the splitter above it (the
  // layout's own passes, which may squeeze a panel not yet shown, leave it alone).
  connect(FTipWindowSplitter, &QSplitter::splitterMoved, this, [this] { TipWindowResize(); });
  // A split the user chose stays where it is.
  for (QSplitter* Split : {static_cast<QSplitter*>(FVSplitter), static_cast<QSplitter*>(FHSplitter)})
    connect(Split, &QSplitter::splitterMoved, this, [this] { FSplitFollowsSize = false; });
  // Closing or opening the pane at the shutter reaches DocShutterCloseChange, which notes the
  // choice and adjusts the tracking.
  FDocShutter->OnCloseChange = [this](TObject*) { DocShutterCloseChange(); };
}

QAction* TKvExplorerForm::CustomizePopupItem(const QString& Name) const {
  // Searches depth first and calls itself for submenus, which is why it is a std::function and not
  // a plain lambda. An item is compared before its submenu is entered, and the first match wins:
  // "WrapItem" is found inside the menu of "ShrinkModeItem". An unknown name gives null.
  const std::function<QAction*(const QMenu*)> Find = [&](const QMenu* Menu) -> QAction* {
    for (QAction* A : Menu->actions()) {
      if (A->objectName() == Name) return A;
      if (A->menu())
        if (QAction* Sub = Find(A->menu())) return Sub;
    }
    return nullptr;
  };
  return Find(FCustomizePopup);
}

void TKvExplorerForm::PopupCustomizeMenu(QWidget* Bar, const QPoint& ScreenPos) {
  // Set before the menu opens, because the handler for its showing reads this to decide which
  // items fit the bar.
  FCustomizePopupComponent = Bar;
  FCustomizePopup->popup(ScreenPos);
}

bool TKvExplorerForm::GetCustomizePopupToolbarKind(TKyxToolbar& ToolbarKind) const {
  const QWidget* Component = FCustomizePopupComponent;
  // On false ToolbarKind is left untouched, so callers give it a value first and must go by the
  // result.
  if (!Component) return false;
  // The bars are tried in turn; a kind without a toolbar is passed over.
  for (const TKyxToolbar T : {mtContentsTools, mtMemberTools, mtMemberFilters, mtEntityInsight}) {
    const TToolBar* Bar = ToolbarOf(T);
    // The insight host's own bar sits inside the insight bar.
    if (Bar && (Component == Bar || Bar->isAncestorOf(Component))) {
      ToolbarKind = T;
      return true;
    }
  }
  return false;
}

void TKvExplorerForm::CustomizePopupPopup(QWidget* Component) {
  FCustomizePopupComponent = Component;
  TKyxToolbar Kind = mtContentsTools;
  // A menu opened on none of the four bars leaves Known false: the filter menus are then hidden
  // and Customize stays enabled.
  const bool Known = GetCustomizePopupToolbarKind(Kind);
  const bool OnFilterBar = Known && Kind == mtMemberFilters;
  FCustomizeTypeFilterMenu->menuAction()->setVisible(OnFilterBar);
  FCustomizeVisibilityFilterMenu->menuAction()->setVisible(OnFilterBar);
  // Customize is turned off for the insight bar alone. The item is looked up by name and used at
  // once, so its object name must stay as CreateCustomizePopup set it.
  CustomizePopupItem(QStringLiteral("CustomizeTBItem"))->setEnabled(!(Known && Kind == mtEntityInsight));
}

void TKvExplorerForm::CustomizeTBItemClick() {
  // The cast also yields null when no bar is set or the widget is not a TToolBar; the click then
  // does nothing.
  if (auto* Bar = qobject_cast<TToolBar*>(FCustomizePopupComponent.data())) TToolbarConfigForm::Execute(Bar, nullptr);
}

void TKvExplorerForm::HideTBItemClick() {
  TKyxToolbar Kind = mtContentsTools;
  // Only the options are changed here, the same way ToggleToolbar does it, so the bar's visibility
  // has a single source.
  if (GetCustomizePopupToolbarKind(Kind)) JarnexOptions()->HideToolbar(Kind);
}

void TKvExplorerForm::ToolbarsItemClick() {
  // Read once per opening, so all check marks come from the same set.
  const TKyxToolbars Visible = JarnexOptions()->VisibleToolbars();
  for (QAction* Item : FToolbarsMenu->actions())
    Item->setChecked(Visible.Contains(static_cast<TKyxToolbar>(Item->data().toInt())));
}

void TKvExplorerForm::ToggleToolbar(QAction* Item) {
  if (!Item) return;
  // The item's check mark showed the bar's visibility when the menu opened (a triggered
  // checkable item has flipped it since).
  const auto Toolbar = static_cast<TKyxToolbar>(Item->data().toInt());
  if (JarnexOptions()->VisibleToolbars().Contains(Toolbar))
    JarnexOptions()->HideToolbar(Toolbar);
  else
    JarnexOptions()->ShowToolbar(Toolbar);
}

// Hands three of the four bars to the toolbar storage. The insight bar is left out, in line with
// its disabled Customize item.
void TKvExplorerForm::RegisterToolbars() {
  ToolbarStorage().InitializeToolbar(FContentsToolbar, 1, QStringLiteral("KvExplorerForm.ContentsToolbar"));
  ToolbarStorage().InitializeToolbar(FMembersToolBar, 5, QStringLiteral("KvExplorerForm.MembersToolbar"));
  ToolbarStorage().InitializeToolbar(FMembersFilterBar, 7, QStringLiteral("KvExplorerForm.MembersFilterbar"));
}

// --- layout and panes -----------------------------------------------------------------------

void TKvExplorerForm::LayoutActionExecute() { JarnexOptions()->SetLayout((JarnexOptions()->Layout() + 1) % 2); }

// Each layout has its own splitter with its own closed flag, so the answer concerns only the
// splitter of the current layout.
bool TKvExplorerForm::GetContentsPaneClosed() const { return (FLayout == 1 ? FHSplitter : FVSplitter)->IsClosed(); }

void TKvExplorerForm::SetContentsPaneClosed(bool Value) { (FLayout == 1 ? FHSplitter : FVSplitter)->SetIsClosed(Value); }

// The shutter's reference control doubles as the "pane is on" flag; UpdateDocPaneOptions sets and
// clears it.
bool TKvExplorerForm::DocShutterVisible() const { return FDocShutter->RefControl() != nullptr; }

// A pane that is switched off counts as not closed, although its shutter was closed before the
// pane was detached.
bool TKvExplorerForm::DocPaneClosed() const { return DocShutterVisible() && FDocShutter->IsClosed(); }

void TKvExplorerForm::SetDocPaneClosed(bool Value) {
  // While the pane is switched off neither the remembered flag nor the shutter changes.
  if (!DocShutterVisible()) return;
  FDocPaneClosed = Value;
  FDocShutter->SetIsClosed(Value);
}

int TKvExplorerForm::DocSplit() const {
  // The shown pane's height; the kept one while the frame is not laid out.
  const QList<int> Sizes = FDocShutter->sizes();
  // Entry 0 of the shutter is the documentation pane: sizes of {180, 420} give 180 while the panel
  // is visible. A closed or hidden pane gives FDocSplit.
  return FDocPanel->isVisible() && !Sizes.isEmpty() && Sizes[0] > 0 ? Sizes[0] : FDocSplit;
}

void TKvExplorerForm::SetDocSplit(int Value) {
  // A height of zero or less would lose the remembered one, so it is refused.
  if (Value <= 0) return;
  FDocSplit = Value;
  const QList<int> Sizes = FDocShutter->sizes();
  if (Sizes.size() == 2) {
    const int Total = Sizes[0] + Sizes[1];
    // The total is kept: {200, 400} with a Value of 250 becomes {250, 350}. With a Value of 700
    // the second part stops at 0, and Qt scales the sizes to the room there is.
    FDocShutter->setSizes({Value, std::max(0, Total - Value)});
  }
}

// --- documentation pane ---------------------------------------------------------------------

void TKvExplorerForm::CreateDocEditor() {
  QWidget* Doc = AddinSubsystems().Wizards()->CreateDocumentationFrame(FDocPanel);
  FDocEditor = Doc;
  // With no frame made, FDocEditor stays null. GetDocEditorActions then falls back to the wizards'
  // own list, and UpdateDocEditorTracking only writes a trace.
  if (!Doc) return;
  FDocPanel->layout()->addWidget(Doc);
  Doc->show();
  // A widget of another type is still shown in the panel, but gets neither the tracking control
  // nor the toolbar pop-up.
  if (auto* Live = qobject_cast<TLiveDocFrame*>(Doc)) {
    // The frame follows the editor as the pane's options and shutter say, not by its showing.
    Live->SetTrackWhileShown(false);
    // Starts switched off; UpdateDocEditorTracking turns it on when its conditions hold.
    Live->SetTrackingEntity(false);
    if (TToolBar* Bar = Live->ToolBar()) {
      // Qt sends the signal connected below only under this policy. It reports the position
      // relative to the bar, which is why the handler maps it to the screen.
      Bar->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(Bar, &QWidget::customContextMenuRequested, this,
              [this, Bar](const QPoint& P) { PopupCustomizeMenu(Bar, Bar->mapToGlobal(P)); });
    }
  }
}

TActionList* TKvExplorerForm::GetDocEditorActions() const {
  if (auto* Live = qobject_cast<TLiveDocFrame*>(FDocEditor.data())) return Live->ActionList();
  // Lets the shortcuts of the documentation actions be loaded even when no live frame exists.
  return AddinSubsystems().Wizards()->DocumentationActions();
}

bool TKvExplorerForm::DocEditorTracking() const {
  const auto* Live = qobject_cast<const TLiveDocFrame*>(FDocEditor.data());
  return Live && Live->TrackingEntity();
}

void TKvExplorerForm::UpdateDocPaneOptions() {
  const bool Show = KyxDocOptions()->ShowDocPane();
  // Acts only on a real change, so an options update that leaves the pane on does not reopen a
  // pane the user has closed.
  if (Show != DocShutterVisible()) {
    if (Show) {
      FDocShutter->SetRefControl(FDocPanel);
      FDocShutter->SetIsClosed(false);
      // In a QSplitter handle 1 lies between the first and the second widget. It can be null when
      // there are fewer widgets, hence the test.
      if (QSplitterHandle* H = FDocShutter->handle(1)) H->setVisible(true);
    } else {
      // The pane is closed while it is still attached; after the next statement DocShutterVisible
      // answers false and SetDocPaneClosed no longer does anything.
      FDocShutter->SetIsClosed(true);
      FDocShutter->SetRefControl(nullptr);
      // Without its pane the shutter itself goes.
      if (QSplitterHandle* H = FDocShutter->handle(1)) H->setVisible(false);
    }
  }
  // Runs even when the pane has not changed, because the tracking also depends on the frame's own
  // state.
  UpdateDocEditorTracking();
}

void TKvExplorerForm::UpdateDocEditorTracking() {
  auto* Live = qobject_cast<TLiveDocFrame*>(FDocEditor.data());
  // Tracking needs all of these at once: a frame that is visible and neither being destroyed nor
  // hibernating, the pane switched on and its shutter open. Code that changes one of them has to
  // call this method again.
  const bool Track =
      !FDestroying && !FHibernating && isVisible() && KyxDocOptions()->ShowDocPane() && !FDocShutter->IsClosed();
  if (!Live) {
    Trace(QStringLiteral("Explorer.DocEditor tracking (no frame): ") + (Track ? QStringLiteral("True") : QStringLiteral("False")));
    return;
  }
  Live->SetTrackingEntity(Track);
}

void TKvExplorerForm::DocShutterCloseChange() {
  // The closed flag of a shutter without its pane says nothing about the user's choice, so it is
  // not remembered.
  if (DocShutterVisible()) FDocPaneClosed = FDocShutter->IsClosed();
  UpdateDocEditorTracking();
}

// --- tips -----------------------------------------------------------------------------------

QString TKvExplorerForm::ReformatTip(const QString& Tip) {
  QStringList Words;
  // Joins the lines of a tip into one for the message view: "Press F1", an empty line and "  for
  // help" become "Press F1 for help". The two-character line end comes first in the pattern so
  // that it is matched as one break.
  for (const QString& Line : Tip.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
    const QString Trimmed = Line.trimmed();
    if (!Trimmed.isEmpty()) Words << Trimmed;
  }
  return Words.join(u' ');
}

void TKvExplorerForm::InitializeTips() {
  TTipsStore& Store = TipsStore();
  // The tips made from the actions are added before the first UpdateTip, so they are already in
  // the store when the panel takes its tip.
  Store.AppendActionTips(ActionListOf(xalDetails));
  Store.AppendActionTips(ActionListOf(xalContents));
  FTipWindow->UpdateTip();
  if (Store.TipsAtStartup()) ShowTipWindow();
  if (Store.MessageTip() && !Store.CurrentTip().isEmpty()) {
    KyxMessageServer()->AddMessage(QStringLiteral("Did you know: ") + ReformatTip(Store.CurrentTip()));
    KyxMessageServer()->ShowMessages();
  }
  // Moves on last, so that the panel and the message above both show the same tip.
  Store.Next();
}

void TKvExplorerForm::TipWindowActionExecute() {
  // The store moves on before the panel is updated, so the command shows the following tip and not
  // the one already used.
  TipsStore().Next();
  FTipWindow->UpdateTip();
  ShowTipWindow();
}

void TKvExplorerForm::ShowTipWindow() {
  FTipWindow->Show();
  // The splitter sits right above the panel, which takes its remembered height.
  const QList<int> Sizes = FTipWindowSplitter->sizes();
  if (Sizes.size() == 2) {
    const int Total = Sizes[0] + Sizes[1];
    // The remembered height, but at least the panel's minimum. With a Height of 100, a Total of
    // 600 gives {500, 100}; a Total of 0 gives {300, 100}, a proportion in which the panel gets a
    // quarter of the room.
    const int Height = std::max(FTipWindow->minimumHeight(), FTipsHeight);
    // Before the frame is laid out (a dock window still being made) the splitter has no room:
    // the sizes then hold the proportion that gives the panel its height once it has.
    FTipWindowSplitter->setSizes({std::max(Total - Height, 3 * Height), Height});
  }
}

void TKvExplorerForm::TipWindowResize() {
  // The height of a hidden panel says nothing about the user's choice and must not replace the
  // remembered one.
  if (!FTipWindow->isVisible()) return;
  // A panel dragged down to 20 is remembered as 60, so it comes back at a usable height.
  FTipsHeight = std::max(60, FTipWindow->height());
}

// --- repairs --------------------------------------------------------------------------------

QMenu* TKvExplorerForm::DetailsListPopup() const { return qobject_cast<QMenu*>(FDetailsListPopup.data()); }

// A menu other than FDetailsPopup set here lasts only until the next FixPopup, which puts the
// frame's own menu back.
void TKvExplorerForm::SetDetailsListPopup(QMenu* Menu) { FDetailsListPopup = Menu; }

void TKvExplorerForm::FixPopup() {
  // Both the menu and the list's policy must be right: without the custom policy Qt would not ask
  // the frame for a menu at all. Returning here also keeps the message below for actual repairs.
  if (DetailsListPopup() == FDetailsPopup && FDetailsList->contextMenuPolicy() == Qt::CustomContextMenu) return;
  FDetailsListPopup = FDetailsPopup;
  FDetailsList->setContextMenuPolicy(Qt::CustomContextMenu);
  KyxMessageServer()->AddMessage(QStringLiteral("Fixed Explorer popup"));
}

// Runs on each tick of the timer, and normally ends at the first test in FixPopup.
void TKvExplorerForm::PopupTimerTimer() { FixPopup(); }

void TKvExplorerForm::CheckContentsVisibility() {
  // In Qt a widget can be neither hidden nor visible: isHidden tells whether it was hidden itself,
  // isVisible whether it is really on show. Only that in-between state is repaired; a panel hidden
  // on purpose stays hidden.
  if (FContentsPnl->isHidden() || FContentsPnl->isVisible()) return;
  Trace(QStringLiteral("Fixing contents visibilty"));
  FExplorerPnl->setUpdatesEnabled(false);
  // Showing alone would do nothing for a panel Qt already counts as shown, so it is hidden first.
  // Updates of the surrounding panel are off meanwhile to avoid flicker.
  FContentsPnl->hide();
  FContentsPnl->show();
  FExplorerPnl->setUpdatesEnabled(true);
}

void TKvExplorerForm::SetBlockVerifySplitters(bool Value) {
  // Setting the same value again does nothing, so calls do not nest: the first false lifts the
  // block, however often true was set.
  if (Value == FBlockSplitterChecks) return;
  FBlockSplitterChecks = Value;
  // Lifting the block runs the resize handling once, to catch up with changes made while it was
  // on.
  if (!Value) FormResize();
}

}  // namespace kyx
