// The snapshots of action shortcuts and of a form's default and cancel buttons.
#include "Controls/ActionStates.h"
#include "Controls/KindBtns.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace kyx {
namespace {

// The fixture builds a form with an OK button, a Cancel button inside a panel and an ordinary
// button, plus a list of three actions watched by Status. The tests save a state, optionally
// clearing it, change something, restore and compare with the values taken before.
class ActionStatesTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&Form);
    Panel = new QWidget(&Form);
    layout->addWidget(Panel);
    Ok = new TKindButton(&Form);
    Ok->SetKind(bkOK);
    Cancel = new TKindButton(Panel);  // deeper down the form
    Cancel->SetKind(bkCancel);
    Plain = new QPushButton(QStringLiteral("Other"), &Form);
    // The third action has no shortcut, so a restore has to give back 0 as faithfully as Insert
    // and Delete.
    for (TShortCut value : {ShortCut(VK_INSERT, {}), ShortCut(VK_DELETE, {}), TShortCut(0)}) {
      auto* action = new TAction(&Actions);
      action->SetShortCut(value);
    }
    Status.SetActionList(&Actions);
  }
  QList<TShortCut> Shortcuts() const {
    QList<TShortCut> result;
    for (int i = 0; i < Actions.ActionCount(); ++i) result << Actions.Actions(i)->ShortCut();
    return result;
  }

  // Form stands before Actions because members are destroyed in reverse order: the list, which has
  // the form as parent, must go first, or the form would delete a child that was not allocated on
  // the heap.
  QDialog Form;
  QWidget* Panel = nullptr;
  TKindButton* Ok = nullptr;
  TKindButton* Cancel = nullptr;
  QPushButton* Plain = nullptr;
  TActionList Actions{&Form};
  TActionListStatus Status;
};

// The shortcuts and the buttons are held by two independent snapshots, so each needs its own save
// and restore.
TEST_F(ActionStatesTest, ASaveWithClearingThenARestoreGivesBackShortcutsAndButtons) {
  const QList<TShortCut> before = Shortcuts();
  Status.SaveShortcuts(true);
  EXPECT_EQ(Shortcuts(), (QList<TShortCut>{0, 0, 0}));
  TModalFormState state(Panel);  // a control inside: the whole form is handled
  state.SaveState(true);
  EXPECT_FALSE(Ok->isDefault());
  EXPECT_FALSE(Cancel->Cancel());

  Status.RestoreShortcuts();
  state.RestoreState();
  EXPECT_EQ(Shortcuts(), before);
  EXPECT_TRUE(Ok->isDefault());
  EXPECT_TRUE(Cancel->Cancel());
  EXPECT_FALSE(Plain->isDefault()) << "a button that was neither stays so";
  EXPECT_FALSE(Ok->Cancel());
}

TEST_F(ActionStatesTest, ASaveWithoutClearingLeavesTheCurrentValues) {
  const QList<TShortCut> before = Shortcuts();
  Status.SaveShortcuts(false);
  EXPECT_EQ(Shortcuts(), before);
  TModalFormState state(&Form);
  state.SaveState(false);
  EXPECT_TRUE(Ok->isDefault());
  EXPECT_TRUE(Cancel->Cancel());
}

TEST_F(ActionStatesTest, ARestoreAfterTheActionCountChangedOrWithoutASaveDoesNothing) {
  // A distinct shortcut makes it visible if a restore without a save wrote something.
  Actions.Actions(0)->SetShortCut(ShortCut('X', {ssCtrl}));
  Status.RestoreShortcuts();  // nothing saved
  EXPECT_EQ(Actions.Actions(0)->ShortCut(), ShortCut('X', {ssCtrl}));

  Status.SaveShortcuts(true);
  new TAction(&Actions);
  // Three values were saved and the list now holds four actions, so the values can't be matched to
  // them and the restore raises an assertion.
  EXPECT_THROW(Status.RestoreShortcuts(), EAssertionFailed);
  // The assertion comes before a value is written back: the three cleared actions and the new one
  // are all still 0.
  EXPECT_EQ(Shortcuts(), (QList<TShortCut>{0, 0, 0, 0}));
  // The save is given up even though the restore threw.
  EXPECT_FALSE(Status.Saved());

  TModalFormState state(&Form);
  // Ok starts as the default button, so switching it off first would expose a restore from an
  // empty state.
  Ok->setDefault(false);
  state.RestoreState();
  EXPECT_FALSE(Ok->isDefault()) << "no save, no restore";
}

TEST_F(ActionStatesTest, TheSavedValuesAreUsedUpByARestore) {
  Status.SaveShortcuts(true);
  Status.RestoreShortcuts();
  // Insert was just restored here; with the value set to 0, a second use of the old save would
  // bring it back.
  Actions.Actions(0)->SetShortCut(0);
  Status.RestoreShortcuts();
  EXPECT_EQ(Actions.Actions(0)->ShortCut(), 0);
  EXPECT_FALSE(Status.Saved());
}

TEST_F(ActionStatesTest, AnotherListForgetsTheSaveAndAFreedListIsLetGo) {
  Status.SaveShortcuts(true);
  auto Other = std::make_unique<TActionList>(&Form);
  (new TAction(Other.get()))->SetShortCut(ShortCut('Q', {ssCtrl}));
  Status.SetActionList(Other.get());
  EXPECT_FALSE(Status.Saved());
  Status.RestoreShortcuts();
  // The first list stays cleared, because its saved values were dropped when Status was given the
  // other list.
  EXPECT_EQ(Shortcuts(), (QList<TShortCut>{0, 0, 0}));

  Status.SaveShortcuts(true);
  // Deletes the list while a save for it is still held; Status has to let go of both the pointer
  // and the save.
  Other.reset();
  EXPECT_EQ(Status.ActionList(), nullptr);
  Status.RestoreShortcuts();  // nothing to give back to
  EXPECT_FALSE(Status.Saved());
}

}  // namespace
}  // namespace kyx
