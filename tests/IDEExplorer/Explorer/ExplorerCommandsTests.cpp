// The explorer's everyday commands in the test host over the stand-in IDE: the clipboard,
// delete, names, edit, add, visibility, exclude, properties, the IDE and indexer commands, the
// pop-up menus, the history menus and the favorites; each edit is one undo step of the host's
// buffer, and no command reads a tree a re-parse freed.
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Caches/FileModuleCaches.h"
#include "Caches/ModuleCaches.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Editing/EditingHooks.h"
#include "Editing/JarnexEditors.h"
#include "Editing/KyxHistories.h"
#include "Editing/ModuleEditors.h"
#include "Editing/ModuleEditors.Items.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/CodeSnippets.h"
#include "Engine/MemberItems.h"
#include "Engine/DelphiOperators.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/PropLinks.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Surrounds.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxIDEServices.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/Explorer/VisibilityFilters.h"
#include "IDEExplorer/KyxWizardSubsystem.h"
#include "Platform/Windows/Registry.h"
#include "WizardForms/CreateTemplateFrm.h"
#include "WizardForms/TemplatePal.h"
#include "Wizards/CTemplateReg.h"
#include "Wizards/SurroundHandler.h"
#include "Wizards/TemplateImport.h"
#include "Parser/KyxMetrics.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Vcl/Dialogs.h"
#include "ToolsApi/OTAUtils.h"
#include "ToolsApi/UsageLogger.h"
#include "World/Editable.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// A missing file is reported by name and yields an empty text. EXPECT is used because the ASSERT
// macros of GoogleTest cannot leave a function that returns a value.
QString CommandsGolden(const QString& Name) {
  QFile F(TestDataDir() + QStringLiteral("/explorer/golden/") + Name);
  EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Name.toStdString();
  return QString::fromUtf8(F.readAll());
}

// The bytes are returned as stored, with their CR LF line ends, which the tests rely on when they
// replace text across lines. Each call reads the file again, so a test may change its copy.
QByteArray CommandsFixture(const QString& Name = QStringLiteral("Commands.pas")) {
  QFile F(TestDataDir() + QStringLiteral("/explorer/") + Name);
  EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Name.toStdString();
  return F.readAll();
}

// Actual equals the golden file Name; a mismatch leaves the actual text beside the build's
// screenshots ("<Name>.actual") for review.
void ExpectGolden(const QString& Actual, const QString& Name, const std::string& Context = {}) {
  const QString Expected = CommandsGolden(Name);
  EXPECT_EQ(Actual, Expected) << Name.toStdString() << " " << Context;
  // EXPECT_EQ does not tell its outcome, so the texts are compared again to decide whether to
  // write the file. If the file cannot be opened, the failure above still stands.
  if (Actual != Expected) {
    QFile F(ScreenshotDir() + QStringLiteral("/") + Name + QStringLiteral(".actual"));
    if (F.open(QIODevice::WriteOnly)) F.write(Actual.toUtf8());
  }
}

// A text with its line breaks as LF, for comparing with golden files.
QString LfText(QString Text) { return Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Runs explorer commands against a buffer of the host. Open loads a text, has it parsed and shows
// the window; SelectNode and SelectRows set what a command works on; Run executes it; Text and
// ExpectOneUndoStep check the buffer against Original. Code items belong to the current parse, so
// after a change Settle comes first and items are looked up again by name.
class ExplorerCommandsTest : public TopModuleTrackerTestBase {
protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    InitializeKyxMetrics();
    InitializePropLinks();
    InitializeEditable();
    InitializeCodeSnippets();
    // The snippet types the add-in defines at start-up (method bodies, property accessors).
    AddinSubsystems().SetWizards(std::make_unique<TKyxWizardSubsystem>());
    DefineCodeSnippets();
    // The subsystem is needed here just while the snippets are defined. The command tests run
    // without it; ExplorerClassTemplatesTest installs one again after this SetUp.
    AddinSubsystems().SetWizards(nullptr);
    RegisterScriptedEditors();
    // The editor scripts are static state shared by the tests, so scripts and recorded runs of an
    // earlier test must not count in this one.
    TEditorScripts::Clear();
    // These options outlive a test. They are read before the lines below change them, and TearDown
    // writes the saved values back.
    FSavedForce = KyxMetricsOptions()->ForceVisible();
    FSavedMode = JarnexOptions()->ContentsDisplayMode();
    FSavedLayout = JarnexOptions()->Layout();
    FSavedDefaultClass = JarnexOptions()->SelectDefaultClass();
    FSavedRestrictions = JarnexOptions()->DesignerRestrictions();
    // PropertiesPageTable turns this on for itself before it opens its unit; the other tests work
    // on a tree without it.
    KyxMetricsOptions()->SetForceVisible(false);
    // As the IDE does: the writes of one command are one undo step.
    Host.SetUndoGrouping(true);
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    JarnexOptions()->SetLayout(0);
    JarnexOptions()->SetSelectDefaultClass(false);
    CurrentEntityTrackerStartUp();
    Clipboard().Clear();
    // The explorer is made last, when the options have their test values and the entity tracker is
    // running.
    Explorer = std::make_unique<TExplorerTestHost>();
  }
  void TearDown() override {
    // The explorer goes first, while the tracker and the editors it works with still exist. The
    // options are restored after that, so no frame reacts to the changes.
    Explorer.reset();
    CurrentEntityTrackerShutDown();
    UnregisterScriptedEditors();
    KyxMetricsOptions()->SetForceVisible(FSavedForce);
    JarnexOptions()->SetContentsDisplayMode(FSavedMode);
    JarnexOptions()->SetLayout(FSavedLayout);
    JarnexOptions()->SetSelectDefaultClass(FSavedDefaultClass);
    JarnexOptions()->SetDesignerRestrictions(FSavedRestrictions);
    // Tests put lambdas here that refer to their local variables, so the handler must not stay set
    // after the test has ended.
    EditingHooks().SurroundWithHandler = nullptr;
    ResetAddinSubsystems();
    FinalizeCodeSnippets();
    FinalizePropLinks();
    FinalizeKyxMetrics();
    TopModuleTrackerTestBase::TearDown();
  }

  // Puts Text into a buffer named FileName in the test's folder, parses it at once and makes it
  // the current module. A second call in the same test moves Buffer and Original to the new unit,
  // so later checks refer to that one.
  std::shared_ptr<ota::IOTAEditBuffer> Open(const QString& FileName = QStringLiteral("Commands.pas"),
                                            const QByteArray& Text = CommandsFixture()) {
    Buffer = Host.OpenBuffer(Dir.File(FileName), Text.toStdString());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    // The parse is forced before the switch, so the explorer finds a finished module when the
    // buffer becomes current.
    EXPECT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    // A test may open several units; the window is shown for the first one and then kept.
    if (!Explorer->Window()->isVisible()) Explorer->Show();
    Original = Text;
    return Buffer;
  }
  TKvExplorerForm* Frame() const { return Explorer->Frame(); }
  QString Text() const { return QString::fromStdString(Host.BufferBytes(Buffer)); }
  // The buffer's text is Original again after one undo step of the host.
  void ExpectOneUndoStep() {
    // This works because SetUp turned undo grouping on. If a command had written in two steps, one
    // undo would leave part of its change and the comparison would fail. A failed ASSERT leaves
    // this helper, not the calling test.
    ASSERT_TRUE(Buffer->Undo());
    EXPECT_EQ(Text(), QString::fromUtf8(Original));
  }
  // Lets the cache and the explorer catch up with the buffer.
  void Settle() {
    // The cache parses first, then the delayed work runs, and last the frame refreshes if it still
    // shows an old tree. Code item pointers taken before this call should be fetched again.
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    if (Info) Info->ForceSynchronization();
    Advance(1000);
    Frame()->RefreshWhenStale();
  }

  TTreeNode* NodeOf(const QString& Text) const {
    TTreeNode* Found = nullptr;
    // Searches depth first and stops at the first node whose whole caption matches. Captions can
    // hold counts, so the error node is found as "Parsing Errors (2)" and not as "Parsing Errors".
    // Without a match the result is null.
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
    Frame()->ContentsTree()->SetSelected(Node);
    // The change handler is called directly, so the member list is filled for the node before the
    // test looks for rows in it.
    Frame()->ContentsTreeChange(Node);
  }
  // Gives the first row with that name, so of several overloads the topmost one is meant. Rows
  // without a code item are passed over, and -1 means that the name is not listed.
  int RowOf(const QString& Name) const {
    TDisplayCache& D = Frame()->Details();
    for (int I = 0; I < D.Count(); ++I)
      if (D.CodeItems(I) && D.CodeItems(I)->Name() == Name) return I;
    return -1;
  }
  // Selects the rows of Names (in that order), the focus on Focus (the last name when empty).
  void SelectRows(const QStringList& Names, const QString& Focus = QString()) {
    TListView* L = Frame()->DetailsList();
    // Rows of an earlier selection would otherwise take part in the next command.
    L->ClearSelection();
    for (const QString& Name : Names) {
      const int Row = RowOf(Name);
      ASSERT_GE(Row, 0) << Name.toStdString() << " in " << Frame()->DetailsRows().join(u'|').toStdString();
      L->Items().Item(Row)->SetSelected(true);
    }
    // With the names FHeight and Draw and no Focus, the focus goes to Draw. With both arguments
    // empty, the focus stays where it was.
    const QString F = Focus.isEmpty() && !Names.isEmpty() ? Names.back() : Focus;
    if (!F.isEmpty()) {
      const int Row = RowOf(F);
      ASSERT_GE(Row, 0) << F.toStdString();
      L->SetItemFocused(L->Items().Item(Row));
    }
  }
  // Runs the command as the user would: the actions' states updated first (as on idle), a
  // disabled command does nothing.
  void Run(const char* Action, bool Enabled = true) {
    TCustomAction* A = Frame()->FindAction(QLatin1StringView(Action));
    ASSERT_NE(A, nullptr) << Action;
    // All three groups are updated because the name alone does not tell which of them an action
    // belongs to.
    Frame()->UpdateContentsActions();
    Frame()->UpdateDetailsActions();
    Frame()->UpdateMainActions();
    // Execute tells whether the action ran. Passing false for Enabled therefore checks that the
    // command is switched off, and tests that need its effect anyway call the frame's handler
    // directly.
    EXPECT_EQ(A->Execute(), Enabled) << Action << (Enabled ? " did not run" : " ran");
  }
  // Searches depth first, starting with Item itself, and gives the first match. A null Item gives
  // null, which covers a frame that shows no module.
  TCodeItem* Named(TCodeItem* Item, const QString& Name) const {
    if (!Item) return nullptr;
    if (Item->Name() == Name) return Item;
    for (int I = 0; I < Item->ChildCount(); ++I)
      if (TCodeItem* Found = Named(Item->Children(I), Name)) return Found;
    return nullptr;
  }
  TCodeItem* Named(const QString& Name) const { return Named(Frame()->GetModule(), Name); }

  std::unique_ptr<TExplorerTestHost> Explorer;
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;
  QByteArray Original;

private:
  bool FSavedForce = true;
  TContentsDisplayMode FSavedMode = dmCode;
  int FSavedLayout = 0;
  bool FSavedDefaultClass = false;
  TDesignerRestrictions FSavedRestrictions;
};

