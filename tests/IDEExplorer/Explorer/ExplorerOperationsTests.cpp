// The explorer's operations table and usage counting (a spy over the whole action table), the
// storage of its shortcuts and the "Explorer Shortcuts" options page, in the test host over
// the stand-in IDE.
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Caches/ModuleCaches.h"
#include "Common/RegUtils.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/KeyBindFrames.h"
#include "Engine/PropLinks.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "IDEExplorer/Explorer/ExplorerOperations.h"
#include "IDEExplorer/Explorer/ExplorerShortcutsFrm.h"
#include "IDEExplorer/KyxWizardSubsystem.h"
#include "Options/Kyx.Options.Form.h"
#include "Parser/KyxMetrics.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Menus.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/UsageLogger.h"
#include "World/FormStates.h"
#include "support/gui/GuiTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// The expected text in tests/data/explorer/golden/<Name>; KYX_UPDATE_GOLDEN writes it instead.
::testing::AssertionResult OperationsMatchGolden(const QString& Name, const QString& Actual) {
  // The result is an AssertionResult rather than a bool, so EXPECT_TRUE around the call prints the
  // reason or both texts when it fails.
  const QString Path = TestDataDir() + QStringLiteral("/explorer/golden/") + Name;
  // Only the variable's presence counts, not its value. In this mode Actual is written without any
  // comparison and the check succeeds, so such a run proves nothing about the text.
  if (qEnvironmentVariableIsSet("KYX_UPDATE_GOLDEN")) {
    QFile F(Path);
    if (!F.open(QIODevice::WriteOnly)) return ::testing::AssertionFailure() << "cannot write " << Path.toStdString();
    F.write(Actual.toUtf8());
    return ::testing::AssertionSuccess();
  }
  // Read without QIODevice::Text, just as it is written above, so line ends are not translated: a
  // golden file saved with CRLF does not equal text built with plain newlines.
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "no golden file " << Path.toStdString();
  const QString Expected = QString::fromUtf8(F.readAll());
  if (Expected == Actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Name.toStdString() << ": expected\n"
                                       << Expected.toStdString() << "actual\n"
                                       << Actual.toStdString();
}

// The order here is the order of the sections in ShortcutKeysListing, so changing it changes the
// registry golden and the "missing" texts that the tests spell out.
const char* const ShortcutKeys[] = {"MainShortcutsEx", "ContentsShortcutsEx", "DetailsShortcutsEx", "DocShortcutsEx"};

// The four shortcut keys below "\Explorer" as text: "[key]" (or "[key] missing"), then one line
// per value, "name=value".
QString ShortcutKeysListing() {
  QStringList Lines;
  for (const char* Key : ShortcutKeys) {
    TRegistry R;
    const QString Path = KyxProductRegistryKey() + QStringLiteral("\\Explorer\\") + QLatin1StringView(Key);
    // An absent key gets its own line instead of being skipped, which keeps it distinct from a key
    // that exists without values: that one gives just "[key]".
    if (!R.OpenKeyReadOnly(Path)) {
      Lines << QStringLiteral("[%1] missing").arg(QLatin1StringView(Key));
      continue;
    }
    Lines << QStringLiteral("[%1]").arg(QLatin1StringView(Key));
    TStringList Names;
    R.GetValueNames(&Names);
    QStringList Values;
    for (int I = 0; I < Names.Count(); ++I) Values << Names[I] + u'=' + R.ReadString(Names[I]);
    // The registry promises no order for value names, so the lines are sorted within each key to
    // keep the listing comparable with a fixed text.
    Values.sort();
    Lines << Values;
  }
  // The join puts newlines only between lines; the one added here ends the last line, as the
  // expected texts do.
  return Lines.join(u'\n') + u'\n';
}

// Brings up the trackers, the options and a usage logger with the operations defined, but no
// explorer and no page. A test calls Open() and MakePage() as it needs them, which also lets it
// choose their order or leave the explorer out.
class ExplorerOperationsTest : public TopModuleTrackerTestBase {
protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    InitializeKyxMetrics();
    InitializePropLinks();
    CurrentEntityTrackerStartUp();
    KyxMetricsOptions()->SetForceVisible(false);
    // The options object outlives the test, so the two values changed here are kept and put back
    // in TearDown. Fixing the mode and the layout gives each test the same starting frame.
    FSavedMode = JarnexOptions()->ContentsDisplayMode();
    FSavedLayout = JarnexOptions()->Layout();
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    JarnexOptions()->SetLayout(0);
    UsageLoggerStartUp();
    // Must follow UsageLoggerStartUp(): without a logger this call defines nothing, and the
    // entries the tests look up would not exist.
    DefineExplorerOperations();
  }
  void TearDown() override {
    // The page and the explorer go first, while the logger, the options and the trackers they were
    // made with still exist. Leaving them to the fixture's destructor would destroy them only
    // after all of those had been shut down.
    Page.reset();
    Explorer.reset();
    AddinSubsystems().SetWizards(nullptr);
    UsageLoggerShutDown();
    JarnexOptions()->SetContentsDisplayMode(FSavedMode);
    JarnexOptions()->SetLayout(FSavedLayout);
    // Removes the whole key, so shortcuts saved by one test are not loaded by the next test's
    // explorer and the tests that expect "missing" keys start without them.
    TRegistry R;
    R.DeleteKey(KyxProductRegistryKey() + QStringLiteral("\\Explorer"));
    CurrentEntityTrackerShutDown();
    FinalizePropLinks();
    FinalizeKyxMetrics();
    TopModuleTrackerTestBase::TearDown();
  }

  // tests/data/explorer/Explorer.pas in the editor and the explorer shown on it.
  void Open() {
    // The gtest ASSERT macros return from the function they stand in, which is why this helper
    // returns void.
    QFile F(TestDataDir() + QStringLiteral("/explorer/Explorer.pas"));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("Explorer.pas")), F.readAll().toStdString());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    ASSERT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    // Made only after the module is synchronized and its buffer is the current one, so that the
    // explorer comes up on parsed code.
    Explorer = std::make_unique<TExplorerTestHost>();
    Explorer->Show();
  }
  // Goes through Explorer without a check, so it and the helpers built on it need Open(), or a
  // host made by the test itself, to have run first.
  TKvExplorerForm* Frame() const { return Explorer->Frame(); }
  TCustomAction* Action(const char* Name) const { return Frame()->FindAction(QLatin1StringView(Name)); }
  // Gives null for an operation the logger does not know, which the spy test uses to tell
  // uncounted actions. The logger itself must be running.
  const TUsageLogEntry* Entry(const QString& Operation) const {
    const int Index = UsageLogger()->FindOperation(Operation);
    return Index < 0 ? nullptr : UsageLogger()->Entries(Index);
  }
  // Searches each top-level node depth first, a parent before its children, and takes the first
  // node whose text matches exactly. With equal texts the one higher up in the tree wins; with
  // none the test is marked failed and the selection stays as it was.
  void SelectNode(const QString& Text) {
    TTreeViewEx* Tree = Frame()->ContentsTree();
    // A std::function rather than a plain lambda, because the body has to call itself by name to
    // go down into the children.
    const std::function<TTreeNode*(TTreeNode*)> Find = [&](TTreeNode* N) -> TTreeNode* {
      if (N->Text() == Text) return N;
      for (int I = 0; I < N->Count(); ++I)
        if (TTreeNode* Found = Find(N->Item(I))) return Found;
      return nullptr;
    };
    for (int I = 0; I < Tree->topLevelItemCount(); ++I)
      if (TTreeNode* Found = Find(static_cast<TTreeNode*>(Tree->topLevelItem(I)))) {
        Tree->SetSelected(Found);
        return;
      }
    ADD_FAILURE() << "no node " << Text.toStdString();
  }
  // The same index is used for the code item and for the list row, so this relies on both being in
  // the same order. Entries without a code item are passed over.
  void SelectRow(const QString& Name) {
    for (int I = 0; I < Frame()->Details().Count(); ++I)
      if (Frame()->Details().CodeItems(I) && Frame()->Details().CodeItems(I)->Name() == Name) {
        TListView* List = Frame()->DetailsList();
        // The old selection is cleared first, so the commands see exactly one selected row, which
        // then also gets the focus.
        List->ClearSelection();
        List->Items().Item(I)->SetSelected(true);
        List->SetItemFocused(List->Items().Item(I));
        return;
      }
    ADD_FAILURE() << "no row " << Name.toStdString();
  }

  // A shortcuts page as the options dialog makes it.
  TKyxExplorerShortcutsForm* MakePage() {
    // Resetting destroys an earlier page, so a second call gives a fresh one that can know only
    // what was stored. There is no parent, which leaves Page as the sole owner. LoadSettings is
    // left to the caller.
    Page.reset(TBaseFrame::Create<TKyxExplorerShortcutsForm>(nullptr));
    Page->resize(480, 420);
    Page->Initialize();
    return Page.get();
  }
  // The bindings list's row of Caption in the page.
  TListItem* RowOf(const QString& Caption) const {
    // Rows are found by their caption, and the first match wins. A missing row marks the test
    // failed and gives null, which both callers below check for.
    TKeyBindingsListView* List = Page->KeyBindingsFrame()->ListView();
    for (int I = 0; I < List->Items().Count(); ++I)
      if (List->Items().Item(I)->Caption() == Caption) return List->Items().Item(I);
    ADD_FAILURE() << "no row " << Caption.toStdString();
    return nullptr;
  }
  void SetRowShortCut(const QString& Caption, TShortCut Value) const {
    if (TListItem* Row = RowOf(Caption)) Page->KeyBindingsFrame()->ListView()->SetRowShortCut(Row, Value);
  }
  // Gives 0 for a missing row, after RowOf has already reported the failure.
  TShortCut RowShortCut(const QString& Caption) const {
    TListItem* Row = RowOf(Caption);
    return Row ? Page->KeyBindingsFrame()->ListView()->ShortCutOfRow(Row) : 0;
  }
  void ChooseList(int Index) {
    // Qt emits activated only when the user picks an item, not when the index is set from code, so
    // the signal is sent by hand, after the index, to act as a real choice would.
    Page->ActionsCombo()->setCurrentIndex(Index);
    Q_EMIT Page->ActionsCombo()->activated(Index);
  }

  std::unique_ptr<TExplorerTestHost> Explorer;
  std::unique_ptr<TKyxExplorerShortcutsForm> Page;
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;

