// The explorer frame's toolbars and panes in its test host: the shared toolbar pop-up on each
// kind of bar, stored button layouts, the "Tool bars" sub-menu, the layout toggle, the
// documentation pane through the options (with the live documentation frame of the wizard
// subsystem), the tips panel and the message view, and the frame's repairs of itself.
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Caches/ModuleCaches.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/KvShutters.h"
#include "Controls/KvTips.h"
#include "Controls/RichEditEx.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/Doc/Kyx.LiveDoc.Frame.h"
#include "IDEExplorer/Kyx.TipsWindow.Frame.h"
#include "IDEExplorer/KyxWizardSubsystem.h"
#include "Engine/PropLinks.h"
#include "Parser/KyxMetrics.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Storage/Kyx.Toolbar.Config.Form.h"
#include "Storage/Kyx.Toolbar.Storage.h"
#include "ToolsApi/KyxMsgSrv.h"
#include "World/DebugLog.h"
#include "World/TextStrm.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/ToolbarTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QSplitterHandle>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace kyx::test {
namespace {

// Records what reaches the message view.
class TRecordingMessageServer : public TKyxMessageServer {
public:
  // Writes into a list and a counter owned by the fixture, so TearDown removes the server before
  // those go away.
  explicit TRecordingMessageServer(QStringList* Lines, int* Shown) : FLines(Lines), FShown(Shown) {}
  void AddMessage(const QString&, const QString& Text, std::int32_t, std::int32_t) override { *FLines << Text; }
  void ShowMessages() override { ++*FShown; }

private:
  QStringList* FLines;
  int* FShown;
};

// A unit whose methods carry documentation comments.
const char* DocumentedUnit =
    "unit Documented;\r\n"
    "\r\n"
    "interface\r\n"
    "\r\n"
    "type\r\n"
    "  TShape = class\r\n"
    "  public\r\n"
    "    /// Draws the shape.\r\n"
    "    procedure Draw;\r\n"
    "    /// Moves the shape.\r\n"
    "    procedure Move(DX: Integer);\r\n"
    "  end;\r\n"
    "\r\n"
    "implementation\r\n"
    "\r\n"
    "procedure TShape.Draw;\r\n"
    "begin\r\n"
    "end;\r\n"
    "\r\n"
    "procedure TShape.Move(DX: Integer);\r\n"
    "begin\r\n"
    "end;\r\n"
    "\r\n"
    "end.\r\n";

// Each test starts from known options: layout 0, code contents, the insight bar hidden and the
// documentation pane shown. The options and the tips store outlive a test, so SetUp remembers the
// values it changes and TearDown puts them back.
class ExplorerToolbarsTest : public TopModuleTrackerTestBase {
protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    InitializeKyxMetrics();
    InitializePropLinks();
    CurrentEntityTrackerStartUp();
    // The hook captures the fixture and is taken off again in TearDown. The lock keeps a logged
    // line from being appended while Trace copies the list.
    SetDebugLogHook([this](const QString& Msg) {
      std::lock_guard<std::mutex> Guard(FTraceMutex);
      FTrace << Msg;
    });
    SetKyxMessageServer(std::make_unique<TRecordingMessageServer>(&Messages, &MessageViewShown));
    // The old values are read before the first one is changed below.
    FSavedLayout = JarnexOptions()->Layout();
    FSavedHidden = JarnexOptions()->HiddenToolbars();
    FSavedShowDoc = KyxDocOptions()->ShowDocPane();
    FSavedAtStartup = TipsStore().TipsAtStartup();
    FSavedMessageTip = TipsStore().MessageTip();
    KyxMetricsOptions()->SetForceVisible(false);
    FSavedMode = JarnexOptions()->ContentsDisplayMode();
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    JarnexOptions()->SetLayout(0);
    JarnexOptions()->SetHiddenToolbars({mtEntityInsight});
    KyxDocOptions()->SetShowDocPane(true);
  }
  void TearDown() override {
    // The explorer goes first, so that no frame reacts to the options being put back below and no
    // frame is left when the wizards are removed.
    Explorer.reset();
    AddinSubsystems().SetWizards(nullptr);
    SetKyxMessageServer(nullptr);
    SetDebugLogHook({});
    JarnexOptions()->SetContentsDisplayMode(FSavedMode);
    JarnexOptions()->SetLayout(FSavedLayout);
    JarnexOptions()->SetHiddenToolbars(FSavedHidden);
    KyxDocOptions()->SetShowDocPane(FSavedShowDoc);
    TipsStore().SetTipsAtStartup(FSavedAtStartup);
    TipsStore().SetMessageTip(FSavedMessageTip);
    // The three services are shut down in the reverse order of their start, before the base class
    // takes down what they were started on.
    CurrentEntityTrackerShutDown();
    FinalizePropLinks();
    FinalizeKyxMetrics();
    TopModuleTrackerTestBase::TearDown();
  }

