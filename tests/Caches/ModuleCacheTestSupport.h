// Test support of the module cache: a tiny line explorer that stands in for the grammar, a
// cache whose modules are named texts held in memory, and a fixture that starts what the
// cache needs (languages, explorer registry, timer pool, debug options).
//
// The line explorer reads one item per non-empty line:
//   class TB(TA)      a class TB with ancestor TA (top level); its lines reach its last member
//   ctor Create       a constructor of the last class
//   method Foo        a procedure of the last class
//   func Bar          a function of the last class
//   delegate TProc    a procedural type (top level)
//   !error text       a parse message (error) in that line
//   @block            waits until the test opens the gate (or the parse is asked to stop)
//   @hold             waits until the test opens the gate, deaf to a stop request
//   @throw            raises an exception
//   anything else     an item named by the trimmed line
#pragma once

#include "Caches/ModuleCaches.h"
#include "Common/JarnexLog.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "World/Timers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kyx::test {

// The gate that "@block" lines wait at.
struct TParseGate {
  std::mutex Mutex;
  std::condition_variable Condition;
  bool Open = false;
  int Waiting = 0;  // parses that reached the gate
  std::atomic<int> Parses{0};
  std::atomic<bool> StoppedAtGate{false};

  void Reset() {
    std::lock_guard<std::mutex> lock(Mutex);
    Open = false;
    Waiting = 0;
    Parses = 0;
    StoppedAtGate = false;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(Mutex);
      Open = true;
    }
    Condition.notify_all();
  }
  int WaitingCount() {
    std::lock_guard<std::mutex> lock(Mutex);
    return Waiting;
  }
};

inline TParseGate& ParseGate() {
  static TParseGate gate;
  return gate;
}

class TLineExplorer : public TModuleExplorer {
public:
  static std::unique_ptr<TLineExplorer> Create() {
    return CreateExplorer(std::unique_ptr<TLineExplorer>(new TLineExplorer()));
  }
  static TSourceLanguageKind LanguageKind() { return lanPascal; }
  TSourceLanguageKind GetLanguageKind() const override { return LanguageKind(); }

protected:
  void DoRefresh(TStrings* Code, bool) override {
    ParseGate().Parses.fetch_add(1);
    Clear();
    TClassItem* lastClass = nullptr;
    for (int i = 0; i < Code->Count(); ++i) {
      bool stop = false;
      if (OnProgress) OnProgress(this, i + 1, stop);
      if (stop) return;
      const QString line = Code->Get(i).trimmed();
      if (line.isEmpty()) continue;
      const QString word = line.section(QLatin1Char(' '), 0, 0);
      const QString rest = line.section(QLatin1Char(' '), 1).trimmed();
      if (line == QLatin1String("@block")) {
        if (!WaitAtGate(true)) return;
      } else if (line == QLatin1String("@hold")) {
        WaitAtGate(false);
      } else if (line == QLatin1String("@throw")) {
        throw Exception(QStringLiteral("explorer failure"));
      } else if (word == QLatin1String("class")) {
        auto* cls = TCodeItem::NewChild<TClassItem>(Module());
        const int open = rest.indexOf(QLatin1Char('('));
        cls->SetName(open < 0 ? rest : rest.left(open));
        if (open >= 0) cls->SetAncestor(rest.mid(open + 1).chopped(1));
        cls->SetLineNr(i);
        lastClass = cls;
      } else if ((word == QLatin1String("ctor") || word == QLatin1String("method") || word == QLatin1String("func")) &&
                 lastClass) {
        auto* m = TCodeItem::NewChild<TMethodItem>(lastClass);
        m->SetName(rest);
        m->SetMethodKind(word == QLatin1String("ctor")     ? mkConstructor
                         : word == QLatin1String("method") ? mkProcedure
                                                           : mkFunction);
        m->SetLineNr(i);
        lastClass->SetEndLine(i);
      } else if (word == QLatin1String("delegate")) {
        auto* d = TCodeItem::NewChild<TDelegateItem>(Module());
        d->SetName(rest);
        d->SetLineNr(i);
      } else if (word == QLatin1String("!error")) {
        Errors()->AddMessage(rest, i + 1, 1, smtError);
      } else {
        auto item = TCodeItem::NewItem<TCodeItem>();
        item->SetName(line);
        item->SetLineNr(i);
        Module()->InsertChild(std::move(item));
      }
    }
    // The module holds every line.
    Module()->SetLineNr(0);
    Module()->SetEndLine(std::max(0, Code->Count() - 1));
  }

private:
  // False when the parse was asked to stop while it waited.
  bool WaitAtGate(bool HearStop) {
    TParseGate& gate = ParseGate();
    std::unique_lock<std::mutex> lock(gate.Mutex);
    ++gate.Waiting;
    gate.Condition.notify_all();
    while (!gate.Open) {
      gate.Condition.wait_for(lock, std::chrono::milliseconds(5));
      bool stop = false;
      lock.unlock();
      if (OnProgress && HearStop) OnProgress(this, 0, stop);
      lock.lock();
      if (stop) {
        gate.StoppedAtGate = true;
        return false;
      }
    }
    return true;
  }
};

