// The buttoned edit, the drop-down edits and their drop-down, the auto-complete edit, the
// defocus tracker and the history combo.
#include "Controls/ComCtrlsEx.h"
#include "Controls/ControlsEx.h"
#include "Controls/DefocusTrackers.h"
#include "Controls/DropDownEdits.h"
#include "Controls/ExtButtonedEdit.h"
#include "Controls/HistoryCombos.h"
#include "Controls/InlineCompletion.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Controls/Kyx.SimpleDropDownEdit.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ImgList.h"
#include "World/DebugLog.h"
#include "World/Kyx.HistoryManager.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace kyx;
using namespace kyx::test;

namespace {

// Drives the edits with synthetic key and mouse events and checks text, selection, focus and the
// dialog's result. Most tests use a dialog fixture whose helpers send keys to whichever widget has
// the focus, so the same calls reach the edit or, once it has taken the keyboard, the list. Table
// tests cover the word steps, placement, lookup and button bounds, and the last group covers the
// history combo. Row numbers and match counts depend on these five entries and their order: "T"
// matches all five, "TO" two, and "TS" and "TP" one each.
const QStringList KEntries = {"TList", "TObject", "TObjectList", "TPersistent", "TStringList"};

// A dialog with a default OK button and a simple drop-down edit over KEntries (sorted, letter
// case ignored), shown and with the edit focused.
class DropDownDialog : public ::testing::Test {
protected:
  void SetUp() override {
    Dialog = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(Dialog.get());
    Edit = new TSimpleDropDownEdit(Dialog.get());
    Other = new QLineEdit(Dialog.get());
    Ok = new QPushButton(QStringLiteral("OK"), Dialog.get());
    // The default button lets a Return that the edit does not use accept the dialog, which is how
    // the tests notice a key that got through.
    Ok->setDefault(true);
    QObject::connect(Ok, &QPushButton::clicked, Dialog.get(), &QDialog::accept);
    layout->addWidget(Edit);
    layout->addWidget(Other);
    layout->addWidget(Ok);
    Edit->Items().SetSorted(true);
    Edit->Items().SetCaseSensitive(false);
    for (const QString& s : KEntries) Edit->Items().Add(s);
    QObject::connect(Dialog.get(), &QDialog::finished, [this](int Result) { Finished = Result; });
    Dialog->resize(260, 120);
    Dialog->show();
    Dialog->activateWindow();
    // The window must be active before the edit is focused; otherwise the focus helpers would find
    // no focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
    Edit->setFocus();
    QApplication::processEvents();
  }
  void TearDown() override {
    // Deleting the dialog deletes the edit and the other child widgets too. The events still
    // queued are then processed while the fixture's members exist.
    Dialog.reset();
    QApplication::processEvents();
  }
  // Types Keys into the widget that has the keyboard (as the user would).
  void Type(const QString& Keys) {
    // The target is looked up again for each character because a single key can move the focus
    // between list and edit. Characters outside Latin-1 become 0 here, so they need a hand-made
    // event.
    for (const QChar c : Keys) QTest::keyClick(KeyTarget(), c.toLatin1());
    QApplication::processEvents();
  }
  void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QTest::keyClick(KeyTarget(), K, Mods);
    QApplication::processEvents();
  }
  QWidget* KeyTarget() const {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : Edit.data();
  }
  // The cast is unchecked and relies on this edit's form being a TSimpleDropDownForm. The tests
  // call it after the drop-down has opened.
  TSimpleDropDownForm* Form() const { return static_cast<TSimpleDropDownForm*>(Edit->SearchForm()); }
  int SelectedRow() const { return Form()->ListView()->ItemIndex(); }
  QString SelectedText() const { return Edit->selectedText(); }

  // Declared before Dialog, so the images exist before any widget is created and are destroyed
  // after the last one.
  TJarnexImagesDM Images;
  std::unique_ptr<QDialog> Dialog;
  // Becomes null by itself when the dialog deletes the edit, so it cannot dangle after TearDown.
  QPointer<TSimpleDropDownEdit> Edit;
  QLineEdit* Other = nullptr;
  QPushButton* Ok = nullptr;
  // Stays -1 until the dialog finishes, which differs from both QDialog::Rejected (0) and
  // QDialog::Accepted (1).
  int Finished = -1;
};

// --- typing and Backspace ------------------------------------------------------------------

