// A self-contained Pascal lexer over one text buffer. Every character of the text belongs to
// some token (blanks, line breaks and comments included), so the token texts put together give
// the text back. Keywords and many predefined identifiers are classified through a hashed
// keyword table; conditional directives are evaluated against the lexer's own defines; include
// files are read through an include handler into buffers of their own.
//
// Positions are 0-based character indexes into the current buffer; lines count from 0 inside
// the lexer, and PosXY reports 1-based columns and lines.
#pragma once

#include "Engine/Kyx.SimpleParser.Lexer.Types.h"
#include "Platform/Rtl/Classes.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>
#include <memory>

namespace kyx {

class TmwBasePasLex;

// One text buffer: the main text or an include file.
struct TBufferRec {
  // The characters; Buf[Size] is always 0. A 0 before Size is an ordinary character.
  const char16_t* Buf = u"";
  int Run = 0;                // index of the next character (see TmwBasePasLex::Buffer)
  bool SharedBuffer = false;  // the characters belong to another lexer
  int LineNumber = 0;         // 0-based
  int LinePos = 0;            // index where the current line starts
  QString FileName;
  std::unique_ptr<TBufferRec> Next;  // the buffer to return to when this one ends (the includer)
  QString Text;  // holds the characters Buf points into (shared, never copied)
  int Size = 0;  // number of characters before the terminator
};

// One open conditional block.
struct TDefineRec {
  bool Defined = false;  // a branch of the block was taken
  int StartCount = 0;    // the inactive-depth when the block began
  std::unique_ptr<TDefineRec> Next;
};

using TDirectiveEvent = std::function<void(TmwBasePasLex* Sender)>;
using TCommentEvent = std::function<void(TObject* Sender, const QString& Text)>;
using TTokenEvent = std::function<void(TmwBasePasLex* Sender)>;

// Handlers of the keyword table: the candidate words of one hash value.
struct TIdentCandidates;

class TmwBasePasLex : public TObject {
public:
  // Include files nested deeper than this are refused with a message.
  static constexpr int MaxIncludeDepth = 32;

  TmwBasePasLex();
  ~TmwBasePasLex() override;

  // Takes Value as the text (shared, not copied), starts at position 0 and reads the first token.
  virtual void SetOrigin(const QString& Value);

  void Next();
  void NextNoJunk();
  void NextNoSpace();

  // Moves to Value (clamped to the current buffer) and reads the token there.
  void SetRunPos(int Value);

  // Shares ALexer's buffer and takes its comment state, defines and switches.
  void InitFrom(const TmwBasePasLex& ALexer);
  // Reads the characters of SharedBuffer (and its includers) from its position on.
  void SetSharedBuffer(const TBufferRec& SharedBuffer);
  void CloneDefinesFrom(const TmwBasePasLex& ALexer);
  // Removes every define and every open conditional block.
  void ClearDefines();
  void AddDefine(const QString& ADefine);
  void RemoveDefine(const QString& ADefine);
  bool IsDefined(const QString& ADefine) const;
  void InitDefinesDefinedByCompiler();

  QString GetDottedIdentifierAtPos(bool StayAtIdentEnd);

  char16_t NextChar() const;
  char16_t CharAhead();
  bool FirstInLine() const;

  QString GetCompilerDirective() const;
  QString GetDirectiveParam() const;
  QString GetStringContent() const;

