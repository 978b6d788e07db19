// The add-in's subsystem of analysis tools: the locate-type dialog and the options of the
// search bars behind the settings store. Its other operations still give the null subsystem's
// answers.
#pragma once

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"

namespace kyx {

class TKyxAnalysisSubsystem : public TNullAnalysisSubsystem {
public:
  // "Open Module containing Type" for the language; False when cancelled.
  bool LocateTypeDialog(TSourceLanguageKind Language) override;
  // The published properties of SearchBarOptions() from and to R's open key (nothing while the
  // options do not exist).
  void LoadSearchBarOptions(TRegistry& R) override;
  void SaveSearchBarOptions(TRegistry& R) override;
};

// The add-in's start-up: the analysis subsystem takes the null's place. The shut-down puts the
// null back.
void KyxAnalysisSubsystemStartUp();
void KyxAnalysisSubsystemShutDown();

}  // namespace kyx
