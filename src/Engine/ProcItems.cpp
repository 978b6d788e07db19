/*
 * Models the routines of parsed source code, from plain procedures to methods and their separate
 * implementations, and keeps their text, positions and links in step. A shared base holds the data
 * type name and a rarely needed block that is created on first write; the routine layer adds
 * parameters, directives, body lines and the links between a declaration and its implementation.
 * Positions are packed into small fields, so writes go through setters. Name checks collect the
 * clashes in a name space, reduce them to one status and pass it to a handler that asks or raises.
 * Declarations are rendered by the language object from a snapshot of the routine.
 */
#include "Engine/ProcItems.h"

#include "Engine/Classifiers.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/IdentValidators.h"
#include "Engine/MemberItems.h"
#include "Engine/ParamLists.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <algorithm>

namespace kyx {

// Read by ListDescription: when false, a non-empty parameter list is shortened to "(...)" in the
// display text.
bool DisplayProcParams = true;

namespace {

// Moves a line at or after Position by NrLines, without checks and wrapping instead of
// overflowing, as the base does with its own lines.
void ShiftLine(int32_t& Value, int Position, int NrLines, bool Down) {
  if (Value < Position) return;
  const uint32_t v = static_cast<uint32_t>(Value);
  const uint32_t n = static_cast<uint32_t>(NrLines);
  Value = static_cast<int32_t>(Down ? v - n : v + n);
}

// The %s in each question is filled with the new name by TMethodDuplicateHandler::HandleDuplicate.
const QStringView SDuplicateOverload = u"An overloaded procedure named %s already exists. Continue?";
const QStringView SDuplicateNonOverload = u"A non-overloaded procedure named %s already exists. Continue?";
const QStringView SDuplicateOperatorSignature =
    u"An operator %s with identical parameter signature already exists. Continue?";
const QStringView SDuplicateSignature =
    u"A procedure named %s with identical parameter signature already exists. Continue?";

}  // namespace

// --- TMemberItem ----------------------------------------------------------------------------

const TPublishedClass& TMemberItem::PublishedTable() {
  // Built on the first call and kept until the program ends. Passing the base class's
  // PublishedTable() builds that table first, so the chain up to the base is complete whichever
  // class is asked first.
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TMemberItem;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TMemberItem"), QStringLiteral("ProcItems"),
                                               &TCodeItem::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("DataName"), &T::DataName, &T::SetDataName));
    t->Add(PublishedProperty(QStringLiteral("DispID"), &T::DispID, &T::SetDispID));
    return t;
  }();
  return *table;
}

// The data type is not stored on its own: it is worked out from the type name in the item's
// language, and SetDataType writes that name back. The two therefore cannot drift apart.
TDataType TMemberItem::DataType() const { return StrToDataTypeL(LanguageKind(), FDataName.Text()); }

void TMemberItem::SetDataType(TDataType Value) { SetDataName(DataTypeStrL(LanguageKind(), Value)); }

// Creates the rare block on demand, so call this to write and FindAccess to read; otherwise a mere
// query would allocate a block. The reference is taken before the move because the local pointer
// is empty afterwards, while the object stays at the same address.
TMemberItem::TAccess& TMemberItem::Access() {
  if (TAccess* access = const_cast<TAccess*>(FindAccess())) return *access;
  auto access = std::make_unique<TAccess>();
  TAccess& result = *access;
  SetClassRare(std::move(access));
  return result;
}

// Returns a reference, so an item without the rare block has to hand out a lasting empty string,
// not a temporary.
const QString& TMemberItem::DispID() const {
  const TAccess* access = FindAccess();
  return access ? access->DispID : EmptyText();
}

// An empty value is stored only if the block exists already. Clearing an id that was never set
// thus costs no allocation, yet an existing id can still be erased.
void TMemberItem::SetDispID(const QString& Value) {
  if (!Value.isEmpty() || FindAccess()) Access().DispID = Value;
}

// Drops the property link but leaves the block and its DispID in place.
void TMemberItem::DetachLinks() {
  TCodeItem::DetachLinks();
  if (const TAccess* access = FindAccess()) const_cast<TAccess*>(access)->PropRef.Clear();
}

// Each level clears its own links after its base has done so. Without a rare block there is no
// declaration or implementation link to clear.
void TProcItem::DetachLinks() {
  TMemberItem::DetachLinks();
  if (!FRare) return;
  FRare->Decl.Clear();
  FRare->Impl.Clear();
}