  // The host over the unit Text (tests/data/explorer/Explorer.pas when empty), shown.
  void Open(const QByteArray& Text = {}, const QString& Name = QStringLiteral("Explorer.pas")) {
    QByteArray Bytes = Text;
    if (Bytes.isEmpty()) {
      QFile F(TestDataDir() + QStringLiteral("/explorer/Explorer.pas"));
      ASSERT_TRUE(F.open(QIODevice::ReadOnly));
      Bytes = F.readAll();
    }
    Buffer = Host.OpenBuffer(Dir.File(Name), Bytes.toStdString());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    // The module is parsed before it becomes the top module, so the explorer finds its code items
    // ready.
    ASSERT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    // A second Open in the same test keeps the host and its frame and only switches the module. A
    // new host is made when the top module is already in place; showing its window then makes the
    // frame catch up.
    if (!Explorer) Explorer = std::make_unique<TExplorerTestHost>();
    Explorer->Show();
  }
  TKvExplorerForm* Frame() const { return Explorer->Frame(); }
  QAction* Item(const char* Name) const {
    QAction* A = Frame()->CustomizePopupItem(QLatin1StringView(Name));
    EXPECT_NE(A, nullptr) << Name;
    return A;
  }
  // Returns a copy made under the lock, which the caller can search without holding it.
  QStringList Trace() {
    std::lock_guard<std::mutex> Guard(FTraceMutex);
    return FTrace;
  }

  std::unique_ptr<TExplorerTestHost> Explorer;
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;
  QStringList Messages;
  int MessageViewShown = 0;

private:
  std::mutex FTraceMutex;
  QStringList FTrace;
  int FSavedLayout = 0;
  TContentsDisplayMode FSavedMode = dmCode;
  TKyxToolbars FSavedHidden;
  bool FSavedShowDoc = true;
  bool FSavedAtStartup = true;
  bool FSavedMessageTip = true;
};

// --- the toolbar pop-up ---------------------------------------------------------------------

TEST_F(ExplorerToolbarsTest, ThePopupsItemsInOrder) {
  Open();
  // Compares only the first twelve lines, up to "Tip of the day"; the end of the menu is checked
  // separately below. Two leading blanks mark an item of a sub-menu.
  EXPECT_EQ(TKvExplorerForm::MenuOutline(Frame()->CustomizePopup()).split(u'\n').mid(0, 12).join(u'\n'),
            QStringLiteral("Customize...\n"
                           "Hide\n"
                           "Shrink mode\n"
                           "  Wrap\n"
                           "  Chevron\n"
                           "Tool bars\n"
                           "  Contents Tool bar\n"
                           "  Members Tool bar\n"
                           "  Vadudo Zadiruv bar\n"
                           "  Members Filter bar\n"
                           "-\n"
                           "Tip of the day"));
  // Empty parts are skipped, so that a line break at the end of the outline doesn't count as the
  // last item.
  const QStringList Tail = TKvExplorerForm::MenuOutline(Frame()->CustomizePopup()).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_EQ(Tail.last(), QStringLiteral("Cancel"));
  EXPECT_EQ(Tail.at(Tail.size() - 2), QStringLiteral("-"));
  // Each bar item carries its toolbar.
  QStringList Tags;
  for (QAction* A : Frame()->ToolbarsMenu()->actions()) Tags << QString::number(A->data().toInt());
  // The tags don't rise with the position: the filter bar is the last item but has the tag 2, the
  // insight bar before it has 3. Code that handles a click must go by the tag and not by the
  // index.
  EXPECT_EQ(Tags, QStringList({"0", "1", "3", "2"}));
}

