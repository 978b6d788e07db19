#include "Editing/CreationalWizards.h"

#include "Editing/EditingHooks.h"

namespace kyx {

TCreationalWizardData::TCreationalWizardData(TClassItem* AClass, TDesignerInterface* ADesigner)
    : FClass(AClass), FDesigner(ADesigner) {}

TCreationalWizardData::~TCreationalWizardData() = default;

void TCreationalWizardData::SetSelection(const TList* List) {
  FSelection.Clear();
  if (!List) return;
  for (int i = 0; i < List->Count(); ++i) FSelection.Add(List->Get(i));
}

bool TCreationalWizardData::Edit() {
  const auto& wizard = EditingHooks().CreationalWizard;
  return wizard && wizard(*this);
}

}  // namespace kyx
