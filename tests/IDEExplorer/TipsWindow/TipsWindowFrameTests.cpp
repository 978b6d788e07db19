// The tips panel: the tip and its picture, moving between tips, the options button, collapsing,
// the style's colours.
#include "Common/Kyx.ImagesConst.h"
#include "Common/Kyx.StyleSupport.h"
#include "Controls/ImgButtons.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/KvTips.h"
#include "IDEExplorer/Kyx.TipsWindow.Frame.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Themes.h"
#include "World/TextStrm.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

// The options page "General" that the options button should open.
class TGeneralStubPage : public TOptionsFrame {
public:
  explicit TGeneralStubPage(QWidget* AOwner) : TOptionsFrame(AOwner) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("General settings"), this));
  }
};

// Tells the options registry about the stub page: its class name, caption and ID, and how to make
// it. Create builds the page through TBaseFrame::Create, with the owner passed on.
class TGeneralStubClass : public TOptionsFrameClassRef {
public:
  QString ClassName() const override { return QStringLiteral("TKyxDelphiGeneralOptionsForm"); }
  QString Description() const override { return QStringLiteral("General"); }
  QString OptionsID() const override { return QStringLiteral("General"); }
  TOptionsFrame* Create(QWidget* AOwner) const override { return TBaseFrame::Create<TGeneralStubPage>(AOwner); }
};
// RegisterFrame is given the address of this object, so it has static storage and outlives each
// test that registers it.
const TGeneralStubClass GeneralStub;

// Only the three names differ from the General stub. Create is inherited, so this page has the
// same content and can be told apart by its ID alone.
class TDisplayStubClass : public TGeneralStubClass {
public:
  QString ClassName() const override { return QStringLiteral("TKyxDisplayOptionsForm"); }
  QString Description() const override { return QStringLiteral("Display"); }
  QString OptionsID() const override { return QStringLiteral("Display"); }
};
const TDisplayStubClass DisplayStub;

// The add-in's images, a model image list of its own, and the process-wide tips store loaded
// with three tips: a command picture, a model picture and none.
class TipsWindowFrame : public ::testing::Test {
protected:
  // The order matters: the images come first because the model list is cloned from KyxImages, and
  // the frame comes last because it shows the store's current tip as soon as it is made.
  void SetUp() override {
    TKyxStyle::SetCurrentStyle(nullptr);
    Images = std::make_unique<TJarnexImagesDM>();
    // The global pointer is kept so that TearDown can put it back after the test has pointed it at
    // its own list.
    FModel = KyxModelImages;
    // A clone is a separate object, so a test can tell by comparing pointers whether a picture was
    // taken from the model images or from another list.
    ModelImages = std::unique_ptr<TCustomImageList>(KyxImages->Clone(16, nullptr));
    KyxModelImages = ModelImages.get();
    // The store is shared by the whole process, so whatever an earlier test left in it is dropped
    // before the three tips are loaded.
    FinalizeTipsStore();
    // IMG gives the picture's index and IMAGES=MODEL takes it from the model images. The \N in the
    // second tip arrives in the label as a line break, CR LF.
    TTextString text(QStringLiteral(
        "; three tips\r\n"
        "Layout=[IMG=81]The explorer can show the contents and the members side by side or one above the other.\r\n"
        "Model=[IMG=121,IMAGES=MODEL]Classes have a picture of their own.\\NRecords and interfaces too.\r\n"
        "Plain=A tip without a picture.\r\n"));
    TipsStore().LoadFromStream(text);
    Frame.reset(TBaseFrame::Create<TTipsWindowFrame>());
    Frame->SetImageList(KyxImages);
    Frame->resize(330, 150);
  }
  // Takes things down against the order of SetUp. The frame goes before the store and the image
  // lists it uses, and KyxModelImages is restored before the cloned list is freed, so the global
  // never points at a deleted list.
  void TearDown() override {
    Frame.reset();
    FinalizeTipsStore();
    FinalizeEnvOptionsRegistry();
    KyxModelImages = FModel;
    ModelImages.reset();
    Images.reset();
    TKyxStyle::SetCurrentStyle(nullptr);
  }