// On which bar the pop-up opened decides "Customize...", "Hide" and the filter items.
TEST_F(ExplorerToolbarsTest, ThePopupByTheBarItOpenedOn) {
  Open();
  TToolBar Foreign;  // a bar that is none of the four (the documentation frame's, say)
  Foreign.SetName(QStringLiteral("ForeignBar"));
  // Known is the answer of GetCustomizePopupToolbarKind. The insight bar is known and still can't
  // be customized, while a foreign bar or none at all is unknown and leaves "Customize..."
  // enabled. The filter items show for the filter bar alone.
  const struct {
    const char* Bar;
    QWidget* Widget;
    bool Known;
    bool CustomizeEnabled;
    bool FiltersShown;
  } Cases[] = {
      {"contents", Frame()->ContentsToolbar(), true, true, false},
      {"members", Frame()->MembersToolBar(), true, true, false},
      {"filter bar", Frame()->MembersFilterBar(), true, true, true},
      {"insight bar", Frame()->EntityInsightBar(), true, false, false},
      {"foreign", &Foreign, false, true, false},
      {"none", nullptr, false, true, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Bar);
    // Prepares the items as if the menu had opened on this bar, without showing it, so all cases
    // can run in one loop.
    Frame()->CustomizePopupPopup(C.Widget);
    // Only a starting value: the test checks the returned bool and not what is written here.
    TKyxToolbar Kind = mtContentsTools;
    EXPECT_EQ(Frame()->GetCustomizePopupToolbarKind(Kind), C.Known);
    EXPECT_EQ(Item("CustomizeTBItem")->isEnabled(), C.CustomizeEnabled);
    EXPECT_EQ(Item("MemberTypeFilterItem")->isVisible(), C.FiltersShown);
    EXPECT_EQ(Item("MemberVisibilityFilterItem")->isVisible(), C.FiltersShown);
  }
  // "Hide" on a bar that is none of the four changes nothing.
  Frame()->CustomizePopupPopup(&Foreign);
  // The pop-up knows a bar here but no toolbar kind for it, so the hidden set must stay as SetUp
  // left it.
  Item("HideTBItem")->trigger();
  EXPECT_EQ(JarnexOptions()->HiddenToolbars(), TKyxToolbars{mtEntityInsight});
  EXPECT_TRUE(Frame()->MembersToolBar()->isVisible());
  // On the members bar it hides that bar.
  Frame()->CustomizePopupPopup(Frame()->MembersToolBar());
  Item("HideTBItem")->trigger();
  EXPECT_TRUE(JarnexOptions()->HiddenToolbars().Contains(mtMemberTools));
  EXPECT_FALSE(Frame()->MembersToolBar()->isVisible());
}

TEST_F(ExplorerToolbarsTest, TheToolbarsSubMenuFollowsAndTogglesTheBars) {
  Open();
  JarnexOptions()->SetHiddenToolbars({mtEntityInsight, mtMemberFilters});
  // Called directly to bring the check marks in line with the options, without opening the menu.
  Frame()->ToolbarsItemClick();
  QStringList Checked;
  // An unchecked item adds an empty entry instead of none, so the expected list also tells which
  // positions are unchecked: here the last two, the insight and the filter bar.
  for (QAction* A : Frame()->ToolbarsMenu()->actions()) Checked << (A->isChecked() ? A->objectName() : QString());
  EXPECT_EQ(Checked, QStringList({"ContentsToolbarItem", "MembersToolbarItem", "", ""}));
  EXPECT_FALSE(Frame()->MembersFilterBar()->isVisible());
  // A checked item hides its bar, an unchecked one shows it.
  Item("MembersFilterbarItem")->trigger();
  EXPECT_FALSE(JarnexOptions()->HiddenToolbars().Contains(mtMemberFilters));
  EXPECT_TRUE(Frame()->MembersFilterBar()->isVisible());
  // The marks are brought up to date again before the next click, since a click hides or shows by
  // the state of the item.
  Frame()->ToolbarsItemClick();
  Item("ContentsToolbarItem")->trigger();
  EXPECT_TRUE(JarnexOptions()->HiddenToolbars().Contains(mtContentsTools));
  EXPECT_FALSE(Frame()->ContentsToolbar()->isVisible());
}

TEST_F(ExplorerToolbarsTest, CustomizeRunsTheConfigurationDialogForTheBar) {
  Open();
  Frame()->CustomizePopupPopup(Frame()->ContentsToolbar());
  // Read before the dialog opens, as the comparison at the end needs the untouched order.
  QStringList Before = ShownToolbarItems(*Frame()->ContentsToolbar());
  // Triggering the item blocks in the dialog's own loop, so the work on the dialog is passed in as
  // a second function that runs while it is open.
  const bool Ran = RunModal([this] { Item("CustomizeTBItem")->trigger(); },
                            [](QWidget* Dialog) {
                              auto* Form = qobject_cast<TToolbarConfigForm*>(Dialog);
                              ASSERT_NE(Form, nullptr);
                              // The first shown button goes to the available list.
                              Form->CurrentList()->Items().Item(0)->SetSelected(true);
                              // The row is selected and focused, as a click by the user would
                              // leave it, before the remove action runs.
                              Form->CurrentList()->SetItemFocused(Form->CurrentList()->Items().Item(0));
                              Form->RemoveAction()->Execute();
                              // Ends the modal loop with OK; the changed list is then applied to
                              // the bar.
                              static_cast<QDialog*>(Dialog)->done(mrOk);
                            });
  ASSERT_TRUE(Ran);
  const QStringList After = ShownToolbarItems(*Frame()->ContentsToolbar());
  ASSERT_FALSE(Before.isEmpty());
  // Just the first button is gone, and the others keep their order.
  EXPECT_EQ(After, Before.mid(1));
}

