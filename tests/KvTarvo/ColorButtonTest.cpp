// The colour selector button: the swatch and caption placed as on a speed button (read back
// from grabs), the "none" swatch, the colour dialog and its events, the hot state.
#include "KvTarvo/ColorBtns.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Themes.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

// The bounding box of the pixels of one colour in Image; empty when there is none.
QRect FindColor(const QImage& Image, const QColor& Color) {
  // A null rectangle united with another gives the other, so the first match starts the box.
  // Pixels at (3, 2) and (7, 5) give QRect(3, 2, 5, 4). The match is exact, alpha included, and a
  // stray pixel of the colour anywhere widens the box, so a size check also shows that there is
  // none.
  QRect box;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if (Image.pixel(x, y) == Color.rgba()) box |= QRect(x, y, 1, 1);
  return box;
}

class ColorSelectorButton : public ::testing::Test {
protected:
  void SetUp() override {
    FinalizeColorBtns();
    FButton = std::make_unique<TKvColorSelectorButton>();
    FButton->setText(QStringLiteral("&Foreground"));
    FButton->resize(140, 28);
    FButton->show();
    // Lets the show and resize events arrive before a test reads the layout or grabs the picture.
    QApplication::processEvents();
  }
  void TearDown() override {
    // The button goes first, so that the fixture's button is not alive while the unit is
    // finalized.
    FButton.reset();
    FinalizeColorBtns();
  }
  QImage Grab() const { return FButton->grab().toImage(); }

  std::unique_ptr<TKvColorSelectorButton> FButton;
};

TEST_F(ColorSelectorButton, Defaults) {
  // A fresh button, because SetUp has already changed the caption and the size of the fixture's
  // one.
  TKvColorSelectorButton button;
  EXPECT_EQ(button.SelectedColor(), clWhite);
  EXPECT_EQ(button.GlyphHeight(), 15);
  EXPECT_EQ(button.GlyphWidth(), 16);
  EXPECT_EQ(button.Layout(), blGlyphRight);
  EXPECT_EQ(button.Margin(), 4);
  EXPECT_EQ(button.Spacing(), -1);
  EXPECT_EQ(button.width(), 89);
}

TEST_F(ColorSelectorButton, SwatchPlacedByMarginAndIgnoringMarginsBelowMinusOne) {
  FButton->SetSelectedColor(clRed);
  // The layout is calculated and the swatch is read from the painted pixels, so comparing them
  // shows that painting follows ContentLayout. The one-pixel inset leaves out the frame, which is
  // not red.
  const TButtonContentLayout layout = FButton->ContentLayout();
  QRect swatch = FindColor(Grab(), Qt::red);
  EXPECT_EQ(swatch, layout.Glyph.adjusted(1, 1, -1, -1)) << "the swatch is drawn where the layout puts it";
  // QRect::right() is the last column inside the rectangle, hence the extra 1: the result counts
  // the free columns to the right of the swatch.
  const int rightGap = FButton->width() - 1 - layout.Glyph.right();
  EXPECT_EQ(swatch.size(), QSize(14, 13)) << "16 x 15 with a black frame";

  FButton->SetMargin(-2);
  EXPECT_EQ(FButton->Margin(), 4);
  EXPECT_EQ(FindColor(Grab(), Qt::red), swatch) << "-2 is ignored";

  // Unlike -2, the value -1 is accepted: it stands for centring and not for a distance.
  FButton->SetMargin(-1);
  swatch = FindColor(Grab(), Qt::red);
  const TButtonContentLayout centred = FButton->ContentLayout();
  EXPECT_EQ(swatch, centred.Glyph.adjusted(1, 1, -1, -1));
  EXPECT_GT(FButton->width() - 1 - centred.Glyph.right(), rightGap) << "centring moves the swatch inwards";
  // Centred: the gap between caption and swatch equals the swatch's distance from the content's
  // edge (the right gap at margin 4 was the frame's part plus 4).
  const int frame = rightGap - 4;
  const int edgeGap = FButton->width() - 1 - centred.Glyph.right() - frame;
  // Subtracting 1 counts only the columns strictly between the caption's last and the swatch's
  // first.
  EXPECT_EQ(centred.Glyph.left() - centred.Caption.right() - 1, edgeGap);
}

