/*
 * Ties a split tool button to the hint directives dialog. The directives and the message live in
 * THintDirs; the setters and a dialog closed with OK rebuild the tool tip from them. A click
 * arrives through the button's clicked signal, a press on the arrow through an event filter, and
 * both end in Click.
 */
#include "Controls/HintDirBtns.h"

#include "Controls/HintDirFrm.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace kyx {

namespace {

const QStringView SHintDirsHint = u"Current: %s\nAvailable: %s";

// Whether Pos lies on the drop-down part of the split button.
bool OnDropDownPart(QToolButton* Button, QPoint Pos) {
  // The option is built by hand with the split-button feature set, so that the style reports a
  // separate rectangle for the arrow.
  QStyleOptionToolButton option;
  option.initFrom(Button);
  option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
  option.features = QStyleOptionToolButton::MenuButtonPopup;
  option.toolButtonStyle = Button->toolButtonStyle();
  option.text = Button->text();
  const QRect part = Button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, Button);
  return part.contains(Pos);
}

}  // namespace

QString HintDirectivesList(THintDirectives Dirs, const QString& DeprecatedInfo) {
  return u'[' + (Dirs.IsEmpty() ? QString() : HintDirectivesToString(Dirs, DeprecatedInfo, QStringLiteral(", "))) + u']';
}

THintDirs::THintDirs(QObject* AOwner) : TComponentProxy(AOwner) {}

// Detaches while the object is still a THintDirs: once the base destructor runs, a virtual call no
// longer reaches this class's UnlinkTarget.
THintDirs::~THintDirs() { SetTarget(nullptr); }

void THintDirs::SetHintDirectives(THintDirectives Value) {
  FHintDirectives = Value;
  UpdateHint();
}

void THintDirs::SetDeprecatedInfo(const QString& Value) {
  FDeprecatedInfo = Value;
  UpdateHint();
}

QString THintDirs::HintText() const {
  return Format(SHintDirsHint, {HintDirectivesList(FHintDirectives, FDeprecatedInfo),
                                HintDirectivesList(AllHintDirectives, FDeprecatedInfo)});
}

void THintDirs::UpdateHint() {
  if (QToolButton* button = Target()) button->setToolTip(HintText());
}

void THintDirs::Click() {
  // The dialog writes straight into the two fields, and does so only on OK, so a cancelled dialog
  // leaves both them and the tool tip alone.
  if (EditHintDirectives(FHintDirectives, FDeprecatedInfo, Target())) UpdateHint();
}

void THintDirs::LinkTarget() {
  QToolButton* button = Target();
  button->setPopupMode(QToolButton::MenuButtonPopup);
  FClicked = connect(button, &QToolButton::clicked, this, GuardedSlot([this] { Click(); }));
  button->installEventFilter(this);
  SetHintDirectives({});
}

void THintDirs::UnlinkTarget() {
  disconnect(FClicked);
  Target()->removeEventFilter(this);
}

bool THintDirs::eventFilter(QObject* Watched, QEvent* Event) {
  QToolButton* button = Target();
  if (Watched == button && Event->type() == QEvent::MouseButtonPress && button->isEnabled()) {
    auto* mouse = static_cast<QMouseEvent*>(Event);
    if (mouse->button() == Qt::LeftButton && OnDropDownPart(button, mouse->position().toPoint())) {
      // The drop-down part opens the dialog as a click does; the dialog runs once the press
      // has been handled.
      QueueGuardedCall(this, [this] { Click(); });
      // Swallows the press, so the button neither sinks nor looks for a menu of its own.
      return true;
    }
  }
  return TComponentProxy::eventFilter(Watched, Event);
}

}  // namespace kyx
