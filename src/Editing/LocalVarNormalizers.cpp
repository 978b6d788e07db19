/*
 * Rewrites the var sections of routines from a stub that lists their declarations, and uses the
 * same ordering to place a new variable. Routines are handled from the bottom of the unit upwards,
 * and so are the sections within each, so that line numbers not yet used stay valid. A section is
 * first checked for code that names and types cannot express, then its comments are assigned to
 * declarations, which are split, combined and sorted as the options say. The new lines gather in
 * the tool's fragment, which replaces the old ones in a single step. A section that fails a check
 * stays as it is.
 */
#include "Editing/LocalVarNormalizers.h"

#include "Editing/JarnexEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SortingOpts.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SafeSort.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Forms.h"
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <map>

namespace kyx {

namespace {

// Default options stand in when there are none for Pascal, so callers need no null check; they are
// static because a reference to them is returned.
const TPascalSortingOptions& VarSorting() {
  static const TPascalSortingOptions defaults;
  const TPascalSortingOptions* options = SortingOptions(lanPascal);
  return options ? *options : defaults;
}

int CompareVarNames(const QString& A, const QString& B) { return QString::compare(A, B, Qt::CaseInsensitive); }

// The type comparison of the sort by type: type names without case, then names.
int CompareVarTypes(const QString& NameA, const QString& TypeA, const QString& NameB, const QString& TypeB) {
  const int result = QString::compare(TypeA.trimmed(), TypeB.trimmed(), Qt::CaseInsensitive);
  return result != 0 ? result : CompareVarNames(NameA, NameB);
}

// Every mode but vsmTypeName compares by name here, vsmUnsorted included, so a caller must rule
// that one out first.
int CompareBySortMode(const QString& NameA, const QString& TypeA, const QString& NameB, const QString& TypeB) {
  return VarSorting().VarSortMode() == vsmTypeName ? CompareVarTypes(NameA, TypeA, NameB, TypeB)
                                                   : CompareVarNames(NameA, NameB);
}

// A line that holds only a comment (no directive): kept with the variable below it.
bool IsCommentOnlyLine(const QString& Line) {
  // Only the start of the line is tested, which suffices because the caller asks about lines that
  // no declaration covers.
  const QString text = Line.trimmed();
  if (text.startsWith(QStringLiteral("//"))) return true;
  if (text.startsWith(QStringLiteral("{"))) return !text.startsWith(QStringLiteral("{$"));
  if (text.startsWith(QStringLiteral("(*"))) return !text.startsWith(QStringLiteral("(*$"));
  return false;
}

QString AppendComments(QString Line, const QStringList& Comments) {
  for (const QString& comment : Comments) Line += u' ' + comment;
  return Line;
}

// The code tokens (no comments, no directives) of Text, or of the lines StartLine to LastLine
// of Code; an unreadable text gives what was read up to the error.
QStringList CodeTokens(std::unique_ptr<TPascalTokenizer> Tokenizer, int LastLine) {
  QStringList tokens;
  Tokenizer->SetFilter(TTokens{tkComment, tkDirective});
  Tokenizer->SetUseErrorToken(true);
  Tokenizer->SetUseENoMoreTokens(false);
  try {
    for (TTokenKind kind = Tokenizer->ReadToken(); kind != tkNone; kind = Tokenizer->ReadToken()) {
      // Token lines count from 1 and LastLine from 0, hence the subtraction; a LastLine of -1
      // reads to the end.
      if (LastLine >= 0 && Tokenizer->TokenStartLine() - 1 > LastLine) break;
      tokens << Tokenizer->Token().toLower();
    }
  } catch (const Exception&) {
    // The marker keeps a list cut short by an error from matching the list of a text that was read
    // to its end.
    tokens << QStringLiteral("\x01");
  }
  return tokens;
}

// The comments among the first tokens of Tokenizer, up to the end of LastLine (-1: all).
int CountComments(std::unique_ptr<TPascalTokenizer> Tokenizer, int LastLine) {
  int count = 0;
  Tokenizer->SetUseErrorToken(true);
  Tokenizer->SetUseENoMoreTokens(false);
  try {
    for (TTokenKind kind = Tokenizer->ReadToken(); kind != tkNone; kind = Tokenizer->ReadToken()) {
      if (LastLine >= 0 && Tokenizer->TokenStartLine() - 1 > LastLine) break;
      if (kind == tkComment) ++count;
    }
  } catch (const Exception&) {
    // What was read counts.
  }
  return count;
}

// Walks depth first and descends into every child, routine or not, so a routine is listed before
// the ones nested in it.
void CollectRoutines(TCodeItem* Parent, TList& Routines) {
  for (int i = 0; i < Parent->ChildCount(); ++i) {
    TCodeItem* child = Parent->Children(i);
    if ((child->Kind() == ckProcedure || child->Kind() == ckMethodImpl) && dynamic_cast<TProcItem*>(child))
      Routines.Add(child);
    CollectRoutines(child, Routines);
  }
}

}  // namespace

bool TLocalVarNormalizer::IsActive() {
  const TPascalSortingOptions& options = VarSorting();
  // Aligning in columns does not count: with both modes at their first value, nothing is rewritten
  // even if alignment is on.
  return options.VarNormalizeMode() != vnmUnchangedVars || options.VarSortMode() != vsmUnsorted;
}

void TLocalVarNormalizer::NormalizeMethods(TList* Methods) {
  if (!IsActive()) return;
  std::vector<TProcItem*> routines;
  for (int i = 0; Methods && i < Methods->Count(); ++i) {
    // The cast is unchecked, so the list must hold TCodeItem pointers, as CollectRoutines adds
    // them; entries that are no routine drop out at the dynamic_cast.
    auto* item = static_cast<TCodeItem*>(Methods->Get(i));
    auto* proc = dynamic_cast<TProcItem*>(item);
    if (!proc || proc->LineNr() < 0) continue;
    if (proc->Impl()) proc = proc->Impl();
    // Tested again because the implementation has a line of its own, which may be missing although
    // the declaration has one.
    if (proc->LineNr() < 0) continue;
    if (std::find(routines.begin(), routines.end(), proc) == routines.end()) routines.push_back(proc);
  }
  if (routines.empty()) throw EKvToolsException(QStringLiteral("No methods selected to normalize local vars"));
  SafeStableSort(routines, [](const TProcItem* A, const TProcItem* B) { return A->LineNr() < B->LineNr(); });
  TModuleEditBatch batch(*Editor());
  // The last routine first: each rewrite leaves the lines of the routines above it in place.
  for (auto it = routines.rbegin(); it != routines.rend(); ++it) NormalizeMethod(*it);
}

void TLocalVarNormalizer::NormalizeModule() {
  TWaitCursorGuard hourglass;
  TList routines;
  // Without a module the list stays empty, and an active normaliser then raises the exception for
  // an empty selection.
  if (Module()) CollectRoutines(Module(), routines);
  NormalizeMethods(&routines);
}

void TLocalVarNormalizer::NormalizeMethod(TProcItem* Method) {
  KYX_ASSERT(Editor()->Code(), "NormalizeMethod needs an open batch");
  const std::unique_ptr<TProcItem> stub = PascalEditor()->CreateLocalRefreshedStub(Method);
  // The stub is not renewed between sections, so its line numbers hold only for what lies above
  // the last rewrite; hence the backward loop.
  for (int i = stub->ChildCount() - 1; i >= 0; --i) {
    const auto* section = dynamic_cast<const TCodeSectionItem*>(stub->Children(i));
    if (section && section->SectionKind() == cskVar) NormalizeSection(stub.get(), i);
  }
}

void TLocalVarNormalizer::NormalizeSection(TProcItem* Stub, int SectionIndex) {
  const TCodeItem* section = Stub->Children(SectionIndex);
  const TPascalSortingOptions& options = VarSorting();
  const int sectionLine = section->LineNr();
  // The section line must start with its keyword: a "var" behind the routine heading on one
  // line is left as it stands.
  if (!GetCodeLine(sectionLine).trimmed().startsWith(QStringLiteral("var"), Qt::CaseInsensitive)) return;
  // The variables of a section are not its children but the siblings that follow it; the first
  // child that is no field ends the section.
  std::vector<const TFieldItem*> fields;
  for (int i = SectionIndex + 1; i < Stub->ChildCount(); ++i) {
    const auto* field = dynamic_cast<const TFieldItem*>(Stub->Children(i));
    if (!field) break;
    fields.push_back(field);
  }
  if (fields.empty()) return;
  int lastLine = section->EndLine();
  for (const TFieldItem* field : fields) lastLine = std::max(lastLine, field->EndLine());
  // Code behind the last declaration (a "begin" on the same line) would be lost.
  {
    const TFieldItem* last = fields.back();
    // The comment is cut off first, then one semicolon in case the declaration's end does not
    // include it. What remains is foreign code: "; begin // x" leaves "begin", and the section is
    // not touched.
    QString rest = GetCodeLine(last->EndLine()).mid(std::max(last->EndPos(), 0));
    const QString comment = CommentBehindCode(GetCodeLine(last->EndLine()));
    if (!comment.isEmpty() && rest.endsWith(comment)) rest.chop(comment.size());
    rest = rest.trimmed();
    if (rest.startsWith(u';')) rest = rest.mid(1).trimmed();
    if (!rest.isEmpty()) return;
  }

  // The declarations are rebuilt from names and types: a section whose code says more (an
  // initial value, an attribute before a name, anything the model does not keep) is left as it
  // stands. Sections with directives are the question's business below.
  const bool hasDefines = SectionContainsDefines(sectionLine, lastLine);
  if (!hasDefines) {
    std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Editor()->Code());
    tokenizer->SetLinePos(sectionLine + 1, 1, false);
    QStringList written = CodeTokens(std::move(tokenizer), lastLine);
    if (!written.isEmpty() && written.first() == QStringLiteral("var")) written.removeFirst();
    // Comparing tokens ignores case, spacing and line breaks. If the code says "A: Integer = 5;"
    // and the model holds only A and Integer, the rebuilt tokens lack "=" and "5", so the section
    // stays.
    QString rebuilt;
    for (const TFieldItem* field : fields) rebuilt += Format(u"%s: %s; ", {field->Name(), field->DataName()});
    if (written != CodeTokens(TPascalTokenizer::Create(rebuilt), -1)) return;
    // A variable placed over another one must stay below it.
    if (written.contains(QStringLiteral("absolute"))) return;
  }

