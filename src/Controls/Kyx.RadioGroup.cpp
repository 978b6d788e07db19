/*
 * Keeps a list of captions, one radio button for each, and the index of the checked one in step.
 * New items rebuild the buttons, which are then placed in the grid and checked from the stored
 * index. A click travels from the button group to FItemIndex and on to itemClicked.
 */
#include "Controls/Kyx.RadioGroup.h"

#include "World/AppExceptions.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QSignalBlocker>

namespace kyx {

TRadioGroup::TRadioGroup(QWidget* Parent)
    : QGroupBox(Parent), FGroup(new QButtonGroup(this)), FLayout(new QGridLayout(this)) {
  FGroup->setExclusive(true);
  connect(FGroup, &QButtonGroup::idClicked, this, GuardedSlot([this](int Id) {
            // A click on the button that is already checked reports its id too; it is dropped
            // here.
            if (Id == FItemIndex) return;
            FItemIndex = Id;
            Q_EMIT itemClicked(Id);
          }));
}

TRadioGroup::~TRadioGroup() = default;

void TRadioGroup::SetItems(const QStringList& Value) {
  FItems = Value;
  // This must come before the rebuild, which checks the button at FItemIndex when it ends.
  if (FItemIndex >= FItems.size()) FItemIndex = -1;
  RebuildButtons();
}

void TRadioGroup::SetItemIndex(int Value) {
  if (Value < 0 || Value >= FItems.size()) Value = -1;
  FItemIndex = Value;
  // An exclusive group keeps one button checked: unchecking needs the exclusivity off.
  const QSignalBlocker blocker(FGroup);
  FGroup->setExclusive(false);
  for (int i = 0; i < FButtons.size(); ++i) FButtons[i]->setChecked(i == Value);
  FGroup->setExclusive(true);
}

void TRadioGroup::SetColumns(int Value) {
  Value = qMax(1, Value);
  if (Value == FColumns) return;
  FColumns = Value;
  ArrangeButtons();
}

void TRadioGroup::RebuildButtons() {
  qDeleteAll(FButtons);
  FButtons.clear();
  for (int i = 0; i < FItems.size(); ++i) {
    auto* button = new QRadioButton(FItems[i], this);
    // The id is the item's index, which is what the click handler stores.
    FGroup->addButton(button, i);
    FButtons << button;
  }
  ArrangeButtons();
  SetItemIndex(FItemIndex);
}

void TRadioGroup::ArrangeButtons() {
  for (QRadioButton* button : FButtons) FLayout->removeWidget(button);
  // The rows are rounded up: 5 items in 2 columns give (5 + 1) / 2 = 3 rows, so item 3 lands in
  // row 0 of column 1. Without buttons the loop below does not run.
  const int rows = (int(FButtons.size()) + FColumns - 1) / FColumns;
  for (int i = 0; i < FButtons.size(); ++i) FLayout->addWidget(FButtons[i], i % qMax(1, rows), i / qMax(1, rows));
}

}  // namespace kyx