// --- the clipboard --------------------------------------------------------------------------

TEST_F(ExplorerCommandsTest, ContentsClipboardTable) {
  Open();
  const struct {
    const char* Node;
    const char* Action;
    const char* Golden;  // nullptr: the clipboard stays empty
  } Cases[] = {
      {"TShape", "CopyClassAction", "Commands.copy-class.txt"},
      {"Parsing Errors (2)", "CopyClassAction", "Commands.copy-errors.txt"},
      {"Module", "CutClassAction", nullptr},
  };
  for (const auto& C : Cases) {
    // The clipboard is emptied for each case, so the text copied by the case before cannot hide a
    // command that copied nothing.
    Clipboard().Clear();
    SelectNode(QLatin1StringView(C.Node));
    Run(C.Action, C.Golden != nullptr);
    if (C.Golden)
      ExpectGolden(LfText(Clipboard().GetText()), QLatin1StringView(C.Golden), C.Node);
    else
      EXPECT_TRUE(Clipboard().GetText().isEmpty()) << C.Node << " " << C.Action;
    // Checked for the cut case as well: a command that is off must leave the unit alone.
    EXPECT_EQ(Text(), QString::fromUtf8(Original)) << C.Node << " " << C.Action;
  }
}

TEST_F(ExplorerCommandsTest, CopyOnTheModuleCopiesItsMembers) {
  Open();
  // The enabling rules keep the command off on the module node; its handler copies the
  // module's members when run.
  SelectNode(QStringLiteral("Module"));
  Frame()->CopyClassActionExecute();
  ExpectGolden(LfText(Clipboard().GetText()), QStringLiteral("Commands.copy-module.txt"));
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerCommandsTest, CopyOnSelectedErrorRowsAndAReferenceNode) {
  Open();
  SelectNode(QStringLiteral("Parsing Errors (2)"));
  ASSERT_GE(Frame()->DetailsList()->Items().Count(), 2) << Frame()->DetailsRows().join(u'|').toStdString();
  // The golden file for copying the whole error node holds one line for each of the two errors, so
  // its second line is what copying the second row must give.
  const QStringList All = LfText(CommandsGolden(QStringLiteral("Commands.copy-errors.txt"))).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(All.size(), 2);
  for (const bool Cut : {false, true}) {
    Clipboard().Clear();
    Frame()->DetailsList()->ClearSelection();
    // The second row is chosen because a command that ignored the selection and took the first row
    // or the whole list would then give a different text.
    Frame()->DetailsList()->Items().Item(1)->SetSelected(true);
    if (Cut)
      Frame()->DoCutCopyMembers(true);  // the rules keep Cut off on messages; its handler copies
    else
      Run("CopyMembersAction");
    EXPECT_EQ(LfText(Clipboard().GetText()), All[1] + u'\n') << Cut;
  }
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  // An ancestor reference node holds no code to copy.
  JarnexOptions()->SetContentsDisplayMode(dmHierarchy);
  // Ancestor references appear in the hierarchy view with this option checked. RebuildContents
  // then makes a tree that has the TObject node.
  Frame()->FindAction(QStringLiteral("ShowAncestorRefsAction"))->SetChecked(true);
  Frame()->RebuildContents();
  TTreeNode* Ref = NodeOf(QStringLiteral("TObject"));
  ASSERT_NE(Ref, nullptr) << Frame()->ContentsOutline().toStdString();
  Frame()->ContentsTree()->SetSelected(Ref);
  Frame()->ContentsTreeChange(Ref);
  Clipboard().Clear();
  // Tried in two ways: the action must be off, and its handler, called directly, must still leave
  // the clipboard empty.
  Run("CopyClassAction", false);
  Frame()->CopyClassActionExecute();
  EXPECT_TRUE(Clipboard().GetText().isEmpty()) << Clipboard().GetText().toStdString();
}

TEST_F(ExplorerCommandsTest, CutOnAClassRemovesItInOneUndoStep) {
  Open();
  SelectNode(QStringLiteral("TLate"));
  // A class can be cut, unlike the module node in the table above. The test looks at both halves:
  // the unit without the class, and the class text on the clipboard.
  Run("CutClassAction");
  ExpectGolden(LfText(Text()), QStringLiteral("Commands.cut-class.pas"));
  EXPECT_TRUE(Clipboard().GetText().contains(QStringLiteral("TLate = class"))) << Clipboard().GetText().toStdString();
  ExpectOneUndoStep();
}

// --- delete ---------------------------------------------------------------------------------

TEST_F(ExplorerCommandsTest, DeleteTable) {
  const struct {
    QStringList Selected;
    const char* Focus;
    const char* Golden;
  } Cases[] = {
      // One selected row: the focused member goes, even when the focus left the selected row.
      {{QStringLiteral("FHeight")}, "FHeight", "Commands.delete-fheight.pas"},
      {{QStringLiteral("FWidth")}, "FHeight", "Commands.delete-fheight.pas"},
      // Two rows: both, after one question.
      {{QStringLiteral("FHeight"), QStringLiteral("Draw")}, "Draw", "Commands.delete-two.pas"},
  };
  for (const auto& C : Cases) {
    // The pointer difference is the index of the case, so the units are named Delete0.pas to
    // Delete2.pas and each case starts from an unchanged buffer.
    Open(QStringLiteral("Delete%1.pas").arg(&C - Cases));
    Settle();
    SelectNode(QStringLiteral("TShape"));
    SelectRows(C.Selected, QLatin1StringView(C.Focus));
    TScriptedAnswerer Answerer;
    // The question depends on the number of selected rows: two rows are asked about by count, a
    // single one by kind and name. Both single cases name FHeight, including the one where FWidth
    // is selected, since the focus decides.
    if (C.Selected.size() > 1)
      Answerer.Answer(QStringLiteral("Delete selected members (2)"), mrOk);
    else
      Answerer.Answer(QStringLiteral("Delete Field FHeight?"), mrOk);
    Run("DeleteMembersAction");
    ExpectGolden(LfText(Text()), QLatin1StringView(C.Golden), C.Focus);
    // No failures means that no other question came up, and no pending answer means that the
    // expected question was really asked.
    EXPECT_TRUE(Answerer.Failures().isEmpty()) << Answerer.Failures().join(u'\n').toStdString();
    EXPECT_EQ(Answerer.PendingAnswers(), 0);
    ExpectOneUndoStep();
  }
}

// --- names ----------------------------------------------------------------------------------

TEST_F(ExplorerCommandsTest, CopyNameAndFullNameTable) {
  Open();
  // The full name is built from the containers: a routine of the unit gets the unit's name, as in
  // Commands.Helper, and a member of a nested type gets both types, as in TShape.TCorner.Round.
  // Three rows selected as FWidth, Draw, Area come out as Area, Draw, FWidth, so the order of
  // selection does not count.
  const struct {
    const char* Node;
    QStringList Rows;  // empty: the focused row only, none selected
    const char* Focus;
    const char* Action;
    const char* Expected;
  } Cases[] = {
      {"TShape", {QStringLiteral("Draw")}, "Draw", "CopyFullMemberNameAction", "TShape.Draw"},
      {"TShape", {QStringLiteral("Draw")}, "Draw", "CopyMemberNameAction", "Draw"},
      {"Module", {QStringLiteral("Helper")}, "Helper", "CopyFullMemberNameAction", "Commands.Helper"},
      {"TShape",
       {QStringLiteral("FWidth"), QStringLiteral("Draw"), QStringLiteral("Area")},
       "Area",
       "CopyMemberNameAction",
       "Area\r\nDraw\r\nFWidth"},
      {"TCorner", {QStringLiteral("Round")}, "Round", "CopyFullMemberNameAction", "TShape.TCorner.Round"},
  };
  for (const auto& C : Cases) {
    Clipboard().Clear();
    SelectNode(QLatin1StringView(C.Node));
    if (C.Rows.isEmpty()) {
      Frame()->DetailsList()->ClearSelection();
      Frame()->DetailsList()->SetItemFocused(Frame()->DetailsList()->Items().Item(RowOf(QLatin1StringView(C.Focus))));
      Frame()->DetailsList()->ClearSelection();
    } else {
      SelectRows(C.Rows, QLatin1StringView(C.Focus));
    }
    Run(C.Action);
    EXPECT_EQ(Clipboard().GetText(), QLatin1StringView(C.Expected)) << C.Node << " " << C.Action;
  }
  // Without a selected row the focused member alone (the rules keep the command off then;
  // its handler still answers the focused row).
  Clipboard().Clear();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("Area")});
  // Clearing the selection leaves the focus on Area, which the next line makes sure of, so the
  // handler has a member to name.
  Frame()->DetailsList()->ClearSelection();
  ASSERT_NE(Frame()->GetFocusedMember(), nullptr);
  Frame()->CopyMemberName(true);
  EXPECT_EQ(Clipboard().GetText(), QStringLiteral("TShape.Area"));
}

// --- edit -----------------------------------------------------------------------------------

TEST_F(ExplorerCommandsTest, EditChainTable) {
  Open();
  // A nested type shown as a member is selected in the tree.
  SelectNode(QStringLiteral("TShape"));
  // TCorner is listed among the members of TShape when containers and types pass the filter. The
  // boxes are checked first and FilterChange then applies both at once.
  Frame()->FindAction(QStringLiteral("ContainersFilterAction"))->SetChecked(true);
  Frame()->FindAction(QStringLiteral("TypesFilterAction"))->SetChecked(true);
  Frame()->FilterChange(nullptr);
  if (RowOf(QStringLiteral("TCorner")) >= 0) {
    SelectRows({QStringLiteral("TCorner")});
    Run("EditMemberAction");
    // The edit moved the selection in the tree from TShape to the nested type, instead of opening
    // an editor.
    EXPECT_EQ(Frame()->GetSelectedContents()->Name(), QStringLiteral("TCorner"));
  } else {
    ADD_FAILURE() << "no TCorner row: " << Frame()->DetailsRows().join(u'|').toStdString();
  }
  // Otherwise the entity editor of the item runs (scripted: accepted, unchanged).
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  // Clears the recorded runs, so a run found below belongs to this edit.
  TEditorScripts::Clear();
  Run("EditMemberAction");
  EXPECT_FALSE(TEditorScripts::Runs().empty());
  // A field that is not a component is edited in its editor, and no rename in the list may start
  // beside it.
  EXPECT_FALSE(Frame()->DetailsList()->IsEditing());
}

