// Theme images: icons of the theme with their tint and badges, the tile wherever the theme or
// the icon is missing, and badges that stay apart at every size.
#include "Platform/Vcl/ThemeImages.h"

#include "Platform/Vcl/ImgList.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <cmath>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

namespace kyx::test {
namespace {

QImage Picture(const QIcon& Icon, int Size, QIcon::Mode Mode = QIcon::Normal) {
  return Icon.pixmap(QSize(Size, Size), Mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

int OpaquePixels(const QImage& Image, const QRect& Area) {
  int count = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x)
      if (qAlpha(Image.pixel(x, y)) > 128) ++count;
  return count;
}

// Restores the theme search path a test changed.
class ThemeImages : public ::testing::Test {
protected:
  void SetUp() override {
    FPaths = QIcon::themeSearchPaths();
    FTheme = QIcon::themeName();
    TThemeImages::Install();
    ASSERT_TRUE(TThemeImages::Available()) << "the icon theme is installed by the install step";
  }
  void TearDown() override {
    QIcon::setThemeSearchPaths(FPaths);
    QIcon::setThemeName(FTheme);
  }

private:
  QStringList FPaths;
  QString FTheme;
};

TEST_F(ThemeImages, AThemeIconIsUsedAndTheTileOnlyWhereTheThemeHasNone) {
  const QImage tile = Picture(TPlaceholderImages::Icon(QStringLiteral("Save")), 16);
  const QImage themed = Picture(TThemeImages::Icon(QStringLiteral("Save"), {u"document-save"}), 16);
  EXPECT_NE(themed, tile);
  EXPECT_GT(OpaquePixels(themed, themed.rect()), 10);
  EXPECT_FALSE(TThemeImages::FallsBackToTile({u"document-save"}));

  EXPECT_TRUE(TThemeImages::FallsBackToTile({u"no-such-icon-in-any-theme"}));
  EXPECT_EQ(Picture(TThemeImages::Icon(QStringLiteral("Save"), {u"no-such-icon-in-any-theme"}), 16), tile);
  EXPECT_TRUE(TThemeImages::FallsBackToTile({})) << "no icon and no badge";
  EXPECT_EQ(Picture(TThemeImages::Icon(QStringLiteral("Save"), {}), 16), tile);
}

TEST_F(ThemeImages, WithoutTheThemeOnTheSearchPathEveryImageIsItsTile) {
  QIcon::setThemeSearchPaths({});
  EXPECT_FALSE(TThemeImages::Available());
  const TThemeImage images[] = {{u"document-save"}, {u"code-class", KTintClass, ibAdd}, {u"", 0, ibPrivate},
                                {u"-", 0, ibFavorite}};
  for (const TThemeImage& image : images) {
    SCOPED_TRACE(image.Icon.toString().toStdString());
    EXPECT_TRUE(TThemeImages::FallsBackToTile(image));
    EXPECT_EQ(Picture(TThemeImages::Icon(QStringLiteral("Add Class"), image), 16),
              Picture(TPlaceholderImages::Icon(QStringLiteral("Add Class")), 16));
  }
  QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
  QIcon::setThemeName(QStringLiteral("hicolor"));
  EXPECT_FALSE(TThemeImages::Available()) << "another theme named";
}

TEST_F(ThemeImages, ATintRecoloursTheIconAndKeepsItsShape) {
  // On white the tint stands out as it is.
  TIconForegroundScope colours(Qt::black, Qt::white);
  const QImage plain = Picture(TThemeImages::Icon(QStringLiteral("Class"), {u"code-class"}), 16);
  const QImage tinted = Picture(TThemeImages::Icon(QStringLiteral("Class"), {u"code-class", KTintClass}), 16);
  ASSERT_EQ(plain.size(), tinted.size());
  int drawn = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) {
      EXPECT_EQ(qAlpha(plain.pixel(x, y)) > 0, qAlpha(tinted.pixel(x, y)) > 0) << x << "," << y;
      if (qAlpha(tinted.pixel(x, y)) == 255) {
        ++drawn;
        EXPECT_EQ(QColor(tinted.pixel(x, y)).rgb() & 0xffffff, KTintClass & 0xffffff) << x << "," << y;
      }
    }
  EXPECT_GT(drawn, 5);
}

// The colours of the theme's one-colour symbols follow where they are drawn; coloured pictures
// keep their colours unless none of their pixels would stand out from the background.
TEST_F(ThemeImages, SymbolsTakeTheForegroundAndEveryPictureStandsOutFromTheBackground) {
  const auto counts = [](const QImage& Image, QRgb Colour) {
    int count = 0;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x)
        if (qAlpha(Image.pixel(x, y)) == 255 && (Image.pixel(x, y) & 0xffffff) == (Colour & 0xffffff)) ++count;
    return count;
  };
  const QIcon symbol = TThemeImages::Icon(QStringLiteral("Copy"), {u"edit-copy"});
  const QIcon document = TThemeImages::Icon(QStringLiteral("Source File"), {u"text-x-generic"});
  const struct {
    const char* Name;
    QRgb Foreground;
    QRgb Background;
  } styles[] = {{"light", 0xff101010, 0xffefefef}, {"dark", 0xffe3e3e6, 0xff2b2d31}};
  for (const auto& style : styles) {
    SCOPED_TRACE(style.Name);
    TIconForegroundScope colours(QColor::fromRgb(style.Foreground), QColor::fromRgb(style.Background));
    const QImage drawn = Picture(symbol, 16);
    EXPECT_GT(counts(drawn, style.Foreground), 5) << "the symbol in the foreground colour";
    // A document's light paper keeps its colours on a light background.
    if (style.Background == 0xffefefef) {
      EXPECT_EQ(counts(Picture(document, 16), style.Foreground), 0);
    }
    // The class tint on either background: some pixel has a contrast of 3 or more.
    const QImage tinted = Picture(TThemeImages::Icon(QStringLiteral("Class"), {u"code-class", KTintClass}), 16);
    double best = 1.0;
    const auto luminance = [](QRgb C) {
      const auto channel = [](int V) {
        const double c = V / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
      };
      return 0.2126 * channel(qRed(C)) + 0.7152 * channel(qGreen(C)) + 0.0722 * channel(qBlue(C));
    };
    for (int y = 0; y < tinted.height(); ++y)
      for (int x = 0; x < tinted.width(); ++x)
        if (qAlpha(tinted.pixel(x, y)) == 255) {
          const double a = luminance(tinted.pixel(x, y)), b = luminance(style.Background);
          best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
        }
    EXPECT_GE(best, 3.0);
  }
}

// A disabled picture is the enabled one faded: it differs from the enabled one also for a
// grey symbol, whose greyed form was the same grey.
TEST_F(ThemeImages, ADisabledPictureIsFaded) {
  TIconForegroundScope colours(QColor(0x23, 0x26, 0x29), Qt::white);
  const QIcon symbol = TThemeImages::Icon(QStringLiteral("Convert to Const"), {u"edit-copy"});
  const QImage enabled = Picture(symbol, 16);
  const QImage disabled = Picture(symbol, 16, QIcon::Disabled);
  int fainter = 0, drawn = 0;
  for (int y = 0; y < enabled.height(); ++y)
    for (int x = 0; x < enabled.width(); ++x) {
      if (qAlpha(enabled.pixel(x, y)) < 200) continue;
      ++drawn;
      if (qAlpha(disabled.pixel(x, y)) < qAlpha(enabled.pixel(x, y)) / 2) ++fainter;
    }
  EXPECT_GT(drawn, 5);
  EXPECT_EQ(fainter, drawn);
}

TEST_F(ThemeImages, BadgesSitInTheirCornersAndDifferFromEachOther) {
  EXPECT_EQ(BadgeCorner(ibPrivate), TBadgeCorner::BottomRight);
  EXPECT_EQ(BadgeCorner(ibVirtual), TBadgeCorner::TopRight);
  EXPECT_EQ(BadgeCorner(ibAdd), TBadgeCorner::BottomLeft);
  // An overlay image is transparent but for its badge in its corner.
  for (const int size : {16, 24, 32}) {
    SCOPED_TRACE(size);
    const QImage overlay = Picture(TThemeImages::Icon(QStringLiteral("Favorites (overlay)"), {u"-", 0, ibFavorite}), size);
    const int half = size / 2;
    EXPECT_GT(OpaquePixels(overlay, QRect(0, half, half, size - half)), 0) << "the star, bottom left";
    EXPECT_EQ(OpaquePixels(overlay, QRect(half, 0, size - half, half)), 0) << "nothing top right";
  }
  // Each visibility and each binding mark is a picture of its own, at the smallest size too.
  const TImageBadge groups[][8] = {
      {ibStrictPrivate, ibPrivate, ibStrictProtected, ibProtected, ibPublic, ibPublished, ibAutomated,
       ibDefaultVisibility},
      {ibVirtual, ibAbstract, ibOverride, ibDynamic, ibMessage, ibStatic, ibSealed, ibOperator},
      {ibAdd, ibRemove, ibError, ibWarning, ibHint, ibFavorite, ibReadOnly, ibNoAccess},
  };
  for (const auto& group : groups) {
    QList<QImage> pictures;
    for (const TImageBadge badge : group) pictures << Picture(TThemeImages::Icon(QStringLiteral("mark"), {u"", 0, badge}), 16);
    for (int i = 0; i < pictures.size(); ++i)
      for (int j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << group[i] << " and " << group[j];
  }
  // A badge over an icon changes the picture; the disabled picture is greyed.
  const QIcon method = TThemeImages::Icon(QStringLiteral("Member Method"), {u"code-function", KTintMethod});
  const QIcon virtualMethod =
      TThemeImages::Icon(QStringLiteral("Member Method"), {u"code-function", KTintMethod, ibVirtual});
  EXPECT_NE(Picture(method, 16), Picture(virtualMethod, 16));
  const QImage disabled = Picture(virtualMethod, 16, QIcon::Disabled);
  for (int y = 0; y < disabled.height(); ++y)
    for (int x = 0; x < disabled.width(); ++x) {
      const QColor c(disabled.pixel(x, y));
      if (qAlpha(disabled.pixel(x, y)) == 255) {
        EXPECT_LE(std::abs(c.red() - c.blue()), 40) << x << "," << y;
      }
    }
}

TEST_F(ThemeImages, BadgeContactSheet) {
  QList<QIcon> icons;
  QStringList names;
  for (int b = ibStrictPrivate; b <= ibFunction; ++b) {
    icons << TThemeImages::Icon(QStringLiteral("badge"), {u"code-function", KTintMethod, TImageBadge(b)});
    names << QStringLiteral("badge %1").arg(b);
  }
  EXPECT_FALSE(SaveScreenshot(ContactSheet(icons, names), QStringLiteral("TThemeImages-badges")).isEmpty());
}

}  // namespace
}  // namespace kyx::test
