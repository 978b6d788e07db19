/*
 * Turns Pascal source text into tokens, one per call, while tracking comments that span lines,
 * conditional directives and nested include files. Next runs ReadToken, which picks a handler by
 * the first character; the handler sets FTokenID and returns the index after the token. The read
 * position lives in members and must be stored before the buffer chain is copied or gets a new
 * head, then loaded from that head. Directives change the define state or queue an include, which
 * the next read enters. A second lexer seeded from the first reads ahead, and a file-based handler
 * finds include files regardless of case.
 */
#include "Engine/Kyx.SimpleParser.Lexer.h"

#include "World/ClassEx.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace kyx {

namespace {

// The compiler this build stands for: Delphi 12 Athens.
constexpr int BuildCompilerVersion = 36;

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';

// In mHashTable a digit gives 0, just like a character that ends an identifier, so Identifiers is
// needed to tell the two apart.
struct TCharTables {
  // For each code below 128: a letter, digit or "_".
  std::array<bool, 128> Identifiers{};
  // For each code below 128: letters give 1 to 26 (either case), "_" 31, the rest 0.
  std::array<uint8_t, 128> mHashTable{};
};

constexpr TCharTables MakeIdentTable() {
  TCharTables T;
  for (int I = 0; I < 128; ++I) {
    const bool Upper = I >= 'A' && I <= 'Z';
    const bool Lower = I >= 'a' && I <= 'z';
    const bool Digit = I >= '0' && I <= '9';
    T.Identifiers[I] = Upper || Lower || Digit || I == '_';
    if (Upper)
      T.mHashTable[I] = uint8_t(I - 'A' + 1);
    else if (Lower)
      T.mHashTable[I] = uint8_t(I - 'a' + 1);
    else if (I == '_')
      T.mHashTable[I] = 31;
  }
  return T;
}

constexpr TCharTables CharTables = MakeIdentTable();

// Identifiers and mHashTable in one: the hash value of an identifier character, NoIdent for
// the rest. Identifier scanning reads one table per character.
constexpr uint8_t NoIdent = 0xFF;
// Digits hash to 0, so 0 cannot mark the end of an identifier. NoIdent is 255, well above the
// largest hash value of 31.
constexpr std::array<uint8_t, 128> IdentHash = [] {
  std::array<uint8_t, 128> T{};
  for (int I = 0; I < 128; ++I) T[I] = CharTables.Identifiers[I] ? CharTables.mHashTable[I] : NoIdent;
  return T;
}();

// The tokens of one character that need no look at the next one.
constexpr std::array<TptTokenKind, 128> SingleCharKind = [] {
  std::array<TptTokenKind, 128> T{};
  // ptNone marks the characters that need another handler. BuildHandlerTable gives chSingle to the
  // others, and ReadToken then takes their kind straight from this table.
  for (auto& K : T) K = ptNone;
  T[')'] = ptRoundClose;
  T['*'] = ptStar;
  T['+'] = ptPlus;
  T[','] = ptComma;
  T['-'] = ptMinus;
  T[';'] = ptSemiColon;
  T['='] = ptEqual;
  T['['] = ptSquareOpen;
  T[']'] = ptSquareClose;
  return T;
}();
constexpr const std::array<bool, 128>& Identifiers = CharTables.Identifiers;
constexpr const std::array<uint8_t, 128>& mHashTable = CharTables.mHashTable;

// Halves of a UTF-16 pair. They end an identifier, while every other character from code 128 up
// continues it.
inline bool IsSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDFFF; }

// A character that continues an identifier.
inline bool IsIdentChar(char16_t C) { return C < 128 ? Identifiers[C] : !IsSurrogate(C); }

inline bool IsAsciiWordChar(char16_t C) { return C < 128 && Identifiers[C]; }

inline bool IsHexDigit(char16_t C) {
  return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
}

inline bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

inline bool IsAsciiLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }

inline bool IsBlankOrTab(char16_t C) { return C == u' ' || C == u'\t'; }

// Codes 1 to 9, 11, 12 and 14 to 32.
inline bool IsSpaceChar(char16_t C) { return C >= 1 && C <= 32 && C != CR && C != LF; }

}  // namespace

// The candidate words of one hash value, compared in order.
struct TIdentCandidate {
  // Points at the literal in KeywordDefs, which lives as long as the process, so nothing is copied
  // or freed.
  const char16_t* Word = nullptr;
  int Len = 0;
  TptTokenKind Kind = ptIdentifier;
  bool Reserved = false;  // sets TokenID; otherwise only ExID
};

// Words whose letter values add up to the same sum. Only the first Count entries are filled, and
// IdentProc tries them in that order.
struct TIdentCandidates {
  std::array<TIdentCandidate, 6> Words{};
  int Count = 0;
};

