// The related-classes pop-up over the units of tests/data/explorer/related/ (the button unit
// open in the stand-in editor, the controls unit in the module cache): the tree of each kind of
// type, grey unlocated types, the height, the placement, choosing and closing, the hint filter;
// and the ways in: the explorer's command, Alt+click on a tree node, the explorer subsystem and
// the editor's "Show Related Classes".
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/CommandModuleTestSupport.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "../../World/MessageRecorder.h"
#include "Caches/ModuleCaches.h"
#include "Controls/ASTreeView.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/Explorer/KyxExplorerSubsystem.h"
#include "IDEExplorer/Explorer/KyxRelatedClassesFrm.h"
#include "Parser/KyxMetrics.h"
#include "Platform/Vcl/ActnList.h"
#include "ToolsApi/OTAUtils.h"
#include "ToolsApi/UsageLogger.h"
#include "World/Kyx.Messaging.h"
#include "World/Kyx.Exceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

QByteArray RelatedFixture(const QString& Unit) {
  QFile F(TestDataDir() + QStringLiteral("/explorer/related/") + Unit + QStringLiteral(".pas"));
  EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Unit.toStdString();
  return F.readAll();
}

// The related-classes pop-ups now open.
QList<TKyxRelatedClassesForm*> OpenPopups() {
  QList<TKyxRelatedClassesForm*> Result;
  for (QWidget* W : QApplication::topLevelWidgets())
    if (auto* F = qobject_cast<TKyxRelatedClassesForm*>(W); F && F->isVisible()) Result << F;
  return Result;
}

