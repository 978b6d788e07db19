// Editing members through their dialogs: a working copy of the member is edited, then the
// declaration is rewritten in place or moved to the section its new visibility asks for, and
// the implementation, the access members of a property and the rename ripple follow. Also the
// write-back of members whose model changed: the declaration headings of a selection.
#include "Editing/JarnexEditors.h"

#include "Editing/KyxCreationalWizards.h"
#include "Editing/EditResults.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/EventInfos.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Exceptions.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

namespace {

TClassItem* OwningClass(const TCodeItem* X) { return dynamic_cast<TClassItem*>(X->Parent()); }

bool IsPublicClass(const TClassItem* C) { return C && C->Visibility() >= scPublic; }

// The last step of every edit: with the same place, the new prolog (when the dialog changed
// it), the declaration and the heading rewritten in place; with a new place, the declaration
// removed and written at the position InsPos gives once the old lines are gone, with its prolog
// and the comment that stood behind its code. Returns the declaration's line.
int WriteEditedDeclaration(TJarnexEditor& Ed, TCodeItem* X, const TCodeItem* Work, IPrologEditor* Prolog, bool Moves,
                           const std::function<int()>& InsPos) {
  if (!Moves) {
    if (Prolog && Prolog->Modified()) Ed.ReplaceProlog(X, *Prolog->Prolog());
    X->AssignDeclaration(Work);
    Ed.ReplaceHeader(X);
    return X->LineNr();
  }
  TStringList prolog;
  if (Prolog) {
    prolog.Assign(Prolog->Prolog());
  } else {
    TPrologCodeStore store(X, Ed.Code());
    prolog.Assign(store.PrologCode(X));
  }
  const QString comment = Ed.CommentsBehindDeclarations({X}).front();
  TList one;
  one.Add(X);
  Ed.RemoveDeclarations(one);
  X->AssignDeclaration(Work);
  return Ed.RedeclareMember(X, InsPos(), &prolog, comment);
}

// Whether an edited member changes its section. The dialog offers the visibilities of the
// class kind: a member of an object type under "public" comes back as the default visibility,
// which the class kind reads as the same (CheckVisibility). Such a member keeps its visibility
// and its place.
bool ChangesVisibility(const TClassItem* C, TVisibility Old, TCodeItem& Work) {
  if (Work.Visibility() == Old) return false;
  if (C && C->ClassifierKind() && C->ClassifierKind()->CheckVisibility(Work.Visibility()) ==
                                      C->ClassifierKind()->CheckVisibility(Old)) {
    Work.SetVisibility(Old);
    return false;
  }
  return true;
}

// The first word of a line (letters, digits and underscores), empty when it starts otherwise.
QString LeadingWord(const QString& Line) {
  const QString text = Line.trimmed();
  int n = 0;
  while (n < text.size() && (text.at(n).isLetterOrNumber() || text.at(n) == u'_')) ++n;
  return text.left(n);
}

// The line of the "type" keyword above the module-level type at Start .. End when that type is
// the only declaration under it (the next code after it opens another part of the unit); -1
// otherwise, also whenever that cannot be told for sure.
int LoneTypeKeywordLine(const TModuleEditor& Ed, int Start, int End) {
  int above = Start - 1;
  while (above >= 0 && Ed.IsEmptyCodeLine(above)) --above;
  if (above < 0 || Ed.GetCodeLine(above).trimmed().compare(QStringLiteral("type"), Qt::CaseInsensitive) != 0)
    return -1;
  const int count = Ed.Code()->Count();
  int below = End + 1;
  while (below < count && Ed.IsEmptyCodeLine(below)) ++below;
  if (below >= count) return above;
  static const QStringList partWords{
      QStringLiteral("implementation"), QStringLiteral("initialization"), QStringLiteral("finalization"),
      QStringLiteral("end"),            QStringLiteral("begin"),          QStringLiteral("var"),
      QStringLiteral("threadvar"),      QStringLiteral("const"),          QStringLiteral("resourcestring"),
      QStringLiteral("type"),           QStringLiteral("procedure"),      QStringLiteral("function"),
      QStringLiteral("constructor"),    QStringLiteral("destructor"),     QStringLiteral("operator"),
      QStringLiteral("class"),          QStringLiteral("uses"),           QStringLiteral("exports"),
      QStringLiteral("label")};
  return partWords.contains(LeadingWord(Ed.GetCodeLine(below)), Qt::CaseInsensitive) ? above : -1;
}

// Removes the "type" line a track holds, when it still holds one; a blank line left between two
// blank lines goes with it.
void RemoveTypeKeyword(TModuleEditor& Ed, const TLinetrack& Track) {
  const int line = Track.Line();
  if (Ed.GetCodeLine(line).trimmed().compare(QStringLiteral("type"), Qt::CaseInsensitive) != 0) return;
  Ed.DeleteLines(nullptr, line, 1);
  if (line > 0 && Ed.IsEmptyCodeLine(line) && Ed.IsEmptyCodeLine(line - 1)) Ed.DeleteLines(nullptr, line, 1);
}

// The one parameter name of a parameter list text; empty when the text is empty, cannot be read
// or holds more than one parameter.
QString SingleParamName(const QString& Params) {
  if (Params.trimmed().isEmpty()) return {};
  try {
    TParamList list(lanPascal);
    list.SetText(Params);
    return list.Count() == 1 ? list.First()->Name() : QString();
  } catch (const Exception&) {
    return {};
  }
}

// The old links of an edited property, taken before anything changes.
struct TOldPropertyLinks {
  TRWAccessEx ReadAccess = rwNone;
  TRWAccessEx WriteAccess = rwNone;
  bool HasStateField = false;
  TFieldItem* StateField = nullptr;
  TMethodItem* ReadMethod = nullptr;
  TMethodItem* WriteMethod = nullptr;
  QString WriteParam;

