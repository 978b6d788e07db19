// The module editor's text commands: whole-line commands, token selection, identifier
// replacement, assignment reversal, favorites and the small text services other operations use.
#include "Editing/ModuleEditors.TextCommands.h"

#include "Editing/EditSynchronizers.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/MacroExp.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SafeSort.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/KvStrUtils.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <climits>
#include <vector>

namespace kyx {

namespace {

// Brings the code model in step with the buffer; True without a synchroniser.
bool ForceSynchronization(TModuleEditor& Editor) {
  TEditSynchronizer* synchronizer = Editor.Synchronizer();
  // Without a synchroniser the code model cannot lag behind the buffer, so the short circuit
  // reports success.
  return !synchronizer || synchronizer->ForceSynchronization();
}

// Lines First .. First + Count - 1 of a list, read through without a copy: a tokenizer made
// over it copies those lines only, not the whole buffer.
class TLineWindow final : public TStrings {
public:
  TLineWindow(const TStrings& Lines, int First, int Count) : FLines(Lines), FFirst(First), FCount(Count) {}
  int Count() const override { return FCount; }
  // The index is shifted without a range check; the caller keeps First and Count within the
  // source.
  QString Get(int Index) const override { return FLines.Get(FFirst + Index); }
  // Editing through the window would make its fixed FFirst and FCount disagree with the source, so
  // the three mutators assert.
  void Insert(int, const QString&) override { KYX_ASSERT(false, "TLineWindow is read-only"); }
  void Delete(int) override { KYX_ASSERT(false, "TLineWindow is read-only"); }
  void Clear() override { KYX_ASSERT(false, "TLineWindow is read-only"); }

private:
  const TStrings& FLines;
  int FFirst;
  int FCount;
};

// The lines a whole-line command works on: the selection's lines, Bottom left out when the
// selection ends at column 0 of a later line; without a selection the cursor line. False when
// there is neither.
bool GetSelectedLines(TEditorInterface* Editor, int& First, int& Last) {
  if (!Editor) return false;
  TRect r;
  if (Editor->GetSelRect(r)) {
    First = r.Top;
    Last = r.Bottom;
    if (r.Right == 0 && r.Bottom > r.Top) --Last;
    return true;
  }
  int column = 0;
  if (!Editor->GetCursorPos(First, column)) return false;
  Last = First;
  return true;
}

// The silent abort unless First..Last lie within the buffer.
void CheckLinesInBuffer(const TModuleEditor& Editor, int First, int Last) {
  // Called once a batch is open, because the line numbers come from the view and have to be
  // checked against the buffer that will be edited.
  if (First < 0 || Last < First || Last >= Editor.Code()->Count()) Abort();
}

// The number of blanks and tabs in front of the first other character.
int LeadingBlankCount(const QString& Line) {
  int p = 0;
  while (p < Line.size() && (Line[p] == u' ' || Line[p] == u'\t')) ++p;
  // For a line of blanks only this is the whole length, so the result may equal Line.size() and is
  // not always a valid index.
  return p;
}

// True when "//" directly follows the line's leading blanks.
bool IsLineComment(const QString& Line) {
  return QStringView(Line).mid(LeadingBlankCount(Line)).startsWith(u"//");
}

// Moves the selected lines (or the cursor line) one line down or up.
void MoveSelection(TModuleEditor& Editor, bool Down) {
  // The move carries a neighbouring line across the selection instead of moving the selection
  // itself, so one line is deleted and inserted whatever the selection's size.
  ForceSynchronization(Editor);
  TEditorInterface* view = Editor.EditorInterface();
  if (!view) Abort();
  TRect r;
  const bool hasSelection = view->GetVirtualSelRect(r);
  bool normalised = false;
  int column = 0;
  if (!hasSelection) {
    int line = 0;
    if (!view->GetVirtualCursorPos(line, column)) Abort();
    // Without a selection the cursor becomes an empty rectangle, so the line arithmetic below
    // serves both cases.
    r = TRect{column, line, column, line};
  } else if (r.Right == 0 && r.Bottom > r.Top) {
    --r.Bottom;
    // Remembered so that the selection set at the end again reaches column 0 of the line after the
    // moved ones.
    normalised = true;
  }
  TModuleEditBatch batch(Editor, false, true);
  CheckLinesInBuffer(Editor, r.Top, r.Bottom);
  TStrings* fragment = Editor.Fragment();
  fragment->Clear();
  if (Down) {
    // The last line of the buffer has no neighbour below to exchange with.
    if (r.Bottom >= Editor.Code()->Count() - 1) Abort();
    fragment->Add(Editor.GetCodeLine(r.Bottom + 1));
    Editor.DeleteLines(nullptr, r.Bottom + 1, 1);
    Editor.InsertFragment(nullptr, r.Top, false);
  } else {
    if (r.Top <= 0) Abort();
    fragment->Add(Editor.GetCodeLine(r.Top - 1));
    Editor.InsertFragment(nullptr, r.Bottom + 1, false);
    Editor.DeleteLines(nullptr, r.Top - 1, 1);
  }
  const int delta = Down ? 1 : -1;
  if (!hasSelection) {
    // The cursor keeps its column and follows its line.
    view->SetVirtualCursorPos(r.Top + delta, column);
    return;
  }
  TRect moved{r.Left, r.Top + delta, r.Right, r.Bottom + delta};
  if (normalised) {
    // Undoes the step back made above, so repeating the command works on the same lines.
    ++moved.Bottom;
    moved.Right = 0;
  }
  view->SetVirtualSelRect(moved);
}

}  // namespace

// --- tokens and line order ------------------------------------------------------------------

bool ExtractLanguageTokenAtPos(TSourceLanguageKind Language, const QString& Line, int& StartPos, QString& Token) {
  // Other languages look for identifiers alone; numbers, symbols and comments count as tokens just
  // in the Pascal branch below.
  if (Language != lanPascal) return ExtractIdentAtPos(Line, StartPos, Token);
  auto tokenizer = TPascalTokenizer::Create(Line);
  // Numbers and comments have to come back as tokens, or a position inside one would be taken for
  // a gap between its neighbours.
  tokenizer->SetExtractNumbers(true);
  tokenizer->SetCommentMode(cmCopy);
  tokenizer->SetUseErrorToken(true);
  bool havePrevious = false;
  int prevStart = 0;
  QString prevToken;
  while (tokenizer->ReadToken() != tkNone) {
    const int start = tokenizer->TokenStartPos();
    // The position just after the token: where the tokenizer goes on reading.
    const int end = tokenizer->CurPos();
    // In "A := B" the token A has start 1 and end 2, and ":=" has start 3 and end 5. StartPos 2
    // lies in the gap, so the first token ending after it is ":=", and the previous token A is
    // chosen. StartPos 3 gives ":=" itself.
    if (end > StartPos) {
      if (StartPos < start && havePrevious) {
        StartPos = prevStart;
        Token = prevToken;
      } else {
        // Also reached when StartPos lies in the blanks before the line's first token, as there is
        // no earlier one to fall back on.
        StartPos = start;
        Token = tokenizer->Token();
      }
      return true;
    }
    havePrevious = true;
    prevStart = start;
    prevToken = tokenizer->Token();
  }
  // A line without tokens leaves StartPos and Token as the caller passed them.
  if (!havePrevious) return false;
  // StartPos lies at or behind the end of the last token, so that token is the nearest one.
  StartPos = prevStart;
  Token = prevToken;
  return true;
}

namespace {

// The user's locale, without regard to case.
QCollator TrimmedTextCollator() {
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

// Takes the collator from outside so that a sort can use one for all its comparisons instead of
// building one per pair.
int CompareTrimmedText(const QCollator& Collator, const QString& S1, const QString& S2) {
  return Collator.compare(S1.trimmed(), S2.trimmed());
}

}  // namespace

// Builds a collator for this single comparison; a loop should hold its own, as SortSelection does.
int CompareTrimmedText(const QString& S1, const QString& S2) {
  return CompareTrimmedText(TrimmedTextCollator(), S1, S2);
}

// --- whole-line commands --------------------------------------------------------------------

void TModuleEditor::DuplicateLines() {
  // The line range is taken from the view after the synchronisation and checked again once the
  // batch is open.
  kyx::ForceSynchronization(*this);
  int first = 0;
  int last = 0;
  if (!GetSelectedLines(EditorInterface(), first, last)) Abort();
  TModuleEditBatch batch(*this, false, true);
  CheckLinesInBuffer(*this, first, last);
  Fragment()->Clear();
  // The copies are collected in full before the insertion, so the reads do not see shifted line
  // numbers.
  for (int i = first; i <= last; ++i) Fragment()->Add(GetCodeLine(i));
  InsertFragment(nullptr, last + 1, false);
}

void TModuleEditor::ReverseLines() {
  kyx::ForceSynchronization(*this);
  TEditorInterface* view = EditorInterface();
  int first = 0;
  int last = 0;
  // The selection is tested separately because GetSelectedLines would otherwise fall back to the
  // cursor line. A selection that covers one line after the column 0 rule is refused too.
  if (!view || !view->HasSelection() || !GetSelectedLines(view, first, last) || last - first < 1)
    throw EKvToolsException(QStringLiteral("Please, select multiple lines of text to reverse"));
  TModuleEditBatch batch(*this, false, true);
  CheckLinesInBuffer(*this, first, last);
  Fragment()->Clear();
  // Reading from last to first puts the lines into the fragment in their new order.
  for (int i = last; i >= first; --i) Fragment()->Add(GetCodeLine(i));
  // As many lines are written as removed, so first and last still name the same range for
  // SelectLines.
  ReplaceFragment(nullptr, first, false, last - first + 1);
  view->SelectLines(first, last);
}

void TModuleEditor::SortSelection() {
  kyx::ForceSynchronization(*this);
  TEditorInterface* view = EditorInterface();
  int first = 0;
  int last = 0;
  if (!view || !view->HasSelection() || !GetSelectedLines(view, first, last)) Abort();
  // A single line has no order to change, so the command ends silently here, where ReverseLines
  // raises a message.
  if (last - first < 1) Abort();
  TModuleEditBatch batch(*this, false, true);
  CheckLinesInBuffer(*this, first, last);
  std::vector<QString> lines;
  // The sort works on copies, so the buffer stays untouched until the sorted block replaces the
  // old one in a single step.
  for (int i = first; i <= last; ++i) lines.push_back(GetCodeLine(i));
  // Made once and captured by reference below, so it must stay alive until the sort returns.
  const QCollator collator = TrimmedTextCollator();
  // The test is strictly less than zero, as a sort's ordering requires: "  Beta" and "beta"
  // compare equal, and neither is said to come before the other. The blanks are ignored for the
  // comparison but stay in the lines.
  SafeStableSort(lines, [&collator](const QString& A, const QString& B) {
    return CompareTrimmedText(collator, A, B) < 0;
  });
  Fragment()->Clear();
  for (const QString& line : lines) Fragment()->Add(line);
  ReplaceFragment(nullptr, first, true, last - first + 1);
  // Ends at column 0 of the line after the block, which GetSelectedLines reads back as the same
  // first and last, so the command can be repeated.
  view->SetSelRect(TRect{0, first, 0, last + 1});
}

void TModuleEditor::MoveSelectionUp() { MoveSelection(*this, false); }

void TModuleEditor::MoveSelectionDown() { MoveSelection(*this, true); }

// The first line alone decides the direction for the whole range, so a mixed range is made uniform
// by commenting or uncommenting it all, not by flipping line by line.
void TModuleEditor::ToggleCommentSelection() {
  int first = 0;
  int last = 0;
  if (!GetSelectedLines(EditorInterface(), first, last)) Abort();
  TModuleEditBatch batch(*this);
  CheckLinesInBuffer(*this, first, last);
  TStrings* fragment = Fragment();
  fragment->Clear();
  const QString commentText = Options()->CommentText();
  if (!IsLineComment(GetCodeLine(first))) {
    // The optional text takes a line of its own above the code, so the new block can be one line
    // longer than the old one.
    if (!commentText.isEmpty()) fragment->Add(commentText);
    const int tabWidth = Options()->BlockIndention();
    for (int i = first; i <= last; ++i) {
      // Leading tabs become blanks first, so that replacing two characters below takes away two
      // columns and not two tabs.
      QString line = ExpandLeadingTabs(GetCodeLine(i), tabWidth);
      // With two or more leading blanks the slashes take the place of the first two, so "    x"
      // becomes "//  x" and the code keeps its column. With fewer there is no room, so " x"
      // becomes "// x" and moves right.
      if (LeadingBlankCount(line) < 2)
        line.prepend(QStringLiteral("//"));
      else
        line.replace(0, 2, QStringLiteral("//"));
      fragment->Add(line);
    }
  } else {
    // A comment text of blanks only would match every line: it never drops one.
    const QString marker = commentText.trimmed();
    for (int i = first; i <= last; ++i) {
      QString line = GetCodeLine(i);
      // Drops the text line that commenting put above the block. Just the first line is tested, so
      // a later line with the same wording is kept.
      if (i == first && !marker.isEmpty() && line.trimmed().startsWith(marker, Qt::CaseInsensitive)) continue;
      // Two blanks replace the slashes, which brings "//  x" back to "    x". Lines in the range
      // that are not comments pass through unchanged.
      if (IsLineComment(line)) line.replace(LeadingBlankCount(line), 2, QStringLiteral("  "));
      fragment->Add(line);
    }
  }
  // The delete count is that of the old lines, while the fragment may hold one more or one less
  // because of the comment text line.
  ReplaceFragment(nullptr, first, true, last - first + 1);
}

// --- tokens ---------------------------------------------------------------------------------

bool TModuleEditor::ExtractTokenAtPos(const QString& Line, int& StartPos, QString& Token) {
  // With the option off, lanUndefined sends even a Pascal line down the plain identifier path.
  const TSourceLanguageKind language = Options()->SelectLanguageToken() ? LanguageKind() : lanUndefined;
  return ExtractLanguageTokenAtPos(language, Line, StartPos, Token);
}

bool TModuleEditor::SelectCurToken() {
  TEditorInterface* view = EditorInterface();
  if (!view) return false;
  // An existing selection counts as the current token, so the commands built on this one act on it
  // unchanged.
  if (view->HasSelection()) return true;
  int line = 0;
  int column = 0;
  if (!view->GetCursorPos(line, column)) return false;
  // The view may return the line with its break, which is cut off so that the token search sees
  // the bare line.
  QString text = view->GetCodeLines(line, line);
  while (text.endsWith(u'\n') || text.endsWith(u'\r')) text.chop(1);
  // Columns in the view count from 0 and token positions from 1, hence the shift here and back
  // again below.
  int pos = column + 1;
  QString token;
  if (!ExtractTokenAtPos(text, pos, token)) return false;
  // A token "Count" found at position 5 is selected from column 4 to column 9, the right edge
  // being just behind it.
  return view->SetSelRect(TRect{pos - 1, line, pos - 1 + static_cast<int>(token.size()), line});
}

// The result of SelectCurToken is not needed: with no token at the cursor the view still receives
// the command and handles the missing selection itself. SelectCut and SelectPaste work the same
// way.
void TModuleEditor::SelectCopy() {
  SelectCurToken();
  if (TEditorInterface* view = EditorInterface()) view->CopySelection();
}

void TModuleEditor::SelectCut() {
  SelectCurToken();
  if (TEditorInterface* view = EditorInterface()) view->CutSelection();
}

// With the current token selected first, the view's paste is asked to act on that selection, not
// on a bare cursor.
void TModuleEditor::SelectPaste() {
  SelectCurToken();
  if (TEditorInterface* view = EditorInterface()) view->PasteSelection();
}

void TModuleEditor::SelectMethodBody() {
  // The extent is worked out for the cursor position after the model has caught up with the
  // buffer; line numbers from an outdated model would select the wrong text.
  kyx::ForceSynchronization(*this);
  TRect r;
  if (!GetMethodBodyExtent(r) || !EditorInterface())
    throw EKvToolsException(QStringLiteral("Cannot select method body at this position"));
  EditorInterface()->SetSelRect(r);
}

// --- identifier replacement -----------------------------------------------------------------

bool TModuleEditor::ReplaceIdentifier(int StartLine, int EndLine, const QString& OldName, const QString& NewName,
                                      bool PlainText) {
  return ReplaceIdentifier(TRect{0, StartLine, INT_MAX, EndLine}, OldName, NewName, PlainText);
}

bool TModuleEditor::ReplaceIdentifier(const TRect& Bounds, const QString& OldName, const QString& NewName,
                                      bool PlainText, const TReplaceAcceptEvent& DoAccept) {
  // Leaves before the batch is opened, so replacing a name by itself causes no edit.
  if (OldName == NewName) return false;
  TModuleEditBatch batch(*this);
  // Only the lines of the range are tokenized: a rename that replaces in many small ranges
  // (every method of a class) reads each line about once, not the whole unit per range.
  const int top = std::max(Bounds.Top, 0);
  // Bounds.Bottom is one past the last line in 0-based terms, while Bounds.Right limits the
  // columns on that last line.
  const int lastLine = Bounds.Bottom - 1;
  // The window is cut at the end of the buffer, while lastLine stays as asked; if the range
  // reaches past the buffer, the column limit applies to no real line.
  const int windowEnd = std::min(lastLine, Code()->Count() - 1);
  if (windowEnd < top) return false;
  // The window counts from 0, so the three callbacks below add top to turn its line numbers into
  // buffer lines.
  TLineWindow window(*Code(), top, windowEnd - top + 1);
  // PosAfter is the 1-based position behind the token, so PosAfter - 1 is its 0-based right edge.
  // With Right 10, a token at positions 8 to 11 has PosAfter 12, and 11 > 10 stops the search
  // before it is replaced.
  const auto checkBreak = [&Bounds, lastLine, top](int Line, int PosAfter) {
    Line += top;
    return Line > lastLine || (Line == lastLine && PosAfter - 1 > Bounds.Right);
  };
  // Changes go through ReplaceLine on the buffer, since the window itself refuses to be written.
  const auto replace = [this, top](int Line, const QString& NewLine) { ReplaceLine(top + Line, NewLine, false); };
  const auto accept = [&DoAccept, top](int Line, QStringView Qualifier) { return DoAccept(top + Line, Qualifier); };
  // The window reads the buffer's current lines, so each line is changed from its newest text.
  return InternalReplaceIdentifier(window, OldName, Bounds.Left, 0, checkBreak, replace, PlainText, NewName,
                                   DoAccept ? TReplaceAcceptEvent(accept) : nullptr);
}

bool TModuleEditor::ReplaceIdentifier(QString& Text, const QString& OldName, const QString& NewName,
                                      bool PlainText) {
  TStringList lines;
  lines.SetText(Text);
  // Without a replacement Text is left exactly as it was, line breaks included.
  if (!InternalReplaceIdentifier(lines, OldName, PlainText, NewName)) return false;
  const bool endsWithBreak = Text.endsWith(u'\n') || Text.endsWith(u'\r');
  Text = lines.Text();
  // The list ends each line with a break, the last one too, so the extra one is cut off if the
  // original text had none.
  if (!endsWithBreak) Text.chop(lines.LineBreak().size());
  return true;
}

// Reads the tokens from a starting point and replaces each matching identifier in place. The
// tokenizer keeps reading the text as it was, while the lines change under it, which is why
// columns are corrected by shift. DoCheckBreak ends the run, DoAccept may refuse an occurrence,
// and DoReplace takes over the writing; each of them may be empty.
bool TModuleEditor::InternalReplaceIdentifier(TStrings& Lines, const QString& OldName, int LeftPos, int TopLine,
                                              const TReplaceCheckBreakEvent& DoCheckBreak,
                                              const TReplaceLineEvent& DoReplace, bool PlainText,
                                              const QString& NewName, const TReplaceAcceptEvent& DoAccept) {
  if (OldName == NewName) return false;
  TopLine = std::max(TopLine, 0);
  if (TopLine >= Lines.Count()) return false;
  std::unique_ptr<TKvBaseTokenizer> tokenizer;
  if (PlainText)
    tokenizer = TPlainTextTokenizer::Create(&Lines);
  else
    tokenizer = TPascalTokenizer::Create(&Lines);
  tokenizer->SetUseErrorToken(true);
  // The tokenizer counts lines and positions from 1, so a LeftPos of 0 is raised to 1.
  tokenizer->SetLinePos(TopLine + 1, std::max(LeftPos, 1), false);
  const TSourceLanguage* language = TSourceLanguage::Instance(LanguageKind());
  bool result = false;
  // The growth of the current line through earlier replacements; shiftLine tells which line it
  // belongs to, and -1 matches none.
  int shiftLine = -1;
  int shift = 0;
  // The names before an identifier joined by dots ("A.B" before "A.B.C"), for DoAccept: after
  // an index or the arguments of a name the qualifier is that name with "[]" or "()" ("A[]"
  // before "A[I].C", "F()" before "F(X).C"), after a dereference with "^" ("P^" before
  // "P^.C", "P^[]" before "P^[I].C"); after a dot that follows no name it is ".";
  // right after the word "inherited" it is "inherited".
  QString chain;
  // afterDot and chainOpen describe the previous token: a dot waiting for its name, or a name that
  // a dot, bracket or "^" may extend.
  bool afterDot = false;
  bool chainOpen = false;
  bool afterInherited = false;
  // A stack with one entry per open bracket or parenthesis, so that the base survives the tokens
  // inside, as in "A[B[I]].C".
  std::vector<QString> indexBases;
  QString indexed;
  while (tokenizer->ReadToken() != tkNone) {
    const TTokenKind kind = tokenizer->TokenKind();
    if (kind != tkIdent) {
      // Qualifiers matter to DoAccept alone, so the bookkeeping is skipped without it. Comments
      // and directives may stand inside a chain and leave it as it is.
      if (!DoAccept || kind == tkComment || kind == tkDirective) continue;
      const QStringView symbol = kind == tkSymbol ? tokenizer->TokenView() : QStringView();
      if (symbol == u"." && !afterDot) {
        afterDot = true;
        // An open chain goes on as it is. Otherwise the base of a just closed index, call or
        // dereference takes over, or "." if there is none, as after "(A + B)".
        if (!chainOpen) chain = indexed.isEmpty() ? QStringLiteral(".") : indexed;
        indexed.clear();
        continue;
      }
      QString closed;
      if (symbol == u"^" && chainOpen && !afterDot) {
        // "P^.Name"
        indexed = chain + u'^';
        // The chain is closed and its text moves to indexed, where the next dot or "[" picks it
        // up.
        chainOpen = false;
        afterInherited = false;
        continue;
      }
      if (symbol == u"[" || symbol == u"(") {
        // "P^[I]": the base is the dereference.
        const QString base = chainOpen && !afterDot ? chain : symbol == u"[" && indexed.endsWith(u'^') ? indexed : QString();
        // An empty entry is pushed as well when nothing precedes the bracket, so that each closing
        // one pops the entry of its own opening one.
        indexBases.push_back(base.isEmpty() ? QString() : base + (symbol == u"[" ? QStringLiteral("[]") : QStringLiteral("()")));
      } else if ((symbol == u"]" || symbol == u")") && !indexBases.empty()) {
        closed = indexBases.back();
        indexBases.pop_back();
      }
      // Keeps the base for the very next token; a symbol other than a dot, "^" after an open name,
      // or a fitting "[" clears it here again.
      indexed = closed;
      afterDot = false;
      chainOpen = false;
      afterInherited = false;
      continue;
    }
    indexed.clear();
    const int line = tokenizer->TokenStartLine() - 1;
    // Tested with the position behind the token, so an identifier that sticks out of the range is
    // not replaced in part but ends the run.
    if (DoCheckBreak && DoCheckBreak(line, tokenizer->CurPos())) break;
    const QStringView token = tokenizer->TokenView();
    const bool match = language->SameText(token, OldName);
    QString qualifier;
    // Taken over before the flag is set anew, because it has to describe the word before this
    // identifier.
    const bool inheritedCall = afterInherited;
    // The length test spares the text comparison for nearly all identifiers.
    afterInherited = DoAccept && token.size() == 9 && token.compare(u"inherited", Qt::CaseInsensitive) == 0;
    if (DoAccept) {
      // Only an occurrence takes a copy of the chain; otherwise the chain's own buffer is reused.
      if (match) {
        if (afterDot) qualifier = chain;
        else if (inheritedCall) qualifier = QStringLiteral("inherited");
      }
      // In "(A + B).C.D" the name C gets the qualifier "." and starts a new chain, so D gets the
      // qualifier "C". The lone dot is not carried into longer chains.
      if (afterDot && chain != u".") {
        chain += u'.';
        chain += token;
      } else {
        // The chain is emptied and refilled in place, so starting a new name can use the buffer it
        // already has.
        chain.resize(0);
        chain += token;
      }
      chainOpen = true;
      afterDot = false;
    }
    if (!match) continue;
    // Token columns on a new line match its text again, so the correction starts from 0.
    if (line != shiftLine) {
      shiftLine = line;
      shift = 0;
    }
    if (DoAccept) {
      // The token's 0-based column in the line as it now reads, which DoAccept can look up while
      // it runs; outside the call the field is -1.
      FReplacedTokenColumn = tokenizer->TokenStartPos() - 1 + shift;
      const bool accepted = DoAccept(line, qualifier);
      FReplacedTokenColumn = -1;
      // A refused occurrence leaves shift alone, since the text did not change.
      if (!accepted) continue;
    }
    // Read anew for each occurrence, since an earlier replacement may already have changed this
    // line.
    QString text = Lines.Get(line);
    text.replace(tokenizer->TokenStartPos() - 1 + shift, token.size(), NewName);
    if (DoReplace)
      DoReplace(line, text);
    else
      Lines.Put(line, text);
    // With A renamed to Total in "A := A + 1", the first replacement adds 4. The tokenizer reports
    // the second A at column 5, and 5 + 4 = 9 is where it stands in "Total := A + 1".
    shift += static_cast<int>(NewName.size() - token.size());
    result = true;
  }
  return result;
}

bool TModuleEditor::InternalReplaceIdentifier(TStrings& Lines, const QString& OldName, bool PlainText,
                                              const QString& NewName) {
  // Starts at the first position of the first line without a break test or veto, and writes
  // straight into Lines.
  return InternalReplaceIdentifier(Lines, OldName, 1, 0, nullptr, nullptr, PlainText, NewName);
}

void TModuleEditor::LoadSelectionIdentifiers(const TRect& Selection, TStrings& Identifiers) {
  TModuleEditBatch batch(*this, true, true);
  TStrings* code = Code();
  const TSourceLanguage* language = TSourceLanguage::Instance(LanguageKind());
  TStringList found;
  // Set before the first lookup, so that Foo and foo count as one name where the language ignores
  // case.
  found.SetCaseSensitive(language->CaseSensitive());
  if (Selection.Top >= 0 && Selection.Top < code->Count()) {
    auto tokenizer = TPlainTextTokenizer::Create(code);
    tokenizer->SetExtractNumbers(false);
    // The selection's column counts from 0 and the tokenizer's from 1.
    tokenizer->SetLinePos(Selection.Top + 1, std::max(Selection.Left + 1, 1), false);
    while (tokenizer->ReadToken() != tkNone) {
      const int line = tokenizer->TokenStartLine() - 1;
      // CurPos() - 1 is the token's right edge as a 0-based column, so an identifier cut by the
      // selection's end is left out.
      if (line > Selection.Bottom || (line == Selection.Bottom && tokenizer->CurPos() - 1 > Selection.Right)) break;
      if (tokenizer->TokenKind() != tkIdent) continue;
      const QString ident = tokenizer->Token();
      // IndexOf keeps the first spelling met and the order of appearance.
      if (!language->IsReservedWord(ident) && found.IndexOf(ident) < 0) found.Add(ident);
    }
  }
  // The target is filled at the end from a separate list, so its own case setting has no part in
  // finding duplicates. A selection starting outside the buffer leaves it empty.
  Identifiers.Clear();
  Identifiers.AddStrings(found);
}

// --- other commands and services ------------------------------------------------------------

void TModuleEditor::ReverseAssignment() {
  TAssignmentReverser reverser(this);
  reverser.RevertAssignment();
}

void TModuleEditor::ToggleFavorite(const TList& Items) {
  std::vector<TCodeItem*> flipped;
  for (int i = 0; i < Items.Count(); ++i) {
    TCodeItem* item = NormalizeBookmarkableItem(static_cast<TCodeItem*>(Items.Get(i)));
    // Different entries can normalise to the same item; flipping that item twice would cancel the
    // change, so repeats are skipped.
    if (!item || std::find(flipped.begin(), flipped.end(), item) != flipped.end()) continue;
    item->SetIsFavorite(!item->IsFavorite());
    flipped.push_back(item);
  }
  // Raised once for the whole list, and not at all if no item was flipped.
  if (!flipped.empty() && OnFavoritesChange) OnFavoritesChange(this);
}

void TModuleEditor::ToggleFavoriteAtCurLine() {
  // The item is looked up by the cursor's line, so the command stops if the model cannot be
  // brought in step.
  if (!kyx::ForceSynchronization(*this)) Abort();
  // Runs before the lookup and the flip, so its handler still sees the old favorites.
  if (OnFavoritesChanging) OnFavoritesChanging(this);
  TCodeItem* item = GetItemAtCursor(true);
  if (!item) throw EKvToolsException(QStringLiteral("Nothing to edit at this position"));
  TList items;
  items.Add(item);
  ToggleFavorite(items);
}

void TModuleEditor::FindIdentifier(bool Forward) {
  // The two flags are the direction and whether the search is a custom one; CustomFindIdentifier
  // passes true for both.
  EditingHooks().IdentifierSearcher(EditorInterface(), LanguageKind(), Forward, false);
}

void TModuleEditor::CustomFindIdentifier() {
  EditingHooks().IdentifierSearcher(EditorInterface(), LanguageKind(), true, true);
}

void TModuleEditor::ReplaceProlog(TCodeItem* Item, const TStrings& Prolog) {
  // Without a line number there is no place in the buffer above which a prolog could go.
  if (Item->LineNr() < 0) throw EKvToolsException(QStringLiteral("Unable to update virtual item (no line number)."));
  TModuleEditBatch batch(*this);
  const int startLine = Item->StartLine();
  Fragment()->Clear();
  Fragment()->AddStrings(Prolog);
  ReplaceFragment(nullptr, startLine, true, Item->LineNr() - startLine);
  // The fragment now holds the lines written (lines with breaks inside were split).
  const int written = Fragment()->Count();
  Item->SetPrologLine(written == 0 ? -1 : Item->LineNr() - written);
}

QString TModuleEditor::SDefaultTODOItem(const QString& Location) const {
  TStringList macros;
  macros.AddPair(QStringLiteral("Location"), Location);
  QString text = ExpandMacros(Options()->ToDoText(), macros);
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].unicode() <= 32) --end;
  // Trailing blanks and control characters are cut, while leading ones stay.
  text.truncate(end);
  return RestoreLineBreaks(text);
}

