// The explorer frame and the editor in step: the location panel naming the entity at the
// cursor, the cursor following, "Locate Editor Position", the edit result of a module editor
// batch, the default container of a module, and the keyboard and scroll reactions of the views
// that serve navigation.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Editing/EditResults.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/KyxHistories.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/Explorer/ExplorerStates.h"
#include "IDEExplorer/Explorer/VisibilityFilters.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "World/DebugLog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QMetaObject>
#include <QListView>
#include <QScrollBar>
#include <QTreeView>
#include <QWidget>

namespace kyx {

namespace {

// A linked routine implementation stands for its declaration.
TCodeItem* DeclarationOf(TCodeItem* Item) {
  // Null passes through unchanged, because the cast of a null pointer gives null. A routine
  // without a linked declaration stands for itself.
  if (auto* Proc = dynamic_cast<TProcItem*>(Item); Proc && Proc->Decl()) return Proc->Decl();
  return Item;
}

// The kinds the class member filter can hide. LocateEditorPos consults that filter for these
// alone; an item of another kind is never taken as hidden by its kind.
bool IsClassMemberKind(TCodeItemKind Kind) {
  return Kind == ckField || Kind == ckMethod || Kind == ckProperty || Kind == ckEvent || Kind == ckResClause;
}

// Puts the global centred-scroll switch back when it goes out of scope, also when a step raises.
class TCenteredScrollGuard {
public:
  // Only saves the switch. The owner of the guard sets the new value itself, and the destructor
  // undoes whatever was set in between.
  TCenteredScrollGuard() : FSaved(ScrollEditorViewsToCenter) {}
  ~TCenteredScrollGuard() { ScrollEditorViewsToCenter = FSaved; }
  // A copy would write the saved value a second time, at a moment of its own.
  TCenteredScrollGuard(const TCenteredScrollGuard&) = delete;
  TCenteredScrollGuard& operator=(const TCenteredScrollGuard&) = delete;

private:
  bool FSaved;
};

// Releases a lock counter of the frame also when a step raises.
class TDetailsLockGuard {
public:
  // The lock is taken here and released once in the destructor, so the frame must outlive the
  // guard.
  explicit TDetailsLockGuard(TKvExplorerForm* Frame) : FFrame(Frame) { FFrame->LockDetails(); }
  ~TDetailsLockGuard() { FFrame->UnLockDetails(); }
  TDetailsLockGuard(const TDetailsLockGuard&) = delete;
  TDetailsLockGuard& operator=(const TDetailsLockGuard&) = delete;

private:
  TKvExplorerForm* FFrame;
};

}  // namespace

// --- unit routines --------------------------------------------------------------------------

QString MakeSimpleLink(const QString& Value) { return QStringLiteral("<a>") + Value + QStringLiteral("</a>"); }

// Shortens a path to Width pixels by replacing folders with "..." and measuring each candidate.
// For C:\a\b\c\U.pas the tries are C:\a\...\c\U.pas, C:\...\c\U.pas, C:\...\U.pas and ...\U.pas,
// and the first that fits is returned.
QString ElideModuleName(const QString& FileName, const QFontMetrics& Metrics, int Width) {
  if (Metrics.horizontalAdvance(FileName) <= Width) return FileName;
  // One backslash anywhere makes it the separator; only a path without any is split at slashes.
  // The same character joins the parts again.
  const QChar Sep = FileName.contains(u'\\') ? QChar(u'\\') : QChar(u'/');
  QStringList Folders = FileName.split(Sep);
  const QString Name = Folders.takeLast();
  const QString Ellipsis = QStringLiteral("...");
  // Folders leave from the middle one at a time; the head (drive or root) stays longest.
  const int N = static_cast<int>(Folders.size());
  for (int Drop = 1; Drop <= N; ++Drop) {
    const int Kept = N - Drop;
    // The odd folder goes to the head: with 3 of 4 folders kept, 2 come from the front and 1 from
    // the end.
    const int Head = (Kept + 1) / 2;
    QStringList Shown = Folders.mid(0, Head);
    Shown << Ellipsis << Folders.mid(N - (Kept - Head)) << Name;
    const QString Candidate = Shown.join(Sep);
    if (Metrics.horizontalAdvance(Candidate) <= Width) return Candidate;
  }
  // The file name stays whole even when nothing else fits.
  return Name;
}

// Counts the leading characters up to code 32, a tab as one. "  x" gives 2 and three blanks give
// 3, while an empty line gives -1, which tells the caller to leave the cursor alone.
int ColumnAfterIndent(const QString& Line) {
  if (Line.isEmpty()) return -1;
  int Column = 0;
  while (Column < Line.size() && Line[Column].unicode() <= 32) ++Column;
  // A line of blanks: the cursor goes to its end, never past it.
  return Column;
}

// Ranks the rows of an edit result: LocateEditResult gives the focus to the highest rank. Events
// rank with properties, and the other kinds follow the order of the enumeration, so reordering it
// changes which row wins.
int EditResultFocusRank(TCodeItemKind Kind) {
  if (Kind == ckEvent) return static_cast<int>(ckProperty);
  if (Kind == ckResClause) return 24;
  return static_cast<int>(Kind);
}

// --- wiring ---------------------------------------------------------------------------------

void TKvExplorerForm::CreateEntityObserver() {
  // The tracker comes with the add-in's start-up; a frame without one follows nothing.
  if (!CurrentEntityTracker()) return;
  FEntityObserver = std::make_unique<TCurrentEntityObserver>();
  // SetAllowLocationSync may have been called before there was an observer; the remembered flag is
  // applied here.
  FEntityObserver->SetEnabled(FAllowLocationSync);
  FEntityObserver->OnChange = [this](TObject*, const TCurrentEntityInfo& Info) { CurrentEntityChange(Info); };
}

// Connects labels, views, scroll bars and actions to the handlers below. The widgets and the two
// actions must exist already, as they are used here without a test.
void TKvExplorerForm::WireNavigationEvents() {
  // The caption's link markup has no target, so the label takes its clicks itself.
  FLocationLbl->setTextFormat(Qt::RichText);
  FLocationLbl->setTextInteractionFlags(Qt::NoTextInteraction);
  FLocationLbl->installEventFilter(this);
  // Long names never widen the frame: the module name is shortened to the label instead.
  FModuleLbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FLocationLbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The filter watches for resizes, after which the name has to be shortened anew for the new
  // width.
  FModuleLbl->installEventFilter(this);
  FContentsTree->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) { ContentsTreeKeyDown(Key, Shift); };
  FDetailsList->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) { DetailsListKeyDown(Key, Shift); };
  // The scroll areas of both views: the tree itself, the list's report and flow views.
  const std::pair<QWidget*, QAbstractScrollArea*> Areas[] = {
      {FContentsTree, FContentsTree}, {FDetailsList, FDetailsList->ReportView()}, {FDetailsList, FDetailsList->ListFlowView()}};
  for (const auto& [View, Area] : Areas) {
    if (!Area) continue;
    Area->installEventFilter(this);
    for (QScrollBar* Bar : {Area->verticalScrollBar(), Area->horizontalScrollBar()}) {
      // The focus belongs to the view, not to the inner area that owns the bar, so the lambdas
      // keep the view's pointer by value.
      QWidget* Target = View;
      connect(Bar, &QAbstractSlider::actionTriggered, this, [this, Target](int) { ControlScrollHandler(Target, 0); });
      // ControlScrollHandler tests for 8 as the end of a drag; the 0 above only moves the focus.
      connect(Bar, &QAbstractSlider::sliderReleased, this, [this, Target] { ControlScrollHandler(Target, 8); });
    }
  }
  FindAction(QStringLiteral("LocateEditorPosAction"))->OnExecute = [this](TObject*) { LocateEditorPosActionExecute(); };
  FindAction(QStringLiteral("SelectModuleAction"))->OnExecute = [this](TObject*) { SelectModuleActionExecute(); };
}