// Follows the same rule as SetDispID: a null link does not create the block, but it does clear a
// link in an existing one.
void TMemberItem::SetPropRef(TPropertyItem* Value) {
  if (Value || FindAccess()) Access().PropRef.Set(Value);
}

void TMemberItem::AssignDeclaration(const TCodeItem* Source) {
  TCodeItem::AssignDeclaration(Source);
  // A source of another kind passes on just what the base copied, and assigning an item to itself
  // stops here.
  if (const auto* member = dynamic_cast<const TMemberItem*>(Source); member && member != this) {
    SetDataName(member->GetDataName());
    SetDispID(member->DispID());
  }
}

void TMemberItem::GetStateAttrs(TDictionary& State) const {
  TCodeItem::GetStateAttrs(State);
  // The link is written as the property's name path, which stays readable in a state dump where a
  // pointer would mean nothing.
  if (const TPropertyItem* prop = PropRef()) State.AddNameValue(QStringLiteral("PropRef"), prop->NamePath());
}

// --- TProcItem: published properties and positions -----------------------------------------

const TPublishedClass& TProcItem::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TProcItem;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TProcItem"), QStringLiteral("ProcItems"),
                                               &TMemberItem::PublishedTable());
    // BeginLineValue and BodyEndLineValue can be set in either order, because SetBeginLineValue
    // preserves the absolute end line.
    t->Add(PublishedProperty(QStringLiteral("BeginLineValue"), &T::BeginLineValue, &T::SetBeginLineValue));
    t->Add(PublishedProperty(QStringLiteral("BeginPos"), &T::BeginPos, &T::SetBeginPos));
    t->Add(PublishedProperty(QStringLiteral("BodyEndLineValue"), &T::BodyEndLineValue, &T::SetBodyEndLineValue));
    t->Add(PublishedProperty(QStringLiteral("BodyEndPos"), &T::BodyEndPos, &T::SetBodyEndPos));
    t->Add(PublishedProperty(QStringLiteral("CallConvention"), &T::CallConvention, &T::SetCallConvention,
                             &CallConventionTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("Directives"), &T::Directives, &T::SetDirectives,
                             &MethodDirectiveTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("ExternalSpec"), &T::ExternalSpec, &T::SetExternalSpec));
    t->Add(PublishedProperty(QStringLiteral("IsPureAsmProc"), &T::IsPureAsmProc, &T::SetIsPureAsmProc));
    t->Add(PublishedProperty(QStringLiteral("MethodKind"), &T::MethodKind, &T::SetMethodKind, &MethodKindTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("Parameters"), &T::Parameters, &T::SetParameters));
    return t;
  }();
  return *table;
}

// The body is never reported as starting before the header ends, even while FBeginLine is unset or
// lags behind; BeginLineValue is the one to use for the stored number.
int TProcItem::BeginLine() const { return std::max(FBeginLine, HeaderEndLine()); }

// The end line is stored as a distance from FBeginLine, so it must be read before the start
// changes and written back after. With a body from 10 to 30, moving the start to 15 changes the
// distance from 20 to 15; without the rewrite the end would slip to 35.
void TProcItem::SetBeginLineValue(int Value) {
  const int bodyEndLine = BodyEndLineValue();
  FBeginLine = Value;
  SetBodyEndLineValue(bodyEndLine);
}

void TProcItem::SetBodyEndLineValue(int Value) {
  // Subtracting in 64 bits keeps extreme line numbers from overflowing. Begin 100 and end 40000
  // give 39900, above the 16-bit limit of 32767, so the full line goes to WidePositions and
  // cWideLine marks the field. The strict lower bound keeps a real distance from being mistaken
  // for that marker.
  const int64_t distance = int64_t(Value) - FBeginLine;
  if (distance > cWideLine && distance <= INT16_MAX) {
    FBodyEndLine = int16_t(distance);
  } else {
    Access().WidePositions[wfBodyEndLine] = Value;
    FBodyEndLine = cWideLine;
  }
}

void TProcItem::SetColumn(TWideField Field, int8_t& Stored, int Value) {
  // The same scheme as for the end line, but in 8 bits and measured from the fixed cColumnOrigin.
  // Columns up to 127 past the origin fit; beyond that the full value goes to the rare block and
  // Stored holds the marker.
  const int64_t distance = int64_t(Value) - cColumnOrigin;
  if (distance > cWideColumn && distance <= INT8_MAX) {
    Stored = int8_t(distance);
  } else {
    Access().WidePositions[Field] = Value;
    Stored = cWideColumn;
  }
}