  bool NeedsStateField() const { return ReadAccess == rwField || WriteAccess == rwField || HasStateField; }
};

bool NeedsStateField(const TPascalPropertyLinks* Links) {
  return Links->ReadAccess() == rwField || Links->WriteAccess() == rwField || Links->HasStateField();
}

// The access code of a property being edited: bodies from the chosen snippets, and the renamed
// index and value parameters carried into the access methods' code.
class TPropertyAccessEdit {
public:
  TPropertyAccessEdit(TJarnexEditor& AEditor, TPropertyItem* AOld, TPropertyItem* ANew, const TOldPropertyLinks& AOldLinks,
                      TPascalPropertyEditLinks* ANewLinks)
      : Ed(AEditor), Old(AOld), New(ANew), OldLinks(AOldLinks), NewLinks(ANewLinks) {}

  bool ReplaceReadAccessCode(TMethodItem* M) { return ReplaceAccessCode(M, NewLinks->ReadSnippet(), true); }
  bool ReplaceWriteAccessCode(TMethodItem* M) { return ReplaceAccessCode(M, NewLinks->WriteSnippet(), false); }

  // The statements between the implementation's "begin" and its closing line become Body.
  // False, with nothing changed, for an implementation whose body lines are not known.
  bool ReplaceMethodCode(TMethodItem* M, const QString& Body) {
    TProcItem* impl = M->Impl();
    if (!impl || impl->LineNr() < 0 || impl->BadFormat() || impl->BeginLine() < impl->HeaderEndLine() ||
        impl->BeginLine() >= impl->EndLine())
      return false;
    const int first = impl->BeginLine() + 1;
    Ed.DeleteLines(nullptr, first, impl->EndLine() - first);
    TStringList lines;
    lines.SetText(Body);
    QStringList text = lines.ToStringList();
    while (!text.isEmpty() && text.front().trimmed().isEmpty()) text.removeFirst();
    while (!text.isEmpty() && text.back().trimmed().isEmpty()) text.removeLast();
    if (!text.isEmpty()) InsertIndented(text, first);
    return true;
  }

  void ApplyArrayStr(TMethodItem* M) {
    if (Old->ArrayStr() == New->ArrayStr()) return;
    ReplaceInMethod(M, SingleParamName(Old->ArrayStr()), SingleParamName(New->ArrayStr()));
  }

  void ApplyWriteParam(TMethodItem* M) {
    if (OldLinks.WriteParam == NewLinks->WriteParam()) return;
    ReplaceInMethod(M, OldLinks.WriteParam, NewLinks->WriteParam());
  }

