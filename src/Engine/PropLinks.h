// Property links: which members of a class are the conventional accessors of a property (the
// state field, the getter and the setter), found by analysing the property's specifiers in
// its owning class. The analysis also points the accessors back at their property
// (TMemberItem::PropRef); the edit links that the property editor uses record bindings and
// visibilities of the accessors instead and never change the tree.
//
// Every reference to a member is a self-clearing link: a member that is freed leaves no
// dangling pointer in the links.
#pragma once

#include "Engine/MemberItems.h"

#include <QString>

namespace kyx {

class TPropertyLinks : public TPropLinksData {
public:

  // Sets PropRef of the state field, the read member and the write member to the property.
  virtual void AssignPropRefs();
  // Access rwNone on both sides, no members, the three editor flags off.
  virtual void Reset();

  bool ExtWriteCode() const { return FExtWriteCode; }
  void SetExtWriteCode(bool Value) { FExtWriteCode = Value; }
  bool HasStateField() const { return FHasStateField; }
  // The editors set what the user chose: whether a state field is wanted, and the access kinds.
  void SetHasStateField(bool Value) { FHasStateField = Value; }
  TRWAccessEx ReadAccess() const { return FReadAccess; }
  void SetReadAccess(TRWAccessEx Value) { FReadAccess = Value; }
  bool ReadCode() const { return FReadCode; }
  void SetReadCode(bool Value) { FReadCode = Value; }
  // The member named by the read specifier, when the owning class has one.
  TMemberItem* ReadMember() const { return FReadMember.Get(); }
  // The conventional getter, when recognised.
  TMethodItem* ReadMethod() const { return FReadMethod.Get(); }
  // The conventional state field, when recognised.
  TFieldItem* StateField() const { return FStateField.Get(); }
  TRWAccessEx WriteAccess() const { return FWriteAccess; }
  void SetWriteAccess(TRWAccessEx Value) { FWriteAccess = Value; }
  bool WriteCode() const { return FWriteCode; }
  void SetWriteCode(bool Value) { FWriteCode = Value; }
  TMemberItem* WriteMember() const { return FWriteMember.Get(); }
  TMethodItem* WriteMethod() const { return FWriteMethod.Get(); }

protected:
  using TPropLinksData::TPropLinksData;

  bool FExtWriteCode = false;
  bool FHasStateField = false;
  TRWAccessEx FReadAccess = rwNone;
  bool FReadCode = false;
  TItemLink<TMemberItem> FReadMember;
  TItemLink<TMethodItem> FReadMethod;
  TItemLink<TFieldItem> FStateField;
  TRWAccessEx FWriteAccess = rwNone;
  bool FWriteCode = false;
  TItemLink<TMemberItem> FWriteMember;
  TItemLink<TMethodItem> FWriteMethod;
};

// The links of the Pascal language, registered for lanPascal.
class TPascalPropertyLinks : public TPropertyLinks {
public:
  explicit TPascalPropertyLinks(TPropertyItem* AProperty) : TPropertyLinks(AProperty) {}

  // Finds state field, getter and setter in the owning class and points them at the property.
  void Analyze() override;
  TSourceLanguageKind Language() const override { return lanPascal; }
  // Also clears the const flag and the value parameter name.
  void Reset() override;

  // The setter's value parameter is declared const.
  bool ConstWriteParam() const { return FConstWriteParam; }
  void SetConstWriteParam(bool Value) { FConstWriteParam = Value; }
  // The name of the setter's value parameter.
  const QString& WriteParam() const { return FWriteParam; }
  void SetWriteParam(const QString& Value) { FWriteParam = Value; }

protected:
  // Item is a field named like the property's state field, of the property's type, and the
  // property has neither array parameters nor an index.
  bool IsStateField(const TCodeItem* Item) const;
  // M's result type is the property's type (and M takes "Index: Integer" for an indexed
  // property); for a multicast event the setter test.
  bool VerifyReadParams(const TMethodItem* M);
  // M is a setter: its last parameter is the value (which gives WriteParam and
  // ConstWriteParam), preceded by "Index: Integer" for an indexed property.
  bool VerifyWriteParams(const TMethodItem* M);

private:
  bool ValidSetterMethod(const TMethodItem* M);

  bool FConstWriteParam = false;
  QString FWriteParam;
};

enum TPropertyEditMode : uint8_t { pemEditProperty, pemExtractProperty };

// The links the property editor works with: they also record bindings and visibilities of the
// accessor methods, and they never change the tree.
class TPascalPropertyEditLinks : public TPascalPropertyLinks {
public:
  explicit TPascalPropertyEditLinks(TPropertyItem* AProperty) : TPascalPropertyLinks(AProperty) {}

  // The analysis, then binding and visibility of the recognised getter and setter.
  void Analyze() override;
  // Nothing: edit links never point members at the property.
  void AssignPropRefs() override {}
  // Also static bindings, default visibilities and empty snippets.
  void Reset() override;

  TPropertyEditMode EditMode() const { return FEditMode; }
  void SetEditMode(TPropertyEditMode Value) { FEditMode = Value; }
  TBindingKind ReadBinding() const { return FReadBinding; }
  void SetReadBinding(TBindingKind Value) { FReadBinding = Value; }
  // The getter body text chosen in the editor.
  const QString& ReadSnippet() const { return FReadSnippet; }
  void SetReadSnippet(const QString& Value) { FReadSnippet = Value; }
  TVisibility ReadVisibility() const { return FReadVisibility; }
  void SetReadVisibility(TVisibility Value) { FReadVisibility = Value; }
  TVisibility WriteVisibility() const { return FWriteVisibility; }
  void SetWriteVisibility(TVisibility Value) { FWriteVisibility = Value; }
  TBindingKind WriteBinding() const { return FWriteBinding; }
  void SetWriteBinding(TBindingKind Value) { FWriteBinding = Value; }
  // The setter body text chosen in the editor.
  const QString& WriteSnippet() const { return FWriteSnippet; }
  void SetWriteSnippet(const QString& Value) { FWriteSnippet = Value; }

private:
  TPropertyEditMode FEditMode = pemEditProperty;
  TBindingKind FReadBinding = bkStatic;
  QString FReadSnippet;
  TVisibility FReadVisibility = scDefault;
  TVisibility FWriteVisibility = scDefault;
  TBindingKind FWriteBinding = bkStatic;
  QString FWriteSnippet;
};

// Start-up: registers TPascalPropertyLinks as the links class of the Pascal language.
// Shutdown: removes it.
void InitializePropLinks();
void FinalizePropLinks();

}  // namespace kyx
