/*
 * Keeps parsed module trees in step with their source by parsing on a worker thread. An entry goes
 * from msDelayModified (timer running) through msModified (waiting for code), msCodeAssigned,
 * msParsing and msReparsed to msSynchronized, when ApplicationIdle swaps the new tree in. The
 * worker picks entries from the list under the critical section and reports through messages that
 * TModuleCacheWindow hands to WndProc on the main thread. What the main thread must free returns
 * through FReleasedInfos and FReleasedObjects, while old trees go to the worker. The worker must
 * be joined before the lock, event, list and window are freed.
 */
#include "Caches/ModuleCaches.h"

#include "Caches/CachedTypes.h"
#include "Common/JarnexLog.h"
#include "Engine/ClassItems.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/ClassEx.h"
#include "World/DebugLog.h"
#include "World/Kyx.StringList.Helper.h"
#include "World/Timers.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <pthread.h>

namespace kyx {

// MarkDelayModified reads this when it creates a timer; a timer that already exists keeps the
// interval it was made with.
std::atomic<int32_t> ModCacheReparseDelay{5000};
std::atomic<uint32_t> ModuleCacheTraceCat{1};

void TraceModuleCache(const QString& Msg) { OutputDebugStr(Msg, ModuleCacheTraceCat.load(std::memory_order_relaxed)); }

namespace {

// Frees what the worker left behind for the main thread.
constexpr uint32_t WM_FREELEFTOVERS = WM_MODULECACHELAST + 1;

// The event that wakes the window; the messages themselves wait in the window's queue.
constexpr QEvent::Type CacheWakeEvent = QEvent::User;

// The factory that ModuleCache() calls on first use. DefineModuleCacheClass has to set it before
// that, or the assertion there fails.
TModuleCacheClass ModuleCacheClass = nullptr;
TModuleCache* _ModuleCache = nullptr;

// Set on the worker's own thread.
thread_local bool InRefreshThread = false;

std::atomic<TMouseCaptureQuery> MouseCaptureQuery{nullptr};

// Failures of the worker logged so far are remembered up to this many; then the memory starts
// afresh (a failure may then be logged once more).
constexpr qsizetype MaxReportedFailures = 1000;

// Holds a counted critical section entered directly (the worker's way, not counted by the
// cache's lock counter).
class TSectionLock {
public:
  explicit TSectionLock(TRefCntCriticalSection* ASection) : FSection(ASection) { FSection->Enter(); }
  ~TSectionLock() { FSection->Leave(); }
  TSectionLock(const TSectionLock&) = delete;
  TSectionLock& operator=(const TSectionLock&) = delete;

private:
  TRefCntCriticalSection* FSection;
};

// Takes the tree out of an explorer, which stops owning it.
std::unique_ptr<TModuleItem> TakeModule(TModuleExplorer& Explorer) {
  const bool owned = Explorer.OwnsModule();
  // The ownership flag is read and then switched off before the pointer is cleared, so the
  // explorer has no claim left on the tree. If the explorer did not own its tree, the result is
  // null and the tree stays with its owner.
  Explorer.SetOwnsModule(false);
  std::unique_ptr<TModuleItem> tree(owned ? Explorer.Module() : nullptr);
  Explorer.SetModule(nullptr);
  return tree;
}

const QString SUnsupportedTextEncoding = QStringLiteral("Unsupported text encoding");

// Waits until Ready holds or TimeoutMS have passed on the monotonic clock; whether Ready
// holds. The deadline is checked by this loop itself, so a wait that returns early (spurious
// wake-ups, a clock that a sanitizer's wait does not honour) only makes it wait again.
template <class TReady>
bool WaitUntilReady(std::condition_variable& Condition, std::unique_lock<std::mutex>& Lock, int TimeoutMS,
                    TReady Ready) {
  using namespace std::chrono;
  // A negative timeout counts as 0: Ready is still tested once before false is returned.
  const auto deadline = steady_clock::now() + milliseconds(TimeoutMS < 0 ? 0 : TimeoutMS);
  while (!Ready()) {
    const auto now = steady_clock::now();
    if (now >= deadline) return false;
    // One sleep lasts at most 50 ms, so 120 ms are waited as about 50, 50 and 20. Each step is
    // worked out afresh from the steady deadline, although the wait itself takes system clock
    // time.
    const auto step = std::min<steady_clock::duration>(deadline - now, milliseconds(50));
    Condition.wait_until(Lock, system_clock::now() + duration_cast<system_clock::duration>(step));
  }
  return true;
}

}  // namespace

QString ToString(TModuleInfoState State) {
  // The table is indexed by the numeric value of the state, so a new state needs its name at the
  // same position and the bound of 8 raised. Values outside the table come back as a number.
  static const char* const names[] = {"msModified",  "msDelayModified", "msCodeAssigned", "msParsing",
                                      "msReparsed",  "msSynchronized",  "msUnavailable",  "msDestroyed"};
  const int i = static_cast<int>(State);
  return i >= 0 && i < 8 ? QString::fromLatin1(names[i]) : QString::number(i);
}

// --- counted objects -------------------------------------------------------------------------

TRefCountedObject::~TRefCountedObject() = default;

void TRefCountedObject::ReleaseRef() {
  // fetch_sub returns the count before the subtraction, so 1 means that the last reference has
  // just gone. The acquire-release order makes the writes of threads that released earlier visible
  // before the destructor runs.
  if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void TRefCntEvent::Signal() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // The flag changes under the mutex, so a waiter that has just found it false cannot miss the
    // notification. Several signals before a wait count as one.
    FSignaled = true;
  }
  FCondition.notify_all();
}

void TRefCntEvent::Reset() {
  std::lock_guard<std::mutex> lock(FMutex);
  FSignaled = false;
}

bool TRefCntEvent::WaitFor(int TimeoutMS) {
  std::unique_lock<std::mutex> lock(FMutex);
  const bool signaled = WaitUntilReady(FCondition, lock, TimeoutMS, [this] { return FSignaled; });
  // An auto-reset event is used up by the waiter that sees it; a manual one stays signaled until
  // Reset.
  if (signaled && !FManualReset) FSignaled = false;
  return signaled;
}

// --- TModuleInfo -----------------------------------------------------------------------------

TModuleInfo::TModuleInfo(int32_t AID)
    : FErrors(std::make_unique<TMessagesItem>()),
      FMetricsHints(std::make_unique<TMessagesItem>()),
      FID(AID),
      FModule(TModuleCache::ShareTree(TCodeItem::NewItem<TModuleItem>())),
      FReparseErrors(std::make_unique<TMessagesItem>()),
      FReparseMetrics(std::make_unique<TMessagesItem>()) {}

TModuleInfo::~TModuleInfo() = default;

QString TModuleInfo::GetModuleName() const { return QString(); }

void TModuleInfo::SetModuleName(const QString& Value) {
  // The worker reads the name (CreateExplorer) inside the cache lock.
  TModuleCacheLock lock(FCache);
  FModule->SetFileName(Value);
}

// Takes the delayed route: the entry becomes msDelayModified, and its timer decides when the code
// is fetched. An entry without a cache ignores the call.
void TModuleInfo::MarkModified() {
  if (FCache) FCache->MarkDelayModified(this);
}

