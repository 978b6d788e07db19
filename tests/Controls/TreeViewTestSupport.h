// A dialog holding an extended tree view, for the tree view's widget tests.
#pragma once

#include "Controls/ComCtrlsEx.TreeView.h"
#include "ViewTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace kyx::test {

// A dialog with a line edit (which has the focus first) and the tree:
//   Alpha (Alpha1 (Alpha1a), Alpha2), Beta (Beta1), Gamma
template <class TTree = TTreeViewEx>
struct TTreeDialog {
  std::unique_ptr<QDialog> Dialog;
  QLineEdit* Other = nullptr;
  TTree* Tree = nullptr;
  TTreeNode *Alpha = nullptr, *Alpha1 = nullptr, *Alpha1a = nullptr, *Alpha2 = nullptr;
  TTreeNode *Beta = nullptr, *Beta1 = nullptr, *Gamma = nullptr;

  explicit TTreeDialog(bool Fill = true) : Dialog(new QDialog) {
    auto* layout = new QVBoxLayout(Dialog.get());
    Other = new QLineEdit(Dialog.get());
    layout->addWidget(Other);
    Tree = new TTree(Dialog.get());
    layout->addWidget(Tree);
    if (Fill) {
      TTreeNodes& n = Tree->Items();
      Alpha = n.Add(nullptr, QStringLiteral("Alpha"));
      Alpha1 = n.AddChild(Alpha, QStringLiteral("Alpha1"));
      Alpha1a = n.AddChild(Alpha1, QStringLiteral("Alpha1a"));
      Alpha2 = n.AddChild(Alpha, QStringLiteral("Alpha2"));
      Beta = n.Add(Alpha, QStringLiteral("Beta"));
      Beta1 = n.AddChild(Beta, QStringLiteral("Beta1"));
      Gamma = n.Add(Beta, QStringLiteral("Gamma"));
    }
    Dialog->resize(300, 260);
  }

  bool Show() { return ShowWithFocusOn(Dialog.get(), Other); }

  QWidget* Viewport() const { return Tree->viewport(); }
  QPoint Centre(TTreeNode* Node) const { return Node->DisplayRect().center(); }
  void Click(TTreeNode* Node, Qt::KeyboardModifiers Modifiers = {}) {
    QTest::mouseClick(Viewport(), Qt::LeftButton, Modifiers, Centre(Node));
  }
  void Key(Qt::Key K, Qt::KeyboardModifiers Modifiers = {}) { QTest::keyClick(Tree, K, Modifiers); }
  // Longer than the delay after which a click on a selected node opens its editor.
  static void WaitPastEditDelay() { QTest::qWait(QApplication::doubleClickInterval() + 150); }
};

}  // namespace kyx::test