TEST(ButtonLayout, SpeedButtonPlacement) {
  // The origin is not zero, so a result that forgets the client's offset fails. Vertically the
  // spare space is halved and rounded up: (20 - 15 + 1) / 2 = 3 puts the glyph at 5 + 3 = 8, and
  // (20 - 12 + 1) / 2 = 4 puts the caption at 9.
  const QRect client(10, 5, 100, 20);
  const QSize glyph(16, 15);
  const QSize text(40, 12);
  // In the first case the glyph starts at 110 - 4 - 16 = 90; the caption has 80 pixels left and
  // starts at 10 + (80 - 40) / 2 = 30. With both values -1, the free 100 - 16 - 40 = 44 pixels
  // give gaps of 14: glyph at 24, caption at 24 + 16 + 14 = 54. With spacing 2, the group is 58
  // wide and starts at 10 + 21 = 31.
  const struct {
    TButtonLayout Layout;
    int Margin, Spacing;
    QRect Glyph, Caption;
  } cases[] = {
      // Margin from the swatch's edge, the caption centred in what is left.
      {blGlyphRight, 4, -1, QRect(90, 8, 16, 15), QRect(30, 9, 40, 12)},
      {blGlyphLeft, 4, -1, QRect(14, 8, 16, 15), QRect(50, 9, 40, 12)},
      // -1 and -1: the free space in three equal parts.
      {blGlyphLeft, -1, -1, QRect(24, 8, 16, 15), QRect(54, 9, 40, 12)},
      {blGlyphRight, -1, -1, QRect(80, 8, 16, 15), QRect(26, 9, 40, 12)},
      // A fixed spacing with the group centred.
      {blGlyphLeft, -1, 2, QRect(31, 8, 16, 15), QRect(49, 9, 40, 12)},
      {blGlyphLeft, 0, 3, QRect(10, 8, 16, 15), QRect(29, 9, 40, 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Layout) << " margin " << c.Margin << " spacing " << c.Spacing);
    const TButtonContentLayout layout = CalcButtonLayout(client, glyph, text, c.Layout, c.Margin, c.Spacing);
    EXPECT_EQ(layout.Glyph, c.Glyph);
    EXPECT_EQ(layout.Caption, c.Caption);
  }
  // Here margin and spacing run downwards: the glyph starts at 4 and the caption at 4 + 15 + 2 =
  // 21. Across, each is centred by itself, the 16-pixel glyph at 12 and the caption, as wide as
  // the client, at 0.
  const TButtonContentLayout top = CalcButtonLayout(QRect(0, 0, 40, 60), glyph, text, blGlyphTop, 4, 2);
  EXPECT_EQ(top.Glyph, QRect(12, 4, 16, 15));
  EXPECT_EQ(top.Caption, QRect(0, 21, 40, 12));
}

TEST_F(ColorSelectorButton, NoneSwatchIsHalfBlackHalfWhite) {
  FButton->SetSelectedColor(clNone);
  const QImage image = Grab();
  const QRect swatch = FButton->ContentLayout().Glyph.adjusted(1, 1, -1, -1);
  EXPECT_EQ(image.pixelColor(swatch.topLeft() + QPoint(2, 2)), QColor(Qt::black)) << "upper-left half";
  EXPECT_EQ(image.pixelColor(swatch.bottomRight() - QPoint(2, 2)), QColor(Qt::white)) << "lower-right half";
  // These four points lie near the middle of the edges and settle the direction of the dividing
  // line. Top and left are both black, right and bottom both white, which fits only a line from
  // the upper right to the lower left corner.
  EXPECT_EQ(image.pixelColor(swatch.left() + swatch.width() / 2 - 2, swatch.top() + 1), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(swatch.left() + 1, swatch.top() + swatch.height() / 2 - 2), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(swatch.right() - 1, swatch.top() + swatch.height() / 2 + 2), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(swatch.left() + swatch.width() / 2 + 2, swatch.bottom() - 1), QColor(Qt::white));
}

