/*
 * Connects the add-in's analysis subsystem to the dialogs, windows and options that do the work.
 * Start-up installs one TKyxAnalysisSubsystem in AddinSubsystems(), and callers reach the tools
 * through it. Most methods just forward; the only state is the source indexer's data module, which
 * must be created before loading its settings has any effect.
 */
#include "IDEExplorer/KyxAnalysisSubsystem.h"

#include "Controls/Kyx.SearchBars.h"
#include "IDEExplorer/Search/CustomFindIdentFrm.h"
#include "IDEExplorer/Search/FindIdentFrm.h"
#include "IDEExplorer/Search/FindMatchFrm.h"
#include "IDEExplorer/Search/SearchTypeFrm.h"
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerDM.h"
#include "World/PropInfo.h"

#include <memory>

namespace kyx {

TKyxAnalysisSubsystem::TKyxAnalysisSubsystem() = default;

// Destroying the subsystem also withdraws the global pointer to the data module.
TKyxAnalysisSubsystem::~TKyxAnalysisSubsystem() { FreeSourceIndexer(); }

void TKyxAnalysisSubsystem::CreateSourceIndexer() {
  if (FSourceIndexer) return;
  FSourceIndexer = std::make_unique<TdmSourceIndexer>();
  // The global gets a bare pointer; ownership stays with FSourceIndexer.
  SetDmSourceIndexer(FSourceIndexer.get());
}

void TKyxAnalysisSubsystem::LoadSourceIndexerSettings(const QString& RegPath) {
  if (FSourceIndexer) FSourceIndexer->LoadSettings(RegPath);
}

void TKyxAnalysisSubsystem::FreeSourceIndexer() {
  if (!FSourceIndexer) return;
  // Cleared before the module is freed, so the global never dangles, and only when it still points
  // to this module.
  if (dmSourceIndexer() == FSourceIndexer.get()) SetDmSourceIndexer(nullptr);
  FSourceIndexer.reset();
}

bool TKyxAnalysisSubsystem::LocateTypeDialog(TSourceLanguageKind Language) {
  return TSearchTypeForm::Execute(Language);
}

void TKyxAnalysisSubsystem::LoadSearchBarOptions(TRegistry& R) {
  if (TSearchBarOptions* options = SearchBarOptions()) LoadInstanceFromRegistry(options, R);
}

void TKyxAnalysisSubsystem::SaveSearchBarOptions(TRegistry& R) {
  if (TSearchBarOptions* options = SearchBarOptions()) SaveInstanceToRegistry(options, R);
}

bool TKyxAnalysisSubsystem::FindIdentifierDialog(const QStringList& History, QString& Ident, bool& Forward) {
  return TKyxCustomFindIdentForm::Execute(History, Ident, Forward);
}

// Without the kyx:: qualifier the name would find this member and call itself without end.
void TKyxAnalysisSubsystem::ShowFindMatchStatus(TIdentifierSearcher& Searcher) { kyx::ShowFindMatchStatus(Searcher); }

void TKyxAnalysisSubsystem::ShowFindIdentifierStatus(TIdentifierSearcher& Searcher) {
  kyx::ShowFindIdentifierStatus(Searcher);
}

void KyxAnalysisSubsystemStartUp() { AddinSubsystems().SetAnalysis(std::make_unique<TKyxAnalysisSubsystem>()); }

void KyxAnalysisSubsystemShutDown() {
  FreeIdentFindMatchForm();
  FreeKyxHintWindow();
  AddinSubsystems().SetAnalysis(nullptr);
}

}  // namespace kyx
