// The tree view's item sizes, which its column that fits the contents is measured with: the
// delegate keeps the style's size per distinct content, so it must answer what the style
// measures for every content, after every change of a node, and the column must still fit the
// widest text shown.
#include "TreeViewTestSupport.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyledItemDelegate>

#include <functional>

using namespace kyx;
using namespace kyx::test;

namespace {

// A tree view that hands out the item option its view gives the delegate.
class TSizeHintTreeView : public TTreeViewEx {
public:
  using TTreeViewEx::TTreeViewEx;
  QStyleOptionViewItem ItemOption() const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return option;
  }
};

using TSizeHintDialog = TTreeDialog<TSizeHintTreeView>;

// Every node of the tree, in tree order.
void ForEachSizedNode(TTreeView& Tree, const std::function<void(TTreeNode*)>& Visit) {
  for (int i = 0; i < Tree.Items().Count(); ++i) Visit(Tree.Items().Item(i));
}

// The delegate's size of each node against the style's own (a delegate that keeps nothing).
void ExpectStyleSizes(TSizeHintTreeView& Tree) {
  QStyledItemDelegate plain;
  const QStyleOptionViewItem option = Tree.ItemOption();
  ForEachSizedNode(Tree, [&](TTreeNode* Node) {
    const QModelIndex index = Tree.indexFromItem(Node);
    EXPECT_EQ(Tree.itemDelegate()->sizeHint(option, index), plain.sizeHint(option, index)) << Node->Text().toStdString();
  });
}

TEST(TreeViewSizeHint, TheDelegateAnswersTheStyleSizeAfterEveryChange) {
  TSizeHintDialog d;
  TSizeHintTreeView& t = *d.Tree;
  // Texts the style measures differently: empty, short, long, with tabs and wide letters, and
  // one text twice, once bold.
  TTreeNode* empty = t.Items().AddChild(d.Gamma, QString());
  TTreeNode* wide = t.Items().AddChild(d.Gamma, QStringLiteral("Wide \u00c4\u00d6 \u4e2d\u6587 WWWWW\tTab"));
  TTreeNode* twin = t.Items().AddChild(d.Beta1, QStringLiteral("Alpha1"));
  twin->SetBold(true);
  ASSERT_TRUE(d.Show());
  ExpectStyleSizes(t);
  // Asked again: the kept sizes.
  ExpectStyleSizes(t);

  struct TChange {
    const char* What;
    std::function<void()> Apply;
  };
  const TChange changes[] = {
      {"a longer text", [&] { d.Alpha1->SetText(QStringLiteral("Alpha1 with a text much longer than before")); }},
      {"a shorter text", [&] { wide->SetText(QStringLiteral("W")); }},
      {"text on the empty node", [&] { empty->SetText(QStringLiteral("Now named")); }},
      {"bold", [&] { d.Gamma->SetBold(true); }},
      {"bold off", [&] { twin->SetBold(false); }},
      {"the tree's font", [&] {
         QFont font = t.font();
         font.setPointSize(font.pointSize() + 5);
         t.setFont(font);
       }},
  };
  for (const TChange& change : changes) {
    SCOPED_TRACE(change.What);
    change.Apply();
    ExpectStyleSizes(t);
  }
}

TEST(TreeViewSizeHint, TheColumnFitsTheWidestTextShown) {
  TSizeHintDialog d;
  TSizeHintTreeView& t = *d.Tree;
  t.FullExpand();
  ASSERT_TRUE(d.Show());
  // The least width a node's text needs: its indentation and its text in its own font.
  const auto Needed = [&](TTreeNode* Node) {
    int depth = 0;
    for (TTreeNode* p = Node->Parent(); p; p = p->Parent()) ++depth;
    const QFont font = t.indexFromItem(Node).data(Qt::FontRole).isValid() ? qvariant_cast<QFont>(t.indexFromItem(Node).data(Qt::FontRole))
                                                                     : t.font();
    return t.indentation() * depth + QFontMetrics(font).horizontalAdvance(Node->Text());
  };
  const auto ExpectFits = [&] {
    QApplication::processEvents();
    ForEachSizedNode(t, [&](TTreeNode* Node) {
      bool shown = true;
      for (TTreeNode* p = Node->Parent(); p; p = p->Parent()) shown = shown && p->isExpanded();
      if (shown) {
        EXPECT_GE(t.header()->sectionSize(0), Needed(Node)) << Node->Text().toStdString();
      }
    });
  };
  ExpectFits();
  const int before = t.header()->sectionSize(0);
  // The deepest node gets the widest text, then bold.
  d.Alpha1a->SetText(QStringLiteral("Alpha1a, now the widest text of the whole tree by far"));
  ExpectFits();
  EXPECT_GT(t.header()->sectionSize(0), before);
  const int plainWidth = t.header()->sectionSize(0);
  d.Alpha1a->SetBold(true);
  ExpectFits();
  EXPECT_GE(t.header()->sectionSize(0), plainWidth);
}

}  // namespace