TEST_F(DropDownDialog, TypingCompletesAndBackspaceUndoesStepByStep) {
  Type("tob");
  // The typed letters keep their case and only the tail comes from the entry: "tob" plus "ject" of
  // TObject.
  EXPECT_EQ(Edit->text(), "tobject");
  EXPECT_EQ(SelectedText(), "ject");
  EXPECT_TRUE(Edit->DroppedDown());
  EXPECT_TRUE(Edit->hasFocus()) << "the drop-down must not take the keyboard";
  EXPECT_EQ(Form()->SearchText(), "tob");
  // The first Backspace removes just the selected tail, the second a typed letter. Neither may
  // complete again, or the user could never shorten the text.
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->text(), "tob");
  EXPECT_FALSE(Edit->hasSelectedText());
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->text(), "to");
  EXPECT_EQ(Edit->cursorPosition(), 2);
  // With the caret at the start there is nothing to delete, so the key must leave the text as it
  // is.
  Edit->setCursorPosition(0);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->text(), "to");
  EXPECT_EQ(Edit->cursorPosition(), 0);
}

TEST_F(DropDownDialog, CharacterNoEntryContinuesIsInsertedAndListShowsNoMatches) {
  Type("tob");
  // The "x" replaces the selected "ject", which gives "tobx". No entry starts that way, so the
  // list stays open with no rows and draws its message instead.
  Type("x");
  EXPECT_EQ(Edit->text(), "tobx");
  EXPECT_TRUE(Edit->DroppedDown());
  EXPECT_EQ(Form()->ListView()->Items().Count(), 0);
  EXPECT_TRUE(Form()->ListView()->NeedsEmptyListDrawn());
  EXPECT_EQ(Form()->ListView()->EmptyListText(), "no matches");
  SaveScreenshot(Form(), QStringLiteral("TSimpleDropDownForm-no-matches"));
}

TEST_F(DropDownDialog, MatchesAreListedWithTheTextsRowSelected) {
  Type("to");
  ASSERT_TRUE(Edit->DroppedDown());
  const TStringList& matches = Form()->Matches();
  ASSERT_EQ(matches.Count(), 2);
  EXPECT_EQ(matches.Get(0), "TObject");
  EXPECT_EQ(matches.Get(1), "TObjectList");
  // Row 0 is TObject, the entry that also completes the text in the edit.
  EXPECT_EQ(SelectedRow(), 0);
  // Alt+Right takes the completion; the drop-down follows.
  SaveScreenshot(Dialog.get(), QStringLiteral("TSimpleDropDownEdit-open"));
  SaveScreenshot(Form(), QStringLiteral("TSimpleDropDownForm-matches"));
}

TEST_F(DropDownDialog, SurrogatePairIsOneCandidateAndBackspaceRemovesItWhole) {
  // This character lies outside the basic plane and takes two UTF-16 units, which must be searched
  // for and deleted together.
  Edit->Items().Add(QString::fromUtf16(u"\U0001F600Smile"));
  // The event is built by hand because the typing helper sends single Latin-1 characters and
  // cannot carry a pair.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf16(u"\U0001F600"));
  QApplication::sendEvent(Edit, &press);
  EXPECT_EQ(Edit->text(), QString::fromUtf16(u"\U0001F600Smile"));
  EXPECT_EQ(SelectedText(), "Smile");
  // The first Backspace drops the selected "Smile", the second both units of the pair. Deleting a
  // single unit would leave half a character and a text that is not empty.
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->text(), "");
}

// --- keys inside the dialog ------------------------------------------------------------------

TEST_F(DropDownDialog, ReturnWhileDroppedDownTakesEntryAndDoesNotAcceptDialog) {
  Type("tob");
  ASSERT_TRUE(Edit->DroppedDown());
  Key(Qt::Key_Return);
  // Taking the entry replaces the whole text, so "tobject" changes to the entry's own spelling and
  // the caret goes to the end, position 7.
  EXPECT_EQ(Edit->text(), "TObject");
  EXPECT_EQ(Edit->cursorPosition(), 7);
  EXPECT_FALSE(Edit->DroppedDown());
  EXPECT_TRUE(Dialog->isVisible());
  // Still -1: the open drop-down used the key up, so the default button never saw it.
  EXPECT_EQ(Finished, -1);
  // Closed: Return reaches the default button.
  Key(Qt::Key_Return);
  EXPECT_EQ(Finished, QDialog::Accepted);
}

TEST_F(DropDownDialog, FirstEscapeClosesDropDownSecondRejectsDialog) {
  Type("t");
  ASSERT_TRUE(Edit->DroppedDown());
  // The open drop-down consumes Escape. Only the next one, with nothing left to close, reaches the
  // dialog.
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Edit->DroppedDown());
  EXPECT_EQ(Finished, -1);
  EXPECT_TRUE(Dialog->isVisible());
  Key(Qt::Key_Escape);
  EXPECT_EQ(Finished, QDialog::Rejected);
}

TEST_F(DropDownDialog, DownOpensWithFocusOnList) {
  Edit->setText("TObj");
  Edit->setFocus();
  Key(Qt::Key_Down);
  ASSERT_TRUE(Edit->DroppedDown());
  // Opening by key moves the keyboard into the list, whereas opening by typing leaves it in the
  // edit.
  EXPECT_TRUE(Form()->ListHasFocus());
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(Form()->Matches().Count(), 2);
}

