/*
 * Implements image buttons that can stay down in groups, a filter variant, and a plain image from
 * an image list. A left press arms a button; the release toggles it through SetDown, whose
 * HandleButtonGroup deals with the siblings, and then calls Click. Filter buttons may be down
 * together, and report a changed filter where speed buttons lift their siblings. Linked actions
 * pass their values on through the changed signal, and a filter button's link leaves alone what
 * the button has changed since. Click handlers read the click's modifiers through ClickModifiers.
 */
#include "Controls/ImgButtons.h"

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/Graphics.h"
#include "Platform/Vcl/ImgList.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>

namespace kyx {

namespace {

// The modifiers of the click being delivered: set while a button handles the user's click.
bool InClick = false;
Qt::KeyboardModifiers CurrentClickModifiers;

// Keeps the modifiers of one click for its handlers. It restores the previous pair on leaving,
// also by an exception, so a click handled inside another click's handler, say in a dialog it
// opened, does not disturb the outer one.
class TClickModifiersScope {
public:
  explicit TClickModifiersScope(Qt::KeyboardModifiers Modifiers)
      : FWasInClick(InClick), FOld(CurrentClickModifiers) {
    InClick = true;
    CurrentClickModifiers = Modifiers;
  }
  ~TClickModifiersScope() {
    InClick = FWasInClick;
    CurrentClickModifiers = FOld;
  }
  TClickModifiersScope(const TClickModifiersScope&) = delete;
  TClickModifiersScope& operator=(const TClickModifiersScope&) = delete;

private:
  bool FWasInClick;
  Qt::KeyboardModifiers FOld;
};

bool Inside(const QWidget* W, QPoint P) {
  return P.x() >= 0 && P.x() < W->width() && P.y() >= 0 && P.y() <= W->height();
}

}  // namespace

// --- TImageSpeedButton ----------------------------------------------------------------------

TImageSpeedButton::TImageSpeedButton(QWidget* Parent) : QWidget(Parent) {
  resize(23, 22);
  setAttribute(Qt::WA_Hover);
}

TImageSpeedButton::~TImageSpeedButton() { ClearAction(); }

// While a release is being handled this gives the modifiers its event carried, even if the user
// has let go of the key since. Otherwise, as for a shortcut, it asks for the present keyboard
// state.
Qt::KeyboardModifiers TImageSpeedButton::ClickModifiers() {
  return InClick ? CurrentClickModifiers : QGuiApplication::keyboardModifiers();
}

void TImageSpeedButton::SetGroupIndex(int Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  // If this button is down, a down sibling in the new group is lifted; the group's other members
  // also take over its AllowAllUp.
  UpdateExclusive();
}

// Toggles by the group's rules. A down button with AllowAllUp off refuses to come up here: it is
// lifted when a sibling goes down, or by SetDownDirect.
void TImageSpeedButton::SetDown(bool Value) {
  // Group 0 is a plain push button that cannot stay down, so a request for down becomes one for
  // up.
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  if (Value) {
    // After a mouse press the state is already bsDown, and the release handler repaints; a change
    // made from code starts at bsUp and needs the repaint here.
    if (FState == bsUp) update();
    FState = bsExclusive;
  } else {
    FState = bsUp;
    update();
  }
  // Comes last because HandleButtonGroup and the siblings read the new FDown.
  HandleButtonGroup();
}

// Sets the state past the rules of SetDown: group 0 and AllowAllUp are not looked at, and neither
// siblings nor HandleButtonGroup hear of it. This lets a caller switch many buttons and report
// once.
void TImageSpeedButton::SetDownDirect(bool Value) {
  FDown = Value;
  FState = Value ? bsExclusive : bsUp;
  update();
}

void TImageSpeedButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  // AllowAllUp belongs to the group as a whole, so the new value is handed to the siblings.
  UpdateExclusive();
}

void TImageSpeedButton::SetAllowEmbedded(bool Value) {
  if (FAllowEmbedded == Value) return;
  FAllowEmbedded = Value;
  update();
}

void TImageSpeedButton::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  update();
}

