#include "World/Kyx.Utilities.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace kyx {

void Utils::Postpone(int ADelayMS, std::function<void()> AProc) {
  QCoreApplication* app = QCoreApplication::instance();
  KYX_ASSERT(app != nullptr, "Postpone needs the application object");
  if (!AProc) return;
  // What the call raises goes to the application's handler, never into the event loop.
  auto call = [Proc = std::move(AProc)] { GuardedCall(Proc); };
  if (ADelayMS <= 0) {
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    return;
  }
  // The delay runs as a timer of the main thread; from another thread the timer is started
  // there first.
  if (QThread::currentThread() == app->thread())
    QTimer::singleShot(ADelayMS, app, std::move(call));
  else
    QMetaObject::invokeMethod(
        app, [app, ADelayMS, call = std::move(call)]() mutable { QTimer::singleShot(ADelayMS, app, std::move(call)); },
        Qt::QueuedConnection);
}

}  // namespace kyx
