// The top-module tracker: keeps the add-in's one module link bound to the unit in the IDE's
// active editor. A switch to another unit waits GeneralSyncDelay, so that paging through
// editor tabs costs nothing; observers hear the old unit go at once and the new one arrive
// when the wait ends.
#pragma once

#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QObject>
#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

namespace kyx {

class TJarnexOptionsObserver;
class TOneShotTimer;
class TOTANotifications;
class TTopModuleObserver;

// Trace category of the tracker (and of the current-entity tracker).
inline constexpr uint32_t TopModuleTrackerTrace = 4096;

// Observers in notification order (index 0 first), not owned, without duplicates. A relay walks
// a snapshot of the list: an observer that leaves the list during the walk (a handler may free
// itself or another observer) is skipped, never read after it left; a disabled one hears nothing.
template <class T>
class TObserverList {
public:
  // Ignored when the observer is registered already.
  void Register(T* Observer) {
    if (!Contains(Observer)) FItems.push_back(Observer);
  }
  void Unregister(T* Observer) { FItems.erase(std::remove(FItems.begin(), FItems.end(), Observer), FItems.end()); }
  // Moves a registered observer to the head of the list.
  void BringToFront(T* Observer) {
    const auto Found = std::find(FItems.begin(), FItems.end(), Observer);
    if (Found == FItems.end()) return;
    FItems.erase(Found);
    FItems.insert(FItems.begin(), Observer);
  }
  void Clear() { FItems.clear(); }
  bool Contains(const T* Observer) const { return std::find(FItems.begin(), FItems.end(), Observer) != FItems.end(); }
  const std::vector<T*>& Items() const { return FItems; }

  // Calls Fire(Observer) for each observer registered when the walk began that is still
  // registered and enabled.
  template <class F>
  void Relay(F&& Fire) const {
    const std::vector<T*> Snapshot = FItems;
    for (T* Observer : Snapshot)
      if (Contains(Observer) && Observer->Enabled()) Fire(Observer);
  }

private:
  std::vector<T*> FItems;
};

class TTopModuleTracker : public TObject {
public:
  // The range of the tracker's window messages: these go to its message methods.
  static constexpr int FirstTrackerMessage = 1024;
  static constexpr int LastTrackerMessage = 1034;

  // Construction has no side effects; InstallTopModuleTracker runs the second step.
  TTopModuleTracker();
  ~TTopModuleTracker() override;

  void SwitchToModule(const QString& AModule);
  void SyncWithTopModule();
  void RegisterObserver(TTopModuleObserver* Observer);
  void UnregisterObserver(TTopModuleObserver* Observer);
  void BringToFront(TTopModuleObserver* Observer);
  void EditorActivated();
  void CheckLanguage();
  // The module types (the languages' file extensions) may have changed: the top module is linked
  // when it became a source module, unlinked when it is none any more.
  void ModuleTypesChanged();

  TKyxModuleLink* ModuleLink() const { return FModuleLink.get(); }
  TSourceLanguageKind CurLanguage() const { return FCurLanguage; }
  TSourceLanguageKind ResolvedLanguage() const { return FCurLanguage == lanUndefined ? lanPascal : FCurLanguage; }
  // The context object of the tracker's queued messages.
  QObject* Handle();
  TOneShotTimer* DelayTimer() const { return FDelayTimer; }
  // The delay timer's tick: performs the pending switch.
  void DelayTimerTick();
  const QString& PendingModule() const { return FSwitchModule; }
  const std::vector<TTopModuleObserver*>& Observers() const { return FObservers.Items(); }

  // Queues the window message Msg (no parameters) to the tracker: it runs after the current
  // notification has returned, and not at all once the tracker is gone.
  void PostMessage(int Msg);
  // The window procedure: messages of the tracker's range go to its message methods (an
  // exception raised there goes to the application's handler); others are ignored. Returns
  // the message result.
  int Perform(int Msg);

  // Second construction step (InstallTopModuleTracker calls it): the global, the delay timer,
  // the module link, Initialize, the link's events and the options.
  void Init();

protected:
  virtual std::unique_ptr<TKyxModuleLink> CreateModuleLink() = 0;
  virtual QString GetTopModuleName() = 0;
  virtual void Initialize() {}
  // The message methods of the range; answers the message result (0 for a message without
  // a method).
  virtual int WndProc(int Msg);

private:
  void WireLink();
  void UnwireLink();
  void UnlinkNow();
  void ModuleOpened(const QString& FileName);
  void OptionsChanged(bool Synchronization);
  template <class F>
  void Relay(F&& Fire) {
    FObservers.Relay(Fire);
  }

  TSourceLanguageKind FCurLanguage = lanUndefined;
  std::unique_ptr<QObject> FHandle;
  TOneShotTimer* FDelayTimer = nullptr;
  std::unique_ptr<QObject> FTimerOwner;
  std::unique_ptr<TJarnexOptionsObserver> FOptionsObserver;
  std::unique_ptr<TKyxModuleLink> FModuleLink;
  TObserverList<TTopModuleObserver> FObservers;
  QString FSwitchModule;
};

class TDelphiTopModuleTracker : public TTopModuleTracker {
public:
  TDelphiTopModuleTracker();
  ~TDelphiTopModuleTracker() override;

  static constexpr int WM_MODULECLOSED = 1025;
  static constexpr int WM_VIEWINSERTED = 1027;

  TOTANotifications* Hub() const { return FHub.get(); }
  // Message 1025: the last view may have closed.
  void WMModuleClosed();
  // Message 1027: a view was inserted; answers 1.
  int WMViewInserted();

protected:
  std::unique_ptr<TKyxModuleLink> CreateModuleLink() override;
  QString GetTopModuleName() override;
  void Initialize() override;
  int WndProc(int Msg) override;

private:
  void FileNotification(ota::TOTAFileNotification Code, const QString& FileName);
  void ViewActivated(const std::shared_ptr<ota::IOTAEditView>& View);
  void ViewNotification(const std::shared_ptr<ota::IOTAEditView>& View, ota::TOperation Operation);
  void ModuleModified(const std::shared_ptr<ota::IOTAModule>& Module);
  void ModuleSaved(const std::shared_ptr<ota::IOTAModule>& Module);

  std::unique_ptr<TOTANotifications> FHub;
};

class TTopModuleObserver : public TObject {
public:
  // Registers with the tracker (which must exist).
  TTopModuleObserver();
  ~TTopModuleObserver() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }

  TNotifyEvent OnBeginEdit;
  TNotifyEvent OnCancelEdit;
  TNotifyEvent OnChange;
  TNotifyEvent OnEditorActivated;
  TNotifyEvent OnEndEdit;
  TNotifyEvent OnLanguageChange;
  TNotifyEvent OnModuleChanged;
  TNotifyEvent OnModuleChanging;
  TModuleOpenedEvent OnModuleOpened;
  TModuleStateEvent OnModuleStateChange;

private:
  bool FEnabled = true;
};

// The one tracker; nil before start-up and after shutdown.
TTopModuleTracker* TopModuleTracker();
// Runs the second construction step of a new tracker, which then is the global one (a second
// tracker while one exists is an assertion failure). When the step fails, the tracker is freed
// (its destructor undoes what was done) and the exception goes on.
TTopModuleTracker* InstallTopModuleTracker(std::unique_ptr<TTopModuleTracker> Tracker);
// Makes the IDE tracker through InstallTopModuleTracker.
void TopModuleTrackerStartUp();
// Frees the global tracker (nothing when there is none).
void TopModuleTrackerShutDown();

}  // namespace kyx
