#include "IDEExplorer/Search/MemberSearchFrm.h"

#include "Common/Kyx.ImagesConst.h"
#include "Common/Kyx.StyleSupport.h"
#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Editing/DisplCache.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/CodeItemSort.h"
#include "Engine/CodeItems.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "IDEExplorer/DelphiIDE/EditorToolbarBuilders.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/Explorer/MembersViewBuilders.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QKeyEvent>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace kyx {

namespace {

// The images of the filter actions and of the TODO rows.
constexpr int TodoImageIndex = 96;  // "Edit Note"

// Null without a tracker and also when the tracker has no link, so callers test the result before
// use.
TKyxModuleLink* TopModuleLink() {
  TTopModuleTracker* tracker = TopModuleTracker();
  return tracker ? tracker->ModuleLink() : nullptr;
}

// The set text of kinds: "[ckField,ckMethod]".
QString KindsToText(TCodeItems Kinds) {
  QStringList names;
  Kinds.ForEach([&names](TCodeItemKind Kind) { names << CodeItemKindTypeInfo().NameOf(Kind); });
  return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Reads back what KindsToText writes, and is lenient about it: the brackets are optional, spaces
// around names are dropped, and a name that FindOrdinal does not know is skipped while the others
// still count.
TCodeItems TextToKinds(QStringView Text) {
  TCodeItems kinds;
  QStringView body = Text.trimmed();
  if (body.startsWith(u'[')) body = body.mid(1);
  if (body.endsWith(u']')) body.chop(1);
  for (QStringView name : body.split(u',')) {
    int ordinal = -1;
    if (CodeItemKindTypeInfo().FindOrdinal(name.trimmed(), ordinal)) kinds.Include(static_cast<TCodeItemKind>(ordinal));
  }
  return kinds;
}

// Decides the background colour only, not the grouping. An enum is listed as a child row at
// nesting 1 and still counts as a container here.
bool IsContainerKind(TCodeItemKind Kind) {
  return Kind == ckModule || Kind == ckNameSpace || Kind == ckEnum || ClassKinds.Contains(Kind);
}

}  // namespace

void ForceTopModuleSynchronization() {
  TKyxModuleLink* link = TopModuleLink();
  // This runs on every key, so a link that is already synchronized is left alone instead of being
  // parsed again.
  if (link && !link->IsSynchronized()) link->ForceSynchronization();
}

// --- the edit -------------------------------------------------------------------------------

TMemberSearchEdit::TMemberSearchEdit(QWidget* Parent) : TCustomSearchEdit(Parent) {
  setObjectName(QStringLiteral("MemberSearchEdit"));
  setToolTip(SMemberSearchHint.toString());
  auto* menu = new TSearchEditPopupMenu(this);
  SetControlPopupMenu(this, menu);
}

// The search form is destroyed here, before the base class part of the edit goes.
TMemberSearchEdit::~TMemberSearchEdit() { DestroySearchForm(); }

void TMemberSearchEdit::FocusEditorView() {
  if (TKyxModuleLink* link = TopModuleLink())
    if (TEditorInterface* editor = link->EditorInterface()) editor->FocusEditor();
}

TCustomSearchForm* TMemberSearchEdit::CreateSearchForm() { return TBaseForm::Create<TKyxMemberSearchForm>(this); }

// Synchronizes before the base class reacts to the focus, so that whatever it looks up then comes
// from the current text.
void TMemberSearchEdit::DoEnter() {
  ForceTopModuleSynchronization();
  TCustomSearchEdit::DoEnter();
}

void TMemberSearchEdit::keyPressEvent(QKeyEvent* Event) {
  // Comes before the base class sees the key: a search started by that key then reads the
  // refreshed tree.
  GuardedCall([] { ForceTopModuleSynchronization(); });
  TCustomSearchEdit::keyPressEvent(Event);
}

// --- the window -----------------------------------------------------------------------------

TKyxMemberSearchForm::TKyxMemberSearchForm(QWidget* AOwner)
    : TCustomSearchForm(AOwner),
      FSearchMatches(std::make_unique<TDisplayCache>()),
      FTodoItems(std::make_unique<TMessagesItem>()) {
  setObjectName(QStringLiteral("KyxMemberSearchForm"));
  // The action list and the bar must exist before the first NewFilterAction call, which uses both.
  FActions = new TActionList(this);
  FFilterBar = new TToolBar(this);
  FFilterBar->SetName(QStringLiteral("FilterBar"));
  FFieldFilter = NewFilterAction("FieldFilter", QStringLiteral("Fields"), KYXIMG_MEMBER_FIELD);
  FMethodFilter = NewFilterAction("MethodFilter", QStringLiteral("Methods"), KYXIMG_MEMBER_METHOD);
  FPropertyFilter = NewFilterAction("PropertyFilter", QStringLiteral("Properties"), KYXIMG_MEMBER_PROPERTY);
  FEventFilter = NewFilterAction("EventFilter", QStringLiteral("Events"), KYXIMG_MEMBER_EVENT);
  TToolBarHelper::AddSeparator(FFilterBar, this);
  FProcedureFilter = NewFilterAction("ProcedureFilter", QStringLiteral("Procedures"), KYXIMG_PROCEDURE);
  FDelegateFilter = NewFilterAction("DelegateFilter", QStringLiteral("Delegates"), KYXIMG_DELEGATE);
  FTypeFilter = NewFilterAction("TypeFilter", QStringLiteral("Other Types"), KYXIMG_CUSTOM_TYPE);
  TToolBarHelper::AddSeparator(FFilterBar, this);
  FTodoFilter = NewFilterAction("TodoFilter", QStringLiteral("Todo items"), TodoImageIndex);
  // No button: switched through the filter only.
  FResClauseFilter = new TAction(FActions);
  FResClauseFilter->setObjectName(QStringLiteral("ResClauseFilter"));
  FResClauseFilter->SetCaption(QStringLiteral("Method Resolution Clauses"));
  FResClauseFilter->setCheckable(true);
  FResClauseFilter->SetImageIndex(KYXIMG_MEMBER_RESOLUTION_CLAUSE);
  FResClauseFilter->OnExecute = [this](TObject*) { FilterExecute(); };
  SetTopBar(FFilterBar);
  // Needs every kind filter action to exist, the buttonless one included, since it sets them all.
  // The window is not visible yet, so the UpdateSearchMatches call at its end returns at once.
  SetMemberFilter(DefaultMemberFilter());
  FTodoFilter->SetChecked(true);
  // AddBareRow releases its rows into this cache, so the cache has to delete them.
  FSearchMatches->SetOwnesItems(true);
}

TKyxMemberSearchForm::~TKyxMemberSearchForm() {
  // The observer goes first because its callbacks capture this form and touch the index and the
  // rows.
  StopModuleObserver();
  // The rows and the index go before the tree they point into.
  FSearchMatches->Clear();
  FIndex.reset();
  FRowsModule.reset();
}

// Makes a checkable action together with its button. Executing it ends in FilterExecute, as for
// the buttonless action that the constructor sets up by hand.
TAction* TKyxMemberSearchForm::NewFilterAction(const char* Name, const QString& Caption, int ImageIndex) {
  auto* action = new TAction(FActions);
  action->setObjectName(QString::fromLatin1(Name));
  action->SetCaption(Caption);
  action->SetHint(Caption);
  action->setCheckable(true);
  action->SetImageIndex(ImageIndex);
  action->OnExecute = [this](TObject*) { FilterExecute(); };
  TKyxToolButton* button = TToolBarHelper::AddButton(FFilterBar, this);
  button->SetAction(action);
  return action;
}

void TKyxMemberSearchForm::InitImages() {
  FImages = CloneImageList(16, KyxImages, this);
  FActions->SetImages(FImages);
  FFilterBar->SetImages(FImages);
  ListView()->SetSmallImages(FImages);
  // The index numbers do not change; each is assigned again now that the cloned image list is
  // attached to the action list, the bar and the list view.
  for (TAction* action : {FFieldFilter, FMethodFilter, FPropertyFilter, FEventFilter, FResClauseFilter,
                          FProcedureFilter, FDelegateFilter, FTypeFilter, FTodoFilter})
    action->SetImageIndex(action->ImageIndex());
  ResizeFilterBar();
}

void TKyxMemberSearchForm::RecalcToolbarSizes() { ResizeFilterBar(); }

void TKyxMemberSearchForm::ResizeFilterBar() {
  FFilterBar->Realign();
  SetTopBar(FFilterBar);
}

// The actions and their kinds.
TCodeItems TKyxMemberSearchForm::DefaultMemberFilter() {
  // Setting this set and reading it back gives a larger one: ckDelegate checks the Delegates
  // action, for which MemberFilter returns ckFunctionPointer and ckMethodReference too, and
  // ckUnhandledType likewise brings in ckEnum.
  return TCodeItems{ckDelegate, ckUnhandledType, ckProcedure, ckField, ckMethod, ckProperty, ckEvent, ckResClause};
}

TCodeItems TKyxMemberSearchForm::MemberFilter() const {
  TCodeItems kinds;
  if (FFieldFilter->Checked()) kinds += ckField;
  if (FMethodFilter->Checked()) kinds += ckMethod;
  if (FPropertyFilter->Checked()) kinds += ckProperty;
  if (FEventFilter->Checked()) kinds += ckEvent;
  if (FResClauseFilter->Checked()) kinds += ckResClause;
  if (FDelegateFilter->Checked()) kinds += TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference};
  if (FProcedureFilter->Checked()) kinds += ckProcedure;
  if (FTypeFilter->Checked()) kinds += TCodeItems{ckEnum, ckUnhandledType};
  return kinds;
}

