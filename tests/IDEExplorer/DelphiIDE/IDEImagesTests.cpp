// The images data module: the collection and the three lists made of it, the globals and
// providers it holds while it lives, images by name, the template images, and the
// application icon's module.
#include "IDEExplorer/DelphiIDE/IDEImages.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/Kyx.Base.Form.h"
#include "Controls/Kyx.Base.Frame.h"
#include "IDEExplorer/DelphiIDE/Kyx.Images.DM.h"
#include "Platform/Vcl/ImageCollection.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/ThemeImages.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/ThemeImagesTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace kyx::test {
namespace ideimages {

// The globals and both providers must be empty at the start, so no other images module may be
// alive when this test runs. The inner block ends the module's life, after which each of them has
// to be null again.
TEST(IDEImagesTest, InstallsItselfWhileItLives) {
  ASSERT_EQ(TBaseForm::ImageProvider(), nullptr);
  ASSERT_EQ(JarnexImagesDM, nullptr);
  {
    TJarnexImagesDM images;
    EXPECT_EQ(JarnexImagesDM, &images);
    EXPECT_EQ(TBaseForm::ImageProvider(), &images);
    EXPECT_EQ(TBaseFrame::ImageProvider(), &images);
    // Three of the global lists are the same object, so an image added through one of them shows
    // up in the others.
    EXPECT_EQ(KyxImages, images.KyxImages);
    EXPECT_EQ(KyxModelImages, images.KyxImages);
    EXPECT_EQ(KyxIDEActionImages, images.KyxImages);
    EXPECT_EQ(IDEImageList, images.IDEImages);
    EXPECT_EQ(TemplateImageList, images.TemplateImages);
  }
  EXPECT_EQ(JarnexImagesDM, nullptr);
  EXPECT_EQ(TBaseForm::ImageProvider(), nullptr);
  EXPECT_EQ(TBaseFrame::ImageProvider(), nullptr);
  EXPECT_EQ(KyxImages, nullptr);
  EXPECT_EQ(KyxModelImages, nullptr);
  EXPECT_EQ(KyxIDEActionImages, nullptr);
  EXPECT_EQ(IDEImageList, nullptr);
  EXPECT_EQ(TemplateImageList, nullptr);
}

// The module created last takes over the globals. A module that goes away may clear only those
// that still point to itself; otherwise destroying the first would leave the second alive but
// unreachable.
TEST(IDEImagesTest, DestructionLeavesGlobalsThatNameAnotherModule) {
  auto first = std::make_unique<TJarnexImagesDM>();
  TJarnexImagesDM second;
  first.reset();
  EXPECT_EQ(JarnexImagesDM, &second);
  EXPECT_EQ(TBaseForm::ImageProvider(), &second);
  EXPECT_EQ(KyxImages, second.KyxImages);
  EXPECT_EQ(IDEImageList, second.IDEImages);
}

TEST(IDEImagesTest, TheListsTakeTheirImagesFromTheCollection) {
  TJarnexImagesDM images;
  // The name table and the collection must have the same length and order, since an image number
  // serves as the index into both.
  ASSERT_EQ(images.KyxImageCollection->Count(), KYXIMG_NamesCount);
  EXPECT_EQ(images.KyxImageCollection->Count(), 279);
  EXPECT_EQ(images.KyxImageCollection->Name(0), QStringLiteral("Show Explorer"));
  EXPECT_EQ(images.KyxImageCollection->Name(7), QStringLiteral("Add Field"));
  EXPECT_GE(images.KyxImageCollection->Sources(0).size(), 2) << "several resolutions";

  ASSERT_EQ(images.KyxImages->Count(), 190);
  // Up to 187 the list and the name table agree index by index. The last two entries, 188 and 189,
  // are images picked from elsewhere in the table, so an image number from 188 up must not be used
  // directly as an index into this list.
  for (int i : {0, 100, 179, 187}) EXPECT_EQ(images.KyxImages->GetName(i), KYXIMG_Names[size_t(i)].toString()) << i;
  EXPECT_EQ(images.KyxImages->GetName(188), QStringLiteral("Include File"));
  EXPECT_EQ(images.KyxImages->GetName(189), QStringLiteral("Bug View"));
  EXPECT_EQ(images.KyxImages->GetName(179), QStringLiteral("Favorites (overlay)"));
  // Overlay 1 is bound to image 179. Overlay 0 has no image and gives -1.
  EXPECT_EQ(images.KyxImages->OverlayImage(1), 179);
  EXPECT_EQ(images.KyxImages->OverlayImage(0), -1);

  // This list holds just the beginning of the table, images 0 to 112.
  ASSERT_EQ(images.IDEImages->Count(), 113);
  EXPECT_EQ(images.IDEImages->GetName(112), KYXIMG_Names[112].toString());

  // The default image is there from the start, so images loaded later get indexes from 1.
  ASSERT_EQ(images.TemplateImages->Count(), 1);
  EXPECT_EQ(images.TemplateImages->GetName(0), QStringLiteral("DEFAULT_TEMPLATE_IMAGE"));
  EXPECT_EQ(images.TemplateImageIndex(QStringLiteral("DEFAULT_TEMPLATE_IMAGE")), 0);
  EXPECT_EQ(images.TemplateImageIndex(QStringLiteral("missing")), -1);
}

// Every index of the image table names its own image, also where KyxImages holds another
// one or none (188 and up).
TEST(IDEImagesTest, ImageNamesFollowTheImageTable) {
  TJarnexImagesDM images;
  // Covers both ends of the table and numbers on either side of 188. The last two checks step one
  // outside each end and get an empty name, not a read past the table.
  for (int i : {0, KYXIMG_MEMBER_METHOD, KYXIMG_BUG_VIEW, KYXIMG_SELECT_ALL, LastKYXIMG})
    EXPECT_EQ(images.GetImageName(i), KYXIMG_Names[size_t(i)].toString()) << i;
  EXPECT_EQ(images.GetImageName(KYXIMG_BUG_VIEW), QStringLiteral("Bug View"));
  EXPECT_EQ(images.GetImageName(-1), QString());
  EXPECT_EQ(images.GetImageName(LastKYXIMG + 1), QString());
}

TEST(IDEImagesTest, LoadImageFindsOrAddsNamedImages) {
  TJarnexImagesDM images;
  TVirtualImageList named(nullptr);
  TImageList plain(nullptr);
  plain.Add(TPlaceholderImages::Icon(QStringLiteral("Edit")));
  const struct {
    TCustomImageList* List;
    const char* Name;
    int Expected;
  } cases[] = {
      {nullptr, "Edit", -1},
      {&named, "", -1},
      {&named, "Add Class", 0},  // added
      {&named, "Delete", 1},     // added
      {&named, "add class", 0},  // found, without regard to case
      {&plain, "Edit", -1},      // another list kind takes no name
  };
  for (const auto& c : cases)
    EXPECT_EQ(images.LoadImage(c.List, QString::fromUtf8(c.Name)), c.Expected) << c.Name;
  EXPECT_EQ(named.Count(), 2);
  EXPECT_EQ(plain.Count(), 1);
  // The index form looks the name up first and then behaves like the name form, so it finds the
  // "Delete" added above. Include File is not in the list yet and is appended as 2, while 999 lies
  // outside the table and leaves the count at 3.
  EXPECT_EQ(images.LoadImage(&named, KYXIMG_DELETE), 1) << "by index: the name Delete";
  EXPECT_EQ(images.LoadImage(&named, KYXIMG_INCLUDE_FILE), 2) << "an image KyxImages lacks";
  EXPECT_EQ(named.GetName(2), QStringLiteral("Include File"));
  EXPECT_EQ(images.LoadImage(&named, 999), -1) << "an index without a name";
  EXPECT_EQ(named.Count(), 3);
}

TEST(IDEImagesTest, ClonesAndListsAtTheRequestedSize) {
  TJarnexImagesDM images;
  // Declared after the module and so destroyed before it. The list made below is a child of this
  // object, which deletes it while the module still exists.
  QObject owner;
  TCustomImageList* list = images.GetImageList(24, &owner);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->parent(), &owner);
  EXPECT_EQ(list->Width(), 24);
  EXPECT_EQ(list->Height(), 24);
  EXPECT_TRUE(list->IsImageNameAvailable());
  // The requested size changes only the dimensions; the list has as many images as KyxImages.
  EXPECT_EQ(list->Count(), images.KyxImages->Count());
  TCustomImageList* copy = images.CloneImageList(32, list, &owner);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Width(), 32);
  EXPECT_EQ(copy->Count(), list->Count());
  // Without a source list there is nothing to clone, and the result is null.
  EXPECT_EQ(images.CloneImageList(32, nullptr, &owner), nullptr);
}

