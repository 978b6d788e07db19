// The class member editor: renaming classes, members and types, and the ripple that carries a
// rename into method implementations, descendants, access members, the code that uses the old
// name and the form designer.
#include "Editing/JarnexEditors.h"

#include "Editing/EditResults.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/IdentValidators.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Engine/SourceLanguages.h"
#include "Engine/CodePreferences.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kyx {

namespace {

std::shared_ptr<TIdentifierValidator> PascalValidator() {
  return TSourceLanguage::Instance(lanPascal)->IdentValidator();
}

// A name that ends in decimal digits reading as an Integer, as the designer and the wizards
// number new members (Button1, Method12); Button and Button1Click are none.
bool IsDefaultMemberName(const QString& Name) {
  qsizetype start = Name.size();
  while (start > 0 && Name[start - 1] >= u'0' && Name[start - 1] <= u'9') --start;
  if (start == Name.size()) return false;
  bool ok = false;
  Name.mid(start).toInt(&ok);
  return ok;
}

// The items of a list ordered by line, each once.
std::vector<TCodeItem*> ByLine(std::vector<TCodeItem*> Items) {
  std::stable_sort(Items.begin(), Items.end(), [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  Items.erase(std::unique(Items.begin(), Items.end()), Items.end());
  return Items;
}

// Appends the class-like types below Parent, nested ones included.
void CollectClasses(TCodeItem* Parent, std::vector<TClassItem*>& Classes) {
  for (int i = 0; i < Parent->ChildCount(); ++i) {
    TCodeItem* child = Parent->Children(i);
    if (auto* c = dynamic_cast<TClassItem*>(child)) Classes.push_back(c);
    if (child->ChildCount() > 0) CollectClasses(child, Classes);
  }
}

// Reads the lines From to To of Code (From starting outside comments) and sets Starts[L] for
// each of them: whether it starts outside a comment (a tokenizer may start there); strings end
// with their line.
void ReadCodeStarts(TStrings* Code, int From, int To, std::vector<bool>& Starts) {
  enum { code, brace, paren } state = code;
  for (int line = From; line <= To; ++line) {
    Starts[line] = state == code;
    if (line == To) break;
    const QString text = Code->Get(line);
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = p + text.size();
    for (; p < end; ++p) {
      const char16_t ch = *p;
      if (state == brace) {
        if (ch == u'}') state = code;
      } else if (state == paren) {
        if (ch == u'*' && p + 1 < end && p[1] == u')') {
          state = code;
          ++p;
        }
      } else if (ch == u'\'') {
        while (++p < end && *p != u'\'') {
        }
      } else if (ch == u'/' && p + 1 < end && p[1] == u'/') {
        break;
      } else if (ch == u'{') {
        state = brace;
      } else if (ch == u'(' && p + 1 < end && p[1] == u'*') {
        state = paren;
        ++p;
      }
    }
  }
}

// The stretches of lines in which Name may occur, in order and apart: each line that holds it
// as a word, from a line a little above it that starts outside comments (so that a qualifier
// begun on the lines before is read), within the routine or type of the model around it. The
// lines in none of them do not hold the name.
std::vector<std::pair<int, int>> NameSegments(TModuleItem* Module, TStrings* Code, const QString& Name,
                                              std::vector<int>* Hits = nullptr) {
  std::vector<int> hits;
  const int count = Code->Count();
  for (int line = 0; line < count; ++line)
    if (HoldsIdentifierWord(Code->Get(line), Name)) hits.push_back(line);
  if (Hits) *Hits = hits;
  if (hits.empty()) return {};
  // The starts of the routines and types: a stretch never reaches above the one it is in.
  std::vector<int> itemStarts;
  if (Module) {
    for (int i = 0; i < Module->ChildCount(); ++i)
      if (auto* proc = dynamic_cast<TProcItem*>(Module->Children(i)); proc && proc->LineNr() >= 0 && !IncludeFileOf(proc))
        itemStarts.push_back(std::max(0, std::min(proc->StartLine() >= 0 ? proc->StartLine() : proc->LineNr(), proc->LineNr())));
    std::vector<TClassItem*> classes;
    CollectClasses(Module, classes);
    for (TClassItem* c : classes)
      if (c->LineNr() >= 0 && !c->Stub() && !IncludeFileOf(c))
        itemStarts.push_back(std::max(0, std::min(c->StartLine() >= 0 ? c->StartLine() : c->LineNr(), c->LineNr())));
  }
  std::sort(itemStarts.begin(), itemStarts.end());
  // Where lines start outside comments: read from the start of the routine or type around each
  // hit (which starts outside them), each stretch once.
  std::vector<bool> starts(static_cast<size_t>(count), false);
  int readFloor = -1;
  int readTo = -1;
  constexpr int Context = 3;
  std::vector<std::pair<int, int>> segments;
  for (const int hit : hits) {
    const auto above = std::upper_bound(itemStarts.begin(), itemStarts.end(), hit);
    const int floor = above == itemStarts.begin() ? 0 : *std::prev(above);
    if (floor != readFloor || hit > readTo) {
      ReadCodeStarts(Code, floor, hit, starts);
      readFloor = floor;
      readTo = hit;
    }
    int first = std::max(floor, hit - Context);
    while (first > floor && !starts[first]) --first;
    // Stretches a few lines apart are read as one: one tokenizer start less.
    if (!segments.empty() && segments.back().first >= floor && first <= segments.back().second + Context + 1)
      segments.back().second = hit;
    else
      segments.emplace_back(first, hit);
  }
  return segments;
}

// Replaces every entry of a comma-separated name list equal to OldName (without case) by
// NewName; True when one was replaced.
bool ReplaceListedName(QString& List, const QString& OldName, const QString& NewName) {
  if (List.isEmpty()) return false;
  QStringList names = List.split(u',');
  bool changed = false;
  for (QString& name : names)
    if (SameText(name.trimmed(), OldName)) {
      name = (name.startsWith(u' ') ? QStringLiteral(" ") : QString()) + NewName;
      changed = true;
    }
  if (changed) List = names.join(u',');
  return changed;
}

// The name after the last dot of a type reference, without generic parameters ("TStream" of
// "Classes.TStream", "TList" of "TList<Integer>").
QString BareTypeName(const QString& TypeName) {
  QString name = TypeName.trimmed();
  if (const qsizetype open = name.indexOf(u'<'); open >= 0) name.truncate(open);
  if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) name = name.mid(dot + 1);
  return name.trimmed().toLower();
}

// The type names of a comma-separated list, split only at the commas outside generic arguments
// ("IMap<Integer, string>, IFoo" holds two), trimmed, empty ones left out.
QStringList SplitTypeList(const QString& List) {
  QStringList names;
  int depth = 0;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= List.size(); ++i) {
    const QChar c = i < List.size() ? List[i] : QChar(u',');
    if (c == u'<') ++depth;
    else if (c == u'>' && depth > 0) --depth;
    if (c != u',' || (depth > 0 && i < List.size())) continue;
    const QString name = List.mid(start, i - start).trimmed();
    if (!name.isEmpty()) names << name;
    start = i + 1;
  }
  return names;
}

// The names of a declaration that holds several ("FX, FY"), trimmed.
QStringList DeclaredNames(const QString& Name) {
  QStringList names = Name.split(u',');
  for (QString& name : names) name = name.trimmed();
  return names;
}

// Decides for an occurrence of a member's name whether it means the member of class C: a name
// standing alone, or after "Self", after C's name or a descendant's, or after a field,
// parameter or local variable whose declared type is one of these. After anything else (a
// unit's name, an object of another type, an expression the model cannot type) it means
// something else and stays.
class TMemberQualifierResolver {
public:
  // With StrictAlone a name standing alone means the member only inside the declarations and
  // methods of C and its descendants (the class scope of a rename); otherwise everywhere but
  // in other classes that have a member of that name (the unit scope).
  TMemberQualifierResolver(TModuleItem* Module, TStrings* Code, TClassItem* C, const QString& OldName, bool StrictAlone)
      : FCode(Code), FClass(C), FOldName(OldName.toLower()), FStrictAlone(StrictAlone) {
    std::vector<TClassItem*> classes;
    if (Module) CollectClasses(Module, classes);
    // Line numbers of items read from an include file count in that file: they say nothing
    // about the unit's lines.
    for (TClassItem* c : classes)
      if (c->LineNr() >= 0 && !c->Stub() && !IncludeFileOf(c)) FClasses.push_back(c);
    FClassNames.insert(BareTypeName(C->Name()));
    // Descendants declared in the unit, however deep.
    for (bool grown = true; grown;) {
      grown = false;
      for (TClassItem* c : classes)
        if (!c->Ancestor().isEmpty() && FClassNames.count(BareTypeName(c->Ancestor())) &&
            FClassNames.insert(BareTypeName(c->Name())).second)
          grown = true;
    }
    for (TClassItem* c : classes) FClassesByName.emplace(BareTypeName(c->Name()), c);
    if (Module)
      for (int i = 0; i < Module->ChildCount(); ++i)
        if (auto* proc = dynamic_cast<TProcItem*>(Module->Children(i)); proc && proc->LineNr() >= 0 && !IncludeFileOf(proc))
          FRoutines.push_back(proc);
  }

  bool Accept(int Line, QStringView Qualifier) { return Classify(Line, Qualifier, -1) == useFamily; }

  // useWith: inside a with statement whose object the model cannot type, or that may have a
  // member of the name.
  enum TUse { useFamily, useOther, useUnknown, useWith };
  // Whether the occurrence means the member (useFamily), something else (useOther), or
  // stands after a name the model cannot type at all (useUnknown: a variable or function the
  // unit does not declare). Column, when known, is where the occurrence starts in the line:
  // "(X as TNode).Name" is typed by its cast.
  TUse Classify(int Line, QStringView Qualifier, int Column) {
    TProcItem* routine = RoutineAt(Line);
    if (Qualifier.isEmpty() && Column >= 0 && !routine && InTypeOrParameterOfDeclaration(Line, Column)) return useOther;
    // Inside "with X do": a name standing alone (or the head of a qualified one) may be a member
    // of X, which comes before every other meaning.
    if (routine && !Qualifier.startsWith(u'.') && Qualifier != u"inherited") {
      const QString head = Qualifier.isEmpty() ? FOldName : HeadOf(Qualifier);
      for (const TWith* with : WithsAt(routine, Line, Column)) {
        if (Qualifier.isEmpty() && IsFamilyOrPointerToIt(with->Type)) return useFamily;
        const TClassItem* c = UnitClassOf(with->Type);
        if (!c) return useWith;
        if (FindMember(c, head)) return Qualifier.isEmpty() ? useOther : useWith;
      }
    }
    if (Qualifier == u"." && Column >= 0) {
      const QString cast = AsCastType(Line, Column);
      return cast.isEmpty() ? useOther : IsFamilyType(cast) ? useFamily : useOther;
    }
    if (Qualifier.isEmpty() || Qualifier == u"inherited" || Qualifier == u".")
      return Accepts(Line, Qualifier, routine) ? useFamily : useOther;
    if (Accepts(Line, Qualifier, routine)) return useFamily;
    return UnknownHead(routine, Qualifier) ? useUnknown : useOther;
  }

  // Whether the name at Column of Line stands in a class-like type's declaration where no member
  // is named: after ":" (a type: "GUID: GUID;") or in a parameter list ("Compress: function(
  // Context: Pointer)", a method's parameters, an array property's). The parentheses of a
  // variant part ("0: (X: Integer)") hold fields.
  bool InTypeOrParameterOfDeclaration(int Line, int Column) const {
    const TClassItem* declaring = nullptr;
    for (const TClassItem* c : FClasses)
      if (Line >= c->LineNr() && Line <= c->EndLine() && (!declaring || c->LineNr() >= declaring->LineNr())) declaring = c;
    if (!declaring) return false;
    QString text;
    for (int line = declaring->LineNr(); line < Line; ++line) text += FCode->Get(line) + u'\n';
    text += FCode->Get(Line).left(Column);
    const std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(text);
    tokenizer->SetUseErrorToken(true);
    // Whether each open bracket opens a parameter list (not a variant part).
    std::vector<bool> opened;
    int parameterLists = 0;
    QString last;
    for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
      if (kind == tkComment || kind == tkDirective) continue;
      const QString token = kind == tkString ? QStringLiteral("'") : tokenizer->Token().toLower();
      if (token == u"(" || token == u"[") {
        const bool parameters = !(token == u"(" && last == u":");
        opened.push_back(parameters);
        if (parameters) ++parameterLists;
      } else if ((token == u")" || token == u"]") && !opened.empty()) {
        if (opened.back()) --parameterLists;
        opened.pop_back();
      }
      last = token;
    }
    return parameterLists > 0 || last == u":";
  }

