// Line-based token readers: the base tokenizer, the Pascal rules, the white-space tokenizer
// that compares and compresses code, the plain-text tokenizer, tokenizer snapshots and the
// callback interface of the higher-level readers.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"
#include "World/Kyx.Exceptions.h"

#include <QString>
#include <QStringView>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

namespace kyx {

// --- vocabulary -----------------------------------------------------------------------

enum TTokenKind : uint8_t {
  tkNone,       // no token: the end of the text
  tkIdent,
  tkComment,
  tkDirective,  // a brace or parenthesis comment whose first character inside is "$"
  tkString,
  tkSymbol,
  tkNumber,
  tkKvTag,      // produced by no tokenizer here; named in filters beside the comment kinds
  tkError
};
using TTokens = TSet<TTokenKind, 16>;
// The identifier of the value ("tkIdent" and so on).
QString ToString(TTokenKind Kind);

enum TCommentMode : uint8_t {
  cmIgnore,     // a comment token holds its opening delimiter only
  cmCopy,       // the whole comment text
  cmSignature   // the opening delimiter and the rest of the comment's first line
};
enum TCommentKind : uint8_t { ckBrace, ckParenthesis, ckSlash };
enum TNumberTokenKind : uint8_t { nkNone, nkInteger, nkHexInteger, nkReal };
enum TNumberBase : uint8_t { nbNone, nbInteger, nbLong, nbUInt, nbULong, nbDouble, nbFloat, nbDecimal };

// A set of 8-bit characters.
using TAnsiCharSet = std::bitset<256>;

// Where the last comment began; filled only while ExtractCommentData is on.
struct TCommentData {
  TCommentKind CommentKind = ckBrace;
  bool LineComment = false;  // nothing but white space precedes the delimiter on its line
  int StartLine = 0;         // LineNr of the opening delimiter
  int StartPos = 0;          // 1-based column of the opening delimiter
};

KYX_EXCEPTION_CLASS(ETokenError, EKvToolsException)
KYX_EXCEPTION_CLASS(ENoMoreTokens, ETokenError)

// Unit-wide settings. DefaultUseIdentEscape is the UseIdentEscape of every Pascal tokenizer
// created afterwards; DelphiLanguageSupportsGenerics is read by the tokenizer helper. Both
// are changed together when the language mode changes, under the parsing lock.
extern std::atomic<bool> DefaultUseIdentEscape;
extern std::atomic<bool> DelphiLanguageSupportsGenerics;

// --- the text of a tokenizer -------------------------------------------------------------

// The line list of a tokenizer. The text is held once; lines are spans of it, so loading a
// text costs no allocation per line. Lines that are changed one by one (Put, Insert) are
// kept as strings of their own. Behaves as any TStrings for callers; objects are not kept.
class TTokenizerLines final : public TStrings {
public:
  TTokenizerLines() = default;
  ~TTokenizerLines() override;
  const char* ClassName() const override { return "TTokenizerLines"; }

  int Count() const override { return static_cast<int>(FRefs.size()); }
  QString Get(int Index) const override;
  void Put(int Index, const QString& S) override;
  void Insert(int Index, const QString& S) override;
  void Delete(int Index) override;
  void Clear() override;
  void Assign(const TPersistent* Source) override;
  QString Text() const override;
  void SetText(QStringView Value) override;

  // Takes Value as the text without copying its characters.
  void SetTextShared(const QString& Value);
  // The number of lines SetText makes of Text (a line ends at LF, CR LF or a lone CR).
  static int CountLines(QStringView Text);
  // Line Index without a copy. Owner receives a reference to the characters' storage that
  // keeps the view valid whatever later happens to the list.
  QStringView Line(int Index, QString& Owner) const {
    const TLineRef& r = FRefs[Index];
    if (r.Start < 0) {
      const QString& s = FOwned[r.Length];
      if (Owner.constData() != s.constData()) Owner = s;
      return QStringView(s);
    }
    if (Owner.constData() != FText.constData()) Owner = FText;
    return QStringView(FText).mid(r.Start, r.Length);
  }
  int LineLength(int Index) const;
  // Raises when a text of Size characters is too large to be addressed by 32-bit columns.
  static void CheckSize(qsizetype Size);

private:
  struct TLineRef {
    int Start;   // offset in FText, or -1 when the line is FOwned[Length]
    int Length;
  };
  void CheckLineIndex(int Index) const;

