// The hint feedback window of the identifier search: a two-part hint near the editor cursor
// that names the searched identifier and the occurrence, on the warning colour once an end
// was reached. It never takes the focus, hides itself after AutoHideTime ms and as soon as the
// user turns to another window (defocus tracking). One window serves the whole session, made
// on first use and freed by FreeKyxHintWindow.
#pragma once

#include "Controls/KvSuperHints.h"
#include "Platform/Vcl/Menus.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <cstdint>

namespace kyx {

class TIdentifierSearcher;
class TOneShotTimer;

// The message the defocus tracker sends a feedback window when the user turns elsewhere.
inline constexpr uint32_t WM_TRACKER_DEFOCUS = 1024;

// The text of a search step: "@Find identifier|Search: %s", a line break, "Occurence %d of %d"
// and, for an end state, a blank line and the state text.
QString IdentifierSearchHintText(TIdentifierSearcher& Searcher);

class TKyxPopupHintWindow : public TKvSuperHintWindow {
  Q_OBJECT
  // The text shown last, for the add-in's callers that see the window only as a widget.
  Q_PROPERTY(QString HintText READ HintText)
public:
  TKyxPopupHintWindow();
  ~TKyxPopupHintWindow() override;

  // Shows the searcher's state 16 pixels right of and below the editor cursor (or the mouse).
  void ShowIdentifierSearchStatus(TIdentifierSearcher& Searcher);
  // Hides the window and stops the defocus tracking it started.
  void HideHint();

  // The text shown last.
  const QString& HintText() const { return FHintText; }
  TOneShotTimer* HideTimer() const { return FHideTimer; }
  int Opacity() const { return FOpacity; }

protected:
  // The hint of the window is its own text; no shortcut.
  bool GetObjectHint(QObject* AData, QString& Hint, TShortCut& ShortCut) override;
  bool event(QEvent* Event) override;

private:
  TOneShotTimer* FHideTimer = nullptr;
  QString FHintText;
  int FOpacity = 255;
};

// The one hint window: made on first use, freed by FreeKyxHintWindow (the add-in's shut-down).
TKyxPopupHintWindow& KyxHintWindow();
bool KyxHintWindowExists();
void FreeKyxHintWindow();
// Shows the searcher's state in the one hint window.
void ShowFindIdentifierStatus(TIdentifierSearcher& Searcher);

}  // namespace kyx
