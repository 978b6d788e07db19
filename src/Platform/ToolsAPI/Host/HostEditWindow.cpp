/*
 * Draws and drives an editor window: a self-painted text control with a gutter, a search row,
 * placeholder pages, a pop-up menu and a message tree. The text control keeps no text or scroll
 * position of its own; it looks up the view for its window number in the shared core each time it
 * needs it. Input handlers change that view, and SyncFromView then carries its top position to the
 * scroll bars and repaints. Changes made elsewhere reach the control through a listener in the
 * core and are queued into a single sync. Key and mouse handlers call MakeTop before they act,
 * because the keyboard path works on the top view.
 */
#include "Platform/ToolsAPI/Host/HostEditWindow.h"

#include "Platform/ToolsAPI/Host/HostBuffer.h"
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostEditorKeys.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostModule.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace kyx::ota::host {

namespace {

// Brings Line into sight: a line out of the view goes to its middle row (a line in sight stays
// where it is).
void ShowLineCentred(const THostCore& Core, THostView& View, std::int32_t Line) {
  const std::int32_t Rows = std::max(Core.VisibleRows, 1);
  const TOTAEditPos Top = View.TopPos();
  if (Line >= Top.Line && Line <= Top.Line + Rows - 1) return;
  View.SetTopPos({Top.Col, std::max(Line - Rows / 2, 1)});
}

// The pixels between the gutter and the text column.
constexpr int TextMargin = 2;

// The display cell (from 0) of each character index of Line (and one past its end): tabs
// advance to the next tab stop, every other character (a surrogate pair as one) by the cells
// its glyph needs in Metrics (at least one), so a wide character overlaps nothing.
// The cells of the characters below U+0100 are measured once per font (shaping a glyph costs far
// more than the rest of a line's layout); widgets live on the main thread alone.
std::vector<std::int32_t> DisplayCells(const QString& Line, const TTabStops& Stops, const QFontMetrics& Metrics) {
  // The cache serves one font at a time: other metrics empty it, so widths measured in one font
  // are not used for another.
  static std::optional<QFontMetrics> KnownFor;
  static std::array<std::int32_t, 256> Known{};  // 0: not measured yet
  if (!KnownFor || !(*KnownFor == Metrics)) {
    KnownFor.emplace(Metrics);
    Known.fill(0);
  }
  // The width of an M is the unit of the whole grid. It is held at 1 or more because it is a
  // divisor below.
  const int CellWidth = std::max(Metrics.horizontalAdvance(QLatin1Char('M')), 1);
  // Rounds up to whole cells: with 8-pixel cells a glyph of 13 pixels takes (13 + 7) / 8 = 2
  // cells. A glyph without width still gets one cell, so the caret can stand on either side of it.
  const auto Measure = [&](qsizetype I, qsizetype Length) {
    return std::max((Metrics.horizontalAdvance(Line.mid(I, Length)) + CellWidth - 1) / CellWidth, 1);
  };
  std::vector<std::int32_t> Cells;
  Cells.reserve(static_cast<std::size_t>(Line.size()) + 1);
  // Col counts from 1, as the tab stops do, while the stored cells count from 0; hence the Col - 1
  // at each push.
  std::int32_t Col = 1;
  for (qsizetype I = 0; I < Line.size(); ++I) {
    // Low surrogates get an entry too, so that the cells can be indexed by character index. Theirs
    // is the cell after the pair: a line of one pair two cells wide gives 0, 2, 2.
    Cells.push_back(Col - 1);
    if (Line[I] == QLatin1Char('\t')) {
      Col = Stops.Next(Col);
    } else if (!Line[I].isLowSurrogate()) {
      const char16_t Code = Line[I].unicode();
      if (Code < Known.size()) {
        if (Known[Code] == 0) Known[Code] = Measure(I, 1);
        Col += Known[Code];
      } else {
        // A high surrogate is measured together with its partner; one at the very end of the line
        // has no partner and is measured alone.
        Col += Measure(I, Line[I].isHighSurrogate() && I + 1 < Line.size() ? 2 : 1);
      }
    }
  }
  // The extra entry is the line's end. It also keeps the list from being empty for an empty line,
  // which the callers of back() rely on.
  Cells.push_back(Col - 1);
  return Cells;
}

// The display cell of character index Index (past the line's end: one cell per index).
std::int32_t CellOf(const std::vector<std::int32_t>& Cells, std::int32_t Index) {
  // A line of three one-cell characters has the cells 0, 1, 2, 3, so Last is 3 and index 5 lands
  // in cell 3 + 2 = 5. This lets the caret stand beyond the end of the text. A negative index is
  // taken as 0.
  const auto Last = static_cast<std::int32_t>(Cells.size()) - 1;
  return Index <= Last ? Cells[static_cast<std::size_t>(std::max(Index, 0))] : Cells.back() + (Index - Last);
}

// The display cell of an edit position on Line (its bytes).
std::int32_t CellOfEdit(std::string_view Bytes, std::int32_t Col, const TTabStops& Stops, const std::vector<std::int32_t>& Cells) {
  // Goes from edit column to character index to cell. The byte column cannot be used as a cell
  // directly, since a character may take several bytes, several cells or both.
  return CellOf(Cells, ColumnToCharIndex(Bytes, std::max(Col, 1), Stops));
}

}  // namespace

// The pop-up menu.

THostPopupMenu::THostPopupMenu(const std::shared_ptr<THostCore>& Core, QWidget* Parent) : QMenu(Parent), FCore(Core) {
  SetIDEClass(this, QStringLiteral("TPopupActionBar TPopupMenu"));
  setObjectName(QStringLiteral("EditorLocalMenu"));
  addAction(QStringLiteral("Close Page"))->setObjectName(QStringLiteral("ecClosePage"));
  addAction(QStringLiteral("Open File at Cursor"))->setObjectName(QStringLiteral("ecOpenFileAtCursor"));
  // The count and the journal entry are made on each pop-up, with or without a handler. The
  // handler is called through a copy, so it may assign a new OnPopup while it runs, and it is not
  // called once the core is gone.
  connect(this, &QMenu::aboutToShow, this, [this] {
    const auto Core = FCore.lock();
    if (Core) {
      Core->Count(QStringLiteral("local menu popups"));
      Core->Journal << QStringLiteral("Editor EditorLocalMenu OnPopup");
    }
    if (!FOnPopup) return;
    const TOTANotifyEvent Call = FOnPopup;
    if (Core) Core->Deliver(QStringLiteral("OnPopup"), [&] { Call(this); });
  });
}

// The edit control.

namespace {

// The columns the horizontal scroll bar reaches at least.
constexpr std::int32_t ScrollColumns = 1024;

// The gutter beside the viewport: the control paints it.
// The smallest font size the gutter's numbers are drawn in (to keep within its width).
constexpr int SmallestGutterPointSize = 6;

// A child of the control and not of the viewport, so that it lies in the margin which LayoutGutter
// keeps free at the left. The bare pointer relies on that parenthood: the gutter is destroyed
// along with its control.
class THostGutter final : public QWidget {
 public:
  explicit THostGutter(THostEditControl* Control) : QWidget(Control), FControl(Control) { setObjectName(QStringLiteral("Gutter")); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter Painter(this);
    FControl->PaintGutter(Painter);
  }

 private:
  THostEditControl* FControl;
};

// The view edit window Window shows: of the most recently activated buffer with a view there,
// its top view when that is there, else its last view there. A buffer without views counts as
// shown in the main window. Null when none.
std::shared_ptr<THostView> ViewShownIn(THostCore& Core, std::int32_t Window) {
  // Walks the modules from the back, where the most recently activated one stands; MakeTop relies
  // on the same order.
  for (auto Module = Core.Modules.rbegin(); Module != Core.Modules.rend(); ++Module) {
    const auto& Buffer = (*Module)->Buffer();
    const auto& Views = Buffer->Views();
    if (Views.empty()) {
      // Only window 0 takes a buffer without views; for the other windows the search goes on to
      // the next module.
      if (Window == 0) return Buffer->View();
      continue;
    }
    for (auto View = Views.rbegin(); View != Views.rend(); ++View)
      if ((*View)->EditWindow == Window) return *View;
  }
  return nullptr;
}

}  // namespace

THostEditControl::THostEditControl(const std::shared_ptr<THostCore>& Core, THostKeyboard& Keyboard, QWidget* Parent, std::int32_t Window)
    : QAbstractScrollArea(Parent), FCore(Core), FKeyboard(Keyboard), FWindow(Window) {
  SetIDEClass(this, QStringLiteral("TEditControl TCustomEditControl"));
  setObjectName(QStringLiteral("Editor"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setFrameShape(QFrame::NoFrame);
  QFont Font(QStringLiteral("Monospace"));
  Font.setStyleHint(QFont::TypeWriter);
  Font.setFixedPitch(true);
  Font.setPointSize(10);
  setFont(Font);
  // The text in the palette's colours of an edit field (the IDE's theme, as the application's
  // palette has it).
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setCursor(Qt::IBeamCursor);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The gutter has to exist before the first SyncFromView, which lays it out and repaints it.
  FGutter = new THostGutter(this);
  // The listener captures this and is keyed by it; the destructor removes it, or the core would
  // call into a destroyed control. It schedules a sync and does not run one, so a burst of view
  // changes costs a single pass.
  Core->ViewListeners[this] = [this] { ScheduleSync(); };
  SyncFromView();
}

THostEditControl::~THostEditControl() {
  if (const auto Core = FCore.lock()) Core->ViewListeners.erase(this);
}

std::shared_ptr<THostView> THostEditControl::ShownView() const {
  const auto Core = FCore.lock();
  return Core ? ViewShownIn(*Core, FWindow) : nullptr;
}

// Finds the owner of the shown view by comparing view pointers, so the buffer and ShownView agree.
// A view that is in no module's list gives null, and callers have to check for that.
std::shared_ptr<THostBuffer> THostEditControl::Shown() const {
  const auto Core = FCore.lock();
  const auto View = ShownView();
  if (!Core || !View) return nullptr;
  for (const auto& Module : Core->Modules)
    for (const auto& Each : Module->Buffer()->Views())
      if (Each == View) return Module->Buffer();
  return nullptr;
}

int THostEditControl::GutterWidth() const {
  const auto Core = FCore.lock();
  if (!Core) return 0;
  const auto Visible = Core->EnvironmentOptions.find(QStringLiteral("VisibleGutter"));
  const auto Width = Core->EnvironmentOptions.find(QStringLiteral("GutterWidth"));
  // The gutter needs both options: when either is absent, or VisibleGutter is false, the width is
  // 0 and the text starts at the control's left edge.
  if (Visible == Core->EnvironmentOptions.end() || !Visible->second.toBool() || Width == Core->EnvironmentOptions.end()) return 0;
  const int Configured = std::clamp(Width->second.toInt(), 0, 1000);
  if (Configured == 0) return 0;
  // The configured width while the largest line number of the shown buffer fits its room (the
  // width less 5 pixels) in the smallest font the painter takes: the numbers then end left of
  // the column an add-in's marker takes at the configured gutter's right edge (four-digit line
  // numbers in the default 30 pixels). Else as wide as the number in the editor's font: a unit
  // of 100,000 lines and more would have its numbers clipped.
  const auto Buffer = Shown();
  int Digits = 1;
  // Counts decimal digits by division: 1234 goes to 123, 12 and 1, which makes 4. Without a buffer
  // the count stays at one digit.
  for (std::int32_t Lines = Buffer ? Buffer->LineCount() : 1; Lines >= 10; Lines /= 10) ++Digits;
  // The widest digit is measured, since the font the system supplies need not give all digits the
  // same width.
  const auto WidestDigit = [](const QFont& Font) {
    const QFontMetrics Metrics(Font);
    int Width = 1;
    for (char Digit = '0'; Digit <= '9'; ++Digit) Width = std::max(Width, Metrics.horizontalAdvance(QLatin1Char(Digit)));
    return Width;
  };
  QFont Smallest = font();
  // An editor font that is already below the smallest size is kept, not enlarged.
  Smallest.setPointSize(std::min(Smallest.pointSize(), SmallestGutterPointSize));
  // With digits 5 pixels wide in the small font, four digits need 4 * 5 + 6 = 26 and fit a
  // configured 30. Five need 31, so the width then comes from the editor's font: at 8 pixels a
  // digit, 5 * 8 + 6 = 46.
  if (Digits * WidestDigit(Smallest) + 6 <= Configured) return Configured;
  return std::clamp(std::max(Configured, Digits * WidestDigit(font()) + 6), 0, 1000);
}

void THostEditControl::focusInEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusInEvent(Event);
  MakeTop();
}

void THostEditControl::MakeTop() {
  const auto Core = FCore.lock();
  const auto View = ShownView();
  const auto Buffer = Shown();
  if (!Core || !View || !Buffer || Core->Modules.empty()) return;
  // Leaves at once when the view is on top already. MakeTop runs for each key press and each step
  // of a drag, and would otherwise activate the module again every time.
  if (Core->Modules.back()->Buffer() == Buffer && Buffer->View() == View) return;
  Buffer->ActivateView(View);
  if (const auto Module = HostModuleOf(*Core, Buffer.get())) ActivateModule(*Core, Module);
}

// The height and the cell width are at least 1 because the methods below divide by them.
int THostEditControl::LineHeight() const { return std::max(QFontMetrics(font()).height(), 1); }
int THostEditControl::CellWidth() const { return std::max(QFontMetrics(font()).horizontalAdvance(QLatin1Char('M')), 1); }
// Counts whole rows: a viewport 205 pixels high with lines of 16 holds 12, and the cut-off
// thirteenth is not counted although it is painted.
std::int32_t THostEditControl::Rows() const { return std::max(viewport()->height() / LineHeight(), 1); }
std::int32_t THostEditControl::Columns() const { return std::max((viewport()->width() - TextMargin) / CellWidth(), 1); }

void THostEditControl::SetViewSizeFollows(bool Value) {
  // The sync that follows publishes this control's size at once when Value is true. With false the
  // core keeps the last size it was given.
  FFollows = Value;
  SyncFromView();
}

void THostEditControl::ScheduleSync() {
  // One queued sync serves all changes reported before it runs. The call is bound to this control,
  // so Qt drops it if the control is destroyed first.
  if (FSyncPending) return;
  FSyncPending = true;
  QMetaObject::invokeMethod(this, [this] { SyncFromView(); }, Qt::QueuedConnection);
}

void THostEditControl::LayoutGutter() {
  const int Width = GutterWidth();
  // Changing the margins resizes the viewport, which can lead through resizeEvent back into
  // SyncFromView. Setting them just on a change ends that round.
  if (viewportMargins().left() != Width) setViewportMargins(Width, 0, 0, 0);
  FGutter->setVisible(Width > 0);
  const QRect Contents = contentsRect();
  // Takes the viewport's height and not the control's, so the gutter stops above the horizontal
  // scroll bar and its rows line up with the text.
  FGutter->setGeometry(Contents.left(), Contents.top(), Width, viewport()->height());
}

void THostEditControl::SyncFromView() {
  // Cleared before the work, so that a change reported during the sync can queue another one.
  FSyncPending = false;
  const auto Core = FCore.lock();
  LayoutGutter();
  const auto Buffer = Shown();
  const auto View = ShownView();
  // The key path keeps the top view's cursor visible in the host's rows and columns: those of
  // the control that shows the top view.
  if (Core && FFollows && (!Buffer || (Buffer->View() == View && Core->Modules.back()->Buffer() == Buffer))) {
    // A control that shows no buffer publishes its size too. A shown buffer comes from the module
    // list, so the call of back() in the condition does not meet an empty list.
    Core->VisibleRows = Rows();
    Core->VisibleColumns = Columns();
  }
  // Setting ranges and values makes Qt call scrollContentsBy. Without the flag a value clipped to
  // a half-updated range would be written back as the view's top.
  FSyncing = true;
  if (Buffer && View) {
    const TOTAEditPos Top = View->TopPos();
    verticalScrollBar()->setRange(0, std::max({Buffer->LineCount() - Rows(), Top.Line - 1, 0}));
    verticalScrollBar()->setPageStep(Rows());
    verticalScrollBar()->setValue(Top.Line - 1);
    // The same stretching for columns: 80 visible ones give a range up to 944, while a top column
    // of 1200 extends it to 1199.
    horizontalScrollBar()->setRange(0, std::max(ScrollColumns - Columns(), Top.Col - 1));
    horizontalScrollBar()->setPageStep(Columns());
    horizontalScrollBar()->setValue(Top.Col - 1);
  } else {
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
  }
  FSyncing = false;
  viewport()->update();
  FGutter->update();
}

void THostEditControl::scrollContentsBy(int, int) {
  // Scrolling done by SyncFromView came from the view, so it must not be written back. The
  // distances passed in go unused, as both bars are read for their absolute values.
  if (FSyncing) return;
  if (const auto View = ShownView()) {
    // The user scrolled: the view's top follows the scroll bars.
    View->SetTopPos({horizontalScrollBar()->value() + 1, verticalScrollBar()->value() + 1});
    viewport()->update();
    FGutter->update();
  }
}

void THostEditControl::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  // A new size changes the number of rows and columns, and with them the scroll ranges and perhaps
  // the size held in the core.
  SyncFromView();
}

QPoint THostEditControl::CaretPosition() const {
  // The viewport's corner as the gutter's options place it (also before the queued layout).
  const QPoint Origin = contentsRect().topLeft() + QPoint(GutterWidth(), 0);
  const auto View = ShownView();
  if (!View) return Origin;
  // PointOf gives the middle of a cell in viewport coordinates. Half a cell less is its upper left
  // corner, and Origin turns that into the control's own coordinates.
  return Origin + PointOf(View->Cursor()) - QPoint(CellWidth() / 2, LineHeight() / 2);
}

QPoint THostEditControl::PointOf(const TOTAEditPos& Pos) const {
  const auto Core = FCore.lock();
  const auto Buffer = Shown();
  const auto View = ShownView();
  if (!Core || !Buffer || !View) return {};
  const TOTAEditPos Top = View->TopPos();
  std::string_view Bytes;
  std::int32_t Start = 0;
  // For a line the buffer does not have, each column counts as one cell; a line that exists
  // replaces this value with its measured cell.
  std::int32_t Cell = Pos.Col - 1;
  if (Buffer->LineAt(Pos.Line, Bytes, Start)) {
    const QString Line = QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
    Cell = CellOfEdit(Bytes, Pos.Col, Core->TabStops, DisplayCells(Line, Core->TabStops, QFontMetrics(font())));
  }
  return {(Cell - (Top.Col - 1)) * CellWidth() + TextMargin + CellWidth() / 2, (Pos.Line - Top.Line) * LineHeight() + LineHeight() / 2};
}

TOTAEditPos THostEditControl::PositionAt(const QPoint& Point) const {
  const auto Core = FCore.lock();
  const auto Buffer = Shown();
  const auto View = ShownView();
  if (!Core || !Buffer || !View) return {1, 1};
  const TOTAEditPos Top = View->TopPos();
  // A point above the viewport counts as the top row and one below the last line as the last line,
  // so a drag that leaves the control still gives a valid line.
  const std::int32_t LineNo = std::clamp(Top.Line + std::max(Point.y(), 0) / LineHeight(), 1, Buffer->LineCount());
  std::string_view Bytes;
  std::int32_t Start = 0;
  Buffer->LineAt(LineNo, Bytes, Start);
  const QString Line = QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
  const auto Cells = DisplayCells(Line, Core->TabStops, QFontMetrics(font()));
  // The nearest boundary between cells.
  const double At = std::max(static_cast<double>(Point.x() - TextMargin) / CellWidth() + (Top.Col - 1), 0.0);
  std::int32_t Index = 0;
  if (At >= Cells.back()) {
    // Beyond the text each cell counts as one more index, rounded to the nearest: on a line of
    // five one-cell characters, 7.6 cells give 5 + 3 = 8.
    Index = static_cast<std::int32_t>(Line.size()) + static_cast<std::int32_t>(At - Cells.back() + 0.5);
  } else {
    double Best = -1;
    for (std::size_t I = 0; I < Cells.size(); ++I) {
      // The middle of a surrogate pair is no place for the cursor. The size check is needed
      // because Cells has one entry more than the line.
      if (I < static_cast<std::size_t>(Line.size()) && Line[static_cast<qsizetype>(I)].isLowSurrogate()) continue;
      const double Distance = std::abs(Cells[I] - At);
      // A tab over cells 0 to 4 sends a click at 1.5 to its start and one at 2.5 to its end. On a
      // tie the earlier boundary stays, as the comparison is strict.
      if (Best < 0 || Distance < Best) {
        Best = Distance;
        Index = static_cast<std::int32_t>(I);
      }
    }
  }
  return {CharIndexToColumn(Bytes, Index, Core->TabStops), LineNo};
}

void THostEditControl::PaintGutter(QPainter& Painter) const {
  const QPalette& Colours = palette();
  // The background and the dividing line come before the check for a buffer, so an empty editor
  // still shows its gutter.
  Painter.fillRect(FGutter->rect(), Colours.color(QPalette::Window));
  Painter.fillRect(FGutter->width() - 1, 0, 1, FGutter->height(), Colours.color(QPalette::Mid));
  const auto Buffer = Shown();
  const auto View = ShownView();
  if (!Buffer || !View) return;
  const std::int32_t TopLine = View->TopPos().Line;
  const std::int32_t CursorLine = View->Cursor().Line;
  // One row more than fits, so that the line cut off at the bottom gets its number as well.
  const std::int32_t LastLine = std::min(Buffer->LineCount(), TopLine + FGutter->height() / LineHeight() + 1);
  // The numbers keep to the gutter's width: a smaller font when the widest one would not fit.
  const int Room = std::max(FGutter->width() - 5, 1);
  QFont Numbers = font();
  // The last line in sight sets the font size, not the buffer's last: a long buffer shown near its
  // start can keep larger numbers than further down.
  const QString Widest = QString::number(std::max(LastLine, 1));
  for (int Size = Numbers.pointSize(); Size > SmallestGutterPointSize && QFontMetrics(Numbers).horizontalAdvance(Widest) > Room; --Size)
    Numbers.setPointSize(Size - 1);
  Painter.setFont(Numbers);
  for (std::int32_t LineNo = TopLine; LineNo <= LastLine; ++LineNo) {
    Painter.setPen(Colours.color(LineNo == CursorLine ? QPalette::WindowText : QPalette::PlaceholderText));
    // Uses the same row formula as paintEvent; a change to one alone would move the numbers away
    // from their lines.
    const QRect Cell(0, (LineNo - TopLine) * LineHeight(), Room, LineHeight());
    Painter.drawText(Cell, Qt::AlignRight | Qt::AlignVCenter, QString::number(LineNo));
  }
}

void THostEditControl::paintEvent(QPaintEvent*) {
  QPainter Painter(viewport());
  const auto Core = FCore.lock();
  const auto Buffer = Shown();
  const auto View = ShownView();
  if (!Core || !Buffer || !View) return;
  const TOTAEditPos Top = View->TopPos();
  const QFontMetrics Metrics(font());
  Painter.setFont(font());
  const int CellWidth = this->CellWidth();
  const int LineHeight = this->LineHeight();
  // The x of cell 0, negative when scrolled to the right: with cells of 8 pixels and top column 11
  // it is 2 - 80 = -78, which puts cell 10 at 2, the start of the text area.
  const int Left = TextMargin - (Top.Col - 1) * CellWidth;
  const std::int32_t Lines = Buffer->LineCount();
  // The block, in edit positions, when it is shown and valid.
  const TOTAEditPos BlockStart = View->FBlockStart;
  const TOTAEditPos BlockEnd = View->FBlockEnd;
  const bool HasBlock = View->FBlockVisible && EditPosBefore(BlockStart, BlockEnd);
  const QColor Highlight = palette().color(QPalette::Highlight);
  const QColor HighlightedText = palette().color(QPalette::HighlightedText);
  const QColor Text = palette().color(QPalette::Text);
  const int Height = viewport()->height();
  for (std::int32_t LineNo = Top.Line; LineNo <= Lines && (LineNo - Top.Line) * LineHeight < Height; ++LineNo) {
    std::string_view Bytes;
    std::int32_t Start = 0;
    Buffer->LineAt(LineNo, Bytes, Start);
    const QString Line = QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
    const auto Cells = DisplayCells(Line, Core->TabStops, Metrics);
    const int Y = (LineNo - Top.Line) * LineHeight;
    // Equal bounds mean that nothing on this line is selected: no cell passes the test for the
    // highlighted text colour below.
    std::int32_t From = 0;
    std::int32_t To = 0;
    if (HasBlock && LineNo >= BlockStart.Line && LineNo <= BlockEnd.Line) {
      // A touched line starts out fully selected: one of five cells goes from 0 to 6. The column
      // style cuts both sides on each line and the non-inclusive one just its first and last
      // lines; other styles keep whole lines.
      To = Cells.back() + 1;  // the line break is selected too
      if (View->FBlockStyle == btColumn) {
        From = CellOfEdit(Bytes, BlockStart.Col, Core->TabStops, Cells);
        To = CellOfEdit(Bytes, BlockEnd.Col, Core->TabStops, Cells);
      } else if (View->FBlockStyle == btNonInclusive) {
        if (LineNo == BlockStart.Line) From = CellOfEdit(Bytes, BlockStart.Col, Core->TabStops, Cells);
        if (LineNo == BlockEnd.Line) To = CellOfEdit(Bytes, BlockEnd.Col, Core->TabStops, Cells);
      }
      // From the text column on, also where the line's start is scrolled away.
      const int FromX = std::max(Left + From * CellWidth, TextMargin);
      const int ToX = Left + To * CellWidth;
      if (ToX > FromX) Painter.fillRect(FromX, Y, ToX - FromX, LineHeight, Highlight);
    }
    // Only the characters within the viewport's width are drawn.
    const std::int32_t FirstCell = Top.Col - 1;
    const std::int32_t LastCell = FirstCell + viewport()->width() / CellWidth + 1;
    for (qsizetype I = 0; I < Line.size(); ++I) {
      if (Line[I] == QLatin1Char('\t') || Line[I].isLowSurrogate()) continue;
      const std::int32_t Cell = Cells[static_cast<std::size_t>(I)];
      // Cells do not decrease along a line, so the first one beyond the right edge ends the work;
      // a very long line costs no drawing for its unseen tail.
      if (Cell > LastCell) break;
      const qsizetype Length = Line[I].isHighSurrogate() && I + 1 < Line.size() ? 2 : 1;
      // Judged by where the character ends, so a wide one whose left part is scrolled away is
      // still drawn.
      if (Cells[static_cast<std::size_t>(I + Length)] < FirstCell) continue;
      const QString Glyph = Line.mid(I, Length);
      // A character wider than a cell sits in the middle of its cells.
      const int Spare = (Cells[static_cast<std::size_t>(I + Length)] - Cell) * CellWidth - Metrics.horizontalAdvance(Glyph);
      // The first cell of a character decides its colour, so a wide character is not split between
      // two.
      Painter.setPen(Cell >= From && Cell < To ? HighlightedText : Text);
      // A glyph of 13 pixels in two cells of 8 leaves 3 spare and is moved right by 1. drawText
      // takes the baseline, hence the ascent.
      Painter.drawText(Left + Cell * CellWidth + std::max(Spare / 2, 0), Y + Metrics.ascent(), Glyph);
    }
  }
  // The caret: a bar, drawn also when the control has no focus (the screenshots show it).
  const QPoint Caret = PointOf(View->Cursor()) - QPoint(CellWidth / 2, LineHeight / 2);
  // Painted last so that neither highlight nor text covers it. The paler colour without focus
  // tells the user that keys go elsewhere.
  Painter.fillRect(Caret.x(), Caret.y(), 2, LineHeight, palette().color(hasFocus() ? QPalette::Text : QPalette::PlaceholderText));
}

void THostEditControl::keyPressEvent(QKeyEvent* Event) {
  // Modifier keys alone are no keys of the editor.
  switch (Event->key()) {
    case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Shift: case Qt::Key_Meta:
      QAbstractScrollArea::keyPressEvent(Event);
      return;
    default: break;
  }
  // The host's key path works on the top view: this control's view is made it first.
  MakeTop();
  // Brings the core's rows and columns up to this control's size, if it follows, before the key is
  // handled: cursor movement works with them. The sync after Dispatch shows the result.
  SyncFromView();
  FKeyboard.Dispatch(Event->keyCombination().toCombined(), Event->text());
  // Accepted whatever Dispatch did with the key, so that it does not travel on to the parent
  // widgets.
  Event->accept();
  SyncFromView();
}

void THostEditControl::mousePressEvent(QMouseEvent* Event) {
  const auto Core = FCore.lock();
  const auto Buffer = Shown();
  if (Event->button() != Qt::LeftButton || !Core || !Buffer) {
    QAbstractScrollArea::mousePressEvent(Event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  // Setting the focus is not enough: a control that has it already gets no focus event, and its
  // view may no longer be the top one.
  MakeTop();
  SyncFromView();
  // The last argument is true with Shift held, the same value a drag passes, so a Shift-click acts
  // as a drag to that point would.
  MoveCursor(*Core, *Buffer, PositionAt(Event->position().toPoint()), (Event->modifiers() & Qt::ShiftModifier) != 0);
  FDragging = true;
  SyncFromView();
}

void THostEditControl::mouseMoveEvent(QMouseEvent* Event) {
  const auto Core = FCore.lock();
  const auto Buffer = Shown();
  // A drag has to begin with a press in this control. The button state is checked as well, so a
  // flag left over from an unseen release moves nothing.
  if (!FDragging || !(Event->buttons() & Qt::LeftButton) || !Core || !Buffer) return;
  MakeTop();
  MoveCursor(*Core, *Buffer, PositionAt(Event->position().toPoint()), true);
  // Scrolls after the cursor when a drag takes it past the edge; the sync then brings the scroll
  // bars along.
  KeepCursorVisible(*Core, *Buffer);
  SyncFromView();
}

void THostEditControl::mouseReleaseEvent(QMouseEvent* Event) {
  FDragging = false;
  QAbstractScrollArea::mouseReleaseEvent(Event);
}

void THostEditControl::mouseDoubleClickEvent(QMouseEvent* Event) {
  const auto Core = FCore.lock();
  const auto Buffer = Shown();
  if (Event->button() != Qt::LeftButton || !Core || !Buffer) {
    QAbstractScrollArea::mouseDoubleClickEvent(Event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  MakeTop();
  const auto View = Buffer->View();
  const std::string& Bytes = Buffer->Bytes();
  // The word is sought in the buffer's bytes, not in the displayed line, so the position becomes a
  // byte offset first. A negative offset stands for no place in the text and ends the handler.
  const std::int32_t At = Buffer->EditToByte(PositionAt(Event->position().toPoint()), Core->TabStops);
  if (At < 0) return;
  // A word: letters, digits, underscores and every character beyond ASCII.
  const auto Word = [&](std::int32_t I) {
    // Every byte of a multi-byte UTF-8 character is 0x80 or above, so the word's ends do not fall
    // inside one. The cast is needed because isalnum must not be given a negative value.
    const auto C = static_cast<unsigned char>(Bytes[static_cast<std::size_t>(I)]);
    return C >= 0x80 || C == '_' || std::isalnum(C) != 0;
  };
  const auto Size = static_cast<std::int32_t>(Bytes.size());
  // Grows both ways from the click: in "foo bar" offset 5 gives 4 to 7. Offset 3, just behind foo,
  // still gives 0 to 3, because the byte before the click is tested too.
  std::int32_t Start = At;
  std::int32_t End = At;
  while (Start > 0 && Word(Start - 1)) --Start;
  while (End < Size && Word(End)) ++End;
  // Ends any drag, so that moving the mouse with the button still down does not change the word
  // just selected.
  FDragging = false;
  if (Start == End) return;  // no word there: the click placed the cursor
  View->FBlockStyle = btNonInclusive;
  View->FBlockStart = Buffer->ByteToEdit(Start, Core->TabStops);
  View->FBlockEnd = Buffer->ByteToEdit(End, Core->TabStops);
  View->FBlockVisible = true;
  View->Cursor() = View->FBlockEnd;
  Core->ViewChanged();
  SyncFromView();
}

bool THostEditControl::event(QEvent* Event) {
  if (Event->type() == QEvent::ShortcutOverride) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    // Qt asks with ShortcutOverride before it looks for shortcuts. Accepting makes the key come
    // back as an ordinary key press; otherwise a menu or window shortcut with the same keys would
    // take it.
    if (FKeyboard.TakesKey(Key->keyCombination().toCombined(), Key->text())) {
      Event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(Event);
}

void THostEditControl::contextMenuEvent(QContextMenuEvent* Event) {
  // The edit window may sit inside another window (a host program's main window).
  for (QWidget* Parent = parentWidget(); Parent != nullptr; Parent = Parent->parentWidget())
    if (auto* Window = qobject_cast<THostEditWindow*>(Parent)) {
      // Goes to the nearest enclosing edit window. popup returns without waiting for a choice, and
      // a control outside any edit window shows no menu.
      Window->LocalMenu()->popup(Event->globalPos());
      return;
    }
}

// The search box.

THostSearchBox::THostSearchBox(const std::shared_ptr<THostCore>& Core, QWidget* Parent) : QComboBox(Parent), FCore(Core) {
  SetIDEClass(this, QStringLiteral("TComboBox TCustomComboBox"));
  setObjectName(QStringLiteral("SearchTextBox"));
  setEditable(true);
  // Keeps the combo box from adding entries by itself on Enter; the list is filled by Remember,
  // which also sets its order.
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(8);
  setMinimumContentsLength(18);
  setToolTip(QStringLiteral("Search text"));
  // Enter searches once: the combo box would hand the key its edit did not take back to the
  // edit, which would say returnPressed a second time.
  lineEdit()->installEventFilter(this);
}

bool THostSearchBox::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == lineEdit() && Event->type() == QEvent::KeyPress) {
    const int Key = static_cast<QKeyEvent*>(Event)->key();
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
      // Taking the key here stops both the edit and the combo box from seeing it, so one press
      // gives one SearchRequested.
      Event->accept();
      Q_EMIT SearchRequested();
      return true;
    }
  }
  return QComboBox::eventFilter(Watched, Event);
}

void THostSearchBox::keyPressEvent(QKeyEvent* Event) {
  // Covers Enter when it reaches the combo box itself and not its edit, with the same single
  // request.
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    Event->accept();
    Q_EMIT SearchRequested();
    return;
  }
  QComboBox::keyPressEvent(Event);
}

void THostSearchBox::Fire(const TOTANotifyEvent& Handler, const char* What) {
  const auto Core = FCore.lock();
  if (!Core || !Handler) return;
  const TOTANotifyEvent Call = Handler;  // a copy: the handler may replace itself
  Core->Deliver(QLatin1String(What), [&] { Call(this); });
}

void THostSearchBox::showPopup() {
  // Fired before the list opens, so the handler can still fill or change the entries the user is
  // about to see.
  Fire(FOnDropDown, "OnDropDown");
  QComboBox::showPopup();
}

void THostSearchBox::hidePopup() {
  QComboBox::hidePopup();
  Fire(FOnCloseUp, "OnCloseUp");
}

void THostSearchBox::focusInEvent(QFocusEvent* Event) {
  QComboBox::focusInEvent(Event);
  // The focus coming back from the box's own list is no entering.
  if (Event->reason() != Qt::PopupFocusReason) Fire(FOnEnter, "OnEnter");
}

void THostSearchBox::Remember(const QString& Text) {
  if (Text.isEmpty()) return;
  // The whole text has to match, case included: "Foo" and "foo" are separate entries although the
  // search itself treats them alike.
  const int Found = findText(Text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (Found == 0) return;
  // Keeps the latest search first and each text once: with a, b, c in the list, searching for c
  // gives c, a, b.
  if (Found > 0) removeItem(Found);
  insertItem(0, Text);
  // Removing and inserting shift the current index and can change the edit's text; choosing entry
  // 0 puts the searched text back.
  setCurrentIndex(0);
}

// The edit window.

THostEditWindow::THostEditWindow(const std::shared_ptr<THostCore>& Core, THostKeyboard& Keyboard, std::int32_t Window)
    : FCore(Core), FNumber(Window) {
  SetIDEClass(this, QStringLiteral("TEditWindow TDesktopForm TForm"), QStringLiteral("EditorForm.TEditWindow"));
  setObjectName(QStringLiteral("EditWindow_%1").arg(Window));
  // Numbers count from 0 inside and from 1 in the title: window 1 is shown as "Edit window 2".
  setWindowTitle(Window == 0 ? QStringLiteral("Edit window") : QStringLiteral("Edit window %1").arg(Window + 1));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  // The search row: the box and its forward button.
  auto* SearchRow = new QWidget(this);
  SetIDEClass(SearchRow, QStringLiteral("TToolBar"));
  SearchRow->setObjectName(QStringLiteral("SearchToolBar"));
  auto* RowLayout = new QHBoxLayout(SearchRow);
  RowLayout->setContentsMargins(2, 2, 2, 2);
  RowLayout->setSpacing(2);
  FSearchBox = new THostSearchBox(Core, SearchRow);
  RowLayout->addWidget(FSearchBox);
  FSearchButton = new QToolButton(SearchRow);
  SetIDEClass(FSearchButton, QStringLiteral("TToolButton"));
  FSearchButton->setObjectName(QStringLiteral("SearchDnButton"));
  FSearchButton->setText(QStringLiteral("Find Next"));
  FSearchButton->setToolTip(QStringLiteral("Search forward from the cursor"));
  // A click on the button leaves the focus where it was, in the box or in the editor.
  FSearchButton->setFocusPolicy(Qt::NoFocus);
  RowLayout->addWidget(FSearchButton);
  FSearchMessage = new QLabel(SearchRow);
  FSearchMessage->setObjectName(QStringLiteral("SearchMessage"));
  RowLayout->addWidget(FSearchMessage);
  RowLayout->addStretch(1);
  connect(FSearchButton, &QToolButton::clicked, this, [this] { SearchForward(); });
  connect(FSearchBox, &THostSearchBox::SearchRequested, this, [this] { SearchForward(); });
  Layout->addWidget(SearchRow);
  // The code panel holds the editor panel.
  FCodePanel = new QWidget(this);
  SetIDEClass(FCodePanel, QStringLiteral("TPanel"));
  FCodePanel->setObjectName(QStringLiteral("CodePanel"));
  auto* CodeLayout = new QVBoxLayout(FCodePanel);
  CodeLayout->setContentsMargins(0, 0, 0, 0);
  CodeLayout->setSpacing(0);
  FPanel = new QWidget(FCodePanel);
  SetIDEClass(FPanel, QStringLiteral("TPanel"));
  FPanel->setObjectName(QStringLiteral("EditorPanel"));
  auto* PanelLayout = new QVBoxLayout(FPanel);
  PanelLayout->setContentsMargins(0, 0, 0, 0);
  PanelLayout->setSpacing(0);
  FEditControl = new THostEditControl(Core, Keyboard, FPanel, Window);
  PanelLayout->addWidget(FEditControl, 1);
  CodeLayout->addWidget(FPanel, 1);
  Layout->addWidget(FCodePanel, 1);
  FLocalMenu = new THostPopupMenu(Core, this);
  resize(520, 280);
  // Comes after all the widgets are built, since it records just those that exist now. What is
  // added later counts as foreign unless it is marked or HostMade recognises it by its place.
  MarkHostMade(this);
  // Holds the control's direct children, such as the viewport and the gutter, which HostMade uses
  // as known ancestors.
  for (const QObject* Part : FEditControl->children()) FControlParts.insert(Part);
}

bool THostEditWindow::HostMade(const QObject* Object) const {
  if (FHostMade.contains(Object)) return true;
  // Some inner parts, such as the combo box's list, may be created after the marking, so an object
  // below the search box or below one of the control's own parts counts as well. A widget placed
  // later directly in the edit control has no such ancestor and gives False.
  for (const QObject* Parent = Object; Parent != nullptr; Parent = Parent->parent())
    if (Parent == FSearchBox || (Parent != Object && FControlParts.contains(Parent))) return true;
  return false;
}

void THostEditWindow::MarkHostMade(const QObject* Object) {
  FHostMade.insert(Object);
  // findChildren descends through all levels, so marking the top of a finished tree is enough.
  for (const QObject* Child : Object->findChildren<QObject*>()) FHostMade.insert(Child);
}

bool THostEditWindow::SearchForward() {
  const auto Core = FCore.lock();
  const auto Buffer = FEditControl->Shown();
  const auto View = FEditControl->ShownView();
  if (!Core || !Buffer || !View) return false;
  Core->Count(QStringLiteral("searches"));
  const QString Text = FSearchBox->currentText();
  const QByteArray Needle = Text.toUtf8().toLower();
  // Folds A to Z alone and leaves other bytes as they are. The length therefore stays the same,
  // and an offset found in the folded copy is valid in the buffer.
  const auto Lower = [](std::string Bytes) {
    for (char& C : Bytes)
      if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return Bytes;
  };
  const std::string Haystack = Lower(Buffer->Bytes());
  // A hit leaves the cursor at its end, so the next search goes on behind it: for "ab" in "ab ab"
  // the first hit is at 0, the next starts at 2 and finds 3. A cursor that maps to no byte starts
  // from 0.
  const std::int32_t From = std::max(Buffer->EditToByte(View->Cursor(), Core->TabStops), 0);
  const std::string Wanted = Lower(Needle.toStdString());
  // An empty text is not searched for, since find would report it as present right at the cursor.
  std::size_t Found = Needle.isEmpty() ? std::string::npos : Haystack.find(Wanted, static_cast<std::size_t>(From));
  // Nothing below the cursor: the search goes on from the top, and says so.
  const bool Wrapped = Found == std::string::npos && !Needle.isEmpty() && From > 0;
  // Searches the whole buffer and not just the part above the cursor, so a hit that spans the
  // cursor is found too.
  if (Wrapped) Found = Haystack.find(Wanted);
  // Done before the result is looked at: a text that is not found enters the list as well.
  FSearchBox->Remember(Text);
  if (Found == std::string::npos) {
    Core->Count(QStringLiteral("search misses"));
    // An empty search counts as a miss but clears the message, as there is nothing to report.
    FSearchMessage->setText(Needle.isEmpty() ? QString() : QStringLiteral("Search string '%1' not found").arg(Text));
    return false;
  }
  if (Wrapped) Core->Count(QStringLiteral("search wraps"));
  FSearchMessage->setText(Wrapped ? QStringLiteral("Passed the end; continued from the top") : QString());
  const auto Start = static_cast<std::int32_t>(Found);
  // The needle's length is in UTF-8 bytes, the unit of Found, and not in characters.
  const auto End = Start + static_cast<std::int32_t>(Needle.size());
  View->FBlockStyle = btNonInclusive;
  View->FBlockStart = Buffer->ByteToEdit(Start, Core->TabStops);
  View->FBlockEnd = Buffer->ByteToEdit(End, Core->TabStops);
  View->FBlockVisible = true;
  View->Cursor() = View->FBlockEnd;
  ShowLineCentred(*Core, *View, View->FBlockStart.Line);
  View->MoveViewToCursor();  // the columns
  FEditControl->SyncFromView();
  return true;
}

bool THostEditWindow::GoToLine(std::int32_t Line) {
  const auto Core = FCore.lock();
  const auto Buffer = FEditControl->Shown();
  const auto View = FEditControl->ShownView();
  if (!Core || !Buffer || !View) return false;
  Line = std::clamp(Line, 1, std::max(Buffer->LineCount(), 1));
  // Hides the old block, which would otherwise stay highlighted at a place the cursor has left.
  View->FBlockVisible = false;
  View->Cursor() = {1, Line};
  ShowLineCentred(*Core, *View, Line);
  View->MoveViewToCursor();
  FEditControl->SyncFromView();
  return true;
}

void THostEditWindow::SetSyncButton(bool Present) {
  // Asking for the present state does nothing, so repeated calls neither add a second button nor
  // rebuild the panel.
  if (Present == static_cast<bool>(FSyncButton)) return;
  if (!Present) {
    delete FSyncButton.data();
    return;
  }
  auto* Button = new QToolButton(FPanel);
  SetIDEClass(Button, QStringLiteral("TSyncButton TPanel"));
  Button->setObjectName(QStringLiteral("SyncButton"));
  Button->setText(QStringLiteral("Sync Edit"));
  Button->setFocusPolicy(Qt::NoFocus);
  // The edit control stays the panel's last child.
  static_cast<QVBoxLayout*>(FPanel->layout())->insertWidget(0, Button);
  // Children are kept in the order they were added, and setting the parent a widget already has
  // changes nothing, hence the way through null. This also takes the control out of the layout and
  // hides it, so it has to be added and shown again.
  FEditControl->setParent(nullptr);
  FEditControl->setParent(FPanel);
  static_cast<QVBoxLayout*>(FPanel->layout())->addWidget(FEditControl, 1);
  FEditControl->show();
  connect(Button, &QToolButton::clicked, this, [this] {
    const auto Core = FCore.lock();
    if (!Core) return;
    Core->Count(QStringLiteral("sync edits"));
    const auto Buffer = FEditControl->Shown();
    Core->Journal << QStringLiteral("Editor SyncEdit %1").arg(Buffer ? ShortName(Buffer->Name()) : QString());
  });
  FSyncButton = Button;
  // The button is made after the constructor's marking and has to be recorded separately, or
  // HostMade would report it as an add-in's widget.
  MarkHostMade(Button);
}

void THostEditWindow::ShowPage(TEditorPage Page) {
  if (Page == FPage) return;
  // Removes the page shown until now. From the editor page there is none, and deleting null does
  // nothing.
  delete FPageWidget.data();
  FPage = Page;
  if (Page == TEditorPage::Editor) {
    FEditControl->show();
    if (const auto Core = FCore.lock()) Core->Journal << QStringLiteral("Editor page Editor");
    return;
  }
  struct TPageDef {
    const char* ClassNames;
    const char* Name;
    const char* Text;
  };
  // Indexed by the value of TEditorPage, so the entries must keep that order. The empty first one
  // holds the place of Editor, which has returned before this point.
  static const TPageDef Defs[] = {{"", "", ""},
                                  {"TEditorFormDesigner", "FormDesigner", "Form designer"},
                                  {"TWelcomePageFrame TFrame", "WelcomePage", "Welcome page"},
                                  {"TFileHistoryFrame TFrame", "FileHistory", "File history"},
                                  {"TDisassemblyView", "Disassembly", "Disassembly"}};
  const TPageDef& Def = Defs[static_cast<int>(Page)];
  auto* Widget = new QLabel(QLatin1String(Def.Text), FPanel);
  SetIDEClass(Widget, QLatin1String(Def.ClassNames));
  Widget->setObjectName(QLatin1String(Def.Name));
  Widget->setAlignment(Qt::AlignCenter);
  // The edit control is hidden and not destroyed, so going back to the editor page just shows it
  // again, and pointers to it stay valid.
  FEditControl->hide();
  FPanel->layout()->addWidget(Widget);
  FPageWidget = Widget;
  MarkHostMade(Widget);
  if (const auto Core = FCore.lock()) Core->Journal << QStringLiteral("Editor page %1").arg(QLatin1String(Def.Name));
}

// The message view.

THostMessageView::THostMessageView(const std::shared_ptr<THostCore>& Core) : FCore(Core) {
  SetIDEClass(this, QStringLiteral("TMsgWindow TDockableForm"));
  setObjectName(QStringLiteral("MessageView"));
  setWindowTitle(QStringLiteral("Messages"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  FTree = new QTreeWidget(this);
  FTree->setHeaderLabels({QStringLiteral("Message"), QStringLiteral("File"), QStringLiteral("Line")});
  FTree->header()->setStretchLastSection(false);
  FTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  Layout->addWidget(FTree);
  resize(520, 200);
}

void THostMessageView::Refresh() {
  // The tree is rebuilt from the core's lists each time, so items, selection and folding from
  // before do not survive. Without a core it stays empty.
  FTree->clear();
  const auto Core = FCore.lock();
  if (!Core) return;
  // Maps a group's name to its item for the messages below; if two groups share a name, messages
  // go under the later one.
  std::map<QString, QTreeWidgetItem*> Groups;
  for (const auto& Group : Core->MessageGroups) {
    auto* Item = new QTreeWidgetItem(FTree, {Group->Name()});
    Item->setFirstColumnSpanned(true);
    Groups[Group->Name()] = Item;
  }
  std::vector<QTreeWidgetItem*> Items;
  for (const TToolMessage& Message : Core->Messages) {
    // Parent counts messages from 1: a value of 2 means Items[1]. It is taken only when that item
    // exists already, so a parent has to come before its children; other values place the message
    // under its group. An unknown group name gives null here, and the message becomes a top-level
    // item with text alone.
    QTreeWidgetItem* Parent = Message.Parent > 0 && static_cast<std::size_t>(Message.Parent) <= Items.size()
                                  ? Items[static_cast<std::size_t>(Message.Parent) - 1]
                                  : Groups[Message.Group];
    const QString Text = Message.Prefix.isEmpty() ? Message.Text : Message.Prefix + QLatin1Char(' ') + Message.Text;
    // A line number means something only beside a file.
    auto* Item = Parent != nullptr ? new QTreeWidgetItem(Parent, {Text, ShortName(Message.FileName), !Message.FileName.isEmpty() && Message.Line > 0 ? QString::number(Message.Line) : QString()})
                                   : new QTreeWidgetItem(FTree, {Text});
    // One item per message, in the same order, keeps the positions in Items equal to the numbers
    // that Parent refers to.
    Items.push_back(Item);
  }
  FTree->expandAll();
}

}  // namespace kyx::ota::host
