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

#include <algorithm>
#include <climits>
#include <memory>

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

namespace {

// The comments of a heading's text (lines joined by LF) in their order, each whole: a line
// comment runs to its line's end, a brace or parenthesis comment may run over lines (kept
// with its line breaks). Directives is set when the text holds a compiler directive.
QStringList HeadingComments(const QString& Text, bool& Directives) {
  QStringList result;
  Directives = false;
  const qsizetype n = Text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = Text[i];
    if (c == u'\'') {
      qsizetype close = i + 1;
      while (close < n && Text[close] != u'\'' && Text[close] != u'\n') ++close;
      i = close + 1;
    } else if (c == u'/' && i + 1 < n && Text[i + 1] == u'/') {
      qsizetype close = Text.indexOf(u'\n', i);
      if (close < 0) close = n;
      result << Text.mid(i, close - i).trimmed();
      i = close;
    } else if (c == u'{' || (c == u'(' && i + 1 < n && Text[i + 1] == u'*')) {
      const bool brace = c == u'{';
      const qsizetype open = brace ? 1 : 2;
      if (i + open < n && Text[i + open] == u'$') Directives = true;
      qsizetype close = brace ? Text.indexOf(u'}', i + 1) : Text.indexOf(QStringLiteral("*)"), i + 2);
      close = close < 0 ? n : close + (brace ? 1 : 2);
      if (!(i + open < n && Text[i + open] == u'$')) result << Text.mid(i, close - i);
      i = close;
    } else {
      ++i;
    }
  }
  return result;
}

}  // namespace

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
  CheckNotInIncludeFile(Item);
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
  CheckNotInIncludeFile(Item);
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
  // Comments of the old heading (inside it, as in a parameter list, or behind it) stay behind
  // the new heading, in their order; a tail that is only comments is read as such. A comment
  // may run over several lines; behind a line comment such a one starts a line of its own.
  const bool commentTail = !tail.isEmpty() && CommentBehindCode(QStringLiteral("x") + tail) == tail.trimmed();
  if (commentTail) tail.clear();
  QStringList texts;
  for (int i = line; i <= last; ++i) {
    QString text = Code()->Strings(i);
    if (i == last && !tail.isEmpty()) text.truncate(tailFrom);
    if (i == line && !lead.isEmpty()) text = text.mid(lead.size());
    texts << text;
  }
  bool directives = false;
  const QStringList found = HeadingComments(texts.join(u'\n'), directives);
  if (directives)
    throw EKvToolsException(
        Format(u"The heading of %s holds compiler directives: it cannot be rewritten", {Item->Name()}));
  // A comment the model kept in the text it writes (one in a parameter list) is there already.
  const QString written = heading.ToStringList().join(u' ').simplified();
  QStringList comments;
  for (const QString& comment : found)
    if (!written.contains(comment.simplified())) comments << comment;
  // The pieces behind the new heading: comments before the first line comment, the tail, then
  // the other comments.
  QStringList pieces;
  qsizetype firstLineComment = 0;
  while (firstLineComment < comments.size() && !comments[firstLineComment].startsWith(u"//")) ++firstLineComment;
  pieces << comments.mid(0, firstLineComment);
  const qsizetype tailPiece = tail.isEmpty() ? -1 : pieces.size();
  if (!tail.isEmpty()) pieces << tail;
  pieces << comments.mid(firstLineComment);
  // The heading's code ends on its last line, at codeLength; the tail starts at (tailLine,
  // tailColumn) of the composed lines.
  QStringList composed = heading.ToStringList();
  const int codeLine = static_cast<int>(composed.size()) - 1;
  const qsizetype codeLength = codeLine >= 0 ? composed.back().size() : 0;
  int tailLine = -1;
  qsizetype tailColumn = -1;
  if (codeLine >= 0) {
    bool inLineComment = false;
    const QString indent(Item->Indention() + 2, u' ');
    for (qsizetype k = 0; k < pieces.size(); ++k) {
      const bool isTail = k == tailPiece;
      // A line comment hides the rest of its line: a comment over several lines starts a
      // line of its own behind it.
      if (inLineComment && pieces[k].contains(u'\n')) composed << indent;
      QString& current = composed.last();
      if (isTail) {
        tailLine = static_cast<int>(composed.size()) - 1;
        tailColumn = current.size();
        current += pieces[k];
        inLineComment = CommentBehindCode(QStringLiteral("x") + pieces[k]).contains(u"//");
        continue;
      }
      if (!current.trimmed().isEmpty()) current += u' ';
      const QStringList parts = pieces[k].split(u'\n');
      current += parts.front();
      for (qsizetype j = 1; j < parts.size(); ++j) composed << parts[j];
      inLineComment = inLineComment ? !pieces[k].contains(u'\n') : pieces[k].startsWith(u"//");
    }
  }
  TStrings* fragment = Fragment();
  fragment->Clear();
  for (const QString& text : composed) fragment->Add(text);
  const bool endsOnLast = count > 0 && Item->EndLine() == last;
  const int newCount = static_cast<int>(composed.size());
  // How far from its line's end each mark of the composed lines stands: the lines may be
  // re-indented as they go in.
  const qsizetype codeFromEnd = codeLine >= 0 ? composed[codeLine].size() - codeLength : 0;
  const qsizetype tailFromEnd = tailLine >= 0 ? composed[tailLine].size() - tailColumn : 0;
  ReplaceFragment(Item, line, true, count);
  const int delta = newCount - count;
  if (endsOnLast && tailLine >= 0)
    Item->SetEndLine(line + tailLine);
  else
    Item->SetEndLine(Item->EndLine() + delta);
  Item->SetHeaderEndLine(line + std::max(codeLine, 0));
  if (codeLine >= 0 && (Item->HeaderEndPos() > 0 || !pieces.isEmpty())) {
    // The heading's end moved on its line; so did the item's end when it is behind the tail.
    const int endPos = static_cast<int>(Code()->Strings(line + codeLine).size() - codeFromEnd);
    if (endsOnLast && Item->EndPos() > 0 && tailLine >= 0) {
      const int tailStart = static_cast<int>(Code()->Strings(line + tailLine).size() - tailFromEnd);
      Item->SetEndPos(Item->EndPos() + tailStart - tailFrom);
    } else if (endsOnLast && Item->EndPos() > 0 && commentTail) {
      Item->SetEndPos(Item->EndPos() + endPos - tailFrom);
    }
    Item->SetHeaderEndPos(endPos);
  }
}

