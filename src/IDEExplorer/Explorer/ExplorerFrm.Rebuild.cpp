// The explorer frame's rebuild chain, its selection and locating members in the editor.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/ControlsEx.h"
#include "Editing/JarnexEditors.h"
#include "Editing/KyxHistories.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/Explorer/ExplorerHints.h"
#include "IDEExplorer/Explorer/ExplorerStates.h"
#include "IDEExplorer/Explorer/MembersViewBuilders.h"
#include "IDEExplorer/Explorer/VisibilityFilters.h"
#include "Parser/KyxMetrics.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "World/DebugLog.h"
#include "World/Timers.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScrollBar>

namespace kyx {

namespace {

// Copies the messages of Source and of the messages items below it into Dest.
void CopyMessagesInto(const TMessagesItem& Source, TMessagesItem& Dest) {
  Dest.Assign(&Source);
  // Each nested messages item gets a new child of its own under Dest; children of any other type
  // are left out.
  for (int I = 0; I < Source.ChildCount(); ++I)
    if (const auto* Child = dynamic_cast<const TMessagesItem*>(Source.Children(I)))
      CopyMessagesInto(*Child, *TCodeItem::NewChild<TMessagesItem>(&Dest));
}

// Never returns null: without a source the result is an empty item, so callers can add to it
// straight away. Working on a copy also leaves the link's own messages alone when the frame adds
// its findings.
std::unique_ptr<TMessagesItem> CopyMessages(const TMessagesItem* Source) {
  auto Result = TCodeItem::NewItem<TMessagesItem>();
  if (Source) CopyMessagesInto(*Source, *Result);
  return Result;
}

bool HasSourceRegion(const TModuleItem* Module) {
  return Module && Module->Regions() && Module->Regions()->Count() > 0;
}

// Runs Fn when it goes out of scope, also when an exception passes.
template <class F>
class TScopeExit {
public:
  explicit TScopeExit(F Fn) : FFn(std::move(Fn)) {}
  // A destructor is noexcept by default, so an exception leaving it would end the program; this is
  // why it is caught here.
  ~TScopeExit() {
    try {
      FFn();
    } catch (...) {
      // A release that fails must not replace the exception in flight.
    }
  }
  // A copy would run Fn a second time, releasing locks and the designer twice.
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

private:
  F FFn;
};

}  // namespace

// --- the module link ------------------------------------------------------------------------

void TKvExplorerForm::HookModuleLink() {
  // The tracker has to exist before the frame hooks up. The link is only borrowed from it, and
  // UnhookModuleLink drops the pointer without freeing anything.
  KYX_ASSERT(TopModuleTracker(), "No top module tracker");
  FModuleLink = TopModuleTracker()->ModuleLink();
  KYX_ASSERT(FModuleLink, "No module link");
  WireModuleEditor(FModuleLink->PascalEditor());
}

void TKvExplorerForm::UnhookModuleLink() {
  // The tracker may have gone first (the add-in's shut-down frees it before the IDE destroys
  // the tool windows): its link and the link's module editor went with it, and with them what
  // was wired to them.
  const bool LinkAlive = FModuleLink && TopModuleTracker() && TopModuleTracker()->ModuleLink() == FModuleLink;
  // The test above compares addresses only, so a link that went with its tracker is never
  // dereferenced. Both pointers are cleared in either case.
  if (LinkAlive) {
    UnwireModuleEditor(FModuleLink->PascalEditor());
    if (FWiredEditor) UnwireModuleEditor(FWiredEditor);
  }
  FWiredEditor = nullptr;
  FModuleLink = nullptr;
}

// Returns the tree the views show, which can be older than the one the link holds; IsStale
// compares the two. With nothing pinned the null module stands in.
TModuleItem* TKvExplorerForm::GetModule() const { return FPin ? FPin.get() : NullModule(); }

bool TKvExplorerForm::IsStale() const { return FModuleLink && FModuleLink->GetModule() != GetModule(); }

// On true a full explorer change has been started, and item pointers the caller fetched earlier
// may belong to the replaced tree. Callers therefore either stop or fetch their items afterwards.
bool TKvExplorerForm::RefreshWhenStale() {
  if (!IsStale()) return false;
  ExplorerChange(this);
  return true;
}

// The lock is a counter because rebuilds nest: RebuildContents holds the details lock while
// RebuildDetails takes it again. A surplus unlock is ignored and does not push the count below
// zero.
void TKvExplorerForm::UnLockContents() {
  if (FContentsLock > 0) --FContentsLock;
}

void TKvExplorerForm::UnLockDetails() {
  if (FDetailsLock > 0) --FDetailsLock;
}

// --- the rebuild chain ----------------------------------------------------------------------

void TKvExplorerForm::ExplorerChange(TObject*) {
  OutputDebugStr(QStringLiteral("<< = Performing Explorer Change"), 0);
  // A link whose tracker has gone (the add-in's shut-down frees it before the IDE destroys the
  // tool windows, and a dock form shown then still reports its show) is not read.
  if (!FModuleLink || !TopModuleTracker() || TopModuleTracker()->ModuleLink() != FModuleLink) return;
  TModuleItem* Module = FModuleLink->GetModule();
  if (KyxHistoryManagerExists()) KyxFavoritesStore().RestoreModuleFavorites(Module->FileName(), Module);
  if (FModuleLink->GetLanguage() == FLanguage)
    RebuildContents();
  else
    SetLanguage(FModuleLink->GetLanguage());
  if (!FDefaultSelectModule.isEmpty()) {
    // The request is cleared before it is tried, so it is used up by the next change even if
    // another module arrives. Locating can lead back into this method through RefreshWhenStale,
    // which then finds nothing pending.
    const QString Pending = FDefaultSelectModule;
    FDefaultSelectModule.clear();
    if (Pending.compare(FModuleLink->GetModuleID(), Qt::CaseInsensitive) == 0 && SelectDefaultContainer())
      LocateSelectedContents();
  }
}

void TKvExplorerForm::FillLiveMetrics(TModuleItem* Module, TDesignerInterface* Designer) {
  // Starts from a copy of the link's metrics hints and adds the sorting and event handler hints
  // for this module, so the link's own list does not grow with each rebuild.
  FLiveMetrics = CopyMessages(FModuleLink ? FModuleLink->GetMetricsHints() : nullptr);
  FLiveMetrics->SetCategory(LiveMetricsCategory());
  TSortingHintsExtractor::AppendSortingHints(Module, Designer, FLiveMetrics.get());
  AppendUnwiredEventhandlersHints(Module, Designer, FLiveMetrics.get());
  if (FLiveMetrics->MsgCount() > 0 || FLiveMetrics->ChildCount() > 0) {
    // Grouping is done once all hints are in. If there are none, a single placeholder is added,
    // and only when the options force the node to be visible.
    FLiveMetrics->Categorize();
  } else if (KyxMetricsOptions() && KyxMetricsOptions()->ForceVisible()) {
    FLiveMetrics->AddMessage(QStringLiteral("No Ruvi Zizozez hints for this module"), 1, 2, smtWarning);
  }
}

// Saves the tree's state, records the new nodes in a sink, applies them to the tree and restores
// the state, then fills the member list for the selected node. A call made while the contents are
// locked does nothing and is not queued.
void TKvExplorerForm::RebuildContents() {
  if (ContentsLocked() || FDestroying) return;
  QElapsedTimer Clock;
  Clock.start();
  int64_t ProducersNs = 0;
  // RebuildDetails, called further down, adds its own time to this total; the difference is taken
  // off the tree's time at the end.
  const int64_t DetailsBefore = FRebuildTimes.DetailsNs;
  // With both locks held, the change handlers of tree and list return at once, so clearing and
  // refilling does not start further rebuilds.
  LockDetails();
  LockContents();
  FContentsTree->CancelEdit();
  std::unique_ptr<TControlUpdateBlocker> Blocker = CreateControlUpdatePaintBlocker(FContentsTree);
  FContentsTree->Items().BeginUpdate();
  TDesignerInterface* Designer = nullptr;
  bool WasEmpty = false;
  QString TopKey;
  {
    // Runs on the normal way out as well as on an exception. The locks go last, so that events
    // raised while the tree resumes updating still find the views locked.
    TScopeExit Release([&] {
      if (Designer) Designer->ReleaseDesigner();
      FContentsTree->Items().EndUpdate();
      Blocker.reset();
      UnLockContents();
      UnLockDetails();
    });
    // The state has to be saved while the old nodes still stand. It works with keys, as the nodes
    // themselves may be replaced.
    FTreeState->SaveState();
    FTreeState->SetMetricsNode(FMetricsNode);
    TopKey = FTreeState->TopItem();
    WasEmpty = FContentsTree->Items().Count() == 0;
    // The row count goes to zero before the items are cleared, because a row finds its item by its
    // index in FDetails.
    FDetailsList->Items().SetCount(0);
    FDetails->Clear();
    // The tree's nodes keep pointing at the old items (the reference and message items and the
    // old tree) until the new nodes are laid over them: those stay until then. Nothing reads a
    // node's item meanwhile, the views being locked.
    TReferenceList OldReferences;
    OldReferences.swap(ReferenceItems());
    std::unique_ptr<TMessagesItem> OldDisplayErrors = std::move(FDisplayErrors);
    std::unique_ptr<TMessagesItem> OldLiveMetrics = std::move(FLiveMetrics);
    std::unique_ptr<TMessagesItem> OldParseErrors = std::move(FParseErrors);
    std::shared_ptr<TModuleItem> OldPin = FPin;
    // A rebuild that fails before the new nodes are in place leaves no node pointing at them.
    bool Applied = false;
    // Declared after the old items, so it is destroyed before them: on failure the tree is emptied
    // while the items its nodes point at still exist.
    TScopeExit ClearOnFailure([&] {
      if (!Applied) FContentsTree->Items().Clear();
    });
    FDisplayErrors = TCodeItem::NewItem<TMessagesItem>();
    FLiveMetrics = TCodeItem::NewItem<TMessagesItem>();
    // Bookmarked members point into the tree they were taken from, so they are dropped when
    // another one is pinned. A rebuild of the same tree, after a change of filter for instance,
    // keeps them for RebuildDetails.
    const bool NewTree = !FModuleLink || FModuleLink->GetModulePtr() != FPin;
    if (NewTree) {
      FBookmarkedMembers.clear();
      FBookmarkedFocus = nullptr;
    }
    // The pin shares ownership of the module, so the items shown stay valid even after the link
    // moves on to a newer parse.
    FPin = FModuleLink ? FModuleLink->GetModulePtr() : nullptr;
    ++FGeneration;
    FParseErrors = CopyMessages(FModuleLink ? FModuleLink->GetErrors() : nullptr);
    if (OnRebuildContentsHook) OnRebuildContentsHook();

    TModuleItem* Module = GetModule();
    TRecordingNodeSink Sink;
    TJarnexOptions* O = JarnexOptions();
    const bool Pascal = Module->Language() && Module->Language()->LanguageKind() == lanPascal;
    // A module of type mtNone gets no class tree, only its errors; no reference items are created
    // then, hence the null factory.
    if (Module->ModuleType() != mtNone) {
      Designer = GetDsgnInterface();
      // Release above gives the designer back on each path, including one left by an exception.
      if (Designer) Designer->AquireDesigner();
      TClassTreeBuilder Builder(
          Sink, [this](TKyxCustomItemKind Kind, TClassKind ClassKind) { return CreateReferenceItem(Kind, ClassKind); },
          Module, Designer);
      Builder.SetShowAncestors(ShowAncestors());
      Builder.SetShowInterfaceSupport(ShowInterfaceSupport());
      Builder.SetShowContainedRegions(ShowContainedRegions());
      Builder.SetQualifyNestedClasses(O->QualifyNestedClasses());
      Builder.RebuildTree(O->ContentsDisplayMode());
      if (Pascal) Builder.InsertModuleSections();
      Builder.ShowInternalErrors(FDisplayErrors.get());
      QElapsedTimer Producers;
      Producers.start();
      // Has to come before InsertModuleErrors, so that what the check adds to FParseErrors is
      // there when the error nodes are made.
      if (Pascal) CheckPascalInheritance(Module, FParseErrors.get());
      ProducersNs += Producers.nsecsElapsed();
      Builder.InsertModuleErrors(FParseErrors.get());
      Producers.restart();
      FillLiveMetrics(Module, Designer);
      ProducersNs += Producers.nsecsElapsed();
      if (TExplorerNodeSink::TNode Node = Builder.AddMessagesItem(FLiveMetrics.get(), nullptr))
        Sink.SetNodeText(Node, FLiveMetrics->Category());
      Builder.AddSearchResults();
    } else {
      TClassTreeBuilder Builder(Sink, nullptr, Module, nullptr);
      Builder.InsertModuleErrors(FParseErrors.get());
    }
    // Only the nodes that differ change. What a tree filled afresh would not have is undone:
    // the selection (the tree state puts it back) and the vertical scroll position.
    Sink.ApplyTo(FContentsTree);
    // From here on the nodes point at the new items, so the old ones can be freed and the clean-up
    // on failure has nothing left to do.
    Applied = true;
    OldReferences.clear();
    OldDisplayErrors.reset();
    OldLiveMetrics.reset();
    OldParseErrors.reset();
    OldPin.reset();
    FContentsTree->SetSelected(nullptr);
    FContentsTree->verticalScrollBar()->setValue(0);
    // Every node with children expanded, as in a tree filled afresh whose top-level nodes are
    // expanded fully; the tree state then collapses what it restores as collapsed. Only the
    // nodes in the other state change, and a node the state is to collapse is not expanded on
    // the way (each change costs the view a new layout of the whole tree).
    const bool RestoresCollapsed = FTreeState->RestoreMask().Contains(trCollapsed) && !FTreeState->Collapsed().isEmpty();
    // Goes down into the children of a collapsed node too, so a branch is already in its proper
    // state when the user opens its parent.
    const std::function<void(TTreeNode*)> Expand = [&](TTreeNode* Node) {
      if (Node->HasChildren() && !Node->isExpanded() &&
          !(RestoresCollapsed && FTreeState->IsCollapsedKey(FTreeState->KeyOfNode(Node))))
        Node->SetExpanded(true);
      for (int I = 0; I < Node->Count(); ++I) Expand(Node->Item(I));
    };
    for (int I = 0; I < FContentsTree->topLevelItemCount(); ++I)
      Expand(static_cast<TTreeNode*>(FContentsTree->topLevelItem(I)));
    FTreeState->RestoreState();
    FMetricsNode = FTreeState->MetricsNode();
    // Called directly because the lock made ContentsTreeChange ignore the selection that the tree
    // state has just restored.
    RebuildDetails(GetSelectedContents());
  }
  // The saved key is used after the update block has ended. An empty key just brings the selected
  // node into view.
  SetTreeviewTopItem(TopKey);
  // A default is chosen only for a tree that had no nodes before and got no selection from the
  // saved state. The locks are released by now, so the change handler is free to fill the member
  // list.
  if (WasEmpty && !FContentsTree->Selected()) SelectDefaultContainer();
  UpdateContentsActions();
  UpdateMainActions();
  const bool Regions = HasSourceRegion(GetModule());
  FindAction(QStringLiteral("RegionFilterAction"))->SetVisible(Regions);
  FindAction(QStringLiteral("ShowContainedRegionsAction"))->SetVisible(Regions);
  FRebuildTimes.ProducersNs += ProducersNs;
  // Clock covers the whole rebuild. With 50 ms in total, 10 ms in the producers and 15 ms in the
  // member list, 25 ms are booked for the tree.
  FRebuildTimes.TreeNs += Clock.nsecsElapsed() - ProducersNs - (FRebuildTimes.DetailsNs - DetailsBefore);
}

// Empties and refills the member list for ParentItem; null leaves it empty and sets the content
// kind to none. It does not check the details lock, so RebuildContents can call it while holding
// that lock.
void TKvExplorerForm::RebuildDetails(TCodeItem* ParentItem) {
  QElapsedTimer Clock;
  Clock.start();
  LockDetails();
  TDesignerInterface* Designer = nullptr;
  {
    TScopeExit Release([&] {
      if (Designer) Designer->ReleaseDesigner();
      UnLockDetails();
    });
    FDetailsList->Items().SetCount(0);
    FDetails->Clear();
    FDetails->SetSortMode(moCode);
    if (ParentItem) {
      SetCurContent(ParentItem->Kind(), GetCustomItemKind(ParentItem));
      Designer = GetDsgnInterface();
      if (Designer) Designer->AquireDesigner();
      // The designer is asked only about classes; other items, or a missing designer, count as no
      // component.
      SetDesignerClassType(ParentItem->Kind() == ckClass && Designer ? Designer->DesignerClassType(ParentItem->Name())
                                                                     : mctNoComponent);
      // The filter has to be up to date before the builder runs, since it is passed to the
      // builder.
      UpdateCurrentFilter();
      TMembersViewBuilder::Execute(ParentItem, FDetails.get(), FCurrentFilter.get(), MemberSearchOptions());
    } else {
      SetCurContent(ckNone, xckNone);
      SetDesignerClassType(mctNoComponent);
    }
    FitDetailsColumn();
    // Rows are announced only once FDetails is filled. The bookmark follows, because it selects
    // rows that must exist by then.
    FDetailsList->Items().SetCount(FDetails->Count());
    RestoreMembersBookmark();
    FDetailsList->update();
  }
  // A bookmark never outlives the rebuild it was made for.
  FBookmarkedMembers.clear();
  FBookmarkedFocus = nullptr;
  UpdateDetailsActions();
  // The insight bars are not updated here but at the next tick of this timer, which reads the
  // selection as it is then.
  FEntityInsightTimer->SetEnabled(true);
  FRebuildTimes.DetailsNs += Clock.nsecsElapsed();
}

void TKvExplorerForm::SetCurContent(TCodeItemKind Kind, TKyxCustomItemKind CustomKind) {
  // RebuildDetails calls this each time, so the work is skipped while both kinds stay the same.
  if (Kind == FCurContent && CustomKind == FCurCustomKind) return;
  FCurContent = Kind;
  FCurCustomKind = CustomKind;
  TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
  TClassifierKind* Classifier = L ? L->ClassifierKind(Kind) : nullptr;
  if (FVisibilityController && L) {
    // Search results can come from many containers, so the language's full set of visibilities is
    // offered. Otherwise the classifier of the current kind decides.
    if (CustomKind == xckSearchResults) {
      FVisibilityController->SetEnabled(true);
      FVisibilityController->SetVisibleButtons(L->SupportedVisibilities());
    } else {
      FVisibilityController->SetEnabled(Classifier && Classifier->SupportsVisibility());
      if (Classifier) FVisibilityController->SetVisibleButtons(Classifier->SupportedVisibilities());
    }
  }
  // Without a classifier the set is empty, which hides all the actions below.
  const TCodeItems Accepted = Classifier ? Classifier->AcceptedChildren() : TCodeItems{};
  const auto Show = [this](const char* Name, bool Value) {
    if (TCustomAction* A = FindAction(QLatin1StringView(Name))) A->SetVisible(Value);
  };
  Show("ResClauseFilterAction", Accepted.Contains(ckResClause));
  Show("AddResClauseAction", Accepted.Contains(ckResClause));
  Show("AddFieldAction", Accepted.Contains(ckField));
  Show("AddMethodAction", Accepted.Contains(ckMethod));
  Show("AddPropertyAction", Accepted.Contains(ckProperty));
  // An indexer needs more than a container that accepts properties: its classifier must also have
  // an implementation.
  Show("AddIndexerAction", Accepted.Contains(ckProperty) && Classifier && Classifier->HasImplementation());
  Show("AddEventAction", Accepted.Contains(ckEvent));
  Show("AddProcAction", Accepted.Contains(ckProcedure));
  Show("AddOperatorsAction", L && L->LanguageKind() == lanPascal && Accepted.Contains(ckMethod) && Classifier &&
                                 Classifier->SupportedMethodKinds().Contains(mkOperator));
  UpdateVisibleImages();
  UpdateDetailsActions();
  UpdateMainActions();
}

// --- selection ------------------------------------------------------------------------------

TCodeItem* TKvExplorerForm::NormalizeContentsItem(TTreeNode* Node) {
  // Nodes for module sections and for the uses clause stand for the module itself, so selecting
  // one lists the module's members. An include file is a section too but keeps its own item. When
  // no module is found above, the item is returned unchanged.
  if (!Node) return nullptr;
  auto* Item = static_cast<TCodeItem*>(Node->Data());
  if (!Item) return nullptr;
  const bool IncludeFile = Item->Kind() == ckModuleSection && dynamic_cast<TIncludeFileItem*>(Item);
  if ((Item->Kind() == ckModuleSection && !IncludeFile) || Item->Kind() == ckUses) {
    TCodeItem* P = Item;
    while (P && P->Kind() != ckModule) P = P->Parent();
    return P ? P : Item;
  }
  return Item;
}

TCodeItem* TKvExplorerForm::GetSelectedContents() const { return NormalizeContentsItem(FContentsTree->Selected()); }

TCodeItem* TKvExplorerForm::GetClassAtNode(TTreeNode* Node) const {
  TCodeItem* Item = NormalizeContentsItem(Node);
  return Item && dynamic_cast<TClassItem*>(Item) ? Item : nullptr;
}

TCodeItem* TKvExplorerForm::GetSelectedClass() const { return GetClassAtNode(FContentsTree->Selected()); }

TMessagesItem* TKvExplorerForm::GetSelectedMessages() const {
  TTreeNode* Node = FContentsTree->Selected();
  return Node ? dynamic_cast<TMessagesItem*>(static_cast<TCodeItem*>(Node->Data())) : nullptr;
}

TCodeItem* TKvExplorerForm::GetFocusedMember() const {
  TListItem* Focused = FDetailsList->ItemFocused();
  if (!Focused) return nullptr;
  // The index is checked against FDetails because the list's rows and the items are changed in
  // separate steps during a rebuild.
  const int Index = Focused->Index();
  if (Index < 0 || Index >= FDetails->Count()) return nullptr;
  return FDetails->CodeItems(Index);
}

void TKvExplorerForm::ContentsTreeChange(TTreeNode* Node) {
  if (ContentsLocked() || DetailsLocked() || FDestroying) return;
  // Remembers which live metrics category is selected, so that RebuildContents can pass it to the
  // tree state. It is set only for the metrics node itself or a direct child of it, and stays
  // empty for other nodes.
  FMetricsNode.clear();
  if (Node) {
    if (auto* Messages = dynamic_cast<TMessagesItem*>(static_cast<TCodeItem*>(Node->Data()))) {
      TTreeNode* Parent = Node->Parent();
      const auto* ParentMessages = Parent ? dynamic_cast<TMessagesItem*>(static_cast<TCodeItem*>(Parent->Data())) : nullptr;
      if (Messages->Category() == LiveMetricsCategory() || (ParentMessages && ParentMessages->Category() == LiveMetricsCategory()))
        FMetricsNode = Messages->Category();
    }
  }
  TCodeItem* Item = NormalizeContentsItem(Node);
  RebuildDetails(Item);
  // The editor follows only when the tree itself has the focus, so a selection made from code does
  // not scroll it. Holding Alt lets the user browse without moving the editor.
  if (Item && IsContainerKind(Item->Kind()) && FContentsTree->hasFocus() &&
      !QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier))
    LocateSelectedContents();
  UpdateContentsActions();
}

