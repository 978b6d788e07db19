/*
 * Measures the controls of a live window against rules of layout and legibility, and returns the
 * breaches found as lines of text; an empty list means that none was found. WindowBreaches runs
 * the five checks in turn, and each of them walks the window's visible descendants, which Shown
 * picks out. The checks of size compare what a text needs by font metrics and style with the room
 * its widget has, so the window must be laid out before. The checks of colour grab a picture, take
 * the commonest colour of an area as its background and weigh the pen or the drawn pixels against
 * it by the WCAG contrast formula. The icon check changes buttons while it runs and puts them
 * back, so the window has to stay alive and undisturbed meanwhile.
 */
#include "support/gui/WindowRules.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QItemDelegate>
#include <QStyledItemDelegate>
#include <QIcon>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTreeView>
#include <QAbstractScrollArea>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <typeinfo>

namespace kyx::test {

namespace {

// Turns a gamma-coded 8-bit channel into linear light between 0 and 1. The values up to 10 take
// the straight branch (10 / 255 = 0.0392), those from 11 on the power curve.
double Channel(int Value) {
  const double c = Value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Channel of each 8-bit value, worked out once: the rules weigh every pixel of the windows.
double ChannelOf(int Value) {
  // The table is filled on the first call and shared by the later ones. Its 256 entries cover
  // exactly what qRed() and QColor::red() and their like return.
  static const std::array<double, 256> channels = [] {
    std::array<double, 256> table{};
    for (int v = 0; v < 256; ++v) table[static_cast<size_t>(v)] = Channel(v);
    return table;
  }();
  // The index is not checked, so Value has to lie within 0 to 255.
  return channels[static_cast<size_t>(Value)];
}

// The three weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part.
double Luminance(QRgb C) { return 0.2126 * ChannelOf(qRed(C)) + 0.7152 * ChannelOf(qGreen(C)) + 0.0722 * ChannelOf(qBlue(C)); }

// Alpha is ignored here as well: a see-through colour must be blended with its background first,
// as CheckText does.
double Luminance(const QColor& C) {
  return 0.2126 * ChannelOf(C.red()) + 0.7152 * ChannelOf(C.green()) + 0.0722 * ChannelOf(C.blue());
}

// The order of A and B does not matter. Adding 0.05 keeps the division defined for black: white on
// black gives 1.05 / 0.05 = 21, the highest ratio there is, and two equal colours give 1, the
// lowest.
double RatioOf(double A, double B) { return (std::max(A, B) + 0.05) / (std::min(A, B) + 0.05); }

// The controls of Window that the rules look at: visible, drawn in this window (not in a window
// of their own) and not inside a hidden or zero-sized parent.
template <typename T>
QList<T*> Shown(QWidget* Window) {
  // The search goes through all levels below Window and takes subclasses of T too, but not Window
  // itself.
  QList<T*> result;
  for (T* control : Window->findChildren<T*>()) {
    if (control->window() != Window || !control->isVisibleTo(Window) || control->width() <= 0 || control->height() <= 0)
      continue;
    // A control scrolled out of its viewport or covered by its parent's edge is not seen.
    const QRect inWindow(control->mapTo(Window, QPoint(0, 0)), control->size());
    // The test is against the window's own rectangle; an overlap of a single pixel keeps the
    // control in the list.
    if (!inWindow.intersects(Window->rect())) continue;
    result.append(control);
  }
  return result;
}

// Names a control in a breach line by class, object name and the first 60 characters of its text,
// for example: QLabel lblPath 'Folder'.
QString Describe(const QWidget* Control, const QString& Text = {}) {
  // The meta object gives the class of the actual object, although the pointer is a plain QWidget;
  // a class without Q_OBJECT shows up under its nearest base that has it.
  QString name = QString::fromLatin1(Control->metaObject()->className());
  if (!Control->objectName().isEmpty()) name += QLatin1Char(' ') + Control->objectName();
  if (!Text.isEmpty()) name += QStringLiteral(" '") + Text.left(60) + QLatin1Char('\'');
  return name;
}

QString PlainText(QString Text) {
  // A mnemonic's marker is not drawn; a doubled one is one ampersand.
  Text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  // Doubled ampersands have to be parked as \x01 before this, or they would vanish with the
  // markers: "Save && E&xit" becomes "Save \x01 E&xit", then "Save \x01 Exit", and at last "Save &
  // Exit".
  Text.remove(QLatin1Char('&'));
  Text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return Text;
}

// The colour most pixels of Area of Shot have: the background there.
QColor Background(const QImage& Shot, const QRect& Area) {
  // Clipping keeps the raw scan line access below inside the picture. An area wholly outside
  // yields an invalid colour, which callers have to test for. Shot must have 32 bits per pixel,
  // since its lines are read as QRgb; the callers convert their grabs to Format_RGB32.
  const QRect area = Area.intersected(Shot.rect());
  if (area.isEmpty()) return {};
  QHash<QRgb, int> counts;
  QRgb best = 0;
  int bestCount = -1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(Shot.constScanLine(y));
    // A run of pixels of one colour is counted at once: its colour leads afterwards exactly
    // when it would have after counting them one by one.
    for (int x = area.left(); x <= area.right();) {
      // The mask drops the two lowest bits of red, green and blue, so nearly equal shades are
      // counted as one: 0xfd, 0xfe and 0xff all become 0xfc. The colour returned is the masked
      // one; pure white comes back as #fcfcfc, and black on it measures about 20.5 instead of 21.
      const QRgb key = line[x] & 0xfffcfcfc;
      int run = 1;
      while (x + run <= area.right() && (line[x + run] & 0xfffcfcfc) == key) ++run;
      x += run;
      const int count = counts[key] += run;
      // On a tie the colour that reached the count first stays. Starting bestCount at -1 lets the
      // first run set the colour.
      if (count > bestCount) {
        bestCount = count;
        best = key;
      }
    }
  }
  return QColor::fromRgb(best);
}

// Moves a rectangle from the control's coordinates to the window's. The result is used directly as
// a pixel area of the window's grab, which presumes one picture pixel per window unit.
QRect AreaIn(QWidget* Window, const QWidget* Control, const QRect& Local) {
  return QRect(Control->mapTo(Window, Local.topLeft()), Local.size());
}

QString RatioText(double Ratio) { return QString::number(Ratio, 'f', 2); }

// Compares the pen a control should draw with, rather than the drawn pixels, against the
// background measured in Local: the smoothed edges of letters would blur a measurement. Local is
// in Control's coordinates. Blank text, an invalid Foreground or an area outside the picture adds
// nothing; callers use the invalid colour to skip a check.
void CheckText(QStringList& Breaches, const QImage& Shot, QWidget* Window, const QWidget* Control,
               const QRect& Local, const QColor& Foreground, const QString& Text) {
  if (Text.trimmed().isEmpty() || !Foreground.isValid()) return;
  const QColor back = Background(Shot, AreaIn(Window, Control, Local));
  if (!back.isValid()) return;
  // A see-through pen is drawn blended with what lies beneath.
  QColor pen = Foreground;
  // Half-transparent black (alpha 128) on white turns into a mid grey of about 125 per channel.
  // Its contrast is about 4 and so a breach, while the unblended black would pass with more than
  // 20.
  if (pen.alpha() < 255) {
    const double a = pen.alphaF();
    pen = QColor::fromRgbF(float(pen.redF() * a + back.redF() * (1 - a)), float(pen.greenF() * a + back.greenF() * (1 - a)),
                           float(pen.blueF() * a + back.blueF() * (1 - a)));
  }
  const double ratio = ContrastRatio(pen, back);
  if (ratio < 4.5)
    Breaches << QStringLiteral("%1: text %2 on %3, contrast %4 (needs 4.5)")
                    .arg(Describe(Control, Text), pen.name(), back.name(), RatioText(ratio));
}

// With AutoText, the default of QLabel, Qt's own guess from the text decides. A label of another
// format, Markdown included, is handled as plain text.
bool IsRichText(const QLabel* Label) {
  return Label->textFormat() == Qt::RichText ||
         (Label->textFormat() == Qt::AutoText && Qt::mightBeRichText(Label->text()));
}

// Strips the markup, so that messages and the tests for blank text see the words alone:
// "<b>Name</b>" gives "Name". Mnemonic markers stay in.
QString LabelText(const QLabel* Label) {
  if (!IsRichText(Label)) return Label->text();
  QTextDocument document;
  document.setHtml(Label->text());
  return document.toPlainText();
}

// The ancestor that cuts part of Control off, or null: a parent smaller than the control, or
// a scrolled viewport that hides part of it where no scroll bar brings it into view.
const QWidget* CutBy(QWidget* Window, const QWidget* Control) {
  // The rectangle climbs with the loop: it starts in Control's coordinates, and adding w's
  // position turns it into the coordinates of w's parent, where it is compared.
  QRect rect = Control->rect();
  for (const QWidget* w = Control; w != Window; w = w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    if (!parent) break;
    rect.translate(w->pos());
    // The viewport is a child of its scroll area, so the area is found one level above parent.
    // Comparing with viewport() leaves out other children of the area, such as its scroll bars.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    if (area && area->viewport() == parent) {
      const QRect port = parent->rect();
      const bool acrossCut = rect.left() < port.left() - 2 || rect.right() > port.right() + 2;
      const bool downCut = rect.top() < port.top() - 2 || rect.bottom() > port.bottom() + 2;
      // A hidden part counts as cut when the bar of that direction is not visible. Either way the
      // climb ends at the viewport: ancestors beyond it are not compared, as the position inside a
      // scrolled page says nothing about them.
      if ((acrossCut && !area->horizontalScrollBar()->isVisible()) || (downCut && !area->verticalScrollBar()->isVisible()))
        return area;
      // What lies beyond the viewport scrolls into view.
      return nullptr;
    }
    // Two pixels of overhang are allowed on each side. A control 100 px wide at x = 50 covers 50
    // to 149; a parent 120 px wide accepts -2 to 121, so that parent is returned.
    if (!parent->rect().adjusted(-2, -2, 2, 2).contains(rect)) return parent;
  }
  return nullptr;
}

// The strongest contrast against Back of any pixel of Area of Shot: the ink of what is drawn
// there (the core of a text's strokes has its pen's colour).
double InkContrast(const QImage& Shot, const QRect& Area, const QColor& Back, QColor* Ink = nullptr) {
  // 1.0 is the lowest ratio possible. In an area of one flat colour equal to Back it is returned
  // as it is, and Ink keeps what the caller put there.
  double best = 1.0;
  const QRect area = Area.intersected(Shot.rect());
  const double back = Luminance(Back);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(Shot.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      // A pixel like the one before it (alpha aside) cannot do better than that one did.
      if (x > area.left() && ((line[x] ^ line[x - 1]) & 0xffffff) == 0) continue;
      const double ratio = RatioOf(Luminance(line[x]), back);
      if (ratio > best) {
        best = ratio;
        if (Ink) *Ink = QColor::fromRgb(line[x]);
      }
    }
  }
  return best;
}

