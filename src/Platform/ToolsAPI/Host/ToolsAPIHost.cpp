/*
 * Opens, changes, compiles and closes modules and projects in a simulated IDE, and reads back what
 * that did. State sits in one shared THostCore, which the services root and the user interface are
 * also built on, so a setting made here is seen through them. Calls that take a project or a
 * buffer first look up the host's own object behind the interface pointer, then change it and let
 * it send its notifications. Inspection calls return copies, or lines built on the spot from the
 * core. Shutting down drops the root and the registrations but keeps the core, so the journal,
 * failures and leftovers can still be read afterwards.
 */
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"

#include "Platform/ToolsAPI/Host/HostModule.h"
#include "Platform/ToolsAPI/Host/HostServices.h"
#include "Platform/ToolsAPI/Host/HostStorage.h"
#include "Platform/ToolsAPI/Host/HostUi.h"

#include <algorithm>

namespace kyx::ota::host {

// The host.

TToolsAPIHost::TToolsAPIHost() : FCore(std::make_shared<THostCore>()), FRoot(std::make_shared<TServicesRoot>(FCore)) {
  // FCore is declared before FRoot, so it exists when the root is built on it. The user interface
  // also takes the core, and is therefore created here and stored back into it.
  FCore->EnvironmentOptions = {{QStringLiteral("VisibleGutter"), true},
                               {QStringLiteral("GutterWidth"), 30},
                               {QStringLiteral("EditorFont"), QStringLiteral("Courier New")},
                               {QStringLiteral("FontSize"), 10}};
  FCore->Ui = std::make_shared<THostUi>(FCore);
}

// After an explicit ShutDown() this second call returns at once.
TToolsAPIHost::~TToolsAPIHost() { ShutDown(); }

std::shared_ptr<IInterface> TToolsAPIHost::Services() const { return FRoot; }

THostUi& TToolsAPIHost::Ui() const { return *FCore->Ui; }

void TToolsAPIHost::SetServiceEnabled(const char* Id, bool Enabled) {
  if (Enabled) FCore->Disabled.erase(Id);
  else FCore->Disabled.insert(Id);
}

// The buffer has no file to take a date from, so the moment of opening is passed as its date.
std::shared_ptr<IOTAEditBuffer> TToolsAPIHost::OpenBuffer(const QString& FileName, const std::string& Bytes) {
  return OpenModule(FCore, FileName, Bytes, QDateTime::currentDateTime())->Buffer();
}

// The caller names the project file, but the module is opened on a source file name derived from
// it; the project file's name travels in TProjectData.
std::shared_ptr<IOTAProject> TToolsAPIHost::OpenProject(const QString& ProjectFile, const std::string& SourceBytes,
                                                        const QString& ApplicationType, const QString& Platform,
                                                        bool WithConfigurations) {
  auto Project = std::make_unique<TProjectData>();
  Project->FileName = ProjectFile;
  Project->ApplicationType = ApplicationType;
  Project->Platform = Platform;
  if (WithConfigurations) {
    // Debug refers to its parent by name, so Base gets an entry of its own, with no values yet.
    Project->Configurations[QStringLiteral("Base")] = {};
    Project->Configurations[QStringLiteral("Debug")].Parent = QStringLiteral("Base");
    Project->ActiveConfiguration = QStringLiteral("Debug");
  }
  const QString Suffix = QFileInfo(ProjectFile).suffix();
  const QString Source = ApplicationType.compare(QLatin1String("Package"), Qt::CaseInsensitive) == 0 ? QStringLiteral("dpk") : QStringLiteral("dpr");
  // Only the part after the last dot is replaced, and the dot stays: for "App.dproj" the suffix
  // has 5 characters, left(9 - 5) gives "App." and the result is "App.dpr", or "App.dpk" for a
  // package. A name without a suffix, "App", gets the dot added.
  const QString SourceName = Suffix.isEmpty() ? ProjectFile + QLatin1Char('.') + Source : ProjectFile.left(ProjectFile.size() - Suffix.size()) + Source;
  return OpenModule(FCore, SourceName, SourceBytes, QDateTime::currentDateTime(), std::move(Project));
}

namespace {

// The host's project behind Project, or null.
THostModule* HostProjectOf(THostCore& Core, const std::shared_ptr<IOTAProject>& Project) {
  // The module is cast to IOTAProject before comparing, since a base class part may lie at another
  // address than the whole object. The result is a plain pointer that owns nothing; a project no
  // longer in the list gives null, which most callers treat as nothing to do.
  for (const auto& Open : Core.Projects)
    if (static_cast<IOTAProject*>(Open.get()) == Project.get()) return Open.get();
  return nullptr;
}

}  // namespace

void TToolsAPIHost::AddProjectModule(const std::shared_ptr<IOTAProject>& Project, const QString& FileName) {
  if (const auto Open = HostProjectOf(*FCore, Project)) {
    Open->Project()->ModuleFiles << FileName;
    Open->ProjectChanged(*FCore);
  }
}

void TToolsAPIHost::SetProjectOption(const std::shared_ptr<IOTAProject>& Project, const QString& Name, const QVariant& Value) {
  const auto Open = HostProjectOf(*FCore, Project);
  if (!Open) return;
  auto& Options = Open->Project()->Options;
  // Names match without regard to case, so setting "align" after "Align" leaves one entry, spelled
  // the new way. Erasing first also makes an invalid value a plain removal.
  std::erase_if(Options, [&](const auto& Item) { return Item.first.compare(Name, Qt::CaseInsensitive) == 0; });
  if (Value.isValid()) Options[Name] = Value;
  Open->ProjectChanged(*FCore);
}

void TToolsAPIHost::Compile(const std::shared_ptr<IOTAProject>& Project, bool Succeeded) {
  THostModule* Open = HostProjectOf(*FCore, Project);
  if (Open == nullptr) {
    FCore->Fail(QStringLiteral("Compile of a project that is not open"));
    return;
  }
  // Shares ownership with the module while pointing at its IOTAProject part, so the module
  // outlives both rounds of notifications even if a notifier closes it.
  const std::shared_ptr<IOTAProject> Compiled(Open->shared_from_this(), static_cast<IOTAProject*>(Open));
  // Taken once, so both journal lines carry the same name whatever the notifiers do in between.
  const QString Name = ShortName(Open->Name());
  FCore->Count(QStringLiteral("compiles"));
  // Nothing is compiled: a notifier's Cancel changes nothing.
  FCore->Journal << QStringLiteral("IDE BeforeCompile %1").arg(Name);
  // Cancel starts as false for each notifier, so one notifier's answer does not reach the next.
  FCore->IDENotifiers.Each(*FCore, QStringLiteral("BeforeCompile"), [&](IOTAIDENotifier& N) {
    bool Cancel = false;
    N.BeforeCompile(Compiled, Cancel);
  });
  FCore->Journal << QStringLiteral("IDE AfterCompile %1 %2").arg(Succeeded ? QStringLiteral("succeeded") : QStringLiteral("failed"), Name);
  FCore->IDENotifiers.Each(*FCore, QStringLiteral("AfterCompile"), [&](IOTAIDENotifier& N) { N.AfterCompile(Succeeded); });
}

void TToolsAPIHost::AddConfiguration(const std::shared_ptr<IOTAProject>& Project, const QString& Name, const QString& Parent) {
  if (const auto Open = HostProjectOf(*FCore, Project)) {
    // A configuration that already exists keeps its values and just gets the new parent.
    Open->Project()->Configurations[Name].Parent = Parent;
    Open->ProjectChanged(*FCore);
  }
}

void TToolsAPIHost::SetConfigurationValue(const std::shared_ptr<IOTAProject>& Project, const QString& Configuration,
                                          const QString& Key, const QString& Value) {
  if (const auto Open = HostProjectOf(*FCore, Project)) {
    // Indexing creates a configuration that is not there yet.
    Open->Project()->Configurations[Configuration].Values[Key] = Value;
    Open->ProjectChanged(*FCore);
  }
}

void TToolsAPIHost::SetActiveConfiguration(const std::shared_ptr<IOTAProject>& Project, const QString& Name) {
  if (const auto Open = HostProjectOf(*FCore, Project)) {
    Open->Project()->ActiveConfiguration = Name;
    Open->ProjectChanged(*FCore);
  }
}

QStringList TToolsAPIHost::ProjectStorageDump(const std::shared_ptr<IOTAProject>& Project, bool Local) const {
  QStringList Lines;
  if (const auto Open = HostProjectOf(*FCore, Project))
    for (const auto& Section : Open->Project()->Sections[Local ? 1 : 0]) Section->Dump(Lines);
  return Lines;
}

void TToolsAPIHost::SetEnvironmentOption(const QString& Name, const QVariant& Value) {
  // Stored before the views are told, so that they read the new value.
  FCore->EnvironmentOptions[Name] = Value;
  FCore->ViewChanged();  // the gutter follows its options
}
void TToolsAPIHost::SetRootMacro(const QString& Name, const QString& Value) { FCore->RootMacros[Name] = Value; }
void TToolsAPIHost::SetBlockIndent(std::int32_t Value) { FCore->BlockIndent = Value; }
void TToolsAPIHost::SetUseTabCharacter(bool Value) { FCore->UseTabCharacter = Value; }

void TToolsAPIHost::SetViewSize(std::int32_t Rows, std::int32_t Columns) {
  // A view keeps at least one row and one column: a size of 0 by 80 becomes 1 by 80.
  FCore->VisibleRows = std::max(Rows, 1);
  FCore->VisibleColumns = std::max(Columns, 1);
}

void TToolsAPIHost::SetConversionFailureHook(std::int32_t Times) { FCore->ConversionFailures = Times; }
void TToolsAPIHost::SetFormNameQuirk(std::int32_t Queries) { FCore->FormNameQueries = Queries; }

QStringList TToolsAPIHost::Wizards() const {
  QStringList Result;
  // Removed wizards leave empty slots, which are skipped, so the numbers shown remain the slot
  // indexes and still match WizardLines.
  for (std::size_t I = 0; I < FCore->Wizards.Items.size(); ++I)
    if (FCore->Wizards.Items[I]) Result << QStringLiteral("%1 %2").arg(I).arg(FCore->WizardLines[I]);
  return Result;
}

void TToolsAPIHost::TypeText(const std::shared_ptr<IOTAEditBuffer>& Buffer, const std::string& Text) {
  const auto Host = HostBufferOf(*FCore, Buffer.get());
  // The order of the tests matters: empty text stops before Writable is asked, so it records no
  // refusal even for a read-only buffer.
  if (Host && !Text.empty() && Host->Writable(*FCore, "TypeText")) Host->InsertAtCursor(*FCore, Text);
}

void TToolsAPIHost::CloseBuffer(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
  if (const auto Module = HostModuleOf(*FCore, Buffer.get())) CloseModule(*FCore, Module);
}

void TToolsAPIHost::SwitchTo(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
  if (const auto Module = HostModuleOf(*FCore, Buffer.get())) ActivateModule(*FCore, Module);
}

void TToolsAPIHost::RemoveView(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
  if (const auto Host = HostBufferOf(*FCore, Buffer.get())) Host->SetViewless(true);
}

void TToolsAPIHost::Rename(const std::shared_ptr<IOTAEditBuffer>& Buffer, const QString& NewName) {
  if (const auto Module = HostModuleOf(*FCore, Buffer.get())) Module->Rename(*FCore, NewName);
}

bool TToolsAPIHost::SaveAs(const std::shared_ptr<IOTAEditBuffer>& Buffer, const QString& NewName) {
  const auto Module = HostModuleOf(*FCore, Buffer.get());
  // A buffer without an open module answers false before any save is tried.
  return Module && Module->SaveFileAs(*FCore, NewName);
}

void TToolsAPIHost::FireFileNotification(TOTAFileNotification Code, const QString& FileName) {
  FCore->FileNotification(Code, FileName);
}

std::vector<TToolMessage> TToolsAPIHost::Messages() const { return FCore->Messages; }
QStringList TToolsAPIHost::ShownMessageGroups() const { return FCore->ShownGroups; }

void TToolsAPIHost::SetSaveAnswer(TSaveAnswer Answer) { FCore->SaveAnswer = Answer; }

std::string TToolsAPIHost::BufferBytes(const std::shared_ptr<IOTAEditBuffer>& Buffer) const {
  const auto Host = HostBufferOf(*FCore, Buffer.get());
  return Host ? Host->Bytes() : std::string();
}

void TToolsAPIHost::SetTabStops(const QString& Text) { FCore->TabStops = TTabStops(Text); }
QString TToolsAPIHost::TabStops() const { return FCore->TabStops.Text(); }

void TToolsAPIHost::SetReaderCountHook(std::int32_t Count, std::int32_t Times) {
  FCore->HookCount = Count;
  FCore->HookTimes = Times;
}

QStringList TToolsAPIHost::Journal() const { return FCore->Journal; }
void TToolsAPIHost::ClearJournal() { FCore->Journal.clear(); }

void TToolsAPIHost::SetUndoGrouping(bool On) {
  FCore->UndoGrouping = On;
  // Ends the open group on switching either way, so writers from before the switch do not share an
  // undo step with later ones.
  FCore->EndUndoGroup();
}

QStringList TToolsAPIHost::Failures() const {
  // Calls from other threads are recorded as failures too, so the list is copied under its lock.
  const std::lock_guard<std::mutex> Guard(FCore->FailureLock);
  return FCore->Failures;
}

QStringList TToolsAPIHost::TakeFailures() {
  const std::lock_guard<std::mutex> Guard(FCore->FailureLock);
  // Reading and emptying happen under one lock, so a failure recorded meanwhile is either returned
  // now or kept for the next call.
  return std::exchange(FCore->Failures, {});
}

QString TToolsAPIHost::LastSaveError() const { return FCore->LastSaveError; }

std::int32_t TToolsAPIHost::Counter(const QString& Name) const {
  // Looks the name up without creating it; a counter that was never raised reads 0.
  const auto Found = FCore->Counters.find(Name);
  return Found == FCore->Counters.end() ? 0 : Found->second;
}

QStringList TToolsAPIHost::Leftovers() const {
  QStringList Result = FCore->IDENotifiers.Leftovers(QStringLiteral("IDE notifier"), QStringLiteral("the services")) +
                       FCore->Wizards.Leftovers(QStringLiteral("wizard"), QStringLiteral("the services"));
  for (const auto& Module : FCore->Modules) Result << Module->Leftovers();
  Result << FCore->Ui->Leftovers();
  // The number reported is the mapper's slot; emptied slots are passed over.
  for (std::size_t I = 0; I < FCore->PropertyMappers.size(); ++I)
    if (FCore->PropertyMappers[I]) Result << QStringLiteral("property mapper %1").arg(I);
  return Result;
}

// Drops the host's own reference; the root lives on for as long as someone else holds one.
void TToolsAPIHost::ReleaseRoot() { FRoot.reset(); }

void TToolsAPIHost::ShutDown() {
  if (FCore->ShutDown) return;
  // Set before anything is released, so a notifier that calls back into ShutDown() during its
  // release finds the work already claimed.
  FCore->ShutDown = true;
  FRoot.reset();
  FCore->Ui->ShutDown();
  FCore->IDENotifiers.Release(*FCore);
  FCore->Wizards.Release(*FCore);
  FCore->PropertyMappers.clear();
  // Modules stay in the core and lose just their notifiers, after the user interface, IDE
  // notifiers, wizards and property mappers have been dealt with.
  for (const auto& Module : FCore->Modules) Module->ReleaseNotifiers(*FCore);
}

}  // namespace kyx::ota::host
