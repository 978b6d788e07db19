// The calling conventions for a combo box, in their order, and the conversion between a
// convention and its item index.
#pragma once

#include "Common/KvEngineDefs.h"

#include <QStringList>

class QComboBox;

namespace kyx {

inline constexpr int CallConventionCount = static_cast<int>(ccVarArgs) + 1;

class TCallConventionHelper {
public:
  explicit TCallConventionHelper(TCallConvention& Value) : FValue(Value) {}
  // The ordinal.
  int AsInteger() const { return static_cast<int>(FValue); }
  // Takes an ordinal in 0..8; any other value (a combo without selection: -1) leaves the
  // convention as it is.
  void SetAsInteger(int Value);

  // Clears Items and adds the nine texts in order, "default" to "varargs".
  static void FillItems(QStringList& Items);
  // The same for a combo box's items.
  static void FillItems(QComboBox* Combo);

private:
  TCallConvention& FValue;
};

}  // namespace kyx
