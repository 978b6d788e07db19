/*
 * Serves the add-in's requests for tool windows and editor decorations. Window requests are looked
 * up by registrar name in a table of function pointers, editor requests go to the editor decorator
 * list, and whatever finds no row or no list falls back to TNullDecorationSubsystem. FRegistered
 * remembers the windows registered here, so that shut-down can take them back.
 * KyxDecorationSubsystemStartUp installs the subsystem and KyxDecorationSubsystemShutDown undoes
 * it, windows first.
 */
#include "IDEExplorer/ToolWindows/KyxDecorationSubsystem.h"

#include "IDEExplorer/EntityInsight/DelphiEditorDecorators.h"
#include "IDEExplorer/ToolWindows/Kyx.Depgraf.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.EventInfo.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.Explorer.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.LiveDoc.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.ModuleAnalyzer.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.MultiFileWizard.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.SourceIndexer.IDE.h"
#include "Storage/Kyx.Toolbar.Storage.h"

#include <memory>
#include <optional>
#include <utility>

namespace kyx {

namespace {

// The rows a test gives the next start-up.
std::optional<std::vector<TDockableFormRegistrar>>& TestRegistrars() {
  // The optional tells no hook from an empty one: set to an empty vector, the next start-up gets a
  // subsystem without rows; reset, it gets the add-in's.
  static std::optional<std::vector<TDockableFormRegistrar>> Rows;
  return Rows;
}

}  // namespace

TKyxDecorationSubsystem::TKyxDecorationSubsystem(std::vector<TDockableFormRegistrar> Registrars)
    : FRegistrars(std::move(Registrars)) {}

// The match is exact and case-sensitive. The result points into FRegistrars, which does not change
// after construction, so it stays valid as long as the subsystem.
const TDockableFormRegistrar* TKyxDecorationSubsystem::FindRegistrar(const QString& Name) const {
  for (const TDockableFormRegistrar& Row : FRegistrars)
    if (Row.Name == Name) return &Row;
  return nullptr;
}

void TKyxDecorationSubsystem::RegisterDockableForm(const QString& Registrar) {
  const TDockableFormRegistrar* Row = FindRegistrar(Registrar);
  if (Row == nullptr) {
    TNullDecorationSubsystem::RegisterDockableForm(Registrar);
    return;
  }
  // The registrar runs before the name is recorded, so when it throws, the name does not enter the
  // list.
  Row->RegisterDockableForm();
  // A repeated registration keeps its first place, which also fixes its turn in
  // UnregisterAllDockableForms.
  if (!FRegistered.contains(Registrar)) FRegistered.append(Registrar);
}

void TKyxDecorationSubsystem::UnregisterDockableForm(const QString& Registrar) {
  const TDockableFormRegistrar* Row = FindRegistrar(Registrar);
  if (Row == nullptr) {
    TNullDecorationSubsystem::UnregisterDockableForm(Registrar);
    return;
  }
  // Registrar must not be read after this line: UnregisterAllDockableForms passes a reference to
  // the list's own last entry, which is removed here. That is why the row is looked up beforehand.
  FRegistered.removeAll(Registrar);
  Row->UnregisterDockableForm();
}

void TKyxDecorationSubsystem::ShowDockableForm(const QString& Registrar) {
  const TDockableFormRegistrar* Row = FindRegistrar(Registrar);
  if (Row == nullptr) {
    TNullDecorationSubsystem::ShowDockableForm(Registrar);
    return;
  }
  Row->ShowDockableForm();
}

QString TKyxDecorationSubsystem::SourceIndexerRegistryPath() { return TKyxSourceIndexerIDE::GetRegistryPath(); }

void TKyxDecorationSubsystem::ShowEventHandlerWindow() { ShowDockableForm(QStringLiteral("TKyxEventInfoIDE")); }

// The loop ends because each pass takes a name off the list: only names with a row are ever
// recorded, and UnregisterDockableForm removes those before calling the registrar. Windows
// registered as A, B, C go as C, B, A.
void TKyxDecorationSubsystem::UnregisterAllDockableForms() {
  while (!FRegistered.isEmpty()) UnregisterDockableForm(FRegistered.last());
}

void TKyxDecorationSubsystem::LoadToolbars(const QString& RegPath) {
  ToolbarStorage().LoadFromRegPath(RegPath);
}

void TKyxDecorationSubsystem::SaveToolbars(const QString& RegPath) {
  ToolbarStorage().SaveToRegPath(RegPath);
}

// The decorator list is asked for anew at each call, here and in the three methods below, since it
// may be absent at one call and present at another.
void TKyxDecorationSubsystem::LoadConfiguration(const QString& RegPath) {
  if (TEditorDecoratorInstances* List = EditorDecoratorInstances())
    List->LoadConfiguration(RegPath);
  else
    TNullDecorationSubsystem::LoadConfiguration(RegPath);
}

void TKyxDecorationSubsystem::SaveConfiguration(const QString& RegPath) {
  if (TEditorDecoratorInstances* List = EditorDecoratorInstances())
    List->SaveConfiguration(RegPath);
  else
    TNullDecorationSubsystem::SaveConfiguration(RegPath);
}

void TKyxDecorationSubsystem::CheckEditorWindow(QWidget* EditWindow) {
  if (TEditorDecoratorInstances* List = EditorDecoratorInstances())
    List->CheckEditorWindow(EditWindow);
  else
    TNullDecorationSubsystem::CheckEditorWindow(EditWindow);
}

void TKyxDecorationSubsystem::FocusMemberSearch() {
  if (TEditorDecoratorInstances* List = EditorDecoratorInstances())
    List->FocusMemberSearch();
  else
    TNullDecorationSubsystem::FocusMemberSearch();
}

// The names are views of string literals, so they outlive the table. Each must equal the Registrar
// entry of its window in KyxToolWindows; a new window needs a row in both.
const std::vector<TDockableFormRegistrar>& KyxToolWindowRegistrars() {
  // One row per window, in the order of KyxToolWindows.
  static const std::vector<TDockableFormRegistrar> Rows = {
      DockableFormRegistrar<TKyxExplorer>(u"TKyxExplorer"),
      DockableFormRegistrar<TKyxSourceIndexerIDE>(u"TKyxSourceIndexerIDE"),
      DockableFormRegistrar<TKyxEventInfoIDE>(u"TKyxEventInfoIDE"),
      DockableFormRegistrar<TKyxLiveDocIDE>(u"TKyxLiveDocIDE"),
      DockableFormRegistrar<TKyxUnitDeps>(u"TKyxUnitDeps"),
      DockableFormRegistrar<TKyxModuleAnalyzerIDE>(u"TKyxModuleAnalyzerIDE"),
      DockableFormRegistrar<TKyxMultiFileWizardIDE>(u"TKyxMultiFileWizardIDE"),
  };
  return Rows;
}

void SetTestDockableFormRegistrars(std::vector<TDockableFormRegistrar> Rows) { TestRegistrars() = std::move(Rows); }

void ClearTestDockableFormRegistrars() { TestRegistrars().reset(); }

// The rows are copied into the subsystem, so setting or clearing the test hook afterwards has no
// effect until the next start-up.
void KyxDecorationSubsystemStartUp() {
  KyxModuleAnalyzerIDEStartUp();
  AddinSubsystems().SetDecorations(
      std::make_unique<TKyxDecorationSubsystem>(TestRegistrars() ? *TestRegistrars() : KyxToolWindowRegistrars()));
}

void KyxDecorationSubsystemShutDown() {
  // The wizard's destruction unregistered its windows; what is left goes now, before the
  // library is unloaded.
  if (auto* Installed = dynamic_cast<TKyxDecorationSubsystem*>(AddinSubsystems().Decorations()))
    Installed->UnregisterAllDockableForms();
  // This has to follow the unregistering, because the list of registered windows belongs to the
  // subsystem being replaced.
  AddinSubsystems().SetDecorations(nullptr);
  KyxModuleAnalyzerIDEShutDown();
  TKyxMultiFileWizardDockableForm::FinalizeMessageManager();
  FinalizeToolbarStorage();
}

}  // namespace kyx
