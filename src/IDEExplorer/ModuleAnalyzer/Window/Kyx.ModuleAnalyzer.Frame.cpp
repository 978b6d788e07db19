/*
 * Shows the analyzer engine's results in three list tabs and a status bar, and turns user actions
 * into engine calls. After an engine call changes the data, the lists are refilled from the
 * engine, so item positions match engine rows. Progress texts process pending events while an
 * analysis runs, so other calls can arrive in the middle of it. FBusy marks that time: open and
 * close requests wait in FPending, a window close sets FCloseWhenDone, and RunPendingRequests
 * carries them out afterwards.
 */
#include "IDEExplorer/ModuleAnalyzer/Window/Kyx.ModuleAnalyzer.Frame.h"

#include "Common/KvEngineDefs.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/Txtdsfrm.h"
#include "IDEExplorer/ModuleAnalyzer/Window/ModuleReportFrm.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/RegistryIniFile.h"
#include "World/Kyx.Messaging.h"
#include "World/TextStrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kyx {

namespace {

const QString StartMessageText = QStringLiteral(
    "The Linked Modules Analyzer shows list of modules (units)\r\n"
    "and binary resources that are linked into a compiled project.\r\n"
    "The project .map file is used to determine which units and\r\n"
    "resources were linked in: therefore before running the\r\n"
    "analyzer you should build the project with .map file output\r\n"
    "enabled. Project options, linker: detailed map file).\r\n"
    "\r\n"
    "The compiled .exe (or .dll) .map and .dpr files must all be\r\n"
    "in the same directory. Defining a project output directory\r\n"
    "also places the .map file in that directory.\r\n"
    "Before running the analyzer you have to copy the compiled\r\n"
    ".exe and .map files to the .dpr project source directory.\r\n"
    "\r\n"
    "Additionally resources linked into the executable as\r\n"
    "extracted from the .exe or .dll are displayed.");

// A stored Boolean: "True"/"False" (any case) or a number (0 false); nullopt otherwise.
std::optional<bool> ParseBool(const QString& Text) {
  const QString text = Text.trimmed();
  if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const double number = text.toDouble(&ok);
  if (ok) return number != 0;
  return std::nullopt;
}

// Builds a read-only report list that fills its tab. The wide 260 column is meant for a path shown
// beside other columns; a path standing alone starts at 140 like the rest.
TListViewEx* MakeList(QWidget* Tab, const QString& Name, const QStringList& Columns) {
  auto* list = new TListViewEx(Tab);
  list->setObjectName(Name);
  list->SetViewStyle(vsReport);
  list->SetReadOnly(true);
  list->SetRowSelect(true);
  for (const QString& caption : Columns) {
    TListColumn* column = list->Columns().Add();
    column->SetCaption(caption);
    column->SetWidth(caption == QStringLiteral("Path") && Columns.size() > 1 ? 260 : 140);
  }
  list->SetAutoUpdateColumns(true);
  auto* layout = new QVBoxLayout(Tab);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list);
  return list;
}

}  // namespace