  // A body where the method needs one and has none; none where it needs none.
  void CheckAccessImplementation(TMethodItem* M) {
    if (M->HasImplementation() && !M->Impl()) {
      TClassItem* c = OwningClass(M);
      Ed.AddMethodImpl(c, M, true, -1, Ed.DefaultMethodBody(M));
    } else if (!M->HasImplementation() && M->Impl()) {
      Ed.RemoveObsoleteImplementation(M);
    }
  }

private:
  bool ReplaceAccessCode(TMethodItem* M, const QString& Snippet, bool AsRead) {
    if (New->IsMulticastEvent() || Snippet.isEmpty() || !M->Impl()) return false;
    std::unique_ptr<TStringList> macros = Ed.CreatePropertySnippetMacros(New);
    std::unique_ptr<TStringList> code =
        Ed.ExpandSnippetCode(AsRead ? PropertyGetterSnippetType() : PropertySetterSnippetType(), Snippet, macros.get());
    return ReplaceMethodCode(M, code->Text());
  }

  void InsertIndented(const QStringList& Lines, int Line) {
    const QString indent(Ed.Options()->BlockIndention(), u' ');
    TStrings* fragment = Ed.Fragment();
    fragment->Clear();
    for (const QString& line : Lines) fragment->Add(line.trimmed().isEmpty() ? line : indent + line);
    Ed.InsertFragment(nullptr, Line, true);
  }

  void ReplaceInMethod(TMethodItem* M, const QString& OldName, const QString& NewName) {
    if (OldName.isEmpty() || NewName.isEmpty()) return;
    Ed.ReplaceIdentInProcCode(M, OldName, NewName, Ed.GetRedivedErivivoOptions()->PlainText());
    Ed.ReplaceIdentInPrologDef(M, OldName, NewName);
  }

  TJarnexEditor& Ed;
  TPropertyItem* Old;
  TPropertyItem* New;
  const TOldPropertyLinks& OldLinks;
  TPascalPropertyEditLinks* NewLinks;
};

}  // namespace

// --- dispatch ------------------------------------------------------------------------------------

void TJarnexEditor::EditItem(TCodeItem* Item) {
  if (auto* field = dynamic_cast<TFieldItem*>(Item)) {
    EditField(field);
  } else if (auto* method = dynamic_cast<TMethodItem*>(Item)) {
    // An implementation is edited through its declaration.
    if (dynamic_cast<TMethodImplItem*>(method)) {
      if (auto* decl = dynamic_cast<TMethodItem*>(method->Decl())) {
        EditMethod(decl);
        return;
      }
      TPascalModuleEditor::EditItem(Item);
      return;
    }
    EditMethod(method);
  } else if (auto* property = dynamic_cast<TPropertyItem*>(Item)) {
    EditProperty(property);
  } else if (auto* clause = dynamic_cast<TResClauseItem*>(Item)) {
    EditResClause(clause);
  } else if (auto* c = dynamic_cast<TClassItem*>(Item)) {
    EditClass(c);
  } else if (auto* delegate = dynamic_cast<TDelegateItem*>(Item)) {
    EditDelegate(delegate);
  } else {
    TPascalModuleEditor::EditItem(Item);
  }
}

bool TJarnexEditor::EditInvokesRename(TCodeItem* X) {
  return TPascalModuleEditor::EditInvokesRename(X) || (X && X->Kind() == ckUnhandledType);
}

// --- fields --------------------------------------------------------------------------------------

void TJarnexEditor::EditField(TFieldItem* F) {
  if (TDesignerInterface* designer = Designer(); designer && designer->IsComponent(F)) {
    QString message = Format(u"Cannot edit Component %s", {F->Name()});
    if (designer->Capabilities().Contains(dsgnRenameComponent)) message += QStringLiteral("\rOnly renaming is allowed.");
    throw EKvToolsException(message);
  }
  TClassItem* c = OwningClass(F);
  TModuleEditBatch batch(*this);
  IndentionAsSpaces(F);
  TFieldEditInfo work(Designer());
  work.Assign(F);
  work.SetParentRef(F->Parent());
  const QString oldName = F->Name();
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(F);
  if (!work.Edit()) return;
  prolog->Commit(-1);
  // A field of another kind lives in another section, as one of another visibility does; but
  // an instance field of a record or object keeps its place (the order of the fields is the
  // memory layout) and takes its new visibility there. Checked before anything is written.
  const TVisibility oldVisibility = F->Visibility();
  const bool newVisibility = ChangesVisibility(c, oldVisibility, work);
  const bool inPlace = newVisibility && work.FieldKind() == F->FieldKind() && KeepsItsPlace(c, F);
  if (inPlace) CheckFieldInPlace(c, F);
  if (TCreationalWizardData* wizard = work.WizardData()) {
    if (!wizard->GetBaseClass()) wizard->OnGetBaseClass = [c] { return c; };
    HandleCreationalWizard(*wizard);
  }
  const bool moves = !inPlace && (newVisibility || work.FieldKind() != F->FieldKind());
  const int line =
      WriteEditedDeclaration(*this, F, &work, prolog.get(), moves, [this, c, F] { return DefFieldInsPos(c, F); });
  if (inPlace) {
    // (The new visibility was copied with the declaration; the keyword lines give it.)
    F->SetVisibility(oldVisibility);
    ChangeFieldVisibilityInPlace(c, {F}, work.Visibility(), false);
  }
  FieldRenamed(F, oldName, F->Name());
  if (!inPlace) EditResult()->AddMember(line);
  CheckReferencedTypes(F, IsPublicClass(c));
}

