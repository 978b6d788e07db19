// Where new members, implementations and classes go, and the visibility and code sections a
// new member needs (written on demand).
#include "Editing/JarnexEditors.h"

#include "Editing/ConditionalBlocks.h"
#include "Editing/EventInfos.h"
#include "Editing/PascalEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <optional>

namespace kyx {

namespace {

constexpr TCodeSectionKinds VarSectionKinds{cskVar, cskClassVar, cskConst, cskClassThreadVar};

void AssertWriteBatch(const TModuleEditor& Editor) {
  if (!Editor.Code()) AssertFailed(QStringLiteral("An edit batch must be open"), "IDEExplorer\\JarnexEditors", __LINE__);
}

void SortByLine(TCodeItem* Parent) {
  Parent->SortChildren([](TCodeItem* A, TCodeItem* B) { return A->LineNr() - B->LineNr(); });
}

bool InVis(const TCodeItem* X, TVisibility Vis) { return X->Visibility() == Vis && X->LineNr() >= 0; }

// The last (first) child of C in Vis that Match accepts; C's children sorted by line.
TCodeItem* LastIn(TCodeItem* C, TVisibility Vis, const std::function<bool(TCodeItem*)>& Match) {
  for (int i = C->ChildCount(); i-- > 0;)
    if (InVis(C->Children(i), Vis) && Match(C->Children(i))) return C->Children(i);
  return nullptr;
}

TCodeItem* FirstIn(TCodeItem* C, TVisibility Vis, const std::function<bool(TCodeItem*)>& Match) {
  for (int i = 0; i < C->ChildCount(); ++i)
    if (InVis(C->Children(i), Vis) && Match(C->Children(i))) return C->Children(i);
  return nullptr;
}

std::function<bool(TCodeItem*)> OfKinds(TCodeItems Kinds) {
  return [Kinds](TCodeItem* X) { return Kinds.Contains(X->Kind()); };
}

bool IsSectionOf(const TCodeItem* X, TCodeSectionKinds Kinds) {
  const auto* section = dynamic_cast<const TCodeSectionItem*>(X);
  return section && Kinds.Contains(section->SectionKind());
}

int IndexOfChild(const TCodeItem* Parent, const TCodeItem* Child) {
  for (int i = 0; i < Parent->ChildCount(); ++i)
    if (Parent->Children(i) == Child) return i;
  return -1;
}

// Whether the line holds the word "end" as code (not in a comment or string).
bool HoldsEndWord(const QString& Line) {
  const std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Line);
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken())
    if (kind == tkIdent && SameText(tokenizer->Token(), u"end")) return true;
  return false;
}

// The last line of an item and of everything below it: a routine whose heading the text does
// not follow with a body ends on its heading, while the routines read as its local ones follow.
// (Items of an include file carry that file's lines and are left out.)
int EndLineWithChildren(const TCodeItem* X) {
  int last = X->EndLine();
  for (int i = 0; i < X->ChildCount(); ++i) {
    const TCodeItem* child = X->Children(i);
    if (child->LineNr() >= 0 && !dynamic_cast<const TIncludeFileItem*>(child) && !IncludeFileOf(child))
      last = std::max(last, EndLineWithChildren(child));
  }
  return last;
}

// The line of the unit's closing "end." below line After (the last one that starts with it);
// the line count when there is none.
int UnitEndLine(const TStrings& Code, int After) {
  static const QRegularExpression end(QStringLiteral(R"(^\s*end\s*\.)"), QRegularExpression::CaseInsensitiveOption);
  for (int i = Code.Count() - 1; i > After; --i)
    if (end.match(Code.Strings(i)).hasMatch()) return i;
  return Code.Count();
}

bool IsImplOf(const TCodeItem* X, const QString& ClassPath) {
  const auto* impl = dynamic_cast<const TMethodImplItem*>(X);
  return impl && X->Kind() == ckMethodImpl && SameText(impl->BaseClass(), ClassPath);
}

