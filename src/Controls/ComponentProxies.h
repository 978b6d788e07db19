// A component proxy: a helper object attached to one target control, told when it is attached
// (LinkTarget) and detached (UnlinkTarget). A target destroyed while attached is forgotten: the
// proxy then no longer points at it, and UnlinkTarget is not called on a half-destroyed widget.
#pragma once

#include <QObject>
#include <QPointer>

namespace kyx {

template <typename T>
class TComponentProxy : public QObject {
public:
  // The proxy is a child of AOwner (freed with it); it has no target yet.
  explicit TComponentProxy(QObject* AOwner = nullptr) : QObject(AOwner) {}
  // Detaching in the destructor would reach only this class's UnlinkTarget: a descendant that
  // must undo its linking calls SetTarget(nullptr) in its own destructor.
  ~TComponentProxy() override = default;

  T* Target() const { return FTarget.data(); }
  // Detaches the current target (UnlinkTarget), then attaches Value (LinkTarget). Setting the
  // current target does nothing.
  void SetTarget(T* Value) {
    if (Value == FTarget.data()) return;
    if (FTarget) {
      UnlinkTarget();
      QObject::disconnect(FDestroyed);
    }
    FTarget = Value;
    if (Value) {
      FDestroyed = QObject::connect(Value, &QObject::destroyed, this, [this] { FTarget.clear(); });
      LinkTarget();
    }
  }

protected:
  // The target has just been attached; nothing here.
  virtual void LinkTarget() {}
  // The target is about to be detached (it still exists); nothing here.
  virtual void UnlinkTarget() {}

private:
  QPointer<T> FTarget;
  QMetaObject::Connection FDestroyed;
};

}  // namespace kyx
