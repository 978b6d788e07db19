// The interface wizard's dialog: the rows of a map (one of each image), the options written
// back whatever closes it, the collapsible options group within the screen, and the kept
// column widths and collapsed state.
#include "WizardForms/KyxIntfWizardFrm.h"
#include "WizardFormsTestSupport.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/KindBtns.h"
#include "Controls/Kyx.Base.Form.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/JarnexTestSupport.h"
#include "Engine/ClassItems.h"
#include "Wizards/KyxIntfWizard.h"
#include "World/FormStates.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/TileImageProvider.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace kyx::test {
namespace intf_wizard_form {

// The sample gives each member of IShape a different standing against TImp: Draw exists there with
// other parameters, Area matches, and GetName is absent. The Name property yields no row. The row
// test depends on these states and on this order, so a change here changes its table.
const QStringList Unit = {
    "unit a;",
    "interface",
    "type",
    "  IShape = interface",
    "    procedure Draw(Canvas: TObject; Scale: Double);",
    "    function Area: Double;",
    "    function GetName: string;",
    "    property Name: string read GetName;",
    "  end;",
    "  TImp = class(TInterfacedObject)",
    "    procedure Draw(C: Integer);",
    "    function Area: Double;",
    "  end;",
    "implementation",
    "procedure TImp.Draw(C: Integer);",
    "begin",
    "end;",
    "function TImp.Area: Double;",
    "begin",
    "end;",
    "end.",
};

// Each test gets a wizard over IShape and TImp from the sample unit, plus the options object that
// the dialog edits. Run opens the dialog through its editor and hands the live form to a callback,
// which must close it. The objects depend on one another by raw pointer: Options on Wizard, and
// Wizard on the editor of the linked module.
class KyxIntfWizardForm : public JarnexMemberEditorTest {
protected:
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    // The image provider is static and shared by the forms, so the earlier one is kept and put
    // back in TearDown. Otherwise the forms of later tests would point at the Images member of a
    // destroyed fixture.
    FPreviousImages = TBaseForm::ImageProvider();
    TBaseForm::SetImageProvider(&Images);
    TTextModuleLink& link = LinkText(Unit, QStringLiteral("a.pas"));
    auto* intf = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("IShape")));
    auto* imp = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TImp")));
    // A failure here leaves SetUp before Wizard and Options exist. TearDown still runs then, and
    // resetting an empty unique_ptr does nothing.
    ASSERT_TRUE(intf && imp);
    // These two values are the ones the row test expects to find in the visibility picker and, as
    // "Always", in the style box.
    link.Editor()->Options()->SetImplementInterfaceVisibility(scStrictPrivate);
    link.Editor()->Options()->SetInterfaceWizardStyle(idsShowAlways);
    Wizard = std::make_unique<TPascalInterfaceWizard>(link.Editor(), intf, imp);
    Options = std::make_unique<TKyxInterfaceWizardOptions>(Wizard.get());
  }
  void TearDown() override {
    // Options goes first because it was built on the raw Wizard pointer, and both go before the
    // base TearDown because the wizard was built on the linked module's editor.
    Options.reset();
    Wizard.reset();
    TBaseForm::SetImageProvider(FPreviousImages);
    // The store is finalized once per test and not in Run, because the test of the kept state
    // closes one form and reads its state back through a second one.
    FinalizeFormStateStore();
    JarnexMemberEditorTest::TearDown();
  }
  // Runs the dialog through its editor; Drive works it and closes it.
  bool Run(const std::function<void(TKyxInterfaceWizardForm*)>& Drive, const QString& Screenshot = {}) {
    bool result = false;
    TInterfaceWizardOptionsEditor editor(Options.get());
    // The expectation covers the dialog having been run, while the returned value is only the
    // answer of Execute, so a test can tell a cancel from a dialog that failed to run.
    EXPECT_TRUE(RunModal([&] { result = editor.Execute(); },
                         [&](QWidget* Dialog) {
                           auto* form = qobject_cast<TKyxInterfaceWizardForm*>(Dialog);
                           // A fatal assertion in a lambda leaves only that lambda: Drive is
                           // skipped, but Run still goes on to its return.
                           ASSERT_NE(form, nullptr);
                           Drive(form);
                         },
                         Screenshot));
    return result;
  }

  // A fixture member outlives TearDown, so the provider is unregistered before it is destroyed.
  // Its Loaded map leads from an image index back to the image name.
  TTileImageProvider Images;
  std::unique_ptr<TPascalInterfaceWizard> Wizard;
  std::unique_ptr<TKyxInterfaceWizardOptions> Options;

