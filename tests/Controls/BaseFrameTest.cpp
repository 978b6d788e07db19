// The base frame: theming at construction, on new parents and on style changes; images with
// and without a provider; the rescale hook; finding the frame as an image provider.
#include "Controls/Kyx.Base.Frame.h"

#include "Controls/Kyx.Base.Form.h"
#include "Platform/Vcl/ImgList.h"
#include "ThemingFixture.h"

#include <QEvent>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace kyx::test {
namespace {

// Counts how often a frame's virtual hooks run, so that the tests can compare these counts with
// the themings recorded by the fixture's Services object. The tests drive a frame through style
// switches, new parents, image lists and a screen change event, then read the counters. A counting
// image provider shows in the same way whether a frame answered from a list or asked outside. The
// provider is set on the class and not on one frame, so it is shared state that has to be cleared
// after each test.
class TCountingFrame : public TBaseFrame {
public:
  using TBaseFrame::TBaseFrame;
  int StyleChangedCalls = 0;
  int InitImagesCalls = 0;
  int RescaleCalls = 0;

protected:
  void KyxStyleChanged() override { ++StyleChangedCalls; }
  void InitImages() override { ++InitImagesCalls; }
  void AfterChangeScale() override { ++RescaleCalls; }
};

// A provider that counts what it is asked and answers with fixed values.
class TCountingProvider : public IKyxImageProvider {
public:
  // One counter serves all five methods, so a test that expects one call also shows that no other
  // method was asked. A test may set it back to 0 between two steps.
  int Calls = 0;
  TCustomImageList* CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) override {
    ++Calls;
    return ASource ? ASource->Clone(ASize, AOwner) : nullptr;
  }
  TCustomImageList* GetImageList(int ASize, QObject* AOwner) override {
    ++Calls;
    // Each call makes a new list, so a caller that hands out the same pointer twice must have kept
    // the first one.
    return new TVirtualImageList(AOwner, ASize, ASize);
  }
  QString GetImageName(int AKyxImageIndex) override {
    ++Calls;
    // Only index 7 has a name; any other index gives an empty string.
    return AKyxImageIndex == 7 ? QStringLiteral("Add Field") : QString();
  }
  int LoadImage(TCustomImageList*, const QString&) override {
    ++Calls;
    // 42 lies far beyond the one or two entries of the lists used here, so this result can only
    // have come from the provider.
    return 42;
  }
  int LoadImage(TCustomImageList*, int) override {
    ++Calls;
    return 42;
  }
};

class BaseFrameTest : public ThemingFixture {
protected:
  void TearDown() override {
    // The tests set the address of a provider that is local to the test body and is gone by now.
    // Clearing the pointer keeps the next test from calling a destroyed object.
    TBaseFrame::SetImageProvider(nullptr);
    TBaseForm::SetImageProvider(nullptr);
    ThemingFixture::TearDown();
  }
};

TEST_F(BaseFrameTest, UnderTheIDEStyleAppliesWithoutRegisteringAndFollowsRealChanges) {
  UseIDEStyle(true);
  // The first theming is counted by an override. A virtual call made inside the base constructor
  // would not reach that override, so Create has to run this step once the whole object exists.
  std::unique_ptr<TCountingFrame> frame(TBaseFrame::Create<TCountingFrame>());
  EXPECT_TRUE(frame->IsSubscribedToStyle());
  EXPECT_EQ(Services->ApplyThemeCount(), 1);
  EXPECT_EQ(Services->RegisterFormCount(), 0) << "frames are not forms";
  EXPECT_EQ(frame->StyleChangedCalls, 1);
  EXPECT_EQ(frame->InitImagesCalls, 0) << "no parent yet";

  UseIDEStyle(true);
  EXPECT_EQ(Services->ApplyThemeCount(), 1) << "the same style again";
  // Leaving the IDE style themes nothing, but it makes the return to it a real change, so the
  // count then goes from 1 to 2.
  TIDEThemingServices::UpdateCurrentStyle(false);
  EXPECT_EQ(Services->ApplyThemeCount(), 1) << "outside the IDE style a frame applies nothing";
  UseIDEStyle(true);
  EXPECT_EQ(Services->ApplyThemeCount(), 2);
  EXPECT_EQ(frame->StyleChangedCalls, 2);

  frame.reset();
  TKyxStyle::StyleChanged();
  EXPECT_EQ(Services->ApplyThemeCount(), 2) << "the subscription ended with the frame";
}