// Together with BeginLine this guarantees the order header end, body start, body end, whatever
// numbers are stored.
int TProcItem::BodyEndLine() const { return std::max(BodyEndLineValue(), BeginLine()); }

int TProcItem::GetEndLine() const { return std::max(TMemberItem::GetEndLine(), BodyEndLine()); }

// Both absolute lines are read before either is written, since the end depends on the start. For a
// body from 20 to 30, inserting three lines at 25 leaves the start at 20 and moves the end to 33;
// SetBodyEndLineValue then stores the distance 13 from the new start.
void TProcItem::ShiftBodyLines(int Position, int NrLines, bool Down) {
  int32_t beginLine = FBeginLine;
  int32_t bodyEndLine = BodyEndLineValue();
  ShiftLine(beginLine, Position, NrLines, Down);
  ShiftLine(bodyEndLine, Position, NrLines, Down);
  FBeginLine = beginLine;
  SetBodyEndLineValue(bodyEndLine);
}

void TProcItem::CodeLinesInserted(const TCodeItem* RefItem, int InsPos, int NrLines) {
  // The reference item's body lines are left alone here, though the base is still told about the
  // change. The deletion handler below does the same.
  if (this != RefItem) ShiftBodyLines(InsPos, NrLines, false);
  TMemberItem::CodeLinesInserted(RefItem, InsPos, NrLines);
}

void TProcItem::CodeLinesDeleted(const TCodeItem* RefItem, int StartPos, int NrLines) {
  if (this != RefItem) ShiftBodyLines(StartPos, NrLines, true);
  TMemberItem::CodeLinesDeleted(RefItem, StartPos, NrLines);
}

bool TProcItem::ValidPositions() const {
  if (!TMemberItem::ValidPositions()) return false;
  static constexpr TMethodDirectives bodiless{pdForward, pdExternal, pdAbstract};
  // A routine without body positions still counts as valid if it is a method, has a linked
  // implementation, or carries a directive that puts the body elsewhere or does without one. The
  // product of the two sets is their intersection.
  return (BeginPos() > 0 && BodyEndPos() > 0) || Kind() == ckMethod || Impl() != nullptr ||
         !(TMethodDirectives(FDirectives) * bodiless).IsEmpty();
}

void TProcItem::SetLocalAnalyzed(bool Value) {
  // The flag has no field of its own: having block info means analyzed. Setting it on an item
  // without a block creates one with StartLine 1 as a sign, while an existing block is kept
  // unchanged; clearing the flag discards the block.
  if (!Value)
    ClearBlockInfo();
  else if (!HasBlockInfo())
    BlockInfo().StartLine = 1;
}

void TProcItem::SetDirective(TMethodDirective D, bool Value) {
  if (Value)
    FDirectives.Include(D);
  else
    FDirectives.Exclude(D);
}

// The kind alone is not enough: a function whose type name is still empty counts as having no
// return type.
bool TProcItem::HasReturnType() const { return ReturnTypeMethodKinds.Contains(FMethodKind) && !DataName().isEmpty(); }

// --- TProcItem: parameters -------------------------------------------------------------------

std::unique_ptr<TParamList> TProcItem::CreateParamList() const { return CreateParamListL(FParameters.Text(), LanguageKind()); }

// Parameters are kept as text, and signature, type list and call list are derived from it on
// request in the item's language. Changing the text therefore needs no cache to be refreshed.
QString TProcItem::ParamSignature() const { return ParamSignatureL(FParameters.Text(), LanguageKind()); }

QString TProcItem::ParamTypeList() const { return ParamTypeListL(FParameters.Text(), LanguageKind()); }

QString TProcItem::CallParameters() const { return CallParametersL(FParameters.Text(), LanguageKind()); }

QString TProcItem::CallString() const {
  const QString parameters = CallParameters();
  // With nothing to pass the result is empty, not "()", so it can be appended to a name directly.
  return parameters.isEmpty() ? QString() : u'(' + parameters + u')';
}

QString TProcItem::MethodSignature() const {
  // Pascal conversion operators may differ in nothing but their result type, so the type name has
  // to be part of an operator's signature.
  if (FMethodKind == mkOperator) return ParamSignature() + u'+' + DataName();
  return ParamSignature();
}

