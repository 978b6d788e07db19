/*
 * Covers image lists, the change links attached to them and the generated placeholder icons that
 * serve as their pictures. Most tests fill a list through NamedList and then compare indexes,
 * names or rendered pixels. Out-of-range indexes are tried throughout and must give an empty
 * answer or do nothing. The last test asserts little and mainly renders a sheet of all sample
 * icons for a person to look at.
 */
#include "Platform/Vcl/ImgList.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

const QStringList KSampleNames = {
    QStringLiteral("Show Explorer"), QStringLiteral("Navigate"),    QStringLiteral("Add Class"),
    QStringLiteral("Add Method"),    QStringLiteral("Add Property"), QStringLiteral("Delete"),
    QStringLiteral("Options"),       QStringLiteral("Rename"),       QStringLiteral("Refresh Document"),
    QStringLiteral("Copy"),          QStringLiteral("Paste"),        QStringLiteral("History"),
    QStringLiteral("Favorite"),      QStringLiteral("Undo"),         QStringLiteral("Class"),
    QStringLiteral("Interface"),     QStringLiteral("Procedure"),    QStringLiteral("Member Field"),
    QStringLiteral("Hint"),          QStringLiteral("Filter")};

// Each image gets the index of its name in Names, which the tests rely on. The list has no parent
// object, so the returned pointer is its only owner.
std::unique_ptr<TVirtualImageList> NamedList(const QStringList& Names, int Size = 16) {
  auto list = std::make_unique<TVirtualImageList>(nullptr, Size, Size);
  for (const QString& name : Names) list->AddNamed(name, TPlaceholderImages::Icon(name));
  return list;
}

TEST(ImageLists, NamesAndIndexes) {
  const auto list = NamedList({QStringLiteral("Add Class"), QStringLiteral("Edit"), QStringLiteral("Delete")});
  EXPECT_TRUE(list->IsImageNameAvailable());
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->IndexOfName(QStringLiteral("Edit")), 1);
  EXPECT_EQ(list->IndexOfName(QStringLiteral("add class")), 0) << "names compare without regard to case";
  EXPECT_EQ(list->IndexOfName(QStringLiteral("Unknown")), -1);
  EXPECT_EQ(list->IndexOfName(QString()), -1);
  EXPECT_EQ(list->GetName(2), QStringLiteral("Delete"));
  EXPECT_EQ(list->GetName(3), QString());
  EXPECT_EQ(list->GetName(-1), QString());
  // An unnamed image may join a named list: it takes the next index, 3, and its name reads as
  // empty.
  EXPECT_EQ(list->Add(TPlaceholderImages::Icon(QStringLiteral("x"))), 3) << "an image without a name";
  EXPECT_EQ(list->GetName(3), QString());
  // Removing index 0 moves the others down, so "Edit" goes from 1 to 0 and the count from 4 to 3.
  list->Delete(0);
  EXPECT_EQ(list->IndexOfName(QStringLiteral("Edit")), 0) << "names follow their images";
  list->Delete(7);  // out of range: nothing
  EXPECT_EQ(list->Count(), 3);
  EXPECT_TRUE(list->Icon(9).isNull());
  EXPECT_TRUE(list->Pixmap(-1).isNull());

  TImageList plain;
  plain.Add(TPlaceholderImages::Icon(QStringLiteral("Edit")));
  // The icon was drawn from a name, but a plain list stores none, so looking it up finds nothing.
  EXPECT_FALSE(plain.IsImageNameAvailable());
  EXPECT_EQ(plain.IndexOfName(QStringLiteral("Edit")), -1);
}

