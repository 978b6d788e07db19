/*
 * Answers the program's wizard calls with the real snippet stores, dialogs and class-template
 * repository in place of the null subsystem. Snippet calls go straight to the store of the given
 * language. Most template calls ask for the repository anew each time and hand over to the
 * TNullWizardSubsystem base when there is none. The start-up function must run before the snippet
 * calls can rely on the stores, and the shut-down function undoes its steps in reverse.
 */
#include "IDEExplorer/KyxWizardSubsystem.h"

#include "Engine/CodeSnippets.h"
#include "IDEExplorer/Doc/Kyx.LiveDoc.Frame.h"
#include "WizardForms/CreateTemplateFrm.h"
#include "WizardForms/SpellCheckDM.h"
#include "WizardForms/TemplatePal.h"
#include "WizardForms/UseUnitsFrm.h"
#include "Wizards/CTemplateReg.h"

namespace kyx {

TKyxWizardSubsystem::TKyxWizardSubsystem() = default;

// Defined here because the header only forward-declares TKyxSpellChecker, and the unique_ptr needs
// the complete type to delete it.
TKyxWizardSubsystem::~TKyxWizardSubsystem() = default;

void TKyxWizardSubsystem::CreateSpellChecker() {
  // A repeated call keeps the existing checker; a new one is made only after FreeSpellChecker.
  if (!FSpellChecker) FSpellChecker = TKvCustomSpellChecker::Create<TKyxSpellChecker>();
}

void TKyxWizardSubsystem::FreeSpellChecker() { FSpellChecker.reset(); }

bool TKyxWizardSubsystem::OpenUnitDialog() { return UseUnitOpenFileHook(); }

void TKyxWizardSubsystem::LoadSnippets(TSourceLanguageKind Language) {
  CodeSnippetStores().SnippetStore(Language).LoadCustomSnippets();
}

void TKyxWizardSubsystem::SaveSnippets(TSourceLanguageKind Language) {
  CodeSnippetStores().SnippetStore(Language).Save();
}

void TKyxWizardSubsystem::DefineSnippetType(TSourceLanguageKind Language, const QString& TypeName,
                                            const QStringList& Macros, const QList<QPair<QString, QString>>& Snippets) {
  TCodeSnippetType* type = CodeSnippetStores().SnippetStore(Language).DefineSnippetType(TypeName);
  type->SetMacros(Macros);
  for (const auto& snippet : Snippets) type->AddPredefinedSnippet(snippet.first, snippet.second);
}

QWidget* TKyxWizardSubsystem::CreateDocumentationFrame(QWidget* Parent) { return CreateLiveDocPane(Parent); }

void TKyxWizardSubsystem::ShowClassTemplatePopup(TSourceLanguageKind Language, const QPoint& ScreenPos,
                                                 const TApplyClassTemplateEvent& Apply) {
  if (TClassTemplateRepository* repository = ClassTemplateRepository())
    repository->ShowClassTemplatePopup(Language, ScreenPos, Apply);
}

void TKyxWizardSubsystem::FillClassTemplateMenu(QMenu* Menu, TClassTemplateMenuMode Mode,
                                                TSourceLanguageKind Language) {
  TClassTemplateRepository* repository = ClassTemplateRepository();
  // A null Menu also takes the base's path, so the repository is only ever given a real menu.
  if (!repository || !Menu) {
    TNullWizardSubsystem::FillClassTemplateMenu(Menu, Mode, Language);
    return;
  }
  repository->BuildClassTemplateMenu(Menu, Mode, Language);
}

bool TKyxWizardSubsystem::RegisterClassTemplate(TSourceLanguageKind Language) {
  TClassTemplateRepository* repository = ClassTemplateRepository();
  if (!repository) return TNullWizardSubsystem::RegisterClassTemplate(Language);
  repository->RegisterClassTemplate(Language);
  // True says that a repository took the request; the outcome of the registration itself is not
  // examined.
  return true;
}

bool TKyxWizardSubsystem::CreateClassTemplateDialog(TSourceLanguageKind Language, TClassTemplateDialogData& Data) {
  if (!ClassTemplateRepository()) return TNullWizardSubsystem::CreateClassTemplateDialog(Language, Data);
  TCreateTemplateDialog dialog;
  // Cancelling returns before Data is touched, so the caller's values stay as they were.
  if (!TClassTemplateRepository::ExecuteTemplateDialog(dialog, Language)) return false;
  Data.FileName = dialog.FileName();
  Data.TemplateName = dialog.TemplateName();
  Data.PalettePage = dialog.PalettePage();
  Data.Install = dialog.Install();
  return true;
}

void TKyxWizardSubsystem::RegisterCodeTemplate(const QString& FileName, const QString& TemplateName,
                                               const QString& PalettePage) {
  CodeTemplateRegistry().RegisterCodeTemplate(FileName, TemplateName, PalettePage);
}

void TKyxWizardSubsystem::SetClassTemplateHooks(TApplyClassTemplateEvent Apply, TApplyClassTemplateEvent Open) {
  if (TClassTemplateRepository* repository = ClassTemplateRepository()) {
    // Both hooks are copied here because the base call below moves them away, and that call is
    // made with or without a repository.
    repository->OnApplyTemplate = Apply;
    repository->OnOpenTemplate = Open;
  }
  TNullWizardSubsystem::SetClassTemplateHooks(std::move(Apply), std::move(Open));
}

void KyxWizardSubsystemStartUp() {
  // The stores come first, so that they exist by the time callers can reach the subsystem.
  InitializeCodeSnippets();
  AddinSubsystems().SetWizards(std::make_unique<TKyxWizardSubsystem>());
}

void KyxWizardSubsystemShutDown() {
  // The subsystem goes before the stores, so no snippet call can come through it to a finalized
  // store.
  AddinSubsystems().SetWizards(nullptr);
  FinalizeCodeSnippets();
}

}  // namespace kyx
