/*
 * Hands the module cache a function that asks Qt for the mouse grabber, and withdraws it only
 * while it is still the registered one.
 */
#include "Controls/MouseCapture.h"

#include "Caches/ModuleCaches.h"

#include <QApplication>
#include <QWidget>

namespace kyx {

bool IsMouseGrabbed() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  return QWidget::mouseGrabber() != nullptr;
}

void InstallMouseCaptureQuery() { SetMouseCaptureQuery(&IsMouseGrabbed); }

void FinalizeMouseCaptureQuery() {
  if (GetMouseCaptureQuery() == &IsMouseGrabbed) SetMouseCaptureQuery(nullptr);
}

}  // namespace kyx
