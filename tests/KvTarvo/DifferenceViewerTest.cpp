// The difference pane on the offscreen platform: line colours checked by pixel, visible tabs
// and spaces, loading, the settings reaching every pane and the status-change events.
#include "KvTarvo/KvDiffViewers.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Graphics.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <vector>

using namespace kyx;

namespace {

// Carries a plain number in the pointer slot of a string list. The result is never dereferenced in
// these tests, so it need not point at an object.
TObject* AsObject(uintptr_t Value) { return reinterpret_cast<TObject*>(Value); }

// One line to load: its text and the number stored as its object. Numbers 0 to 4 choose one of the
// settings' attributes; the tests use 7, 130 and a number too big for 32 bits as ones that choose
// none.
struct TLine {
  QString Text;
  uintptr_t Object;
};

// The panes share one settings object, so a change made by one test would colour the panes of the
// next. Each test therefore begins and ends without that object, and the first call that needs it
// makes it afresh with its defaults.
class DifferenceViewer : public ::testing::Test {
protected:
  void SetUp() override { FinalizeKvDiffViewers(); }
  void TearDown() override {
    // The panes go before the settings object they observe. The reverse order is tried on purpose
    // in WithoutTheSettingsObjectLinesKeepNormalColours.
    FPanes.clear();
    FinalizeKvDiffViewers();
  }

  // Returns a pointer that FPanes owns. It stays good when more panes are made, because growing
  // the vector moves the owners and not the panes, but it dangles once its entry is erased.
  TKvDifferenceViewer* MakePane(const std::vector<TLine>& Lines, QSize Size = QSize(420, 200)) {
    auto pane = std::make_unique<TKvDifferenceViewer>();
    // Comes before the load, so that the lines get their formats while they are loaded.
    pane->InstallHighlighter();
    pane->resize(Size);
    Load(pane.get(), Lines);
    pane->show();
    pane->clearFocus();  // no caret blinking between two grabs
    // Lets the show and layout events run, since the cell positions and pictures taken later
    // depend on the final geometry.
    QApplication::processEvents();
    FPanes.push_back(std::move(pane));
    return FPanes.back().get();
  }

  // The list lives only for this call, so LoadLines has to take over the texts and objects before
  // it returns.
  static void Load(TKvDifferenceViewer* Pane, const std::vector<TLine>& Lines) {
    TStringList list;
    for (const TLine& line : Lines) list.AddObject(line.Text, AsObject(line.Object));
    Pane->LoadLines(list);
  }

  // Runs pending events first, so that a change made just before is in the picture. One fixed
  // pixel format lets whole pictures be compared with each other and single pixels with a colour.
  static QImage Grab(TKvDifferenceViewer* Pane) {
    QApplication::processEvents();
    return Pane->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // The cell of character Column (0-based) of Line (1-based), in viewport coordinates.
  static QRect Cell(TKvDifferenceViewer* Pane, int Line, int Column) {
    const QTextBlock block = Pane->document()->findBlockByNumber(Line - 1);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + Column);
    // The cell is measured between the caret positions before and after the character. Carets at x
    // 10 and 17 give the columns 10 to 16, because the right caret already belongs to the next
    // cell. Column must therefore name an existing character of the line.
    const QRect left = Pane->cursorRect(cursor);
    cursor.setPosition(block.position() + Column + 1);
    const QRect right = Pane->cursorRect(cursor);
    return QRect(QPoint(left.left(), left.top()), QPoint(right.left() - 1, left.bottom()));
  }

  // The whole row of Line across the viewport.
  static QRect Row(TKvDifferenceViewer* Pane, int Line) {
    // Measured from the first character, so the line must not be empty.
    const QRect cell = Cell(Pane, Line, 0);
    return QRect(0, cell.top(), Pane->viewport()->width(), cell.height());
  }

  // The part of Line's row that holds its text.
  static QRect TextArea(TKvDifferenceViewer* Pane, int Line) {
    const QTextBlock block = Pane->document()->findBlockByNumber(Line - 1);
    const QRect first = Cell(Pane, Line, 0);
    // A block's length counts its separator too: "abc" has length 4, and its last character is
    // column 2.
    const QRect last = Cell(Pane, Line, block.length() - 2);
    return first.united(last);
  }