void TKvExplorerForm::DetailsListChange(TListItem* Item) {
  if (DetailsLocked() || FDestroying) return;
  FEntityInsightTimer->SetEnabled(true);
  // A selection change of several rows reports each of them; only the focused one is located. The
  // editor scrolls to the implementation, but the focus stays in the list and nothing is added to
  // the history.
  if (Item && Item == FDetailsList->ItemFocused() && WidgetHasFocus(FDetailsList) &&
      !QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier))
    LocateItemFocused(true, false, false);
  UpdateDetailsActions();
}

// --- locating -------------------------------------------------------------------------------

void TKvExplorerForm::LocateItem(TCodeItem* Item, bool FindImpl, bool AddToHistory, bool FocusEditor) {
  if (DetailsLocked() || !Item) return;
  // An item of a tree the cache has replaced describes old text: refresh instead.
  if (RefreshWhenStale()) return;
  int Line = Item->LineNr();
  // In interface mode the item's own line is used, whether or not the implementation was asked
  // for.
  if (auto* Proc = dynamic_cast<TProcItem*>(Item); Proc && FRearrangeMode != xrmInterface) {
    if (FindImpl) {
      TProcItem* Impl = Proc->GetProcImpl();
      const int Start = Impl->HasBlockInfo() ? Impl->BlockInfo().StartLine : Impl->BeginLine();
      const int End = Impl->HasBlockInfo() ? Impl->BlockInfo().EndLine : Impl->GetEndLine();
      Line = std::min(Start + 1, End);
      Item = Impl;
    } else {
      TProcItem* Decl = Proc->GetProcDecl();
      Line = Decl->LineNr();
      Item = Decl;
    }
  }
  // A negative line means there is no place in the source to go to, so neither the history nor the
  // editor is touched.
  if (Line < 0) return;
  // Item is by now the implementation or declaration chosen above, and that is what the history
  // records.
  if (AddToHistory && KyxHistoryManagerExists()) KyxHistoryManager().AddAutoItem(Item, GetModule()->FileName());
  if (TEditorInterface* Editor = GetEditorInterface()) {
    // The start position counts from one and the editor's column from zero: 5 becomes 4, and 0
    // stays 0.
    Editor->SetScrollPos(FindDocStartPos(Item), Line, std::max(0, Item->ItemStartPos() - 1));
    if (FocusEditor) Editor->FocusEditor();
  }
}

