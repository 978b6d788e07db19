/*
 * Takes single units out of uses clauses and has whole clauses laid out anew by a formatting hook.
 * The mover reads a clause into tokens, finds the unit by cursor or by name, deletes its text
 * together with one comma and then corrects the clause item, whose end line and unit list must
 * match the text. A move also adds the unit to the clause of the other section. FUsesClause must
 * be set before the mover's helpers run, and FIsUsesClauseEmpty tells the caller afterwards that
 * the clause text is gone. The formatter picks its settings from the sorting options and the
 * active project, hands over the clause's lines and replaces them with what comes back.
 */
#include "Editing/PascalUsesClauses.h"

#include "Editing/ConditionalBlocks.h"
#include "Editing/EditResults.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/CodeItems.h"
#include "Engine/Kyx.ProjectStorage.h"
#include "Engine/ModuleItems.h"
#include "Engine/SortingOpts.h"
#include "Engine/Tokenizers.h"
#include "Engine/UsesClauses.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

#include <algorithm>
#include <vector>

namespace kyx {

// One token of a uses clause: its kind and text, its 0-based line and its 1-based columns
// (End is the column after it).
struct TClauseToken {
  TTokenKind Kind = tkNone;
  QString Text;
  int Line = 0;
  int Start = 0;
  int End = 0;
};

namespace {

// The tokens of the clause from "uses" to its ";" (comments filtered out when
// SkipComments); the clause text must start with "uses".
std::vector<TClauseToken> ReadClauseTokens(TModuleEditor& Editor, const TUsesClause* Clause, bool SkipComments) {
  std::vector<TClauseToken> result;
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Editor.Code());
  tokenizer->SetUseErrorToken(true);
  tokenizer->SetExtractNumbers(true);
  // Only comments are filtered: compiler directives stay in the list, and the search for a unit
  // steps over them.
  if (SkipComments) tokenizer->SetFilter(TTokens{tkComment});
  try {
    // The tokenizer counts characters: a leading tab is one, whatever its width on screen.
    const QString first = Editor.GetCodeLine(Clause->LineNr());
    const qsizetype lead = first.size() - TrimLeft(first).size();
    // The tokenizer takes 1-based lines and columns, the editor's are 0-based. A clause behind two
    // tabs starts at column 3.
    tokenizer->SetLinePos(Clause->LineNr() + 1, static_cast<int>(lead) + 1, false);
    for (;;) {
      const TTokenKind kind = tokenizer->ReadToken();
      // A fault ends the list early, possibly before the ";", so callers must check the size
      // before they look at a following token.
      if (kind == tkNone || kind == tkError) break;
      TClauseToken token{kind, tokenizer->Token(), tokenizer->TokenStartLine() - 1, tokenizer->TokenStartPos(),
                         tokenizer->TokenStartPos() + static_cast<int>(tokenizer->TokenView().size())};
      result.push_back(token);
      // The ";" is stored before the loop ends, so a complete clause has it as its last token.
      if (kind == tkSymbol && token.Text == u";") break;
    }
  } catch (const Exception&) {
    // What was read up to the fault is all there is.
  }
  return result;
}

bool IsComma(const TClauseToken& Token) { return Token.Kind == tkSymbol && Token.Text == u","; }

// The index of the token after the dotted unit name that starts at Index; Name gets the name.
size_t ReadPath(const std::vector<TClauseToken>& Tokens, size_t Index, QString& Name) {
  Name = Tokens[Index].Text;
  size_t i = Index + 1;
  // A dot counts only with an identifier behind it. For "System.SysUtils," the name becomes
  // "System.SysUtils" and the result is Index + 3, the comma. The name is rebuilt from tokens, so
  // white space between its parts does not get into it.
  while (i + 1 < Tokens.size() && Tokens[i].Kind == tkSymbol && Tokens[i].Text == u"." &&
         Tokens[i + 1].Kind == tkIdent) {
    Name += u'.' + Tokens[i + 1].Text;
    i += 2;
  }
  return i;
}

// Next stepped over an "in" clause with its file name, when one follows the unit's name.
size_t SkipInClause(const std::vector<TClauseToken>& Tokens, size_t Next) {
  // For "Main in 'Main.pas'" this steps over two tokens, which makes the file name the unit's last
  // token and part of the text that is cut. The tokenizer gives "in" as an identifier, so without
  // this step it would be taken for a unit.
  if (Next + 1 < Tokens.size() && Tokens[Next].Kind == tkIdent && SameText(Tokens[Next].Text, QStringLiteral("in")) &&
      Tokens[Next + 1].Kind == tkString)
    return Next + 2;
  return Next;
}

// The block of the unit whose tokens run from First to before Next (see the mover's rules):
// with the comma after it, or else with the comma before it.
TCodeBlockInfo UnitBlock(TModuleEditor& Editor, const std::vector<TClauseToken>& Tokens, size_t First, size_t Next) {
  // End columns lie one past the text. In "uses A, B, C;" B runs from 9 to 10; its comma and the
  // blank move the end to 12, where C starts, which leaves "uses A, C;". C has no comma after it,
  // so its block starts at the comma in column 10 and ends at 13, which leaves "uses A, B;". A
  // sole unit has no comma on either side and leaves "uses ;".
  const TClauseToken& last = Tokens[Next - 1];
  TCodeBlockInfo block{Tokens[First].Line, Tokens[First].Start, last.Line, last.End};
  if (Next >= Tokens.size()) return block;
  const TClauseToken& next = Tokens[Next];
  const bool restBlank = Editor.GetCodeLine(last.Line).mid(last.End - 1).trimmed().isEmpty();
  if (IsComma(next)) {
    block.EndLine = next.Line;
    block.EndPos = next.End;
    // The blank after the comma goes too, as far as the next token on that line.
    if (Next + 1 < Tokens.size() && Tokens[Next + 1].Line == next.Line) block.EndPos = Tokens[Next + 1].Start;
  } else if (!restBlank && next.Line == last.Line) {
    block.EndPos = last.End;
  }
  if (!IsComma(next) && First > 0 && IsComma(Tokens[First - 1])) {
    block.StartLine = Tokens[First - 1].Line;
    block.StartPos = Tokens[First - 1].Start;
  }
  return block;
}

}  // namespace

