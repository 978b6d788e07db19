// The option pages under the IDE's dark style: every control is drawn so that it can be seen
// (unchecked check boxes and radio buttons, links, the frame of a list).
#include "Common/CodeSiteInit.h"
#include "Controls/ThemingFixture.h"
#include "IDEExplorer/Options/ExclModulesFrm.h"
#include "IDEExplorer/Options/Kyx.Debug.Options.Frame.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "Platform/Vcl/Themes.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace kyx {
namespace {

// The greatest lightness difference between a pixel of Rect in Image and Background.
int Contrast(const QImage& Image, const QRect& Rect, const QColor& Background) {
  int most = 0;
  const QRect area = Rect.intersected(Image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      most = std::max(most, std::abs(Image.pixelColor(x, y).lightness() - Background.lightness()));
  return most;
}

// How many pixels of Image lie within Tolerance of Colour in every channel.
int PixelsNear(const QImage& Image, const QColor& Colour, int Tolerance) {
  int count = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      const QColor c = Image.pixelColor(x, y);
      if (std::abs(c.red() - Colour.red()) <= Tolerance && std::abs(c.green() - Colour.green()) <= Tolerance &&
          std::abs(c.blue() - Colour.blue()) <= Tolerance)
        ++count;
    }
  return count;
}

QImage Grab(QWidget* Widget) { return Widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A themed window as the IDE gives it: the dark palette on the window, its children inherit it.
class DarkStylePages : public test::ThemingFixture {
protected:
  void SetUp() override {
    ThemingFixture::SetUp();
    InitCodeSiteLogging();
    UseIDEStyle(true);
    Window = std::make_unique<QWidget>();
    Window->setPalette(IDEStyleServices()->Palette());
    Window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(Window.get());
    Debug = TBaseFrame::Create<TKyxDebugOptionsFrame>(Window.get());
    Debug->Initialize();
    Debug->LogToFileBox()->setChecked(false);
    Debug->LogToViewerBox()->setChecked(true);
    Radio = NewOptionRadio(Window.get(), "DarkRadio", QStringLiteral("Append new members"));
    Excluded = TBaseFrame::Create<TKyxExcludedModulesForm>(Window.get());
    layout->addWidget(Debug);
    layout->addWidget(Radio);
    layout->addWidget(Excluded, 1);
    Window->resize(640, 560);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }
  void TearDown() override {
    Window.reset();
    FinalizeCodeSiteLogging();
    ThemingFixture::TearDown();
  }
  QColor Background() const { return Window->palette().color(QPalette::Window); }

  std::unique_ptr<QWidget> Window;
  TKyxDebugOptionsFrame* Debug = nullptr;
  QRadioButton* Radio = nullptr;
  TKyxExcludedModulesForm* Excluded = nullptr;
};

TEST_F(DarkStylePages, EveryControlCanBeSeen) {
  ASSERT_LT(Background().lightness(), 128);
  test::SaveScreenshot(Window.get(), QStringLiteral("OptionPages-dark-style"));

  // An unchecked check box and radio button: their indicator stands out from the window.
  struct Case {
    const char* Name;
    QAbstractButton* Button;
    QStyle::SubElement Indicator;
  };
  for (const Case& c : {Case{"unchecked check box", Debug->LogToFileBox(), QStyle::SE_CheckBoxIndicator},
                        Case{"checked check box", Debug->LogToViewerBox(), QStyle::SE_CheckBoxIndicator},
                        Case{"unchecked radio button", Radio, QStyle::SE_RadioButtonIndicator}}) {
    QStyleOptionButton option;
    option.initFrom(c.Button);
    const QRect indicator = c.Button->style()->subElementRect(c.Indicator, &option, c.Button);
    ASSERT_TRUE(indicator.isValid()) << c.Name;
    EXPECT_GE(Contrast(Grab(c.Button), indicator, Background()), 60) << c.Name;
  }

  // Links are drawn in the style's link colour, not the default dark blue.
  const QColor link = IDEStyleServices()->Palette().color(QPalette::Link);
  EXPECT_GT(link.lightness(), 128);
  const QImage links = Grab(Debug->lblToolsInfo());
  EXPECT_GT(PixelsNear(links, link, 40), 0);
  EXPECT_EQ(PixelsNear(links, QColor(0, 0, 255), 60), 0);

  // The list of excluded modules shows its frame: its left edge stands out from the window.
  QPlainTextEdit* memo = Excluded->ExcludedMemo();
  ASSERT_GT(memo->height(), 20);
  const QImage list = Grab(memo);
  EXPECT_GE(Contrast(list, QRect(0, list.height() / 2, 1, 1), Background()), 40);
}

}  // namespace
}  // namespace kyx
