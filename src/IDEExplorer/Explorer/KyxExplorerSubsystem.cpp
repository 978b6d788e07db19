#include "IDEExplorer/Explorer/KyxExplorerSubsystem.h"

#include "Engine/ClassItems.h"
#include "IDEExplorer/Explorer/KyxRelatedClassesFrm.h"
#include "IDEExplorer/Explorer/RearrangeFrm.h"

namespace kyx {

TRearrangeSortProc TKyxExplorerSubsystem::RearrangeSortProc() { return RearrangeFormSortItems; }

void TKyxExplorerSubsystem::ShowRelatedClasses(TCodeItem* Parent, TModuleItem* Module, const QPoint& ScreenPos,
                                               const TNavigateToRelatedClassEvent& Navigate) {
  TNullExplorerSubsystem::ShowRelatedClasses(Parent, Module, ScreenPos, Navigate);
  KyxShowRelatedClassesAtPoint(dynamic_cast<TClassItem*>(Parent), Module, ScreenPos, Navigate);
}

void KyxExplorerSubsystemStartUp() { AddinSubsystems().SetExplorer(std::make_unique<TKyxExplorerSubsystem>()); }

void KyxExplorerSubsystemShutDown() { AddinSubsystems().SetExplorer(nullptr); }

}  // namespace kyx
