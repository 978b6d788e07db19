// The module cache: one parsed tree per source module, kept current while the user types.
//
// Every cached module has an entry (TModuleInfo) that holds its current tree, its parse
// messages and metrics hints, its state in the re-parse cycle and a per-module edit lock. A
// background worker (TModuleRefreshThread) parses changed modules from code snapshots that
// the main thread hands out; the finished tree waits beside the entry and is swapped in on the
// main thread when the application is idle and nobody holds the entry's edit lock.
//
// Threads. Everything runs on the main thread except the worker's loop. The worker talks to
// the main thread only through the cache's message window (posted messages, handled in
// WndProc), and touches entries only inside the cache lock. Trees are owned by the main
// thread once they are handed over; whatever the worker must let go of that belongs to the
// main thread (an entry whose last reference it held, a stale reparsed tree) is handed back
// and freed there.
//
// Trees are held through std::shared_ptr: whoever took items from a tree may keep the tree
// alive (ModulePtr) while the cache swaps a newer one in.
//
// Lock order: the cache lock before the parsing lock, never the other way round.
#pragma once

#include "Engine/CodeItemModels.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kyx {

class TClassItem;
class TLanguageObserver;
class TMethodItem;
class TModuleCache;
class TModuleExplorer;
class TModuleRefreshThread;
class TOneShotTimer;
class TTypeLocationList;
enum TClassAspect : uint8_t;

// --- states and messages ---------------------------------------------------------------------

// The re-parse cycle of an entry; states compare by their order.
enum TModuleInfoState : uint8_t {
  msModified,       // the source is newer than the tree; the code must be fetched
  msDelayModified,  // the source changed; fetching waits for the re-parse delay
  msCodeAssigned,   // a code snapshot waits for the worker
  msParsing,        // the worker parses the snapshot
  msReparsed,       // a new tree waits to be swapped in
  msSynchronized,   // the tree matches the source
  msUnavailable,    // no source text could be read
  msDestroyed,      // the entry left the cache (terminal)
};

// The enumerator's name ("msParsing").
QString ToString(TModuleInfoState State);

// What happened to the module list.
enum TOperation : uint8_t { opInsert, opRemove };

// The private messages of the cache's window.
inline constexpr uint32_t WM_USER = 1024;
inline constexpr uint32_t WM_MODULECACHEFIRST = WM_USER;
inline constexpr uint32_t WM_PROVIDECODE = WM_MODULECACHEFIRST;
inline constexpr uint32_t WM_MODULESTATECHANGE = WM_USER + 1;
inline constexpr uint32_t WM_MODULELISTCHANGE = WM_USER + 2;
inline constexpr uint32_t WM_MODULEREPARSED = WM_USER + 3;
inline constexpr uint32_t WM_MODULECACHELAST = WM_MODULEREPARSED;

// One posted message.
struct TCacheMessage {
  uint32_t Msg = 0;
  intptr_t WParam = 0;
  intptr_t LParam = 0;
};

// Timing of the worker and of the stop sequence, in milliseconds.
inline constexpr int IdleSleepDelay = 5000;
inline constexpr int LockedCodeSleepDelay = 2000;
inline constexpr int TerminateWaitDelay = 5000;
// A code-provision pass ends once the snapshots it handed out reach this many characters.
inline constexpr int ProvideCodeBudget = 250000;

// The re-parse delay given to new delay timers (ms).
extern std::atomic<int32_t> ModCacheReparseDelay;

// Whether a window holds the mouse capture (the user drags): a re-parsed tree is not swapped
// in meanwhile. The forms layer installs the answer; without one (no GUI) the answer is never.
using TMouseCaptureQuery = bool (*)();
void SetMouseCaptureQuery(TMouseCaptureQuery Query);
// The answer installed; nullptr when none is.
TMouseCaptureQuery GetMouseCaptureQuery();
// The debug-log category of the cache's traces, and a trace in it.
extern std::atomic<uint32_t> ModuleCacheTraceCat;
void TraceModuleCache(const QString& Msg);

// --- counted objects -------------------------------------------------------------------------

// An object that lives while someone holds a reference. A new object holds one.
class TRefCountedObject : public TObject {
public:
  TRefCountedObject() = default;
  void AddRef() { FRefCount.fetch_add(1, std::memory_order_relaxed); }
  // Frees the object when the last reference goes.
  void ReleaseRef();
  int RefCount() const { return FRefCount.load(std::memory_order_acquire); }

protected:
  ~TRefCountedObject() override;

private:
  friend class TModuleCache;  // releases the worker's last references on the main thread
  std::atomic<int32_t> FRefCount{1};
};

