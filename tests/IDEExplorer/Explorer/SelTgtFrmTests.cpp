// The select target dialog of Copy To and Move To: the containers of a module in code order,
// the first one expanded and nothing chosen, the close check driven as a user would, the
// designer held only while the tree is built, and the global cleared with its dialog.
#include "ExplorerBuildersTestSupport.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Engine/ModuleItems.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Explorer/SelTgtFrm.h"
#include "World/AppExceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest/QTest>

#include <functional>

#include <gtest/gtest.h>

#include <memory>

namespace kyx::test {
namespace {

// Three top-level containers, one of them with a nested class, give five nodes once the module
// node is added: TOuter, TInner, TSource, TPoint3 and Module. The tests below rely on these names,
// their order and that count.
const QString TargetsUnit = QStringLiteral(
    "unit Targets;\n"
    "interface\n"
    "type\n"
    "  TOuter = class\n"
    "  type\n"
    "    TInner = class\n"
    "      procedure Go;\n"
    "    end;\n"
    "  public\n"
    "    procedure Run;\n"
    "  end;\n"
    "  TSource = class\n"
    "    FValue: Integer;\n"
    "    procedure Copy;\n"
    "  end;\n"
    "  TPoint3 = record\n"
    "    X, Y, Z: Integer;\n"
    "  end;\n"
    "implementation\n"
    "procedure TOuter.TInner.Go; begin end;\n"
    "procedure TOuter.Run; begin end;\n"
    "procedure TSource.Copy; begin end;\n"
    "end.\n");

// The nodes, one line each: two blanks per level, the text, " +" for an expanded node and
// " *" for the selected one.
QStringList TreeLines(TTreeViewEx* Tree) {
  QStringList lines;
  // A std::function, because the lambda calls itself for the children. An expanded TOuter at level
  // 0 gives "TOuter +", and its child at level 1 gives "  TInner".
  std::function<void(TTreeNode*, int)> add = [&](TTreeNode* Node, int Level) {
    QString line = QString(Level * 2, QLatin1Char(' ')) + Node->Text();
    if (Node->Expanded()) line += QStringLiteral(" +");
    if (Tree->Selected() == Node) line += QStringLiteral(" *");
    lines << line;
    for (int i = 0; i < Node->Count(); ++i) add(Node->Item(i), Level + 1);
  };
  for (int i = 0; i < Tree->topLevelItemCount(); ++i) add(static_cast<TTreeNode*>(Tree->topLevelItem(i)), 0);
  return lines;
}

// Searches all levels for the exact text and returns the first match, or null when there is none.
TTreeNode* NodeOfText(TTreeViewEx* Tree, const QString& Text) {
  const QList<QTreeWidgetItem*> found = Tree->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : static_cast<TTreeNode*>(found.first());
}

// Records whether the designer was held when the builder asked it about a class.
class THoldCheckingDesigner : public TFakeDesignerInterface {
public:
  // The hold count is read before the call is passed on, so each entry shows the state at the
  // moment of the question, such as "TForm1 held 1".
  TKvComponentType DesignerClassType(const QString& Name) override {
    Asked << QStringLiteral("%1 held %2").arg(Name).arg(AquireCount());
    return TFakeDesignerInterface::DesignerClassType(Name);
  }
  QStringList Asked;
};

// Collects the messages of exceptions that reach the application's handler in Errors, which is how
// the tests read the reason for a refused OK.
class SelectTargetForm : public ExplorerBuilderTest {
protected:
  void SetUp() override {
    ExplorerBuilderTest::SetUp();
    InitializeAppExceptions();
    Images = std::make_unique<TJarnexImagesDM>();
    FPreviousHandler = SetApplicationExceptionHandler([this](const std::exception& E) { Errors << ExceptionMessage(E); });
  }
  void TearDown() override {
    // The installed handler captures this fixture, so the previous one must be back before the
    // fixture is destroyed.
    SetApplicationExceptionHandler(FPreviousHandler);
    Images.reset();
    ExplorerBuilderTest::TearDown();
  }

