// The "Rearrange Code" dialog driven as a user would: loading and reading the two lists, the
// move commands and their states, dropping, the sorts (stable: overloads keep their order),
// Use Interface Order, the defaults, the default-visibility questions on OK, Cancel, and the
// sort procedure the rearrange commands hand to the module editor.
#include "ExplorerBuildersTestSupport.h"

#include "Controls/FormEx.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Explorer/RearrangeFrm.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "World/AppExceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kyx::test {
namespace {

// Bodies stand in a different order from the declarations, so a test can tell "declaration order"
// from "line order". The members before "private" have no explicit visibility: two fields, then
// three overloads of Run. Create is declared ahead of Alpha, so a sort on name and a sort on
// method kind give different results for the public part.
const QString ClassUnit = QStringLiteral(
    "unit Arrange;\n"
    "interface\n"
    "type\n"
    "  TArranged = class\n"
    "    FZeta: Integer;\n"
    "    FAlpha: string;\n"
    "    procedure Run(A: Integer); overload;\n"
    "    procedure Run(const S: string); overload;\n"
    "    procedure Run; overload;\n"
    "  private\n"
    "    procedure Beta;\n"
    "  public\n"
    "    constructor Create;\n"
    "    function Alpha: Integer;\n"
    "    property Zeta: Integer read FZeta;\n"
    "  end;\n"
    "implementation\n"
    "procedure TArranged.Run(A: Integer); begin end;\n"
    "procedure TArranged.Beta; begin end;\n"
    "function TArranged.Alpha: Integer; begin Result := 0; end;\n"
    "procedure TArranged.Run(const S: string); begin end;\n"
    "constructor TArranged.Create; begin end;\n"
    "procedure TArranged.Run; begin end;\n"
    "end.\n");

// Zulu and Bravo are declared in the interface, against alphabetical order. Zygote and Alpha exist
// only in the implementation, one sorting after both declared names and one before both, which
// shows how routines without a declaration are placed.
const QString ModuleUnit = QStringLiteral(
    "unit Routines;\n"
    "interface\n"
    "procedure Zulu;\n"
    "procedure Bravo;\n"
    "implementation\n"
    "procedure Zygote; begin end;\n"
    "procedure Zulu; begin end;\n"
    "procedure Alpha; begin end;\n"
    "procedure Bravo; begin end;\n"
    "end.\n");

// The code items of a list, in order.
std::vector<TCodeItem*> Items(const TList& List) {
  // The list hands back untyped pointers and static_cast checks nothing, so a list passed here
  // must hold pointers that were stored as TCodeItem*. The fixture keeps to this by converting
  // implementations to TCodeItem* before adding them.
  std::vector<TCodeItem*> items;
  for (int i = 0; i < List.Count(); ++i) items.push_back(static_cast<TCodeItem*>(List.Get(i)));
  return items;
}

// A row by its name, with the parameter types of a routine that has parameters: "Run(I)".
QString RowName(const TCodeItem* Item) {
  // Fields and properties are not TProcItem, so the cast gives null and they show their bare name.
  // A routine without parameters has an empty signature and also shows its bare name, which is why
  // one overload reads "Run" and the others "Run(I)" and "Run(S)".
  auto* proc = dynamic_cast<const TProcItem*>(Item);
  QString signature = proc ? proc->ParamSignature() : QString();
  // A leading plus is dropped so that the expected lists stay readable: a signature of "+I" and
  // one of "I" both give "Run(I)".
  if (signature.startsWith(QLatin1Char('+'))) signature.remove(0, 1);
  return signature.isEmpty() ? Item->Name() : Item->Name() + QStringLiteral("(") + signature + QStringLiteral(")");
}

QStringList Names(const std::vector<TCodeItem*>& Items) {
  QStringList names;
  for (const TCodeItem* item : Items) names << RowName(item);
  return names;
}

// Fixture that parses one of the two units into Intf and Impl, then builds dialogs over those
// lists. A test calls ParseClass or ParseModule once and may then call Load as often as it likes;
// each dialog starts from the same handed-in order. The parse helpers append to the lists without
// clearing them, so a second parse in the same test would leave the first one's rows in place.
class RearrangeForm : public ExplorerBuilderTest {
protected:
  void SetUp() override {
    ExplorerBuilderTest::SetUp();
    InitializeAppExceptions();
    Images = std::make_unique<TJarnexImagesDM>();
    // The handler captures this, so it must not outlive the fixture. The previous handler is kept
    // and put back in TearDown. Messages of exceptions that reach the handler are gathered in
    // Errors.
    FPreviousHandler = SetApplicationExceptionHandler([this](const std::exception& E) { Errors << ExceptionMessage(E); });
    // Scripted replies stand in for the user when a question comes up. The answerer also records
    // the message texts, which the tests compare.
    Answers = std::make_unique<TScriptedAnswerer>();
  }
  void TearDown() override {
    // Torn down in the reverse order of SetUp: the answerer, then the exception handler, then the
    // images, and the base fixture last.
    Answers.reset();
    SetApplicationExceptionHandler(FPreviousHandler);
    Images.reset();
    ExplorerBuilderTest::TearDown();
  }