TEST_F(DropDownDialog, UpOpensWithLastMatchSelected) {
  Edit->setText("T");
  Edit->setFocus();
  Key(Qt::Key_Up);
  ASSERT_TRUE(Edit->DroppedDown());
  // "T" matches all five entries, so Up selects row 4, the last one.
  EXPECT_EQ(SelectedRow(), KEntries.size() - 1);
  EXPECT_TRUE(Form()->ListHasFocus());
}

TEST_F(DropDownDialog, InListReturnCommitsAndDialogStaysOpen) {
  Edit->setText("TObj");
  Key(Qt::Key_Down);
  ASSERT_TRUE(Form()->ListHasFocus());
  // The first Down opened the list at row 0; this one goes to the list itself and moves to row 1,
  // TObjectList.
  Key(Qt::Key_Down);
  EXPECT_EQ(SelectedRow(), 1);
  Key(Qt::Key_Return);
  EXPECT_EQ(Edit->text(), "TObjectList");
  EXPECT_FALSE(Edit->DroppedDown());
  EXPECT_EQ(Finished, -1);
  EXPECT_TRUE(Edit->hasFocus()) << "the keyboard goes back to the edit";
}

TEST_F(DropDownDialog, InListSpaceCommits) {
  Edit->setText("TP");
  Key(Qt::Key_Down);
  ASSERT_TRUE(Form()->ListHasFocus());
  Key(Qt::Key_Space);
  EXPECT_EQ(Edit->text(), "TPersistent");
  EXPECT_FALSE(Edit->DroppedDown());
}

TEST_F(DropDownDialog, InListEscapeClosesWithoutCommitOrReject) {
  Edit->setText("TP");
  Key(Qt::Key_Down);
  ASSERT_TRUE(Form()->ListHasFocus());
  Key(Qt::Key_Escape);
  // TPersistent was selected in the list, yet the text keeps what the user had typed, because
  // Escape must not take the entry over.
  EXPECT_EQ(Edit->text(), "TP");
  EXPECT_FALSE(Edit->DroppedDown());
  EXPECT_EQ(Finished, -1);
}

TEST_F(DropDownDialog, InListTypedCharactersGoOnSearchingInEdit) {
  Edit->setText("");
  Key(Qt::Key_Down);
  ASSERT_TRUE(Form()->ListHasFocus());
  // The list has the focus but passes characters on to the edit, which completes them as if typed
  // there: "TS" plus "tringList".
  Type("TS");
  EXPECT_EQ(Edit->text(), "TStringList");
  EXPECT_EQ(SelectedText(), "tringList");
  EXPECT_EQ(Form()->Matches().Count(), 1);
  // Left gives the keyboard back to the edit without closing the drop-down.
  Key(Qt::Key_Left);
  EXPECT_TRUE(Edit->hasFocus());
  EXPECT_TRUE(Edit->DroppedDown());
}

TEST_F(DropDownDialog, InListCharacterNoEntryContinuesIsTypedIntoEdit) {
  Edit->setText("TO");
  Key(Qt::Key_Down);
  ASSERT_TRUE(Form()->ListHasFocus());
  Type("z");
  EXPECT_EQ(Edit->text(), "TOz") << "the character is not lost";
  EXPECT_EQ(Form()->ListView()->Items().Count(), 0);
  Key(Qt::Key_Tab);
  EXPECT_TRUE(Edit->hasFocus()) << "Tab in the list gives the keyboard back to the edit";
}

TEST_F(DropDownDialog, ControlKeysPassThroughUntouched) {
  Edit->setText("TObj");
  Edit->selectAll();
  // Copying and pasting through the clipboard shows that neither shortcut is taken for a search
  // character.
  Key(Qt::Key_C, Qt::ControlModifier);
  Edit->setText("");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Edit->text(), "TObj");
}

TEST_F(DropDownDialog, KeysThatOpenTheDropDown) {
  struct Case {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    bool Opens;
    int Row;  // the selected row afterwards
  };
  // The text is "T" in each case, so every entry matches: row 0 is the first, and Ctrl+Down is
  // expected at row 4, the last. The -1 rows are not compared, since nothing opens.
  const Case cases[] = {
      {"F4", Qt::Key_F4, Qt::NoModifier, true, 0},
      {"Alt+Down", Qt::Key_Down, Qt::AltModifier, true, 0},
      {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, true, 0},
      {"Ctrl+Down: last match", Qt::Key_Down, Qt::ControlModifier, true, int(KEntries.size()) - 1},
      {"Shift+F4 does nothing", Qt::Key_F4, Qt::ShiftModifier, false, -1},
      {"Shift+Up does nothing", Qt::Key_Up, Qt::ShiftModifier, false, -1},
  };
  for (const Case& c : cases) {
    // The previous case may have left the list open with the keyboard in it, so each pass closes
    // it, activates the dialog and focuses the edit again.
    Edit->CloseUp();
    Dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
    Edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Edit->hasFocus()) << c.Name;
    Edit->setText("T");
    Key(c.Key, c.Mods);
    EXPECT_EQ(Edit->DroppedDown(), c.Opens) << c.Name;
    if (c.Opens) {
      EXPECT_EQ(SelectedRow(), c.Row) << c.Name;
    }
  }
}