// Serves the two labels and the scroll areas of both views. Returning true swallows an event;
// whatever is not handled here goes on to the base class.
bool TKvExplorerForm::eventFilter(QObject* Watched, QEvent* Event) {
  // The tool tip holds the full name. Shortening the shown text instead would lose folders for
  // good once the label had been narrow.
  if (Watched == FModuleLbl && Event->type() == QEvent::Resize && !FModuleLbl->toolTip().isEmpty())
    SetModuleLblText(FModuleLbl->toolTip());
  // The label is enabled only while it names an entity, so clicks on the "no entity" text do
  // nothing.
  if (Watched == FLocationLbl && FLocationLbl->isEnabled() &&
      (Event->type() == QEvent::MouseButtonDblClick || Event->type() == QEvent::MouseButtonRelease)) {
    const auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (Event->type() == QEvent::MouseButtonDblClick && Mouse->button() == Qt::LeftButton) {
      LocationLblDblClick();
      return true;
    }
    // A button pressed on the label and released outside it is no click.
    if (Event->type() == QEvent::MouseButtonRelease && Mouse->button() == Qt::LeftButton &&
        FLocationLbl->rect().contains(Mouse->position().toPoint())) {
      LocationLblClick();
      return true;
    }
  }
  if (Watched == FContentsTree || Watched == FDetailsList->ReportView() || Watched == FDetailsList->ListFlowView()) {
    if (Event->type() == QEvent::KeyRelease) {
      auto* Key = static_cast<QKeyEvent*>(Event);
      // Keys other than Escape become 0 and skip the block below, so their release reaches the
      // view as usual.
      uint16_t Code = Key->key() == Qt::Key_Escape ? 27 : 0;
      if (Code) {
        SuppressEscapeKeyUp(Code);
        // SuppressEscapeKeyUp reports a handled key by setting it to 0; only then is the release
        // swallowed.
        if (Code == 0) return true;
      }
    } else if (Event->type() == QEvent::ShortcutOverride) {
      // Escape is the views' own key: no window-level shortcut takes it first.
      if (static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) Event->accept();
    }
  }
  return TBaseFrame::eventFilter(Watched, Event);
}

