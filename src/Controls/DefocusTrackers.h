// Tells a pop-up window when the user clicks or types anywhere else, so that it can close.
//
// One application event filter watches every widget's input while a window is tracked: a
// mouse press, double-click or wheel turn, or a key press, on a widget that is neither the
// tracked window, nor the alternative window, nor inside one of them sends the tracked window
// the defocus message (a TDefocusEvent); so does deactivating the application, or a window
// losing the activation to one outside both.
#pragma once

#include <QEvent>
#include <QString>
#include <cstdint>

class QWidget;

namespace kyx {

// The event that carries a defocus message to the tracked window.
class TDefocusEvent : public QEvent {
public:
  explicit TDefocusEvent(uint32_t AMsg) : QEvent(EventType()), Msg(AMsg) {}
  // The event type, registered on first use.
  static QEvent::Type EventType();
  uint32_t Msg;
};

// Tracks H: stores the four values and, the first time, installs the event filter.
void StartDefocusTracking(QWidget* H, uint32_t DefocusMsg, const QString& Owner, QWidget* AltHandle);
// When tracking is on and Owner is the owner that started it: clears the tracked window, the
// alternative window and the owner. The filter stays installed.
void StopDefocusTracking(const QString& Owner);
// The window tracked now; nullptr when none.
QWidget* DefocusTrackedWindow();
// Clears the state and removes the filter (at shutdown).
void FinalizeDefocusTrackers();

}  // namespace kyx