  void Trigger(TAction* Action) { Action->trigger(); }
  void ClickHeader() {
    QWidget* header = Frame->CategoryPanel()->Header();
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, QPoint(40, header->height() / 2));
  }

  std::unique_ptr<TJarnexImagesDM> Images;
  std::unique_ptr<TCustomImageList> ModelImages;
  std::unique_ptr<TTipsWindowFrame> Frame;

private:
  // The value of KyxModelImages found in SetUp; it is only put back, not owned.
  TCustomImageList* FModel = nullptr;
};

TEST_F(TipsWindowFrame, Parts) {
  EXPECT_EQ(Frame->CategoryPanel()->Caption(), QStringLiteral("Tip of the day"));
  EXPECT_EQ(Frame->CategoryPanel()->CollapsedImageIndex(), 190);
  EXPECT_EQ(Frame->CategoryPanel()->ExpandedImageIndex(), 168);
  EXPECT_EQ(Frame->CategoryPanel()->Images(), KyxImages);
  // The rows stand in the order of the buttons on the bar, because the loop below uses one index
  // for both.
  const struct {
    TAction* Action;
    const char* Caption;
    const char* Hint;
  } actions[] = {{Frame->PreviousAction(), "Previous", "Previous Tip"},
                 {Frame->NextAction(), "Next", "Next Tip"},
                 {Frame->OptionsAction(), "Options", "Tip of the day options"}};
  TToolBar* bar = Frame->ToolBar();
  // Three command buttons and, at index 3, the tip's picture. This is an ASSERT because the lines
  // below index the buttons.
  ASSERT_EQ(bar->ButtonCount(), 4);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(actions[i].Caption);
    auto* button = qobject_cast<TToolButton*>(bar->Buttons(i));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Action(), actions[i].Action);
    EXPECT_EQ(actions[i].Action->Caption(), QString::fromUtf8(actions[i].Caption));
    EXPECT_EQ(actions[i].Action->Hint(), QString::fromUtf8(actions[i].Hint));
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << "shown with its caption";
    EXPECT_EQ(button->text(), QString::fromUtf8(actions[i].Caption));
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text())) << "the caption fits";
  }
  EXPECT_EQ(bar->Buttons(3), Frame->TipsImage());
  EXPECT_EQ(bar->Images(), KyxImages);
  EXPECT_TRUE(Frame->TipsLabel()->wordWrap());
}

// Walks the store's current tip through 0, 1, 2, 0 and back to 2, so each kind of picture and the
// wrap at both ends are seen.
TEST_F(TipsWindowFrame, NextAndPreviousShowTheTipAndItsPicture) {
  EXPECT_EQ(Frame->TipsLabel()->text(), TipsStore().Tips(0)->Tip()) << "the current tip from the start";
  EXPECT_EQ(Frame->TipsImage()->ImageIndex(), 81);
  EXPECT_EQ(Frame->TipsImage()->Images(), KyxIDEActionImages);
  EXPECT_EQ(Frame->TipsImage()->toolTip(), QStringLiteral("Image associated with operation in Tip."));

  Trigger(Frame->NextAction());
  EXPECT_EQ(TipsStore().Current(), 1);
  EXPECT_EQ(Frame->TipsLabel()->text(), QStringLiteral("Classes have a picture of their own.\r\nRecords and interfaces too."));
  EXPECT_EQ(Frame->TipsImage()->ImageIndex(), 121);
  EXPECT_EQ(Frame->TipsImage()->Images(), ModelImages.get()) << "a model picture comes from the model images";
  EXPECT_FALSE(Frame->TipsImage()->toolTip().isEmpty());

  Trigger(Frame->NextAction());
  EXPECT_EQ(Frame->TipsLabel()->text(), QStringLiteral("A tip without a picture."));
  // The index has to be reset here: the tip before this one left 121 in the same control.
  EXPECT_EQ(Frame->TipsImage()->ImageIndex(), -1);
  EXPECT_EQ(Frame->TipsImage()->toolTip(), QString()) << "no picture, no hint";

  Trigger(Frame->NextAction());
  EXPECT_EQ(TipsStore().Current(), 0) << "round to the first";
  Trigger(Frame->PreviousAction());
  EXPECT_EQ(TipsStore().Current(), 2);
  EXPECT_EQ(Frame->TipsLabel()->text(), QStringLiteral("A tip without a picture."));
}

