// The data the creational wizard (constructors and destructors of a class) works on: the
// class, the form designer of its module and the members the user selected. The wizard dialog
// itself belongs to the refactoring layer, which reaches it through EditingHooks().
#pragma once

#include "Platform/Rtl/Classes.h"

#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TClassItem;
class TCodeItem;
class TDesignerInterface;

// One member the wizard writes construction and destruction code for.
class TCreationalWizardMember : public TObject {
public:
  // AItem is not owned.
  explicit TCreationalWizardMember(TCodeItem* AItem) : FItem(AItem) {}

  TCodeItem* Item() const { return FItem; }

private:
  TCodeItem* FItem;
};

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

  // Adds a member entry for Member (not owned; the entry is).
  TCreationalWizardMember* AddMember(TCodeItem* Member);
  int Count() const { return static_cast<int>(FMembers.size()); }
  // Raises EListError for an index out of range.
  TCreationalWizardMember* Members(int Index) const;

  // The class given at creation; else what OnGetBaseClass answers; else nil.
  TClassItem* GetBaseClass() const;
  // Asked for the base class when none was given at creation.
  std::function<TClassItem*()> OnGetBaseClass;
  TDesignerInterface* Designer() const { return FDesigner; }
  const TList& Selection() const { return FSelection; }

private:
  TClassItem* FClass;
  TDesignerInterface* FDesigner;
  std::vector<std::unique_ptr<TCreationalWizardMember>> FMembers;
  TList FSelection;
};

}  // namespace kyx