// --- positions and containers ---------------------------------------------------------------

void TKvExplorerForm::GetContainerAndItemPath(int LineNr, int Column, TCodeItem*& Item, TCodeItem*& Container) const {
  TModuleItem* Module = GetModule();
  // Item is both input and output: an item passed in is kept, and the position is looked up only
  // when it is null.
  if (!Item) Item = Module->LineColumnToItem(LineNr, Column);
  // A position outside every item stands for the module, so Item is not null from here on as long
  // as there is a module.
  if (!Item) Item = Module;
  Item = DeclarationOf(Item);
  // The search starts at the item itself, so a container is its own container. Each step goes
  // through the declaration, since a method body's parent is not the class that declares it.
  Container = Item;
  while (Container && !IsContainerKind(Container->Kind())) Container = DeclarationOf(Container)->Parent();
}

int TKvExplorerForm::FindDocStartPos(TCodeItem* Item) const {
  KYX_ASSERT(Item, "FindDocStartPos without an item");
  // With ScrollToDoc the item's start line is used instead of the line of the item itself. A
  // negative line becomes 0.
  const int Line = JarnexOptions()->ScrollToDoc() ? Item->StartLine() : Item->LineNr();
  return std::max(0, Line);
}

bool TKvExplorerForm::SelectDefaultContainer() {
  Trace(QStringLiteral("SelectDefaultContainer #1"));
  // Without a link, during a module change or with an empty tree there is nothing to select, and
  // the caller gets false. Past this point the result is true even if no candidate could be
  // selected.
  if (!FModuleLink || FModuleLink->ChangingModule() || FContentsTree->topLevelItemCount() == 0) return false;
  TModuleItem* Module = GetModule();
  bool Selected = false;
  Trace(QStringLiteral("SelectDefaultContainer #2"));
  // For a module with a designer resource, the class of that resource comes before any other type.
  if (TDesignerInterface* Designer = GetDsgnInterface(); Designer && Designer->IsResourceModule())
    Selected = SelectContainerOnName(Designer->ResourceClassName(), TCodeItems{ckClass});
  Trace(QStringLiteral("SelectDefaultContainer #3"));
  if (!Selected) {
    // The module's types of the first kind that has any, in module order.
    std::vector<TCodeItem*> Types;
    // Walks depth first and calls itself, which is why it is a named std::function. It enters
    // containers and module sections whether or not they were accepted, so nested types are found
    // too.
    const std::function<void(TCodeItem*, const std::function<bool(TCodeItemKind)>&)> Collect =
        [&](TCodeItem* Parent, const std::function<bool(TCodeItemKind)>& Accept) {
          for (int I = 0; I < Parent->ChildCount(); ++I) {
            TCodeItem* Child = Parent->Children(I);
            if (Accept(Child->Kind())) Types.push_back(Child);
            if (IsContainerKind(Child->Kind()) || Child->Kind() == ckModuleSection) Collect(Child, Accept);
          }
        };
    const std::function<bool(TCodeItemKind)> Rounds[] = {
        [](TCodeItemKind K) { return K == ckClass; }, [](TCodeItemKind K) { return K == ckInterface; },
        [](TCodeItemKind K) { return K == ckRecord; }, [](TCodeItemKind K) { return IsClassKindKind(K); }};
    for (const auto& Accept : Rounds) {
      Collect(Module, Accept);
      if (!Types.empty()) break;
    }
    Trace(QStringLiteral("SelectDefaultContainer #4"));
    // A module without types offers itself first and then the containers inside it.
    if (Types.empty()) {
      Types.push_back(Module);
      Collect(Module, [](TCodeItemKind K) { return IsContainerKind(K); });
    }
    // Finding an item in the module doesn't mean it can be selected, so the candidates are tried
    // until one succeeds.
    for (TCodeItem* Candidate : Types)
      if (SelectContainer(Candidate)) break;
  }
  Trace(QStringLiteral("SelectDefaultContainer #5"));
  return true;
}