void TImageSpeedButton::SetIsThemed(bool Value) {
  if (FIsThemed == Value) return;
  FIsThemed = Value;
  update();
}

void TImageSpeedButton::SetCaption(const QString& Value) {
  FCaption = Value;
  // The old mnemonic has to be released first, or its key would stay grabbed under an id that
  // event() no longer knows. "&Filter" grabs Alt+F; 0 stands for no shortcut.
  if (FShortcutId != 0) releaseShortcut(FShortcutId);
  FShortcutId = 0;
  const QKeySequence mnemonic = QKeySequence::mnemonic(Value);
  if (!mnemonic.isEmpty()) FShortcutId = grabShortcut(mnemonic);
  update();
}

void TImageSpeedButton::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  update();
}

void TImageSpeedButton::SetImageIndex(int Value) {
  FImageIndex = Value;
  if (FImages && FImages->IsImageNameAvailable()) FImageName = FImages->GetName(Value);
  update();
}

// The index follows the name only with an image list that has names. Painting goes by the index,
// so the list must be set before the name.
void TImageSpeedButton::SetImageName(const QString& Value) {
  FImageName = Value;
  if (FImages && FImages->IsImageNameAvailable()) FImageIndex = FImages->IndexOfName(Value);
  update();
}

void TImageSpeedButton::ClearAction() {
  if (FActionChanged) QObject::disconnect(FActionChanged);
  FActionChanged = {};
}

void TImageSpeedButton::SetAction(TCustomAction* Value) {
  if (FAction == Value) return;
  ClearAction();
  FAction = Value;
  LinkAction();
}

void TImageSpeedButton::LinkAction() {
  if (!FAction) return;
  FActionChanged = connect(FAction, &QAction::changed, this, [this] {
    if (FAction) ActionChange(FAction, false);
  });
  // Takes over the action's image at once instead of waiting for its next change.
  ActionChange(FAction, false);
}

void TImageSpeedButton::ActionChange(TCustomAction* Sender, bool CheckDefaults) {
  if (!Sender) return;
  // With CheckDefaults an image already chosen for the button stays; -1 means none chosen.
  if (!CheckDefaults || FImageIndex == -1) SetImageIndex(Sender->ImageIndex());
}

// A group reaches as far as the direct children of one parent: buttons with the same index under
// another parent are not told. The loop also meets this button, which ButtonPressed skips.
void TImageSpeedButton::UnselectSiblings() {
  if (FGroupIndex == 0 || !parentWidget()) return;
  for (QObject* child : parentWidget()->children())
    if (auto* button = qobject_cast<TImageSpeedButton*>(child)) button->ButtonPressed(FGroupIndex, this);
}

// The sibling's side of UnselectSiblings. It comes up only when both buttons are down, and
// unchecks its action so the two agree. FDown is set directly because SetDown would refuse with
// AllowAllUp off.
void TImageSpeedButton::ButtonPressed(int Group, TImageSpeedButton* Button) {
  if (Group != FGroupIndex || Button == this || !Button) return;
  if (Button->FDown && FDown) {
    FDown = false;
    FState = bsUp;
    if (FAction) FAction->SetChecked(false);
    update();
  }
  FAllowAllUp = Button->FAllowAllUp;
}

void TImageSpeedButton::HandleButtonGroup() {
  // A button that came up has nobody to displace.
  if (FDown) UpdateExclusive();
}

void TImageSpeedButton::UpdateExclusive() { UnselectSiblings(); }

// A handler of its own takes the place of the action, which is then not executed.
void TImageSpeedButton::Click() {
  if (OnClick)
    OnClick(this);
  else if (FAction)
    FAction->Execute();
}

void TImageSpeedButton::UpdateHot(bool Hot) {
  if (FMouseInControl == Hot) return;
  FMouseInControl = Hot;
  update();
}

void TImageSpeedButton::UpdateTracking() {
  if (FFlat && isEnabled()) UpdateHot(underMouse());
}