// Edit on an include file item, in the member list and in the tree, opens the include file in
// the editor (it is parsed and shown), and nothing of the unit changes.
TEST_F(ExplorerCommandsTest, EditOnAnIncludeFileOpensIt) {
  // The include file is written before the unit is opened, because the parse in Open already looks
  // for it beside the unit.
  const QString Inc = Dir.Write(QStringLiteral("IncShapes.inc"),
                                QByteArray("  TIncluded = class\n  public\n    procedure Grow;\n  end;\n"));
  const QByteArray Unit = "unit IncHost;\n\ninterface\n\ntype\n{$I IncShapes.inc}\n\n  TLocal = class\n  end;\n\n"
                          "implementation\n\nprocedure TIncluded.Grow;\nbegin\nend;\n\nend.\n";
  Open(QStringLiteral("IncHost.pas"), Unit);
  TIncludeFileItem* Include = nullptr;
  // Looks for the item by its type and stops at the first one. Its name is then taken from the
  // item and used to find the row.
  const std::function<void(TCodeItem*)> Find = [&](TCodeItem* Item) {
    if (auto* I = dynamic_cast<TIncludeFileItem*>(Item)) Include = I;
    for (int C = 0; C < Item->ChildCount() && !Include; ++C) Find(Item->Children(C));
  };
  Find(Frame()->GetModule());
  ASSERT_NE(Include, nullptr) << "no include file item";
  ASSERT_EQ(QFileInfo(Include->FileName()).fileName(), QStringLiteral("IncShapes.inc"));
  // What both Edit commands call first; anything else is no include file.
  EXPECT_FALSE(Frame()->HandleIncludeFile(Frame()->GetModule()));
  // No editor holds the include file yet, so one found after the command was opened by it.
  ASSERT_EQ(ToolsAPIUtils().GetSourceEditor(Inc), nullptr);
  // Edit on its row in the module's member list.
  SelectNode(QStringLiteral("Module"));
  SelectRows({Include->Name()});
  Run("EditMemberAction");
  EXPECT_NE(ToolsAPIUtils().GetSourceEditor(Inc), nullptr);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  // The container Edit on its node in the tree, back in the unit with the include file closed
  // (the action itself is enabled only on type containers).
  Host.CloseBuffer(ToolsAPIUtils().GetSourceEditor(Inc));
  ASSERT_EQ(ToolsAPIUtils().GetSourceEditor(Inc), nullptr);
  Host.SwitchTo(Buffer);
  Advance(1000);
  // In the tree, the include file's node carries the directive as its caption.
  SelectNode(QStringLiteral("{$I IncShapes.inc}"));
  Frame()->EditClassActionExecute();
  EXPECT_NE(ToolsAPIUtils().GetSourceEditor(Inc), nullptr);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerCommandsTest, EditOnAComponentFieldStartsTheRename) {
  ota::host::THostFormModel Form;
  Form.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QStringLiteral("Application")};
  Form.Components = {{QStringLiteral("Button1"), QStringLiteral("TButton"), true, QStringLiteral("Form1")}};
  const QByteArray Unit = "unit FormUnit;\r\ninterface\r\nuses Forms, StdCtrls;\r\ntype\r\n  TForm1 = class(TForm)\r\n"
                          "    Button1: TButton;\r\n    FCount: Integer;\r\n  end;\r\nimplementation\r\nend.\r\n";
  // Open is not used here, because the form must be attached after the buffer exists and before
  // the switch makes the unit current. The test therefore sets Buffer and Original itself.
  Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("FormUnit.pas")), Unit.toStdString());
  Host.Ui().AttachForm(Buffer, Form);
  ASSERT_TRUE(Cache()->ReferToModuleInfo(Buffer->FileName())->ForceSynchronization());
  Host.SwitchTo(Buffer);
  Advance(1000);
  Explorer->Show();
  Original = Unit;
  SelectNode(QStringLiteral("TForm1"));
  // The rename in the list needs a designer that can rename components. Without it, the cases
  // below would test something else, so the test stops here.
  ASSERT_TRUE(Frame()->GetDsgnInterface() &&
              Frame()->GetDsgnInterface()->Capabilities().Contains(dsgnRenameComponent));
  // Button1 is a component of the attached form and is renamed in place. FCount is a field the
  // form does not know, so its editor runs. In each case exactly one of the two may happen.
  const struct {
    const char* Row;
    bool Rename;
  } Cases[] = {{"Button1", true}, {"FCount", false}};
  for (const auto& C : Cases) {
    SelectRows({QLatin1StringView(C.Row)});
    TEditorScripts::Clear();
    Run("EditMemberAction");
    EXPECT_EQ(Frame()->DetailsList()->IsEditing(), C.Rename) << C.Row;
    EXPECT_EQ(TEditorScripts::Runs().empty(), C.Rename) << C.Row;
    // Escape drops the rename, so the next case starts with no editor open and the unit's text
    // stays as it was.
    if (QWidget* Editor = QApplication::focusWidget(); Editor && Frame()->DetailsList()->IsEditing())
      QTest::keyClick(Editor, Qt::Key_Escape);
  }
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

// On a designed form's unit: an event handler starts the rename when the restrictions allow
// editing handlers only by name (drEditMethod), else its editor runs; Edit on the designed
// class itself renames it in the tree (EditInvokesRename).
TEST_F(ExplorerCommandsTest, EditOnAnEventHandlerAndTheFormClassStartsTheRename) {
  ota::host::THostFormModel Form;
  Form.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QStringLiteral("Application")};
  Form.Components = {{QStringLiteral("Button1"), QStringLiteral("TButton"), true, QStringLiteral("Form1")}};
  // The form has to list the handler as one of its methods, so that the designer knows
  // Button1Click as an event handler.
  Form.Methods = {QStringLiteral("Button1Click")};
  const QByteArray Unit = "unit FormUnit;\r\ninterface\r\nuses Forms, StdCtrls;\r\ntype\r\n  TForm1 = class(TForm)\r\n"
                          "    Button1: TButton;\r\n    procedure Button1Click(Sender: TObject);\r\n  end;\r\n"
                          "implementation\r\nprocedure TForm1.Button1Click(Sender: TObject);\r\nbegin\r\nend;\r\nend.\r\n";
  Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("FormUnit.pas")), Unit.toStdString());
  Host.Ui().AttachForm(Buffer, Form);
  ASSERT_TRUE(Cache()->ReferToModuleInfo(Buffer->FileName())->ForceSynchronization());
  Host.SwitchTo(Buffer);
  Advance(1000);
  Explorer->Show();
  Original = Unit;
  SelectNode(QStringLiteral("TForm1"));
  ASSERT_TRUE(Frame()->GetDsgnInterface() &&
              Frame()->GetDsgnInterface()->Capabilities().Contains(dsgnRenameEventHandler));
  // The same row is edited under both settings. With drEditMethod set, the name is edited in the
  // list; without it, the scripted editor runs.
  for (const bool EditByName : {true, false}) {
    TDesignerRestrictions Restrictions = JarnexOptions()->DesignerRestrictions();
    if (EditByName)
      Restrictions.Include(drEditMethod);
    else
      Restrictions.Exclude(drEditMethod);
    // The set is read, changed and written back as a whole. TearDown restores the one saved in
    // SetUp.
    JarnexOptions()->SetDesignerRestrictions(Restrictions);
    SelectNode(QStringLiteral("TForm1"));
    SelectRows({QStringLiteral("Button1Click")});
    TEditorScripts::Clear();
    Run("EditMemberAction");
    EXPECT_EQ(Frame()->DetailsList()->IsEditing(), EditByName);
    EXPECT_EQ(TEditorScripts::Runs().empty(), EditByName);
    if (QWidget* Editor = QApplication::focusWidget(); Editor && Frame()->DetailsList()->IsEditing())
      QTest::keyClick(Editor, Qt::Key_Escape);
  }
  SelectNode(QStringLiteral("TForm1"));
  TEditorScripts::Clear();
  // The enabling rules keep Edit off on a designed class; its handler renames it.
  Run("EditClassAction", false);
  Frame()->EditClassActionExecute();
  // The rename starts in the tree this time, since the class and not a member is edited, and no
  // editor may run as well.
  EXPECT_TRUE(Frame()->ContentsTree()->IsEditing());
  EXPECT_TRUE(TEditorScripts::Runs().empty());
  if (QWidget* Editor = QApplication::focusWidget(); Editor && Frame()->ContentsTree()->IsEditing())
    QTest::keyClick(Editor, Qt::Key_Escape);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

// --- add ------------------------------------------------------------------------------------

TEST_F(ExplorerCommandsTest, AddClassKindsTable) {
  const struct {
    const char* Action;
    const char* Node;
    const char* Added;  // the declaration line the buffer holds afterwards
  } Cases[] = {
      {"AddClassAction", "Module", "= class(TObject)"},
      {"AddInterfaceAction", "Module", "= interface(IInterface)"},
      {"AddRecordAction", "Module", "= record"},
      {"AddDescendantAction", "TShape", "= class(TShape)"},
  };
  // Three commands start from the module node. A descendant needs a class as its starting point,
  // and TShape then appears as the ancestor in the added line.
  for (const auto& C : Cases) {
    Open(QStringLiteral("Add%1.pas").arg(&C - Cases));
    SelectNode(QLatin1StringView(C.Node));
    TEditorScripts::Clear();
    Run(C.Action);
    const QString Added = Text();
    EXPECT_NE(Added, QString::fromUtf8(Original)) << C.Action;
    // Collects the lines that the unit did not have before, so the declaration is found without
    // knowing its proposed name or its place. A new line equal to an old one, such as another
    // "end;", is left out by this.
    QStringList New;
    const QStringList Before = QString::fromUtf8(Original).split(QStringLiteral("\r\n"));
    for (const QString& Line : Added.split(QStringLiteral("\r\n")))
      if (!Before.contains(Line)) New << Line.trimmed();
    EXPECT_TRUE(New.join(u'|').contains(QLatin1StringView(C.Added))) << C.Action << ": " << New.join(u'|').toStdString();
    ExpectOneUndoStep();
  }
}

