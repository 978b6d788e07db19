/*
 * Keeps a virtual list of event wirings in step with the designer and the editor. The observer's
 * notifications and the Refresh action end in LoadEvents, which rebuilds FEventList, publishes its
 * count to the list view, sorts it and marks the rows of the handler at the cursor. The view
 * stores no row text: ListData answers from FEventList, so count and list have to agree whenever
 * the view may ask. In the other direction a newly focused row travels through FocusedRowChanged
 * to SelectHandler, which scrolls the editor. FLoading stops the frame's own selection changes
 * from moving the editor, and FDestroying shuts both directions down during teardown.
 */
#include "IDEExplorer/Kyx.EventInfo.Frame.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/ComCtrlsEx.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/IniFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"
#include "World/Kyx.InifileHelper.h"
#include "World/TextStrm.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kyx {

namespace {

const QString SNoDesigner = QStringLiteral("No designer module or no designer information available");

// Looked up anew on every call rather than kept, because the tracked unit can change between two
// user actions. Without a tracker the result is null, so callers test it.
TKyxModuleLink* CurrentModuleLink() {
  TTopModuleTracker* Tracker = TopModuleTracker();
  return Tracker ? Tracker->ModuleLink() : nullptr;
}

// The language comparison of the current unit; the plain case-insensitive one without a unit.
bool SameLanguageText(const QString& A, const QString& B) {
  const TKyxModuleLink* Link = CurrentModuleLink();
  const TSourceLanguage* Language = Link ? Link->GetLanguage() : nullptr;
  return Language ? Language->SameText(A, B) : SameText(A, B);
}

// The three keys of a row by sort column, in priority order.
int CompareInfos(const TEventHandlerInfo& A, const TEventHandlerInfo& B, int SortColumn) {
  // Pointers to members let one loop serve the three key orders. For column 1 the keys are event,
  // component, handler: two OnClick rows are ordered by component, and by handler if that ties
  // too.
  const QString TEventHandlerInfo::*Keys[3][3] = {
      {&TEventHandlerInfo::Comp, &TEventHandlerInfo::Event, &TEventHandlerInfo::Handler},
      {&TEventHandlerInfo::Event, &TEventHandlerInfo::Comp, &TEventHandlerInfo::Handler},
      {&TEventHandlerInfo::Handler, &TEventHandlerInfo::Comp, &TEventHandlerInfo::Event},
  };
  // The clamp keeps the table index in range: a column of 7 sorts like 2, and -1 like 0.
  for (const auto Key : Keys[std::clamp(SortColumn, 0, 2)])
    if (const int Result = CompareText(A.*Key, B.*Key); Result != 0) return Result;
  // Reached when the three keys tie without regard to case; the stable sort then leaves such rows
  // in their previous order.
  return 0;
}

// The component's own name: the last part of an owner path ("Form1.Panel1.Button1").
QString ComponentName(const QString& Comp) { return Comp.mid(Comp.lastIndexOf(QLatin1Char('.')) + 1); }

}  // namespace