TEST_F(ColorSelectorButton, ColorChangeOnlyForADifferentColour) {
  int changes = 0;
  FButton->OnColorChange = [&](TObject*) { ++changes; };
  // White is already the default colour, so this is a set without a change.
  FButton->SetSelectedColor(clWhite);
  EXPECT_EQ(changes, 0);
  FButton->SetSelectedColor(clGreen);
  EXPECT_EQ(changes, 1);
  FButton->SetSelectedColor(clGreen);
  EXPECT_EQ(changes, 1);
}

TEST_F(ColorSelectorButton, PickingThroughTheDialog) {
  int changes = 0;
  int selections = 0;
  FButton->OnColorChange = [&](TObject*) { ++changes; };
  // The two events count different things: OnColorChange follows the value, OnColorSelected
  // follows a dialog that was accepted, whatever colour it returned.
  FButton->OnColorSelected = [&](TObject*) { ++selections; };
  // The names ColorA, ColorB and so on match the dialog's custom colour indexes from 0, so ColorB
  // must show up as index 1.
  ColorSelectorCustomColors().SetValues(QStringLiteral("ColorB"), QStringLiteral("00FF00"));
  // Returns a handler for the open dialog. The colour is captured by value because the handler
  // runs after pick has returned.
  auto pick = [](const QColor& Color) {
    return [Color](QWidget* Dialog) {
      auto* colors = qobject_cast<QColorDialog*>(Dialog);
      ASSERT_NE(colors, nullptr);
      EXPECT_TRUE(colors->testOption(QColorDialog::DontUseNativeDialog));
      colors->setCurrentColor(Color);
      colors->accept();
    };
  };
  // The click does not return until the dialog closes, so the second function has to work on the
  // dialog while the first is still running.
  EXPECT_TRUE(RunModal(
      [this] { QTest::mouseClick(FButton.get(), Qt::LeftButton); },
      [&](QWidget* Dialog) {
        EXPECT_EQ(QColorDialog::customColor(1), QColor(0, 0xFF, 0)) << "the shared custom colours";
        EXPECT_EQ(qobject_cast<QColorDialog*>(Dialog)->currentColor(), QColor(Qt::white)) << "the current colour";
        // Set while the dialog is open and read back after it closes, as index 2 under ColorC. The
        // bytes are stored in reverse, so 12 34 56 becomes "563412".
        QColorDialog::setCustomColor(2, QColor(0x12, 0x34, 0x56));
        pick(QColor(0x80, 0x40, 0x20))(Dialog);
      },
      QStringLiteral("TKvColorSelectorButton-dialog")));
  EXPECT_EQ(FButton->SelectedColor(), RGB(0x80, 0x40, 0x20));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(ColorSelectorCustomColors().Values(QStringLiteral("ColorC")), "563412") << "kept as $00BBGGRR";

  EXPECT_TRUE(RunModal([this] { FButton->Click(); }, pick(QColor(0x80, 0x40, 0x20))));
  EXPECT_EQ(changes, 1) << "the same colour again changes nothing";
  EXPECT_EQ(selections, 2) << "but is a selection";

  EXPECT_TRUE(RunModal([this] { FButton->Click(); }, [](QWidget* Dialog) { qobject_cast<QDialog*>(Dialog)->reject(); }));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(selections, 2) << "cancelled";
}

