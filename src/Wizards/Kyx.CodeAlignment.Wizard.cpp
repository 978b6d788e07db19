/*
 * Pads the selected lines with blanks so that chosen tokens stand in common columns. Run checks
 * the selection, copies its lines, asks the dialog slot for the token set and hands both to
 * DoAlignment, which measures and pads one token at a time. The chosen set is shared state:
 * ShowDialog stores it on OK and Run reads it back from StoredCodeAlignments.
 */
#include "Wizards/Kyx.CodeAlignment.Wizard.h"

#include "Editing/EditorInterfaces.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/Types.h"
#include "World/Kyx.Exceptions.h"

#include <algorithm>
#include <memory>

namespace kyx {

namespace {

const QString SSelectMultipleLines = QStringLiteral("Please, select multiple lines of text to align");

bool IsComment(TTokenKind Kind) { return Kind == tkComment; }

bool IsCommentToken(TCodeAlignmentToken Token) {
  return Token == catSlashComment || Token == catBraceComment || Token == catStarComment;
}

}  // namespace

TCodeAlignmentDialogProc& CodeAlignmentDialogProc() {
  static TCodeAlignmentDialogProc proc = [](TCodeAlignmentTokens& Tokens) {
    Tokens = StoredCodeAlignments();
    return true;
  };
  return proc;
}

TCodeAlignmentTokens& StoredCodeAlignments() {
  static TCodeAlignmentTokens tokens;
  return tokens;
}

int TCodeAlignmentWizard::LastTokenPositionInLine(const QString& Line, TCodeAlignmentToken Token) {
  const QStringView text = CodeAlignmentTokens[Token];
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Line);
  tokenizer->SetUseErrorToken(true);
  tokenizer->SetCommentMode(cmCopy);
  int result = 0;
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone && kind != tkError; kind = tokenizer->ReadToken()) {
    if (tokenizer->TokenStartLine() > 1) break;
    const QStringView token = tokenizer->TokenView();
    // Whole tokens are compared, so a colon inside a string literal does not count. In "a: b: c"
    // the colons start at columns 2 and 5, and 5 is kept.
    const bool counted = IsComment(kind) ? IsCommentToken(Token) && token.startsWith(text) : token == text;
    if (counted) result = tokenizer->TokenStartPos();
  }
  return result;
}

int TCodeAlignmentWizard::LastTokenPosition(const QStringList& Lines, TCodeAlignmentToken Token) {
  int result = 0;
  for (const QString& line : Lines) result = std::max(result, LastTokenPositionInLine(line, Token));
  return result;
}

void TCodeAlignmentWizard::AlignTokenAtColumn(QStringList& Lines, TCodeAlignmentToken Token, int Column) {
  KYX_ASSERT(Column >= 1, "The alignment column must be at least 1");
  for (QString& line : Lines) {
    const int position = LastTokenPositionInLine(line, Token);
    // With the token at column 3 and Column 6, three blanks go in at index 2. Lines without the
    // token have position 0 and stay as they are.
    if (position > 0 && position < Column) line.insert(position - 1, QString(Column - position, u' '));
  }
}

void TCodeAlignmentWizard::DoAlignment(QStringList& Lines, TCodeAlignmentTokens Tokens) {
  int positions[CodeAlignmentTokenCount] = {};
  for (int t = 0; t < CodeAlignmentTokenCount; ++t) {
    const auto token = static_cast<TCodeAlignmentToken>(t);
    if (Tokens.Contains(token)) positions[t] = LastTokenPosition(Lines, token);
  }
  for (;;) {
    int next = -1;
    for (int t = 0; t < CodeAlignmentTokenCount; ++t)
      if (positions[t] > 0 && (next < 0 || positions[t] < positions[next])) next = t;
    if (next < 0) break;
    const auto token = static_cast<TCodeAlignmentToken>(next);
    // Measured again because padding an earlier token may have pushed this one right. In "a: bbb =
    // 1" and "abc: c = 1" both equal signs start at column 8; aligning the colons at 4 moves the
    // first to 10, so 10 becomes the column.
    const int column = LastTokenPosition(Lines, token);
    if (column > 0) AlignTokenAtColumn(Lines, token, column);
    // Zero marks the token as done, so each pass retires one token and the loop ends.
    positions[next] = 0;
  }
}

bool TCodeAlignmentWizard::ShowDialog() {
  TCodeAlignmentTokens tokens;
  const TCodeAlignmentDialogProc& proc = CodeAlignmentDialogProc();
  if (!proc || !proc(tokens)) return false;
  StoredCodeAlignments() = tokens;
  return true;
}

void TCodeAlignmentWizard::Run() {
  TEditorInterface* view = EditorInterface();
  TRect selection;
  if (!view || !view->GetSelRect(selection)) throw EKvToolsException(SSelectMultipleLines);
  int last = selection.Bottom;
  if (selection.Right == 0 && last > selection.Top) --last;
  if (last - selection.Top < 1) throw EKvToolsException(SSelectMultipleLines);
  TModuleEditBatch batch(*Editor());
  TStrings* code = batch.Code();
  if (selection.Top < 0 || last >= code->Count()) throw EKvToolsException(SSelectMultipleLines);
  QStringList lines;
  for (int i = selection.Top; i <= last; ++i) lines.append(code->Get(i));
  // Asked last, so that an unusable selection is reported before the user sees the dialog.
  if (!ShowDialog()) return;
  const QStringList before = lines;
  DoAlignment(lines, StoredCodeAlignments());
  if (lines == before) return;
  TStrings* fragment = Fragment();
  fragment->Clear();
  fragment->AddStrings(lines);
  // Padding neither adds nor removes lines, so the new line count is also the old one.
  ReplaceFragment(nullptr, selection.Top, false, static_cast<int>(lines.size()));
}

void InitializeCodeAlignmentWizard() { RegisterModuleEditorWizard(ModuleEditorWizardClassOf<TCodeAlignmentWizard>()); }

void FinalizeCodeAlignmentWizard() { UnregisterModuleEditorWizard(ModuleEditorWizardClassOf<TCodeAlignmentWizard>()); }

}  // namespace kyx