// Searches the nodes of the tree, not the module, so it finds only what the tree holds. Returns
// false with the selection unchanged if no node fits.
bool TKvExplorerForm::SelectContainerOnName(const QString& RefTypeName, TCodeItems Kinds) {
  // The language decides whether case counts in a name. With neither a frame language nor a
  // default one, case is ignored.
  TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
  TTreeNode* Found = nullptr;
  const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
    // Ends the remaining calls once a node is found, so the first match in depth-first order wins.
    if (Found) return;
    auto* Item = static_cast<TCodeItem*>(Node->Data());
    // A node without an item can't match, but its children are still searched.
    if (Item && Kinds.Contains(Item->Kind()) &&
        (L ? L->SameText(Item->RefTypeName(), RefTypeName)
           : Item->RefTypeName().compare(RefTypeName, Qt::CaseInsensitive) == 0)) {
      Found = Node;
      return;
    }
    for (int I = 0; I < Node->Count(); ++I) Walk(Node->Item(I));
  };
  for (int I = 0; I < FContentsTree->topLevelItemCount() && !Found; ++I)
    Walk(static_cast<TTreeNode*>(FContentsTree->topLevelItem(I)));
  if (!Found) return false;
  FContentsTree->SetSelected(Found);
  MakeNodeVisible(Found);
  return true;
}

// --- following the editor -------------------------------------------------------------------

bool TKvExplorerForm::LocateEditorMember(TCodeItem* Item) {
  // A nested item (a local routine, a parameter) selects the member that holds it.
  int Index = -1;
  TCodeItem* Search = Item;
  // Climbs from the item until one has a row. Each parent is exchanged for its declaration before
  // the next lookup.
  while (Search && !FDetails->FindItem(Search, Index)) {
    TCodeItem* Parent = Search->Parent();
    // A container has no row among its own members, so the climb ends below it. The old selection
    // is still in place at this point.
    if (!Parent || IsContainerKind(Parent->Kind())) return false;
    Search = DeclarationOf(Parent);
  }
  // The index comes from FDetails but is used on the list, so it is checked against the list's own
  // count.
  if (!Search || Index < 0 || Index >= FDetailsList->Items().Count()) return false;
  FDetailsList->ClearSelection();
  FDetailsList->SetItemFocused(nullptr);
  TListItem* Row = FDetailsList->Items().Item(Index);
  Row->SetFocused(true);
  Row->SetSelected(true);
  Row->MakeVisible(false);
  return true;
}