  // The routine whose code holds Line; nullptr outside routines.
  TProcItem* RoutineOf(int Line) const { return RoutineAt(Line); }

private:
  // A with statement's object and the text it reaches: from its "do" to the end of its
  // statement (lines 0-based, columns 0-based in the line).
  struct TWith {
    int FromLine, FromColumn, ToLine, ToColumn;
    QString Type;  // lower case; empty when the model cannot type the object
  };

  static QString HeadOf(QStringView Qualifier) {
    qsizetype end = 0;
    while (end < Qualifier.size() && (Qualifier[end].isLetterOrNumber() || Qualifier[end] == u'_')) ++end;
    return Qualifier.left(end).toString().toLower();
  }

  // The unit's class-like type Type names, or points to; nullptr for another.
  const TClassItem* UnitClassOf(const QString& Type) {
    if (Type.isEmpty()) return nullptr;
    auto it = FClassesByName.find(BareTypeName(Type));
    if (it == FClassesByName.end())
      if (const QString pointed = PointedType(Type); !pointed.isEmpty()) it = FClassesByName.find(BareTypeName(pointed));
    return it == FClassesByName.end() ? nullptr : it->second;
  }

  // The with statements of Routine around the position, innermost first.
  std::vector<const TWith*> WithsAt(TProcItem* Routine, int Line, int Column) {
    std::vector<const TWith*> around;
    // No with statement starts above the line: nothing to read.
    auto first = FFirstWithLine.find(Routine);
    if (first == FFirstWithLine.end()) {
      int line = Routine->HeaderEndLine() + 1;
      const int last = std::min(Routine->BodyEndLine(), FCode->Count() - 1);
      while (line <= last && !HoldsIdentifierWord(FCode->Get(line), u"with")) ++line;
      first = FFirstWithLine.emplace(Routine, line <= last ? line : INT_MAX).first;
    }
    if (first->second > Line) return around;
    const std::vector<TWith>& withs = WithsOf(Routine);
    const auto before = [](int L1, int C1, int L2, int C2) { return L1 < L2 || (L1 == L2 && C1 <= C2); };
    for (const TWith& with : withs) {
      const int column = Column < 0 ? INT_MAX / 2 : Column;
      if (before(with.FromLine, with.FromColumn, Line, column) && before(Line, Column < 0 ? 0 : Column, with.ToLine, with.ToColumn))
        around.push_back(&with);
    }
    // Later ones are inner ones ("with A, B do": B's members first).
    std::reverse(around.begin(), around.end());
    return around;
  }

