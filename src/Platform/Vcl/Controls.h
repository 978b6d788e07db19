// What a control hands to the handler that may change or suppress its hint; the sides a
// control is aligned to.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

class QObject;
class QWidget;

namespace kyx {

// The side of its parent a control keeps to (alClient: all the room that is left).
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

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

// Where a drag over a control is: it entered, it left, or it moved within the control.
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
// A drag moves over Sender at X, Y (client coordinates); Accept (starting as the control's
// own answer) says whether a drop would be taken. Source is the drag's source object.
using TDragOverEvent =
    std::function<void(QObject* Sender, QObject* Source, int X, int Y, TDragState State, bool& Accept)>;

}  // namespace kyx
