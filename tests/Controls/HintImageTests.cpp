// The hint icon: its size, its place beside its label, its images and its quick hint.
#include "Common/Kyx.ImagesConst.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/KvHintImages.h"
#include "Controls/KvSuperHints.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Platform/Vcl/ImgList.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

using namespace kyx;
using namespace kyx::test;

namespace {

TEST(KvHintImage, TheDefaultPictureIsAResource) {
  // An alpha channel is required below so that the icon can be drawn over a background of another
  // colour.
  const QImage picture = HintImage();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(16, 16));
  EXPECT_TRUE(picture.hasAlphaChannel());
}

TEST(KvHintImage, SizeFromTheListElseTheDefaultPictureElse16) {
  TKvHintImage icon;
  EXPECT_EQ(icon.ImageIndex(), -1);
  EXPECT_EQ(icon.size(), QSize(16, 16)) << "the default picture";

  // The default picture is shared by all hint images, so the previous one is kept and put back at
  // the end. Without that, later tests would see a changed default size.
  const QImage previous = SetHintImage(QImage(20, 18, QImage::Format_ARGB32));
  {
    // A second icon is made after the swap, so its size comes from the 20 x 18 picture and not
    // from the one that was current when the first icon was made.
    TKvHintImage other;
    EXPECT_EQ(other.size(), QSize(20, 18)) << "the default picture's size";
    TImageList list(nullptr, 24, 24);
    other.SetImages(&list);
    EXPECT_EQ(other.size(), QSize(24, 24)) << "the list's size";
    list.SetSize(32, 30);
    EXPECT_EQ(other.size(), QSize(32, 30)) << "recomputed when the list changes";
    // Taking the list away makes the size fall back from 32 x 30 to the default picture's 20 x 18.
    other.SetImages(nullptr);
    EXPECT_EQ(other.size(), QSize(20, 18));
    // With a null picture and no list both sources are gone, and the fixed 16 x 16 remains.
    SetHintImage(QImage());
    TKvHintImage none;
    EXPECT_EQ(none.size(), QSize(16, 16)) << "no picture at all";
  }
  SetHintImage(previous);

  // The list is on the heap so that it can be freed while the icon still refers to it. The icon
  // must then drop the pointer and recompute its size from the default picture.
  auto list = std::make_unique<TImageList>(nullptr, 24, 24);
  icon.SetImages(list.get());
  EXPECT_EQ(icon.size(), QSize(24, 24));
  list.reset();
  EXPECT_EQ(icon.Images(), nullptr) << "a freed list is let go";
  EXPECT_EQ(icon.size(), QSize(16, 16));
}

TEST(KvHintImage, IndexAndNameStayInStep) {
  TKvHintImage icon;
  TVirtualImageList named;
  named.AddNamed(QStringLiteral("Hint"), TPlaceholderImages::Icon(QStringLiteral("Hint")));
  named.AddNamed(QStringLiteral("Search"), TPlaceholderImages::Icon(QStringLiteral("Search")));
  icon.SetImages(&named);
  // Index 1 is the second image added, so the name becomes "Search". Below, the lower-case "hint"
  // leads back to index 0, and an unknown name gives -1.
  icon.SetImageIndex(1);
  EXPECT_EQ(icon.ImageName(), QStringLiteral("Search"));
  icon.SetImageName(QStringLiteral("hint"));
  EXPECT_EQ(icon.ImageIndex(), 0) << "names compare without regard to case";
  icon.SetImageName(QStringLiteral("Missing"));
  EXPECT_EQ(icon.ImageIndex(), -1);

  TImageList plain;
  plain.Add(TPlaceholderImages::Icon(QStringLiteral("A")));
  icon.SetImages(&plain);
  // This list has no names to look in, so the name is simply kept. Setting index 0 afterwards must
  // not overwrite it.
  icon.SetImageName(QStringLiteral("Search"));
  icon.SetImageIndex(0);
  EXPECT_EQ(icon.ImageName(), QStringLiteral("Search")) << "a list without names leaves the name";
  EXPECT_EQ(icon.ImageIndex(), 0);
}

TEST(KvHintImage, FollowsItsLabel) {
  QWidget form;
  form.resize(400, 60);
  auto* label = new QLabel(QStringLiteral("Short"), &form);
  label->move(10, 12);
  label->adjustSize();
  auto* icon = new TKvHintImage(&form);
  icon->move(0, 12);
  form.show();  // a hidden label reports its resizing when it is shown
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  icon->SetRefControl(label);
  // Loaded is called once the reference control is set and the form is shown; the position is
  // checked after it. The x of 0 given above is replaced, while the y of 12 stays.
  icon->Loaded();
  // The distance from the label's right edge to the icon is the sum of both margins.
  const int gap = TKvHintImage::RefControlMargin + TKvHintImage::OwnLeftMargin;
  EXPECT_EQ(icon->x(), label->x() + label->width() + gap);
  EXPECT_EQ(icon->y(), 12) << "only the left follows";

  const int before = icon->x();
  label->setText(QStringLiteral("A much longer caption of the option"));
  label->adjustSize();
  // The longer text widens the label after adjustSize, and its new right edge pushes the icon
  // along without any call on the icon.
  EXPECT_GT(icon->x(), before);
  EXPECT_EQ(icon->x(), label->x() + label->width() + gap);
  label->move(40, 12);
  EXPECT_EQ(icon->x(), 40 + label->width() + gap) << "and its moves";

  // Another reference control: the old label no longer moves the icon.
  auto* other = new QLabel(QStringLiteral("Other"), &form);
  // This label sits at a different height and has a different width, so following it gives a new
  // left position.
  other->move(10, 36);
  other->adjustSize();
  icon->SetRefControl(other);
  EXPECT_EQ(icon->x(), 10 + other->width() + gap);
  label->setText(QStringLiteral("x"));
  label->adjustSize();
  EXPECT_EQ(icon->x(), 10 + other->width() + gap);
  // A reference control that is not a label is not followed.
  QWidget notALabel(&form);
  // The widget is on the stack although form is its parent. It is declared after form, so it is
  // destroyed first and leaves the form's children before the form deletes them.
  icon->SetRefControl(&notALabel);
  notALabel.resize(300, 10);
  EXPECT_EQ(icon->x(), 10 + other->width() + gap);
  icon->SetRefControl(nullptr);
  delete other;  // a freed reference control is let go
}

