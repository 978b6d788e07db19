/*
 * Answers the source indexer's questions about the IDE and runs its commands on the indexer frame.
 * Init installs one link object under two interfaces; calls on the main thread pass through it to
 * the window, which asks the ToolsAPI or the frame. A scan begins with BeginScan, which publishes
 * a table of buffer texts under a lock, and the worker's GetFileCode reads that table and then the
 * disk. The destructor detaches the link before withdrawing it, since others may still hold it.
 */
#include "IDEExplorer/ToolWindows/Kyx.SourceIndexer.IDE.h"

#include "Common/KvEngineDefs.h"
#include "Common/Kyx.DelphiVersions.h"
#include "IDEExplorer/DelphiIDE/IDEEdtSyncs.h"
#include "IDEExplorer/ToolWindows/Kyx.ToolWindows.Support.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "ToolsApi/DelphiIDESearchPaths.h"
#include "World/ClassEx.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <mutex>
#include <utility>

namespace kyx {

namespace {

// Whether Text is an identifier: a letter or "_" first, then letters, digits and "_".
bool IsValidIdent(const QString& Text) {
  if (Text.isEmpty()) return false;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const QChar C = Text.at(I);
    // Letters and digits are meant in the Unicode sense, so "Größe" passes. "2nd" fails at its
    // first character, "a.b" at its second.
    const bool Ok = C == u'_' || C.isLetter() || (I > 0 && C.isDigit());
    if (!Ok) return false;
  }
  return true;
}

// Without an application object the answer is false, which sends GetFileCode to the copied texts
// and the disk and keeps it away from the IDE.
bool OnMainThread() {
  const QCoreApplication* App = QCoreApplication::instance();
  return App != nullptr && QThread::currentThread() == App->thread();
}

// The folder of a file name, with a trailing delimiter.
QString FolderOf(const QString& FileName) { return QFileInfo(FileName).absolutePath() + u'/'; }

}  // namespace

// === the link ===============================================================================

// What is installed as the indexer's services and interface: forwards to the window on the
// main thread; on the worker it answers GetFileCode from the buffer texts copied at the scan's
// start, else from disk, and touches nothing of the host.
class TKyxSourceIndexerDockableForm::TLink : public ISourceIndexerServices, public ISourceIndexerInterface {
public:
  explicit TLink(TKyxSourceIndexerDockableForm* Window) : FWindow(Window) {}
  // From here on file questions are answered from disk, other queries give empty or false, lists
  // are left as they were and commands do nothing. FWindow has no lock, so this must run on the
  // main thread like the other uses of it.
  void Detach() { FWindow = nullptr; }

  bool Available() override { return true; }
  bool FileExists(const QString& FileName) override {
    return FWindow != nullptr ? FWindow->FileExists(FileName) : FDisk.FileExists(FileName);
  }
  bool FocusEditor() override { return FWindow != nullptr && FWindow->FocusEditor(); }
  void ForceVisible() override {
    if (FWindow != nullptr) FWindow->ForceVisibleIndexer();
  }
  QString GetCurModuleName() override { return FWindow != nullptr ? FWindow->GetCurModuleName() : QString(); }
  void GetFileCode(const QString& FileName, QString& Code) override {
    // The thread is tested before FWindow is looked at, because both the window and the IDE's
    // buffers belong to the main thread.
    if (OnMainThread()) {
      if (FWindow != nullptr) FWindow->GetFileCode(FileName, Code);
      else FDisk.GetFileCode(FileName, Code);
      return;
    }
    std::shared_ptr<const QHash<QString, QString>> Texts;
    {
      // The lock covers only the copying of the pointer. The local reference then keeps the table
      // alive during the lookup, even if a new scan replaces FScanTexts meanwhile.
      const std::lock_guard<std::mutex> Guard(FLock);
      Texts = FScanTexts;
    }
    if (Texts) {
      // The key is folded the same way as in BeginScan, so "C:\Src\Unit1.pas" finds the buffer
      // "c:\src\UNIT1.PAS". Both places must change together.
      const auto At = Texts->constFind(FileName.toCaseFolded());
      if (At != Texts->constEnd()) {
        Code = At.value();
        return;
      }
    }
    // Reached when the file was not open at the start of the scan, or when no scan has begun yet.
    FDisk.GetFileCode(FileName, Code);
  }
  void GetIDEPaths(TIndexerIDEPaths Paths, TStrings& List) override {
    if (FWindow != nullptr) FWindow->GetIDEPaths(Paths, List);
  }
  void GetProjectFiles(TStrings& List, TIndexerProjectFiles ProjectFiles) override {
    if (FWindow != nullptr) FWindow->GetProjectFiles(List, ProjectFiles);
  }
  TSourceIndexerHostType HostType() override { return siBorlandIDE; }
  void ShowFile(const QString& FileName) override {
    if (FWindow != nullptr) FWindow->ShowFile(FileName);
  }
  void ShowFilePos(const QString& FileName, int Line, int Column) override {
    if (FWindow != nullptr) FWindow->ShowFilePos(FileName, Line, Column);
  }
  QString WordAtCursor() override { return FWindow != nullptr ? FWindow->WordAtCursor() : QString(); }
  void BeginScan() override {
    // The text of every open buffer, keyed by its file name without regard to case.
    auto Texts = std::make_shared<QHash<QString, QString>>();
    // If the IDE gives no editor services or no iterator, the table stays empty but is still
    // published, so texts from the previous scan are not used again.
    if (const auto Editors = IDEService<ota::IOTAEditorServices>()) {
      if (const auto Iterator = Editors->GetEditBufferIterator()) {
        const std::int32_t Count = Iterator->Count();
        for (std::int32_t I = 0; I < Count; ++I) {
          const auto Buffer = Iterator->EditBuffers(I);
          if (!Buffer) continue;
          const QString Key = Buffer->FileName().toCaseFolded();
          // For several buffers of one name the first counts; the text of the others is not even
          // read.
          if (!Texts->contains(Key)) Texts->insert(Key, TToolsAPIUtils::EditorBufAsString(Buffer));
        }
      }
    }
    // Taken only after the slow copying is done. A worker therefore sees either the whole old
    // table or the whole new one, and does not wait while the buffers are read.
    const std::lock_guard<std::mutex> Guard(FLock);
    FScanTexts = std::move(Texts);
  }