// Whether View's rows are drawn by a delegate of the application's own rather than one of Qt's.
bool OwnPaint(const QAbstractItemView* View) {
  // The types are compared exactly, so a class derived from QStyledItemDelegate counts as the
  // application's own. The view's general delegate is the one asked, not one set for a single row
  // or column.
  const QAbstractItemDelegate* delegate = View->itemDelegate();
  return delegate && typeid(*delegate) != typeid(QStyledItemDelegate) && typeid(*delegate) != typeid(QItemDelegate);
}

}  // namespace

double ContrastRatio(const QColor& A, const QColor& B) { return RatioOf(Luminance(A), Luminance(B)); }

// Judges the window on the screen that holds the largest part of its frame, title bar included.
// With one screen ending at x = 1365 and the next starting at 1366, a frame from 1300 to 1899 has
// 66 columns on the first and 534 on the second; it is judged on the second and reported, because
// its left edge lies outside.
QStringList InsideScreenBreaches(QWidget* Window) {
  const QRect frame = Window->frameGeometry();
  QScreen* best = nullptr;
  qint64 bestArea = -1;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect common = screen->geometry().intersected(frame);
    const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
    // An overlap of 0 still beats the initial -1, so a window outside all screens gets the first
    // one and is then reported as not inside it.
    if (area > bestArea) {
      bestArea = area;
      best = screen;
    }
  }
  if (!best) return {QStringLiteral("no screen")};
  // The available area leaves out what the desktop reserves, such as a task bar; a frame reaching
  // under it is a breach.
  const QRect available = best->availableGeometry();
  if (available.contains(frame)) return {};
  return {QStringLiteral("window frame %1,%2 %3x%4 is not inside the screen's available %5,%6 %7x%8")
              .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
              .arg(available.x()).arg(available.y()).arg(available.width()).arg(available.height())};
}