TEST_F(ExplorerToolbarsTest, AStoredMembersToolbarLayoutComesBackWithANewFrame) {
  Open();
  TToolBar* Bar = Frame()->MembersToolBar();
  // The signature is the name under which a bar's layout is stored, made of the form's and the
  // bar's name. Layouts that users have saved are found by it, so renaming either one would lose
  // them.
  EXPECT_EQ(ToolbarStorageObject().GetToolbarSignature(Bar), QStringLiteral("KvExplorerForm.MembersToolbar"));
  EXPECT_EQ(ToolbarStorageObject().GetToolbarSignature(Frame()->ContentsToolbar()),
            QStringLiteral("KvExplorerForm.ContentsToolbar"));
  EXPECT_EQ(ToolbarStorageObject().GetToolbarSignature(Frame()->MembersFilterBar()),
            QStringLiteral("KvExplorerForm.MembersFilterbar"));
  EXPECT_EQ(ToolbarStorageObject().FindState(QStringLiteral("KvExplorerForm.MembersToolbar"))->Version(), 5);
  EXPECT_EQ(ToolbarStorageObject().FindState(QStringLiteral("KvExplorerForm.ContentsToolbar"))->Version(), 1);
  EXPECT_EQ(ToolbarStorageObject().FindState(QStringLiteral("KvExplorerForm.MembersFilterbar"))->Version(), 7);
  // The user keeps three buttons, Refresh first.
  const QStringList Custom = {QStringLiteral("MembersToolBarRefreshActionBtn"), QString(),
                              QStringLiteral("MembersToolBarAddFieldActionBtn"),
                              QStringLiteral("MembersToolBarAddMethodActionBtn")};
  TStringList Names;
  Names.SetStringList(Custom);
  ASSERT_TRUE(ToolbarStorage().ToolbarCustomized(Bar, Names, nullptr));
  // The bar's shown items by the layout (the actions' own visibility aside).
  const auto Layout = [](TToolBar* B) {
    TStringList Entries;
    TStringList Names;
    ToolbarItemsToEntries(B, Entries);
    ToolbarEntriesToNames(Entries, Names);
    return Names.ToStringList();
  };
  EXPECT_EQ(Layout(Bar), Custom);
  // The old host is destroyed before the new one is made; a plain assignment would build the
  // second frame while the first is still alive.
  Explorer.reset();
  // The new host removes the explorer's stored settings, so the layout can come back only through
  // the toolbar storage.
  Explorer = std::make_unique<TExplorerTestHost>();
  Explorer->Show();
  EXPECT_EQ(Layout(Frame()->MembersToolBar()), Custom);
  EXPECT_TRUE(ToolbarStorageObject().FindState(QStringLiteral("KvExplorerForm.MembersToolbar"))->IsCustomized());
  // Back to the built-in layout for the other tests.
  TStringList Defaults;
  ToolbarStorage().GetDefaultButtons(Frame()->MembersToolBar(), Defaults);
  ToolbarStorage().ToolbarCustomized(Frame()->MembersToolBar(), Defaults, nullptr);
  // The stored names are emptied as well, so that no later frame finds a custom list for this bar.
  ToolbarStorageObject().FindState(QStringLiteral("KvExplorerForm.MembersToolbar"))->CustomBtns().Clear();
}

