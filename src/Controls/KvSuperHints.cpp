/*
 * Shows hints whose text starts with "@" in a window of their own, with a bold header above the
 * details; other hints stay with Qt's tool tips. An application-wide event filter catches the
 * tool-tip event, strips the mark and passes the rest to ShowHint, which has the window measure
 * itself, fits the result to the screen and shows it. The window splits the text again for both
 * measuring and showing, and painting uses the parts stored last. The handler and the window class
 * are process-wide state: InitSuperHints needs an existing QApplication, and FinalizeSuperHints
 * takes the handler away.
 */
#include "Controls/KvSuperHints.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/ControlsEx.h"
#include "Platform/Vcl/ImgList.h"  // ActnList.h needs the complete image list
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/Themes.h"
#include "World/AppExceptions.h"
#include "World/KvStrUtils.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>
#include <QToolTip>

namespace kyx {

namespace {

// Space between header and details, and around the text, in pixels.
constexpr int HeaderSpacing = 8;
constexpr int TextMargin = 8;
// Where the text starts inside the window's edge.
constexpr int TextOffset = 2;
// How far below the mouse pointer the window shows.
constexpr int CursorHeightMargin = 20;

constexpr int TextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;

// Null means that no class was chosen; KvSuperHintWindowClass then answers with the default one.
TKvSuperHintWindowClass& WindowClassRef() {
  static TKvSuperHintWindowClass windowClass = nullptr;
  return windowClass;
}

TSuperHintHandler*& HandlerRef() {
  static TSuperHintHandler* handler = nullptr;
  return handler;
}

// The VCL shortcut of an action: its own number for an action of ours, else the first key of
// its Qt shortcut.
TShortCut ShortCutOfAction(const QAction* Action) {
  if (const auto* custom = qobject_cast<const TCustomAction*>(Action)) return custom->ShortCut();
  const QKeySequence sequence = Action->shortcut();
  return sequence.isEmpty() ? scNone : KeyCombinationToShortCut(sequence[0]);
}

// The action a control carries: a tool button's default action, or the QAction an own button
// publishes as its "Action" property.
const QAction* ActionOfControl(const QWidget* Control) {
  if (const auto* toolButton = qobject_cast<const QToolButton*>(Control))
    if (toolButton->defaultAction()) return toolButton->defaultAction();
  // A control without the property gives a null action here, which callers must expect.
  return Control->property("Action").value<QAction*>();
}

}  // namespace

// --- window class ---------------------------------------------------------------------------

std::unique_ptr<TKvSuperHintWindow> TKvSuperHintWindowClassRef::Create() const {
  return std::make_unique<TKvSuperHintWindow>();
}

bool TKvSuperHintWindowClassRef::HandlesHintControl(QWidget*) const { return true; }

TKvSuperHintWindowClass KvSuperHintWindowClass() {
  const TKvSuperHintWindowClass windowClass = WindowClassRef();
  return windowClass ? windowClass : ClassRefOf<TKvSuperHintWindowClassRef>();
}

// The result is the class in effect before, so it is the default class, not null, when none had
// been set. Passing null goes back to the default.
TKvSuperHintWindowClass SetKvSuperHintWindowClass(TKvSuperHintWindowClass Value) {
  const TKvSuperHintWindowClass previous = KvSuperHintWindowClass();
  WindowClassRef() = Value;
  return previous;
}

// --- window ---------------------------------------------------------------------------------

TKvSuperHintWindow::TKvSuperHintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
  // Showing the hint must not take the activation from the window the user is working in, and
  // mouse events pass through it to what lies below.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  FHideTimer.setSingleShot(true);
  connect(&FHideTimer, &QTimer::timeout, this, GuardedSlot([this] { hide(); }));
}

TKvSuperHintWindow::~TKvSuperHintWindow() = default;

QFont TKvSuperHintWindow::DetailsFont() const { return QToolTip::font(); }

QFont TKvSuperHintWindow::HeaderFont() const {
  QFont bold = QToolTip::font();
  bold.setBold(true);
  return bold;
}

// Returns False for null or for an object that is neither an action nor a widget; Hint is then
// left untouched and ShortCut is scNone.
bool TKvSuperHintWindow::GetObjectHint(QObject* AData, QString& Hint, TShortCut& ShortCut) {
  ShortCut = scNone;
  if (const auto* action = qobject_cast<const QAction*>(AData)) {
    const auto* custom = qobject_cast<const TCustomAction*>(action);
    Hint = custom ? custom->Hint() : action->toolTip();
    ShortCut = ShortCutOfAction(action);
    return true;
  }
  if (const auto* control = qobject_cast<const QWidget*>(AData)) {
    Hint = control->toolTip();
    // For a control, only a TCustomAction contributes its shortcut. The cast also rejects a null
    // action, so ShortCutOfAction gets a valid one.
    if (const QAction* action = ActionOfControl(control); qobject_cast<const TCustomAction*>(action))
      ShortCut = ShortCutOfAction(action);
    return true;
  }
  return false;
}

