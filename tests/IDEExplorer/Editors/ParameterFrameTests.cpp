// The "Parameters" group: the wizard shown at first, a list that the wizard cannot load kept
// in the edit with the wizard collapsed, toggling with a typed list, the edit mirroring the
// wizard, the button's state and the "Parameters" history.
#include "IDEExplorer/Editors/Kyx.Parameter.Frame.h"

#include "../../World/MessageRecorder.h"
#include "Controls/HistoryCombos.h"
#include "Controls/ImgButtons.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "ParamWizardTestSupport.h"
#include "Platform/Vcl/ActnList.h"
#include "support/gui/GuiTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

// Checks how TParameterFrame keeps one parameter list in two places, the wizard's rows and the
// edit line. While the wizard is shown, the rows decide and the edit is disabled and follows them;
// while it is hidden, the edit decides, and its text may be a list that the wizard cannot load.
// Tests switch sides with Toggle, type with TypeList and read the text back through Parameters.
// The handlers of the two change events only count. The window must be destroyed before the base
// TearDown frees the language tables.
class ParameterFrameTest : public ParamWizardEnvironment {
protected:
  void SetUp() override {
    ParamWizardEnvironment::SetUp();
    Window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(Window.get());
    Frame = TBaseFrame::Create<TParameterFrame>(Window.get());
    // Connected after Create, so events raised while the frame is built are not counted.
    Frame->OnParamsChange = [this](TObject*) { ++Changes; };
    Frame->OnShowWizardChange = [this](TObject*) { ++WizardChanges; };
    layout->addWidget(Frame);
    Window->resize(520, 260);
    Window->show();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  }
  void TearDown() override {
    Window.reset();
    QApplication::processEvents();
    ParamWizardEnvironment::TearDown();
  }
  void Toggle() {
    Frame->ToggleWizardAction()->Execute();
    QApplication::processEvents();
  }
  // Sets the text in one go, without key events, so it works whether or not the edit has the
  // focus.
  void TypeList(const QString& Text) { Frame->ParametersEdit()->lineEdit()->setText(Text); }

  TJarnexImagesDM Images;
  std::unique_ptr<QWidget> Window;
  TParameterFrame* Frame = nullptr;
  int Changes = 0;
  int WizardChanges = 0;
};

TEST_F(ParameterFrameTest, AFirstRunShowsTheWizardAndTheEditMirrorsIt) {
  EXPECT_EQ(Frame->Group()->title(), QStringLiteral("Parameters"));
  EXPECT_TRUE(Frame->ShowWizard());
  EXPECT_TRUE(Frame->WizardFrame()->isVisible());
  EXPECT_FALSE(Frame->ParametersEdit()->isEnabled());
  EXPECT_TRUE(Frame->ToggleWizardBtn()->Down());
  EXPECT_EQ(Frame->ToggleWizardAction()->Hint(), QStringLiteral("@Hide|Hide Parameter Wizard"));
  // The button shows "Expand Down" while the wizard is shown.
  ASSERT_NE(Frame->ToggleWizardBtn()->Images(), nullptr);
  EXPECT_EQ(Frame->ToggleWizardBtn()->ImageIndex(),
            Frame->ToggleWizardBtn()->Images()->IndexOfName(QStringLiteral("Expand Down")));
  // Guards the comparison above: if the image name were unknown, both sides could be -1 and still
  // match.
  EXPECT_GE(Frame->ToggleWizardBtn()->ImageIndex(), 0);
  EXPECT_TRUE(Frame->ToggleWizardBtn()->isVisible());
  EXPECT_GE(Frame->ToggleWizardBtn()->width(), 16) << "room for the image";
  Frame->SetParameters(QStringLiteral("const AName: string; var Count: Integer"));
  EXPECT_EQ(Rows(*Frame->WizardFrame()), (QStringList{"const AName: string", "var Count: Integer"}));
  Frame->WizardFrame()->AddAction()->Execute();
  // The row added in the wizard shows up in the frame's text without a further call.
  EXPECT_EQ(Frame->Parameters(), QStringLiteral("const AName: string; var Count: Integer; NewParam: Integer"));
  EXPECT_EQ(Changes, 1);
  SaveScreenshot(Window.get(), QStringLiteral("TParameterFrame-wizard-shown"));
}