TEST_F(ColorSelectorButton, HotStateOnlyUnderAVisualStyle) {
  // The events are built and sent by hand, so the result does not depend on where the real mouse
  // pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(FButton.get(), &enter);
  EXPECT_FALSE(FButton->MouseInControl()) << "the system style has no hot state";
  // The style services are shared by the process, so the previous ones are kept and put back at
  // the end; otherwise later tests would run under the IDE style.
  const TCustomStyleServices* previous = SetCurrentStyleServices(IDEStyleServices());
  QApplication::sendEvent(FButton.get(), &enter);
  EXPECT_TRUE(FButton->MouseInControl());
  QApplication::sendEvent(FButton.get(), &leave);
  EXPECT_FALSE(FButton->MouseInControl());
  SetCurrentStyleServices(previous);
}

TEST_F(ColorSelectorButton, PressedContentShiftsOnlyWithoutAVisualStyle) {
  const TButtonContentLayout up = FButton->ContentLayout();
  // setDown presses the button without emitting a click, so the colour dialog does not open.
  FButton->setDown(true);
  EXPECT_EQ(FButton->ContentLayout().Glyph, up.Glyph.translated(1, 1));
  EXPECT_EQ(FButton->ContentLayout().Caption, up.Caption.translated(1, 1));
  const TCustomStyleServices* previous = SetCurrentStyleServices(IDEStyleServices());
  EXPECT_EQ(FButton->ContentLayout().Glyph, up.Glyph) << "the themed button keeps its content in place";
  SetCurrentStyleServices(previous);
  FButton->setDown(false);
}

TEST_F(ColorSelectorButton, DisabledCaptionIsEmbossed) {
  // Letters made of straight strokes leave pixels in the unblended pen colour, which the exact
  // match in FindColor needs.
  FButton->setText(QStringLiteral("HIHI"));
  FButton->SetSelectedColor(clRed);
  FButton->setEnabled(false);
  const QImage image = Grab();
  const QRect caption = FButton->ContentLayout().Caption;
  // The colours come from the active group although the button is disabled, since the disabled
  // group may hold others.
  const QColor light = FButton->palette().color(QPalette::Active, QPalette::Light);
  const QColor dark = FButton->palette().color(QPalette::Active, QPalette::Dark);
  // The copy is one pixel wider and higher than the caption, because the highlight is shifted by
  // that much and its last row and column would be cut off.
  const QImage area = image.copy(caption.adjusted(0, 0, 1, 1));
  EXPECT_FALSE(FindColor(area, dark).isEmpty()) << "the shadow colour";
  const QRect lightBox = FindColor(area, light);
  ASSERT_FALSE(lightBox.isEmpty()) << "the highlight one pixel down and right";
  // Only the lower right corners are compared: there the highlight sticks out by one pixel, while
  // elsewhere the shadow text can cover it.
  EXPECT_EQ(lightBox.bottomRight(), FindColor(area, dark).bottomRight() + QPoint(1, 1));
}

TEST(ColorSelectorButtonScreenshot, States) {
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  // Each button is a child of the row, which frees it, so the returned pointers are valid as long
  // as the row lives.
  auto make = [&row, layout](const QString& Caption, TColor Color) {
    auto* button = new TKvColorSelectorButton(&row);
    button->setText(Caption);
    button->SetSelectedColor(Color);
    button->setMinimumWidth(130);
    layout->addWidget(button);
    return button;
  };
  make(QStringLiteral("&Normal"), ColorOf(0x00E1E4FF));
  make(QStringLiteral("N&one"), clNone);
  TKvColorSelectorButton* focused = make(QStringLiteral("&Focused"), clGreen);
  TKvColorSelectorButton* disabled = make(QStringLiteral("&Disabled"), clNavy);
  disabled->setEnabled(false);
  row.show();
  // A widget has the focus only inside the active window, so the row is activated before setFocus,
  // and the events are processed before hasFocus is asked and the picture taken.
  QApplication::setActiveWindow(&row);
  focused->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(focused->hasFocus());
  SaveScreenshot(&row, QStringLiteral("TKvColorSelectorButton-states"));
}

}  // namespace
