// The Pascal routing of the generic item commands, rearranging the global routines of a unit
// or the members of a class in the order a sort procedure gives, moving global routines
// between the interface and the implementation section, and marking lines as not to be
// localised.
#include "Editing/PascalEditors.h"

#include "Editing/ConditionalBlocks.h"
#include "Editing/EditResults.h"
#include "Editing/EditingHooks.h"
#include "Editing/PascalEditors.TextBlocks.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItemLists.h"
#include "Engine/CodeItemSort.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/UsesClauses.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <vector>

namespace kyx {

namespace {

// A global routine (not nested in another routine).
TProcData* GlobalRoutine(TCodeItem* Item) {
  auto* proc = dynamic_cast<TProcData*>(Item);
  return proc && proc->Kind() == ckProcedure && !proc->IsNested() ? proc : nullptr;
}

// A class-like type of the model, or nil.
TClassItem* ClassLike(TCodeItem* Item) {
  return Item && ClassKinds.Contains(Item->Kind()) ? dynamic_cast<TClassItem*>(Item) : nullptr;
}

// The order of a record's or object's fields is its memory layout (and a constant may size a
// field below it): the fields among Items take the places the fields had in the new order, in
// the order they are declared. Methods and properties keep their new places.
void KeepFieldOrder(TList& Items) {
  std::vector<int> places;
  std::vector<TCodeItem*> fields;
  for (int i = 0; i < Items.Count(); ++i)
    if (ItemOf(Items, i)->Kind() == ckField) {
      places.push_back(i);
      fields.push_back(ItemOf(Items, i));
    }
  std::stable_sort(fields.begin(), fields.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->StartLine() < B->StartLine(); });
  for (size_t k = 0; k < places.size(); ++k) Items.Put(places[k], fields[k]);
}

void CheckClassRearrangeable(const TClassItem* C) {
  TModuleEditor::CheckDeclarationWhole(C);
  if (C->IsVariantRecord()) throw EKvToolsException(QStringLiteral("Variant Records cannot be rearranged"));
  if (C->ContainsTypes())
    throw EKvToolsException(QStringLiteral("Cannot sort/rearrange class containing nested types."));
}

}  // namespace

// --- dispatch -------------------------------------------------------------------------------------

void TPascalModuleEditor::DeleteItem(TCodeItem* Item) {
  if (auto* proc = dynamic_cast<TProcData*>(Item); proc && proc->Kind() == ckProcedure) {
    DeleteProc(proc);
  } else if (auto* uses = dynamic_cast<TUsesClause*>(Item)) {
    DeleteUsesClause(uses);
  } else if (Item && Item->Kind() == ckVariantSection) {
    DoDeleteItem(Item);
  } else {
    TModuleEditor::DeleteItem(Item);
  }
}

void TPascalModuleEditor::EditItem(TCodeItem* Item) {
  if (auto* proc = dynamic_cast<TProcData*>(Item); proc && proc->Kind() == ckProcedure)
    EditProc(proc);
  else
    TModuleEditor::EditItem(Item);
}

void TPascalModuleEditor::CheckNewItemName(const TCodeItem* Item, const QString& NewName) {
  const std::shared_ptr<TIdentifierValidator> validator = TSourceLanguage::Instance(lanPascal)->IdentValidator();
  const auto check = [&validator](const QString& Name) {
    if (TSourceLanguage::Instance(lanPascal)->IsReservedWord(Name))
      throw EKvToolsException(Format(u"\"%s\" is a reserved word and cannot be a name", {Name}));
    validator->CheckValidSimpleIdent(Name);
  };
  if (Item && Item->Kind() == ckResClause) {
    validator->CheckValidMemberName(ckResClause, NewName);
    return;
  }
  if (Item && Item->Kind() == ckField) {
    for (const QString& name : NewName.split(u',')) check(name.trimmed());
    return;
  }
  // A generic name: the base name and each type parameter (before its constraint; the
  // parameters are separated by commas, or by semicolons between constraints).
  QString base;
  QString params;
  int count = 0;
  if (!NewName.isEmpty() && NewName.back() == u'>') validator->SplitGenericTypeParams(NewName, base, count, params);
  if (count == 0) {
    check(NewName);
    return;
  }
  check(base);
  for (const QString& group : params.mid(1, params.size() - 2).split(u';'))
    for (const QString& param : group.section(u':', 0, 0).split(u',')) check(param.trimmed());
}

