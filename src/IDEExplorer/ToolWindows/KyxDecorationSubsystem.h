// The add-in's subsystem of editor decorations and tool windows: the tool bar layouts behind
// the settings store. Its other operations still give the null subsystem's answers.
#pragma once

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"

namespace kyx {

class TKyxDecorationSubsystem : public TNullDecorationSubsystem {
public:
  // The tool bar layouts of ToolbarStorage() from and to the registry key RegPath.
  void LoadToolbars(const QString& RegPath) override;
  void SaveToolbars(const QString& RegPath) override;
};

// The add-in's start-up: the decoration subsystem takes the null's place. The shut-down puts
// the null back and frees the tool bar layout store.
void KyxDecorationSubsystemStartUp();
void KyxDecorationSubsystemShutDown();

}  // namespace kyx