QString TProcItem::GetOriginalParams(const TDictionary& RenamedParams) const {
  std::unique_ptr<TParamList> params = CreateParamList();
  for (int i = 0; i < params->Count(); ++i) {
    TParam* param = params->Params(i);
    for (int k = 0; k < RenamedParams.Count(); ++k) {
      // Each pair holds the original name as its key and the current name as its value. Stopping
      // at the first match keeps a swap from chaining: with A=B and C=A, parameter B becomes A,
      // and without the break the second pair would turn it into C.
      if (param->Name() == RenamedParams.ValueFromIndex(k)) {
        param->SetName(RenamedParams.Names(k));
        break;
      }
    }
  }
  return params->Text();
}

// --- TProcItem: copying ----------------------------------------------------------------------

void TProcItem::Assign(const TPersistent* Source) {
  TMemberItem::Assign(Source);
  const auto* source = dynamic_cast<const TProcItem*>(Source);
  if (!source || source == this) return;
  // Takes the effective start line, already raised to the source's header end, not the raw stored
  // one. The links are copied as they are, so the copy refers to the same partners as the source.
  SetBeginLineValue(source->BeginLine());
  SetImpl(source->Impl());
  SetDecl(source->Decl());
}

// Copies what makes up the declaration itself; the body lines and the links to declaration and
// implementation are left to Assign.
void TProcItem::AssignDeclaration(const TCodeItem* Source) {
  TMemberItem::AssignDeclaration(Source);
  const auto* source = dynamic_cast<const TProcItem*>(Source);
  if (!source || source == this) return;
  FCallConvention = source->FCallConvention;
  FDirectives = source->FDirectives;
  FMethodKind = source->FMethodKind;
  FParameters = source->FParameters;
  SetExternalSpec(source->ExternalSpec());
  FIsPureAsmProc = source->FIsPureAsmProc;
}

// The implementation's own documentation, hints and one-liner are read without their own
// fall-back, so two routines that point at each other cannot recurse.

void TProcItem::AssignDocToStrings(TStrings& Strings) const {
  const TProcItem* impl = Impl();
  // Own documentation wins entirely; the implementation's text is used only when there is none,
  // and the two are not merged.
  if (!HasDocumentation() && impl && impl != this)
    impl->TCodeItem::AssignDocToStrings(Strings);
  else
    TMemberItem::AssignDocToStrings(Strings);
}

THintDirectives TProcItem::GetHintDirectives() const {
  THintDirectives result = TMemberItem::GetHintDirectives();
  // Unlike the documentation, hints are united: one given at either place applies to the routine.
  if (const TProcItem* impl = Impl(); impl && impl != this) result += impl->TCodeItem::GetHintDirectives();
  return result;
}

QString TProcItem::GetOneLiner() const {
  const QString own = TMemberItem::GetOneLiner();
  const TProcItem* impl = Impl();
  if (own.isEmpty() && impl && impl != this) return impl->TCodeItem::GetOneLiner();
  return own;
}

// --- TProcItem: names ------------------------------------------------------------------------

QString TProcItem::ListDescription() const {
  // With a parameter text of "A: Integer" and the type Boolean, a routine Foo is listed as "Foo(A:
  // Integer): Boolean;", or as "Foo(...): Boolean;" when parameters are hidden. An empty list
  // shows as "( )".
  QString s = Name();
  if (FParameters.isEmpty())
    s += QStringLiteral("( )");
  else if (DisplayProcParams)
    s = Format(u"%s(%s)", {s, FParameters.Text()});
  else
    s += QStringLiteral("(...)");
  if (HasReturnType()) s += QStringLiteral(": ") + DataName();
  return s + u';';
}

int TProcItem::CompareName(const TCodeItem* Item) const {
  if (Item == this) return 0;
  const int result = TMemberItem::CompareName(Item);
  if (result != 0) return result;
  // Overloads share a name, so the signature decides between them. Without this step they would
  // compare as equal and could not be told apart in an ordered list.
  if (const auto* proc = dynamic_cast<const TProcItem*>(Item))
    return Language()->CompareText(ParamSignature(), proc->ParamSignature());
  return result;
}

