/*
 * Builds the text of a class or record body with its members in a new order and returns it,
 * leaving the code lines as they are. SortContainer creates a sorter through a factory function
 * and runs HandleContainer, which checks the body, corrects the wanted order, writes regions and
 * members to the result and finally checks what was written. Vectors indexed by line minus
 * FBodyFirst record how often a line was written, whether text on it was dropped and whether it
 * holds a keyword. A sort that would lose or double text, or put members in an order the checks
 * forbid, ends in an exception, so the caller gets no text.
 */
#include "Wizards/KyxSorters.h"

#include "Editing/ConditionalBlocks.h"
#include "Editing/EditingHooks.h"
#include "Editing/MemberAttributes.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.TextBlocks.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/SortingOpts.h"
#include "Engine/SourceLanguages.h"
#include "World/Kyx.Exceptions.h"

#include <QRegularExpression>

#include <algorithm>

namespace kyx {

namespace {

// Whether the line holds a comment (outside string literals); a compiler directive is none.
bool HoldsComment(const QString& Line) {
  bool inString = false;
  for (qsizetype i = 0; i < Line.size(); ++i) {
    const QChar c = Line[i];
    if (c == u'\'') {
      // A doubled quote inside a literal flips the state twice and so leaves it unchanged, as in
      // 'it''s'.
      inString = !inString;
      continue;
    }
    if (inString) continue;
    const QChar next = i + 1 < Line.size() ? Line[i + 1] : QChar();
    if ((c == u'/' && next == u'/') || (c == u'(' && next == u'*') || (c == u'{' && next != u'$')) return true;
  }
  return false;
}

// The end of the code on the line: the index after its last character outside comments.
qsizetype CodeEnd(const QString& Line) {
  // For "X: Integer; // n" the result is 11, just behind the semicolon. A line with nothing but
  // blanks and comments gives 0, which callers must test before they look at the character in
  // front of the end.
  qsizetype end = 0;
  bool inString = false;
  for (qsizetype i = 0; i < Line.size(); ++i) {
    const QChar c = Line[i];
    if (c == u'\'') inString = !inString;
    // Everything in a literal counts as code, its blanks and its quotes included.
    if (inString || c == u'\'') {
      end = i + 1;
      continue;
    }
    const QChar next = i + 1 < Line.size() ? Line[i + 1] : QChar();
    if (c == u'/' && next == u'/') break;
    if (c == u'{' || (c == u'(' && next == u'*')) {
      // Jumps to the last character of the comment, and the loop's own step goes past it. Code
      // behind a closed comment still counts: "A {x} B" gives 7. A comment that stays open takes
      // the rest of the line.
      const qsizetype close = c == u'{' ? Line.indexOf(u'}', i + 1) : Line.indexOf(QStringLiteral("*)"), i + 2);
      if (close < 0) break;
      i = c == u'{' ? close : close + 1;
      continue;
    }
    if (!c.isSpace()) end = i + 1;
  }
  return end;
}

bool IsHintWord(const QString& Name) {
  static const QStringList hints{"deprecated", "platform", "library", "experimental"};
  return hints.contains(Name.toLower());
}

}  // namespace

// --- the base sorter ------------------------------------------------------------------------------

TKyxCodeSorter::TKyxCodeSorter(TCodeItem* Container, TList& MembersOrder, TModuleEditor* Editor)
    : FContainer(Container), FEditor(Editor), FMembersOrder(MembersOrder) {
  KYX_ASSERT(Container != nullptr && Editor != nullptr, "A sorter needs a container and a module editor");
  FCode = Editor->Code();
  KYX_ASSERT(FCode != nullptr, "A sorter needs the editor's code lines");
  FModule = Container->GetParentModule();
  KYX_ASSERT(FModule != nullptr, "The container of a sort has no module");
}

TKyxCodeSorter::~TKyxCodeSorter() = default;

// SorterClass is one of the CreateSorter functions. They store the container's block information
// before they build the sorter, and HandleContainer insists on finding it. The result is joined
// with CR LF and has no line break after its last line.
QString TKyxCodeSorter::SortContainer(TKyxCodeSorterClass SorterClass, TCodeItem* Container, TList& MembersOrder,
                                      TModuleEditor* Editor) {
  KYX_ASSERT(SorterClass != nullptr, "SortContainer without a sorter class");
  const std::unique_ptr<TKyxCodeSorter> sorter = SorterClass(Container, MembersOrder, Editor);
  sorter->HandleContainer();
  return sorter->FResult.ToStringList().join(QStringLiteral("\r\n"));
}

void TKyxCodeSorter::AssignContainerBlock(TCodeItem* Container) {
  KYX_ASSERT(Container != nullptr, "No container to sort");
  TCodeBlockInfo block;
  block.StartLine = Container->HeaderEndLine();
  block.StartPos = Container->HeaderEndPos();
  block.EndLine = Container->EndLine();
  block.EndPos = Container->EndPos();
  // Block information that is already there must agree with the model's positions; the same values
  // are accepted, so sorting a container again is no error.
  if (Container->HasBlockInfo()) {
    const TCodeBlockInfo& have = Container->BlockInfo();
    KYX_ASSERT(have.StartLine == block.StartLine && have.StartPos == block.StartPos && have.EndLine == block.EndLine &&
                   have.EndPos == block.EndPos,
               "The container of a sort has other block information already");
  }
  Container->BlockInfo() = block;
}

const TPascalSortingOptions* TKyxCodeSorter::SortingOptions() const {
  const TPascalSortingOptions* options = kyx::SortingOptions(FContainer->LanguageKind());
  KYX_ASSERT(options != nullptr, "The sorting options are not initialised");
  return options;
}

// A line number outside the code gives an empty string, so callers need no range check.
QString TKyxCodeSorter::CodeLine(int LineNr) const {
  return LineNr >= 0 && LineNr < FCode->Count() ? FCode->Get(LineNr) : QString();
}

void TKyxCodeSorter::CopyLines(int First, int Last) {
  for (int line = First; line <= Last; ++line) AddLine(CodeLine(line));
  // ReplaceLines marks the conditional directives in the range as dropped, and the loop below
  // lifts the mark again, so this order has to stay. A range that holds an opening directive
  // without its end keeps the mark, and CheckBodyCovered refuses the sort. With First above Last
  // nothing is copied or counted.
  ReplaceLines(First, Last);
  // Copied whole: a directive counts as kept when the copied lines hold its whole block.
  if (First <= Last && FConditionals->Balanced(First, Last))
    for (int line = std::max(First, FBodyFirst); line <= Last && line - FBodyFirst < int(FDropped.size()); ++line)
      FDropped[line - FBodyFirst] = false;
}

// Counts source lines as written without adding text, for callers that have put the text, copied
// or generated, into the result themselves.
void TKyxCodeSorter::ReplaceLines(int First, int Last) {
  for (int line = std::max(First, FBodyFirst); line <= Last; ++line) {
    const int index = line - FBodyFirst;
    if (index >= int(FWritten.size())) break;
    // Counts instead of setting a flag, to find doubled text: with "A: Integer; B: Integer;" on
    // one line both members copy the line, the count becomes 2 and CheckBodyCovered refuses the
    // sort.
    ++FWritten[index];
  }
  // The opening, branch and closing lines of conditional blocks are taken as lost until CopyLines
  // shows otherwise, since a generated declaration does not carry them.
  for (const TConditionalBlocks::TBlock& block : FConditionals->Blocks()) {
    std::vector<int> lines{block.Open, block.Close};
    lines.insert(lines.end(), block.Branches.begin(), block.Branches.end());
    for (int line : lines)
      if (line >= First && line <= Last && line >= FBodyFirst && line - FBodyFirst < int(FDropped.size()))
        FDropped[line - FBodyFirst] = true;
  }
}

// Marks a line whose text did not get into the result completely. The line may have been counted
// as written, but CheckBodyCovered still refuses it.
void TKyxCodeSorter::DropLine(int LineNr) {
  const int index = LineNr - FBodyFirst;
  if (index >= 0 && index < int(FDropped.size())) FDropped[index] = true;
}

void TKyxCodeSorter::MarkKeywordLines() {
  for (int i = 0; i < FContainer->ChildCount(); ++i) {
    const TCodeItem* child = FContainer->Children(i);
    if ((child->Kind() != ckVisibility && child->Kind() != ckCodeSection) || child->LineNr() < 0) continue;
    const int index = child->LineNr() - FBodyFirst;
    // A keyword on the header's line or on the closing line has no slot in the body vectors.
    if (index < 0 || index >= int(FKeyword.size())) continue;
    // Only a line that holds the keyword and nothing else is written anew: a keyword beside
    // a member would travel with it, and text beside a keyword would be lost.
    const QString keyword = child->GetDeclaration();
    // "private" alone on its line may vanish, because StartSection writes the keyword where it is
    // needed. "private FX: Integer;" is shared and stops the sort unless a region containing it is
    // copied whole. simplified() makes the number of blanks between two keywords irrelevant.
    if (child->EndLine() == child->LineNr() && !keyword.isEmpty() &&
        QString::compare(CodeLine(child->LineNr()).simplified(), keyword, Qt::CaseInsensitive) == 0)
      FKeyword[index] = true;
    else
      FSharedKeyword[index] = true;
  }
}

void TKyxCodeSorter::IrregularRegions() {
  throw EKvToolsException(QStringLiteral("Sorting aborted: Irregular regions detected."));
}

// A typed constant such as "Zero: TRec = (X: 1; Y: 2)" lists the fields in their declared order,
// so moving the fields of a record could break it. The test needs the final order and therefore
// runs after the ordering passes.
void TKyxCodeSorter::CheckRecordConstants() const {
  const auto* record = dynamic_cast<const TClassItem*>(FContainer);
  if (!record || record->ClassKind() != clRecord) return;
  // The fields in the new order and as declared.
  std::vector<const TCodeItem*> ordered;
  for (int i = 0; i < OrderedCount(); ++i)
    if (OrderedMember(i)->Kind() == ckField && OrderedMember(i)->LineNr() >= 0) ordered.push_back(OrderedMember(i));
  std::vector<const TCodeItem*> declared = ordered;
  // Stable, so fields that start on the same line keep their present order and do not count as
  // moved.
  std::stable_sort(declared.begin(), declared.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->StartLine() < B->StartLine(); });
  if (ordered == declared) return;
  // The unit's code with comments and strings blanked out, lines joined.
  QString code;
  // The line breaks are kept because the pattern for "//" comments ends at one.
  for (int i = 0; i < FCode->Count(); ++i) code += FCode->Get(i) + u'\n';
  // One pattern covers comments and literals together, so whichever starts first takes the other:
  // a quote in a comment opens no literal, and a brace in a literal opens no comment.
  static const QRegularExpression noise(QStringLiteral(R"(\{[^}]*\}|\(\*.*?\*\)|//[^\n]*|'[^'\n]*')"),
                                        QRegularExpression::DotMatchesEverythingOption);
  code.replace(noise, QStringLiteral(" "));
  // The record's name and the array types over it ("TMaps = array[1..3] of TMap").
  QStringList names{QRegularExpression::escape(record->Name())};
  // Repeats until a pass finds no new name, since an array type may be built on another one: TMap
  // leads to TMaps, and the next pass finds an array of TMaps. Names found during a pass enter the
  // pattern with the next one.
  for (qsizetype known = 0; known != names.size();) {
    known = names.size();
    const QRegularExpression array(
        QStringLiteral(R"((\w+)\s*=\s*(packed\s+)?array\b[^;=]*\bof\s+(%1)\s*;)").arg(names.join(u'|')),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = array.globalMatch(code); it.hasNext();)
      if (const QString name = QRegularExpression::escape(it.next().captured(1)); !names.contains(name, Qt::CaseInsensitive))
        names << name;
  }
  // A typed constant of one of them: "Zero: TRec = (", "Maps: array[1..3] of TRec = (".
  const QRegularExpression constant(QStringLiteral(R"((:|\bof)\s*(%1)\s*=\s*\()").arg(names.join(u'|')),
                                    QRegularExpression::CaseInsensitiveOption);
  if (code.contains(constant))
    throw EKvToolsException(Format(u"Sorting aborted: typed constants initialise the fields of %s in their declared order.",
                                   {record->Name()}));
}