// Text without its comments and directives; with DropBlocks also without the text of the
// conditional blocks it holds whole. Nullopt when a block or comment is left open or a
// directive chooses between branches ($ELSE), so that the text's end is not known.
std::optional<QString> CodeWithoutDirectives(QStringView Text, bool DropBlocks) {
  QString result;
  int depth = 0;
  qsizetype i = 0;
  while (i < Text.size()) {
    const QChar c = Text[i];
    if (c == u'\'') {
      const qsizetype close = Text.indexOf(u'\'', i + 1);
      if (close < 0) return std::nullopt;
      if (depth == 0) result += Text.mid(i, close + 1 - i);
      i = close + 1;
    } else if (Text.mid(i).startsWith(u"//")) {
      const qsizetype close = Text.indexOf(u'\n', i);
      i = close < 0 ? Text.size() : close;
    } else if (c == u'{' || Text.mid(i).startsWith(u"(*")) {
      const bool brace = c == u'{';
      const qsizetype close = brace ? Text.indexOf(u'}', i) : Text.indexOf(u"*)", i + 2);
      if (close < 0) return std::nullopt;
      const QStringView inner = Text.mid(i + (brace ? 1 : 2), close - i - (brace ? 1 : 2));
      if (inner.startsWith(u'$')) {
        const QString word = inner.mid(1).toString().section(u' ', 0, 0).toUpper();
        if (word == u"ELSE" || word == u"ELSEIF") return std::nullopt;
        if (DropBlocks && (word == u"IFDEF" || word == u"IFNDEF" || word == u"IF" || word == u"IFOPT")) ++depth;
        if (DropBlocks && (word == u"ENDIF" || word == u"IFEND") && --depth < 0) return std::nullopt;
      }
      result += u' ';
      i = close + (brace ? 1 : 2);
    } else {
      if (depth == 0) result += c;
      ++i;
    }
  }
  if (depth != 0) return std::nullopt;
  return result.trimmed();
}

// Whether the declaration Text ends with ";" both with its conditional blocks read and with
// them left out.
bool EndsWithSemicolonEitherWay(const QString& Text) {
  const std::optional<QString> read = CodeWithoutDirectives(Text, false);
  const std::optional<QString> left = CodeWithoutDirectives(Text, true);
  return read && left && read->endsWith(u';') && left->endsWith(u';');
}

}  // namespace

int TJarnexEditor::CompareMethodInsPos(TMethodKind Kind1, TMethodKind Kind2, const QString& Name1,
                                       const QString& Name2) {
  const int result = MethodKindOrderValue(Kind1) - MethodKindOrderValue(Kind2);
  return result != 0 ? result : CompareText(Name1, Name2);
}

int TJarnexEditor::SortedWalk(TClassItem* C, TCodeItem* Last, const std::function<bool(TCodeItem*)>& InGroup,
                              const std::function<int(TCodeItem*)>& CompareNew,
                              const std::function<int(TCodeItem*)>& After) {
  if (!Options()->InsertMembersSorted()) return After(Last);
  // Before the group's first member, unless that member shares its line with what stands
  // before it (a section or visibility keyword, the class heading): a line put before it
  // would leave the section; it goes after that member instead.
  const auto before = [&](TCodeItem* First, TCodeItem* Previous) {
    const int previousEnd = Previous ? Previous->EndLine() : C->HeaderEndLine();
    return previousEnd >= First->StartLine() ? After(First) : First->StartLine();
  };
  TCodeItem* candidate = Last;
  for (int i = IndexOfChild(C, Last); i >= 0; --i) {
    TCodeItem* child = C->Children(i);
    if (!InGroup(child)) return before(candidate, child);
    candidate = child;
    if (CompareNew(child) >= 0) return After(child);
  }
  return before(candidate, nullptr);
}

// --- fields -------------------------------------------------------------------------------------

int TJarnexEditor::DefFieldInsPos(TClassItem* C, TFieldItem* F) {
  return DefFieldInsPosSign(C, F->FieldKind(), F->Name(), F->Visibility());
}

int TJarnexEditor::FieldSectionRule(TClassItem* C, int Line, TFieldKind Kind, TVisibility Vis) {
  if (Kind == fkInstance) return Line;
  return InsertSection(C, Line, Vis, FieldKindToSectionKind(Kind))->EndLine() + 1;
}