  QString FText;
  std::vector<TLineRef> FRefs;
  std::vector<QString> FOwned;
};

// --- the base tokenizer ------------------------------------------------------------------

struct TTokenizerState;

// Reads a text held as a list of lines, one token per call. What a token is belongs to the
// subclasses (InternalReadToken). Lines, columns and positions are 1-based.
//
// Construction is two-phase so that the most derived Initialize runs: every concrete class
// has protected constructors and static Create functions that construct, call Initialize and
// then load the text (see CreateTokenizer).
//
// Token texts are views into the text; Token() makes a string only when asked. A view stays
// valid until the next ReadToken (PrevTokenView: until the one after).
class TKvBaseTokenizer : public TObject {
public:
  ~TKvBaseTokenizer() override;

  // --- text
  void Clear();
  void LoadCode(const QString& Code);
  void LoadCode(const TStrings* Code);  // nullptr leaves the tokenizer empty
  void ResetLines() { FLineNr = 0; }
  TStrings* Lines() const { return FLines.get(); }
  QString AsString() const { return FLines->Text(); }
  bool BadLineFeeds() const { return false; }

  // --- reading
  virtual TTokenKind ReadToken();
  bool ReadIdent() { return ReadToken() == tkIdent; }
  bool ReadSymbol(QStringView Symbol);
  bool ReadIdentPath(QString& IdentPath);
  bool IsIdentToken(QStringView Ident) const;
  bool IsSymbolToken(QStringView Symbol) const;
  void SkipWhitespace();
  void ReplaceToken(const QString& AValue);

  // --- position
  QString CurLine() const;
  QStringView CurLineView() const { return QStringView(FLineData, FLineLen); }
  void SetCurLine(const QString& Value);
  int CurPos() const { return FCurPos; }
  void SetCurPos(int Value);
  int LineNr() const { return FLineNr; }
  void SetLinePos(int ALineNr, int APos, bool ASkipwhiteSpace);
  int GlobalStrPosition() const;
  bool ReadNextLine(bool EmitEmptyLines);
  int FindLineEnd(int Start) const;
  // Where the current token begins: its line and its 1-based column there, recorded when the
  // token was started (also right for tokens that span lines).
  int TokenStartPos() const { return FTokenStartPos; }
  int TokenStartLine() const { return FTokenStartLine; }

  // --- marking
  void Mark();
  QString EndMark();
  QString FormatEndMark(bool InclCurToken);
  bool Marking() const { return FMarking; }

  // --- the current and the previous token
  QString Token() const { return ViewToString(FToken, FTokenOwner); }
  QStringView TokenView() const { return FToken; }
  TTokenKind TokenKind() const { return FTokenKind; }
  QString PrevToken() const { return ViewToString(FPrevToken, FPrevTokenOwner); }
  QStringView PrevTokenView() const { return FPrevToken; }
  TTokenKind PrevTokenKind() const { return FPrevTokenKind; }

  // --- settings
  const TCommentData& CommentData() const { return FCommentData; }
  TCommentMode CommentMode() const { return FCommentMode; }
  void SetCommentMode(TCommentMode Value) { FCommentMode = Value; }
  bool ExtractCommentData() const { return FExtractCommentData; }
  void SetExtractCommentData(bool Value) { FExtractCommentData = Value; }
  bool ExtractNumbers() const { return FExtractNumbers; }
  void SetExtractNumbers(bool Value) { FExtractNumbers = Value; }
  const QString& CurrentFileName() const { return FCurrentFileName; }
  void SetCurrentFileName(const QString& Value) { FCurrentFileName = Value; }
  TTokens Filter() const { return FFilter; }
  void SetFilter(TTokens Value);
  TNumberBase NumberBase() const { return FNumberBase; }
  void SetNumberBase(TNumberBase Value) { FNumberBase = Value; }
  TNumberTokenKind NumberKind() const { return FNumberKind; }
  void SetNumberKind(TNumberTokenKind Value) { FNumberKind = Value; }
  bool UseENoMoreTokens() const { return FUseENoMoreTokens; }
  void SetUseENoMoreTokens(bool Value) { FUseENoMoreTokens = Value; }
  bool UseErrorToken() const { return FUseErrorToken; }
  void SetUseErrorToken(bool Value) { FUseErrorToken = Value; }

