// The IDE commands of the command data module: wizards of the string and form tools, the IDE's
// dock windows, designer helpers, closing the other files, the package classes report, the
// sync edit of a method and the .NET import.
#include "IDEExplorer/DelphiIDE/JarnexDM.h"

#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/AssemblyImport/AssemblyImportFrm.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/LoadedPackagesTypeInfo.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/OTAUtils.h"
#include "ToolsApi/SourceIndexerServices.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "World/TextStrm.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <iterator>

namespace kyx {

namespace {

// The IDE commands as designed, in the order of KYX_IDE_COMMAND_ACTIONS.
constexpr TKyxActionDef IDECommandDefs[] = {
    {u"KyxFindComponentRefsAction", u"Find selected Component", 200, 90,
     u"@Find selected Component|Uses the SourceIndexer to search for the component\\N\\Lcurrently selected in the Object Inspector"},
    {u"KyxLiveDocAction", u"Live Documentation", 0, 96,
     u"@Live Documentation|Show the dockable Live Documentation view.\\N\\LNote: it is recommended to disable the \\N\\LDocumentation view integrated in the explorer when using\\N\\Lthe dockable Live Doc view."},
    {u"KyxResourceStringAction", u"String to resourcestring", 700, 39, u"@"},
    {u"KyxModuleStringWizard", u"Module String Wizard...", 700, 40, u"@"},
    {u"KyxMultiFileStringWizardAction", u"Multi File String Wizard...", 700, 41, u"@"},
    {u"KyxCloseAllAction", u"Close all other files", 900, -1, u"Close all other files"},
    {u"KyxDepgrafAction", u"Unit Dependencies...", 900, 42, u"@"},
    {u"KyxModuleAnalyzerAction", u"Linked Module Analyzer...", 900, 43, u"@"},
    {u"KyxAcceleratorWizardAction", u"Accelerator Key wizard...", 900, 84,
     u"@Run Form Accelerator Key wizard...|The accelerator key wizard is used to \\N\\Lorganize accelerator keys on win32 forms.\\N\\LShow free keys and can fix duplicate keys.\\N\\LOperates on the active form designer."},
    {u"KyxShortcutWizardAction", u"Action list Shortcut wizard...", 900, -1,
     u"@Action list Shortcut wizard...|The Action List shortcut wizard is used to organize \\N\\Lshortcuts for win32 TActionLists. Shows duplicate \\N\\Lshortcuts and allows assigning new shortcuts. \\N\\LOperates on the active form designer."},
    {u"KyxEditorSearchBarAction", u"Editor Search Bar", 900, -1,
     u"@Editor Search bar|Focuses the Editor Search bar and starts\\N\\LModule Search mode."},
    {u"KyxWithConverterAction", u"Convert with statement", 900, 111, u"@"},
    {u"KyxHideNonVisualsAction", u"Hide non-visual Components", 960, -1,
     u"@Hide non-visual Components|Hide non-visual components on the win32 form designer.\\N\\LThis allows focusing on the visual components."},
    {u"KyxShowNonVisualsAction", u"Show non-visual Components", 900, -1,
     u"@Show non-visual Components|The reverse of \"Hide non-visual Components\""},
    {u"KyxPackageClassesReportAction", u"Package classes report...", 900, -1,
     u"@Package classes report|Creates a text based report for classes contained by packages\\N\\Lloaded in the IDE. The report lies are formatted like:\\N\\Lpackage-file-name [tab] unit-name [tab] classname [crlf]\\N\\LReport destinations include clipboard, preview and file."},
    {u"KyxComponentNameAction", u"Insert Component Name", 1000, 90,
     u"@Insert Component Name|Inserts Name of selected Component as text"},
    {u"KyxSyncEditAction", u"Sync Edit Method", 1000, 88,
     u"@Sync Edit Method|Selects the method implementation and\\N\\Linvokes the IDE Sync Edit feature."},
};

// The top module link; EKyxException when there is none (no top-module tracker).
TKyxModuleLink& RequireTopModuleLink(TKyxModuleLink* Link) {
  // Handlers that cannot work without a module go through this check, so they raise a readable
  // error instead of using a null link.
  if (!Link) throw EKyxException(QStringLiteral("No module is active in the editor"));
  return *Link;
}

// True for ".pas" and ".cs" files (without regard to case).
bool IsClosableSourceFile(const QString& FileName) {
  // The extension is compared with its dot: "Unit1.PAS" passes, "Unit1.dfm" does not.
  const QString Ext = ExtractFileExt(FileName);
  return SameText(Ext, QStringLiteral(".pas")) || SameText(Ext, QStringLiteral(".cs"));
}

// Watches one edit view while a command lets the application process its messages: Gone turns
// True when the view is removed or its buffer is destroyed meanwhile. Registered on the view's
// buffer while the guard lives.
class TEditViewGuard {
public:
  // A null view, or a view without a buffer, counts as gone from the start, so the caller needs
  // only the one test of Gone.
  explicit TEditViewGuard(const std::shared_ptr<ota::IOTAEditView>& View)
      : FView(View), FBuffer(View ? View->Buffer() : nullptr) {
    if (!FBuffer) {
      FState->Gone = true;
      return;
    }
    // The notifier gets the bare view pointer for comparison only. FView holds the view meanwhile,
    // so its address cannot pass to another view while the guard lives.
    FNotifier = std::make_shared<TNotifier>(FState, View.get());
    FIndex = FBuffer->AddNotifier(FNotifier);
  }
  ~TEditViewGuard() {
    // A destroyed buffer has let its notifiers go already.
    if (FIndex >= 0 && !FState->Gone) FBuffer->RemoveNotifier(FIndex);
  }
  // A copy would remove the same notifier index a second time.
  TEditViewGuard(const TEditViewGuard&) = delete;
  TEditViewGuard& operator=(const TEditViewGuard&) = delete;

