// The rich edit with links, the note panel, the side-tab page control and the status bar.
#include "Controls/RichEditEx.h"
#include "World/Kyx.Exceptions.h"

#include "KvControlsTestSupport.h"
#include "support/ShellOpenRecorder.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QMimeData>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>
#include <QVBoxLayout>

using namespace kyx;
using namespace kyx::test;

namespace {

// --- links ----------------------------------------------------------------------------------

TEST(RichEditEx, FindUrlsTable) {
  struct Case {
    const char* Text;
    std::vector<const char*> Urls;
  };
  const Case cases[] = {
      {"see https://kyx.example.org/docs for more", {"https://kyx.example.org/docs"}},
      {"http://a.b and ftp://files.example.com/x.zip", {"http://a.b", "ftp://files.example.com/x.zip"}},
      {"write to mailto:team@example.org.", {"mailto:team@example.org"}},
      {"go to www.example.com, then", {"www.example.com"}},
      {"(see http://example.com/page)", {"http://example.com/page"}},
      {"http://en.example.org/wiki/Foo_(bar) ok", {"http://en.example.org/wiki/Foo_(bar)"}},
      {"HTTPS://UPPER.EXAMPLE", {"HTTPS://UPPER.EXAMPLE"}},
      {"a file C:\\Windows\\notepad.exe is not a link", {}},
      {"nor /usr/bin/xterm or ../run.sh", {}},
      {"nor file:///etc/passwd or javascript:alert(1)", {}},
      {"bare scheme http:// and www. alone", {}},
      {"awww.example.com is part of a word", {}},
      {"user@www.example.com is an address", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const QString text = QString::fromUtf8(c.Text);
    const std::vector<TRichEditEx::TUrlRange> found = TRichEditEx::FindUrls(text);
    // An ASSERT, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(found.size(), c.Urls.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].Url, QString::fromUtf8(c.Urls[i]));
      // Start and Length must cut exactly the reported address out of the text, so a link's range
      // and its target cannot drift apart.
      EXPECT_EQ(text.mid(found[i].Start, found[i].Length), found[i].Url);
    }
  }
}

// A read-only documentation pane with links on its first line.
class RichEditLinks : public ::testing::Test {
public:
  // The members are public because ClickTable's lambdas call PointAt through a RichEditLinks
  // reference. The test class is derived from the fixture and could not reach protected members
  // that way.
  void SetUp() override {
    Edit.resize(420, 120);
    Edit.SetAutoUrlDetect(true);
    Edit.setReadOnly(true);
    Edit.setPlainText(QStringLiteral("Docs: https://kyx.example.org/manual here\n"
                                     "File: /usr/bin/xterm and C:\\Tools\\run.exe\n"
                                     "Plain words only."));
    Edit.show();
    // The tests turn character positions into pixels and click there, so the edit has to be on the
    // screen with its text laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Edit));
  }

  // The viewport point over character Column of line Line.
  QPoint PointAt(int Line, int Column) {
    QTextCursor cursor(Edit.document()->findBlockByNumber(Line));
    // Column counts from the start of the line, while a cursor position counts from the start of
    // the document, hence the sum.
    cursor.setPosition(cursor.block().position() + Column);
    const QRect left = Edit.cursorRect(cursor);
    // The caret stands on the edge between two characters. Taking the middle between the carets
    // before and after the character gives a point on the character itself. Column must therefore
    // name a character of the line: at the line's end the second caret would be on the next line.
    cursor.movePosition(QTextCursor::NextCharacter);
    const QRect right = Edit.cursorRect(cursor);
    return QPoint((left.x() + right.x()) / 2, left.center().y());
  }

  // The click goes to the viewport, the child widget in which a text edit receives its mouse
  // events.
  void Click(QPoint Pos) { QTest::mouseClick(Edit.viewport(), Qt::LeftButton, Qt::NoModifier, Pos); }