void TKyxCodeSorter::HandleContainer() {
  KYX_ASSERT(FContainer->HasBlockInfo(), "The container of a sort has no block information");
  const TCodeBlockInfo& block = FContainer->BlockInfo();
  // Header and end must lie in the same region; otherwise the body would cross a region's border
  // and could not be rewritten as one block.
  TSourceRegion* startRegion = FModule->LineNrToRegion(block.StartLine);
  TSourceRegion* endRegion = FModule->LineNrToRegion(block.EndLine);
  if (!startRegion || startRegion != endRegion) IrregularRegions();

  // Text of an include file is not in these lines: the body cannot be rewritten here.
  TModuleEditor::CheckNotInIncludeFile(FContainer, false);
  TModuleEditor::CheckDeclarationWhole(FContainer);
  for (int i = 0; i < FContainer->ChildCount(); ++i) {
    const TCodeItem* child = FContainer->Children(i);
    if (const auto* include = dynamic_cast<const TIncludeFileItem*>(child))
      throw EKvToolsException(Format(u"Cannot change %s: its text is in the include file %s",
                                     {FContainer->Name(), ExtractFileName(include->FileName())}));
    TModuleEditor::CheckNotInIncludeFile(child, false);
  }

  FBodyFirst = block.StartLine + 1;
  const int count = std::max(0, block.EndLine - FBodyFirst);
  FWritten.assign(count, 0);
  FKeyword.assign(count, false);
  FDropped.assign(count, false);
  FSharedKeyword.assign(count, false);
  MarkKeywordLines();
  FConditionals = std::make_unique<TConditionalBlocks>(*FCode);

  // Needs the keyword marks from MarkKeywordLines. The ordering passes that follow each work on
  // the list the previous one left and may undo part of its work. Default visibility comes last
  // because no keyword could lead back to it; CheckAccessorsAbove then tests the order that was
  // really written.
  FindCommentSections();
  OrderAccessorsFirst();
  OrderMethodsAboveTheirParameterNames();
  OrderDefaultVisibilityFirst();
  CheckRecordConstants();

  HandleBlock(startRegion, block.StartLine + 1, block.EndLine - 1);
  // Runs after the members, when it is known which comments a copied region has already taken
  // along, and before CheckBodyCovered, which would otherwise find these comments missing.
  WriteCommentSections();
  CheckBodyCovered();
  CheckAccessorsAbove();
}