void TModuleInfo::MarkDelayModified() {
  SetState(msDelayModified);
  // SetState refuses to leave msDestroyed, and then no timer may be started.
  if (FState != msDelayModified) return;
  if (!FTimer) {
    FTimer = std::make_unique<TOneShotTimer>();
    FTimer->SetInterval(ModCacheReparseDelay.load(std::memory_order_relaxed));
    FTimer->SetRetriggerable(true);
    // The timer is a member of the entry, so the captured pointer is valid for as long as the
    // timer exists.
    FTimer->OnTimer = [this](TTimerPoolComponent*) {
      if (FCache) FCache->TimerTick(this);
    };
  }
  // This is also reached when the entry already was msDelayModified, so each further modification
  // enables the timer again.
  FTimer->SetEnabled(true);
}

void TModuleInfo::BringToFront() {
  if (FCache) FCache->BringToFront(this);
}

void TModuleInfo::FreeTimer() {
  // The delay timer belongs to the main thread's timer pool.
  if (FTimer && !InRefreshThread) FTimer.reset();
}

void TModuleInfo::Lock(TObject* Sender) {
  KYX_ASSERT(Sender != nullptr, "Module lock without an owner");
  TModuleCacheLock lock(FCache);
  // The lock belongs to one owner at a time. The same Sender may lock again and must then unlock
  // as often, while another Sender ends in Abort until the count is back to 0.
  if (FLockCnt > 0 && FLockOwner != Sender) Abort();
  ++FLockCnt;
  FLockOwner = Sender;
  // The owner may change the tree in place from now on: an index no longer answers for it.
  FIndexable = false;
  FPositionIndex.reset();
}

void TModuleInfo::Unlock(TObject* Sender) {
  if (Sender == nullptr || Sender != FLockOwner) Abort();
  TModuleCacheLock lock(FCache);
  // After two Lock calls the first Unlock leaves the count at 1 and the owner in place; the second
  // one clears both.
  if (--FLockCnt <= 0) {
    FLockCnt = 0;
    FLockOwner = nullptr;
  }
}

// Drops all levels of the owner at once. A Sender that is not the owner is ignored here, whereas
// Unlock aborts.
void TModuleInfo::CancelLock(TObject* Sender) {
  TModuleCacheLock lock(FCache);
  if (Sender != nullptr && Sender == FLockOwner) {
    FLockCnt = 0;
    FLockOwner = nullptr;
  }
}

bool TModuleInfo::IsLocked() const { return FLockCnt > 0; }

bool TModuleInfo::ForceSynchronization() {
  TModuleCache* cache = FCache;
  if (!cache) return false;
  TModuleCacheLock lock(cache);
  // The comparison relies on the enum order: states before msSynchronized are still on their way
  // to a tree, while msUnavailable and msDestroyed come after it. A locked entry is not parsed, so
  // the result is then false unless it was synchronized already.
  if (!IsLocked() && FState < msSynchronized) cache->ImmediateRefresh(this);
  return FState == msSynchronized;
}

bool TModuleInfo::IsSynchronized() const {
  if (!FCache) return false;
  TModuleCacheLock lock(FCache);
  return FState == msSynchronized;
}

bool TModuleInfo::AssignReparsedModule() {
  TModuleCacheLock lock(FCache);
  // False means only that the entry is locked, which ApplicationIdle takes as a reason to try
  // again later. An entry with nothing waiting gives true.
  if (IsLocked()) return false;
  if (FState != msReparsed || !FReparsedModule) return true;
  std::shared_ptr<TModuleItem> tree = TModuleCache::ShareTree(std::move(FReparsedModule));
  if (tree->FileName().isEmpty()) tree->SetFileName(FModule->FileName());
  FModule = std::move(tree);
  // Nobody edits the new tree in place yet, so an index may answer for it again. If the worker
  // built none, the pointer moved in below is null and LineColumnToItem makes the index on demand.
  FIndexable = true;
  FPositionIndex = std::move(FReparsedIndex);
  FErrors->TakeMessages(*FReparseErrors);
  FMetricsHints->TakeMessages(*FReparseMetrics);
  SetState(msSynchronized);
  return true;
}

void TModuleInfo::SetData(std::unique_ptr<TObject> Value) {
  if (Value.get() == FData.get()) {
    // The caller's pointer and the member own the same object here. Releasing one of them prevents
    // a second deletion.
    Value.release();
    return;
  }
  FData = std::move(Value);
}

void TModuleInfo::SetModule(std::shared_ptr<TModuleItem> Value) {
  // A null tree is replaced by a new empty one, so users of FModule need no null test.
  if (!Value) Value = TModuleCache::ShareTree(TCodeItem::NewItem<TModuleItem>());
  if (Value == FModule) return;
  FModule = std::move(Value);
  // The old index refers to items of the replaced tree. Indexing stays off until a caller vouches
  // for the new tree, as ImmediateRefresh does.
  FIndexable = false;
  FPositionIndex.reset();
}

TCodeItem* TModuleInfo::LineColumnToItem(int LineNr, int Column) const {
  // A tree that may change in place is searched directly, since an index could be out of date.
  if (!FIndexable) return FModule->LineColumnToItem(LineNr, Column);
  // Remembers that positions are asked for in this module, so that RefreshModule and
  // ImmediateRefresh build the index together with the next tree.
  FWantsIndex.store(true, std::memory_order_relaxed);
  if (!FPositionIndex) FPositionIndex = std::make_unique<TItemPositionIndex>(FModule.get());
  return FPositionIndex->LineColumnToItem(LineNr, Column);
}

void TModuleInfo::SetReparsedModule(std::unique_ptr<TModuleItem> Value) {
  if (Value.get() == FReparsedModule.get()) {
    Value.release();
    return;
  }
  FReparsedModule = std::move(Value);
  // An index made for the previous pending tree must not be paired with the new one.
  FReparsedIndex.reset();
}

void TModuleInfo::SetState(TModuleInfoState Value) {
  TModuleCache* cache = FCache;
  std::unique_ptr<TSectionLock> lock;
  // The section is entered directly and not through the cache's Lock, because the worker comes
  // here too and its stretches are not part of the lock count.
  if (cache) lock = std::make_unique<TSectionLock>(cache->FCriticalSection);
  // msDestroyed is final: no later call can bring the entry back into use.
  if (Value == FState || FState == msDestroyed) return;
  // What the new state stands for is in place before the state shows it.
  switch (Value) {
    case msModified:
    case msReparsed:
    case msSynchronized:
    case msUnavailable:
    case msDestroyed:
      FCode.clear();
      FreeTimer();
      break;
    // The other states keep code and timer. AssignCode fills FCode before it sets msCodeAssigned,
    // so clearing it here would lose the text to be parsed.
    default:
      break;
  }
  FState = Value;
  // The message carries the ID and not the pointer, so one that arrives after the entry was
  // removed finds nothing in DispatchStateChange and does no harm.
  if (cache && Index() != -1) cache->PostCacheMessage(WM_MODULESTATECHANGE, 0, FID);
}

int TModuleInfo::Index() const {
  if (!FCache || !FCache->FModules) return -1;
  return FCache->FModules->IndexOf(this);
}

// --- TModuleInfoList -------------------------------------------------------------------------

int TModuleInfoList::Add(TModuleInfo* Info) {
  // There is no AddRef here: the list takes over a reference of the caller, which Removed gives
  // back.
  FItems.push_back(Info);
  Info->FCache = FCache;
  return Count() - 1;
}

void TModuleInfoList::Delete(int Index) {
  TModuleInfo* info = Items(Index);
  FItems.erase(FItems.begin() + Index);
  Removed(info);
}