// Forms and frames reach the module through their static image provider, which it sets on
// creation, so the module has to exist before they ask for images.
TEST(IDEImagesTest, FormsAndFramesUseIt) {
  TJarnexImagesDM images;
  std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
  TCustomImageList* own = form->GetImageList(16);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->parent(), form.get());
  EXPECT_EQ(form->GetImageName(KYXIMG_ADD_CLASS), QStringLiteral("Add Class"));
  TVirtualImageList list(nullptr);
  EXPECT_EQ(form->LoadImage(&list, KYXIMG_ADD_CLASS), 0);
  auto* frame = TBaseFrame::Create<TBaseFrame>(form.get());
  // The frame adds to the list the form has already used, where Add Class holds index 0, so Add
  // Field becomes 1.
  EXPECT_EQ(frame->LoadImage(&list, KYXIMG_ADD_FIELD), 1);
}

bool IsTile(const TImageCollection& Collection, int Index) {
  // The icon and the name are taken from the same index, so a picture is compared with the tile of
  // its own name.
  return ShowsTile(Collection.Icon(Index), Collection.Name(Index));
}

TEST(IDEImagesTest, ThemeIconsForTheCodeItemKindsVisibilitiesAndCommandsEachApartFromItsNeighbours) {
  TIconThemeGuard guard;
  // Installed before the module is created, so that the theme is in place when the collection's
  // icons are made. If the theme is not there the test stops, as each comparison below would only
  // be between tiles.
  TThemeImages::Install();
  ASSERT_TRUE(TThemeImages::Available()) << "the icon theme is installed by the install step";
  TJarnexImagesDM images;
  const TImageCollection& collection = *images.KyxImageCollection;
  QList<QIcon> icons;
  QStringList names;
  for (int i = 0; i < collection.Count(); ++i) {
    icons << collection.Icon(i);
    names << collection.Name(i);
  }

  // Each group holds images that are likely to appear side by side and so must be told apart.
  // Pictures are compared within a group only, and two images from different groups may look
  // alike.
  const QList<QList<int>> neighbours = {
      // the code item kinds
      {KYXIMG_FORM_CLASS, KYXIMG_CLASS, KYXIMG_INTERFACE, KYXIMG_RECORD, KYXIMG_OBJECT, KYXIMG_DISPINTERFACE,
       KYXIMG_CLASS_HELPER, KYXIMG_RECORD_HELPER},
      {KYXIMG_MEMBER_FIELD, KYXIMG_MEMBER_METHOD, KYXIMG_MEMBER_FUNCTION, KYXIMG_MEMBER_PROPERTY, KYXIMG_MEMBER_EVENT,
       KYXIMG_MEMBER_RESOLUTION_CLAUSE, KYXIMG_PROCEDURE, KYXIMG_FUNCTION, KYXIMG_NESTED_PROCEDURE},
      {KYXIMG_DELEGATE, KYXIMG_CUSTOM_TYPE, KYXIMG_VARIANT_SECTION, KYXIMG_MEMBER_STATIC_FIELD, KYXIMG_MEMBER_CONSTANT,
       KYXIMG_MEMBER_DESTRUCTOR, KYXIMG_MEMBER_STATIC_CONSTRUCTOR, KYXIMG_MEMBER_CONSTRUCTOR, KYXIMG_PACKAGE,
       KYXIMG_USES, KYXIMG_ENUMERATION},
      // the visibilities and bindings
      {KYXIMG_VISIBILITY_DEFAULT, KYXIMG_VISIBILITY_STRICT_PRIVATE, KYXIMG_VISIBILITY_PRIVATE,
       KYXIMG_VISIBILITY_STRICT_PROTECTED, KYXIMG_VISIBILITY_PROTECTED, KYXIMG_VISIBILITY_PUBLIC,
       KYXIMG_VISIBILITY_PUBLISHED, KYXIMG_VISIBILITY_AUTOMATED},
      {KYXIMG_BINDING_STATIC, KYXIMG_BINDING_VIRTUAL, KYXIMG_BINDING_ABSTRACT, KYXIMG_BINDING_OVERRIDE,
       KYXIMG_BINDING_DYNAMIC, KYXIMG_BINDING_MESSAGE, KYXIMG_BINDING_DYNAMIC_ABSTRACT, KYXIMG_BINDING_OPERATOR},
      {KYXIMG_PROPERTY_READ_ONLY, KYXIMG_PROPERTY_WRITE_ONLY, KYXIMG_PROPERTY_READ_WRITE, KYXIMG_PROPERTY_NO_ACCESS,
       KYXIMG_PROPERTY_OVERRIDE_READ_ONLY, KYXIMG_PROPERTY_OVERRIDE_WRITE_ONLY, KYXIMG_PROPERTY_OVERRIDE_READ_WRITE,
       KYXIMG_PROPERTY_OVERRIDE_NO_ACCESS},
      // standard commands
      {KYXIMG_NEW, KYXIMG_OPEN, KYXIMG_SAVE, KYXIMG_SAVE_AS, KYXIMG_CUT, KYXIMG_COPY, KYXIMG_PASTE, KYXIMG_DELETE,
       KYXIMG_EDIT, KYXIMG_RENAME, KYXIMG_OPTIONS, KYXIMG_REFRESH, KYXIMG_FILTER, KYXIMG_UNDO, KYXIMG_NAVIGATE_BACKWARDS,
       KYXIMG_NAVIGATE_FORWARD, KYXIMG_SEARCH},
  };
  for (const QList<int>& group : neighbours) {
    for (int i = 0; i < group.size(); ++i) {
      SCOPED_TRACE(names[group[i]].toStdString());
      EXPECT_FALSE(IsTile(collection, group[i])) << "a theme picture";
      // Starting at i + 1 compares each pair once and never an image with itself; the first group
      // of 8 takes 28 comparisons. The pictures are compared at the small size, where differences
      // are the easiest to lose.
      for (int j = i + 1; j < group.size(); ++j)
        EXPECT_NE(Picture16(icons[group[i]]), Picture16(icons[group[j]])) << "the same as " << names[group[j]].toStdString();
    }
  }
  // No image of the space is left a tile.
  int tiles = 0;
  // The theme table is read with the collection's index, so it needs one entry for each image, in
  // the same order. This also covers the images that are in none of the groups above.
  for (int i = 0; i < collection.Count(); ++i)
    if (TThemeImages::FallsBackToTile(KYXIMG_ThemeImages[size_t(i)])) ++tiles;
  EXPECT_EQ(tiles, 0) << "every image has a theme icon or a mark of its own";
}

