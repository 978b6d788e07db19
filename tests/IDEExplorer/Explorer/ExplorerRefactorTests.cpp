// The explorer's refactoring, conversion and ordering commands in the test host over the
// stand-in IDE: the "Convert to" matrix, converting, copying and moving members, extracting a
// class, sorting, and the rearrange modes with their move commands; each edit is one undo step
// of the host's buffer.
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Caches/ModuleCaches.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Controls/SizingPanels.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditingHooks.h"
#include "Editing/ModuleEditors.Items.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/FieldToPropertyScripts.h"
#include "Editing/TextHost/Scripting.h"
#include "World/Kyx.Exceptions.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/CodeSnippets.h"
#include "Engine/PropLinks.h"
#include "Engine/SortingOpts.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/Explorer/RearrangeFrm.h"
#include "IDEExplorer/Explorer/SelTgtFrm.h"
#include "Parser/KyxMetrics.h"
#include "Wizards/KyxSorters.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Menus.h"
#include "ToolsApi/UsageLogger.h"
#include "World/AppExceptions.h"
#include "World/Editable.h"
#include "support/gui/GuiTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Read in binary mode, so the golden files have to hold plain LF line ends to match LfText(). A
// file that cannot be opened fails the test but does not stop it: the text then comes back empty
// and the comparison in ExpectRefactorGolden fails too.
QString RefactorGolden(const QString& Name) {
  QFile F(TestDataDir() + QStringLiteral("/explorer/golden/") + Name);
  EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Name.toStdString();
  return QString::fromUtf8(F.readAll());
}

// Returned as raw bytes without any line end conversion, because ExpectOneUndoStep and the
// "nothing changed" checks compare the whole buffer with them. It is also the default text of
// Open, read afresh from disk on each call that passes no text.
QByteArray RefactorFixture() {
  QFile F(TestDataDir() + QStringLiteral("/explorer/Refactor.pas"));
  EXPECT_TRUE(F.open(QIODevice::ReadOnly));
  return F.readAll();
}

// Actual equals the golden file Name; a mismatch leaves the actual text beside the build's
// screenshots ("<Name>.actual") for review.
void ExpectRefactorGolden(const QString& Actual, const QString& Name) {
  const QString Expected = RefactorGolden(Name);
  // EXPECT rather than ASSERT, so that a mismatch goes on to the block below, which writes the
  // actual text to disk.
  EXPECT_EQ(Actual, Expected) << Name.toStdString();
  if (Actual != Expected) {
    QFile F(ScreenshotDir() + QStringLiteral("/") + Name + QStringLiteral(".actual"));
    if (F.open(QIODevice::WriteOnly)) F.write(Actual.toUtf8());
  }
}

// Fixture for the tests that need a live explorer. SetUp builds the engine services, sets the
// global options to a known state and creates the explorer window; Open then loads a unit,
// SelectNode and SelectRows choose what a command acts on, and Run or a direct call on Frame()
// executes it. The options are shared by the whole process, so their earlier values are kept in
// the FSaved fields and put back by TearDown.
class ExplorerRefactorTest : public TopModuleTrackerTestBase {
protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    InitializeKyxMetrics();
    InitializePropLinks();
    InitializeEditable();
    InitializeCodeSnippets();
    InitializeSortingOptions();
    InitializeKyxSorters();
    RegisterScriptedEditors();
    // The scripts and their run counts are static, so what an earlier test left behind is dropped
    // here. Tests that check Runs() or Pending() count from this point.
    TEditorScripts::Clear();
    InstallScriptedFieldToPropertyOptions();
    TFieldToPropertyScripts::Clear();
    // The options are read only after InitializeKyxMetrics and before the first setter below; read
    // any later, the test's own values would be taken for the user's and restored by TearDown.
    FSavedForce = KyxMetricsOptions()->ForceVisible();
    FSavedMode = JarnexOptions()->ContentsDisplayMode();
    FSavedLayout = JarnexOptions()->Layout();
    FSavedDefaultClass = JarnexOptions()->SelectDefaultClass();
    FSavedSortMode = JarnexOptions()->DetailsSortMode();
    KyxMetricsOptions()->SetForceVisible(false);
    // As the IDE does: the writes of one command are one undo step.
    Host.SetUndoGrouping(true);
    // The same starting view for each test: contents and details both in code order, the first
    // layout, and no class selected by default. Tests that look for the first tree node or for
    // neighbouring rows rely on the code order.
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    JarnexOptions()->SetLayout(0);
    JarnexOptions()->SetSelectDefaultClass(false);
    JarnexOptions()->SetDetailsSortMode(moCode);
    // The entity tracker is started before the explorer host is created and shut down after the
    // host is destroyed, so the explorer's whole life falls inside the tracker's.
    CurrentEntityTrackerStartUp();
    Explorer = std::make_unique<TExplorerTestHost>();
  }
  void TearDown() override {
    // The window goes first, while the trackers, the options and the engine services it may still
    // use exist. The finalizers further down run in the reverse order of their initializers in
    // SetUp, and the options are restored before the metrics that hold them are finalized.
    Explorer.reset();
    CurrentEntityTrackerShutDown();
    UninstallScriptedFieldToPropertyOptions();
    UnregisterScriptedEditors();
    KyxMetricsOptions()->SetForceVisible(FSavedForce);
    JarnexOptions()->SetContentsDisplayMode(FSavedMode);
    JarnexOptions()->SetLayout(FSavedLayout);
    JarnexOptions()->SetSelectDefaultClass(FSavedDefaultClass);
    JarnexOptions()->SetDetailsSortMode(FSavedSortMode);
    ResetAddinSubsystems();
    FinalizeKyxSorters();
    FinalizeSortingOptions();
    FinalizeCodeSnippets();
    FinalizePropLinks();
    FinalizeKyxMetrics();
    TopModuleTrackerTestBase::TearDown();
  }

  // Puts Text into a buffer named FileName in the test's directory, makes it the top module and
  // waits for the explorer to show it. The ASSERT leaves only this function, not the calling test,
  // so after a failure here the test goes on and reports further errors of its own.
  void Open(const QString& FileName = QStringLiteral("Refactor.pas"), const QByteArray& Text = RefactorFixture()) {
    Buffer = Host.OpenBuffer(Dir.File(FileName), Text.toStdString());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    // The module is parsed now rather than on a timer, so that the explorer finds a finished
    // module when the host switches to the buffer on the next line.
    ASSERT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    // A test may open more than one buffer; the window is shown for the first and then follows the
    // top module.
    if (!Explorer->Window()->isVisible()) Explorer->Show();
    // The reference for ExpectOneUndoStep and for the checks that nothing was written. A test that
    // starts from a changed text therefore undoes to that text and not to the fixture.
    Original = Text;
  }
  TKvExplorerForm* Frame() const { return Explorer->Frame(); }
  // The buffer's bytes decoded as UTF-8 with their CRLF line ends intact. Use this for comparisons
  // with Original and LfText() for comparisons with golden files.
  QString Text() const { return QString::fromStdString(Host.BufferBytes(Buffer)); }
  QString LfText() const { return Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
  // The buffer's text is Original again after one undo step of the host.
  void ExpectOneUndoStep() {
    // Exactly one Undo is made, so a command that wrote its change in two steps leaves half of it
    // behind and fails the comparison. The call also puts the buffer back to its starting text,
    // which lets a test run several commands one after the other.
    ASSERT_TRUE(Buffer->Undo());
    EXPECT_EQ(Text(), QString::fromUtf8(Original));
  }
  // Lets the cache and the explorer catch up with the buffer.
  void Settle() {
    // Needed after an edit or an undo and before the next command: the module is parsed again, the
    // pending updates get their time, and the frame is refreshed if it still shows the older
    // state. Without it the next command could work on items whose positions belong to the former
    // text.
    if (TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName())) Info->ForceSynchronization();
    Advance(1000);
    Frame()->RefreshWhenStale();
  }
  // Searches depth first, each node before its children, and returns the first node whose text is
  // exactly Text, or null when there is none. Found ends the recursion and both loops, so with
  // equal names the topmost node in the tree wins.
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
  void SelectNode(const QString& Text) {
    TTreeNode* Node = NodeOf(Text);
    ASSERT_NE(Node, nullptr) << Text.toStdString() << "\n" << Frame()->ContentsOutline().toStdString();
    // The change handler is called directly after the selection is set, so the details list
    // follows the node whether or not the tree itself notifies the form. A failed search prints
    // the outline of the tree to show what was there.
    Frame()->ContentsTree()->SetSelected(Node);
    Frame()->ContentsTreeChange(Node);
  }
  // Goes through the display cache and not through the cells of the list, since commands work on
  // the code items behind the rows. Rows without an item are skipped, and of several overloads
  // with one name the first row is returned; -1 means that the name is not shown, for example
  // because a filter hides it.
  int RowOf(const QString& Name) const {
    TDisplayCache& D = Frame()->Details();
    for (int I = 0; I < D.Count(); ++I)
      if (D.CodeItems(I) && D.CodeItems(I)->Name() == Name) return I;
    return -1;
  }
  // Selects the rows of Names, the focus on the last one.
  void SelectRows(const QStringList& Names) {
    TListView* L = Frame()->DetailsList();
    // The former selection is dropped first, so an empty Names leaves no row selected;
    // ConvertToTable uses that for its case without members. If a name is missing, the ASSERT
    // stops here with the rows before it already selected.
    L->ClearSelection();
    for (const QString& Name : Names) {
      const int Row = RowOf(Name);
      ASSERT_GE(Row, 0) << Name.toStdString() << " in " << Frame()->DetailsRows().join(u'|').toStdString();
      L->Items().Item(Row)->SetSelected(true);
      L->SetItemFocused(L->Items().Item(Row));
    }
  }
  // Runs the command as the user would: the actions' states updated first (as on idle), a
  // disabled command does nothing.
  void Run(const char* Action, bool Enabled = true) {
    // Looks the action up by its name and checks the result of Execute against Enabled. Both
    // action updates are needed because a command may belong to the contents tree or to the
    // details list, and its enabled state depends on the selection made just before. A wrong name
    // fails the test without executing anything.
    TCustomAction* A = Frame()->FindAction(QLatin1StringView(Action));
    ASSERT_NE(A, nullptr) << Action;
    Frame()->UpdateContentsActions();
    Frame()->UpdateDetailsActions();
    EXPECT_EQ(A->Execute(), Enabled) << Action << (Enabled ? " did not run" : " ran");
  }
  // The "Convert to" item named Name, after the sub-menu opened.
  QAction* ConvertItem(const char* Name) const {
    for (QAction* A : Frame()->ConvertToMenu()->actions())
      if (A->objectName() == QLatin1StringView(Name)) return A;
    ADD_FAILURE() << Name;
    return nullptr;
  }
  // The states of the five items as text: "+" enabled, "-" disabled, "." hidden.
  QString ConvertStates() const {
    // Emitting aboutToShow makes the form compute the items' states without a menu appearing on
    // the screen. The characters follow the order of the names below, so "-++--" means that Method
    // and Property are offered while Field, Module Procedure and Break up Property are greyed. A
    // missing item gives "?" and a failure from ConvertItem.
    Q_EMIT Frame()->ConvertToMenu()->aboutToShow();
    QString S;
    for (const char* Name :
         {"ConvertToFieldItem", "ConvertToMethodItem", "ConvertToPropertyItem", "ConvertToProcItem", "BreakupPropertyItem"}) {
      QAction* A = ConvertItem(Name);
      S += !A ? u'?' : !A->isVisible() ? u'.' : A->isEnabled() ? u'+' : u'-';
    }
    return S;
  }

  std::unique_ptr<TExplorerTestHost> Explorer;
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;
  QByteArray Original;

