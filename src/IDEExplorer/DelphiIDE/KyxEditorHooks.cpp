/*
 * Reports left double-clicks inside marked edit windows by watching the application's events. Each
 * marker registers with one shared manager when made and leaves it when destroyed, and the manager
 * keeps its event filter installed only while it is enabled and has markers. The filter passes a
 * click to CheckWidget, which climbs from the clicked widget to a marked window and calls
 * OnDblClick. The shared state has no locks, so it is to be used from the main thread.
 */
#include "IDEExplorer/DelphiIDE/KyxEditorHooks.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace kyx {

namespace {
TKyxEditorHookManager* GManager = nullptr;
// Keeps EditorHookManager from making a new manager after the shut-down, until EditorHooksStartUp
// clears it.
bool GShutDown = false;
}  // namespace

// --- TKyxEditorHook -----------------------------------------------------------------------------

TKyxEditorHook::TKyxEditorHook(QWidget* EditWindow) : QObject(EditWindow) {
  if (TKyxEditorHookManager* Manager = EditorHookManager()) Manager->InsertHook(this);
}

TKyxEditorHook::~TKyxEditorHook() {
  // Reads GManager directly, because EditorHookManager could create a manager merely to remove a
  // marker from it.
  if (GManager != nullptr) GManager->RemoveHook(this);
}

QWidget* TKyxEditorHook::EditWindow() const { return qobject_cast<QWidget*>(parent()); }

// --- the filter ---------------------------------------------------------------------------------

class TKyxEditorHookManager::TFilter final : public QObject {
public:
  explicit TFilter(TKyxEditorHookManager& Manager) : FManager(Manager) {}

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // Every path returns false, so the event still reaches its receiver. The widget test is also
    // what makes the cast to QWidget below valid.
    if (Event->type() != QEvent::MouseButtonDblClick || !Watched->isWidgetType()) return false;
    const auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (Mouse->button() != Qt::LeftButton) return false;
    // A click the widget ignores goes on to its parents as copies of the same click (same time
    // and place): only the first delivery counts.
    if (FHaveLast && Mouse->timestamp() == FLastTime && Mouse->globalPosition() == FLastPos) return false;
    FHaveLast = true;
    FLastTime = Mouse->timestamp();
    FLastPos = Mouse->globalPosition();
    FManager.CheckWidget(static_cast<QWidget*>(Watched));
    return false;
  }

private:
  TKyxEditorHookManager& FManager;
  bool FHaveLast = false;
  quint64 FLastTime = 0;
  QPointF FLastPos;
};

// --- TKyxEditorHookManager ----------------------------------------------------------------------

TKyxEditorHookManager::TKyxEditorHookManager() = default;

TKyxEditorHookManager::~TKyxEditorHookManager() {
  // Markers are only forgotten here; RemoveAllHooks is the method that deletes them.
  FHooks.clear();
  Uninstall();
}

void TKyxEditorHookManager::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateInstalled();
}

void TKyxEditorHookManager::InsertHook(TKyxEditorHook* Hook) {
  if (Hook == nullptr || std::find(FHooks.begin(), FHooks.end(), Hook) != FHooks.end()) return;
  FHooks.push_back(Hook);
  UpdateInstalled();
}

void TKyxEditorHookManager::RemoveHook(TKyxEditorHook* Hook) {
  FHooks.erase(std::remove(FHooks.begin(), FHooks.end(), Hook), FHooks.end());
  UpdateInstalled();
}

bool TKyxEditorHookManager::Installed() const { return FFilter != nullptr; }

// Runs after each change of the enabled flag or the marker list. Install and Uninstall return at
// once when the filter is already in the wanted state, so repeated calls change nothing.
void TKyxEditorHookManager::UpdateInstalled() {
  if (FEnabled && !FHooks.empty())
    Install();
  else
    Uninstall();
}

void TKyxEditorHookManager::Install() {
  // Without an application object nothing is installed, and a later UpdateInstalled tries again.
  if (FFilter != nullptr || QCoreApplication::instance() == nullptr) return;
  FFilter = new TFilter(*this);
  QCoreApplication::instance()->installEventFilter(FFilter);
  OutputDebugStr(QStringLiteral("Editor GetMessage Hook installed"), 0);
}

void TKyxEditorHookManager::Uninstall() {
  if (FFilter == nullptr) return;
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(FFilter);
  delete FFilter;
  FFilter = nullptr;
  OutputDebugStr(QStringLiteral("Editor GetMessage Hook uninstalled"), 0);
}

void TKyxEditorHookManager::CheckWidget(QWidget* Widget) {
  try {
    for (TKyxEditorHook* Hook : FHooks) {
      const QWidget* EditWindow = Hook->EditWindow();
      if (EditWindow == nullptr) continue;
      for (const QWidget* W = Widget; W != nullptr; W = W->parentWidget())
        if (W == EditWindow) {
          if (OnDblClick) OnDblClick(Widget);
          // Leaving at the first match gives one report per click even when marked windows are
          // nested. It also ends the loop over FHooks after the callback, which may have added or
          // removed markers.
          return;
        }
    }
  } catch (...) {
    // The click goes on to the editor whatever the report did.
  }
}

void TKyxEditorHookManager::RemoveAllHooks() {
  // Each deleted marker calls RemoveHook, which changes FHooks, so the loop runs over a copy.
  const std::vector<TKyxEditorHook*> Hooks = FHooks;
  FHooks.clear();
  for (TKyxEditorHook* Hook : Hooks) delete Hook;
  Uninstall();
}

TKyxEditorHookManager* EditorHookManager() {
  if (GManager == nullptr && !GShutDown) GManager = new TKyxEditorHookManager();
  return GManager;
}

void CheckEditorHook(QWidget* EditWindow) {
  KYX_ASSERT(EditWindow != nullptr, "An editor hook needs a window");
  if (EditWindow->findChild<TKyxEditorHook*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) return;
  // The window is the marker's parent and deletes it along with itself.
  new TKyxEditorHook(EditWindow);
}

void EditorHooksStartUp() { GShutDown = false; }

void EditorHooksShutDown() {
  TKyxEditorHookManager* Manager = GManager;
  // The markers go while GManager is still set, so that their destructors can reach the manager;
  // the pointer is cleared before the manager is freed.
  if (Manager != nullptr) Manager->RemoveAllHooks();
  GManager = nullptr;
  GShutDown = true;
  delete Manager;
}

}  // namespace kyx