// AHint serves as the details only while AData yields no hint. Otherwise the object's own hint
// replaces it: "@Hide|Hide Files" loses its first character and splits at the first bar into the
// header "Hide" and the details "Hide Files". An empty AHint leaves both parts empty, whatever the
// object says.
void TKvSuperHintWindow::GetHeaderAndDetails(const QString& AHint, QObject* AData) {
  FHeader.clear();
  FDetails = AHint;
  if (FDetails.isEmpty()) return;
  QString objectHint;
  TShortCut shortCut = scNone;
  if (!GetObjectHint(AData, objectHint, shortCut)) return;
  objectHint = RestoreLineBreaks(objectHint).mid(1);
  const qsizetype bar = objectHint.indexOf(QLatin1Char('|'));
  if (bar >= 0) {
    FHeader = objectHint.left(bar);
    FDetails = objectHint.mid(bar + 1);
  } else {
    FDetails = objectHint;
  }
  const QString shortCutText = shortCut != scNone ? ShortCutToText(shortCut) : QString();
  // Both values go into a single arg call, so a "%2" inside the header text is not taken for a
  // placeholder.
  if (!shortCutText.isEmpty() && Application().HintShortCuts())
    FHeader = QStringLiteral("%1 (%2)").arg(FHeader, shortCutText);
}

QRect TKvSuperHintWindow::CalcHintRect(int MaxWidth, const QString& AHint, QObject* AData) {
  GetHeaderAndDetails(AHint, AData);
  QRect result = QFontMetrics(DetailsFont()).boundingRect(QRect(0, 0, MaxWidth, 0), TextFlags, FDetails);
  result.moveTopLeft(QPoint(0, 0));
  if (!FHeader.isEmpty()) {
    const QRect header = QFontMetrics(HeaderFont()).boundingRect(QRect(0, 0, MaxWidth, 0), TextFlags, FHeader);
    // QRect's bottom and right are inclusive. Details 30 high end at 29; a header 15 high moves
    // that to 29 + 15 + 8 = 52, a height of 53. The width likewise compares against header.width()
    // - 1.
    result.setBottom(result.bottom() + header.height() + HeaderSpacing);
    result.setRight(std::max(result.right(), header.width() - 1));
  }
  // Adds 22 to the width and 18 to the height. paintEvent takes 10 off at the left and top and 8
  // at the right and bottom, so the height fits exactly and the width keeps 4 pixels to spare
  // against wrapping differently.
  result.adjust(0, 0, 6 + 2 * TextMargin, 2 + 2 * TextMargin);
  return result;
}

void TKvSuperHintWindow::ActivateHintData(const QRect& Rect, const QString& AHint, QObject* AData) {
  GetHeaderAndDetails(AHint, AData);
  setGeometry(Rect);
  show();
  raise();
  update();
  // A negative timeout keeps the window up until something hides it. Starting a running timer
  // restarts it, so a new hint gets its full time.
  if (FHideTimeout >= 0)
    FHideTimer.start(FHideTimeout);
  else
    FHideTimer.stop();
}

// Stopping here covers every way of hiding, so an old timeout cannot cut short a later hint.
void TKvSuperHintWindow::hideEvent(QHideEvent* Event) {
  FHideTimer.stop();
  QWidget::hideEvent(Event);
}

void TKvSuperHintWindow::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  update();
}

void TKvSuperHintWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const TCustomStyleServices* style = TKyxStyle::GetCurrentStyle();
  QColor textColor;
  // An explicit colour wins over the style, and the style over the desktop's look; clNone stands
  // for no explicit colour.
  if (FColor != clNone) {
    painter.fillRect(rect(), ColorToQColor(FColor, style));
    painter.setPen(ColorToQColor(TKyxStyle::MapSystemColor(clWindowFrame), style));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    textColor = ColorToQColor(TKyxStyle::MapSystemColor(clInfoText), style);
  } else if (TKyxStyle::IsStyled()) {
    TColor start = clInfoBk;
    TColor end = clInfoBk;
    TColor text = clInfoText;
    TColor border = clNone;
    // A colour the style lacks stays the info background.
    style->GetElementColor(teHintNormal, ecGradientColor1, start);
    style->GetElementColor(teHintNormal, ecGradientColor2, end);
    style->GetElementColor(teHintNormal, ecTextColor, text);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, ColorToQColor(start, style));
    gradient.setColorAt(1, ColorToQColor(end, style));
    painter.fillRect(rect(), gradient);
    if (style->GetElementColor(teHintNormal, ecBorderColor, border)) {
      painter.setPen(ColorToQColor(border, style));
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    textColor = ColorToQColor(text, style);
  } else {
    // The desktop's tool-tip body.
    QStyleOptionFrame option;
    option.initFrom(this);
    option.palette = QToolTip::palette();
    // The local variable style hides QWidget::style(), hence the explicit this.
    this->style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &painter, this);
    textColor = QToolTip::palette().color(QPalette::ToolTipText);
  }

  QRect area = rect().adjusted(TextOffset + TextMargin, TextOffset + TextMargin, -TextMargin, -TextMargin);
  painter.setPen(textColor);
  if (!FHeader.isEmpty()) {
    painter.setFont(HeaderFont());
    QRect drawn;
    painter.drawText(area, TextFlags, FHeader, &drawn);
    // Moves down by the height the header really took when drawn, wrapped lines included, plus the
    // same spacing CalcHintRect allowed for.
    area.setTop(area.top() + drawn.height() + HeaderSpacing);
  }
  painter.setFont(DetailsFont());
  painter.drawText(area, TextFlags, FDetails);
}

