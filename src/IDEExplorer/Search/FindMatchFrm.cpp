/*
 * Shows the result of a search step in a small frameless window: labels for the text and the
 * occurrence, and a list of neighbouring matches. ShowIdentifierSearchStatus fills labels and list
 * first, then measures and lays out the panels, then places and shows the window, because each
 * stage uses the sizes of the one before. Closing by timer, defocus, Escape, menu or row click
 * goes through CloseWindow, and the hide event then stops the timer and tracking and saves the
 * state. The searcher is not kept, so a later row click works from values stored in the list and
 * the form.
 */
#include "IDEExplorer/Search/FindMatchFrm.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/DefocusTrackers.h"
#include "Controls/Kyx.ListView.Helper.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/IdentifierSearchMatches.h"
#include "IDEExplorer/Search/FindIdentFrm.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Themes.h"
#include "World/AppExceptions.h"
#include "World/Dictionaries.h"
#include "World/Timers.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cstdint>
#include <memory>

namespace kyx {

namespace {

// ContentWidth and ArrangePanels both build on this margin; a change reaches the measured and the
// laid-out width together.
constexpr int Margin = 4;
constexpr int MinSourceWidth = 250;
constexpr int MaxSourceWidth = 400;
// What the cursor position is moved by, each way.
constexpr int AnchorOffset = 16;
// The key under which tracking is started and stopped. It differs from the hint window's key, so
// the two windows do not end each other's tracking.
const QString MatchTrackerOwner = QStringLiteral("TIdentFindMatchForm");

// Must be emptied while the QApplication still exists, because a widget cannot outlive it.
std::unique_ptr<TIdentFindMatchForm> GIdentFindMatchForm;

QLabel* BoldLabel(const QString& Text, QWidget* Parent) {
  auto* label = new QLabel(Text, Parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// Without autoFillBackground a child widget shows its parent's background and the palette colour
// set here would not appear.
void FillBackground(QWidget* Widget, TColor Color) {
  QPalette palette = Widget->palette();
  palette.setColor(QPalette::Window, ColorToQColor(TKyxStyle::MapSystemColor(Color)));
  Widget->setPalette(palette);
  Widget->setAutoFillBackground(true);
}

int TextWidth(const QLabel* Label) { return QFontMetrics(Label->font()).horizontalAdvance(Label->text()); }

}  // namespace

// With 20 matches and ContextSize 2, Current 5 gives 3..7. Near an end the window shifts instead
// of shrinking: Current 1 gives 0..4 and Current 19 gives 15..19. With only 3 matches, Current 0
// first gives 0..4, then End is cut to 2 and Start is held at 0, so the whole list is shown.
bool IdentContextRange(int Current, int Count, int ContextSize, int& Start, int& End) {
  Start = 0;
  End = -1;
  if (ContextSize <= 0 || Current < 0 || Current >= Count) return false;
  Start = Current - ContextSize;
  End = Start + 2 * ContextSize;
  if (Start < 0) {
    Start = 0;
    End = 2 * ContextSize;
  }
  if (End >= Count) {
    End = Count - 1;
    Start = std::max(0, End - 2 * ContextSize);
  }
  return true;
}

// The top and left edges are corrected last so that they win when Rect is larger than the area. In
// an area with rows 0..1079, a rectangle 1200 high at top 100 is first moved up to top -120, then
// down to 0, which keeps the header with its button reachable. An invalid area leaves Rect as it
// is.
QRect KeepInsideWorkArea(const QRect& Rect, const QRect& WorkArea) {
  QRect result = Rect;
  if (!WorkArea.isValid()) return result;
  if (result.bottom() > WorkArea.bottom()) result.moveBottom(WorkArea.bottom());
  if (result.right() > WorkArea.right()) result.moveRight(WorkArea.right());
  if (result.top() < WorkArea.top()) result.moveTop(WorkArea.top());
  if (result.left() < WorkArea.left()) result.moveLeft(WorkArea.left());
  return result;
}

// --- the window ------------------------------------------------------------------------------

TIdentFindMatchForm::TIdentFindMatchForm(QWidget* AOwner)
    : TFormEx(AOwner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("IdentFindMatchForm"));
  setWindowTitle(QStringLiteral("Find identifier"));
  // Keeps the keyboard focus in the editor while the window appears; the NoFocus policies on the
  // button and the list serve the same end when they are clicked.
  setAttribute(Qt::WA_ShowWithoutActivating);
  SetPopupMode(pmNone);

  FMainPanel = new QFrame(this);
  FMainPanel->setObjectName(QStringLiteral("MainPanel"));
  FMainPanel->setFrameShape(QFrame::Box);

  FHeaderPnl = new QFrame(FMainPanel);
  FHeaderPnl->setObjectName(QStringLiteral("HeaderPnl"));
  FHeaderLbl = BoldLabel(QStringLiteral("Find Identifier"), FHeaderPnl);
  FHeaderLbl->setObjectName(QStringLiteral("HeaderLbl"));
  FOptionsBtn = new QToolButton(FHeaderPnl);
  FOptionsBtn->setObjectName(QStringLiteral("OptionsBtn"));
  FOptionsBtn->setArrowType(Qt::DownArrow);
  FOptionsBtn->setToolTip(QStringLiteral("Options..."));
  FOptionsBtn->setAutoRaise(true);
  FOptionsBtn->setFocusPolicy(Qt::NoFocus);

  FSearchPanel = new QFrame(FMainPanel);
  FSearchPanel->setObjectName(QStringLiteral("SearchPanel"));
  FSearchCaption = new QLabel(QStringLiteral("Search"), FSearchPanel);
  FSearchLbl = BoldLabel(QString(), FSearchPanel);
  FSearchLbl->setObjectName(QStringLiteral("SearchLbl"));

  FMatchPanel = new QFrame(FMainPanel);
  FMatchPanel->setObjectName(QStringLiteral("MatchPanel"));
  FMatchCaption = new QLabel(QStringLiteral("Match"), FMatchPanel);
  FOccurencesLbl = BoldLabel(QString(), FMatchPanel);
  FOccurencesLbl->setObjectName(QStringLiteral("OccurencesLbl"));

  FContextPanel = new QFrame(FMainPanel);
  FContextPanel->setObjectName(QStringLiteral("ContextPanel"));
  FListView = new TListViewEx(FContextPanel);
  FListView->setObjectName(QStringLiteral("ListView"));
  FListView->SetViewStyle(vsReport);
  FListView->SetReadOnly(true);
  FListView->SetRowSelect(true);
  FListView->SetHideSelection(false);
  FListView->setFocusPolicy(Qt::NoFocus);
  // The order matters to UpdateContextList and RowClicked: "#" is the item's caption, "Line" its
  // sub-item 0 and "Source" its sub-item 1.
  for (const char* caption : {"#", "Line", "Source"}) FListView->Columns().Add()->SetCaption(QLatin1String(caption));
  if (QAbstractItemView* view = FListView->View()) {
    // With no scroll bars, ListHeight has to make room for the full set of rows.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFocusPolicy(Qt::NoFocus);
  }
  FListView->OnClick = [this](TObject*) { RowClicked(); };

  FHideTimer = new TOneShotTimer(this);
  // Only a starting value; ShowIdentifierSearchStatus replaces it with AutoHideTime.
  FHideTimer->SetInterval(4000);
  FHideTimer->OnTimer = [this](TTimerPoolComponent*) { CloseWindow(); };

  FPopup = new QMenu(this);
  FPopup->setObjectName(QStringLiteral("Popup"));
  // Wraps a menu command so that OptionsBtnClick can tell a chosen command from a dismissed menu.
  // The flag is set before Run, so it also holds when Run throws.
  auto command = [this](QAction* Item, auto Run) {
    connect(Item, &QAction::triggered, this, GuardedSlot([this, Run] {
              FCommandRan = true;
              Run();
            }));
  };
  FShowContextItem = FPopup->addAction(QStringLiteral("Show context"));
  FShowContextItem->setCheckable(true);
  // Toggles the form's own flag rather than reading the item's check mark, which Qt has already
  // flipped by the time triggered arrives.
  command(FShowContextItem, [this] { SetContextCollapsed(!FContextCollapsed); });
  FShowHeadersItem = FPopup->addAction(QStringLiteral("Show context headers"));
  FShowHeadersItem->setCheckable(true);
  command(FShowHeadersItem, [this] { SetContextHeader(!ContextHeader()); });
  FPopup->addSeparator();
  FCaseSensitiveItem = FPopup->addAction(QStringLiteral("Case sensitive search"));
  FCaseSensitiveItem->setCheckable(true);
  command(FCaseSensitiveItem, [] {
    TIdentifierSearchOptions& options = IdentifierSearchOptions();
    options.SetCaseSensitive(!options.CaseSensitive());
  });
  FPlainTextItem = FPopup->addAction(QStringLiteral("Plain text search"));
  FPlainTextItem->setCheckable(true);
  command(FPlainTextItem, [] {
    TIdentifierSearchOptions& options = IdentifierSearchOptions();
    options.SetPlainText(!options.PlainText());
  });
  FAdvancedItem = FPopup->addAction(QStringLiteral("Advanced Options..."));
  command(FAdvancedItem, [this] {
    // Closed first, because this window stays on top and could cover the options dialog. The
    // second CloseWindow, from OptionsBtnClick, then finds it hidden and only stops the tracking.
    CloseWindow();
    EnvOptionsRegistry().Execute(QStringLiteral("Searching"));
  });
  FPopup->addSeparator();
  FCloseItem = FPopup->addAction(QStringLiteral("Close window"));
  command(FCloseItem, [this] { CloseWindow(); });
  connect(FPopup, &QMenu::aboutToShow, this, GuardedSlot([this] { UpdatePopupItems(); }));
  connect(FOptionsBtn, &QToolButton::clicked, this, GuardedSlot([this] { OptionsBtnClick(); }));

  // The label covers most of the header panel and receives the mouse there, so both are watched
  // for dragging.
  FHeaderPnl->installEventFilter(this);
  FHeaderLbl->installEventFilter(this);

  ApplyColors();
  if (!FormStateStore().GetFormState(this)) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center());
  }
  // Comes before ArrangePanels, since the collapsed flag and the column headers decide which
  // panels show and how high they are.
  GuardedCall([this] { FormStateStore().GetCustomFormStateAsDictionary(this); });
  ArrangePanels(width());
}

