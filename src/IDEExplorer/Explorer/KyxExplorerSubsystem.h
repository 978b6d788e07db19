// The explorer's own subsystem object behind AddinSubsystems(): installed at the add-in's
// start-up, removed at its shut-down. The operations whose explorer commands are not built yet
// still answer as the null subsystem's (and record their calls).
#pragma once

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"

namespace kyx {

class TKyxExplorerSubsystem : public TNullExplorerSubsystem {
public:
  // RearrangeFrm.cpp: the "Rearrange Code" dialog (RearrangeFormSortItems).
  TRearrangeSortProc RearrangeSortProc() override;
};

void KyxExplorerSubsystemStartUp();
void KyxExplorerSubsystemShutDown();

}  // namespace kyx
