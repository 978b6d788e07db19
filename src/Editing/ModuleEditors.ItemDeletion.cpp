// Deleting and commenting out items, cleaning a selection before an operation, the
// confirmations these ask, and the dispatch of the edit and rename commands.
#include "Editing/ModuleEditors.h"

#include "Editing/ConditionalBlocks.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/CodeItemLists.h"
#include "Engine/CodeItems.h"
#include "Engine/MacroExp.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Dialogs.h"
#include "World/BitArrays.h"
#include "World/Dictionaries.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QScopeGuard>

#include <algorithm>

namespace kyx {

namespace {

// Asks a question through the message bus (without a listener: OK when offered, else Yes).
TQuestionAnswer Ask(TObject* Sender, const QString& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                    bool WithDontAskAgain = false) {
  TQuestion question;
  question.DlgType = DlgType;
  question.Buttons = Buttons;
  if (WithDontAskAgain) question.CheckCaption = DontAskAgainCaption();
  return TQuestionDialogMessage::Execute(Sender, Text, question);
}

// The item at the cursor (declarations for routines); NothingHere is raised when there is none.
TCodeItem* ItemAtCursor(TModuleEditor& Editor, const QString& NothingHere) {
  TCodeItem* item = Editor.GetItemAtCursor(true);
  if (!item) throw EKvToolsException(NothingHere);
  return item;
}

// The member after X in line order, in X's parent; nullptr when none.
const TCodeItem* NextSibling(const TCodeItem* X) {
  const TCodeItem* parent = X->Parent();
  const TCodeItem* next = nullptr;
  for (int i = 0; parent && i < parent->ChildCount(); ++i) {
    const TCodeItem* c = parent->Children(i);
    if (c != X && c->LineNr() > X->LineNr() && (!next || c->LineNr() < next->LineNr())) next = c;
  }
  return next;
}

// Whether the code before X on its line (Lead) belongs to other declarations and stays when X
// goes: a declaration ended by ";", a visibility keyword, or a section keyword ("class var")
// that the next member needs to keep its kind (NextHasOwnLead: that member's line holds code
// before it). Routines and properties carry their own keywords. An attribute or the "class" of
// a class method belongs to X.
bool LeadStays(const TCodeItem* X, QStringView Lead, bool NextHasOwnLead) {
  const QStringView text = Lead.trimmed();
  if (text.isEmpty()) return false;
  if (text.endsWith(u';')) return true;
  qsizetype from = text.size();
  while (from > 0 && !text[from - 1].isSpace()) --from;
  const QStringView word = text.mid(from);
  const auto isOneOf = [word](std::initializer_list<const char16_t*> Keywords) {
    for (const char16_t* keyword : Keywords)
      if (word.compare(QStringView(keyword), Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  if (isOneOf({u"private", u"protected", u"public", u"published", u"automated"})) return true;
  if (!isOneOf({u"var", u"const", u"threadvar", u"type", u"resourcestring"})) return false;
  const TCodeItem* next = NextSibling(X);
  static constexpr TCodeItems OwnKeywords{ckVisibility, ckCodeSection, ckProcedure, ckMethod, ckProperty,
                                          ckEvent,      ckResClause,   ckModuleSection, ckUses};
  return next && !OwnKeywords.Contains(next->Kind()) && !NextHasOwnLead;
}

// The index in Line from which the text after an item (ending before After) stays: comments
// that close on the line belong to the item and go; the code after them (another declaration
// on the same line, "FD: Integer;" after "FC: Integer;") stays, as does a directive or a comment
// that goes on to later lines. -1 when nothing after the item stays.
qsizetype KeptTrailStart(QStringView Line, qsizetype After) {
  qsizetype i = After;
  for (;;) {
    while (i < Line.size() && Line[i].isSpace()) ++i;
    if (i >= Line.size() || Line.mid(i).startsWith(u"//")) return -1;
    qsizetype close = -1;
    if (Line[i] == u'{' && !Line.mid(i).startsWith(u"{$"))
      close = Line.indexOf(u'}', i);
    else if (Line.mid(i).startsWith(u"(*") && !Line.mid(i).startsWith(u"(*$"))
      close = Line.indexOf(u"*)", i + 2);
    else
      return i;
    if (close < 0) return i;
    i = close + (Line[close] == u'}' ? 1 : 2);
  }
}

bool ConfirmDeleteItemName(TObject* Sender, const TCodeItem* Item, const QString& Name) {
  return TMessageDlg::ConfirmOKCancel(
      Sender, Format(u"Delete %s %s?", {CodeItemDisplayName(Item->Kind(), Item->LanguageKind()), Name}));
}

void AddUnlisted(TList& List, TCodeItem* X) {
  if (X && X->LineNr() >= 0 && List.IndexOf(X) < 0) List.Add(X);
}

}  // namespace

// --- cleaning selections -----------------------------------------------------------------------

void TModuleEditor::RemoveNonDeletableItems(TList* Selection) {
  if (!Selection) return;
  for (int i = Selection->Count(); i-- > 0;)
    if (NonDeletableItems.Contains(ItemOf(*Selection, i)->Kind())) Selection->Delete(i);
}

void TModuleEditor::RemoveNestedEntities(TList* Selection) {
  if (!Selection) return;
  for (int i = Selection->Count(); i-- > 0 && Selection->Count() > 1;) {
    for (const TCodeItem* p = ItemOf(*Selection, i)->Parent(); p; p = p->Parent()) {
      if (Selection->IndexOf(p) >= 0) {
        Selection->Delete(i);
        break;
      }
    }
  }
}

void TModuleEditor::CleanSelection(TList* Selection) {
  if (!Selection) return;
  RemoveNonDeletableItems(Selection);
  for (int i = Selection->Count(); i-- > 0;)
    if (Selection->IndexOf(Selection->Get(i)) < i) Selection->Delete(i);
  RemoveNestedEntities(Selection);
}

void TModuleEditor::PrepareMultipleDelete(TList* Selection) { CleanSelection(Selection); }

void TModuleEditor::CompleteSelection(TList* Selection, bool Deleting) {
  if (!Selection || (Deleting && !Options()->DeleteAccessMembers())) return;
  const auto add = [Selection](TCodeItem* X) {
    if (X && Selection->IndexOf(X) < 0 && Selection->IndexOf(X->Parent()) < 0) Selection->Add(X);
  };
  for (int i = 0; i < Selection->Count(); ++i) {
    auto* property = dynamic_cast<TPropertyItem*>(ItemOf(*Selection, i));
    if (!property) continue;
    const auto* links = dynamic_cast<const TPropertyLinks*>(property->Links());
    if (!links) continue;
    if (links->ReadAccess() == rwMethod) add(links->ReadMethod());
    if (links->WriteAccess() == rwMethod) add(links->WriteMethod());
    if (links->HasStateField()) add(links->StateField());
  }
}

void TModuleEditor::FilterDesignerMembers(TList& List, TEventHandlerFilter Filter) {
  if (List.Count() == 0 || !Designer()) return;
  TDesignerInterface& designer = *Designer();
  designer.AquireDesigner();
  const auto release = qScopeGuard([&designer] { designer.ReleaseDesigner(); });
  bool componentsFound = false;
  bool removedAny = false;
  bool asked = false;
  bool keepWired = false;
  for (int i = List.Count(); i-- > 0;) {
    TCodeItem* x = ItemOf(List, i);
    bool remove = false;
    if (ClassKinds.Contains(x->Kind())) {
      remove = designer.IsDesignerClass(x->Name());
      componentsFound = componentsFound || remove;
    } else if (x->Kind() == ckField) {
      remove = designer.IsComponent(x);
      componentsFound = componentsFound || remove;
    } else if (x->Kind() == ckMethod || x->Kind() == ckMethodImpl) {
      switch (Filter) {
        case ehfAllowNone: remove = designer.IsEventHandler(x); break;
        case ehfAllowAll: break;
        case ehfAllowUnwired: remove = designer.IsWiredEventHandler(x); break;
        case ehfConfirmWired:
          if (designer.IsWiredEventHandler(x)) {
            if (!asked) {
              asked = true;
              keepWired = Ask(this,
                              QStringLiteral("Warning: Selection includes wired event handlers.\r\n"
                                             "Deleting wired event handlers can cause designer problems.\r\n"
                                             "Delete selected event handlers anyway?"),
                              mtWarning, {mbOK, mbCancel})
                              .ModalResult == mrOk;
            }
            remove = !keepWired;
          }
          break;
      }
    }
    if (remove) {
      List.Delete(i);
      removedAny = true;
    }
  }
  const QString what =
      Filter == ehfAllowAll ? QStringLiteral("Components") : QStringLiteral("Components and/or Event Handlers");
  if (List.Count() == 0) {
    if (componentsFound || Filter != ehfConfirmWired)
      throw EKvToolsException(Format(u"Operation is blocked for %s", {what}));
    throw EAbort();
  }
  if (removedAny && Filter != ehfConfirmWired)
    TInfoDialogMessage::Execute(this, Format(u"Removed %s from selection", {what}));
}

// --- deleting ------------------------------------------------------------------------------------

void TModuleEditor::DeleteItem(TCodeItem*) { NotImplemented(QStringLiteral("Deleting this type")); }

void TModuleEditor::DeleteItemAtCurLine() {
  TCodeItem* item = ItemAtCursor(*this, QStringLiteral("Nothing to delete at this position"));
  // On one name of "FX, FY: Integer" the command means that name.
  int line = 0;
  int column = 0;
  if (item->Kind() == ckField && item->Name().contains(u',') && EditorInterface() &&
      EditorInterface()->GetCursorPos(line, column) && line >= item->LineNr() && line <= item->HeaderEndLine()) {
    QString text = EditorInterface()->GetCodeLines(line, line);
    while (text.endsWith(u'\n') || text.endsWith(u'\r')) text.chop(1);
    int start = column + 1;
    QString token;
    if (ExtractTokenAtPos(text, start, token))
      for (const QString& name : item->Name().split(u','))
        if (SameText(name.trimmed(), token)) {
          DeleteFieldName(item, name.trimmed());
          return;
        }
  }
  DeleteItem(item);
}

void TModuleEditor::DeleteFieldName(TCodeItem* F, const QString& Name) {
  CheckCanDeleteItem(F);
  TModuleEditBatch batch(*this);
  QStringList names = F->Name().split(u',');
  for (QString& name : names) name = name.trimmed();
  qsizetype index = -1;
  for (qsizetype i = 0; i < names.size(); ++i)
    if (SameText(names[i], Name)) index = i;
  const QString refusal = Format(u"Cannot delete %s alone from the declaration of %s", {Name, F->Name()});
  if (index < 0 || names.size() < 2 || F->LineNr() < 0) throw EKvToolsException(refusal);
  // The name's token in the declaration: the names come first, from the item's start on.
  const int line = F->LineNr();
  const QString text = GetCodeLine(line);
  qsizetype from = std::max(RawItemStartPos(F) - 1, 0);
  qsizetype start = -1;
  qsizetype end = -1;
  for (qsizetype i = 0; i <= index; ++i) {
    while (from < text.size() && (text[from].isSpace() || text[from] == u',')) ++from;
    qsizetype stop = from;
    while (stop < text.size() && !text[stop].isSpace() && text[stop] != u',' && text[stop] != u':') ++stop;
    if (stop == from) throw EKvToolsException(refusal);
    start = from;
    end = stop;
    from = stop;
  }
  if (start < 0 || !SameText(text.mid(start, end - start), names[index])) throw EKvToolsException(refusal);
  // With the comma after it (before it, for the last name) and the blanks between.
  qsizetype cutFrom = start;
  qsizetype cutTo = end;
  qsizetype after = end;
  while (after < text.size() && text[after].isSpace()) ++after;
  if (index < names.size() - 1) {
    if (after >= text.size() || text[after] != u',') throw EKvToolsException(refusal);
    cutTo = after + 1;
    while (cutTo < text.size() && text[cutTo] == u' ') ++cutTo;
  } else {
    qsizetype before = start;
    while (before > 0 && text[before - 1].isSpace()) --before;
    if (before == 0 || text[before - 1] != u',') throw EKvToolsException(refusal);
    cutFrom = before - 1;
  }
  if (!ConfirmDeleteItemName(this, F, Name)) throw EAbort();
  ReplaceLine(line, text.left(cutFrom) + text.mid(cutTo), false);
  names.removeAt(index);
  F->SetName(names.join(QStringLiteral(", ")));
  EditResult()->ClearMembers();
}

void TModuleEditor::DoDeleteItem(TCodeItem* X) {
  TModuleEditBatch batch(*this);
  if (X) RemoveItem(X, nullptr, false);
  EditResult()->ClearMembers();
}

void TModuleEditor::DeleteItems(TList& Items) {
  TModuleEditBatch batch(*this);
  PrepareMultipleDelete(&Items);
  TList list;
  for (int i = 0; i < Items.Count(); ++i) {
    TCodeItem* entry = ItemOf(Items, i);
    if (dynamic_cast<TProcItem*>(entry)) {
      AddUnlisted(list, entry->LinkedDeclaration());
      AddUnlisted(list, entry->LinkedImplementation());
    }
    AddUnlisted(list, entry);
  }
  RemoveItems(list, false);
  EditResult()->ClearMembers();
}

void TModuleEditor::DeleteMultipleMembers(TList& List) {
  if (List.Count() == 0) return;
  KYX_ASSERT(Synchronizer(), "DeleteMultipleMembers: no synchronizer");
  TEditBatch outerBatch(*Synchronizer());
  if (!TMessageDlg::ConfirmOKCancel(this, Format(u"Delete selected members (%d)", {List.Count()}))) throw EAbort();
  DeleteItems(List);
}

void TModuleEditor::RemoveItem(TCodeItem* Item, TBitArray* MarkLines, bool AllowNonDeletable) {
  KYX_ASSERT(Editing(), "RemoveItem: no batch open");
  KYX_ASSERT(AllowNonDeletable || !NonDeletableItems.Contains(Item->Kind()), "RemoveItem: item may not be deleted");
  // Lines of an include file are no lines of this buffer; a block of conditional code is
  // taken whole or not at all. Only the item's own lines go: its partners (an implementation
  // in an include file when a declaration moves) are checked where they are removed too.
  CheckNotInIncludeFile(Item, false);
  CheckConditionalBlocksWhole(Item, false, QStringLiteral("remove"));
  const int lastLine = Code()->Count() - 1;
  if (lastLine < 0 || Item->LineNr() < 0) return;
  const int first = std::clamp(Item->StartLine(), 0, lastLine);
  int last = std::clamp(std::max(Item->EndLine(), first), 0, lastLine);
  // Code after the item on its last line ("FD: Integer;" of "FC: Integer; FD: Integer;")
  // stays: that line keeps the code before the item on it, or its indention, and the code after.
  // Only declarations without a body: their end position is the end of their text.
  int trailLine = -1;
  const bool bodyless = MemberKinds.Contains(Item->Kind()) || Item->Kind() == ckVar;
  if (bodyless && last >= Item->LineNr() && Item->EndLineValue() == last && Item->EndPos() >= 1) {
    const QString text = GetCodeLine(last);
    qsizetype trail = KeptTrailStart(text, Item->EndPos());
    // Directives behind the item that close what its own text opened
    // ("inline;{$endif}" of "{$ifdef HASINLINE}inline;{$endif}") are the item's: the line's
    // blocks are whole within the item's lines (checked above), so directives alone behind it
    // pair with directives of its own text and go with it.
    if (trail >= 0 && HoldsOnlyDirectives(QStringView(text).mid(trail))) trail = -1;
    // So do whole blocks of a heading's own routine directives behind it
    // ("function F: Integer;{$ifdef USE_INLINE}inline;{$endif}").
    if (trail >= 0 && (Item->Kind() == ckMethod || Item->Kind() == ckProcedure) &&
        IsHeadingDirectiveLine(QStringView(text).mid(trail)))
      trail = -1;
    if (trail >= 0) {
      const int start = last == Item->LineNr() ? std::clamp(RawItemStartPos(Item) - 1, 0, int(text.size())) : -1;
      const QString itemLine = GetCodeLine(Item->LineNr());
      qsizetype indent = 0;
      while (indent < itemLine.size() && itemLine[indent].isSpace()) ++indent;
      const QString head = start >= 0 ? text.left(start) : itemLine.left(indent);
      ReplaceLine(last, head + text.mid(trail), false);
      trailLine = last;
      // The declarations after the item on that line moved left.
      const int moved = int(trail - head.size());
      for (int i = 0; Item->Parent() && i < Item->Parent()->ChildCount(); ++i) {
        TCodeItem* c = Item->Parent()->Children(i);
        if (c == Item || c->LineNr() != last || RawItemStartPos(c) <= int(trail)) continue;
        const int indention = c->Indention();
        c->SetItemStartPos(c->ItemStartPos() - moved);
        c->SetIndention(indention);
        if (c->HeaderEndLineValue() == last) c->SetHeaderEndPos(c->HeaderEndPos() - moved);
        if (c->EndLineValue() == last) c->SetEndPos(c->EndPos() - moved);
      }
    }
  }
  // The lines of routine directives below a heading are the heading's own.
  if (trailLine < 0 && last == Item->EndLine()) last = EndLineWithHeadingDirectives(*Code(), Item);
  // A body written twice under conditions goes with both bodies and the directives around them.
  if (trailLine < 0) last = std::clamp(std::max(last, EndLineWithConditionalBodies(*Code(), Item)), 0, lastLine);
  if (trailLine < 0 && IsEmptyCodeLine(last + 1)) ++last;
  // Code of another declaration before the item on its first line (the "class var" of
  // "class var FA: Integer;") stays on that line: the declarations after it keep their kind.
  int keptLine = trailLine == Item->LineNr() ? trailLine : -1;
  if (const int line = Item->LineNr(); keptLine < 0 && line >= first && line <= last) {
    const QString text = GetCodeLine(line);
    const int start = RawItemStartPos(Item) - 1;
    const TCodeItem* next = NextSibling(Item);
    const int nextStart = next ? RawItemStartPos(next) - 1 : 0;
    const bool nextHasLead = next && nextStart > 0 && !GetCodeLine(next->LineNr()).left(nextStart).trimmed().isEmpty();
    if (start > 0 && start <= text.size() && LeadStays(Item, QStringView(text).left(start), nextHasLead)) {
      ReplaceLine(line, TrimRight(QStringView(text).left(start)), false);
      keptLine = line;
    }
  }
  if (MarkLines) {
    for (int line = first; line <= last; ++line)
      if (line != keptLine && line != trailLine) MarkLines->SetItems(line, true);
    return;
  }
  // From the bottom up, every run of lines between the kept ones.
  int runEnd = last;
  for (int line = last; line >= first - 1; --line) {
    if (line >= first && line != keptLine && line != trailLine) continue;
    if (runEnd > line) DeleteLines(Item, line + 1, runEnd - line);
    runEnd = line - 1;
  }
}

void TModuleEditor::RemoveItems(TList& Items, bool AllowNonDeletable) {
  if (!AllowNonDeletable) RemoveNonDeletableItems(&Items);
  Items.Sort([](void* A, void* B) {
    return static_cast<TCodeItem*>(A)->LineNr() - static_cast<TCodeItem*>(B)->LineNr();
  });
  const int lineCount = Code()->Count();
  TBitArray marks(lineCount);
  for (int i = Items.Count(); i-- > 0;) RemoveItem(ItemOf(Items, i), &marks, AllowNonDeletable);
  KYX_ASSERT(Code()->Count() == lineCount, "RemoveItems: lines changed while marking");
  for (int line = lineCount; line-- > 0;) {
    if (!marks[line]) continue;
    const int runEnd = line;
    while (line > 0 && marks[line - 1]) --line;
    DeleteLines(nullptr, line, runEnd - line + 1);
  }
}

void TModuleEditor::CheckCanDeleteItem(TCodeItem* Item) {
  if (!Item) throw EAbort();
  CheckBadFmt(Item);
  CheckNotInIncludeFile(Item);
  CheckConditionalBlocksWhole(Item);
  if (NonDeletableItems.Contains(Item->Kind())) throw EKvToolsException(QStringLiteral("Cannot delete this entity"));
}

void TModuleEditor::CheckConditionalBlocksWhole(const TCodeItem* Item, bool Partners, const QString& Action) {
  if (!Item || !Code() || Code()->Count() == 0) return;
  const TConditionalBlocks blocks(*Code());
  const int lastLine = Code()->Count() - 1;
  const auto check = [&](const TCodeItem* X) {
    // (The lines of an item of an include file are lines of that file.)
    if (!X || X->LineNr() < 0 || IncludeFileOf(X)) return;
    const int first = std::clamp(X->StartLine(), 0, lastLine);
    const int last = std::clamp(std::max(EndLineWithConditionalBodies(*Code(), X), first), 0, lastLine);
    if (!blocks.Balanced(first, last))
      throw EKvToolsException(Format(u"Cannot %s %s: its lines hold only a part of a conditional compilation block",
                                     {Action, X->Name()}));
  };
  check(Item);
  if (!Partners) return;
  check(Item->LinkedDeclaration());
  check(Item->LinkedImplementation());
  if (ClassKinds.Contains(Item->Kind()))
    for (int i = 0; i < Item->ChildCount(); ++i) check(Item->Children(i)->LinkedImplementation());
}

bool TModuleEditor::ConfirmDeleteItem(TCodeItem* Item) {
  CheckCanDeleteItem(Item);
  return TMessageDlg::ConfirmOKCancel(this, Format(u"Delete %s %s?", {CodeItemDisplayName(Item->Kind(), Item->LanguageKind()),
                                                   Item->Name()}));
}

// --- commenting ----------------------------------------------------------------------------------

void TModuleEditor::CommentEntity(TCodeItem* Entity) {
  if (Entity->LineNr() < 0) return;
  KYX_ASSERT(Editing(), "CommentEntity: no batch open");
  TStrings& fragment = *Fragment();
  fragment.Clear();
  if (!Options()->CommentEntityText().isEmpty()) {
    TStringList macros;
    macros.Add(QStringLiteral("Location=") + Entity->Name());
    fragment.Add(TrimRight(ExpandMacros(Options()->CommentEntityText(), macros)));
  }
  const int start = Entity->StartLine();
  const int end = Entity->EndLine();
  for (int line = start; line <= end; ++line) {
    QString text = ExpandLeadingTabs(GetCodeLine(line), Options()->TabWidth());
    int blanks = 0;
    while (blanks < text.size() && text[blanks] == u' ') ++blanks;
    fragment.Add(blanks < 2 ? QStringLiteral("//") + text : QStringLiteral("//") + text.mid(2));
  }
  ReplaceFragment(Entity, start, false, end - start + 1);
}

void TModuleEditor::CommentEntities(TList&) { NotImplemented(); }

void TModuleEditor::CommentEntityAtCurLine() {
  TList list;
  list.Add(ItemAtCursor(*this, QStringLiteral("Nothing to delete at this position")));
  CommentEntities(list);
}

// --- edit and rename dispatch --------------------------------------------------------------------

void TModuleEditor::EditItem(TCodeItem*) { NotImplemented(QStringLiteral("Editing this type")); }

void TModuleEditor::EditItemAtCurLine() { EditItem(ItemAtCursor(*this, QStringLiteral("Nothing to edit at this position"))); }

bool TModuleEditor::EditInvokesRename(TCodeItem* X) {
  return X && X->Kind() == ckClass && Designer() && Designer()->IsDesignerClass(X->Name()) &&
         Designer()->Capabilities().Contains(dsgnRenameClass);
}

void TModuleEditor::RenameItem(TCodeItem*, const QString&, const QString&) {
  NotImplemented(QStringLiteral("Renaming this type"));
}

bool TModuleEditor::AllowRename(TCodeItem*) { return true; }

void TModuleEditor::RenameLocalAtCurLine() { NotImplemented(); }

TCodeItem* TModuleEditor::DefaultRenameScope(TCodeItem* Item) {
  if (!Item) return nullptr;
  TCodeItems scope;
  switch (Options()->DefaultRenameScope()) {
    case rsMethod: scope = {ckMethod}; break;
    case rsClass: scope = TCodeItems{ckEnum} + ClassKinds; break;
    case rsModule: scope = {ckModule}; break;
  }
  for (TCodeItem* p = Item; p; p = p->Parent())
    if (scope.Contains(p->Kind())) return p;
  return Item;
}

bool TModuleEditor::ConfirmRenameParams(TDictionary& Params) {
  TRedivedErivivoOptions* renameOptions = Options()->RedivedErivivoOptions();
  if (Params.Count() == 0 || !renameOptions) return false;
  switch (renameOptions->ParamRenameMode()) {
    case prmEnabled: return true;
    case prmDisabled: return false;
    case prmAsk: break;
  }
  QString text = QStringLiteral("Rename Parameters:");
  for (int i = 0; i < Params.Count(); ++i) text += QStringLiteral("\r\n") + Params.Names(i) + QStringLiteral(" => ") + Params.ValueFromIndex(i);
  const TQuestionAnswer answer = Ask(this, text, mtConfirmation, {mbYes, mbNo, mbCancel}, true);
  if (answer.ModalResult == mrYes) {
    if (answer.Checked) renameOptions->SetParamRenameMode(prmEnabled);
    return true;
  }
  if (answer.ModalResult == mrNo && answer.Checked) renameOptions->SetParamRenameMode(prmDisabled);
  return false;
}

bool TModuleEditor::ConfirmPropCodeCompletion(const QString& PropName) {
  switch (Options()->PropertyCompletionMode()) {
    case pcmEnabled: return true;
    case pcmDisabled: return false;
    case pcmConfirmation: break;
  }
  const TQuestionAnswer answer =
      Ask(this, Format(u"Property Completion: Suggest accessor defaults for %s?", {PropName}), mtConfirmation,
          {mbYes, mbNo, mbCancel}, true);
  if (answer.ModalResult == mrYes) {
    if (answer.Checked) Options()->SetPropertyCompletionMode(pcmEnabled);
    return true;
  }
  if (answer.ModalResult == mrNo) {
    if (answer.Checked) Options()->SetPropertyCompletionMode(pcmDisabled);
    return false;
  }
  throw EAbort();
}

}  // namespace kyx