TEST_F(DropDownDialog, FocusAndPlacementStepsWriteTraceLines) {
  QStringList lines;
  SetDebugLogHook([&](const QString& Msg) { lines << Msg; });
  Type("t");
  // The hook refers to the local list, so it has to be removed before that list goes out of scope.
  SetDebugLogHook({});
#ifndef NDEBUG
  // The trace lines are expected only in builds without NDEBUG. The check covers their presence,
  // not their order.
  EXPECT_TRUE(lines.contains("MemberSearch.Make VISIBLE #1"));
  EXPECT_TRUE(lines.contains("WMWindowPosChanged: Visible(1) = False"));
  EXPECT_TRUE(lines.contains("WMWindowPosChanged: Visible(2) = True"));
#else
  EXPECT_TRUE(lines.isEmpty());
#endif
}

// --- camel-case steps ------------------------------------------------------------------------

TEST(CamelCaseSteps, Table) {
  struct Case {
    const char* Name;
    QString Text;
    TEditSelection Sel;
    bool Next;
    std::optional<TEditSelection> Result;
  };
  // TObjectList has capitals at 0, 1 and 7. Next moves the start forward, so {3, 11} becomes {7,
  // 11} and "List" stays selected; from the caret {1, 1} it must skip the capital it already
  // stands before and reach 7. Previous works backwards, so {9, 11} grows to {7, 11}. Without a
  // further capital the step goes to the end or the start, and where no move is possible the
  // result is empty.
  const Case cases[] = {
      {"next accepts the completed tail", "TObjectList", {3, 11}, true, TEditSelection{7, 11}},
      {"next from the caret to the next capital", "TObjectList", {1, 1}, true, TEditSelection{7, 7}},
      {"next without capitals goes to the end", "tobject", {3, 7}, true, TEditSelection{7, 7}},
      {"next at the end does nothing", "TObject", {7, 7}, true, std::nullopt},
      {"next on empty text", "", {0, 0}, true, std::nullopt},
      {"previous to the last capital", "TObjectList", {11, 11}, false, TEditSelection{7, 7}},
      {"previous keeps the selection end", "TObjectList", {9, 11}, false, TEditSelection{7, 11}},
      {"previous without capitals goes to the start", "tobject", {7, 7}, false, TEditSelection{0, 0}},
      {"previous at the start does nothing", "TObject", {0, 0}, false, std::nullopt},
      {"previous from just after a capital", "TObject", {2, 2}, false, TEditSelection{1, 1}},
  };
  for (const Case& c : cases) {
    const auto result = c.Next ? NextWordBoundary(c.Text, c.Sel) : PreviousWordBoundary(c.Text, c.Sel);
    EXPECT_EQ(result.has_value(), c.Result.has_value()) << c.Name;
    // Both sides are tested before being dereferenced, since a mismatch above does not stop the
    // loop.
    if (result && c.Result) {
      EXPECT_EQ(*result, *c.Result) << c.Name;
    }
  }
}

TEST_F(DropDownDialog, AltLeftAndAltRightMoveByCamelCaseWords) {
  Type("to");
  EXPECT_EQ(Edit->text(), "tobject");
  // The completed "tobject" has no capital after the caret, so a single Alt+Right accepts the
  // whole tail and stops at 7.
  Key(Qt::Key_Right, Qt::AltModifier);
  EXPECT_FALSE(Edit->hasSelectedText());
  EXPECT_EQ(Edit->cursorPosition(), 7);
  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(Edit->cursorPosition(), 0) << "no capitals: Alt+Left goes to the start";
  Edit->setText("TObjectList");
  Edit->setCursorPosition(11);
  // Text that is set directly keeps its capitals, so from 11 the step back ends at the "L" at
  // position 7.
  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(Edit->cursorPosition(), 7);
}

// --- closing -----------------------------------------------------------------------------------