  bool Gone() const { return FState->Gone; }
  const std::shared_ptr<ota::IOTAEditView>& View() const { return FView; }

private:
  // The flag lives in its own shared object because both the guard and the notifier reach it, and
  // the buffer may hold the notifier longer than the guard exists.
  struct TState {
    bool Gone = false;
  };
  class TNotifier : public ota::IOTAEditorNotifier {
  public:
    TNotifier(const std::shared_ptr<TState>& State, const ota::IOTAEditView* View) : FState(State), FView(View) {}
    void* QueryInterface(const char* Id) override {
      // Answers for the editor notifier and its two base interfaces; any other id gets null.
      if (ota::SameInterfaceId(Id, ota::IOTAEditorNotifier::IID) || ota::SameInterfaceId(Id, ota::IOTANotifier::IID) ||
          ota::SameInterfaceId(Id, ota::IInterface::IID))
        return static_cast<ota::IOTAEditorNotifier*>(this);
      return nullptr;
    }
    void ViewNotification(const std::shared_ptr<ota::IOTAEditView>& View, ota::TOperation Operation) override {
      // A buffer can have several views; the removal of another one leaves the flag as it is.
      if (Operation == ota::opRemove && View.get() == FView) MarkGone();
    }
    void ViewActivated(const std::shared_ptr<ota::IOTAEditView>&) override {}
    void Destroyed() override { MarkGone(); }

  private:
    void MarkGone() {
      // The weak reference makes a late notification harmless: once the guard has gone, the lock
      // fails and nothing is written.
      if (const auto State = FState.lock()) State->Gone = true;
    }
    std::weak_ptr<TState> FState;
    const ota::IOTAEditView* FView;
  };

