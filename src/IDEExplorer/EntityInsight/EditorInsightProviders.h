// The entity insight provider of the IDE editor: its entities are the item at the cursor of the
// top module (as the current-entity tracker reports it), its editor is the top module link's
// module editor.
//
// It follows the general options: while the explorer's own entity insight bar is hidden
// (IsExplorerInsightLinked), the provider tracks the editor focus and claims the bars only when
// the editor is focused, checked each time the event loop goes idle; while the explorer's bar is
// shown, every entity change in the editor claims the bars for the editor.
//
// Exactly one instance exists; the controller makes it through Create (after the top-module and
// current-entity trackers started) and holds it.
#pragma once

#include "IDEExplorer/EntityInsight/EntityInsightAPI.h"
#include "OptionsModel/JarnexOpts.h"

#include <QObject>
#include <memory>

namespace kyx {

class TCurrentEntityObserver;
struct TCurrentEntityInfo;

// Raises EKvToolsException "Entities to be modified out of sync with current selection".
[[noreturn]] void InvalidEntityInsightSelection();

class TEditorInsightProvider final : public IEntityInsightProvider,
                                     public std::enable_shared_from_this<TEditorInsightProvider> {
public:
  // A new provider, already following the options (the current-entity tracker must exist).
  static std::shared_ptr<TEditorInsightProvider> Create();
  ~TEditorInsightProvider() override;
  TEditorInsightProvider(const TEditorInsightProvider&) = delete;
  TEditorInsightProvider& operator=(const TEditorInsightProvider&) = delete;

  // Forces the synchronisation of the top module link's edit synchroniser, when it has one.
  void BeforeEdit() override;
  // The top module link's module editor as IEntityInsightEditor; the null editor without one.
  IEntityInsightEditor* GetEditor() override;
  TInsightProviderType GetInsightProviderType() override { return iptEditor; }
  // The top module tracker's link; nil before the tracker starts.
  TKyxModuleLink* GetModuleLink() override;
  // Inside a class (or on a class): the class's methods; else the module's routines and types
  // (direct children only).
  void GetNavigationContext(TList* List) override;
  // Empty: the silent abort; more than one item: out of sync; one item: the innermost item at the
  // editor cursor must be that item or a routine whose declaration it is (else out of sync). An
  // unknown cursor position is the silent abort.
  void ValidateSelection(TList* Selection) override;

  // Whether the provider claims the bars only while the editor has the focus. Switching it on
  // installs the idle check; switching it off removes it and checks once.
  bool TrackEditorFocus() const { return FTrackEditorFocus; }
  void SetTrackEditorFocus(bool Value);
  // Whether the idle check is installed (only while tracking).
  bool HasIdleHook() const { return FAppEvents != nullptr; }

  // Unless tracking and the editor is not focused: makes this provider current when it is not,
  // and then has the current-entity tracker report the entity at the cursor again.
  void CheckEditorFocused();
  // The tracker's report: CheckEditorFocused, then the entity (or none, or undetermined) goes to
  // the controller.
  void CurrentEntityChange(const TCurrentEntityInfo& Info);

private:
  TEditorInsightProvider();
  void Init();
  void ApplyTracking(bool Value);
  void JarnexOptionsChange(TJarnexOptChanges Changes);

  // The idle hook: a context object whose connection to the event dispatcher's about-to-block
  // runs CheckEditorFocused; present only while tracking.
  std::unique_ptr<QObject> FAppEvents;
  std::unique_ptr<TCurrentEntityObserver> FEntityObserver;
  std::unique_ptr<TJarnexOptionsObserver> FOptionsObserver;
  bool FTrackEditorFocus = false;
  bool FCheckingFocus = false;
};

}  // namespace kyx