  const std::vector<TWith>& WithsOf(TProcItem* Routine) {
    auto found = FWiths.find(Routine);
    if (found != FWiths.end()) return found->second;
    std::vector<TWith>& withs = FWiths[Routine];
    const int first = Routine->HeaderEndLine() + 1;
    const int last = std::min(Routine->BodyEndLine(), FCode->Count() - 1);
    bool any = false;
    for (int line = first; line <= last && !any; ++line) any = HoldsIdentifierWord(FCode->Get(line), u"with");
    if (!any) return withs;
    struct TToken {
      QString Text;  // lower case
      int Line, Column, End;
    };
    std::vector<TToken> tokens;
    {
      QString text;
      for (int line = first; line <= last; ++line) text += FCode->Get(line) + u'\n';
      const std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(text);
      tokenizer->SetUseErrorToken(true);
      for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
        if (kind == tkComment || kind == tkDirective) continue;
        const int column = tokenizer->TokenStartPos() - 1;
        tokens.push_back({kind == tkString ? QStringLiteral("'") : tokenizer->Token().toLower(), first + tokenizer->TokenStartLine() - 1,
                          column, column + static_cast<int>(tokenizer->TokenView().size())});
      }
    }
    const auto opens = [](const QString& T) { return T == u"begin" || T == u"case" || T == u"try" || T == u"asm"; };
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].Text != u"with" || (i > 0 && tokens[i - 1].Text == u".")) continue;
      // The objects up to "do", each as a qualifier chain ("fitems^[]", "self.fnode").
      QStringList chains{QString()};
      bool typed = true;
      size_t j = i + 1;
      int depth = 0;
      for (; j < tokens.size(); ++j) {
        const QString& t = tokens[j].Text;
        if (depth == 0 && t == u"do") break;
        if (t == u"(" || t == u"[") {
          if (depth == 0) chains.back() += t == u"(" ? QStringLiteral("()") : QStringLiteral("[]");
          ++depth;
        } else if (t == u")" || t == u"]") {
          --depth;
        } else if (depth > 0) {
          continue;
        } else if (t == u",") {
          chains << QString();
        } else if (t == u"." || t == u"^" || IsNameToken({t}, 0)) {
          if (t == u"as" || t == u"is") typed = false;
          chains.back() += t;
        } else {
          typed = false;
        }
      }
      if (j >= tokens.size()) break;
      // The statement after "do": a compound one to its "end", or one up to its ";".
      size_t k = j + 1;
      int nesting = 0;
      int parens = 0;
      for (; k < tokens.size(); ++k) {
        const QString& t = tokens[k].Text;
        if (t == u"(" || t == u"[") ++parens;
        if (t == u")" || t == u"]") --parens;
        if (opens(t)) ++nesting;
        if (t == u"end") {
          if (nesting == 0) break;
          if (--nesting == 0 && k > j + 1 && opens(tokens[j + 1].Text)) break;
        }
        if (nesting == 0 && parens == 0 && (t == u";" || t == u"else" || t == u"until" || t == u"except" || t == u"finally")) break;
      }
      const TToken& end = k < tokens.size() ? tokens[k] : tokens.back();
      for (const QString& chain : chains)
        withs.push_back({tokens[j].Line, tokens[j].End, end.Line, end.End,
                         typed && !chain.isEmpty() ? ChainType(Routine, chain) : QString()});
    }
    return withs;
  }

  bool Accepts(int Line, QStringView Qualifier, TProcItem* routine) {
    if (Qualifier.isEmpty()) return FStrictAlone ? InFamilyCode(Line, routine) : !MeansAnotherClassMember(Line, routine);
    // "inherited Name" calls the ancestor's member: the member's when the ancestor is one of
    // the family, that is in a method of a descendant of C.
    if (Qualifier == u"inherited") {
      TClassItem* owner = OwnerOf(routine);
      return owner && owner != FClass && FClassNames.count(BareTypeName(owner->Name())) > 0;
    }
    // "X^.Data.Name": each name after the first is a field, property or function of the type
    // before it.
    if (Qualifier.contains(u'.')) return IsFamilyOrPointerToIt(ChainType(routine, Qualifier.toString().toLower()));
    QString name = Qualifier.toString().toLower();
    // "Items[I].Name": an element of Items; "Chain(I).Name": the result of Chain, or a cast.
    const bool indexed = name.endsWith(u"[]");
    const bool called = name.endsWith(u"()");
    // "P^.Name": what the pointer P points to.
    const bool dereferenced = name.endsWith(u'^');
    if (indexed || called) name.chop(2);
    if (dereferenced) name.chop(1);
    // "P^[I].Name": an element of the array P points to.
    const bool dereferencedFirst = indexed && name.endsWith(u'^');
    if (dereferencedFirst) name.chop(1);
    // "Self.Name" in a method of the family; a class of the family or a cast to it.
    if (!indexed && !dereferenced && name == u"self") {
      const TClassItem* owner = OwnerOf(routine);
      return owner && FClassNames.count(BareTypeName(owner->Name())) > 0;
    }
    if (!indexed && !dereferenced && FClassNames.count(name)) return true;
    if (called) return IsFamilyType(CallResultType(routine, name));
    QString type = DeclaredType(routine, name);
    if (type.isEmpty()) return false;
    if (dereferenced) return IsFamilyType(PointedType(type));
    if (dereferencedFirst) type = PointedType(type);
    return IsFamilyOrPointerToIt(indexed ? ElementType(type) : type);
  }

  // The type of "(X as T)" when the occurrence at Column of Line follows it ("(X as T).Name");
  // empty otherwise.
  QString AsCastType(int Line, int Column) const {
    const QString text = FCode->Get(Line);
    qsizetype i = std::min<qsizetype>(Column, text.size()) - 1;
    while (i >= 0 && text[i].isSpace()) --i;
    if (i < 0 || text[i] != u'.') return QString();
    --i;
    while (i >= 0 && text[i].isSpace()) --i;
    if (i < 0 || text[i] != u')') return QString();
    const qsizetype close = i;
    int depth = 0;
    for (; i >= 0; --i) {
      if (text[i] == u')') ++depth;
      if (text[i] == u'(' && --depth == 0) break;
    }
    if (i < 0) return QString();
    static const QRegularExpression as(QStringLiteral(R"(\bas\s+([\w.]+)\s*$)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = as.match(text.mid(i + 1, close - i - 1));
    return m.hasMatch() ? m.captured(1).toLower() : QString();
  }

  // Whether the first name of Qualifier is a variable the model does not know: no local,
  // parameter, member, global variable, routine or class of the unit, no unit of its uses
  // clauses, no function called, no
  // type of another unit (named T..., I..., E..., P... as Pascal code names them), in a routine
  // of no class whose ancestors leave the unit (their members are not known).
  bool UnknownHead(TProcItem* Routine, QStringView Qualifier) {
    qsizetype end = 0;
    while (end < Qualifier.size() && (Qualifier[end].isLetterOrNumber() || Qualifier[end] == u'_' || Qualifier[end] == u'&')) ++end;
    // A call of a function of another unit gives a type of that unit.
    if (end == 0 || Qualifier.mid(end).startsWith(u"()")) return false;
    const QStringView head = Qualifier.left(end);
    // A type of another unit: a cast or a class reference.
    if (head.size() >= 2 && (head[0] == u'T' || head[0] == u'I' || head[0] == u'E' || head[0] == u'P') &&
        head[1].isUpper())
      return false;
    const QString name = head.toString().toLower();
    if (name == u"self" || name == u"result" || FClassNames.count(name) || FClassesByName.count(name)) return false;
    if (Routine && LocalsOf(Routine).count(name)) return false;
    if (Routine && LocalRoutinesOf(Routine).count(name)) return false;
    TClassItem* owner = FClass;
    if (TClassItem* c = OwnerOf(Routine)) owner = c;
    if (owner && FindMember(owner, name)) return false;
    // A method of a class with ancestors elsewhere may use their members.
    if (TClassItem* c = OwnerOf(Routine); c && LeavesUnit(c)) return false;
    if (GlobalsOf().count(name) || UnitNames().count(name)) return false;
    for (TProcItem* proc : FRoutines)
      if (proc->Kind() == ckProcedure && proc->Name().toLower() == name) return false;
    static const std::set<QString> builtIns{QStringLiteral("default"), QStringLiteral("copy"), QStringLiteral("pointer"),
                                            QStringLiteral("ptr"), QStringLiteral("system")};
    return builtIns.count(name) == 0;
  }

  // Whether C or one of its ancestors descends from a class the unit does not declare.
  bool LeavesUnit(const TClassItem* C) const {
    for (int depth = 0; C && depth < 64; ++depth) {
      if (C->Ancestor().trimmed().isEmpty()) return false;
      const auto it = FClassesByName.find(BareTypeName(C->Ancestor()));
      if (it == FClassesByName.end()) return true;
      C = it->second;
    }
    return false;
  }

  // The names of the units the uses clauses name, the unit's own too, lower case.
  const std::set<QString>& UnitNames() {
    if (FUnitNamesRead) return FUnitNames;
    FUnitNamesRead = true;
    // The lines of the heading and of each uses clause, up to its ";".
    static const QRegularExpression opening(QStringLiteral(R"(\b(?:uses|unit|program|library)\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString text;
    bool open = false;
    for (int line = 0; line < FCode->Count(); ++line) {
      const QString code = FCode->Get(line);
      if (!open && !opening.match(code).hasMatch()) continue;
      text += code + u'\n';
      open = !code.contains(u';');
    }
    const std::vector<QString> tokens = NameTokens(text);
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i] == u"unit" || tokens[i] == u"program" || tokens[i] == u"library") {
        if (i + 1 < tokens.size()) FUnitNames.insert(tokens[i + 1]);
        continue;
      }
      if (tokens[i] != u"uses") continue;
      for (size_t j = i + 1; j < tokens.size() && tokens[j] != u";"; ++j)
        if (IsNameToken(tokens, j) && tokens[j] != u"in") {
          // "System.SysUtils": the first name and the whole one.
          QString dotted = tokens[j];
          FUnitNames.insert(tokens[j]);
          while (j + 2 < tokens.size() && tokens[j + 1] == u".") {
            dotted += u'.' + tokens[j + 2];
            j += 2;
          }
          FUnitNames.insert(dotted);
        }
    }
    return FUnitNames;
  }

  // The names of the routines declared inside Routine, lower case.
  const std::set<QString>& LocalRoutinesOf(TProcItem* Routine) {
    auto found = FLocalRoutines.find(Routine);
    if (found != FLocalRoutines.end()) return found->second;
    std::set<QString>& names = FLocalRoutines[Routine];
    const std::vector<QString> tokens = NameTokens(DeclarationText(Routine));
    for (size_t i = 0; i + 1 < tokens.size(); ++i)
      if (tokens[i] == u"procedure" || tokens[i] == u"function") names.insert(tokens[i + 1]);
    return names;
  }

  // The type (lower case) of a qualifier chain ("x^.left^.data", "fitems[].next"); empty when
  // a link of it is not known.
  QString ChainType(TProcItem* Routine, const QString& Chain) {
    const QStringList parts = Chain.split(u'.');
    QString type;
    for (qsizetype i = 0; i < parts.size(); ++i) {
      QString name = parts[i];
      const bool dereferenced = name.endsWith(u'^');
      if (dereferenced) name.chop(1);
      const bool indexed = name.endsWith(u"[]");
      const bool called = name.endsWith(u"()");
      if (indexed || called) name.chop(2);
      // "P^[I]": an element of the array P points to.
      const bool dereferencedFirst = indexed && name.endsWith(u'^');
      if (dereferencedFirst) name.chop(1);
      if (name.isEmpty()) return QString();
      bool indexedProperty = false;
      if (i == 0) {
        if (name == u"self") {
          const TClassItem* owner = OwnerOf(Routine);
          type = owner ? owner->Name().toLower() : QString();
        } else if (FClassesByName.count(name) && !indexed) {
          // The class itself, or a cast to it.
          type = name;
        } else {
          type = called ? CallResultType(Routine, name) : DeclaredType(Routine, name);
        }
      } else {
        auto it = FClassesByName.find(BareTypeName(type));
        // "P.Name" through a pointer to a record or object reads what it points to.
        if (it == FClassesByName.end())
          if (const QString pointed = PointedType(type); !pointed.isEmpty()) it = FClassesByName.find(BareTypeName(pointed));
        if (it == FClassesByName.end()) {
          // A generic container of another unit: its items, first and last are elements.
          const QString element = GenericElement(type);
          if (element.isEmpty() || !((name == u"items" && indexed) || ((name == u"first" || name == u"last") && !indexed)))
            return QString();
          type = element;
          if (dereferenced) type = PointedType(type);
          continue;
        }
        const TMemberItem* member = FindMember(it->second, name);
        type.clear();
        if (member && (member->Kind() == ckField || member->Kind() == ckProperty)) {
          type = member->DataName().trimmed().toLower();
          indexedProperty = member->Kind() == ckProperty;
        } else if (const auto* method = dynamic_cast<const TProcItem*>(member); method && called && method->HasReturnType()) {
          type = method->DataName().trimmed().toLower();
        }
      }
      if (type.isEmpty()) return QString();
      if (dereferencedFirst) type = PointedType(type);
      if (indexed && !indexedProperty) type = ElementType(type);
      if (dereferenced && !type.isEmpty()) type = PointedType(type);
    }
    return type;
  }

  // The type (as written, lower case) of what Name (lower case) means in Routine: a local or
  // parameter, the result of a function, a field or property of the method's class; empty when
  // the model does not know.
  QString DeclaredType(TProcItem* Routine, const QString& Name) {
    if (Routine) {
      const std::map<QString, QString>& locals = LocalsOf(Routine);
      if (auto it = locals.find(Name); it != locals.end()) return it->second;
      if (Name == u"result") {
        const TProcItem* decl = Routine->Decl() ? Routine->Decl() : Routine;
        return decl->HasReturnType() ? decl->DataName().trimmed().toLower() : QString();
      }
    }
    TClassItem* owner = FClass;
    if (TClassItem* c = OwnerOf(Routine)) owner = c;
    if (const TMemberItem* member = owner ? FindMember(owner, Name) : nullptr)
      if (member->Kind() == ckField || member->Kind() == ckProperty) return member->DataName().trimmed().toLower();
    const std::map<QString, QString>& globals = GlobalsOf();
    if (auto it = globals.find(Name); it != globals.end()) return it->second;
    return QString();
  }

  // The result type of what "Name(...)" calls in Routine: a function of the method's class
  // or of the unit; empty when the model does not know.
  QString CallResultType(TProcItem* Routine, const QString& Name) {
    TClassItem* owner = FClass;
    if (TClassItem* c = OwnerOf(Routine)) owner = c;
    if (const TMemberItem* member = owner ? FindMember(owner, Name) : nullptr) {
      if (const auto* method = dynamic_cast<const TProcItem*>(member); method && method->HasReturnType())
        return method->DataName().trimmed().toLower();
      if (member->Kind() == ckProperty) return member->DataName().trimmed().toLower();
      return QString();
    }
    for (TProcItem* proc : FRoutines)
      if (proc->Kind() == ckProcedure && proc->Name().toLower() == Name && proc->HasReturnType())
        return proc->DataName().trimmed().toLower();
    return QString();
  }

  bool IsFamilyType(const QString& Type) const { return !Type.isEmpty() && FClassNames.count(BareTypeName(Type)) > 0; }
  // The family's type, or a pointer to it read without "^" (a pointer to a record or object).
  bool IsFamilyOrPointerToIt(const QString& Type) {
    if (Type.isEmpty()) return false;
    return IsFamilyType(Type) || IsFamilyType(PointedType(Type));
  }

  // The last type argument of a generic type ("tnode" of "tobjectlist<tnode>", the value of a
  // dictionary); empty for a type without arguments.
  static QString GenericElement(const QString& Type) {
    const qsizetype open = Type.indexOf(u'<');
    const qsizetype close = Type.lastIndexOf(u'>');
    if (open < 0 || close <= open) return QString();
    const QString args = Type.mid(open + 1, close - open - 1);
    // The last argument at the outer level.
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
      if (args[i] == u'<') ++depth;
      if (args[i] == u'>') --depth;
      if (args[i] == u',' && depth == 0) start = i + 1;
    }
    return args.mid(start).trimmed().toLower();
  }

  // The element type of an array type ("array of TNode", "array[0..3] of TNode", or the name
  // of such a type declared in the unit); empty for another type.
  QString ElementType(const QString& Type) {
    static const QRegularExpression array(QStringLiteral(R"(^\s*(?:packed\s+)?array\b.*\bof\s+([\w.]+)\s*;?\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = array.match(Type); m.hasMatch()) return m.captured(1).toLower();
    // "TList<TNode>[I]", "TArray<TNode>[I]": the default property or the element.
    if (const QString element = GenericElement(Type); !element.isEmpty()) return element;
    const QString name = BareTypeName(Type);
    if (auto it = FArrayTypes.find(name); it != FArrayTypes.end()) return it->second;
    QString element;
    const QRegularExpression declared(
        QStringLiteral(R"(^\s*%1\s*=\s*(?:packed\s+)?array\b.*\bof\s+([\w.]+)\s*;)").arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    for (int line = 0; line < FCode->Count() && element.isEmpty(); ++line)
      if (const QRegularExpressionMatch m = declared.match(FCode->Get(line)); m.hasMatch()) element = m.captured(1).toLower();
    FArrayTypes[name] = element;
    return element;
  }

  // The type a pointer type points to ("^TNode", or the name of such a type declared in the
  // unit); empty for another type.
  QString PointedType(const QString& Type) {
    const QString text = Type.trimmed();
    if (text.startsWith(u'^')) return text.mid(1).trimmed();
    const QString name = BareTypeName(text);
    if (auto it = FPointerTypes.find(name); it != FPointerTypes.end()) return it->second;
    QString target;
    const QRegularExpression declared(QStringLiteral(R"(\b%1\s*=\s*\^\s*([\w.]+)\s*;)").arg(QRegularExpression::escape(name)),
                                      QRegularExpression::CaseInsensitiveOption);
    for (int line = 0; line < FCode->Count() && target.isEmpty(); ++line)
      if (const QRegularExpressionMatch m = declared.match(FCode->Get(line)); m.hasMatch()) target = m.captured(1).toLower();
    FPointerTypes[name] = target;
    return target;
  }

  // Whether Line lies in the declaration of C or of a descendant, or in one of their methods,
  // and no local of the routine there takes the name.
  bool InFamilyCode(int Line, TProcItem* Routine) {
    const TClassItem* declaring = nullptr;
    for (const TClassItem* c : FClasses)
      if (Line >= c->LineNr() && Line <= c->EndLine() && (!declaring || c->LineNr() >= declaring->LineNr())) declaring = c;
    if (declaring) return FClassNames.count(BareTypeName(declaring->Name())) > 0;
    TClassItem* owner = OwnerOf(Routine);
    if (!owner || !FClassNames.count(BareTypeName(owner->Name()))) return false;
    return !LocalsOf(Routine).count(FOldName);
  }

  // A name standing alone in the declaration of another class, or in a method of another
  // class that has a member of that name, is that class's member (a wider scope reaches these
  // places).
  bool MeansAnotherClassMember(int Line, TProcItem* Routine) const {
    const TClassItem* declaring = nullptr;
    for (const TClassItem* c : FClasses)
      if (Line >= c->LineNr() && Line <= c->EndLine() && (!declaring || c->LineNr() >= declaring->LineNr())) declaring = c;
    if (declaring) return !FClassNames.count(BareTypeName(declaring->Name()));
    TClassItem* owner = OwnerOf(Routine);
    return owner && !FClassNames.count(BareTypeName(owner->Name())) && FindMember(owner, FOldName);
  }

  // The class of a method implementation: its declaration's, else the class its heading names.
  TClassItem* OwnerOf(TProcItem* Routine) const {
    auto* impl = dynamic_cast<TMethodImplItem*>(Routine);
    if (!impl) return nullptr;
    if (impl->Decl())
      if (auto* c = dynamic_cast<TClassItem*>(impl->Decl()->Parent())) return c;
    const auto it = FClassesByName.find(BareTypeName(impl->BaseClass()));
    return it == FClassesByName.end() ? nullptr : it->second;
  }

  TProcItem* RoutineAt(int Line) const {
    for (TProcItem* proc : FRoutines)
      if (Line >= proc->LineNr() && Line <= proc->BodyEndLine()) return proc;
    return nullptr;
  }

  // The member Name (lower case) of C or of its ancestors in the unit.
  const TMemberItem* FindMember(const TClassItem* C, const QString& Name) const {
    for (int depth = 0; C && depth < 64; ++depth) {
      for (int i = 0; i < C->ChildCount(); ++i) {
        auto* member = dynamic_cast<const TMemberItem*>(C->Children(i));
        if (!member) continue;
        for (const QString& declared : DeclaredNames(member->Name()))
          if (declared.toLower() == Name) return member;
      }
      const auto it = FClassesByName.find(BareTypeName(C->Ancestor()));
      C = it == FClassesByName.end() || C->Ancestor().isEmpty() ? nullptr : it->second;
    }
    return nullptr;
  }

  // Parameters and local variables of a routine (inline ones too), lower-case name to type.
  const std::map<QString, QString>& LocalsOf(TProcItem* Routine) {
    auto found = FLocals.find(Routine);
    if (found != FLocals.end()) return found->second;
    std::map<QString, QString>& locals = FLocals[Routine];
    TProcItem* withParams = Routine->Decl() ? Routine->Decl() : Routine;
    try {
      const std::unique_ptr<TParamList> params = withParams->CreateParamList();
      for (int i = 0; params && i < params->Count(); ++i)
        locals[params->Params(i)->Name().toLower()] = params->Params(i)->TypeName().trimmed().toLower();
    } catch (const Exception&) {
      // Parameters the list cannot read are not known.
    }
    const std::vector<QString> tokens = NameTokens(DeclarationText(Routine));
    ReadVarSections(tokens, locals);
    // The parameters of nested routines ("procedure Free(ANode: TNode);" inside the body).
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
      if ((tokens[i] != u"procedure" && tokens[i] != u"function") || !IsNameToken(tokens, i + 1) || tokens[i + 2] != u"(") continue;
      size_t j = i + 3;
      while (j < tokens.size() && tokens[j] != u")") {
        if (tokens[j] == u"const" || tokens[j] == u"var" || tokens[j] == u"out" || tokens[j] == u"constref") ++j;
        QStringList names;
        while (IsNameToken(tokens, j)) {
          names << tokens[j++];
          if (j < tokens.size() && tokens[j] == u",") ++j;
        }
        QString type;
        if (j < tokens.size() && tokens[j] == u":") {
          ++j;
          type = ReadTypeName(tokens, j);
        }
        for (const QString& name : names)
          if (!locals.count(name)) locals[name] = type;
        while (j < tokens.size() && tokens[j] != u";" && tokens[j] != u")") ++j;
        if (j < tokens.size() && tokens[j] == u";") ++j;
        if (names.isEmpty() && (j >= tokens.size() || tokens[j] != u")")) ++j;
      }
      i = j;
    }
    return locals;
  }

  // What declares Routine's locals: the lines between its heading and its "begin" (var sections,
  // nested routines), and the lines of its body that declare inline variables.
  QString DeclarationText(TProcItem* Routine) const {
    QString text;
    const int last = std::min(Routine->BodyEndLine(), FCode->Count() - 1);
    const int begin = std::clamp(Routine->BeginLine(), Routine->HeaderEndLine(), std::max(last, Routine->HeaderEndLine()));
    for (int line = Routine->HeaderEndLine() + 1; line <= begin && line <= last; ++line) text += FCode->Get(line) + u'\n';
    for (int line = begin + 1; line <= last; ++line)
      if (const QString code = FCode->Get(line); HoldsIdentifierWord(code, u"var")) text += code + u'\n';
    return text;
  }

  // The variables of the unit's own var sections (outside its routines and types), lower-case
  // name to type.
  const std::map<QString, QString>& GlobalsOf() {
    if (FGlobalsRead) return FGlobals;
    FGlobalsRead = true;
    std::vector<bool> covered(static_cast<size_t>(std::max(FCode->Count(), 0)), false);
    const auto cover = [&covered](int From, int To) {
      for (int line = std::max(From, 0); line <= To && line < static_cast<int>(covered.size()); ++line) covered[line] = true;
    };
    for (const TProcItem* proc : FRoutines) cover(proc->StartLine(), std::max(proc->BodyEndLine(), proc->HeaderEndLine()));
    for (const TClassItem* c : FClasses) cover(c->StartLine(), c->EndLine());
    QString text;
    for (int line = 0; line < static_cast<int>(covered.size()); ++line)
      if (!covered[line]) text += FCode->Get(line) + u'\n';
    ReadVarSections(NameTokens(text), FGlobals);
    return FGlobals;
  }

  // The identifiers and symbols of Text, lower case; comments and directives are left out.
  static std::vector<QString> NameTokens(const QString& Text) {
    const std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Text);
    tokenizer->SetUseErrorToken(true);
    std::vector<QString> tokens;
    while (tokenizer->ReadToken() != tkNone)
      if (tokenizer->TokenKind() == tkIdent || tokenizer->TokenKind() == tkSymbol) tokens.push_back(tokenizer->Token().toLower());
    return tokens;
  }

  static bool IsNameToken(const std::vector<QString>& Tokens, size_t I) {
    return I < Tokens.size() && !Tokens[I].isEmpty() &&
           (Tokens[I][0].isLetter() || Tokens[I][0] == u'_' || Tokens[I][0] == u'&');
  }

  // The type name that starts at Tokens[J] ("^t", "unit.t", "tlist<tnode>"); J ends behind it.
  // A word that ends a declaration's type ("absolute") is no part of it.
  static QString ReadTypeName(const std::vector<QString>& Tokens, size_t& J) {
    QString type;
    if (J < Tokens.size() && Tokens[J] == u"^") {
      type = QStringLiteral("^");
      ++J;
    }
    for (; (IsNameToken(Tokens, J) && Tokens[J] != u"absolute") || (J < Tokens.size() && Tokens[J] == u"."); ++J)
      type += Tokens[J];
    if (J < Tokens.size() && Tokens[J] == u"<" && type.size() > 0) {
      // Generic arguments, nested ones included.
      int depth = 0;
      for (; J < Tokens.size(); ++J) {
        const QString& t = Tokens[J];
        if (t == u";" || t == u"=" || t == u"(" || t == u")") break;
        depth += static_cast<int>(t.count(u'<')) - static_cast<int>(t.count(u'>'));
        type += t;
        if (depth <= 0) {
          ++J;
          break;
        }
      }
    }
    return type;
  }

  // "var A, B: T" in a var section or inline; the section goes on while "name :" or "name ,"
  // follows a ";". A "class var" section of a type declares no variables.
  static void ReadVarSections(const std::vector<QString>& tokens, std::map<QString, QString>& Vars) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      if ((tokens[i] != u"var" && tokens[i] != u"threadvar") || (i > 0 && (tokens[i - 1] == u"." || tokens[i - 1] == u"class")))
        continue;
      size_t j = i + 1;
      for (;;) {
        QStringList names;
        while (IsNameToken(tokens, j)) {
          names << tokens[j];
          if (j + 1 < tokens.size() && tokens[j + 1] == u",") {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        if (names.isEmpty() || j >= tokens.size() || tokens[j] != u":") break;
        QString type;
        if (IsNameToken(tokens, j + 1) && tokens[j + 1] == u"array") {
          // "array[...] of T": kept as written, for its element type.
          size_t k = j + 1;
          while (k < tokens.size() && tokens[k] != u"of" && tokens[k] != u";") ++k;
          if (k + 1 < tokens.size() && tokens[k] == u"of" && IsNameToken(tokens, k + 1)) {
            size_t t = k + 1;
            type = QStringLiteral("array of ") + ReadTypeName(tokens, t);
          }
          j = k;
        } else {
          ++j;
          type = ReadTypeName(tokens, j);
        }
        for (const QString& name : names) Vars[name] = type;
        // The rest of the declaration: an initial value, "absolute X", a directive.
        int depth = 0;
        while (j < tokens.size() && (tokens[j] != u";" || depth > 0)) {
          if (tokens[j] == u"(") ++depth;
          if (tokens[j] == u")") --depth;
          ++j;
        }
        ++j;
        if (!(IsNameToken(tokens, j) && j + 1 < tokens.size() && (tokens[j + 1] == u":" || tokens[j + 1] == u","))) break;
      }
    }
  }

  TStrings* FCode;
  TClassItem* FClass;
  QString FOldName;
  bool FStrictAlone;
  std::map<QString, QString> FArrayTypes;
  std::map<QString, QString> FPointerTypes;
  std::vector<TClassItem*> FClasses;
  std::set<QString> FClassNames;
  std::map<QString, TClassItem*> FClassesByName;
  std::vector<TProcItem*> FRoutines;
  std::map<TProcItem*, std::map<QString, QString>> FLocals;
  std::map<QString, QString> FGlobals;
  bool FGlobalsRead = false;
  std::set<QString> FUnitNames;
  bool FUnitNamesRead = false;
  std::map<TProcItem*, std::set<QString>> FLocalRoutines;
  std::map<TProcItem*, std::vector<TWith>> FWiths;
  std::map<TProcItem*, int> FFirstWithLine;
};