void TKvExplorerForm::LocateItemFocused(bool FindImpl, bool FocusEditor, bool AddToHistory) {
  // In this view the rows are messages rather than code items, so the row index goes straight into
  // the message list. FindImpl and AddToHistory have no effect here.
  if (FCurContent == ckError) {
    TListItem* Focused = FDetailsList->ItemFocused();
    TMessagesItem* Messages = GetSelectedMessages();
    if (!Focused || !Messages || Focused->Index() >= Messages->MsgCount()) return;
    const TMessageDetails* M = Messages->Messages(Focused->Index());
    const int Target = M->LineNumber() - 1;
    const int Top = Messages->Category().compare(QStringLiteral("with statements"), Qt::CaseInsensitive) == 0
                        ? std::max(0, Target - 3)
                        : Target;
    if (TEditorInterface* Editor = GetEditorInterface()) {
      Editor->SetScrollPos(Top, Target, std::max(0, M->Column() - 1));
      if (FocusEditor) Editor->FocusEditor();
    }
    return;
  }
  LocateItem(GetFocusedMember(), FindImpl, AddToHistory, FocusEditor);
}

void TKvExplorerForm::LocateImplActionExecute() { LocateItemFocused(true, true, false); }
void TKvExplorerForm::LocateDeclActionExecute() { LocateItemFocused(false, true, false); }

