// "Extract Method" and "Extract Property" of the class member editor: the selected statements
// become a new method of the class (or a new routine of the unit, before a unit-level source
// routine) with the parameters and locals they need, and the selected expression becomes a
// property with a getter; a call replaces, follows or comments out the selected code.
#include "Editing/JarnexEditors.h"
#include "Editing/MethodExtractors.h"

#include "Editing/ConditionalBlocks.h"
#include "Editing/EditResults.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/EventInfos.h"
#include "Editing/ExtractIdents.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Engine/Tokenizers.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "World/DataTyp.h"
#include "World/DebugLog.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Exceptions.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace kyx {

namespace {

const QString NoMethodSelected = QStringLiteral("No method implementation selected");
const QString CannotExtract = QStringLiteral("Cannot extract method for this type");

// The parameter names of a parameter text; none for a text that does not parse.
QStringList ParamNames(const QString& Params) {
  QStringList names;
  if (Params.trimmed().isEmpty()) return names;
  try {
    const std::unique_ptr<TParamList> list = CreateParamListL(Params, lanPascal);
    for (int i = 0; i < list->Count(); ++i) names << list->Params(i)->Name();
  } catch (const EParamListError&) {
    // No names to filter.
  }
  return names;
}

bool ContainsText(const QStringList& List, const QString& Name) { return List.contains(Name, Qt::CaseInsensitive); }

// Params with Param added behind the parameters without a default value: a parameter
// without one cannot follow one that has one ("A: Integer = 0; var B: Integer" does not
// compile).
QString AddParamBeforeDefaults(const QString& Params, const QString& Param) {
  const QString rest = Params.trimmed();
  if (rest.isEmpty()) return Param;
  QStringList parts = rest.split(u';');
  for (qsizetype i = 0; i < parts.size(); ++i)
    if (parts[i].contains(u'=')) {
      parts.insert(i, (i > 0 ? QStringLiteral(" ") : QString()) + Param);
      if (i == 0) parts[1] = u' ' + parts[1].trimmed();
      return parts.join(u';');
    }
  return rest + QStringLiteral("; ") + Param;
}

// How a piece of code uses a variable: whether it assigns the variable itself (":=", a loop
// variable, a standard routine that writes its argument), assigns only a part of it
// ("R.X :=", "S[1] :="), and whether the first use is an assignment that nothing before it
// can skip and whose right side does not read the variable. A write through a pointer
// ("P^ :=", "P^.X :=") reads the pointer only.
struct TVarWrites {
  bool Assigned = false;
  bool PartAssigned = false;
  bool WrittenFirst = false;
};

struct TCodeToken {
  TTokenKind Kind;
  QString Text;
};

std::vector<TCodeToken> CodeTokens(const QString& Code) {
  std::vector<TCodeToken> tokens;
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Code);
  tokenizer->SetFilter(TTokens{tkComment, tkDirective});
  tokenizer->SetUseErrorToken(true);
  tokenizer->SetUseENoMoreTokens(false);
  try {
    for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken())
      tokens.push_back({kind, tokenizer->Token()});
  } catch (const Exception&) {
    // What was read so far.
  }
  return tokens;
}