// Lets closed pop-ups go (they free themselves later).
void FlushClosed() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class RelatedClassesTest : public TopModuleTrackerTestBase {
protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    InitializeKyxMetrics();
    FSavedForce = KyxMetricsOptions()->ForceVisible();
    FSavedMode = JarnexOptions()->ContentsDisplayMode();
    FSavedDefaultClass = JarnexOptions()->SelectDefaultClass();
    KyxMetricsOptions()->SetForceVisible(false);
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    JarnexOptions()->SetSelectDefaultClass(false);
    UsageLoggerStartUp();
    CurrentEntityTrackerStartUp();
    ResetAddinSubsystems();
    KyxExplorerSubsystemStartUp();
    TKyxRelatedClassesForm::ResetCachedItemHeight();
  }
  void TearDown() override {
    // A click without modifiers, so that the application forgets the Alt of the last one.
    QWidget Neutral;
    QTest::mouseClick(&Neutral, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    for (TKyxRelatedClassesForm* F : OpenPopups()) F->close();
    FlushClosed();
    Explorer.reset();
    KyxExplorerSubsystemShutDown();
    ResetAddinSubsystems();
    CurrentEntityTrackerShutDown();
    UsageLoggerShutDown();
    KyxMetricsOptions()->SetForceVisible(FSavedForce);
    JarnexOptions()->SetContentsDisplayMode(FSavedMode);
    JarnexOptions()->SetSelectDefaultClass(FSavedDefaultClass);
    FinalizeKyxMetrics();
    TopModuleTrackerTestBase::TearDown();
  }

  // The unit written to the test folder and parsed into the cache, not opened in the editor.
  QString Cached(const QString& Unit) {
    const QString Path = Dir.Write(Unit + QStringLiteral(".pas"), RelatedFixture(Unit));
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Path);
    EXPECT_TRUE(Info && Info->ForceSynchronization()) << Unit.toStdString();
    return Path;
  }
  // The controls unit cached (or open in the editor before), the buttons unit open in the
  // editor with the tracker on it.
  void OpenButtons(bool WithExplorer = false, bool ControlsOpen = false) {
    if (ControlsOpen) {
      Controls = Dir.Write(QStringLiteral("RelatedControls.pas"), RelatedFixture(QStringLiteral("RelatedControls")));
      const auto B = Host.OpenBuffer(Controls, RelatedFixture(QStringLiteral("RelatedControls")).toStdString());
      TModuleInfo* Info = Cache()->ReferToModuleInfo(B->FileName());
      EXPECT_TRUE(Info && Info->ForceSynchronization());
      Host.SwitchTo(B);
      Advance(1000);
    } else {
      Controls = Cached(QStringLiteral("RelatedControls"));
    }
    const QString Path = Dir.Write(QStringLiteral("RelatedButtons.pas"), RelatedFixture(QStringLiteral("RelatedButtons")));
    Buffer = Host.OpenBuffer(Path, RelatedFixture(QStringLiteral("RelatedButtons")).toStdString());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    EXPECT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    if (WithExplorer) {
      Explorer = std::make_unique<TExplorerTestHost>();
      Explorer->Show();
    }
  }
  // The uses of "Related Classes" in the usage log (0 before the first).
  static int RelatedClassesUses() {
    const int Index = UsageLogger()->FindOperation(QStringLiteral("Related Classes"));
    return Index < 0 ? 0 : int(UsageLogger()->Entries(Index)->Total());
  }
  TModuleItem* Buttons() const { return TopModuleTracker()->ModuleLink()->GetModule(); }
  // The controls unit's tree in the cache.
  TModuleItem* ControlsModule() {
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Controls);
    return Info ? Info->Module() : nullptr;
  }
  // The type of that name in the buttons unit, else in the controls unit.
  TClassItem* Class(const QString& Name) {
    for (TModuleItem* M : {Buttons(), ControlsModule()}) {
      int Index = -1;
      if (M && M->FindRefTypeName(Name, ClassKinds, Index)) return dynamic_cast<TClassItem*>(M->TypeItems(Index));
    }
    ADD_FAILURE() << "no type " << Name.toStdString();
    return nullptr;
  }
  TModuleItem* ModuleOf(const QString& Name) {
    int Index = -1;
    return Buttons()->FindRefTypeName(Name, ClassKinds, Index) ? Buttons() : ControlsModule();
  }
  // A pop-up filled for the type, not shown.
  std::unique_ptr<TKyxRelatedClassesForm> Popup(const QString& Name) {
    std::unique_ptr<TKyxRelatedClassesForm> F(TBaseForm::Create<TKyxRelatedClassesForm>());
    F->setAttribute(Qt::WA_DeleteOnClose, false);
    F->PopulateTree(Class(Name), ModuleOf(Name));
    return F;
  }
  // The node of the text under the group Group.
  static TTreeNode* Node(TKyxRelatedClassesForm& F, const QString& Group, const QString& Text) {
    for (TTreeNode* G = F.TreeView()->Items().GetFirstNode(); G; G = G->GetNextSibling()) {
      if (G->Text() != Group) continue;
      for (int I = 0; I < G->Count(); ++I)
        if (G->Item(I)->Text() == Text) return G->Item(I);
    }
    ADD_FAILURE() << "no node " << Group.toStdString() << "/" << Text.toStdString();
    return nullptr;
  }
  static void Choose(TKyxRelatedClassesForm& F, TTreeNode* Node) {
    F.TreeView()->SetSelected(Node);
    uint16_t Key = 13;
    F.TreeView()->KeyDown(Key, TShiftState());
  }

  std::unique_ptr<TExplorerTestHost> Explorer;
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;
  QString Controls;

private:
  bool FSavedForce = true;
  TContentsDisplayMode FSavedMode = dmCode;
  bool FSavedDefaultClass = false;
};

// --- the tree -------------------------------------------------------------------------------

TEST_F(RelatedClassesTest, TreeDumpsOfEachKindOfType) {
  OpenButtons();
  const struct {
    const char* Type;
    const char* Dump;
  } Cases[] = {
      // A class: its ancestor, its interfaces (one no module declares), its descendant and its
      // siblings, itself among them.
      {"TMyButton",
       "ancestor\n  TButton\ninterfaces\n  IClickable\n  IPaintable\n  IMissing (not located)\n"
       "descendants\n  TFancyButton\nsiblings\n  TMyButton\n  TOtherButton"},
      // An ancestor in the same unit; the default ancestor gives no siblings.
      {"TFancyButton", "ancestor\n  TMyButton\nsiblings\n  TFancyButton"},
      {"TPlainObject", "ancestor\n  TObject (not located)"},
      // An interface: its ancestor is the default one, and the classes that support it.
      {"IPaintable", "ancestor\n  IInterface (not located)\nrealized by\n  TMyButton\n  TPainter"},
      {"IClickable", "realized by\n  TMyButton\n  TButton"},
      // An ancestor no module declares: grey, and its other descendants are the siblings.
      {"TStray", "ancestor\n  TNowhere (not located)\nsiblings\n  TStray"},
      {"TLonely", ""},
  };
  for (const auto& C : Cases) {
    auto F = Popup(QLatin1StringView(C.Type));
    EXPECT_EQ(F->Dump(), QLatin1StringView(C.Dump)) << C.Type;
    EXPECT_EQ(Cache()->LockCount(), 0) << C.Type;
  }
}

