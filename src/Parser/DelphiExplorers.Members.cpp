// Members and routine headers of the Delphi grammar.
#include "Parser/DelphiExplorers.h"

#include "Engine/CodeItemModels.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DataTyp.h"
#include "World/Kyx.StringList.Helper.h"

namespace kyx {

namespace {

// The words after which the next member or the end of the class follows.
constexpr TReservedWords MemberStartWords = TReservedWords{rwEnd, rwClass, rwInterface} +
                                            TReservedWords::Range(rwConstructor, rwProperty) +
                                            TReservedWords::Range(rwPrivate, rwStrict);

// Where the string expression of "external" ends.
constexpr TReservedWords ExternalTerminators =
    TReservedWords{rwBegin,  rwAsm,  rwImplementation, rwVar,      rwConst,       rwResourceString, rwType,
                   rwLabel,  rwThreadVar, rwConstructor, rwDestructor, rwProcedure, rwFunction,      rwOperator,
                   rwDelayed};

// Where the constant expression of a routine's "message" or "dispid" ends.
constexpr TReservedWords MessageTerminators =
    MemberStartWords + TReservedWords::Range(rwForward, rwFinal) + TReservedWords{rwDispID};

// Where the constant expressions of a property's "index", "default" and "dispid" end.
constexpr TReservedWords PropertyTerminators = MemberStartWords + TReservedWords::Range(rwRead, rwDispID);

// Where the type list of a property's "implements" ends.
constexpr TReservedWords ImplementsTerminators = MemberStartWords;

// Relies on the hint words standing next to each other in the enumeration, from rwDeprecated to
// rwAlign.
bool IsHintWord(TReservedWord Word) { return Word >= rwDeprecated && Word <= rwAlign; }

}  // namespace

// --- visibility sections ----------------------------------------------------------------------

void TDelphiModuleExplorer::ReadVisSpec(TReservedWord Trigger) {
  // The item is created before the words are checked, so a malformed section is undone by deleting
  // it; members read earlier are not touched.
  CheckIrregularMetaData(CurPrologLine());
  TCodeItem* parent = FCurParent;
  auto* item = TCodeItem::NewChild<TVisibilityItem>(parent);
  try {
    item->SetLineNr(CurLine0());
    item->SetItemStartPos(TokenStart());
    TVisibility visibility = scDefault;
    if (Trigger == rwStrict) {
      ReadToken();
      TReservedWord word;
      // The order of the tests matters: word is filled by InternalIsReservedWord, so it may be
      // compared only after that call succeeded. "strict public" fails the last test.
      if (Tokenizer()->TokenKind() != tkIdent || !InternalIsReservedWord(word) ||
          (word != rwPrivate && word != rwProtected))
        BadFormat();
      visibility = word == rwPrivate ? scStrictPrivate : scStrictProtected;
    } else {
      ResWordToVisibility(Trigger, visibility);
    }
    // Reached only by a well-formed section; a malformed one has thrown before and leaves the
    // current visibility as it was.
    SetCurVisibility(visibility);
    item->SetVisibility(visibility);
    item->SetDeclEndPos(CurLine0(), Tokenizer()->CurPos() - 1);
    // A new section starts with plain fields, so a "const" or "class var" before it does not carry
    // over.
    SetSectionKind(cskVar);
  } catch (const ETokenError&) {
    // A malformed visibility section: the item goes, the parse goes on.
    parent->DeleteChild(item);
    CheckReusableToken();
  }
}

// --- fields -----------------------------------------------------------------------------------

void TDelphiModuleExplorer::ReadField(bool ApplyRestrictions) {
  // One item stands for the whole name list of a declaration. It is created before the parsing, so
  // a malformed declaration stays in the tree, marked with SetBadFormat and holding whatever was
  // read up to the error.
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  auto* field = TCodeItem::NewChild<TFieldItem>(FCurParent);
  field->SetLineNr(CurLine0());
  field->SetItemStartPos(TokenStart());
  field->SetPrologLine(CurPrologLine());
  field->SetVisibility(FCurVisibility);
  field->SetName(tokenizer->Token());
  try {
    switch (FSectionKind) {
      case cskUndefined:
      case cskVar: field->SetFieldKind(fkInstance); break;
      case cskClassVar: field->SetFieldKind(fkStatic); break;
      case cskConst: field->SetFieldKind(fkConst); break;
      case cskResourceString: field->SetFieldKind(fkResourceString); break;
      case cskClassThreadVar: field->SetFieldKind(fkStaticThread); break;
      default: BadFormat();
    }
    QString name = tokenizer->Token();
    ReadToken();
    while (IsSymbol(u",")) {
      name += QStringLiteral(", ") + TokenizerHelper()->ReadIdentToken();
      // Stored after each identifier: "A, B: Integer" sets "A" above and "A, B" here, and an error
      // at a third name keeps the first two.
      field->SetName(name);
      ReadToken();
    }
    if (tokenizer->TokenKind() != tkSymbol) BadFormat();
    // With the restrictions on, variables need ":" next, constants ":" or "=", and resource
    // strings "=". With them off, another symbol such as ";" passes as well.
    if (ApplyRestrictions) {
      switch (FSectionKind) {
        case cskUndefined:
        case cskVar:
        case cskClassVar:
        case cskClassThreadVar:
          if (!IsSymbol(u":")) BadFormat();
          break;
        case cskConst:
          if (!IsSymbol(u":") && !IsSymbol(u"=")) BadFormat();
          break;
        case cskResourceString:
          if (!IsSymbol(u"=")) BadFormat();
          break;
        default:
          BadFormat();
      }
    }
    // The type reader stops on "=", so "X: Integer = 5" goes through both steps, while "X = 5"
    // goes through the second alone.
    if (IsSymbol(u":")) ReadFieldType(field);
    if (IsSymbol(u"=")) {
      // Comes after the type has been stored, so a variable with a forbidden initial value still
      // shows its type.
      if (ApplyRestrictions && FSectionKind != cskConst && FSectionKind != cskResourceString) BadFormat();
      ReadFieldInitializer(field);
    }
    // The readers above stop with the hint word or semicolon as the current token, hence true for
    // starting there. On a plain ";" the call just clears the hints and returns.
    ReadHintDirs(field, true, false, false);
  } catch (const ETokenError&) {
    field->SetBadFormat(true);
  }
  CheckReusableToken();
  SetDeclEndAtSemicolon(field);
}

void TDelphiModuleExplorer::ReadFieldType(TFieldItem* Field) {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  TMarkGuard mark(tokenizer, true);
  bool first = true;
  // Set when a nested reader has already left an unused token as the current one; reading again
  // would lose that token.
  bool haveToken = false;
  for (;;) {
    const TTokenKind kind = haveToken ? tokenizer->TokenKind() : ReadToken();
    haveToken = false;
    if (kind == tkNone || IsSymbol(u";") || IsSymbol(u"=")) break;
    TReservedWord word;
    if (kind == tkIdent && InternalIsReservedWord(word)) {
      if (word == rwPacked) {
        // passed over
      } else if (word == rwRecord) {
        // The record is passed over in one go, because the semicolons between its fields would
        // otherwise end the type.
        SkipAnonymousRecord();
      } else if (word == rwProcedure || word == rwFunction) {
        // After ":", "of" or "reference to".
        if (FPrevToken != u":" && !PrevTokenIs(u"of") && !PrevTokenIs(u"to")) BadFormat();
        // The parameter list has to be skipped here for the same reason: in "procedure(A: Integer;
        // B: string)" the inner semicolon does not end the type.
        SkipProceduralType(word);
        // An identifier after a procedural type begins the next declaration.
        if (tokenizer->TokenKind() == tkIdent) break;
        haveToken = true;
        continue;
      } else if ((word == rwEnd || IsHintWord(word)) && !first) {
        // After at least one token of the type, "end" or a hint word closes it and stays current
        // for the caller, as in "X: Integer deprecated;".
        break;
      } else if (word <= HighMainResWord) {
        BadFormat();
      }
    }
    first = false;
  }
  QString type = mark.Finish();
  // The collected text can include the closing semicolon, which is not part of the type.
  if (type.endsWith(u';')) type.chop(1);
  Field->SetDataName(Trim(type));
}

void TDelphiModuleExplorer::ReadFieldInitializer(TFieldItem* Field) {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  TMarkGuard mark(tokenizer, true);
  // Semicolons inside parentheses belong to the value. In "(X: 1; Y: 2);" the depth goes to 1, the
  // first semicolon is passed, ")" brings it back to 0, and the last semicolon ends the loop. A
  // surplus ")" makes the depth negative, which also lets a semicolon end it.
  int parens = 0;
  bool first = true;
  for (;;) {
    const TTokenKind kind = tokenizer->ReadToken();
    if (kind == tkNone || kind == tkKvTag || kind == tkError) break;
    if (kind == tkIdent) {
      TReservedWord word;
      if (InternalIsReservedWord(word)) {
        if (!first && (word == rwEnd || IsHintWord(word))) break;
        if (word <= HighMainResWord && InternalIsMainResWord(word)) BadFormat();
      }
    } else if (kind == tkSymbol) {
      if (IsSymbol(u"("))
        ++parens;
      else if (IsSymbol(u")"))
        --parens;
      else if (IsSymbol(u";") && parens <= 0)
        break;
    }
    first = false;
  }
  Field->SetInitializer(mark.Finish());
}

// --- properties -------------------------------------------------------------------------------

void TDelphiModuleExplorer::ReadProperty() {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  // A "class property" begins at the word "class", so its position and prolog line come from the
  // remembered identifier. They have to be taken before the next ReadToken moves on.
  const bool isStatic = AfterClassWord();
  int startLine;
  int startCol;
  int prologLine;
  if (isStatic) {
    startLine = FIdentStack[0].Line;
    startCol = GetPrevIdentPos(0);
    prologLine = FIdentStack[0].PrologLine;
  } else {
    startLine = tokenizer->TokenStartLine();
    startCol = TokenStart();
    prologLine = CurPrologLine();
  }
  // A property ends a running "const" or "class var" group; a field that follows it is read as an
  // instance field again.
  SetSectionKind(cskUndefined);
  if (ReadToken() != tkIdent) {
    CheckReusableToken();
    return;
  }
  TReservedWord word;
  // This error is raised outside the try block and before an item exists, so it goes to the
  // caller. Errors further down only mark the item.
  if (InternalIsMainResWord(word)) BadFormat();

  TCodeItem* parent = FCurParent;
  auto* prop = TCodeItem::NewChild<TPropertyItem>(parent);
  prop->SetPrologLine(prologLine);
  prop->SetName(tokenizer->Token());
  prop->SetVisibility(FCurVisibility);
  prop->SetIsStatic(isStatic);
  prop->SetLineNr(startLine - 1);
  prop->SetItemStartPos(startCol);
  try {
    if (ReadToken() == tkIdent && InternalIsMainResWord(word)) BadFormat();
    // Stays true until a type is found. "property Color;" names no type and so redeclares an
    // inherited property. An array property must go on with ":" after its brackets and therefore
    // cannot be a redeclaration.
    bool redeclaration = true;
    if (IsSymbol(u"[")) {
      QString arrayStr;
      TokenizerHelper()->ReadParamList(u'[', u']', arrayStr, false);
      prop->SetArrayStr(arrayStr);
      prop->SetDirective(prArray, true);
      ReadToken();
      if (!IsSymbol(u":")) BadFormat();
    }
    if (IsSymbol(u":")) {
      prop->SetDataName(TokenizerHelper()->ReadTypeRefName());
      redeclaration = false;
    }
    if (redeclaration) prop->SetDirective(prOverride, true);
    ReadPropertyDirectives(prop, redeclaration);
    // Tested after all directives, since the two words exclude each other in whichever order they
    // come.
    if (prop->Directive(prReadOnly) && prop->Directive(prWriteOnly)) BadFormat();
  } catch (const ETokenError&) {
    prop->SetBadFormat(true);
  }
  CheckReusableToken();
  SetDeclEndAtSemicolon(prop);

  // Has to come last, because the decision needs the type, the multicast flag and the directives.
  // The removed property is kept alive by owned until the new event has copied its data.
  if (PropIsEvent(prop)) {
    std::unique_ptr<TCodeItem> owned = parent->RemoveChild(prop);
    auto* event = TCodeItem::NewChild<TEventItem>(parent);
    event->Assign(owned.get());
  }
}

void TDelphiModuleExplorer::ReadPropertyDirectives(TPropertyItem* P, bool Redeclaration) {
  // On entry the current token is the first one after the name or type. Each branch must leave the
  // next unused token as the current one, because the loop itself does not read at its top.
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  for (;;) {
    if (IsSymbol(u";")) break;
    if (tokenizer->TokenKind() != tkIdent) BadFormat();
    if (IsIdent(u"read")) {
      P->SetReadSpec(ReadPropAccessor());
    } else if (IsIdent(u"write")) {
      P->SetWriteSpec(ReadPropAccessor());
    } else if (IsIdent(u"add")) {
      // "add" and "remove" share the storage of "read" and "write"; the multicast flag tells them
      // apart and makes PropIsEvent answer true at once.
      P->SetIsMulticastEvent(true);
      P->SetReadSpec(ReadPropAccessor());
    } else if (IsIdent(u"remove")) {
      P->SetIsMulticastEvent(true);
      P->SetWriteSpec(ReadPropAccessor());
    } else if (IsIdent(u"index")) {
      // An index is accepted only where the property states its type.
      if (Redeclaration) BadFormat();
      P->SetIndexStr(Trim(ReadIntConstExpr(PropertyTerminators)));
      P->SetDirective(prIndex, true);
    } else if (IsIdent(u"implements")) {
      P->SetImplementsStr(ReadTypeRefList(u';', ImplementsTerminators));
    } else if (IsIdent(u"stored")) {
      P->SetStorageStr(TokenizerHelper()->ReadSimpleQualifiedName());
      P->SetDirective(prStored, true);
    } else if (IsIdent(u"default")) {
      P->SetDefaultSpec(dsDefault);
      P->SetDefaultStr(ReadIntConstExpr(PropertyTerminators));
    } else if (IsIdent(u"nodefault")) {
      P->SetDefaultSpec(dsNoDefault);
      TReservedWord word;
      if (ReadToken() == tkIdent && InternalIsMainResWord(word)) BadFormat();
    } else if (IsIdent(u"readonly")) {
      P->SetDirective(prReadOnly, true);
      ReadToken();
    } else if (IsIdent(u"writeonly")) {
      P->SetDirective(prWriteOnly, true);
      ReadToken();
    } else if (IsIdent(u"dispid")) {
      P->SetDispID(ReadIntConstExpr(PropertyTerminators));
    } else {
      // The next member or the end of the class must follow.
      TReservedWord word;
      // A declaration may end without ";" if the next member or the end of the class follows. That
      // word stays current for the caller, and the check for a trailing "default" is left out.
      if (!InternalIsReservedWord(word) || !MemberStartWords.Contains(word)) BadFormat();
      return;
    }
  }
  // After ";": "default" makes the default array property.
  ReadToken();
  // In "property Items[I: Integer]: T read GetItem; default;" the word stands after the semicolon.
  // If something else follows, it stays current for the caller.
  if (IsIdent(u"default")) {
    P->SetDirective(prDefaultArray, true);
    // A redeclaration has no brackets to show that it is an array, so the directive has to say it.
    if (Redeclaration) P->SetDirective(prArray, true);
    if (ReadToken() == tkSymbol && !IsSymbol(u";")) BadFormat();
  }
}

bool TDelphiModuleExplorer::PropIsEvent(const TPropertyItem* P) const {
  if (P->IsMulticastEvent()) return true;
  const QString& typeName = P->DataName();
  // A type known to StrToDataTypeL is ruled out before the name is looked at, so the "On" rule
  // below cannot turn such a property into an event.
  if (StrToDataTypeL(lanPascal, typeName) != dtUser) return false;
  if (FDelegates->Contains(typeName) || IsGlobalDelegate(typeName) ||
      ActiveCodeItemModel().IsModelDelegateType(typeName))
    return true;
  if (!FFixEvents || P->Directive(prDefaultArray)) return false;
  const QString& name = P->Name();
  // The length is tested first because name[2] needs three characters. "OnClick" passes since "C"
  // equals its upper case, "Only" fails on "l", and "On_1" passes because an underscore has no
  // other case.
  return name.size() >= 3 && name.startsWith(QStringLiteral("On")) && name[2] == name[2].toUpper();
}

// --- routine headers --------------------------------------------------------------------------

void TDelphiModuleExplorer::ReadProcOrResClause(TReservedWord Trigger) {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  TMethodKind kind = mkProcedure;
  ResWordToMethodKind(Trigger, kind);
  // The type of a field or parameter.
  if (FPrevToken == u":") return;
  // The element type of an array or a method reference of a declaration passed over ("V: array
  // of function(P: Pointer): Int64;"): its parameters are no declarations.
  if (PrevTokenIs(u"of") || PrevTokenIs(u"to")) {
    SkipProceduralType(Trigger);
    CheckReusableToken();
    return;
  }
  if (FPrevToken == u"=") {
    // A procedural type outside a type section.
    if (FCurParent == ModuleLevelParent()) ReadDelegate(kind, false, false);
    return;
  }
  TMethodDeclarationData data;
  data.MethodKind = kind;
  data.IsClassMethod = AfterClassWord();
  data.PrologLine = data.IsClassMethod ? FIdentStack[0].PrologLine : CurPrologLine();
  SetSectionKind(cskUndefined);
  // x holds the column and y the line counted from 1, so a reader that stores the line subtracts
  // 1, as ReadResClause does.
  data.StartPos = QPoint(TokenStart(), tokenizer->TokenStartLine());
  try {
    // A routine without a name is an expression, so it is accepted only where statements stand: in
    // a method block or, from dlmD2009Win32 on, in the initialization and finalization sections.
    const bool anonymousAllowed =
        FInMethodBlock || (DelphiLanguageMode.load() >= dlmD2009Win32 &&
                           (FModuleSectionKind == msInitialization || FModuleSectionKind == msFinalization));
    TGenericIdentPath path;
    // The number of name parts and FInClass choose the reader: "Foo" is a method declaration in a
    // class and a plain routine outside, while "TFoo.Bar" is a resolution clause in a class and a
    // method implementation outside.
    TokenizerHelper()->ReadTypeIdentPath(path, false, anonymousAllowed);
    if (path.empty()) {
      if (!anonymousAllowed) BadFormat();
      // Only the starting line is noted in the module; no item is created.
      if (FModule) FModule->AnonymousMethods().Add(data.StartPos.y());
    } else if (path.size() == 1) {
      if (FInClass) {
        ReadMethodDecl(data, path[0]);
      } else {
        // A routine outside a class cannot have type parameters, so "procedure Foo<T>" is
        // malformed here.
        if (path[0].ParamCount > 0) BadFormat();
        ReadProc(kind, path[0].Name, data.StartPos, data.PrologLine);
      }
    } else if (FInClass) {
      ReadResClause(data, path);
    } else {
      ReadMethodImpl(data, path);
    }
  } catch (const ETokenError&) {
    // Recorded; the routine item (if any) is marked by its reader.
  }
  CheckReusableToken();
}

void TDelphiModuleExplorer::ReadResClause(const TMethodDeclarationData& Data, const TGenericIdentPath& IdentPath) {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  // "function IFoo.Bar = Baz;" gives the name "IFoo.Bar" and the implementing method "Baz".
  auto* clause = TCodeItem::NewChild<TResClauseItem>(FCurParent);
  clause->SetPrologLine(Data.PrologLine);
  clause->SetMethodKind(Data.MethodKind);
  clause->SetVisibility(FCurVisibility);
  clause->SetName(BuildGenericNamePath(IdentPath, static_cast<int>(IdentPath.size())));
  clause->SetLineNr(Data.StartPos.y() - 1);
  clause->SetItemStartPos(Data.StartPos.x());
  try {
    if (!IsSymbol(u"=")) BadFormat();
    clause->SetImplMethod(TokenizerHelper()->ReadIdentToken());
    if (ReadToken() != tkSymbol || !IsSymbol(u";")) BadFormat();
  } catch (const ETokenError&) {
    clause->SetBadFormat(true);
    // Passed on to ReadProcOrResClause, which swallows it; the end position below is therefore set
    // only for a well-formed clause.
    throw;
  }
  clause->SetDeclEndPos(CurLine0(), tokenizer->CurPos() - 1);
}

void TDelphiModuleExplorer::ReadProcHeader(TProcItem* Proc, TMethodKind MK, const QString& Name, QPoint StartPos) {
  // The base class reads the header first; the loop then collects the directives after it. For ";
  // stdcall; overload;" each round skips one semicolon and handles one word, and the first token
  // that is no directive ends the loop and stays current for the caller.
  TCustomPascalModuleExplorer::ReadProcHeader(Proc, MK, Name, StartPos);
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  for (;;) {
    if (IsSymbol(u";")) ReadToken();
    TReservedWord word;
    if (tokenizer->TokenKind() != tkIdent || !InternalIsReservedWord(word)) break;
    // Both ranges depend on the order of the reserved-word enumeration, so a directive word added
    // elsewhere in it would end the loop.
    if (!((word >= rwForward && word <= rwFinal) || (word >= rwDispID && word <= rwAlign))) break;
    TCallConvention callConv;
    if (word == rwExternal) {
      Proc->SetDirective(pdExternal, true);
      Proc->SetExternalSpec(ReadStrConstExpr(ExternalTerminators));
    } else if (ResWordToCallConv(word, callConv)) {
      // "stdcall; export" therefore keeps stdcall, while "export; stdcall" ends as stdcall.
      const TCallConvention current = Proc->CallConvention();
      // "export" and "far" never override another convention.
      if (current == ccDefault || current == ccExport || current == ccFar ||
          (callConv != ccExport && callConv != ccFar))
        Proc->SetCallConvention(callConv);
      ReadToken();
    } else if (word == rwMessage) {
      Proc->SetDirective(pdMessage, true);
      // The message expression is kept in the item's data name.
      Proc->SetDataName(ReadIntConstExpr(MessageTerminators));
    } else if (word == rwDispID) {
      Proc->SetDispID(ReadIntConstExpr(MessageTerminators));
    } else if (IsHintWord(word)) {
      // Hints of a routine may be split by semicolons, hence the last argument; one call takes
      // "platform; deprecated;" as a whole.
      ReadHintDirs(Proc, true, false, true);
    } else {
      Proc->SetDirective(ResWordToProcDir(word), true);
      ReadToken();
    }
  }
}

// --- hint directives --------------------------------------------------------------------------

void TDelphiModuleExplorer::ReadHintDirs(TCodeItem* Item, bool StartAtCurToken, bool UseBadFormat, bool Separated) {
  TPreprocessedPascalTokenizer* tokenizer = Tokenizer();
  // Both values are reset before the first test, so an item without hints ends up with none.
  Item->SetHintDirectives(THintDirectives());
  Item->SetDeprecatedInfo(QString());
  if (!StartAtCurToken) ReadToken();
  TReservedWord word;
  THintDirective directive;
  // The tests fill word and then directive in that order. A token that is no hint is not consumed.
  if (tokenizer->TokenKind() != tkIdent || !InternalIsReservedWord(word) || !ResWordToHintDirective(word, directive))
    return;
  THintDirectives directives{directive};
  // Stored at once and again after each further word, so hints already read survive a later
  // BadFormat.
  Item->SetHintDirectives(directives);
  // The directive word just read, if the last token was one.
  bool afterDirective = true;
  bool haveToken = false;
  for (;;) {
    const TTokenKind kind = haveToken ? tokenizer->TokenKind() : ReadToken();
    haveToken = false;
    if (kind == tkString) {
      // A text is allowed only directly after "deprecated"; "platform 'x'" is malformed, and so is
      // a second text in a row.
      if (!afterDirective || directive != hdDeprecated) BadFormat();
      Item->SetDeprecatedInfo(tokenizer->Token());
      afterDirective = false;
      ReadToken();
      haveToken = true;
      continue;
    }
    if (kind == tkNumber) {
      // A number is allowed only directly after "align", as in "align 16".
      if (!afterDirective || directive != hdAlign) BadFormat();
      afterDirective = false;
      continue;
    }
    if (kind == tkIdent && InternalIsReservedWord(word) && ResWordToHintDirective(word, directive)) {
      directives.Include(directive);
      Item->SetHintDirectives(directives);
      afterDirective = true;
      continue;
    }
    // Also cleared by a semicolon, so a text after "deprecated;" no longer counts as belonging to
    // it.
    afterDirective = false;
    if (IsSymbol(u";")) {
      // For a field the semicolon ends the declaration and stays current; with Separated set,
      // further hints may follow it.
      if (!Separated) break;
      continue;
    }
    // The token that ends the hints is either an error or left as the current one for the caller,
    // depending on the argument.
    if (UseBadFormat) BadFormat();
    break;
  }
}

}  // namespace kyx
