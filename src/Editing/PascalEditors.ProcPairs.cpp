// Keeping a routine's declaration and implementation consistent: headings, synchronising,
// deleting and renaming.
#include "Editing/PascalEditors.h"

#include "Editing/EditorInterfaces.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

namespace kyx {

QString CommentBehindCode(const QString& Line) {
  const qsizetype n = Line.size();
  bool code = false;
  qsizetype i = 0;
  while (i < n) {
    const QChar c = Line[i];
    if (c == u'\'') {
      code = true;
      const qsizetype close = Line.indexOf(u'\'', i + 1);
      if (close < 0) return QString();
      i = close + 1;
      continue;
    }
    const bool slashes = c == u'/' && i + 1 < n && Line[i + 1] == u'/';
    const bool brace = c == u'{' && !(i + 1 < n && Line[i + 1] == u'$');
    const bool parenStar = c == u'(' && i + 1 < n && Line[i + 1] == u'*';
    if (slashes || brace || parenStar) {
      // A comment: trailing when nothing but blanks and comments follows it.
      qsizetype j = i;
      bool trailing = true;
      while (j < n) {
        if (Line[j].isSpace()) {
          ++j;
        } else if (Line.mid(j, 2) == QStringLiteral("//")) {
          j = n;
        } else if (Line[j] == u'{') {
          const qsizetype close = Line.indexOf(u'}', j);
          if (close < 0) return QString();
          j = close + 1;
        } else if (Line.mid(j, 2) == QStringLiteral("(*")) {
          const qsizetype close = Line.indexOf(QStringLiteral("*)"), j + 2);
          if (close < 0) return QString();
          j = close + 2;
        } else {
          trailing = false;
          break;
        }
      }
      if (trailing) return code ? Line.mid(i).trimmed() : QString();
      i = j;
      continue;
    }
    if (!c.isSpace()) code = true;
    ++i;
  }
  return QString();
}

QStringList CommentsInCode(const QString& Line) {
  QStringList result;
  const qsizetype n = Line.size();
  qsizetype i = 0;
  while (i < n) {
    if (Line[i] == u'\'') {
      const qsizetype close = Line.indexOf(u'\'', i + 1);
      if (close < 0) break;
      i = close + 1;
    } else if (Line[i] == u'/' && i + 1 < n && Line[i + 1] == u'/') {
      result << Line.mid(i).trimmed();
      break;
    } else if (Line[i] == u'{') {
      const qsizetype close = Line.indexOf(u'}', i);
      if (close < 0) break;
      if (!(i + 1 < n && Line[i + 1] == u'$')) result << Line.mid(i, close + 1 - i);
      i = close + 1;
    } else if (Line[i] == u'(' && i + 1 < n && Line[i + 1] == u'*') {
      const qsizetype close = Line.indexOf(QStringLiteral("*)"), i + 2);
      if (close < 0) break;
      if (!(i + 2 < n && Line[i + 2] == u'$')) result << Line.mid(i, close + 2 - i);
      i = close + 2;
    } else {
      ++i;
    }
  }
  return result;
}

bool FindProcDeclImplPair(TProcData* Item, TProcData*& Decl, TProcData*& Impl) {
  Decl = nullptr;
  Impl = nullptr;
  if (!Item) return false;
  if (TCodeItem::IsProcDecl(Item)) {
    Decl = Item;
    Impl = dynamic_cast<TProcData*>(Item->Impl());
    return true;
  }
  if (TCodeItem::IsProcImpl(Item)) {
    Decl = dynamic_cast<TProcData*>(Item->Decl());
    Impl = Item;
    return true;
  }
  return false;
}

void TPascalModuleEditor::DeleteProc(TProcData* Item) {
  TProcData* decl = nullptr;
  TProcData* impl = nullptr;
  if (!FindProcDeclImplPair(Item, decl, impl))
    throw EKvToolsException(QStringLiteral("Cannot delete bad formatted procedure"));
  if (decl && impl) {
    const TProcData* first = decl->LineNr() <= impl->LineNr() ? decl : impl;
    const TProcData* second = first == decl ? impl : decl;
    if (first->EndLine() >= second->LineNr())
      throw EKvToolsException(QStringLiteral("Cannot delete internally redefined procedure"));
  }
  TModuleEditBatch batch(*this);
  if (!Code() || Code()->Count() == 0) return;
  if (impl) RemoveItem(impl, nullptr, false);
  if (decl) RemoveItem(decl, nullptr, false);
  EditResult()->ClearMembers();
}

void TPascalModuleEditor::ReplaceHeader(TCodeItem* Item) {
  if (!Item || Item->LineNr() < 0) CannotEditItem(Item);
  // The model of a declaration the parser could not read whole lacks some of its text:
  // writing the heading from it would lose that text.
  CheckBadFmt(Item);
  const int line = Item->LineNr();
  const bool onLines = Code() && line < Code()->Count();
  // Code of another declaration before this one on its first line (the section keyword of
  // "const Size = 32;" in a class) stays in front of the new heading.
  QString lead;
  const int start = onLines ? RawItemStartPos(Item) - 1 : 0;
  if (onLines) {
    const QString first = Code()->Strings(line);
    if (start > 0 && start <= first.size() && !first.left(start).trimmed().isEmpty()) lead = first.left(start);
    Item->SetIndention(GetLeadWhiteSpaceCnt(line));
  }
  const int count = onLines ? Item->HeaderEndLine() - line + 1 : 0;
  const int last = line + count - 1;
  // What follows the heading's end on its last line (the body of a routine written on one
  // line, a directive behind a declaration) stays behind the new heading. A type's body on
  // its heading line is not kept: the type's own editing gives it lines of its own.
  QString tail;
  int tailFrom = -1;
  if (count > 0 && !ClassKinds.Contains(Item->Kind())) {
    const QString text = Code()->Strings(last);
    const int endPos = Item->HeaderEndPos();
    // The heading's recorded end must still stand right behind its ";": a rename earlier in the
    // batch may have changed the line's length, and then the recorded end is stale and no tail
    // is cut from the line (the old text behind it is rewritten with the heading).
    if (endPos > 0 && endPos < text.size() && (last > line || endPos > start) &&
        QStringView(text).left(endPos).trimmed().endsWith(u';') &&
        !QStringView(text).mid(endPos).trimmed().isEmpty()) {
      tail = text.mid(endPos);
      tailFrom = endPos;
    }
  }
  TStringList heading;
  WrappedDecl(Item, heading);
  if (!lead.isEmpty() && heading.Count() > 0) {
    // The item may start behind a word its own heading writes again ("class" of a class
    // operator): that word is not another declaration's.
    const QString text = heading.Strings(0).trimmed();
    const QString leadWord = lead.trimmed().section(u' ', -1);
    if (leadWord.compare(text.section(u' ', 0, 0), Qt::CaseInsensitive) != 0) heading.SetStrings(0, lead + text);
  }
  // Comments of the old heading (inside it, as in a parameter list, or behind it) stay, on the
  // new heading's last line: before the kept tail, line comments behind it (they would hide it).
  QStringList comments;
  QStringList lineComments;
  // The length of what the new heading's last line holds behind the heading; -1: not known.
  int suffixLength = -1;
  for (int i = line; i <= last; ++i) {
    QString text = Code()->Strings(i);
    if (i == last && tailFrom >= 0) text.truncate(tailFrom);
    if (i == line && !lead.isEmpty()) text = text.mid(lead.size());
    for (const QString& comment : CommentsInCode(text))
      (comment.startsWith(u"//") ? lineComments : comments) << comment;
  }
  if (heading.Count() > 0 && (!comments.isEmpty() || !tail.isEmpty() || !lineComments.isEmpty())) {
    QString text = heading.Strings(heading.Count() - 1);
    const qsizetype codeLength = text.size();
    if (!comments.isEmpty()) text += u' ' + comments.join(u' ');
    text += tail;
    if (!lineComments.isEmpty()) text += u' ' + lineComments.join(u' ');
    suffixLength = static_cast<int>(text.size() - codeLength);
    heading.SetStrings(heading.Count() - 1, text);
  } else if (heading.Count() > 0 && Item->HeaderEndPos() > 0) {
    suffixLength = 0;
  }
  TStrings* fragment = Fragment();
  fragment->Clear();
  fragment->AddStrings(heading);
  const bool endsOnLast = count > 0 && Item->EndLine() == last;
  ReplaceFragment(Item, line, true, count);
  const int delta = heading.Count() - count;
  Item->SetEndLine(Item->EndLine() + delta);
  Item->SetHeaderEndLine(line + heading.Count() - 1);
  if (suffixLength >= 0) {
    // The heading's end moved on its line; so did the item's end when it is on that line.
    const int endPos = static_cast<int>(Code()->Strings(Item->HeaderEndLine()).size()) - suffixLength;
    if (endsOnLast && Item->EndPos() > 0 && tailFrom >= 0) Item->SetEndPos(Item->EndPos() + endPos - tailFrom);
    Item->SetHeaderEndPos(endPos);
  }
}

void TPascalModuleEditor::UpdateDeclFromImpl(TProcItem* P) {
  TProcItem* decl = P->Decl();
  if (!decl) return;
  decl->SetMethodKind(P->MethodKind());
  decl->SetParameters(P->Parameters());
  const auto* method = dynamic_cast<const TMethodItem*>(decl);
  if (!method || method->BindingKind() != bkMessage) decl->SetDataName(P->DataName());
  decl->SetHintDirectives(decl->HintDirectives() + P->HintDirectives());
  if (!P->DeprecatedInfo().isEmpty()) decl->SetDeprecatedInfo(P->DeprecatedInfo());
  ReplaceHeader(decl);
}

void TPascalModuleEditor::UpdateImplFromDecl(TProcItem* P) {
  TProcItem* impl = P->Impl();
  if (!impl) return;
  UpdateProcImplDeclaration(P, impl);
  ReplaceHeader(impl);
}

void TPascalModuleEditor::SyncImplDecl() {
  TCodeItem* item = GetItemAtCursor(false);
  if (!item) {
    int line = -1, column = -1;
    if (EditorInterface()) EditorInterface()->GetCursorPos(line, column);
    throw EKvToolsException(Format(u"No entity found to synchronize at line %d", {line + 1}));
  }
  auto* proc = dynamic_cast<TProcItem*>(item);
  if (!proc)
    throw EKvToolsException(
        Format(u"Entity %s cannot be synchronized (line %d)", {item->Name(), item->LineNr() + 1}));
  if (!proc->Decl() && !proc->Impl())
    throw EKvToolsException(
        Format(u"No declaration/implementation associated with %s (line %d)", {proc->Name(), proc->LineNr() + 1}));
  TModuleEditBatch batch(*this);
  if (proc->Decl())
    UpdateDeclFromImpl(proc);
  else
    UpdateImplFromDecl(proc);
}

}  // namespace kyx

