/*
 * Shows a small chevron in the code editor beside the line that holds the cursor. The services
 * object adds a marker widget to an edit window it is given and hooks the event loop, so that the
 * markers work out their position and visibility anew whenever the loop is about to wait. A
 * position is the cursor's row below the top line times the line height, and a measurement of the
 * caret can correct that height. The services exist between InitializeCursorIndicators and
 * FinalizeCursorIndicators; a marker that finds none hides itself.
 */
#include "IDEExplorer/CursorIndicator/CursorIndicators.h"

#include "IDEExplorer/DelphiIDE/IDEEdtSyncs.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "Platform/ToolsAPI/ToolsAPI.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/OTAUtils.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/PropInfo.h"
#include "World/Timers.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace kyx {

using namespace ota;

namespace {

std::unique_ptr<TCursorIndicatorServices> GServices;

// The chevron's rows, top to bottom ('X' drawn).
constexpr const char* MarkerRows[TKyxCursorPosIndicator::MarkerHeight] = {"X...", "XX..", ".XX.", "..XX",
                                                                           ".XX.", "XX..", "X..."};

// The edit control's client origin in its own coordinates: lines and the gutter start there.
QPoint EditorOrigin(const QWidget* EditorControl) { return EditorControl->contentsRect().topLeft(); }

}  // namespace

// --- TCursorIndicatorServices ---

TCursorIndicatorServices::TCursorIndicatorServices() = default;

TCursorIndicatorServices::~TCursorIndicatorServices() {
  // The hook goes first, so no update can reach a marker that is being deleted. The timer's
  // callback holds this object's pointer, which is why a pending timer is deleted too.
  QObject::disconnect(FIdleHook);
  RemoveIndicators();
  delete FCalibrationTimer.data();
}

void TCursorIndicatorServices::SetLeftOffset(int Value) { FLeftOffset = std::clamp(Value, MinLeftOffset, MaxLeftOffset); }

void TCursorIndicatorServices::SetLineHeightCorrection(int Value) {
  FLineHeightCorrection = std::clamp(Value, MinLineHeightCorrection, MaxLineHeightCorrection);
}

void TCursorIndicatorServices::CheckEditor(QWidget* Editor) {
  if (!FShowIndicator || Editor == nullptr) return;
  // Runs before the search for an existing marker, so a later call for the same window can restart
  // a calibration that gave up.
  Calibrate();
  if (Editor->findChild<TKyxCursorPosIndicator*>(QLatin1String(IndicatorName)) != nullptr) return;
  auto* Control = Editor->findChild<QWidget*>(QLatin1String(EditorName));
  KYX_ASSERT(Control != nullptr, "CheckEditor: the edit window has no edit control \"Editor\"");
  // The marker makes itself a child of the edit control, so Qt deletes it with that control unless
  // RemoveIndicators has done so before.
  auto* Indicator = new TKyxCursorPosIndicator(Editor);
  OutputDebugStr(QStringLiteral("Setting cursor indicator parent %1:%2")
                     .arg(Control->objectName(), ota::IDEClassNames(Control).value(0, QLatin1String(Control->metaObject()->className()))),
                 CursorIndicatorTrace);
  Register(Indicator);
  DectectInitialLeftOffset();
}

void TCursorIndicatorServices::Register(TKyxCursorPosIndicator* Indicator) {
  // Entries turn null when their marker is deleted with its window; they are dropped here so that
  // the list does not pile them up.
  FIndicators.removeAll(nullptr);
  FIndicators.append(Indicator);
  // If no dispatcher was found, FIdleHook stays unset and the next registration tries again.
  if (FIdleHook) return;
  // One hook for every marker, on the main thread's event loop.
  if (auto* Dispatcher = QAbstractEventDispatcher::instance(qApp->thread()))
    FIdleHook = connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                        GuardedSlot([this] { UpdateIndicators(); }));
}

QList<TKyxCursorPosIndicator*> TCursorIndicatorServices::Indicators() const {
  QList<TKyxCursorPosIndicator*> Result;
  for (const auto& Indicator : FIndicators)
    if (Indicator) Result.append(Indicator.data());
  return Result;
}