bool IsWord(const TCodeToken& Token, std::initializer_list<const char16_t*> Words) {
  if (Token.Kind != tkIdent) return false;
  for (const char16_t* word : Words)
    if (Token.Text.compare(QStringView(word), Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool IsSymbol(const TCodeToken& Token, QStringView Symbol) { return Token.Kind == tkSymbol && Token.Text == Symbol; }

// Whether the argument at position Index of a call to the routine Routine ("Foo" of "Foo(",
// empty for a qualified or indirect call) may be written by it: 1 yes, 0 no.
using TArgWritten = std::function<int(const QString& Routine, int Index)>;

// The routine and the argument position when the token at I is a whole argument of a call
// ("Foo(A, Name)"): the routine's name, empty when the call is qualified ("X.Foo(") or has no
// name before "(" ; false when the token is no whole argument.
bool CallArgument(const std::vector<TCodeToken>& Tokens, qsizetype I, QString& Routine, int& Index) {
  const auto n = static_cast<qsizetype>(Tokens.size());
  if (I == 0 || I + 1 >= n) return false;
  if (!IsSymbol(Tokens[I - 1], u"(") && !IsSymbol(Tokens[I - 1], u",")) return false;
  if (!IsSymbol(Tokens[I + 1], u")") && !IsSymbol(Tokens[I + 1], u",")) return false;
  Index = 0;
  int depth = 0;
  for (qsizetype k = I - 1; k >= 0; --k) {
    const TCodeToken& t = Tokens[k];
    if (IsSymbol(t, u")") || IsSymbol(t, u"]")) ++depth;
    if (IsSymbol(t, u"[") && depth == 0) return false;
    if (IsSymbol(t, u"(") || IsSymbol(t, u"[")) {
      if (depth-- > 0) continue;
      Routine.clear();
      if (k > 0 && Tokens[k - 1].Kind == tkIdent && !(k > 1 && IsSymbol(Tokens[k - 2], u".")))
        Routine = Tokens[k - 1].Text;
      return k > 0 && (Tokens[k - 1].Kind == tkIdent || IsSymbol(Tokens[k - 1], u")") || IsSymbol(Tokens[k - 1], u"]") ||
                       IsSymbol(Tokens[k - 1], u"^"));
    }
    if (depth == 0 && IsSymbol(t, u",")) ++Index;
    if (depth == 0 && (IsSymbol(t, u";") || IsSymbol(t, u":="))) return false;
  }
  return false;
}

// Whether the tokens count a for loop with the variable Name: 1 when its first use is that of
// a counter ("for Name :="), -1 when another use comes before, 0 when no loop counts with it.
int CountsLoopWith(const std::vector<TCodeToken>& Tokens, const QString& Name) {
  bool used = false;
  for (size_t i = 0; i < Tokens.size(); ++i) {
    const TCodeToken& token = Tokens[i];
    if (token.Kind != tkIdent || token.Text.compare(Name, Qt::CaseInsensitive) != 0) continue;
    if (i > 0 && IsSymbol(Tokens[i - 1], u".")) continue;
    if (i > 0 && IsWord(Tokens[i - 1], {u"for"})) return used ? -1 : 1;
    used = true;
  }
  return 0;
}

TVarWrites FindVarWrites(const std::vector<TCodeToken>& Tokens, const QString& Name,
                         const TArgWritten& ArgWritten = nullptr) {
  TVarWrites writes;
  bool firstUse = true;
  // A statement before the first use may skip it or leave the code early.
  bool flowBefore = false;
  int argIndex = 0;
  const auto n = static_cast<qsizetype>(Tokens.size());
  for (qsizetype i = 0; i < n; ++i) {
    const TCodeToken& token = Tokens[i];
    if (IsWord(token, {u"if", u"case", u"while", u"for", u"repeat", u"try", u"with", u"goto", u"exit", u"break",
                       u"continue", u"raise", u"asm", u"on", u"except", u"finally", u"else", u"until"}))
      flowBefore = true;
    if (token.Kind != tkIdent || token.Text.compare(Name, Qt::CaseInsensitive) != 0) continue;
    // "X.Name" and "@Name" are no plain uses of the variable.
    if (i > 0 && IsSymbol(Tokens[i - 1], u".")) continue;
    const bool first = firstUse;
    firstUse = false;
    // A standard routine writing its first argument: "Inc(Name", "SetLength(Name".
    if (i > 1 && IsSymbol(Tokens[i - 1], u"(") &&
        IsWord(Tokens[i - 2], {u"Inc", u"Dec", u"Include", u"Exclude", u"SetLength", u"FreeAndNil", u"New",
                               u"GetMem", u"ReallocMem", u"Initialize", u"Finalize", u"FillChar", u"Read",
                               u"ReadLn"}) &&
        i + 1 < n && (IsSymbol(Tokens[i + 1], u",") || IsSymbol(Tokens[i + 1], u")"))) {
      writes.Assigned = true;
      continue;
    }
    // An argument of a routine that may write it: one of the unit whose parameter there is
    // var or out, or one whose parameters the model does not know (declared in another unit).
    if (QString routine; ArgWritten && CallArgument(Tokens, i, routine, argIndex) && ArgWritten(routine, argIndex)) {
      writes.Assigned = true;
      continue;
    }
    // The designator after the name: fields, indexes and dereferences up to ":=".
    qsizetype j = i + 1;
    bool part = false;
    bool throughPointer = false;
    while (j < n) {
      if (IsSymbol(Tokens[j], u".") && j + 1 < n && Tokens[j + 1].Kind == tkIdent) {
        part = true;
        j += 2;
      } else if (IsSymbol(Tokens[j], u"^")) {
        throughPointer = true;
        ++j;
      } else if (IsSymbol(Tokens[j], u"[")) {
        part = true;
        int depth = 0;
        for (; j < n; ++j) {
          if (IsSymbol(Tokens[j], u"[")) ++depth;
          if (IsSymbol(Tokens[j], u"]") && --depth == 0) break;
        }
        ++j;
      } else {
        break;
      }
    }
    if (j >= n || !IsSymbol(Tokens[j], u":=") || throughPointer) continue;
    if (part) {
      writes.PartAssigned = true;
      continue;
    }
    writes.Assigned = true;
    if (!first || flowBefore || (i > 0 && IsWord(Tokens[i - 1], {u"for"}))) continue;
    // The right side up to the end of the statement must not read the variable.
    bool readsItself = false;
    int depth = 0;
    for (qsizetype k = j + 1; k < n; ++k) {
      const TCodeToken& t = Tokens[k];
      if (IsSymbol(t, u"(") || IsSymbol(t, u"[")) ++depth;
      if (IsSymbol(t, u")") || IsSymbol(t, u"]")) --depth;
      if (depth <= 0 && (IsSymbol(t, u";") ||
                         IsWord(t, {u"end", u"else", u"until", u"except", u"finally", u"do", u"then", u"to",
                                    u"downto", u"of"})))
        break;
      if (t.Kind == tkIdent && t.Text.compare(Name, Qt::CaseInsensitive) == 0 && !IsSymbol(Tokens[k - 1], u"."))
        readsItself = true;
    }
    writes.WrittenFirst = !readsItself;
  }
  return writes;
}

}  // namespace

// The Pascal part of both extractors: the routine around the selection, the locals it uses and
// the body of the new routine.
class TPascalMethodExtractorBase : public TMethodExtractorBase {
public:
  explicit TPascalMethodExtractorBase(TJarnexEditor* Owner) : TMethodExtractorBase(Owner), FJarnexEditor(Owner) {}

  void PrepareExtraction() override;
  // "begin", the selected text unindented with a result assignment when asked, "end;", the
  // locals in a var section before it.
  QString BuildExtractedMethodBody(bool HasReturnType);
  // The locals of the routine at the cursor and its enclosing routines that the selection uses.
  void ExtractLocalVarNames();
  // No statement keyword and no assignment: an expression.
  static bool IsSingleExpression(const QString& Code);
  static bool ValidProcedureItem(const TCodeItem* Item);
  // The local declarations of the routine at the cursor and its enclosing routines that the
  // selection uses, other than variables: an untyped constant is copied into the new routine
  // (with the constants its value names), a typed one (which has storage of its own) is
  // passed by value through AddParam when the selection does not assign it; a local type, a
  // nested routine, or an assigned typed constant is refused, since the new routine cannot see
  // it.
  // Params: the new routine's parameter text.
  void TakeLocalDeclarations(const QString& Params, const std::function<void(const QString& Param)>& AddParam);
  // Refuses names that the unit declares only where Line does not see them: Idents are the
  // identifiers of code written at Line inside Scope (a class, or the module), What says which
  // part of the new routine uses them. A name counts as seen when Scope or a scope around it
  // declares it above the line (or the scope is the type of that name).
  void CheckSeenAt(const QStringList& Idents, TCodeItem* Scope, int Line, const QString& What) const;
  // The identifiers of a piece of code, without dotted parts, keywords left in.
  static QStringList PlainIdents(const QString& Code);

protected:
  TDictionary FLocalVars;
  // "Name = Value;" of the local constants the new routine declares, in their order.
  QStringList FLocalConsts;
  TJarnexEditor* FJarnexEditor;
  TCodeItem* FMethodDeclaration = nullptr;
  TCodeItem* FOriginalDeclaration = nullptr;
  TCodeItem* FOriginalSourceMethod = nullptr;
};

class TPascalMethodExtractor : public TPascalMethodExtractorBase {
public:
  using TPascalMethodExtractorBase::TPascalMethodExtractorBase;

  void PrepareExtraction() override;
  void ExtractMethod();

private:
  // The parameters of the routine at the cursor, then those of every enclosing routine.
  QString GetExpandedParamList() const;
  // Locals used both in the selection and in the rest of the routine become parameters.
  void InsertLocalVarsAsParams();
  // The function's Result that the selection uses becomes a var parameter named Result: the
  // new routine sets the caller's result, and the selected text stays as it is.
  void InsertResultAsParam();
  // Refuses a selection that holds a part of a conditional compilation block, and notes the
  // conditions the selected code stands under.
  void CheckConditionsOfNewRoutine();
  // Refuses a new body written before line InsPos where other conditions hold than those of the
  // selected code (its code would be compiled where it was not, or the reverse).
  void CheckBodyConditions(int InsPos) const;
  // Whether the routine Routine may write its argument at Index (see TArgWritten).
  int RoutineWritesArgument(const QString& Routine, int Index) const;
  // The names the new routine's heading and body use, for CheckSeenAt: the heading's types
  // (and default values); the body's names that are none of its own parameters, locals and
  // constants, nor members of Container and its enclosing classes.
  QStringList HeadingIdents() const;
  QStringList BodyIdents(const TCodeItem* Container) const;
  // The declaration and the implementation of the new method; the implementation's heading line.
  int InsertExtractedMethod(IPrologEditor* Prolog);
  // The new routine right before the source routine; its heading line.
  int InsertExtractedProcedure(IPrologEditor* Prolog);

  TProcItem* FExtractedMethod = nullptr;
  bool FIsProcedure = false;
  // The conditions the selected code stands under (TConditionalBlocks::ConditionsAt).
  QStringList FSelConditions;
};

class TPascalPropertyExtractor : public TPascalMethodExtractorBase {
public:
  using TPascalMethodExtractorBase::TPascalMethodExtractorBase;

  void PrepareExtraction() override;
  void ExtractProperty();
};

// --- the routine around the selection ----------------------------------------------------------

bool TPascalMethodExtractorBase::ValidProcedureItem(const TCodeItem* Item) {
  const auto* proc = dynamic_cast<const TProcItem*>(Item);
  // A method implementation, or a routine that is not a declaration of one further down.
  return proc && (Item->Kind() == ckMethodImpl || (Item->Kind() == ckProcedure && !TCodeItem::IsProcDecl(Item)));
}

namespace {

// Refuses code whose jumps would change their target in a routine of its own: an Exit (with or
// without a result) would leave the new routine instead of the one it stood in, a goto needs a
// label of the same routine, and a Break or Continue a loop that the selection holds around it.
// The loops are followed through the statements' structure: a for or while loop's body is the
// block or the one statement after its "do", a repeat loop's ends at its "until".
void CheckJumpsStayInside(const QString& SelText) {
  struct TFrame {
    bool Loop;    // a loop's body (or a repeat loop)
    bool Single;  // one statement without begin, ended by ";", an "else" of an if outside it, or the block's end
    int OpenIfs;  // ifs in a single statement still waiting for their "else"
  };
  std::vector<TFrame> frames;
  std::vector<bool> headers;  // "for"/"while" (true) or "with" (false) waiting for their "do"
  bool loopBlockNext = false;
  const auto closeSingles = [&frames] {
    while (!frames.empty() && frames.back().Single) frames.pop_back();
  };
  const auto inLoop = [&frames] {
    for (const TFrame& frame : frames)
      if (frame.Loop) return true;
    return false;
  };
  const std::vector<TCodeToken> tokens = CodeTokens(SelText);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TCodeToken& token = tokens[i];
    const bool afterDo = loopBlockNext;
    loopBlockNext = false;
    if (IsSymbol(token, u";")) {
      closeSingles();
      continue;
    }
    if (token.Kind != tkIdent || (i > 0 && IsSymbol(tokens[i - 1], u"."))) continue;
    if (IsWord(token, {u"begin"})) {
      frames.push_back({afterDo, false, 0});
    } else if (IsWord(token, {u"try", u"case", u"asm"})) {
      frames.push_back({false, false, 0});
    } else if (IsWord(token, {u"repeat"})) {
      frames.push_back({true, false, 0});
    } else if (IsWord(token, {u"end", u"until"})) {
      closeSingles();
      if (!frames.empty()) frames.pop_back();
    } else if (IsWord(token, {u"for", u"while", u"with"})) {
      headers.push_back(!IsWord(token, {u"with"}));
    } else if (IsWord(token, {u"do"})) {
      const bool loop = !headers.empty() && headers.back();
      if (!headers.empty()) headers.pop_back();
      if (loop && i + 1 < tokens.size() && IsWord(tokens[i + 1], {u"begin"}))
        loopBlockNext = true;
      else if (loop)
        frames.push_back({true, true, 0});
    } else if (IsWord(token, {u"then"})) {
      if (!frames.empty() && frames.back().Single) ++frames.back().OpenIfs;
    } else if (IsWord(token, {u"else"})) {
      // The else of an if inside the single statement, or of one outside it, which ends it.
      while (!frames.empty() && frames.back().Single && frames.back().OpenIfs == 0) frames.pop_back();
      if (!frames.empty() && frames.back().Single) --frames.back().OpenIfs;
    } else if (IsWord(token, {u"exit", u"goto"})) {
      throw EKyxException(Format(u"Cannot extract code that holds %s: in a new routine it would jump elsewhere",
                                 {token.Text}));
    } else if (IsWord(token, {u"break", u"continue"}) && !inLoop()) {
      throw EKyxException(Format(u"Cannot extract code that holds %s without the loop it belongs to", {token.Text}));
    }
  }
}

// Refuses a selection that starts or holds a case branch of a case statement around it, or a
// statement label: "nfoEqual: Result := ...;" moved into a routine of its own leaves the case
// without its branch. A ":" outside parentheses belongs to such a label unless a case of the
// selection, an exception handler ("on E: Exception do") or an inline declaration holds it.
void CheckLabelsStayInside(const QString& SelText) {
  const std::vector<TCodeToken> tokens = CodeTokens(SelText);
  std::vector<bool> blocks;  // the open blocks of the selection: a case (true) or another
  int parens = 0;
  bool declaration = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TCodeToken& token = tokens[i];
    if (IsSymbol(token, u"(") || IsSymbol(token, u"[")) ++parens;
    if (IsSymbol(token, u")") || IsSymbol(token, u"]")) --parens;
    if (IsSymbol(token, u";")) declaration = false;
    const bool afterDot = i > 0 && IsSymbol(tokens[i - 1], u".");
    if (token.Kind == tkIdent && !afterDot) {
      if (IsWord(token, {u"asm"})) return;
      if (IsWord(token, {u"begin", u"try", u"repeat"})) blocks.push_back(false);
      if (IsWord(token, {u"case"})) blocks.push_back(true);
      if (IsWord(token, {u"end", u"until"}) && !blocks.empty()) blocks.pop_back();
      if (IsWord(token, {u"var", u"const"})) declaration = true;
    }
    if (!IsSymbol(token, u":") || parens > 0 || declaration) continue;
    if (std::find(blocks.begin(), blocks.end(), true) != blocks.end()) continue;
    if (i >= 2 && IsWord(tokens[i - 2], {u"on"})) continue;
    throw EKyxException(QStringLiteral("Cannot extract code that holds a case branch or a label of the statements "
                                       "around it"));
  }
}

// Refuses a selection that lies in the statement of a with statement ("with ADataSet do"):
// the names the with statement makes implicit are no names in a routine of its own. Before is
// the routine's code from its "begin" to the selection.
void CheckNoWithAround(const QString& Before) {
  struct TWith {
    int Depth;   // the block depth the with statement stands at
    bool Block;  // its statement is a begin ... end block
  };
  std::vector<TWith> open;
  const std::vector<TCodeToken> tokens = CodeTokens(Before);
  int depth = 0;
  bool pendingWith = false;
  bool withBlockNext = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TCodeToken& token = tokens[i];
    const bool blockNext = withBlockNext;
    withBlockNext = false;
    if (IsSymbol(token, u";")) {
      while (!open.empty() && !open.back().Block && open.back().Depth >= depth) open.pop_back();
      continue;
    }
    if (token.Kind != tkIdent || (i > 0 && IsSymbol(tokens[i - 1], u"."))) continue;
    if (IsWord(token, {u"begin", u"case", u"try", u"asm", u"repeat"})) {
      if (blockNext) open.push_back({depth, true});
      ++depth;
    } else if (IsWord(token, {u"end", u"until"})) {
      --depth;
      while (!open.empty() && open.back().Depth >= depth) {
        const bool block = open.back().Block;
        open.pop_back();
        if (block) break;
      }
    } else if (IsWord(token, {u"else"})) {
      while (!open.empty() && !open.back().Block && open.back().Depth >= depth) open.pop_back();
    } else if (IsWord(token, {u"with"})) {
      pendingWith = true;
    } else if (IsWord(token, {u"do"}) && pendingWith) {
      pendingWith = false;
      if (i + 1 < tokens.size() && IsWord(tokens[i + 1], {u"begin"}))
        withBlockNext = true;
      else
        open.push_back({depth, false});
    }
  }
  if (!open.empty())
    throw EKyxException(QStringLiteral("Cannot extract code inside a with statement: the names it makes implicit "
                                       "are not seen by a routine of its own"));
}

}  // namespace

