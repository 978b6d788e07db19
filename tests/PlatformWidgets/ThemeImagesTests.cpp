// Theme images: icons of the theme with their tint and badges, the tile wherever the theme or
// the icon is missing, and badges that stay apart at every size.
#include "Platform/Vcl/ThemeImages.h"

#include "Platform/Vcl/ImgList.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QIcon>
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
