// The live documentation and multi file wizard windows in the stand-in IDE: tracking while
// shown, the dock form's own handlers back once the frame goes, the wizard that makes the
// window and hands it the editor, the editor held weakly, and the file list that follows the
// active project.
#include "IDEExplorer/ToolWindows/ToolDocksTestSupport.h"

#include "Controls/ComCtrlsEx.h"
#include "Editing/ModuleEditors.h"
#include "IDEExplorer/ToolWindows/Kyx.LiveDoc.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.MultiFileWizard.IDE.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ComCtrls.h"

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;

class ToolDocksSmallWindowsTest : public ToolDocksTest {
 protected:
  std::shared_ptr<IOTAProject> OpenProject(const QString& Name, const QStringList& Units) {
    const QString File = PathOf(Name + QStringLiteral(".dproj"));
    auto Project = Host.OpenProject(File, "program " + Name.toStdString() + ";\r\nbegin\r\nend.\r\n");
    for (const QString& Unit : Units)
      Host.AddProjectModule(Project, WriteFile(Unit, "unit " + QFileInfo(Unit).baseName().toStdString() + ";\r\nend.\r\n"));
    Pump();
    return Project;
  }
  static QStringList Rows(const TMultiFileWizardFrame* Frame) {
    QStringList Result;
    for (int I = 0; I < Frame->ListView()->Items().Count(); ++I) Result << QFileInfo(Frame->ListView()->Items()[I]->Caption()).fileName();
    return Result;
  }
};

// --- live documentation -----------------------------------------------------------------------

TEST_F(ToolDocksSmallWindowsTest, TheLiveDocumentationFollowsTheEntityOnlyWhileShown) {
  Enter();
  ASSERT_TRUE(RunCommand(QStringLiteral("KyxLiveDocAction")));
  TLiveDocDockableForm* Window = TKyxLiveDocIDE::Window();
  ASSERT_NE(Window->Frame(), nullptr);
  THostDockForm* Form = DockForm(QStringLiteral("KyxLiveDoc"));
  EXPECT_TRUE(Window->Frame()->TrackingEntity());
  Form->hide();
  EXPECT_FALSE(Window->Frame()->TrackingEntity());
  Form->ShowForm();
  EXPECT_TRUE(Window->Frame()->TrackingEntity());
  Leave();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << LeftoversText().toStdString();
}

TEST_F(ToolDocksSmallWindowsTest, AfterTheLiveDocumentationFrameGoesTheFormHoldsItsOwnHandlersAgain) {
  Enter();
  int OwnShows = 0;
  int OwnHides = 0;
  int OwnDestroys = 0;
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxLiveDocIDE"));
  THostDockForm* Form = DockForm(QStringLiteral("KyxLiveDoc"));
  ASSERT_NE(Form, nullptr);
  // Handlers of the form's own, there before the window's set-up runs.
  Form->SetOnShow([&](QObject*) { ++OwnShows; });
  Form->SetOnHide([&](QObject*) { ++OwnHides; });
  Form->SetOnDestroy([&](QObject*) { ++OwnDestroys; });
  Pump();
  TLiveDocDockableForm* Window = TKyxLiveDocIDE::Window();
  ASSERT_NE(Window->Frame(), nullptr);
  // Replaced, not chained.
  Form->hide();
  Form->ShowForm();
  EXPECT_EQ(OwnShows + OwnHides, 0);
  EXPECT_TRUE(Window->Frame()->TrackingEntity());

  delete Form->Frame();
  EXPECT_EQ(Window->Frame(), nullptr);
  Form->hide();
  Form->ShowForm();
  EXPECT_EQ(OwnHides, 1);
  EXPECT_EQ(OwnShows, 1);
  ASSERT_TRUE(Form->OnDestroy());
  Form->OnDestroy()(Form);
  EXPECT_EQ(OwnDestroys, 1) << "OnDestroy is the form's own again";
  // The form's own handlers are the test's: they go before the window does.
  Form->SetOnShow(nullptr);
  Form->SetOnHide(nullptr);
  Form->SetOnDestroy(nullptr);
  Leave();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << LeftoversText().toStdString();
}

TEST_F(ToolDocksSmallWindowsTest, ADestroyedLiveDocumentationFormCallsNothingOfTheWindow) {
  Enter();
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxLiveDocIDE"));
  Pump();
  ASSERT_NE(TKyxLiveDocIDE::Window()->Frame(), nullptr);
  Host.Ui().DestroyDockForm(QStringLiteral("KyxLiveDoc"));
  Pump();
  EXPECT_EQ(TKyxLiveDocIDE::Window()->Frame(), nullptr);
  // Shown again: a new form and frame, hooked again.
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxLiveDocIDE"));
  Pump();
  ASSERT_NE(TKyxLiveDocIDE::Window()->Frame(), nullptr);
  EXPECT_TRUE(TKyxLiveDocIDE::Window()->Frame()->TrackingEntity());
  EXPECT_TRUE(DockForm(QStringLiteral("KyxLiveDoc"))->OnHide());
  Leave();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << LeftoversText().toStdString();
}

