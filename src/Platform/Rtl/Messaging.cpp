/*
 * Delivers messages to the listeners subscribed to their class. A send copies the class's list
 * under the lock and calls the listeners with the lock released, so they may subscribe,
 * unsubscribe or send in turn. Removal only marks an entry; Compact erases marked entries once the
 * count of running deliveries is zero.
 */
#include "Platform/Rtl/Messaging.h"

#include <algorithm>
#include <atomic>

namespace kyx {

TMessageBase::~TMessageBase() = default;

TMessageManager::TMessageManager() = default;
TMessageManager::~TMessageManager() = default;

namespace {

// Never destroyed at exit: objects that unsubscribe in their destructors may outlive any static.
std::atomic<TMessageManager*> GDefaultManager{nullptr};

}  // namespace

// Threads may race to make the manager. The one that loses the exchange finds the winner's pointer
// in its own variable, deletes its copy and returns the winner's.
TMessageManager& TMessageManager::DefaultManager() {
  TMessageManager* manager = GDefaultManager.load(std::memory_order_acquire);
  if (manager != nullptr) return *manager;
  auto* made = new TMessageManager();
  if (GDefaultManager.compare_exchange_strong(manager, made, std::memory_order_acq_rel)) return *made;
  delete made;  // another thread made it first
  return *manager;
}

// Does nothing while a delivery runs or a live listener remains.
void TMessageManager::FreeDefaultManager() {
  TMessageManager* manager = GDefaultManager.load(std::memory_order_acquire);
  if (manager == nullptr) return;
  {
    std::lock_guard<std::recursive_mutex> guard(manager->FLock);
    if (manager->FDeliveries > 0) return;
    for (const auto& [type, list] : manager->FListeners)
      for (const auto& entry : list)
        if (!entry->FRemoved) return;
  }
  // The guard's block has ended by now: the mutex is part of the manager and must be unlocked
  // before the delete.
  if (GDefaultManager.compare_exchange_strong(manager, nullptr, std::memory_order_acq_rel)) delete manager;
}

int TMessageManager::SubscribeToMessage(const std::type_info& MessageClass, TMessageListener Listener) {
  return AddListener(MessageClass, std::move(Listener), TMethodKey());
}

// One counter serves the ids of all message classes.
int TMessageManager::AddListener(const std::type_info& MessageClass, TMessageListener Listener,
                                 TMethodKey Key) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  auto entry = std::make_shared<TEntry>();
  entry->FId = ++FLastId;
  entry->FListener = std::move(Listener);
  entry->FKey = std::move(Key);
  FListeners[std::type_index(MessageClass)].push_back(entry);
  return entry->FId;
}

// The caller must hold FLock, which guards both the list and FDeliveries.
void TMessageManager::Compact(TEntryList& List) {
  if (FDeliveries > 0) return;
  List.erase(std::remove_if(List.begin(), List.end(),
                            [](const std::shared_ptr<TEntry>& E) { return E->FRemoved; }),
             List.end());
}

// MessageClass must be the one subscribed to, as only its list is searched for the id.
void TMessageManager::Unsubscribe(const std::type_info& MessageClass, int SubscriptionId, bool Immediate) {
  (void)Immediate;  // the entry is dead at once either way; it is dropped when no delivery runs
  std::lock_guard<std::recursive_mutex> guard(FLock);
  auto it = FListeners.find(std::type_index(MessageClass));
  if (it == FListeners.end()) return;
  for (const auto& entry : it->second)
    if (entry->FId == SubscriptionId) entry->FRemoved = true;
  Compact(it->second);
}

void TMessageManager::RemoveByKey(const std::type_info& MessageClass, const TMethodKey& Key, bool Immediate) {
  (void)Immediate;
  std::lock_guard<std::recursive_mutex> guard(FLock);
  auto it = FListeners.find(std::type_index(MessageClass));
  if (it == FListeners.end()) return;
  // Marks one live entry per call, so a key subscribed twice takes two calls. Skipping marked
  // entries matters during a delivery, when the first is still in the list.
  for (const auto& entry : it->second)
    if (!entry->FRemoved && entry->FKey == Key) {
      entry->FRemoved = true;
      break;
    }
  Compact(it->second);
}

void TMessageManager::SendMessage(TObject* Sender, std::unique_ptr<TMessageBase> AMessage) {
  if (!AMessage) return;
  SendMessage(Sender, *AMessage);
  // AMessage goes here, also when a listener raised.
}

void TMessageManager::SendMessage(TObject* Sender, TMessageBase& AMessage) {
  // Listeners are found by exact type, without a walk up to base classes.
  const std::type_index cls(typeid(AMessage));
  TEntryList snapshot;
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    auto it = FListeners.find(cls);
    if (it == FListeners.end() || it->second.empty()) return;
    snapshot = it->second;
    // Counted after the copy, so a copy that throws leaves the count unchanged.
    ++FDeliveries;
  }
  // A destructor does the count-down because a listener may raise, which also skips the listeners
  // after it. A send nested in another takes the count from 1 to 2 and back, and only the outer
  // end reaches 0 and compacts.
  struct TDeliveryEnd {
    TMessageManager& FManager;
    ~TDeliveryEnd() {
      std::lock_guard<std::recursive_mutex> guard(FManager.FLock);
      if (--FManager.FDeliveries == 0)
        for (auto& list : FManager.FListeners) FManager.Compact(list.second);
    }
  } end{*this};
  // An entry removed by an earlier listener is skipped; one added during this delivery is not in
  // the snapshot and hears the next message.
  for (const auto& entry : snapshot)
    if (!entry->FRemoved) entry->FListener(Sender, AMessage);
}

// Counts live entries only, since marked ones stay in the list while a delivery runs.
int TMessageManager::ListenerCount(const std::type_info& MessageClass) const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  auto it = FListeners.find(std::type_index(MessageClass));
  if (it == FListeners.end()) return 0;
  return static_cast<int>(std::count_if(it->second.begin(), it->second.end(),
                                        [](const std::shared_ptr<TEntry>& E) { return !E->FRemoved; }));
}

}  // namespace kyx