void TPascalMethodExtractorBase::PrepareExtraction() {
  TMethodExtractorBase::PrepareExtraction();
  CheckJumpsStayInside(FSelText);
  FOriginalSourceMethod = FSourceMethod;
  // The outermost routine implementation around the cursor.
  while (FSourceMethod && FSourceMethod->Parent() && !ContainerKinds.Contains(FSourceMethod->Parent()->Kind()))
    FSourceMethod = FSourceMethod->Parent();
  if (FSourceMethod && !FSourceMethod->Parent()) FSourceMethod = nullptr;
  if (!ValidProcedureItem(FSourceMethod)) throw EKvToolsException(NoMethodSelected);
  // The new routine's body goes into the implementation section.
  FJarnexEditor->RequireImplementationSection();
  if (!ValidProcedureItem(FOriginalSourceMethod)) FOriginalSourceMethod = FSourceMethod;
  // The whole selection lies in the body of the routine at the cursor: code reaching into its
  // declarations or into another routine cannot move into one new routine.
  const auto* inner = static_cast<const TProcItem*>(FOriginalSourceMethod);
  if (FSelRect.Top < inner->BeginLine() || FSelRect.Bottom > inner->EndLine())
    throw EKvToolsException(NoMethodSelected);
  {
    QStringList before;
    for (int i = inner->BeginLine(); i < FSelRect.Top; ++i) before << GetCodeLine(i);
    before << GetCodeLine(FSelRect.Top).left(FSelRect.Left);
    CheckNoWithAround(before.join(QStringLiteral("\r\n")));
  }
  CheckLabelsStayInside(FSelText);
  auto* source = static_cast<TProcItem*>(FSourceMethod);
  FMethodDeclaration = source->GetProcDecl();
  FContainer = FMethodDeclaration->Parent();
  KYX_ASSERT(FContainer, "The routine's declaration has no parent");
  if (!FContainer) throw EKvToolsException(NoMethodSelected);
  FOriginalDeclaration = static_cast<TProcItem*>(FOriginalSourceMethod)->GetProcDecl();
}