TEST(IDEImagesTest, WithoutTheIconThemeEveryImageIsItsTile) {
  TIconThemeGuard guard;
  // With no search path there is no theme to be found. The paths are emptied before the module is
  // created, so its images cannot have come from a theme.
  QIcon::setThemeSearchPaths({});
  ASSERT_FALSE(TThemeImages::Available());
  TJarnexImagesDM images;
  const TImageCollection& collection = *images.KyxImageCollection;
  for (int i = 0; i < collection.Count(); ++i) {
    SCOPED_TRACE(collection.Name(i).toStdString());
    const QImage picture = Picture16(collection.Icon(i));
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(IsTile(collection, i));
  }
  // The default template image falls back to a tile in the same way.
  EXPECT_TRUE(IsTile(*images.TemplateImageCollection, 0));
}

// A picture file of Size pixels in Folder.
QString WriteTemplatePicture(const QDir& Folder, const QString& FileName, int Size) {
  QImage Image(Size, Size, QImage::Format_ARGB32);
  Image.fill(Qt::darkGreen);
  const QString Path = Folder.filePath(FileName);
  // A failed save is reported but does not end the test, and the path is returned all the same.
  // The format is given explicitly and does not depend on the file name.
  EXPECT_TRUE(Image.save(Path, "PNG")) << qPrintable(Path);
  return Path;
}