// Works out from fonts and style metrics how much room each text needs, kind of control by kind,
// then looks for controls clipped by an ancestor, and last for cells too narrow for their text. No
// picture is taken. A control can appear twice, once for its own size and once for being cut off.
QStringList TextFitBreaches(QWidget* Window) {
  QStringList breaches;
  for (QLabel* label : Shown<QLabel>(Window)) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QFontMetrics metrics(label->font());
    int needWidth = 0, needHeight = 0;
    // A wrapping label adapts to its width, so its height at the present width is what can fall
    // short; needWidth stays 0 and cannot cause a breach.
    if (label->wordWrap()) {
      needHeight = label->heightForWidth(label->width());
      needWidth = 0;
    } else if (IsRichText(label)) {
      // The label's markup is laid out in a document of its own. Its default margin is taken away,
      // or it would be added to the need on all sides.
      QTextDocument document;
      document.setDefaultFont(label->font());
      document.setDocumentMargin(0);
      document.setHtml(label->text());
      needWidth = int(std::ceil(document.idealWidth()));
      needHeight = int(std::ceil(document.size().height()));
    } else {
      // QLabel treats an ampersand as a mnemonic marker when it has a buddy; without one the
      // character is drawn and takes up width.
      const QString text = label->buddy() ? PlainText(label->text()) : label->text();
      // The widest line sets the width and the number of lines the height: "Name\nAddress" needs
      // the width of "Address" and two line heights.
      const QStringList lines = text.split(QLatin1Char('\n'));
      for (const QString& line : lines) needWidth = std::max(needWidth, metrics.horizontalAdvance(line));
      needHeight = metrics.height() * int(lines.size());
    }
    // The height is looked at when the width is sufficient, so a label gets at most one line here.
    // Width is held against the room inside the margins, height against the whole label.
    if (needWidth > room.width() + 1)
      breaches << QStringLiteral("%1: text needs %2 px, has %3").arg(Describe(label, LabelText(label))).arg(needWidth).arg(room.width());
    else if (needHeight > label->height() + 2)
      breaches << QStringLiteral("%1: text needs %2 px of height, has %3")
                      .arg(Describe(label, LabelText(label))).arg(needHeight).arg(label->height());
  }
  for (QAbstractButton* button : Shown<QAbstractButton>(Window)) {
    if (button->text().isEmpty()) continue;
    // A tool button in icon-only style draws its text when it has no icon, hence the second
    // condition.
    if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly &&
                                                            !tool->icon().isNull())
      continue;
    // For other kinds of button nothing is known here about how they lay out their text, so they
    // are left out.
    if (!qobject_cast<QPushButton*>(button) && !qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button) &&
        !qobject_cast<QToolButton*>(button))
      continue;
    // Check boxes and radio buttons need their size hint (indicator, gap and text); a push or
    // tool button its text, icon and margins (the style's least width of a push button is a
    // habit, not room the text needs).
    int need = button->sizeHint().width();
    if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)) {
      const QStyle* style = button->style();
      need = QFontMetrics(button->font()).horizontalAdvance(PlainText(button->text()));
      auto* tool = qobject_cast<QToolButton*>(button);
      // A push button has its icon beside the text. On a tool button the icon adds to the width
      // just in the beside-icon style; placed above the text it shares the same width.
      const bool beside = !tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
      if (!button->icon().isNull() && beside) need += button->iconSize().width() + 4;
      if (tool) {
        need += 4;
        if (tool->popupMode() == QToolButton::MenuButtonPopup)
          need += style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, tool);
      } else {
        // With a text of 50 px, an icon of 16 px, a button margin of 6 and a frame width of 2, the
        // need is 50 + (16 + 4) + 2 * (6 / 2 + 2) = 80. A button 79 px wide still passes by the
        // one pixel of slack; at 78 px it is a breach.
        need += 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2 +
                     style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        if (auto* push = qobject_cast<QPushButton*>(button); push && push->menu())
          need += style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, push);
      }
    }
    if (need > button->width() + 1)
      breaches << QStringLiteral("%1: needs %2 px, has %3").arg(Describe(button, PlainText(button->text()))).arg(need).arg(button->width());
  }
  for (QGroupBox* box : Shown<QGroupBox>(Window)) {
    if (box->title().isEmpty()) continue;
    // A checkable box has its check box in front of the title and gets the larger allowance.
    const int need = QFontMetrics(box->font()).horizontalAdvance(PlainText(box->title())) + (box->isCheckable() ? 24 : 8);
    if (need > box->width())
      breaches << QStringLiteral("%1: title needs %2 px, has %3").arg(Describe(box, box->title())).arg(need).arg(box->width());
  }
  for (QTabBar* bar : Shown<QTabBar>(Window)) {
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
      if (!bar->isTabVisible(i)) continue;
      const QRect tab = bar->tabRect(i);
      // Tabs scrolled out of the bar are passed over; one that is partly in view is measured by
      // its full size.
      if (!tab.intersects(bar->rect())) continue;
      int need = QFontMetrics(bar->font()).horizontalAdvance(PlainText(bar->tabText(i))) + space;
      if (!bar->tabIcon(i).isNull()) need += bar->iconSize().width() + 4;
      const bool vertical = bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast ||
                            bar->shape() == QTabBar::TriangularWest || bar->shape() == QTabBar::TriangularEast;
      // On a bar at the left or right side the text runs along the tab's height, so that is the
      // length it has to fit.
      const int has = vertical ? tab.height() : tab.width();
      if (need > has + 2)
        breaches << QStringLiteral("%1: tab '%2' needs %3 px, has %4").arg(Describe(bar)).arg(bar->tabText(i)).arg(need).arg(has);
    }
  }
  for (QHeaderView* header : Shown<QHeaderView>(Window)) {
    if (header->orientation() != Qt::Horizontal || !header->model()) continue;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics metrics(header->font());
    for (int logical = 0; logical < header->count(); ++logical) {
      // logical is the section's number in the model, not its place on screen, so the check holds
      // for columns the user has moved.
      if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0) continue;
      const QString text = header->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      int need = metrics.horizontalAdvance(text) + 2 * margin;
      // The sort arrow takes room in the sorted column alone.
      if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
        need += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
      // A section that the view cannot show whole is measured where it is seen.
      if (need > header->sectionSize(logical) + 1)
        breaches << QStringLiteral("%1: column '%2' needs %3 px, has %4")
                        .arg(Describe(header->parentWidget() ? header->parentWidget() : header), text)
                        .arg(need).arg(header->sectionSize(logical));
    }
  }
  // A control whose parent shows only part of it.
  const auto checkCut = [&](const QWidget* control, const QString& text) {
    // A control without text is not reported, so a picture or an empty label may be clipped.
    if (text.trimmed().isEmpty()) return;
    if (const QWidget* cut = CutBy(Window, control))
      breaches << QStringLiteral("%1: cut off by %2").arg(Describe(control, text), Describe(cut));
  };
  for (QLabel* label : Shown<QLabel>(Window))
    if (label->pixmap().isNull()) checkCut(label, LabelText(label));
  for (QAbstractButton* button : Shown<QAbstractButton>(Window)) {
    // A tool button that shows only its picture has no text to cut (a bar clips what it has no
    // room for).
    if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly &&
                                                            !tool->icon().isNull())
      continue;
    checkCut(button, PlainText(button->text()));
  }
  for (QGroupBox* box : Shown<QGroupBox>(Window)) checkCut(box, PlainText(box->title()));
  // The cells of the visible rows: a text longer than its column is elided.
  for (QAbstractItemView* view : Shown<QAbstractItemView>(Window)) {
    // QHeaderView is itself an item view and would turn up here; headers were measured above.
    if (!view->model() || qobject_cast<QHeaderView*>(view)) continue;
    const auto* tree = qobject_cast<QTreeView*>(view);
    const auto* table = qobject_cast<QTableView*>(view);
    // Lists are skipped, and so are views that wrap words, where a long text may take more lines
    // instead of being elided.
    if ((!tree && !table) || (tree && tree->wordWrap()) || (table && table->wordWrap())) continue;
    QWidget* viewport = view->viewport();
    const int columns = view->model()->columnCount(view->rootIndex());
    int rows = 0;
    // Starts at the row under the viewport's top left corner and goes down by position, so
    // scrolled or collapsed rows are not visited. At most 40 rows are looked at, which bounds the
    // work on large models.
    for (QModelIndex index = view->indexAt(QPoint(4, 4)); index.isValid() && rows < 40; ++rows) {
      const QRect rowRect = view->visualRect(index);
      if (!rowRect.intersects(viewport->rect())) break;
      for (int column = 0; column < columns; ++column) {
        const QModelIndex cell = index.siblingAtColumn(column);
        // Hidden columns and cells the model does not have are skipped; neither has a width to
        // compare.
        if (!cell.isValid() || (tree && tree->isColumnHidden(column)) || (table && table->isColumnHidden(column))) continue;
        const QString text = cell.data(Qt::DisplayRole).toString();
        if (text.isEmpty() || text.contains(QLatin1Char('\n'))) continue;
        const QRect rect = view->visualRect(cell);
        if (rect.width() <= 0) continue;
        // What the item delegate lays out in the cell: a check box, an icon and the text, each
        // with the focus frame's margin on both sides.
        const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        const QVariant font = cell.data(Qt::FontRole);
        // A font from the model replaces the view's, as a bold cell is wider. With a margin of 6,
        // a text of 80 px needs 86, with a 16 px icon 108, and with a check box of 13 px as well
        // 127.
        int need = QFontMetrics(font.isValid() ? font.value<QFont>() : view->font()).horizontalAdvance(text) + margin;
        const QVariant decoration = cell.data(Qt::DecorationRole);
        if ((decoration.canConvert<QIcon>() && !decoration.value<QIcon>().isNull()) ||
            (decoration.canConvert<QPixmap>() && !decoration.value<QPixmap>().isNull()))
          need += (view->iconSize().isValid() ? view->iconSize().width() : 16) + margin;
        if (cell.data(Qt::CheckStateRole).isValid())
          need += view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + margin;
        if (need > rect.width() + 1)
          breaches << QStringLiteral("%1: cell '%2' needs %3 px, its column has %4")
                          .arg(Describe(view), text.left(60)).arg(need).arg(rect.width());
      }
      // Looks just below the present row: one that ends at y = 19 leads to y = 21. The check after
      // it ends the loop at the last row, and also when the same index comes back, which would
      // otherwise repeat the row's breaches.
      const QModelIndex next = view->indexAt(QPoint(4, rowRect.bottom() + 2));
      if (!next.isValid() || next == index) break;
      index = next;
    }
  }
  return breaches;
}