  // Each code line of the section belongs to the last declaration that covers it; the comment
  // behind its code goes with that declaration.
  std::map<int, size_t> owner;
  // Later declarations overwrite earlier ones. With "A: Integer; B: Byte; // n" on one line, that
  // line ends up owned by B, and so does the comment.
  for (size_t f = 0; f < fields.size(); ++f)
    for (int line = fields[f]->LineNr(); line <= fields[f]->EndLine(); ++line) owner[line] = f;
  std::vector<QStringList> comments(fields.size());
  std::vector<QStringList> prologs(fields.size());
  // The map is ordered by line, so the comments of a declaration that spans several lines keep
  // their order.
  for (const auto& [line, f] : owner) {
    const QString comment = CommentBehindCode(GetCodeLine(line));
    if (!comment.isEmpty()) comments[f] << comment;
  }
  // Comment lines above a declaration (its prolog, and comment lines the parser did not count
  // to one) go with it; blank and directive lines go.
  QString sectionComment = owner.count(sectionLine) ? QString() : CommentBehindCode(GetCodeLine(sectionLine));
  {
    int line = sectionLine + 1;
    for (size_t f = 0; f < fields.size(); ++f) {
      const int declLine = fields[f]->LineNr();
      for (; line < declLine; ++line) {
        if (owner.count(line)) continue;
        const QString text = GetCodeLine(line);
        // Inside the prolog any line that is not blank is kept, attributes too; outside it only
        // comment lines are.
        const bool inProlog = fields[f]->HasProlog() && line >= fields[f]->PrologLine();
        if ((inProlog && !text.trimmed().isEmpty()) || IsCommentOnlyLine(text)) prologs[f] << text;
      }
      // Declarations can share a line, so the maximum stops the scan from moving back.
      line = std::max(line, fields[f]->EndLine() + 1);
    }
  }

