// The explorer frame's member filters: the filter actions, their lock and re-run, the settings
// object the members builder reads, the filter bar's layout and "Show All Members".
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Controls/SizingPanels.h"
#include "Editing/ModuleEditors.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/Explorer/VisibilityFilters.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"

#include <QMenu>

namespace kyx {

namespace {

// An action that FindAction does not find counts as unchecked, so for such a name the Show getters
// below answer false and the Hide getters, which negate this result, answer true.
bool IsChecked(const TKvExplorerForm* Frame, const char* Name) {
  const TCustomAction* A = Frame->FindAction(QLatin1StringView(Name));
  return A && A->Checked();
}

// The five kind filters and their kinds.
const struct {
  const char* Name;
  TCodeItemKind Kind;
} KindFilters[] = {{"FieldFilterAction", ckField},
                   {"MethodFilterAction", ckMethod},
                   {"PropertyFilterAction", ckProperty},
                   {"EventFilterAction", ckEvent},
                   {"ResClauseFilterAction", ckResClause}};

}  // namespace

// Built afresh from the five buttons at each call; with none checked the set is empty.
TCodeItems TKvExplorerForm::GetClassMemFilter() const {
  TCodeItems Result;
  for (const auto& F : KindFilters)
    if (IsChecked(this, F.Name)) Result += F.Kind;
  return Result;
}

// Under the lock the five SetChecked calls cannot each start a rebuild; UnLockFilter then runs
// FilterChange once. A set of ckField and ckEvent checks the first and fourth action and unchecks
// the other three. Unlike IsChecked this has no null test, so all five actions must exist before
// the first call.
void TKvExplorerForm::SetClassMemFilter(TCodeItems Value) {
  LockFilter();
  for (const auto& F : KindFilters) FindAction(QLatin1StringView(F.Name))->SetChecked(Value.Contains(F.Kind));
  UnLockFilter();
}

// The Hide getters are the negation of their button: a checked button means the items are shown.
// The Show getters further down return the button's state as it is.
bool TKvExplorerForm::HideAccessors() const { return !IsChecked(this, "AccessorsFilterAction"); }
bool TKvExplorerForm::HideComponents() const { return !IsChecked(this, "ComponentFilterAction"); }
bool TKvExplorerForm::HideControls() const { return !IsChecked(this, "ControlFilterAction"); }
bool TKvExplorerForm::HideEventHandlers() const { return !IsChecked(this, "EventHandlerFilterAction"); }
bool TKvExplorerForm::HideRegions() const { return !IsChecked(this, "RegionFilterAction"); }
bool TKvExplorerForm::ShowContainers() const { return IsChecked(this, "ContainersFilterAction"); }
bool TKvExplorerForm::ShowTypes() const { return IsChecked(this, "TypesFilterAction"); }
bool TKvExplorerForm::ShowUnhandledTypes() const { return IsChecked(this, "UnhandledTypesFilterAction"); }
bool TKvExplorerForm::ShowLocalProcs() const { return IsChecked(this, "LocalProcFilterAction"); }
bool TKvExplorerForm::ShowAncestors() const { return IsChecked(this, "ShowAncestorRefsAction"); }
bool TKvExplorerForm::ShowInterfaceSupport() const { return IsChecked(this, "ShowInterfaceRefsAction"); }
bool TKvExplorerForm::ShowContainedRegions() const { return IsChecked(this, "ShowContainedRegionsAction"); }

// Setting the same type again does nothing. A new type only updates which buttons and detail
// actions are offered; the filter itself is not run from here.
void TKvExplorerForm::SetDesignerClassType(TKvComponentType Value) {
  if (Value == FDesignerClassType) return;
  FDesignerClassType = Value;
  UpdateMemberTypeFilter();
  UpdateDetailsActions();
}

// Locks nest. Going from 2 to 1 does nothing, and going from 1 to 0 runs the filter, so a group of
// changes inside an outer lock costs one rebuild. Each call needs a LockFilter before it.
void TKvExplorerForm::UnLockFilter() {
  KYX_ASSERT(FFilterLock > 0, "UnLockFilter without LockFilter");
  if (--FFilterLock == 0) FilterChange(this);
}

void TKvExplorerForm::FilterActionExecute(TCustomAction*) { FilterChange(this); }

void TKvExplorerForm::FilterChange(TObject*) {
  // A change made under a lock is not lost, because the last UnLockFilter comes back here. Without
  // a selected contents node there is nothing to build members for.
  if (FilterLocked() || FDestroying || !FContentsTree->Selected()) return;
  // Items of a tree the cache has replaced are not looked at again: rebuild from the new one.
  if (RefreshWhenStale()) return;
  // Has to come before RebuildDetails, while the list still holds the rows of the previous run.
  BookmarkMembers();
  RebuildDetails(GetSelectedContents());
  // Counts only the runs that got as far as the rebuild, not the calls that returned early above.
  ++FFilterRuns;
  // The member at the editor cursor again, without widening a filter.
  if (!IsSearchResults()) LocateEditorPos(true, nullptr, false);
}

// Changes visibility only. The checked state of a hidden button stays as it was, and
// HideComponents, HideControls and HideEventHandlers go on reading it.
void TKvExplorerForm::UpdateMemberTypeFilter() {
  const bool Designer = IsDesignerClass();
  FindAction(QStringLiteral("ComponentFilterAction"))->SetVisible(Designer);
  FindAction(QStringLiteral("EventHandlerFilterAction"))->SetVisible(Designer);
  FindAction(QStringLiteral("ControlFilterAction"))
      ->SetVisible(FDesignerClassType == mctTControl && JarnexOptions()->SplitControls());
}

void TKvExplorerForm::UpdateFilterLayout() {
  UpdateMemberTypeFilter();
  FilterChange(this);
}

// Both menus show the same action objects, so checking an entry in one shows in the other.
// Clearing is harmless to them: QMenu::clear deletes only actions the menu itself owns and no
// other widget shows, which here are the separators of the last pass. Entries that are not a
// TCustomAction turn into separators.
void TKvExplorerForm::ReplicateMemberTypeFilter() {
  FCustomizeTypeFilterMenu->clear();
  for (QAction* Entry : FMemberTypeFilterMenu->actions()) {
    if (Entry->isSeparator() || !qobject_cast<TCustomAction*>(Entry))
      FCustomizeTypeFilterMenu->addSeparator();
    else
      FCustomizeTypeFilterMenu->addAction(Entry);
  }
}

void TKvExplorerForm::CreateVisibilityFilter() {
  FVisibilityController = new TVisibilityFilterController(this);
  std::array<TCustomAction*, TVisibilityFilterController::ActionCount> Actions{};
  // The order matters: each name's index is its action's position in the array handed to
  // SetActions.
  const char* Names[] = {"actFilterVisibilityDefault", "actFilterVisibilityPrivate", "actFilterVisibilityProtected",
                         "actFilterVisibilityPublic", "actFilterVisibilityPublished"};
  for (int I = 0; I < TVisibilityFilterController::ActionCount; ++I) {
    TCustomAction* A = FindAction(QLatin1StringView(Names[I]));
    Actions[size_t(I)] = A;
    // In the VCL, group index 0 means no group, so checking one visibility does not uncheck the
    // others and any combination can be chosen.
    A->SetGroupIndex(0);
    A->OnExecute = [this, A](TObject*) { FVisibilityController->ActionExecute(A); };
  }
  FVisibilityController->SetActions(Actions);
  FVisibilityController->Lock();
  // The empty set is assigned before OnFilterChange is attached, so this first assignment cannot
  // reach FilterChange.
  FVisibilityController->SetVisibilities({});
  FVisibilityController->OnFilterChange = [this](TObject*) { FilterChange(this); };
  FVisibilityController->UnLock();
  for (TCustomAction* A : Actions) {
    FMemberVisibilityFilterMenu->addAction(A);
    FCustomizeVisibilityFilterMenu->addAction(A);
  }
}

// The chosen visibilities apply only where they mean something: contents whose classifier supports
// visibility, or search results. Everywhere else all visibilities are returned, so that buttons
// checked earlier for a class do not hide items that have no visibility. Without a language of its
// own the frame asks DefaultLanguage.
TVisibilities TKvExplorerForm::EffectiveVisFilter() const {
  TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
  TClassifierKind* Classifier = L ? L->ClassifierKind(FCurContent) : nullptr;
  const bool Search = FCurContent == ckCustom && FCurCustomKind == xckSearchResults;
  if ((Classifier && Classifier->SupportsVisibility()) || Search) return FVisibilityController->Visibilities();
  return AllVisibilities;
}

// Created at the first call and handed out again after that. The frame keeps ownership, so callers
// must not delete it.
TMembersFilter* TKvExplorerForm::GetCurrentFilter() {
  if (!FCurrentFilter) FCurrentFilter = std::make_unique<TMembersFilter>();
  return FCurrentFilter.get();
}

// Copies the frame's present state into the filter object. The object does not follow the buttons
// by itself, so this has to run again before a build that should see a change.
void TKvExplorerForm::UpdateCurrentFilter() {
  TMembersFilter* F = GetCurrentFilter();
  F->SetClassMemFilter(GetClassMemFilter());
  F->SetCurContent(FCurContent);
  F->SetCurCustomKind(FCurCustomKind);
  F->SetDesignerClassType(FDesignerClassType);
  F->SetDsgnInterface(GetDsgnInterface());
  F->SetVisiblities(EffectiveVisFilter());
  F->SetHideComponents(HideComponents());
  F->SetHideControls(HideControls());
  F->SetHideEventHandlers(HideEventHandlers());
  F->SetHideRegions(HideRegions());
  // The search text counts only while its panel is visible; text left in the edit of a closed
  // panel filters nothing.
  F->SetMemberSearchText(FMemberSearchPanel->isVisible() && FMemberSearchEdit ? FMemberSearchEdit->text() : QString());
  F->SetModule(GetModule());
  TModuleEditor* Editor = FModuleLink ? FModuleLink->GetModuleEditor() : nullptr;
  F->SetUnmovableItems(Editor ? Editor->UnmovableItems() : TCodeItems{});
  F->SetRearrangeMode(FRearrangeMode);
  // The filter states this one the other way round: a checked button makes HideAccessors false and
  // so passes true here.
  F->SetShowAccessors(!HideAccessors());
  F->SetShowContainers(ShowContainers());
  F->SetShowLocalProcs(ShowLocalProcs());
  F->SetShowTypes(ShowTypes());
  F->SetShowUnhandledTypes(ShowUnhandledTypes());
}

void TKvExplorerForm::actFilterAllMembersExecute(bool CtrlHeld) {
  if (!FPropertyFilter) return;
  // The buttons and their actions' checked states only: no filter runs until the next one.
  LockFilter();
  if (CtrlHeld)
    FPropertyFilter->Toggle();
  else
    FPropertyFilter->SetDown(!FPropertyFilter->IsDown());
  // Lowered directly because UnLockFilter would run FilterChange on reaching zero, which is what
  // must not happen here.
  --FFilterLock;
}

}  // namespace kyx