TEST(KvHintImage, TakesTheProvidersHintPicture) {
  TJarnexImagesDM images;
  QWidget form;
  TBaseFrame* frame = TBaseFrame::Create<TBaseFrame>(&form);
  // Made without a parent, the icon has no way to a provider and so has no images. Being given the
  // frame as its parent is what makes it look for them.
  auto* icon = new TKvHintImage();
  EXPECT_EQ(icon->Images(), nullptr);
  icon->setParent(frame);
  ASSERT_NE(icon->Images(), nullptr);
  EXPECT_EQ(icon->Images()->Width(), 16);
  // The index is compared with the list's own lookup instead of a fixed number, and the next check
  // rules out that both are -1.
  EXPECT_EQ(icon->ImageIndex(), icon->Images()->IndexOfName(QStringLiteral("Hint")));
  EXPECT_GE(icon->ImageIndex(), 0);
  EXPECT_EQ(icon->ImageName(), QStringLiteral("Hint"));
  // Made with its parent, the same.
  TKvHintImage direct(frame);
  EXPECT_EQ(direct.ImageName(), QStringLiteral("Hint"));
  // Without a provider up the chain nothing changes.
  QWidget plain;
  // The images module is still alive here, but a plain QWidget as parent gives the icon no way to
  // it.
  TKvHintImage bare(&plain);
  EXPECT_EQ(bare.Images(), nullptr);
  EXPECT_EQ(bare.ImageIndex(), -1);
}

TEST(KvHintImage, ItsHintShowsAfterItsOwnShortPause) {
  InitSuperHints();
  QWidget form;
  auto* layout = new QHBoxLayout(&form);
  auto* label = new QLabel(QStringLiteral("Parse include files"), &form);
  auto* icon = new TKvHintImage(&form);
  // The part between @ and | becomes the header, the rest the details. The written \N turns into a
  // CR LF line break in the details checked below.
  icon->setToolTip(QStringLiteral("@Include files|Include files are parsed as part of the unit.\\NThis is slower."));
  layout->addWidget(label);
  layout->addWidget(icon);
  layout->addStretch();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  EXPECT_EQ(icon->HintPauseTimer().interval(), 100);
  EXPECT_FALSE(icon->HintPauseTimer().isActive());
  // The elapsed handler is called directly, so the test does not wait for the timer's 100 ms.
  // Before any enter event it must show nothing.
  icon->HintPauseElapsed();
  EXPECT_FALSE(HintHandler()->HintWindow() && HintHandler()->HintWindow()->isVisible()) << "the mouse is not over it";

  // The event carries the same point three times: relative to the icon, to the form and to the
  // screen.
  QEnterEvent enter(QPointF(5, 5), icon->mapTo(&form, QPointF(5, 5)), icon->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(icon, &enter);
  EXPECT_TRUE(icon->HintPauseTimer().isActive());
  icon->HintPauseElapsed();
  ASSERT_NE(HintHandler()->HintWindow(), nullptr);
  EXPECT_TRUE(HintHandler()->HintWindow()->isVisible());
  EXPECT_EQ(HintHandler()->HintWindow()->Header(), QStringLiteral("Include files"));
  EXPECT_EQ(HintHandler()->HintWindow()->Details(), QStringLiteral("Include files are parsed as part of the unit.\r\nThis is slower."));

  // Leaving must stop the pause timer, which would otherwise still run with the mouse gone.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(icon, &leave);
  EXPECT_FALSE(icon->HintPauseTimer().isActive());
  FinalizeSuperHints();
}

TEST(KvHintImage, Screenshot) {
  QWidget form;
  auto* layout = new QHBoxLayout(&form);
  auto* label = new QLabel(QStringLiteral("Parse include files"), &form);
  layout->addWidget(label);
  layout->addStretch();
  auto* icon = new TKvHintImage(&form);
  icon->SetRefControl(label);
  form.resize(220, 36);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The form is shown first, because the layout must have placed the label before its y can be
  // used. The icon is centred on the label's height; its x of 0 is replaced when Loaded puts it
  // beside the label.
  icon->move(0, label->y() + (label->height() - icon->height()) / 2);
  icon->Loaded();
  SaveScreenshot(&form, QStringLiteral("TKvHintImage"));
  const QImage picture = form.grab().toImage();
  EXPECT_NE(picture.pixelColor(icon->geometry().center()), form.palette().color(QPalette::Window)) << "the picture is drawn";
}

}  // namespace