TEST_F(ExplorerCommandsTest, AddTable) {
  Open();
  const struct {
    const char* Action;
    const char* Added;  // a text the buffer holds afterwards
  } Cases[] = {
      {"AddFieldAction", nullptr},
      {"AddMethodAction", nullptr},
      {"AddPropertyAction", nullptr},
  };
  for (const auto& C : Cases) {
    // The cases share one unit and are not undone, so the member added by the case before has to
    // be parsed before TShape is selected again.
    Settle();
    SelectNode(QStringLiteral("TShape"));
    TEditorScripts::Clear();
    Run(C.Action);
    // One command opens one editor. The recorded runs were cleared just before, so the count
    // belongs to this command.
    EXPECT_EQ(TEditorScripts::Runs().size(), 1u) << C.Action;
  }
  // Delegate from Method on a field.
  Settle();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  // The handler is expected to throw for a field, so the line after the call is reached only if it
  // did not.
  try {
    Frame()->AddDelegateFromMethodActionExecute();
    ADD_FAILURE() << "no error";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(QString::fromUtf8(E.what()), QStringLiteral("Only methods and procedures can be converted to event types"));
  }
}

// The members' add commands that write their editor's proposal (the scripted dialogs accept it
// unchanged): exactly that text goes in, one undo step takes it out; a command the language
// does not offer stays off and leaves the text alone.
TEST_F(ExplorerCommandsTest, AddMemberCommandsTable) {
  // The hook is shared state, so the old one is kept and put back at the end of the test.
  const auto SavedOperators = EditingHooks().DelphiOperatorsForm;
  // Stands in for the dialog in which operators are chosen. It passes back the index of the
  // operator Add in the operator table and returns true when it found one, as if the user had
  // confirmed.
  EditingHooks().DelphiOperatorsForm = [](TClassItem*, TIntList& Operators) {
    const auto& Table = DelphiOperatorDefinitions();
    for (size_t I = 0; I < Table.size(); ++I)
      if (Table[I].Name == QLatin1StringView("Add")) Operators.Add(static_cast<int>(I));
    return Operators.Count() > 0;
  };
  // Operators are added to a record here, so a TPoint is inserted between the last class and the
  // routines. The search text spans a line break and matches because the fixture is read with its
  // CR LF line ends.
  const QByteArray WithRecord = CommandsFixture().replace(
      "procedure Helper;\r\nfunction",
      "  TPoint = record\r\n    X, Y: Integer;\r\n  end;\r\n\r\nprocedure Helper;\r\nfunction");
  const struct {
    const char* Action;
    const char* Node;
    const char* Row;     // the focused member, or nullptr
    const char* Golden;  // nullptr: the command is off and the text stays
    bool Record;         // over the fixture with a record added
  } Cases[] = {
      {"AddEventAction", "TShape", nullptr, "Commands.add-event.pas", false},
      {"AddProcAction", "Module", nullptr, "Commands.add-proc.pas", false},
      {"AddLocalProcAction", "Module", "Twice", "Commands.add-localproc.pas", false},
      {"AddIndexerAction", "TShape", nullptr, "Commands.add-indexer.pas", false},
      {"AddOperatorsAction", "TPoint", nullptr, "Commands.add-operators.pas", true},
  };
  for (const auto& C : Cases) {
    // Each case has a unit of its own, AddMember0.pas to AddMember4.pas. The last one is opened
    // with the added record.
    Open(QStringLiteral("AddMember%1.pas").arg(&C - Cases), C.Record ? WithRecord : CommandsFixture());
    SelectNode(QLatin1StringView(C.Node));
    if (C.Row) SelectRows({QLatin1StringView(C.Row)});
    TEditorScripts::Clear();
    // No answers are prepared, so a question from one of these commands would be recorded as a
    // failure.
    TScriptedAnswerer Answerer;
    Run(C.Action, C.Golden != nullptr);
    EXPECT_TRUE(Answerer.Failures().isEmpty()) << C.Action << ": " << Answerer.Failures().join(u'\n').toStdString();
    if (!C.Golden) {
      EXPECT_EQ(Text(), QString::fromUtf8(Original)) << C.Action;
      continue;
    }
    ExpectGolden(LfText(Text()), QLatin1StringView(C.Golden), C.Action);
    ExpectOneUndoStep();
  }
  EditingHooks().DelphiOperatorsForm = SavedOperators;
}

// Add Res. clause: the clause the dialog completes goes in with its implementing method (asked
// for); a clause left without an implementing method is refused and the text stays.
TEST_F(ExplorerCommandsTest, AddResClauseWritesTheCompletedClauseOrRefuses) {
  // A resolution clause names a method of an interface, so TShape is first made to implement one.
  const QByteArray WithInterface = CommandsFixture().replace("TShape = class(TObject)", "TShape = class(TInterfacedObject, IUnknown)");
  for (const bool Completed : {true, false}) {
    Open(QStringLiteral("AddResClause%1.pas").arg(int(Completed)), WithInterface);
    SelectNode(QStringLiteral("TShape"));
    TEditorScripts::Clear();
    // This script plays the user who fills in the clause. In the other round no script is added
    // and the editor accepts the proposal as it is, which has no implementing method.
    if (Completed)
      TEditorScripts::Add(etResClauseItem, [](TEditable& Part) {
        auto& Clause = dynamic_cast<TResClauseItem&>(Part);
        Clause.SetName(QStringLiteral("IUnknown._AddRef"));
        Clause.SetImplMethod(QStringLiteral("DoAddRef"));
        return true;
      });
    TScriptedAnswerer Answerer;
    // TShape has no method DoAddRef, so the command asks. With yes it writes the method together
    // with the clause, and both must belong to the same undo step.
    if (Completed) Answerer.Answer(QStringLiteral("Implementing method \"DoAddRef\" not found."), mrYes);
    if (Completed) {
      Run("AddResClauseAction");
      EXPECT_TRUE(Answerer.Failures().isEmpty()) << Answerer.Failures().join(u'\n').toStdString();
      ExpectGolden(LfText(Text()), QStringLiteral("Commands.add-resclause.pas"));
      ExpectOneUndoStep();
      continue;
    }
    // The action reports the refusal; nothing is written.
    Run("AddResClauseAction");
    EXPECT_EQ(Text(), QString::fromUtf8(Original));
  }
}

// A function clause whose interface the unit does not declare: the implementing method made
// for it is a function of the default result type, not a procedure.
TEST_F(ExplorerCommandsTest, AddResClauseForAFunctionOfAnUndeclaredInterfaceWritesAFunction) {
  const QByteArray WithInterface =
      CommandsFixture().replace("TShape = class(TObject)", "TShape = class(TInterfacedObject, IUnknown)");
  Open(QStringLiteral("AddResClauseFunction.pas"), WithInterface);
  SelectNode(QStringLiteral("TShape"));
  TEditorScripts::Clear();
  TEditorScripts::Add(etResClauseItem, [](TEditable& Part) {
    auto& Clause = dynamic_cast<TResClauseItem&>(Part);
    Clause.SetName(QStringLiteral("IUnknown._AddRef"));
    Clause.SetImplMethod(QStringLiteral("DoAddRef"));
    // Here the kind is set as well, and it is what the new method has to follow, since the unit
    // itself says nothing about IUnknown.
    Clause.SetMethodKind(mkFunction);
    return true;
  });
  TScriptedAnswerer Answerer;
  Answerer.Answer(QStringLiteral("Implementing method \"DoAddRef\" not found."), mrYes);
  Run("AddResClauseAction");
  EXPECT_TRUE(Answerer.Failures().isEmpty()) << Answerer.Failures().join(u'\n').toStdString();
  const QString Source = Text();
  // Three places must agree: the clause, the declaration in the class and the implementation. The
  // two for the method carry the result type Integer.
  EXPECT_TRUE(Source.contains(QStringLiteral("    function IUnknown._AddRef = DoAddRef;"))) << Source.toStdString();
  EXPECT_TRUE(Source.contains(QStringLiteral("    function DoAddRef: Integer;"))) << Source.toStdString();
  EXPECT_TRUE(Source.contains(QStringLiteral("function TShape.DoAddRef: Integer;"))) << Source.toStdString();
  EXPECT_FALSE(Source.contains(QStringLiteral("procedure DoAddRef"))) << Source.toStdString();
  // The written clause is parsed again and must be read back as a function, so writer and parser
  // agree. Settle changes no text, and the undo step at the end is still the command's.
  Settle();
  auto* Parsed = dynamic_cast<TResClauseItem*>(Named(QStringLiteral("IUnknown._AddRef")));
  ASSERT_NE(Parsed, nullptr);
  EXPECT_EQ(Parsed->MethodKind(), mkFunction);
  ExpectOneUndoStep();
}

// --- class templates ------------------------------------------------------------------------

// The class template commands over the add-in's wizard subsystem and the class template
// repository: a template registered in the registry (the sample "Counter", on page "Samples"),
// its parameters answered (Counter=Clicks), the registry's messages recorded.
class ExplorerClassTemplatesTest : public ExplorerCommandsTest {
protected:
  void SetUp() override {
    ExplorerCommandsTest::SetUp();
    // The templates are kept in the registry, so entries left by an earlier run are removed before
    // the repository is used.
    ClearTemplates();
    InitializeTemplatePal();
    InitializeTemplateImport();
    // The base SetUp removed its subsystem after defining the snippets, and the template commands
    // need one for the whole test.
    AddinSubsystems().SetWizards(std::make_unique<TKyxWizardSubsystem>());
    // Takes the place of the dialog for the template's parameters. A line whose name is Counter
    // becomes "Counter=Clicks", other lines keep their values, and true means accepted.
    TemplateParametersProc = [](TStrings& Macros) {
      for (int I = 0; I < Macros.Count(); ++I)
        if (Macros.Names(I) == QStringLiteral("Counter")) Macros.Put(I, QStringLiteral("Counter=Clicks"));
      return true;
    };
    // Messages of the template registry are collected in Told, so a test can check them and no
    // message box waits for a click.
    CodeTemplateRegistry().SetOnInteract([this](const QString& Msg, TCodeTemplateInteraction, bool&) { Told << Msg; });
    // The sample lies outside the test data, two folders up. The check below ends the setup early
    // if it is not there.
    Sample = QDir(TestDataDir()).absoluteFilePath(QStringLiteral("../../samples/addin/templates/Counter.pas"));
    ASSERT_TRUE(QFile::exists(Sample)) << Sample.toStdString();
  }
  void TearDown() override {
    // The base class goes first: it destroys the explorer and the wizard subsystem, which may
    // still use the template registry that is finalized below.
    ExplorerCommandsTest::TearDown();
    // Both procedures are shared variables. The tests' lambdas refer to local variables, so the
    // normal ones are put back after each test.
    CreateTemplateDialogProc = [](TCreateTemplateDialog& Dialog) { return Dialog.Execute(); };
    TemplateParametersProc = AcceptTemplateParameters;
    FinalizeTemplateImport();
    FinalizeTemplatePal();
    FinalizeCodeTemplateRegistry();
    ClearTemplates();
  }
  static void ClearTemplates() {
    TRegistry Reg;
    Reg.DeleteKey(TCodeTemplateRegistry::RegPath());
  }
  // The captions of a class template sub-menu of the member list's pop-up, pages as "Page:".
  QStringList Captions(const char* SubMenu) const {
    QStringList Result;
    QMenu* Menu = Frame()->FindSubMenu(QLatin1StringView(SubMenu));
    if (!Menu) return {QStringLiteral("no menu")};
    for (QAction* A : Menu->actions()) {
      if (QMenu* Page = A->menu())
        for (QAction* Item : Page->actions()) Result << A->text() + QStringLiteral(": ") + Item->text();
      else
        Result << A->text();
    }
    return Result;
  }
  // Finds an item directly in the sub-menu or one level down on a page. A missing item or menu is
  // reported and gives null, which the caller has to check before triggering it.
  QAction* Item(const char* SubMenu, const QString& Caption) const {
    QMenu* Menu = Frame()->FindSubMenu(QLatin1StringView(SubMenu));
    for (QAction* A : Menu ? Menu->actions() : QList<QAction*>{}) {
      if (A->text() == Caption) return A;
      if (QMenu* Page = A->menu())
        for (QAction* I : Page->actions())
          if (I->text() == Caption) return I;
    }
    ADD_FAILURE() << "no item " << Caption.toStdString() << " in " << SubMenu;
    return nullptr;
  }