// Selects the container and the member at the cursor. SyncOnly marks the automatic following: it
// leaves the filters as they are and, without ForceFocus, the focus too. CurrentItem spares the
// lookup when the caller already knows the item.
void TKvExplorerForm::LocateEditorPos(bool SyncOnly, TCodeItem* CurrentItem, bool ForceFocus) {
  if (FDestroying) return;
  // Following the cursor must not replace a metrics view the user has chosen; an explicit command
  // may.
  if (SyncOnly && GetSelectedMessages() && !FMetricsNode.isEmpty()) return;
  TEditorInterface* Editor = GetEditorInterface();
  int Line = 0;
  int Column = 0;
  if (!Editor || !Editor->GetCursorPos(Line, Column)) return;
  // An explicit command moves the focus into the frame only if it is not there already, unless the
  // caller forces it.
  const bool AdjustFocus = ForceFocus || (!SyncOnly && !IsActiveControlChild());
  TCodeItem* Item = CurrentItem;
  TCodeItem* Container = nullptr;
  GetContainerAndItemPath(Line, Column, Item, Container);
  if (!Container || !SelectContainer(Container)) return;
  QWidget* Focus = nullptr;
  if (Item == Container) {
    Focus = FContentsTree;
  } else {
    // An explicit command has to show its target, so hidden items widen the filters: for a private
    // field under a filter without private, that visibility is added and the rest stays. Automatic
    // following would otherwise change the user's filters while the cursor moves.
    if (!SyncOnly) {
      const bool VisibilityHidden = !EffectiveVisFilter().Contains(Item->Visibility());
      const bool KindHidden = IsClassMemberKind(Item->Kind()) && !GetClassMemFilter().Contains(Item->Kind());
      if (VisibilityHidden || KindHidden) {
        // The lock spans both filter changes, so they belong to one update.
        LockFilter();
        try {
          if (VisibilityHidden && FVisibilityController)
            FVisibilityController->SetVisibilities(FVisibilityController->Visibilities() + Item->Visibility());
          if (KindHidden) SetClassMemFilter(GetClassMemFilter() + Item->Kind());
        } catch (...) {
          // The lock is released on failure as well; a lock left behind would keep the filter
          // blocked after the exception.
          UnLockFilter();
          throw;
        }
        UnLockFilter();
      }
    }
    // The result is not needed: the list is the right view for the focus even when no row stands
    // for the item.
    LocateEditorMember(Item);
    Focus = FDetailsList;
  }
  // Only a view that is enabled and visible is given the focus.
  if (AdjustFocus && Focus && Focus->isEnabled() && Focus->isVisible()) Focus->setFocus();
}

void TKvExplorerForm::LocateEditorPosForceFocus() { LocateEditorPos(false, nullptr, true); }

void TKvExplorerForm::LocateEditorPosActionExecute() { LocateEditorPos(false, nullptr, false); }

bool TKvExplorerForm::IsActiveControlChild() const {
  const QWidget* Active = QApplication::focusWidget();
  // isAncestorOf does not count the widget itself, hence the separate test for the frame.
  return Active && (Active == this || isAncestorOf(Active));
}

bool TKvExplorerForm::CheckAutoSyncMouseCapture() const {
  // Climbs from the widget that has grabbed the mouse. If the frame is among its parents, a drag
  // is under way here and following must wait; without a grabber the result is true.
  for (const QWidget* W = QWidget::mouseGrabber(); W; W = W->parentWidget())
    if (W == this) return false;
  return true;
}

// The text is what fits and the tool tip is the full name, which eventFilter reads again after a
// resize. The width is at least 1, also before the label has been laid out.
void TKvExplorerForm::SetModuleLblText(const QString& ModuleName) {
  const int Width = std::max(1, FModuleLbl->width() - 2 * FModuleLbl->margin());
  FModuleLbl->setText(ElideModuleName(ModuleName, FModuleLbl->fontMetrics(), Width));
  FModuleLbl->setToolTip(ModuleName);
}

