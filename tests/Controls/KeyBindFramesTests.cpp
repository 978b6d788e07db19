// The key bindings frame and its shared list over string lists, and the action-list snapshots.
#include "ListItemsTestSupport.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/KeyBindFrames.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "ViewTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>

namespace kyx {
namespace {

using test::ShowWithFocusOn;

// Drives the key bindings frame through its list, its hot-key box and its sort box, then covers
// the shared list on its own and the snapshots of action lists. A shortcut travels as the object
// of a string: loading turns each line into a row that remembers its source index, edits change
// the row's sub-item text, and applying writes back by that index. Duplicate marks are derived
// from the rows, not stored with the strings. The snapshot tests follow the same pattern with
// actions in place of rows, pairing them with entries by position and reporting changes through a
// flag.
TShortCut Sc(uint16_t Key, TShiftState Shift = {}) { return ShortCut(Key, Shift); }

// A dialog holding the frame, with a form action on Ctrl+K that must never fire from the list.
class KeyBindingsFrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    Dialog = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(Dialog.get());
    Frame = TBaseFrame::Create<TKvKeyBindingsFrame>(Dialog.get());
    layout->addWidget(Frame);
    FormAction = new QAction(Dialog.get());
    FormAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    // With the window context the action can fire whichever child of the dialog has the focus. A
    // list that let Ctrl+K through would therefore raise FormActionRuns.
    FormAction->setShortcutContext(Qt::WindowShortcut);
    Dialog->addAction(FormAction);
    QObject::connect(FormAction, &QAction::triggered, [this] { ++FormActionRuns; });
    Dialog->resize(420, 320);
  }

  // Commands "&Open", "Save &As", "close", "Build" with Ctrl+O, F12, none, Ctrl+F9.
  void LoadCommands() {
    // Lines are appended without clearing, so a second call on the same fixture needs
    // Strings.Clear() first. The object 0 stands for no shortcut, and VK_F1 + 8 is F9.
    Strings.AddObject(QStringLiteral("&Open"), ShortCutAsObject(Sc('O', {ssCtrl})));
    Strings.AddObject(QStringLiteral("Save &As"), ShortCutAsObject(Sc(VK_F12)));
    Strings.AddObject(QStringLiteral("close"), ShortCutAsObject(0));
    Strings.AddObject(QStringLiteral("Build"), ShortCutAsObject(Sc(VK_F1 + 8, {ssCtrl})));
    Frame->LoadFromStrings(Strings);
  }

  TKeyBindingsListView* List() const { return Frame->ListView(); }
  QStringList Captions() const { return test::ItemCaptions(*List()); }
  TListItem* Row(const QString& Caption) const { return test::FindItem(*List(), Caption); }
  // An unmarked row has image index -1. Without the check for >= 0, a list whose warning image is
  // also -1 would report all its unmarked rows as marked.
  bool Marked(const TListItem* Item) const { return Item->ImageIndex() >= 0 && Item->ImageIndex() == List()->WarningImage(); }

  // Declared before Dialog, so it is destroyed after the dialog and the frame inside it.
  TJarnexImagesDM Images;
  std::unique_ptr<QDialog> Dialog;
  // The layout makes the frame a child of the dialog, which deletes it; this pointer does not own
  // it.
  TKvKeyBindingsFrame* Frame = nullptr;
  QAction* FormAction = nullptr;
  int FormActionRuns = 0;
  TStringList Strings;
};