// In "property X: Integer read FX; deprecated;" the model can hold the hint as a field named
// "deprecated" right behind the property. Such an item must not be written as a member of its own;
// its text travels with the property's line.
bool TKyxCodeSorter::IsPropertyHint(const TCodeItem* Member) const {
  if (Member->Kind() != ckField || !IsHintWord(Member->Name())) return false;
  const int index = FContainer->IndexOfItem(Member);
  if (index <= 0) return false;
  const TCodeItem* before = FContainer->Children(index - 1);
  return (before->Kind() == ckProperty || before->Kind() == ckEvent) && before->EndLine() == Member->LineNr();
}

// Returns the fields and methods of this container that the property's read, write and stored
// parts name. A name found nowhere in the container adds nothing, and a field used for both
// reading and writing appears once.
std::vector<const TCodeItem*> TKyxCodeSorter::Accessors(const TCodeItem* Property) const {
  std::vector<const TCodeItem*> result;
  const auto* property = dynamic_cast<const TPropertyItem*>(Property);
  if (!property) return result;
  for (QString target : {property->ReadSpec(), property->WriteSpec(), property->StorageStr()}) {
    // A record field's accessor ("FData.X") is the field that holds the record, an array
    // element's ("FItems[2]") the array field.
    target = target.section(u'.', 0, 0).section(u'[', 0, 0).trimmed();
    if (target.isEmpty()) continue;
    for (int i = 0; i < FContainer->ChildCount(); ++i) {
      const TCodeItem* child = FContainer->Children(i);
      if (child == Property || (child->Kind() != ckField && child->Kind() != ckMethod)) continue;
      // One field item may declare several names, as in "FX, FY: Integer", so its name is split at
      // the commas. Overloaded methods of one name are all collected.
      const QStringList names = child->Kind() == ckField ? child->Name().split(u',') : QStringList{child->Name()};
      for (const QString& name : names)
        if (QString::compare(name.trimmed(), target, Qt::CaseInsensitive) == 0) {
          if (std::find(result.begin(), result.end(), child) == result.end()) result.push_back(child);
          break;
        }
    }
  }
  return result;
}