// --- methods -------------------------------------------------------------------------------------

void TJarnexEditor::EditMethod(TMethodItem* M) {
  TDesignerInterface* designer = Designer();
  const bool isHandler = designer && designer->IsEventHandler(M);
  if (isHandler &&
      (JarnexOptions()->DesignerRestrictions().Contains(drEditMethod) || designer->IsWiredEventHandler(M))) {
    // The designer owns the handler: the user is taken to its code instead.
    if (EditorInterface()) EditorInterface()->ShowEditor();
    throw EAbort();
  }
  TClassItem* c = OwningClass(M);
  if (!c) CannotEditItem(M);
  TModuleEditBatch batch(*this);
  const bool declared = M->LineNr() >= 0;
  if (!declared) M->SetVisibility(c->ClassifierKind()->CheckVisibility(scPrivate));
  else IndentionAsSpaces(M);
  TMethodInfoItem work(memEditMethod, Options()->MemberInsertionMode());
  work.Assign(M);
  work.SetParentRef(c);
  if (!work.Impl()) {
    // A body written anew (the dialog may also make an abstract method concrete) is a
    // generated one, with the TODO line the options ask for.
    work.SetImplementationSnippet(QStringLiteral("Default method body"));
    work.SetAddToDoItem(Options()->AddToDoItem());
  }
  const QString oldName = M->Name();
  const TVisibility oldVisibility = M->Visibility();
  const QString oldDeclaration = M->GetDeclaration();
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(M);
  if (!work.Edit()) return;
  const bool moves = declared && ChangesVisibility(c, oldVisibility, work);
  // OK without a change writes nothing (a rewrite from the model could still change the text).
  if (declared && !moves && M->Impl() && work.HasImplementation() && work.GetDeclaration() == oldDeclaration &&
      !prolog->Modified() && !work.MarkOverload() && (!work.RenamedParams() || work.RenamedParams()->Count() == 0) &&
      work.ImplementationSnippet().isEmpty())
    return;
  // A body written anew needs the implementation section.
  if (work.HasImplementation() && !M->Impl()) RequireImplementationSection();
  prolog->Commit(-1);

  int line = -1;
  if (!declared) {
    // Known only by its implementation: the method gets a private declaration.
    NormalizeClass(c);
    M->AssignDeclaration(&work);
    M->SetVisibility(c->ClassifierKind()->CheckVisibility(scPrivate));
    M->SetIndention(GetMemberIndention(c));
    line = AddDeclaration(M, DefMethodInsPos(c, M), prolog->Prolog());
  }
  const QString newName = work.Name();
  if (isHandler && SameText(newName, oldName)) designer->RenameMethod(c->Name(), oldName, newName);
  if (declared) M->AssignDeclaration(&work);
  if (work.MarkOverload()) MarkExistingMethodsOverload(M);
  HandleRenamedParameters(work.RenamedParams(), M->Impl(), declared ? M : nullptr);

  // The implementation follows the declaration.
  const bool needsImpl = work.HasImplementation();
  TProcItem* impl = M->Impl();
  if (needsImpl && !impl) {
    AddMethodImpl(c, M, true, -1, DefaultMethodBody(&work));
  } else if (!needsImpl && impl) {
    RemoveObsoleteImplementation(M);
  } else if (needsImpl && impl) {
    UpdateProcImplDeclaration(M, impl);
    impl->SetName(NormalizeGenericName(impl->Name()));
    ReplaceHeader(impl);
    const QString body = GetMethodInfoBody(&work);
    if (!body.trimmed().isEmpty()) InsertBlockLines(body, impl->EndLine());
  }

  if (declared) {
    line = WriteEditedDeclaration(*this, M, &work, prolog.get(), moves, [this, c, M] {
      return DefMethodInsPosSign(c, M->Visibility(), M->MethodKind(), M->Name());
    });
  }
  MethodRenamed(M, oldName, newName);
  EditResult()->AddMember(line);
  CheckReferencedTypes(M, IsPublicClass(c));
}

