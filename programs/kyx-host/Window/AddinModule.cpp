#include "AddinModule.h"

#include <exception>

namespace kyx::kyxhost {

TAddinModule::~TAddinModule() { Unload(); }

bool TAddinModule::Load(const QString& FileName, const std::shared_ptr<ota::IInterface>& Services, QString& Error) {
  Unload();
  FLibrary.setFileName(FileName);
  if (!FLibrary.load()) {
    Error = QStringLiteral("Cannot load the add-in %1: %2").arg(FileName, FLibrary.errorString());
    return false;
  }
  const auto Entry = reinterpret_cast<ota::TWizardInitProc>(FLibrary.resolve(EntryName));
  if (Entry == nullptr) {
    Error = QStringLiteral("The add-in %1 has no entry %2.").arg(FileName, QLatin1String(EntryName));
    FLibrary.unload();
    return false;
  }
  ota::TWizardTerminateProc Terminate = nullptr;
  bool Started = false;
  try {
    Started = Entry(Services, nullptr, Terminate);
  } catch (...) {
    // The entry catches everything itself; a module that lets an exception out failed to start.
    Started = false;
  }
  if (!Started) {
    // A failed entry has undone its start-up itself.
    Error = QStringLiteral("The add-in %1 did not start.").arg(FileName);
    FLibrary.unload();
    return false;
  }
  if (Terminate != nullptr) FTerminate = Terminate;
  return true;
}

void TAddinModule::Unload() {
  if (!FLibrary.isLoaded()) return;
  // The callback is cleared first: it runs once, also when it raises.
  const std::function<void()> Terminate = std::move(FTerminate);
  FTerminate = nullptr;
  if (Terminate) {
    try {
      Terminate();
    } catch (...) {
    }
  }
  FLibrary.unload();
}

}  // namespace kyx::kyxhost