int TModuleInfoList::Remove(TModuleInfo* Info) {
  const int i = IndexOf(Info);
  if (i >= 0) Delete(i);
  return i;
}

void TModuleInfoList::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

void TModuleInfoList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  TModuleInfo* info = Items(CurIndex);
  Items(NewIndex);  // checks the index
  // NewIndex is the position in the list after the removal. Moving 0 to 2 in A, B, C gives B, C,
  // A.
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, info);
}

int TModuleInfoList::IndexOf(const TModuleInfo* Info) const {
  const auto it = std::find(FItems.begin(), FItems.end(), Info);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TModuleInfo* TModuleInfoList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) TList::IndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TModuleInfoList::Removed(TModuleInfo* Info) {
  // Out of the list already, so the state change posts nothing.
  Info->SetState(msDestroyed);
  // The link is cut before the reference goes, because the worker may still hold the entry. Calls
  // on an entry kept alive that way then find no cache.
  Info->FCache = nullptr;
  Info->ReleaseRef();
}

// --- TModuleObserver -------------------------------------------------------------------------

TModuleObserver::TModuleObserver() { ModuleCache()->RegisterObserver(this); }

TModuleObserver::~TModuleObserver() {
  // ModuleCache() would create a cache if none existed, so an observer that outlives the cache
  // asks this way instead.
  if (TModuleCache* cache = ModuleCacheIfExists()) cache->UnregisterObserver(this);
}

// --- TModuleCacheWindow ----------------------------------------------------------------------

TModuleCacheWindow::TModuleCacheWindow(TModuleCache* ACache) : FCache(ACache) {}

TModuleCacheWindow::~TModuleCacheWindow() = default;

void TModuleCacheWindow::PostMessage(uint32_t Msg, intptr_t WParam, intptr_t LParam) {
  // Made before the queue's lock is released, so that the main thread, which takes the lock
  // before it handles (and Qt then frees) the event, sees it complete.
  auto wake = std::make_unique<QEvent>(CacheWakeEvent);
  {
    std::lock_guard<std::mutex> lock(FQueueMutex);
    FQueue.push_back(TCacheMessage{Msg, WParam, LParam});
    // One event serves all messages queued until DispatchPending clears the flag: three posts in a
    // row give three messages but a single event.
    if (FWakePosted)
      wake.reset();
    else
      FWakePosted = true;
  }
  if (wake) QCoreApplication::postEvent(this, wake.release());
}

void TModuleCacheWindow::DispatchPending() {
  std::deque<TCacheMessage> pending;
  {
    std::lock_guard<std::mutex> lock(FQueueMutex);
    // The messages are handled after the mutex is released, because handlers post messages
    // themselves. Those land in the emptied queue and, with the flag cleared, get an event of
    // their own.
    pending.swap(FQueue);
    FWakePosted = false;
  }
  for (const TCacheMessage& msg : pending) FCache->WndProc(msg);
}

bool TModuleCacheWindow::event(QEvent* Event) {
  if (Event->type() != CacheWakeEvent) return QObject::event(Event);
  DispatchPending();
  return true;
}

// --- TModuleRefreshThread --------------------------------------------------------------------

TModuleRefreshThread::TModuleRefreshThread(TModuleCache* ACache, TRefCntCriticalSection* ACriticalSection,
                                           TRefCntEvent* AEvent)
    : FCache(ACache), FCriticalSection(ACriticalSection), FEvent(AEvent) {}

TModuleRefreshThread::~TModuleRefreshThread() { Join(); }

void TModuleRefreshThread::Start() {
  if (!FThread.joinable()) FThread = std::thread([this] { Execute(); });
}

// Waits for the flag that Execute sets at its end. The thread still has to be joined afterwards.
bool TModuleRefreshThread::WaitForEnd(int TimeoutMS) {
  std::unique_lock<std::mutex> lock(FEndMutex);
  return WaitUntilReady(FEndCondition, lock, TimeoutMS, [this] { return FEnded; });
}

bool TModuleRefreshThread::Finished() {
  std::lock_guard<std::mutex> lock(FEndMutex);
  // A thread that was never started, or has been joined already, counts as finished too.
  return FEnded || !FThread.joinable();
}

void TModuleRefreshThread::Join() {
  if (!FThread.joinable()) return;
  // The stop flag is set before the event is signaled; the other way round the worker could wake,
  // see no request and go back to sleep.
  FTerminated.store(true);
  FEvent->Signal();
  FThread.join();
}

// Lets a stop request reach a parse that is running, which shortens the wait at shutdown.
void TModuleRefreshThread::ExplorerProgress(int /*LineNr*/, bool& Cancel) { Cancel = Terminated(); }

void TModuleRefreshThread::Execute() {
  // FreeTimer tests this flag, so it has to be set before the first pass can change a state.
  InRefreshThread = true;
  // The name shows in debuggers, profilers and /proc/<pid>/task/*/comm.
  pthread_setname_np(pthread_self(), "KyxModuleCache");
  while (!Terminated()) {
    try {
      RunPass();
    } catch (...) {
      // The pass is abandoned; the next one starts afresh, once the worker is woken or the
      // idle delay has passed, so a failure that repeats never keeps the worker busy.
      if (Terminated()) break;
      ReportFailedPass();
      FEvent->WaitFor(IdleSleepDelay);
    }
  }
  {
    std::lock_guard<std::mutex> lock(FEndMutex);
    FEnded = true;
  }
  FEndCondition.notify_all();
}

void TModuleRefreshThread::ReportFailedPass() {
  const QString cause = CurrentExceptionText();
  const QString module = FPassModule.isEmpty() ? QStringLiteral("(no module)") : FPassModule;
  // Module and cause together form the key: a module that fails in the same way on each pass is
  // logged once, while a new cause gets a line of its own.
  const QString key = module + QLatin1Char('\n') + cause;
  if (FReportedFailures.contains(key)) return;
  if (FReportedFailures.size() >= MaxReportedFailures) FReportedFailures.clear();
  FReportedFailures.insert(key);
  OutputDebugStr(QStringLiteral("Module cache: re-parsing %1 failed: %2").arg(module, cause), 0);
}

