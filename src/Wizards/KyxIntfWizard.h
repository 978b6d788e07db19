// The interface wizard: when an interface's members are pasted into a class that supports
// interfaces, it maps every method, property and event of the interface onto the class's
// members, corrects the signatures of implementing methods in the source, and edits the pasted
// copy of the interface so that the paster adds only what is still missing: members the class
// implements leave the copy, and a member that cannot be implemented plainly is replaced in the
// copy by a method resolution clause and a new "Do" method. Everything happens inside the
// paster's edit batch; the dialog (editor type 904) shows the map when the options ask for it.
#pragma once

#include "Editing/ModuleEditors.h"
#include "World/Editable.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace kyx {

class TClassItem;
class TCodeItem;
class TMethodItem;
class TPascalModuleEditor;
class TPropertyItem;

enum TMemberMapping : uint8_t { mmUnmapped, mmImplicitMapped, mmExplicitMapped };

enum TMemberMapAction : uint8_t {
  mmaLeaveUnchanged,
  mmaSkip,
  mmaCorrectSignature,
  mmaUnrepairable,
  mmaImplementImplicit,
  mmaImplementExplicit,
};

// The text the dialog shows for an action.
QString MemberMapActionText(TMemberMapAction Action, TSourceLanguageKind Language = lanPascal);

// One interface member and the class member (or method resolution clause) that implements it.
class TMemberMapItem : public TObject {
public:
  TMemberMapItem(TCodeItem* AIntfMember, TCodeItem* AImpMember) : FImpMember(AImpMember), FIntfMember(AIntfMember) {}

  // The implementing class member or clause; nil when unmapped. Not owned.
  TCodeItem* ImpMember() const { return FImpMember; }
  // The interface member. Not owned.
  TCodeItem* IntfMember() const { return FIntfMember; }
  TMemberMapAction MapAction() const { return FMapAction; }
  void SetMapAction(TMemberMapAction Value) { FMapAction = Value; }
  TMemberMapping Mapping() const { return FMapping; }
  void SetMapping(TMemberMapping Value) { FMapping = Value; }
  bool ValidMapping() const { return FMapAction == mmaLeaveUnchanged; }
  // Forgets Item wherever the map item refers to it.
  void ReleaseMember(const TCodeItem* Item);

private:
  TCodeItem* FImpMember;
  TCodeItem* FIntfMember;
  TMemberMapAction FMapAction = mmaLeaveUnchanged;
  TMemberMapping FMapping = mmUnmapped;
};

// The map of one interface: its items in mapping order (methods, properties, events).
class TInterfaceMap : public TObject {
public:
  TInterfaceMap(TClassItem* AIntf, const QString& AName) : FIntf(AIntf), FName(AName) {}

  TClassItem* Intf() const { return FIntf; }
  const QString& Name() const { return FName; }
  int Count() const { return int(FMembers.size()); }
  TMemberMapItem* Members(int Index) const { return FMembers.at(size_t(Index)).get(); }
  TMemberMapItem* Add(TCodeItem* IntfMember, TCodeItem* ImpMember);
  void ReleaseMember(const TCodeItem* Item);

private:
  TClassItem* FIntf;
  std::vector<std::unique_ptr<TMemberMapItem>> FMembers;
  QString FName;
};

class TPascalInterfaceWizard : public TModuleEditorTool {
public:
  // Maps Source (the pasted interface, owned by the paster) onto Target and carries out the
  // actions. Cancelling the dialog raises the silent abort, which ends the paste.
  static void Execute(TModuleEditor& Editor, TClassItem* Target, TClassItem* Source);

  // Both classes must be given; matches and analyses at once.
  TPascalInterfaceWizard(TModuleEditor* AEditor, TClassItem* ASourceInterface, TClassItem* ATargetClass);
  ~TPascalInterfaceWizard() override;

  virtual void AnalyzeMembers();
  // Shows the dialog when the style asks for it, then carries out the actions in map order.
  virtual void Run();

  TInterfaceMap& InterfaceMap() const { return *FInterfaceMap; }
  TClassItem* SourceInterface() const { return FSourceInterface; }
  TClassItem* TargetClass() const { return FTargetClass; }
  TPascalModuleEditor* PascalEditor() const;

  // idsShowAlways: yes; idsShowNever: no; idsShowNonTrivials: when a mapped item needs an
  // action other than leaving it unchanged or skipping it.
  bool IsWizardDialogDisplayed() const;
  // "%s.%s: %s" (parent, member, Msg) in the message view at the member's line, column 1.
  void MemberWarning(const TCodeItem* Item, const QString& Msg) const;

  // The canonical signatures compared to tell whether an implementation differs.
  static QString MethodSignature(const TMethodItem* M, TSourceLanguageKind Language = lanPascal);
  static QString PropertySignature(const TPropertyItem* P);

protected:
  // Methods, then properties, then events.
  void MatchMembers();
  void MatchMemberType(TCodeItemKind Kind);

private:
  void RemoveMember(TCodeItem* Item);
  void CorrectSignature(TMemberMapItem* Item);
  void ImplementExplicit(TMemberMapItem* Item);

  std::unique_ptr<TInterfaceMap> FInterfaceMap;
  TClassItem* FSourceInterface;
  TClassItem* FTargetClass;
};

// What the dialog edits: the three module editor options of the wizard's editor, read and
// written through, so that a change is a change of those options.
class TKyxInterfaceWizardOptions : public TEditable {
public:
  explicit TKyxInterfaceWizardOptions(TPascalInterfaceWizard* AWizard) : FWizard(AWizard) {}
  const char* ClassName() const override { return "TKyxInterfaceWizardOptions"; }
  uint16_t EditorType() const override { return etInterfaceWizardOptions; }

  TPascalInterfaceWizard* Wizard() const { return FWizard; }
  bool ImplementExplicit() const;
  void SetImplementExplicit(bool Value);
  TInterfaceWizardDialogStyle InterfaceWizardStyle() const;
  void SetInterfaceWizardStyle(TInterfaceWizardDialogStyle Value);
  TVisibility MemberVisibility() const;
  void SetMemberVisibility(TVisibility Value);

private:
  TPascalInterfaceWizard* FWizard;
};

// Unit start-up: the paster's interface wizard hook runs the wizard; the shut-down puts the
// hook's default back.
void InitializeKyxIntfWizard();
void FinalizeKyxIntfWizard();

}  // namespace kyx
