#include "AddinModule.h"

namespace kyx::kyxhost {

TAddinModule::~TAddinModule() { Unload(); }

bool TAddinModule::Load(const QString& FileName, const std::shared_ptr<ota::IInterface>& Services, QString& Error) {
  Unload();
  FLibrary = std::make_unique<QLibrary>(FileName);
  if (!FLibrary->load()) {
    Error = QStringLiteral("Cannot load the add-in %1: %2").arg(FileName, FLibrary->errorString());
    FLibrary.reset();
    return false;
  }
  const auto Entry = reinterpret_cast<ota::TWizardInitProc>(FLibrary->resolve(EntryName));
  if (Entry == nullptr) {
    Error = QStringLiteral("The add-in %1 has no entry %2.").arg(FileName, QLatin1String(EntryName));
    Unmap();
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
    Unmap();
    return false;
  }
  FTerminate = Terminate;
  return true;
}

void TAddinModule::Unload() {
  Terminate();
  Unmap();
}

void TAddinModule::Terminate() {
  // Cleared first: the callback runs once, also when it raises.
  const ota::TWizardTerminateProc Callback = FTerminate;
  FTerminate = nullptr;
  if (Callback == nullptr || !Loaded()) return;
  try {
    Callback();
  } catch (...) {
  }
}

void TAddinModule::Unmap() {
  FTerminate = nullptr;
  if (FLibrary) FLibrary->unload();
  FLibrary.reset();
}

void TAddinModule::Abandon() {
  FTerminate = nullptr;
  // Destroying the QLibrary object leaves the module mapped.
  FLibrary.reset();
}

}  // namespace kyx::kyxhost