void TJarnexEditor::UpdateMethodDeclaration(TMethodItem* Method) {
  TModuleEditBatch batch(*this);
  if (TProcItem* impl = Method->Impl(); impl && impl != Method) {
    UpdateProcImplDeclaration(Method, impl);
    impl->SetName(NormalizeGenericName(impl->Name()));
  }
  ReplaceMethodHeaders(Method);
}

// --- properties ----------------------------------------------------------------------------------

void TJarnexEditor::EditProperty(TPropertyItem* P) {
  TClassItem* c = OwningClass(P);
  if (!c) CannotEditItem(P);
  TModuleEditBatch batch(*this);
  IndentionAsSpaces(P);
  std::unique_ptr<TPropertyItem> copy;
  TPropertyEditInfo* propertyInfo = nullptr;
  if (P->Kind() == ckEvent) {
    copy = std::make_unique<TEventItem>();
  } else {
    auto info = std::make_unique<TPropertyEditInfo>(Designer());
    propertyInfo = info.get();
    copy = std::move(info);
  }
  TPropertyItem* work = copy.get();
  work->Assign(P);
  work->SetParentRef(c);

  // What the property reads and writes before the edit.
  TOldPropertyLinks old;
  if (auto* links = dynamic_cast<TPascalPropertyLinks*>(P->Links())) {
    links->Analyze();
    old.ReadAccess = links->ReadAccess();
    old.WriteAccess = links->WriteAccess();
    old.HasStateField = links->HasStateField();
    old.StateField = links->StateField();
    old.ReadMethod = links->ReadMethod();
    old.WriteMethod = links->WriteMethod();
    old.WriteParam = links->WriteParam();
  }
  auto* links = static_cast<TPascalPropertyEditLinks*>(
      work->ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()));
  const TClassifierKind* classifier = c->ClassifierKind();
  if (classifier->SupportsVisibility()) {
    const TVisibility accessVisibility = classifier->CheckVisibility(Preferences()->AccessVisibility());
    if (links->ReadAccess() != rwMethod) links->SetReadVisibility(accessVisibility);
    if (links->WriteAccess() != rwMethod) links->SetWriteVisibility(accessVisibility);
  }
  if (old.ReadAccess == rwNone && old.WriteAccess == rwNone && !P->Directive(prOverride) &&
      ConfirmPropCodeCompletion(P->Name()))
    AssignNewPropDefaults(c, links);

  const QString oldName = P->Name();
  const QString oldFieldName = P->DefaultStateFieldName();
  const bool wasStatic = P->IsStatic();
  const TVisibility oldVisibility = P->Visibility();
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(P);
  if (!work->Edit()) return;
  // New access methods and creational members have bodies.
  if ((links->ReadAccess() == rwMethod && old.ReadAccess != rwMethod) ||
      (links->WriteAccess() == rwMethod && old.WriteAccess != rwMethod))
    RequireBodyPlaceForProperty(work);
  if (const TCreationalWizardData* wizard = propertyInfo ? propertyInfo->WizardData() : nullptr;
      wizard && (wizard->CreateConstructor() || wizard->CreateDestructor()))
    RequireImplementationSection();
  prolog->Commit(-1);
  if (propertyInfo && propertyInfo->WizardData()) {
    TCreationalWizardData* wizard = propertyInfo->WizardData();
    if (!wizard->GetBaseClass()) wizard->OnGetBaseClass = [c] { return c; };
    HandleCreationalWizard(*wizard);
  }

  // Access members the new specifiers need and the old ones had not.
  const bool needsField = NeedsStateField(links);
  if (needsField && !old.StateField) CreateStateField(c, work);
  if (links->ReadAccess() == rwMethod && old.ReadAccess != rwMethod) CreateReadMethod(c, work, false);
  if (links->WriteAccess() == rwMethod && old.WriteAccess != rwMethod) CreateWriteMethod(c, work, false);

  TPropertyAccessEdit access(*this, P, work, old, links);
  const auto updateAccessMethod = [&](TMethodItem* M, bool AsRead) {
    const QString methodName = M->Name();
    const bool replaced = AsRead ? access.ReplaceReadAccessCode(M) : access.ReplaceWriteAccessCode(M);
    if (AsRead)
      UpdateReadMethodDecl(work, M);
    else
      UpdateWriteMethodDecl(work, M);
    if (!replaced) {
      access.ApplyArrayStr(M);
      if (!AsRead) access.ApplyWriteParam(M);
    }
    ReplaceMethodHeaders(M);
    MethodRenamed(M, methodName, M->Name());
    if (!replaced) access.CheckAccessImplementation(M);
    EditResult()->AddMember(M->LineNr());
  };
  // An access method the property no longer uses goes, unless the new specifier still names it.
  const auto updateOrDelete = [&](TRWAccessEx OldAccess, TRWAccessEx NewAccess, TMethodItem* M, const QString& NewSpec,
                                  bool AsRead) {
    if (OldAccess != rwMethod || !M) return;
    if (NewAccess == rwMethod)
      updateAccessMethod(M, AsRead);
    else if (!SameText(NewSpec, M->Name()))
      DeletePropAccessMethod(M);
  };
  updateOrDelete(old.WriteAccess, links->WriteAccess(), old.WriteMethod, work->WriteSpec(), false);
  updateOrDelete(old.ReadAccess, links->ReadAccess(), old.ReadMethod, work->ReadSpec(), true);

  // The state field.
  if (TFieldItem* field = old.StateField; field && old.NeedsStateField() && needsField) {
    const TFieldKind kind = PropertyFieldKind(work);
    if (kind == field->FieldKind() || (!wasStatic && field->FieldKind() != fkInstance)) {
      UpdateStateFieldDecl(work, field);
      ReplaceHeader(field);
    } else {
      // Another kind lives in another section: the field moves there with its prolog.
      TLinetrack position =
          CreateLineTrack(DefFieldInsPosSign(c, kind, work->DefaultStateFieldName(), field->Visibility()));
      TPrologCodeStore store(field, Code());
      TStringList fieldProlog;
      fieldProlog.Assign(store.PrologCode(field));
      const QString comment = CommentsBehindDeclarations({field}).front();
      TList one;
      one.Add(field);
      RemoveDeclarations(one);
      UpdateStateFieldDecl(work, field);
      field->SetFieldKind(kind);
      RedeclareMember(field, position.Line(), &fieldProlog, comment);
      FreeLineTrack(position);
    }
    TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
    if (options->RenameFieldInMethods()) {
      FieldRenamed(field, oldFieldName, field->Name());
    } else if (options->RenameFieldInPropAccess()) {
      const bool readByMethod = old.ReadAccess == rwMethod && links->ReadAccess() == rwMethod;
      const bool writeByMethod = old.WriteAccess == rwMethod && links->WriteAccess() == rwMethod;
      for (TMethodItem* accessor : {readByMethod ? old.ReadMethod : nullptr, writeByMethod ? old.WriteMethod : nullptr}) {
        if (!accessor) continue;
        ReplaceIdentInProcCode(accessor, oldFieldName, field->Name(), options->PlainText());
        ReplaceIdentInPrologDef(accessor, oldFieldName, field->Name());
      }
    }
    EditResult()->AddMember(field->LineNr());
  } else if (field && old.NeedsStateField() && !needsField && !SameText(work->ReadSpec(), field->Name()) &&
             !SameText(work->WriteSpec(), field->Name())) {
    RemoveItem(field, nullptr, false);
    c->DeleteChild(field);
  }

  // The property itself.
  const int line =
      WriteEditedDeclaration(*this, P, work, prolog.get(), ChangesVisibility(c, oldVisibility, *work), [this, c, P, oldName] {
        return DefPropertyInsPosSign(c, P->Visibility(), P->Kind(), P->Name());
      });
  PropertyRenamed(P, oldName, P->Name());
  EditResult()->AddMember(line);
  CheckReferencedTypes(P, IsPublicClass(c));
}