// One pass claims at most one entry under the lock and parses it without the lock. If there is
// none, it asks the main thread for code where that is needed, and sleeps.
void TModuleRefreshThread::RunPass() {
  FCache->FreeHandedTrees();
  FModuleInfo = nullptr;
  FPassModule.clear();
  FCode.clear();
  bool needCode = false;
  bool lockedCode = false;
  std::unique_ptr<TModuleExplorer> explorer;
  QString moduleName;
  {
    TSectionLock lock(FCriticalSection);
    // The stop request may have come while this thread waited for the section.
    if (Terminated()) return;
    TModuleInfoList& list = FCache->UnsafeModuleList();
    for (int i = 0; i < list.Count(); ++i) {
      TModuleInfo* info = list.Items(i);
      // An entry in this state has no code yet, and only the main thread fetches code. The pass
      // just notes whether a request makes sense or the entry is locked.
      if (info->FState == msModified) {
        if (info->IsLocked())
          lockedCode = true;
        else
          needCode = true;
      } else if (info->FState == msCodeAssigned) {
        FModuleInfo = info;
        // The list may drop the entry while it is being parsed without the lock. This reference
        // keeps it alive until ReleaseFromWorker gives it back.
        info->AddRef();
        FCode = UnsharedCopy(info->FCode);  // a private copy
        moduleName = UnsharedCopy(info->ModuleName());  // the worker's own, like the code
        FPassModule = moduleName;
        // Marks the entry as claimed. RefreshModule stores its result only if the state is still
        // the same afterwards.
        info->SetState(msParsing);
        try {
          explorer = FCache->CreateExplorer(info);
        } catch (...) {
          // No explorer for the module: it stays in msParsing until it is marked again.
          FCache->ReleaseFromWorker(info);
          FModuleInfo = nullptr;
          throw;
        }
        // The first match in list order is taken, so BringToFront also gives a module priority for
        // parsing.
        break;
      }
    }
    if (!FModuleInfo && needCode && !FCache->FProviding) {
      TraceModuleCache(QStringLiteral("Posting WM_PROVIDECODE"));
      // The request is sent only when the pass found nothing to parse, and a later pass repeats it
      // while unlocked entries still wait for code.
      FCache->PostCacheMessage(WM_PROVIDECODE, 0, 1);
    }
  }
  if (FModuleInfo) {
    TraceModuleCache(QStringLiteral("Refreshing: ") + moduleName);
    RefreshModule(std::move(explorer));
  } else {
    // Assigned code wakes the worker early through DispatchStateChange. Unlock does not signal the
    // event, so a pass that met a locked entry sleeps with a delay of its own.
    FEvent->WaitFor(lockedCode ? LockedCodeSleepDelay : IdleSleepDelay);
  }
}

void TModuleRefreshThread::RefreshModule(std::unique_ptr<TModuleExplorer> Explorer) {
  TModuleInfo* info = FModuleInfo;
  std::unique_ptr<TModuleItem> tree;
  std::unique_ptr<const TItemPositionIndex> index;
  try {
    // Abort lands in the catch block below, which gives the entry back before the exception goes
    // on to Execute.
    if (!Explorer) Abort();
    Explorer->OnProgress = [this](TModuleExplorer*, int LineNr, bool& Stop) { ExplorerProgress(LineNr, Stop); };
    Explorer->Refresh(FCode);
    tree = TakeModule(*Explorer);
    // Building the index here spares the main thread that work, and it is done only for modules in
    // which positions have been asked for.
    if (tree && info->FWantsIndex.load(std::memory_order_relaxed)) index = std::make_unique<TItemPositionIndex>(tree.get());
  } catch (...) {
    // The reference must be returned on this path too, or the entry would never be freed.
    TSectionLock lock(FCriticalSection);
    FCode.clear();
    FCache->ReleaseFromWorker(info);
    FModuleInfo = nullptr;
    throw;
  }
  {
    TSectionLock lock(FCriticalSection);
    FCode.clear();
    // A parse cut short by a stop request may have left an incomplete tree, so nothing is stored
    // then.
    if (tree && !Terminated()) {
      // Any other state means that the entry changed while the parse ran, for instance to
      // msDelayModified after an edit. The new tree is then already out of date.
      if (info->FState == msParsing) {
        // An earlier result that was never swapped in goes to the main thread to be freed.
        if (info->FReparsedModule) FCache->DisposeFromWorker(std::move(info->FReparsedModule));
        info->FReparsedModule = std::move(tree);
        info->FReparsedIndex = std::move(index);
        if (info->FUnsupportedEncoding) Explorer->Errors()->AddMessage(SUnsupportedTextEncoding, 0, 0, smtError);
        // The explorer serves this parse alone: its messages move over.
        info->FReparseErrors->TakeMessages(*Explorer->Errors());
        if (TExplorerMetricsHandler* metrics = Explorer->MetricsHandler())
          info->FReparseMetrics->TakeMessages(*metrics->MetricsHints());
        else
          info->FReparseMetrics->ClearMessages();
        info->SetState(msReparsed);
        // The state change alone only informs observers. This message sets the flag that makes
        // ApplicationIdle look for finished trees.
        FCache->PostCacheMessage(WM_MODULEREPARSED, 0, info->FID);
      } else {
        // The older pending result is out of date as well and goes together with its index and
        // messages.
        if (info->FReparsedModule) FCache->DisposeFromWorker(std::move(info->FReparsedModule));
        info->FReparsedIndex.reset();
        info->FReparseErrors->ClearMessages();
        info->FReparseMetrics->ClearMessages();
      }
    }
    FCache->ReleaseFromWorker(info);
    FModuleInfo = nullptr;
  }
  // The explorer, and the tree when nobody took it, are the worker's own.
}

// --- TModuleCache ----------------------------------------------------------------------------

TModuleCache::TModuleCache()
    : FCriticalSection(new TRefCntCriticalSection()),
      FEvent(new TRefCntEvent(false, false)),
      FHandle(std::make_unique<TModuleCacheWindow>(this)),
      FModules(std::make_unique<TModuleInfoList>(this)) {
  // The singleton is set during construction, so ModuleCacheIfExists already answers while
  // ModuleCache() is still busy with Init.
  _ModuleCache = this;
  if (PascalLanguage) {
    FPascalObserver = std::make_unique<TLanguageObserver>(nullptr, PascalLanguage);
    FPascalObserver->OnChange = [this](TObject* Sender) { LanguageChange(Sender); };
  }
}

TModuleCache::~TModuleCache() {
  TModuleCache::Terminate();
  // Whatever the stop request's wait gave, the worker still uses the lock, the event, the
  // list and the window: it is joined before any of them goes.
  if (FThread) {
    if (!FThread->Finished()) TraceModuleCache(QStringLiteral("Waiting for the refresh thread to end"));
    // Unlike the wait in Terminate, this one has no time limit.
    FThread->Join();
    FThread.reset();
  }
  if (FIdleConnection) QObject::disconnect(FIdleConnection);
  // Cleared before the trees go: the deleter in ShareTree then finds no cache and frees each tree
  // on the spot instead of calling into this object.
  if (_ModuleCache == this) _ModuleCache = nullptr;
  FreeWorkerLeftovers();
  FreeHandedTrees();
  FModules->Clear();
  FModules.reset();
  FHandle.reset();
  FPascalObserver.reset();
  FObservers.clear();
  FEvent->ReleaseRef();
  FCriticalSection->ReleaseRef();
}

void TModuleCache::Init() {
  if (DebugOptions().CreateThread() && !FThread) {
    // The worker is started here and not in the constructor, so it does not meet a half-built
    // cache.
    FThread = std::make_unique<TModuleRefreshThread>(this, FCriticalSection, FEvent);
    FThread->Start();
  }
  if (DebugOptions().AppEvents() && !FIdleConnection) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
      // aboutToBlock is emitted when the event loop is about to wait, which is the moment to swap
      // trees. FHandle is the context object, so Qt drops these connections together with the
      // window.
      if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread()))
        FIdleConnection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, FHandle.get(),
                                           [this] { ApplicationIdle(); });
      if (auto* guiApp = qobject_cast<QGuiApplication*>(app))
        QObject::connect(guiApp, &QGuiApplication::applicationStateChanged, FHandle.get(),
                         [this](Qt::ApplicationState State) {
                           if (State != Qt::ApplicationActive) return;
                           // Qt does not support exceptions that leave a slot, so they are handled
                           // here.
                           try {
                             ApplicationActivate(this);
                           } catch (...) {
                             HandleCurrentException();
                           }
                         });
    }
  }
}

void TModuleCache::DefineModuleCacheClass(TModuleCacheClass AClass) { ModuleCacheClass = AClass; }

void TModuleCache::ApplicationActivate(TObject*) {}