TEST(IDEImagesTest, LoadTemplateImageTakesTheFileAndItsFurtherResolutions) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDir folder(dir.path());
  // Each file has a size of its own, so the widths found later tell which files were taken. The
  // exception is Other.png, which is also 16 wide; it would show up as one more 16 in the list.
  const QString file = WriteTemplatePicture(folder, QStringLiteral("Singleton.png"), 16);
  WriteTemplatePicture(folder, QStringLiteral("Singleton_32.png"), 32);
  WriteTemplatePicture(folder, QStringLiteral("Singleton.bmp.png"), 24);
  WriteTemplatePicture(folder, QStringLiteral("Other.png"), 16);
  ASSERT_TRUE(folder.mkdir(QStringLiteral("sub")));
  WriteTemplatePicture(QDir(folder.filePath(QStringLiteral("sub"))), QStringLiteral("Singleton_48.png"), 48);

  TJarnexImagesDM images;
  images.LoadTemplateImage(QStringLiteral("Singleton"), file);
  const int index = images.TemplateImageIndex(QStringLiteral("Singleton"));
  // The default template image holds index 0, so the first one loaded gets 1. The position in the
  // collection is looked up separately below, because the list and the collection are indexed on
  // their own.
  EXPECT_EQ(index, 1);
  EXPECT_EQ(images.TemplateImages->Count(), 2);
  const int item = images.TemplateImageCollection->IndexOf(QStringLiteral("Singleton"));
  ASSERT_GE(item, 0);
  // The file itself twice (by name, then through the mask), and the two further matches of
  // the folder; the sub-folder's file and Other.png are not taken.
  const TGraphicArray sources = images.TemplateImageCollection->Sources(item);
  QList<int> widths;
  for (const QImage& Image : sources) widths << Image.width();
  // Sorted so that the check does not depend on the order in which the folder's files were found.
  std::sort(widths.begin(), widths.end());
  EXPECT_EQ(widths, (QList<int>{16, 16, 24, 32}));
  EXPECT_EQ(images.TemplateImageIndex(QStringLiteral("singleton")), 1) << "names without regard to case";

  images.LoadTemplateImage(QStringLiteral("Broken"), folder.filePath(QStringLiteral("missing.png")));
  EXPECT_EQ(images.TemplateImageIndex(QStringLiteral("Broken")), -1) << "no picture, no image";
}

