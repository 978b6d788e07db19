// The tree view and the extended tree view: nodes, the keyboard commands, the double-click,
// the frozen tree, the label-edit guard, painting and the screenshots.
#include "TreeViewTestSupport.h"

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Themes.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <functional>

using namespace kyx;
using namespace kyx::test;

namespace {

using TDialog = TTreeDialog<TTreeViewEx>;

// Holds the IDE style as current for its own lifetime. The destructor sets nullptr rather than the
// style that was there before, so two scopes must not overlap: the inner one would strip the style
// from the outer. Declare it before the dialog, so that the dialog is destroyed while the style is
// still set.
struct TTreeIdeStyleScope {
  TTreeIdeStyleScope() { TKyxStyle::SetCurrentStyle(IDEStyleServices()); }
  ~TTreeIdeStyleScope() { TKyxStyle::SetCurrentStyle(nullptr); }
};

// The names of the expanded nodes, in tree order.
QString Expansion(TTreeView& Tree) {
  // The walk runs over the absolute indexes, so an expanded node below a closed parent is listed
  // too. With Alpha closed and Alpha1 still open the result is "Alpha1", which the Shift+Left row
  // of the key table relies on.
  QStringList names;
  for (int i = 0; i < Tree.Items().Count(); ++i)
    if (Tree.Items().Item(i)->Expanded()) names << Tree.Items().Item(i)->Text();
  return names.join(u',');
}

// Returns the first match in tree order, or nullptr when no node has that text.
TTreeNode* NodeNamed(TTreeView& Tree, const QString& Name) {
  for (int i = 0; i < Tree.Items().Count(); ++i)
    if (Tree.Items().Item(i)->Text() == Name) return Tree.Items().Item(i);
  return nullptr;
}

// Sets the state of all nodes, closing those that are not named, so the outcome does not depend on
// how the tree stood before. An empty list closes the whole tree.
void ExpandOnly(TTreeView& Tree, const QStringList& Names) {
  for (int i = 0; i < Tree.Items().Count(); ++i) {
    TTreeNode* node = Tree.Items().Item(i);
    node->SetExpanded(Names.contains(node->Text()));
  }
}

// --- the plain tree's nodes ----------------------------------------------------------------------

TEST(TTreeView, NodesAndNavigation) {
  // The checks below pin down the tree that the other tests rely on: Alpha (Alpha1 (Alpha1a),
  // Alpha2), Beta (Beta1) and Gamma. Counted depth first this gives the absolute indexes 0 to 6,
  // with Beta at 4 and Gamma at 6.
  TDialog d;
  TTreeView& t = *d.Tree;
  EXPECT_EQ(t.Items().Count(), 7);
  EXPECT_EQ(t.Items().GetFirstNode(), d.Alpha);
  EXPECT_EQ(d.Alpha->Count(), 2);
  EXPECT_EQ(d.Alpha1a->Level(), 2);
  EXPECT_EQ(d.Alpha1a->Parent(), d.Alpha1);
  EXPECT_EQ(d.Beta->AbsoluteIndex(), 4);
  EXPECT_EQ(d.Gamma->AbsoluteIndex(), 6);
  EXPECT_EQ(t.Items().Item(5), d.Beta1);
  // Valid indexes run from 0 to Count() - 1, here 6. An index outside that range throws instead of
  // giving nullptr.
  EXPECT_THROW(t.Items().Item(7), EListError);
  EXPECT_THROW(t.Items().Item(-1), EListError);
  EXPECT_EQ(d.Alpha2->GetPrevSibling(), d.Alpha1);
  EXPECT_EQ(d.Alpha->GetNextSibling(), d.Beta);
  EXPECT_EQ(d.Gamma->GetNextSibling(), nullptr);
  EXPECT_TRUE(d.Alpha->HasChildren());
  EXPECT_FALSE(d.Gamma->HasChildren());
  // Only the flag changes; no node is added, which the count of 5 further down depends on.
  d.Gamma->SetHasChildren(true);
  EXPECT_TRUE(d.Gamma->HasChildren()) << "a button before the children are added";

  // Visible order follows the expansion.
  EXPECT_EQ(d.Alpha->GetNextVisible(), d.Beta);
  // Alpha1 stays closed, so the visible order is now Alpha, Alpha1, Alpha2, Beta, Gamma, and
  // Alpha1a is skipped.
  d.Alpha->SetExpanded(true);
  EXPECT_EQ(d.Alpha->GetNextVisible(), d.Alpha1);
  EXPECT_EQ(d.Alpha2->GetNextVisible(), d.Beta);
  EXPECT_EQ(d.Beta->GetPrevVisible(), d.Alpha2);
  EXPECT_FALSE(d.Alpha1a->IsVisible());
  EXPECT_EQ(d.Alpha1a->GetNextVisible(), nullptr) << "a hidden node has no visible neighbour";

  // Insert puts the new node before Beta at the same level, so the top level becomes Alpha 0,
  // AlphaBeta 1, Beta 2, Gamma 3.
  TTreeNode* inserted = t.Items().Insert(d.Beta, QStringLiteral("AlphaBeta"));
  EXPECT_EQ(inserted->Index(), 1);
  int data = 5;
  // The node hands back the very pointer it was given; the check compares addresses, not the value
  // 5.
  TTreeNode* withData = t.Items().AddChildObject(d.Gamma, QStringLiteral("G1"), &data);
  EXPECT_EQ(withData->Data(), &data);
  // AlphaBeta and G1 brought the count from 7 to 9. Deleting Alpha takes Alpha1, Alpha1a and
  // Alpha2 along, which leaves 5.
  d.Alpha->Delete();
  EXPECT_EQ(t.Items().Count(), 5) << "the node and its children";
  t.Items().Clear();
  EXPECT_EQ(t.Items().Count(), 0);
  EXPECT_EQ(t.Items().GetFirstNode(), nullptr);
  EXPECT_EQ(t.TopItem(), nullptr);
}

// Expanding, collapsing and selecting from code ask the same handlers as the user's actions would,
// and a handler refuses by setting Allow to false.
TEST(TTreeView, ExpandingAndChangingCanBeRefused) {
  TDialog d;
  ASSERT_TRUE(d.Show());
  QStringList events;
  d.Tree->OnExpanding = [&](TObject*, TTreeNode* Node, bool& Allow) {
    events << QStringLiteral("expanding ") + Node->Text();
    // The event is logged before the decision, so the refused Beta still appears in the list of
    // events.
    Allow = Node != d.Beta;
  };
  d.Tree->OnCollapsing = [&](TObject*, TTreeNode* Node, bool& Allow) {
    events << QStringLiteral("collapsing ") + Node->Text();
    Allow = false;
  };
  d.Tree->OnChanging = [&](TObject*, TTreeNode* Node, bool& Allow) { Allow = Node != d.Gamma; };
  d.Alpha->SetExpanded(true);
  d.Beta->SetExpanded(true);
  // Gamma has no children, so this raises no OnExpanding and leaves it closed; that is why the
  // expected events hold no entry for it.
  d.Gamma->SetExpanded(true);
  EXPECT_EQ(Expansion(*d.Tree), QStringLiteral("Alpha"));
  d.Alpha->SetExpanded(false);
  EXPECT_TRUE(d.Alpha->Expanded());
  EXPECT_EQ(events, (QStringList{QStringLiteral("expanding Alpha"), QStringLiteral("expanding Beta"),
                                 QStringLiteral("collapsing Alpha")}));
  d.Tree->SetSelected(d.Beta);
  d.Tree->SetSelected(d.Gamma);
  EXPECT_EQ(d.Tree->Selected(), d.Beta) << "the refused change is taken back";
}

// --- the tree keys -------------------------------------------------------------------------------

TEST(TTreeViewEx, KeyTable) {
  // One key press on a fresh tree: the state before it, the key, and what must hold afterwards.
  // The expansion is written as Expansion() returns it, the names in tree order joined by commas.
  struct Case {
    const char* Name;
    QStringList Expanded;  // before the key
    const char* Selected;  // before the key; nullptr none
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    // OnSelectAll needs both Multi and HandleSelectAll, and no label edit; the Ctrl+A rows switch
    // off one of the three at a time.
    bool Multi, HandleSelectAll, Editing;
    const char* ExpandedAfter;
    const char* SelectedAfter;
    QStringList Changes;  // OnChange calls
    int SelectAlls;
  };
  // These are the three nodes that have children, so opening them makes the whole tree visible,
  // Alpha1a included. In the first row Ctrl+Left then closes all three, which hides Alpha1a, and
  // the selection moves up to Alpha with a single OnChange.
  const QStringList all{QStringLiteral("Alpha"), QStringLiteral("Alpha1"), QStringLiteral("Beta")};
  const QStringList none;
  const Case cases[] = {
      {"Ctrl+Left moves a hidden selection to its visible ancestor", all, "Alpha1a", Qt::Key_Left,
       Qt::ControlModifier, false, false, false, "", "Alpha", {QStringLiteral("Alpha")}, 0},
      {"Ctrl+Left keeps a visible selection", all, "Gamma", Qt::Key_Left, Qt::ControlModifier, false, false, false,
       "", "Gamma", {}, 0},
      {"Ctrl+Right expands all and shows the selection", none, "Beta", Qt::Key_Right, Qt::ControlModifier, false,
       false, false, "Alpha,Alpha1,Beta", "Beta", {}, 0},
      {"Shift+Right opens the siblings, not their children", none, "Alpha", Qt::Key_Right, Qt::ShiftModifier, false,
       false, false, "Alpha,Beta", "Alpha", {}, 0},
      {"Shift+Right on a child opens its siblings", {QStringLiteral("Alpha")}, "Alpha2", Qt::Key_Right,
       Qt::ShiftModifier, false, false, false, "Alpha,Alpha1", "Alpha2", {}, 0},
      {"Shift+Left closes the siblings, not their children", all, "Beta", Qt::Key_Left, Qt::ShiftModifier, false,
       false, false, "Alpha1", "Beta", {}, 0},
      {"Shift+Left without a selection changes nothing", {QStringLiteral("Alpha"), QStringLiteral("Beta")}, nullptr,
       Qt::Key_Left, Qt::ShiftModifier, false, false, false, "Alpha,Beta", nullptr, {}, 0},
      {"Ctrl+A with HandleSelectAll in a multi-select tree", none, "Beta", Qt::Key_A, Qt::ControlModifier, true,
       true, false, "", "Beta", {}, 1},
      {"Ctrl+A without HandleSelectAll", none, "Beta", Qt::Key_A, Qt::ControlModifier, true, false, false, "", "Beta",
       {}, 0},
      {"Ctrl+A in a single-select tree", none, "Beta", Qt::Key_A, Qt::ControlModifier, false, true, false, "", "Beta",
       {}, 0},
      {"Ctrl+Left while a label is edited", all, "Alpha1a", Qt::Key_Left, Qt::ControlModifier, false, false, true,
       "Alpha,Alpha1,Beta", "Alpha1a", {}, 0},
      {"Ctrl+Right while a label is edited", none, "Beta", Qt::Key_Right, Qt::ControlModifier, false, false, true, "",
       "Beta", {}, 0},
      {"Shift+Right while a label is edited", none, "Alpha", Qt::Key_Right, Qt::ShiftModifier, false, false, true, "",
       "Alpha", {}, 0},
      {"Ctrl+A while a label is edited", none, "Beta", Qt::Key_A, Qt::ControlModifier, true, true, true, "", "Beta",
       {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A dialog for each row keeps the expansion, selection and handlers of one case out of the
    // next.
    TDialog d;
    d.Tree->SetMultiSelect(c.Multi);
    d.Tree->SetHandleSelectAll(c.HandleSelectAll);
    ASSERT_TRUE(d.Show());
    // Expansion and selection are set up before OnChange is attached further down, so the recorded
    // changes come from the key alone.
    ExpandOnly(*d.Tree, c.Expanded);
    if (c.Selected) d.Tree->SetSelected(NodeNamed(*d.Tree, QString::fromLatin1(c.Selected)));
    // The Clear flag empties the selection along with the current item, for the row that starts
    // with nothing selected.
    if (!c.Selected) d.Tree->setCurrentItem(nullptr, 0, QItemSelectionModel::Clear);
    d.Tree->setFocus();
    QApplication::processEvents();
    if (c.Editing) {
      // The rows with Editing set also name a selected node, so Selected() is not nullptr here.
      ASSERT_TRUE(d.Tree->Selected()->EditText());
      QApplication::processEvents();
    }
    QStringList changes;
    int selectAlls = 0;
    d.Tree->OnChange = [&](TObject*, TTreeNode* Node) { changes << (Node ? Node->Text() : QStringLiteral("nil")); };
    d.Tree->OnSelectAll = [&](TObject*) { ++selectAlls; };
    // While a label is edited the keys go to its editor.
    if (c.Editing)
      QTest::keyClick(d.Tree->EditorWidget(), c.Key, c.Modifiers);
    else
      d.Key(c.Key, c.Modifiers);
    QApplication::processEvents();
    EXPECT_EQ(Expansion(*d.Tree), QString::fromLatin1(c.ExpandedAfter));
    TTreeNode* selected = d.Tree->Selected();
    // A nullptr in SelectedAfter becomes a null QString, which equals the QString() used when
    // nothing is selected, so the row without a selection needs no special case.
    EXPECT_EQ(selected ? selected->Text() : QString(), QString::fromLatin1(c.SelectedAfter));
    if (selected) {
      // Whatever the key opened or closed, the selection must not end up inside a closed branch.
      EXPECT_TRUE(selected->IsVisible());
    }
    EXPECT_EQ(changes, c.Changes);
    EXPECT_EQ(selectAlls, c.SelectAlls);
    if (c.SelectAlls) {
      // Ctrl+A just raises OnSelectAll and leaves the selecting to the handler. This handler only
      // counts, so Beta remains the one selected node.
      EXPECT_EQ(d.Tree->SelectionCount(), 1) << "the tree selects nothing itself";
    }
    // The key must neither start an edit nor end the one that is running.
    EXPECT_EQ(d.Tree->IsEditing(), c.Editing);
  }
}

// --- double-click --------------------------------------------------------------------------------

TEST(TTreeViewEx, DoubleClickTable) {
  // Covers both settings of DblClickExpand with the node closed and open, so that a setting which
  // is ignored shows up in at least one row.
  struct Case {
    const char* Name;
    bool DblClickExpand;
    bool ExpandedBefore;
    bool ExpandedAfter;
  };
  const Case cases[] = {
      {"DblClickExpand off, closed node stays closed", false, false, false},
      {"DblClickExpand off, open node stays open", false, true, true},
      {"DblClickExpand on, closed node opens", true, false, true},
      {"DblClickExpand on, open node closes", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDialog d;
    d.Tree->SetDblClickExpand(c.DblClickExpand);
    ASSERT_TRUE(d.Show());
    // Expanding from code works whatever DblClickExpand says; the setting governs the double-click
    // alone.
    d.Beta->SetExpanded(c.ExpandedBefore);
    QStringList events;
    // The two events differ in time: OnDblClick runs while the mouse event is being handled,
    // OnDblClicked later from the event loop. The first check therefore expects one entry, and
    // QTRY_COMPARE lets events run until the second arrives.
    d.Tree->OnDblClick = [&](TObject*) { events << QStringLiteral("DblClick"); };
    d.Tree->OnDblClicked = [&](TObject*) { events << QStringLiteral("DblClicked"); };
    QTest::mouseDClick(d.Viewport(), Qt::LeftButton, {}, d.Centre(d.Beta));
    EXPECT_EQ(d.Beta->Expanded(), c.ExpandedAfter);
    EXPECT_EQ(events, QStringList{QStringLiteral("DblClick")}) << "queued";
    QTRY_COMPARE(events, (QStringList{QStringLiteral("DblClick"), QStringLiteral("DblClicked")}));
    // The running flag must be down again by now; the next step shows that expanding from code
    // then works in both directions.
    EXPECT_FALSE(d.Tree->DblClickRunning());
    // Outside a double-click the node opens and closes as usual.
    d.Beta->SetExpanded(!d.Beta->Expanded());
    EXPECT_EQ(d.Beta->Expanded(), !c.ExpandedAfter);
  }
}

// --- frozen tree and destruction -----------------------------------------------------------------

TEST(TTreeViewEx, FrozenTreeSuppressesChange) {
  // The same steps run with and without the flag, so the second pass proves that the missing
  // changes are due to the flag and not to the frozen tree as such.
  for (bool suppress : {true, false}) {
    SCOPED_TRACE(suppress ? "SuppressChangeWhenUpdating" : "without the flag");
    TDialog d;
    d.Tree->SetSuppressChangeWhenUpdating(suppress);
    // The tree is never shown here. Init() is what makes OnChange fire; without it the second pass
    // would record nothing.
    d.Tree->Init();
    QStringList changes;
    d.Tree->OnChange = [&](TObject*, TTreeNode* Node) { changes << Node->Text(); };
    // BeginUpdate calls nest: after two of them the first EndUpdate leaves the tree frozen, and
    // the second one turns redrawing on again.
    d.Tree->Items().BeginUpdate();
    d.Tree->Items().BeginUpdate();
    EXPECT_FALSE(d.Tree->RedrawEnabled());
    d.Tree->SetSelected(d.Beta);
    d.Tree->Items().EndUpdate();
    EXPECT_FALSE(d.Tree->RedrawEnabled()) << "nested";
    // This selection falls between the two EndUpdate calls, so it must still count as made in a
    // frozen tree.
    d.Tree->SetSelected(d.Gamma);
    EXPECT_EQ(changes, suppress ? QStringList() : (QStringList{QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    d.Tree->Items().EndUpdate();
    EXPECT_TRUE(d.Tree->RedrawEnabled());
    EXPECT_FALSE(d.Tree->ChangeSuppressed());
    // Emptied so that the last check sees just the selection made after the update has ended, in
    // both passes.
    changes.clear();
    d.Tree->SetSelected(d.Alpha);
    EXPECT_EQ(changes, QStringList{QStringLiteral("Alpha")}) << "after EndUpdate changes fire again";
  }
}

TEST(TTreeViewEx, NoChangeBeforeInitOrWhileDestroyed) {
  QStringList events;
  // A raw pointer, because deleting the tree is itself a step of the test. The handlers write to
  // events and elapsed by reference, so both must outlive the delete.
  auto* tree = new TTreeViewEx;
  tree->OnChange = [&](TObject*, TTreeNode*) { events << QStringLiteral("change"); };
  tree->OnCreateWnd = [&](TObject*) { events << QStringLiteral("create"); };
  tree->OnDestroyWnd = [&](TObject*) { events << QStringLiteral("destroy"); };
  // Starting at -1 tells a handler that never ran from a measured time of 0 ms, which is a valid
  // result.
  int64_t elapsed = -1;
  tree->OnAfterDestroyWnd = [&](int64_t Ms) {
    events << QStringLiteral("after");
    elapsed = Ms;
  };
  TTreeNode* a = tree->Items().Add(nullptr, QStringLiteral("a"));
  TTreeNode* b = tree->Items().Add(nullptr, QStringLiteral("b"));
  for (int i = 0; i < 200; ++i) tree->Items().AddChild(b, QStringLiteral("c%1").arg(i));
  // A selection made before the window exists raises no OnChange, and it is not reported late
  // either: after show() and Init() the list holds "create" alone.
  tree->SetSelected(a);
  EXPECT_TRUE(events.isEmpty()) << "no window yet";
  tree->show();
  // Init() after show() must not raise OnCreateWnd a second time.
  tree->Init();
  EXPECT_EQ(events, QStringList{QStringLiteral("create")}) << "once";
  tree->SetSelected(b->GetFirstChild());
  EXPECT_EQ(events.last(), QStringLiteral("change"));
  events.clear();
  // The selected node and its 199 siblings go with the tree, yet no "change" may be recorded. The
  // exact list also fixes the order, "destroy" before "after".
  delete tree;
  EXPECT_EQ(events, (QStringList{QStringLiteral("destroy"), QStringLiteral("after")}));
  EXPECT_GE(elapsed, 0);
}

// --- label-edit guard -----------------------------------------------------------------------------

TEST(TTreeViewEx, LabelEditGuard) {
  // Each row sets up how the tree came to its state before the first click. EditsOnFirstClick
  // tells whether that click may open the editor or only brings focus and selection.
  struct Case {
    const char* Name;
    bool Preselected;
    bool FocusByCode;
    bool Force;
    bool ControlEditState;
    bool EditsOnFirstClick;
  };
  const Case cases[] = {
      {"unselected node of an unfocused tree", false, false, false, true, false},
      {"selected node of an unfocused tree", true, false, false, true, false},
      {"selected node, tree focused by code", true, true, false, true, false},
      {"selected node, tree focused by code, ForceAllowEdit", true, true, true, true, true},
      {"selected node, tree focused by code, ControlEditState off", true, true, false, false, true},
  };
  // A named local, so that it lives through all the cases; an unnamed temporary would be gone at
  // the end of its own statement.
  const TShortEditDelay shortDelay;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDialog d;
    d.Tree->SetControlEditState(c.ControlEditState);
    ASSERT_TRUE(d.Show());
    if (c.Preselected) d.Tree->SetSelected(d.Beta);
    if (c.FocusByCode) {
      d.Tree->setFocus();
      QApplication::processEvents();
      // Focus set by code leaves the tree in ieEntered, where the next click on the selected node
      // does not edit yet unless ForceAllowEdit or ControlEditState says otherwise.
      EXPECT_EQ(d.Tree->ItemEditState(), ieEntered);
    }
    // Called once the focus change has been processed and before the click, so it acts on the
    // state the click will meet.
    if (c.Force) d.Tree->ForceAllowEdit();
    d.Click(d.Beta);
    EXPECT_TRUE(d.Tree->hasFocus());
    EXPECT_TRUE(d.Beta->Selected());
    // The editor opens with a delay after the click. Without this wait IsEditing() would be false
    // in all rows and the check would prove nothing.
    TDialog::WaitPastEditDelay();
    EXPECT_EQ(d.Tree->IsEditing(), c.EditsOnFirstClick);
    if (!c.EditsOnFirstClick) {
      // The first click left the tree focused and Beta selected, so this one counts as a click on
      // a node already in use and starts the edit.
      d.Click(d.Beta);
      QTRY_VERIFY_WITH_TIMEOUT(d.Tree->IsEditing(), 3000);
      EXPECT_EQ(d.Tree->EditorWidget()->text(), QStringLiteral("Beta")) << "the second click edits";
    }
  }
}

TEST(TTreeViewEx, ModifierClickLeavesNoEditRunning) {
  const TShortEditDelay shortDelay;
  // The rows differ in the modifier alone, and the plain click shows that the setup does allow an
  // edit.
  struct Case {
    const char* Name;
    Qt::KeyboardModifiers Modifiers;
    bool Edits;
  };
  const Case cases[] = {{"plain click", {}, true},
                        {"Ctrl+click", Qt::ControlModifier, false},
                        {"Shift+click", Qt::ShiftModifier, false},
                        {"Alt+click", Qt::AltModifier, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Declared before the dialog and so destroyed after it; the OnCancelEdit handler keeps a
    // reference to it.
    int cancels = 0;
    TDialog d;
    d.Tree->SetMultiSelect(true);
    ASSERT_TRUE(d.Show());
    d.Tree->OnCancelEdit = [&](TObject*) { ++cancels; };
    d.Tree->SetSelected(d.Beta);
    d.Tree->setFocus();
    QApplication::processEvents();
    // Lifts the guard for focus set by code. Otherwise the first click would not edit in any row
    // and the modifiers would make no difference.
    d.Tree->ForceAllowEdit();
    d.Click(d.Beta, c.Modifiers);
    // Checked twice: right after the click no edit may be waiting, and after the delay none may
    // have opened.
    EXPECT_EQ(d.Tree->EditPending(), c.Edits);
    TDialog::WaitPastEditDelay();
    EXPECT_EQ(d.Tree->IsEditing(), c.Edits);
    if (c.Edits) {
      EXPECT_EQ(d.Tree->EditorWidget()->text(), QStringLiteral("Beta"));
      d.Tree->CancelEdit();
      EXPECT_FALSE(d.Tree->IsEditing());
      // Cancelling from code raises OnCancelEdit too, exactly once.
      EXPECT_EQ(cancels, 1);
    }
  }
}

TEST(TTreeViewEx, LabelEditNotifications) {
  QStringList events;
  TDialog d;
  ASSERT_TRUE(d.Show());
  // Changes the text the editor starts with, not the node: the editor shows "Gamma!" while the
  // node stays "Gamma" until the edit is accepted.
  d.Tree->OnChangeEditText = [&](TTreeView*, TTreeNode* Node, QString& Text) { Text = Node->Text() + u'!'; };
  d.Tree->OnEdited = [&](TObject*, TTreeNode*, QString& S) { events << QStringLiteral("edited ") + S; };
  d.Tree->OnCancelEdit = [&](TObject*) { events << QStringLiteral("cancel"); };
  ASSERT_TRUE(d.Gamma->EditText());
  // The replaced text may arrive only after some events have run, so the check retries instead of
  // reading once.
  QTRY_COMPARE(d.Tree->EditorWidget()->text(), QStringLiteral("Gamma!"));
  QTest::keyClick(d.Tree->EditorWidget(), Qt::Key_Escape);
  EXPECT_EQ(events, QStringList{QStringLiteral("cancel")}) << "Escape cancels; no OnEdited";
  EXPECT_EQ(d.Gamma->Text(), QStringLiteral("Gamma"));
  EXPECT_TRUE(d.Dialog->isVisible()) << "Escape stays in the tree";
  ASSERT_TRUE(d.Gamma->EditText());
  QTRY_COMPARE(d.Tree->EditorWidget()->text(), QStringLiteral("Gamma!"));
  // Return accepts the text: OnEdited receives "Gamma!" and the node takes it over, although
  // nothing was typed.
  QTest::keyClick(d.Tree->EditorWidget(), Qt::Key_Return);
  QTRY_COMPARE(events.last(), QStringLiteral("edited Gamma!"));
  EXPECT_EQ(d.Gamma->Text(), QStringLiteral("Gamma!"));
}

TEST(TTreeViewEx, EditKeysBeatFormShortcuts) {
  TDialog d;
  // One counter for each shortcut. The loop pairs a key with a pointer to its counter, and the
  // lambda copies that pointer, so it stays valid after the loop variables are gone.
  int copies = 0, escapes = 0;
  for (auto [key, counter] : {std::pair{QKeyCombination(Qt::CTRL | Qt::Key_C), &copies},
                              std::pair{QKeyCombination(Qt::Key_Escape), &escapes}}) {
    auto* action = new QAction(d.Dialog.get());
    action->setShortcut(QKeySequence(key));
    // With the window context the shortcut reacts wherever the focus is in the dialog, so it does
    // compete with the label editor.
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, d.Dialog.get(), [counter] { ++*counter; });
    d.Dialog->addAction(action);
  }
  ASSERT_TRUE(d.Show());
  ASSERT_TRUE(d.Beta->EditText());
  QLineEdit* editor = d.Tree->EditorWidget();
  editor->setFocus();
  // Ctrl+C copies the selected text; with the whole label selected the clipboard must hold "Beta".
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(copies, 0) << "Ctrl+C copies in the editor";
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Beta"));
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(escapes, 0);
  EXPECT_FALSE(d.Tree->IsEditing());
  // Without an edit the form's shortcut takes Ctrl+C; Escape stays the tree's own.
  d.Tree->setFocus();
  // The same key with the edit closed now reaches the form. This also shows that the shortcut was
  // working, so the earlier count of 0 came from the editor taking the key.
  QTest::keyClick(d.Tree, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(copies, 1);
}

TEST(TTreeViewEx, GetNodeAtEx) {
  TDialog d;
  ASSERT_TRUE(d.Show());
  const QRect r = d.Alpha->DisplayRect();
  // The expand button sits in the indentation column just left of the text, so half an indentation
  // back from the text hits its middle.
  const int buttonX = r.left() - d.Tree->indentation() / 2;
  EXPECT_EQ(d.Tree->GetNodeAtEx(buttonX, r.center().y(), true), nullptr) << "on the expand button";
  // With the last argument false the button counts as part of the node's row; with true it is left
  // out.
  EXPECT_EQ(d.Tree->GetNodeAtEx(buttonX, r.center().y(), false), d.Alpha);
  EXPECT_EQ(d.Tree->GetNodeAtEx(r.center().x(), r.center().y(), true), d.Alpha);
  const QRect g = d.Gamma->DisplayRect();
  EXPECT_EQ(d.Tree->GetNodeAtEx(g.left() - d.Tree->indentation() / 2, g.center().y(), true), d.Gamma)
      << "a node without children has no button";
  // Needs a viewport taller than its visible rows, so that a point 2 pixels above the lower edge
  // lies below the last node.
  EXPECT_EQ(d.Tree->GetNodeAtEx(5, d.Viewport()->height() - 2, true), nullptr) << "below the nodes";
}

// --- events ---------------------------------------------------------------------------------------

TEST(TTreeViewEx, ScrollFocusAndTips) {
  TDialog d;
  // Sixty long texts in a dialog 120 pixels wide and 200 high give both scroll bars a range to
  // move in.
  for (int i = 0; i < 60; ++i) d.Tree->Items().Add(nullptr, QStringLiteral("a rather long node text number %1").arg(i));
  d.Dialog->resize(120, 200);
  ASSERT_TRUE(d.Show());
  QList<TWMScroll> hscroll;
  QList<int> vscroll;
  int killed = 0;
  d.Tree->OnHScroll = [&](QWidget*, TWMScroll& Msg) { hscroll << Msg; };
  d.Tree->OnVScroll = [&](QWidget*, TWMScroll& Msg) { vscroll << Msg.Pos; };
  d.Tree->OnKillFocus = [&](TObject*) { ++killed; };
  // A position of 20 must lie inside the range; with a smaller maximum the bar could not reach it
  // and the checks below would fail for the wrong reason.
  ASSERT_GT(d.Tree->horizontalScrollBar()->maximum(), 20);
  d.Tree->SetHScrollPos(20);
  ASSERT_EQ(hscroll.size(), 1);
  EXPECT_EQ(hscroll[0].ScrollCode, SB_THUMBPOSITION);
  EXPECT_EQ(hscroll[0].Pos, 20);
  // Moved through the scroll bar itself, not a method of the tree; OnVScroll must report that too,
  // once and with the new position.
  d.Tree->verticalScrollBar()->setValue(3);
  EXPECT_EQ(vscroll, QList<int>{3});
  d.Tree->setFocus();
  QApplication::processEvents();
  d.Other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(killed, 1);

  // Node tips replace the node's text; with ShowHint the control's hint goes through OnShowHint.
  QString tip;
  // Text arrives holding the node's own text and may be replaced; the handler stores the incoming
  // value before it overwrites it.
  d.Tree->OnInfoTip = [&](TTreeView*, TTreeNode* Node, QString& Text) {
    tip = Text;
    Text = QStringLiteral("tip of ") + Node->Text();
  };
  // The tree has been scrolled, so the topmost visible node is taken; the help event needs a point
  // that really lies on a node.
  TTreeNode* top = d.Tree->TopItem();
  QHelpEvent help(QEvent::ToolTip, d.Centre(top), d.Viewport()->mapToGlobal(d.Centre(top)));
  EXPECT_TRUE(d.Tree->ShowToolTip(help));
  EXPECT_EQ(tip, top->Text());
  d.Tree->SetShowHint(true);
  d.Tree->SetHint(QStringLiteral("hint"));
  QString shown;
  d.Tree->OnShowHint = [&](QString& Hint, bool& CanShow, THintInfo&) {
    shown = Hint;
    // Refusing the hint still counts as handled: ShowToolTip returns true and does not fall back
    // to the node tip.
    CanShow = false;
  };
  // Emptied first, so that a tip left over from the earlier call cannot hide whether OnInfoTip ran
  // again.
  tip.clear();
  EXPECT_TRUE(d.Tree->ShowToolTip(help));
  EXPECT_EQ(shown, QStringLiteral("hint"));
  EXPECT_TRUE(tip.isEmpty()) << "no node tips while the control shows its hint";
}

TEST(TTreeViewEx, NodeRoutines) {
  TDialog d;
  SetNodeBoldState(d.Beta, true);
  // The bold state is kept in the font role of the item's column 0, where it can be read back
  // without painting.
  EXPECT_TRUE(d.Beta->data(0, Qt::FontRole).value<QFont>().bold());
  SetNodeBoldState(d.Beta, false);
  EXPECT_FALSE(d.Beta->data(0, Qt::FontRole).value<QFont>().bold());
  // A null node is accepted and ignored, here and in SetNodeImageIndex, so callers may pass the
  // result of a failed lookup.
  SetNodeBoldState(nullptr, true);
  SetNodeImageIndex(d.Gamma, 3);
  // One call sets both indexes, so the node keeps its picture when it is selected.
  EXPECT_EQ(d.Gamma->ImageIndex(), 3);
  EXPECT_EQ(d.Gamma->SelectedIndex(), 3);
  SetNodeImageIndex(nullptr, 3);
  EXPECT_EQ(d.Tree->GetDragImages(), nullptr);
  TImageList images;
  d.Tree->SetImages(&images);
  EXPECT_EQ(d.Tree->GetDragImages(), &images);
  // The image list stays assigned; turning the option off is enough for GetDragImages to return
  // nullptr.
  d.Tree->SetShowDragImages(false);
  EXPECT_EQ(d.Tree->GetDragImages(), nullptr);
}

// --- painting -------------------------------------------------------------------------------------

TEST(TTreeViewEx, SelectionColours) {
  for (bool ide : {false, true}) {
    SCOPED_TRACE(ide ? "IDE style" : "system style");
    // Created before the dialog and therefore destroyed after it. For the system style the pointer
    // is null and no style is set.
    std::unique_ptr<TTreeIdeStyleScope> scope(ide ? new TTreeIdeStyleScope : nullptr);
    TDialog d;
    ASSERT_TRUE(d.Show());
    TListItemCanvas canvas;
    // PrePaintItem is called directly with a hand-made state, so Beta need not be selected in the
    // tree; just the flag and the focus decide the colours.
    TCustomDrawState selected;
    selected.Include(cdsSelected);
    EXPECT_TRUE(d.Tree->PrePaintItem(d.Beta, selected, canvas));
    // The expected colours are mapped through the current style, so the same checks hold in both
    // passes.
    EXPECT_EQ(canvas.FontColor, ColorToQColor(TKyxStyle::MapSystemColor(clBtnText))) << "unfocused";
    EXPECT_EQ(canvas.BrushColor, ColorToQColor(TKyxStyle::MapSystemColor(clBtnFace)));
    d.Tree->setFocus();
    QApplication::processEvents();
    // A fresh canvas, so that colours left from the unfocused call cannot pass for new ones.
    canvas = TListItemCanvas();
    EXPECT_TRUE(d.Tree->PrePaintItem(d.Beta, selected, canvas));
    EXPECT_EQ(canvas.FontColor, ColorToQColor(TKyxStyle::MapSystemColor(clHighlightText))) << "focused";
    EXPECT_EQ(canvas.BrushColor, ColorToQColor(TKyxStyle::MapSystemColor(clHighlight)));
    canvas = TListItemCanvas();
    EXPECT_TRUE(d.Tree->PrePaintItem(d.Gamma, {}, canvas));
    EXPECT_FALSE(canvas.BrushColor.isValid()) << "an unselected node keeps its colours";
  }
}

// How many pixels of Rect in Image differ from the colour at its right end.
int InkIn(const QImage& Image, const QRect& Rect) {
  // The background is sampled one pixel in from the right edge, at mid height. The caller must
  // pass a rectangle that lies inside the image and is blank at that point.
  const QRgb back = Image.pixel(Rect.right() - 1, Rect.center().y());
  int ink = 0;
  // The scan stops before the sampled column: for a rectangle with left 0 and width 10, right() is
  // 9, column 8 is sampled and columns 0 to 7 are counted.
  for (int y = Rect.top(); y <= Rect.bottom(); ++y)
    for (int x = Rect.left(); x < Rect.right() - 1; ++x)
      if (Image.pixel(x, y) != back) ++ink;
  return ink;
}

TEST(TTreeViewEx, PostPaintDrawsOverTheItem) {
  TDialog d;
  ASSERT_TRUE(d.Show());
  // Read by the handler at each paint, so the test can switch the default drawing off later
  // without replacing the handler.
  bool defaultDraw = true;
  QStringList painted;
  d.Tree->OnPostPaintItem = [&](TTreeView*, TTreeNode* Node, TCustomDrawState, TListItemCanvas& Canvas, bool& Default) {
    painted << Node->Text();
    Default = defaultDraw;
    // The stripe covers the columns right - 5 to right - 2, which puts the pixel tested at right -
    // 3 inside it.
    if (Node == d.Beta) Canvas.Painter->fillRect(Canvas.Rect.right() - 5, Canvas.Rect.top(), 4, Canvas.Rect.height(), Qt::red);
  };
  EXPECT_TRUE(d.Tree->CustomDrawItemPostPaint());
  const QRect beta = d.Beta->DisplayRect();
  QImage image = d.Viewport()->grab().toImage();
  EXPECT_TRUE(painted.contains(QStringLiteral("Beta")));
  EXPECT_EQ(QColor(image.pixel(beta.right() - 3, beta.center().y())), QColor(Qt::red)) << "over the item";
  // Six pixels narrower than the node, so it ends at right - 6, just before the red stripe;
  // otherwise the stripe would count as ink.
  const QRect text(beta.left(), beta.top(), beta.width() - 6, beta.height());
  // A grab may hold more pixels than the widget's own units on a scaled display. Scaling it back
  // lets rectangles in widget coordinates address the image directly.
  const QImage scaled = image.scaled(d.Viewport()->size());
  EXPECT_GT(InkIn(scaled, text), 0) << "the default text";
  defaultDraw = false;
  d.Viewport()->update();
  image = d.Viewport()->grab().toImage().scaled(d.Viewport()->size());
  // The handler has painted its stripe again, but that lies outside this rectangle, so what is
  // measured is the missing text alone.
  EXPECT_EQ(InkIn(image, text), 0) << "DefaultDraw False: no text";
}

TEST(TTreeViewEx, EmptyTreeText) {
  // False gives a dialog whose tree has no nodes, the condition for the empty text.
  TDialog d(false);
  d.Tree->SetEmptyTreeText(QStringLiteral("no matches"));
  ASSERT_TRUE(d.Show());
  EXPECT_TRUE(d.Tree->NeedsEmptyTreeDrawn());
  const QImage image = d.Viewport()->grab().toImage().scaled(d.Viewport()->size());
  const int line = d.Tree->fontMetrics().height();
  const int w = d.Viewport()->width();
  // Looks at the middle half of the width, one text line high. With a line of 16 pixels this is
  // the band from 8 to 23, and the blank band checked next runs from 32 to 47.
  EXPECT_GT(InkIn(image, QRect(w / 4, line / 2, w / 2, line)), 0) << "centred, half a line down";
  EXPECT_EQ(InkIn(image, QRect(0, line * 2, w, line)), 0);
  // One node is enough to end the empty state, though the text itself is still set.
  d.Tree->Items().Add(nullptr, QStringLiteral("x"));
  EXPECT_FALSE(d.Tree->NeedsEmptyTreeDrawn());
}

// --- screenshots ----------------------------------------------------------------------------------

void FillNodes(TDialog& D, TImageList& Images) {
  // The order of the names fixes the image indexes used below: Unit 0, Class 1, Method 2, Property
  // 3.
  for (const char* name : {"Unit", "Class", "Method", "Property"})
    Images.Add(TPlaceholderImages::Icon(QString::fromLatin1(name)));
  D.Tree->SetImages(&Images);
  SetNodeImageIndex(D.Alpha, 0);
  SetNodeImageIndex(D.Alpha1, 1);
  SetNodeImageIndex(D.Alpha1a, 2);
  SetNodeImageIndex(D.Alpha2, 3);
  SetNodeImageIndex(D.Beta, 0);
  SetNodeImageIndex(D.Beta1, 1);
  SetNodeImageIndex(D.Gamma, 0);
  SetNodeBoldState(D.Alpha1, true);
  // Opened before the selection is set, so that Alpha2 is already visible when it is selected.
  D.Tree->FullExpand();
  D.Tree->SetSelected(D.Alpha2);
  D.Tree->OnPostPaintItem = [&D](TTreeView*, TTreeNode* Node, TCustomDrawState, TListItemCanvas& Canvas, bool&) {
    if (Node != D.Beta1) return;
    // A count badge at the right of the node.
    const QRect badge(Canvas.Rect.right() - 34, Canvas.Rect.top() + 2, 28, Canvas.Rect.height() - 4);
    Canvas.Painter->setBrush(QColor(0xE0, 0x60, 0x20));
    // No pen while the badge is filled, so it gets no outline; the white pen is set afterwards,
    // because drawText draws with the pen.
    Canvas.Painter->setPen(Qt::NoPen);
    Canvas.Painter->drawRoundedRect(badge, 6, 6);
    Canvas.Painter->setPen(Qt::white);
    Canvas.Painter->drawText(badge, Qt::AlignCenter, QStringLiteral("12"));
  };
}

TEST(TTreeViewExScreenshots, Nodes) {
  TDialog d;
  TImageList images;
  FillNodes(d, images);
  ASSERT_TRUE(d.Show());
  // The focused colours of the selection appear only when the focus change has been processed
  // before the picture is taken.
  d.Tree->setFocus();
  QApplication::processEvents();
  SaveScreenshot(d.Dialog.get(), QStringLiteral("TTreeViewEx-nodes"));
}

TEST(TTreeViewExScreenshots, Unfocused) {
  TDialog d;
  TImageList images;
  FillNodes(d, images);
  ASSERT_TRUE(d.Show());
  // While the focus is elsewhere, HideSelection and a shown selection must not occur together.
  EXPECT_FALSE(d.Tree->HideSelection() && d.Tree->SelectionShown()) << "unfocused";
  // Turned off so that the picture shows the selection in its unfocused colours instead of no
  // selection at all.
  d.Tree->SetHideSelection(false);
  SaveScreenshot(d.Dialog.get(), QStringLiteral("TTreeViewEx-unfocused"));
}

TEST(TTreeViewExScreenshots, Empty) {
  TDialog d(false);
  d.Tree->SetEmptyTreeText(QStringLiteral("no source file"));
  ASSERT_TRUE(d.Show());
  SaveScreenshot(d.Dialog.get(), QStringLiteral("TTreeViewEx-empty"));
}

TEST(TTreeViewExScreenshots, IdeStyle) {
  // Comes first, because the palette and the tree colour below are taken from the style, and the
  // dialog must be gone before it is reset.
  TTreeIdeStyleScope ide;
  TDialog d;
  d.Dialog->setPalette(IDEStyleServices()->Palette());
  d.Tree->SetColor(TKyxStyle::GetStyleColor(scTreeView));
  TImageList images;
  FillNodes(d, images);
  ASSERT_TRUE(d.Show());
  d.Tree->setFocus();
  QApplication::processEvents();
  SaveScreenshot(d.Dialog.get(), QStringLiteral("TTreeViewEx-ide-style"));
}

}  // namespace

namespace {

// The drop target is drawn as selected, even where the selection itself is hidden (the focus
// is elsewhere); it goes with its node and is cleared with nullptr.
TEST(TTreeView, DropTargetIsDrawnSelected) {
  TDialog d;
  ASSERT_TRUE(d.Show());
  d.Tree->SetSelected(d.Alpha);
  // Alpha is selected but must not be drawn so; otherwise the name lists below would contain it
  // next to the drop target.
  ASSERT_FALSE(d.Tree->SelectionShown());
  QStringList selected;
  d.Tree->OnCustomDrawItem = [&](TTreeView*, TTreeNode* Node, TCustomDrawState State, TListItemCanvas&, bool&) {
    if (State.Contains(cdsSelected)) selected << Node->Text();
  };
  // Returns the nodes drawn as selected in one forced paint. A grab may draw a node more than
  // once, and the order of drawing does not matter here, so duplicates are dropped and the names
  // sorted.
  const auto Painted = [&] {
    selected.clear();
    d.Viewport()->grab();
    selected.removeDuplicates();
    selected.sort();
    return selected.join(u',');
  };
  EXPECT_EQ(d.Tree->DropTarget(), nullptr);
  d.Tree->SetDropTarget(d.Beta);
  EXPECT_EQ(d.Tree->DropTarget(), d.Beta);
  EXPECT_EQ(Painted(), QStringLiteral("Beta"));
  d.Tree->SetDropTarget(nullptr);
  EXPECT_EQ(Painted(), QString());
  d.Tree->SetDropTarget(d.Gamma);
  // Deleting the node must also clear the drop target, or the tree would keep a pointer to a node
  // that no longer exists. The dialog's own pointer is reset by hand for the same reason.
  d.Gamma->Delete();
  d.Gamma = nullptr;
  EXPECT_EQ(d.Tree->DropTarget(), nullptr);
}

}  // namespace
