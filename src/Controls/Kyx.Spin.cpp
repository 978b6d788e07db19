/*
 * Carries a step from an arrow to the text: a click reaches Clicked, then the pair's BtnClick,
 * then the edit's UpClick or DownClick, and ends in Step, which writes the new number with
 * SetValue. The arrow keys of the edit join the same path at UpClick and DownClick. The number has
 * no field of its own; Value parses the text at each call. Typed text is checked character by
 * character, while the limits are applied on stepping, on SetValue and when the edit loses the
 * focus.
 */
#include "Controls/Kyx.Spin.h"

#include "Platform/Vcl/Forms.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <climits>
#include <exception>

namespace kyx {

// --- TTimerSpeedButton ----------------------------------------------------------------------

TTimerSpeedButton::TTimerSpeedButton(bool DownButton, QWidget* Parent)
    : QToolButton(Parent), FDownButton(DownButton) {
  setFocusPolicy(Qt::NoFocus);
  setArrowType(DownButton ? Qt::DownArrow : Qt::UpArrow);
  setAutoRepeatDelay(InitRepeatPause);
  setAutoRepeatInterval(RepeatPause);
  // The clicked signal also comes from click(), so keyboard clicks and auto-repeat take the same
  // way as the mouse.
  connect(this, &QToolButton::clicked, this, [this] { Clicked(); });
}

TTimerSpeedButton::~TTimerSpeedButton() = default;

void TTimerSpeedButton::SetTimeBtnState(TTimeBtnState Value) {
  if (FTimeBtnState == Value) return;
  FTimeBtnState = Value;
  update();
}

void TTimerSpeedButton::mousePressEvent(QMouseEvent* Event) {
  // A repeat stopped by a raising click starts again with the next press.
  setAutoRepeat(FTimeBtnState.Contains(tbAllowTimer));
  // The base handler emits signals whose receivers may delete this button; the guarded pointer
  // tells whether it still exists before OnMouseDown is read.
  const QPointer<TTimerSpeedButton> self(this);
  QToolButton::mousePressEvent(Event);
  if (self && Event->button() == Qt::LeftButton && OnMouseDown) OnMouseDown(this);
}

// An exception must not pass through Qt's signal delivery, so it is caught here, the repeat is
// stopped, and the exception is thrown again inside CallGuarded.
void TTimerSpeedButton::Clicked() {
  if (!OnClick) return;
  try {
    OnClick(this);
  } catch (...) {
    setAutoRepeat(false);
    const std::exception_ptr error = std::current_exception();
    CallGuarded([error] { std::rethrow_exception(error); });
  }
}

void TTimerSpeedButton::paintEvent(QPaintEvent* Event) {
  QToolButton::paintEvent(Event);
  if (!FTimeBtnState.Contains(tbFocusRect)) return;
  QPainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.rect = rect().adjusted(3, 3, -3, -3);
  if (isDown()) option.rect.translate(1, 1);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// --- TSpinButton ----------------------------------------------------------------------------

TSpinButton::TSpinButton(QWidget* Parent) : QWidget(Parent) {
  setFocusPolicy(Qt::NoFocus);
  setMinimumWidth(15);
  FUpButton = new TTimerSpeedButton(false, this);
  FDownButton = new TTimerSpeedButton(true, this);
  // The lambdas capture the pair itself; the halves are its children and are destroyed with it, so
  // the callbacks do not outlive what they point to.
  for (TTimerSpeedButton* half : {FUpButton, FDownButton}) {
    half->SetTimeBtnState(TTimeBtnState{tbAllowTimer});
    half->OnClick = [this, half](TObject*) { BtnClick(half); };
    half->OnMouseDown = [this, half](TObject*) { BtnMouseDown(half); };
  }
  // From here on FFocusedButton is not null: SetFocusBtn refuses a null button, and the focus and
  // key handlers use the pointer without a check.
  FFocusedButton = FUpButton;
  resize(20, 25);
  // Qt holds back the resize event of a widget that is not shown yet, so the halves are laid out
  // directly.
  AdjustHalves();
}

TSpinButton::~TSpinButton() = default;

void TSpinButton::SetTabStop(bool Value) { setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus); }

// The upper half gets the extra row of an odd height: for 25 it takes 13 rows and the lower half
// takes the remaining 12, starting at row 13.
void TSpinButton::AdjustHalves() {
  const int half = (height() + 1) / 2;
  FUpButton->setGeometry(0, 0, width(), half);
  FDownButton->setGeometry(0, half, width(), height() - half);
}

void TSpinButton::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  AdjustHalves();
}