namespace {

struct TKeywordDef {
  const char16_t* Word;
  TptTokenKind Kind;
  bool Reserved;
};

// KeywordSlots indexes its arrays without checks, so a new word must use only ASCII identifier
// characters, add up to at most 191 and be no more than the sixth word with its sum.
constexpr TKeywordDef KeywordDefs[] = {
    // Reserved words: TokenID is the word's kind.
    {u"And", ptAnd, true}, {u"Array", ptArray, true}, {u"As", ptAs, true}, {u"Asm", ptAsm, true},
    {u"Begin", ptBegin, true}, {u"Case", ptCase, true}, {u"Class", ptClass, true},
    {u"Const", ptConst, true}, {u"Constructor", ptConstructor, true},
    {u"Destructor", ptDestructor, true}, {u"Dispinterface", ptDispinterface, true},
    {u"Div", ptDiv, true}, {u"Do", ptDo, true}, {u"Downto", ptDownto, true},
    {u"Else", ptElse, true}, {u"End", ptEnd, true}, {u"Except", ptExcept, true},
    {u"Exports", ptExports, true}, {u"File", ptFile, true},
    {u"Finalization", ptFinalization, true}, {u"Finally", ptFinally, true},
    {u"For", ptFor, true}, {u"Function", ptFunction, true}, {u"Goto", ptGoto, true},
    {u"If", ptIf, true}, {u"Implementation", ptImplementation, true}, {u"In", ptIn, true},
    {u"Inherited", ptInherited, true}, {u"Initialization", ptInitialization, true},
    {u"Inline", ptInline, true}, {u"Interface", ptInterface, true}, {u"Is", ptIs, true},
    {u"Label", ptLabel, true}, {u"Library", ptLibrary, true}, {u"Mod", ptMod, true},
    {u"Nil", ptNil, true}, {u"Not", ptNot, true}, {u"Object", ptObject, true},
    {u"Of", ptOf, true}, {u"Or", ptOr, true}, {u"Packed", ptPacked, true},
    {u"Procedure", ptProcedure, true}, {u"Program", ptProgram, true},
    {u"Property", ptProperty, true}, {u"Raise", ptRaise, true}, {u"Record", ptRecord, true},
    {u"Repeat", ptRepeat, true}, {u"Resourcestring", ptResourcestring, true},
    {u"Sealed", ptSealed, true}, {u"Set", ptSet, true}, {u"Shl", ptShl, true},
    {u"Shr", ptShr, true}, {u"String", ptString, true}, {u"Then", ptThen, true},
    {u"Threadvar", ptThreadvar, true}, {u"To", ptTo, true}, {u"Try", ptTry, true},
    {u"Type", ptType, true}, {u"Unit", ptUnit, true}, {u"Unsafe", ptUnsafe, true},
    {u"Until", ptUntil, true}, {u"Uses", ptUses, true}, {u"Var", ptVar, true},
    {u"While", ptWhile, true}, {u"With", ptWith, true}, {u"Xor", ptXor, true},
    // Predefined words: TokenID stays ptIdentifier, ExID is the word's kind.
    {u"Abort", ptAbort, false}, {u"Absolute", ptAbsolute, false},
    {u"Abstract", ptAbstract, false}, {u"Add", ptAdd, false}, {u"Align", ptAlign, false},
    {u"AnsiString", ptAnsiString, false}, {u"Assembler", ptAssembler, false},
    {u"At", ptAt, false}, {u"Automated", ptAutomated, false}, {u"Boolean", ptBoolean, false},
    {u"Break", ptBreak, false}, {u"Byte", ptByte, false}, {u"ByteBool", ptByteBool, false},
    {u"Cardinal", ptCardinal, false}, {u"Cdecl", ptCdecl, false}, {u"Char", ptChar, false},
    {u"Comp", ptComp, false}, {u"Contains", ptContains, false},
    {u"Continue", ptContinue, false}, {u"Currency", ptCurrency, false},
    {u"Default", ptDefault, false}, {u"Delayed", ptDelayed, false},
    {u"Deprecated", ptDeprecated, false}, {u"Dispid", ptDispid, false},
    {u"Double", ptDouble, false}, {u"DWORD", ptDWORD, false}, {u"Dynamic", ptDynamic, false},
    {u"Exit", ptExit, false}, {u"Experimental", ptExperimental, false},
    {u"Export", ptExport, false}, {u"Extended", ptExtended, false},
    {u"External", ptExternal, false}, {u"Far", ptFar, false}, {u"Final", ptFinal, false},
    {u"Forward", ptForward, false}, {u"Halt", ptHalt, false}, {u"Helper", ptHelper, false},
    {u"Implements", ptImplements, false}, {u"Index", ptIndex, false},
    {u"Int64", ptInt64, false}, {u"Integer", ptInteger, false}, {u"Local", ptLocal, false},
    {u"LongBool", ptLongBool, false}, {u"Longint", ptLongint, false},
    {u"Longword", ptLongword, false}, {u"Message", ptMessage, false},
    {u"Name", ptName, false}, {u"Near", ptNear, false}, {u"Nodefault", ptNodefault, false},
    {u"OleVariant", ptOleVariant, false}, {u"On", ptOn, false},
    {u"Operator", ptOperator, false}, {u"Out", ptOut, false},
    {u"Overload", ptOverload, false}, {u"Override", ptOverride, false},
    {u"Package", ptPackage, false}, {u"Pascal", ptPascal, false}, {u"PChar", ptPChar, false},
    {u"Platform", ptPlatform, false}, {u"Private", ptPrivate, false},
    {u"Protected", ptProtected, false}, {u"Public", ptPublic, false},
    {u"Published", ptPublished, false}, {u"Read", ptRead, false},
    {u"Readonly", ptReadonly, false}, {u"Real", ptReal, false}, {u"Real48", ptReal48, false},
    {u"Reference", ptReference, false}, {u"Register", ptRegister, false},
    {u"Reintroduce", ptReintroduce, false}, {u"Remove", ptRemove, false},
    {u"Requires", ptRequires, false}, {u"Resident", ptResident, false},
    {u"Runerror", ptRunError, false}, {u"Safecall", ptSafeCall, false},
    {u"Shortint", ptShortint, false}, {u"ShortString", ptShortString, false},
    {u"Single", ptSingle, false}, {u"Smallint", ptSmallint, false},
    {u"Static", ptStatic, false}, {u"Stdcall", ptStdcall, false},
    {u"Stored", ptStored, false}, {u"Strict", ptStrict, false},
    {u"Stringresource", ptStringresource, false}, {u"Varargs", ptVarargs, false},
    {u"Variant", ptVariant, false}, {u"Virtual", ptVirtual, false},
    {u"WideChar", ptWideChar, false}, {u"WideString", ptWideString, false},
    {u"Word", ptWord, false}, {u"WordBool", ptWordBool, false}, {u"Write", ptWrite, false},
    {u"Writeonly", ptWriteonly, false},
};

using TKeywordSlots = std::array<TIdentCandidates, 192>;

// The candidates of every hash value, built once per process.
const TKeywordSlots& KeywordSlots() {
  static const TKeywordSlots Slots = [] {
    TKeywordSlots S{};
    for (const TKeywordDef& Def : KeywordDefs) {
      int Hash = 0;
      int Len = 0;
      // The hash is the sum of the letter values. "And" gives 1 + 14 + 4 = 19 and "Do" gives 4 +
      // 15 = 19, so both land in slot 19. "Resourcestring" reaches 191, the highest sum in the
      // list, which is why 192 slots are enough.
      for (const char16_t* P = Def.Word; *P; ++P, ++Len) Hash += mHashTable[*P];
      TIdentCandidates& Slot = S[Hash];
      Slot.Words[Slot.Count++] = {Def.Word, Len, Def.Kind, Def.Reserved};
    }
    return S;
  }();
  return Slots;
}

// Compares a token with a keyword through mHashTable: letters without regard to case, every
// digit equal to every other. Characters of code 128 and above never match.
inline bool SameKeyword(const char16_t* Token, const TIdentCandidate& Word) {
  // An equal sum and length do not make equal words: "Resourcestring" and "Stringresource" both
  // have 14 letters and the sum 191. The caller has already compared the lengths, so Token holds
  // at least Word.Len characters.
  for (int I = 0; I < Word.Len; ++I) {
    const char16_t C = Token[I];
    if (C >= 128 || mHashTable[C] != mHashTable[Word.Word[I]]) return false;
  }
  return true;
}

// The word of a directive after its "$", in upper case.
bool WordIs(QStringView Word, const char* Upper) {
  // Only Word is folded to upper case, so Upper must be passed that way. The final test requires
  // equal lengths; otherwise "IF" would also match the word IFDEF.
  qsizetype I = 0;
  for (; Upper[I]; ++I) {
    if (I >= Word.size()) return false;
    char16_t C = Word[I].unicode();
    if (C >= u'a' && C <= u'z') C = char16_t(C - 32);
    if (C != char16_t(Upper[I])) return false;
  }
  return I == Word.size();
}

// The result is a view into the same characters, so the string behind S must outlive it.
QStringView SkipBlanks(QStringView S) {
  qsizetype I = 0;
  while (I < S.size() && IsBlankOrTab(S[I].unicode())) ++I;
  return S.mid(I);
}

bool SameIncludeFile(const QString& A, const QString& B) {
  if (A.isEmpty() || B.isEmpty()) return false;
  if (A == B) return true;
  // Two spellings of one path, for example through a symbolic link, meet in the canonical path. Qt
  // returns an empty one for a file that does not exist, so without the test for empty two missing
  // files would count as the same.
  const QString CA = QFileInfo(A).canonicalFilePath();
  return !CA.isEmpty() && CA == QFileInfo(B).canonicalFilePath();
}

}  // namespace

// ---------------------------------------------------------------------------------------

TmwBasePasLex::TmwBasePasLex() : FBuffer(std::make_unique<TBufferRec>()) {
  // The initialiser has created an empty buffer record, so the cursor members get their values
  // before any text is set.
  LoadCursor();
  MakeMethodTables();
  // Shared by all lexers and built once. The pointers lead into the static table of KeywordSlots,
  // which is never changed or freed. A null entry lets IdentProc give up on a hash value without
  // looking at words.
  static const std::array<const TIdentCandidates*, 192> IdentFuncs = [] {
    const TKeywordSlots& Slots = KeywordSlots();
    std::array<const TIdentCandidates*, 192> Table{};
    for (size_t I = 0; I < Table.size(); ++I) Table[I] = Slots[I].Count > 0 ? &Slots[I] : nullptr;
    return Table;
  }();
  FIdentFuncTable = IdentFuncs;
}

TmwBasePasLex::~TmwBasePasLex() {
  FreeDefineRecs();
  // Unlink the include chain one buffer at a time.
  while (FBuffer) {
    std::unique_ptr<TBufferRec> Includer = std::move(FBuffer->Next);
    FBuffer = std::move(Includer);
  }
}

void TmwBasePasLex::MakeMethodTables() {
  // The table is the same for every lexer, so it is built on the first construction only.
  static const std::array<TCharHandler, 128> Handlers = BuildHandlerTable();
  FProcTable = Handlers;
}

std::array<TmwBasePasLex::TCharHandler, 128> TmwBasePasLex::BuildHandlerTable() {
  std::array<TCharHandler, 128> Table{};
  for (int I = 0; I < 128; ++I) {
    TCharHandler Handler = chUnknown;  // "|" and 127
    // The order of the tests matters. CR and LF must be caught before the range up to 32, or line
    // breaks would be read as blanks and lines would not be counted.
    if (I == 0)
      Handler = chNull;
    else if (I == CR || I == LF)
      Handler = chLineBreak;
    else if (I <= 32)
      Handler = chSpace;
    else if (IsDigit(char16_t(I)))
      Handler = chNumber;
    else if (IsAsciiLetter(char16_t(I)) || I == '_')
      Handler = chIdent;
    else if (SingleCharKind[I] != ptNone)
      Handler = chSingle;
    else {
      // What is left needs a look at the following characters, the lexer's state or a kind of its
      // own. A character not listed here keeps chUnknown and is reported as an error when it is
      // met.
      switch (I) {
        case '!': case '?': case '\\': case '`': case '~': Handler = chSymbol; break;
        case '"': Handler = chDoubleQuote; break;
        case '#': Handler = chAsciiChar; break;
        case '$': Handler = chInteger; break;
        case '%': Handler = chBinary; break;
        case '&': Handler = chAmpersand; break;
        case '\'': Handler = chString; break;
        case '(': Handler = chRoundOpen; break;
        case '.': Handler = chPoint; break;
        case '/': Handler = chSlash; break;
        case ':': Handler = chColon; break;
        case '<': Handler = chLower; break;
        case '>': Handler = chGreater; break;
        case '@': Handler = chAddressOp; break;
        case '^': Handler = chPointerSymbol; break;
        case '{': Handler = chBraceOpen; break;
        case '}': Handler = chBraceClose; break;
        default: break;
      }
    }
    Table[I] = Handler;
  }
  return Table;
}

// --- buffers ---------------------------------------------------------------------------

void TmwBasePasLex::ResetBuffer(std::unique_ptr<TBufferRec> NewBuffer) {
  // A queued include belongs to the text being replaced and must not be entered from the new one.
  FPendingInclude.reset();
  while (FBuffer) {
    // Next is moved out first, so the record freed by the assignment below no longer owns the rest
    // of the chain.
    std::unique_ptr<TBufferRec> Includer = std::move(FBuffer->Next);
    FBuffer = std::move(Includer);
  }
  FBuffer = std::move(NewBuffer);
  LoadCursor();
}

