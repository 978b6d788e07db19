#include "IDEExplorer/ToolWindows/KyxDecorationSubsystem.h"

#include "Storage/Kyx.Toolbar.Storage.h"

#include <memory>

namespace kyx {

void TKyxDecorationSubsystem::LoadToolbars(const QString& RegPath) {
  ToolbarStorage().LoadFromRegPath(RegPath);
}

void TKyxDecorationSubsystem::SaveToolbars(const QString& RegPath) {
  ToolbarStorage().SaveToRegPath(RegPath);
}

void KyxDecorationSubsystemStartUp() { AddinSubsystems().SetDecorations(std::make_unique<TKyxDecorationSubsystem>()); }

void KyxDecorationSubsystemShutDown() {
  AddinSubsystems().SetDecorations(nullptr);
  FinalizeToolbarStorage();
}

}  // namespace kyx