  // Called with the tokenizer for every line without a character above 32 that ReadToken or
  // SkipWhitespace passes.
  TNotifyEvent OnEmptyLine;

protected:
  TKvBaseTokenizer();

  // Sets the defaults of the class; runs once, before the text is loaded. Overrides call
  // the inherited one first.
  virtual void Initialize() {}
  // Reads one token starting at CurPos, which stands on a character above 32.
  virtual void InternalReadToken() = 0;

  // Second phase of construction for the Create functions of the concrete classes.
  template <class T>
  static std::unique_ptr<T> CreateTokenizer(std::unique_ptr<T> Obj, const QString& Code) {
    static_cast<TKvBaseTokenizer*>(Obj.get())->Initialize();
    Obj->LoadCode(Code);
    return Obj;
  }
  template <class T>
  static std::unique_ptr<T> CreateTokenizer(std::unique_ptr<T> Obj, const TStrings* ALines) {
    static_cast<TKvBaseTokenizer*>(Obj.get())->Initialize();
    Obj->LoadCode(ALines);
    return Obj;
  }

  // Services for the subclasses.
  // Moves CurPos on by one, then over every character in DigitChars (never one above 255).
  void ReadDigits(const TAnsiCharSet& DigitChars);
  void GetCommentData(TCommentKind CommentKind, int StartPos);

  // The current line as characters (index 0 is column 1) and its length.
  const char16_t* LineData() const { return FLineData; }
  int LineLength() const { return FLineLen; }
  // Makes the token the characters of the current line from column Start up to (not
  // including) column End.
  void SetTokenFromLine(int Start, int End, TTokenKind Kind) {
    FToken = QStringView(FLineData + (Start - 1), End - Start);
    FTokenKind = Kind;
    ShareOwner(FTokenOwner, FCurLineOwner);
  }
  // Makes the token a string of its own.
  void SetTokenString(const QString& Value, TTokenKind Kind);
  void SetTokenKind(TTokenKind Kind) { FTokenKind = Kind; }
  void SetCurPosRaw(int Value) { FCurPos = Value; }
  void AppendMark(QStringView Text) {
    if (FMarking) FMarkBuffer.append(Text);
  }
  // Keeps Dst a reference to the storage of Src without touching reference counts when both
  // already share it.
  static void ShareOwner(QString& Dst, const QString& Src) {
    if (Dst.constData() != Src.constData()) Dst = Src;
  }

  // The fields that the Pascal readers work on directly.
  const char16_t* FLineData = u"";
  int FLineLen = 0;
  QString FCurLineOwner;
  int FCurPos = 1;
  QStringView FToken;
  QString FTokenOwner;
  TTokenKind FTokenKind = tkNone;
  TCommentMode FCommentMode = cmIgnore;
  bool FExtractCommentData = false;
  bool FExtractNumbers = false;
  bool FMarking = false;
  QString FMarkBuffer;
  TNumberBase FNumberBase = nbNone;
  TNumberTokenKind FNumberKind = nkNone;

private:
  friend struct TTokenizerState;
  friend class TPascalTokenizer;

  // The reading loop of ReadToken with Read in place of InternalReadToken.
  template <class TRead>
  TTokenKind ReadTokenLoop(TRead Read);
  static QString ViewToString(QStringView View, const QString& Owner);
  void SetCurLineView(QStringView Line);
  void SkipBlanksOnLine();

  TCommentData FCommentData;
  int FLineNr = 0;
  QString FCurrentFileName;
  TTokens FFilter;
  TTokens FLoopFilter;
  qsizetype FTokenMarkPos = -1;  // mark buffer length where the current token began; -1: not marked
  int FTokenStartLine = 0;
  int FTokenStartPos = 1;
  std::unique_ptr<TTokenizerLines> FLines;
  QStringView FPrevToken;
  QString FPrevTokenOwner;
  TTokenKind FPrevTokenKind = tkNone;
  bool FUseENoMoreTokens = false;
  bool FUseErrorToken = false;
};

// Ends a mark (a text capture) when the scope that holds it is left by an exception, so that
// the next capture can start. Start: whether the guard begins the mark itself.
class TMarkGuard {
public:
  explicit TMarkGuard(TKvBaseTokenizer* ATokenizer, bool Start = false);
  // Silent: the exception that leaves the scope is the one the caller gets.
  ~TMarkGuard();
  TMarkGuard(const TMarkGuard&) = delete;
  TMarkGuard& operator=(const TMarkGuard&) = delete;