TEST(IDEImagesTest, TheApplicationIconInEightSizes) {
  TdmImages icon;
  ASSERT_EQ(icon.MainImageCollection->Count(), 1);
  EXPECT_EQ(icon.MainImageCollection->Name(0), QStringLiteral("Kyx"));
  const TGraphicArray kyx = icon.GetImageArray(QStringLiteral("Kyx"));
  ASSERT_EQ(kyx.size(), 8);
  for (int i = 0; i < kyx.size(); ++i) {
    EXPECT_FALSE(kyx[i].isNull());
    // The pictures come in the order of IconSizes, so a caller can pick one by the position of its
    // size.
    EXPECT_EQ(kyx[i].width(), TdmImages::IconSizes()[i]);
  }
  const TGraphicArray unknown = icon.GetImageArray(QStringLiteral("Kyx_App_Icon"));
  ASSERT_EQ(unknown.size(), 8) << "an unknown name gives the first image";
  // Comparing the last picture, and not only the count, shows that the unknown name gives the same
  // pictures as "Kyx".
  EXPECT_EQ(unknown.last(), kyx.last());
}

// Draws the pictures to files for a person to look at. The checks only make sure that each sheet
// was written, which a non-empty result shows.
TEST(IDEImagesTest, SheetOfAllImages) {
  TJarnexImagesDM images;
  QList<QIcon> icons;
  QStringList names;
  for (int i = 0; i < images.KyxImageCollection->Count(); ++i) {
    icons << images.KyxImageCollection->Icon(i);
    names << images.KyxImageCollection->Name(i);
  }
  EXPECT_FALSE(SaveScreenshot(ContactSheet(icons, names), QStringLiteral("KYXIMG_Names-sheet")).isEmpty());
  TdmImages app;
  // A margin of 2 and then each size plus a gap of 4. The drawing loop advances by the same
  // amounts, so both have to change together or the last pictures are cut off.
  int stripWidth = 2;
  for (int Size : TdmImages::IconSizes()) stripWidth += Size + 4;
  QPixmap strip(stripWidth, 132);
  strip.fill(Qt::white);
  {
    // The painter lives in a block of its own because it has to finish with the pixmap before the
    // pixmap is saved.
    QPainter painter(&strip);
    int x = 2;
    for (const QImage& Image : app.GetImageArray(QStringLiteral("Kyx"))) {
      painter.drawImage(x, 2, Image);
      x += Image.width() + 4;
    }
  }
  EXPECT_FALSE(SaveScreenshot(strip, QStringLiteral("TdmImages-Kyx")).isEmpty());
}

}  // namespace ideimages
}  // namespace kyx::test
