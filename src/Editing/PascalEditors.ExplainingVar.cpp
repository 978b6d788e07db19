/*
 * Puts the selected expression into a new variable: an assignment is inserted ahead of the
 * statement, and the selection or all matching occurrences are replaced by the variable's name.
 * The line for the assignment is found first, because it decides which occurrences can use the
 * variable. The routine body and the expression are then turned into token lists, and the indices
 * of the matches drive both the dialog and the replacement. Token positions describe the text as
 * it was read, so matches are replaced from the last to the first and the assignment is inserted
 * after them.
 */
#include "Editing/PascalEditors.ExplainingVar.h"

#include "Editing/EditingHooks.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/Tokenizers.h"
#include "Parser/PascalParamDetectors.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DataTyp.h"
#include "World/DebugLog.h"
#include "World/Kyx.Messaging.h"

namespace kyx {

namespace {

const QString NotInImplementation = QStringLiteral("Operation only allowed on procedure and method implementations");

// A tokenizer over the code lines that skips comments and reads numbers as numbers.
std::unique_ptr<TPascalTokenizer> BodyTokenizer(const TStrings* Lines) {
  // The body and the expression both go through these settings. With different ones, the same
  // source text could give different tokens and no longer match.
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Lines);
  tokenizer->SetFilter(TTokens{tkComment});
  tokenizer->SetExtractNumbers(true);
  tokenizer->SetUseErrorToken(true);
  return tokenizer;
}

QString LeadingWhiteSpace(const QString& Line) {
  qsizetype count = 0;
  while (count < Line.size() && (Line[count] == u' ' || Line[count] == u'\t')) ++count;
  return Line.left(count);
}

}  // namespace

void TPascalModuleEditor::AddExplainingVar() {
  TPascalExplainingVarRefactoring refactoring(this);
  refactoring.AddExplainingVar();
}

TPascalExplainingVarRefactoring::TPascalExplainingVarRefactoring(TModuleEditor* AEditor)
    : TPascalEditorTool(AEditor) {}

void TPascalExplainingVarRefactoring::AddExplainingVar() {
  TEditorInterface* view = EditorInterface();
  TRect selection;
  if (!view || !view->GetSelRect(selection)) return;
  TPascalModuleEditor* editor = PascalEditor();
  // Runs before the cursor is looked up, since the line numbers of the items must fit the text as
  // it is now.
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  // The item at the cursor must be a routine implementation, and the selection inside its body
  // (a method declaration without implementation has no implementation link either).
  int cursorLine = -1;
  int cursorColumn = 0;
  TProcItem* proc = nullptr;
  if (!editor->GetImplementationAtCursor(cursorLine, cursorColumn, proc) || selection.Top < proc->BeginLine())
    throw EKvToolsException(NotInImplementation);
  FExpression = view->GetSelText().trimmed();
  if (FExpression.isEmpty()) throw EKvToolsException(QStringLiteral("No text selected to extract"));

  // Counted inside the batch and reported after it.
  int skipped = 0;
  {
    TModuleEditBatch batch(*editor);
    Fragment()->Clear();
    int assignmentLine = -1;
    LocateAssignmentLine(proc, selection, assignmentLine);
    LoadCodeTokens(proc);
    LoadExpressionTokens(FExpression);
    QPoint firstSkipped;
    FindSimilarExpressions(assignmentLine, firstSkipped);
    // An occurrence above the assignment line would read the variable before it has a value, so it
    // is never replaced. A y of -1 means there is none; otherwise a refusal moves the cursor to
    // the first one and aborts.
    if (firstSkipped.y() >= 0 &&
        !TMessageDlg::ConfirmOKCancel(editor, QStringLiteral("Selected expression also occurs before determined "
                                                             "variable initializaton line.\r\nContinue anyway?"))) {
      view->SetCursorPos(firstSkipped.y(), firstSkipped.x());
      Abort();
    }

    TLocalVarData data;
    InitLocalVarData(QStringLiteral("Value"), data, lanPascal, lemExplainingVar);
    DetectExplainingVarType(data);
    data.Options.Include(lvoReplaceExpressions);
    const int matches = FExpressionTokenIndices.Count();
    data.ExpressionCount = matches;
    // The stored choice is read, and saved again below, only when there is more than one match, so
    // a single match does not change the user's setting.
    if (matches > 1) data.ReplaceAllExpressions = Options()->ReplaceAllExpressions();
    if (!editor->EditNewProcVar(proc, data)) return;
    if (matches > 1) Options()->SetReplaceAllExpressions(data.ReplaceAllExpressions);

    const QString indentation = LeadingWhiteSpace(GetCodeLine(selection.Top));
    // Replacing comes before inserting the assignment, which would shift the lines that the
    // selection and the tokens refer to. Without matches, for instance when the body does not
    // start with begin, the selection itself is replaced.
    if (data.ReplaceAllExpressions && matches > 0) {
      skipped = ReplaceAllMatches(data.Name);
    } else {
      TCodeBlockInfo block;
      block.StartLine = selection.Top;
      // Selection columns count from 0 and block positions from 1, while lines count from 0 in
      // both. Columns 4 to 9 become positions 5 to 10.
      block.StartPos = selection.Left + 1;
      block.EndLine = selection.Bottom;
      block.EndPos = selection.Right + 1;
      editor->ReplaceBlock(nullptr, block, true, data.Name);
    }

    // The keyword stays empty for a local variable, which is declared separately by
    // AddLocalVarDeclaration below.
    QString keyword;
    if (data.Scope == TLocalVarEditScope::InlineVar) keyword = QStringLiteral("var ");
    if (data.Scope == TLocalVarEditScope::InlineConst) keyword = QStringLiteral("const ");
    TStrings* fragment = Fragment();
    fragment->Clear();
    fragment->Add(indentation + keyword + data.Name + QStringLiteral(" := ") + FExpression + u';');
    // Inline declarations go where the statement starts, as the local assignment does: the
    // cursor line may lie inside a statement that spans several lines.
    editor->InsertFragment(nullptr, assignmentLine, false);
    // Declaring a local variable can add lines above the statement. The track follows the
    // statement, so that the cursor ends up on the new assignment.
    TLinetrack statement = CreateLineTrack(assignmentLine);
    if (data.Scope == TLocalVarEditScope::Local) editor->AddLocalVarDeclaration(proc, data.Name, data.DataName);
    view->SetCursorPos(statement.Line(), static_cast<int>(indentation.size()));
    FreeLineTrack(statement);
    editor->CheckReferencedType(data.DataName, false);
  }
  if (skipped > 0) {
    EditingHooks().ShowMessages();
    TInfoDialogMessage::Execute(
        editor, Format(u"Skipped cases (%d) where the selected expression is assigned to, to avoid changing semantics",
                       {skipped}));
  }
}