  // Properties.
  // The current buffer, its position brought up to date.
  const TBufferRec* Buffer() const {
    StoreCursor();
    return FBuffer.get();
  }
  QString CompilerDirective() const { return GetCompilerDirective(); }
  QString DirectiveParam() const { return GetDirectiveParam(); }
  bool IsJunk() const { return IsTokenIDJunk(FTokenID); }
  bool IsSpace() const { return FTokenID == ptSpace || FTokenID == ptCRLF; }
  QStringView Origin() const { return QStringView(FBuf, FSize); }
  TTokenPoint PosXY() const { return {FTokenPos - FTokenLinePos + 1, FTokenLine + 1}; }
  int RunPos() const { return FRun; }
  QString Token() const;
  QStringView TokenView() const { return QStringView(FBuf + FTokenPos, TokenLen()); }
  int TokenLen() const { return FRun - FTokenPos; }
  int TokenPos() const { return FTokenPos; }
  TptTokenKind TokenID() const { return FTokenID; }
  TptTokenKind ExID() const { return FExID; }
  TptTokenKind GenID() const;
  QString StringContent() const { return GetStringContent(); }
  bool IsOrdIdent() const;
  bool IsOrdinalType() const;
  bool IsRealType() const;
  bool IsStringType() const;
  bool IsVariantType() const;
  bool IsRelativeOperator() const;
  bool IsAddOperator() const;
  bool IsMulOperator() const;
  bool IsCompilerDirective() const;
  bool AsmCode() const { return FAsmCode; }
  void SetAsmCode(bool Value) { FAsmCode = Value; }
  int DirectiveParamOrigin() const { return FDirectiveParamOrigin; }
  bool UseDefines() const { return FUseDefines; }
  void SetUseDefines(bool Value) { FUseDefines = Value; }
  bool ScopedEnums() const { return FScopedEnums; }
  void SetScopedEnums(bool Value) { FScopedEnums = Value; }
  const std::shared_ptr<IIncludeHandler>& IncludeHandler() const { return FIncludeHandler; }
  void SetIncludeHandler(std::shared_ptr<IIncludeHandler> Value) { FIncludeHandler = std::move(Value); }
  // File name of the current buffer; include names are resolved against it. Set it before
  // SetOrigin: the main buffer of a new text keeps the name of the previous main buffer.
  QString FileName() const { return FBuffer->FileName; }
  void SetFileName(const QString& Value) { FBuffer->FileName = Value; }

  // Events. They are called while a token is being read: a handler may read the lexer's
  // state, but must not move the lexer or give it another text.
  TMessageEvent OnMessage;
  TDirectiveEvent OnCompDirect;
  TDirectiveEvent OnElseDirect;
  TDirectiveEvent OnEndIfDirect;
  TDirectiveEvent OnIfDefDirect;
  TDirectiveEvent OnIfNDefDirect;
  TDirectiveEvent OnResourceDirect;
  TDirectiveEvent OnIncludeDirect;
  TDirectiveEvent OnDefineDirect;
  TDirectiveEvent OnIfOptDirect;
  TDirectiveEvent OnIfDirect;
  TDirectiveEvent OnIfEndDirect;
  TDirectiveEvent OnElseIfDirect;
  TDirectiveEvent OnUnDefDirect;
  TCommentEvent OnComment;
  // Called with every token once it is read (ptNull included), whichever way of moving on
  // read it: a caller can follow the whole token stream while another user of the lexer
  // (a reader that skips blanks) drives it. While it is assigned, NextNoSpace reads blanks
  // and line breaks as tokens too, so that none is passed unseen.
  TTokenEvent OnToken;

protected:
  void ResetBuffer(std::unique_ptr<TBufferRec> NewBuffer);
  // The current buffer's characters and position live in the lexer while it reads (see
  // FRun); these move them between the lexer and the buffer record.
  void LoadCursor();
  void StoreCursor() const;

  TCommentState FCommentState = csNo;
  std::unique_ptr<TBufferRec> FBuffer;

private:
  // The handler of a character code below 128, dispatched by Next. A handler sets FTokenID
  // for the token that starts at R and returns the index just after it.
  enum TCharHandler : uint8_t {
    chNull, chSpace, chLineBreak, chSingle, chSymbol, chDoubleQuote, chAsciiChar, chInteger,
    chBinary, chAmpersand, chString, chRoundOpen, chPoint, chSlash, chNumber, chColon,
    chLower, chGreater, chAddressOp, chIdent, chPointerSymbol, chBraceOpen, chBraceClose,
    chUnknown
  };

  void ReadToken();
  void MakeMethodTables();
  static std::array<TCharHandler, 128> BuildHandlerTable();
  void Init();
  void FreeDefineRecs();
  void EnterDefineBlock(bool ADefined);
  void ExitDefineBlock();
  void PushPendingInclude();
  void IncludeFile();
  QString IncludeName() const;
  bool EvaluateConditionalExpression(const QString& AParams) const;
  bool EvaluateDefinedTerms(QStringView Expr) const;
  void Message(const QString& Msg);
  void CallComment(int TextStart, int TextEnd);
  void EndOfBuffer();
  int LineBreakAt(const char16_t* P, int R);
  int ScanBorComment(const char16_t* P, int R, int TextStart);
  int ScanAnsiComment(const char16_t* P, int R, int TextStart);
  int DirectiveProc(const char16_t* P, int R, bool Brace);
  void ClassifyDirective(int WordStart);
  void ProcessDirective(bool Brace);

