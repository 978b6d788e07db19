// The add-in's later subsystems as seen from the commands: the explorer, the wizards and
// templates, the analysis tools, and the decorations and tool windows. Each is one object
// behind AddinSubsystems(); until a subsystem installs its real object, a null one answers as
// if nothing were installed (no window, a dialog cancelled, a sort that declines) and records
// every call by name, in order, so that a test sees which operations a command reached.
#pragma once

#include "Common/Kyx.Common.Types.h"
#include "Editing/DisplCache.h"
#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace kyx {

class TActionList;
class TCodeItem;
class TIdentifierSearcher;
class TModuleItem;
class TRegistry;

// The calls that reached a null subsystem, by operation name.
class TSubsystemCallLog {
public:
  const QStringList& Calls() const { return FCalls; }
  void ClearCalls() { FCalls.clear(); }

protected:
  void Record(const QString& Operation) { FCalls.append(Operation); }

private:
  QStringList FCalls;
};

// The related-classes pop-up calls back with the module name, the reference type name and
// the kind of the type the user chose.
using TNavigateToRelatedClassEvent =
    std::function<void(const QString& ModuleName, const QString& RefTypeName, TCodeItemKind Kind)>;
// The class-template pop-up calls back with the file of the template the user chose.
using TApplyClassTemplateEvent = std::function<void(const QString& TemplateFileName)>;

// The sub-menus the class template repository fills: apply a template, open its file, or
// unregister it.
using TClassTemplateMenuMode = TClassTemplateMode;

// What the create-template dialog answers: the file the members go to, and whether (and
// under which name and palette page) it is registered as a code template.
struct TClassTemplateDialogData {
  QString FileName;
  QString TemplateName;
  QString PalettePage;
  bool Install = false;
};

class TExplorerSubsystem : public TObject {
public:
  // Shows the explorer and locates the editor position in it (the focus goes to the explorer).
  virtual void ShowAndLocateEditorPosition() = 0;
  virtual void FocusMemberSearchBar() = 0;
  virtual void StartModuleSearch() = 0;
  // The sort procedure of the rearrange dialog for Parent.
  virtual TRearrangeSortProc RearrangeSortProc() = 0;
  // Opens the related-classes pop-up of Parent (in Module) at the screen point.
  virtual void ShowRelatedClasses(TCodeItem* Parent, TModuleItem* Module, const QPoint& ScreenPos,
                                  const TNavigateToRelatedClassEvent& Navigate) = 0;
  // Shows the explorer tool window.
  virtual void ShowExplorer() = 0;
};

class TWizardSubsystem : public TObject {
public:
  // The spell checker, made by the wizard's start-up and freed by its destruction.
  virtual void CreateSpellChecker() = 0;
  virtual void FreeSpellChecker() = 0;
  // Shows the class-template pop-up for the language at the screen point.
  virtual void ShowClassTemplatePopup(TSourceLanguageKind Language, const QPoint& ScreenPos,
                                      const TApplyClassTemplateEvent& Apply) = 0;
  // The units dialog in open mode; False when cancelled.
  virtual bool OpenUnitDialog() = 0;
  // The class template repository: fills Menu with the templates of the language in Mode
  // (the menu is emptied first).
  virtual void FillClassTemplateMenu(QMenu* Menu, TClassTemplateMenuMode Mode, TSourceLanguageKind Language) = 0;
  // Asks for a template file and registers it for the language; False when cancelled.
  virtual bool RegisterClassTemplate(TSourceLanguageKind Language) = 0;
  // The create-template dialog for the language; False when cancelled.
  virtual bool CreateClassTemplateDialog(TSourceLanguageKind Language, TClassTemplateDialogData& Data) = 0;
  // Registers FileName as a code template under that name and palette page.
  virtual void RegisterCodeTemplate(const QString& FileName, const QString& TemplateName,
                                    const QString& PalettePage) = 0;
  // The hooks the repository's apply and open items call with the chosen template file; empty
  // functions clear them.
  virtual void SetClassTemplateHooks(TApplyClassTemplateEvent Apply, TApplyClassTemplateEvent Open) = 0;
  // The custom code snippets of the language's snippet store, from and to their file.
  virtual void LoadSnippets(TSourceLanguageKind Language) = 0;
  virtual void SaveSnippets(TSourceLanguageKind Language) = 0;
  // Defines a snippet type of the language's snippet store with its macros and its predefined
  // snippets (name, text).
  virtual void DefineSnippetType(TSourceLanguageKind Language, const QString& TypeName, const QStringList& Macros,
                                 const QList<QPair<QString, QString>>& Snippets) = 0;
  // The explorer's documentation frame, client-aligned in Parent (which owns it); nullptr
  // leaves the pane empty and without actions.
  virtual QWidget* CreateDocumentationFrame(QWidget* Parent) = 0;
  // The documentation frame's action list, whose shortcuts the explorer loads with its own.
  virtual TActionList* DocumentationActions() = 0;
};