private:
  bool FSavedForce = true;
  TContentsDisplayMode FSavedMode = dmCode;
  int FSavedLayout = 0;
  bool FSavedDefaultClass = false;
  TMemberOrder FSavedSortMode = moCode;
};

// --- the "Convert to" matrix ----------------------------------------------------------------

QString StatesText(const TConvertMenuStates& States) {
  // Encodes the computed states with the same characters as ConvertStates does for the real menu,
  // so the two tables can be read side by side. The position in the text is the position in
  // States.
  QString S;
  for (const TConvertItemState& Item : States) S += !Item.Visible ? u'.' : Item.Enabled ? u'+' : u'-';
  return S;
}

// Checks the pure function behind the menu, without a window. The result depends on the source
// kind, on what the editor can convert and on what the container accepts: a field in a class gives
// "-++--", as it is already a field and can become a method or a property. A target the editor
// supports but the case rules out is greyed; a target the editor does not support is hidden.
TEST(ConvertMenuStatesTest, Table) {
  const TCodeItems Convertible{ckProcedure, ckField, ckMethod, ckProperty, ckEvent};
  const TMemberConversionOptions Pascal{Convertible, Convertible, true};
  // No source and no target kinds. The four conversions are then hidden, while Break up Property
  // stays visible but disabled, which gives "....-".
  const TMemberConversionOptions None{};
  const TCodeItems ClassChildren{ckField, ckMethod, ckProperty, ckEvent, ckResClause};
  const TCodeItems InterfaceChildren{ckMethod, ckProperty, ckEvent};
  const TCodeItems ModuleChildren{ckUses, ckProcedure};
  const struct {
    TCodeItemKind Source;
    const TMemberConversionOptions* Options;
    TCodeItems Accepted;
    bool ClassKind;
    const char* States;  // Field, Method, Property, Module Procedure, Break up Property
  } Cases[] = {
      {ckField, &Pascal, ClassChildren, true, "-++--"},
      {ckMethod, &Pascal, ClassChildren, true, "+-++-"},
      {ckProperty, &Pascal, ClassChildren, true, "++--+"},
      {ckEvent, &Pascal, ClassChildren, true, "++--+"},
      {ckNone, &Pascal, ClassChildren, true, "-----"},
      // A method in an interface: no field there.
      {ckMethod, &Pascal, InterfaceChildren, true, "--++-"},
      // A module procedure on the module: nothing to become there but a method of no class.
      {ckProcedure, &Pascal, ModuleChildren, false, "-----"},
      {ckProcedure, &Pascal, ClassChildren, true, "-+-+-"},
      // A kind the editor does not convert counts as none.
      {ckResClause, &Pascal, ClassChildren, true, "-----"},
      // An editor without conversion support shows no conversion.
      {ckField, &None, ClassChildren, true, "....-"},
      {ckMethod, &None, ClassChildren, true, "....-"},
  };
  // Must iterate by reference: the index printed on failure is the distance of C from the start of
  // the array, which a copy would not have.
  for (const auto& C : Cases)
    EXPECT_EQ(StatesText(ConvertMenuStates(C.Source, *C.Options, C.Accepted, C.ClassKind)), QLatin1StringView(C.States))
        << &C - Cases;
  // Only some targets: the others hidden.
  const TMemberConversionOptions FieldsOnly{Convertible, TCodeItems{ckField}, false};
  // The source kind is still convertible, so Field is enabled; the other three conversions are not
  // among the targets and disappear instead of turning grey.
  EXPECT_EQ(StatesText(ConvertMenuStates(ckMethod, FieldsOnly, ClassChildren, true)), QStringLiteral("+...-"));
}