void TImageSpeedButton::mousePressEvent(QMouseEvent* Event) {
  QWidget::mousePressEvent(Event);
  if (Event->button() != Qt::LeftButton || !isEnabled()) return;
  // A button that is already down keeps its look during the press; the release decides whether it
  // comes up.
  if (!FDown) {
    FState = bsDown;
    update();
  }
  FDragging = true;
}

void TImageSpeedButton::mouseMoveEvent(QMouseEvent* Event) {
  QWidget::mouseMoveEvent(Event);
  if (FDragging) {
    // While the mouse is held, an up button looks pressed only with the pointer over it, which
    // shows whether letting go will click.
    TButtonState state = bsUp;
    if (FDown)
      state = bsExclusive;
    else if (Inside(this, Event->position().toPoint()))
      state = bsDown;
    if (state != FState) {
      FState = state;
      update();
    }
  } else if (!FMouseInControl) {
    UpdateTracking();
  }
}

void TImageSpeedButton::mouseReleaseEvent(QMouseEvent* Event) {
  QWidget::mouseReleaseEvent(Event);
  if (!FDragging || Event->button() != Qt::LeftButton) return;
  FDragging = false;
  const bool inside = Inside(this, Event->position().toPoint());
  // A handler may free the button, so it is touched after the guarded call only if it still
  // exists.
  const QPointer<TImageSpeedButton> self(this);
  TClickModifiersScope scope(Event->modifiers());
  // The handlers' exceptions go to the application's handler, never into Qt.
  CallGuarded([&] {
    if (FGroupIndex == 0) {
      // The look is reset before Click, so a handler that opens a dialog does not leave the button
      // drawn as pressed or hot behind it.
      FState = bsUp;
      FMouseInControl = false;
      if (inside) update();
    } else if (inside) {
      // Marks the toggle as the user's, which TFilterButton's HandleButtonGroup needs to tell it
      // from a change made by code. It is cleared on an exception too, or later changes from code
      // would pass for clicks.
      FUserAction = true;
      try {
        SetDown(!FDown);
      } catch (...) {
        FUserAction = false;
        throw;
      }
      FUserAction = false;
      if (FDown) update();
    } else {
      if (FDown) FState = bsExclusive;
      update();
    }
    // Runs after the toggle, so the handler sees the new Down.
    if (inside) Click();
  });
  if (self) UpdateTracking();
}

void TImageSpeedButton::mouseDoubleClickEvent(QMouseEvent* Event) {
  // Qt sends the second press of a double click as this event alone. Without treating it as a
  // press, the release that follows would be ignored and the second click lost.
  mousePressEvent(Event);
  if (FDown && OnDblClick) CallGuarded([this] { OnDblClick(this); });
}

void TImageSpeedButton::enterEvent(QEnterEvent* Event) {
  QWidget::enterEvent(Event);
  // While a widget has grabbed the mouse, passing over other buttons does not light them up.
  if (FFlat && isEnabled() && !QWidget::mouseGrabber()) UpdateHot(true);
}

void TImageSpeedButton::leaveEvent(QEvent* Event) {
  QWidget::leaveEvent(Event);
  if (FFlat && !FDragging) UpdateHot(false);
}

void TImageSpeedButton::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  switch (Event->type()) {
    case QEvent::EnabledChange:
      if (!isEnabled()) FMouseInControl = false;
      // A button enabled under a resting pointer gets no enter event, so the hot look is worked
      // out afresh.
      UpdateTracking();
      update();
      break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
      update();
      break;
    default:
      break;
  }
}

bool TImageSpeedButton::event(QEvent* Event) {
  if (Event->type() == QEvent::Shortcut) {
    auto* shortcut = static_cast<QShortcutEvent*>(Event);
    if (shortcut->shortcutId() == FShortcutId && isEnabled() && isVisible() && parentWidget() &&
        parentWidget()->isVisible()) {
      // The mnemonic goes straight to Click, so it does not toggle Down, even in a group.
      CallGuarded([this] { Click(); });
      return true;
    }
  }
  return QWidget::event(Event);
}

