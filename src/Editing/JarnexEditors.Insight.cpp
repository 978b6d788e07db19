// In-place changes of selected members: visibility, type, field kind, hint directives, calling
// convention and a class's ancestor rewritten without a dialog, in one edit batch per request.
#include "Editing/JarnexEditors.h"
#include "Editing/ConditionalBlocks.h"
#include "Editing/EditResults.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/MemberAttributes.h"
#include "Editing/PascalEditors.TextBlocks.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItemSort.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "World/DataTyp.h"
#include "World/Kyx.Exceptions.h"

#include <QRegularExpression>

namespace kyx {

namespace {

TCodeItem* SelectedItem(const TList& List, int Index) { return static_cast<TCodeItem*>(List.Get(Index)); }

// The class-like type of the model, or nil.
TClassItem* InsightClassLike(TCodeItem* Item) {
  return Item && ClassKinds.Contains(Item->Kind()) ? dynamic_cast<TClassItem*>(Item) : nullptr;
}

constexpr TCodeItems VisibilityMoveKinds{ckField, ckMethod, ckProperty, ckEvent, ckResClause};

// The order in which moved members are written back: fields, resolution clauses, methods,
// properties, events.
int VisibilityMoveRank(TCodeItemKind Kind) {
  switch (Kind) {
    case ckField: return 0;
    case ckResClause: return 1;
    case ckMethod: return 2;
    case ckProperty: return 3;
    default: return 4;
  }
}

bool HasVisibilityItem(const TCodeItem* C, TVisibility Vis) {
  for (int i = 0; i < C->ChildCount(); ++i) {
    const TCodeItem* child = C->Children(i);
    if (child->Kind() == ckVisibility && child->Visibility() == Vis && child->LineNr() >= 0) return true;
  }
  return false;
}

// An empty type name makes a routine a procedure, any other a function.
template <class TRoutine>
void RetypeRoutine(TRoutine* Routine, const QString& TypeName) {
  const TMethodKind kind = Routine->MethodKind();
  if (kind == mkProcedure || kind == mkFunction) Routine->SetMethodKind(TypeName.isEmpty() ? mkProcedure : mkFunction);
  Routine->SetDataName(TypeName);
}

// Whether a routine's heading changes for the new result type: its type differs, or its kind
// does not fit it (a function's implementation may leave its result type out). Constructors
// and destructors have no result type to change, and an operator always keeps one.
template <class TRoutine>
bool RoutineNeedsRetype(const TRoutine* Routine, const QString& TypeName) {
  const TMethodKind kind = Routine->MethodKind();
  if (kind == mkConstructor || kind == mkDestructor || (kind == mkOperator && TypeName.isEmpty())) return false;
  if (Routine->DataName() != TypeName) return true;
  return TypeName.isEmpty() ? kind == mkFunction : kind == mkProcedure;
}

// The setter of a selected property, for the declaration or the implementation X: a method
// without result type whose property is in Selection. Nil for anything else.
TMethodItem* SelectedPropertySetter(TCodeItem* X, const TList& Selection) {
  auto* proc = dynamic_cast<TProcItem*>(X);
  if (!proc) return nullptr;
  auto* method = dynamic_cast<TMethodItem*>(proc->Decl() ? proc->Decl() : proc);
  if (!method || method->Kind() != ckMethod || method->HasReturnType()) return nullptr;
  TPropertyItem* property = method->PropRef();
  return property && Selection.IndexOf(property) >= 0 ? method : nullptr;
}

// A member whose text cannot be moved to another visibility section line by line: one that
// shares a line with its class's heading or end or with another member (a record declared on
// one line), or whose declaration holds a compiler directive (the re-declared text, written
// from the model, would lose it). Refused with a message before anything changes.
void CheckOwnLines(const TCodeItem* C, const TCodeItem* X) {
  const int first = X->StartLine();
  const int last = X->EndLine();
  bool shared = first <= C->HeaderEndLine() || last >= C->EndLine();
  for (int i = 0; !shared && i < C->ChildCount(); ++i) {
    const TCodeItem* other = C->Children(i);
    shared = other != X && other->LineNr() >= 0 && other->StartLine() <= last && first <= other->EndLine();
  }
  if (shared)
    throw EKvToolsException(Format(u"Cannot change the visibility of %s: its declaration shares a line with other code",
                                   {X->Name()}));
}

void CheckRedeclarable(const TCodeItem* C, const TCodeItem* X, TStrings* Code) {
  CheckOwnLines(C, X);
  const int first = X->StartLine();
  const int last = X->EndLine();
  // The directive lines below a heading ("{$ifdef HASINLINE}inline;{$endif}") are its own too.
  const int own = Code ? std::max(last, EndLineWithHeadingDirectives(*Code, X)) : last;
  for (int line = std::max(first, 0); Code && line <= own && line < Code->Count(); ++line) {
    const QString text = Code->Strings(line);
    if (text.contains(QStringLiteral("{$")) || text.contains(QStringLiteral("(*$")))
      throw EKvToolsException(
          Format(u"The heading of %s holds compiler directives: it cannot be rewritten", {X->Name()}));
  }
  // A declaration inside an {$ifdef} block of the class would leave its conditions (and its
  // implementation's) when re-declared in another section.
  if (Code && C->LineNr() >= 0 && C->EndLine() < Code->Count()) {
    const TConditionalBlocks blocks(*Code, C->LineNr(), 1, C->EndLine());
    if (!blocks.ConditionsAt(X->LineNr()).isEmpty())
      throw EKvToolsException(Format(
          u"Cannot change the visibility of %s: it is declared inside a conditional block of the class", {X->Name()}));
  }
}

// The order of the instance fields of a record or an object is its memory layout: a field
// that changes its visibility stays where it is.
bool KeepsFieldOrder(const TCodeItem* C) { return C->Kind() == ckRecord || C->Kind() == ckObject; }

bool FieldKeepsItsPlace(const TCodeItem* C, const TCodeItem* X) {
  const auto* field = dynamic_cast<const TFieldItem*>(X);
  return C && KeepsFieldOrder(C) && field && X->Kind() == ckField && field->FieldKind() == fkInstance &&
         X->LineNr() >= 0;
}

bool ChangesInPlace(const TCodeItem* C, const TCodeItem* X, TVisibility Vis) {
  return FieldKeepsItsPlace(C, X) && X->Visibility() != Vis;
}

// A record takes visibility keywords only as an advanced record: one that has them already,
// or in a unit whose mode or mode switch makes every record one. Elsewhere "private" would be
// read as the name of a field.
void CheckRecordTakesVisibility(const TCodeItem* C, TStrings* Code) {
  if (C->Kind() != ckRecord || !Code) return;
  for (int i = 0; i < C->ChildCount(); ++i)
    if (C->Children(i)->Kind() == ckVisibility && C->Children(i)->LineNr() >= 0) return;
  static const QRegularExpression advanced(
      QStringLiteral(R"(\{\$(mode\s+delphi|modeswitch\s+advancedrecords(\s*\+|\s*\}|\s*on\b)))"),
      QRegularExpression::CaseInsensitiveOption);
  for (int line = 0; line < Code->Count(); ++line)
    if (Code->Strings(line).contains(advanced)) return;
  throw EKvToolsException(Format(
      u"Cannot change visibility in %s: a record takes visibility sections only with advanced records switched on",
      {C->Name()}));
}

// A field that keeps its place takes keyword lines before and after it: its lines must be its
// own, and hold whole conditional blocks, so that both keywords stand under its conditions.
void CheckInPlace(const TCodeItem* C, const TCodeItem* X, TStrings* Code) {
  CheckOwnLines(C, X);
  if (!Code || X->EndLine() >= Code->Count()) return;
  const TConditionalBlocks blocks(*Code);
  if (!blocks.Balanced(std::max(X->StartLine(), 0), X->EndLine()))
    throw EKvToolsException(Format(
        u"Cannot change the visibility of %s: its lines hold only a part of a conditional compilation block",
        {X->Name()}));
}

// The property of the class C that names the member X as its read, write or stored accessor
// and stands above it: a property's accessors must be declared before it. Nil when none does.
const TPropertyItem* PropertyAboveItsAccessor(const TCodeItem* C, const TCodeItem* X) {
  if (X->Kind() != ckField && X->Kind() != ckMethod) return nullptr;
  for (int i = 0; i < C->ChildCount(); ++i) {
    const auto* p = dynamic_cast<const TPropertyItem*>(C->Children(i));
    if (!p || p->LineNr() < 0 || p->LineNr() > X->LineNr()) continue;
    for (const QString& accessor : {p->ReadSpec(), p->WriteSpec(), p->StorageStr()})
      if (accessor.trimmed().compare(X->Name(), Qt::CaseInsensitive) == 0) return p;
  }
  return nullptr;
}

}  // namespace

// --- moving declarations ---------------------------------------------------------------------------

std::vector<QString> TJarnexEditor::CommentsBehindDeclarations(const std::vector<TCodeItem*>& Items) {
  // A comment behind the code on a declaration's last line is no part of the item: it is
  // carried to the re-declared text's last line by hand.
  std::vector<QString> result;
  for (TCodeItem* x : Items) result.push_back(CommentBehindCode(GetCodeLine(x->EndLine())));
  return result;
}

void TJarnexEditor::RemoveDeclarations(TList Items) {
  std::vector<TCodeItem*> removed;
  FRemovedAttributes.clear();
  for (int i = 0; i < Items.Count(); ++i) {
    TCodeItem* x = SelectedItem(Items, i);
    removed.push_back(x);
    if (QString attributes = AttributesBeforeItem(*this, x); !attributes.isEmpty())
      FRemovedAttributes.emplace_back(x, std::move(attributes));
  }
  RemoveItems(Items, false);
  // Out of the line order until written again, so no insertion position counts them.
  for (TCodeItem* x : removed) {
    x->SetLineNr(-1);
    x->SetPrologLine(-1);
  }
}

int TJarnexEditor::RedeclareMember(TCodeItem* X, int InsPos, TStrings* Prolog, const QString& Comment) {
  // The attributes that stood in front of the declaration belong to it: they go on a line of
  // their own above it, the last line of its prolog.
  TStringList prolog;
  if (Prolog) prolog.AddStrings(*Prolog);
  for (auto it = FRemovedAttributes.begin(); it != FRemovedAttributes.end(); ++it)
    if (it->first == X) {
      prolog.Add(QString(std::max(0, X->Indention()), u' ') + it->second);
      FRemovedAttributes.erase(it);
      break;
    }
  const int line = AddDeclaration(X, InsPos, prolog.Count() > 0 ? &prolog : nullptr);
  if (!Comment.isEmpty()) {
    const int last = X->EndLine();
    ReplaceLine(last, GetCodeLine(last) + u' ' + Comment, false);
  }
  return line;
}

// --- visibility ----------------------------------------------------------------------------------

void TJarnexEditor::ChangeVisibility(TList* Selection, TVisibility Visibility) {
  if (!Selection || Selection->Count() == 0) return;
  TCodeItem* parent = SelectedItem(*Selection, 0)->Parent();
  for (int i = 1; i < Selection->Count(); ++i)
    if (SelectedItem(*Selection, i)->Parent() != parent)
      throw EKvToolsException(QStringLiteral("Cannot change visibility across multiple classifiers"));
  ChangeVisibility(parent, Selection, Visibility);
}

void TJarnexEditor::ChangeVisibility(TCodeItem* Parent, TList* Items, TVisibility Visibility) {
  TClassItem* c = InsightClassLike(Parent);
  TModuleItem* module = Module();
  if (!c || !module || module->ModuleType() != mtUnit) {
    TPascalModuleEditor::ChangeVisibility(Parent, Items, Visibility);
    return;
  }
  if (!Items) return;
  CheckDeclarationWhole(c);
  if (!c->ClassifierKind() || !c->ClassifierKind()->SupportedVisibilities().Contains(Visibility))
    throw EKvToolsException(QStringLiteral("This visibility is not allowed for this classifier"));
  if (TDesignerInterface* designer = Designer(); designer && !designer->AllowChangeVisibility())
    FilterDesignerMembers(*Items, ehfAllowUnwired);
  // A member the parser could not read whole (read from a class heading it did not understand)
  // is not re-declared: its text is not known.
  for (int i = 0; i < Items->Count(); ++i) CheckBadFmt(SelectedItem(*Items, i));
  // The class and the members are re-declared in the unit's text: none of them may stand in an
  // include file. Refused before anything changes.
  // (A member's implementation counts too: taking the declaration out checks it.)
  CheckNotInIncludeFile(c, false);
  for (int i = 0; i < Items->Count(); ++i) CheckNotInIncludeFile(SelectedItem(*Items, i));
  TStrings* code = Code() ? Code() : Synchronizer() ? Synchronizer()->EditBuffer() : nullptr;
  for (int i = 0; i < Items->Count(); ++i) {
    const TCodeItem* x = SelectedItem(*Items, i);
    if (ChangesInPlace(c, x, Visibility))
      CheckInPlace(c, x, code);
    else if (VisibilityMoveKinds.Contains(x->Kind()) && x->LineNr() >= 0 && x->Visibility() != Visibility)
      CheckRedeclarable(c, x, code);
  }
  for (int i = 0; i < Items->Count(); ++i)
    if (const TCodeItem* x = SelectedItem(*Items, i); VisibilityMoveKinds.Contains(x->Kind()) && x->Visibility() != Visibility) {
      CheckRecordTakesVisibility(c, code);
      break;
    }

  // The item at the cursor, noted before the batch; an editor without a cursor has none.
  TCodeItem* atCursor = nullptr;
  int cursorLine = -1;
  int cursorColumn = 0;
  if (EditorInterface() && EditorInterface()->GetCursorPos(cursorLine, cursorColumn))
    atCursor = module->LineColumnToItem(cursorLine, cursorColumn);

  TModuleEditBatch batch(*this);
  // Methods known only by their implementation get a declaration in the new visibility.
  bool declared = false;
  for (int i = Items->Count(); i-- > 0;) {
    auto* method = dynamic_cast<TMethodItem*>(SelectedItem(*Items, i));
    if (!method || method->Kind() != ckMethod || method->LineNr() >= 0) continue;
    NormalizeClass(c);
    method->SetVisibility(Visibility);
    method->SetIndention(GetMemberIndention(c));
    EditResult()->AddMember(AddDeclaration(method, DefMethodInsPos(c, method), nullptr));
    Items->Delete(i);
    declared = true;
  }

  std::vector<TCodeItem*> moves;
  std::vector<TCodeItem*> inPlace;
  for (int i = 0; i < Items->Count(); ++i) {
    TCodeItem* x = SelectedItem(*Items, i);
    if (!VisibilityMoveKinds.Contains(x->Kind()) || x->LineNr() < 0) continue;
    if (x->Visibility() == Visibility) {
      EditResult()->AddMember(x->LineNr());
      continue;
    }
    if (ChangesInPlace(c, x, Visibility)) {
      inPlace.push_back(x);
      continue;
    }
    moves.push_back(x);
    IndentionAsSpaces(x);
  }
  if (moves.empty() && inPlace.empty()) {
    if (!declared) throw EKvToolsException(QStringLiteral("No members left to change visibility"));
    return;
  }
  if (!inPlace.empty()) ChangeFieldVisibilityInPlace(c, inPlace, Visibility, atCursor && atCursor == inPlace.front());
  if (moves.empty()) return;

  TList moveList;
  for (TCodeItem* x : moves) moveList.Add(x);
  TPrologCodeStore prologs(moveList, Code());
  // A comment behind the code on a declaration's last line is no part of the item: it is
  // carried to the re-declared text's last line by hand.
  const std::vector<QString> trailing = CommentsBehindDeclarations(moves);
  if (Visibility != scDefault && !HasVisibilityItem(c, Visibility)) InsertVisibility(c, Visibility);
  const bool cursorOnFirst = atCursor && atCursor == moves.front();

  RemoveDeclarations(moveList);

  std::vector<size_t> order(moves.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&moves](size_t A, size_t B) {
    return VisibilityMoveRank(moves[A]->Kind()) < VisibilityMoveRank(moves[B]->Kind());
  });
  bool first = true;
  for (size_t index : order) {
    TCodeItem* x = moves[index];
    int insPos = 0;
    switch (x->Kind()) {
      case ckField:
        insPos = DefFieldInsPosSign(c, static_cast<TFieldItem*>(x)->FieldKind(), x->Name(), Visibility);
        break;
      case ckResClause: insPos = DefResClauseInsPosOnVis(c, Visibility); break;
      case ckMethod:
        insPos = DefMethodInsPosSign(c, Visibility, static_cast<TMethodItem*>(x)->MethodKind(), x->Name());
        break;
      default: insPos = DefPropertyInsPosSign(c, Visibility, x->Kind(), x->Name()); break;
    }
    x->SetVisibility(Visibility);
    const int line = RedeclareMember(x, insPos, prologs.PrologCode(x), trailing[index]);
    EditResult()->AddMember(line);
    if (first && cursorOnFirst) EditResult()->SetEditorLines(line - 3, line, -1);
    first = false;
  }
  // Where the new section lies below a property that reads or writes a moved member, the
  // property would name an undeclared accessor: the batch is rolled back.
  for (TCodeItem* x : moves)
    if (const TPropertyItem* p = PropertyAboveItsAccessor(c, x))
      throw EKvToolsException(Format(u"Cannot change the visibility of %s: the property %s, which uses it, would stand "
                                     u"before it",
                                     {x->Name(), p->Name()}));
}