// Copies the head record into the members the handlers work on. It must follow every change of
// FBuffer; otherwise reading would go on through the pointer and position of the previous text.
void TmwBasePasLex::LoadCursor() {
  const TBufferRec& B = *FBuffer;
  FBuf = B.Buf;
  FSize = B.Size;
  FRun = B.Run;
  FLineNumber = B.LineNumber;
  FLinePos = B.LinePos;
}

// Reading moves only the members, so the head record is out of date after each token. Call this
// before the chain is copied or another buffer is put in front.
void TmwBasePasLex::StoreCursor() const {
  TBufferRec& B = *FBuffer;
  B.Run = FRun;
  B.LineNumber = FLineNumber;
  B.LinePos = FLinePos;
}

void TmwBasePasLex::SetOrigin(const QString& Value) {
  auto Buffer = std::make_unique<TBufferRec>();
  // The new text keeps the file name given to the main buffer (see SetFileName).
  const TBufferRec* Main = FBuffer.get();
  while (Main->Next) Main = Main->Next.get();
  // The main buffer is the last in the chain, since includes are pushed in front of it. Its name
  // has to be read before ResetBuffer frees the old records.
  Buffer->FileName = Main->FileName;
  Buffer->Text = Value;
  Buffer->Buf = reinterpret_cast<const char16_t*>(Buffer->Text.utf16());  // 0-terminated
  Buffer->Size = int(Buffer->Text.size());
  ResetBuffer(std::move(Buffer));
  Init();
  // The first token is read at once, so the caller looks at it before calling Next.
  Next();
}

// Resets only the position and the comment state. Defines and open conditional blocks stay as they
// are; ClearDefines removes those.
void TmwBasePasLex::Init() {
  FCommentState = csNo;
  FRun = 0;
  FLineNumber = 0;
  FLinePos = 0;
  StoreCursor();
}

// Copies the whole chain, not just the head, so this lexer can also run past the end of an include
// file into its includer. Buf still points at the source's characters: copies of a QString share
// their data, and the Text held in each copy keeps it alive. Positions come from the records, so
// the source must have stored its cursor first.
void TmwBasePasLex::SetSharedBuffer(const TBufferRec& SharedBuffer) {
  std::unique_ptr<TBufferRec> Head;
  TBufferRec* Tail = nullptr;
  for (const TBufferRec* Src = &SharedBuffer; Src; Src = Src->Next.get()) {
    auto Copy = std::make_unique<TBufferRec>();
    Copy->Text = Src->Text;
    Copy->Buf = Src->Buf;
    Copy->Size = Src->Size;
    Copy->Run = Src->Run;
    Copy->LineNumber = Src->LineNumber;
    Copy->LinePos = Src->LinePos;
    Copy->FileName = Src->FileName;
    Copy->SharedBuffer = true;
    TBufferRec* Raw = Copy.get();
    if (Tail)
      Tail->Next = std::move(Copy);
    else
      Head = std::move(Copy);
    Tail = Raw;
  }
  // The copy is complete before the old chain is dropped, so the source may even be this lexer's
  // own chain.
  ResetBuffer(std::move(Head));
}

// Makes this lexer continue where ALexer stands, with the same current token and its own copy of
// the define state, so reading on here does not move ALexer. StoreCursor comes first because
// SetSharedBuffer copies positions from the buffer records. Event hooks and the include handler
// are not taken over.
void TmwBasePasLex::InitFrom(const TmwBasePasLex& ALexer) {
  ALexer.StoreCursor();
  SetSharedBuffer(*ALexer.FBuffer);
  FCommentState = ALexer.FCommentState;
  FTokenPos = ALexer.FTokenPos;
  FTokenLine = ALexer.FTokenLine;
  FTokenLinePos = ALexer.FTokenLinePos;
  FTokenID = ALexer.FTokenID;
  FExID = ALexer.FExID;
  FAsmCode = ALexer.FAsmCode;
  FUseDefines = ALexer.FUseDefines;
  FScopedEnums = ALexer.FScopedEnums;
  CloneDefinesFrom(ALexer);
}

// Enters the queued include. The includer's position, just after the directive, is stored first so
// that EndOfBuffer can resume there. FPendingInclude must not be null, and it is null again
// afterwards, which keeps the include from being entered twice.
void TmwBasePasLex::PushPendingInclude() {
  StoreCursor();
  FPendingInclude->Next = std::move(FBuffer);
  FBuffer = std::move(FPendingInclude);
  LoadCursor();
}

// Continues reading at index Value of the current buffer and reads the token there. A negative
// value starts at 0, and one past the end lands on the terminator. An include queued by the token
// just left is dropped.
void TmwBasePasLex::SetRunPos(int Value) {
  FPendingInclude.reset();
  FRun = std::clamp(Value, 0, FSize);
  Next();
}

// --- defines ---------------------------------------------------------------------------

void TmwBasePasLex::FreeDefineRecs() {
  // Frees the records one by one. Dropping only the head would let each destructor call the next
  // one, using more stack for every open block.
  while (FTopDefineRec) {
    std::unique_ptr<TDefineRec> Outer = std::move(FTopDefineRec->Next);
    FTopDefineRec = std::move(Outer);
  }
}

void TmwBasePasLex::CloneDefinesFrom(const TmwBasePasLex& ALexer) {
  // FreeDefineRecs below would otherwise destroy the very records that are to be copied.
  if (&ALexer == this) return;
  FDefines = ALexer.FDefines;
  FDefineStack = ALexer.FDefineStack;
  FreeDefineRecs();
  // Slot points at the link to fill next, so the copies keep the order from the innermost block
  // outwards.
  std::unique_ptr<TDefineRec>* Slot = &FTopDefineRec;
  for (const TDefineRec* Src = ALexer.FTopDefineRec.get(); Src; Src = Src->Next.get()) {
    *Slot = std::make_unique<TDefineRec>();
    (*Slot)->Defined = Src->Defined;
    (*Slot)->StartCount = Src->StartCount;
    Slot = &(*Slot)->Next;
  }
}

void TmwBasePasLex::ClearDefines() {
  FDefines.clear();
  FDefineStack = 0;
  FreeDefineRecs();
}

void TmwBasePasLex::AddDefine(const QString& ADefine) { FDefines.append(ADefine); }

// AddDefine appends without looking for duplicates, so all matches must go here; with only one
// removed, a name defined twice would stay defined.
void TmwBasePasLex::RemoveDefine(const QString& ADefine) {
  FDefines.removeIf([&](const QString& S) { return SameTextAscii(S, ADefine); });
}

bool TmwBasePasLex::IsDefined(const QString& ADefine) const {
  for (const QString& S : FDefines)
    if (SameTextAscii(S, ADefine)) return true;
  return false;
}

void TmwBasePasLex::InitDefinesDefinedByCompiler() {
  // The number is ten times the compiler version: 36 gives VER360.
  AddDefine(QStringLiteral("VER") + QString::number(BuildCompilerVersion * 10));
  for (const char* Name : {"WIN32", "CPU386", "CPUX86", "CPU32BITS", "MSWINDOWS", "NATIVECODE",
                           "CONDITIONALEXPRESSIONS", "UNICODE", "ASSEMBLER",
                           "UNDERSCOREIMPORTNAME"})
    AddDefine(QString::fromLatin1(Name));
  if (BuildCompilerVersion > 30) {
    AddDefine(QStringLiteral("WEAKREF"));
    AddDefine(QStringLiteral("WEAKINTFREF"));
  }
}

// FDefineStack counts the reasons to skip text, and 0 means the text is active. StartCount keeps
// the count from before the block. If a skipped outer block has set it to 1, a false inner block
// raises it to 2 and its $ELSE lowers it to 1, so the inner text stays skipped either way.
void TmwBasePasLex::EnterDefineBlock(bool ADefined) {
  auto Rec = std::make_unique<TDefineRec>();
  Rec->Defined = ADefined;
  Rec->StartCount = FDefineStack;
  Rec->Next = std::move(FTopDefineRec);
  FTopDefineRec = std::move(Rec);
  if (!ADefined) ++FDefineStack;
}

void TmwBasePasLex::ExitDefineBlock() {
  // An $ENDIF without an open block changes nothing.
  if (!FTopDefineRec) return;
  // The saved count is restored rather than decremented, so the result does not depend on which
  // branches the block had or which one was last.
  FDefineStack = FTopDefineRec->StartCount;
  std::unique_ptr<TDefineRec> Outer = std::move(FTopDefineRec->Next);
  FTopDefineRec = std::move(Outer);
}

// Expects upper case, as GetDirectiveParam delivers it. "COMPILERVERSION >= 36" splits into the
// operator ">=" and the number 36, and 36 >= 36 is true. Anything that does not have exactly this
// form after the name gives false; other expressions go to EvaluateDefinedTerms.
bool TmwBasePasLex::EvaluateConditionalExpression(const QString& AParams) const {
  const QStringView Expr = SkipBlanks(AParams);
  for (const QStringView Word : {QStringView(u"COMPILERVERSION"), QStringView(u"RTLVERSION")}) {
    if (!Expr.startsWith(Word)) continue;
    // " <operator> <integer>" and nothing else.
    const QStringView Rest = Expr.mid(Word.size());
    if (Rest.isEmpty() || Rest[0] != u' ') return false;
    const QStringView Tail = Rest.mid(1);
    const qsizetype Blank = Tail.indexOf(u' ');
    if (Blank < 0) return false;
    const QStringView Op = Tail.left(Blank);
    const QStringView Num = Tail.mid(Blank + 1);
    if (Num.isEmpty() || Num.contains(u' ')) return false;
    int Value = 0;
    if (!TryStrToInt(Num, Value)) return false;
    const int V = BuildCompilerVersion;
    if (Op == u"=") return V == Value;
    if (Op == u"<>") return V != Value;
    if (Op == u"<") return V < Value;
    if (Op == u"<=") return V <= Value;
    if (Op == u">") return V > Value;
    if (Op == u">=") return V >= Value;
    return false;
  }
  return EvaluateDefinedTerms(Expr);
}