// Works backwards so that a replacement cannot move a match still to be done, which may lie on the
// same line. Returns how many matches were left alone because they are assigned to.
int TPascalExplainingVarRefactoring::ReplaceAllMatches(const QString& Name) {
  TPascalModuleEditor* editor = PascalEditor();
  const QString fileName = Module() ? Module()->FileName() : QString();
  const int length = FExpressionTokens.Count();
  int skipped = 0;
  for (int i = FExpressionTokenIndices.Count() - 1; i >= 0; --i) {
    const int first = FExpressionTokenIndices[i];
    const TTokenListEntry* start = FCodeTokens[first];
    // Replacing the target of an assignment would store the value in the new variable instead of
    // the original place.
    if (start->Tagged()) {
      ++skipped;
      if (EditingHooks().AddMessage)
        EditingHooks().AddMessage(fileName, QStringLiteral("Skipped assignment to expression"),
                                  start->Position().x() + 1, start->Position().y() + 1);
      continue;
    }
    // For "A + B" starting at column 4, the last token is B at column 8 with length 1. The block
    // then runs from position 5 to 10, just behind the B.
    const TTokenListEntry* last = FCodeTokens[first + length - 1];
    TCodeBlockInfo block;
    block.StartLine = start->Position().y();
    block.StartPos = start->Position().x() + 1;
    block.EndLine = last->Position().y();
    block.EndPos = last->Position().x() + static_cast<int>(last->Token().size()) + 1;
    editor->ReplaceBlock(nullptr, block, true, Name);
  }
  return skipped;
}

void TPascalExplainingVarRefactoring::LocateAssignmentLine(TProcItem* Item, const TRect& SelRect,
                                                           int& AssignmentLine) {
  const int beginLine = Item->BeginLine();
  // The result counts lines from 0 and starts as the line below begin, which also serves when the
  // scan fails at once.
  AssignmentLine = beginLine + 1;
  try {
    std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Editor()->Code());
    tokenizer->SetFilter(TTokens{tkComment, tkDirective});
    tokenizer->SetUseErrorToken(true);
    // The tokenizer counts lines from 1, hence the added one here and the subtracted one in the
    // loop.
    tokenizer->SetLinePos(beginLine + 1, 1, false);
    for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
      const int line = tokenizer->TokenStartLine() - 1;
      if (tokenizer->IsIdentToken(u"begin") || tokenizer->IsIdentToken(u"try") || tokenizer->IsSymbolToken(u";"))
        AssignmentLine = line + 1;
      if (line >= SelRect.Top) break;
    }
  } catch (const Exception& E) {
    // Code that cannot be tokenized is only logged; the last line found so far is used.
    OutputDebugStrFmt(u"LocateAssignmentLine: %s", {E.Message()}, 0);
  }
  while (AssignmentLine < SelRect.Top && IsEmptyCodeLine(AssignmentLine)) ++AssignmentLine;
  AssignmentLine = std::min(AssignmentLine, SelRect.Top);
}