// --- the mover ----------------------------------------------------------------------------------------

void TPascalUsesClauseMover::Error() { throw EKvToolsException(QStringLiteral("Unable to move module")); }

void TPascalUsesClauseMover::CheckValidModuleType() {
  if (!Module() || Module()->ModuleType() != mtUnit) Error();
}

bool TPascalUsesClauseMover::GetMoveModuleInfo(TCodeBlockInfo& Block, QString& Module) {
  const std::vector<TClauseToken> tokens = ReadUsesTokens();
  int line = -1;
  int column = 0;
  if (!EditorInterface() || !EditorInterface()->GetCursorPos(line, column)) Error();
  // Columns of the cursor are 0-based, the tokens' 1-based.
  const int cursorPos = column + 1;
  // A cursor above the clause, on "uses" or directly behind it selects no unit. Indexing the first
  // token needs no check here because ReadUsesTokens raises on an empty list.
  if (line < tokens[0].Line || (line == tokens[0].Line && cursorPos <= tokens[0].End)) Error();
  return FindClauseUnit(tokens, Block, Module, [line, cursorPos](const QString&, const TClauseToken& Last) {
    // The first unit that ends beyond the cursor is the one meant, so a cursor on the comma or
    // blank behind a unit picks the next unit. In "uses A, B;" column 6 picks A and column 7 picks
    // B. Behind the last unit nothing matches and the caller raises the error.
    return Last.Line > line || (Last.Line == line && Last.End > cursorPos);
  });
}

bool TPascalUsesClauseMover::GetRemoveModuleInfo(const QString& Module, TCodeBlockInfo& Block) {
  QString found;
  // The whole dotted name has to match, without regard to case: "SysUtils" does not find
  // "System.SysUtils".
  return FindClauseUnit(ReadUsesTokens(), Block, found,
                        [&Module](const QString& Name, const TClauseToken&) { return SameText(Name, Module); });
}

