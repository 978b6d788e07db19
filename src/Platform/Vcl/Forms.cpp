#include "Platform/Vcl/Forms.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace kyx {

TWaitCursorGuard::TWaitCursorGuard() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr || QThread::currentThread() != app->thread()) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  FActive = true;
}

TWaitCursorGuard::~TWaitCursorGuard() {
  if (FActive && QCoreApplication::instance() != nullptr) QGuiApplication::restoreOverrideCursor();
}

}  // namespace kyx