  std::vector<TNormalVar> vars;
  for (size_t f = 0; f < fields.size(); ++f) {
    TStringList prolog;
    for (const QString& text : prologs[f]) prolog.Add(text);
    // Takes off the old indentation, since each line gets the new one when it is put into the
    // fragment.
    MaxUnindentStrings(prolog, Options()->TabWidth());
    // Here "A, B: Integer" remains one entry named "A, B"; the other modes split it into A and B
    // below.
    if (options.VarNormalizeMode() == vnmUnchangedVars) {
      TNormalVar var;
      var.Name = fields[f]->Name();
      var.TypeName = fields[f]->DataName();
      var.Prolog = prolog.ToStringList();
      var.Comments = comments[f];
      vars.push_back(var);
      continue;
    }
    bool first = true;
    for (const QString& part : fields[f]->Name().split(u',')) {
      const QString name = part.trimmed();
      if (name.isEmpty()) continue;
      TNormalVar var;
      var.Name = name;
      var.TypeName = fields[f]->DataName();
      // The prolog and the comments of a split declaration stay with its first name.
      if (first) {
        var.Prolog = prolog.ToStringList();
        var.Comments = comments[f];
      }
      first = false;
      vars.push_back(var);
    }
  }
  // Has to run before the sort, which compares the combined names.
  if (options.VarNormalizeMode() == vnmCombineVars) CombineVars(vars);
  SortVars(vars);

