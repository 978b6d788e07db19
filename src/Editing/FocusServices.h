// Where the keyboard focus is, as far as the engine needs it: an editor interface that shows
// its editor without keeping the focus saves the focus first and gives it back afterwards.
// Headless there is no focus (the default service saves nothing); a widget program installs
// a service over its focus widget.
#pragma once

#include <memory>

namespace kyx {

// A remembered focus owner.
class TSavedFocus {
public:
  virtual ~TSavedFocus();
  // Gives the focus back to the remembered control when it still exists and can take it.
  virtual void Restore() = 0;
};

class TFocusService {
public:
  virtual ~TFocusService();
  // The control that has the focus now; nullptr when there is none to give back.
  virtual std::unique_ptr<TSavedFocus> SaveFocus();
};

// The installed service; the headless one when none is installed.
TFocusService& FocusService();
// Installs a service (nullptr: the headless one again) and returns the one it replaces.
std::unique_ptr<TFocusService> SetFocusService(std::unique_ptr<TFocusService> Service);

}  // namespace kyx