// Runs on the worker as well as on the main thread. A module without a file name is treated as
// Pascal, and a language the registry cannot tell goes through ResolveUndefinedLanguage.
std::unique_ptr<TModuleExplorer> TModuleCache::CreateExplorer(TModuleInfo* Info) {
  if (!ExplorerRegistry) Abort();
  // The new tree goes to the worker: it gets a name of its own, not the shown tree's.
  const QString fileName = Info ? UnsharedCopy(Info->Module()->FileName()) : QString();
  const TSourceLanguageKind language =
      fileName.isEmpty() ? lanPascal : ResolveUndefinedLanguage(ExplorerRegistry->ModuleLanguage(fileName));
  std::unique_ptr<TModuleExplorer> explorer = ExplorerRegistry->CreateExplorer(language);
  explorer->Module()->SetFileName(fileName);
  return explorer;
}

bool TModuleCache::IsCachedModuleFile(const QString&) { return true; }

void TModuleCache::GetFileCode(const QString& FileName, QString& Code) { LoadStringFromFile(FileName, Code); }

// AssignCode and ImmediateRefresh both take their text from here, so with this default a parse
// sees an empty source.
QString TModuleCache::GetModuleCode(TModuleInfo*) { return QString(); }

// The lock ends with the call, so the pointer is good only while the entry keeps this tree. Code
// that needs it longer has to hold the shared pointer from ModulePtr.
TModuleItem* TModuleCache::ReferToModule(int AID) {
  TModuleCacheLock lock(this);
  TModuleInfo* info = GetModuleInfo(AID);
  return info ? info->Module() : nullptr;
}

TModuleItem* TModuleCache::ReferToModule(const QString&) { return nullptr; }

TModuleInfo* TModuleCache::ReferToModuleInfo(const QString&) { return nullptr; }

TModuleInfo* TModuleCache::ReferToModuleInfo(int AID) {
  if (AID == 0) return nullptr;
  TModuleCacheLock lock(this);
  return GetModuleInfo(AID);
}

void TModuleCache::NewModel() { Clear(); }

void TModuleCache::Terminate() {
  // Observers go first, so none of them is told about changes during the shutdown.
  FObservers.clear();
  ExeTerminateThread();
}

void TModuleCache::ExeTerminateThread() {
  if (!FThread) return;
  FThread->RequestTerminate();
  SignalEvent();
  if (FThread->WaitForEnd(TerminateWaitMS())) {
    FThread->Join();
    FThread.reset();
    // Trees that were handed over but not yet freed have lost their worker, so they are freed
    // here.
    FreeHandedTrees();
  } else {
    // Never killed: it keeps everything it uses until it has ended (see the destructor).
    TraceModuleCache(QStringLiteral("The refresh thread did not end within the stop wait"));
  }
}

namespace {

int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void TModuleCache::Lock() {
  FCriticalSection->Enter();
  // Only the step from 0 to 1 starts the clock, so nested locks count as one stretch. The counter
  // changes only while the section is held.
  if (++FLockCnt == 1 && FUsage.Enabled.load(std::memory_order_relaxed)) FLockedSinceNs = SteadyNowNs();
}

void TModuleCache::Unlock() {
  // A start time of 0 means that nothing is being measured, for example because counting was
  // switched on after the outermost lock was taken.
  if (--FLockCnt == 0 && FLockedSinceNs != 0) {
    FUsage.LockHeldNs += SteadyNowNs() - FLockedSinceNs;
    FLockedSinceNs = 0;
  }
  FCriticalSection->Leave();
}

TModuleInfoList& TModuleCache::LockList() {
  // The lock is still held on return: the caller must call Unlock when done with the list, and
  // must not use the list after that.
  Lock();
  return *FModules;
}

TModuleInfo* TModuleCache::AddModuleInfo(TModuleInfo* Info) {
  TModuleCacheLock lock(this);
  FModules->Add(Info);
  PostCacheMessage(WM_MODULELISTCHANGE, opInsert, Info->ID());
  return Info;
}

void TModuleCache::BringToFront(TModuleInfo* Info) {
  TModuleCacheLock lock(this);
  const int i = FModules->IndexOf(Info);
  if (i < 0) return;
  FModules->Move(i, 0);
  // Nothing is inserted, but opInsert makes DispatchModulesChange wake the worker, which then sees
  // the new order.
  PostCacheMessage(WM_MODULELISTCHANGE, opInsert, Info->ID());
}

void TModuleCache::Clear() {
  TModuleCacheLock lock(this);
  FModules->Clear();
  PostCacheMessage(WM_MODULELISTCHANGE, opRemove, 0);
}

// Takes no lock itself, so the caller has to hold the cache lock, as ReferToModule and
// DispatchStateChange do.
TModuleInfo* TModuleCache::GetModuleInfo(int AID) const {
  for (int i = 0; i < FModules->Count(); ++i)
    if (FModules->Items(i)->ID() == AID) return FModules->Items(i);
  return nullptr;
}

TModuleInfo* TModuleCache::GetModuleInfoOnName(const QString& AModuleName) const {
  for (int i = 0; i < FModules->Count(); ++i)
    if (SameText(FModules->Items(i)->ModuleName(), AModuleName)) return FModules->Items(i);
  return nullptr;
}

TModuleItem* TModuleCache::RefreshedModuleFromInfo(TModuleInfo* Info) {
  if (!Info) return nullptr;
  TModuleCacheLock lock(this);
  // For a locked entry ImmediateRefresh returns without parsing, and the caller gets the tree as
  // it stands.
  if (Info->State() < msSynchronized) ImmediateRefresh(Info);
  return Info->Module();
}

std::unique_ptr<TStringList> TModuleCache::CreateSortedStringList() {
  return std::make_unique<TUniqueStringList>(false);
}

void TModuleCache::MarkDelayModified(TModuleInfo* Info) {
  if (!Info) return;
  TModuleCacheLock lock(this);
  Info->MarkDelayModified();
}

void TModuleCache::TimerTick(TModuleInfo* Info) {
  Info->FreeTimer();
  TModuleCacheLock lock(this);
  // The state may have moved on before the tick, for instance when ImmediateRefresh has
  // synchronized the module. No new code is needed then.
  if (Info->State() != msDelayModified) return;
  Info->SetState(msModified);
  AssignCode(Info);
}

void TModuleCache::AssignCode(TModuleInfo* Info) {
  TModuleCacheLock lock(this);
  QString code = GetModuleCode(Info);
  // The module's own copy: the worker drops it when the parse is done, and its data must not be
  // shared with a string the provider keeps (a buffer's text), whose last reference may then go
  // on the main thread while the worker's release is still unseen by it. A text that nobody
  // else holds (the one just read from an editor buffer) is the module's own already.
  Info->FCode = code.isDetached() ? std::move(code) : UnsharedCopy(code);
  // AssignCode does not signal the worker itself. The message posted by this state change does so
  // once DispatchStateChange handles it.
  Info->SetState(msCodeAssigned);
  TraceModuleCache(QStringLiteral("Assigned code to: ") + Info->ModuleName());
}

void TModuleCache::MarkModulesModified() {
  TModuleCacheLock lock(this);
  for (int i = 0; i < FModules->Count(); ++i) FModules->Items(i)->MarkModified();
}

void TModuleCache::LanguageChange(TObject* Sender) {
  auto* observer = dynamic_cast<TLanguageObserver*>(Sender);
  TSourceLanguage* language = observer ? observer->Language() : nullptr;
  if (!language) return;
  TModuleCacheLock lock(this);
  for (int i = 0; i < FModules->Count(); ++i) {
    TModuleInfo* info = FModules->Items(i);
    if (info->Module()->Language() == language) info->MarkModified();
  }
}

void TModuleCache::RegisterObserver(TModuleObserver* Instance) {
  if (Instance && std::find(FObservers.begin(), FObservers.end(), Instance) == FObservers.end())
    FObservers.push_back(Instance);
}

void TModuleCache::UnregisterObserver(TModuleObserver* Instance) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Instance), FObservers.end());
}