TIdentFindMatchForm::~TIdentFindMatchForm() {
  // The child widgets are deleted only after this destructor body, so the filters come off while
  // the form is still complete.
  FHeaderPnl->removeEventFilter(this);
  FHeaderLbl->removeEventFilter(this);
  StopDefocusTracking(MatchTrackerOwner);
}

void TIdentFindMatchForm::InitImages() {
  TCustomImageList* images = GetImageList(16, this);
  // Without an image list FImgSelected stays -1, the same index the other rows use for no image,
  // and the current row is marked by its selection alone.
  if (!images) return;
  FListView->SetSmallImages(images);
  FImgSelected = LoadImage(images, QStringLiteral("Expand Right"));
}

void TIdentFindMatchForm::KyxStyleChanged() {
  TFormEx::KyxStyleChanged();
  ApplyColors();
}

void TIdentFindMatchForm::ApplyColors() {
  FillBackground(FHeaderPnl, clInactiveCaption);
  FillBackground(FMatchPanel, clBtnFace);
  // The header's texts on the caption colour, darker or lighter where the pair does not read.
  const QColor caption = ColorToQColor(TKyxStyle::MapSystemColor(clInactiveCaption));
  const QColor black(Qt::black), white(Qt::white);
  // The last argument is whichever of black and white has the higher contrast to the caption
  // colour.
  const QColor captionText = ReadableGrey(ColorToQColor(TKyxStyle::MapSystemColor(clInactiveCaptionText)), caption,
                                          ColorContrast(black, caption) > ColorContrast(white, caption) ? black : white);
  for (QWidget* widget : {static_cast<QWidget*>(FHeaderLbl), static_cast<QWidget*>(FOptionsBtn)}) {
    QPalette palette = widget->palette();
    // The label draws with WindowText and the button with ButtonText; setting both roles lets one
    // loop serve the two widgets.
    palette.setColor(QPalette::WindowText, captionText);
    palette.setColor(QPalette::ButtonText, captionText);
    widget->setPalette(palette);
  }
}

