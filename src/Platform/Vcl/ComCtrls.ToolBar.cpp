/*
 * Lays out a row of tool buttons and other widgets from left to right, without a QLayout. The
 * bar's item list sets the order; adding or removing an item, or changing a measure, ends in
 * Realign, which places the whole row anew. FRealigning is shared by these steps: while it is set,
 * the bar ignores the child, show, hide and resize events that its own work causes. A button keeps
 * the visibility asked for apart from its being placed on a bar, and an action link passes its
 * action's visibility on to it.
 */
#include "Platform/Vcl/ComCtrls.ToolBar.h"

#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QVariant>

#include <algorithm>

namespace kyx {

namespace {

// The room a drop-down button's arrow takes beside the button.
constexpr int DropDownArrowWidth = 14;
// The width of a new separator.
constexpr int SeparatorWidth = 8;
// Whether a control that is not a tool button was showing when it was taken off a bar.
constexpr char ShownBeforeRemoval[] = "kyxToolBarShownBeforeRemoval";

}  // namespace

// --- pop-up menu ----------------------------------------------------------------------------

TPopupActionBar::TPopupActionBar(QWidget* Parent) : QMenu(Parent) {}

TPopupActionBar::~TPopupActionBar() = default;

// --- action link ----------------------------------------------------------------------------

TToolButtonActionLink::TToolButtonActionLink(TToolButton* AClient, TCustomAction* AAction)
    : FClient(AClient), FAction(AAction) {
  // The lambda captures the link, while the connection's context is the button. A link can be
  // replaced while its button lives on, so the destructor has to disconnect.
  if (FAction)
    FConnection = QObject::connect(FAction, &QAction::changed, FClient, [this] {
      if (FAction) SetVisible(FAction->isVisible());
    });
}

TToolButtonActionLink::~TToolButtonActionLink() {
  if (FConnection) QObject::disconnect(FConnection);
}

// Goes through the button's own setVisible, so a visible action does not show a button that is not
// yet placed on its bar.
void TToolButtonActionLink::SetVisible(bool Value) { FClient->setVisible(Value); }

// --- tool button ----------------------------------------------------------------------------

TToolButton::TToolButton(QWidget* Parent) : QToolButton(Parent), FOwner(Parent) {
  // A click leaves the keyboard focus where it was, for instance in the edit field the command is
  // meant for.
  setFocusPolicy(Qt::NoFocus);
  setAutoRaise(true);
  // Not placed on its bar yet: it must not show when the bar shows.
  if (qobject_cast<TToolBar*>(Parent)) QToolButton::setVisible(false);
}

TToolButton::~TToolButton() {
  // The link's connection refers to the button: it goes first.
  FActionLink.reset();
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // Each change to a separator style sets the width back to 8, so a width of one's own must be set
  // after the style.
  if (IsSeparatorStyle()) FWidth = SeparatorWidth;
  if (Value == tbsCheck) setCheckable(true);
  setPopupMode(Value == tbsDropDown ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
  update();
  if (FToolBar) FToolBar->Realign();
}

void TToolButton::SetWidth(int Value) {
  if (FWidth == Value) return;
  // BarWidth reads this width for separators and dividers only; other buttons take theirs from the
  // bar. A negative value becomes 0.
  FWidth = std::max(0, Value);
  if (FToolBar) FToolBar->Realign();
}

void TToolButton::SetDown(bool Value) {
  // Qt ignores setChecked on a button that is not checkable.
  if (Value && !isCheckable()) setCheckable(true);
  setChecked(Value);
}

void TToolButton::SetImageIndex(int Value) {
  FImageIndex = Value;
  UpdateImage();
}

void TToolButton::UpdateImage() {
  if (Action()) return;  // the action's image
  // A button that is a child of a bar but not placed on it still takes the bar's images, so its
  // icon is ready when it is placed.
  TToolBar* bar = FToolBar ? FToolBar.data() : qobject_cast<TToolBar*>(parentWidget());
  TCustomImageList* images = bar ? bar->Images() : nullptr;
  setIcon(images && FImageIndex >= 0 ? images->Icon(FImageIndex) : QIcon());
}

void TToolButton::SetDropdownMenu(QMenu* Value) {
  FDropdownMenu = Value;
  setMenu(Value);
  if (FStyle == tbsDropDown) setPopupMode(QToolButton::MenuButtonPopup);
}

// Qt's show() and hide() arrive here too. The request is stored even when it can't take effect
// yet, so a button taken off its bar and put back appears as last asked.
void TToolButton::setVisible(bool Value) {
  FVisible = Value;
  UpdateShown();
}

void TToolButton::UpdateShown() {
  // A button of a bar shows only while placed on it; any other one like any widget.
  const bool shown = FVisible && (FToolBar || !qobject_cast<TToolBar*>(parentWidget()));
  // isHidden() tells the button's own state, whereas isVisible() would also be false while the
  // bar's window is not shown.
  if (shown == !isHidden()) return;
  QToolButton::setVisible(shown);
}

void TToolButton::SetToolBar(TToolBar* Value) {
  if (Value) {
    // Appending moves a button that is already on the bar to its end. With nullptr the button
    // leaves the row but stays a child of the bar, hidden.
    Value->AppendItem(this);
  } else if (FToolBar) {
    FToolBar->RemoveControl(this);
  }
}

TCustomAction* TToolButton::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

void TToolButton::SetAction(TCustomAction* Value) {
  if (Action() == Value) return;
  // The old link goes first, so the previous action can no longer change the button's visibility.
  // It also makes Action() null, without which UpdateImage below would return before setting the
  // button's own image.
  FActionLink.reset();
  setDefaultAction(Value);
  if (!Value) {
    UpdateImage();
    return;
  }
  FActionLink = CreateActionLink(Value);
  // The link reacts to later changes only, so the action's present visibility is applied once by
  // hand.
  FActionLink->SetVisible(Value->isVisible());
}

std::unique_ptr<TToolButtonActionLink> TToolButton::CreateActionLink(TCustomAction* AAction) {
  return std::make_unique<TToolButtonActionLink>(this, AAction);
}

// The width the button takes in the row, given the bar's common button width: with 23, a plain
// button takes 23 and a drop-down button 23 + 14 = 37. A text button grows to fit its contents but
// is never narrower than the others.
int TToolButton::BarWidth(int ButtonWidth) const {
  switch (FStyle) {
    case tbsSeparator:
    case tbsDivider: return FWidth;
    case tbsDropDown: return ButtonWidth + DropDownArrowWidth;
    case tbsTextButton: return std::max(ButtonWidth, QToolButton::sizeHint().width());
    default: return ButtonWidth;
  }
}

void TToolButton::nextCheckState() {
  // A button made checkable by SetDown but not of the check style keeps its state when clicked.
  // With a default action the base method must run, as that is where Qt triggers the action.
  if (FStyle == tbsCheck || defaultAction()) QToolButton::nextCheckState();
}

QSize TToolButton::sizeHint() const {
  if (IsSeparatorStyle()) return {FWidth, QToolButton::sizeHint().height()};
  return QToolButton::sizeHint();
}

void TToolButton::paintEvent(QPaintEvent* Event) {
  if (!IsSeparatorStyle()) {
    QToolButton::paintEvent(Event);
    return;
  }
  // A thin vertical line in the middle.
  QPainter painter(this);
  const int x = width() / 2;
  // The margin is 3 pixels, less on low buttons: a height of 22 gives a line from 3 to 18, a
  // height of 8 a margin of 2.
  const int margin = std::min(3, height() / 4);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(x - 1, margin, x - 1, height() - 1 - margin);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(x, margin, x, height() - 1 - margin);
}

// --- tool bar -------------------------------------------------------------------------------

TToolBar::TToolBar(QWidget* Parent) : QWidget(Parent), FImageChangeLink(std::make_unique<TChangeLink>()) {
  // The fixed vertical policy makes a layout take the bar's height from sizeHint().
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  FImageChangeLink->OnChange = [this](TObject*) { ImagesChanged(); };
}

TToolBar::~TToolBar() {
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  FRealigning = true;  // the items go with the bar: no layout from here on
  FItems.clear();
}

QWidget* TToolBar::Buttons(int Index) const {
  if (Index < 0 || Index >= ButtonCount()) TList::IndexError(Index);
  return FItems[size_t(Index)];
}

int TToolBar::IndexOf(const QWidget* Control) const {
  if (!Control) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Control) return int(i);
  return -1;
}

bool TToolBar::ItemShown(const QWidget* Item) const {
  if (const auto* button = qobject_cast<const TToolButton*>(Item)) return button->Visible();
  return !Item->isHidden();
}

int TToolBar::ItemWidth(const QWidget* Item) const {
  if (const auto* button = qobject_cast<const TToolButton*>(Item)) {
    // With captions a button widens to its hint: a common width of 23 and a hint of 48 give 48.
    // The hint depends on the icon size and text style, which Realign sets before it measures.
    const int width = button->BarWidth(FButtonWidth);
    if (!FShowCaptions || button->IsSeparatorStyle()) return width;
    return std::max(width, button->sizeHint().width());
  }
  return Item->width();
}

int TToolBar::ItemHeight(const QWidget* Item) const {
  if (const auto* button = qobject_cast<const TToolButton*>(Item)) {
    if (!FShowCaptions || button->IsSeparatorStyle()) return FButtonHeight;
    return std::max(FButtonHeight, button->sizeHint().height());
  }
  return Item->height();
}

Qt::ToolButtonStyle TToolBar::ButtonTextStyle() const {
  if (!FShowCaptions) return Qt::ToolButtonIconOnly;
  return FList ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon;
}

int TToolBar::ItemLeft(int Index) const { return Buttons(Index)->x(); }

int TToolBar::ItemRight(int Index) const {
  QWidget* item = Buttons(Index);
  // A hidden item has no width in the row, so its right edge equals its left.
  return ItemShown(item) ? item->x() + ItemWidth(item) : item->x();
}

void TToolBar::Adopt(QWidget* Control) {
  auto* button = qobject_cast<TToolButton*>(Control);
  bool show = true;
  if (!button) {
    // Reparenting hides a widget, so whether to show it is decided beforehand: by the state noted
    // at its last removal, or else shown unless it was explicitly hidden. Setting an invalid
    // QVariant then deletes the note, so it counts once.
    const QVariant before = Control->property(ShownBeforeRemoval);
    show = before.isValid() ? before.toBool()
                            : !(Control->isHidden() && Control->testAttribute(Qt::WA_WState_ExplicitShowHide));
    Control->setProperty(ShownBeforeRemoval, QVariant());
  }
  if (Control->parentWidget() != this) Control->setParent(this);
  if (button) {
    // UpdateShown and UpdateImage both look at FToolBar, so it is set before them.
    button->FToolBar = this;
    button->UpdateShown();
    button->UpdateImage();
  } else {
    Control->setVisible(show);
  }
  Control->installEventFilter(this);
}

void TToolBar::InsertControl(QWidget* Control, int Left) {
  if (!Control || Control == this) return;
  // The former value is restored at the end rather than cleared, so a call made during another
  // layout step leaves that step's guard in place.
  const bool realigning = FRealigning;
  FRealigning = true;
  const int present = IndexOf(Control);
  // Taken out first, so that a control already on the bar is moved and not listed twice.
  if (present >= 0) FItems.erase(FItems.begin() + present);
  size_t index = FItems.size();
  for (size_t i = 0; i < FItems.size(); ++i) {
    QWidget* item = FItems[i];
    if (!item) continue;
    const int width = ItemShown(item) ? ItemWidth(item) : 0;
    // The control goes before the first item whose middle lies right of Left. With two 23 wide
    // buttons at 0 and 23 the middles are 11 and 34: Left 30 inserts between them, Left 34
    // appends.
    if (item->x() + width / 2 > Left) {
      index = i;
      break;
    }
  }
  FItems.insert(FItems.begin() + std::ptrdiff_t(index), Control);
  Adopt(Control);
  FRealigning = realigning;
  Realign();
}

void TToolBar::AppendItem(QWidget* Control) {
  if (!Control || Control == this) return;
  const bool realigning = FRealigning;
  FRealigning = true;
  const int present = IndexOf(Control);
  if (present >= 0) FItems.erase(FItems.begin() + present);
  FItems.emplace_back(Control);
  Adopt(Control);
  FRealigning = realigning;
  Realign();
}

void TToolBar::RemoveControl(QWidget* Control) {
  const int index = IndexOf(Control);
  if (index < 0) return;
  const bool realigning = FRealigning;
  FRealigning = true;
  FItems.erase(FItems.begin() + index);
  Control->removeEventFilter(this);
  if (auto* button = qobject_cast<TToolButton*>(Control)) {
    button->FToolBar = nullptr;
    button->UpdateShown();
  } else {
    // Noted before hide(), so that Adopt can restore the state when the control comes back.
    Control->setProperty(ShownBeforeRemoval, !Control->isHidden());
    Control->hide();
  }
  FRealigning = realigning;
  Realign();
}

void TToolBar::SetIndent(int Value) {
  if (FIndent == Value) return;
  FIndent = Value;
  Realign();
}

void TToolBar::SetButtonWidth(int Value) {
  if (FButtonWidth == Value) return;
  FButtonWidth = Value;
  Realign();
}

void TToolBar::SetButtonHeight(int Value) {
  if (FButtonHeight == Value) return;
  FButtonHeight = Value;
  Realign();
}

void TToolBar::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  Realign();
}

