// General utilities: postponing a call to the main thread, visiting owned components.
#pragma once

#include <QObject>
#include <QPointer>
#include <QList>
#include <functional>

namespace kyx {

class Utils final {
public:
  Utils() = delete;

  // Runs AProc later on the main thread: with ADelayMS 0 after the current event has been
  // handled (also when called on the main thread), otherwise after about ADelayMS
  // milliseconds. Whatever AProc captures must stay alive until it has run. An exception
  // from AProc goes to the application's handler (AppExceptions.h) and no further.
  static void Postpone(int ADelayMS, std::function<void()> AProc);
};

// Visits the components owned by a component (its QObject children, in order).
class TComponentHelper {
public:
  explicit TComponentHelper(QObject& AComponent) : FComponent(AComponent) {}

  // Calls DoProc for each owned component that is a T and, when Recursive, walks the
  // components owned by that one too. Components that are not a T are neither passed nor
  // descended into. DoProc may delete or re-parent components while the walk runs.
  template <typename T>
  void ForAllComponentsOf(const std::function<void(T*)>& DoProc, bool Recursive) const {
    Walk<T>(FComponent, DoProc, Recursive);
  }

private:
  template <typename T>
  static void Walk(QObject& Owner, const std::function<void(T*)>& DoProc, bool Recursive) {
    QList<QPointer<QObject>> children;
    children.reserve(Owner.children().size());
    for (QObject* child : Owner.children()) children.append(child);
    for (const QPointer<QObject>& child : children) {
      if (child.isNull()) continue;
      T* item = dynamic_cast<T*>(child.data());
      if (item == nullptr) continue;
      DoProc(item);
      if (Recursive && !child.isNull()) Walk<T>(*child, DoProc, Recursive);
    }
  }

  QObject& FComponent;
};

}  // namespace kyx
