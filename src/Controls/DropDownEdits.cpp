/*
 * Implements an edit with a drop-down list and a wizard button, and the tool window that shows the
 * list. A key typed in the edit goes through KeyDown and, if that leaves it alone, KeyPress, which
 * completes the text through LookupItem; Change then passes the new filter to an open list. Keys
 * typed in the list are either handled there or handed back to the edit. The two objects point at
 * each other and both can start a close, so CloseUp and the form's hideEvent call one another,
 * with FDestroying and FHiding stopping the recursion.
 */
#include "Controls/DropDownEdits.h"

#include "Caches/ModuleCaches.h"
#include "Common/Kyx.ImageProvider.h"
#include "Common/Kyx.ImagesConst.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/ControlsEx.h"
#include "Controls/DefocusTrackers.h"
#include "Controls/InlineCompletion.h"
#include "Controls/Kyx.Controls.Helper.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTreeView>

namespace kyx {

namespace {

// The image "Drop Down" of the drop-down button.
constexpr int DropDownImageIndex = 168;
// The drop-down's defocus message.
constexpr uint32_t DefocusMsg = WM_USER;
// Height in pixels kept free between the top of the drop-down and the bottom of the work area.
constexpr int MinDropDownSpace = 201;

void Trace(const QString& Msg) {
#ifndef NDEBUG
  OutputDebugStr(Msg, 0);
#else
  Q_UNUSED(Msg);
#endif
}

QString BoolText(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

// The keyboard focus is in Widget or one of its children.
bool FocusIn(const QWidget* Widget) {
  const QWidget* focus = QApplication::focusWidget();
  return Widget && focus && (focus == Widget || Widget->isAncestorOf(focus));
}

}  // namespace

// Puts the drop-down at P, moved up if too little room is left below. With a work area from 0 to
// 1040 and P.y() = 1000, the limit is 1040 - 201 = 839, so the top becomes 839. A work area lower
// than 201 pixels, or an empty one, gives its own top instead, because the outer qMax wins.
QPoint DropDownPlacement(QPoint P, const QRect& WorkArea) {
  const int bottom = WorkArea.top() + WorkArea.height();
  return QPoint(P.x(), qMax(WorkArea.top(), qMin(P.y(), bottom - MinDropDownSpace)));
}

// --- TDropDownEdit -----------------------------------------------------------------------------

TDropDownEdit::TDropDownEdit(QWidget* Parent) : TExtButtonedEdit(Parent) {
  LeftButton().SetVisible(true);
  RightButton().SetVisible(true);
  LeftButton().SetShowHint(false);
  LeftButton().SetParentShowHint(false);
  OnLeftButtonClick = [this](TObject*) { DropDownButtonClick(); };
  OnRightButtonClick = [this](TObject*) { WizardButtonClick(); };
  connect(this, &QLineEdit::textChanged, this, [this] { GuardedCall([this] { TextChanged(); }); });
  LinkImages();
}

TDropDownEdit::~TDropDownEdit() {
  // Set first, so that a CloseUp reached while the form is being hidden and deleted returns at
  // once.
  FDestroying = true;
  if (FSearchForm) {
    // Unlinked before hiding, since the form's hideEvent calls back into the edit it is linked to.
    FSearchForm->SetSearchEdit(nullptr);
    FSearchForm->hide();
    delete FSearchForm.data();
  }
}

// Picks the image list and the two button indices together, as an index is valid just for its own
// list. With a provider, the image numbers are loaded into a list that is requested once and kept
// in FLinkedImages, and the buttons use the indices LoadImage returns. Without one, the numbers
// index KyxIDEActionImages directly. It runs again after a change of parent, which can change the
// provider found.
void TDropDownEdit::LinkImages() {
  IKyxImageProvider* provider = FindImageProvider(this);
  TCustomImageList* images = nullptr;
  int wizard = FWizardImageIndex;
  int dropDown = DropDownImageIndex;
  if (provider) {
    if (!FLinkedImages) FLinkedImages = provider->GetImageList(16, this);
    images = FLinkedImages;
    if (images) {
      wizard = provider->LoadImage(images, FWizardImageIndex);
      dropDown = provider->LoadImage(images, DropDownImageIndex);
    }
  } else {
    images = KyxIDEActionImages;
  }
  SetImages(images);
  RightButton().SetImageIndex(wizard);
  LeftButton().SetImageIndex(dropDown);
}

void TDropDownEdit::SetWizardImageIndex(int Value) {
  FWizardImageIndex = Value;
  LinkImages();
}

bool TDropDownEdit::DroppedDown() const { return FSearchForm && FSearchForm->isVisible(); }

// Creates the form on first use. The form's destructor resets FSearchForm, so a form destroyed on
// its own is replaced at the next call.
TSearchDropDownForm* TDropDownEdit::SearchForm() {
  if (!FSearchForm) {
    FSearchForm = CreateSeachForm();
    FSearchForm->SetSearchEdit(this);
    FSearchForm->SetDropDownCount(FDropDownCount);
  }
  return FSearchForm;
}

void TDropDownEdit::DropDown(bool FocusList) {
  if (!hasFocus() && !(FSearchForm && FSearchForm->ListHasFocus())) TryFocusControl(this);
  // Creates the form if needed, so FSearchForm is used without a check below, and fills it before
  // it is shown.
  SyncSearchForm();
  // Setting the cursor would drop a selection, and with it the completed tail that GetFilterText
  // has to leave out.
  if (FocusList && !hasSelectedText()) setCursorPosition(text().size());
  FSearchForm->MakeVisible();
  if (FocusList) FSearchForm->FocusListview();
}

void TDropDownEdit::CloseUp() {
  if (FDestroying || !FSearchForm) return;
  // Read before hide(), which takes the focus away from the form.
  const bool hadFocus = FocusIn(FSearchForm);
  // The owner name has to be the one MakeVisible passed, the form's runtime class name, or the
  // tracking goes on.
  StopDefocusTracking(QString::fromLatin1(FSearchForm->metaObject()->className()));
  FSearchForm->hide();
  // The keyboard goes back to the edit when the list had it.
  if (hadFocus && isVisible()) {
    window()->activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
  }
}

// Gives the keyboard to the list, opening it if necessary. A list that is already open without a
// selection gets its first row selected. The result is false when the list could not be opened, as
// during destruction.
bool TDropDownEdit::AssureDroppedDown() {
  if (DroppedDown()) {
    FSearchForm->FocusListview();
    if (!FSearchForm->ListView()->Selected()) FSearchForm->SelectListItem(0);
  } else if (!FDestroying) {
    DropDown(true);
  }
  return DroppedDown();
}

// Takes S as the final text. Setting it reports the change through textChanged; OnCommitText runs
// last, when the list is closed and the cursor stands at the end.
void TDropDownEdit::CommitText(const QString& S) {
  setText(S);
  setCursorPosition(S.size());
  CloseUp();
  if (OnCommitText) OnCommitText(nullptr);
}

// Replaces the typed text by the full entry it stands for. It does nothing with a closed list, so
// it has to run before CloseUp.
void TDropDownEdit::CommitCurrent() {
  QString entry;
  if (DroppedDown() && LookupItem(text(), entry)) {
    setText(entry);
    setCursorPosition(entry.size());
  }
}

void TDropDownEdit::InvokeWizard() { WizardButtonClick(); }

// Gives the part of the text the user typed, without a selected tail that completion added. For
// "TForm" with "orm" selected, the selection runs from 2 to 5, the text's size, and the result is
// "TF". A selection that ends earlier is ignored, and a fully selected text gives an empty filter.
QString TDropDownEdit::GetFilterText() const {
  const QString s = text();
  if (hasSelectedText() && selectionEnd() == s.size()) return s.left(selectionStart());
  return s;
}

void TDropDownEdit::SyncSearchForm() {
  TSearchDropDownForm* form = SearchForm();
  form->SetSearchText(GetFilterText());
  form->LocateText(text());
}

// Finds nothing by default, so without an override DoSelectItem and CommitCurrent take over no
// entry.
bool TDropDownEdit::LookupItem(const QString& AnItem, QString& FullItemText) {
  Q_UNUSED(AnItem);
  FullItemText.clear();
  return false;
}

void TDropDownEdit::DoWizardClick() {
  if (OnWizardClick) OnWizardClick(nullptr);
}

void TDropDownEdit::DropDownButtonClick() {
  if (!DroppedDown()) DropDown(true);
  else {
    CloseUp();
    TryFocusControl(this);
  }
}

// Closes the list and returns the focus first, so the wizard handler starts with no drop-down
// open.
void TDropDownEdit::WizardButtonClick() {
  CloseUp();
  TryFocusControl(this);
  DoWizardClick();
}

bool TDropDownEdit::GotoNextWordBoundary() {
  const std::optional<TEditSelection> sel = NextWordBoundary(text(), EditSelection(this));
  if (!sel) return false;
  SetEditSelection(this, *sel);
  // Moving the selection does not fire textChanged, yet the filter depends on it, so an open list
  // is synchronized by hand.
  if (DroppedDown()) SyncSearchForm();
  return true;
}

bool TDropDownEdit::GotoPreviousWordBoundary() {
  const std::optional<TEditSelection> sel = PreviousWordBoundary(text(), EditSelection(this));
  if (!sel) return false;
  SetEditSelection(this, *sel);
  if (DroppedDown()) SyncSearchForm();
  return true;
}

void TDropDownEdit::TextChanged() {
  // While FUpdatingText is set, the code changing the text calls Change itself afterwards, so
  // OnChange runs once and sees the finished text and selection.
  if (!FUpdatingText) Change();
}

void TDropDownEdit::Change() {
  if (OnChange) OnChange(nullptr);
  if (DroppedDown()) SyncSearchForm();
}

// Completes Candidate to a full entry and returns true when the typed character has thereby been
// used up. On false the caller still has to insert it. An empty candidate clears the text and also
// returns false.
bool TDropDownEdit::DoSelectItem(const QString& Candidate) {
  if (Candidate.isEmpty()) {
    if (!text().isEmpty()) clear();
    return false;
  }
  QString entry;
  if (!LookupItem(Candidate, entry)) return false;
  if (DroppedDown()) FSearchForm->SetSearchText(Candidate);
  {
    // The flag is released before Change, so a text set by an OnChange handler is reported like
    // any other.
    const QScopedValueRollback<bool> updating(FUpdatingText, true);
    TakeOverEntry(this, Candidate, entry);
  }
  Change();
  return true;
}

bool TDropDownEdit::KeyPress(const QString& C) {
  ValidateLookup();
  const QString filter = text();
  if (C.size() == 1) {
    switch (C.at(0).unicode()) {
    // False leaves these control characters to QLineEdit, which handles its own editing shortcuts.
    case 3: case 9: case 10: case 22: case 24: case 26:
      return false;
    case 8: {
      bool changed = false;
      {
        const QScopedValueRollback<bool> updating(FUpdatingText, true);
        changed = BackspaceInEdit(this);
      }
      if (changed && DroppedDown()) FSearchForm->SetSearchText(text());
      if (changed) Change();
      // True even when nothing was deleted, or QLineEdit would process the same backspace again.
      return true;
    }
    case 13: case 27:
      // KeyDown takes plain Return and Escape; with a modifier such as Shift it passes them on,
      // and an open list is then closed here.
      if (DroppedDown() || FEatReturnEscape) {
        FEatReturnEscape = true;
        CloseUp();
        return true;
      }
      return false;
    default:
      break;
    }
  }
  // Worked out before the list opens, because DropDown can move the focus to the edit and
  // focusInEvent may then select the whole text.
  const QString candidate = CompletionCandidate(this, filter, C);
  if (FAutoDropDown && !DroppedDown()) DropDown(false);
  return DoSelectItem(candidate);
}

bool TDropDownEdit::KeyDown(QKeyEvent* Event) {
  FEatReturnEscape = false;
  // Leaves out KeypadModifier, which Qt sets for keypad keys, so that keypad Enter still compares
  // equal to no modifier.
  const Qt::KeyboardModifiers mods =
      Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const int key = Event->key();
  switch (key) {
  case Qt::Key_Left:
    return mods == Qt::AltModifier && GotoPreviousWordBoundary();
  case Qt::Key_Right:
    return mods == Qt::AltModifier && GotoNextWordBoundary();
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Escape:
    if (mods == Qt::NoModifier && DroppedDown()) {
      // Escape closes the list but keeps the text as typed; Return and Enter take over the full
      // entry first.
      if (key != Qt::Key_Escape) CommitCurrent();
      CloseUp();
      FEatReturnEscape = true;
      return true;
    }
    return false;
  case Qt::Key_End:
    return mods == Qt::ControlModifier && AssureDroppedDown();
  case Qt::Key_Up:
    if (mods != Qt::NoModifier) return false;
    AssureDroppedDown();
    // Checked again because AssureDroppedDown can fail, and FSearchForm may then be null.
    if (DroppedDown()) FSearchForm->SelectLastMatch();
    return DroppedDown();
  case Qt::Key_Down:
    if (mods == Qt::AltModifier) return AssureDroppedDown();
    if (mods != Qt::NoModifier && mods != Qt::ControlModifier) return false;
    AssureDroppedDown();
    if (mods == Qt::ControlModifier && DroppedDown()) FSearchForm->SelectLastMatch();
    return DroppedDown();
  case Qt::Key_F4:
    return mods == Qt::NoModifier && AssureDroppedDown();
  default:
    return false;
  }
}

void TDropDownEdit::keyPressEvent(QKeyEvent* Event) {
  bool consumed = false;
  GuardedCall([&] {
    consumed = KeyDown(Event);
    // The character half: only when the key-down left the key alone, as the key-down of a
    // consumed key sends no character.
    if (!consumed) {
      const QString c = TypedChars(*Event);
      if (!c.isEmpty()) consumed = KeyPress(c);
    }
  });
  if (consumed) {
    Event->accept();
    return;
  }
  QLineEdit::keyPressEvent(Event);
}

void TDropDownEdit::focusInEvent(QFocusEvent* Event) {
  TExtButtonedEdit::focusInEvent(Event);
  // Entering the edit selects its text; coming back from another window (the list's) does not.
  if (Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason) selectAll();
}

void TDropDownEdit::focusOutEvent(QFocusEvent* Event) {
  TExtButtonedEdit::focusOutEvent(Event);
  Trace(QStringLiteral("SearchEdit.WM_KILLFOCUS"));
  // The check waits until the focus has settled: a move into the list's window also begins with
  // this event and must not close the list.
  QueueGuardedCall(this, [this] { DoExit(); });
}

void TDropDownEdit::DoExit() {
  if (!DroppedDown()) return;
  if (hasFocus() || FocusIn(FSearchForm)) return;
  CloseUp();
}

void TDropDownEdit::changeEvent(QEvent* Event) {
  TExtButtonedEdit::changeEvent(Event);
  if (Event->type() == QEvent::EnabledChange) {
    LeftButton().SetEnabled(isEnabled());
    RightButton().SetEnabled(isEnabled());
  } else if (Event->type() == QEvent::ParentChange) {
    LinkImages();
  }
}

bool TDropDownEdit::event(QEvent* Event) {
  // A shortcut must not take Return or Escape while the drop-down is open.
  if (Event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(Event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) &&
        key->modifiers() == Qt::NoModifier && DroppedDown()) {
      // Accepting the override makes Qt deliver the key as an ordinary key press, which KeyDown
      // then handles.
      Event->accept();
      return true;
    }
  }
  return TExtButtonedEdit::event(Event);
}

// --- TSearchDropDownForm -----------------------------------------------------------------------

TSearchDropDownForm::TSearchDropDownForm(QWidget* AOwner)
    : TFormEx(AOwner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // The edit keeps the keyboard while the list is shown under it; event() covers window systems
  // that activate the form anyway.
  setAttribute(Qt::WA_ShowWithoutActivating);
  SetPopupMode(pmNone);
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(12);
  setFont(font);
  resize(227, 294);
  FListView = new TListViewEx(this);
  FListView->setObjectName(QStringLiteral("ListView"));
  FListView->SetViewStyle(vsReport);
  // The list holds just a row count and asks for each row's content through OnData.
  FListView->SetOwnerData(true);
  FListView->SetReadOnly(true);
  FListView->SetRowSelect(true);
  FListView->SetShowColumnHeaders(false);
  FListView->Columns().Add()->SetWidth(200);
  FListView->setGeometry(rect());
  // FormCreate
  FListView->SetEmptyListText(QStringLiteral("no matches"));
  FListView->SetAutoUpdateColumns(true);
  FListView->OnExit = [this](TObject*) {
    Trace(QStringLiteral("MemberSearch.ListView.WMKillFocus"));
    // Focus moves that FocusListview causes itself are not an exit. Others are checked later, when
    // the new focus is known.
    if (!FFocusingListview) QueueGuardedCall(this, [this] { ListViewExit(); });
  };
  FListView->OnData = [this](TObject* Sender, TListItem* Item) { InternalListViewData(Sender, Item); };
  FListView->OnCustomDrawItem = [this](TListView*, TListItem* Item, TCustomDrawState State, TListItemCanvas& Canvas,
                                       bool& DefaultDraw) { PaintItem(Item, State, Canvas, DefaultDraw); };
  FListView->OnClick = [this](TObject*) { EndSearch(true); };
  FListView->View()->installEventFilter(this);
  FListView->View()->viewport()->installEventFilter(this);
  setFocusProxy(FListView->View());
  ClearMatches();
}

TSearchDropDownForm::~TSearchDropDownForm() {
  // FormDestroy. The list outlives this part of the form: it must call nothing here.
  FListView->OnExit = nullptr;
  FListView->OnData = nullptr;
  FListView->OnCustomDrawItem = nullptr;
  FListView->OnClick = nullptr;
  FListView->View()->removeEventFilter(this);
  FListView->View()->viewport()->removeEventFilter(this);
  // Lets the edit create a new form at its next SearchForm call instead of using this one.
  if (FSearchEdit && FSearchEdit->FSearchForm == this) FSearchEdit->FSearchForm = nullptr;
  StopDefocusTracking(QString::fromLatin1(metaObject()->className()));
}

void TSearchDropDownForm::SetSearchText(const QString& Value) {
  // An unchanged filter keeps its rows and selection. ClearMatches therefore has to change
  // FSearchText to force a rebuild.
  if (Value == FSearchText) return;
  FSearchText = Value;
  UpdateSearchMatches();
}

void TSearchDropDownForm::MakeVisible() {
  if (!FSearchEdit) return;
  Trace(QStringLiteral("MemberSearch.Make VISIBLE #1"));
  const QPoint p = FSearchEdit->mapToGlobal(QPoint(0, FSearchEdit->height()));
  const QPoint topLeft = DropDownPlacement(p, GetDesktopWorkArea(p));
  // Placed before show(), so the form does not appear at its old position first. The width follows
  // the edit, while the height was set by UpdateSearchMatches.
  setGeometry(QRect(topLeft, QSize(FSearchEdit->width(), height())));
  Trace(QStringLiteral("WMWindowPosChanged: Visible(1) = %1").arg(BoolText(isVisible())));
  show();
  raise();
  Trace(QStringLiteral("WMWindowPosChanged: Visible(2) = %1").arg(BoolText(isVisible())));
  // The edit is the alternative window, so typing or clicking in it does not count as leaving the
  // drop-down.
  StartDefocusTracking(this, DefocusMsg, QString::fromLatin1(metaObject()->className()), FSearchEdit);
}

// Height taken by the top and bottom frames of the list and of its inner view. With frames 1 pixel
// wide this is 2 * 1 + 2 * 1 = 4; a view that is no QFrame adds nothing.
int TSearchDropDownForm::ListFrameExtra() const {
  const auto* view = qobject_cast<const QFrame*>(FListView->View());
  return 2 * FListView->frameWidth() + (view ? 2 * view->frameWidth() : 0);
}

// Rebuilds the rows for the current filter, then fits the form's height to them. For 30 rows of 18
// pixels and FDropDownCount 8 the rows take 18 * 8 = 144 pixels; with a frame extra of 4 the form
// becomes 150 high. An empty list keeps 24 pixels for its "no matches" text.
void TSearchDropDownForm::UpdateSearchMatches() {
  if (!FSearchEdit) return;
  InternalUpdateSearchMatches();
  const int rows = FListView->Items().Count();
  int h = 24;
  if (rows > 0) {
    int rowHeight = FListView->ReportView()->sizeHintForRow(0);
    // sizeHintForRow can answer -1, which would give the form a negative height.
    if (rowHeight <= 0) rowHeight = fontMetrics().height() + 4;
    h = rowHeight * qMin(rows, FDropDownCount);
  }
  const int oldHeight = height();
  resize(width(), h + ListFrameExtra() + 2);
  FListView->update();
  FListView->View()->viewport()->update();
  if (height() != oldHeight && rows == 0)
    QueueGuardedCall(this, [this] { FListView->View()->viewport()->update(); });
}

void TSearchDropDownForm::ClearMatches() {
  // Differs from ordinary filter texts, including the empty one, so the next SetSearchText
  // rebuilds the list.
  FSearchText = QString::fromUtf16(u"\x01\x02\x03");
  FListView->Items().SetCount(0);
}

void TSearchDropDownForm::SelectListItem(int Index) {
  // Also covers SelectLastMatch on an empty list, which passes -1.
  if (Index < 0 || Index >= FListView->Items().Count()) return;
  FListView->SetItemIndex(Index);
  FListView->Items().Item(Index)->MakeVisible();
}

void TSearchDropDownForm::SelectLastMatch() {
  SelectListItem(FListView->Items().Count() - 1);
  FocusListview();
}

void TSearchDropDownForm::FocusListview() {
  // With no rows to move through, the keyboard stays in the edit.
  if (FListView->Items().Count() == 0) return;
  const QScopedValueRollback<bool> focusing(FFocusingListview, true);
  // Set before the activation, or event() would answer WindowActivate by sending the focus back to
  // the edit.
  FListFocusWanted = true;
  activateWindow();
  TryFocusControl(FListView->View());
}

bool TSearchDropDownForm::ListHasFocus() const { return FocusIn(FListView); }

void TSearchDropDownForm::EndSearch(bool SelectText) {
  if (!FSearchEdit) {
    close();
    return;
  }
  if (SelectText) {
    if (TListItem* item = FListView->ItemFocused()) CommitItem(item);
  }
  // The commit runs handlers that may have cut the link to the edit, hence the new check. After a
  // commit the list is already closed; this call closes it when nothing was committed.
  if (FSearchEdit) FSearchEdit->CloseUp();
}

void TSearchDropDownForm::CommitItem(TListItem* Item) {
  if (FSearchEdit) FSearchEdit->CommitText(Item->Caption());
}

void TSearchDropDownForm::ListViewExit() {
  Trace(QStringLiteral("MemberSearch.Listview.OnExit"));
  if (!isVisible()) return;
  if (ListHasFocus() || (FSearchEdit && FSearchEdit->hasFocus())) return;
  close();
}

// Passes a character typed in the list on to the edit. C must not be empty. Codes below 48 are
// dropped except 0 and backspace (8): "a" (97) goes through, "." (46) does not.
void TSearchDropDownForm::ListViewKeyPress(const QString& C) {
  const char16_t code = C.at(0).unicode();
  if (!FSearchEdit || (code != 0 && code != 8 && code < 48)) return;
  // Typing goes on in the edit: a character that no entry continues is typed there as well.
  if (!FSearchEdit->KeyPress(C) && code >= 48) FSearchEdit->insert(C);
}

bool TSearchDropDownForm::FormKeyDown(QKeyEvent* Event) {
  switch (Event->key()) {
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
  case Qt::Key_Left:
  case Qt::Key_Right:
    // These keys return to the edit and leave the list open; Alt+Tab is left alone.
    if (Event->key() != Qt::Key_Tab || !(Event->modifiers() & Qt::AltModifier)) {
      FocusSearchEdit();
      return true;
    }
    return false;
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Space:
    EndSearch(true);
    return true;
  case Qt::Key_Escape:
    EndSearch(false);
    return true;
  default:
    return false;
  }
}

bool TSearchDropDownForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FListView->View() && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    bool consumed = false;
    GuardedCall([&] {
      consumed = FormKeyDown(key);
      if (!consumed) {
        const QString c = TypedChars(*key);
        // Keys without such a character, like Up and Down, stay with the list for moving the
        // selection.
        if (!c.isEmpty() && (c.at(0).unicode() == 8 || c.at(0).unicode() >= 48)) {
          ListViewKeyPress(c);
          consumed = true;
        }
      }
    });
    if (consumed) return true;
  }
  if (Watched == FListView->View() && Event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(Event);
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Event->accept();
      return true;
    }
  }
  return TFormEx::eventFilter(Watched, Event);
}