void TToolBar::SetShowCaptions(bool Value) {
  if (FShowCaptions == Value) return;
  FShowCaptions = Value;
  Realign();
}

void TToolBar::SetList(bool Value) {
  if (FList == Value) return;
  FList = Value;
  Realign();
}

void TToolBar::SetImages(TCustomImageList* Value) {
  if (ReplaceImageList(FImages, Value, *FImageChangeLink)) ImagesChanged();
}

void TToolBar::ImagesChanged() {
  // Every button of the bar, placed or not (pools keep theirs off the bar).
  for (TToolButton* button : findChildren<TToolButton*>(Qt::FindDirectChildrenOnly)) button->UpdateImage();
  Realign();
}

void TToolBar::Realign() {
  // A nested call is dropped, not queued: the setters and moves below may send events that lead
  // back here.
  if (FRealigning) return;
  FRealigning = true;
  const QSize iconSize = FImages ? QSize(FImages->Width(), FImages->Height()) : QSize(16, 16);
  // The buttons' look first: their sizes follow from it.
  for (const QPointer<QWidget>& item : FItems)
    if (auto* button = qobject_cast<TToolButton*>(item.data())) {
      button->setIconSize(iconSize);
      button->setToolButtonStyle(ButtonTextStyle());
    }
  int rowHeight = FButtonHeight;
  for (const QPointer<QWidget>& item : FItems)
    if (item && ItemShown(item)) rowHeight = std::max(rowHeight, ItemHeight(item));
  int x = FIndent;
  for (const QPointer<QWidget>& item : FItems) {
    if (!item) continue;
    auto* button = qobject_cast<TToolButton*>(item.data());
    if (!ItemShown(item)) {
      // A hidden item takes no room but still gets the position it would have, because
      // InsertControl compares positions of hidden items too.
      item->move(x, item->y());
      continue;
    }
    const int width = ItemWidth(item);
    if (button) {
      button->setGeometry(x, 0, width, ItemHeight(button));
    } else {
      // Other widgets keep their size and are centred: 20 high in a row of 30 gives a top of 5.
      // One that fills the row starts at 0.
      item->move(x, std::max(0, (rowHeight - item->height()) / 2));
    }
    // With indent 0, a 23 wide button, a separator of 8 and another button start at 0, 23 and 31.
    x += width;
  }
  updateGeometry();
  if (FAutoSize && height() != rowHeight) resize(width(), rowHeight);
  update();
  FRealigning = false;
}

