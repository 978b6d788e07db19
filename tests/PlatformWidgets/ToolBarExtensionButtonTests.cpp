// The extension button of a tool bar too narrow for its buttons, under the style the application
// takes while it follows the IDE style: its chevrons are drawn in the tool bar's text colour, on a
// dark tool bar as on a light one.
#include "Platform/Vcl/Themes.h"
#include "support/gui/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// The pixels of Image inside Rect within a small distance of Colour.
int PixelsNear(const QImage& Image, const QRect& Rect, const QColor& Colour) {
  int Count = 0;
  for (int Y = Rect.top(); Y <= Rect.bottom(); ++Y)
    for (int X = Rect.left(); X <= Rect.right(); ++X) {
      const QColor C = Image.pixelColor(X, Y);
      if (std::abs(C.red() - Colour.red()) + std::abs(C.green() - Colour.green()) + std::abs(C.blue() - Colour.blue()) < 60) ++Count;
    }
  return Count;
}

TEST(ToolBarExtensionButton, ItsChevronsTakeTheToolBarsTextColour) {
  FollowIDEStyleInApplication(true);
  const struct {
    const char* Name;
    const TCustomStyleServices* Style;
  } Cases[] = {{"dark", IDEStyleServices()}, {"light", IDELightStyleServices()}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    QToolBar Bar;
    Bar.setPalette(Case.Style->Palette());
    Bar.setAutoFillBackground(true);
    for (int I = 0; I < 12; ++I) Bar.addAction(QStringLiteral("Command %1").arg(I));
    Bar.resize(120, Bar.sizeHint().height());
    Bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Bar));
    QToolButton* Extension = Bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(Extension, nullptr);
    ASSERT_TRUE(Extension->isVisible()) << "the tool bar is wide enough for its buttons";
    const QImage Shot = Bar.grab().toImage();
    const QRect Button(Extension->mapTo(&Bar, QPoint(0, 0)), Extension->size());
    const QColor Text = Case.Style->Palette().color(QPalette::ButtonText);
    EXPECT_GE(PixelsNear(Shot, Button, Text), 4) << "no chevron in " << Text.name().toStdString();
    SaveScreenshot(&Bar, QStringLiteral("QToolBar-extension-%1").arg(QLatin1String(Case.Name)));
  }
  StopFollowingIDEStyle();
}

}  // namespace
}  // namespace kyx::test
