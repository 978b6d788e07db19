// Type declarations of the Delphi grammar.
#include "Parser/DelphiExplorers.h"

#include "Engine/Classifiers.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.StringList.Helper.h"

#include <algorithm>

namespace kyx {

namespace {

// Delphi 7 is the one mode without nested types. The answer decides below whether a class goes
// through the match stack, which can hold several open classes, or merely switches the in-class
// state.
bool NestedTypesSupported() { return DelphiLanguageMode.load() != dlmDelphi7Win32; }

// The >= relies on the order in which the language modes are declared, so a new mode must be
// placed in that order to get the right answer here.
bool GenericsSupported() { return DelphiLanguageMode.load() >= dlmD2009Win32; }

TClassifierKind* ClassifierOf(TClassKind Kind) {
  return PascalLanguage ? PascalLanguage->PascalClassifier(Kind) : nullptr;
}

// Whether the text behind the current token, on its line, can go on a hint directive: a
// field whose name is a directive word ("platform: Integer;", "library, Other: Integer;")
// goes on with ":" or ",". Blanks and brace comments are passed over.
bool TextAheadFollowsHint(QStringView Line, int CurPos) {
  // CurPos - 1 is used as an index into the line, and max() keeps it from going below 0 at the
  // start.
  qsizetype i = std::max(CurPos - 1, 0);
  while (i < Line.size()) {
    const QChar c = Line[i];
    if (c.isSpace()) {
      ++i;
    } else if (c == u'{') {
      const qsizetype close = Line.indexOf(u'}', i + 1);
      // A brace comment left open here runs on to a later line, so nothing on this line speaks
      // against a directive.
      if (close < 0) return true;
      i = close + 1;
    } else {
      // With "platform: Integer;" the first character met is ":", which gives false. With
      // "deprecated 'use TNew';" it is the quote, which gives true.
      return c != u':' && c != u',';
    }
  }
  return true;
}

}  // namespace

// --- type declarations ------------------------------------------------------------------------

void TDelphiModuleExplorer::ReadType() {
  // On entry the declared name lies in FIdentStack[0] and the token behind it has not been read.
  // The first token after "=" picks the reader. An EBadFormat from any branch drops the
  // declaration and hands the current token back to the main loop, so reading can go on from
  // there.
  try {
    if (ReadToken() != tkSymbol) BadFormat();
    // On false StartGenericType() has already handed its token back, so this must return without
    // another CheckReusableToken().
    if (IsSymbol(u"<") && !StartGenericType()) return;
    if (!IsSymbol(u"=")) BadFormat();
    const TTokenKind kind = ReadToken();
    TReservedWord word;
    switch (kind) {
      case tkIdent:
        if (InternalIsMainResWord(word)) {
          switch (word) {
            case rwType:
              ReadUnhandledType();
              break;
            // All words that can open a class type share one reader. "packed" belongs here too,
            // because only the word after it shows whether a class type or something like an array
            // follows.
            case rwPacked:
            case rwClass:
            case rwInterface:
            case rwRecord:
            case rwObject:
            case rwDispInterface:
              ReadClassHeader(word);
              break;
            case rwProcedure:
              ReadDelegate(mkProcedure, false, false);
              break;
            case rwFunction:
              ReadDelegate(mkFunction, false, false);
              break;
            default:
              BadFormat();
          }
        } else if (GenericsSupported() && IsIdent(u"reference")) {
          // "reference" is not a main reserved word, so it is tested as an identifier. In modes
          // before Delphi 2009 it falls through and is read as an ordinary type name.
          ReadMethodReference();
        } else {
          ReadUnhandledType();
        }
        break;
      case tkString:
      // A string or number at the start means a subrange, such as "'a'..'z'" or "1..10".
      case tkNumber:
        ReadUnhandledType();
        break;
      case tkSymbol:
        if (IsSymbol(u"("))
          ReadEnumType();
        else if (IsSymbol(u"+") || IsSymbol(u"-") || IsSymbol(u"^"))
          ReadUnhandledType();
        else
          BadFormat();
        break;
      default:
        BadFormat();
    }
  } catch (const EBadFormat&) {
    CheckReusableToken();
  }
}

// Reads the formal parameters after "<" and makes them part of the declared name. On true the
// current token is the one behind the parameter list, and ReadType() itself checks that it is "=".
bool TDelphiModuleExplorer::StartGenericType() {
  if (!GenericsSupported()) BadFormat();
  // Copied before the parameters are read, since the stack is cleared afterwards and slot 0 has to
  // be filled again from this copy.
  TIdentPos name = FIdentStack[0];
  TGenericParamList params;
  try {
    TokenizerHelper()->ReadFormalTypeParameterList(&params);
  } catch (const EBadFormat&) {
    CheckReusableToken();
    return false;
  }
  ReadToken();
  if (IsSymbol(u"=")) {
    ClearIdentStack();
    const QString text = params.Text();
    name.Ident += text;
    // The column moves by as many characters as were appended, so Column minus the length of Ident
    // stays what it was.
    name.Column += static_cast<int>(text.size());
    FIdentStack[0] = name;
  } else {
    CheckReusableToken();
  }
  return true;
}

// Builds the item through the inherited method, named in full so that the call does not come back
// here, and adds the packed flag that the inherited signature has no parameter for.
TClassItem* TDelphiModuleExplorer::AddClassItem(TClassKind Kind, const TIdentPos& Ident, bool IsPacked) {
  TClassItem* item = TCustomPascalModuleExplorer::AddClassItem(Kind, Ident);
  item->SetIsPacked(IsPacked);
  return item;
}

// Creates the item under the current parent with its name and position only. Callers still have to
// set the definition text and the end position. Ident.Line counts from 1, the item's line from 0,
// hence the - 1.
TUnhandledTypeItem* TDelphiModuleExplorer::NewUnhandledType(const TIdentPos& Ident, int StartCol) {
  auto* item = TCodeItem::NewChild<TUnhandledTypeItem>(FCurParent);
  item->SetName(Ident.Ident);
  item->SetLineNr(Ident.Line - 1);
  item->SetItemStartPos(StartCol);
  item->SetPrologLine(Ident.PrologLine);
  item->SetVisibility(FCurVisibility);
  return item;
}

// Reads a class type up to the start of its body. A word not standing behind "=" only updates
// module or match state. "class of" and "class;" become unhandled type items. Everything else
// becomes a class item, which is either closed at once at a ";" or left open for the main loop to
// fill with members.
void TDelphiModuleExplorer::ReadClassHeader(TReservedWord Trigger) {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  // Must be worked out before the token after "packed" is read, because FPrevToken would then be
  // "packed" and no longer "=".
  const bool anonymous = FPrevToken != u"=";
  TReservedWord word = Trigger;
  bool isPacked = false;
  int nameIndex = 0;
  if (Trigger == rwPacked) {
    ReadToken();
    TReservedWord next;
    TClassKind packedKind;
    // The order of the tests matters: next is filled by InternalIsMainResWord() and is then the
    // input of ResWordToClassKind().
    if (tokenizer->TokenKind() != tkIdent || !InternalIsMainResWord(next) || !ResWordToClassKind(next, packedKind)) {
      // "packed array", "packed set" ...: a type kept as text when it is declared by name; the
      // type of a variable or field is no declaration of its own.
      if (!anonymous) {
        ReadUnhandledPackedType();
      } else {
        CheckReusableToken();
      }
      return;
    }
    word = next;
    isPacked = true;
    // Reading on past "packed" leaves the declared name one slot deeper in the identifier stack.
    // ReadUnhandledPackedType() uses slot 1 for the same reason.
    nameIndex = 1;
    TClassifierKind* classifier = ClassifierOf(packedKind);
    // This only reports the error. The header is still read and the item still gets its packed
    // flag.
    if (auto* pascal = dynamic_cast<TPascalClassifierKind*>(classifier); pascal && !pascal->AllowsPackedDirective())
      FErrors->AddMessageLineFmt(Format(u"Unexpected token \"%s\"", {QStringLiteral("packed")}), tokenizer->LineNr(),
                                 TokenStart(), smtError);
  }

  if (anonymous) {
    // An "interface" that does not follow "=" opens the interface section of a unit. It also
    // settles the type of a module that was still unknown.
    if (word == rwInterface) {
      if (FModule && FModule->ModuleType() == mtUnknown) {
        FModule->SetModuleType(mtUnit);
        UpdateModuleVisibility();
      }
      // The line is stored only while none is set, so a later "interface" does not move it.
      if (FModule && FModule->ModuleType() == mtUnit && GetIntfLineNr() < 0) SetIntfLineNr(CurLine0());
      AddModuleSection(msInterface);
    } else if (word == rwRecord) {
      // Puts the record on the match stack so that its "end" is paired with it and not with an
      // enclosing block.
      PushMatchWord(rwRecord);
    }
    return;
  }
  if (dynamic_cast<TProcItem*>(FCurParent)) {
    // Types inside routines are not modelled; a record's "end" must still be matched.
    if (word == rwRecord) PushMatchWord(rwRecord);
    return;
  }

  TClassKind kind = clClass;
  ResWordToClassKind(word, kind);
  TIdentPos name = FIdentStack[nameIndex];
  // Name, start column and keyword are all taken before the next read, which moves the tokenizer
  // on.
  const int startCol = GetPrevIdentPos(nameIndex);
  const QString keyword = tokenizer->Token();
  ReadTokenNoDirectives();

  // "TFooClass = class of TFoo;" gives the definition text "TFooClass = class of TFoo;". If the
  // target cannot be read, the item stays in place marked as bad and the error goes on to the
  // caller.
  if (IsIdent(u"of")) {
    TUnhandledTypeItem* item = NewUnhandledType(name, startCol);
    item->SetUnhandledTypeKind(utkMetaClass);
    try {
      const QString target = TokenizerHelper()->ReadSimpleQualifiedName();
      item->SetTypeDef(Format(u"%s = class of %s;", {name.Ident, target}));
      if (!IsSymbol(u";")) BadFormat();
    } catch (const ETokenError&) {
      item->SetBadFormat(true);
      throw;
    }
    item->SetDeclEndPos(CurLine0(), tokenizer->CurPos() - 1);
    return;
  }
  // A ";" straight after the keyword is a forward declaration, for example "TFoo = class;". It
  // gets an item of its own and opens no body.
  if (IsSymbol(u";")) {
    TUnhandledTypeItem* item = NewUnhandledType(name, startCol);
    item->SetUnhandledTypeKind(utkForwardDefinition);
    item->SetTypeDef(Format(u"%s = %s;", {name.Ident, keyword}));
    item->SetDeclEndPos(CurLine0(), tokenizer->CurPos() - 1);
    return;
  }

  TIdentPos ident = name;
  TClassItem* item = AddClassItem(kind, ident, isPacked);
  item->SetItemStartPos(startCol);
  // Only the text in the stack is emptied. The item was already named from the copy in ident.
  if (SameTextAscii(FIdentStack[0].Ident, u"class")) FIdentStack[0].Ident.clear();
  try {
    // Class directives: one word of at least six letters.
    if (DelphiLanguageMode.load() != dlmDelphi7Win32 && tokenizer->TokenKind() == tkIdent &&
        tokenizer->TokenView().size() >= 6) {
      bool taken = true;
      if (IsIdent(u"abstract")) {
        // Both flags are removed before one is added, so "abstract" and "sealed" exclude each
        // other.
        item->SetDirectives(item->Directives() - TClassDirectives{cldAbstract, cldSealed} + cldAbstract);
      } else if (IsIdent(u"sealed")) {
        item->SetDirectives(item->Directives() - TClassDirectives{cldAbstract, cldSealed} + cldSealed);
      } else if (IsIdent(u"helper")) {
        // The local kind changes along with the item, because the heritage rules and the test for
        // "for" below depend on it.
        kind = kind == clRecord ? clRecordHelper : clHelper;
        item->SetClassKind(kind);
      } else {
        taken = false;
      }
      if (taken) ReadTokenNoDirectives();
    }
    // The heritage comes before the target, as in "class helper(TBase) for TFoo".
    if (IsSymbol(u"(")) ReadHeritage(item, kind);
    if (kind == clHelper || kind == clRecordHelper) {
      if (!IsIdent(u"for")) BadFormat();
      // The target may be a generic type ("record helper for TArray<Integer>").
      item->SetHelperTarget(TokenizerHelper()->ReadTypeRefName());
    }
    if (IsSymbol(u"[")) {
      // In an interface "[" may open the GUID. In other kinds it can only be an attribute of the
      // first member, and SkipAttribute(1) starts with that one bracket already open.
      if (kind == clInterface || kind == clDispInterface) {
        ReadInterfaceGUID(item);
      } else {
        if (!FAcceptsAttributes) BadFormat();
        SkipAttribute(1);
      }
    }
  } catch (const ETokenError&) {
    // The error is not thrown on. The item is kept as bad and the code below still opens or closes
    // the class, so its members and "end" find their class.
    item->SetBadFormat(true);
  }

  // The hint directives of a class in short form: "TOld = class(TBase) deprecated 'use TNew';".
  TReservedWord hintWord;
  THintDirective hint;
  // The look ahead leaves the tokenizer where it is. It keeps a first field such as "platform:
  // Integer;" from being read as a directive of the class.
  if (tokenizer->TokenKind() == tkIdent && InternalIsReservedWord(hintWord) &&
      ResWordToHintDirective(hintWord, hint) && hint != hdAlign &&
      TextAheadFollowsHint(tokenizer->CurLineView(), tokenizer->CurPos())) {
    try {
      ReadHintDirs(item, true, false, false);
    } catch (const ETokenError&) {
      item->SetBadFormat(true);
    }
    if (!IsSymbol(u";")) {
      // Not a short form after all: the hints of a class with a body follow its "end".
      item->SetHintDirectives(THintDirectives());
      item->SetDeprecatedInfo(QString());
    }
  }
  if (IsSymbol(u";")) {
    // A class without a body: "TFoo = class(TBase);".
    if (NestedTypesSupported()) {
      // Pushing and popping at once takes a class without a body through the same match stack
      // handling as one with a body, leaving nothing open behind.
      PushMatchItem(item);
      PopMatch(true);
    } else {
      // Without nested types there is no class to return to, so the in-class state ends and the
      // section goes back to type declarations.
      SetInClass(false);
      UnrollMatchStack();
      SetSectionKind(cskType);
    }
    item->SetNormalized(false);
    item->SetDeclEndPos(CurLine0(), tokenizer->CurPos() - 1);
    item->SetHeaderEndLine(CurLine0());
    return;
  }
  // Inside another class the item is pushed, so that its "end" returns to the outer class.
  // Otherwise the in-class state is switched on for it.
  if (NestedTypesSupported() && FInClass)
    PushMatchItem(item);
  else
    SetInClass(true);
  // The current token already belongs to the body, so the header ends at the token before it. The
  // - 1 turns both values into positions counted from 0.
  item->SetHeaderEndLine(FPrevLine - 1);
  item->SetHeaderEndPos(FPrevPos - 1);
  CheckReusableToken();
}

// Entered on the token after "packed". For "TBuf = packed array[0..3] of Byte;" the text starts as
// "TBuf = packed array" and the rest is added by ReadUnhandledTypeDef().
void TDelphiModuleExplorer::ReadUnhandledPackedType() {
  TUnhandledTypeItem* item = NewUnhandledType(FIdentStack[1], GetPrevIdentPos(1));
  ReadUnhandledTypeDef(item, item->Name() + QStringLiteral(" = packed ") + Tokenizer()->Token());
}

// Entered on "(", and left on the token behind ")". What the names mean depends on the kind:
// "class(TBase, IFoo, IBar)" has the ancestor "TBase" and the interfaces "IFoo, IBar", whereas
// "record(IFoo, IBar)" has no ancestor and two interfaces.
void TDelphiModuleExplorer::ReadHeritage(TClassItem* Item, TClassKind Kind) {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  if (Kind == clDispInterface) BadFormat();
  const QString first = TokenizerHelper()->ReadTypeRefName();
  TClassifierKind* classifier = Item->ClassifierKind();
  if (classifier && classifier->SupportsInheritance()) Item->SetAncestor(first);
  if (tokenizer->TokenKind() == tkDirective) ReadToken();
  if (tokenizer->TokenKind() != tkSymbol) BadFormat();
  // Holds the names from the second one on; the first stays apart in first.
  QStringList list;
  while (IsSymbol(u",")) {
    list << TokenizerHelper()->ReadTypeRefName();
    if (tokenizer->TokenKind() == tkDirective) ReadToken();
    if (!IsSymbol(u",") && !IsSymbol(u")")) BadFormat();
  }
  const QString names = list.join(QStringLiteral(", "));
  switch (Kind) {
    case clClass:
    case clHelper:
      Item->SetInterfaces(names);
      break;
    case clInterface:
      // More than one parent interface is accepted only if the classifier allows multiple
      // inheritance.
      if (!names.isEmpty() && !(classifier && classifier->SupportsMultipleInheritance())) BadFormat();
      Item->SetAdditionalAncestors(names);
      break;
    case clRecord:
      if (!(classifier && classifier->SupportsInterfaces())) BadFormat();
      // Clears the ancestor that may have been set above, since for a record the first name is an
      // interface as well.
      Item->SetAncestor(QString());
      Item->SetInterfaces(names.isEmpty() ? first : first + QStringLiteral(", ") + names);
      break;
    case clObject:
    case clRecordHelper:
      // These kinds take a single parent, so a second name is an error.
      if (!names.isEmpty()) BadFormat();
      break;
    default:
      break;
  }
  if (!IsSymbol(u")")) BadFormat();
  if (Kind == clClass)
    ReadIOMetaData(Item);
  else
    ReadToken();
}

// Reads the token after ")" with comments let through, because the metadata stands in a brace
// comment there. Whatever is found, the method leaves the first token that is not this comment as
// the current one, just as a plain ReadToken() would.
void TDelphiModuleExplorer::ReadIOMetaData(TClassItem* Item) {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  const TCommentMode savedMode = tokenizer->CommentMode();
  const TTokens savedFilter = FTokenFilter;
  // Both the comment mode and the token filter have to let comments through. They are restored on
  // the error path too, or the rest of the module would be read with comments as tokens.
  tokenizer->SetCommentMode(cmCopy);
  FTokenFilter -= tkComment;
  TTokenKind kind = tkNone;
  int parenLine = 0;
  int parenPos = 0;
  try {
    kind = ReadToken();
    // After the read the previous token is ")", so this is where the header ends.
    parenLine = FPrevLine;
    parenPos = FPrevPos;
  } catch (...) {
    tokenizer->SetCommentMode(savedMode);
    FTokenFilter = savedFilter;
    throw;
  }
  tokenizer->SetCommentMode(savedMode);
  FTokenFilter = savedFilter;
  // No comment came, so the current token is already the one the caller needs and a second read
  // would lose it.
  if (kind != tkComment) return;
  QString comment = tokenizer->Token();
  if (comment.startsWith(u'{') && StripPascalComment(comment)) {
    // "IOMETADATA " is 11 characters long with its blank. Metadata the item already has is not
    // overwritten.
    if (comment.left(11) == u"IOMETADATA " && Item->IOMetaData().isEmpty()) {
      Item->SetIOMetaData(comment);
      ResetPrologLines();
    }
  }
  ReadToken();
  // The header ends at ")".
  FPrevLine = parenLine;
  // ReadClassHeader() takes the header's end from these two fields. Left alone, they would place
  // it behind the comment.
  FPrevPos = parenPos;
}

// Entered on "[", which is why open starts at 1. A single string or identifier followed by "]" is
// taken as the GUID. Anything else is treated as an attribute, and the bracket count tells
// SkipAttribute() how many are still to be closed.
void TDelphiModuleExplorer::ReadInterfaceGUID(TClassItem* Item) {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  int open = 1;
  auto count = [&] {
    if (IsSymbol(u"["))
      ++open;
    else if (IsSymbol(u"]"))
      --open;
  };
  TTokenKind kind = ReadToken();
  count();
  if (kind == tkString || kind == tkIdent) {
    const QString text = tokenizer->Token();
    TReservedWord word;
    const bool mainWord = kind == tkIdent && InternalIsMainResWord(word);
    ReadToken();
    count();
    // "['{...}']" arrives here on "]" and gives the string as GUID. "[Attr(1)]" arrives on "("
    // with open still 1 and goes on to the attribute branch.
    if (IsSymbol(u"]") && !mainWord) {
      Item->SetGUID(text);
      ResetPrologLines();
      ReadToken();
      return;
    }
  }
  // An attribute on the first member.
  if (!FAcceptsAttributes || open < 1) BadFormat();
  SkipAttribute(open);
}

// --- procedural types -------------------------------------------------------------------------

void TDelphiModuleExplorer::SkipTypeRefName() {
  TokenizerHelper()->ReadIdentToken();
  for (;;) {
    ReadToken();
    if (GenericsSupported() && IsSymbol(u"<")) {
      QString skipped;
      TokenizerHelper()->ReadParamList(u'<', u'>', skipped, true);
      ReadToken();
    }
    if (!IsSymbol(u".")) break;
    TokenizerHelper()->ReadIdentToken();
  }
}

// Reads a procedural type from its "procedure" or "function" on. With Skip it only moves the
// tokenizer past the type and creates nothing. Otherwise it collects the parts in locals first and
// adds the item once the whole declaration has proved valid.
void TDelphiModuleExplorer::ReadDelegate(TMethodKind MK, bool IsMethodRef, bool Skip) {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  const TIdentPos name = FIdentStack[0];
  const int startCol = GetPrevIdentPos(0);
  TCodeItem* parent = FCurParent;
  QString params;
  QString resultType;
  TCallConvention callConv = ccDefault;
  bool functionPointer = true;
  THintDirectives hints;
  QString deprecatedInfo;
  // False: the declaration ended at a main reserved word without ";".
  auto advance = [&]() -> bool {
    if (ReadToken() == tkNone) BadFormat();
    TReservedWord word;
    return !InternalIsMainResWord(word);
  };
  // When skipping, the caller looks at the token the type stopped on itself; nothing is
  // handed back to the loop.
  try {
    if (!advance()) {
      if (!Skip) CheckReusableToken();
      // A main reserved word directly after the keyword or the parameters ends the reading, and no
      // item is created.
      return;
    }
    if (IsSymbol(u"(")) {
      TokenizerHelper()->ReadParamList(u'(', u')', params, Skip);
      if (!advance()) {
        if (!Skip) CheckReusableToken();
        return;
      }
    }
    if (IsSymbol(u":")) {
      // Skipping leaves the text marked by the caller alone.
      if (Skip)
        SkipTypeRefName();
      else
        resultType = TokenizerHelper()->ReadTypeRefName();
      if (tokenizer->TokenKind() == tkNone) BadFormat();
    }
    // Semicolons are passed over because directives may follow them, as in "TProc = procedure;
    // stdcall;". The loop therefore ends on the first token that no longer belongs to the type.
    for (;;) {
      if (IsSymbol(u";")) {
        ReadToken();
        continue;
      }
      if (tokenizer->TokenKind() != tkIdent) break;
      if (IsIdent(u"of")) {
        if (ReadToken() != tkIdent || !IsIdent(u"object")) BadFormat();
        functionPointer = false;
        ReadToken();
        continue;
      }
      TReservedWord word;
      TCallConvention cc;
      if (InternalIsReservedWord(word) && ResWordToCallConv(word, cc)) {
        // A second convention gives a warning, and the last one read is kept.
        if (callConv != ccDefault)
          FErrors->AddMessageLineFmt(QStringLiteral("Calling convention redefined"), tokenizer->LineNr(),
                                     TokenStart(), smtWarning);
        callConv = cc;
        ReadToken();
        continue;
      }
      // Hint directives of the type ("TProc = procedure; deprecated 'use TNew';").
      THintDirective hint;
      if (InternalIsReservedWord(word) && ResWordToHintDirective(word, hint)) {
        hints.Include(hint);
        ReadToken();
        // The message after "deprecated" is optional, so the token is consumed only if it is a
        // string. The number after the align directive is handled likewise, but its value is not
        // kept.
        if (hint == hdDeprecated && tokenizer->TokenKind() == tkString) {
          deprecatedInfo = tokenizer->Token();
          ReadToken();
        } else if (hint == hdAlign && tokenizer->TokenKind() == tkNumber) {
          ReadToken();
        }
        continue;
      }
      break;
    }
    if (Skip) return;
    // The loop read one token too far, and this makes the main loop take it again.
    FReuseToken = true;
    // A procedure must not have a result type and a function needs one. This is checked only when
    // not skipping, since resultType stays empty in the other case.
    if ((MK == mkProcedure && !resultType.isEmpty()) || (MK == mkFunction && resultType.isEmpty())) BadFormat();
  } catch (const ETokenError&) {
    if (!Skip) CheckReusableToken();
    return;
  }

  if (!NestedTypesSupported()) SetInClass(false);
  SetSectionKind(cskType);
  auto* item = TCodeItem::NewChild<TDelegateItem>(parent);
  try {
    // "reference to" decides first. Of the rest, "of object" gives ckDelegate and a plain
    // procedural type gives ckFunctionPointer.
    item->SetDelegateKind(IsMethodRef ? ckMethodReference : functionPointer ? ckFunctionPointer : ckDelegate);
    FDelegates->Add(name.Ident);
    item->SetName(name.Ident);
    item->SetLineNr(name.Line - 1);
    item->SetPrologLine(name.PrologLine);
    item->SetItemStartPos(startCol);
    item->SetMethodKind(MK);
    item->SetParameters(params);
    item->SetDataName(resultType);
    item->SetCallConvention(callConv);
    item->SetHintDirectives(hints);
    item->SetDeprecatedInfo(deprecatedInfo);
    // The current token lies behind the ";", so the end cannot be taken from the current position
    // as for other types.
    SetDeclEndAtSemicolon(item);
    item->SetVisibility(FCurVisibility);
  } catch (...) {
    // Removes the half-filled item so that the parent does not keep it.
    parent->DeleteChild(item);
    throw;
  }
}

// Entered on "procedure" or "function", and left on the first token behind the type with its
// directives. Callers must look at that token before they read on.
void TDelphiModuleExplorer::SkipProceduralType(TReservedWord Trigger) {
  ReadDelegate(Trigger == rwFunction ? mkFunction : mkProcedure, false, true);
}

void TDelphiModuleExplorer::ReadMethodReference() {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  const TIdentPos name = FIdentStack[0];
  const int startCol = GetPrevIdentPos(0);
  const QString word = tokenizer->Token();
  ReadToken();
  if (IsIdent(u"to")) {
    ReadToken();
    TReservedWord rw;
    if (tokenizer->TokenKind() != tkIdent || !InternalIsMainResWord(rw) || (rw != rwProcedure && rw != rwFunction))
      BadFormat();
    // Reading "to" and the keyword may have changed the stack, and ReadDelegate() takes the name
    // from slot 0.
    FIdentStack[0] = name;
    ReadDelegate(rw == rwProcedure ? mkProcedure : mkFunction, true, false);
    return;
  }
  // "reference" names an ordinary type.
  TUnhandledTypeItem* item = NewUnhandledType(name, startCol);
  // The blank is put in only between two words: "reference.TItem" is joined without one. If the
  // next token is ";", head is already the whole definition.
  QString head = Format(u"%s = %s%s%s", {name.Ident, word,
                                        tokenizer->TokenKind() == tkIdent ? QStringLiteral(" ") : QString(),
                                        tokenizer->Token()});
  if (!IsSymbol(u";")) {
    ReadUnhandledTypeDef(item, std::move(head));
  } else {
    item->SetTypeDef(head);
    item->SetDeclEndPos(CurLine0(), tokenizer->CurPos() - 1);
  }
}

// --- unhandled types --------------------------------------------------------------------------

void TDelphiModuleExplorer::ReadEnumType() { ReadUnhandledType(); }

// The current token is the first of the definition and goes into the starting text, because
// ReadUnhandledTypeDef() marks only what comes after it.
void TDelphiModuleExplorer::ReadUnhandledType() {
  TUnhandledTypeItem* item = NewUnhandledType(FIdentStack[0], GetPrevIdentPos(0));
  ReadUnhandledTypeDef(item, item->Name() + QStringLiteral(" = ") + Tokenizer()->Token());
}

// Expects Def to hold the name, "=" and the first token, reads on to the closing ";" and adds the
// marked source text. On an error the item keeps what was read of the definition.
void TDelphiModuleExplorer::ReadUnhandledTypeDef(TUnhandledTypeItem* TypeItem, QString Def) {
  // The text is put together here and given to the item when it is read: every text an item is
  // given goes into the text pool.
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  const TTokenKind firstKind = tokenizer->TokenKind();
  tokenizer->Mark();
  // Tells the error handlers whether the item already has its full text, so that they do not
  // replace it with the shorter Def.
  bool given = false;
  const auto give = [&](const QString& Text) {
    TypeItem->SetTypeDef(Text);
    given = true;
  };
  try {
    bool first = true;
    for (;;) {
      const TTokenKind kind = ReadToken();
      if (first) {
        // "set of", "type Integer": two words in a row keep their blank.
        if (kind == firstKind) Def += u' ';
        first = false;
      }
      if (kind == tkNone) BadFormat();
      TReservedWord word;
      if (kind == tkIdent && InternalIsMainResWord(word)) {
        if (word == rwConst) {
          // "const" is valid only in "array of const".
          if (!PrevTokenIs(u"of")) BadFormat();
        } else if (word == rwRecord) {
          // The fields of the record contain ";" of their own, which would end the definition too
          // early if they were read by this loop.
          SkipAnonymousRecord();
        } else if ((word == rwProcedure || word == rwFunction) && (PrevTokenIs(u"of") || PrevTokenIs(u"to"))) {
          // "array of function(P: Pointer): Int64;": the procedural type reads its own ";" and
          // stops on the token after it.
          SkipProceduralType(word);
          // The procedural type has used up its ";" and the current token belongs to what follows.
          // The end is therefore that of the previous token, and the current one is handed back.
          if (!IsSymbol(u";")) {
            give(Def + tokenizer->FormatEndMark(false).trimmed());
            TypeItem->SetDeclEndPos(FPrevLine - 1, FPrevPos - 1);
            CheckReusableToken();
            return;
          }
          break;
        } else if (word != rwPacked) {
          BadFormat();
        }
      } else if (IsSymbol(u";")) {
        break;
      }
    }
    give(Def + tokenizer->FormatEndMark(true));
    TypeItem->SetDeclEndPos(CurLine0(), tokenizer->CurPos() - 1);
  } catch (const ETokenError&) {
    const QString read = given ? TypeItem->TypeDef() : Def;
    // If the mark was already ended before the error, there is no more text to fetch and what was
    // read stays as it is.
    TypeItem->SetTypeDef(tokenizer->Marking() ? read + tokenizer->FormatEndMark(false) : read);
    TypeItem->SetBadFormat(true);
    throw;
  } catch (...) {
    if (!given) TypeItem->SetTypeDef(Def);  // what was read of it
    throw;
  }
}

// Entered behind "record" and left on its "end". Nested records are handled by recursion, and
// Depth limits how deep that can go on badly nested source.
void TDelphiModuleExplorer::SkipAnonymousRecord(int Depth) {
  if (Depth >= MaxNestingDepth) BadFormat();
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  bool haveToken = false;
  for (;;) {
    const TTokenKind kind = haveToken ? tokenizer->TokenKind() : ReadToken();
    haveToken = false;
    if (kind == tkNone || kind == tkKvTag || IsSymbol(u"=")) break;
    TReservedWord word;
    if (kind != tkIdent || !InternalIsReservedWord(word)) continue;
    if (word == rwEnd) break;
    // A variant part has no "end" of its own; it closes with the record, so "case" must not be
    // counted.
    if (word == rwCase || word == rwPacked) continue;
    if (word == rwRecord) {
      SkipAnonymousRecord(Depth + 1);
      continue;
    }
    if (word == rwProcedure || word == rwFunction) {
      // Inside an anonymous record "procedure" or "function" can only be the type of a field, so
      // it has to follow ":", "of" or "to".
      if (FPrevToken != u":" && !PrevTokenIs(u"of") && !PrevTokenIs(u"to")) BadFormat();
      SkipProceduralType(word);
      // The procedural type stopped on the token after it: look at that one again.
      haveToken = true;
      continue;
    }
    // Hint directives of the fields inside are passed over; main reserved words cannot stand
    // inside a record type.
    if (word <= HighMainResWord) CheckReservedWord();
  }
}

// --- record variant parts ---------------------------------------------------------------------

void TDelphiModuleExplorer::ReadRecordVariantSection(TClassItem* Rec) {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  TCodeItem* parent = Rec ? static_cast<TCodeItem*>(Rec) : FCurParent;
  auto* section = TCodeItem::NewChild<TRecordVariantSection>(parent);
  section->SetLineNr(CurLine0());
  section->SetItemStartPos(TokenStart());
  section->SetPrologLine(CurPrologLine());
  section->SetVisibility(FCurVisibility);
  tokenizer->Mark();
  try {
    // Counts the records open inside the variant part. In "case Integer of 0: (R: record X:
    // Integer; end); end" it goes to 1 and back to 0, and the last "end" makes it -1, which stops
    // the loop at the end of the enclosing record.
    int level = 0;
    for (;;) {
      const TTokenKind kind = ReadToken();
      if (kind == tkNone || kind == tkKvTag) break;
      TReservedWord word;
      if (kind != tkIdent || !InternalIsMainResWord(word)) continue;
      if (word == rwRecord) {
        ++level;
      } else if (word == rwEnd) {
        if (--level < 0) break;
      } else if ((word == rwProcedure || word == rwFunction) &&
                 (FPrevToken == u":" || PrevTokenIs(u"of") || PrevTokenIs(u"to"))) {
        // A field of a procedural type ("Handler: procedure of object") is passed over.
      } else if (word == rwObject && PrevTokenIs(u"of")) {
      } else if (word != rwCase && word != rwPacked) {
        CheckReservedWord();
      }
    }
    section->SetName(QStringLiteral("case ") + tokenizer->FormatEndMark(false));
  } catch (const ETokenError&) {
    section->SetBadFormat(true);
    section->SetName(QStringLiteral("case ") + (tokenizer->Marking() ? tokenizer->FormatEndMark(false) : QString()));
    throw;
  }
  // The "end" belongs to the enclosing record, so it is handed back for the main loop to close
  // that record. The section ends at the token before it.
  CheckReusableToken();
  section->SetDeclEndPos(FPrevLine - 1, FPrevPos - 1);
}

}  // namespace kyx
