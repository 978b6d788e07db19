/*
 * Lets the user edit the module cache's exclusion list as plain text. LoadSettings copies the list
 * from the shared cache into the memo, and ApplySettings copies the memo back and has the cache
 * save it. The page keeps no list of its own, so edits stay in the memo until they are applied.
 */
#include "IDEExplorer/Options/ExclModulesFrm.h"

#include "Caches/FileModuleCaches.h"
#include "Controls/RichEditEx.h"
#include "Platform/Rtl/Classes.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kyx {

namespace {

// Forwards description and ID to the form's static methods, so these texts are defined in one
// place.
class TExcludedModulesClass : public TOptionsFrameClassRef {
public:
  QString ClassName() const override { return QStringLiteral("TKyxExcludedModulesForm"); }
  QString Description() const override { return TKyxExcludedModulesForm::Description(); }
  QString OptionsID() const override { return TKyxExcludedModulesForm::OptionsID(); }
  TOptionsFrame* Create(QWidget* AOwner) const override {
    return TBaseFrame::Create<TKyxExcludedModulesForm>(AOwner);
  }
};

}  // namespace

TKyxExcludedModulesForm::TKyxExcludedModulesForm(QWidget* AParent) : TOptionsFrame(AParent) {
  FExcludedMemo = new QPlainTextEdit(this);
  FExcludedMemo->setObjectName(QStringLiteral("ExcludedMemo"));
  // Each line is one entry, so a long path must not wrap and look like several.
  FExcludedMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  FNotePanel = new THintPanel(this);
  FNotePanel->setObjectName(QStringLiteral("NotePanel"));
  FNotePanel->SetCaption(QStringLiteral("Exclude very large modules to improve navigation.\n\n"
                                        "Either define a full file path or just the module (identifier) name to "
                                        "exclude all files with that module name."));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FExcludedMemo, 1);
  layout->addWidget(FNotePanel);
}

TKyxExcludedModulesForm::~TKyxExcludedModulesForm() = default;

TOptionsFrameClass TKyxExcludedModulesForm::Class() {
  static const TExcludedModulesClass instance;
  return &instance;
}

QString TKyxExcludedModulesForm::Description() { return QStringLiteral("Excluded"); }

QString TKyxExcludedModulesForm::OptionsID() { return QStringLiteral("ExcludedModules"); }

void TKyxExcludedModulesForm::LoadSettings() {
  TFileModuleCache* cache = FileModuleCache();
  // Reloading first discards unsaved changes in the cache, so the memo shows what is stored.
  cache->LoadExcludedModules();
  FExcludedMemo->setPlainText(cache->ExcludedModules().Text());
}

void TKyxExcludedModulesForm::ApplySettings() {
  TFileModuleCache* cache = FileModuleCache();
  // Replaces the whole list, so an emptied memo clears it. This must precede the save, which
  // writes the cache's list.
  cache->ExcludedModules().SetText(FExcludedMemo->toPlainText());
  cache->SaveExcludedModules();
}

}  // namespace kyx