int TJarnexEditor::FieldInsPosInClass(TClassItem* C, TFieldKind Kind, const QString& Name, TVisibility Vis) {
  AssertWriteBatch(*this);
  SortByLine(C);
  const TCodeSectionKind sectionKind = FieldKindToSectionKind(Kind);
  const auto sameField = [Vis, Kind](TCodeItem* X) {
    const auto* field = dynamic_cast<const TFieldItem*>(X);
    return field && X->Kind() == ckField && InVis(X, Vis) && field->FieldKind() == Kind;
  };
  if (TCodeItem* last = LastIn(C, Vis, sameField)) {
    // A record's fields are its memory layout, which typed constants and other code rely on:
    // a new field follows them all and moves none.
    if (C->ClassKind() == clRecord && Kind == fkInstance) return last->EndLine() + 1;
    return SortedWalk(
        C, last, sameField, [&Name](TCodeItem* X) { return CompareText(Name, X->Name()); },
        [](TCodeItem* X) { return X->EndLine() + 1; });
  }
  if (TCodeItem* section = LastIn(C, Vis, [sectionKind](TCodeItem* X) { return IsSectionOf(X, {sectionKind}); }))
    return section->EndLine() + 1;
  const auto newSectionAfter = [&](TCodeItem* X) {
    return InsertSection(C, X->EndLine() + 1, Vis, sectionKind)->EndLine() + 1;
  };
  if (TCodeItem* field = LastIn(C, Vis, OfKinds({ckField}))) return newSectionAfter(field);
  if (TCodeItem* section = LastIn(C, Vis, [](TCodeItem* X) { return IsSectionOf(X, VarSectionKinds); }))
    return newSectionAfter(section);
  if (TCodeItem* member = FirstIn(C, Vis, OfKinds({ckMethod, ckProperty, ckEvent, ckResClause})))
    return FieldSectionRule(C, member->StartLine(), Kind, Vis);
  if (TCodeItem* nested = LastIn(C, Vis, OfKinds(AllTypeKinds + TCodeItems{ckCodeSection})))
    return newSectionAfter(nested);
  TCodeItem* visibility = FirstIn(C, Vis, OfKinds({ckVisibility}));
  if (!visibility) visibility = InsertVisibility(C, Vis);
  return FieldSectionRule(C, visibility ? visibility->EndLine() + 1 : C->HeaderEndLine() + 1, Kind, Vis);
}

// --- methods ------------------------------------------------------------------------------------

int TJarnexEditor::DefMethodInsPos(TClassItem* C, TMethodItem* M) {
  return DefMethodInsPosSign(C, M->Visibility(), M->MethodKind(), M->Name());
}

int TJarnexEditor::MethodInsPosInClass(TClassItem* C, TVisibility Vis, TMethodKind Kind, const QString& Name) {
  AssertWriteBatch(*this);
  SortByLine(C);
  const auto isMethod = [Vis](TCodeItem* X) { return X->Kind() == ckMethod && InVis(X, Vis); };
  if (TCodeItem* last = LastIn(C, Vis, isMethod))
    return SortedWalk(
        C, last, isMethod,
        [&](TCodeItem* X) {
          return CompareMethodInsPos(Kind, static_cast<TMethodItem*>(X)->MethodKind(), Name, X->Name());
        },
        [](TCodeItem* X) { return X->HeaderEndLine() + 1; });
  if (TCodeItem* prop = FirstIn(C, Vis, OfKinds({ckProperty, ckEvent}))) return prop->StartLine();
  if (TCodeItem* other = LastIn(C, Vis, OfKinds(AllTypeKinds + TCodeItems{ckField, ckResClause})))
    return other->EndLine() + 1;
  if (TCodeItem* section = LastIn(C, Vis, [](TCodeItem* X) { return IsSectionOf(X, VarSectionKinds); }))
    return section->EndLine() + 1;
  TCodeItem* visibility = FirstIn(C, Vis, OfKinds({ckVisibility}));
  if (!visibility) visibility = InsertVisibility(C, Vis);
  return visibility ? visibility->EndLine() + 1 : C->HeaderEndLine() + 1;
}

// --- properties, events and resolution clauses ---------------------------------------------------

int TJarnexEditor::DefPropertyInsPos(TClassItem* C, TCodeItem* P) {
  return DefPropertyInsPosSign(C, P->Visibility(), P->Kind(), P->Name());
}

int TJarnexEditor::PropertyInsPosInClass(TClassItem* C, TVisibility Vis, TCodeItemKind Kind, const QString& Name) {
  AssertWriteBatch(*this);
  SortByLine(C);
  const TCodeItemKind group = Kind == ckEvent ? ckEvent : ckProperty;
  const auto inGroup = [Vis, group](TCodeItem* X) { return X->Kind() == group && InVis(X, Vis); };
  if (TCodeItem* last = LastIn(C, Vis, inGroup))
    return SortedWalk(
        C, last, inGroup, [&Name](TCodeItem* X) { return CompareText(Name, X->Name()); },
        [](TCodeItem* X) { return X->EndLine() + 1; });
  if (group == ckProperty)
    if (TCodeItem* event = FirstIn(C, Vis, OfKinds({ckEvent}))) return event->StartLine();
  if (TCodeItem* other = LastIn(
          C, Vis, OfKinds(AllTypeKinds + TCodeItems{ckVisibility, ckField, ckMethod, ckProperty, ckResClause})))
    // A method's declaration ends with its heading; its end line may reach into its body.
    return (other->Kind() == ckMethod ? other->HeaderEndLine() : other->EndLine()) + 1;
  if (TCodeItem* section = LastIn(C, Vis, [](TCodeItem* X) { return IsSectionOf(X, VarSectionKinds); }))
    return section->EndLine() + 1;
  TCodeItem* visibility = InsertVisibility(C, Vis);
  return visibility ? visibility->EndLine() + 1 : C->HeaderEndLine() + 1;
}