void TCursorIndicatorServices::UpdateIndicators() {
  for (TKyxCursorPosIndicator* Indicator : Indicators()) Indicator->UpdateIndicator();
}

void TCursorIndicatorServices::RemoveIndicators() {
  const QList<TKyxCursorPosIndicator*> Markers = Indicators();
  FIndicators.clear();
  for (TKyxCursorPosIndicator* Indicator : Markers) delete Indicator;
}

void TCursorIndicatorServices::LoadSettings(const QString& RegPath) {
  TRegistry R;
  // Without a stored key the current values stay in force.
  if (!R.KeyExists(RegPath) || !R.OpenKeyReadOnly(RegPath)) return;
  LoadInstanceFromRegistry(this, R);
}

void TCursorIndicatorServices::SaveSettings(const QString& RegPath) {
  TRegistry R;
  if (!R.OpenKey(RegPath, true)) return;
  SaveInstanceToRegistry(this, R);
}

int TCursorIndicatorServices::GetOffsetPresetValue(TIndicatorOffsetPreset Preset) const {
  switch (Preset) {
    case iopLeftAlign:
    case iopLeftMost:
      return 0;
    case iopRightAligned:
      // With a gutter 30 wide this gives 26, which puts a marker four pixels wide flush with the
      // gutter's right edge; the right-most preset gives 29 and lets it reach past the gutter.
      return ToolsAPIUtils().GetEditorGutterWidth() - 4;
    case iopRightMost:
      return ToolsAPIUtils().GetEditorGutterWidth() - 1;
  }
  return 0;
}

void TCursorIndicatorServices::DectectInitialLeftOffset() {
  if (FLeftOffset == UndeterminedLeftOffset) SetLeftOffset(GetOffsetPresetValue(iopRightAligned));
}

int TCursorIndicatorServices::FontLineHeight(const QWidget* EditorControl) {
  if (EditorControl == nullptr) return 10;
  QFont Font = EditorControl->font();
  if (auto* Edit = qobject_cast<IKyxEditControl*>(const_cast<QWidget*>(EditorControl))) Font = Edit->EditorFont();
  const QFontMetrics Metrics(Font);
  return Metrics.height() + Metrics.leading();
}

bool TCursorIndicatorServices::GetLinePositionData(const std::shared_ptr<IOTAEditView>& View, QWidget* EditorControl,
                                                   int& LineHeight, int& LineCount) const {
  LineHeight = 10;
  LineCount = 0;
  if (!View) return false;
  LineCount = View->CursorPos().Line - View->TopPos().Line;
  if (LineCount < 0 || LineCount >= View->VisibleRows()) return false;
  if (EditorControl != nullptr) LineHeight = FontLineHeight(EditorControl);
  LineHeight += FLineHeightCorrection;
  return true;
}

void TCursorIndicatorServices::Calibrate() {
  // At most one measurement is pending, and none follows a successful one.
  if (!FAutoCalibrate || FCalibrated || FCalibrationTimer) return;
  auto* Timer = new TOneShotTimer(this);
  Timer->SetInterval(CalibrationDelay);
  Timer->OnTimer = [this](TTimerPoolComponent*) { DoCalibrate(); };
  FCalibrationTimer = Timer;
  Timer->SetEnabled(true);
  OutputDebugStr(QStringLiteral("Created Cursor indicator calibration timer"), CursorIndicatorTrace);
}

int TCursorIndicatorServices::CalibratedCorrection(int CaretY, int LineCount, int FontHeight) {
  // Caret Y 340 at row 20 gives 17 per line, so a font height of 16 needs a correction of 1. Row 0
  // would divide by zero and yields 0 instead.
  return LineCount > 0 ? CaretY / LineCount - FontHeight : 0;
}

bool TCursorIndicatorServices::ReadCaretPos(QWidget* EditorControl, QPoint& Pos) const {
  // A reader that has been set replaces the edit control's own answer completely, including its
  // failure.
  if (FCaretPosReader) return FCaretPosReader(EditorControl, Pos);
  auto* Edit = qobject_cast<IKyxEditControl*>(EditorControl);
  if (Edit == nullptr) return false;
  Pos = Edit->CaretPosition();
  return true;
}