void TImageSpeedButton::paintEvent(QPaintEvent*) {
  // The state catches up with enabling and disabling here. Disabling drops a press in progress, so
  // that a later release does not click; enabling brings a down button back to bsExclusive.
  if (!isEnabled()) {
    FState = bsDisabled;
    FDragging = false;
  } else if (FState == bsDisabled) {
    FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
  }
  QPainter painter(this);
  painter.setFont(font());
  painter.fillRect(rect(), ColorToQColor(TKyxStyle::MapSystemColor(clBtnFace), TKyxStyle::GetCurrentStyle()));

  const bool pressed = FState == bsDown || FState == bsExclusive;
  const bool hot = FMouseInControl && isEnabled();
  QStyle* style = this->style();
  QRect content = rect();
  QPoint offset;
  if (FFlat) {
    // The tool-button look: a frame only while hot or pressed.
    if (pressed || hot) {
      QStyleOptionToolButton option;
      option.initFrom(this);
      option.state |= QStyle::State_AutoRaise;
      option.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
      if (FState == bsExclusive) option.state |= QStyle::State_On;
      if (hot) option.state |= QStyle::State_MouseOver;
      option.subControls = QStyle::SC_ToolButton;
      style->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
    }
    content = rect().adjusted(1, 1, -1, -1);
    if (pressed) offset = QPoint(1, 0);
  } else {
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    if (FState == bsExclusive) option.state |= QStyle::State_On;
    // initFrom sets the hover flag by itself; the button's own hot state decides instead.
    if (!hot) option.state &= ~QStyle::State_MouseOver;
    style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    content = style->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (pressed) offset = QPoint(1, 1);
  }
  // A toggled-down button shows a light tint, as the pattern brush of a classic down button.
  if (FState == bsExclusive && !(FFlat && hot)) {
    QColor tint = palette().color(QPalette::Highlight);
    tint.setAlpha(60);
    painter.fillRect(rect().adjusted(2, 2, -2, -2), tint);
  }
  if (FImages) {
    // Centres the image in the content area. A flat 23 x 22 button has a content area of 21 x 20
    // from 1, 1, so a 16 x 16 image lands at 3, 3, and at 4, 3 while pressed.
    const int x = content.left() + (content.width() - FImages->Width()) / 2 + offset.x();
    const int y = content.top() + (content.height() - FImages->Height()) / 2 + offset.y();
    FImages->Draw(painter, x, y, FImageIndex, isEnabled());
  }
}

// --- TFilterButton --------------------------------------------------------------------------

TFilterButton::TFilterButton(QWidget* Parent) : TImageSpeedButton(Parent) { SetAllowAllUp(true); }

TFilterButton::~TFilterButton() = default;

void TFilterButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  update();
}

void TFilterButton::SetOnFilterChange(TNotifyEvent Value) {
  OnFilterChange = std::move(Value);
  // The handler no longer comes from the action, so the link's SetOnExecute will not replace it.
  FOnFilterChangeFromAction = false;
}

// Visits the filter buttons that share parent and group, this one and hidden ones included.
// Without a parent it visits this button alone.
template <typename F> void TFilterButton::ForEachInGroup(F&& Fn) const {
  if (!parentWidget()) {
    Fn(const_cast<TFilterButton*>(this));
    return;
  }
  for (QObject* child : parentWidget()->children())
    if (auto* button = qobject_cast<TFilterButton*>(child); button && button->GroupIndex() == GroupIndex())
      Fn(button);
}

void TFilterButton::SetGroupDown(bool AllDown) {
  // Uses SetDownDirect so that the whole group changes before a single FilterChange; SetDown would
  // report once per changed button. ToggleGroup does the same.
  ForEachInGroup([AllDown](TFilterButton* Button) { Button->SetDownDirect(AllDown); });
  FilterChange();
}

void TFilterButton::ToggleGroup() {
  ForEachInGroup([](TFilterButton* Button) { Button->SetDownDirect(!Button->Down()); });
  FilterChange();
}

