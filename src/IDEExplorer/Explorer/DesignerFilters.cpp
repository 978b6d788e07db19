/*
 * Decides which rows of a member list survive for classes tied to a designer, and how the
 * survivors are marked. CreateFilter picks the variant. AdjustMemberFilter must run before
 * ApplyFilter on the same object, because it stores the flags or member kinds that ApplyFilter
 * reads. ApplyFilter then walks the display cache backwards, deleting hidden rows and changing the
 * image or kind order of others. The VCL variant first collects control and handler names and
 * matches rows against them, while the text variant questions the designer row by row.
 */
#include "IDEExplorer/Explorer/DesignerFilters.h"

#include "Common/Kyx.ImagesConst.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/Kyx.Explorer.Filter.h"
#include "Engine/ClassItems.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"

namespace kyx {

namespace {

using TComponentTypes = TSet<TKvComponentType, 8>;
constexpr TComponentTypes AllComponentTypes{mctNoComponent, mctNonVisual, mctTControl};

// Marks a component or control row; other types change nothing.
void MarkComponentRow(TCacheItem* Row, TKvComponentType Type) {
  if (Type == mctNonVisual) {
    Row->KindImage = KYXIMG_FILTER_TCOMPONENT;
    Row->KindOrder = mkoComponent;
  } else if (Type == mctTControl) {
    Row->KindImage = KYXIMG_FILTER_TCONTROL;
    Row->KindOrder = mkoTControl;
  }
}

}  // namespace

// --- the base ---------------------------------------------------------------------------------

std::unique_ptr<TDesignerFilter> TDesignerFilter::CreateFilter(TCodeItem* ParentItem, TDisplayCache* Details,
                                                               TMembersFilter* MembersFilter) {
  // A null members filter ends in the text variant, whose ApplyFilter returns early because
  // Designer() is then null too. The VCL variant dereferences FMembersFilter unchecked and relies
  // on being created only with a non-null one.
  TDesignerInterface* designer = MembersFilter ? MembersFilter->DsgnInterface() : nullptr;
  if (MembersFilter && MembersFilter->IsDesignerClass() && designer && designer->IsVCLComponentBased())
    return std::make_unique<TVCLComponentDesignerFilter>(ParentItem, Details, MembersFilter);
  return std::make_unique<TTextDesignFilter>(ParentItem, Details, MembersFilter);
}

void TDesignerFilter::AdjustMemberFilter(TCodeItems&, TVisibilities&) {}

void TDesignerFilter::ApplyFilter(TClassItem*) {}

TDesignerInterface* TDesignerFilter::Designer() const {
  return FMembersFilter ? FMembersFilter->DsgnInterface() : nullptr;
}

// --- VCL designers ----------------------------------------------------------------------------

void TVCLComponentDesignerFilter::AdjustMemberFilter(TCodeItems& MemberKinds, TVisibilities& Visibilities) {
  const TJarnexOptions* options = JarnexOptions();
  FHideComponents = FMembersFilter->HideComponents();
  // Without the split option controls have no switch of their own and follow the components. With
  // the option off and components hidden, both flags are true, so hiding event handlers as well
  // drops scDefault below.
  FHideControls = options->SplitControls() ? FMembersFilter->HideControls() : FHideComponents;
  FHideEventHandlers = FMembersFilter->HideEventHandlers();
  // With all three hidden the designer-managed part of the class disappears.
  if (FHideEventHandlers && FHideComponents && FHideControls) Visibilities.Exclude(scDefault);
  // Must come after the exclusion above, since it tests the narrowed visibilities. When both sorts
  // are hidden no split is needed: ApplyFilter then treats each such field as mctNonVisual, which
  // is not admitted either.
  FSplitControls = options->SplitControls() && FMembersFilter->DesignerClassType() == mctTControl &&
                   MemberKinds.Contains(ckField) && Visibilities.Contains(scDefault) &&
                   !(FHideComponents && FHideControls);
  FSplitEventhandlers = !FHideEventHandlers && options->SplitEventHandlers() && MemberKinds.Contains(ckMethod) &&
                        Visibilities.Contains(scDefault);
}

void TVCLComponentDesignerFilter::ApplyFilter(TClassItem* RootClass) {
  TDesignerInterface* designer = Designer();
  TComponentTypes admitted = AllComponentTypes;
  if (FHideComponents) admitted.Exclude(mctNonVisual);
  if (FHideControls) admitted.Exclude(mctTControl);

  if (designer && RootClass) {
    // The controls the root declares itself: those inherited from an ancestor form have no
    // field in this class.
    const TDesignerComponent* root = designer->GetRootComponent();
    // The name comparison keeps the components of another class out of FControls. When it fails,
    // the set stays empty and the fields below count as plain components.
    if (FSplitControls && root && SameText(root->ClassName, RootClass->Name()))
      for (int i = 0; i < RootClass->ChildCount(); ++i) {
        TCodeItem* child = RootClass->Children(i);
        if (child->Kind() == ckField && child->Visibility() == scDefault &&
            designer->GetComponentType(child) == mctTControl)
          FControls.insert(child->Name().toCaseFolded(), true);
      }
    if (FSplitEventhandlers) {
      const bool splitOnCreate = JarnexOptions()->SplitOnCreateHandler();
      TEventInfoList infos;
      designer->GetEventHandlerInfo(RootClass->Name(), QString(), infos);
      for (int i = 0; i < infos.Count(); ++i) {
        const TEventHandlerInfo* info = infos.Infos(i);
        const QString key = info->Handler.toCaseFolded();
        // The first event reported for a handler fixes its order. A method wired to OnCreate and
        // then to OnClick keeps mkoEventConstructor; reported the other way round, it gets
        // mkoEventhandler.
        if (FWiredEventhandlers.contains(key)) continue;
        TMemberKindOrder order = mkoEventhandler;
        if (splitOnCreate && SameText(info->Event, u"OnCreate"))
          order = mkoEventConstructor;
        else if (splitOnCreate && SameText(info->Event, u"OnDestroy"))
          order = mkoEventDestructor;
        FWiredEventhandlers.insert(key, order);
      }
    }
  }

  // Counting down keeps the index valid: deleting row 5 shifts only the rows after it, which have
  // already been handled.
  for (int i = FDetails->Count() - 1; i >= 0; --i) {
    TCacheItem* row = FDetails->Rows(i);
    const TCodeItem* member = row->Item;
    if (!member || member->Visibility() != scDefault) continue;
    if (member->Kind() == ckField) {
      // A field is never classed as mctNoComponent here, so a default visibility field that is not
      // a known control is hidden or marked as a component.
      const TKvComponentType type = FSplitControls && IsControl(member->Name()) ? mctTControl : mctNonVisual;
      if (!admitted.Contains(type)) {
        FDetails->Delete(i);
        continue;
      }
      MarkComponentRow(row, type);
    } else if (member->Kind() == ckMethod) {
      if (FHideEventHandlers) {
        FDetails->Delete(i);
        continue;
      }
      // Methods without a wired event keep the image and order they came with.
      if (FSplitEventhandlers)
        if (const auto found = FWiredEventhandlers.constFind(member->Name().toCaseFolded());
            found != FWiredEventhandlers.constEnd()) {
          row->InfoIndex = KYXIMG_WIRED_EVENT_HANDLER;
          row->KindOrder = found.value();
        }
    }
  }
  // Entries left behind would win over fresh ones in a later call, because known handlers are
  // skipped while collecting.
  FControls.clear();
  FWiredEventhandlers.clear();
}

// --- other designers --------------------------------------------------------------------------

void TTextDesignFilter::AdjustMemberFilter(TCodeItems& MemberKinds, TVisibilities&) { FMemberFilter = MemberKinds; }

// Without a designer the rows stay as collected.
void TTextDesignFilter::ApplyFilter(TClassItem*) {
  TDesignerInterface* designer = Designer();
  if (!designer) return;
  const TJarnexOptions* options = JarnexOptions();
  const bool distinguish = options->SplitControls() && FMembersFilter->DesignerClassType() == mctTControl;
  TComponentTypes admitted = AllComponentTypes;
  // When controls are told apart, each switch acts alone: hidden components with visible controls
  // admit mctNoComponent and mctTControl. Otherwise HideControls is not consulted, and controls
  // vanish together with the components.
  if (FMemberFilter.Contains(ckField)) {
    if (FMembersFilter->HideComponents()) {
      admitted = TComponentTypes{mctNoComponent};
      if (distinguish) admitted.Include(mctTControl);
    }
    if (distinguish && FMembersFilter->HideControls()) admitted.Exclude(mctTControl);
  }
  for (int i = FDetails->Count() - 1; i >= 0; --i) {
    TCacheItem* row = FDetails->Rows(i);
    TCodeItem* member = row->Item;
    if (!member) continue;
    if (member->Kind() == ckField) {
      // Only the first branch can yield mctTControl. Ordinary fields come out as mctNoComponent,
      // which stays admitted and which MarkComponentRow leaves unmarked.
      const TKvComponentType type = distinguish                     ? designer->GetComponentType(member)
                                    : designer->IsComponent(member) ? mctNonVisual
                                                                    : mctNoComponent;
      if (!admitted.Contains(type)) {
        FDetails->Delete(i);
        continue;
      }
      MarkComponentRow(row, type);
    } else if (member->Kind() == ckMethod && designer->IsEventHandler(member)) {
      if (FMembersFilter->HideEventHandlers()) {
        FDetails->Delete(i);
      } else if (options->SplitEventHandlers()) {
        row->KindImage = KYXIMG_FILTER_EVENT_HANDLER;
        row->KindOrder = mkoEventhandler;
      }
    }
  }
}

}  // namespace kyx
