// Measures the header of any list view.
#pragma once

namespace kyx {

class TListView;

class TListViewHelper {
public:
  TListViewHelper() = delete;
  // 0 when the list shows no column headers (ShowColumnHeaders off, not a report, or the
  // header hidden); else the header's height.
  static int GetHeaderHeight(const TListView& ListView);
};

}  // namespace kyx
