/*
 * Lays out a row or column of filter buttons and reports changes of their choice. Setters of size,
 * direction and show-all visibility end in AlignButtons, which fixes the panel's size from
 * CalcSize and then has the descendant place its buttons through PlaceButton. Until the show-all
 * button is set, layout and notification do nothing.
 */
#include "Controls/FilterButtonPanel.h"

#include "Controls/ImgButtons.h"

#include <QResizeEvent>

namespace kyx {

namespace {

// Signed overflow is undefined in C++, so the product is checked as it is formed.
int CheckedMul(int A, int B) {
  int result = 0;
  if (__builtin_mul_overflow(A, B, &result)) throw EIntOverflow("Integer overflow");
  return result;
}

int CheckedAdd(int A, int B) {
  int result = 0;
  if (__builtin_add_overflow(A, B, &result)) throw EIntOverflow("Integer overflow");
  return result;
}

}  // namespace

TFilterButtonPanel::TFilterButtonPanel(QWidget* Parent, int AButtonHeight)
    : QWidget(Parent), FButtonHeight(AButtonHeight) {}

void TFilterButtonPanel::SetButtonSize(int& Field, int Value) {
  Value = std::max(Value, int(MinButtonSize));
  if (Field == Value) return;
  const int old = Field;
  Field = Value;
  try {
    // AlignButtons computes the size before it moves anything, so on overflow restoring the field
    // is enough to undo the change.
    AlignButtons();
  } catch (...) {
    Field = old;
    throw;
  }
}

void TFilterButtonPanel::SetButtonWidth(int Value) { SetButtonSize(FButtonWidth, Value); }

void TFilterButtonPanel::SetButtonHeight(int Value) { SetButtonSize(FButtonHeight, Value); }

void TFilterButtonPanel::SetFlat(bool Value) {
  FFlat = Value;
  for (QObject* child : children())
    if (auto* button = qobject_cast<TImageSpeedButton*>(child)) button->SetFlat(Value);
}

void TFilterButtonPanel::SetShowAllVisible(bool Value) {
  FShowAllVisible = Value;
  AlignButtons();
}

void TFilterButtonPanel::SetVertical(bool Value) {
  if (FVertical == Value) return;
  FVertical = Value;
  AlignButtons();
}

void TFilterButtonPanel::SetShowAllButton(TImageSpeedButton* Button) { FShowAllBtn = Button; }

void TFilterButtonPanel::UnLock() {
  // A surplus call is ignored, so the count never goes negative.
  if (FLockCnt <= 0) return;
  if (--FLockCnt == 0) BtnFilterChange(this);
}

// Five shown filter buttons plus show-all, each 20 wide, with a gap of 8 give 6 * 20 + 8 + 1 = 129
// along the row.
QSize TFilterButtonPanel::CalcSize() const {
  const int n = ShownCount() + (FShowAllVisible && FShowAllBtn ? 1 : 0);
  const int extent = CheckedAdd(CheckedAdd(CheckedMul(n, FVertical ? FButtonHeight : FButtonWidth), SeparatorWidth()), 1);
  return FVertical ? QSize(FButtonWidth, extent) : QSize(extent, FButtonHeight);
}

void TFilterButtonPanel::PlaceButton(QWidget* Button, int& Offset) const {
  if (FVertical)
    Button->setGeometry(0, Offset, FButtonWidth, FButtonHeight);
  else
    Button->setGeometry(Offset, 0, FButtonWidth, FButtonHeight);
  Button->setVisible(true);
  Offset += FVertical ? FButtonHeight : FButtonWidth;
}

void TFilterButtonPanel::AlignButtons() {
  if (!ButtonsCreated()) return;
  const QSize size = CalcSize();
  if (this->size() != size || minimumSize() != size || maximumSize() != size) setFixedSize(size);
  int offset = 0;
  PlaceFilterButtons(offset);
  if (FShowAllVisible)
    PlaceButton(FShowAllBtn, offset);
  else
    FShowAllBtn->setVisible(false);
}

void TFilterButtonPanel::BtnFilterChange(TObject*) {
  // While locked the choice is not collected either; the outermost UnLock comes back here and does
  // both.
  if (Locked() || FNotifyBlocked || !ButtonsCreated()) return;
  CollectChoice();
  if (OnFilterChange) OnFilterChange(this);
}

void TFilterButtonPanel::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  if (!ButtonsCreated()) return;
  const QSize size = CalcSize();
  // Undoes a size imposed from outside. The nested resize event then finds the sizes equal, which
  // ends the recursion.
  if (Event->size() != size) resize(size);
}

}  // namespace kyx
