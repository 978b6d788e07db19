#include "World/Kyx.Utilities.h"

#include "Platform/Rtl/SysUtils.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <exception>

namespace kyx {

namespace {

// Runs a postponed call; nothing it raises leaves the event loop's hands.
void RunGuarded(const std::function<void()>& AProc) {
  try {
    AProc();
  } catch (const EAbort&) {
    // the silent abort
  } catch (const Exception& E) {
    qWarning("Postponed call failed: %s: %s", E.ClassName(), qUtf8Printable(E.Message()));
  } catch (const std::exception& E) {
    qWarning("Postponed call failed: %s", E.what());
  } catch (...) {
    qWarning("Postponed call failed with an unknown exception");
  }
}

}  // namespace

void Utils::Postpone(int ADelayMS, std::function<void()> AProc) {
  QCoreApplication* app = QCoreApplication::instance();
  KYX_ASSERT(app != nullptr, "Postpone needs the application object");
  if (!AProc) return;
  auto call = [Proc = std::move(AProc)] { RunGuarded(Proc); };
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
