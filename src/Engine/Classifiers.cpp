/*
 * Answers what one kind of structured Pascal type may contain, declare and inherit. The rules of
 * TDelphiClassifierKind switch on Kind() and on three mode tests that load the process-wide
 * DelphiLanguageMode afresh, so two calls can differ when the mode changes between them. The rules
 * lean on each other: CheckVisibility folds a visibility into one the kind can use, while
 * SupportedVisibilities lists those to offer, and static class methods follow class properties.
 * SetKind has to run before a rule is asked, since the initial clUndefined falls into the default
 * branches and gets empty or restrictive answers.
 */
#include "Engine/Classifiers.h"

#include "Engine/CodeItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/SourceLanguages.h"

namespace kyx {

namespace {

// The mode generations the rules tell apart.
bool IsDelphi7() { return DelphiLanguageMode.load() == dlmDelphi7Win32; }
// From Delphi 2005 on (after Delphi 7).
bool From2005() { return DelphiLanguageMode.load() >= dlmDelphi9Win32; }
// From Delphi 2006 on.
bool From2006() { return DelphiLanguageMode.load() >= dlmDelphi10Win32; }

}  // namespace

// --- base -----------------------------------------------------------------------------------

QString TClassifierKind::AsString() const { return ClassKindStr(FKind, lanPascal); }

TVisibility TClassifierKind::CheckVisibility(TVisibility V) const { return V; }

TCodeItemKind TClassifierKind::CodeItemKind() const { return ClassKindToCodeItemKind(FKind); }

QString TClassifierKind::DefaultAncestor() const { return QString(); }

bool TClassifierKind::IsDefaultAncestor(const QString& Ancestor) const { return Ancestor.isEmpty(); }

// Namespaces and enumerations have no entry among the class kind keywords, so they give their own
// word instead of going through ClassKindStr.
QString TNameSpaceClassifier::AsString() const { return QStringLiteral("namespace"); }

QString TEnumClassifier::AsString() const { return QStringLiteral("enum"); }

// --- Delphi rules ---------------------------------------------------------------------------

TCodeItems TDelphiClassifierKind::AcceptedChildren() const {
  switch (Kind()) {
    // Nested types come with Delphi 2005 for classes, but only with 2006 for records; before that
    // a record takes plain fields.
    case clClass: return From2005() ? MemberKinds + AllTypeKinds : MemberKinds;
    case clInterface: return {ckMethod, ckProperty, ckEvent};
    case clRecord: return From2006() ? MemberKinds + AllTypeKinds : TCodeItems{ckField};
    case clObject: return {ckField, ckMethod};
    case clHelper:
    case clRecordHelper: return {ckField, ckMethod, ckProperty};
    case clModule: return TCodeItems{ckUses, ckProcedure} + AllTypeKinds;
    // Reached by clDispInterface and clUndefined, which accept no children.
    default: return {};
  }
}

bool TDelphiClassifierKind::AllowsStaticClassMethods() const { return AllowsClassProperties(); }

// Folds V in two steps: first by language mode, then by kind. For example, scStrictPrivate on a
// class in Delphi 7 mode becomes scPrivate in the first step, and the default branch then returns
// that.
TVisibility TDelphiClassifierKind::CheckVisibility(TVisibility V) const {
  if (IsDelphi7()) {
    if (V == scStrictPrivate) V = scPrivate;
    if (V == scStrictProtected) V = scProtected;
  }
  switch (Kind()) {
    case clInterface:
    case clDispInterface: return scDefault;
    case clRecord:
      // Records before 2006 have no visibility sections, so whatever was asked for becomes
      // scDefault.
      if (!From2006()) return scDefault;
      if (V == scProtected) return scPrivate;
      if (V == scPublished || V == scAutomated) return scPublic;
      return V;
    case clObject:
      // Two outcomes only, matching SupportedVisibilities: the range from strict private to
      // protected becomes scPrivate, and the rest, scPublic included, becomes scDefault.
      return V >= scStrictPrivate && V <= scProtected ? scPrivate : scDefault;
    case clHelper:
    case clRecordHelper:
      // Helpers lose the strict forms in every mode, not just in Delphi 7.
      if (V == scStrictPrivate) return scPrivate;
      if (V == scStrictProtected) return scProtected;
      if (V == scPublished || V == scAutomated) return scPublic;
      return V;
    case clModule:
      // A module item is either hidden or visible; scDefault lies outside the private range and so
      // turns into scPublic.
      return V >= scStrictPrivate && V <= scProtected ? scPrivate : scPublic;
    default: return V;
  }
}

QString TDelphiClassifierKind::DefaultAncestor() const {
  if (Kind() == clClass) return QStringLiteral("TObject");
  if (Kind() == clInterface) {
    const TInterfaceRoot root = Preferences(lanPascal)->InterfaceRoot();
    // The preference indexes the name table only up to irUnspecified; a higher value gives no
    // ancestor instead of reading past the names.
    return root <= irUnspecified ? InterfaceRootNames[root].toString() : QString();
  }
  return QString();
}

bool TDelphiClassifierKind::HasImplementation() const {
  // The switch has no default branch, so a value outside the enumeration reaches the assertion
  // below.
  switch (Kind()) {
    case clClass:
    case clObject:
    case clHelper:
    case clRecordHelper:
    case clModule: return true;
    case clRecord: return From2006();
    case clUndefined:
    case clInterface:
    case clDispInterface: return false;
  }
  AssertFailed(QStringLiteral("Class kind out of range"), __FILE__, __LINE__);
}

bool TDelphiClassifierKind::IsDefaultAncestor(const QString& Ancestor) const {
  if (Ancestor.isEmpty()) return true;
  if (Kind() == clClass) return SameText(Ancestor, u"TObject");
  // Both root names count whatever the InterfaceRoot preference says, so an interface written
  // under another preference is still seen as having the default ancestor.
  if (Kind() == clInterface) return SameText(Ancestor, u"IInterface") || SameText(Ancestor, u"IUnknown");
  return false;
}

TFieldKinds TDelphiClassifierKind::SupportedFieldKinds() const {
  static constexpr TFieldKinds fullSet{fkInstance, fkStatic, fkConst, fkStaticThread};
  switch (Kind()) {
    case clClass:
      // Classes grow in steps: instance fields in Delphi 7, constants added in 2005, static and
      // thread-static fields from 2006.
      if (From2006()) return fullSet;
      return From2005() ? TFieldKinds{fkInstance, fkConst} : TFieldKinds{fkInstance};
    case clRecord: return From2006() ? fullSet : TFieldKinds{fkInstance};
    case clObject: return {fkInstance};
    case clHelper:
    // A helper adds no storage to the instances of the type it extends, so only static fields fit.
    case clRecordHelper: return {fkStatic};
    default: return {};
  }
}

TBindingKinds TDelphiClassifierKind::SupportedMethodBindings() const {
  switch (Kind()) {
    case clClass:
    case clHelper: return AllBindings;
    // SupportsMethodOverriding() looks for bkOverride in this set, so it answers True for records
    // although they do not support inheritance.
    case clRecord: return {bkStatic, bkOverride};
    default: return {bkStatic};
  }
}

TMethodKinds TDelphiClassifierKind::SupportedMethodKinds() const {
  switch (Kind()) {
    case clClass: return {mkConstructor, mkDestructor, mkProcedure, mkFunction};
    case clRecord:
      // The mode only decides about mkOperator; the other record method kinds are the same in both
      // sets.
      return From2006() ? TMethodKinds{mkConstructor, mkProcedure, mkFunction, mkOperator}
                        : TMethodKinds{mkConstructor, mkProcedure, mkFunction};
    case clHelper:
    case clRecordHelper: return {mkConstructor, mkProcedure, mkFunction};
    default: return {mkProcedure, mkFunction};
  }
}

TVisibilities TDelphiClassifierKind::SupportedVisibilities() const {
  TVisibilities result;
  switch (Kind()) {
    case clClass: result = AllVisibilities; break;
    case clInterface:
    case clDispInterface: result = {scDefault}; break;
    case clRecord:
      result = From2006() ? TVisibilities{scDefault, scStrictPrivate, scPrivate, scPublic} : TVisibilities{scDefault};
      break;
    case clObject: result = {scDefault, scPrivate}; break;
    case clHelper: result = AllVisibilities - scAutomated; break;
    case clRecordHelper: result = TVisibilities::Range(scDefault, scPublic); break;
    case clModule: result = {scPrivate, scPublic}; break;
    default: break;
  }
  // The product is the intersection: a visibility stays only if the kind and the Pascal language
  // both have it. While no PascalLanguage exists, the set of the kind is returned unreduced.
  return PascalLanguage ? result * PascalLanguage->SupportedVisibilities() : result;
}

bool TDelphiClassifierKind::SupportsInheritance() const {
  return Kind() == clClass || Kind() == clInterface || Kind() == clObject || Kind() == clHelper;
}

bool TDelphiClassifierKind::SupportsInterfaces() const { return Kind() == clClass || Kind() == clHelper; }

bool TDelphiClassifierKind::SupportsVisibility() const {
  switch (Kind()) {
    case clClass:
    case clObject:
    case clHelper:
    case clRecordHelper:
    case clModule: return true;
    case clRecord: return From2006();
    default: return false;
  }
}

bool TDelphiClassifierKind::AllowsClassMethods() const {
  switch (Kind()) {
    case clClass:
    case clHelper:
    case clRecordHelper: return true;
    case clRecord: return From2006();
    default: return false;
  }
}

bool TDelphiClassifierKind::AllowsClassProperties() const {
  switch (Kind()) {
    case clClass: return From2005();
    case clRecord: return From2006();
    case clHelper:
    case clRecordHelper: return true;
    default: return false;
  }
}

bool TDelphiClassifierKind::AllowsDirective() const { return Kind() == clClass && From2005(); }

bool TDelphiClassifierKind::AllowsPackedDirective() const {
  return Kind() == clClass || Kind() == clRecord || Kind() == clObject;
}

}  // namespace kyx