  TStrings* fragment = Fragment();
  fragment->Clear();
  const QStringList built = BuildVarSection(vars, options.AlignVarsInColumns(), sectionComment);
  const QString outer(GetLeadWhiteSpaceCnt(sectionLine), u' ');
  const QString inner = outer + QString(Options()->BlockIndention(), u' ');
  for (int i = 0; i < built.size(); ++i) {
    const QString& line = built[i];
    fragment->Add(line.isEmpty() ? line : (i == 0 ? outer : inner) + line);
  }
  // A comment inside a declaration (not above it, not behind its code) has no place in the new
  // lines: such a section stays as it is.
  {
    std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Editor()->Code());
    tokenizer->SetLinePos(sectionLine + 1, 1, false);
    // Fewer comments in the new text than in the old lines means one would be lost. This is
    // settled before the question about directives, so nobody is asked about a section that stays
    // anyway.
    const int before = CountComments(std::move(tokenizer), lastLine);
    if (CountComments(TPascalTokenizer::Create(fragment->ToStringList().join(u'\n')), -1) < before) {
      fragment->Clear();
      return;
    }
  }
  if (hasDefines) {
    const QString text = fragment->ToStringList().join(QStringLiteral("\r\n"));
    const TModalResult answer = TMessageDlg::WarningYesNoCancel(
        Editor(), QStringLiteral("var section contains compiler defines.\rNormalize section and erase defines?\r\r") +
                      text);
    // No skips just this section and the run goes on; an answer other than Yes or No raises
    // EAbort, which also ends the loops over the remaining sections and routines.
    if (answer == mrNo) {
      fragment->Clear();
      return;
    }
    if (answer != mrYes) {
      fragment->Clear();
      throw EAbort();
    }
  }
  ReplaceFragment(nullptr, sectionLine, false, lastLine - sectionLine + 1);
}

void TLocalVarNormalizer::CombineVars(std::vector<TNormalVar>& Vars) {
  if (Vars.size() < 2) return;
  bool combined = false;
  for (size_t i = 0; i < Vars.size(); ++i)
    for (size_t j = i + 1; j < Vars.size();) {
      // A: Integer, B: Byte, C: integer become "A, C" with the spelling Integer, and B. After an
      // erase, j already points at the next variable, so it advances only when nothing was taken
      // out.
      if (QString::compare(Vars[i].TypeName.trimmed(), Vars[j].TypeName.trimmed(), Qt::CaseInsensitive) == 0) {
        Vars[i].Name += QStringLiteral(", ") + Vars[j].Name;
        Vars[i].Combined.push_back(std::move(Vars[j]));
        Vars.erase(Vars.begin() + static_cast<std::ptrdiff_t>(j));
        combined = true;
      } else {
        ++j;
      }
    }
  // Without a combination the names stay untouched; after one, the name lists of all entries are
  // trimmed and sorted. The Combined parts keep their old order, so prologs and comments follow
  // that and not the sorted names.
  if (!combined) return;
  for (TNormalVar& var : Vars) {
    QStringList names;
    for (const QString& part : var.Name.split(u',')) names << part.trimmed();
    std::vector<QString> sorted(names.begin(), names.end());
    SafeStableSort(sorted, [](const QString& A, const QString& B) { return CompareVarNames(A, B) < 0; });
    var.Name = QStringList(sorted.begin(), sorted.end()).join(QStringLiteral(", "));
  }
}

void TLocalVarNormalizer::SortVars(std::vector<TNormalVar>& Vars) {
  const TLocalVarSortMode mode = VarSorting().VarSortMode();
  if (mode == vsmUnsorted) return;
  SafeStableSort(Vars, [mode](const TNormalVar& A, const TNormalVar& B) {
    return (mode == vsmTypeName ? CompareVarTypes(A.Name, A.TypeName, B.Name, B.TypeName)
                                : CompareVarNames(A.Name, B.Name)) < 0;
  });
}

