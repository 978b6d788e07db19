// The grammar-independent core of the Pascal declaration parser: it owns the tokenizer
// helper, runs the refresh sequence, pumps tokens for the grammar while it associates comments
// and attributes with declarations, tracks the current parent, section and visibility, keeps
// the begin/end match stack, the region tree and the include files, offers the readers the
// grammar builds declarations with, and links declarations with implementations afterwards.
//
// The class is implemented in four files:
//   CustomPascalExplorers.cpp          construction, refresh entry points, token pump,
//                                      comment association, reserved-word tests, messages,
//                                      state helpers, tokenizer-context answers, the module
//                                      header, ReadHintDirs/ReadRecordVariantSection bases,
//                                      CreateMetricsHandler, the hook globals
//   CustomPascalExplorers.Tracking.cpp match stack, directives, regions, include files
//   CustomPascalExplorers.Blocks.cpp   item builders, routine readers, expression and list
//                                      readers, token-level helpers
//   CustomPascalExplorers.Linking.cpp  class warnings, method and procedure linking,
//                                      ExtractDesignInfo
#pragma once

#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/Kyx.ReservedWords.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/ModuleItems.h"
#include "Engine/PascalTokenizerHelpers.h"
#include "Engine/ProcItems.h"
#include "Engine/Tokenizers.h"

#include <QPoint>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kyx {

class TPreprocessedPascalTokenizer;

// --- records ------------------------------------------------------------------------------

// An identifier as the token pump saw it.
struct TIdentPos {
  QString Ident;
  int32_t Line = 0;         // the tokenizer's 1-based line
  int32_t Column = 0;       // the tokenizer position just behind the identifier
  int32_t PrologLine = -1;  // 0-based first line of the identifier's prolog, -1 for none
};

inline constexpr int SIZE_IDENT_STACK = 2;
// Entry 0 is the most recent identifier, entry 1 the one before.
using TIdentStack = std::array<TIdentPos, SIZE_IDENT_STACK>;

// Filled by the grammar for the routine readers.
struct TMethodDeclarationData {
  bool IsClassMethod = false;
  TMethodKind MethodKind = mkProcedure;
  QPoint StartPos;  // X: column, Y: 1-based line of the routine's name
  int32_t PrologLine = -1;
};

// One entry of the begin/end match stack: an item, or (Item nil) a block keyword.
struct TMatchEntry {
  TCodeItem* Item = nullptr;
  TReservedWord Word = rwBegin;
  bool IsItem() const { return Item != nullptr; }
};

// --- hooks --------------------------------------------------------------------------------

// Makes the base metrics handler (the null handler).
std::unique_ptr<TExplorerMetricsHandler> CreateNullMetricsHandler(TModuleExplorer* AExplorer);

// The class of the metrics handler every Pascal explorer makes; the null handler until the
// live metrics install theirs at start-up. Read by explorers on any thread.
extern std::atomic<TExplorerMetricsHandlerClass> PascalMetricsHandlerClass;
// The class of the design-info extractor run after a full parse; nil until the IDE host
// installs one. Read by explorers on any thread.
extern std::atomic<TDesignInfoExtractorClass> PascalDesignInfoExtractor;

// Runs the installed design-info extractor over Module; nothing without one.
void ExtractDesignInfo(TModuleItem* Module);

// --- the explorer -------------------------------------------------------------------------

class TCustomPascalModuleExplorer : public TModuleExplorer, public ITokenizerContext {
public:
  ~TCustomPascalModuleExplorer() override;
  // The class's name, for traces and messages; each explorer class answers its own.
  virtual const char* ClassName() const { return "TCustomPascalModuleExplorer"; }

  static TSourceLanguageKind LanguageKind() { return lanPascal; }
  TSourceLanguageKind GetLanguageKind() const override { return lanPascal; }