void TModuleCache::PostCacheMessage(uint32_t Msg, intptr_t WParam, intptr_t LParam) {
  if (FHandle) FHandle->PostMessage(Msg, WParam, LParam);
}

void TModuleCache::WndProc(const TCacheMessage& Msg) {
  try {
    switch (Msg.Msg) {
      case WM_PROVIDECODE:
        ProvideCode();
        break;
      case WM_MODULESTATECHANGE:
        DispatchStateChange(static_cast<int>(Msg.LParam));
        break;
      case WM_MODULELISTCHANGE:
        DispatchModulesChange(static_cast<TOperation>(Msg.WParam), static_cast<int>(Msg.LParam));
        break;
      case WM_MODULEREPARSED:
        // The swap itself waits for ApplicationIdle. Several results that arrive before it share
        // this flag and are taken in one go.
        FModuleReparsed = true;
        break;
      case WM_FREELEFTOVERS:
        FreeWorkerLeftovers();
        break;
      default:
        break;
    }
  } catch (...) {
    HandleCurrentException();
  }
}

void TModuleCache::DispatchStateChange(int ModuleID) {
  bool wake = false;
  {
    TModuleCacheLock lock(this);
    TModuleInfo* info = GetModuleInfo(ModuleID);
    if (!info) return;
    // This is the state at the time of handling, which may be a later one than the state that
    // caused the message.
    wake = info->State() == msModified || info->State() == msCodeAssigned;
    // A copy: an observer may register or unregister others (or itself) while it is told.
    const std::vector<TModuleObserver*> observers = FObservers;
    for (TModuleObserver* observer : observers) {
      // An earlier handler in this loop may have unregistered and freed this observer. The pointer
      // is compared before it is used, so a freed one is not touched.
      if (std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end()) continue;
      if (observer->Enabled() && observer->OnModuleStateChange) observer->OnModuleStateChange(info);
    }
  }
  // Signaled after the lock is released, so the worker does not wake only to wait for the section.
  if (wake) SignalEvent();
}

void TModuleCache::DispatchModulesChange(TOperation Operation, int ModuleID) {
  {
    TModuleCacheLock lock(this);
    const std::vector<TModuleObserver*> observers = FObservers;
    for (TModuleObserver* observer : observers) {
      if (std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end()) continue;
      if (observer->Enabled() && observer->OnModulesChange) observer->OnModulesChange(Operation, ModuleID);
    }
  }
  if (Operation == opInsert) SignalEvent();
}

void TModuleCache::ProvideCode() {
  TModuleCacheLock lock(this);
  TraceModuleCache(QStringLiteral("Entered Provide loop"));
  FProviding = true;
  // Resets the flag on each way out, including the early return below and an exception from
  // GetModuleCode.
  struct TProvidingScope {
    bool& Flag;
    ~TProvidingScope() { Flag = false; }
  } providing{FProviding};
  if (!DebugOptions().BkGndParsing()) return;
  qsizetype total = 0;
  // The total is tested before an entry and not after it, so the last text may exceed the budget.
  // With a budget of 100 and three texts of 60, two are assigned, and the third waits for the
  // worker's next request.
  for (int i = 0; i < FModules->Count() && total < ProvideCodeBudget; ++i) {
    TModuleInfo* info = FModules->Items(i);
    if (info->State() != msModified) continue;
    AssignCode(info);
    total += info->Code().size();
  }
  TraceModuleCache(QStringLiteral("Exit Provide loop"));
}

void SetMouseCaptureQuery(TMouseCaptureQuery Query) { MouseCaptureQuery.store(Query); }

TMouseCaptureQuery GetMouseCaptureQuery() { return MouseCaptureQuery.load(); }

bool TModuleCache::IsMouseCaptured() const {
  const TMouseCaptureQuery query = MouseCaptureQuery.load();
  return query && query();
}

void TModuleCache::ApplicationIdle() {
  try {
    // While the mouse is captured the flag stays set, so the swap is tried again at a later idle
    // moment.
    if (!FModuleReparsed || IsMouseCaptured()) return;
    // Cleared before the loop, because a locked entry sets it again below to ask for another try.
    FModuleReparsed = false;
    TModuleCacheLock lock(this);
    for (int i = 0; i < FModules->Count(); ++i) {
      TModuleInfo* info = FModules->Items(i);
      if (info->State() == msReparsed && !info->AssignReparsedModule()) FModuleReparsed = true;
    }
  } catch (...) {
    HandleCurrentException();
  }
}

// Parses on the calling thread and holds the cache lock throughout, so the worker cannot claim or
// store anything until the new tree is in place.
void TModuleCache::ImmediateRefresh(TModuleInfo* Info) {
  if (!Info) return;
  TModuleCacheLock lock(this);
  // The tree of a module that is being edited stays as it is: its editor's line bookkeeping
  // refers to it.
  if (Info->IsLocked()) return;
  std::unique_ptr<TModuleExplorer> explorer = CreateExplorer(Info);
  const QString code = GetModuleCode(Info);
  explorer->Refresh(code);
  std::shared_ptr<TModuleItem> tree = ShareTree(TakeModule(*explorer));
  if (tree && tree->FileName().isEmpty()) tree->SetFileName(Info->Module()->FileName());
  Info->SetModule(tree);
  // SetModule has just switched indexing off. This tree is fresh and nobody edits it in place, so
  // it may be indexed.
  Info->FIndexable = tree != nullptr;
  if (tree && Info->FWantsIndex.load(std::memory_order_relaxed))
    Info->FPositionIndex = std::make_unique<TItemPositionIndex>(tree.get());
  if (Info->UnsupportedEncoding()) explorer->Errors()->AddMessage(SUnsupportedTextEncoding, 0, 0, smtError);
  Info->FErrors->TakeMessages(*explorer->Errors());
  if (TExplorerMetricsHandler* metrics = explorer->MetricsHandler())
    Info->FMetricsHints->TakeMessages(*metrics->MetricsHints());
  else
    Info->FMetricsHints->ClearMessages();
  // A pending result is older than this parse.
  Info->FReparsedModule.reset();
  Info->FReparsedIndex.reset();
  Info->FReparseErrors->ClearMessages();
  Info->FReparseMetrics->ClearMessages();
  // If the worker is parsing the same module right now, it finds the state changed from msParsing
  // and drops its own tree.
  Info->SetState(msSynchronized);
}

void TModuleCache::SignalEvent() { FEvent->Signal(); }

void TModuleCache::ReleaseFromWorker(TModuleInfo* Info) {
  // Lowers the count only while it is above 1, so the worker never runs the destructor. A count of
  // 2 becomes 1 and the method returns; at 1 the entry is queued with its reference, and
  // FreeWorkerLeftovers releases it. The caller must hold the section that guards the queue.
  int32_t count = Info->FRefCount.load(std::memory_order_acquire);
  while (count > 1) {
    if (Info->FRefCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) return;
  }
  // The worker holds the last reference: the entry (its timer, data and trees belong to the
  // main thread) is freed there.
  FReleasedInfos.push_back(Info);
  PostCacheMessage(WM_FREELEFTOVERS, 0, 0);
}

