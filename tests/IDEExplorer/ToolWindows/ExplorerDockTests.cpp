// The explorer window in the stand-in IDE with the add-in started: the manager rebuilds the
// explorer once per burst of tracker changes and not while hidden, keeps each module's explorer
// state in its cache entry, hears module states and font options, and forgets a frame or dock
// form the IDE destroyed; the hooks ShowExplorer and ForceExplorerVisible, and the explorer
// commands of the subsystem object, reach the window.
#include "IDEExplorer/ToolWindows/ToolDocksTestSupport.h"

#include "Caches/ModuleCaches.h"
#include "Common/Kyx.Explorer.Types.h"
#include "Controls/ASTreeView.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/KyxModuleCaches.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/Explorer/ExplorerFrm.h"
#include "IDEExplorer/Explorer/ExplorerStates.h"
#include "IDEExplorer/Explorer/KyxExplorerSubsystem.h"
#include "IDEExplorer/ToolWindows/Kyx.Explorer.IDE.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.TreeView.h"
#include "ToolsApi/OTAUtils.h"
#include "World/Timers.h"
#include "support/gui/GuiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QTemporaryFile>

#include <functional>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;

const char* const UnitA =
    "unit UnitA;\r\n\r\ninterface\r\n\r\ntype\r\n  TAlpha = class\r\n  private\r\n    FCount: Integer;\r\n"
    "  public\r\n    procedure Run;\r\n    property Count: Integer read FCount;\r\n  end;\r\n\r\n"
    "  TBeta = class(TAlpha)\r\n  public\r\n    procedure Stop;\r\n  end;\r\n\r\n"
    "implementation\r\n\r\nprocedure TAlpha.Run;\r\nbegin\r\nend;\r\n\r\nprocedure TBeta.Stop;\r\nbegin\r\nend;\r\n\r\n"
    "end.\r\n";

const char* const UnitB =
    "unit UnitB;\r\n\r\ninterface\r\n\r\ntype\r\n  TGamma = class\r\n  public\r\n    procedure Go;\r\n  end;\r\n\r\n"
    "implementation\r\n\r\nprocedure TGamma.Go;\r\nbegin\r\nend;\r\n\r\nend.\r\n";

// A client data object of another class than the explorer's.
class TForeignData : public TObject {};

