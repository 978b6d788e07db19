// The command table of InitializeKyxAction, and finding an image provider among a control's
// parents.
#include "Common/Kyx.ImageProvider.h"
#include "Common/Kyx.ImagesConst.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace kyx {
namespace {

// Each row pairs a table index with the image index, caption and hint start it has to yield. The
// rows with index -3 and -2 share image index -1, while a row such as 40 takes its own index as
// image index, so both kinds of entry are covered.
TEST(InitializeKyxActionTest, TakesImageCaptionAndHintFromTheTable) {
  const struct {
    int Index;
    int ImageIndex;
    const char* Caption;
    const char* HintStart;
  } cases[] = {
      {-3, -1, "Format Uses - Alternate", "@Format Uses Alternate |"},
      {-2, -1, "Order implementations like interface", "@Order implementation like interface|"},
      {1, 1, "Locate Editor Position", "@Locate Editor Position|"},
      {9, 9, "Add Property", "@Add property|"},
      {40, 40, "Module String Wizard...", "@Module String conversion Wizard...|"},
      {111, 111, "Convert with statement", "@with statement|"},
  };
  for (const auto& c : cases) {
    TAction action;
    // The lone "@" is the placeholder that InitializeKyxAction requires; with another hint the
    // call raises its assertion, as the next test shows.
    action.SetHint(QStringLiteral("@"));
    InitializeKyxAction(&action, c.Index);
    EXPECT_EQ(action.ImageIndex(), c.ImageIndex) << c.Index;
    EXPECT_EQ(action.Caption(), QString::fromUtf8(c.Caption)) << c.Index;
    EXPECT_TRUE(action.Hint().startsWith(QString::fromUtf8(c.HintStart))) << action.Hint().toStdString();
    // Details follow the bar, their lines marked by "\N\L".
    const QString details = action.Hint().mid(action.Hint().indexOf(QLatin1Char('|')) + 1);
    EXPECT_FALSE(details.isEmpty()) << c.Index;
    // The escaped literal is four characters, a backslash before each letter, not a real line
    // break.
    EXPECT_TRUE(details.contains(QLatin1String("\\N\\L"))) << c.Index;
  }
}

// The assertion message is the bare index as decimal text, so a failing call can be traced to its
// table entry.
TEST(InitializeKyxActionTest, BrokenPreconditionsRaiseTheAssertionWithTheIndex) {
  const struct {
    const char* Hint;
    int Index;
  } cases[] = {
      {"@Designed|hint", 9},  // a hint other than the placeholder
      {"", 9},
      {"@", 2},  // an index the table lacks
      {"@", -1},
      {"@", 278},
  };
  for (const auto& c : cases) {
    TAction action;
    action.SetHint(QString::fromUtf8(c.Hint));
    // A try block is used because the message of the exception is compared too, which EXPECT_THROW
    // alone can't do.
    try {
      InitializeKyxAction(&action, c.Index);
      ADD_FAILURE() << "no assertion for " << c.Index << " " << c.Hint;
    } catch (const EAssertionFailed& E) {
      EXPECT_EQ(E.AssertMessage(), QString::number(c.Index));
    }
  }
}

// A widget that serves images, counting how often it was asked.
class TTestProviderWidget : public QWidget, public IKyxImageProvider {
public:
  using QWidget::QWidget;
  // The overrides give fixed empty answers, since the test below compares only which provider
  // object is found.
  TCustomImageList* CloneImageList(int, TCustomImageList*, QObject*) override { return nullptr; }
  TCustomImageList* GetImageList(int, QObject*) override { return nullptr; }
  QString GetImageName(int) override { return {}; }
  int LoadImage(TCustomImageList*, const QString&) override { return -1; }
  int LoadImage(TCustomImageList*, int) override { return -1; }
};

TEST(FindImageProviderTest, WalksTheParentsOnly) {
  QWidget plain;
  auto* onPlain = new QWidget(&plain);
  EXPECT_EQ(FindImageProvider(onPlain), nullptr) << "a plain window has no provider";
  EXPECT_EQ(FindImageProvider(nullptr), nullptr);

  TTestProviderWidget outer;
  // This widget is a provider and also the child of one, so it can serve as the nearest parent for
  // control and as a starting point that must be passed over.
  auto* inner = new TTestProviderWidget(&outer);
  auto* panel = new QWidget(inner);
  auto* control = new QWidget(panel);
  EXPECT_EQ(FindImageProvider(control), static_cast<IKyxImageProvider*>(inner)) << "the nearest parent";
  EXPECT_EQ(FindImageProvider(inner), static_cast<IKyxImageProvider*>(&outer)) << "the control itself is not asked";
  EXPECT_EQ(FindImageProvider(&outer), nullptr);
}

}  // namespace
}  // namespace kyx
