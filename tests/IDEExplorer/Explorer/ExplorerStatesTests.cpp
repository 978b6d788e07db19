// The tree view state: nodes are told apart by image and text, collapsed states and the
// selection survive a rebuild of the nodes, and the live-metrics node falls back to its parent
// category.
#include "IDEExplorer/Explorer/ExplorerStates.h"

#include "Controls/ComCtrlsEx.TreeView.h"
#include "Engine/ParseMessages.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kyx;

// A tree of nodes "text[image]" with children; rebuilt from the same description at will.
struct TStateNode {
  QString Text;
  int Image;
  std::vector<TStateNode> Children;
  // Handed to the node as its data object; null for nodes that only need a text and an image.
  TCodeItem* Item = nullptr;
};

// Gives each test an expanded tree and the state bound to it. State is declared after Tree and so
// is destroyed before it.
class TreeStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    Tree = std::make_unique<TTreeViewEx>();
    Tree->resize(300, 400);
    State.SetTreeview(Tree.get());
  }

  // Clears the old nodes, so pointers got from Find before a Build must not be used after it.
  // Everything ends up expanded, which means that a fold seen after RestoreState was made by the
  // state and is no leftover of the previous tree.
  void Build(const std::vector<TStateNode>& Nodes) {
    Tree->Items().Clear();
    for (const TStateNode& N : Nodes) Add(nullptr, N);
    Tree->FullExpand();
  }
  // Goes depth first, so siblings keep the order of the description. The image is set in a second
  // step because AddChildObject takes only the text and the data object.
  void Add(TTreeNode* Parent, const TStateNode& N) {
    TTreeNode* Node = Tree->Items().AddChildObject(Parent, N.Text, N.Item);
    SetNodeImageIndex(Node, N.Image);
    for (const TStateNode& C : N.Children) Add(Node, C);
  }
  // The nodes in tree order: "text[image]" with "-" for a collapsed node with children.
  QStringList Expansion() const {
    QStringList Result;
    // A std::function and not a plain lambda, because the walk has to call itself by name.
    const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
      // A collapsed TFoo with image 123 gives "TFoo[123]-". Its children are still listed, since
      // the walk goes over the nodes and not over the visible rows.
      Result << QStringLiteral("%1[%2]%3").arg(Node->Text()).arg(Node->ImageIndex()).arg(Node->HasChildren() && !Node->isExpanded() ? QStringLiteral("-") : QString());
      for (int I = 0; I < Node->Count(); ++I) Walk(Node->Item(I));
    };
    for (int I = 0; I < Tree->topLevelItemCount(); ++I) Walk(static_cast<TTreeNode*>(Tree->topLevelItem(I)));
    return Result;
  }
  // Nth counts the matches from 0 in tree order; null comes back when there are fewer.
  TTreeNode* Find(const QString& Text, int Image, int Nth = 0) const {
    TTreeNode* Result = nullptr;
    int Seen = 0;
    const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
      // The order of the conditions matters: Seen grows only for a node whose text and image both
      // match. With Nth = 1 the first match compares 0 with 1 and is passed over, the second
      // compares 1 with 1 and is taken.
      if (!Result && Node->Text() == Text && Node->ImageIndex() == Image && Seen++ == Nth) Result = Node;
      for (int I = 0; I < Node->Count(); ++I) Walk(Node->Item(I));
    };
    for (int I = 0; I < Tree->topLevelItemCount(); ++I) Walk(static_cast<TTreeNode*>(Tree->topLevelItem(I)));
    return Result;
  }

  std::unique_ptr<TTreeViewEx> Tree;
  TExplorerTreeState State;
};

// Two nodes share the text TFoo and differ only in the image, 121 against 123, so a state that
// kept texts alone would mix them up.
const std::vector<TStateNode> TwoFoos = {
    {QStringLiteral("TFoo"), 121, {{QStringLiteral("TA"), 121, {}}}},
    {QStringLiteral("TFoo"), 123, {{QStringLiteral("TB"), 121, {}}}},
    {QStringLiteral("Module"), 3, {{QStringLiteral("interface"), 4, {}}}},
};

TEST_F(TreeStateTest, KeysAreImageAndText) {
  Build(TwoFoos);
  EXPECT_EQ(State.KeyOfNode(Find(QStringLiteral("TFoo"), 123)), QStringLiteral("123::TFoo"));
  TTreeviewState Plain;
  // The plain state keys by text alone, so both TFoo nodes would get the same key there. The image
  // prefix belongs to the explorer's state.
  EXPECT_EQ(Plain.KeyOfNode(Find(QStringLiteral("TFoo"), 123)), QStringLiteral("TFoo"));
  EXPECT_EQ(State.KeyOfNode(nullptr), QString());
}