  // A dialog over the module, as Copy To and Move To make it.
  std::unique_ptr<TKvSelectTargetForm> Dialog(TModuleItem* Module, TCodeItem* Source, bool Move) {
    std::unique_ptr<TKvSelectTargetForm> form(TBaseForm::Create<TKvSelectTargetForm>());
    form->setWindowTitle(Move ? QStringLiteral("Move To") : QStringLiteral("Copy To"));
    form->SetModule(Module);
    // A move blocks the source as its target, while a copy accepts it.
    form->SetBlockSource(Move);
    form->SetSource(Source);
    return form;
  }

  std::unique_ptr<TJarnexImagesDM> Images;
  QStringList Errors;

private:
  TExceptionEvent FPreviousHandler;
};

TEST_F(SelectTargetForm, ShowsTheContainersInCodeOrderWithTheFirstExpandedAndNothingSelected) {
  TModuleItem* module = Parse(TargetsUnit);
  auto form = Dialog(module, nullptr, false);
  EXPECT_EQ(TreeLines(form->TreeView()),
            (QStringList{"TOuter +", "  TInner", "TSource", "TPoint3", "Module"}));
  // The target follows the tree's selection: null while nothing is selected, then the container of
  // whichever node is selected below.
  EXPECT_EQ(form->GetTarget(), nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Copy To"));
  // Every node but the module node holds its container.
  EXPECT_EQ(form->TreeView()->Items().Count(), 5);
  TTreeNode* inner = NodeOfText(form->TreeView(), QStringLiteral("TInner"));
  ASSERT_NE(inner, nullptr);
  form->TreeView()->SetSelected(inner);
  ASSERT_NE(form->GetTarget(), nullptr);
  EXPECT_EQ(form->GetTarget()->Name(), QStringLiteral("TInner"));
  EXPECT_EQ(form->GetTarget()->Kind(), ckClass);
}

TEST_F(SelectTargetForm, AModuleWithoutContainersShowsOnlyTheModuleNode) {
  TModuleItem* module = Parse(QStringLiteral("unit Plain;\ninterface\nprocedure P;\nimplementation\n"
                                             "procedure P; begin end;\nend.\n"));
  auto form = Dialog(module, nullptr, false);
  // The lone module node has no children and is not expanded, so its line carries no " +".
  EXPECT_EQ(TreeLines(form->TreeView()), QStringList{"Module"});
  EXPECT_EQ(form->TreeView()->Selected(), nullptr);
  EXPECT_EQ(form->Module(), module);
  EXPECT_EQ(form->TreeView()->topLevelItem(0)->childCount(), 0);
}

TEST_F(SelectTargetForm, SettingAnotherModuleOrNoneRebuildsTheTree) {
  TModuleItem* module = Parse(TargetsUnit);
  auto form = Dialog(module, nullptr, false);
  form->TreeView()->SetSelected(NodeOfText(form->TreeView(), QStringLiteral("TSource")));
  // Setting the same module again still rebuilds the tree: the selection is lost, and the count
  // stays at 5 because the old nodes are removed first.
  form->SetModule(module);
  EXPECT_EQ(form->GetTarget(), nullptr);
  EXPECT_EQ(form->TreeView()->Items().Count(), 5);
  form->SetModule(nullptr);
  // Without a module even the module node goes, unlike a unit without containers, which keeps that
  // one node.
  EXPECT_EQ(form->TreeView()->Items().Count(), 0);
  EXPECT_EQ(form->GetTarget(), nullptr);
}

TEST_F(SelectTargetForm, TheDesignerIsHeldOnlyWhileTheTreeIsBuilt) {
  TModuleItem* module = ParseFixture(QStringLiteral("Form.pas"));
  // Declared before the form, so it is destroyed after it; the form is given a plain pointer to
  // this designer.
  THoldCheckingDesigner designer;
  designer.SetRoot(QStringLiteral("Form1"), QStringLiteral("TForm1"), true);
  std::unique_ptr<TKvSelectTargetForm> form(TBaseForm::Create<TKvSelectTargetForm>());
  // The designer has to be set first, because SetModule builds the tree and asks it about the
  // classes while doing so.
  form->SetDsgnInterface(&designer);
  form->SetModule(module);
  ASSERT_FALSE(designer.Asked.isEmpty());
  // One hold was in force when the builder asked about TForm1. The count of 0 afterwards shows
  // that the hold was released once the tree was built.
  EXPECT_EQ(designer.Asked.first(), QStringLiteral("TForm1 held 1"));
  EXPECT_EQ(designer.AquireCount(), 0);
  TTreeNode* node = NodeOfText(form->TreeView(), QStringLiteral("TForm1"));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->ImageIndex(), KYXIMG_FORM_CLASS);
}

// One pass through the dialog. Error is null exactly in the cases that close, and there Chosen
// also names the target expected afterwards.
struct TCloseCase {
  const char* Name;
  bool Move;
  const char* Chosen;  // nullptr: nothing selected
  bool Closes;
  const char* Error;
};

TEST_F(SelectTargetForm, OKChecksTheChoiceAndStaysOpenWithTheReason) {
  const TCloseCase cases[] = {
      {"copy, nothing chosen", false, nullptr, false, "No target selected"},
      {"move, nothing chosen", true, nullptr, false, "No target selected"},
      {"move onto the source", true, "TSource", false, "Target should be different from source for this operation"},
      {"copy into the source", false, "TSource", true, nullptr},
      {"move elsewhere", true, "TInner", true, nullptr},
  };
  TModuleItem* module = Parse(TargetsUnit);
  TCodeItem* source = nullptr;
  // Looks only at the module's direct children, which is enough because TSource is declared at the
  // top level.
  for (int i = 0; i < module->ChildCount(); ++i)
    if (module->Children(i)->Name() == QStringLiteral("TSource")) source = module->Children(i);
  ASSERT_NE(source, nullptr);
  for (const TCloseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Errors.clear();
    auto form = Dialog(module, source, c.Move);
    // Starts as true, so a refused case passes only if Execute really returns false.
    bool executed = true;
    bool stayedOpen = false;
    // Execute blocks until the dialog closes, so the choice and the clicks are made in the second
    // callback, which runs while the dialog is open.
    ASSERT_TRUE(RunModal([&] { executed = form->Execute(); },
                         [&](QWidget* D) {
                           ASSERT_EQ(D, form.get());
                           if (c.Chosen) form->TreeView()->SetSelected(NodeOfText(form->TreeView(), QString::fromLatin1(c.Chosen)));
                           QTest::mouseClick(form->OKBtn(), Qt::LeftButton);
                           stayedOpen = form->isVisible();
                           // After a refused OK the dialog is still modal, and Cancel is what lets
                           // Execute return. For "move onto the source", stayedOpen is true and
                           // executed becomes false.
                           if (stayedOpen) QTest::mouseClick(form->CancelBtn(), Qt::LeftButton);
                         }));
    EXPECT_EQ(stayedOpen, !c.Closes);
    EXPECT_EQ(executed, c.Closes);
    // Comparing the whole list also shows that the reason was reported once and that Cancel added
    // no message.
    if (c.Error) EXPECT_EQ(Errors, QStringList{QString::fromLatin1(c.Error)});
    else {
      EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
      // The closed dialog is still owned by form, so its target can be read after Execute has
      // returned.
      ASSERT_NE(form->GetTarget(), nullptr);
      EXPECT_EQ(form->GetTarget()->Name(), QString::fromLatin1(c.Chosen));
    }
  }
}

TEST_F(SelectTargetForm, ShowingFocusesTheTreeElseTheOKButton) {
  TModuleItem* module = Parse(TargetsUnit);
  // A disabled tree cannot take the focus, so the second pass expects it on the OK button.
  for (bool treeEnabled : {true, false}) {
    SCOPED_TRACE(treeEnabled);
    auto form = Dialog(module, nullptr, true);
    form->TreeView()->setEnabled(treeEnabled);
    QWidget* focused = nullptr;
    ASSERT_TRUE(RunModal([&] { form->Execute(); }, [&](QWidget*) {
      // Read while the dialog is open, since closing it moves the focus elsewhere.
      focused = QApplication::focusWidget();
      form->reject();
    }));
    EXPECT_EQ(focused, treeEnabled ? static_cast<QWidget*>(form->TreeView()) : static_cast<QWidget*>(form->OKBtn()));
  }
}

TEST_F(SelectTargetForm, TheGlobalIsClearedWhenItsDialogGoes) {
  auto other = std::unique_ptr<TKvSelectTargetForm>(TBaseForm::Create<TKvSelectTargetForm>());
  {
    std::unique_ptr<TKvSelectTargetForm> form(TBaseForm::Create<TKvSelectTargetForm>());
    KvSelectTargetForm = form.get();
    EXPECT_EQ(KvSelectTargetForm, form.get());
  }
  EXPECT_EQ(KvSelectTargetForm, nullptr);
  // A dialog the global does not refer to leaves it alone.
  KvSelectTargetForm = other.get();
  { std::unique_ptr<TKvSelectTargetForm> third(TBaseForm::Create<TKvSelectTargetForm>()); }
  EXPECT_EQ(KvSelectTargetForm, other.get());
  // Destroying the dialog the global refers to clears it, so no dangling pointer is left for later
  // tests.
  other.reset();
  EXPECT_EQ(KvSelectTargetForm, nullptr);
}

TEST_F(SelectTargetForm, TheWindowStateIsStoredWhenItClosesAndRestoredWhenItIsMade) {
  TModuleItem* module = Parse(TargetsUnit);
  // Opens a dialog, resizes it and closes it; the form is destroyed when the lambda ends. A failed
  // ASSERT_TRUE in here leaves only the lambda, not the test.
  const auto closeAt = [&](const QSize& Size) {
    auto form = Dialog(module, nullptr, false);
    ASSERT_TRUE(RunModal([&] { form->Execute(); }, [&](QWidget*) {
      form->resize(Size);
      // Closes by rejecting, because OK would be refused with nothing selected. The size is stored
      // on this way out too.
      form->reject();
    }));
  };
  closeAt(QSize(340, 420));
  EXPECT_EQ(Dialog(module, nullptr, false)->size(), QSize(340, 420));
  // A second, different size shows that each closing replaces the stored value, and that the first
  // match was not just the default size.
  closeAt(QSize(300, 360));
  EXPECT_EQ(Dialog(module, nullptr, false)->size(), QSize(300, 360));
}

TEST_F(SelectTargetForm, Screenshot) {
  TModuleItem* module = Parse(TargetsUnit);
  TCodeItem* source = nullptr;
  for (int i = 0; i < module->ChildCount(); ++i)
    if (module->Children(i)->Name() == QStringLiteral("TSource")) source = module->Children(i);
  auto form = Dialog(module, source, true);
  form->TreeView()->SetSelected(NodeOfText(form->TreeView(), QStringLiteral("TInner")));
  // Starts as true so that the final check proves Cancel makes Execute return false, even with the
  // acceptable target TInner selected.
  bool executed = true;
  ASSERT_TRUE(RunModal([&] { executed = form->Execute(); },
                       [&](QWidget*) { QTest::mouseClick(form->CancelBtn(), Qt::LeftButton); },
                       QStringLiteral("TKvSelectTargetForm-move")));
  EXPECT_FALSE(executed);
}

}  // namespace
}  // namespace kyx::test
