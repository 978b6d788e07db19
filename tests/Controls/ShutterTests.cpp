// The shutter splitter: closing and opening its pane, dragging, the button's place, cursors,
// hints and painting; the bitmap cache's arrows and grip; the add-in's cursors.
#include "Common/Kyx.StyleSupport.h"
#include "Controls/IntfCursor.h"
#include "Controls/KvShutters.h"
#include "Controls/KvSuperHints.h"
#include "Platform/Vcl/Forms.h"
#include "World/Kyx.Exceptions.h"
#include "Platform/Vcl/Graphics.h"

#include "BothStylesScreenshot.h"
#include "KvControlsTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

using namespace kyx;
using namespace kyx::test;

namespace {

// --- the bitmap cache -----------------------------------------------------------------------

// The picture as rows of characters: '#' for Ink, '.' for the background, '?' for any other.
QStringList Rows(const QImage& Image, const std::map<QRgb, char>& Colours) {
  QStringList rows;
  for (int y = 0; y < Image.height(); ++y) {
    QString row;
    for (int x = 0; x < Image.width(); ++x) {
      // Alpha is forced to opaque here and in Rgb below, so that the lookup depends on the colour
      // alone, whether or not the image format has an alpha channel.
      const auto it = Colours.find(Image.pixel(x, y) | 0xFF000000u);
      // A colour outside the table becomes '?', so a stray colour shows up in the comparison
      // instead of passing as background.
      row += it == Colours.end() ? QLatin1Char('?') : QLatin1Char(it->second);
    }
    rows << row;
  }
  return rows;
}

QRgb Rgb(TColor Color) { return ColorToQColor(Color).rgb() | 0xFF000000u; }

// The bitmap cache is shared by the whole process. Dropping it before and after each test keeps
// pictures drawn for another test or style out of the comparison.
class BMPManagerTest : public ::testing::Test {
protected:
  void SetUp() override { FinalizeBMPManager(); }
  void TearDown() override { FinalizeBMPManager(); }
};

TEST_F(BMPManagerTest, ArrowsPixelByPixel) {
  // Golden is the expected picture, one string per pixel row. The left and right arrows are 4 by 7
  // pixels, the top and bottom ones 7 by 4. saLeft has its tip in column 3 and so points right,
  // and saRight is its mirror image.
  struct Case {
    TShutterArrow Arrow;
    QStringList Golden;
  };
  const Case cases[] = {
      {saLeft, {"#...", "##..", ".##.", "..##", ".##.", "##..", "#..."}},
      {saRight, {"...#", "..##", ".##.", "##..", ".##.", "..##", "...#"}},
      {saTop, {"...#...", "..###..", ".##.##.", "##...##"}},
      {saBottom, {"##...##", ".##.##.", "..###..", "...#..."}},
  };
  TBMPManager& manager = BMPManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Arrow));
    // Every arrow in the one arrow colour, which stands out from the middle block.
    const TColor ink = manager.ArrowColor();
    // With equal colours the table would keep a single entry for both, and an arrow could no
    // longer be told from its background.
    ASSERT_NE(Rgb(ink), Rgb(manager.BackColor()));
    EXPECT_EQ(Rows(manager.Arrow(c.Arrow), {{Rgb(manager.BackColor()), '.'}, {Rgb(ink), '#'}}), c.Golden);
  }
}

TEST_F(BMPManagerTest, DotPatternPixelByPixel) {
  TBMPManager& manager = BMPManager();
  // The pattern repeats every four pixels both ways. A dot is a 2 by 2 highlight square at (1, 0)
  // with a 2 by 2 shadow square at (2, 1) drawn over its lower right corner, which is why row 1
  // reads ".hss".
  const QStringList golden = {".hh..hh.", ".hss.hss", "..ss..ss", "........",
                              ".hh..hh.", ".hss.hss", "..ss..ss", "........"};
  EXPECT_EQ(Rows(manager.DotPattern(), {{Rgb(manager.BackColor()), '.'},
                                        {Rgb(manager.DotHighlightColor()), 'h'},
                                        {Rgb(manager.DotShadowColor()), 's'}}),
            golden);
}