private:
  IKyxImageProvider* FPreviousImages = nullptr;
};

TEST_F(KyxIntfWizardForm, TheRowsShowEveryMemberButTheSkippedOnesWithTheirImage) {
  const bool ok = Run(
      [this](TKyxInterfaceWizardForm* Form) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kyx :: Interface Wizard"));
        EXPECT_EQ(Form->CaptionLabel()->text(), QStringLiteral("&Implement IShape members"));
        TListViewEx* list = Form->ListView();
        // This count must be fatal, since the loop below indexes rows 0 to 2.
        ASSERT_EQ(list->Items().Count(), 3) << "the property is skipped";
        const struct {
          const char* Member;
          const char* Implementer;
          const char* Action;
          const char* Image;
        } rows[] = {
            {"Draw(TObject, Double)", "Draw(Integer)", "Correct signature", "Incorrect Mapping"},
            {"Area()", "Area()", "Leave unchanged", "Correct Mapping"},
            {"GetName()", "not mapped", "Implement implicitly mapped", "Unmapped (Add Mapping)"},
        };
        for (int i = 0; i < 3; ++i) {
          // The caption holds the interface member, subitem 0 its counterpart in the class and
          // subitem 1 the planned action. Row 0, for example, pairs Draw(TObject, Double) with
          // Draw(Integer), so its action is "Correct signature".
          const TListItem* row = list->Items()[i];
          EXPECT_EQ(row->Caption(), QString::fromLatin1(rows[i].Member)) << i;
          EXPECT_EQ(row->SubItems().Strings(0), QString::fromLatin1(rows[i].Implementer)) << i;
          EXPECT_EQ(row->SubItems().Strings(1), QString::fromLatin1(rows[i].Action)) << i;
          // A row without an image must stop here, because the next line looks its index up in
          // Loaded.
          ASSERT_GE(row->ImageIndex(), 0) << i;
          EXPECT_EQ(Images.Loaded.value(row->ImageIndex()), QString::fromLatin1(rows[i].Image)) << i;
        }
        EXPECT_EQ(Form->VisibilityPicker()->Visibility(), scStrictPrivate);
        EXPECT_EQ(Form->StyleCombo()->currentText(), QStringLiteral("Always"));
        EXPECT_EQ(Form->StyleCombo()->count(), 3);
        Form->OKBtn()->click();
      },
      QStringLiteral("TKyxInterfaceWizardForm-rows"));
  EXPECT_TRUE(ok);
}

TEST_F(KyxIntfWizardForm, TheOptionsShownAreWrittenBackWhateverClosesTheDialog) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Cancel" : "OK");
    // Both values are set again on each pass. After the Cancel pass they are already scProtected
    // and idsShowNever, so without the reset the OK pass would succeed even if OK wrote nothing.
    Options->SetMemberVisibility(scStrictPrivate);
    Options->SetInterfaceWizardStyle(idsShowAlways);
    const bool ok = Run([cancel](TKyxInterfaceWizardForm* Form) {
      Form->VisibilityPicker()->SetVisibility(scProtected);
      // The entries of the style box follow the order of the enum, so the enum value serves as the
      // index.
      Form->StyleCombo()->setCurrentIndex(int(idsShowNever));
      (cancel ? Form->CancelBtn() : Form->OKBtn())->click();
    });
    EXPECT_EQ(ok, !cancel);
    // The values were preset through the options object but are read from the wizard's own
    // options, which shows that the edit reaches the wizard even after a cancel.
    EXPECT_EQ(Wizard->Options()->ImplementInterfaceVisibility(), scProtected);
    EXPECT_EQ(Wizard->Options()->InterfaceWizardStyle(), idsShowNever);
  }
}