  // Character handlers (FProcTable) and the comment continuations.
  int NullProc(const char16_t* P, int R);
  int SpaceProc(const char16_t* P, int R);
  int LineBreakProc(const char16_t* P, int R);
  int SymbolProc(const char16_t* P, int R);
  int DoubleQuoteProc(const char16_t* P, int R);
  int AsciiCharProc(const char16_t* P, int R);
  int IntegerProc(const char16_t* P, int R);
  int BinaryProc(const char16_t* P, int R);
  int AmpersandProc(const char16_t* P, int R);
  int StringProc(const char16_t* P, int R);
  int RoundOpenProc(const char16_t* P, int R);
  int PointProc(const char16_t* P, int R);
  int SlashProc(const char16_t* P, int R);
  int NumberProc(const char16_t* P, int R);
  int ColonProc(const char16_t* P, int R);
  int LowerProc(const char16_t* P, int R);
  int GreaterProc(const char16_t* P, int R);
  int AddressOpProc(const char16_t* P, int R);
  int IdentProc(const char16_t* P, int R);
  int PointerSymbolProc(const char16_t* P, int R);
  int BraceOpenProc(const char16_t* P, int R);
  int BraceCloseProc(const char16_t* P, int R);
  int UnknownProc(const char16_t* P, int R);
  int BorProc(const char16_t* P, int R);
  int AnsiProc(const char16_t* P, int R);
  int MultiLineStringProc(const char16_t* P, int R, int QuoteCount);

  std::array<TCharHandler, 128> FProcTable{};
  int RunAhead = 0;
  std::array<const TIdentCandidates*, 192> FIdentFuncTable{};
  // The current buffer's characters and position (Buf, Run, Size, LineNumber, LinePos of its
  // record), read and written for every token; the record gets them back when another buffer
  // takes over or when Buffer() is read.
  //
  // The fields that every token reads (FBuf, FRun, FLineNumber, FLinePos) never stand next to
  // each other: the compiler would read two of them with one wide load right after a narrow
  // store to one of them, and such a load waits until the store is done.
  const char16_t* FBuf = u"";
  int FRun = 0;
  TptTokenKind FTokenID = ptNull;
  TptTokenKind FExID = ptUnknown;
  int FLineNumber = 0;
  int FTokenPos = 0;
  int FLinePos = 0;
  int FTokenLine = 0;
  int FSize = 0;
  int FTokenLinePos = 0;
  int FDirectiveParamOrigin = 0;
  bool FAsmCode = false;
  QStringList FDefines;
  int FDefineStack = 0;
  std::unique_ptr<TDefineRec> FTopDefineRec;
  bool FUseDefines = true;
  bool FScopedEnums = false;
  std::shared_ptr<IIncludeHandler> FIncludeHandler;
  // An include file read at its directive; reading goes into it with the next token, so that
  // the directive's own token text stays readable.
  std::unique_ptr<TBufferRec> FPendingInclude;
};

// The lexer with a second lexer for looking ahead.
class TmwPasLex : public TmwBasePasLex {
public:
  TmwPasLex();
  ~TmwPasLex() override;

  void SetOrigin(const QString& Value) override;

  // The look-ahead lexer continues from here and stops on the next token that is not junk.
  void InitAhead();
  void AheadNext();

  TmwBasePasLex* AheadLex() const { return FAheadLex.get(); }
  QString AheadToken() const { return FAheadLex->Token(); }
  TptTokenKind AheadTokenID() const { return FAheadLex->TokenID(); }
  TptTokenKind AheadExID() const { return FAheadLex->ExID(); }
  TptTokenKind AheadGenID() const { return FAheadLex->GenID(); }

private:
  std::unique_ptr<TmwBasePasLex> FAheadLex;
};

// Reads include files from disk. A name is resolved against the folder of the including file
// ("\" and "/" both separate folders; a drive or "\" at the start makes it absolute); when the
// exact name does not exist, each part of it may match a folder entry without regard to case.
// Only regular files are read; text is decoded by its byte-order mark (none: UTF-8 when valid,
// else Windows-1252).
class TFileIncludeHandler : public IIncludeHandler {
public:
  bool GetIncludeFileContent(const QString& ParentFileName, const QString& IncludeName,
                             QString& Content, QString& FileName) override;
  // The existing regular file that IncludeName names from the folder of ParentFileName;
  // empty when there is none.
  static QString ResolveIncludeFile(const QString& ParentFileName, const QString& IncludeName);
};

}  // namespace kyx