  QString Sample;
  QStringList Told;
};

TEST_F(ExplorerClassTemplatesTest, TheSubMenusListTheRegisteredTemplateAndApplyingWritesIt) {
  // The template is registered before the unit is opened; the sub-menus pick it up when the pop-up
  // menu is prepared.
  CodeTemplateRegistry().AddCodeTemplateToReg(Sample, QStringLiteral("Counter"), QStringLiteral("Samples"));
  Open();
  SelectNode(QStringLiteral("TLate"));
  // The sub-menus are filled when the pop-up opens, so the handler is called again before each
  // later look at them.
  Frame()->DetailsPopupPopup();
  EXPECT_EQ(Captions("ApplyClassTemplateItem"), QStringList{QStringLiteral("Apply Counter template")});
  EXPECT_EQ(Captions("OpenClassTemplateItem"), QStringList{QStringLiteral("Open Counter template")});
  EXPECT_EQ(Captions("UnregisterClassTemplateItem"), QStringList{QStringLiteral("Unregister Counter template")});
  // Applying writes the template's members into the selected class: one undo step.
  QAction* Apply = Item("ApplyClassTemplateItem", QStringLiteral("Apply Counter template"));
  ASSERT_NE(Apply, nullptr);
  Apply->trigger();
  ExpectGolden(LfText(Text()), QStringLiteral("Commands.apply-template.pas"));
  ExpectOneUndoStep();
  // Opening opens the template file in the editor.
  Settle();
  SelectNode(QStringLiteral("TLate"));
  // The menu is prepared anew for the class selected again after the undo, and the item is fetched
  // from it instead of being kept from before.
  Frame()->DetailsPopupPopup();
  QAction* OpenItem = Item("OpenClassTemplateItem", QStringLiteral("Open Counter template"));
  ASSERT_NE(OpenItem, nullptr);
  OpenItem->trigger();
  EXPECT_NE(ToolsAPIUtils().GetSourceEditor(Sample), nullptr);
  // Unregistering takes it out of the registry and of the menus.
  Host.SwitchTo(Buffer);
  Advance(1000);
  SelectNode(QStringLiteral("TLate"));
  Frame()->DetailsPopupPopup();
  QAction* Unregister = Item("UnregisterClassTemplateItem", QStringLiteral("Unregister Counter template"));
  ASSERT_NE(Unregister, nullptr);
  Unregister->trigger();
  EXPECT_FALSE(CodeTemplateRegistry().CodeTemplateExists(QStringLiteral("Counter")));
  // Without this call, the menu would still show what it held before the template was removed.
  Frame()->DetailsPopupPopup();
  EXPECT_TRUE(Captions("ApplyClassTemplateItem").isEmpty());
}

TEST_F(ExplorerClassTemplatesTest, RegisterClassTemplateRegistersTheChosenFileOrNothing) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  const QString File = Dir.Write(QStringLiteral("Tally.pas"), "unit Tally;");
  // The cancelled round comes first. After a confirmed one, Tally would already be registered, and
  // a cancel could no longer be seen to register nothing.
  for (const bool Confirm : {false, true}) {
    QStringList Pages;
    CreateTemplateDialogProc = [&](TCreateTemplateDialog& Dialog) {
      // What the user's entries leave in the dialog.
      Pages = Dialog.Pages().ToStringList();
      Dialog.SetFileName(File);
      Dialog.SetTemplateName(QStringLiteral("Tally"));
      Dialog.SetPalettePage(QStringLiteral("Mine"));
      return Confirm;
    };
    Run("RegisterClassTemplateAction");
    QString FileName, Page;
    // The result tells whether the name is registered, so it must equal Confirm. The file and page
    // are looked at only after the confirmed round.
    EXPECT_EQ(CodeTemplateRegistry().GetCodeTemplateData(QStringLiteral("Tally"), FileName, Page), Confirm);
    if (!Confirm) continue;
    EXPECT_EQ(FileName, File);
    EXPECT_EQ(Page, QStringLiteral("Mine"));
    // Told covers both rounds: the confirmed one gives one message, and the cancelled one none.
    ASSERT_EQ(Told.size(), 1);
    EXPECT_TRUE(Told.first().startsWith(QStringLiteral("Template Tally has been added to the palette"))) << Told.first().toStdString();
  }
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerClassTemplatesTest, CreateClassTemplateWritesTheMembersToTheFileAndRegistersIt) {
  // Registers a template so that the repository knows one page, Samples, which the dialog must
  // then offer.
  CodeTemplateRegistry().AddCodeTemplateToReg(Sample, QStringLiteral("Counter"), QStringLiteral("Samples"));
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("Draw"), QStringLiteral("Area")});
  const QString Target = Dir.File(QStringLiteral("ShapeTemplate.pas"));
  // Again the cancelled round comes first, while neither the file nor the entry exists. In the
  // confirmed round the dialog still offers just Samples, because Shapes is added after it closes.
  for (const bool Confirm : {false, true}) {
    QStringList Pages;
    CreateTemplateDialogProc = [&](TCreateTemplateDialog& Dialog) {
      Pages = Dialog.Pages().ToStringList();
      Dialog.SetFileName(Target);
      Dialog.SetTemplateName(QStringLiteral("ShapeTemplate"));
      Dialog.SetPalettePage(QStringLiteral("Shapes"));
      return Confirm;
    };
    Run("CreateClassTemplateAction");
    // The dialog offers the known pages.
    EXPECT_EQ(Pages, QStringList{QStringLiteral("Samples")});
    // A cancelled dialog must leave no file behind, and a confirmed one must write the file as
    // well as register it.
    EXPECT_EQ(QFile::exists(Target), Confirm);
    EXPECT_EQ(CodeTemplateRegistry().CodeTemplateExists(QStringLiteral("ShapeTemplate")), Confirm);
  }
  QFile F(Target);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  ExpectGolden(LfText(QString::fromUtf8(F.readAll())), QStringLiteral("Commands.create-template.pas"));
  // The unit itself is unchanged.
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

// --- paste ----------------------------------------------------------------------------------

TEST_F(ExplorerCommandsTest, PasteAndPastePrototypeTable) {
  const struct {
    const char* Action;
    const char* Golden;
  } Cases[] = {{"PasteMembersAction", "Commands.paste-members.pas"},
               {"PastePrototypeAction", "Commands.paste-prototype.pas"}};
  for (const auto& C : Cases) {
    // Each command works on a fresh unit, Paste0.pas and Paste1.pas, so the members of the first
    // paste are not in the second.
    Open(QStringLiteral("Paste%1.pas").arg(&C - Cases));
    SelectNode(QStringLiteral("TShape"));
    SelectRows({QStringLiteral("Draw"), QStringLiteral("Area")});
    Run("CopyMembersAction");
    ASSERT_EQ(Text(), QString::fromUtf8(Original));
    SelectNode(QStringLiteral("TLate"));
    // The first case leaves its script unused. Without this call it would still be waiting in the
    // second case and spoil the count below.
    TEditorScripts::Clear();
    // The prototype settings: bodies cleared.
    TEditorScripts::Add(etPastePrototypeSettings, [](TEditable& Part) {
      dynamic_cast<TPastePrototypeSettings&>(Part).SetOptions({ppoClearBody});
      return true;
    });
    TScriptedAnswerer Answerer;
    Run(C.Action);
    EXPECT_TRUE(Answerer.Failures().isEmpty()) << C.Action << ": " << Answerer.Failures().join(u'\n').toStdString();
    // Both cases queue the settings script, but just the prototype command opens that dialog. Its
    // script is used up and 0 remain; for the plain paste 1 is still waiting.
    EXPECT_EQ(TEditorScripts::Pending(), C.Action == std::string("PastePrototypeAction") ? 0 : 1) << C.Action;
    ExpectGolden(LfText(Text()), QLatin1StringView(C.Golden), C.Action);
    ExpectOneUndoStep();
  }
}

// --- select code, refresh, undo last ----------------------------------------------------------

TEST_F(ExplorerCommandsTest, SelectCodeAndSelectDeclarationCode) {
  Open();
  // Fetches the block from the view at each use, because the commands select new code between the
  // checks.
  const auto Block = [&] { return Buffer->TopView()->Block(); };
  // A method: its implementation's lines.
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("Area")});
  Run("SelectCodeAction");
  // Lines 58 to 61: the block ends at the start of the next line.
  EXPECT_EQ(Block()->StartingRow(), 58);
  EXPECT_EQ(Block()->EndingRow(), 62);
  EXPECT_TRUE(Block()->Text().startsWith(QStringLiteral("function TShape.Area: Integer;"))) << Block()->Text().toStdString();
  // A class: its declaration.
  SelectNode(QStringLiteral("TLate"));
  Run("SelectClassCodeAction");
  EXPECT_EQ(Block()->StartingRow(), 15);
  EXPECT_EQ(Block()->EndingRow(), 17);
  EXPECT_TRUE(Block()->Text().contains(QStringLiteral("TLate = class"))) << Block()->Text().toStdString();
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerCommandsTest, RefreshShowsTheTypedMember) {
  Open();
  ota::TOTAEditPos Pos;
  Pos.Line = 16;
  Pos.Col = 1;
  Buffer->TopView()->SetCursorPos(Pos);
  Host.TypeText(Buffer, "    FDepth: Integer;\r\n");
  // Either state of the action is accepted here, because RefreshFollowsTheModuleState checks when
  // it is on. The handler is then called directly, so the refresh takes place in both cases.
  Run("RefreshAction", Frame()->FindAction(QStringLiteral("RefreshAction"))->Enabled());
  Frame()->RefreshActionExecute();
  Advance(1000);
  Frame()->RefreshWhenStale();
  SelectNode(QStringLiteral("TLate"));
  EXPECT_GE(RowOf(QStringLiteral("FDepth")), 0) << Frame()->DetailsRows().join(u'|').toStdString();
}