bool TIdentFindMatchForm::ContextHeader() const { return FListView->ShowColumnHeaders(); }

void TIdentFindMatchForm::SetContextHeader(bool Value) {
  FListView->SetShowColumnHeaders(Value);
  // The column headers are part of ListHeight, so showing or hiding them changes the window's
  // height.
  UpdateLayout();
}

void TIdentFindMatchForm::SetContextCollapsed(bool Value) {
  FContextCollapsed = Value;
  UpdateLayout();
}

// The order of calls is fixed by what they read: UpdateLayout measures the label texts and list
// columns, so they are filled before it, and PlaceWindow needs the final size to keep the window
// on the screen. The timer is stopped at the start so that a countdown left from an earlier step
// cannot hide the new result.
void TIdentFindMatchForm::ShowIdentifierSearchStatus(TIdentifierSearcher& Searcher) {
  const TIdentifierSearchOptions& options = IdentifierSearchOptions();
  FHideTimer->SetInterval(options.AutoHideTime());
  FHideTimer->SetEnabled(false);
  // Kept for RowClicked, which runs later without the searcher and needs the length of the match
  // to show.
  FSearchTextLength = int(Searcher.Matches().SearchText().length());
  FSearchLbl->setText(Searcher.Matches().SearchText());
  UpdateContextList(Searcher);
  UpdateOccurences(Searcher);
  UpdateLayout();
  TPoint cursor{};
  const bool hasCursor = Searcher.EditorInterface() && Searcher.EditorInterface()->GetCursorScreenPos(cursor);
  PlaceWindow(hasCursor, QPoint(cursor.X, cursor.Y));
  FOpacity = options.FeedbackOpacity();
  setWindowOpacity(FOpacity / 255.0);
  show();
  raise();
  StartDefocusTracking(this, WM_TRACKER_DEFOCUS, MatchTrackerOwner, nullptr);
  // Stopped again because an activation change during show() may have started it in changeEvent.
  // The countdown is meant to begin when the user leaves the window, not when it appears.
  FHideTimer->SetEnabled(false);
}

