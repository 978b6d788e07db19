/*
 * Maps calling conventions to combo box indexes by ordinal, so the item order must stay the enum
 * order.
 */
#include "Controls/CallConvSelectors.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace kyx {

void TCallConventionHelper::SetAsInteger(int Value) {
  if (Value >= 0 && Value < CallConventionCount) FValue = static_cast<TCallConvention>(Value);
}

void TCallConventionHelper::FillItems(QStringList& Items) {
  Items.clear();
  for (int c = 0; c < CallConventionCount; ++c) Items << CallConventionStr(static_cast<TCallConvention>(c));
}

void TCallConventionHelper::FillItems(QComboBox* Combo) {
  QStringList items;
  FillItems(items);
  // Keeps the combo's own signals quiet while its items are replaced.
  const QSignalBlocker blocker(Combo);
  Combo->clear();
  Combo->addItems(items);
  // Qt may select the first item added to an empty combo; this leaves none selected.
  Combo->setCurrentIndex(-1);
}

}  // namespace kyx