void TPascalModuleEditor::ReplaceHeaderName(TCodeItem* Item, const QString& OldName, bool NameOnly) {
  if (!Item || Item->LineNr() < 0 || !Code() || Item->LineNr() >= Code()->Count()) {
    ReplaceHeader(Item);
    return;
  }
  CheckBadFmt(Item);
  CheckNotInIncludeFile(Item);
  const int line = Item->LineNr();
  const int last = std::clamp(Item->HeaderEndLine(), line, Code()->Count() - 1);
  const int start = std::max(RawItemStartPos(Item) - 1, 0);
  const int endPos = Item->HeaderEndPos();
  TStringList heading;
  for (int i = line; i <= last; ++i) {
    QString text = Code()->Strings(i);
    if (i == last && endPos > 0 && endPos < text.size()) text.truncate(endPos);
    heading.Add(i == line ? QString(std::min<qsizetype>(start, text.size()), u' ') + text.mid(start) : text);
  }
  // A new list of generic parameters is written by the model; any other rename changes the
  // name's token alone, so that the heading keeps its line breaks, layout and comments.
  const auto genericParams = [](const QString& Name) {
    const qsizetype open = Name.indexOf(u'<');
    return open < 0 ? QString() : Name.mid(open).remove(u' ').toLower();
  };
  if (!NameOnly && genericParams(OldName) != genericParams(Item->Name())) {
    ReplaceHeader(Item);
    return;
  }
  // The name is the last identifier equal to the old name before the first "(", ":", ";" or
  // "=" of the heading ("TFoo.Get(" and "Get<T>(" name Get; "FX, FY:" names both).
  const QString oldName = OldName.section(u'<', 0, 0).trimmed();
  const QString newName = Item->Name().section(u'<', 0, 0).trimmed();
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(&heading);
  tokenizer->SetFilter(TTokens{});
  tokenizer->SetUseErrorToken(true);
  int nameLine = -1;
  int nameColumn = -1;
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    if (kind == tkSymbol) {
      const QStringView symbol = tokenizer->TokenView();
      if (symbol == u"(" || symbol == u":" || symbol == u";" || symbol == u"=") break;
    } else if (kind == tkIdent && SameText(tokenizer->Token(), oldName)) {
      nameLine = tokenizer->LineNr() - 1;
      nameColumn = tokenizer->TokenStartPos() - 1;
    }
  }
  if (nameLine < 0 || oldName.isEmpty() || newName.isEmpty()) {
    ReplaceHeader(Item);
    return;
  }
  const int target = line + nameLine;
  QString text = Code()->Strings(target);
  text.replace(nameColumn, oldName.size(), newName);
  ReplaceLine(target, text, false);
  const int delta = static_cast<int>(newName.size() - oldName.size());
  if (Item->HeaderEndLine() == target && Item->HeaderEndPos() > nameColumn)
    Item->SetHeaderEndPos(Item->HeaderEndPos() + delta);
  if (Item->EndLine() == target && Item->EndPos() > nameColumn && Item->EndPos() != INT_MAX)
    Item->SetEndPos(Item->EndPos() + delta);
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
  // One batch: the headings and the ripple are one step of the host's undo.
  TModuleEditBatch outer(*this);
  {
    TModuleEditBatch batch(*this);
    TProcItem* decl = Proc->Decl() ? Proc->Decl() : Proc;
    decl->SetName(NewName);
    ReplaceHeaderName(decl, OldName);
    EditResult()->AddMember(decl->LineNr());
    if (TProcItem* impl = decl->Impl()) {
      UpdateProcImplDeclaration(decl, impl);
      ReplaceHeaderName(impl, OldName);
    }
  }
  ProcRenamed(Proc, OldName, NewName);
}

