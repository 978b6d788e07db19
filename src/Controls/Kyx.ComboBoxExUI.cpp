/*
 * Catches the Down key before QComboBox steps to the next item; other keys go to the base.
 */
#include "Controls/Kyx.ComboBoxExUI.h"

#include <QKeyEvent>

namespace kyx {

void TComboBox::keyPressEvent(QKeyEvent* Event) {
  // Keypad arrows carry KeypadModifier, so it is masked out first.
  const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
  if (Event->key() == Qt::Key_Down && modifiers == Qt::NoModifier) {
    Event->accept();
    showPopup();
    return;
  }
  QComboBox::keyPressEvent(Event);
}

}  // namespace kyx
