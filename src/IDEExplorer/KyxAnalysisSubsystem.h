// The add-in's subsystem of analysis tools: the locate-type dialog, the options of the search
// bars behind the settings store, and the identifier search's dialog and feedback windows. Its
// other operations still give the null subsystem's answers.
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
  // "Find Identifier" with the history; False when cancelled.
  bool FindIdentifierDialog(const QStringList& History, QString& Ident, bool& Forward) override;
  // The searcher's state in the context window / the hint window.
  void ShowFindMatchStatus(TIdentifierSearcher& Searcher) override;
  void ShowFindIdentifierStatus(TIdentifierSearcher& Searcher) override;
};

// The add-in's start-up: the analysis subsystem takes the null's place. The shut-down frees the
// identifier search's feedback windows and puts the null back.
void KyxAnalysisSubsystemStartUp();
void KyxAnalysisSubsystemShutDown();

}  // namespace kyx
