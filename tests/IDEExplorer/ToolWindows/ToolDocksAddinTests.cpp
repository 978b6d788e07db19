// The add-in's own tool windows in the stand-in IDE with the add-in started: each registrar
// row answers its table row, each Kyx command shows its window, the windows' pop-up menus and
// tool bars, and no window object is reachable after it is freed.
#include "IDEExplorer/ToolWindows/ToolDocksTestSupport.h"

#include "Controls/Kyx.Base.Frame.h"
#include "IDEExplorer/ToolWindows/Kyx.Depgraf.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.EventInfo.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.LiveDoc.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.ModuleAnalyzer.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.MultiFileWizard.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.SourceIndexer.IDE.h"
#include "IDEExplorer/ToolWindows/KyxToolWindows.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "ToolsApi/SourceIndexerServices.h"

#include <QMenu>
#include <QToolBar>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;

using ToolDocksAddinTest = ToolDocksTest;

TEST_F(ToolDocksAddinTest, EveryRegistrarRowAnswersTheIdentifierAndCaptionOfItsTableRow) {
  Enter();
  auto* Subsystem = dynamic_cast<TKyxDecorationSubsystem*>(AddinSubsystems().Decorations());
  ASSERT_NE(Subsystem, nullptr);
  // Every window has its row, in the table's order.
  QStringList Expected;
  for (const TKyxToolWindow& Window : KyxToolWindows) Expected << Window.Identifier.toString();
  EXPECT_EQ(Host.Ui().DockableFormIdentifiers(), Expected);
  for (const TDockableFormRegistrar& Row : KyxToolWindowRegistrars()) {
    SCOPED_TRACE(Row.Name.toString().toStdString());
    const TKyxToolWindow* Window = FindKyxToolWindow(Row.Name);
    ASSERT_NE(Window, nullptr);
    Subsystem->ShowDockableForm(Row.Name.toString());
    Pump();
    THostDockForm* Form = DockForm(Window->Identifier.toString());
    ASSERT_NE(Form, nullptr);
    ASSERT_NE(Form->Frame(), nullptr);
    EXPECT_EQ(Form->windowTitle(), Window->Caption.toString());
    EXPECT_TRUE(Form->isVisible());
  }
  // Once its frame exists the unit dependencies window answers the frame's caption.
  ASSERT_NE(TKyxUnitDeps::Window()->Frame(), nullptr);
  EXPECT_EQ(TKyxUnitDeps::Window()->GetCaption(), TKyxUnitDeps::Window()->Frame()->FrameCaption());
  EXPECT_EQ(TKyxUnitDeps::Window()->GetCaption(), QStringLiteral("Unit Dependency Analyzer"));
  Leave();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << LeftoversText().toStdString();
  EXPECT_EQ(TKyxUnitDeps::Window(), nullptr);
  EXPECT_EQ(TKyxMultiFileWizardIDE::Window(), nullptr);
  EXPECT_TRUE(SourceIndexerInterface()->IsNull()) << "the null interface answers again";
  EXPECT_EQ(IndexerServices()->HostType(), siNullHost);
  Pump();
}

TEST_F(ToolDocksAddinTest, EachKyxCommandShowsItsWindow) {
  Enter();
  // A unit with a form: the multi file wizard runs on its module editor.
  const QString Unit = WriteFile(QStringLiteral("Main.pas"), "unit Main;\r\ninterface\r\nimplementation\r\nend.\r\n");
  Host.OpenBuffer(Unit, "unit Main;\r\ninterface\r\nimplementation\r\nend.\r\n");
  Pump();
  const struct {
    const char* Command;
    const char* Identifier;
  } Cases[] = {
      {"KyxLiveDocAction", "KyxLiveDoc"},
      {"KyxMultiFileStringWizardAction", "KyxMultiFileWizardView"},
      {"KyxShowEventHandlersAction", "KyxEventHandlerView"},
      {"KyxDepgrafAction", "KyxDepgrafAnalyzer"},
      {"KyxModuleAnalyzerAction", "KyxModuleAnalyzerView"},
      {"KyxSourceIndexerAction", "KyxSourceIndexerView"},
      {"KyxShowSourceIndexerAction", "KyxSourceIndexerView"},
      {"KyxNextIndexerMatchAction", "KyxSourceIndexerView"},
      {"KyxPrevIndexerMatchAction", "KyxSourceIndexerView"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Command);
    const QString Identifier = QLatin1String(Case.Identifier);
    if (THostDockForm* Form = DockForm(Identifier)) Form->hide();
    ASSERT_TRUE(RunCommand(QLatin1String(Case.Command)));
    THostDockForm* Form = DockForm(Identifier);
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->isVisible());
    // The frame the form built took its construction steps (theme, images).
    const TBaseFrame* Frame = Form->findChild<TBaseFrame*>();
    ASSERT_NE(Frame, nullptr);
    EXPECT_TRUE(Frame->Initialized());
  }
  // The dependency window's list and bars show the images of the add-in's image list.
  TDockableDepgraf* Deps = TKyxUnitDeps::Window();
  ASSERT_NE(Deps->Frame(), nullptr);
  EXPECT_NE(Deps->Frame()->lvModules->SmallImages(), nullptr);
  EXPECT_NE(Deps->Frame()->tlbModules->Images(), nullptr);
  // "Search in File" acts on an existing indexer window only, which it brings up: the result is
  // seen. Without the window it makes none.
  DockForm(QStringLiteral("KyxSourceIndexerView"))->hide();
  ASSERT_TRUE(RunCommand(QStringLiteral("KyxFindInFileAction")));
  EXPECT_TRUE(DockForm(QStringLiteral("KyxSourceIndexerView"))->isVisible());
  Host.Ui().DestroyDockForm(QStringLiteral("KyxSourceIndexerView"));
  Pump();
  ASSERT_TRUE(RunCommand(QStringLiteral("KyxFindInFileAction")));
  EXPECT_EQ(DockForm(QStringLiteral("KyxSourceIndexerView")), nullptr);
  Leave();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << LeftoversText().toStdString();
}