class ExplorerDockTest : public ToolDocksTest {
 protected:
  void SetUp() override {
    ToolDocksTest::SetUp();
    SetTickCountSource([this] { return FTicks; });
  }
  void TearDown() override {
    ToolDocksTest::TearDown();
    SetTickCountSource({});
  }
  // Moves the test clock by Ms and runs one tick of the timer pool.
  void Advance(uint32_t Ms) {
    // Two ticks: a timer the first one fires may start another that is due at once.
    for (const uint32_t Step : {Ms, 1u}) {
      FTicks += Step;
      if (TimerPool() != nullptr) TimerPool()->Tick();
      Pump();
    }
  }
  // The add-in started, the two units open (B on top, then A) and parsed, the tracker on A.
  void EnterWithUnits() {
    Enter();
    BufferB = Host.OpenBuffer(WriteFile(QStringLiteral("UnitB.pas"), UnitB), UnitB);
    BufferA = Host.OpenBuffer(WriteFile(QStringLiteral("UnitA.pas"), UnitA), UnitA);
    SwitchAndSettle(BufferA);
  }
  // The top buffer becomes Buffer and the tracker follows after its delay; the module is parsed.
  void SwitchAndSettle(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
    Host.SwitchTo(Buffer);
    Advance(1000);
    if (TKyxModuleLink* Link = TopModuleTracker()->ModuleLink()) Link->ForceSynchronization();
    Pump();
  }
  TDockableExplorer* Window() const { return TKyxExplorer::Window(); }
  TExplorerManager* Manager() const { return Window() != nullptr ? Window()->Manager() : nullptr; }
  TKvExplorerForm* Frame() const { return Window() != nullptr ? Window()->Frame() : nullptr; }
  THostDockForm* ExplorerForm() const { return DockForm(QStringLiteral("KyxQuillion")); }
  // Shows the explorer through the global hook; its commands.
  std::shared_ptr<IKyxExplorer> Show() {
    auto Commands = ShowExplorer ? ShowExplorer() : nullptr;
    Pump();
    return Commands;
  }
  TModuleInfo* InfoOf(const std::shared_ptr<IOTAEditBuffer>& Buffer) const {
    TKyxModuleCache* Cache = KyxModuleCache();
    return Cache != nullptr ? Cache->ReferToModuleInfo(Buffer->FileName()) : nullptr;
  }
  TTreeNode* NodeOf(const QString& Text) const {
    TTreeNode* Found = nullptr;
    const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
      if (!Found && Node->Text() == Text) Found = Node;
      for (int I = 0; I < Node->Count() && !Found; ++I) Walk(Node->Item(I));
    };
    TTreeViewEx* Tree = Frame()->ContentsTree();
    for (int I = 0; I < Tree->topLevelItemCount() && !Found; ++I) Walk(static_cast<TTreeNode*>(Tree->topLevelItem(I)));
    return Found;
  }
  QString Outline() const { return Frame() != nullptr ? Frame()->ContentsOutline() : QString(); }
  QString SelectedContents() const {
    TCodeItem* Item = Frame()->GetSelectedContents();
    return Item != nullptr ? Item->Name() : QString();
  }

  std::shared_ptr<IOTAEditBuffer> BufferA;
  std::shared_ptr<IOTAEditBuffer> BufferB;

 private:
  uint32_t FTicks = 1000;
};

TEST_F(ExplorerDockTest, TheWindowIsRegisteredFirstAndShownByTheMenuItemBesideItsUnit) {
  EnterWithUnits();
  EXPECT_EQ(Host.Ui().DockableFormIdentifiers().value(0), QStringLiteral("KyxQuillion"));
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->GetCaption(), QStringLiteral("Kyx      "));
  // Nothing is made before it is shown; the manager does not follow the tracker yet.
  EXPECT_EQ(ExplorerForm(), nullptr);
  EXPECT_FALSE(Manager()->TrackingTopModule());
  EXPECT_EQ(TopModuleTracker()->Observers().front(), Manager()->TopModuleObserver());
  QAction* Item = nullptr;
  for (QMenu* Menu : Host.Ui().MainWindow()->findChildren<QMenu*>())
    for (QAction* A : Menu->actions())
      if (A->objectName() == u"KyxShowExplorerItem") Item = A;
  ASSERT_NE(Item, nullptr) << "no menu item Corvane Quillion";
  EXPECT_EQ(Item->text(), QStringLiteral("Corvane Quillion"));
  Item->trigger();
  Pump();
  THostDockForm* Form = ExplorerForm();
  ASSERT_NE(Form, nullptr);
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kyx      "));
  ASSERT_NE(Frame(), nullptr);
  EXPECT_EQ(Manager()->Explorer(), Frame());
  EXPECT_EQ(Manager()->Form(), Form);
  EXPECT_TRUE(Manager()->TrackingTopModule());
  EXPECT_NE(NodeOf(QStringLiteral("TAlpha")), nullptr) << Outline().toStdString();
  Leave();
  EXPECT_EQ(TKyxExplorer::Window(), nullptr);
  EXPECT_FALSE(ShowExplorer);
  EXPECT_FALSE(ForceExplorerVisible);
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << LeftoversText().toStdString();
}

