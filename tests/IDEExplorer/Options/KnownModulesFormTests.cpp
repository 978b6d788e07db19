// The known modules dialog over a known-modules cache the tests fill.
#include "Controls/ListItemsTestSupport.h"
#include "Caches/KnownModules.h"
#include "Controls/ComCtrlsEx.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/KindBtns.h"
#include "IDEExplorer/Options/KnownModulesFrm.h"
#include "Platform/Vcl/ActnList.h"
#include "World/FormStates.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace kyx {
namespace {

// Drives the known modules dialog against a cache that SetUp fills with three modules, one of them
// disabled, and two excluded package names. The cache must be filled before the dialog is created,
// because creating it is what builds the rows. Tests then work either on Form directly, calling
// SaveModules to write the rows back, or on a second dialog that Execute opens and OK or Cancel
// closes. A checked row means enabled: unchecking a known module disables it, while a package name
// stays excluded as long as its row is unchecked. Sort column, direction and column widths travel
// through the form state store, which is emptied around each test.
class KnownModulesFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Emptied first, since a state left by an earlier dialog would give the new one another sort
    // order or other column widths.
    FinalizeFormStateStore();
    InitializeKnownModules();
    Forms = &KnownModulesCache->AssureKnownModule(lanPascal, QStringLiteral("/lib/vcl/Forms.pas"));
    Forms->Classes().AddClass(QStringLiteral("TForm"), ckClass);
    Classes = &KnownModulesCache->AssureKnownModule(lanPascal, QStringLiteral("/lib/rtl/Classes.pas"));
    Classes->Classes().AddClass(QStringLiteral("TList"), ckClass);
    Main = &KnownModulesCache->AssureKnownModule(lanPascal, QStringLiteral("/src/app/Main.pas"));
    // The one disabled module, so that the rows start with both checked and unchecked known
    // modules.
    Main->SetDisabled(true);
    TStringList excluded;
    // Added out of alphabetical order on purpose; the rows and the saved list are both expected as
    // Data.DB, then Vcl.Grids.
    excluded.Add(QStringLiteral("Vcl.Grids"));
    excluded.Add(QStringLiteral("Data.DB"));
    KnownModulesCache->SetExcludedPackageModules(excluded);
    // Comes last because the dialog takes its rows and its stored state while it is created.
    Form.reset(TBaseForm::Create<TKyxKnownModulesForm>());
  }
  void TearDown() override {
    // The dialog goes before the cache, as its rows keep pointers to the cached modules in Data.
    Form.reset();
    FinalizeKnownModules();
    FinalizeFormStateStore();
  }

  TListViewEx* List() const { return Form->ListView(); }
  QStringList Captions() const { return test::ItemCaptions(*List()); }
  TListItem* Row(const QString& Caption) const { return test::FindItem(*List(), Caption); }
  // Sets the selected index as well as the focused item, because the actions are judged by the
  // current row. Item must exist: FindItem gives null for a caption that is not in the list, and
  // this method does not check for it.
  void Focus(TListItem* Item) {
    List()->SetItemIndex(Item->Index());
    List()->SetItemFocused(Item);
  }
  // Copies the excluded names out of the cache, so it shows what was saved and not what the
  // dialog's rows currently say.
  QStringList Excluded() const {
    QStringList result;
    for (int i = 0; i < KnownModulesCache->ExcludedPackageModules().Count(); ++i)
      result << KnownModulesCache->ExcludedPackageModules()[i];
    return result;
  }
  // Needed by tests that type keys, click or edit in place. It returns false when the window is
  // not exposed in time, so callers assert on it. The window is activated and the list focused
  // because Qt matches window shortcuts such as F2 and Del only in the active window.
  bool Show() {
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get())) return false;
    QApplication::setActiveWindow(Form.get());
    List()->View()->setFocus();
    QApplication::processEvents();
    return true;
  }

  // Declared before Form, so it exists when the dialog is created and is destroyed after it.
  TJarnexImagesDM Images;
  TKnownModule* Forms = nullptr;
  TKnownModule* Classes = nullptr;
  TKnownModule* Main = nullptr;
  std::unique_ptr<TKyxKnownModulesForm> Form;
};

