/*
 * Finds the chain of operands around the cursor by reading the routine's body token by token from
 * its "begin", then selects it in the editor. DoAdjustSelection works in two passes over one
 * tokenizer: up to the token under the cursor, noting where the expression starts and which
 * brackets are open, then onward to where the chain ends. The token tests (operator, reset,
 * bracket, token end) judge whatever token was read last, so a ReadToken call changes their
 * answers and their order matters. The Pascal class supplies the tokenizer and the language rules,
 * and the start-up hook builds a fresh wizard for each run.
 */
#include "Wizards/KyxParenthesesWizards.h"

#include "Editing/EditingHooks.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"

#include <QString>

namespace kyx {

namespace {

// InCommaList looks for the word with a comma on both sides, so the lists need their outer commas:
// "o" searches for ",o," and does not match inside "or". Words must be entered in lower case.
const QString OperatorWords = QStringLiteral(",and,as,div,in,is,mod,not,or,shl,shr,xor,");
const QString OperatorSymbols = QStringLiteral(",*,/,+,-,=,>,<,<>,<=,>=,");

// Whether A lies before B: a smaller line, or the same line and a smaller column.
bool Before(TPoint A, TPoint B) { return A.Y < B.Y || (A.Y == B.Y && A.X < B.X); }

bool InCommaList(const QString& List, QStringView Word) {
  return List.contains(u',' + Word.toString() + u',');
}

}  // namespace

// --- TBraceStack ----------------------------------------------------------------------------

void TBraceStack::PushBrace(QChar AChar, TPoint APosition) { Add(new TBraceItem(AChar, APosition)); }

void TBraceStack::PopBrace(QChar AChar) {
  const QChar opening = AChar == u')' ? QChar(u'(') : AChar == u']' ? QChar(u'[') : QChar();
  const TBraceItem* last = Last();
  if (last && !opening.isNull() && last->Char() == opening) Delete(Count() - 1);
}

TPoint TBraceStack::CurrentPosition() const {
  const TBraceItem* last = Last();
  return last ? last->Position() : TPoint{0, 0};
}

// --- TParenthesesWizard ---------------------------------------------------------------------

TParenthesesWizard::TParenthesesWizard(TModuleEditor& AEditor) : FEditor(AEditor) {}

TParenthesesWizard::~TParenthesesWizard() = default;

// Calls the virtual CreateTokenizer, so it has to run from a concrete class's constructor; during
// the base constructor the override is not reachable yet.
void TParenthesesWizard::InitTokenizer() {
  FTokenizer = CreateTokenizer();
  FTokenizer->SetExtractNumbers(true);
  // Unreadable text (an unclosed string) is a token of its own, not an exception.
  FTokenizer->SetUseErrorToken(true);
  FTokenizer->SetFilter(TTokens{tkComment, tkDirective});
}

TPoint TParenthesesWizard::BlockEndPosition(const TProcItem& Routine) const {
  return TPoint{Routine.BodyEndPos(), Routine.BodyEndLine()};
}

// The tokenizer counts lines and columns from 1, positions here from 0, hence the two
// subtractions.
TPoint TParenthesesWizard::TokenEnd() const { return TPoint{FTokenizer->CurPos() - 1, FTokenizer->LineNr() - 1}; }

bool TParenthesesWizard::IsBracketToken(QStringView Brackets) const {
  if (FTokenizer->TokenKind() != tkSymbol) return false;
  const QStringView token = FTokenizer->TokenView();
  return token.size() == 1 && Brackets.contains(token[0]);
}

void TParenthesesWizard::DoAdjustSelection() {
  TEditorInterface* view = FEditor.EditorInterface();
  TModuleItem* module = FEditor.GetModule();
  if (!view || !module) return;
  int cursorLine = 0;
  int cursorColumn = 0;
  if (!view->GetCursorPos(cursorLine, cursorColumn)) return;
  const TPoint cursor{cursorColumn, cursorLine};
  auto* routine = dynamic_cast<TProcItem*>(module->LineColumnToItem(cursorLine, cursorColumn));
  if (!routine || routine->Impl()) return;
  if (!LocateBlockStart(*routine)) return;

  TKvBaseTokenizer& tokenizer = *FTokenizer;
  // Lags one token behind: it tells whether the token before the current one was a reset token.
  // Starting as true makes the first token after "begin" open an expression. In "x := a + b" the
  // ":=" sets it, so selStart moves to "a" and stays there.
  bool reset = true;
  TPoint selStart = TokenEnd();
  TPoint selEnd = selStart;
  TPoint lastComma = selStart;
  TPoint previous = selStart;
  TBraceStack braces;

  // Up to the token under the cursor.
  for (;;) {
    previous = TokenEnd();
    if (tokenizer.ReadToken() == tkNone) return;
    if (reset) selStart = TPoint{tokenizer.TokenStartPos() - 1, tokenizer.TokenStartLine() - 1};
    reset = IsResetToken();
    // Leaves before the bracket bookkeeping, so braces holds the brackets opened before the token
    // under the cursor and not that token itself. A cursor exactly at a token's end belongs to the
    // next token.
    if (Before(cursor, TokenEnd())) break;
    if (IsBracketToken(u"([")) {
      braces.PushBrace(tokenizer.TokenView()[0], TokenEnd());
    } else if (IsBracketToken(u")]")) {
      braces.PopBrace(tokenizer.TokenView()[0]);
    } else if (tokenizer.TokenKind() == tkSymbol && tokenizer.TokenView() == u",") {
      lastComma = TokenEnd();
    }
  }
  // Saved now because the ReadToken below replaces the token that IsOperator judges.
  const bool cursorOperator = IsOperator();
  // With the cursor on a bracket the selection ends in front of it: on the ")" of "(a + b)" it
  // covers "a + b".
  if (IsBracketToken(u"()[]{}")) reset = true;

  // Not before the innermost open bracket, nor before the last comma inside it.
  if (braces.Count() > 0) {
    // In "x := F(a + b)" with the cursor on "a", selStart is column 5, at "F"; the open bracket
    // moves it to column 7, just after "(".
    const TPoint inner = braces.CurrentPosition();
    if (Before(selStart, inner)) selStart = inner;
    if (Before(selStart, lastComma)) {
      const QString line = tokenizer.Lines()->Get(lastComma.Y);
      int column = lastComma.X;
      while (column < line.size() && line[column].unicode() <= 32) ++column;
      selStart = TPoint{column, lastComma.Y};
    }
  }

  // The end of the operand chain.
  bool chain = cursorOperator;
  if (reset) {
    // The token under the cursor ends the expression, so the selection stops at the token before
    // it: on the ";" of "x := a;" it is "a".
    selEnd = previous;
  } else if (!cursorOperator) {
    selEnd = TokenEnd();
    // Reads one token ahead: if it is an operator the chain goes on, otherwise the selection ends
    // with the token under the cursor.
    tokenizer.ReadToken();
    chain = IsOperator();
  }
  if (!reset && chain) {
    const int entryDepth = braces.Count();
    // The current token is an operator on both ways here, either the one under the cursor or the
    // one just read ahead.
    selEnd = TokenEnd();
    const TPoint bodyEnd = BlockEndPosition(*routine);
    for (;;) {
      // A chain that runs out of text or past the body's end is given up, and the selection stays
      // as it was.
      if (tokenizer.ReadToken() == tkNone || Before(bodyEnd, TokenEnd())) return;
      if (IsResetToken()) break;
      // A comma at the chain's own depth ends the argument or element that holds it.
      if (tokenizer.TokenKind() == tkSymbol && tokenizer.TokenView() == u"," && braces.Count() <= entryDepth) break;
      if (IsBracketToken(u"([")) {
        braces.PushBrace(tokenizer.TokenView()[0], TokenEnd());
      } else if (IsBracketToken(u")]")) {
        braces.PopBrace(tokenizer.TokenView()[0]);
        // This bracket was opened before the chain began, so it closes the expression around the
        // chain and must not get into selEnd.
        if (braces.Count() < entryDepth) break;
      }
      selEnd = TokenEnd();
    }
  }

  if (Before(selStart, selEnd)) view->SetSelRect(TRect{selStart.X, selStart.Y, selEnd.X, selEnd.Y});
}

// --- TPascalParenthesesWizard ---------------------------------------------------------------

TPascalParenthesesWizard::TPascalParenthesesWizard(TModuleEditor& AEditor) : TParenthesesWizard(AEditor) {
  InitTokenizer();
}

void TPascalParenthesesWizard::AdjustSelection(TModuleEditor& Editor) {
  TPascalParenthesesWizard wizard(Editor);
  wizard.DoAdjustSelection();
}

std::unique_ptr<TKvBaseTokenizer> TPascalParenthesesWizard::CreateTokenizer() {
  if (FEditor.GetEditing() && FEditor.Code()) return TPascalTokenizer::Create(FEditor.Code());
  // Outside an edit batch the view's text is the code.
  TEditorInterface* view = FEditor.EditorInterface();
  return TPascalTokenizer::Create(view ? view->GetCode() : QString());
}

bool TPascalParenthesesWizard::IsOperator() const {
  const QStringView token = FTokenizer->TokenView();
  switch (FTokenizer->TokenKind()) {
    case tkIdent:
      return InCommaList(OperatorWords, token.toString().toLower());
    case tkSymbol:
      return InCommaList(OperatorSymbols, token);
    default:
      return false;
  }
}

bool TPascalParenthesesWizard::IsResetToken() const {
  const QStringView token = FTokenizer->TokenView();
  switch (FTokenizer->TokenKind()) {
    case tkIdent: {
      const QString word = token.toString();
      // The operator words are tested before the reserved words, because "and" or "div" would
      // otherwise end the chain they join. "nil" can be an operand and "string" a cast, so neither
      // ends it.
      if (SameText(word, u"string") || SameText(word, u"nil") || IsOperator()) return false;
      return TSourceLanguage::Instance(lanPascal)->IsReservedWord(word);
    }
    case tkSymbol:
      return token.startsWith(u':') || token.startsWith(u';');
    default:
      return false;
  }
}

bool TPascalParenthesesWizard::LocateBlockStart(const TProcItem& Routine) {
  // The tokenizer takes lines from 1, the model from 0. The search for "begin" gives up once a
  // token lies below the routine's last line.
  FTokenizer->SetLinePos(Routine.BeginLine() + 1, 1, false);
  for (;;) {
    if (FTokenizer->ReadToken() == tkNone) return false;
    if (FTokenizer->LineNr() - 1 > Routine.GetEndLine()) return false;
    if (FTokenizer->TokenKind() == tkIdent && SameText(FTokenizer->TokenView().toString(), u"begin")) return true;
  }
}

// --- start-up -------------------------------------------------------------------------------

void InitializeKyxParenthesesWizards() {
  EditingHooks().ParenthesesSelectionWizard = [](TModuleEditor& Editor) {
    TPascalParenthesesWizard::AdjustSelection(Editor);
  };
}

void FinalizeKyxParenthesesWizards() {
  // Leaves a function that does nothing, so the hook can still be called after shutdown.
  EditingHooks().ParenthesesSelectionWizard = [](TModuleEditor&) {};
}

}  // namespace kyx