// Applies each term to the result so far, from left to right. In "DEFINED(WIN32) AND NOT
// DEFINED(FOO)" with only WIN32 defined, the first term gives true; the second finds FOO
// undefined, Negate turns that into true, and the result is true. An expression that starts with
// neither form gives false.
bool TmwBasePasLex::EvaluateDefinedTerms(QStringView Expr) const {
  static constexpr QStringView Defined = u"DEFINED(";
  static constexpr QStringView NotDefined = u"NOT DEFINED(";
  enum { connNone, connAnd, connOr } Connective = connNone;
  bool Result = false;
  for (;;) {
    bool Negate;
    if (Expr.startsWith(Defined)) {
      Negate = false;
      Expr = Expr.mid(Defined.size());
    } else if (Expr.startsWith(NotDefined)) {
      Negate = true;
      Expr = Expr.mid(NotDefined.size());
    } else {
      break;
    }
    // Without a ")" the rest of the expression is taken as the name, and the loop then ends on the
    // empty remainder.
    const qsizetype Close = Expr.indexOf(u')');
    const QStringView Name = (Close < 0 ? Expr : Expr.left(Close)).trimmed();
    Expr = Close < 0 ? QStringView() : Expr.mid(Close + 1);
    auto Term = [&] { return IsDefined(Name.toString()) != Negate; };
    // A term that can no longer change the result is not looked up, but its text has already been
    // consumed, so parsing goes on correctly.
    switch (Connective) {
      case connNone: Result = Term(); break;
      case connAnd: if (Result) Result = Term(); break;
      case connOr: if (!Result) Result = Term(); break;
    }
    Expr = SkipBlanks(Expr);
    if (Expr.startsWith(u"AND ")) {
      Connective = connAnd;
      Expr = SkipBlanks(Expr.mid(4));
    } else if (Expr.startsWith(u"OR ")) {
      Connective = connOr;
      Expr = SkipBlanks(Expr.mid(3));
    } else {
      Connective = connNone;
    }
  }
  return Result;
}

// --- messages and events ---------------------------------------------------------------

void TmwBasePasLex::Message(const QString& Msg) {
  // Without a handler the report is dropped. Reporting never stops the lexer: the callers go on
  // and still produce a token.
  if (!OnMessage) return;
  const TTokenPoint P = PosXY();
  OnMessage(this, meError, Msg, P.X, P.Y);
}

void TmwBasePasLex::CallComment(int TextStart, int TextEnd) {
  // Comments in skipped conditional text are not reported. The range passed in leaves out the
  // comment's opening and closing marks.
  if (!OnComment || (FUseDefines && FDefineStack > 0)) return;
  OnComment(this, QString(reinterpret_cast<const QChar*>(FBuf + TextStart),
                          std::max(0, TextEnd - TextStart)));
}

// --- the token loop --------------------------------------------------------------------
//
// Each handler gets the characters and the index where the token starts, sets FTokenID and
// returns the index just after the token; Next stores it as the buffer's position. Handlers
// that report to events first store the position themselves, so the events see the token.

// The most frequent handlers, inlined into the token loop.

[[gnu::always_inline]] inline int TmwBasePasLex::SpaceProc(const char16_t* P, int R) {
  // The first character was already judged by the handler table. After it, a 0 counts as a blank
  // only before FSize; the one at FSize is the terminator and ends the run.
  ++R;
  for (;;) {
    const char16_t C = P[R];
    if (IsSpaceChar(C))
      ++R;
    else if (C == 0 && R < FSize)
      ++R;
    else
      break;
  }
  FTokenID = ptSpace;
  return R;
}

// Passes one line break (CR LF, a lone CR or LF) at R and starts the next line.
[[gnu::always_inline]] inline int TmwBasePasLex::LineBreakAt(const char16_t* P, int R) {
  // CR LF has to count as one break, or each such line would raise FLineNumber twice. FLinePos
  // becomes the index of the first character of the new line. Reading P[R + 1] is in range because
  // the text ends with a 0.
  if (P[R] == CR && P[R + 1] == LF)
    R += 2;
  else
    ++R;
  ++FLineNumber;
  FLinePos = R;
  return R;
}

// A break inside a comment gets its own kind, so NextNoSpace, which skips ptCRLF, stops at it.
[[gnu::always_inline]] inline int TmwBasePasLex::LineBreakProc(const char16_t* P, int R) {
  FTokenID = FCommentState == csNo ? ptCRLF : ptCRLFCo;
  return LineBreakAt(P, R);
}

// Scans an identifier and adds up its hash in the same pass, then compares it with the few words
// of that hash. A reserved word replaces the token kind; a predefined word such as "Integer" stays
// ptIdentifier and is only noted in FExID, because programs may use it as a name.
[[gnu::always_inline]] inline int TmwBasePasLex::IdentProc(const char16_t* P, int R) {
  const int Start = R;
  unsigned Hash = 0;
  for (;;) {
    const char16_t C = P[R];
    if (C < 128) {
      const uint8_t Value = IdentHash[C];
      if (Value == NoIdent) break;
      Hash += Value;
    } else {
      if (IsSurrogate(C)) break;
      if (Hash < 0x10000) Hash += C;  // only "above 191" matters beyond this point
    }
    ++R;
  }
  FTokenID = ptIdentifier;
  // A sum of 192 or more cannot belong to a keyword. A word with characters from 128 up may still
  // stay below that and reach a slot, where SameKeyword turns it down.
  if (Hash >= FIdentFuncTable.size()) return R;
  const TIdentCandidates* Slot = FIdentFuncTable[Hash];
  if (!Slot) return R;
  const int Len = R - Start;
  const char16_t* Token = P + Start;
  for (int I = 0; I < Slot->Count; ++I) {
    const TIdentCandidate& Word = Slot->Words[I];
    if (Word.Len != Len || !SameKeyword(Token, Word)) continue;
    if (Word.Reserved) {
      FTokenID = Word.Kind;
      // This word is reported both ways, so code that looks only at FExID finds it too.
      if (Word.Kind == ptInline) FExID = ptInline;
    } else {
      FExID = Word.Kind;
    }
    break;
  }
  return R;
}

// The body of Next, inlined into the skipping loops.
[[gnu::always_inline]] inline void TmwBasePasLex::ReadToken() {
  // The include is entered only now, at the read after its directive, so that until then the
  // directive's token could still be read from the includer's text.
  if (FPendingInclude) [[unlikely]]
    PushPendingInclude();
  const char16_t* P = FBuf;
  const int R = FRun;
  FExID = ptUnknown;
  FTokenPos = R;
  // The line is noted before the token is read, because multi-line strings and directives advance
  // FLineNumber and FLinePos while they are scanned.
  FTokenLine = FLineNumber;
  FTokenLinePos = FLinePos;
  const char16_t C = P[R];
  // Only the 0 at FSize ends the buffer. EndOfBuffer may free this buffer and read a token from
  // the includer, so P and R must not be used after it.
  if (C == 0 && R >= FSize) [[unlikely]] {
    EndOfBuffer();
    return;
  }
  int NewRun;
  // Inside a comment the characters have no meaning of their own, so this test has to come before
  // the handler is chosen.
  if (FCommentState != csNo) [[unlikely]] {
    NewRun = FCommentState == csBor ? BorProc(P, R) : AnsiProc(P, R);
  } else {
    // The most frequent handlers are tested one by one before the jump table: these
    // branches are predicted from the tokens before, which a jump through the table is not
    // as well.
    const TCharHandler Handler = C < 128 ? FProcTable[C] : IsSurrogate(C) ? chUnknown : chIdent;
    if (Handler == chIdent) {
      NewRun = IdentProc(P, R);
    } else if (Handler == chSpace) {
      NewRun = SpaceProc(P, R);
    } else if (Handler == chLineBreak) {
      NewRun = LineBreakProc(P, R);
    } else if (Handler == chSingle) {
      FTokenID = SingleCharKind[C];
      NewRun = R + 1;
    } else {
      switch (Handler) {
        case chNull: NewRun = NullProc(P, R); break;
        case chSymbol: NewRun = SymbolProc(P, R); break;
        case chDoubleQuote: NewRun = DoubleQuoteProc(P, R); break;
        case chAsciiChar: NewRun = AsciiCharProc(P, R); break;
        case chInteger: NewRun = IntegerProc(P, R); break;
        case chBinary: NewRun = BinaryProc(P, R); break;
        case chAmpersand: NewRun = AmpersandProc(P, R); break;
        case chString: NewRun = StringProc(P, R); break;
        case chRoundOpen: NewRun = RoundOpenProc(P, R); break;
        case chPoint: NewRun = PointProc(P, R); break;
        case chSlash: NewRun = SlashProc(P, R); break;
        case chNumber: NewRun = NumberProc(P, R); break;
        case chColon: NewRun = ColonProc(P, R); break;
        case chLower: NewRun = LowerProc(P, R); break;
        case chGreater: NewRun = GreaterProc(P, R); break;
        case chAddressOp: NewRun = AddressOpProc(P, R); break;
        case chPointerSymbol: NewRun = PointerSymbolProc(P, R); break;
        case chBraceOpen: NewRun = BraceOpenProc(P, R); break;
        case chBraceClose: NewRun = BraceCloseProc(P, R); break;
        case chUnknown: NewRun = UnknownProc(P, R); break;
        default: __builtin_unreachable();  // every other handler is listed
      }
    }
  }
  // The position has to be stored before the event, because NextChar and other queries a handler
  // may call read it.
  FRun = NewRun;
  if (OnToken) [[unlikely]]
    OnToken(this);
}