bool TFilterButton::IsGroupDown() const {
  if (!parentWidget()) return true;
  bool all = true;
  ForEachInGroup([&all](TFilterButton* Button) {
    // Hidden buttons do not count. isHidden asks for an explicit hide, so buttons on a page not
    // yet shown still count.
    if (!Button->isHidden() && !Button->Down()) all = false;
  });
  return all;
}

bool TFilterButton::IsSingleInGroup() const {
  int count = 0;
  ForEachInGroup([&count](TFilterButton*) { ++count; });
  return count <= 1;
}

void TFilterButton::FilterChange() {
  if (OnFilterChange) OnFilterChange(this);
}

// Runs after Down has changed. A plain click leaves the siblings alone and reports the change;
// Ctrl+Shift puts the whole group down, and Ctrl leaves the clicked button as the one that is
// down.
void TFilterButton::HandleButtonGroup() {
  if (UserAction()) {
    const Qt::KeyboardModifiers modifiers = ClickModifiers();
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (ctrl && modifiers.testFlag(Qt::ShiftModifier)) {
      SetGroupDown(true);
      // SetGroupDown has already reported the change, so going on would report it twice.
      return;
    }
    // Ctrl+click keeps the clicked button down alone, also when the click just lifted it.
    if (ctrl && !IsSingleInGroup()) {
      // With A and B down, Ctrl+click on A has just lifted A: this puts it back, and
      // UnselectSiblings then lifts B.
      if (!Down()) SetDownDirect(true);
      UnselectSiblings();
    }
  }
  FilterChange();
}

void TFilterButton::LinkAction() {
  // The old link goes first, ending its connection to the previous action. The new link takes the
  // place of the base class's connection, so later changes pass its linked tests instead of
  // overwriting the button.
  FActionLink.reset();
  if (Action()) FActionLink = std::make_unique<TFilterActionLink>(this, Action());
  if (Action()) ActionChange(Action(), false);
}

// Copies the action's values. With CheckDefaults, a value goes over only where the button still
// has its default.
void TFilterButton::ActionChange(TCustomAction* Sender, bool CheckDefaults) {
  if (!Sender) return;
  if (!CheckDefaults || !OnFilterChange) {
    // The action's handler serves as the filter handler, so it runs when the filter changes and
    // not merely on a click.
    OnFilterChange = Sender->OnExecute;
    FOnFilterChangeFromAction = true;
  }
  // The group must come before Down, since SetDown refuses to put a button of group 0 down. If
  // Down changes, the handler set above is called.
  if (!CheckDefaults || GroupIndex() == 0) SetGroupIndex(Sender->GroupIndex());
  if (!CheckDefaults || !Down()) SetDown(Sender->Checked());
  if (!CheckDefaults || isEnabled()) setEnabled(Sender->isEnabled());
  if (!CheckDefaults || Hint().isEmpty()) SetHint(Sender->Hint());
  if (!CheckDefaults || ImageIndex() == -1) SetImageIndex(Sender->ImageIndex());
  if (!CheckDefaults || !isHidden()) {
    // Showing a widget without a parent would open it as a window of its own, so there the action
    // can hide the button but not show it.
    if (parentWidget())
      setVisible(Sender->isVisible());
    else if (!Sender->isVisible())
      hide();
  }
  if (FActionLink) FActionLink->Remember();
}

void TFilterButton::Loaded() {
  // Warns about a button with OnClick but no OnFilterChange: changes made from code, such as
  // SetGroupDown, do not reach OnClick.
  if (OnFilterChange || !OnClick) return;
  const QString owner = window() ? QString::fromLatin1(window()->metaObject()->className()) : QString();
  const QString parent = parentWidget() ? parentWidget()->objectName() : QString();
  MessageDlg(Format(u"Warning suspicious use of Filter.OnChange in %s.%s - %s", {owner, objectName(), parent}),
             mtWarning, TMsgDlgButtons{mbOK}, 0, mbOK);
}

// --- TFilterActionLink ----------------------------------------------------------------------