// Takes the backgrounds from one picture of the window and the pens mostly from palettes, and lets
// CheckText compare them. Where the pen cannot be known, in an empty view's note or under an own
// delegate, the drawn pixels are measured. Disabled controls, tabs and rows are exempt.
QStringList TextContrastBreaches(QWidget* Window) {
  QStringList breaches;
  const QImage shot = Window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The Active group is named outright, so that the result does not depend on whether the window
  // has the focus during the test.
  const auto colour = [](const QWidget* Control, QPalette::ColorRole Role) {
    return Control->palette().color(QPalette::Active, Role);
  };
  for (QLabel* label : Shown<QLabel>(Window)) {
    if (!label->isEnabled() || !label->pixmap().isNull()) continue;
    CheckText(breaches, shot, Window, label, label->rect(), colour(label, label->foregroundRole()), LabelText(label));
    // Links are drawn in a palette colour of their own, so a label that holds one is checked a
    // second time with it.
    if (IsRichText(label) && label->text().contains(QLatin1String("<a ")))
      CheckText(breaches, shot, Window, label, label->rect(), colour(label, QPalette::Link), LabelText(label));
  }
  for (QAbstractButton* button : Shown<QAbstractButton>(Window)) {
    if (!button->isEnabled() || button->text().isEmpty()) continue;
    if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly &&
                                                            !tool->icon().isNull())
      continue;
    // Push and tool buttons are judged by ButtonText, whatever foreground role they carry; check
    // boxes and radio buttons use their own role.
    const QPalette::ColorRole role =
        qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button) ? QPalette::ButtonText : button->foregroundRole();
    CheckText(breaches, shot, Window, button, button->rect(), colour(button, role), PlainText(button->text()));
  }
  for (QGroupBox* box : Shown<QGroupBox>(Window)) {
    if (!box->isEnabled() || box->title().isEmpty()) continue;
    // The title stands in the top line of the box. Taking the whole box would let its contents
    // decide the background.
    const int strip = QFontMetrics(box->font()).height();
    CheckText(breaches, shot, Window, box, QRect(0, 0, box->width(), strip), colour(box, QPalette::WindowText), box->title());
  }
  for (QLineEdit* edit : Shown<QLineEdit>(Window)) {
    if (!edit->isEnabled()) continue;
    // The inset of 2 px in both branches keeps the frame out of the background count. A
    // placeholder colour with alpha is blended in CheckText.
    if (edit->text().isEmpty())
      // The grey hint an empty edit shows is text too.
      CheckText(breaches, shot, Window, edit, edit->rect().adjusted(2, 2, -2, -2), colour(edit, QPalette::PlaceholderText),
                edit->placeholderText());
    else
      CheckText(breaches, shot, Window, edit, edit->rect().adjusted(2, 2, -2, -2), colour(edit, QPalette::Text), edit->text());
  }
  // A view without rows may draw a note in its place ("no items"): its ink is measured.
  for (QAbstractItemView* view : Shown<QAbstractItemView>(Window)) {
    // Views with rows are handled further down, row by row.
    if (!view->model() || !view->isEnabled() || qobject_cast<QHeaderView*>(view) ||
        view->model()->rowCount(view->rootIndex()) > 0)
      continue;
    const QRect port = AreaIn(Window, view->viewport(), view->viewport()->rect());
    const QColor back = Background(shot, port);
    if (!back.isValid()) continue;
    QColor ink;
    const double ratio = InkContrast(shot, port, back, &ink);
    // A ratio of up to 1.3 is taken as nothing drawn, since a plain empty view is no breach. A
    // note at 3.0 is reported, one at 4.5 passes.
    if (ratio > 1.3 && ratio < 4.5)
      breaches << QStringLiteral("%1: the empty view's note %2 on %3, contrast %4 (needs 4.5)")
                      .arg(Describe(view), ink.name(), back.name(), RatioText(ratio));
  }
  for (QTabBar* bar : Shown<QTabBar>(Window)) {
    for (int i = 0; i < bar->count(); ++i) {
      if (!bar->isTabVisible(i) || !bar->isTabEnabled(i) || !bar->isEnabled()) continue;
      // A colour set for the single tab goes before the bar's palette.
      const QColor text = bar->tabTextColor(i).isValid() ? bar->tabTextColor(i) : colour(bar, QPalette::WindowText);
      CheckText(breaches, shot, Window, bar, bar->tabRect(i).intersected(bar->rect()), text, bar->tabText(i));
    }
  }
  for (QHeaderView* header : Shown<QHeaderView>(Window)) {
    if (!header->model() || !header->isEnabled()) continue;
    for (int logical = 0; logical < header->count(); ++logical) {
      if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0) continue;
      const QString text = header->model()->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
      // The viewport position allows for scrolling; a section scrolled out leaves an empty
      // intersection below, and CheckText passes it over.
      const int at = header->sectionViewportPosition(logical);
      const QRect section = header->orientation() == Qt::Horizontal ? QRect(at, 0, header->sectionSize(logical), header->height())
                                                                  : QRect(0, at, header->width(), header->sectionSize(logical));
      const QVariant brush = header->model()->headerData(logical, header->orientation(), Qt::ForegroundRole);
      // A foreground from the model goes before the palette, as it does for the rows below.
      const QColor text_colour = brush.isValid() ? brush.value<QBrush>().color() : colour(header, QPalette::ButtonText);
      CheckText(breaches, shot, Window, header->viewport(), section.intersected(header->viewport()->rect()), text_colour, text);
    }
  }
  for (QAbstractItemView* view : Shown<QAbstractItemView>(Window)) {
    if (!view->model() || !view->isEnabled() || qobject_cast<QHeaderView*>(view)) continue;
    QWidget* viewport = view->viewport();
    int rows = 0;
    // The rows are walked as in TextFitBreaches, but here just the cell under x = 4 of each row is
    // judged, not its other columns.
    for (QModelIndex index = view->indexAt(QPoint(4, 4)); index.isValid() && rows < 40; ++rows) {
      const QRect item = view->visualRect(index);
      if (!item.intersects(viewport->rect())) break;
      if (index.flags() & Qt::ItemIsEnabled) {
        const QVariant brush = index.data(Qt::ForegroundRole);
        const bool selected = view->selectionModel() && view->selectionModel()->isSelected(index);
        // A selected row in the desktop's own selection colours is the desktop's to choose.
        const bool desktopSelection =
            selected && view->palette().color(QPalette::Active, QPalette::Highlight) == QApplication::palette().color(QPalette::Active, QPalette::Highlight);
        QColor text = colour(view, selected ? QPalette::HighlightedText : QPalette::Text);
        // An invalid colour makes CheckText return at once, which leaves the row unjudged.
        if (desktopSelection) text = QColor();
        // The model may give its colour as a brush or as a plain colour. In a selected row it is
        // set aside in favour of the selection's text colour.
        if (brush.isValid() && !selected) text = brush.canConvert<QBrush>() ? brush.value<QBrush>().color() : brush.value<QColor>();
        if (OwnPaint(view) && !brush.isValid() && !selected) {
          // A delegate of the application's own picks its pens itself: what it drew is measured.
          const QRect area = AreaIn(Window, viewport, item.intersected(viewport->rect()));
          const QColor back = Background(shot, area);
          QColor ink;
          // Without a background or a text there is nothing to measure, and 21.0, the highest
          // ratio, keeps such a row from being reported.
          const double ratio = back.isValid() && !index.data().toString().trimmed().isEmpty() ? InkContrast(shot, area, back, &ink) : 21.0;
          if (ratio < 4.5)
            breaches << QStringLiteral("%1: text %2 on %3, contrast %4 (needs 4.5)")
                            .arg(Describe(viewport, index.data().toString()), ink.name(), back.name(), RatioText(ratio));
        } else {
          CheckText(breaches, shot, Window, viewport, item.intersected(viewport->rect()), text, index.data().toString());
        }
      }
      const QModelIndex next = view->indexAt(QPoint(4, item.bottom() + 2));
      if (!next.isValid() || next == index) break;
      index = next;
    }
  }
  return breaches;
}