// A type of another unit open in the editor (parsed while it was on top) is located there.
TEST_F(RelatedClassesTest, ATypeOfAnotherOpenUnitIsLocated) {
  OpenButtons(false, true);
  auto F = Popup(QStringLiteral("TMyButton"));
  TTreeNode* Button = Node(*F, QStringLiteral("ancestor"), QStringLiteral("TButton"));
  ASSERT_NE(Button, nullptr);
  ASSERT_NE(F->NodeLocation(Button), nullptr) << F->Dump().toStdString();
  EXPECT_EQ(F->NodeLocation(Button)->Module(), Controls);
}

TEST_F(RelatedClassesTest, GroupsAndTypesCarryTheirImagesDataAndHints) {
  OpenButtons();
  auto F = Popup(QStringLiteral("TMyButton"));
  TTreeNode* Ancestor = F->TreeView()->Items().GetFirstNode();
  ASSERT_NE(Ancestor, nullptr);
  EXPECT_EQ(Ancestor->ImageIndex(), 115);
  EXPECT_EQ(Ancestor->Data(), nullptr);
  EXPECT_EQ(F->NodeHint(Ancestor), QString());
  // The located ancestor is selected; its data is its location.
  TTreeNode* Button = Node(*F, QStringLiteral("ancestor"), QStringLiteral("TButton"));
  ASSERT_NE(Button, nullptr);
  EXPECT_TRUE(Button->Selected());
  EXPECT_EQ(Button->ImageIndex(), 121);
  TTypeLocationItem* Location = F->NodeLocation(Button);
  ASSERT_NE(Location, nullptr);
  EXPECT_EQ(Location->Module(), Controls);
  EXPECT_EQ(Location->Kind(), ckClass);
  EXPECT_EQ(F->NodeHint(Button), QStringLiteral("@TButton|in \"%1\"").arg(Controls));
  TTreeNode* Clickable = Node(*F, QStringLiteral("interfaces"), QStringLiteral("IClickable"));
  ASSERT_NE(Clickable, nullptr);
  EXPECT_EQ(Clickable->ImageIndex(), 122);
  // Not located: grey, with its own hint.
  TTreeNode* Missing = Node(*F, QStringLiteral("interfaces"), QStringLiteral("IMissing"));
  ASSERT_NE(Missing, nullptr);
  EXPECT_TRUE(F->IsUnlocated(Missing));
  EXPECT_EQ(F->NodeLocation(Missing), nullptr);
  EXPECT_EQ(F->NodeHint(Missing), QStringLiteral("@IMissing|Containing module not found"));
  // The siblings group's hint is its label's.
  TTreeNode* Siblings = Node(*F, QStringLiteral("siblings"), QStringLiteral("TMyButton"))->Parent();
  EXPECT_EQ(Siblings->Data(), F->SiblingsLbl());
  EXPECT_EQ(F->NodeHint(Siblings), QStringLiteral("@Siblings|Classes descending from the same ancestor"));
  auto I = Popup(QStringLiteral("IPaintable"));
  TTreeNode* Realized = Node(*I, QStringLiteral("realized by"), QStringLiteral("TPainter"))->Parent();
  EXPECT_EQ(I->NodeHint(Realized), QStringLiteral("@Realized by|Classes implementing this interface"));
}

