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
  // KyxRelatedClassesFrm.cpp: the related-classes pop-up of Parent (a class-like item; nothing
  // for any other) at the screen point, Navigate called with the type chosen. The call is
  // recorded as the null's.
  void ShowRelatedClasses(TCodeItem* Parent, TModuleItem* Module, const QPoint& ScreenPos,
                          const TNavigateToRelatedClassEvent& Navigate) override;
};

void KyxExplorerSubsystemStartUp();
void KyxExplorerSubsystemShutDown();

}  // namespace kyx
