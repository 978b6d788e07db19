#include "IDEExplorer/Explorer/KyxExplorerSubsystem.h"

namespace kyx {

void KyxExplorerSubsystemStartUp() { AddinSubsystems().SetExplorer(std::make_unique<TKyxExplorerSubsystem>()); }

void KyxExplorerSubsystemShutDown() { AddinSubsystems().SetExplorer(nullptr); }

}  // namespace kyx