TEST_F(KyxIntfWizardForm, CollapsingTheOptionsChangesTheHeightWithinTheScreen) {
  Run(
      [](TKyxInterfaceWizardForm* Form) {
        // The open geometry and the group's height are taken before the first toggle, because the
        // group is hidden afterwards.
        const QRect open = Form->geometry();
        const int group = Form->OptionsGroup()->height();
        Form->OptionsToggle()->click();
        EXPECT_TRUE(Form->OptionsCollapsed());
        EXPECT_FALSE(Form->OptionsGroup()->isVisible());
        EXPECT_LT(Form->height(), open.height());
        EXPECT_GE(Form->height(), Form->minimumHeight());
        // One pixel of slack is allowed: a group 100 pixels high must shrink the form by at least
        // 99.
        EXPECT_GE(open.height() - Form->height(), group - 1) << "about the group's height";
        SaveScreenshot(Form, QStringLiteral("TKyxInterfaceWizardForm-collapsed"));
        Form->OptionsToggle()->click();
        EXPECT_FALSE(Form->OptionsCollapsed());
        EXPECT_TRUE(Form->OptionsGroup()->isVisible());
        // Opened near the bottom of the screen, expanding keeps the form inside the work area.
        Form->SetOptionsCollapsed(true);
        const QRect work = Form->screen()->availableGeometry();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a bottom of
        // 1039 and a frame 400 high, the form moves to y = 640 and covers rows 640 to 1039,
        // leaving no room to grow downwards.
        Form->move(Form->x(), work.bottom() - Form->frameGeometry().height() + 1);
        Form->SetOptionsCollapsed(false);
        EXPECT_LE(Form->geometry().bottom(), work.bottom());
        EXPECT_GE(Form->geometry().top(), work.top());
        Form->CancelBtn()->click();
      });
}

TEST_F(KyxIntfWizardForm, TheCollapsedStateAndTheColumnWidthsAreKept) {
  Run([](TKyxInterfaceWizardForm* Form) {
    Form->SetOptionsCollapsed(true);
    Form->ListView()->Columns()[1]->SetWidth(123);
    Form->OKBtn()->click();
  });
  // This form is created but not run, so the kept state has to be in place as soon as Create
  // returns.
  std::unique_ptr<TKyxInterfaceWizardForm> next(TBaseForm::Create<TKyxInterfaceWizardForm>());
  EXPECT_TRUE(next->OptionsCollapsed());
  EXPECT_EQ(next->ListView()->Columns()[1]->Width(), 123);
  // A bad value leaves the current setting.
  next->SetCustomFormState(QStringLiteral("OptionsCollapsed=perhaps\r\nColumn_1=wide\r\nColumn_2=77"));
  EXPECT_TRUE(next->OptionsCollapsed());
  EXPECT_EQ(next->ListView()->Columns()[1]->Width(), 123);
  EXPECT_EQ(next->ListView()->Columns()[2]->Width(), 77);
  EXPECT_TRUE(next->CustomFormState().contains(QStringLiteral("OptionsCollapsed=True")));
}

TEST_F(KyxIntfWizardForm, TheEditorRefusesAnotherClass) {
  TOtherEditable other;
  // The constructor itself must throw, before any dialog can open. The exception type is left open
  // here.
  EXPECT_ANY_THROW(TInterfaceWizardOptionsEditor editor(&other));
}

}  // namespace intf_wizard_form
}  // namespace kyx::test
