/*
 * Runs an incremental search from an edit with a drop-down list window. Focus in the edit starts
 * the search mode, which creates the window on first use, shows it and hands it the text; each
 * change of text then passes through the matching to the descendant's list update. Enter and the
 * arrows move on to the list, and leaving both edit and window ends the mode. The edit's state and
 * a few flags in the window stop the two from ending each other in a circle. Two global options
 * shape the matching and reach open windows through observers.
 */
#include "Controls/Kyx.SearchBars.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/ControlsEx.h"
#include "Common/Kyx.StyleSupport.h"
#include "Controls/Kyx.Controls.Helper.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/ThemeImages.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/Kyx.HistoryManager.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>
#include <memory>

namespace kyx {

namespace {

// Both exist between InitializeSearchBars and FinalizeSearchBars and are null outside, so their
// users test them first.
std::unique_ptr<TSearchBarOptionsMulticaster> GMulticaster;
std::unique_ptr<TSearchBarOptions> GOptions;

// The keyboard focus is in Widget or one of its children.
bool FocusIn(const QWidget* Widget) {
  const QWidget* focus = QApplication::focusWidget();
  return Widget && focus && (focus == Widget || Widget->isAncestorOf(focus));
}

// Without options the search ignores case and, by the next function, finds sub-strings.
bool CaseSensitiveOption() { return SearchBarOptions() && SearchBarOptions()->CaseSensitive(); }
bool SubStringsOption() { return !SearchBarOptions() || SearchBarOptions()->SubStrings(); }

// The text no name contains: what a cleared window compares with.
QString NoMatchText() { return QString::fromUtf16(u"\x01\x02\x03"); }

}  // namespace

QString SearchBarFold(QStringView Text) { return Text.toString().toUpper(); }

bool IsSearchBarPreparedMatch(QStringView Name, QStringView MatchText, bool SubStrings) {
  // Found at the start, or anywhere with sub-strings.
  return SubStrings ? Name.contains(MatchText) : Name.startsWith(MatchText);
}

// MatchText must come in already folded by SearchBarFold when CaseSensitive is false, as just the
// name is folded here. "FormCreate" becomes "FORMCREATE", which contains "CREATE" but does not
// start with it, so it matches with SubStrings and fails without.
bool IsSearchBarTextMatch(QStringView Name, QStringView MatchText, bool CaseSensitive, bool SubStrings) {
  if (CaseSensitive) return IsSearchBarPreparedMatch(Name, MatchText, SubStrings);
  const QString folded = SearchBarFold(Name);
  return IsSearchBarPreparedMatch(folded, MatchText, SubStrings);
}

// --- the options ----------------------------------------------------------------------------

TSearchBarOptions::TSearchBarOptions() = default;
TSearchBarOptions::~TSearchBarOptions() = default;

void TSearchBarOptions::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  Changed();
}

void TSearchBarOptions::SetSubStrings(bool Value) {
  if (FSubStrings == Value) return;
  FSubStrings = Value;
  Changed();
}

void TSearchBarOptions::Changed() {
  if (GMulticaster) GMulticaster->Change();
}

TSearchBarOptionsMulticaster::TSearchBarOptionsMulticaster() = default;
TSearchBarOptionsMulticaster::~TSearchBarOptionsMulticaster() = default;

void TSearchBarOptionsMulticaster::Change() {
  // An observer may add or remove others while it is told. The loop runs over a copy, and one
  // removed meanwhile is skipped before its pointer is used; one added meanwhile waits for the
  // next change.
  const std::vector<TSearchBarOptionsObserver*> snapshot = FObservers;
  for (TSearchBarOptionsObserver* observer : snapshot) {
    if (std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end()) continue;
    GuardedCall([observer] { observer->Change(); });
  }
}

void TSearchBarOptionsMulticaster::Add(TSearchBarOptionsObserver* Observer) {
  // A second Add of the same observer is ignored, so it is told once per change.
  if (std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end()) FObservers.push_back(Observer);
}

void TSearchBarOptionsMulticaster::Remove(TSearchBarOptionsObserver* Observer) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Observer), FObservers.end());
}