void TKyxMemberSearchForm::SetMemberFilter(TCodeItems Value) {
  // While the lock is above zero FilterExecute does nothing, so checking eight actions in a row
  // cannot rebuild the list eight times.
  ++FFilterLock;
  // Releases the lock on every way out, also when an exception leaves the update below; otherwise
  // the filter buttons would stay without effect.
  struct TUnlock {
    int32_t& Lock;
    ~TUnlock() { --Lock; }
  } unlock{FFilterLock};
  FFieldFilter->SetChecked(Value.Contains(ckField));
  FMethodFilter->SetChecked(Value.Contains(ckMethod));
  FPropertyFilter->SetChecked(Value.Contains(ckProperty));
  FEventFilter->SetChecked(Value.Contains(ckEvent));
  FResClauseFilter->SetChecked(Value.Contains(ckResClause));
  // One kind of the group is enough: a set of just ckMethodReference checks Delegates, and
  // MemberFilter then reports all three kinds.
  FDelegateFilter->SetChecked(!(Value * TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference}).IsEmpty());
  FProcedureFilter->SetChecked(Value.Contains(ckProcedure));
  FTypeFilter->SetChecked(!(Value * TCodeItems{ckEnum, ckUnhandledType}).IsEmpty());
  // The value 1 means this is the outermost call; a nested call sees 2 and leaves the rebuild to
  // the outer one. The lock is still held during the rebuild and drops afterwards.
  if (FFilterLock == 1) UpdateSearchMatches();
}

