/*
 * Holds the table of the tool windows' registrar names, desktop identifiers and captions, with a
 * search by exact registrar name.
 */
#include "IDEExplorer/ToolWindows/KyxToolWindows.h"

namespace kyx {

// Changing an identifier cuts the window off from the desktop state the IDE keeps under it.
const std::array<TKyxToolWindow, 7> KyxToolWindows{{
    {u"TKyxExplorer", u"KyxQuillion", u"Kyx      "},
    {u"TKyxSourceIndexerIDE", u"KyxSourceIndexerView", u"Source Indexer"},
    {u"TKyxEventInfoIDE", u"KyxEventHandlerView", u"Event handlers"},
    {u"TKyxLiveDocIDE", u"KyxLiveDoc", u"Kyx Live Documentation"},
    {u"TKyxUnitDeps", u"KyxDepgrafAnalyzer", u"Unit Dependencies Analyzer"},
    {u"TKyxModuleAnalyzerIDE", u"KyxModuleAnalyzerView", u"Module Analyzer"},
    {u"TKyxMultiFileWizardIDE", u"KyxMultiFileWizardView", u"Multi File Wizard"},
}};

const TKyxToolWindow* FindKyxToolWindow(QStringView Registrar) {
  for (const TKyxToolWindow& Window : KyxToolWindows)
    if (Window.Registrar == Registrar) return &Window;
  return nullptr;
}

}  // namespace kyx
