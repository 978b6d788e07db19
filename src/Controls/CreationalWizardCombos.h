// The constructor and destructor choice lists of the creational wizard's dialogs as combo
// boxes: each item carries its method item (nil for "«none»") as its user data.
#pragma once

class QComboBox;

namespace kyx {

class TCreationalWizardData;
class TMethodItem;

// Fills both combo boxes with the choice lists of Data (see the model function of
// Editing/KyxCreationalWizards.h), enables each as the class supports constructors or
// destructors and selects the first item of each.
void InitCreationalWizardCombos(TCreationalWizardData& Data, QComboBox* ConstructorCombo, QComboBox* DestructorCombo,
                                bool MemberIsStatic);
// The method item of the combo box's current item; nil for "«none»" or no item.
TMethodItem* CreationalComboMethod(const QComboBox* Combo);

}  // namespace kyx
