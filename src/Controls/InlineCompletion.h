// The inline completion shared by the drop-down edit and the auto-complete edit: the character
// a key press types, Backspace, the candidate a character makes, taking over an entry, and the
// camel-case word steps.
#pragma once

#include <QString>
#include <optional>

class QKeyEvent;
class QLineEdit;

namespace kyx {

// The character a key press types, as the edit's character handler sees it: Ctrl + a letter
// gives the control code (Ctrl+C #3, Ctrl+V #22), Backspace #8, Return #13, Escape #27; a
// surrogate pair comes whole. Empty when the key types nothing (cursor keys, Delete, Alt +
// a key).
QString TypedChars(const QKeyEvent& Event);

// Backspace: deletes the selection (caret at its start), else the character before the caret
// (a surrogate pair as a whole; nothing at position 0). Returns whether the text changed. The
// edit's textChanged fires as for any change.
bool BackspaceInEdit(QLineEdit* Edit);

// The text a typed C makes: the text before the selection + C when text is selected, else
// Filter + C.
QString CompletionCandidate(const QLineEdit* Edit, const QString& Filter, const QString& C);

// Text := Candidate + the part of Entry after Candidate's length, the completed tail selected.
// Returns whether the text changed.
bool TakeOverEntry(QLineEdit* Edit, const QString& Candidate, const QString& Entry);

// A selection of a line edit: start and end, 0-based; the caret is at End.
struct TEditSelection {
  int Start = 0;
  int End = 0;
  bool operator==(const TEditSelection&) const = default;
};

// The camel-case steps on S with the selection Sel: the new selection, or none when the
// caret does not move.
std::optional<TEditSelection> NextWordBoundary(const QString& S, TEditSelection Sel);
std::optional<TEditSelection> PreviousWordBoundary(const QString& S, TEditSelection Sel);
// The edit's selection (the caret as an empty one) and setting one with the caret at End.
TEditSelection EditSelection(const QLineEdit* Edit);
void SetEditSelection(QLineEdit* Edit, TEditSelection Sel);

}  // namespace kyx