TEST_F(ToolDocksAddinTest, TheEventHandlerWindowsPopUpHoldsTheFramesCommandsAndItHasNoToolBar) {
  Enter();
  AddinSubsystems().Decorations()->ShowEventHandlerWindow();
  Pump();
  THostDockForm* Form = DockForm(QStringLiteral("KyxEventHandlerView"));
  ASSERT_NE(Form, nullptr);
  TEventInfoDockableForm* Window = TKyxEventInfoIDE::Window();
  ASSERT_NE(Window, nullptr);
  ASSERT_NE(Window->Frame(), nullptr);
  QList<QAction*> FrameActions;
  for (TAction* Action : Window->Frame()->PopupActions()) FrameActions << Action;
  EXPECT_EQ(Form->PopupMenu()->actions(), FrameActions);
  EXPECT_EQ(Window->GetToolBarActionList(), nullptr);
  EXPECT_TRUE(Form->ToolBar()->actions().isEmpty());
  EXPECT_FALSE(Form->ToolBar()->isVisibleTo(Form));
}

TEST_F(ToolDocksAddinTest, TheDependencyAndModuleAnalyzerWindowsBuildTheirBarsFromTheFramesLists) {
  Enter();
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxUnitDeps"));
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxModuleAnalyzerIDE"));
  Pump();
  TDockableDepgraf* Deps = TKyxUnitDeps::Window();
  ASSERT_NE(Deps->Frame(), nullptr);
  THostDockForm* DepsForm = DockForm(QStringLiteral("KyxDepgrafAnalyzer"));
  EXPECT_EQ(Deps->GetToolBarActionList(), static_cast<QObject*>(Deps->Frame()->ToolbarActions()));
  EXPECT_EQ(Deps->GetMenuActionList(), static_cast<QObject*>(Deps->Frame()->PopupActions()));
  EXPECT_FALSE(Deps->Frame()->tlbMain->isVisibleTo(Deps->Frame())) << "the frame's own tool bar is hidden";
  EXPECT_EQ(DepsForm->ToolBar()->actions().size(), Deps->Frame()->ToolbarActions()->ActionCount());
  EXPECT_EQ(DepsForm->PopupMenu()->actions().size(), Deps->Frame()->PopupActions()->ActionCount());

  TKyxModuleAnalyzerDockableForm* Modules = TKyxModuleAnalyzerIDE::Window();
  ASSERT_NE(Modules->Frame(), nullptr);
  THostDockForm* ModulesForm = DockForm(QStringLiteral("KyxModuleAnalyzerView"));
  // The same commands in the pop-up menu and on the tool bar.
  EXPECT_EQ(Modules->GetMenuActionList(), static_cast<QObject*>(Modules->Frame()->ActionList1()));
  EXPECT_EQ(Modules->GetToolBarActionList(), static_cast<QObject*>(Modules->Frame()->ActionList1()));
  EXPECT_EQ(ModulesForm->PopupMenu()->actions(), ModulesForm->ToolBar()->actions());
  EXPECT_EQ(ModulesForm->ToolBar()->actions().size(), Modules->Frame()->ActionList1()->ActionCount());
}

}  // namespace
}  // namespace kyx::test
