// The explorer frame's stored state: the view settings and the action lists' shortcuts in the
// registry, the layout in the IDE desktop file, and the per-module view state of the contents
// tree that the explorer's manager keeps with each module cache entry.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Common/RegUtils.h"
#include "Controls/ASTreeView.h"
#include "Controls/KvShutters.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Engine/CodeModelTypeInfo.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "IDEExplorer/Explorer/ExplorerStates.h"
#include "IDEExplorer/Explorer/VisibilityFilters.h"
#include "IDEExplorer/Kyx.TipsWindow.Frame.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Windows/Registry.h"
#include "World/DebugLog.h"
#include "World/PropInfo.h"

#include <QSplitter>

namespace kyx {

namespace {

// The registry key of the explorer's settings.
QString ExplorerRegistryKey() { return KyxProductRegistryKey() + QStringLiteral("\\Explorer"); }

// Sets the check mark of the named action on the frame; a name the frame has no action for is
// skipped, so the value loaded for it has no effect. The filter setters below go through here,
// which makes loading a setting the same as changing the check mark of its button.
void SetActionChecked(TKvExplorerForm* Frame, const char* Name, bool Value) {
  if (TCustomAction* A = Frame->FindAction(QLatin1StringView(Name))) A->SetChecked(Value);
}

}  // namespace

// --- the settings object --------------------------------------------------------------------

const TPublishedClass& TExplorerFormState::PublishedTable() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and later calls share the same table.
  static const std::unique_ptr<TPublishedClass> Table = [] {
    using S = TExplorerFormState;
    auto T = std::make_unique<TPublishedClass>(QStringLiteral("TExplorerFormState"), QStringLiteral("ExplorerFrm"));
    T->Add(PublishedProperty(QStringLiteral("DocPaneClosed"), &S::DocPaneClosed, &S::SetDocPaneClosed));
    T->Add(PublishedProperty(QStringLiteral("DocSplit"), &S::DocSplit, &S::SetDocSplit));
    T->Add(PublishedProperty(QStringLiteral("HideAccessors"), &S::HideAccessors, &S::SetHideAccessors));
    T->Add(PublishedProperty(QStringLiteral("HideComponents"), &S::HideComponents, &S::SetHideComponents));
    T->Add(PublishedProperty(QStringLiteral("HideControls"), &S::HideControls, &S::SetHideControls));
    T->Add(PublishedProperty(QStringLiteral("HideEventHandlers"), &S::HideEventHandlers, &S::SetHideEventHandlers));
    T->Add(PublishedProperty(QStringLiteral("HideRegions"), &S::HideRegions, &S::SetHideRegions));
    // The two set-valued properties, this one and VisibilityFilter, also pass the type information
    // of their elements; the bool and int properties need none.
    T->Add(PublishedProperty(QStringLiteral("MemberFilter"), &S::MemberFilter, &S::SetMemberFilter,
                             &CodeItemKindTypeInfo()));
    T->Add(PublishedProperty(QStringLiteral("ShowAncestors"), &S::ShowAncestors, &S::SetShowAncestors));
    T->Add(PublishedProperty(QStringLiteral("ShowInterfaceSupport"), &S::ShowInterfaceSupport,
                             &S::SetShowInterfaceSupport));
    T->Add(PublishedProperty(QStringLiteral("ShowContainedRegions"), &S::ShowContainedRegions,
                             &S::SetShowContainedRegions));
    T->Add(PublishedProperty(QStringLiteral("ShowAutomatedFilter"), &S::ShowAutomatedFilter, &S::SetShowAutomatedFilter));
    T->Add(PublishedProperty(QStringLiteral("ShowContainers"), &S::ShowContainers, &S::SetShowContainers));
    T->Add(PublishedProperty(QStringLiteral("ShowLocalProcs"), &S::ShowLocalProcs, &S::SetShowLocalProcs));
    T->Add(PublishedProperty(QStringLiteral("ShowTypes"), &S::ShowTypes, &S::SetShowTypes));
    T->Add(PublishedProperty(QStringLiteral("ShowUnhandledTypes"), &S::ShowUnhandledTypes, &S::SetShowUnhandledTypes));
    T->Add(PublishedProperty(QStringLiteral("Splitter"), &S::Splitter, &S::SetSplitter));
    T->Add(PublishedProperty(QStringLiteral("TipsHeight"), &S::TipsHeight, &S::SetTipsHeight));
    T->Add(PublishedProperty(QStringLiteral("VisibilityFilter"), &S::VisibilityFilter, &S::SetVisibilityFilter,
                             &VisibilityTypeInfo()));
    T->Add(PublishedProperty(QStringLiteral("WarnExcludeModule"), &S::WarnExcludeModule, &S::SetWarnExcludeModule));
    return T;
  }();
  return *Table;
}