// A multiple selection is converted as a whole, so it has a source kind only when its members all
// share one. No member or a mixture gives ckNone, for which the table above expects "-----".
TEST(ConvertMenuStatesTest, CommonSource) {
  EXPECT_EQ(CommonConversionSource({}), ckNone);
  EXPECT_EQ(CommonConversionSource({ckField}), ckField);
  EXPECT_EQ(CommonConversionSource({ckField, ckField}), ckField);
  EXPECT_EQ(CommonConversionSource({ckField, ckMethod}), ckNone);
}

// The same rules through the real form, where the source kind comes from the selected rows and the
// accepted kinds from the selected node. FWidth with Draw mixes a field and a method and gives
// "-----"; FWidth with FHeight gives the same "-++--" as one field. Opening the menu edits
// nothing, so a single Open serves all cases.
TEST_F(ExplorerRefactorTest, ConvertToTable) {
  Open();
  const struct {
    const char* Node;
    QStringList Rows;
    const char* States;  // Field, Method, Property, Module Procedure, Break up Property
  } Cases[] = {
      {"TShape", {QStringLiteral("FWidth"), QStringLiteral("Draw")}, "-----"},
      {"TShape", {QStringLiteral("FWidth")}, "-++--"},
      {"TShape", {QStringLiteral("FWidth"), QStringLiteral("FHeight")}, "-++--"},
      {"TShape", {QStringLiteral("Name")}, "++--+"},
      {"TShape", {}, "-----"},
      {"TPoint2", {QStringLiteral("Offset")}, "+-++-"},
      {"IShape", {QStringLiteral("Draw")}, "--++-"},
  };
  for (const auto& C : Cases) {
    SelectNode(QLatin1StringView(C.Node));
    SelectRows(C.Rows);
    EXPECT_EQ(ConvertStates(), QLatin1StringView(C.States)) << C.Node << " " << C.Rows.join(u',').toStdString();
  }
}

TEST_F(ExplorerRefactorTest, ConvertToMenuScreenshot) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  // The actions' states as on idle, before the menu opens.
  Frame()->UpdateDetailsActions();
  QMenu* Popup = Frame()->DetailsPopup();
  QMenu* Convert = Frame()->ConvertToMenu();
  // popup() returns at once, unlike exec(), so the test keeps control while the menu is open. The
  // exposure is awaited because the sub-menu is placed by the geometry of its entry in the open
  // parent menu.
  Popup->popup(Frame()->DetailsList()->mapToGlobal(QPoint(40, 30)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Popup));
  Popup->setActiveAction(Convert->menuAction());
  Convert->popup(Popup->mapToGlobal(Popup->actionGeometry(Convert->menuAction()).topRight()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Convert));
  ASSERT_TRUE(ConvertItem("ConvertToPropertyItem")->isEnabled());
  // The window with both menus drawn over it, as the user sees it.
  QPixmap Shot = Explorer->Window()->grab();
  QPainter P(&Shot);
  // Menus are top-level windows and so are not part of the window's own grab. Their positions are
  // global; subtracting the window's origin turns them into coordinates of the pixmap. With the
  // window at (100, 100) and a menu at (140, 130), the menu is drawn at (40, 30).
  const QPoint Origin = Explorer->Window()->mapToGlobal(QPoint(0, 0));
  P.drawPixmap(Popup->pos() - Origin, Popup->grab());
  P.drawPixmap(Convert->pos() - Origin, Convert->grab());
  // Ends the painting before the pixmap is saved, since a pixmap should not be used elsewhere
  // while a painter is active on it.
  P.end();
  EXPECT_FALSE(SaveScreenshot(Shot, QStringLiteral("TKvExplorerForm-convert")).isEmpty());
  Convert->hide();
  Popup->hide();
}

// --- converting ----------------------------------------------------------------------------

TEST_F(ExplorerRefactorTest, ConvertFieldToPropertyIsCountedAndOneUndoStep) {
  UsageLoggerStartUp();
  // The operation is defined before the command runs, and is found again by its name below. The
  // total of 1 shows that converting one member is logged once, not once for each write to the
  // buffer.
  UsageLogger()->DefineOperation(QStringLiteral("Members View"), QStringLiteral("Convert Member"), QString());
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  EXPECT_EQ(ConvertStates(), QStringLiteral("-++--"));
  // Triggered through the menu's QAction and not through Run, so that the connection from the menu
  // item to the conversion is tested as well. The preceding ConvertStates call has brought the
  // item's enabled state up to date; a disabled QAction would ignore the trigger.
  ConvertItem("ConvertToPropertyItem")->trigger();
  EXPECT_EQ(TFieldToPropertyScripts::Runs(), 1);
  const int Op = UsageLogger()->FindOperation(QStringLiteral("Convert Member"));
  ASSERT_GE(Op, 0);
  EXPECT_EQ(UsageLogger()->Entries(Op)->Total(), 1);
  ExpectRefactorGolden(LfText(), QStringLiteral("Refactor.field-to-property.pas"));
  ExpectOneUndoStep();
  // The logger is started by this test alone, so it is shut down here and not in TearDown.
  UsageLoggerShutDown();
}

TEST_F(ExplorerRefactorTest, BreakUpProperty) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  // Name is a property of TShape, one of the two kinds in the states table for which the fifth
  // item is enabled.
  SelectRows({QStringLiteral("Name")});
  EXPECT_EQ(ConvertStates(), QStringLiteral("++--+"));
  ConvertItem("BreakupPropertyItem")->trigger();
  ExpectRefactorGolden(LfText(), QStringLiteral("Refactor.break-up-property.pas"));
  ExpectOneUndoStep();
}

// --- copy to, move to ----------------------------------------------------------------------

// Runs Copy To (Move To with DoMove) on the rows of Class, driving the select target dialog:
// Choose picks a node by its text (nothing when empty) and OK is clicked; when the dialog stays
// open, Cancel closes it. Errors collects what the dialog showed; the result tells whether the
// dialog stayed open after OK.
struct TCopyToRun {
  bool StayedOpen = false;
  QStringList Errors;
  QString Caption;
  QStringList Nodes;          // the dialog's tree as text
  // Taken before Choose is applied, so it tells whether the dialog opened without a preselected
  // target.
  bool NothingSelected = false;
};

