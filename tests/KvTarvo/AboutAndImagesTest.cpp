// The About page (version text, link and button through the shell service, the texts over the
// logo) and the viewer's image collection.
#include "Diff/StrDiff.h"
#include "KvTarvo/AboutFrm.h"
#include "KvTarvo/DiffOptsFrmEx.h"
#include "KvTarvo/Tarvo.Images.DM.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/ThemeImages.h"
#include "World/Kyx.Exceptions.h"
#include "World/VersRes.h"
#include "support/ShellOpenRecorder.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/ThemeImagesTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

// Installs a version source for the test's lifetime.
struct TVersionSourceGuard {
  // The source is a setting shared by the whole process, and the destructor puts back an empty one
  // instead of the one found before. Guards therefore must not be nested: the inner one would
  // leave the outer test without its fake.
  explicit TVersionSourceGuard(TVersionInfoSource Source) { SetVersionInfoSource(std::move(Source)); }
  ~TVersionSourceGuard() { SetVersionInfoSource({}); }
};

bool FakeVersion(const QString&, TVersionInfoBlock& Block) {
  Block.HasFixedInfo = true;
  // Each 32-bit field carries two 16-bit numbers, the high one first: MS holds 15 and 1, LS holds
  // 0 and 7. Read in that order they give 15.1.0 build 7, the text the tests expect.
  Block.FileVersionMS = (15u << 16) | 1u;
  Block.FileVersionLS = (0u << 16) | 7u;
  return true;
}

TEST(AboutPage, VersionFromTheVersionRecord) {
  // Installed before the page exists, so that the direct call and the label filled by Initialize
  // read the same record.
  TVersionSourceGuard guard(FakeVersion);
  EXPECT_EQ(TarvoVersionText(), "Version 15.1.0 build 7");
  std::unique_ptr<TAboutForm> page(TBaseFrame::Create<TAboutForm>());
  page->Initialize();
  EXPECT_EQ(page->VersionLabel()->text(), "Version 15.1.0 build 7");
}

TEST(AboutPage, NoVersionRecordGivesTheFallbackText) {
  // Returning false leaves the block untouched, so the text has to follow from the return value
  // alone.
  TVersionSourceGuard guard([](const QString&, TVersionInfoBlock&) { return false; });
  EXPECT_EQ(TarvoVersionText(), "No version information available");
}

TEST(AboutPage, OpeningTheHomePage) {
  const QString address = QString::fromUtf16(KvTarvoHomePage);
  TShellOpenRecorder shell;
  std::unique_ptr<TAboutForm> page(TBaseFrame::Create<TAboutForm>());
  page->Initialize();
  // Two routes lead to the same address, the button and the link. The recorder's list keeps
  // growing, so after the link is activated the address must stand in it twice.
  QTest::mouseClick(page->HomePageBtn(), Qt::LeftButton);
  EXPECT_EQ(shell.Targets(), QStringList{address});
  EXPECT_TRUE(page->HomePageLink()->text().contains(address));
  Q_EMIT page->HomePageLink()->linkActivated(address);
  EXPECT_EQ(shell.Targets(), QStringList({address, address}));

  // ShellExecute reports success only with a value above 32. SE_ERR_NOASSOC is 31, and the answers
  // 32 and 33 below take the limit from both sides.
  shell.SetAnswer(SE_ERR_NOASSOC);
  try {
    OpenWebPage(address);
    // Reached only when nothing was thrown. The exception is caught by hand because its message is
    // compared as well, which EXPECT_THROW does not do.
    ADD_FAILURE() << "a refused address raises";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), "Unable to reach web page.\nUse your web-browser to reach\n" + address);
  }
  shell.SetAnswer(32);
  EXPECT_THROW(OpenWebPage(address), EKvToolsException) << "32 is a refusal too";
  shell.SetAnswer(33);
  EXPECT_NO_THROW(OpenWebPage(address));
}