void TCursorIndicatorServices::DoCalibrate() {
  // The timer goes once its tick is over; no measurement is pending from here on.
  if (TOneShotTimer* Timer = FCalibrationTimer.data()) {
    // Cleared at once, so that Calibrate can create a new timer if this attempt gives up. The
    // delete is deferred because this code runs inside the timer's own callback.
    FCalibrationTimer = nullptr;
    Timer->SetEnabled(false);
    Timer->deleteLater();
  }
  if (FCalibrated) return;
  const auto View = ToolsAPIUtils().GetCurView();
  if (!View) return;
  OutputDebugStr(QStringLiteral("Calibrating  Cursor Pos Indicator #1"), CursorIndicatorTrace);
  TIDEViewInterface Editor(View);
  // Measure gives up unless the edit control has the focus.
  Editor.FocusEditor();
  const TOTAEditPos OldTop = View->TopPos();
  const TOTAEditPos OldCursor = View->CursorPos();
  OutputDebugStr(QStringLiteral("Calibrating  Cursor Pos Indicator #2"), CursorIndicatorTrace);
  // The measurement itself; whatever happens, the user's scroll and cursor come back.
  const auto Measure = [&] {
    Editor.SetScrollPos(0, 0, 0);
    Editor.SetCursorPos(10, 0);
    OutputDebugStr(QStringLiteral("Calibrating  Cursor Pos Indicator #3"), CursorIndicatorTrace);
    QWidget* Control = TToolsAPIUtils::GetViewEditControl(View);
    if (Control == nullptr || !Control->hasFocus()) return;
    QPoint Caret;
    if (!ReadCaretPos(Control, Caret)) return;
    const QScreen* Screen = Control->screen();
    if (Screen == nullptr || Caret.y() > Screen->geometry().height()) return;
    OutputDebugStr(QStringLiteral("Cursor indicator::GetCaretPos returned: X:Y = %1:%2").arg(Caret.x()).arg(Caret.y()),
                   CursorIndicatorTrace);
    OutputDebugStr(QStringLiteral("Calibrating  Cursor Pos Indicator #4"), CursorIndicatorTrace);
    int LineHeight = 0;
    int LineCount = 0;
    // A constant offset of 5 pixels in the caret position vanishes in the integer division over 20
    // rows but not over 3, so a short distance is refused. Giving up leaves FCalibrated false, and
    // a later CheckEditor can schedule another try. With font height 16 and old correction 2,
    // LineHeight is 18 here and 16 goes into the formula.
    if (!GetLinePositionData(View, Control, LineHeight, LineCount) || LineCount <= MinCalibrationLines) return;
    // The line height less the old correction is the font's.
    SetLineHeightCorrection(CalibratedCorrection(Caret.y(), LineCount, LineHeight - FLineHeightCorrection));
    FCalibrated = true;
  };
  try {
    Measure();
  } catch (...) {
    // Restores before passing the exception on; the early returns of Measure reach the same
    // restore below.
    View->SetTopPos(OldTop);
    View->SetCursorPos(OldCursor);
    throw;
  }
  View->SetTopPos(OldTop);
  View->SetCursorPos(OldCursor);
  View->Paint();
  OutputDebugStr(QStringLiteral("Calibrating  Cursor Pos Indicator #5"), CursorIndicatorTrace);
}

// --- TKyxCursorPosIndicator ---

TKyxCursorPosIndicator::TKyxCursorPosIndicator(QWidget* AOwner) : QWidget(nullptr), FBitmap(MarkerImage()) {
  KYX_ASSERT(AOwner != nullptr, "TKyxCursorPosIndicator: no edit window");
  FEditorControl = AOwner->findChild<QWidget*>(QLatin1String(TCursorIndicatorServices::EditorName));
  KYX_ASSERT(FEditorControl != nullptr, "TKyxCursorPosIndicator: the edit window has no edit control \"Editor\"");
  setObjectName(QLatin1String(TCursorIndicatorServices::IndicatorName));
  // The edit control, not the window, becomes the parent, so move takes coordinates of that
  // control.
  setParent(FEditorControl);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  setFixedSize(FBitmap.size());
  setToolTip(QStringLiteral("@Kyx::cursor indicator|Ctrl+Double click to adjust settings or correct position"));
  // An explicit hide keeps Qt from showing the marker along with its parent; UpdateIndicator makes
  // it visible.
  hide();
  raise();
}