  // The scope ends the mark itself (or never began one): the guard has nothing more to do.
  void Release() { FActive = false; }
  // Ends the mark: the captured text without the current token, each line trimmed, joined
  // by blanks.
  QString Finish();

private:
  TKvBaseTokenizer* FTokenizer;
  bool FActive = true;
};

// --- the Pascal rules ---------------------------------------------------------------------

class TPascalTokenizer : public TKvBaseTokenizer {
public:
  static std::unique_ptr<TPascalTokenizer> Create(const QString& Code = QString());
  static std::unique_ptr<TPascalTokenizer> Create(const TStrings* ALines);

  TTokenKind ReadToken() override;

  // Set by the parser while it reads an asm block: double-quoted strings exist only there.
  bool InAsmBlock() const { return FInAsmBlock; }
  void SetInAsmBlock(bool Value) { FInAsmBlock = Value; }
  // "&" followed by an identifier is one identifier token.
  bool UseIdentEscape() const { return FUseIdentEscape; }
  void SetUseIdentEscape(bool Value) { FUseIdentEscape = Value; }
  // A line that ends in an odd run of three or more quotes opens a multi-line string, closed
  // by the same run of quotes on a later line after nothing but blanks and tabs; the string is
  // one token (its lines joined by CR LF). A closing run after other text, or the end of the
  // text, makes it an error token. Off by default; the Delphi grammar switches it on in the
  // language modes that have such strings.
  bool MultiLineStrings() const { return FMultiLineStrings; }
  void SetMultiLineStrings(bool Value) { FMultiLineStrings = Value; }

protected:
  TPascalTokenizer() = default;
  void Initialize() override;
  void InternalReadToken() override;
  // ReadToken reads with these rules inlined (no call per token) when the object is exactly
  // of class Class: a class that keeps this InternalReadToken names itself in its
  // Initialize. Any other class is read through its own InternalReadToken.
  void InlineRulesFor(const std::type_info& Class);

private:
  friend struct TTokenizerState;

  // The identifier whose first character is at Start (1-based); the characters from From
  // (0-based) on are read while they continue it.
  void ReadIdentToken(int Start, int From);
  void ReadIdentInline(int Start, int From);
  void ReadNumberToken(int Start);
  void ReadStrToken(int Start);
  // The multi-line string opened at Start by Quotes quotes that end the line.
  void ReadMultiLineStrToken(int Start, int Quotes);
  void ReadAsmStrToken(int Start);
  void ReadCommentToken(int Start, TCommentKind Kind);
  void ReadLineCommentToken(int Start);

  void ReadPascalToken();

  bool FInAsmBlock = false;
  bool FUseIdentEscape = false;
  bool FMultiLineStrings = false;
  bool FInlineRules = false;
};

// Compares and compresses code regardless of white space. Numbers are extracted, error
// tokens returned and comments copied.
class TWhiteSpaceTokenizer : public TPascalTokenizer {
public:
  static std::unique_ptr<TWhiteSpaceTokenizer> Create(const QString& Code = QString());
  static std::unique_ptr<TWhiteSpaceTokenizer> Create(const TStrings* ALines);

  // Reads the text to its end and returns it with the white space between tokens removed
  // where the tokens stay apart without it.
  QString CompressWhiteSpace();
  static QString CompressWhiteSpace(const QString& Code);
  // True when any character of Line is Unicode white space.
  static bool ContainsWhiteSpace(QStringView Line);

  // Whether both texts hold the same tokens (ASCII letters compared without regard to case).
  bool IsEqualTo(TWhiteSpaceTokenizer& Target);
  bool IsEqualTo(const QString& Code);
  static bool IsEqual(const QString& Code1, const QString& Code2);

protected:
  TWhiteSpaceTokenizer() = default;
  void Initialize() override;
};

// A run of characters of a text: its 0-based start and its length.
struct TTextSpan {
  int Start = 0;
  int Length = 0;
};

// Splits plain text into words, numbers and single characters.
class TPlainTextTokenizer : public TKvBaseTokenizer {
public:
  static std::unique_ptr<TPlainTextTokenizer> Create(const QString& Code = QString());
  static std::unique_ptr<TPlainTextTokenizer> Create(const TStrings* ALines);