void TIdentFindMatchForm::UpdateContextList(TIdentifierSearcher& Searcher) {
  const int contextSize = IdentifierSearchOptions().ContextSize();
  FContextVisible = contextSize > 0;
  FContextPanel->setVisible(ContextShown());
  // Old rows may stay in the list here; they do no harm to the size, because ContextShown is false
  // and the layout then ignores the list.
  if (!FContextVisible) return;
  TIdentifierSearchMatches& matches = Searcher.Matches();
  const int current = Searcher.CurrentMatch();
  FListView->Items().BeginUpdate();
  FListView->Items().Clear();
  int start = 0;
  int end = -1;
  TListItem* currentItem = nullptr;
  if (IdentContextRange(current, matches.Count(), contextSize, start, end)) {
    for (int i = start; i <= end; ++i) {
      TIdentifierSearchMatch* match = matches.Items(i);
      TListItem* item = FListView->Items().Add();
      item->SetCaption(QString::number(i + 1));
      item->SubItems().Add(QString::number(match->LineNumber() + 1));
      item->SubItems().Add(match->Source());
      // The column number itself is stored in the pointer-sized field, not an address. Nothing is
      // allocated or freed for it, and RowClicked casts it back the same way.
      item->SetData(reinterpret_cast<void*>(intptr_t(match->Column())));
      item->SetImageIndex(i == current ? FImgSelected : -1);
      if (i == current) currentItem = item;
    }
  }
  FListView->Items().EndUpdate();
  // Selected only after EndUpdate, when the list is complete. currentItem stays null when there is
  // no valid current match, as in an empty result.
  if (currentItem) {
    currentItem->SetSelected(true);
    currentItem->SetFocused(true);
    currentItem->MakeVisible(false);
  }
  // The columns fit their texts; the source column stays within its bounds.
  if (QTreeView* view = FListView->ReportView()) {
    for (int column = 0; column < 2; ++column) {
      view->resizeColumnToContents(column);
      // The caption's width counts even while the headers are hidden, so the column is already
      // wide enough when they are turned on.
      FListView->Columns()[column]->SetWidth(std::max(view->columnWidth(column), view->header()->sectionSizeHint(column)));
    }
    view->resizeColumnToContents(2);
    // A source column of 180 pixels becomes 250 and one of 900 becomes 400, so a long source line
    // cannot stretch the window without limit.
    FListView->Columns()[2]->SetWidth(std::clamp(view->columnWidth(2), MinSourceWidth, MaxSourceWidth));
  }
}