// The number of arguments of the call whose name ends at Column of Line ("F" 0, "F()" 0,
// "F(A, G(B, C))" 2); -1 when the text ends first.
int ArgumentCount(TStrings* Code, int Line, int Column) {
  int depth = 0;
  int commas = 0;
  bool any = false;
  enum { code, braceComment, parenComment } state = code;
  for (int line = Line; line < Code->Count() && line < Line + 200; ++line) {
    const QString text = Code->Get(line);
    for (qsizetype i = line == Line ? Column : 0; i < text.size(); ++i) {
      const QChar ch = text[i];
      if (state == braceComment) {
        if (ch == u'}') state = code;
        continue;
      }
      if (state == parenComment) {
        if (ch == u'*' && i + 1 < text.size() && text[i + 1] == u')') {
          state = code;
          ++i;
        }
        continue;
      }
      if (ch == u'{') {
        state = braceComment;
        continue;
      }
      if (ch == u'(' && i + 1 < text.size() && text[i + 1] == u'*') {
        state = parenComment;
        ++i;
        continue;
      }
      if (ch == u'/' && i + 1 < text.size() && text[i + 1] == u'/') break;
      if (ch.isSpace()) continue;
      if (depth == 0) {
        if (ch != u'(') return 0;
        depth = 1;
        continue;
      }
      if (ch == u'\'') {
        // A string: up to its closing quote ('' stands for a quote).
        for (++i; i < text.size(); ++i)
          if (text[i] == u'\'') {
            if (i + 1 < text.size() && text[i + 1] == u'\'') ++i;
            else break;
          }
        any = true;
        continue;
      }
      if (ch == u'(' || ch == u'[') ++depth;
      else if (ch == u')' || ch == u']') {
        if (--depth == 0) return any ? commas + 1 : 0;
      } else if (ch == u',' && depth == 1) {
        ++commas;
      }
      any = true;
    }
  }
  return depth == 0 ? 0 : -1;
}

// Tells the uses of an overloaded method from those of its other overloads: a call whose
// number of arguments the method does not take, and the name OldName in another method's
// heading (a declaration, or an implementation, linked or not, that may leave out its
// parameters), are the other's. The renamed headings hold the new name already.
class TOverloadFilter {
public:
  TOverloadFilter(TModuleItem* Module, TModuleEditor* Editor, TMethodItem* M, const QString& OldName)
      : FEditor(Editor) {
    try {
      const std::unique_ptr<TParamList> params = M->CreateParamList();
      FMost = params ? params->Count() : 0;
      for (int i = 0; params && i < params->Count(); ++i)
        if (!params->Params(i)->IsOptional()) ++FLeast;
    } catch (const Exception&) {
      FLeast = 0;
      FMost = INT_MAX;
    }
    std::vector<TClassItem*> classes;
    if (Module) CollectClasses(Module, classes);
    const QString bareOld = OldName.section(u'<', 0, 0).trimmed();
    const auto addHeading = [this, M, &bareOld](TCodeItem* Item) {
      if (Item && Item != M && Item != M->Impl() && Item->LineNr() >= 0 && !IncludeFileOf(Item) &&
          SameText(Item->Name().section(u'<', 0, 0).trimmed(), bareOld))
        FHeadings.emplace_back(Item->LineNr(), std::max(Item->LineNr(), Item->HeaderEndLine()));
    };
    for (TClassItem* c : classes)
      for (int i = 0; i < c->ChildCount(); ++i)
        if (auto* method = dynamic_cast<TMethodItem*>(c->Children(i))) {
          addHeading(method);
          addHeading(method->Impl());
        }
    for (int i = 0; Module && i < Module->ChildCount(); ++i)
      if (auto* impl = dynamic_cast<TMethodImplItem*>(Module->Children(i))) addHeading(impl);
  }

  bool Accept(int Line) const {
    for (const auto& [first, last] : FHeadings)
      if (Line >= first && Line <= last) return false;
    const int column = FEditor->ReplacedTokenColumn();
    if (column < 0) return true;
    const QString text = FEditor->Code()->Get(Line);
    // The name's end: the occurrence is an identifier of the old name.
    qsizetype end = column;
    while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_')) ++end;
    const int count = ArgumentCount(FEditor->Code(), Line, static_cast<int>(end));
    return count < 0 || (count >= FLeast && count <= FMost);
  }

private:
  TModuleEditor* FEditor;
  int FLeast = 0;
  int FMost = 0;
  std::vector<std::pair<int, int>> FHeadings;
};