  // The identifiers and numbers of Text, in order: exactly the tkIdent and tkNumber tokens that
  // ReadToken yields with ExtractNumbers on, found in one pass over the whole text without a
  // token object per symbol. Words receives one span per word (its old content is dropped).
  static void ScanWords(QStringView Text, std::vector<TTextSpan>& Words);

protected:
  TPlainTextTokenizer() = default;
  void InternalReadToken() override;

private:
  bool ReadPlainNumber(int Start);
};

// --- snapshots -------------------------------------------------------------------------

// The reading state of a Pascal tokenizer, taken and put back whole (include files, short
// look-ahead). Holds copies only: it may outlive its source and be saved into another
// tokenizer of the same class. The settings (comment mode, switches, events) are not part of
// it.
struct TTokenizerState {
  TCommentData FCommentData;
  QString FCurLine;
  int FCurPos = 1;
  QString FCurrentFileName;
  TTokens FFilter;
  bool FInAsmBlock = false;
  int FLineNr = 0;
  TTokens FLoopFilter;
  QString FMarkBuffer;
  bool FMarking = false;
  TNumberBase FNumberBase = nbNone;
  TNumberTokenKind FNumberKind = nkNone;
  QString FLines;  // the whole text of the line list
  QString FPrevToken;
  TTokenKind FPrevTokenKind = tkNone;
  QString FToken;
  TTokenKind FTokenKind = tkNone;
  // Where the current token began, so that positions stay right after a restore.
  int FTokenStartLine = 0;
  int FTokenStartPos = 1;
  qsizetype FTokenMarkPos = -1;

  static TTokenizerState Create(const TPascalTokenizer& Source);
  void Load(const TPascalTokenizer& Source);
  void Save(TPascalTokenizer& Target) const;
};

// Removes the delimiters of a comment. Comment is trimmed first (that change stays);
// False when it is no comment or holds too little.
bool StripPascalComment(QString& Comment);

// --- the callbacks of a higher-level reader ------------------------------------------------

// What a reader over a tokenizer asks of the parser that drives it.
class ITokenizerContext {
public:
  virtual ~ITokenizerContext() = default;
  // The text read does not have the expected form; never returns normally.
  virtual void BadFormat() = 0;
  virtual void CheckAttributeIdent() = 0;
  // An identifier was read inside a list opened by StartChar ("(", "[" or "<").
  virtual void CheckParamListIdent(QChar StartChar) = 0;
  virtual void CheckReservedWord() = 0;
  virtual QString CompressParams(const QString& Value) = 0;
  virtual void EmitWarning(const QString& Msg) = 0;
  virtual TTokens GetTokenFilter() = 0;
  virtual void IncludeEnter(const QString& FileName) = 0;
  virtual void IncludeLeave(const QString& FileName) = 0;
  virtual bool IsReservedWord() = 0;
  virtual TTokenKind ReadToken() = 0;
  // Finds an include file: its text into IncludeCode, its full name into FileName.
  virtual bool ResolveInclude(QString& FileName, QString& IncludeCode) = 0;
  virtual void SetTokenFilter(TTokens Value) = 0;

  // The property TokenFilter: read through GetTokenFilter, written through SetTokenFilter.
  TTokens TokenFilter() { return GetTokenFilter(); }
};

// The context that asks nothing: reads straight from its tokenizer (not owned).
class TDefaultTokenizerContext : public ITokenizerContext {
public:
  explicit TDefaultTokenizerContext(TKvBaseTokenizer* ATokenizer) : FTokenizer(ATokenizer) {}

  void BadFormat() override;  // the silent abort
  void CheckAttributeIdent() override {}
  void CheckParamListIdent(QChar) override {}
  void CheckReservedWord() override {}
  QString CompressParams(const QString& Value) override { return Value; }
  void EmitWarning(const QString&) override {}
  TTokens GetTokenFilter() override { return FTokenizer->Filter(); }
  bool IsReservedWord() override { return false; }
  TTokenKind ReadToken() override { return FTokenizer->ReadToken(); }
  void SetTokenFilter(TTokens Value) override { FTokenizer->SetFilter(Value); }
  void IncludeEnter(const QString&) final {}
  void IncludeLeave(const QString&) final {}
  bool ResolveInclude(QString& FileName, QString& IncludeCode) final;

  TKvBaseTokenizer* Tokenizer() const { return FTokenizer; }

protected:
  TKvBaseTokenizer* FTokenizer;
};

}  // namespace kyx