// Builds widgets, actions and callbacks but loads no rows itself; InitSettings does the first
// load. The observer's callbacks are attached last, when everything LoadEvents touches exists.
TEventInfoFrame::TEventInfoFrame(QWidget* AParent)
    : TBaseFrame(AParent),
      FStatusLbl(new QLabel(this)),
      FListView(new TListViewEx(this)),
      FActions(new TActionList(this)),
      FEventList(std::make_unique<TEventInfoList>()),
      FModuleObserver(std::make_unique<TTopModuleObserver>()) {
  setObjectName(QStringLiteral("EventInfoFrame"));
  FStatusLbl->setObjectName(QStringLiteral("StatusLbl"));
  FStatusLbl->setContentsMargins(4, 2, 4, 2);
  FListView->setObjectName(QStringLiteral("ListView"));
  FListView->SetViewStyle(vsReport);
  // In owner-data mode the view is told just a row count and asks for each row's content through
  // OnData.
  FListView->SetOwnerData(true);
  FListView->SetReadOnly(true);
  FListView->SetMultiSelect(true);
  FListView->SetRowSelect(true);
  FListView->SetHideSelection(false);
  FListView->SetEmptyListText(QStringLiteral("no event handlers available"));
  FListView->SetAutoUpdateColumns(true);
  // The column order is a contract: its indexes 0 to 2 are the sort columns of CompareInfos and
  // SortOnColumn, and ListData fills the cells in the same order.
  const struct {
    const char* Caption;
    int Width;
  } Columns[] = {{"Component", 150}, {"Event", 150}, {"Event Handler", 151}};
  for (const auto& Column : Columns) {
    TListColumn* Added = FListView->Columns().Add();
    Added->SetCaption(QString::fromLatin1(Column.Caption));
    Added->SetWidth(Column.Width);
  }
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(FStatusLbl);
  Layout->addWidget(FListView, 1);

  // NewAction appends to FPopupActions, so the order of these calls is the order of the pop-up
  // menu.
  FReportAction = NewAction("actReport", QStringLiteral("Report..."));
  FReportAction->SetHint(QStringLiteral("Report"));
  FReportAction->SetImageIndex(KReportImage);
  FReportAction->OnExecute = [this](TObject*) { ReportExecute(); };
  FLocateHandlerAction = NewAction("actLocateHandler", QStringLiteral("Locate Handler"));
  FLocateHandlerAction->OnExecute = [this](TObject*) { LocateHandlerExecute(); };
  FSelectComponentAction = NewAction("actSelectComponent", QStringLiteral("Select Component"));
  FSelectComponentAction->SetShortCut(ShortCut(VK_RETURN, TShiftState{ssCtrl}));
  FSelectComponentAction->OnExecute = [this](TObject*) { SelectComponent(); };
  FRefreshAction = NewAction("actRefresh", QStringLiteral("Refresh"));
  FRefreshAction->SetHint(QStringLiteral("Refresh"));
  FRefreshAction->SetShortCut(ShortCut(VK_F5, TShiftState{}));
  FRefreshAction->SetImageIndex(KRefreshImage);
  FRefreshAction->OnExecute = [this](TObject*) { LoadEvents(); };
  FSortOnComponentAction = NewAction("actSortOnComponent", QStringLiteral("Sort on Component"));
  FSortOnComponentAction->OnExecute = [this](TObject*) { SortOnColumn(0); };
  FSortOnEventAction = NewAction("actSortOnEvent", QStringLiteral("Sort on Event"));
  FSortOnEventAction->OnExecute = [this](TObject*) { SortOnColumn(1); };
  FSortOnEventHandlerAction = NewAction("actSortOnEventHandler", QStringLiteral("Sort on Event Handler"));
  FSortOnEventHandlerAction->OnExecute = [this](TObject*) { SortOnColumn(2); };
  for (TAction* Sort : {FSortOnComponentAction, FSortOnEventAction, FSortOnEventHandlerAction})
    Sort->SetCategory(QStringLiteral("Sort"));
  FSep1Action = NewAction("actSep1", QStringLiteral("-"));
  FSep1Action->setSeparator(true);
  FListView->setContextMenuPolicy(Qt::ActionsContextMenu);
  // With ActionsContextMenu Qt builds the menu from the widget's own actions, so each action has
  // to be added to the list view as well.
  for (TAction* Action : FPopupActions) FListView->addAction(Action);

  FTextOutDialog.Title = QStringLiteral("Event Handler Analysis");
  FTextOutDialog.FontName = QStringLiteral("Arial");
  FTextOutDialog.EnabledDestinations = TTextDestinations::All();

  FListView->OnData = [this](TObject*, TListItem* Item) { ListData(Item); };
  // A row that becomes the focused one shows its handler: moving through the list follows the
  // handlers in the editor.
  connect(FListView->View()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current) { FocusedRowChanged(Current.isValid() ? Current.row() : -1); });
  FListView->OnColumnClick = [this](TObject*, int Column) { SortOnColumn(Column); };
  FListView->OnDblClicked = [this](TObject*) { SelectComponent(); };
  FListView->OnEnter = [](TObject*) {
    // The rows must match the editor's text.
    if (TKyxModuleLink* Link = CurrentModuleLink()) Link->ForceSynchronization();
  };
  // Either notification rebuilds the whole list. One that arrives during a rebuild is dropped by
  // FLoading.
  FModuleObserver->OnModuleChanged = [this](TObject*) { LoadEvents(); };
  FModuleObserver->OnChange = [this](TObject*) { LoadEvents(); };
}