private:
  TContentsDisplayMode FSavedMode = dmCode;
  int FSavedLayout = 0;
};

// --- the operations table -------------------------------------------------------------------

TEST_F(ExplorerOperationsTest, TheOperationsTableEqualsItsGolden) {
  const QStringList Lines = ExplorerOperationLines();
  // Of these, 118 belong to the actions of the three counted lists (13 + 34 + 71, see the spy
  // test). The other 6 are operations that are not actions, such as "Change Visibility".
  EXPECT_EQ(Lines.size(), 124);
  EXPECT_TRUE(OperationsMatchGolden(QStringLiteral("ExplorerOperations.txt"), Lines.join(u'\n') + u'\n'));
  // Defined with the logger: every line once, with its group and description.
  ASSERT_EQ(UsageLogger()->Count(), 124);
  // Compares by position, so the logger must hold the operations in the order of the table. The
  // ASSERT on the count above keeps the index in range.
  for (int I = 0; I < Lines.size(); ++I) {
    QString Group;
    QString Operation;
    QString Description;
    ASSERT_TRUE(SplitExplorerOperation(Lines[I], Group, Operation, Description)) << Lines[I].toStdString();
    const TUsageLogEntry* E = UsageLogger()->Entries(I);
    EXPECT_EQ(E->Group, Group);
    EXPECT_EQ(E->Operation, Operation);
    EXPECT_EQ(E->Description, Description);
  }
}

