// Two-part hints. A tool tip that begins with "@" reads "@header|details"; it shows in a window
// of its own with the header in bold (followed by the shortcut of the control's action) and the
// details below. Every other tool tip stays Qt's.
#pragma once

#include "Platform/Rtl/ClassRefs.h"
#include "Platform/Vcl/Graphics.h"
#include "Platform/Vcl/Menus.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace kyx {

class TKvSuperHintWindow;

// The class of the hint window: how to make one, and which controls its hints are for. A
// window of its own derives from TKvSuperHintWindow; its class object derives from this one
// and makes it in Create.
class TKvSuperHintWindowClassRef : public TClassRef {
  KYX_CLASS_REF_ROOT(TKvSuperHintWindowClassRef)
public:
  // A new, hidden hint window of this class.
  virtual std::unique_ptr<TKvSuperHintWindow> Create() const;
  // Whether two-part hints of Control show in this window class (every control here).
  virtual bool HandlesHintControl(QWidget* Control) const;
};
using TKvSuperHintWindowClass = const TKvSuperHintWindowClassRef*;

// The window class two-part hints use; TKvSuperHintWindow's until another is set.
TKvSuperHintWindowClass KvSuperHintWindowClass();
// Sets the window class (nullptr: TKvSuperHintWindow's) and returns the previous one. The
// next hint shows in a window of the new class.
TKvSuperHintWindowClass SetKvSuperHintWindowClass(TKvSuperHintWindowClass Value);

// A top-level tool-tip window that shows a header in bold above the details. It hides when its
// hide timeout runs out.
class TKvSuperHintWindow : public QWidget {
  Q_OBJECT
public:
  TKvSuperHintWindow();
  ~TKvSuperHintWindow() override;

  QString Header() const { return FHeader; }
  QString Details() const { return FDetails; }
  // How long the window stays up once shown, in ms (negative: until hidden).
  int HideTimeout() const { return FHideTimeout; }
  void SetHideTimeout(int Value) { FHideTimeout = Value; }
  // The timer that hides the shown window.
  const QTimer& HideTimer() const { return FHideTimer; }
  // The background: clNone (the default) draws the desktop's (or the style's) hint body, any
  // other colour fills the window with it.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);

  // Splits AHint (the hint text without its "@") into header and details: the full hint of
  // AData (a control or a menu action), its line breaks restored, gives the header before the
  // first "|" and the details after it; a known shortcut is appended to the header as
  // "Header (Ctrl+S)" while the application shows shortcuts in hints.
  void GetHeaderAndDetails(const QString& AHint, QObject* AData);
  // The window's size for a hint at most MaxWidth wide (the text wraps there).
  virtual QRect CalcHintRect(int MaxWidth, const QString& AHint, QObject* AData);
  // Splits the hint, then shows the window at Rect (screen coordinates) and starts its hide
  // timer.
  virtual void ActivateHintData(const QRect& Rect, const QString& AHint, QObject* AData);

protected:
  // The full hint and shortcut of AData: a widget's tool tip and the shortcut of its action (a
  // tool button's default action, or the action a button publishes as its "Action"
  // property), a menu action's tool tip and shortcut. False for anything else.
  virtual bool GetObjectHint(QObject* AData, QString& Hint, TShortCut& ShortCut);
  void paintEvent(QPaintEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

private:
  QFont DetailsFont() const;
  QFont HeaderFont() const;

  TColor FColor = clNone;
  QString FDetails;
  QString FHeader;
  int FHideTimeout = -1;
  QTimer FHideTimer;
};

// The application-wide filter that sends tool tips beginning with "@" to the hint window.
class TSuperHintHandler : public QObject {
  Q_OBJECT
public:
  // How long a two-part hint stays up, in ms.
  static constexpr int HintHideTimeout = 60000;

  TSuperHintHandler();
  ~TSuperHintHandler() override;

  // The hint window (nullptr until the first two-part hint).
  TKvSuperHintWindow* HintWindow() const { return FHintWindow.get(); }
  // The control whose hint shows (nullptr when none does).
  QWidget* HintControl() const { return FHintControl; }
  void HideHint();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // Shows AHint (without its "@") of Control near the screen point GlobalPos.
  void ShowHint(QWidget* Control, QObject* HintData, const QString& AHint, QPoint GlobalPos);

  std::unique_ptr<TKvSuperHintWindow> FHintWindow;
  TKvSuperHintWindowClass FHintWindowClass = nullptr;
  QPointer<QWidget> FHintControl;
};

// Start-up: installs the handler on the application (nothing without a widget application; a
// second call does nothing). Shutdown: removes and frees it.
void InitSuperHints();
void FinalizeSuperHints();
// The installed handler; nullptr before InitSuperHints and after FinalizeSuperHints.
TSuperHintHandler* HintHandler();

}  // namespace kyx