// Known modules come first, sorted by file name, then package modules sorted by name. Data tells
// the two kinds apart: a known row points to its cached module, a package row holds null.
TEST_F(KnownModulesFormTest, RowsShowKnownModulesFirstThenPackageModules) {
  EXPECT_EQ(Form->windowTitle(), "Known modules");
  EXPECT_EQ(Captions(), (QStringList{"Classes.pas", "Forms.pas", "Main.pas", "Data.DB", "Vcl.Grids"}));
  EXPECT_EQ(Row("Forms.pas")->SubItems()[0], "/lib/vcl");
  EXPECT_TRUE(Row("Forms.pas")->Checked());
  EXPECT_FALSE(Row("Main.pas")->Checked()) << "a disabled module is unchecked";
  EXPECT_EQ(Row("Forms.pas")->Data(), Forms);
  EXPECT_EQ(Row("Data.DB")->SubItems()[0], "package module");
  EXPECT_FALSE(Row("Data.DB")->Checked());
  EXPECT_EQ(Row("Data.DB")->Data(), nullptr);
  // Checked before the comparisons below, which would also pass if both images were missing and
  // everything were -1.
  ASSERT_GE(Form->PackageImage(), 0);
  ASSERT_GE(Form->SourceFileImage(), 0);
  EXPECT_EQ(Row("Data.DB")->ImageIndex(), Form->PackageImage());
  EXPECT_EQ(Row("Forms.pas")->ImageIndex(), Form->SourceFileImage());
  EXPECT_EQ(List()->Columns()[0]->Caption(), "Module name");
  EXPECT_EQ(List()->Columns()[1]->Caption(), "Path");
  // The arrow sits only on the sorted column, which is the name column at first; -1 means no
  // image. SortImage takes the descending flag, so false gives the ascending arrow.
  EXPECT_EQ(List()->Columns()[0]->ImageIndex(), Form->SortImage(false));
  EXPECT_EQ(List()->Columns()[1]->ImageIndex(), -1);
  EXPECT_EQ(Form->SortImage(false), Form->LoadImage(List()->SmallImages(), 54));
  EXPECT_EQ(Form->SortImage(true), Form->LoadImage(List()->SmallImages(), 53));
}

// Execute builds its own dialog, separate from Form. Every row is selected and disabled there, so
// a dialog that wrote changes before OK would disable Forms.pas and clear its one cached class.
TEST_F(KnownModulesFormTest, CancelKeepsEveryModuleAndTheExcludedPackageModules) {
  const bool shown = test::RunModal([] { EXPECT_FALSE(TKyxKnownModulesForm::Execute()); },
                                    [](QWidget* Dialog) {
                                      auto* form = qobject_cast<TKyxKnownModulesForm*>(Dialog);
                                      ASSERT_NE(form, nullptr);
                                      for (int i = 0; i < form->ListView()->Items().Count(); ++i)
                                        form->ListView()->Items()[i]->SetSelected(true);
                                      form->DisableAction()->trigger();
                                      form->CancelBtn()->click();
                                    });
  // Without this check the test could pass although the lambda with its steps never ran.
  EXPECT_TRUE(shown);
  EXPECT_FALSE(Forms->Disabled());
  EXPECT_EQ(Forms->Classes().Count(), 1) << "the cached types stay";
  EXPECT_TRUE(Main->Disabled());
  EXPECT_EQ(Excluded(), (QStringList{"Data.DB", "Vcl.Grids"}));
}

