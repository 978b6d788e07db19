// The Pascal parser core's building blocks for the grammar: the items for classes, module
// sections and tag comments, the readers of routine headers, method declarations and
// implementations, constant expressions, type lists and property accessors, and the
// token-level helpers the grammar resynchronises with.
#include "Parser/CustomPascalExplorers.h"

#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/ParseMessages.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"

namespace kyx {

namespace {

// The directives a global or nested routine may carry.
constexpr TMethodDirectives ProcDirectives{pdForward, pdExternal, pdOverload, pdUnsafe,
                                           pdInline,  pdDelayed,  pdAsync,    pdLocked};

// The whole token text has to match, so a symbol token that merely begins with Symbol does not
// count.
bool IsSymbol(const TKvBaseTokenizer* Tok, QStringView Symbol) {
  return Tok->TokenKind() == tkSymbol && Tok->TokenView() == Symbol;
}


}  // namespace

// --- item builders ------------------------------------------------------------------------------

void TCustomPascalModuleExplorer::CheckNestingDepth(const TCodeItem* Parent) {
  // Parent itself is counted, so a chain of exactly MaxNestingDepth items passes and one more is
  // rejected. A null Parent gives depth 0. Callers run this check before they create the child, so
  // a rejected item never joins the tree.
  int depth = 0;
  for (const TCodeItem* p = Parent; p; p = p->Parent())
    if (++depth > MaxNestingDepth) BadFormat();
}

// Inside a type section of a language with nested types, the new class goes under the current
// parent and nothing is closed. In every other case the open class or the match stack is wound up
// first. Afterwards the new class is the current parent, so the members read next land in it.
TClassItem* TCustomPascalModuleExplorer::AddClassItem(TClassKind Kind, const TIdentPos& Ident) {
  TSourceLanguage* language = FModule->Language();
  const bool nestedTypes = language && language->SupportsNestedTypes();
  if (!(nestedTypes && FSectionKind == cskType)) {
    if (FInClass)
      SetInClass(false);
    else
      UnrollMatchStack();
  }

  // Read only after the branch above, so that the class hangs under whatever parent the unrolling
  // has left.
  TCodeItem* parent = FCurParent ? FCurParent : FModule;
  CheckNestingDepth(parent);
  auto* cls = TCodeItem::NewChild<TClassItem>(parent);
  cls->SetClassKind(Kind);
  cls->SetName(Ident.Ident);
  cls->SetLineNr(Ident.Line - 1);
  cls->SetItemStartPos(Ident.Column);
  cls->SetPrologLine(Ident.PrologLine);
  cls->SetVisibility(FCurVisibility);
  cls->SetNormalized(true);

  // For "TMap<K, V>" the "<" is at index 4: "<K, V>" goes to the parameter list and "TMap" becomes
  // the reference name, together with the parameter count. The item's own name keeps the full text
  // set above. A name without "<" skips this block.
  const qsizetype genericAt = Ident.Ident.indexOf(u'<');
  if (genericAt >= 0) {
    TGenericParamList params;
    try {
      params.SetText(Ident.Ident.mid(genericAt));
      cls->AssignRefTypeName(Ident.Ident.left(genericAt).trimmed(), params.Count());
    } catch (const EGenericParamListError&) {
      // The name's parameter list does not parse: keep the class, marked, under its name.
      cls->SetBadFormat(true);
    }
  }

  // These resets must follow the SetVisibility call above: the class takes the visibility in force
  // around it, while its members start again from scDefault.
  SetCurParent(cls);
  FCurVisibility = scDefault;
  SetSectionKind(cskVar);
  return cls;
}

TModuleSectionItem* TCustomPascalModuleExplorer::AddModuleSection(TModuleSectionKind Value) {
  const TPreprocessedPascalTokenizer* tok = GetTokenizer();
  TModuleSectionItem* section = FModule->AddModuleSection(Value);
  const int line = tok->LineNr() - 1;
  section->SetLineNr(line);
  section->SetItemStartPos(tok->TokenStartPos());
  // The section keyword is its whole declaration: it ends where it stands.
  section->SetDeclEndPos(line, tok->CurPos() - 1);
  // A new module section starts with no declaration section open, so the kind left over from the
  // previous one does not carry into it.
  SetSectionKind(cskUndefined);
  FModuleSectionKind = Value;
  return section;
}

// Any word other than the three listed yields msInterface, so the result does not tell whether
// Value was a section keyword at all.
TModuleSectionKind TCustomPascalModuleExplorer::ResWordToModuleSection(TReservedWord Value) {
  switch (Value) {
    case rwImplementation:
      return msImplementation;
    case rwInitialization:
      return msInitialization;
    case rwFinalization:
      return msFinalization;
    default:
      return msInterface;
  }
}

// Tags are attached to the module itself, not to the current parent, and only when the filter asks
// for them. The item spans its whole line, from column 1 to the line's length, wherever the tag
// stands in it.
void TCustomPascalModuleExplorer::AddKvTag() {
  if (!FFilter.Contains(ckKvTag)) return;
  const TPreprocessedPascalTokenizer* tok = GetTokenizer();
  auto* tag = TCodeItem::NewChild<TKvTagData>(FModule);
  tag->SetName(tok->Token());
  const int line = tok->LineNr() - 1;
  tag->SetLineNr(line);
  tag->SetDeclEndPos(line, static_cast<int>(tok->CurLineView().size()));
  tag->SetItemStartPos(1);
  tag->SetVisibility(FCurVisibility);
}

// --- routine readers ----------------------------------------------------------------------------

void TCustomPascalModuleExplorer::ReadProcHeader(TProcItem* Proc, TMethodKind MK, const QString& Name,
                                                 QPoint StartPos) {
  // Expects the token after the routine's name to be current. For "(A: Integer): Boolean;" the
  // parameter text is read, ReadToken moves on to ":", and the type reader takes the result type.
  // Name and position are stored before anything that can fail, so an item the caller marks as bad
  // can still be located.
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  Proc->SetMethodKind(MK);
  Proc->SetName(Name);
  Proc->SetLineNr(StartPos.y() - 1);
  Proc->SetItemStartPos(StartPos.x());
  if (IsSymbol(tok, u"(")) {
    QString params;
    FTokenizerHelper->ReadParamList(u'(', u')', params, false);
    Proc->SetParameters(params);
    ReadToken();
  }
  if (IsSymbol(tok, u":")) {
    if (!ReturnTypeMethodKinds.Contains(MK)) BadFormat();
    Proc->ApplyDataName(FTokenizerHelper->ReadTypeRefName());
  } else {
    Proc->ApplyDataName(QString());
  }
  // Only a symbol other than ";" is an error here. A word passes, so a header may also end without
  // its semicolon.
  if (tok->TokenKind() == tkSymbol && tok->TokenView() != u";") BadFormat();
}

namespace {

// Where a routine's declaration ends: at the ";" when that is the current token, otherwise at
// the end of the token before it.
void SetRoutineDeclEnd(TCodeItem* Item, const TKvBaseTokenizer* Tok, int PrevLine, int PrevPos) {
  if (IsSymbol(Tok, u";"))
    Item->SetDeclEndPos(Tok->LineNr() - 1, Tok->CurPos() - 1);
  else
    Item->SetDeclEndPos(PrevLine - 1, PrevPos - 1);
}

}  // namespace

TProcData* TCustomPascalModuleExplorer::ReadProc(TMethodKind MK, const QString& Name, QPoint StartPos,
                                                 int PrologLn) {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  // A single entry on the stack is left alone; only a deeper one is unrolled before the routine is
  // placed.
  if (FMatchStack.size() > 1) UnrollMatchStack();
  const TTokenKind kind = tok->TokenKind();
  // Checked before the item is created, so a failure here leaves no half-built routine in the
  // tree.
  if (kind == tkNone || (kind != tkIdent && kind != tkSymbol)) BadFormat();

  TCodeItem* parent = FCurParent ? FCurParent : FModule;
  CheckNestingDepth(parent);
  auto* proc = TCodeItem::NewChild<TProcData>(parent);
  proc->SetPrologLine(PrologLn);
  // Whatever happens to the header, the routine ends where the reader stopped, and a routine
  // with a body to come takes the declarations of that body.
  struct TFinish {
    TCustomPascalModuleExplorer* Self;
    TProcData* Proc;
    // Runs on normal return and also when the handler below rethrows, so a routine with a bad
    // header still gets its end position. It becomes the current parent only once an
    // implementation line is known; before that, a header has no body to own declarations.
    ~TFinish() {
      SetRoutineDeclEnd(Proc, Self->GetTokenizer(), Self->FPrevLine, Self->FPrevPos);
      if (!Proc->Directive(pdForward) && !Proc->Directive(pdExternal) && Self->GetImplLineNr() >= 0)
        Self->SetCurParent(Proc);
    }
  } finish{this, proc};
  try {
    ReadProcHeader(proc, MK, Name, StartPos);
    // A subset test: a routine with no directives passes, and one directive outside ProcDirectives
    // is enough to reject it. It sits inside the try so that the item is marked as bad too.
    if (!(proc->Directives() <= ProcDirectives)) BadFormat(QStringLiteral("Illegal procedure directives"));
  } catch (const ETokenError&) {
    proc->SetBadFormat(true);
    throw;
  }
  return proc;
}

// Unlike the readers for routines with bodies, this one leaves the current parent alone, so the
// next member joins the same class. The end position is set only when the header was read without
// error.
TMethodItem* TCustomPascalModuleExplorer::ReadMethodDecl(const TMethodDeclarationData& Data,
                                                         const TGenericIdentifer& Ident) {
  TCodeItem* parent = FCurParent ? FCurParent : FModule;
  auto* method = TCodeItem::NewChild<TMethodItem>(parent);
  method->SetPrologLine(Data.PrologLine);
  method->SetIsClassMethod(Data.IsClassMethod);
  method->SetVisibility(FCurVisibility);
  method->AssignRefTypeName(Ident.Name, Ident.ParamCount);
  try {
    ReadProcHeader(method, Data.MethodKind, Ident.Name + Ident.Params, Data.StartPos);
    if (method->Directive(pdForward)) BadFormat(QStringLiteral("Unexpected directive"));
  } catch (const ETokenError&) {
    method->SetBadFormat(true);
    throw;
  }
  SetRoutineDeclEnd(method, GetTokenizer(), FPrevLine, FPrevPos);
  return method;
}

TMethodImplItem* TCustomPascalModuleExplorer::ReadMethodImpl(const TMethodDeclarationData& Data,
                                                             const TGenericIdentPath& IdentPath) {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  UnrollMatchStack();
  // The first method implementation fixes this line if nothing has set it yet. ReadProc relies on
  // it to tell routines with bodies from plain headers.
  if (GetImplLineNr() < 0) SetImplLineNr(tok->LineNr() - 1);
  // A method implementation needs at least a class and a method name, so a bare name is refused
  // before any item exists.
  if (IdentPath.size() < 2) BadFormat();

  TCodeItem* parent = FCurParent ? FCurParent : FModule;
  CheckNestingDepth(parent);
  auto* impl = TCodeItem::NewChild<TMethodImplItem>(parent);
  impl->SetPrologLine(Data.PrologLine);
  impl->SetIsClassMethod(Data.IsClassMethod);
  // For "TOuter.TInner.Run" the path has three parts: the first two form the base class and the
  // last is the method.
  const int classParts = static_cast<int>(IdentPath.size()) - 1;
  const TGenericIdentifer& method = IdentPath.back();
  impl->SetBaseClass(BuildGenericNamePath(IdentPath, classParts));
  impl->SetRefBaseClass(BuildGenericRefNamePath(IdentPath, classParts));
  impl->AssignRefTypeName(method.Name, method.ParamCount);
  struct TFinish {
    TCustomPascalModuleExplorer* Self;
    TMethodImplItem* Impl;
    // The implementation becomes the current parent even after a failed header, so the
    // declarations in its body do not spill into the surrounding item.
    ~TFinish() {
      SetRoutineDeclEnd(Impl, Self->GetTokenizer(), Self->FPrevLine, Self->FPrevPos);
      Self->SetCurParent(Impl);
    }
  } finish{this, impl};
  try {
    TSourceLanguage* language = FModule->Language();
    // More than two parts means a class within a class, which is valid only where the language has
    // nested types.
    if (IdentPath.size() > 2 && !(language && language->SupportsNestedTypes())) {
      // Named and placed all the same, so that the item can be found in the tree.
      impl->SetMethodKind(Data.MethodKind);
      impl->SetName(method.Name + method.Params);
      impl->SetLineNr(Data.StartPos.y() - 1);
      impl->SetItemStartPos(Data.StartPos.x());
      BadFormat();
    }
    ReadProcHeader(impl, Data.MethodKind, method.Name + method.Params, Data.StartPos);
    // Both directives say that no body follows here, which contradicts an implementation.
    if (impl->Directive(pdForward) || impl->Directive(pdExternal)) BadFormat(QStringLiteral("Unexpected directive"));
  } catch (const ETokenError&) {
    impl->SetBadFormat(true);
    throw;
  }
  return impl;
}

// --- expression and list readers ----------------------------------------------------------------

QString TCustomPascalModuleExplorer::ReadIntConstExpr(TReservedWords TerminateAt) {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  TMarkGuard mark(tok, true);
  bool first = true;
  for (;;) {
    const TTokenKind kind = ReadToken();
    if (kind == tkNone || kind == tkError) break;
    if (kind == tkSymbol && tok->TokenView() == u";") break;
    if (kind == tkIdent) {
      TReservedWord rw;
      // A terminating word in first place is taken as an operand rather than as the end, so the
      // expression cannot be cut off before its first token. The check for main reserved words
      // still applies to it.
      if (!first && InternalIsReservedWord(rw) && TerminateAt.Contains(rw)) break;
      if (InternalIsMainResWord(rw)) BadFormat();
    }
    first = false;
  }
  return mark.Finish();
}

// Stricter than ReadIntConstExpr: "+" is the only symbol allowed, an error token is rejected
// instead of ending the text, and a terminating word counts even in first place.
QString TCustomPascalModuleExplorer::ReadStrConstExpr(TReservedWords TerminateAt) {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  TMarkGuard mark(tok, true);
  for (;;) {
    const TTokenKind kind = ReadToken();
    if (kind == tkNone) break;
    if (kind == tkSymbol) {
      if (tok->TokenView() == u";") break;
      if (tok->TokenView() != u"+") BadFormat();
    } else if (kind == tkIdent) {
      TReservedWord rw;
      if (InternalIsReservedWord(rw) && TerminateAt.Contains(rw)) break;
      if (InternalIsMainResWord(rw)) BadFormat();
    } else if (kind == tkKvTag || kind == tkError) {
      BadFormat();
    }
  }
  return mark.Finish();
}

QString TCustomPascalModuleExplorer::ReadTypeRefList(QChar EndChar, TReservedWords TerminateAt) {
  // Built from the names read: the type reference reader captures generic argument texts
  // itself, and captures cannot nest.
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  QString result;
  for (;;) {
    const QString name = FTokenizerHelper->ReadTypeRefName();
    // Separators are rebuilt, so "A,B" and "A , B" both give "A, B".
    if (!result.isEmpty()) result += QStringLiteral(", ");
    result += name;
    if (tok->TokenKind() == tkIdent) {
      TReservedWord rw;
      if (InternalIsReservedWord(rw) && TerminateAt.Contains(rw)) return result;
      BadFormat();
    }
    if (tok->TokenKind() != tkSymbol) BadFormat();
    if (tok->TokenView() == u",") continue;
    // Only the first character is compared, so a longer symbol token such as ">=" also closes a
    // list that ends in ">". The closing token stays current and is not part of the result.
    if (!tok->TokenView().startsWith(EndChar)) BadFormat();
    return result;
  }
}

// Joins the parts without blanks and stops at the first token that does not continue the accessor,
// leaving it current. "FData.Items[0]" is read as a name, a dotted name and an index.
QString TCustomPascalModuleExplorer::ReadPropAccessor() {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  QString result = FTokenizerHelper->ReadIdentToken();
  ReadToken();
  bool afterIndex = false;
  for (;;) {
    if (IsSymbol(tok, u".")) {
      result += QLatin1Char('.') + FTokenizerHelper->ReadIdentToken();
      afterIndex = false;
      // A dotted name may carry an index of its own, hence the reset above. Directly after an
      // index, another "[" ends the accessor: "FItems[0][1]" returns "FItems[0]" with the second
      // "[" current.
      ReadToken();
    } else if (!afterIndex && IsSymbol(tok, u"[")) {
      QString index;
      FTokenizerHelper->ReadParamList(u'[', u']', index, false);
      result += QLatin1Char('[') + index + QLatin1Char(']');
      afterIndex = true;
      ReadToken();
    } else {
      return result;
    }
  }
}

// --- token-level helpers ------------------------------------------------------------------------

void TCustomPascalModuleExplorer::CheckReusableToken() {
  // Flags the current token for reuse when it may begin something the grammar still has to see: a
  // word, a tag or "[". For other tokens the flag is left as it was.
  const TPreprocessedPascalTokenizer* tok = GetTokenizer();
  switch (tok->TokenKind()) {
    case tkIdent:
    case tkKvTag:
      FReuseToken = true;
      break;
    case tkSymbol:
      if (tok->TokenView() == u"[") FReuseToken = true;
      break;
    default:
      break;
  }
}

TTokenKind TCustomPascalModuleExplorer::ReadTokenNoDirectives() {
  // Saves the earlier value instead of assuming true, so the flag comes back as it was even if
  // ReadToken throws.
  struct TRestore {
    bool& Flag;
    bool Saved;
    ~TRestore() { Flag = Saved; }
  } restore{FAcceptDirectives, FAcceptDirectives};
  FAcceptDirectives = false;
  return ReadToken();
}

int TCustomPascalModuleExplorer::GetPrevIdentPos(int Index) const {
  const TIdentPos& entry = FIdentStack.at(static_cast<size_t>(Index));
  // Treats Column as the end of the identifier: with Column 12 and a name of 4 characters the
  // result is 8.
  return entry.Column - static_cast<int>(entry.Ident.size());
}

void TCustomPascalModuleExplorer::SkipAttribute(int EntryLevel) {
  // The cast gives null when the current parent is not a class, and then nothing is marked.
  if (auto* cls = dynamic_cast<TClassItem*>(FCurParent)) cls->SetContainsAttributes(true);
  FTokenizerHelper->SkipAttribute(EntryLevel);
}

// Assembler text is not parsed; the reader runs to the first main reserved word or the end of the
// text. The guard turns assembler mode off on every way out, exceptions included.
void TCustomPascalModuleExplorer::SkipAsmBlock() {
  TPreprocessedPascalTokenizer* tok = GetTokenizer();
  struct TAsmMode {
    TPascalTokenizer* Tok;
    ~TAsmMode() { Tok->SetInAsmBlock(false); }
  } asmMode{tok};
  tok->SetInAsmBlock(true);
  for (;;) {
    const TTokenKind kind = ReadToken();
    if (kind == tkNone) break;
    if (kind != tkIdent) continue;
    // A word behind "@" is a label reference (jmp @@end), not a keyword.
    if (tok->PrevTokenKind() == tkSymbol && tok->PrevTokenView().endsWith(u'@')) continue;
    TReservedWord rw;
    // "type" and "packed" do not end the block, so operands containing them are skipped like any
    // other word.
    if (InternalIsMainResWord(rw) && rw != rwType && rw != rwPacked) break;
  }
  // The word that ended the block belongs to the grammar, so it is flagged for reuse instead of
  // being swallowed. At the end of the text there is nothing to keep.
  CheckReusableToken();
}

}  // namespace kyx