TEST(AboutPage, TextsOverTheLogo) {
  // Created before the page, whose button icon is checked at the end, and by reverse order of
  // destruction freed after it.
  TImagesDM images;
  std::unique_ptr<TAboutForm> page(TBaseFrame::Create<TAboutForm>());
  page->Initialize();
  const QColor text(0xF0, 0xF0, 0xF0);
  for (QLabel* label : {page->ProductLabel(), page->VersionLabel()}) {
    // Being children of the logo, the labels are painted on top of it and are positioned in its
    // coordinates.
    EXPECT_EQ(label->parentWidget(), page->Logo());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), text);
  }
  EXPECT_EQ(page->ProductLabel()->text(), "Structured Difference Viewer");
  EXPECT_EQ(page->Logo()->pixmap().size(), QSize(TAboutForm::LogoSize, TAboutForm::LogoSize));
  EXPECT_TRUE(page->Memo()->toPlainText().contains(QString::number(QDate::currentDate().year())));
  EXPECT_FALSE(page->HomePageBtn()->icon().isNull()) << "the image-list image";
}

TEST(AboutPage, ScreenshotInTheViewersDialog) {
  TVersionSourceGuard guard(FakeVersion);
  TImagesDM images;
  QWidget mainWindow;
  new TStringsDifference(&mainWindow);
  InitializeDiffOptionPages();
  {
    // The name picks the page to open with, so the current form must be the About page although
    // the dialog holds two.
    std::unique_ptr<TOptionsShellForm> dialog = EnvOptionsRegistry().BuildDialog(QStringLiteral("About"));
    dialog->BeginExecute();
    dialog->resize(820, 460);
    dialog->show();
    QApplication::processEvents();
    ASSERT_NE(qobject_cast<TAboutForm*>(dialog->CurrentOptionsForm()), nullptr);
    EXPECT_EQ(dialog->PageCount(), 2);
    SaveScreenshot(dialog.get(), QStringLiteral("TOptionsShellForm-About"));
  }
  // Comes after the inner block, so the dialog and its pages are gone before the page
  // registrations are undone.
  FinalizeDiffOptionPages();
}

// --- the images -------------------------------------------------------------------------

TEST(ImagesDM, TheNamedCollectionAndTheGlobal) {
  // Holds only if each earlier test in this process has freed its module.
  EXPECT_EQ(ImagesDM, nullptr);
  {
    TImagesDM images;
    EXPECT_EQ(ImagesDM, &images);
    TVirtualImageList* collection = images.MainImageCollection();
    ASSERT_EQ(collection->Count(), 46);
    // Spot checks that tie names to positions. Callers use plain indexes, so an image inserted in
    // the middle would shift the later ones; 45 is the last index of the 46.
    const struct {
      int Index;
      const char* Name;
    } samples[] = {{0, "Unit-Folder"}, {9, "Record Helper"}, {17, "Custom Type"}, {21, "Simple Button Arrow Down Green"},
                   {29, "Book Open - Info"}, {42, "Kyx"}, {43, "Expand Right"}, {44, "Hint"}, {45, "Expand Down"}};
    for (const auto& s : samples) EXPECT_EQ(collection->GetName(s.Index), s.Name) << s.Index;
    for (int i = 0; i < collection->Count(); ++i) {
      // Looking a name up must lead back to its own index. If two entries shared a name, one of
      // the two lookups would return the other's index.
      EXPECT_EQ(collection->IndexOfName(collection->GetName(i)), i) << "every name once";
      EXPECT_FALSE(collection->Icon(i).isNull());
    }
  }
  EXPECT_EQ(ImagesDM, nullptr) << "cleared when freed";

  auto first = std::make_unique<TImagesDM>();
  auto second = std::make_unique<TImagesDM>();
  // The second module became the current one when it was made, so the destructor may clear the
  // global only when it still points to the module being freed.
  first.reset();
  EXPECT_EQ(ImagesDM, second.get()) << "freeing another module leaves the current one";
}