std::vector<TClauseToken> TPascalUsesClauseMover::ReadUsesTokens() {
  std::vector<TClauseToken> tokens = ReadClauseTokens(*Editor(), FUsesClause, true);
  // Stale line numbers would make the tokenizer start on other text. This test raises before
  // anything is deleted, and lets callers rely on token 0 being "uses".
  if (tokens.empty() || tokens[0].Kind != tkIdent || !SameText(tokens[0].Text, QStringLiteral("uses"))) Error();
  return tokens;
}

// Shared walk of the move and the removal, which differ only in Wanted. It gets the full unit name
// and the unit's last token, the file name included. Block and Module are written only on a match.
bool TPascalUsesClauseMover::FindClauseUnit(const std::vector<TClauseToken>& Tokens, TCodeBlockInfo& Block,
                                            QString& Module,
                                            const std::function<bool(const QString&, const TClauseToken&)>& Wanted) {
  size_t i = 1;
  while (i < Tokens.size()) {
    if (Tokens[i].Kind != tkIdent) {
      ++i;
      continue;
    }
    QString name;
    const size_t next = SkipInClause(Tokens, ReadPath(Tokens, i, name));
    if (Wanted(name, Tokens[next - 1])) {
      Block = UnitBlock(*Editor(), Tokens, i, next);
      Module = name;
      return true;
    }
    i = next;
  }
  return false;
}

void TPascalUsesClauseMover::MoveModule(TUsesClause* Item, bool) {
  CheckValidModuleType();
  if (!Item) Error();
  FUsesClause = Item;
  FIsUsesClauseEmpty = false;
  // One batch spans the deletion, the insertion into the other clause and the removal of an
  // emptied clause.
  TModuleEditBatch batch(*Editor());
  int cursorLine = -1;
  int cursorColumn = 0;
  const bool hasCursor = EditorInterface() && EditorInterface()->GetCursorPos(cursorLine, cursorColumn);
  TCodeBlockInfo block;
  QString module;
  if (!GetMoveModuleInfo(block, module)) Error();
  DeleteBlock(Item, block, false);
  if (block.EndLine > block.StartLine) Item->SetEndLine(std::max(Item->LineNr(), Item->EndLine() - (block.EndLine - block.StartLine)));
  // The item must lose the unit before AddToUsesClause runs, because a public addition ends with a
  // search of the implementation clause for the same unit.
  Item->RemoveUnit(module);
  // The direction comes from the clause's own visibility, not from the second parameter: a public
  // or default clause sends the unit to the implementation, any other to the interface.
  const bool toPublic = !(Item->Visibility() >= scPublic || Item->Visibility() == scDefault);
  PascalEditor()->AddToUsesClause(toPublic, module, false);
  // The edits may have shortened the text, so the old cursor is restored only on a line that still
  // exists and its column is cut to that line's length.
  if (hasCursor && cursorLine >= 0 && cursorLine < Editor()->Code()->Count())
    EditorInterface()->SetCursorPos(cursorLine, std::min(cursorColumn, static_cast<int>(GetCodeLine(cursorLine).size())));
  RemoveEmptyUsesClause();
}

void TPascalUsesClauseMover::RemoveModule(TUsesClause* Item, const QString& Module) {
  CheckValidModuleType();
  if (!Item) Error();
  FUsesClause = Item;
  // The flag is reset on every call, so one mover can remove several units in turn as long as the
  // caller stops once the clause is empty.
  FIsUsesClauseEmpty = false;
  TModuleEditBatch batch(*Editor());
  TCodeBlockInfo block;
  if (!GetRemoveModuleInfo(Module, block)) Error();
  DeleteBlock(Item, block, false);
  if (block.EndLine > block.StartLine) Item->SetEndLine(std::max(Item->LineNr(), Item->EndLine() - (block.EndLine - block.StartLine)));
  Item->RemoveUnit(Module);
  RemoveEmptyUsesClause();
}