class ExplorerCopyToTest : public ExplorerRefactorTest {
protected:
  // DoCopyTo blocks while its dialog is open, so RunModal gets two parts: the call that opens the
  // dialog, and the function that drives it from inside the modal loop. The result is collected in
  // R and judged by the tests. An empty Choose clicks OK on the dialog as it opened, and a
  // Screenshot name saves the dialog with the choice already made.
  TCopyToRun CopyTo(bool DoMove, const QString& Choose, const QString& Screenshot = {}) {
    TCopyToRun R;
    // Errors raised while the dialog handles a click end up in the application's handler and not
    // in the test. They are collected here in place of a message box, which would wait for a user.
    // The handler refers to the local R, so the previous one is put back before the function
    // returns.
    const TExceptionEvent Previous =
        SetApplicationExceptionHandler([&R](const std::exception& E) { R.Errors << ExceptionMessage(E); });
    const bool Drove = RunModal(
        [&] { Frame()->DoCopyTo(DoMove); },
        [&](QWidget* D) {
          auto* Dialog = qobject_cast<TKvSelectTargetForm*>(D);
          if (!Dialog) {
            ADD_FAILURE() << "no select target dialog";
            return;
          }
          EXPECT_EQ(KvSelectTargetForm, Dialog);
          R.Caption = Dialog->windowTitle();
          TTreeViewEx* Tree = Dialog->TreeView();
          // The dialog's tree is coloured as the explorer's own trees are (readable in a dark style).
          EXPECT_EQ(Tree->palette().color(QPalette::Base), Frame()->ContentsTree()->palette().color(QPalette::Base));
          R.NothingSelected = Tree->Selected() == nullptr;
          // Lists parents before their children, in the order shown. The cast to TTreeNode relies
          // on the dialog's tree holding nodes of that type only.
          const std::function<void(QTreeWidgetItem*)> Walk = [&](QTreeWidgetItem* Node) {
            R.Nodes << static_cast<TTreeNode*>(Node)->Text();
            for (int I = 0; I < Node->childCount(); ++I) Walk(Node->child(I));
          };
          for (int I = 0; I < Tree->topLevelItemCount(); ++I) Walk(Tree->topLevelItem(I));
          if (!Choose.isEmpty()) {
            TTreeNode* Found = nullptr;
            const std::function<void(QTreeWidgetItem*)> Find = [&](QTreeWidgetItem* Node) {
              if (static_cast<TTreeNode*>(Node)->Text() == Choose) Found = static_cast<TTreeNode*>(Node);
              for (int I = 0; I < Node->childCount() && !Found; ++I) Find(Node->child(I));
            };
            for (int I = 0; I < Tree->topLevelItemCount() && !Found; ++I) Find(Tree->topLevelItem(I));
            EXPECT_NE(Found, nullptr) << Choose.toStdString();
            Tree->SetSelected(Found);
          }
          if (!Screenshot.isEmpty()) SaveScreenshot(Dialog, Screenshot);
          QTest::mouseClick(Dialog->OKBtn(), Qt::LeftButton);
          // The click is handled before mouseClick returns, so the visibility already shows the
          // outcome: an accepted dialog is hidden, a refused one is still on the screen. Cancel is
          // then needed to leave the modal loop, or DoCopyTo would not return.
          R.StayedOpen = Dialog->isVisible();
          if (R.StayedOpen) QTest::mouseClick(Dialog->CancelBtn(), Qt::LeftButton);
        });
    EXPECT_TRUE(Drove);
    SetApplicationExceptionHandler(Previous);
    return R;
  }
  // Whether an edit session is still open on the top module. Tests expect false after a command
  // whether it succeeded, was cancelled or raised.
  bool Editing() const { return TopModuleTracker()->ModuleLink()->Synchronizer()->Editing(); }
};

TEST_F(ExplorerCopyToTest, OKWithNothingSelectedStaysOpen) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  const TCopyToRun R = CopyTo(false, QString());
  EXPECT_EQ(R.Caption, QStringLiteral("Copy To"));
  EXPECT_TRUE(R.StayedOpen);
  // The refusal comes as an error through the application handler while the dialog stays open, so
  // the user can still pick a target. Cancelling afterwards leaves the text as it was.
  EXPECT_EQ(R.Errors, QStringList{QStringLiteral("No target selected")});
  EXPECT_TRUE(R.NothingSelected);
  // The containers in code order (the enumeration is no node of the contents tree) and the
  // module node.
  EXPECT_EQ(R.Nodes.join(u'|'), QStringLiteral("IShape|TPoint2|TShape|TCanvas|Module"));
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerCopyToTest, MoveOntoTheSourceIsRefused) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  const TCopyToRun R = CopyTo(true, QStringLiteral("TShape"));
  EXPECT_EQ(R.Caption, QStringLiteral("Move To"));
  EXPECT_TRUE(R.StayedOpen);
  // Only a move needs a different target; the next test copies into the same class with success.
  // As with a missing target, the check is made on OK and leaves the dialog open.
  EXPECT_EQ(R.Errors, QStringList{QStringLiteral("Target should be different from source for this operation")});
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerCopyToTest, CopyIntoTheSameClassDuplicates) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  // Area is a method, so the golden file covers both the declaration in the class and the
  // implementation further down. Both writes have to disappear with one undo.
  SelectRows({QStringLiteral("Area")});
  const TCopyToRun R = CopyTo(false, QStringLiteral("TShape"));
  EXPECT_FALSE(R.StayedOpen);
  EXPECT_TRUE(R.Errors.isEmpty()) << R.Errors.join(u'\n').toStdString();
  EXPECT_FALSE(Editing());
  ExpectRefactorGolden(LfText(), QStringLiteral("Refactor.copy-same-class.pas"));
  ExpectOneUndoStep();
}

TEST_F(ExplorerCopyToTest, MoveToAnotherClass) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  // A field and a method together: the field has only a declaration, while the method also has a
  // body whose qualifying class name depends on the target.
  SelectRows({QStringLiteral("FWidth"), QStringLiteral("Area")});
  const TCopyToRun R = CopyTo(true, QStringLiteral("TCanvas"), QStringLiteral("TKvSelectTargetForm-explorer-move"));
  EXPECT_FALSE(R.StayedOpen);
  EXPECT_TRUE(R.Errors.isEmpty()) << R.Errors.join(u'\n').toStdString();
  EXPECT_FALSE(Editing());
  ExpectRefactorGolden(LfText(), QStringLiteral("Refactor.move-to-class.pas"));
  ExpectOneUndoStep();
}

