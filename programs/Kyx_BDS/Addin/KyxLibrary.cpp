#include "KyxLibrary.h"

#include "Caches/FileModuleCaches.h"
#include "Caches/KnownModules.h"
#include "Caches/ModuleCaches.h"
#include "Common/CodeSiteInit.h"
#include "Common/JarnexLog.h"
#include "Common/Kyx.Explorer.Types.h"
#include "Controls/DefocusTrackers.h"
#include "Controls/DropDownEdits.h"
#include "Controls/FormEx.h"
#include "Controls/FormsDialogs.h"
#include "Controls/IntfCursor.h"
#include "Controls/KvHelpSystems.h"
#include "Controls/KvShutters.h"
#include "Controls/KvSuperHints.h"
#include "Controls/KvTips.h"
#include "Controls/Kyx.SearchBars.h"
#include "Controls/MemoEditorInterfaces.h"
#include "Controls/MouseCapture.h"
#include "Controls/Txtdsfrm.h"
#include "Controls/TypeSelFrm.h"
#include "Editing/EditingHooks.h"
#include "Editing/IdentifierSearcher.h"
#include "Editing/JarnexEditors.h"
#include "Editing/KyxCreationalWizards.h"
#include "Editing/KyxHistories.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Engine/CodePreferences.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/Kyx.ProjectStorage.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/PropLinks.h"
#include "Engine/ResStrUtils.h"
#include "Engine/SortingOpts.h"
#include "Engine/SourceLanguages.h"
#include "Engine/TypePresets.h"
#include "IDEExplorer/CursorIndicator/CursorIndicators.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"
#include "IDEExplorer/DelphiIDE/EditorToolbarBuilders.h"
#include "IDEExplorer/DelphiIDE/JarnexDM.h"
#include "IDEExplorer/DelphiIDE/KyxEditorHooks.h"
#include "IDEExplorer/DelphiIDE/KyxIDEServices.h"
#include "IDEExplorer/DelphiIDE/KyxKeyBindings.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/KyxModuleCaches.h"
#include "IDEExplorer/DelphiIDE/KyxSettingsCopiers.h"
#include "IDEExplorer/DelphiIDE/KyxStartupSteps.h"
#include "IDEExplorer/Editors/CreationalWizardFrm.h"
#include "IDEExplorer/Editors/CreationalWizardFrames.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.ClassEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.DelegateEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.EditorDoc.Frame.h"
#include "IDEExplorer/Editors/Kyx.EventEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.FieldEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.IndexerEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.LocalVarEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.MethodEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.ParamWizard.Form.h"
#include "IDEExplorer/Editors/Kyx.ProcedureEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.PropertyEditor.Form.h"
#include "IDEExplorer/EntityInsight/DelphiEditorDecorators.h"
#include "IDEExplorer/EntityInsight/EntityInsightAPI.h"
#include "IDEExplorer/Explorer/ExplorerFrm.h"
#include "IDEExplorer/Explorer/ExplorerOperations.h"
#include "IDEExplorer/Explorer/KyxExplorerSubsystem.h"
#include "IDEExplorer/KyxAnalysisSubsystem.h"
#include "IDEExplorer/KyxMethodProps.h"
#include "IDEExplorer/KyxWizardSubsystem.h"
#include "IDEExplorer/Search/MemberSearchFrm.h"
#include "IDEExplorer/ToolWindows/Kyx.Explorer.IDE.h"
#include "IDEExplorer/ToolWindows/KyxDecorationSubsystem.h"
#include "IDEExplorer/Options/Kyx.Editing.Options.Form.h"
#include "IDEExplorer/Options/Kyx.PascalIRScope.Form.h"
#include "IDEExplorer/Options/FieldToPropertyOptionsFrm.h"
#include "IDEExplorer/Options/ResWordStyleFrm.h"
#include "OptionsModel/JarnexOpts.h"
#include "Options/Kyx.Options.Form.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Parser/KyxMetrics.h"
#include "Parser/PascalExplorers.h"
#include "Platform/Rtl/Messaging.h"
#include "Platform/Rtl/NeverDestroyed.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Windows/ShellApi.h"
#include "ToolsApi/Kyx.ProjectStorage.Impl.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/KyxMenuServices.h"
#include "ToolsApi/KyxMsgSrv.h"
#include "ToolsApi/KyxServices.h"
#include "ToolsApi/KyxToolsAPI.h"
#include "ToolsApi/OTANotifiers.h"
#include "ToolsApi/OTAUtils.h"
#include "ToolsApi/UsageLogger.h"
#include "WizardForms/CodeSnippetFrm.h"
#include "WizardForms/CodeSnippetTypeFrm.h"
#include "WizardForms/DelphiOperatorsFrm.h"
#include "WizardForms/ActionShortcutWizardFrm.h"
#include "WizardForms/Kyx.CodeAlignment.Form.h"
#include "WizardForms/Kyx.StringWizard.Form.h"
#include "WizardForms/KyxIntfWizardFrm.h"
#include "WizardForms/KyxRefFrm.h"
#include "WizardForms/MultiLineSurroundFrm.h"
#include "WizardForms/TemplatePal.h"
#include "WizardForms/PastePrototypeFrm.h"
#include "WizardForms/RenameLocalFrm.h"
#include "WizardForms/ResClauseEdt.h"
#include "WizardForms/SnippetEdtFrm.h"
#include "WizardForms/TemplateFrm.h"
#include "WizardForms/ShCutWizFrm.h"
#include "WizardForms/UseUnitsFrm.h"
#include "WizardForms/WithConvertFrm.h"
#include "World/AppExceptions.h"
#include "World/DataTyp.h"
#include "World/DebugLog.h"
#include "World/Editable.h"
#include "World/FileUtil.h"
#include "World/FormStates.h"
#include "World/KvPaths.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.HistoryManager.h"
#include "World/QtClipbrd.h"
#include "World/Timers.h"
#include "World/VersRes.h"
#include "Wizards/Kyx.CodeAlignment.Wizard.h"
#include "Wizards/Kyx.UsesClauseFormatter.h"
#include "Wizards/KyxDocHandlers.h"
#include "Wizards/KyxIntfWizard.h"
#include "Wizards/KyxParenthesesWizards.h"
#include "Wizards/KyxSorters.h"
#include "Wizards/ResStrWizards.h"
#include "Wizards/SampleWizards.h"
#include "Wizards/ShortcutWizards.h"
#include "Wizards/CTemplateReg.h"
#include "Wizards/SurroundHandler.h"
#include "Wizards/TemplateImport.h"
#include "Wizards/TryFinallyWizards.h"
#include "Wizards/UsesClauseSrv.h"
#include "Wizards/WithExtractors.h"