bool TExplorerFormState::DocPaneClosed() const { return FExplorer->DocPaneClosed(); }
// The frame ignores this while the documentation pane is not attached to its shutter, so the pane
// has to be attached before the settings are loaded for the value to count.
void TExplorerFormState::SetDocPaneClosed(bool Value) { FExplorer->SetDocPaneClosed(Value); }
int TExplorerFormState::DocSplit() const { return FExplorer->DocSplit(); }
void TExplorerFormState::SetDocSplit(int Value) { FExplorer->SetDocSplit(Value); }
bool TExplorerFormState::HideAccessors() const { return FExplorer->HideAccessors(); }
// The setting says "hide" while the button's check mark says "show", so the value is inverted:
// true unchecks AccessorsFilterAction. The other Hide setters do the same, and the Show setters
// that go through an action pass their value straight on.
void TExplorerFormState::SetHideAccessors(bool Value) { SetActionChecked(FExplorer, "AccessorsFilterAction", !Value); }
bool TExplorerFormState::HideComponents() const { return FExplorer->HideComponents(); }
void TExplorerFormState::SetHideComponents(bool Value) { SetActionChecked(FExplorer, "ComponentFilterAction", !Value); }
bool TExplorerFormState::HideControls() const { return FExplorer->HideControls(); }
void TExplorerFormState::SetHideControls(bool Value) { SetActionChecked(FExplorer, "ControlFilterAction", !Value); }
bool TExplorerFormState::HideEventHandlers() const { return FExplorer->HideEventHandlers(); }
void TExplorerFormState::SetHideEventHandlers(bool Value) {
  SetActionChecked(FExplorer, "EventHandlerFilterAction", !Value);
}
bool TExplorerFormState::HideRegions() const { return FExplorer->HideRegions(); }
void TExplorerFormState::SetHideRegions(bool Value) { SetActionChecked(FExplorer, "RegionFilterAction", !Value); }
TCodeItems TExplorerFormState::MemberFilter() const { return FExplorer->GetClassMemFilter(); }
void TExplorerFormState::SetMemberFilter(TCodeItems Value) { FExplorer->SetClassMemFilter(Value); }
bool TExplorerFormState::ShowAncestors() const { return FExplorer->ShowAncestors(); }
void TExplorerFormState::SetShowAncestors(bool Value) { SetActionChecked(FExplorer, "ShowAncestorRefsAction", Value); }
bool TExplorerFormState::ShowAutomatedFilter() const { return FExplorer->FShowAutomatedFilter; }
// This setting and WarnExcludeModule have no action behind them here; they are read from and
// written to the frame's fields directly.
void TExplorerFormState::SetShowAutomatedFilter(bool Value) { FExplorer->FShowAutomatedFilter = Value; }
bool TExplorerFormState::ShowContainedRegions() const { return FExplorer->ShowContainedRegions(); }
void TExplorerFormState::SetShowContainedRegions(bool Value) {
  SetActionChecked(FExplorer, "ShowContainedRegionsAction", Value);
}
bool TExplorerFormState::ShowContainers() const { return FExplorer->ShowContainers(); }
void TExplorerFormState::SetShowContainers(bool Value) { SetActionChecked(FExplorer, "ContainersFilterAction", Value); }
bool TExplorerFormState::ShowInterfaceSupport() const { return FExplorer->ShowInterfaceSupport(); }
void TExplorerFormState::SetShowInterfaceSupport(bool Value) {
  SetActionChecked(FExplorer, "ShowInterfaceRefsAction", Value);
}
bool TExplorerFormState::ShowLocalProcs() const { return FExplorer->ShowLocalProcs(); }
void TExplorerFormState::SetShowLocalProcs(bool Value) { SetActionChecked(FExplorer, "LocalProcFilterAction", Value); }
bool TExplorerFormState::ShowTypes() const { return FExplorer->ShowTypes(); }
void TExplorerFormState::SetShowTypes(bool Value) { SetActionChecked(FExplorer, "TypesFilterAction", Value); }
bool TExplorerFormState::ShowUnhandledTypes() const { return FExplorer->ShowUnhandledTypes(); }
void TExplorerFormState::SetShowUnhandledTypes(bool Value) {
  SetActionChecked(FExplorer, "UnhandledTypesFilterAction", Value);
}
int TExplorerFormState::TipsHeight() const { return FExplorer->TipsHeight(); }
void TExplorerFormState::SetTipsHeight(int Value) { FExplorer->SetTipsHeight(Value); }
TVisibilities TExplorerFormState::VisibilityFilter() const {
  // The checked buttons only: the controller's reading also admits the visibilities whose
  // buttons the selected content hides, which would widen the stored filter.
  TVisibilityFilterController* C = FExplorer->VisibilityController();
  // Without a controller there are no buttons to read, and the result is the empty set, even
  // without scAutomated.
  if (!C) return {};
  // scAutomated is in the result whatever the buttons say, so with a controller and no button
  // checked the set still holds this one element.
  TVisibilities Result{scAutomated};
  for (int I = 0; I < TVisibilityFilterController::ActionCount; ++I)
    if (C->Actions(I) && C->Actions(I)->Checked()) Result += TVisibilityFilterController::VisibilityMap[size_t(I)];
  // Only for Pascal is the set widened, and that is done in place after the buttons are gathered,
  // so the stored filter already holds the added visibilities.
  if (C->Language() == lanPascal) C->ExpandVisibilities(Result);
  return Result;
}
void TExplorerFormState::SetVisibilityFilter(TVisibilities Value) {
  // With no controller yet the stored filter is dropped and not kept for later, so the controller
  // has to exist before LoadState runs.
  if (FExplorer->VisibilityController()) FExplorer->VisibilityController()->SetVisibilities(Value);
}
bool TExplorerFormState::WarnExcludeModule() const { return FExplorer->FWarnExcludeModule; }
void TExplorerFormState::SetWarnExcludeModule(bool Value) { FExplorer->FWarnExcludeModule = Value; }