TEST_F(ParameterFrameTest, AListWithAttributesIsReportedOnceAndStaysEditable) {
  // Must exist before the load, since it records the error dialogs that the frame raises from then
  // on.
  TMessageRecorder<TErrorDialogMessage> errors;
  const QString text = QStringLiteral("[Ref] const A: Integer");
  Frame->SetParameters(text);
  ASSERT_EQ(errors.Texts().size(), 1);
  EXPECT_EQ(errors.Texts().first(),
            QStringLiteral("Error loading parameters in parameter wizard\r\nCannot reformat parameter list containing "
                           "Attributes\r\nParameter Wizard collapsed to allowing modifing parameters."));
  EXPECT_FALSE(Frame->ShowWizard());
  EXPECT_FALSE(Frame->WizardFrame()->isVisible());
  EXPECT_TRUE(Frame->ParametersEdit()->isEnabled());
  // Parameters now answers with the text of the edit, attributes included, and not with the rows.
  EXPECT_EQ(Frame->Parameters(), text) << "nothing is lost";
  EXPECT_FALSE(Frame->ToggleWizardBtn()->Down());
  EXPECT_EQ(Frame->ToggleWizardAction()->Hint(), QStringLiteral("@Show|Show Parameter Wizard"));
  EXPECT_EQ(WizardChanges, 1);
  // Hidden, another list that does not load is kept without a report.
  Frame->SetParameters(QStringLiteral("[Weak] B: TObject"));
  // The count stays at the one report made while the wizard was visible.
  EXPECT_EQ(errors.Texts().size(), 1);
  EXPECT_EQ(Frame->Parameters(), QStringLiteral("[Weak] B: TObject"));
  SaveScreenshot(Window.get(), QStringLiteral("TParameterFrame-wizard-hidden"));
}

TEST_F(ParameterFrameTest, ToggledOnTheWizardLoadsTheTypedListOrStaysHidden) {
  TMessageRecorder<TErrorDialogMessage> errors;
  Frame->SetParameters(QStringLiteral("A: Integer"));
  // A typed list counts only while the edit is in charge, so the wizard is hidden first.
  Toggle();
  ASSERT_FALSE(Frame->ShowWizard());
  TypeList(QStringLiteral("B: string; C: Integer"));
  Toggle();
  EXPECT_TRUE(Frame->ShowWizard());
  EXPECT_EQ(Rows(*Frame->WizardFrame()), (QStringList{"B: string", "C: Integer"}));
  // Ctrl+P in the group toggles too.
  Frame->WizardFrame()->ParameterList()->View()->setFocus();
  // The key goes to whichever widget has the focus, here the list inside the wizard, to show that
  // the shortcut reaches the group from a nested child.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_FALSE(Frame->ShowWizard());
  TypeList(QStringLiteral("B: string; ("));
  Toggle();
  // The failed load leaves the frame as it was before the toggle: wizard hidden, edit enabled,
  // typed text untouched.
  EXPECT_FALSE(Frame->ShowWizard()) << "a list that does not parse keeps the wizard hidden";
  EXPECT_FALSE(Frame->WizardFrame()->isVisible());
  EXPECT_TRUE(Frame->ParametersEdit()->isEnabled());
  EXPECT_EQ(Frame->Parameters(), QStringLiteral("B: string; ("));
  // Only the last toggle failed, so one report is expected; the assertion also keeps first() from
  // being called on an empty list.
  ASSERT_EQ(errors.Texts().size(), 1);
  EXPECT_TRUE(errors.Texts().first().startsWith(QStringLiteral("Illegal parameter list:"))) << errors.Texts().first().toStdString();
}

TEST_F(ParameterFrameTest, TheParametersHistoryKeepsWholeLists) {
  Frame->SetParameters(QStringLiteral("A: Integer"));
  Frame->SaveState();
  // Blanks alone count as an empty text, so the second save must leave the history at one entry.
  Frame->SetParameters(QStringLiteral("   "));
  Frame->SaveState();
  const TStrings& history = HistoryManager().GetHistory(QStringLiteral("Parameters"));
  ASSERT_EQ(history.Count(), 1) << "an empty text is not stored";
  EXPECT_EQ(history.Get(0), QStringLiteral("A: Integer"));
  EXPECT_EQ(Frame->ParametersHistory()->HistoryKey(), QStringLiteral("Parameters"));
  // The wizard recorded the parameter of the first list; the second list had none.
  ASSERT_EQ(ParamsHistory(lanPascal).Count(), 1);
  EXPECT_EQ(ParamsHistory(lanPascal).Get(0), QStringLiteral("A: Integer"));
  // Hidden wizard: the edit's list offers the history.
  Frame->SetShowWizard(false);
  // BeforeShowing fills the edit's drop-down list from the history; its one entry comes from the
  // first SaveState.
  Frame->BeforeShowing();
  ASSERT_EQ(Frame->ParametersEdit()->count(), 1);
  EXPECT_EQ(Frame->ParametersEdit()->itemText(0), QStringLiteral("A: Integer"));
}

}  // namespace
}  // namespace kyx::test