// What the checks of a rename read of the uses of the member OldName of Class, for the ripple.
struct TRenameUses {
  const TClassItem* Class = nullptr;
  QString OldName;
  std::vector<std::pair<int, int>> Segments;
  // The lines that held the name.
  std::vector<int> Hits;
  // The unit's number of lines then: the stretches hold while no line came or went.
  int LineCount = 0;
  // The class scope's (StrictAlone).
  std::shared_ptr<TMemberQualifierResolver> Resolver;
};

// The filter of a rename of one of C's members (see TMemberQualifierResolver); with Overload,
// the uses of that overloaded method only; Shared, when given, is the resolver to use.
TModuleEditor::TReplaceAcceptEvent MemberFilter(TModuleItem* Module, TStrings* Code, TClassItem* C,
                                                const QString& OldName, bool StrictAlone = false,
                                                TModuleEditor* Editor = nullptr, TMethodItem* Overload = nullptr,
                                                std::shared_ptr<TMemberQualifierResolver> Shared = nullptr) {
  if (!C) return nullptr;
  auto resolver = Shared ? std::move(Shared) : std::make_shared<TMemberQualifierResolver>(Module, Code, C, OldName, StrictAlone);
  const auto column = [Editor] { return Editor ? Editor->ReplacedTokenColumn() : -1; };
  if (Editor && Overload) {
    auto overloads = std::make_shared<TOverloadFilter>(Module, Editor, Overload, OldName);
    return [resolver, overloads, column](int Line, QStringView Qualifier) {
      return resolver->Classify(Line, Qualifier, column()) == TMemberQualifierResolver::useFamily && overloads->Accept(Line);
    };
  }
  return [resolver, column](int Line, QStringView Qualifier) {
    return resolver->Classify(Line, Qualifier, column()) == TMemberQualifierResolver::useFamily;
  };
}

// The member of a family whose class is an ancestor of every other member's.
TMethodItem* RootOf(const std::vector<TMethodItem*>& Family) {
  // OverrideFamily lists M first and the root right after it unless M is the root.
  for (TMethodItem* m : Family)
    if (m->BindingKind() != bkOverride) return m;
  return Family.front();
}

// The class-like type of the unit named Name (bare, lower case), not a forward declaration.
TClassItem* UnitClassNamed(const std::vector<TClassItem*>& Classes, const QString& Name) {
  if (Name.isEmpty()) return nullptr;
  for (TClassItem* c : Classes)
    if (!c->Stub() && c->LineNr() >= 0 && !c->ForwardDecl() && BareTypeName(c->Name()) == Name) return c;
  return nullptr;
}

// The method declared in C under Name with M's parameters (any of that name when none has
// them); nullptr when C declares none.
TMethodItem* DeclaredMethod(const TClassItem* C, const TMethodItem* M) {
  TMethodItem* byName = nullptr;
  for (int i = 0; i < C->ChildCount(); ++i) {
    auto* method = dynamic_cast<TMethodItem*>(C->Children(i));
    if (!method || dynamic_cast<TMethodImplItem*>(method) || !SameText(method->Name(), M->Name())) continue;
    if (QString(method->Parameters()).remove(u' ').compare(QString(M->Parameters()).remove(u' '), Qt::CaseInsensitive) == 0)
      return method;
    if (!byName) byName = method;
  }
  return byName;
}

// Why renaming M, a method of a class, would leave an interface without its implementation;
// empty when it would not. The method's class and its descendants in the unit bind the methods
// of the interfaces they list by name: a listed interface, or an ancestor of one, that is not
// declared in the unit may declare the name, so the rename is refused then too (IInterface
// and IUnknown are known: QueryInterface, _AddRef and _Release).
QString InterfaceRefusal(TModuleItem* Module, const TMethodItem* M, const QString& OldName) {
  const auto* owner = dynamic_cast<const TClassItem*>(M->Parent());
  if (!Module || !owner || owner->IsInterface()) return {};
  std::vector<TClassItem*> classes;
  CollectClasses(Module, classes);
  const auto descends = [&](const TClassItem* C) {
    for (int depth = 0; C && depth < 64; ++depth) {
      if (C == owner) return true;
      C = UnitClassNamed(classes, BareTypeName(C->Ancestor()));
    }
    return false;
  };
  const auto isUnknownMethod = [&] {
    return SameText(OldName, u"QueryInterface") || SameText(OldName, u"_AddRef") || SameText(OldName, u"_Release");
  };
  for (const TClassItem* c : classes) {
    if (c->Stub() || c->LineNr() < 0 || c->IsInterface() || !descends(c)) continue;
    for (int i = 0; i < c->ChildCount(); ++i)
      if (const auto* clause = dynamic_cast<const TResClauseItem*>(c->Children(i));
          clause && SameText(clause->ImplMethod(), OldName))
        return Format(u"Cannot rename %s: the method resolution clause %s of %s names it",
                      {OldName, clause->Name(), c->Name()});
    for (const QString& listed : SplitTypeList(c->Interfaces())) {
      QString name = listed.trimmed();
      for (int depth = 0; depth < 64; ++depth) {
        const QString bare = BareTypeName(name);
        const TClassItem* intf = UnitClassNamed(classes, bare);
        if (!intf || !intf->IsInterface()) {
          if (bare == u"iinterface" || bare == u"iunknown") {
            if (isUnknownMethod())
              return Format(u"Cannot rename %s: %s implements %s", {OldName, c->Name(), name});
            break;
          }
          return Format(u"Cannot rename %s: %s implements %s, which is not declared in this unit",
                        {OldName, c->Name(), name});
        }
        for (int i = 0; i < intf->ChildCount(); ++i)
          if (const auto* method = dynamic_cast<const TMethodItem*>(intf->Children(i));
              method && SameText(method->Name(), OldName))
            return Format(u"Cannot rename %s: %s implements %s, which declares it", {OldName, c->Name(), intf->Name()});
        if (intf->Ancestor().trimmed().isEmpty()) {
          // An interface without an ancestor descends from IInterface.
          if (isUnknownMethod()) return Format(u"Cannot rename %s: %s implements %s", {OldName, c->Name(), intf->Name()});
          break;
        }
        name = intf->Ancestor().trimmed();
      }
    }
  }
  return {};
}

// The methods of the unit that share M's slot, M first: the virtual method M overrides through
// the unit's classes, and every override of it in the unit's descendants. Outside receives the
// name of the first ancestor outside the unit when the slot comes from there.
std::vector<TMethodItem*> OverrideFamily(TModuleItem* Module, TMethodItem* M, QString& Outside) {
  std::vector<TMethodItem*> family{M};
  auto* owner = dynamic_cast<TClassItem*>(M->Parent());
  if (!Module || !owner) return family;
  std::vector<TClassItem*> classes;
  CollectClasses(Module, classes);
  // Up: while the method overrides, to the nearest ancestor declaring it.
  TMethodItem* root = M;
  for (int depth = 0; root->BindingKind() == bkOverride && depth < 64; ++depth) {
    const auto* c = static_cast<TClassItem*>(root->Parent());
    TMethodItem* above = nullptr;
    for (TClassItem* a = UnitClassNamed(classes, BareTypeName(c->Ancestor())); a && !above && depth < 64; ++depth) {
      above = DeclaredMethod(a, root);
      if (!above) {
        if (!UnitClassNamed(classes, BareTypeName(a->Ancestor()))) {
          Outside = a->Ancestor().isEmpty() ? QStringLiteral("TObject") : a->Ancestor();
          return family;
        }
        a = UnitClassNamed(classes, BareTypeName(a->Ancestor()));
      }
    }
    if (!above) {
      Outside = c->Ancestor().isEmpty() ? QStringLiteral("TObject") : c->Ancestor();
      return family;
    }
    root = above;
  }
  std::vector<TMethodItem*> members{root};
  // Down: an override whose nearest declaring ancestor is a member joins.
  for (bool grown = true; grown;) {
    grown = false;
    for (TClassItem* c : classes) {
      if (c->Stub() || c->LineNr() < 0) continue;
      TMethodItem* method = DeclaredMethod(c, root);
      if (!method || method->BindingKind() != bkOverride ||
          std::find(members.begin(), members.end(), method) != members.end())
        continue;
      TMethodItem* above = nullptr;
      int depth = 0;
      for (TClassItem* a = UnitClassNamed(classes, BareTypeName(c->Ancestor())); a && !above && depth < 64; ++depth) {
        above = DeclaredMethod(a, root);
        if (!above) a = UnitClassNamed(classes, BareTypeName(a->Ancestor()));
      }
      if (above && std::find(members.begin(), members.end(), above) != members.end()) {
        members.push_back(method);
        grown = true;
      }
    }
  }
  for (TMethodItem* member : members)
    if (member != M) family.push_back(member);
  return family;
}

// The file names of the include directives in Text ("{$I name}", "{$INCLUDE 'name'}",
// "(*$I name*)"), not the switches "{$I+}" and "{$I-}" nor compile-time texts ("{$I %DATE%}").
QStringList IncludeDirectiveNames(const QString& Text) {
  static const QRegularExpression directive(QStringLiteral(R"((?:\{|\(\*)\$(?:i|include)\s+([^}*]+?)\s*(?:\}|\*\)))"),
                                            QRegularExpression::CaseInsensitiveOption);
  QStringList names;
  for (auto it = directive.globalMatch(Text); it.hasNext();) {
    QString name = it.next().captured(1).trimmed();
    if (name.startsWith(u'\'') && name.endsWith(u'\'') && name.size() >= 2) name = name.mid(1, name.size() - 2);
    if (name.isEmpty() || name.startsWith(u'%') || name == u"+" || name == u"-") continue;
    names << name;
  }
  return names;
}

// Where the include file Name of the unit Unit is: beside the unit, as written or with the
// extensions the compiler tries; empty when it is not there.
QString IncludeFilePath(const QString& Unit, const QString& Name) {
  // As the parse finds include files: "\" or "/", and each part without regard to case
  // ("{$i FPImage.inc}" names fpimage.inc).
  const QString folder = Unit.isEmpty() ? QString() : QFileInfo(Unit).absolutePath();
  QString path = FindIncludeFile(Name, folder);
  if (!path.isEmpty()) return path;
  if (QFileInfo(QString(Name).replace(u'\\', u'/')).suffix().isEmpty())
    for (const char* extension : {".inc", ".pp", ".pas"})
      if (path = FindIncludeFile(Name + QLatin1String(extension), folder); !path.isEmpty()) return path;
  return QString();
}


}  // namespace

// --- options --------------------------------------------------------------------------------------

const TPublishedClass& TKyxRedivedErivivoOptions::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using R = TKyxRedivedErivivoOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TKyxRedivedErivivoOptions"),
                                               QStringLiteral("JarnexEditors"), &TRedivedErivivoOptions::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("MethodRenameScope"), &R::MethodRenameScope, &R::SetMethodRenameScope,
                             &PascalMemberRenameScopeTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("PropertyRenameScope"), &R::PropertyRenameScope,
                             &R::SetPropertyRenameScope, &PascalMemberRenameScopeTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("RenameClassInUnit"), &R::RenameClassInUnit, &R::SetRenameClassInUnit));
    t->Add(PublishedProperty(QStringLiteral("RenameFieldInMethods"), &R::RenameFieldInMethods,
                             &R::SetRenameFieldInMethods));
    t->Add(PublishedProperty(QStringLiteral("RenameFieldInPropAccess"), &R::RenameFieldInPropAccess,
                             &R::SetRenameFieldInPropAccess));
    return t;
  }();
  return *table;
}

TKyxRedivedErivivoOptions* TJarnexEditor::GetRedivedErivivoOptions() { return KyxRedivedErivivoOptions(); }

TDefaultRenameScope TJarnexEditor::DefaultProcRenameScope() const {
  // A routine has no class: a class scope means the unit.
  return const_cast<TJarnexEditor*>(this)->GetRedivedErivivoOptions()->MethodRenameScope() == mrsNone ? rsMethod
                                                                                                       : rsModule;
}

// --- dispatch -------------------------------------------------------------------------------------

