// The add-in's subsystem of editor decorations and tool windows: the registrars of the
// dockable tool windows, the source indexer's key, the event handler window and the tool bar
// layouts behind the settings store, and the editor windows' decorations (their configuration,
// the edit window check and the member search go to the editor decorator list).
#pragma once

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/ToolWindows/KyxToolWindows.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kyx {

class TKyxDecorationSubsystem : public TNullDecorationSubsystem {
public:
  // The subsystem over the registrar rows Registrars (the add-in's: KyxToolWindowRegistrars).
  explicit TKyxDecorationSubsystem(std::vector<TDockableFormRegistrar> Registrars);

  // The operations of the registrar named Registrar. A name without a row is recorded and does
  // nothing, as in the null subsystem.
  void RegisterDockableForm(const QString& Registrar) override;
  void UnregisterDockableForm(const QString& Registrar) override;
  void ShowDockableForm(const QString& Registrar) override;
  // The source indexer window's key (TKyxSourceIndexerIDE::GetRegistryPath).
  QString SourceIndexerRegistryPath() override;
  // Shows the event handler window through its registrar's row.
  void ShowEventHandlerWindow() override;

  // The tool bar layouts of ToolbarStorage() from and to the registry key RegPath.
  void LoadToolbars(const QString& RegPath) override;
  void SaveToolbars(const QString& RegPath) override;

  // The editor decorations (EditorDecoratorInstances); without the list, the null's answers.
  void LoadConfiguration(const QString& RegPath) override;
  void SaveConfiguration(const QString& RegPath) override;
  void CheckEditorWindow(QWidget* EditWindow) override;
  void FocusMemberSearch() override;

  // The row of the registrar named Name; null when there is none.
  const TDockableFormRegistrar* FindRegistrar(const QString& Name) const;
  // The registrars whose windows are registered through this subsystem, in registration order.
  const QStringList& Registered() const { return FRegistered; }
  // Unregisters every window still registered, newest first.
  void UnregisterAllDockableForms();

private:
  std::vector<TDockableFormRegistrar> FRegistrars;
  QStringList FRegistered;
};

// The registrar rows of the add-in's tool windows, one per window that has its registrar.
const std::vector<TDockableFormRegistrar>& KyxToolWindowRegistrars();

// Test hook: the start-up gives the subsystem Rows instead of the add-in's registrars, until
// the hook is cleared. Main thread.
void SetTestDockableFormRegistrars(std::vector<TDockableFormRegistrar> Rows);
void ClearTestDockableFormRegistrars();

// The add-in's start-up: the decoration subsystem takes the null's place and the module
// analyzer frames get the IDE's context. The shut-down unregisters the tool windows still
// registered, puts the null and the default context back and frees the tool bar layout store
// and the multi file wizard's message manager.
void KyxDecorationSubsystemStartUp();
void KyxDecorationSubsystemShutDown();

}  // namespace kyx
