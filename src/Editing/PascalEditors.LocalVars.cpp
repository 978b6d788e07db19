// Local declarations of a routine implementation: adding a local variable at the cursor (in
// the var section or inline), adding lines to any local section, the section positions, and
// the routine's local identifiers read from a parsed copy of the routine.
#include "Editing/PascalEditors.h"

#include "Editing/EditResults.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Parser/DelphiExplorers.h"
#include "Parser/PascalParamDetectors.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DataTyp.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Messaging.h"

namespace kyx {

namespace {

// The class of the method Proc, or of the method around a nested routine Proc, and its
// ancestors declared in the same unit, that declares a member named Name; nil when none does.
// A local named like a field or another member shadows it (an error in Free Pascal's own modes).
TClassItem* ClassWithMemberNamed(TModuleItem* Module, TProcItem* Proc, const QString& Name) {
  // Climbs out of nested routines until the parent is the module or a class. For a routine nested
  // in a method's implementation the climb ends at that implementation, and GetProcDecl then leads
  // to the declaration, whose parent is the class.
  TCodeItem* item = Proc;
  while (item && item->Parent() && item->Parent() != Module && !dynamic_cast<TClassItem*>(item->Parent()))
    item = item->Parent();
  auto* proc = dynamic_cast<TProcItem*>(item);
  TClassItem* c = proc ? dynamic_cast<TClassItem*>(proc->GetProcDecl()->Parent()) : nullptr;
  // The depth limit ends the walk when ancestor names form a circle, as when A names B as its
  // ancestor and B names A.
  for (int depth = 0; c && depth < 64; ++depth) {
    // "xreal, imag: Double" is one item with both names.
    for (int i = 0; i < c->ChildCount(); ++i)
      for (const QString& name : c->Children(i)->Name().split(u','))
        if (SameText(name.trimmed(), Name.trimmed())) return c;
    const QString ancestor = c->Ancestor().trimmed();
    TClassItem* next = nullptr;
    // Without a break the last match wins, and a class without children, such as a forward
    // declaration, is passed over. An ancestor that is not found in this module leaves next at nil
    // and ends the search.
    for (int i = 0; Module && !ancestor.isEmpty() && i < Module->ChildCount(); ++i)
      if (auto* other = dynamic_cast<TClassItem*>(Module->Children(i));
          other && other != c && other->ChildCount() > 0 && SameText(other->Name(), ancestor))
        next = other;
    c = next;
  }
  return nullptr;
}

// Pairs a section with the field kind its declarations carry in the parsed routine.
// GetLocalSectionInsPos compares with it, and ExtractVarNames relies on the same pairing when it
// takes fkInstance for plain variables.
TFieldKind SectionFieldKind(TCodeSectionKind Kind) {
  switch (Kind) {
    case cskVar:
      return fkInstance;
    case cskConst:
      return fkConst;
    case cskResourceString:
      return fkResourceString;
    case cskClassThreadVar:
      return fkStaticThread;
    default:
      return fkStatic;
  }
}

// The type a variable's name suggests: its entry in the language's list of local-variable
// names, else its Hungarian prefix; TypeName unchanged when neither knows the name.
void TypeFromVarName(const QString& Name, QString& TypeName) {
  const QString known = LocalVarLookUp(lanPascal).Values(Name);
  if (!known.isEmpty())
    TypeName = known;
  else
    HungarianTypeLookup(lanPascal, Name, TypeName);
}

}  // namespace

void TPascalModuleEditor::ProposeTypeByName(const TCustomPascalParamDetector& Detector, const QString& Name,
                                            QString& TypeName) {
  // A type the detector could really work out is kept; the name only decides while the type is
  // still the detector's default.
  if (!Name.isEmpty() && Detector.IsDefaultTypeName(TypeName)) TypeFromVarName(Name, TypeName);
}

std::unique_ptr<TProcItem> TPascalModuleEditor::CreateLocalRefreshedStub(TProcItem* Proc) {
  KYX_ASSERT(Code(), "CreateLocalRefreshedStub needs an open batch");
  // The parse runs on a copy, so the local items and the LocalAnalyzed mark end up there and not
  // on Proc. The caller owns the copy, and a change made to it does not reach the module's own
  // item.
  std::unique_ptr<TProcItem> copy = TCodeItem::NewItem<TProcItem>();
  copy->Assign(Proc);
  copy->SetParentRef(Proc->ParentRef());
  RefreshLocalCode(copy.get());
  return copy;
}

void TPascalModuleEditor::RefreshLocalCode(TProcItem* Proc) {
  KYX_ASSERT(Code(), "RefreshLocalCode needs an open batch");
  // The mark makes a further call for the same item do nothing, so the local declarations are
  // parsed once per item. Fresh positions after an edit need a new copy.
  if (!Proc || Proc->LocalAnalyzed()) return;
  auto explorer = TDelphiModuleExplorer::Create();
  explorer->RefreshLocalCode(Proc, Code());
  Proc->SetLocalAnalyzed(true);
}

void TPascalModuleEditor::GetLocalSectionInsPos(TProcItem* Item, TCodeSectionKind SectionKind, int& InsPos,
                                                bool& NeedsSection) {
  KYX_ASSERT(Code(), "GetLocalSectionInsPos needs an open batch");
  const std::unique_ptr<TProcItem> stub = CreateLocalRefreshedStub(Item);
  const TFieldKind fieldKind = SectionFieldKind(SectionKind);
  for (int i = stub->ChildCount() - 1; i >= 0; --i) {
    TCodeItem* child = stub->Children(i);
    const auto* field = dynamic_cast<const TFieldItem*>(child);
    const auto* section = dynamic_cast<const TCodeSectionItem*>(child);
    if ((field && field->FieldKind() == fieldKind) || (section && section->SectionKind() == SectionKind)) {
      InsPos = child->EndLine() + 1;
      NeedsSection = false;
      return;
    }
  }
  NeedsSection = true;
  if (SectionKind == cskConst)
    InsPos = std::min(Item->HeaderEndLine() + 1, Item->BeginLine());
  else
    InsPos = Item->BeginLine();
}

// The name and the type play no part in the position here; it depends on the var section alone.
void TPascalModuleEditor::GetLocalVarInsPos(TProcItem* Proc, const QString&, const QString&, int& InsPos,
                                            bool& NeedsSection) {
  GetLocalSectionInsPos(Proc, cskVar, InsPos, NeedsSection);
}

void TPascalModuleEditor::AddLocalVarDeclaration(TProcItem* ProcImpl, const QString& VarName,
                                                 const QString& VarType) {
  TLocalVarData data;
  InitLocalVarData(VarName, data, lanPascal, lemAddVar);
  // Set after InitLocalVarData, so that the caller's type is the one that gets written.
  data.DataName = VarType;
  WriteLocalVar(ProcImpl, data, GetLeadWhiteSpaceCnt(ProcImpl->LineNr()));
}

// Writes the declaration first and the initializer, if there is one, as a separate statement at
// the top of the body. The declaration is indented one block deeper than the routine, and a "var"
// line precedes it only when no such section exists yet.
void TPascalModuleEditor::WriteLocalVar(TProcItem* ProcImpl, const TLocalVarData& Data, int Indention) {
  KYX_ASSERT(Code(), "WriteLocalVar needs an open batch");
  const QString outer(Indention, u' ');
  const QString inner(Indention + Options()->BlockIndention(), u' ');
  int insPos = -1;
  bool needsSection = false;
  GetLocalVarInsPos(ProcImpl, Data.Name, Data.DataName, insPos, needsSection);
  TStrings* fragment = Fragment();
  fragment->Clear();
  if (needsSection) fragment->Add(outer + QStringLiteral("var"));
  fragment->Add(Format(u"%s%s: %s;", {inner, Data.Name, Data.DataName}));
  const int written = fragment->Count();
  // Read before the insertion: the begin line moves down by the lines written above it.
  const int beginLine = ProcImpl->BeginLine() + (insPos <= ProcImpl->BeginLine() ? written : 0);
  InsertFragment(nullptr, insPos, false);
  if (!Data.Initializer.trimmed().isEmpty()) {
    fragment->Clear();
    fragment->Add(inner + Data.Initializer);
    InsertFragment(nullptr, beginLine + 1, false);
  }
}

void TPascalModuleEditor::AddToLocalSection(TProcItem* Proc, TCodeSectionKind SectionKind,
                                            const QString& Declaration) {
  // An item that has an implementation elsewhere is only a declaration, which has no place for
  // local sections.
  if (!Proc || Proc->Impl())
    throw EKvToolsException(QStringLiteral("Operation only allowed on procedure and method implementations"));
  TModuleEditBatch batch(*this);
  int insPos = -1;
  bool needsSection = false;
  GetLocalSectionInsPos(Proc, SectionKind, insPos, needsSection);
  const int indention = GetLeadWhiteSpaceCnt(Proc->LineNr());
  const QString inner(indention + Options()->BlockIndention(), u' ');
  TStrings* fragment = Fragment();
  fragment->Clear();
  if (needsSection) fragment->Add(QString(indention, u' ') + CodeSectionKindStr(SectionKind));
  QString text = Declaration;
  // The pair has to be replaced before the lone carriage return; the other way round, one Windows
  // line end would become two breaks and leave a blank line between all lines.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  // Blank lines are taken over as they are, so that they do not gain trailing spaces from the
  // indentation.
  for (const QString& line : text.split(u'\n'))
    fragment->Add(line.trimmed().isEmpty() ? line : inner + line);
  InsertFragment(nullptr, insPos, false);
}

void TPascalModuleEditor::ExtractVarNames(TProcItem* Proc, TDictionary* VarNames) {
  KYX_ASSERT(Code(), "ExtractVarNames needs an open batch");
  if (!Proc || !VarNames || Code()->Count() == 0) return;
  const std::unique_ptr<TProcItem> stub = CreateLocalRefreshedStub(Proc);
  for (int i = 0; i < stub->ChildCount(); ++i) {
    const auto* field = dynamic_cast<const TFieldItem*>(stub->Children(i));
    // Only plain variables count; constants and the other field kinds of the local sections are
    // left out.
    if (!field || field->FieldKind() != fkInstance) continue;
    // A declaration such as "A, B: Integer" is one item, so it is split and each name is entered
    // with the shared type. When a name occurs twice, the first declaration stays.
    for (const QString& part : field->Name().split(u',')) {
      const QString name = part.trimmed();
      if (!name.isEmpty() && !VarNames->ContainsName(name)) VarNames->AddNameValue(name, field->DataName());
    }
  }
}

bool TPascalModuleEditor::IsLocalIdent(TProcItem* Proc, const QString& Value) {
  if (!Proc) return false;
  // ExtractVarNames asserts an open batch, so one is opened here for callers that have none.
  TModuleEditBatch batch(*this, true);
  TDictionary names;
  // The local variables go in first, and a parameter is added only under a name that is still
  // free, so an entry for a variable is not overwritten.
  ExtractVarNames(Proc, &names);
  try {
    const std::unique_ptr<TParamList> params = Proc->CreateParamList();
    for (int i = 0; i < params->Count(); ++i)
      if (!names.ContainsName(params->Params(i)->Name()))
        names.AddNameValue(params->Params(i)->Name(), params->Params(i)->TypeName());
  } catch (const EParamListError&) {
    // A parameter list that does not parse adds no names.
  }
  return names.ContainsName(Value.trimmed());
}

// Proposes a name and a type for a new local variable from the line at the cursor. The name is
// settled first because the type may be derived from it. Data changes only where something was
// found, so the caller's defaults survive a failed detection.
void TPascalModuleEditor::DetectLocalVarSignature(TLocalVarData& Data) {
  KYX_ASSERT(Code(), "DetectLocalVarSignature needs an open batch");
  int line = -1;
  int column = 0;
  TProcItem* procImpl = nullptr;
  const bool inBody = GetImplementationAtCursor(line, column, procImpl);
  KYX_ASSERT(inBody, "DetectLocalVarSignature needs a routine body");
  try {
    TCodeItem* container = nullptr;
    TCodeItem* item = nullptr;
    GetContainerAndItem(container, item);
    std::unique_ptr<TCustomPascalParamDetector> detector = CreateParamDetectorInstance(container, procImpl);
    detector->BuildLocals(procImpl);
    TPascalAssignmentAnalyzer analyzer(Code());
    analyzer.AnalyzeLine(line);
    const bool hasSelection = EditorInterface()->HasSelection();
    // The left side of an assignment becomes the proposed name only when it is a valid identifier
    // that is not yet known as a member of the container, a local or the function's Result. With
    // the cursor on "Total := A + B" and Total undeclared, the name is Total.
    if (Data.Name.isEmpty() && !hasSelection && analyzer.IsAssignment()) {
      const QString left = analyzer.LValue().trimmed();
      int index = -1;
      const bool known = (container && container->FindChildOnName(left, index)) || detector->IsLocal(left) ||
                         (procImpl->HasReturnType() && SameText(left, QStringLiteral("Result")));
      if (!known && TSourceLanguage::Instance(lanPascal)->IdentValidator()->IsValidMemberName(ckVar, left)) {
        Data.Name = left;
        // Moves the column to the start of the assignment, so that the IsLeft test below counts as
        // standing on the left. The type then comes from the right-hand expression, even if the
        // cursor was there, because the type of the undeclared left side is not known.
        column = analyzer.Extent().left();
      }
    }
    if (Data.Name.isEmpty() && hasSelection) Data.Name = EditorInterface()->GetSelText().trimmed();
    // The type is taken from the side opposite the cursor: on the left of ":=" the right-hand
    // expression is examined, on the right the target. A line without an assignment also goes
    // through LValue.
    QString typeName = analyzer.IsAssignment() && analyzer.IsLeft(line, column)
                           ? detector->GetExpressionType(analyzer.RExpression())
                           : detector->GetExpressionType(analyzer.LValue());
    ProposeTypeByName(*detector, Data.Name, typeName);
    if (!typeName.trimmed().isEmpty()) Data.DataName = typeName;
  } catch (const Exception&) {
    // Detection only proposes; whatever it found so far stays.
  }
}

// Proposes a type for a new parameter. In contrast to DetectLocalVarSignature it also works with
// the cursor outside a routine body, where only the parameter's name can suggest a type.
void TPascalModuleEditor::DetectNewParamSignature(TParamWizardData& Data) {
  try {
    int line = -1;
    int column = 0;
    TProcItem* procImpl = nullptr;
    QString typeName;
    // Starts as true so that the name decides when there is no routine body to examine.
    bool defaultType = true;
    if (GetImplementationAtCursor(line, column, procImpl)) {
      KYX_ASSERT(Code(), "DetectNewParamSignature needs an open batch");
      TCodeItem* container = nullptr;
      TCodeItem* item = nullptr;
      GetContainerAndItem(container, item);
      TPascalParamDetector detector(Code(), Module(), container, procImpl);
      detector.BuildLocals(procImpl);
      TPascalAssignmentAnalyzer analyzer(Code());
      analyzer.AnalyzeLine(line);
      // A "for" line also contains an assignment, but it is left out here, so the name is asked
      // instead if the empty type counts as a default.
      if (analyzer.IsAssignment() && !analyzer.IsForStatement())
        typeName = analyzer.IsLeft(line, column) ? detector.GetExpressionType(analyzer.RExpression())
                                                 : detector.GetExpressionType(analyzer.LValue());
      defaultType = detector.IsDefaultTypeName(typeName);
    }
    if (defaultType && !Data.NewParam.trimmed().isEmpty()) TypeFromVarName(Data.NewParam.trimmed(), typeName);
    if (!typeName.trimmed().isEmpty()) Data.NewParamType = typeName;
  } catch (const Exception&) {
    // Detection only proposes; whatever it found so far stays.
  }
}

// Repeats the dialog until the name is free or accepted. Yes takes the name in spite of the clash,
// No returns to the dialog with the entries kept in Data, and the remaining answer gives up. The
// caller must write nothing when the result is false.
bool TPascalModuleEditor::EditNewProcVar(TProcItem* Proc, TLocalVarData& Data) {
  for (;;) {
    if (!EditLocalVarData(Data)) return false;
    // An index such as %0:s or %1:s in the message picks an argument by position, so the name
    // appears twice although it is passed once. A local clash is tested before a member clash, and
    // only the first one found is reported.
    QString question;
    if (IsLocalIdent(Proc, Data.Name))
      question = Format(u"A variable or parameter named %s already exists.\r\nAdd new var %0:s anyway?", {Data.Name});
    else if (TClassItem* c = ClassWithMemberNamed(Module(), Proc, Data.Name))
      question = Format(u"A member of %s named %s already exists.\r\nAdd new var %1:s anyway?", {c->Name(), Data.Name});
    else
      return true;
    const TModalResult answer = TMessageDlg::WarningYesNoCancel(this, question);
    if (answer == mrYes) return true;
    if (answer != mrNo) return false;
  }
}

void TPascalModuleEditor::AddLocalVar() {
  // Comes before the cursor is resolved to a routine, since the lines used for the insertion must
  // fit the current text.
  if (Synchronizer() && !Synchronizer()->ForceSynchronization()) return;
  int line = -1;
  int column = 0;
  TProcItem* procImpl = nullptr;
  if (!GetImplementationAtCursor(line, column, procImpl))
    throw EKvToolsException(QStringLiteral("Operation only allowed on procedure and method implementations"));
  TModuleEditBatch batch(*this);
  const int indention = GetLeadWhiteSpaceCnt(procImpl->LineNr());
  TLocalVarData data;
  InitLocalVarData(QString(), data, lanPascal, lemAddVar);
  data.Options.Include(lvoSelectType);
  data.Options.Include(lvoInitializer);
  DetectLocalVarSignature(data);
  // Nothing could be detected, so the dialog opens with a complete proposal, the integer variable
  // I.
  if (data.Name.isEmpty()) {
    data.Name = QStringLiteral("I");
    data.DataName = DataTypeStrL(lanPascal, dtInteger);
  }
  if (!EditNewProcVar(procImpl, data)) return;
  if (data.Scope == TLocalVarEditScope::Local) {
    WriteLocalVar(procImpl, data, indention);
  } else {
    const QString keyword =
        data.Scope == TLocalVarEditScope::InlineConst ? QStringLiteral("const") : QStringLiteral("var");
    // Initializer holds the whole assignment including the name, since WriteLocalVar writes it as
    // a statement of its own. An inline declaration therefore only needs the keyword in front:
    // "Total := 5;" becomes "var Total := 5;", with the type left to inference.
    const QString text = data.Initializer.trimmed().isEmpty()
                             ? keyword + u' ' + Format(u"%s: %s;", {data.Name, data.DataName})
                             : keyword + u' ' + data.Initializer;
    TStrings* fragment = Fragment();
    fragment->Clear();
    fragment->Add(QString(indention + Options()->BlockIndention(), u' ') + text);
    // An inline declaration goes to the cursor's line, not to the var section, and is indented one
    // block deeper than the routine's heading whatever the nesting at that place.
    InsertFragment(nullptr, line, false);
  }
  CheckReferencedType(data.DataName, false);
}

}  // namespace kyx