// The order matters towards the end: UpdateActions reads the engine state and touches the actions,
// so it can run only once they all exist. Images are not loaded here but in InitImages.
TKyxModuleAnalyzerFrame::TKyxModuleAnalyzerFrame(QWidget* AOwner) : TBaseFrame(AOwner) {
  setObjectName(QStringLiteral("KyxModuleAnalyzerFrame"));
  FPageControl = new QTabWidget(this);
  FPageControl->setObjectName(QStringLiteral("PageControl"));
  // The tab pages are created without a parent; addTab hands them to the page control, which then
  // owns them.
  FModulesTab = new QWidget;
  FModulesTab->setObjectName(QStringLiteral("ModulesTab"));
  FSearchPathTab = new QWidget;
  FSearchPathTab->setObjectName(QStringLiteral("SearchPathTab"));
  FResourcesTab = new QWidget;
  FResourcesTab->setObjectName(QStringLiteral("ResourcesTab"));
  FPageControl->addTab(FModulesTab, QStringLiteral("Modules"));
  FPageControl->addTab(FSearchPathTab, QStringLiteral("Search path"));
  FPageControl->addTab(FResourcesTab, QStringLiteral("Resources"));
  FModuleList = MakeList(FModulesTab, QStringLiteral("ModuleList"),
                         {QStringLiteral("Module"), QStringLiteral("Path"), QStringLiteral("Resource"),
                          QStringLiteral("Status")});
  FModuleList->SetMultiSelect(true);
  FSearchPathList = MakeList(FSearchPathTab, QStringLiteral("SearchPathList"), {QStringLiteral("Path")});
  FResourcesList = MakeList(FResourcesTab, QStringLiteral("ResourcesList"), {QStringLiteral("Original")});
  FModuleList->OnColumnClick = [this](TObject*, int Column) { ModuleListColumnClick(Column); };
  FModuleList->OnDblClick = [this](TObject*) { OpenModule(); };

  FStatusBar = new QStatusBar(this);
  FStatusBar->setObjectName(QStringLiteral("StatusBar"));
  FStatusBar->setSizeGripEnabled(false);
  for (int i = 0; i < 2; ++i) {
    FStatusPanels[i] = new QLabel(FStatusBar);
    FStatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    // The index doubles as the stretch factor, so panel 0 stays at its own width and panel 1, with
    // the summary, takes the remaining space.
    FStatusBar->addWidget(FStatusPanels[i], i);
  }
  FStatusPanels[0]->setMinimumWidth(220);
  FStatusPanels[0]->setText(QStringLiteral("Ready"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FPageControl, 1);
  layout->addWidget(FStatusBar);

  FOpenDialog = new QFileDialog(this, QStringLiteral("Open Project"));
  FOpenDialog->setObjectName(QStringLiteral("OpenDialog"));
  FOpenDialog->setFileMode(QFileDialog::ExistingFile);
  FOpenDialog->setDefaultSuffix(QStringLiteral("map"));
  FOpenDialog->setNameFilters(
      {QStringLiteral("Project Files (*.dpr)"), QStringLiteral("Map Files (*.map)"), QStringLiteral("All Files (*)")});
  FTextOutDialog = std::make_unique<TTextOutDialog>();

  FActionList = new TActionList(this);
  FActionList->setObjectName(QStringLiteral("ActionList1"));
  // Creates an action owned by the action list. A caption of "-" makes a separator, and a null Run
  // leaves the action without a handler.
  auto makeAction = [this](const char* Name, const QString& Caption, const QString& Hint,
                           std::function<void()> Run) {
    auto* action = new TAction(FActionList);
    action->setObjectName(QString::fromLatin1(Name));
    action->SetCaption(Caption);
    action->SetHint(Hint);
    if (Caption == QStringLiteral("-")) action->setSeparator(true);
    if (Run) action->OnExecute = [Run = std::move(Run)](TObject*) { Run(); };
    return action;
  };
  actOpen = makeAction("actOpen", QStringLiteral("Open"), QStringLiteral("Open Project or map File"),
                       [this] { ExecuteOpen(); });
  actOpen->SetVisible(false);
  actAnalyze = makeAction("actAnalyze", QStringLiteral("Analyze"), QStringLiteral("Analyze"), [this] { AnalyseProject(); });
  actSep1 = makeAction("actSep1", QStringLiteral("-"), QString(), nullptr);
  actReport = makeAction("actReport", QStringLiteral("Modules Report"), QStringLiteral("Modules Report"),
                         [this] { ExecuteReport(); });
  actSearchPathReport = makeAction("actSearchPathReport", QStringLiteral("Search Path Report"),
                                   QStringLiteral("Search Path Report"), [this] { SearchPathReport(); });
  actResourcesReport = makeAction("actResourcesReport", QStringLiteral("Linked Resources Report"),
                                  QStringLiteral("Linked Resources Report"), [this] { ResourcesReport(); });
  actSep2 = makeAction("actSep2", QStringLiteral("-"), QString(), nullptr);
  actOpenFile = makeAction("actOpenFile", QStringLiteral("Open File"), QStringLiteral("Open File"), [this] { OpenModule(); });
  actSep3 = makeAction("actSep3", QStringLiteral("-"), QString(), nullptr);
  // Refreshes all actions in one go whichever action is asked about; Handled tells the list that
  // nothing more needs doing.
  FActionList->OnUpdate = [this](TCustomAction*, bool& Handled) {
    UpdateActions();
    Handled = true;
  };

  // These callbacks run inside engine calls. The progress one also processes events, which is why
  // the frame needs FBusy.
  FEngine.OnProgress = [this](const QString& Text) { SetProgress(Text); };
  FEngine.OnProjectStateChange = [this](TObject*) { UpdateProjectState(); };
  LoadSettings();
  UpdateActions();
}

TKyxModuleAnalyzerFrame::~TKyxModuleAnalyzerFrame() {
  Q_ASSERT_X(!FBusy, "TKyxModuleAnalyzerFrame", "destroyed while an analysis runs");
  // The watched window can outlive the frame, so the filter is removed while the frame is still
  // complete.
  if (FWatchedWindow) FWatchedWindow->removeEventFilter(this);
  SaveSettings();
}

QString TKyxModuleAnalyzerFrame::SettingsSection() { return QStringLiteral("FormStore\\TKyxModuleAnalyzerForm"); }

QString TKyxModuleAnalyzerFrame::StatusPanelText(int Index) const { return FStatusPanels[Index]->text(); }

// Uses the frame's image list when there is one and otherwise asks for a 16 pixel list. Without
// either, the frame simply works without icons.
void TKyxModuleAnalyzerFrame::InitImages() {
  TCustomImageList* images = ImageList() ? ImageList() : GetImageList(16, this);
  if (!images) return;
  // The list is empty here, so a module kind's image index equals its ordinal.
  const char* const kindNames[] = {"Not Found", "Code", "Resource", "Custom Resource"};
  // The names must stay in the order of the TReportModule values, because FillModuleList looks up
  // FImgMapping by a row's kind.
  for (size_t i = 0; i < FImgMapping.size(); ++i) FImgMapping[i] = LoadImage(images, QString::fromLatin1(kindNames[i]));
  FImgSortIndex[0] = LoadImage(images, QStringLiteral("Drop Down"));
  FImgSortIndex[1] = LoadImage(images, QStringLiteral("Close Up"));
  const std::pair<TAction*, const char*> actionImages[] = {
      {actOpen, "Open Project"}, {actAnalyze, "Analyze"}, {actReport, "Report"}, {actOpenFile, "Open Module"}};
  for (const auto& [action, name] : actionImages) action->SetImageIndex(LoadImage(images, QString::fromLatin1(name)));
  const int searchPathImage = LoadImage(images, QStringLiteral("Search Path"));
  const int resourceImage = LoadImage(images, QStringLiteral("Resource"));
  const int modulesImage = LoadImage(images, QStringLiteral("Modules"));
  actSearchPathReport->SetImageIndex(searchPathImage);
  actResourcesReport->SetImageIndex(resourceImage);
  FActionList->SetImages(images);
  FModuleList->SetSmallImages(images);
  const int tabImages[] = {modulesImage, searchPathImage, resourceImage};
  // An index outside the list leaves the tab without an icon instead of asking the list for an
  // image it does not have.
  for (int i = 0; i < 3; ++i)
    if (tabImages[i] >= 0 && tabImages[i] < images->Count()) FPageControl->setTabIcon(i, images->Icon(tabImages[i]));
  UpdateColumnImages();
}

// Holds back a close of the surrounding window during an analysis, because closing it could
// destroy the frame while the engine is still running below on the call stack. Returning true
// keeps the event from reaching the window.
bool TKyxModuleAnalyzerFrame::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FWatchedWindow && Event->type() == QEvent::Close && FBusy) {
    // The window closes once the analysis has returned.
    Event->ignore();
    FCloseWhenDone = true;
    return true;
  }
  return TBaseFrame::eventFilter(Watched, Event);
}