void TPascalModuleEditor::RenameItem(TCodeItem* Item, const QString& OldName, const QString& NewName) {
  CheckNewItemName(Item, NewName);
  CheckNotInIncludeFile(Item);
  if (auto* proc = dynamic_cast<TProcData*>(Item); proc && proc->Kind() == ckProcedure) {
    TModuleEditBatch batch(*this);
    const auto clear = qScopeGuard([this] { ClearAskedRenameScopes(); });
    AskProcRenameScopeFirst(proc, OldName, NewName);
    RenameProc(proc, OldName, NewName);
  } else {
    TModuleEditor::RenameItem(Item, OldName, NewName);
  }
}

bool TPascalModuleEditor::AllowRename(TCodeItem* Item) {
  return !(Item && (Item->Kind() == ckEnum || Item->Kind() == ckEnumValue));
}

void TPascalModuleEditor::MoveItemUpAtCurLine() {
  if (auto* uses = dynamic_cast<TUsesClause*>(GetItemAtCursor(false)))
    MoveUsesClause(uses, false);
  else
    TModuleEditor::MoveItemUpAtCurLine();
}

void TPascalModuleEditor::MoveItemDownAtCurLine() {
  if (auto* uses = dynamic_cast<TUsesClause*>(GetItemAtCursor(false)))
    MoveUsesClause(uses, true);
  else
    TModuleEditor::MoveItemDownAtCurLine();
}

void TPascalModuleEditor::DefaultSortSelectedMembers() {
  TInfoDialogMessage::Execute(this, QStringLiteral("Sorting selected members is only available for C#"));
}

// --- rearranging ----------------------------------------------------------------------------------

void TPascalModuleEditor::Rearrange(TCodeItem* Parent, const TRearrangeSortProc& SortProc) {
  if (!Parent) return;
  TClassItem* classItem = ClassLike(Parent);
  if (Parent->Kind() != ckModule && !classItem) return;
  if (classItem) {
    if (classItem->Stub()) return;
    CheckClassRearrangeable(classItem);
    if (classItem->ContainsDirectives() &&
        !TMessageDlg::ConfirmOKCancel(
            this, Format(u"Class %s contains compiler directives.\r\nSorting will erase these. Continue anyway?",
                         {classItem->Name()})))
      return;
  }
  TModuleEditBatch batch(*this);
  TList intf;
  TList impl;
  for (int i = 0; i < Parent->ChildCount(); ++i) {
    TCodeItem* child = Parent->Children(i);
    if (!classItem) {
      auto* proc = dynamic_cast<TProcItem*>(child);
      if (child->Kind() != ckProcedure || !proc || proc->Directive(pdForward)) continue;
      (child->IsPublic() ? intf : impl).Add(child);
    } else if (TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause}.Contains(child->Kind())) {
      intf.Add(child);
      if (child->Kind() == ckMethod)
        if (TCodeItem* implementation = child->LinkedImplementation()) impl.Add(implementation);
    }
  }
  if (intf.Count() == 0 && impl.Count() == 0) throw ENothingToArrange(QStringLiteral("Nothing to rearrange"));
  impl.Sort(CodeItemLineNrSort);
  TRearrangeOptions options;
  if (SortProc && SortProc(Parent, intf, impl, options)) RearrangeItems(Parent, intf, impl, options);
}