void TIdentFindMatchForm::UpdateOccurences(TIdentifierSearcher& Searcher) {
  const TIdentifierSearcherState state = Searcher.CurrentState();
  switch (state) {
    case issFirst:
      FOccurencesLbl->setText(QStringLiteral("First match - no further matches found"));
      break;
    case issLast:
      FOccurencesLbl->setText(QStringLiteral("Last match - no further matches found"));
      break;
    default:
      FOccurencesLbl->setText(QStringLiteral("%1 of %2").arg(Searcher.CurrentMatch() + 1).arg(Searcher.Matches().Count()));
      break;
  }
  // Only issSearching gets the normal text colour; other states stand out. With the IDE style the
  // system highlight text colour is used, otherwise the colour from the options.
  if (state == issSearching)
    FOccurencesColor = clWindowText;
  else if (TKyxStyle::IsIDEStyle())
    FOccurencesColor = clHighlightText;
  else
    FOccurencesColor = IdentifierSearchOptions().WindowEOFColor();
  QPalette palette = FOccurencesLbl->palette();
  palette.setColor(QPalette::WindowText, ColorToQColor(TKyxStyle::MapSystemColor(FOccurencesColor)));
  FOccurencesLbl->setPalette(palette);
}

// Rows are taken to be equally high, so the first one stands for the rest. A header of 24, five
// rows of 18 and a frame width of 1 give 24 + 90 + 2 + 2 = 118. An empty list still gets the
// header's height, or at least 2.
int TIdentFindMatchForm::ListHeight() const {
  const int header = TListViewHelper::GetHeaderHeight(*FListView);
  const int rows = FListView->Items().Count();
  if (rows == 0) return std::max(header, 2);
  QAbstractItemView* view = FListView->View();
  const int rowHeight = view ? std::max(view->sizeHintForRow(0), 1) : QFontMetrics(font()).height() + 4;
  return header + rows * rowHeight + 2 * FListView->frameWidth() + 2;
}

