/*
 * Holds the screen cursor, the main window, the two beep functions and the exception hook in
 * function-local statics, each built on first use. The cursor and beep code asks at each call
 * which kind of Qt application runs, so it also works in a console program, where it keeps numbers
 * or stays silent. The wait-cursor guard changes the cursor through the screen's SetCursor, so the
 * screen alone decides what goes on Qt's override stack. CallGuarded catches what a handler throws
 * and passes it to the installed hook, or else to the Qt log.
 */
#include "Platform/Vcl/Forms.h"

#include "Platform/Rtl/SharedProcs.h"
#include "Platform/Rtl/SysUtils.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>

#include <atomic>

namespace kyx {

namespace {

// False too while no application object exists, since qobject_cast of nullptr gives nullptr.
bool HasGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

Qt::CursorShape BuiltInShape(TCursor Index) {
  switch (Index) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crMultiDrag: return Qt::DragCopyCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;  // crDefault, crArrow and every unknown number
  }
}

}  // namespace

// --- screen -------------------------------------------------------------------------------

TScreen::TScreen() : FCursors(std::make_unique<std::map<TCursor, QCursor>>()) {}

TScreen::~TScreen() = default;

// The table is searched first, which is how a program's cursor can replace a built-in one.
QCursor TScreen::Cursors(TCursor Index) const {
  const auto it = FCursors->find(Index);
  if (it != FCursors->end()) return it->second;
  return QCursor(BuiltInShape(Index));
}

void TScreen::SetCursors(TCursor Index, const QCursor& Cursor) {
  (*FCursors)[Index] = Cursor;
  // The cursor now on show was copied from the table, so replacing its entry has to be passed on
  // to Qt as well.
  if (Index == FCursor && FOverride && HasGuiApplication()) QGuiApplication::changeOverrideCursor(Cursor);
}

// Keeps at most one entry of ours on Qt's override stack: the first number other than crDefault
// pushes it, later ones change it, crDefault pops it. Going crDefault, crHourGlass, crHelp,
// crDefault makes one set, one change and one restore.
void TScreen::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  FCursor = Value;
  if (!HasGuiApplication()) return;
  if (Value == crDefault) {
    if (FOverride) QGuiApplication::restoreOverrideCursor();
    FOverride = false;
  } else if (FOverride) {
    QGuiApplication::changeOverrideCursor(Cursors(Value));
  } else {
    QGuiApplication::setOverrideCursor(Cursors(Value));
    FOverride = true;
  }
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

TWaitCursorGuard::TWaitCursorGuard() {
  if (!HasGuiApplication()) return;
  FActive = true;
  FPrevious = Screen().Cursor();
  Screen().SetCursor(crHourGlass);
}

// Nested guards must end in reverse order: the inner one puts back crHourGlass, which SetCursor
// ignores as unchanged, and the outer one puts back the first cursor. The application is asked for
// again because it may have gone during the guard's life.
TWaitCursorGuard::~TWaitCursorGuard() {
  if (FActive && HasGuiApplication()) Screen().SetCursor(FPrevious);
}

// --- application --------------------------------------------------------------------------

QWidget* TApplication::MainForm() const { return qobject_cast<QWidget*>(FMainForm.data()); }

void TApplication::SetMainForm(QWidget* Value) { FMainForm = Value; }

TApplication& Application() {
  static TApplication application;
  return application;
}

// --- message beep -------------------------------------------------------------------------

namespace {

TSharedProc<TMessageBeepProc>& BeepProc() {
  static TSharedProc<TMessageBeepProc> proc;
  return proc;
}

}  // namespace

void MessageBeep(unsigned Type) {
  // The call runs on a local copy, so the function stays alive even if it installs another one
  // meanwhile.
  if (const TMessageBeepProc proc = BeepProc().Get()) {
    proc(Type);
    return;
  }
  // QApplication is asked for, not just a GUI application, because the beep belongs to Qt's
  // widgets module.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

TMessageBeepProc SetMessageBeepProc(TMessageBeepProc Proc) { return BeepProc().Set(std::move(Proc)); }

namespace {

TSharedProc<TToneBeepProc>& ToneProc() {
  static TSharedProc<TToneBeepProc> proc;
  return proc;
}

}  // namespace

void ToneBeep(unsigned Frequency, unsigned Duration) {
  if (const TToneBeepProc proc = ToneProc().Get()) {
    proc(Frequency, Duration);
    return;
  }
  // The fallback sound has neither pitch nor length, so both arguments are dropped here.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

TToneBeepProc SetToneBeepProc(TToneBeepProc Proc) { return ToneProc().Set(std::move(Proc)); }

// --- guarded handlers -----------------------------------------------------------------------

namespace {

// Atomic, so that a hook can be exchanged while another thread is in CallGuarded.
std::atomic<THandleExceptionHook>& ExceptionHook() {
  static std::atomic<THandleExceptionHook> hook{nullptr};
  return hook;
}

// Without the application's handler: the silent abort stays silent, the rest is logged.
void LogCurrentException() noexcept {
  // Rethrows the exception being handled to find its type, so this must run inside a catch block;
  // elsewhere the bare throw ends the program. The first matching clause wins, hence EAbort stands
  // before the general ones.
  try {
    throw;
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    qWarning("Unhandled exception %s: %s", e.ClassName(), qUtf8Printable(e.Message()));
  } catch (const std::exception& e) {
    qWarning("Unhandled exception: %s", e.what());
  } catch (...) {
    qWarning("Unhandled exception of unknown type");
  }
}

}  // namespace

void CallGuarded(const std::function<void()>& Handler) noexcept {
  try {
    // An empty function is skipped, as calling it would throw std::bad_function_call.
    if (Handler) Handler();
  } catch (...) {
    if (const THandleExceptionHook hook = ExceptionHook().load())
      hook();
    else
      LogCurrentException();
  }
}

THandleExceptionHook SetHandleExceptionHook(THandleExceptionHook Hook) { return ExceptionHook().exchange(Hook); }

// --- class references -----------------------------------------------------------------------

bool InheritsFromClass(TCustomFormClass Class, TCustomFormClass Base) {
  return Class && Base && Class->inherits(Base);
}

}  // namespace kyx