void TSpinButton::SetFocusBtn(TTimerSpeedButton* Btn) {
  if (!TabStop() || !isEnabled() || !Btn || Btn == FFocusedButton) return;
  // The old half loses its rectangle before the pointer moves on; otherwise both halves could show
  // one. Without the focus only the pointer changes, and focusInEvent draws the rectangle later.
  FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState() - tbFocusRect);
  FFocusedButton = Btn;
  if (hasFocus()) FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState() + tbFocusRect);
  update();
}

void TSpinButton::focusInEvent(QFocusEvent* Event) {
  QWidget::focusInEvent(Event);
  FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState() + tbFocusRect);
}

void TSpinButton::focusOutEvent(QFocusEvent* Event) {
  QWidget::focusOutEvent(Event);
  FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState() - tbFocusRect);
}

void TSpinButton::keyPressEvent(QKeyEvent* Event) {
  switch (Event->key()) {
    case Qt::Key_Space:
      FFocusedButton->click();
      break;
    case Qt::Key_Up:
      SetFocusBtn(FUpButton);
      FUpButton->click();
      break;
    case Qt::Key_Down:
      SetFocusBtn(FDownButton);
      FDownButton->click();
      break;
    default:
      // The base leaves the key unaccepted, so it goes on to the parent; hence the return before
      // accept().
      QWidget::keyPressEvent(Event);
      return;
  }
  Event->accept();
}

// The focus goes first to FFocusControl if it can take it, else to the pair itself if it is a tab
// stop. FFocusControl is a guarded pointer and turns null when its widget is destroyed.
void TSpinButton::BtnMouseDown(TTimerSpeedButton* Btn) {
  SetFocusBtn(Btn);
  if (FFocusControl && FFocusControl->focusPolicy() != Qt::NoFocus && FFocusControl->isEnabled() &&
      !FFocusControl->hasFocus()) {
    FFocusControl->setFocus(Qt::MouseFocusReason);
  } else if (TabStop() && isEnabled() && !hasFocus()) {
    setFocus(Qt::MouseFocusReason);
  }
}

void TSpinButton::BtnClick(TTimerSpeedButton* Btn) {
  const TNotifyEvent& event = Btn == FUpButton ? OnUpClick : OnDownClick;
  if (event) event(this);
}

// --- TKyxSpinEdit ---------------------------------------------------------------------------

TKyxSpinEdit::TKyxSpinEdit(QWidget* Parent) : QLineEdit(Parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FButton = new TSpinButton(this);
  // The width of 15 is kept by every later layout; the height is replaced in resizeEvent.
  FButton->resize(15, 17);
  FButton->SetFocusControl(this);
  FButton->OnUpClick = [this](TObject* Sender) { UpClick(Sender); };
  FButton->OnDownClick = [this](TObject* Sender) { DownClick(Sender); };
  setText(QStringLiteral("0"));
  setMinimumHeight(MinHeight());
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (OnChange) CallGuarded([this] { OnChange(this); });
  });
  SetEditRect();
}

TKyxSpinEdit::~TKyxSpinEdit() = default;

void TKyxSpinEdit::SetEditorEnabled(bool Value) {
  FEditorEnabled = Value;
  // Dropped text would bypass the key checks, so dropping is switched together with typing.
  setAcceptDrops(Value);
}

// An empty text, a lone sign or a number beyond the range of int also fails to parse and gives
// FMinValue.
int TKyxSpinEdit::Value() const {
  bool ok = false;
  const int value = text().toInt(&ok);
  return ok ? value : FMinValue;
}

// Writing the number back also normalises the text: "+5" becomes "5". OnChange follows only if the
// text really differs.
void TKyxSpinEdit::SetValue(int NewValue) { setText(QString::number(CheckValue(NewValue))); }

// With limits 0 and 100, 150 gives 100 and -3 gives 0; with both limits equal the number passes
// unchanged.
int TKyxSpinEdit::CheckValue(int NewValue) const {
  if (FMinValue == FMaxValue) return NewValue;
  if (NewValue < FMinValue) return FMinValue;
  if (NewValue > FMaxValue) return FMaxValue;
  return NewValue;
}