TEST_F(BaseFrameTest, UnderTheSystemStyleNeverSubscribes) {
  std::unique_ptr<TCountingFrame> frame(TBaseFrame::Create<TCountingFrame>());
  EXPECT_FALSE(frame->IsSubscribedToStyle());
  // Three triggers are tried in a row and checked together below: a direct call, a new parent and
  // a later switch to the IDE style. The switch does not reach the frame because it was not
  // subscribed when it was made.
  frame->ApplyTheme();
  QWidget host;
  frame->setParent(&host);
  UseIDEStyle(true);
  EXPECT_EQ(Services->ApplyThemeCount(), 0);
  EXPECT_EQ(frame->StyleChangedCalls, 0);
  EXPECT_EQ(frame->InitImagesCalls, 1) << "a new parent still loads the images";
  // The host was declared after the frame and is destroyed first, and a QWidget deletes its
  // children. Without this line both the host and the unique_ptr would delete the frame.
  frame->setParent(nullptr);
}

TEST_F(BaseFrameTest, EveryNewParentThemesAndLoadsImagesANilOneNothing) {
  UseIDEStyle(true);
  // The hosts are declared before the frame and so outlive it; the frame is never deleted by a
  // host while the unique_ptr still holds it.
  QWidget first;
  QWidget second;
  std::unique_ptr<TCountingFrame> frame(TBaseFrame::Create<TCountingFrame>());
  // Construction has already themed the frame once, so the checks below count from this value and
  // not from 0.
  const int applied = Services->ApplyThemeCount();
  frame->setParent(&first);
  EXPECT_EQ(Services->ApplyThemeCount(), applied + 1);
  EXPECT_EQ(frame->InitImagesCalls, 1);
  EXPECT_EQ(Services->LastThemed(), frame.get());
  frame->setParent(&second);
  EXPECT_EQ(Services->ApplyThemeCount(), applied + 2);
  EXPECT_EQ(frame->InitImagesCalls, 2);
  frame->setParent(nullptr);
  EXPECT_EQ(Services->ApplyThemeCount(), applied + 2) << "a nil parent neither themes";
  EXPECT_EQ(frame->InitImagesCalls, 2) << "nor loads images";
}

TEST_F(BaseFrameTest, AFrameMadeOnAParentIsThemedAsForANewParent) {
  UseIDEStyle(true);
  QWidget host;
  // A plain pointer is enough, as the host owns the frame and deletes it.
  auto* frame = TBaseFrame::Create<TCountingFrame>(&host);
  EXPECT_EQ(frame->InitImagesCalls, 1);
  EXPECT_EQ(Services->ApplyThemeCount(), 2) << "construction, then the parent";
}

TEST_F(BaseFrameTest, SetImageListCallsInitImagesOnAChangeOnly) {
  std::unique_ptr<TCountingFrame> frame(TBaseFrame::Create<TCountingFrame>());
  TVirtualImageList first(nullptr);
  TVirtualImageList second(nullptr);
  frame->SetImageList(&first);
  EXPECT_EQ(frame->InitImagesCalls, 1);
  frame->SetImageList(&first);
  EXPECT_EQ(frame->InitImagesCalls, 1) << "the same list again";
  frame->SetImageList(&second);
  EXPECT_EQ(frame->InitImagesCalls, 2);
  EXPECT_EQ(frame->GetImageList(16), &second) << "the list set from outside is the frame's";
}

TEST_F(BaseFrameTest, LoadImageLooksInTheListFirst) {
  TCountingProvider provider;
  TBaseFrame::SetImageProvider(&provider);
  std::unique_ptr<TBaseFrame> frame(TBaseFrame::Create<TBaseFrame>());
  TVirtualImageList list(nullptr);
  list.AddNamed(QStringLiteral("Add Class"), TPlaceholderImages::Icon(QStringLiteral("Add Class")));
  list.AddNamed(QStringLiteral("Add Field"), TPlaceholderImages::Icon(QStringLiteral("Add Field")));
  // The entry was stored as "Add Field" at position 1, so this result also shows that names match
  // whatever their case.
  EXPECT_EQ(frame->LoadImage(&list, QStringLiteral("add field")), 1);
  EXPECT_EQ(provider.Calls, 0) << "a name in the list does not ask the provider";
  EXPECT_EQ(frame->LoadImage(&list, QStringLiteral("Delete")), 42);
  EXPECT_EQ(provider.Calls, 1);
  EXPECT_EQ(frame->LoadImage(nullptr, QStringLiteral("Delete")), 42) << "a nil list goes to the provider";
  // Back to 0 for the lookup by index: 7 becomes "Add Field", which the list holds at 1. Had the
  // provider loaded the image too, the result would be 42 and the count 2.
  provider.Calls = 0;
  EXPECT_EQ(frame->LoadImage(&list, 7), 1) << "by index: the provider names it, the list holds it";
  EXPECT_EQ(provider.Calls, 1) << "only the name was asked";

  // The list is still searched when no provider is set. A name it lacks, or no list at all, then
  // gives -1, and an index has an empty name.
  TBaseFrame::SetImageProvider(nullptr);
  EXPECT_EQ(frame->LoadImage(&list, QStringLiteral("Add Class")), 0) << "without a provider too";
  EXPECT_EQ(frame->LoadImage(&list, QStringLiteral("Delete")), -1);
  EXPECT_EQ(frame->LoadImage(nullptr, QStringLiteral("Delete")), -1);
  EXPECT_EQ(frame->GetImageName(7), QString());
}

