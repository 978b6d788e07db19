#include "Controls/Kyx.ListView.Helper.h"

#include "Platform/Vcl/ComCtrls.h"

#include <QHeaderView>

namespace kyx {

int TListViewHelper::GetHeaderHeight(const TListView& ListView) {
  if (!ListView.ShowColumnHeaders() || ListView.ViewStyle() != vsReport) return 0;
  const QHeaderView* header = ListView.Header();
  if (!header || header->isHidden()) return 0;
  // Before the control is shown the header has no geometry yet: the height it will get.
  return header->isVisible() ? header->height() : header->sizeHint().height();
}

}  // namespace kyx
