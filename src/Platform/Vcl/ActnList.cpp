#include "Platform/Vcl/ActnList.h"

#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/ImgList.h"

#include <QAbstractEventDispatcher>
#include <QWidget>

#include <algorithm>

namespace kyx {

// --- action -------------------------------------------------------------------------------

TCustomAction::TCustomAction(TActionList* ActionList) : QAction(nullptr) {
  connect(this, &QAction::triggered, this, [this] { Execute(); });
  SetActionList(ActionList);
}

TCustomAction::~TCustomAction() {
  if (FActionList) FActionList->RemoveAction(this);
}

void TCustomAction::SetActionList(TActionList* Value) {
  if (Value == FActionList) return;
  if (FActionList) FActionList->RemoveAction(this);
  FActionList = Value;
  setParent(Value);
  if (Value) Value->AddAction(this);
  UpdateImage();
}

void TCustomAction::SetHint(const QString& Value) {
  FHint = Value;
  setToolTip(Value);
}

void TCustomAction::SetImageIndex(int Value) {
  FImageIndex = Value;
  UpdateImage();
}

void TCustomAction::UpdateImage() {
  TCustomImageList* images = FActionList ? FActionList->Images() : nullptr;
  setIcon(images && FImageIndex >= 0 ? images->Icon(FImageIndex) : QIcon());
}

void TCustomAction::SetChecked(bool Value) {
  if (Value && !isCheckable()) setCheckable(true);
  setChecked(Value);
  if (!Value || FGroupIndex <= 0 || !FActionList) return;
  for (int i = 0; i < FActionList->ActionCount(); ++i) {
    TCustomAction* other = FActionList->Actions(i);
    if (other != this && other->FGroupIndex == FGroupIndex) other->setChecked(false);
  }
}

void TCustomAction::SetStatusAction(TStatusAction Value) {
  if (FStatusAction == Value) return;
  FStatusAction = Value;
  Q_EMIT changed();
}

void TCustomAction::SetShortCut(TShortCut Value) {
  FShortCut = Value;
  setShortcut(ShortCutToKeySequence(Value));
}

bool TCustomAction::Execute() {
  // As the VCL's action: the whole update first (the list's OnUpdate, then the action's own
  // unless the list handled it), and a disabled action does nothing. The update may free the
  // action.
  QPointer<TCustomAction> self(this);
  Update();
  if (!self || !isEnabled()) return false;
  if (FActionList && FActionList->OnExecute) {
    // A list handler that raises ends the execution, as in the VCL.
    bool handled = false;
    bool raised = true;
    const auto listHandler = FActionList->OnExecute;
    TCustomAction* action = this;
    CallGuarded([&listHandler, action, &handled, &raised] {
      listHandler(action, handled);
      raised = false;
    });
    if (raised) return false;
    if (handled) return true;
    if (!self) return false;
  }
  if (!OnExecute) return false;
  // The handler may free the action: keep what the call needs.
  const TNotifyEvent handler = OnExecute;
  TObject* sender = this;
  CallGuarded([&handler, sender] { handler(sender); });
  return true;
}

bool TCustomAction::Update() {
  if (FActionList && FActionList->OnUpdate) {
    bool handled = false;
    const auto listHandler = FActionList->OnUpdate;
    QPointer<TCustomAction> self(this);
    listHandler(this, handled);
    if (handled || !self) return true;
  }
  if (!OnUpdate) return false;
  const TNotifyEvent handler = OnUpdate;
  handler(this);
  return true;
}

bool TCustomAction::DoHint(QString& HintStr) {
  bool canShow = true;
  if (OnHint) {
    const THintEvent handler = OnHint;
    handler(HintStr, canShow);
  }
  return canShow;
}

// --- action list --------------------------------------------------------------------------

namespace {

QWidget* OwnerWidget(QObject* Owner) {
  for (QObject* o = Owner; o; o = o->parent())
    if (auto* w = qobject_cast<QWidget*>(o)) return w;
  return nullptr;
}

}  // namespace

TActionList::TActionList(QObject* AOwner)
    : QObject(AOwner), FWidget(OwnerWidget(AOwner)), FImageChangeLink(std::make_unique<TChangeLink>()) {
  FImageChangeLink->OnChange = [this](TObject*) { ImagesChanged(); };
  // The VCL updates the actions when the application goes idle.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (OnUpdate) UpdateActions();
    });
}

void TActionList::UpdateActions() {
  // An update may remove actions: walk a copy, guarded.
  std::vector<QPointer<TCustomAction>> actions(FActions.begin(), FActions.end());
  for (const QPointer<TCustomAction>& action : actions)
    if (action) action->Update();
}

TActionList::~TActionList() {
  // The actions are QObject children: they go with the list, after it forgot them.
  for (TCustomAction* action : FActions) action->FActionList = nullptr;
  FActions.clear();
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
}

TCustomImageList* TActionList::Images() const { return FImages; }

void TActionList::SetImages(TCustomImageList* Value) {
  if (ReplaceImageList(FImages, Value, *FImageChangeLink)) ImagesChanged();
}

void TActionList::ImagesChanged() {
  for (TCustomAction* action : FActions) action->UpdateImage();
}

bool TActionList::IsShortCut(TShortCut ShortCut) {
  if (ShortCut == 0) return false;
  // The first action with the shortcut decides, as in the VCL: a disabled one takes no key.
  for (TCustomAction* action : FActions)
    if (action->ShortCut() == ShortCut) return action->isEnabled() && action->Execute();
  return false;
}

void TActionList::AddAction(TCustomAction* Action) {
  if (std::find(FActions.begin(), FActions.end(), Action) != FActions.end()) return;
  FActions.push_back(Action);
  Action->setShortcutContext(Qt::WindowShortcut);
  if (FWidget) FWidget->addAction(Action);
}

void TActionList::RemoveAction(TCustomAction* Action) {
  const auto it = std::find(FActions.begin(), FActions.end(), Action);
  if (it == FActions.end()) return;
  FActions.erase(it);
  if (FWidget) FWidget->removeAction(Action);
}

}  // namespace kyx
