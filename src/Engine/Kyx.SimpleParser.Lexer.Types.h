// Token kinds and small shared types of the simple Pascal lexer (TmwBasePasLex).
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace kyx {

// Every kind of token the lexer reports. Keywords and predefined words are named "pt" and the
// word; the order is part of the interface (ordinals 0 to 218).
enum TptTokenKind : uint8_t {
  ptAbort, ptAbsolute, ptAbstract, ptAdd, ptAddressOp, ptAlign,
  ptAmpersand, ptAnd, ptAnsiComment, ptAnsiString, ptArray, ptAs,
  ptAsciiChar, ptAsm, ptAssembler, ptAssign, ptAt, ptAutomated,
  ptBegin, ptBoolean, ptBorComment, ptBraceClose, ptBraceOpen, ptBreak,
  ptByte, ptByteBool, ptCardinal, ptCase, ptCdecl, ptChar,
  ptClass, ptClassForward, ptClassFunction, ptClassProcedure, ptColon, ptComma,
  ptComp, ptCompDirect, ptConst, ptConstructor, ptContains, ptContinue,
  ptCRLF, ptCRLFCo, ptCurrency, ptDefault, ptDefineDirect, ptDeprecated,
  ptDestructor, ptDispid, ptDispinterface, ptDiv, ptDo, ptDotDot,
  ptDouble, ptDoubleAddressOp, ptDownto, ptDWORD, ptDynamic, ptElse,
  ptElseDirect, ptEnd, ptEndIfDirect, ptEqual, ptError, ptExcept,
  ptExit, ptExport, ptExports, ptExtended, ptExternal, ptFar,
  ptFile, ptFinal, ptExperimental, ptDelayed, ptFinalization, ptFinally,
  ptFloat, ptFor, ptForward, ptFunction, ptGoto, ptGreater,
  ptGreaterEqual, ptHalt, ptHelper, ptIdentifier, ptIf, ptIfDirect,
  ptIfEndDirect, ptElseIfDirect, ptIfDefDirect, ptIfNDefDirect, ptIfOptDirect, ptImplementation,
  ptImplements, ptIn, ptIncludeDirect, ptIndex, ptInherited, ptInitialization,
  ptInline, ptInt64, ptInteger, ptIntegerConst, ptInterface, ptIs,
  ptLabel, ptLibrary, ptLocal, ptLongBool, ptLongint, ptLongword,
  ptLower, ptLowerEqual, ptMessage, ptMinus, ptMod, ptName,
  ptNear, ptNil, ptNodefault, ptNone, ptNot, ptNotEqual,
  ptNull, ptObject, ptOf, ptOleVariant, ptOn, ptOperator,
  ptOr, ptOut, ptOverload, ptOverride, ptPackage, ptPacked,
  ptPascal, ptPChar, ptPlatform, ptPlus, ptPoint, ptPointerSymbol,
  ptPrivate, ptProcedure, ptProgram, ptProperty, ptProtected, ptPublic,
  ptPublished, ptRaise, ptRead, ptReadonly, ptReal, ptReal48,
  ptRecord, ptReference, ptRegister, ptReintroduce, ptRemove, ptRepeat,
  ptRequires, ptResident, ptResourceDirect, ptResourcestring, ptRoundClose, ptRoundOpen,
  ptRunError, ptSafeCall, ptScopedEnumsDirect, ptSealed, ptSemiColon, ptSet,
  ptShl, ptShortint, ptShortString, ptShr, ptSingle, ptSlash,
  ptSlashesComment, ptSmallint, ptSpace, ptSquareClose, ptSquareOpen, ptStar,
  ptStatic, ptStdcall, ptStored, ptStrict, ptString, ptStringConst,
  ptStringDQConst, ptStringresource, ptSymbol, ptThen, ptThreadvar, ptTo,
  ptTry, ptType, ptUndefDirect, ptUnit, ptUnknown, ptUnsafe,
  ptUntil, ptUses, ptVar, ptVarargs, ptVariant, ptVirtual,
  ptWhile, ptWideChar, ptWideString, ptWith, ptWord, ptWordBool,
  ptWrite, ptWriteonly, ptXor
};

static_assert(ptXor == 218, "token kinds are numbered 0 to 218");

// Where the lexer stands with respect to comments that span lines.
enum TCommentState : uint8_t {
  csAnsi,  // inside a (* *) comment
  csBor,   // inside a { } comment
  csNo     // outside comments
};

enum TMessageEventType : uint8_t { meError, meNotSupported };

// Reports a problem of the text at a 1-based column X and line Y.
using TMessageEvent =
    std::function<void(TObject* Sender, TMessageEventType Typ, const QString& Msg, int X, int Y)>;

// 1-based column and line.
struct TTokenPoint {
  int X = 0;
  int Y = 0;
};

// A snapshot of the lexer's position, for users that want to save and compare states.
struct TmwPasLexStatus {
  TCommentState CommentState = csNo;
  TptTokenKind ExID = ptUnknown;
  int LineNumber = 0;
  int LinePos = 0;
  const char16_t* Origin = nullptr;
  int RunPos = 0;
  int TokenPos = 0;
  TptTokenKind TokenID = ptNull;
};

KYX_EXCEPTION_CLASS(EIncludeError, Exception)

// Supplies the text of include files. ParentFileName is the file of the buffer that holds the
// directive (empty when unknown); on success Content is the included text and FileName the
// name under which the included buffer is known from then on.
class IIncludeHandler {
public:
  virtual ~IIncludeHandler() = default;
  virtual bool GetIncludeFileContent(const QString& ParentFileName, const QString& IncludeName,
                                     QString& Content, QString& FileName) = 0;
};

// Comments, line breaks, blanks and the conditional directives: tokens a parser passes over.
bool IsTokenIDJunk(TptTokenKind aTokenID);

}  // namespace kyx
