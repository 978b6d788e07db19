/*
 * Tests deferred calls on the main thread's event loop and the walk over the children of a
 * QObject. The postponing tests queue callbacks that write into local variables, then turn the
 * loop themselves, once with processEvents or repeatedly through SpinUntil, because a queued
 * callback cannot run while the test body holds the thread. The walking tests build small
 * parent-child trees and compare the recorded names, so they check both which objects are reached
 * and in what order.
 */
#include "World/Kyx.Utilities.h"

#include "Platform/Rtl/SysUtils.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace kyx {
namespace {

// Runs the event loop until Done() holds or a generous guard timer expires.
template <typename Pred>
bool SpinUntil(Pred Done) {
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (Done()) loop.quit();
  });
  guard.start(10000);
  poll.start(1);
  // Tested before the loop starts, so a condition that already holds costs no wait.
  if (!Done()) loop.exec();
  // Asks again instead of remembering why the loop ended: after the guard timer quits it, an unmet
  // condition gives false.
  return Done();
}

TEST(KyxUtilities, PostponeWithoutDelayRunsAfterTheCurrentEvent) {
  std::vector<int> order;
  Utils::Postpone(0, [&] { order.push_back(1); });
  Utils::Postpone(0, [&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());  // returned before running
  // A single pass must run both callbacks, in the order they were queued.
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(KyxUtilities, PostponeWithDelayRunsOnTheMainThread) {
  bool ran = false;
  QThread* ranOn = nullptr;
  Utils::Postpone(5, [&] {
    ran = true;
    ranOn = QThread::currentThread();
  });
  EXPECT_FALSE(ran);
  ASSERT_TRUE(SpinUntil([&] { return ran; }));
  EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(KyxUtilities, PostponeFromAnotherThread) {
  std::atomic<int> runs{0};
  QThread* ranOn[2] = {nullptr, nullptr};
  std::thread worker([&] {
    // The old value of the counter picks the slot, so the first callback fills slot 0 and the
    // second slot 1, whichever comes first.
    Utils::Postpone(0, [&] { ranOn[runs++] = QThread::currentThread(); });
    Utils::Postpone(3, [&] { ranOn[runs++] = QThread::currentThread(); });
  });
  // The worker has ended before the main loop turns, so the 3 ms delay must not depend on a timer
  // or event loop of that thread.
  worker.join();
  ASSERT_TRUE(SpinUntil([&] { return runs == 2; }));
  EXPECT_EQ(ranOn[0], QCoreApplication::instance()->thread());
  EXPECT_EQ(ranOn[1], QCoreApplication::instance()->thread());
}

TEST(KyxUtilities, PostponedExceptionDoesNotEscape) {
  bool later = false;
  Utils::Postpone(0, [] { throw EConvertError(QStringLiteral("boom")); });
  // An int shares no base with the library's exceptions, so a handler for exception classes alone
  // would let it through.
  Utils::Postpone(0, [] { throw 42; });
  Utils::Postpone(0, [&] { later = true; });
  EXPECT_NO_THROW(QCoreApplication::processEvents());
  EXPECT_TRUE(later);
}

// A component kind to look for.
class TMarked : public QObject {
public:
  explicit TMarked(const QString& Name, QObject* Parent) : QObject(Parent) { setObjectName(Name); }
};

TEST(KyxUtilities, ForAllComponentsOf) {
  QObject root;
  auto* a = new TMarked(QStringLiteral("a"), &root);
  auto* b = new QObject(&root);
  new TMarked(QStringLiteral("b1"), b);  // below a component of another kind: never reached
  auto* c = new TMarked(QStringLiteral("c"), &root);
  // Sits below a matching component, so it is reached only by the recursive walk, right after its
  // parent and before d.
  new TMarked(QStringLiteral("c1"), c);
  new TMarked(QStringLiteral("d"), &root);
  (void)a;

  QStringList seen;
  const std::function<void(TMarked*)> collect = [&](TMarked* M) { seen << M->objectName(); };
  TComponentHelper(root).ForAllComponentsOf<TMarked>(collect, false);
  EXPECT_EQ(seen, (QStringList{"a", "c", "d"}));
  seen.clear();
  TComponentHelper(root).ForAllComponentsOf<TMarked>(collect, true);
  EXPECT_EQ(seen, (QStringList{"a", "c", "c1", "d"}));
}

TEST(KyxUtilities, ForAllComponentsOfSurvivesDeletion) {
  QObject root;
  new TMarked(QStringLiteral("a"), &root);
  auto* b = new TMarked(QStringLiteral("b"), &root);
  new TMarked(QStringLiteral("b1"), b);
  new TMarked(QStringLiteral("c"), &root);
  QStringList seen;
  TComponentHelper(root).ForAllComponentsOf<TMarked>(
      [&](TMarked* M) {
        seen << M->objectName();
        // Deleting b also deletes its child b1, so the recursive walk may visit neither and must
        // still go on to c.
        if (M->objectName() == "a") delete b;  // a later sibling goes during the walk
      },
      true);
  EXPECT_EQ(seen, (QStringList{"a", "c"}));
}

}  // namespace
}  // namespace kyx