// Called at the start of each analysis, since the frame may by then sit in a different top-level
// window. A changed window gets the filter and the old one loses it; an unchanged one is left as
// it is, so connections do not pile up.
void TKyxModuleAnalyzerFrame::WatchWindow() {
  QWidget* top = window();
  if (top == this || top == FWatchedWindow) return;
  if (FWatchedWindow) FWatchedWindow->removeEventFilter(this);
  FWatchedWindow = top;
  top->installEventFilter(this);
  // Comparing with the captured window matters after a change: the end of a formerly watched
  // window must not clear the pointer to the current one.
  connect(top, &QObject::destroyed, this, [this, top] {
    if (FWatchedWindow == top) FWatchedWindow = nullptr;
  });
}

// Brings the display in line with the engine before opening the default project, which may show a
// message and start an analysis straight away.
void TKyxModuleAnalyzerFrame::InitSettings() {
  UpdateProjectState();
  UpdateColumnImages();
  FPageControl->setCurrentWidget(FModulesTab);
  OpenDefaultProject();
}

void TKyxModuleAnalyzerFrame::OpenDefaultProject() {
  // There is one slot for a waiting request, so a later one replaces an earlier one: an open
  // followed by a close during the same analysis ends with just the close.
  if (FBusy) {
    FPending = TPendingRequest{TPendingRequest::OpenDefault, {}, {}};
    return;
  }
  DoOpenDefaultProject();
}