void TPascalMethodExtractor::PrepareExtraction() {
  TPascalMethodExtractorBase::PrepareExtraction();
  FIsProcedure = FContainer->Kind() == ckModule;
  if (FIsProcedure) {
    KYX_ASSERT(FMethodDeclaration->Kind() == ckProcedure && FSourceMethod->Kind() == ckProcedure,
               "A unit-level routine must be a procedure");
    CheckConditionsOfNewRoutine();
    return;
  }
  CheckConditionsOfNewRoutine();
  auto* c = dynamic_cast<TClassItem*>(FContainer);
  if (!c || !c->ClassifierKind()->HasImplementation() || !c->ClassifierKind()->AcceptedChildren().Contains(ckMethod))
    throw EKvToolsException(CannotExtract);
  // A class that cannot take a member is refused before the call replaces the selection.
  if (!c->Normalized() && (c->Stub() || c->LineNr() < 0)) TModuleEditor::CannotEditItem(c);
}

void TPascalMethodExtractor::CheckConditionsOfNewRoutine() {
  const TStrings* code = Editor()->Code();
  if (!code) return;
  const TConditionalBlocks blocks(*code);
  if (!blocks.Balanced(FSelRect.Top, FSelRect.Bottom))
    throw EKyxException(QStringLiteral("Cannot extract code that holds a part of a conditional compilation block"));
  FSelConditions = blocks.ConditionsAt(FSelRect.Top);
}

void TPascalMethodExtractor::CheckBodyConditions(int InsPos) const {
  const TStrings* code = Editor()->Code();
  if (!code) return;
  if (TConditionalBlocks(*code).ConditionsAt(InsPos) != FSelConditions)
    throw EKyxException(QStringLiteral("Cannot extract code that stands under conditional compilation directives "
                                       "which the new routine's place does not share"));
}

void TPascalPropertyExtractor::PrepareExtraction() {
  TPascalMethodExtractorBase::PrepareExtraction();
  auto* c = dynamic_cast<TClassItem*>(FContainer);
  const TCodeItems accepted = c ? c->ClassifierKind()->AcceptedChildren() : TCodeItems{};
  if (!c || !c->ClassifierKind()->HasImplementation() || !accepted.Contains(ckMethod) ||
      !accepted.Contains(ckProperty))
    throw EKvToolsException(CannotExtract);
  KYX_ASSERT(FSourceMethod->Kind() == ckMethodImpl, "A property is extracted from a method implementation");
}

// --- locals and the new body -------------------------------------------------------------------

void TPascalMethodExtractorBase::ExtractLocalVarNames() {
  TDictionary all;
  for (TCodeItem* item = FOriginalSourceMethod; item; item = item->Parent()) {
    if (auto* proc = dynamic_cast<TProcItem*>(item); proc && ValidProcedureItem(proc))
      FJarnexEditor->ExtractVarNames(proc, &all);
    if (item == FSourceMethod) break;
  }
  TStringList idents;
  ExtractIdentList(FSelText, &idents, lanPascal);
  NormalizeIdents(&idents, lanPascal);
  FLocalVars.Clear();
  for (int i = 0; i < all.Count(); ++i)
    if (idents.IndexOf(all.Names(i)) >= 0) FLocalVars.AddNameValue(all.Names(i), all.ValueFromIndex(i));
}

bool TPascalMethodExtractorBase::IsSingleExpression(const QString& Code) {
  static const QStringList statementWords =
      QStringLiteral("array asm begin case const do downto else end except finally for goto if raise repeat then to "
                     "try until var while")
          .split(u' ');
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Code);
  tokenizer->SetFilter(TTokens{tkComment, tkDirective});
  tokenizer->SetUseErrorToken(true);
  tokenizer->SetUseENoMoreTokens(false);
  try {
    for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
      if (kind == tkIdent && ContainsText(statementWords, tokenizer->Token())) return false;
      if (kind == tkSymbol && tokenizer->IsSymbolToken(u":=")) return false;
    }
  } catch (const Exception&) {
    return false;
  }
  return true;
}

QString TPascalMethodExtractorBase::BuildExtractedMethodBody(bool HasReturnType) {
  const int tabWidth = Options()->TabWidth();
  OutputDebugStr(QStringLiteral("SelText before unindenting =\r\n") + FSelText, 0);
  QString code = TrimRight(MaxUnindentText(FSelText, tabWidth));
  if (!code.endsWith(u';')) code += u';';
  OutputDebugStr(QStringLiteral("Code after unindenting =\r\n") + code, 0);
  TStringList lines;
  lines.SetText(code);
  if (HasReturnType) {
    if (IsSingleExpression(code) && lines.Count() > 0)
      lines.Put(0, QStringLiteral("Result := ") + lines.Get(0).trimmed());
    else
      lines.Add(QStringLiteral("Result := ; // TODO:"));
  }
  const QString indent(Options()->BlockIndention(), u' ');
  for (int i = 0; i < lines.Count(); ++i)
    if (!lines.Get(i).trimmed().isEmpty()) lines.Put(i, indent + lines.Get(i));
  OutputDebugStr(QStringLiteral("Code after indenting =\r\n") + lines.Text(), 0);
  lines.Insert(0, QStringLiteral("begin"));
  lines.Add(QStringLiteral("end;"));
  if (FLocalVars.Count() > 0 || !FLocalConsts.isEmpty()) {
    TStringList vars;
    if (!FLocalConsts.isEmpty()) {
      vars.Add(QStringLiteral("const"));
      for (const QString& constant : FLocalConsts) vars.Add(indent + constant);
    }
    if (FLocalVars.Count() > 0) vars.Add(QStringLiteral("var"));
    for (int i = 0; i < FLocalVars.Count(); ++i)
      vars.Add(Format(u"%s%s: %s;", {indent, FLocalVars.Names(i), FLocalVars.ValueFromIndex(i)}));
    for (int i = vars.Count() - 1; i >= 0; --i) lines.Insert(0, vars.Get(i));
  }
  QString body = lines.Text();
  while (body.endsWith(u'\n') || body.endsWith(u'\r')) body.chop(1);
  OutputDebugStr(QStringLiteral("Final BodyText =\r\n") + body, 0);
  return body;
}

