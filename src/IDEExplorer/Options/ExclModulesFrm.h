// The option page "Excluded": the modules the file module cache never parses (very large
// units, for example), one full path or module name per line.
#pragma once

#include "Options/Kyx.Options.Frame.h"

class QPlainTextEdit;

namespace kyx {

class THintPanel;

class TKyxExcludedModulesForm : public TOptionsFrame {
  Q_OBJECT
public:
  explicit TKyxExcludedModulesForm(QWidget* AParent = nullptr);
  ~TKyxExcludedModulesForm() override;

  // The class object of the page ("Excluded", "ExcludedModules").
  static TOptionsFrameClass Class();
  static QString Description();
  static QString OptionsID();

  // The cache reloads its excluded modules from the settings; the memo shows them.
  void LoadSettings() override;
  // The memo's lines become the cache's excluded modules, which are saved.
  void ApplySettings() override;

  QPlainTextEdit* ExcludedMemo() const { return FExcludedMemo; }
  THintPanel* NotePanel() const { return FNotePanel; }

private:
  QPlainTextEdit* FExcludedMemo = nullptr;
  THintPanel* FNotePanel = nullptr;
};

}  // namespace kyx
