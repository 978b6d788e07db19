// A combo box of parameter specifiers: the specifiers the language offers ("none" for a value
// parameter, then "const", "var", "out" for Pascal), each item carrying its specifier's
// ordinal.
#pragma once

#include "Engine/ParamLists.h"
#include "World/DataTyp.h"

class QComboBox;

namespace kyx {

// Clears the combo and adds the offered specifiers: Pascal offers none, const, var and out;
// any other language only none.
void LoadParamSpecifiers(QComboBox* Combo, TSourceLanguageKind Language);
// Selects the item of Value; the first item when there is none.
void SetParamSpecifier(QComboBox* Combo, TParamSpecifier Value);
// The specifier of the selected item; psValue when nothing is selected.
TParamSpecifier GetParamSpecifier(const QComboBox* Combo);

}  // namespace kyx