namespace {

// The lines of the items (each from its start line to its end line, then a blank line, the
// last blank line left out); Firsts receives the offset of each item's own line.
QStringList ItemsText(const TModuleEditor& Editor, const TList& Items, std::vector<int>* Firsts = nullptr) {
  QStringList result;
  for (int i = 0; i < Items.Count(); ++i) {
    const TCodeItem* item = ItemOf(Items, i);
    if (item->LineNr() < 0) continue;
    if (Firsts) Firsts->push_back(static_cast<int>(result.size()) + item->LineNr() - item->StartLine());
    for (int line = item->StartLine(); line <= item->EndLine(); ++line) result << Editor.GetCodeLine(line);
    result << QString();
  }
  if (!result.isEmpty()) result.removeLast();
  return result;
}

// The smallest start line of the items that have a line; Default when none has.
int SmallestStartLine(const TList& Items, int Default) {
  int result = INT_MAX;
  for (int i = 0; i < Items.Count(); ++i)
    if (ItemOf(Items, i)->LineNr() >= 0) result = std::min(result, ItemOf(Items, i)->StartLine());
  return result == INT_MAX ? Default : result;
}

}  // namespace

std::vector<TLineKind> ClassifyLines(const TModuleEditor& Editor, int First, int Last) {
  std::vector<TLineKind> result;
  QChar closer;  // the comment that runs on: '}' or ')' (for "*)"), none when null
  const auto raise = [](TLineKind& Kind, TLineKind To) {
    if (int(To) > int(Kind)) Kind = To;
  };
  for (int line = First; line <= Last; ++line) {
    const QString text = Editor.GetCodeLine(line);
    TLineKind kind = closer.isNull() ? TLineKind::Blank : TLineKind::Comment;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
      if (!closer.isNull()) {
        if (closer == u'}' && c == u'}') {
          closer = QChar();
        } else if (closer == u')' && c == u'*' && next == u')') {
          closer = QChar();
          ++i;
        }
        continue;
      }
      if (c.isSpace()) continue;
      if (c == u'/' && next == u'/') {
        raise(kind, TLineKind::Comment);
        break;
      }
      if (c == u'{' || (c == u'(' && next == u'*')) {
        const qsizetype inner = c == u'{' ? i + 1 : i + 2;
        raise(kind, inner < text.size() && text[inner] == u'$' ? TLineKind::Directive : TLineKind::Comment);
        closer = c == u'{' ? QChar(u'}') : QChar(u')');
        i = inner - 1;
        continue;
      }
      raise(kind, TLineKind::Code);
      if (c == u'\'') {
        const qsizetype end = text.indexOf(u'\'', i + 1);
        if (end < 0) break;
        i = end;
      }
    }
    result.push_back(kind);
  }
  return result;
}

namespace {

// The number of lines at the top of a method body's prolog that separate its class from the
// code above ("{ TShape }"): they stay where they are when the bodies below them move.
int SeparatorLines(const TModuleEditor& Editor, const TCodeItem* Item) {
  const auto* method = dynamic_cast<const TMethodImplItem*>(Item);
  if (!method) return 0;
  const QString className = method->BaseClass();
  if (className.isEmpty()) return 0;
  int count = 0;
  for (int line = Item->StartLine(); line < Item->LineNr(); ++line) {
    QString text = Editor.GetCodeLine(line).trimmed();
    if (!text.startsWith(u'{') || !text.endsWith(u'}')) break;
    text = text.mid(1, text.size() - 2).trimmed();
    if (QString::compare(text, className, Qt::CaseInsensitive) != 0) break;
    ++count;
  }
  // The blank lines below the separator stay with it.
  if (count > 0)
    while (Item->StartLine() + count < Item->LineNr() && Editor.GetCodeLine(Item->StartLine() + count).trimmed().isEmpty())
      ++count;
  return count;
}

// The identifiers an item's lines name, in lower case.
QSet<QString> NamedWords(const TModuleEditor& Editor, const TCodeItem* Item) {
  static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
  QSet<QString> result;
  for (int line = Item->LineNr(); line <= Item->EndLine(); ++line)
    for (auto it = word.globalMatch(Editor.GetCodeLine(line)); it.hasNext();) result.insert(it.next().captured().toLower());
  return result;
}

}  // namespace

