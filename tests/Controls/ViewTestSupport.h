// What the list and tree view tests share: showing a dialog with the focus elsewhere, and a
// short label-edit delay.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>

namespace kyx::test {

// Shows Dialog, makes it the active window and gives Focus the focus; false when it never
// became exposed.
inline bool ShowWithFocusOn(QDialog* Dialog, QWidget* Focus) {
  Dialog->show();
  if (!QTest::qWaitForWindowExposed(Dialog)) return false;
  QApplication::setActiveWindow(Dialog);
  Focus->setFocus();
  QApplication::processEvents();
  return true;
}

// A short double-click time (after which a click on a selected item opens its editor) for
// the life of the object; keeps edit tables quick.
struct TShortEditDelay {
  int Saved = QApplication::doubleClickInterval();
  TShortEditDelay() { QApplication::setDoubleClickInterval(150); }
  ~TShortEditDelay() { QApplication::setDoubleClickInterval(Saved); }
  TShortEditDelay(const TShortEditDelay&) = delete;
  TShortEditDelay& operator=(const TShortEditDelay&) = delete;
};

}  // namespace kyx::test