TEST(ImagesDM, CodeItemImageIndex) {
  // Several kinds share a picture on purpose of the table: a method and its implementation both
  // give 11, while variables, enums and variant sections give 17, the image named "Custom Type".
  const struct {
    TCodeItemKind Kind;
    int Image;
  } cases[] = {{ckNone, 1},          {ckError, 1},        {ckModule, 0},       {ckUses, 0},
               {ckNameSpace, 0},     {ckDelegate, 15},    {ckMethodReference, 15}, {ckProcedure, 16},
               {ckClass, 3},         {ckInterface, 4},    {ckDispInterface, 7}, {ckHelper, 8},
               {ckRecordHelper, 9},  {ckField, 10},       {ckMethod, 11},      {ckResClause, 14},
               {ckMethodImpl, 11},   {ckVar, 17},         {ckEnum, 17},        {ckVariantSection, 17}};
  for (const auto& c : cases) EXPECT_EQ(CodeItemImageIndex(c.Kind), c.Image) << int(c.Kind);
}

TEST(ImagesDM, ThemeIconsWhereTheThemeIsAndTilesWhereItIsNot) {
  TIconThemeGuard guard;
  TThemeImages::Install();
  ASSERT_TRUE(TThemeImages::Available()) << "the icon theme is installed by the install step";
  {
    TImagesDM images;
    TVirtualImageList* collection = images.MainImageCollection();
    for (int i = 0; i < collection->Count(); ++i) {
      // The comparison with tiKyx works both ways: it fails when another image falls back to its
      // tile and when the mark loses its own.
      SCOPED_TRACE(collection->GetName(i).toStdString());
      // The product's mark keeps its tile: no theme icon stands for it.
      EXPECT_EQ(ShowsTile(collection->Icon(i), collection->GetName(i)), i == tiKyx);
    }
    // Each pair is compared once, since the test for image < other skips an image paired with
    // itself and the mirrored pair. Ten different indexes make 45 comparisons.
    for (const int image : {tiClass, tiInterface, tiRecord, tiMemberField, tiMemberMethod, tiMemberProperty,
                            tiMemberEvent, tiEqualsRed, tiEqualsGreen, tiNotEqualsRed})
      for (const int other : {tiClass, tiInterface, tiRecord, tiMemberField, tiMemberMethod, tiMemberProperty,
                              tiMemberEvent, tiEqualsRed, tiEqualsGreen, tiNotEqualsRed})
        if (image < other) {
          EXPECT_NE(Picture16(collection->Icon(image)), Picture16(collection->Icon(other)))
              << collection->GetName(image).toStdString() << " and " << collection->GetName(other).toStdString();
        }
  }
  // Without a search path no theme icon can be found. A new module is built afterwards, the first
  // having ended with its block, so its collection is made under the changed setting and each
  // image, the mark included, must be a tile.
  QIcon::setThemeSearchPaths({});
  TImagesDM images;
  TVirtualImageList* collection = images.MainImageCollection();
  for (int i = 0; i < collection->Count(); ++i)
    EXPECT_TRUE(ShowsTile(collection->Icon(i), collection->GetName(i))) << collection->GetName(i).toStdString();
}

TEST(ImagesDM, Sheet) {
  TImagesDM images;
  TVirtualImageList* collection = images.MainImageCollection();
  constexpr int columns = 8;
  constexpr int cell = 92;
  // The row count is rounded up: 46 images in 8 columns give (46 + 7) / 8 = 6 rows, a sheet of 736
  // x 552 pixels.
  QPixmap sheet(columns * cell, ((collection->Count() + columns - 1) / columns) * cell);
  sheet.fill(Qt::white);
  {
    // The block ends the painter before the pixmap is saved; a pixmap should not be read while a
    // painter is still active on it.
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPointSize(7);
    painter.setFont(font);
    for (int i = 0; i < collection->Count(); ++i) {
      // Image 10 lands in column 2 of row 1, so its cell starts at (184, 92). The icon covers 6 to
      // 38 pixels below the cell's top and the text starts at 42, so they do not overlap.
      const QRect area((i % columns) * cell, (i / columns) * cell, cell, cell);
      painter.drawPixmap(area.center().x() - 16, area.top() + 6, collection->Pixmap(i, true, 32));
      painter.drawText(area.adjusted(2, 42, -2, -2), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                       QStringLiteral("%1\n%2").arg(i).arg(collection->GetName(i)));
    }
  }
  EXPECT_FALSE(SaveScreenshot(sheet, QStringLiteral("TImagesDM-sheet")).isEmpty());
}

}  // namespace