TEST_F(DropDownDialog, ClickOnAnotherWidgetClosesDropDown) {
  Type("t");
  ASSERT_TRUE(Edit->DroppedDown());
  QTest::mouseClick(Other, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(Edit->DroppedDown());
}

TEST_F(DropDownDialog, ClickIntoEditOrItsButtonsKeepsDropDownOpen) {
  Type("t");
  ASSERT_TRUE(Edit->DroppedDown());
  QTest::mouseClick(Edit, Qt::LeftButton, {}, QPoint(5, Edit->height() / 2));
  QApplication::processEvents();
  EXPECT_TRUE(Edit->DroppedDown());
  // The press on the drop-down button reaches the tracker without closing; its click toggles.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(Edit->LeftButton().Glyph()->mapToGlobal(QPoint(2, 2))),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // Press and release are sent separately so that the state in between can be checked. If the
  // press already closed the list, the click would find it closed and open it again instead of
  // closing it.
  QApplication::sendEvent(Edit->LeftButton().Glyph(), &press);
  EXPECT_TRUE(Edit->DroppedDown());
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2),
                      QPointF(Edit->LeftButton().Glyph()->mapToGlobal(QPoint(2, 2))), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(Edit->LeftButton().Glyph(), &release);
  QApplication::processEvents();
  EXPECT_FALSE(Edit->DroppedDown()) << "a click on the open drop-down button closes it";
}

TEST_F(DropDownDialog, DeactivatingTheApplicationClosesDropDown) {
  Type("t");
  ASSERT_TRUE(Edit->DroppedDown());
  QEvent deactivate(QEvent::ApplicationDeactivate);
  // The event is delivered synchronously, so the drop-down must be closed as soon as the call
  // returns.
  QApplication::sendEvent(qApp, &deactivate);
  EXPECT_FALSE(Edit->DroppedDown());
}

TEST_F(DropDownDialog, FocusLeavingTheEditClosesDropDown) {
  Type("t");
  ASSERT_TRUE(Edit->DroppedDown());
  // No click or key is involved here, so the change of focus alone has to close the drop-down.
  Other->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(Edit->DroppedDown());
}

TEST(DefocusTracker, StopWithAnotherOwnersNameLeavesTrackingRunning) {
  QWidget tracked;
  StartDefocusTracking(&tracked, 0x400, QStringLiteral("Mine"), nullptr);
  // Tracking belongs to the name it was started with; stopping under another name must not end it,
  // or one control could switch off another's tracking.
  StopDefocusTracking(QStringLiteral("Theirs"));
  EXPECT_EQ(DefocusTrackedWindow(), &tracked);
  StopDefocusTracking(QStringLiteral("Mine"));
  EXPECT_EQ(DefocusTrackedWindow(), nullptr);
}

// A widget that counts the defocus messages it gets.
class TDefocusCounter : public QWidget {
public:
  using QWidget::QWidget;
  int Count = 0;
  uint32_t Msg = 0;

protected:
  bool event(QEvent* Event) override {
    // The event type is checked first because the cast to TDefocusEvent is valid only for that
    // type. All other events go to the base class.
    if (Event->type() == TDefocusEvent::EventType()) {
      ++Count;
      Msg = static_cast<TDefocusEvent*>(Event)->Msg;
      return true;
    }
    return QWidget::event(Event);
  }
};

