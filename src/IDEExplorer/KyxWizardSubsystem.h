// The add-in's wizard subsystem: the code snippet stores behind the snippet operations of the
// commands and the settings store (defining the built-in snippet types, loading and saving the
// user's snippet files), the add-in's spell checker, the "Open Unit" dialog and the class-template
// pop-up of the repository.
#pragma once

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"

#include <memory>

namespace kyx {

class TKyxSpellChecker;

class TKyxWizardSubsystem : public TNullWizardSubsystem {
public:
  TKyxWizardSubsystem();
  ~TKyxWizardSubsystem() override;

  // The add-in's spell checker (KyxSpellChecker), made once; freed here or with the subsystem.
  void CreateSpellChecker() override;
  void FreeSpellChecker() override;
  // The use-unit dialog in its open-unit mode; True when files were opened.
  bool OpenUnitDialog() override;
  // The language's store of CodeSnippetStores().
  void LoadSnippets(TSourceLanguageKind Language) override;
  void SaveSnippets(TSourceLanguageKind Language) override;
  void DefineSnippetType(TSourceLanguageKind Language, const QString& TypeName, const QStringList& Macros,
                         const QList<QPair<QString, QString>>& Snippets) override;
  // The live documentation frame, following the current entity while the pane shows.
  QWidget* CreateDocumentationFrame(QWidget* Parent) override;
  // The class-template repository's apply menu at the point (nothing without the repository);
  // the chosen template goes to Apply.
  void ShowClassTemplatePopup(TSourceLanguageKind Language, const QPoint& ScreenPos,
                              const TApplyClassTemplateEvent& Apply) override;
  // The repository's template menus, registration and hooks (the null's answers without the
  // repository).
  void FillClassTemplateMenu(QMenu* Menu, TClassTemplateMenuMode Mode, TSourceLanguageKind Language) override;
  bool RegisterClassTemplate(TSourceLanguageKind Language) override;
  // The repository's registration dialog for a new template: the chosen file, name, palette
  // page and whether to register it; False when cancelled (or without the repository).
  bool CreateClassTemplateDialog(TSourceLanguageKind Language, TClassTemplateDialogData& Data) override;
  void RegisterCodeTemplate(const QString& FileName, const QString& TemplateName, const QString& PalettePage) override;
  void SetClassTemplateHooks(TApplyClassTemplateEvent Apply, TApplyClassTemplateEvent Open) override;

private:
  std::unique_ptr<TKyxSpellChecker> FSpellChecker;
};

// The add-in's start-up: the code snippet stores are made and the wizard subsystem takes the
// null's place. The shut-down puts the null back and frees the stores.
void KyxWizardSubsystemStartUp();
void KyxWizardSubsystemShutDown();

}  // namespace kyx
