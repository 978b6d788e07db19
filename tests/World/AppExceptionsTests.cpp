/*
 * Checks that exceptions thrown in queued calls, slots, timer ticks and platform handlers end up
 * as error messages instead of escaping, and that shell result codes turn into readable texts. A
 * message recorder has to exist before the guarded code runs, since the tests read the reported
 * texts from it. Queued calls wait for RunQueued to turn the event loop. EAbort is the exception
 * that ends a call without any report.
 */
#include "World/AppExceptions.h"

#include "MessageRecorder.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Windows/ShellApi.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "support/ShellOpenRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace kyx::test {
namespace {

// Runs the queued calls that are due.
void RunQueued() { QCoreApplication::processEvents(); }

TEST(AppExceptionsGuard, QueuedCallsReportExceptionsOnceAndAbortsNever) {
  TMessageRecorder<TErrorDialogMessage> errors;
  QObject context;
  bool ran = false;
  QueueGuardedCall(&context, [&ran] {
    ran = true;
    throw EAbort();
  });
  // Queued behind a call that throws, so its report also shows that the first exception did not
  // stop the queue.
  QueueGuardedCall(&context, [] { throw EKvToolsException(QStringLiteral("Nothing to rename")); });
  EXPECT_FALSE(ran) << "queued, not run at once";
  RunQueued();
  EXPECT_TRUE(ran);
  EXPECT_EQ(errors.Texts(), QStringList{QStringLiteral("Nothing to rename")});
  RunQueued();
  EXPECT_EQ(errors.Texts().size(), 1) << "reported once";
}

TEST(AppExceptionsGuard, AQueuedCallOfAGoneContextIsDropped) {
  bool ran = false;
  auto context = std::make_unique<QObject>();
  QueueGuardedCall(context.get(), [&ran] { ran = true; });
  // The context goes while the call is still waiting; the call must then not run, as its captures
  // may be gone with the context.
  context.reset();
  RunQueued();
  EXPECT_FALSE(ran);
}

TEST(AppExceptionsGuard, SlotsAndTimerTicks) {
  TMessageRecorder<TErrorDialogMessage> errors;
  QTimer timer;
  int ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, &timer, GuardedSlot([&ticks] {
                     ++ticks;
                     throw EKvToolsException(QStringLiteral("tick failed"));
                   }));
  // Emits the signal directly, so the tick happens inside this call and the timer need not be
  // started or waited for.
  QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(errors.Texts(), QStringList{QStringLiteral("tick failed")});

  // A slot with arguments gets them.
  QObject sender;
  QString seen;
  QObject::connect(&sender, &QObject::objectNameChanged, &sender,
                   GuardedSlot([&seen](const QString& Name) { seen = Name; }));
  sender.setObjectName(QStringLiteral("named"));
  EXPECT_EQ(seen, QStringLiteral("named"));

  // The recorder still holds the one text from the tick, so the count stays at 1.
  GuardedCall([] { throw EAbort(); });
  EXPECT_EQ(errors.Texts().size(), 1) << "the silent abort stays silent";
}

TEST(AppExceptionsGuard, PlatformHandlersReachTheApplicationsHandler) {
  TMessageRecorder<TErrorDialogMessage> errors;
  InitializeAppExceptions();
  CallGuarded([] { throw EKvToolsException(QStringLiteral("from an action")); });
  CallGuarded([] { throw EAbort(); });
  // From here on the application's handler is detached, so the next exception is still caught but
  // does not reach the recorder.
  FinalizeAppExceptions();
  CallGuarded([] { throw EKvToolsException(QStringLiteral("after shutdown: only logged")); });
  EXPECT_EQ(errors.Texts(), QStringList{QStringLiteral("from an action")});
}

// The shell's codes and the messages the user reads for them.
TEST(ShellOpenMessages, CodesOfTheFakeAndTheDefault) {
  struct Case {
    int Code;
    const char* Message;
  };
  TempDir dir;
  const QString missing = dir.Path() + QStringLiteral("/missing.txt");
  // The default opener is asked about a file that does not exist and gives 2, whose text is the
  // same as for SE_ERR_FNF.
  const Case fromDefault = {DefaultShellOpen(missing), "The specified file was not found."};
  EXPECT_EQ(fromDefault.Code, 2);
  EXPECT_EQ(ShellExecuteErrorMsg(fromDefault.Code), QString::fromLatin1(fromDefault.Message));

  TShellOpenRecorder shell(SE_ERR_NOASSOC);
  const Case table[] = {
      {SE_ERR_FNF, "The specified file was not found."},
      {SE_ERR_PNF, "The specified path was not found."},
      {SE_ERR_NOASSOC, "There is no application associated with the given filename extension."},
  };
  for (const Case& c : table) {
    shell.SetAnswer(c.Code);
    const int code = ShellOpen(missing);
    // Codes up to 32 are errors and larger ones mean success, as with the Windows ShellExecute
    // call.
    EXPECT_LE(code, 32);
    EXPECT_EQ(ShellExecuteErrorMsg(code), QString::fromLatin1(c.Message));
  }
  shell.SetAnswer(SE_OK);
  // The same missing path now succeeds, since the recorder gives the answer and nothing is opened.
  EXPECT_GT(ShellOpen(missing), 32);
}

}  // namespace
}  // namespace kyx::test
