// What a control hands to the handler that may change or suppress its hint.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace kyx {

// The hint about to be shown for a control.
struct THintInfo {
  QWidget* HintControl = nullptr;  // the control the hint belongs to
  QPoint CursorPos;                // the mouse position in the control's client coordinates
  QRect CursorRect;                // the hint goes away once the mouse leaves this rectangle
  QString HintStr;                 // the text shown
  QPoint HintPos;                  // where the hint window goes, on the screen
  int HideTimeout = -1;            // ms until the hint hides; -1: the application's default
};

// Replaces the hint of a control (HintStr) or suppresses it (CanShow := False).
using TShowHintEvent = std::function<void(QString& HintStr, bool& CanShow, THintInfo& HintInfo)>;

}  // namespace kyx