void TPascalModuleEditor::ProcRenamed(TProcData* Proc, const QString& OldName, const QString& NewName) {
  if (!Proc || OldName == NewName || DefaultProcRenameScope() == rsMethod) return;
  if (EndsInDigit(OldName)) return;
  TModuleEditBatch batch(*this);
  TAskedRenameScope asked;
  if (TakeAskedRenameScope(Proc->Kind(), OldName, NewName, asked)) {
    if (asked.Yes && asked.Scope == mrsModule) ReplaceIdentifier(0, Code()->Count(), OldName, NewName, asked.PlainText);
    return;
  }
  if (!ModuleContainsIdentifier(OldName)) return;
  TRenameScopeData data(Proc->Kind(), OldName, NewName, QString(), MemberRenameScopeOf(DefaultProcRenameScope()));
  data.SetPlainText(RenameOptions().PlainText());
  data.SetIncludeProlog(false);
  if (!data.Edit()) return;
  // A class scope does not apply to a routine; the method scope replaces nothing.
  if (data.RenameScope() == mrsModule)
    ReplaceIdentifier(0, Code()->Count(), data.FormerName(), data.NewName(), data.PlainText());
}

void TPascalModuleEditor::AskProcRenameScopeFirst(TProcData* Proc, const QString& OldName, const QString& NewName) {
  if (!Proc || OldName == NewName || DefaultProcRenameScope() == rsMethod || EndsInDigit(OldName)) return;
  // RenameProc renames the name token of both headings.
  std::vector<std::pair<int, int>> headings;
  TProcItem* decl = Proc->Decl() ? Proc->Decl() : Proc;
  for (TProcItem* part : {decl, decl->Impl()})
    if (part && part->LineNr() >= 0) headings.emplace_back(part->LineNr(), std::max(part->LineNr(), part->HeaderEndLine()));
  if (!ModuleContainsIdentifierBesides(OldName, headings)) return;
  TRenameScopeData data(Proc->Kind(), OldName, NewName, QString(), MemberRenameScopeOf(DefaultProcRenameScope()));
  data.SetPlainText(RenameOptions().PlainText());
  data.SetIncludeProlog(false);
  AskRenameScopeFirst(data);
}