  static int CountColor(const QImage& Image, const QRect& Area, QRgb Color) {
    int n = 0;
    // QRect's bottom and right are the last row and column inside it, hence the inclusive bounds.
    // Area must lie within Image, as nothing is clipped here. The alpha byte is masked out of the
    // comparison.
    for (int y = Area.top(); y <= Area.bottom(); ++y)
      for (int x = Area.left(); x <= Area.right(); ++x)
        if ((Image.pixel(x, y) & 0xFFFFFF) == (Color & 0xFFFFFF)) ++n;
    return n;
  }

  // The bounding box of the pixels in which two images of the same size differ.
  static QRect Difference(const QImage& A, const QImage& B) {
    // Starts as a null rectangle, which united() ignores, so equal pictures return an empty box.
    // Differing pixels at (3,2) and (5,7) give a box at (3,2) that is 3 wide and 6 high.
    QRect box;
    for (int y = 0; y < A.height(); ++y)
      for (int x = 0; x < A.width(); ++x)
        if (A.pixel(x, y) != B.pixel(x, y)) box = box.united(QRect(x, y, 1, 1));
    return box;
  }

  // Owns the panes in the order they were made; ChangesInsideAnUpdateApplyOncePerPane relies on
  // that order when it goes by index.
  std::vector<std::unique_ptr<TKvDifferenceViewer>> FPanes;
};

// One line of each display index and a line of kind 7; full blocks give pixels of the exact
// text colour.
const QString Blocks = QStringLiteral(" \u2588\u2588\u2588");
std::vector<TLine> KindLines() {
  return {{QStringLiteral("Identical") + Blocks, 0}, {QStringLiteral("Changed") + Blocks, 1},
          {QStringLiteral("Inserted") + Blocks, 2},  {QStringLiteral("Deleted") + Blocks, 3},
          {QStringLiteral("Empty") + Blocks, 4},     {QStringLiteral("Kind seven") + Blocks, 7}};
}

TEST_F(DifferenceViewer, PixelTableOfTheLineKinds) {
  TKvDifferenceViewer* pane = MakePane(KindLines());
  const QImage image = Grab(pane);
  test::SaveScreenshot(pane, QStringLiteral("TKvDifferenceViewer-kinds"));

  const QColor normalBackground = pane->palette().color(QPalette::Base);
  const QColor normalText = pane->palette().color(QPalette::Text);
  struct TExpected {
    int Line;
    QColor Background;
    QColor Text;
  };
  const TExpected expected[] = {
      {1, QColor(0xFF, 0xFF, 0xFF), QColor(0x70, 0x70, 0x70)},
      {2, QColor(0xFF, 0xE4, 0xE1), QColor(0xA0, 0x52, 0x2D)},
      {3, QColor(0xD2, 0xFF, 0xD2), QColor(0x00, 0x80, 0x00)},
      {4, QColor(0xD7, 0xE2, 0xFD), QColor(0x41, 0x69, 0xE1)},
      {5, QColor(0xF5, 0xF5, 0xF5), ColorToQColor(clGrayText)},
      {6, normalBackground, normalText},
  };
  for (const TExpected& e : expected) {
    SCOPED_TRACE(e.Line);
    const QRect row = Row(pane, e.Line);
    const QRect text = TextArea(pane, e.Line);
    // Keeps the two background samples clear of the text: one is taken 10 pixels right of it, the
    // other 4 pixels from the row's right edge.
    ASSERT_LT(text.right() + 20, row.right()) << "the pane is too narrow for the sample";
    // Right of the text, in the middle of the row and at its edges.
    for (int y : {row.top(), row.center().y(), row.bottom()})
      EXPECT_EQ(QColor(image.pixel(row.right() - 4, y)), e.Background) << "y " << y;
    EXPECT_EQ(QColor(image.pixel(text.right() + 10, row.center().y())), e.Background);
    EXPECT_GT(CountColor(image, text, e.Text.rgb()), 20) << "text colour " << e.Text.name().toStdString();
  }
  // The number is kept as loaded even though it selects no colours.
  EXPECT_EQ(pane->LineObject(6), 7);
}

TEST_F(DifferenceViewer, BoldChangedMakesOnlyThatLineHeavier) {
  TKvDifferenceViewer* pane = MakePane(KindLines());
  const QImage before = Grab(pane);
  // No reload follows: the change has to reach the loaded lines through the settings alone.
  DiffViewerProperties()->Attributes(1)->SetStyle({fsBold});
  const QImage after = Grab(pane);
  for (int line = 1; line <= 6; ++line) {
    SCOPED_TRACE(line);
    const QRect row = Row(pane, line);
    const QRgb background = before.pixel(row.right() - 4, row.center().y());
    // Ink is whatever is not background. A row of 400 by 16 pixels with 6000 background pixels has
    // 6400 - 6000 = 400 pixels of ink, and bold strokes raise that number.
    const int inkBefore = row.width() * row.height() - CountColor(before, row, background);
    const int inkAfter = row.width() * row.height() - CountColor(after, row, background);
    if (line == 2)
      EXPECT_GT(inkAfter, inkBefore + 10);
    else
      EXPECT_EQ(before.copy(row), after.copy(row));
  }
}

TEST_F(DifferenceViewer, ColourChangesRepaintEveryPane) {
  TKvDifferenceViewer* left = MakePane(KindLines());
  TKvDifferenceViewer* right = MakePane(KindLines());
  // One call on the shared settings, with no call on either pane; kind 2 is the line in row 3.
  DiffViewerProperties()->Attributes(2)->SetBackground(RGB(0x10, 0x20, 0x30));
  for (TKvDifferenceViewer* pane : {left, right}) {
    const QRect row = Row(pane, 3);
    EXPECT_EQ(QColor(Grab(pane).pixel(row.right() - 4, row.center().y())), QColor(0x10, 0x20, 0x30));
  }
}

TEST_F(DifferenceViewer, WithoutTheSettingsObjectLinesKeepNormalColours) {
  TKvDifferenceViewer* pane = MakePane(KindLines());
  // Here the pane outlives the settings object, so painting has to manage without it and fall back
  // to the palette.
  FinalizeKvDiffViewers();
  pane->viewport()->update();
  const QImage image = Grab(pane);
  const QRect row = Row(pane, 3);
  EXPECT_EQ(QColor(image.pixel(row.right() - 4, row.center().y())), pane->palette().color(QPalette::Base));
  pane->ApplyProperties();  // nothing to apply, and the settings object is not made again
  FPanes.clear();           // the observer goes without the settings object
}

// --- visible tabs and spaces ----------------------------------------------------------------

TEST_F(DifferenceViewer, TabsAndSpacesAreSwitchedSeparately) {
  // SetUp removed the settings object, so this call makes a new one.
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  // Sets both switches inside one update, so that the pane never shows a state between the two.
  const auto show = [&](bool Tabs, bool Spaces) {
    properties->BeginUpdate();
    properties->SetShowTabs(Tabs);
    properties->SetShowSpaces(Spaces);
    properties->EndUpdate();
  };
  show(false, false);
  TKvDifferenceViewer* pane = MakePane({{QStringLiteral("a\tb c"), 0}});
  // In "a\tb c" the tab is column 1 and the blank column 3, each with a letter on both sides that
  // a stray marker would touch.
  const QRect tabCell = Cell(pane, 1, 1);
  const QRect blankCell = Cell(pane, 1, 3);
  ASSERT_GT(tabCell.width(), 4);
  ASSERT_GT(blankCell.width(), 2);

  const QImage none = Grab(pane);
  const QRgb white = qRgb(0xFF, 0xFF, 0xFF);
  // White is the background of kind 0. A cell that is white throughout holds no marker and no part
  // of a neighbouring letter.
  EXPECT_EQ(CountColor(none, tabCell, white), tabCell.width() * tabCell.height()) << "no tab marker";
  EXPECT_EQ(CountColor(none, blankCell, white), blankCell.width() * blankCell.height()) << "no blank marker";

  show(true, false);
  const QImage tabs = Grab(pane);
  show(false, true);
  const QImage spaces = Grab(pane);
  show(true, true);
  const QImage both = Grab(pane);
  test::SaveScreenshot(pane, QStringLiteral("TKvDifferenceViewer-special-characters"));
  show(false, false);
  // Switching both off must bring back the first picture exactly, with no trace of a marker left.
  EXPECT_EQ(Grab(pane), none);

  const QRect tabDiff = Difference(none, tabs);
  ASSERT_FALSE(tabDiff.isEmpty());
  EXPECT_TRUE(tabCell.contains(tabDiff)) << "tab marker outside its cell";
  const QRect spaceDiff = Difference(none, spaces);
  ASSERT_FALSE(spaceDiff.isEmpty());
  EXPECT_TRUE(blankCell.contains(spaceDiff)) << "blank marker outside its cell";
  // The two markers do not affect each other: both together change just the areas that each
  // changes alone, and adding blanks to visible tabs changes only the blank's area.
  EXPECT_EQ(Difference(none, both), tabDiff.united(spaceDiff));
  EXPECT_EQ(Difference(tabs, both), spaceDiff);
  // The marker takes the line's text colour.
  EXPECT_GT(CountColor(both, tabCell, qRgb(0x70, 0x70, 0x70)), 2);
}

TEST_F(DifferenceViewer, ATabAdvancesTwoSpaceWidths) {
  TKvDifferenceViewer* pane = MakePane({{QStringLiteral("a\tb c"), 0}, {QStringLiteral("\tx"), 0},
                                        {QStringLiteral("abc\td"), 0}});
  const qreal space = QFontMetricsF(pane->font()).horizontalAdvance(QLatin1Char(' '));
  EXPECT_DOUBLE_EQ(pane->tabStopDistance(), 2 * space);
  // Offsets are taken from the first character, which removes the left margin from the sums.
  const int origin = Cell(pane, 1, 0).left();
  struct TCase {
    int Line, Column, Cells;
  };
  // Column is the character after the tab, Cells its expected distance in space widths. In "a\tb
  // c" the tab starts at 1 and ends at the stop 2; in "\tx" it runs from 0 to 2; in "abc\td" it
  // starts at 3 and ends at 4. The tab thus goes to the next stop and is not always two wide.
  for (const TCase& c : {TCase{1, 2, 2}, TCase{2, 1, 2}, TCase{3, 4, 4}}) {
    SCOPED_TRACE(c.Line);
    // Caret positions are whole pixels while a space width may be a fraction, so one pixel of
    // rounding is allowed.
    EXPECT_NEAR(Cell(pane, c.Line, c.Column).left() - origin, c.Cells * space, 1.0);
  }
}

// --- settings reaching the panes ------------------------------------------------------------

TEST_F(DifferenceViewer, ChangesInsideAnUpdateApplyOncePerPane) {
  TKvDifferenceViewer* left = MakePane(KindLines());
  TKvDifferenceViewer* right = MakePane(KindLines());
  std::vector<int> applied(2, 0);
  for (int k = 0; k < 2; ++k) {
    TDifferencePropertiesObserver* observer = FPanes[size_t(k)]->findChild<TDifferencePropertiesObserver*>();
    ASSERT_NE(observer, nullptr);
    // Wraps the pane's own handler with a counter. The old handler is captured before the
    // assignment replaces it, so apply calls the pane's handler and not this lambda again.
    observer->OnChange = [&applied, k, apply = observer->OnChange](QObject* Sender) {
      ++applied[size_t(k)];
      apply(Sender);
    };
  }
  TDifferenceViewerProperties* properties = DiffViewerProperties();
  properties->BeginUpdate();
  properties->SetFontSize(15);
  properties->SetShowSpaces(true);
  properties->EndUpdate();
  EXPECT_EQ(applied, (std::vector<int>{1, 1}));
  for (TKvDifferenceViewer* pane : {left, right}) {
    EXPECT_EQ(pane->font().pointSize(), 15);
    EXPECT_TRUE(pane->ShowSpaces());
  }
  properties->SetFontSize(15);
  EXPECT_EQ(applied, (std::vector<int>{1, 1})) << "an equal value tells nobody";

  // From here on left dangles and only right may be used. The counter of the right pane still goes
  // to index 1, because its lambda holds its own copy of k; hence 1 and 2 below.
  FPanes.erase(FPanes.begin());  // the left pane goes before the settings object
  properties->SetFontSize(9);
  EXPECT_EQ(applied, (std::vector<int>{1, 2}));
  EXPECT_EQ(right->font().pointSize(), 9);
}

TEST_F(DifferenceViewer, FontFromTheSettingsWithAFixedPitchFallback) {
  TKvDifferenceViewer* pane = MakePane(KindLines());
  // Where Courier New is installed the pane may use it, so the fallback is checked only without
  // it.
  if (!QFontDatabase::hasFamily(QStringLiteral("Courier New"))) {
    EXPECT_TRUE(QFontInfo(pane->font()).fixedPitch()) << QFontInfo(pane->font()).family().toStdString();
  }
  EXPECT_EQ(pane->font().pointSize(), 10);

  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty());
  DiffViewerProperties()->SetFontName(families.front());
  // QFontInfo tells which family is really used. Asking it on both sides keeps the check valid
  // where the system replaces the named family by another.
  EXPECT_EQ(QFontInfo(pane->font()).family(), QFontInfo(QFont(families.front())).family());