TEST_F(ExplorerDockTest, ChangesDuringAnUpdateGiveOneRebuildAtItsEnd) {
  EnterWithUnits();
  ASSERT_TRUE(Show());
  ASSERT_NE(Frame(), nullptr);
  TKyxModuleLink* Link = TopModuleTracker()->ModuleLink();
  // The explorer's set-up is an update: tracking comes on (the explorer catches up) and the
  // module, whose buffer changed since its last parse, is synchronised (its tree changes). Both
  // ask for a rebuild; it runs once, at the end, on the new tree.
  BufferA->TopView()->SetCursorPos({1, 6});
  Host.TypeText(BufferA, "  TDelta = class\r\n  end;\r\n\r\n");
  Pump();
  ASSERT_FALSE(Link->IsSynchronized()) << ToString(Link->ModuleInfo()->State()).toStdString();
  Manager()->SetExplorer(nullptr);
  Manager()->SetTrackingTopModule(false);
  const int Before = Frame()->Generation();
  Manager()->SetExplorer(Frame());
  EXPECT_EQ(Frame()->Generation(), Before + 1);
  EXPECT_TRUE(Link->IsSynchronized());
  EXPECT_TRUE(Manager()->TrackingTopModule());
  EXPECT_FALSE(Frame()->IsStale()) << "the rebuild ran before the synchronisation";
  EXPECT_NE(NodeOf(QStringLiteral("TDelta")), nullptr) << Outline().toStdString();
  // Any number of tracker changes inside one update: one rebuild, when the outermost ends.
  const int Start = Frame()->Generation();
  Manager()->BeginUpdate();
  Manager()->BeginUpdate();
  for (int I = 0; I < 3; ++I) Link->Change();
  Manager()->EndUpdate();
  EXPECT_EQ(Frame()->Generation(), Start);
  Manager()->EndUpdate();
  EXPECT_EQ(Frame()->Generation(), Start + 1);
  Manager()->EndUpdate();
  EXPECT_EQ(Frame()->Generation(), Start + 1) << "an unmatched EndUpdate rebuilds nothing";
  Link->Change();
  EXPECT_EQ(Frame()->Generation(), Start + 2) << "outside an update a change rebuilds at once";
  // Activating the window synchronises a module that is behind its buffer, and the explorer
  // follows; a synchronised module rebuilds nothing.
  Pump();
  const int Active = Frame()->Generation();
  Manager()->FormActivate();
  EXPECT_EQ(Frame()->Generation(), Active);
  Host.TypeText(BufferA, "  TEpsilon = class\r\n  end;\r\n\r\n");
  Pump();
  ASSERT_FALSE(Link->IsSynchronized());
  Manager()->FormActivate();
  EXPECT_EQ(Frame()->Generation(), Active + 1);
  EXPECT_NE(NodeOf(QStringLiteral("TEpsilon")), nullptr) << Outline().toStdString();
  Leave();
}

TEST_F(ExplorerDockTest, AModuleSwitchWhileHiddenRebuildsNothingAndShowingCatchesUpOnce) {
  EnterWithUnits();
  ASSERT_TRUE(Show());
  THostDockForm* Form = ExplorerForm();
  ASSERT_NE(Form, nullptr);
  // What the showing started (the entity insight hand-over of the selection) runs while shown.
  Advance(100);
  Form->hide();
  EXPECT_FALSE(Manager()->TrackingTopModule());
  EXPECT_TRUE(Frame()->Hibernating());
  const int Before = Frame()->Generation();
  SwitchAndSettle(BufferB);
  EXPECT_EQ(TopModuleTracker()->ModuleLink()->GetModuleID(), BufferB->FileName());
  EXPECT_EQ(Frame()->Generation(), Before);
  EXPECT_NE(NodeOf(QStringLiteral("TAlpha")), nullptr) << "still the old module";
  TKyxExplorer::ShowDockableForm();
  Pump();
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(Manager()->TrackingTopModule());
  EXPECT_FALSE(Frame()->Hibernating());
  EXPECT_EQ(Frame()->Generation(), Before + 1);
  EXPECT_NE(NodeOf(QStringLiteral("TGamma")), nullptr) << Outline().toStdString();
  Leave();
}