TEST_F(BMPManagerTest, ColoursFollowTheStyleAndTheBitmapsAreRedrawn) {
  TBMPManager& manager = BMPManager();
  // Pixel (0, 0) of the top arrow is background, as its first row "...#..." shows. Reading it now
  // also puts the arrow into the cache before the style changes.
  const QRgb systemBack = manager.Arrow(saTop).pixel(0, 0);
  // The style holds until the end of the test. The manager was already in use, so its colours and
  // cached bitmaps have to follow the change.
  TIDEStyleScope style;
  EXPECT_EQ(manager.BackColor(), ColorToRGB(IDEStyleServices()->GetSystemColor(clBtnFace)));
  // On the dark block the light button text shows, not the dark window colour.
  EXPECT_EQ(manager.ArrowColor(), ColorToRGB(IDEStyleServices()->GetSystemColor(clBtnText)));
  EXPECT_EQ(manager.DotShadowColor(), ColorToRGB(IDEStyleServices()->GetSystemColor(clBtnShadow)));
  EXPECT_EQ(manager.DotHighlightColor(), ColorToRGB(IDEStyleServices()->GetSystemColor(clBtnHighlight)));
  const QRgb ideBack = manager.Arrow(saTop).pixel(0, 0);
  EXPECT_EQ(ideBack | 0xFF000000u, Rgb(manager.BackColor()));
  EXPECT_NE(ideBack, systemBack) << "the cached arrow was dropped";
  EXPECT_EQ(manager.DotPattern().pixel(0, 0) | 0xFF000000u, Rgb(manager.BackColor()));
}

// --- the shutter ----------------------------------------------------------------------------