void TKyxMemberSearchForm::FilterExecute() {
  if (FFilterLock == 0) UpdateSearchMatches();
}

QString TKyxMemberSearchForm::CustomFormStateText() const {
  return QStringLiteral("members=%1\r\ntodo-items=%2\r\n")
      .arg(KindsToText(MemberFilter()), FTodoFilter->Checked() ? QStringLiteral("True") : QStringLiteral("False"));
}

// Settings are applied line by line in the order of the text. A setting that is absent keeps its
// present value, and unknown names are ignored.
void TKyxMemberSearchForm::SetCustomFormStateText(const QString& Value) {
  for (QStringView line : QStringView(Value).split(u'\n')) {
    // Also removes the carriage return that splitting at the line feed leaves behind.
    line = line.trimmed();
    const qsizetype eq = line.indexOf(u'=');
    // Skips lines without an equals sign (-1) and lines with nothing before it (0).
    if (eq <= 0) continue;
    const QStringView name = line.left(eq).trimmed();
    const QStringView value = line.mid(eq + 1).trimmed();
    if (name.compare(u"members", Qt::CaseInsensitive) == 0) SetMemberFilter(TextToKinds(value));
    else if (name.compare(u"todo-items", Qt::CaseInsensitive) == 0)
      FTodoFilter->SetChecked(value.compare(u"True", Qt::CaseInsensitive) == 0);
  }
}

void TKyxMemberSearchForm::RestorePlacement() {
  TCustomSearchForm::RestorePlacement();
  FormStateStore().GetCustomFormState(this);
}

void TKyxMemberSearchForm::SavePlacement() {
  TCustomSearchForm::SavePlacement();
  FormStateStore().SaveCustomFormState(this);
}

// --- the tracker's observer -----------------------------------------------------------------

bool TKyxMemberSearchForm::ObservingModule() const { return FModuleObserver && FModuleObserver->Enabled(); }

