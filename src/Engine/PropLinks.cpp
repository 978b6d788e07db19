/*
 * Works out how a Pascal property is read and written by looking up its specifier names in the
 * owning class and testing what they find against the naming and parameter conventions. Analyze
 * drives it: it resets the old results, classifies the read side, then the write side, then looks
 * for a state field, and finally points the found members back at the property. The edit variant
 * runs the same analysis and then copies bindings and visibilities from the recognised methods.
 * Reset and AssignPropRefs are virtual, so the shared Analyze reaches the edit versions of both.
 */
#include "Engine/PropLinks.h"

#include "Engine/CodePreferences.h"
#include "Engine/ParamLists.h"

namespace kyx {

namespace {

// The member child of Class named Name (the first child of that name), or nil.
TMemberItem* MemberNamed(const TClassItem* Class, const QString& Name) {
  int index;
  if (!Class->FindAccessorChild(Name, index)) return nullptr;
  // A child that is not a member item gives nil through the cast, so callers treat it like a
  // missing name.
  return dynamic_cast<TMemberItem*>(Class->Children(index));
}

// The parameter list of a routine; nil when its text does not parse, so a malformed heading
// counts as no accessor instead of stopping the analysis.
std::unique_ptr<TParamList> ParamListOf(const TProcItem* Proc) {
  try {
    return Proc->CreateParamList();
  } catch (const EParamListError&) {
    return nullptr;
  }
}

}  // namespace

// --- TPropertyLinks --------------------------------------------------------------------------

void TPropertyLinks::AssignPropRefs() {
  TPropertyItem* property = Prop();
  if (TFieldItem* field = FStateField.Get()) field->SetPropRef(property);
  if (TMemberItem* member = FReadMember.Get()) member->SetPropRef(property);
  if (TMemberItem* member = FWriteMember.Get()) member->SetPropRef(property);
}

// Analyze fills the links only where a test succeeds, so without this step results of an earlier
// analysis would survive.
void TPropertyLinks::Reset() {
  FReadAccess = rwNone;
  FWriteAccess = rwNone;
  FHasStateField = false;
  FReadMember.Clear();
  FReadMethod.Clear();
  FStateField.Clear();
  FWriteMember.Clear();
  FWriteMethod.Clear();
  FExtWriteCode = false;
  FReadCode = false;
  FWriteCode = false;
}

// --- TPascalPropertyLinks --------------------------------------------------------------------

void TPascalPropertyLinks::Reset() {
  TPropertyLinks::Reset();
  FConstWriteParam = false;
  FWriteParam.clear();
}

bool TPascalPropertyLinks::IsStateField(const TCodeItem* Item) const {
  const auto* field = dynamic_cast<const TFieldItem*>(Item);
  if (!field) return false;
  const TPropertyItem* property = Prop();
  // Such a property passes extra arguments to its accessors, so a plain field never counts as its
  // state field.
  if (property->Directive(prArray) || property->Directive(prIndex)) return false;
  return SameTextAscii(field->Name(), property->DefaultStateFieldName()) &&
         SameTextAscii(field->DataName(), property->DataName());
}

bool TPascalPropertyLinks::VerifyReadParams(const TMethodItem* M) {
  const TPropertyItem* property = Prop();
  if (property->IsMulticastEvent()) return VerifyWriteParams(M);
  if (!SameTextAscii(M->DataName(), property->DataName())) return false;
  if (!property->Directive(prIndex)) return true;
  try {
    return EqualParamListsL(M->Parameters(), QStringLiteral("Index:Integer"), Language());
  } catch (const EParamListError&) {
    return false;
  }
}

bool TPascalPropertyLinks::VerifyWriteParams(const TMethodItem* M) {
  // The preferred name is only a starting value; ValidSetterMethod replaces it once it has a
  // usable parameter list, even if its index test then fails.
  FWriteParam = Preferences(Language())->PropWriteParam();
  FConstWriteParam = false;
  return ValidSetterMethod(M);
}

bool TPascalPropertyLinks::ValidSetterMethod(const TMethodItem* M) {
  const std::unique_ptr<TParamList> params = ParamListOf(M);
  // An unparsable or empty list, or one with attributes, leaves the preferred name and the cleared
  // const flag in place.
  if (!params || params->Count() < 1 || params->HasAttributes()) return false;
  const TParam* value = params->Last();
  FWriteParam = value->Name();
  FConstWriteParam = value->Specifier() == psConst;
  if (!Prop()->Directive(prIndex)) return true;
  // Keeps Count() - 2 from going negative. For "Index: Integer; const Value: string" the count is
  // 2, the value is the last parameter and the index is parameter 0.
  if (params->Count() < 2) return false;
  const TParam* index = params->Params(params->Count() - 2);
  return SameTextAscii(index->Name(), u"Index") && SameTextAscii(index->TypeName(), u"Integer") &&
         index->Specifier() == psValue && !index->IsOptional();
}

void TPascalPropertyLinks::Analyze() {
  Reset();
  TPropertyItem* property = Prop();
  const TClassItem* owner = BaseClass();

  // Read side.
  if (!property->ReadSpec().isEmpty()) {
    // Stays rwCustom unless a convention matches: a field of another name is still recorded as the
    // read member, but not as the state field.
    FReadAccess = rwCustom;
    TMemberItem* member = MemberNamed(owner, property->ReadSpec());
    if (dynamic_cast<TFieldItem*>(member)) {
      if (IsStateField(member)) {
        FReadAccess = rwField;
        FStateField = static_cast<TFieldItem*>(member);
      }
    } else if (dynamic_cast<TMethodItem*>(member)) {
      if (property->IsIndexer()) {
        bool exact = true;
        // The name lookup returns the first child only, which may be the wrong overload, so an
        // indexer selects by parameters. A nil result leaves the read member empty and the access
        // rwCustom.
        member = owner->GetMethod(property->ReadSpec(), property->ArrayStr(), exact);
      }
      auto* method = static_cast<TMethodItem*>(member);
      if (method && SameTextAscii(method->Name(), property->DefaultReadMethodName()) && VerifyReadParams(method)) {
        FReadAccess = rwMethod;
        FReadMethod = method;
      }
    }
    FReadMember = member;
  }

  // Write side.
  if (!property->WriteSpec().isEmpty()) {
    FWriteAccess = rwCustom;
    TMemberItem* member = MemberNamed(owner, property->WriteSpec());
    if (dynamic_cast<TFieldItem*>(member)) {
      if (IsStateField(member)) {
        FWriteAccess = rwField;
        FStateField = static_cast<TFieldItem*>(member);
      }
    } else if (dynamic_cast<TMethodItem*>(member)) {
      if (property->IsIndexer()) {
        bool exact = true;
        // With array text "I:Integer" and type string this gives "I:Integer;Value:string", the
        // value coming last as ValidSetterMethod expects.
        const QString signature = property->ArrayStr() + QStringLiteral(";Value:") + property->DataName();
        member = owner->GetMethod(property->WriteSpec(), signature, exact);
      }
      auto* method = static_cast<TMethodItem*>(member);
      if (method && SameTextAscii(method->Name(), property->DefaultWriteMethodName()) &&
          VerifyWriteParams(method)) {
        FWriteAccess = rwMethod;
        FWriteMethod = method;
      }
    }
    FWriteMember = member;
  }

  // A conventional state field that the accessors do not use directly.
  FHasStateField = FReadAccess == rwField || FWriteAccess == rwField;
  // With a getter and a setter method both sides are rwMethod, yet the field behind them is still
  // found here; the access kinds do not change.
  if (!FHasStateField) {
    TMemberItem* member = MemberNamed(owner, property->DefaultStateFieldName());
    if (IsStateField(member)) {
      FStateField = static_cast<TFieldItem*>(member);
      FHasStateField = true;
    }
  }

  AssignPropRefs();
  SetAnalyzed(true);
}

// --- TPascalPropertyEditLinks ----------------------------------------------------------------

void TPascalPropertyEditLinks::Reset() {
  TPascalPropertyLinks::Reset();
  FReadBinding = bkStatic;
  FWriteBinding = bkStatic;
  FReadVisibility = scDefault;
  FWriteVisibility = scDefault;
  FReadSnippet.clear();
  FWriteSnippet.clear();
}

void TPascalPropertyEditLinks::Analyze() {
  TPascalPropertyLinks::Analyze();
  if (const TMethodItem* getter = ReadMethod()) {
    // BindingKind reports an abstract method as virtual, so IsAbstract must be asked first.
    // Without a recognised getter the defaults from Reset remain.
    FReadBinding = getter->IsAbstract() ? bkAbstract : getter->BindingKind();
    FReadVisibility = getter->Visibility();
  }
  if (const TMethodItem* setter = WriteMethod()) {
    FWriteBinding = setter->IsAbstract() ? bkAbstract : setter->BindingKind();
    FWriteVisibility = setter->Visibility();
  }
}

// --- start-up and shutdown -------------------------------------------------------------------

void InitializePropLinks() { SetPropLinksClass(lanPascal, PropLinksClassOf<TPascalPropertyLinks>()); }

void FinalizePropLinks() { SetPropLinksClass(lanPascal, nullptr); }

}  // namespace kyx