TEST_F(ExplorerCopyToTest, AModuleWithoutContainersShowsTheModuleNodeOnly) {
  Open(QStringLiteral("Plain.pas"), QByteArrayLiteral("unit Plain;\r\n\r\ninterface\r\n\r\nprocedure Helper;\r\n\r\n"
                                                       "implementation\r\n\r\nprocedure Helper;\r\nbegin\r\nend;\r\n\r\nend.\r\n"));
  SelectNode(QStringLiteral("Module"));
  SelectRows({QStringLiteral("Helper")});
  const TCopyToRun R = CopyTo(false, QString());
  EXPECT_EQ(R.Nodes, QStringList{QStringLiteral("Module")});
  EXPECT_TRUE(R.NothingSelected);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerCopyToTest, TheEditIsClosedWhenTheOperationRaises) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  // A field cannot go into an interface: the module editor refuses after the dialog closed.
  bool Raised = false;
  // Silences the application handler during the modal run. The expected exception is caught inside
  // the command function itself, which proves that it left DoCopyTo and was not merely shown by
  // the dialog.
  const TExceptionEvent Previous = SetApplicationExceptionHandler([](const std::exception&) {});
  EXPECT_TRUE(RunModal(
      [&] {
        try {
          Frame()->DoCopyTo(false);
        } catch (const std::exception&) {
          Raised = true;
        }
      },
      [&](QWidget* D) {
        auto* Dialog = qobject_cast<TKvSelectTargetForm*>(D);
        ASSERT_NE(Dialog, nullptr);
        TTreeViewEx* Tree = Dialog->TreeView();
        Tree->SetSelected(static_cast<TTreeNode*>(Tree->topLevelItem(0)));
        // Node 0 is taken by position, so its name is checked before OK is clicked. Should the
        // order of the fixture's types change, this line fails instead of the test copying the
        // field into some other type.
        ASSERT_EQ(Dialog->GetTarget()->Name(), QStringLiteral("IShape"));
        QTest::mouseClick(Dialog->OKBtn(), Qt::LeftButton);
      }));
  SetApplicationExceptionHandler(Previous);
  EXPECT_TRUE(Raised);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

// --- extracting ----------------------------------------------------------------------------

TEST_F(ExplorerRefactorTest, ExtractClassMakesANewClassAndTheMembersStay) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth"), QStringLiteral("Area")});
  // Stands in for the user in the class editor: it names the new class and accepts by returning
  // true. The cast is to a reference, so a part of another type raises instead of being skipped.
  // The script is used up by running, hence Pending() is 0 once the command has shown the editor.
  TEditorScripts::Add(etClassItem, [](TEditable& Part) {
    dynamic_cast<TClassItem&>(Part).SetName(QStringLiteral("TExtracted"));
    return true;
  });
  Run("ExtractClassAction");
  EXPECT_EQ(TEditorScripts::Pending(), 0);
  ExpectRefactorGolden(LfText(), QStringLiteral("Refactor.extract-class.pas"));
  ExpectOneUndoStep();
}

TEST_F(ExplorerRefactorTest, ExtractClassCancelledChangesNothing) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  // Returning false declines the dialog. DoExtractClass is called directly and not through Run, so
  // that an EAbort can be caught here; Pending() still proves that the dialog was reached and the
  // command did not give up earlier.
  TEditorScripts::Add(etClassItem, [](TEditable&) { return false; });
  try {
    Frame()->DoExtractClass(clClass);
  } catch (const EAbort&) {
    // A declined dialog may end the command silently.
  }
  EXPECT_EQ(TEditorScripts::Pending(), 0);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

// --- the method refactorings ---------------------------------------------------------------

TEST_F(ExplorerRefactorTest, MethodRefactoringsReachTheModuleEditor) {
  Open();
  // A table of commands with the editor dialogs each must open, in order, and whether the text
  // changes. The rename case stands for "the dialog ran, nothing was written": its wizard is run
  // but no edit may follow.
  const struct {
    const char* Action;
    const char* Row;                // the focused member
    std::vector<uint16_t> Editors;  // the editor dialogs run (accepted as proposed)
    bool Changes;
  } Cases[] = {
      {"FactoryMethodAction", "Draw", {}, true},
      {"ParamObjectAction", "Area", {etClassItem}, true},
      {"MethodObjectAction", "Area", {etClassItem}, true},
      // The parameter wizard accepted unchanged changes nothing.
      {"RenameParamAction", "Area", {etParameterWizard}, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Action);
    // The previous case ended with an undo, so the module has to be parsed again before a node is
    // selected; the nodes and rows are looked up afresh for the same reason.
    Settle();
    SelectNode(QStringLiteral("TShape"));
    SelectRows({QLatin1StringView(C.Row)});
    // Resets the list of editors that ran, since Runs() is compared with this case's list only.
    // The answerer below is likewise made anew in each round, so a question left unanswered is
    // reported under the right command.
    TEditorScripts::Clear();
    TScriptedAnswerer Answerer;
    Run(C.Action);
    EXPECT_EQ(TEditorScripts::Runs(), C.Editors);
    EXPECT_TRUE(Answerer.Failures().isEmpty()) << Answerer.Failures().join(u'|').toStdString();
    EXPECT_EQ(Text() != QString::fromUtf8(Original), C.Changes);
    // Checks the single undo step and at the same time restores the text, so the next case starts
    // from the fixture again.
    if (Text() != QString::fromUtf8(Original)) ExpectOneUndoStep();
  }
}

// --- sorting -------------------------------------------------------------------------------

TEST_F(ExplorerRefactorTest, SortCurrentSortsTheSelectedClass) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  // No row is selected: the command takes its class from the node in the contents tree.
  Run("SortCurrentAction");
  ExpectRefactorGolden(LfText(), QStringLiteral("Refactor.sort-current.pas"));
  ExpectOneUndoStep();
}

TEST_F(ExplorerRefactorTest, ImplementationLikeInterfaceOrdersTheImplementations) {
  // The implementations of TShape in the other order than the declarations.
  QByteArray Swapped = RefactorGolden(QStringLiteral("Refactor.move-up-impl.pas")).toUtf8();
  // The golden file has LF line ends and the fixture CRLF. Without the conversion the result could
  // not equal the fixture byte for byte. The text is the outcome of the move-up test, in which
  // only the implementations changed places, so ordering them like the declarations must give the
  // fixture back.
  Swapped.replace("\n", "\r\n");
  Open(QStringLiteral("Swapped.pas"), Swapped);
  SelectNode(QStringLiteral("TShape"));
  Run("ImplementationLikeInterfaceAction");
  EXPECT_EQ(Text(), QString::fromUtf8(RefactorFixture()));
  ExpectOneUndoStep();
}

TEST_F(ExplorerRefactorTest, RearrangeRunsTheSortProcedureInOneEdit) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  TEditSynchronizer* Sync = TopModuleTracker()->ModuleLink()->Synchronizer();
  // A procedure that raises: the edit is closed and nothing is written.
  bool Called = false;
  EXPECT_THROW(Frame()->RearrangeSelected(
                   [&](TCodeItem*, TList&, TList&, TRearrangeOptions&) -> bool {
                     Called = true;
                     // The sort procedure is called inside an open edit, so a raise in it has to
                     // close that edit on the way out. The checks below then expect the exception
                     // to arrive unchanged, no edit left open and an untouched buffer.
                     EXPECT_TRUE(Sync->Editing());
                     throw EKvToolsException(QStringLiteral("refused"));
                   },
                   true),
               EKvToolsException);
  EXPECT_TRUE(Called);
  EXPECT_FALSE(Sync->Editing());
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  // A procedure that puts the declarations in reverse order: one undo step.
  Settle();
  SelectNode(QStringLiteral("TShape"));
  Frame()->RearrangeSelected(
      [](TCodeItem*, TList& Intf, TList&, TRearrangeOptions& Options) {
        // Swaps from both ends towards the middle: with five declarations it exchanges 0 with 4
        // and 1 with 3 and leaves 2 in place. Only the declaration list is changed, and
        // reInterface is included to go with it; returning true lets the new order be written.
        for (int I = 0, J = Intf.Count() - 1; I < J; ++I, --J) Intf.Exchange(I, J);
        Options.Include(reInterface);
        return true;
      },
      true);
  EXPECT_FALSE(Sync->Editing());
  const QString Reversed = Text();
  // Cuts off the text before the class, so that equal declarations in earlier types cannot be
  // found by the searches below.
  const QString Class = Reversed.mid(Reversed.indexOf(QStringLiteral("TShape = class")));
  EXPECT_LT(Class.indexOf(QStringLiteral("property Name")), Class.indexOf(QStringLiteral("FWidth: Integer;")))
      << Reversed.toStdString();
  ExpectOneUndoStep();
}