  std::shared_ptr<ota::IOTAEditView> FView;
  std::shared_ptr<ota::IOTAEditBuffer> FBuffer;
  std::shared_ptr<TState> FState = std::make_shared<TState>();
  std::shared_ptr<TNotifier> FNotifier;
  // -1 means not registered, which the destructor tests before removing.
  std::int32_t FIndex = -1;
};

}  // namespace

// Leaves the calling handler at once when the command may not run. It relies on a parameter named
// Sender, and the caller supplies the closing semicolon.
#define KYX_IDE_FRAME(Action) \
  if (!CanExecuteCommand(Sender, Action)) return

// ---- the actions --------------------------------------------------------------------------------

void TJarnexDataModule::CreateIDECommands() {
  // Index steps through IDECommandDefs while the macro list assigns the members, so the first
  // action gets entry 0, the next entry 1. The table and KYX_IDE_COMMAND_ACTIONS must keep the
  // same order: the assertion compares only the counts, and two swapped entries would give actions
  // each other's captions.
  std::size_t Index = 0;
  auto Make = [this, &Index]() { return CreateKyxActionFromDef(KyxActions, IDECommandDefs[Index++]); };
#define KYX_MAKE_IDE_COMMAND(Name) Name = Make();
  KYX_IDE_COMMAND_ACTIONS(KYX_MAKE_IDE_COMMAND)
#undef KYX_MAKE_IDE_COMMAND
  KYX_ASSERT(Index == std::size(IDECommandDefs), "IDE command table");
// Token pasting finds the handler: KyxLiveDocAction is wired to KyxLiveDocActionExecute. A new
// action in the list therefore needs a method of exactly that name.
#define KYX_WIRE_IDE_COMMAND(Name) Name->OnExecute = [this](TObject* Sender) { Name##Execute(Sender); };
  KYX_IDE_COMMAND_ACTIONS(KYX_WIRE_IDE_COMMAND)
#undef KYX_WIRE_IDE_COMMAND
}

void TJarnexDataModule::InitializeActions() {
  // The order matters: the inherited actions come first, then the IDE commands are created, and
  // only then can FindAction find them by name and the member pointers below be used.
  TEditorToolsDataModule::InitializeActions();
  CreateIDECommands();
  for (const TKyxActionDef& Def : IDECommandDefs) InitializeKyxActionDef(FindAction(Def.Name.toString()), Def);
  for (TCustomAction* Action : {KyxComponentNameAction, KyxDepgrafAction, KyxResourceStringAction, KyxModuleStringWizard,
                                KyxMultiFileStringWizardAction, KyxWithConverterAction})
    DefinePascalAction(Action);
}

// ---- handlers -----------------------------------------------------------------------------------

void TJarnexDataModule::RunCodeWizard(const QString& WizardClassName) {
  // Raises EKyxException when no module is active, so each command that runs a wizard through here
  // reports that case the same way.
  RequireTopModuleLink(GetModuleLink()).ModuleEditor()->RunWizard(WizardClassName);
}

void TJarnexDataModule::KyxFindComponentRefsActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxFindComponentRefsAction);
  TKyxModuleLink* Link = GetModuleLink();
  // A missing link, a missing designer and an empty selection all end as a null component, and so
  // share the first error message.
  TDesignerInterface* Designer = Link ? Link->Designer() : nullptr;
  TDesignerComponent* Component = Designer ? Designer->GetSelectedComponent() : nullptr;
  if (!Component) throw EKvToolsException(QStringLiteral("No component selected in designer"));
  if (Component->Name.isEmpty()) throw EKvToolsException(QStringLiteral("Unnamed component selected in designer"));
  SourceIndexerInterface()->SearchIdentifierInCurFile(Component->Name);
}

void TJarnexDataModule::KyxLiveDocActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxLiveDocAction);
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxLiveDocIDE"));
}

void TJarnexDataModule::KyxResourceStringActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxResourceStringAction);
  // Only the "nothing selected or found" case becomes a message box. Other exceptions, such as the
  // one for a missing module, pass on to the caller.
  try {
    RunCodeWizard(CurTokenResStrWizardName);
  } catch (const EKyxNothingSelectedOrFound& E) {
    TMessageDlg::Error(this, E.Message());
  }
}

void TJarnexDataModule::KyxModuleStringWizardExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxModuleStringWizard);
  RunCodeWizard(ModuleResStrWizardName);
}

void TJarnexDataModule::KyxMultiFileStringWizardActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxMultiFileStringWizardAction);
  // The explorer is shown before the wizard is started, so it appears even if RunCodeWizard then
  // raises because no module is active.
  AddinSubsystems().Explorer()->ShowExplorer();
  RunCodeWizard(MultiFileStringWizardName);
}

void TJarnexDataModule::KyxCloseAllActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxCloseAllAction);
  CloseOtherFiles();
}

void TJarnexDataModule::KyxDepgrafActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxDepgrafAction);
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxUnitDeps"));
}

void TJarnexDataModule::KyxModuleAnalyzerActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxModuleAnalyzerAction);
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxModuleAnalyzerIDE"));
}

void TJarnexDataModule::KyxAcceleratorWizardActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxAcceleratorWizardAction);
  RunCodeWizard(AcceleratorWizardName);
}

