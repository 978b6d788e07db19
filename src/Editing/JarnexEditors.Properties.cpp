// The class member editor: adding properties, events, indexers and method resolution clauses,
// with the members each of them brings: getter and setter with their implementations, the
// state field, the dispatch method of an event, the implementing method of a clause. The
// access-member helpers and the model updates that keep an accessor in line with its property
// are shared with the conversions, the extractions and the member edits.
#include "Editing/JarnexEditors.h"

#include "Editing/KyxCreationalWizards.h"
#include "Editing/EditResults.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/EventInfos.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/Indexers.h"
#include "Engine/MacroExp.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Parser/PascalParamDetectors.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QScopeGuard>

namespace kyx {

namespace {

// The line passed on is the one inside this helper, the same for every caller, so the text in What
// is what tells which condition failed.
void AssertProperty(bool Cond, const char* What) {
  if (!Cond) AssertFailed(QString::fromLatin1(What), "IDEExplorer\\JarnexEditors", __LINE__);
}

// The methods that write a member without opening a TModuleEditBatch of their own call this first.
// They rely on the caller's batch, and a non-null Code() is the sign that one is running.
void AssertOpenBatch(const TModuleEditor& Editor) { AssertProperty(Editor.Code() != nullptr, "An edit batch must be open"); }

// Covers class helpers and record helpers alike. The callers use it to keep instance fields out,
// to take an accessor's visibility from the property and to choose the body of an accessor that
// has no snippet.
bool IsHelper(const TClassItem* C) { return C->ClassKind() == clHelper || C->ClassKind() == clRecordHelper; }

bool AcceptsChild(const TClassItem* C, TCodeItemKind Kind) { return C->ClassifierKind()->AcceptedChildren().Contains(Kind); }

// Gives null when the property's links are of another class, so a caller has to test the result or
// assert it, as CreateAccessMembers does.
TPascalPropertyLinks* PascalLinks(TPropertyItem* P) { return dynamic_cast<TPascalPropertyLinks*>(P->Links()); }

// Gives null for a property that carries no edit links. The callers then leave an accessor's
// binding alone, take its visibility from the preferences and write the default body.
TPascalPropertyEditLinks* EditLinks(TPropertyItem* P) {
  return dynamic_cast<TPascalPropertyEditLinks*>(P->CurrentLinks());
}

// The unchecked cast rests on ForceLinksClass handing back links of the class it was asked for.
// The dialogs' items go through here before their access settings are filled in.
TPascalPropertyEditLinks* ForceEditLinks(TPropertyItem* P) {
  return static_cast<TPascalPropertyEditLinks*>(P->ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()));
}

// The setter's value parameter: the links' name, else the preferences' default name, so that
// a setter never gets a parameter without a name.
QString WriteParamName(TPropertyItem* P) {
  const TPascalPropertyLinks* links = PascalLinks(P);
  const QString name = links ? links->WriteParam() : QString();
  return name.isEmpty() ? Preferences(lanPascal)->PropWriteParam() : name;
}

// The lines of an expanded snippet as one text, leading and trailing blank lines left out.
QString SnippetText(const TStrings& Lines) {
  // Only whole blank lines at the two ends go; inner blank lines and the indention of the first
  // text line stay. The lines "", "  A;", "", "  B;", "" become "  A;", "" and "  B;". A snippet
  // of blank lines alone gives an empty text, which CreateAccessMethod takes as having no body.
  QStringList lines = Lines.ToStringList();
  while (!lines.isEmpty() && lines.front().trimmed().isEmpty()) lines.removeFirst();
  while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
  return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

// --- model updates of access members --------------------------------------------------------------

TFieldKind TJarnexEditor::PropertyFieldKind(const TPropertyItem* P) { return P->IsStatic() ? fkStatic : fkInstance; }

// Both branches set the class method flag and the static directive, so an accessor follows its
// property in either direction. The binding is set only for a static property.
// UpdateReadMethodDecl and UpdateWriteMethodDecl put the binding of the edit links over it
// afterwards, if the property has such links.
void TJarnexEditor::UpdateStaticPropMethod(TPropertyItem* P, TMethodItem* M) {
  if (P->IsStatic()) {
    M->SetIsClassMethod(true);
    M->SetDirective(pdStatic, true);
    M->SetBindingKind(bkStatic);
  } else {
    M->SetIsClassMethod(false);
    M->SetDirective(pdStatic, false);
  }
}

// Only an indexer's accessors may share a name, since they can differ in their array parameters.
// The accessor of a plain property always loses the overload mark. The search goes by name, so M
// must have its final name before this runs.
void TJarnexEditor::UpdateAccessOverload(TMethodItem* M, TPropertyItem* P) {
  if (!P->IsIndexer()) {
    M->SetIsOverload(false);
    return;
  }
  // A method that is not in the model yet has no Parent, only the ParentRef to its future class.
  // With neither, the loop does not run and M ends up without the overload mark.
  TCodeItem* owner = M->Parent() ? M->Parent() : M->ParentRef();
  TList others;
  for (int i = 0; owner && i < owner->ChildCount(); ++i) {
    TCodeItem* child = owner->Children(i);
    if (child != M && child->Kind() == ckMethod && SameText(child->Name(), M->Name())) others.Add(child);
  }
  // Pascal wants the directive on each of the methods sharing a name, so the ones already there
  // are marked as well. A second indexer whose getter is also called GetItems marks the first
  // GetItems and then M; a lone GetItems is unmarked.
  if (others.Count() > 0) MarkMethodsOverload(&others);
  M->SetIsOverload(others.Count() > 0);
}

// Shared by setters and by the adder of a multicast event, which is why the name is left to the
// caller. Emptying the data name removes the result type an accessor may have had as a function.
// The implementation heading is updated last, when kind, parameters and overload mark are set.
void TJarnexEditor::UpdatePropSetMethodDecl(TPropertyItem* P, TMethodItem* M) {
  M->SetMethodKind(mkProcedure);
  M->SetDataName(QString());
  UpdateStaticPropMethod(P, M);
  // Without a property type no value parameter can be written, so the method keeps the parameters
  // it has.
  if (!P->DataName().isEmpty()) {
    const TPascalPropertyLinks* links = PascalLinks(P);
    M->SetParameters(PropWriteAccessParams(P, links && links->ConstWriteParam(), WriteParamName(P)));
  }
  UpdateAccessOverload(M, P);
  if (TProcItem* impl = M->Impl()) UpdateProcImplDeclaration(M, impl);
}

// The name comes first because the overload search further down compares names. An empty property
// type leaves the getter's present result type in place instead of clearing it, while the index
// parameters are always rewritten.
void TJarnexEditor::UpdateReadMethodDecl(TPropertyItem* P, TMethodItem* M) {
  M->SetName(P->DefaultReadMethodName());
  if (P->IsMulticastEvent()) {
    // The adder of a multicast event takes the handler like a setter.
    UpdatePropSetMethodDecl(P, M);
  } else {
    M->SetMethodKind(mkFunction);
    if (!P->DataName().isEmpty()) M->SetDataName(P->DataName());
    M->SetParameters(PropReadAccessParams(P));
    UpdateStaticPropMethod(P, M);
    UpdateAccessOverload(M, P);
    if (TProcItem* impl = M->Impl()) UpdateProcImplDeclaration(M, impl);
  }
  // This has to follow the static update, which sets a binding of its own for static properties;
  // the binding in the edit links has the last word. The abstract flag is derived from it in both
  // directions, so moving away from bkAbstract also clears the flag.
  if (const TPascalPropertyEditLinks* links = EditLinks(P)) {
    M->SetBindingKind(links->ReadBinding());
    M->SetIsAbstract(links->ReadBinding() == bkAbstract);
  }
}

// Same order as for the getter: the name before the shared part, because the overload search needs
// it, and the binding of the links after it, because the static update may have set another.
void TJarnexEditor::UpdateWriteMethodDecl(TPropertyItem* P, TMethodItem* M) {
  M->SetName(P->DefaultWriteMethodName());
  UpdatePropSetMethodDecl(P, M);
  if (const TPascalPropertyEditLinks* links = EditLinks(P)) {
    M->SetBindingKind(links->WriteBinding());
    M->SetIsAbstract(links->WriteBinding() == bkAbstract);
  }
}

// A static property makes the field static, but an instance property does not turn a static field
// back. CreateStateField therefore sets the kind itself after this call. An empty property type
// leaves the field's type as it is.
void TJarnexEditor::UpdateStateFieldDecl(TPropertyItem* P, TFieldItem* F) {
  F->SetName(P->DefaultStateFieldName());
  if (P->IsStatic()) F->SetFieldKind(fkStatic);
  if (!P->DataName().isEmpty()) F->SetDataName(P->DataName());
}

// --- snippets and visibilities of access members --------------------------------------------------

std::unique_ptr<TStringList> TJarnexEditor::CreatePropertySnippetMacros(TPropertyItem* P) {
  // The accessor and field names are the defaults derived from the property, the same ones
  // CreateAccessMethod and CreateStateField write, so an expanded snippet refers to the members
  // that are really created. The map reflects the property at the time of the call and has to be
  // built after its name and type are settled.
  std::unique_ptr<TStringList> macros = CreateMemberSnippetMacros(P);
  macros->AddPair(QStringLiteral("PropertyName"), P->Name());
  macros->AddPair(QStringLiteral("PropertyType"), P->DataName());
  macros->AddPair(QStringLiteral("FieldName"), P->DefaultStateFieldName());
  macros->AddPair(QStringLiteral("GetterName"), P->DefaultReadMethodName());
  macros->AddPair(QStringLiteral("SetterName"), P->DefaultWriteMethodName());
  macros->AddPair(QStringLiteral("WriteParam"), WriteParamName(P));
  // Only array properties get the two index macros. The pair for the call list is added even when
  // the parameter text cannot be read, then with an empty value.
  if (P->Directive(prArray)) {
    TParamList params(lanPascal);
    QString callParams;
    try {
      params.SetText(P->ArrayStr());
      callParams = params.BuildCallList();
    } catch (const Exception&) {
      // An array parameter text that cannot be read gives no call list.
    }
    macros->AddPair(QStringLiteral("PropIndexCallParams"), callParams);
    macros->AddPair(QStringLiteral("PropIndexType"), P->ParamTypeList());
  }
  return macros;
}

// For a multicast event, adder and remover get the same visibility and the edit links are not
// asked. Otherwise the links decide for getter and setter separately, and the preferences step in
// when there are none. The result is not yet matched to the classifier; CreateAccessMethod passes
// it through CheckVisibility.
TVisibility TJarnexEditor::GetAccessMethodVisibility(TPropertyItem* P, bool AsReadMethod) {
  const TPreferences* preferences = Preferences();
  if (P->IsMulticastEvent())
    return preferences->MulticastUsesEventVisibility() ? P->Visibility() : preferences->MulticastMethodVisibility();
  if (const TPascalPropertyEditLinks* links = EditLinks(P))
    return AsReadMethod ? links->ReadVisibility() : links->WriteVisibility();
  return preferences->AccessVisibility();
}

// --- getter, setter and state field ---------------------------------------------------------------

TMethodItem* TJarnexEditor::CreateReadMethod(TClassItem* C, TPropertyItem* P, bool FullBodySnippet) {
  // The result is null when the class already has a member in the getter's place, so a caller that
  // uses it must test it.
  return CreateAccessMethod(C, P, FullBodySnippet, true);
}

void TJarnexEditor::CreateWriteMethod(TClassItem* C, TPropertyItem* P, bool FullBodySnippet) {
  CreateAccessMethod(C, P, FullBodySnippet, false);
}

// Finds the name, place and visibility, puts a new method into the model, writes its declaration
// and then, if it has one, its implementation. The body comes from the first source that gives
// text: multicast code or the links' snippet, then the helper body, then the default body.
TMethodItem* TJarnexEditor::CreateAccessMethod(TClassItem* C, TPropertyItem* P, bool FullBodySnippet,
                                               bool AsReadMethod) {
  AssertOpenBatch(*this);
  const QString name = AsReadMethod ? P->DefaultReadMethodName() : P->DefaultWriteMethodName();
  if (P->IsIndexer()) {
    // An indexer's accessor exists only with the accessor's own parameters: the array
    // parameters, and for the setter the value after them.
    const QString params =
        AsReadMethod ? P->ArrayStr() : PropWriteAccessParams(P, false, Preferences()->PropWriteParam());
    bool exact = true;
    if (C->GetMethod(name, params, exact)) return nullptr;
  } else {
    int index = -1;
    // A child of any kind with this name ends the creation, not just a method. An accessor written
    // by hand is thereby kept, and the property simply uses it.
    if (C->FindChildOnName(name, index)) return nullptr;
  }
  const TClassifierKind* classifier = C->ClassifierKind();
  // A helper's accessors take the visibility of the property itself, other classes that of
  // GetAccessMethodVisibility. Either may name a level the classifier lacks, hence the check
  // around both.
  const TVisibility visibility =
      classifier->CheckVisibility(IsHelper(C) ? P->Visibility() : GetAccessMethodVisibility(P, AsReadMethod));
  // The position is worked out while the class still holds only its existing members, and before
  // the child is inserted. mkProcedure is passed for getters too.
  const int insPos = DefMethodInsPosSign(C, visibility, mkProcedure, name);

  auto* m = C->InsertChild(std::make_unique<TMethodItem>());
  // A failed write frees the new member again.
  auto guard = qScopeGuard([C, m] { C->DeleteChild(m); });
  m->SetParentRef(C);
  if (AsReadMethod)
    UpdateReadMethodDecl(P, m);
  else
    UpdateWriteMethodDecl(P, m);
  m->SetVisibility(visibility);
  if (C->IsInterface()) m->SetCallConvention(Preferences()->IntfCallConvention());
  m->SetIndention(P->Indention());
  EditResult()->AddMember(AddDeclaration(m, insPos, nullptr));

  // A method without an implementation ends as a bare declaration, and no snippet is expanded for
  // it.
  if (m->HasImplementation()) {
    QString body;
    if (P->IsMulticastEvent()) {
      const QString field = P->DefaultStateFieldName();
      body = AsReadMethod ? MulticastEventAddCode(field, P->DataName(), WriteParamName(P))
                          : MulticastEventRemoveCode(field, P->DataName(), WriteParamName(P));
    } else if (const TPascalPropertyEditLinks* links = EditLinks(P)) {
      const QString snippet = AsReadMethod ? links->ReadSnippet() : links->WriteSnippet();
      std::unique_ptr<TStringList> macros = CreatePropertySnippetMacros(P);
      body = SnippetText(*ExpandSnippetCode(
          AsReadMethod ? PropertyGetterSnippetType() : PropertySetterSnippetType(), snippet, macros.get()));
    }
    if (body.trimmed().isEmpty() && IsHelper(C)) {
      // A helper reaches its data through its accessors alone: with a state field (a class
      // field) the getter returns it and the setter assigns it; without one the getter
      // returns the type's default value, not an unfinished assignment.
      const TPascalPropertyLinks* links = PascalLinks(P);
      // A field is there when the links ask for one or when either access goes through a field,
      // the same condition under which CreateAccessMembers calls CreateStateField.
      const bool stateField = links && (links->HasStateField() || links->ReadAccess() == rwField ||
                                        links->WriteAccess() == rwField);
      // For an Integer property with the state field FCount and the value parameter Value this
      // gives "Result := FCount;" and "FCount := Value;". Without a state field the getter becomes
      // "Result := Default(Integer);", while the setter, or a getter without a type, stays empty
      // here and goes on to the default body.
      if (stateField)
        body = AsReadMethod ? Format(u"Result := %s;", {P->DefaultStateFieldName()})
                            : Format(u"%s := %s;", {P->DefaultStateFieldName(), WriteParamName(P)});
      else if (AsReadMethod && !P->DataName().trimmed().isEmpty())
        body = Format(u"Result := Default(%s);", {P->DataName().trimmed()});
    }
    if (body.trimmed().isEmpty()) {
      // The default body is no full body.
      AssertProperty(!FullBodySnippet, "A full body snippet gave no text");
      body = DefaultMethodBody(m);
    }
    AddMethodImplEx(C, m, true, -1, nullptr, FullBodySnippet, body);
  }
  // From here on the class keeps the method. Any exception between the insert and this line, such
  // as one from expanding a snippet or writing the body, takes the child out of the model again.
  guard.dismiss();
  return m;
}

// Any child that already has the field's name ends the call, so a property can be laid over an
// existing field. CreateAccessMembers counts on this and does not look for the field itself.
void TJarnexEditor::CreateStateField(TClassItem* C, TPropertyItem* P) {
  AssertOpenBatch(*this);
  const QString name = P->DefaultStateFieldName();
  int index = -1;
  if (C->FindChildOnName(name, index)) return;
  const TVisibility visibility = C->ClassifierKind()->CheckVisibility(Preferences()->StateFieldVisibility());
  // A helper holds no instance fields: its state field is a class field, as Add Field writes.
  const TFieldKind kind = IsHelper(C) ? fkStatic : PropertyFieldKind(P);
  const int insPos = DefFieldInsPosSign(C, kind, name, visibility);
  auto* f = C->InsertChild(std::make_unique<TFieldItem>());
  auto guard = qScopeGuard([C, f] { C->DeleteChild(f); });
  f->SetParentRef(C);
  f->SetVisibility(visibility);
  UpdateStateFieldDecl(P, f);
  // Set after UpdateStateFieldDecl, which goes by the property alone. For an instance property in
  // a helper only this line makes the field a class field, in keeping with the kind the insert
  // position was found for.
  f->SetFieldKind(kind);
  f->SetIndention(P->Indention());
  EditResult()->AddMember(AddDeclaration(f, insPos, nullptr));
  guard.dismiss();
}

// AddProperty and AddEvent call this after the dialog and before the first change to the class, so
// that the question whether bodies have a place is settled before anything is written. Bodies come
// from accessor methods, from an event's dispatch method and from a constructor or destructor
// asked of the wizard.
void TJarnexEditor::RequireBodyPlaceForProperty(TPropertyItem* P) {
  if (!P->HasImplementation()) return;
  const TPascalPropertyLinks* links = PascalLinks(P);
  const auto* event = dynamic_cast<const TEventInfoItem*>(P);
  // The cast gives null for an item that is not a TPropertyEditInfo; such an item has no wizard
  // data and only the other two conditions count.
  const auto* edit = dynamic_cast<TPropertyEditInfo*>(P);
  const TCreationalWizardData* wizard = edit ? edit->WizardData() : nullptr;
  if ((links && (links->ReadAccess() == rwMethod || links->WriteAccess() == rwMethod)) ||
      (event && event->HasDispatch()) || (wizard && (wizard->CreateConstructor() || wizard->CreateDestructor())))
    RequireImplementationSection();
}

void TJarnexEditor::CreateAccessMembers(TClassItem* C, TPropertyItem* P) {
  const TPascalPropertyLinks* links = PascalLinks(P);
  AssertProperty(links != nullptr, "The property has no Pascal links");
  // The helpers come before the property, so their lines come first in the edit result.
  if (links->ReadAccess() == rwMethod) CreateReadMethod(C, P, false);
  // The three steps are independent: each one skips a member that exists already. A state field
  // can be created beside two accessor methods when HasStateField is set, and a single field
  // serves reading and writing.
  if (links->WriteAccess() == rwMethod) CreateWriteMethod(C, P, false);
  if (links->HasStateField() || links->ReadAccess() == rwField || links->WriteAccess() == rwField)
    CreateStateField(C, P);
}

// --- properties -----------------------------------------------------------------------------------

void TJarnexEditor::DetectPropertySignature(TPropertyItem* P) {
  // The default is set before anything can fail, so each early return and each exception below
  // leaves a property of type Integer.
  P->SetDataName(DataTypeStrL(lanPascal, dtInteger));
  auto* c = dynamic_cast<TClassItem*>(P->ParentRef());
  int line = -1;
  int column = 0;
  TProcItem* procImpl = nullptr;
  try {
    // Detection needs a class, open code, an editor and a cursor inside a routine's
    // implementation. The routine is needed because its locals take part in working out the type
    // of an expression.
    if (!c || !Code() || !EditorInterface() || !GetImplementationAtCursor(line, column, procImpl) || !procImpl) return;
    std::unique_ptr<TCustomPascalParamDetector> detector = CreateParamDetectorInstance(c, procImpl);
    detector->BuildLocals(procImpl);
    TPascalAssignmentAnalyzer analyzer(Code());
    analyzer.AnalyzeLine(line);
    // In "Total := Sum" with the cursor on Sum, the new property is taken to replace Sum and gets
    // the type of Total. With the cursor on Total it gets the type of Sum. A line without an
    // assignment, or with nothing to the right of it, proposes nothing.
    if (!analyzer.IsAssignment() || !analyzer.HasRExpression()) return;
    // On the right side the property stands for the left side, else for the right-hand value.
    const QString typeName = analyzer.IsRight(line, column) ? detector->GetExpressionType(analyzer.LValue())
                                                            : detector->GetExpressionType(analyzer.RExpression());
    if (!typeName.trimmed().isEmpty()) P->SetDataName(typeName);
  } catch (const Exception&) {
    // Detection only proposes; the default type stays.
  }
}

// Fills in what the dialog shows first; the user can still change it. The snippets are preset only
// in the branch where the accesses come from the preferences.
void TJarnexEditor::AssignNewPropDefaults(TClassItem* C, TPascalPropertyEditLinks* Links) {
  const TPreferences* preferences = Preferences();
  const TClassifierKind* classifier = C->ClassifierKind();
  Links->SetConstWriteParam(preferences->PropConstWriteParam());
  if (classifier->HasImplementation() && !IsHelper(C)) {
    Links->SetReadAccess(preferences->DefaultReadAccess());
    Links->SetWriteAccess(preferences->DefaultWriteAccess());
    Links->SetReadSnippet(preferences->PropReadSnippet());
    Links->SetWriteSnippet(preferences->PropWriteSnippet());
  } else {
    // Interfaces and helpers reach their data through methods only.
    Links->SetReadAccess(rwMethod);
    Links->SetWriteAccess(rwMethod);
  }
  // The preference alone is not enough: a classifier that takes no fields would otherwise be given
  // a state field by CreateAccessMembers.
  Links->SetHasStateField(preferences->PropStateField() && classifier->AcceptedChildren().Contains(ckField));
  Links->SetReadVisibility(classifier->CheckVisibility(preferences->AccessVisibility()));
  Links->SetWriteVisibility(classifier->CheckVisibility(preferences->AccessVisibility()));
}

// Up to the dialog only the temporary item is filled, so cancelling returns false with no member
// written. After it the order counts: the place for bodies is settled, the class is normalized,
// the wizard's code and the access members are written, and the property itself comes last.
bool TJarnexEditor::AddProperty(TClassItem* C, const QString& DefName) {
  AssertProperty(AcceptsChild(C, ckProperty), "The classifier accepts no properties");
  TModuleEditBatch batch(*this);
  CheckRecordTakes(C, ckProperty);
  TPropertyEditInfo property(Designer());
  QString name = DefName;
  property.SetName(CheckDefMemberName(name, C, QStringLiteral("NewProperty")));
  property.SetParentRef(C);
  TPascalPropertyEditLinks* links = ForceEditLinks(&property);
  DetectPropertySignature(&property);
  const TClassifierKind* classifier = C->ClassifierKind();
  property.SetVisibility(classifier->CheckVisibility(GetNewMemberVisibility(C, Options()->AddPropertyVisibility())));
  AssignNewPropDefaults(C, links);

  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(&property);
  if (!property.Edit()) return false;
  // The dialog may have set a level that the classifier does not have, so the check made before it
  // is repeated. Only the checked value is written and remembered.
  property.SetVisibility(classifier->CheckVisibility(property.Visibility()));
  // Only a plain class changes the remembered visibility; a choice made for a record, helper or
  // interface does not become the next proposal.
  if (C->ClassKind() == clClass) Options()->SetAddPropertyVisibility(property.Visibility());
  RequireBodyPlaceForProperty(&property);

  NormalizeClass(C);
  HandleCreationalWizard(*property.WizardData());
  property.SetIndention(GetMemberIndention(C));
  prolog->Commit(-1);
  CreateAccessMembers(C, &property);
  // Asked for only now because the access members written just before have moved lines in the
  // class; a position taken earlier could point to the wrong place.
  const int insPos = DefPropertyInsPos(C, &property);
  AddDeclaration(&property, insPos, prolog->Prolog());
  EditResult()->AddMember(insPos);
  CheckReferencedTypes(&property, C->Visibility() >= scPublic);
  return true;
}

// --- events ---------------------------------------------------------------------------------------

bool TJarnexEditor::AddEvent(TClassItem* C, const QString& DefName, TDelegateItem* Delegate) {
  AssertProperty(AcceptsChild(C, ckEvent), "The classifier accepts no events");
  TModuleEditBatch batch(*this);
  CheckRecordTakes(C, ckEvent);
  TEventInfoItem event;
  QString name = DefName;
  QString typeName = QStringLiteral("TNotifyEvent");
  // The delegate shapes the proposal only when no name is given. With a name, that name is used
  // and the type proposed stays TNotifyEvent.
  if (Delegate && DefName.isEmpty()) {
    // TNotifyEvent proposes OnNotify.
    name = Delegate->Name();
    if (name.endsWith(QStringLiteral("Event"), Qt::CaseInsensitive)) name.chop(5);
    if (name.startsWith(u'T', Qt::CaseInsensitive)) name.remove(0, 1);
    name.prepend(QStringLiteral("On"));
    typeName = Delegate->Name();
  }
  event.SetDataName(typeName);
  event.SetName(CheckDefMemberName(name, C, QStringLiteral("OnEvent")));
  event.SetParentRef(C);
  const TClassifierKind* classifier = C->ClassifierKind();
  event.SetVisibility(classifier->CheckVisibility(EventVisibility()));

  const TPreferences* preferences = Preferences();
  TPascalPropertyEditLinks* links = ForceEditLinks(&event);
  links->SetConstWriteParam(preferences->PropConstWriteParam());
  links->SetReadSnippet(QString());
  links->SetWriteSnippet(QString());
  links->SetWriteParam(preferences->PropWriteParam());
  // Where fields are accepted, CreateAccessMembers writes just the handler field; where they are
  // not, as in an interface, it writes a getter and a setter instead.
  const TRWAccessEx access = classifier->AcceptedChildren().Contains(ckField) ? rwField : rwMethod;
  links->SetReadAccess(access);
  links->SetWriteAccess(access);
  // The preferred dispatch binding is used only if the classifier knows virtual methods at all;
  // otherwise the dispatch method is proposed as static.
  event.SetDispatchBinding(classifier->SupportedMethodBindings().Contains(bkVirtual)
                               ? preferences->EventDispatchBinding()
                               : bkStatic);
  event.SetDispatchVisibility(classifier->CheckVisibility(preferences->EventDispatchVisibility()));

  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(&event);
  if (!event.Edit()) return false;
  event.SetVisibility(classifier->CheckVisibility(event.Visibility()));
  if (classifier->SupportsVisibility()) SetEventVisibility(event.Visibility());
  RequireBodyPlaceForProperty(&event);

  NormalizeClass(C);
  event.SetIndention(GetMemberIndention(C));
  prolog->Commit(-1);
  CreateAccessMembers(C, &event);
  // The dispatch method is written after the access members and before the position of the event
  // is looked up, since both it and they shift the lines below them.
  CreateEventDispatchMethod(C, &event);
  const int insPos = DefPropertyInsPos(C, &event);
  AddDeclaration(&event, insPos, prolog->Prolog());
  EditResult()->SetContentsLine(C->LineNr());
  EditResult()->AddMember(insPos);
  CheckReferencedTypes(&event, C->Visibility() >= scPublic);
  return true;
}

void TJarnexEditor::CreateEventDispatchMethod(TClassItem* C, TEventInfoItem* Event) {
  AssertOpenBatch(*this);
  const TClassifierKind* classifier = C->ClassifierKind();
  // A classifier that accepts no fields gets no dispatch method, even if the event asks for one.
  if (!Event->HasDispatch() || !classifier->AcceptedChildren().Contains(ckField)) return;
  const std::unique_ptr<TDelegateItem> delegate = TDelegateItem::FindDelegateCopy(Event->DataName(), lanPascal);

  int index = -1;
  const bool overload = C->FindChildOnName(Event->DispatchName(), index);
  auto* m = C->InsertChild(std::make_unique<TMethodItem>());
  // A failed write frees the new member again.
  auto guard = qScopeGuard([C, m] { C->DeleteChild(m); });
  m->SetParentRef(C);
  m->SetName(Event->DispatchName());
  if (overload) {
    m->SetIsOverload(true);
    MarkExistingMethodsOverload(m);
  }
  m->SetVisibility(classifier->CheckVisibility(Event->DispatchVisibility()));
  m->SetBindingKind(classifier->SupportedMethodBindings().Contains(Event->DispatchBinding()) ? Event->DispatchBinding()
                                                                                            : bkStatic);
  // This argument list stays only when the delegate type is not found. The method then has no
  // parameters of its own and passes just itself.
  QString callText = QStringLiteral("(Self)");
  if (delegate) {
    m->SetParameters(delegate->Parameters());
    callText.clear();
    try {
      TParamList params(lanPascal);
      params.SetText(delegate->Parameters());
      TParam* first = params.First();
      // For "Sender: TObject; Key: Char" the first parameter is renamed to Self, the call list is
      // built with Self and Key, and only then is the first parameter removed, which leaves the
      // method with "Key: Char". The call list has to be built before the deletion, or the sender
      // would be missing from the call.
      if (first && SameText(first->Name(), QStringLiteral("Sender")) &&
          SameText(first->TypeName(), QStringLiteral("TObject"))) {
        // The method passes itself as the sender.
        first->SetName(QStringLiteral("Self"));
        callText = params.BuildCallList();
        params.Delete(0);
        m->SetParameters(params.Text());
      } else {
        callText = params.BuildCallList();
      }
    } catch (const Exception&) {
      // A parameter list that cannot be read is passed on as it stands.
    }
    // An empty list gets no brackets, so a handler without parameters is called by its name alone.
    if (!callText.isEmpty()) callText = Format(u"(%s)", {callText});
    m->SetMethodKind(delegate->MethodKind());
    m->SetDataName(delegate->DataName());
  }
  const QString handler = Event->ReadSpec();
  QString body;
  if (m->HasReturnType()) {
    const QString indent(Options()->BlockIndention(), u' ');
    body = Format(u"if Assigned(%s) then\r\n%sResult := %s%s\r\nelse\r\n%sResult := ; // TODO: ",
                  {handler, indent, handler, callText, indent}) +
           QStringLiteral("provide default value");
  } else {
    body = Format(u"if Assigned(%s) then %s%s;", {handler, handler, callText});
  }
  if (C->IsInterface()) m->SetCallConvention(Preferences()->IntfCallConvention());
  // Unlike in CreateAccessMethod, the position is found from the finished method, so its name,
  // kind and visibility must be set before this line.
  const int insPos = DefMethodInsPos(C, m);
  m->SetIndention(GetMemberIndention(C));
  EditResult()->AddMember(AddDeclaration(m, insPos, nullptr));
  if (m->HasImplementation()) AddMethodImpl(C, m, false, -1, body);
  CheckReferencedTypes(m, C->Visibility() >= scPublic);
  // The guard still covers the check of the referenced types, so an exception there also takes the
  // method out of the model.
  guard.dismiss();
}

// --- indexers -------------------------------------------------------------------------------------

void TJarnexEditor::AddIndexer(TClassItem* C) {
  AssertProperty(AcceptsChild(C, ckProperty), "The classifier accepts no properties");
  const TClassifierKind* classifier = C->ClassifierKind();
  // Tested before the batch is opened and the dialog shown, so a refused class is left untouched.
  if (!classifier->HasImplementation() || IsHelper(C))
    throw EKvToolsException(QStringLiteral("Classifier does not support indexer implementation."));
  TModuleEditBatch batch(*this);
  CheckRecordTakes(C, ckProperty);
  TIndexerTemplateInfo indexer(Designer());
  QString name = QStringLiteral("Items");
  indexer.SetName(CheckDefMemberName(name, C, QString()));
  indexer.SetParentRef(C);
  TPascalPropertyEditLinks* links = ForceEditLinks(&indexer);
  indexer.SetDataName(DataTypeStrL(lanPascal, dtInteger));
  indexer.SetVisibility(classifier->CheckVisibility(scPublic));
  // The two directives make it a default array property, which is read as Obj[Index] without its
  // name. prArray is also what makes CreatePropertySnippetMacros add the index macros.
  indexer.SetDirective(prArray, true);
  indexer.SetDirective(prDefaultArray, true);
  indexer.SetArrayStr(QStringLiteral("Index: Integer"));
  const TPreferences* preferences = Preferences();
  links->SetConstWriteParam(true);
  links->SetReadAccess(rwMethod);
  links->SetWriteAccess(rwMethod);
  links->SetWriteParam(preferences->PropWriteParam());
  links->SetHasStateField(false);
  links->SetReadVisibility(classifier->CheckVisibility(preferences->AccessVisibility()));
  links->SetWriteVisibility(classifier->CheckVisibility(preferences->AccessVisibility()));
  // No template is chosen until the dialog copies one into the item.
  TIndexerImplementation* implementation = indexer.Template();
  implementation->SetUnassigned(true);

  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(&indexer);
  if (!indexer.Edit()) return;
  indexer.SetVisibility(classifier->CheckVisibility(indexer.Visibility()));
  // Getter and setter have bodies.
  RequireImplementationSection();
  NormalizeClass(C);

  // Built after the dialog so that the macros carry the final name, type and index parameters. The
  // same set serves the wizard code here and the template at the end, which keeps their names in
  // line with the accessors.
  std::unique_ptr<TStringList> macros = CreatePropertySnippetMacros(&indexer);
  TCreationalWizardData* wizard = indexer.WizardData();
  // Only the first wizard member holds template code to expand. This must come before
  // HandleCreationalWizard, which is handed the finished texts.
  if (wizard->Count() > 0) {
    TCreationalWizardMember* member = wizard->Members(0);
    member->SetConstructorCode(TrimRight(ExpandMacros(member->ConstructorCode(), *macros)));
    member->SetDestructorCode(TrimRight(ExpandMacros(member->DestructorCode(), *macros)));
  }
  const bool chosen = !implementation->Unassigned();
  if (chosen) HandleCreationalWizard(*wizard);
  indexer.SetIndention(GetMemberIndention(C));
  prolog->Commit(-1);

  // The template's code becomes the accessors' snippets while they are written.
  if (links->ReadAccess() == rwMethod) {
    // The accessor finds the template code by the snippet's name, so the snippet object is held in
    // this block until CreateReadMethod has returned. Creating the accessors here, not through
    // CreateAccessMembers, lets each one get its snippet first; no state field is written on this
    // path.
    const std::shared_ptr<IBackgroundSnippet> getter = CreateBackgroundSnippet(
        lanPascal, implementation->GetterCode(), QStringLiteral("Indexer Implementation"), PropertyGetterSnippetType());
    links->SetReadSnippet(getter->SnippetName());
    // HasGetter is passed as the full body flag. If it is set and the snippet expands to nothing,
    // CreateAccessMethod fails its assertion instead of putting in the default body.
    CreateReadMethod(C, &indexer, implementation->HasGetter());
  }
  if (links->WriteAccess() == rwMethod) {
    const std::shared_ptr<IBackgroundSnippet> setter = CreateBackgroundSnippet(
        lanPascal, implementation->SetterCode(), QStringLiteral("Indexer Implementation"), PropertySetterSnippetType());
    links->SetWriteSnippet(setter->SnippetName());
    CreateWriteMethod(C, &indexer, implementation->HasSetter());
  }
  const int insPos = DefPropertyInsPos(C, &indexer);
  AddDeclaration(&indexer, insPos, prolog->Prolog());
  EditResult()->AddMember(insPos);
  CheckReferencedTypes(&indexer, C->Visibility() >= scPublic);

  // The template code that follows sees the indexer in the model.
  C->InsertChild(std::make_unique<TPropertyItem>())->Assign(&indexer);
  // Puts the inserted copy in its place by line number among the children that were there before.
  C->SortChildren([](TCodeItem* A, TCodeItem* B) { return A->LineNr() - B->LineNr(); });
  if (!chosen) return;
  try {
    ApplyCodeTemplate(C, implementation->FileName(), macros.get());
  } catch (const ENoMembersToInsert&) {
    // A template whose unit declares no members adds nothing: the indexer stays as written,
    // instead of a half-made edit reported as a failure.
  }
}

// --- resolution clauses ---------------------------------------------------------------------------

bool TJarnexEditor::AddResClause(TClassItem* C) {
  AssertProperty(AcceptsChild(C, ckResClause), "The classifier accepts no resolution clauses");
  TModuleEditBatch batch(*this);
  CheckRecordTakes(C, ckResClause);
  TResClauseItem clause;
  clause.SetParentRef(C);
  clause.SetVisibility(scDefault);

  TStringList interfaces;
  C->GetInterfaces(interfaces);
  QString name;
  // A class without interfaces gets a proposal built on IUnknown._AddRef. Otherwise only its first
  // interface is looked at.
  if (interfaces.Count() == 0) {
    name = C->ChildNameOnTemplate(QStringLiteral("IUnknown._AddRef"));
  } else {
    const QString intf = interfaces.Strings(0);
    // If the class already resolves IFoo.A and the interface declares A and B, the loop skips A
    // and proposes IFoo.B. When the interface is not found, or each of its methods is resolved,
    // the name stays empty and the NotFound template below is used.
    if (const TClassItem* declared = clause.FindInterface(intf)) {
      // The first method of the interface that C does not resolve yet.
      for (int i = 0; i < declared->ChildCount() && name.isEmpty(); ++i) {
        const TCodeItem* child = declared->Children(i);
        const QString candidate = intf + u'.' + child->Name();
        int index = -1;
        if (child->Kind() == ckMethod && !C->FindChildOnName(candidate, index)) name = candidate;
      }
    }
    if (name.isEmpty()) name = C->ChildNameOnTemplate(intf + QStringLiteral(".NotFound"));
  }
  clause.SetName(name);
  if (!clause.Edit()) return false;
  // Without an implementing method the clause would be written as "... = ;" and its missing
  // method offered under an empty name.
  if (clause.ImplMethod().trimmed().isEmpty())
    throw EKvToolsException(QStringLiteral("The resolution clause names no implementing method"));
  // A missing implementing method would be written with a body.
  if (int index = -1; !C->FindChild(clause.ImplMethod(), TCodeItems{ckMethod}, index)) RequireImplementationSection();

  NormalizeClass(C);
  const int insPos = DefResClauseInsPos(C, &clause);
  clause.SetIndention(GetMemberIndention(C));
  // The clause is written before the missing method is offered, so declining that offer or
  // cancelling its dialog leaves the clause in place.
  EditResult()->AddMember(AddDeclaration(&clause, insPos, nullptr));
  FixupMRCImpMethod(C, &clause);
  return true;
}

// Offers to create the method a clause names, unless the class has a method of that name already.
// It writes within the caller's batch and needs a class that can both support interfaces and hold
// method bodies.
void TJarnexEditor::FixupMRCImpMethod(TClassItem* C, TResClauseItem* R) {
  AssertOpenBatch(*this);
  const TClassifierKind* classifier = C->ClassifierKind();
  AssertProperty(classifier->AcceptedChildren().Contains(ckMethod) && C->SupportsInterfaces() &&
                     classifier->HasImplementation(),
                 "The classifier cannot implement interface methods");
  AssertProperty(R->ParentRef() != nullptr, "The resolution clause has no class");
  int index = -1;
  if (C->FindChild(R->ImplMethod(), TCodeItems{ckMethod}, index)) return;
  TQuestion question;
  question.DlgType = mtConfirmation;
  question.Buttons = TMsgDlgButtons{mbYes, mbNo};
  const QString text = Format(u"Implementing method \"%s\" not found.\rCreate it?", {R->ImplMethod()});
  // Any answer but Yes, including closing the question, ends here without a change.
  if (TQuestionDialogMessage::Execute(this, text, question).ModalResult != mrYes) return;

  TMethodInfoItem method(memAddMethod, Options()->MemberInsertionMode());
  method.SetMemberAtCurLine(nullptr);
  method.SetVisibility(scPublic);
  // Integer is a stand-by result type for a function whose interface method is not found; the
  // declaration taken over below replaces it if there is one.
  if (R->MethodKind() == mkFunction) method.SetDataName(DataTypeStrL(lanPascal, dtInteger));
  if (const TMethodItem* intfMethod = R->FindIntfMethod(R->InterfaceName(), R->IntfMethod()))
    method.AssignDeclaration(intfMethod);
  // Visibility, name and kind are set after AssignDeclaration, because the interface method's
  // declaration would otherwise put its own in their place. The parameters are what is meant to be
  // kept from it.
  method.SetVisibility(scPublic);
  method.SetName(C->ChildNameOnTemplate(R->ImplMethod()));
  method.SetParentRef(C);
  method.SetMethodKind(R->MethodKind());
  method.SetAddToDoItem(Options()->AddToDoItem());
  method.SetImplementationSnippet(QStringLiteral("Default method body"));

  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(&method);
  if (!method.Edit()) return;
  // An abstract method gets a declaration only, so it needs no implementation section. The user
  // can make this choice in the dialog, which is why the test comes after it.
  if (!method.IsAbstract()) RequireImplementationSection();
  NormalizeClass(C);
  const int insPos = DefMethodInsPos(C, &method);
  method.SetIndention(GetMemberIndention(C));
  prolog->Commit(-1);
  const int line = AddDeclaration(&method, insPos, prolog->Prolog());
  if (method.MarkOverload()) MarkExistingMethodsOverload(&method);
  EditResult()->AddMember(line);
  if (!method.IsAbstract()) AddMethodImpl(C, &method, false, -1, DefaultMethodBody(&method));
}

}  // namespace kyx