TSearchBarOptionsObserver::TSearchBarOptionsObserver(QObject* Owner) : QObject(Owner) {
  // An observer made before InitializeSearchBars is not registered later and hears of no change,
  // so the initialisation must come first.
  if (GMulticaster) GMulticaster->Add(this);
}

TSearchBarOptionsObserver::~TSearchBarOptionsObserver() {
  // The multicaster may already be gone when a window outlives FinalizeSearchBars.
  if (GMulticaster) GMulticaster->Remove(this);
}

void TSearchBarOptionsObserver::Change() {
  if (OnChange) OnChange(nullptr);
}

TSearchBarOptions* SearchBarOptions() { return GOptions.get(); }
TSearchBarOptionsMulticaster* SearchBarOptionsMulticaster() { return GMulticaster.get(); }

void InitializeSearchBars() {
  // The tests let a repeated call keep the existing objects, with the registered observers and the
  // chosen options.
  if (!GMulticaster) GMulticaster = std::make_unique<TSearchBarOptionsMulticaster>();
  if (!GOptions) GOptions = std::make_unique<TSearchBarOptions>();
}

void FinalizeSearchBars() {
  GOptions.reset();
  GMulticaster.reset();
}

// --- the edit -------------------------------------------------------------------------------

TCustomSearchEdit::TCustomSearchEdit(QWidget* Parent) : TAutoCompleteEdit(Parent) {
  connect(this, &QLineEdit::textChanged, this, [this] { GuardedCall([this] { Change(); }); });
  // The cancel-mode message: the application lost its activation.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
    if (State == Qt::ApplicationActive) return;
    QueueGuardedCall(this, [this] {
      // The state is read again when the queued call runs, so an activation that has come back by
      // then leaves the search open.
      if (QGuiApplication::applicationState() == Qt::ApplicationActive) return;
      CancelMode();
      if (FSearchForm) FSearchForm->CancelMode();
    });
  });
}

TCustomSearchEdit::~TCustomSearchEdit() { DestroySearchForm(); }

void TCustomSearchEdit::DestroySearchForm() {
  // Set first: from here on GetSearchForm creates no new window and EndSearchMode returns at once.
  FDestroying = true;
  if (!FSearchForm) return;
  TCustomSearchForm* form = FSearchForm;
  FSearchForm = nullptr;
  GuardedCall([form] { form->SavePlacement(); });
  // The window is detached before it is deleted, so that nothing it does while going calls back
  // into the edit.
  form->SetSearchEdit(nullptr);
  delete form;
}

// Creates the window on first use and returns null once the edit is being destroyed, so callers
// must test the result.
TCustomSearchForm* TCustomSearchEdit::GetSearchForm() {
  if (!FSearchForm && !FDestroying) {
    TCustomSearchForm* form = CreateSearchForm();
    // Stored before the set-up below, so a call that comes back here meanwhile finds this window
    // and does not create a second one.
    FSearchForm = form;
    form->SetSearchEdit(this);
    form->RestorePlacement();
    // A placement restored from the saved state wins; otherwise the window goes to the edit's
    // bottom left corner, kept inside the work area.
    if (!form->CustomFormState()) {
      const QPoint p = mapToGlobal(QPoint(0, height()));
      const QRect placed = TCustomSearchForm::DefaultPlacement(p, GetDesktopWorkArea(p));
      form->resize(placed.size());
      // The window's frame, its title bar included, goes under the edit (a window's position
      // is its frame's), so that the title bar does not cover the edit.
      form->move(placed.topLeft());
    }
    form->SetSearchText(text());
  }
  return FSearchForm;
}

void TCustomSearchEdit::EnterSearchMode() {
  FState = mssActive;
  TCustomSearchForm* form = GetSearchForm();
  if (!form) return;
  form->MakeVisible();
  // Hiding the window reset its search text, so the text is given again on each entry. Right after
  // creation this is the same text and SetSearchText returns early.
  form->SetSearchText(text());
}