// Splits the list into default-visibility fields, other default-visibility members and the rest,
// keeping the order inside each group. StartSection has no keyword with which to return to default
// visibility, nor to start a new field section in it, so its fields must come first of all.
void TKyxCodeSorter::OrderDefaultVisibilityFirst() {
  std::vector<void*> fields;
  std::vector<void*> others;
  std::vector<void*> rest;
  for (int i = 0; i < FMembersOrder.Count(); ++i) {
    TCodeItem* member = OrderedMember(i);
    if (member->Visibility() != scDefault)
      rest.push_back(member);
    else
      (member->Kind() == ckField ? fields : others).push_back(member);
  }
  int index = 0;
  for (const std::vector<void*>* group : {&fields, &others, &rest})
    for (void* member : *group) FMembersOrder.Put(index++, member);
}

void TKyxCodeSorter::OrderAccessorsFirst() {
  // The fields of a record or object keep their order (their memory layout): a property goes
  // down behind the fields it names instead.
  const bool fieldsStay = FContainer->Kind() == ckRecord || FContainer->Kind() == ckObject;
  for (int p = 0; p < FMembersOrder.Count(); ++p) {
    const TCodeItem* property = OrderedMember(p);
    if (property->Kind() != ckProperty && property->Kind() != ckEvent) continue;
    const std::vector<const TCodeItem*> accessors = Accessors(property);
    for (const TCodeItem* accessor : accessors) {
      if (fieldsStay && accessor->Kind() == ckField) continue;
      // IndexOf gives -1 for an accessor that is not in the list, and the comparison below skips
      // it together with those already above the property.
      const int a = FMembersOrder.IndexOf(const_cast<TCodeItem*>(accessor));
      if (a <= p) continue;
      // The accessor takes the property's place and p follows the property one step down: [X, FX]
      // becomes [FX, X] with p at 1.
      FMembersOrder.Move(a, p);
      ++p;
    }
    int below = p;
    for (const TCodeItem* accessor : accessors)
      if (fieldsStay && accessor->Kind() == ckField)
        below = std::max(below, FMembersOrder.IndexOf(const_cast<TCodeItem*>(accessor)));
    // The property is looked at again in its new place.
    if (below > p) {
      // In a record the property moves instead: [X, FX] becomes [FX, X] while FX stays the first
      // field. Stepping p back makes the loop look at the item that slid into the old place; the
      // property itself is met again further down, by then below its fields.
      FMembersOrder.Move(p, below);
      --p;
    }
  }
}

// Parsed once for each method and kept, because the ordering pass compares members with the
// methods below them again and again. The names are in lower case, so callers must lower theirs
// before comparing. Items that are not methods, or have no parameters, give an empty list.
const QStringList& TKyxCodeSorter::ParameterNames(const TCodeItem* Method) const {
  const auto found = FParameterNames.find(Method);
  if (found != FParameterNames.end()) return found->second;
  QStringList names;
  const auto* proc = dynamic_cast<const TProcItem*>(Method);
  if (proc && Method->Kind() == ckMethod && !proc->Parameters().isEmpty()) {
    TParamList params(FContainer->LanguageKind());
    params.SetText(proc->Parameters());
    for (int i = 0; i < params.Count(); ++i) names << params.Params(i)->Name().toLower();
  }
  return FParameterNames.emplace(Method, names).first->second;
}