int TJarnexEditor::DefResClauseInsPos(TClassItem* C, TCodeItem* R) { return DefResClauseInsPosOnVis(C, R->Visibility()); }

int TJarnexEditor::ResClauseInsPosInClass(TClassItem* C, TVisibility Vis) {
  AssertWriteBatch(*this);
  SortByLine(C);
  if (TCodeItem* clause = LastIn(C, Vis, OfKinds({ckResClause}))) return clause->EndLine() + 1;
  if (TCodeItem* field = LastIn(C, Vis, OfKinds({ckField}))) return field->EndLine() + 1;
  if (TCodeItem* member = FirstIn(C, Vis, OfKinds({ckCodeSection, ckMethod, ckProperty, ckEvent})))
    return member->StartLine();
  TCodeItem* visibility = FirstIn(C, Vis, OfKinds({ckVisibility}));
  if (!visibility) visibility = InsertVisibility(C, Vis);
  return visibility ? visibility->EndLine() + 1 : C->HeaderEndLine() + 1;
}

// --- implementations ----------------------------------------------------------------------------

int TJarnexEditor::MethodImplInsPosInModule(TClassItem* C, TMethodItem* M) {
  AssertWriteBatch(*this);
  TModuleItem* module = Module();
  if (!module) return 0;
  auto* info = dynamic_cast<TMethodInfoItem*>(M);
  const TMemberInsertionMode mode = info ? info->InsertionMode() : Options()->MemberInsertionMode();
  SortByLine(module);
  const QString classPath = C ? GetNormalizedFullNamePath(C) : QString();
  bool before = false;
  TCodeItem* target = nullptr;
  if (C && info && (mode == mimAfterCurrent || mode == mimBeforeCurrent) && info->MemberAtCurLine() &&
      IsImplOf(info->MemberAtCurLine(), classPath)) {
    target = info->MemberAtCurLine();
    before = mode == mimBeforeCurrent;
  }
  if (!target && C) {
    int index = module->ChildCount() - 1;
    for (; index >= 0; --index) {
      TCodeItem* child = module->Children(index);
      if (child->LineNr() != -1 && IsImplOf(child, classPath)) {
        target = child;
        break;
      }
    }
    if (target && mode == mimSorted && M) {
      for (; index >= 0; --index) {
        TCodeItem* child = module->Children(index);
        if (child->LineNr() == -1) continue;
        if (!IsImplOf(child, classPath)) {
          before = true;
          break;
        }
        target = child;
        const auto* impl = static_cast<TMethodImplItem*>(child);
        if (CompareMethodInsPos(M->MethodKind(), impl->MethodKind(), M->Name(), impl->Name()) >= 0) break;
        if (index == 0) before = true;
      }
    }
  }
  if (!target) {
    for (int i = module->ChildCount() - 1; i >= 0 && !target; --i) {
      TCodeItem* child = module->Children(i);
      if (child->Kind() != ckModuleSection && !child->BadFormat() && child->LineNr() >= 0) target = child;
    }
  }
  int result;
  if (target)
    result = before ? target->StartLine() : EndLineWithChildren(target) + 1;
  else
    result = module->ImplLineNr() >= 0 ? module->ImplLineNr() + 1 : Code()->Count();
  result = std::max(result, GetDFMLineNr() + 1);
  if (module->ImplLineNr() >= 0) result = std::max(result, module->ImplLineNr() + 1);
  return std::min(result, Code()->Count());
}

// --- conditional blocks -------------------------------------------------------------------------

// A declaration goes into a conditional block of its class only where it was placed there on
// purpose; an implementation stands under the conditions of its declaration.