// The tree state a module keeps across a switch is its collapsed nodes (kept while the tree
// shows the class hierarchy).
TEST_F(ExplorerDockTest, EachModulesStateIsSavedAtTheSwitchAndRestoredOnReturn) {
  EnterWithUnits();
  JarnexOptions()->SetContentsDisplayMode(dmHierarchy);
  ASSERT_TRUE(Show());
  TTreeNode* Alpha = NodeOf(QStringLiteral("TAlpha"));
  ASSERT_NE(Alpha, nullptr) << Outline().toStdString();
  ASSERT_GT(Alpha->Count(), 0) << Outline().toStdString();
  Alpha->Collapse(false);
  // UnitB's entry carries an object of another class: it is replaced before the load.
  TModuleInfo* InfoB = InfoOf(BufferB);
  ASSERT_NE(InfoB, nullptr);
  InfoB->SetData(std::make_unique<TForeignData>());
  SwitchAndSettle(BufferB);
  TModuleInfo* InfoA = InfoOf(BufferA);
  ASSERT_NE(InfoA, nullptr);
  EXPECT_NE(dynamic_cast<TExplorerModuleState*>(InfoA->Data()), nullptr) << "A's state saved at the switch";
  EXPECT_NE(dynamic_cast<TExplorerModuleState*>(InfoB->Data()), nullptr) << "the foreign object replaced";
  EXPECT_NE(NodeOf(QStringLiteral("TGamma")), nullptr) << Outline().toStdString();
  auto* StateA = dynamic_cast<TExplorerModuleState*>(InfoA->Data());
  ASSERT_NE(StateA, nullptr);
  EXPECT_FALSE(StateA->Collapsed().isEmpty());
  SwitchAndSettle(BufferA);
  Alpha = NodeOf(QStringLiteral("TAlpha"));
  ASSERT_NE(Alpha, nullptr) << Outline().toStdString();
  EXPECT_FALSE(Alpha->Expanded()) << "A's collapsed node is collapsed again";
  // A state object of another class in A's entry before the next save: a new state takes its
  // place.
  InfoA->SetData(std::make_unique<TForeignData>());
  SwitchAndSettle(BufferB);
  EXPECT_NE(dynamic_cast<TExplorerModuleState*>(InfoA->Data()), nullptr);
  JarnexOptions()->SetContentsDisplayMode(dmCode);
  Leave();
}

TEST_F(ExplorerDockTest, TheExplorerIsSynchronizedInThreeModuleStates) {
  EnterWithUnits();
  ASSERT_TRUE(Show());
  const struct {
    TModuleInfoState State;
    bool Synchronized;
  } Cases[] = {
      {msModified, false},   {msDelayModified, false}, {msCodeAssigned, false}, {msParsing, false},
      {msReparsed, false},   {msSynchronized, true},   {msUnavailable, true},   {msDestroyed, true},
  };
  TTopModuleObserver* Observer = Manager()->TopModuleObserver();
  ASSERT_TRUE(Observer->OnModuleStateChange);
  for (const auto& C : Cases) {
    SCOPED_TRACE(ToString(C.State).toStdString());
    // From the opposite answer each time.
    Frame()->SetSynchronized(!C.Synchronized);
    Observer->OnModuleStateChange(Observer, C.State);
    EXPECT_EQ(Frame()->Synchronized(), C.Synchronized);
    EXPECT_EQ(ExplorerSynchronizedIn(C.State), C.Synchronized);
  }
  Leave();
}

