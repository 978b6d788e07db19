/*
 * Reads key presses as characters and edits a line edit whose tail may be a selected proposal. No
 * state is kept here: each function works from the event, text or selection passed in, so the
 * edit's own selection tells typed text from proposed text. TakeOverEntry selects the completed
 * tail, and CompletionCandidate later cuts at that selection, so the next character replaces the
 * proposal. The word steps only compute a selection; reading and setting it on the edit are
 * separate calls.
 */
#include "Controls/InlineCompletion.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kyx {

QString TypedChars(const QKeyEvent& Event) {
  const Qt::KeyboardModifiers mods = Event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  const int key = Event.key();
  // Backspace gives #8 even with Ctrl or Alt held, unlike Return and Escape below.
  if (key == Qt::Key_Backspace) return QString(QChar(8));
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return mods ? QString() : QString(QChar(13));
  if (key == Qt::Key_Escape) return mods ? QString() : QString(QChar(27));
  if (key == Qt::Key_Delete) return {};
  // Ctrl and Alt held together match neither this test nor the Alt one, so such a key still types
  // its text.
  if (mods == Qt::ControlModifier) {
    // Ctrl + a letter types its control code; other Ctrl keys type nothing.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar(key - Qt::Key_A + 1));
    return {};
  }
  if (mods == Qt::AltModifier) return {};
  const QString text = Event.text();
  if (text.isEmpty() || text == QChar(0x7F)) return {};
  return text;
}

bool BackspaceInEdit(QLineEdit* Edit) {
  QString s = Edit->text();
  if (Edit->hasSelectedText()) {
    const int start = Edit->selectionStart();
    s.remove(start, Edit->selectedText().size());
    Edit->setText(s);
    // setText moves the caret to the end, so it has to be put back.
    Edit->setCursorPosition(start);
    return true;
  }
  int pos = Edit->cursorPosition();
  // Nothing before the caret: nothing to remove (a negative position would count from the end).
  if (s.isEmpty() || pos <= 0) return false;
  int count = 1;
  if (pos >= 2 && s.at(pos - 1).isLowSurrogate() && s.at(pos - 2).isHighSurrogate()) count = 2;
  pos -= count;
  s.remove(pos, count);
  Edit->setText(s);
  Edit->setCursorPosition(pos);
  return true;
}

QString CompletionCandidate(const QLineEdit* Edit, const QString& Filter, const QString& C) {
  if (Edit->hasSelectedText()) return Edit->text().left(Edit->selectionStart()) + C;
  return Filter + C;
}

bool TakeOverEntry(QLineEdit* Edit, const QString& Candidate, const QString& Entry) {
  const QString old = Edit->text();
  // Candidate keeps its own case: "fo" with the entry "FooBar" gives "foOBar"-style mixing only by
  // position, here "fo" + "oBar", with "oBar" selected.
  const QString text = Candidate + Entry.mid(Candidate.size());
  Edit->setText(text);
  Edit->setSelection(Candidate.size(), text.size() - Candidate.size());
  return text != old;
}

std::optional<TEditSelection> NextWordBoundary(const QString& S, TEditSelection Sel) {
  // Positions from 1 as the rule counts them.
  const int startPos = Sel.Start + 1;
  int endPos = Sel.End + 1;
  if (S.isEmpty() || startPos > S.size()) return std::nullopt;
  // Without a further capital the step goes to the end of S. In "FooBar" the caret 0 finds "B" at
  // position 4 and gives {3, 3}; the selection {0, 6} gives {3, 6}.
  int newStart = S.size() + 1;
  for (int i = startPos + 1; i <= S.size(); ++i)
    if (S.at(i - 1).isUpper()) {
      newStart = i;
      break;
    }
  if (newStart <= startPos) return std::nullopt;
  if (endPos < newStart) endPos = newStart;
  return TEditSelection{newStart - 1, endPos - 1};
}

std::optional<TEditSelection> PreviousWordBoundary(const QString& S, TEditSelection Sel) {
  const int startPos = Sel.Start + 1;
  int endPos = Sel.End + 1;
  if (S.isEmpty() || startPos == 1) return std::nullopt;
  int newStart = 1;
  for (int i = qMin(startPos - 1, int(S.size())); i >= 1; --i)
    if (S.at(i - 1).isUpper()) {
      newStart = i;
      break;
    }
  if (newStart >= startPos) return std::nullopt;
  // A bare caret moves whole, while a selection keeps its end and grows to the left: in "FooBar"
  // {6, 6} gives {3, 3}, and {3, 6} gives {0, 6}.
  if (Sel.Start == Sel.End) endPos = newStart;
  return TEditSelection{newStart - 1, endPos - 1};
}

TEditSelection EditSelection(const QLineEdit* Edit) {
  if (!Edit->hasSelectedText()) return {Edit->cursorPosition(), Edit->cursorPosition()};
  return {Edit->selectionStart(), Edit->selectionEnd()};
}

void SetEditSelection(QLineEdit* Edit, TEditSelection Sel) {
  if (Sel.Start == Sel.End) Edit->setCursorPosition(Sel.Start);
  else Edit->setSelection(Sel.Start, Sel.End - Sel.Start);
}

}  // namespace kyx
