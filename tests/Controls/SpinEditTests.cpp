// The spin edit's value, limit, key and beep rules, the spin button's keys and focus, and the
// repeating arrow button.
#include "Controls/Kyx.Spin.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Forms.h"
#include "World/AppExceptions.h"

#include "BothStylesScreenshot.h"
#include "KvControlsTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <climits>

using namespace kyx;
using namespace kyx::test;

namespace {

// Counts the message beeps while it lives.
class BeepCounter {
public:
  // Setting the handler returns the previous one, which is kept for the destructor. The handler
  // captures this, so it must be removed before the counter goes away.
  BeepCounter() { FBefore = SetMessageBeepProc([this](unsigned) { ++Count; }); }
  ~BeepCounter() { SetMessageBeepProc(FBefore); }
  // A copy would restore the handler a second time, and the installed one would go on counting in
  // the first object.
  BeepCounter(const BeepCounter&) = delete;
  BeepCounter& operator=(const BeepCounter&) = delete;
  int Count = 0;

private:
  TMessageBeepProc FBefore;
};

// A window holding the spin edit under test and a second field to move the focus to.
struct SpinWindow {
  // Window owns both fields once the layout has taken them in, so Edit and Other are not deleted
  // separately.
  QWidget Window;
  TKyxSpinEdit* Edit;
  QLineEdit* Other;
  SpinWindow() {
    auto* layout = new QVBoxLayout(&Window);
    Edit = new TKyxSpinEdit;
    Other = new QLineEdit;
    layout->addWidget(Edit);
    layout->addWidget(Other);
    Window.show();
    Window.activateWindow();
    // Keyboard focus needs an active window, so the wait comes before setFocus.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
    Edit->setFocus();
  }
  // Moving the focus away makes the edit apply its limits. The event loop runs once so that
  // anything posted by the change is done before the caller checks.
  void Leave() {
    Other->setFocus();
    QApplication::processEvents();
  }
  void Type(const QString& Text) {
    Edit->setFocus();
    // Selecting everything makes the first accepted character replace the old text. The keys then
    // arrive one by one and pass the edit's character check.
    Edit->selectAll();
    QTest::keyClicks(Edit, Text);
  }
};

TEST(SpinEdit, Defaults) {
  TKyxSpinEdit edit;
  EXPECT_EQ(edit.text(), QString("0"));
  EXPECT_EQ(edit.Increment(), 1);
  EXPECT_TRUE(edit.EditorEnabled());
  EXPECT_EQ(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(edit.Button()->width(), 15);
  // The margin is the button's 15 pixels plus 2.
  EXPECT_EQ(edit.textMargins().right(), 17) << "the text never runs under the arrows";
}

TEST(SpinEdit, ValueTable) {
  struct Case {
    const char* Name;
    // Min and Max both 0 mean no limits, not that 0 is the one value allowed.
    int Min, Max;
    const char* Typed;
    int ValueTyped;   // Value right after typing
    int ValueLeft;    // Value after leaving the field
    const char* TextLeft;
  };
  const Case cases[] = {
      {"no limits accept a large value", 0, 0, "15", 15, 15, "15"},
      {"no limits accept a negative value", 0, 0, "-7", -7, -7, "-7"},
      {"above the limit is cut on leaving", 0, 9, "15", 15, 9, "9"},
      {"below the limit is raised on leaving", 3, 9, "-1", -1, 3, "3"},
      {"inside the limits stays", 0, 9, "+4", 4, 4, "+4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SpinWindow w;
    w.Edit->SetMinValue(c.Min);
    w.Edit->SetMaxValue(c.Max);
    w.Type(QString::fromLatin1(c.Typed));
    // Typing is not limited yet: with 0 to 9 the typed 15 reads as 15 here and becomes 9 in Leave.
    // Otherwise a number could not be typed through values that are out of range for a moment.
    EXPECT_EQ(w.Edit->Value(), c.ValueTyped);
    w.Leave();
    EXPECT_EQ(w.Edit->Value(), c.ValueLeft);
    // The text is rewritten when the value was cut. Inside the limits it stays as typed, so "+4"
    // keeps its sign.
    EXPECT_EQ(w.Edit->text(), QString::fromLatin1(c.TextLeft));
  }
}

TEST(SpinEdit, NotANumberReadsMinValue) {
  TKyxSpinEdit edit;
  edit.SetMinValue(5);
  edit.SetMaxValue(50);
  edit.SetIncrement(3);
  // setText does not go through the check of typed characters, so text that is not a number can
  // get in this way.
  edit.setText("abc");
  EXPECT_EQ(edit.Value(), 5);
  // The step starts from the value that was read, 5, and adds the increment: 5 + 3 = 8. The new
  // number replaces the unreadable text.
  edit.UpClick(&edit);
  EXPECT_EQ(edit.Value(), 8);
  EXPECT_EQ(edit.text(), QString("8"));
}

TEST(SpinEdit, StepsAndLimitsTable) {
  struct Case {
    const char* Name;
    int Min, Max, Increment;
    int Start;
    Qt::Key Key;
    int Expected;
  };
  // A step that would pass a limit ends on it: 10 + 5 is cut to 12, and 10 - 5 is raised to 8.
  // Without limits the integer range itself is the limit. INT_MAX + 1 and 5 + INT_MAX do not fit
  // an int, so the step may not simply add.
  const Case cases[] = {
      {"up steps by the increment", 0, 100, 5, 10, Qt::Key_Up, 15},
      {"down steps by the increment", 0, 100, 5, 10, Qt::Key_Down, 5},
      {"up stops at the limit", 0, 12, 5, 10, Qt::Key_Up, 12},
      {"down stops at the limit", 8, 12, 5, 10, Qt::Key_Down, 8},
      {"up at the top of the integer range stays there", 0, 0, 1, INT_MAX, Qt::Key_Up, INT_MAX},
      {"down at the bottom of the integer range stays there", 0, 0, 1, INT_MIN, Qt::Key_Down, INT_MIN},
      {"a large increment without limits saturates", 0, 0, INT_MAX, 5, Qt::Key_Up, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TKyxSpinEdit edit;
    edit.SetMinValue(c.Min);
    edit.SetMaxValue(c.Max);
    edit.SetIncrement(c.Increment);
    edit.SetValue(c.Start);
    QTest::keyClick(&edit, c.Key);
    EXPECT_EQ(edit.Value(), c.Expected);
  }
}

TEST(SpinEdit, ArrowClicksStep) {
  SpinWindow w;
  w.Edit->SetValue(4);
  // The focus is moved away first, so that the press on the arrow has to bring it back.
  w.Other->setFocus();
  QTest::mouseClick(w.Edit->Button()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(w.Edit->Value(), 5);
  EXPECT_TRUE(w.Edit->hasFocus()) << "a press on an arrow gives the edit the focus";
  QTest::mouseClick(w.Edit->Button()->DownButton(), Qt::LeftButton);
  QTest::mouseClick(w.Edit->Button()->DownButton(), Qt::LeftButton);
  EXPECT_EQ(w.Edit->Value(), 3);
}

TEST(SpinEdit, EditorDisabledRefusesEditingButSteps) {
  SpinWindow w;
  BeepCounter beeps;
  w.Edit->SetEditorEnabled(false);
  w.Edit->SetValue(42);
  // The clipboard differs from the field's 42, so a paste that got through would show in the text.
  // The last step of the test pastes it on purpose.
  QApplication::clipboard()->setText("77");
  w.Edit->setFocus();
  w.Edit->setCursorPosition(2);

  struct Case {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  };
  const Case cases[] = {
      {"a digit", Qt::Key_5, Qt::NoModifier},         {"a minus", Qt::Key_Minus, Qt::NoModifier},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier}, {"Delete", Qt::Key_Delete, Qt::NoModifier},
      {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},     {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
      {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    w.Edit->selectAll();
    // Setting the cursor drops the selection and puts it between 4 and 2, so that Backspace and
    // Delete would each have a character to remove. The other keys run with all the text selected,
    // which typing, pasting or cutting would change.
    if (c.Key == Qt::Key_Delete || c.Key == Qt::Key_Backspace) w.Edit->setCursorPosition(1);
    QTest::keyClick(w.Edit, c.Key, c.Modifiers);
    EXPECT_EQ(w.Edit->text(), QString("42"));
  }
  // Each refused key beeps once, and the count runs over the whole table.
  EXPECT_EQ(beeps.Count, int(std::size(cases)));

  // The context menu's paste and cut are disabled and do nothing.
  w.Edit->selectAll();
  std::unique_ptr<QMenu> menu(w.Edit->CreateEditMenu());
  // Counting the actions found keeps the loop from passing without a check if a name changes or an
  // entry is missing.
  int editing = 0;
  for (QAction* action : menu->actions()) {
    const QString name = action->objectName();
    if (name == "edit-paste" || name == "edit-cut" || name == "edit-delete") {
      ++editing;
      EXPECT_FALSE(action->isEnabled()) << name.toStdString();
      // Triggering a disabled action has no effect in Qt; the text is compared after the loop.
      action->trigger();
    }
  }
  EXPECT_EQ(editing, 3);
  EXPECT_EQ(w.Edit->text(), QString("42"));

  // The arrows and the Up and Down keys still step.
  QTest::keyClick(w.Edit, Qt::Key_Up);
  EXPECT_EQ(w.Edit->Value(), 43);
  QTest::keyClick(w.Edit, Qt::Key_Down);
  QTest::keyClick(w.Edit, Qt::Key_Down);
  EXPECT_EQ(w.Edit->Value(), 41);
  QTest::mouseClick(w.Edit->Button()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(w.Edit->Value(), 42);

  // Enabled again, the same keys edit.
  w.Edit->SetEditorEnabled(true);
  w.Edit->selectAll();
  QTest::keyClick(w.Edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w.Edit->text(), QString("77"));
}

TEST(SpinEdit, ReadOnlyBeepsOnEveryStep) {
  SpinWindow w;
  BeepCounter beeps;
  w.Edit->setReadOnly(true);
  // Read-only holds back the user's steps and not the program: SetValue still sets 7, and the four
  // steps below each beep and leave it there.
  w.Edit->SetValue(7);
  QTest::mouseClick(w.Edit->Button()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(beeps.Count, 1);
  QTest::mouseClick(w.Edit->Button()->DownButton(), Qt::LeftButton);
  EXPECT_EQ(beeps.Count, 2);
  QTest::keyClick(w.Edit, Qt::Key_Up);
  EXPECT_EQ(beeps.Count, 3);
  QTest::keyClick(w.Edit, Qt::Key_Down);
  EXPECT_EQ(beeps.Count, 4);
  EXPECT_EQ(w.Edit->Value(), 7);
}

TEST(SpinEdit, ValidCharTable) {
  TKyxSpinEdit edit;
  // The decimal separator depends on the locale, so the table takes it from there and does not
  // assume a point.
  const QChar separator = QLocale().decimalPoint().at(0);
  struct Case {
    QChar Key;
    bool Enabled;   // valid with EditorEnabled
    bool Disabled;  // valid without
  };
  // With the editor disabled, everything that would change the text becomes invalid, Backspace
  // included. The control characters 3 and 27 stay valid in both states, while a carriage return
  // is refused in both.
  const Case cases[] = {
      {u'0', true, false}, {u'9', true, false},  {u'+', true, false},   {u'-', true, false},
      {separator, true, false}, {u'a', false, false}, {u' ', false, false}, {u'\r', false, false},
      {u'\b', true, false}, {QChar(3), true, true},  {QChar(27), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Key.unicode()));
    edit.SetEditorEnabled(true);
    EXPECT_EQ(edit.IsValidChar(c.Key), c.Enabled);
    edit.SetEditorEnabled(false);
    EXPECT_EQ(edit.IsValidChar(c.Key), c.Disabled);
  }
}

TEST(SpinEdit, RefusedCharacterBeeps) {
  SpinWindow w;
  BeepCounter beeps;
  // The x is dropped with one beep and typing goes on, so the 2 still follows the 1.
  w.Type("1x2");
  EXPECT_EQ(w.Edit->text(), QString("12"));
  EXPECT_EQ(beeps.Count, 1);
}

TEST(SpinEdit, ComposedTextIsCheckedLikeTypedText) {
  BeepCounter beeps;
  TKyxSpinEdit edit;
  edit.setText("1");
  edit.setCursorPosition(1);
  // Text from an input method arrives as a commit string and not as key presses, so the check in
  // the key handling never sees it and the edit needs one here too.
  QInputMethodEvent digits(QString(), {});
  digits.setCommitString("23");
  QApplication::sendEvent(&edit, &digits);
  EXPECT_EQ(edit.text(), QString("123"));
  QInputMethodEvent letters(QString(), {});
  letters.setCommitString("x");
  QApplication::sendEvent(&edit, &letters);
  EXPECT_EQ(edit.text(), QString("123"));
  EXPECT_EQ(beeps.Count, 1);
  edit.SetEditorEnabled(false);
  // The digits that were accepted before are now refused because the editor is disabled. The beep
  // count goes on from the letter's 1 to 2.
  QApplication::sendEvent(&edit, &digits);
  EXPECT_EQ(edit.text(), QString("123"));
  EXPECT_EQ(beeps.Count, 2);
}

TEST(SpinEdit, GrowsBackToItsMinimumHeight) {
  TKyxSpinEdit edit;
  edit.resize(80, 3);
  EXPECT_GE(edit.height(), edit.MinHeight());
  const QFontMetrics metrics(edit.font());
  // The height is the font's height plus a quarter of the smaller of the two font heights, in
  // whole pixels, plus 6. With both at 18 this gives 18 + 4 + 6 = 28.
  EXPECT_EQ(edit.MinHeight(), metrics.height() + std::min(metrics.height(), QFontMetrics(QApplication::font()).height()) / 4 + 6);
}

TEST(SpinEdit, OnChangeFollowsTheText) {
  TKyxSpinEdit edit;
  int changes = 0;
  edit.OnChange = [&](TObject*) { ++changes; };
  edit.SetValue(3);
  // Replacing the text must count as one change, not as one for clearing and one for inserting.
  EXPECT_EQ(changes, 1);
}

// --- TSpinButton ----------------------------------------------------------------------------

TEST(SpinButton, HalvesAndKeys) {
  QWidget window;
  auto* spin = new TSpinButton(&window);
  spin->resize(20, 25);
  // An odd height gives the extra pixel to the upper button: 25 is split into 13 and 12.
  EXPECT_EQ(spin->UpButton()->geometry(), QRect(0, 0, 20, 13));
  EXPECT_EQ(spin->DownButton()->geometry(), QRect(0, 13, 20, 12));
  spin->resize(5, 25);
  // 15 is the smallest width, so the requested 5 is raised.
  EXPECT_EQ(spin->width(), 15);

  int ups = 0, downs = 0;
  spin->OnUpClick = [&](TObject*) { ++ups; };
  spin->OnDownClick = [&](TObject*) { ++downs; };
  spin->SetTabStop(true);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  spin->setFocus();
  ASSERT_TRUE(spin->hasFocus());
  EXPECT_TRUE(spin->UpButton()->TimeBtnState().Contains(tbFocusRect));
  QTest::keyClick(spin, Qt::Key_Space);
  EXPECT_EQ(ups, 1);
  // An arrow key does two things: it moves the focus to its button and clicks it at once. Space
  // then clicks the button that has the focus, so downs goes to 1 here and to 2 with the next
  // Space.
  QTest::keyClick(spin, Qt::Key_Down);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(spin->FocusedButton(), spin->DownButton());
  EXPECT_TRUE(spin->DownButton()->TimeBtnState().Contains(tbFocusRect));
  EXPECT_FALSE(spin->UpButton()->TimeBtnState().Contains(tbFocusRect));
  QTest::keyClick(spin, Qt::Key_Space);
  EXPECT_EQ(downs, 2);
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_EQ(ups, 2);
  EXPECT_EQ(spin->FocusedButton(), spin->UpButton());
}

// --- TTimerSpeedButton ----------------------------------------------------------------------

TEST(TimerSpeedButton, RepeatConfiguredAndOneClickPerPressAndRelease) {
  TSpinButton spin;
  TTimerSpeedButton* up = spin.UpButton();
  EXPECT_EQ(up->autoRepeatDelay(), 400);
  EXPECT_EQ(up->autoRepeatInterval(), 100);
  EXPECT_TRUE(up->TimeBtnState().Contains(tbAllowTimer));
  int clicks = 0;
  spin.OnUpClick = [&](TObject*) { ++clicks; };
  spin.show();
  // The click ends well before the repeat delay of 400 ms, so the timer adds no further clicks.
  QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST(TimerSpeedButton, RaisingClickStopsTheRepeatAndReachesTheHandler) {
  // The exception handling is set up before the catcher and ended after the inner block, so the
  // catcher and the button are gone by then.
  InitializeAppExceptions();
  {
    TExceptionCatcher caught;
    TSpinButton spin;
    int clicks = 0;
    spin.OnUpClick = [&](TObject*) {
      ++clicks;
      throw Exception("step failed");
    };
    spin.show();
    TTimerSpeedButton* up = spin.UpButton();
    QTest::mousePress(up, Qt::LeftButton);
    // With a delay of 400 ms and an interval of 100 ms, a repeat that went on would click at about
    // 400, 500, 600, 700 and 800 ms. A count of 1 also shows that the press itself does not click.
    QTest::qWait(900);  // past the first repeat and several intervals
    EXPECT_EQ(clicks, 1) << "the first repeat raised and stopped the repeating";
    EXPECT_FALSE(up->autoRepeat());
    EXPECT_EQ(caught.Messages, QStringList{"step failed"});
    // The repeat may come back with this release or with the next press. The check below accepts
    // both and presses again only if it is still off.
    QTest::mouseRelease(up, Qt::LeftButton);
    // The next press repeats again.
    EXPECT_TRUE(up->autoRepeat() || (QTest::mousePress(up, Qt::LeftButton), up->autoRepeat()));
    QTest::mouseRelease(up, Qt::LeftButton);
  }
  FinalizeAppExceptions();
}

// --- screenshots ----------------------------------------------------------------------------

void AddRow(QVBoxLayout* Layout, const QString& Caption, TKyxSpinEdit* Edit) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(Caption);
  label->setFixedWidth(110);
  row->addWidget(label);
  Edit->setFixedWidth(90);
  row->addWidget(Edit);
  // Adding the row to a layout that already sits on a widget makes that widget the parent of the
  // label and the edit.
  Layout->addLayout(row);
}

QPixmap SpinStates(const QPalette* Palette = nullptr) {
  QWidget panel;
  if (Palette) {
    panel.setPalette(*Palette);
    panel.setAutoFillBackground(true);
  }
  auto* layout = new QVBoxLayout(&panel);
  auto* normal = new TKyxSpinEdit;
  normal->SetValue(12);
  auto* focused = new TKyxSpinEdit;
  focused->SetValue(250);
  auto* disabled = new TKyxSpinEdit;
  disabled->SetValue(3);
  disabled->SetEditorEnabled(false);
  auto* readOnly = new TKyxSpinEdit;
  readOnly->SetValue(-40);
  readOnly->setReadOnly(true);
  AddRow(layout, "normal", normal);
  AddRow(layout, "focused", focused);
  AddRow(layout, "editor disabled", disabled);
  AddRow(layout, "read-only", readOnly);
  panel.show();
  panel.activateWindow();
  (void)QTest::qWaitForWindowActive(&panel);
  // The focus is set after the window had its chance to become active, and the events are
  // processed so that the focused look is painted before the grab. The wait's result is ignored,
  // so the picture is taken either way.
  focused->setFocus();
  QApplication::processEvents();
  return panel.grab();
}

TEST(SpinEdit, Screenshots) {
  EXPECT_FALSE(SaveScreenshot(UnderBothStyles(SpinStates, false), "TKyxSpinEdit-states").isEmpty());
}

}  // namespace