// Searches depth first and compares addresses, so an item of a replaced tree is not found. The
// first match ends the walk.
TTreeNode* TKvExplorerForm::FindNodeOfItem(const TCodeItem* Item) const {
  TTreeNode* Result = nullptr;
  const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
    if (Result) return;
    if (static_cast<TCodeItem*>(Node->Data()) == Item) {
      Result = Node;
      return;
    }
    for (int I = 0; I < Node->Count(); ++I) Walk(Node->Item(I));
  };
  for (int I = 0; I < FContentsTree->topLevelItemCount() && !Result; ++I)
    Walk(static_cast<TTreeNode*>(FContentsTree->topLevelItem(I)));
  return Result;
}

// False means that the item is null or has no node in the tree, in which case the selection stays
// as it is.
bool TKvExplorerForm::SelectContainer(TCodeItem* Item) {
  TTreeNode* Node = Item ? FindNodeOfItem(Item) : nullptr;
  if (!Node) return false;
  // Selecting the selected node again changes nothing (the cursor following does it at
  // every move inside one class).
  if (FContentsTree->Selected() != Node) FContentsTree->SetSelected(Node);
  MakeNodeVisible(Node);
  return true;
}

void TKvExplorerForm::MakeNodeVisible(TTreeNode* Node) {
  if (Node) Node->MakeVisible();
}

