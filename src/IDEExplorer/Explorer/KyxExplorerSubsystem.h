// The explorer's own subsystem object behind AddinSubsystems(): installed at the add-in's
// start-up, removed at its shut-down. The related-classes pop-up answers ShowRelatedClasses;
// the other operations still answer as the null subsystem's (and record their calls) until the
// explorer commands they stand for are built.
#pragma once

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"

namespace kyx {

class TKyxExplorerSubsystem : public TNullExplorerSubsystem {
public:
  // The related-classes pop-up of Parent (a class-like item; nothing for any other) at the
  // screen point, Navigate called with the type chosen. The call is recorded as the null's.
  void ShowRelatedClasses(TCodeItem* Parent, TModuleItem* Module, const QPoint& ScreenPos,
                          const TNavigateToRelatedClassEvent& Navigate) override;
};

void KyxExplorerSubsystemStartUp();
void KyxExplorerSubsystemShutDown();

}  // namespace kyx