QSize TToolBar::sizeHint() const {
  // Must add up the same widths and heights as Realign, or a layout would give the bar a size that
  // does not fit its row.
  int width = FIndent;
  int height = FButtonHeight;
  for (const QPointer<QWidget>& item : FItems)
    if (item && ItemShown(item)) {
      width += ItemWidth(item);
      height = std::max(height, ItemHeight(item));
    }
  return {width, height};
}

// A minimum width of 0 lets a layout make the bar narrower than its items.
QSize TToolBar::minimumSizeHint() const { return {0, FAutoSize ? sizeHint().height() : 0}; }

bool TToolBar::event(QEvent* Event) {
  if (Event->type() == QEvent::ChildRemoved && !FRealigning) {
    // An item freed or moved to another parent is no longer the bar's.
    QObject* child = static_cast<QChildEvent*>(Event)->child();
    // A freed item's QPointer is already null when this event arrives, while a moved one still
    // compares equal. The child is compared by address only, as it may be half destroyed.
    const auto gone = [child](const QPointer<QWidget>& Item) { return !Item || Item.data() == child; };
    if (std::any_of(FItems.begin(), FItems.end(), gone)) {
      for (const QPointer<QWidget>& item : FItems)
        if (item && item.data() == child) item->removeEventFilter(this);
      FItems.erase(std::remove_if(FItems.begin(), FItems.end(), gone), FItems.end());
      Realign();
    }
  }
  return QWidget::event(Event);
}

bool TToolBar::eventFilter(QObject* Watched, QEvent* Event) {
  if (!FRealigning) {
    switch (Event->type()) {
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
        Realign();
        break;
      case QEvent::Resize:
        // Other widgets bring their own width into the row, so a resize shifts what follows them.
        // Buttons get their size from Realign and need no new pass.
        if (!qobject_cast<TToolButton*>(Watched)) Realign();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

}  // namespace kyx