// Ends the search from whichever side asks: a key, a lost focus, or the window being hidden. A
// call in any state but active does nothing, which makes repeated and nested calls harmless.
void TCustomSearchEdit::EndSearchMode(bool FocusEditor) {
  if (FState != mssActive || FDestroying) return;
  // The history entry must be taken before clear() empties the text.
  PushSearchHistory();
  FState = mssStopping;
  // The state goes back to inactive whatever the steps below raise.
  struct TBackToInactive {
    TMemberSearchState& State;
    ~TBackToInactive() { State = mssInactive; }
  } backToInactive{FState};
  // hide() brings the window's hideEvent, which calls EndSearchMode again; the stopping state
  // makes that inner call return.
  if (FSearchForm) FSearchForm->hide();
  // The window is hidden by now, so Change does not pass the empty text on and no list is built
  // for it.
  clear();
  // An edit that still has the keyboard also hands over to the editor view, even when FocusEditor
  // is false.
  if (FocusEditor || hasFocus()) FocusEditorView();
}

void TCustomSearchEdit::PushSearchHistory() {
  const QString entry = text();
  if (entry.isEmpty()) return;
  AddToHistory(entry, Lookup(), SearchHistoryMax);
}

void TCustomSearchEdit::SelectFirstMatch(bool NavigateIfSingle) {
  PushSearchHistory();
  if (TCustomSearchForm* form = GetSearchForm()) form->SelectFirstMatch(NavigateIfSingle);
}

void TCustomSearchEdit::CancelMode() { EndSearchMode(false); }

void TCustomSearchEdit::Change() {
  // A hidden window is not kept up to date; EnterSearchMode gives it the text when it is shown.
  if (FSearchForm && FSearchForm->isVisible()) FSearchForm->SetSearchText(text());
}

// Returns true for a key the search used up; false leaves it to the base edit.
bool TCustomSearchEdit::KeyDown(int Key, Qt::KeyboardModifiers Shift) {
  // The keypad flag is dropped, so that keypad arrows count as unmodified.
  const Qt::KeyboardModifiers mods =
      Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      SelectFirstMatch(true);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (mods != Qt::NoModifier) return false;
      // Up and Down both go to the list, to the row already selected or else the first match, and
      // never navigate straight away.
      SelectFirstMatch(false);
      return true;
    case Qt::Key_End:
      if (mods != Qt::ControlModifier) return false;
      PushSearchHistory();
      if (TCustomSearchForm* form = GetSearchForm()) form->SelectLastMatch();
      return true;
    case Qt::Key_Escape:
      if (mods != Qt::NoModifier) return false;
      // Escape works in two steps: the first press empties the text and keeps the search open, the
      // next one ends it.
      if (!text().isEmpty()) clear();
      else EndSearchMode(true);
      return true;
    default:
      return false;
  }
}

void TCustomSearchEdit::keyPressEvent(QKeyEvent* Event) {
  bool consumed = false;
  GuardedCall([&] { consumed = KeyDown(Event->key(), Event->modifiers()); });
  if (consumed) {
    Event->accept();
    return;
  }
  TAutoCompleteEdit::keyPressEvent(Event);
}

bool TCustomSearchEdit::event(QEvent* Event) {
  // Enter and Escape are the bar's own: no shortcut and no dialog button takes them.
  if (Event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(Event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
      // Accepting ShortcutOverride makes Qt deliver the key as an ordinary key press, which then
      // reaches KeyDown.
      Event->accept();
      return true;
    }
  }
  return TAutoCompleteEdit::event(Event);
}

void TCustomSearchEdit::focusInEvent(QFocusEvent* Event) {
  TAutoCompleteEdit::focusInEvent(Event);
  GuardedCall([this] { DoEnter(); });
}

void TCustomSearchEdit::focusOutEvent(QFocusEvent* Event) {
  TAutoCompleteEdit::focusOutEvent(Event);
  GuardedCall([this] { DoExit(); });
}

void TCustomSearchEdit::DoEnter() { EnterSearchMode(); }

void TCustomSearchEdit::DoExit() {
  // The window may take the keyboard on the way (activation comes after the focus loss).
  QueueGuardedCall(this, [this] { CheckExit(); });
}