void TKyxMemberSearchForm::StartModuleObserver() {
  // One observer at most. Without a tracker none is made, and the next show event tries again.
  if (FModuleObserver || !TopModuleTracker()) return;
  FModuleObserver = std::make_unique<TTopModuleObserver>();
  // A report may stand for a tree changed in place: the index is made anew.
  auto rebuild = [this](TObject*) {
    // BuildRows compares trees by pointer only, so after a change in place it would take the old
    // index for a current one. The rows on display stay valid meanwhile because FRowsModule still
    // holds their tree.
    FIndex.reset();
    if (isVisible()) UpdateSearchMatches();
  };
  FModuleObserver->OnChange = rebuild;
  FModuleObserver->OnModuleChanged = rebuild;
  FModuleObserver->OnBeginEdit = [this](TObject*) { EndSearch(true); };
}

// Destroys the observer instead of disabling it, so the next show event makes a new one.
void TKyxMemberSearchForm::StopModuleObserver() { FModuleObserver.reset(); }

void TKyxMemberSearchForm::showEvent(QShowEvent* Event) {
  GuardedCall([this] { StartModuleObserver(); });
  TCustomSearchForm::showEvent(Event);
}

void TKyxMemberSearchForm::hideEvent(QHideEvent* Event) {
  StopModuleObserver();
  TCustomSearchForm::hideEvent(Event);
}

bool TKyxMemberSearchForm::event(QEvent* Event) {
  // Catches edits made while another window was active; the event itself still goes on to the base
  // class.
  if (Event->type() == QEvent::WindowActivate) GuardedCall([] { ForceTopModuleSynchronization(); });
  return TCustomSearchForm::event(Event);
}

// --- the rows -------------------------------------------------------------------------------

void TKyxMemberSearchForm::ClearMatches() {
  TCustomSearchForm::ClearMatches();
  // Rows are dropped before the index and the module pointer, the two holders of the tree. With
  // the index gone, the next BuildRows makes a new one even for the same tree.
  FSearchMatches->Clear();
  FTodoItems->ClearMessages();
  FIndex.reset();
  FRowsModule.reset();
}

void TKyxMemberSearchForm::UpdateSearchMatches() {
  // A hidden window keeps its rows and its list count as they are, since the hand-over below is
  // not set up yet.
  if (!isVisible()) return;
  // The list follows the rows, also after a failure.
  struct THandOver {
    TKyxMemberSearchForm* Form;
    ~THandOver() {
      Form->ListView()->Items().SetCount(Form->FSearchMatches->Count() + Form->FTodoItems->MsgCount());
      Form->ListView()->UpdateItems();
    }
  } handOver{this};
  // Must precede BuildRows, which replaces FRowsModule and may thereby release the tree the old
  // rows point into. It also leaves the list empty when BuildRows finds no module.
  FSearchMatches->Clear();
  FTodoItems->ClearMessages();
  BuildRows();
}

namespace {

// A row that knows only its item and nesting; the rest is filled when the list shows it.
void AddBareRow(TDisplayCache& Rows, TCodeItem* Item, int Nesting) {
  // The row belongs to the cache from Add onwards.
  auto row = std::make_unique<TCacheItem>();
  row->Item = Item;
  row->NestingLevel = Nesting;
  Rows.Add(row.release());
}

}  // namespace

void FillMemberSearchRow(TCacheItem& Row) {
  // A filled row has a visibility image.
  if (Row.VisIndex != -1 || !Row.Item) return;
  // The level given by BuildMemberSearchRows decides the indent in the list, so it is kept across
  // FillCacheItem and put back.
  const int nesting = Row.NestingLevel;
  const bool procedure = Row.Item->Kind() == ckProcedure;
  FillCacheItem(Row, Row.Item, Row.Item->LanguageKind());
  Row.NestingLevel = nesting;
  if (procedure) Row.KindImage = KYXIMG_PROCEDURE;
}

// --- the index of one tree -------------------------------------------------------------------