  DiffViewerProperties()->SetFontName(QStringLiteral("No Such Font Family Kyx"));
  EXPECT_TRUE(QFontInfo(pane->font()).fixedPitch());
  DiffViewerProperties()->SetFontSize(0);
  EXPECT_GE(pane->font().pointSize(), 1) << "a size below 1 point is drawn at 1 point";
}

// --- the pane itself ------------------------------------------------------------------------

TEST_F(DifferenceViewer, AReadOnlyPaneWithoutWrapTakingNoTabs) {
  TKvDifferenceViewer* pane = MakePane({{QStringLiteral("x"), 0}});
  EXPECT_TRUE(pane->isReadOnly());
  EXPECT_EQ(pane->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_TRUE(pane->tabChangesFocus());
  EXPECT_FALSE(pane->isUndoRedoEnabled());
  EXPECT_EQ(pane->Highlighter()->document(), pane->document());
  // MakePane has installed a highlighter already; a second call must not add another.
  pane->InstallHighlighter();
  EXPECT_EQ(pane->findChildren<TKvDifferenceHighlighter*>().size(), 1) << "installed once";
}

TEST_F(DifferenceViewer, LoadingKeepsOneLinePerLineWithItsObject) {
  TKvDifferenceViewer* pane = MakePane({});
  // Needs 41 bits, so it does not fit a 32-bit line object and is reported as -1 below.
  const uintptr_t huge = uintptr_t(1) << 40;
  Load(pane, {{QStringLiteral("first"), 0},
              {QStringLiteral("two\r\nbreaks"), 2},
              {QStringLiteral("lone\rcr") + QChar(0x2029) + QStringLiteral("x"), 3},
              {QString(), 4},
              {QStringLiteral("big"), huge},
              {QStringLiteral("last"), 130}});
  // The break characters inside the texts must not start blocks of their own, or every later line
  // would answer with the object of another one.
  ASSERT_EQ(pane->document()->blockCount(), 6);
  // Each break character becomes one blank, so CR LF leaves two and the text keeps its length.
  EXPECT_EQ(pane->document()->findBlockByNumber(1).text(), "two  breaks");
  EXPECT_EQ(pane->LineObject(1), 0);
  EXPECT_EQ(pane->LineObject(2), 2);
  EXPECT_EQ(pane->LineObject(3), 3);
  EXPECT_EQ(pane->LineObject(4), 4);
  EXPECT_EQ(pane->LineObject(5), -1);
  EXPECT_EQ(pane->LineObject(6), 130);
  // Line numbers start at 1 and there are six lines; -1 also answers for a line that does not
  // exist.
  EXPECT_EQ(pane->LineObject(7), -1);

  // The lines are formatted as they are loaded, with no work left for the event loop.
  const QList<QTextLayout::FormatRange> loaded = pane->document()->findBlockByNumber(2).layout()->formats();
  ASSERT_EQ(loaded.size(), 1);
  // The nine characters are "lone", a blank, "cr", a blank and "x": 4 + 1 + 2 + 1 + 1. One range
  // covers them all.
  EXPECT_EQ(loaded.front().length, 9);
  EXPECT_EQ(loaded.front().format.foreground().color(), QColor(0x41, 0x69, 0xE1));

  // A line of kind 130 gets no attribute: neither the colours nor the style of kind 2.
  DiffViewerProperties()->Attributes(2)->SetStyle({fsBold});
  // 130 is 128 + 2, so an object cut down to its low seven bits would wrongly pick attribute 2.
  const QTextBlock last = pane->document()->findBlockByNumber(5);
  EXPECT_TRUE(last.layout()->formats().isEmpty());
  const QTextBlock second = pane->document()->findBlockByNumber(1);
  ASSERT_FALSE(second.layout()->formats().isEmpty());
  // The new style reached a line that was already loaded, beside the colour it had before.
  EXPECT_EQ(second.layout()->formats().front().format.fontWeight(), QFont::Bold);
  EXPECT_EQ(second.layout()->formats().front().format.foreground().color(), QColor(0x00, 0x80, 0x00));

  Load(pane, {});
  EXPECT_EQ(pane->document()->toPlainText(), "");
}

TEST_F(DifferenceViewer, AHighlighterWithoutAPaneTakesIdenticalForEveryLine) {
  QTextDocument document(QStringLiteral("one\ntwo words\n\tthree"));
  document.findBlockByNumber(1).setUserState(2);  // a pane's object, but there is no pane
  TKvDifferenceHighlighter highlighter(nullptr);  // makes the settings object
  DiffViewerProperties()->Attributes(0)->SetStyle({fsItalic});
  // No pane is there to pass the change on, so the formats are renewed by hand.
  highlighter.UpdateFormats();
  highlighter.setDocument(&document);
  // Formats at once; this test never runs the event loop, so work left for later would not be
  // done.
  highlighter.rehighlight();
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const QList<QTextLayout::FormatRange> formats = document.findBlockByNumber(k).layout()->formats();
    ASSERT_FALSE(formats.isEmpty());
    int covered = 0;
    for (const QTextLayout::FormatRange& range : formats) {
      EXPECT_EQ(range.format.foreground().color(), QColor(0x70, 0x70, 0x70));
      EXPECT_TRUE(range.format.fontItalic());
      covered += range.length;
    }
    // The block's length without its separator, 9 for "two words". Adding up the ranges shows that
    // blanks and tabs are formatted as well as words.
    EXPECT_EQ(covered, document.findBlockByNumber(k).length() - 1) << "every token formatted";
  }
  EXPECT_EQ(TKvDifferenceHighlighter::LanguageName(), "Difference");
}