void TPascalModuleEditor::AskRenameScopeFirst(TRenameScopeData& Data) {
  TAskedRenameScope answer;
  answer.Kind = Data.MemberKind();
  answer.FormerName = Data.FormerName();
  answer.NewName = Data.NewName();
  answer.Yes = Data.Edit();
  answer.Scope = Data.RenameScope();
  answer.PlainText = Data.PlainText();
  answer.IncludeProlog = Data.IncludeProlog();
  FAskedRenameScopes.push_back(answer);
}

bool TPascalModuleEditor::TakeAskedRenameScope(TCodeItemKind Kind, const QString& FormerName, const QString& NewName,
                                               TAskedRenameScope& Answer) {
  for (auto it = FAskedRenameScopes.begin(); it != FAskedRenameScopes.end(); ++it)
    if (it->Kind == Kind && it->FormerName == FormerName && it->NewName == NewName) {
      Answer = *it;
      FAskedRenameScopes.erase(it);
      return true;
    }
  return false;
}

bool TPascalModuleEditor::ModuleContainsIdentifierBesides(const QString& FormerName,
                                                          const std::vector<std::pair<int, int>>& Headings,
                                                          const std::vector<int>* Lines) {
  KYX_ASSERT(Code(), "ModuleContainsIdentifierBesides needs an open batch");
  std::vector<bool> skipped(Headings.size(), false);
  // Comments and strings are read as text, so each line reads alone: only the lines that hold
  // the name's letters are tokenized.
  const int count = Lines ? static_cast<int>(Lines->size()) : Code()->Count();
  for (int i = 0; i < count; ++i) {
    const int line = Lines ? (*Lines)[i] : i;
    if (line < 0 || line >= Code()->Count()) continue;
    const QString text = Code()->Get(line);
    if (!HoldsIdentifierWord(text, FormerName)) continue;
    std::unique_ptr<TPlainTextTokenizer> tokenizer = TPlainTextTokenizer::Create(text);
    tokenizer->SetFilter(TTokens{});
    tokenizer->SetUseErrorToken(true);
    for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
      if (kind != tkIdent || !SameText(tokenizer->Token(), FormerName)) continue;
      bool heading = false;
      for (size_t i = 0; i < Headings.size() && !heading; ++i)
        if (!skipped[i] && line >= Headings[i].first && line <= Headings[i].second) heading = skipped[i] = true;
      if (!heading) return true;
    }
  }
  return false;
}

bool HoldsIdentifierWord(QStringView Line, QStringView Name) {
  if (Name.isEmpty() || Line.size() < Name.size()) return false;
  const auto wordChar = [](QChar C) { return C.isLetterOrNumber() || C == u'_'; };
  // Most lines do not hold the first letter where a word starts: they are passed over without
  // folding case.
  const QChar lower = Name[0].toLower();
  const QChar upper = Name[0].toUpper();
  const qsizetype lastStart = Line.size() - Name.size();
  for (qsizetype at = 0; at <= lastStart; ++at) {
    const QChar ch = Line[at];
    if (ch != lower && ch != upper) continue;
    if (at > 0 && wordChar(Line[at - 1])) continue;
    const qsizetype end = at + Name.size();
    if (end < Line.size() && wordChar(Line[end])) continue;
    if (Line.mid(at, Name.size()).compare(Name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool TPascalModuleEditor::ModuleContainsIdentifier(const QString& FormerName) {
  return ModuleContainsIdentifierBesides(FormerName, {});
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