  // The class of the class unit, with the lists the module editor hands in: the members in
  // declaration order, the implementations by line.
  TCodeItem* ParseClass() {
    // Returns the last class among the module's direct children, which is the only one in
    // ClassUnit, and null if there is none. Callers that use the result in a non-void way assert
    // on it first or pass it straight to Load, which dereferences it.
    TModuleItem* module = Parse(ClassUnit);
    TCodeItem* parent = nullptr;
    for (int i = 0; i < module->ChildCount(); ++i)
      if (module->Children(i)->Kind() == ckClass) parent = module->Children(i);
    // An EXPECT with an explicit return is used because the ASSERT macros return without a value
    // and so do not compile in a function that returns a pointer.
    EXPECT_NE(parent, nullptr);
    if (!parent) return nullptr;
    std::vector<TCodeItem*> impls;
    for (int i = 0; i < parent->ChildCount(); ++i) {
      TCodeItem* member = parent->Children(i);
      // Only member kinds that make up a row are taken; other children of the class are skipped.
      if (!TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause}.Contains(member->Kind())) continue;
      Intf.Add(member);
      // A member contributes an implementation row only if it is a routine with a body linked to
      // it. For ClassUnit that gives nine interface rows but six implementation rows, since the
      // two fields and the property have none.
      if (auto* proc = dynamic_cast<TProcItem*>(member); proc && proc->Impl()) impls.push_back(proc->Impl());
    }
    // Implementations were gathered in declaration order, so they are sorted by line to get code
    // order: Run(I), Beta, Alpha, Run(S), Create, Run.
    std::stable_sort(impls.begin(), impls.end(), [](TCodeItem* A, TCodeItem* B) { return A->LineNr() < B->LineNr(); });
    for (TCodeItem* impl : impls) Impl.Add(impl);
    return parent;
  }
  // The module of the module unit: the interface routines, then the implementation's
  // routines by line.
  TCodeItem* ParseModule() {
    // A routine declared in the interface and its body are separate children of the module. The
    // public one goes to Intf and the other to Impl, so Zulu and Bravo appear in both lists while
    // Zygote and Alpha appear in Impl alone.
    TModuleItem* module = Parse(ModuleUnit);
    std::vector<TCodeItem*> impls;
    for (int i = 0; i < module->ChildCount(); ++i) {
      TCodeItem* item = module->Children(i);
      if (item->Kind() != ckProcedure) continue;
      if (item->IsPublic()) Intf.Add(item);
      else impls.push_back(item);
    }
    std::stable_sort(impls.begin(), impls.end(), [](TCodeItem* A, TCodeItem* B) { return A->LineNr() < B->LineNr(); });
    for (TCodeItem* impl : impls) Impl.Add(impl);
    return module;
  }
  // A dialog loaded as RearrangeFormSortItems loads it.
  std::unique_ptr<TKvRearrangeForm> Load(TCodeItem* Parent, bool SupportsVisibility = true) {
    // The dialog is built but not shown, so a test can run its actions directly or pass it to
    // RunModal. The caller owns it and can still read its models after the dialog has closed.
    std::unique_ptr<TKvRearrangeForm> form(TBaseForm::Create<TKvRearrangeForm>());
    form->SetParentKind(Parent->Kind());
    form->SetSupportsVisibility(SupportsVisibility);
    form->SetIntfItems(Intf);
    form->SetImplItems(Impl);
    return form;
  }
  // Sets the current row of the list, which the move commands and drops act on. It does not give
  // the widget keyboard focus; a test that sends keys calls setFocus as well.
  static void Focus(TRearrangeListView* List, int Row) { List->setCurrentIndex(List->model()->index(Row, 0)); }
  static QStringList Rows(TRearrangeListModel* Model) { return Names(Model->Items()); }
  // Looks the action up by its name and executes it without a mouse or a menu. The assertion on an
  // unknown name leaves only this helper, so the calling test records a failure and carries on.
  static void Run(TKvRearrangeForm* Form, const char* Action) {
    TCustomAction* action = Form->Action(QString::fromLatin1(Action));
    ASSERT_NE(action, nullptr) << Action;
    action->Execute();
  }

  // The lists hold plain pointers to the parsed items and do not give the tests ownership of them.
  // The tests of RearrangeFormSortItems pass these same lists in and read the result back from
  // them.
  TList Intf;
  TList Impl;
  std::unique_ptr<TJarnexImagesDM> Images;
  std::unique_ptr<TScriptedAnswerer> Answers;
  QStringList Errors;

private:
  TExceptionEvent FPreviousHandler;
};

// Handed-in order of both lists for ClassUnit, used as the baseline. Row numbers in the tests
// refer to it: 0 and 1 are the fields, 2 to 4 the overloads of Run, 5 is Beta, 6 Create, 7 Alpha
// and 8 the property Zeta.
const QStringList ClassIntf{"FZeta", "FAlpha", "Run(I)", "Run(S)", "Run", "Beta", "Create", "Alpha", "Zeta"};
const QStringList ClassImpl{"Run(I)", "Beta", "Alpha", "Run(S)", "Create", "Run"};

TEST_F(RearrangeForm, LoadsTheListsUncheckedWithNothingFocused) {
  TCodeItem* parent = ParseClass();
  ASSERT_NE(parent, nullptr);
  auto form = Load(parent);
  EXPECT_EQ(Rows(form->IntfModel()), ClassIntf);
  EXPECT_EQ(Rows(form->ImplModel()), ClassImpl);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Rearrange Code"));
  for (QCheckBox* box : {form->InterfaceBox(), form->ImplementationBox(), form->ReformatBox()}) EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(form->RearrangeOptions().IsEmpty());
  // With no current row there is nothing to move, so all four move actions have to start disabled.
  for (const char* name : {"IntfMoveUpAction", "IntfMoveDownAction", "ImplMoveUpAction", "ImplMoveDownAction"})
    EXPECT_FALSE(form->Action(QString::fromLatin1(name))->Enabled()) << name;
  // The row text is the member's list description.
  const QModelIndex first = form->IntfModel()->index(0, 0);
  EXPECT_EQ(first.data(Qt::DisplayRole).toString(), static_cast<TCodeItem*>(Intf.Get(0))->ListDescription());
  EXPECT_TRUE(first.data(Qt::DecorationRole).isValid());
  TList read;
  // The list gets an unrelated entry first. The comparison then holds only if GetImplItems
  // replaces the content rather than adding to it.
  read.Add(parent);
  form->GetImplItems(read);
  EXPECT_EQ(Items(read), Items(Impl));
}