// Refresh is offered only while the module is not synchronized (the host tells the frame of
// the module's state changes); an options change offers it again, whatever the state.
TEST_F(ExplorerCommandsTest, RefreshFollowsTheModuleState) {
  Open();
  TCustomAction* Refresh = Frame()->FindAction(QStringLiteral("RefreshAction"));
  ota::TOTAEditPos Pos;
  Pos.Line = 16;
  Pos.Col = 1;
  Buffer->TopView()->SetCursorPos(Pos);
  Host.TypeText(Buffer, "    FDepth: Integer;\r\n");
  TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
  // The typed text is deliberately not settled: the module has to be out of step with the buffer
  // for the next check to mean anything.
  ASSERT_NE(Info->State(), msSynchronized);
  // The news of the state change may still be waiting in the event queue; after this call the
  // frame has it.
  QApplication::processEvents();
  EXPECT_TRUE(Refresh->Enabled());
  Frame()->SetSynchronized(true);
  EXPECT_FALSE(Refresh->Enabled());
  // SetUp left the layout at 0, so 1 is a real change. The frame was just told that it is
  // synchronized, so the options alone switch the action on again.
  JarnexOptions()->SetLayout(1);
  EXPECT_TRUE(Refresh->Enabled());
}

TEST_F(ExplorerCommandsTest, UndoLastTakesTheLastCommandBack) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  Run("AddFieldAction");
  ASSERT_NE(Text(), QString::fromUtf8(Original));
  // The added field is parsed first, so the undo command starts from a frame that matches the
  // buffer.
  Settle();
  Run("UndoLastAction");
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

// --- visibility -----------------------------------------------------------------------------

TEST_F(ExplorerCommandsTest, VisibilityMenuAndEnabling) {
  Open();
  QStringList Items;
  for (QAction* A : Frame()->VisibilityMenu()->actions()) Items << A->text();
  EXPECT_EQ(Items.join(u'|'), QStringLiteral("default|strict private|private|strict protected|protected|public|"
                                             "published|automated"));
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  // The menu's state is set when the pop-up opens, so the handler is called again after the
  // selection changes.
  Frame()->DetailsPopupPopup();
  EXPECT_TRUE(Frame()->VisibilityMenu()->menuAction()->isEnabled());
  // Clearing the selection is enough to switch the menu off, even if a row still has the focus.
  Frame()->DetailsList()->ClearSelection();
  Frame()->DetailsPopupPopup();
  EXPECT_FALSE(Frame()->VisibilityMenu()->menuAction()->isEnabled());
}

TEST_F(ExplorerCommandsTest, ChangeVisibilityIsCountedAndMovesTheMember) {
  // The logger is started and the operation defined before the command runs, so that the count can
  // be looked up afterwards and starts from nothing.
  UsageLoggerStartUp();
  UsageLogger()->DefineOperation(QStringLiteral("Members View"), QStringLiteral("Change Visibility"), QString());
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FHeight")});
  QAction* Public = nullptr;
  for (QAction* A : Frame()->VisibilityMenu()->actions())
    if (A->text() == QStringLiteral("public")) Public = A;
  ASSERT_NE(Public, nullptr);
  // Opening the pop-up updates the items for FHeight, and the item is triggered only when it is
  // enabled, as for a user.
  Frame()->DetailsPopupPopup();
  ASSERT_TRUE(Public->isEnabled());
  Public->trigger();
  const int Op = UsageLogger()->FindOperation(QStringLiteral("Change Visibility"));
  ASSERT_GE(Op, 0);
  // One choice in the menu counts as one use.
  EXPECT_EQ(UsageLogger()->Entries(Op)->Total(), 1);
  EXPECT_NE(Text(), QString::fromUtf8(Original));
  const QString Source = Text();
  // Searches find the first place, so this compares the field with the first public section of the
  // unit: the field must now stand below that heading.
  EXPECT_GT(Source.indexOf(QStringLiteral("FHeight: Integer;")), Source.indexOf(QStringLiteral("  public")))
      << Source.toStdString();
  ExpectOneUndoStep();
  UsageLoggerShutDown();
}

// --- exclude, properties --------------------------------------------------------------------

TEST_F(ExplorerCommandsTest, PropertiesPageTable) {
  // Set before Open, so that the first tree built for the unit already follows the option.
  KyxMetricsOptions()->SetForceVisible(true);
  Open();
  const struct {
    const char* Node;
    const char* Page;
  } Cases[] = {{"Ruvi Zizozez", "LiveMetrics"}, {"Parsing Errors (2)", "PascalLanguage"}, {"interface", "Display"},
               {"TShape", ""}, {"Module", ""}};
  for (const auto& C : Cases) {
    SelectNode(QLatin1StringView(C.Node));
    // An empty page name means that the node has no page of its own, which holds for the class and
    // the module.
    EXPECT_EQ(Frame()->PropertiesPageID(), QLatin1StringView(C.Page)) << C.Node;
  }
}

// --- menus ----------------------------------------------------------------------------------

TEST_F(ExplorerCommandsTest, PopupMenusHoldTheCommandsInOrder) {
  Open();
  // The outline has no line break at its end while the golden file has one, so it is added before
  // the comparison.
  ExpectGolden(TKvExplorerForm::MenuOutline(Frame()->ContentsPopup()) + u'\n', QStringLiteral("ContentsPopup.menu"));
  ExpectGolden(TKvExplorerForm::MenuOutline(Frame()->DetailsPopup()) + u'\n', QStringLiteral("DetailsPopup.menu"));
  ExpectGolden(TKvExplorerForm::MenuOutline(Frame()->MainPopup()) + u'\n', QStringLiteral("MainPopup.menu"));
}


// --- insert attributes across a re-parse ----------------------------------------------------

TEST_F(ExplorerCommandsTest, InsertAttributesFindsItsMembersInTheReparsedTree) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth"), QStringLiteral("Draw")});
  QStringList Macros;
  // Takes the place of the dialog that asks for the text to insert. It notes the macros offered to
  // it, sets "[Weak]" as the text before the members and accepts.
  EditingHooks().SurroundWithHandler = [&](TSurroundTemplateContext& Context, TSurroundTemplateData& Data) {
    for (int I = 0; I < Context.Macros()->Count(); ++I) Macros << Context.Macros()->Strings(I);
    Data.Prefix = QStringLiteral("[Weak]");
    return true;
  };
  // The buffer changes before the command: its members' lines moved, the tree the list shows
  // is the old one.
  ota::TOTAEditPos Pos;
  Pos.Line = 3;
  Pos.Col = 1;
  Buffer->TopView()->SetCursorPos(Pos);
  Host.TypeText(Buffer, "// moved\r\n");
  const QString Changed = Text();
  Run("AttributeWizardAction");
  // The command brought the frame up to date by itself, since the test neither settled nor
  // refreshed after typing.
  EXPECT_FALSE(Frame()->IsStale());
  EXPECT_TRUE(Macros.contains(QStringLiteral("classname=TShape"))) << Macros.join(u'|').toStdString();
  ExpectGolden(LfText(Text()), QStringLiteral("Commands.attributes.pas"));
  // One undo step takes the attributes away and leaves the typed line.
  ASSERT_TRUE(Buffer->Undo());
  // The buffer has two undo steps here, the typed line and the attributes, so the text is compared
  // with Changed and not with Original.
  EXPECT_EQ(Text(), Changed);
}

TEST_F(ExplorerCommandsTest, InsertAttributesEndsSilentlyWhenItsMembersAreGone) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FHeight")});
  // Shows whether the command got as far as asking for the attribute, which must not happen
  // without a member to put it on.
  bool Asked = false;
  EditingHooks().SurroundWithHandler = [&](TSurroundTemplateContext&, TSurroundTemplateData& Data) {
    Asked = true;
    Data.Prefix = QStringLiteral("[Weak]");
    return true;
  };
  // The member is renamed in the editor before the command: no member of the new tree is it.
  ota::TOTAEditPos Pos;
  // Column 5 is where the name starts after four spaces, so the typed X makes XFHeight. The check
  // below confirms the place before the command runs.
  Pos.Line = 21;
  Pos.Col = 5;
  Buffer->TopView()->SetCursorPos(Pos);
  Host.TypeText(Buffer, "X");
  const QString Changed = Text();
  ASSERT_TRUE(Changed.contains(QStringLiteral("    XFHeight: Integer;"))) << Changed.toStdString();
  // The action is enabled, since a row is still selected in the old list. The member is missed
  // only after the new parse, and the command then ends without a change.
  Run("AttributeWizardAction");
  EXPECT_FALSE(Asked);
  EXPECT_EQ(Text(), Changed);
  EXPECT_FALSE(Frame()->IsStale());
}

// --- history --------------------------------------------------------------------------------