void TmwBasePasLex::Next() { ReadToken(); }

void TmwBasePasLex::NextNoJunk() {
  // Directives are still processed while text is skipped, which is how a later $ELSE or $ENDIF
  // brings FDefineStack back to 0. The test for ptNull ends the loop when the text runs out inside
  // a skipped block; without it the loop would never finish.
  do {
    ReadToken();
  } while (IsTokenIDJunk(FTokenID) || (FTokenID != ptNull && FUseDefines && FDefineStack > 0));
}

void TmwBasePasLex::NextNoSpace() {
  // Blanks and line breaks outside comments are passed in one loop (unless OnToken wants to
  // see them); the token after them is then read as Next would read it.
  if (FCommentState == csNo && !FPendingInclude && !OnToken) {
    // The shortcut is closed to a pending include, because FBuf is still the includer's text, and
    // to an open comment, whose line breaks must come out as ptCRLFCo.
    const char16_t* P = FBuf;
    int R = FRun;
    for (;;) {
      const char16_t C = P[R];
      if (IsSpaceChar(C) || (C == 0 && R < FSize)) {
        ++R;
      } else if (C == CR || C == LF) {
        R = LineBreakAt(P, R);
      } else {
        break;
      }
    }
    FRun = R;
  }
  // Still needed after the shortcut: the read may leave an include file and return a blank or line
  // break from its includer, and with OnToken set no blank has been passed yet.
  do {
    ReadToken();
  } while (FTokenID == ptSpace || FTokenID == ptCRLF);
}

// The terminator: the end of an include file returns to the includer, the end of the text
// gives ptNull.
void TmwBasePasLex::EndOfBuffer() {
  // Reached when a comment is still open after a line break at the very end. The state is cleared
  // so that the comment does not run on into the includer.
  if (FCommentState != csNo) {
    Message(QStringLiteral("Unexpected file end"));
    FCommentState = csNo;
  }
  // The includer resumes at the position stored by PushPendingInclude. The Next call delivers its
  // token and fires OnToken itself, hence the return before the call below.
  if (FBuffer->Next) {
    std::unique_ptr<TBufferRec> Includer = std::move(FBuffer->Next);
    FBuffer = std::move(Includer);
    LoadCursor();
    Next();
    return;
  }
  // FRun is not moved, so each further read gives ptNull again.
  FTokenID = ptNull;
  if (OnToken) OnToken(this);
}

// A 0 inside the text is a blank like the other control characters.
int TmwBasePasLex::NullProc(const char16_t* P, int R) { return SpaceProc(P, R); }

int TmwBasePasLex::SymbolProc(const char16_t*, int R) {
  FTokenID = ptSymbol;
  return R + 1;
}

// A double quote opens a string only in assembler code; elsewhere it is a symbol of one character.
int TmwBasePasLex::DoubleQuoteProc(const char16_t* P, int R) {
  if (!FAsmCode) {
    FTokenID = ptSymbol;
    return R + 1;
  }
  FTokenID = ptStringDQConst;
  ++R;
  for (;;) {
    const char16_t C = P[R];
    if (C == u'"') return R + 1;
    if (C == CR || C == LF || (C == 0 && R >= FSize)) {
      Message(QStringLiteral("Unterminated string"));
      return R;
    }
    // A backslash takes the next character with it, so \" does not close the string. Before a line
    // break or the terminator it is passed alone; otherwise the scan would step over the break or
    // past the end of the text.
    R += (C == u'\\' && P[R + 1] >= 32) ? 2 : 1;
  }
}

// Reads one character code, decimal as in #13 or hexadecimal as in #$0D. A sequence such as #13#10
// gives two tokens.
int TmwBasePasLex::AsciiCharProc(const char16_t* P, int R) {
  ++R;
  if (P[R] == u'$') {
    ++R;
    while (IsHexDigit(P[R])) ++R;
  } else {
    while (IsDigit(P[R])) ++R;
  }
  FTokenID = ptAsciiChar;
  return R;
}

// A hexadecimal number: "$FF_FF" is one token, with the underscore as a digit separator.
int TmwBasePasLex::IntegerProc(const char16_t* P, int R) {
  ++R;
  while (IsHexDigit(P[R]) || P[R] == u'_') ++R;
  FTokenID = ptIntegerConst;
  return R;
}

int TmwBasePasLex::BinaryProc(const char16_t* P, int R) {
  ++R;
  while (P[R] == u'0' || P[R] == u'1' || P[R] == u'_') ++R;
  FTokenID = ptIntegerConst;
  return R;
}

// "&begin" names an identifier spelled like a keyword. It is never looked up in the keyword table,
// so the token is ptIdentifier and FExID stays ptUnknown. An "&" with no word after it is a token
// of its own.
int TmwBasePasLex::AmpersandProc(const char16_t* P, int R) {
  ++R;
  auto Escapes = [](char16_t C) { return C == u'&' || IsAsciiWordChar(C); };
  if (!Escapes(P[R])) {
    FTokenID = ptAmpersand;
    return R;
  }
  while (Escapes(P[R])) ++R;
  FTokenID = ptIdentifier;
  return R;
}

int TmwBasePasLex::StringProc(const char16_t* P, int R) {
  const int Start = R;
  // The length of the opening run decides the form. An even run is complete in itself, an odd run
  // of three or more before a line break opens a multi-line string, and the rest is scanned as an
  // ordinary string.
  int Quotes = 0;
  while (P[Start + Quotes] == u'\'') ++Quotes;
  FTokenID = ptStringConst;
  if (Quotes % 2 == 0) return Start + Quotes;  // '' or a run of doubled quotes
  if (Quotes >= 3 && (P[Start + Quotes] == CR || P[Start + Quotes] == LF))
    return MultiLineStringProc(P, Start, Quotes);
  R = Start + 1;
  for (;;) {
    const char16_t C = P[R];
    if (C == u'\'') {
      // Two quotes in a row stand for one quote in the string and do not end it.
      if (P[R + 1] == u'\'') {
        R += 2;
        continue;
      }
      ++R;
      // Opening quote, one character and closing quote: 'a' is 3 characters long and counts as a
      // character constant.
      if (R - Start == 3) FTokenID = ptAsciiChar;
      return R;
    }
    // The scan stops in front of the line break, so the break still becomes a token and the next
    // line is read normally.
    if (C == CR || C == LF || (C == 0 && R >= FSize)) {
      Message(QStringLiteral("Unterminated string"));
      return R;
    }
    ++R;
  }
}

// A string opened by an odd run of 3 or more quotes and a line break; it ends at the same
// number of quotes, which should stand after blanks only.
int TmwBasePasLex::MultiLineStringProc(const char16_t* P, int R, int QuoteCount) {
  // Starts at the line break after the opening quotes. FTokenID was already set by StringProc.
  // OnlyBlanks tells whether the current line has held nothing but blanks and tabs so far.
  R += QuoteCount;
  bool OnlyBlanks = false;
  for (;;) {
    const char16_t C = P[R];
    if (C == CR || C == LF) {
      R = LineBreakAt(P, R);
      OnlyBlanks = true;
    } else if (C == 0 && R >= FSize) {
      Message(QStringLiteral("Unterminated string"));
      return R;
    } else if (C == u'\'') {
      int Run = 0;
      while (P[R + Run] == u'\'') ++Run;
      // A shorter run is part of the text: in a string opened by five quotes, three quotes do not
      // close it. Of a longer run only QuoteCount quotes are taken.
      if (Run >= QuoteCount) {
        if (!OnlyBlanks) Message(QStringLiteral("Non-whitespace characters before closing quotes"));
        return R + QuoteCount;
      }
      R += Run;
      OnlyBlanks = false;
    } else {
      if (!IsBlankOrTab(C)) OnlyBlanks = false;
      ++R;
    }
  }
}

// Tells apart a directive "(*$", a comment "(*", the alternative spelling "(." of "[" and a plain
// parenthesis. The "$" has to be tested first, or a directive would be read as a comment.
int TmwBasePasLex::RoundOpenProc(const char16_t* P, int R) {
  const char16_t C1 = P[R + 1];
  if (C1 == u'*') {
    if (P[R + 2] == u'$') return DirectiveProc(P, R, false);
    FCommentState = csAnsi;
    // The scan starts after both opening characters, so the star in "(*)" is not taken for the
    // beginning of the closing mark.
    return ScanAnsiComment(P, R + 2, R + 2);
  }
  if (C1 == u'.') {
    FTokenID = ptSquareOpen;
    return R + 2;
  }
  FTokenID = ptRoundOpen;
  return R + 1;
}


