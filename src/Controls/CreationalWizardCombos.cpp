/*
 * Copies the wizard model's constructor and destructor choices into two combo boxes and reads the
 * selected method item back from a box's user data.
 */
#include "Controls/CreationalWizardCombos.h"

#include "Editing/KyxCreationalWizards.h"

#include <QComboBox>
#include <QVariant>
#include <vector>

namespace kyx {

namespace {

void Fill(QComboBox* Combo, const std::vector<TCreationalWizardChoice>& Choices, bool Enabled) {
  Combo->clear();
  // The method pointer is stored as void*, the type that CreationalComboMethod asks for when it
  // reads the data back.
  for (const TCreationalWizardChoice& choice : Choices)
    Combo->addItem(choice.Caption, QVariant::fromValue(static_cast<void*>(choice.Method)));
  Combo->setEnabled(Enabled);
  // An empty list gets index -1, which CreationalComboMethod answers with nullptr.
  Combo->setCurrentIndex(Choices.empty() ? -1 : 0);
}

}  // namespace

void InitCreationalWizardCombos(TCreationalWizardData& Data, QComboBox* ConstructorCombo, QComboBox* DestructorCombo,
                                bool MemberIsStatic) {
  TCreationalWizardChoices choices;
  InitCreationalWizardCombos(Data, choices, MemberIsStatic);
  Fill(ConstructorCombo, choices.Constructors, choices.ConstructorsEnabled);
  Fill(DestructorCombo, choices.Destructors, choices.DestructorsEnabled);
}

TMethodItem* CreationalComboMethod(const QComboBox* Combo) {
  if (!Combo || Combo->currentIndex() < 0) return nullptr;
  return static_cast<TMethodItem*>(Combo->currentData().value<void*>());
}

}  // namespace kyx