int TJarnexEditor::OutsideClassBlocks(TClassItem* C, int Pos) {
  if (!C || C->LineNr() < 0 || !Code()) return Pos;
  // A class of an include file has no lines in this buffer.
  CheckNotInIncludeFile(C, false);
  // Nothing goes between a heading and the directive line below it.
  Pos = PastHeadingDirectiveLines(*Code(), Pos);
  // The blocks of the class's own text, from its name on, tell where the declaration goes
  // unless that text closes a block that opened before it (then the whole unit is read).
  std::optional<TConditionalBlocks> blocks;
  if (Pos > C->LineNr()) {
    blocks.emplace(*Code(), C->LineNr(), C->ItemStartPos(), std::max(C->EndLine(), Pos));
    if (blocks->ClosesOuterBlock()) blocks.reset();
  }
  if (!blocks) blocks.emplace(*Code());
  // A heading chosen by a condition ("{$ifdef X} TA = record {$else} TA = object {$endif}"):
  // the members go below the block, where every branch's heading reaches them.
  Pos = blocks->OutsideBefore(C->EndLine(), Pos);
  return std::min(blocks->Outside(C->LineNr(), Pos), std::max(C->EndLine(), Pos));
}

int TJarnexEditor::DefFieldInsPosSign(TClassItem* C, TFieldKind Kind, const QString& Name, TVisibility Vis) {
  CheckDeclarationWhole(C);
  return OutsideClassBlocks(C, FieldInsPosInClass(C, Kind, Name, Vis));
}

int TJarnexEditor::DefMethodInsPosSign(TClassItem* C, TVisibility Vis, TMethodKind Kind, const QString& Name) {
  CheckDeclarationWhole(C);
  CheckRecordTakes(C, ckMethod);
  return OutsideClassBlocks(C, MethodInsPosInClass(C, Vis, Kind, Name));
}

int TJarnexEditor::DefPropertyInsPosSign(TClassItem* C, TVisibility Vis, TCodeItemKind Kind, const QString& Name) {
  CheckDeclarationWhole(C);
  CheckRecordTakes(C, Kind);
  return OutsideClassBlocks(C, PropertyInsPosInClass(C, Vis, Kind, Name));
}

int TJarnexEditor::DefResClauseInsPosOnVis(TClassItem* C, TVisibility Vis) {
  CheckDeclarationWhole(C);
  CheckRecordTakes(C, ckResClause);
  return OutsideClassBlocks(C, ResClauseInsPosInClass(C, Vis));
}

int TJarnexEditor::DefMethodImplInsPos(TClassItem* C, TMethodItem* M) {
  const int pos = MethodImplInsPosInModule(C, M);
  TModuleItem* module = Module();
  if (!C || !module || !Code()) return pos;
  const int declLine = M && M->LineNr() >= 0 ? M->LineNr() : C->LineNr();
  if (declLine < 0) return pos;
  const TConditionalBlocks blocks(*Code());
  const QStringList wanted = blocks.ConditionsAt(declLine);
  if (blocks.ConditionsAt(pos) == wanted) return pos;
  // Behind the last implementation of the class that stands under the same conditions.
  const QString classPath = GetNormalizedFullNamePath(C);
  int best = -1;
  for (int i = 0; i < module->ChildCount(); ++i) {
    const TCodeItem* child = module->Children(i);
    if (child->LineNr() < 0 || !IsImplOf(child, classPath)) continue;
    if (const int after = child->EndLine() + 1; blocks.ConditionsAt(after) == wanted) best = std::max(best, after);
  }
  if (best >= 0) return best;
  // Else below the blocks around the place, and for a declaration under conditions inside
  // directives of its own that repeat them. The implementation stays before the unit's
  // closing "end." (text behind it is not compiled): a block around that end encloses the
  // whole section, and the place stays in it.
  const int unitEnd = UnitEndLine(*Code(), module->ImplLineNr());
  const int outside = std::min(blocks.OutsideBefore(unitEnd, pos), unitEnd);
  if (blocks.ConditionsAt(outside) == wanted) return outside;
  QStringList closers;
  const QStringList openers = blocks.OpeningLinesAt(declLine, closers, outside);
  if (openers.isEmpty()) return outside;
  TStrings* fragment = Fragment();
  fragment->Clear();
  if (outside > 0 && !Code()->Strings(outside - 1).trimmed().isEmpty()) fragment->Add(QString());
  for (const QString& text : openers) fragment->Add(text);
  const int result = outside + fragment->Count();
  for (const QString& text : closers) fragment->Add(text);
  if (outside < Code()->Count() && !Code()->Strings(outside).trimmed().isEmpty()) fragment->Add(QString());
  InsertFragment(nullptr, outside, false);
  return result;
}

