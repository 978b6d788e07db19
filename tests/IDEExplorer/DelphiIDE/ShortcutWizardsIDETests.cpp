// The accelerator key and action shortcut wizards over the stand-in IDE's form designer, on the
// sample form read from samples/addin/ShortcutsForm.dfm: the designer interface maps the host's
// form tree, the accelerator window shows the sample's rows, and the changed shortcuts and
// captions reach the host's form, journalled.
#include "IDEExplorer/DelphiIDE/IDEEdtSyncs.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/Kyx.Base.Form.h"
#include "IDEExplorer/DelphiIDE/CurrentFormDesignerTestSupport.h"
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "Platform/ToolsAPI/Host/HostFormFile.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/Vcl/ComCtrls.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "WizardForms/ShCutWizFrm.h"
#include "Wizards/ShortcutWizards.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace {

using namespace kyx;
using namespace kyx::ota;
using kyx::ota::host::THostFormEditor;

using kyx::test::TCurrentFormDesigner;

// Each test gets a host with one open unit buffer and the sample form attached to it. Designer is
// never handed Form, so it has to find the form through the host, while Form lets a test check the
// result on the host's side.
class ShortcutWizardsIDETest : public kyx::test::OTAUtilsTest {
 protected:
  void SetUp() override {
    OTAUtilsTest::SetUp();
    InitializeShortcutWizards();
    Buffer = Host.OpenBuffer(QStringLiteral("/p/ShortcutsForm.pas"), "unit ShortcutsForm;");
    // The path is relative, so the tests depend on the directory they are run from.
    const auto Model = host::ReadFormFile(QStringLiteral("../samples/addin/ShortcutsForm.dfm"));
    // A failure here leaves only SetUp, with Form still null; googletest then skips the test body
    // but still runs TearDown.
    ASSERT_TRUE(Model.has_value());
    Form = Host.Ui().AttachForm(Buffer, *Model);
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp, so the wizards are finalized before the base
    // fixture ends.
    FinalizeShortcutWizards();
    OTAUtilsTest::TearDown();
  }

  std::shared_ptr<IOTAEditBuffer> Buffer;
  std::shared_ptr<THostFormEditor> Form;
  TCurrentFormDesigner Designer;
};

TEST_F(ShortcutWizardsIDETest, TheDesignerMapsTheHostsFormTree) {
  EXPECT_TRUE(Designer.IsWindowedControl("ShortcutsDemoForm"));
  EXPECT_EQ(Designer.GetComponentText("ShortcutsDemoForm"), "Shortcuts &demo");
  EXPECT_EQ(Designer.GetChildControls("Pages"), QStringList({"GeneralSheet", "AdvancedSheet", "EmptySheet"}));
  EXPECT_EQ(Designer.GetComponentClassName("GeneralSheet"), "TTabSheet");
  EXPECT_TRUE(Designer.IsWindowedControl("GeneralSheet"));
  EXPECT_FALSE(Designer.IsWindowedControl("EmptySheet"));
  EXPECT_TRUE(Designer.IsActionList("MainActions"));
  // The action list and its actions are no child controls of the form.
  EXPECT_FALSE(Designer.GetChildControls("ShortcutsDemoForm").contains("MainActions"));
  EXPECT_TRUE(Designer.GetChildControls("MainActions").isEmpty());
  TDesignerAction Action;
  ASSERT_TRUE(Designer.GetControlAction("SaveButton", Action));
  // 16467 is 0x4000 for Ctrl plus 83, the code of S.
  EXPECT_EQ(Action, (TDesignerAction{"actSave", "&Save", 16467, "File", "MainActions", true}));
  EXPECT_FALSE(Designer.GetControlAction("OpenButton", Action));

  const QList<TAcceleratorRow> Rows = AcceleratorRows(Designer, "ShortcutsDemoForm");
  QStringList Keys;
  // A key is followed by "!" when its row has Error set. O is used twice, and just the second row,
  // OptionsButton, carries the mark.
  for (const TAcceleratorRow& Row : Rows) Keys << Row.Key + (Row.Error ? "!" : "") + " " + Row.Name;
  EXPECT_EQ(Keys, QStringList({"2 LevelLabel", "A AdvancedSheet", "D ShortcutsDemoForm", "E EmptySheet", "G GeneralSheet",
                               "N NameLabel", "O OpenButton", "O! OptionsButton"}));
  QStringList Roots;
  // EmptySheet gives no root, in line with IsWindowedControl being false for it above.
  for (const TAcceleratorRoot& Root : AcceleratorRoots(Designer, ShortCutParents().split(u';'))) Roots << Root.Title;
  EXPECT_EQ(Roots, QStringList({"ShortcutsDemoForm: TShortcutsDemoForm - Shortcuts &demo",
                                "GeneralSheet: TTabSheet - &General", "AdvancedSheet: TTabSheet - &Advanced"}));
}

TEST_F(ShortcutWizardsIDETest, ChangedShortcutsAndCaptionsReachTheHostsForm) {
  TDesignedActionLists Lists = CollectActionLists(Designer);
  ASSERT_EQ(Lists.size(), 1);
  EXPECT_EQ(Lists[0].Title, "ShortcutsDemoForm.MainActions");
  ASSERT_EQ(Lists[0].Actions.size(), 3);
  // Index 2 is actHelp, and the new value is Ctrl+H, 0x4048. The change stays in Lists until
  // ApplyDesignedShortcuts writes it.
  Lists[0].Actions[2].ShortCut = 0x4000 | 'H';
  EXPECT_EQ(ApplyDesignedShortcuts(Designer, Lists), 1);
  EXPECT_TRUE(Designer.SetComponentText("OptionsButton", "O&ptions"));
  // The whole log is compared, so it also proves that collecting the lists logs nothing and that
  // the two unchanged actions are not written.
  EXPECT_EQ(Form->DesignerLog(), QStringList({QStringLiteral("SetActionShortCut actHelp %1").arg(0x4000 | 'H'),
                                              "SetComponentText OptionsButton O&ptions"}));
  EXPECT_EQ(Form->ComponentFacts("actHelp").ShortCut, 0x4000 | 'H');
}

TEST_F(ShortcutWizardsIDETest, TheAcceleratorWindowShowsTheSampleFormsRows) {
  // Window is local and so is destroyed before the fixture's Designer, whose address it receives
  // in SetRoot.
  std::unique_ptr<TShortCutWizardForm> Window(TBaseForm::Create<TShortCutWizardForm>());
  Window->SetRoot(&Designer, "ShortcutsDemoForm");
  EXPECT_EQ(Window->RootCombo()->count(), 3);
  EXPECT_EQ(Window->ListView()->Items().Count(), 8);
  // The eight rows use seven different keys (2, A, D, E, G, N, O), which leaves 29 of the 36
  // letters and digits. S counts as free although the action of SaveButton is captioned "&Save",
  // as that button has no row.
  EXPECT_EQ(Window->FreeEdit()->text(), "BCFHIJKLMPQRSTUVWXYZ013456789");
  kyx::test::SaveScreenshot(Window.get(), "TShortCutWizardForm-sample");
}

}  // namespace