// The first two "=" separate the three fields and later ones belong to the description, so
// "G=Op=a=b" gives "a=b". The description may be empty, but its separator must be there: "G=Op="
// splits and "G=Op" does not.
TEST_F(ExplorerOperationsTest, SplittingATableLine) {
  const struct {
    const char* Line;
    bool Ok;
    const char* Group;
    const char* Operation;
    const char* Description;
  } Cases[] = {
      {"Explorer Main=LayoutAction=Toggle Layout", true, "Explorer Main", "LayoutAction", "Toggle Layout"},
      {"G=Op=a=b", true, "G", "Op", "a=b"},
      {"G=Op=", true, "G", "Op", ""},
      {"G=Op", false, "", "", ""},
      {"no separator", false, "", "", ""},
  };
  for (const auto& C : Cases) {
    QString G;
    QString O;
    QString D;
    EXPECT_EQ(SplitExplorerOperation(QString::fromLatin1(C.Line), G, O, D), C.Ok) << C.Line;
    // After a failed split the three output strings are not checked, so the test sets no rule for
    // what they hold.
    if (!C.Ok) continue;
    EXPECT_EQ(G, QLatin1StringView(C.Group));
    EXPECT_EQ(O, QLatin1StringView(C.Operation));
    EXPECT_EQ(D, QLatin1StringView(C.Description));
  }
}

