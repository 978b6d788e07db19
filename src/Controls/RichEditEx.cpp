/*
 * Implements a rich edit with links, a hint panel, a page control and a status bar on top of Qt
 * widgets. The rich edit keeps no list of links: colouring, clicks and the mouse cursor each run
 * FindUrls on the text of a block, so what looks like a link is also what answers. The hint panel
 * measures and paints its caption with the same flags and insets, which keeps the requested height
 * and the drawn text in step. The status bar works out panel rectangles from the widths on demand,
 * and the point stored by a mouse press decides which panel a later click reports.
 */
#include "Controls/RichEditEx.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/Kyx.Bevel.h"
#include "Platform/Vcl/Themes.h"
#include "Platform/Windows/ShellApi.h"
#include "World/AppExceptions.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QSyntaxHighlighter>
#include <QToolTip>

namespace kyx {

// --- rich edit ------------------------------------------------------------------------------

// Shows the links of each block in the link colour, underlined. The formats live in the
// layout only: the text, its undo history and its modified flag stay untouched.
class TRichEditEx::TUrlHighlighter : public QSyntaxHighlighter {
public:
  // Passing the document to the base class attaches the highlighter and makes the document its
  // owner.
  TUrlHighlighter(QTextDocument* Document, const QColor& LinkColor)
      : QSyntaxHighlighter(Document), FLinkColor(LinkColor) {}

protected:
  // Qt calls this for a block whenever its text changes, so links follow the typing. An address
  // never spans two blocks, because each call sees one block only.
  void highlightBlock(const QString& Text) override {
    QTextCharFormat link;
    link.setForeground(FLinkColor);
    link.setFontUnderline(true);
    for (const TUrlRange& url : FindUrls(Text)) setFormat(url.Start, url.Length, link);
  }

private:
  // Fixed for the life of the highlighter; another colour needs a new highlighter, which
  // UpdateAutoUrlDetect creates.
  QColor FLinkColor;
};

// Works in three steps: the pattern takes a generous match up to white space, a quote or an angle
// bracket, the loop trims its end, and a last check drops what is no longer a full address. The
// look-behind keeps a match from starting inside a word or right after "@" or a dot.
std::vector<TRichEditEx::TUrlRange> TRichEditEx::FindUrls(const QString& Text) {
  // An address starts at a word boundary with its scheme or "www." and runs to white space or
  // a character that never belongs to one.
  static const QRegularExpression urlStart(QStringLiteral(R"((?<![\w@.])(?:(?:https?|ftp)://|mailto:|www\.)[^\s<>"]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
  std::vector<TUrlRange> result;
  for (QRegularExpressionMatchIterator it = urlStart.globalMatch(Text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    QString url = match.captured();
    // Punctuation that ends a sentence or closes a bracket opened before the address is not
    // part of it.
    while (!url.isEmpty()) {
      // The end is looked at again after each cut, so mixed endings go one by one. For a match
      // ending in ")." first the dot goes, then the bracket if the address holds no "(" of its own
      // (0 < 1). An address ending in "a_(b)" keeps its bracket, since 1 < 1 is false.
      const QChar last = url.back();
      if (QStringLiteral(".,;:!?'").contains(last)) {
        url.chop(1);
        continue;
      }
      // The two bracket strings run in parallel: the index of a closing bracket in one finds its
      // opening partner in the other.
      const int closeIndex = QStringLiteral(")]}").indexOf(last);
      if (closeIndex >= 0 && url.count(QStringLiteral("([{").at(closeIndex)) < url.count(last)) {
        url.chop(1);
        continue;
      }
      break;
    }
    // Something must follow the scheme: a word character after "www.", anything after the rest.
    static const QRegularExpression complete(QStringLiteral(R"(^(?:(?:(?:https?|ftp)://|mailto:).|www\.\w))"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (!complete.match(url).hasMatch()) continue;
    // Trimming cuts at the end only, so the start of the match still holds, while the length must
    // come from the trimmed text.
    result.push_back({int(match.capturedStart()), int(url.size()), url});
  }
  return result;
}

TRichEditEx::TRichEditEx(QWidget* Parent) : QTextEdit(Parent) {}

// The highlighter needs no delete here, as it goes with its document.
TRichEditEx::~TRichEditEx() = default;

// This governs what is inserted from now on; formatting already in the text stays.
void TRichEditEx::SetPlainText(bool Value) {
  FPlainText = Value;
  setAcceptRichText(!Value);
}

void TRichEditEx::SetAutoUrlDetect(bool Value) {
  if (FAutoUrlDetect == Value) return;
  FAutoUrlDetect = Value;
  UpdateAutoUrlDetect();
}

// Always builds the highlighter afresh, because its colour is set at construction. Deleting the
// old one also takes its formats off the document, which is all that switching the links off
// needs.
void TRichEditEx::UpdateAutoUrlDetect() {
  delete FHighlighter;
  FHighlighter = nullptr;
  if (FAutoUrlDetect) {
    FHighlighter = new TUrlHighlighter(document(), palette().color(QPalette::Link));
    // Qt would otherwise make the first pass later, from the event loop; this way the links show
    // at once.
    FHighlighter->rehighlight();
  }
  // Without tracking, move events come only while a button is held, and the cursor would not
  // change over a link.
  viewport()->setMouseTracking(FAutoUrlDetect);
}

// Turns the viewport point into a document point, then into a text position, then into a column of
// its block. If the block begins at 100 and the hit is 107, the column is 7, which lies in a link
// with Start 5 and Length 10 (columns 5 to 14).
QString TRichEditEx::UrlAt(QPoint Pos) const {
  if (!FAutoUrlDetect) return {};
  const QPoint contents = Pos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
  // The exact hit test gives -1 beside the text, so the empty space after a line that ends in a
  // link is not part of the link.
  const int position = document()->documentLayout()->hitTest(contents, Qt::ExactHit);
  if (position < 0) return {};
  const QTextBlock block = document()->findBlock(position);
  const int column = position - block.position();
  for (const TUrlRange& url : FindUrls(block.text()))
    if (column >= url.Start && column < url.Start + url.Length) return url.Url;
  return {};
}

void TRichEditEx::DoUrlClicked(const QString& Url) {
  if (OnUrlClicked)
    OnUrlClicked(this, Url);
  else
    DefaultUrlHandler(Url);
}

// Does nothing unless the default handler is switched on, so a click on a link is then simply
// swallowed.
void TRichEditEx::DefaultUrlHandler(const QString& Url) {
  if (!FUseDefaultUrlHandler) return;
  const QString target = Url.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + Url : Url;
  const int code = ShellOpen(target);
  // As with ShellExecute, results up to 32 are error codes and greater ones mean success.
  if (code <= 32) throw EKvToolsException(ShellExecuteErrorMsg(code));
}

// Qt sends both paste and drop through here. In a plain-text edit, data that offers no text
// inserts nothing.
void TRichEditEx::insertFromMimeData(const QMimeData* Source) {
  if (!FPlainText) {
    QTextEdit::insertFromMimeData(Source);
    return;
  }
  if (Source && Source->hasText()) insertPlainText(Source->text());
}

// A left press on a link ends here: the base class does not see it, so the caret does not move and
// no selection starts. DoUrlClicked can raise an exception, which must not leave a Qt event
// handler, hence GuardedCall.
void TRichEditEx::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) {
    const QString url = UrlAt(Event->position().toPoint());
    if (!url.isEmpty()) {
      Event->accept();
      GuardedCall([&] { DoUrlClicked(url); });
      return;
    }
  }
  QTextEdit::mousePressEvent(Event);
}

// The base class goes first, since it may set a cursor of its own that the choice below must
// override. Away from links the arrow appears only when the text can be neither edited nor
// selected with the mouse.
void TRichEditEx::mouseMoveEvent(QMouseEvent* Event) {
  QTextEdit::mouseMoveEvent(Event);
  if (!FAutoUrlDetect) return;
  if (!UrlAt(Event->position().toPoint()).isEmpty())
    viewport()->setCursor(Qt::PointingHandCursor);
  else
    viewport()->setCursor(isReadOnly() && !(textInteractionFlags() & Qt::TextSelectableByMouse) ? Qt::ArrowCursor
                                                                                                  : Qt::IBeamCursor);
}

// UpdateAutoUrlDetect is called directly because SetAutoUrlDetect returns early while the flag
// keeps its value.
void TRichEditEx::changeEvent(QEvent* Event) {
  QTextEdit::changeEvent(Event);
  // Links take the link colour of a new palette (a change of theme).
  if (Event->type() == QEvent::PaletteChange && FAutoUrlDetect) UpdateAutoUrlDetect();
}

// --- hint panel -----------------------------------------------------------------------------

THintPanel::THintPanel(QWidget* Parent) : QWidget(Parent) {}

void THintPanel::SetCaption(const QString& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  update();
}

void THintPanel::SetColor(TColor Value) {
  FColor = Value;
  update();
}

void THintPanel::SetFontColor(TColor Value) {
  FFontColor = Value;
  update();
}

void THintPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  update();
}

void THintPanel::SetVerticalAlignment(TVerticalAlignment Value) {
  FVerticalAlignment = Value;
  update();
}

void THintPanel::SetBevelOuter(TBevelCut Value) {
  FBevelOuter = Value;
  update();
}

void THintPanel::SetBevelInner(TBevelCut Value) {
  FBevelInner = Value;
  update();
}

// A width below 1 becomes 1; a bevel is taken away with bvNone, not with a zero width.
void THintPanel::SetBevelWidth(int Value) {
  FBevelWidth = std::max(1, Value);
  update();
}

void THintPanel::SetBorderWidth(int Value) {
  FBorderWidth = std::max(0, Value);
  update();
}

// Matters only while a style is active; paintEvent ignores it otherwise.
void THintPanel::SetParentBackground(bool Value) {
  FParentBackground = Value;
  update();
}

void THintPanel::SetShowCaption(bool Value) {
  FShowCaption = Value;
  update();
}

// The width of everything around the text on one side. It must add up the same parts that
// paintEvent draws: with two bevels of width 2 and a border of 3 it is 2 + 3 + 2 = 7, and with the
// default values it is 1.
int THintPanel::Inset() const {
  return (FBevelOuter != bvNone ? FBevelWidth : 0) + FBorderWidth + (FBevelInner != bvNone ? FBevelWidth : 0);
}

QRect THintPanel::TextArea() const {
  const int inset = Inset();
  return rect().adjusted(inset, inset, -inset, -inset);
}

// For a line height of 16, a one-line caption and an inset of 1 this gives 16 + 16 + 2 = 34; an
// empty caption gives 18.
int THintPanel::heightForWidth(int Width) const {
  // The caption with half a line of space above and below.
  const int textWidth = std::max(1, Width - 2 * Inset());
  // The height of 0 does not limit the result: the bounding rectangle grows downwards with the
  // wrapped lines.
  const int textHeight = FCaption.isEmpty() ? 0 : fontMetrics().boundingRect(QRect(0, 0, textWidth, 0), TextFlags(), FCaption).height();
  return textHeight + fontMetrics().height() + 2 * Inset();
}

QSize THintPanel::sizeHint() const { return QSize(200, heightForWidth(200)); }

// Used for measuring and for drawing, so that lines break at the same places in both. The array
// follows the order of TAlignment, and left and right swap in a right-to-left layout. The text is
// top-aligned because CaptionRect does the vertical placing.
int THintPanel::TextFlags() const {
  static constexpr Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
  return int(QStyle::visualAlignment(layoutDirection(), horizontal[FAlignment])) | Qt::AlignTop | Qt::TextWordWrap |
         Qt::TextExpandTabs;
}

// A block of 20 in an area of 60 starts 20 below the top when centred and 40 below when aligned to
// the bottom. A block at least as tall as the area starts at its top, and the intersection cuts
// the rest.
QRect THintPanel::CaptionRect() const {
  const QRect area = TextArea();
  if (!area.isValid()) return {};
  const int height = fontMetrics().boundingRect(QRect(area.left(), area.top(), area.width(), 0), TextFlags(), FCaption).height();
  int top = area.top();
  if (height < area.height()) {
    if (FVerticalAlignment == taVerticalCenter)
      top += (area.height() - height) / 2;
    else if (FVerticalAlignment == taAlignBottom)
      top += area.height() - height;
  }
  return QRect(area.left(), top, area.width(), height) & area;
}

// Paints from the outside in: outer bevel, border, inner bevel, face, then the caption. An active
// style is asked for colours that take the place of the panel's own.
void THintPanel::paintEvent(QPaintEvent*) {
  const TCustomStyleServices* style = TKyxStyle::GetCurrentStyle();
  const bool styled = TKyxStyle::IsStyled();
  TColor baseColor = FColor;
  TColor topColor = clBtnHighlight;
  TColor bottomColor = clBtnShadow;
  if (styled) {
    style->GetElementColor(tePanelBackground, ecFillColor, baseColor);
    style->GetElementColor(tePanelBevel, ecEdgeHighLightColor, topColor);
    style->GetElementColor(tePanelBevel, ecEdgeShadowColor, bottomColor);
  }
  const QColor base = ColorToQColor(baseColor, style);
  const QColor top = ColorToQColor(topColor, style);
  const QColor bottom = ColorToQColor(bottomColor, style);

  QPainter painter(this);
  QRect r = rect();
  // A lowered bevel swaps the two edge colours; bvRaised and bvSpace are drawn alike.
  const auto bevel = [&](TBevelCut Cut) {
    if (Cut == bvNone) return;
    if (Cut == bvLowered)
      Frame3D(painter, r, bottom, top, FBevelWidth);
    else
      Frame3D(painter, r, top, bottom, FBevelWidth);
  };
  bevel(FBevelOuter);
  // With a style and ParentBackground the border is only stepped over and the face is left
  // unfilled, so that the background behind the panel shows.
  if (styled && FParentBackground)
    r.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
  else
    Frame3D(painter, r, base, base, FBorderWidth);
  bevel(FBevelInner);
  if (!(styled && FParentBackground)) painter.fillRect(r, base);

  if (!FShowCaption || FCaption.isEmpty()) return;
  TColor textColor = FFontColor;
  if (styled) style->GetElementColor(tePanelBackground, ecTextColor, textColor);
  const QRect caption = CaptionRect();
  // The text rectangle may be taller than the panel, so the clip is what keeps long captions off
  // the bevels.
  painter.setClipRect(TextArea());
  painter.setPen(ColorToQColor(textColor, style));
  painter.setFont(font());
  // The whole block from its top, so that a cut caption loses lines at the bottom only.
  painter.drawText(QRect(caption.left(), caption.top(), caption.width(), std::max(caption.height(), height())), TextFlags(),
                   FCaption);
}

// --- page control ---------------------------------------------------------------------------

TPageControlEx::TPageControlEx(QWidget* Parent) : QTabWidget(Parent) {}

TTabPosition TPageControlEx::TabPosition() const {
  switch (tabPosition()) {
    case QTabWidget::South: return tpBottom;
    case QTabWidget::West: return tpLeft;
    case QTabWidget::East: return tpRight;
    default: return tpTop;
  }
}

// The array is indexed by the ordinal of TTabPosition and must keep its order: tpLeft is 2 and
// finds West.
void TPageControlEx::SetTabPosition(TTabPosition Value) {
  static constexpr QTabWidget::TabPosition positions[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West,
                                                          QTabWidget::East};
  setTabPosition(positions[Value]);
}

// --- status bar -----------------------------------------------------------------------------

namespace {
// Pixels kept free at the left and right of a panel's text.
constexpr int PanelTextMargin = 3;
}

// The fixed vertical policy holds the bar at the height of sizeHint in a layout.
TStatusBarEx::TStatusBarEx(QWidget* Parent) : QWidget(Parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// A negative width counts as 0. Such a panel keeps its index but holds no point, so it never gets
// a click.
int TStatusBarEx::AddPanel(const QString& Text, int Width, TAlignment Alignment) {
  FPanels.push_back({Text, std::max(0, Width), Alignment});
  updateGeometry();
  update();
  return PanelCount() - 1;
}

// An index out of range raises std::out_of_range, from the at() in Panel.
void TStatusBarEx::SetPanelText(int Index, const QString& Text) {
  Panel(Index).Text = Text;
  update();
}

void TStatusBarEx::ClearPanels() {
  FPanels.clear();
  updateGeometry();
  update();
}

// With widths 50 and 80, panel 1 spans x 50 to 129, and index 2 gives the area from 130 to the
// right edge, if the bar is wider than 130.
QRect TStatusBarEx::GetPanelRect(int Index) const {
  int left = 0;
  for (int i = 0; i < PanelCount(); ++i) {
    if (i == Index) return QRect(left, 0, Panel(i).Width, height());
    left += Panel(i).Width;
  }
  if (Index == PanelCount() && Index > 0 && left < width()) return QRect(left, 0, width() - left, height());
  return {};
}

// Index is left untouched when no panel holds the point; the free area at the right is not a
// panel.
bool TStatusBarEx::GetPanelAt(QPoint P, int& Index) const {
  for (int i = 0; i < PanelCount(); ++i)
    if (GetPanelRect(i).contains(P)) {
      Index = i;
      return true;
    }
  return false;
}

QSize TStatusBarEx::sizeHint() const {
  int width = 0;
  for (const TStatusPanel& panel : FPanels) width += panel.Width;
  return QSize(std::max(width, 100), fontMetrics().height() + 8);
}

// Goes by the point of the press, so a press on one panel and a release over another reports the
// first.
void TStatusBarEx::Click() {
  int index = -1;
  if (OnPanelClick && GetPanelAt(FMouseDownPos, index)) OnPanelClick(this, index);
}

void TStatusBarEx::DblClick() {
  int index = -1;
  if (OnPanelDblClick && GetPanelAt(FMouseDownPos, index)) OnPanelDblClick(this, index);
}

void TStatusBarEx::mousePressEvent(QMouseEvent* Event) {
  QWidget::mousePressEvent(Event);
  FMouseDownPos = Event->position().toPoint();
}

// Releasing the button outside the bar cancels the click.
void TStatusBarEx::mouseReleaseEvent(QMouseEvent* Event) {
  QWidget::mouseReleaseEvent(Event);
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) GuardedCall([this] { Click(); });
}

// Qt sends this event in place of the second press, so the point has to be stored here as well.
void TStatusBarEx::mouseDoubleClickEvent(QMouseEvent* Event) {
  QWidget::mouseDoubleClickEvent(Event);
  FMouseDownPos = Event->position().toPoint();
  if (Event->button() == Qt::LeftButton) GuardedCall([this] { DblClick(); });
}

// With a handler assigned, the bar shows the tip itself: the handler gets the text, the permission
// and the position before they are used. An empty text hides the tip just as a refusal does.
bool TStatusBarEx::event(QEvent* Event) {
  if (Event->type() != QEvent::ToolTip || !OnShowHint) return QWidget::event(Event);
  const auto* help = static_cast<QHelpEvent*>(Event);
  QString hint = toolTip();
  bool canShow = true;
  THintInfo info;
  info.HintControl = this;
  info.CursorPos = help->pos();
  info.HintPos = help->globalPos();
  GuardedCall([&] { OnShowHint(hint, canShow, info); });
  if (canShow && !hint.isEmpty())
    QToolTip::showText(info.HintPos, hint, this, QRect(), info.HideTimeout);
  else
    QToolTip::hideText();
  return true;
}

void TStatusBarEx::paintEvent(QPaintEvent*) {
  const TCustomStyleServices* style = TKyxStyle::GetCurrentStyle();
  QPainter painter(this);
  painter.fillRect(rect(), ColorToQColor(clBtnFace, style));
  const QColor shadow = ColorToQColor(clBtnShadow, style);
  const QColor highlight = ColorToQColor(clBtnHighlight, style);
  const QColor text = ColorToQColor(clBtnText, style);
  static constexpr Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
  for (int i = 0; i < PanelCount(); ++i) {
    // Leaves one pixel free at the right, top and bottom, so a panel of width 50 paints 49 columns
    // and neighbouring frames do not touch.
    QRect r = GetPanelRect(i).adjusted(0, 1, -1, -1);
    Frame3D(painter, r, shadow, highlight, 1);
    const QRect textRect = r.adjusted(PanelTextMargin, 0, -PanelTextMargin, 0);
    painter.setClipRect(textRect);
    painter.setPen(text);
    painter.drawText(textRect,
                     int(QStyle::visualAlignment(layoutDirection(), alignments[Panel(i).Alignment]) | Qt::AlignVCenter),
                     Panel(i).Text);
    // The next panel's frame lies outside this clip and would not appear if it stayed.
    painter.setClipping(false);
  }
}

}  // namespace kyx