// The cache lock, shared by the cache and its worker: re-entrant for the owning thread.
class TRefCntCriticalSection : public TRefCountedObject {
public:
  void Enter() { FSection.lock(); }
  void Leave() { FSection.unlock(); }

private:
  std::recursive_mutex FSection;
};

// An event the worker waits on.
class TRefCntEvent : public TRefCountedObject {
public:
  TRefCntEvent(bool ManualReset, bool InitialState) : FManualReset(ManualReset), FSignaled(InitialState) {}
  void Signal();
  void Reset();
  // Waits at most TimeoutMS for the event; True when it was signalled. An auto-reset event
  // is reset by the wait that sees it.
  bool WaitFor(int TimeoutMS);

private:
  std::mutex FMutex;
  std::condition_variable FCondition;
  const bool FManualReset;
  bool FSignaled;
};

// Holds one reference on a counted object for its lifetime.
template <class T>
class TRefHolder {
public:
  TRefHolder() = default;
  // Takes a new reference on Obj (nil allowed).
  explicit TRefHolder(T* Obj) : FObj(Obj) {
    if (FObj) FObj->AddRef();
  }
  TRefHolder(const TRefHolder&) = delete;
  TRefHolder& operator=(const TRefHolder&) = delete;
  ~TRefHolder() { Reset(); }
  void Reset() {
    if (FObj) std::exchange(FObj, nullptr)->ReleaseRef();
  }
  T* Get() const { return FObj; }
  T* operator->() const { return FObj; }
  explicit operator bool() const { return FObj != nullptr; }

private:
  T* FObj = nullptr;
};

// --- module infos ----------------------------------------------------------------------------

// One cached module.
class TModuleInfo : public TRefCountedObject {
public:
  // An entry with an empty tree, state msModified and an unknown time stamp.
  explicit TModuleInfo(int32_t AID);

  virtual QString GetModuleName() const;
  // Writes the name into the tree's file name, inside the cache lock (the worker reads the
  // name there); an override that keeps the name elsewhere writes it inside the lock too.
  virtual void SetModuleName(const QString& Value);
  QString ModuleName() const { return GetModuleName(); }

  // Starts the re-parse delay (MarkDelayModified through the cache).
  void MarkModified();
  // Sets msDelayModified and (re)starts the delay timer; the caller holds the cache lock.
  void MarkDelayModified();
  // Moves the entry to the front of the cache's list.
  void BringToFront();

  // --- the edit lock ---
  // Raises EAbort when another owner holds the lock; the same owner may nest.
  void Lock(TObject* Sender);
  // Raises EAbort when Sender is not the owner.
  void Unlock(TObject* Sender);
  // The owner unlocks at once; anyone else changes nothing.
  void CancelLock(TObject* Sender);
  bool IsLocked() const;
  TObject* LockOwner() const { return FLockOwner; }

  // --- synchronisation ---
  // Parses at once when the entry is not locked and not synchronised; whether it is
  // synchronised now. False without a cache.
  bool ForceSynchronization();
  bool IsSynchronized() const;
  // Swaps the reparsed tree in; False only when the entry is edit-locked.
  bool AssignReparsedModule();