TEST_F(RelatedClassesTest, AModuleFileWithABackslashIsWrittenInTheHintFormat) {
  OpenButtons();
  auto F = Popup(QStringLiteral("TMyButton"));
  TTreeNode* Button = Node(*F, QStringLiteral("ancestor"), QStringLiteral("TButton"));
  ASSERT_NE(Button, nullptr);
  F->NodeLocation(Button)->SetModule(QStringLiteral("C:\\units\\Controls.pas"));
  EXPECT_EQ(F->NodeHint(Button), QStringLiteral("@TButton|in \"C:\\\\units\\\\Controls.pas\""));
}

TEST_F(RelatedClassesTest, TheHeightFollowsTheRowsUpToSixteen) {
  OpenButtons();
  // No relations: one row, the fallback before anything was measured.
  auto Empty = Popup(QStringLiteral("TLonely"));
  EXPECT_EQ(Empty->TreeView()->Items().Count(), 0);
  EXPECT_EQ(Empty->height(), 21);
  // Three rows, measured.
  auto Fancy = Popup(QStringLiteral("TFancyButton"));
  const int Row = TKyxRelatedClassesForm::CachedItemHeight();
  ASSERT_GT(Row, 0);
  EXPECT_EQ(Fancy->height(), 4 * Row + 3);
  // Twenty-three nodes are cut to sixteen rows.
  auto Many = Popup(QStringLiteral("TMany"));
  EXPECT_EQ(Many->TreeView()->Items().Count(), 23);
  EXPECT_EQ(Many->height(), cMaxDropDownCount * Row + 3);
  // Once measured, the empty pop-up is one measured row high.
  auto EmptyAgain = Popup(QStringLiteral("TLonely"));
  EXPECT_EQ(EmptyAgain->height(), Row);
}

// Neither scroll bar covers a row: the pop-up is as wide as its rows beside the vertical bar,
// and the rows it shows fit the viewport from the first one on.
TEST_F(RelatedClassesTest, TheScrollBarsCoverNoRow) {
  OpenButtons();
  auto Many = Popup(QStringLiteral("TMany"));
  Many->show();
  QApplication::processEvents();
  TTreeViewEx* Tree = Many->TreeView();
  const int Row = TKyxRelatedClassesForm::CachedItemHeight();
  ASSERT_GT(Row, 0);
  EXPECT_TRUE(Tree->verticalScrollBar()->isVisible()) << "23 nodes in 16 rows";
  EXPECT_GE(Tree->viewport()->width(), static_cast<QAbstractItemView*>(Tree)->sizeHintForColumn(0));
  EXPECT_FALSE(Tree->horizontalScrollBar()->isVisible());
  EXPECT_GE(Tree->viewport()->height(), cMaxDropDownCount * Row);
  EXPECT_EQ(Tree->visualItemRect(Tree->Items().GetFirstNode()).top(), 0);
  SaveScreenshot(Many.get(), QStringLiteral("TKyxRelatedClassesForm-many"));
}

TEST_F(RelatedClassesTest, PlacementStaysInsideTheWorkArea) {
  const QRect Work(0, 0, 800, 600);
  const struct {
    QPoint At;
    QSize Size;
    QPoint Expected;
  } Cases[] = {
      {{100, 100}, {231, 120}, {100, 100}},  // room below
      {{100, 550}, {231, 120}, {100, 480}},  // moved up to end at the bottom
      {{100, 550}, {231, 700}, {100, 0}},    // taller than the work area: its top
      {{700, 300}, {231, 120}, {700, 300}},  // the left edge is kept
  };
  for (const auto& C : Cases)
    EXPECT_EQ(TKyxRelatedClassesForm::PopupPosition(C.At, C.Size, Work), C.Expected) << C.At.y();
  // Shown near the bottom of the screen, the pop-up ends inside its work area.
  OpenButtons();
  const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
  QPointer<TKyxRelatedClassesForm> F = KyxShowRelatedClassesAtPoint(
      Class(QStringLiteral("TMany")), Buttons(), QPoint(Screen.left() + 20, Screen.bottom() - 10), {});
  ASSERT_TRUE(F);
  EXPECT_LE(F->frameGeometry().bottom(), Screen.bottom());
  EXPECT_EQ(F->x(), Screen.left() + 20);
  EXPECT_LT(F->y(), Screen.bottom() - 10);
}