void TJarnexEditor::RenameItem(TCodeItem* Item, const QString& OldName, const QString& NewName) {
  // One batch for the whole rename, checks included (they read the text once, and the host
  // sees one command).
  TModuleEditBatch outer(*this);
  const auto clearUses = qScopeGuard([this] { FRenameUses.reset(); });
  // A declaration the parser could not read whole is refused before its name changes in the
  // model, so that the refusal names it as it stands (a type kept as text is renamed as text).
  if (Item && !dynamic_cast<TUnhandledTypeItem*>(Item)) CheckBadFmt(Item);
  CheckNewItemName(Item, NewName);
  CheckNotInIncludeFile(Item);
  // A member's uses in an include file would keep the old name: refused before any change.
  if (dynamic_cast<TFieldItem*>(Item) || dynamic_cast<TMethodItem*>(Item) || dynamic_cast<TPropertyItem*>(Item)) {
    CheckNameNotInIncludeFiles(OldName);
    CheckMemberRenameFollowsUses(Item, OldName);
  }
  // A record constant ("(Hour: 0; Minute: 0)") names the record's fields: the rename does not
  // follow those names, so it is refused when the unit initialises a constant or variable of
  // the record's type (or of an array of it).
  if (auto* field = dynamic_cast<TFieldItem*>(Item); field && field->Parent() && field->Parent()->Kind() == ckRecord && Code()) {
    const QString record = field->Parent()->Name();
    const QString text = Code()->Text();
    // The record's name, and the names of array types of it declared in the unit.
    QStringList types{QRegularExpression::escape(record)};
    const QRegularExpression arrayType(
        QStringLiteral(R"(\b(\w+)\s*=\s*(?:packed\s+)?array\b[^;=]*\bof\s+%1\s*;)").arg(QRegularExpression::escape(record)),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = arrayType.globalMatch(text); it.hasNext();) types << it.next().captured(1);
    const QRegularExpression initialised(QStringLiteral(R"(:[^;=:]*\b(?:%1)\b\s*=\s*\()").arg(types.join(u'|')),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!record.isEmpty() && initialised.match(text).hasMatch())
      throw EKvToolsException(Format(u"Cannot rename %s: record constants of the unit name the fields of %s", {OldName, record}));
  }
  // A method implementing an interface, the item itself or the accessor a property rename
  // renames with it, is refused before any change.
  {
    std::vector<std::pair<TMethodItem*, QString>> methods;
    if (auto* impl = dynamic_cast<TMethodImplItem*>(Item)) {
      if (auto* decl = dynamic_cast<TMethodItem*>(impl->Decl())) methods.emplace_back(decl, OldName);
    } else if (auto* method = dynamic_cast<TMethodItem*>(Item)) {
      methods.emplace_back(method, OldName);
    } else if (auto* property = dynamic_cast<TPropertyItem*>(Item)) {
      if (auto* links = dynamic_cast<TPropertyLinks*>(property->Links())) {
        if (links->ReadAccess() == rwMethod && links->ReadMethod())
          methods.emplace_back(links->ReadMethod(), links->ReadMethod()->Name());
        if (links->WriteAccess() == rwMethod && links->WriteMethod())
          methods.emplace_back(links->WriteMethod(), links->WriteMethod()->Name());
      }
    }
    for (const auto& [method, name] : methods)
      if (const QString refusal = InterfaceRefusal(Module(), method, name); !refusal.isEmpty())
        throw EKvToolsException(refusal);
  }
  // One batch for the whole rename, whose scope questions come before its first write: the host
  // sees one command, one undo step.
  TModuleEditBatch batch(*this);
  const auto clearAnswers = qScopeGuard([this] { ClearAskedRenameScopes(); });
  AskMemberRenameScopesFirst(Item, OldName, NewName);
  if (auto* impl = dynamic_cast<TMethodImplItem*>(Item)) {
    // An implementation is renamed through its declaration.
    if (auto* decl = dynamic_cast<TMethodItem*>(impl->Decl())) {
      RenameMethod(decl, OldName, NewName);
      return;
    }
  } else if (auto* field = dynamic_cast<TFieldItem*>(Item)) {
    RenameField(field, OldName, NewName);
    return;
  } else if (auto* method = dynamic_cast<TMethodItem*>(Item)) {
    RenameMethod(method, OldName, NewName);
    return;
  } else if (auto* property = dynamic_cast<TPropertyItem*>(Item)) {
    RenameProperty(property, OldName, NewName);
    return;
  } else if (auto* clause = dynamic_cast<TResClauseItem*>(Item)) {
    RenameResClause(clause, OldName, NewName);
    return;
  } else if (auto* c = dynamic_cast<TClassItem*>(Item)) {
    RenameClass(c, OldName, NewName);
    return;
  } else if (auto* delegate = dynamic_cast<TDelegateItem*>(Item)) {
    RenameDelegate(delegate, OldName, NewName);
    return;
  } else if (dynamic_cast<TUnhandledTypeItem*>(Item)) {
    RenameUnhandledType(Item, OldName, NewName);
    return;
  }
  TPascalModuleEditor::RenameItem(Item, OldName, NewName);
}

// --- the renames ----------------------------------------------------------------------------------

void TJarnexEditor::RenameField(TFieldItem* Item, QString OldName, QString NewName) {
  TModuleEditBatch batch(*this);
  TDesignerInterface* designer = Designer();
  if (designer && designer->IsComponent(Item)) {
    if (!designer->Capabilities().Contains(dsgnRenameComponent))
      throw EKvToolsException(QStringLiteral("Cannot rename components"));
    // The designer writes the declaration itself.
    designer->RenameComponent(Item->ParentName(), OldName, NewName);
  } else if (Item->Name().contains(u',')) {
    RenameGroupedField(Item, OldName, NewName);
    return;
  } else {
    Item->SetName(NewName);
    ReplaceHeaderName(Item, OldName, true);
  }
  EditResult()->AddMember(Item->LineNr());
  FieldRenamed(Item, OldName, NewName);
}

void TJarnexEditor::RenameGroupedField(TFieldItem* Item, const QString& OldName, const QString& NewName) {
  // "FX, FY: Integer" is one item: a rename names one of its names ("FX"), or all of them
  // with the changed ones ("FX, FZ" for "FX, FY"). Only the changed names' tokens change.
  QStringList names = DeclaredNames(Item->Name());
  const QStringList oldNames = DeclaredNames(OldName);
  const QStringList newNames = DeclaredNames(NewName);
  std::vector<std::pair<QString, QString>> renames;
  const auto indexOf = [&names](const QString& Name) {
    for (qsizetype i = 0; i < names.size(); ++i)
      if (SameText(names[i], Name)) return i;
    return qsizetype(-1);
  };
  if (oldNames.size() == 1 && newNames.size() == 1 && indexOf(OldName.trimmed()) >= 0) {
    renames.emplace_back(names[indexOf(OldName.trimmed())], NewName.trimmed());
  } else if (oldNames.size() == names.size() && newNames.size() == names.size()) {
    for (qsizetype i = 0; i < names.size(); ++i) {
      if (!SameText(oldNames[i], names[i]))
        throw EKvToolsException(Format(u"Cannot rename %s: the declaration names %s", {OldName, Item->Name()}));
      if (newNames[i] != names[i]) renames.emplace_back(names[i], newNames[i]);
    }
  } else {
    throw EKvToolsException(
        Format(u"Cannot rename %s to %s: the declaration names the fields %s; rename one of them at a time",
               {OldName, NewName, Item->Name()}));
  }
  for (const auto& [oldName, newName] : renames)
    for (const QString& other : names)
      if (!SameText(other, oldName) && SameText(other, newName))
        throw EKvToolsException(Format(u"Cannot rename %s to %s: the declaration names %s already",
                                       {oldName, newName, newName}));
  TModuleEditBatch batch(*this);
  for (const auto& [oldName, newName] : renames) {
    // The first occurrence from the item's start is the name in the declaration.
    bool first = true;
    const TReplaceAcceptEvent firstOnly = [&first](int, QStringView Qualifier) {
      const bool accept = first && Qualifier.isEmpty();
      first = false;
      return accept;
    };
    ReplaceIdentifier(TRect{RawItemStartPos(Item), Item->LineNr(), INT_MAX, Item->HeaderEndLine() + 1}, oldName,
                      newName, false, firstOnly);
    names[indexOf(oldName)] = newName;
    Item->SetName(names.join(QStringLiteral(", ")));
  }
  EditResult()->AddMember(Item->LineNr());
  for (const auto& [oldName, newName] : renames) FieldRenamed(Item, oldName, newName);
}

void TJarnexEditor::RenameMethod(TMethodItem* Item, QString OldName, QString NewName) {
  // An operator's name is the operator it overloads ("Implicit", "Add"): another name declares
  // no operator at all.
  if (Item->MethodKind() == mkOperator)
    throw EKvToolsException(Format(u"Cannot rename %s: an operator cannot be renamed", {OldName}));
  TModuleEditBatch batch(*this);
  TDesignerInterface* designer = Designer();
  if (designer && designer->IsEventHandler(Item)) {
    if (!designer->Capabilities().Contains(dsgnRenameEventHandler))
      throw EKvToolsException(QStringLiteral("Cannot rename Event Handler methods"));
    // The designer writes both headings itself.
    designer->RenameMethod(Item->ParentName(), OldName, NewName);
  } else {
    // The virtual method and its overrides in the unit share the name: all are renamed, or,
    // when the slot comes from a class of another unit, none.
    QString outside;
    const std::vector<TMethodItem*> family = OverrideFamily(Module(), Item, outside);
    if (!outside.isEmpty())
      throw EKvToolsException(Format(u"Cannot rename %s: it overrides a method of %s, which is not declared in this unit",
                                     {OldName, outside}));
    for (TMethodItem* member : family) {
      CheckNotInIncludeFile(member);
      CheckBadFmt(member);
      if (const QString refusal = InterfaceRefusal(Module(), member, OldName); !refusal.isEmpty())
        throw EKvToolsException(refusal);
    }
    // The uses of this overload only, not those of the others of its name.
    TMethodItem* const savedOverload = FRenamedOverload;
    const auto restoreOverload = qScopeGuard([this, savedOverload] { FRenamedOverload = savedOverload; });
    FRenamedOverload = Item->IsOverload() ? Item : nullptr;
    for (TMethodItem* member : family) {
      const QString memberOld = member->Name();
      member->SetName(NewName);
      TProcItem* impl = member->Impl();
      if (impl && impl != member) impl->SetName(NormalizeGenericName(NewName));
      // Implementation first: it stands below the declaration.
      if (impl && impl != member) {
        ReplaceHeaderName(impl, memberOld);
        if (member->LineNr() >= 0) ReplaceHeaderName(member, memberOld);
      } else {
        ReplaceHeaderName(member, memberOld);
      }
    }
    EditResult()->AddMember(Item->LineNr());
    // The uses: through the family's root class, whose descendants hold the overrides.
    MethodRenamed(family.size() > 1 ? RootOf(family) : Item, OldName, NewName);
    return;
  }
  EditResult()->AddMember(Item->LineNr());
  MethodRenamed(Item, OldName, NewName);
}

