// The explorer's own subsystem object behind AddinSubsystems(): installed at the add-in's
// start-up, removed at its shut-down. Its operations still answer as the null subsystem's (and
// record their calls) until the explorer commands they stand for are built.
#pragma once

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"

namespace kyx {

class TKyxExplorerSubsystem : public TNullExplorerSubsystem {};

void KyxExplorerSubsystemStartUp();
void KyxExplorerSubsystemShutDown();

}  // namespace kyx