TProcNameStatus TProcItem::GetNameStatus(const TCodeItem* NameSpace, const QString& AName) const {
  // Without a name space there is nothing to clash with. CheckMethodDuplicates relies on this for
  // a routine that has no parent.
  if (!NameSpace) return prnUnique;
  const bool overloaded = IsOverload();
  const QString signature = ParamSignature();
  const TSourceLanguage* language = Language();
  TProcNameStatuses found;
  for (int i = 0; i < NameSpace->ChildCount(); ++i) {
    const TCodeItem* child = NameSpace->Children(i);
    // The routine itself, when it is in the name space already, is no duplicate of itself.
    if (child == this || !(child->SameName(AName) || child->DeclaresName(AName))) continue;
    const auto* proc = dynamic_cast<const TProcItem*>(child);
    // A clash with something other than a routine cannot be an overload, so it ends the search at
    // once and overrides whatever was found so far.
    if (!proc) return prnDuplicate;
    // Only declarations and unlinked routines count.
    if (proc->Decl()) continue;
    // One child can add two statuses: for two overloads with equal parameters, both the signature
    // and the overload status are recorded. Both routines must be marked as overloads for the
    // milder one; ProcNameStatesToStatus picks the result at the end.
    if (language->SameText(proc->ParamSignature(), signature)) found += prnDuplicateSignature;
    found += overloaded && proc->IsOverload() ? prnDuplicateOverload : prnDuplicateNonOverload;
  }
  return ProcNameStatesToStatus(found);
}

bool TProcItem::IsNameAcceptedInNameSpace(const TCodeItem* NameSpace) const {
  // Operators are accepted whatever else bears the name; for other routines a proper overload is
  // the one clash that passes.
  if (FMethodKind == mkOperator) return true;
  const TProcNameStatus status = GetNameStatus(NameSpace, Name());
  return status == prnUnique || status == prnDuplicateOverload;
}

void TProcItem::CheckNewName(const QString& OldName, const QString& NewName) const {
  TMethodDuplicateHandler handler;
  CheckNewMethodName(OldName, NewName, &handler);
}

void TProcItem::CheckNewMethodName(const QString& OldName, const QString& NewName,
                                   TMethodDuplicateHandler* Handler) const {
  // This check of the name itself is what sets the method apart from CheckDuplicates, which looks
  // for clashes alone.
  Language()->IdentValidator()->CheckValidMemberName(Kind(), NewName);
  CheckMethodDuplicates(OldName, NewName, Handler);
}

void TProcItem::CheckDuplicates(const QString& OldName, const QString& NewName) const {
  TMethodDuplicateHandler handler;
  CheckMethodDuplicates(OldName, NewName, &handler);
}

void TProcItem::CheckMethodDuplicates(const QString& OldName, const QString& NewName,
                                      TMethodDuplicateHandler* Handler) const {
  KYX_ASSERT(Handler != nullptr, "A duplicate check of a routine needs a handler");
  // Names that the language regards as the same are no rename, so changing just the case in a
  // case-insensitive language asks nothing.
  if (Language()->SameText(OldName, NewName)) return;
  const TProcNameStatus status = GetNameStatus(ParentRef(), NewName);
  if (status != prnUnique) Handler->HandleDuplicate(this, OldName, status, NewName);
}

void TProcItem::GetStateAttrs(TDictionary& State) const {
  TMemberItem::GetStateAttrs(State);
  // Records the stored start line, not the effective one from BeginLine, so the state shows what
  // the item really holds.
  State.AddInteger(QStringLiteral("BeginLine"), FBeginLine);
  if (const TProcItem* decl = Decl()) State.AddNameValue(QStringLiteral("DeclRef"), decl->Name());
  if (const TProcItem* impl = Impl()) State.AddNameValue(QStringLiteral("ImplRef"), impl->Name());
}

// Gathers by value what a language needs to write the declaration, so the formatter works without
// access to the item. A new property that should appear in declarations must be filled in here
// too.
TRoutineDeclInfo TProcItem::DeclInfo() const {
  TRoutineDeclInfo info;
  info.Name = Name();
  info.Kind = Kind();
  info.ParentName = GetParentName();
  info.MethodKind = FMethodKind;
  info.Directives = FDirectives;
  info.Parameters = FParameters.Text();
  info.DataName = DataName();
  info.CallConvention = FCallConvention;
  info.ExternalSpec = ExternalSpec();
  info.DispID = DispID();
  info.HintDirectives = HintDirectives();
  info.DeprecatedInfo = DeprecatedInfo();
  return info;
}