// The frame was made with three tips loaded, so its label and picture were filled. With no tips
// left, both commands must cope with a count of zero and leave the label, picture and hint empty.
TEST_F(TipsWindowFrame, AnEmptyStoreShowsNothing) {
  TTextString empty(QString{});
  TipsStore().LoadFromStream(empty);
  Trigger(Frame->NextAction());
  Trigger(Frame->PreviousAction());
  EXPECT_EQ(Frame->TipsLabel()->text(), QString());
  EXPECT_EQ(Frame->TipsImage()->ImageIndex(), -1);
  EXPECT_EQ(Frame->TipsImage()->toolTip(), QString());
}

TEST_F(TipsWindowFrame, OptionsOpensTheOptionsDialogOnGeneral) {
  // Display is registered first, so the expected page is not simply the first one registered.
  EnvOptionsRegistry().RegisterFrame(&DisplayStub);
  EnvOptionsRegistry().RegisterFrame(&GeneralStub);
  QString page;
  // The options dialog is modal, so the trigger returns only once the dialog is closed. The second
  // function gets the dialog while it is open and has to end it.
  const bool ran = RunModal([this] { Trigger(Frame->OptionsAction()); },
                            [&](QWidget* Dialog) {
                              auto* options = qobject_cast<TOptionsShellForm*>(Dialog);
                              // A failed ASSERT leaves only this lambda, not the test; page then
                              // stays empty and the comparison at the end fails too.
                              ASSERT_NE(options, nullptr);
                              page = options->OptionIDs(options->PageIndex());
                              options->reject();
                            });
  EXPECT_TRUE(ran);
  EXPECT_EQ(page, QStringLiteral("General"));
}

// Goes through both ways of changing the state: a click on the header collapses the panel, and the
// frame's own Show brings the frame back and expands it in one call.
TEST_F(TipsWindowFrame, CollapsingHidesTheFrameAndShowExpandsIt) {
  Frame->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
  TCategoryPanel* panel = Frame->CategoryPanel();
  EXPECT_FALSE(panel->Collapsed());
  EXPECT_EQ(panel->HeaderImageIndex(), 168);
  ClickHeader();
  EXPECT_TRUE(panel->Collapsed());
  EXPECT_EQ(panel->HeaderImageIndex(), 190);
  EXPECT_TRUE(Frame->isHidden()) << "collapsing hides the whole frame";
  Frame->Show();
  EXPECT_FALSE(panel->Collapsed());
  EXPECT_TRUE(Frame->isVisible());
  EXPECT_TRUE(panel->Body()->isVisible());
}

// A long tip is never cut: the frame's least height holds it wrapped at the frame's width,
// and follows a narrower frame.
TEST_F(TipsWindowFrame, ALongTipKeepsRoomForAllItsLines) {
  TTextString text(QStringLiteral(
      "Long=A tip of many words that wraps over several lines in a narrow window, so that the window must be tall "
      "enough for each of them, or the last lines would be cut off by the splitter below the member list.\r\n"));
  TipsStore().LoadFromStream(text);
  QWidget parent;
  parent.resize(400, 800);
  // The frame is still owned by the fixture's unique_ptr; the parent only lends it a place to be
  // laid out in.
  Frame->setParent(&parent);
  Frame->resize(200, 100);
  parent.show();
  Frame->UpdateTip();
  // Lets pending layout work finish, so that the least height read next belongs to the long tip at
  // the present width.
  QApplication::processEvents();
  const int wide = Frame->minimumHeight();
  QLabel* label = Frame->TipsLabel();
  // Narrows the frame to 120 pixels, or to its least width if that is larger, so the text has to
  // wrap over more lines.
  Frame->resize(std::max(Frame->minimumWidth(), 120), std::max(100, Frame->minimumHeight()));
  QApplication::processEvents();
  EXPECT_GT(Frame->minimumHeight(), wide) << "narrower, more lines";
  // The hardest case: the frame gets exactly its least height, with no spare room to hide a value
  // that is too small.
  Frame->resize(Frame->width(), Frame->minimumHeight());
  QApplication::processEvents();
  EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "every line of the tip shows";
  // Must come before the local parent is destroyed. A QWidget deletes its children, and the
  // fixture would then delete the frame a second time.
  Frame->setParent(nullptr);
}