TCodeItem* TKvExplorerForm::GetSelectedContainer() const {
  TCodeItem* Item = GetSelectedContents();
  return Item && IsContainerKind(Item->Kind()) ? Item : nullptr;
}

void TKvExplorerForm::LocateSelectedContents() {
  TCodeItem* Item = GetSelectedContents();
  // Kinds ordered before ckCustom are not located, so this test depends on the order of the
  // enumeration.
  if (!Item || Item->Kind() < ckCustom) return;
  const bool Locked = DetailsLocked();
  // Locating a container is not blocked by the member list's lock.
  if (Locked) return;
  LocateItem(Item, false, false, false);
}

// The row count is stored with the pointers, as RestoreMembersBookmark restores nothing when the
// rebuilt list has a different number of rows.
void TKvExplorerForm::BookmarkMembers() {
  FBookmarkedMembers = GetSelectedMembers(msmAllEntities, false);
  FBookmarkedFocus = GetFocusedMember();
  FBookmarkRowCount = FDetails->Count();
}

void TKvExplorerForm::RestoreMembersBookmark() {
  if (!HasMembersBookmark() || FBookmarkRowCount != FDetails->Count()) return;
  for (TCodeItem* Item : FBookmarkedMembers) {
    int Index = -1;
    // Items that the new list no longer holds are passed over, and the index is checked against
    // the rows of the list before one is selected.
    if (FDetails->FindItem(Item, Index) && Index < FDetailsList->Items().Count())
      FDetailsList->Items().Item(Index)->SetSelected(true);
  }
  int Index = -1;
  if (FBookmarkedFocus && FDetails->FindItem(FBookmarkedFocus, Index) && Index < FDetailsList->Items().Count())
    FDetailsList->SetItemFocused(FDetailsList->Items().Item(Index));
}

