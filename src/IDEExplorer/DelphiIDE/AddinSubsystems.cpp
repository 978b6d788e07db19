/*
 * Holds the four subsystem slots and those null answers that need more than a recorded name.
 * Construction goes through Reset, which passes nullptr to each setter, so a slot holds an object
 * from the start and callers can use the getters without a null test. Replacing a subsystem
 * destroys the previous one, its call log included, so pointers taken from a getter must not be
 * kept across a setter or Reset.
 */
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"

#include "Common/Kyx.DelphiVersions.h"
#include "Common/RegUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "ToolsApi/DelphiIDESearchPaths.h"

#include <QMenu>

namespace kyx {

TRearrangeSortProc TNullExplorerSubsystem::RearrangeSortProc() {
  Record(QStringLiteral("RearrangeSortProc"));
  return [](TCodeItem*, TList&, TList&, TRearrangeOptions&) { return false; };
}

// Defined here because the header only forward-declares TActionList, and unique_ptr needs the
// complete type to delete it.
TNullWizardSubsystem::TNullWizardSubsystem() = default;
TNullWizardSubsystem::~TNullWizardSubsystem() = default;

TActionList* TNullWizardSubsystem::DocumentationActions() {
  // Made on the first call; later calls return the same list, which stays owned by this object.
  if (!FDocumentationActions) {
    FDocumentationActions = std::make_unique<TActionList>(nullptr);
    FDocumentationActions->setObjectName(QStringLiteral("DocActions"));
  }
  return FDocumentationActions.get();
}

void TNullWizardSubsystem::FillClassTemplateMenu(QMenu* Menu, TClassTemplateMenuMode Mode, TSourceLanguageKind) {
  // Indexed by the mode's numeric value, so the order must match the enumerators.
  static const char* const Modes[] = {"apply", "open", "unregister"};
  Record(QStringLiteral("FillClassTemplateMenu ") + QLatin1StringView(Modes[static_cast<int>(Mode)]));
  if (Menu) Menu->clear();
}

void TNullWizardSubsystem::SetClassTemplateHooks(TApplyClassTemplateEvent Apply, TApplyClassTemplateEvent Open) {
  // Tested before the moves below empty the parameters; one non-empty hook is enough to record a
  // set.
  Record(Apply || Open ? QStringLiteral("SetClassTemplateHooks") : QStringLiteral("ClearClassTemplateHooks"));
  FApplyHook = std::move(Apply);
  FOpenHook = std::move(Open);
}

QString TNullDecorationSubsystem::SourceIndexerRegistryPath() {
  Record(QStringLiteral("SourceIndexerRegistryPath"));
  // Without a local IDE version the key ends in the short name of HighBDSIDE.
  return KyxProductRegistryKey() + QStringLiteral("\\SourceIndexer\\") +
         DelphiIDEShortName(LocalIDEVersion.value_or(HighBDSIDE));
}

TAddinSubsystems::TAddinSubsystems() { Reset(); }

TAddinSubsystems::~TAddinSubsystems() = default;

void TAddinSubsystems::SetExplorer(std::unique_ptr<TExplorerSubsystem> Value) {
  FExplorer = Value ? std::move(Value) : std::make_unique<TNullExplorerSubsystem>();
}

void TAddinSubsystems::SetWizards(std::unique_ptr<TWizardSubsystem> Value) {
  FWizards = Value ? std::move(Value) : std::make_unique<TNullWizardSubsystem>();
}

void TAddinSubsystems::SetAnalysis(std::unique_ptr<TAnalysisSubsystem> Value) {
  FAnalysis = Value ? std::move(Value) : std::make_unique<TNullAnalysisSubsystem>();
}

void TAddinSubsystems::SetDecorations(std::unique_ptr<TDecorationSubsystem> Value) {
  FDecorations = Value ? std::move(Value) : std::make_unique<TNullDecorationSubsystem>();
}

void TAddinSubsystems::Reset() {
  SetExplorer(nullptr);
  SetWizards(nullptr);
  SetAnalysis(nullptr);
  SetDecorations(nullptr);
}

TAddinSubsystems& AddinSubsystems() {
  static TAddinSubsystems subsystems;
  return subsystems;
}

void ResetAddinSubsystems() { AddinSubsystems().Reset(); }

}  // namespace kyx