TEST_F(RearrangeForm, StateImagesOnlyWhereVisibilityIsSupported) {
  TCodeItem* parent = ParseClass();
  for (bool supports : {true, false}) {
    SCOPED_TRACE(supports);
    auto form = Load(parent, supports);
    const QModelIndex row = form->IntfModel()->index(6, 0);  // Create, public
    // The same row is read in both rounds: the state image follows the visibility flag, while the
    // ordinary icon is there in both.
    EXPECT_EQ(row.data(TRearrangeListModel::StateImageRole).isValid(), supports);
    EXPECT_TRUE(row.data(Qt::DecorationRole).isValid());
  }
}

// One move: the list and action to use, the row focused before it and the row the item should end
// on.
struct TMoveCase {
  const char* Name;
  bool Interface;
  const char* Action;
  int Focused;
  int Expected;  // the focused row afterwards
};

// Each case uses a fresh dialog, so checked boxes and order do not carry over from one case to the
// next.
TEST_F(RearrangeForm, MovingInAListChecksOnlyItsBox) {
  const TMoveCase cases[] = {
      {"interface up", true, "IntfMoveUpAction", 1, 0},
      {"interface down", true, "IntfMoveDownAction", 3, 4},
      {"implementation up", false, "ImplMoveUpAction", 5, 4},
      {"implementation down", false, "ImplMoveDownAction", 0, 1},
  };
  TCodeItem* parent = ParseClass();
  for (const TMoveCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto form = Load(parent);
    TRearrangeListView* list = c.Interface ? form->IntfListView() : form->ImplListView();
    TRearrangeListModel* model = c.Interface ? form->IntfModel() : form->ImplModel();
    QStringList expected = Rows(model);
    // The expected order is worked out from the row numbers. For "interface down", row 3 goes to
    // row 4, so Run(S) and Run change places and the other rows stay where they are.
    expected.move(c.Focused, c.Expected);
    Focus(list, c.Focused);
    Run(form.get(), c.Action);
    EXPECT_EQ(Rows(model), expected);
    // The focus has to travel with the moved item, otherwise repeating the command would move a
    // different row.
    EXPECT_EQ(list->FocusedRow(), c.Expected);
    EXPECT_EQ(form->InterfaceBox()->isChecked(), c.Interface);
    EXPECT_EQ(form->ImplementationBox()->isChecked(), !c.Interface);
    TList read;
    (c.Interface ? form->GetIntfItems(read) : form->GetImplItems(read));
    EXPECT_EQ(Names(Items(read)), expected);
    // A move by hand makes the declarations' order the user's own.
    EXPECT_EQ(form->RearrangeOptions(),
              (c.Interface ? TRearrangeOptions{reInterface, reUserOrder} : TRearrangeOptions{reImplementation}));
    // A sort afterwards makes it an automatic order again.
    Run(form.get(), c.Interface ? "IntfAlphaAction" : "ImplAlphaAction");
    // For the implementation list this holds before the sort too, because a move there does not
    // set reUserOrder.
    EXPECT_FALSE(form->RearrangeOptions().Contains(reUserOrder));
  }
}

TEST_F(RearrangeForm, MoveActionsFollowTheFocusAndAreOffAfterASortOrRestore) {
  TCodeItem* parent = ParseClass();
  auto form = Load(parent);
  TCustomAction* up = form->Action(QStringLiteral("IntfMoveUpAction"));
  TCustomAction* down = form->Action(QStringLiteral("IntfMoveDownAction"));
  Focus(form->IntfListView(), 0);
  // The first row can only go down, the last only up, and a row in between both ways.
  EXPECT_FALSE(up->Enabled());
  EXPECT_TRUE(down->Enabled());
  // Nothing happens at the ends.
  form->MoveItemUp(form->IntfListView());
  // The move method was called directly, past its disabled action, so this checks that the method
  // itself stops at the top. It must not check the box either, as the order has not changed.
  EXPECT_EQ(Rows(form->IntfModel()), ClassIntf);
  EXPECT_FALSE(form->InterfaceBox()->isChecked());
  Focus(form->IntfListView(), 4);
  EXPECT_TRUE(up->Enabled());
  EXPECT_TRUE(down->Enabled());
  Focus(form->IntfListView(), ClassIntf.size() - 1);
  EXPECT_TRUE(up->Enabled());
  EXPECT_FALSE(down->Enabled());
  // The same at the bottom: the last of the nine rows stays where it is.
  form->MoveItemDown(form->IntfListView());
  EXPECT_EQ(Rows(form->IntfModel()), ClassIntf);
  for (const char* action : {"IntfAlphaAction", "IntfRestoreAction", "IntfDefClassAction", "IntfAlphaClassAction"}) {
    SCOPED_TRACE(action);
    // The box stays checked from the previous round, so it is cleared here. Otherwise the later
    // check would pass even if this action left the box alone.
    form->InterfaceBox()->setChecked(false);
    Focus(form->IntfListView(), 3);
    ASSERT_TRUE(up->Enabled());
    Run(form.get(), action);
    // Sorting and restoring leave no row focused, which is what turns both move actions off.
    // Focusing row 3 again turns Move Up back on.
    EXPECT_EQ(form->IntfListView()->FocusedRow(), -1);
    EXPECT_FALSE(up->Enabled());
    EXPECT_FALSE(down->Enabled());
    EXPECT_TRUE(form->InterfaceBox()->isChecked());
    Focus(form->IntfListView(), 3);
    EXPECT_TRUE(up->Enabled());
  }
  // The implementation list's moves are its own.
  EXPECT_FALSE(form->Action(QStringLiteral("ImplMoveUpAction"))->Enabled());
  EXPECT_FALSE(form->ImplementationBox()->isChecked());
}