void TKvExplorerForm::SetTreeviewTopItem(const QString& Text) {
  if (Text.isEmpty()) {
    MakeNodeVisible(FContentsTree->Selected());
    return;
  }
  // The first node whose key is the saved top key; the selected node is then made visible.
  TTreeNode* Top = nullptr;
  const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
    if (Top) return;
    if (FTreeState->NodeHasKey(Node, Text)) {
      Top = Node;
      return;
    }
    for (int I = 0; I < Node->Count(); ++I) Walk(Node->Item(I));
  };
  for (int I = 0; I < FContentsTree->topLevelItemCount() && !Top; ++I)
    Walk(static_cast<TTreeNode*>(FContentsTree->topLevelItem(I)));
  // Scrolling to the saved top comes first; showing the selected node may then move the view again
  // if that node lies outside it.
  if (Top) FContentsTree->SetTopItem(Top);
  MakeNodeVisible(FContentsTree->Selected());
}

QString TKvExplorerForm::ContentsOutline() const {
  QString Result;
  const std::function<void(TTreeNode*, int)> Walk = [&](TTreeNode* Node, int Level) {
    // Writes one line per node, indented two spaces per level: a node "Foo" with image 3 one level
    // down gives "  Foo [3]".
    Result += QString(Level * 2, u' ') + Node->Text() + QStringLiteral(" [%1]").arg(Node->ImageIndex()) + u'\n';
    for (int I = 0; I < Node->Count(); ++I) Walk(Node->Item(I), Level + 1);
  };
  for (int I = 0; I < FContentsTree->topLevelItemCount(); ++I) Walk(static_cast<TTreeNode*>(FContentsTree->topLevelItem(I)), 0);
  return Result;
}

}  // namespace kyx
