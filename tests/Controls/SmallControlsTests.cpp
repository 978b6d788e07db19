// The sizing panel, the themed bevel, the work area of a point, the paint blocker and the
// null help system.
#include "Common/Kyx.StyleSupport.h"
#include "Controls/ControlsEx.h"
#include "Controls/KvHelpSystems.h"
#include "Controls/Kyx.Bevel.h"
#include "Controls/SizingPanels.h"
#include "Platform/Vcl/Graphics.h"

#include "KvControlsTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

using namespace kyx;
using namespace kyx::test;

namespace {

// --- sizing panel ---------------------------------------------------------------------------

void SendMouse(QWidget* Widget, QEvent::Type Type, QPoint Pos, Qt::MouseButtons Buttons) {
  // Qt reports a move with no button of its own; the buttons held go in Buttons. That set already
  // includes the left button for a press and no longer includes it for a release, so callers pass
  // the state after the event.
  const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(Type, QPointF(Pos), QPointF(Widget->mapToGlobal(Pos)), button, Buttons, Qt::NoModifier);
  // The event goes straight to Widget and is handled before the call returns. No hit test takes
  // place, so a position outside the widget still arrives, as it would while a real drag holds the
  // mouse.
  QApplication::sendEvent(Widget, &event);
}

// Presses at X, drags by Dx (in two steps, as a hand does) and releases.
void Drag(QWidget* Widget, int X, int Dx) {
  const int y = Widget->height() / 2;
  SendMouse(Widget, QEvent::MouseButtonPress, QPoint(X, y), Qt::LeftButton);
  SendMouse(Widget, QEvent::MouseMove, QPoint(X + Dx / 2, y), Qt::LeftButton);
  SendMouse(Widget, QEvent::MouseMove, QPoint(X + Dx, y), Qt::LeftButton);
  SendMouse(Widget, QEvent::MouseButtonRelease, QPoint(X + Dx, y), Qt::NoButton);
}

TEST(SizingPanel, Defaults) {
  TSizingPanel panel;
  EXPECT_EQ(panel.width(), 65);
  EXPECT_EQ(panel.minimumWidth(), 21);
  EXPECT_EQ(panel.maximumWidth(), 129);
  // The handle is the last four pixel columns: 65 - 4 = 61, so it covers 61 to 64 over the full
  // height.
  EXPECT_EQ(panel.HandleRect(), QRect(61, 0, 4, panel.height()));
}

// The expected width is 65 + Dx held between 21 and 129: 65 + 20 = 85 and 65 - 30 = 35, while 265
// is cut to 129 and -135 is raised to 21. A press off the handle must leave 65.
TEST(SizingPanel, DragTable) {
  struct Case {
    const char* Name;
    int StartX;  // from the right edge: 2 is on the handle
    int Dx;
    int Width;
  };
  const Case cases[] = {
      {"wider", 2, 20, 85},
      {"narrower", 2, -30, 35},
      {"beyond the maximum", 2, 200, 129},
      {"below the minimum", 2, -200, 21},
      {"handle's left pixel", 4, 10, 75},
      {"off the handle", 5, 30, 65},
      {"far off the handle", 40, 30, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSizingPanel panel;
    panel.resize(65, 24);
    // StartX counts back from the width: 4 presses at 61, the handle's first column, and 5 presses
    // at 60, one pixel outside it.
    Drag(&panel, panel.width() - c.StartX, c.Dx);
    EXPECT_EQ(panel.width(), c.Width);
    EXPECT_FALSE(panel.Resizing()) << "the release ends it";
  }
}

TEST(SizingPanel, CancelResizeEndsTheDrag) {
  TSizingPanel panel;
  panel.resize(65, 24);
  SendMouse(&panel, QEvent::MouseButtonPress, QPoint(63, 5), Qt::LeftButton);
  EXPECT_TRUE(panel.Resizing());
  // Pressed at 63 and now at 73, the pointer has moved 10, so the width goes from 65 to 75.
  SendMouse(&panel, QEvent::MouseMove, QPoint(73, 5), Qt::LeftButton);
  EXPECT_EQ(panel.width(), 75);
  panel.CancelResize();
  // The left button is still reported as held, so only the cancelled state can stop this move from
  // making the panel 95 wide.
  SendMouse(&panel, QEvent::MouseMove, QPoint(93, 5), Qt::LeftButton);
  EXPECT_EQ(panel.width(), 75);
  // A move without the button held does not resize either.
  SendMouse(&panel, QEvent::MouseButtonPress, QPoint(73, 5), Qt::LeftButton);
  // The press at 73 was on the handle, which covers 71 to 74 at width 75. If the move ignored its
  // missing button, the width would become 92.
  SendMouse(&panel, QEvent::MouseMove, QPoint(90, 5), Qt::NoButton);
  EXPECT_EQ(panel.width(), 75);
}

TEST(SizingPanel, SizeCursorOverTheHandle) {
  TSizingPanel panel;
  panel.resize(65, 24);
  SendMouse(&panel, QEvent::MouseMove, QPoint(62, 5), Qt::NoButton);
  EXPECT_EQ(panel.cursor().shape(), Qt::SizeHorCursor);
  SendMouse(&panel, QEvent::MouseMove, QPoint(20, 5), Qt::NoButton);
  EXPECT_EQ(panel.cursor().shape(), Qt::ArrowCursor);
  // While resizing the cursor stays, even where the pointer runs ahead of the handle.
  SendMouse(&panel, QEvent::MouseButtonPress, QPoint(63, 5), Qt::LeftButton);
  // The width stops at 129, so the handle ends at 128 and the pointer at 200 is far off it. The
  // cursor has to follow the drag here and not the position.
  SendMouse(&panel, QEvent::MouseMove, QPoint(200, 5), Qt::LeftButton);
  EXPECT_EQ(panel.cursor().shape(), Qt::SizeHorCursor);
}

TEST(SizingPanel, LoadedSetsTheHintAndTakesTheHeightOfItsOnlyControl) {
  TSizingPanel panel;
  auto* edit = new QLineEdit(&panel);
  edit->setPlaceholderText(QStringLiteral("Search"));
  // 80 is a height that has nothing to do with the edit, so the check below shows that Loaded
  // changed it.
  panel.resize(65, 80);
  panel.Loaded();
  EXPECT_EQ(panel.toolTip(), QStringLiteral("@Resize|Drag handle to resize"));
  EXPECT_EQ(panel.height(), edit->sizeHint().height());
  // A bigger font makes the edit taller, and the panel follows.
  QFont big = panel.font();
  big.setPointSize(big.pointSize() * 2);
  // The edit has no font of its own and inherits this one, which changes its size hint. The panel
  // has to react without a second call of Loaded.
  panel.setFont(big);
  EXPECT_EQ(panel.height(), edit->sizeHint().height());

  TSizingPanel withHint;
  withHint.setToolTip(QStringLiteral("Type to search"));
  // Both edits belong to withHint through their parent and are deleted with it, so no pointers are
  // kept.
  new QLineEdit(&withHint);
  new QLineEdit(&withHint);
  withHint.resize(65, 80);
  withHint.Loaded();
  EXPECT_EQ(withHint.toolTip(), QStringLiteral("Type to search")) << "a hint of its own stays";
  EXPECT_EQ(withHint.height(), 80) << "two controls: the height stays";
}

// A search bar: a label and a sizing panel holding an edit.
struct TSearchBar {
  TSearchBar() {
    auto* layout = new QHBoxLayout(&Bar);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(new QLabel(QStringLiteral("Search:"), &Bar));
    Panel = new TSizingPanel(&Bar);
    Edit = new QLineEdit(Panel);
    Edit->setPlaceholderText(QStringLiteral("member"));
    auto* inner = new QHBoxLayout(Panel);
    // The layout asks for no margins, so the space kept free for the handle has to come from the
    // panel itself.
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(Edit);
    // Loaded must come after the edit has become a child, since it takes its height from the
    // panel's one control.
    Panel->Loaded();
    layout->addWidget(Panel);
    // The stretch takes the width left over in the 260 pixels, so the panel isn't needed to fill
    // it.
    layout->addStretch();
    Bar.resize(260, 40);
    Bar.show();
    // This is not an ASSERT because a fatal assertion returns from its function in a way that a
    // constructor does not allow.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Bar));
  }
  // Bar owns the label, the panel and, through the panel, the edit. Panel and Edit are plain
  // pointers that are valid as long as Bar lives.
  QWidget Bar;
  TSizingPanel* Panel;
  QLineEdit* Edit;
};

TEST(SizingPanel, UnderTheIDEStyle) {
  // The scope is declared before the widgets so that they are created under the style and
  // destroyed before it ends.
  TIDEStyleScope ideStyle;
  TSearchBar search;
  search.Bar.setPalette(ideStyle.Palette());
  search.Edit->setPalette(ideStyle.Palette());
  SaveScreenshot(&search.Bar, QStringLiteral("TSizingPanel-IDE"));
  // Grabbing the panel and not the bar makes the picture start at the panel's corner, so at a
  // device pixel ratio of 1 HandleRect gives picture coordinates directly.
  const QImage picture = search.Panel->grab().toImage();
  const QRect handle = search.Panel->HandleRect();
  EXPECT_EQ(picture.pixelColor(handle.center()), ColorToQColor(IDEStyleServices()->GetSystemColor(clBtnShadow)));
  EXPECT_EQ(picture.pixelColor(handle.topLeft()), ColorToQColor(IDEStyleServices()->GetSystemColor(clBtnHighlight)));
}

TEST(SizingPanel, ALayoutGivesThePanelItsDraggedWidth) {
  TSearchBar search;
  TSizingPanel* panel = search.Panel;
  EXPECT_EQ(panel->width(), 65);
  Drag(panel, panel->width() - 2, 30);
  QApplication::processEvents();
  // The layout is made to run again after the drag. If the new width were not part of what the
  // panel asks of its layout, this pass could set it back from 95.
  search.Bar.layout()->activate();
  EXPECT_EQ(panel->width(), 95);
  // QRect's right() is the last column inside the rectangle. At width 95 the handle starts at 91,
  // so the edit may reach 90 at most.
  EXPECT_LE(search.Edit->geometry().right(), panel->HandleRect().left() - 1) << "the edit leaves the handle free";
  SaveScreenshot(&search.Bar, QStringLiteral("TSizingPanel"));
}

// --- bevel ----------------------------------------------------------------------------------

TEST(Bevel, ShapesInTheStylesColours) {
  const QColor shadow = ColorToQColor(clBtnShadow, TKyxStyle::GetCurrentStyle());
  const QColor highlight = ColorToQColor(clBtnHighlight, TKyxStyle::GetCurrentStyle());
  // With equal colours the probes could not tell lit edges from shaded ones, so the test stops
  // here.
  ASSERT_NE(shadow, highlight);
  const int w = 20;
  const int h = 12;
  struct Probe {
    QPoint At;
    bool Shadow;  // lowered: the shadow colour; raised: the highlight
  };
  struct Case {
    TBevelShape Shape;
    const char* Name;
    std::vector<Probe> Probes;
  };
  // Lowered, a box has shadow on the left and top and highlight on the right and bottom. A frame
  // and the single lines are two pixels thick, with shadow first and highlight second: on the
  // frame's right side column 18 is shadow and 19 is highlight.
  const Case cases[] = {
      {bsBox, "box", {{{0, 5}, true}, {{8, 0}, true}, {{w - 1, 5}, false}, {{8, h - 1}, false}}},
      {bsFrame, "frame", {{{0, 5}, true}, {{1, 5}, false}, {{w - 2, 5}, true}, {{w - 1, 5}, false}, {{8, 0}, true}, {{8, 1}, false}}},
      {bsTopLine, "top line", {{{0, 0}, true}, {{w - 1, 0}, true}, {{5, 1}, false}}},
      {bsBottomLine, "bottom line", {{{5, h - 2}, true}, {{5, h - 1}, false}, {{w - 1, h - 1}, false}}},
      {bsLeftLine, "left line", {{{0, 5}, true}, {{1, 5}, false}, {{1, h - 1}, false}}},
      {bsRightLine, "right line", {{{w - 2, 5}, true}, {{w - 1, 5}, false}, {{w - 2, 0}, true}}},
  };
  for (const TBevelStyle style : {bsLowered, bsRaised}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (style == bsRaised ? " raised" : " lowered"));
      TBevel bevel;
      bevel.SetShape(c.Shape);
      bevel.SetStyle(style);
      bevel.resize(w, h);
      const QImage picture = bevel.grab().toImage();
      // Raising swaps the colours. A Shadow probe gives true == false when raised and expects the
      // highlight; a highlight probe gives false == false and expects the shadow.
      for (const Probe& p : c.Probes)
        EXPECT_EQ(picture.pixelColor(p.At), p.Shadow == (style == bsLowered) ? shadow : highlight)
            << p.At.x() << "," << p.At.y();
      // The middle stays clear.
      const QColor middle = picture.pixelColor(w / 2, h / 2);
      EXPECT_TRUE(middle != shadow && middle != highlight);
    }
  }
  TBevel spacer;
  spacer.SetShape(bsSpacer);
  spacer.resize(w, h);
  const QImage picture = spacer.grab().toImage();
  // All 240 pixels must match the corner pixel. ASSERT ends the test at the first difference
  // instead of reporting one failure per pixel.
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) ASSERT_EQ(picture.pixel(x, y), picture.pixel(0, 0)) << "a spacer draws nothing";
}