TEST_F(ExplorerDockTest, TheFontOptionsFollowTheParentOrKeepTheirOwnFont) {
  EnterWithUnits();
  ASSERT_TRUE(Show());
  TJarnexOptions* Options = JarnexOptions();
  THostDockForm* Form = ExplorerForm();
  ASSERT_NE(Form, nullptr);
  ASSERT_EQ(Frame()->parentWidget(), Form);
  Options->SetDefaultFont(true);
  QFont Parent = Form->font();
  Parent.setPointSize(15);
  Form->setFont(Parent);
  EXPECT_EQ(Frame()->font().pointSize(), 15) << "the default font follows the parent";
  // Off, without a name or a size: the current font stays, the parent is no longer followed.
  Options->SetFontName(QString());
  Options->SetFontSize(0);
  Options->SetDefaultFont(false);
  EXPECT_EQ(Frame()->font().pointSize(), 15);
  Parent.setPointSize(9);
  Form->setFont(Parent);
  EXPECT_EQ(Frame()->font().pointSize(), 15) << "the parent's font is no longer followed";
  // A name and a size take effect.
  Options->SetFontName(QStringLiteral("Courier"));
  Options->SetFontSize(11);
  EXPECT_EQ(Frame()->font().family(), QStringLiteral("Courier"));
  EXPECT_EQ(Frame()->font().pointSize(), 11);
  // On again: the parent's font is back.
  Options->SetDefaultFont(true);
  EXPECT_EQ(Frame()->font().pointSize(), 9);
  Parent.setPointSize(12);
  Form->setFont(Parent);
  EXPECT_EQ(Frame()->font().pointSize(), 12);
  Leave();
}

TEST_F(ExplorerDockTest, TheHooksBeforeRegistrationAnswerNothing) {
  // The add-in without the explorer's registrar row: the hooks exist, no window does.
  std::vector<TDockableFormRegistrar> Rows;
  for (const TDockableFormRegistrar& Row : KyxToolWindowRegistrars())
    if (Row.Name != u"TKyxExplorer") Rows.push_back(Row);
  SetTestDockableFormRegistrars(Rows);
  EnterWithUnits();
  ASSERT_TRUE(ShowExplorer);
  ASSERT_TRUE(ForceExplorerVisible);
  EXPECT_EQ(ShowExplorer(), nullptr);
  ForceExplorerVisible();
  Pump();
  EXPECT_EQ(ExplorerForm(), nullptr);
  // The subsystem's commands do nothing without the window.
  AddinSubsystems().Explorer()->ShowAndLocateEditorPosition();
  AddinSubsystems().Explorer()->FocusMemberSearchBar();
  AddinSubsystems().Explorer()->StartModuleSearch();
  AddinSubsystems().Explorer()->ShowExplorer();
  EXPECT_EQ(ExplorerForm(), nullptr);
  Leave();
  ClearTestDockableFormRegistrars();
  EXPECT_FALSE(ShowExplorer);
  EXPECT_FALSE(ForceExplorerVisible);
}

TEST_F(ExplorerDockTest, ForceVisibleNeverMakesTheWindowAndShowingFollowsTheTopUnitAtOnce) {
  EnterWithUnits();
  ForceExplorerVisible();
  Pump();
  EXPECT_EQ(ExplorerForm(), nullptr) << "ForceExplorerVisible made a dock form";
  ASSERT_TRUE(Show());
  THostDockForm* Form = ExplorerForm();
  ASSERT_NE(Form, nullptr);
  Form->hide();
  ForceExplorerVisible();
  EXPECT_TRUE(Form->isVisible()) << "an existing dock form comes up";
  // Another unit on top, the tracker's delay not yet over: showing follows it at once.
  Host.SwitchTo(BufferB);
  EXPECT_NE(TopModuleTracker()->ModuleLink()->GetModuleID(), BufferB->FileName());
  ASSERT_TRUE(Show());
  EXPECT_EQ(TopModuleTracker()->ModuleLink()->GetModuleID(), BufferB->FileName());
  TopModuleTracker()->ModuleLink()->ForceSynchronization();
  Pump();
  EXPECT_NE(NodeOf(QStringLiteral("TGamma")), nullptr) << Outline().toStdString();
  Leave();
}