// --- choosing and closing -------------------------------------------------------------------

TEST_F(RelatedClassesTest, ChoosingCallsTheHookWithCopiesAndCloses) {
  OpenButtons();
  QStringList Calls;
  const auto Hook = [&Calls](const QString& Module, const QString& Name, TCodeItemKind Kind) {
    Calls << QFileInfo(Module).fileName() + QStringLiteral(" ") + Name + QStringLiteral(" ") + QString::number(Kind);
  };
  // Enter, Space and a click choose a located type.
  for (const char* How : {"enter", "space", "click"}) {
    Calls.clear();
    QPointer<TKyxRelatedClassesForm> F = KyxShowRelatedClassesAtPoint(Class(QStringLiteral("TMyButton")), Buttons(),
                                                                      QPoint(50, 50), Hook);
    ASSERT_TRUE(F);
    TTreeNode* Button = Node(*F, QStringLiteral("ancestor"), QStringLiteral("TButton"));
    F->TreeView()->SetSelected(Button);
    if (How == std::string("click")) {
      const QRect R = Button->DisplayRect();
      QTest::mouseClick(F->TreeView()->viewport(), Qt::LeftButton, {}, R.center());
    } else if (How == std::string("space")) {
      QTest::keyClick(F->TreeView(), Qt::Key_Space);
    } else {
      uint16_t Key = How == std::string("enter") ? 13 : 32;
      F->TreeView()->KeyDown(Key, TShiftState());
      EXPECT_EQ(Key, 0) << How;
    }
    EXPECT_EQ(Calls, QStringList{QStringLiteral("RelatedControls.pas TButton %1").arg(int(ckClass))}) << How;
    FlushClosed();
    EXPECT_FALSE(F) << How << ": the pop-up is freed";
  }
  // An unlocated type and a group node choose nothing; the key stays the tree's.
  Calls.clear();
  QPointer<TKyxRelatedClassesForm> F =
      KyxShowRelatedClassesAtPoint(Class(QStringLiteral("TMyButton")), Buttons(), QPoint(50, 50), Hook);
  for (TTreeNode* N : {Node(*F, QStringLiteral("interfaces"), QStringLiteral("IMissing")),
                       F->TreeView()->Items().GetFirstNode()}) {
    F->TreeView()->SetSelected(N);
    uint16_t Key = 13;
    F->TreeView()->KeyDown(Key, TShiftState());
    EXPECT_EQ(Key, 13);
    EXPECT_FALSE(F->SelectCurrentClass());
  }
  FlushClosed();
  EXPECT_TRUE(Calls.isEmpty());
  ASSERT_TRUE(F);
  EXPECT_TRUE(F->isVisible());
  // Escape closes without a choice.
  uint16_t Key = 27;
  F->TreeView()->KeyDown(Key, TShiftState());
  EXPECT_EQ(Key, 0);
  FlushClosed();
  EXPECT_FALSE(F);
  EXPECT_TRUE(Calls.isEmpty());
}

TEST_F(RelatedClassesTest, AHookThatRaisesIsReportedAndThePopupCloses) {
  OpenButtons();
  TMessageRecorder<TErrorDialogMessage> Errors;
  QPointer<TKyxRelatedClassesForm> F = KyxShowRelatedClassesAtPoint(
      Class(QStringLiteral("TMyButton")), Buttons(), QPoint(50, 50),
      [](const QString&, const QString& Name, TCodeItemKind) { throw EKvToolsException(Name + QStringLiteral(" not found")); });
  ASSERT_TRUE(F);
  Choose(*F, Node(*F, QStringLiteral("ancestor"), QStringLiteral("TButton")));
  FlushClosed();
  EXPECT_FALSE(F);
  EXPECT_EQ(Errors.Texts(), QStringList{QStringLiteral("TButton not found")});
}