  bool IsNull() override { return false; }
  void LocateNextMatch(bool Forward) override {
    if (FWindow != nullptr) FWindow->LocateNextMatch(Forward);
  }
  void SearchCurTokenInCurFile() override {
    if (FWindow != nullptr) FWindow->SearchCurTokenInCurFile();
  }
  void SearchIdentifier(const QString& Identifier) override {
    if (FWindow != nullptr) FWindow->SearchIdentifier(Identifier);
  }
  void SearchIdentifierInCurFile(const QString& Identifier) override {
    if (FWindow != nullptr) FWindow->SearchIdentifierInCurFile(Identifier);
  }
  void ShowIndexer(bool SearchToken) override {
    if (FWindow != nullptr) FWindow->ShowIndexer(SearchToken);
  }

private:
  // Main thread only.
  TKyxSourceIndexerDockableForm* FWindow;
  TNullIndexerServices FDisk;
  // Guards the pointer FScanTexts, not the table behind it, which is no longer changed once
  // published.
  std::mutex FLock;
  std::shared_ptr<const QHash<QString, QString>> FScanTexts;
};

// === the window =============================================================================

TKyxSourceIndexerDockableForm::TKyxSourceIndexerDockableForm() = default;

TKyxSourceIndexerDockableForm::~TKyxSourceIndexerDockableForm() {
  // No link means that Init did not run and nothing was installed.
  if (!FLink) return;
  // Must come before the releases below: a scan may hold the link longer than this window lives,
  // and its pointer to the window has to be cleared by then.
  FLink->Detach();
  // Only what is still the installed one is taken back.
  if (IndexerServices().get() == static_cast<ISourceIndexerServices*>(FLink.get())) SetIndexerServices(nullptr);
  // The link has two base classes, so each comparison converts it to the interface in question. If
  // another window has installed its own link since, the pointers differ and that link stays.
  if (SourceIndexerInterface().get() == static_cast<ISourceIndexerInterface*>(FLink.get()))
    SetSourceIndexerInterface(nullptr);
  FLink.reset();
}

void TKyxSourceIndexerDockableForm::Init() {
  TDockableFormPersistent::Init();
  FLink = std::make_shared<TLink>(this);
  // Both installed pointers share ownership with FLink, so the link lives until its last holder
  // lets go, whichever that is.
  SetSourceIndexerInterface(std::shared_ptr<ISourceIndexerInterface>(FLink, FLink.get()));
  SetIndexerServices(std::shared_ptr<ISourceIndexerServices>(FLink, FLink.get()));
}

QString TKyxSourceIndexerDockableForm::GetCaption() { return QStringLiteral("Source Indexer"); }

QString TKyxSourceIndexerDockableForm::GetIdentifier() { return QStringLiteral("KyxSourceIndexerView"); }

QObject* TKyxSourceIndexerDockableForm::GetToolBarActionList() {
  return Frame() != nullptr ? Frame()->GetToolBarActionList() : nullptr;
}