// --- classes -------------------------------------------------------------------------------------

void TJarnexEditor::EditClass(TClassItem* AClass) {
  if (TDesignerInterface* designer = Designer(); designer && designer->IsDesignerClass(AClass->Name())) {
    QString message = Format(u"Cannot edit designer class %s.", {AClass->Name()});
    if (designer->Capabilities().Contains(dsgnRenameClass)) message += QStringLiteral("\rOnly renaming is allowed.");
    throw EKvToolsException(message);
  }
  if (AClass->Stub() || AClass->LineNr() < 0) CannotEditItem(AClass);
  TModuleEditBatch batch(*this);
  IndentionAsSpaces(AClass);
  TClassItem work;
  work.Assign(AClass);
  work.SetParentRef(AClass->Parent());
  work.SetForwardDecl(false);
  const QString oldName = AClass->Name();
  const TVisibility oldVisibility = AClass->Visibility();
  const bool nested = AClass->Parent() != Module();
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(AClass);
  if (!work.Edit()) return;
  prolog->Commit(-1);
  if (nested) {
    work.SetVisibility(oldVisibility);
    work.SetForwardDecl(false);
  }
  if (prolog->Modified()) ReplaceProlog(AClass, *prolog->Prolog());

  if (work.ForwardDecl()) {
    const int insPos = DefClassForwardDeclInsPos();
    if (insPos < 0) return;
    AddForwardDecl(&work, insPos);
  }

  // Hint directives: a class in full form carries them on its closing line.
  if (work.GetHintDirectives() != AClass->GetHintDirectives() || work.DeprecatedInfo() != AClass->DeprecatedInfo()) {
    if (AClass->Normalized()) {
      const QString closing = GetCodeLine(AClass->EndLine());
      const qsizetype lead = closing.size() - TrimLeft(closing).size();
      QString text = closing.left(lead) + ClassClosingLine(&work, 0, work.DeprecatedInfo());
      if (const QString comment = CommentBehindCode(closing); !comment.isEmpty()) text += u' ' + comment;
      ReplaceLine(AClass->EndLine(), text, false);
    } else {
      AClass->SetHintDirectives(work.GetHintDirectives());
      AClass->SetDeprecatedInfo(work.DeprecatedInfo());
      NormalizeClass(AClass);
    }
  }

  AClass->AssignDeclaration(&work);
  // A heading written from the model has no room for the short form's closing ";".
  if (!AClass->Normalized()) NormalizeClass(AClass);
  ReplaceHeader(AClass);
  ClassRenamed(AClass, oldName, false, AClass->Name());

  if (AClass->Visibility() == oldVisibility) {
    EditResult()->SetContentsLine(AClass->LineNr());
  } else {
    // A module-level type moves between the interface and the implementation part, under a
    // "type" of its own; the "type" it leaves alone goes.
    const int start = AClass->StartLine();
    int end = AClass->EndLine();
    if (IsEmptyCodeLine(end + 1)) ++end;
    const int loneType = LoneTypeKeywordLine(*this, start, AClass->EndLine());
    TLinetrack typeTrack;
    if (loneType >= 0) typeTrack = CreateLineTrack(loneType);
    TStringList text;
    text.Add(QStringLiteral("type"));
    for (int i = start; i <= end; ++i) text.Add(GetCodeLine(i));
    int insPos = DefClassInsPos(AClass);
    if (IsEmptyCodeLine(insPos) && insPos != Code()->Count() - 1)
      ++insPos;
    else if (insPos == 0 || !IsEmptyCodeLine(insPos - 1))
      text.Insert(0, QString());
    const int leadingBlank = text.Strings(0).isEmpty() ? 1 : 0;
    TLinetrack before = CreateLineTrack(insPos - 1);
    const auto insert = [this, &text, &before] {
      Fragment()->Assign(&text);
      InsertFragment(nullptr, before.Line() + 1, false);
    };
    if (end < insPos) {
      insert();
      DeleteLines(nullptr, start, end - start + 1);
    } else {
      DeleteLines(nullptr, start, end - start + 1);
      insert();
    }
    // The first line after the new "type".
    TLinetrack contents = CreateLineTrack(before.Line() + 1 + leadingBlank + 1);
    if (typeTrack.Assigned()) {
      RemoveTypeKeyword(*this, typeTrack);
      FreeLineTrack(typeTrack);
    }
    EditResult()->SetContentsLine(contents.Line());
    EditResult()->SetEditorLines(contents.Line() - 2, contents.Line(), -1);
    FreeLineTrack(contents);
    FreeLineTrack(before);
  }
  CheckReferencedTypes(AClass, AClass->Visibility() >= scPublic);
}

