/*
 * Runs a panel of toggle buttons, one for each filterable code item kind, plus a show-all button.
 * FButtons is indexed by kind and each button's tag holds its kind, so code can go either way
 * between the two. Visible and enabled kinds are separate sets from the pressed state: hiding or
 * disabling a kind does not itself raise its button. The constructor fills the sets before
 * CreateButtons, which reads them.
 */
#include "Controls/CodeItemFltr.h"

#include "Common/Kyx.ImageProvider.h"
#include "Common/Kyx.ImagesConst.h"
#include "Controls/ImgButtons.h"
#include "Engine/CodeItems.h"
#include "Platform/Vcl/ImgList.h"

#include <QEvent>

namespace kyx {

namespace {

constexpr TCodeItems InitialItems = TCodeItems::Range(ckClass, ckResClause);
// The kinds on one side of the separator; HasSeparator compares the visible kinds with this run.
constexpr TCodeItems TypeRun = TCodeItems::Range(ckClass, ckRecordHelper);

std::array<TCodeItemKind, 32> MakeItemOrderMap() {
  std::array<TCodeItemKind, 32> map{};
  for (int i = 0; i < 32; ++i) map[size_t(i)] = TCodeItemKind(i);
  // Starting from the identity, two runs of seven are written over positions 4 to 10 and 18 to 24.
  // Each kind appears once only while the two runs together occupy those same ordinals; otherwise
  // some kind would be missing from the order and its button never placed.
  for (int i = 0; i < 7; ++i) {
    map[size_t(4 + i)] = TCodeItemKind(ckClass + i);
    map[size_t(18 + i)] = TCodeItemKind(ckModuleSection + i);
  }
  return map;
}

}  // namespace

const std::array<TCodeItemKind, 32>& ItemOrderMap() {
  static const std::array<TCodeItemKind, 32> map = MakeItemOrderMap();
  return map;
}

TCodeItemFilter::TCodeItemFilter(QWidget* Parent)
    : TFilterButtonPanel(Parent, MinButtonSize),
      FEnabledItems(InitialItems),
      FItems(InitialItems),
      FVisibleItems(InitialItems) {
  CreateButtons();
}

TCodeItemFilter::~TCodeItemFilter() = default;

int TCodeItemFilter::ShowAllIndex() { return KYXIMG_FILTER_ALL_MEMBERS; }

// Falls back to the shared images while no list is set or after the set one was deleted.
TCustomImageList* TCodeItemFilter::ImageList() const { return FImageList ? FImageList.data() : KyxImages; }

void TCodeItemFilter::CreateButtons() {
  for (int i = 0; i < 32; ++i) {
    const auto kind = TCodeItemKind(i);
    // Kinds skipped here have no button, which is why the loops over FButtons test for null.
    if (!FilterableCodeItems.Contains(kind)) continue;
    auto* button = new TFilterButton(this);
    FButtons[kind] = button;
    button->SetGroupIndex(FilterGroup);
    button->SetImages(ImageList());
    button->SetImageIndex(CodeItemModelImageIndex(kind));
    button->OnFilterChange = [this](TObject* Sender) { BtnFilterChange(Sender); };
    // The second placeholder reuses the first argument: "Classes" gives "@Classes|Show Classes".
    button->SetHint(Format(u"@%s|Show %0:s", {CodeItemDisplayNamePlural(kind, lanUndefined)}));
    button->SetTag(kind);
    button->SetDown(true);
    button->setEnabled(isEnabled() && FEnabledItems.Contains(kind));
    button->setHidden(!FVisibleItems.Contains(kind));
  }
  auto* showAll = new TImageSpeedButton(this);
  showAll->SetImages(ImageList());
  showAll->SetImageIndex(ShowAllIndex());
  showAll->OnClick = [this](TObject*) { ShowAllClick(); };
  showAll->SetHint(QStringLiteral("@Show all entities|Show all entities or Ctrl+Click to invert filter"));
  showAll->SetFlat(Flat());
  showAll->setEnabled(isEnabled());
  showAll->setHidden(!ShowAllVisible());
  SetShowAllButton(showAll);
  AlignButtons();
}

TCodeItems TCodeItemFilter::Items() const {
  TCodeItems result;
  // Counts pressed buttons of visible kinds only, while CollectChoice also takes hidden ones. A
  // pressed kind that gets hidden leaves this result but can return with its button.
  FVisibleItems.ForEach([&](TCodeItemKind kind) {
    if (FButtons[kind] && FButtons[kind]->Down()) result.Include(kind);
  });
  return result;
}

void TCodeItemFilter::SetItems(TCodeItems Value) {
  if (!ButtonsCreated()) return;
  Lock();
  // Sets hidden and disabled buttons too, and raises those whose kind is not in Value.
  for (TFilterButton* button : FButtons)
    if (button) button->SetDown(Value.Contains(TCodeItemKind(button->Tag())));
  UnLock();
}

void TCodeItemFilter::SetVisibleItems(TCodeItems Value) {
  // Cut down before the comparison, so kinds that cannot be filtered never count as a change.
  Value *= FilterableCodeItems;
  if (Value == FVisibleItems) return;
  FVisibleItems = Value;
  AlignButtons();
}

void TCodeItemFilter::SetEnabledItems(TCodeItems Value) {
  Value *= FilterableCodeItems;
  if (Value == FEnabledItems) return;
  FEnabledItems = Value;
  ApplyEnabledItems();
}

void TCodeItemFilter::ApplyEnabledItems() {
  for (TFilterButton* button : FButtons)
    if (button) button->setEnabled(isEnabled() && FEnabledItems.Contains(TCodeItemKind(button->Tag())));
}

void TCodeItemFilter::SetEnabled(bool Value) {
  // Must come first, because ApplyEnabledItems combines isEnabled() with the enabled kinds.
  setEnabled(Value);
  if (ShowAllButton()) ShowAllButton()->setEnabled(Value);
  ApplyEnabledItems();
}

void TCodeItemFilter::SetImageList(TCustomImageList* Value) {
  FImageList = Value;
  // Going over the children instead of FButtons also reaches the show-all button.
  for (QObject* child : children())
    if (auto* button = qobject_cast<TImageSpeedButton*>(child)) button->SetImages(ImageList());
}

void TCodeItemFilter::LinkImages() {
  IKyxImageProvider* provider = FindImageProvider(this);
  if (!provider || !KyxImages) return;
  // The old clone is deleted only after the buttons have the new one, so they are not left with a
  // freed list.
  TCustomImageList* old = FLinkedImages;
  FLinkedImages = provider->CloneImageList(16, KyxImages, this);
  SetImageList(FLinkedImages);
  delete old;
}

bool TCodeItemFilter::event(QEvent* Event) {
  const bool result = TFilterButtonPanel::event(Event);
  // The provider is looked up from this widget, so a new parent calls for a new lookup; losing the
  // parent keeps the present images.
  if (Event->type() == QEvent::ParentChange && parentWidget()) LinkImages();
  return result;
}

bool TCodeItemFilter::HasSeparator() const {
  // True only with visible kinds on both sides; with ckClass alone the second set is empty and no
  // gap is needed.
  return !(FVisibleItems * TypeRun).IsEmpty() && !(FVisibleItems - TypeRun).IsEmpty();
}

int TCodeItemFilter::ShownCount() const { return FVisibleItems.Size(); }

void TCodeItemFilter::PlaceFilterButtons(int& Offset) {
  const bool separator = HasSeparator();
  const auto& order = ItemOrderMap();
  for (int position = 0; position < int(order.size()); ++position) {
    TFilterButton* button = FButtons[order[size_t(position)]];
    if (button) {
      // A hidden kind does not advance Offset, so the buttons after it close up.
      if (FVisibleItems.Contains(order[size_t(position)]))
        PlaceButton(button, Offset);
      else
        button->setVisible(false);
    }
    // Stands outside the button test, so the gap appears even when the kind at this position is
    // hidden or has no button.
    if (position == SeparatorAfterPosition && separator) Offset += SeparatorGap;
  }
}

void TCodeItemFilter::CollectChoice() {
  TCodeItems items;
  for (TFilterButton* button : FButtons)
    if (button && button->Down()) items.Include(TCodeItemKind(button->Tag()));
  FItems = items;
}

// The class button stands in for the group that the filter buttons share, so ckClass has to remain
// a filterable kind.
void TCodeItemFilter::ShowAllClick() { FilterToggleClick(FButtons[ckClass]); }

}  // namespace kyx