TEST(ImageLists, ACloneToAnotherSizeKeepsClassNamesAndOrder) {
  QObject owner;
  const auto list = NamedList(KSampleNames, 16);
  // The clone belongs to the owner passed in and is destroyed with it, so the test must not delete
  // it.
  TCustomImageList* clone = list->Clone(24, &owner);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->parent(), &owner);
  EXPECT_NE(dynamic_cast<TVirtualImageList*>(clone), nullptr);
  EXPECT_EQ(clone->Width(), 24);
  EXPECT_EQ(clone->Height(), 24);
  ASSERT_EQ(clone->Count(), list->Count());
  for (int i = 0; i < list->Count(); ++i) {
    EXPECT_EQ(clone->GetName(i), list->GetName(i));
    EXPECT_EQ(clone->Pixmap(i).size(), QSize(24, 24));
    // The clone must match what the 16-pixel source yields when asked for 24 pixels.
    EXPECT_EQ(clone->Pixmap(i).toImage(), list->Pixmap(i, true, 24).toImage());
  }
  // A plain list clones to a plain list.
  TImageList plain(nullptr, 16, 16);
  plain.Add(TPlaceholderImages::Icon(QStringLiteral("A")));
  TCustomImageList* plainClone = plain.Clone(32, &owner);
  EXPECT_NE(dynamic_cast<TImageList*>(plainClone), nullptr);
  EXPECT_EQ(plainClone->Count(), 1);
  EXPECT_FALSE(plainClone->IsImageNameAvailable());
}

TEST(ImageLists, TheChangeLinkHearsChanges) {
  auto list = NamedList({});
  int changes = 0;
  TObject* sender = nullptr;
  TChangeLink link;
  link.OnChange = [&](TObject* Sender) {
    ++changes;
    sender = Sender;
  };
  list->RegisterChanges(&link);
  // Registering the same link twice must not double the calls: the AddNamed below raises the count
  // to 1, not 2.
  list->RegisterChanges(&link);  // once only
  EXPECT_EQ(link.Sender(), list.get());
  list->AddNamed(QStringLiteral("Edit"), TPlaceholderImages::Icon(QStringLiteral("Edit")));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(sender, static_cast<TObject*>(list.get()));
  list->Clear();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(list->Count(), 0);
  // The list already has this size, so no link is called. The real change to 32 then counts.
  list->SetSize(16, 16);  // no change
  EXPECT_EQ(changes, 2);
  list->SetSize(32, 32);
  EXPECT_EQ(changes, 3);
  {
    TChangeLink shortLived;
    // This link dies before the list. Had it stayed registered, the Add below would call into a
    // destroyed object.
    list->RegisterChanges(&shortLived);
  }  // unregisters itself
  // Even a null icon counts as a change, taking the count from 3 to 4.
  list->Add(QIcon());
  EXPECT_EQ(changes, 4);
  // Now the list dies first, and the surviving link must not keep a pointer to it.
  list.reset();
  EXPECT_EQ(link.Sender(), nullptr) << "the list tells its links that it is gone";
}

// Tells colour from grey: the mean HSV saturation of the pixels, where pure grey is 0. An image
// with no pixel that counts also gives 0.
double MeanSaturation(const QImage& Image) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      const QColor c = Image.pixelColor(x, y);
      // Pixels less than half opaque are left out so that the empty ground does not dilute the
      // mean. Saturations of 0.8 and 0.4 beside one transparent pixel give 0.6, not 0.4.
      if (c.alpha() < 128) continue;
      sum += c.hsvSaturationF() < 0 ? 0 : c.hsvSaturationF();
      ++n;
    }
  return n ? sum / n : 0;
}