  // --- refresh entry points
  using TModuleExplorer::DoRefresh;
  // The full parse. AsMethodDecl: the text is one method declaration as it stands in a class.
  void DoRefresh(TStrings* Code, bool AsMethodDecl) override;
  // Loads the text into the tokenizer as it is, without splitting it into a list of lines.
  void DoRefresh(const QString& Code, bool AsMethodDecl) override;
  // Re-parses the body of the routine implementation P inside the module P belongs to.
  void RefreshLocalCode(TProcItem* P, TStrings* Code);
  void RefreshProcImplementation(TProcItem* P, TStrings* Code, bool ExtractRegions, bool IncludeBody);

  // --- ITokenizerContext
  void BadFormat() override;
  void CheckAttributeIdent() override {}
  void CheckParamListIdent(QChar StartChar) override;
  void CheckReservedWord() override;
  QString CompressParams(const QString& Value) override { return TModuleExplorer::CompressParams(Value); }
  void EmitWarning(const QString& Msg) override;
  TTokens GetTokenFilter() override { return FTokenFilter; }
  void SetTokenFilter(TTokens Value) override { FTokenFilter = Value; }
  void IncludeEnter(const QString& FileName) override;
  void IncludeLeave(const QString& FileName) override;
  bool IsReservedWord() override;
  // The token pump: reads past the kinds in TokenFilter, handling comments, directives and
  // attributes on the way; returns the kind of the token it stops on.
  TTokenKind ReadToken() override;
  bool ResolveInclude(QString& FileName, QString& IncludeCode) override;

  // --- messages
  // Adds Msg as an error at the current token and raises EBadFormat.
  [[noreturn]] void BadFormat(const QString& Msg);

  // --- reserved-word tests (on the current token)
  bool InternalIsReservedWord(TReservedWord& RW);
  bool InternalIsMainResWord(TReservedWord& RW);

  // --- state helpers
  void SetCurParent(TCodeItem* Value);
  void UpdateModuleVisibility();
  void SetImplLineNr(int Value);
  void SetIntfLineNr(int Value);
  void SetForceImplementation(bool Value);
  void SetInClass(bool Value);
  void SetSectionKind(TCodeSectionKind Value);
  void ResetPrologLines();
  int CurPrologLine() const;
  void ClearIdentStack();
  void CheckIrregularMetaData(int PrologLn);
  TPreprocessedPascalTokenizer* GetTokenizer() const;
  int GetImplLineNr() const;
  int GetIntfLineNr() const;

  // How deep declarations may nest (classes in classes, routines in routines, records in
  // records). Real code stays far below; deeper input is malformed, and the tree and everything
  // that walks it stays shallow.
  static constexpr int MaxNestingDepth = 100;
  // BadFormat when an item under Parent would lie deeper than MaxNestingDepth.
  void CheckNestingDepth(const TCodeItem* Parent);

  // --- block, region and include tracking (Tracking.cpp)
  void PushMatchItem(TCodeItem* Item);
  void PushMatchWord(TReservedWord RW);
  void PopMatch(bool InclCurLine);
  void UnrollMatchStack();
  // Where module-level declarations go: the innermost include marker read at module level
  // (what an include file declares stays under its marker, its lines are the file's), else
  // the module.
  TCodeItem* ModuleLevelParent() const;
  void HandleDirective(const QString& Directive);
  void PushRegion(const QString& Name);
  void PopRegion();
  void UnrollRegions();
  int MatchStackCount() const { return static_cast<int>(FMatchStack.size()); }
  const TMatchEntry& MatchStackEntry(int Index) const { return FMatchStack.at(static_cast<size_t>(Index)); }
  int IncludeStackCount() const { return static_cast<int>(FIncludeStack.size()); }
  TSourceRegion* CurRegion() const { return FCurRegion; }

