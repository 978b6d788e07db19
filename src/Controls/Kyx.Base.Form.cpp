/*
 * Gives dialogs their font, theme, placement and modal closing. Init runs after construction: it
 * prepares the images, sets the font, applies the theme and subscribes to style changes, which
 * then arrive at InternalStyleChanged. On show, showEvent enlarges the form to its minimum, lets
 * DoShow place it and has KeepOnScreen fit it to a screen, once at once and once from the event
 * loop. FKeepOnScreenQueued joins the requests for that later pass. Modal forms close through
 * SetModalResult or reject.
 */
#include "Controls/Kyx.Base.Form.h"

#include "Common/Kyx.DelphiVersions.h"
#include "Common/RegUtils.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Controls/KindBtns.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/Registry.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace kyx {

IKyxImageProvider* TBaseForm::FImageProvider = nullptr;
bool TBaseForm::FFormsFollowIDE = false;
bool TBaseForm::FSnapToDefaultButton = false;

namespace {

// The first default push button below Parent in creation order, not looking into frames and
// other windows (what they hold is theirs).
QPushButton* FindDefaultButtonBelow(const QObject* Parent) {
  // Depth first: a child's whole subtree is searched before its next sibling.
  for (QObject* child : Parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget) continue;
    if (auto* button = qobject_cast<QPushButton*>(widget); button && button->isDefault()) return button;
    if (widget->isWindow() || dynamic_cast<TBaseFrame*>(widget)) continue;
    if (QPushButton* found = FindDefaultButtonBelow(widget)) return found;
  }
  return nullptr;
}

}  // namespace

void AdjustColor(QWidget* AWinControl, TColor AColor) {
  if (!AWinControl) return;
  if (AColor == clNone) {
    // The parent's background and colours.
    AWinControl->setAutoFillBackground(false);
    // An empty palette drops the colours set here earlier, so the widget inherits again.
    AWinControl->setPalette(QPalette());
    return;
  }
  const QColor color = ColorToQColor(TKyxStyle::MapSystemColor(AColor), TKyxStyle::GetCurrentStyle());
  QPalette palette = AWinControl->palette();
  // Both roles are set because plain widgets paint their background with Window and text fields
  // with Base.
  palette.setColor(QPalette::Window, color);
  palette.setColor(QPalette::Base, color);
  AWinControl->setPalette(palette);
  AWinControl->setAutoFillBackground(true);
}

TBaseForm::TBaseForm(QWidget* AOwner, Qt::WindowFlags Flags) : QDialog(AOwner, Flags) {}

// The style callback captures this, so its subscription handle is dropped before the rest of the
// form is torn down.
TBaseForm::~TBaseForm() { FStyleIntf.reset(); }

// Must be called on the finished object, not from the TBaseForm constructor: there metaObject()
// would still give TBaseForm, and AfterConstruction would register the wrong class.
void TBaseForm::Init() {
  InitImages();
  AfterConstruction();
}

void TBaseForm::AfterConstruction() {
  InitializeForm();
  // Outside the IDE style nothing is subscribed, so the form gets no style notifications.
  if (!IsIDEStyle()) return;
  TKyxStyle::RegisterFormClass(metaObject());
  TKyxStyle::ApplyTheme(this);
  FStyleIntf = TKyxStyle::Subscribe([this] { InternalStyleChanged(); });
  KyxStyleChanged();
}

void TBaseForm::InitializeForm() {
  if (!IsIDEStyle()) return;
  // The built-in font is set first as the fallback. Each registry value is then applied on its
  // own, so a readable name survives when reading the size raises.
  QFont font = this->font();
  font.setFamily(QString::fromLatin1(KIDEFontName));
  font.setPointSize(KIDEFontSize);
  setFont(font);
  try {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(DelphiIDEKey(LocalDelphiIDEVersion()) + QStringLiteral("\\Theme"))) return;
    // An empty or missing name would leave the form without a family: keep the one set.
    const QString name = registry.ReadString(QStringLiteral("FontName"));
    if (!name.isEmpty()) {
      font.setFamily(name);
      setFont(font);
    }
    const int size = registry.ReadInteger(QStringLiteral("FontSize"));
    if (size > 0) {
      font.setPointSize(size);
      setFont(font);
    }
  } catch (const ERegistryException&) {
    // Reading the IDE font ends silently with what was set so far.
  }
}

void TBaseForm::ApplyTheme() {
  // A form made or shown outside the IDE style has no theme to re-apply.
  if (IsIDEStyle()) InternalStyleChanged();
}

void TBaseForm::InternalStyleChanged() {
  TKyxStyle::RegisterFormClass(metaObject());
  TKyxStyle::ApplyTheme(this);
  KyxStyleChanged();
  update();
}