bool TJarnexEditor::KeepsItsPlace(const TCodeItem* C, const TCodeItem* X) { return FieldKeepsItsPlace(C, X); }

void TJarnexEditor::CheckFieldInPlace(const TCodeItem* C, const TCodeItem* X) {
  TStrings* code = Code() ? Code() : Synchronizer() ? Synchronizer()->EditBuffer() : nullptr;
  CheckInPlace(C, X, code);
  CheckRecordTakesVisibility(C, code);
}

void TJarnexEditor::ChangeFieldVisibilityInPlace(TClassItem* C, std::vector<TCodeItem*> Fields, TVisibility Vis,
                                                 bool CursorOnFirst) {
  TCodeItem* cursorField = CursorOnFirst && !Fields.empty() ? Fields.front() : nullptr;
  std::stable_sort(Fields.begin(), Fields.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->StartLine() < B->StartLine(); });
  // Lines that hold nothing but blanks and comments.
  const auto quiet = [this](int First, int Last) {
    if (First > Last) return true;
    for (TLineKind kind : ClassifyLines(*this, First, Last))
      if (kind != TLineKind::Blank && kind != TLineKind::Comment) return false;
    return true;
  };
  // The visibility keyword that starts at Line, or nil.
  const auto keywordAt = [C](int Line) -> TCodeItem* {
    for (int i = 0; i < C->ChildCount(); ++i)
      if (TCodeItem* child = C->Children(i); child->Kind() == ckVisibility && child->LineNr() == Line) return child;
    return nullptr;
  };
  // A record's or object's members without a keyword are public.
  const auto effective = [](TVisibility V) { return V == scDefault ? scPublic : V; };
  const int indention = GetLeadWhiteSpaceCnt(C);
  const auto keywordLine = [C](int Indention, TVisibility V) {
    return QString(std::max(0, Indention), u' ') + C->Language()->VisibilityStr(V == scDefault ? scPublic : V);
  };
  const auto insertLine = [this](int InsPos, const QString& Text) {
    Fragment()->Clear();
    Fragment()->Add(Text);
    InsertFragment(nullptr, InsPos, false);
  };

  // Runs of neighbouring fields of one visibility, nothing but blanks and comments between them.
  std::vector<std::vector<TCodeItem*>> runs;
  for (TCodeItem* field : Fields) {
    if (!runs.empty()) {
      const TCodeItem* before = runs.back().back();
      if (before->Visibility() == field->Visibility() && quiet(before->EndLine() + 1, field->StartLine() - 1)) {
        runs.back().push_back(field);
        continue;
      }
    }
    runs.push_back({field});
  }
  // From the last run up: the lines above a run stay where they were read.
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    const int first = run->front()->StartLine();
    const int last = run->back()->EndLine();
    const TVisibility old = run->front()->Visibility();
    // After the run: the old visibility again, unless the class ends or another section starts.
    int next = last + 1;
    while (next < C->EndLine() && quiet(next, next)) ++next;
    if (next < C->EndLine() && !keywordAt(next) && effective(old) != effective(Vis))
      insertLine(last + 1, keywordLine(indention, old));
    // Before it: a keyword line that opens the run's section alone takes the new visibility;
    // otherwise a keyword line is written in front of the run.
    int above = first - 1;
    while (above > C->HeaderEndLine() && quiet(above, above)) --above;
    TCodeItem* keyword = above > C->HeaderEndLine() ? keywordAt(above) : nullptr;
    if (keyword && keyword->Visibility() == old && keyword->EndLine() == above &&
        QString::compare(GetCodeLine(above).simplified(), keyword->GetDeclaration(), Qt::CaseInsensitive) == 0) {
      ReplaceLine(above, keywordLine(GetLeadWhiteSpaceCnt(above), Vis), false);
      keyword->SetVisibility(Vis);
    } else {
      insertLine(first, keywordLine(indention, Vis));
    }
  }
  for (TCodeItem* field : Fields) {
    field->SetVisibility(Vis);
    EditResult()->AddMember(field->LineNr());
    if (field == cursorField) EditResult()->SetEditorLines(field->LineNr() - 3, field->LineNr(), -1);
  }
}