TEST_F(ExplorerOperationsTest, WithoutALoggerNothingIsDefinedOrCounted) {
  // Stops the logger that SetUp started, so that defining the operations, making the frame and
  // running an action all happen without one.
  UsageLoggerShutDown();
  DefineExplorerOperations();
  EXPECT_EQ(UsageLogger(), nullptr);
  Open();
  int Runs = 0;
  // Replaces the action's own handler, so only the run is counted and no real refresh takes place.
  Action("RefreshAction")->OnExecute = [&](TObject*) { ++Runs; };
  Action("RefreshAction")->SetEnabled(true);
  EXPECT_TRUE(Action("RefreshAction")->Execute());
  EXPECT_EQ(Runs, 1);
  // Started again so that the shutdown in TearDown finds a logger, as after the other tests.
  UsageLoggerStartUp();
}

// --- the usage spy --------------------------------------------------------------------------

// Every action of the three counted lists, executed once with a spy for its own handler: each
// counts one use under its name and the frame's language (Pascal), before its own handler runs;
// the two in-place renames count nothing; the filter and contents-order actions are not counted.
// (The table as it stands; commands that later parts add to it are covered by the same loop.)
TEST_F(ExplorerOperationsTest, EveryCountedActionCountsOneUseUnderItsNameAndLanguage) {
  Open();
  // The counts below are read at lanPascal, so they mean something only if the frame reports that
  // language.
  ASSERT_EQ(Frame()->UsageLanguageIndex(), int(lanPascal));
  int Counted = 0;
  for (const TExplorerActionDef& Def : ExplorerActionTable()) {
    const QString Name = QString::fromLatin1(Def.Name);
    SCOPED_TRACE(Def.Name);
    TCustomAction* A = Frame()->FindAction(Name);
    ASSERT_NE(A, nullptr);
    int OwnRuns = 0;
    // Stays at -1 if the handler does not run or the action has no entry, so it cannot be mistaken
    // for a real count.
    int LoggedBefore = -1;
    // Looked up before the run and read again inside the handler. The check below that the number
    // of entries has not changed shows that no entry was added in between.
    const TUsageLogEntry* E = Entry(Name);
    // Without its update handler the action cannot be disabled or hidden again for lack of a
    // suitable selection, so the two settings below hold until Execute.
    A->OnUpdate = nullptr;
    // Captures locals of this pass by reference, so the action must not run its handler again once
    // the pass is over.
    A->OnExecute = [&](TObject*) {
      ++OwnRuns;
      LoggedBefore = E ? E->Count[lanPascal] : -1;
    };
    A->SetVisible(true);
    A->SetEnabled(true);
    const int Entries = UsageLogger()->Count();
    EXPECT_TRUE(A->Execute());
    EXPECT_EQ(OwnRuns, 1);
    // Running an action must not add an operation: a name missing from the operations table would
    // show up here as an extra entry.
    EXPECT_EQ(UsageLogger()->Count(), Entries);
    const bool IsCounted = Def.List == xalMain || Def.List == xalContents || Def.List == xalDetails;
    if (!IsCounted) {
      EXPECT_EQ(E, nullptr);
      continue;
    }
    ASSERT_NE(E, nullptr);
    EXPECT_EQ(E->Group, ExplorerOperationGroup(Def.List));
    // The renames do have entries, so the lookup and the group check above apply to them too, but
    // their total must stay 0 and they are left out of Counted.
    if (Name == QStringLiteral("RenameClassAction") || Name == QStringLiteral("RenameMemberAction")) {
      EXPECT_EQ(E->Total(), 0);
      continue;
    }
    EXPECT_EQ(E->Count[lanPascal], 1);
    EXPECT_EQ(E->Count[lanUndefined], 0);
    // Counted before the action's own handler ran.
    EXPECT_EQ(LoggedBefore, 1);
    ++Counted;
  }
  // The sizes of the three counted lists less the two renames, 116 in all. An action added to one
  // of these lists changes this sum and the 124 in the table test.
  EXPECT_EQ(Counted, 13 + 34 + 71 - 2);
  // A disabled action counts nothing.
  TCustomAction* Refresh = Action("RefreshAction");
  Refresh->SetEnabled(false);
  EXPECT_FALSE(Refresh->Execute());
  // Still the single use from the loop above; the refused Execute added nothing in any language.
  EXPECT_EQ(Entry(QStringLiteral("RefreshAction"))->Total(), 1);
}