  // --- declaration building blocks (Blocks.cpp)
  TClassItem* AddClassItem(TClassKind Kind, const TIdentPos& Ident);
  TModuleSectionItem* AddModuleSection(TModuleSectionKind Value);
  static TModuleSectionKind ResWordToModuleSection(TReservedWord Value);
  void AddKvTag();
  TProcData* ReadProc(TMethodKind MK, const QString& Name, QPoint StartPos, int PrologLn);
  TMethodItem* ReadMethodDecl(const TMethodDeclarationData& Data, const TGenericIdentifer& Ident);
  TMethodImplItem* ReadMethodImpl(const TMethodDeclarationData& Data, const TGenericIdentPath& IdentPath);
  QString ReadIntConstExpr(TReservedWords TerminateAt);
  QString ReadStrConstExpr(TReservedWords TerminateAt);
  QString ReadTypeRefList(QChar EndChar, TReservedWords TerminateAt);
  QString ReadPropAccessor();
  void CheckReusableToken();
  TTokenKind ReadTokenNoDirectives();
  int GetPrevIdentPos(int Index) const;
  void SkipAttribute(int EntryLevel);
  void SkipAsmBlock();

  // --- linking and checks after the parse (Linking.cpp)
  void EmitClassWarnings();
  void LinkClassMethods();
  void LinkProcedures();
  // The shared matcher; consumes both lists.
  void LinkProcsInNameSpace(TCodeItem* Parent, TCodeItemList& NameSpaceDecls, TCodeItemList& NameSpaceImpls);

  // --- virtual operations
  // Converts the module's first word to a module type; False when it names none.
  virtual bool ConvertModuleType(const QString& Token, TModuleType& MT) = 0;
  // The grammar's main loop over the whole text.
  virtual void InternalRefresh(bool& Aborted) = 0;
  // The grammar's loop over one routine body.
  virtual void InternalRefreshLocalCode(TProcItem* P, bool IncludeBody, bool& Aborted) = 0;
  virtual void PrepareInternalRefresh();
  virtual void ReadHintDirs(TCodeItem* Item, bool StartAtCurToken, bool UseBadFormat, bool Separated);
  virtual void ReadProcHeader(TProcItem* Proc, TMethodKind MK, const QString& Name, QPoint StartPos);
  virtual void ReadRecordVariantSection(TClassItem* Rec);
  virtual void EditGlobalDelegates() {}
  virtual void LoadGlobalDelegates() {}

  // --- properties
  bool AcceptDirectives() const { return FAcceptDirectives; }
  void SetAcceptDirectives(bool Value) { FAcceptDirectives = Value; }
  bool AcceptsAttributes() const { return FAcceptsAttributes; }
  void SetAcceptsAttributes(bool Value) { FAcceptsAttributes = Value; }
  TCodeItem* CurParent() const { return FCurParent; }
  TVisibility CurVisibility() const { return FCurVisibility; }
  void SetCurVisibility(TVisibility Value) { FCurVisibility = Value; }
  bool HasDirective() const { return FHasDirective; }
  void SetHasDirective(bool Value) { FHasDirective = Value; }
  bool InClass() const { return FInClass; }
  bool InMethodBlock() const { return FInMethodBlock; }
  void SetInMethodBlock(bool Value) { FInMethodBlock = Value; }
  TModuleSectionKind ModuleSectionKind() const { return FModuleSectionKind; }
  void SetModuleSectionKind(TModuleSectionKind Value) { FModuleSectionKind = Value; }
  const QString& PrevToken() const { return FPrevToken; }
  bool QualifiedKeywords() const { return FQualifiedKeywords; }
  void SetQualifiedKeywords(bool Value) { FQualifiedKeywords = Value; }
  bool ReuseToken() const { return FReuseToken; }
  void SetReuseToken(bool Value) { FReuseToken = Value; }
  TCodeSectionKind SectionKind() const { return FSectionKind; }
  TPreprocessedPascalTokenizer* Tokenizer() const { return GetTokenizer(); }
  TPascalTokenizerHelper* TokenizerHelper() const { return FTokenizerHelper.get(); }
  TCommentAssociationMode CommentAssociationMode() const { return FCommentAssociationMode; }
  void SetCommentAssociationMode(TCommentAssociationMode Value) { FCommentAssociationMode = Value; }
  TCodeItems Filter() const { return FFilter; }
  void SetFilter(TCodeItems Value) { FFilter = Value; }
  bool ForceImplementation() const { return FForceImplementation; }
  int ImplLineNr() const { return GetImplLineNr(); }
  bool InlineConst() const { return FInlineConst; }
  void SetInlineConst(bool Value) { FInlineConst = Value; }
  int IntfLineNr() const { return GetIntfLineNr(); }
  bool SkipImplementation() const { return FSkipImplementation; }
  void SetSkipImplementation(bool Value) { FSkipImplementation = Value; }
  // Copied from the options at creation; tests and callers may change them afterwards.
  const QString& CommentSignature() const { return FCommentSignature; }
  void SetCommentSignature(const QString& Value) { FCommentSignature = Value; }
  bool DetailedMetaDataHints() const { return FDetailedMetaDataHints; }
  void SetDetailedMetaDataHints(bool Value) { FDetailedMetaDataHints = Value; }
  bool EmptyLineUnassociatesComment() const { return FEmptyLineUnassociatesComment; }
  void SetEmptyLineUnassociatesComment(bool Value) { FEmptyLineUnassociatesComment = Value; }
  const TIdentStack& IdentStack() const { return FIdentStack; }
  int PrevLine() const { return FPrevLine; }
  int PrevPos() const { return FPrevPos; }

protected:
  TCustomPascalModuleExplorer();
  // Second step of construction: the metrics handler, the tokenizer helper and the options.
  void Init() override;
  std::unique_ptr<TExplorerMetricsHandler> CreateMetricsHandler() override;