void TCustomSearchEdit::CheckExit() {
  if (FState != mssActive || hasFocus()) return;
  // The active window is asked as well as the focus, because the window can be active before one
  // of its children has the keyboard.
  if (FSearchForm && (FocusIn(FSearchForm) || QApplication::activeWindow() == FSearchForm.data())) return;
  EndSearchMode(false);
}

// --- the drop-down window -------------------------------------------------------------------

TCustomSearchForm::TCustomSearchForm(QWidget* AOwner)
    : TFormEx(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint) {
  // The window opens without taking the activation, so typing goes on in the edit.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(Caption.toString());
  SetPopupMode(pmNone);
  resize(DefaultWidth, DefaultHeight);
  FListView = new TListViewEx(this);
  FListView->setObjectName(QStringLiteral("ListView"));
  FListView->SetViewStyle(vsReport);
  // The list stores no rows of its own: it is given a count and asks OnData for the content of a
  // row when it needs it.
  FListView->SetOwnerData(true);
  FListView->SetReadOnly(true);
  FListView->SetRowSelect(true);
  FListView->SetShowColumnHeaders(false);
  FListView->SetHideSelection(false);
  FListView->Columns().Add()->SetWidth(DefaultWidth - 20);
  FListView->SetEmptyListText(EmptyText.toString());
  FListView->SetAutoUpdateColumns(true);
  FListView->OnData = [this](TObject* Sender, TListItem* Item) { ListViewData(Sender, Item); };
  FListView->OnCustomDrawItem = [this](TListView*, TListItem* Item, TCustomDrawState State, TListItemCanvas& Canvas,
                                       bool& DefaultDraw) { DrawItem(Item, State, Canvas, DefaultDraw); };
  FListView->OnSelectItem = [this](TObject*, TListItem* Item, bool Selected) { ItemSelected(Item, Selected); };
  FListView->OnDblClick = [this](TObject*) { EndSearch(true); };
  // The form sees the list's keys first.
  FListView->View()->installEventFilter(this);
  FOptionsObserver = new TSearchBarOptionsObserver(this);
  FOptionsObserver->OnChange = [this](TObject*) { SearchOptionsChanged(); };
  LayoutChildren();
  // Starting from a text that matches nothing makes the first SetSearchText a change, even with an
  // empty text, so the list gets filled.
  FSearchText = NoMatchText();
  FMatchText = FSearchText;
}

TCustomSearchForm::~TCustomSearchForm() {
  // The list outlives this part of the form: it must call nothing here.
  FListView->OnData = nullptr;
  FListView->OnCustomDrawItem = nullptr;
  FListView->OnSelectItem = nullptr;
  FListView->OnDblClick = nullptr;
  FListView->View()->removeEventFilter(this);
  // Deleted here and not left to the QObject parent, which deletes its children after this class's
  // members are gone; an option change could otherwise still call in.
  delete FOptionsObserver;
  FOptionsObserver = nullptr;
}

void TCustomSearchForm::SetSearchEdit(TCustomSearchEdit* Value) { FSearchEdit = Value; }

void TCustomSearchForm::SetTopBar(QWidget* Bar) {
  FTopBar = Bar;
  LayoutChildren();
}

void TCustomSearchForm::LayoutChildren() {
  int top = 0;
  // isHidden is asked, not isVisible: before the window is shown no child is visible, yet the bar
  // needs its space.
  if (FTopBar && !FTopBar->isHidden()) {
    const int h = FTopBar->sizeHint().height();
    FTopBar->setGeometry(0, 0, width(), h);
    top = h;
  }
  FListView->setGeometry(0, top, width(), std::max(0, height() - top));
}

void TCustomSearchForm::resizeEvent(QResizeEvent* Event) {
  TFormEx::resizeEvent(Event);
  LayoutChildren();
}

