// The run-time's typed publish/subscribe: one process-wide message manager that delivers a
// message synchronously to the listeners of the message's exact class.
#pragma once

#include <QString>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace kyx {

class TObject;

// Root of every message. Listeners subscribe to one concrete class of it.
class TMessageBase {
public:
  TMessageBase() = default;
  TMessageBase(const TMessageBase&) = delete;
  TMessageBase& operator=(const TMessageBase&) = delete;
  virtual ~TMessageBase();
};

// A message that carries one value.
template <typename T>
class TMessage : public TMessageBase {
public:
  using TValueType = T;
  explicit TMessage(const T& AValue) : FValue(AValue) {}
  const T& Value() const { return FValue; }

protected:
  T FValue;
};

// A listener: the sender (may be null) and the message, which a listener may change (request
// messages carry their answer).
using TMessageListener = std::function<void(TObject* Sender, TMessageBase& M)>;

// The message manager. Delivery runs on the sending thread, in subscription order, to the
// listeners of the message's exact class; a listener subscribed to a base class does not see
// messages of derived classes. Subscribing or unsubscribing from inside a listener is safe:
// a listener added during a delivery first hears the next message; a removed one hears
// nothing more.
class TMessageManager {
public:
  TMessageManager();
  TMessageManager(const TMessageManager&) = delete;
  TMessageManager& operator=(const TMessageManager&) = delete;
  ~TMessageManager();

  // The one manager of the process.
  static TMessageManager& DefaultManager();
  // Frees the default manager when no listener is subscribed any more (a loadable module's
  // last shut-down step: once the module is unmapped nothing could free it); the next use makes
  // a new one. Nothing while a listener is subscribed. Only while no other thread uses it.
  static void FreeDefaultManager();

  // Registers a listener for messages of MessageClass; returns its subscription number (> 0).
  int SubscribeToMessage(const std::type_info& MessageClass, TMessageListener Listener);
  // Registers a method of an object. The pair (object, method) identifies it for Unsubscribe.
  template <typename C>
  int SubscribeToMessage(const std::type_info& MessageClass, C* Obj,
                         void (C::*Method)(TObject* Sender, TMessageBase& M)) {
    return AddListener(MessageClass,
                       [Obj, Method](TObject* Sender, TMessageBase& M) { (Obj->*Method)(Sender, M); },
                       MethodKey(Obj, Method));
  }

  // Removes a subscription. The listener hears nothing after this call. Immediate False lets
  // the manager keep the entry until no delivery is running; the effect is the same.
  void Unsubscribe(const std::type_info& MessageClass, int SubscriptionId, bool Immediate = false);
  template <typename C>
  void Unsubscribe(const std::type_info& MessageClass, C* Obj,
                   void (C::*Method)(TObject* Sender, TMessageBase& M), bool Immediate = false) {
    RemoveByKey(MessageClass, MethodKey(Obj, Method), Immediate);
  }

  // Delivers AMessage and frees it afterwards, also when a listener raises.
  void SendMessage(TObject* Sender, std::unique_ptr<TMessageBase> AMessage);
  // Delivers AMessage; the caller keeps it.
  void SendMessage(TObject* Sender, TMessageBase& AMessage);

  // Number of live subscriptions for MessageClass.
  int ListenerCount(const std::type_info& MessageClass) const;

private:
  // Identifies a method subscription: the object and the bytes of the member pointer.
  struct TMethodKey {
    const void* FObject = nullptr;
    std::vector<unsigned char> FMethod;
    bool operator==(const TMethodKey& O) const { return FObject == O.FObject && FMethod == O.FMethod; }
    bool IsEmpty() const { return FObject == nullptr && FMethod.empty(); }
  };
  struct TEntry {
    int FId = 0;
    TMessageListener FListener;
    TMethodKey FKey;
    bool FRemoved = false;
  };
  using TEntryList = std::vector<std::shared_ptr<TEntry>>;

  template <typename C, typename M>
  static TMethodKey MethodKey(const C* Obj, M Method) {
    TMethodKey key;
    key.FObject = Obj;
    key.FMethod.resize(sizeof(Method));
    std::memcpy(key.FMethod.data(), &Method, sizeof(Method));
    return key;
  }

  int AddListener(const std::type_info& MessageClass, TMessageListener Listener, TMethodKey Key);
  void RemoveByKey(const std::type_info& MessageClass, const TMethodKey& Key, bool Immediate);
  void Compact(TEntryList& List);

  mutable std::recursive_mutex FLock;
  std::unordered_map<std::type_index, TEntryList> FListeners;
  int FLastId = 0;
  int FDeliveries = 0;
};

}  // namespace kyx