void TBaseForm::AdjustColor(QWidget* AWinControl) {
  ::kyx::AdjustColor(AWinControl, IsKyxStyleActive() ? clWindow : clNone);
}

TCustomImageList* TBaseForm::CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) {
  return CloneThroughProvider(FImageProvider, ASize, ASource, AOwner ? AOwner : this, true);
}

TCustomImageList* TBaseForm::GetImageList(int ASize, QObject* AOwner) {
  return ImageListThroughProvider(FImageProvider, ASize, AOwner, this, FImageList);
}

QString TBaseForm::GetImageName(int AKyxImageIndex) { return ImageNameThroughProvider(FImageProvider, AKyxImageIndex); }

int TBaseForm::LoadImage(TCustomImageList* AImageList, const QString& AImageName) {
  return FImageProvider ? FImageProvider->LoadImage(AImageList, AImageName) : -1;
}

int TBaseForm::LoadImage(TCustomImageList* AImageList, int AKyxImageIndex) {
  return LoadImage(AImageList, GetImageName(AKyxImageIndex));
}

QPushButton* TBaseForm::FindDefaultButton() const { return FindDefaultButtonBelow(this); }

QAbstractButton* TBaseForm::CancelButton() const {
  if (FCancelButton) return FCancelButton;
  // findChildren also reaches into child windows; the window() test leaves out buttons that belong
  // to those.
  for (TKindButton* button : findChildren<TKindButton*>())
    if (button->Cancel() && button->isVisible() && button->isEnabled() && button->window() == this) return button;
  return nullptr;
}

void TBaseForm::SetCancelButton(QAbstractButton* Value) { FCancelButton = Value; }

void TBaseForm::reject() {
  if (!isModal()) {
    QDialog::reject();
    return;
  }
  // Second entry, from the handler of the button clicked below. Closing here ends what would
  // otherwise be an endless click and reject loop.
  if (FRejecting) {
    done(mrCancel);
    return;
  }
  // The cancel button's own handler decides; one that calls reject again closes with mrCancel.
  FRejecting = true;
  QAbstractButton* button = CancelButton();
  // Tested again because a button set through SetCancelButton is returned even when hidden or
  // disabled; the form then closes with mrCancel. If the clicked button's handler does not close
  // the form, it stays open.
  if (button && button->isVisible() && button->isEnabled()) {
    button->click();
  } else {
    done(mrCancel);
  }
  FRejecting = false;
}

void TBaseForm::SetModalResult(TModalResult Value) {
  FModalResult = Value;
  // Before the form is shown, or when it is not modal, the value is only stored.
  if (Value != mrNone && isModal() && isVisible()) done(Value);
}

QPoint TBaseForm::FollowMainFormPos(QPoint FormPos, const QRect& FormScreen, const QRect& MainScreen) {
  if (FormScreen == MainScreen) return FormPos;
  // Keeps the offset from the screen's corner: a form at (2000, 100) on a screen starting at
  // (1920, 0) goes to (80, 100) on a main screen starting at (0, 0).
  return FormPos + MainScreen.topLeft() - FormScreen.topLeft();
}

// Works on the outer frame and returns the client part. With an area of 1000 x 800 at (0, 0),
// margins 8, 30, 8, 8 and a client of 600 x 900 at (500, 100), the room is 984 x 762, so the size
// becomes 600 x 762. The frame of 616 x 800 moves from (492, 70) to (384, 0), and the client ends
// at (392, 30).
QRect TBaseForm::FitIntoArea(const QRect& Client, const QMargins& Frame, const QRect& Available,
                             const QSize& MinimumClient) {
  if (!Available.isValid()) return Client;
  const QSize room(Available.width() - Frame.left() - Frame.right(), Available.height() - Frame.top() - Frame.bottom());
  QSize size = Client.size().boundedTo(room);
  // The minimum wins over the room, so the result can still be larger than the area.
  if (MinimumClient.isValid()) size = size.expandedTo(MinimumClient);
  QRect frame(Client.topLeft() - QPoint(Frame.left(), Frame.top()),
              QSize(size.width() + Frame.left() + Frame.right(), size.height() + Frame.top() + Frame.bottom()));
  if (frame.right() > Available.right()) frame.moveRight(Available.right());
  if (frame.bottom() > Available.bottom()) frame.moveBottom(Available.bottom());
  // Left and top come last: a frame too large for the area keeps its top left corner visible and
  // runs over on the right and bottom.
  if (frame.left() < Available.left()) frame.moveLeft(Available.left());
  if (frame.top() < Available.top()) frame.moveTop(Available.top());
  return QRect(frame.topLeft() + QPoint(Frame.left(), Frame.top()), size);
}