QRect TCustomSearchForm::DefaultPlacement(QPoint EditBottomLeft, const QRect& WorkArea) {
  int x = EditBottomLeft.x();
  int y = EditBottomLeft.y();
  // The edge is left plus width, as QRect's right() lies one pixel before it. If DefaultWidth were
  // 300, an edit at x 900 in an area from 0 to 1000 would put the window at 700.
  if (x + DefaultWidth > WorkArea.left() + WorkArea.width()) x = WorkArea.left() + WorkArea.width() - DefaultWidth;
  if (y + DefaultHeight > WorkArea.top() + WorkArea.height()) y = WorkArea.top() + WorkArea.height() - DefaultHeight;
  // Applied last, so in an area smaller than the window the left and top edges stay in view and
  // the rest runs over.
  x = std::max(x, WorkArea.left());
  y = std::max(y, WorkArea.top());
  return QRect(x, y, DefaultWidth, DefaultHeight);
}

void TCustomSearchForm::SetSearchText(const QString& Value) {
  // The text is kept as typed, so it can be folded anew when the case option changes.
  FSearchText = Value;
  const QString compared = CaseSensitiveOption() ? Value : SearchBarFold(Value);
  // Going from "ab" to "AB" without case sensitivity compares "AB" with "AB", and the list is left
  // alone.
  if (compared == FMatchText) return;
  FMatchText = compared;
  UpdateSearchMatches();
}

bool TCustomSearchForm::IsSearchMatch(QStringView Text) const {
  return IsSearchBarTextMatch(Text, FMatchText, CaseSensitiveOption(), SubStringsOption());
}

void TCustomSearchForm::SearchOptionsChanged() {
  SetSearchText(FSearchText);
  // SetSearchText updates the list when the compared text differs. Switching the sub-string option
  // leaves that text as it was, so the matches are updated here in any case.
  UpdateSearchMatches();
}

void TCustomSearchForm::ClearMatches() {
  // With this text the next search counts as a change even when it repeats the last one, and the
  // emptied list is filled again.
  FSearchText = NoMatchText();
  FMatchText = FSearchText;
  FListView->Items().SetCount(0);
}

int TCustomSearchForm::RowCount() const { return FListView->Items().Count(); }

// Selects a match unless a row is already selected, then either goes there and ends the search or
// moves the keyboard to the list. With the first item ignored, no selection and 2 rows, row 1 is
// chosen and opened, as it is the single real match; with 3 rows the list gets the focus.
void TCustomSearchForm::SelectFirstMatch(bool NavigateIfSingle) {
  bool ignoreFirst = IsFirstItemIgnored();
  if (!FListView->Selected()) SelectListItem(ignoreFirst ? 1 : 0);
  else ignoreFirst = false;
  const int rows = RowCount();
  if (NavigateIfSingle && (rows == 1 || (ignoreFirst && rows <= 2))) {
    if (TListItem* item = FListView->Selected()) NavigateToItem(item);
    EndSearch(true);
  } else {
    FocusListview();
  }
}

void TCustomSearchForm::SelectLastMatch() {
  // An empty list gives -1 here, which SelectListItem ignores.
  if (!FListView->Selected()) SelectListItem(RowCount() - 1);
  FocusListview();
}

void TCustomSearchForm::SelectListItem(int Index) {
  if (Index < 0 || Index >= RowCount()) return;
  FListView->SetItemIndex(Index);
  if (TListItem* item = FListView->Items().Item(Index)) item->MakeVisible();
}

void TCustomSearchForm::EndSearch(bool FocusEditor) {
  if (!FSearchEdit) {
    close();
    return;
  }
  FSearchEdit->EndSearchMode(FocusEditor);
}

void TCustomSearchForm::FocusListview() {
  if (RowCount() == 0 || !isVisible()) return;
  const QScopedValueRollback<bool> focusing(FFocusingListview, true);
  // Set before activateWindow: the activation event would otherwise find it false and send the
  // keyboard back to the edit.
  FListFocusWanted = true;
  activateWindow();
  TryFocusControl(FListView->View());
}

bool TCustomSearchForm::ListHasFocus() const { return FocusIn(FListView); }

void TCustomSearchForm::MakeVisible() {
  if (!isVisible()) show();
  raise();
}

void TCustomSearchForm::CancelMode() { EndSearch(false); }

void TCustomSearchForm::AdjustItemBackGndColor(TListItem* Item, TColor& BkColor) {
  Q_UNUSED(Item);
  Q_UNUSED(BkColor);
}

