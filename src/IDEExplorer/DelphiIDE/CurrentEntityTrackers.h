// The current-entity tracker: which code item of the top module lies under the editor's
// cursor. It samples the cursor at a fixed interval (EntityTrackInterval) and on every module
// switch, and tells its observers when the item changed and after every sample.
//
// Two companions live here: the method sampler, which adds a routine to the navigation
// history once the cursor stayed in it long enough, and the history navigator, which answers
// the history manager's requests to capture the item at the cursor and to show an entry.
//
// Timers come from the pool and the sampler reads the pool's tick count (AccurateTimeMS), so a
// test drives all of them through SetTickCountSource and TimerPool()->Tick().
#pragma once

#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace kyx {

class TCodeItem;
class TCurrentEntityObserver;
class TIntervalTimer;
class TJarnexOptionsObserver;
class TKyxHistoryItem;
class TOneShotTimer;
struct TCurrentItemCaptureData;

enum TCurrentEntityState : uint8_t {
  cesNull,          // no module, or no code item at the cursor
  cesUndetermined,  // a module is linked but out of sync with its buffer, or there is no cursor
  cesEntity,        // a code item was found
};

// What the tracker reports; passed by reference and valid only during the call.
struct TCurrentEntityInfo {
  QString ModuleName;  // the linked module's ID; empty without module
  TCurrentEntityState State = cesNull;
  int LineNumber = 0;  // the raw cursor position as the editor interface reports it
  int Column = 0;
  QString ItemPath;   // names of the item and its containers, innermost first, joined by ">>"
  QString Signature;  // identifies the item: containers first, "." between, "|" for an implementation
  TCodeItem* Item = nullptr;  // not owned; valid until the next re-parse
};

// Fills ItemPath and Signature of Info from Item (the item at the cursor, not nil).
void DescribeCurrentEntity(TCodeItem* Item, TCurrentEntityInfo& Info);

using TCurrentEntityEvent = std::function<void(TObject* Sender, const TCurrentEntityInfo& Info)>;

class TCurrentEntityTracker : public TObject {
public:
  TCurrentEntityTracker();
  ~TCurrentEntityTracker() override;

  // Determines the entity again and reports a change even if nothing changed.
  void ForceUpdateEntity();
  void UpdateCurrentEntity();
  void RegisterObserver(TCurrentEntityObserver* Observer);
  void UnregisterObserver(TCurrentEntityObserver* Observer);

  TKyxModuleLink* ModuleLink() const { return FModuleLink; }
  const QString& CurrentSignature() const { return FCurrentSignature; }
  const TCurrentEntityInfo& EntityInfo() const { return FEntityInfo; }
  TIntervalTimer* SampleTimer() const { return FSampleTimer.get(); }
  TOneShotTimer* EditorActivatedTimer() const { return FEditorActivatedTimer.get(); }
  const std::vector<TCurrentEntityObserver*>& Observers() const { return FObservers.Items(); }

  // Second construction step (registrations); CurrentEntityTrackerStartUp calls it.
  void Init();

private:
  void DetermineEntity();
  void TopModuleChange();
  void OptionsChanged();

  std::unique_ptr<TOneShotTimer> FEditorActivatedTimer;
  std::unique_ptr<TIntervalTimer> FSampleTimer;
  std::unique_ptr<TTopModuleObserver> FTopModuleObserver;
  std::unique_ptr<TJarnexOptionsObserver> FOptionsObserver;
  TObserverList<TCurrentEntityObserver> FObservers;
  TKyxModuleLink* FModuleLink = nullptr;
  TCurrentEntityInfo FEntityInfo;
  QString FCurrentSignature;
  bool FForceUpdateEntity = false;
};

class TCurrentEntityObserver : public TObject {
public:
  // Registers with the tracker (which must exist).
  TCurrentEntityObserver();
  ~TCurrentEntityObserver() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }

  TCurrentEntityEvent OnChange;
  TCurrentEntityEvent OnEntitySampled;

private:
  bool FEnabled = true;
};

// Adds a routine to the navigation history when the cursor stayed in it SamplingThreshold
// seconds (history option AddSampledMethods); once per uninterrupted stay.
class TMethodSampler : public TObject {
public:
  TMethodSampler();
  ~TMethodSampler() override;

  const QString& CurrentSignature() const { return FCurrentSignature; }
  bool MethodSampled() const { return FMethodSampled; }
  uint32_t MethodSampleStartTime() const { return FMethodSampleStartTime; }
  TCurrentEntityObserver* EntityObserver() const { return FEntityObserver.get(); }

private:
  void EntitySampled(const TCurrentEntityInfo& Info);

  std::unique_ptr<TCurrentEntityObserver> FEntityObserver;
  QString FCurrentSignature;
  bool FMethodSampled = false;
  uint32_t FMethodSampleStartTime = 0;
};

// Serves the history manager: captures the item at the top editor's cursor and shows a history
// entry in the editor. Installs itself as the manager's OnNavigate and OnCaptureCurrentItem and
// removes both when destroyed.
class THistoryNavigator : public TObject {
public:
  THistoryNavigator();
  ~THistoryNavigator() override;

  void CaptureCurrentItem(TCurrentItemCaptureData& CaptureData);
  void Navigate(TKyxHistoryItem* Item);
};

// The one tracker; nil before start-up and after shutdown.
TCurrentEntityTracker* CurrentEntityTracker();
// Makes the tracker (after the top-module tracker); a second one while one exists is an
// assertion failure. A start-up that fails frees what it made and lets the exception go on.
void CurrentEntityTrackerStartUp();
void CurrentEntityTrackerShutDown();

}  // namespace kyx
