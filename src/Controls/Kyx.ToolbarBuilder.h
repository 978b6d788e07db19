// The base of the builders that create a tool bar's buttons from an action list.
#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <utility>

namespace kyx {

class TStrings;
class TToolBar;

class TBaseToolbarBuilder {
public:
  // A builder of class T made with Args, then initialised (Init).
  template <typename T, typename... TArgs>
  static std::unique_ptr<T> Create(TArgs&&... Args) {
    auto builder = std::make_unique<T>(std::forward<TArgs>(Args)...);
    builder->Init();
    return builder;
  }

  explicit TBaseToolbarBuilder(TToolBar* AToolbar);
  virtual ~TBaseToolbarBuilder();
  TBaseToolbarBuilder(const TBaseToolbarBuilder&) = delete;
  TBaseToolbarBuilder& operator=(const TBaseToolbarBuilder&) = delete;

  // The step after construction: lets the class list its default visible actions
  // (InsertDefaultVisibleActions). Create calls it once.
  void Init();

  TToolBar* Toolbar() const;
  // The names of the actions whose buttons are visible by default: sorted, without regard
  // to case, without duplicates.
  TStrings& VisibleActions() const;
  // Whether AName is in VisibleActions (by the list's own comparison).
  bool IsVisibleAction(const QString& AName) const;

protected:
  // Adds the names of the actions visible by default to VisibleActions; the base adds none.
  virtual void InsertDefaultVisibleActions() {}

private:
  QPointer<TToolBar> FToolbar;
  std::unique_ptr<TStrings> FVisibleActions;
};

}  // namespace kyx
