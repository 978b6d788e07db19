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

TCreationalWizardMember* TCreationalWizardData::AddMember(TCodeItem* Member) {
  FMembers.push_back(std::make_unique<TCreationalWizardMember>(Member));
  return FMembers.back().get();
}

TCreationalWizardMember* TCreationalWizardData::Members(int Index) const {
  if (Index < 0 || Index >= Count()) TList::IndexError(Index);
  return FMembers[static_cast<size_t>(Index)].get();
}

TClassItem* TCreationalWizardData::GetBaseClass() const {
  if (FClass) return FClass;
  return OnGetBaseClass ? OnGetBaseClass() : nullptr;
}

bool TCreationalWizardData::Edit() {
  const auto& wizard = EditingHooks().CreationalWizard;
  return wizard && wizard(*this);
}

}  // namespace kyx