// An action, the list it sorts and the complete row order it must give.
struct TSortCase {
  const char* Action;
  bool Interface;
  QStringList Expected;
};

// Overloads of one name are ordered by their parameter signatures under every sort, whatever
// order they were handed in.
TEST_F(RearrangeForm, SortsOrderByTheirKeysWithOverloadsBySignature) {
  // The three interface sorts differ in their keys. By name alone, fields and methods of different
  // visibility mix. The two class sorts put default visibility first, then private, then public;
  // the default one also puts the constructor Create before Alpha, while the other orders those
  // two by name. Among the overloads the empty signature comes first, then I, then S.
  const TSortCase cases[] = {
      {"IntfAlphaAction", true, {"Alpha", "Beta", "Create", "FAlpha", "FZeta", "Run", "Run(I)", "Run(S)", "Zeta"}},
      {"IntfDefClassAction", true, {"FAlpha", "FZeta", "Run", "Run(I)", "Run(S)", "Beta", "Create", "Alpha", "Zeta"}},
      {"IntfAlphaClassAction", true, {"FAlpha", "FZeta", "Run", "Run(I)", "Run(S)", "Beta", "Alpha", "Create", "Zeta"}},
      {"ImplAlphaAction", false, {"Alpha", "Beta", "Create", "Run", "Run(I)", "Run(S)"}},
      {"ImplDefClassAction", false, {"Create", "Alpha", "Beta", "Run", "Run(I)", "Run(S)"}},
  };
  TCodeItem* parent = ParseClass();
  // These lists hold the same item pointers in the opposite order, so the overloads arrive as Run,
  // Run(S), Run(I) in the interface. A sort that merely kept the incoming order of equal names
  // would then give a different result in the two rounds.
  TList reversedIntf, reversedImpl;
  for (int i = Intf.Count(); i-- > 0;) reversedIntf.Add(Intf.Get(i));
  for (int i = Impl.Count(); i-- > 0;) reversedImpl.Add(Impl.Get(i));
  for (const TSortCase& c : cases) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.Action << (reversed ? " reversed" : ""));
      auto form = Load(parent);
      if (reversed) {
        // Setting the items again replaces what Load put in, so the sort starts from the reversed
        // order.
        form->SetIntfItems(reversedIntf);
        form->SetImplItems(reversedImpl);
      }
      Run(form.get(), c.Action);
      EXPECT_EQ(Rows(c.Interface ? form->IntfModel() : form->ImplModel()), c.Expected);
      EXPECT_EQ(form->InterfaceBox()->isChecked(), c.Interface);
      EXPECT_EQ(form->ImplementationBox()->isChecked(), !c.Interface);
    }
  }
}

// The sort is stable: rows that compare equal keep their order, as the three overloads of Run
// do under a sort by visibility alone.
TEST_F(RearrangeForm, RowsThatCompareEqualKeepTheirOrder) {
  TCodeItem* parent = ParseClass();
  // Subtracting the first visibility from the second puts the higher value first. The result is
  // public, then private, then default visibility, with declaration order kept inside each group.
  const auto byVisibility = [](void* Item1, void* Item2) {
    return int(static_cast<TCodeItem*>(Item2)->Visibility()) - int(static_cast<TCodeItem*>(Item1)->Visibility());
  };
  auto form = Load(parent);
  form->SortItems(form->IntfListView(), byVisibility);
  EXPECT_EQ(Rows(form->IntfModel()),
            (QStringList{"Create", "Alpha", "Zeta", "Beta", "FZeta", "FAlpha", "Run(I)", "Run(S)", "Run"}));
  // A comparison that finds every pair equal must leave the list untouched. The implementation box
  // is still checked, as the options below show: a sort counts as a choice by the user even when
  // no row moves.
  form->SortItems(form->ImplListView(), [](void*, void*) { return 0; });
  EXPECT_EQ(Rows(form->ImplModel()), ClassImpl);
  EXPECT_EQ(form->RearrangeOptions(), (TRearrangeOptions{reInterface, reImplementation}));
}

TEST_F(RearrangeForm, RestoreGoesBackToTheHandedInOrder) {
  TCodeItem* parent = ParseClass();
  auto form = Load(parent);
  Run(form.get(), "IntfAlphaAction");
  Focus(form->IntfListView(), 2);
  // After the sort by name row 2 is Create, and this puts it below FAlpha. Restore therefore has
  // to undo both a sort and a move by hand.
  form->MoveItemDown(form->IntfListView());
  ASSERT_NE(Rows(form->IntfModel()), ClassIntf);
  // Cleared so that the check after the restore can only come from the restore action.
  form->InterfaceBox()->setChecked(false);
  Run(form.get(), "IntfRestoreAction");
  EXPECT_EQ(Rows(form->IntfModel()), ClassIntf);
  EXPECT_TRUE(form->InterfaceBox()->isChecked());
  // The interface call restores without checking the box.
  Run(form.get(), "IntfAlphaAction");
  form->InterfaceBox()->setChecked(false);
  form->RestoreIntfOrder();
  EXPECT_EQ(Rows(form->IntfModel()), ClassIntf);
  EXPECT_FALSE(form->InterfaceBox()->isChecked());
}