// Takes the widest of the header, the search row, the match row and, if shown, the list. The
// caption width is computed by the same formula as in ArrangePanels; if the two drift apart, texts
// are cut off. The final 2 pixels are the left and right border that ArrangePanels subtracts
// again.
int TIdentFindMatchForm::ContentWidth() const {
  const QFontMetrics captions(FSearchCaption->font());
  const int captionWidth = std::max(captions.horizontalAdvance(FSearchCaption->text()),
                                    captions.horizontalAdvance(FMatchCaption->text())) + 12;
  int width = Margin + TextWidth(FHeaderLbl) + 12 + FOptionsBtn->sizeHint().width() + Margin;
  width = std::max(width, Margin + captionWidth + TextWidth(FSearchLbl) + Margin);
  width = std::max(width, Margin + captionWidth + TextWidth(FOccurencesLbl) + Margin);
  if (ContextShown()) {
    int rowWidth = 0;
    for (int column = 0; column < FListView->Columns().Count(); ++column) rowWidth += FListView->Columns()[column]->Width();
    width = std::max(width, Margin + rowWidth + 2 + 2 * FListView->frameWidth() + Margin);
  }
  return width + 2;
}

// Stacks the panels downwards with y as the running top edge, starting at 1 to leave room for the
// border. With a header of 24 and rows of 20 the tops are 1, 25 and 45, and the context starts at
// 65. Hidden context gives a height of 66; a list of 118 gives 65 + 4 + 118 + 4 + 1 = 192. Widths
// are held at 0 or more, as a narrow client width could make them negative.
int TIdentFindMatchForm::ArrangePanels(int ClientWidth) {
  const int rowHeight = QFontMetrics(FHeaderLbl->font()).height() + 6;
  const int inner = ClientWidth - 2;
  const QFontMetrics captions(FSearchCaption->font());
  const int captionWidth = std::max(captions.horizontalAdvance(FSearchCaption->text()),
                                    captions.horizontalAdvance(FMatchCaption->text())) + 12;
  const QSize button = FOptionsBtn->sizeHint();
  const int headerHeight = std::max(rowHeight, button.height()) + 2;
  int y = 1;
  FHeaderPnl->setGeometry(1, y, inner, headerHeight);
  FHeaderLbl->setGeometry(Margin, 0, std::max(0, inner - button.width() - 2 * Margin), headerHeight);
  FOptionsBtn->setGeometry(inner - button.width() - 2, (headerHeight - button.height()) / 2, button.width(), button.height());
  y += headerHeight;
  FSearchPanel->setGeometry(1, y, inner, rowHeight);
  FSearchCaption->setGeometry(Margin, 0, captionWidth, rowHeight);
  FSearchLbl->setGeometry(Margin + captionWidth, 0, std::max(0, inner - captionWidth - 2 * Margin), rowHeight);
  y += rowHeight;
  FMatchPanel->setGeometry(1, y, inner, rowHeight);
  FMatchCaption->setGeometry(Margin, 0, captionWidth, rowHeight);
  FOccurencesLbl->setGeometry(Margin + captionWidth, 0, std::max(0, inner - captionWidth - 2 * Margin), rowHeight);
  y += rowHeight;
  int height = y;
  if (ContextShown()) {
    const int listHeight = ListHeight();
    FContextPanel->setGeometry(1, y, inner, Margin + listHeight);
    FListView->setGeometry(Margin, Margin, std::max(0, inner - 2 * Margin), listHeight);
    height = y + Margin + listHeight + 4;
  }
  FContextPanel->setVisible(ContextShown());
  FMainPanel->setGeometry(0, 0, ClientWidth, height + 1);
  return height + 1;
}

void TIdentFindMatchForm::UpdateLayout() {
  const int width = ContentWidth();
  // Position and size are read before setFixedSize, since the move below needs the old values.
  const QPoint before = pos();
  const QSize old = size();
  const int height = ArrangePanels(width);
  // The anchor option is consulted only once the identifier searcher has started; until then the
  // top left corner is the one kept.
  const TWindowAnchorPos anchor = IdentifierSearcherStarted() ? IdentifierSearchOptions().FeedbackAnchor() : wapTopLeft;
  setFixedSize(width, height);
  // A window never laid out has no size to keep a corner of.
  if (!FLaidOut) {
    FLaidOut = true;
    return;
  }
  int left = before.x();
  int top = before.y();
  // Growing from 100 to 160 at top 500 moves the top to 440, so the bottom edge stays at 600.
  // Shrinking works the same way with a negative difference, and the right anchors do it for the
  // width.
  if (anchor == wapBottomLeft || anchor == wapBottomRight) top -= height - old.height();
  if (anchor == wapTopRight || anchor == wapBottomRight) left -= width - old.width();
  move(left, top);
}