  // --- properties ---
  // The snapshot, the reparsed tree and its messages change on the worker: read them under the
  // cache lock (or once the state shows that the worker is done with them).
  const QString& Code() const { return FCode; }
  TObject* Data() const { return FData.get(); }
  // Keeps Value; the previous object is freed when a different one is stored.
  void SetData(std::unique_ptr<TObject> Value);
  TMessagesItem* Errors() const { return FErrors.get(); }
  TMessagesItem* MetricsHints() const { return FMetricsHints.get(); }
  int32_t ID() const { return FID; }
  // The current tree; never nil while the entry lives.
  TModuleItem* Module() const { return FModule.get(); }
  // The current tree, shared: it stays alive for the holder when the cache replaces it.
  std::shared_ptr<TModuleItem> ModulePtr() const { return FModule; }
  // Replaces the tree (nil makes an empty one); the cache's reference to the previous tree
  // goes.
  void SetModule(std::shared_ptr<TModuleItem> Value);
  // The item at a line and column of the current tree, as Module()->LineColumnToItem answers:
  // in logarithmic time through a position index of the tree while the tree is as a parse left
  // it; by the tree's own walk once an edit lock has been taken (the editor then changes the tree
  // in place) and for a tree set from outside (SetModule). Only the modules looked up in keep an
  // index: the first look-up after a parse makes it, and once a module has been looked up in,
  // the worker makes one with each of its re-parses.
  TCodeItem* LineColumnToItem(int LineNr, int Column) const;
  // Whether LineColumnToItem answers through an index.
  bool PositionIndexed() const { return FIndexable; }
  TModuleItem* ReparsedModule() const { return FReparsedModule.get(); }
  void SetReparsedModule(std::unique_ptr<TModuleItem> Value);
  TMessagesItem* ReparseErrors() const { return FReparseErrors.get(); }
  TMessagesItem* ReparseMetrics() const { return FReparseMetrics.get(); }
  // Readable without the cache lock: the worker changes the state (inside the lock) after it
  // has put what the new state stands for in place.
  TModuleInfoState State() const { return FState.load(); }
  // Stores the state under the cache lock and announces it (see the unit's notes).
  void SetState(TModuleInfoState Value);
  int32_t TimeStamp() const { return FTimeStamp; }
  void SetTimeStamp(int32_t Value) { FTimeStamp = Value; }
  bool TimeVerified() const { return FTimeVerified; }
  void SetTimeVerified(bool Value) { FTimeVerified = Value; }
  bool UnsupportedEncoding() const { return FUnsupportedEncoding; }
  void SetUnsupportedEncoding(bool Value) { FUnsupportedEncoding = Value; }
  TOneShotTimer* Timer() const { return FTimer.get(); }
  // The position in the cache's list; -1 when absent or without a cache.
  int Index() const;
  bool Alive() const { return Index() != -1; }
  // The cache whose list holds the entry; nil before it joins and after it left.
  TModuleCache* Cache() const { return FCache; }

protected:
  ~TModuleInfo() override;

private:
  friend class TModuleCache;
  friend class TModuleInfoList;
  friend class TModuleRefreshThread;

  void FreeTimer();

  QString FCode;
  std::unique_ptr<TObject> FData;
  std::unique_ptr<TMessagesItem> FErrors;
  std::unique_ptr<TMessagesItem> FMetricsHints;
  int32_t FID;
  int32_t FLockCnt = 0;
  TObject* FLockOwner = nullptr;
  std::shared_ptr<TModuleItem> FModule;
  // FModule is as a parse left it (no edit lock taken since), and its position index once a
  // look-up made it.
  bool FIndexable = false;
  mutable std::unique_ptr<const TItemPositionIndex> FPositionIndex;
  // Set by the first look-up: the worker then makes the index of each re-parsed tree
  // (FReparsedIndex, with FReparsedModule).
  mutable std::atomic<bool> FWantsIndex{false};
  std::unique_ptr<TModuleItem> FReparsedModule;
  std::unique_ptr<const TItemPositionIndex> FReparsedIndex;
  std::unique_ptr<TMessagesItem> FReparseErrors;
  std::unique_ptr<TMessagesItem> FReparseMetrics;
  std::atomic<TModuleInfoState> FState{msModified};
  std::unique_ptr<TOneShotTimer> FTimer;
  int32_t FTimeStamp = -1;
  bool FTimeVerified = false;
  bool FUnsupportedEncoding = false;
  TModuleCache* FCache = nullptr;
};

// The cache's entries. The list holds one reference per entry; an entry that leaves the list
// (Delete, Remove, Clear, destruction) becomes msDestroyed and that reference is released.
class TModuleInfoList {
public:
  explicit TModuleInfoList(TModuleCache* ACache) : FCache(ACache) {}
  TModuleInfoList(const TModuleInfoList&) = delete;
  TModuleInfoList& operator=(const TModuleInfoList&) = delete;
  ~TModuleInfoList() { Clear(); }

  // Takes over the caller's reference.
  int Add(TModuleInfo* Info);
  void Delete(int Index);
  int Remove(TModuleInfo* Info);
  void Clear();
  void Move(int CurIndex, int NewIndex);
  int IndexOf(const TModuleInfo* Info) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  TModuleInfo* Items(int Index) const;

private:
  void Removed(TModuleInfo* Info);

  TModuleCache* FCache;
  std::vector<TModuleInfo*> FItems;
};

// --- observers -------------------------------------------------------------------------------

using TModulesChangeEvent = std::function<void(TOperation Operation, int ModuleID)>;
using TModuleInfoEvent = std::function<void(TModuleInfo* Info)>;

