// The add-in's spell checker: its main dictionary is looked for beside the add-in's file, then
// in the system's Hunspell folder, and its configuration lives under the product key's
// "\Spelling". The wizard subsystem makes it at start-up and frees it at shut-down.
#pragma once

#include "WizardForms/KvSpellCheckers.h"

#include <QString>

namespace kyx {

class TKyxSpellChecker : public TKvCustomSpellChecker {
  Q_OBJECT
public:
  ~TKyxSpellChecker() override;

  // The registry key of the configuration (below HKEY_CURRENT_USER).
  static QString ConfigurationKey();

  // False when no main dictionary is found.
  bool IsSpellingAvailable() override;

protected:
  friend class TKvCustomSpellChecker;
  TKyxSpellChecker();
  void CreateSpellChecker() override;
};

// The add-in's spell checker while it exists; nullptr otherwise.
extern TKyxSpellChecker* KyxSpellChecker;

}  // namespace kyx