void TIdentFindMatchForm::PlaceWindow(bool HasCursorPos, const QPoint& CursorPos) {
  QPoint anchor;
  if (IdentifierSearchOptions().AutoPositionWindow())
    anchor = HasCursorPos ? CursorPos : QCursor::pos();
  else
    anchor = pos() - QPoint(AnchorOffset, AnchorOffset);
  anchor += QPoint(AnchorOffset, AnchorOffset);
  QScreen* screen = QGuiApplication::screenAt(anchor);
  // An anchor outside the screens, for example after a monitor was unplugged, falls back to the
  // primary screen, and KeepInsideWorkArea brings the window back into view.
  if (!screen) screen = QGuiApplication::primaryScreen();
  QRect frame = frameGeometry();
  frame.moveTopLeft(anchor);
  if (screen) frame = KeepInsideWorkArea(frame, screen->availableGeometry());
  move(frame.topLeft());
}

void TIdentFindMatchForm::UpdatePopupItems() {
  FShowContextItem->setEnabled(FContextVisible);
  FShowContextItem->setChecked(!FContextCollapsed);
  FShowHeadersItem->setChecked(ContextHeader());
  FCaseSensitiveItem->setChecked(IdentifierSearchOptions().CaseSensitive());
  FPlainTextItem->setChecked(IdentifierSearchOptions().PlainText());
}

void TIdentFindMatchForm::OptionsBtnClick() {
  // The opening menu could otherwise count as the user turning elsewhere and close the window
  // beneath it. The next search step starts the tracking again.
  StopDefocusTracking(MatchTrackerOwner);
  UpdatePopupItems();
  FCommandRan = false;
  FPopup->exec(FOptionsBtn->mapToGlobal(QPoint(0, FOptionsBtn->height())));
  // exec returns only after the menu has closed and the chosen command has run, so the flag is
  // final here. A dismissed menu leaves the window open.
  if (FCommandRan) CloseWindow();
}

void TIdentFindMatchForm::RowClicked() {
  TListItem* item = FListView->Selected();
  // A click beside the rows can leave nothing selected, and the line number is read from sub-item
  // 0, so both are checked.
  if (!item || item->SubItems().Count() < 1) return;
  const int line = item->SubItems()[0].toInt() - 1;
  const int column = int(reinterpret_cast<intptr_t>(item->Data()));
  const int length = FSearchTextLength;
  IdentifierSearchContext()->ShowSearchMatch(QString(), line, column, length);
  CloseWindow();
}

// hide() leads to hideEvent, which does the clean-up and the saving, so closing by another route
// is covered as well. A window already hidden gets no such event, hence the direct stop of the
// tracking.
void TIdentFindMatchForm::CloseWindow() {
  if (isVisible()) hide();
  else StopDefocusTracking(MatchTrackerOwner);
}

void TIdentFindMatchForm::reject() { CloseWindow(); }

void TIdentFindMatchForm::hideEvent(QHideEvent* Event) {
  FHideTimer->SetEnabled(false);
  StopDefocusTracking(MatchTrackerOwner);
  // Saved only in the normal state, so that a minimised or maximised geometry does not replace the
  // user's placement.
  if (windowState() == Qt::WindowNoState) GuardedCall([this] {
      FormStateStore().SaveFormState(this);
      FormStateStore().SaveCustomStateAsDictionary(this);
    });
  TFormEx::hideEvent(Event);
}

