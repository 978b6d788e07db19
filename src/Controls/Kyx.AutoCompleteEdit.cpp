/*
 * Completes typed text in place from a lookup list. keyPressEvent passes the typed characters to
 * KeyPress, which handles backspace itself and otherwise has DoSelectItem look for an entry
 * starting with the candidate text. Whatever is not consumed goes on to QLineEdit.
 */
#include "Controls/Kyx.AutoCompleteEdit.h"

#include "Controls/InlineCompletion.h"
#include "Platform/Rtl/Classes.h"
#include "World/AppExceptions.h"

#include <QKeyEvent>

namespace kyx {

TAutoCompleteEdit::TAutoCompleteEdit(QWidget* Parent)
    : QLineEdit(Parent), FLookup(std::make_unique<TStringList>()) {}

TAutoCompleteEdit::~TAutoCompleteEdit() = default;

bool TAutoCompleteEdit::DoSelectItem(const QString& Candidate) {
  // With nothing to complete the edit is emptied; false still lets QLineEdit handle the key.
  if (Candidate.isEmpty()) {
    if (!text().isEmpty()) clear();
    return false;
  }
  for (int i = 0; i < FLookup->Count(); ++i) {
    const QString entry = FLookup->Get(i);
    if (entry.startsWith(Candidate, Qt::CaseInsensitive)) {
      TakeOverEntry(this, Candidate, entry);
      return true;
    }
  }
  return false;
}

bool TAutoCompleteEdit::KeyPress(const QString& C) {
  const QString filter = text();
  if (C.size() == 1) {
    switch (C.at(0).unicode()) {
    case 8:
      BackspaceInEdit(this);
      return true;
    case 27:
      // Escape is left to QLineEdit, without a lookup.
      return false;
    default:
      break;
    }
  }
  return DoSelectItem(CompletionCandidate(this, filter, C));
}

void TAutoCompleteEdit::keyPressEvent(QKeyEvent* Event) {
  bool consumed = false;
  const QString c = TypedChars(*Event);
  if (!c.isEmpty()) GuardedCall([&] { consumed = KeyPress(c); });
  if (consumed) {
    Event->accept();
    return;
  }
  QLineEdit::keyPressEvent(Event);
}

}  // namespace kyx
