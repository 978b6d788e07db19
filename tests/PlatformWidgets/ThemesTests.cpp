/*
 * Checks the fixed-pitch family choice and the colours that style services supply, then renders
 * two styles to screenshots. The colour checks go through process-wide state, the application
 * palette and the current style services, so the test that changes it also puts it back. The
 * screenshot code passes its style explicitly instead: a table of system colours is resolved
 * against that style and laid out as swatch, name and value above a few sample controls.
 */
#include "Platform/Vcl/Graphics.h"
#include "Platform/Vcl/Themes.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kyx;
using namespace kyx::test;

namespace {

// Text that must line up in columns needs a family whose characters really have one width:
// a "monospace" family with glyphs of two widths (Noto Sans Mono) is passed over.
TEST(FixedPitchFamily, IsFixedPitchWheneverTheMachineHasSuchAFamily) {
  bool anyFixed = false;
  // QFontInfo describes the font the system really matched, not the one asked for, so each family
  // is judged by its actual glyph source.
  for (const QString& family : QFontDatabase::families())
    anyFixed = anyFixed || QFontInfo(QFont(family)).fixedPitch();
  // Without a fixed-pitch family on the machine no answer could pass the checks below, so the test
  // is skipped rather than failed.
  if (!anyFixed) GTEST_SKIP() << "no fixed-pitch font on this machine";
  const QString family = FixedPitchFamily();
  const QFont font(family, 10);
  EXPECT_TRUE(QFontInfo(font).fixedPitch()) << family.toStdString();
  const QFontMetricsF metrics(font);
  // A wide letter, a narrow stop, a bar and a digit are each measured against 'i'. The comparison
  // is exact, so even a fraction of a pixel fails; this catches fonts that only claim to be fixed
  // pitch.
  for (QChar c : QStringLiteral("Wm.|0"))
    EXPECT_EQ(metrics.horizontalAdvance(c), metrics.horizontalAdvance(QLatin1Char('i')))
        << family.toStdString() << " '" << QString(c).toStdString() << "'";
}

TEST(StyleServices, SystemColoursFollowTheApplicationsPalette) {
  const QPalette saved = QApplication::palette();
  QPalette p = saved;
  // Without a group argument setColor changes the active, inactive and disabled groups together.
  // The grey text below sets the disabled group alone, which is where clGrayText is read from.
  p.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
  p.setColor(QPalette::Base, QColor(0xAB, 0xCD, 0xEF));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x77, 0x77, 0x77));
  QApplication::setPalette(p);
  // Three different bytes are used on purpose: if red and blue were swapped on the way, 0x12 and
  // 0x56 would change places and the check would fail. A grey such as 0x777777 cannot show that.
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(ColorToQColor(clBtnFace), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(ColorToRGB(clWindow), RGB(0xAB, 0xCD, 0xEF));
  EXPECT_EQ(ColorToRGB(clGrayText), RGB(0x77, 0x77, 0x77));
  EXPECT_EQ(StyleServices()->Palette().color(QPalette::Button), QColor(0x12, 0x34, 0x56));

  // The changed application palette is still in force here, so getting 0x2B2D31 instead of
  // 0x123456 proves that the current style services decide.
  SetCurrentStyleServices(IDEStyleServices());
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(0x2B, 0x2D, 0x31)) << "the stand-in's under the IDE style";
  // Null ends the override, and colours come from the application palette again. Both restoring
  // calls are reached even after a failed check, because EXPECT does not leave the test.
  SetCurrentStyleServices(nullptr);
  QApplication::setPalette(saved);
  EXPECT_EQ(ColorToQColor(clBtnFace), saved.color(QPalette::Button));
}

struct NamedColor {
  TColor Color;
  const char* Name;
};

const NamedColor KSystemColors[] = {
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
};

// A colour sample with a grey frame, so that a colour equal to the page still shows.
QPixmap Swatch(const QColor& Color) {
  QPixmap pixmap(44, 18);
  pixmap.fill(Color);
  QPainter painter(&pixmap);
  painter.setPen(QColor(0x80, 0x80, 0x80));
  // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size. Shrunk
  // to 43 by 17, the frame ends on the last column and row of the 44 by 18 pixmap; unshrunk, those
  // two edges would be cut off.
  painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  return pixmap;
}

// The system colours of a style, named, two columns, and a few controls in its palette.
void ShowStyle(const TCustomStyleServices* Style, const QString& Name) {
  QWidget page;
  page.setAutoFillBackground(true);
  page.setPalette(Style->Palette());
  auto* layout = new QVBoxLayout(&page);
  layout->addWidget(new QLabel(QStringLiteral("<b>%1</b> (Enabled: %2)").arg(Style->Name(),
                                                                              Style->Enabled() ? "True" : "False")));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(3);
  // Rounds up, so an odd count leaves the extra entry in the first half: 30 colours give 15 rows,
  // 31 would give 16.
  const int rows = (int(std::size(KSystemColors)) + 1) / 2;
  for (int i = 0; i < int(std::size(KSystemColors)); ++i) {
    const NamedColor& c = KSystemColors[i];
    // Resolving against Style here leaves the current style services alone. The swatch and the
    // printed number both use this resolved value, so they cannot disagree.
    const TColor rgb = ColorToRGB(c.Color, Style);
    const int row = i % rows;
    // Each half takes three grid columns. Entry 17 with 15 rows lands in row 2, column 3, since 17
    // / 15 is cut to 1 before the multiplication.
    const int column = i / rows * 3;
    auto* swatch = new QLabel;
    swatch->setPixmap(Swatch(ColorToQColor(rgb)));
    grid->addWidget(swatch, row, column);
    grid->addWidget(new QLabel(QString::fromLatin1(c.Name)), row, column + 1);
    // The unsigned cast keeps a value with its top bit set from printing with a minus sign, and
    // the padding gives eight digits: 0xABC shows as $00000ABC.
    auto* value = new QLabel(QStringLiteral("$%1").arg(uint32_t(rgb), 8, 16, QLatin1Char('0')).toUpper());
    value->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    grid->addWidget(value, row, column + 2);
  }
  grid->setColumnMinimumWidth(3, 40);
  // Until now the labels had no parent. Joining the page's layout makes them children of page,
  // which deletes them when it goes out of scope.
  layout->addLayout(grid);
  auto* controls = new QHBoxLayout;
  controls->addWidget(new QPushButton(QStringLiteral("Button")));
  auto* edit = new QLineEdit(QStringLiteral("Edit text"));
  controls->addWidget(edit);
  auto* check = new QCheckBox(QStringLiteral("Check box"));
  check->setChecked(true);
  controls->addWidget(check);
  auto* disabled = new QPushButton(QStringLiteral("Disabled"));
  disabled->setEnabled(false);
  controls->addWidget(disabled);
  layout->addLayout(controls);
  EXPECT_FALSE(SaveScreenshot(&page, Name).isEmpty());
}

// Fails only if a picture could not be saved; the colours themselves are left for a person to look
// at.
TEST(StyleServices, Screenshots) {
  ShowStyle(StyleServices(), QStringLiteral("TCustomStyleServices-system"));
  ShowStyle(IDEStyleServices(), QStringLiteral("TCustomStyleServices-ide"));
}

}  // namespace