TEST_F(RelatedClassesTest, LosingTheFocusClosesAndOtherHintsAreSuppressedMeanwhile) {
  OpenButtons();
  QLabel Other(QStringLiteral("other"));
  Other.setToolTip(QStringLiteral("other hint"));
  Other.show();
  QPointer<TKyxRelatedClassesForm> F =
      KyxShowRelatedClassesAtPoint(Class(QStringLiteral("TMyButton")), Buttons(), QPoint(50, 50), {});
  ASSERT_TRUE(F);
  EXPECT_TRUE(F->SuppressesHints());
  // Another control's hint event is swallowed; the tree's passes.
  QHelpEvent OtherHint(QEvent::ToolTip, QPoint(2, 2), Other.mapToGlobal(QPoint(2, 2)));
  EXPECT_TRUE(static_cast<QObject*>(F.data())->eventFilter(&Other, &OtherHint));
  QHelpEvent TreeHint(QEvent::ToolTip, QPoint(2, 2), F->TreeView()->viewport()->mapToGlobal(QPoint(2, 2)));
  EXPECT_FALSE(static_cast<QObject*>(F.data())->eventFilter(F->TreeView()->viewport(), &TreeHint));
  // The tree's focus goes: the pop-up closes and frees itself.
  F->TreeView()->OnKillFocus(F->TreeView());
  FlushClosed();
  EXPECT_FALSE(F);
  // Closing takes the filter out of the application.
  auto Kept = Popup(QStringLiteral("TMyButton"));
  Kept->show();
  EXPECT_TRUE(Kept->SuppressesHints());
  Kept->close();
  EXPECT_FALSE(Kept->SuppressesHints());
  QHelpEvent Again(QEvent::ToolTip, QPoint(2, 2), Other.mapToGlobal(QPoint(2, 2)));
  EXPECT_FALSE(static_cast<QObject*>(Kept.get())->eventFilter(&Other, &Again) && Kept->SuppressesHints());
}

TEST_F(RelatedClassesTest, Screenshots) {
  TJarnexImagesDM Images;
  OpenButtons();
  QPointer<TKyxRelatedClassesForm> F =
      KyxShowRelatedClassesAtPoint(Class(QStringLiteral("TMyButton")), Buttons(), QPoint(40, 40), {});
  ASSERT_TRUE(F);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(F));
  EXPECT_FALSE(SaveScreenshot(F, QStringLiteral("TKyxRelatedClassesForm-class")).isEmpty());
  F->close();
  FlushClosed();
  QPointer<TKyxRelatedClassesForm> E =
      KyxShowRelatedClassesAtPoint(Class(QStringLiteral("TLonely")), Buttons(), QPoint(40, 40), {});
  ASSERT_TRUE(E);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(E));
  // Shown, the empty pop-up keeps its one row.
  EXPECT_EQ(E->height(), TKyxRelatedClassesForm::CachedItemHeight());
  EXPECT_FALSE(SaveScreenshot(E, QStringLiteral("TKyxRelatedClassesForm-empty")).isEmpty());
}

// --- the ways in ----------------------------------------------------------------------------

TEST_F(RelatedClassesTest, TheExplorerCommandOpensThePopupAndChoosingNavigates) {
  OpenButtons(true);
  TKvExplorerForm* Frame = Explorer->Frame();
  ASSERT_TRUE(Frame->SelectContainerOnName(QStringLiteral("TMyButton"), ClassKinds));
  UsageLogger()->DefineOperation(QStringLiteral("Contents View"), QStringLiteral("Related Classes"), QString());
  const int Uses = RelatedClassesUses();
  Frame->FindAction(QStringLiteral("RelatedClassesAction"))->Execute();
  ASSERT_EQ(OpenPopups().size(), 1);
  TKyxRelatedClassesForm* F = OpenPopups().first();
  EXPECT_EQ(RelatedClassesUses(), Uses + 1);
  // The anchor lies inside the tree.
  const QRect Tree(Frame->ContentsTree()->viewport()->mapToGlobal(QPoint(0, 0)),
                   Frame->ContentsTree()->viewport()->size());
  EXPECT_TRUE(Tree.contains(F->pos())) << F->x() << "," << F->y();
  // Choosing the ancestor opens the controls unit and selects it.
  Choose(*F, Node(*F, QStringLiteral("ancestor"), QStringLiteral("TButton")));
  FlushClosed();
  EXPECT_TRUE(OpenPopups().isEmpty());
  EXPECT_EQ(QFileInfo(Frame->GetModuleLink()->GetModuleID()).fileName(), QStringLiteral("RelatedControls.pas"));
  ASSERT_NE(Frame->GetSelectedContents(), nullptr);
  EXPECT_EQ(Frame->GetSelectedContents()->Name(), QStringLiteral("TButton"));
}

