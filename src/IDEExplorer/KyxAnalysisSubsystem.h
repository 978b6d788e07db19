// The add-in's subsystem of analysis tools: the source indexer's data module, the locate-type
// dialog, the options of the search bars behind the settings store, and the identifier search's
// dialog and feedback windows. Its other operations still give the null subsystem's answers.
#pragma once

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"

#include <memory>

namespace kyx {

class TdmSourceIndexer;

class TKyxAnalysisSubsystem : public TNullAnalysisSubsystem {
public:
  TKyxAnalysisSubsystem();
  ~TKyxAnalysisSubsystem() override;
  // The data module of the source indexer (once), installed as the add-in's; then its
  // shortcuts from RegPath; freed again (the add-in's is none afterwards).
  void CreateSourceIndexer() override;
  void LoadSourceIndexerSettings(const QString& RegPath) override;
  void FreeSourceIndexer() override;
  TdmSourceIndexer* SourceIndexer() const { return FSourceIndexer.get(); }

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

private:
  std::unique_ptr<TdmSourceIndexer> FSourceIndexer;
};

// The add-in's start-up: the analysis subsystem takes the null's place. The shut-down frees the
// identifier search's feedback windows and puts the null back.
void KyxAnalysisSubsystemStartUp();
void KyxAnalysisSubsystemShutDown();

}  // namespace kyx