// --- classes ------------------------------------------------------------------------------------

TClassItem* TJarnexEditor::FindAncestorInsPos(TClassItem* C) {
  TModuleItem* module = Module();
  if (!module || !C) return nullptr;
  SortByLine(module);
  for (int i = 0; i < module->ChildCount(); ++i) {
    auto* other = dynamic_cast<TClassItem*>(module->Children(i));
    if (other && other != C && other->Kind() == C->Kind() && other->LineNr() >= 0 && other->HasAncestor(C->Name()))
      return other;
  }
  return nullptr;
}

int TJarnexEditor::DefClassInsPos(TClassItem* C) {
  AssertWriteBatch(*this);
  TModuleItem* module = Module();
  if (!module) return 0;
  const int count = Code()->Count();
  int result = -1;
  if (TClassItem* descendant = FindAncestorInsPos(C)) {
    result = descendant->StartLine();
  } else {
    const TVisibility vis = C->Visibility();
    SortByLine(module);
    TCodeItem* found = LastIn(module, vis, [C](TCodeItem* X) { return X != C && X->Kind() == C->Kind(); });
    if (!found) found = LastIn(module, vis, [C](TCodeItem* X) { return X != C && ClassKinds.Contains(X->Kind()); });
    bool isRoutine = false;
    if (!found) {
      found = FirstIn(module, vis, OfKinds({ckProcedure, ckMethodImpl}));
      isRoutine = found != nullptr;
    }
    if (!found) found = FirstIn(module, vis, OfKinds({ckUses, ckDelegate, ckFunctionPointer, ckMethodReference}));
    if (found)
      result = isRoutine ? found->StartLine() : found->EndLine() + 1;
    else if (module->ImplLineNr() < 0)
      result = count;
    else
      result = module->ImplLineNr() + (vis < scPublic ? 1 : 0);
    if (vis < scPublic) result = std::max(result, GetDFMLineNr() + 1);
  }
  return std::clamp(result, 0, count);
}

int TJarnexEditor::DefClassForwardDeclInsPos() {
  AssertWriteBatch(*this);
  TModuleItem* module = Module();
  if (!module) return -1;
  SortByLine(module);
  const auto firstOf = [module](TCodeItems Kinds, TVisibilities Visibilities) -> TCodeItem* {
    for (int i = 0; i < module->ChildCount(); ++i) {
      TCodeItem* child = module->Children(i);
      if (child->LineNr() >= 0 && Kinds.Contains(child->Kind()) && Visibilities.Contains(child->Visibility()))
        return child;
    }
    return nullptr;
  };
  constexpr TCodeItems others{ckUses, ckDelegate, ckFunctionPointer, ckMethodReference, ckUnhandledType, ckProcedure};
  TCodeItem* found = firstOf(ClassKinds, {scPublic});
  if (!found) found = firstOf(ClassKinds, AllVisibilities);
  if (!found) found = firstOf(others, {scPublic});
  if (!found) found = firstOf(others, AllVisibilities);
  if (!found) return -1;
  const int result = found->Kind() == ckUses ? found->EndLine() + 1 : found->StartLine();
  return std::clamp(result, 0, Code()->Count());
}

// --- sections -----------------------------------------------------------------------------------

TCodeItem* TJarnexEditor::FindLastCodeSection(TCodeItem* Parent, TCodeSectionKinds Kinds, TVisibilities Visibilities) {
  SortByLine(Parent);
  for (int i = Parent->ChildCount(); i-- > 0;) {
    TCodeItem* child = Parent->Children(i);
    if (Visibilities.Contains(child->Visibility()) && child->LineNr() >= 0 && IsSectionOf(child, Kinds)) return child;
  }
  return nullptr;
}

void TJarnexEditor::WriteKeywordLine(TCodeItem* Item, int InsPos, int Indention) {
  // The item is the reference item of its own insertion: it is placed at InsPos and must not
  // be shifted by it.
  Item->SetIndention(Indention);
  Item->SetLineNr(InsPos);
  Item->SetHeaderEndLine(InsPos);
  Item->SetEndLine(InsPos);
  Fragment()->Clear();
  Fragment()->Add(QString(Indention, u' ') + Item->GetDeclaration());
  InsertFragment(Item, InsPos, true);
}