// --- type names --------------------------------------------------------------------------------

void TJarnexEditor::ChangeTypeName(TList* Selection, const QString& TypeName) {
  if (!Selection || Selection->Count() == 0) return;
  // The void type leaves the type empty: routines become procedures; a field, property or
  // event cannot do without one.
  const bool isVoid = StrToDataTypeL(lanPascal, TypeName) == dtVoid;
  const QString newType = isVoid ? QString() : TypeName;
  if (isVoid)
    for (int i = 0; i < Selection->Count(); ++i) {
      TCodeItem* x = SelectedItem(*Selection, i);
      if (x && (x->Kind() == ckField || x->Kind() == ckProperty || x->Kind() == ckEvent))
        throw EKvToolsException(Format(u"Unable to assign void type to %s", {CodeItemDisplayName(x)}));
    }

  TModuleEditBatch batch(*this);
  // The access members of the properties and events change with them, and every routine's
  // implementation with its declaration.
  CompleteSelection(Selection, false);
  for (int i = 0, count = Selection->Count(); i < count; ++i)
    if (auto* proc = dynamic_cast<TProcItem*>(SelectedItem(*Selection, i)); proc && proc->Impl())
      Selection->Add(proc->Impl());
  for (int i = Selection->Count(); i-- > 0;) {
    void* x = Selection->Get(i);
    if (!x || Selection->IndexOf(x) < i) Selection->Delete(i);
  }

  // Methods known only by their implementation get a private declaration of the new type;
  // a setter keeps its own heading (below).
  bool declared = false;
  for (int i = Selection->Count(); i-- > 0;) {
    auto* method = dynamic_cast<TMethodItem*>(SelectedItem(*Selection, i));
    if (!method || method->Kind() != ckMethod || method->LineNr() >= 0 || !method->Impl()) continue;
    if (SelectedPropertySetter(method, *Selection)) continue;
    auto* c = InsightClassLike(method->Parent());
    if (!c) continue;
    if (RoutineNeedsRetype(method, newType)) RetypeRoutine(method, newType);
    AddPrivateDeclaration(c, method);
    Selection->Delete(i);
    declared = true;
  }
  if (Selection->Count() == 0 && declared) return;

  for (int i = Selection->Count(); i-- > 0;) {
    TCodeItem* x = SelectedItem(*Selection, i);
    if (x->BadFormat() || x->LineNr() < 0) Selection->Delete(i);
  }
  FilterDesignerMembers(*Selection, ehfAllowUnwired);

  // Setters take their parameter from the property; their implementations go with them.
  TList setters;
  for (int i = Selection->Count(); i-- > 0;) {
    if (TMethodItem* setter = SelectedPropertySetter(SelectedItem(*Selection, i), *Selection)) {
      if (setters.IndexOf(setter) < 0) setters.Add(setter);
      Selection->Delete(i);
    }
  }
  Selection->Sort(CodeItemLineNrSort);
  for (int i = Selection->Count(); i-- > 0;) {
    TCodeItem* x = SelectedItem(*Selection, i);
    if (auto* proc = dynamic_cast<TProcItem*>(x)) {
      if (!RoutineNeedsRetype(proc, newType)) continue;
      RetypeRoutine(proc, newType);
      ReplaceHeader(proc);
    } else if (auto* delegate = dynamic_cast<TDelegateItem*>(x)) {
      if (!RoutineNeedsRetype(delegate, newType)) continue;
      RetypeRoutine(delegate, newType);
      ReplaceHeader(delegate);
    } else if (auto* member = dynamic_cast<TMemberItem*>(x)) {
      if (member->DataName() == newType) continue;
      member->SetDataName(newType);
      ReplaceHeader(member);
    } else {
      KYX_ASSERT(false, "ChangeTypeName: an item without a type");
    }
  }

  setters.Sort(CodeItemLineNrSort);
  for (int i = setters.Count(); i-- > 0;) {
    auto* setter = static_cast<TMethodItem*>(setters.Get(i));
    UpdatePropSetMethodDecl(setter->PropRef(), setter);
    ReplaceMethodHeaders(setter);
  }
}