namespace kyx {

namespace {

bool EndsInDigit(const QString& Name) { return !Name.isEmpty() && Name.back().isDigit(); }

// The rename scope of the dialog that a default rename scope stands for.
TPascalMemberRenameScope MemberRenameScopeOf(TDefaultRenameScope Scope) {
  switch (Scope) {
    case rsMethod: return mrsNone;
    case rsClass: return mrsClass;
    case rsModule: return mrsModule;
  }
  return mrsModule;
}

}  // namespace

void TPascalModuleEditor::RenameProc(TProcData* Proc, const QString& OldName, const QString& NewName) {
  if (!Proc) return;
  {
    TModuleEditBatch batch(*this);
    TProcItem* decl = Proc->Decl() ? Proc->Decl() : Proc;
    decl->SetName(NewName);
    ReplaceHeader(decl);
    EditResult()->AddMember(decl->LineNr());
    if (TProcItem* impl = decl->Impl()) {
      UpdateProcImplDeclaration(decl, impl);
      ReplaceHeader(impl);
    }
  }
  ProcRenamed(Proc, OldName, NewName);
}

void TPascalModuleEditor::ProcRenamed(TProcData* Proc, const QString& OldName, const QString& NewName) {
  if (!Proc || OldName == NewName || DefaultProcRenameScope() == rsMethod) return;
  if (EndsInDigit(OldName)) return;
  TModuleEditBatch batch(*this);
  if (!ModuleContainsIdentifier(OldName)) return;
  TRenameScopeData data(Proc->Kind(), OldName, NewName, QString(), MemberRenameScopeOf(DefaultProcRenameScope()));
  data.SetPlainText(RenameOptions().PlainText());
  data.SetIncludeProlog(false);
  if (!data.Edit()) return;
  // A class scope does not apply to a routine; the method scope replaces nothing.
  if (data.RenameScope() == mrsModule)
    ReplaceIdentifier(0, Code()->Count(), data.FormerName(), data.NewName(), data.PlainText());
}

bool TPascalModuleEditor::ModuleContainsIdentifier(const QString& FormerName) {
  KYX_ASSERT(Code(), "ModuleContainsIdentifier needs an open batch");
  std::unique_ptr<TPlainTextTokenizer> tokenizer = TPlainTextTokenizer::Create(Code());
  tokenizer->SetFilter(TTokens{});
  tokenizer->SetUseErrorToken(true);
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken())
    if (kind == tkIdent && SameText(tokenizer->Token(), FormerName)) return true;
  return false;
}

void TPascalModuleEditor::ReplaceMethodHeaders(TMethodItem* M) {
  KYX_ASSERT(Code(), "ReplaceMethodHeaders needs an open batch");
  TProcItem* impl = M->Impl() ? M->Impl() : M;
  ReplaceHeader(impl);
  TProcItem* decl = impl->Decl() ? impl->Decl() : M;
  if (decl != impl && decl->LineNr() >= 0) ReplaceHeader(decl);
}

QString GetNormalizedFullNamePath(const TCodeItem* Item) {
  if (!Item) return QString();
  const TCodeItems enclosing = ClassKinds + TCodeItems{ckVar, ckNameSpace, ckEnum};
  QString result = NormalizeGenericName(Item->Name());
  for (const TCodeItem* p = Item->ParentRef(); p && enclosing.Contains(p->Kind()); p = p->ParentRef())
    result = NormalizeGenericName(p->Name()) + u'.' + result;
  return result;
}

}  // namespace kyx
