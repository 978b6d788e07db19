// The details tree of the analyzer frame: the builders' nodes as items with their images, the
// root's expansion, links drawn underlined and followed on a click, and the explore and open
// requests of Enter and Ctrl clicks.
#include "UnitDepsWidgets/Kyx.Depgraf.DetailsTree.h"

#include "Platform/Vcl/ImgList.h"
#include "support/gui/GuiTestSupport.h"
#include "../UnitDeps/UnitDepsTestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace kyx {
namespace {

using test::TGraphAnalyzer;

// The six images of the details views, as the frame loads them.
TImageList* NewDetailsImages(QObject* Owner) {
  auto* images = new TImageList(Owner, 16, 16);
  for (const char* name : {"Unit Found", "Unit Not Found", "Public Used", "Private Used", "Unit with Errors", "Errors"})
    images->Add(TPlaceholderImages::Icon(QString::fromLatin1(name)));
  return images;
}

class DetailsTreeView : public ::testing::Test {
protected:
  void SetUp() override {
    // Foo uses A and B; both use C, which uses D only in its implementation.
    FAnalyzer.Add(QStringLiteral("Foo"), {"A", "B"})->SetFileName(QStringLiteral("src\\Bar.pas"));
    FAnalyzer.Add(QStringLiteral("A"), {"C"})->SetFileName(QStringLiteral("/p/A.pas"));
    FAnalyzer.Add(QStringLiteral("B"), {"C"})->SetFileName(QStringLiteral("/p/B.pas"));
    FAnalyzer.Add(QStringLiteral("C"), {}, {"D"})->SetFileName(QStringLiteral("/p/C.pas"));
    FAnalyzer.Add(QStringLiteral("D"));
    FDialog = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(FDialog.get());
    FTree = new TDetailsTreeView(FDialog.get());
    FTree->SetImages(NewDetailsImages(FDialog.get()));
    layout->addWidget(FTree);
    // A default button: Enter that reached the dialog would accept it.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, FDialog.get());
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, FDialog.get(), &QDialog::accept);
    layout->addWidget(buttons);
    FDialog->resize(320, 260);
    FTree->OnExploreUnit = [this](const QString& Unit) { FRequests << QStringLiteral("explore ") + Unit; };
    FTree->OnOpenUnit = [this](const QString& Unit) { FRequests << QStringLiteral("open ") + Unit; };
  }

  std::unique_ptr<TDetailsBuilder> ShowUses() {
    TDetailsOptions options;
    options.ShowIndirectRelations = true;
    auto builder = std::make_unique<TUsesBuilder>(&FAnalyzer, &FTree->Nodes(), options);
    FTree->SetBuilder(builder.get());
    builder->RebuildDetails(FAnalyzer.M("Foo"));
    FDialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(FDialog.get()));
    return builder;
  }

  QPoint Center(TTreeNode* Item) const { return FTree->visualItemRect(Item).center(); }

  TGraphAnalyzer FAnalyzer;
  std::unique_ptr<QDialog> FDialog;
  TDetailsTreeView* FTree = nullptr;
  QStringList FRequests;
};

TEST_F(DetailsTreeView, ShowsTheNodesWithTheRootExpandedOneLevelAndSelected) {
  auto builder = ShowUses();
  ASSERT_EQ(FTree->topLevelItemCount(), 1);
  TTreeNode* root = FTree->Items().GetFirstNode();
  EXPECT_EQ(root->Text(), QStringLiteral("Foo in src\\Bar.pas"));
  EXPECT_EQ(root->ImageIndex(), builder->Image(diUnitFound));
  EXPECT_EQ(FTree->Selected(), root);
  EXPECT_TRUE(root->Expanded());
  ASSERT_EQ(root->Count(), 2);
  TTreeNode* a = root->Item(0);
  TTreeNode* b = root->Item(1);
  EXPECT_EQ(a->Text(), QStringLiteral("A"));
  EXPECT_EQ(a->ImageIndex(), builder->Image(diPublicUse));
  EXPECT_FALSE(a->Expanded());
  // Every node of the builder has its item, with its text and image.
  EXPECT_EQ(FTree->Items().Count(), FTree->Nodes().TotalCount());
  for (int i = 0; i < FTree->Items().Count(); ++i) {
    TTreeNode* item = FTree->Items().Item(i);
    const TDetailsNode* node = FTree->NodeOf(item);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(FTree->ItemOf(node), item);
    EXPECT_EQ(item->Text(), node->Text());
    EXPECT_EQ(item->ImageIndex(), node->ImageIndex());
  }
  // C in full under A (with D, a private use), as a link under B.
  ASSERT_EQ(a->Count(), 1);
  ASSERT_EQ(b->Count(), 1);
  TTreeNode* c = a->Item(0);
  TTreeNode* link = b->Item(0);
  EXPECT_FALSE(FTree->IsLink(c));
  ASSERT_EQ(c->Count(), 1);
  EXPECT_EQ(c->Item(0)->ImageIndex(), builder->Image(diPrivateUse));
  EXPECT_TRUE(FTree->IsLink(link));
  EXPECT_EQ(link->Count(), 0);
  EXPECT_EQ(FTree->LinkTarget(link), c);

  // Links are drawn underlined, other items not.
  TListItemCanvas canvas;
  canvas.Font = FTree->font();
  FTree->PrePaintItem(link, {}, canvas);
  EXPECT_TRUE(canvas.Font.underline());
  canvas.Font = FTree->font();
  FTree->PrePaintItem(c, {}, canvas);
  EXPECT_FALSE(canvas.Font.underline());

  a->Expand(true);
  b->Expand(true);
  test::SaveScreenshot(FDialog.get(), QStringLiteral("TUsesBuilder-links"));
}

