// The Pascal parser core: construction, the refresh sequence, the token pump with comment and
// attribute association, reserved-word tests, messages and the state the grammar keeps.
#include "Parser/CustomPascalExplorers.h"

#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/ParseMessages.h"
#include "Engine/ParsingLocks.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <utility>

namespace kyx {

namespace {

// Target becomes Text. The text is copied into Target's own buffer when Target holds it
// alone, so a string kept from token to token needs no new memory for each token.
void AssignText(QString& Target, QStringView Text) {
  // A shared buffer gets replaced as a whole, which leaves the other holders' text alone and
  // avoids copying old text only to overwrite it. Text must not be a view into Target, since the
  // resize below may move or shorten what it points at.
  if (!Target.isDetached()) {
    Target = Text.toString();
    return;
  }
  Target.resize(Text.size());
  // The size counts UTF-16 units, so five characters copy ten bytes. An empty view may have a null
  // pointer and is kept away from memcpy.
  if (!Text.isEmpty()) std::memcpy(Target.data(), Text.data(), size_t(Text.size()) * sizeof(QChar));
}

// The debug-log category of the parser's trace (bit 28).
constexpr uint32_t ParserTraceCategory = 268435456u;

// Reserved words that may stand inside a bracketed list opened by "(" or "[". "strict" is
// one too: it only has a meaning before private and protected, and is a valid parameter name.
constexpr TReservedWords ParamListWords{
    rwStrict,
    rwVar,      rwConst,    rwObject,    rwProcedure, rwFunction, rwOperator,  rwPrivate,   rwProtected,
    rwPublic,   rwPublished, rwAutomated, rwForward,  rwExternal, rwOverload,  rwUnsafe,    rwRegister,
    rwPascal,   rwCdecl,    rwVarArgs,   rwStdcall,   rwExport,   rwSafecall,  rwFar,       rwVirtual,
    rwDynamic,  rwAbstract, rwMessage,   rwOverride,  rwStatic,   rwReintroduce, rwFinal,   rwRead,
    rwWrite,    rwAdd,      rwRemove,    rwIndex,     rwImplements, rwStored,  rwDefault,   rwNodefault,
    rwReadOnly, rwWriteOnly, rwDispID,   rwDeprecated, rwPlatform, rwLibrary,  rwExperimental, rwAlign};

// Holds the change lock of a refresh. The normal end releases it through Finish, where
// OnChange may raise; when an exception ends the refresh, the destructor releases it without
// letting a second exception escape.
class TChangeLockHold {
public:
  explicit TChangeLockHold(TModuleExplorer* AExplorer) : FExplorer(AExplorer) { FExplorer->LockChange(); }
  // FExplorer is null once Finish has run, so the lock is released once on either way out.
  ~TChangeLockHold() {
    if (!FExplorer) return;
    try {
      FExplorer->UnLockChange();
    } catch (...) {
      // The exception that ends the refresh is the one the caller gets.
    }
  }
  // A copy would release the same lock a second time.
  TChangeLockHold(const TChangeLockHold&) = delete;
  TChangeLockHold& operator=(const TChangeLockHold&) = delete;
  // The pointer is cleared before the unlock, so if OnChange raises, the destructor does not
  // unlock again. Call it once at most: a second call would go through a null pointer.
  void Finish() { std::exchange(FExplorer, nullptr)->UnLockChange(); }

private:
  TModuleExplorer* FExplorer;
};

}  // namespace

// --- hooks --------------------------------------------------------------------------------------

std::unique_ptr<TExplorerMetricsHandler> CreateNullMetricsHandler(TModuleExplorer* AExplorer) {
  // The base handler stands in where no metrics are wanted; CheckMetricsParent asks IsNull and
  // then spares the calls for body tokens.
  return std::make_unique<TExplorerMetricsHandler>(AExplorer);
}

// Hooks that other units may replace. Users load the value once into a local, so the null test and
// the call see the same function even if another thread changes the hook in between.
std::atomic<TExplorerMetricsHandlerClass> PascalMetricsHandlerClass{&CreateNullMetricsHandler};
std::atomic<TDesignInfoExtractorClass> PascalDesignInfoExtractor{nullptr};

// --- construction -------------------------------------------------------------------------------

TCustomPascalModuleExplorer::TCustomPascalModuleExplorer()
    : FTokenizerHelper(std::make_unique<TPascalTokenizerHelper>(this)) {
  FFilter = TCodeItems{ckProcedure};
  ClearIdentStack();
}

TCustomPascalModuleExplorer::~TCustomPascalModuleExplorer() {
  FIncludeStack.clear();
  FMatchStack.clear();
  // The helper was built with a pointer to this explorer, so it is released while the explorer's
  // other members still exist.
  FTokenizerHelper.reset();
}

void TCustomPascalModuleExplorer::Init() {
  TModuleExplorer::Init();
  TModuleExplorerOptions* options = ExplorerOptions();
  // Without options, conditions are evaluated and the comment settings keep the values they have.
  FTokenizerHelper->SetParserEvaluatesConditions(options ? options->ParserEvaluatesConditions() : true);
  FFilter = TCodeItems{ckProcedure};
  if (options) {
    FDetailedMetaDataHints = options->DetailedMetaDataHints();
    FCommentAssociationMode = options->CommentAssociationMode();
    FEmptyLineUnassociatesComment = options->EmptyLineUnassociatesComment();
    // The guard covers the reading of the signature and is released at the end of this block.
    TParsingLockGuard lock;
    FCommentSignature = options->CommentSignature();
  }
}

std::unique_ptr<TExplorerMetricsHandler> TCustomPascalModuleExplorer::CreateMetricsHandler() {
  const TExplorerMetricsHandlerClass handlerClass = PascalMetricsHandlerClass.load();
  // The hook may be null or may return no handler; both cases fall back to the null handler,
  // because ReadToken hands comments to the handler without testing for null.
  std::unique_ptr<TExplorerMetricsHandler> handler = handlerClass ? handlerClass(this) : nullptr;
  return handler ? std::move(handler) : CreateNullMetricsHandler(this);
}

TPreprocessedPascalTokenizer* TCustomPascalModuleExplorer::GetTokenizer() const {
  return FTokenizerHelper ? FTokenizerHelper->Tokenizer() : nullptr;
}

int TCustomPascalModuleExplorer::GetImplLineNr() const { return FModule ? FModule->ImplLineNr() : -1; }

int TCustomPascalModuleExplorer::GetIntfLineNr() const { return FModule ? FModule->IntfLineNr() : -1; }

// --- refresh ------------------------------------------------------------------------------------

void TCustomPascalModuleExplorer::ResetParseState() {
  // Puts back the state that one text could pass on to the next. FCurParent, FCurRegion and, for a
  // full refresh, FSectionKind are not covered and are set by the callers afterwards.
  FPrevToken.clear();
  FPrevLine = 0;
  FPrevPos = 0;
  ResetPrologLines();
  FAttributeLevel = 0;
  FHasDirective = false;
  ClearIdentStack();
  FInClass = false;
  FInMethodBlock = false;
  FInlineConst = false;
  // Zero in the modes that take no signature, and also when the signature is empty, because the
  // size is worked out before the mode is changed below.
  FCommentSignatureSize = SignatureCommentModes.Contains(FCommentAssociationMode)
                              ? static_cast<int32_t>(FCommentSignature.size())
                              : 0;
  // A mode that needs a signature without one associates every comment.
  if (SignatureCommentModes.Contains(FCommentAssociationMode) && FCommentSignature.isEmpty())
    FCommentAssociationMode = camEnabled;
  FReuseToken = false;
  FAcceptDirectives = true;
  // Every text starts outside the initialization and finalization sections: the section the
  // previous text ended in changes how "end" and anonymous methods read.
  FModuleSectionKind = msInterface;
  FIncludeStack.clear();
  FMatchStack.clear();
  // The entry for the module is the floor of the stack: a size of 1 means that no block is open,
  // which PushMatchWord, PopMatch and UnrollMatchStack rely on.
  FMatchStack.push_back(TMatchEntry{FModule, rwBegin});
  // Kinds in this filter are dealt with inside ReadToken and not returned. Tags are returned only
  // when the item filter asks for ckKvTag.
  FTokenFilter = TTokens{tkComment, tkDirective, tkKvTag};
  if (FFilter.Contains(ckKvTag)) FTokenFilter.Exclude(tkKvTag);
}

void TCustomPascalModuleExplorer::DoRefresh(TStrings* Code, bool AsMethodDecl) {
  TChangeLockHold lock(this);
  DoRefreshLocked(Code, nullptr, AsMethodDecl);
  // Reached only on the normal way out; an exception leaves the release to the destructor of the
  // hold.
  lock.Finish();
}

void TCustomPascalModuleExplorer::DoRefresh(const QString& Code, bool AsMethodDecl) {
  TChangeLockHold lock(this);
  DoRefreshLocked(nullptr, &Code, AsMethodDecl);
  lock.Finish();
}

// Runs a whole refresh: load the text, parse it into a cleared module, close what is open, then
// warn and link. At most one of Code and CodeText is given; with neither, the parse is skipped and
// the later steps run on the empty module.
void TCustomPascalModuleExplorer::DoRefreshLocked(TStrings* Code, const QString* CodeText, bool AsMethodDecl) {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  // Declared first so that it runs last: ModuleReparsed below still gets the tokenizer with its
  // text. It also drops the callback that holds a pointer to this explorer.
  struct TTokenizerCleanup {
    TPreprocessedPascalTokenizer* Tok;
    ~TTokenizerCleanup() {
      Tok->ClearConditionState();
      Tok->Clear();
      Tok->OnEmptyLine = nullptr;
    }
  } cleanup{tok};

  Clear();
  FTokenizerHelper->RefreshCompilerContext();
  bool aborted = false;
  FModule->SetIntfLineNr(-1);
  // An implementation line of 0 makes the whole text implementation; -1 means that the section has
  // not been met yet.
  FModule->SetImplLineNr(FForceImplementation ? 0 : -1);
  FModule->SetLanguage(PascalLanguage);

  tok->ClearConditionState();
  if (Code || !CodeText)
    tok->LoadCode(Code);
  else
    tok->LoadCode(*CodeText);
  // The name is cleared for a module without one, so that the name from an earlier text does not
  // remain.
  if (!FModule->FileName().isEmpty())
    tok->SetCurrentFileName(QFileInfo(FModule->FileName()).absoluteFilePath());
  else
    tok->SetCurrentFileName(QString());

  if (Code || CodeText) {
    // These members point into the module's tree or into the temporary state of the parse. They
    // are cleared on every way out of this block, before linking, which works from the module
    // alone.
    struct TParseStateCleanup {
      TCustomPascalModuleExplorer* Self;
      ~TParseStateCleanup() {
        Self->FCurParent = nullptr;
        Self->FCurRegion = nullptr;
        Self->FInClass = false;
        Self->FIncludeStack.clear();
      }
    } stateCleanup{this};

    ResetParseState();
    FSectionKind = cskUndefined;
    // Assigned directly and before UpdateModuleVisibility, which acts only when the current parent
    // is at module level.
    FCurParent = FModule;
    UpdateModuleVisibility();
    FCurRegion = FModule->Regions();
    FCurRegion->SetLineNr(0);

    // ReadToken has to see comments and directives itself, so the tokenizer gets an empty filter
    // and FTokenFilter does the selection afterwards.
    tok->SetFilter(TTokens{});
    tok->SetExtractNumbers(true);
    tok->SetCommentMode(FCommentSignatureSize > 0 ? cmSignature : cmIgnore);
    tok->SetExtractCommentData(true);
    tok->SetUseErrorToken(!AsMethodDecl);
    if (FEmptyLineUnassociatesComment)
      tok->OnEmptyLine = [this](TObject*) { TokenizerEmptyLine(); };
    else
      tok->OnEmptyLine = nullptr;

    // The metrics handler is prepared before ReadModuleType reads the first token.
    PrepareInternalRefresh();
    // A bare method declaration has no module heading. SetInClass(true) treats the module as the
    // enclosing class: it pushes a second stack entry, which the unrolling below takes off again.
    if (AsMethodDecl)
      SetInClass(true);
    else
      ReadModuleType();
    InternalRefresh(aborted);

    // Close what the text left open.
    if (FForceImplementation) {
      // No heading was read in this mode, so the module's range is set by hand to the whole text.
      FModule->SetLineNr(0);
      FModule->SetEndLine(tok->LineNr() - 1);
    }
    if (FMatchStack.size() > 1) {
      UnrollMatchStack();
      FModule->SetEndLine(tok->LineNr() - 1);
    } else if (FModule->EndLineValue() == 0 && tok->LineNr() > 0) {
      FModule->SetEndLine(tok->LineNr() - 1);
    }
    // Comes after the end line is settled, since the open regions take it as their own.
    UnrollRegions();
  }

  // An aborted parse leaves a partial tree, in which linking would report partners as missing that
  // were merely not read.
  if (!aborted) {
    EmitClassWarnings();
    LinkClassMethods();
    LinkProcedures();
    // Design info and metrics concern a complete module, so they are left out for a single
    // declaration and when the implementation was skipped.
    if (!AsMethodDecl && !FSkipImplementation) {
      ExtractDesignInfo(FModule);
      FMetricsHandler->ModuleReparsed(tok);
    }
  }
  // The tree is read: its lists keep no room for children that do not come.
  FModule->FitChildLists();
}

void TCustomPascalModuleExplorer::RefreshLocalCode(TProcItem* P, TStrings* Code) {
  // Leaves a routine alone if its implementation is a separate item or if it has no line in a
  // text.
  if (!P || P->Impl() || P->LineNr() < 0) return;
  TModuleItem* module = P->GetParentModule();
  // A routine outside any module has no tree to parse into.
  if (!module) return;
  TChangeLockHold lock(this);
  // A routine of the explorer's own module is parsed in place: dropping the module would free
  // the routine itself.
  if (module != FModule) {
    // The order matters: the old module is let go while the ownership flag still speaks for it,
    // and the flag is cleared before the routine's module is set, so that this module is borrowed
    // and not owned.
    SetModule(nullptr);
    FOwnsModule = false;
    SetModule(module);
  }
  // Parses with a temporary region root and without asking for the body. The call takes a second
  // hold of its own; the outer one also covers the change of module.
  RefreshProcImplementation(P, Code, false, false);
  lock.Finish();
}

void TCustomPascalModuleExplorer::RefreshProcImplementation(TProcItem* P, TStrings* Code, bool ExtractRegions,
                                                            bool IncludeBody) {
  // The same conditions as in RefreshLocalCode, tested again because this method can be called
  // directly.
  if (!P || P->Impl() || P->LineNr() < 0 || !FModule) return;
  TChangeLockHold lock(this);
  RefreshProcImplementationLocked(P, Code, ExtractRegions, IncludeBody);
  lock.Finish();
}

void TCustomPascalModuleExplorer::RefreshProcImplementationLocked(TProcItem* P, TStrings* Code, bool ExtractRegions,
                                                                  bool IncludeBody) {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  // Declared before the cleanup below, so on an exception the cleanup clears FCurRegion first and
  // the temporary root is freed after it.
  std::unique_ptr<TSourceRegion> tempRoot;
  struct TLocalCleanup {
    TCustomPascalModuleExplorer* Self;
    TPreprocessedPascalTokenizer* Tok;
    ~TLocalCleanup() {
      Tok->ClearConditionState();
      Tok->Clear();
      Self->FCurParent = nullptr;
      Self->FCurRegion = nullptr;
      Self->FInClass = false;
      Self->FIncludeStack.clear();
      Self->FMatchStack.clear();
    }
  } cleanup{this, tok};

  while (P->ChildCount() > 0) P->DeleteChild(P->Last());
  // The children are already gone at this point, so none of the state set here can refer to them.
  ResetParseState();
  FCurParent = P;
  UpdateModuleVisibility();
  // Regions found in the routine go either into the module's tree or into a root that is thrown
  // away on return.
  if (ExtractRegions) {
    FCurRegion = FModule->Regions();
  } else {
    tempRoot = std::make_unique<TSourceRegion>();
    FCurRegion = tempRoot.get();
  }

  tok->ClearConditionState();
  tok->LoadCode(Code);
  tok->SetCurrentFileName(FModule->FileName().isEmpty() ? QString()
                                                        : QFileInfo(FModule->FileName()).absoluteFilePath());
  tok->SetFilter(TTokens{});
  tok->SetCommentMode(FCommentSignatureSize > 0 ? cmSignature : cmIgnore);
  tok->SetExtractCommentData(true);
  tok->SetUseErrorToken(true);
  PrepareInternalRefresh();
  // Without text the method has only removed the routine's old children.
  if (Code && Code->Count() > 0) {
    tok->SetLinePos(P->HeaderEndLine() + 1, P->HeaderEndPos() + 1, false);
    bool aborted = false;
    try {
      InternalRefreshLocalCode(P, IncludeBody, aborted);
    } catch (const ENoMoreTokens&) {
      // The body ran to the end of the text.
    }
  }
  // The regions of the temporary root go with it; the current region must not outlive it.
  FCurRegion = nullptr;
}

void TCustomPascalModuleExplorer::PrepareInternalRefresh() { FMetricsHandler->PrepareReparse(GetTokenizer()); }

void TCustomPascalModuleExplorer::ReadModuleType() {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  // The heading's fields are reset first, so a text without a heading does not show those of the
  // text before.
  FModule->SetModuleType(mtUnknown);
  FModule->SetHintDirectives(THintDirectives{});
  FModule->SetDeprecatedInfo(QString());
  if (FForceImplementation) return;
  const TTokenKind kind = ReadToken();
  TModuleType mt = mtUnknown;
  // ConvertModuleType decides whether the first word opens a module. If not, the type stays
  // unknown and the token is marked for reuse, so that the grammar still gets it.
  if (kind == tkIdent && ConvertModuleType(tok->Token(), mt)) {
    FModule->SetModuleType(mt);
    UpdateModuleVisibility();
    FModule->SetLineNr(tok->LineNr() - 1);
    FModule->SetItemStartPos(tok->TokenStartPos());
    // Taken before the name is read, because ReadToken clears the prolog lines once it moves past
    // an identifier.
    FModule->SetPrologLine(CurPrologLine());
    if (mt != mtUnit) SetImplLineNr(0);
    try {
      FModule->SetName(FTokenizerHelper->ReadSimpleQualifiedName());
      ReadHintDirs(FModule, true, true, false);
    } catch (const Exception&) {
      // A broken heading marks the module and does not end the refresh; the rest of the text is
      // still parsed.
      FModule->SetBadFormat(true);
    }
    FModule->SetDeclEndPos(tok->LineNr() - 1, tok->CurPos() - 1);
  } else {
    FReuseToken = true;
  }
}

void TCustomPascalModuleExplorer::ReadHintDirs(TCodeItem* /*Item*/, bool StartAtCurToken, bool /*UseBadFormat*/,
                                               bool /*Separated*/) {
  // This version knows no hint directives. It moves to the next token, or stays where it is when
  // the caller already stands on the token to look at.
  if (StartAtCurToken) return;
  ReadToken();
  CheckReusableToken();
}

void TCustomPascalModuleExplorer::ReadRecordVariantSection(TClassItem* /*Rec*/) {
  // BadFormat throws, so with this version PushMatchWord does not get past its call.
  BadFormat(QStringLiteral("variant records not supported"));
}

// --- the token pump ------------------------------------------------------------------------------

void TCustomPascalModuleExplorer::TokenizerEmptyLine() { FCommentLine = -1; }

// True from the routine's own "begin" or "asm" until PopMatch closes it; nested blocks do not
// change it.
bool TCustomPascalModuleExplorer::InRoutineBody() const { return FInMethodBlock; }

// Tells whether a body token can be credited to a routine. Only a TProcItem as current parent
// gives true; a missing begin line is traced but still accepted. An include file marker gives
// false without a trace, since a file may well be included inside a body.
bool TCustomPascalModuleExplorer::CheckMetricsParent() {
  // The null handler does nothing with the tokens: no call, no check.
  if (!FMetricsHandler || FMetricsHandler->IsNull()) return false;
  const TPreprocessedPascalTokenizer* tok = GetTokenizer();
  const QString fileName = FModule ? FModule->FileName() : QString();
  if (auto* proc = dynamic_cast<TProcItem*>(FCurParent)) {
    if (proc->BeginLineValue() < 1)
      OutputDebugStrFmt(u"invalid BeginLineValue %d while parsing line %d in %s",
                        {proc->BeginLineValue(), tok->LineNr(), fileName}, 0);
    return true;
  }
  if (!FCurParent)
    OutputDebugStrFmt(u"unexpected nil parent while parsing line %d in %s", {tok->LineNr(), fileName}, 0);
  else if (!dynamic_cast<TIncludeFileItem*>(FCurParent))
    OutputDebugStrFmt(u"unexpected class type %s while parsing line %d in %s",
                      {QString::fromLatin1(FCurParent->ClassName()), tok->LineNr(), fileName}, 0);
  return false;
}

void TCustomPascalModuleExplorer::HandleCommentToken() {
  const TPreprocessedPascalTokenizer* tok = GetTokenizer();
  const TCommentData& data = tok->CommentData();
  const QStringView token = tok->TokenView();
  const int opening = token.startsWith(u'{') ? 1 : 2;
  const QStringView signature = token.mid(qMin<qsizetype>(opening, token.size()), FCommentSignatureSize);
  bool associate = false;
  switch (FCommentAssociationMode) {
    case camEnabled:
      associate = true;
      break;
    case camDisabled:
      break;
    case camSignOnly:
      // Only a comment with the signature counts; one without it may still be misplaced inside a
      // class, so it is checked before it is dropped.
      associate = signature == QStringView(FCommentSignature);
      if (!associate) CheckIrregularMetaData(data.StartLine - 1);
      break;
    case camSignUnassociate:
      associate = signature != QStringView(FCommentSignature);
      if (!associate) {
        // In this mode a comment with the signature cuts the link: it also cancels the comment
        // remembered before it.
        FCommentLine = -1;
        CheckIrregularMetaData(data.StartLine - 1);
      }
      break;
  }
  if (!associate) return;
  if (!data.LineComment)
    CheckIrregularMetaData(data.StartLine - 1);
  else if (FCommentLine < 0)
    FCommentLine = data.StartLine - 1;
}

// Remembers the current token as the previous one, then reads until a token comes that the filter
// lets through. Comments and directives take effect on the way, so one call can change regions,
// prolog lines and warnings. FReuseToken is not consulted here.
TTokenKind TCustomPascalModuleExplorer::ReadToken() {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  FPrevLine = tok->LineNr();
  FPrevPos = tok->CurPos();
  const QStringView token = tok->TokenView();
  if (tok->TokenKind() == tkIdent) {
    // The two entries swap places, so the new entry reuses the buffer of the oldest one.
    std::swap(FIdentStack[0], FIdentStack[1]);
    TIdentPos& entry = FIdentStack[0];
    AssignText(entry.Ident, token);
    entry.Line = tok->LineNr();
    entry.Column = FPrevPos;
    // The prolog line is saved with the identifier before the reset, so the grammar can still ask
    // for it after reading on. Identifiers within an attribute's brackets leave the pending prolog
    // for the declaration that follows.
    entry.PrologLine = CurPrologLine();
    if (FAttributeLevel < 1) ResetPrologLines();
  }
  // Copied before the tokenizer moves on, as the view shows only its current token.
  AssignText(FPrevToken, token);

  TTokenKind kind;
  for (;;) {
    kind = tok->ReadToken();
    // A comment is no prolog of what follows a directive the tokenizer handled itself (a
    // condition, an include file) or inactive code: as for a directive returned.
    if (tok->PassedDirective()) FCommentLine = -1;
    switch (kind) {
      case tkNone:
      case tkKvTag:
        ResetPrologLines();
        break;
      // The error is reported here, and the token is still returned, because tkError is not in the
      // filter.
      case tkError:
        ResetPrologLines();
        FErrors->AddMessageLineFmt(QStringLiteral("Invalid token"), tok->LineNr(), tok->TokenStartPos(), smtError);
        break;
      case tkIdent:
        if (InRoutineBody()) {
          // Numbers in a constant declared inside a body are not reported to the metrics handler;
          // the flag lasts until the next semicolon.
          if (tok->TokenView().compare(u"const", Qt::CaseInsensitive) == 0) FInlineConst = true;
          if (CheckMetricsParent()) FMetricsHandler->MethodIdentToken(FCurParent, tok);
        }
        break;
      case tkComment:
        HandleCommentToken();
        FMetricsHandler->CommentToken(tok);
        break;
      // A directive separates a comment from the declaration after it, so the pending comment is
      // dropped. The attribute line is kept.
      case tkDirective:
        FCommentLine = -1;
        FHasDirective = true;
        HandleDirective(tok->Token());
        break;
      case tkString:
        if (InRoutineBody() && !tok->InAsmBlock() && CheckMetricsParent())
          FMetricsHandler->MethodStringToken(FCurParent, tok);
        break;
      case tkSymbol: {
        const QStringView symbol = tok->TokenView();
        // Symbols of more than one character, such as ":=", give the null character and so match
        // none of the single-character tests.
        const char16_t first = symbol.size() == 1 ? symbol[0].unicode() : u'\0';
        if (first == u';') FInlineConst = false;
        if (FAcceptsAttributes) {
          if (first == u'[') {
            ++FAttributeLevel;
            // The first bracket of the outermost level marks the attribute's line. For "[A] [B]"
            // the second one leaves it alone, and in "[A([1])]" the inner bracket only raises the
            // level to 2.
            if (FAttributeLevel == 1 && FAttributeLine < 0) FAttributeLine = tok->LineNr() - 1;
          } else if (first == u']') {
            // A "]" without a partner leaves the level at 0.
            if (FAttributeLevel >= 1) --FAttributeLevel;
          } else if (FAttributeLevel < 1) {
            // Any other symbol outside the brackets ends the prolog: what stood before it does not
            // belong to the next declaration.
            ResetPrologLines();
          }
        } else {
          ResetPrologLines();
        }
        break;
      }
      case tkNumber:
        if (InRoutineBody() && !FInlineConst && CheckMetricsParent())
          FMetricsHandler->MethodNumberToken(FCurParent, tok);
        break;
    }
    // The end of the text always ends the pump, whatever the filter holds.
    if (kind == tkNone || !FTokenFilter.Contains(kind)) break;
  }
  return kind;
}

// --- reserved words -----------------------------------------------------------------------------

bool TCustomPascalModuleExplorer::InternalIsReservedWord(TReservedWord& RW) {
  const TPreprocessedPascalTokenizer* tok = GetTokenizer();
  if (!kyx::IsReservedWord(tok->TokenView(), RW)) return false;
  // With qualified keywords, a word after a dot is a name: in "Foo.Begin" the "Begin" opens no
  // block.
  if (FQualifiedKeywords && tok->PrevTokenView() == u".") return false;
  // "operator" is reserved only directly after "class". FIdentStack[0] holds the last identifier
  // before the current token, which is why ReadToken records it before moving on.
  if (RW == rwOperator) return FIdentStack[0].Ident.compare(QLatin1String("CLASS"), Qt::CaseInsensitive) == 0;
  return true;
}

bool TCustomPascalModuleExplorer::InternalIsMainResWord(TReservedWord& RW) {
  const TPreprocessedPascalTokenizer* tok = GetTokenizer();
  // Unlike InternalIsReservedWord, this one first requires an identifier token.
  if (tok->TokenKind() != tkIdent) return false;
  if (!kyx::IsMainResWord(tok->TokenView(), RW)) return false;
  if (FQualifiedKeywords && tok->PrevTokenView() == u".") return false;
  if (RW == rwOperator) return FIdentStack[0].Ident.compare(QLatin1String("CLASS"), Qt::CaseInsensitive) == 0;
  return true;
}

bool TCustomPascalModuleExplorer::IsReservedWord() {
  TReservedWord rw;
  // Asks for the main reserved words, although its name is that of the broader test.
  return InternalIsMainResWord(rw);
}

void TCustomPascalModuleExplorer::CheckReservedWord() {
  TReservedWord rw;
  if (InternalIsMainResWord(rw)) BadFormat();
}

// Checks a word inside a bracketed list by the bracket that opened it. After "(" or "[" a word
// such as "var" passes while "begin" throws. After "<" the words class, record and constructor
// pass, as constraints like "<T: class, constructor>" need them. Another opening character means
// no check.
void TCustomPascalModuleExplorer::CheckParamListIdent(QChar StartChar) {
  TReservedWord rw;
  if (StartChar == u'(' || StartChar == u'[') {
    if (InternalIsReservedWord(rw) && !ParamListWords.Contains(rw)) BadFormat();
  } else if (StartChar == u'<') {
    if (InternalIsMainResWord(rw) && rw != rwClass && rw != rwRecord && rw != rwConstructor) BadFormat();
  }
}

// --- messages -----------------------------------------------------------------------------------

void TCustomPascalModuleExplorer::BadFormat() {
  const TPreprocessedPascalTokenizer* tok = GetTokenizer();
  // The text is copied once and used for both the message and the exception. The method does not
  // return, and callers rely on that to leave the construct.
  const QString token = tok->Token();
  FErrors->AddUnexpectedToken(token, tok->LineNr(), tok->TokenStartPos(), smtError);
  throw EBadFormat(TMessageDetails::UnexpectedTokenText(token));
}

void TCustomPascalModuleExplorer::BadFormat(const QString& Msg) {
  const TPreprocessedPascalTokenizer* tok = GetTokenizer();
  FErrors->AddMessageLineFmt(Msg, tok->LineNr(), tok->TokenStartPos(), smtError);
  throw EBadFormat(Msg);
}

void TCustomPascalModuleExplorer::EmitWarning(const QString& Msg) {
  // At the token the tokenizer stands on (a directive it is resolving, a comment inside a
  // list): message lines count from 1, as the tokenizer's.
  const TPreprocessedPascalTokenizer* tok = GetTokenizer();
  // Without a tokenizer the message falls back to the position that ReadToken saved last.
  if (tok)
    FErrors->AddMessageLineFmt(Msg, tok->LineNr(), tok->TokenStartPos(), smtWarning);
  else
    FErrors->AddMessageLineFmt(Msg, FPrevLine, FPrevPos, smtWarning);
}

// --- state --------------------------------------------------------------------------------------

void TCustomPascalModuleExplorer::SetCurParent(TCodeItem* Value) {
  // Setting the same parent again keeps the section. A real change clears it, so a caller that
  // wants a section must set it after this call.
  if (Value == FCurParent) return;
  FCurParent = Value;
  FSectionKind = cskUndefined;
  UpdateModuleVisibility();
}

void TCustomPascalModuleExplorer::UpdateModuleVisibility() {
  // Inside a class or routine the visibility follows other rules and is left alone; it is worked
  // out here only at module level, which includes files read there.
  if (!FModule || (FCurParent != FModule && FCurParent != ModuleLevelParent())) return;
  // Public needs a unit whose implementation line is still -1. A program, whose line was set to 0,
  // is private, and so is a text without a known heading.
  if (FModule->ImplLineNr() >= 0 || FForceImplementation || FModule->ModuleType() != mtUnit)
    FCurVisibility = scPrivate;
  else
    FCurVisibility = scPublic;
}

void TCustomPascalModuleExplorer::SetImplLineNr(int Value) {
  FModule->SetImplLineNr(Value);
  // Declarations read after the section begins get the new visibility.
  UpdateModuleVisibility();
}

void TCustomPascalModuleExplorer::SetIntfLineNr(int Value) { FModule->SetIntfLineNr(Value); }

void TCustomPascalModuleExplorer::SetForceImplementation(bool Value) {
  FForceImplementation = Value;
  UpdateModuleVisibility();
}

void TCustomPascalModuleExplorer::SetInClass(bool Value) {
  // Entering pushes the current parent, so FCurParent must already be the class. Leaving closes
  // all blocks above the module's entry. The flag is stored first, so that a PopMatch run by the
  // unrolling finds it false and does not start another round.
  if (Value == FInClass) return;
  FInClass = Value;
  FAcceptDirectives = !Value;
  if (Value)
    PushMatchItem(FCurParent);
  else
    UnrollMatchStack();
}

void TCustomPascalModuleExplorer::SetSectionKind(TCodeSectionKind Value) {
  // Only real changes are traced, and only while a tokenizer is there to supply the line.
  if (Value != FSectionKind && GetTokenizer()) {
    OutputDebugStrFmt(u"Line %d : changing Section %s => %s",
                      {GetTokenizer()->LineNr(), TCodeSectionKindHelper::GetAsString(FSectionKind),
                       TCodeSectionKindHelper::GetAsString(Value)},
                      ParserTraceCategory);
  }
  FSectionKind = Value;
}

void TCustomPascalModuleExplorer::ResetPrologLines() {
  // Lines count from 0 here, so "none" has to be -1.
  FCommentLine = -1;
  FAttributeLine = -1;
}

int TCustomPascalModuleExplorer::CurPrologLine() const {
  // The prolog starts at the earlier of the two: attribute 4 and comment 6 give 4, no attribute
  // and comment 6 give 6, and neither gives -1.
  if (FAttributeLine >= 0 && (FCommentLine < 0 || FAttributeLine < FCommentLine)) return FAttributeLine;
  return FCommentLine;
}

void TCustomPascalModuleExplorer::ClearIdentStack() {
  // The last field is the prolog line, where -1 stands for none and 0 would mean the first line.
  for (TIdentPos& entry : FIdentStack) entry = TIdentPos{QString(), 0, 0, -1};
}

void TCustomPascalModuleExplorer::CheckIrregularMetaData(int PrologLn) {
  // A negative line means that no comment or attribute was pending. Outside a class nothing is
  // recorded either.
  if (PrologLn < 0) return;
  auto* cls = dynamic_cast<TClassItem*>(FCurParent);
  if (!cls) return;
  TClassItemWarnings warnings = cls->Warnings();
  warnings.Include(cwIrregularMetaData);
  cls->SetWarnings(warnings);
  // With detailed hints each place gets its own message here; otherwise the flag just set makes
  // EmitClassWarnings give one message for the whole class, if the filter lets it through.
  if (FDetailedMetaDataHints)
    FErrors->AddMessageLineFmt(Format(u"Irregular Comment or Attribute in %s", {cls->Name()}), PrologLn + 1, 1,
                               smtInfo, false);
}

}  // namespace kyx