// The operations that are not actions are counted by their commands.
TEST_F(ExplorerOperationsTest, TheNonActionOperationsAreCountedByTheirCommands) {
  Open();
  // The class is selected before the member, because the rows searched by SelectRow are those
  // shown for the selected node.
  SelectNode(QStringLiteral("TOuter"));
  SelectRow(QStringLiteral("FName"));
  // Runs the popup's own preparation, as opening the menu would, before the visibility items are
  // looked up and tested for being enabled.
  Frame()->DetailsPopupPopup();
  QAction* Public = nullptr;
  for (QAction* A : Frame()->VisibilityMenu()->actions())
    if (A->text() == QStringLiteral("public")) Public = A;
  ASSERT_NE(Public, nullptr);
  ASSERT_TRUE(Public->isEnabled());
  Public->trigger();
  EXPECT_EQ(Entry(QStringLiteral("Change Visibility"))->Count[lanPascal], 1);
  EXPECT_EQ(Entry(QStringLiteral("Change Visibility"))->Group, QStringLiteral("Members View"));
  // "Show Related Classes" counts its action and the related-classes operation.
  Explorer->Frame()->ExplorerChange(nullptr);
  // Selected anew after ExplorerChange, so the command has its class whatever that call did to the
  // tree.
  SelectNode(QStringLiteral("TOuter"));
  Action("RelatedClassesAction")->Execute();
  EXPECT_EQ(Entry(QStringLiteral("RelatedClassesAction"))->Total(), 1);
  EXPECT_EQ(Entry(QStringLiteral("Related Classes"))->Total(), 1);
  EXPECT_EQ(Entry(QStringLiteral("Related Classes"))->Group, QStringLiteral("Contents View"));
}

// --- shortcuts ------------------------------------------------------------------------------

TEST_F(ExplorerOperationsTest, SaveShortcutsWritesTheFourListsAndLoadStateReadsThemBack) {
  // Installed before Open() in the two tests that save or read the documentation commands'
  // shortcuts; TearDown takes it out again.
  AddinSubsystems().SetWizards(std::make_unique<TKyxWizardSubsystem>());
  Open();
  ASSERT_NE(Frame()->GetDocEditorActions(), nullptr);
  ASSERT_GT(Frame()->GetDocEditorActions()->ActionCount(), 0);
  TCustomAction* DocAction = Frame()->GetDocEditorActions()->Actions(0);
  // The name is copied because the action is destroyed with the first frame. It is what finds the
  // matching action in the second one.
  const QString DocName = DocAction->objectName();
  // VK_F1 + 4 is the code of F5, so this is Ctrl+F5.
  Action("RefreshAction")->SetShortCut(ShortCut(VK_F1 + 4, {ssCtrl}));
  Action("AddClassAction")->SetShortCut(ShortCut('K', {ssCtrl, ssShift}));
  DocAction->SetShortCut(ShortCut('D', {ssCtrl, ssAlt}));
  Frame()->SaveShortcuts();
  // All four keys must exist, including the one for the details list, where this test changed no
  // shortcut.
  for (const char* Key : ShortcutKeys) {
    TRegistry R;
    EXPECT_TRUE(R.OpenKeyReadOnly(KyxProductRegistryKey() + QStringLiteral("\\Explorer\\") + QLatin1StringView(Key)))
        << Key;
  }
  // A new frame reads them back, the documentation frame's too.
  Explorer.reset();
  // The first host is destroyed before this one is made, so the shortcuts cannot come from its
  // actions and have to be read from storage.
  Explorer = std::make_unique<TExplorerTestHost>(false);
  Explorer->Show();
  EXPECT_EQ(Action("RefreshAction")->ShortCut(), ShortCut(VK_F1 + 4, {ssCtrl}));
  EXPECT_EQ(Action("AddClassAction")->ShortCut(), ShortCut('K', {ssCtrl, ssShift}));
  TActionList* Doc = Frame()->GetDocEditorActions();
  TCustomAction* Back = nullptr;
  for (int I = 0; I < Doc->ActionCount(); ++I)
    if (Doc->Actions(I)->objectName() == DocName) Back = Doc->Actions(I);
  ASSERT_NE(Back, nullptr);
  EXPECT_EQ(Back->ShortCut(), ShortCut('D', {ssCtrl, ssAlt}));
}