// Counts from Value(), so an empty text steps from FMinValue: with limits 5 and 10 and an
// increment of 1, a step up gives 6. SetValue then applies the limits.
void TKyxSpinEdit::Step(int Delta) {
  if (isReadOnly()) {
    MessageBeep();
    return;
  }
  int value = 0;
  // Without limits a step stops at the ends of the integer range.
  if (__builtin_add_overflow(Value(), Delta, &value)) value = Delta > 0 ? INT_MAX : INT_MIN;
  SetValue(value);
}

void TKyxSpinEdit::UpClick(TObject*) { Step(FIncrement); }

void TKyxSpinEdit::DownClick(TObject*) {
  // The negative of INT_MIN does not fit into an int, so the largest int stands in for it.
  Step(FIncrement == INT_MIN ? INT_MAX : -FIncrement);
}

// Judges one character without its neighbours: "+-" passes here, and Value() decides whether the
// whole text is a number. Control characters pass, except the carriage return, so that keys such
// as Backspace reach the edit. With FEditorEnabled off, printable characters and Backspace are
// refused.
bool TKyxSpinEdit::IsValidChar(QChar Key) const {
  const QString separator = QLocale().decimalPoint();
  bool valid = Key == u'+' || Key == u'-' || (Key >= u'0' && Key <= u'9') ||
               (!separator.isEmpty() && Key == separator.at(0)) || (Key.unicode() < 32 && Key != u'\r');
  if (valid && !FEditorEnabled && (Key.unicode() >= 32 || Key == u'\b' || Key.unicode() == 46)) valid = false;
  return valid;
}

namespace {

// The key sequences that change the text without typing a character.
bool IsEditingSequence(QKeyEvent* Event) {
  static const QKeySequence::StandardKey Keys[] = {
      QKeySequence::Paste,          QKeySequence::Cut,           QKeySequence::Delete,
      QKeySequence::Backspace,      QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
      QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine, QKeySequence::Undo,
      QKeySequence::Redo};
  for (QKeySequence::StandardKey key : Keys)
    if (Event->matches(key)) return true;
  // Tested by key as well, so that Delete and Backspace count with whatever modifiers are held.
  return Event->key() == Qt::Key_Delete || Event->key() == Qt::Key_Backspace;
}

}  // namespace