// Finds a button's icon by drawing the button with and without it, and asks for a contrast of 3 at
// its strongest pixel and for a visible difference between enabled and disabled. For the rows of
// views it measures the strip where the icon stands in the window's picture.
QStringList IconBreaches(QWidget* Window) {
  QStringList breaches;
  const QImage shot = Window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (QAbstractButton* button : Shown<QAbstractButton>(Window)) {
    if (button->icon().isNull() || !button->isEnabled()) continue;
    const QSize size = button->iconSize().boundedTo(button->size());
    if (size.isEmpty()) continue;
    // The button as it is drawn, drawn disabled, and drawn with a blank icon of the same size:
    // where the first and the last differ is the icon.
    const QIcon icon = button->icon();
    // The order matters: the icon was copied before the first change, and each state is undone
    // before the next picture, so the blank one differs from the first by the icon alone. Since
    // disabled buttons were skipped above, setEnabled(true) restores the state found.
    const QImage enabled = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->setEnabled(false);
    const QImage disabled = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->setEnabled(true);
    QPixmap nothing(size);
    nothing.fill(Qt::transparent);
    button->setIcon(QIcon(nothing));
    const QImage blank = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->setIcon(icon);
    // The pictures are compared pixel by pixel at the same coordinates, which needs equal sizes.
    if (enabled.size() != blank.size() || enabled.size() != disabled.size()) continue;
    const QColor back = Background(blank, blank.rect());
    double contrast = 1.0;
    int iconPixels = 0, differing = 0;
    for (int y = 0; y < enabled.height(); ++y)
      for (int x = 0; x < enabled.width(); ++x) {
        const QRgb on = enabled.pixel(x, y);
        if (on == blank.pixel(x, y)) continue;
        const double pixelContrast = ContrastRatio(QColor::fromRgb(on), back);
        contrast = std::max(contrast, pixelContrast);
        // The icon's ink: its pixels that stand out at all (not the faint edges of its shapes).
        if (pixelContrast < 1.5) continue;
        ++iconPixels;
        const QRgb off = disabled.pixel(x, y);
        // The changes of the three channels are added up: a grey going from 80 to 100 changes by
        // 60 and does not count, one going to 101 changes by 63 and does.
        if (std::abs(qRed(on) - qRed(off)) + std::abs(qGreen(on) - qGreen(off)) + std::abs(qBlue(on) - qBlue(off)) > 60)
          ++differing;
      }
    const QString name = Describe(button, button->text().isEmpty() ? button->toolTip() : PlainText(button->text()));
    // An icon that changes no pixel leaves the contrast at 1.0 and is reported here.
    if (contrast < 3.0)
      breaches << QStringLiteral("%1: icon at most %2:1 against %3 (needs 3)").arg(name, RatioText(contrast), back.name());
    // At least a fifth of the ink has to change: of 200 pixels, 39 are too few (195 < 200) and 40
    // suffice. An icon without ink pixels has already failed the contrast rule.
    if (iconPixels > 0 && differing * 5 < iconPixels)
      breaches << QStringLiteral("%1: icon looks the same enabled and disabled (%2 of %3 pixels differ)")
                      .arg(name).arg(differing).arg(iconPixels);
  }
  for (QAbstractItemView* view : Shown<QAbstractItemView>(Window)) {
    if (!view->model() || !view->isEnabled() || qobject_cast<QHeaderView*>(view)) continue;
    QWidget* viewport = view->viewport();
    const QSize size = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
    int rows = 0;
    for (QModelIndex index = view->indexAt(QPoint(4, 4)); index.isValid() && rows < 40; ++rows) {
      const QRect item = view->visualRect(index);
      if (!item.intersects(viewport->rect())) break;
      const QVariant decoration = index.data(Qt::DecorationRole);
      if (decoration.canConvert<QIcon>() && !decoration.value<QIcon>().isNull() && (index.flags() & Qt::ItemIsEnabled)) {
        // The icon stands at the row's left end, before its text.
        const QRect row = AreaIn(Window, viewport, item.intersected(viewport->rect()));
        const QColor back = Background(shot, row);
        // For icons 16 px wide the strip is 20 px, cut to the row's width; ending it there keeps
        // most of the text from counting as icon.
        const QRect picture(row.left(), row.top(), std::min(row.width(), size.width() + 4), row.height());
        double contrast = 1.0;
        for (int y = picture.top(); y <= picture.bottom(); ++y)
          for (int x = picture.left(); x <= picture.right(); ++x)
            if (shot.rect().contains(x, y)) contrast = std::max(contrast, ContrastRatio(QColor::fromRgb(shot.pixel(x, y)), back));
        if (contrast < 3.0)
          breaches << QStringLiteral("%1: icon of row '%2' at most %3:1 against %4 (needs 3)")
                          .arg(Describe(view), index.data().toString(), RatioText(contrast), back.name());
      }
      const QModelIndex next = view->indexAt(QPoint(4, item.bottom() + 2));
      if (!next.isValid() || next == index) break;
      index = next;
    }
  }
  return breaches;
}