std::vector<TBodyRunWrite> PlanBodyRuns(const TModuleEditor& Editor, const TList& Items, bool Routines) {
  std::vector<TCodeItem*> byLine;
  for (int i = 0; i < Items.Count(); ++i)
    if (ItemOf(Items, i)->LineNr() >= 0) byLine.push_back(ItemOf(Items, i));
  std::stable_sort(byLine.begin(), byLine.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->StartLine() < B->StartLine(); });
  std::vector<TBodyRunWrite> result;
  if (byLine.size() < 2) return result;
  const TConditionalBlocks blocks(*Editor.Code());

  // A body moves only among the bodies next to it: nothing but blank lines between them, no
  // directive before its heading, its conditional blocks whole, no class separator above it.
  const auto canMove = [&](const TCodeItem* Item) {
    if (!blocks.Balanced(Item->StartLine(), Item->EndLine())) return false;
    const int first = Item->StartLine() + SeparatorLines(Editor, Item);
    for (TLineKind kind : ClassifyLines(Editor, first, Item->LineNr() - 1))
      if (kind == TLineKind::Directive) return false;
    return true;
  };
  const auto joins = [&](const TCodeItem* Above, const TCodeItem* Below) {
    if (Above->EndLine() >= Below->StartLine() || SeparatorLines(Editor, Below) > 0) return false;
    for (TLineKind kind : ClassifyLines(Editor, Above->EndLine() + 1, Below->StartLine() - 1))
      if (kind != TLineKind::Blank) return false;
    return true;
  };

  std::vector<std::vector<TCodeItem*>> runs;
  for (TCodeItem* item : byLine) {
    const bool movable = canMove(item);
    if (!runs.empty() && movable && canMove(runs.back().back()) && joins(runs.back().back(), item))
      runs.back().push_back(item);
    else
      runs.push_back({item});
  }

  for (const std::vector<TCodeItem*>& run : runs) {
    if (run.size() < 2) continue;
    std::vector<TCodeItem*> order;
    for (int i = 0; i < Items.Count(); ++i)
      if (std::find(run.begin(), run.end(), ItemOf(Items, i)) != run.end()) order.push_back(ItemOf(Items, i));
    if (order == run) continue;
    if (Routines) {
      // A routine declared by its body alone must stay above the bodies that call it.
      std::map<const TCodeItem*, QSet<QString>> words;
      std::map<const TCodeItem*, size_t> positions;
      for (size_t k = 0; k < run.size(); ++k) positions[run[k]] = k;
      const auto oldPos = [&positions](const TCodeItem* X) { return positions.at(X); };
      const auto mentions = [&](const TCodeItem* Item, const QString& Name) {
        auto it = words.find(Item);
        if (it == words.end()) it = words.emplace(Item, NamedWords(Editor, Item)).first;
        return it->second.contains(Name.toLower());
      };
      for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = i + 1; j < order.size(); ++j) {
          auto* callee = dynamic_cast<TProcItem*>(order[j]);
          if (!callee || (callee->Decl() && callee->Decl()->LineNr() >= 0 &&
                          callee->Decl()->LineNr() < run.front()->StartLine()))
            continue;
          if (oldPos(callee) < oldPos(order[i]) && mentions(order[i], callee->Name()))
            throw EKvToolsException(Format(u"Cannot rearrange: %s uses %s, which has no declaration above it",
                                           {order[i]->Name(), callee->Name()}));
        }
    }
    TBodyRunWrite write;
    write.First = run.front()->StartLine() + SeparatorLines(Editor, run.front());
    write.Last = run.back()->EndLine();
    // The blank lines between the bodies stay as they were: the n-th gap follows the n-th body.
    for (size_t k = 0; k < order.size(); ++k) {
      const TCodeItem* item = order[k];
      const int from = item == run.front() ? write.First : item->StartLine();
      for (int line = from; line <= item->EndLine(); ++line) write.Lines << Editor.GetCodeLine(line);
      if (k + 1 < order.size())
        for (int line = run[k]->EndLine() + 1; line < run[k + 1]->StartLine(); ++line)
          write.Lines << Editor.GetCodeLine(line);
    }
    result.push_back(std::move(write));
  }
  return result;
}