QStringList TLocalVarNormalizer::BuildVarSection(const std::vector<TNormalVar>& Vars, bool Align,
                                                 const QString& SectionComment) {
  QStringList lines;
  lines << AppendComments(QStringLiteral("var"), SectionComment.isEmpty() ? QStringList() : QStringList{SectionComment});
  // Stays 0 without Align, which makes the padding below empty. With Align and the names A and
  // Count it is 5, so A gets 4 blanks before its colon.
  qsizetype width = 0;
  if (Align)
    for (const TNormalVar& var : Vars) width = std::max(width, var.Name.size());
  for (const TNormalVar& var : Vars) {
    lines << var.Prolog;
    QStringList comments = var.Comments;
    for (const TNormalVar& part : var.Combined) {
      lines << part.Prolog;
      comments << part.Comments;
    }
    const QString blanks(std::max<qsizetype>(width - var.Name.size(), 0), u' ');
    lines << AppendComments(Format(u"%s%s: %s;", {var.Name, blanks, var.TypeName.trimmed()}), comments);
  }
  return lines;
}

bool TLocalVarNormalizer::SectionContainsDefines(int StartLine, int LastLine) const {
  try {
    std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Editor()->Code());
    tokenizer->SetUseErrorToken(true);
    tokenizer->SetUseENoMoreTokens(false);
    tokenizer->SetLinePos(StartLine + 1, 1, false);
    for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
      // Tested before the kind, so that a directive behind the section does not count.
      if (tokenizer->TokenStartLine() - 1 > LastLine) return false;
      if (kind == tkDirective) return true;
    }
  } catch (const Exception&) {
    // An unreadable section counts as holding none.
  }
  return false;
}

void TLocalVarNormalizer::GetLocalVarInsPos(TProcItem* Proc, const QString& VarName, int& InsPos,
                                            const QString& TypeName) {
  if (VarSorting().VarSortMode() == vsmUnsorted || !Proc) return;
  const std::unique_ptr<TProcItem> stub = PascalEditor()->CreateLocalRefreshedStub(Proc);
  int start = -1;
  // Searches from the end for the last variable or var section; if there is none, start stays -1
  // and InsPos keeps the caller's value.
  for (int i = stub->ChildCount() - 1; i >= 0 && start < 0; --i) {
    const auto* field = dynamic_cast<const TFieldItem*>(stub->Children(i));
    const auto* section = dynamic_cast<const TCodeSectionItem*>(stub->Children(i));
    if ((field && field->FieldKind() == fkInstance) || (section && section->SectionKind() == cskVar)) start = i;
  }
  for (int i = start; i >= 0; --i) {
    TCodeItem* child = stub->Children(i);
    if (const auto* section = dynamic_cast<const TCodeSectionItem*>(child)) {
      // Reached when no variable sorts before the new one, which then goes right below the
      // keyword. Any other section leaves InsPos alone.
      if (section->SectionKind() == cskVar) InsPos = section->LineNr() + 1;
      return;
    }
    const auto* field = dynamic_cast<const TFieldItem*>(child);
    if (!field || field->FieldKind() != fkInstance) return;
    // Walking upwards, the first variable that sorts before the new one decides. With A, C and F
    // present and sorting by name, D passes F and lands on the line after C. An equal one is
    // passed too, so the new variable goes above it.
    if (CompareBySortMode(field->Name(), field->DataName(), VarName, TypeName) < 0) {
      InsPos = field->EndLine() + 1;
      return;
    }
  }
}

// --- the class member editor's entry points --------------------------------------------------------

void TJarnexEditor::NormalizeLocalVars(TList* Methods) {
  TLocalVarNormalizer normalizer(this);
  normalizer.NormalizeMethods(Methods);
}

void TJarnexEditor::NormalizeLocalVarsInModule() {
  if (!TMessageDlg::ConfirmOKCancel(this, QStringLiteral("Normalize local vars in entire unit?"))) return;
  TLocalVarNormalizer normalizer(this);
  normalizer.NormalizeModule();
}

void TJarnexEditor::GetLocalVarInsPos(TProcItem* Proc, const QString& VarName, const QString& TypeName, int& InsPos,
                                      bool& NeedsSection) {
  TPascalModuleEditor::GetLocalVarInsPos(Proc, VarName, TypeName, InsPos, NeedsSection);
  // The inherited call has already set a position; where a section must still be created, there
  // are no variables to sort among.
  if (NeedsSection) return;
  TLocalVarNormalizer normalizer(this);
  normalizer.GetLocalVarInsPos(Proc, VarName, InsPos, TypeName);
}

}  // namespace kyx