// ".)" is the alternative spelling of "]", the counterpart of "(." in RoundOpenProc.
int TmwBasePasLex::PointProc(const char16_t* P, int R) {
  const char16_t C1 = P[R + 1];
  if (C1 == u')') {
    FTokenID = ptSquareClose;
    return R + 2;
  }
  if (C1 == u'.') {
    FTokenID = ptDotDot;
    return R + 2;
  }
  FTokenID = ptPoint;
  return R + 1;
}

// A line comment ends before the line break, which becomes the next token, so FCommentState need
// not change.
int TmwBasePasLex::SlashProc(const char16_t* P, int R) {
  if (P[R + 1] != u'/') {
    FTokenID = ptSlash;
    return R + 1;
  }
  const int TextStart = R + 2;
  R = TextStart;
  for (;;) {
    const char16_t C = P[R];
    if (C == CR || C == LF || (C == 0 && R >= FSize)) break;
    ++R;
  }
  FTokenID = ptSlashesComment;
  CallComment(TextStart, R);
  return R;
}

// The kind turns to ptFloat at a decimal point: "1.5" is ptFloat, while "1..9" stops after "1" so
// that PointProc can read the two dots.
int TmwBasePasLex::NumberProc(const char16_t* P, int R) {
  ++R;
  FTokenID = ptIntegerConst;
  for (;;) {
    const char16_t C = P[R];
    if (IsDigit(C) || C == u'_' || C == u'e' || C == u'E') {
      ++R;
    } else if (C == u'.') {
      if (P[R + 1] == u'.') break;  // a range: 1..9
      FTokenID = ptFloat;
      ++R;
    } else {
      break;
    }
  }
  return R;
}

int TmwBasePasLex::ColonProc(const char16_t* P, int R) {
  if (P[R + 1] == u'=') {
    FTokenID = ptAssign;
    return R + 2;
  }
  FTokenID = ptColon;
  return R + 1;
}

int TmwBasePasLex::LowerProc(const char16_t* P, int R) {
  const char16_t C1 = P[R + 1];
  if (C1 == u'=') {
    FTokenID = ptLowerEqual;
    return R + 2;
  }
  if (C1 == u'>') {
    FTokenID = ptNotEqual;
    return R + 2;
  }
  FTokenID = ptLower;
  return R + 1;
}

int TmwBasePasLex::GreaterProc(const char16_t* P, int R) {
  if (P[R + 1] == u'=') {
    FTokenID = ptGreaterEqual;
    return R + 2;
  }
  FTokenID = ptGreater;
  return R + 1;
}

int TmwBasePasLex::AddressOpProc(const char16_t* P, int R) {
  if (P[R + 1] == u'@') {
    FTokenID = ptDoubleAddressOp;
    return R + 2;
  }
  FTokenID = ptAddressOp;
  return R + 1;
}

int TmwBasePasLex::PointerSymbolProc(const char16_t* P, int R) {
  const char16_t C1 = P[R + 1];
  // Control characters can be written as ^M. The ranges leave out what commonly follows a
  // dereference, such as "." "[" ")" ";" and another "^", so p^.X and p^[1] keep the pointer
  // symbol. An identifier character after the letter, as in ^Integer, also means a pointer. P[R +
  // 2] is read only when P[R + 1] is not the terminator.
  const bool ControlLetter = (C1 >= 33 && C1 <= 39) || (C1 >= 63 && C1 <= 90) || C1 == 92 ||
                             (C1 >= 95 && C1 <= 122) || (C1 >= 124 && C1 <= 126);
  if (ControlLetter && !IsIdentChar(P[R + 2])) {
    FTokenID = ptAsciiChar;
    return R + 2;
  }
  FTokenID = ptPointerSymbol;
  return R + 1;
}

int TmwBasePasLex::BraceOpenProc(const char16_t* P, int R) {
  if (P[R + 1] == u'$') return DirectiveProc(P, R, true);
  // The state is set before scanning and cleared by the scan at the "}". If the line ends first it
  // stays set, and the next read continues the comment through BorProc.
  FCommentState = csBor;
  return ScanBorComment(P, R + 1, R + 1);
}

// Only a "}" outside a comment gets here, since ScanBorComment and DirectiveProc consume their
// own.
int TmwBasePasLex::BraceCloseProc(const char16_t*, int R) {
  FTokenID = ptError;
  Message(QStringLiteral("Illegal character"));
  return R + 1;
}

// Passes a single code unit, so each half of a surrogate pair is reported separately.
int TmwBasePasLex::UnknownProc(const char16_t*, int R) {
  FTokenID = ptUnknown;
  Message(QStringLiteral("Unknown Character"));
  return R + 1;
}

// --- comments --------------------------------------------------------------------------

// Reads a brace comment from R up to its "}" or, when it goes on, to the end of the line.
int TmwBasePasLex::ScanBorComment(const char16_t* P, int R, int TextStart) {
  FTokenID = ptBorComment;
  for (;;) {
    const char16_t C = P[R];
    if (C == u'}') {
      FCommentState = csNo;
      CallComment(TextStart, R);
      return R + 1;
    }
    if (C == CR || C == LF) break;
    // The state is cleared after the report, so EndOfBuffer does not report the same comment a
    // second time.
    if (C == 0 && R >= FSize) {
      Message(QStringLiteral("Unexpected file end"));
      FCommentState = csNo;
      break;
    }
    ++R;
  }
  CallComment(TextStart, R);
  return R;
}

// Works as ScanBorComment does, with a closing mark of two characters. Neither scan crosses a line
// break, so a comment over two lines gives a comment token, ptCRLFCo and another comment token,
// and OnComment is called for each line.
int TmwBasePasLex::ScanAnsiComment(const char16_t* P, int R, int TextStart) {
  FTokenID = ptAnsiComment;
  for (;;) {
    const char16_t C = P[R];
    if (C == u'*' && P[R + 1] == u')') {
      FCommentState = csNo;
      CallComment(TextStart, R);
      return R + 2;
    }
    if (C == CR || C == LF) break;
    if (C == 0 && R >= FSize) {
      Message(QStringLiteral("Unexpected file end"));
      FCommentState = csNo;
      break;
    }
    ++R;
  }
  CallComment(TextStart, R);
  return R;
}

// Continues a comment at the start of a read. Here the whole rest of the line is comment text, so
// TextStart equals R and nothing is cut off.
int TmwBasePasLex::BorProc(const char16_t* P, int R) {
  if (P[R] == CR || P[R] == LF) return LineBreakProc(P, R);
  return ScanBorComment(P, R, R);
}

int TmwBasePasLex::AnsiProc(const char16_t* P, int R) {
  if (P[R] == CR || P[R] == LF) return LineBreakProc(P, R);
  return ScanAnsiComment(P, R, R);
}

// --- directives ------------------------------------------------------------------------

int TmwBasePasLex::DirectiveProc(const char16_t* P, int R, bool Brace) {
  // The word starts after "{$" or "(*$". Unlike a comment, a directive is read whole even across
  // line breaks, so that its parameter lies in one token.
  const int WordStart = R + (Brace ? 2 : 3);
  R = WordStart;
  for (;;) {
    const char16_t C = P[R];
    if (Brace ? C == u'}' : (C == u'*' && P[R + 1] == u')')) {
      R += Brace ? 1 : 2;
      break;
    }
    if (C == CR || C == LF) {
      R = LineBreakAt(P, R);
      continue;
    }
    if (C == 0 && R >= FSize) {
      Message(QStringLiteral("Unexpected file end"));
      break;
    }
    ++R;
  }
  // Events and the directive's parameter read the token through the buffer's position.
  FRun = R;
  // GetDirectiveParam starts from this index, so it has to be set before ProcessDirective asks for
  // a parameter.
  FDirectiveParamOrigin = FTokenPos;
  ClassifyDirective(WordStart);
  ProcessDirective(Brace);
  return FRun;
}

void TmwBasePasLex::ClassifyDirective(int WordStart) {
  const char16_t* P = FBuf;
  int WordEnd = WordStart;
  while (IsAsciiWordChar(P[WordEnd]) && WordEnd < FRun) ++WordEnd;
  const QStringView Word(P + WordStart, WordEnd - WordStart);
  const bool Signed = P[WordEnd] == u'+' || P[WordEnd] == u'-';
  if ((WordIs(Word, "I") && !Signed) || WordIs(Word, "INCLUDE"))
    FTokenID = ptIncludeDirect;
  else if ((WordIs(Word, "R") && !Signed) || WordIs(Word, "RESOURCE"))
    FTokenID = ptResourceDirect;
  else if (WordIs(Word, "IF"))
    FTokenID = ptIfDirect;
  else if (WordIs(Word, "IFDEF"))
    FTokenID = ptIfDefDirect;
  else if (WordIs(Word, "IFNDEF"))
    FTokenID = ptIfNDefDirect;
  else if (WordIs(Word, "IFOPT"))
    FTokenID = ptIfOptDirect;
  else if (WordIs(Word, "ELSE"))
    FTokenID = ptElseDirect;
  else if (WordIs(Word, "ELSEIF"))
    FTokenID = ptElseIfDirect;
  else if (WordIs(Word, "ENDIF"))
    FTokenID = ptEndIfDirect;
  else if (WordIs(Word, "IFEND"))
    FTokenID = ptIfEndDirect;
  else if (WordIs(Word, "DEFINE"))
    FTokenID = ptDefineDirect;
  else if (WordIs(Word, "UNDEF"))
    FTokenID = ptUndefDirect;
  else if (WordIs(Word, "SCOPEDENUMS"))
    FTokenID = ptScopedEnumsDirect;
  else
    FTokenID = ptCompDirect;
}