TCodeItem* TJarnexEditor::InsertSection(TClassItem* C, int InsPos, TVisibility Vis, TCodeSectionKind SectionKind) {
  AssertWriteBatch(*this);
  auto* section = C->InsertChild(std::make_unique<TCodeSectionItem>());
  section->SetVisibility(Vis);
  section->SetSectionKind(SectionKind);
  WriteKeywordLine(section, InsPos, GetLeadWhiteSpaceCnt(C));
  return section;
}

TCodeItem* TJarnexEditor::InsertVisibility(TClassItem* C, TVisibility Vis) {
  AssertWriteBatch(*this);
  if (Vis == scDefault || !C->ClassifierKind()->SupportedVisibilities().Contains(Vis) || C->Stub() ||
      C->LineNr() < 0)
    return nullptr;
  SortByLine(C);
  int insPos = C->EndLine();
  int indention = GetLeadWhiteSpaceCnt(C);
  for (int i = 0; i < C->ChildCount(); ++i) {
    TCodeItem* child = C->Children(i);
    if (child->LineNr() < 0) continue;
    // A record's variant part ends its field list: nothing may follow it. The new section goes
    // before it, and the variant part's own visibility (public, unless a keyword said otherwise)
    // is written again after the new section, so that its fields keep it.
    if (child->Kind() == ckVariantSection) {
      insPos = child->StartLine();
      const TVisibility variantVis = child->Visibility() == scDefault ? scPublic : child->Visibility();
      if (variantVis != Vis) {
        auto* restated = C->InsertChild(std::make_unique<TVisibilityItem>());
        restated->SetVisibility(variantVis);
        WriteKeywordLine(restated, insPos, indention);
      }
      break;
    }
    if (child->Visibility() > Vis) {
      insPos = child->StartLine();
      indention = GetLeadWhiteSpaceCnt(child);
      break;
    }
  }
  auto* item = C->InsertChild(std::make_unique<TVisibilityItem>());
  item->SetVisibility(Vis);
  WriteKeywordLine(item, insPos, indention);
  return item;
}

int TJarnexEditor::GetMemberIndention(TClassItem* C) {
  SortByLine(C);
  for (int i = 0; i < C->ChildCount(); ++i) {
    TCodeItem* child = C->Children(i);
    // What the parser made of a heading it could not read is no member to align with.
    if (TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause}.Contains(child->Kind()) && child->LineNr() > 0 &&
        !child->BadFormat())
      return GetLeadWhiteSpaceCnt(child);
  }
  return GetLeadWhiteSpaceCnt(C) + Options()->BlockIndention();
}

void TJarnexEditor::EndLastDeclaration(TClassItem* C) {
  // (A class the parser did not read whole has no last declaration known for sure.)
  if (C->LineNr() < 0 || C->Stub() || C->BadFormat() || C->EndLine() <= C->HeaderEndLine()) return;
  // The member that ends the field list: the last in line order (keyword lines and a variant
  // part, before which new members go, left out).
  TCodeItem* last = nullptr;
  for (int i = 0; i < C->ChildCount(); ++i) {
    TCodeItem* child = C->Children(i);
    if (child->LineNr() < 0 || IncludeFileOf(child)) continue;
    if (!last || child->EndLine() > last->EndLine()) last = child;
  }
  if (!last || TCodeItems{ckVisibility, ckCodeSection, ckVariantSection}.Contains(last->Kind())) return;
  const int line = last->EndLine();
  if (line <= C->HeaderEndLine() || line > C->EndLine()) return;
  const QString text = GetCodeLine(line);
  const QString comment = CommentBehindCode(text);
  QString code = comment.isEmpty() ? text : text.left(text.lastIndexOf(comment));
  // On the class's last line, what stands before its "end".
  const bool sharesEnd = line == C->EndLine();
  if (sharesEnd) {
    static const QRegularExpression endWord(QStringLiteral(R"(\bend\b[^']*$)"), QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = endWord.match(code); m.hasMatch()) code.truncate(m.capturedStart());
  }
  while (!code.isEmpty() && code.back().isSpace()) code.chop(1);
  if (code.trimmed().isEmpty() || code.endsWith(u';')) return;
  // A declaration that ends in directives holding its ";" ("procedure Lock;" and below it
  // "{$ifdef HASINLINE}inline;{$endif}") ends with ";" whether their condition holds or not.
  if (!sharesEnd) {
    QString declaration;
    for (int i = std::max(last->LineNr(), C->HeaderEndLine() + 1); i <= line; ++i) declaration += GetCodeLine(i) + u'\n';
    if (EndsWithSemicolonEitherWay(declaration)) return;
  }
  if (sharesEnd)
    throw EKvToolsException(Format(u"The last declaration of %s has no \";\" and shares its line with the end of %s: "
                                   u"put it on a line of its own first",
                                   {last->Name(), C->Name()}));
  // The lines up to the class's "end": a directive there (or behind the declaration) may
  // choose another last declaration, which a ";" here would not end.
  bool directive = code.contains(QStringLiteral("{$")) || code.contains(QStringLiteral("(*$"));
  for (int i = line + 1; !directive && i < C->EndLine(); ++i) {
    const QString between = GetCodeLine(i);
    directive = between.contains(QStringLiteral("{$")) || between.contains(QStringLiteral("(*$"));
  }
  if (directive)
    throw EKvToolsException(Format(u"The last declaration of %s has no \";\" and stands among compiler directives: "
                                   u"add the \";\" first",
                                   {last->Name()}));
  ReplaceLine(line, code + u';' + text.mid(code.size()), false);
}