void TPascalUsesClauseMover::RemoveEmptyUsesClause() {
  if (!FUsesClause || FUsesClause->LineNr() < 0) return;
  // Comments are kept in this reading, so a clause with a comment or directive between "uses" and
  // ";" does not count as empty and its text survives.
  const std::vector<TClauseToken> tokens = ReadClauseTokens(*Editor(), FUsesClause, false);
  if (tokens.size() < 2 || tokens[0].Kind != tkIdent || !SameText(tokens[0].Text, QStringLiteral("uses")) ||
      tokens[1].Kind != tkSymbol || tokens[1].Text != u";")
    return;
  const int line = FUsesClause->LineNr();
  const TCodeBlockInfo block{line, 1, tokens[1].Line, tokens[1].End};
  // The lines the block spans, and a blank line after it, go when nothing else stands on them.
  const bool blankAfter = IsEmptyCodeLine(tokens[1].Line + 1) &&
                          GetCodeLine(tokens[1].Line).mid(tokens[1].End - 1).trimmed().isEmpty();
  const int countBefore = Editor()->Code()->Count();
  DeleteBlock(FUsesClause, block, false);
  if (blankAfter) {
    const int deleted = countBefore - Editor()->Code()->Count();
    Editor()->DeleteLines(FUsesClause, tokens[1].Line + 1 - deleted, 1);
  }
  // Only the text is gone here. The clause item is still in the module, and the caller has to
  // delete it when it sees this flag.
  FIsUsesClauseEmpty = true;
}

// --- the formatter hand-off --------------------------------------------------------------------------

TPascalUsesClauseFormatter::TPascalUsesClauseFormatter(TModuleEditor* AEditor, bool AlternateMode, bool UseEditResult)
    : TPascalEditorTool(AEditor),
      FAlternateMode(AlternateMode),
      FIndention(std::max(AEditor->Options()->BlockIndention(), 0), u' '),
      FUseEditResult(UseEditResult),
      FUsesList(std::make_unique<TStringList>()) {}

TPascalUsesClauseFormatter::~TPascalUsesClauseFormatter() = default;

void TPascalUsesClauseFormatter::Execute(TModuleEditor* AEditor, TList* AList, bool AlternateMode) {
  TPascalUsesClauseFormatter formatter(AEditor, AlternateMode, true);
  formatter.NormalizeUsesClauses(AList);
}

void TPascalUsesClauseFormatter::Execute(TModuleEditor* AEditor, TUsesClause* ATarget, bool AlternateMode,
                                         bool UseEditResult) {
  TPascalUsesClauseFormatter formatter(AEditor, AlternateMode, UseEditResult);
  formatter.NormalizeUsesClause(ATarget);
}

void TPascalUsesClauseFormatter::NormalizeUsesClauses(TList* AList) {
  if (!AList) return;
  std::vector<TUsesClause*> clauses;
  // The list must hold TCodeItem pointers, since the cast from the untyped entry is unchecked;
  // items that are not uses clauses are passed over.
  for (int i = 0; i < AList->Count(); ++i)
    if (auto* clause = dynamic_cast<TUsesClause*>(static_cast<TCodeItem*>(AList->Get(i)))) clauses.push_back(clause);
  std::stable_sort(clauses.begin(), clauses.end(),
                   [](const TUsesClause* A, const TUsesClause* B) { return A->LineNr() < B->LineNr(); });
  TModuleEditBatch batch(*Editor());
  // Clauses are handled from the bottom up, so a change in one clause's line count does not shift
  // the clauses still to come.
  for (auto clause = clauses.rbegin(); clause != clauses.rend(); ++clause) {
    FCurrentClause = *clause;
    InternalNormalizeUsesClause();
  }
}

void TPascalUsesClauseFormatter::NormalizeUsesClause(TUsesClause* Clause) {
  if (!Clause) return;
  TModuleEditBatch batch(*Editor());
  FCurrentClause = Clause;
  InternalNormalizeUsesClause();
}