void TIdentFindMatchForm::GetCustomFormStateAsDictionary(TDictionary& Dictionary) {
  Dictionary.ForceValue(SPropContextCollapsed.toString(), FContextCollapsed ? QStringLiteral("True") : QStringLiteral("False"));
  Dictionary.ForceValue(SPropContextHeader.toString(), ContextHeader() ? QStringLiteral("True") : QStringLiteral("False"));
}

// Missing entries keep the present values. The fields are set without the form's setters, which
// would run UpdateLayout; the constructor arranges the panels afterwards.
void TIdentFindMatchForm::SetCustomFormStateAsDictionary(TDictionary& Dictionary) {
  FContextCollapsed = Dictionary.AsBooleanDef(SPropContextCollapsed.toString(), FContextCollapsed);
  FListView->SetShowColumnHeaders(Dictionary.AsBooleanDef(SPropContextHeader.toString(), ContextHeader()));
}

bool TIdentFindMatchForm::event(QEvent* Event) {
  if (Event->type() == TDefocusEvent::EventType()) {
    if (static_cast<TDefocusEvent*>(Event)->Msg == WM_TRACKER_DEFOCUS) {
      GuardedCall([this] { CloseWindow(); });
      return true;
    }
  }
  // Escape arrives here only once the user has activated the window, since showing it leaves the
  // focus in the editor. Returning true keeps the base class from handling the key too.
  if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
    GuardedCall([this] { CloseWindow(); });
    return true;
  }
  return TFormEx::event(Event);
}

// Activating the window stops the countdown, so coming back in time keeps it open. The visibility
// test keeps a hidden window from starting the timer.
void TIdentFindMatchForm::changeEvent(QEvent* Event) {
  if (Event->type() == QEvent::ActivationChange && isVisible()) {
    // An activated window closes AutoHideTime ms after the user left it.
    FHideTimer->SetEnabled(!isActiveWindow());
  }
  TFormEx::changeEvent(Event);
}

// Lets the user drag the window by its header, as a frameless window has no title bar. A left
// press starts the drag and the release ends it; handled events are consumed, while others go on
// to the base class.
bool TIdentFindMatchForm::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type type = Event->type();
  if ((Watched == FHeaderPnl || Watched == FHeaderLbl) &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)) {
    auto* mouse = static_cast<QMouseEvent*>(Event);
    switch (Event->type()) {
      case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
          FDragging = true;
          // The distance from the window's corner to the mouse stays constant during the drag.
          // With the window at (300, 200) and a press at (340, 210) it is (40, 10), so moving the
          // mouse to (500, 400) puts the window at (460, 390).
          FDragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
          return true;
        }
        break;
      case QEvent::MouseMove:
        if (FDragging) {
          move(mouse->globalPosition().toPoint() - FDragOffset);
          return true;
        }
        break;
      case QEvent::MouseButtonRelease:
        if (FDragging) {
          FDragging = false;
          return true;
        }
        break;
      default:
        break;
    }
  }
  return TFormEx::eventFilter(Watched, Event);
}

// --- the one window ---------------------------------------------------------------------------

TIdentFindMatchForm& IdentFindMatchForm() {
  if (!GIdentFindMatchForm) {
    GIdentFindMatchForm = std::make_unique<TIdentFindMatchForm>();
    // Called after construction, when virtual calls reach this class's overrides; from a base
    // constructor they would not.
    GIdentFindMatchForm->Init();
  }
  return *GIdentFindMatchForm;
}

bool IdentFindMatchFormExists() { return bool(GIdentFindMatchForm); }

// Destroying the window also ends its tracking. A later IdentFindMatchForm call makes a new one,
// so references obtained before must not be used afterwards.
void FreeIdentFindMatchForm() { GIdentFindMatchForm.reset(); }

void ShowFindMatchStatus(TIdentifierSearcher& Searcher) { IdentFindMatchForm().ShowIdentifierSearchStatus(Searcher); }

}  // namespace kyx