void TBaseForm::KeepOnScreen() {
  // Cleared before the early returns, or resizeEvent could never queue another pass.
  FKeepOnScreenQueued = false;
  if (!isWindow() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) return;
  // A program's main window (the form that holds the program's QMainWindow, or the one the
  // program named) is the desktop's and the user's to place, its restored placement keeps
  // itself on a screen; the dialogs and tool windows are kept inside here.
  if (Application().MainForm() == this || findChild<QMainWindow*>(QString(), Qt::FindDirectChildrenOnly)) return;
  const QRect client = geometry();
  QScreen* best = screen();
  // Starting below zero lets the first screen win even with no overlap, so a form lying off every
  // screen is brought to the first one. On equal areas the earlier screen stays.
  qint64 bestArea = -1;
  for (QScreen* candidate : QGuiApplication::screens()) {
    const QRect common = candidate->geometry().intersected(client);
    const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
    if (area > bestArea) {
      bestArea = area;
      best = candidate;
    }
  }
  if (!best) return;
  const QRect frame = frameGeometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
  const QRect fitted = FitIntoArea(client, margins, best->availableGeometry(), minimumSize());
  // Resizing can queue a further pass through resizeEvent; changing only what differs lets the
  // passes end once the form fits.
  if (fitted.size() != client.size()) resize(fitted.size());
  // move takes the frame's corner while fitted holds the client's, so the distance between them is
  // subtracted: with the client 8 right of and 30 below pos(), a target of (58, 80) becomes
  // move(50, 50).
  if (fitted.topLeft() != client.topLeft()) move(fitted.topLeft() - (client.topLeft() - pos()));
}

void TBaseForm::DoShow() {
  QWidget* mainForm = Application().MainForm();
  if (FFormsFollowIDE && mainForm && mainForm != this) {
    QScreen* formScreen = screen();
    QScreen* mainScreen = mainForm->screen();
    if (formScreen && mainScreen && formScreen != mainScreen)
      move(FollowMainFormPos(pos(), formScreen->geometry(), mainScreen->geometry()));
  }
  // Comes after the move, since mapToGlobal uses the form's position at this moment.
  if (isModal() && FSnapToDefaultButton) {
    if (QPushButton* button = FindDefaultButton()) QCursor::setPos(button->mapToGlobal(button->rect().center()));
  }
}

void TBaseForm::KeyDown(QKeyEvent* Event) {
  // Enter on the numeric keypad carries the keypad modifier; without removing it Ctrl+Enter there
  // would not match.
  const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
  if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && modifiers == Qt::ControlModifier) {
    Event->accept();
    SetModalResult(mrOk);
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TBaseForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Spontaneous events come from the window system, such as on restoring a minimized window; the
  // form keeps its place then.
  if (Event->spontaneous()) return;
  // Qt centred a dialog without a position of its own at the size it had then; what the
  // showing steps add to its size keeps it centred.
  const bool centredByQt = !testAttribute(Qt::WA_Moved);
  const QSize before = size();
  // Brings the layout up to date, so that the minimum size hint below counts the current contents.
  if (layout()) layout()->activate();
  const QSize least = minimumSizeHint().expandedTo(minimumSize());
  if (least.isValid() && (width() < least.width() || height() < least.height())) resize(size().expandedTo(least));
  CallGuarded([this] { DoShow(); });
  if (centredByQt && size() != before) {
    const QSize grown = size() - before;
    // Half the growth goes to each side: 40 wider and 20 higher moves the form 20 left and 10 up.
    move(pos() - QPoint(grown.width() / 2, grown.height() / 2));
  }
  CallGuarded([this] { KeepOnScreen(); });
  // The window's frame is known once it is on screen: fit again then.
  FKeepOnScreenQueued = true;
  QTimer::singleShot(0, this, [this] { CallGuarded([this] { KeepOnScreen(); }); });
}

void TBaseForm::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  // A window that grows while it is open (a page added, a frame adjusted) stays on its screen.
  if (!isVisible() || FKeepOnScreenQueued) return;
  FKeepOnScreenQueued = true;
  // Several resizes before the event loop runs share this one pass. With this as context, the
  // timer's call is dropped if the form is destroyed first.
  QTimer::singleShot(0, this, [this] { CallGuarded([this] { KeepOnScreen(); }); });
}

void TBaseForm::keyPressEvent(QKeyEvent* Event) { KeyDown(Event); }

bool TBaseForm::event(QEvent* Event) {
  if (Event->type() == QEvent::ScreenChangeInternal) CallGuarded([this] { RecalcToolbarSizes(); });
  return QDialog::event(Event);
}

}  // namespace kyx
