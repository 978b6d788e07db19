// What other parts of the add-in reach of the explorer window without knowing it: its
// IDE-level commands, and two routines that the window's unit installs when it starts.
#pragma once

#include <functional>
#include <memory>

namespace kyx {

// The explorer commands that act from outside the explorer window.
class IKyxExplorer {
public:
  virtual ~IKyxExplorer() = default;
  virtual void FocusSearchBar() = 0;
  virtual void LocateEditorPosForceFocus() = 0;
  virtual void SaveShortcuts() = 0;
  virtual void StartModuleSearch() = 0;
};

// Shows the explorer window and answers its commands (nil when there is no window); empty
// until the explorer's unit installs it. Main thread.
extern std::function<std::shared_ptr<IKyxExplorer>()> ShowExplorer;
// Makes an existing explorer window visible; empty until the explorer's unit installs it.
extern std::function<void()> ForceExplorerVisible;

// Releases both routines (and whatever they hold); called at shutdown.
void FinalizeExplorerTypes();

}  // namespace kyx
