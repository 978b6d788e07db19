/*
 * Puts a proxy's own handlers on an action's execute, hint and update events and keeps the
 * previous ones. Each event enters through DoExecute, DoHint or DoUpdate, which calls the matching
 * virtual method and, as the Org...Event settings say, the kept handler before or after it.
 * TActionProxy fills those methods by forwarding to a target action and copying its properties
 * back. The destroyed signals of both actions clear the pointers to them, so the proxy and the two
 * actions can go in different orders.
 */
#include "ToolsApi/ActionProxies.h"

#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ImgList.h"

#include <utility>

namespace kyx {

namespace {

// The Sender of an action event as an action; an assertion when it is none.
TCustomAction* SenderAction(TObject* Sender) {
  auto* Action = dynamic_cast<TCustomAction*>(Sender);
  KYX_ASSERT(Action != nullptr, "the sender of an action event is no action");
  return Action;
}

// Calls a copy of Handler: the call may replace or clear the handler it came from.
template <class F, class... A>
void Call(const F& Handler, A&&... Args) {
  const F Copy = Handler;
  // The arguments are forwarded, so HintStr and CanShow reach the handler as references and its
  // changes come back to DoHint's caller.
  Copy(std::forward<A>(Args)...);
}

}  // namespace

// --- TBaseActionProxy ---

TBaseActionProxy::TBaseActionProxy(QObject* AOwner) : QObject(AOwner) {}

// The installed handlers capture this, so they have to leave the action before the proxy is gone.
TBaseActionProxy::~TBaseActionProxy() { SetAction(nullptr); }

void TBaseActionProxy::SetAction(TCustomAction* Value) {
  // Taking over the same action again would keep the proxy's own handlers as the previous ones,
  // and an event would then call itself without end.
  if (Value == FAction) return;
  if (FAction != nullptr) {
    disconnect(FActionWatch);
    // What goes back is what was found at the takeover, replacing anything assigned since. With
    // two proxies on one action, the later one has to let go first.
    FAction->OnExecute = std::move(FOrgExecute);
    FAction->OnHint = std::move(FOrgHint);
    FAction->OnUpdate = std::move(FOrgUpdate);
  }
  FOrgExecute = nullptr;
  FOrgHint = nullptr;
  FOrgUpdate = nullptr;
  FAction = Value;
  if (FAction == nullptr) return;
  FActionWatch = connect(FAction, &QObject::destroyed, this, [this] { ActionDestroyed(); });
  FOrgExecute = FAction->OnExecute;
  FOrgHint = FAction->OnHint;
  FOrgUpdate = FAction->OnUpdate;
  FAction->OnExecute = [this](TObject* Sender) { DoExecute(Sender); };
  FAction->OnHint = [this](QString& HintStr, bool& CanShow) { DoHint(HintStr, CanShow); };
  FAction->OnUpdate = [this](TObject* Sender) { DoUpdate(Sender); };
}

void TBaseActionProxy::ActionDestroyed() {
  // The action is gone: nothing to put back.
  disconnect(FActionWatch);
  // With FAction null, a later SetAction or the destructor does not write handlers into the
  // destroyed action.
  FAction = nullptr;
  FOrgExecute = nullptr;
  FOrgHint = nullptr;
  FOrgUpdate = nullptr;
}

void TBaseActionProxy::DoExecute(TObject* Sender) {
  TCustomAction* ProxyAction = SenderAction(Sender);
  if (OrgExecuteEvent == oceBefore && FOrgExecute) Call(FOrgExecute, Sender);
  ActionExecute(ProxyAction);
  if (OrgExecuteEvent == oceAfter && FOrgExecute) Call(FOrgExecute, Sender);
}

void TBaseActionProxy::DoHint(QString& HintStr, bool& CanShow) {
  if (OrgHintEvent == oceBefore && FOrgHint) Call(FOrgHint, HintStr, CanShow);
  ActionHint(HintStr, CanShow);
  // Called after, the previous handler sees the hint as ActionHint left it and has the last word
  // on CanShow.
  if (OrgHintEvent == oceAfter && FOrgHint) Call(FOrgHint, HintStr, CanShow);
}

void TBaseActionProxy::DoUpdate(TObject* Sender) {
  TCustomAction* ProxyAction = SenderAction(Sender);
  if (OrgUpdateEvent == oceBefore && FOrgUpdate) Call(FOrgUpdate, Sender);
  ActionUpdate(ProxyAction);
  // Called after, the previous handler can override properties that ActionUpdate has just copied.
  if (OrgUpdateEvent == oceAfter && FOrgUpdate) Call(FOrgUpdate, Sender);
}

// --- TActionProxy ---

TActionProxy::TActionProxy(QObject* AOwner) : TBaseActionProxy(AOwner) {}

TActionProxy::~TActionProxy() {
  SetTargetAction(nullptr);
  // The handlers come off while this class's overrides still exist; the base destructor's
  // SetAction(nullptr) then finds no action and returns.
  SetAction(nullptr);
}

void TActionProxy::Setup(TCustomAction* Target, TCustomAction* ProxyAction) {
  SetAction(ProxyAction);
  SetTargetAction(Target);
  OrgExecuteEvent = oceBefore;
  OrgHintEvent = oceAfter;
  OrgUpdateEvent = oceAfter;
  // InitLinkedProps is virtual and runs after construction, so the override of a class made
  // through Create takes effect. It has to precede ActionUpdate, which copies by LinkedProps. That
  // direct call bypasses DoUpdate, so the proxy action's previous OnUpdate does not run for this
  // first copy.
  InitLinkedProps();
  if (ProxyAction != nullptr) ActionUpdate(ProxyAction);
}

void TActionProxy::SetTargetAction(TCustomAction* Value) {
  if (Value == FTargetAction) return;
  if (FTargetAction != nullptr) disconnect(FTargetWatch);
  // Nothing is copied from the new target here; its properties arrive with the next ActionUpdate.
  FTargetAction = Value;
  if (FTargetAction != nullptr)
    FTargetWatch = connect(FTargetAction, &QObject::destroyed, this, [this] { TargetDestroyed(); });
}

void TActionProxy::TargetDestroyed() {
  // TargetAction still holds the old address during the call, but the object is already being
  // destroyed, so a handler may compare the pointer and not use it. Members are used after the
  // call, so the handler must not delete the proxy.
  if (OnTargetDelete) Call(OnTargetDelete, this);
  disconnect(FTargetWatch);
  FTargetAction = nullptr;
}

void TActionProxy::ActionExecute(TCustomAction* /*ProxyAction*/) {
  if (FTargetAction != nullptr) FTargetAction->Execute();
}

void TActionProxy::ActionHint(QString& HintStr, bool& CanShow) {
  // CanShow is cleared here but not set, so a false from an earlier handler stands. Without a
  // target the hint passes unchanged.
  if (FTargetAction != nullptr && !FTargetAction->DoHint(HintStr)) CanShow = false;
}

void TActionProxy::ActionUpdate(TCustomAction* ProxyAction) {
  TCustomAction* Target = FTargetAction;
  if (Target == nullptr || ProxyAction == nullptr) return;
  // The target updates itself first, so the values copied below are its current ones.
  Target->Update();
  // The status action is copied whatever LinkedProps holds.
  ProxyAction->SetStatusAction(Target->StatusAction());
  const TActionPropSet& Props = LinkedProps;
  if (Props.Contains(apCaption)) ProxyAction->SetCaption(Target->Caption());
  if (Props.Contains(apChecked)) ProxyAction->SetChecked(Target->Checked());
  if (Props.Contains(apEnabled)) ProxyAction->SetEnabled(Target->Enabled());
  if (Props.Contains(apImageIndex)) {
    ProxyAction->SetImageIndex(Target->ImageIndex());
    // An empty image name is not copied, so a target that has just an index leaves the proxy
    // action's name alone.
    if (!Target->ImageName().isEmpty()) ProxyAction->SetImageName(Target->ImageName());
  }
  if (Props.Contains(apHint)) ProxyAction->SetHint(Target->Hint());
  if (Props.Contains(apVisible)) ProxyAction->SetVisible(Target->Visible());
  if (Props.Contains(apCategory)) ProxyAction->SetCategory(Target->Category());
  if (Props.Contains(apGroupIndex)) ProxyAction->SetGroupIndex(Target->GroupIndex());
  if (Props.Contains(apShortCuts)) {
    ProxyAction->SetShortCut(Target->ShortCut());
    ProxyAction->SetSecondaryShortCuts(Target->SecondaryShortCuts());
  }
  if (Props.Contains(apHelp)) {
    ProxyAction->SetHelpContext(Target->HelpContext());
    ProxyAction->SetHelpKeyword(Target->HelpKeyword());
    ProxyAction->SetHelpType(Target->HelpType());
  }
}

}  // namespace kyx