// Updates the location panel from the tracker's report and then, if nothing speaks against it,
// lets the views follow the cursor.
void TKvExplorerForm::CurrentEntityChange(const TCurrentEntityInfo& EntityInfo) {
  Trace(Format(u"Explorer::CurNTTChange (0) - %s", {EntityInfo.ModuleName}));
  if (!EntityInfo.ModuleName.isEmpty()) {
    SetModuleLblText(EntityInfo.ModuleName);
  } else {
    // Without a module both labels are emptied, tool tips included, so that no old name is
    // shortened again at the next resize.
    FModuleLbl->clear();
    FModuleLbl->setToolTip(QString());
    FLocationLbl->clear();
    FLocationLbl->setToolTip(QString());
  }
  switch (EntityInfo.State) {
    case cesNull:
      FLocationLbl->unsetCursor();
      SetLocationLinkLook(false);
      FLocationLbl->setEnabled(false);
      FLocationLbl->setToolTip(QString());
      FLocationLbl->setText(QStringLiteral("no entity at this position"));
      break;
    // The entity is not known yet: the label is disabled but keeps its last text, where cesNull
    // replaces it.
    case cesUndetermined:
      FLocationLbl->unsetCursor();
      SetLocationLinkLook(false);
      FLocationLbl->setEnabled(false);
      break;
    case cesEntity:
      FLocationLbl->setEnabled(true);
      FLocationLbl->setCursor(Qt::PointingHandCursor);
      SetLocationLinkLook(true);
      FLocationLbl->setToolTip(EntityInfo.ItemPath + QChar(13) + FLocationHint);
      FLocationLbl->setText(MakeSimpleLink(EntityInfo.ItemPath));
      // Navigation is logged only if a history manager exists already.
      if (KyxHistoryManagerExists())
        NavigationLogger().LogLine(QFileInfo(EntityInfo.ModuleName).fileName() + QStringLiteral(" :: ") +
                                   EntityInfo.Signature);
      break;
  }
  TModuleEditor* Editor = FModuleLink ? FModuleLink->GetModuleEditor() : nullptr;
  TEditSynchronizer* Sync = Editor ? Editor->Synchronizer() : nullptr;
  const bool MetricsSelected = GetSelectedMessages() && !FMetricsNode.isEmpty();
  // The views follow only while the user is busy elsewhere: not with the focus in the frame or in
  // entity insight, not under a modal window, not during an edit, and not while the frame holds
  // the mouse.
  if (JarnexOptions()->AutoSyncExplorer() && !MetricsSelected && !IsActiveControlChild() && !IsEntityInsightChild() &&
      !QApplication::activeModalWidget() && !(Sync && Sync->Editing()) && CheckAutoSyncMouseCapture())
    LocateEditorPos(true, EntityInfo.Item, false);
  Trace(QStringLiteral("Explorer::CurNTTChange (X)"));
}

void TKvExplorerForm::SetLocationLinkLook(bool Link) {
  // The entity reads as a link: underlined while it can be clicked.
  QFont F = FLocationPnl->font();
  F.setUnderline(Link);
  FLocationLbl->setFont(F);
}

void TKvExplorerForm::UpdateLocationPnl() {
  const TContentsDisplayOptions Options = JarnexOptions()->ContentsDisplayOptions();
  // Based on the parent's font, so that repeated calls don't build on the result of the last one.
  QFont F = parentWidget() ? parentWidget()->font() : font();
  F.setBold(!Options.Contains(cdDefaultFont));
  FLocationPnl->setFont(F);
  QFont Link = F;
  // Setting a new font would drop the underline. The enabled state brings it back, as
  // CurrentEntityChange sets both together.
  Link.setUnderline(FLocationLbl->isEnabled());
  FLocationLbl->setFont(Link);
  FModuleLbl->setVisible(Options.Contains(cdShowModuleName));
  FLocationLbl->setVisible(Options.Contains(cdShowLocation));
  const bool Visible = Options.Contains(cdShowModuleName) || Options.Contains(cdShowLocation);
  FLocationPnl->setVisible(Visible);
  if (Visible) {
    // The panel is moved only if it is not already first, and an index of -1, not in the layout,
    // also leads to the insertion.
    if (auto* Main = qobject_cast<QBoxLayout*>(layout()); Main && Main->indexOf(FLocationPnl) != 0) {
      Main->removeWidget(FLocationPnl);
      Main->insertWidget(0, FLocationPnl);
    }
  }
}

void TKvExplorerForm::LocationLblClick() { LocateEditorPos(false, nullptr, false); }

void TKvExplorerForm::LocationLblDblClick() {
  if (TModuleEditor* Editor = GetModuleEditor()) Editor->EditItemAtCurLine();
}