// Updates the define state first and then calls the matching event, so a handler already sees the
// result of the directive. Only the brace form, with FUseDefines on, changes that state; the event
// is called in any case.
void TmwBasePasLex::ProcessDirective(bool Brace) {
  const bool Conditionals = Brace && FUseDefines;
  TDirectiveEvent* Event = nullptr;
  switch (FTokenID) {
    case ptIfDefDirect:
      if (Conditionals) EnterDefineBlock(IsDefined(GetDirectiveParam()));
      Event = &OnIfDefDirect;
      break;
    case ptIfNDefDirect:
      if (Conditionals) EnterDefineBlock(!IsDefined(GetDirectiveParam()));
      Event = &OnIfNDefDirect;
      break;
    case ptIfDirect:
      if (Conditionals) EnterDefineBlock(EvaluateConditionalExpression(GetDirectiveParam()));
      Event = &OnIfDirect;
      break;
    case ptIfOptDirect:
      // The state of compiler options is not tracked, so the condition counts as false and the
      // $ELSE branch is the one read.
      if (Conditionals) EnterDefineBlock(false);
      Event = &OnIfOptDirect;
      break;
    case ptElseDirect:
      // An $ELSE without an open block changes nothing.
      if (Conditionals && FTopDefineRec) {
        // Defined says that a branch of this block has already been chosen, so the rest is
        // skipped. Otherwise the one level added by EnterDefineBlock is taken off; levels of outer
        // blocks remain.
        if (FTopDefineRec->Defined)
          ++FDefineStack;
        else if (FDefineStack > 0)
          --FDefineStack;
      }
      Event = &OnElseDirect;
      break;
    case ptElseIfDirect:
      if (Conditionals && FTopDefineRec) {
        const int Start = FTopDefineRec->StartCount;
        // At most one branch is read. After a chosen one the count is Start + 1 for every later
        // $ELSEIF. Otherwise the condition decides, and a true one sets Defined, so that the
        // branches after it are skipped.
        if (FTopDefineRec->Defined) {
          FDefineStack = Start + 1;
        } else {
          FDefineStack = Start;
          if (EvaluateConditionalExpression(GetDirectiveParam()))
            FTopDefineRec->Defined = true;
          else
            FDefineStack = Start + 1;
        }
      }
      Event = &OnElseIfDirect;
      break;
    case ptEndIfDirect:
    case ptIfEndDirect:
      if (Conditionals) ExitDefineBlock();
      Event = FTokenID == ptEndIfDirect ? &OnEndIfDirect : &OnIfEndDirect;
      break;
    case ptDefineDirect:
      if (Conditionals && FDefineStack == 0) AddDefine(GetDirectiveParam());
      Event = &OnDefineDirect;
      break;
    case ptUndefDirect:
      if (Conditionals && FDefineStack == 0) RemoveDefine(GetDirectiveParam());
      Event = &OnUnDefDirect;
      break;
    case ptIncludeDirect:
      if (FIncludeHandler && FDefineStack == 0) IncludeFile();
      Event = &OnIncludeDirect;
      break;
    case ptResourceDirect:
      Event = &OnResourceDirect;
      break;
    case ptScopedEnumsDirect:
      // The parameter comes in upper case, so "on" counts as well. Anything other than ON switches
      // the setting off. This directive has no event.
      FScopedEnums = GetDirectiveParam() == u"ON";
      break;
    default:
      Event = &OnCompDirect;
      break;
  }
  if (Event && *Event) (*Event)(this);
}

QString TmwBasePasLex::IncludeName() const {
  const char16_t* P = FBuf;
  const bool Brace = P[FTokenPos] == u'{';
  int BodyEnd = FRun;
  if (Brace && BodyEnd > FTokenPos + 2 && P[BodyEnd - 1] == u'}')
    --BodyEnd;
  else if (!Brace && BodyEnd >= FTokenPos + 5 && P[BodyEnd - 1] == u')' && P[BodyEnd - 2] == u'*')
    BodyEnd -= 2;
  int I = FTokenPos + (Brace ? 2 : 3);
  while (I < BodyEnd && IsAsciiWordChar(P[I])) ++I;
  while (I < BodyEnd && IsBlankOrTab(P[I])) ++I;
  if (I < BodyEnd && P[I] == u'\'') {
    const int Start = ++I;
    while (I < BodyEnd && P[I] != u'\'') ++I;
    return QString(reinterpret_cast<const QChar*>(P + Start), I - Start);
  }
  const int Start = I;
  while (I < BodyEnd && P[I] > 32 && P[I] != u'}') ++I;
  return QString(reinterpret_cast<const QChar*>(P + Start), I - Start);
}

// Loads the named file and queues it as the next buffer. Any failure leaves FPendingInclude unset,
// and reading goes on after the directive.
void TmwBasePasLex::IncludeFile() {
  const QString Name = IncludeName();
  if (Name.isEmpty()) return;
  int Depth = 0;
  // Counts the includers of the current buffer, so the main text has depth 0. This limit also
  // stops an endless nesting that the comparison of names cannot see, such as files with empty
  // names.
  for (const TBufferRec* Buf = FBuffer->Next.get(); Buf; Buf = Buf->Next.get()) ++Depth;
  if (Depth >= MaxIncludeDepth) {
    Message(Format(u"Include files nested too deeply: %s", {Name}));
    return;
  }
  QString Content;
  QString IncludedName;
  try {
    if (!FIncludeHandler->GetIncludeFileContent(FBuffer->FileName, Name, Content, IncludedName))
      return;
  } catch (const Exception& E) {
    Message(E.Message());
    return;
  }
  // The handler has to run first, because only it knows the resolved name. The current buffer is
  // compared too, so a file that includes itself is caught at once.
  for (const TBufferRec* Buf = FBuffer.get(); Buf; Buf = Buf->Next.get()) {
    if (SameIncludeFile(Buf->FileName, IncludedName)) {
      Message(Format(u"Recursive include of file %s", {IncludedName}));
      return;
    }
  }
  auto Include = std::make_unique<TBufferRec>();
  // The added line break makes a token on the last line of the file end as it would on any other
  // line. Buf and Size are taken afterwards, because appending may move the characters.
  Include->Text = Content + QStringLiteral("\r\n");
  Include->Buf = reinterpret_cast<const char16_t*>(Include->Text.utf16());
  Include->Size = int(Include->Text.size());
  Include->FileName = IncludedName;
  FPendingInclude = std::move(Include);
}

// --- queries ---------------------------------------------------------------------------

QString TmwBasePasLex::Token() const {
  return QString(reinterpret_cast<const QChar*>(FBuf + FTokenPos), TokenLen());
}

// Gives the most precise kind: ptInteger for the word "Integer", although its token kind is
// ptIdentifier.
TptTokenKind TmwBasePasLex::GenID() const {
  return FTokenID == ptIdentifier && FExID != ptUnknown ? FExID : FTokenID;
}

char16_t TmwBasePasLex::NextChar() const { return FBuf[FRun]; }

// Finds the next character above 32 without reading a token, and leaves its index in RunAhead.
// Comments are not skipped, so the result may be the "{" of one. At the end of the buffer it is
// the terminating 0.
char16_t TmwBasePasLex::CharAhead() {
  RunAhead = FRun;
  while (RunAhead < FSize && FBuf[RunAhead] <= 32) ++RunAhead;
  return FBuf[RunAhead];
}

// Uses the line start noted with the token, because FLinePos has moved on if the token spans
// lines. Any other token before this one on the line, even a comment, gives false.
bool TmwBasePasLex::FirstInLine() const {
  const char16_t* P = FBuf;
  for (int I = FTokenLinePos; I < FTokenPos; ++I)
    if (!IsSpaceChar(P[I]) && P[I] != 0) return false;
  return true;
}

// Returns the text without its comment marks but with the "$": "{$o+}" gives "$O+". Directives
// with a token kind of their own give an empty string.
QString TmwBasePasLex::GetCompilerDirective() const {
  if (FTokenID != ptCompDirect) return {};
  QStringView Text = TokenView();
  if (Text.startsWith(u'{')) {
    Text = Text.mid(1);
    if (Text.endsWith(u'}')) Text.chop(1);
  } else {
    Text = Text.mid(2);
    if (Text.size() >= 3 && Text.endsWith(u"*)")) Text.chop(2);
  }
  return UpperCase(Text);
}