bool TKyxCodeSorter::HasParameterNamed(const TCodeItem* Method, const TCodeItem* Member) const {
  const QStringList& params = ParameterNames(Method);
  if (params.isEmpty()) return false;
  const QStringList names = Member->Kind() == ckField ? Member->Name().split(u',') : QStringList{Member->Name()};
  for (const QString& name : names)
    if (params.contains(name.trimmed().toLower())) return true;
  return false;
}

// Puts a method above a field, property or event that shares its name with one of the method's
// parameters, the order that CheckAccessorsAbove demands later.
void TKyxCodeSorter::OrderMethodsAboveTheirParameterNames() {
  for (int x = 0; x < FMembersOrder.Count(); ++x) {
    const TCodeItem* member = OrderedMember(x);
    if (member->Kind() != ckField && member->Kind() != ckProperty && member->Kind() != ckEvent) continue;
    for (int m = x + 1; m < FMembersOrder.Count(); ++m) {
      if (!HasParameterNamed(OrderedMember(m), member)) continue;
      // The method lands directly in front of the member, and x follows the member: [Count,
      // Add(Item), Init(Count)] becomes [Init, Count, Add] with x at 1. Several such methods keep
      // their order among themselves, and the items after m have not shifted, so the scan can go
      // on.
      FMembersOrder.Move(m, x);
      ++x;
    }
  }
}

// Tests the places where members were really written, not the wanted list: regions placed at the
// top or bottom, regions copied whole and the default-visibility pass can all set aside what the
// ordering passes arranged.
void TKyxCodeSorter::CheckAccessorsAbove() const {
  // Where the first field or property of each name was written.
  std::map<QString, std::pair<int, const TCodeItem*>> firstByName;
  for (const auto& [member, at] : FWrittenAt) {
    if (member->Kind() != ckField && member->Kind() != ckProperty && member->Kind() != ckEvent) continue;
    for (const QString& name : member->Kind() == ckField ? member->Name().split(u',') : QStringList{member->Name()}) {
      auto [it, added] = firstByName.emplace(name.trimmed().toLower(), std::make_pair(at, member));
      // The map runs in its own key order, not in the order of writing, so the smallest position
      // has to be kept explicitly.
      if (!added && at < it->second.first) it->second = {at, member};
    }
  }
  for (const auto& [method, at] : FWrittenAt) {
    if (method->Kind() != ckMethod) continue;
    for (const QString& param : ParameterNames(method)) {
      const auto it = firstByName.find(param);
      if (it != firstByName.end() && it->second.first < at)
        throw EKvToolsException(Format(u"Sorting aborted: %s would stand below %s, the name of one of its parameters.",
                                       {method->Name(), it->second.second->Name()}));
    }
  }
  for (const auto& [member, at] : FWrittenAt) {
    if (member->Kind() != ckProperty && member->Kind() != ckEvent) continue;
    for (const TCodeItem* accessor : Accessors(member)) {
      const auto it = FWrittenAt.find(accessor);
      // An accessor without a written position is not compared, and an equal position passes.
      if (it != FWrittenAt.end() && it->second > at)
        throw EKvToolsException(Format(u"Sorting aborted: property %s would stand above its accessor %s.",
                                       {member->Name(), accessor->Name()}));
    }
  }
}

// Finds keyword lines followed by nothing but comments and blanks, such as "private", "//
// helpers", "public". No member takes such comments along, so they are kept as pairs of keyword
// line and last comment line and written later with their keyword.
void TKyxCodeSorter::FindCommentSections() {
  FCommentSections.clear();
  const int bodyLast = FBodyFirst + int(FKeyword.size()) - 1;
  if (bodyLast < FBodyFirst) return;
  const std::vector<TLineKind> kinds = ClassifyLines(*FEditor, FBodyFirst, bodyLast);
  for (int index = 0; index < int(FKeyword.size()); ++index) {
    if (!FKeyword[index]) continue;
    int last = -1;
    int next = index + 1;
    for (; next < int(kinds.size()); ++next) {
      // Blank lines do not move last, so the section ends with its final comment and not with the
      // blanks behind it.
      if (kinds[next] == TLineKind::Blank) continue;
      if (kinds[next] != TLineKind::Comment) break;
      last = next;
    }
    // Comments up to the next keyword line or the end of the body, lines no member holds.
    if (last < 0 || (next < int(kinds.size()) && !FKeyword[next])) continue;
    // The comparison with EndLine is strict, so a visibility item that ends on the keyword line
    // does not count as holding the comments, while an item reaching beyond that line does.
    bool free = true;
    for (int i = 0; i < FContainer->ChildCount() && free; ++i) {
      const TCodeItem* child = FContainer->Children(i);
      if (child->LineNr() >= 0 && child->StartLine() <= FBodyFirst + last && child->EndLine() > FBodyFirst + index)
        free = false;
    }
    if (free) FCommentSections.emplace_back(FBodyFirst + index, FBodyFirst + last);
  }
}

void TKyxCodeSorter::WriteCommentSections() {
  for (const auto& [keyword, last] : FCommentSections) {
    bool written = false;
    // A single written line is enough to leave the section out; copying it again would raise the
    // count to 2 and make CheckBodyCovered refuse the sort.
    for (int line = keyword; line <= last; ++line) written = written || FWritten[line - FBodyFirst] > 0;
    if (!written) CopyLines(keyword, last);
  }
}