  TRichEditEx Edit;
};

TEST_F(RichEditLinks, ClickTable) {
  struct Case {
    const char* Name;
    bool WithEvent;
    bool UseDefault;
    // A plain function pointer is enough because the lambdas capture nothing. They get the fixture
    // as an argument, so the point is worked out when the row is run.
    QPoint (*Where)(RichEditLinks&);
    std::vector<const char*> Events;
    std::vector<const char*> Opened;
  };
  const auto onLink = [](RichEditLinks& t) { return t.PointAt(0, 12); };  // inside the URL
  // The third line holds no address at all. The next two points lie inside /usr/bin/xterm, which
  // starts at column 6, and inside the Windows path, which starts at column 25.
  const auto onPlain = [](RichEditLinks& t) { return t.PointAt(2, 3); };
  const auto onPath = [](RichEditLinks& t) { return t.PointAt(1, 10); };
  const auto onWindowsPath = [](RichEditLinks& t) { return t.PointAt(1, 30); };
  // Goes 300 pixels to the right of a character, into the empty part of the line. The text
  // position nearest to such a point is the line's end, so this row tells a hit on text from a hit
  // on empty space.
  const auto pastLineEnd = [](RichEditLinks& t) { return t.PointAt(2, 5) + QPoint(300, 0); };
  // An event handler takes the place of the default handler: in the first row both are set, and
  // nothing is opened. With neither, the click has no effect.
  const Case cases[] = {
      {"event gets the URL", true, true, onLink, {"https://kyx.example.org/manual"}, {}},
      {"no event, no default handler", false, false, onLink, {}, {}},
      {"no event, default handler", false, true, onLink, {}, {"https://kyx.example.org/manual"}},
      {"plain text", true, true, onPlain, {}, {}},
      {"a file path is no link", true, true, onPath, {}, {}},
      {"a Windows path is no link", false, true, onWindowsPath, {}, {}},
      {"right of the text", true, true, pastLineEnd, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new recorder for each row, so the targets of one click are not counted for the next.
    TShellOpenRecorder shell;
    QStringList events;
    // The edit is shared by all rows, and a handler left from the row before would refer to a list
    // that no longer exists.
    Edit.OnUrlClicked = nullptr;
    if (c.WithEvent)
      Edit.OnUrlClicked = [&](TRichEditEx* Sender, const QString& Url) {
        EXPECT_EQ(Sender, &Edit);
        events.append(Url);
      };
    Edit.SetUseDefaultUrlHandler(c.UseDefault);
    Click(c.Where(*this));
    QStringList expectedEvents;
    for (const char* e : c.Events) expectedEvents.append(QString::fromUtf8(e));
    QStringList expectedOpened;
    for (const char* o : c.Opened) expectedOpened.append(QString::fromUtf8(o));
    EXPECT_EQ(events, expectedEvents);
    EXPECT_EQ(shell.Targets(), expectedOpened);
  }
}

TEST_F(RichEditLinks, WithoutDetectionNothingIsALink) {
  TShellOpenRecorder shell;
  QStringList events;
  Edit.OnUrlClicked = [&](TRichEditEx*, const QString& Url) { events.append(Url); };
  const QPoint link = PointAt(0, 12);
  // Shows first that the point really hits a link. Otherwise the empty answers below would prove
  // nothing.
  EXPECT_FALSE(Edit.UrlAt(link).isEmpty());
  Edit.SetAutoUrlDetect(false);
  // Switching detection off works on the text already shown, without setting it again.
  EXPECT_TRUE(Edit.UrlAt(link).isEmpty());
  Click(link);
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(RichEditLinks, LinksLookLikeLinksAndTheTextStaysUntouched) {
  // setPlainText clears the undo history, so an undo step found here could come just from marking
  // the links.
  EXPECT_FALSE(Edit.document()->isUndoAvailable()) << "detection adds no edit";
  EXPECT_FALSE(Edit.document()->isModified());
  EXPECT_EQ(Edit.toPlainText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Docs: https://kyx.example.org/manual here"));
  // The link's characters are drawn in the link colour.
  const QImage picture = Edit.viewport()->grab().toImage();
  const QColor link = Edit.palette().color(QPalette::Link);
  // The address is 30 characters long and starts after the six of the prefix, so it covers columns
  // 6 to 35. The two points are the middles of its first and last characters.
  const QPoint from = PointAt(0, 6);
  const QPoint to = PointAt(0, 35);
  // One pixel of the exact colour is enough. Smoothed letter edges are blended with the
  // background, so most of the pixels on a letter may differ from the link colour.
  bool linkColoured = false;
  for (int x = from.x(); x < to.x() && !linkColoured; ++x)
    for (int y = from.y() - 6; y <= from.y() + 6; ++y)
      if (picture.pixelColor(x, y) == link) linkColoured = true;
  EXPECT_TRUE(linkColoured);
  // A new palette (a change of theme) gives the links its link colour.
  QPalette themed = Edit.palette();
  themed.setColor(QPalette::Link, QColor(200, 0, 0));
  // Colours stored in the text at detection time would stay as they were, so the links have to be
  // coloured again when the palette changes.
  Edit.setPalette(themed);
  const QImage repainted = Edit.viewport()->grab().toImage();
  linkColoured = false;
  for (int x = from.x(); x < to.x() && !linkColoured; ++x)
    for (int y = from.y() - 6; y <= from.y() + 6; ++y)
      if (repainted.pixelColor(x, y) == QColor(200, 0, 0)) linkColoured = true;
  EXPECT_TRUE(linkColoured);
  // Colouring the links anew must not count as a change of the text either.
  EXPECT_FALSE(Edit.document()->isModified());
  // Text set later is searched as well. The new line has the number 3, and its column 10 lies
  // inside the address, which starts at column 8.
  Edit.setPlainText(Edit.toPlainText() + QStringLiteral("\nMore at www.example.com and mailto:team@example.org"));
  SaveScreenshot(&Edit, QStringLiteral("TRichEditEx-links"));
  EXPECT_EQ(Edit.UrlAt(PointAt(3, 10)), QStringLiteral("www.example.com"));
}

TEST(RichEditEx, DefaultHandlerOpensWithTheShellAndReportsItsFailure) {
  TRichEditEx edit;
  TShellOpenRecorder shell;
  // Called directly, the handler still obeys UseDefaultUrlHandler: while that is off, the call
  // does nothing.
  edit.DefaultUrlHandler(QStringLiteral("https://example.org"));
  EXPECT_TRUE(shell.Targets().isEmpty()) << "only with UseDefaultUrlHandler";
  edit.SetUseDefaultUrlHandler(true);
  // Blanks and quotes show that the address reaches the shell whole, neither split nor quoted
  // again.
  edit.DefaultUrlHandler(QStringLiteral("https://example.org/a \"quoted\" b"));
  edit.DefaultUrlHandler(QStringLiteral("www.example.org"));
  EXPECT_EQ(shell.Targets(), (QStringList{QStringLiteral("https://example.org/a \"quoted\" b"),
                                          QStringLiteral("http://www.example.org")}))
      << "one argument, unquoted; a www. address as http";

  struct Case {
    int Answer;
    const char* Message;
  };
  // The answers follow the ShellExecute convention, in which a result above 32 means success. 32
  // is therefore the highest failure, and the 33 after the loop the lowest success.
  const Case cases[] = {
      {31, "There is no application associated with the given filename extension."},
      {2, "The specified file was not found."},
      {32, "The specified dynamic-link library was not found."},
      {0, "The operating system is out of memory or resources."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    shell.SetAnswer(c.Answer);
    try {
      // No OnUrlClicked is set, so the call goes on to the default handler. Its exception comes
      // straight back to a direct caller, unlike one raised during a mouse click.
      edit.DoUrlClicked(QStringLiteral("https://example.org"));
      ADD_FAILURE() << "no exception";
    } catch (const EKvToolsException& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
    }
  }
  shell.SetAnswer(33);
  EXPECT_NO_THROW(edit.DoUrlClicked(QStringLiteral("https://example.org")));
}

// A click arrives through Qt's event handling, where no caller could catch an exception. The
// failure has to end at the application's handler, with the same message as in a direct call. The
// edit is not read-only here, so links answer in an editable text too.
TEST(RichEditEx, AFailedOpenFromAClickGoesToTheApplicationsHandler) {
  TRichEditEx edit;
  edit.resize(300, 80);
  edit.SetAutoUrlDetect(true);
  edit.SetUseDefaultUrlHandler(true);
  edit.setPlainText(QStringLiteral("https://example.org/x"));
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  // 31 is the answer for a missing association, and it makes the one attempt below fail.
  TShellOpenRecorder shell(31);
  TExceptionCatcher caught;
  QTextCursor cursor(edit.document());
  cursor.setPosition(5);
  QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, edit.cursorRect(cursor).center());
  EXPECT_EQ(shell.Targets().size(), 1);
  EXPECT_EQ(caught.Messages, QStringList{QStringLiteral("There is no application associated with the given filename extension.")});
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("https://example.org/x")) << "the edit is unchanged";
}

TEST(RichEditEx, PasteTable) {
  struct Case {
    const char* Name;
    bool PlainText;
    bool Bold;  // whether the pasted characters come out bold
  };
  const Case cases[] = {{"plain text edit", true, false}, {"rich edit", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRichEditEx edit;
    edit.SetPlainText(c.PlainText);
    // The clipboard takes ownership of the data, so a new object is made for each row and never
    // deleted here.
    auto* data = new QMimeData();
    data->setHtml(QStringLiteral("<b>bold</b> <i>words</i>"));
    data->setText(QStringLiteral("bold words"));
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    // Both flavours contain the same characters, so the text cannot tell which one was pasted. The
    // weight of the letters does.
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("bold words"));
    QTextCursor cursor(edit.document());
    // The format belongs to the character before the cursor, here the second letter of the bold
    // word.
    cursor.setPosition(2);
    EXPECT_EQ(cursor.charFormat().fontWeight() >= QFont::Bold, c.Bold);
  }
}

// A drop inserts through the same door as a paste.
struct TDropProbe : TRichEditEx {
  using TRichEditEx::insertFromMimeData;
};

// The HTML flavour carries formatting and a link target. In a plain text edit neither may get in,
// whichever way the data arrives.
TEST(RichEditEx, ADropIntoAPlainTextEditInsertsOnlyCharacters) {
  TDropProbe edit;
  edit.SetPlainText(true);
  QMimeData html;
  html.setHtml(QStringLiteral("<b>bold</b> <a href=\"file:///bin/sh\">link</a>"));
  html.setText(QStringLiteral("bold link"));
  edit.insertFromMimeData(&html);
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("bold link"));
  EXPECT_FALSE(edit.toHtml().contains(QStringLiteral("href")));
  QMimeData image;
  image.setImageData(QImage(4, 4, QImage::Format_RGB32));
  // The data holds an image and no text, so the edit has nothing it could take from it.
  edit.insertFromMimeData(&image);
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("bold link")) << "no characters, nothing inserted";
}

// --- hint panel -----------------------------------------------------------------------------

TEST(HintPanel, Defaults) {
  THintPanel panel;
  EXPECT_EQ(panel.BevelOuter(), bvLowered);
  EXPECT_EQ(panel.Color(), clInfoBk);
  EXPECT_FALSE(panel.ParentBackground());
  EXPECT_EQ(panel.Alignment(), taCenter);
}

TEST(HintPanel, CaptionIsCentredAsABlockOrCutAtTheBottom) {
  THintPanel panel;
  panel.resize(260, 120);
  panel.SetCaption(QStringLiteral("Changes apply to new windows.\nOpen windows keep their settings.\nRestart to apply all."));
  // The lowered bevel takes one pixel on each side; the caption has the rest.
  const QRect area = panel.rect().adjusted(1, 1, -1, -1);
  QRect caption = panel.CaptionRect();
  EXPECT_LT(caption.height(), area.height());
  EXPECT_NEAR(caption.center().y(), area.center().y(), 1) << "centred vertically as a block";
  // Three lines divided by line breaks need at least three times the font height, so none of them
  // is missing.
  EXPECT_GE(caption.height(), 3 * panel.fontMetrics().height());
  SaveScreenshot(&panel, QStringLiteral("THintPanel-centred"));
  // The lines are centred horizontally: the text starts further in than the panel's edge.
  const QImage centred = panel.grab().toImage();
  // Taken just inside the bevel in the top left corner, away from the centred caption.
  const QColor background = centred.pixelColor(area.left() + 2, area.top() + 2);
  // Searches column by column from the left and stops at the first pixel that differs from the
  // background. If no text is drawn, the value stays -1 and fails the check below.
  int firstInk = -1;
  for (int x = area.left(); x < area.right() && firstInk < 0; ++x)
    for (int y = caption.top(); y < caption.bottom(); ++y)
      if (centred.pixelColor(x, y) != background) {
        firstInk = x;
        break;
      }
  EXPECT_GT(firstInk, area.left() + 10);

  panel.resize(200, 60);
  panel.SetCaption(QStringLiteral("This caption is much longer than the panel can show, so it wraps over many "
                                  "lines and the lines that do not fit are cut at the bottom of the panel."));
  caption = panel.CaptionRect();
  const QRect small = panel.rect().adjusted(1, 1, -1, -1);
  // A caption higher than the panel is not centred, because that would cut off its beginning as
  // well. It starts at the top and loses lines at the bottom.
  EXPECT_EQ(caption.top(), small.top()) << "starts at the top";
  EXPECT_EQ(caption.bottom(), small.bottom()) << "cut at the bottom";
  SaveScreenshot(&panel, QStringLiteral("THintPanel-cut"));
}

TEST(HintPanel, ALayoutGivesItTheHeightOfItsCaption) {
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* panel = new THintPanel(&page);
  panel->SetCaption(QStringLiteral("Changes apply to new windows. Open windows keep their settings until they are "
                                   "closed and opened again."));
  layout->addWidget(panel);
  // The stretch takes up the rest of the page. Without it the panel would have to fill the height
  // itself, and its own wish could not be seen.
  layout->addStretch();
  page.resize(220, 300);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  const QRect caption = panel->CaptionRect();
  EXPECT_GE(caption.height(), 2 * panel->fontMetrics().height()) << "it wraps";
  // A caption that is cut starts exactly at 1, right below the bevel. A greater value means there
  // is room to spare above the text, so all of it fits.
  EXPECT_GT(caption.top(), 1) << "nothing is cut";
  EXPECT_LT(caption.bottom(), panel->height() - 2);
  EXPECT_LT(panel->height(), 150) << "not stretched to the page";
}

TEST(HintPanel, TopAndBottomAlignment) {
  THintPanel panel;
  panel.resize(200, 100);
  panel.SetCaption(QStringLiteral("One line"));
  panel.SetVerticalAlignment(taAlignTop);
  EXPECT_EQ(panel.CaptionRect().top(), 1);
  panel.SetVerticalAlignment(taAlignBottom);
  // The panel's rows run from 0 to 99. The bevel takes row 99, which leaves 98 as the last row for
  // text.
  EXPECT_EQ(panel.CaptionRect().bottom(), 98);
  panel.SetBevelOuter(bvNone);
  panel.SetBorderWidth(4);
  // Without a bevel the border width alone counts: 99 - 4 = 95.
  EXPECT_EQ(panel.CaptionRect().bottom(), 95);
}

TEST(HintPanel, UnderTheIDEStyle) {
  // Declared before the panel, so the style is still in force when the panel is destroyed.
  TIDEStyleScope ideStyle;
  THintPanel panel;
  panel.setPalette(ideStyle.Palette());
  panel.resize(260, 80);
  panel.SetCaption(QStringLiteral("Changes apply to new windows.\nOpen windows keep their settings."));
  SaveScreenshot(&panel, QStringLiteral("THintPanel-centred-IDE"));
  const QImage picture = panel.grab().toImage();
  // The point lies inside the bevel and away from the centred text, so it shows the background.
  EXPECT_LT(picture.pixelColor(4, 4).lightness(), 100) << "the style's panel colour";
}

// --- page control ---------------------------------------------------------------------------

TEST(PageControlEx, TabsAtTheSide) {
  TPageControlEx pages;
  const TTabPosition positions[] = {tpTop, tpBottom, tpLeft, tpRight};
  for (TTabPosition p : positions) {
    pages.SetTabPosition(p);
    EXPECT_EQ(pages.TabPosition(), p);
  }
  pages.SetTabPosition(tpLeft);
  // The Delphi-like position has to reach the Qt widget too, where the left side is called West.
  EXPECT_EQ(pages.tabPosition(), QTabWidget::West);
  for (const char* caption : {"General", "Display", "Editing"}) {
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Options of the %1 page").arg(QString::fromUtf8(caption))));
    layout->addStretch();
    // The page control becomes the parent of the page and deletes it together with its label.
    pages.addTab(page, QString::fromUtf8(caption));
  }
  pages.resize(360, 280);
  SaveScreenshot(&pages, QStringLiteral("TPageControlEx-left"));
  // Both values are in the page control's coordinates. The tab bar's last column may touch the
  // left edge of the page but not go beyond it.
  EXPECT_LT(pages.tabBar()->geometry().right(), pages.currentWidget()->mapTo(&pages, QPoint(0, 0)).x() + 1);
}

// --- status bar -----------------------------------------------------------------------------

class StatusBar : public ::testing::Test {
protected:
  void SetUp() override {
    Bar.AddPanel(QStringLiteral("Files: 120"), 100);
    Bar.AddPanel(QStringLiteral("Scanning..."), 150, taCenter);
    Bar.AddPanel(QStringLiteral("Ready"), 80, taRightJustify);
    // The panels take 100 + 150 + 80 = 330 pixels, so a width of 420 leaves 90 free on the right.
    // The tests use that area for points that belong to no panel.
    Bar.resize(420, Bar.sizeHint().height());
    Bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Bar));
    Bar.OnPanelClick = [this](TStatusBarEx* Sender, int Index) {
      EXPECT_EQ(Sender, &Bar);
      Clicks.push_back(Index);
    };
    Bar.OnPanelDblClick = [this](TStatusBarEx*, int Index) { DblClicks.push_back(Index); };
  }
  TStatusBarEx Bar;
  std::vector<int> Clicks;
  std::vector<int> DblClicks;
};

