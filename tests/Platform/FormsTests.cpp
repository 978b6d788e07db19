/*
 * Checks the dialog and form helpers in a process without a GUI application: result numbers, beep
 * hooks, the wait cursor and guarded calls. The hooks outlive the test that installs them, so each
 * test keeps the previous hook that the setter returns and puts it back at its end. In between,
 * the installed lambda records what reached it, and the test compares that record with the calls
 * it made.
 */
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Vcl/Forms.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace kyx;

namespace {

TEST(Forms, ModalResultsInTheVclsOrder) {
  // The position in this list is the expected number, so mrNone must be 0, mrClose 8 and
  // mrYesToAll 14; reordering the list changes what is tested.
  const TModalResult results[] = {mrNone, mrOk,    mrCancel,   mrAbort,    mrRetry, mrIgnore,  mrYes,     mrNo,
                                  mrClose, mrHelp, mrTryAgain, mrContinue, mrAll,   mrNoToAll, mrYesToAll};
  for (int i = 0; i < int(std::size(results)); ++i) EXPECT_EQ(results[i], i);
}

TEST(Forms, MessageBeepGoesThroughTheHook) {
  int beeps = 0;
  // Starts at a value other than 0x30, so the check below passes only if the argument reached the
  // hook.
  unsigned lastType = 99;
  const TMessageBeepProc before = SetMessageBeepProc([&](unsigned Type) {
    ++beeps;
    lastType = Type;
  });
  MessageBeep();
  MessageBeep(0x30);
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(lastType, 0x30u);
  // The lambda refers to locals of this test, so it must be gone before they are.
  SetMessageBeepProc(before);
  MessageBeep();  // the default: nothing without a GUI application, and no crash
  EXPECT_EQ(beeps, 2);
}

TEST(Forms, ToneBeepGoesThroughItsOwnHook) {
  QStringList tones;
  int beeps = 0;
  // Counts message beeps only to show that a tone does not end up in this hook as well.
  const TMessageBeepProc beepBefore = SetMessageBeepProc([&](unsigned) { ++beeps; });
  const TToneBeepProc before = SetToneBeepProc(
      [&](unsigned Frequency, unsigned Duration) { tones << QStringLiteral("%1/%2").arg(Frequency).arg(Duration); });
  ToneBeep(440, 140);
  EXPECT_EQ(tones, QStringList{QStringLiteral("440/140")});
  EXPECT_EQ(beeps, 0);
  SetToneBeepProc(before);
  SetMessageBeepProc(beepBefore);
  ToneBeep(440, 140);  // the default: nothing without a GUI application, and no crash
  EXPECT_EQ(tones.size(), 1);
}

TEST(Forms, NoCursorChangesWithoutAGuiApplication) {
  EXPECT_EQ(Screen().Cursor(), crDefault);
  {
    TWaitCursorGuard guard;
    EXPECT_EQ(Screen().Cursor(), crDefault);
  }
  EXPECT_EQ(Screen().Cursor(), crDefault);
  EXPECT_TRUE(Application().HintShortCuts());
  EXPECT_EQ(Application().MainForm(), nullptr);
}

TEST(Forms, GuardedCallsNeverLetAnExceptionThrough) {
  // Without the application's hook: the silent abort is dropped, others are logged.
  const THandleExceptionHook before = SetHandleExceptionHook(nullptr);
  EXPECT_NO_THROW(CallGuarded([] { throw EAbort(); }));
  EXPECT_NO_THROW(CallGuarded([] { throw Exception(QStringLiteral("logged")); }));
  EXPECT_NO_THROW(CallGuarded([] { throw 42; }));
  // An empty call has nothing to run and must return quietly.
  EXPECT_NO_THROW(CallGuarded({}));

  // The hook below captures nothing, so the list it fills has to be static; clearing it keeps a
  // repeated run in the same process from seeing old entries.
  static QStringList handled;
  handled.clear();
  SetHandleExceptionHook([]() noexcept {
    try {
      // Rethrows the exception being handled, which works only while CallGuarded is still inside
      // its catch block; with none active the program would terminate. The catch-all below keeps
      // anything from leaving this noexcept lambda.
      throw;
    } catch (const Exception& e) {
      handled << e.Message();
    } catch (...) {
      handled << QStringLiteral("other");
    }
  });
  bool ran = false;
  CallGuarded([&ran] { ran = true; });
  CallGuarded([] { throw Exception(QStringLiteral("one")); });
  CallGuarded([] { throw 1; });
  EXPECT_TRUE(ran);
  // Two entries for three calls: the one that ran normally must not reach the hook.
  EXPECT_EQ(handled, (QStringList{QStringLiteral("one"), QStringLiteral("other")}));
  SetHandleExceptionHook(before);
}

}  // namespace