// The field is set even without an observer, so that CreateEntityObserver can pick the value up
// later.
void TKvExplorerForm::SetAllowLocationSync(bool Value) {
  FAllowLocationSync = Value;
  if (FEntityObserver) FEntityObserver->SetEnabled(Value);
}

// The observer's own state wins once there is one; the field answers only until then.
bool TKvExplorerForm::AllowLocationSync() const { return FEntityObserver ? FEntityObserver->Enabled() : FAllowLocationSync; }

void TKvExplorerForm::SelectModuleActionExecute() { SelectContainer(GetModule()); }

// --- edit results ---------------------------------------------------------------------------

void TKvExplorerForm::ApplyEditResultLines(TEditResult& Result) {
  TEditorInterface* Editor = GetEditorInterface();
  if (!Editor) return;
  int TopLine = Result.EditorTopLine();
  // If the top line is the declaration line of an item with a prolog, the view starts at the
  // prolog instead, so that it isn't cut off just above the window.
  if (TCodeItem* AtTop = GetModule()->LineNrToItem(TopLine); AtTop && AtTop->HasProlog() && AtTop->LineNr() == TopLine)
    TopLine = AtTop->StartLine();
  // A column of -1 means "after the indent". The scroll needs a real column, so it uses 0 first
  // and the cursor is corrected below.
  const int Column = std::max(0, Result.EditorColumn());
  Editor->SetScrollPos(TopLine, Result.EditorFocusLine(), Column);
  if (Result.EditorColumn() != -1) return;
  // The line break must go before blanks are counted, because its characters are below 32 as well:
  // three blanks with CR and LF would give 5 instead of 3.
  QString Line = Editor->GetCodeLines(Result.EditorFocusLine(), Result.EditorFocusLine());
  while (Line.endsWith(u'\n') || Line.endsWith(u'\r')) Line.chop(1);
  // "    Foo;" puts the cursor at column 4. An empty line gives -1 and leaves it at column 0,
  // where the scroll has put it.
  if (const int After = ColumnAfterIndent(Line); After >= 0) Editor->SetCursorPos(Result.EditorFocusLine(), After);
}

// Carries out what the last edit left in its result: container, member rows and editor line, in
// that order, each only if the mask names it. The result is cleared at the end so that it is not
// applied again.
void TKvExplorerForm::LocateEditResult() {
  if (FDestroying || !FModuleLink) return;
  TModuleEditor* ModuleEditor = FModuleLink->GetModuleEditor();
  TEditResult* Result = ModuleEditor ? ModuleEditor->EditResult() : nullptr;
  if (!Result) return;
  // The result names lines of the new text: the views must show the tree parsed from it.
  RefreshWhenStale();
  if (auto* Bookmark = dynamic_cast<TKyxHistoryItem*>(Result->Bookmark())) {
    Bookmark->Navigate();
    Result->Clear();
  }
  {
    TCenteredScrollGuard Centered;
    // The switch is only ever turned on here. Without the request the current setting stays in
    // force.
    if (Result->ForceNavigateCentered()) ScrollEditorViewsToCenter = true;
    const TResultMask Mask = Result->Mask();
    if (Mask.Contains(rsContents)) {
      // rsSelectModule counts only together with rsContents and then takes the place of the
      // contents item.
      if (Mask.Contains(rsSelectModule))
        SelectContainer(GetModule());
      else
        SelectContainer(Result->ContentsItem());
    }
    // Comes after the container has been selected, because the rows looked up here are those of
    // the members now shown.
    if (Mask.Contains(rsMembers)) {
      TDetailsLockGuard Lock(this);
      FDetailsList->ClearSelection();
      FDetailsList->SetItemFocused(nullptr);
      // Rows of an owner-data list are handed out afresh: keep the index, not the row.
      int FocusIndex = -1;
      // Only a higher rank replaces the focus row, so among rows of equal rank the first one keeps
      // it.
      int FocusRank = -1;
      const int Count = Result->MemberCount();
      for (int I = 0; I < Count; ++I) {
        TCodeItem* Member = DeclarationOf(Result->Members(I));
        if (!Member) continue;
        int Index = -1;
        // A member without a row of its own is represented by its parent's row; if that is missing
        // too, the member is skipped.
        if (!FDetails->FindItem(Member, Index) && !(Member->Parent() && FDetails->FindItem(Member->Parent(), Index)))
          continue;
        if (Index < 0 || Index >= FDetailsList->Items().Count()) continue;
        FDetailsList->Items().Item(Index)->SetSelected(true);
        const int Rank = EditResultFocusRank(Member->Kind());
        if (Rank > FocusRank) {
          FocusRank = Rank;
          FocusIndex = Index;
        }
      }
      // The focus is set once, after the loop, when the highest rank is known; the other rows stay
      // selected.
      if (FocusIndex >= 0) FDetailsList->Items().Item(FocusIndex)->SetFocused(true);
    }
    if (Mask.Contains(rsEditorLine)) ApplyEditResultLines(*Result);
  }
  Result->Clear();
  // The search field gives up the focus so that the keyboard works on the rows just selected.
  if (FMemberSearchEdit && FMemberSearchEdit->hasFocus()) FDetailsList->setFocus();
}