TEST_F(ExplorerCommandsTest, HistoryMenus) {
  Open();
  // The history is shared by the tests, so it is emptied before the entries are counted.
  KyxHistoryManager().Clear();
  Frame()->HistoryPopupPopup();
  QStringList Items;
  for (QAction* A : Frame()->HistoryPopup()->actions()) Items << (A->isSeparator() ? QStringLiteral("-") : A->text());
  EXPECT_EQ(Items, QStringList{QStringLiteral("no history available yet")});
  // Clicking the placeholder must do nothing; the count further down is still 0.
  Frame()->HistoryPopup()->actions().front()->trigger();
  // Add to History without a focused member adds nothing.
  SelectNode(QStringLiteral("TShape"));
  Frame()->DetailsList()->ClearSelection();
  // The selection and the focus are separate, so both are cleared to reach the state without a
  // focused member.
  Frame()->DetailsList()->SetItemFocused(nullptr);
  ASSERT_EQ(Frame()->GetFocusedMember(), nullptr);
  Frame()->AddToHistory(Frame()->GetFocusedMember());
  EXPECT_EQ(KyxHistoryManager().Count(), 0);
  // Two members of TShape, one of TCorner, and the class TLate.
  for (const auto& [Node, Row] : {std::pair{"TShape", "Draw"}, std::pair{"TShape", "Area"}, std::pair{"TCorner", "Round"}}) {
    SelectNode(QLatin1StringView(Node));
    SelectRows({QLatin1StringView(Row)});
    Run("AddToHistoryAction");
  }
  SelectNode(QStringLiteral("TLate"));
  Run("AddClassToHistoryAction");
  // Three members and one class were added, and each of them is an entry of its own.
  EXPECT_EQ(KyxHistoryManager().Count(), 4);
  // The class menu of TShape lists only its entries and its clear item.
  SelectNode(QStringLiteral("TShape"));
  Frame()->ClassHistoryPopupPopup();
  Items.clear();
  for (QAction* A : Frame()->ClassHistoryPopup()->actions()) Items << (A->isSeparator() ? QStringLiteral("-") : A->text());
  EXPECT_TRUE(Items.join(u'|').contains(QStringLiteral("Draw"))) << Items.join(u'|').toStdString();
  EXPECT_TRUE(Items.join(u'|').contains(QStringLiteral("Area"))) << Items.join(u'|').toStdString();
  // TCorner is nested in TShape, but its member Round is counted to TCorner and so is missing from
  // the menu of TShape.
  EXPECT_FALSE(Items.join(u'|').contains(QStringLiteral("Round"))) << Items.join(u'|').toStdString();
  EXPECT_FALSE(Items.join(u'|').contains(QStringLiteral("TLate"))) << Items.join(u'|').toStdString();
  QAction* ClearClass = nullptr;
  for (QAction* A : Frame()->ClassHistoryPopup()->actions())
    if (A->text() == QStringLiteral("Clear class history")) ClearClass = A;
  ASSERT_NE(ClearClass, nullptr) << Items.join(u'|').toStdString();
  ClearClass->trigger();
  // Clearing takes the two entries of TShape, Draw and Area, out of four; Round and TLate are
  // left.
  EXPECT_EQ(KyxHistoryManager().Count(), 2);
  // The global menu shows what is left.
  Frame()->HistoryPopupPopup();
  Items.clear();
  for (QAction* A : Frame()->HistoryPopup()->actions()) Items << A->text();
  EXPECT_TRUE(Items.join(u'|').contains(QStringLiteral("Round"))) << Items.join(u'|').toStdString();
  EXPECT_FALSE(Items.join(u'|').contains(QStringLiteral("Draw"))) << Items.join(u'|').toStdString();
}

// --- favorites ------------------------------------------------------------------------------

TEST_F(ExplorerCommandsTest, ToggleFavoriteFlipsEachMarkAndRefiltersAfterTheCommand) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  Run("ToggleFavoriteAction");
  QApplication::processEvents();
  ASSERT_TRUE(Named(QStringLiteral("FWidth"))->IsFavorite());
  // One row is already marked and the other is not. A command that set both to the same state
  // would fail below, where FWidth loses its mark and Draw gets one.
  SelectRows({QStringLiteral("FWidth"), QStringLiteral("Draw")});
  bool Queued = false;
  // A probe for the event loop: the timer fires as soon as events are processed. If it has not
  // fired when the command returns, the command processed no events on the way.
  QTimer::singleShot(0, Frame(), [&] { Queued = true; });
  const int Runs = Frame()->FilterRuns();
  Run("ToggleFavoriteAction");
  // Work queued before the command is still waiting, and so is the re-filter.
  EXPECT_FALSE(Queued);
  EXPECT_EQ(Frame()->FilterRuns(), Runs);
  EXPECT_FALSE(Named(QStringLiteral("FWidth"))->IsFavorite());
  EXPECT_TRUE(Named(QStringLiteral("Draw"))->IsFavorite());
  QApplication::processEvents();
  EXPECT_TRUE(Queued);
  // Two marks were changed, but the list is filtered again once.
  EXPECT_EQ(Frame()->FilterRuns(), Runs + 1);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerCommandsTest, ClearingFavoritesEmptiesTheStoreFirst) {
  // Another module's favorite stays when only the current module's are cleared.
  Open(QStringLiteral("Other.pas"));
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("Area")});
  Run("ToggleFavoriteAction");
  const QString OtherFile = Buffer->FileName();
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("Draw")});
  Run("ToggleFavoriteAction");
  // Looks the entry up at each use, ignoring the case of the file name, because clearing may
  // remove an entry and a kept pointer would then be bad. Null means that the module has none.
  const auto Entry = [](const QString& FileName) -> TModuleFavorites* {
    for (int I = 0; I < KyxFavoritesStore().Count(); ++I)
      if (KyxFavoritesStore().ModuleFavorites(I)->FileName().compare(FileName, Qt::CaseInsensitive) == 0)
        return KyxFavoritesStore().ModuleFavorites(I);
    return nullptr;
  };
  ASSERT_NE(Entry(OtherFile), nullptr);
  ASSERT_NE(Entry(Buffer->FileName()), nullptr);
  ASSERT_GT(Entry(Buffer->FileName())->Count(), 0);
  Run("EraseModuleFavoritesAction");
  EXPECT_FALSE(Named(QStringLiteral("Draw"))->IsFavorite());
  // The store may drop the module's entry or keep it empty; both count as cleared.
  EXPECT_TRUE(Entry(Buffer->FileName()) == nullptr || Entry(Buffer->FileName())->Count() == 0);
  ASSERT_NE(Entry(OtherFile), nullptr);
  // The mark on Area in the other unit must have survived.
  EXPECT_EQ(Entry(OtherFile)->Count(), 1);
  // A following change of marks captures no cleared favorite back.
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("Area")});
  // Marking another member saves the module's marks again. If the cleared mark on Draw were still
  // in the tree, it would come back here.
  Run("ToggleFavoriteAction");
  QApplication::processEvents();
  EXPECT_FALSE(Named(QStringLiteral("Draw"))->IsFavorite());
  EXPECT_TRUE(Named(QStringLiteral("Area"))->IsFavorite());
  Run("EraseAllFavoritesAction");
  EXPECT_FALSE(Named(QStringLiteral("Area"))->IsFavorite());
  // This command reaches modules that are not open in front as well, so the entry of Other.pas is
  // empty or gone.
  EXPECT_TRUE(Entry(OtherFile) == nullptr || Entry(OtherFile)->Count() == 0);
}

// --- exclude module -------------------------------------------------------------------------

TEST_F(ExplorerCommandsTest, ExcludeModuleAsksUnlessToldNotTo) {
  Open();
  // Taken before the first dialog, so that the question and the exclusion can be checked against
  // the same name.
  const QString ModuleID = TopModuleTracker()->ModuleLink()->GetModuleID();
  QString Question;
  // Cancel: nothing excluded.
  EXPECT_TRUE(RunModal([&] { Frame()->ExcludeModuleActionExecute(); },
                       [&](QWidget* D) {
                         // The dialog may hold several labels, so the one with the question is
                         // picked by its text. The whole wording is compared after the dialog has
                         // closed.
                         for (QLabel* L : D->findChildren<QLabel*>())
                           if (L->text().contains(QStringLiteral("Exclude module"))) Question = L->text();
                         MessageDialogButton(qobject_cast<QDialog*>(D), mbCancel)->click();
                       }));
  EXPECT_EQ(Question, QStringLiteral("Exclude module \"%1\" from exploring?\nTypically used to improve navigation for "
                                     "(very) large modules.\nDefine excluded modules on the Properties|Excluded tab.\n"
                                     "Use the full path or just the module name identifier to exclude a module.")
                          .arg(ModuleID));
  // Cancelling changes neither the list of excluded modules nor the setting that asks the
  // question.
  EXPECT_FALSE(FileModuleCache()->IsExcludedModule(ModuleID));
  EXPECT_TRUE(Frame()->WarnExcludeModule());
  // OK with "Don't ask me again": excluded, and the next run asks nothing.
  EXPECT_TRUE(RunModal([&] { Frame()->ExcludeModuleActionExecute(); },
                       [&](QWidget* D) {
                         // The box must be checked before OK is clicked, because the click ends
                         // the dialog.
                         D->findChild<QCheckBox*>()->setChecked(true);
                         MessageDialogButton(qobject_cast<QDialog*>(D), mbOK)->click();
                       },
                       QStringLiteral("TKvExplorerForm-ExcludeModule")));
  EXPECT_TRUE(FileModuleCache()->IsExcludedModule(ModuleID));
  EXPECT_FALSE(Frame()->WarnExcludeModule());
  // Called without RunModal, since no dialog is expected. The check below allows one visible
  // window at most, the explorer's own.
  Frame()->ExcludeModuleActionExecute();
  EXPECT_TRUE(VisibleTopLevelWindows().size() <= 1);
}

// --- IDE commands and the indexer -----------------------------------------------------------

class TRecordingIDEServices : public TKyxIDEServices {
public:
  // The record is static because the services object is made by a factory and is not held by the
  // test, which can still read and clear the calls.
  static QStringList& Calls() {
    static QStringList C;
    return C;
  }
  // Offers find and rename only, so the test can see that the frame hides the commands for the
  // services left out.
  TIDEEditorServices GetAvailableServices() override { return {iesFind, iesRename}; }
  void Find(TCodeItem* Entity, TEditorInterface*) override { Calls() << QStringLiteral("Find ") + Name(Entity); }
  void Rename(TCodeItem* Entity, TEditorInterface*) override { Calls() << QStringLiteral("Rename ") + Name(Entity); }

private:
  static QString Name(TCodeItem* Item) { return Item ? Item->Name() : QStringLiteral("-"); }
};

TEST_F(ExplorerCommandsTest, IDECommandsFollowTheServicesBitsAndTheFocus) {
  // The order matters: the frame goes before the services it may use, the new class is defined,
  // and then a new frame is made that works with it.
  Explorer.reset();
  ReleaseKyxIDEServices();
  DefineKyxIDEServicesClass([]() -> std::unique_ptr<TKyxIDEServices> { return std::make_unique<TRecordingIDEServices>(); });
  Explorer = std::make_unique<TExplorerTestHost>();
  TRecordingIDEServices::Calls().clear();
  Open();
  // Find and Rename match the two services offered above; the three other commands have no service
  // behind them and must be hidden.
  for (const auto& [Name, Visible] : {std::pair{"IDEFindAction", true}, std::pair{"IDEFindInFilesAction", false},
                                      std::pair{"IDEFindReferencesAction", false},
                                      std::pair{"IDEFindLocalRefsAction", false}, std::pair{"IDERenameAction", true}})
    EXPECT_EQ(Frame()->FindAction(QLatin1StringView(Name))->Visible(), Visible) << Name;
  EXPECT_TRUE(Frame()->FindSubMenu(QStringLiteral("ContentsIDEItem"))->menuAction()->isVisible());
  // The null indexer hides both indexer sub-menus and commands.
  EXPECT_FALSE(Frame()->FindSubMenu(QStringLiteral("ContentsIndexerItem"))->menuAction()->isVisible());
  EXPECT_FALSE(Frame()->FindSubMenu(QStringLiteral("DetailsIndexerItem"))->menuAction()->isVisible());
  EXPECT_FALSE(Frame()->FindAction(QStringLiteral("IndexerSearchAction"))->Visible());
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("Draw")});
  // A class is selected in the tree and a member in the list. The focus decides which one a
  // command takes, so Find gets TShape here and Rename gets Draw once the list has the focus.
  Frame()->ContentsTree()->setFocus();
  QApplication::processEvents();
  Run("IDEFindAction");
  Frame()->DetailsList()->setFocus();
  QApplication::processEvents();
  Run("IDERenameAction");
  EXPECT_EQ(TRecordingIDEServices::Calls(), (QStringList{QStringLiteral("Find TShape"), QStringLiteral("Rename Draw")}));
  // The frame is destroyed first here too, so it does not outlive the services. Releasing them
  // keeps the recording object away from later tests.
  Explorer.reset();
  ReleaseKyxIDEServices();
}