// A node's key told without making it answers as the made key compared without case.
TEST_F(TreeStateTest, NodeHasKeyAnswersAsTheKeyComparedWithoutCase) {
  const std::vector<TStateNode> Nodes = {
      {QStringLiteral("TFoo"), 121, {}}, {QStringLiteral("tfoo"), 0, {}},  {QStringLiteral("a::b"), 7, {}},
      {QStringLiteral("\u00C4x"), -1, {}}, {QString(), 12, {}},            {QStringLiteral("TFoo"), 2147483647, {}},
  };
  Build(Nodes);
  // Near misses for a comparison that reads the number instead of building the key: "0121::TFoo"
  // and "+121::TFoo" have the value 121 but another spelling, and "-0::TFoo" is not "0::TFoo".
  // "7::a::b" has the separator inside the text, so only the first one divides image from text.
  const QStringList Keys = {"121::TFoo", "121::tfoo", "121::TFOO ", "0121::TFoo", "+121::TFoo", "121:TFoo", "121::",
                            "::TFoo",    "TFoo",      "0::TFoo",    "0::tfoo",    "7::a::b",    "7::A::B", "7::a",
                            "-1::\u00E4X", "-1::\u00C4x", "1::\u00C4x", "12::",      "12::x",      "2147483647::tfoo",
                            "",          "-0::TFoo"};
  TTreeviewState Plain;
  for (int I = 0; I < Tree->topLevelItemCount(); ++I) {
    TTreeNode* Node = static_cast<TTreeNode*>(Tree->topLevelItem(I));
    for (const QString& Key : Keys) {
      // KeyOfNode is the reference here: whatever NodeHasKey does internally, it must agree with
      // the made key for every pair of node and key.
      EXPECT_EQ(State.NodeHasKey(Node, Key), State.KeyOfNode(Node).compare(Key, Qt::CaseInsensitive) == 0)
          << State.KeyOfNode(Node).toStdString() << " / " << Key.toStdString();
      EXPECT_EQ(Plain.NodeHasKey(Node, Key), Node->Text().compare(Key, Qt::CaseInsensitive) == 0);
    }
  }
  // The key of no node is empty, so it equals the empty key and not "0::", which would be image 0
  // with an empty text.
  EXPECT_TRUE(State.NodeHasKey(nullptr, QString()));
  EXPECT_FALSE(State.NodeHasKey(nullptr, QStringLiteral("0::")));
}

TEST_F(TreeStateTest, SameTextDifferentImagesKeptApart) {
  Build(TwoFoos);
  Find(QStringLiteral("TFoo"), 123)->Collapse(false);
  // Saved before the rebuild, because Build drops the nodes the state reads from.
  State.SaveState();
  EXPECT_EQ(State.Collapsed(), QStringList{QStringLiteral("123::TFoo")});
  Build(TwoFoos);
  State.RestoreState();
  // Only the TFoo with image 123 is folded again; the one with 121 stays open although the text is
  // the same.
  EXPECT_EQ(Expansion(), (QStringList{"TFoo[121]", "TA[121]", "TFoo[123]-", "TB[121]", "Module[3]", "interface[4]"}));
}

TEST_F(TreeStateTest, SameImageAndTextShareOneState) {
  const std::vector<TStateNode> Twins = {
      {QStringLiteral("TFoo"), 121, {{QStringLiteral("TA"), 121, {}}}},
      {QStringLiteral("TFoo"), 121, {{QStringLiteral("TB"), 121, {}}}},
  };
  Build(Twins);
  // Only the second twin is folded. Both have the key 121::TFoo, so the saved state can't tell
  // which one it was, and restoring folds both.
  Find(QStringLiteral("TFoo"), 121, 1)->Collapse(false);
  State.SaveState();
  Build(Twins);
  State.RestoreState();
  EXPECT_EQ(Expansion(), (QStringList{"TFoo[121]-", "TA[121]", "TFoo[121]-", "TB[121]"}));
}

TEST_F(TreeStateTest, CollapsedListIgnoresCaseAndLeafNodes) {
  Build(TwoFoos);
  // The first two keys differ only in case and are kept as one, which makes the size 2. TA is a
  // leaf: its key is held in the list but leaves no mark in the tree.
  State.SetCollapsed({QStringLiteral("121::tfoo"), QStringLiteral("121::TFOO"), QStringLiteral("121::TA")});
  EXPECT_EQ(State.Collapsed().size(), 2);
  State.RestoreState();
  EXPECT_EQ(Expansion(), (QStringList{"TFoo[121]-", "TA[121]", "TFoo[123]", "TB[121]", "Module[3]", "interface[4]"}));
  // Saving lists only collapsed nodes that have children.
  State.SaveState();
  // The list is made anew from the tree: the key now has the node's own spelling, "TFoo" for
  // "tfoo", and the entry of the leaf TA is gone.
  EXPECT_EQ(State.Collapsed(), QStringList{QStringLiteral("121::TFoo")});
}

TEST_F(TreeStateTest, WithoutCollapsedInTheMaskNothingFolds) {
  Build(TwoFoos);
  State.SetCollapsed({QStringLiteral("121::TFoo")});
  // The key stays in the list; the mask only keeps RestoreState from applying it.
  State.SetRestoreMask(RestoreAll - trCollapsed);
  State.RestoreState();
  EXPECT_EQ(Expansion(), (QStringList{"TFoo[121]", "TA[121]", "TFoo[123]", "TB[121]", "Module[3]", "interface[4]"}));
}