TEST_F(BaseFrameTest, GetImageListIsFetchedOnceWithTheFrameAsOwner) {
  TCountingProvider provider;
  TBaseFrame::SetImageProvider(&provider);
  std::unique_ptr<TBaseFrame> frame(TBaseFrame::Create<TBaseFrame>());
  TCustomImageList* own = frame->GetImageList(16);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->parent(), frame.get());
  EXPECT_EQ(frame->GetImageList(16), own);
  EXPECT_EQ(provider.Calls, 1);
  QObject owner;
  // With an owner given, the frame's kept list is passed over and a new one is made, which goes
  // when that owner goes.
  TCustomImageList* other = frame->GetImageList(20, &owner);
  EXPECT_NE(other, own);
  EXPECT_EQ(other->parent(), &owner);
  EXPECT_EQ(other->Width(), 20);
}

TEST_F(BaseFrameTest, CloneWithoutAProviderKeepsTheSourceSizeTheFormsResizes) {
  std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
  auto* frame = TBaseFrame::Create<TBaseFrame>(form.get());
  TVirtualImageList source(nullptr, 16, 16);
  source.AddNamed(QStringLiteral("Edit"), TPlaceholderImages::Icon(QStringLiteral("Edit")));
  // No owner is passed, so the copy belongs to the frame. The asked 32 has no effect on it here
  // and the width stays 16.
  TCustomImageList* frameCopy = frame->CloneImageList(32, &source);
  TCustomImageList* formCopy = form->CloneImageList(32, &source);
  ASSERT_NE(frameCopy, nullptr);
  ASSERT_NE(formCopy, nullptr);
  EXPECT_EQ(frameCopy->Width(), 16);
  EXPECT_EQ(formCopy->Width(), 32);
  EXPECT_EQ(frameCopy->parent(), frame);
  EXPECT_EQ(frameCopy->GetName(0), QStringLiteral("Edit"));
  EXPECT_EQ(frame->CloneImageList(32, nullptr), nullptr);

  TCountingProvider provider;
  // The same call now hands the asked size on to the provider, whose clone is 32 wide.
  TBaseFrame::SetImageProvider(&provider);
  TCustomImageList* viaProvider = frame->CloneImageList(32, &source);
  EXPECT_EQ(provider.Calls, 1);
  EXPECT_EQ(viaProvider->Width(), 32);
}

TEST_F(BaseFrameTest, FindImageProviderFindsTheFrameInsideTheForm) {
  std::unique_ptr<TBaseForm> form(TBaseForm::Create<TBaseForm>());
  auto* frame = TBaseFrame::Create<TBaseFrame>(form.get());
  // The edit sits two levels below the frame, so the search has to climb past a panel that
  // provides nothing and stop at the frame before it gets to the form.
  auto* panel = new QWidget(frame);
  auto* edit = new QLineEdit(panel);
  auto* onForm = new QLineEdit(form.get());
  EXPECT_EQ(FindImageProvider(edit), static_cast<IKyxImageProvider*>(frame));
  EXPECT_EQ(FindImageProvider(frame), static_cast<IKyxImageProvider*>(form.get())) << "the frame itself is not asked";
  EXPECT_EQ(FindImageProvider(onForm), static_cast<IKyxImageProvider*>(form.get()));
  QWidget plain;
  auto* onPlain = new QLineEdit(&plain);
  EXPECT_EQ(FindImageProvider(onPlain), nullptr);
}

TEST_F(BaseFrameTest, AScreenChangeCallsAfterChangeScale) {
  QWidget window;
  auto* frame = TBaseFrame::Create<TCountingFrame>(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QEvent screenChange(QEvent::ScreenChangeInternal);
  // sendEvent delivers the event before it returns, so the count can be read at once. Exactly 1
  // also means that showing the window did not call the hook.
  QCoreApplication::sendEvent(frame, &screenChange);
  EXPECT_EQ(frame->RescaleCalls, 1);
}

}  // namespace
}  // namespace kyx::test