// --- registry -------------------------------------------------------------------------------

int TKvExplorerForm::TipsHeight() const {
  // The shown tips window's height; the kept one while it is hidden.
  const QList<int> Sizes = FTipWindowSplitter->sizes();
  // Entry 1 of the splitter is the tips window. Sizes of {400, 120} with the window shown give
  // 120; a hidden window or sizes of {400, 0} give the remembered FTipsHeight.
  return FTipWindow->isVisible() && Sizes.size() == 2 && Sizes[1] > 0 ? Sizes[1] : FTipsHeight;
}

void TKvExplorerForm::SetTipsHeight(int Value) {
  // Zero and negative heights are refused, so a bad stored value cannot collapse the panel or
  // replace the remembered height.
  if (Value <= 0) return;
  FTipsHeight = Value;
  const QList<int> Sizes = FTipWindowSplitter->sizes();
  if (FTipWindow->isVisible() && Sizes.size() == 2) {
    // The total stays the same and the upper part gives or takes the difference: {500, 100} with a
    // Value of 150 becomes {450, 150}. A Value above the total would make the upper part negative,
    // hence the lower bound of 0.
    FTipWindowSplitter->setSizes({std::max(0, Sizes[0] + Sizes[1] - Value), Value});
    // Reads the panel's real height back into FTipsHeight with a floor of 60, so for a shown panel
    // the remembered height can differ from Value.
    TipWindowResize();
  }
}