// Hears of cache changes on the main thread. Registers with ModuleCache() when made and
// unregisters when freed.
class TModuleObserver : public TObject {
public:
  TModuleObserver();
  ~TModuleObserver() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }

  TModulesChangeEvent OnModulesChange;
  TModuleInfoEvent OnModuleStateChange;

private:
  bool FEnabled = true;
};

// --- the message window ----------------------------------------------------------------------

// The cache's hidden window: a main-thread object that takes messages from any thread and
// hands them to the cache's WndProc, in the order posted, from the main thread's event loop.
class TModuleCacheWindow : public QObject {
public:
  explicit TModuleCacheWindow(TModuleCache* ACache);
  ~TModuleCacheWindow() override;
  // Thread-safe.
  void PostMessage(uint32_t Msg, intptr_t WParam, intptr_t LParam);
  // Handles every message posted so far (main thread).
  void DispatchPending();

protected:
  bool event(QEvent* Event) override;

private:
  TModuleCache* FCache;
  std::mutex FQueueMutex;
  std::deque<TCacheMessage> FQueue;
  bool FWakePosted = false;
};

// --- the worker ------------------------------------------------------------------------------

// The background parser: takes code snapshots from the cache's entries and parses them. The
// cache owns it and joins it before it frees anything the worker uses.
class TModuleRefreshThread : public TObject {
public:
  TModuleRefreshThread(TModuleCache* ACache, TRefCntCriticalSection* ACriticalSection, TRefCntEvent* AEvent);
  ~TModuleRefreshThread() override;

  void Start();
  // Asks the loop (and a running parse) to stop.
  void RequestTerminate() { FTerminated.store(true); }
  bool Terminated() const { return FTerminated.load(); }
  // Waits at most TimeoutMS for the loop to end; True when it has ended.
  bool WaitForEnd(int TimeoutMS);
  // Waits for the loop to end, however long that takes, and joins the thread.
  void Join();
  bool Finished();

  // The explorer's progress handler: a stop request cuts the parse short.
  void ExplorerProgress(int LineNr, bool& Cancel);

private:
  void Execute();
  void RunPass();
  void RefreshModule(std::unique_ptr<TModuleExplorer> Explorer);
  // Logs the exception being handled once per module and cause.
  void ReportFailedPass();

  TModuleCache* FCache;
  QString FCode;
  TRefCntCriticalSection* FCriticalSection;
  TRefCntEvent* FEvent;
  TModuleInfo* FModuleInfo = nullptr;
  // The module of the running pass and the failures already logged (worker thread only).
  QString FPassModule;
  QSet<QString> FReportedFailures;
  std::atomic<bool> FTerminated{false};
  std::mutex FEndMutex;
  std::condition_variable FEndCondition;
  bool FEnded = false;
  std::thread FThread;
};

// --- the cache -------------------------------------------------------------------------------

using TModuleCacheClass = std::unique_ptr<TModuleCache> (*)();

class TModuleCache : public TPersistent {
public:
  TModuleCache();
  ~TModuleCache() override;
  const char* ClassName() const override { return "TModuleCache"; }

  // Second step of construction (the factory calls it): the worker when the debug option
  // CreateThread is on, the idle hook when AppEvents is on, the Pascal language observer.
  virtual void Init();

  // Registers the class that ModuleCache() creates.
  static void DefineModuleCacheClass(TModuleCacheClass AClass);
  // Makes a cache of class T and runs its second construction step.
  template <class T>
  static std::unique_ptr<TModuleCache> CreateCache() {
    std::unique_ptr<TModuleCache> cache = std::make_unique<T>();
    cache->Init();
    return cache;
  }

  // --- virtual operations ---
  virtual void ApplicationActivate(TObject* Sender);
  // The explorer for the entry: the registry's explorer for its module name, else Pascal's.
  // The worker calls it inside the cache lock.
  virtual std::unique_ptr<TModuleExplorer> CreateExplorer(TModuleInfo* Info);
  virtual bool IsCachedModuleFile(const QString& ModuleName);
  virtual void LoadClassesInList(TStringList& ClassList, TCodeItems Kinds, TSourceLanguageKind Language);
  // The file's text, decoded after its byte order mark.
  virtual void GetFileCode(const QString& FileName, QString& Code);
  virtual void GetModulesContainingType(TSourceLanguageKind Language, const QString& RefTypeName, TCodeItems Kinds,
                                        TClassAspect Aspect, bool JustFileNames, TTypeLocationList& Locations);
  virtual bool LocateModuleContainingClass(TSourceLanguageKind Language, const QString& RefTypeName,
                                           TCodeItems Kinds, QString& ModuleName, bool JustFileName);
  virtual TModuleItem* ReferToModule(int AID);
  virtual TModuleItem* ReferToModule(const QString& AModuleName);
  virtual TModuleInfo* ReferToModuleInfo(const QString& ModuleName);
  // The module's text for a snapshot (main thread); empty here.
  virtual QString GetModuleCode(TModuleInfo* Info);
  virtual void NewModel();
  // Stops the worker (see ExeTerminateThread); subclasses extend it.
  virtual void Terminate();