TEST(ImageLists, ADisabledDrawIsGreyed) {
  const auto list = NamedList({QStringLiteral("Add Class")}, 24);
  QImage enabled(24, 24, QImage::Format_ARGB32);
  QImage disabled(24, 24, QImage::Format_ARGB32);
  for (auto [image, isEnabled] : {std::pair{&enabled, true}, std::pair{&disabled, false}}) {
    // A new QImage holds undefined pixels, so it must be cleared before it is painted on and
    // compared.
    image->fill(Qt::transparent);
    QPainter painter(image);
    list->Draw(painter, 0, 0, 0, isEnabled);
  }
  EXPECT_GT(MeanSaturation(enabled), 0.3);
  EXPECT_LT(MeanSaturation(disabled), 0.01);
  EXPECT_NE(enabled, disabled);
  // Painting on a copy detaches it from the original, so disabled stays as the reference.
  QImage untouched = disabled;
  {
    QPainter painter(&untouched);
    list->Draw(painter, 0, 0, 5);  // out of range: nothing
  }
  EXPECT_EQ(untouched, disabled);
}

TEST(PlaceholderImages, TheSameTileForTheSameName) {
  const QImage a = TPlaceholderImages::Icon(QStringLiteral("Add Class")).pixmap(32, 32).toImage();
  const QImage b = TPlaceholderImages::Icon(QStringLiteral("Add Class")).pixmap(32, 32).toImage();
  const QImage c = TPlaceholderImages::Icon(QStringLiteral("Add Field")).pixmap(32, 32).toImage();
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(TPlaceholderImages::Icon(QStringLiteral("Edit")).pixmap(48, 48).size(), QSize(48, 48));

  struct Case {
    const char* Name;
    const char* Initials;
  };
  // Two or more words give the capitals of the first two, and hyphens and brackets separate words
  // as well: "Sync Implem-Declaration" is SI. A single word gives its first two letters with the
  // second in lower case, so "GUID" is Gu. A blank name gives a question mark.
  const Case cases[] = {{"Add Class", "AC"},        {"Edit", "Ed"},       {"Sync Implem-Declaration", "SI"},
                        {"Up-Down", "UD"},          {"Favorites (overlay)", "FO"}, {"x", "X"},
                        {"", "?"},                  {"  ", "?"},          {"GUID", "Gu"}};
  for (const Case& cs : cases)
    EXPECT_EQ(TPlaceholderImages::Initials(QString::fromLatin1(cs.Name)), QString::fromLatin1(cs.Initials)) << cs.Name;
}

TEST(PlaceholderImages, Sheet) {
  QWidget sheet;
  sheet.setWindowTitle(QStringLiteral("Placeholder images"));
  // The layout is installed on the sheet, so each label added to it becomes the sheet's child and
  // is deleted with it.
  auto* grid = new QGridLayout(&sheet);
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(4);
  const int sizes[] = {16, 24, 32};
  grid->addWidget(new QLabel(QStringLiteral("<b>Name</b>")), 0, 0);
  for (int c = 0; c < 3; ++c)
    grid->addWidget(new QLabel(QStringLiteral("<b>%1 px</b>").arg(sizes[c])), 0, c + 1, Qt::AlignCenter);
  grid->addWidget(new QLabel(QStringLiteral("<b>24 px disabled</b>")), 0, 4, Qt::AlignCenter);
  // Row 0 holds the headings, so sample r goes to row r + 1. Column 0 is the name, 1 to 3 the
  // sizes and 4 the disabled form.
  for (int r = 0; r < KSampleNames.size(); ++r) {
    const auto list = NamedList({KSampleNames[r]});
    grid->addWidget(new QLabel(KSampleNames[r]), r + 1, 0);
    for (int c = 0; c < 3; ++c) {
      auto* image = new QLabel;
      // The list is made for 16 pixels, so the size is passed explicitly to get the 24 and 32
      // pixel versions.
      image->setPixmap(list->Pixmap(0, true, sizes[c]));
      grid->addWidget(image, r + 1, c + 1, Qt::AlignCenter);
    }
    auto* disabled = new QLabel;
    disabled->setPixmap(list->Pixmap(0, false, 24));
    grid->addWidget(disabled, r + 1, 4, Qt::AlignCenter);
  }
  EXPECT_FALSE(SaveScreenshot(&sheet, QStringLiteral("TPlaceholderImages-sheet")).isEmpty());
}

}  // namespace