// Disables Forms.pas, then enables Main.pas and Vcl.Grids, and accepts. The first two change the
// modules' Disabled flag, while the checked package row drops out of the excluded names, leaving
// Data.DB.
TEST_F(KnownModulesFormTest, DisableThenOkDisablesAndEnabledPackageRowsLeaveTheList) {
  const bool shown = test::RunModal([] { EXPECT_TRUE(TKyxKnownModulesForm::Execute()); },
                                    [](QWidget* Dialog) {
                                      auto* form = qobject_cast<TKyxKnownModulesForm*>(Dialog);
                                      ASSERT_NE(form, nullptr);
                                      TListViewEx* list = form->ListView();
                                      // The actions work on the selection, so it is reduced to the
                                      // wanted rows before each trigger; a row left selected from
                                      // the first pass would be enabled again in the second.
                                      list->ClearSelection();
                                      for (int i = 0; i < list->Items().Count(); ++i) {
                                        TListItem* item = list->Items()[i];
                                        item->SetSelected(item->Caption() == "Forms.pas");
                                      }
                                      form->DisableAction()->trigger();
                                      list->ClearSelection();
                                      for (int i = 0; i < list->Items().Count(); ++i) {
                                        TListItem* item = list->Items()[i];
                                        item->SetSelected(item->Caption() == "Main.pas" || item->Caption() == "Vcl.Grids");
                                      }
                                      form->EnableAction()->trigger();
                                      form->OKBtn()->click();
                                    },
                                    QStringLiteral("TKyxKnownModulesForm-execute"));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(Forms->Disabled());
  EXPECT_EQ(Forms->Classes().Count(), 0) << "disabling clears the cached types";
  EXPECT_FALSE(Main->Disabled());
  // Classes.pas was in neither selection, so OK must leave its flag and its cached class alone.
  EXPECT_FALSE(Classes->Disabled());
  EXPECT_EQ(Classes->Classes().Count(), 1);
  EXPECT_EQ(Excluded(), QStringList{"Data.DB"});
}

// Follows a new package row from the placeholder caption "module" through the edit to the cache.
// The item pointer is kept across the edit, which shows that the same row is renamed and not
// replaced.
TEST_F(KnownModulesFormTest, ExcludePackageModuleAddsARowInEditAndSavingTakesItsName) {
  ASSERT_TRUE(Show());
  Form->ExcludePkgModuleAction()->trigger();
  ASSERT_TRUE(List()->IsEditing());
  TListItem* added = List()->ItemFocused();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Caption(), "module");
  EXPECT_EQ(added->SubItems()[0], "package module");
  EXPECT_EQ(added->ImageIndex(), Form->PackageImage());
  EXPECT_TRUE(Form->InplaceEditing());
  QLineEdit* editor = List()->EditorWidget();
  ASSERT_NE(editor, nullptr);
  // Selects the placeholder, so that the typed name replaces it instead of being added to it.
  editor->selectAll();
  QTest::keyClicks(editor, "Vcl.Menus");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(List()->IsEditing());
  EXPECT_EQ(added->Caption(), "Vcl.Menus");
  EXPECT_FALSE(Form->InplaceEditing());
  // OK is the default button outside an edit, so Enter would close the dialog if the button kept
  // that role while editing.
  EXPECT_TRUE(Form->isVisible()) << "Enter ended the edit, not the dialog";
  // Writes the rows to the cache without closing the dialog. The new row is unchecked, so its name
  // joins the excluded ones.
  Form->SaveModules();
  EXPECT_EQ(Excluded(), (QStringList{"Data.DB", "Vcl.Grids", "Vcl.Menus"}));
}

TEST_F(KnownModulesFormTest, RenameAndRemoveAreEnabledOnlyOnAPackageRow) {
  struct TCase {
    const char* Row;
    bool Enabled;
  };
  for (const TCase& c : {TCase{"Forms.pas", false}, TCase{"Vcl.Grids", true}, TCase{"Main.pas", false}}) {
    SCOPED_TRACE(c.Row);
    // Moving the focus is enough to update both actions; they are read right after it, before the
    // window is even shown.
    Focus(Row(c.Row));
    EXPECT_EQ(Form->RenameAction()->isEnabled(), c.Enabled);
    EXPECT_EQ(Form->DeleteAction()->isEnabled(), c.Enabled);
  }
  // A known module cannot be edited in place, not even by code.
  TListItem* forms = Row("Forms.pas");
  Focus(forms);
  ASSERT_TRUE(Show());
  EXPECT_FALSE(forms->EditCaption());
  // Triggering a disabled QAction does nothing, so no editor may open.
  Form->RenameAction()->trigger();
  EXPECT_FALSE(List()->IsEditing());

  Focus(Row("Vcl.Grids"));
  Form->DeleteAction()->trigger();
  EXPECT_EQ(Row("Vcl.Grids"), nullptr);
  // The row is already gone; saving then leaves its name out of the excluded list.
  Form->SaveModules();
  EXPECT_EQ(Excluded(), QStringList{"Data.DB"});
}