TEST_F(ExplorerToolbarsTest, ScreenshotOfThePopupOnTheMembersToolbar) {
  Open();
  TToolBar* Bar = Frame()->MembersToolBar();
  const QPoint At = Bar->mapToGlobal(QPoint(40, Bar->height() / 2));
  // Returns with the menu still open, so the items can be checked and drawn before it is closed.
  Frame()->PopupCustomizeMenu(Bar, At);
  QMenu* Menu = Frame()->CustomizePopup();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Menu));
  EXPECT_EQ(Frame()->CustomizePopupComponent(), Bar);
  EXPECT_FALSE(Item("MemberTypeFilterItem")->isVisible());
  EXPECT_TRUE(Item("CustomizeTBItem")->isEnabled());
  // The window with the open menu drawn where it opened.
  QPixmap Picture = Explorer->Window()->grab();
  {
    // The painter lives in a block of its own because it must be finished before the picture is
    // saved.
    QPainter P(&Picture);
    // The menu is a window of its own with a position on the screen, which is mapped into the
    // window to find its place in the picture. Grabbing the window alone would leave the menu out.
    P.drawPixmap(Explorer->Window()->mapFromGlobal(Menu->pos()), Menu->grab());
  }
  EXPECT_FALSE(SaveScreenshot(Picture, QStringLiteral("TKvExplorerForm-customize")).isEmpty());
  Menu->close();
  // Closed, the menu forgets its bar.
  QApplication::processEvents();
  // The bar is given up only after the events have been processed and not inside close(), so an
  // item that was clicked can still ask for it.
  EXPECT_EQ(Frame()->CustomizePopupComponent(), nullptr);
}

// --- layout and panes -----------------------------------------------------------------------

TEST_F(ExplorerToolbarsTest, ToggleLayoutTwiceReturnsAndThePaneCollapsesByItsShutter) {
  Open();
  // Both layouts serve as the start, so each direction of the toggle is run through the action as
  // well as through the handler.
  for (const int Start : {0, 1}) {
    JarnexOptions()->SetLayout(Start);
    ASSERT_EQ(Frame()->Layout(), Start);
    Frame()->FindAction(QStringLiteral("LayoutAction"))->Execute();
    // For the start 0 the first toggle gives 1 and the second brings back 0. The option is checked
    // along with the frame, since the toggle has to be stored too.
    EXPECT_EQ(Frame()->Layout(), 1 - Start);
    EXPECT_EQ(JarnexOptions()->Layout(), 1 - Start);
    Frame()->LayoutActionExecute();
    EXPECT_EQ(Frame()->Layout(), Start);
    // The contents pane closes by the shutter of the layout.
    TKvShutter* Shutter = Start == 1 ? Frame()->HSplitter() : Frame()->VSplitter();
    Frame()->SetContentsPaneClosed(true);
    EXPECT_TRUE(Shutter->IsClosed());
    EXPECT_TRUE(Frame()->GetContentsPaneClosed());
    Frame()->SetContentsPaneClosed(false);
    EXPECT_FALSE(Shutter->IsClosed());
  }
}

TEST_F(ExplorerToolbarsTest, BlockingTheSplitterChecksAndApplyingTheLoadedSplit) {
  Open();
  Frame()->SetBlockVerifySplitters(true);
  EXPECT_TRUE(Frame()->BlockVerifySplitters());
  // A pane wider than the client leaves room for the members once the block is lifted.
  Frame()->SetSplit(5000);
  // Lifting the block makes the check that was held back. The 5000 set above can't fit into the
  // window, so the split has to come back below the frame's height, and it must not drop under 30
  // either.
  Frame()->SetBlockVerifySplitters(false);
  EXPECT_FALSE(Frame()->BlockVerifySplitters());
  EXPECT_LT(Frame()->GetSplit(), Frame()->height());
  EXPECT_GE(Frame()->GetSplit(), 30);
}

// The documentation pane through the options: the live documentation frame follows the editor
// only while the pane shows and is open.
TEST_F(ExplorerToolbarsTest, TheDocumentationPaneThroughTheOptions) {
  // Set before Open, because the frame created there takes its documentation frame from the
  // wizards.
  AddinSubsystems().SetWizards(std::make_unique<TKyxWizardSubsystem>());
  Open(DocumentedUnit, QStringLiteral("Documented.pas"));
  auto* Doc = qobject_cast<TLiveDocFrame*>(Frame()->DocEditor());
  ASSERT_NE(Doc, nullptr);
  EXPECT_EQ(Doc->parentWidget(), Frame()->DocPanel());
  EXPECT_TRUE(Frame()->DocShutterVisible());
  EXPECT_TRUE(Frame()->DocEditorTracking());
  // Hidden through the options: the shutter goes closed, the tracking stops.
  KyxDocOptions()->SetShowDocPane(false);
  EXPECT_FALSE(Frame()->DocShutterVisible());
  EXPECT_FALSE(Frame()->DocPanel()->isVisible());
  // Hidden is not the same as closed: a pane switched off through the options reports false here,
  // although its panel is invisible.
  EXPECT_FALSE(Frame()->DocPaneClosed());
  EXPECT_FALSE(Frame()->DocEditorTracking());
  // Setting the closed state does nothing while the shutter is hidden.
  Frame()->SetDocPaneClosed(false);
  EXPECT_FALSE(Frame()->DocPanel()->isVisible());
  // Shown again: open, tracking.
  KyxDocOptions()->SetShowDocPane(true);
  EXPECT_TRUE(Frame()->DocShutterVisible());
  EXPECT_TRUE(Frame()->DocPanel()->isVisible());
  EXPECT_TRUE(Frame()->DocEditorTracking());
  // Closing the shutter stops the tracking, opening it starts it again.
  Frame()->DocShutter()->SetIsClosed(true);
  EXPECT_TRUE(Frame()->DocPaneClosed());
  EXPECT_FALSE(Frame()->DocEditorTracking());
  Frame()->DocShutter()->SetIsClosed(false);
  EXPECT_TRUE(Frame()->DocEditorTracking());
  // Hidden window: no tracking; shown: tracking.
  Explorer->Hide();
  EXPECT_FALSE(Frame()->DocEditorTracking());
  Explorer->Show();
  EXPECT_TRUE(Frame()->DocEditorTracking());
}