TEST_F(TipsWindowFrame, PanelFillsTheFrame) {
  Frame->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
  Frame->resize(300, 180);
  QApplication::processEvents();
  // The panel leaves two pixels of the frame's height free: with the frame at 180 it is 178 high.
  EXPECT_EQ(Frame->CategoryPanel()->height(), Frame->height() - 2);
}

TEST_F(TipsWindowFrame, TheIDEStyleColoursThePanel) {
  // The frame from SetUp was made with no style set. It is replaced by one made after the style is
  // in place, so the panel's colours come from the IDE style.
  Frame.reset();
  TKyxStyle::SetCurrentStyle(IDEStyleServices());
  Frame.reset(TBaseFrame::Create<TTipsWindowFrame>());
  const TCustomStyleServices* style = IDEStyleServices();
  // Looks up the expected colour in the style itself, so no colour values are written into the
  // test. An element the style lacks is reported here.
  auto element = [&](TElementColor Which) {
    TColor color = clNone;
    EXPECT_TRUE(style->GetElementColor(teCategoryPanelGroup, Which, color));
    return ColorToQColor(color);
  };
  TCategoryPanel* panel = Frame->CategoryPanel();
  EXPECT_EQ(panel->GradientBaseColor(), element(ecGradientColor1));
  EXPECT_EQ(panel->GradientColor(), element(ecGradientColor2));
  EXPECT_EQ(panel->Color(), element(ecFillColor));
  EXPECT_EQ(panel->HeaderFontColor(), element(ecTextColor));
}

TEST_F(TipsWindowFrame, ARescaleResizesTheToolBarsButtonsToTheImages) {
  TToolBar* bar = Frame->ToolBar();
  // 40 by 40 is well away from the size that fits the images, so the checks below can pass only if
  // the event changes the buttons.
  bar->SetButtonWidth(40);
  bar->SetButtonHeight(40);
  QEvent screenChange(QEvent::ScreenChangeInternal);
  // sendEvent delivers the event before it returns, so the sizes can be checked without running
  // the event loop.
  QApplication::sendEvent(Frame.get(), &screenChange);
  // 16-pixel images give 23 x 22 buttons; the bar sizes itself to them again.
  EXPECT_EQ(bar->ButtonWidth(), 23);
  EXPECT_EQ(bar->ButtonHeight(), 22);
  EXPECT_TRUE(bar->AutoSize());
  const auto* next = qobject_cast<TToolButton*>(bar->Buttons(1));
  ASSERT_NE(next, nullptr);
  EXPECT_LT(next->height(), 40);
}

TEST_F(TipsWindowFrame, Screenshot) {
  TKyxStyle::SetCurrentStyle(IDEStyleServices());
  Frame.reset(TBaseFrame::Create<TTipsWindowFrame>());
  Frame->setPalette(IDEStyleServices()->Palette());
  // This is a new frame, so the image list and size given in SetUp have to be set again.
  Frame->SetImageList(KyxImages);
  Frame->resize(330, 150);
  // Moves on to the second tip, which has a model picture and two lines of text.
  Trigger(Frame->NextAction());
  Frame->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
  SaveScreenshot(Frame.get(), QStringLiteral("TTipsWindowFrame-expanded"));
}

}  // namespace