namespace {

// Writes Lines for the Count lines from First: the lines that differ are changed in place and
// only the surplus or the shortfall moves the lines below, so a reordering costs about the
// lines it changes, not a shift of the rest of the unit per line.
void WriteLines(TModuleEditor& Editor, int First, int Count, const QStringList& Lines) {
  int head = 0;
  const int newCount = static_cast<int>(Lines.size());
  while (head < Count && head < newCount && Editor.GetCodeLine(First + head) == Lines[head]) ++head;
  int tail = 0;
  while (tail < Count - head && tail < newCount - head &&
         Editor.GetCodeLine(First + Count - 1 - tail) == Lines[newCount - 1 - tail])
    ++tail;
  const int oldMiddle = Count - head - tail;
  const int newMiddle = newCount - head - tail;
  const int same = std::min(oldMiddle, newMiddle);
  TStrings* fragment = Editor.Fragment();
  for (int i = 0; i < same; ++i) {
    const int line = First + head + i;
    if (Editor.GetCodeLine(line) == Lines[head + i]) continue;
    fragment->Clear();
    fragment->Add(Lines[head + i]);
    Editor.ReplaceFragment(nullptr, line, false, 1);
  }
  if (oldMiddle == newMiddle) return;
  fragment->Clear();
  for (int i = same; i < newMiddle; ++i) fragment->Add(Lines[head + i]);
  Editor.ReplaceFragment(nullptr, First + head + same, false, std::max(0, oldMiddle - same));
}

}  // namespace

bool IsBlankCodeLine(const TModuleEditor& Editor, int Line) {
  return Line < 0 || Line >= Editor.Code()->Count() || Editor.GetCodeLine(Line).trimmed().isEmpty();
}

int InsertSeparatedLines(TModuleEditor& Editor, QStringList Lines, int InsPos) {
  int first = InsPos;
  if (!IsBlankCodeLine(Editor, InsPos - 1)) {
    Lines.prepend(QString());
    ++first;
  }
  if (!IsBlankCodeLine(Editor, InsPos)) Lines << QString();
  TStrings* fragment = Editor.Fragment();
  fragment->Clear();
  for (const QString& line : Lines) fragment->Add(line);
  Editor.InsertFragment(nullptr, InsPos, false);
  return first;
}