TEST_F(StatusBar, PanelRectangles) {
  const int h = Bar.height();
  // A panel starts where the widths before it end: 0, then 100, then 100 + 150 = 250. Each has the
  // full height of the bar.
  EXPECT_EQ(Bar.GetPanelRect(0), QRect(0, 0, 100, h));
  EXPECT_EQ(Bar.GetPanelRect(1), QRect(100, 0, 150, h));
  EXPECT_EQ(Bar.GetPanelRect(2), QRect(250, 0, 80, h));
  EXPECT_EQ(Bar.GetPanelRect(3), QRect(330, 0, 90, h)) << "the panel count: the area right of the last panel";
  EXPECT_TRUE(Bar.GetPanelRect(4).isEmpty());
  EXPECT_TRUE(Bar.GetPanelRect(-1).isEmpty());
  int index = -1;
  // 120 lies between 100 and 249, the columns of the second panel.
  EXPECT_TRUE(Bar.GetPanelAt(QPoint(120, 5), index));
  EXPECT_EQ(index, 1);
  // The free area has a rectangle under the index 3, but a point in it still counts as no panel.
  EXPECT_FALSE(Bar.GetPanelAt(QPoint(400, 5), index));
  TStatusBarEx empty;
  empty.resize(100, 20);
  // Index 0 equals the panel count here, which would otherwise name the free area. An empty bar is
  // the exception.
  EXPECT_TRUE(empty.GetPanelRect(0).isEmpty()) << "no panels: nothing right of the last one";
  SaveScreenshot(&Bar, QStringLiteral("TStatusBarEx"));
}