// Writes one level: the members lying directly between First and Last and the regions among them,
// before or after the members as the options say. HandleRegion calls it again for the inside of a
// region, so nested regions are sorted level by level.
void TKyxCodeSorter::HandleBlock(TSourceRegion* Root, int First, int Last) {
  std::vector<TSourceRegion*> subRegions;
  for (int i = 0; i < Root->Count(); ++i) {
    TSourceRegion* region = Root->Children(i);
    // A region with neither end directly in the container belongs to something deeper and moves
    // with it. One with just a single end there would be torn apart by the sort, so it is refused.
    if (region->StartEntity() != FContainer && region->EndEntity() != FContainer) continue;
    if (region->StartEntity() != region->EndEntity()) IrregularRegions();
    if (region->LineNr() < Last && region->EndLine() > First) subRegions.push_back(region);
  }
  const bool top = SortingOptions()->RegionPosition() == rspRegionsTop;
  if (top) HandleSubRegions(subRegions);
  HandleBlockMembers(First, Last, subRegions);
  if (!top) HandleSubRegions(subRegions);
}

void TKyxCodeSorter::HandleSubRegions(const std::vector<TSourceRegion*>& SubRegions) {
  const bool sortInRegions = SortingOptions()->SortInRegions();
  for (TSourceRegion* region : SubRegions) {
    if (sortInRegions)
      HandleRegion(region);
    else
      CopyRegion(region);
  }
  if (!SubRegions.empty()) AddLine(QString());
}

bool TKyxCodeSorter::HoldsOrderedMember(int First, int Last) const {
  for (int i = 0; i < OrderedCount(); ++i) {
    const TCodeItem* member = OrderedMember(i);
    if (member->LineNr() >= 0 && member->StartLine() >= First && member->EndLine() <= Last) return true;
  }
  return false;
}

void TKyxCodeSorter::HandleRegion(TSourceRegion* Region) {
  // Without a member to sort, the inner HandleBlock would leave out comments and other text in the
  // region, so the region is copied whole.
  if (!HoldsOrderedMember(Region->LineNr(), Region->EndLine())) {
    CopyRegion(Region);
    return;
  }
  AddLine(QString());
  // The region's first and last lines are copied on their own and the lines between them are
  // sorted, so members do not leave their region.
  CopyLines(Region->LineNr(), Region->LineNr());
  HandleBlock(Region, Region->LineNr() + 1, Region->EndLine() - 1);
  CopyLines(Region->EndLine(), Region->EndLine());
}

void TKyxCodeSorter::CopyRegion(TSourceRegion* Region) {
  AddLine(QString());
  CopyRegionLines(Region);
}

// Notes the position of the region's members before copying, so that CheckAccessorsAbove takes
// them into account although CopyMember never sees them.
void TKyxCodeSorter::CopyRegionLines(TSourceRegion* Region) {
  for (int i = 0; i < FContainer->ChildCount(); ++i) {
    const TCodeItem* child = FContainer->Children(i);
    if (child->LineNr() >= Region->LineNr() && child->LineNr() <= Region->EndLine()) NoteWritten(child);
  }
  CopyLines(Region->LineNr(), Region->EndLine());
  // A region block keeps its keywords: the text after it goes on from the state it leaves.
  for (int line = std::max(Region->LineNr(), FBodyFirst); line <= Region->EndLine(); ++line)
    if (line - FBodyFirst < int(FSharedKeyword.size())) FSharedKeyword[line - FBodyFirst] = false;
}

void TKyxCodeSorter::CheckBodyCovered() const {
  for (int index = 0; index < int(FWritten.size()); ++index) {
    const int line = FBodyFirst + index;
    const bool blank = CodeLine(line).trimmed().isEmpty();
    // A line is covered when it was written once with nothing dropped, or not written at all but
    // holding just a keyword, which StartSection writes anew. An unwritten blank line may
    // disappear, yet a line written twice is refused even if it is blank.
    const bool covered = FWritten[index] == 1 ? !FDropped[index] : FWritten[index] == 0 && FKeyword[index];
    if (FWritten[index] > 1 || (!blank && !covered) || FSharedKeyword[index])
      throw EKvToolsException(
          Format(u"Sorting aborted: the class body holds text that belongs to no member (line %d).", {line + 1}));
  }
}

// --- the Pascal sorter ----------------------------------------------------------------------------

std::unique_ptr<TKyxCodeSorter> TKyxPascalSorter::CreateSorter(TCodeItem* Container, TList& MembersOrder,
                                                               TModuleEditor* Editor) {
  AssignContainerBlock(Container);
  return std::unique_ptr<TKyxCodeSorter>(new TKyxPascalSorter(Container, MembersOrder, Editor));
}

// Climbs from the innermost item on the line to the direct child of the container. Null means that
// the line belongs to the container itself or to no item.
TCodeItem* TKyxPascalSorter::MemberAtLine(int LineNr) const {
  TCodeItem* item = Container()->ItemAtLine(LineNr);
  while (item && item != Container() && item->Parent() != Container()) item = item->Parent();
  return item == Container() ? nullptr : item;
}

