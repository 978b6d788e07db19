#include "IDEExplorer/Explorer/KyxExplorerSubsystem.h"

#include "IDEExplorer/Explorer/RearrangeFrm.h"

namespace kyx {

TRearrangeSortProc TKyxExplorerSubsystem::RearrangeSortProc() { return RearrangeFormSortItems; }

void KyxExplorerSubsystemStartUp() { AddinSubsystems().SetExplorer(std::make_unique<TKyxExplorerSubsystem>()); }

void KyxExplorerSubsystemShutDown() { AddinSubsystems().SetExplorer(nullptr); }

}  // namespace kyx
