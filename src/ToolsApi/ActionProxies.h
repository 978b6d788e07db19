// Action proxies: a proxy makes one action (the proxy action, e.g. one placed into the IDE's
// action list) behave as another (the target, a command of the add-in). It takes over the
// proxy action's OnExecute, OnHint and OnUpdate, forwards them to the target, copies the
// target's linked properties at every update, and calls the proxy action's previous handlers
// before or after its own work. Both actions are watched, not owned: when one is destroyed
// the proxy forgets it.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"
#include "Platform/Vcl/ActnList.h"

#include <QMetaObject>
#include <QObject>

#include <cstdint>

namespace kyx {

// Whether a previous handler of the proxy action is not called, or called before or after the
// proxy's own handling.
enum TOrgCallEvent : std::uint8_t { oceNone, oceBefore, oceAfter };

enum TActionProp : std::uint8_t {
  apCaption, apChecked, apEnabled, apImageIndex, apHint, apVisible, apCategory, apGroupIndex, apHelp, apShortCuts
};
using TActionPropSet = TSet<TActionProp, 10>;
inline const TActionPropSet AllActionProps = TActionPropSet::Range(apCaption, apShortCuts);

class TBaseActionProxy : public QObject, public TObject {
public:
  explicit TBaseActionProxy(QObject* AOwner);
  // Puts the proxy action's previous handlers back.
  ~TBaseActionProxy() override;

  TCustomAction* Action() const { return FAction; }
  // Restores the previous action's handlers, then takes over the new action's.
  void SetAction(TCustomAction* Value);

  TOrgCallEvent OrgExecuteEvent = oceNone;
  TOrgCallEvent OrgHintEvent = oceNone;
  TOrgCallEvent OrgUpdateEvent = oceNone;

protected:
  virtual void ActionExecute(TCustomAction* /*ProxyAction*/) {}
  virtual void ActionHint(QString& /*HintStr*/, bool& /*CanShow*/) {}
  virtual void ActionUpdate(TCustomAction* /*ProxyAction*/) {}

private:
  void DoExecute(TObject* Sender);
  void DoHint(QString& HintStr, bool& CanShow);
  void DoUpdate(TObject* Sender);
  void ActionDestroyed();

  TCustomAction* FAction = nullptr;
  QMetaObject::Connection FActionWatch;
  TNotifyEvent FOrgExecute;
  THintEvent FOrgHint;
  TNotifyEvent FOrgUpdate;
};

class TActionProxy : public TBaseActionProxy {
public:
  // A proxy owned by AOwner that makes ProxyAction behave as Target: OnExecute calls the
  // previous handler before, OnHint and OnUpdate after the proxy's work; the linked properties
  // are chosen (InitLinkedProps) and the proxy action is updated once.
  template <class T = TActionProxy>
  static T* Create(QObject* AOwner, TCustomAction* Target, TCustomAction* ProxyAction) {
    auto* Result = new T(AOwner);
    Result->Setup(Target, ProxyAction);
    return Result;
  }
  explicit TActionProxy(QObject* AOwner);
  ~TActionProxy() override;

  TActionPropSet LinkedProps = AllActionProps;
  // Raised when the target is destroyed, before TargetAction becomes null.
  TNotifyEvent OnTargetDelete;

  TCustomAction* TargetAction() const { return FTargetAction; }
  void SetTargetAction(TCustomAction* Value);

protected:
  // Chooses LinkedProps; all of them here.
  virtual void InitLinkedProps() {}
  // Executes the target.
  void ActionExecute(TCustomAction* ProxyAction) override;
  // The target processes the hint; when it says not to show it, CanShow is cleared.
  void ActionHint(QString& HintStr, bool& CanShow) override;
  // Updates the target, copies its status action and the linked properties to ProxyAction.
  void ActionUpdate(TCustomAction* ProxyAction) override;

private:
  void Setup(TCustomAction* Target, TCustomAction* ProxyAction);
  void TargetDestroyed();

  TCustomAction* FTargetAction = nullptr;
  QMetaObject::Connection FTargetWatch;
};

}  // namespace kyx