void TKyxPascalSorter::CopyRegion(TSourceRegion* Region) {
  AddLine(QString());
  // The members at the start of the region keep their visibility and section in the new
  // place: the keywords they need come before the region unless it opens with its own.
  bool ownSection = false;
  for (int line = Region->LineNr() + 1; line < Region->EndLine(); ++line) {
    TCodeItem* item = MemberAtLine(line);
    if (!item || item->Kind() == ckVariantSection) continue;
    if (item->Kind() == ckCodeSection) {
      ownSection = true;
      continue;
    }
    // The first item that is not a section keyword decides. A member needs its visibility, and
    // perhaps its field section, written in front of the region; with any other item nothing is
    // added.
    if (MemberKinds.Contains(item->Kind())) {
      StartSection(item);
      if (!ownSection) EnterFieldSection(item);
    }
    break;
  }
  CopyRegionLines(Region);
  // Reads the region from its end to learn which state its text leaves behind. Without this the
  // next StartSection would compare with the state from before the region and could leave out a
  // keyword that is needed.
  for (int line = Region->EndLine() - 1; line > Region->LineNr(); --line) {
    TCodeItem* item = MemberAtLine(line);
    if (!item) continue;
    if (item->Kind() == ckCodeSection) {
      FCurSectionKind = static_cast<TCodeSectionItem*>(item)->SectionKind();
      continue;
    }
    if (item->Kind() == ckVariantSection) continue;
    if (item->Kind() == ckVisibility) {
      // A region ending in a visibility keyword leaves a fresh section. Setting the member kind to
      // field lets a field follow without the keyword being repeated.
      FCurVisibility = item->Visibility();
      FCurSectionKind = cskVar;
      FCurMemberKind = ckField;
    } else if (MemberKinds.Contains(item->Kind())) {
      FCurVisibility = item->Visibility();
      FCurMemberKind = item->Kind();
      if (const auto* field = dynamic_cast<const TFieldItem*>(item))
        FCurSectionKind = FieldKindToSectionKind(field->FieldKind());
    }
    break;
  }
}

QString TKyxPascalSorter::BaseIndent() const { return QString(std::max(0, Container()->Indention()), u' '); }

void TKyxPascalSorter::StartSection(TCodeItem* Member) {
  // The keyword is also repeated for a field that follows a method or property of the same
  // visibility, since Pascal does not accept fields there. For private FX, Foo and FY in this
  // order, "private" is written again before FY.
  if (Member->Visibility() == FCurVisibility && (Member->Kind() != ckField || FCurMemberKind == ckField)) return;
  FCurVisibility = Member->Visibility();
  if (FCurVisibility != scDefault) {
    AddLine(BaseIndent() + Container()->Language()->VisibilityStr(FCurVisibility));
  } else {
    // Default visibility has no keyword, so the sort goes on and leaves a message with the
    // member's line, counted from 1, instead.
    const QString text = Format(u"Unable to change to default visibility (%s.%s). Check resorted source!",
                                {Member->ParentName(), Member->Name()});
    if (EditingHooks().AddMessage) EditingHooks().AddMessage(Module()->FileName(), text, 1, Member->StartLine() + 1);
    if (EditingHooks().ShowMessages) EditingHooks().ShowMessages();
  }
  // A visibility keyword ends a section such as "class var", so the next field of that kind must
  // get its section keyword again.
  FCurSectionKind = cskVar;
}

void TKyxPascalSorter::EnterFieldSection(TCodeItem* Member) {
  const auto* field = dynamic_cast<const TFieldItem*>(Member);
  if (!field) return;
  const TCodeSectionKind section = FieldKindToSectionKind(field->FieldKind());
  if (section == FCurSectionKind) return;
  AddLine(BaseIndent() + CodeSectionKindStr(section));
  FCurSectionKind = section;
}

void TKyxPascalSorter::HandleBlockMembers(int First, int Last, const std::vector<TSourceRegion*>& SubRegions) {
  for (int i = 0; i < OrderedCount(); ++i) {
    TCodeItem* member = OrderedMember(i);
    // Members without a line in the code are skipped, as are those outside the range, which belong
    // to another level of regions.
    if (member->LineNr() < 0 || member->StartLine() < First || member->EndLine() > Last) continue;
    const bool inRegion = std::any_of(SubRegions.begin(), SubRegions.end(), [member](const TSourceRegion* R) {
      return member->StartLine() >= R->LineNr() && member->EndLine() <= R->EndLine();
    });
    // Members inside a sub-region are written by HandleSubRegions; writing them here as well would
    // double their lines.
    if (inRegion || IsPropertyHint(member)) continue;
    // The order of these steps matters. StartSection compares with the kind of the previous
    // member, so FCurMemberKind is set after it, and EnterFieldSection relies on the section that
    // StartSection may have reset.
    StartSection(member);
    FCurMemberKind = member->Kind();
    EnterFieldSection(member);
    CopyMember(member);
  }
}