  // --- locking ---
  void Lock();
  void Unlock();
  TModuleInfoList& LockList();
  void UnlockList() { Unlock(); }
  TModuleInfoList& UnsafeModuleList() { return *FModules; }
  int LockCount() const { return FLockCnt; }

  // What a benchmark reads of the cache's use, counted only while Enabled: the calls of
  // FindClassByRefTypeName and the time the lock was held, outermost holds of every thread.
  struct TUsageCounters {
    std::atomic<bool> Enabled{false};
    std::atomic<int64_t> FindClassCalls{0};
    std::atomic<int64_t> LockHeldNs{0};
    void Reset() {
      FindClassCalls = 0;
      LockHeldNs = 0;
    }
  };
  TUsageCounters& UsageCounters() { return FUsage; }

  // --- entries ---
  // Appends the entry (the caller holds the lock and hands over its reference).
  TModuleInfo* AddModuleInfo(TModuleInfo* Info);
  void BringToFront(TModuleInfo* Info);
  void Clear();
  int Count() const { return FModules->Count(); }
  TModuleInfo* Modules(int Index) const { return FModules->Items(Index); }
  TModuleInfo* GetModuleInfo(int AID) const;
  TModuleInfo* GetModuleInfoOnName(const QString& AModuleName) const;
  TModuleInfo* ReferToModuleInfo(int AID);
  // The entry's tree, parsed at once when it is not synchronised (a locked entry keeps its
  // tree).
  TModuleItem* RefreshedModuleFromInfo(TModuleInfo* Info);
  static std::unique_ptr<TStringList> CreateSortedStringList();

  // --- marking entries modified ---
  void MarkDelayModified(TModuleInfo* Info);
  void AssignCode(TModuleInfo* Info);
  void MarkModulesModified();

  // --- observers ---
  void RegisterObserver(TModuleObserver* Instance);
  void UnregisterObserver(TModuleObserver* Instance);
  int ObserverCount() const { return static_cast<int>(FObservers.size()); }

  // --- background parsing ---
  TModuleCacheWindow* Handle() const { return FHandle.get(); }
  // Posts a message to the cache's window (any thread).
  void PostCacheMessage(uint32_t Msg, intptr_t WParam, intptr_t LParam);
  // Handles one message (main thread, from the window).
  void WndProc(const TCacheMessage& Msg);
  void ProvideCode();
  // The idle swap (main thread).
  void ApplicationIdle();
  // Parses the entry at once on the calling (main) thread.
  void ImmediateRefresh(TModuleInfo* Info);
  void SignalEvent();
  TModuleRefreshThread* Thread() const { return FThread.get(); }
  bool ModuleReparsed() const { return FModuleReparsed; }

  // --- type queries ---
  TClassItem* FindClassByRefTypeName(const QString& AName, TCodeItems Kinds);
  std::unique_ptr<TCodeItem> FindDelegateCopy(const QString& Name, TSourceLanguageKind Language);
  void LoadDelegates(TStrings& Strings, TSourceLanguageKind Language);
  void LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind Language);
  void FindInheritedMethods(TClassItem* C, TMethodItem* M, TCodeItem* Transporter);

protected:
  // The stop sequence: ask the worker to stop, wake it, wait for it.
  void ExeTerminateThread();
  void DispatchStateChange(int ModuleID);
  void DispatchModulesChange(TOperation Operation, int ModuleID);
  void LanguageChange(TObject* Sender);
  void TimerTick(TModuleInfo* Info);
  // Whether a window holds the mouse capture (a drag or another captured mouse operation):
  // the installed mouse capture query.
  virtual bool IsMouseCaptured() const;
  // How long the stop request waits for the worker (TerminateWaitDelay).
  virtual int TerminateWaitMS() const { return TerminateWaitDelay; }

  // A tree for an entry, shared. When its last holder lets go of it on the main thread while
  // the cache's worker runs, the links into and out of the tree are cleared there (a short
  // walk) and the worker frees it, so that nobody waits for a large tree to be freed; in any
  // other case it is freed at once.
  static std::shared_ptr<TModuleItem> ShareTree(std::unique_ptr<TModuleItem> Tree);