TFilterActionLink::TFilterActionLink(TFilterButton* AClient, TCustomAction* AAction)
    : FClient(AClient), FAction(AAction) {
  // Gives the linked tests their starting values.
  Remember();
  if (FAction) FConnection = QObject::connect(FAction, &QAction::changed, FClient, [this] { ActionChanged(); });
}

TFilterActionLink::~TFilterActionLink() {
  // The connection is bound to the button, not to this link, while its lambda uses the link. Left
  // connected, the next change of the action would reach a freed link.
  if (FConnection) QObject::disconnect(FConnection);
}

void TFilterActionLink::Remember() {
  if (!FAction) return;
  FChecked = FAction->Checked();
  FGroupIndex = FAction->GroupIndex();
  FImageIndex = FAction->ImageIndex();
}

// A property counts as linked while the button still has the value last remembered from the
// action. If the action was unchecked and the user has put the button down, false differs from
// true, and the action's next change of Checked leaves the button alone.
bool TFilterActionLink::IsCheckedLinked() const { return FAction && FChecked == FClient->Down(); }
bool TFilterActionLink::IsGroupIndexLinked() const { return FAction && FGroupIndex == FClient->GroupIndex(); }
bool TFilterActionLink::IsImageIndexLinked() const { return FAction && FImageIndex == FClient->ImageIndex(); }
// The handler's origin is kept as a flag instead of being compared like the values above.
bool TFilterActionLink::IsOnExecuteLinked() const { return FAction && FClient->FOnFilterChangeFromAction; }

void TFilterActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) FClient->SetDown(Value);
}

void TFilterActionLink::SetGroupIndex(int Value) {
  if (IsGroupIndexLinked()) FClient->SetGroupIndex(Value);
}

void TFilterActionLink::SetImageIndex(int Value) {
  if (IsImageIndexLinked()) FClient->SetImageIndex(Value);
}

void TFilterActionLink::SetOnExecute(const TNotifyEvent& Value) {
  if (IsOnExecuteLinked()) FClient->OnFilterChange = Value;
}

void TFilterActionLink::ActionChanged() {
  if (!FAction) return;
  // Each setter compares with the value the action had before this change.
  const bool checked = FAction->Checked();
  const int groupIndex = FAction->GroupIndex();
  const int imageIndex = FAction->ImageIndex();
  // The group goes first here too: an action that gains a group and becomes checked in one change
  // could not put the button down otherwise.
  if (groupIndex != FGroupIndex) SetGroupIndex(groupIndex);
  if (imageIndex != FImageIndex) SetImageIndex(imageIndex);
  if (checked != FChecked) SetChecked(checked);
  // Must come last: remembered earlier, the new values would differ from the button's and nothing
  // would count as linked.
  Remember();
}

// Meant for a click handler, where ClickModifiers gives the click's own keys. With Shift or Ctrl
// each button of the group is inverted. Otherwise a group with two of three visible buttons down
// goes all down, and the next click lifts them all.
void FilterToggleClick(TFilterButton* Ref) {
  if (!Ref) return;
  const Qt::KeyboardModifiers modifiers = TImageSpeedButton::ClickModifiers();
  if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))
    Ref->ToggleGroup();
  else
    Ref->SetGroupDown(!Ref->IsGroupDown());
}

// --- TImageListImage ------------------------------------------------------------------------

TImageListImage::TImageListImage(QWidget* Parent) : QWidget(Parent) { resize(16, 16); }

TImageListImage::~TImageListImage() = default;

void TImageListImage::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  update();
}

void TImageListImage::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  update();
}

void TImageListImage::paintEvent(QPaintEvent*) {
  FState = isEnabled() ? bsUp : bsDisabled;
  if (!FImages) return;
  QPainter painter(this);
  FImages->Draw(painter, 0, 0, FImageIndex, isEnabled());
}

void TImageListImage::mouseReleaseEvent(QMouseEvent* Event) {
  QWidget::mouseReleaseEvent(Event);
  // Qt keeps sending mouse events to the widget where the press began, so a release outside the
  // image arrives here too and is not a click.
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && OnClick)
    CallGuarded([this] { OnClick(this); });
}

}  // namespace kyx