// Runs Rearrange Members on the selected class and drives the "Rearrange Code" dialog: Drive
// changes it, then OK (Cancel when Ok is false) is clicked.
void RunRearrangeDialog(TKvExplorerForm* Frame, const std::function<void(TKvRearrangeForm*)>& Drive, bool Ok,
                        const QString& Screenshot = {}) {
  // Runs the command from its action, as the menu would, with the dialog driven from inside the
  // modal loop. Drive may be null, which means that the dialog is closed as it opened. The
  // screenshot is taken after Drive and before the click, so it shows the changed order.
  EXPECT_TRUE(RunModal(
      [&] {
        TCustomAction* A = Frame->FindAction(QStringLiteral("RearrangeAction"));
        Frame->UpdateDetailsActions();
        EXPECT_TRUE(A->Execute());
      },
      [&](QWidget* D) {
        auto* Dialog = qobject_cast<TKvRearrangeForm*>(D);
        ASSERT_NE(Dialog, nullptr);
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Rearrange Code"));
        if (Drive) Drive(Dialog);
        if (!Screenshot.isEmpty()) SaveScreenshot(Dialog, Screenshot);
        QTest::mouseClick(Ok ? Dialog->OKBtn() : Dialog->CancelBtn(), Qt::LeftButton);
      }));
}

// The row of Name in a list of the dialog; -1 when none.
int DialogRow(const TRearrangeListModel* Model, const QString& Name) {
  // Searches the model behind the list, so the row can be passed to index() directly. Of members
  // with the same name the first one counts.
  for (int I = 0; I < Model->rowCount(); ++I)
    if (Model->Item(I)->Name() == Name) return I;
  return -1;
}

TEST_F(ExplorerRefactorTest, RearrangeMembersThroughTheDialog) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  TEditSynchronizer* Sync = TopModuleTracker()->ModuleLink()->Synchronizer();
  // Cancel: nothing written, the edit closed.
  RunRearrangeDialog(Frame(), nullptr, false);
  EXPECT_FALSE(Sync->Editing());
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  // OK without a change rewrites nothing.
  RunRearrangeDialog(Frame(), nullptr, true);
  EXPECT_FALSE(Sync->Editing());
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  // Area moved above Draw in the declarations.
  RunRearrangeDialog(
      Frame(),
      [](TKvRearrangeForm* Dialog) {
        const int Row = DialogRow(Dialog->IntfModel(), QStringLiteral("Area"));
        ASSERT_GE(Row, 0);
        Dialog->IntfListView()->setCurrentIndex(Dialog->IntfModel()->index(Row));
        // MoveItemUp works on the list's current row, so the index is set first. The interface box
        // has to be checked after the move although the test does not touch it.
        Dialog->MoveItemUp(Dialog->IntfListView());
        EXPECT_TRUE(Dialog->InterfaceBox()->isChecked());
      },
      true, QStringLiteral("TKvRearrangeForm-explorer"));
  EXPECT_FALSE(Sync->Editing());
  ExpectRefactorGolden(LfText(), QStringLiteral("Refactor.rearrange.pas"));
  ExpectOneUndoStep();
}

TEST_F(ExplorerRefactorTest, CheckSortedShowsTheUnsortedClasses) {
  Open();
  TScriptedAnswerer Answerer;
  Run("CheckSortingAction");
  // The answerer is created before the command runs, so it catches the message that would
  // otherwise open a box. The size is asserted because front() on an empty list is undefined.
  ASSERT_EQ(Answerer.Messages().size(), 1);
  EXPECT_TRUE(Answerer.Messages().front().startsWith(QStringLiteral("Info: "))) << Answerer.Messages().front().toStdString();
  EXPECT_TRUE(Answerer.Messages().front().contains(QStringLiteral("TShape"))) << Answerer.Messages().front().toStdString();
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerRefactorTest, SortingAClassWithDirectiveLinesIsRefused) {
  Open(QStringLiteral("Directives.pas"),
       QByteArrayLiteral("unit Directives;\r\n\r\ninterface\r\n\r\ntype\r\n  TBox = class\r\n  public\r\n"
                         "    procedure Zoom;\r\n{$IFDEF DEBUG}\r\n    procedure Dump;\r\n{$ENDIF}\r\n    procedure Add;\r\n"
                         "  end;\r\n\r\nimplementation\r\n\r\nprocedure TBox.Zoom;\r\nbegin\r\nend;\r\n\r\n"
                         "{$IFDEF DEBUG}\r\nprocedure TBox.Dump;\r\nbegin\r\nend;\r\n{$ENDIF}\r\n\r\n"
                         "procedure TBox.Add;\r\nbegin\r\nend;\r\n\r\nend.\r\n"));
  SelectNode(QStringLiteral("TBox"));
  // The sorter refuses a body with lines of no member; its message reaches the user.
  QString Error;
  try {
    Frame()->RearrangeSelected(TRearrangeSortProc(KyxDefaultSortProc), false);
  } catch (const EKvToolsException& E) {
    Error = ExceptionMessage(E);
  }
  EXPECT_EQ(Error, QStringLiteral("Sorting aborted: the class body holds text that belongs to no member (line 9)."));
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  EXPECT_FALSE(TopModuleTracker()->ModuleLink()->Synchronizer()->Editing());
}

// A unit with a uses clause and a routine whose local variables share a declaration.
constexpr char LocalsUnit[] =
    "unit Locals;\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils, Classes;\r\n\r\nprocedure Run;\r\n\r\n"
    "implementation\r\n\r\nprocedure Run;\r\nvar\r\n  B, A: Integer;\r\nbegin\r\n  A := 1;\r\n  B := A;\r\n"
    "end;\r\n\r\nend.\r\n";

TEST_F(ExplorerRefactorTest, NormalizeLocalVarsTakesTheSelectedRoutines) {
  Open(QStringLiteral("Locals.pas"), QByteArray(LocalsUnit));
  SelectNode(QStringLiteral("Module"));
  SelectRows({QStringLiteral("Run")});
  // "B, A: Integer" in the routine's var section becomes one declaration per variable, ordered by
  // name, so A comes before B although B was written first.
  Run("NormalizeLocalsAction");
  const QString Normalized = Text();
  EXPECT_TRUE(Normalized.contains(QStringLiteral("  A: Integer;\r\n  B: Integer;"))) << Normalized.toStdString();
  ExpectOneUndoStep();
}