// --- procedural types ----------------------------------------------------------------------------

void TJarnexEditor::EditDelegate(TDelegateItem* D) {
  TModuleEditBatch batch(*this);
  IndentionAsSpaces(D);
  TDelegateItem work;
  work.Assign(D);
  work.SetParentRef(D->Parent());
  const QString oldName = D->Name();
  const TVisibility oldVisibility = D->Visibility();
  const bool moduleLevel = D->Parent() == Module();
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(D);
  if (!work.Edit()) return;
  prolog->Commit(-2);
  // Only a type of the module changes its part of the unit; a nested one keeps its visibility.
  if (!moduleLevel) work.SetVisibility(oldVisibility);
  const bool moves = work.Visibility() != oldVisibility;
  TLinetrack typeTrack;
  if (moves) {
    const int loneType = LoneTypeKeywordLine(*this, D->StartLine(), D->EndLine());
    if (loneType >= 0) typeTrack = CreateLineTrack(loneType);
  }
  int line = WriteEditedDeclaration(*this, D, &work, prolog.get(), moves,
                                    [this, D] { return DefNonContainerTypeInsPos(D); });
  if (typeTrack.Assigned()) {
    RemoveTypeKeyword(*this, typeTrack);
    FreeLineTrack(typeTrack);
    line = D->LineNr();
  }
  TypeRenamed(oldName, D->Name());
  if (moduleLevel) EditResult()->SelectModule();
  EditResult()->AddMember(line);
  CheckReferencedTypes(D, D->Visibility() >= scPublic);
}