TEST_F(ExplorerDockTest, TheSubsystemsCommandsReachTheExplorer) {
  EnterWithUnits();
  // Locate Editor Position: the explorer comes up with the class at the cursor selected.
  BufferA->TopView()->SetCursorPos({10, 16});
  AddinSubsystems().Explorer()->ShowAndLocateEditorPosition();
  Pump();
  ASSERT_NE(ExplorerForm(), nullptr);
  EXPECT_TRUE(ExplorerForm()->isVisible());
  EXPECT_EQ(SelectedContents(), QStringLiteral("TBeta")) << Outline().toStdString();
  ASSERT_NE(Frame()->GetFocusedMember(), nullptr) << Frame()->DetailsRows().join(u'|').toStdString();
  EXPECT_EQ(Frame()->GetFocusedMember()->Name(), QStringLiteral("Stop"));
  for (int I = 0; I < 10; ++I) Advance(300);
  ASSERT_NE(Frame()->GetFocusedMember(), nullptr) << "the member at the cursor stays selected";
  EXPECT_EQ(Frame()->GetFocusedMember()->Name(), QStringLiteral("Stop"));
  // The member search bar takes the focus.
  AddinSubsystems().Explorer()->FocusMemberSearchBar();
  Pump();
  EXPECT_EQ(QApplication::focusWidget(), Frame()->MemberSearchEdit());
  Host.Ui().FocusEditor();
  Pump();
  ASSERT_NE(QApplication::focusWidget(), Frame()->MemberSearchEdit());
  AddinSubsystems().Explorer()->StartModuleSearch();
  Pump();
  EXPECT_EQ(QApplication::focusWidget(), Frame()->MemberSearchEdit());
  // The commands the hook handed out fall silent once the frame is gone.
  const auto Commands = Show();
  ASSERT_TRUE(Commands);
  delete ExplorerForm();
  Pump();
  EXPECT_EQ(Frame(), nullptr);
  Commands->FocusSearchBar();
  Commands->LocateEditorPosForceFocus();
  Commands->StartModuleSearch();
  Commands->SaveShortcuts();
  Leave();
}

TEST_F(ExplorerDockTest, AtTheEndOfAnEditBatchTheExplorerRebuildsAndSelectsWhatTheEditAdded) {
  EnterWithUnits();
  ASSERT_TRUE(Show());
  TTreeNode* Alpha = NodeOf(QStringLiteral("TAlpha"));
  ASSERT_NE(Alpha, nullptr) << Outline().toStdString();
  Frame()->ContentsTree()->SetSelected(Alpha);
  Frame()->ContentsTreeChange(Alpha);
  const QStringList RowsBefore = Frame()->DetailsRows();
  const int Before = Frame()->Generation();
  TCustomAction* AddField = Frame()->FindAction(QStringLiteral("AddFieldAction"));
  ASSERT_NE(AddField, nullptr);
  Frame()->UpdateContentsActions();
  Frame()->UpdateDetailsActions();
  ASSERT_TRUE(AddField->Enabled());
  // The field dialog proposes a field; OK writes it in one batch.
  const bool Driven = RunModal([&] { AddField->Execute(); },
                               [](QWidget* Dialog) {
                                 auto* OK = Dialog->findChild<QAbstractButton*>(QStringLiteral("OKBtn"));
                                 ASSERT_NE(OK, nullptr);
                                 OK->click();
                               });
  ASSERT_TRUE(Driven);
  // Checked as the batch ends (the cache's posted state change rebuilds the tree once more
  // later, which keeps the class but not the member selection).
  EXPECT_GT(Frame()->Generation(), Before);
  EXPECT_FALSE(Frame()->IsStale());
  EXPECT_EQ(SelectedContents(), QStringLiteral("TAlpha"));
  TCodeItem* Focused = Frame()->GetFocusedMember();
  ASSERT_NE(Focused, nullptr) << Frame()->DetailsRows().join(u'|').toStdString();
  EXPECT_EQ(Focused->Kind(), ckField);
  EXPECT_GT(Frame()->DetailsRows().size(), RowsBefore.size());
  EXPECT_TRUE(TToolsAPIUtils::EditorBufAsString(BufferA).contains(Focused->Name())) << Focused->Name().toStdString();
  const auto Selected = Frame()->GetSelectedMembers(msmDefault, false);
  ASSERT_EQ(Selected.size(), 1u);
  EXPECT_EQ(Selected.front(), Focused);
  Leave();
}