void TModuleCache::DisposeFromWorker(std::unique_ptr<TObject> Obj) {
  if (!Obj) return;
  // The caller must hold the section, since FreeWorkerLeftovers empties this list under it.
  FReleasedObjects.push_back(std::move(Obj));
  PostCacheMessage(WM_FREELEFTOVERS, 0, 0);
}

std::shared_ptr<TModuleItem> TModuleCache::ShareTree(std::unique_ptr<TModuleItem> Tree) {
  if (!Tree) return nullptr;
  return std::shared_ptr<TModuleItem>(Tree.release(), [](TModuleItem* Released) {
    // Takes the tree back into ownership, so each path that does not hand it over frees it here.
    // HandTreeToWorker moves it out on success.
    std::unique_ptr<TModuleItem> tree(Released);
    // Only the main thread clears links: the objects outside the tree that hold them are its.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    if (TModuleCache* cache = ModuleCacheIfExists()) cache->HandTreeToWorker(tree);
  });
}

bool TModuleCache::HandTreeToWorker(std::unique_ptr<TModuleItem>& Tree) {
  // False leaves the tree with the caller, which then frees it itself.
  if (!FThread || FThread->Terminated() || FThread->Finished()) return false;
  // The links are cut on this thread before the worker can see the tree; afterwards it belongs to
  // the worker alone.
  DetachTreeLinks(Tree.get());
  {
    std::lock_guard<std::mutex> lock(FTreesMutex);
    FTreesToFree.push_back(std::move(Tree));
  }
  // Without the signal the trees would wait for the end of the worker's current sleep.
  FEvent->Signal();
  return true;
}

void TModuleCache::FreeHandedTrees() {
  std::vector<std::unique_ptr<TModuleItem>> trees;
  {
    std::lock_guard<std::mutex> lock(FTreesMutex);
    trees.swap(FTreesToFree);
  }
  // Freed outside the lock: a large tree takes a while.
}

void TModuleCache::FreeWorkerLeftovers() {
  std::vector<TModuleInfo*> infos;
  std::vector<std::unique_ptr<TObject>> objects;
  {
    TSectionLock lock(FCriticalSection);
    infos.swap(FReleasedInfos);
    objects.swap(FReleasedObjects);
  }
  // The objects are destroyed after the section is left, so a long clean-up does not hold up the
  // worker.
  objects.clear();
  for (TModuleInfo* info : infos) info->ReleaseRef();
}

bool TModuleCache::IsModuleOfLanguage(const TModuleInfo* Info, TSourceLanguageKind Language) const {
  return Info->Module()->LanguageKind() == Language;
}

// --- type queries ----------------------------------------------------------------------------

TClassItem* TModuleCache::FindClassByRefTypeName(const QString& AName, TCodeItems Kinds) {
  if (FUsage.Enabled.load(std::memory_order_relaxed)) ++FUsage.FindClassCalls;
  // Keeps only the class kinds among those asked for; if none is left, there is nothing to search.
  const TCodeItems kinds = Kinds * ClassKinds;
  if (kinds.IsEmpty()) return nullptr;
  TModuleCacheLock lock(this);
  for (int i = 0; i < FModules->Count(); ++i) {
    TModuleItem* module = FModules->Items(i)->Module();
    // Only direct children of the module are looked at, so a nested class is not found. The first
    // match in list order wins.
    for (int c = 0; c < module->ChildCount(); ++c) {
      TCodeItem* item = module->Children(c);
      if (kinds.Contains(item->Kind()) && SameText(item->RefTypeName(), AName))
        if (auto* cls = dynamic_cast<TClassItem*>(item)) return cls;
    }
  }
  return nullptr;
}

TCodeItem* TModuleCache::VisitTopLevelItems(TSourceLanguageKind Language,
                                             const std::function<bool(TCodeItem*)>& Visit) {
  // A visitor that returns true ends the walk and its item is returned; collectors return false to
  // see all items. The lock ends on return, so a caller that goes on using the item needs a lock
  // of its own, as FindDelegateCopy has.
  TModuleCacheLock lock(this);
  for (int i = 0; i < FModules->Count(); ++i) {
    TModuleInfo* info = FModules->Items(i);
    if (!IsModuleOfLanguage(info, Language)) continue;
    TModuleItem* module = info->Module();
    for (int c = 0; c < module->ChildCount(); ++c)
      if (Visit(module->Children(c))) return module->Children(c);
  }
  return nullptr;
}

std::unique_ptr<TCodeItem> TModuleCache::FindDelegateCopy(const QString& Name, TSourceLanguageKind Language) {
  TModuleCacheLock lock(this);  // the item found is copied before anyone may swap its tree
  TCodeItem* item = VisitTopLevelItems(
      Language, [&](TCodeItem* Item) { return Item->Kind() == ckDelegate && SameText(Item->Name(), Name); });
  if (!item) return nullptr;
  std::unique_ptr<TDelegateItem> copy = TCodeItem::NewItem<TDelegateItem>();
  copy->Assign(item);
  return copy;
}

void TModuleCache::LoadDelegates(TStrings& Strings, TSourceLanguageKind Language) {
  // The sorted list merges names that differ only in case or come from several modules. Assign
  // then replaces the former content of Strings.
  std::unique_ptr<TStringList> names = CreateSortedStringList();
  VisitTopLevelItems(Language, [&](TCodeItem* Item) {
    if (Item->Kind() == ckDelegate) names->Add(Item->Name());
    return false;
  });
  Strings.Assign(names.get());
}

void TModuleCache::LoadClassesInList(TStringList& ClassList, TCodeItems Kinds, TSourceLanguageKind Language) {
  KYX_ASSERT(ClassList.Sorted() && ClassList.Duplicates() == TDuplicates::dupIgnore,
             "LoadClassesInList needs a sorted list that ignores duplicates");
  VisitTopLevelItems(Language, [&](TCodeItem* Item) {
    if (Kinds.Contains(Item->Kind())) ClassList.AddObject(Item->Name(), CodeItemKindAsObject(Item->Kind()));
    return false;
  });
}

void TModuleCache::LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind Language) {
  std::unique_ptr<TStringList> list = CreateSortedStringList();
  LoadClassesInList(*list, Kinds, Language);
  Strings.Assign(list.get());
}

bool TModuleCache::LocateModuleContainingClass(TSourceLanguageKind Language, const QString& RefTypeName,
                                               TCodeItems Kinds, QString& ModuleName, bool JustFileName) {
  TSourceLanguage* language = TSourceLanguage::Instance(Language);
  // Without a language object the name is searched as given.
  const QString resolved = language ? language->ResolveRefTypeName(RefTypeName) : RefTypeName;
  TModuleCacheLock lock(this);
  for (int i = 0; i < FModules->Count(); ++i) {
    TModuleInfo* info = FModules->Items(i);
    if (!IsModuleOfLanguage(info, Language)) continue;
    int index = -1;
    if (!info->Module()->FindRefTypeName(resolved, Kinds, index)) continue;
    const QString name = info->ModuleName();
    // With JustFileName, "/src/Unit1.pas" becomes "Unit1".
    ModuleName = JustFileName ? ChangeFileExt(ExtractFileName(name), QString()) : name;
    return true;
  }
  return false;
}