void TKyxModuleAnalyzerFrame::DoOpenDefaultProject() {
  // The message comes before the state checks, so it also appears when there is no project to
  // open.
  if (FShowStartMsg) ShowStartMessage();
  if (FEngine.ProjectState() != psNone) return;
  const QString project = Context()->CurrentProject();
  if (project.isEmpty()) return;
  DoOpenProject(project, Context()->CurrentTarget());
  const QFileInfo info(project);
  // The check avoids starting an analysis that would only report a missing map file.
  // completeBaseName drops just the last extension, so "My.App.dpr" leads to "My.App.map" in the
  // same folder.
  if (QFileInfo::exists(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".map"))) AnalyseProject();
}

void TKyxModuleAnalyzerFrame::OpenProject(const QString& ProjectSource, const QString& ProjectTarget) {
  if (FBusy) {
    FPending = TPendingRequest{TPendingRequest::Open, ProjectSource, ProjectTarget};
    return;
  }
  DoOpenProject(ProjectSource, ProjectTarget);
}

// Works without looking at FBusy, so it may be called only when no analysis runs; OpenProject and
// RunPendingRequests see to that.
void TKyxModuleAnalyzerFrame::DoOpenProject(const QString& ProjectSource, const QString& ProjectTarget) {
  try {
    FEngine.OpenProject(ProjectSource, ProjectTarget);
  } catch (...) {
    // The engine closes the project when opening fails, so the lists and the status are refreshed
    // before the error goes on to the caller. Otherwise they would still show the previous
    // project.
    FillModuleList();
    FillSearchPathList();
    FillResourcesList();
    UpdateProjectState();
    throw;
  }
  FillModuleList();
  FillSearchPathList();
  FillResourcesList();
  UpdateProjectState();
}

void TKyxModuleAnalyzerFrame::CloseProject() {
  if (FBusy) {
    FPending = TPendingRequest{TPendingRequest::Close, {}, {}};
    return;
  }
  DoCloseProject();
}

// The resources list is left alone because the engine keeps those names until another project is
// opened.
void TKyxModuleAnalyzerFrame::DoCloseProject() {
  FEngine.CloseProject();
  FillModuleList();
  FillSearchPathList();
  UpdateProjectState();
}

void TKyxModuleAnalyzerFrame::RunPendingRequests() {
  if (FPending) {
    // The request is copied and cleared before it runs. Opening the default project can start
    // another analysis, which ends in this method again and would otherwise repeat the same
    // request.
    const TPendingRequest request = *FPending;
    FPending.reset();
    switch (request.Kind) {
      case TPendingRequest::Close: DoCloseProject(); break;
      case TPendingRequest::Open: DoOpenProject(request.Source, request.Target); break;
      case TPendingRequest::OpenDefault: DoOpenDefaultProject(); break;
    }
  }
  if (FCloseWhenDone) {
    FCloseWhenDone = false;
    // The close is posted to the event loop, so it happens after the current calls have returned
    // and not beneath them. The QPointer covers a window destroyed in the meantime.
    if (QPointer<QObject> top = FWatchedWindow)
      QTimer::singleShot(0, top, [top] {
        if (auto* w = qobject_cast<QWidget*>(top.data())) w->close();
      });
  }
}

