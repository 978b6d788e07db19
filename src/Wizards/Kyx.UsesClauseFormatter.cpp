/*
 * Rewrites the uses clause of a Pascal source: replaces aliased unit names, adds unit scope names,
 * orders units by group and writes them one to a line or packed. The work runs on a TUsesList
 * tree, whose items are unit entries or sublists for conditional blocks with their chain of else
 * lists. Execute on source text refuses clauses that rewriting would damage, then passes the tree
 * to the other Execute, which changes it in place and hands it to a writer. SetSearchPath has to
 * run before that, as it loads the found units that scope names are checked against.
 */
#include "Wizards/Kyx.UsesClauseFormatter.h"

#include "Editing/EditingHooks.h"
#include "Engine/Kyx.SimpleParser.Lexer.h"
#include "Engine/SourceLanguages.h"
#include "World/Kyx.Exceptions.h"

#include <QDir>
#include <QFileInfo>

namespace kyx {

namespace {

const QString AnyGroup = QStringLiteral("*");
const QString UnitScopeNamesEntry = QStringLiteral("<UnitScopeNames>");

// Splits a ";"-delimited text: '"' quotes an item, and only ";" delimits.
QStringList SplitDelimited(QStringView Value) {
  // The text a;"b;c" gives the items a and b;c, while a; gives a and an empty item. Only the empty
  // text gives none.
  QStringList items;
  QString item;
  bool quoted = false;
  bool any = false;
  for (qsizetype i = 0; i < Value.size(); ++i) {
    const QChar c = Value[i];
    if (c == u'"') {
      if (quoted && i + 1 < Value.size() && Value[i + 1] == u'"') {
        item += c;
        ++i;
      } else {
        quoted = !quoted;
      }
      any = true;
    } else if (c == u';' && !quoted) {
      items.append(item);
      item.clear();
      any = false;
    } else {
      item += c;
      any = true;
    }
  }
  if (any || !items.isEmpty()) items.append(item);
  return items;
}

QString JoinDelimited(const QStringList& Items) {
  QStringList quoted;
  for (const QString& item : Items) {
    // Only items that would be split or misread get quotes, with inner quotes doubled as
    // SplitDelimited expects: a"b becomes "a""b".
    if (item.contains(u';') || item.contains(u'"'))
      quoted.append(u'"' + QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"');
    else
      quoted.append(item);
  }
  return quoted.join(u';');
}

// A comma text: commas and blanks split, '"' quotes.
QStringList SplitCommaText(QStringView Value) {
  QStringList items;
  QString item;
  bool quoted = false;
  // Empty items are dropped, so a,,b c gives a, b and c. Unlike in SplitDelimited, a doubled quote
  // is no escape here; it switches quoting off and on again.
  auto flush = [&] {
    if (!item.isEmpty()) items.append(item);
    item.clear();
  };
  for (const QChar c : Value) {
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && (c == u',' || c.isSpace())) {
      flush();
    } else {
      item += c;
    }
  }
  flush();
  return items;
}

bool IsUnitScopeNamesEntry(const QString& Entry) {
  return Entry.compare(UnitScopeNamesEntry, Qt::CaseInsensitive) == 0;
}

QString NameOf(const QString& Pair) { return Pair.section(u'=', 0, 0); }
QString ValueOf(const QString& Pair) {
  const qsizetype at = Pair.indexOf(u'=');
  return at < 0 ? QString() : Pair.mid(at + 1);
}

// Replaces the unit name at the front of Entry, keeping its "in" path and comments.
QString ReplaceEntryName(const QString& Entry, const QString& Name) {
  const QString old = TUsesClauseFormatter::EntryUnitName(Entry);
  // The rest of the entry starts where the old name ends: Windows in 'a.pas' with the name
  // Winapi.Windows gives Winapi.Windows in 'a.pas'.
  return Name + Entry.mid(old.size());
}

// Compares the front of the mask, then calls itself on what remains of both. Mask and name must
// run out together, so Vcl.* matches Vcl.Forms but not Vcl.
bool MaskMatchesAt(QStringView Mask, QStringView Name) {
  if (Mask.isEmpty()) return Name.isEmpty();
  const QChar m = Mask[0];
  if (m == u'*') {
    for (qsizetype skip = 0; skip <= Name.size(); ++skip)
      if (MaskMatchesAt(Mask.mid(1), Name.mid(skip))) return true;
    return false;
  }
  if (Name.isEmpty()) return false;
  if (m == u'?') return MaskMatchesAt(Mask.mid(1), Name.mid(1));
  if (m == u'[') {
    const qsizetype close = Mask.indexOf(u']', 1);
    // Without a closing bracket the opening one falls through to the last line and is compared as
    // an ordinary character.
    if (close > 0) {
      QStringView set = Mask.mid(1, close - 1);
      bool negate = false;
      if (!set.isEmpty() && set[0] == u'!') {
        negate = true;
        set = set.mid(1);
      }
      const QChar c = Name[0].toLower();
      bool inSet = false;
      for (qsizetype i = 0; i < set.size(); ++i) {
        // A range needs a character on both sides of the hyphen. In [a-c] the step skips all three
        // characters, while in [a-] the hyphen stands for itself.
        if (i + 2 < set.size() && set[i + 1] == u'-') {
          if (c >= set[i].toLower() && c <= set[i + 2].toLower()) inSet = true;
          i += 2;
        } else if (c == set[i].toLower()) {
          inSet = true;
        }
      }
      return inSet != negate && MaskMatchesAt(Mask.mid(close + 1), Name.mid(1));
    }
  }
  return m.toLower() == Name[0].toLower() && MaskMatchesAt(Mask.mid(1), Name.mid(1));
}

// A list of a uses list that holds no entry, no else list and no closing text: kept text.
bool IsVerbatimList(const TUsesList* List) {
  return List->Count() == 0 && !List->ElseList() && List->DirectiveEnd().isEmpty();
}

bool IsConditionalDirective(TptTokenKind Id) {
  switch (Id) {
    case ptIfDirect:
    case ptIfDefDirect:
    case ptIfNDefDirect:
    case ptIfOptDirect:
    case ptElseDirect:
    case ptElseIfDirect:
    case ptEndIfDirect:
    case ptIfEndDirect:
      return true;
    default:
      return false;
  }
}

bool ListCanBeEmpty(const TUsesList* List);

// Tells whether some combination of conditions leaves this item without a unit. A plain unit never
// does, and a block such as {$ifdef A} X {$endif} does when A is undefined. With {$else} Y added,
// one of the two branches always applies, so the answer then depends on whether a branch can
// itself be empty.
bool ItemCanBeEmpty(const TUsesList* List, int Index) {
  if (!List->IsSubList(Index)) return false;
  const TUsesList* block = List->SubList(Index);
  if (IsVerbatimList(block)) return true;
  // The block yields a unit in every branch only when its chain ends in a plain else.
  const TUsesList* last = block;
  while (last->ElseList()) last = last->ElseList();
  // ELSEIF contains ELSE, so it has to be ruled out separately: a chain that ends in one may still
  // have no branch that applies.
  if (last == block || !last->DirectiveBegin().trimmed().toUpper().contains(QStringLiteral("ELSE")) ||
      last->DirectiveBegin().toUpper().contains(QStringLiteral("ELSEIF")))
    return true;
  for (const TUsesList* branch = block; branch; branch = branch->ElseList())
    if (ListCanBeEmpty(branch)) return true;
  return false;
}

bool ListCanBeEmpty(const TUsesList* List) {
  for (int i = 0; i < List->Count(); ++i)
    if (!ItemCanBeEmpty(List, i)) return false;
  return true;
}

// Not the opposite of ItemCanBeEmpty: the block {$ifdef A} X {$endif} can hold a unit and can also
// be empty. One unit in any branch, at any depth, is enough.
bool ItemCanHoldUnit(const TUsesList* List, int Index) {
  if (!List->IsSubList(Index)) return true;
  for (const TUsesList* branch = List->SubList(Index); branch; branch = branch->ElseList())
    for (int i = 0; i < branch->Count(); ++i)
      if (ItemCanHoldUnit(branch, i)) return true;
  return false;
}

// True when the written clause could end in a unit followed by "," in some configuration: a
// unit written with "," before a tail that may hold no unit.
bool MayEndInComma(const TUsesList* List) {
  const int count = List->Count();
  for (int i = 0; i + 1 < count; ++i) {
    if (!ItemCanHoldUnit(List, i)) continue;
    bool restEmpty = true;
    // For A, {$ifdef X} B {$endif} the first item is a unit and the rest may be empty, so without
    // X the clause would end in "A,".
    for (int j = i + 1; j < count && restEmpty; ++j) restEmpty = ItemCanBeEmpty(List, j);
    if (restEmpty) return true;
  }
  // Inside a block that comes last, each branch ends the clause and so needs the same test; a
  // block further forward is covered by the loop above.
  if (count > 0 && List->IsSubList(count - 1))
    for (const TUsesList* branch = List->SubList(count - 1); branch; branch = branch->ElseList())
      if (MayEndInComma(branch)) return true;
  return false;
}

}  // namespace

bool MatchesNameMask(QStringView Mask, QStringView Name) { return MaskMatchesAt(Mask, Name); }

// --- matchers ----------------------------------------------------------------------------------

bool TSimpleGroupNameMatcher::Matches(const QString& UnitName) const {
  if (UnitName.compare(FGroupName, Qt::CaseInsensitive) == 0) return true;
  // The group System takes System itself and System.SysUtils, but not SystemTools, because the
  // name has to go on with a dot. The length test comes first so that the index stays inside the
  // name.
  return UnitName.size() > FGroupName.size() && UnitName[FGroupName.size()] == u'.' &&
         UnitName.startsWith(FGroupName, Qt::CaseInsensitive);
}

TMaskGroupNameMatcher::TMaskGroupNameMatcher(const QString& AGroupName, const QString& AMask)
    : TGroupNameMatcher(AGroupName), FMask(AMask) {}

bool TMaskGroupNameMatcher::Matches(const QString& UnitName) const { return MatchesNameMask(FMask, UnitName); }

TListGroupNameMatcher::TListGroupNameMatcher(const QString& AGroupName, const QString& CommaText)
    : TGroupNameMatcher(AGroupName), FList(SplitCommaText(CommaText)) {}

bool TListGroupNameMatcher::Matches(const QString& UnitName) const {
  return FList.contains(UnitName, Qt::CaseInsensitive);
}

// --- writers -----------------------------------------------------------------------------------

void TUsesInfoHandler::Execute(TUsesList* UsesList) {
  // Prepare must come first, as it sets the indentation and line state the visits use, and Finish
  // last, as the compressed writer still holds a line then.
  Prepare();
  VisitList(UsesList, cmLast);
  Finish();
}

TUsesInfoWriter::TUsesInfoWriter(TUsesClauseFormatter* AFormatter, TStrings* ATarget)
    : TUsesInfoHandler(AFormatter), FTarget(ATarget) {}

QString TUsesInfoWriter::EndChar(TClosingMode Mode) {
  switch (Mode) {
    case cmNormal:
      return QStringLiteral(",");
    case cmLast:
      return QStringLiteral(";");
    case cmNone:
      break;
  }
  return QString();
}

void TUsesInfoWriter::Prepare() {
  FIndent = QString(std::max(FFormatter->Indentation(), 0), u' ');
  FTarget->Add(QStringLiteral("uses"));
}

void TFlatWriter::VisitDirective(const QString& Value) {
  if (!Value.isEmpty()) FTarget->Add(FIndent + Value);
}

void TFlatWriter::VisitUnitName(QString& UnitName, TClosingMode Mode) {
  FTarget->Add(FIndent + UnitName + EndChar(Mode));
}

void TCompressedWriter::Prepare() {
  TUsesInfoWriter::Prepare();
  FGroup = AnyGroup;
  FLine.clear();
  // FLine is kept without its indentation, so that is taken off the limit: with a maximum of 80
  // and an indentation of 2, a line holds up to 78 characters.
  FMaxLen = FFormatter->MaxLineLength() - FFormatter->Indentation();
}

void TCompressedWriter::FlushLine() {
  if (!FLine.isEmpty()) FTarget->Add(FIndent + FLine);
  FLine.clear();
}

void TCompressedWriter::VisitDirective(const QString& Value) {
  if (Value.isEmpty()) return;
  // The waiting units go out first, or the directive would land ahead of units that stand before
  // it.
  FlushLine();
  FGroup = AnyGroup;
  FTarget->Add(FIndent + Value);
}

void TCompressedWriter::VisitUnitName(QString& UnitName, TClosingMode Mode) {
  const QString item = UnitName + EndChar(Mode);
  const QString candidate = FLine.isEmpty() ? item : FLine + u' ' + item;
  const QString group = FFormatter->FindBestGroup(TUsesClauseFormatter::EntryUnitName(UnitName));
  const bool otherGroup = FGroup != AnyGroup && FGroup.compare(group, Qt::CaseInsensitive) != 0;
  // A change of group starts a new line even when there is room. An item longer than the limit is
  // not cut: if the line is empty the flush has nothing to write, and the item takes a line to
  // itself.
  if (otherGroup || candidate.size() > FMaxLen) {
    FlushLine();
    FLine = item;
  } else {
    FLine = candidate;
  }
  FGroup = group;
}

void TCompressedWriter::Finish() { FlushLine(); }

// --- the formatter -----------------------------------------------------------------------------

TUsesClauseFormatter::TUsesClauseFormatter() = default;
TUsesClauseFormatter::~TUsesClauseFormatter() = default;

QString TUsesClauseFormatter::EntryUnitName(const QString& Entry) {
  // The name ends at the first blank, opening brace or quote, so Foo{x} and Foo in 'Foo.pas' both
  // give Foo.
  qsizetype end = 0;
  while (end < Entry.size() && !Entry[end].isSpace() && Entry[end] != u'{' && Entry[end] != u'\'') ++end;
  return Entry.left(end);
}

QString TUsesClauseFormatter::GroupNames() const { return JoinDelimited(FGroupNames); }
void TUsesClauseFormatter::SetGroupNames(const QString& Value) { FGroupNames = SplitDelimited(Value); }
QString TUsesClauseFormatter::ScopeAliases() const { return JoinDelimited(FScopeAliases); }
void TUsesClauseFormatter::SetScopeAliases(const QString& Value) {
  FScopeAliases.clear();
  for (const QString& pair : SplitDelimited(Value))
    if (!FScopeAliases.contains(pair, Qt::CaseInsensitive)) FScopeAliases.append(pair);
  std::sort(FScopeAliases.begin(), FScopeAliases.end(),
            [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
}
QString TUsesClauseFormatter::SearchPath() const { return JoinDelimited(FSearchPath); }
void TUsesClauseFormatter::SetSearchPath(const QString& Value) {
  FSearchPath = SplitDelimited(Value);
  // The folders are read now, not while formatting, so files added later are missed until the next
  // scan.
  UpdateSearchPathes();
}
QString TUsesClauseFormatter::UnitAliases() const { return JoinDelimited(FUnitAliases); }
void TUsesClauseFormatter::SetUnitAliases(const QString& Value) { FUnitAliases = SplitDelimited(Value); }
QString TUsesClauseFormatter::UnitScopeNames() const { return JoinDelimited(FUnitScopeNames); }
void TUsesClauseFormatter::SetUnitScopeNames(const QString& Value) { FUnitScopeNames = SplitDelimited(Value); }

void TUsesClauseFormatter::UpdateSearchPathes() {
  FFoundUnits.clear();
  for (const QString& folder : FSearchPath) {
    const QString trimmed = folder.trimmed();
    if (!trimmed.isEmpty()) AddSearchPath(trimmed);
  }
}

void TUsesClauseFormatter::AddSearchPath(const QString& Folder) {
  QString path = Folder;
  path.replace(u'\\', u'/');
  const QDir dir(path);
  if (!dir.exists()) return;
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  // All .pas files of a folder come before its .dcu files. A unit with both is listed twice, and
  // since IndexOfFoundUnit takes the first match, the .pas file's spelling is preferred within the
  // folder.
  for (const QString& extension : {QStringLiteral(".pas"), QStringLiteral(".dcu")})
    for (const QFileInfo& file : files) {
      const QString name = file.fileName();
      if (name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive))
        FFoundUnits.append(name.chopped(extension.size()));
    }
}

bool TUsesClauseFormatter::IsModuleUnit(const QString& Name) const {
  return FModuleUnits.contains(Name, Qt::CaseInsensitive);
}

int TUsesClauseFormatter::IndexOfFoundUnit(const QString& Name) const {
  for (int i = 0; i < FFoundUnits.size(); ++i)
    if (FFoundUnits[i].compare(Name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

IGroupNameMatcherPtr TUsesClauseFormatter::CreateMatcher(const QString& Entry) const {
  if (Entry.isEmpty() || IsUnitScopeNamesEntry(Entry)) return nullptr;
  if (Entry.startsWith(u'@')) {
    const QString listName = Entry.mid(1);
    // If no line names the list, the text stays empty and the matcher accepts no unit.
    QString commaText;
    for (const QString& line : FGroups)
      if (NameOf(line).compare(listName, Qt::CaseInsensitive) == 0) {
        commaText = ValueOf(line);
        break;
      }
    return std::make_shared<TListGroupNameMatcher>(Entry, commaText);
  }
  if (Entry.size() >= 2 && Entry.startsWith(u'(') && Entry.endsWith(u')'))
    return std::make_shared<TSimpleListGroupNameMatcher>(Entry, Entry.mid(1, Entry.size() - 2));
  if (!Entry.contains(u'*') && !Entry.contains(u'?') && !Entry.contains(u'['))
    return std::make_shared<TSimpleGroupNameMatcher>(Entry);
  return std::make_shared<TMaskGroupNameMatcher>(Entry, Entry);
}

QString TUsesClauseFormatter::FindBestGroup(const QString& UnitName) const {
  return FindBestGroup(UnitName, FGroupNames, 0);
}

QString TUsesClauseFormatter::FindBestGroup(const QString& UnitName, const QStringList& Entries, int Start) const {
  QString result;
  for (int i = std::max(Start, 0); i < Entries.size(); ++i) {
    const QString& entry = Entries[i];
    if (IsUnitScopeNamesEntry(entry)) {
      result = FindBestGroup(UnitName, FUnitScopeNames, 0);
      continue;
    }
    const IGroupNameMatcherPtr matcher = CreateMatcher(entry);
    // The longest matching entry wins and a tie goes to the earlier one: System.Win.Registry fits
    // System (6 characters) and System.Win (10), so System.Win is taken.
    if (matcher && matcher->Matches(UnitName) && entry.size() > result.size()) result = entry;
  }
  return result;
}

void TUsesClauseFormatter::RemoveUnitScopeNames(QStringList& UnitNames) const {
  for (QString& name : UnitNames) {
    const QString scope = FindBestGroup(name, FUnitScopeNames, 0);
    // With the scope System (6 characters), System.SysUtils has its dot at index 6 and becomes
    // SysUtils, while the unit System itself is left alone.
    if (!scope.isEmpty() && name.size() > scope.size() && name[scope.size()] == u'.' &&
        name.startsWith(scope, Qt::CaseInsensitive))
      name = name.mid(scope.size() + 1);
  }
}

void TUsesClauseFormatter::RemoveDoubles(TUsesList* List) {
  if (!List) return;
  QStringList seen;
  QStringList seenEntries;
  for (int i = 0; i < List->Count(); ++i) {
    // Blocks are passed over, so a unit that stands both in a branch and outside it is kept in
    // both places.
    if (List->IsSubList(i)) continue;
    const QString entry = List->Items(i);
    const QString name = EntryUnitName(entry);
    qsizetype found = -1;
    for (qsizetype k = 0; k < seen.size() && found < 0; ++k)
      if (seen[k].compare(name, Qt::CaseInsensitive) == 0) found = k;
    if (found < 0) {
      seen.append(name);
      seenEntries.append(entry);
      continue;
    }
    // A later entry that carries a path or comment of its own would lose it.
    const QString extra = entry.mid(name.size()).trimmed();
    const QString firstExtra = seenEntries[found].mid(seen[found].size()).trimmed();
    // A repeat without a path or comment is dropped quietly, even when the first entry has one;
    // only differing text stops the formatting.
    if (!extra.isEmpty() && extra.compare(firstExtra, Qt::CaseInsensitive) != 0)
      throw EKvToolsException(
          QStringLiteral("Uses clause names %1 twice with different paths or comments").arg(name));
    List->Delete(i);
    --i;
  }
}

void TUsesClauseFormatter::ResolveAliases(TUsesList* List) {
  if (!List || FUnitAliases.isEmpty()) return;
  for (int i = 0; i < List->Count(); ++i) {
    if (List->IsSubList(i)) {
      ResolveAliases(List->SubList(i));
      continue;
    }
    const QString entry = List->Items(i);
    const QString name = EntryUnitName(entry);
    if (IsModuleUnit(name)) continue;
    // The first pair with this name decides, and its target is not looked up again: with A=B;B=C
    // the unit A becomes B. An empty target leaves the entry alone.
    for (const QString& pair : FUnitAliases) {
      if (!pair.contains(u'=') || NameOf(pair).trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
      const QString target = ValueOf(pair).trimmed();
      if (!target.isEmpty()) List->SetItems(i, ReplaceEntryName(entry, target));
      break;
    }
  }
  RemoveDoubles(List);
}

void TUsesClauseFormatter::ExpandUnitScopeNames(TUsesList* List) {
  if (!List || FUnitScopeNames.isEmpty()) return;
  for (int i = 0; i < List->Count(); ++i) {
    if (List->IsSubList(i)) {
      ExpandUnitScopeNames(List->SubList(i));
      continue;
    }
    const QString entry = List->Items(i);
    const QString name = EntryUnitName(entry);
    if (name.isEmpty() || IsModuleUnit(name)) continue;
    int found = IndexOfFoundUnit(name);
    if (found >= 0) {
      List->SetItems(i, ReplaceEntryName(entry, FFoundUnits[found]));
      continue;
    }
    // Scopes are tried in their given order and the first hit ends the search. With SysUtils, the
    // scope System and a found unit System.SysUtils, the entry becomes System.SysUtils and the
    // pair System.SysUtils=SysUtils is recorded.
    for (const QString& scope : FUnitScopeNames) {
      if (scope.trimmed().isEmpty()) continue;
      found = IndexOfFoundUnit(scope.trimmed() + u'.' + name);
      if (found < 0) continue;
      List->SetItems(i, ReplaceEntryName(entry, FFoundUnits[found]));
      const QString pair = FFoundUnits[found] + u'=' + name;
      if (!FScopeAliases.contains(pair, Qt::CaseInsensitive)) {
        FScopeAliases.append(pair);
        std::sort(FScopeAliases.begin(), FScopeAliases.end(),
                  [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
      }
      break;
    }
  }
  RemoveDoubles(List);
}

void TUsesClauseFormatter::GroupByEntries(const QStringList& Entries, QStringList& Pending, QStringList& Output) const {
  for (int e = 0; e < Entries.size(); ++e) {
    const QString& entry = Entries[e];
    if (IsUnitScopeNamesEntry(entry)) {
      GroupByEntries(FUnitScopeNames, Pending, Output);
      continue;
    }
    const IGroupNameMatcherPtr matcher = CreateMatcher(entry);
    if (!matcher) continue;
    for (int i = 0; i < Pending.size(); ++i) {
      const QString name = EntryUnitName(Pending[i]);
      // An entry leaves a unit alone when a better one follows: with System before System.Win,
      // System.Win.Registry waits for the second. Units taken by one entry keep their relative
      // order.
      if (!matcher->Matches(name) || FindBestGroup(name, Entries, e) != entry) continue;
      Output.append(Pending.takeAt(i));
      --i;
    }
  }
}

void TUsesClauseFormatter::GroupRun(QStringList& Run) const {
  QStringList pending = Run;
  QStringList output;
  GroupByEntries(FGroupNames, pending, output);
  // Units that fit no group follow at the end in their old order, so none is lost and the run
  // keeps its length, which GroupUnitNames relies on when it writes back by index.
  output.append(pending);
  Run = output;
}

void TUsesClauseFormatter::GroupUnitNames(TUsesList* List) {
  if (!List || FGroupNames.isEmpty()) return;
  int i = 0;
  while (i < List->Count()) {
    if (List->IsSubList(i)) {
      GroupUnitNames(List->SubList(i));
      ++i;
      continue;
    }
    // Units are ordered only between blocks, and each block keeps its place in the list. In A, B,
    // {$ifdef X} C {$endif}, D the first run is A and B, the second is D alone, and the list
    // holding C is grouped by itself.
    const int start = i;
    QStringList run;
    while (i < List->Count() && !List->IsSubList(i)) run.append(List->Items(i++));
    GroupRun(run);
    for (int k = 0; k < run.size(); ++k) List->SetItems(start + k, run[k]);
  }
}

void TUsesClauseFormatter::CompressUses(TUsesList* UsesList, TStrings& Target) {
  Target.Clear();
  // An empty list leaves Target empty, without even the word uses.
  if (!UsesList || UsesList->Count() == 0) return;
  if (FCompressed) {
    TCompressedWriter writer(this, &Target);
    writer.Execute(UsesList);
  } else {
    TFlatWriter writer(this, &Target);
    writer.Execute(UsesList);
  }
}

void TUsesClauseFormatter::Execute(TUsesInfo* Info, TStrings& Target) {
  FHasComments = false;
  Target.Clear();
  if (!Info) return;
  TUsesList* list = Info->UsesList();
  for (int i = 0; i < list->Count() && !FHasComments; ++i) FHasComments = list->IsSubList(i);
  // Checked before the steps below change the list, so a refused clause is left as read.
  if (MayEndInComma(list))
    throw EKvToolsException(
        QStringLiteral("Uses clause ends in a conditional block that may hold no unit; formatting would break it"));
  // The order matters: aliases give the names that the scope lookup searches for, and grouping
  // needs the final names, as its entries may be full scoped names.
  ResolveAliases(list);
  ExpandUnitScopeNames(list);
  GroupUnitNames(list);
  CompressUses(list, Target);
}

namespace {

// Whether the lexer's token may stand in a uses clause: "uses", unit names (words that are not
// reserved, dotted), "in" with a file name, commas, ";", blanks, comments and directives (those
// that formatting would drop are refused before).
bool IsClauseToken(const TmwPasLex& Lexer, const TUsesInfo* Info) {
  const TptTokenKind id = Lexer.TokenID();
  if (Lexer.IsJunk() || IsConditionalDirective(id)) return true;
  switch (id) {
    case ptComma:
    case ptSemiColon:
    case ptPoint:
    case ptStringConst:
    case ptIn:
      return true;
    default:
      break;
  }
  const QString word = Lexer.Token();
  if (word.isEmpty() || !(word[0].isLetter() || word[0] == u'_' || word[0] == u'&')) return false;
  if (Lexer.TokenPos() == Info->BegOfUses()) return true;  // "uses" itself
  return !PascalLanguage || !PascalLanguage->IsReservedWord(word);
}

}  // namespace

void TUsesClauseFormatter::Execute(const TStrings& Source, TStrings& Target) {
  Target.Clear();
  const QString text = Source.Text();
  TUsesInfoReader reader;
  reader.LoadSource(text);
  TUsesInfo* info = reader.IntfUses();
  if (!info->Exists()) return;
  // The reader leaves out parenthesis and "//" comments and directives other than conditional
  // ones; a clause holding one is not rewritten.
  TmwPasLex lexer;
  lexer.SetOrigin(text);
  if (lexer.IsSpace()) lexer.NextNoSpace();
  for (; lexer.TokenID() != ptNull; lexer.NextNoSpace()) {
    // Only tokens inside the clause are judged; the rest of the source may hold any comments and
    // code.
    if (lexer.TokenPos() < info->BegOfUses()) continue;
    if (lexer.TokenPos() >= info->EndOfUses()) break;
    const TptTokenKind id = lexer.TokenID();
    const bool dropped = id == ptAnsiComment || id == ptSlashesComment || id == ptCRLFCo ||
                         (lexer.IsCompilerDirective() && !IsConditionalDirective(id));
    if (dropped)
      throw EKvToolsException(QStringLiteral("Uses clause holds comments or directives that formatting would remove"));
    // A declaration inside a branch behind its ";" ("{$else} Windows; const Limit = 1;
    // {$endif}") is no unit list: read as one, its words would become unit names.
    if (!IsClauseToken(lexer, info))
      throw EKvToolsException(QStringLiteral("Uses clause shares its lines with other code; formatting would remove it"));
  }
  Execute(info, Target);
}

// --- start-up ----------------------------------------------------------------------------------

namespace {

// The module editor puts the output in place of the clause's whole lines: code sharing the
// line of "uses" or of the closing ";" would go with them.
void CheckClauseHasItsOwnLines(const TStrings& Code) {
  const QString text = Code.Text();
  TUsesInfoReader reader;
  reader.LoadSource(text);
  const TUsesInfo* info = reader.IntfUses();
  if (!info->Exists()) return;
  // Without an earlier line break the search gives -1, so the line starts at 0. The lower bound
  // matters because Qt reads a start of -1 as the last character.
  const qsizetype lineStart = text.lastIndexOf(u'\n', std::max(info->BegOfUses() - 1, 0)) + 1;
  const bool aloneBefore = info->BegOfUses() <= 0 || text.mid(lineStart, info->BegOfUses() - lineStart).trimmed().isEmpty();
  qsizetype tail = text.lastIndexOf(QStringLiteral("\nimplementation"));
  // A match ahead of the clause's end, or none at all, means that the whole rest of the text has
  // to be blank. Otherwise only the text up to that line is checked, so uses A; with
  // implementation on the next line passes, while uses A; const B = 1; does not.
  if (tail < info->EndOfUses()) tail = text.size();
  const bool aloneAfter = text.mid(info->EndOfUses(), tail - info->EndOfUses()).trimmed().isEmpty();
  if (!aloneBefore || !aloneAfter)
    throw EKvToolsException(QStringLiteral("Uses clause shares its lines with other code; formatting would remove it"));
}

}  // namespace

void InitializeUsesClauseFormatter() {
  EditingHooks().UsesClauseFormatter = [](const TUsesClauseFormatterSetup& Setup, const TStrings& Code,
                                          TStrings& Target) {
    // Runs before the folders are read, so a clause that cannot be replaced is refused early. The
    // formatter lives for one call, so found units and scope aliases do not carry over to the
    // next.
    CheckClauseHasItsOwnLines(Code);
    TUsesClauseFormatter formatter;
    formatter.SetMaxLineLength(Setup.MaxLineLength);
    formatter.SetIndentation(Setup.Indentation);
    formatter.SetCompressed(Setup.Compressed);
    formatter.SetModuleUnits(Setup.ModuleUnits);
    formatter.SetSearchPath(Setup.SearchPath);
    formatter.SetUnitAliases(Setup.UnitAliases);
    formatter.SetUnitScopeNames(Setup.UnitScopeNames);
    formatter.SetGroupNames(Setup.GroupNames);
    formatter.Execute(Code, Target);
  };
}

void FinalizeUsesClauseFormatter() { EditingHooks().UsesClauseFormatter = nullptr; }

}  // namespace kyx