void TModuleCache::GetModulesContainingType(TSourceLanguageKind Language, const QString& RefTypeName,
                                            TCodeItems Kinds, TClassAspect Aspect, bool /*JustFileNames*/,
                                            TTypeLocationList& Locations) {
  const TCodeItems kinds = Kinds * ClassKinds;
  TModuleCacheLock lock(this);
  for (int i = 0; i < FModules->Count(); ++i) {
    TModuleInfo* info = FModules->Items(i);
    if (!IsModuleOfLanguage(info, Language)) continue;
    TModuleItem* module = info->Module();
    const QString moduleName = info->ModuleName();
    // A type name gives at most one location per module through a direct lookup. The other aspects
    // have to test each type and can give several.
    if (Aspect == caTypeName) {
      int index = -1;
      if (module->FindRefTypeName(RefTypeName, kinds, index))
        Locations.Add(new TTypeLocationItem(*module->Types(index), moduleName));
      continue;
    }
    for (int t = 0; t < module->TypeCount(); ++t) {
      TCodeItem* item = module->TypeItems(t);
      if (!kinds.Contains(item->Kind())) continue;
      auto* cls = dynamic_cast<TClassItem*>(item);
      if (!cls) continue;
      // Any aspect other than caAncestor is treated as a search for interfaces at this point.
      const bool hit = Aspect == caAncestor ? cls->HasAncestor(RefTypeName) : cls->SupportsInterface(RefTypeName);
      if (hit) Locations.Add(new TTypeLocationItem(*module->Types(t), moduleName));
    }
  }
}

void TModuleCache::FindInheritedMethods(TClassItem* C, TMethodItem* M, TCodeItem* Transporter) {
  if (!C || !M || !Transporter) return;
  TModuleCacheLock lock(this);
  // Synchronising an ancestor's module may replace the tree that C and M (and each ancestor
  // met on the way) belong to: those trees are kept alive until the search returns.
  std::vector<std::shared_ptr<TModuleItem>> keepAlive;
  auto holdTreeOf = [&](const TCodeItem* Item) {
    for (int i = 0; i < FModules->Count(); ++i) {
      TModuleInfo* info = FModules->Items(i);
      if (info->Module()->Contains(Item)) keepAlive.push_back(info->ModulePtr());
    }
  };
  holdTreeOf(C);
  holdTreeOf(M);

  // Transporter may hold items already, so the loop compares with this count to see whether a
  // class added any.
  const int transporterCount = Transporter->ChildCount();
  const TMethodKind methodKind = FlattenMethodKind(M->MethodKind());
  TSourceLanguage* language = C->Language();
  const TSourceLanguageKind languageKind = C->LanguageKind();
  QStringList visited;
  while (!C->Ancestor().isEmpty()) {
    const QString ancestor = language ? language->ResolveRefTypeName(C->Ancestor()) : C->Ancestor();
    // Stops circular declarations. If TA names TB and TB names TA, the search from TA visits TB
    // and TA and ends when TB comes up again.
    if (std::any_of(visited.begin(), visited.end(), [&](const QString& V) { return SameText(V, ancestor); })) break;
    visited.append(ancestor);
    // A class climbs through classes only, and an interface through interfaces only.
    const TCodeItems kind{C->Kind()};
    QString moduleName;
    if (!LocateModuleContainingClass(languageKind, ancestor, kind, moduleName, false)) break;
    TModuleInfo* info = ReferToModuleInfo(moduleName);
    // A locked ancestor module that is not synchronized ends the search, since its tree may not
    // match its source.
    if (!info || !info->ForceSynchronization()) break;
    keepAlive.push_back(info->ModulePtr());
    int index = -1;
    // The type is looked up again because the synchronization may have replaced the tree, and the
    // new source may no longer declare it.
    if (!info->Module()->FindRefTypeName(ancestor, kind, index)) break;
    auto* ancestorClass = dynamic_cast<TClassItem*>(info->Module()->TypeItems(index));
    if (!ancestorClass) break;
    C = ancestorClass;
    for (int i = 0; i < C->ChildCount(); ++i) {
      auto* method = dynamic_cast<TMethodItem*>(C->Children(i));
      if (!method || method->Kind() != ckMethod) continue;
      if (FlattenMethodKind(method->MethodKind()) != methodKind) continue;
      // Constructors and destructors match by kind alone, whatever their name. Other methods must
      // also bear the name of M, and all overloads that do are copied.
      if (methodKind != mkConstructor && methodKind != mkDestructor && !method->SameName(M->Name())) continue;
      TMethodItem* copy = TCodeItem::NewChild<TMethodItem>(Transporter);
      copy->Assign(method);
    }
    // The nearest ancestor with a match ends the climb, so methods from higher up are not added.
    if (Transporter->ChildCount() != transporterCount) break;
  }
}

// --- the singleton ---------------------------------------------------------------------------

TModuleCache* ModuleCache() {
  if (!_ModuleCache) {
    KYX_ASSERT(ModuleCacheClass != nullptr, "No module cache class registered");
    // The unique_ptr holds the cache until Init is through. If Init throws, the destructor runs
    // and clears the singleton that the constructor had set.
    std::unique_ptr<TModuleCache> cache = ModuleCacheClass();
    KYX_ASSERT(cache != nullptr, "The module cache class made no cache");
    cache->Init();
    _ModuleCache = cache.release();
  }
  return _ModuleCache;
}

TModuleCache* ModuleCacheIfExists() { return _ModuleCache; }

// Stops the worker but keeps the cache object, which FinalizeModuleCaches frees later.
void TerminateModuleCache() {
  if (_ModuleCache) _ModuleCache->Terminate();
}

void FinalizeModuleCaches() {
  if (TModuleCache* cache = _ModuleCache) {
    // The destructor stops the worker too, but here it happens while the object is still complete.
    cache->Terminate();
    delete cache;  // clears the singleton itself
    _ModuleCache = nullptr;
  }
  // The worker has stopped: what the parses kept of include files goes too.
  ReleasePreprocessorCaches();
}

// --- TModCacheCodeItemModel ------------------------------------------------------------------

std::unique_ptr<TCodeItem> TModCacheCodeItemModel::FindDelegateCopy(const QString& Name,
                                                                    TSourceLanguageKind Language) {
  // This and the methods below forward to the singleton, which ModuleCache() creates on first use,
  // so a cache class has to be registered before any of them is called.
  return ModuleCache()->FindDelegateCopy(Name, Language);
}

void TModCacheCodeItemModel::FindInheritedMethods(TClassItem* C, TMethodItem* M, TCodeItem* Transporter) {
  ModuleCache()->FindInheritedMethods(C, M, Transporter);
}

void TModCacheCodeItemModel::LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind Language) {
  ModuleCache()->LoadClasses(Strings, Kinds, Language);
}

void TModCacheCodeItemModel::LoadDelegates(TStrings& Strings, TSourceLanguageKind Language) {
  ModuleCache()->LoadDelegates(Strings, Language);
}

bool TModCacheCodeItemModel::LocateModuleContainingClass(TSourceLanguageKind Language, const QString& ARefTypeName,
                                                         bool JustFileName, QString& ModuleName, TCodeItems Kinds) {
  // The argument order differs: JustFileName comes before ModuleName in this method and last in
  // the cache's.
  return ModuleCache()->LocateModuleContainingClass(Language, ARefTypeName, Kinds, ModuleName, JustFileName);
}

}  // namespace kyx