void TPascalExplainingVarRefactoring::LoadCodeTokens(TProcItem* Item) {
  FCodeTokens.Clear();
  std::unique_ptr<TPascalTokenizer> tokenizer = BodyTokenizer(Editor()->Code());
  tokenizer->SetLinePos(Item->BeginLine() + 1, std::max(Item->BeginPos(), 1), false);
  // Any other body, such as an asm block, leaves the list empty, and then there are no matches.
  if (tokenizer->ReadToken() != tkIdent || !tokenizer->IsIdentToken(u"begin")) return;
  const int endLine = Item->BodyEndLine() + 1;
  const int endPos = Item->BodyEndPos();
  // Starts with the begin token that was already read, so it becomes the first entry of the list.
  for (TTokenKind kind = tokenizer->TokenKind(); kind != tkNone; kind = tokenizer->ReadToken()) {
    const int line = tokenizer->TokenStartLine();
    const int pos = tokenizer->TokenStartPos();
    if (line > endLine || (line == endLine && pos > endPos)) {
      OutputDebugStrFmt(u"Terminating at %d:%d before token: %s", {line, pos, tokenizer->Token()}, 0);
      break;
    }
    FCodeTokens.AddToken(kind, tokenizer->Token(), QPoint(pos - 1, line - 1));
  }
}

// No positions are stored, as these tokens serve only for comparison; places in the text are taken
// from the code tokens.
void TPascalExplainingVarRefactoring::LoadExpressionTokens(const QString& Expression) {
  FExpressionTokens.Clear();
  TStringList lines;
  lines.SetText(Expression);
  std::unique_ptr<TPascalTokenizer> tokenizer = BodyTokenizer(&lines);
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken())
    FExpressionTokens.AddToken(kind, tokenizer->Token());
}

void TPascalExplainingVarRefactoring::FindSimilarExpressions(int AssignmentLineNumber, QPoint& FirstSkippedMatchPos) {
  FirstSkippedMatchPos = QPoint(-1, -1);
  FExpressionTokenIndices.Clear();
  const int length = FExpressionTokens.Count();
  int start = 0;
  int index = -1;
  // An expression without tokens, such as a selected comment, finds nothing. The length check is
  // also what lets the search end, as each round moves on by that length.
  while (length > 0 && FCodeTokens.FindSubList(FExpressionTokens, start, index)) {
    TTokenListEntry* entry = FCodeTokens[index];
    if (entry->Position().y() >= AssignmentLineNumber) {
      FExpressionTokenIndices.Add(index);
      TTokenListEntry* next = nullptr;
      // A match directly followed by := is being assigned to, like Arr[I] in "Arr[I] := 0". The
      // tag on its first token makes ReplaceAllMatches skip it; TryGet covers a match at the very
      // end of the list.
      if (FCodeTokens.TryGet(index + length, next) && next->Kind() == tkSymbol && next->Token() == u":=")
        entry->SetTagged(true);
    } else if (FirstSkippedMatchPos.y() < 0) {
      FirstSkippedMatchPos = entry->Position();
    }
    // Goes on behind the match, so matches never overlap: one of three tokens at index 7 continues
    // the search at 10.
    start = index + length;
  }
}

// Relies on the cursor being in a routine body, which AddExplainingVar has checked before.
void TPascalExplainingVarRefactoring::DetectExplainingVarType(TLocalVarData& Data) {
  TPascalModuleEditor* editor = PascalEditor();
  int line = -1;
  int column = 0;
  TProcItem* procImpl = nullptr;
  const bool inBody = editor->GetImplementationAtCursor(line, column, procImpl);
  KYX_ASSERT(inBody, "DetectExplainingVarType needs the cursor in a routine body");
  try {
    TCodeItem* container = nullptr;
    TCodeItem* item = nullptr;
    editor->GetContainerAndItem(container, item);
    std::unique_ptr<TCustomPascalParamDetector> detector = editor->CreateParamDetectorInstance(container, procImpl);
    // The locals must be known before the type is asked for, since the expression may refer to
    // them.
    detector->BuildLocals(procImpl);
    QString typeName = detector->GetExpressionType(FExpression);
    TPascalModuleEditor::ProposeTypeByName(*detector, Data.Name, typeName);
    // A blank result leaves the type that InitLocalVarData set.
    if (!typeName.trimmed().isEmpty()) Data.DataName = typeName;
  } catch (const Exception&) {
    // The type is a proposal; the dialog keeps the default one.
  }
}

}  // namespace kyx