void TSearchDropDownForm::keyPressEvent(QKeyEvent* Event) {
  // Keys never close the form the dialog way (Escape rejecting): they end the search.
  bool consumed = false;
  GuardedCall([&] { consumed = FormKeyDown(Event); });
  if (!consumed) TFormEx::keyPressEvent(Event);
}

void TSearchDropDownForm::PaintItem(TListItem* Item, TCustomDrawState State, TListItemCanvas& Canvas,
                                    bool& DefaultDraw) {
  DefaultDraw = false;
  QPainter* p = Canvas.Painter;
  if (!p) return;
  // The colors show who has the keyboard: the selected row is highlighted while the list has it
  // and button-colored while the user types in the edit.
  const bool listFocused = ListHasFocus();
  TColor back = clWindow;
  TColor fore = clWindowText;
  if (State.Contains(cdsSelected)) {
    back = listFocused ? clHighlight : clBtnFace;
    fore = listFocused ? clHighlightText : clBtnText;
  }
  p->save();
  p->fillRect(Canvas.Rect, ColorToQColor(back));
  p->setPen(ColorToQColor(fore));
  p->setFont(Canvas.Font);
  const QRect textRect = Canvas.Rect.adjusted(2, 0, 0, 0);
  p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Item->Caption());
  if (listFocused && State.Contains(cdsFocused)) {
    QPen pen(ColorToQColor(fore));
    pen.setStyle(Qt::DotLine);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges just outside the given size, so the
    // rectangle is shrunk to stay inside the row.
    p->drawRect(Canvas.Rect.adjusted(0, 0, -1, -1));
  }
  p->restore();
}