void TKyxPascalSorter::CopyMember(TCodeItem* Member) {
  NoteWritten(Member);
  CopyLines(Member->StartLine(), Member->EndLine());
  // The last member may go without its semicolon; in front of others it needs one.
  if (Result().Count() == 0) return;
  const QString line = Result().Get(Result().Count() - 1);
  const qsizetype end = CodeEnd(line);
  // The semicolon goes in front of a trailing comment: "X: Integer // n" has its code end at 10
  // and becomes "X: Integer; // n". A last line without code stays as it is.
  if (end > 0 && line[end - 1] != u';') SetLastLine(line.left(end) + u';' + line.mid(end));
}

// --- the reformatting Pascal sorter ---------------------------------------------------------------

std::unique_ptr<TKyxCodeSorter> TKyxReformattingPascalSorter::CreateSorter(TCodeItem* Container, TList& MembersOrder,
                                                                           TModuleEditor* Editor) {
  AssignContainerBlock(Container);
  return std::unique_ptr<TKyxCodeSorter>(new TKyxReformattingPascalSorter(Container, MembersOrder, Editor));
}

void TKyxReformattingPascalSorter::CopyMember(TCodeItem* Member) {
  NoteWritten(Member);
  // The lines in front of the declaration are taken over unchanged; just the declaration itself is
  // generated. If the prolog ends at the declaration's line, the range is empty and nothing is
  // copied.
  if (Member->HasProlog()) CopyLines(Member->PrologLine(), Member->LineNr() - 1);
  // The declaration as generated stands for its lines; the model keeps its own indentation
  // (a refused sort changes nothing).
  const int indention = Member->Indention();
  // WrappedDeclaration works from the member's own indentation, so the target value is set for the
  // call and put back afterwards, also when the call throws.
  Member->SetIndention(std::max(0, Container()->Indention()) + Editor()->Options()->BlockIndention());
  TStringList declaration;
  try {
    Editor()->WrappedDeclaration(Member, declaration);
  } catch (...) {
    Member->SetIndention(indention);
    throw;
  }
  Member->SetIndention(indention);
  // The attributes in front of the declaration on its line are the member's: they stay there.
  if (const QString attributes = AttributesBeforeItem(*Editor(), Member); !attributes.isEmpty() && declaration.Count() > 0) {
    const QString first = declaration.Get(0);
    // The width of the leading blanks, so that the attributes go between indentation and
    // declaration: "  FX: Integer;" with "[Weak]" becomes "  [Weak] FX: Integer;".
    const qsizetype indent = first.size() - TrimLeft(first).size();
    declaration.Put(0, first.left(indent) + attributes + u' ' + first.mid(indent));
  }
  for (int i = 0; i < declaration.Count(); ++i) AddLine(declaration.Get(i));
  // A hint directive behind a property ("deprecated;") goes along behind its new text.
  const int index = Container()->IndexOfItem(Member);
  if ((Member->Kind() == ckProperty || Member->Kind() == ckEvent) && index >= 0 && index + 1 < Container()->ChildCount() &&
      IsPropertyHint(Container()->Children(index + 1)) && Result().Count() > 0) {
    // Takes the text from the hint word to the end of the code on the property's last line, so
    // "property X: Integer read FX; deprecated;" gets " deprecated;" appended to its generated
    // text. HandleBlockMembers skips the hint item, so it would be lost otherwise.
    const QString line = CodeLine(Member->EndLine());
    const qsizetype hint = line.indexOf(Container()->Children(index + 1)->Name(), 0, Qt::CaseInsensitive);
    if (hint >= 0) SetLastLine(Result().Get(Result().Count() - 1) + u' ' + line.mid(hint, CodeEnd(line) - hint));
  }
  // The old lines count as written because the generated text stands for them. Conditional
  // directives among them are marked as dropped, and so are lines with comments below;
  // CheckBodyCovered then refuses the sort rather than lose them.
  ReplaceLines(Member->LineNr(), Member->EndLine());
  // A comment beside or inside the declaration has no place in the generated one.
  for (int line = Member->LineNr(); line <= Member->EndLine(); ++line)
    if (HoldsComment(CodeLine(line))) DropLine(line);
}

// --- start-up -------------------------------------------------------------------------------------

void InitializeKyxSorters() {
  EditingHooks().PascalSorter = [](TCodeItem* Container, TList& Members, QString& Text, TModuleEditor* Editor) {
    // Text is assigned after SortContainer has returned, so a refused sort leaves the caller's
    // string unchanged.
    Text = TKyxCodeSorter::SortContainer(&TKyxPascalSorter::CreateSorter, Container, Members, Editor);
  };
  EditingHooks().ReformattingPascalSorter = [](TCodeItem* Container, TList& Members, QString& Text,
                                               TModuleEditor* Editor) {
    Text = TKyxCodeSorter::SortContainer(&TKyxReformattingPascalSorter::CreateSorter, Container, Members, Editor);
  };
}

void FinalizeKyxSorters() {
  // Empties the hooks, which therefore cannot be called after shutdown, and no lambda from here
  // stays registered.
  EditingHooks().PascalSorter = nullptr;
  EditingHooks().ReformattingPascalSorter = nullptr;
}

}  // namespace kyx
