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
class TMethodItem;

// One member the wizard writes construction and destruction code for.
class TCreationalWizardMember : public TObject {
public:
  // AItem is not owned.
  explicit TCreationalWizardMember(TCodeItem* AItem) : FItem(AItem) {}

  TCodeItem* Item() const { return FItem; }
  // The statements that create (initialise) and free (finalise) the member; may be several lines.
  const QString& ConstructorCode() const { return FConstructorCode; }
  void SetConstructorCode(const QString& Value) { FConstructorCode = Value; }
  const QString& DestructorCode() const { return FDestructorCode; }
  void SetDestructorCode(const QString& Value) { FDestructorCode = Value; }

private:
  TCodeItem* FItem;
  QString FConstructorCode;
  QString FDestructorCode;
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

  // Whether the wizard asks for a new constructor or destructor.
  bool GetCreateConstructor() const { return FCreateConstructor; }
  void SetCreateConstructor(bool Value) { FCreateConstructor = Value; }
  bool GetCreateDestructor() const { return FCreateDestructor; }
  void SetCreateDestructor(bool Value) { FCreateDestructor = Value; }
  // The constructor and destructor the code goes into (not owned; nil: none). A new constructor
  // copies the declaration of the target constructor.
  TMethodItem* TargetConstructor() const { return FTargetConstructor; }
  void SetTargetConstructor(TMethodItem* Value) { FTargetConstructor = Value; }
  TMethodItem* TargetDestructor() const { return FTargetDestructor; }
  void SetTargetDestructor(TMethodItem* Value) { FTargetDestructor = Value; }
  // The constructor (destructor) code of every member, in member order, without blank lines;
  // lines end with CR LF.
  QString BuildInitializationCode() const;
  QString BuildFinalizationCode() const;
  // Adds the parameters the wizard asks for to Method's parameter text (OnInsertParameters;
  // without it nothing changes).
  void InsertParameters(TMethodItem* Method);
  std::function<void(TMethodItem* Method)> OnInsertParameters;

private:
  QString BuildCode(QString (*Code)(const TCreationalWizardMember&)) const;

  bool FCreateConstructor = false;
  bool FCreateDestructor = false;
  TMethodItem* FTargetConstructor = nullptr;
  TMethodItem* FTargetDestructor = nullptr;
  TClassItem* FClass;
  TDesignerInterface* FDesigner;
  std::vector<std::unique_ptr<TCreationalWizardMember>> FMembers;
  TList FSelection;
};

}  // namespace kyx