TEST_F(KeyBindingsFrameTest, LoadingShowsCaptionsWithoutMarkersAndTheShortcutTexts) {
  LoadCommands();
  EXPECT_EQ(Captions(), (QStringList{"Open", "Save As", "close", "Build"}));
  EXPECT_EQ(Row("Open")->SubItems()[0], "Ctrl+O");
  EXPECT_EQ(Row("close")->SubItems()[0], "");
  EXPECT_EQ(Row("Build")->SubItems()[0], "Ctrl+F9");
  // The source index is the line in the loaded strings. "Build" was added fourth, so it is 3
  // whatever row it is shown in.
  EXPECT_EQ(TKeyBindingsListView::SourceIndex(Row("Build")), 3);
  EXPECT_EQ(List()->ItemIndex(), 0) << "the first row is selected";
  EXPECT_EQ(List()->ItemFocused(), List()->Items()[0]);
  EXPECT_EQ(Frame->HotKeyEdit()->HotKey(), Sc('O', {ssCtrl})) << "the hot-key box shows the focused row";
  // A doubled ampersand stands for a literal one and a single one only marks the accelerator, so
  // "Fish && &Chips" keeps one "&" and loses the other.
  EXPECT_EQ(StripAccelerators(QStringLiteral("Fish && &Chips")), "Fish & Chips");
}

// Sorting on and off; editing a row; applying back writes to the source index.
TEST_F(KeyBindingsFrameTest, ApplyingRoundTripsWithSortingOnAndOff) {
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "unsorted");
    // LoadCommands appends, so without this the second pass would load eight rows.
    Strings.Clear();
    LoadCommands();
    Frame->SetSortOnCommand(sorted);
    EXPECT_EQ(Frame->SortedBox()->isChecked(), sorted);
    // The order ignores case: "close" comes between "Build" and "Open", where a plain character
    // comparison would put it last, after "Save As".
    EXPECT_EQ(Captions(), sorted ? QStringList({"Build", "close", "Open", "Save As"})
                                 : QStringList({"Open", "Save As", "close", "Build"}));
    TStringList copy;
    copy.Assign(&Strings);
    Frame->ApplyToStrings(copy);
    for (int i = 0; i < Strings.Count(); ++i) EXPECT_EQ(copy.Objects(i), Strings.Objects(i)) << i;

    // An edit of "close" through the hot-key box lands on line 2.
    List()->SetItemIndex(Row("close")->Index());
    List()->SetItemFocused(Row("close"));
    Frame->HotKeyEdit()->setFocus();
    QTest::keyClick(Frame->HotKeyEdit(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(Row("close")->SubItems()[0], "Ctrl+W");
    Frame->ApplyToStrings(copy);
    EXPECT_EQ(ObjectAsShortCut(copy.Objects(2)), Sc('W', {ssCtrl}));
    EXPECT_EQ(ObjectAsShortCut(copy.Objects(0)), Sc('O', {ssCtrl}));
    EXPECT_EQ(copy[2], "close") << "texts stay";
  }
}

TEST_F(KeyBindingsFrameTest, TheSortBoxResortsAtOnce) {
  LoadCommands();
  // Toggling the box itself, not calling SetSortOnCommand, shows that the two are linked.
  // Unchecking must bring back the source order, so "Open" is first again.
  Frame->SortedBox()->setChecked(true);
  EXPECT_TRUE(Frame->SortOnCommand());
  EXPECT_EQ(Captions().first(), "Build");
  Frame->SortedBox()->setChecked(false);
  EXPECT_EQ(Captions().first(), "Open");
}

TEST_F(KeyBindingsFrameTest, ApplyingToStringsOfAnotherCountIsRefused) {
  LoadCommands();
  TStringList fewer;
  fewer.Add(QStringLiteral("one"));
  // Four rows against one line: source indexes 1 to 3 would have no line to go to, so the call
  // throws.
  EXPECT_THROW(Frame->ApplyToStrings(fewer), Exception);
}