// --- what the new routine can see ----------------------------------------------------------------

namespace {

bool IsTypeSectionEnd(const TCodeToken& Token) {
  return IsWord(Token, {u"var", u"const", u"resourcestring", u"label", u"threadvar", u"begin", u"asm",
                        u"procedure", u"function", u"constructor", u"destructor", u"operator"});
}

// The names a routine's local type sections declare ("TLocal = record ... end;"), read from
// the lines between its heading and its body, its nested routines' lines left out.
QStringList LocalTypeNames(const TModuleEditorTool& Tool, const TProcItem* Proc) {
  QStringList code;
  for (int line = Proc->HeaderEndLine() + 1; line < Proc->BeginLine(); ++line) {
    bool nested = false;
    for (int i = 0; i < Proc->ChildCount() && !nested; ++i) {
      const TCodeItem* child = Proc->Children(i);
      nested = dynamic_cast<const TProcItem*>(child) && line >= child->StartLine() && line <= child->EndLine();
    }
    if (!nested) code << Tool.GetCodeLine(line);
  }
  const std::vector<TCodeToken> tokens = CodeTokens(code.join(QStringLiteral("\r\n")));
  QStringList names;
  bool typeSection = false;
  int depth = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TCodeToken& token = tokens[i];
    const bool afterDot = i > 0 && IsSymbol(tokens[i - 1], u".");
    if (!afterDot && IsWord(token, {u"type"}) && depth == 0) {
      typeSection = true;
      continue;
    }
    if (!typeSection) continue;
    if (IsSymbol(token, u"(") || IsSymbol(token, u"[")) ++depth;
    if (IsSymbol(token, u")") || IsSymbol(token, u"]")) --depth;
    if (afterDot || token.Kind != tkIdent) continue;
    if (IsWord(token, {u"record", u"object"})) {
      ++depth;
    } else if (IsWord(token, {u"end"})) {
      --depth;
    } else if (depth == 0 && IsTypeSectionEnd(token)) {
      // A procedural type goes on ("= procedure", "reference to function"); anything else ends
      // the section.
      const bool procedural = i > 0 && (IsSymbol(tokens[i - 1], u"=") || IsWord(tokens[i - 1], {u"to"}));
      if (!procedural) typeSection = false;
    } else if (depth == 0 && i + 1 < tokens.size() &&
               (IsSymbol(tokens[i + 1], u"=") || IsSymbol(tokens[i + 1], u"<")) &&
               !(i > 0 && (IsSymbol(tokens[i - 1], u":") || IsSymbol(tokens[i - 1], u"=")))) {
      names << token.Text;
    }
  }
  return names;
}

}  // namespace

QStringList TPascalMethodExtractorBase::PlainIdents(const QString& Code) {
  QStringList result;
  const std::vector<TCodeToken> tokens = CodeTokens(Code);
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].Kind == tkIdent && !(i > 0 && IsSymbol(tokens[i - 1], u".")) &&
        !ContainsText(result, tokens[i].Text))
      result << tokens[i].Text;
  return result;
}

void TPascalMethodExtractorBase::TakeLocalDeclarations(const QString& Params,
                                                       const std::function<void(const QString& Param)>& AddParam) {
  FLocalConsts.clear();
  struct TLocalConst {
    QString Name;
    QString TypeName;
    QString Value;
    QString Routine;
    int Depth;  // 0 for the routine at the cursor, 1 for the one around it, ...
  };
  std::vector<TLocalConst> constants;  // innermost routine first, each in declaration order
  QStringList typeNames;
  QStringList typeRoutines;
  QStringList nestedNames;
  QStringList nestedRoutines;
  int depth = 0;
  for (TCodeItem* item = FOriginalSourceMethod; item; item = item->Parent()) {
    auto* proc = dynamic_cast<TProcItem*>(item);
    if (proc && ValidProcedureItem(proc)) {
      ++depth;
      const QString routine = proc->NamePath();
      const std::unique_ptr<TProcItem> stub = FJarnexEditor->CreateLocalRefreshedStub(proc);
      for (int i = 0; i < stub->ChildCount(); ++i) {
        const auto* field = dynamic_cast<const TFieldItem*>(stub->Children(i));
        if (!field || field->FieldKind() != fkConst) continue;
        for (const QString& name : TFieldItem::SplitNames(field->Name()))
          constants.push_back({name, field->DataName().trimmed(), field->Initializer().trimmed(), routine, depth});
      }
      for (const QString& name : LocalTypeNames(*this, proc)) {
        typeNames << name;
        typeRoutines << routine;
      }
      for (int i = 0; i < proc->ChildCount(); ++i)
        if (auto* nested = dynamic_cast<TProcItem*>(proc->Children(i))) {
          nestedNames << nested->Name();
          nestedRoutines << routine;
        }
    }
    if (item == FSourceMethod) break;
  }
  if (constants.empty() && typeNames.isEmpty() && nestedNames.isEmpty()) return;
  // The names the new routine's code names: the selection, the types of its locals and of the
  // locals that become its parameters.
  QStringList used = PlainIdents(FSelText);
  for (int i = 0; i < FLocalVars.Count(); ++i)
    for (const QString& ident : PlainIdents(FLocalVars.ValueFromIndex(i)))
      if (!ContainsText(used, ident)) used << ident;
  const QStringList params = ParamNames(Params);
  const auto typeOf = [](const QString& Param) { return Param.section(u':', 1); };
  for (const QString& param : Params.split(u';'))
    for (const QString& ident : PlainIdents(typeOf(param)))
      if (!ContainsText(used, ident)) used << ident;
  const auto isOwn = [&](const QString& Name) {
    return ContainsText(params, Name) || FLocalVars.ContainsName(Name);
  };
  const auto refuse = [](const QString& Name, const QString& What, const QString& Routine) {
    throw EKyxException(Format(u"Cannot extract the code: it uses %s, %s declared in %s, which the new routine "
                               u"cannot see",
                               {Name, What, Routine}));
  };
  const std::vector<TCodeToken> selected = CodeTokens(FSelText);
  std::vector<bool> copied(constants.size(), false);
  // Each name once, innermost declaration first; the constants a copied value names follow.
  QStringList pending = used;
  QStringList seen;
  while (!pending.isEmpty()) {
    const QString name = pending.takeFirst();
    if (ContainsText(seen, name) || isOwn(name)) continue;
    seen << name;
    for (qsizetype k = 0; k < typeNames.size(); ++k)
      if (SameText(typeNames[k], name)) refuse(typeNames[k], QStringLiteral("a type"), typeRoutines[k]);
    for (qsizetype k = 0; k < nestedNames.size(); ++k)
      if (SameText(nestedNames[k], name)) refuse(nestedNames[k], QStringLiteral("a routine"), nestedRoutines[k]);
    for (size_t k = 0; k < constants.size(); ++k) {
      const TLocalConst& constant = constants[k];
      if (!SameText(constant.Name, name)) continue;
      if (constant.TypeName.isEmpty()) {
        copied[k] = true;
        for (const QString& ident : PlainIdents(constant.Value)) pending << ident;
      } else if (const TVarWrites writes = FindVarWrites(selected, constant.Name); writes.Assigned || writes.PartAssigned) {
        refuse(constant.Name, QStringLiteral("a typed constant that the code assigns,"), constant.Routine);
      } else {
        AddParam(QStringLiteral("const ") + constant.Name + QStringLiteral(": ") + constant.TypeName);
      }
      break;
    }
  }
  // In declaration order, the outer routines' first: a value names only constants above it.
  std::vector<size_t> order;
  for (size_t k = 0; k < constants.size(); ++k)
    if (copied[k]) order.push_back(k);
  std::stable_sort(order.begin(), order.end(),
                   [&constants](size_t A, size_t B) { return constants[A].Depth > constants[B].Depth; });
  for (const size_t k : order) FLocalConsts << constants[k].Name + QStringLiteral(" = ") + constants[k].Value + u';';
}

