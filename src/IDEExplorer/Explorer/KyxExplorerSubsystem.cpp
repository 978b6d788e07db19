/*
 * Puts a working explorer behind the subsystem interface. Each command first runs the null
 * subsystem's version, which keeps the record of calls, then shows the explorer through the global
 * hook and passes the command to the object the hook returns. A null answer ends the command
 * quietly. Two services need no explorer window: the rearrange sort procedure and the
 * related-classes pop-up.
 */
#include "IDEExplorer/Explorer/KyxExplorerSubsystem.h"

#include "Common/Kyx.Explorer.Types.h"
#include "Engine/ClassItems.h"
#include "IDEExplorer/Explorer/KyxRelatedClassesFrm.h"
#include "IDEExplorer/Explorer/RearrangeFrm.h"

#include <memory>

namespace kyx {

namespace {

// The explorer's commands after showing it; null when there is no explorer window.
std::shared_ptr<IKyxExplorer> ShownExplorer() { return ShowExplorer ? ShowExplorer() : nullptr; }

}  // namespace

void TKyxExplorerSubsystem::ShowAndLocateEditorPosition() {
  TNullExplorerSubsystem::ShowAndLocateEditorPosition();
  if (const auto Explorer = ShownExplorer()) Explorer->LocateEditorPosForceFocus();
}

void TKyxExplorerSubsystem::FocusMemberSearchBar() {
  TNullExplorerSubsystem::FocusMemberSearchBar();
  if (const auto Explorer = ShownExplorer()) Explorer->FocusSearchBar();
}

void TKyxExplorerSubsystem::StartModuleSearch() {
  TNullExplorerSubsystem::StartModuleSearch();
  if (const auto Explorer = ShownExplorer()) Explorer->StartModuleSearch();
}

void TKyxExplorerSubsystem::ShowExplorer() {
  TNullExplorerSubsystem::ShowExplorer();
  (void)ShownExplorer();
}

TRearrangeSortProc TKyxExplorerSubsystem::RearrangeSortProc() { return RearrangeFormSortItems; }

void TKyxExplorerSubsystem::ShowRelatedClasses(TCodeItem* Parent, TModuleItem* Module, const QPoint& ScreenPos,
                                               const TNavigateToRelatedClassEvent& Navigate) {
  TNullExplorerSubsystem::ShowRelatedClasses(Parent, Module, ScreenPos, Navigate);
  // The cast gives null for an item that is not a TClassItem, and a null root makes the pop-up
  // function return without opening anything.
  KyxShowRelatedClassesAtPoint(dynamic_cast<TClassItem*>(Parent), Module, ScreenPos, Navigate);
}

void KyxExplorerSubsystemStartUp() { AddinSubsystems().SetExplorer(std::make_unique<TKyxExplorerSubsystem>()); }

void KyxExplorerSubsystemShutDown() { AddinSubsystems().SetExplorer(nullptr); }

}  // namespace kyx