QObject* TKyxSourceIndexerDockableForm::GetToolBarImageList() {
  // Two things can be missing here, the frame and its action list; either gives null.
  TActionList* List = Frame() != nullptr ? Frame()->GetToolBarActionList() : nullptr;
  return List != nullptr ? static_cast<QObject*>(List->Images()) : nullptr;
}

void TKyxSourceIndexerDockableForm::CustomizeToolBar(QToolBar* ToolBar) {
  AddActionListToToolBar(GetToolBarActionList(), ToolBar);
}

void TKyxSourceIndexerDockableForm::InternalInitFrame() {
  if (Frame() != nullptr) {
    Frame()->InitSettings();
    Frame()->WakeUp();
  }
  TDockableFormPersistent::InternalInitFrame();
}

void TKyxSourceIndexerDockableForm::InternalFormShow() {
  // InternalInitFrame wakes the frame as well, so WakeUp can meet a frame that is already awake.
  if (Frame() != nullptr) Frame()->WakeUp();
}

void TKyxSourceIndexerDockableForm::InternalFormHide() {
  if (Frame() != nullptr) Frame()->Hibernate();
}

void TKyxSourceIndexerDockableForm::LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) {
  TDockableFormPersistent::LoadWindowState(Desktop, Section);
  // Without a stored width the frame receives an empty string and has to cope with it.
  if (Frame() != nullptr) Frame()->LoadWindowState(Desktop.ReadString(Section, QStringLiteral("SearchWidth"), QString()));
}

void TKyxSourceIndexerDockableForm::SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) {
  TDockableFormPersistent::SaveWindowState(Desktop, Section, IsProject);
  if (Frame() == nullptr) return;
  // The frame decides through this flag whether its width belongs in the desktop file; if it
  // leaves the flag alone, no entry is written.
  bool Write = false;
  const QString Width = Frame()->SaveWindowState(IsProject, Write);
  if (Write) Desktop.WriteString(Section, QStringLiteral("SearchWidth"), Width);
}

// --- the host services ---

bool TKyxSourceIndexerDockableForm::FileExists(const QString& FileName) {
  // An open buffer counts as an existing file even if nothing has been saved to disk under that
  // name.
  if (ToolsAPIUtils().GetSourceEditor(FileName)) return true;
  return TNullIndexerServices().FileExists(FileName);
}

bool TKyxSourceIndexerDockableForm::FocusEditor() {
  TToolsAPIUtils::FocusEditorView(ToolsAPIUtils().GetCurView());
  // Reports where the focus really is after the attempt, not that the attempt was made.
  return TToolsAPIUtils::IsEditorFocused();
}

void TKyxSourceIndexerDockableForm::ForceVisibleIndexer() { TKyxSourceIndexerIDE::ShowDockableForm(); }

QString TKyxSourceIndexerDockableForm::GetCurModuleName() { return ToolsAPIUtils().GetCurUnitName(); }

void TKyxSourceIndexerDockableForm::GetFileCode(const QString& FileName, QString& Code) {
  if (const auto Buffer = ToolsAPIUtils().GetSourceEditor(FileName)) {
    Code = TToolsAPIUtils::EditorBufAsString(Buffer);
    return;
  }
  TNullIndexerServices().GetFileCode(FileName, Code);
}

void TKyxSourceIndexerDockableForm::GetIDEPaths(TIndexerIDEPaths Paths, TStrings& Strings) {
  TToolsAPIUtils& Utils = ToolsAPIUtils();
  const auto Active = Utils.GetActiveProject();
  // One resolver serves all the paths added below. It is made for the active project's platform,
  // also when the paths of other projects are added.
  auto Resolver = std::make_shared<TRegPathVariableResolver>(LocalDelphiIDEVersion(),
                                                             Active ? Active->CurrentPlatform() : QStringLiteral("Win32"));
  TDelphiIDEPathBuilder Builder(Resolver);
  // Expects a project that is not null; both callers test for that. The project's own folder is
  // added ahead of its search path.
  const auto AddProject = [&Builder](const std::shared_ptr<ota::IOTAProject>& Project) {
    const QString Folder = FolderOf(Project->FileName());
    Builder.AddPaths(Folder, Folder);
    Builder.AddPaths(TToolsAPIUtils::GetProjectSearchPath(Project), Folder);
  };
  if (Paths.Contains(iipProject) && Active) AddProject(Active);
  if (Paths.Contains(iipAllProjects)) {
    if (const auto Group = Utils.GetProjectGroup()) {
      for (std::int32_t I = 0; I < Group->ProjectCount(); ++I)
        if (const auto Project = Group->Projects(I)) AddProject(Project);
    }
  }
  if (Paths.Contains(iipLibrary)) Builder.AddPaths(Utils.GetLibraryPath(), QString());
  if (Paths.Contains(iipBrowsingPath)) Builder.AddPaths(Utils.GetBrowsingPath(), QString());
  // Assign replaces what the caller had in the list, whereas GetProjectFiles adds to it.
  Strings.Assign(Builder.Directories());
}