void TJarnexDataModule::KyxShortcutWizardActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxShortcutWizardAction);
  RunCodeWizard(ActionShortcutWizardName);
}

void TJarnexDataModule::KyxEditorSearchBarActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxEditorSearchBarAction);
  AddinSubsystems().Decorations()->FocusMemberSearch();
}

void TJarnexDataModule::KyxWithConverterActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxWithConverterAction);
  RunCodeWizard(WithStatementConverterWizardName);
}

void TJarnexDataModule::KyxHideNonVisualsActionExecute(TObject*) {
  // Unlike most handlers here, this one does not ask CanExecuteCommand; without a link or a
  // designer it does nothing. The IDE's designer interface raises for a root that is not a form.
  if (TKyxModuleLink* Link = GetModuleLink(); Link && Link->Designer()) Link->Designer()->ShowNonVisualComponents(false);
}

void TJarnexDataModule::KyxShowNonVisualsActionExecute(TObject*) {
  // The counterpart of the hide command, with the same conditions.
  if (TKyxModuleLink* Link = GetModuleLink(); Link && Link->Designer()) Link->Designer()->ShowNonVisualComponents(true);
}

void TJarnexDataModule::KyxPackageClassesReportActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxPackageClassesReportAction);
  PackageClassesReport();
}

void TJarnexDataModule::KyxComponentNameActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxComponentNameAction);
  // Raises when no module is active, as the wizard commands do.
  RequireTopModuleLink(GetModuleLink()).AsRefactoringEditor()->InsertComponentName();
}

void TJarnexDataModule::KyxSyncEditActionExecute(TObject* Sender) {
  KYX_IDE_FRAME(KyxSyncEditAction);
  SyncEditMethod();
}

// ---- closing the other files ----------------------------------------------------------------------

QStringList TJarnexDataModule::OtherSourceFiles() {
  QStringList Result;
  TToolsAPIUtils& Utils = ToolsAPIUtils();
  const auto Iterator = Utils.GetEditorServices()->GetEditBufferIterator();
  if (!Iterator) return Result;
  // The active unit is read once before the loop and compared without regard to case, so
  // "UNIT1.PAS" and "Unit1.pas" count as the same file.
  const QString Active = Utils.GetCurUnitName();
  for (std::int32_t I = Iterator->Count() - 1; I >= 0; --I) {
    const auto Buffer = Iterator->EditBuffers(I);
    // A buffer without a top view is not listed, so CloseOtherFiles leaves it open.
    if (!Buffer || !Buffer->TopView()) continue;
    const QString FileName = Buffer->FileName();
    if (SameText(FileName, Active) || !IsClosableSourceFile(FileName)) continue;
    Result << FileName;
  }
  return Result;
}

void TJarnexDataModule::CloseOtherFiles() {
  // The names are gathered before the first module is closed, because closing modules while
  // walking the edit buffer iterator would change what it walks over. A file for which no module
  // is found by then is passed over.
  const QStringList Files = OtherSourceFiles();
  const auto Modules = ToolsAPIUtils().GetModuleServices();
  for (const QString& FileName : Files)
    if (const auto Module = Modules->FindModule(FileName)) Module->Close(false);
}

// ---- sync edit ------------------------------------------------------------------------------------

