// Letting go of an entry's tree: the links that reach into it from outside (and out of it) are
// cleared at once on the main thread, and the tree itself is freed by the cache's worker, so
// the main thread never waits for a large tree to be freed.
#include "Caches/ModuleCaches.h"
#include "ModuleCacheTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace kyx::test {
namespace {

// An item that notes the thread it is freed on.
class TFreeNotingItem : public TCodeItem {
public:
  ~TFreeNotingItem() override {
    std::lock_guard<std::mutex> lock(Mutex());
    FreedOn() = std::this_thread::get_id();
    Freed() = true;
  }
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static bool& Freed() {
    static bool b = false;
    return b;
  }
  static std::thread::id& FreedOn() {
    static std::thread::id id;
    return id;
  }
  static bool WasFreed() {
    std::lock_guard<std::mutex> lock(Mutex());
    return Freed();
  }
  static std::thread::id Thread() {
    std::lock_guard<std::mutex> lock(Mutex());
    return FreedOn();
  }
  static void Reset() {
    std::lock_guard<std::mutex> lock(Mutex());
    Freed() = false;
    FreedOn() = std::thread::id();
  }
};

class TreeDisposalTest : public ModuleCacheFixture {
protected:
  void SetUp() override {
    ModuleCacheFixture::SetUp();
    ModCacheReparseDelay = 0;  // the timer pool's next tick
    TFreeNotingItem::Reset();
  }

  // A parsed module with a class and an item that notes where it is freed.
  TModuleInfo* AddModule(const QString& Name) {
    TModuleInfo* info = Texts->AddParsed(Name, QStringLiteral("class TA\nmethod Foo\nclass TB(TA)\nmethod Bar"));
    TCodeItem::NewChild<TFreeNotingItem>(info->Module())->SetName(QStringLiteral("noting"));
    return info;
  }
  static TCodeItem* FirstClass(TModuleItem* Module) {
    for (int i = 0; i < Module->ChildCount(); ++i)
      if (Module->Children(i)->Kind() == ckClass) return Module->Children(i);
    return nullptr;
  }
};

TEST_F(TreeDisposalTest, ATreeLetGoOfWhileTheWorkerRunsLosesItsOutsideLinksAtOnceAndIsFreedByTheWorker) {
  StartCache(true, true);
  TModuleInfo* info = AddModule(QStringLiteral("a.pas"));
  TCodeItem* cls = FirstClass(info->Module());
  ASSERT_NE(cls, nullptr);
  TCodeItem* method = cls->Children(0);
  // Links held outside the tree (by views and editors on the main thread) into it...
  TItemLink<TModuleItem> toModule;
  toModule = info->Module();
  TItemLink<TCodeItem> toMethod;
  toMethod = method;
  auto edited = TCodeItem::NewItem<TCodeItem>();
  edited->SetParentRef(cls);
  // ... and a link the tree holds to an item outside it.
  auto outside = TCodeItem::NewItem<TCodeItem>();
  method->SetParentRef(outside.get());
  ASSERT_TRUE(outside->HasLinks());

  info->SetModule(nullptr);

  EXPECT_EQ(toModule.Get(), nullptr);
  EXPECT_EQ(toMethod.Get(), nullptr);
  EXPECT_EQ(edited->ParentRef(), nullptr);
  EXPECT_FALSE(outside->HasLinks()) << "the tree's own link out was left for the worker to undo";
  // The main thread goes on with links of its own while the worker frees the tree.
  TModuleInfo* other = AddModule(QStringLiteral("b.pas"));
  for (int i = 0; i < 1000; ++i) {
    toMethod = FirstClass(other->Module());
    outside->SetParentRef(toMethod.Get());
    edited->SetParentRef(outside.get());
    toMethod.Clear();
  }
  ASSERT_TRUE(RunEventsUntil([] { return TFreeNotingItem::WasFreed(); }));
  EXPECT_NE(TFreeNotingItem::Thread(), std::this_thread::get_id()) << "freed on the main thread";
}

TEST_F(TreeDisposalTest, AHolderKeepsTheTreeAndItsLinksUntilItLetsGo) {
  StartCache(true, true);
  TModuleInfo* info = AddModule(QStringLiteral("a.pas"));
  TItemLink<TCodeItem> toClass;
  toClass = FirstClass(info->Module());
  std::shared_ptr<TModuleItem> held = info->ModulePtr();
  info->SetModule(nullptr);
  EXPECT_NE(toClass.Get(), nullptr);
  EXPECT_FALSE(TFreeNotingItem::WasFreed());
  held.reset();
  EXPECT_EQ(toClass.Get(), nullptr);
  ASSERT_TRUE(RunEventsUntil([] { return TFreeNotingItem::WasFreed(); }));
  EXPECT_NE(TFreeNotingItem::Thread(), std::this_thread::get_id());
}

TEST_F(TreeDisposalTest, WithoutAWorkerATreeIsFreedAtOnce) {
  StartCache(false, false);
  TModuleInfo* info = AddModule(QStringLiteral("a.pas"));
  TItemLink<TCodeItem> toClass;
  toClass = FirstClass(info->Module());
  info->SetModule(nullptr);
  EXPECT_EQ(toClass.Get(), nullptr);
  EXPECT_TRUE(TFreeNotingItem::WasFreed());
  EXPECT_EQ(TFreeNotingItem::Thread(), std::this_thread::get_id());
}

TEST_F(TreeDisposalTest, TreesStillQueuedWhenTheCacheStopsAreFreedOnTheMainThread) {
  StartCache(true, true);
  TModuleInfo* info = AddModule(QStringLiteral("a.pas"));
  // The worker waits inside a parse, so it cannot free the tree before the stop cuts it short.
  Texts->AddText(QStringLiteral("b.pas"), QStringLiteral("@block"));
  ASSERT_TRUE(RunEventsUntil([] { return ParseGate().WaitingCount() >= 1; }));
  info->SetModule(nullptr);
  EXPECT_FALSE(TFreeNotingItem::WasFreed());
  Cache.reset();
  EXPECT_TRUE(TFreeNotingItem::WasFreed());
  EXPECT_EQ(TFreeNotingItem::Thread(), std::this_thread::get_id());
}

}  // namespace
}  // namespace kyx::test
