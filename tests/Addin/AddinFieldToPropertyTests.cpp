// "Convert to Property" on a field in the stand-in IDE with the whole add-in started: the
// command asks in the "Convert Field(s) to Property" dialog (the module editors' hook the
// add-in's start-up installed), and the buffer gets the property the user chose.
#include "Kyx_BDS.h"
#include "KyxLibrary.h"

#include "PlatformToolsAPI/HostTestSupport.h"

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"
#include "IDEExplorer/DelphiIDE/JarnexExpert.h"
#include "IDEExplorer/DelphiIDE/KyxStartupSteps.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/Options/FieldToPropertyOptionsFrm.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Windows/Registry.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kyx::test {
namespace addinfieldtoproperty {

const QString UnitText = QStringLiteral(
    "unit Shapes;\n"
    "\n"
    "interface\n"
    "\n"
    "type\n"
    "  TShape = class\n"
    "  private\n"
    "    FWi\u2380dth: Integer;\n"
    "  public\n"
    "    procedure Draw;\n"
    "  end;\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure TShape.Draw;\n"
    "begin\n"
    "end;\n"
    "\n"
    "end.\n");

class AddinFieldToProperty : public THostTest {
protected:
  void SetUp() override {
    THostTest::SetUp();
    for (const TRegRootKey Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      TRegistry Reg;
      Reg.SetRootKey(Root);
      Reg.DeleteKey(QStringLiteral("\\Software"));
    }
    ClearFailingStartupStep();
    ResetAddinSubsystems();
  }
  void TearDown() override {
    if (Terminate) Terminate();
    FinalizeWizard();
    ClearFailingStartupStep();
    ResetAddinSubsystems();
    THostTest::TearDown();
  }
  ota::TWizardTerminateProc Terminate = nullptr;
};

TEST_F(AddinFieldToProperty, AFieldBecomesThePropertyChosenInTheDialog) {
  ASSERT_TRUE(KyxInitWizard(Host.Services(), Terminate, ideBDS23));
  for (int I = 0; I < 50 && Host.Messages().empty(); ++I) QTest::qWait(20);
  const TempDir Dir;
  const auto Buffer = OpenFixture(Host, Dir.File(QStringLiteral("Shapes.pas")), UnitText);
  Host.SwitchTo(Buffer);
  // The unit becomes the top module: the tracker's link holds its cache entry.
  const auto Settled = [] {
    return TopModuleTracker() && TopModuleTracker()->ModuleLink() && TopModuleTracker()->ModuleLink()->ModuleInfo();
  };
  for (int I = 0; I < 250 && !Settled(); ++I) QTest::qWait(20);
  ASSERT_TRUE(Settled());
  // The command works on the parsed unit; the background parse is not waited for.
  ASSERT_TRUE(TopModuleTracker()->ModuleLink()->ForceSynchronization());
  ASSERT_NE(EditorToolsDataModule(), nullptr);
  TAction* Convert = EditorToolsDataModule()->KyxConvertToPropertyAction;
  ASSERT_NE(Convert, nullptr);
  bool Shown = false;
  // The command's handler, as the action runs it (its enabling follows the entity tracker).
  EXPECT_TRUE(RunModal([&] { EditorToolsDataModule()->KyxConvertToPropertyActionExecute(Convert); },
                       [&](QWidget* Dialog) {
                         auto* Form = qobject_cast<TFieldToPropertyOptionsForm*>(Dialog);
                         ASSERT_NE(Form, nullptr);
                         Shown = true;
                         Form->ReadRadio(rwField)->click();
                         Form->WriteRadio(rwMethod)->click();
                         Form->accept();
                       }));
  EXPECT_TRUE(Shown);
  const QString Text = QString::fromStdString(Host.BufferBytes(Buffer));
  EXPECT_TRUE(Text.contains(QStringLiteral("property Width: Integer read FWidth write SetWidth;"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("procedure TShape.SetWidth(const Value: Integer);")) ||
              Text.contains(QStringLiteral("procedure TShape.SetWidth(Value: Integer);")))
      << Text.toStdString();
}

}  // namespace addinfieldtoproperty
}  // namespace kyx::test