void TJarnexDataModule::SyncEditMethod() {
  TToolsAPIUtils& Utils = ToolsAPIUtils();
  // Without an edit view the command ends silently, whereas a missing module link or code item
  // raises an error.
  const auto View = Utils.GetCurView();
  if (!View) return;
  TKyxModuleLink& Link = RequireTopModuleLink(GetModuleLink());
  TEditorInterface* Editor = Link.EditorInterface();
  // 1. the code item at the cursor
  TCodeItem* Item = Link.ModuleEditor()->GetItemAtCursor(false);
  if (!Item) throw EKvToolsException(QStringLiteral("No entity found at this position"));
  // 2. the cursor
  int Line = 0;
  int Column = 0;
  // Read before the selection is set, so that step 5 has the user's own position to return to.
  // Line and column are 0-based here.
  Editor->GetVirtualCursorPos(Line, Column);
  // 3. the rectangle from the start line's first column to the end of the end line's text
  const int EndLine = Item->EndLine();
  // Both bounds name the same line, so only the item's last line is fetched. With trailing white
  // space cut, "end;" followed by two blanks gives a right edge of 4, and a blank line gives 0.
  QString EndText = Editor->GetCodeLines(EndLine, EndLine);
  while (!EndText.isEmpty() && EndText.back().isSpace()) EndText.chop(1);
  TRect Selection;
  Selection.Left = 0;
  Selection.Top = Item->StartLine();
  Selection.Right = int(EndText.size());
  Selection.Bottom = EndLine;
  Editor->SetVirtualSelRect(Selection);
  // 4. the IDE's sync edit; the messages processed meanwhile may close the view or end the link
  // (or this module)
  const QPointer<TJarnexDataModule> Self(this);
  // Kept only to compare addresses afterwards; it is not dereferenced, since the link may no
  // longer exist by then.
  TKyxModuleLink* const LinkSeen = &Link;
  // Must be in place before the messages run, or a view closed in between would go unnoticed.
  TEditViewGuard ViewGuard(View);
  View->MoveViewToCursor();
  Utils.StartSyncEdit();
  // From here on Item, Editor and Link may be dangling, so none of them is used again. The check
  // that follows tests Self first because GetModuleLink is itself a call on this module.
  QCoreApplication::processEvents();
  // 5. the cursor back where it was
  if (!Self || GetModuleLink() != LinkSeen || ViewGuard.Gone()) return;
  ota::TOTAEditPos Pos;
  Pos.Line = std::max(1, Line + 1);
  Pos.Col = std::max(1, Column + 1);
  View->SetCursorPos(Pos);
  View->MoveViewToCursor();
}

// ---- the package classes report -------------------------------------------------------------------

void TJarnexDataModule::PackageClassesReport() {
  auto TypeInfo = std::make_shared<TLoadedPackagesTypeInfo>();
  // The package information has to be loaded before the records are asked for.
  TypeInfo->LoadPackageInfo();
  const TTypeInfoRecArray Records = TypeInfo->GetTypeInfoRecs();
  const TTextStream::TCreateStreamFunc& Factory = TTextStream::CreateStreamFunc();
  // The report goes to whatever stream the installed factory makes. With no factory, or when the
  // factory returns null, the command ends without output or message.
  if (!Factory) return;
  const std::unique_ptr<TTextStream> Report = Factory(PackageClassesReportTitle(), PackageClassesReportTitle());
  if (!Report) return;
  // One heading row, then one row per record with the same three tab-separated columns.
  Report->WriteLnFmt(u"%s\t%s\t%s", {QStringLiteral("Package"), QStringLiteral("Unit"), QStringLiteral("class")});
  for (const TTypeInfoRec& Record : Records)
    Report->WriteLnFmt(u"%s\t%s\t%s", {Record.PackageName(), Record.ModuleIdent(), Record.Name()});
  Report->Close();
}

// ---- the .NET import ------------------------------------------------------------------------------

void TJarnexDataModule::DoImportAssembly() {
  TToolsAPIUtils& Utils = ToolsAPIUtils();
  // The presets and the dialog work on this one options object, and the file name is read back
  // from it after the import.
  TAssemblyImportOptions* Options = DefAssemblyImportOptions();
  // 1. presets from the current buffer's language
  if (Utils.GetCurEditor()) {
    // A missing link or language counts as lanUndefined, which selects Pascal just as a Pascal
    // module does; any other language switches it off. With no current editor the options keep the
    // values they had.
    TKyxModuleLink* Link = GetModuleLink();
    TSourceLanguage* Language = Link ? Link->GetLanguage() : nullptr;
    const TSourceLanguageKind Kind = Language ? Language->LanguageKind() : lanUndefined;
    Options->SetAsPascal(Kind == lanPascal || Kind == lanUndefined);
    Options->SetPublicClassesOnly(true);
  }
  // 2. the dialog and the import
  if (!TAssemblyImportForm::Execute(Options)) return;
  // 3. the generated file in the editor
  const QString FileName = Options->SourceFile();
  // A file the IDE already has open is reloaded first, so that the editor shows the newly
  // generated text and not the text loaded earlier.
  if (Utils.GetModuleServices()->FindModule(FileName)) Utils.GetActionServices()->ReloadFile(FileName);
  Utils.OpenSourceEditor(FileName);
}

}  // namespace kyx