// Returns what follows the directive's word, in upper case and without outer blanks: "{$ifdef
// Debug}" gives "DEBUG". It reads up to FRun, so it is valid only while the directive is the
// current token.
QString TmwBasePasLex::GetDirectiveParam() const {
  if (!IsCompilerDirective()) return {};
  const char16_t* P = FBuf;
  const int Origin = FDirectiveParamOrigin;
  const bool Brace = P[Origin] == u'{';
  int End = FRun;
  if (Brace && End > Origin + 2 && P[End - 1] == u'}')
    --End;
  else if (!Brace && End >= Origin + 5 && P[End - 1] == u')' && P[End - 2] == u'*')
    End -= 2;
  int I = Origin + (Brace ? 2 : 3);
  while (I < End && IsAsciiWordChar(P[I])) ++I;
  // Passes a list of switches. In "{$R+,Q-}" it steps over "+", then "," with "Q", then "-", and
  // the parameter is empty.
  while (I < End && (P[I] == u'+' || P[I] == u',' || P[I] == u'-')) {
    ++I;
    if (I < End && IsAsciiWordChar(P[I])) {
      while (I < End && IsAsciiWordChar(P[I])) ++I;
    } else if (I < End && P[I] == u' ') {
      ++I;
    }
  }
  while (I < End && IsBlankOrTab(P[I])) ++I;
  while (End > I && IsBlankOrTab(P[End - 1])) --End;
  return UpperCase(QStringView(P + I, End - I));
}

// Removes only the outer quotes; doubled quotes inside stay doubled. The closing quote is tested
// for because an unterminated string has none.
QString TmwBasePasLex::GetStringContent() const {
  if (FTokenID != ptStringConst) return {};
  QStringView Text = TokenView().mid(1);
  if (Text.endsWith(u'\'')) Text.chop(1);
  return Text.toString();
}

// Testing FExID alone is enough, since ReadToken resets it for every token. TokenID would only say
// ptIdentifier for these names.
bool TmwBasePasLex::IsOrdIdent() const {
  switch (FExID) {
    case ptBoolean: case ptByte: case ptChar: case ptDWORD: case ptInt64: case ptInteger:
    case ptLongint: case ptLongword: case ptPChar: case ptShortint: case ptSmallint:
    case ptWideChar: case ptWord:
      return true;
    default:
      return false;
  }
}

bool TmwBasePasLex::IsOrdinalType() const {
  return IsOrdIdent() || FTokenID == ptAsciiChar || FTokenID == ptIntegerConst;
}

bool TmwBasePasLex::IsRealType() const {
  switch (FExID) {
    case ptComp: case ptCurrency: case ptDouble: case ptExtended: case ptReal: case ptReal48:
    case ptSingle:
      return true;
    default:
      return false;
  }
}

bool TmwBasePasLex::IsStringType() const {
  return FExID == ptAnsiString || FExID == ptWideString || FTokenID == ptString ||
         FTokenID == ptStringConst;
}

bool TmwBasePasLex::IsVariantType() const { return FExID == ptOleVariant || FExID == ptVariant; }

bool TmwBasePasLex::IsRelativeOperator() const {
  switch (FTokenID) {
    case ptAs: case ptEqual: case ptGreater: case ptGreaterEqual: case ptIn: case ptIs:
    case ptLower: case ptLowerEqual: case ptNotEqual:
      return true;
    default:
      return false;
  }
}

bool TmwBasePasLex::IsAddOperator() const {
  return FTokenID == ptMinus || FTokenID == ptOr || FTokenID == ptPlus || FTokenID == ptXor;
}

bool TmwBasePasLex::IsMulOperator() const {
  switch (FTokenID) {
    case ptAnd: case ptAs: case ptDiv: case ptMod: case ptShl: case ptShr: case ptSlash:
    case ptStar:
      return true;
    default:
      return false;
  }
}

// Must list every kind ClassifyDirective can set; GetDirectiveParam returns an empty string for
// one that is absent.
bool TmwBasePasLex::IsCompilerDirective() const {
  switch (FTokenID) {
    case ptCompDirect: case ptDefineDirect: case ptElseDirect: case ptElseIfDirect:
    case ptEndIfDirect: case ptIfDirect: case ptIfEndDirect: case ptIfDefDirect:
    case ptIfNDefDirect: case ptIfOptDirect: case ptIncludeDirect: case ptResourceDirect:
    case ptScopedEnumsDirect: case ptUndefDirect:
      return true;
    default:
      return false;
  }
}

// Joins a name such as "System.SysUtils" from its tokens, starting at the current one or at the
// next token that is not junk. ptString is accepted because "String" is a reserved word. Parts are
// read with Next, so a blank or comment ends the name.
QString TmwBasePasLex::GetDottedIdentifierAtPos(bool StayAtIdentEnd) {
  if (FTokenID != ptIdentifier && FTokenID != ptString) NextNoJunk();
  QString Result;
  while (FTokenID == ptIdentifier || FTokenID == ptPoint || FTokenID == ptString) {
    Result += TokenView();
    // Stops while the last part is still the current token: after "SysUtils" a ";" follows, so
    // Next is not called. Without this option the lexer ends up on the token after the name.
    if (StayAtIdentEnd) {
      const char16_t C = NextChar();
      if (C != u'.' && !IsIdentChar(C)) break;
    }
    Next();
  }
  return Result;
}

// ---------------------------------------------------------------------------------------

TmwPasLex::TmwPasLex() : FAheadLex(std::make_unique<TmwBasePasLex>()) {}

TmwPasLex::~TmwPasLex() = default;

void TmwPasLex::SetOrigin(const QString& Value) {
  TmwBasePasLex::SetOrigin(Value);
  // The base method has already read the first token, so the position is stored before the records
  // are copied for the look-ahead lexer.
  StoreCursor();
  FAheadLex->SetSharedBuffer(*FBuffer);
}

// Restarts the look-ahead from the current token and moves to the next one that matters. After
// that AheadNext goes further without moving this lexer; it does not follow later moves, so call
// this again after reading on.
void TmwPasLex::InitAhead() {
  FAheadLex->InitFrom(*this);
  FAheadLex->NextNoJunk();
}

void TmwPasLex::AheadNext() { FAheadLex->NextNoJunk(); }

// ---------------------------------------------------------------------------------------

namespace {

// An existing entry of Dir named Name, exactly or else without regard to case.
QString FindEntry(const QString& Dir, const QString& Name) {
  // These parts are not directory entries to search for; cleanPath resolves them later.
  if (Name.isEmpty() || Name == u"." || Name == u"..") return Name;
  const QString Exact = Dir + PathDelim + Name;
  if (QFileInfo::exists(Exact)) return Name;
  // An empty Dir stands for the root, while QDir would take an empty path as the current
  // directory. Sorting by name makes the choice repeatable when several entries differ only in
  // case.
  const QStringList Entries =
      QDir(Dir.isEmpty() ? QStringLiteral("/") : Dir)
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDir::Name);
  for (const QString& Entry : Entries)
    if (SameText(Entry, Name)) return Entry;
  return {};
}

}  // namespace

// Finds the file an include directive means and returns its absolute path, or an empty string. The
// path as written is tried first; only if that fails is each part searched for without regard to
// case, as Windows sources often expect.
QString TFileIncludeHandler::ResolveIncludeFile(const QString& ParentFileName,
                                                const QString& IncludeName) {
  QString Name = IncludeName;
  Name.replace(u'\\', u'/');
  // A drive letter only says "absolute" here.
  if (Name.size() >= 2 && Name[1] == u':' && Name[0].isLetter()) {
    // "C:\Inc\a.inc" has become "C:/Inc/a.inc" by now and ends up as "/Inc/a.inc".
    Name = Name.mid(2);
    if (!Name.startsWith(u'/')) Name.prepend(u'/');
  }
  QString Base;
  if (Name.startsWith(u'/')) {
    Base = QString();
  } else {
    // A relative name is resolved against the directory of the including file, so it cannot be
    // found without that file's name.
    if (ParentFileName.isEmpty()) return {};
    Base = QFileInfo(ParentFileName).absolutePath();
  }
  const QString Direct = QDir::cleanPath(Base.isEmpty() ? Name : Base + PathDelim + Name);
  QFileInfo Info(Direct);
  if (!Info.exists()) {
    // Match each part of the name without regard to case.
    QString Dir = Base;
    for (const QString& Part : Name.split(u'/', Qt::SkipEmptyParts)) {
      const QString Entry = FindEntry(Dir, Part);
      if (Entry.isEmpty()) return {};
      Dir = Dir + PathDelim + Entry;
    }
    Info = QFileInfo(QDir::cleanPath(Dir));
  }
  // The name may also match a directory, which cannot be included.
  if (!Info.exists() || !Info.isFile()) return {};
  return Info.absoluteFilePath();
}

bool TFileIncludeHandler::GetIncludeFileContent(const QString& ParentFileName,
                                                const QString& IncludeName, QString& Content,
                                                QString& FileName) {
  // The resolved path goes back as FileName. The lexer uses it to detect recursive includes and
  // passes it in again as ParentFileName for directives inside the included file.
  const QString Path = ResolveIncludeFile(ParentFileName, IncludeName);
  if (Path.isEmpty()) return false;
  try {
    Content = LoadStringFromFile(Path);
  } catch (const Exception&) {
    return false;  // unreadable: the directive is passed like one naming no file
  }
  FileName = Path;
  return true;
}

}  // namespace kyx