// Every shape, lowered and raised, with its name.
std::unique_ptr<QWidget> BevelSheet() {
  auto sheet = std::make_unique<QWidget>();
  auto* grid = new QGridLayout(sheet.get());
  // The names are indexed by the shape's value, so their order must follow the enumeration from
  // bsBox to bsSpacer.
  const char* names[] = {"Box", "Frame", "TopLine", "BottomLine", "LeftLine", "RightLine", "Spacer"};
  grid->addWidget(new QLabel(QStringLiteral("Lowered")), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Raised")), 0, 2);
  for (int shape = bsBox; shape <= bsSpacer; ++shape) {
    grid->addWidget(new QLabel(QString::fromLatin1(names[shape])), shape + 1, 0);
    for (const TBevelStyle style : {bsLowered, bsRaised}) {
      auto* bevel = new TBevel();
      bevel->SetShape(TBevelShape(shape));
      bevel->SetStyle(style);
      bevel->setFixedSize(60, 28);
      // Row 0 and column 0 hold the captions, hence the + 1. The column relies on bsLowered being
      // 0 and bsRaised 1, to match the headings. The grid also hands the bevel to the sheet, which
      // then owns it.
      grid->addWidget(bevel, shape + 1, style + 1);
    }
  }
  return sheet;
}

TEST(Bevel, Screenshots) {
  SaveScreenshot(BevelSheet().get(), QStringLiteral("TBevel-shapes"));
  TIDEStyleScope ideStyle;
  // The sheet is built anew inside the style scope, which lasts to the end of the test and so also
  // covers the single bevel below.
  const auto sheet = BevelSheet();
  sheet->setPalette(ideStyle.Palette());
  sheet->setAutoFillBackground(true);
  SaveScreenshot(sheet.get(), QStringLiteral("TBevel-shapes-IDE"));
  // The bevel takes the IDE style's colours.
  TBevel bevel;
  bevel.resize(20, 12);
  // The two checks belong together: the first ties the bevel to the current style, the second
  // shows that this style's shadow is the IDE style's own.
  EXPECT_EQ(bevel.grab().toImage().pixelColor(0, 5), ColorToQColor(clBtnShadow, TKyxStyle::GetCurrentStyle()));
  EXPECT_EQ(bevel.grab().toImage().pixelColor(0, 5), ColorToQColor(IDEStyleServices()->GetSystemColor(clBtnShadow)));
}

// --- work area and paint blocker ------------------------------------------------------------

TEST(ControlsEx, DesktopWorkAreaTable) {
  // Two screens side by side with a gap between them; each loses a strip to a panel.
  const QRect leftScreen(0, 0, 1000, 800);
  const QRect leftWork(0, 0, 1000, 760);
  const QRect rightScreen(1200, 0, 1000, 800);
  const QRect rightWork(1240, 0, 960, 800);
  const QList<TScreenArea> screens{{leftScreen, leftWork}, {rightScreen, rightWork}};
  struct Case {
    const char* Name;
    QPoint P;
    QRect WorkArea;
  };
  // The nearest screen is chosen by its whole area and the answer is its work area, so a point on
  // a panel still counts as inside. For x = 1099 the left screen's last column, 999, is 100 away
  // and the right screen's first, 1200, is 101 away, so the left one wins.
  const Case cases[] = {
      {"inside the left screen", {10, 10}, leftWork},
      {"on the left screen's panel", {500, 790}, leftWork},
      {"inside the right screen", {1500, 300}, rightWork},
      {"right screen's first pixel", {1200, 0}, rightWork},
      {"between, nearer the left", {1050, 300}, leftWork},
      {"between, nearer the right", {1150, 300}, rightWork},
      {"between, just left of the middle", {1099, 300}, leftWork},
      {"left of everything", {-500, 300}, leftWork},
      {"below the right screen", {1500, 2000}, rightWork},
      {"far up and right", {5000, -100}, rightWork},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(GetDesktopWorkArea(c.P, screens), c.WorkArea);
  }
  // Equally close: the first screen.
  const QList<TScreenArea> touching{{QRect(0, 0, 100, 100), QRect(0, 0, 100, 90)}, {QRect(200, 0, 100, 100), QRect(200, 0, 100, 90)}};
  EXPECT_EQ(GetDesktopWorkArea(QPoint(149, 50), touching), QRect(0, 0, 100, 90));
  EXPECT_EQ(GetDesktopWorkArea(QPoint(0, 0), {}), QRect()) << "no screen";
  // Over the application's screens.
  const QScreen* primary = QGuiApplication::primaryScreen();
  ASSERT_NE(primary, nullptr);
  // Without a list the function uses the application's screens. The centre of the primary screen
  // lies inside it, so no distance decides here.
  EXPECT_EQ(GetDesktopWorkArea(primary->geometry().center()), primary->availableGeometry());
}

TEST(ControlsEx, PaintBlocker) {
  EXPECT_EQ(CreateControlUpdatePaintBlocker(nullptr), nullptr);
  QWidget hidden;
  EXPECT_EQ(CreateControlUpdatePaintBlocker(&hidden), nullptr) << "a hidden control gets nothing";
  EXPECT_TRUE(hidden.updatesEnabled());

  QWidget shown;
  shown.resize(40, 40);
  shown.show();
  {
    std::unique_ptr<TControlUpdateBlocker> outer = CreateControlUpdatePaintBlocker(&shown);
    ASSERT_NE(outer, nullptr);
    EXPECT_FALSE(shown.updatesEnabled());
    {
      // The inner blocker finds the updates already off. Its release must not turn them on, or the
      // control would paint while the outer one still holds.
      auto inner = CreateControlUpdatePaintBlocker(&shown);
      EXPECT_FALSE(shown.updatesEnabled());
    }
    EXPECT_FALSE(shown.updatesEnabled()) << "the outer blocker still holds";
  }
  EXPECT_TRUE(shown.updatesEnabled());

  // A child blocked while its parent's updates are off gets its own back with the parent's.
  QWidget parent;
  // The child is created before the parent is shown so that it is shown too; a child added to a
  // visible parent stays hidden.
  auto* child = new QWidget(&parent);
  parent.show();
  // Qt passes this on to the children, so the child reads as disabled without having been disabled
  // itself. A blocker that wrote that state back to the child would make it the child's own, and
  // it would stay off after the parent's updates return.
  parent.setUpdatesEnabled(false);
  ASSERT_FALSE(child->updatesEnabled());
  CreateControlUpdatePaintBlocker(child).reset();
  parent.setUpdatesEnabled(true);
  EXPECT_TRUE(child->updatesEnabled()) << "the parent's pause is not the child's";

  // A control freed before its blocker.
  auto doomed = std::make_unique<QWidget>();
  doomed->show();
  auto blocker = CreateControlUpdatePaintBlocker(doomed.get());
  doomed.reset();
  // The blocker outlives its control here. There is nothing to compare; the release has to get by
  // without touching the deleted widget.
  blocker.reset();
}

// --- help system ----------------------------------------------------------------------------

TEST(KvHelpSystem, TheNullSystemAnswersNothing) {
  const std::shared_ptr<IKvHelpSystem> help = KvHelpSystem();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(KvHelpSystem(), help) << "one per process";
  EXPECT_TRUE(help->IsNull());
  EXPECT_EQ(help->ConvertHelpTopic(QStringLiteral("TEnvOptionsShellForm")), 0);
  // The start value is not 0, so the check below proves that a failed lookup writes 0 and does not
  // leave the variable as it was.
  int context = 42;
  EXPECT_FALSE(help->ConvertHelpTopic(QStringLiteral("TGeneralOptionsPage"), context));
  EXPECT_EQ(context, 0);
  EXPECT_EQ(help->ConvertPopupTopic(QStringLiteral("x")), 0);
  EXPECT_EQ(help->DefaultTopic(), 0);
  EXPECT_EQ(help->HelpFileName(), QString());
  help->ShowContents();
  help->ShowIndex();
  help->PrepareShutdown();
  FinalizeKvHelpSystem();
  // The old system is still held by help, so its address cannot be reused and the comparison
  // really shows a new object.
  EXPECT_NE(KvHelpSystem(), help) << "after shutdown a new one";
  EXPECT_TRUE(KvHelpSystem()->IsNull());
  // The checks above created another system, which is ended here so that it does not stay behind
  // for later tests.
  FinalizeKvHelpSystem();
}

}  // namespace
