// The data the creational wizard (constructors and destructors of a class) works on: the
// class, the form designer of its module and the members the user selected. The wizard dialog
// itself belongs to the refactoring layer, which reaches it through EditingHooks().
#pragma once

#include "Platform/Rtl/Classes.h"

namespace kyx {

class TClassItem;
class TCodeItem;
class TDesignerInterface;

class TCreationalWizardData : public TObject {
public:
  // AClass and ADesigner are not owned.
  TCreationalWizardData(TClassItem* AClass, TDesignerInterface* ADesigner);
  ~TCreationalWizardData() override;

  // Copies the code items of List (nil: none).
  void SetSelection(const TList* List);
  // Runs the wizard dialog (the hook EditingHooks().CreationalWizard); True when confirmed.
  // Without a dialog the wizard counts as cancelled.
  virtual bool Edit();

  TClassItem* GetBaseClass() const { return FClass; }
  TDesignerInterface* Designer() const { return FDesigner; }
  const TList& Selection() const { return FSelection; }

private:
  TClassItem* FClass;
  TDesignerInterface* FDesigner;
  TList FSelection;
};

}  // namespace kyx