void TJarnexEditor::CheckMemberRenameFollowsUses(TCodeItem* Item, const QString& OldName) {
  TModuleItem* module = Module();
  TCodeItem* owner = Item->Parent();
  if (auto* impl = dynamic_cast<TMethodImplItem*>(Item); impl && impl->Decl()) owner = impl->Decl()->Parent();
  auto* c = dynamic_cast<TClassItem*>(owner);
  if (!module || !c) return;
  // Reads the text only.
  TModuleEditBatch batch(*this, true, true);
  // The methods that implement an interface's method carry its name.
  if (c->IsInterface()) {
    std::vector<TClassItem*> classes;
    CollectClasses(module, classes);
    for (const TClassItem* other : classes) {
      if (other == c || other->Stub()) continue;
      for (const QString& name : SplitTypeList(other->Interfaces()))
        if (BareTypeName(name) == BareTypeName(c->Name()))
          throw EKvToolsException(Format(u"Cannot rename %s: %s implements %s", {OldName, other->Name(), c->Name()}));
    }
  }
  // Only the stretches of the unit that hold the name are read.
  std::vector<int> hits;
  const std::vector<std::pair<int, int>> segments = NameSegments(module, Code(), OldName, &hits);
  if (segments.empty()) return;

  // A use after a name that the model cannot type (a variable or function of another unit) may
  // be the member's or another's: the rename cannot tell, and refuses.
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  const bool ripples = dynamic_cast<TFieldItem*>(Item)      ? options->RenameFieldInMethods()
                       : dynamic_cast<TPropertyItem*>(Item) ? options->PropertyRenameScope() != mrsNone
                                                            : options->MethodRenameScope() != mrsNone;
  // Code that the model holds in no routine or type (a conditional branch it did not read,
  // routines after an include file) is not followed either: a use there is refused.
  std::vector<std::pair<int, int>> covered;
  std::vector<TClassItem*> classes;
  CollectClasses(module, classes);
  for (const TClassItem* type : classes)
    if (type->LineNr() >= 0 && !type->Stub() && !IncludeFileOf(type)) covered.emplace_back(type->StartLine(), type->EndLine());
  for (int i = 0; i < module->ChildCount(); ++i)
    if (auto* routine = dynamic_cast<TProcItem*>(module->Children(i)); routine && routine->LineNr() >= 0 && !IncludeFileOf(routine))
      covered.emplace_back(routine->StartLine(), std::max(routine->BodyEndLine(), routine->HeaderEndLine()));
  int implementationLine = -1;
  for (int line = 0; line < Code()->Count() && implementationLine < 0; ++line)
    if (const QString text = Code()->Get(line); QStringView(text).trimmed().compare(u"implementation", Qt::CaseInsensitive) == 0)
      implementationLine = line;
  // One reading of the stretches for both: the first use of each kind. The ripple reads them
  // again through the same resolver.
  auto shared = std::make_shared<TMemberQualifierResolver>(module, Code(), c, OldName, true);
  TMemberQualifierResolver& resolver = *shared;
  auto uses = std::make_shared<TRenameUses>();
  uses->Class = c;
  uses->OldName = OldName;
  uses->Segments = segments;
  uses->Hits = std::move(hits);
  uses->LineCount = Code()->Count();
  uses->Resolver = shared;
  FRenameUses = uses;
  int unknownLine = -1;
  QString unknownQualifier;
  int uncoveredLine = -1;
  // A name inside a with statement may mean the member of the with's object, and so may the
  // head of a qualified use there ("with H^ do Data.ID"): the rename cannot tell unless the
  // model types the object.
  TProcItem* withRoutine = nullptr;
  const TReplaceAcceptEvent probe = [&](int Line, QStringView Qualifier) {
    const TMemberQualifierResolver::TUse use = resolver.Classify(Line, Qualifier, ReplacedTokenColumn());
    if (!withRoutine && use == TMemberQualifierResolver::useWith) withRoutine = resolver.RoutineOf(Line);
    if (ripples && unknownLine < 0 && use == TMemberQualifierResolver::useUnknown) {
      unknownLine = Line;
      unknownQualifier = Qualifier.toString();
    }
    if (uncoveredLine < 0 && implementationLine >= 0 && Line > implementationLine &&
        std::none_of(covered.begin(), covered.end(), [Line](const std::pair<int, int>& R) { return Line >= R.first && Line <= R.second; }))
      uncoveredLine = Line;
    return false;
  };
  for (const auto& [first, last] : segments) {
    // Nothing is replaced: the probe declines every occurrence.
    ReplaceIdentifier(TRect{0, first, INT_MAX, last + 1}, OldName, OldName + QStringLiteral("_"), false, probe);
    if (withRoutine) break;
  }
  if (withRoutine)
    throw EKvToolsException(Format(u"Cannot rename %s: %s uses the name inside a with statement", {OldName, withRoutine->NamePath()}));
  if (unknownLine >= 0)
    throw EKvToolsException(Format(u"Cannot rename %s: line %s uses the name after %s, which the rename cannot follow",
                                   {OldName, QString::number(unknownLine + 1), unknownQualifier}));
  if (uncoveredLine >= 0)
    throw EKvToolsException(Format(u"Cannot rename %s: line %s uses the name in code the rename cannot follow",
                                   {OldName, QString::number(uncoveredLine + 1)}));
}

void TJarnexEditor::CheckNameNotInIncludeFiles(const QString& Name) {
  TModuleItem* module = Module();
  if (!module) return;
  // The include files the parse read, and those of every branch of the unit's conditionals:
  // a branch not compiled here is compiled for another platform, with the same names.
  // The directives of the unit's text name them all, those the parse read among them.
  QStringList names;
  {
    TModuleEditBatch batch(*this, true, true);
    for (int line = 0; line < Code()->Count(); ++line) {
      const QString text = Code()->Get(line);
      // "$I " or "$INCLUDE": the other directives ("$IFDEF") are passed over at once.
      for (qsizetype dollar = text.indexOf(u'$'); dollar >= 0; dollar = text.indexOf(u'$', dollar + 1)) {
        const QStringView rest = QStringView(text).mid(dollar + 1);
        if (rest.size() < 2 || (rest[0] != u'i' && rest[0] != u'I')) continue;
        if (rest[1].isSpace() || rest.startsWith(u"include", Qt::CaseInsensitive)) {
          names << IncludeDirectiveNames(text);
          break;
        }
      }
    }
  }
  std::set<QString> seen;
  // Each name with the file that names it: an include file may include others, found beside it
  // or beside the unit.
  std::vector<std::pair<QString, QString>> pending;
  for (const QString& name : names) pending.emplace_back(name, module->FileName());
  for (size_t i = 0; i < pending.size() && i < 200; ++i) {
    const auto [name, from] = pending[i];
    QString path = IncludeFilePath(from, name);
    if (path.isEmpty()) path = IncludeFilePath(module->FileName(), name);
    if (path.isEmpty() || !seen.insert(QFileInfo(path).absoluteFilePath()).second) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    // A file that holds neither the name nor another include directive is passed over.
    if (!HoldsIdentifierWord(text, Name) && !text.contains(u'$')) continue;
    const std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(text);
    tokenizer->SetUseErrorToken(true);
    for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
      if (kind == tkDirective) {
        for (const QString& nested : IncludeDirectiveNames(tokenizer->Token())) pending.emplace_back(nested, path);
        continue;
      }
      if (kind == tkIdent && SameText(tokenizer->Token(), Name))
        throw EKvToolsException(
            Format(u"Cannot rename %s: the include file %s uses the name", {Name, ExtractFileName(name)}));
    }
  }
}

void TJarnexEditor::RenameProperty(TPropertyItem* Item, QString OldName, QString NewName) {
  TModuleEditBatch batch(*this);
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  // The accessors are recognised by the old name, so they are taken before the rename.
  TRWAccessEx readAccess = rwNone;
  TRWAccessEx writeAccess = rwNone;
  TMethodItem* readMethod = nullptr;
  TMethodItem* writeMethod = nullptr;
  TFieldItem* stateField = nullptr;
  if (auto* links = dynamic_cast<TPropertyLinks*>(Item->Links())) {
    readAccess = links->ReadAccess();
    writeAccess = links->WriteAccess();
    readMethod = links->ReadMethod();
    writeMethod = links->WriteMethod();
    if (links->HasStateField()) stateField = links->StateField();
  }
  const QString fieldName = Preferences()->StateFieldPrefix() + NewName;
  Item->SetName(NewName);
  if (readAccess == rwField) Item->SetReadSpec(fieldName);
  if (readAccess == rwMethod) Item->SetReadSpec(Item->DefaultReadMethodName(NewName));
  if (writeAccess == rwField) Item->SetWriteSpec(fieldName);
  if (writeAccess == rwMethod) Item->SetWriteSpec(Item->DefaultWriteMethodName(NewName));
  ReplaceHeader(Item);
  EditResult()->AddMember(Item->LineNr());

  if (readMethod && readAccess == rwMethod)
    RenameMethod(readMethod, readMethod->Name(), Item->DefaultReadMethodName(NewName));
  if (writeMethod && writeAccess == rwMethod)
    RenameMethod(writeMethod, writeMethod->Name(), Item->DefaultWriteMethodName(NewName));
  if (stateField) {
    const QString oldField = stateField->Name();
    RenameField(stateField, oldField, fieldName);
    if (!options->RenameFieldInMethods() && options->RenameFieldInPropAccess()) {
      for (TMethodItem* accessor : {readMethod, writeMethod}) {
        if (!accessor) continue;
        ReplaceIdentInProcCode(accessor, oldField, fieldName, options->PlainText());
        ReplaceIdentInPrologDef(accessor, oldField, fieldName);
      }
    }
  }
  PropertyRenamed(Item, OldName, NewName);
}

void TJarnexEditor::RenameResClause(TResClauseItem* Item, QString, QString NewName) {
  TModuleEditBatch batch(*this);
  Item->SetName(NewName);
  ReplaceHeader(Item);
  EditResult()->AddMember(Item->LineNr());
}

void TJarnexEditor::RenameClass(TClassItem* Item, QString OldName, QString NewName) {
  TModuleEditBatch batch(*this);
  TDesignerInterface* designer = Designer();
  if (Item->Kind() == ckClass && designer && designer->IsDesignerClass(Item->Name())) {
    if (!designer->Capabilities().Contains(dsgnRenameClass))
      throw EKvToolsException(Format(u"Cannot rename designer class %s.", {Item->Name()}));
    // The designer writes the heading itself.
    designer->RenameClass(OldName, NewName);
    EditResult()->SetContentsLine(Item->LineNr());
    ClassRenamed(Item, OldName, true, NewName);
    return;
  }
  NormalizeClass(Item);
  Item->SetName(NewName);
  ReplaceHeaderName(Item, OldName);
  EditResult()->SetContentsLine(Item->LineNr());
  ClassRenamed(Item, OldName, false, NewName);
}

void TJarnexEditor::RenameDelegate(TDelegateItem* Item, QString OldName, QString NewName) {
  TModuleEditBatch batch(*this);
  Item->SetName(NewName);
  ReplaceHeader(Item);
  EditResult()->AddMember(Item->LineNr());
  TypeRenamed(OldName, NewName);
}

void TJarnexEditor::RenameUnhandledType(TCodeItem*, QString OldName, QString NewName) {
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  const bool saved = options->RenameClassInUnit();
  const auto restore = qScopeGuard([options, saved] { options->SetRenameClassInUnit(saved); });
  options->SetRenameClassInUnit(true);
  TModuleEditBatch batch(*this);
  // The replacement throughout the unit renames the declaration too.
  TypeRenamed(OldName, NewName);
}

// --- the ripple -----------------------------------------------------------------------------------

void TJarnexEditor::TypeRenamed(const QString& OldName, const QString& NewName) {
  const std::shared_ptr<TIdentifierValidator> validator = PascalValidator();
  const QString oldBase = validator->StripGenericTypeParams(OldName);
  const QString newBase = validator->StripGenericTypeParams(NewName);
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  if (oldBase == newBase || !options->RenameClassInUnit()) return;
  TModuleEditBatch batch(*this);
  ReplaceIdentifier(0, Code()->Count(), oldBase, newBase, options->PlainText());
}

void TJarnexEditor::ClassRenamed(TClassItem* C, const QString& OldName, bool ThroughDesigner, const QString& NewName) {
  const std::shared_ptr<TIdentifierValidator> validator = PascalValidator();
  QString oldBase, oldParams, newBase, newParams;
  int oldCount = 0;
  int newCount = 0;
  validator->SplitGenericTypeParams(OldName, oldBase, oldCount, oldParams);
  validator->SplitGenericTypeParams(NewName, newBase, newCount, newParams);
  const bool generic = oldCount > 0 || newCount > 0;
  // Exact comparison: a change of letter case ripples too.
  if (!C || OldName == NewName) return;
  TModuleEditBatch batch(*this);
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  if (options->RenameClassInUnit()) {
    ReplaceIdentifier(0, Code()->Count(), oldBase, newBase, options->PlainText());
    // An ancestor named like the class itself (a class of the same name from another unit)
    // was caught by the replacement: the heading is written again from the model.
    if (C->LineNr() >= 0 && SameText(validator->StripGenericTypeParams(C->Ancestor()), oldBase)) ReplaceHeader(C);
    if (generic && !ThroughDesigner) RenameMethods(OldName, NewName);
  } else {
    if (!ThroughDesigner) RenameMethods(OldName, NewName);
    UpdateDescendants(C, OldName, NewName);
  }
}

