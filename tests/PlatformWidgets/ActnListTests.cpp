/*
 * Checks how actions are run and how key events become shortcuts. An action can start from a key
 * press in its window, from the list's IsShortCut, from Execute or from Qt's trigger. Execute
 * passes through the update handlers, then the enabled state, then the execute handlers, with the
 * list's handler ahead of the action's in both pairs; the tests record the calls to prove that
 * order. Further tests cover ownership, images and check groups, and the translation of Qt keys
 * into virtual key codes with a shift state. Tests that send keys need their window active first.
 */
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/ImgList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace kyx;

namespace {

// A form holding a frame (with an edit) and an edit of its own; the frame owns an action list.
struct TFormWithFrame {
  QWidget Form;
  QWidget* Frame;
  QLineEdit* FrameEdit;
  QLineEdit* FormEdit;
  TActionList* Actions;
  TAction* Action;
  int Fired = 0;

  // The widgets and the action list hang below Form and are freed with it, so nothing is deleted
  // by hand. The handler captures this, so the struct must stay where it was built and must not be
  // copied.
  TFormWithFrame() {
    auto* layout = new QVBoxLayout(&Form);
    Frame = new QWidget(&Form);
    auto* frameLayout = new QVBoxLayout(Frame);
    FrameEdit = new QLineEdit(Frame);
    frameLayout->addWidget(FrameEdit);
    FormEdit = new QLineEdit(&Form);
    layout->addWidget(Frame);
    layout->addWidget(FormEdit);
    // The parent decides where the shortcut counts: the list takes the frame as its widget, and
    // the action's window context extends that to the whole window around the frame.
    Actions = new TActionList(Frame);
    Action = new TAction(Actions);
    Action->SetShortCut(TextToShortCut(QStringLiteral("Shift+Ctrl+K")));
    Action->OnExecute = [this](TObject* Sender) {
      EXPECT_EQ(Sender, static_cast<TObject*>(Action));
      ++Fired;
    };
  }
};

// Qt delivers window shortcuts only in the active window, so this waits until the window is really
// shown and active. A failed assertion leaves just this function, and the calling test goes on.
void Activate(QWidget* Window) {
  Window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
  QApplication::setActiveWindow(Window);
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
}

TEST(ActionLists, AFramesShortcutWorksAnywhereInItsWindowOnly) {
  TFormWithFrame form;
  QWidget other;
  auto* otherEdit = new QLineEdit(&other);
  Activate(&form.Form);
  EXPECT_EQ(form.Actions->Widget(), form.Frame);
  EXPECT_EQ(form.Action->shortcutContext(), Qt::WindowShortcut);

  form.FrameEdit->setFocus();
  QTest::keyClick(form.FrameEdit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(form.Fired, 1) << "focus inside the frame";
  form.FormEdit->setFocus();
  QTest::keyClick(form.FormEdit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(form.Fired, 2) << "focus elsewhere in the form";
  QTest::keyClick(form.FormEdit, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(form.Fired, 2) << "another shortcut";

  // The form stays visible but is no longer active, which is the state in which its shortcut has
  // to stay silent.
  Activate(&other);
  otherEdit->setFocus();
  QTest::keyClick(otherEdit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(form.Fired, 2) << "never while another window is active";

  form.Action->setEnabled(false);
  Activate(&form.Form);
  QTest::keyClick(form.FormEdit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(form.Fired, 2) << "a disabled action takes no key";
}

TEST(ActionLists, IsShortCutAndExecute) {
  TFormWithFrame form;
  // IsShortCut does more than compare: on a match it runs the action, hence Fired is 1 at once.
  // The number is Ctrl 16384 + Shift 8192 + 75 for 'K' = 24651, the same shortcut that the form
  // sets from text.
  EXPECT_TRUE(form.Actions->IsShortCut(24651));
  EXPECT_EQ(form.Fired, 1);
  EXPECT_FALSE(form.Actions->IsShortCut(TShortCut(scCtrl | 'Q')));
  EXPECT_FALSE(form.Actions->IsShortCut(0));
  form.Action->setEnabled(false);
  // The shortcut matches but the action is disabled, so the answer is false and the handler does
  // not run.
  EXPECT_FALSE(form.Actions->IsShortCut(24651));
  EXPECT_EQ(form.Fired, 1);

  TAction bare;
  EXPECT_FALSE(bare.Execute()) << "no OnExecute";
  bare.OnExecute = [](TObject*) { throw Exception(QStringLiteral("handled by the hook")); };
  int hooked = 0;
  // The hook's lambda captures nothing, so it reaches the local counter through this static
  // pointer.
  static int* counter = nullptr;
  counter = &hooked;
  const THandleExceptionHook before = SetHandleExceptionHook([]() noexcept { ++*counter; });
  // trigger runs the handler inside Qt's signal delivery, where an exception must not get out; it
  // has to end in the hook instead.
  EXPECT_NO_THROW(bare.trigger());
  EXPECT_EQ(hooked, 1) << "an exception of OnExecute goes to the application's handler";
  // The old hook must come back before the test ends, or a later exception would count through a
  // pointer to a variable that is gone.
  SetHandleExceptionHook(before);
}

// Execute runs the update chain first, as the VCL's action: the list's OnUpdate, then the
// action's own unless the list handled it; it acts only while the action is then enabled.
TEST(ActionLists, ExecuteUpdatesFirstAndActsOnlyWhenEnabled) {
  struct Case {
    const char* What;
    bool ListHandles;    // the list's OnUpdate sets Handled
    bool ListEnables;    // the state the list's OnUpdate gives
    bool ActionEnables;  // the state the action's own OnUpdate gives
    const char* Calls;
    bool Runs;
  };
  // Without Handled the action's own update speaks last, so it can enable again what the list
  // disabled. With Handled it is not asked: in the fourth row it would enable the action, but the
  // list's false stands and the calls end at "list".
  const Case cases[] = {
      {"both enable", false, true, true, "list,action,execute", true},
      {"the action's own update disables", false, true, false, "list,action", false},
      {"the list disables, the action enables again", false, false, true, "list,action,execute", true},
      {"the list handles it and disables", true, false, true, "list", false},
      {"the list handles it and enables", true, true, false, "list,execute", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    QObject owner;
    auto* list = new TActionList(&owner);
    auto* action = new TAction(list);
    QStringList calls;
    list->OnUpdate = [&](TCustomAction* A, bool& Handled) {
      calls << QStringLiteral("list");
      A->SetEnabled(c.ListEnables);
      Handled = c.ListHandles;
    };
    action->OnUpdate = [&](TObject*) {
      calls << QStringLiteral("action");
      action->SetEnabled(c.ActionEnables);
    };
    action->OnExecute = [&](TObject*) { calls << QStringLiteral("execute"); };
    EXPECT_EQ(action->Execute(), c.Runs);
    EXPECT_EQ(calls.join(u','), QString::fromLatin1(c.Calls));
  }
}

// Both of the action's handlers raise the same counter, so 0 shows that neither ran after the
// delete.
TEST(ActionLists, AnActionFreedByTheListsUpdateGoesNoFurther) {
  QObject owner;
  auto* list = new TActionList(&owner);
  auto* action = new TAction(list);
  int runs = 0;
  action->OnExecute = [&](TObject*) { ++runs; };
  action->OnUpdate = [&](TObject*) { ++runs; };
  QPointer<TAction> watch(action);
  // The action is deleted while its own Execute is still running. Execute must therefore notice
  // this after the list's handler returns, and answer false without touching the action again.
  list->OnUpdate = [](TCustomAction* A, bool&) { delete A; };
  EXPECT_FALSE(action->Execute());
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(runs, 0);
}

// The list's OnExecute runs before the action's own handler, only for an enabled action, and
// Handled (or a raise) stops the execution there.
TEST(ActionLists, TheListsExecuteRunsFirstAndHandledStopsIt) {
  const struct {
    bool Enabled;
    bool ListHandles;
    bool ListRaises;
    bool Result;
    const char* Calls;
  } cases[] = {
      {true, false, false, true, "list,execute"},
      {true, true, false, true, "list"},
      {true, false, true, false, "list"},
      {false, false, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Calls);
    QObject owner;
    auto* list = new TActionList(&owner);
    auto* action = new TAction(list);
    action->SetEnabled(c.Enabled);
    QStringList calls;
    list->OnExecute = [&](TCustomAction* A, bool& Handled) {
      EXPECT_EQ(A, action);
      calls << QStringLiteral("list");
      if (c.ListRaises) throw Exception(QStringLiteral("raised"));
      Handled = c.ListHandles;
    };
    action->OnExecute = [&](TObject*) { calls << QStringLiteral("execute"); };
    EXPECT_EQ(action->Execute(), c.Result);
    EXPECT_EQ(calls.join(u','), QString::fromLatin1(c.Calls));
  }
}

TEST(ActionLists, PropertiesImagesAndGroups) {
  QWidget owner;
  // Declared after owner and so destroyed before it. In the other order the owner would delete a
  // child that lives on the stack.
  TActionList list(&owner);
  TVirtualImageList images(nullptr, 16, 16);
  images.AddNamed(QStringLiteral("Edit"), TPlaceholderImages::Icon(QStringLiteral("Edit")));
  auto* a = new TAction(&list);
  auto* b = new TAction(&list);
  auto* c = new TAction(&list);
  EXPECT_EQ(list.ActionCount(), 3);
  EXPECT_EQ(a->parent(), &list) << "the list owns its actions";
  // Each action is also added to the widget that owns the list, which is how Qt finds its
  // shortcut.
  EXPECT_EQ(owner.actions().size(), 3);

  a->SetCaption(QStringLiteral("&Edit"));
  a->SetHint(QStringLiteral("@Edit|Edits the item"));
  a->SetTag(7);
  a->SetStatusAction(saUnused);
  EXPECT_EQ(a->Caption(), QStringLiteral("&Edit"));
  EXPECT_EQ(a->toolTip(), QStringLiteral("@Edit|Edits the item"));
  EXPECT_EQ(a->Tag(), 7);
  EXPECT_EQ(a->StatusAction(), saUnused);

  // The index may be set before the list has images. The icon appears once SetImages gives them,
  // and goes again when the images are cleared, with the index left as it was.
  a->SetImageIndex(0);
  EXPECT_TRUE(a->icon().isNull()) << "no images yet";
  list.SetImages(&images);
  EXPECT_FALSE(a->icon().isNull());
  images.Clear();
  EXPECT_TRUE(a->icon().isNull()) << "the actions follow their images";

  // All three start in group 1 and c then moves to group 2. Checking b therefore unchecks a, while
  // c keeps its check.
  for (TCustomAction* x : {a, b, c}) x->SetGroupIndex(1);
  c->SetGroupIndex(2);
  a->SetChecked(true);
  c->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(c->Checked()) << "another group";

  // A deleted action takes itself off the list, so the count drops from 3 to 2.
  delete b;
  EXPECT_EQ(list.ActionCount(), 2);
  // Taking the action off its list also removes it from the owner's widget. The list no longer
  // owns it, so the test deletes it itself at the end.
  c->SetActionList(nullptr);
  EXPECT_EQ(list.ActionCount(), 1);
  EXPECT_EQ(owner.actions().size(), 1);
  delete c;
}

struct KeyCase {
  int QtKey;
  Qt::KeyboardModifiers Modifiers;
  uint16_t Key;
  TShiftState Shift;
};

TEST(KeyEvents, AKeyEventGivesTheShortCutOfItsKey) {
  // The keypad modifier selects the numpad code for a digit but does not appear in the shift
  // state, and both Return and Enter give VK_RETURN. Where Qt reports the shifted result, the key
  // behind it is wanted: a colon gives VK_OEM_1 and a back tab gives VK_TAB, each with ssShift
  // kept.
  const KeyCase cases[] = {
      {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, 'K', {ssShift, ssCtrl}},
      {Qt::Key_A, Qt::ControlModifier, 'A', {ssCtrl}},
      {Qt::Key_F12, Qt::NoModifier, VK_F12, {}},
      {Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier, VK_DELETE, {ssCtrl, ssAlt}},
      {Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD0 + 5, {}},
      {Qt::Key_Return, Qt::ControlModifier, VK_RETURN, {ssCtrl}},
      {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN, {}},
      {Qt::Key_Colon, Qt::ShiftModifier, VK_OEM_1, {ssShift}},
      {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB, {ssShift}},
      {Qt::Key_Up, Qt::NoModifier, VK_UP, {}},
      {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE, {}},
  };
  for (const KeyCase& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.QtKey, c.Modifiers);
    uint16_t key = 0;
    TShiftState shift;
    KeyEventToKey(event, key, shift);
    EXPECT_EQ(key, c.Key) << c.QtKey;
    EXPECT_EQ(shift, c.Shift) << c.QtKey;
    EXPECT_EQ(KeyEventToShortCut(event), ShortCut(c.Key, c.Shift)) << c.QtKey;
  }
  // A key without a known code gives 0, meaning no shortcut, even with Ctrl held; the modifier
  // alone must not produce a value.
  const QKeyEvent unknown(QEvent::KeyPress, Qt::Key_VolumeUp, Qt::ControlModifier);
  EXPECT_EQ(KeyEventToShortCut(unknown), 0);
}

}  // namespace