TEST_F(DifferenceViewer, StatusChangesOfCaretTopLineAndLeftColumn) {
  std::vector<TLine> lines;
  // 300 lines of over 200 characters overflow the pane both ways, so that it can scroll down and
  // to the right.
  for (int k = 0; k < 300; ++k) lines.push_back({QStringLiteral("line %1 ").arg(k + 1) + QString(200, QLatin1Char('x')), 0});
  TKvDifferenceViewer* pane = MakePane(lines);
  std::vector<TSynStatusChanges> events;
  pane->OnStatusChange = [&](QObject* Sender, TSynStatusChanges Changes) {
    EXPECT_EQ(Sender, pane);
    events.push_back(Changes);
  };
  EXPECT_EQ(pane->TopLine(), 1);
  EXPECT_EQ(pane->CaretY(), 1);
  EXPECT_EQ(pane->LeftChar(), 1);

  pane->SetTopLine(50);
  EXPECT_EQ(pane->TopLine(), 50);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events.back(), TSynStatusChanges{scTopLine});

  pane->SetCaretXY(3, 52);
  EXPECT_EQ(pane->CaretY(), 52);
  EXPECT_EQ(pane->CaretX(), 3);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events.back(), TSynStatusChanges{scCaretY});

  pane->SetCaretXY(7, 52);  // same line: no caret line change
  EXPECT_EQ(events.size(), 2u);

  pane->SetLeftChar(20);
  EXPECT_EQ(pane->LeftChar(), 20);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events.back(), TSynStatusChanges{scLeftChar});

  // Loading is one update: one event with everything that moved, back at line 1, column 1.
  Load(pane, lines);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events.back(), (TSynStatusChanges{scCaretY, scTopLine, scLeftChar}));
  EXPECT_EQ(pane->TopLine(), 1);
  EXPECT_EQ(pane->CaretY(), 1);
  EXPECT_EQ(pane->CaretX(), 1);
  EXPECT_EQ(pane->LeftChar(), 1);

  pane->SetCaretXY(1, 10000);  // clamped to the last line
  EXPECT_EQ(pane->CaretY(), 300);
}

}  // namespace