void TKyxModuleAnalyzerFrame::ExecuteOpen() {
  if (FOpenDialog->exec() != QDialog::Accepted) return;
  const QStringList files = FOpenDialog->selectedFiles();
  // No compiled file is named here, so the engine derives the map file name from the chosen file.
  if (!files.isEmpty()) OpenProject(files.first(), QString());
}

void TKyxModuleAnalyzerFrame::AnalyseProject() {
  // A second start from an event processed during the run is ignored rather than queued.
  if (FBusy) return;
  WatchWindow();
  FBusy = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A destructor does the cleanup so that the cursor, FBusy and the lists are also restored when
  // the engine raises an error.
  struct TRestore {
    TKyxModuleAnalyzerFrame* Self;
    ~TRestore() {
      QApplication::restoreOverrideCursor();
      // FBusy must be cleared before UpdateProjectState, which refreshes the actions: they would
      // otherwise stay disabled after the run.
      Self->FBusy = false;
      Self->FillModuleList();
      Self->FillSearchPathList();
      Self->UpdateProjectState();
    }
  };
  {
    // The inner block ends before the code below it, so FBusy is already false when a waiting
    // request runs. With it still set, a default project opened from there could not be analysed.
    TRestore restore{this};
    FEngine.AnalyseProject();
  }
  if (FEngine.ProjectState() == psAnalyzed) FStatusPanels[1]->setText(FEngine.ModulesSummaryText());
  RunPendingRequests();
}

// Rebuilds the list in engine order, one item per row. OpenModule and ExecuteReport depend on
// this, as they use an item's position as the row index. The subitems follow the column order
// path, resource, status.
void TKyxModuleAnalyzerFrame::FillModuleList() {
  TListItems& items = FModuleList->Items();
  items.BeginUpdate();
  items.Clear();
  for (const TModuleRow& row : FEngine.Modules()) {
    TListItem* item = items.Add();
    item->SetCaption(row.Caption);
    item->SubItems().Add(row.Path);
    item->SubItems().Add(row.Resource);
    item->SubItems().Add(row.KindText());
    item->SetImageIndex(FImgMapping[row.Kind]);
  }
  items.EndUpdate();
}

void TKyxModuleAnalyzerFrame::FillSearchPathList() {
  TListItems& items = FSearchPathList->Items();
  items.BeginUpdate();
  items.Clear();
  for (const QString& folder : FEngine.SearchPath()) items.Add()->SetCaption(folder);
  items.EndUpdate();
}

void TKyxModuleAnalyzerFrame::FillResourcesList() {
  TListItems& items = FResourcesList->Items();
  items.BeginUpdate();
  items.Clear();
  for (const QString& name : FEngine.Resources()) items.Add()->SetCaption(name);
  items.EndUpdate();
}

// Also replaces the last progress text, since both share panel 0.
void TKyxModuleAnalyzerFrame::UpdateProjectState() {
  FStatusPanels[0]->setText(FEngine.ProjectStateText());
  UpdateActions();
}

// Analyzing needs an open project, reporting needs a finished analysis, and both are off while a
// run is in progress.
void TKyxModuleAnalyzerFrame::UpdateActions() {
  const TProjectState state = FEngine.ProjectState();
  actAnalyze->SetEnabled(state != psNone && !FBusy);
  actReport->SetEnabled(state == psAnalyzed && !FBusy);
  actOpenFile->SetEnabled(state == psAnalyzed);
}

void TKyxModuleAnalyzerFrame::SetProgress(const QString& Text) {
  FStatusPanels[0]->setText(Text);
  // Lets the window repaint during the long engine call. It also delivers clicks and close events,
  // so any handler that changes engine data must check FBusy first.
  QCoreApplication::processEvents();
}

void TKyxModuleAnalyzerFrame::ModuleListColumnClick(int Column) {
  // Sorting now would reorder rows while the engine is still building them, so the click is
  // dropped.
  if (FBusy) return;
  FEngine.SortByColumn(Column);
  FillModuleList();
  UpdateColumnImages();
}