// --- screenshots of the menus ---------------------------------------------------------------

TEST_F(ExplorerCommandsTest, MenusOpenOverTheWindow) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("Draw")});
  // Gives the history menu an entry, so its picture shows more than the placeholder.
  Run("AddToHistoryAction");
  QWidget* Window = Explorer->Window();
  Window->resize(520, 760);
  QApplication::processEvents();
  const struct {
    QMenu* Menu;
    QWidget* Over;
    const char* Name;
  } Menus[] = {{Frame()->DetailsPopup(), Frame()->DetailsList(), "TKvExplorerForm-DetailsPopup"},
               {Frame()->ContentsPopup(), Frame()->ContentsTree(), "TKvExplorerForm-ContentsPopup"},
               {Frame()->HistoryPopup(), Frame()->ContentsTree(), "TKvExplorerForm-HistoryPopup"}};
  for (const auto& M : Menus) {
    Frame()->UpdateContentsActions();
    Frame()->UpdateDetailsActions();
    // The menu is opened without waiting for a choice, so the test goes on while it is visible.
    // Processing events lets it be laid out before its size is used.
    M.Menu->popup(M.Over->mapToGlobal(QPoint(20, 10)));
    QApplication::processEvents();
    // The picture holds the window and also a larger menu. For a window of 520 by 760 and a menu
    // of 500 by 900 it is 540 wide and 960 high.
    QPixmap Picture(std::max(Window->width(), M.Menu->width() + 40), std::max(Window->height(), M.Menu->height() + 60));
    Picture.fill(Qt::white);
    {
      // The painter lives in a block of its own, because painting on the picture must have ended
      // before it is saved.
      QPainter Painter(&Picture);
      Painter.drawPixmap(0, 0, Window->grab());
      QPoint At = Window->mapFromGlobal(M.Menu->pos());
      // Moves the menu back into the picture if it opened partly outside the window. The upper
      // bound is not negative, since the picture was made at least as large as the menu.
      At.setX(std::clamp(At.x(), 0, Picture.width() - M.Menu->width()));
      At.setY(std::clamp(At.y(), 0, Picture.height() - M.Menu->height()));
      Painter.drawPixmap(At, M.Menu->grab());
    }
    EXPECT_FALSE(SaveScreenshot(Picture, QLatin1StringView(M.Name)).isEmpty());
    M.Menu->hide();
  }
}

// --- real units -----------------------------------------------------------------------------

// Delete on each member of a class of an installed unit with include files and conditional
// code: either exactly that member goes (every other member stays, one undo step restores the
// text) or the command refuses and the text stays; Copy on each class leaves the text alone.
TEST_F(ExplorerCommandsTest, DeleteAndCopyOnInstalledUnitsChangeExactlyOrRefuse) {
  const struct {
    const char* File;
    const char* Class;
  } Units[] = {{"/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/eventlog.pp", "TEventLog"},
               {"/usr/share/fpcsrc/3.2.2/packages/fcl-process/src/process.pp", "TProcessnamemacro"}};
  // Tried equals Deleted plus Refused for the members that were reached; if it stays 0, no unit
  // was found and the test is skipped.
  int Tried = 0;
  int Deleted = 0;
  int Refused = 0;
  // A property goes alone, without its access members.
  TModuleEditorOptions* Options = TModuleEditorOptions::Instance(lanPascal);
  const bool SavedAccess = Options->DeleteAccessMembers();
  Options->SetDeleteAccessMembers(false);
  for (const auto& U : Units) {
    QFile F(QLatin1StringView(U.File));
    // A unit that is not installed is passed over, so the test can still run with the other one.
    if (!F.open(QIODevice::ReadOnly)) continue;
    const QByteArray Source = F.readAll();
    // A copy of the unit's folder (its include files beside it and in the platform folders).
    const QFileInfo Info(QLatin1StringView(U.File));
    const QString Folder = Info.dir().dirName();
    // Searches the folders below as well and keeps the relative paths, so the include directives
    // of the unit still lead to their files in the copy.
    QDirIterator It(Info.absolutePath(), {QStringLiteral("*.inc"), QStringLiteral("*.pp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
      const QString Path = It.next();
      QFile Part(Path);
      if (Part.open(QIODevice::ReadOnly))
        Dir.Write(Folder + u'/' + Info.dir().relativeFilePath(Path), Part.readAll());
    }
    // The module cache takes Pascal units by their ".pas" name.
    Buffer = Host.OpenBuffer(Dir.File(Folder + u'/' + Info.completeBaseName() + QStringLiteral(".pas")),
                             Source.toStdString());
    TModuleInfo* ModuleInfo = Cache()->ReferToModuleInfo(Buffer->FileName());
    ASSERT_TRUE(ModuleInfo && ModuleInfo->ForceSynchronization()) << U.File;
    Host.SwitchTo(Buffer);
    Advance(1000);
    if (!Explorer->Window()->isVisible()) Explorer->Show();
    // Read back from the buffer, so the comparisons after an undo use the text exactly as the host
    // holds it.
    Original = QByteArray::fromStdString(Host.BufferBytes(Buffer));
    // The declaration with the members (not a forward one).
    const auto TheClass = [&]() -> TCodeItem* {
      // Of several items with the class's name, the one with the most children wins, and a forward
      // declaration has fewer than the full one. The search is repeated at each use because a new
      // parse replaces the items.
      TCodeItem* Best = nullptr;
      const std::function<void(TCodeItem*)> Walk = [&](TCodeItem* Item) {
        if (Item->Name() == QLatin1StringView(U.Class) && ClassKinds.Contains(Item->Kind()) &&
            (!Best || Item->ChildCount() > Best->ChildCount()))
          Best = Item;
        for (int I = 0; I < Item->ChildCount(); ++I) Walk(Item->Children(I));
      };
      Walk(Frame()->GetModule());
      return Best;
    };
    // The names are sorted, so a change of order in the tree does not count. Overloads appear
    // several times, once for each declaration.
    const auto Members = [&] {
      QStringList Names;
      if (TCodeItem* C = TheClass())
        for (int I = 0; I < C->ChildCount(); ++I)
          if (MemberKinds.Contains(C->Children(I)->Kind())) Names << C->Children(I)->Name();
      Names.sort();
      return Names;
    };
    const QStringList Before = Members();
    ASSERT_FALSE(Before.isEmpty()) << U.File;
    // At most 12 members of a class are tried, since each deletion needs two new parses, one after
    // it and one after the undo.
    for (int M = 0; M < std::min<int>(Before.size(), 12); ++M) {
      const QString Name = Before[M];
      TCodeItem* C = TheClass();
      ASSERT_NE(C, nullptr);
      ASSERT_TRUE(Frame()->SelectContainer(C)) << U.Class;
      const int Row = RowOf(Name);
      // A member that the list does not show cannot be selected and is not counted as tried.
      if (Row < 0) continue;
      SelectRows({Name});
      ++Tried;
      TScriptedAnswerer Answerer;
      // Up to four questions are answered with OK. How many come up differs between members, so
      // unused answers are not checked.
      for (int A = 0; A < 4; ++A) Answerer.Answer(QString(), mrOk);
      try {
        Frame()->DeleteMembersActionExecute();
      } catch (const std::exception&) {
        // A refusal: the text must be untouched.
      }
      // The text decides and not the exception: an unchanged unit counts as refused, whether the
      // command threw or just ended.
      if (Text() == QString::fromUtf8(Original)) {
        ++Refused;
        continue;
      }
      ++Deleted;
      Settle();
      QStringList Expected = Before;
      // Takes out one name only. If an overload is deleted, the others of that name must still be
      // there.
      Expected.removeOne(Name);
      EXPECT_EQ(Members(), Expected) << U.File << " deleting " << Name.toStdString();
      // The unit is put back after each deletion, so each member is tried on the original text.
      // ASSERT is used because the members after a failed undo could not be judged.
      ASSERT_TRUE(Buffer->Undo()) << Name.toStdString();
      ASSERT_EQ(Text(), QString::fromUtf8(Original)) << U.File << " undoing " << Name.toStdString();
      Settle();
    }
    TTreeViewEx* Tree = Frame()->ContentsTree();
    // Copying is tried on the top nodes of the tree. An exception is accepted, but the text must
    // be unchanged in either case.
    for (int I = 0; I < Tree->topLevelItemCount(); ++I) {
      auto* Node = static_cast<TTreeNode*>(Tree->topLevelItem(I));
      Tree->SetSelected(Node);
      Frame()->ContentsTreeChange(Node);
      Clipboard().Clear();
      try {
        Frame()->CopyClassActionExecute();
      } catch (const std::exception&) {
      }
      EXPECT_EQ(Text(), QString::fromUtf8(Original)) << U.File << " copying " << Node->Text().toStdString();
    }
    // The unit is closed before the next one is opened, and the delayed work that follows is
    // allowed to finish.
    Host.CloseBuffer(Buffer);
    Advance(1000);
  }
  Options->SetDeleteAccessMembers(SavedAccess);
  // Checked after the option has been restored, because the skip leaves the test at once.
  if (Tried == 0) GTEST_SKIP() << "the Free Pascal sources are not installed";
  // Both outcomes occur on these units: members in the unit's own text go, members whose
  // text is in an include file are refused.
  EXPECT_GT(Deleted, 0);
  EXPECT_GT(Refused, 0);
  // Puts both counts into the test report, where a shift between deleted and refused members can
  // be seen even if the test passes.
  RecordProperty("deleted", Deleted);
  RecordProperty("refused", Refused);
}

}  // namespace
}  // namespace kyx::test