void TSearchDropDownForm::FocusSearchEdit() {
  FListFocusWanted = false;
  if (!FSearchEdit) return;
  FSearchEdit->window()->activateWindow();
  // With this reason focusInEvent does not select the whole text, so the cursor and a completed
  // tail survive the return.
  FSearchEdit->setFocus(Qt::ActiveWindowFocusReason);
}

bool TSearchDropDownForm::event(QEvent* Event) {
  // Closes on any defocus event; its Msg is not looked at.
  if (Event->type() == TDefocusEvent::EventType()) {
    GuardedCall([this] { close(); });
    return true;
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

void TSearchDropDownForm::showEvent(QShowEvent* Event) {
  TFormEx::showEvent(Event);
  FListView->UpdateColumnWidth(true);
  FListView->View()->viewport()->update();
}

// Common end of each way of closing the form. It stops the tracking, lets the edit finish its own
// CloseUp and clears the rows, so the next opening builds them afresh.
void TSearchDropDownForm::hideEvent(QHideEvent* Event) {
  TFormEx::hideEvent(Event);
  FListFocusWanted = false;
  // CloseUp below hides the form again; the flag keeps a nested hide event from repeating the
  // work.
  if (FHiding) return;
  const QScopedValueRollback<bool> hiding(FHiding, true);
  GuardedCall([this] {
    StopDefocusTracking(QString::fromLatin1(metaObject()->className()));
    if (FSearchEdit) FSearchEdit->CloseUp();
    ClearMatches();
  });
}

void TSearchDropDownForm::closeEvent(QCloseEvent* Event) {
  // Closing only hides the form.
  TFormEx::closeEvent(Event);
}

void TSearchDropDownForm::resizeEvent(QResizeEvent* Event) {
  TFormEx::resizeEvent(Event);
  FListView->setGeometry(rect());
}

void RegisterDropDownEdits() { TFormEx::RegisterUncheckedFormClass(&TSearchDropDownForm::staticMetaObject); }

void FinalizeDropDownEdits() { TFormEx::UnregisterUncheckedFormClass(&TSearchDropDownForm::staticMetaObject); }

}  // namespace kyx