class TAnalysisSubsystem : public TObject {
public:
  // The source indexer data module, made by the wizard's start-up (then its settings are
  // loaded from the registry key RegPath) and freed by its destruction.
  virtual void CreateSourceIndexer() = 0;
  virtual void LoadSourceIndexerSettings(const QString& RegPath) = 0;
  virtual void FreeSourceIndexer() = 0;
  // The dialog "Open Module containing Type" for the language; False when cancelled.
  virtual bool LocateTypeDialog(TSourceLanguageKind Language) = 0;
  // The search bar options from and to R's open key (published properties).
  virtual void LoadSearchBarOptions(TRegistry& R) = 0;
  virtual void SaveSearchBarOptions(TRegistry& R) = 0;
  // The "Find Identifier" dialog with the history; False when cancelled.
  virtual bool FindIdentifierDialog(const QStringList& History, QString& Ident, bool& Forward) = 0;
  // The searcher's state in the find-match status pop-up / the find-identifier form's display.
  virtual void ShowFindMatchStatus(TIdentifierSearcher& Searcher) = 0;
  virtual void ShowFindIdentifierStatus(TIdentifierSearcher& Searcher) = 0;
};

class TDecorationSubsystem : public TObject {
public:
  // The dockable tool window of a registrar ("TKyxExplorer", ...) with the IDE: registered
  // by the wizard's start-up, unregistered by its destruction.
  virtual void RegisterDockableForm(const QString& Registrar) = 0;
  virtual void UnregisterDockableForm(const QString& Registrar) = 0;
  // The registry key of the source indexer's settings (below HKEY_CURRENT_USER).
  virtual QString SourceIndexerRegistryPath() = 0;
  virtual void ShowEventHandlerWindow() = 0;
  // The toolbar layouts from and to the registry key RegPath (below HKEY_CURRENT_USER).
  virtual void LoadToolbars(const QString& RegPath) = 0;
  virtual void SaveToolbars(const QString& RegPath) = 0;
  // The editor decorations' configuration from and to the registry key RegPath (below
  // HKEY_CURRENT_USER), and their check of an edit window (decorating it when they want to).
  virtual void LoadConfiguration(const QString& RegPath) = 0;
  virtual void SaveConfiguration(const QString& RegPath) = 0;
  virtual void CheckEditorWindow(QWidget* EditWindow) = 0;
  // Shows the dockable tool window of a registrar ("TKyxLiveDocIDE", "TKyxUnitDeps",
  // "TKyxModuleAnalyzerIDE").
  virtual void ShowDockableForm(const QString& Registrar) = 0;
  // Focuses the member search of the top editor's decorations, when there is one.
  virtual void FocusMemberSearch() = 0;
};

class TNullExplorerSubsystem : public TExplorerSubsystem, public TSubsystemCallLog {
public:
  void ShowAndLocateEditorPosition() override { Record(QStringLiteral("ShowAndLocateEditorPosition")); }
  void FocusMemberSearchBar() override { Record(QStringLiteral("FocusMemberSearchBar")); }
  void StartModuleSearch() override { Record(QStringLiteral("StartModuleSearch")); }
  // A procedure that declines: nothing is rewritten.
  TRearrangeSortProc RearrangeSortProc() override;
  void ShowRelatedClasses(TCodeItem*, TModuleItem*, const QPoint&, const TNavigateToRelatedClassEvent&) override {
    Record(QStringLiteral("ShowRelatedClasses"));
  }
  void ShowExplorer() override { Record(QStringLiteral("ShowExplorer")); }
};

class TNullWizardSubsystem : public TWizardSubsystem, public TSubsystemCallLog {
public:
  void CreateSpellChecker() override { Record(QStringLiteral("CreateSpellChecker")); }
  void FreeSpellChecker() override { Record(QStringLiteral("FreeSpellChecker")); }
  void ShowClassTemplatePopup(TSourceLanguageKind, const QPoint&, const TApplyClassTemplateEvent&) override {
    Record(QStringLiteral("ShowClassTemplatePopup"));
  }
  bool OpenUnitDialog() override {
    Record(QStringLiteral("OpenUnitDialog"));
    return false;
  }
  // No repository: the menus stay empty, the dialogs are cancelled.
  void FillClassTemplateMenu(QMenu* Menu, TClassTemplateMenuMode Mode, TSourceLanguageKind Language) override;
  bool RegisterClassTemplate(TSourceLanguageKind) override {
    Record(QStringLiteral("RegisterClassTemplate"));
    return false;
  }
  bool CreateClassTemplateDialog(TSourceLanguageKind, TClassTemplateDialogData&) override {
    Record(QStringLiteral("CreateClassTemplateDialog"));
    return false;
  }
  void RegisterCodeTemplate(const QString& FileName, const QString&, const QString&) override {
    Record(QStringLiteral("RegisterCodeTemplate ") + FileName);
  }
  void SetClassTemplateHooks(TApplyClassTemplateEvent Apply, TApplyClassTemplateEvent Open) override;
  bool HasClassTemplateHooks() const { return bool(FApplyHook) || bool(FOpenHook); }
  void LoadSnippets(TSourceLanguageKind) override { Record(QStringLiteral("LoadSnippets")); }
  void SaveSnippets(TSourceLanguageKind) override { Record(QStringLiteral("SaveSnippets")); }
  void DefineSnippetType(TSourceLanguageKind, const QString&, const QStringList&,
                         const QList<QPair<QString, QString>>&) override {
    Record(QStringLiteral("DefineSnippetType"));
  }
  QWidget* CreateDocumentationFrame(QWidget*) override {
    Record(QStringLiteral("CreateDocumentationFrame"));
    return nullptr;
  }
  // An empty list of its own.
  TActionList* DocumentationActions() override;
  TNullWizardSubsystem();
  ~TNullWizardSubsystem() override;

private:
  std::unique_ptr<TActionList> FDocumentationActions;
  TApplyClassTemplateEvent FApplyHook;
  TApplyClassTemplateEvent FOpenHook;
};