// --- multi file wizard ------------------------------------------------------------------------

TEST_F(ToolDocksSmallWindowsTest, TheWizardCommandMakesTheWindowAndTheFrameGetsTheEditor) {
  Enter();
  const QString Unit = WriteFile(QStringLiteral("Strings.pas"), "unit Strings;\r\ninterface\r\nimplementation\r\nend.\r\n");
  const auto Buffer = Host.OpenBuffer(Unit, "unit Strings;\r\ninterface\r\nimplementation\r\nend.\r\n");
  Pump();
  ASSERT_EQ(DockForm(QStringLiteral("KyxMultiFileWizardView")), nullptr) << "never opened";
  ASSERT_TRUE(RunCommand(QStringLiteral("KyxMultiFileStringWizardAction")));
  TKyxMultiFileWizardDockableForm* Window = TKyxMultiFileWizardIDE::Window();
  ASSERT_NE(DockForm(QStringLiteral("KyxMultiFileWizardView")), nullptr);
  ASSERT_NE(Window->Frame(), nullptr);
  ASSERT_NE(Window->Editor(), nullptr);
  EXPECT_EQ(Window->Frame()->Editor(), Window->Editor());

  Host.CloseBuffer(Buffer);
  Pump();

  // An editor that goes (its module link went with its unit): the window and the frame hold it
  // weakly, and a conversion says there is none.
  auto Gone = std::make_unique<TModuleEditor>(nullptr, nullptr);
  TKyxMultiFileWizardDockableForm::NotifyEditor(Gone.get());
  EXPECT_EQ(Window->Editor(), Gone.get());
  EXPECT_EQ(Window->Frame()->Editor(), Gone.get());
  Gone.reset();
  // Another editor, possibly at the same address, is not taken for it.
  const auto Later = std::make_unique<TModuleEditor>(nullptr, nullptr);
  EXPECT_EQ(Window->Editor(), nullptr);
  EXPECT_EQ(Window->Frame()->Editor(), nullptr);
  TStringList Files;
  Files.Add(WriteFile(QStringLiteral("Other.pas"), "unit Other;\r\nconst S = 'text';\r\nend.\r\n"));
  Window->Frame()->AddFiles(Files);
  ASSERT_EQ(Rows(Window->Frame()).size(), 1);
  try {
    Window->Frame()->ConvertFiles();
    ADD_FAILURE() << "converted without an editor";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("No Editor context available"));
  }
  Leave();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << LeftoversText().toStdString();
}

TEST_F(ToolDocksSmallWindowsTest, TheWizardIsRegisteredWithTheWindowForPascalOnly) {
  Enter();
  int Index = -1;
  ASSERT_TRUE(FindModuleEditorWizard(MultiFileStringWizardName, Index));
  EXPECT_EQ(ModuleEditorWizards(Index)->SupportedLanguages(), TSourceLanguages{lanPascal});
  AddinSubsystems().Decorations()->UnregisterDockableForm(QStringLiteral("TKyxMultiFileWizardIDE"));
  EXPECT_FALSE(FindModuleEditorWizard(MultiFileStringWizardName, Index));
  // A message for a window that is gone reaches nobody.
  TKyxMultiFileWizardDockableForm::NotifyEditor(nullptr);
}

TEST_F(ToolDocksSmallWindowsTest, AnActiveProjectChangeReplacesTheFileListAndFilesAddedByHandGo) {
  Enter();
  OpenProject(QStringLiteral("First"), {QStringLiteral("A.pas"), QStringLiteral("B.pas")});
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxMultiFileWizardIDE"));
  Pump();
  TMultiFileWizardFrame* Frame = TKyxMultiFileWizardIDE::Window()->Frame();
  ASSERT_NE(Frame, nullptr);
  EXPECT_EQ(Rows(Frame), (QStringList{QStringLiteral("A.pas"), QStringLiteral("B.pas")}));
  TStringList ByHand;
  ByHand.Add(WriteFile(QStringLiteral("Hand.pas"), "unit Hand;\r\nend.\r\n"));
  Frame->AddFiles(ByHand);
  EXPECT_EQ(Rows(Frame).size(), 3);

  const auto Second = OpenProject(QStringLiteral("Second"), {QStringLiteral("C.pas")});
  EXPECT_EQ(Rows(Frame), QStringList{QStringLiteral("C.pas")});
  // A modification of the watched project loads its files again.
  Host.AddProjectModule(Second, WriteFile(QStringLiteral("D.pas"), "unit D;\r\nend.\r\n"));
  Pump();
  EXPECT_EQ(Rows(Frame), (QStringList{QStringLiteral("C.pas"), QStringLiteral("D.pas")}));
}

}  // namespace
}  // namespace kyx::test
