// Test support of the explorer frame: the frame in a top-level window over the stand-in IDE,
// made and linked the way the explorer's manager does it: the options reaction for every change,
// following the top module (ExplorerChange on the tracker's changes, once at the end of an edit
// batch, then the edit result located), WakeUp when shown and Hibernate when hidden; the tree
// state kept per module in the module cache entries (saved when the top module is about to
// change, loaded after it changed); and the frame's layout in the host's desktop, through a
// dockable form of the host ("KyxExplorerTestWindow") whose window states are the frame's.
#pragma once

#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace kyx {
class TExplorerModuleState;
class TJarnexImagesDM;
class TModuleInfo;
class TTopModuleObserver;
namespace ota {
class INTACustomDockableForm;
}
}  // namespace kyx

namespace kyx::test {

class TExplorerTestHost : public QObject {
public:
  // The images, the window and the frame, started; the tracker must exist. With
  // FreshSettings the explorer's stored settings are removed first, so that the frame starts
  // on its defaults and not on what an earlier frame of the run saved.
  explicit TExplorerTestHost(bool FreshSettings = true);
  ~TExplorerTestHost() override;

  TKvExplorerForm* Frame() const { return FFrame; }
  QWidget* Window() const { return FWindow.get(); }
  // Shows the window at Size and waits until it is exposed.
  void Show(QSize Size = QSize(420, 640));
  void Hide();
  // ExplorerChange calls made so far through the tracker.
  int Changes() const { return FChanges; }
  // While the host is in an update, changes are collected and made once at its end.
  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();

  // The explorer module state of Info, made when Info carries none or another data object.
  static TExplorerModuleState* EnsureModuleState(TModuleInfo* Info);
  // The host's dockable form for the frame's window state; registered with the host's
  // services on the first call.
  void RegisterDesktopForm();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void TrackerChange();
  void ModuleChanging();
  void ModuleChanged();

  std::unique_ptr<TJarnexImagesDM> FImages;
  std::unique_ptr<QWidget> FWindow;
  QPointer<TKvExplorerForm> FFrame;
  std::unique_ptr<TTopModuleObserver> FObserver;
  int FUpdating = 0;
  bool FPending = false;
  int FChanges = 0;
  std::shared_ptr<ota::INTACustomDockableForm> FDesktopForm;
};

}  // namespace kyx::test