// Reports a page that scrolls sideways although the window could be widened on its screen by
// enough to show it whole. Without a screen there is nothing to compare and the list is empty.
QStringList ScrollBreaches(QWidget* Window) {
  QStringList breaches;
  const QScreen* screen = Window->screen();
  if (!screen) return breaches;
  // How much wider the window could get, its frame included; its present position does not enter
  // into it.
  const int room = screen->availableGeometry().width() - Window->frameGeometry().width();
  for (QScrollArea* area : Shown<QScrollArea>(Window)) {
    const QScrollBar* bar = area->horizontalScrollBar();
    if (!area->widget() || !bar->isVisibleTo(Window)) continue;
    const QWidget* page = area->widget();
    const int least = std::max(page->minimumSizeHint().width(), page->minimumWidth());
    // A page of 900 px in a viewport of 700 px misses 200. A window 1000 px wide on an available
    // width of 1366 has 366 to spare, which is a breach; on 1100 it has 100, and the scroll bar is
    // accepted.
    const int missing = std::max(least, page->width()) - area->viewport()->width();
    if (missing > 0 && missing <= room)
      breaches << QStringLiteral("%1: its page scrolls sideways (%2 px hidden) though the screen has %3 px to spare")
                      .arg(Describe(area)).arg(missing).arg(room);
  }
  return breaches;
}

// Runs the checks in the order written, which a braced list guarantees, and puts Name before each
// line, so that breaches of several windows can be told apart in one report.
QStringList WindowBreaches(QWidget* Window, const QString& Name) {
  QStringList all;
  for (const QStringList& part : {InsideScreenBreaches(Window), TextFitBreaches(Window), TextContrastBreaches(Window),
                                  IconBreaches(Window), ScrollBreaches(Window)})
    for (const QString& line : part) all << Name + QStringLiteral(": ") + line;
  return all;
}

}  // namespace kyx::test