TEST_F(TreeStateTest, SelectionGoesToTheLastMatchingNode) {
  const std::vector<TStateNode> Twins = {
      {QStringLiteral("TFoo"), 121, {{QStringLiteral("Run"), 8, {}}}},
      {QStringLiteral("TBar"), 121, {{QStringLiteral("Run"), 8, {}}}},
  };
  Build(Twins);
  // Both Run nodes answer to this key, as case doesn't count. The later one in tree order wins,
  // hence the check for the parent TBar.
  State.SetSelected(QStringLiteral("8::RUN"));
  State.RestoreState();
  ASSERT_NE(Tree->Selected(), nullptr);
  EXPECT_EQ(Tree->Selected()->Parent()->Text(), QStringLiteral("TBar"));
  // Left out of the mask, the selection stays.
  State.SetSelected(QStringLiteral("121::TFoo"));
  // The state now wants TFoo while the tree still has Run selected. With trSelected out of the
  // mask the tree's selection is left alone.
  State.SetRestoreMask(RestoreAll - trSelected);
  State.RestoreState();
  EXPECT_EQ(Tree->Selected()->Parent()->Text(), QStringLiteral("TBar"));
}

TEST_F(TreeStateTest, AssigningATreeResetsAndADestroyedTreeIsForgotten) {
  Build(TwoFoos);
  State.SetCollapsed({QStringLiteral("121::TFoo")});
  State.SetSelected(QStringLiteral("121::TFoo"));
  State.SetMetricsNode(QStringLiteral("Hard coded strings"));
  // The same tree is assigned again, and still the collapsed list, the selection and the metrics
  // node are emptied.
  State.SetTreeview(Tree.get());
  EXPECT_TRUE(State.Collapsed().isEmpty());
  EXPECT_TRUE(State.Selected().isEmpty());
  EXPECT_TRUE(State.MetricsNode().isEmpty());
  // Filled once more, so that the empty list after the tree's end shows that the destruction
  // cleared it and not the assignment above.
  State.SetCollapsed({QStringLiteral("121::TFoo")});
  Tree.reset();
  EXPECT_EQ(State.Treeview(), nullptr);
  EXPECT_TRUE(State.Collapsed().isEmpty());
  // Without a tree both calls must simply come back; there is nothing else to check after them.
  State.SaveState();
  State.RestoreState();
}

TEST_F(TreeStateTest, MetricsNodeFallsBackToTheCategoryNode) {
  TMessagesItem Metrics;
  Metrics.SetCategory(LiveMetricsCategory());
  TMessagesItem Strings;
  Strings.SetCategory(QStringLiteral("Hard coded strings"));
  TMessagesItem Errors;
  Errors.SetCategory(QStringLiteral("Parsing Errors"));
  std::vector<TStateNode> WithStrings = {{QStringLiteral("Parsing Errors"), 117, {}, &Errors},
                                         {QStringLiteral("Ruvi Zizozez"), 119, {{QStringLiteral("Hard coded strings"), 119, {}, &Strings}}, &Metrics}};
  std::vector<TStateNode> WithoutStrings = {{QStringLiteral("Parsing Errors"), 117, {}, &Errors},
                                            {QStringLiteral("Ruvi Zizozez"), 119, {}, &Metrics}};
  std::vector<TStateNode> WithoutMetrics = {{QStringLiteral("Parsing Errors"), 117, {}, &Errors}};
  struct TRow {
    const char* Title;
    const std::vector<TStateNode>* Nodes;
    QString Wanted;
    const char* SelectedText;  // nullptr: nothing selected
    QString Remembered;
  };
  // The third row has neither the wanted category nor the metrics node, so nothing is selected and
  // the remembered name is emptied. The fallback row differs: the metrics node gets selected, but
  // the wanted "Hard coded strings" stays remembered.
  const TRow Rows[] = {
      {"category present", &WithStrings, QStringLiteral("hard CODED strings"), "Hard coded strings", QStringLiteral("hard CODED strings")},
      {"falls back", &WithoutStrings, QStringLiteral("Hard coded strings"), "Ruvi Zizozez", QStringLiteral("Hard coded strings")},
      {"both gone", &WithoutMetrics, QStringLiteral("Hard coded strings"), nullptr, QString()},
      {"metrics node itself gone", &WithoutMetrics, LiveMetricsCategory(), nullptr, QString()},
  };
  for (const TRow& Row : Rows) {
    Build(*Row.Nodes);
    // All rows run on one tree and one state, so the selection is cleared first; a null result
    // then really means that the restore selected nothing.
    Tree->SetSelected(nullptr);
    State.SetMetricsNode(Row.Wanted);
    State.RestoreState();
    if (Row.SelectedText) {
      ASSERT_NE(Tree->Selected(), nullptr) << Row.Title;
      EXPECT_EQ(Tree->Selected()->Text(), QLatin1StringView(Row.SelectedText)) << Row.Title;
    } else {
      EXPECT_EQ(Tree->Selected(), nullptr) << Row.Title;
    }
    EXPECT_EQ(State.MetricsNode(), Row.Remembered) << Row.Title;
  }
}

}  // namespace
