/*
 * Holds a list of Pascal source files and runs batches over it: a scan that counts strings and
 * drops files without any, and a conversion that opens each file in the editor and starts a wizard
 * on it. Names from a list file, a dialog or the active project all go through AddFiles, which
 * filters them. The rows are the only store of file names; a batch walks a snapshot from
 * GetSelectedFiles and finds each row again by name. This is needed because opening files and
 * showing message boxes let events run, during which rows can vanish or the frame can be
 * destroyed. Hence the QPointer tests after such calls.
 */
#include "IDEExplorer/Kyx.MultiFileWizard.Frame.h"

#include "Caches/FileModuleCaches.h"
#include "Common/Kyx.Common.Types.h"
#include "Controls/ComCtrlsEx.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ModuleItems.h"
#include "Engine/ResStrUtils.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"
#include "World/AppExceptions.h"
#include "World/ClassEx.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QPointer>
#include <QStringDecoder>
#include <QTreeView>
#include <QVBoxLayout>

namespace kyx {

namespace {

const QString SOnlyInIDE = QStringLiteral("Only available in IDE");
const QString SNoEditor = QStringLiteral("No Editor context available");
const QString SNoModules = QStringLiteral("No modules selected");
const QString SScanError = QStringLiteral("Error scanning \"%s\"\r\n%s");
const QString SRemovedFiles = QStringLiteral("Removed %d files");
const QString SNotOpened = QStringLiteral("\"%s\" could not be opened in the editor; it was not converted");
const QString SResStrOptionsPage = QStringLiteral("ResourceStringWizard");

// What a converted row holds as its data: the mark, also when no image shows it.
char ConvertedTag = 0;

// File names as the IDE compares them: without regard to case, "." and ".." resolved.
bool SameFileName(const QString& A, const QString& B) {
  // The comparison is purely textual: cleanPath unifies separators and folds dots without reading
  // the disk, so a relative path and its absolute form count as different files.
  return QDir::cleanPath(A).compare(QDir::cleanPath(B), Qt::CaseInsensitive) == 0;
}

// The extension is compared without regard to case, so Unit1.PAS passes while a .dpr file is
// refused.
bool IsSourceFileName(const QString& FileName) {
  const QString Ext = ExtractFileExt(FileName);
  return SameText(Ext, u".pas") || SameText(Ext, u".inc");
}

// The names of a list file: decoded after its byte-order mark; without one as UTF-8 when the
// bytes are UTF-8, else in the ANSI code page.
void LoadNameList(TStrings& Names, const QString& FileName) {
  QFile File(FileName);
  if (!File.open(QIODevice::ReadOnly)) throw EKvToolsException(Format(u"Cannot open file \"%s\"", {FileName}));
  const QByteArray Bytes = File.readAll();
  TTextEncodingBom Bom{};
  // A file shorter than the longest mark supplies just the bytes it has; the rest of Bom stays
  // zero from its initialisation.
  const int Count = static_cast<int>(std::min<qsizetype>(Bytes.size(), MaxTextEncodingBomSize));
  std::copy_n(reinterpret_cast<const uint8_t*>(Bytes.constData()), Count, Bom.begin());
  TTextEncoding Encoding = encodeAnsi;
  ExtractTextEncoding(Bom, Count, Encoding);
  // An encoding other than ANSI means that a mark was recognised; the general loader then reads
  // the file again. ANSI here just means that no mark decided the matter.
  if (Encoding != encodeAnsi) {
    LoadStringsFromFile(Names, FileName);
    return;
  }
  QStringDecoder Utf8(QStringDecoder::Utf8);
  // The decoder works lazily: converting its result to QString does the decoding, so Text must
  // exist before hasError is asked. Plain ASCII passes as UTF-8; a lone byte E9 followed by a
  // letter is an error and sends the bytes through the ANSI code page.
  const QString Text = Utf8(Bytes);
  Names.SetText(Utf8.hasError() ? AnsiBytesToString(Bytes) : Text);
}

// Whether Editor now works on FileName: its module is that file and its editor shows it.
bool EditorWorksOn(TModuleEditor* Editor, const QString& FileName) {
  // Both views of the editor are tested because the module and the shown file can differ, for
  // instance when opening did not switch the unit.
  const TModuleItem* Module = Editor->GetModule();
  if (Module == nullptr || !SameFileName(Module->FileName(), FileName)) return false;
  TEditorInterface* View = Editor->EditorInterface();
  const QString Shown = View ? View->ModuleName() : QString();
  // An editor that reports no name cannot contradict the module, so it counts as a match.
  return Shown.isEmpty() || SameFileName(Shown, FileName);
}

}  // namespace

// The dialogs are created once and reused for the frame's lifetime. No file count is shown yet:
// InitSettings adds it to the title.
TMultiFileWizardFrame::TMultiFileWizardFrame(QWidget* AParent)
    : TBaseFrame(AParent),
      FListView(new TListViewEx(this)),
      FActionList(new TActionList(this)),
      FListOpenDialog(new QFileDialog(this, QStringLiteral("Open File List"))),
      FSrcOpenDialog(new QFileDialog(this, QStringLiteral("Add Source Files"))),
      FSaveDialog(new QFileDialog(this, QStringLiteral("Save File List"))) {
  setObjectName(QStringLiteral("MultiFileWizardFrame"));
  setWindowTitle(QStringLiteral("Multi File Wizard"));
  FListView->setObjectName(QStringLiteral("ListView"));
  FListView->SetViewStyle(vsReport);
  FListView->SetReadOnly(true);
  FListView->SetMultiSelect(true);
  FListView->SetRowSelect(true);
  FListView->SetHideSelection(false);
  FListView->SetAutoUpdateColumns(true);
  // Long paths lose their middle, so that the file's own name stays readable.
  FListView->ReportView()->setTextElideMode(Qt::ElideMiddle);
  FListView->ListFlowView()->setTextElideMode(Qt::ElideMiddle);
  // The first column is the row's caption and doubles as its key; the second is sub-item 0, which
  // ScanAndFilter fills.
  const struct {
    const char* Caption;
    int Width;
  } Columns[] = {{"File Name", 250}, {"Unique / Total strings", 125}};
  for (const auto& Column : Columns) {
    TListColumn* Added = FListView->Columns().Add();
    Added->SetCaption(QString::fromLatin1(Column.Caption));
    Added->SetWidth(Column.Width);
  }
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(FListView, 1);

  FActionList->setObjectName(QStringLiteral("ActionList1"));
  // The order of the NewAction calls, separators included, is the order of the pop-up menu, since
  // FActions is added to the list in that order below.
  LoadListAction = NewAction("LoadListAction", QStringLiteral("Load File List..."),
                             QStringLiteral("Load File List of files to be scanned..."));
  LoadListAction->OnExecute = [this](TObject*) { LoadListExecute(); };
  AddFilesAction = NewAction("AddFilesAction", QStringLiteral("Add Files..."), QStringLiteral("Add Files to be scanned..."));
  AddFilesAction->SetShortCut(ShortCut(VK_INSERT, TShiftState{}));
  AddFilesAction->OnExecute = [this](TObject*) { AddFilesExecute(); };
  ProjectFilesAction = NewAction("ProjectFilesAction", QStringLiteral("Add Project Files"), QStringLiteral("Add IDE Project Files"));
  ProjectFilesAction->OnExecute = [this](TObject*) { InsertProjectFiles(); };
  actSep1 = NewAction("actSep1", QStringLiteral("-"), QString());
  FilterAction = NewAction("FilterAction", QStringLiteral("Scan and Filter..."), QStringLiteral("Scan and Filter selected files..."));
  FilterAction->OnExecute = [this](TObject*) { ScanAndFilter(); };
  ConvertAction = NewAction("ConvertAction", QStringLiteral("Convert..."),
                            QStringLiteral("Run string Conversion Wizard for selected files..."));
  ConvertAction->OnExecute = [this](TObject*) { ConvertFiles(); };
  OpenAction = NewAction("OpenAction", QStringLiteral("Open..."), QStringLiteral("Open selected file in IDE..."));
  OpenAction->SetShortCut(ShortCut(VK_RETURN, TShiftState{}));
  OpenAction->OnExecute = [this](TObject*) { OpenSelectedFiles(); };
  actSep2 = NewAction("actSep2", QStringLiteral("-"), QString());
  DeleteAction = NewAction("DeleteAction", QStringLiteral("Remove Selected Files"), QStringLiteral("Remove Selected Files from list"));
  DeleteAction->SetShortCut(ShortCut(VK_DELETE, TShiftState{}));
  DeleteAction->OnExecute = [this](TObject*) { DeleteSelectedFiles(); };
  ClearAction = NewAction("ClearAction", QStringLiteral("Clear List"), QStringLiteral("Clear all Files from List"));
  ClearAction->SetShortCut(ShortCut(VK_DELETE, TShiftState{ssCtrl}));
  ClearAction->OnExecute = [this](TObject*) { ClearFiles(); };
  RemoveConvertedAction = NewAction("RemoveConvertedAction", QStringLiteral("Remove Converted"),
                                    QStringLiteral("Remove Converted files from list"));
  RemoveConvertedAction->OnExecute = [this](TObject*) { RemoveConvertedFiles(); };
  SelectAllAction = NewAction("SelectAllAction", QStringLiteral("Select All"), QStringLiteral("Select All"));
  SelectAllAction->SetShortCut(ShortCut('A', TShiftState{ssCtrl}));
  SelectAllAction->OnExecute = [this](TObject*) { FListView->SelectAll(); };
  SaveAction = NewAction("SaveAction", QStringLiteral("Save File List..."), QStringLiteral("Save File List..."));
  SaveAction->OnExecute = [this](TObject*) { SaveExecute(); };
  SortAction = NewAction("SortAction", QStringLiteral("Sort Files"), QStringLiteral("Sort Files"));
  SortAction->OnExecute = [this](TObject*) { SortFiles(); };
  actSep3 = NewAction("actSep3", QStringLiteral("-"), QString());
  ReportStyleAction = NewAction("ReportStyleAction", QStringLiteral("Show String Details"), QStringLiteral("Show String Details"));
  ReportStyleAction->setCheckable(true);
  ReportStyleAction->OnExecute = [this](TObject*) { ToggleReportStyle(); };
  OptionsAction = NewAction("OptionsAction", QStringLiteral("Options..."), QStringLiteral("Filter and Conversion Options..."));
  OptionsAction->OnExecute = [](TObject*) { EnvOptionsRegistry().Execute(SResStrOptionsPage); };
  actSep4 = NewAction("actSep4", QStringLiteral("-"), QString());
  // Gives the action the check mark that fits the view style set above.
  UpdateReportStyleAction();

  // The actions are the list's pop-up menu; their keys work while the list has the focus, so
  // that the frame takes no key from the window it is docked in.
  FListView->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (TAction* Action : FActions) {
    Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FListView->addAction(Action);
  }
  // A double click converts; queued, so that the click's handlers are done when the files open.
  FListView->OnDblClicked = [this](TObject*) {
    // Goes through the action rather than calling ConvertFiles directly, so a double click takes
    // the same path as the menu.
    QueueGuardedCall(this, [this] { ConvertAction->Execute(); });
  };

  FListOpenDialog->setObjectName(QStringLiteral("ListOpenDialog"));
  FListOpenDialog->setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
  FListOpenDialog->setDefaultSuffix(QStringLiteral("txt"));
  FListOpenDialog->setFileMode(QFileDialog::ExistingFile);
  FListOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  FSrcOpenDialog->setObjectName(QStringLiteral("SrcOpenDialog"));
  FSrcOpenDialog->setNameFilters({QStringLiteral("Source Files (*.pas)"), QStringLiteral("All Files (*)")});
  FSrcOpenDialog->setDefaultSuffix(QStringLiteral("pas"));
  // Several files may be chosen at once here, unlike in the dialog for a list file.
  FSrcOpenDialog->setFileMode(QFileDialog::ExistingFiles);
  FSrcOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  FSaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  FSaveDialog->setNameFilters({QStringLiteral("Text Files (*.txt)")});
  FSaveDialog->setDefaultSuffix(QStringLiteral("txt"));
  FSaveDialog->setFileMode(QFileDialog::AnyFile);
  FSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  FSaveDialog->setOption(QFileDialog::DontConfirmOverwrite, false);
}

// The list view is a child widget and outlives this body, so its double-click callback, which
// captures the frame, is removed first.
TMultiFileWizardFrame::~TMultiFileWizardFrame() {
  FListView->OnDblClicked = nullptr;
  FEditor.Reset();
}

// Also creates the separators: a caption of a single dash turns the action into one. FActions
// records every action, and the constructor uses it to fill the menu.
TAction* TMultiFileWizardFrame::NewAction(const char* Name, const QString& Caption, const QString& Hint) {
  auto* Action = new TAction(FActionList);
  Action->setObjectName(QString::fromLatin1(Name));
  Action->SetCaption(Caption);
  Action->SetHint(Hint);
  if (Caption == QStringLiteral("-")) Action->setSeparator(true);
  FActions.push_back(Action);
  return Action;
}

void TMultiFileWizardFrame::InitImages() {
  // The frame's own image list has priority; a 16-pixel list is the fallback. With neither, the
  // actions and the picture index for converted rows stay as they are.
  TCustomImageList* Images = ImageList() ? ImageList() : GetImageList(16, this);
  if (Images == nullptr) return;
  // The strings are lookup keys into the image list, not captions, so they must keep the spelling
  // used there.
  const std::pair<const char*, TAction*> Loads[] = {
      {"Load List", LoadListAction},
      {"Add Files", AddFilesAction},
      {"Open In Ide", OpenAction},
      {"Delete", DeleteAction},
      {"Clear (Delete All)", ClearAction},
      {"Filter", FilterAction},
      {"Convert String", ConvertAction},
      {"Insert Project Files", ProjectFilesAction},
      {"Select All", SelectAllAction},
      {"Options", OptionsAction},
      {"Save List To File", SaveAction},
      {"Sort", SortAction},
      {"Remove Converted", RemoveConvertedAction},
      {"Details View", ReportStyleAction},
  };
  FActionList->SetImages(Images);
  for (const auto& [Name, Action] : Loads) {
    Action->SetImageName(QString::fromLatin1(Name));
    Action->SetImageIndex(LoadImage(Images, QString::fromLatin1(Name)));
  }
  FListView->SetSmallImages(Images);
  const int Previous = FIMG_CONVERTED;
  // Converted rows share the picture of the Remove Converted action, so this index is known only
  // after the loop above.
  FIMG_CONVERTED = RemoveConvertedAction->ImageIndex();
  // Rows marked before the images came get the picture now.
  if (Previous != FIMG_CONVERTED)
    for (int I = 0; I < FListView->Items().Count(); ++I)
      if (TListItem* Item = FListView->Items().Item(I); IsConverted(Item)) Item->SetImageIndex(FIMG_CONVERTED);
}

void TMultiFileWizardFrame::InitSettings() {
  // The bare title is saved first because UpdateFileCount overwrites it. With three rows Multi
  // File Wizard becomes Multi File Wizard - 3 files, and later counts start from the saved text
  // again.
  FOrgCaption = windowTitle();
  UpdateFileCount();
}

void TMultiFileWizardFrame::UpdateFileCount() {
  setWindowTitle(Format(u"%s - %d files", {FOrgCaption, FListView->Items().Count()}));
}

// Replaces the list, whereas InsertProjectFiles adds to it.
void TMultiFileWizardFrame::LoadProjectFiles() {
  ClearFiles();
  InsertProjectFiles();
}

void TMultiFileWizardFrame::InsertProjectFiles() {
  const std::shared_ptr<IKyxUseUnitsServices> Services = UseUnitsServices();
  // Without the IDE's services there is no project to ask, so the user gets a message by
  // exception.
  if (!Services) throw EKvToolsException(SOnlyInIDE);
  TStringList Files;
  Services->GetProjectFiles(&Files, uupfActiveProject);
  AddFiles(Files);
}

void TMultiFileWizardFrame::ClearFiles() {
  FListView->Items().Clear();
  UpdateFileCount();
}

TListItem* TMultiFileWizardFrame::AddRow(const QString& FileName) {
  TListItem* Item = FListView->Items().Add();
  Item->SetCaption(FileName);
  Item->SetImageIndex(-1);
  // The dash is more than a placeholder text: it creates sub-item 0, which ScanAndFilter later
  // overwrites by index.
  Item->SubItems().Add(QStringLiteral("-"));
  return Item;
}

void TMultiFileWizardFrame::AddFiles(TStrings& Files) {
  const TWaitCursorGuard Wait;
  // Must come before the loop, because Listed is a snapshot taken beforehand and does not see rows
  // added below; a name occurring twice in Files would otherwise be added twice. It works on the
  // caller's own list.
  RemoveDuplicates(Files);
  const std::shared_ptr<IStringList> Listed = GetSelectedFiles(true);
  FListView->Items().BeginUpdate();
  try {
    for (int I = 0; I < Files.Count(); ++I) {
      const QString FileName = Files.Strings(I);
      // Blank lines and other file types are skipped silently, so a list file may contain them.
      if (FileName.trimmed().isEmpty() || !IsSourceFileName(FileName)) continue;
      bool Known = false;
      for (int J = 0; J < Listed->GetCount() && !Known; ++J) Known = SameText(Listed->GetStrings(J), FileName);
      // The name comparison is done first, which spares the disk access for files already listed.
      if (Known || !FileExistsEx(FileName)) continue;
      AddRow(FileName);
    }
  } catch (...) {
    // Each BeginUpdate needs its EndUpdate on the failure path too, or the list would stop
    // refreshing. Rows added before the exception remain and are counted.
    FListView->Items().EndUpdate();
    UpdateFileCount();
    throw;
  }
  FListView->Items().EndUpdate();
  UpdateFileCount();
}

// Returns the names, not the rows, so the result stays usable while rows are deleted. With no
// selection all rows count as chosen: of five rows, none selected gives five names and two
// selected gives two, unless AllFiles asks for five.
std::shared_ptr<IStringList> TMultiFileWizardFrame::GetSelectedFiles(bool AllFiles) const {
  auto Result = std::make_shared<TIStringList>();
  const TListItems& Items = FListView->Items();
  const bool All = AllFiles || FListView->SelCount() == 0;
  for (int I = 0; I < Items.Count(); ++I) {
    const TListItem* Item = Items.Item(I);
    if (All || Item->Selected()) Result->Add(Item->Caption());
  }
  return Result;
}

// Compares captions as text without regard to case and does no path cleaning, so the name should
// come from a row. Index is -1 when nothing matches.
bool TMultiFileWizardFrame::FindFileName(const QString& FileName, int& Index) const {
  const TListItems& Items = FListView->Items();
  for (int I = 0; I < Items.Count(); ++I)
    if (SameText(Items.Item(I)->Caption(), FileName)) {
      Index = I;
      return true;
    }
  Index = -1;
  return false;
}

// The fallback is asked only while no editor is set, and its answer is stored through SetEditor
// for later calls. The result can still be null.
TModuleEditor* TMultiFileWizardFrame::CurrentEditor() {
  if (FEditor.Get() == nullptr && EditorFallback)
    if (TModuleEditor* Editor = EditorFallback()) SetEditor(Editor);
  return FEditor.Get();
}

bool TMultiFileWizardFrame::OpenFileInIDE(const QString& FileName) {
  TModuleEditor* Editor = CurrentEditor();
  TEditorInterface* View = Editor ? Editor->EditorInterface() : nullptr;
  if (View == nullptr) throw EKvToolsException(SNoEditor);
  const bool Opened = View->OpenModule(FileName);
  // Lets the editor finish opening. The frame may be destroyed meanwhile, so from here on only the
  // local result is used, and callers test their QPointer before touching a member.
  QApplication::processEvents();
  return Opened;
}

// Hides the button of the details action on a host's tool bar; the action itself stays in the
// pop-up menu. Controls that are not tool buttons fail the cast and are passed over.
void TMultiFileWizardFrame::CustomizeToolBar(TToolBar* ToolBar) {
  if (ToolBar == nullptr) return;
  for (int I = 0; I < ToolBar->ButtonCount(); ++I)
    if (auto* Button = qobject_cast<TToolButton*>(ToolBar->Buttons(I)); Button && Button->Action() == ReportStyleAction)
      Button->setVisible(false);
}

void TMultiFileWizardFrame::LoadFileList(const QString& FileName) {
  TStringList Names;
  LoadNameList(Names, FileName);
  // Adds to the rows already present; nothing is cleared first.
  AddFiles(Names);
}

void TMultiFileWizardFrame::SaveFileList(const QString& FileName) const {
  // Saves every row, whatever is selected.
  const std::shared_ptr<IStringList> Files = GetSelectedFiles(true);
  Files->SaveToFile(FileName);
}

void TMultiFileWizardFrame::LoadListExecute() {
  if (FListOpenDialog->exec() != QDialog::Accepted) return;
  const QStringList Chosen = FListOpenDialog->selectedFiles();
  if (!Chosen.isEmpty()) LoadFileList(Chosen.first());
}

void TMultiFileWizardFrame::AddFilesExecute() {
  if (FSrcOpenDialog->exec() != QDialog::Accepted) return;
  TStringList Files;
  // Qt's dialog returns forward slashes, while rows are compared as plain text. Without the
  // conversion a file already listed with backslashes would be added a second time.
  for (const QString& Name : FSrcOpenDialog->selectedFiles()) Files.Add(QDir::toNativeSeparators(Name));
  AddFiles(Files);
}

void TMultiFileWizardFrame::SaveExecute() {
  if (FSaveDialog->exec() != QDialog::Accepted) return;
  const QStringList Chosen = FSaveDialog->selectedFiles();
  if (!Chosen.isEmpty()) SaveFileList(Chosen.first());
}

void TMultiFileWizardFrame::ScanAndFilter() {
  const TWaitCursorGuard Wait;
  // The snapshot lets rows be deleted in the loop without shifting the names still to come.
  const std::shared_ptr<IStringList> Files = GetSelectedFiles(false);
  const QPointer<TMultiFileWizardFrame> Self(this);
  int Removed = 0;
  for (int I = 0; I < Files->GetCount(); ++I) {
    const QString FileName = Files->GetStrings(I);
    try {
      QString Code;
      FileModuleCache()->GetFileCode(FileName, Code);
      TStringTokenList Tokens;
      CollectResStrings(Tokens, Code);
      int Index = -1;
      // The row may have been removed while an earlier message box was open; its file is then
      // passed over.
      if (!FindFileName(FileName, Index)) continue;
      if (Tokens.Count() > 0) {
        // Three different strings used five times in total show as 3 / 5, matching the column's
        // heading.
        FListView->Items().Item(Index)->SubItems().SetStrings(0, Format(u"%d / %d ", {Tokens.Count(), Tokens.TotalStringCount()}));
      } else {
        // Takes the row out of the list; the file on disk is not touched.
        FListView->Items().Delete(Index);
        ++Removed;
      }
    } catch (const EAbort&) {
      // An abort ends the whole scan, whereas any other exception is reported for its file and the
      // scan goes on with the next one.
      throw;
    } catch (const std::exception& E) {
      TErrorDialogMessage::Execute(nullptr, Format(SScanError, {FileName, ExceptionMessage(E)}));
      // The message box let events run: the window may be gone.
      if (!Self) return;
    }
  }
  UpdateFileCount();
  // Shown last, because the box lets events run and nothing of the frame is used after it.
  TInfoDialogMessage::Execute(nullptr, Format(SRemovedFiles, {Removed}));
}

void TMultiFileWizardFrame::ConvertFiles() {
  // Opening a file lets events run: a second run asked for meanwhile is not started.
  if (FConverting) return;
  const std::shared_ptr<IStringList> Files = GetSelectedFiles(false);
  // Thrown before FConverting is set, so an empty list does not block later runs.
  if (Files->GetCount() == 0) throw EKvToolsException(SNoModules);
  const QPointer<TMultiFileWizardFrame> Self(this);
  FConverting = true;
  try {
    for (int I = 0; I < Files->GetCount(); ++I) {
      const QString FileName = Files->GetStrings(I);
      const bool Opened = OpenFileInIDE(FileName);
      // The window was closed while the file opened: nothing of the frame is left to touch.
      if (!Self) return;
      // Asked for again after opening, since the events that ran may have changed the current
      // editor.
      TModuleEditor* Editor = CurrentEditor();
      if (Editor == nullptr) throw EKvToolsException(SNoEditor);
      // The wizard works on the editor's module: unless that is now this file, another unit
      // would be rewritten.
      if (!Opened || !EditorWorksOn(Editor, FileName)) {
        // A file that did not open is reported and skipped, and the remaining files are still
        // tried.
        TErrorDialogMessage::Execute(nullptr, Format(SNotOpened, {FileName}));
        if (!Self) return;
        continue;
      }
      Editor->RunWizard(ModuleResStrWizardName);
      if (!Self) return;
      int Index = -1;
      // Looked up by name after the wizard has returned, because rows may have moved or gone while
      // it was open.
      if (FindFileName(FileName, Index)) {
        TListItem* Item = FListView->Items().Item(Index);
        // The address serves purely as a mark that IsConverted compares; the character behind it
        // is never read. Setting it as well as the picture keeps the row recognisable when no
        // images are loaded.
        Item->SetData(&ConvertedTag);
        Item->SetImageIndex(FIMG_CONVERTED);
      }
    }
  } catch (...) {
    // The flag belongs to the frame, so it is reset only if the frame survived the exception.
    if (Self) Self->FConverting = false;
    throw;
  }
  // Reaching this line means the frame still exists, because each call in the loop that lets
  // events run is followed by a test of Self.
  FConverting = false;
}

// With nothing selected every listed file is opened. The result of each opening is ignored, so one
// failure does not stop the rest, but a missing editor ends the run by exception.
void TMultiFileWizardFrame::OpenSelectedFiles() {
  const std::shared_ptr<IStringList> Files = GetSelectedFiles(false);
  const QPointer<TMultiFileWizardFrame> Self(this);
  for (int I = 0; I < Files->GetCount(); ++I) {
    OpenFileInIDE(Files->GetStrings(I));
    if (!Self) return;
  }
}

void TMultiFileWizardFrame::DeleteSelectedFiles() {
  TListItems& Items = FListView->Items();
  Items.BeginUpdate();
  // Runs backwards because deleting a row moves the later ones up: going forwards, deleting row 2
  // would put the old row 3 at index 2 and the loop would step over it.
  for (int I = Items.Count() - 1; I >= 0; --I)
    if (Items.Item(I)->Selected()) Items.Delete(I);
  Items.EndUpdate();
  UpdateFileCount();
}

void TMultiFileWizardFrame::RemoveConvertedFiles() {
  TListItems& Items = FListView->Items();
  Items.BeginUpdate();
  // Backwards for the same reason as in DeleteSelectedFiles. The mark decides here, not the
  // selection.
  for (int I = Items.Count() - 1; I >= 0; --I)
    if (IsConverted(Items.Item(I))) Items.Delete(I);
  Items.EndUpdate();
  UpdateFileCount();
}

void TMultiFileWizardFrame::SortFiles() {
  // The caption is the whole path as listed, so files are grouped by folder first and by name
  // within it.
  FListView->Items().CustomSort([](TListItem* A, TListItem* B) { return CompareText(A->Caption(), B->Caption()); });
}

void TMultiFileWizardFrame::ToggleReportStyle() {
  FListView->SetViewStyle(FListView->ViewStyle() == vsList ? vsReport : vsList);
  UpdateReportStyleAction();
}

// The check mark is derived from the view rather than from the action's own toggling, so the two
// cannot drift apart.
void TMultiFileWizardFrame::UpdateReportStyleAction() { ReportStyleAction->SetChecked(FListView->ViewStyle() == vsReport); }

// Accepts null, so the result of a row lookup can be passed straight in.
bool TMultiFileWizardFrame::IsConverted(const TListItem* Item) { return Item && Item->Data() == &ConvertedTag; }

}  // namespace kyx