TEST_F(ExplorerOperationsTest, TheShortcutsPageClass) {
  // The class object answers for the page's name, caption and place below "KeyBindings" without a
  // page or an explorer being made.
  TOptionsFrameClass C = TKyxExplorerShortcutsForm::Class();
  EXPECT_EQ(C->ClassName(), QStringLiteral("TKyxExplorerShortcutsForm"));
  EXPECT_EQ(C->Description(), QStringLiteral("Explorer Shortcuts"));
  EXPECT_EQ(C->OptionsID(), QStringLiteral("ExplorerShortcuts"));
  EXPECT_EQ(C->OptionsParent(), QStringLiteral("KeyBindings"));
}

TEST_F(ExplorerOperationsTest, SwitchingListsKeepsTheEditsAndApplyWritesAllFourKeys) {
  AddinSubsystems().SetWizards(std::make_unique<TKyxWizardSubsystem>());
  Open();
  MakePage();
  Page->LoadSettings();
  // The page itself is not shown here. isVisibleTo asks whether the frame would be visible if the
  // page were, where isVisible would be false in any case.
  ASSERT_TRUE(Page->KeyBindingsFrame()->isVisibleTo(Page.get()));
  EXPECT_EQ(Page->ActionsCombo()->count(), 4);
  EXPECT_EQ(Page->ActionsCombo()->itemText(0), QStringLiteral("Contents (classes) commands"));
  EXPECT_EQ(Page->ActionsCombo()->itemText(3), QStringLiteral("Documentation commands"));
  // The page starts with the contents list at index 0, while the general commands are at 2. This
  // order differs from ShortcutKeys, where the main key comes first, so the two indexes must not
  // be mixed.
  EXPECT_EQ(Page->CurActions(), 0);
  // Each action of the list has a row, whether or not it has a shortcut.
  EXPECT_EQ(Page->KeyBindingsFrame()->ListView()->Items().Count(), Frame()->ActionListOf(xalContents)->ActionCount());
  // Contents: an edit; then General: another; then back.
  const TShortCut AddClassKey = ShortCut('K', {ssCtrl, ssShift});
  const TShortCut FindKey = ShortCut('F', {ssCtrl, ssAlt});
  SetRowShortCut(QStringLiteral("Add Class"), AddClassKey);
  // Choosing another list refills the rows, so the edit just made survives only if the page keeps
  // it for the list being left.
  ChooseList(2);
  EXPECT_EQ(Page->CurActions(), 2);
  EXPECT_EQ(Page->KeyBindingsFrame()->ListView()->Items().Count(), Frame()->ActionListOf(xalMain)->ActionCount());
  SetRowShortCut(QStringLiteral("IDE Find"), FindKey);
  ChooseList(0);
  // Read from rows filled anew, which shows that the pending edit is put back rather than the
  // action's current shortcut.
  EXPECT_EQ(RowShortCut(QStringLiteral("Add Class")), AddClassKey);
  ChooseList(2);
  EXPECT_EQ(RowShortCut(QStringLiteral("IDE Find")), FindKey);
  // Nothing reached the actions yet.
  EXPECT_NE(Action("AddClassAction")->ShortCut(), AddClassKey);
  EXPECT_NE(Action("IDEFindAction")->ShortCut(), FindKey);
  // One call has two effects, checked in turn: the running explorer's actions get the new
  // shortcuts, and the registry keys are written, those of the lists never opened here included.
  Page->ApplySettings();
  EXPECT_EQ(Action("AddClassAction")->ShortCut(), AddClassKey);
  EXPECT_EQ(Action("IDEFindAction")->ShortCut(), FindKey);
  EXPECT_TRUE(OperationsMatchGolden(QStringLiteral("ShortcutsPage.registry.txt"), ShortcutKeysListing()));
}

