/*
 * Runs the token loops that turn Delphi source into a tree of code items, and holds the tables
 * that map reserved words to the parser's enums. PrepareInternalRefresh settles the options that
 * depend on the language mode; after that a loop takes tokens through NextRoundToken and passes
 * them to readers, which work on FCurParent. InternalRefresh serves a whole module,
 * InternalRefreshLocalCode the declarations inside one routine. Loops and readers share the
 * section kind, the in-class flag, the match stack and FReuseToken, which marks a token given back
 * for the next round. Malformed input surfaces as an ETokenError, which both loops catch so that
 * parsing resumes with the tokens that follow.
 */
#include "Parser/DelphiExplorers.h"

#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/SourceLanguages.h"
#include "Engine/UsesClauses.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.StringList.Helper.h"

namespace kyx {

// --- mapping helpers --------------------------------------------------------------------------

const std::array<TModuleIdent, 4> ModuleIdents{{
    {u"program", mtProgram},
    {u"unit", mtUnit},
    {u"library", mtLibrary},
    {u"package", mtPackage},
}};

bool StrToModuleType(QStringView Value, TModuleType& ModuleType) {
  for (const TModuleIdent& ident : ModuleIdents) {
    if (SameText(Value, ident.Word)) {
      ModuleType = ident.ModuleType;
      return true;
    }
  }
  return false;
}

// Kind is written only on a match, so a caller must test the result before using it. The same
// holds for the next four mappers.
bool ResWordToClassKind(TReservedWord Word, TClassKind& Kind) {
  switch (Word) {
    case rwClass: Kind = clClass; return true;
    case rwInterface: Kind = clInterface; return true;
    case rwRecord: Kind = clRecord; return true;
    case rwObject: Kind = clObject; return true;
    case rwDispInterface: Kind = clDispInterface; return true;
    default: return false;
  }
}

bool ResWordToMethodKind(TReservedWord Word, TMethodKind& Kind) {
  switch (Word) {
    case rwConstructor: Kind = mkConstructor; return true;
    case rwDestructor: Kind = mkDestructor; return true;
    case rwProcedure: Kind = mkProcedure; return true;
    case rwFunction: Kind = mkFunction; return true;
    case rwOperator: Kind = mkOperator; return true;
    default: return false;
  }
}

// The word is judged without its context: "library" gives hdLibrary here and is a module type in
// ModuleIdents. The caller has to know that it stands where a hint directive may stand.
bool ResWordToHintDirective(TReservedWord Word, THintDirective& Directive) {
  switch (Word) {
    case rwDeprecated: Directive = hdDeprecated; return true;
    case rwPlatform: Directive = hdPlatform; return true;
    case rwLibrary: Directive = hdLibrary; return true;
    case rwExperimental: Directive = hdExperimental; return true;
    case rwAlign: Directive = hdAlign; return true;
    default: return false;
  }
}

// "export", "far" and "varargs" count as calling conventions too, so a header with "cdecl;
// varargs;" matches twice.
bool ResWordToCallConv(TReservedWord Word, TCallConvention& CallConv) {
  switch (Word) {
    case rwRegister: CallConv = ccRegister; return true;
    case rwPascal: CallConv = ccPascal; return true;
    case rwCdecl: CallConv = ccCDecl; return true;
    case rwStdcall: CallConv = ccStdCall; return true;
    case rwExport: CallConv = ccExport; return true;
    case rwSafecall: CallConv = ccSafeCall; return true;
    case rwFar: CallConv = ccFar; return true;
    case rwVarArgs: CallConv = ccVarArgs; return true;
    default: return false;
  }
}

// "strict" gives False although DispatchToken sends it to ReadVisSpec: it names no visibility
// until the word after it is known.
bool ResWordToVisibility(TReservedWord Word, TVisibility& Visibility) {
  switch (Word) {
    case rwPrivate: Visibility = scPrivate; return true;
    case rwProtected: Visibility = scProtected; return true;
    case rwPublic: Visibility = scPublic; return true;
    case rwPublished: Visibility = scPublished; return true;
    case rwAutomated: Visibility = scAutomated; return true;
    default: return false;
  }
}

// There is no False result here, so the caller must know beforehand that the word is a directive.
// Calling conventions and hint words are not among them: "stdcall" raises.
TMethodDirective ResWordToProcDir(TReservedWord Word) {
  switch (Word) {
    case rwForward: return pdForward;
    case rwExternal: return pdExternal;
    case rwOverload: return pdOverload;
    case rwUnsafe: return pdUnsafe;
    case rwInline: return pdInline;
    case rwDelayed: return pdDelayed;
    case rwVirtual: return pdVirtual;
    case rwDynamic: return pdDynamic;
    case rwAbstract: return pdAbstract;
    case rwMessage: return pdMessage;
    case rwOverride: return pdOverride;
    case rwStatic: return pdStatic;
    case rwReintroduce: return pdReintroduce;
    case rwFinal: return pdSealed;
    default:
      throw EKyxException(Format(u"Reserved word %d is not a proc directive", {static_cast<int>(Word)}));
  }
}

// --- construction -----------------------------------------------------------------------------

TDelphiModuleExplorer::TDelphiModuleExplorer() : FDelegates(std::make_unique<TUniqueStringList>(false)) {}

// Defined here because the header only forward-declares TUniqueStringList, and unique_ptr needs
// the complete type to delete FDelegates.
TDelphiModuleExplorer::~TDelphiModuleExplorer() = default;

// The constructor is protected, so std::make_unique could not reach it; a member function can. An
// explorer made without this function would miss the CreateExplorer step.
std::unique_ptr<TDelphiModuleExplorer> TDelphiModuleExplorer::Create() {
  return CreateExplorer(std::unique_ptr<TDelphiModuleExplorer>(new TDelphiModuleExplorer()));
}

bool TDelphiModuleExplorer::ConvertModuleType(const QString& Token, TModuleType& MT) {
  return StrToModuleType(Token, MT);
}

void TDelphiModuleExplorer::PrepareInternalRefresh() {
  TCustomPascalModuleExplorer::PrepareInternalRefresh();
  // Loaded once, so the settings derived below agree with each other even if the global mode
  // changes meanwhile. The dispatch functions load it anew.
  const TDelphiLanguageMode mode = DelphiLanguageMode.load();
  FQualifiedKeywords = mode != dlmDelphi7Win32;
  // An assigned PascalLanguage decides about attributes by itself; only without one does the mode
  // count. The comparisons with >= rely on the modes being declared in ascending order.
  FAcceptsAttributes = PascalLanguage ? PascalLanguage->SupportsAttributes() : mode >= dlmD2010Win32;
  // Options that are absent or of another class make the cast give null, and FixEvents then counts
  // as on.
  auto* options = dynamic_cast<TDelphiExplorerOptions*>(ExplorerOptions());
  FFixEvents = options ? options->FixEvents() : true;
  // The list belongs to one parse: without clearing it, procedural types of the module parsed
  // before would still be found.
  FDelegates->Clear();
  // Multi-line string literals exist in the newest language mode only.
  if (TPreprocessedPascalTokenizer* tokenizer = Tokenizer())
    tokenizer->SetMultiLineStrings(mode >= dlmDelphi12Win32);
}

// The kyx:: qualifier matters: an unqualified call would find this member again and recurse
// without end. The same goes for LoadGlobalDelegates below.
void TDelphiModuleExplorer::EditGlobalDelegates() { kyx::EditGlobalDelegates(); }

void TDelphiModuleExplorer::LoadGlobalDelegates() { kyx::LoadGlobalDelegates(); }

// --- small helpers ----------------------------------------------------------------------------

bool TDelphiModuleExplorer::IsSymbol(QStringView Symbol) const { return Tokenizer()->IsSymbolToken(Symbol); }

bool TDelphiModuleExplorer::IsIdent(QStringView Ident) const { return Tokenizer()->IsIdentToken(Ident); }

bool TDelphiModuleExplorer::PrevTokenIs(QStringView Text) const { return SameTextAscii(FPrevToken, Text); }

// Both tests have to hold. AddCodeSection goes on to take line, position and prolog line from
// FIdentStack[0], so that entry must be the very word standing directly before the current token.
bool TDelphiModuleExplorer::AfterClassWord() const {
  return SameTextAscii(FIdentStack[0].Ident, u"class") && PrevTokenIs(u"class");
}

int TDelphiModuleExplorer::CurLine0() const { return Tokenizer()->LineNr() - 1; }

int TDelphiModuleExplorer::TokenStart() const { return Tokenizer()->TokenStartPos(); }

void TDelphiModuleExplorer::SetDeclEndAtSemicolon(TCodeItem* Item) {
  if (IsSymbol(u";"))
    Item->SetDeclEndPos(CurLine0(), Tokenizer()->CurPos() - 1);
  else
    Item->SetDeclEndPos(FPrevLine - 1, FPrevPos - 1);
}

// --- the top-level loop -----------------------------------------------------------------------

TTokenKind TDelphiModuleExplorer::NextRoundToken(TRoundStart& Start) {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  const TRoundStart current{tokenizer->TokenStartLine(), tokenizer->TokenStartPos(), tokenizer->IncludeDepth()};
  TTokenKind kind;
  // A token handed back by the round that began with it was not read past: taking it again
  // would repeat that round for ever, so it is passed over.
  if (FReuseToken && !(current == Start)) {
    kind = tokenizer->TokenKind();
  } else {
    kind = ReadToken();
  }
  // One hand-back serves one round only; a reader has to ask again for the next.
  FReuseToken = false;
  // Taken anew, because ReadToken may have moved on since current was filled.
  Start = {tokenizer->TokenStartLine(), tokenizer->TokenStartPos(), tokenizer->IncludeDepth()};
  return kind;
}

void TDelphiModuleExplorer::ReportProgress(bool& Aborted) {
  if (!OnProgress) return;
  bool stop = false;
  OnProgress(this, Tokenizer()->LineNr(), stop);
  // Aborted is only ever set, not cleared, so a request made earlier survives a handler that does
  // not ask to stop.
  if (stop) Aborted = true;
}

void TDelphiModuleExplorer::InternalRefresh(bool& Aborted) {
  SetSectionKind(cskUndefined);
  TRoundStart start;
  for (;;) {
    // Stays true when a reader raises, so an error in one declaration does not end the pass.
    // Progress is still reported after such a round, which keeps a broken source abortable.
    bool goOn = true;
    try {
      const TTokenKind kind = NextRoundToken(start);
      if (kind == tkNone) break;
      goOn = DispatchToken(kind);
    } catch (const ETokenError&) {
      // The reader that raised has recorded its message; the loop goes on.
    }
    if (!goOn) break;
    ReportProgress(Aborted);
    if (Aborted) break;
  }
}

bool TDelphiModuleExplorer::DispatchToken(TTokenKind Kind) {
  switch (Kind) {
    case tkIdent: {
      TReservedWord word;
      if (InternalIsMainResWord(word)) {
        bool stop = false;
        DispatchMainWord(word, stop);
        return !stop;
      }
      // The order of these tests decides. A visibility word counts only inside a class and
      // elsewhere is an ordinary identifier; the range test relies on rwPrivate to rwStrict being
      // declared next to each other. An open type section comes before the field case, so within a
      // class an identifier there names a nested type.
      if (FInClass && InternalIsReservedWord(word) && word >= rwPrivate && word <= rwStrict)
        ReadVisSpec(word);
      else if (FSectionKind == cskType)
        ReadType();
      else if (FInClass)
        ReadField(true);
      // Anything else (statements, module-level variables and constants) is passed over.
      return true;
    }
    case tkSymbol:
      if (IsSymbol(u"<")) {
        // Outside a type section "<" is a comparison and is passed over. The result is ignored on
        // purpose of the loop going on: a parameter list that could not be read does not stop the
        // pass.
        if (FSectionKind == cskType && DelphiLanguageMode.load() >= dlmD2009Win32) StartGenericType();
      } else if (IsSymbol(u"[")) {
        if (FAcceptsAttributes) SkipAttribute(1);
      }
      return true;
    case tkKvTag:
      AddKvTag();
      return true;
    default:
      return true;
  }
}

void TDelphiModuleExplorer::DispatchMainWord(TReservedWord Word, bool& Stop) {
  switch (Word) {
    case rwBegin:
    case rwAsm:
      PushMatchWord(Word);
      // Statements follow: no declaration section is open any more (a program's main block
      // after its type section).
      SetSectionKind(cskUndefined);
      if (Word == rwAsm) SkipAsmBlock();
      break;
    case rwCase:
    case rwTry:
      // "case" and "try" are closed by an "end" of their own; without an entry here that "end"
      // would pop the block around them.
      PushMatchWord(Word);
      break;
    case rwEnd:
      PopMatch(true);
      // The "end." of a unit with an initialization or finalization section also closes the
      // section item; an "end" of a statement block inside the section closes only its block.
      if ((FModuleSectionKind == msInitialization || FModuleSectionKind == msFinalization) && MatchStackCount() <= 1)
        PopMatch(true);
      break;
    case rwImplementation:
    case rwInitialization:
    case rwFinalization: {
      // Whatever is still open is closed before the section is added, so an unbalanced block above
      // does not carry over into it.
      UnrollMatchStack();
      TModuleSectionItem* section = AddModuleSection(ResWordToModuleSection(Word));
      // These three words occur in units, so they settle the type of a module whose header did not
      // give one.
      if (FModule && FModule->ModuleType() == mtUnknown) FModule->SetModuleType(mtUnit);
      if (Word == rwImplementation) {
        // Only the first "implementation" sets the line; a repeated one leaves it as it is.
        if (GetImplLineNr() < 0) SetImplLineNr(CurLine0());
        UpdateModuleVisibility();
        // The section item exists by now, so the tree shows the implementation section even when
        // its content is not parsed. Stop makes DispatchToken return False, which ends the
        // top-level loop.
        if (FSkipImplementation) Stop = true;
      } else {
        // Initialization and finalization sections run up to an "end", so they need an entry on
        // the match stack for it to close.
        PushMatchItem(section);
      }
      break;
    }
    case rwVar:
    case rwConst:
    case rwResourceString:
    case rwType:
    case rwThreadVar: {
      // A class section needs a mode other than Delphi 7 and a class, a record or a helper of
      // either. In an interface, for example, the word means that the type declaration is over:
      // the class is left and a module section begins.
      auto* cls = dynamic_cast<TClassItem*>(FCurParent);
      if (FInClass && DelphiLanguageMode.load() != dlmDelphi7Win32 && cls &&
          TCodeItems{ckClass, ckRecord, ckHelper, ckRecordHelper}.Contains(cls->Kind())) {
        AddClassSection(Word);
      } else {
        if (FInClass) SetInClass(false);
        AddModuleCodeSection(Word);
      }
      break;
    }
    case rwLabel:
      SetInClass(false);
      break;
    case rwPacked:
    case rwClass:
    // "interface" may start a type or the interface section of a unit; this switch does not tell
    // them apart and passes both on.
    case rwInterface:
    case rwRecord:
    case rwObject:
    case rwDispInterface:
      ReadClassHeader(Word);
      break;
    case rwConstructor:
    case rwDestructor:
    case rwProcedure:
    case rwFunction:
    case rwOperator:
      ReadProcOrResClause(Word);
      break;
    case rwProperty:
      // Outside a class the word is passed over.
      if (FInClass) ReadProperty();
      break;
    case rwUses:
      UnrollMatchStack();
      ReadUsesClause();
      break;
    default:
      break;
  }
}

// --- code sections ----------------------------------------------------------------------------

void TDelphiModuleExplorer::AddCodeSection(TReservedWord Trigger) {
  CheckIrregularMetaData(CurPrologLine());
  auto* item = TCodeItem::NewChild<TCodeSectionItem>(FCurParent);
  item->SetLineNr(CurLine0());
  item->SetItemStartPos(TokenStart());
  item->SetVisibility(FCurVisibility);
  item->SetDeclEndPos(CurLine0(), Tokenizer()->CurPos() - 1);
  TCodeSectionKind kind = cskUndefined;
  switch (Trigger) {
    case rwVar: kind = cskVar; break;
    case rwConst: kind = cskConst; break;
    case rwResourceString: kind = cskResourceString; break;
    case rwType: kind = cskType; break;
    case rwLabel: kind = cskLabel; break;
    case rwThreadVar: kind = cskThreadVar; break;
    default: break;
  }
  if ((Trigger == rwVar || Trigger == rwThreadVar) && FInClass && AfterClassWord()) {
    kind = Trigger == rwVar ? cskClassVar : cskClassThreadVar;
    item->SetLineNr(FIdentStack[0].Line - 1);
    item->SetItemStartPos(GetPrevIdentPos(0));
    CheckIrregularMetaData(FIdentStack[0].PrologLine);
  }
  // Set before the item is given its kind: if the item refuses it and is deleted, the parser is
  // still in the right section for the declarations that follow.
  SetSectionKind(kind);
  try {
    item->SetSectionKind(kind);
  } catch (const EBadFormat&) {
    // A refused section leaves no empty item in the tree, and the error goes no further. The item
    // must not be touched after this.
    item->Parent()->DeleteChild(item);
  }
}

void TDelphiModuleExplorer::AddClassSection(TReservedWord Trigger) {
  if (Trigger != rwVar && Trigger != rwConst && Trigger != rwType && Trigger != rwThreadVar) {
    // A section that cannot stand in a class: the class declaration has ended.
    SetInClass(false);
    // From DispatchMainWord only "resourcestring" gets here. BadFormat raises, so no section is
    // added below.
    BadFormat();
  }
  AddCodeSection(Trigger);
}

void TDelphiModuleExplorer::AddModuleCodeSection(TReservedWord Trigger) {
  // Sections directly under the module or an include file only switch the section kind and create
  // no item. Under another parent, such as a routine whose local "var" is met, the module's
  // section kind stays as it was.
  if (FCurParent != FModule && !dynamic_cast<TIncludeFileItem*>(FCurParent)) return;
  // "array of const" and "T = type Integer" start no section.
  if (Trigger == rwConst && PrevTokenIs(u"of")) return;
  if (Trigger == rwType && FPrevToken == u"=") return;
  switch (Trigger) {
    case rwVar: SetSectionKind(cskVar); break;
    case rwConst: SetSectionKind(cskConst); break;
    case rwResourceString: SetSectionKind(cskResourceString); break;
    case rwType: SetSectionKind(cskType); break;
    case rwLabel: SetSectionKind(cskLabel); break;
    case rwThreadVar: SetSectionKind(cskThreadVar); break;
    default: break;
  }
}

// --- uses clauses -----------------------------------------------------------------------------

void TDelphiModuleExplorer::ReadUsesClause() {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  auto* clause = TCodeItem::NewChild<TUsesClause>(FCurParent);
  clause->SetLineNr(CurLine0());
  clause->SetPrologLine(CurPrologLine());
  clause->SetItemStartPos(TokenStart());
  clause->SetVisibility(FCurVisibility);

  // Filter and directive flag are changed for this clause only. They are put back after the outer
  // catch, so a malformed clause restores them as well.
  const TTokens savedFilter = FTokenFilter;
  FTokenFilter += tkDirective;
  FAcceptDirectives = false;
  FHasDirective = false;
  // Starts recording the clause's text, which FormatEndMark hands over at the end.
  tokenizer->Mark();
  try {
    // One unit per round. For "uses A, B in 'b.pas';" the first round adds A with an empty path
    // and goes on at the comma; the second adds B with its path and leaves at the semicolon.
    for (;;) {
      QString name;
      QString path;
      try {
        name = TokenizerHelper()->ReadSimpleQualifiedName();
        if (IsIdent(u"in")) {
          const TTokenKind kind = ReadToken();
          // An unterminated string arrives as an error token.
          if (kind != tkString && !(kind == tkError && tokenizer->TokenView().startsWith(u'\''))) BadFormat();
          // A string that cannot be converted only records a message; the clause is read on and
          // the unit is still added.
          if (!SourceStrToStr(tokenizer->TokenView(), path))
            FErrors->AddMessageLineFmt(QStringLiteral("Error in uses clause (unterminated string)"),
                                       tokenizer->LineNr(), TokenStart(), smtError);
          ReadToken();
        }
        if (IsIdent(u"as")) {
          TReservedWord word;
          // A main reserved word cannot be an alias. The alias is checked but not stored.
          if (ReadToken() != tkIdent || InternalIsMainResWord(word)) BadFormat();
          ReadToken();
        }
      } catch (const ETokenError&) {
        // A name read before the error is kept: "A in ;" still adds A, with an empty path. Errors
        // found after the regular AddUnit below lie outside this try block, so no unit is added
        // twice.
        if (!name.isEmpty()) clause->AddUnit(name, path);
        throw;
      }
      clause->AddUnit(name, path);
      if (tokenizer->TokenKind() != tkSymbol) BadFormat();
      if (IsSymbol(u",")) continue;
      if (!IsSymbol(u";")) BadFormat();
      break;
    }
    clause->SetUsesList(tokenizer->FormatEndMark(false));
    // Conditional directives are consumed by the preprocessor and never reach the token pump;
    // the clause's text still holds them.
    const QString& list = clause->UsesList();
    if (list.contains(QStringLiteral("{$")) || list.contains(QStringLiteral("(*$"))) FHasDirective = true;
  } catch (const ETokenError&) {
    clause->SetBadFormat(true);
    // Text up to the offending token is kept as long as the mark is still open; otherwise the list
    // is empty.
    clause->SetUsesList(tokenizer->Marking() ? tokenizer->FormatEndMark(false) : QString());
  }
  FTokenFilter = savedFilter;
  FAcceptDirectives = true;
  // The token that broke off a malformed clause may begin the next declaration, so it is
  // considered for the next round.
  CheckReusableToken();
  SetDeclEndAtSemicolon(clause);
  clause->SetHasDirective(FHasDirective);
}

// --- local code of one routine ----------------------------------------------------------------

void TDelphiModuleExplorer::InternalRefreshLocalCode(TProcItem* P, bool IncludeBody, bool& Aborted) {
  SetSectionKind(cskUndefined);
  SetCurVisibility(scDefault);
  bool inCode = false;
  TRoundStart start;
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  for (;;) {
    // Without the body the loop ends on reaching the line of the routine's "begin", compared from
    // 0. With a null P this test does not apply and the loop runs until the tokens end or it is
    // aborted.
    if (!IncludeBody && P && tokenizer->LineNr() - 1 >= P->BeginLine()) break;
    try {
      const TTokenKind kind = NextRoundToken(start);
      if (kind == tkNone) break;
      TReservedWord word;
      if (kind == tkIdent && InternalIsMainResWord(word)) {
        switch (word) {
          case rwBegin:
          case rwAsm:
            PushMatchWord(word);
            inCode = true;
            if (word == rwAsm) SkipAsmBlock();
            break;
          case rwEnd: {
            TCodeItem* before = FCurParent;
            PopMatch(true);
            // An "end" that leaves FCurParent alone closed an inner block, and statements go on. A
            // changed parent means that a routine was closed, so declarations may follow.
            if (FCurParent != before) inCode = false;
            break;
          }
          case rwVar:
          case rwConst:
          case rwResourceString:
          case rwType:
          case rwLabel:
          case rwThreadVar:
            AddCodeSection(word);
            // Local types get a section item but no items of their own; their text is skipped
            // here, which is why the identifier switch below has no case for a type section.
            if (word == rwType) SkipLocalType();
            if (word == rwLabel) SkipLabel();
            break;
          case rwCase:
          case rwTry:
            PushMatchWord(word);
            break;
          case rwProcedure:
          case rwFunction: {
            TCodeItem* before = FCurParent;
            ReadProcOrResClause(word);
            // A changed parent shows that a nested routine was entered. Its declaration part
            // starts afresh, so the section kind of the outer routine must not apply to it.
            if (FCurParent != before) {
              inCode = false;
              SetSectionKind(cskUndefined);
            }
            break;
          }
          default:
            break;
        }
      } else if (kind == tkIdent) {
        // Identifiers inside statements are no declarations. Before "begin", one without an open
        // section is an error, and a local "threadvar" section is treated the same way.
        if (!inCode) {
          switch (FSectionKind) {
            case cskUndefined:
            case cskThreadVar:
              BadFormat();
              break;
            case cskVar:
            case cskClassVar:
            case cskConst:
            case cskResourceString:
            case cskClassThreadVar:
              ReadField(false);
              break;
            default:
              break;
          }
        }
      } else if (kind == tkSymbol && IsSymbol(u"[")) {
        if (FAcceptsAttributes) SkipAttribute(1);
      }
    } catch (const ETokenError&) {
      // Recorded by the reader; the loop goes on.
    }
    ReportProgress(Aborted);
    if (Aborted) break;
  }
}

void TDelphiModuleExplorer::SkipLocalType() {
  for (;;) {
    const TTokenKind kind = ReadToken();
    if (kind == tkNone) break;
    TReservedWord word;
    if (kind == tkIdent && InternalIsMainResWord(word)) {
      if (word == rwBegin || word == rwAsm || word == rwEnd || word == rwVar || word == rwConst ||
          word == rwResourceString || word == rwLabel || word == rwThreadVar)
        break;
      if (word == rwProcedure || word == rwFunction) {
        // A procedural type ("= procedure", "reference to function") goes on; anything else is
        // a nested routine.
        if (FPrevToken == u"=" || PrevTokenIs(u"to")) continue;
        break;
      }
      // Skipped as a whole, because the record's own "end" would otherwise stop this loop.
      if (word == rwRecord) SkipAnonymousRecord();
      continue;
    }
    // Bracketed lists are read in one go: the "var" in "procedure(var A: Integer)" would otherwise
    // look like a new section and end the loop early.
    if (kind == tkSymbol) {
      QString skipped;
      if (IsSymbol(u"("))
        TokenizerHelper()->ReadParamList(u'(', u')', skipped, true);
      else if (IsSymbol(u"["))
        TokenizerHelper()->ReadParamList(u'[', u']', skipped, true);
    }
  }
  // The word that stopped the loop belongs to the caller, which has to see it in its next round.
  CheckReusableToken();
}

void TDelphiModuleExplorer::SkipLabel() {
  TReservedWord word;
  // Either check raises through BadFormat; the local-code loop catches that and goes on.
  if (ReadToken() != tkIdent || InternalIsMainResWord(word)) BadFormat();
  if (ReadToken() != tkSymbol || !IsSymbol(u";")) BadFormat();
}

}  // namespace kyx
