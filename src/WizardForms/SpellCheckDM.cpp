/*
 * Publishes the most recently built checker in a global pointer and, once the base class has made
 * its component, points that component at the registry key before loading the configuration.
 */
#include "WizardForms/SpellCheckDM.h"

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/SysUtils.h"

namespace kyx {

TKyxSpellChecker* KyxSpellChecker = nullptr;

TKyxSpellChecker::TKyxSpellChecker() { KyxSpellChecker = this; }

TKyxSpellChecker::~TKyxSpellChecker() {
  // A newer instance may have taken over the pointer, so it is cleared just when it still names
  // this one.
  if (KyxSpellChecker == this) KyxSpellChecker = nullptr;
}

QString TKyxSpellChecker::ConfigurationKey() {
  return JarnexBaseRegistryKey(JarnexVersion) + QStringLiteral("\\Spelling");
}

void TKyxSpellChecker::CreateSpellChecker() {
  TKvCustomSpellChecker::CreateSpellChecker();
  KYX_ASSERT(SpellChecker() != nullptr, "The spell checker component was not created");
  // The main dictionary is looked for in SpellDictionaryFolders(), which begin with the add-in's
  // own folder.
  SpellChecker()->SetConfigurationKey(ConfigurationKey());
  SpellChecker()->LoadConfiguration();
}

bool TKyxSpellChecker::IsSpellingAvailable() { return SpellChecker()->IsAvailable(); }

}  // namespace kyx
