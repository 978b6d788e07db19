/*
 * Turns a member's name and type into Pascal statements that create, default or free it, and
 * gathers them into constructor and destructor code. A rules object loads four key=value lists in
 * its constructor; a query tries the type's name, then its kind key, then the default key, and
 * expands the macros of the line found. The kind comes from one shared lookup that other code can
 * install. The wizard data keeps the members and a holder of proposed methods, which
 * InitCreationalWizardCombos reloads and offers as choices. The Build methods and InsertParameters
 * then work from what was stored on the members.
 */
#include "Editing/KyxCreationalWizards.h"

#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItemModels.h"
#include "Engine/CodeItems.h"
#include "Engine/MacroExp.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/ShellApi.h"
#include "World/ConfigStore.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"
#include "World/Kyx.Exceptions.h"

#include <QRegularExpression>
#include <algorithm>

namespace kyx {

namespace {

// The settings version whose shared data folder holds the rules file.
constexpr int RulesVersion = 15;

// The suffixes are part of the section names in the rules file. After a change of one, LoadSection
// no longer finds the user's section and writes the built-in lines under the new name.
const QString SuffixConstruction = QStringLiteral(".construction");
const QString SuffixDestruction = QStringLiteral(".destruction");
const QString SuffixDefaultValues = QStringLiteral(".defaultvalues");
const QString SuffixParamModifiers = QStringLiteral(".parameter-modifiers");

// The leading dot keeps these keys apart from type names in the same list, since no Pascal
// identifier starts with one. The built-in lines below spell the same keys out as literals, so
// both must change together.
const QString KeyClass = QStringLiteral(".class.");
const QString KeyInterface = QStringLiteral(".interface.");
const QString KeyStruct = QStringLiteral(".struct.");
const QString KeyDefault = QStringLiteral(".default.");

// A function-local static is built on first use, so the slot does not depend on the order in which
// static objects are initialised.
std::shared_ptr<IKyxCreationalWizardTypeLookup>& LookupSlot() {
  static std::shared_ptr<IKyxCreationalWizardTypeLookup> lookup;
  return lookup;
}

// The value of the first line keyed Key; Found tells whether there is one.
QString ValueOf(const TStringList& List, const QString& Key, bool* Found = nullptr) {
  // Found separates a key with an empty value from a missing key; the returned string is empty in
  // both cases.
  const int index = List.IndexOfName(Key);
  if (Found) *Found = index >= 0;
  return index >= 0 ? List.ValueFromIndex(index) : QString();
}

// A kind without a key of its own gives an empty string, which sends GetTypeCode straight to the
// default line.
QString KindKey(TCodeItemKind Kind) {
  switch (Kind) {
    case ckClass: return KeyClass;
    case ckInterface: return KeyInterface;
    case ckRecord: return KeyStruct;
    default: return QString();
  }
}

}  // namespace

// --- type lookup ---------------------------------------------------------------------------------

TCodeItemKind TNullTypeLookup::LookupType(TSourceLanguageKind, const QString&) { return ckNone; }

// Clearing CtorParams keeps text left over in the caller's variable out of the generated
// constructor call.
TCodeItemKind TNullTypeLookup::LookupTypeConstruction(TSourceLanguageKind, const QString&, QString& CtorParams) {
  CtorParams.clear();
  return ckNone;
}

// The reference is good only until the next SetKyxCWTypeLookup, because the slot may hold the last
// owner of the object. Callers here use it within a single expression.
IKyxCreationalWizardTypeLookup& KyxCWTypeLookup() {
  std::shared_ptr<IKyxCreationalWizardTypeLookup>& slot = LookupSlot();
  if (!slot) slot = std::make_shared<TNullTypeLookup>();
  return *slot;
}

void SetKyxCWTypeLookup(std::shared_ptr<IKyxCreationalWizardTypeLookup> Lookup) { LookupSlot() = std::move(Lookup); }

// --- rules ---------------------------------------------------------------------------------------

TKyxCreationalWizard::TKyxCreationalWizard(TSourceLanguage* ALanguage)
    : FCreationCode(std::make_unique<TStringList>()),
      FDefaultValueCode(std::make_unique<TStringList>()),
      FDestructionCode(std::make_unique<TStringList>()),
      FLanguage(ALanguage),
      FParamModifiers(std::make_unique<TStringList>()) {
  // This must happen before LoadRules fills the lists and queries search them. Without a language
  // the lists ignore case.
  const bool caseSensitive = FLanguage && FLanguage->CaseSensitive();
  for (TStringList* list : {FCreationCode.get(), FDefaultValueCode.get(), FDestructionCode.get(), FParamModifiers.get()})
    list->SetCaseSensitive(caseSensitive);
}

TKyxCreationalWizard::~TKyxCreationalWizard() {
  // Last created first.
  FParamModifiers.reset();
  FDestructionCode.reset();
  FDefaultValueCode.reset();
  FCreationCode.reset();
}

std::unique_ptr<TKyxCreationalWizard> TKyxCreationalWizard::CreateWizard(TSourceLanguageKind Language) {
  KYX_ASSERT(Language == lanPascal, "The creational wizard has rules for Pascal only");
  return std::make_unique<TPascalCreationalWizard>();
}

QString TKyxCreationalWizard::MemberConstructionCode(TSourceLanguageKind Language, const QString& MemberName,
                                                     const QString& TypeName) {
  // Each of these static calls loads the rules file afresh, so it sees edits made since the last
  // call. For many members in a row, one object kept from CreateWizard avoids the repeated
  // reading.
  return CreateWizard(Language)->GetMemberConstructionCode(MemberName, TypeName);
}

QString TKyxCreationalWizard::MemberDefaultValueCode(TSourceLanguageKind Language, const QString& MemberName,
                                                     const QString& TypeName) {
  return CreateWizard(Language)->GetMemberDefaultValueCode(MemberName, TypeName);
}

QString TKyxCreationalWizard::MemberDestructionCode(TSourceLanguageKind Language, const QString& MemberName,
                                                    const QString& TypeName) {
  return CreateWizard(Language)->GetMemberDestructionCode(MemberName, TypeName);
}

TParamSpecifier TKyxCreationalWizard::MemberParamModifier(TSourceLanguageKind Language, const QString& TypeName) {
  return CreateWizard(Language)->GetParamModifier(TypeName);
}

QString TKyxCreationalWizard::IniFileName() {
  const QString folder = GetCorvaneSharedDir(RulesVersion);
  // Without a shared folder the name would point into the current folder.
  if (folder.isEmpty()) return QString();
  return IncludeTrailingPathDelimiter(folder) + QString::fromUtf16(CreationalWizardFileName);
}

void TKyxCreationalWizard::EditWizardWordList() {
  // The object is made only for what its constructor does: loading the rules writes the built-in
  // lines into empty sections, so there is something to edit when the file opens. An unknown
  // folder raises here, before anything is opened.
  TPascalCreationalWizard rules;
  const QString fileName = IniFileName();
  const int code = ShellOpen(fileName);
  // ShellExecute reports success with a value above 32; lower values are error codes, such as 2
  // for a file that was not found.
  if (code <= 32) throw EKvToolsException(fileName + QStringLiteral(":\r\n") + ShellExecuteErrorMsg(code));
}

// The member pointers name pure virtual functions and dispatch to the language's overrides. That
// works only once the derived constructor is running, so the base constructor must not call this.
void TKyxCreationalWizard::LoadRules() {
  LoadSection(SuffixConstruction, *FCreationCode, &TKyxCreationalWizard::AssignDefaultCreationCode);
  LoadSection(SuffixDestruction, *FDestructionCode, &TKyxCreationalWizard::AssignDefaultDestructionCode);
  LoadSection(SuffixDefaultValues, *FDefaultValueCode, &TKyxCreationalWizard::AssignDefaultDefaultValueCode);
  LoadSection(SuffixParamModifiers, *FParamModifiers, &TKyxCreationalWizard::AssignDefaultParamModifiers);
}

void TKyxCreationalWizard::LoadSection(const QString& Suffix, TStringList& List,
                                       void (TKyxCreationalWizard::*Assign)(TStrings&) const) {
  const QString fileName = IniFileName();
  if (fileName.isEmpty())
    throw EIniFileException(QStringLiteral("The shared data folder for the creational wizard's rules is unknown"));
  TUtf8IniFile ini(fileName);
  ini.SetCaseSensitive(FLanguage && FLanguage->CaseSensitive());
  const QString section = SourceLanguageName(FLanguage ? FLanguage->LanguageKind() : lanUndefined) + Suffix;
  ini.ReadSectionValues(section, List);
  // One line is enough to keep the built-in lines out: a single deleted line stays deleted, while
  // emptying the whole section brings all of them back.
  if (List.Count() > 0) return;
  (this->*Assign)(List);
  // Name and value part at the first equals sign, so the ":=" inside a statement stays whole:
  // "TStrings=<!membername!> := TStringList.Create;" has the key "TStrings" and the rest as its
  // value.
  for (int i = 0; i < List.Count(); ++i) ini.WriteString(section, List.Names(i), List.ValueFromIndex(i));
  ini.UpdateFile();
}

// With the built-in creation lines and the null lookup, member "FFoo" of type "TFoo" has no line
// of its own and no kind key. The default line then gives "FFoo := TFoo.Create();", the
// constructor parameters being empty.
QString TKyxCreationalWizard::GetTypeCode(const TStringList& List, TLookupMode Mode, const QString& MemberName,
                                          const QString& TypeName) const {
  QString value = ValueOf(List, TypeName);
  QString ctorParams;
  // A type line with an empty value counts as absent here and the search goes on, whereas an empty
  // kind line further down is accepted as the answer.
  if (value.isEmpty()) {
    const TSourceLanguageKind language = FLanguage ? FLanguage->LanguageKind() : lanUndefined;
    // Only construction code needs the argument text, so only that mode asks for it. When the type
    // has its own line the lookup is not asked at all, and "ctorparams" expands to nothing.
    const TCodeItemKind kind = Mode == TLookupMode::Construction
                                   ? KyxCWTypeLookup().LookupTypeConstruction(language, TypeName, ctorParams)
                                   : KyxCWTypeLookup().LookupType(language, TypeName);
    const QString key = KindKey(kind);
    bool found = false;
    if (!key.isEmpty()) value = ValueOf(List, key, &found);
    // The test is on the key and not on the value. In the destruction list ".struct." is present
    // but empty, so a record gets no code instead of the FreeAndNil of the default line.
    if (!found) value = ValueOf(List, KeyDefault);
  }
  TStringList macros;
  macros.SetCaseSensitive(false);
  macros.Add(QStringLiteral("membername=") + MemberName);
  macros.Add(QStringLiteral("typename=") + TypeName);
  macros.Add(QStringLiteral("ctorparams=") + ctorParams);
  return TrimRight(ExpandMacros(value, macros));
}

QString TKyxCreationalWizard::GetMemberConstructionCode(const QString& MemberName, const QString& TypeName) const {
  return GetTypeCode(*FCreationCode, TLookupMode::Construction, MemberName, TypeName);
}

QString TKyxCreationalWizard::GetMemberDefaultValueCode(const QString& MemberName, const QString& TypeName) const {
  return GetTypeCode(*FDefaultValueCode, TLookupMode::Plain, MemberName, TypeName);
}

QString TKyxCreationalWizard::GetMemberDestructionCode(const QString& MemberName, const QString& TypeName) const {
  return GetTypeCode(*FDestructionCode, TLookupMode::Plain, MemberName, TypeName);
}

TParamSpecifier TKyxCreationalWizard::GetParamModifier(const QString& TypeName) const {
  // Parameter rules have no member to name, hence the empty name. A type the lookup calls an
  // interface gives "const" with the built-in lines; an unknown one gives "none", which ends as
  // psValue.
  return StrToParamSpecifier(GetTypeCode(*FParamModifiers, TLookupMode::Plain, QString(), TypeName));
}

// --- Pascal rules --------------------------------------------------------------------------------

TPascalCreationalWizard::TPascalCreationalWizard() : TKyxCreationalWizard(PascalLanguage) { LoadRules(); }

// Each call covers an unbroken run of TDataType, both ends included. A data type added inside a
// run takes over that run's line, and reordering the enumeration changes which types get which
// value.
void TPascalCreationalWizard::AddOrdinalDefaults(TStrings& Strings) const {
  const auto add = [&Strings](TDataType From, TDataType To, const QString& Value) {
    for (int t = From; t <= To; ++t)
      Strings.Add(DataTypeStrL(lanPascal, static_cast<TDataType>(t)) + u'=' + Value);
  };
  add(dtInteger, dtCardinal, QStringLiteral("<!membername!> := 0;"));
  add(dtBoolean, dtLongBool, QStringLiteral("<!membername!> := True;"));
  add(dtExtended, dtReal48, QStringLiteral("<!membername!> := 0;"));
  add(dtString, dtAnsiString, QStringLiteral("<!membername!> := '';"));
  add(dtChar, dtWideChar, QStringLiteral("<!membername!> := #0;"));
  add(dtPChar, dtPString, QStringLiteral("<!membername!> := '';"));
}

// There is no ".class." line, so classes use the default line, the only built-in one that passes
// on the constructor parameters.
void TPascalCreationalWizard::AssignDefaultCreationCode(TStrings& Strings) const {
  AddOrdinalDefaults(Strings);
  Strings.Add(QStringLiteral("Pointer=GetMem(<!membername!>, SizeOf( ));"));
  // TStrings is an abstract class, so the line creates its descendant TStringList.
  Strings.Add(QStringLiteral("TStrings=<!membername!> := TStringList.Create;"));
  Strings.Add(QStringLiteral(".interface.=<!membername!> := T<!typename!>.Create();"));
  Strings.Add(QStringLiteral(".default.=<!membername!> := <!typename!>.Create(<!ctorparams!>);"));
}

// Classes have a line of their own here, since falling back to the default line would not give
// them nil.
void TPascalCreationalWizard::AssignDefaultDefaultValueCode(TStrings& Strings) const {
  AddOrdinalDefaults(Strings);
  Strings.Add(QStringLiteral(".class.=<!membername!> := nil;"));
  Strings.Add(QStringLiteral(".interface.=<!membername!> := nil;"));
  Strings.Add(QStringLiteral(".default.=<!membername!> := ;"));
}

void TPascalCreationalWizard::AssignDefaultDestructionCode(TStrings& Strings) const {
  Strings.Add(QStringLiteral("PChar=StrDispose(<!membername!>);"));
  Strings.Add(QStringLiteral("PAnsiChar=StrDispose(<!membername!>);"));
  Strings.Add(QStringLiteral("Pointer=FreeMem(<!membername!>, SizeOf( ));"));
  Strings.Add(QStringLiteral(".interface.=<!membername!> := nil;"));
  // An empty value is a rule in itself: it stops the fallback to the default line, so record
  // members are not passed to FreeAndNil.
  Strings.Add(QStringLiteral(".struct.="));
  Strings.Add(QStringLiteral(".default.=FreeAndNil(<!membername!>);"));
}

// The values are specifier keywords, not statements. Simple types other than string have no line,
// so an Integer parameter reaches "none" and is passed by value.
void TPascalCreationalWizard::AssignDefaultParamModifiers(TStrings& Strings) const {
  Strings.Add(QStringLiteral("string=const"));
  Strings.Add(QStringLiteral(".interface.=const"));
  Strings.Add(QStringLiteral(".struct.=const"));
  Strings.Add(QStringLiteral(".default.=none"));
}

// --- wizard members ------------------------------------------------------------------------------

QString TCreationalWizardMember::Name() const {
  // An empty override means "not set", so setting an empty string brings the member's own name
  // back. TypeName and DefaultValue treat their overrides in the same way.
  if (!FName.isEmpty() || !FMember) return FName;
  return FMember->Name();
}

QString TCreationalWizardMember::TypeName() const {
  if (!FTypeName.isEmpty() || !FMember) return FTypeName;
  return FMember->DataName();
}

QString TCreationalWizardMember::DefaultValue() const {
  if (!FDefaultValue.isEmpty()) return FDefaultValue;
  // The cast gives null for a missing member as well as for one that is no property, so neither
  // needs a separate test; both end with an empty default.
  if (const auto* property = dynamic_cast<const TPropertyItem*>(FMember)) return property->DefaultStr();
  return FDefaultValue;
}

TCodeItemKind TCreationalWizardMember::Kind() const { return FMember ? FMember->Kind() : ckNone; }

// --- wizard data ---------------------------------------------------------------------------------

TCreationalWizardData::TCreationalWizardData(TClassItem* ABaseClass, TDesignerInterface* ADesigner)
    : FBaseClass(ABaseClass), FDesigner(ADesigner), FTransporter(TCodeItem::NewItem<TCodeItem>()) {
  // The holder owns both proposals; the fields are plain pointers that stay valid as long as the
  // holder keeps these children.
  FDefaultConstructor = TCodeItem::NewChild<TMethodItem>(FTransporter.get());
  FDefaultConstructor->SetName(QStringLiteral("Create"));
  FDefaultConstructor->SetMethodKind(mkConstructor);
  FDefaultConstructor->SetBindingKind(bkStatic);
  FDefaultConstructor->SetVisibility(scPublic);
  FNewDestructor = TCodeItem::NewChild<TMethodItem>(FTransporter.get());
  FNewDestructor->SetName(QStringLiteral("Destroy"));
  FNewDestructor->SetMethodKind(mkDestructor);
  // TObject.Destroy is virtual in Pascal, and Free reaches a class's destructor only when it
  // overrides that method.
  FNewDestructor->SetBindingKind(bkOverride);
  FNewDestructor->SetVisibility(scPublic);
}

TCreationalWizardData::~TCreationalWizardData() {
  FSelection.Clear();
  FTransporter.reset();
  FMembers.clear();
}

TCreationalWizardMember* TCreationalWizardData::AddMember(TMemberItem* Member) {
  FMembers.push_back(std::make_unique<TCreationalWizardMember>(Member));
  return FMembers.back().get();
}

void TCreationalWizardData::AddMembers(TCodeItems Kinds) {
  TClassItem* c = GetBaseClass();
  if (!c) return;
  for (int i = 0; i < c->ChildCount(); ++i) {
    // Children that are no member items fail the cast and are skipped. Entries already present are
    // not looked for, so a second call with the same kinds adds them again.
    auto* member = dynamic_cast<TMemberItem*>(c->Children(i));
    if (member && Kinds.Contains(member->Kind())) AddMember(member);
  }
}

TCreationalWizardMember* TCreationalWizardData::Members(int Index) const {
  // The check comes before the cast because a negative index would turn into a huge unsigned one.
  if (Index < 0 || Index >= Count()) TList::IndexError(Index);
  return FMembers[static_cast<size_t>(Index)].get();
}

void TCreationalWizardData::SortOnOrder() {
  // Every order starts at 0, so members nobody has ordered keep the sequence in which they were
  // added. Orders 2, 1, 1 for A, B, C give B, C, A.
  std::stable_sort(FMembers.begin(), FMembers.end(),
                   [](const auto& A, const auto& B) { return A->Order() < B->Order(); });
}

TClassItem* TCreationalWizardData::GetBaseClass() const {
  // The callback's answer is not cached, so it is asked again on every call and may change during
  // a run. Methods here therefore fetch the class once into a local variable.
  if (FBaseClass) return FBaseClass;
  return OnGetBaseClass ? OnGetBaseClass() : nullptr;
}

void TCreationalWizardData::SetSelection(const TList* List) {
  // Copying the list onto itself would clear the source before its items were read.
  if (List == &FSelection) return;
  FSelection.Clear();
  if (!List) return;
  for (int i = 0; i < List->Count(); ++i) FSelection.Add(List->Get(i));
}

bool TCreationalWizardData::IsSelected(const TCodeItem* Item) const { return FSelection.IndexOf(Item) >= 0; }

bool TCreationalWizardData::CreateConstructor() const {
  // Looking at the parent covers the copies of inherited constructors as well as the proposed
  // "Create". A method of the class itself has another parent.
  return FTargetConstructor && FTargetConstructor->Parent() == FTransporter.get();
}

bool TCreationalWizardData::CreateDestructor() const { return FTargetDestructor && FTargetDestructor == FNewDestructor; }

void TCreationalWizardData::LoadConstructors() {
  TClassItem* c = GetBaseClass();
  if (!c) return;
  // A second load starts from the two proposals again.
  for (int i = FTransporter->ChildCount() - 1; i >= 0; --i) {
    // Both loops run backwards because deleting a child moves the later ones down.
    TCodeItem* item = FTransporter->Children(i);
    if (item == FDefaultConstructor || item == FNewDestructor) continue;
    // The copy is about to be freed, so a target pointing at it must be dropped first. A target
    // that is a method of the class or the proposed "Create" survives the reload.
    if (item == FTargetConstructor) FTargetConstructor = nullptr;
    FTransporter->DeleteChild(item);
  }
  FTransporter->SetParentRef(c);
  FDefaultConstructor->SetParentRef(c);
  FNewDestructor->SetParentRef(c);
  LoadDesignerConstructors();
  ActiveCodeItemModel().FindInheritedMethods(c, FDefaultConstructor, FTransporter.get());
  // The proposed "Create" stands for every inherited plain parameterless constructor.
  for (int i = FTransporter->ChildCount() - 1; i >= 0; --i) {
    auto* copy = dynamic_cast<TMethodItem*>(FTransporter->Children(i));
    if (!copy || copy == FDefaultConstructor || copy == FNewDestructor) continue;
    // All the conditions must hold, and the name is not among them. An inherited static "Create"
    // or "Init" without parameters goes, while "Create(AOwner: TComponent)" stays as a proposal of
    // its own.
    if (copy->MethodKind() == mkConstructor && copy->BindingKind() == bkStatic && !copy->Directive(pdStatic) &&
        copy->Parameters().trimmed().isEmpty())
      FTransporter->DeleteChild(copy);
  }
  // InitCreationalWizardCombos lists the holder's children in order, so this puts the plain
  // "Create" after the inherited proposals.
  FDefaultConstructor->MoveLast();
}

void TCreationalWizardData::LoadDesignerConstructors() {
  // Clearing comes before the early return so that methods found by an earlier load do not linger
  // when there is no longer a class or designer to ask.
  FDesignerConstructor = nullptr;
  FDesignerDestructor = nullptr;
  TClassItem* c = GetBaseClass();
  if (!c || !FDesigner || !FDesigner->IsDesignerClass(c->Name())) return;
  const auto method = [c](const QString& Name) -> TMethodItem* {
    int index = -1;
    if (Name.isEmpty() || !c->FindChildOnName(Name, index)) return nullptr;
    auto* m = dynamic_cast<TMethodItem*>(c->Children(index));
    // The name may belong to a field or another kind of child, so a hit counts only if it really
    // is a method.
    return m && m->Kind() == ckMethod ? m : nullptr;
  };
  FDesignerConstructor = method(FDesigner->GetDesignerConstructor());
  FDesignerDestructor = method(FDesigner->GetDesignerDestructor());
}

namespace {

// The lines of Code that are not blank, each ended by CR LF.
QString CodeLines(const QString& Code) {
  QString result;
  // The CR LF pair stands first in the pattern so that it is taken as one break. "A;\n\n  B;"
  // becomes "A;\r\n  B;\r\n": the blank line goes and the indentation stays.
  static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n"));
  for (const QString& line : Code.split(breaks))
    if (!line.trimmed().isEmpty()) result += line + QStringLiteral("\r\n");
  return result;
}

}  // namespace

QString TCreationalWizardData::BuildInitializationCode() const {
  QString result;
  for (const auto& member : FMembers) result += CodeLines(member->ConstructorCode());
  return result;
}

QString TCreationalWizardData::BuildFinalizationCode() const {
  QString result;
  // Going backwards frees members in the reverse of their creation, so one that was built from an
  // earlier member is gone before that member is.
  for (auto it = FMembers.rbegin(); it != FMembers.rend(); ++it) result += CodeLines((*it)->DestructorCode());
  return result;
}

void TCreationalWizardData::InsertParameters(TMethodItem* Method) const {
  if (!Method) return;
  // Without any parameter to add, the method's text is neither parsed nor rewritten, so it keeps
  // its exact form and unreadable text raises nothing.
  if (std::none_of(FMembers.begin(), FMembers.end(), [](const auto& M) { return M->ConstructorParam(); })) return;
  std::unique_ptr<TParamList> params = CreateParamListL(Method->Parameters(), Method->LanguageKind());
  // Writing the list back would drop the attributes of its parameters.
  params->CheckReformatAttributes();
  // The index is taken once and each insertion pushes the previous one to the right, which is why
  // the members are walked backwards. For "X; Y = 1" and members A, B the index is 1: inserting B
  // gives X, B, Y and then A gives X, A, B, Y.
  const int index = params->FirstOptionalParamIndex();
  for (auto it = FMembers.rbegin(); it != FMembers.rend(); ++it) {
    const TCreationalWizardMember& member = **it;
    if (!member.ConstructorParam()) continue;
    // The list already contains the parameters inserted so far, so two members sharing a parameter
    // name are caught too. Only the local list has changed by then, and Method keeps its old
    // parameters when this raises.
    if (params->Contains(member.ParamName()))
      throw EKvToolsException(
          Format(u"%s already has a parameter named %s", {Method->Name(), member.ParamName()}));
    params->InsertParam(index, member.ParamSpecifier(), member.ParamName(), member.TypeName());
  }
  Method->SetParameters(params->Text());
}

// --- choice lists --------------------------------------------------------------------------------

QString CreationalMethodSignature(const TMethodItem* Method) {
  // Method must not be null. An overriding "Create(AOwner: TComponent)" reads "(override)
  // Create(TComponent)".
  const QString signature = Format(u"%s(%s)", {Method->Name(), ParamTypeListL(Method->Parameters(), Method->LanguageKind())});
  return Method->BindingKind() != bkStatic ? QStringLiteral("(override) ") + signature : signature;
}

void InitCreationalWizardCombos(TCreationalWizardData& Data, TCreationalWizardChoices& Choices, bool MemberIsStatic) {
  TClassItem* c = Data.GetBaseClass();
  KYX_ASSERT(c != nullptr, "The creational wizard data has no base class");
  // This runs before the designer's methods and the holder are read below. It also frees earlier
  // inherited copies, so method pointers kept from a previous fill of the choices may no longer be
  // valid.
  Data.LoadConstructors();
  const TClassifierKind* classifier = c->ClassifierKind();
  // These flags only tell whether the classifier supports such methods; the lists are filled
  // either way.
  Choices.ConstructorsEnabled = classifier && classifier->SupportedMethodKinds().Contains(mkConstructor);
  Choices.DestructorsEnabled = classifier && classifier->SupportedMethodKinds().Contains(mkDestructor);
  Choices.Constructors.clear();
  Choices.Destructors.clear();
  const QString none = QStringLiteral("\u00abnone\u00bb");
  Choices.Constructors.push_back({none, nullptr});
  Choices.Destructors.push_back({none, nullptr});
  const auto add = [](std::vector<TCreationalWizardChoice>& List, TMethodItem* M) {
    List.push_back({CreationalMethodSignature(M), M});
  };
  // The designer's methods are added without looking at their method kind, so an ordinary method
  // can appear among the constructors.
  if (Data.DesignerConstructor()) add(Choices.Constructors, Data.DesignerConstructor());
  if (Data.DesignerDestructor()) add(Choices.Destructors, Data.DesignerDestructor());
  for (int i = 0; i < c->ChildCount(); ++i) {
    auto* m = dynamic_cast<TMethodItem*>(c->Children(i));
    if (!m || m->Kind() != ckMethod || m->IsClassMethod() != MemberIsStatic) continue;
    if (m->MethodKind() == mkConstructor) add(Choices.Constructors, m);
    else if (m->MethodKind() == mkDestructor) add(Choices.Destructors, m);
  }
  TCodeItem* holder = Data.Transporter();
  for (int i = 0; i < holder->ChildCount(); ++i) {
    auto* m = dynamic_cast<TMethodItem*>(holder->Children(i));
    // The holder also contains the proposed destructor, which this test keeps out of the
    // constructor list.
    if (m && m->MethodKind() == mkConstructor)
      Choices.Constructors.push_back({QStringLiteral("\u00abnew ") + CreationalMethodSignature(m) + u'\u00bb', m});
  }
  // The count is that of "none" plus the designer's destructor, if there is one. A list still of
  // that size got nothing from the class's own children, so the new destructor is offered.
  const size_t designerOnly = Data.DesignerDestructor() ? 2 : 1;
  if (Choices.Destructors.size() == designerOnly)
    Choices.Destructors.push_back({QStringLiteral("\u00abnew destructor\u00bb"), Data.NewDestructor()});
}

// --- start-up ------------------------------------------------------------------------------------

void InitializeKyxCreationalWizards() { SetKyxCWTypeLookup(nullptr); }

// Releases the installed lookup at a defined moment instead of leaving it to the destruction of
// static objects.
void FinalizeKyxCreationalWizards() { SetKyxCWTypeLookup(nullptr); }

}  // namespace kyx