// --- handler --------------------------------------------------------------------------------

TSuperHintHandler::TSuperHintHandler() { qApp->installEventFilter(this); }

TSuperHintHandler::~TSuperHintHandler() {
  // qApp is null once the application object is gone, and there is then no filter to remove.
  if (qApp) qApp->removeEventFilter(this);
}

void TSuperHintHandler::HideHint() {
  FHintControl = nullptr;
  if (FHintWindow) FHintWindow->hide();
}

void TSuperHintHandler::ShowHint(QWidget* Control, QObject* HintData, const QString& AHint, QPoint GlobalPos) {
  const TKvSuperHintWindowClass windowClass = KvSuperHintWindowClass();
  // The window is kept between hints and made anew only when the window class has changed since.
  if (!FHintWindow || FHintWindowClass != windowClass) {
    FHintWindow = windowClass->Create();
    FHintWindowClass = windowClass;
  }
  QToolTip::hideText();
  FHintControl = Control;
  FHintWindow->SetHideTimeout(HintHideTimeout);
  const QRect workArea = GetDesktopWorkArea(GlobalPos);
  QRect rect = FHintWindow->CalcHintRect(workArea.isValid() ? workArea.width() : 800, AHint, HintData);
  rect.moveTopLeft(GlobalPos + QPoint(0, CursorHeightMargin));
  if (workArea.isValid()) {
    // Kept on the screen: left of the pointer when too wide, above it when too low.
    if (rect.right() > workArea.right()) rect.moveRight(workArea.right());
    // Going above the pointer, not merely up to the screen's edge, keeps the window from covering
    // it. The left and top checks come last, so a hint larger than the work area shows its
    // beginning.
    if (rect.bottom() > workArea.bottom()) rect.moveBottom(GlobalPos.y() - 1);
    if (rect.left() < workArea.left()) rect.moveLeft(workArea.left());
    if (rect.top() < workArea.top()) rect.moveTop(workArea.top());
  }
  FHintWindow->ActivateHintData(rect, AHint, HintData);
}

bool TSuperHintHandler::eventFilter(QObject* Watched, QEvent* Event) {
  switch (Event->type()) {
    case QEvent::ToolTip: {
      auto* control = qobject_cast<QWidget*>(Watched);
      if (!control) return false;
      QObject* hintData = control;
      QString hint = control->toolTip();
      const auto* help = static_cast<QHelpEvent*>(Event);
      if (auto* menu = qobject_cast<QMenu*>(control)) {
        QAction* action = menu->actionAt(help->pos());
        // A menu's hint belongs to the entry under the pointer. With no entry there the text is
        // empty, which the test below treats as no hint of ours.
        hint = action ? action->toolTip() : QString();
        hintData = action;
      }
      if (!hint.startsWith(QLatin1Char('@')) || !KvSuperHintWindowClass()->HandlesHintControl(control)) {
        if (FHintControl) HideHint();
        return false;
      }
      // Becomes True only after ShowHint has returned, so if it throws the event is not reported
      // as handled.
      bool handled = false;
      GuardedCall([&] {
        ShowHint(control, hintData, hint.mid(1), help->globalPos());
        handled = true;
      });
      return handled;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
      // Any key or click, wherever it goes, takes the hint away.
      if (FHintControl) HideHint();
      // False lets the click or key still reach its target.
      return false;
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::Destroy:  // a widget being freed
      // The filter sees the events of all widgets, so only those of the hint's own control count.
      if (FHintControl && Watched == FHintControl) HideHint();
      return false;
    default:
      return false;
  }
}

void InitSuperHints() {
  // A second call changes nothing, and without a QApplication no handler is made, so HintHandler
  // can return null.
  if (HandlerRef() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  HandlerRef() = new TSuperHintHandler();
}

// Deleting the handler also removes its event filter. Clearing the pointer makes a repeated call
// harmless and lets InitSuperHints start afresh.
void FinalizeSuperHints() {
  delete HandlerRef();
  HandlerRef() = nullptr;
}

TSuperHintHandler* HintHandler() { return HandlerRef(); }

}  // namespace kyx