void TModuleEditor::WrappedDecl(const TCodeItem* Item, TStrings& Strings) const {
  const TModuleEditorOptions* options = Options();
  Item->WrapDeclaration(Strings, options->WrapIndention(), options->TabWidth(), options->WrapMargin());
}

void TModuleEditor::UnwrapDeclarations(TList* /*List*/) { NotImplemented(QStringLiteral("TModuleEditor.UnwrapDeclarations")); }

// Tells whether a name looks like a generated one, a word followed by a number such as "Button1",
// and is not shared with a sibling of the same kind.
bool TModuleEditor::IsDefaultName(const TCodeItem* Parent, const TCodeItem* Child) {
  if (!Child) return false;
  const QString& name = Child->Name();
  if (Parent) {
    for (int i = 0; i < Parent->ChildCount(); ++i) {
      const TCodeItem* other = Parent->Children(i);
      // The child itself is in the parent's list and is skipped, or it would always clash with its
      // own name.
      if (other != Child && other->Kind() == Child->Kind() && other->SameName(name)) return false;
    }
  }
  qsizetype digits = name.size();
  while (digits > 0 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9') --digits;
  // Both parts are needed: "Button" has no digits at its end and "12" has nothing in front of
  // them.
  if (digits == 0 || digits == name.size()) return false;
  bool isNumber = false;
  // In "Edit12" digits stops at 4 and "12" is converted. A run of digits too large for an int
  // makes the conversion fail, so such a name is not a default one.
  name.mid(digits).toInt(&isNumber);
  return isNumber;
}

// --- assignment reverser -------------------------------------------------------------------

namespace {

std::unique_ptr<TStringList> WordList(QStringView Words) {
  // Sorting is switched on after the words are in, and Find in the two token tests relies on it.
  auto list = std::make_unique<TStringList>();
  for (const QStringView word : Words.split(u' ', Qt::SkipEmptyParts)) list->Add(word.toString());
  // Searched without regard to case (the list's default comparison); the words are ascending.
  list->SetSorted(true);
  return list;
}

}  // namespace

TAssignmentReverser::TAssignmentReverser(TModuleEditor* AEditor)
    : FEditor(AEditor), FFatalIdents(WordList(PascalFatalIdents)), FTerminatingIdents(WordList(PascalTerminatingIdents)) {}

TAssignmentReverser::~TAssignmentReverser() = default;

// Symbols, numbers and comments are not looked up. FTokenizer exists from the moment
// RevertAssignment creates it, so the test must not run earlier.
bool TAssignmentReverser::IsFatalToken() const {
  int index = 0;
  return FTokenizer->TokenKind() == tkIdent && FFatalIdents->Find(FTokenizer->Token(), index);
}

bool TAssignmentReverser::IsTerminatingToken() const {
  int index = 0;
  return FTokenizer->TokenKind() == tkIdent && FTerminatingIdents->Find(FTokenizer->Token(), index);
}

void TAssignmentReverser::UnexpectedToken() {
  const bool atEnd = FTokenizer->TokenKind() == tkNone;
  // At the end of the text there is no token to name, so a placeholder stands in the message.
  const QString token = atEnd ? QStringLiteral("\u00ABnone\u00BB") : FTokenizer->Token();
  const int line = FTokenizer->TokenStartLine();
  const int pos = FTokenizer->TokenStartPos();
  // The cursor is set before the exception leaves, and needs 0-based values; the message keeps the
  // 1-based ones.
  if (TEditorInterface* view = FEditor->EditorInterface(); view && line >= 1) view->SetCursorPos(line - 1, pos - 1);
  throw EKvToolsException(Format(u"Unexpected token \"%s\" in line %d : %d", {token, line, pos}));
}

// Collects the reversed statements first and writes them with one replacement at the end, so a
// statement that is refused leaves the buffer as it was.
void TAssignmentReverser::RevertAssignment() {
  if (FEditor->LanguageKind() != lanPascal) TModuleEditor::NotImplemented(QStringLiteral("ReverseAssignment"));
  ForceSynchronization(*FEditor);
  TEditorInterface* view = FEditor->EditorInterface();
  if (!view) Abort();
  TModuleEditBatch batch(*FEditor);
  TStrings* code = FEditor->Code();
  if (view->GetVirtualSelRect(FSelRect)) {
    if (FSelRect.Right == 0 && FSelRect.Bottom > FSelRect.Top) {
      // A selection ending at column 0 of a later line does not take that line in, as in the
      // whole-line commands.
      --FSelRect.Bottom;
      FSelRect.Right = static_cast<int>(ExpandLeadingTabs(FEditor->GetCodeLine(FSelRect.Bottom),
                                                          FEditor->Options()->TabWidth()).size());
    }
  } else {
    int line = 0;
    int column = 0;
    if (!view->GetVirtualCursorPos(line, column)) Abort();
    FSelRect = TRect{column, line, column, line};
  }
  if (FSelRect.Top < 0 || FSelRect.Top >= code->Count()) Abort();
  FTokenizer = TPascalTokenizer::Create(code);
  FTokenizer->SetUseErrorToken(true);
  FTokenizer->SetExtractNumbers(true);
  // Comments must arrive as tokens, since the loops below refuse them.
  FTokenizer->SetCommentMode(cmCopy);
  FTokenizer->SetLinePos(FSelRect.Top + 1, 1, false);
  // Reads one token ahead to find the first line with code, skipping empty lines at the start of
  // the range.
  if (FTokenizer->ReadToken() == tkNone) Abort();
  const int firstLine = FTokenizer->TokenStartLine() - 1;
  // The next code lies below the range: nothing in the range to reverse.
  if (firstLine > FSelRect.Bottom) Abort();
  const QString firstText = code->Get(firstLine);
  // The text in front of the first token is reused for each reversed statement, so all of them get
  // the first one's indentation.
  const QString indentation = firstText.left(FTokenizer->TokenStartPos() - 1);
  // Goes back to the start of that line, because the token just read belongs to the first left
  // side.
  FTokenizer->SetLinePos(firstLine + 1, 1, false);

  QStringList statements;
  bool endedWithSemicolon = false;
  int endLine = firstLine;
  for (;;) {
    FTokenizer->Mark();
    for (;;) {
      FTokenizer->ReadToken();
      // A comment would swallow the code behind it once the sides change places.
      if (FTokenizer->TokenKind() == tkNone || FTokenizer->TokenKind() == tkComment ||
          FTokenizer->IsSymbolToken(u";") || IsTerminatingToken() || IsFatalToken())
        UnexpectedToken();
      // The symbol is tested after the refusals, so a statement without ":=" stops at its
      // semicolon or ending word instead of running on into the next one.
      if (FTokenizer->IsSymbolToken(FAssignmentSymbol)) break;
    }
    const QString left = FTokenizer->FormatEndMark(false);
    if (left.isEmpty()) UnexpectedToken();
    FTokenizer->Mark();
    for (;;) {
      FTokenizer->ReadToken();
      if (FTokenizer->TokenKind() == tkNone || FTokenizer->TokenKind() == tkComment) UnexpectedToken();
      endedWithSemicolon = FTokenizer->IsSymbolToken(u";");
      // Tested before the fatal words because "goto" is in both lists: behind a right side it ends
      // the statement, while in the left side's loop it is refused.
      if (endedWithSemicolon || IsTerminatingToken()) break;
      if (IsFatalToken()) UnexpectedToken();
    }
    const QString right = FTokenizer->FormatEndMark(false);
    if (right.isEmpty()) UnexpectedToken();
    statements << indentation + right + QStringLiteral(" := ") + left + (endedWithSemicolon ? QStringLiteral(";") : QString());
    endLine = FTokenizer->TokenStartLine() - 1;
    // A terminating word ends the run: the statements behind it belong to another block.
    if (!endedWithSemicolon || endLine >= FSelRect.Bottom) break;
  }

  int lastLine = endLine;
  if (endedWithSemicolon) {
    // What follows the last semicolon on its line stays behind the new text.
    const QString rest = code->Get(endLine).mid(FTokenizer->CurPos() - 1).trimmed();
    // With the cursor on "A := B; C := D;" the first statement is reversed and the rest kept,
    // which gives "B := A; C := D;".
    if (!rest.isEmpty()) statements.last() += QLatin1Char(' ') + rest;
  } else {
    // The terminating word keeps its line, so nothing may stand in front of it there.
    if (!code->Get(endLine).left(FTokenizer->TokenStartPos() - 1).trimmed().isEmpty()) UnexpectedToken();
    lastLine = endLine - 1;
  }
  TStrings* fragment = FEditor->Fragment();
  fragment->Clear();
  fragment->AddStrings(statements);
  // The count covers the old lines, which may differ from the number of statements when one of
  // them ran over several lines.
  FEditor->ReplaceFragment(nullptr, firstLine, true, lastLine - firstLine + 1);
  view->SetCursorPos(firstLine, 0);
}

}  // namespace kyx