TEST_F(ExplorerToolbarsTest, TheDocumentationPaneShowsTheFocusedMembersComment) {
  AddinSubsystems().SetWizards(std::make_unique<TKyxWizardSubsystem>());
  Open(DocumentedUnit, QStringLiteral("Documented.pas"));
  auto* Doc = qobject_cast<TLiveDocFrame*>(Frame()->DocEditor());
  ASSERT_NE(Doc, nullptr);
  TTreeViewEx* Tree = Frame()->ContentsTree();
  TTreeNode* Shape = nullptr;
  // The types of the unit are looked up among the top-level nodes by their text.
  for (int I = 0; I < Tree->topLevelItemCount(); ++I)
    if (static_cast<TTreeNode*>(Tree->topLevelItem(I))->Text() == QStringLiteral("TShape"))
      Shape = static_cast<TTreeNode*>(Tree->topLevelItem(I));
  ASSERT_NE(Shape, nullptr);
  // Selecting the type fills the details list with its members, which the loop below searches.
  Tree->SetSelected(Shape);
  // Two members one after the other: the second pass fails if the pane still shows the comment of
  // the first.
  for (const char* Member : {"Move", "Draw"}) {
    SCOPED_TRACE(Member);
    TListView* List = Frame()->DetailsList();
    int Row = -1;
    // A row may have no code item, so that is tested before the name is read. Row stays -1 when
    // the member isn't found, and the assert then prints the rows.
    for (int I = 0; I < Frame()->Details().Count(); ++I)
      if (Frame()->Details().CodeItems(I) && Frame()->Details().CodeItems(I)->Name() == QLatin1StringView(Member)) Row = I;
    ASSERT_GE(Row, 0) << Frame()->DetailsRows().join(u'|').toStdString();
    List->ClearSelection();
    // Selected and focused together, so that the locate action below works on this row whichever
    // of the two it goes by.
    List->Items().Item(Row)->SetSelected(true);
    List->SetItemFocused(List->Items().Item(Row));
    // The member located in the editor: the pane reads its comment at the cursor.
    Frame()->LocateDeclActionExecute();
    // The tracker is asked at once instead of waiting for its own time, so the pane has seen the
    // new cursor position before the check.
    CurrentEntityTracker()->UpdateCurrentEntity();
    EXPECT_EQ(Doc->DocMemo()->toPlainText(),
              QString::fromLatin1(Member) == QStringLiteral("Draw") ? QStringLiteral("Draws the shape.")
                                                                    : QStringLiteral("Moves the shape."));
  }
}

// --- tips -----------------------------------------------------------------------------------

