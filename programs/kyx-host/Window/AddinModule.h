// An add-in library loaded into the stand-in IDE: the module is mapped, its entry called with
// the host's services root, and the terminate callback it hands back kept; unloading calls
// that callback and unmaps the module.
#pragma once

#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QLibrary>
#include <QString>

#include <memory>

namespace kyx::kyxhost {

class TAddinModule {
 public:
  // The name of the add-in's entry, as the IDE looks it up.
  static constexpr const char* EntryName = ota::WizardEntryPointName;

  TAddinModule() = default;
  ~TAddinModule();
  TAddinModule(const TAddinModule&) = delete;
  TAddinModule& operator=(const TAddinModule&) = delete;

  // Loads FileName and calls its entry. False, with Error set, when the module cannot be
  // loaded, has no entry, or its entry answers False; the module is unmapped again then.
  bool Load(const QString& FileName, const std::shared_ptr<ota::IInterface>& Services, QString& Error);
  // Calls the terminate callback (once) and unmaps the module. Nothing when none is loaded.
  void Unload();
  // The halves of Unload: the terminate callback (once), after which the host can check what
  // the add-in left behind; then either unmapping the module, or forgetting it while it stays
  // mapped (what it left may still call into it).
  void Terminate();
  void Unmap();
  void Abandon();

  bool Loaded() const { return FLibrary && FLibrary->isLoaded(); }
  // Whether the entry stored a terminate callback that has not run yet.
  bool HasTerminateCallback() const { return FTerminate != nullptr; }
  // The loaded module's file name; empty when none is loaded.
  QString FileName() const { return Loaded() ? FLibrary->fileName() : QString(); }

 private:
  std::unique_ptr<QLibrary> FLibrary;
  ota::TWizardTerminateProc FTerminate = nullptr;
};

}  // namespace kyx::kyxhost
