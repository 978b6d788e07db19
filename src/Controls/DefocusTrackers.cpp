/*
 * Keeps one process-wide record of the tracked window, its alternative window, a message number
 * and an owner name, and sends the tracked window an event when input or activation goes
 * elsewhere. Starting overwrites the record and installs the application filter if it is not there
 * yet. Stopping empties the record but leaves the filter, which then returns early for want of a
 * tracked window. The filter just observes: it returns false, so the watched events go on to their
 * receivers.
 */
#include "Controls/DefocusTrackers.h"

#include "Platform/Rtl/SysUtils.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace kyx {

namespace {

class TDefocusFilter : public QObject {
public:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};

struct TDefocusState {
  // Becomes null by itself when the window is destroyed, which ends the tracking without a stop
  // call.
  QPointer<QWidget> Handle;
  uint32_t Msg = 0;
  QString Owner;
  QPointer<QWidget> AltHandle;
  TDefocusFilter* Filter = nullptr;
  bool Installed = false;
};

TDefocusState& State() {
  static TDefocusState state;
  return state;
}

// Whether Widget is the tracked or the alternative window, or lies inside one of them.
bool InsideTracked(const QWidget* Widget) {
  const TDefocusState& state = State();
  for (const QWidget* w = Widget; w; w = w->parentWidget())
    if (w == state.Handle || (state.AltHandle && w == state.AltHandle)) return true;
  return false;
}

void SendDefocus() {
  TDefocusState& state = State();
  if (!state.Handle) return;
  TDefocusEvent event(state.Msg);
  // Delivered synchronously: the receiver may have closed and cleared this state by the time the
  // call returns.
  QCoreApplication::sendEvent(state.Handle, &event);
}

bool TDefocusFilter::eventFilter(QObject* Watched, QEvent* Event) {
  TDefocusState& state = State();
  if (!state.Handle) return false;
  switch (Event->type()) {
  case QEvent::ApplicationDeactivate:
    SendDefocus();
    break;
  case QEvent::WindowDeactivate: {
    // The activation went to a window outside the tracked pair (or to no window at all);
    // moving between the tracked window and the alternative one's window is no defocus.
    QWidget* active = QApplication::activeWindow();
    // The alternative handle may be a child such as an edit, so activating its top-level window
    // counts as staying within the pair.
    const bool withinPair = InsideTracked(active) || (active && state.AltHandle && active == state.AltHandle->window());
    if (Watched->isWidgetType() && !withinPair) SendDefocus();
    break;
  }
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::NonClientAreaMouseButtonPress:
  case QEvent::NonClientAreaMouseButtonDblClick:
  case QEvent::Wheel:
  case QEvent::KeyPress:
    // The application filter also sees input sent to QWindow objects; the type check skips those
    // and makes the cast valid.
    if (Watched->isWidgetType() && !InsideTracked(static_cast<QWidget*>(Watched))) SendDefocus();
    break;
  default:
    break;
  }
  return false;
}

}  // namespace

QEvent::Type TDefocusEvent::EventType() {
  static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
  return type;
}

void StartDefocusTracking(QWidget* H, uint32_t DefocusMsg, const QString& Owner, QWidget* AltHandle) {
  TDefocusState& state = State();
  state.Handle = H;
  state.Msg = DefocusMsg;
  state.Owner = Owner;
  state.AltHandle = AltHandle;
  if (!state.Installed) {
    KYX_ASSERT(QCoreApplication::instance() != nullptr, "No application to watch for defocus");
    state.Filter = new TDefocusFilter;
    // Qt ignores a filter that lives in another thread than the object it watches.
    state.Filter->moveToThread(QCoreApplication::instance()->thread());
    QCoreApplication::instance()->installEventFilter(state.Filter);
    state.Installed = true;
  }
}

void StopDefocusTracking(const QString& Owner) {
  TDefocusState& state = State();
  // A late stop from a former owner must not end the tracking that another owner has started
  // since.
  if (state.Handle && Owner == state.Owner) {
    state.Handle = nullptr;
    state.AltHandle = nullptr;
    state.Owner.clear();
  }
}

QWidget* DefocusTrackedWindow() { return State().Handle; }

void FinalizeDefocusTrackers() {
  TDefocusState& state = State();
  state.Handle = nullptr;
  state.AltHandle = nullptr;
  state.Owner.clear();
  if (state.Installed) {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(state.Filter);
    delete state.Filter;
    state.Filter = nullptr;
    state.Installed = false;
  }
}

}  // namespace kyx
