// The application stand-in: main window, hint settings, the screen's cursor table and
// cursor, the wait-cursor guard, the message beep, form class references, and the hook
// through which Platform code hands an exception to the application's handler.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <QObject>
#include <QPointer>

class QCursor;
class QMetaObject;
class QWidget;

namespace kyx {

// --- cursors ------------------------------------------------------------------------------

using TCursor = int16_t;

// The VCL's built-in cursors. Programs add their own under positive numbers.
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSize = crSizeAll;

// The screen: its cursor table and the application-wide cursor.
class TScreen {
public:
  TScreen();
  ~TScreen();
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;

  // The cursor of a number: the built-in cursors map to Qt's; a number added with SetCursors
  // gives its cursor; any other number gives the default (arrow) cursor, as the VCL does.
  QCursor Cursors(TCursor Index) const;
  // Adds or replaces the cursor of a number (a built-in number is replaced too).
  void SetCursors(TCursor Index, const QCursor& Cursor);

  // The application-wide cursor: crDefault lets each window show its own; any other number
  // shows that cursor over every window of the application (nothing without a GUI
  // application, where only the number is kept).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);

private:
  std::unique_ptr<std::map<TCursor, QCursor>> FCursors;
  TCursor FCursor = crDefault;
  bool FOverride = false;  // an override cursor of ours is on the application's stack
};

// The process-wide screen.
TScreen& Screen();

// Shows the hourglass while it lives: takes the screen's cursor, sets crHourGlass and puts
// the previous cursor back when it goes. Guards nest. Does nothing without a GUI application.
class TWaitCursorGuard {
public:
  TWaitCursorGuard();
  ~TWaitCursorGuard();
  TWaitCursorGuard(const TWaitCursorGuard&) = delete;
  TWaitCursorGuard& operator=(const TWaitCursorGuard&) = delete;

private:
  bool FActive = false;
  TCursor FPrevious = crDefault;
};

// --- the application --------------------------------------------------------------------

// The application object. Components "owned by the application" are its QObject children:
// they live until their owner frees them or the application goes.
class TApplication : public QObject {
public:
  // The program's main window (set by the program or the host); nullptr when none is set or
  // after it was destroyed.
  QWidget* MainForm() const;
  void SetMainForm(QWidget* Value);
  // Whether hints append the shortcut of a control's action ("Save (Ctrl+S)"). True.
  bool HintShortCuts() const { return FHintShortCuts; }
  void SetHintShortCuts(bool Value) { FHintShortCuts = Value; }

private:
  QPointer<QObject> FMainForm;
  bool FHintShortCuts = true;
};

// The process-wide application object.
TApplication& Application();

// --- message beep -----------------------------------------------------------------------

// The sound of a refused key or click. The default beeps through the application (nothing
// without a GUI application).
using TMessageBeepProc = std::function<void(unsigned Type)>;
void MessageBeep(unsigned Type = 0);
// Installs Proc (an empty function: the default) and returns the one it replaces.
TMessageBeepProc SetMessageBeepProc(TMessageBeepProc Proc);
// A tone of Frequency Hz for Duration ms. The default plays the message beep's sound (a GUI
// program plays it as its beep; nothing without a GUI application).
using TToneBeepProc = std::function<void(unsigned Frequency, unsigned Duration)>;
void ToneBeep(unsigned Frequency, unsigned Duration);
// Installs Proc (an empty function: the default) and returns the one it replaces.
TToneBeepProc SetToneBeepProc(TToneBeepProc Proc);

// --- exceptions of handlers run from Qt signals -----------------------------------------

// Runs a handler that a Qt signal or event calls (an action's OnExecute): an exception it
// raises never crosses into Qt; it goes to the exception hook. Without a hook the silent
// abort is dropped and other exceptions are written to the Qt log.
void CallGuarded(const std::function<void()>& Handler) noexcept;
// Called inside a catch block with the exception being handled. The application's handler
// (World/AppExceptions) installs itself here at start-up.
using THandleExceptionHook = void (*)() noexcept;
THandleExceptionHook SetHandleExceptionHook(THandleExceptionHook Hook);

// --- form class references --------------------------------------------------------------

// A form class: its meta-object. "Inherits from" follows the meta-object chain.
using TCustomFormClass = const QMetaObject*;
// Whether Class is Base or inherits from it; False when either is nullptr.
bool InheritsFromClass(TCustomFormClass Class, TCustomFormClass Base);

}  // namespace kyx