void TCustomSearchForm::RestorePlacement() { FCustomFormState = FormStateStore().GetFormState(this); }

void TCustomSearchForm::SavePlacement() {
  // A maximised or minimised window is not saved, so the stored placement stays that of the normal
  // state.
  if (windowState() == Qt::WindowNoState) FormStateStore().SaveFormState(this);
}

void TCustomSearchForm::ItemSelected(TListItem* Item, bool Selected) {
  // Moving through the list previews each place in the editor.
  if (Selected && Item && Item->Index() >= 0 && Item->Index() < RowCount()) NavigateToItem(Item);
}

void TCustomSearchForm::FocusSearchEdit() {
  // Cleared first, so a later activation of the window returns the keyboard to the edit until the
  // list is asked for again.
  FListFocusWanted = false;
  if (!FSearchEdit) return;
  FSearchEdit->window()->activateWindow();
  FSearchEdit->setFocus(Qt::ActiveWindowFocusReason);
}

bool TCustomSearchForm::FormKeyDown(QKeyEvent* Event) {
  switch (Event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Alt+Tab belongs to the window system and is not taken as a move to the edit.
      if (Event->modifiers() & Qt::AltModifier) return false;
      FocusSearchEdit();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
      // Nothing is navigated to here, since selecting a row has already shown its place in the
      // editor.
      EndSearch(true);
      return true;
    default:
      return false;
  }
}

bool TCustomSearchForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FListView->View()) {
    if (Event->type() == QEvent::KeyPress) {
      bool consumed = false;
      GuardedCall([&] { consumed = FormKeyDown(static_cast<QKeyEvent*>(Event)); });
      if (consumed) return true;
    } else if (Event->type() == QEvent::ShortcutOverride) {
      const int key = static_cast<QKeyEvent*>(Event)->key();
      if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
        // As in the edit, this turns the keys into ordinary key presses, which the branch above
        // then handles.
        Event->accept();
        return true;
      }
    }
  }
  return TFormEx::eventFilter(Watched, Event);
}

void TCustomSearchForm::keyPressEvent(QKeyEvent* Event) {
  // Keys never close the window the dialog way (Escape rejecting): they end the search.
  bool consumed = false;
  GuardedCall([&] { consumed = FormKeyDown(Event); });
  if (!consumed) TFormEx::keyPressEvent(Event);
}

void TCustomSearchForm::Deactivated() {
  if (!isVisible()) return;
  if (!FSearchEdit) {
    close();
    return;
  }
  // The search goes on while the edit or this window has the keyboard. This runs queued from the
  // deactivation event, when the new focus has settled.
  if (FSearchEdit->hasFocus() || FocusIn(this) || QApplication::activeWindow() == this) return;
  FSearchEdit->EndSearchMode(false);
}

bool TCustomSearchForm::event(QEvent* Event) {
  if (Event->type() == QEvent::WindowDeactivate) {
    const bool result = TFormEx::event(Event);
    QueueGuardedCall(this, [this] { Deactivated(); });
    return result;
  }
  // A window system that activates every window it shows: the keyboard stays with the edit
  // unless the list was asked for.
  if (Event->type() == QEvent::WindowActivate && !FListFocusWanted && isVisible()) {
    const bool result = TFormEx::event(Event);
    GuardedCall([this] { FocusSearchEdit(); });
    return result;
  }
  return TFormEx::event(Event);
}

void TCustomSearchForm::showEvent(QShowEvent* Event) {
  TFormEx::showEvent(Event);
  LayoutChildren();
  // Done after the layout, so that the columns are fitted to the list's final width.
  FListView->UpdateColumnWidth(true);
}

void TCustomSearchForm::hideEvent(QHideEvent* Event) {
  TFormEx::hideEvent(Event);
  FListFocusWanted = false;
  // EndSearchMode below hides the window itself; the flag stops a nested hide event from starting
  // over.
  if (FHiding) return;
  const QScopedValueRollback<bool> hiding(FHiding, true);
  GuardedCall([this] {
    // When EndSearchMode caused the hiding, this returns at once. When the window was closed by
    // other means, it ends the search and gives the editor the keyboard.
    if (FSearchEdit) FSearchEdit->EndSearchMode(true);
    ClearMatches();
  });
}