TEST_F(KeyBindingsFrameTest, ShortcutsDifferingOnlyInCaseAreBothMarkedAndClearingOneClearsBoth) {
  LoadCommands();
  ASSERT_GE(List()->WarningImage(), 0) << "the frame's image list has the picture";
  EXPECT_FALSE(Frame->DuplicatesLbl()->isEnabled());
  // Writing the sub-item directly bypasses the hot-key box, so the marks are not brought up to
  // date until MarkDuplicates is called. The default comparison takes the texts without regard to
  // case, which makes "ctrl+o" equal to "Ctrl+O".
  Row("close")->SubItems().SetStrings(0, QStringLiteral("ctrl+o"));
  List()->MarkDuplicates();
  EXPECT_TRUE(Marked(Row("Open")));
  EXPECT_TRUE(Marked(Row("close")));
  EXPECT_FALSE(Marked(Row("Build")));
  EXPECT_TRUE(Frame->DuplicatesLbl()->isEnabled());
  EXPECT_TRUE(Frame->DuplicatesLbl()->font().bold());
  EXPECT_EQ(Frame->DuplicatesLbl()->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));

  // Clearing one through the hot-key box (Backspace) removes both marks.
  List()->SetItemIndex(Row("close")->Index());
  Frame->HotKeyEdit()->setFocus();
  // No MarkDuplicates call follows here: an edit through the box must refresh the marks by itself.
  // "Open" loses its mark although its own text did not change, because its only partner is gone.
  QTest::keyClick(Frame->HotKeyEdit(), Qt::Key_Backspace);
  EXPECT_EQ(Row("close")->SubItems()[0], "");
  EXPECT_FALSE(Marked(Row("Open")));
  EXPECT_FALSE(Marked(Row("close")));
  EXPECT_FALSE(Frame->DuplicatesLbl()->isEnabled());
}

TEST_F(KeyBindingsFrameTest, EmptyShortcutsNeverCollide) {
  // Both rows get an empty shortcut text. The texts are equal, yet an empty one means no shortcut
  // and must not count as a duplicate.
  Strings.AddObject(QStringLiteral("a"), ShortCutAsObject(0));
  Strings.AddObject(QStringLiteral("b"), ShortCutAsObject(0));
  Frame->LoadFromStrings(Strings);
  EXPECT_FALSE(List()->HasDuplicates());
  EXPECT_FALSE(Marked(List()->Items()[0]));
}

TEST_F(KeyBindingsFrameTest, MarkedRowsAreDrawnOnRed) {
  LoadCommands();
  Row("Build")->SubItems().SetStrings(0, QStringLiteral("F12"));
  List()->MarkDuplicates();
  TListItemCanvas canvas;
  // The drawing hook is called directly with a canvas that only records colours, so the brush can
  // be checked without painting. "Build" now shares F12 with "Save As"; "Open" serves as the
  // unmarked counterpart.
  List()->CustomDrawItem(Row("Build"), {}, canvas);
  EXPECT_EQ(canvas.BrushColor, QColor(Qt::red));
  TListItemCanvas plain;
  List()->CustomDrawItem(Row("Open"), {}, plain);
  EXPECT_NE(plain.BrushColor, QColor(Qt::red));
  ASSERT_TRUE(ShowWithFocusOn(Dialog.get(), List()->View()));
  test::SaveScreenshot(Frame, QStringLiteral("TKvKeyBindingsFrame-duplicates"));
}