TEST_F(RearrangeForm, UseInterfaceOrderOrdersImplementationsLikeTheInterface) {
  TCodeItem* parent = ParseClass();
  auto form = Load(parent);
  Run(form.get(), "IntfAlphaAction");
  // The interface sort checked this box. Clearing it lets the test show that Use Interface Order
  // checks the implementation box alone.
  form->InterfaceBox()->setChecked(false);
  Run(form.get(), "ImplFromIntfAction");
  EXPECT_EQ(Rows(form->ImplModel()), (QStringList{"Alpha", "Beta", "Create", "Run", "Run(I)", "Run(S)"}));
  EXPECT_TRUE(form->ImplementationBox()->isChecked());
  EXPECT_FALSE(form->InterfaceBox()->isChecked());
  // After moving a method in the interface list its implementation follows.
  Focus(form->IntfListView(), 7);  // Run(S)
  form->MoveItemUp(form->IntfListView());
  form->MoveItemUp(form->IntfListView());
  // Two moves took Run(S) from row 7 to row 5, ahead of Run and Run(I). Its implementation has to
  // make the same jump, which shows that bodies are matched per overload and not just by name.
  Run(form.get(), "ImplFromIntfAction");
  EXPECT_EQ(Rows(form->ImplModel()), (QStringList{"Alpha", "Beta", "Create", "Run(S)", "Run", "Run(I)"}));
}

TEST_F(RearrangeForm, UseInterfaceOrderPutsRoutinesWithoutDeclarationByName) {
  TCodeItem* module = ParseModule();
  auto form = Load(module, false);
  ASSERT_EQ(Rows(form->IntfModel()), (QStringList{"Zulu", "Bravo"}));
  ASSERT_EQ(Rows(form->ImplModel()), (QStringList{"Zygote", "Zulu", "Alpha", "Bravo"}));
  Run(form.get(), "ImplFromIntfAction");
  // Zulu before Bravo as in the interface; the routines of the implementation only by name.
  EXPECT_EQ(Rows(form->ImplModel()), (QStringList{"Alpha", "Zulu", "Bravo", "Zygote"}));
}

TEST_F(RearrangeForm, DropMovesTheFocusedRowOntoTheTargetWithinItsOwnList) {
  TCodeItem* parent = ParseClass();
  auto form = Load(parent);
  TRearrangeListView* list = form->IntfListView();
  // Nothing focused, another list, no row, the focused row itself: refused.
  EXPECT_FALSE(list->CanDropOn(list, 2));
  Focus(list, 1);
  EXPECT_FALSE(list->CanDropOn(form->ImplListView(), 2));
  EXPECT_FALSE(list->CanDropOn(list, -1));
  EXPECT_FALSE(list->CanDropOn(list, 1));
  EXPECT_FALSE(list->DropOn(list, 1));
  EXPECT_FALSE(form->InterfaceBox()->isChecked());
  // From above: after the target.
  ASSERT_TRUE(list->DropOn(list, 3));
  EXPECT_EQ(Rows(form->IntfModel()),
            (QStringList{"FZeta", "Run(I)", "Run(S)", "FAlpha", "Run", "Beta", "Create", "Alpha", "Zeta"}));
  EXPECT_TRUE(form->InterfaceBox()->isChecked());
  EXPECT_FALSE(form->ImplementationBox()->isChecked());
  // From below: before the target.
  Focus(list, 6);
  // Create goes from row 6 to row 0. In both directions the dragged row ends on the row number of
  // the target.
  ASSERT_TRUE(list->DropOn(list, 0));
  EXPECT_EQ(Rows(form->IntfModel()),
            (QStringList{"Create", "FZeta", "Run(I)", "Run(S)", "FAlpha", "Run", "Beta", "Alpha", "Zeta"}));
  // The dropped row stays focused, and as it is now the first row, Move Up has to be off.
  EXPECT_EQ(list->FocusedRow(), 0);
  EXPECT_FALSE(form->Action(QStringLiteral("IntfMoveUpAction"))->Enabled());
}

TEST_F(RearrangeForm, CtrlUpAndDownMoveInTheListThatHasTheFocus) {
  TCodeItem* parent = ParseClass();
  auto form = Load(parent);
  // The keys are sent while the dialog runs modally, since the shortcuts depend on which list has
  // keyboard focus. The interface list has it when the dialog opens.
  ASSERT_TRUE(RunModal([&] { form->Execute(); }, [&](QWidget*) {
    EXPECT_EQ(QApplication::focusWidget(), form->IntfListView());
    // Alpha is row 2 of the implementations, so one Ctrl+Up puts it before Beta.
    Focus(form->ImplListView(), 2);
    form->ImplListView()->setFocus();
    QTest::keyClick(form->ImplListView(), Qt::Key_Up, Qt::ControlModifier);
    Focus(form->IntfListView(), 0);
    form->IntfListView()->setFocus();
    QTest::keyClick(form->IntfListView(), Qt::Key_Down, Qt::ControlModifier);
    // The second key press needs no new Focus call because the focus follows the row: FZeta goes
    // from row 0 to row 1 and then to row 2.
    QTest::keyClick(form->IntfListView(), Qt::Key_Down, Qt::ControlModifier);
    form->reject();
  }));
  EXPECT_EQ(Rows(form->ImplModel()), (QStringList{"Run(I)", "Alpha", "Beta", "Run(S)", "Create", "Run"}));
  EXPECT_EQ(Rows(form->IntfModel()),
            (QStringList{"FAlpha", "Run(I)", "FZeta", "Run(S)", "Run", "Beta", "Create", "Alpha", "Zeta"}));
  EXPECT_TRUE(form->InterfaceBox()->isChecked());
  EXPECT_TRUE(form->ImplementationBox()->isChecked());
}