private:
  friend class TModuleInfo;
  friend class TModuleInfoList;
  friend class TModuleRefreshThread;
  friend class TModuleCacheWindow;

  // The worker lets go of its reference on an entry; the last one is released on the main
  // thread. Called with the cache lock held.
  void ReleaseFromWorker(TModuleInfo* Info);
  // Hands an object of the main thread that the worker no longer needs back for freeing.
  void DisposeFromWorker(std::unique_ptr<TObject> Obj);
  // Frees what the worker handed back (main thread).
  void FreeWorkerLeftovers();
  // Queues a tree whose links are cleared for the worker to free; False (the tree stays the
  // caller's) when there is no worker or it is stopping.
  bool HandTreeToWorker(std::unique_ptr<TModuleItem>& Tree);
  // Frees the trees queued for the worker (on the worker, or on the main thread once the
  // worker has ended).
  void FreeHandedTrees();
  // Whether the entry's tree is of the language.
  bool IsModuleOfLanguage(const TModuleInfo* Info, TSourceLanguageKind Language) const;
  // Calls Visit for each top-level item of the cached modules of Language, in module order,
  // until it answers True; returns that item (nil when none did). Under the cache lock.
  TCodeItem* VisitTopLevelItems(TSourceLanguageKind Language, const std::function<bool(TCodeItem*)>& Visit);

  TRefCntCriticalSection* FCriticalSection;
  TRefCntEvent* FEvent;
  std::unique_ptr<TModuleCacheWindow> FHandle;
  std::unique_ptr<TLanguageObserver> FPascalObserver;
  int32_t FLockCnt = 0;
  TUsageCounters FUsage;
  int64_t FLockedSinceNs = 0;
  bool FModuleReparsed = false;
  std::unique_ptr<TModuleInfoList> FModules;
  std::vector<TModuleObserver*> FObservers;
  bool FProviding = false;
  std::unique_ptr<TModuleRefreshThread> FThread;
  QMetaObject::Connection FIdleConnection;
  bool FTerminated = false;
  // What the worker handed back for the main thread to free; guarded by the cache lock.
  std::vector<TModuleInfo*> FReleasedInfos;
  std::vector<std::unique_ptr<TObject>> FReleasedObjects;
  // Trees the main thread let go of, for the worker to free.
  std::mutex FTreesMutex;
  std::vector<std::unique_ptr<TModuleItem>> FTreesToFree;
};

// Holds a cache's lock for a scope, as Lock/Unlock do; holds nothing for no cache.
class TModuleCacheLock {
public:
  explicit TModuleCacheLock(TModuleCache* ACache) : FCache(ACache) {
    if (FCache) FCache->Lock();
  }
  ~TModuleCacheLock() {
    if (FCache) FCache->Unlock();
  }
  TModuleCacheLock(const TModuleCacheLock&) = delete;
  TModuleCacheLock& operator=(const TModuleCacheLock&) = delete;

private:
  TModuleCache* FCache;
};

// The singleton, made on first call through the registered class (asserted to exist).
TModuleCache* ModuleCache();
// The singleton when one exists, else nil; makes nothing.
TModuleCache* ModuleCacheIfExists();
// Stops the singleton's worker when a singleton exists.
void TerminateModuleCache();
// Stops and frees the singleton (the unit's shutdown), then frees the include files' caches of
// the parses (ReleasePreprocessorCaches).
void FinalizeModuleCaches();

// The code item model that answers the code model's cross-module questions from the
// module cache.
class TModCacheCodeItemModel : public TCodeItemModel {
public:
  std::unique_ptr<TCodeItem> FindDelegateCopy(const QString& Name, TSourceLanguageKind Language) override;
  void FindInheritedMethods(TClassItem* C, TMethodItem* M, TCodeItem* Transporter) override;
  void LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind Language) override;
  void LoadDelegates(TStrings& Strings, TSourceLanguageKind Language) override;
  bool LocateModuleContainingClass(TSourceLanguageKind Language, const QString& ARefTypeName, bool JustFileName,
                                   QString& ModuleName, TCodeItems Kinds) override;
};

}  // namespace kyx