// While a caption is edited, the dialog takes the shortcuts off its actions and the default and
// cancel roles off its buttons, so that Del, F2, Enter and Escape reach the editor. All of them
// must return when the edit ends, even by cancelling.
TEST_F(KnownModulesFormTest, DelAndF2WhileRenamingGoToTheEditAndEverythingComesBack) {
  ASSERT_TRUE(Show());
  TListItem* grids = Row("Vcl.Grids");
  Focus(grids);
  // Checked beforehand so that a stray Disable would be visible: it would uncheck the row.
  grids->SetChecked(true);
  const TShortCut delBefore = Form->DisableAction()->ShortCut();
  ASSERT_TRUE(Form->OKBtn()->isDefault());
  ASSERT_TRUE(Form->CancelBtn()->Cancel());
  QTest::keyClick(List()->View(), Qt::Key_F2);
  ASSERT_TRUE(List()->IsEditing()) << "F2 starts the rename";
  // A shortcut of 0 means none. If Del stayed assigned, it would run Disable instead of deleting a
  // character.
  EXPECT_EQ(Form->DisableAction()->ShortCut(), 0);
  EXPECT_EQ(Form->RenameAction()->ShortCut(), 0);
  EXPECT_FALSE(Form->OKBtn()->isDefault());
  EXPECT_FALSE(Form->CancelBtn()->Cancel());

  QLineEdit* editor = List()->EditorWidget();
  ASSERT_NE(editor, nullptr);
  // With the cursor in front of "Vcl.Grids", Del removes the V and leaves "cl.Grids", which proves
  // that the editor got the key.
  editor->setCursorPosition(0);
  QTest::keyClick(editor, Qt::Key_Delete);
  QTest::keyClick(editor, Qt::Key_F2);
  EXPECT_EQ(editor->text(), "cl.Grids") << "Del deleted a character";
  EXPECT_TRUE(List()->IsEditing()) << "F2 did not start anything new";
  EXPECT_TRUE(grids->Checked()) << "Del did not uncheck the row";
  // Drops the changed text, so the caption is the full "Vcl.Grids" again. With the Cancel role
  // still on the button, this key would have closed the dialog.
  QTest::keyClick(editor, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(List()->IsEditing());
  EXPECT_EQ(grids->Caption(), "Vcl.Grids") << "cancelled";
  EXPECT_TRUE(Form->isVisible()) << "Escape ended the edit, not the dialog";
  EXPECT_EQ(Form->DisableAction()->ShortCut(), delBefore);
  // VK_F1 + 1 is the key code of F2.
  EXPECT_EQ(Form->RenameAction()->ShortCut(), ShortCut(VK_F1 + 1, {}));
  EXPECT_TRUE(Form->OKBtn()->isDefault());
  EXPECT_TRUE(Form->CancelBtn()->Cancel());

  // Del outside an edit runs Disable again.
  QTest::keyClick(List()->View(), Qt::Key_Delete);
  EXPECT_FALSE(grids->Checked());
}

// Three spaces count as an empty name. The edit is ended with Return, not Escape, so the old
// caption survives because the new one is refused and not because the edit was cancelled.
TEST_F(KnownModulesFormTest, AnEmptyNameKeepsTheOldOne) {
  ASSERT_TRUE(Show());
  TListItem* grids = Row("Vcl.Grids");
  Focus(grids);
  Form->RenameAction()->trigger();
  ASSERT_TRUE(List()->IsEditing());
  List()->EditorWidget()->setText(QStringLiteral("   "));
  QTest::keyClick(List()->EditorWidget(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(grids->Caption(), "Vcl.Grids");
}

// The first click on a column sorts ascending, a second on the same column turns the order round,
// and another column starts ascending again. The grouping of known rows before package rows is not
// turned round.
TEST_F(KnownModulesFormTest, SortingByPathTwiceSortsDescendingAndTheArrowFollows) {
  Form->ColumnClick(1);
  EXPECT_EQ(Form->SortColumn(), 1);
  EXPECT_FALSE(Form->SortDescending());
  // By path the order is /lib/rtl, /lib/vcl, /src/app, the same captions as when sorted by name;
  // only the sort column and the arrow show that the click took effect.
  EXPECT_EQ(Captions(), (QStringList{"Classes.pas", "Forms.pas", "Main.pas", "Data.DB", "Vcl.Grids"}));
  EXPECT_EQ(List()->Columns()[1]->ImageIndex(), Form->SortImage(false));
  EXPECT_EQ(List()->Columns()[0]->ImageIndex(), -1);
  Form->ColumnClick(1);
  EXPECT_TRUE(Form->SortDescending());
  // Each group is reversed by itself. Both package rows have the same path text, "package module",
  // so their names decide and Vcl.Grids now precedes Data.DB.
  EXPECT_EQ(Captions(), (QStringList{"Main.pas", "Forms.pas", "Classes.pas", "Vcl.Grids", "Data.DB"}))
      << "known rows stay before package rows";
  EXPECT_EQ(List()->Columns()[1]->ImageIndex(), Form->SortImage(true));
  EXPECT_EQ(List()->SelectedColumn(), 1);
  EXPECT_EQ(List()->SortColumn(), 1);
  EXPECT_TRUE(List()->SortDecending());
  Form->ColumnClick(0);
  EXPECT_FALSE(Form->SortDescending()) << "another column starts ascending";
  EXPECT_EQ(List()->Columns()[0]->ImageIndex(), Form->SortImage(false));
}

TEST_F(KnownModulesFormTest, AHeaderClickSorts) {
  ASSERT_TRUE(Show());
  QHeaderView* header = List()->ReportView()->header();
  // A point 10 pixels inside the second column and at half the header's height, relative to the
  // viewport, which is the widget that receives the clicks.
  const QPoint path(header->sectionViewportPosition(1) + 10, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, path);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, path);
  EXPECT_EQ(Form->SortColumn(), 1);
  EXPECT_TRUE(Form->SortDescending());
  Form->ColumnClick(1);
  Form->resize(640, 340);
  test::SaveScreenshot(Form.get(), QStringLiteral("TKyxKnownModulesForm-sorted"));
}

// The state is plain text with one name=value pair per line, parted by CR LF. It is written by one
// dialog and read by a second over the same cache, then fed with values that cannot be used.
TEST_F(KnownModulesFormTest, TheCustomFormStateRoundTripsAndBadValuesKeepTheCurrentOnes) {
  Form->ColumnClick(1);
  Form->ColumnClick(1);
  List()->Columns()[0]->SetWidth(150);
  const QString state = Form->CustomFormState();
  // Column 1 was not resized, so 281 is the width the dialog gives it.
  EXPECT_EQ(state, "SortColumn=1\r\nDescending=True\r\nColumn_0=150\r\nColumn_1=281");

  std::unique_ptr<TKyxKnownModulesForm> other(TBaseForm::Create<TKyxKnownModulesForm>());
  other->SetCustomFormState(state);
  EXPECT_EQ(other->SortColumn(), 1);
  EXPECT_TRUE(other->SortDescending());
  EXPECT_EQ(other->ListView()->Columns()[0]->Width(), 150);
  EXPECT_EQ(other->ListView()->Columns()[1]->ImageIndex(), other->SortImage(true));
  // Reading the state must also sort the rows: descending by path puts /src/app, and so Main.pas,
  // on top.
  EXPECT_EQ(other->ListView()->Items()[0]->Caption(), "Main.pas") << "sorted after reading";

  struct TCase {
    const char* Name;
    const char* State;
  };
  // With two columns only 0 and 1 are valid, so 2 and -1 are refused, as are a negative width and
  // words in place of numbers. Absent lines change nothing either. All cases run on the same
  // dialog, so each one must leave 1, True, 150 and 281 for the next.
  for (const TCase& c : {TCase{"column 2", "SortColumn=2\r\nColumn_1=-5"}, TCase{"negative", "SortColumn=-1"},
                         TCase{"words", "SortColumn=x\r\nDescending=maybe\r\nColumn_0=wide"}, TCase{"empty", ""}}) {
    SCOPED_TRACE(c.Name);
    other->SetCustomFormState(QString::fromLatin1(c.State));
    EXPECT_EQ(other->SortColumn(), 1);
    EXPECT_TRUE(other->SortDescending());
    EXPECT_EQ(other->ListView()->Columns()[0]->Width(), 150);
    EXPECT_EQ(other->ListView()->Columns()[1]->Width(), 281);
  }
  // Valid values are still taken after the refused ones.
  other->SetCustomFormState(QStringLiteral("SortColumn=0\r\nDescending=False"));
  EXPECT_EQ(other->SortColumn(), 0);
  EXPECT_FALSE(other->SortDescending());
}

// Even a cancelled dialog stores its state, under its class name. A dialog created afterwards
// starts sorted by path with the arrow in place, without a call to SetCustomFormState.
TEST_F(KnownModulesFormTest, ClosingStoresTheStateThatTheNextDialogReads) {
  Form->ColumnClick(1);
  Form->done(mrCancel);
  TFormState* state = FormStateStore().FindState(QStringLiteral("TKyxKnownModulesForm"));
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->CustomState().contains(QStringLiteral("SortColumn=1")));
  std::unique_ptr<TKyxKnownModulesForm> next(TBaseForm::Create<TKyxKnownModulesForm>());
  EXPECT_EQ(next->SortColumn(), 1);
  EXPECT_EQ(next->ListView()->Columns()[1]->ImageIndex(), next->SortImage(false));
}

TEST_F(KnownModulesFormTest, BothPopupMenusHoldTheirActions) {
  QStringList popup;
  // Separators have no text of their own, so they are written as "-" to check their place as well.
  for (QAction* action : Form->Popup()->actions()) popup << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(popup, (QStringList{"Enable", "Disable", "-", "Exclude package module", "Rename package module",
                                "Remove excluded package module"}));
  QStringList packages;
  for (QAction* action : Form->PkgsPopup()->actions()) packages << action->text();
  EXPECT_EQ(packages, (QStringList{"Exclude package module", "Rename package module", "Remove excluded package module"}));
  EXPECT_EQ(Form->EnableAction()->ShortCut(), ShortCut(VK_INSERT, {}));
  // Removing a row needs Ctrl+Del because plain Del belongs to Disable.
  EXPECT_EQ(Form->DeleteAction()->ShortCut(), ShortCut(VK_DELETE, TShiftState{ssCtrl}));
  EXPECT_EQ(Form->PkgModulesBtn()->text(), "Packages...");

  ASSERT_TRUE(Show());
  // The click returns while the menu is open, so the menu can be checked and must then be closed
  // by hand.
  Form->PkgModulesBtn()->click();
  EXPECT_TRUE(Form->PkgsPopup()->isVisible()) << "Packages... opens its menu";
  Form->PkgsPopup()->close();
  // Emits the signal that a right click would cause, which tests the connection to the menu
  // without a mouse.
  Q_EMIT List()->ReportView()->customContextMenuRequested(QPoint(5, 5));
  EXPECT_TRUE(Form->Popup()->isVisible()) << "the list's context menu";
  Form->Popup()->close();
}

}  // namespace
}  // namespace kyx
