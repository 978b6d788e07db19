/*
 * Defines the explorer's two hooks, empty at first and emptied again at shutdown.
 */
#include "Common/Kyx.Explorer.Types.h"

namespace kyx {

std::function<std::shared_ptr<IKyxExplorer>()> ShowExplorer;
std::function<void()> ForceExplorerVisible;

void FinalizeExplorerTypes() {
  ShowExplorer = nullptr;
  ForceExplorerVisible = nullptr;
}

}  // namespace kyx