TEST_F(ExplorerToolbarsTest, ReformatTipTable) {
  // The lines are trimmed, the empty ones dropped and the rest joined by one blank. From "
  // Indented", "    continued  ", "" and "  end.  " comes "Indented continued end."; a tip of
  // blank lines alone becomes empty.
  const struct {
    const char* Tip;
    const char* Expected;
  } Cases[] = {
      {"One line", "One line"},
      {"  Indented\n    continued  \n\n  end.  ", "Indented continued end."},
      {"\r\n\r\nCR LF\r\nlines\r\n", "CR LF lines"},
      {"   \n  \n", ""},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(TKvExplorerForm::ReformatTip(QString::fromLatin1(C.Tip)), QString::fromLatin1(C.Expected)) << C.Tip;
}

TEST_F(ExplorerToolbarsTest, TheStartupTipReachesTheMessageViewAsOneLine) {
  // One indented multi-line tip in the store.
  FinalizeTipsStore();
  // In the store's text a backslash and an N stand for a line break, and the tip begins after the
  // equals sign. The C++ literal doubles the backslash so that both characters reach the store.
  TTextString Text(QStringLiteral("Indent=First line\\N    indented second line\\N\\N   third.\r\n"));
  TipsStore().LoadFromStream(Text);
  // The store keeps the breaks and the indentation. Joining the tip to one line is left to the
  // message view's path, which is why the panel and the message differ.
  ASSERT_EQ(TipsStore().CurrentTip(), QStringLiteral("First line\r\n    indented second line\r\n\r\n   third."));
  TipsStore().SetTipsAtStartup(true);
  TipsStore().SetMessageTip(true);
  // The options must be set before this, since the tip is shown while the frame starts.
  Open();
  ASSERT_FALSE(Messages.isEmpty());
  EXPECT_EQ(Messages.first(), QStringLiteral("Did you know: First line indented second line third."));
  EXPECT_GE(MessageViewShown, 1);
  EXPECT_TRUE(Frame()->TipWindow()->isVisible());
  EXPECT_EQ(Frame()->TipWindow()->TipsLabel()->text().left(10), QStringLiteral("First line"));
  // The store took the members' and contents' action tips and moved on to the next tip.
  EXPECT_GT(TipsStore().Count(), 1);
  EXPECT_EQ(TipsStore().Current(), 1);
  // Drops the store with the test's own tip, so that the next test doesn't start with it.
  FinalizeTipsStore();
}

TEST_F(ExplorerToolbarsTest, WithoutStartupOptionsTheTipsStayQuiet) {
  TipsStore().SetTipsAtStartup(false);
  TipsStore().SetMessageTip(false);
  Open();
  EXPECT_FALSE(Frame()->TipWindow()->isVisible());
  // Other messages may arrive during the start; only the tip's opening words are ruled out.
  for (const QString& M : Messages) EXPECT_FALSE(M.startsWith(QStringLiteral("Did you know")));
  // "Tip of the day" moves on and shows the panel.
  const int Before = TipsStore().Current();
  Frame()->FindAction(QStringLiteral("TipWindowAction"))->Execute();
  EXPECT_TRUE(Frame()->TipWindow()->isVisible());
  // With a single tip there is no other one to move to, so the step is checked only when there are
  // more: the tip before the new one must be the one that was current.
  if (TipsStore().Count() > 1) {
    EXPECT_EQ(TipsStore().FindPrevious(), Before);
  }
  // The tip of the day is in the pop-up.
  EXPECT_EQ(Item("TipWindowAction"), Frame()->FindAction(QStringLiteral("TipWindowAction")));
}

TEST_F(ExplorerToolbarsTest, TheTipsHeightIsAtLeastSixty) {
  TipsStore().SetTipsAtStartup(false);
  Open();
  // The panel has to be shown first, so that the heights below are measured on a laid out window.
  Frame()->ShowTipWindow();
  QApplication::processEvents();
  Frame()->SetTipsHeight(140);
  QApplication::processEvents();
  EXPECT_EQ(Frame()->TipsHeight(), 140);
  Frame()->SetTipsHeight(40);
  QApplication::processEvents();
  // At least sixty, and at least what the tip's lines need, so that none is cut.
  const int Least = std::max(60, Frame()->TipWindow()->minimumHeight());
  EXPECT_EQ(Frame()->TipWindow()->height(), Least);
  EXPECT_EQ(Frame()->TipsHeight(), Least);
  // The user drags the splitter down to 20 pixels above the bottom: the least height stays.
  Frame()->SetTipsHeight(150);
  QApplication::processEvents();
  // Handle 1 lies between the first and the second widget; a splitter's handle 0 is never shown.
  QSplitterHandle* Handle = Frame()->TipWindowSplitter()->handle(1);
  const QPoint Grip(Handle->width() / 2, Handle->height() / 2);
  // Enough to leave 20 pixels of the panel: at a height of 150 the mouse goes down by 130.
  const int Down = Frame()->TipWindow()->height() - 20;
  QMouseEvent Press(QEvent::MouseButtonPress, QPointF(Grip), Handle->mapToGlobal(QPointF(Grip)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Handle, &Press);
  const QPointF To(Grip.x(), Grip.y() + Down);
  // A move has no button of its own but carries the left one as held down; without that the
  // splitter would not take it for a drag.
  QMouseEvent Move(QEvent::MouseMove, To, Handle->mapToGlobal(To), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Handle, &Move);
  QMouseEvent Release(QEvent::MouseButtonRelease, To, Handle->mapToGlobal(To), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(Handle, &Release);
  QApplication::processEvents();
  EXPECT_EQ(Frame()->TipWindow()->height(), Least);
  EXPECT_EQ(Frame()->TipsHeight(), Least);
  // Remembered while hidden, and taken again when shown.
  Frame()->TipWindow()->hide();
  // While hidden the panel has no height worth reading, so TipsHeight must answer with the
  // remembered one.
  EXPECT_EQ(Frame()->TipsHeight(), Least);
  Frame()->ShowTipWindow();
  QApplication::processEvents();
  EXPECT_EQ(Frame()->TipWindow()->height(), Least);
}

TEST_F(ExplorerToolbarsTest, TheTipsKeepTheirHeightWhenTheFrameGrows) {
  TipsStore().SetTipsAtStartup(false);
  Open();
  // Set before the panel is shown, so this also covers a height that is only remembered and taken
  // at the next showing.
  Frame()->SetTipsHeight(100);
  Frame()->ShowTipWindow();
  QApplication::processEvents();
  ASSERT_EQ(Frame()->TipWindow()->height(), 100);
  Explorer->Window()->resize(Explorer->Window()->width(), Explorer->Window()->height() + 200);
  QApplication::processEvents();
  // The 200 pixels added to the window go to the panes above the tips.
  EXPECT_EQ(Frame()->TipWindow()->height(), 100);
}

TEST_F(ExplorerToolbarsTest, ScreenshotOfTheTipsPanel) {
  TipsStore().SetTipsAtStartup(true);
  Open();
  // The start has already moved the store on, so the first tip is made current again and the
  // picture shows the same tip each time.
  TipsStore().SetCurrent(0);
  Frame()->TipWindow()->UpdateTip();
  Frame()->ShowTipWindow();
  QApplication::processEvents();
  ASSERT_TRUE(Frame()->TipWindow()->isVisible());
  EXPECT_FALSE(SaveScreenshot(Explorer->Window(), QStringLiteral("TKvExplorerForm-tips")).isEmpty());
}

// --- repairs --------------------------------------------------------------------------------

TEST_F(ExplorerToolbarsTest, FixPopupRestoresAReplacedPopupOnTheTimer) {
  Open();
  // The start of the frame may have written messages, and the checks below compare the whole list.
  Messages.clear();
  // Nothing to fix: no message.
  Frame()->FixPopup();
  EXPECT_TRUE(Messages.isEmpty());
  QMenu Foreign;
  // Stands for something else having put its own menu on the list. The repair must bring back the
  // frame's own pop-up and report it once.
  Frame()->SetDetailsListPopup(&Foreign);
  Frame()->PopupTimerTimer();
  EXPECT_EQ(Frame()->DetailsListPopup(), Frame()->DetailsPopup());
  EXPECT_EQ(Messages, QStringList{QStringLiteral("Fixed Explorer popup")});
  // A lost context menu comes back on the timer's tick.
  Messages.clear();
  // With this policy Qt no longer emits the signal for a custom context menu, so the list's pop-up
  // would not open.
  Frame()->DetailsList()->setContextMenuPolicy(Qt::DefaultContextMenu);
  // Goes through the timer itself this time and not through a direct call. Exactly one message is
  // expected over both steps: once the list is repaired, a further tick finds nothing to do and
  // stays quiet.
  Advance(10000);
  Advance(10000);
  EXPECT_EQ(Frame()->DetailsList()->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(Messages, QStringList{QStringLiteral("Fixed Explorer popup")});
}

TEST_F(ExplorerToolbarsTest, CheckContentsVisibilityShowsAPaneWhoseWindowWentInvisible) {
  Open();
  Frame()->CheckContentsVisibility();
  // The trace line is written only when something was repaired, so a healthy frame must leave
  // none.
  EXPECT_FALSE(Trace().contains(QStringLiteral("Fixing contents visibilty")));
  // The pane is marked visible, its window is not (its splitter was hidden behind its back).
  Frame()->VSplitter()->hide();
  ASSERT_FALSE(Frame()->ContentsPnl()->isHidden());
  Frame()->CheckContentsVisibility();
  EXPECT_TRUE(Trace().contains(QStringLiteral("Fixing contents visibilty")));
  EXPECT_FALSE(Frame()->ContentsPnl()->isHidden());
  // The pane was never marked hidden, so showing its splitter again is enough to make it visible.
  Frame()->VSplitter()->show();
  EXPECT_TRUE(Frame()->ContentsPnl()->isVisible());
}

}  // namespace
}  // namespace kyx::test