void TPascalModuleEditor::RearrangeItems(TCodeItem* Parent, TList& Intf, TList& Impl,
                                         TRearrangeOptions RearrangeOptions) {
  if (!Parent || (Intf.Count() == 0 && Impl.Count() == 0)) return;
  if (!RearrangeOptions.Contains(reInterface) && !RearrangeOptions.Contains(reImplementation)) return;
  TClassItem* classItem = ClassLike(Parent);
  if (classItem) CheckClassRearrangeable(classItem);
  const bool isModule = Parent->Kind() == ckModule;
  TModuleEditBatch batch(*this);
  CaptureEditResultBookmark();
  TModuleItem* module = Module();
  module->RefreshRegionInfo();

  // A class body is sorted before anything is written: a refused sort leaves the unit as it
  // was, the implementations included.
  QStringList classBody;
  if (classItem && RearrangeOptions.Contains(reInterface)) {
    IndentionAsSpaces(classItem);
    const bool reformat = RearrangeOptions.Contains(reReformatIntf);
    const TEditingHooks::TClassBodySorter& sorter =
        reformat ? EditingHooks().ReformattingPascalSorter : EditingHooks().PascalSorter;
    if (!sorter) NotImplemented(reformat ? QStringLiteral("ReformattingPascalSorter") : QStringLiteral("PascalSorter"));
    // A body that shares a line with the heading or the closing line has no lines of its own
    // to replace.
    if (classItem->EndLine() <= classItem->HeaderEndLine()) CannotEditItem(classItem);
    if ((classItem->Kind() == ckRecord || classItem->Kind() == ckObject) && !RearrangeOptions.Contains(reUserOrder))
      KeepFieldOrder(Intf);
    QString text;
    sorter(classItem, Intf, text, this);
    // The lines as given, an empty last line included.
    if (!text.isEmpty()) classBody = text.split(QStringLiteral("\r\n"));
  }

  // Removes the items with a line and writes Lines at InsPos (which lies above all of them),
  // with a blank line on either side where the neighbour is not blank.
  const auto rewrite = [this](TList& Items, const QStringList& Lines, int InsPos) {
    TList removed;
    for (int i = 0; i < Items.Count(); ++i)
      if (ItemOf(Items, i)->LineNr() >= 0) removed.Add(Items.Get(i));
    RemoveItems(removed, false);
    InsertSeparatedLines(*this, Lines, InsPos);
  };

  if (RearrangeOptions.Contains(reImplementation)) {
    TList items;
    // A body read from an include file carries that file's line numbers: it stays where it is.
    for (int i = 0; i < Impl.Count(); ++i)
      if (!module->ItemInRegion(ItemOf(Impl, i)) && ItemOf(Impl, i)->LineNr() >= 0 && !IncludeFileOf(ItemOf(Impl, i)))
        items.Add(Impl.Get(i));
    // Every check comes before the first write; the runs are written from the bottom up, so
    // the lines of those above stay where they were read.
    const std::vector<TBodyRunWrite> writes = PlanBodyRuns(*this, items, isModule);
    for (auto it = writes.rbegin(); it != writes.rend(); ++it) WriteLines(*this, it->First, it->Last - it->First + 1, it->Lines);
  }

  if (RearrangeOptions.Contains(reInterface)) {
    if (isModule) {
      TList items;
      for (int i = 0; i < Intf.Count(); ++i)
        if (!module->ItemInRegion(ItemOf(Intf, i))) items.Add(Intf.Get(i));
      if (items.Count() > 0) {
        const int insPos = SmallestStartLine(items, DefDeclInsPos(module, true));
        QStringList lines;
        for (int i = 0; i < items.Count(); ++i) {
          TCodeItem* item = ItemOf(items, i);
          if (RearrangeOptions.Contains(reReformatIntf) || item->LineNr() < 0) {
            if (item->HasProlog())
              for (int line = item->PrologLine(); line < item->LineNr(); ++line) lines << GetCodeLine(line);
            if (item->LineNr() >= 0) IndentionAsSpaces(item);
            TStringList decl;
            WrappedDecl(item, decl);
            lines << decl.ToStringList();
          } else {
            for (int line = item->StartLine(); line <= item->EndLine(); ++line) lines << GetCodeLine(line);
          }
          lines << QString();
        }
        lines.removeLast();
        rewrite(items, lines, insPos);
      }
    } else if (classItem) {
      const int first = classItem->HeaderEndLine() + 1;
      const int count = std::max(0, classItem->EndLine() - first);
      WriteLines(*this, first, count, classBody);
    } else {
      NotImplemented(QStringLiteral("Rearrange"));
    }
  }
  EditResult()->ClearMembers();
}

int CompareProcOnDeclarationLineNr(void* Item1, void* Item2) {
  const auto* p1 = static_cast<TProcItem*>(Item1);
  const auto* p2 = static_cast<TProcItem*>(Item2);
  const int line1 = p1->Decl() ? p1->Decl()->LineNr() : -1;
  const int line2 = p2->Decl() ? p2->Decl()->LineNr() : -1;
  if (line1 != line2) return line1 < line2 ? -1 : 1;
  return CodeItemNameSort(Item1, Item2);
}

bool SortImplementationLikeInterfaceProc(TCodeItem*, TList&, TList& Impl, TRearrangeOptions& Options) {
  Options = TRearrangeOptions{reImplementation};
  for (int i = Impl.Count(); i-- > 0;) {
    auto* proc = dynamic_cast<TProcItem*>(ItemOf(Impl, i));
    if (!proc || !proc->Decl()) Impl.Delete(i);
  }
  Impl.Sort(CompareProcOnDeclarationLineNr);
  return true;
}

// --- visibility of global routines ----------------------------------------------------------------