void TPascalUsesClauseFormatter::InternalNormalizeUsesClause() {
  const bool isUnit = Module() && Module()->ModuleType() == mtUnit;
  const TPascalSortingOptions* sorting = SortingOptions(lanPascal);
  // The alternate mode inverts the option: off with alternate gives single lines, on with
  // alternate gives wrapped lines. Outside a unit the result is single lines whatever the two say.
  const bool forceSingleLines = (sorting && sorting->ForceSingleLineUses()) != FAlternateMode || !isUnit;
  const bool groupAndSort = sorting && sorting->GroupAndSortUsesClause() && isUnit;
  ExecuteNormalizer(forceSingleLines, groupAndSort);
}

void TPascalUsesClauseFormatter::ExecuteNormalizer(bool ForceSingleLines, bool GroupAndSort) {
  const auto& formatter = EditingHooks().UsesClauseFormatter;
  if (!formatter) TModuleEditor::NotImplemented(QStringLiteral("TUsesClauseFormatter"));
  TUsesClause* clause = FCurrentClause;
  if (!clause || clause->LineNr() < 0) return;
  TUsesClauseFormatterSetup setup;
  const TPascalSortingOptions* sorting = SortingOptions(lanPascal);
  // The custom width replaces the editor's wrap margin only while its own option is on.
  setup.MaxLineLength =
      sorting && sorting->CustomUsesWrapWidth() ? sorting->UsesWrapWidth() : Options()->WrapMargin();
  setup.Indentation = static_cast<int>(FIndention.size());
  setup.Compressed = !ForceSingleLines;
  const QString libraryPath = EditingHooks().LibraryPath();
  if (const std::optional<TActiveProjectFacts> project = EditingHooks().ActiveProject()) {
    setup.ModuleUnits = project->ModuleNames;
    // The project's own path stands before the library path, so its folders come first in the
    // search order.
    const QString searchPath =
        project->UnitSearchPath.isEmpty() ? libraryPath : project->UnitSearchPath + u';' + libraryPath;
    setup.SearchPath = EditingHooks().ExpandRootMacro(searchPath);
    setup.UnitAliases = project->UnitAliases;
    setup.UnitScopeNames = project->UnitScopeNames;
    // GroupAndSort reaches the formatter only through these names, so without an active project it
    // has no effect.
    if (GroupAndSort) setup.GroupNames = ProjectStorage()->ReadUsesClauseGroupNames(QStringLiteral("<UnitScopeNames>"));
  } else {
    setup.SearchPath = EditingHooks().ExpandRootMacro(libraryPath);
  }
  const int first = clause->HasProlog() ? clause->PrologLine() : clause->LineNr();
  // A clause whose conditional branches each end it with their own ";" ends in the model at
  // the last ";": its lines go on to the directive that closes the block.
  int last = clause->EndLine();
  if (const TStrings* lines = Editor()->Code()) {
    const TConditionalBlocks blocks(*lines, first, 1, last);
    for (const TConditionalBlocks::TBlock& block : blocks.Blocks())
      if (block.Open >= first && block.Open <= clause->EndLine() && block.Close > last) last = block.Close;
  }
  // The lines are framed as a small complete unit, whatever the type of the module they come from.
  TStringList code;
  code.Add(QStringLiteral("unit temp;"));
  code.Add(QStringLiteral("interface"));
  for (int i = first; i <= last; ++i) code.Add(GetCodeLine(i));
  code.Add(QStringLiteral("implementation"));
  code.Add(QStringLiteral("end."));
  TStrings* fragment = Fragment();
  fragment->Clear();
  formatter(setup, code, *fragment);
  // An empty result leaves the clause and its item as they were.
  if (fragment->Count() == 0) return;
  const int line = clause->LineNr();
  ReplaceFragment(clause, line, false, last - line + 1);
  clause->SetEndLine(line + fragment->Count() - 1);
  clause->SetHeaderEndLine(clause->EndLine());
  if (FUseEditResult) {
    Editor()->EditResult()->AddMember(line);
    Editor()->EditResult()->SetEditorLines(line, line, -1);
  }
}

}  // namespace kyx