void TCustomSearchForm::closeEvent(QCloseEvent* Event) {
  GuardedCall([this] { SavePlacement(); });
  TFormEx::closeEvent(Event);
}

void TCustomSearchForm::DrawItem(TListItem* Item, TCustomDrawState State, TListItemCanvas& Canvas, bool& DefaultDraw) {
  // The row is drawn entirely here, so the default drawing is off even when the early return
  // leaves it blank.
  DefaultDraw = false;
  QPainter* p = Canvas.Painter;
  if (!p || !Item) return;
  const bool listFocused = ListHasFocus();
  TColor back = clWindow;
  TColor fore = clWindowText;
  if (State.Contains(cdsSelected)) {
    // A selected row takes the highlight colours while the list has the keyboard and the button
    // colours while the edit has it.
    back = listFocused ? clHighlight : clBtnFace;
    fore = listFocused ? clHighlightText : clBtnText;
  } else {
    AdjustItemBackGndColor(Item, back);
  }
  // System colours as the current style (the IDE's, when it is on) has them.
  const TCustomStyleServices* style = TKyxStyle::GetCurrentStyle();
  p->save();
  const QRect r = Canvas.Rect;
  p->fillRect(r, ColorToQColor(back, style));
  TCustomImageList* images = FListView->SmallImages();
  const int imageWidth = images ? images->Width() : 16;
  // The indent counts in picture widths, 16 without a list. With r.left() 0, indent 1 and no
  // pictures, x is 17 and the caption starts at 17 + 16 + 3 = 36, so captions line up whether or
  // not a row has a picture.
  int x = r.left() + Item->Indent() * imageWidth + 1;
  if (images && Item->ImageIndex() >= 0) {
    // The pictures keep apart from the row's colours, not from the list's palette.
    TIconForegroundScope symbols(ColorToQColor(fore, style), ColorToQColor(back, style));
    images->Draw(*p, x, r.top() + (r.height() - images->Height()) / 2, Item->ImageIndex());
  }
  x += imageWidth + 3;
  p->setPen(ColorToQColor(fore, style));
  p->setFont(Canvas.Font);
  p->drawText(QRect(x, r.top(), std::max(0, r.right() - x), r.height()),
              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Item->Caption());
  if (listFocused && State.Contains(cdsFocused)) {
    QPen pen(ColorToQColor(fore, style));
    pen.setStyle(Qt::DotLine);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    // drawRect with a thin pen reaches one pixel further than the rectangle's size, so it is taken
    // in to stay inside the row.
    p->drawRect(r.adjusted(0, 0, -1, -1));
  }
  p->restore();
}

// --- the pop-up menu ------------------------------------------------------------------------

TSearchEditPopupMenu::TSearchEditPopupMenu(QLineEdit* EditControl) : TDefaultEditPopupMenu(EditControl) {
  NewLine();
  FSubStringItem = NewItem(QStringLiteral("Sub string search"), [] {
    // The options are looked up at the click, not captured, so a menu that outlives them does
    // nothing. The setter tells the observers, which refreshes open search windows.
    if (TSearchBarOptions* options = SearchBarOptions()) options->SetSubStrings(!options->SubStrings());
  });
  FSubStringItem->setCheckable(true);
  FCaseSensitiveItem = NewItem(QStringLiteral("Case sensitive search"), [] {
    if (TSearchBarOptions* options = SearchBarOptions()) options->SetCaseSensitive(!options->CaseSensitive());
  });
  FCaseSensitiveItem->setCheckable(true);
}

TSearchEditPopupMenu::~TSearchEditPopupMenu() = default;

bool TSearchEditPopupMenu::DoPopup() {
  const bool result = TDefaultEditPopupMenu::DoPopup();
  // The ticks are read from the shared options on each pop-up, as another edit's menu may have
  // changed them.
  FSubStringItem->setChecked(SubStringsOption());
  FCaseSensitiveItem->setChecked(CaseSensitiveOption());
  return result;
}

}  // namespace kyx
