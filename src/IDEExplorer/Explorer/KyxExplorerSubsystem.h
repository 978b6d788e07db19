// The explorer's own subsystem object behind AddinSubsystems(): installed at the add-in's
// start-up, removed at its shut-down. Showing the explorer and its IDE-level commands go through
// the global ShowExplorer hook and the commands it answers; without the hook (no explorer
// window) they do nothing. Every call is recorded by name, as the null subsystem records it.
// The operations whose explorer commands are not built yet still answer as the null
// subsystem's.
#pragma once

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"

namespace kyx {

class TKyxExplorerSubsystem : public TNullExplorerSubsystem {
public:
  // Shows the explorer and locates the editor position in it, the focus in the explorer.
  void ShowAndLocateEditorPosition() override;
  // Shows the explorer and focuses its member search bar.
  void FocusMemberSearchBar() override;
  // Shows the explorer and starts a module search.
  void StartModuleSearch() override;
  // Shows the explorer window.
  void ShowExplorer() override;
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