TEST_F(RearrangeForm, PopupsAndToolBarsHoldTheCommandsInTheirOrder) {
  TCodeItem* parent = ParseClass();
  auto form = Load(parent);
  // Turns a menu into its captions in order, with a dash for a separator, so one comparison covers
  // both the commands and their grouping.
  const auto captions = [](QMenu* Menu) {
    QStringList result;
    for (QAction* action : Menu->actions()) result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
  };
  EXPECT_EQ(captions(form->IntfPopup()), (QStringList{"Default class interface", "Class Interface sorted on Name",
                                                       "Sort on Name", "Restore Code Order", "-", "Move Up", "Move Down"}));
  EXPECT_EQ(captions(form->ImplPopup()), (QStringList{"Use Interface Order", "Sort on Name", "Default Class Implementation",
                                                       "Restore Code Order", "-", "Move Up", "Move Down"}));
  EXPECT_EQ(form->Action(QStringLiteral("IntfDefClassAction"))->Hint(), QStringLiteral("Sort on Visibility, (method) Kind, Name"));
  EXPECT_EQ(form->Action(QStringLiteral("IntfAlphaClassAction"))->Hint(), QStringLiteral("Sort on Visibility, Kind, Name"));
  EXPECT_EQ(form->Action(QStringLiteral("ImplDefClassAction"))->Hint(), QStringLiteral("Sort on Kind, Name"));
  EXPECT_EQ(ShortCutToText(form->Action(QStringLiteral("ImplMoveDownAction"))->ShortCut()), QStringLiteral("Ctrl+Down"));
  EXPECT_EQ(form->Toolbar1()->ButtonCount(), 3);
  EXPECT_EQ(form->IntfDropDownItem()->DropdownMenu(), form->IntfPopup());
  EXPECT_EQ(form->ImplDropDownItem()->DropdownMenu(), form->ImplPopup());
  // A click on a drop-down button runs the default sort of its list.
  form->show();
  // The click lands near the top left corner of the button. The expected rows are the same as
  // those of ImplDefClassAction in the sort cases.
  QTest::mouseClick(form->ImplDropDownItem(), Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(Rows(form->ImplModel()), (QStringList{"Create", "Alpha", "Beta", "Run", "Run(I)", "Run(S)"}));
  EXPECT_TRUE(form->ImplementationBox()->isChecked());
  EXPECT_FALSE(form->InterfaceBox()->isChecked());
  form->hide();
}

TEST_F(RearrangeForm, OKWithoutAChangeReturnsNoOptionsAndTheListsAsTheyWere) {
  TCodeItem* parent = ParseClass();
  const std::vector<TCodeItem*> intfBefore = Items(Intf), implBefore = Items(Impl);
  // The options are filled beforehand, so finding them empty afterwards proves that OK overwrites
  // what the caller passed in.
  TRearrangeOptions options{reInterface, reReformatIntf};
  bool accepted = false;
  ASSERT_TRUE(RunModal([&] { accepted = RearrangeFormSortItems(parent, Intf, Impl, options); },
                       [&](QWidget* D) {
                         auto* form = qobject_cast<TKvRearrangeForm*>(D);
                         ASSERT_NE(form, nullptr);
                         EXPECT_TRUE(form->SupportsVisibility());
                         EXPECT_EQ(form->ParentKind(), ckClass);
                         QTest::mouseClick(form->OKBtn(), Qt::LeftButton);
                       }));
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(options.IsEmpty());
  EXPECT_EQ(Items(Intf), intfBefore);
  EXPECT_EQ(Items(Impl), implBefore);
  EXPECT_EQ(Answers->Messages(), QStringList{});
}

TEST_F(RearrangeForm, CancelReturnsFalseAndLeavesTheCallersLists) {
  TCodeItem* parent = ParseClass();
  const std::vector<TCodeItem*> intfBefore = Items(Intf), implBefore = Items(Impl);
  TRearrangeOptions options{reImplementation};
  // Starts as true so that the expected false must come from the call.
  bool accepted = true;
  ASSERT_TRUE(RunModal([&] { accepted = RearrangeFormSortItems(parent, Intf, Impl, options); },
                       [&](QWidget* D) {
                         auto* form = qobject_cast<TKvRearrangeForm*>(D);
                         ASSERT_NE(form, nullptr);
                         // Both lists are sorted and a box is checked before cancelling, so the
                         // unchanged lists and options show that the dialog works on its own
                         // copies until it is accepted.
                         Run(form, "IntfAlphaAction");
                         Run(form, "ImplAlphaAction");
                         form->ReformatBox()->setChecked(true);
                         QTest::mouseClick(form->CancelBtn(), Qt::LeftButton);
                       }));
  EXPECT_FALSE(accepted);
  EXPECT_EQ(Items(Intf), intfBefore);
  EXPECT_EQ(Items(Impl), implBefore);
  EXPECT_EQ(options, TRearrangeOptions{reImplementation});
}

TEST_F(RearrangeForm, DefaultOnAModuleSortsBothListsByNameAndClosesWithOK) {
  TCodeItem* module = ParseModule();
  TRearrangeOptions options;
  bool accepted = false;
  ASSERT_TRUE(RunModal([&] { accepted = RearrangeFormSortItems(module, Intf, Impl, options); },
                       [&](QWidget* D) {
                         auto* form = qobject_cast<TKvRearrangeForm*>(D);
                         ASSERT_NE(form, nullptr);
                         EXPECT_FALSE(form->SupportsVisibility());
                         // No click on OK follows: the Default button sorts and accepts the dialog
                         // by itself.
                         QTest::mouseClick(form->DefaultBtn(), Qt::LeftButton);
                       }));
  EXPECT_TRUE(accepted);
  EXPECT_EQ(Names(Items(Intf)), (QStringList{"Bravo", "Zulu"}));
  // Bravo comes before Zulu here, unlike under Use Interface Order, because the module default
  // sorts each list by name on its own.
  EXPECT_EQ(Names(Items(Impl)), (QStringList{"Alpha", "Bravo", "Zulu", "Zygote"}));
  EXPECT_EQ(options, (TRearrangeOptions{reInterface, reImplementation}));
}

TEST_F(RearrangeForm, DefaultOnAClassUsesTheClassDefaults) {
  TCodeItem* parent = ParseClass();
  TRearrangeOptions options;
  bool accepted = false;
  ASSERT_TRUE(RunModal([&] { accepted = RearrangeFormSortItems(parent, Intf, Impl, options); },
                       [&](QWidget* D) {
                         auto* form = qobject_cast<TKvRearrangeForm*>(D);
                         ASSERT_NE(form, nullptr);
                         // Checked before Default is pressed, to show that the defaults leave the
                         // reformat choice alone and that it comes back as reReformatIntf.
                         form->ReformatBox()->setChecked(true);
                         QTest::mouseClick(form->DefaultBtn(), Qt::LeftButton);
                       }));
  EXPECT_TRUE(accepted);
  EXPECT_EQ(Names(Items(Intf)), (QStringList{"FAlpha", "FZeta", "Run", "Run(I)", "Run(S)", "Beta", "Create",
                                             "Alpha", "Zeta"}));
  EXPECT_EQ(Names(Items(Impl)), (QStringList{"Create", "Alpha", "Beta", "Run", "Run(I)", "Run(S)"}));
  EXPECT_EQ(options, (TRearrangeOptions{reInterface, reImplementation, reReformatIntf}));
}

// The tests compare the questions character by character, so the carriage return and the
// punctuation, a comma here and a full stop in the other text, have to match the dialog exactly.
const QString FieldsQuestion = QStringLiteral(
    "Fields with default visibility must be placed before all other members,\r"
    "Continue and allow visibility to change?");
const QString MembersQuestion = QStringLiteral(
    "Members with default visibility must be placed before all other members.\r"
    "Continue and allow visibility to change?");

TEST_F(RearrangeForm, OKAsksTheFieldsQuestionNoKeepsTheDialogOpenYesToAllAsksNoMore) {
  TCodeItem* parent = ParseClass();
  TRearrangeOptions options;
  bool accepted = false;
  // State during the dialog is stored out here and checked once the modal call has returned.
  QStringList afterNo;
  bool openAfterNo = false;
  ASSERT_TRUE(RunModal([&] { accepted = RearrangeFormSortItems(parent, Intf, Impl, options); },
                       [&](QWidget* D) {
                         auto* form = qobject_cast<TKvRearrangeForm*>(D);
                         ASSERT_NE(form, nullptr);
                         // The public constructor dragged above the fields.
                         Focus(form->IntfListView(), 6);
                         ASSERT_TRUE(form->IntfListView()->DropOn(form->IntfListView(), 0));
                         // Each Answer call supplies the reply to one question whose text contains
                         // the given part. A question without a matching reply would not be
                         // covered by the script, so replies are queued just before the click that
                         // needs them.
                         Answers->Answer(QStringLiteral("Fields with default visibility"), mrNo);
                         QTest::mouseClick(form->OKBtn(), Qt::LeftButton);
                         // After No the dialog must still be open, with one question asked: the
                         // check stops at the first field, FZeta, and does not go on to FAlpha.
                         openAfterNo = form->isVisible();
                         afterNo = Answers->Messages();
                         Answers->Answer(QStringLiteral("Fields with default visibility"), mrYesToAll);
                         QTest::mouseClick(form->OKBtn(), Qt::LeftButton);
                       }));
  EXPECT_TRUE(openAfterNo);
  EXPECT_EQ(afterNo, QStringList{QStringLiteral("Question: ") + FieldsQuestion});
  // Yes to All: neither the second field nor the default-visibility methods ask.
  EXPECT_EQ(Answers->Messages(),
            (QStringList{QStringLiteral("Question: ") + FieldsQuestion, QStringLiteral("Question: ") + FieldsQuestion}));
  EXPECT_TRUE(Answers->Failures().isEmpty()) << Answers->Failures().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(accepted);
  EXPECT_EQ(Names(Items(Intf)).first(), QStringLiteral("Create"));
  // Dragged by hand: the order is the user's own.
  EXPECT_EQ(options, (TRearrangeOptions{reInterface, reUserOrder}));
}

TEST_F(RearrangeForm, YesGoesOnAndAsksAgainAtTheNextPlace) {
  TCodeItem* parent = ParseClass();
  auto form = Load(parent);
  // A private method above the fields and the default-visibility methods.
  Focus(form->IntfListView(), 5);
  ASSERT_TRUE(form->IntfListView()->DropOn(form->IntfListView(), 0));
  ASSERT_EQ(Rows(form->IntfModel()).mid(0, 4), (QStringList{"Beta", "FZeta", "FAlpha", "Run(I)"}));
  // With Beta on top, five rows of default visibility stand after a private one. The two fields
  // ask the fields question and the three overloads of Run the members question, so Yes has to be
  // given five times.
  for (int i = 0; i < 2; ++i) Answers->Answer(QStringLiteral("Fields with default"), mrYes);
  for (int i = 0; i < 3; ++i) Answers->Answer(QStringLiteral("Members with default"), mrYes);
  // Called directly rather than through OK, so no modal loop is needed and the result can be read
  // at once.
  EXPECT_TRUE(form->CheckDefaultVisibility());
  EXPECT_EQ(Answers->Messages().size(), 5);
  EXPECT_EQ(Answers->Messages().last(), QStringLiteral("Question: ") + MembersQuestion);
  EXPECT_TRUE(Answers->Failures().isEmpty()) << Answers->Failures().join(QLatin1Char('\n')).toStdString();
  // The members question alone: a default-visibility method after an explicit one.
  auto second = Load(parent);
  Focus(second->IntfListView(), 4);  // Run
  // Coming from above, Run lands after the last row, Zeta, and so follows private and public
  // members. The fields stay on top, which leaves the members question as the only one.
  ASSERT_TRUE(second->IntfListView()->DropOn(second->IntfListView(), 8));
  Answers->Answer(QStringLiteral("Members with default"), mrNo);
  EXPECT_FALSE(second->CheckDefaultVisibility());
  EXPECT_EQ(Answers->Messages().last(), QStringLiteral("Question: ") + MembersQuestion);
  EXPECT_EQ(Answers->PendingAnswers(), 0);
  // The handed-in order asks nothing.
  auto third = Load(parent);
  // The answerer keeps the messages of the two earlier dialogs, so the test compares the count
  // before and after instead of expecting an empty list.
  const int before = Answers->Messages().size();
  EXPECT_TRUE(third->CheckDefaultVisibility());
  EXPECT_EQ(Answers->Messages().size(), before);
}

TEST_F(RearrangeForm, AModuleIsNotCheckedForDefaultVisibility) {
  TCodeItem* module = ParseModule();
  TRearrangeOptions options;
  bool accepted = false;
  ASSERT_TRUE(RunModal([&] { accepted = RearrangeFormSortItems(module, Intf, Impl, options); },
                       [&](QWidget* D) {
                         auto* form = qobject_cast<TKvRearrangeForm*>(D);
                         ASSERT_NE(form, nullptr);
                         Focus(form->ImplListView(), 3);
                         // Bravo, the last row, moves above Alpha. The options below contain no
                         // reUserOrder, since that flag belongs to moves in the interface list.
                         form->MoveItemUp(form->ImplListView());
                         QTest::mouseClick(form->OKBtn(), Qt::LeftButton);
                       }));
  EXPECT_TRUE(accepted);
  EXPECT_EQ(Names(Items(Impl)), (QStringList{"Zygote", "Zulu", "Bravo", "Alpha"}));
  EXPECT_EQ(options, TRearrangeOptions{reImplementation});
  EXPECT_TRUE(Answers->Messages().isEmpty());
}

TEST_F(RearrangeForm, ARightClickFocusesTheRowUnderTheMouse) {
  TCodeItem* parent = ParseClass();
  auto form = Load(parent);
  form->show();
  // The window has to be exposed first so that the list is laid out and visualRect gives a usable
  // position.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  TRearrangeListView* list = form->ImplListView();
  const QRect row = list->visualRect(list->model()->index(2, 0));
  // visualRect is in viewport coordinates, so the mouse events go to the viewport and not to the
  // list widget itself.
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, row.center());
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, row.center());
  EXPECT_EQ(list->FocusedRow(), 2);
  EXPECT_TRUE(form->Action(QStringLiteral("ImplMoveUpAction"))->Enabled());
  // Closes the popup in case the right click opened it, so that it does not stay up after the
  // test.
  form->ImplPopup()->hide();
  form->hide();
}