// The order matters. The list view is a child widget and outlives this body, so it must lose its
// callback and its rows before FEventList goes; otherwise a late request for a row would read
// freed infos. The observer is released first so that no notification starts a reload halfway.
TEventInfoFrame::~TEventInfoFrame() {
  FDestroying = true;
  FModuleObserver.reset();
  FListView->OnData = nullptr;
  FListView->Items().SetCount(0);
  FEventList.reset();
}

TAction* TEventInfoFrame::NewAction(const char* Name, const QString& Caption) {
  auto* Action = new TAction(FActions);
  Action->setObjectName(QString::fromLatin1(Name));
  Action->SetCaption(Caption);
  FPopupActions.push_back(Action);
  return Action;
}

// Runs after the constructor has assigned image indexes, when the action list had no pictures yet.
// The loop assigns the same indexes again so that the two icons are taken from the new list.
void TEventInfoFrame::InitImages() {
  FImages = CloneImageList(16, KyxImages, this);
  FActions->SetImages(FImages);
  FListView->SetSmallImages(FImages);
  for (TAction* Action : {FReportAction, FRefreshAction}) Action->SetImageIndex(Action->ImageIndex());
}

void TEventInfoFrame::InitSettings() {
  UpdateColumnImages();
  LoadEvents();
}

// Joins two sources by name: the designer supplies the class name of its root, and the parsed
// module is searched for a class so named. Null if any link of that chain is absent or the type
// found is not a class item. A non-null result implies that the unit's link, designer and module
// were there, which LoadEvents relies on.
TClassItem* TEventInfoFrame::DesignerClassItem() const {
  TKyxModuleLink* Link = CurrentModuleLink();
  TDesignerInterface* Designer = Link ? Link->Designer() : nullptr;
  TModuleItem* Module = Link ? Link->GetModule() : nullptr;
  if (Designer == nullptr || Module == nullptr) return nullptr;
  const QString ClassName = Designer->ResourceClassName();
  if (ClassName.isEmpty()) return nullptr;
  int Index = -1;
  if (!Module->FindTypeName(ClassName, TCodeItems{ckClass}, Index)) return nullptr;
  return dynamic_cast<TClassItem*>(Module->TypeItems(Index));
}

void TEventInfoFrame::LoadEvents() {
  // A request made during a rebuild is ignored, not queued.
  if (FDestroying || FLoading) return;
  FLoading = true;
  FListView->ClearSelection();
  // The count drops to zero before the infos are cleared, so that the view has no row left to ask
  // for.
  FListView->Items().SetCount(0);
  FEventList->Clear();
  TKyxModuleLink* Link = CurrentModuleLink();
  TClassItem* ClassItem = DesignerClassItem();
  if (ClassItem != nullptr) {
    TDesignerInterface* Designer = Link->Designer();
    TStringList Available;
    Designer->GetAvailableEventHandlers(ClassItem, Available);
    TEventInfoList Assigned;
    // If the designer gives no wiring information the list stays empty; the available handlers are
    // then not listed either.
    if (Designer->GetEventHandlerInfo(ClassItem->Name(), QString(), Assigned)) {
      Assigned.CopyInfosTo(*FEventList);
      QStringList Unwired;
      for (int I = 0; I < Available.Count(); ++I) {
        const QString Name = Available.Strings(I);
        const auto Same = [&](const QString& Other) { return SameLanguageText(Name, Other); };
        // A name is skipped if it was already gathered or if some event uses it. In a
        // case-insensitive language, available names Click, CLICK and Load with Load wired leave
        // just Click.
        bool Used = std::any_of(Unwired.begin(), Unwired.end(), Same);
        for (int J = 0; J < Assigned.Count() && !Used; ++J) Used = Same(Assigned.Infos(J)->Handler);
        if (!Used) Unwired << Name;
      }
      // The empty component is the mark of an unwired method: ListData chooses its picture by it
      // and SelectComponent ignores such a row.
      for (const QString& Name : Unwired) FEventList->AddEventInfo(QString(), QString(), Name);
    }
    const TModuleItem* Module = Link->GetModule();
    FStatusLbl->setText(QStringLiteral("Designer class: %1 in %2").arg(ClassItem->Name(), QFileInfo(Module->FileName()).fileName()));
  } else {
    FStatusLbl->setText(SNoDesigner);
  }
  // Published after the list is filled. Sorting comes next and selecting last, since rows are
  // selected by index and a later sort would put other handlers under the marked indexes.
  FListView->Items().SetCount(FEventList->Count());
  FLoading = false;
  ResortEventInfos();
  SelectCurrentHandler();
}

