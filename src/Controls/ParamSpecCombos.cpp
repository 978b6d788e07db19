/*
 * Fills a combo box with the parameter specifiers of a language and converts between the selected
 * item and its specifier, going by the ordinal kept as item data and not by the item's text.
 */
#include "Controls/ParamSpecCombos.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace kyx {

void LoadParamSpecifiers(QComboBox* Combo, TSourceLanguageKind Language) {
  // Slots connected to the combo hear nothing of the refill or of the cleared selection.
  const QSignalBlocker blocker(Combo);
  Combo->clear();
  Combo->addItem(QStringLiteral("none"), int(psValue));
  if (Language == lanPascal)
    for (TParamSpecifier specifier : {psConst, psVar, psOut}) Combo->addItem(ParamSpecifierStr(specifier), int(specifier));
  // A combo box selects its first item by itself: loading leaves none selected.
  Combo->setCurrentIndex(-1);
}

void SetParamSpecifier(QComboBox* Combo, TParamSpecifier Value) {
  const int index = Combo->findData(int(Value));
  Combo->setCurrentIndex(index >= 0 ? index : (Combo->count() > 0 ? 0 : -1));
}

TParamSpecifier GetParamSpecifier(const QComboBox* Combo) {
  if (Combo->currentIndex() < 0) return psValue;
  return static_cast<TParamSpecifier>(Combo->currentData().toInt());
}

}  // namespace kyx