// A mouse event at Pos of the widget; Global (when given) is where the pointer is on the screen.
void SendMouse(QWidget* Widget, QEvent::Type Type, QPoint Pos, Qt::MouseButton Button, Qt::MouseButtons Buttons,
               std::optional<QPoint> Global = std::nullopt) {
  // Without Global the screen position is worked out from Pos. Drag passes its own, because its
  // widget moves between the events.
  QMouseEvent event(Type, QPointF(Pos), QPointF(Global.value_or(Widget->mapToGlobal(Pos))), Button, Buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(Widget, &event);
}

void Click(QWidget* Widget, QPoint Pos) {
  // Qt's last argument is the set of buttons held after the event, so the press includes the left
  // button and the release no longer does.
  SendMouse(Widget, QEvent::MouseButtonPress, Pos, Qt::LeftButton, Qt::LeftButton);
  SendMouse(Widget, QEvent::MouseButtonRelease, Pos, Qt::LeftButton, Qt::NoButton);
}

// A move with no button held, which is what the shutter takes as hovering. The same move with a
// button down does not highlight it.
void Hover(QWidget* Widget, QPoint Pos) { SendMouse(Widget, QEvent::MouseMove, Pos, Qt::NoButton, Qt::NoButton); }

// Presses at Pos, drags the pointer by Delta along both axes in two steps and releases (the
// widget may move under the pointer meanwhile).
void Drag(QWidget* Widget, QPoint Pos, int Delta) {
  // Taken once, before anything moves, so that the later positions are offsets from a fixed point
  // on the screen.
  const QPoint start = Widget->mapToGlobal(Pos);
  auto send = [&](QEvent::Type Type, int D, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
    const QPoint global = start + QPoint(D, D);
    // The local position is worked out again for each event. Once the handle has followed the
    // pointer, the old local position would point to a different place on the screen.
    SendMouse(Widget, Type, Widget->mapFromGlobal(global), Button, Buttons, global);
  };
  send(QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton);
  // For a Delta of 30 the pointer goes to 15 and then to 30. The halfway move makes the handle
  // follow a pointer that is still under way.
  send(QEvent::MouseMove, Delta / 2, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, Delta, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Delta, Qt::LeftButton, Qt::NoButton);
}

// A framed panel with a centred caption. Parent owns it, and the layout owns nothing but the
// placing of the label.
QFrame* Pane(const QString& Text, QWidget* Parent) {
  auto* pane = new QFrame(Parent);
  pane->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(pane);
  auto* label = new QLabel(Text, pane);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  return pane;
}

// A window holding a shutter with a pane on the side of Align and the rest on the other.
struct TShutterWindow {
  // Builds and shows the window. WithPane false leaves both panels in place but names neither as
  // the shutter's pane. Size is that of the whole window, and the layout has no margins, so the
  // shutter fills it.
  explicit TShutterWindow(TAlign Align, bool WithPane = true, QSize Size = QSize(320, 220)) {
    auto* layout = new QVBoxLayout(&Window);
    layout->setContentsMargins(0, 0, 0, 0);
    Shutter = new TKvShutter(&Window);
    layout->addWidget(Shutter);
    Shutter->SetAlign(Align);
    PaneWidget = Pane(QStringLiteral("Pane"), Shutter);
    Rest = Pane(QStringLiteral("Rest"), Shutter);
    // A left or top shutter has its pane before the handle, a right or bottom one after it. The
    // order of addWidget and the sizes below depend on this.
    const bool paneFirst = Align == alLeft || Align == alTop;
    Shutter->addWidget(paneFirst ? PaneWidget : Rest);
    Shutter->addWidget(paneFirst ? Rest : PaneWidget);
    // A splitter shares out the room it gets in these proportions, so the pane receives about a
    // third of the window and not exactly 100 pixels.
    Shutter->setSizes(paneFirst ? QList<int>{100, 200} : QList<int>{200, 100});
    if (WithPane) Shutter->SetRefControl(PaneWidget);
    Shutter->SetDescription(QStringLiteral("Contents"));
    Shutter->Loaded();
    // Connected after the set-up, so CloseChanges counts what the test itself causes.
    Shutter->OnCloseChange = [this](TObject*) { ++CloseChanges; };
    Window.resize(Size);
    Window.show();
    // A fatal assertion cannot be used in a constructor because it returns from the function, so a
    // window that fails to show is reported and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
  }
  TKvShutterHandle* Handle() const { return Shutter->ShutterHandle(); }
  // In the handle's own coordinates, ready to be passed to Click and Hover.
  QPoint ButtonCentre() const { return Shutter->ButtonRect().center(); }
  // A point on the shutter off the button.
  QPoint OffButton() const { return Shutter->Align() == alLeft || Shutter->Align() == alRight ? QPoint(4, 5) : QPoint(5, 4); }
  // Left and right shutters stand upright between panels lying side by side, so positions are
  // measured by x and lengths by width. For top and bottom it is y and height.
  bool Vertical() const { return Shutter->Align() == alLeft || Shutter->Align() == alRight; }
  // The shutter's place along the splitter's orientation.
  int Along(const QWidget* W) const { return Vertical() ? W->x() : W->y(); }
  int Length(const QWidget* W) const { return Vertical() ? W->width() : W->height(); }

  // Owns the shutter, and through it both panels, so the pointers below must not be used after the
  // window is gone.
  QWidget Window;
  TKvShutter* Shutter = nullptr;
  QFrame* PaneWidget = nullptr;
  QFrame* Rest = nullptr;
  int CloseChanges = 0;
};

TEST(Shutter, Defaults) {
  TKvShutter shutter;
  EXPECT_EQ(shutter.Align(), alLeft);
  EXPECT_EQ(shutter.orientation(), Qt::Horizontal);
  EXPECT_FALSE(shutter.Beveled());
  EXPECT_EQ(shutter.RefControl(), nullptr);
  EXPECT_FALSE(shutter.IsClosed());
  // No widget has been added yet, so the splitter has no handle.
  EXPECT_EQ(shutter.ShutterHandle(), nullptr);
  EXPECT_EQ(shutter.ButtonHighlightColor(), TKyxStyle::GetStyleColor(scButtonHot));
  EXPECT_EQ(shutter.ArrowHighlightColor(), TKyxStyle::GetStyleColor(scButtonHot));
  EXPECT_EQ(shutter.Color(), TKyxStyle::GetStyleColor(scSplitter));
}

TEST(Shutter, ClickingTheButtonClosesAndOpensThePane) {
  for (TAlign align : {alLeft, alRight, alTop, alBottom}) {
    SCOPED_TRACE(int(align));
    TShutterWindow w(align);
    const bool paneFirst = align == alLeft || align == alTop;
    // Measured before closing, since a hidden pane has no useful size, and compared once the pane
    // is open again.
    const int paneLength = w.Length(w.PaneWidget);
    ASSERT_FALSE(w.Shutter->IsClosed());

    Click(w.Handle(), w.ButtonCentre());
    // Lets the splitter lay itself out again before positions are read.
    QApplication::processEvents();
    EXPECT_TRUE(w.Shutter->IsClosed());
    EXPECT_TRUE(w.PaneWidget->isHidden());
    EXPECT_EQ(w.CloseChanges, 1);
    // QSplitter normally hides the handle along with a hidden widget, which would leave no button
    // to open the pane again.
    EXPECT_TRUE(w.Handle()->isVisible()) << "the shutter stays while its pane is closed";
    EXPECT_EQ(w.Length(w.Handle()), TKvShutter::KSize);
    if (paneFirst) {
      EXPECT_EQ(w.Along(w.Handle()), 0) << "the shutter moves to the pane's edge";
      EXPECT_EQ(w.Along(w.Rest), TKvShutter::KSize);
    } else {
      // For a right or bottom pane the handle's far end has to meet the end of the splitter, so
      // its start is KSize before it.
      EXPECT_EQ(w.Along(w.Handle()) + TKvShutter::KSize, w.Length(w.Shutter));
    }

    Click(w.Handle(), w.ButtonCentre());
    QApplication::processEvents();
    EXPECT_FALSE(w.Shutter->IsClosed());
    EXPECT_TRUE(w.PaneWidget->isVisible());
    EXPECT_EQ(w.CloseChanges, 2);
    EXPECT_EQ(w.Length(w.PaneWidget), paneLength) << "the pane comes back at its former size";
    if (paneFirst) {
      EXPECT_EQ(w.Along(w.PaneWidget), 0);
      EXPECT_EQ(w.Along(w.Handle()), paneLength) << "the shutter moves past the pane";
    } else {
      EXPECT_EQ(w.Along(w.PaneWidget), w.Along(w.Handle()) + TKvShutter::KSize);
    }
  }
}

// The grips at the button's ends look like the place to take the splitter by: a click there
// leaves the pane open; only the arrow in the middle closes it.
TEST(Shutter, AClickOnTheGripLeavesThePaneOpen) {
  for (TAlign align : {alLeft, alRight, alTop, alBottom}) {
    SCOPED_TRACE(int(align));
    TShutterWindow w(align);
    const QRect button = w.Shutter->ButtonRect();
    const bool vertical = align == alLeft || align == alRight;
    // Offsets along the button, which is 79 pixels long with its centre at 39. 3 and 20 lie on one
    // grip, 60 and 75 on the other.
    for (const int along : {3, 20, 60, 75}) {
      SCOPED_TRACE(along);
      Click(w.Handle(), vertical ? QPoint(button.center().x(), button.top() + along)
                                 : QPoint(button.left() + along, button.center().y()));
      QApplication::processEvents();
      EXPECT_FALSE(w.Shutter->IsClosed());
      EXPECT_TRUE(w.PaneWidget->isVisible());
    }
    EXPECT_EQ(w.CloseChanges, 0);
  }
}

TEST(Shutter, AnExceptionOfTheEventStaysOutOfQt) {
  InitializeAppExceptions();
  {
    // The catcher and the window live in this inner block, so both are gone before
    // FinalizeAppExceptions runs.
    TExceptionCatcher caught;
    TShutterWindow w(alLeft);
    // Replaces the counting handler with one that throws. Qt does not support exceptions passing
    // through its event delivery, so the shutter has to catch this one and have it reported.
    w.Shutter->OnCloseChange = [](TObject*) { throw EKvToolsException(QStringLiteral("Pane is busy")); };
    Click(w.Handle(), w.ButtonCentre());
    // The pane is closed before the event is raised, so a failing handler does not undo the
    // change.
    EXPECT_TRUE(w.Shutter->IsClosed());
    EXPECT_EQ(caught.Messages, QStringList{QStringLiteral("Pane is busy")});
  }
  FinalizeAppExceptions();
}

TEST(Shutter, SettingIsClosedFromCode) {
  TShutterWindow w(alLeft);
  w.Shutter->SetIsClosed(false);
  EXPECT_EQ(w.CloseChanges, 0) << "no change, no event";
  w.Shutter->SetIsClosed(true);
  EXPECT_TRUE(w.PaneWidget->isHidden());
  // Closing a closed shutter is no change either, so the count below stays at 1.
  w.Shutter->SetIsClosed(true);
  EXPECT_EQ(w.CloseChanges, 1);
}

TEST(Shutter, ClosedAndOpenedBeforeItIsShown) {
  // Built by hand because TShutterWindow shows its window at once, and this test has to close and
  // open the pane before there is any layout.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* shutter = new TKvShutter(&window);
  layout->addWidget(shutter);
  QFrame* pane = Pane(QStringLiteral("Pane"), shutter);
  QFrame* rest = Pane(QStringLiteral("Rest"), shutter);
  shutter->addWidget(pane);
  shutter->addWidget(rest);
  shutter->SetRefControl(pane);
  // No usable pane width exists at this point. If one were stored and restored on opening, the
  // pane could come up too narrow when the window is shown.
  shutter->SetIsClosed(true);
  shutter->SetIsClosed(false);
  window.resize(300, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The window is 300 wide and the handle takes 8, which leaves 292 for both panels, enough for
  // each to pass 100.
  EXPECT_GT(pane->width(), 100) << "the pane shares the room as if never closed";
  EXPECT_GT(rest->width(), 100);
}

TEST(Shutter, WithoutAPaneTheButtonDoesNothing) {
  TShutterWindow w(alLeft, false);
  const int before = w.Along(w.Handle());
  Click(w.Handle(), w.ButtonCentre());
  EXPECT_FALSE(w.Shutter->IsClosed());
  EXPECT_TRUE(w.PaneWidget->isVisible());
  EXPECT_EQ(w.CloseChanges, 0);
  // Closing from code is refused like the click above, since there is no pane to hide.
  w.Shutter->SetIsClosed(true);
  EXPECT_FALSE(w.Shutter->IsClosed());
  EXPECT_EQ(w.Along(w.Handle()), before);
}

TEST(Shutter, AGonePaneIsForgotten) {
  TShutterWindow w(alLeft);
  w.Shutter->SetIsClosed(true);
  // Deleting a child removes it from its Qt parent, so the window will not free it a second time.
  delete w.PaneWidget;
  EXPECT_EQ(w.Shutter->RefControl(), nullptr);
  // The closed state goes with the pane. Otherwise the shutter would stay closed with nothing left
  // to open.
  EXPECT_FALSE(w.Shutter->IsClosed());
}

TEST(Shutter, DraggingOpenAndClosed) {
  for (TAlign align : {alLeft, alTop}) {
    SCOPED_TRACE(int(align));
    TShutterWindow w(align);
    const int start = w.Along(w.Handle());
    // Drag moves along both axes, so the same call fits either orientation: the splitter follows x
    // for alLeft and y for alTop. Taking the handle off the button keeps this from counting as a
    // click on it.
    Drag(w.Handle(), w.OffButton(), 30);
    QApplication::processEvents();
    EXPECT_EQ(w.Along(w.Handle()), start + 30) << "an open shutter drags as a splitter";

    w.Shutter->SetIsClosed(true);
    QApplication::processEvents();
    // Measured after closing, because closing itself moves the handle to the edge.
    const int closed = w.Along(w.Handle());
    Drag(w.Handle(), w.OffButton(), 30);
    QApplication::processEvents();
    EXPECT_EQ(w.Along(w.Handle()), closed) << "a closed shutter does not move";
    EXPECT_TRUE(w.Shutter->IsClosed());
  }
}

TEST(Shutter, ButtonPlace) {
  struct Case {
    TAlign Align;
    int Length;  // of the shutter
    QRect Button;
  };
  // For a length of 200 the start is (200 - 79) div 2 = 60, for 201 it is 61, and at 79 the button
  // fills the shutter exactly. At 60 the button is longer than the shutter and sticks out by 9
  // pixels in front.
  const Case cases[] = {
      // (length - 79) div 2, truncated toward zero: (60 - 79) div 2 = -9.
      {alLeft, 60, QRect(0, -9, 8, 79)},
      {alTop, 60, QRect(-9, 0, 79, 8)},
      {alRight, 200, QRect(0, 60, 8, 79)},
      {alBottom, 201, QRect(61, 0, 79, 8)},
      {alTop, 79, QRect(0, 0, 79, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Length);
    const bool vertical = c.Align == alLeft || c.Align == alRight;
    // Length goes to the side of the window that the shutter runs along. The other side is 300,
    // which has no influence on the button.
    TShutterWindow w(c.Align, true, vertical ? QSize(300, c.Length) : QSize(c.Length, 300));
    // A window can end up with another size than the one asked for, and the expected rectangles
    // hold for this length alone, so it is checked first.
    ASSERT_EQ(vertical ? w.Handle()->height() : w.Handle()->width(), c.Length);
    EXPECT_EQ(w.Shutter->ButtonRect(), c.Button);
    // The hit test takes one more pixel to the right and at the bottom.
    EXPECT_TRUE(w.Shutter->IsOverButton(c.Button.bottomRight() + QPoint(1, 1)));
    // For the rectangle (0, 60, 8, 79) the last pixel is (7, 138), so (8, 139) still hits and (9,
    // 140) no longer does. The extra pixel is not given at the top left.
    EXPECT_FALSE(w.Shutter->IsOverButton(c.Button.bottomRight() + QPoint(2, 2)));
    EXPECT_FALSE(w.Shutter->IsOverButton(c.Button.topLeft() - QPoint(1, 1)));
  }
}

TEST(Shutter, StaysEightPixelsThick) {
  for (TAlign align : {alLeft, alTop}) {
    TShutterWindow w(align);
    // Asks for another width through the QSplitter interface, which the shutter has to override
    // with its fixed 8 pixels.
    w.Shutter->setHandleWidth(20);
    w.Shutter->refresh();
    QApplication::processEvents();
    EXPECT_EQ(w.Length(w.Handle()), 8);
  }
}

TEST(Shutter, CursorTable) {
  // Has to come before Screen().Cursors is asked for the shutter numbers, so that they stand for
  // the shutter's own pictures.
  RegisterShutterCursors();
  struct Case {
    TAlign Align;
    bool Closed;
    bool OverButton;
    TCursor Cursor;
  };
  // Over the button the cursor points the way the shutter will go: left for an open left pane,
  // right once it is closed. Off the button it shows whether dragging works, with a split cursor
  // while open and crNoDrop while closed.
  const Case cases[] = {
      {alLeft, false, true, crShutterLeft},   {alLeft, true, true, crShutterRight},
      {alRight, false, true, crShutterRight}, {alRight, true, true, crShutterLeft},
      {alTop, false, true, crShutterUp},      {alTop, true, true, crShutterDown},
      {alBottom, false, true, crShutterDown}, {alBottom, true, true, crShutterUp},
      {alLeft, false, false, crHSplit},       {alRight, false, false, crHSplit},
      {alTop, false, false, crVSplit},        {alBottom, false, false, crVSplit},
      {alLeft, true, false, crNoDrop},        {alTop, true, false, crNoDrop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("align %1 closed %2 over %3").arg(int(c.Align)).arg(c.Closed).arg(c.OverButton).toStdString());
    TShutterWindow w(c.Align);
    // Set before the hover, so the cursor is chosen for the final state. For the open cases this
    // call changes nothing.
    w.Shutter->SetIsClosed(c.Closed);
    Hover(w.Handle(), c.OverButton ? w.ButtonCentre() : w.OffButton());
    EXPECT_EQ(w.Shutter->Highlighted(), c.OverButton);
    EXPECT_EQ(w.Shutter->CursorNumber(), c.Cursor);
    const QCursor shown = w.Handle()->cursor();
    const QCursor expected = Screen().Cursors(c.Cursor);
    EXPECT_EQ(shown.shape(), expected.shape());
    if (!c.OverButton) {
      const Qt::CursorShape shape = c.Closed ? Qt::ForbiddenCursor
                                    : c.Align == alLeft || c.Align == alRight ? Qt::SplitHCursor
                                                                               : Qt::SplitVCursor;
      EXPECT_EQ(shown.shape(), shape);
    } else {
      EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
      // Bitmap cursors share one shape value, so the pictures have to be compared to tell one
      // direction from another.
      EXPECT_EQ(shown.pixmap().toImage(), expected.pixmap().toImage());
    }
  }
}

TEST(Shutter, HoldingTheButtonDownDoesNotHighlight) {
  TShutterWindow w(alLeft);
  // The left button is held, as when a drag passes over the button, so this move must not light it
  // up.
  SendMouse(w.Handle(), QEvent::MouseMove, w.ButtonCentre(), Qt::NoButton, Qt::LeftButton);
  EXPECT_FALSE(w.Shutter->Highlighted());
  Hover(w.Handle(), w.ButtonCentre());
  EXPECT_TRUE(w.Shutter->Highlighted());
  // Leaving sends no further move, so the highlight has to be taken back by the leave event
  // itself.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w.Handle(), &leave);
  EXPECT_FALSE(w.Shutter->Highlighted());
}

TEST(Shutter, Hints) {
  struct Case {
    const char* Description;
    bool Closed;
    bool OverButton;
    const char* Hint;
  };
  // In a hint "@Hide|Hide Contents" the part before the bar is the heading and the rest is the
  // detail text. The description with %s and %d must come through unchanged, which shows that it
  // is not used as a format string.
  const Case cases[] = {
      {"Contents", false, true, "@Hide|Hide Contents"},
      {"Contents", true, true, "@Show|Show Contents"},
      {"Documentation %s %d", true, true, "@Show|Show Documentation %s %d"},
      {"Contents", false, false, ""},
      {"", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Hint);
    TShutterWindow w(alLeft);
    w.Shutter->SetDescription(QString::fromUtf8(c.Description));
    w.Shutter->SetIsClosed(c.Closed);
    Hover(w.Handle(), c.OverButton ? w.ButtonCentre() : w.OffButton());
    EXPECT_EQ(w.Shutter->Hint(), QString::fromUtf8(c.Hint));
    EXPECT_EQ(w.Handle()->toolTip(), QString::fromUtf8(c.Hint));
    // ShowHint has to be on exactly when there is a hint text, so an empty one does not bring up a
    // blank window.
    EXPECT_EQ(w.Shutter->ShowHint(), *c.Hint != 0);
  }
}

TEST(Shutter, HintFollowsTheDescriptionAndTheState) {
  TShutterWindow w(alLeft);
  Hover(w.Handle(), w.ButtonCentre());
  EXPECT_EQ(w.Shutter->Hint(), QStringLiteral("@Hide|Hide Contents"));
  w.Shutter->SetDescription(QStringLiteral("Members"));
  EXPECT_EQ(w.Shutter->Hint(), QStringLiteral("@Hide|Hide Members"));
  // The click closes the pane without a further mouse move, so the hint has to be rebuilt by the
  // change of state.
  Click(w.Handle(), w.ButtonCentre());
  EXPECT_EQ(w.Shutter->Hint(), QStringLiteral("@Show|Show Members"));
}

TEST(Shutter, AChangedHintHidesTheShownOne) {
  InitSuperHints();
  TShutterWindow w(alLeft);
  Hover(w.Handle(), w.ButtonCentre());
  // Sent by hand instead of waiting for Qt's tooltip delay. The same event is sent again after
  // each change to bring the hint back.
  QHelpEvent help(QEvent::ToolTip, w.ButtonCentre(), w.Handle()->mapToGlobal(w.ButtonCentre()));
  QApplication::sendEvent(w.Handle(), &help);
  ASSERT_EQ(HintHandler()->HintControl(), w.Handle());
  EXPECT_EQ(HintHandler()->HintWindow()->Header(), QStringLiteral("Hide"));
  // The visible hint would still show the old text, so it is hidden. The new text appears at the
  // next tooltip event.
  w.Shutter->SetDescription(QStringLiteral("Members"));
  EXPECT_EQ(HintHandler()->HintControl(), nullptr);
  EXPECT_FALSE(HintHandler()->HintWindow()->isVisible());
  QApplication::sendEvent(w.Handle(), &help);
  ASSERT_EQ(HintHandler()->HintControl(), w.Handle());
  w.Shutter->SetIsClosed(true);
  EXPECT_EQ(HintHandler()->HintControl(), nullptr);
  QApplication::sendEvent(w.Handle(), &help);
  EXPECT_EQ(HintHandler()->HintWindow()->Header(), QStringLiteral("Show"));
  EXPECT_EQ(HintHandler()->HintWindow()->Details(), QStringLiteral("Show Members"));
  FinalizeSuperHints();
}

TEST(Shutter, StyleChangesSetTheColours) {
  // The window is made before the style changes, so the colours are right only if an existing
  // shutter takes part in the change.
  TShutterWindow w(alLeft);
  TIDEStyleScope style;
  EXPECT_EQ(w.Shutter->Color(), IDEStyleServices()->GetStyleColor(scSplitter));
  EXPECT_EQ(w.Shutter->ButtonHighlightColor(), IDEStyleServices()->GetStyleColor(scButtonHot));
  EXPECT_EQ(w.Shutter->ArrowHighlightColor(), IDEStyleServices()->GetStyleColor(scButtonHot));
}

// --- painting -------------------------------------------------------------------------------

QRgb StyleRgb(TColor Color) { return Rgb(TKyxStyle::MapSystemColor(Color)); }

TEST(ShutterPainting, ButtonFrameBlockArrowAndEdge) {
  // Drops bitmaps drawn under another style, so the arrow and the grip are drawn again in the
  // colours read below.
  FinalizeBMPManager();
  TIDEStyleScope style;
  TShutterWindow w(alLeft);
  const QRgb splitter = Rgb(w.Shutter->Color());
  const QRgb shadow = StyleRgb(clBtnShadow);
  const QRgb highlight = StyleRgb(clBtnHighlight);
  const QRgb hot = Rgb(TKyxStyle::GetStyleColor(scButtonHot));
  const QRgb white = Rgb(ColorToRGB(IDEStyleServices()->GetSystemColor(clBtnText)));  // the arrow
  const QRect button = w.Shutter->ButtonRect();
  // Reads a pixel relative to the button's corner, so that the coordinates below do not depend on
  // the height of the window.
  auto pixel = [&](const QImage& Image, int X, int Y) { return Image.pixel(button.left() + X, button.top() + Y) | 0xFF000000u; };

  QImage open = w.Handle()->grab().toImage();
  EXPECT_EQ(open.pixel(4, 2) | 0xFF000000u, splitter) << "off the button: the splitter's colour";
  EXPECT_EQ(pixel(open, 0, 0), shadow) << "the button's frame";
  // The button is 8 by 79 pixels, so (7, 78) is its last pixel, diagonally opposite the first
  // check.
  EXPECT_EQ(pixel(open, 7, 78), shadow);
  // Drawn from row 2 on, the grip pattern has its empty row 3 at y = 5, so the face shows between
  // the dots.
  EXPECT_EQ(pixel(open, 3, 5), splitter) << "the button face is transparent";
  EXPECT_EQ(pixel(open, 1, 34), shadow) << "the middle block";
  EXPECT_EQ(pixel(open, 6, 44), shadow);
  // An open left pane: saRight, pointing left, its tip in column 0, row 3, at (2, 36).
  EXPECT_EQ(pixel(open, 2, 39), white);
  // Row 0 of the arrow picture is "...#": column 0 is background and shows the block, and column
  // 3, checked next, is ink at x = 5.
  EXPECT_EQ(pixel(open, 2, 36), shadow);
  EXPECT_EQ(pixel(open, 5, 36), white);
  // A grip dot: highlight at (1, 0) of the pattern, drawn at (0, 2).
  EXPECT_EQ(pixel(open, 1, 2), highlight);
  // The pattern has shadow at (2, 1), which the offset of (0, 2) moves to (2, 3).
  EXPECT_EQ(pixel(open, 2, 3), shadow);

  Hover(w.Handle(), w.ButtonCentre());
  QImage hotImage = w.Handle()->grab().toImage();
  EXPECT_EQ(pixel(hotImage, 3, 5), hot) << "highlighted: filled with the hot-button colour";
  // The highlight covers the middle block too, while the frame checked next keeps its shadow
  // colour.
  EXPECT_EQ(pixel(hotImage, 1, 34), hot);
  EXPECT_EQ(pixel(hotImage, 0, 0), shadow);

  w.Shutter->SetIsClosed(true);
  // Takes the highlight off again, so that the closed button is grabbed in its plain state.
  Hover(w.Handle(), w.OffButton());
  QApplication::processEvents();
  QImage closed = w.Handle()->grab().toImage();
  // The raised edge runs around the whole handle and not just the button, so these checks use
  // handle coordinates near the ends, away from the button.
  EXPECT_EQ(closed.pixel(3, 0) | 0xFF000000u, highlight) << "the raised edge: highlight at the top";
  EXPECT_EQ(closed.pixel(0, 5) | 0xFF000000u, highlight);
  EXPECT_EQ(closed.pixel(7, 5) | 0xFF000000u, shadow) << "shadow at the right";
  EXPECT_EQ(closed.pixel(3, closed.height() - 1) | 0xFF000000u, shadow);
  // Closed left pane: saLeft, pointing right, its tip in column 3, row 3.
  EXPECT_EQ(pixel(closed, 5, 39), white);
  // Row 0 of saLeft is "#...", the mirror of the open case: the ink is now at x = 2 and the
  // background at x = 5.
  EXPECT_EQ(pixel(closed, 2, 36), white);
  EXPECT_EQ(pixel(closed, 5, 36), shadow);
}

TEST(ShutterPainting, Screenshots) {
  RegisterShutterCursors();
  for (const bool vertical : {true, false}) {
    for (const char* state : {"open", "closed", "highlighted"}) {
      const QPixmap both = UnderBothStyles(
          [&](const QPalette* Palette) {
            // Each call builds a new window, so hover and closed state do not carry over from one
            // style to the next.
            TShutterWindow w(vertical ? alLeft : alTop, true, QSize(260, 160));
            // The palette is optional. Without one the window keeps its own.
            if (Palette) w.Window.setPalette(*Palette);
            if (QLatin1String(state) == QLatin1String("closed")) w.Shutter->SetIsClosed(true);
            if (QLatin1String(state) == QLatin1String("highlighted")) Hover(w.Handle(), w.ButtonCentre());
            QApplication::processEvents();
            return w.Window.grab();
          },
          false);
      SaveScreenshot(both, QStringLiteral("TKvShutter-%1-%2").arg(vertical ? "vertical" : "horizontal", state));
    }
  }
}

// --- cursors --------------------------------------------------------------------------------

TEST(AddInCursors, RegisteredWithTheirPicturesAndHotSpots) {
  RegisterShutterCursors();
  RegisterIntfCursors();
  // The add-in's cursors are hit near the top left corner, like an arrow. The shutter cursors are
  // hit at (15, 15), about the middle of their 32 by 32 picture.
  const struct {
    TCursor Number;
    QPoint HotSpot;
  } cases[] = {
      {crAddIntf, {1, 1}},        {crAddIntfWizard, {1, 1}}, {crDragCopy, {1, 1}},
      {crShutterLeft, {15, 15}},  {crShutterRight, {15, 15}}, {crShutterUp, {15, 15}},
      {crShutterDown, {15, 15}},
  };
  QList<QImage> pictures;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Number);
    const QCursor cursor = Screen().Cursors(c.Number);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), c.HotSpot);
    EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
    pictures << cursor.pixmap().toImage();
  }
  // Compares each pair once, 21 pairs for the seven cursors, so two numbers that were given the
  // same picture are found.
  for (int i = 0; i < pictures.size(); ++i)
    for (int j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " and " << j;
}

TEST(AddInCursors, AMissingPictureGivesTheArrow) {
  // An unknown resource name has to yield a usable cursor, the plain arrow, instead of an error.
  EXPECT_EQ(LoadCursorResource(QStringLiteral("CURSOR_NONE")).shape(), Qt::ArrowCursor);
}

}  // namespace