// Sorts a separate vector of pointers and puts the same infos back. This depends on RemoveAll
// detaching them without deleting them. The row count does not change, so the view needs just a
// refresh.
void TEventInfoFrame::ResortEventInfos() {
  std::vector<TEventHandlerInfo*> Rows;
  for (int I = 0; I < FEventList->Count(); ++I) Rows.push_back(FEventList->Infos(I));
  std::stable_sort(Rows.begin(), Rows.end(), [this](const TEventHandlerInfo* A, const TEventHandlerInfo* B) {
    const int Result = CompareInfos(*A, *B, FSortColumn);
    // Both directions use a strict comparison, as std::stable_sort requires. Negating the
    // ascending result instead would report equal rows as ordered both ways.
    return FDescending ? Result > 0 : Result < 0;
  });
  FEventList->RemoveAll();
  for (TEventHandlerInfo* Row : Rows) FEventList->Add(Row);
  FListView->UpdateItems();
  FitColumns();
  FListView->update();
}

// Widens the first two columns to their longest text, up to a limit. In a list 600 wide the limit
// is max(150, 200) = 200: a component name of 170 wants 170 + 20 + 16 = 206 and gets 200. In a
// list 300 wide the limit stays 150.
void TEventInfoFrame::FitColumns() {
  if (FListView->Columns().Count() < 2) return;
  const QFontMetrics Metrics(FListView->font());
  // Room for the row's picture in the first column and the cell margins of both.
  const int Margin = 16;
  int Widths[2] = {Metrics.horizontalAdvance(FListView->Columns()[0]->Caption()),
                   Metrics.horizontalAdvance(FListView->Columns()[1]->Caption())};
  for (int I = 0; I < FEventList->Count(); ++I) {
    const TEventHandlerInfo* Info = FEventList->Infos(I);
    Widths[0] = std::max(Widths[0], Metrics.horizontalAdvance(Info->Comp) + 20);
    Widths[1] = std::max(Widths[1], Metrics.horizontalAdvance(Info->Event));
  }
  const int Limit = std::max(150, FListView->width() / 3);
  for (int C = 0; C < 2; ++C) {
    TListColumn* Column = FListView->Columns()[C];
    const int Wanted = std::min(Widths[C] + Margin, Limit);
    // Widening only keeps a larger width that the user set or that was restored.
    if (Wanted > Column->Width()) Column->SetWidth(Wanted);
  }
}

// Starting from column 2 ascending, a click on column 2 gives descending, and a click on column 0
// then gives component ascending. Other column numbers are ignored.
void TEventInfoFrame::SortOnColumn(int Column) {
  if (Column < 0 || Column > 2) return;
  if (Column == FSortColumn)
    FDescending = !FDescending;
  else {
    FSortColumn = Column;
    FDescending = false;
  }
  UpdateColumnImages();
  ResortEventInfos();
}