// --- TProcData -------------------------------------------------------------------------------

TProcData::TProcData() { SetKind(ckProcedure); }

const TPublishedClass& TProcData::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TProcData"), QStringLiteral("ProcItems"),
                                               &TProcItem::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("ShowPublic"), &TProcData::ShowPublic, &TProcData::SetShowPublic));
    return t;
  }();
  return *table;
}

// The starting visibility depends on the item's language; the constructor sets just the kind.
void TProcData::Created() { SetVisibility(Language()->PrivateVisibility()); }

QString TProcData::GetDeclaration() const {
  // The text is rendered by the Pascal language whatever the item's own language is, unlike
  // TMethodItem, so that global must be set before a declaration is asked for.
  KYX_ASSERT(PascalLanguage != nullptr, "The code model is not started: there is no Pascal language");
  return PascalLanguage->ProcDeclaration(DeclInfo());
}

void TProcData::Assign(const TPersistent* Source) {
  TProcItem::Assign(Source);
  if (const auto* source = dynamic_cast<const TProcData*>(Source); source && source != this)
    FShowPublic = source->FShowPublic;
}

// Any member as parent makes a routine nested, while NestingLevel counts routines alone. Under a
// member that is not a routine the result is thus true with level 0.
bool TProcData::IsNested() const { return dynamic_cast<const TMemberItem*>(Parent()) != nullptr; }

int TProcData::NestingLevel() const {
  int level = 0;
  // Counting stops at the first parent that is not a routine. A routine inside a routine inside a
  // top-level routine has level 2.
  for (const TCodeItem* p = Parent(); p && dynamic_cast<const TProcItem*>(p); p = p->Parent()) ++level;
  return level;
}

// --- TMethodItem -----------------------------------------------------------------------------

TMethodItem::TMethodItem() { SetKind(ckMethod); }

const TPublishedClass& TMethodItem::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TMethodItem"), QStringLiteral("ProcItems"),
                                               &TProcItem::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("Stub"), &TMethodItem::Stub, &TMethodItem::SetStub));
    return t;
  }();
  return *table;
}

QString TMethodItem::GetDeclaration() const { return Language()->MethodDeclaration(DeclInfo()); }

QString TMethodItem::MethodSignature() const {
  const QString signature = TProcItem::MethodSignature();
  // The prefix keeps a class method and an instance method with equal parameters from having the
  // same signature.
  return IsClassMethod() ? QStringLiteral("class|") + signature : signature;
}

void TMethodItem::SetStub(bool Value) {
  FStub = Value;
  // A stub gives up its line number. Turning the flag off again does not bring the old line back.
  if (Value) SetLineNr(-1);
}

TBindingKind TMethodItem::BindingKind() const {
  // The order decides when several directives are set: override comes first, then virtual.
  // Abstract is not reported as a binding of its own, so a virtual abstract method gives
  // bkVirtual.
  if (Directive(pdOverride)) return bkOverride;
  if (Directive(pdVirtual)) return bkVirtual;
  if (Directive(pdDynamic)) return bkDynamic;
  if (Directive(pdMessage)) return bkMessage;
  return bkStatic;
}

void TMethodItem::SetBindingKind(TBindingKind Value) {
  // The old binding is removed first, so at most one remains, but pdAbstract is left in for now.
  // Virtual and abstract set to bkDynamic becomes dynamic and abstract; set to bkStatic, both go,
  // since abstract needs a binding that can be overridden.
  TMethodDirectives directives = Directives() - TMethodDirectives{pdVirtual, pdDynamic, pdMessage, pdOverride};
  switch (Value) {
    case bkStatic: break;
    case bkVirtual: directives += pdVirtual; break;
    case bkAbstract: directives += TMethodDirectives{pdVirtual, pdAbstract}; break;
    case bkOverride: directives += pdOverride; break;
    case bkDynamic: directives += pdDynamic; break;
    case bkMessage: directives += pdMessage; break;
  }
  if (Value == bkStatic || Value == bkMessage) directives -= pdAbstract;
  SetDirectives(directives);
}

void TMethodItem::SetIsAbstract(bool Value) {
  if (!Value) {
    SetDirective(pdAbstract, false);
    return;
  }
  SetDirective(pdAbstract, true);
  // An abstract method must be overridable, so a static or message binding is raised to virtual,
  // while override and dynamic stay. SetBindingKind keeps the pdAbstract just set. Clearing the
  // flag above leaves the binding as it is.
  const TBindingKind binding = BindingKind();
  if (binding == bkStatic || binding == bkMessage) SetBindingKind(bkVirtual);
}

