// The context feedback window of the identifier search: after each step it shows the searched
// identifier, which occurrence out of how many is selected (or that an end was reached), and
// the neighbouring matches with their source lines; a click on a row jumps to that match.
//
// The window floats over the editor without taking the focus, follows the editor cursor when
// the options say so, and goes away when the user works elsewhere (defocus tracking), when its
// timer runs out after the user left it, or with Escape. It is hidden, not freed: one window
// serves the whole session, made on first use and freed by FreeIdentFindMatchForm.
#pragma once

#include "Controls/FormEx.h"
#include "Editing/IdentifierSearcher.h"
#include "Platform/Vcl/Graphics.h"
#include "World/FormStates.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringView>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

namespace kyx {

class TDictionary;
class TListViewEx;
class TOneShotTimer;

// The custom values kept with the window's placement.
inline constexpr QStringView SPropContextCollapsed = u"ContextCollapsed";
inline constexpr QStringView SPropContextHeader = u"ContextHeader";

// The first and the last match listed around Current (each end inclusive): up to
// 2 * ContextSize + 1 consecutive matches centred on Current where the ends allow. False (and
// no rows) when Current is not a valid match or ContextSize is not positive.
bool IdentContextRange(int Current, int Count, int ContextSize, int& Start, int& End);

// Keeps Rect inside WorkArea: the bottom and right edges first, then the top and left.
QRect KeepInsideWorkArea(const QRect& Rect, const QRect& WorkArea);

class TIdentFindMatchForm : public TFormEx, public IFormStateSupport {
  Q_OBJECT
public:
  explicit TIdentFindMatchForm(QWidget* AOwner = nullptr);
  ~TIdentFindMatchForm() override;

  // Shows the searcher's state: the search text, the occurrence, the context rows; fits,
  // places and shows the window without activating it and starts the defocus tracking.
  void ShowIdentifierSearchStatus(TIdentifierSearcher& Searcher);
  // Hides the window (defocus tracking stopped, placement and custom state saved).
  void CloseWindow();

  // The list is wanted (ContextSize > 0) and the user has not collapsed it.
  bool ContextShown() const { return FContextVisible && !FContextCollapsed; }
  bool ContextCollapsed() const { return FContextCollapsed; }
  void SetContextCollapsed(bool Value);
  bool ContextVisible() const { return FContextVisible; }
  bool ContextHeader() const;
  void SetContextHeader(bool Value);
  // The colour the occurrence text is drawn in.
  TColor OccurencesColor() const { return FOccurencesColor; }
  int ImgSelected() const { return FImgSelected; }
  // The window's opacity as set (0..255).
  int Opacity() const { return FOpacity; }

  QLabel* HeaderLbl() const { return FHeaderLbl; }
  QLabel* SearchLbl() const { return FSearchLbl; }
  QLabel* OccurencesLbl() const { return FOccurencesLbl; }
  QToolButton* OptionsBtn() const { return FOptionsBtn; }
  QFrame* HeaderPnl() const { return FHeaderPnl; }
  QFrame* ContextPanel() const { return FContextPanel; }
  TListViewEx* ListView() const { return FListView; }
  TOneShotTimer* HideTimer() const { return FHideTimer; }
  QMenu* Popup() const { return FPopup; }
  QAction* ShowContextItem() const { return FShowContextItem; }
  QAction* ShowHeadersItem() const { return FShowHeadersItem; }
  QAction* CaseSensitiveItem() const { return FCaseSensitiveItem; }
  QAction* PlainTextItem() const { return FPlainTextItem; }
  QAction* AdvancedOptionsItem() const { return FAdvancedItem; }
  QAction* CloseItem() const { return FCloseItem; }

  // Gives the items their checks and enabled states (before the menu shows).
  void UpdatePopupItems();
  // Shows the pop-up menu below the options button; the window closes once a command ran.
  void OptionsBtnClick();
  // Sizes the window to its rows: the height follows the list (or ends at the context panel
  // when it is hidden), the width the widest row; the anchor corner stays in place.
  void UpdateLayout();
  // Places the window at the editor cursor (AutoPositionWindow) or keeps its place, inside the
  // work area of the monitor at that point. CursorPos: the editor's answer, or none.
  void PlaceWindow(bool HasCursorPos, const QPoint& CursorPos);

  void GetCustomFormStateAsDictionary(TDictionary& Dictionary) override;
  void SetCustomFormStateAsDictionary(TDictionary& Dictionary) override;

  void reject() override;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  bool event(QEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void InitImages() override;
  void KyxStyleChanged() override;

private:
  void UpdateContextList(TIdentifierSearcher& Searcher);
  void UpdateOccurences(TIdentifierSearcher& Searcher);
  void RowClicked();
  void ApplyColors();
  // The width the rows need and the list's height for its rows.
  int ContentWidth() const;
  int ListHeight() const;
  // Lays out the panels for the client width and returns the client height.
  int ArrangePanels(int ClientWidth);

  QFrame* FMainPanel = nullptr;
  QFrame* FHeaderPnl = nullptr;
  QLabel* FHeaderLbl = nullptr;
  QToolButton* FOptionsBtn = nullptr;
  QFrame* FSearchPanel = nullptr;
  QLabel* FSearchCaption = nullptr;
  QLabel* FSearchLbl = nullptr;
  QFrame* FMatchPanel = nullptr;
  QLabel* FMatchCaption = nullptr;
  QLabel* FOccurencesLbl = nullptr;
  QFrame* FContextPanel = nullptr;
  TListViewEx* FListView = nullptr;
  TOneShotTimer* FHideTimer = nullptr;
  QMenu* FPopup = nullptr;
  QAction* FShowContextItem = nullptr;
  QAction* FShowHeadersItem = nullptr;
  QAction* FCaseSensitiveItem = nullptr;
  QAction* FPlainTextItem = nullptr;
  QAction* FAdvancedItem = nullptr;
  QAction* FCloseItem = nullptr;

  bool FContextCollapsed = false;
  bool FContextVisible = true;
  int FImgSelected = -1;
  int FOpacity = 255;
  int FSearchTextLength = 0;
  TColor FOccurencesColor = clWindowText;
  bool FCommandRan = false;
  bool FLaidOut = false;
  bool FClosing = false;
  QPoint FDragOffset;
  bool FDragging = false;
};

// The one context window: made on first use, freed by FreeIdentFindMatchForm (the add-in's
// shut-down); IdentFindMatchFormExists tells whether it is there.
TIdentFindMatchForm& IdentFindMatchForm();
bool IdentFindMatchFormExists();
void FreeIdentFindMatchForm();
// Shows the searcher's state in the one context window.
void ShowFindMatchStatus(TIdentifierSearcher& Searcher);

}  // namespace kyx