void TPascalMethodExtractorBase::CheckSeenAt(const QStringList& Idents, TCodeItem* Scope, int Line,
                                             const QString& What) const {
  for (const QString& name : Idents) {
    bool declared = false;
    bool seen = false;
    int line = Line;
    // The type the code stands in is seen inside its own declaration.
    const TCodeItem* inner = Scope;
    for (TCodeItem* scope = Scope; scope && !seen; scope = scope->Parent()) {
      if (scope != Scope && scope->SameName(name)) seen = true;
      for (int i = 0; i < scope->ChildCount() && !seen; ++i) {
        const TCodeItem* child = scope->Children(i);
        if (child->LineNr() < 0 || !(child->DeclaresName(name) || child->SameName(name))) continue;
        // Routine implementations name their class ("TFoo.Run"): they declare nothing here.
        if (child->Kind() == ckMethodImpl) continue;
        declared = true;
        seen = child == inner || child->LineNr() < line;
      }
      if (scope->Kind() == ckModule) break;
      inner = scope;
      line = scope->StartLine();
    }
    if (declared && !seen)
      throw EKyxException(Format(u"Cannot extract the code: %s uses %s, which is declared below the place where "
                                 u"the new routine is written",
                                 {What, name}));
  }
}

// --- Extract Method ----------------------------------------------------------------------------

QString TPascalMethodExtractor::GetExpandedParamList() const {
  QStringList lists;
  for (TCodeItem* item = FOriginalSourceMethod; item; item = item->Parent()) {
    if (auto* proc = dynamic_cast<TProcItem*>(item)) {
      const QString params = proc->GetProcDecl()->Parameters().trimmed();
      if (!params.isEmpty()) lists << params;
    }
    if (item == FSourceMethod) break;
  }
  return lists.join(QStringLiteral("; "));
}

void TPascalMethodExtractor::InsertLocalVarsAsParams() {
  if (FLocalVars.Count() == 0) return;
  auto* inner = static_cast<TProcItem*>(FOriginalSourceMethod);
  // The routine's code outside the selection.
  QString outside;
  if (inner->BeginLine() < inner->EndLine()) {
    QStringList parts;
    for (int i = inner->BeginLine(); i < FSelRect.Top; ++i) parts << GetCodeLine(i);
    parts << GetCodeLine(FSelRect.Top).left(FSelRect.Left);
    parts << GetCodeLine(FSelRect.Bottom).mid(FSelRect.Right);
    for (int i = FSelRect.Bottom + 1; i <= inner->EndLine(); ++i) parts << GetCodeLine(i);
    outside = parts.join(QStringLiteral("\r\n"));
  }
  TStringList idents;
  ExtractIdentList(outside, &idents, lanPascal);
  // "R.X" uses R: a record local used through its fields after the selection is passed too.
  NormalizeIdents(&idents, lanPascal);
  TStringList classes;
  TStringList records;
  bool typesLoaded = false;
  const std::vector<TCodeToken> selected = CodeTokens(FSelText);
  const std::vector<TCodeToken> outsideTokens = CodeTokens(outside);
  const TArgWritten argWritten = [this](const QString& Routine, int Index) { return RoutineWritesArgument(Routine, Index); };
  for (int i = FLocalVars.Count() - 1; i >= 0; --i) {
    const QString name = FLocalVars.Names(i);
    QString typeName = FLocalVars.ValueFromIndex(i);
    // "B: TBytes absolute I" shares I's memory: the new routine takes it by reference, with
    // its type alone (a heading holds no absolute clause).
    static const QRegularExpression absoluteClause(QStringLiteral(R"(\s+absolute\s.*$)"),
                                                   QRegularExpression::CaseInsensitiveOption |
                                                       QRegularExpression::DotMatchesEverythingOption);
    const bool absolute = absoluteClause.match(typeName).hasMatch();
    if (absolute) {
      typeName.remove(absoluteClause);
      FLocalVars.SetValueFromIndex(i, typeName.trimmed());
    }
    if (ContainsText(ParamNames(FExtractedMethod->Parameters()), name) || (idents.IndexOf(name) < 0 && !absolute))
      continue;
    // A loop counter must be a local of the routine that counts: when the selection counts
    // with the variable before it reads it, the new routine has a local of its own (the
    // caller's value is not read, and the counter's is undefined after the loop).
    if (const int counts = CountsLoopWith(selected, name); counts > 0)
      continue;
    else if (counts < 0)
      throw EKyxException(Format(u"Cannot extract code that counts a loop with %s and uses it before", {name}));
    QString specifier = QStringLiteral("var ");
    const TDataType type = StrToDataTypeL(lanPascal, typeName.trimmed());
    const TVarWrites writes = FindVarWrites(selected, name, argWritten);
    if (absolute) {
      // By reference, whatever the selection does with it.
    } else if (CountsLoopWith(outsideTokens, name) != 0 && !FindVarWrites(selected, name).Assigned) {
      // A counter of a loop of the routine cannot be passed by reference inside its loop; the
      // selection assigns it nowhere itself (a routine it is passed to takes it by value, or the
      // unit would not compile), so its value is enough.
      specifier = QStringLiteral("const ");
    } else if (writes.Assigned) {
      // The caller's variable takes the new value, whatever its type.
      if (writes.WrittenFirst) specifier = QStringLiteral("out ");
    } else if (type >= dtPChar && type <= dtOLEVariant) {
      specifier = QStringLiteral("const ");
    } else if (type == dtUser) {
      if (!typesLoaded) {
        TCodeItem::LoadClassesBuffered(classes, TCodeItems{ckClass}, lanPascal);
        TCodeItem::LoadClassesBuffered(records, TCodeItems{ckRecord}, lanPascal);
        typesLoaded = true;
      }
      if (classes.IndexOf(typeName.trimmed()) >= 0)
        specifier.clear();
      // A type the model does not know may be a record or a static array: one whose part the
      // selection assigns is passed by reference.
      else if (records.IndexOf(typeName.trimmed()) < 0 && !writes.PartAssigned)
        specifier = QStringLiteral("const ");
    }
    const QString param = specifier + name + QStringLiteral(": ") + typeName.trimmed();
    const QString rest = FExtractedMethod->Parameters().trimmed();
    FExtractedMethod->SetParameters(rest.isEmpty() ? param : param + QStringLiteral("; ") + rest);
  }
}