bool TJarnexEditor::IsPlainRecord(TClassItem* C) {
  if (!C || C->ClassKind() != clRecord || !Code()) return false;
  // The directives in the order the text has them: the last mode counts, and a mode switch
  // after it.
  static const QRegularExpression directive(
      QStringLiteral(R"(\{\$(mode|modeswitch)\s+(\w+)\s*([+-]?)\s*\})"), QRegularExpression::CaseInsensitiveOption);
  bool plain = false;
  for (int i = 0; i < Code()->Count(); ++i) {
    const QString& line = Code()->Strings(i);
    if (!line.contains(u'{')) continue;
    for (auto it = directive.globalMatch(line); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      const QString word = m.captured(2).toLower();
      if (m.captured(1).compare(QStringLiteral("mode"), Qt::CaseInsensitive) == 0)
        plain = word != QStringLiteral("delphi") && word != QStringLiteral("delphiunicode");
      else if (word == QStringLiteral("advancedrecords"))
        plain = m.captured(3) == QStringLiteral("-");
    }
  }
  return plain;
}

void TJarnexEditor::CheckRecordTakes(TClassItem* C, TCodeItemKind Kind) {
  if (!IsPlainRecord(C)) return;
  throw EKvToolsException(Format(u"Cannot add %s to %s: in the unit's mode records take fields only (no "
                                 u"{$modeswitch advancedrecords})",
                                 {CodeItemDisplayName(Kind, lanPascal), C->Name()}));
}

void TJarnexEditor::NormalizeClass(TClassItem* C) {
  AssertWriteBatch(*this);
  // A class the parser could not read whole may have run on into what follows it (a short
  // class whose heritage the grammar does not know reads the next type as its member): when
  // its last line holds no "end", where it ends is not known and nothing is written into it.
  if (C->BadFormat() && C->LineNr() >= 0 && C->EndLine() > C->HeaderEndLine() && !HoldsEndWord(GetCodeLine(C->EndLine())))
    CheckBadFmt(C);
  // A class whose text stops before its "end" has no known end to write before.
  CheckDeclarationWhole(C);
  // Whatever is added follows a declaration that ends with ";" ("scaley: ArbFloat" before
  // "end" may do without one while it is the last).
  EndLastDeclaration(C);
  // A body whose "end" stands on the heading's line ("EFoo = class(Exception) end;") has no
  // line a member could go to, and rewriting the heading would drop the "end": it gets a line
  // of its own, as the short form does.
  const bool endOnHeading = C->Normalized() && C->LineNr() >= 0 && !C->Stub() && C->EndLine() == C->HeaderEndLine();
  if (C->Normalized() && !endOnHeading) return;
  if (C->Stub() || C->LineNr() < 0) CannotEditItem(C);
  if (endOnHeading)
    for (int i = 0; i < C->ChildCount(); ++i)
      if (C->Children(i)->LineNr() == C->EndLine())
        throw EKvToolsException(
            Format(u"The members of %s stand on its heading's line: put them on lines of their own first", {C->Name()}));
  const QString closing = ClassClosingLine(C, GetLeadWhiteSpaceCnt(C), C->DeprecatedInfo());
  const int insPos = C->EndLine() + 1;
  Fragment()->Clear();
  Fragment()->Add(closing);
  if (!IsEmptyCodeLine(insPos)) Fragment()->Add(QString());
  InsertFragment(C, insPos, true);
  C->SetEndLine(C->EndLine() + 1);
  ReplaceHeader(C);
  C->SetNormalized(true);
}

}  // namespace kyx
