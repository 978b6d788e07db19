// The standard context menu of edit fields: the items and their order, their enabled states
// from the control's state when the menu opens, a combo box's menu without Undo, and a menu
// whose control is gone or has no window.
#include "Controls/StdPopups.h"
#include "Platform/Vcl/Clipbrd.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>

namespace kyx::test {
namespace {

// Clears the clipboard service before and after each test, so that none set elsewhere carries over
// into these tests and none set here outlives them.
class StdPopups : public ::testing::Test {
protected:
  void SetUp() override { SetClipboardService(nullptr); }
  void TearDown() override { SetClipboardService(nullptr); }
};

// Lists the visible actions only, in menu order, with "-" for a separator. An item that is hidden
// rather than removed therefore counts as absent, and a separator left at the top still shows in
// the result, as the combo box's list expects.
QStringList MenuCaptions(const QMenu& Menu) {
  QStringList captions;
  for (QAction* action : Menu.actions())
    if (action->isVisible()) captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return captions;
}

TEST_F(StdPopups, TheItemsFollowTheEditsState) {
  QLineEdit edit;
  // The edit becomes the menu's parent, so the menu is freed with it and must not be deleted by
  // the test.
  auto* menu = new TDefaultEditPopupMenu(&edit);
  SetControlPopupMenu(&edit, menu);
  EXPECT_EQ(menu->parent(), &edit) << "owned by the control";
  EXPECT_EQ(MenuCaptions(*menu), (QStringList{"Undo", "-", "Cut", "Copy", "Paste", "-", "Select all"}));
  EXPECT_EQ(menu->CutItem()->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
  EXPECT_EQ(menu->SelectAllItem()->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
  // The field needs a real window before DoPopup is called, because a menu whose control was never
  // shown refuses to open.
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));

  // One row of field state and the item states expected from it. Cut also stands for Copy, since
  // both depend on the selection here.
  struct Case {
    const char* Name;
    QString Text;
    bool Select;
    QString Clipboard;
    bool Cut, Paste;
  };
  const Case cases[] = {
      {"empty field, empty clipboard", {}, false, {}, false, false},
      {"empty field, text on the clipboard", {}, false, QStringLiteral("x"), false, true},
      {"text without selection", QStringLiteral("abc"), false, {}, false, false},
      {"selected text", QStringLiteral("abc"), true, QStringLiteral("y"), true, true},
  };
  // The rows share one edit and one menu, so each DoPopup has to work out the states afresh. The
  // third row shows it: the "x" that enabled Paste in the second row is gone and Paste must be
  // disabled again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    edit.setText(c.Text);
    if (c.Select) edit.selectAll();
    // The clipboard and the selection are both set before the menu opens, because the states are
    // read at that moment.
    Clipboard().SetText(c.Clipboard);
    ASSERT_TRUE(menu->DoPopup());
    EXPECT_EQ(menu->CutItem()->isEnabled(), c.Cut);
    EXPECT_EQ(menu->CopyItem()->isEnabled(), c.Cut);
    EXPECT_EQ(menu->PasteItem()->isEnabled(), c.Paste);
    // Select all stays enabled even in an empty field.
    EXPECT_TRUE(menu->SelectAllItem()->isEnabled());
  }
  // Text set from code leaves nothing to undo.
  edit.setText(QString());
  ASSERT_TRUE(menu->DoPopup());
  EXPECT_FALSE(menu->UndoItem()->isEnabled());
  // Key presses, unlike setText, go into the line edit's undo history. The five letters count as
  // one step, so a single Undo below empties the field again.
  QTest::keyClicks(&edit, QStringLiteral("typed"));
  ASSERT_TRUE(menu->DoPopup());
  EXPECT_TRUE(menu->UndoItem()->isEnabled());
  menu->UndoItem()->trigger();
  EXPECT_EQ(edit.text(), "");
}

// Triggers the items without opening the menu first, so the commands must act on the edit's
// current selection and text and not on something noted at opening.
TEST_F(StdPopups, TheControlDoesEachCommand) {
  QLineEdit edit(QStringLiteral("hello world"));
  auto* menu = new TDefaultEditPopupMenu(&edit);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  menu->SelectAllItem()->trigger();
  EXPECT_EQ(edit.selectedText(), "hello world");
  // Selects "hello". Copy leaves the selection in place, so Cut removes the same five characters
  // and leaves " world"; Paste at the end then gives " worldhello".
  edit.setSelection(0, 5);
  menu->CopyItem()->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "hello");
  menu->CutItem()->trigger();
  EXPECT_EQ(edit.text(), " world");
  edit.setCursorPosition(edit.text().size());
  menu->PasteItem()->trigger();
  EXPECT_EQ(edit.text(), " worldhello");
  // A read-only field is copied from, never cut from or pasted into.
  edit.setReadOnly(true);
  // Gives both commands something to spoil: Cut would empty the field, and Paste would replace the
  // whole text with the "hello" still on the clipboard.
  edit.selectAll();
  menu->CutItem()->trigger();
  menu->PasteItem()->trigger();
  EXPECT_EQ(edit.text(), " worldhello");
}