TKyxCursorPosIndicator::~TKyxCursorPosIndicator() = default;

QImage TKyxCursorPosIndicator::MarkerImage() {
  QImage Image(MarkerWidth, MarkerHeight, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so the background has to be filled before the dark dots are
  // set.
  Image.fill(Qt::transparent);
  for (int Y = 0; Y < MarkerHeight; ++Y)
    for (int X = 0; X < MarkerWidth; ++X)
      if (MarkerRows[Y][X] == 'X') Image.setPixelColor(X, Y, QColor(64, 64, 64));
  return Image;
}

// The last answer is cached for one view. The weak reference neither keeps that view alive nor
// matches a new one after it is gone.
bool TKyxCursorPosIndicator::ShowsControl(const std::shared_ptr<IOTAEditView>& View, QWidget* Control) {
  // A view keeps its edit window, and the window its edit control (the marker's control going
  // clears FEditorControl): the answer holds while the view lives.
  if (FCheckedView.lock() != View) {
    FViewShowsControl = TToolsAPIUtils::GetViewEditControl(View) == Control;
    FCheckedView = View;
  }
  return FViewShowsControl;
}

void TKyxCursorPosIndicator::UpdateIndicator() {
  TCursorIndicatorServices* Services = CursorIndicatorServicesIfExists();
  bool Visible = false;
  QWidget* Control = FEditorControl.data();
  // Without services the view stays null, and the code runs on to hide the marker.
  const auto View = Services != nullptr ? ToolsAPIUtils().GetCurView() : nullptr;
  // Only the marker of the window the user looks at can show.
  if (View && Services->ShowIndicator() && Control != nullptr && Control->isVisible() && ShowsControl(View, Control)) {
    int LineHeight = 0;
    int LineCount = 0;
    if (!Services->ShowFocusedIndicator() && Control->hasFocus()) {
      Visible = false;
    } else if (Services->GetLinePositionData(View, Control, LineHeight, LineCount)) {
      // A correction that leaves no height would put every line at the editor's top.
      LineHeight = std::max(LineHeight, 1);
      const QPoint Origin = EditorOrigin(Control);
      // The last term centres the marker in its line: origin 2, row 20, line height 17 and marker
      // height 7 give 2 + 340 + 5 = 347.
      const int Top = Origin.y() + LineCount * LineHeight + (LineHeight - height()) / 2;
      const int Left = Origin.x() + Services->LeftOffset();
      if (Top != y())
        OutputDebugStr(QStringLiteral("INDICATOR: Y=%1, E.Top=%2").arg(Top).arg(Origin.y()), CursorIndicatorTrace);
      if (Top != y() || Left != x()) move(Left, Top);
      Visible = true;
    }
  }
  if (Visible == isVisible()) return;
  setVisible(Visible);
  // Above the gutter the edit control lays out after it.
  if (Visible) raise();
}

void TKyxCursorPosIndicator::paintEvent(QPaintEvent* /*Event*/) {
  QPainter Painter(this);
  Painter.drawImage(0, 0, FBitmap);
}

void TKyxCursorPosIndicator::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (!(Event->modifiers() & Qt::ControlModifier)) {
    // The base class ignores the event, so it travels on to the edit control below.
    QWidget::mouseDoubleClickEvent(Event);
    return;
  }
  Event->accept();
  GuardedCall([] { EnvOptionsRegistry().Execute(QStringLiteral("IDEEditor")); });
}

// --- the unit ---

TCursorIndicatorServices& CursorIndicatorServices() {
  KYX_ASSERT(GServices != nullptr, "CursorIndicatorServices: the cursor indicator is not started");
  return *GServices;
}

TCursorIndicatorServices* CursorIndicatorServicesIfExists() { return GServices.get(); }

void InitializeCursorIndicators() {
  if (!GServices) GServices = std::make_unique<TCursorIndicatorServices>();
}

// reset clears the pointer before destroying the object, so code that runs during the destruction
// already finds no services.
void FinalizeCursorIndicators() { GServices.reset(); }

}  // namespace kyx
