// The top-module tracker: keeps the add-in's one module link bound to the unit in the IDE's
// active editor. A switch to another unit waits GeneralSyncDelay, so that paging through
// editor tabs costs nothing; observers hear the old unit go at once and the new one arrive
// when the wait ends.
#pragma once

#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace kyx {

class TJarnexOptionsObserver;
class TOneShotTimer;
class TOTANotifications;
class TTopModuleObserver;

// Trace category of the tracker.
inline constexpr uint32_t TopModuleTrackerTrace = 4096;

class TTopModuleTracker : public TObject {
public:
  TTopModuleTracker();
  ~TTopModuleTracker() override;

  void SwitchToModule(const QString& AModule);
  void SyncWithTopModule();
  void RegisterObserver(TTopModuleObserver* Observer);
  void UnregisterObserver(TTopModuleObserver* Observer);
  void BringToFront(TTopModuleObserver* Observer);
  void EditorActivated();
  void CheckLanguage();

  TKyxModuleLink* ModuleLink() const { return FModuleLink.get(); }
  TSourceLanguageKind CurLanguage() const { return FCurLanguage; }
  TSourceLanguageKind ResolvedLanguage() const { return FCurLanguage == lanUndefined ? lanPascal : FCurLanguage; }
  // The context object of the tracker's queued messages.
  QObject* Handle();
  TOneShotTimer* DelayTimer() const { return FDelayTimer; }
  // The delay timer's tick: performs the pending switch.
  void DelayTimerTick();
  const QString& PendingModule() const { return FSwitchModule; }
  const std::vector<TTopModuleObserver*>& Observers() const { return FObservers; }

protected:
  // Second construction step; the most derived constructor calls it.
  void Init();
  virtual std::unique_ptr<TKyxModuleLink> CreateModuleLink() = 0;
  virtual QString GetTopModuleName() = 0;
  virtual void Initialize() {}

private:
  void WireLink();
  void UnwireLink();
  void UnlinkNow();
  void ModuleOpened(const QString& FileName);
  void OptionsChanged(bool Synchronization);
  // Calls Fire for each observer registered when the walk began that is still registered and
  // enabled; an observer that leaves during the walk is skipped, never read after it left.
  template <class F>
  void Relay(F&& Fire);

  TSourceLanguageKind FCurLanguage = lanUndefined;
  std::unique_ptr<QObject> FHandle;
  TOneShotTimer* FDelayTimer = nullptr;
  std::unique_ptr<QObject> FTimerOwner;
  std::unique_ptr<TJarnexOptionsObserver> FOptionsObserver;
  std::unique_ptr<TKyxModuleLink> FModuleLink;
  std::vector<TTopModuleObserver*> FObservers;
  QString FSwitchModule;
};

class TDelphiTopModuleTracker : public TTopModuleTracker {
public:
  TDelphiTopModuleTracker();
  ~TDelphiTopModuleTracker() override;

  TOTANotifications* Hub() const { return FHub.get(); }
  // Message 1025: the last view may have closed.
  void WMModuleClosed();
  // Message 1027: a view was inserted; answers 1.
  int WMViewInserted();

protected:
  std::unique_ptr<TKyxModuleLink> CreateModuleLink() override;
  QString GetTopModuleName() override;
  void Initialize() override;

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
// Makes the IDE tracker (a second one while one exists is an assertion failure).
void TopModuleTrackerStartUp();
void TopModuleTrackerShutDown();

}  // namespace kyx