TEST_F(ExplorerRefactorTest, FormatUsesClauseTakesTheSelectedUsesClauses) {
  Open(QStringLiteral("Locals.pas"), QByteArray(LocalsUnit));
  SelectNode(QStringLiteral("Module"));
  // The clause is found by its kind and not by a name through RowOf. The function is called on the
  // spot so that Row can be const; -1 means that the details show no uses clause.
  const int Row = [&] {
    TDisplayCache& D = Frame()->Details();
    for (int I = 0; I < D.Count(); ++I)
      if (D.CodeItems(I) && D.CodeItems(I)->Kind() == ckUses) return I;
    return -1;
  }();
  ASSERT_GE(Row, 0) << Frame()->DetailsRows().join(u'|').toStdString();
  TListView* L = Frame()->DetailsList();
  L->ClearSelection();
  L->Items().Item(Row)->SetSelected(true);
  L->SetItemFocused(L->Items().Item(Row));
  // The formatter of the clause, as a stand-in: it sees the clause and writes it sorted.
  QStringList Seen;
  // The hook is global and its function refers to the local Seen, so it is cleared again right
  // after the command and before Seen goes out of scope.
  EditingHooks().UsesClauseFormatter = [&Seen](const TUsesClauseFormatterSetup& Setup, const TStrings& Code,
                                               TStrings& Target) {
    // The command asks for the opposite of the configured layout: with ForceSingleLineUses on,
    // Compressed must be false, and the other way round.
    EXPECT_EQ(Setup.Compressed, !PascalSortingOptions->ForceSingleLineUses()) << "not the alternate mode";
    Seen = Code.ToStringList();
    Target.Add(QStringLiteral("uses Classes, SysUtils;"));
  };
  Run("NormalizeUsesClauseAction");
  EditingHooks().UsesClauseFormatter = nullptr;
  EXPECT_TRUE(Seen.join(u'|').contains(QStringLiteral("SysUtils, Classes;"))) << Seen.join(u'|').toStdString();
  const QString Formatted = Text();
  EXPECT_TRUE(Formatted.contains(QStringLiteral("uses Classes, SysUtils;"))) << Formatted.toStdString();
  ExpectOneUndoStep();
}

// --- the rearrange modes -------------------------------------------------------------------

TEST_F(ExplorerRefactorTest, RearrangeModesAndMoveUpInTheImplementation) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  TCustomAction* Intf = Frame()->FindAction(QStringLiteral("RearrangeModeAction"));
  TCustomAction* Impl = Frame()->FindAction(QStringLiteral("RearrangeImplModeAction"));
  TCustomAction* Up = Frame()->FindAction(QStringLiteral("MoveUpAction"));
  TCustomAction* Down = Frame()->FindAction(QStringLiteral("MoveDownAction"));
  // Outside the two modes the move commands are not merely disabled but invisible.
  EXPECT_FALSE(Up->Visible());
  EXPECT_FALSE(Down->Visible());
  Run("RearrangeModeAction");
  EXPECT_EQ(Frame()->RearrangeMode(), xrmInterface);
  EXPECT_TRUE(Intf->Checked());
  EXPECT_FALSE(Impl->Checked());
  EXPECT_TRUE(Up->Visible());
  // Switches straight from one mode to the other without passing through the disabled state. The
  // two are exclusive, so the interface action must lose its check mark by itself.
  Run("RearrangeImplModeAction");
  EXPECT_EQ(Frame()->RearrangeMode(), xrmImplementation);
  EXPECT_FALSE(Intf->Checked());
  EXPECT_TRUE(Impl->Checked());
  EXPECT_TRUE(Down->Visible());
  // Area is moved past Draw among the implementations only.
  // ImplementationLikeInterfaceOrdersTheImplementations starts from the same golden file, so a
  // change to it affects both tests.
  SelectRows({QStringLiteral("Area")});
  Run("MoveUpAction");
  ExpectRefactorGolden(LfText(), QStringLiteral("Refactor.move-up-impl.pas"));
  ExpectOneUndoStep();
  // The undo changed the text behind the explorer, so the explorer is brought up to date before
  // the mode is switched off.
  Settle();
  // Back off from the implementation mode: nothing checked, the move commands hidden.
  Run("RearrangeImplModeAction");
  EXPECT_EQ(Frame()->RearrangeMode(), xrmDisabled);
  EXPECT_FALSE(Intf->Checked());
  EXPECT_FALSE(Impl->Checked());
  EXPECT_FALSE(Up->Visible());
}

TEST_F(ExplorerRefactorTest, MoveDownInTheInterfaceModeMovesTheDeclaration) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  Run("RearrangeModeAction");
  SelectRows({QStringLiteral("Draw")});
  Run("MoveDownAction");
  const QString Moved = Text();
  // The search starts at the class, because IShape declares a Draw of its own and would otherwise
  // be found first.
  const QString Class = Moved.mid(Moved.indexOf(QStringLiteral("TShape = class")));
  EXPECT_LT(Class.indexOf(QStringLiteral("function Area: Integer;")), Class.indexOf(QStringLiteral("procedure Draw;")))
      << Moved.toStdString();
  // The implementations keep their order.
  EXPECT_LT(Moved.indexOf(QStringLiteral("procedure TShape.Draw;")), Moved.indexOf(QStringLiteral("function TShape.Area")));
  ExpectOneUndoStep();
}

TEST_F(ExplorerRefactorTest, SwitchingAModeOnClearsTheSearchText) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  Frame()->MemberSearchPanel()->show();
  Frame()->MemberSearchEdit()->setText(QStringLiteral("Dr"));
  // The counter is noted before the switch, so the test can tell that the filter ran again and not
  // only that the edit was emptied. "Dr" does not match Area, which has to be visible again
  // afterwards.
  const int Runs = Frame()->FilterRuns();
  Frame()->SetRearrangeMode(xrmInterface);
  EXPECT_TRUE(Frame()->MemberSearchEdit()->text().isEmpty());
  EXPECT_GT(Frame()->FilterRuns(), Runs);
  EXPECT_GE(RowOf(QStringLiteral("Area")), 0);
  // Switching it off leaves a text alone.
  Frame()->MemberSearchEdit()->setText(QStringLiteral("Ar"));
  // Only entering a mode clears the filter text; leaving it has no reason to show more rows.
  Frame()->SetRearrangeMode(xrmDisabled);
  EXPECT_EQ(Frame()->MemberSearchEdit()->text(), QStringLiteral("Ar"));
}

// --- the member order menus and the sorting options ----------------------------------------

TEST_F(ExplorerRefactorTest, OrderMenusCheckTheCurrentSortMode) {
  Open();
  // Set on the options and not through the menu, so the check marks can only be right if the menu
  // reads the option when it is about to open.
  JarnexOptions()->SetDetailsSortMode(moName);
  QMenu* OrderBy = Frame()->FindSubMenu(QStringLiteral("MembersOrderByItem"));
  ASSERT_NE(OrderBy, nullptr);
  Q_EMIT OrderBy->aboutToShow();
  int Checked = 0;
  // The entries that stand for an order carry data; separators and other entries have none and are
  // passed over. Exactly one may be checked, which rules out a mark left over from the former
  // order.
  for (QAction* A : OrderBy->actions())
    if (A->data().isValid() && A->isChecked()) {
      ++Checked;
      EXPECT_EQ(A->text(), QStringLiteral("Name"));
    }
  EXPECT_EQ(Checked, 1);
}

