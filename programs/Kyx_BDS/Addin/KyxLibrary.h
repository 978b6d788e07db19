// The add-in library's own start-up and shut-down: the units' initialisations, run as
// registration functions in dependency order, and their finalisations in reverse.
//
// Order of the start-up: the foundation's singletons (timer pool, editor factory, log hook,
// dialog answers), the source model, the parser with the module cache class, the registries of
// editors, wizards and snippet types, the forms layer's cursors, hooks and dialogs (the report
// destination, the rename scope editor), the bridge to the IDE (tool services, project storage, the
// design-info extractor), the engine's hooks pointed at the IDE services, the identifier
// searcher, and last the settings copier. A step that raises undoes the steps done before it, in
// reverse, and the exception goes on. Main thread only.
#pragma once

#include "Common/Kyx.DelphiVersions.h"

#include "World/StartupUnits.h"

#include <QStringList>

#include <vector>

namespace kyx {

// One unit of the start-up: its name, what its initialisation does and what undoes it (either
// may be empty: a singleton made on first use needs no start-up, only a shut-down).
using TKyxLibraryUnit = TStartupUnit;

// The units in start-up order (shut-down runs them backwards).
const std::vector<TKyxLibraryUnit>& KyxLibraryUnits();

// Runs every unit's start-up for a library built for IDEVersion; unit k (from 1) is start-up
// step k of LibraryStartupSequence. Raises what a step raised, after undoing the steps done.
// A second call while started does nothing.
void KyxLibraryStartUp(TDelphiIDEVersion IDEVersion);
// Runs the shut-down of every unit started, in reverse; nothing when not started.
void KyxLibraryShutDown();
bool KyxLibraryStarted();

// The documents the add-in asked the desktop to open while no person uses the host: they are
// recorded (and logged) instead of being opened.
QStringList KyxRecordedShellOpens();

}  // namespace kyx