// Typing on the list: the keys TKeyBindingsListView::IsListKey keeps for the list (plain letters,
// Enter and Tab, the vertical movement keys, lone modifiers) keep their list effect; every other
// combination is assigned through the hot-key box and never reaches a form action.
TEST_F(KeyBindingsFrameTest, TypingOnTheListAssignsExceptTheListKeys) {
  LoadCommands();
  ASSERT_TRUE(ShowWithFocusOn(Dialog.get(), List()->View()));
  struct TCase {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Assigned;  // nullptr: the row keeps its shortcut
  };
  // Ctrl+K is also the form action's shortcut, so that row checks both the assignment and that the
  // action stays quiet. Shift+K shows that a letter with Shift no longer counts as plain typing,
  // and Left that horizontal movement is assigned while Up and Down are not.
  const TCase cases[] = {
      {"K", Qt::Key_K, Qt::NoModifier, nullptr},
      {"Up", Qt::Key_Up, Qt::NoModifier, nullptr},
      {"Down", Qt::Key_Down, Qt::NoModifier, nullptr},
      {"Home", Qt::Key_Home, Qt::NoModifier, nullptr},
      {"End", Qt::Key_End, Qt::NoModifier, nullptr},
      {"PgUp", Qt::Key_PageUp, Qt::NoModifier, nullptr},
      {"PgDn", Qt::Key_PageDown, Qt::NoModifier, nullptr},
      {"Shift", Qt::Key_Shift, Qt::ShiftModifier, nullptr},
      {"Ctrl", Qt::Key_Control, Qt::ControlModifier, nullptr},
      {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, "Ctrl+K"},
      {"F5", Qt::Key_F5, Qt::NoModifier, "F5"},
      {"Left", Qt::Key_Left, Qt::NoModifier, "Left"},
      {"Shift+K", Qt::Key_K, Qt::ShiftModifier, "Shift+K"},
      {"Del", Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Del"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // "Save As" is row 1, with rows above and below it, so the movement keys have somewhere to go.
    // The pointer keeps naming this row even after a key has moved the focus away.
    TListItem* row = Row("Save As");
    List()->SetItemIndex(row->Index());
    List()->SetItemFocused(row);
    // The row and the box both go back to F12, since an earlier case may have assigned something
    // else. Otherwise a key that does nothing could pass on a leftover value.
    row->SubItems().SetStrings(0, QStringLiteral("F12"));
    Frame->HotKeyEdit()->SetHotKey(Sc(VK_F12));
    List()->View()->setFocus();
    QTest::keyClick(List()->View(), c.Key, c.Modifiers);
    if (c.Assigned) {
      EXPECT_EQ(row->SubItems()[0], c.Assigned);
      EXPECT_EQ(Frame->HotKeyEdit()->text(), c.Assigned);
    } else {
      EXPECT_EQ(row->SubItems()[0], "F12");
    }
  }
  EXPECT_EQ(FormActionRuns, 0) << "a key meant for the list never fires a command";
}

// Enter without modifiers stays the dialog's key; Escape, which the extended list view keeps
// from the dialog, is assigned.
TEST_F(KeyBindingsFrameTest, PlainEnterReachesTheDialogAndEscapeIsAssigned) {
  auto* ok = new QPushButton(QStringLiteral("OK"), Dialog.get());
  Dialog->layout()->addWidget(ok);
  // A dialog answers a plain Enter by clicking its default button, so the click count shows
  // whether the list let the key through.
  ok->setDefault(true);
  int okClicks = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
  LoadCommands();
  ASSERT_TRUE(ShowWithFocusOn(Dialog.get(), List()->View()));
  QTest::keyClick(List()->View(), Qt::Key_Return);
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(Row("Open")->SubItems()[0], "Ctrl+O");
  QTest::keyClick(List()->View(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(Row("Open")->SubItems()[0], "Ctrl+Enter") << "with a modifier it is a shortcut";
  // An Escape that reached the dialog would close it. The dialog still being visible and the row
  // reading "Esc" together show that the list took the key.
  QTest::keyClick(List()->View(), Qt::Key_Escape);
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_EQ(Row("Open")->SubItems()[0], "Esc");
}

TEST_F(KeyBindingsFrameTest, PlainDownMovesTheFocusAndLoadsTheNextRowsShortcut) {
  LoadCommands();
  ASSERT_TRUE(ShowWithFocusOn(Dialog.get(), List()->View()));
  QTest::keyClick(List()->View(), Qt::Key_Down);
  EXPECT_EQ(List()->ItemFocused(), Row("Save As"));
  EXPECT_EQ(Frame->HotKeyEdit()->HotKey(), Sc(VK_F12));
}

TEST_F(KeyBindingsFrameTest, TheCommandColumnFillsTheWidth) {
  LoadCommands();
  ASSERT_TRUE(ShowWithFocusOn(Dialog.get(), List()->View()));
  for (int width : {420, 600}) {
    Dialog->resize(width, 320);
    // The new size reaches the layout and the columns only when the pending events are handled.
    QApplication::processEvents();
    // The usable width leaves out the view's frame on both sides. The columns must leave exactly
    // one scroll bar's width free within it.
    const int client = List()->contentsRect().width() - 2 * List()->ReportView()->frameWidth();
    const int scrollBar = List()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, List()->ReportView());
    EXPECT_EQ(List()->Columns()[0]->Width() + List()->Columns()[1]->Width() + scrollBar, client) << width;
  }
}

// The shared list with the value comparison and a row mapping over sub-item 1, as the
// add-in's key bindings page uses it.
TEST(KeyBindingsListView, TheValueComparisonIgnoresZeroAndUsesTheMapping) {
  TKeyBindingsListView list;
  list.Columns().Add();
  list.Columns().Add();
  list.SetComparison(scoValue);
  // The getter and setter replace the shown text as the source of a row's shortcut. A sub-item 1
  // that is not a number reads as 0, meaning none. The setter has to write both sub-items, or the
  // shown text and the compared value would drift apart.
  list.SetShortCutMapping(
      [](const TListItem* Item) {
        int value = 0;
        return TryStrToInt(Item->SubItems().Strings(1), value) ? TShortCut(value) : TShortCut(0);
      },
      [](TListItem* Item, TShortCut Value) {
        Item->SubItems().SetStrings(0, ShortCutToText(Value));
        Item->SubItems().SetStrings(1, QString::number(Value));
      });
  list.SetWarningImage(0);
  QLabel label;
  list.SetDuplicatesLabel(&label);
  // All five rows show the same text, so comparing texts would mark every one. By value only the
  // two rows with 116 collide, which gives -1, -1, 0, 0, -1.
  const int values[] = {0, 0, 116, 116, 117};
  for (int value : values) {
    TListItem* item = list.Items().Add();
    item->SubItems().SetStrings(0, QStringLiteral("same text"));
    item->SubItems().SetStrings(1, QString::number(value));
  }
  list.MarkDuplicates();
  QList<int> marks;
  for (int i = 0; i < list.Items().Count(); ++i) marks << list.Items()[i]->ImageIndex();
  EXPECT_EQ(marks, (QList<int>{-1, -1, 0, 0, -1})) << "texts are not compared; value 0 never collides";
  EXPECT_TRUE(label.isEnabled());

  // This goes through the mapping's setter, hence "118" in sub-item 1. The values are then 0, 0,
  // 116, 118, 117, and MarkDuplicates finds no pair.
  list.SetRowShortCut(list.Items()[3], 118);
  EXPECT_EQ(list.Items()[3]->SubItems()[1], "118");
  list.MarkDuplicates();
  EXPECT_FALSE(list.HasDuplicates());
  EXPECT_FALSE(label.isEnabled());
}

// --- action-list snapshots ---------------------------------------------------------------------

class ActionListDataTest : public ::testing::Test {
protected:
  TCustomAction* AddAction(TActionList& List, const QString& Caption, TShortCut Value) {
    // Constructing the action with the list is enough to enter it there, with no separate add
    // call. The order of these calls is therefore the order the snapshots see.
    auto* action = new TAction(&List);
    action->SetCaption(Caption);
    action->SetShortCut(Value);
    return action;
  }
  // Declared before Actions so that the action list is destroyed first, while its owner still
  // exists.
  QObject Owner;
  TActionList Actions{&Owner};
};

TEST_F(ActionListDataTest, TheSnapshotHoldsCaptionsAndShortcutsInListOrder) {
  AddAction(Actions, QStringLiteral("&Open"), Sc('O', {ssCtrl}));
  AddAction(Actions, QStringLiteral("Close"), 0);
  TActionListData data(&Actions);
  ASSERT_EQ(data.Shortcuts().Count(), 2);
  // Captions are kept as they are, including the accelerator mark that the frame strips for
  // display.
  EXPECT_EQ(data.Shortcuts()[0], "&Open");
  EXPECT_EQ(ObjectAsShortCut(data.Shortcuts().Objects(0)), Sc('O', {ssCtrl}));
  EXPECT_EQ(ObjectAsShortCut(data.Shortcuts().Objects(1)), 0);
  TActionListData empty;
  EXPECT_EQ(empty.Shortcuts().Count(), 0);
}

TEST_F(ActionListDataTest, ApplyingSetsOnlyChangedShortcutsAndNeverResetsModified) {
  TCustomAction* open = AddAction(Actions, QStringLiteral("Open"), Sc('O', {ssCtrl}));
  TCustomAction* close = AddAction(Actions, QStringLiteral("Close"), Sc(VK_F1 + 3, {ssAlt}));
  TActionListData data(&Actions);
  int closeChanges = 0;
  // Connected after the action has been set up, so the counter sees only what ApplyShortcuts does.
  QObject::connect(close, &QAction::changed, [&] { ++closeChanges; });

  bool modified = false;
  data.ApplyShortcuts(modified);
  EXPECT_FALSE(modified) << "nothing differs";

  // Only entry 0 now differs from its action. Entry 1 still equals Alt+F4, so its action must not
  // even emit changed.
  data.Shortcuts().SetObjects(0, ShortCutAsObject(Sc('P', {ssCtrl})));
  data.ApplyShortcuts(modified);
  EXPECT_TRUE(modified);
  EXPECT_EQ(open->ShortCut(), Sc('P', {ssCtrl}));
  EXPECT_EQ(close->ShortCut(), Sc(VK_F1 + 3, {ssAlt}));
  EXPECT_EQ(closeChanges, 0) << "an unchanged action is not touched";

  // The previous call left entries and actions equal, so nothing is set this time. A flag that is
  // already true must survive, which lets one flag collect changes over several snapshots.
  modified = true;
  data.ApplyShortcuts(modified);
  EXPECT_TRUE(modified) << "never reset";
}

TEST_F(ActionListDataTest, TheNthActionPairsWithTheNthEntryStoppingAtTheEnd) {
  TActionListData data(&Actions);  // taken while the list was empty
  TCustomAction* first = AddAction(Actions, QStringLiteral("First"), Sc('A', {ssCtrl}));
  EXPECT_EQ(data.Shortcuts().Count(), 0);
  bool modified = false;
  data.ApplyShortcuts(modified);
  EXPECT_FALSE(modified);
  EXPECT_EQ(first->ShortCut(), Sc('A', {ssCtrl})) << "no entry for it";

  // Taking the snapshot again gives one entry, for the first action. The second is added
  // afterwards and has none, so applying changes the first to no shortcut and leaves Ctrl+B alone.
  data.LoadShortcuts();
  TCustomAction* second = AddAction(Actions, QStringLiteral("Second"), Sc('B', {ssCtrl}));
  data.Shortcuts().SetObjects(0, ShortCutAsObject(0));
  data.ApplyShortcuts(modified);
  EXPECT_TRUE(modified);
  EXPECT_EQ(first->ShortCut(), 0);
  EXPECT_EQ(second->ShortCut(), Sc('B', {ssCtrl})) << "beyond the entries";
}

TEST_F(ActionListDataTest, TheListRefusesAListItHoldsAndStartsApplyingWithModifiedFalse) {
  QObject owner2;
  TActionList other(&owner2);
  TCustomAction* open = AddAction(Actions, QStringLiteral("Open"), Sc('O', {ssCtrl}));
  AddAction(other, QStringLiteral("Run"), Sc(VK_F1 + 8));
  TActionListDataList list;
  EXPECT_TRUE(list.AddActionList(&Actions));
  EXPECT_FALSE(list.AddActionList(&Actions));
  EXPECT_TRUE(list.AddActionList(&other));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(1)->Actions(), &other);

  // Unlike a single snapshot, the list clears the flag before it applies its members, so a true
  // passed in comes back false when nothing differs.
  bool modified = true;
  list.ApplyShortcuts(modified);
  EXPECT_FALSE(modified) << "starts False; nothing changed";
  list.Items(0)->Shortcuts().SetObjects(0, ShortCutAsObject(Sc('Q', {ssCtrl})));
  list.ApplyShortcuts(modified);
  EXPECT_TRUE(modified);
  EXPECT_EQ(open->ShortCut(), Sc('Q', {ssCtrl}));
}

}  // namespace
}  // namespace kyx