TEST(DefocusTracker, InputOutsideBothWindowsSendsTheMessage) {
  TDefocusCounter tracked;
  QWidget alt;
  QWidget altChild(&alt);
  QWidget outside;
  StartDefocusTracking(&tracked, 0x401, QStringLiteral("Test"), &alt);
  struct Case {
    const char* Name;
    QWidget* Target;
    QEvent::Type Type;
    int Sent;
  };
  // The tracked window, the alternative window and its children count as inside. Outside them a
  // press, a double-click or a key sends one message, while a release sends none.
  const Case cases[] = {
      {"press inside the alternative window's child", &altChild, QEvent::MouseButtonPress, 0},
      {"key in the tracked window", &tracked, QEvent::KeyPress, 0},
      {"press outside", &outside, QEvent::MouseButtonPress, 1},
      {"double-click outside", &outside, QEvent::MouseButtonDblClick, 1},
      {"key outside", &outside, QEvent::KeyPress, 1},
      {"release outside is not input that closes", &outside, QEvent::MouseButtonRelease, 0},
  };
  for (const Case& c : cases) {
    // The counter starts at 0 for each row, so Sent is the number of messages caused by that one
    // event.
    tracked.Count = 0;
    if (c.Type == QEvent::KeyPress) {
      QKeyEvent event(c.Type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
      QApplication::sendEvent(c.Target, &event);
    } else {
      QMouseEvent event(c.Type, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(c.Target, &event);
    }
    EXPECT_EQ(tracked.Count, c.Sent) << c.Name;
  }
  // The number passed when tracking was started comes back unchanged in the event.
  EXPECT_EQ(tracked.Msg, 0x401u);
  StopDefocusTracking(QStringLiteral("Test"));
  tracked.Count = 0;
  QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&outside, &event);
  EXPECT_EQ(tracked.Count, 0) << "stopped: nothing sent";
}

// --- placement -------------------------------------------------------------------------------

TEST(DropDownPlacement, Table) {
  const QRect work(0, 0, 1000, 800);  // bottom edge at 800
  struct Case {
    const char* Name;
    QPoint P;
    QRect Work;
    QPoint Result;
  };
  // The top may be at most 201 above the bottom edge: 800 - 201 = 599, so 599 stays and 600 moves
  // up to 599. With the offset area the limit is 1000 + 300 - 201 = 1099. In the area from 700 to
  // 800 it would be 599, above the area, so the top edge 700 wins.
  const Case cases[] = {
      {"high edit: at its own bottom edge", {10, 300}, work, {10, 300}},
      {"exactly 201 above the bottom", {10, 599}, work, {10, 599}},
      {"less than 201 above the bottom", {10, 600}, work, {10, 599}},
      {"at the very bottom", {10, 790}, work, {10, 599}},
      {"never above the work area's top", {10, 790}, QRect(0, 700, 1000, 100), {10, 700}},
      {"work area with an offset", {5, 1200}, QRect(0, 1000, 800, 300), {5, 1099}},
  };
  for (const Case& c : cases) EXPECT_EQ(DropDownPlacement(c.P, c.Work), c.Result) << c.Name;
}

TEST_F(DropDownDialog, DropDownOpensUnderTheEditAsWideAsIt) {
  Type("t");
  ASSERT_TRUE(Edit->DroppedDown());
  const QPoint p = Edit->mapToGlobal(QPoint(0, Edit->height()));
  // The expected position uses the same placement function, so the test also holds when the dialog
  // appears near the bottom of the screen.
  EXPECT_EQ(Form()->geometry().topLeft(), DropDownPlacement(p, GetDesktopWorkArea(p)));
  EXPECT_EQ(Form()->width(), Edit->width());
  EXPECT_TRUE(Form()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Showing without activation is what leaves the keyboard in the edit while the user types.
  EXPECT_TRUE(Form()->testAttribute(Qt::WA_ShowWithoutActivating));
}

// --- lookup tables -----------------------------------------------------------------------------

struct LookupCase {
  const char* Name;
  QStringList Items;
  // Used only by the drop-down edit's table test; the auto-complete edit's test does not read it.
  bool Sorted;
  bool CaseSensitive;
  QString Typed;
  QString Text;      // the text after typing
  QString Selected;  // the completed tail
};

// In the second row "to" is first completed to "tobject", then "x" overwrites the tail. In the
// unsorted row TStrings wins because it comes first in the list, although TStream would sort
// before it. With case respected, "to" passes over TObject and finds tobacco.
const LookupCase KLookupCases[] = {
    {"sorted, case ignored", KEntries, true, false, "tob", "tobject", "ject"},
    {"no entry continues: typed over the completion", KEntries, true, false, "tox", "tox", ""},
    {"unsorted: first in list order", {"TStrings", "TStringList", "TStream"}, false, false, "tstr", "tstrings", "ings"},
    {"case-sensitive: case respected", {"TObject", "tobacco"}, false, true, "to", "tobacco", "bacco"},
    {"case-sensitive: capital T", {"tobacco", "TObject"}, false, true, "TO", "TObject", "bject"},
};

TEST(SimpleDropDownLookup, Table) {
  TJarnexImagesDM images;
  for (const LookupCase& c : KLookupCases) {
    QDialog dialog;
    auto* edit = new TSimpleDropDownEdit(&dialog);
    edit->Items().SetSorted(c.Sorted);
    edit->Items().SetCaseSensitive(c.CaseSensitive);
    for (const QString& s : c.Items) edit->Items().Add(s);
    dialog.show();
    edit->setFocus();
    for (const QChar ch : c.Typed) QTest::keyClick(edit, ch.toLatin1());
    EXPECT_EQ(edit->text(), c.Text) << c.Name;
    EXPECT_EQ(edit->selectedText(), c.Selected) << c.Name;
  }
}

TEST(AutoCompleteEdit, Table) {
  for (const LookupCase& c : KLookupCases) {
    // The remaining sorted rows still give the same result, because KEntries is already in
    // ascending order.
    if (c.CaseSensitive) continue;  // the auto-complete edit always ignores letter case
    TAutoCompleteEdit edit;
    for (const QString& s : c.Items) edit.Lookup().Add(s);
    edit.show();
    for (const QChar ch : c.Typed) QTest::keyClick(&edit, ch.toLatin1());
    EXPECT_EQ(edit.text(), c.Text) << c.Name;
    EXPECT_EQ(edit.selectedText(), c.Selected) << c.Name;
  }
}

TEST(AutoCompleteEdit, BackspaceAndReturnEscapePassThrough) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new TAutoCompleteEdit(&dialog);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  layout->addWidget(edit);
  layout->addWidget(ok);
  for (const QString& s : KEntries) edit->Lookup().Add(s);
  int finished = -1;
  QObject::connect(&dialog, &QDialog::finished, [&](int R) { finished = R; });
  dialog.show();
  edit->setFocus();
  QTest::keyClicks(edit, "tob");
  EXPECT_EQ(edit->text(), "tobject");
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), "tob");
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), "to");
  edit->setCursorPosition(0);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), "to");
  // No drop-down is open to use the key up, so the first Return already accepts the dialog.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(finished, QDialog::Accepted);
  // Accepting hid the dialog, so it is shown again. The stored result is still Accepted, so
  // Rejected can only come from the Escape below.
  dialog.show();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(finished, QDialog::Rejected);
}