// The order of the tests matters: Up and Down come before the editing checks, so they step even
// while typing is off. They call the virtual UpClick and DownClick, so an override serves keys and
// arrow buttons alike.
void TKyxSpinEdit::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Up) {
    UpClick(this);
    Event->accept();
    return;
  }
  if (Event->key() == Qt::Key_Down) {
    DownClick(this);
    Event->accept();
    return;
  }
  // Enter belongs to the dialog (its default button).
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    // Must come before the character check, which refuses the carriage return and would beep.
    QLineEdit::keyPressEvent(Event);
    return;
  }
  // Has to be asked separately, because a shortcut such as Ctrl+V is given no text below and would
  // slip through the character check.
  if (!FEditorEnabled && IsEditingSequence(Event)) {
    MessageBeep();
    Event->accept();
    return;
  }
  // Ctrl combinations are commands (copy, select all), not characters.
  const Qt::KeyboardModifiers modifiers = Event->modifiers();
  // Ctrl with Alt still counts as typing, since AltGr arrives as that combination on Windows.
  const bool command = (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !(modifiers & Qt::AltModifier);
  const QString text = command ? QString() : Event->text();
  for (QChar c : text) {
    if (!IsValidChar(c)) {
      MessageBeep();
      Event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(Event);
}

// The enabled states are taken once, at creation, so a menu is built for each opening. It is a
// child of the edit, and the caller sees to deleting it earlier.
QMenu* TKyxSpinEdit::CreateEditMenu() {
  // The edit's own entries, each named, so that the editing ones can be refused.
  const bool editable = FEditorEnabled && !isReadOnly();
  const bool selection = hasSelectedText();
  auto* menu = new QMenu(this);
  auto add = [&](const char* Name, const QString& Text, QKeySequence::StandardKey Key, bool Enabled, auto Slot) {
    QAction* action = menu->addAction(Text, this, Slot);
    action->setObjectName(QString::fromLatin1(Name));
    if (Key != QKeySequence::UnknownKey) action->setShortcut(QKeySequence(Key));
    action->setEnabled(Enabled);
  };
  add("edit-undo", tr("&Undo"), QKeySequence::Undo, editable && isUndoAvailable(), &QLineEdit::undo);
  add("edit-redo", tr("&Redo"), QKeySequence::Redo, editable && isRedoAvailable(), &QLineEdit::redo);
  menu->addSeparator();
  add("edit-cut", tr("Cu&t"), QKeySequence::Cut, editable && selection, &QLineEdit::cut);
  add("edit-copy", tr("&Copy"), QKeySequence::Copy, selection, &QLineEdit::copy);
  add("edit-paste", tr("&Paste"), QKeySequence::Paste, editable && !QApplication::clipboard()->text().isEmpty(),
      &QLineEdit::paste);
  add("edit-delete", tr("Delete"), QKeySequence::UnknownKey, editable && selection, &QLineEdit::del);
  menu->addSeparator();
  add("select-all", tr("Select All"), QKeySequence::SelectAll, !text().isEmpty() && selectedText() != text(),
      &QLineEdit::selectAll);
  return menu;
}

void TKyxSpinEdit::contextMenuEvent(QContextMenuEvent* Event) {
  QMenu* menu = CreateEditMenu();
  // popup() returns at once, so the menu deletes itself on closing; otherwise each opening would
  // leave one behind until the edit is destroyed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(Event->globalPos());
}

void TKyxSpinEdit::mousePressEvent(QMouseEvent* Event) {
  // The middle button pastes the selection: refused like any paste.
  if (Event->button() == Qt::MiddleButton && !FEditorEnabled) {
    Event->accept();
    return;
  }
  QLineEdit::mousePressEvent(Event);
}

void TKyxSpinEdit::inputMethodEvent(QInputMethodEvent* Event) {
  // Composed text passes the same character check as typed text.
  for (QChar c : Event->commitString()) {
    if (!IsValidChar(c)) {
      MessageBeep();
      // One refused character drops the whole committed text. The base still gets the event, so
      // that it can update its composition state.
      Event->setCommitString(QString());
      break;
    }
  }
  QLineEdit::inputMethodEvent(Event);
}

// With text heights of 16 here and 12 for the system font: 16 + 12 / 4 + 4 + 2 = 25.
int TKyxSpinEdit::MinHeight() const {
  const int own = fontMetrics().height();
  const int system = QFontMetrics(QApplication::font()).height();
  constexpr int BorderHeight = 1;
  return own + std::min(system, own) / 4 + 4 * BorderHeight + 2;
}

void TKyxSpinEdit::SetEditRect() {
  // Keeps the text from running under the arrows: a button 15 wide gives a right margin of 17.
  setTextMargins(0, 0, FButton->width() + 2, 0);
}

void TKyxSpinEdit::resizeEvent(QResizeEvent* Event) {
  QLineEdit::resizeEvent(Event);
  const int minHeight = MinHeight();
  if (height() < minHeight) {
    resize(width(), minHeight);  // resizes again
    return;
  }
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  // With a frame of 2, an edit of 100 by 24 puts a button 15 wide at x = 83 with a height of 20.
  FButton->setGeometry(width() - FButton->width() - frame, frame, FButton->width(), height() - 2 * frame);
  SetEditRect();
}

void TKyxSpinEdit::changeEvent(QEvent* Event) {
  QLineEdit::changeEvent(Event);
  if (Event->type() == QEvent::FontChange) setMinimumHeight(MinHeight());
}

void TKyxSpinEdit::focusInEvent(QFocusEvent* Event) {
  QLineEdit::focusInEvent(Event);
  // When a mouse click brings the focus, the click itself sets the cursor, so the text is not
  // selected.
  if (FAutoSelect && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) selectAll();
}

// Limits wait until the focus leaves, so that with a minimum of 10 the "1" of "15" can stand while
// typing.
void TKyxSpinEdit::focusOutEvent(QFocusEvent* Event) {
  QLineEdit::focusOutEvent(Event);
  const int value = Value();
  if (CheckValue(value) != value) SetValue(value);
}

}  // namespace kyx
