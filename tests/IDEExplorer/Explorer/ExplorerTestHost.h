// Test support of the explorer frame: the frame in a top-level window over the stand-in IDE,
// made and linked the way the explorer's manager does it: the options reaction for every change,
// following the top module (ExplorerChange on the tracker's changes, once at the end of an edit
// batch), WakeUp when shown and Hibernate when hidden.
#pragma once

#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace kyx {
class TJarnexImagesDM;
class TTopModuleObserver;
}  // namespace kyx

namespace kyx::test {

class TExplorerTestHost : public QObject {
public:
  // The images, the window and the frame, started; the tracker must exist.
  TExplorerTestHost();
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

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void TrackerChange();

  std::unique_ptr<TJarnexImagesDM> FImages;
  std::unique_ptr<QWidget> FWindow;
  QPointer<TKvExplorerForm> FFrame;
  std::unique_ptr<TTopModuleObserver> FObserver;
  int FUpdating = 0;
  bool FPending = false;
  int FChanges = 0;
};

}  // namespace kyx::test
