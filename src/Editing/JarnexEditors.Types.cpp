// The class member editor: new class-like types, descendants of the class at the cursor and
// forward declarations.
#include "Editing/JarnexEditors.h"
#include "Editing/EditResults.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "World/Kyx.Exceptions.h"
#include "Engine/Classifiers.h"
#include "Engine/DelphiOperators.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/IntLists32.h"

#include <QScopeGuard>

#include <algorithm>

namespace kyx {

namespace {

// Lines outside the text count as empty.
bool TypesLineIsEmpty(const TStrings* Code, int LineNr) {
  return LineNr < 0 || LineNr >= Code->Count() || Code->Strings(LineNr).trimmed().isEmpty();
}

}  // namespace

// --- entry points ---------------------------------------------------------------------------------

void TJarnexEditor::AddClass(TCodeItem* Parent, TClassKind Kind, const QString& Ancestor, TStrings* Members) {
  QString name = EditorInterface() ? EditorInterface()->GetSelText().trimmed() : QString();
  AddClassEx(Parent, Kind, Members, name, Ancestor);
}

void TJarnexEditor::AddClassAtCurLine(TClassKind Kind) {
  TClassItem probe;
  probe.SetClassKind(Kind);
  const TClassifierKind* classifier = Kind == clUndefined ? nullptr : probe.ClassifierKind();
  AddClass(nullptr, Kind, classifier ? classifier->DefaultAncestor() : QString(), nullptr);
}

void TJarnexEditor::AddDescendantAtCurLine() {
  TClassItem* c = GetClassAtCursor({ckClass, ckInterface});
  // Read before the batch re-parses: the item belongs to the tree the command started on.
  const TClassKind kind = c->ClassKind();
  const QString ancestor = c->Name();
  AddClass(Module(), kind, ancestor, nullptr);
}

// --- the class dialog and the class text -------------------------------------------------------------

int TJarnexEditor::AddClassEx(TCodeItem* Parent, TClassKind Kind, TStrings* Members, QString& NewClassName,
                              const QString& Ancestor, const TCodeItem* FirstUser) {
  // The class always becomes a type of the module, whatever Parent is.
  Q_UNUSED(Parent);
  if (Kind == clUndefined) return -1;
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  TModuleEditBatch batch(*this);
  TModuleItem* module = Module();
  auto c = std::make_unique<TClassItem>();
  c->SetParentRef(module);
  c->SetClassKind(Kind);
  const std::shared_ptr<TIdentifierValidator> validator = TSourceLanguage::Instance(lanPascal)->IdentValidator();
  const QString proposal = validator->IsValidSimpleIdent(NewClassName)
                               ? NewClassName
                               : c->DefaultClassifierPrefix() + QStringLiteral("Default");
  c->SetName(module->ChildNameOnTemplate(proposal));
  c->SetAncestor(Ancestor);
  int typeIndex = -1;
  if (c->SupportsInterfaces() && !Ancestor.isEmpty() && module->FindTypeName(Ancestor, {c->Kind()}, typeIndex))
    if (const auto* ancestor = dynamic_cast<const TClassItem*>(module->TypeItems(typeIndex)))
      c->SetInterfaces(ancestor->Interfaces());

  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(c.get());
  if (!c->Edit()) {
    NewClassName.clear();
    return -1;
  }
  NewClassName = c->Name();
  c->SetIndention(Options()->BlockIndention());
  prolog->Commit(-1);
  return AddClassItem(c, Members, prolog->Prolog(), FirstUser);
}

int TJarnexEditor::AddClassItem(std::unique_ptr<TClassItem>& C, TStrings* Members, TStrings* Prolog,
                                const TCodeItem* FirstUser) {
  TModuleItem* module = Module();
  // Both places are taken before anything is written: a forward declaration sharing the class's
  // line goes before the class.
  int insPos = DefClassInsPos(C.get());
  // Never below the type or routine of the unit that will refer to the class.
  const TCodeItem* user = FirstUser;
  while (user && user->Parent() && user->Parent() != module) user = user->Parent();
  if (user && user->Parent() == module && user->LineNr() >= 0) insPos = std::min(insPos, user->StartLine());
  const int forwardPos = DefClassForwardDeclInsPos();
  C->SetIndention(Options()->BlockIndention());
  int line = AddClassDeclaration(C.get(), insPos, Prolog);
  if (Members) {
    // The paste places members and implementations through the model, so the class sits in
    // the module while it runs; it comes out again whatever the paste does, and the caller's
    // pointer is empty meanwhile, so the class is freed exactly once.
    TClassItem* placed = module->InsertChild(std::move(C));
    auto takeBack = qScopeGuard([&] {
      std::unique_ptr<TCodeItem> item = module->RemoveChild(placed);
      C.reset(static_cast<TClassItem*>(item.release()));
    });
    PasteItemsFromStrings(placed, placed, *Members, nullptr);
    line = placed->LineNr();
  }
  EditResult()->SetContentsLine(line);
  EditResult()->SetEditorLines(line, line, -1);
  if (C->ParentRef() == module && C->ForwardDecl()) {
    const int at = forwardPos >= 0 ? forwardPos : line;
    AddForwardDecl(C.get(), at);
    // A class outside the tree does not move with the text.
    if (!C->Parent() && at <= line) ++line;
  }
  CheckReferencedTypes(C.get(), C->Visibility() >= scPublic);
  return line;
}

int TJarnexEditor::AddClassDeclaration(TClassItem* C, int InsPos, TStrings* Prolog) {
  KYX_ASSERT(Code(), "AddClassDeclaration needs an open batch");
  TStrings* fragment = Fragment();
  fragment->Clear();
  // Right below a "type" keyword no blank line.
  if (!TypesLineIsEmpty(Code(), InsPos - 1) &&
      Code()->Strings(InsPos - 1).trimmed().compare(QStringLiteral("type"), Qt::CaseInsensitive) != 0)
    fragment->Add(QString());
  // A class never stands outside a type section: the public part and the private part of the
  // unit each need their own "type" before their first class-like type.
  if (!FindFirstVisItem(Module(), ClassKinds, SamePublicity(C->Visibility()))) fragment->Add(QStringLiteral("type"));
  if (Prolog) fragment->AddStrings(*Prolog);
  const int line = InsPos + fragment->Count();
  TStringList decl;
  WrappedDecl(C, decl);
  fragment->AddStrings(decl);
  C->SetLineNr(line);
  C->SetNormalized(true);
  C->SetHeaderEndLine(line + decl.Count() - 1);
  C->SetEndLine(C->HeaderEndLine() + 1);
  fragment->Add(ClassClosingLine(C, C->Indention(), QString()));
  if (!TypesLineIsEmpty(Code(), InsPos)) fragment->Add(QString());
  InsertFragment(C, InsPos, true);
  return line;
}

void TJarnexEditor::AddForwardDecl(TClassItem* C, int InsPos) {
  KYX_ASSERT(C->ClassifierKind()->HasForwardDecl(), "The class kind has no forward declarations");
  Fragment()->Clear();
  Fragment()->Add(QString(Options()->BlockIndention(), u' ') + C->Name() + QStringLiteral(" = ") +
                  ClassKindStr(C->ClassKind()) + u';');
  InsertFragment(nullptr, InsPos, true);
}

QString TJarnexEditor::ClassClosingLine(const TClassItem* C, int Indention, const QString& DeprecatedInfo) {
  THintDirectives hints = C->HintDirectives();
  if (const auto* pascal = dynamic_cast<const TPascalLanguage*>(TSourceLanguage::Instance(lanPascal)))
    hints = hints * pascal->SupportedHintDirectives();
  // The hint text starts with its separating blank.
  return QString(Indention, u' ') + QStringLiteral("end") + SpaceHintDirsStr(hints, DeprecatedInfo, QStringLiteral(" ")) +
         u';';
}

// --- procedural types -------------------------------------------------------------------------------

void TJarnexEditor::AddDelegate(TCodeItem* Parent) {
  Q_UNUSED(Parent);  // a procedural type is always a type of the module
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  TModuleEditBatch batch(*this);
  TDelegateItem delegate;
  delegate.SetName(Module()->ChildNameOnTemplate(QStringLiteral("TNewEvent")));
  delegate.SetVisibility(scPublic);
  delegate.SetParameters(QStringLiteral("Sender: TObject"));
  delegate.SetMethodKind(mkProcedure);
  delegate.SetParentRef(Module());
  WriteDelegate(&delegate);
}

void TJarnexEditor::AddDelegateAtCurLine() { AddDelegate(nullptr); }

void TJarnexEditor::AddDelegateFromProc(TCodeItem* Parent, TProcItem* M) {
  Q_UNUSED(Parent);
  TModuleEditBatch batch(*this);
  QString baseName, typeParams;
  int paramCount = 0;
  TSourceLanguage::Instance(lanPascal)->IdentValidator()->SplitGenericTypeParams(M->Name(), baseName, paramCount,
                                                                                 typeParams);
  TDelegateItem delegate;
  delegate.SetName(Module()->ChildNameOnTemplate(u'T' + baseName + QStringLiteral("Event") + typeParams));
  delegate.SetVisibility(scPublic);
  delegate.SetParameters(M->Parameters());
  delegate.SetCallConvention(M->CallConvention());
  if (M->HasReturnType()) {
    delegate.SetMethodKind(mkFunction);
    delegate.SetDataName(M->DataName());
  } else {
    delegate.SetMethodKind(mkProcedure);
  }
  // A plain routine gives a plain function pointer, a method a method pointer ("of object").
  if (dynamic_cast<TProcData*>(M)) delegate.SetDelegateKind(ckFunctionPointer);
  delegate.SetParentRef(Module());
  WriteDelegate(&delegate);
}

void TJarnexEditor::AddDelegateFromProcAtCurLine() {
  auto* proc = dynamic_cast<TProcItem*>(GetItemAtCursor(true));
  if (!proc)
    throw EKvToolsException(QStringLiteral("Only procedure and method signatures can be used to create delegates"));
  AddDelegateFromProc(nullptr, proc);
}

void TJarnexEditor::WriteDelegate(TDelegateItem* Delegate) {
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(Delegate);
  if (!Delegate->Edit()) return;
  Delegate->SetIndention(Options()->BlockIndention());
  prolog->Commit(-1);
  const int insPos = DefNonContainerTypeInsPos(Delegate);
  const int line = AddDeclaration(Delegate, insPos, prolog->Prolog());
  EditResult()->SelectModule();
  EditResult()->AddMember(line);
  EditResult()->SetEditorLines(line, line, -1);
  CheckReferencedTypes(Delegate, Delegate->Visibility() >= scPublic);
}

// --- class operators --------------------------------------------------------------------------------

void TJarnexEditor::AddOperators(TClassItem* C) {
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  KYX_ASSERT(Synchronizer(), "AddOperators needs a synchronizer");
  // The dialog runs inside the batch, so the tree C belongs to stays in place.
  TBatchGuard<TEditSynchronizer> outer(*Synchronizer());
  TIntList operators;
  if (!EditingHooks().DelphiOperatorsForm(C, operators)) return;
  const auto& table = DelphiOperatorDefinitions();
  const TSourceLanguage* language = TSourceLanguage::Instance(lanPascal);
  const auto existing = [C, language](const QString& Name) {
    TList methods;
    for (int i = 0; i < C->ChildCount(); ++i)
      if (auto* m = dynamic_cast<TMethodItem*>(C->Children(i));
          m && m->MethodKind() == mkOperator && language->SameText(m->Name(), Name))
        methods.Add(m);
    return methods;
  };
  const auto inTable = [](int32_t Index) { return Index >= 0 && Index < DelphiOperatorCount; };
  // Conversion operators stay: they are overloaded by type. Indexes outside the table are left
  // for the template builder to refuse.
  for (int i = operators.Count(); i-- > 0;) {
    const int32_t index = operators[i];
    if (inTable(index) && table[static_cast<size_t>(index)].OpType != dopConversion &&
        existing(table[static_cast<size_t>(index)].Name).Count() > 0)
      operators.Delete(i);
  }
  if (operators.Count() == 0)
    throw EKvToolsException(QStringLiteral("No operators left to insert after removing duplicates"));

  TModuleEditBatch batch(*this);
  for (int i = 0; i < operators.Count(); ++i) {
    const int32_t index = operators[i];
    if (!inTable(index) || table[static_cast<size_t>(index)].OpType != dopConversion) continue;
    TList same = existing(table[static_cast<size_t>(index)].Name);
    MarkMethodsOverload(&same);
  }
  TStringList code;
  BuildDelphiOperatorsTemplate(code, operators, C->Name());
  PasteMembers(C, code, nullptr);
}

}  // namespace kyx