void TKyxModuleAnalyzerFrame::UpdateColumnImages() {
  const int sortColumn = FEngine.SortColumn();
  // A styled header draws no sort arrows: the sort column shows the mark image instead.
  const bool markImages = IsStyled();
  for (int i = 0; i < FModuleList->Columns().Count(); ++i) {
    // Exactly one of the two marks is used. When unstyled, the sort column gets arrow 1 for
    // ascending or 2 for descending and the others get 0; when styled, all arrows are 0 and the
    // sort column gets an image, the others -1.
    const bool sorted = i == sortColumn;
    FModuleList->Columns()[i]->SetImageIndex(markImages && sorted ? ImgSortIndex(FEngine.Descending()) : -1);
    FModuleList->SetColumnArrow(i, !markImages && sorted ? (FEngine.Descending() ? 2 : 1) : 0);
  }
  FModuleList->SetSortColumn(sortColumn, FEngine.Descending());
  FModuleList->SetSelectedColumn(sortColumn);
}

void TKyxModuleAnalyzerFrame::OpenModule() {
  // The focused row comes first because several rows can be selected at once; the selection is
  // used only when no row has the focus.
  TListItem* item = FModuleList->ItemFocused();
  if (!item) item = FModuleList->Selected();
  if (!item) return;
  FEngine.OpenModule(item->Index());
}

void TKyxModuleAnalyzerFrame::ExecuteReport() {
  // The form is created on the first report and reused for later ones; the frame is its parent and
  // deletes it.
  if (!FReportForm) {
    FReportForm = new TKyxModuleAnalyzerReportForm(this);
    FReportForm->setWindowFlag(Qt::Dialog);
  }
  if (!FReportForm->Execute()) return;
  const TModuleReportOptions options = FReportForm->Options();
  std::vector<bool> selected;
  // One entry per list item, so entry i belongs to engine row i. It is collected after the dialog
  // closes and matters only when the options ask for selected rows.
  for (int i = 0; i < FModuleList->Items().Count(); ++i) selected.push_back(FModuleList->Items()[i]->Selected());
  const QString text = FEngine.ModuleReportText(options, selected);
  // The text goes to the clipboard before the file is written, so it is still available there when
  // saving raises an error.
  Clipboard().SetText(text);
  TModuleAnalyzerEngine::SaveReportFile(options.FileName, text);
}

void TKyxModuleAnalyzerFrame::SearchPathReport() {
  if (!FTextOutDialog->Execute(this)) return;
  std::unique_ptr<TTextStream> output = FTextOutDialog->CreateTextStream();
  // The dialog can be accepted without a stream resulting, in which case nothing is written.
  if (!output) return;
  FEngine.WriteSearchPathReport(*output);
  output->Close();
}

void TKyxModuleAnalyzerFrame::ResourcesReport() {
  if (!FTextOutDialog->Execute(this)) return;
  std::unique_ptr<TTextStream> output = FTextOutDialog->CreateTextStream();
  if (!output) return;
  FEngine.WriteResourcesReport(*output);
  output->Close();
}

void TKyxModuleAnalyzerFrame::LoadSettings() {
  TRegistryIniFile ini(JarnexBaseRegistryKey(JarnexVersion));
  const std::optional<bool> value =
      ParseBool(ini.ReadString(SettingsSection(), QStringLiteral("ShowStartMsg"), QString()));
  // A stored text that cannot be read as a Boolean leaves the flag at its initial value.
  if (value) FShowStartMsg = *value;
}

void TKyxModuleAnalyzerFrame::SaveSettings() {
  // The destructor calls this method, and an exception leaving a destructor would end the program.
  try {
    TRegistryIniFile ini(JarnexBaseRegistryKey(JarnexVersion));
    ini.WriteString(SettingsSection(), QStringLiteral("ShowStartMsg"),
                    FShowStartMsg ? QStringLiteral("True") : QStringLiteral("False"));
  } catch (const std::exception&) {
    // A settings store that cannot be written loses the setting, not the window.
  }
}

void TKyxModuleAnalyzerFrame::ShowStartMessage() {
  // The flag is cleared before the message appears, so a call arriving while it is open does not
  // show it again. SaveSettings stores the cleared flag, which keeps later sessions from showing
  // it.
  FShowStartMsg = false;
  TInfoDialogMessage::Execute(nullptr, StartMessageText);
}

}  // namespace kyx