class TNullAnalysisSubsystem : public TAnalysisSubsystem, public TSubsystemCallLog {
public:
  void CreateSourceIndexer() override { Record(QStringLiteral("CreateSourceIndexer")); }
  void LoadSourceIndexerSettings(const QString& RegPath) override {
    Record(QStringLiteral("LoadSourceIndexerSettings ") + RegPath);
  }
  void FreeSourceIndexer() override { Record(QStringLiteral("FreeSourceIndexer")); }
  bool LocateTypeDialog(TSourceLanguageKind) override {
    Record(QStringLiteral("LocateTypeDialog"));
    return false;
  }
  void LoadSearchBarOptions(TRegistry&) override { Record(QStringLiteral("LoadSearchBarOptions")); }
  void SaveSearchBarOptions(TRegistry&) override { Record(QStringLiteral("SaveSearchBarOptions")); }
  bool FindIdentifierDialog(const QStringList&, QString&, bool&) override {
    Record(QStringLiteral("FindIdentifierDialog"));
    return false;
  }
  void ShowFindMatchStatus(TIdentifierSearcher&) override { Record(QStringLiteral("ShowFindMatchStatus")); }
  void ShowFindIdentifierStatus(TIdentifierSearcher&) override { Record(QStringLiteral("ShowFindIdentifierStatus")); }
};

class TNullDecorationSubsystem : public TDecorationSubsystem, public TSubsystemCallLog {
public:
  void RegisterDockableForm(const QString& Registrar) override {
    Record(QStringLiteral("RegisterDockableForm ") + Registrar);
  }
  void UnregisterDockableForm(const QString& Registrar) override {
    Record(QStringLiteral("UnregisterDockableForm ") + Registrar);
  }
  // The key the source indexer's window keeps its settings under.
  QString SourceIndexerRegistryPath() override;
  void ShowEventHandlerWindow() override { Record(QStringLiteral("ShowEventHandlerWindow")); }
  void LoadToolbars(const QString&) override { Record(QStringLiteral("LoadToolbars")); }
  void SaveToolbars(const QString&) override { Record(QStringLiteral("SaveToolbars")); }
  void LoadConfiguration(const QString&) override { Record(QStringLiteral("LoadConfiguration")); }
  void SaveConfiguration(const QString&) override { Record(QStringLiteral("SaveConfiguration")); }
  void CheckEditorWindow(QWidget*) override { Record(QStringLiteral("CheckEditorWindow")); }
  void ShowDockableForm(const QString& Registrar) override { Record(QStringLiteral("ShowDockableForm ") + Registrar); }
  void FocusMemberSearch() override { Record(QStringLiteral("FocusMemberSearch")); }
};

// The objects of the later subsystems, owned here; a setter given nullptr restores the null.
class TAddinSubsystems {
public:
  TAddinSubsystems();
  ~TAddinSubsystems();

  TExplorerSubsystem* Explorer() const { return FExplorer.get(); }
  TWizardSubsystem* Wizards() const { return FWizards.get(); }
  TAnalysisSubsystem* Analysis() const { return FAnalysis.get(); }
  TDecorationSubsystem* Decorations() const { return FDecorations.get(); }

  void SetExplorer(std::unique_ptr<TExplorerSubsystem> Value);
  void SetWizards(std::unique_ptr<TWizardSubsystem> Value);
  void SetAnalysis(std::unique_ptr<TAnalysisSubsystem> Value);
  void SetDecorations(std::unique_ptr<TDecorationSubsystem> Value);

  // Every subsystem becomes its null again.
  void Reset();

private:
  std::unique_ptr<TExplorerSubsystem> FExplorer;
  std::unique_ptr<TWizardSubsystem> FWizards;
  std::unique_ptr<TAnalysisSubsystem> FAnalysis;
  std::unique_ptr<TDecorationSubsystem> FDecorations;
};

// The one facade (made on first use).
TAddinSubsystems& AddinSubsystems();
// Restores the null subsystems (for tests).
void ResetAddinSubsystems();

}  // namespace kyx
