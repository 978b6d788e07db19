/*
 * Keeps the one help system of the process behind accessor functions, with a null object standing
 * in while none is installed. The getter, the setter and the shutdown call share one static
 * pointer.
 */
#include "Controls/KvHelpSystems.h"

namespace kyx {

namespace {

std::shared_ptr<IKvHelpSystem>& HelpSystemRef() {
  static std::shared_ptr<IKvHelpSystem> helpSystem;
  return helpSystem;
}

}  // namespace

int TNullKvHelpSystem::ConvertHelpTopic(const QString&) { return 0; }

bool TNullKvHelpSystem::ConvertHelpTopic(const QString&, int& ContextID) {
  ContextID = 0;
  return false;
}

int TNullKvHelpSystem::ConvertPopupTopic(const QString&) { return 0; }
int TNullKvHelpSystem::DefaultTopic() { return 0; }
QString TNullKvHelpSystem::HelpFileName() { return {}; }
bool TNullKvHelpSystem::IsNull() { return true; }
void TNullKvHelpSystem::PrepareShutdown() {}
void TNullKvHelpSystem::ShowContents() {}
void TNullKvHelpSystem::ShowIndex() {}

std::shared_ptr<IKvHelpSystem> KvHelpSystem() {
  std::shared_ptr<IKvHelpSystem>& helpSystem = HelpSystemRef();
  if (!helpSystem) helpSystem = std::make_shared<TNullKvHelpSystem>();
  // The caller gets a shared copy, so a system still in use outlives its replacement or
  // FinalizeKvHelpSystem until that copy is released.
  return helpSystem;
}

void SetKvHelpSystem(std::shared_ptr<IKvHelpSystem> Value) { HelpSystemRef() = std::move(Value); }

void FinalizeKvHelpSystem() { HelpSystemRef().reset(); }

}  // namespace kyx
