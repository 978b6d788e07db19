// The images data module stand-in: the global provider, its image lists and names, and the
// sheet of all its images.
#include "Controls/JarnexImagesDM.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/Kyx.Base.Form.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Platform/Vcl/ImgList.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>

#include <memory>

namespace kyx::test {
namespace {

TEST(ImagesDMTest, InstallsItselfWhileItLives) {
  // The provider is global, so this first makes sure that no module from elsewhere is still
  // installed.
  ASSERT_EQ(TBaseForm::ImageProvider(), nullptr);
  {
    TJarnexImagesDM images;
    EXPECT_EQ(TBaseForm::ImageProvider(), &images);
    EXPECT_EQ(TBaseFrame::ImageProvider(), &images);
    ASSERT_NE(KyxImages, nullptr);
    // The model and IDE action lists are the same object as the main list, not copies of it.
    EXPECT_EQ(KyxModelImages, KyxImages);
    EXPECT_EQ(KyxIDEActionImages, KyxImages);
    EXPECT_NE(IDEImageList, nullptr);
    EXPECT_NE(TemplateImageList, nullptr);
    EXPECT_EQ(KyxImages->Count(), int(KYXIMG_Names.size()));
    // The first index, one member image and the last index stand for the whole range. The two
    // checks after the loop step just outside it, to -1 and one past the last, and expect an empty
    // name.
    for (int i : {0, KYXIMG_MEMBER_METHOD, LastKYXIMG}) {
      EXPECT_EQ(KyxImages->GetName(i), KYXIMG_Names[size_t(i)].toString());
      EXPECT_EQ(images.GetImageName(i), KYXIMG_Names[size_t(i)].toString());
    }
    EXPECT_EQ(images.GetImageName(-1), QString());
    EXPECT_EQ(images.GetImageName(LastKYXIMG + 1), QString());
  }
  // The end of the inner block destroyed the module, which must clear the provider and the list
  // pointers so that none is left dangling.
  EXPECT_EQ(TBaseForm::ImageProvider(), nullptr);
  EXPECT_EQ(TBaseFrame::ImageProvider(), nullptr);
  EXPECT_EQ(KyxImages, nullptr);
  EXPECT_EQ(KyxModelImages, nullptr);
  EXPECT_EQ(IDEImageList, nullptr);
  EXPECT_EQ(TemplateImageList, nullptr);
}

TEST(ImagesDMTest, LoadImageFindsOrAddsNamedImages) {
  TJarnexImagesDM images;
  TVirtualImageList named(nullptr);
  TImageList plain(nullptr);
  plain.Add(TPlaceholderImages::Icon(QStringLiteral("Edit")));
  // The rows build on each other and must keep their order: "Add Class" is added at 0, "Delete" at
  // 1, and "add class" then finds 0 again.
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
      {&plain, "Edit", -1},      // a list without names cannot take one
  };
  for (const auto& c : cases)
    EXPECT_EQ(images.LoadImage(c.List, QString::fromUtf8(c.Name)), c.Expected) << c.Name;
  EXPECT_EQ(named.Count(), 2);
  // The index is first turned into its name, "Delete", which the table above already put at 1. The
  // next name, "Edit", is not in this list yet and is added at 2.
  EXPECT_EQ(images.LoadImage(&named, KYXIMG_DELETE), 1) << "by index: the name Delete";
  EXPECT_EQ(images.LoadImage(&named, KYXIMG_EDIT), 2);
  EXPECT_EQ(named.GetName(2), QStringLiteral("Edit"));
  EXPECT_EQ(images.LoadImage(&named, 999), -1) << "an index without a name";
}

TEST(ImagesDMTest, ClonesAndListsAtTheRequestedSize) {
  TJarnexImagesDM images;
  // The lists get this object as their parent and are freed with it. It is declared after the
  // module, so they go before the module does.
  QObject owner;
  TCustomImageList* list = images.GetImageList(24, &owner);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->parent(), &owner);
  EXPECT_EQ(list->Width(), 24);
  EXPECT_EQ(list->Count(), int(KYXIMG_Names.size()));
  TCustomImageList* copy = images.CloneImageList(32, list, &owner);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Width(), 32);
  EXPECT_EQ(copy->Height(), 32);
  EXPECT_EQ(copy->Count(), list->Count());
  // Without a source list there is nothing to copy, and the result is null.
  EXPECT_EQ(images.CloneImageList(32, nullptr, &owner), nullptr);
}

TEST(ImagesDMTest, FormsAndFramesUseIt) {
  TJarnexImagesDM images;
  // The form is destroyed before the module, so the provider outlives its user.
  std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
  TCustomImageList* own = form->GetImageList(16);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->parent(), form.get());
  // A second request for the same size must return the same list, not make another one.
  EXPECT_EQ(form->GetImageList(16), own) << "fetched once";
  EXPECT_EQ(form->GetImageName(KYXIMG_ADD_CLASS), QStringLiteral("Add Class"));
  TVirtualImageList list(nullptr);
  // The form and the frame fill one shared list: the form's image becomes 0, the frame's becomes
  // 1.
  EXPECT_EQ(form->LoadImage(&list, KYXIMG_ADD_CLASS), 0);
  auto* frame = TBaseFrame::Create<TBaseFrame>(form.get());
  EXPECT_EQ(frame->LoadImage(&list, KYXIMG_ADD_FIELD), 1);
  EXPECT_EQ(frame->CloneImageList(24, &list)->Width(), 24) << "with a provider the frame's copy is resized";
}

TEST(ImagesDMTest, SheetOfAllImages) {
  TJarnexImagesDM images;
  constexpr int columns = 16;
  constexpr int cell = 60;
  constexpr int icon = 32;
  const int count = images.Images()->Count();
  // Rounds up so that a part-filled last row gets its space: 33 images give (33 + 15) / 16 = 3
  // rows.
  const int rows = (count + columns - 1) / columns;
  QPixmap sheet(columns * cell, rows * cell);
  sheet.fill(Qt::white);
  {
    // The inner block ends the painter before the pixmap is saved.
    QPainter painter(&sheet);
    painter.setPen(Qt::black);
    for (int i = 0; i < count; ++i) {
      // Fills the sheet row by row: image 17 lands in column 1 of row 1, with its box at (60, 60).
      const QRect box((i % columns) * cell, (i / columns) * cell, cell, cell);
      // The icon is centred across the cell, (60 - 32) / 2 = 14 from its left, and covers 4 to 36
      // from the top. The number below starts at 38 and has the remaining 22 pixels.
      painter.drawPixmap(box.left() + (cell - icon) / 2, box.top() + 4, images.Images()->Pixmap(i, true, icon));
      painter.drawText(QRect(box.left(), box.top() + icon + 6, cell, cell - icon - 6), Qt::AlignHCenter | Qt::AlignTop,
                       QString::number(i));
    }
  }
  EXPECT_FALSE(SaveScreenshot(sheet, QStringLiteral("KYXIMG_Names-sheet")).isEmpty());
}

}  // namespace
}  // namespace kyx::test