TEST_F(ExplorerDockTest, TheManagerForgetsADestroyedDockFormAndFrameAndShowingMakesThemAgain) {
  EnterWithUnits();
  ASSERT_TRUE(Show());
  // The IDE destroys the dock form (the frame with it).
  Host.Ui().DestroyDockForm(QStringLiteral("KyxQuillion"));
  Pump();
  EXPECT_EQ(Manager()->Form(), nullptr);
  EXPECT_EQ(Manager()->Explorer(), nullptr);
  EXPECT_EQ(Frame(), nullptr);
  // Tracker events with no explorer change nothing and touch nothing freed.
  TopModuleTracker()->ModuleLink()->Change();
  SwitchAndSettle(BufferB);
  ASSERT_TRUE(Show());
  ASSERT_NE(Frame(), nullptr);
  EXPECT_EQ(Manager()->Explorer(), Frame());
  EXPECT_NE(NodeOf(QStringLiteral("TGamma")), nullptr) << Outline().toStdString();
  // The frame goes first, then the dock form.
  delete ExplorerForm()->Frame();
  Pump();
  EXPECT_EQ(Manager()->Explorer(), nullptr);
  EXPECT_EQ(Frame(), nullptr);
  Host.Ui().DestroyDockForm(QStringLiteral("KyxQuillion"));
  Pump();
  EXPECT_EQ(Manager()->Form(), nullptr);
  SwitchAndSettle(BufferA);
  ASSERT_TRUE(Show());
  ASSERT_NE(Frame(), nullptr);
  EXPECT_NE(NodeOf(QStringLiteral("TAlpha")), nullptr) << Outline().toStdString();
  Leave();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << LeftoversText().toStdString();
}

TEST_F(ExplorerDockTest, TheDesktopKeepsTheFramesLayoutAndSplit) {
  EnterWithUnits();
  ASSERT_TRUE(Show());
  THostDockForm* Form = ExplorerForm();
  Form->resize(420, 640);
  Pump(10);
  Frame()->SetSplit(180);
  Pump(10);
  const int Saved = Frame()->GetSplit();
  QTemporaryFile Desktop;
  ASSERT_TRUE(Desktop.open());
  Desktop.close();
  ASSERT_TRUE(Host.Ui().SaveDesktop(Desktop.fileName()));
  Frame()->SetSplit(Saved + 60);
  ASSERT_NE(Frame()->GetSplit(), Saved);
  // The desktop shows the window: as the IDE does, dock form and frame are made anew.
  const QPointer<TKvExplorerForm> Old = Frame();
  ASSERT_TRUE(Host.Ui().LoadDesktop(Desktop.fileName()));
  EXPECT_TRUE(Old.isNull());
  ASSERT_NE(Frame(), nullptr);
  EXPECT_EQ(Manager()->Explorer(), Frame());
  EXPECT_EQ(Frame()->LoadedSplit(), Saved);
  Form = ExplorerForm();
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Manager()->Form(), Form);
  Form->resize(420, 640);
  Pump(10);
  Form->hide();
  Form->ShowForm();
  Pump(10);
  EXPECT_EQ(Frame()->GetSplit(), Saved);
  EXPECT_EQ(Frame()->LoadedSplit(), 0) << "applied once, at the showing";
  Leave();
}

}  // namespace
}  // namespace kyx::test