// --- class ancestor ------------------------------------------------------------------------------

void TJarnexEditor::ChangeClassAncestor(TClassItem* C, const QString& /*OldAncestor*/, const QString& NewAncestor) {
  if (!C) return;
  TModuleEditBatch batch(*this);
  NormalizeClass(C);
  C->ApplyAncestor(NewAncestor);
  ReplaceHeader(C);
  EditResult()->SetContentsLine(C->LineNr());
  CheckReferencedTypes(C, C->Visibility() >= scPublic);
}

// --- field kind ----------------------------------------------------------------------------------

void TJarnexEditor::ChangeFieldKind(TList* Selection, TFieldKind FieldKind) {
  if (!Selection) return;
  for (int i = Selection->Count(); i-- > 0;) {
    auto* field = dynamic_cast<TFieldItem*>(SelectedItem(*Selection, i));
    if (!field || field->Kind() != ckField || field->FieldKind() == FieldKind) Selection->Delete(i);
  }
  if (Selection->Count() == 0) return;
  auto* c = dynamic_cast<TClassItem*>(SelectedItem(*Selection, 0)->Parent());
  for (int i = 1; i < Selection->Count(); ++i)
    if (SelectedItem(*Selection, i)->Parent() != c)
      throw EKvToolsException(QStringLiteral("Cannot change field in multiple classes at once"));
  if (!c) return;

  TModuleEditBatch batch(*this);
  std::vector<TCodeItem*> fields;
  for (int i = 0; i < Selection->Count(); ++i)
    if (SelectedItem(*Selection, i)->LineNr() >= 0) fields.push_back(SelectedItem(*Selection, i));
  if (fields.empty()) return;
  TList moveList;
  for (TCodeItem* x : fields) moveList.Add(x);
  TPrologCodeStore prologs(moveList, Code());
  const std::vector<QString> trailing = CommentsBehindDeclarations(fields);
  RemoveDeclarations(moveList);
  for (size_t i = 0; i < fields.size(); ++i) {
    auto* field = static_cast<TFieldItem*>(fields[i]);
    // The section around the declaration carries the kind: the text stays the same.
    const int insPos = DefFieldInsPosSign(c, FieldKind, field->Name(), field->Visibility());
    field->SetFieldKind(FieldKind);
    const int line = RedeclareMember(field, insPos, prologs.PrologCode(field), trailing[i]);
    EditResult()->AddMember(line);
    EditResult()->SetEditorLines(line - 3, line, -1);
  }
}