TEST_F(StatusBar, UnderTheIDEStyle) {
  TIDEStyleScope ideStyle;
  Bar.update();
  SaveScreenshot(&Bar, QStringLiteral("TStatusBarEx-IDE"));
  const QImage picture = Bar.grab().toImage();
  // Five pixels from the right edge is past the last panel, where no text can hide the background.
  EXPECT_EQ(picture.pixelColor(Bar.width() - 5, Bar.height() / 2), ColorToQColor(IDEStyleServices()->GetSystemColor(clBtnFace)));
}

TEST_F(StatusBar, ClicksReportThePanelWhereTheMouseWentDown) {
  QTest::mouseClick(&Bar, Qt::LeftButton, Qt::NoModifier, QPoint(120, 5));
  EXPECT_EQ(Clicks, std::vector<int>{1});
  QTest::mouseClick(&Bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
  EXPECT_EQ(Clicks, (std::vector<int>{1, 0}));
  QTest::mouseClick(&Bar, Qt::LeftButton, Qt::NoModifier, QPoint(400, 5));
  EXPECT_EQ(Clicks, (std::vector<int>{1, 0})) << "right of the last panel: no panel";
  // A double click also sends ordinary presses and releases, so Clicks is not compared again until
  // it has been cleared.
  QTest::mouseDClick(&Bar, Qt::LeftButton, Qt::NoModifier, QPoint(260, 5));
  EXPECT_EQ(DblClicks, std::vector<int>{2});
  EXPECT_EQ(Bar.MouseDownPos(), QPoint(260, 5));
  // A press on one panel and the release on another: the panel of the press.
  Clicks.clear();
  // Panel 0 ends at 99, so the press at 20 and the release at 120 fall on different panels.
  QTest::mousePress(&Bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
  QTest::mouseRelease(&Bar, Qt::LeftButton, Qt::NoModifier, QPoint(120, 5));
  EXPECT_EQ(Clicks, std::vector<int>{0});
}

TEST_F(StatusBar, ShowHintMayChangeOrStopTheHint) {
  Bar.setToolTip(QStringLiteral("Status"));
  const auto sendToolTip = [this] {
    // The event carries the position twice, in the bar's coordinates and in those of the screen.
    // Sending it directly avoids waiting for the mouse to rest.
    QHelpEvent help(QEvent::ToolTip, QPoint(120, 5), Bar.mapToGlobal(QPoint(120, 5)));
    QApplication::sendEvent(&Bar, &help);
  };
  int asked = 0;
  // HintStr comes in with the widget's tooltip and goes out with what is shown. Both it and
  // CanShow are references, so the handler answers by writing to them.
  Bar.OnShowHint = [&](QString& HintStr, bool& CanShow, THintInfo& Info) {
    ++asked;
    EXPECT_EQ(HintStr, QStringLiteral("Status"));
    EXPECT_EQ(Info.HintControl, &Bar);
    EXPECT_EQ(Info.CursorPos, QPoint(120, 5));
    int panel = -1;
    // The point 120, 5 is on panel 1, so its text replaces the general hint.
    Bar.GetPanelAt(Info.CursorPos, panel);
    HintStr = Bar.Panel(panel).Text;
    CanShow = true;
  };
  sendToolTip();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Scanning..."));
  // This time a tip is already on the screen. Refusing the hint has to take it away, not just keep
  // a new one from opening.
  Bar.OnShowHint = [&](QString&, bool& CanShow, THintInfo&) { CanShow = false; };
  sendToolTip();
  // A tip may disappear with a short delay, so the test waits for it instead of looking once.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); })) << "the tip goes away";
}

}  // namespace
