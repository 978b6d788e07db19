#include "IDEExplorer/KyxAnalysisSubsystem.h"

#include "Controls/Kyx.SearchBars.h"
#include "IDEExplorer/Search/SearchTypeFrm.h"
#include "World/PropInfo.h"

#include <memory>

namespace kyx {

bool TKyxAnalysisSubsystem::LocateTypeDialog(TSourceLanguageKind Language) {
  return TSearchTypeForm::Execute(Language);
}

void TKyxAnalysisSubsystem::LoadSearchBarOptions(TRegistry& R) {
  if (TSearchBarOptions* options = SearchBarOptions()) LoadInstanceFromRegistry(options, R);
}

void TKyxAnalysisSubsystem::SaveSearchBarOptions(TRegistry& R) {
  if (TSearchBarOptions* options = SearchBarOptions()) SaveInstanceToRegistry(options, R);
}

void KyxAnalysisSubsystemStartUp() { AddinSubsystems().SetAnalysis(std::make_unique<TKyxAnalysisSubsystem>()); }

void KyxAnalysisSubsystemShutDown() { AddinSubsystems().SetAnalysis(nullptr); }

}  // namespace kyx