TEST_F(StdPopups, AComboBoxMenuHasNoUndo) {
  QComboBox combo;
  combo.setEditable(true);
  combo.setEditText(QStringLiteral("TStringList"));
  auto* menu = new TDefaultComboBoxPopupMenu(&combo);
  SetControlPopupMenu(&combo, menu);
  EXPECT_EQ(menu->parent(), &combo);
  // Only the Undo item is missing; the separator that follows it in an edit's menu is still there
  // and comes first.
  EXPECT_EQ(MenuCaptions(*menu), (QStringList{"-", "Cut", "Copy", "Paste", "-", "Select all"}));
  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  // The menu is built on the combo box, but its commands work on the line edit inside it. The
  // selection made here is also what enables Cut when the menu opens below.
  menu->SelectAllItem()->trigger();
  EXPECT_EQ(combo.lineEdit()->selectedText(), "TStringList");
  ASSERT_TRUE(menu->DoPopup());
  EXPECT_TRUE(menu->CutItem()->isEnabled());
  EXPECT_EQ(combo.lineEdit()->contextMenuPolicy(), Qt::CustomContextMenu) << "the line edit opens it";
  // Popup takes screen coordinates, hence mapToGlobal; the point lies just under the combo box.
  menu->Popup(combo.mapToGlobal(QPoint(10, combo.height())));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  SaveScreenshot(menu, QStringLiteral("TDefaultComboBoxPopupMenu-open"));
  menu->close();
}

TEST_F(StdPopups, AMenuWithoutItsControlsWindowShowsNothing) {
  // Never shown: no window yet.
  QLineEdit hidden;
  // The constructor accepts a control without a window; only opening fails, and it reports that by
  // returning false.
  auto* menu = new TDefaultEditPopupMenu(&hidden);
  EXPECT_FALSE(menu->DoPopup());
  EXPECT_FALSE(menu->Popup(QPoint(10, 10)));
  EXPECT_FALSE(menu->isVisible());

  // The line edit it served was replaced (and freed) by its combo box.
  QComboBox combo;
  combo.setEditable(true);
  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  auto* comboMenu = new TDefaultComboBoxPopupMenu(&combo);
  // setLineEdit deletes the old line edit. The menu must notice this and return null from
  // Control(), not a dangling pointer, and it does not switch to the new line edit by itself.
  combo.setLineEdit(new QLineEdit);
  EXPECT_EQ(comboMenu->Control(), nullptr);
  bool ran = false;
  comboMenu->OnPopup = [&] { ran = true; };
  // The handler still runs although nothing can be shown, so code in OnPopup can't rely on the
  // control being there.
  EXPECT_NO_THROW(EXPECT_FALSE(comboMenu->Popup(QPoint(10, 10))));
  EXPECT_TRUE(ran) << "OnPopup runs first";
  EXPECT_FALSE(comboMenu->isVisible());
  // With no control left, a command does nothing and must not throw.
  EXPECT_NO_THROW(comboMenu->SelectAllItem()->trigger());

  // A non-editable combo box has no line edit to serve.
  QComboBox list;
  // lineEdit() is null for this combo box, so the menu starts out without a control.
  auto* listMenu = new TDefaultComboBoxPopupMenu(&list);
  EXPECT_FALSE(listMenu->DoPopup());
}

TEST_F(StdPopups, ScreenshotWithASelection) {
  QLineEdit edit(QStringLiteral("TSearchBar"));
  auto* menu = new TDefaultEditPopupMenu(&edit);
  edit.resize(200, edit.sizeHint().height());
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  // Six characters from index 1 of "TSearchBar", which is "Search".
  edit.setSelection(1, 6);
  // Text on the clipboard makes Paste appear enabled in the picture too.
  Clipboard().SetText(QStringLiteral("pasted"));
  ASSERT_TRUE(menu->Popup(edit.mapToGlobal(QPoint(20, edit.height()))));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  EXPECT_TRUE(menu->CopyItem()->isEnabled());
  SaveScreenshot(menu, QStringLiteral("TDefaultEditPopupMenu-selection"));
  menu->close();
}

}  // namespace
}  // namespace kyx::test