class TLineOptions : public TModuleExplorerOptions {
public:
  TLineOptions() { SetFileExtensions(QStringLiteral("pas")); }
  static std::unique_ptr<TModuleExplorerOptions> Create() { return std::make_unique<TLineOptions>(); }
  static TSourceLanguageKind LanguageKind() { return lanPascal; }
};

// An entry that keeps its name, and notes the thread it is freed on.
class TTestModuleInfo : public TModuleInfo {
public:
  TTestModuleInfo(int32_t AID, const QString& AName) : TModuleInfo(AID), FName(AName) { SetModuleName(AName); }
  QString GetModuleName() const override { return FName; }
  void SetModuleName(const QString& Value) override {
    TModuleInfo::SetModuleName(Value);
    FName = Value;
  }
  static std::atomic<int>& Freed() {
    static std::atomic<int> n{0};
    return n;
  }
  static std::atomic<int>& FreedOffMainThread() {
    static std::atomic<int> n{0};
    return n;
  }

protected:
  ~TTestModuleInfo() override {
    Freed().fetch_add(1);
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
      FreedOffMainThread().fetch_add(1);
  }

private:
  QString FName;
};

// A cache of named texts: GetModuleCode hands out the text stored for the module's name.
class TTextModuleCache : public TModuleCache {
public:
  const char* ClassName() const override { return "TTextModuleCache"; }

  // Adds (or replaces the text of) a module; a new entry joins the cache in msModified.
  TModuleInfo* AddText(const QString& Name, const QString& Text) {
    FTexts[Name.toLower()] = Text;
    TModuleInfo* info = GetModuleInfoOnName(Name);
    if (!info) info = AddModuleInfo(new TTestModuleInfo(++FLastID, Name));
    return info;
  }
  void SetText(const QString& Name, const QString& Text) { FTexts[Name.toLower()] = Text; }
  // Adds a module whose text is the lines given, parsed at once.
  TModuleInfo* AddParsed(const QString& Name, const QString& Text) {
    TModuleInfo* info = AddText(Name, Text);
    ImmediateRefresh(info);
    return info;
  }

  QString GetModuleCode(TModuleInfo* Info) override {
    ++FetchCount;
    FetchedNames.append(Info->ModuleName());
    if (UnreadableNames.contains(Info->ModuleName())) {
      Info->SetUnsupportedEncoding(true);
      return QString();
    }
    return FTexts.value(Info->ModuleName().toLower());
  }
  TModuleInfo* ReferToModuleInfo(const QString& ModuleName) override {
    TModuleCacheLock lock(this);
    return GetModuleInfoOnName(ModuleName);
  }
  using TModuleCache::ReferToModuleInfo;
  int TerminateWaitMS() const override { return StopWaitMS; }

  int FetchCount = 0;
  QStringList FetchedNames;
  QStringList UnreadableNames;
  int StopWaitMS = TerminateWaitDelay;

private:
  QMap<QString, QString> FTexts;
  int32_t FLastID = 0;
};

// Runs the event loop (which lets the cache's window, idle swap and timers work) until Cond
// holds; False when it still does not hold after MaxMS (a guard against a hang, not a measure).
inline bool RunEventsUntil(const std::function<bool()>& Cond, int MaxMS = 30000) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!Cond()) {
    if (elapsed.elapsed() > MaxMS) return false;
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Runs the event loop for a few rounds, so that posted messages and idle handling happen.
inline void RunEventsFor(int Rounds) {
  for (int i = 0; i < Rounds; ++i) {
    QEventLoop loop;
    QTimer::singleShot(2, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

// The names of a tree's top-level items.
inline QStringList ItemNames(const TModuleItem* Module) {
  QStringList names;
  for (int i = 0; i < Module->ChildCount(); ++i) names.append(Module->Children(i)->Name());
  return names;
}

class ModuleCacheFixture : public ::testing::Test {
protected:
  // WithThread: whether the cache runs its worker; AppEvents: whether it swaps when idle.
  void StartCache(bool WithThread, bool AppEvents) {
    DebugOptions().SetCreateThread(WithThread);
    DebugOptions().SetAppEvents(AppEvents);
    DebugOptions().SetBkGndParsing(true);
    Cache = TModuleCache::CreateCache<TTextModuleCache>();
    Texts = static_cast<TTextModuleCache*>(Cache.get());
  }

  void SetUp() override {
    InitializeSourceLanguages();
    FinalizeModuleExplorers();
    InitializeModuleExplorers();
    ExplorerRegistry->RegisterExplorerOptions(OptionsClassOf<TLineOptions>());
    ExplorerRegistry->RegisterExplorer(ExplorerClassOf<TLineExplorer>());
    InitializeTimers();
    ParseGate().Reset();
    TTestModuleInfo::Freed() = 0;
    TTestModuleInfo::FreedOffMainThread() = 0;
    FSavedDelay = ModCacheReparseDelay.load();
  }

  void TearDown() override {
    ParseGate().Release();
    Cache.reset();
    SetMouseCaptureQuery(nullptr);
    ModCacheReparseDelay = FSavedDelay;
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
    DebugOptions().SetBkGndParsing(true);
    FinalizeTimers();
    FinalizeModuleExplorers();
    FinalizeSourceLanguages();
    SetTickCountSource({});
  }

  std::unique_ptr<TModuleCache> Cache;
  TTextModuleCache* Texts = nullptr;

private:
  int32_t FSavedDelay = 5000;
};

}  // namespace kyx::test
