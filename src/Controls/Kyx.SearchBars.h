// Search bars: an edit in a tool bar that searches as the user types. While it has the focus, a
// drop-down window under it lists what matches the typed text; the arrow keys move into that
// list, selecting a row moves the editor there at once, and Enter or Escape end the search and
// return to the editor.
//
// - TSearchBarOptions: the options every search bar shares (case sensitivity, sub-strings),
//   one global object whose changes are broadcast through the multicaster to the observers.
// - TCustomSearchEdit: the edit and its state machine (inactive, active, stopping).
// - TCustomSearchForm: the drop-down window with its virtual single-column list. It is a tool
//   window that stays on top and is shown without activation, so the keyboard stays in the
//   edit; the form sees the list's keys before the list does (an event filter).
// - TSearchEditPopupMenu: the edit's standard menu plus the two option switches.
#pragma once

#include "Controls/FormEx.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Controls/StdPopups.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Platform/Vcl/Graphics.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

class QAction;

namespace kyx {

class TListViewEx;
class TSearchBarOptionsObserver;

// The fold both sides of a case-insensitive search bar match go through (names and the typed
// text): Unicode upper case, the same for every bar.
QString SearchBarFold(QStringView Text);

// Whether Name matches MatchText (already folded unless CaseSensitive): found at its start,
// or anywhere when SubStrings is on.
bool IsSearchBarTextMatch(QStringView Name, QStringView MatchText, bool CaseSensitive, bool SubStrings);
// The same for a name already in the compared form (folded when the match is not case sensitive).
bool IsSearchBarPreparedMatch(QStringView Name, QStringView MatchText, bool SubStrings);

class TSearchBarOptions : public QObject, public TPersistent {
  Q_OBJECT
  Q_CLASSINFO("Unit", "Kyx.SearchBars")
  Q_PROPERTY(bool CaseSensitive READ CaseSensitive WRITE SetCaseSensitive)
  Q_PROPERTY(bool SubStrings READ SubStrings WRITE SetSubStrings)

public:
  TSearchBarOptions();
  ~TSearchBarOptions() override;
  const char* ClassName() const override { return "TSearchBarOptions"; }

  bool CaseSensitive() const { return FCaseSensitive; }
  // A change is broadcast (Changed); setting the same value says nothing.
  void SetCaseSensitive(bool Value);
  bool SubStrings() const { return FSubStrings; }
  void SetSubStrings(bool Value);

  // Broadcasts through the multicaster when it exists.
  void Changed();

private:
  bool FCaseSensitive = false;
  bool FSubStrings = true;
};

class TSearchBarOptionsMulticaster : public TObject {
public:
  TSearchBarOptionsMulticaster();
  ~TSearchBarOptionsMulticaster() override;

  // Calls every observer in list order; an observer freed by an earlier one is skipped.
  void Change();
  int Count() const { return static_cast<int>(FObservers.size()); }

private:
  friend class TSearchBarOptionsObserver;
  void Add(TSearchBarOptionsObserver* Observer);
  void Remove(TSearchBarOptionsObserver* Observer);

  std::vector<TSearchBarOptionsObserver*> FObservers;
};

// Listens to option changes from its creation to its destruction (it leaves the list by
// itself). Owned by Owner (a QObject parent) when one is given.
class TSearchBarOptionsObserver : public QObject {
  Q_OBJECT
public:
  explicit TSearchBarOptionsObserver(QObject* Owner = nullptr);
  ~TSearchBarOptionsObserver() override;

  // Fires OnChange.
  void Change();
  TNotifyEvent OnChange;
};

// The global options and their multicaster: nullptr before InitializeSearchBars and after
// FinalizeSearchBars.
TSearchBarOptions* SearchBarOptions();
TSearchBarOptionsMulticaster* SearchBarOptionsMulticaster();
// Start-up: the multicaster, then the options (defaults). Shut-down: the options, then the
// multicaster; observers still alive then simply hear nothing more.
void InitializeSearchBars();
void FinalizeSearchBars();

enum TMemberSearchState : uint8_t { mssInactive, mssActive, mssStopping };

class TCustomSearchForm;

// The most entries the bar's search history keeps.
inline constexpr int SearchHistoryMax = 30;

class TCustomSearchEdit : public TAutoCompleteEdit {
  Q_OBJECT
public:
  explicit TCustomSearchEdit(QWidget* Parent = nullptr);
  ~TCustomSearchEdit() override;

  TMemberSearchState State() const { return FState; }

  // Gives the keyboard to the editor the bar searches in.
  virtual void FocusEditorView() = 0;
  // Only while active (and not while the edit is destroyed): the text goes into the history,
  // the window hides, the edit is cleared and, when FocusEditor is set or the edit still has
  // the focus, the editor gets the keyboard.
  virtual void EndSearchMode(bool FocusEditor);
  // Active: the window shows without taking the focus and gets the text.
  virtual void EnterSearchMode();

  // A non-empty text goes to the top of the history (at most SearchHistoryMax entries).
  void PushSearchHistory();
  // Pushes the history, then the window's SelectFirstMatch.
  void SelectFirstMatch(bool NavigateIfSingle);
  // The drop-down window, created on first use (CreateSearchForm) and placed under the edit.
  TCustomSearchForm* GetSearchForm();
  TCustomSearchForm* SearchForm() { return GetSearchForm(); }
  // The window when it exists; never creates it.
  TCustomSearchForm* SearchFormIfExists() const { return FSearchForm; }
  bool Destroying() const { return FDestroying; }