TEST_F(ExplorerRefactorTest, SortingOptionsOfTheFramesLanguageRebuildTheContents) {
  Open();
  ASSERT_NE(Frame()->SortOptionsObserver(), nullptr);
  // The generation number grows by one with each rebuild of the contents. A change for another
  // language must leave it alone, and a change for Pascal must rebuild once and not several times.
  const int Generation = Frame()->Generation();
  Frame()->SortOptionsObserver()->Change(lanUndefined);
  EXPECT_EQ(Frame()->Generation(), Generation);
  Frame()->SortOptionsObserver()->Change(lanPascal);
  EXPECT_EQ(Frame()->Generation(), Generation + 1);
}

TEST_F(ExplorerRefactorTest, CommandHints) {
  Open();
  // Compared as stored, with the bar and the backslash marks still in the text.
  EXPECT_EQ(Frame()->FindAction(QStringLiteral("CopyMembersToAction"))->Hint(),
            QStringLiteral("@Copy to...|Copy selected members to a \\N\\Lclass in this module."));
  EXPECT_EQ(Frame()->FindAction(QStringLiteral("RearrangeImplModeAction"))->Hint(),
            QStringLiteral("@Toggle Rearrange Implementation Mode|Pascal: the Implementation Rearrange mode "
                           "\\N\\Lallows rearranging (moving) method implementations."));
}

// --- a real unit -----------------------------------------------------------------------------

// The commands on the Free Pascal event log unit: declarations with {$ifndef} directives, an
// implementation in an include file, a class without a body. Each command either makes its
// change, which parses without a new error and is undone in one step, or refuses and leaves the
// text alone.
TEST_F(ExplorerCopyToTest, CommandsOnARealUnitChangeItOrRefuse) {
  const QString File = QStringLiteral("/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/eventlog.pp");
  QFile F(File);
  // The unit comes from the system's installation and not from the test data, so the test is
  // skipped where it is absent.
  if (!F.open(QIODevice::ReadOnly)) GTEST_SKIP() << "the Free Pascal sources are not installed";
  const QFileInfo Info(File);
  QDirIterator It(Info.absolutePath(), {QStringLiteral("eventlog*.inc")}, QDir::Files, QDirIterator::Subdirectories);
  // The include files are copied to the same relative places below src/, since the unit names them
  // relative to its own directory. They have to be in place before Open, which parses the unit at
  // once.
  while (It.hasNext()) {
    const QString Path = It.next();
    QFile Part(Path);
    if (Part.open(QIODevice::ReadOnly)) Dir.Write(QStringLiteral("src/") + Info.dir().relativeFilePath(Path), Part.readAll());
  }
  Open(QStringLiteral("src/eventlog.pas"), F.readAll());
  // Open stored the bytes of the file; they are replaced by what the buffer really holds, as the
  // comparisons below are made with the buffer's text.
  Original = QByteArray::fromStdString(Host.BufferBytes(Buffer));
  TMessagesItem* Errors = TopModuleTracker()->ModuleLink()->GetErrors();
  // The unit may have parse messages before any command runs, so only the difference counts. A
  // null list means no messages.
  const int ErrorsBefore = Errors ? Errors->MsgCount() : 0;
  // Each entry makes its own selection, because the commands before it may have changed the tree
  // and the rows. They capture the fixture by reference and run in this order on one buffer, which
  // the loop returns to Original in between.
  const struct {
    const char* Name;
    std::function<void()> Run;
  } Commands[] = {
      {"field to property", [&] {
         SelectNode(QStringLiteral("TEventLog"));
         SelectRows({QStringLiteral("FLogHandle")});
         Frame()->ConvertMember(ckProperty);
       }},
      {"move a directive declaration down", [&] {
         SelectNode(QStringLiteral("TEventLog"));
         Frame()->SetRearrangeMode(xrmInterface);
         SelectRows({QStringLiteral("Pause")});
         // True moves the member down, false in the next command moves it up. Which part of the
         // unit is moved depends on the rearrange mode set just before.
         Frame()->MoveEntity(true);
       }},
      {"move an implementation up", [&] {
         SelectNode(QStringLiteral("TEventLog"));
         Frame()->SetRearrangeMode(xrmImplementation);
         SelectRows({QStringLiteral("Resume")});
         Frame()->MoveEntity(false);
       }},
      {"sort a class with directives inside declarations", [&] {
         SelectNode(QStringLiteral("TEventLog"));
         TScriptedAnswerer Answerer;
         Frame()->RearrangeSelected(TRearrangeSortProc(KyxDefaultSortProc), false);
         // The directives go with their declarations: nothing to ask, nothing lost.
         EXPECT_TRUE(Answerer.Messages().isEmpty()) << Answerer.Messages().join(u'|').toStdString();
         // The twelve directives stand inside declarations and must all survive the sorting. The
         // order check below uses two overloads of Log, whose equal names give the sorter no
         // reason to swap them.
         EXPECT_EQ(Text().count(QStringLiteral("{$ifndef fpc }Overload;{$endif}")), 12);
         const QString Sorted = Text();
         EXPECT_LT(Sorted.indexOf(QStringLiteral("Procedure Log (EventType : TEventType; const Msg")),
                   Sorted.indexOf(QStringLiteral("Procedure Log (EventType : TEventType; const Fmt")))
             << "overloads keep their order";
       }},
      {"copy a method into a class without body", [&] {
         SelectNode(QStringLiteral("TEventLog"));
         SelectRows({QStringLiteral("Pause")});
         // The result is ignored: if the dialog refuses the target, the text stays unchanged and
         // the loop records the command as refused.
         CopyTo(false, QStringLiteral("ELogError"));
       }},
      {"extract a record", [&] {
         SelectNode(QStringLiteral("TEventLog"));
         SelectRows({QStringLiteral("FPaused"), QStringLiteral("FActive")});
         Frame()->DoExtractClass(clRecord);
       }},
  };
  int Changed = 0;
  for (const auto& C : Commands) {
    SCOPED_TRACE(C.Name);
    // Two of the commands leave a rearrange mode on, which would otherwise still be active for the
    // next one.
    Frame()->SetRearrangeMode(xrmDisabled);
    try {
      C.Run();
    } catch (const std::exception& E) {
      // A refusal: the text must be untouched.
      EXPECT_EQ(Text(), QString::fromUtf8(Original)) << ExceptionMessage(E).toStdString();
    }
    EXPECT_FALSE(TopModuleTracker()->ModuleLink()->Synchronizer()->Editing());
    // An unchanged text counts as a refusal whether the command raised or simply did nothing. The
    // property goes into the test report, so one can see there which commands took effect.
    if (Text() == QString::fromUtf8(Original)) {
      RecordProperty(C.Name, "refused");
      continue;
    }
    ++Changed;
    RecordProperty(C.Name, "changed");
    // The messages are read only after the changed text has been parsed, and the list is fetched
    // again because the pointer from before the edit may no longer be the current one.
    Settle();
    Errors = TopModuleTracker()->ModuleLink()->GetErrors();
    EXPECT_EQ(Errors ? Errors->MsgCount() : 0, ErrorsBefore) << Text().toStdString();
    // ASSERT here, since a text that does not return to Original would make the results of the
    // remaining commands meaningless.
    ASSERT_TRUE(Buffer->Undo());
    ASSERT_EQ(Text(), QString::fromUtf8(Original));
    Settle();
  }
  // Of the six commands at most two may refuse. Without this bound the test would also pass if
  // every command refused.
  EXPECT_GE(Changed, 4);
}

}  // namespace
}  // namespace kyx::test