void TPascalMethodExtractor::InsertResultAsParam() {
  auto* inner = static_cast<TProcItem*>(FOriginalDeclaration);
  if (!inner || !inner->HasReturnType()) return;
  const std::vector<TCodeToken> selected = CodeTokens(FSelText);
  // "IndexOf := -1" sets the result through the function's name: in another routine the name
  // is a call, no variable.
  const QString name = inner->Name().section(u'.', -1).trimmed();
  for (size_t i = 0; i + 1 < selected.size(); ++i)
    if (selected[i].Kind == tkIdent && SameText(selected[i].Text, name) && IsSymbol(selected[i + 1], u":=") &&
        !(i > 0 && IsSymbol(selected[i - 1], u".")))
      throw EKyxException(Format(u"Cannot extract code that sets the result of %s through its name", {name}));
  bool used = false;
  for (size_t i = 0; i < selected.size() && !used; ++i)
    used = IsWord(selected[i], {u"Result"}) && !(i > 0 && IsSymbol(selected[i - 1], u"."));
  if (!used || ContainsText(ParamNames(FExtractedMethod->Parameters()), QStringLiteral("Result"))) return;
  FExtractedMethod->SetParameters(
      AddParamBeforeDefaults(FExtractedMethod->Parameters(), QStringLiteral("var Result: ") + inner->DataName().trimmed()));
}

int TPascalMethodExtractor::RoutineWritesArgument(const QString& Routine, int Index) const {
  // A qualified or indirect call reaches a routine the model does not know.
  if (Routine.isEmpty()) return 1;
  // Intrinsics that read their arguments only.
  static const QStringList readers = QStringLiteral(
      "Length High Low Ord Chr SizeOf Assigned Succ Pred Abs Odd Trunc Round TypeInfo Copy Pos Concat Write WriteLn")
                                         .split(u' ');
  if (ContainsText(readers, Routine)) return 0;
  std::vector<TProcItem*> candidates;
  const auto collect = [&](const TCodeItem* Parent) {
    for (int i = 0; Parent && i < Parent->ChildCount(); ++i) {
      auto* proc = dynamic_cast<TProcItem*>(Parent->Children(i));
      if (proc && SameText(proc->Name(), Routine)) candidates.push_back(proc->GetProcDecl());
    }
  };
  collect(Editor()->Module());
  if (!FIsProcedure) collect(FContainer);
  // Declared elsewhere: its parameter kinds are not known.
  if (candidates.empty()) return 1;
  for (TProcItem* proc : candidates) {
    try {
      const std::unique_ptr<TParamList> params = proc->CreateParamList();
      if (!params || Index >= params->Count()) continue;
      const TParamSpecifier specifier = params->Params(Index)->Specifier();
      if (specifier == psVar || specifier == psOut) return 1;
    } catch (const Exception&) {
      return 1;
    }
  }
  return 0;
}

QStringList TPascalMethodExtractor::HeadingIdents() const {
  QStringList idents;
  const auto add = [&idents](const QString& Code) {
    for (const QString& ident : PlainIdents(Code))
      if (!ContainsText(idents, ident)) idents << ident;
  };
  for (const QString& param : FExtractedMethod->Parameters().split(u';')) add(param.section(u':', 1));
  add(FExtractedMethod->DataName());
  return idents;
}

QStringList TPascalMethodExtractor::BodyIdents(const TCodeItem* Container) const {
  QStringList code{FSelText};
  for (int i = 0; i < FLocalVars.Count(); ++i) code << FLocalVars.ValueFromIndex(i);
  for (const QString& constant : FLocalConsts) code << constant.section(u'=', 1);
  const QStringList params = ParamNames(FExtractedMethod->Parameters());
  QStringList idents;
  for (const QString& ident : PlainIdents(code.join(QStringLiteral("\r\n")))) {
    if (ContainsText(params, ident) || FLocalVars.ContainsName(ident) || SameText(ident, QStringLiteral("Result")) ||
        SameText(ident, QStringLiteral("Self")))
      continue;
    bool own = false;
    for (const QString& constant : FLocalConsts) own = own || SameText(constant.section(u'=', 0, 0).trimmed(), ident);
    int index = -1;
    for (const TCodeItem* scope = Container; scope && scope->Kind() != ckModule && !own; scope = scope->Parent())
      own = scope->FindChildOnName(ident, index);
    if (!own) idents << ident;
  }
  return idents;
}

int TPascalMethodExtractor::InsertExtractedMethod(IPrologEditor* Prolog) {
  auto* c = static_cast<TClassItem*>(FContainer);
  auto* method = static_cast<TMethodInfoItem*>(FExtractedMethod);
  FJarnexEditor->NormalizeClass(c);
  const int insPos = FJarnexEditor->DefMethodInsPos(c, method);
  method->SetIndention(FJarnexEditor->GetMemberIndention(c));
  Prolog->Commit(-1);
  int line = FJarnexEditor->AddDeclaration(method, insPos, Prolog->Prolog());
  // The heading stands in the class: what it names must be declared above it there (a type
  // of the implementation, or one declared later in the unit or the class, is not). A
  // refusal rolls the batch back.
  CheckSeenAt(HeadingIdents(), c, line, QStringLiteral("the new method's heading"));
  Editor()->EditResult()->AddMember(line);
  if (method->MarkOverload()) FJarnexEditor->MarkExistingMethodsOverload(method);
  if (!method->IsAbstract() && !c->IsInterface()) {
    const int implPos = FJarnexEditor->DefMethodImplInsPos(c, method);
    CheckBodyConditions(implPos);
    CheckSeenAt(BodyIdents(c), Editor()->Module(), implPos, QStringLiteral("the new method's body"));
    line = FJarnexEditor->AddMethodImplEx(c, method, false, implPos, nullptr, true,
                                          BuildExtractedMethodBody(method->HasReturnType()));
  }
  return line;
}

int TPascalMethodExtractor::InsertExtractedProcedure(IPrologEditor* Prolog) {
  const int insPos = FSourceMethod->StartLine();
  CheckBodyConditions(insPos);
  CheckSeenAt(HeadingIdents(), Editor()->Module(), insPos, QStringLiteral("the new routine's heading"));
  CheckSeenAt(BodyIdents(Editor()->Module()), Editor()->Module(), insPos, QStringLiteral("the new routine's body"));
  FExtractedMethod->SetIndention(0);
  Prolog->Commit(-1);
  if (FExtractedMethod->Directive(pdAbstract)) return insPos;
  return FJarnexEditor->AddProcImplementationEx(FExtractedMethod, insPos,
                                                BuildExtractedMethodBody(FExtractedMethod->HasReturnType()),
                                                Prolog->Prolog());
}

