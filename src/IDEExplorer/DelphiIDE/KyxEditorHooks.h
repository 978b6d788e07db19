// Double-clicks in the IDE's edit windows: the IDE's editor tells add-ins nothing of them.
//
// A marker (TKyxEditorHook) is placed into each edit window; while the manager is enabled and
// at least one marker exists, an application event filter watches the main thread's events
// and reports each left-button double-click delivered to a widget inside a marked edit window
// (OnDblClick, Sender = that widget). The event itself is never changed or consumed.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace kyx {

// The marker in one edit window: a QObject child of the window. It registers with the manager
// when made and unregisters when destroyed.
class TKyxEditorHook : public QObject {
  Q_OBJECT
public:
  explicit TKyxEditorHook(QWidget* EditWindow);
  ~TKyxEditorHook() override;
  QWidget* EditWindow() const;
};

class TKyxEditorHookManager {
public:
  TKyxEditorHookManager();
  ~TKyxEditorHookManager();
  TKyxEditorHookManager(const TKyxEditorHookManager&) = delete;
  TKyxEditorHookManager& operator=(const TKyxEditorHookManager&) = delete;

  bool Enabled() const { return FEnabled; }
  // Installs the filter when enabled with at least one marker; uninstalls it when disabled.
  void SetEnabled(bool Value);
  void InsertHook(TKyxEditorHook* Hook);
  void RemoveHook(TKyxEditorHook* Hook);
  const std::vector<TKyxEditorHook*>& Hooks() const { return FHooks; }
  // Whether the application event filter is installed.
  bool Installed() const;

  // The report: Sender is the widget under the double-click.
  std::function<void(QWidget* Sender)> OnDblClick;

  // Reports Widget when it lies inside a marked edit window; exceptions of the report are
  // swallowed.
  void CheckWidget(QWidget* Widget);
  // Deletes every marker it placed (the edit windows outlive the add-in) and the filter.
  void RemoveAllHooks();

private:
  class TFilter;
  void UpdateInstalled();
  void Install();
  void Uninstall();

  std::vector<TKyxEditorHook*> FHooks;
  TFilter* FFilter = nullptr;
  bool FEnabled = false;
};

// The manager, created on first use; nullptr after EditorHooksShutDown.
TKyxEditorHookManager* EditorHookManager();
// Places a marker into EditWindow unless it has one.
void CheckEditorHook(QWidget* EditWindow);

// Start-up and shut-down: the shut-down removes every marker and the filter and frees the
// manager.
void EditorHooksStartUp();
void EditorHooksShutDown();

}  // namespace kyx
