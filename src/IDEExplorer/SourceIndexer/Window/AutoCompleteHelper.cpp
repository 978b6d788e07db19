/*
 * Completes the text typed into an editable combo box from a word list, and moves or deletes text
 * through the box's line edit. HandleKeyPress joins the text before the selection with the new
 * key, asks the lookup's Complete for an entry and has DoSelectItem show it with the untyped rest
 * selected. That selection is the state carried between keys: the next key types over it,
 * Backspace removes it, and Alt+Left or Alt+Right shifts its start.
 */
#include "IDEExplorer/SourceIndexer/Window/AutoCompleteHelper.h"

#include "IDEExplorer/SourceIndexer/SourceIndex.h"
#include "Platform/Rtl/SysUtils.h"

#include <QComboBox>
#include <QLineEdit>

namespace kyx {

TCompletionLookup::~TCompletionLookup() = default;

// A binary search for the first entry not less than S, so among equal entries the lowest position
// is given. The entries must be sorted by the comparison used here. With "Bar", "Foo", "Zoo" and S
// "Fa", the range 0..3 shrinks to 0..1 and then to 1..1: Index is 1 and the result False.
bool TCompletionLookup::Find(QStringView S, int& Index) const {
  int lo = 0;
  int hi = Count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const QString item = Item(mid);
    const int c = CaseSensitive() ? CompareStr(item, S) : CompareText(item, S);
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  Index = lo;
  // Index equals Count() when S sorts after the last entry or the list is empty; there is no item
  // to read then.
  if (lo >= Count()) return false;
  const QString item = Item(lo);
  return CaseSensitive() ? CompareStr(item, S) == 0 : CompareText(item, S) == 0;
}

bool TCompletionLookup::StartsWith(QStringView Item, QStringView S) const {
  if (Item.length() < S.length()) return false;
  return CaseSensitive() ? CompareStr(Item.left(S.length()), S) == 0 : CompareText(Item.left(S.length()), S) == 0;
}

int TCompletionLookup::Complete(QStringView S) const {
  // Any entry starts with an empty text, so without this the first one would be offered before
  // anything is typed.
  if (S.isEmpty()) return -1;
  if (Sorted()) {
    int index = 0;
    if (Find(S, index)) return index;
    // Entries starting with S sort directly from its insertion point on, so one look is enough:
    // "Fo" lands on "Foo" in the list "Bar", "Foo", "Zoo".
    return index < Count() && StartsWith(Item(index), S) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (StartsWith(Item(i), S)) return i;
  return -1;
}

int TIndexWordLookup::Count() const { return FIndex.WordCount(); }

QString TIndexWordLookup::Item(int Index) const { return FIndex.Word(Index).toString(); }

bool TIndexWordLookup::CaseSensitive() const { return FIndex.CaseSensitive(); }

bool TIndexWordLookup::Find(QStringView S, int& Index) const { return FIndex.Find(S, Index); }

bool TIndexWordLookup::StartsWith(QStringView Item, QStringView S) const {
  if (Item.length() < S.length()) return false;
  const QStringView head = Item.left(S.length());
  return FIndex.CaseSensitive() ? CompareStr(head, S) == 0 : CompareText(head, S) == 0;
}

TAutoCompleteHelper::TAutoCompleteHelper(QComboBox* ComboBox) : FComboBox(ComboBox) {}

// The combo box must be editable: lineEdit() is null otherwise, and only HasSelectedText checks
// for that.
QLineEdit* TAutoCompleteHelper::Edit() const { return FComboBox->lineEdit(); }

int TAutoCompleteHelper::SelStart() const {
  QLineEdit* edit = Edit();
  // With a selection the cursor may stand at either end of it, so the selection's own bounds are
  // used.
  return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

int TAutoCompleteHelper::SelEnd() const {
  QLineEdit* edit = Edit();
  return edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
}

bool TAutoCompleteHelper::HasSelectedText() const { return Edit() && Edit()->hasSelectedText(); }

void TAutoCompleteHelper::SelectText(int Start, int Length) {
  QLineEdit* edit = Edit();
  if (Length <= 0) {
    edit->deselect();
    edit->setCursorPosition(Start);
  } else {
    edit->setSelection(Start, Length);
  }
}

QString TAutoCompleteHelper::PreSelectedText() const { return Edit()->text().left(SelStart()); }

// Moves the start to the next capital or the end of the text and keeps the selection's end unless
// the start passes it. In "FooBar" with 1..6 selected the start goes to 3, leaving "Bar" selected.
bool TAutoCompleteHelper::GotoNextWordBoundary() {
  const QString text = Edit()->text();
  const int start = SelStart();
  const int end = SelEnd();
  int next = start + 1;
  while (next < text.length() && !text[next].isUpper()) ++next;
  next = std::min<int>(next, text.length());
  const int newEnd = std::max(end, next);
  if (next == start && newEnd == end) return false;
  SelectText(next, newEnd - next);
  return true;
}

bool TAutoCompleteHelper::GotoPreviousWordBoundary() {
  const QString text = Edit()->text();
  const int start = SelStart();
  const int end = SelEnd();
  const bool empty = start == end;
  int previous = start - 1;
  while (previous > 0 && !text[previous].isUpper()) --previous;
  previous = std::max(previous, 0);
  if (previous == start) return false;
  // Without a selection the caret just moves; with one, the selection grows to the left and keeps
  // its end.
  if (empty)
    SelectText(previous, 0);
  else
    SelectText(previous, end - previous);
  return true;
}

bool TAutoCompleteHelper::HandleKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  // Alt must be the only one of the three modifiers held, so Ctrl+Alt+Right is left alone.
  if ((Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != Qt::AltModifier) return false;
  if (Key == Qt::Key_Right) return GotoNextWordBoundary();
  if (Key == Qt::Key_Left) return GotoPreviousWordBoundary();
  return false;
}

void TAutoCompleteHelper::DeleteSelectedText() {
  QLineEdit* edit = Edit();
  if (!edit->hasSelectedText()) return;
  const int start = edit->selectionStart();
  QString text = edit->text();
  text.remove(start, edit->selectedText().length());
  edit->setText(text);
  // setText puts the cursor at the end of the text, so it has to be set back to where the deletion
  // took place.
  edit->setCursorPosition(start);
}

void TAutoCompleteHelper::DeleteLastChar() {
  QLineEdit* edit = Edit();
  const int caret = edit->cursorPosition();
  if (caret <= 0) return;
  QString text = edit->text();
  int count = 1;
  if (caret >= 2 && text[caret - 1].isLowSurrogate() && text[caret - 2].isHighSurrogate()) count = 2;
  text.remove(caret - count, count);
  edit->setText(text);
  edit->setCursorPosition(caret - count);
}

void TAutoCompleteHelper::HandleBackspace() {
  if (HasSelectedText())
    DeleteSelectedText();
  else
    DeleteLastChar();
}

// Keeps the typed letters as they are and takes only the remainder from Item: "str" with "String"
// shows "string" with "ing" selected.
bool TAutoCompleteHelper::DoSelectItem(const QString& Typed, const QString& Item) {
  const QString text = Typed + Item.mid(Typed.length());
  // Typing on through a completion often leaves the text the same: "S" and then "St" both show
  // "String", and only the selection moves.
  const bool changed = text != Edit()->text();
  if (changed) Edit()->setText(text);
  SelectText(Typed.length(), text.length() - Typed.length());
  return changed;
}

bool TAutoCompleteHelper::HandleKeyPress(const QString& Key, const TCompletionLookup* Lookup) {
  if (Key.isEmpty()) return false;
  const char16_t c = Key[0].unicode();
  if (c == u'\b') {
    HandleBackspace();
    return true;
  }
  if (c == u'\t') {
    FComboBox->hidePopup();
    // False although the list was closed, so that the caller does not treat Tab as consumed.
    return false;
  }
  if (c == 0x1B || c < 32) return false;
  if (!Lookup) return false;
  // The selected remainder of the last completion is left out, so the new key takes its place.
  const QString typed = PreSelectedText() + Key;
  const int found = Lookup->Complete(typed);
  if (found < 0) return false;
  DoSelectItem(typed, Lookup->Item(found));
  return true;
}

}  // namespace kyx