void TKvExplorerForm::LoadState() {
  // The setters check the filter actions one after another, so the whole load runs inside one
  // filter lock. The catch block releases it before rethrowing, which keeps lock and unlock paired
  // on both ways out.
  LockFilter();
  try {
    TRegistry R;
    // When the key cannot be opened the current settings stay as they are, and the shortcuts are
    // still tried below.
    if (R.OpenKeyReadOnly(ExplorerRegistryKey())) {
      // The object holds no settings of its own: its setters write straight through to this frame,
      // so it can be dropped as soon as the load is done.
      TExplorerFormState State(this);
      LoadInstanceFromRegistry(&State, R);
      R.CloseKey();
    }
    const struct {
      TActionList* List;
      const char* Key;
    } Lists[] = {{ActionListOf(xalMain), "\\MainShortcuts"},
                 {ActionListOf(xalContents), "\\ContentsShortcuts"},
                 {ActionListOf(xalDetails), "\\DetailsShortcuts"},
                 {GetDocEditorActions(), "\\DocShortcuts"}};
    for (const auto& L : Lists) {
      // A list can be null, for example when there are no documentation actions; its shortcuts are
      // then left out.
      if (!L.List) continue;
      const QString Key = ExplorerRegistryKey() + QLatin1StringView(L.Key);
      // The key with the "Ex" suffix is tried first, and the plain one is opened only when that
      // fails. For the main list this means MainShortcutsEx, then MainShortcuts, and just one of
      // the two is read.
      if (R.OpenKeyReadOnly(Key + QStringLiteral("Ex")) || R.OpenKeyReadOnly(Key)) {
        LoadActionShortcuts(L.List, R);
        R.CloseKey();
      }
    }
  } catch (...) {
    UnLockFilter();
    throw;
  }
  UnLockFilter();
}

// Stores the published settings through the same table that LoadState uses. The shortcut keys
// LoadState reads are not written here.
void TKvExplorerForm::SaveState() {
  TRegistry R;
  // The second argument lets the key be created on the first save. If it still cannot be opened
  // the save is silently skipped.
  if (!R.OpenKey(ExplorerRegistryKey(), true)) return;
  TExplorerFormState State(this);
  SaveInstanceToRegistry(&State, R);
  R.CloseKey();
}

// --- desktop --------------------------------------------------------------------------------

void TKvExplorerForm::LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) {
  Trace(QStringLiteral("Explorer.LoadWindowState.Enter"));
  // The present layout is the default, so a desktop file without the value changes nothing. The
  // layout comes first because the choice of splitter further down depends on it.
  JarnexOptions()->SetLayout(Desktop.ReadInteger(Section, QStringLiteral("Layout"), JarnexOptions()->Layout()));
  // The options' change reaches the frame through its observer; a frame not yet observing
  // takes the layout itself.
  SetLayout(JarnexOptions()->Layout());
  // A desktop without a split keeps the default one, which follows the size.
  const int Stored = Desktop.ReadInteger(Section, QStringLiteral("Split"), -1);
  // The -1 stands for "not stored", and a stored 0 is treated alike: both fall back to GetSplit().
  // A stored 240 is used as it is.
  const int Split = Stored > 0 ? Stored : GetSplit();
  SetSplit(Split);
  // Kept so that ApplyLoadedSplitState can set the split once more.
  FLoadedSplit = Split;
  // Only a split that was really stored stops the frame from adjusting the split to its size.
  if (Stored > 0) FSplitFollowsSize = false;
  // Layout 1 uses the horizontal splitter and any other value the vertical one. The closed flag
  // belongs to the splitter of the layout in force, so this is picked only after SetLayout.
  TKvShutter* S = FLayout == 1 ? FHSplitter : FVSplitter;
  S->SetIsClosed(Desktop.ReadBool(Section, QStringLiteral("ContentsClosed"), S->IsClosed()));
  Trace(QStringLiteral("Explorer.LoadWindowState.Exit"));
}