TEST_F(RearrangeForm, ThePlacementIsStoredWhenItClosesAndRestoredWhenItIsMade) {
  TCodeItem* parent = ParseClass();
  // Opens a dialog, resizes it and closes it with reject, so the size has to be stored on Cancel
  // as well. The dialog is destroyed when the lambda returns, and the next Load builds a new one
  // that can only know the size from storage.
  const auto closeAt = [&](const QSize& Size) {
    auto form = Load(parent);
    ASSERT_TRUE(RunModal([&] { form->Execute(); }, [&](QWidget*) {
      form->resize(Size);
      form->reject();
    }));
  };
  closeAt(QSize(700, 450));
  EXPECT_EQ(Load(parent)->size(), QSize(700, 450));
  // A second, different size shows that a later close replaces the stored one.
  closeAt(QSize(614, 404));
  EXPECT_EQ(Load(parent)->size(), QSize(614, 404));
}

TEST_F(RearrangeForm, Screenshot) {
  TCodeItem* parent = ParseClass();
  auto form = Load(parent);
  ASSERT_TRUE(RunModal([&] { form->Execute(); },
                       [&](QWidget*) { QTest::mouseClick(form->CancelBtn(), Qt::LeftButton); }));
  form->InterfaceBox()->setChecked(false);
  Focus(form->IntfListView(), 6);
  // Moves Create above Beta, which also checks the interface box, so the captured dialog shows a
  // changed state with a focused row.
  form->MoveItemUp(form->IntfListView());
  // The same dialog object is run a second time, now with a name for the picture.
  ASSERT_TRUE(RunModal([&] { form->Execute(); },
                       [&](QWidget*) { QTest::mouseClick(form->CancelBtn(), Qt::LeftButton); },
                       QStringLiteral("TKvRearrangeForm-class")));
  EXPECT_EQ(form->size(), QSize(614, 404));
}

}  // namespace
}  // namespace kyx::test