#include <QFileInfo>
#include <QtGlobal>

#include <exception>
#include <optional>

namespace kyx {

namespace {

TDelphiIDEVersion GIDEVersion = HighBDSIDE;
// Whether the start-up installed the interactive services (a person uses the host).
bool GInteractive = false;
QStringList GRecordedShellOpens;

// --- the host's interaction services ---------------------------------------------------------

bool HostIsInteractive() {
  const auto Platform = IDEService<ota::IKyxHostPlatform>();
  return Platform && Platform->Interactive();
}

// With a person at the host, questions are asked in dialogs, the system clipboard is used and the
// desktop opens documents; otherwise questions keep their default answers, the clipboard stays
// the in-memory one and documents are only recorded.
void InstallHostInteraction() {
  GInteractive = HostIsInteractive();
  GRecordedShellOpens.clear();
  if (GInteractive) {
    InitializeFormsDialogs();
    InstallQtClipboard();
    SetShellOpenProc({});
  } else {
    SetShellOpenProc([](const QString& Target) {
      GRecordedShellOpens << Target;
      OutputDebugStr(QStringLiteral("Not opened (no interactive host): ") + Target, 0);
      return SE_OK;
    });
  }
}

void RemoveHostInteraction() {
  SetShellOpenProc({});
  if (GInteractive) {
    SetClipboardService(nullptr);
    FinalizeFormsDialogs();
  }
  GInteractive = false;
}

// --- the engine's hooks ----------------------------------------------------------------------

std::optional<TActiveProjectFacts> IDEActiveProjectFacts() {
  const auto Project = ToolsAPIUtils().GetActiveProject();
  if (!Project) return std::nullopt;
  TActiveProjectFacts Facts;
  for (std::int32_t I = 0; I < Project->GetModuleCount(); ++I)
    if (const auto Module = Project->GetModule(I))
      Facts.ModuleNames << QFileInfo(Module->FileName()).completeBaseName();
  if (const auto Configuration = Project->ActiveConfiguration()) {
    Facts.FrameworkType = Configuration->GetValue(QStringLiteral("FrameworkType"), true);
    Facts.UnitSearchPath = Configuration->GetValue(QStringLiteral("DCC_UnitSearchPath"), true);
    Facts.UnitAliases = Configuration->GetValue(QStringLiteral("DCC_UnitAlias"), true);
    Facts.UnitScopeNames = Configuration->GetValue(QStringLiteral("DCC_Namespace"), true);
  }
  return Facts;
}

// The message view and the project facts of the editing engine come from the IDE.
void PointEngineHooksAtIDE() {
  TEditingHooks& Hooks = EditingHooks();
  Hooks.AddMessage = [](const QString& FileName, const QString& Text, int Column, int Line) {
    KyxMessageServer()->AddMessage(FileName, Text, Line, Column);
  };
  Hooks.ShowMessages = [] { KyxMessageServer()->ShowMessages(); };
  Hooks.ActiveProject = [] { return IDEActiveProjectFacts(); };
  Hooks.LibraryPath = [] {
    // An IDE without library settings has an empty library path.
    try {
      return ToolsAPIUtils().GetLibraryPath();
    } catch (const EKvToolsException& E) {
      OutputDebugStr(E.Message(), 0);
      return QString();
    }
  };
  Hooks.ExpandRootMacro = [](const QString& Text) { return ToolsAPIUtils().ExpandRootMacro(Text); };
}

// The identifier searcher: its state, the engine's hook and the IDE's search context.
void StartKyxIdentifierSearcher() {
  StartIdentifierSearcher();
  EditingHooks().IdentifierSearcher = [](TEditorInterface* Editor, TSourceLanguageKind Language, bool Forward,
                                         bool CustomSearch) {
    TIdentifierSearcher Searcher(Editor, Language);
    Searcher.FindIdentifier(Forward, CustomSearch);
  };
  InstallKyxIdentifierSearchContext();
}

void StopKyxIdentifierSearcher() {
  EditingHooks().IdentifierSearcher = [](TEditorInterface*, TSourceLanguageKind, bool, bool) {};
  StopIdentifierSearcher();
}

// --- Qt's registry of types -----------------------------------------------------------------

// Qt keeps every custom type that the library's code registered (enumerations, sets, pointers of
// its classes) in a process-wide registry, whose entries point into the library. Once the library
// is unloaded, the next lookup of such a type (another load of an add-in library registers the
// same names) would read unmapped memory: the library takes its own entries out again. Inside a
// program (the tests link the add-in statically) the types belong to the program and stay.
void ReleaseLibraryMetaTypes() {
  if (ModuleIsLibrary()) UnregisterModuleMetaTypes(reinterpret_cast<const void*>(&ReleaseLibraryMetaTypes));
}

// --- the units -------------------------------------------------------------------------------

const std::vector<TKyxLibraryUnit> Units = {
    // The foundation. Last of all, Qt's registry of types forgets the library's types, and the
    // preprocessor's caches of the main thread are freed.
    {"Qt types", nullptr, &ReleaseLibraryMetaTypes},
    // The library's own message manager forgets what is still subscribed (and frees its table).
    {"Messaging", nullptr,
     [] {
       if (ModuleIsLibrary()) TMessageManager::DefaultManager().ReleaseListeners();
     }},
    {"Kyx.PascalPreprocessors", nullptr, &ReleasePreprocessorCaches},
    {"Timers", &InitializeTimers, &FinalizeTimers},
    {"Editable", &InitializeEditable, &FinalizeEditable},
    {"JarnexLog", &InitializeJarnexLog, &FinalizeJarnexLog},
    {"CodeSiteInit", &InitCodeSiteLogging, &FinalizeCodeSiteLogging},
    {"AppExceptions", &InitializeAppExceptions, &FinalizeAppExceptions},
    {"Host interaction", &InstallHostInteraction, &RemoveHostInteraction},
    {"DataTyp", &InitializeDataTyp, &FinalizeDataTyp},
    {"KvPaths", &InitializeKvPaths, &FinalizeKvPaths},
    {"VersRes", nullptr, &FinalizeVersionResource},
    {"FormStates", nullptr, &FinalizeFormStateStore},
    {"Kyx.HistoryManager", nullptr, &FinalizeHistoryManager},
    // The source model.
    {"SourceLanguages", &InitializeSourceLanguages, &FinalizeSourceLanguages},
    // The code-generation preferences, made on first use (the command data module makes them the
    // add-in's own).
    {"CodePreferences", nullptr, &FreePreferences},
    {"TypePresets", &InitializeTypePresets, &FinalizeTypePresets},
    {"PropLinks", &InitializePropLinks, &FinalizePropLinks},
    {"SortingOpts", &InitializeSortingOptions, &FinalizeSortingOptions},
    {"ResStrUtils", &InitializeResStrUtils, &FinalizeResStrUtils},
    {"Kyx.Explorer.Types", nullptr, &FinalizeExplorerTypes},
    // The parser and the module caches.
    {"ModuleExplorers", &InitializeModuleExplorers, &FinalizeModuleExplorers},
    {"DelphiExplorers", &InitializeDelphiExplorers, &FinalizeDelphiExplorers},
    {"PascalExplorers", &InitializePascalExplorers, &FinalizePascalExplorers},
    {"KyxMetrics", &InitializeKyxMetrics, &FinalizeKyxMetrics},
    {"KnownModules", &InitializeKnownModules, &FinalizeKnownModules},
    {"FileModuleCaches", &InitializeFileModuleCaches, nullptr},
    // The shut-down destroys the cache and its notifier hub instead of only stopping it.
    {"KyxModuleCaches", &InitializeKyxModuleCaches, &FinalizeModuleCaches},
    // The registries of editors, wizards and snippet types, and the options.
    {"ModuleEditors", &InitModuleEditors, &FinalizeModuleEditors},
    {"PascalEditors", &InitializePascalEditors, &FinalizePascalEditors},
    {"JarnexEditors", &InitializeJarnexEditors, &FinalizeJarnexEditors},
    {"KyxCreationalWizards", &InitializeKyxCreationalWizards, &FinalizeKyxCreationalWizards},
    {"KyxHistories", &InitializeKyxHistories, &FinalizeKyxHistories},
    // The documentation parser of the entity editors' prolog editor.
    {"KyxDocHandlers", &InitializeKyxDocHandlers, &FinalizeKyxDocHandlers},
    {"KyxModLinks", nullptr, &FinalizeKyxModLinks},
    {"AddinSubsystems", nullptr, &ResetAddinSubsystems},
    // The code snippet stores behind the wizard subsystem, before the built-in snippet types.
    {"KyxWizardSubsystem", &KyxWizardSubsystemStartUp, &KyxWizardSubsystemShutDown},
    // The explorer's subsystem object and the environment options caption of its unit.
    {"KyxExplorerSubsystem", &KyxExplorerSubsystemStartUp, &KyxExplorerSubsystemShutDown},
    {"ExplorerFrm", &InitEnvOptions, nullptr},
    {"Code snippets", &DefineCodeSnippets, nullptr},
    // The try-finally wizard's snippet type (before the settings store loads the user's snippet
    // files), its surround hook and the editing page's button that opens its rules file.
    {"TryFinallyWizards",
     [] {
       InitializeTryFinallyWizards();
       TryFinallyWizardConfigHook() = &TTryFinallyWizard::EditWizardWordList;
     },
     [] {
       TryFinallyWizardConfigHook() = nullptr;
       FinalizeTryFinallyWizards();
     }},
    // The decorations and tool windows: the registrars of the dockable tool windows (the wizard
    // registers the windows and unregisters them as it goes; the shut-down takes back any left)
    // and the tool bar layouts, loaded and saved with the settings.
    {"KyxDecorationSubsystem", &KyxDecorationSubsystemStartUp, &KyxDecorationSubsystemShutDown},
    // The explorer hooks of Kyx.Explorer.Types: they reach the explorer's window once its
    // registrar made it, and are cleared before the window goes.
    {"Kyx.Explorer.IDE", &KyxExplorerIDEStartUp, &KyxExplorerIDEShutDown},
    {"JarnexOpts", nullptr, &FinalizeJarnexOpts},
    // The entity insight bars' controller registry and null objects: what is still registered
    // goes before the options its editor provider follows.
    {"EntityInsightAPI", nullptr, &FinalizeEntityInsightAPI},
    {"Kyx.Options.Form", nullptr, &FinalizeEnvOptionsRegistry},
    {"KvSuperHints", nullptr, &FinalizeSuperHints},
    {"KvTips", nullptr, &FinalizeTipsStore},
    // The forms layer: the forms' key filter, the help system and the pop-ups' defocus filter are
    // made on first use; the drop-down's form class, the cursors, the focus service, the
    // mouse-capture answer of the module cache and the report streams' destination dialog are
    // installed here.
    {"FormEx", nullptr, &FinalizeFormEx},
    {"KvHelpSystems", nullptr, &FinalizeKvHelpSystem},
    {"DefocusTrackers", nullptr, &FinalizeDefocusTrackers},
    {"DropDownEdits", &RegisterDropDownEdits, &FinalizeDropDownEdits},
    {"TypeSelFrm", &InitializeTypeSelFrm, &FinalizeTypeSelFrm},
    {"KvShutters", &RegisterShutterCursors,
     [] {
       FinalizeShutterCursors();
       FinalizeBMPManager();
     }},
    {"IntfCursor", &RegisterIntfCursors, &FinalizeIntfCursors},
    {"MemoEditorInterfaces", &InstallWidgetFocusService, &FinalizeWidgetFocusService},
    {"MouseCapture", &InstallMouseCaptureQuery, &FinalizeMouseCaptureQuery},
    {"Txtdsfrm", &InitTextOutput, &FinalizeTextOutput},
    // The rename scope dialog as the editor of the rename scope data (editor type 901).
    {"Kyx.PascalIRScope.Form", &InitializeKyxPascalIRScopeForm, &FinalizeKyxPascalIRScopeForm},
    // The wizards' dialogs: the rename-in-scope and operators hooks, the paste prototype settings'
    // editor (903) and the resolution clause editor (25), whose shared form goes at shut-down.
    {"RenameLocalFrm", &InitializeRenameLocalForm, &FinalizeRenameLocalForm},
    {"PastePrototypeFrm", &InitializePastePrototypeForm, &FinalizePastePrototypeForm},
    {"DelphiOperatorsFrm", &InitializeDelphiOperatorsForm, &FinalizeDelphiOperatorsForm},
    {"ResClauseEdt", &InitializeResClauseEditor, &FinalizeResClauseEditor},
    // The interface wizard behind the member paste, and its dialog as the editor of its
    // options (904).
    {"KyxIntfWizard", &InitializeKyxIntfWizard, &FinalizeKyxIntfWizard},
    {"KyxIntfWizardFrm", &InitializeKyxIntfWizardFrm, &FinalizeKyxIntfWizardFrm},
    // The parameter wizard dialog as the editor of the parameter wizard data (900).
    {"Kyx.ParamWizard.Form", &InitializeParamWizardForm, &FinalizeParamWizardForm},
    // The entity dialogs as the editors of their items: procedure (20), class (21), delegate
    // (27), event (33).
    {"Kyx.ProcedureEditor.Form", &InitializeProcedureEditorForm, &FinalizeProcedureEditorForm},
    {"Kyx.ClassEditor.Form", &InitializeClassEditorForm, &FinalizeClassEditorForm},
    // The local variable dialog in the module editors' hook; its shared form goes at shut-down.
    {"Kyx.LocalVarEditor.Form", &InitializeLocalVarEditorForm, &FinalizeLocalVarEditorForm},
    {"Kyx.DelegateEditor.Form", &InitializeDelegateEditorForm, &FinalizeDelegateEditorForm},
    {"Kyx.EventEditor.Form", &InitializeEventEditorForm, &FinalizeEventEditorForm},
    // The indexer dialog (35), a new form for every run, and the creational wizard dialog as the
    // editor of the creational wizard data (902).
    {"Kyx.IndexerEditor.Form", &InitializeIndexerEditorForm, &FinalizeIndexerEditorForm},
    {"CreationalWizardFrm", &InitializeCreationalWizardForm, &FinalizeCreationalWizardForm},
    // The creational wizard page of the entity dialogs, the field dialog (22) and the property
    // dialog (24).
    {"CreationalWizardFrames", &InitializeCreationalWizardFrames, &FinalizeCreationalWizardFrames},
    {"Kyx.FieldEditor.Form", &InitializeFieldEditorForm, &FinalizeFieldEditorForm},
    {"Kyx.PropertyEditor.Form", &InitializePropertyEditorForm, &FinalizePropertyEditorForm},
    // The method dialog as the editor of the method working copy (23).
    {"Kyx.MethodEditor.Form", &InitializeMethodEditor, &FinalizeMethodEditor},
    // The cached forms of the entity editors, freed with their registry before the stores they
    // read and before the forms layer goes.
    {"Entity editors", &InitializeEntityEditors, &FinalizeEntityEditors},
    // The entity editors' documentation tab, and the sources of files of the documentation
    // link dialog (the module cache's parsed source modules).
    {"KyxDocFrames", &InitializeEntityDocFrames, &FinalizeEntityDocFrames},
    {"KyxRefFrm", &InitializeKyxRefFrm, &FinalizeKyxRefFrm},
    // The bridge to the IDE, for the IDE version the library was built for.
    {"Kyx.ToolsApiHelper", [] { ToolsApiHelperStartUp(GIDEVersion); }, &ToolsApiHelperShutDown},
    {"OTAUtils", [] { OTAUtilsStartUp(GIDEVersion); }, &OTAUtilsShutDown},
    {"OTANotifiers", &OTANotifiersStartUp, nullptr},
    {"KyxMenuServices", &KyxMenuServicesStartUp, &KyxMenuServicesShutDown},
    {"KyxServices", &KyxServicesStartUp,
     [] {
       KyxServicesShutDown();
       KyxToolsAPIShutDown();
     }},
    {"UsageLogger", &UsageLoggerStartUp, &UsageLoggerShutDown},
    // The explorer's operations, defined before any of its commands can run.
    {"ExplorerOperations", &DefineExplorerOperations, nullptr},
    // The keymap's multicaster; its shut-down frees the keymap too.
    {"KyxKeyBindings", &KeyBindingsStartUp, &KeyBindingsShutDown},
    // What the add-in leaves in the IDE's edit windows is taken out again before the unload.
    {"KyxEditorHooks", &EditorHooksStartUp, &EditorHooksShutDown},
    // The cursor indicator's settings and services, over the bridge to the IDE; its shut-down
    // takes every marker out of its edit window.
    {"CursorIndicators", &InitializeCursorIndicators, &FinalizeCursorIndicators},
    {"Editor pop-up menus", nullptr, &TEditorPopupMenuHandler::RemoveHandlers},
    {"EditorToolbarBuilders", nullptr, &FinalizeEditorToolbarBuilders},
    // The options every search bar shares, the member search edit of the editor tool bars and
    // the analysis subsystem (the locate-type dialog, the search bar options' settings row).
    {"Kyx.SearchBars", &InitializeSearchBars, &FinalizeSearchBars},
    {"MemberSearchFrm", &InitializeMemberSearchBar, &FinalizeMemberSearchBar},
    {"KyxAnalysisSubsystem", &KyxAnalysisSubsystemStartUp, &KyxAnalysisSubsystemShutDown},
    // The editor windows' decorations: their options and the decorator list, the entity insight
    // controller, before the command data module decorates the open edit windows. The shut-down
    // unregisters the controller first, then takes every strip, menu and search box handler out
    // of its edit window and gives Toggle Form/Unit its own handler back.
    {"DelphiEditorDecorators", &InitializeEditorDecorators, &FinalizeEditorDecorators},
    {"Kyx.ProjectStorage.Impl", &ProjectStorageImplStartUp,
     [] {
       ProjectStorageImplShutDown();
       FinalizeProjectStorage();
     }},
    // The design-info extractor of the parser.
    {"DelphiModLinks", &InitializeDelphiModLinks, &FinalizeDelphiModLinks},
    // The designer's event-property mapper: its options (before the settings store loads them)
    // and its registration with the IDE's designer API.
    {"KyxMethodProps", &InitializeKyxMethodProps, &FinalizeKyxMethodProps},
    {"KyxIDEServices", nullptr, &ReleaseKyxIDEServices},
    {"KyxMsgSrv", nullptr, &KyxMsgSrvShutDown},
    {"Engine hooks", &PointEngineHooksAtIDE, &ResetEditingHooks},
    {"IdentifierSearcher", &StartKyxIdentifierSearcher, &StopKyxIdentifierSearcher},
    // The template menu behind "Surround With Template" and the attribute command, and the
    // expression selection of "Surround with Parentheses".
    {"SurroundHandler", &InitializeSurroundHandler, &FinalizeSurroundHandler},
    // The template dialogs: the parameters question, the multi-line surround dialog, the
    // template editor behind "Edit ..." and the code snippet editors (327 and 328).
    {"TemplateFrm", &InitializeTemplateMacroForm, &FinalizeTemplateMacroForm},
    {"MultiLineSurroundFrm", &InitializeMultiLineSurroundForm, &FinalizeMultiLineSurroundForm},
    {"SnippetEdtFrm", &InitializeSnippetEditorForm, &FinalizeSnippetEditorForm},
    {"CodeSnippetFrm", &InitializeCodeSnippetForm, &FinalizeCodeSnippetForm},
    {"CodeSnippetTypeFrm", &InitializeCodeSnippetTypeForm, &FinalizeCodeSnippetTypeForm},
    {"KyxParenthesesWizards", &InitializeKyxParenthesesWizards, &FinalizeKyxParenthesesWizards},
    // Class templates: the registry object (made on first use), the template import behind the
    // module editor's "Apply Class Template", and the repository that answers the registry's
    // questions and fills the editor toolbar's template drop-down.
    {"CTemplateReg", nullptr, &FinalizeCodeTemplateRegistry},
    {"TemplateImport", &InitializeTemplateImport, &FinalizeTemplateImport},
    {"TemplatePal",
     [] {
       InitializeTemplatePal();
       SetClassTemplateMenuBuilder([](QMenu* Root, TSourceLanguageKind Language, const TApplyTemplateEvent& OnApply) {
         if (TClassTemplateRepository* repository = ClassTemplateRepository())
           repository->BuildClassTemplateMenu(Root, ctmApply, Language, OnApply);
       });
     },
     [] {
       SetClassTemplateMenuBuilder({});
       FinalizeTemplatePal();
     }},
    // The resource-string and constant wizards, run by class name; the settings store saves the
    // string wizards' settings through the registered module wizard.
    {"ResStrWizards", &InitializeResStrWizards, &FinalizeResStrWizards},
    // The text wizards (reserved words, tabs, white space, code to string), run by class name;
    // the settings store saves the reserved-word options through the registered wizard.
    {"SampleWizards", &InitializeSampleWizards, &FinalizeSampleWizards},
    // "Format Reserved Words" asks for its style in this dialog (the editor of type 412).
    {"ResWordStyleFrm", &InitializeResWordStyleFrm, &FinalizeResWordStyleFrm},
    // The "Convert Field(s) to Property" dialog as the module editors' hook.
    {"FieldToPropertyOptionsFrm", &InitializeFieldToPropertyOptionsForm, &FinalizeFieldToPropertyOptionsForm},
    // "Align Code": the code alignment wizard, run by class name.
    {"Kyx.CodeAlignment.Wizard", &InitializeCodeAlignmentWizard, &FinalizeCodeAlignmentWizard},
    // "Convert with statement": the with-statement converter, run by class name.
    {"WithExtractors", &InitializeWithExtractors, &FinalizeWithExtractors},
    // The accelerator key and action list shortcut wizards, run by class name; the settings
    // store saves the parent filter through the registered accelerator wizard.
    {"ShortcutWizards", &InitializeShortcutWizards, &FinalizeShortcutWizards},
    // The formatter behind "Format Uses Clause" and "Format Uses - Alternate".
    {"UsesClauseFormatter", &InitializeUsesClauseFormatter, &FinalizeUsesClauseFormatter},
    // The presets and the units question behind "Use...".
    {"UsesClauseSrv", &InitializeUsesClauseServer, &FinalizeUsesClauseServer},
    // The "Use units" dialog asked through the server's hook (taken out before the server goes).
    {"UseUnitsFrm", &InitializeUseUnitsForm, &FinalizeUseUnitsForm},
    // The string wizards' dialogs: the module string editor (127) and the target-scope dialog in
    // the wizards' scope slot.
    {"Kyx.StringWizard.Form", &InitializeStringWizardForms, &FinalizeStringWizardForms},
    // "Align Statements" in the code alignment wizard's dialog slot.
    {"Kyx.CodeAlignment.Form", &InitializeCodeAlignmentForm, &FinalizeCodeAlignmentForm},
    // "Convert with statement" in the with-statement converter's dialog slot.
    {"WithConvertFrm", &InitializeWithConvertFrm, &FinalizeWithConvertFrm},
    // The accelerator key window and the action shortcut dialog in their wizards' slots.
    {"ShCutWizFrm", &InitializeShCutWizFrm, &FinalizeShCutWizFrm},
    {"ActionShortcutWizardFrm", &InitializeActionShortcutWizardFrm, &FinalizeActionShortcutWizardFrm},
    // The class member sorters behind the sort and rearrange commands.
    {"KyxSorters", &InitializeKyxSorters, &FinalizeKyxSorters},
    // Last: the first-run copy of the shared data and the default class templates.
    {"KyxSettingsCopiers", &InitializeKyxSettingsCopiers, &FinalizeKyxSettingsCopiers},
};

// Unit k's start-up is start-up step k of LibraryStartupSequence.
void NumberLibraryStep(std::size_t Step) { StartupStep(LibraryStartupSequence, int(Step)); }

// Made on first use and never destroyed: the library's shut-down is FinalizeWizard's to run,
// never a destructor's while the process or the library goes away.
TStartupSequence& LibrarySequence() { return NeverDestroyed<TStartupSequence>(Units, &NumberLibraryStep); }

}  // namespace

const std::vector<TKyxLibraryUnit>& KyxLibraryUnits() { return Units; }

void KyxLibraryStartUp(TDelphiIDEVersion IDEVersion) {
  if (LibrarySequence().Started()) return;
  GIDEVersion = IDEVersion;
  LibrarySequence().StartUp();
}

void KyxLibraryShutDown() { LibrarySequence().ShutDown(); }

bool KyxLibraryStarted() { return LibrarySequence().Started(); }

QStringList KyxRecordedShellOpens() { return GRecordedShellOpens; }

}  // namespace kyx