void TEventInfoFrame::UpdateColumnImages() {
  // Header pictures belong to the old common controls; the list's own sort arrow and the
  // highlighted column show the order here.
  FListView->SetSortColumn(FSortColumn, FDescending);
  FListView->SetSelectedColumn(FSortColumn);
}

void TEventInfoFrame::ListData(TListItem* Item) {
  // Guards against a request for a row that the list no longer has.
  if (Item->Index() < 0 || Item->Index() >= FEventList->Count()) return;
  const TEventHandlerInfo* Info = FEventList->Infos(Item->Index());
  Item->SetCaption(Info->Comp);
  Item->SubItems().Assign({Info->Event, Info->Handler});
  Item->SetImageIndex(Info->Comp.isEmpty() ? KUnwiredMethodImage : KComponentEventImage);
}

// The result belongs to FEventList and becomes invalid with the next LoadEvents, so it must not be
// kept.
TEventHandlerInfo* TEventInfoFrame::FocusedInfo() const {
  const TListItem* Focused = FListView->ItemFocused();
  if (Focused == nullptr || Focused->Index() < 0 || Focused->Index() >= FEventList->Count()) return nullptr;
  return FEventList->Infos(Focused->Index());
}

void TEventInfoFrame::FocusedRowChanged(int Row) {
  // Marking the rows of the current handler moves nothing.
  if (FDestroying || FLoading || Row < 0 || Row >= FEventList->Count()) return;
  SelectHandler(FEventList->Infos(Row)->Handler, true);
}

void TEventInfoFrame::SelectHandler(const QString& Handler, bool ShowEditor) {
  if (FDestroying) return;
  TKyxModuleLink* Link = CurrentModuleLink();
  if (Link == nullptr) return;
  // Synchronise before looking the class up: the line numbers used below come from the parsed
  // module and have to match the editor's text.
  Link->ForceSynchronization();
  TClassItem* ClassItem = DesignerClassItem();
  if (ClassItem == nullptr) return;
  int Index = -1;
  if (!ClassItem->FindChild(Handler, TCodeItems{ckMethod}, Index)) return;
  TCodeItem* Item = ClassItem->Children(Index);
  if (auto* Method = dynamic_cast<TProcItem*>(Item); Method && Method->Impl()) Item = Method->Impl();
  int FocusLine = 0;
  if (Item->HasBlockInfo())
    FocusLine = std::min(Item->BlockInfo().StartLine + 1, Item->BlockInfo().EndLine);
  else if (const auto* Proc = dynamic_cast<const TProcItem*>(Item))
    FocusLine = std::min(Proc->EndLine(), Proc->BeginLine() + 1);
  else
    FocusLine = Item->LineNr();
  TEditorInterface* Editor = Link->EditorInterface();
  if (Editor == nullptr) return;
  // The start position is lowered by one for the editor and held at zero: 3 becomes 2, and 0 stays
  // 0.
  Editor->SetScrollPos(Item->StartLine(), FocusLine, std::max(Item->ItemStartPos() - 1, 0));
  if (ShowEditor) Editor->ShowEditor();
}

void TEventInfoFrame::SelectComponent() {
  const TEventHandlerInfo* Info = FocusedInfo();
  TKyxModuleLink* Link = CurrentModuleLink();
  TDesignerInterface* Designer = Link ? Link->Designer() : nullptr;
  if (Info == nullptr || Designer == nullptr || Info->Comp.isEmpty()) return;
  // The designer wants the bare name, so Form1.Panel1.Button1 is passed as Button1. Without a dot
  // lastIndexOf gives -1 and the whole name is passed.
  Designer->SelectComponent(Designer->ResourceClassName(), ComponentName(Info->Comp));
}

