/*
 * Checks colour numbers, their conversion to and from Qt, and how a style turns system colours
 * into real ones. Two style objects are compared: the system style, and the IDE style with its own
 * dark palette. ColorToRGB and ColorToQColor take a style, and without one the current style
 * decides, which is state shared by the whole process. The last test switches that state and has
 * to switch it back.
 */
#include "Platform/Vcl/Graphics.h"
#include "Platform/Vcl/Themes.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPalette>

using namespace kyx;

namespace {

TEST(Colors, NumbersAreTheVcls) {
  // Red sits in the lowest byte and blue in the third: 250 is FA and 235 is EB, which gives
  // 00FAEBEB.
  EXPECT_EQ(RGB(235, 235, 250), ColorOf(0x00FAEBEB));
  EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
  EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
  // A system colour has FF in its top byte and an index below it, here 15 for clBtnFace and 5 for
  // clWindow. clNone and clDefault have other top bytes, so IsSystemColor must refuse them.
  EXPECT_EQ(uint32_t(clBtnFace), 0xFF00000Fu);
  EXPECT_EQ(uint32_t(clWindow), 0xFF000005u);
  EXPECT_EQ(uint32_t(clNone), 0x1FFFFFFFu);
  EXPECT_EQ(uint32_t(clDefault), 0x20000000u);
  EXPECT_EQ(uint32_t(clSkyBlue), 0x00F0CAA6u);
  EXPECT_TRUE(IsSystemColor(clInfoBk));
  EXPECT_FALSE(IsSystemColor(clRed));
  EXPECT_FALSE(IsSystemColor(clNone));
  EXPECT_FALSE(IsSystemColor(clDefault));
}

TEST(Colors, ConversionToQtAndBack) {
  const TColor c = RGB(235, 235, 250);
  const QColor q = ColorToQColor(c);
  EXPECT_EQ(q, QColor(235, 235, 250));
  EXPECT_EQ(QColorToColor(q), c);
  EXPECT_EQ(ColorToQColor(clRed), QColor(255, 0, 0));
  EXPECT_EQ(QColorToColor(QColor(0, 0, 255, 10)), clBlue) << "alpha is dropped";
  // An invalid QColor stands for clNone in this direction, and clNone gives an invalid QColor in
  // the other.
  EXPECT_EQ(QColorToColor(QColor()), clNone);
}

TEST(Colors, NoneAndDefaultAreNeverResolved) {
  // Both styles are asked, since neither may replace these two markers with a colour of its own.
  for (const TCustomStyleServices* style : {StyleServices(), IDEStyleServices()}) {
    EXPECT_EQ(ColorToRGB(clNone, style), clNone);
    EXPECT_EQ(ColorToRGB(clDefault, style), clDefault);
    EXPECT_FALSE(ColorToQColor(clNone, style).isValid());
    EXPECT_FALSE(ColorToQColor(clDefault, style).isValid());
    EXPECT_EQ(style->GetSystemColor(clNone), clNone);
  }
}

TEST(Colors, SystemColoursWithoutAGuiApplication) {
  // A program without a GUI application resolves system colours from the default scheme.
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  // Hex 19 is index 25, a gap within the table, while FF below is 255 and past its end; both fall
  // back to black instead of failing.
  EXPECT_EQ(ColorToRGB(ColorOf(0xFF000019)), clBlack) << "index 25 is no colour";
  EXPECT_EQ(ColorToRGB(ColorOf(0xFF0000FF)), clBlack) << "an index beyond the table";
}

TEST(Styles, SystemAndIDEStyle) {
  const TCustomStyleServices* system = StyleServices();
  const TCustomStyleServices* ide = IDEStyleServices();
  EXPECT_FALSE(system->Enabled());
  EXPECT_TRUE(system->IsSystemStyle());
  EXPECT_TRUE(ide->Enabled());
  EXPECT_FALSE(ide->IsSystemStyle());
  EXPECT_EQ(StyleServices(), system) << "one object per process";

  // The system style answers the system colours that stand for an element, left to painting.
  EXPECT_EQ(system->GetStyleColor(scListView), clWindow);
  EXPECT_EQ(system->GetStyleColor(scEdit), clWindow);
  EXPECT_EQ(system->GetStyleColor(scPanel), clBtnFace);
  EXPECT_EQ(system->GetStyleFontColor(sfButtonTextDisabled), clGrayText);
  // Set to a colour beforehand to show that a refused lookup leaves the caller's variable
  // untouched.
  TColor color = clRed;
  EXPECT_FALSE(system->GetElementColor(tePanelBackground, ecFillColor, color));
  EXPECT_EQ(color, clRed);

  // The IDE style answers its own colours, dark under light text.
  EXPECT_EQ(ide->GetSystemColor(clBtnFace), RGB(0x2B, 0x2D, 0x31));
  EXPECT_EQ(ide->GetSystemColor(clWindow), RGB(0x1F, 0x20, 0x23));
  EXPECT_EQ(ide->GetStyleColor(scButtonHot), RGB(0x3D, 0x6A, 0x99));
  EXPECT_EQ(ide->GetStyleColor(scSplitter), RGB(0x3B, 0x3E, 0x44));
  EXPECT_EQ(ide->GetStyleColor(scListView), ide->GetSystemColor(clWindow));
  EXPECT_FALSE(IsSystemColor(ide->GetStyleFontColor(sfListItemTextNormal)));
  // Compares lightness rather than exact values, so the window must stay darker than its text
  // whatever shades are chosen.
  EXPECT_LT(QColor(ColorToQColor(ide->GetSystemColor(clWindow))).lightness(),
            ColorToQColor(ide->GetSystemColor(clWindowText)).lightness());
  ASSERT_TRUE(ide->GetElementColor(teHintNormal, ecGradientColor1, color));
  EXPECT_EQ(color, ide->GetStyleColor(scHintGradientBase));
  EXPECT_FALSE(ide->GetElementColor(teHintNormal, ecGlyphColor, color));
  // The style is passed explicitly because the current one is still the system style here, whose
  // button face is a different colour.
  EXPECT_EQ(ide->Palette().color(QPalette::Button), ColorToQColor(clBtnFace, ide));
}

TEST(Styles, CurrentStyleResolvesSystemColours) {
  // Taken before the switch, so the last check can prove that the old colour is back.
  const TColor systemFace = ColorToRGB(clBtnFace);
  EXPECT_EQ(CurrentStyleServices(), StyleServices());
  // The setter returns the style that was current until now.
  EXPECT_EQ(SetCurrentStyleServices(IDEStyleServices()), StyleServices());
  EXPECT_EQ(ColorToRGB(clBtnFace), IDEStyleServices()->GetSystemColor(clBtnFace));
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  // Null selects the system style again. Without this step, later tests in the process that name
  // no style would get the dark colours.
  EXPECT_EQ(SetCurrentStyleServices(nullptr), IDEStyleServices());
  EXPECT_EQ(ColorToRGB(clBtnFace), systemFace);
}

}  // namespace
