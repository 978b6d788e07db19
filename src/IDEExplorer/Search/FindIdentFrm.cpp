/*
 * Builds the feedback text for a search step and shows it in a single hint window kept in a
 * file-level pointer. ShowFindIdentifierStatus creates the window when needed, then colours,
 * sizes, places and shows it and arms the hide timer. The timer and the defocus event both end in
 * HideHint, which stops the timer and the tracking again.
 */
#include "IDEExplorer/Search/FindIdentFrm.h"

#include "Controls/DefocusTrackers.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/IdentifierSearcher.h"
#include "Engine/IdentifierSearchMatches.h"
#include "World/AppExceptions.h"
#include "World/Timers.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <memory>

namespace kyx {

namespace {

constexpr int HintAnchorOffset = 16;
const QString HintTrackerOwner = QStringLiteral("TKyxPopupHintWindow");

// Free it while the QApplication still exists: a widget must not be left to static destruction.
std::unique_ptr<TKyxPopupHintWindow> GKyxHintWindow;

}  // namespace

// CurrentMatch counts from 0, so index 2 of 7 matches reads "Occurence 3 of 7". The search text is
// filled into a string of its own, so a "%1" inside it is not replaced by the numbers.
QString IdentifierSearchHintText(TIdentifierSearcher& Searcher) {
  QString state;
  switch (Searcher.CurrentState()) {
    case issFirst:
      state = QStringLiteral("First match - no further matches found");
      break;
    case issLast:
      state = QStringLiteral("Last match - no further matches found");
      break;
    default:
      break;
  }
  if (!state.isEmpty()) state = QStringLiteral("\n\n") + state;
  return QStringLiteral("@Find identifier|Search: %1").arg(Searcher.Matches().SearchText()) + QLatin1Char('\n') +
         QStringLiteral("Occurence %1 of %2%3").arg(Searcher.CurrentMatch() + 1).arg(Searcher.Matches().Count()).arg(state);
}

TKyxPopupHintWindow::TKyxPopupHintWindow() {
  setObjectName(QStringLiteral("KyxHintWindow"));
  FHideTimer = new TOneShotTimer(this);
  FHideTimer->SetInterval(4000);
  FHideTimer->OnTimer = [this](TTimerPoolComponent*) { HideHint(); };
}

TKyxPopupHintWindow::~TKyxPopupHintWindow() { StopDefocusTracking(HintTrackerOwner); }

bool TKyxPopupHintWindow::GetObjectHint(QObject*, QString& Hint, TShortCut& ShortCut) {
  Hint = FHintText;
  ShortCut = scNone;
  return true;
}

void TKyxPopupHintWindow::ShowIdentifierSearchStatus(TIdentifierSearcher& Searcher) {
  const TIdentifierSearchOptions& options = IdentifierSearchOptions();
  TPoint cursor{};
  QPoint anchor = Searcher.EditorInterface() && Searcher.EditorInterface()->GetCursorScreenPos(cursor)
                      ? QPoint(cursor.X, cursor.Y)
                      : QCursor::pos();
  anchor += QPoint(HintAnchorOffset, HintAnchorOffset);
  const TIdentifierSearcherState state = Searcher.CurrentState();
  SetColor(state == issFirst || state == issLast ? options.HintEOFColor() : clNone);
  // Stopped before the new interval is set and started again only after the hint is shown, so a
  // quick next step gets the full time.
  FHideTimer->SetEnabled(false);
  FHideTimer->SetInterval(options.AutoHideTime());
  FHintText = IdentifierSearchHintText(Searcher);
  QScreen* screen = QGuiApplication::screenAt(anchor);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const int maxWidth = screen ? screen->availableGeometry().width() : 800;
  // mid(1) drops the leading "@", which stays in FHintText but is neither measured nor drawn.
  QRect rect = CalcHintRect(maxWidth, FHintText.mid(1), this);
  rect.moveTopLeft(anchor);
  FOpacity = options.FeedbackOpacity();
  // Maps 0..255 to Qt's 0.0..1.0, for example 204 to 0.8; an integer divisor would cut that to 0.
  setWindowOpacity(FOpacity / 255.0);
  StartDefocusTracking(this, WM_TRACKER_DEFOCUS, HintTrackerOwner, nullptr);
  ActivateHintData(rect, FHintText.mid(1), this);
  FHideTimer->SetEnabled(true);
}

void TKyxPopupHintWindow::HideHint() {
  FHideTimer->SetEnabled(false);
  hide();
  StopDefocusTracking(HintTrackerOwner);
}

bool TKyxPopupHintWindow::event(QEvent* Event) {
  // The type is tested first, since the cast is valid only for a TDefocusEvent.
  if (Event->type() == TDefocusEvent::EventType() && static_cast<TDefocusEvent*>(Event)->Msg == WM_TRACKER_DEFOCUS) {
    GuardedCall([this] { HideHint(); });
    return true;
  }
  return TKvSuperHintWindow::event(Event);
}

TKyxPopupHintWindow& KyxHintWindow() {
  if (!GKyxHintWindow) GKyxHintWindow = std::make_unique<TKyxPopupHintWindow>();
  return *GKyxHintWindow;
}

bool KyxHintWindowExists() { return bool(GKyxHintWindow); }

void FreeKyxHintWindow() { GKyxHintWindow.reset(); }

void ShowFindIdentifierStatus(TIdentifierSearcher& Searcher) { KyxHintWindow().ShowIdentifierSearchStatus(Searcher); }

}  // namespace kyx