void TJarnexEditor::RenameMethods(const QString& OldClassName, const QString& NewClassName) {
  const QString oldName = NormalizeGenericName(OldClassName);
  const QString newName = NormalizeGenericName(NewClassName);
  if (oldName == newName) return;
  TModuleEditBatch batch(*this);
  const bool nestedTypes = TSourceLanguage::Instance(lanPascal)->SupportsNestedTypes();
  std::vector<TCodeItem*> changed;
  TModuleItem* module = Module();
  for (int i = 0; i < module->ChildCount(); ++i) {
    auto* impl = dynamic_cast<TMethodImplItem*>(module->Children(i));
    if (!impl || impl->LineNr() < 0) continue;
    if (SameText(NormalizeGenericName(impl->BaseClass()), oldName)) {
      impl->SetBaseClass(newName);
      changed.push_back(impl);
    } else if (nestedTypes && impl->Decl() && impl->Decl()->Parent()) {
      // A method of a type nested in the renamed one: its path follows the model.
      const QString path = GetNormalizedFullNamePath(impl->Decl()->Parent());
      if (path != impl->BaseClass()) {
        impl->SetBaseClass(path);
        changed.push_back(impl);
      }
    }
  }
  const std::vector<TCodeItem*> sorted = ByLine(changed);
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) ReplaceHeader(*it);
}

void TJarnexEditor::UpdateDescendants(TClassItem* RefClass, const QString& OldName, const QString& NewName) {
  if (OldName == NewName) return;
  TModuleEditBatch batch(*this);
  std::vector<TClassItem*> classes;
  CollectClasses(Module(), classes);
  std::vector<TCodeItem*> changed;
  for (TClassItem* c : classes) {
    if (c == RefClass || c->Stub() || c->LineNr() < 0) continue;
    bool update = false;
    if (SameText(c->Ancestor(), OldName)) {
      c->SetAncestor(NewName);
      update = true;
    }
    QString interfaces = c->Interfaces();
    if (ReplaceListedName(interfaces, OldName, NewName)) {
      c->SetInterfaces(interfaces);
      update = true;
    }
    if (c->ClassifierKind() && c->ClassifierKind()->SupportsMultipleInheritance()) {
      QString ancestors = c->AdditionalAncestors();
      if (ReplaceListedName(ancestors, OldName, NewName)) {
        c->SetAdditionalAncestors(ancestors);
        update = true;
      }
    }
    if (update) changed.push_back(c);
  }
  const std::vector<TCodeItem*> sorted = ByLine(changed);
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    auto* c = static_cast<TClassItem*>(*it);
    NormalizeClass(c);
    ReplaceHeader(c);
  }
}

void TJarnexEditor::FieldRenamed(TFieldItem* F, const QString& OldName, const QString& NewName) {
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  if (!options->RenameFieldInMethods() || OldName == NewName) return;
  auto* c = dynamic_cast<TClassItem*>(F->Parent());
  KYX_ASSERT(c != nullptr, "A renamed field must belong to a class");
  TModuleEditBatch batch(*this);
  RenameInClassScope(c, OldName, NewName, options->PlainText(), options->IncludeProlog());
}

void TJarnexEditor::MethodRenamed(TMethodItem* M, const QString& OldName, const QString& NewName) {
  const std::shared_ptr<TIdentifierValidator> validator = PascalValidator();
  MemberRenamed(M, validator->StripGenericTypeParams(OldName), GetRedivedErivivoOptions()->MethodRenameScope(),
                validator->StripGenericTypeParams(NewName));
}

void TJarnexEditor::PropertyRenamed(TPropertyItem* P, const QString& OldName, const QString& NewName) {
  MemberRenamed(P, OldName, GetRedivedErivivoOptions()->PropertyRenameScope(), NewName);
}

void TJarnexEditor::MemberRenamed(TCodeItem* Member, const QString& OldName, TPascalMemberRenameScope DefaultScope,
                                  const QString& NewName) {
  if (DefaultScope == mrsNone || OldName == NewName) return;
  if (!GetRedivedErivivoOptions()->RenameDefaultNames() && IsDefaultMemberName(OldName)) return;
  auto* c = dynamic_cast<TClassItem*>(Member->Parent());
  KYX_ASSERT(c != nullptr, "A renamed member must belong to a class");
  DoMemberRenamed(c, Member->Kind(), DefaultScope, OldName, NewName);
}

void TJarnexEditor::DoMemberRenamed(TClassItem* C, TCodeItemKind MemberKind, TPascalMemberRenameScope DefaultScope,
                                    const QString& OldName, const QString& NewName) {
  TModuleEditBatch batch(*this);
  // Calls and uses qualified by an object of another type keep the old name.
  const auto replace = [&](TPascalMemberRenameScope Scope, bool PlainText, bool IncludeProlog) {
    switch (Scope) {
      case mrsClass:
        RenameInClassScope(C, OldName, NewName, PlainText, IncludeProlog);
        break;
      case mrsModule: {
        const TReplaceAcceptEvent filter = MemberFilter(Module(), Code(), C, OldName, false, this, FRenamedOverload);
        const auto* uses = static_cast<const TRenameUses*>(FRenameUses.get());
        const bool same = uses && uses->OldName == OldName && uses->LineCount == Code()->Count();
        for (const auto& [first, last] : same ? uses->Segments : NameSegments(Module(), Code(), OldName))
          ReplaceIdentifier(TRect{0, first, INT_MAX, last + 1}, OldName, NewName, PlainText, filter);
        break;
      }
      case mrsNone:
        break;
    }
  };
  // Asked before the rename's first write.
  TAskedRenameScope asked;
  if (TakeAskedRenameScope(MemberKind, OldName, NewName, asked)) {
    if (asked.Yes) replace(asked.Scope, asked.PlainText, asked.IncludeProlog);
    return;
  }
  if (!ModuleContainsIdentifier(OldName)) return;
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  TRenameScopeData data(MemberKind, OldName, NewName, C->Name(), DefaultScope);
  data.SetPlainText(options->PlainText());
  data.SetIncludeProlog(options->IncludeProlog());
  // The dialog's choices hold for this rename only.
  if (!data.Edit()) return;
  replace(data.RenameScope(), data.PlainText(), data.IncludeProlog());
}

void TJarnexEditor::AskMemberRenameScopesFirst(TCodeItem* Item, const QString& OldName, const QString& NewName) {
  if (!AsksRenameScope() || !Item) return;
  KYX_ASSERT(Code(), "AskMemberRenameScopesFirst needs an open batch");
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  const std::shared_ptr<TIdentifierValidator> validator = PascalValidator();
  using THeadings = std::vector<std::pair<int, int>>;
  const auto addHeading = [](TCodeItem* Part, THeadings& Headings) {
    if (Part && Part->LineNr() >= 0 && !IncludeFileOf(Part))
      Headings.emplace_back(Part->LineNr(), std::max(Part->LineNr(), Part->HeaderEndLine()));
  };
  // MemberRenamed's question, when it will ask one: the unit still holds the old name once the
  // headings are renamed.
  const auto askMember = [&](TCodeItem* Member, const QString& Old, TPascalMemberRenameScope Scope, const QString& New,
                             const THeadings& Headings) {
    if (Scope == mrsNone || Old == New) return;
    if (!options->RenameDefaultNames() && IsDefaultMemberName(Old)) return;
    auto* c = dynamic_cast<TClassItem*>(Member->Parent());
    // The lines the checks found the name in, when they looked for this one.
    const auto* uses = static_cast<const TRenameUses*>(FRenameUses.get());
    const bool same = uses && uses->OldName == Old && uses->LineCount == Code()->Count();
    if (!c || !ModuleContainsIdentifierBesides(Old, Headings, same ? &uses->Hits : nullptr)) return;
    TRenameScopeData data(Member->Kind(), Old, New, c->Name(), Scope);
    data.SetPlainText(options->PlainText());
    data.SetIncludeProlog(options->IncludeProlog());
    AskRenameScopeFirst(data);
  };
  // RenameMethod's: the method and the overrides renamed with it; a rename RenameMethod will
  // refuse asks nothing (its refusals that come from the family are made here already).
  const auto askMethod = [&](TMethodItem* M, const QString& Old, const QString& New, THeadings Headings) {
    if (M->MethodKind() == mkOperator) return;
    std::vector<TMethodItem*> family{M};
    TDesignerInterface* designer = Designer();
    // An event handler the designer cannot rename is refused by RenameMethod.
    if (designer && designer->IsEventHandler(M) && !designer->Capabilities().Contains(dsgnRenameEventHandler)) return;
    if (!(designer && designer->IsEventHandler(M))) {
      QString outside;
      family = OverrideFamily(Module(), M, outside);
      if (!outside.isEmpty()) return;
      for (TMethodItem* member : family) {
        CheckNotInIncludeFile(member);
        CheckBadFmt(member);
        if (const QString refusal = InterfaceRefusal(Module(), member, Old); !refusal.isEmpty())
          throw EKvToolsException(refusal);
      }
    }
    for (TMethodItem* member : family) {
      addHeading(member, Headings);
      if (member->Impl() && member->Impl() != member) addHeading(member->Impl(), Headings);
    }
    askMember(family.size() > 1 ? RootOf(family) : M, validator->StripGenericTypeParams(Old), options->MethodRenameScope(),
              validator->StripGenericTypeParams(New), Headings);
  };
  if (auto* impl = dynamic_cast<TMethodImplItem*>(Item)) {
    if (auto* decl = dynamic_cast<TMethodItem*>(impl->Decl())) askMethod(decl, OldName, NewName, {});
  } else if (auto* method = dynamic_cast<TMethodItem*>(Item)) {
    askMethod(method, OldName, NewName, {});
  } else if (auto* property = dynamic_cast<TPropertyItem*>(Item)) {
    // The property's heading is written anew with the accessors' new names.
    THeadings heading;
    addHeading(property, heading);
    if (auto* links = dynamic_cast<TPropertyLinks*>(property->Links())) {
      if (links->ReadAccess() == rwMethod && links->ReadMethod())
        askMethod(links->ReadMethod(), links->ReadMethod()->Name(), property->DefaultReadMethodName(NewName), heading);
      if (links->WriteAccess() == rwMethod && links->WriteMethod())
        askMethod(links->WriteMethod(), links->WriteMethod()->Name(), property->DefaultWriteMethodName(NewName), heading);
    }
    askMember(property, OldName, options->PropertyRenameScope(), NewName, heading);
  }
}

void TJarnexEditor::RenameInClassScope(TClassItem* C, const QString& OldName, const QString& NewName, bool PlainText,
                                       bool IncludeProlog) {
  KYX_ASSERT(Code(), "RenameInClassScope needs an open batch");
  if (!C) return;
  // The member of C everywhere the unit uses it: in the declarations and methods of C and its
  // descendants, and through whatever the model types as one of them (Self, the classes'
  // names, fields, parameters, locals and function results of their types, elements of arrays
  // of them). Prologs of the class and its methods when asked.
  // The checks' reading of the uses, when they read those of this member.
  const auto* uses = static_cast<const TRenameUses*>(FRenameUses.get());
  const bool same = uses && uses->OldName == OldName && uses->LineCount == Code()->Count();
  const TReplaceAcceptEvent filter = MemberFilter(Module(), Code(), C, OldName, true, this, FRenamedOverload,
                                                  same && uses->Class == C ? uses->Resolver : nullptr);
  if (IncludeProlog && C->LineNr() >= 0 && !C->Stub() && C->StartLine() < C->LineNr())
    ReplaceIdentifier(TRect{0, C->StartLine(), INT_MAX, C->LineNr()}, OldName, NewName, PlainText);
  if (IncludeProlog) {
    TCodeItemList implementations;
    C->CollectMethodImplementations(implementations);
    for (TCodeItem* impl : implementations)
      if (impl->LineNr() >= 0 && !IncludeFileOf(impl) && impl->StartLine() < impl->LineNr())
        ReplaceIdentifier(TRect{0, impl->StartLine(), INT_MAX, impl->LineNr()}, OldName, NewName, PlainText);
  }
  // Only the stretches that hold the name are read.
  for (const auto& [first, last] : same ? uses->Segments : NameSegments(Module(), Code(), OldName))
    ReplaceIdentifier(TRect{0, first, INT_MAX, last + 1}, OldName, NewName, PlainText, filter);
}

void TJarnexEditor::RenameIdentInClassInterface(TClassItem* C, const QString& OldName, bool PlainText,
                                                bool IncludeProlog, const QString& NewName,
                                                const TReplaceAcceptEvent& DoAccept) {
  KYX_ASSERT(Code(), "RenameIdentInClassInterface needs an open batch");
  if (!C || C->Stub() || C->LineNr() < 0) return;
  ReplaceIdentifier(TRect{0, IncludeProlog ? C->StartLine() : C->LineNr(), INT_MAX, C->EndLine() + 1}, OldName, NewName,
                    PlainText, DoAccept);
}

}  // namespace kyx