TMemberSearchIndex::TMemberSearchIndex(std::shared_ptr<TModuleItem> AModule) : FModule(std::move(AModule)) {
  TModuleItem* module = FModule.get();
  // A null module gives an index without containers, and so a search without code rows.
  if (!module) return;
  TCodeItemList containers;
  module->GetFilteredTypes(containers, ClassKinds);
  // Puts the routines and types that sit directly in a Pascal unit under the unit's own row, after
  // all the classes. In other languages only the children of class-like types are indexed.
  if (module->LanguageKind() == lanPascal) containers.push_back(module);
  const TCodeItems memberKinds = AllMemberKinds();
  TCodeItemList children;
  FContainers.reserve(containers.size());
  for (TCodeItem* container : containers) {
    TContainer entry{{container, SearchBarFold(container->Name())}, {}};
    // One buffer serves all containers in turn, so it is emptied for each.
    children.clear();
    container->GetItemsOnKind(children, memberKinds, false);
    // Keeps a routine with a separate declaration and implementation from being listed twice.
    // NavigateToItem finds the implementation through the declaration.
    children.erase(std::remove_if(children.begin(), children.end(), [](TCodeItem* Child) { return IsImplementationTwin(Child); }),
                   children.end());
    // Stable, so children that CodeItemNameSort ranks as equal keep the order in which they were
    // collected.
    std::stable_sort(children.begin(), children.end(),
                     [](TCodeItem* A, TCodeItem* B) { return CodeItemNameSort(A, B) < 0; });
    entry.Children.reserve(children.size());
    for (TCodeItem* child : children) entry.Children.push_back({child, SearchBarFold(child->Name())});
    FContainers.push_back(std::move(entry));
  }
}

// Must cover whatever MemberFilter can return: the index holds these kinds only, and a kind
// missing here would not be found however the filters are set. In return, switching a filter needs
// no new index.
TCodeItems TMemberSearchIndex::AllMemberKinds() {
  return TKyxMemberSearchForm::DefaultMemberFilter() + TCodeItems{ckFunctionPointer, ckMethodReference, ckEnum};
}

// Take a class TFoo with children Bar and Count and substring search. The text "cou" misses TFoo
// and Bar but hits Count, giving TFoo at nesting 0 and Count at nesting 1. The text "foo" gives
// the TFoo row alone, as a matching container does not bring in its children.
void BuildMemberSearchRows(const TMemberSearchIndex& Index, TCodeItems Filter, const QString& MatchText, bool AnyText,
                           bool CaseSensitive, bool SubStrings, TDisplayCache& Rows) {
  // MatchText has to be prepared for the same case setting as CaseSensitive, because it is
  // compared with either the plain or the folded name.
  auto matches = [&](const TMemberSearchIndex::TEntry& Entry) {
    if (AnyText) return true;
    return IsSearchBarPreparedMatch(CaseSensitive ? Entry.Item->Name() : Entry.Folded, MatchText, SubStrings);
  };
  for (const TMemberSearchIndex::TContainer& container : Index.Containers()) {
    bool containerAdded = false;
    // Adds the container row at most once, whether its own name or its first listed child asks for
    // it.
    auto addContainer = [&] {
      if (containerAdded) return;
      containerAdded = true;
      AddBareRow(Rows, container.Self.Item, 0);
    };
    // The kind filter is not applied to containers: a class whose name matches is listed even if
    // no filter action stands for classes.
    if (matches(container.Self)) addContainer();
    for (const TMemberSearchIndex::TEntry& child : container.Children) {
      if (!Filter.Contains(child.Item->Kind()) || !matches(child)) continue;
      addContainer();
      AddBareRow(Rows, child.Item, 1);
    }
  }
}

void TKyxMemberSearchForm::BuildRows() {
  TKyxModuleLink* link = TopModuleLink();
  // Leaves both caches empty, as UpdateSearchMatches has just cleared them.
  if (!link || !link->ModuleInfo()) return;
  // The tree stays alive with the rows, whatever the cache swaps in meanwhile; its index is
  // made once per tree.
  FRowsModule = link->ModuleInfo()->ModulePtr();
  // Comparing pointers is enough to tell trees apart: the index shares ownership of its tree, so a
  // new tree cannot appear at the old one's address.
  if (!FIndex || FIndex->Module() != FRowsModule) FIndex = std::make_unique<TMemberSearchIndex>(FRowsModule);
  // Without options the search ignores case and matches substrings.
  const TSearchBarOptions* options = SearchBarOptions();
  BuildMemberSearchRows(*FIndex, MemberFilter(), MatchText(), SearchText().isEmpty(),
                        options && options->CaseSensitive(), !options || options->SubStrings(), *FSearchMatches);

  if (FTodoFilter->Checked()) {
    // Whatever the search text, last to first.
    if (TMessagesItem* hints = link->GetMetricsHints()) {
      for (int i = hints->MsgCount() - 1; i >= 0; --i) {
        TMessageDetails* message = hints->Messages(i);
        if (message->Category() != QLatin1String("TODO")) continue;
        TMessageDetails* copy =
            FTodoItems->AddMessage(message->Message(), message->LineNumber(), message->Column(), message->MessageType());
        copy->SetCategory(message->Category());
      }
    }
  }
}