// --- directives and calling convention -------------------------------------------------------------

void TJarnexEditor::ChangeHintDirectives(TList* Selection, THintDirectives HintDirectives) {
  if (!Selection) return;
  for (int i = Selection->Count(); i-- > 0;) {
    TCodeItem* x = SelectedItem(*Selection, i);
    if (x->GetHintDirectives() == HintDirectives) {
      Selection->Delete(i);
      continue;
    }
    x->SetHintDirectives(HintDirectives);
  }
  UpdateDeclarations(Selection);
}

void TJarnexEditor::ChangeCallConvention(TList* Selection, TCallConvention CallConvention) {
  if (!Selection) return;
  for (int i = Selection->Count(); i-- > 0;) {
    auto* proc = dynamic_cast<TProcItem*>(SelectedItem(*Selection, i));
    if (!proc || proc->CallConvention() == CallConvention) {
      Selection->Delete(i);
      continue;
    }
    proc->SetCallConvention(CallConvention);
  }
  UpdateDeclarations(Selection);
}

void TJarnexEditor::ChangeMethodDirectives(TList* Selection, const TMethodDirectives& Directives,
                                           const TMethodDirectives& Mask) {
  if (!Selection) return;
  for (int i = Selection->Count(); i-- > 0;) {
    auto* proc = dynamic_cast<TProcItem*>(SelectedItem(*Selection, i));
    if (!proc || (proc->Directives() * Mask) == (Directives * Mask)) {
      Selection->Delete(i);
      continue;
    }
    proc->SetDirectives((proc->Directives() - Mask) + Directives);
    // An abstract method is virtual: a static one would no longer compile.
    if (auto* method = dynamic_cast<TMethodItem*>(proc); method && method->IsAbstract() &&
                                                          method->BindingKind() == bkStatic)
      method->SetIsAbstract(true);
  }
  if (Selection->Count() == 0) return;

  TModuleEditBatch batch(*this);
  // A method that is no longer abstract gets a body (refused inside the batch, whose end reads
  // the unchanged text again).
  for (int i = 0; i < Selection->Count(); ++i)
    if (auto* method = dynamic_cast<TMethodItem*>(SelectedItem(*Selection, i));
        method && method->Kind() == ckMethod && method->HasImplementation() &&
        !(method->Impl() && method->Impl()->LineNr() >= 0))
      RequireImplementationSection();
  Selection->Sort(CodeItemLineNrSort);
  // Implementations first: they follow the declarations, so the lines above stay in place.
  for (int i = Selection->Count(); i-- > 0;) {
    auto* method = dynamic_cast<TMethodItem*>(SelectedItem(*Selection, i));
    if (!method || method->Kind() != ckMethod) continue;
    auto* c = dynamic_cast<TClassItem*>(method->Parent());
    TProcItem* impl = method->Impl() && method->Impl()->LineNr() >= 0 ? method->Impl() : nullptr;
    const bool needsImpl = method->HasImplementation();
    if (impl && !needsImpl) {
      RemoveObsoleteImplementation(method);
    } else if (!impl && needsImpl && c) {
      AddMethodImpl(c, method, true, -1, DefaultMethodBody(method));
    } else if (impl && Mask.Contains(pdClassMethod)) {
      // The implementation's heading follows the "class" keyword of the declaration.
      impl->AssignDeclaration(method);
      ReplaceHeader(impl);
    }
  }
  for (int i = Selection->Count(); i-- > 0;) {
    auto* proc = dynamic_cast<TProcItem*>(SelectedItem(*Selection, i));
    if (!proc) continue;
    if (proc->LineNr() >= 0) {
      ReplaceHeader(proc);
      continue;
    }
    auto* method = dynamic_cast<TMethodItem*>(proc);
    auto* c = method ? dynamic_cast<TClassItem*>(method->Parent()) : nullptr;
    if (!method || method->Kind() != ckMethod || !c) continue;
    // Known only by its implementation: it gets a private declaration.
    AddPrivateDeclaration(c, method);
  }
}

}  // namespace kyx