void TEventInfoFrame::SelectCurrentHandler() {
  // FLoading brackets the clearing, so that losing the focused row does not scroll the editor.
  // With no row focused, the user's next click on a row counts as a change of focus and shows its
  // handler.
  FLoading = true;
  FListView->ClearSelection();
  FListView->SetItemFocused(nullptr);
  FLoading = false;
  TKyxModuleLink* Link = CurrentModuleLink();
  TModuleItem* Module = Link ? Link->GetModule() : nullptr;
  TEditorInterface* Editor = Link ? Link->EditorInterface() : nullptr;
  int Line = 0;
  int Column = 0;
  if (Module == nullptr || Editor == nullptr || !Editor->GetCursorPos(Line, Column)) return;
  TCodeItem* Item = nullptr;
  TCodeItem* Container = nullptr;
  Module->GetContainerAndItem(Line, Column, Item, Container);
  const QString Name = Item ? Item->Name() : QString();
  if (Name.isEmpty()) return;
  FLoading = true;
  int First = -1;
  // One method may serve several events, so the search does not stop at the first match. Every
  // matching row is selected, and the topmost one is scrolled into view.
  for (int I = 0; I < FEventList->Count(); ++I)
    if (SameLanguageText(FEventList->Infos(I)->Handler, Name)) {
      FListView->Items().Item(I)->SetSelected(true);
      if (First < 0) First = I;
    }
  FLoading = false;
  if (First >= 0) FListView->Items().Item(First)->MakeVisible(false);
}

void TEventInfoFrame::WriteReport(TTextStream& Stream) const {
  for (int I = 0; I < FEventList->Count(); ++I) {
    const TEventHandlerInfo* Info = FEventList->Infos(I);
    // The three-argument form of arg replaces the markers in one pass, so a percent sign inside a
    // name is not taken for a marker. Lines follow the current sort order.
    Stream.WriteLine(QStringLiteral("%1.%2 -> %3").arg(Info->Comp, Info->Event, Info->Handler));
  }
}

void TEventInfoFrame::ReportExecute() {
  if (!FTextOutDialog.Execute(this)) return;
  // The dialog may be confirmed and still yield no stream; nothing is written then.
  const std::unique_ptr<TTextStream> Stream = FTextOutDialog.CreateTextStream();
  if (!Stream) return;
  WriteReport(*Stream);
  Stream->Close();
}

void TEventInfoFrame::LocateHandlerExecute() {
  if (const TEventHandlerInfo* Info = FocusedInfo()) SelectHandler(Info->Handler, true);
}

void TEventInfoFrame::LoadWindowState(TCustomIniFile& Desktop, const QString& Section) {
  // The current values serve as defaults for absent entries, and a stored column outside the range
  // is clamped: 9 becomes 2.
  FSortColumn = std::clamp(Desktop.ReadInteger(Section, QStringLiteral("SortColumn"), FSortColumn), 0, 2);
  FDescending = Desktop.ReadBool(Section, QStringLiteral("Descending"), FDescending);
  const int ListWidth = FListView->View()->viewport()->width();
  for (int I = 0; I < FListView->Columns().Count(); ++I) {
    TListColumn* Column = FListView->Columns()[I];
    const int Width = ReadPercent(Desktop, Section, QStringLiteral("Column_%1").arg(I), ListWidth, Column->Width());
    if (Width > 0) Column->SetWidth(Width);
  }
  UpdateColumnImages();
  // Sorts the rows already loaded, without asking the designer again. Its column fitting runs
  // after the stored widths are applied, so a width too small for the names may grow again.
  ResortEventInfos();
}

// The keys must stay those LoadWindowState reads. Widths are stored relative to the viewport, so
// they adapt when the window comes back at another size.
void TEventInfoFrame::SaveWindowState(TCustomIniFile& Desktop, const QString& Section) {
  Desktop.WriteInteger(Section, QStringLiteral("SortColumn"), FSortColumn);
  Desktop.WriteBool(Section, QStringLiteral("Descending"), FDescending);
  const int ListWidth = FListView->View()->viewport()->width();
  for (int I = 0; I < FListView->Columns().Count(); ++I)
    WritePercent(Desktop, Section, QStringLiteral("Column_%1").arg(I), ListWidth, FListView->Columns()[I]->Width());
}

}  // namespace kyx