// --- buttoned edit -------------------------------------------------------------------------------

TEST(ExtButtonedEdit, ButtonBoundsTable) {
  struct Case {
    const char* Name;
    bool IsLeft;
    bool RightVisible;
    bool Styled;
    QRect Result;
  };
  // The right button starts at 100 - 16 - 2 = 82 and is centred at (24 - 16) / 2 = 4. The left one
  // sits directly before it at 82 - 16 = 66, or takes over 82 when the right one is hidden.
  // Without styling, the position moves one pixel to 81.
  const Case cases[] = {
      {"right button", false, true, true, QRect(82, 4, 16, 16)},
      {"left with the right one shown", true, true, true, QRect(66, 4, 16, 16)},
      {"left alone at the end", true, false, true, QRect(82, 4, 16, 16)},
      {"right, not styled: one more pixel", false, true, false, QRect(81, 4, 16, 16)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtEditButtonBounds(100, 24, 2, 16, 16, c.IsLeft, c.RightVisible, c.Styled), c.Result) << c.Name;
}

TEST(ExtButtonedEdit, MarginsFollowVisibleButtons) {
  TJarnexImagesDM images;
  TExtButtonedEdit edit;
  edit.SetImages(images.KyxImages);
  edit.resize(200, 24);
  EXPECT_EQ(edit.textMargins().right(), 0);
  edit.RightButton().SetVisible(true);
  // Each visible button reserves 18 pixels of text margin, so the margin goes from 0 to 18 to 36
  // and back to 18.
  EXPECT_EQ(edit.textMargins().right(), 18);
  const QRect rightPlace = edit.RightButton().Glyph()->geometry();
  EXPECT_GE(rightPlace.left(), edit.width() - 16 - 4);
  EXPECT_LE(rightPlace.right(), edit.width() - 1);
  edit.LeftButton().SetVisible(true);
  EXPECT_EQ(edit.textMargins().right(), 36);
  // QRect::right() is the last pixel inside the rectangle, so adding 1 checks that the buttons
  // touch without gap or overlap.
  EXPECT_EQ(edit.LeftButton().Glyph()->geometry().right() + 1, edit.RightButton().Glyph()->geometry().left());
  edit.RightButton().SetVisible(false);
  EXPECT_EQ(edit.textMargins().right(), 18);
  EXPECT_EQ(edit.LeftButton().Glyph()->geometry(), rightPlace) << "alone, the left button takes the right end";
}

TEST(ExtButtonedEdit, ButtonClicksFireTheirEvents) {
  TJarnexImagesDM images;
  TExtButtonedEdit edit;
  edit.SetImages(images.KyxImages);
  edit.LeftButton().SetVisible(true);
  edit.RightButton().SetVisible(true);
  int left = 0, right = 0;
  edit.OnLeftButtonClick = [&](TObject*) { ++left; };
  edit.OnRightButtonClick = [&](TObject*) { ++right; };
  edit.resize(200, 24);
  edit.show();
  QTest::mouseClick(edit.RightButton().Glyph(), Qt::LeftButton);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(left, 0);
  QTest::mouseClick(edit.LeftButton().Glyph(), Qt::LeftButton);
  EXPECT_EQ(left, 1);
}

TEST(ExtButtonedEdit, Screenshot) {
  TJarnexImagesDM images;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new TExtButtonedEdit(&window);
  edit->SetImages(images.KyxImages);
  edit->LeftButton().SetImageIndex(168);
  edit->RightButton().SetImageIndex(113);
  edit->LeftButton().SetVisible(true);
  edit->RightButton().SetVisible(true);
  edit->setText(QStringLiteral("A rather long text that runs under the buttons"));
  layout->addWidget(edit);
  window.resize(260, 40);
  SaveScreenshot(&window, QStringLiteral("TExtButtonedEdit-both-buttons"));
  // A non-null icon shows that the image index was found in the assigned image list.
  EXPECT_FALSE(edit->LeftButton().Glyph()->icon().isNull());
  EXPECT_FALSE(edit->RightButton().Glyph()->icon().isNull());
}

TEST(SimpleDropDownEdit, DropDownButtonFollowsItems) {
  TSimpleDropDownEdit edit;
  // A new edit shows the button although it has no items yet; clearing a filled list hides it.
  EXPECT_TRUE(edit.LeftButton().Visible());
  EXPECT_FALSE(edit.WizardVisible());
  edit.Items().Add("A");
  EXPECT_TRUE(edit.LeftButton().Visible());
  edit.Items().Clear();
  EXPECT_FALSE(edit.LeftButton().Visible());
}

TEST(DropDownEdit, WizardButtonFiresOnWizardClick) {
  TSimpleDropDownEdit edit;
  edit.SetWizardVisible(true);
  int clicks = 0;
  edit.OnWizardClick = [&](TObject*) { ++clicks; };
  // The wizard is invoked directly, so this covers the event and not the mouse click on the
  // button.
  edit.InvokeWizard();
  EXPECT_EQ(clicks, 1);
}

TEST(DropDownEdit, UncheckedFormClassRegistered) {
  // Registration has to come first, because the check below looks for the form's class among those
  // registered.
  RegisterDropDownEdits();
  TSimpleDropDownForm form;
  EXPECT_TRUE(TFormEx::IsUncheckedFormClass(&form));
}

// --- history combo -----------------------------------------------------------------------------

TEST(ComboHistory, NoHistoryKeyNeitherLoadsNorRecords) {
  QComboBox combo;
  combo.setEditable(true);
  TComboHistory history(nullptr, &combo);
  history.SetHistoryKey(QStringLiteral("  {-} "));
  // The key is stored without its surrounding blanks, and "{-}" then means that no history is
  // kept.
  EXPECT_EQ(history.HistoryKey(), "{-}");
  // The history manager is shared by the tests, so the count is compared with its earlier value
  // and not with 0.
  const int before = HistoryManager().Count();
  combo.setEditText(QStringLiteral("something"));
  history.CommitText();
  history.LoadHistory();
  EXPECT_EQ(HistoryManager().Count(), before);
  EXPECT_EQ(combo.count(), 0);
}

TEST(ComboHistory, RecordsAndLoadsMostRecentFirst) {
  QComboBox combo;
  combo.setEditable(true);
  TComboHistory history(nullptr, &combo);
  EXPECT_EQ(combo.maxVisibleItems(), 16);
  EXPECT_EQ(history.MaxEntries(), -1);
  history.SetHistoryKey(QStringLiteral("DropDownEditTestHistory"));
  // The second "one" moves the existing entry to the front instead of adding another, which leaves
  // two rows: "one", "two".
  for (const char* s : {"one", "two", "one"}) {
    combo.setEditText(QString::fromLatin1(s));
    history.CommitText();
  }
  combo.setEditText(QString());
  history.CommitText();  // an empty text is not recorded
  history.LoadHistory();
  ASSERT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.itemText(0), "one");
  EXPECT_EQ(combo.itemText(1), "two");
  combo.setEnabled(false);
  // The entry is added behind the combo's back. A load would now give three rows, so a count of 2
  // proves that the disabled box was skipped.
  HistoryManager().GetHistory(QStringLiteral("DropDownEditTestHistory")).Add(QStringLiteral("three"));
  history.LoadHistory();
  EXPECT_EQ(combo.count(), 2) << "a disabled box is not loaded";
  // The shared manager would otherwise keep this key, and a later test could find its entries.
  HistoryManager().DeleteHistory(QStringLiteral("DropDownEditTestHistory"));
}

TEST(ComboHistory, ForgetsAFreedComboBox) {
  auto combo = std::make_unique<QComboBox>();
  TComboHistory history(nullptr, combo.get());
  history.SetHistoryKey(QStringLiteral("X"));
  // The combo is freed while its history object lives on. Control() must become null, and the two
  // calls below must then do nothing.
  combo.reset();
  EXPECT_EQ(history.Control(), nullptr);
  history.CommitText();
  history.LoadHistory();
}

TEST(ComboHistory, AdjustAutoCompleteOnlyForBlankText) {
  QComboBox combo;
  combo.setEditable(true);
  TComboHistory history(nullptr, &combo);
  history.AdjustAutoComplete(QStringLiteral("abc"));
  EXPECT_EQ(combo.currentText(), "abc");
  // An editable QComboBox has a completer by default, so null here means that the non-blank text
  // removed it; the blank text below brings one back.
  EXPECT_EQ(combo.completer(), nullptr);
  history.AdjustAutoComplete(QStringLiteral("  "));
  EXPECT_NE(combo.completer(), nullptr);
}

}  // namespace
