// A tree view that scrolls by itself while a drag rests near its top or bottom edge, faster
// the longer it rests there.
#pragma once

#include "Controls/AutoScroll.h"
#include "Controls/ComCtrlsEx.TreeView.h"

namespace kyx {

class TAutoScrollTreeView : public TAutoScrollView<TTreeViewEx> {
  Q_OBJECT
public:
  explicit TAutoScrollTreeView(QWidget* Parent = nullptr);
  ~TAutoScrollTreeView() override;

  // One scroll step (the timer's handler): the previous or next visible node becomes the top one.
  void AutoScrollTimerTimer(QObject* Sender);

  void DragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept) override;

protected:
  void AutoScrollStep() override;

private:
  void InitializeAutoScroll(const QPoint& P);
};

}  // namespace kyx