// --- resolution clauses --------------------------------------------------------------------------

void TJarnexEditor::EditResClause(TResClauseItem* R) {
  TClassItem* c = OwningClass(R);
  if (!c) CannotEditItem(R);
  TModuleEditBatch batch(*this);
  IndentionAsSpaces(R);
  TResClauseItem work;
  work.Assign(R);
  work.SetParentRef(c);
  if (!work.Edit()) return;
  const int line = WriteEditedDeclaration(*this, R, &work, nullptr, ChangesVisibility(c, R->Visibility(), work),
                                          [this, c, R] { return DefResClauseInsPos(c, R); });
  EditResult()->AddMember(line);
  FixupMRCImpMethod(c, R);
}

// --- model write-back ----------------------------------------------------------------------------

void TJarnexEditor::FilterParams(TDictionary* LocalVars, const QString& Params) {
  if (!LocalVars || Params.trimmed().isEmpty()) return;
  QStringList names;
  try {
    const std::unique_ptr<TParamList> list = CreateParamListL(Params, lanPascal);
    for (int i = 0; i < list->Count(); ++i) names << list->Params(i)->Name();
  } catch (const EParamListError&) {
    return;  // a text that does not parse names no parameters
  }
  for (int i = LocalVars->Count() - 1; i >= 0; --i)
    if (names.contains(LocalVars->Names(i), Qt::CaseInsensitive)) LocalVars->Delete(i);
}

void TJarnexEditor::UpdateDeclarations(TList* Selection) {
  if (!Selection || Selection->Count() == 0) return;
  TModuleEditBatch batch(*this);
  std::vector<TCodeItem*> items;
  for (int i = 0; i < Selection->Count(); ++i) items.push_back(static_cast<TCodeItem*>(Selection->Get(i)));
  std::stable_sort(items.begin(), items.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  // From the last line up, so every rewrite leaves the lines above it in place.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    TCodeItem* x = *it;
    auto* method = dynamic_cast<TMethodItem*>(x);
    auto* c = method ? dynamic_cast<TClassItem*>(method->Parent()) : nullptr;
    if (method && c && method->Kind() == ckMethod && method->LineNr() < 0 && method->Impl()) {
      // Known only by its implementation: it gets a private declaration.
      AddPrivateDeclaration(c, method);
    } else if (x->LineNr() >= 0) {
      ReplaceHeader(x);
    }
  }
}

void TJarnexEditor::AddPrivateDeclaration(TClassItem* C, TMethodItem* Method) {
  NormalizeClass(C);
  Method->SetVisibility(scPrivate);
  Method->SetIndention(GetMemberIndention(C));
  EditResult()->AddMember(AddDeclaration(Method, DefMethodInsPos(C, Method), nullptr));
}

}  // namespace kyx