void TKyxSourceIndexerDockableForm::GetProjectFiles(TStrings& Files, TIndexerProjectFiles Projects) {
  if (Projects == ipfNone) return;
  const auto Group = ToolsAPIUtils().GetProjectGroup();
  if (!Group) return;
  // Takes null projects, so the callers below need no test. Modules without a file name are
  // skipped, and the project's own source comes after its modules.
  const auto AddProject = [&Files](const std::shared_ptr<ota::IOTAProject>& Project) {
    if (!Project) return;
    for (std::int32_t I = 0; I < Project->GetModuleCount(); ++I) {
      const auto Module = Project->GetModule(I);
      const QString Name = Module ? Module->FileName() : QString();
      if (!Name.isEmpty()) Files.Add(Name);
    }
    const QString Source = TToolsAPIUtils::ProjectSourceName(Project);
    if (!Source.isEmpty()) Files.Add(Source);
  };
  if (Projects == ipfActiveProject) {
    AddProject(Group->ActiveProject());
  } else {
    for (std::int32_t I = 0; I < Group->ProjectCount(); ++I) AddProject(Group->Projects(I));
  }
  // Projects of a group often share units: if two of them contain Common.pas, the name has been
  // added twice by now. Entries that the caller had in the list before are included in the
  // clean-up.
  RemoveDuplicates(Files);
}

void TKyxSourceIndexerDockableForm::ShowFile(const QString& FileName) { ToolsAPIUtils().OpenSourceEditor(FileName); }

void TKyxSourceIndexerDockableForm::ShowFilePos(const QString& FileName, int Line, int Column) {
  const auto Editor = std::make_unique<TIDEEditorInterface>();
  if (Editor->OpenModule(FileName)) Editor->SetScrollPos(Line - 3, Line, Column);
}

QString TKyxSourceIndexerDockableForm::WordAtCursor() {
  TIDEEditorInterface Editor;
  // The word comes from the editor's selection. A selected "Count" is returned, while "List.Count"
  // is no identifier and gives an empty string.
  const QString Text = Editor.GetSelText();
  return IsValidIdent(Text) ? Text : QString();
}

// --- the indexer commands ---

void TKyxSourceIndexerDockableForm::LocateNextMatch(bool Forward) {
  TKyxSourceIndexerIDE::ShowDockableForm();
  if (Frame() != nullptr) Frame()->LocateNextMatch(Forward);
}

// These two make no window: they search in an existing one, which is brought to the front (its
// tab made the current one) so that the result is seen.
void TKyxSourceIndexerDockableForm::SearchCurTokenInCurFile() {
  if (Frame() == nullptr) return;
  // Module name and word are read from the editor before the window is brought to the front.
  Frame()->SearchIdentInFile(GetCurModuleName(), WordAtCursor());
  ForceVisible();
  // The frame is asked for again, since showing the window runs other code in between.
  if (Frame() != nullptr) Frame()->SetDefaultFocus();
}

void TKyxSourceIndexerDockableForm::SearchIdentifier(const QString& Identifier) {
  if (Frame() == nullptr) return;
  Frame()->SearchIdentifer(Identifier);
  ForceVisible();
  if (Frame() != nullptr) Frame()->SetDefaultFocus();
}

void TKyxSourceIndexerDockableForm::SearchIdentifierInCurFile(const QString& Identifier) {
  // Unlike the two commands above, this one makes the window if needed, so the frame is tested
  // only afterwards.
  TKyxSourceIndexerIDE::ShowDockableForm();
  if (Frame() == nullptr) return;
  Frame()->SearchIdentInFile(GetCurModuleName(), Identifier);
  Frame()->SetDefaultFocus();
}

void TKyxSourceIndexerDockableForm::ShowIndexer(bool SearchToken) {
  TKyxSourceIndexerIDE::ShowDockableForm();
  if (Frame() == nullptr) return;
  // Without SearchToken the window is just shown and focused, and earlier results are not replaced
  // by a new search.
  if (SearchToken) Frame()->SearchWordAtCursor();
  Frame()->SetDefaultFocus();
}

// === the registrar ==========================================================================

QString TKyxSourceIndexerIDE::GetRegistryPath() {
  // The IDE's name ends the key, so IDEs with different names keep separate indexer settings.
  return JarnexBaseRegistryKey(15) + QStringLiteral("\\SourceIndexer\\") + TToolsAPIUtils::IDEName();
}

}  // namespace kyx