// --- keyboard and scrolling -----------------------------------------------------------------

void TKvExplorerForm::SuppressEscapeKeyPress(QChar& Key) {
  if (Key.unicode() == 27) Key = QChar();
}

void TKvExplorerForm::SuppressEscapeKeyUp(uint16_t& Key) {
  // A key set to 0 counts as handled; eventFilter relies on this to swallow the release.
  if (Key == 27) Key = 0;
}

void TKvExplorerForm::ContentsTreeKeyDown(uint16_t& Key, TShiftState Shift) {
  AutoClearMemberSearchBar(FContentsTree);
  if (Key == 27) {
    EscapeKeyDown(Key);
    return;
  }
  // A plain Backspace on a class at the top level of the tree goes to its ancestor. During
  // in-place editing the key is left alone, as it deletes text there.
  if (Key == 8 && Shift.IsEmpty()) {
    TTreeNode* Node = FContentsTree->Selected();
    if (Node && !Node->Parent() && !FInplaceEditing && GetClassAtNode(Node)) {
      Key = 0;
      GotoAncestorFromTree();
    }
  }
}

void TKvExplorerForm::DetailsListKeyDown(uint16_t& Key, TShiftState Shift) {
  // Keys with a modifier leave the search bar as it is, so selecting with Shift or Ctrl doesn't
  // clear it.
  if (Shift.IsEmpty()) AutoClearMemberSearchBar(FDetailsList);
  if (Key == 27) EscapeKeyDown(Key);
}

// Handles Escape for both views. The option decides only whether the editor gets the focus; the
// key ends as 0 either way.
void TKvExplorerForm::EscapeKeyDown(uint16_t& Key) {
  if (JarnexOptions()->EscapeFocussesEditor()) {
    if (TEditorInterface* Editor = GetEditorInterface()) Editor->FocusEditor();
    Key = 0;
  }
  // The view's own key press comes with the key-down here: it never sees Escape either.
  QChar Press(Key == 27 ? 27 : 0);
  // With the option off, Key is still 27, so Press starts as 27, is blanked and sets Key to 0.
  // With the option on, Press is null from the start.
  SuppressEscapeKeyPress(Press);
  if (Press.isNull()) Key = 0;
}

// Scrolling with the mouse gives the view the focus, as a click into it would. Nothing happens
// while the contents are locked.
void TKvExplorerForm::ControlScrollHandler(QWidget* Sender, int ScrollCode) {
  if (ContentsLocked() || !Sender) return;
  // The flag is raised only around setFocus and put back to its former value, not to false, so
  // that an outer block stays in force.
  const bool Saved = FBlockSyncOnActivate;
  FBlockSyncOnActivate = true;
  Sender->setFocus();
  FBlockSyncOnActivate = Saved;
  // The end of a drag is handled through the event queue, after the scroll bar's own signal has
  // returned.
  if (ScrollCode == 8)
    QMetaObject::invokeMethod(this, [this] { WMControlScrollHandler(); }, Qt::QueuedConnection);
}

void TKvExplorerForm::WMControlScrollHandler() { ++FControlScrollMessages; }

}  // namespace kyx