TEST_F(RelatedClassesTest, AltClickOnATreeNodeShowsTheRelatedClasses) {
  OpenButtons(true);
  TKvExplorerForm* Frame = Explorer->Frame();
  ASSERT_TRUE(Frame->SelectContainerOnName(QStringLiteral("TFancyButton"), ClassKinds));
  // A plain click or Alt with Shift: no pop-up.
  Frame->ContentsTreeClick(TShiftState());
  Frame->ContentsTreeClick(TShiftState{ssAlt, ssShift});
  EXPECT_TRUE(OpenPopups().isEmpty());
  // A real Alt+click on the node.
  TTreeNode* Selected = Frame->ContentsTree()->Selected();
  ASSERT_NE(Selected, nullptr);
  QTest::mouseClick(Frame->ContentsTree()->viewport(), Qt::LeftButton, Qt::AltModifier, Selected->DisplayRect().center());
  ASSERT_EQ(OpenPopups().size(), 1);
  EXPECT_EQ(OpenPopups().first()->Dump(), QStringLiteral("ancestor\n  TMyButton\nsiblings\n  TFancyButton"));
  // Choosing a class of the same unit stays there.
  TKyxRelatedClassesForm* F = OpenPopups().first();
  Choose(*F, Node(*F, QStringLiteral("ancestor"), QStringLiteral("TMyButton")));
  FlushClosed();
  EXPECT_EQ(QFileInfo(Frame->GetModuleLink()->GetModuleID()).fileName(), QStringLiteral("RelatedButtons.pas"));
  EXPECT_EQ(Frame->GetSelectedContents()->Name(), QStringLiteral("TMyButton"));
}

// The editor's command at the cursor reaches the pop-up through the explorer subsystem.
TEST_F(RelatedClassesTest, TheEditorCommandOpensThePopupThroughTheSubsystem) {
  OpenButtons();
  TFramedCommandModule<TEditorToolsDataModule> Tools;
  Tools.Init();
  ota::TOTAEditPos Pos;
  const QStringList Lines = QString::fromUtf8(RelatedFixture(QStringLiteral("RelatedButtons"))).split(u'\n');
  Pos.Line = int(Lines.indexOf(QStringLiteral("  TMyButton = class(TButton, IClickable, IPaintable, IMissing)"))) + 1;
  ASSERT_GT(Pos.Line, 0);
  Pos.Col = 5;
  Buffer->TopView()->SetCursorPos(Pos);
  CurrentEntityTracker()->UpdateCurrentEntity();
  Tools.KyxRelatedClassesAction->Execute();
  auto& Subsystem = static_cast<TKyxExplorerSubsystem&>(*AddinSubsystems().Explorer());
  EXPECT_EQ(Subsystem.Calls(), QStringList{"ShowRelatedClasses"});
  ASSERT_EQ(OpenPopups().size(), 1);
  TKyxRelatedClassesForm* F = OpenPopups().first();
  // Choosing a class of the cached unit opens it in the editor at the class.
  Choose(*F, Node(*F, QStringLiteral("ancestor"), QStringLiteral("TButton")));
  FlushClosed();
  EXPECT_TRUE(OpenPopups().isEmpty());
  const auto Editor = ToolsAPIUtils().GetSourceEditor(Controls);
  ASSERT_NE(Editor, nullptr);
  const QStringList ControlLines = QString::fromUtf8(RelatedFixture(QStringLiteral("RelatedControls"))).split(u'\n');
  EXPECT_EQ(Editor->TopView()->CursorPos().Line - 1,
            ControlLines.indexOf(QStringLiteral("  TButton = class(TControl, IClickable)")));
}

}  // namespace
}  // namespace kyx::test