TEST_F(ExplorerOperationsTest, WithoutAnExplorerThePageOffersTheSingleItem) {
  MakePage();
  // SetUp makes no explorer, and the page depends on that: with this pointer set it would offer
  // the four lists.
  ASSERT_EQ(KvExplorerForm, nullptr);
  Page->LoadSettings();
  ASSERT_EQ(Page->ActionsCombo()->count(), 1);
  EXPECT_EQ(Page->ActionsCombo()->itemText(0), QStringLiteral("Explorer must be visible to modify shortcuts."));
  EXPECT_FALSE(Page->KeyBindingsFrame()->isVisibleTo(Page.get()));
  Page->SetSortOnCommand(true);
  // Must work without an explorer to take shortcuts from: no shortcut key may appear, not even an
  // empty one.
  Page->ApplySettings();
  EXPECT_EQ(ShortcutKeysListing(), QStringLiteral("[MainShortcutsEx] missing\n[ContentsShortcutsEx] missing\n"
                                                  "[DetailsShortcutsEx] missing\n[DocShortcutsEx] missing\n"));
  // The sort setting was stored all the same.
  MakePage();
  EXPECT_TRUE(Page->SortOnCommand());
  // Stored as false again, so the changed setting does not carry over into other tests.
  Page->SetSortOnCommand(false);
  Page->ApplySettings();
  // An explorer made later: the page offers its four lists again.
  Open();
  // The same page is loaded again, so this also checks that the single item is replaced and the
  // hidden bindings frame comes back.
  Page->LoadSettings();
  EXPECT_EQ(Page->ActionsCombo()->count(), 4);
  EXPECT_TRUE(Page->KeyBindingsFrame()->isVisibleTo(Page.get()));
}

// The explorer destroyed between Load and Apply: its actions are gone with it, so nothing is
// written into actions or shortcut keys; the sort setting is stored.
TEST_F(ExplorerOperationsTest, AnExplorerDestroyedBetweenLoadAndApplyGetsNothingWritten) {
  Open();
  MakePage();
  Page->LoadSettings();
  SetRowShortCut(QStringLiteral("Add Class"), ShortCut('K', {ssCtrl, ssShift}));
  // Leaving the first list moves its edit into what the page keeps, while the edit made next is
  // still only in the visible rows. Apply thus meets pending edits of both kinds.
  ChooseList(1);
  SetRowShortCut(QStringLiteral("Refresh"), ShortCut('R', {ssCtrl, ssAlt}));
  Page->SetSortOnCommand(true);
  Explorer.reset();
  ASSERT_EQ(KvExplorerForm, nullptr);
  {
    // Removes whatever was stored up to here, so a key found afterwards can only have been written
    // by ApplySettings. The block closes the registry object before that call.
    TRegistry R;
    R.DeleteKey(KyxProductRegistryKey() + QStringLiteral("\\Explorer"));
  }
  Page->ApplySettings();
  EXPECT_EQ(ShortcutKeysListing(), QStringLiteral("[MainShortcutsEx] missing\n[ContentsShortcutsEx] missing\n"
                                                  "[DetailsShortcutsEx] missing\n[DocShortcutsEx] missing\n"));
  MakePage();
  EXPECT_TRUE(Page->SortOnCommand());
  Page->SetSortOnCommand(false);
  Page->ApplySettings();
  // A new explorer keeps its default shortcuts.
  Open();
  // The explorer opened here is a new one, so an edit that had been stored in spite of the checks
  // above would show up in its actions.
  EXPECT_NE(Action("AddClassAction")->ShortCut(), ShortCut('K', {ssCtrl, ssShift}));
  EXPECT_NE(Action("RefreshAction")->ShortCut(), ShortCut('R', {ssCtrl, ssAlt}));
}

TEST_F(ExplorerOperationsTest, ScreenshotOfTheContentsCommands) {
  Open();
  MakePage();
  Page->LoadSettings();
  Page->show();
  // A window may be grabbed only once it is on the screen, so the test waits for that and stops if
  // it does not happen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
  // Only a non-empty result is required; the picture is not compared with an earlier one.
  EXPECT_FALSE(SaveScreenshot(Page.get(), QStringLiteral("TKyxExplorerShortcutsForm-contents")).isEmpty());
}

}  // namespace
}  // namespace kyx::test