bool TMethodItem::HasImplementation() const {
  // These directives rule out a body whatever the owner is. Otherwise a class or property owner
  // decides, and any other owner, or none, means that a body is expected.
  if (!(Directives() * TMethodDirectives{pdExternal, pdAbstract, pdEmpty}).IsEmpty()) return false;
  const TCodeItem* owner = ParentRef();
  if (const auto* classItem = dynamic_cast<const TClassItem*>(owner)) return classItem->GetClassifierKind()->HasImplementation();
  if (const auto* property = dynamic_cast<const TPropertyItem*>(owner)) return property->HasImplementation();
  return true;
}

// --- TMethodImplItem -------------------------------------------------------------------------

TMethodImplItem::TMethodImplItem() { SetKind(ckMethodImpl); }

const TPublishedClass& TMethodImplItem::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TMethodImplItem;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TMethodImplItem"), QStringLiteral("ProcItems"),
                                               &TMethodItem::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("BaseClass"), &T::BaseClass, &T::SetBaseClass));
    t->Add(PublishedProperty(QStringLiteral("RefBaseClass"), &T::RefBaseClass, &T::SetRefBaseClass));
    return t;
  }();
  return *table;
}

void TMethodImplItem::Assign(const TPersistent* Source) {
  TMethodItem::Assign(Source);
  if (Source == this) return;
  // The implementation type is tested before the plain method type because it is a method too and
  // would match the second branch. A method without an owner leaves the present class paths
  // unchanged.
  if (const auto* impl = dynamic_cast<const TMethodImplItem*>(Source)) {
    // An implementation's own class paths: its ParentRef is where it stands, not its class.
    FBaseClass = impl->FBaseClass;
    FRefBaseClass = impl->FRefBaseClass;
  } else if (const auto* method = dynamic_cast<const TMethodItem*>(Source)) {
    if (const TCodeItem* owner = method->ParentRef()) {
      FBaseClass = owner->FullNamePath();
      FRefBaseClass = owner->FullRefTypeNamePath();
    }
  }
}

QString TMethodImplItem::NamePath() const { return FBaseClass.Text() + u'.' + Name(); }

// --- TMethodDuplicateHandler -----------------------------------------------------------------

void TMethodDuplicateHandler::HandleDuplicate(const TProcItem* Proc, const QString&, TProcNameStatus Status,
                                              const QString& NewName) {
  QStringView question;
  switch (Status) {
    // Returning normally means that the caller may go on. A clash with a non-routine raises an
    // error without a choice; the others become a question, and refusing it ends the operation
    // through Abort.
    case prnUnique: return;
    case prnDuplicateOverload: question = SDuplicateOverload; break;
    case prnDuplicateNonOverload: question = SDuplicateNonOverload; break;
    case prnDuplicateSignature:
      question = Proc && Proc->MethodKind() == mkOperator ? SDuplicateOperatorSignature : SDuplicateSignature;
      break;
    case prnDuplicate: throw EKvToolsException(QuotedExistsMessage(NewName));
    default: AssertFailed(QStringLiteral("Unexpected routine name status"), __FILE__, __LINE__);
  }
  // A warning with OK and Cancel; without anyone to answer, the operation goes on.
  if (!TConfirmDialogMessage::Execute(nullptr, Format(question, {NewName}), true)) Abort();
}

// --- free routines ---------------------------------------------------------------------------

TMethodKind FlattenMethodKind(TMethodKind MK) {
  // Treats procedures and functions as one kind, so that gaining or losing a result makes no
  // difference; constructors, operators and the other kinds pass through unchanged.
  return MK == mkProcedure || MK == mkFunction ? mkMethod : MK;
}

TProcNameStatus ProcNameStatesToStatus(TProcNameStatuses States) {
  // Goes from the highest value down, so the order of the enumeration is the order of severity,
  // and a new status must be placed accordingly. An empty set falls through to prnUnique.
  for (int s = prnDuplicateDestructor; s >= prnDuplicateOverload; --s)
    if (States.Contains(static_cast<TProcNameStatus>(s))) return static_cast<TProcNameStatus>(s);
  return prnUnique;
}

}  // namespace kyx