  // Reads the module header (unit Name; program Name; ...).
  void ReadModuleType();
  // The tokenizer's OnEmptyLine: an empty line cancels the pending comment.
  void TokenizerEmptyLine();

  // --- fields
  bool FAcceptDirectives = true;
  bool FAcceptsAttributes = false;
  int32_t FAttributeLevel = 0;
  int32_t FAttributeLine = -1;
  TCommentAssociationMode FCommentAssociationMode = camEnabled;
  int32_t FCommentLine = -1;
  QString FCommentSignature;
  int32_t FCommentSignatureSize = 0;
  TCodeItem* FCurParent = nullptr;
  TSourceRegion* FCurRegion = nullptr;
  bool FDetailedMetaDataHints = true;
  bool FEmptyLineUnassociatesComment = false;
  TCodeItems FFilter;
  bool FForceImplementation = false;
  bool FHasDirective = false;
  bool FInClass = false;
  // Per include file being read: the parent current when it was entered, and its marker.
  struct TIncludeEntry {
    TCodeItem* SavedParent;
    TIncludeFileItem* Marker;
  };
  std::vector<TIncludeEntry> FIncludeStack;
  bool FInlineConst = false;
  bool FInMethodBlock = false;
  std::vector<TMatchEntry> FMatchStack;
  TModuleSectionKind FModuleSectionKind = msInterface;
  QString FPrevToken;
  bool FQualifiedKeywords = false;
  bool FReuseToken = false;
  TCodeSectionKind FSectionKind = cskUndefined;
  bool FSkipImplementation = false;
  std::unique_ptr<TPascalTokenizerHelper> FTokenizerHelper;
  TVisibility FCurVisibility = scPublic;
  TIdentStack FIdentStack;
  int32_t FPrevLine = 0;
  int32_t FPrevPos = 0;
  TTokens FTokenFilter;

private:
  // The refreshes while the change lock is held.
  // Code, or CodeText when Code is nil, is the text to parse; both nil: no text.
  void DoRefreshLocked(TStrings* Code, const QString* CodeText, bool AsMethodDecl);
  void RefreshProcImplementationLocked(TProcItem* P, TStrings* Code, bool ExtractRegions, bool IncludeBody);
  // Resets the parse state shared by the full and the local refresh.
  void ResetParseState();
  // Associates the current comment token with the next declaration, or not.
  void HandleCommentToken();
  // Whether the metrics handler may get a token of the current parent's body (a routine).
  bool CheckMetricsParent();
  // Whether the tokenizer stands inside a routine body.
  bool InRoutineBody() const;
};

}  // namespace kyx