void TKyxMemberSearchForm::ListViewData(TObject* Sender, TListItem* Item) {
  Q_UNUSED(Sender);
  const int index = Item->Index();
  const int codeRows = FSearchMatches->Count();
  if (index >= 0 && index < codeRows) {
    TCacheItem* row = FSearchMatches->Rows(index);
    // Filling happens here, so a long result costs the full work only for rows the list really
    // asks for. Later calls for the same row return at once.
    FillMemberSearchRow(*row);
    Item->SetCaption(row->Text.isEmpty() ? row->Name : row->Text);
    Item->SetImageIndex(row->KindImage);
    Item->SetIndent(row->NestingLevel > 0 ? 1 : 0);
  } else if (index >= codeRows && index < codeRows + FTodoItems->MsgCount()) {
    Item->SetCaption(FTodoItems->Messages(index - codeRows)->Message());
    Item->SetImageIndex(TodoImageIndex);
    Item->SetIndent(0);
  } else {
    // Can be reached while UpdateSearchMatches is at work: the caches are cleared first, and the
    // list keeps its old count until the hand-over.
    Item->SetCaption(QStringLiteral("Matches out of sync"));
    Item->SetImageIndex(-1);
    Item->SetIndent(0);
  }
}

void TKyxMemberSearchForm::AdjustItemBackGndColor(TListItem* Item, TColor& BkColor) {
  if (TKyxStyle::IsIDEStyle() || !Item) return;
  const int index = Item->Index();
  if (index < 0 || index >= FSearchMatches->Count()) return;
  const TCodeItem* code = FSearchMatches->CodeItems(index);
  if (code && IsContainerKind(code->Kind())) BkColor = JarnexOptions()->ContainerColor();
}

bool TKyxMemberSearchForm::IsFirstItemIgnored() {
  if (RowCount() <= 1 || FSearchMatches->Count() == 0) return false;
  const TCodeItem* first = FSearchMatches->CodeItems(0);
  return first && !IsSearchMatch(first->Name());
}

void TKyxMemberSearchForm::NavigateToItem(TListItem* Item) {
  if (!Item) return;
  const int index = Item->Index();
  const int codeRows = FSearchMatches->Count();
  if (index < 0 || index >= codeRows + FTodoItems->MsgCount()) return;
  TKyxModuleLink* link = TopModuleLink();
  TEditorInterface* editor = link ? link->EditorInterface() : nullptr;
  if (!editor) return;
  if (index >= codeRows) {
    // Message lines count from 1, editor lines from 0.
    const int line = FTodoItems->Messages(index - codeRows)->LineNumber() - 1;
    editor->SetScrollPos(std::max(line - 2, 0), line, 0);
    return;
  }
  TCodeItem* target = FSearchMatches->CodeItems(index);
  // A routine with an implementation leads to that; one without leads to its declaration.
  if (auto* proc = dynamic_cast<TProcItem*>(target); proc && proc->Impl()) target = proc->Impl();
  if (!target) return;
  // The position is lowered by one but kept at 0 or above: 5 is passed as 4, and 0 stays 0.
  editor->SetScrollPos(std::max(target->StartLine(), 0), target->LineNr(), std::max(target->ItemStartPos() - 1, 0));
}

// --- start-up -------------------------------------------------------------------------------

namespace {
// The factory that was in place before start-up, kept so that shut-down can put it back.
TMemberSearchEditFactory GPreviousFactory;
bool GInstalled = false;
}  // namespace

void InitializeMemberSearchBar() {
  // A second run would store this bar's own factory as the previous one, and shut-down could no
  // longer restore the real one.
  if (GInstalled) return;
  GInstalled = true;
  // Registered before the factory is installed, so the form class is known by the time an edit
  // from that factory creates a form.
  TFormEx::RegisterUncheckedFormClass(&TKyxMemberSearchForm::staticMetaObject);
  GPreviousFactory = SetMemberSearchEditFactory([](QWidget* Parent) -> QWidget* { return new TMemberSearchEdit(Parent); });
}

void FinalizeMemberSearchBar() {
  if (!GInstalled) return;
  GInstalled = false;
  // Undoes the start-up steps in reverse. The exchange also empties GPreviousFactory, so nothing
  // of the old factory is held afterwards and a later start-up begins anew.
  SetMemberSearchEditFactory(std::exchange(GPreviousFactory, {}));
  TFormEx::UnregisterUncheckedFormClass(&TKyxMemberSearchForm::staticMetaObject);
}

}  // namespace kyx