  // The key handling of the bar: whether it took the key (QKeyEvent key and modifiers).
  virtual bool KeyDown(int Key, Qt::KeyboardModifiers Shift);
  // The bar's end of a cancel-mode message: the search ends without the editor focus.
  void CancelMode();

protected:
  // Makes the drop-down window of the concrete bar (owned by the edit).
  virtual TCustomSearchForm* CreateSearchForm() = 0;
  // The edit got or lost the focus.
  virtual void DoEnter();
  virtual void DoExit();
  // The text changed (typed or set).
  virtual void Change();
  // Subclasses free their window before their own parts go.
  void DestroySearchForm();

  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  // After a focus loss: ends the search unless the focus went to the window's list.
  void CheckExit();

  TMemberSearchState FState = mssInactive;
  QPointer<TCustomSearchForm> FSearchForm;
  bool FDestroying = false;
};

class TCustomSearchForm : public TFormEx {
  Q_OBJECT
public:
  // The caption of every search bar's window.
  static constexpr QStringView Caption = u"Kyx :: Search Member";
  static constexpr QStringView EmptyText = u"Enter search text - no search matches available";
  static constexpr int DefaultWidth = 401;
  static constexpr int DefaultHeight = 601;

  explicit TCustomSearchForm(QWidget* AOwner = nullptr);
  ~TCustomSearchForm() override;

  TListViewEx* ListView() const { return FListView; }
  TCustomSearchEdit* SearchEdit() const { return FSearchEdit; }
  void SetSearchEdit(TCustomSearchEdit* Value);
  const QString& SearchText() const { return FSearchText; }
  // The compared text: folded unless case sensitive.
  const QString& MatchText() const { return FMatchText; }
  bool CustomFormState() const { return FCustomFormState; }

  // Stores the text; only when the compared text changed is the list rebuilt.
  void SetSearchText(const QString& Value);
  // Whether a name matches the search text under the current options.
  bool IsSearchMatch(QStringView Text) const;
  void SelectFirstMatch(bool NavigateIfSingle);
  void SelectLastMatch();
  // An index in range becomes selected and focused.
  void SelectListItem(int Index);
  // Ends the search through the bar; without a bar the window closes.
  void EndSearch(bool FocusEditor);
  // Moves the keyboard into the list (the window is activated for it).
  void FocusListview();
  // Shows the window without activating it, without moving or sizing it.
  void MakeVisible();
  // Both texts become a text no name contains, and the list becomes empty.
  virtual void ClearMatches();
  // Places the window under its bar: 401 x 601 at the edit's bottom-left corner, moved left
  // and up to stay in WorkArea (never beyond its top or left edge).
  static QRect DefaultPlacement(QPoint EditBottomLeft, const QRect& WorkArea);
  // Whether the keyboard is in the list.
  bool ListHasFocus() const;
  int RowCount() const;

  // Fills row Item (its index says which) of the virtual list.
  virtual void ListViewData(TObject* Sender, TListItem* Item) = 0;
  // The background of an unselected row; nothing here.
  virtual void AdjustItemBackGndColor(TListItem* Item, TColor& BkColor);
  // Whether the first row is only a heading that does not match by itself.
  virtual bool IsFirstItemIgnored() = 0;
  // Moves the editor to the row.
  virtual void NavigateToItem(TListItem* Item) = 0;
  // Rebuilds the rows for the search text.
  virtual void UpdateSearchMatches() = 0;

  // The options changed: the text is compared anew and the list rebuilt.
  void SearchOptionsChanged();
  // The window's end of a cancel-mode message.
  void CancelMode();

  // Restores the stored placement (CustomFormState tells whether one was found); the bar
  // calls it when it made the window. Saving keeps the placement in the form state store.
  virtual void RestorePlacement();
  virtual void SavePlacement();

protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  // The layout of the window's client area: the list fills it (below FTopBar when one is set).
  void SetTopBar(QWidget* Bar);

private:
  bool FormKeyDown(QKeyEvent* Event);
  void ItemSelected(TListItem* Item, bool Selected);
  void DrawItem(TListItem* Item, TCustomDrawState State, TListItemCanvas& Canvas, bool& DefaultDraw);
  void Deactivated();
  void LayoutChildren();
  void FocusSearchEdit();

  bool FCustomFormState = false;
  bool FFocusingListview = false;
  bool FListFocusWanted = false;
  bool FHiding = false;
  bool FPlaced = false;
  QString FMatchText;
  QPointer<TCustomSearchEdit> FSearchEdit;
  QString FSearchText;
  TListViewEx* FListView = nullptr;
  QPointer<QWidget> FTopBar;
  TSearchBarOptionsObserver* FOptionsObserver = nullptr;
};

class TSearchEditPopupMenu : public TDefaultEditPopupMenu {
  Q_OBJECT
public:
  // The standard edit menu of EditControl, a separator and the two option switches; made the
  // control's context menu.
  explicit TSearchEditPopupMenu(QLineEdit* EditControl);
  ~TSearchEditPopupMenu() override;

  QAction* SubStringItem() const { return FSubStringItem; }
  QAction* CaseSensitiveItem() const { return FCaseSensitiveItem; }

  // The two switches show the current options.
  bool DoPopup() override;

private:
  QAction* FCaseSensitiveItem = nullptr;
  QAction* FSubStringItem = nullptr;
};

}  // namespace kyx