TEST_F(DetailsTreeView, AClickOnALinkSelectsTheFirstPlaceOfItsUnit) {
  auto builder = ShowUses();
  TTreeNode* root = FTree->Items().GetFirstNode();
  TTreeNode* b = root->Item(1);
  b->Expand(false);
  TTreeNode* link = b->Item(0);
  TTreeNode* c = root->Item(0)->Item(0);
  EXPECT_FALSE(c->IsVisible());
  // A click on B (no link) selects B and stays there.
  QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, Center(b));
  EXPECT_EQ(FTree->Selected(), b);
  EXPECT_FALSE(FTree->CanNavigate());
  QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, Center(link));
  EXPECT_EQ(FTree->Selected(), c);
  EXPECT_TRUE(c->IsVisible());
  EXPECT_TRUE(FRequests.isEmpty());
  // The Navigate action does the same for a selected link.
  FTree->SetSelected(link);
  EXPECT_TRUE(FTree->CanNavigate());
  FTree->Navigate();
  EXPECT_EQ(FTree->Selected(), c);
}

TEST_F(DetailsTreeView, EnterAndCtrlClicksAskToExploreOrOpenTheNamedUnit) {
  auto builder = ShowUses();
  TTreeNode* root = FTree->Items().GetFirstNode();
  FTree->setFocus();
  // Enter on the root: the unit name of "Foo in src\Bar.pas"; the key goes no further.
  QTest::keyClick(FTree, Qt::Key_Return);
  EXPECT_EQ(FRequests, QStringList{"explore Foo"});
  EXPECT_TRUE(FDialog->isVisible());

  struct TCase {
    Qt::KeyboardModifiers Modifiers;
    int Child;
    const char* Request;
  };
  const TCase cases[] = {
      {Qt::ControlModifier, 0, "explore A"},
      {Qt::ControlModifier, 0, "explore A"},  // again on the selected item: it stays selected
      {Qt::ControlModifier | Qt::ShiftModifier, 1, "open B"},
      {Qt::NoModifier, 0, nullptr},
      {Qt::ShiftModifier, 1, nullptr},
      {Qt::ControlModifier | Qt::AltModifier, 0, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Modifiers) << " " << c.Child);
    FRequests.clear();
    TTreeNode* item = root->Item(c.Child);
    QTest::mouseClick(FTree->viewport(), Qt::LeftButton, c.Modifiers, Center(item));
    if (c.Request) {
      EXPECT_EQ(FRequests, QStringList{QString::fromLatin1(c.Request)});
      EXPECT_EQ(FTree->Selected(), item);
    } else {
      EXPECT_TRUE(FRequests.isEmpty());
    }
  }
  // A link names the unit it links to.
  TTreeNode* link = root->Item(1)->Item(0);
  FTree->SetSelected(link);
  EXPECT_EQ(FTree->NamedUnit(), QStringLiteral("C"));
  FRequests.clear();
  QTest::keyClick(FTree, Qt::Key_Return);
  EXPECT_EQ(FRequests, QStringList{"explore C"});
}

TEST_F(DetailsTreeView, TheCyclesViewExpandsTheWholeRoot) {
  TGraphAnalyzer six;
  test::AddSixUnits(six);
  auto builder = std::make_unique<TCycleBuilder>(&six, &FTree->Nodes(), TDetailsOptions());
  FTree->SetBuilder(builder.get());
  builder->RebuildDetails(six.M("D"));
  FDialog->resize(320, 420);
  FDialog->show();
  TTreeNode* root = FTree->Items().GetFirstNode();
  ASSERT_NE(root, nullptr);
  EXPECT_GT(root->Count(), 0);
  EXPECT_EQ(root->Count(), builder->TopLevelNodeCount());
  EXPECT_EQ(FTree->Selected(), root);
  for (int i = 0; i < FTree->Items().Count(); ++i) {
    TTreeNode* item = FTree->Items().Item(i);
    if (item->Count() > 0) {
      EXPECT_TRUE(item->Expanded()) << item->Text().toStdString();
    }
  }
  test::SaveScreenshot(FDialog.get(), QStringLiteral("TCycleBuilder-cycles"));

  // Rebuilt without a module: an empty tree, and nothing named.
  builder->RebuildDetails(nullptr);
  EXPECT_EQ(FTree->topLevelItemCount(), 0);
  EXPECT_TRUE(FTree->NamedUnit().isEmpty());
  FTree->Navigate();  // nothing selected: nothing happens
  EXPECT_EQ(FTree->Selected(), nullptr);
}

TEST_F(DetailsTreeView, TheErrorsViewNamesItsRoot) {
  TDependencyModule* c = FAnalyzer.M("C");
  c->Errors()->Add(QStringLiteral("Include file not found: x.inc"));
  c->Errors()->Add(QStringLiteral("Unterminated $IF"));
  auto builder = std::make_unique<TErrorsBuilder>(&FAnalyzer, &FTree->Nodes(), TDetailsOptions());
  FTree->SetBuilder(builder.get());
  builder->RebuildDetails(c);
  TTreeNode* root = FTree->Items().GetFirstNode();
  ASSERT_EQ(root->Count(), 2);
  EXPECT_EQ(root->Item(1)->Text(), QStringLiteral("Unterminated $IF"));
  EXPECT_EQ(root->Item(1)->ImageIndex(), builder->Image(diErrorMessage));
  FTree->SetSelected(root->Item(1));
  EXPECT_EQ(FTree->NamedUnit(), QStringLiteral("C"));
}

}  // namespace
}  // namespace kyx