void TPascalModuleEditor::ChangeVisibility(TCodeItem* Parent, TList* Items, TVisibility Visibility) {
  if (!Parent || ClassLike(Parent)) NotImplemented(QStringLiteral("ChangeVisibility"));
  TModuleItem* module = Module();
  if (!module || module->ModuleType() != mtUnit || !Items) return;
  // A routine's declaration and implementation both change: refused before anything does
  // when either stands in an include file.
  for (int i = 0; i < Items->Count(); ++i) CheckNotInIncludeFile(ItemOf(*Items, i));
  bool prologLeft = false;
  {
    TModuleEditBatch batch(*this);
    const int implLine = module->ImplLineNr();
    if (Visibility != scStrictPrivate && Visibility != scPrivate) {
      // Make public: a declaration at the end of the interface section.
      std::vector<TProcData*> routines;
      TList forwards;
      for (int i = 0; i < Items->Count(); ++i) {
        TProcData* proc = GlobalRoutine(ItemOf(*Items, i));
        // An implementation stands for its forward declaration, which goes as well.
        if (proc && proc->Decl() && proc->Decl()->Directive(pdForward)) proc = GlobalRoutine(proc->Decl());
        if (!proc || proc->LineNr() < 0 || proc->LineNr() < implLine || proc->IsPublic()) continue;
        if (std::find(routines.begin(), routines.end(), proc) != routines.end()) continue;
        routines.push_back(proc);
        if (proc->Impl()) forwards.Add(proc);
      }
      if (!routines.empty()) {
        const int insPos = DefDeclInsPos(module, true);
        QStringList lines;
        std::vector<int> offsets;
        for (TProcData* proc : routines) {
          TProcData decl;
          decl.AssignDeclaration(proc);
          TMethodDirectives directives;
          for (TMethodDirective d : {pdOverload, pdUnsafe, pdInline})
            if (proc->Directive(d)) directives.Include(d);
          decl.SetDirectives(directives);
          decl.SetExternalSpec(QString());
          decl.SetVisibility(scPublic);
          TStringList text;
          WrappedDecl(&decl, text);
          offsets.push_back(static_cast<int>(lines.size()));
          lines << text.ToStringList() << QString();
        }
        lines.removeLast();
        const int first = InsertSeparatedLines(*this, lines, insPos);
        for (int offset : offsets) EditResult()->AddMember(first + offset);
        RemoveItems(forwards, false);
      }
    } else {
      // Make private: the interface declaration goes; a routine without implementation moves.
      TList removed;
      TList moved;
      std::vector<std::pair<TProcData*, TProcData*>> pairs;
      for (int i = 0; i < Items->Count(); ++i) {
        TProcData* proc = GlobalRoutine(ItemOf(*Items, i));
        if (!proc || proc->LineNr() < 0 || (implLine >= 0 && proc->LineNr() >= implLine) || !proc->IsPublic()) continue;
        if (removed.IndexOf(proc) >= 0) continue;
        removed.Add(proc);
        if (auto* impl = dynamic_cast<TProcData*>(proc->Impl())) {
          pairs.emplace_back(proc, impl);
          if (proc->HasProlog()) {
            proc->SetPrologLine(-1);
            prologLeft = true;
          }
        } else {
          moved.Add(proc);
        }
      }
      if (moved.Count() > 0) {
        std::vector<int> firsts;
        const int first = InsertSeparatedLines(*this, ItemsText(*this, moved, &firsts), DefImplInsPos(module));
        for (int offset : firsts) EditResult()->AddMember(first + offset);
      }
      RemoveItems(removed, false);
      std::sort(pairs.begin(), pairs.end(),
                [](const auto& A, const auto& B) { return A.second->LineNr() < B.second->LineNr(); });
      for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        auto [decl, impl] = *it;
        UpdateProcImplDeclaration(decl, impl);
        // The only heading now: it keeps the default values of the declaration.
        impl->SetParameters(decl->Parameters());
        impl->SetDecl(nullptr);
        decl->SetImpl(nullptr);
        impl->SetVisibility(scPrivate);
        ReplaceHeader(impl);
        EditResult()->AddMember(impl->LineNr());
      }
    }
  }
  if (prologLeft)
    TInfoDialogMessage::Execute(this, QStringLiteral("Declaration(s) removed. Left Comments or Attributes in interface"));
}

// --- marking lines -----------------------------------------------------------------------------------

void TPascalModuleEditor::MarkUnlocalized(const TIntList& LineNumbers, const QString& Comment) {
  TModuleEditBatch batch(*this);
  std::vector<int> lines;
  for (int i = 0; i < LineNumbers.Count(); ++i) lines.push_back(LineNumbers[i]);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (*it >= 0 && *it < Code()->Count()) ReplaceLine(*it, GetCodeLine(*it) + Comment, false);
}

}  // namespace kyx