// Writes the three values LoadWindowState reads, under the same names, so the two methods must
// change together. The unnamed flag makes no difference to what is stored.
void TKvExplorerForm::SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool) {
  Trace(QStringLiteral("Explorer.SaveWindowState.Enter"));
  Desktop.WriteInteger(Section, QStringLiteral("Layout"), JarnexOptions()->Layout());
  Desktop.WriteInteger(Section, QStringLiteral("Split"), GetSplit());
  // The same choice as in LoadWindowState: the closed flag is taken from the splitter the current
  // layout uses.
  const TKvShutter* S = FLayout == 1 ? FHSplitter : FVSplitter;
  Desktop.WriteBool(Section, QStringLiteral("ContentsClosed"), S->IsClosed());
  Trace(QStringLiteral("Explorer.SaveWindowState.Exit"));
}

void TKvExplorerForm::ApplyLoadedSplitState() {
  // Zero means that no loaded split is waiting.
  if (FLoadedSplit == 0) return;
  const int Split = FLoadedSplit;
  // Cleared before use, so a loaded split is applied here once and later calls do nothing until
  // LoadWindowState sets it again.
  FLoadedSplit = 0;
  // The stored split wins over the first showing's third.
  FSplitPending = false;
  SetSplit(Split);
}

// --- per-module state -----------------------------------------------------------------------

void TKvExplorerForm::SaveModuleState(TExplorerModuleState* State) {
  if (!State || !FTreeState) return;
  // FTreeState is the one working copy that all modules share. It must first take in the tree's
  // present state, or the module would be given what an earlier module left there.
  FTreeState->SaveState();
  State->Assign(*FTreeState);
}

void TKvExplorerForm::LoadModuleState(TExplorerModuleState* State, const QString& ModuleName) {
  Trace(QStringLiteral("<< START Loading Module State"));
  // A default selection still waiting belongs to the module shown before, so it is forgotten even
  // when there is no state to load.
  FDefaultSelectModule.clear();
  if (!State || !FTreeState) {
    Trace(QStringLiteral("<< END Loading Module State"));
    return;
  }
  LockFilter();
  try {
    // The reverse of SaveModuleState: the module's state is copied into the shared working copy,
    // from which the tree is then restored.
    State->AssignTo(*FTreeState);
    const TRestoreMask Saved = FTreeState->RestoreMask();
    // The selection and the horizontal scroll position are left out of this restore only. The full
    // mask is put back on success and on failure alike, since FTreeState is used again for the
    // next module.
    FTreeState->SetRestoreMask(Saved - trSelected - trHScrollPos);
    // The metrics node is handed over before the restore and read back after it, because restoring
    // may leave the tree state with a different node.
    FTreeState->SetMetricsNode(FMetricsNode);
    try {
      FTreeState->RestoreState();
    } catch (...) {
      FTreeState->SetRestoreMask(Saved);
      throw;
    }
    FMetricsNode = FTreeState->MetricsNode();
    FTreeState->SetRestoreMask(Saved);
  } catch (...) {
    // Reached for a failure anywhere in the restore, after the inner block has put the mask back;
    // without it the filter would stay locked.
    UnLockFilter();
    throw;
  }
  UnLockFilter();
  UpdateContentsActions();
  if (FMemberSearchEdit) FMemberSearchEdit->clear();
  if (State->InitialShowing()) {
    // Cleared before the attempt, so the default class is tried once for a module state whether or
    // not it can be selected.
    State->SetInitialShowing(false);
    TEditorInterface* Editor = GetEditorInterface();
    int Line = -1;
    int Column = 0;
    if (JarnexOptions()->SelectDefaultClass() && Editor && Editor->GetCursorPos(Line, Column) && Line == 0) {
      Trace(QStringLiteral("::Selecting default class"));
      if (SelectDefaultContainer() && FContentsTree->Selected()) {
        Trace(QStringLiteral("::Before Locate Selected Contents"));
        LocateSelectedContents();
        Trace(QStringLiteral("::After Locate Selected Contents"));
      } else {
        // Nothing could be selected now, so the module's name is noted as still waiting for its
        // default selection; the next LoadModuleState clears it.
        FDefaultSelectModule = ModuleName;
      }
    }
  }
  Trace(QStringLiteral("<< END Loading Module State"));
}

}  // namespace kyx