void TPascalMethodExtractor::ExtractMethod() {
  if (Synchronizer() && !Synchronizer()->ForceSynchronization()) return;
  TModuleEditBatch batch(*Editor());
  PrepareExtraction();
  std::unique_ptr<TProcItem> item;
  TDictionary* renamed = nullptr;
  TMethodInfoItem* methodInfo = nullptr;
  if (FIsProcedure) {
    auto procedure = std::make_unique<TProcedureInfoItem>();
    procedure->SetShowPublic(false);
    renamed = procedure->RenamedParams();
    item = std::move(procedure);
  } else {
    auto method = std::make_unique<TMethodInfoItem>(memExtractMethod, Options()->MemberInsertionMode());
    method->SetExtractMethodMode(FExtractMode);
    method->SetMemberAtCurLine(FSourceMethod);
    auto* decl = static_cast<TProcItem*>(FMethodDeclaration);
    method->SetDirective(pdClassMethod, decl->Directive(pdClassMethod));
    // A class method of a record must be static (a class operator's body has no Self either).
    method->SetDirective(pdStatic, decl->Directive(pdStatic) ||
                                       (decl->Directive(pdClassMethod) && FContainer->Kind() == ckRecord));
    renamed = method->RenamedParams();
    methodInfo = method.get();
    item = std::move(method);
  }
  FExtractedMethod = item.get();
  const TVisibility privateVis = FIsProcedure ? scPrivate
                                              : static_cast<TClassItem*>(FContainer)->ClassifierKind()->CheckVisibility(
                                                    scPrivate);
  item->SetVisibility(privateVis);
  item->SetParentRef(FContainer);
  item->SetName(FContainer->ChildNameOnTemplate(QStringLiteral("NewMethod")));
  item->SetParameters(GetUsedParams(FSelText, GetExpandedParamList(), lanPascal));
  ExtractLocalVarNames();
  InsertLocalVarsAsParams();
  InsertResultAsParam();
  TakeLocalDeclarations(item->Parameters(), [&item](const QString& Param) {
    item->SetParameters(AddParamBeforeDefaults(item->Parameters(), Param));
  });

  std::unique_ptr<IPrologEditor> prolog = FJarnexEditor->CreatePrologEditor(item.get());
  if (!item->Edit()) return;
  // A function of its own would have its own Result beside the parameter that stands for the
  // caller's.
  if (item->HasReturnType() && ContainsText(ParamNames(item->Parameters()), QStringLiteral("Result")))
    throw EKyxException(QStringLiteral("The extracted code uses the function's Result, which the new routine takes as "
                                       "a var parameter: it cannot be a function"));
  FJarnexEditor->HandleRenamedParameters(renamed, FSelText);
  const QString dialogParams = item->Parameters();
  TJarnexEditor::FilterParams(&FLocalVars, dialogParams);
  if (methodInfo) FExtractMode = methodInfo->ExtractMethodMode();
  {
    // The call passes the names the selection used before the dialog renamed them.
    item->SetParameters(item->GetOriginalParams(*renamed));
    auto restore = qScopeGuard([&] { item->SetParameters(dialogParams); });
    UpdateSourceMethod(BuildMethodCall(item.get()));
  }
  const int line = FIsProcedure ? InsertExtractedProcedure(prolog.get()) : InsertExtractedMethod(prolog.get());
  if (EditorInterface()) {
    EditorInterface()->DropBookmark(line + 2, 0, JarnexOptions()->ResultPositionBookmark());
    EditorInterface()->FocusEditor();
  }
}

// --- Extract Property ----------------------------------------------------------------------------

void TPascalPropertyExtractor::ExtractProperty() {
  if (Synchronizer() && !Synchronizer()->ForceSynchronization()) return;
  TModuleEditBatch batch(*Editor());
  PrepareExtraction();
  auto* c = static_cast<TClassItem*>(FContainer);
  const TClassifierKind* classifier = c->ClassifierKind();
  TPropertyEditInfo property(FJarnexEditor->Designer());
  property.SetVisibility(classifier->CheckVisibility(scPublic));
  property.SetParentRef(c);
  property.SetName(c->ChildNameOnTemplate(QStringLiteral("NewProperty")));
  property.SetDataName(DataTypeStrL(lanPascal, dtBoolean));
  QString arrayParams = GetUsedParams(FSelText, static_cast<TProcItem*>(FMethodDeclaration)->Parameters(), lanPascal);
  ExtractLocalVarNames();
  // The getter cannot see the method's locals: those the expression reads are proposed as
  // array parameters too, so the call passes their values (the dialog may take them out).
  for (int i = 0; i < FLocalVars.Count(); ++i) {
    if (ContainsText(ParamNames(arrayParams), FLocalVars.Names(i))) continue;
    const QString param = FLocalVars.Names(i) + QStringLiteral(": ") + FLocalVars.ValueFromIndex(i).trimmed();
    arrayParams = arrayParams.trimmed().isEmpty() ? param : arrayParams + QStringLiteral("; ") + param;
  }
  TJarnexEditor::FilterParams(&FLocalVars, arrayParams);
  // The local constants the expression names: copied into the getter, or passed like the locals.
  TakeLocalDeclarations(arrayParams,
                        [&arrayParams](const QString& Param) { arrayParams = AddParamBeforeDefaults(arrayParams, Param); });
  if (!arrayParams.trimmed().isEmpty()) {
    property.SetArrayStr(arrayParams);
    property.SetDirective(prArray, true);
  }
  TExtractedReadCodeSnippet snippet(lanPascal, BuildExtractedMethodBody(true));
  auto* links = static_cast<TPascalPropertyEditLinks*>(
      property.ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()));
  const TPreferences* preferences = FJarnexEditor->Preferences();
  links->SetEditMode(pemExtractProperty);
  links->SetConstWriteParam(preferences->PropConstWriteParam());
  links->SetReadAccess(rwMethod);
  links->SetReadSnippet(snippet.SnippetName());
  links->SetWriteAccess(rwNone);
  links->SetWriteSnippet(QString());
  links->SetHasStateField(false);
  links->SetReadVisibility(classifier->CheckVisibility(preferences->AccessVisibility()));
  links->SetWriteVisibility(classifier->CheckVisibility(preferences->AccessVisibility()));

  std::unique_ptr<IPrologEditor> prolog = FJarnexEditor->CreatePrologEditor(&property);
  if (!property.Edit()) return;
  // Locals that became array parameters are no locals of the getter.
  TJarnexEditor::FilterParams(&FLocalVars, property.ArrayStr());
  snippet.UpdateCode(BuildExtractedMethodBody(true));
  UpdateSourceMethod(BuildPropertyCall(&property));

  property.SetVisibility(classifier->CheckVisibility(property.Visibility()));
  FJarnexEditor->NormalizeClass(c);
  property.SetIndention(FJarnexEditor->GetMemberIndention(c));
  prolog->Commit(-1);
  if (links->ReadAccess() == rwMethod) {
    TMethodItem* getter = FJarnexEditor->CreateReadMethod(c, &property, true);
    if (getter && getter->Impl() && EditorInterface())
      EditorInterface()->DropBookmark(getter->Impl()->HeaderEndLine() + 2, 0,
                                      JarnexOptions()->ResultPositionBookmark());
  }
  if (links->WriteAccess() == rwMethod) FJarnexEditor->CreateWriteMethod(c, &property, false);
  if (links->HasStateField() || links->ReadAccess() == rwField || links->WriteAccess() == rwField)
    FJarnexEditor->CreateStateField(c, &property);
  const int insPos = FJarnexEditor->DefPropertyInsPos(c, &property);
  FJarnexEditor->AddDeclaration(&property, insPos, prolog->Prolog());
  Editor()->EditResult()->AddMember(insPos);
  FJarnexEditor->CheckReferencedTypes(&property, c->Visibility() >= scPublic);
  if (EditorInterface()) EditorInterface()->FocusEditor();
}

// --- the class member editor's entry points ------------------------------------------------------

void TJarnexEditor::ExtractMethod() {
  TPascalMethodExtractor extractor(this);
  extractor.ExtractMethod();
}

void TJarnexEditor::ExtractProperty() {
  TPascalPropertyExtractor extractor(this);
  extractor.ExtractProperty();
}

}  // namespace kyx
